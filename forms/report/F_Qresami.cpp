#include "F_Qresami.h"

#include "Clock.h"
#include "DateFormat.h"
#include "Field.h"
#include "Fonts.h"
#include "NidoraData.h"
#include "PregnancyDating.h"
#include "PregnancyJournal.h"
#include "Report.h"
#include "Table.h"

TFQresami *FQresami = nullptr;

namespace {

// Report fonts are sized in points on the page, whatever the device.
QFont reportFont(const QString &face, int points, bool bold = false, bool italic = false)
{
    QFont font = formFont(face, points, bold, italic);
    font.setPointSizeF(points);
    return font;
}

} // namespace

TFQresami::TFQresami(NidoraData &nidoraData, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FQresami"));
    setWindowTitle(QStringLiteral("Nidora Esami"));
    resize(870, 480);
    createReport(nidoraData);
    m_journal = new PregnancyJournal(nidoraData, this);
}

void TFQresami::preview()
{
    QREsami->preview();
}

void TFQresami::previewJournal()
{
    m_journal->preview();
}

void TFQresami::createReport(NidoraData &nidoraData)
{
    QREsami = new Report(QStringLiteral("QREsami"), this);
    QREsami->setTitle(windowTitle());
    QREsami->setPaperSize(QSizeF(210, 297));
    QREsami->setMargins(QMarginsF(10, 10, 10, 10));
    Table *settings = nidoraData.TNidora;
    Table *periods = nidoraData.Tesami;
    QREsami->setDataSet(periods);

    const QFont arial = reportFont(QStringLiteral("Arial"), 10);
    const QFont heading = reportFont(QStringLiteral("Arial"), 12, true);
    auto text = [](ReportBand *band, const char *name, const QRectF &geometry, const QFont &font,
                   Qt::Alignment alignment, bool autoSize) {
        ReportText *item = band->addText(QString::fromLatin1(name), geometry, font);
        item->setAlignment(alignment);
        item->setAutoSize(autoSize);
        item->setWordWrap(true);
        return item;
    };

    TitleBand1 = QREsami->addBand(QStringLiteral("TitleBand1"), ReportBand::Title, 49.5);
    QRDBText6 = text(TitleBand1, "QRDBText6", {2.1, 2.1, 61.6, 6.35},
                     reportFont(QStringLiteral("Script MT Bold"), 14, true, true), Qt::AlignHCenter, false);
    QRDBText6->setDataField(settings, QStringLiteral("Titolo"));
    QRDBText5 = text(TitleBand1, "QRDBText5", {2.1, 8.5, 61.6, 23.8}, arial, Qt::AlignHCenter, false);
    QRDBText5->setDataField(settings, QStringLiteral("Report"));
    QRLabel2 = text(TitleBand1, "QRLabel2", {2.1, 36.0, 9.3, 4.5}, arial, Qt::AlignLeft, true);
    QRLabel2->setCaption(QStringLiteral("Sig.ra"));
    QRDBText1 = text(TitleBand1, "QRDBText1", {12.7, 36.0, 16.9, 4.5}, arial, Qt::AlignLeft, true);
    QRDBText1->setDataField(settings, QStringLiteral("Nominativo"));
    QRLabel3 = text(TitleBand1, "QRLabel3", {40.2, 42.3, 47.6, 5.3}, heading, Qt::AlignLeft, true);
    QRLabel3->setCaption(QStringLiteral("ESAMI IN GRAVIDANZA"));
    QRDBText4 = text(TitleBand1, "QRDBText4", {93.1, 42.3, 11.6, 5.3}, heading, Qt::AlignLeft, true);
    QRDBText4->setDataField(periods, QStringLiteral("Titolo"));

    QRDatazione = text(TitleBand1, "QRDatazione", {100.0, 2.1, 88.0, 4.5}, arial, Qt::AlignRight, false);
    QRDatazione->setTextSource([settings] {
        if (!settings->active())
            return QString();
        using namespace PregnancyDating;
        const Input in = inputFrom([settings](const QString &field) { return settings->fieldByName(field)->value(); },
                                   settings->fieldByName(QStringLiteral("DUM"))->asDate());
        const Outcome dating = resolve(in, Clock::today());
        if (dating.inForce == Source::Menstrual)
            return QString();
        return QStringLiteral("%1: %2").arg(dueDateCaption(dating.inForce),
                                            DateFormat::formatDate(dating.dueDateInForce()));
    });

    DetailBand1 = QREsami->addBand(QStringLiteral("DetailBand1"), ReportBand::Detail, 118.5);
    QRDBText2 = text(DetailBand1, "QRDBText2", {10.6, 2.1, 169.6, 57.4}, arial, Qt::AlignLeft, false);
    QRDBText2->setDataField(periods, QStringLiteral("Esami"));
    QRLabel4 = text(DetailBand1, "QRLabel4", {10.6, 63.5, 19.3, 4.5}, arial, Qt::AlignLeft, true);
    QRLabel4->setCaption(QStringLiteral("Annotazioni:"));
    QRDBText3 = text(DetailBand1, "QRDBText3", {10.6, 72.0, 169.6, 38.4}, arial, Qt::AlignLeft, false);
    QRDBText3->setDataField(periods, QStringLiteral("Note"));
}
