// The report engine on its own, over a table it is handed: no window of the
// program is made. A title band once at the top of the first page, a detail
// band per record in the table's order, a band that does not fit starting the
// next page.
#include "Report.h"
#include "ReportDocument.h"
#include "Session.h"
#include "Table.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

TableDef numberedTable(int rows)
{
    TableDef def;
    def.fileName = QStringLiteral("righe.db");
    def.sqlName = QStringLiteral("righe");
    def.fields = {
        {QStringLiteral("Numero"), FieldType::SmallInt, 0},
        {QStringLiteral("Testo"), FieldType::String, 50},
    };
    def.seedRows = [rows] {
        QVector<QVariantList> seed;
        for (int i = 1; i <= rows; ++i)
            seed.append({i, QStringLiteral("riga %1").arg(i)});
        return seed;
    };
    return def;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bandsFillThePages_data();
    void bandsFillThePages();
    void flowingTextBreaksBetweenWholeLines();
    void subDetailsWithHeadersAndNumberedPages();

private:
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<Session> m_session;
};

void TestReportEngine::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_session = std::make_unique<Session>(QStringLiteral("Nidora"));
    m_session->setActive(true);
}

void TestReportEngine::cleanup()
{
    m_session.reset();
    m_dir.reset();
}

void TestReportEngine::bandsFillThePages_data()
{
    // A4 with 10 mm margins leaves 277 mm: a 20 mm title and 10 mm details
    // put 25 records on the first page and 27 on each of the others.
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("no record: the bands print once") << 0 << QList<int>{1};
    QTest::newRow("three") << 3 << QList<int>{3};
    QTest::newRow("first page full") << 25 << QList<int>{25};
    QTest::newRow("one more") << 26 << QList<int>{25, 1};
    QTest::newRow("second page full") << 52 << QList<int>{25, 27};
    QTest::newRow("third page") << 60 << QList<int>{25, 27, 8};
}

void TestReportEngine::bandsFillThePages()
{
    QFETCH(int, records);
    QFETCH(QList<int>, perPage);
    Table table(m_session.get(), numberedTable(records));
    table.open();
    table.last();

    Report report(QStringLiteral("prova"));
    report.setDataSet(&table);
    const QFont font(QStringLiteral("Arial"), 10);
    ReportBand *title = report.addBand(QStringLiteral("titolo"), ReportBand::Title, 20);
    title->addText(QStringLiteral("intestazione"), QRectF(0, 0, 100, 8), font)->setCaption(QStringLiteral("Elenco"));
    ReportBand *detail = report.addBand(QStringLiteral("dettaglio"), ReportBand::Detail, 10);
    detail->addText(QStringLiteral("testo"), QRectF(0, 0, 100, 8), font)->setDataField(&table, QStringLiteral("Testo"));

    QSignalSpy pages(&report, &Report::pageRendered);
    const ReportDocument document = report.render();
    QCOMPARE(document.pageCount(), perPage.size());
    QCOMPARE(pages.count(), perPage.size());

    int next = 1;
    for (int p = 0; p < document.pageCount(); ++p) {
        QStringList texts = document.page(p).texts();
        texts.removeAll(QString()); // an empty field prints no line
        if (p == 0) {
            QVERIFY(!texts.isEmpty());
            QCOMPARE(texts.takeFirst(), QStringLiteral("Elenco"));
        }
        QVERIFY2(!texts.contains(QStringLiteral("Elenco")), "the title printed past the first page");
        QStringList expected;
        for (int i = 0; i < perPage.at(p) && next <= records; ++i)
            expected << QStringLiteral("riga %1").arg(next++);
        QCOMPARE(texts, expected);
    }
    QCOMPARE(next, records + 1);
    // The data set is left on its last record.
    QCOMPARE(table.recNo(), records - 1);
}

namespace {

// Paragraphs of words that name their paragraph: "p07w12".
QString paragraphs(const QList<int> &wordCounts)
{
    QStringList out;
    for (int p = 0; p < wordCounts.size(); ++p) {
        QStringList words;
        for (int w = 1; w <= wordCounts.at(p); ++w)
            words << QStringLiteral("p%1w%2").arg(p, 2, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
        out << words.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// A long text in a stretching item, its band started lower and lower on the
// first page so that the page ends at every kind of place: every line comes
// once, in order, above the bottom margin; a paragraph that goes on over a
// page leaves two of its lines at least on each side; the band's heading
// never ends a page alone.
void TestReportEngine::flowingTextBreaksBetweenWholeLines()
{
    const QList<int> counts{3, 40, 25, 12, 60, 9, 33, 18, 50, 26, 14, 70, 5, 27, 40, 13};
    const QString text = paragraphs(counts + counts);
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    const QFont font(QStringLiteral("Arial"), 10);
    int splitParagraphs = 0;
    for (qreal spacer = 150; spacer < 190; spacer += 0.7) {
        const QString at = QStringLiteral("band started %1 mm down").arg(spacer + 10);
        Report report(QStringLiteral("prova"));
        report.addBand(QStringLiteral("spazio"), ReportBand::Title, spacer);
        ReportBand *band = report.addBand(QStringLiteral("nota"), ReportBand::SubDetail, 14);
        band->setRecords([] { return 1; }, [](int) {});
        band->addText(QStringLiteral("titolo"), QRectF(0, 0, 100, 6), font)->setCaption(QStringLiteral("Titolo"));
        ReportText *note = band->addText(QStringLiteral("testo"), QRectF(0, 8, 190, 4), font);
        note->setCaption(text);
        note->setStretch(true);
        const ReportDocument document = report.render();

        QStringList printed;
        QMap<int, QMap<int, int>> linesOfParagraph; // paragraph -> page -> lines
        for (int p = 0; p < document.pageCount(); ++p) {
            QString last;
            for (const ReportPage::Element &e : document.page(p).elements()) {
                if (e.kind != ReportPage::Element::Text)
                    continue;
                QVERIFY2(e.rect.bottom() <= 287 + 1e-6, qPrintable(at));
                last = e.text;
                if (e.text == QLatin1String("Titolo"))
                    continue;
                printed << e.text.split(QLatin1Char(' '));
                ++linesOfParagraph[e.text.mid(1, 2).toInt()][p];
            }
            QVERIFY2(last != QLatin1String("Titolo"), qPrintable(at + QStringLiteral(": the heading ends a page")));
        }
        QCOMPARE(printed, words);
        for (auto paragraph = linesOfParagraph.cbegin(); paragraph != linesOfParagraph.cend(); ++paragraph) {
            if (paragraph->size() < 2)
                continue;
            ++splitParagraphs;
            for (auto page = paragraph->cbegin(); page != paragraph->cend(); ++page)
                QVERIFY2(page.value() >= 2, qPrintable(QStringLiteral("%1: paragraph %2 has one line on page %3")
                                                           .arg(at, QString::number(paragraph.key()),
                                                                QString::number(page.key() + 1))));
        }
    }
    QVERIFY2(splitParagraphs > 20, qPrintable(QString::number(splitParagraphs)));
}

// Sub-details follow one another in the order they were added, each opened
// by its header only when it has records, the header kept on the page of the
// first record; the footer numbers every page with the count of them all.
void TestReportEngine::subDetailsWithHeadersAndNumberedPages()
{
    const QFont font(QStringLiteral("Arial"), 10);
    Report report(QStringLiteral("prova"));
    ReportBand *cover = report.addBand(QStringLiteral("copertina"), ReportBand::Title, 30);
    cover->addText(QStringLiteral("t"), QRectF(0, 0, 100, 6), font)->setCaption(QStringLiteral("Copertina"));
    cover->setPageBreakAfter(true);
    QStringList lists[3] = {{}, {}, {}};
    for (int i = 1; i <= 24; ++i)
        lists[0] << QStringLiteral("primo %1").arg(i);
    for (int i = 1; i <= 30; ++i)
        lists[2] << QStringLiteral("terzo %1").arg(i);
    QString current;
    for (int l = 0; l < 3; ++l) {
        ReportBand *header = report.addBand(QStringLiteral("h%1").arg(l), ReportBand::GroupHeader, 15);
        header->addText(QStringLiteral("t"), QRectF(0, 0, 100, 6), font)
            ->setCaption(QStringLiteral("Elenco %1").arg(l + 1));
        ReportBand *band = report.addBand(QStringLiteral("b%1").arg(l), ReportBand::SubDetail, 10);
        band->setHeader(header);
        const QStringList *items = &lists[l];
        band->setRecords([items] { return int(items->size()); },
                         [items, &current](int i) { current = items->at(i); });
        band->addText(QStringLiteral("t"), QRectF(0, 0, 100, 6), font)->setTextSource([&current] { return current; });
    }
    ReportBand *footer = report.addBand(QStringLiteral("piede"), ReportBand::PageFooter, 8);
    footer->addText(QStringLiteral("t"), QRectF(0, 2, 100, 5), font)->setTextSource([&report] {
        return QStringLiteral("%1/%2").arg(QString::number(report.pageNumber()), QString::number(report.pageCount()));
    });
    QSignalSpy pages(&report, &Report::pageRendered);
    const ReportDocument document = report.render();

    // 277 - 8 mm of body: the cover alone; 15 + 24 * 10 = 255, then the
    // third list's header (15) and its first record (10) no longer fit;
    // 15 + 25 * 10 = 265 of the third list on the next page.
    QCOMPARE(document.pageCount(), 4);
    QCOMPARE(pages.count(), 4);
    QCOMPARE(document.page(0).texts(), (QStringList{QStringLiteral("Copertina"), QStringLiteral("1/4")}));
    QStringList second = document.page(1).texts();
    QCOMPARE(second.takeFirst(), QStringLiteral("Elenco 1"));
    QCOMPARE(second.takeLast(), QStringLiteral("2/4"));
    QCOMPARE(second, lists[0]);
    QStringList third = document.page(2).texts();
    QCOMPARE(third.first(), QStringLiteral("Elenco 3"));
    QVERIFY(!third.contains(QStringLiteral("Elenco 2")));
    QCOMPARE(third.last(), QStringLiteral("3/4"));
    QCOMPARE(document.page(3).texts().last(), QStringLiteral("4/4"));
    QCOMPARE(document.page(3).texts().first(), QStringLiteral("terzo 26"));
    QCOMPARE(report.pageNumber(), 0);
}

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
