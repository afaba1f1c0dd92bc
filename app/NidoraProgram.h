#pragma once

#include <memory>

// Exit code of a start in a folder where Nidora is already running: the
// message box was shown and no file was touched.
constexpr int kExitAlreadyOpen = 3;
// Exit code of a run in which a table could not be opened: the error was
// shown and the window showed what the other tables hold.
constexpr int kExitTablesUnusable = 4;

// Brings up the application, creates the windows in order, runs the event
// loop and returns the exit code: 1 when the database session cannot start,
// 2 when the main window closed leaving edits it could not save to the tables,
// kExitAlreadyOpen when another Nidora holds the working folder or one of its
// table files, kExitTablesUnusable when a table could not be opened.
int runNidora(int argc, char **argv);

class TFNidora;
class TFParametri;
class TFQresami;
class TFsplash;

// The four windows of the program, made in the one order their bindings allow
// (the main window, which holds the data the others are given, first) and tied
// together, then destroyed in the reverse order. The global names FNidora,
// FQresami, Fsplash and FParametri point at them while they live.
class NidoraWindows
{
public:
    // Throws when the main window cannot be loaded (the session cannot
    // start); then no window is left.
    NidoraWindows();
    ~NidoraWindows();
    NidoraWindows(const NidoraWindows &) = delete;
    NidoraWindows &operator=(const NidoraWindows &) = delete;

private:
    void forget();

    std::unique_ptr<TFNidora> m_main;
    std::unique_ptr<TFQresami> m_report;
    std::unique_ptr<TFsplash> m_info;
    std::unique_ptr<TFParametri> m_setup;
};
