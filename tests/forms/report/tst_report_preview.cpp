#include "ReportFixture.h"

#include "DBEdit.h"
#include "DBMemo.h"
#include "DBText.h"
#include "Dialogs.h"
#include "F_Main.h"
#include "F_Qresami.h"
#include "PageView.h"
#include "PreviewWindow.h"
#include "Printing.h"
#include "QtPrinting.h"
#include "Report.h"
#include "SmallDisk.h"
#include "NidoraData.h"
#include "Table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>

// The print preview reached from "Stampa" on the main window, driven with
// the real buttons while the button's handler waits for it.
class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void stampaWaitsForThePreviewAndLeavesTheLastPeriod();
    void pagesAndZoom();
    void saveAsPdfAndLoadASavedReport();
    void saveOnAFullDiskKeepsTheOldFile_data();
    void saveOnAFullDiskKeepsTheOldFile();
    void printerSetupAndPrint();
    void printingUnavailable();
    void previewOpenWhileMainWindowCloses();
};

namespace {

QVector<Period> periodsOfWeek12(int count)
{
    QVector<Period> periods;
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        periods << Period{1, 12, QStringLiteral("Periodo") + n, QStringLiteral("Esame") + n, QString()};
    }
    return periods;
}

void click(PreviewWindow *window, const char *command)
{
    QWidget *button = window->findChild<QWidget *>(QString::fromLatin1(command) + QStringLiteral("Button"));
    QVERIFY2(button, command);
    QVERIFY2(button->isEnabled(), command);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool enabled(PreviewWindow *window, const char *command)
{
    QWidget *button = window->findChild<QWidget *>(QString::fromLatin1(command) + QStringLiteral("Button"));
    return button && button->isEnabled();
}

// Answers a file dialog with a file name, as typed by the user.
void answerFileDialog(const QString &fileName, const QString &nameFilter = QString())
{
    answerModal([fileName, nameFilter](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files) {
            dialog->close();
            return;
        }
        if (!nameFilter.isEmpty())
            files->selectNameFilter(nameFilter);
        files->selectFile(fileName);
        // selectFile leaves the name field alone once it has the focus, which
        // it gets when the dialog becomes active: type the name there too.
        if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(fileName);
        QMetaObject::invokeMethod(files, "accept");
    });
}

int previewWindowsOnScreen()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<PreviewWindow *>(w) && w->isVisible();
    return count;
}

} // namespace

void TestReportPreview::stampaWaitsForThePreviewAndLeavesTheLastPeriod()
{
    ReportFixture fixture;
    fixture.setSettings(QStringLiteral("Diario"), QString(), QStringLiteral("Bianchi"));
    fixture.setPeriods({{1, 12, QStringLiteral("Primo"), QStringLiteral("Emocromo"), QString()},
                        {12, 20, QStringLiteral("Secondo"), QStringLiteral("Ecografia"), QString()},
                        {14, 20, QStringLiteral("Terzo"), QStringLiteral("Curva glicemica"), QString()}});
    fixture.selectWeek(12);
    QCOMPARE(control<DBText>(FNidora, "DBText1")->text(), QStringLiteral("Primo"));

    bool ranWhileOpen = false;
    fixture.printWithPreview([&](PreviewWindow *window) {
        ranWhileOpen = true;
        QCOMPARE(window->windowTitle(), QStringLiteral("Print Preview"));
        QCOMPARE(window->document().pageCount(), 2);
        QCOMPARE(window->pageLabel()->text(), QStringLiteral("Page 1 of 2"));
        QCOMPARE(window->progressBar()->value(), window->progressBar()->maximum());

        // The main window stays usable: nothing modal, typing reaches it.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(FNidora->isEnabled());
        control<DBEdit>(FNidora, "DBEMamma")->setFocus();
        QTest::keyClicks(control<DBEdit>(FNidora, "DBEMamma"), QStringLiteral("X"));
        QCOMPARE(control<DBEdit>(FNidora, "DBEMamma")->text(), QStringLiteral("BianchiX"));

        // "Stampa" again does nothing while this preview is open.
        QTest::mouseClick(control<QPushButton>(FNidora, "BBStampa"), Qt::LeftButton);
        QCOMPARE(previewWindowsOnScreen(), 1);
        QCOMPARE(control<Report>(FQresami, "QREsami")->previewWindow(), window);

        click(window, "closePreview");
    });
    QVERIFY(ranWhileOpen);
    QVERIFY(!control<Report>(FQresami, "QREsami")->previewWindow());
    QCOMPARE(previewWindowsOnScreen(), 0);

    // The examination panels now show the last accepted period.
    QCOMPARE(control<DBText>(FNidora, "DBText1")->text(), QStringLiteral("Secondo"));
    QCOMPARE(control<DBMemo>(FNidora, "DBMemo1")->toPlainText(), QStringLiteral("Ecografia"));

    // A later "Stampa" opens the preview again.
    bool reopened = false;
    fixture.printWithPreview([&](PreviewWindow *) { reopened = true; });
    QVERIFY(reopened);
}

void TestReportPreview::pagesAndZoom()
{
    ReportFixture fixture;
    fixture.setPeriods(periodsOfWeek12(5));
    fixture.selectWeek(12);

    fixture.printWithPreview([](PreviewWindow *window) {
        QCOMPARE(window->document().pageCount(), 3);
        QCOMPARE(window->currentPage(), 0);
        QVERIFY(!enabled(window, "firstPage"));
        QVERIFY(!enabled(window, "previousPage"));

        click(window, "nextPage");
        QCOMPARE(window->currentPage(), 1);
        QCOMPARE(window->pageLabel()->text(), QStringLiteral("Page 2 of 3"));
        click(window, "lastPage");
        QCOMPARE(window->currentPage(), 2);
        QCOMPARE(window->pageLabel()->text(), QStringLiteral("Page 3 of 3"));
        QVERIFY(!enabled(window, "nextPage"));
        QVERIFY(!enabled(window, "lastPage"));
        click(window, "previousPage");
        QCOMPARE(window->currentPage(), 1);
        click(window, "firstPage");
        QCOMPARE(window->currentPage(), 0);
        QCOMPARE(window->pageLabel()->text(), QStringLiteral("Page 1 of 3"));

        const QSize viewport = window->scrollArea()->maximumViewportSize();
        click(window, "zoomToFit");
        QRect page = window->pageView()->pageRect();
        QVERIFY(page.width() <= viewport.width() - 2 * PageView::kDeskMargin);
        QVERIFY(page.height() <= viewport.height() - 2 * PageView::kDeskMargin);
        QVERIFY(page.height() >= viewport.height() - 2 * PageView::kDeskMargin - 2
                || page.width() >= viewport.width() - 2 * PageView::kDeskMargin - 2);
        QVERIFY(qAbs(page.height() * 210.0 / 297.0 - page.width()) <= 2);

        click(window, "zoomToWidth");
        page = window->pageView()->pageRect();
        QVERIFY(page.width() > viewport.width() / 2);
        QVERIFY(page.width() <= viewport.width() - 2 * PageView::kDeskMargin);
        QVERIFY(page.height() > viewport.height());

        click(window, "zoom100");
        page = window->pageView()->pageRect();
        QCOMPARE(page.width(), qRound(210 * window->logicalDpiX() / 25.4));
    });
}

void TestReportPreview::saveAsPdfAndLoadASavedReport()
{
    ReportFixture fixture;
    fixture.setSettings(QStringLiteral("Diario"), QString(), QStringLiteral("Bianchi"));
    fixture.setPeriods(periodsOfWeek12(3));
    fixture.selectWeek(12);
    const QString pdf = fixture.file(QStringLiteral("per il medico.pdf"));
    const QString saved = fixture.file(QStringLiteral("copia.nrep"));

    ReportDocument shown;
    fixture.printWithPreview([&](PreviewWindow *window) {
        shown = window->document();
        answerFileDialog(pdf);
        click(window, "saveReport");
        answerFileDialog(saved, QStringLiteral("Nidora report (*.nrep)"));
        click(window, "saveReport");
    });
    QCOMPARE(shown.pageCount(), 2);

    // The PDF holds the pages as shown.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(5), QByteArray("%PDF-"));
    file.close();
    QCOMPARE(pdfPageCount(pdf), 2);
    QStringList words;
    for (const PdfWord &w : pdfWords(pdf))
        words << w.text;
    QVERIFY(words.contains(QStringLiteral("Bianchi")));
    QVERIFY(words.contains(QStringLiteral("Esame3")));

    // Loaded again in a later preview, the saved report comes back page for page.
    fixture.setPeriods(periodsOfWeek12(1));
    fixture.selectWeek(12);
    fixture.printWithPreview([&](PreviewWindow *window) {
        QCOMPARE(window->document().pageCount(), 1);
        answerFileDialog(saved);
        click(window, "loadReport");
        QCOMPARE(window->document().pageCount(), 2);
        QCOMPARE(window->document().pages(), shown.pages());
        QCOMPARE(window->currentPage(), 0);
        QCOMPARE(window->pageLabel()->text(), QStringLiteral("Page 1 of 2"));

        // A file that is not a saved report is refused and the pages stay.
        QFile other(fixture.file(QStringLiteral("altro.nrep")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("non un report");
        other.close();
        QString warning;
        answerFileDialog(other.fileName());
        answerModal([&warning](QWidget *box) {
            // The file dialog first, then the message box.
            if (qobject_cast<QFileDialog *>(box)) {
                answerModal([&warning](QWidget *message) {
                    warning = dialogText(message);
                    message->close();
                });
                return;
            }
            warning = dialogText(box);
            box->close();
        });
        click(window, "loadReport");
        QVERIFY2(warning.contains(QStringLiteral("not a saved report")), qPrintable(warning));
        QCOMPARE(window->document().pageCount(), 2);
    });
}

void TestReportPreview::saveOnAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameFilter"); // empty: the dialog's first, PDF
    QTest::addColumn<QByteArray>("old");     // empty: no file there before

    const QByteArray oldPdf = "%PDF-1.4\n% il referto del mese scorso\n%%EOF\n";
    QTest::newRow("PDF over an old file") << QStringLiteral("esami.pdf") << QString() << oldPdf;
    QTest::newRow("a new PDF") << QStringLiteral("esami.pdf") << QString() << QByteArray();
    QTest::newRow("own format over an old file")
        << QStringLiteral("esami.nrep") << QStringLiteral("Nidora report (*.nrep)") << QByteArray("NREP vecchio");
}

// "Save report" on a full disk: the message names the file and the cause,
// an old file keeps its bytes, a new one is not left behind empty, and no
// temporary file stays in the folder.
void TestReportPreview::saveOnAFullDiskKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QString, nameFilter);
    QFETCH(QByteArray, old);

    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(QStringLiteral("no small disk to fill: ") + disk.mountFailure()));
    qInfo("full disk: %s, filled up", qPrintable(disk.where()));
    const QString path = disk.file(name);
    if (!old.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    QVERIFY(disk.fill());
    const QStringList before = QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    ReportFixture fixture;
    fixture.setPeriods(periodsOfWeek12(3));
    fixture.selectWeek(12);
    QString warning;
    fixture.printWithPreview([&](PreviewWindow *window) {
        answerFileDialog(path, nameFilter);
        readMessageAfterSaving(&warning);
        click(window, "saveReport");
        QTRY_VERIFY(!warning.isEmpty());
        QCOMPARE(window->document().pageCount(), 2);
    });

    QString expected = QStringLiteral("Impossibile scrivere il file \"%1\": spazio su disco esaurito.")
                           .arg(QDir::toNativeSeparators(path));
    if (!old.isEmpty())
        expected += QStringLiteral(" Il file esistente non è stato modificato.");
    QCOMPARE(warning, expected);
    if (old.isEmpty()) {
        QVERIFY2(!QFileInfo::exists(path), "a file was left where there was none");
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
    QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestReportPreview::printerSetupAndPrint()
{
    ReportFixture fixture;
    fixture.setPeriods(periodsOfWeek12(3));
    fixture.selectWeek(12);
    const QString printed = fixture.file(QStringLiteral("stampa.pdf"));

    fixture.printWithPreview([&](PreviewWindow *window) {
        auto *printer = dynamic_cast<QPrinter *>(control<Report>(FQresami, "QREsami")->printer()->device());
        QVERIFY(printer);
        QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(printer->copyCount(), 1);
        QCOMPARE(printer->printRange(), QPrinter::AllPages);
        QCOMPARE(printer->duplex(), QPrinter::DuplexNone);

        bool setupShown = false;
        answerModal([&setupShown](QWidget *dialog) {
            setupShown = qobject_cast<QPageSetupDialog *>(dialog) != nullptr;
            static_cast<QDialog *>(dialog)->reject();
        });
        click(window, "printerSetup");
        QVERIFY(setupShown);

        // With no printer installed here, the print dialog prints to a file.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        bool printShown = false;
        answerModal([&printShown](QWidget *dialog) {
            printShown = qobject_cast<QPrintDialog *>(dialog) != nullptr;
            static_cast<QDialog *>(dialog)->accept();
        });
        click(window, "print");
        QVERIFY(printShown);
    });
    QCOMPARE(pdfPageCount(printed), 2);
    QStringList words;
    for (const PdfWord &w : pdfWords(printed))
        words << w.text;
    QVERIFY(words.contains(QStringLiteral("Esame1")));
    QVERIFY(words.contains(QStringLiteral("Esame3")));
}

// Without the printing module the preview still shows and saves its pages;
// printer setup and printing each say why printing is not available.
void TestReportPreview::printingUnavailable()
{
    ReportFixture fixture;
    fixture.setPeriods(periodsOfWeek12(3));
    fixture.selectWeek(12);
    // Not linked in, and not beside this test program: the module is missing.
    Printing::link(nullptr);
    const auto relink = qScopeGuard([] { Printing::link(qtPrinting()); });
    const QString saved = fixture.file(QStringLiteral("senza-stampa.pdf"));

    fixture.printWithPreview([&](PreviewWindow *window) {
        for (const char *command : {"printerSetup", "print"}) {
            DialogAnswers::clear();
            DialogAnswers::setNextWarningRead();
            click(window, command);
            const QString warning = DialogAnswers::lastWarning();
            QVERIFY2(warning.startsWith(QStringLiteral("La stampa non è disponibile: manca il file \"")), qPrintable(warning));
            QVERIFY2(warning.endsWith(QStringLiteral("/libnidora_printing.so\".")), qPrintable(warning));
        }
        QCOMPARE(window->document().pageCount(), 2);
        QCOMPARE(window->saveReportAs(saved), QString());
    });
    QCOMPARE(pdfPageCount(saved), 2);
}

// The preview holds its pages, not the tables: the main window closes with it
// open (tst_ordered_end shows the program then ends), and the preview still
// pages and saves afterwards.
void TestReportPreview::previewOpenWhileMainWindowCloses()
{
    ReportFixture fixture;
    fixture.setPeriods(periodsOfWeek12(5));
    fixture.selectWeek(12);
    QTest::mouseClick(control<QPushButton>(FNidora, "BBStampa"), Qt::LeftButton);
    PreviewWindow *window = ReportFixture::previewOnScreen();
    QVERIFY(window);
    QVERIFY(!window->isGenerating());

    QVERIFY(FNidora->close());
    QCOMPARE(FNidora->data().Tesami->state(), Table::Inactive);
    QVERIFY(window->isVisible());
    click(window, "lastPage");
    QCOMPARE(window->currentPage(), 2);
    const QString saved = fixture.file(QStringLiteral("dopo.nrep"));
    QCOMPARE(window->saveReportAs(saved), QString());
    ReportDocument reread;
    QVERIFY(reread.load(saved));
    QCOMPARE(reread.pageCount(), 3);
}

QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
