#pragma once

// Exit code of a start in a folder where Nidora is already running: the
// message box was shown and no file was touched.
constexpr int kExitAlreadyOpen = 3;

// Brings up the application, creates the windows in order, runs the event
// loop and returns the exit code: 1 when the database session cannot start,
// 2 when the main window closed leaving edits it could not save to the tables,
// kExitAlreadyOpen when another Nidora holds the working folder.
int runNidora(int argc, char **argv);

// Creates the four windows, the main one first, and ties them together.
// Throws when the main window cannot be loaded.
void createWindows();
// Deletes the windows made so far, the last made first (the others bind to
// the main window's tables), and forgets them.
void destroyWindows();
