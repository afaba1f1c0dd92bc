#include "NidoraProgram.h"

#include "Application.h"
#include "F_Main.h"
#include "F_Parametri.h"
#include "F_Qresami.h"
#include "F_splash.h"
#include "FolderLock.h"
#include "Report.h"
#include "Termination.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

// Two programs in one folder would each write back their own copy of a
// record over the other's; the second one says so and goes.
void showAlreadyOpen()
{
    QMessageBox box(QMessageBox::Warning, Application::title(),
                    QStringLiteral("Nidora è già aperto in questa cartella."), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("alreadyOpenBox"));
    box.setInformativeText(QStringLiteral("Continua a lavorare nella finestra di Nidora già aperta, "
                                          "oppure chiudila prima di avviare di nuovo il programma."));
    box.exec();
}

} // namespace

void createWindows()
{
    // The other windows bind to the main window's tables: it comes first.
    FNidora = new TFNidora;
    FQresami = new TFQresami;
    Fsplash = new TFsplash;
    FParametri = new TFParametri;
    FNidora->setSetupWindow(FParametri);
    FNidora->setInfoWindow(Fsplash);
    FNidora->setReportPreview([] { FQresami->QREsami->preview(); });
}

void destroyWindows()
{
    delete FParametri;
    FParametri = nullptr;
    delete Fsplash;
    Fsplash = nullptr;
    delete FQresami;
    FQresami = nullptr;
    delete FNidora;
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
    // The tables live in the working folder; the lock lasts as long as this
    // process, so a program that crashed leaves the folder free.
    const FolderLock lock(QStringLiteral("."));
    if (lock.result() == FolderLock::HeldElsewhere) {
        showAlreadyOpen();
        return kExitAlreadyOpen;
    }
    // The windows go before the lock and the application object, also when
    // one of them could not be made.
    struct Windows
    {
        ~Windows() { destroyWindows(); }
    } windows;
    try {
        createWindows();
    } catch (const std::exception &error) {
        Application::showException(error);
        return 1;
    }
    closeOnTermination(FNidora);
    FNidora->show();
    const int code = app.exec();
    return FNidora->closedWithoutSaving() ? 2 : code;
}
