#pragma once

#include <QWidget>

class NidoraData;
class PregnancyJournal;
class Report;
class ReportBand;
class ReportText;

// Holder of the exam report and of the pregnancy journal; never shown itself.
// The report prints the examination periods of the selected week under the
// heading of the settings record, and binds to the tables of the program's
// data it is given.
class TFQresami : public QWidget
{
    Q_OBJECT

public:
    explicit TFQresami(NidoraData &nidoraData, QWidget *parent = nullptr);

    // Shows the report of the selected week in its print preview.
    void preview();
    // Shows the pregnancy journal ("Diario della gravidanza…") in its own.
    void previewJournal();
    PregnancyJournal *journal() const { return m_journal; }

private:
    // The report (objectName "QREsami") and its bands and texts.
    Report *QREsami;
    ReportBand *TitleBand1;
    ReportBand *DetailBand1;
    ReportText *QRDBText6, *QRDBText5, *QRLabel2, *QRDBText1, *QRLabel3, *QRDBText4;
    ReportText *QRDBText2, *QRLabel4, *QRDBText3;
    // Top right of the title band: the due date and where it comes from,
    // when a scan or a transfer dates the pregnancy; empty otherwise.
    ReportText *QRDatazione;

    void createReport(NidoraData &nidoraData);

    PregnancyJournal *m_journal;
};

extern TFQresami *FQresami;
