#include "NidoraProgram.h"

#include "Application.h"
#include "F_Main.h"
#include "F_Parametri.h"
#include "F_Qresami.h"
#include "F_splash.h"
#include "Report.h"
#include "Termination.h"

#include <QGuiApplication>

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
