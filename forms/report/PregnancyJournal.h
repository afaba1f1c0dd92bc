#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class NidoraData;
class Report;
class ReportDocument;

// "Diario della gravidanza": what the mother wrote over the pregnancy, in
// one A4 document through the report engine. A cover (her name, the last
// period, the due date and the dating it comes from, the day it was
// printed); then each week that has a note, with its dates; the notes on the
// exam periods; the booked visits in date order. Long notes go on over the
// next page; every page is numbered "Pagina n di m".
class PregnancyJournal : public QObject
{
    Q_OBJECT

public:
    explicit PregnancyJournal(NidoraData &data, QObject *parent = nullptr);

    // Shows the journal of what the tables hold now (what she is typing is
    // saved first) in the report's preview, to print or save as PDF.
    void preview();
    // The same pages, without a window.
    ReportDocument render();
    Report *report() const { return m_report; }

private:
    struct Entry
    {
        QString heading;
        QString side;
        QString text;
    };
    void gather();
    void createReport();

    NidoraData &m_data;
    Report *m_report = nullptr;
    QString m_name;
    QString m_cover;
    QVector<Entry> m_weeks, m_periods, m_visits;
    const Entry *m_entry = nullptr; // the one the bands print
};
