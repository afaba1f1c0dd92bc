#include "NidoraProgram.h"

#include "Application.h"
#include "Dialogs.h"
#include "F_Main.h"
#include "F_Parametri.h"
#include "F_Qresami.h"
#include "F_splash.h"
#include "FileLock.h"
#include "FolderLock.h"
#include "NidoraData.h"
#include "NidoraTables.h"
#include "Report.h"
#include "Table.h"
#include "RunningWindow.h"
#include "Termination.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The data folder the menu entry uses cannot be made or entered.
void showFolderError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, Application::title(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("folderErrorBox"));
    box.setInformativeText(QStringLiteral("Nidora non è stato avviato e non ha modificato nulla."));
    runModal(box);
}

// Two programs in one folder would each write back their own copy of a
// record over the other's; the second one says so and goes.
void showAlreadyOpen()
{
    QMessageBox box(QMessageBox::Warning, Application::title(),
                    QStringLiteral("Nidora è già aperto in questa cartella."), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("alreadyOpenBox"));
    box.setInformativeText(QStringLiteral("Continua a lavorare nella finestra di Nidora già aperta, "
                                          "oppure chiudila prima di avviare di nuovo il programma."));
    runModal(box);
}

// The same table files reached from another folder, through links.
void showFilesInUse(const QString &fileName)
{
    QMessageBox box(QMessageBox::Warning, Application::title(),
                    QStringLiteral("Nidora è già aperto su questi dati."), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("alreadyOpenBox"));
    box.setInformativeText(QStringLiteral("Un altro Nidora sta usando il file \"%1\", forse da un'altra cartella "
                                          "attraverso un collegamento. Continua a lavorare in quella finestra, "
                                          "oppure chiudila prima di avviare di nuovo il programma.")
                               .arg(fileName));
    runModal(box);
}

} // namespace

NidoraProgram::NidoraProgram()
    : m_data(std::make_unique<NidoraData>())
{
    try {
        m_main = std::make_unique<TFNidora>(*m_data);
        FNidora = m_main.get();
        m_report = std::make_unique<TFQresami>(*m_data);
        FQresami = m_report.get();
        m_info = std::make_unique<TFsplash>();
        Fsplash = m_info.get();
        m_setup = std::make_unique<TFParametri>(*m_data);
        FParametri = m_setup.get();
    } catch (...) {
        forget();
        throw;
    }
    TFQresami *report = m_report.get();
    m_main->setSetupWindow(m_setup.get());
    m_main->setInfoWindow(m_info.get());
    m_main->setReportPreview([report] { report->preview(); });
    m_main->setJournalPreview([report] { report->previewJournal(); });
    TFNidora *main = m_main.get();
    m_setup->setDatingCommand([main] { main->Datazione1Click(main); });
    m_setup->setDataSetActions(main->dataSetActions());
    main->setArchiveViewer([this](const QString &folder) { openArchived(folder); });
}

// An archived set shown as the current one is, in windows of its own; the
// commands on whole data sets are the main window's alone.
struct NidoraProgram::ArchivedView
{
    std::unique_ptr<NidoraData> data;
    std::unique_ptr<TFNidora> main;
    std::unique_ptr<TFQresami> report;
    ~ArchivedView()
    {
        report.reset();
        main.reset();
    }
};

void NidoraProgram::openArchived(const QString &folder)
{
    // Windows closed since are dropped.
    m_archived.erase(std::remove_if(m_archived.begin(), m_archived.end(),
                                    [](const std::unique_ptr<ArchivedView> &view) { return !view->main->isVisible(); }),
                     m_archived.end());
    const QString path = QDir(folder).absolutePath();
    for (const auto &view : m_archived) {
        if (view->data->TNidora->filePath().startsWith(path + QLatin1Char('/'))) {
            view->main->raise();
            view->main->activateWindow();
            return;
        }
    }
    auto view = std::make_unique<ArchivedView>();
    view->data = std::make_unique<NidoraData>(nullptr, path);
    view->main = std::make_unique<TFNidora>(*view->data);
    view->report = std::make_unique<TFQresami>(*view->data);
    TFNidora *window = view->main.get();
    TFQresami *report = view->report.get();
    window->setReportPreview([report] { report->preview(); });
    window->setInfoWindow(m_info.get());
    for (QAction *action : window->dataSetActions())
        action->setVisible(false);
    window->setObjectName(QStringLiteral("FNidoraArchiviata"));
    window->setWindowTitle(QStringLiteral("Nidora - gravidanza archiviata \"%1\" (sola lettura)")
                               .arg(QFileInfo(path).fileName()));
    // Closing it leaves the program running; closing the main window ends it.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    m_archived.push_back(std::move(view));
    window->show();
}

// The members go in the reverse order of their declaration: the windows
// (the main window last), then the data they showed.
NidoraProgram::~NidoraProgram()
{
    m_archived.clear();
    forget();
}

void NidoraProgram::forget()
{
    FParametri = nullptr;
    Fsplash = nullptr;
    FQresami = nullptr;
    FNidora = nullptr;
}

int runNidora(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Nidora"));
    // Lets the desktop match the window to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(NIDORA_APP_ID));
    // From here on a signal ends the program, even from a box shown at start.
    handleTerminationSignals();
    // The interface is Italian whatever the locale: so are Qt's own dialogs.
    Application::loadQtTranslation(QStringLiteral("it"));
    // The menu's launcher could not make or enter the data folder: it tells
    // why, and the user sees it here (a program started from the menu has no
    // terminal). Nothing is opened or made.
    const QString folderError = qEnvironmentVariable("NIDORA_FOLDER_ERROR");
    if (!folderError.isEmpty()) {
        std::fprintf(stderr, "nidora: %s\n", folderError.toLocal8Bit().constData());
        showFolderError(folderError);
        return 1;
    }
    // The tables live in the working folder; the lock lasts as long as this
    // process, so a program that crashed leaves the folder free.
    const FolderLock lock(QStringLiteral("."));
    if (lock.result() == FolderLock::HeldElsewhere) {
        // The window she is looking for comes forward, then the box says why.
        RunningWindow::bringForward();
        showAlreadyOpen();
        return kExitAlreadyOpen;
    }
    // The folder lock does not see a table file shared through a link with
    // another folder: the lock on each file does. Held until the end.
    std::vector<std::unique_ptr<FileLock>> fileLocks;
    for (const TableDef &def : {NidoraTables::settings(), NidoraTables::examinations(), NidoraTables::progress(),
                                NidoraTables::appointments()}) {
        fileLocks.push_back(std::make_unique<FileLock>(def.fileName, true));
        if (fileLocks.back()->result() == FileLock::HeldElsewhere) {
            showFilesInUse(def.fileName);
            return kExitAlreadyOpen;
        }
    }
    std::unique_ptr<NidoraProgram> program;
    try {
        program = std::make_unique<NidoraProgram>();
    } catch (const std::exception &error) {
        Application::showException(error);
        return 1;
    }
    closeOnTermination(FNidora);
    FNidora->show();
    // A later start in this folder brings this window forward.
    const RunningWindow running(FNidora);
    const int code = app.exec();
    if (FNidora->closedWithoutSaving())
        return 2;
    return FNidora->tablesFailedToOpen() && code == 0 ? kExitTablesUnusable : code;
}
