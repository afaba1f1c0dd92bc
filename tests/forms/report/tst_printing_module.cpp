// Printing through the printing module as the program does it: loaded from
// the program's own folder (here the test's, where the build copies it), its
// printer set up for the report's page, the pages chosen in the print dialog
// painted; and the message for the user when the module is missing or is not
// one.
#include "Printing.h"
#include "ReportDocument.h"
#include "ReportFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

class TestPrintingModule : public QObject
{
    Q_OBJECT

private slots:
    void loadedFromBesideTheProgram();
    void printsTheChosenPages_data();
    void printsTheChosenPages();
    void unavailable_data();
    void unavailable();

private:
    QPrinter *newPrinter();

    std::unique_ptr<ReportPrinter> m_printer;
};

namespace {

ReportDocument threePages()
{
    ReportDocument document(QSizeF(210, 297));
    for (int i = 1; i <= 3; ++i) {
        ReportPage page;
        page.addText(QPointF(20, 20), QStringLiteral("Pagina%1").arg(i), QFont(QStringLiteral("Liberation Sans"), 12),
                     QRectF(0, 0, 210, 297));
        document.addPage(page);
    }
    return document;
}

} // namespace

QPrinter *TestPrintingModule::newPrinter()
{
    PrintingModule *printing = Printing::module();
    if (!printing)
        return nullptr;
    m_printer = printing->newPrinter(QSizeF(210, 297), QMarginsF(10, 10, 10, 10), QStringLiteral("Esami"));
    return dynamic_cast<QPrinter *>(m_printer->device());
}

void TestPrintingModule::loadedFromBesideTheProgram()
{
    QString failure;
    QVERIFY2(Printing::module(&failure), qPrintable(failure));
    QCOMPARE(Printing::moduleFolders().value(0), QCoreApplication::applicationDirPath());
    QVERIFY(QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(Printing::moduleFileName())));

    QPrinter *printer = newPrinter();
    QVERIFY(printer);
    QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(printer->pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    QCOMPARE(printer->copyCount(), 1);
    QCOMPARE(printer->printRange(), QPrinter::AllPages);
    QCOMPARE(printer->duplex(), QPrinter::DuplexNone);
    QCOMPARE(printer->docName(), QStringLiteral("Esami"));
    // Both dialogs are made over the module's printer.
    QVERIFY(m_printer->pageSetupDialog(nullptr));
    QVERIFY(m_printer->printDialog(3, nullptr));
}

void TestPrintingModule::printsTheChosenPages_data()
{
    QTest::addColumn<int>("from"); // 0: all pages
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("printed");

    const QStringList all{"Pagina1", "Pagina2", "Pagina3"};
    QTest::newRow("all") << 0 << 0 << 1 << all;
    QTest::newRow("2 to 3") << 2 << 3 << 1 << QStringList{"Pagina2", "Pagina3"};
    QTest::newRow("3 to 3") << 3 << 3 << 1 << QStringList{"Pagina3"};
    QTest::newRow("all, two copies") << 0 << 0 << 2 << all + all;
}

void TestPrintingModule::printsTheChosenPages()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(QStringList, printed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    QPrinter *printer = newPrinter();
    QVERIFY(printer);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    if (from > 0) {
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(from, to);
    }
    printer->setCopyCount(copies);

    const ReportPrinter::Job job = m_printer->startJob();
    QVERIFY(printer->fullPage());
    threePages().print(*m_printer->device(), job.fromPage, job.toPage, job.copies);
    m_printer.reset(); // the file is complete once the printer is gone

    QStringList words;
    for (const PdfWord &word : pdfWords(pdf))
        words << word.text;
    QCOMPARE(words, printed);
    QCOMPARE(pdfPageCount(pdf), printed.size());
}

void TestPrintingModule::unavailable_data()
{
    QTest::addColumn<QByteArray>("content"); // of the module's file; none when empty
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << QByteArray() << QStringLiteral("manca il file");
    QTest::newRow("not a library") << QByteArray("testo\n") << QStringLiteral("impossibile caricare il file");
}

void TestPrintingModule::unavailable()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    QTemporaryDir empty, folder;
    QVERIFY(empty.isValid() && folder.isValid());
    const QString file = QDir(folder.path()).filePath(Printing::moduleFileName());
    if (!content.isEmpty()) {
        QFile module(file);
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.write(content);
    }

    QString failure;
    QVERIFY(!Printing::loadFrom({empty.path(), folder.path()}, &failure));
    QCOMPARE(failure, QStringLiteral("La stampa non è disponibile: %1 \"%2\".").arg(reason, QDir::toNativeSeparators(file)));
}

QTEST_MAIN(TestPrintingModule)
#include "tst_printing_module.moc"
