#pragma once

#include <QList>
#include <QObject>
#include <memory>

class DataSource;
class Field;
class Session;
class Table;

// The program's data: the session, the four tables, their data sources and
// field components, made once and owned here for the whole run. The main
// window holds it; the setup window and the report are given it when they are
// made, and bind their controls to its data sources.
class NidoraData : public QObject
{
    Q_OBJECT

public:
    // Makes the tables (closed) and starts the session. Throws EDatabaseError
    // when the session cannot start: the program cannot run without it.
    explicit NidoraData(QObject *parent = nullptr);
    ~NidoraData() override;

    // The four tables in the order they open, are posted and close.
    QList<Table *> tables() const { return {TNidora, Tesami, Tprogressi, TPrenotazioni}; }

    Session *const SNidora;
    Table *TNidora;
    Table *Tesami;
    Table *Tprogressi;
    Table *TPrenotazioni;
    DataSource *DSNidora;
    DataSource *DSEsami;
    DataSource *DSProgressi;
    DataSource *DSPrenotazioni;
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

private:
    std::unique_ptr<Session> m_session;
};
