#include "ReportFixture.h"

#include "DBMemo.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "F_Qresami.h"
#include "Field.h"
#include "Report.h"
#include "Table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// The exam report rendered to PDF and read back with poppler: where each
// text stands on the paper, how fixed items cut their text and how the
// periods of a week fill the pages.
class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void itemStandsAtItsPlace_data();
    void itemStandsAtItsPlace();
    void fontsAreTheFreeFaces();
    void longNameGrowsToTheRight();
    void longTextIsCutAtTheItemEdges();
    void detailBlocksFollowThePeriodsOfTheWeek_data();
    void detailBlocksFollowThePeriodsOfTheWeek();
    void noPeriodStillPrintsTheBandsOnce();
    void pendingNoteIsPostedWhenTheReportStarts();
    void shippedPeriodPrintsWhole_data();
    void shippedPeriodPrintsWhole();
};

namespace {

constexpr double kTolerance = 0.5; // millimetres

// Page positions of the bands with 10 mm margins: the title band (49.5 mm)
// at the top of the first page, the detail bands (118.5 mm) after it.
constexpr double kTitleTop = 10.0;
constexpr double kFirstDetailTop = 10.0 + 49.5;
constexpr double kDetailHeight = 118.5;
constexpr double kLeft = 10.0;

QVector<PdfWord> wordsMatching(const QVector<PdfWord> &words, const QString &text)
{
    QVector<PdfWord> found;
    for (const PdfWord &w : words) {
        if (w.text == text)
            found << w;
    }
    return found;
}

QString describe(const QVector<PdfWord> &words)
{
    QStringList parts;
    for (const PdfWord &w : words) {
        parts << QStringLiteral("%1@p%2(%3,%4)")
                     .arg(w.text, QString::number(w.page), QString::number(w.box.left(), 'f', 2),
                          QString::number(w.box.top(), 'f', 2));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

void TestReportLayout::itemStandsAtItsPlace_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<double>("x"); // left edge, or centre when centred
    QTest::addColumn<double>("top");

    // Band origin plus the item's own place within the band.
    QTest::newRow("QRDBText6 title") << "Diario" << true << kLeft + 2.1 + 61.6 / 2 << kTitleTop + 2.1;
    QTest::newRow("QRDBText5 heading") << "Intestazione" << true << kLeft + 2.1 + 61.6 / 2 << kTitleTop + 8.5;
    QTest::newRow("QRLabel2") << "Sig.ra" << false << kLeft + 2.1 << kTitleTop + 36.0;
    QTest::newRow("QRDBText1 name") << "Bianchi" << false << kLeft + 12.7 << kTitleTop + 36.0;
    QTest::newRow("QRLabel3") << "ESAMI" << false << kLeft + 40.2 << kTitleTop + 42.3;
    QTest::newRow("QRDBText4 period title") << "Trimestre" << false << kLeft + 93.1 << kTitleTop + 42.3;
    QTest::newRow("QRDBText2 examinations") << "Emocromo" << false << kLeft + 10.6 << kFirstDetailTop + 2.1;
    QTest::newRow("QRLabel4") << "Annotazioni:" << false << kLeft + 10.6 << kFirstDetailTop + 63.5;
    QTest::newRow("QRDBText3 notes") << "Appunto" << false << kLeft + 10.6 << kFirstDetailTop + 72.0;
}

void TestReportLayout::itemStandsAtItsPlace()
{
    QFETCH(QString, word);
    QFETCH(bool, centred);
    QFETCH(double, x);
    QFETCH(double, top);

    ReportFixture fixture;
    fixture.setSettings(QStringLiteral("Diario"), QStringLiteral("Intestazione"), QStringLiteral("Bianchi"));
    fixture.setPeriods({{1, 40, QStringLiteral("Trimestre"), QStringLiteral("Emocromo"), QStringLiteral("Appunto")}});
    fixture.selectWeek(10);
    const QVector<PdfWord> words = pdfWords(fixture.renderPdf());

    const QVector<PdfWord> found = wordsMatching(words, word);
    QVERIFY2(found.size() == 1, qPrintable(describe(words)));
    const PdfWord &w = found.constFirst();
    QCOMPARE(w.page, 0);
    const double actualX = centred ? w.box.center().x() : w.box.left();
    QVERIFY2(qAbs(actualX - x) <= kTolerance, qPrintable(QStringLiteral("x %1, expected %2").arg(actualX).arg(x)));
    QVERIFY2(qAbs(w.box.top() - top) <= kTolerance,
             qPrintable(QStringLiteral("top %1, expected %2").arg(w.box.top()).arg(top)));
}

void TestReportLayout::fontsAreTheFreeFaces()
{
    ReportFixture fixture;
    fixture.setSettings(QStringLiteral("Diario"), QStringLiteral("Intestazione"), QStringLiteral("Bianchi"));
    const QStringList fonts = pdfFontNames(fixture.renderPdf());
    // Arial's metrics for the texts, a script face for the title.
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")), qPrintable(fonts.join(' ')));
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-Bold")), qPrintable(fonts.join(' ')));
    QVERIFY2(fonts.filter(QStringLiteral("Z003")).size() == 1, qPrintable(fonts.join(' ')));
}

void TestReportLayout::longNameGrowsToTheRight()
{
    ReportFixture fixture;
    fixture.setSettings(QStringLiteral("Diario"), QString(), QStringLiteral("Mariangela Esposito Bianchi"));
    const QString pdf = fixture.renderPdf();
    const QVector<PdfWord> words = pdfWords(pdf);
    const QVector<PdfWord> last = wordsMatching(words, QStringLiteral("Bianchi"));
    QCOMPARE(last.size(), 1);
    QVERIFY(last.constFirst().box.left() > kLeft + 12.7 + 16.9);

    // The whole name is printed, well past the item's designed 16.9 mm.
    const QImage page = pdfPageImage(pdf, 0, 150);
    const QRectF end(last.constFirst().box.right() - 3, kTitleTop + 36.5, 2.5, 2.5);
    QVERIFY(hasInk(page, end));
}

void TestReportLayout::longTextIsCutAtTheItemEdges()
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("riga%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString longWord(300, QLatin1Char('M'));

    ReportFixture fixture;
    fixture.setPeriods({{1, 40, QStringLiteral("Trimestre"), lines.join('\n'), longWord}});
    fixture.selectWeek(10);
    const QString pdf = fixture.renderPdf();
    const QVector<PdfWord> words = pdfWords(pdf);

    // QRDBText2: 57.4 mm high from 2.1 mm into the band.
    const double esamiTop = kFirstDetailTop + 2.1;
    const double esamiBottom = esamiTop + 57.4;
    int printed = 0;
    for (const QString &line : lines) {
        const QVector<PdfWord> found = wordsMatching(words, line);
        if (found.isEmpty())
            continue;
        ++printed;
        QVERIFY2(found.constFirst().box.top() < esamiBottom, qPrintable(line));
    }
    QVERIFY2(printed >= 10 && printed < 40, qPrintable(QString::number(printed)));
    QVERIFY(wordsMatching(words, QStringLiteral("riga01")).size() == 1);
    QVERIFY(wordsMatching(words, QStringLiteral("riga40")).isEmpty());

    const QImage page = pdfPageImage(pdf, 0, 200);
    // The last line is cut right at the bottom edge: ink just above it, none
    // between the edge and "Annotazioni:" 4 mm below.
    QVERIFY(hasInk(page, QRectF(kLeft + 10.6, esamiBottom - 1.2, 60, 1.0)));
    QVERIFY(!hasInk(page, QRectF(kLeft, esamiBottom + 0.2, 190, kFirstDetailTop + 63.5 - esamiBottom - 0.4)));

    // QRDBText3: a word wider than the item stops at its right edge.
    const double noteRight = kLeft + 10.6 + 169.6;
    const double noteTop = kFirstDetailTop + 72.0;
    QVERIFY(hasInk(page, QRectF(noteRight - 3, noteTop, 2.8, 4)));
    QVERIFY(!hasInk(page, QRectF(noteRight + 0.2, noteTop, 210 - noteRight - 0.2, 4)));
}

void TestReportLayout::detailBlocksFollowThePeriodsOfTheWeek_data()
{
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("pages");

    // One detail band fits under the title band (59.5 + 118.5 mm), the
    // second would end at 296.5 mm, past the 287 mm of the bottom margin;
    // every later page holds two.
    QTest::newRow("one period") << 1 << 1;
    QTest::newRow("two periods") << 2 << 2;
    QTest::newRow("three periods") << 3 << 2;
    QTest::newRow("four periods") << 4 << 3;
}

void TestReportLayout::detailBlocksFollowThePeriodsOfTheWeek()
{
    QFETCH(int, accepted);
    QFETCH(int, pages);

    // Week 12: the accepted periods (1-12, 12-20, ...) come in stored order,
    // with one period that starts later left out in between.
    QVector<Period> periods;
    for (int i = 0; i < accepted; ++i) {
        const QString n = QString::number(i + 1);
        periods << Period{i % 2 ? 12 : 1, i % 2 ? 20 : 12, QStringLiteral("Periodo") + n,
                          QStringLiteral("Esame") + n, QStringLiteral("Nota") + n};
        if (i == 0)
            periods << Period{14, 20, QStringLiteral("Escluso"), QStringLiteral("EsameEscluso"), QString()};
    }
    ReportFixture fixture;
    fixture.setPeriods(periods);
    fixture.selectWeek(12);
    const QString pdf = fixture.renderPdf();
    const QVector<PdfWord> words = pdfWords(pdf);
    QCOMPARE(pdfPageCount(pdf), pages);

    // The title band once, on the first page, with the first period's title.
    const QVector<PdfWord> title = wordsMatching(words, QStringLiteral("Periodo1"));
    QCOMPARE(title.size(), 1);
    QCOMPARE(title.constFirst().page, 0);
    QVERIFY(qAbs(title.constFirst().box.left() - (kLeft + 93.1)) <= kTolerance);
    QCOMPARE(wordsMatching(words, QStringLiteral("Sig.ra")).size(), 1);
    QVERIFY(wordsMatching(words, QStringLiteral("EsameEscluso")).isEmpty());

    for (int i = 0; i < accepted; ++i) {
        const int page = i == 0 ? 0 : 1 + (i - 1) / 2;
        const double bandTop = i == 0 ? kFirstDetailTop : 10.0 + (i - 1) % 2 * kDetailHeight;
        const QVector<PdfWord> esami = wordsMatching(words, QStringLiteral("Esame%1").arg(i + 1));
        QVERIFY2(esami.size() == 1, qPrintable(describe(words)));
        QCOMPARE(esami.constFirst().page, page);
        QVERIFY2(qAbs(esami.constFirst().box.top() - (bandTop + 2.1)) <= kTolerance, qPrintable(describe(esami)));
        const QVector<PdfWord> nota = wordsMatching(words, QStringLiteral("Nota%1").arg(i + 1));
        QCOMPARE(nota.size(), 1);
        QVERIFY(qAbs(nota.constFirst().box.top() - (bandTop + 72.0)) <= kTolerance);
    }
    QCOMPARE(wordsMatching(words, QStringLiteral("Annotazioni:")).size(), accepted);

    // Running through the periods leaves the table on the last accepted one.
    QCOMPARE(FNidora->data().TesamiTitolo->asString(), QStringLiteral("Periodo%1").arg(accepted));
    QCOMPARE(control<DBMemo>(FNidora, "DBMemo1")->toPlainText(), QStringLiteral("Esame%1").arg(accepted));
}

void TestReportLayout::noPeriodStillPrintsTheBandsOnce()
{
    ReportFixture fixture;
    fixture.setSettings(QStringLiteral("Diario"), QStringLiteral("Intestazione"), QStringLiteral("Bianchi"));
    fixture.setPeriods({{1, 12, QStringLiteral("Trimestre"), QStringLiteral("Emocromo"), QString()}});
    fixture.selectWeek(30);
    const QString pdf = fixture.renderPdf();
    const QVector<PdfWord> words = pdfWords(pdf);

    QCOMPARE(pdfPageCount(pdf), 1);
    QStringList texts;
    for (const PdfWord &w : words)
        texts << w.text;
    QCOMPARE(texts, (QStringList{QStringLiteral("Diario"), QStringLiteral("Intestazione"), QStringLiteral("Sig.ra"),
                                 QStringLiteral("Bianchi"), QStringLiteral("ESAMI"), QStringLiteral("IN"),
                                 QStringLiteral("GRAVIDANZA"), QStringLiteral("Annotazioni:")}));
    const PdfWord label = wordsMatching(words, QStringLiteral("Annotazioni:")).constFirst();
    QVERIFY(qAbs(label.box.top() - (kFirstDetailTop + 63.5)) <= kTolerance);
}

void TestReportLayout::pendingNoteIsPostedWhenTheReportStarts()
{
    ReportFixture fixture;
    fixture.setPeriods({{1, 12, QStringLiteral("Primo"), QStringLiteral("Emocromo"), QString()},
                        {10, 20, QStringLiteral("Secondo"), QStringLiteral("Ecografia"), QString()}});
    fixture.selectWeek(11);
    control<DBMemo>(FNidora, "DBMemo4")->setFocus();
    QTest::keyClicks(control<DBMemo>(FNidora, "DBMemo4"), QStringLiteral("Digiuno"));
    QCOMPARE(FNidora->data().Tesami->state(), Table::Edit);

    const QVector<PdfWord> words = pdfWords(fixture.renderPdf());
    const QVector<PdfWord> note = wordsMatching(words, QStringLiteral("Digiuno"));
    QCOMPARE(note.size(), 1);
    QVERIFY(qAbs(note.constFirst().box.top() - (kFirstDetailTop + 72.0)) <= kTolerance);

    QCOMPARE(FNidora->data().Tesami->state(), Table::Browse);
    FNidora->data().Tesami->first();
    QCOMPARE(FNidora->data().TesamiNote->asString(), QStringLiteral("Digiuno"));
}

void TestReportLayout::shippedPeriodPrintsWhole_data()
{
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<int>("weekEnd");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("esami");
    // The examination periods the program ships and puts into a new table.
    QFile file(QStringLiteral(":/content/esami.json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QJsonArray periods = QJsonDocument::fromJson(file.readAll()).array();
    QVERIFY(!periods.isEmpty());
    for (const QJsonValue &value : periods) {
        const QJsonObject p = value.toObject();
        const QString titolo = p.value(QStringLiteral("titolo")).toString();
        QTest::newRow(titolo.toUtf8().constData())
            << p.value(QStringLiteral("weekstart")).toInt() << p.value(QStringLiteral("weekend")).toInt()
            << titolo << p.value(QStringLiteral("esami")).toString();
    }
}

// Each shipped list of examinations, wrapped by the report, fits its item:
// every word is printed inside the 169.6 x 57.4 mm of QRDBText2, in order,
// down to the closing line that points to the midwife or doctor; the period's
// title, grown to the right after "ESAMI IN GRAVIDANZA", stays on the paper.
void TestReportLayout::shippedPeriodPrintsWhole()
{
    QFETCH(int, weekStart);
    QFETCH(int, weekEnd);
    QFETCH(QString, titolo);
    QFETCH(QString, esami);

    ReportFixture fixture;
    fixture.setPeriods({{weekStart, weekEnd, titolo, esami, QString()}});
    fixture.selectWeek(weekStart);
    const QVector<PdfWord> words = pdfWords(fixture.renderPdf());

    const QRectF item(kLeft + 10.6, kFirstDetailTop + 2.1, 169.6, 57.4);
    const double notesLabelTop = kFirstDetailTop + 63.5;
    QVector<PdfWord> printed;
    for (const PdfWord &w : words) {
        // Everything between the top of the item and the "Annotazioni:"
        // label is the list, whether the item shows it or cuts it off.
        if (w.page == 0 && w.box.top() >= item.top() - kTolerance && w.box.top() < notesLabelTop - kTolerance)
            printed << w;
    }
    QStringList printedTexts;
    for (const PdfWord &w : std::as_const(printed)) {
        printedTexts << w.text;
        QVERIFY2(item.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(w.box),
                 qPrintable(QStringLiteral("outside the item: ") + describe({w})));
    }
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QCOMPARE(printedTexts, esami.split(space, Qt::SkipEmptyParts));

    constexpr double pageRight = 210.0 - 10.0;
    const QStringList titleWords = titolo.split(space, Qt::SkipEmptyParts);
    const QVector<PdfWord> titleEnd = wordsMatching(words, titleWords.last());
    QVERIFY2(!titleEnd.isEmpty(), qPrintable(describe(words)));
    for (const PdfWord &w : titleEnd)
        QVERIFY2(w.box.right() <= pageRight, qPrintable(describe({w})));
}

QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
