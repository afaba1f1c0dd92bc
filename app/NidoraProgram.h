#pragma once

#include <QString>
#include <memory>
#include <vector>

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

class NidoraData;
class TFNidora;
class TFParametri;
class TFQresami;
class TFsplash;

// The program's data and its four windows. The data is made first and
// destroyed last; each window that shows data is given it when it is made
// (the main window borrows it like the others). The windows are made in
// order, tied together, and destroyed in the reverse order. The global names
// FNidora, FQresami, Fsplash and FParametri point at them while they live.
class NidoraProgram
{
public:
    // Throws when the data cannot be loaded (the session cannot start) or a
    // window cannot be made; then nothing is left.
    NidoraProgram();
    ~NidoraProgram();
    NidoraProgram(const NidoraProgram &) = delete;
    NidoraProgram &operator=(const NidoraProgram &) = delete;

    // Opens the archived data set in folder to be read: the main window, its
    // report and diary over that set, whose files are read-only.
    void openArchived(const QString &folder);

private:
    void forget();
    struct ArchivedView;

    // Destroyed in the reverse order of these lines.
    std::unique_ptr<NidoraData> m_data;
    std::unique_ptr<TFNidora> m_main;
    std::unique_ptr<TFQresami> m_report;
    std::unique_ptr<TFsplash> m_info;
    std::unique_ptr<TFParametri> m_setup;
    // Archived sets open to be read, each with its own data; they go first.
    std::vector<std::unique_ptr<ArchivedView>> m_archived;
};
