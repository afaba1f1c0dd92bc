#include "Termination.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
QPointer<QSocketNotifier> g_notifier;
QPointer<QWidget> g_target;
bool g_requested = false;
bool g_stepping = false;
QElapsedTimer g_since;

// A box that does not end, or a handler that does not come back to the top of
// the event loop, is not waited for any longer than this: the window closes
// from where it stands.
constexpr qint64 kHandlerGrace = 5000;

// Only async-signal-safe work here: the event loop picks the byte up.
void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

void step();

void stepSoon()
{
    if (g_stepping)
        return;
    g_stepping = true;
    QTimer::singleShot(10, qApp, [] {
        g_stepping = false;
        step();
    });
}

// One step towards the end, taken again from the event loop until the window
// has closed: a box opened by the handler that was running is cancelled in
// turn, and the window closes only when that handler has returned, so that it
// neither raises a second error nor shows a box after the window has gone.
void step()
{
    if (!g_requested)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && g_since.elapsed() < kHandlerGrace) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        stepSoon();
        return;
    }
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        stepSoon();
        return;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != g_target && window->isVisible())
            window->close();
    }
    if (!g_target)
        return; // the window to close is named later
    if (QThread::currentThread()->loopLevel() > 1 && g_since.elapsed() < kHandlerGrace) {
        stepSoon();
        return;
    }
    if (g_target->isVisible() && !g_target->close()) {
        g_requested = false;
        return;
    }
    QCoreApplication::quit();
}

void request()
{
    if (!g_requested) {
        g_requested = true;
        g_since.start();
    }
    step();
}

} // namespace

void handleTerminationSignals()
{
    // Once per application object: the notifier goes with it.
    if (g_notifier || !qApp)
        return;
    if (g_signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        // Started with "nohup": the user asked to outlive the terminal.
        struct sigaction previous = {};
        if (sigaction(SIGHUP, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(SIGHUP, &action, nullptr);
    }
    g_requested = false;
    g_stepping = false;
    g_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(g_notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        if (::read(g_signalPipe[1], &byte, 1) == 1)
            request();
    });

    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &manager) {
        if (!g_target || !g_target->isVisible())
            return;
        request();
        // Only a window that refused to close keeps the session going.
        if (!g_requested && g_target && g_target->isVisible())
            manager.cancel();
    });
}

void closeOnTermination(QWidget *window)
{
    handleTerminationSignals();
    g_target = window;
    if (g_requested)
        stepSoon();
}

bool terminationRequested()
{
    return g_requested;
}
