#include "Termination.h"

#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
QPointer<QSocketNotifier> g_notifier;
QPointer<QWidget> g_target;
bool g_requested = false;
bool g_closeQueued = false;
int g_running = 0; // handlers and boxes on the stack

// Only async-signal-safe work here: the event loop picks the byte up. The
// socket does not block: when it is full, a request is already waiting.
void onSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
    errno = savedErrno;
}

// The last step, taken from the main event loop once no handler or box is
// running: the other windows close, then the named one, then the loop ends.
void closeTarget()
{
    g_closeQueued = false;
    if (!g_requested || g_running > 0)
        return; // the end of the running handler comes back here
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != g_target && window->isVisible())
            window->close();
    }
    if (!g_target)
        return; // the window to close is named later
    if (g_target->isVisible() && !g_target->close()) {
        g_requested = false;
        return;
    }
    QCoreApplication::quit();
}

void queueClose()
{
    if (g_closeQueued || !qApp)
        return;
    g_closeQueued = true;
    QMetaObject::invokeMethod(qApp, closeTarget, Qt::QueuedConnection);
}

// A box that Qt opens on its own (a file dialog's question) does not run
// through our functions: ended as its cancel, like ours.
void endQtBox(QDialog *dialog)
{
    if (dialog->isVisible() && dialog->isModal())
        dialog->done(QDialog::Rejected);
}

// Once the end is requested, a box of Qt's own that opens ends at once.
class LateBoxEnder : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (g_requested && event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow())
                QMetaObject::invokeMethod(dialog, [dialog] { endQtBox(dialog); }, Qt::QueuedConnection);
        }
        return false;
    }
};

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

HandlerScope::HandlerScope()
{
    ++g_running;
}

HandlerScope::~HandlerScope()
{
    if (--g_running == 0 && g_requested)
        queueClose();
}

void requestTermination()
{
    g_requested = true;
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    endOpenBoxes();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            endQtBox(dialog);
    }
    queueClose();
}

void handleTerminationSignals()
{
    // Once per application object: the notifier goes with it.
    if (g_notifier || !qApp)
        return;
    if (g_signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
            return;
        setNonBlocking(g_signalPipe[0]);
        setNonBlocking(g_signalPipe[1]);
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGQUIT, &action, nullptr);
        // Started with "nohup": the user asked to outlive the terminal.
        struct sigaction previous = {};
        if (sigaction(SIGHUP, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(SIGHUP, &action, nullptr);
        std::signal(SIGPIPE, SIG_IGN);
    }
    g_requested = false;
    g_closeQueued = false;
    g_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    qApp->installEventFilter(new LateBoxEnder(g_notifier));
    QObject::connect(g_notifier, &QSocketNotifier::activated, qApp, [] {
        char bytes[16];
        if (::read(g_signalPipe[1], bytes, sizeof bytes) > 0)
            requestTermination();
    });

    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &manager) {
        if (!g_target || !g_target->isVisible())
            return;
        requestTermination();
        // The session asks now: with no handler running, the window closes now.
        if (g_running == 0)
            closeTarget();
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
        queueClose();
}

bool terminationRequested()
{
    return g_requested;
}
