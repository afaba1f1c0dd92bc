#pragma once

class QWidget;

// SIGTERM, SIGINT, SIGHUP and the end of the desktop session end the program
// in order: every open modal box ends as its own cancel (and so does any box
// opened after it), other windows close as their close box would, the event
// handler that was running finishes, and then the window given to
// closeOnTermination() closes, so that its close handler saves what is
// pending. A SIGHUP that was ignored when the program started stays ignored.

// Takes over the signals; needs the application object. Safe to call again.
void handleTerminationSignals();

// Takes over the signals (if not done yet) and names the window to close.
// If that window refuses to close, the program goes on.
void closeOnTermination(QWidget *window);

// True from the moment a signal or the end of the session asked the program
// to end: from then on nobody is there to answer a question.
bool terminationRequested();
