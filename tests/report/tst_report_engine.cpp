// The report engine on its own, over a table it is handed: no window of the
// program is made. A title band once at the top of the first page, a detail
// band per record in the table's order, a band that does not fit starting the
// next page.
#include "Report.h"
#include "ReportDocument.h"
#include "Session.h"
#include "Table.h"
#include "TestSupport.h"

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

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
