#pragma once

class QWidget;

// SIGTERM, SIGINT, SIGQUIT, SIGHUP and the end of the desktop session end the
// program in order: every open box ends as its own cancel (and a box asked
// for afterwards is not shown), pop-ups and the other windows close, the
// event handler that was running finishes, and then the window given to
// closeOnTermination() closes from the main event loop, so that its close
// handler saves what is pending. SIGPIPE is ignored (a write to a closed pipe
// fails with its error instead). A SIGHUP that was ignored when the program
// started stays ignored.

// Takes over the signals; needs the application object. Safe to call again.
void handleTerminationSignals();

// Takes over the signals (if not done yet) and names the window to close.
// If that window refuses to close, the program goes on.
void closeOnTermination(QWidget *window);

// True from the moment a signal or the end of the session asked the program
// to end: from then on nobody is there to answer a question.
bool terminationRequested();

// Asks the program to end, as a signal does.
void requestTermination();

// Marks an event handler (Application::guard) or a modal box as running: the
// window named by closeOnTermination() closes only once none is.
class HandlerScope
{
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
};
