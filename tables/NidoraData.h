#pragma once

#include <QList>
#include <QObject>
#include <array>
#include <memory>

class DataSource;
class Field;
class Session;
class Table;

// The program's data: the session, the four tables, their data sources and
// field components, made once for the whole run. The program makes it before
// any window and destroys it after the last one; every window is given it
// when it is made, and binds its controls to its data sources.
class NidoraData : public QObject
{
    Q_OBJECT

public:
    // Makes the tables (closed) and starts the session. Throws EDatabaseError
    // when the session cannot start: the program cannot run without it. The
    // tables are the files of the working folder, or those of folder when
    // one is given (an archived data set opened to be read).
    explicit NidoraData(QObject *parent = nullptr, const QString &folder = QString());
    ~NidoraData() override;

    // The four tables in the order they open, are posted and close.
    QList<Table *> tables() const { return {TNidora, Tesami, Tprogressi, TPrenotazioni}; }

private:
    // Owned here and destroyed in the reverse order of these lines: the data
    // sources before the tables they name, the tables before their session.
    std::unique_ptr<Session> m_session;
    std::array<std::unique_ptr<Table>, 4> m_tables;
    std::array<std::unique_ptr<DataSource>, 4> m_sources;

public:
    // Non-owning names of the parts above.
    Session *const SNidora;
    Table *const TNidora;
    Table *const Tesami;
    Table *const Tprogressi;
    Table *const TPrenotazioni;
    DataSource *const DSNidora;
    DataSource *const DSEsami;
    DataSource *const DSProgressi;
    DataSource *const DSPrenotazioni;
    Field *TNidoraDUM;
    Field *TNidoraNominativo;
    Field *TNidoraContatti;
    Field *TNidoraReport;
    Field *TNidoraTitolo;
    Field *TesamiWeekstart;
    Field *TesamiWeekend;
    Field *TesamiEsami;
    Field *TesamiNote;
    Field *TesamiTitolo;
    Field *TprogressiSettimana;
    Field *TprogressiProgressi;
    Field *TprogressiNote;
    Field *TPrenotazioniData;
    Field *TPrenotazioniAppuntamento;
    Field *TPrenotazioniNote;
};
