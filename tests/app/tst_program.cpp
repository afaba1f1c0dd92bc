// The program's own entry, run in-process: it ends with exit code 1 after a
// message box when the database session cannot start (from a working folder
// that was removed), with 3 after a message box when another Nidora runs in
// the same folder (and then touches no file), with 2 when it closed without
// saving what could not be saved, and with 0 when the user closes the main
// window. Qt's own dialogs speak Italian whatever the locale.

#include "Clock.h"
#include "DBEdit.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "FolderLock.h"
#include "Label.h"
#include "NidoraProgram.h"
#include "ProgramRun.h"
#include "RunningWindow.h"
#include "Session.h"
#include "NidoraTables.h"
#include "Table.h"
#include "FolderSnapshot.h"
#include "TestSupport.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct AlreadyOpenBox
{
    bool seen = false;
    QString title, text, advice;
    QStringList visibleWindows;
    bool mainWindowShown = false;
};

// Runs action from the event loop once the program's main window has shown
// (the program's entry makes it; the test cannot hold it before).
class MainWindowShown : public QObject
{
public:
    explicit MainWindowShown(std::function<void()> action)
        : QObject(qApp), m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && FNidora && watched == FNidora) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_action();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

void whenMainWindowShown(std::function<void()> action)
{
    new MainWindowShown(std::move(action));
}

void closeMainWindowWhenShown(bool *shown)
{
    whenMainWindowShown([shown] {
        *shown = true;
        FNidora->close();
    });
}

// Answers the box a start in a folder held by another Nidora shows; should the
// program start instead, its main window is closed, so that the test ends.
void readAlreadyOpenBox(AlreadyOpenBox &box)
{
    g_onStart = [&box] {
        closeMainWindowWhenShown(&box.mainWindowShown);
        answerModal([&box](QWidget *dialog) {
            box.seen = true;
            if (auto *messageBox = qobject_cast<QMessageBox *>(dialog)) {
                box.title = messageBox->windowTitle();
                box.text = messageBox->text();
                box.advice = messageBox->informativeText();
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w != dialog && w->isVisible())
                    box.visibleWindows << w->objectName();
            }
            clickButton(dialog, QStringLiteral("OK"));
        });
    };
}

// Closes the main window as soon as it is shown; *shown tells whether it was.
void closeWhenShown(bool *shown)
{
    g_onStart = [shown] { closeMainWindowWhenShown(shown); };
}

// A later start of the test's own making, on the running program's socket:
// it says what it is told to, a piece at a time if need be.
class Caller
{
public:
    explicit Caller(const QString &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (name.size() >= int(sizeof address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Caller()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Caller(const Caller &) = delete;
    Caller &operator=(const Caller &) = delete;

    bool connected() const { return m_fd >= 0; }
    void say(const QByteArray &text) { ::send(m_fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL); }

    // What the program answered before it hung up, waiting for the event
    // loop to get there; "(no hang-up)" while the line stays open.
    QByteArray answer()
    {
        QByteArray got;
        const bool hungUp = QTest::qWaitFor([&] {
            char chunk[64];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                got.append(chunk, n);
            return n == 0 || (n < 0 && errno != EAGAIN);
        }, 20000);
        return hungUp ? got : QByteArray("(no hang-up)");
    }

private:
    int m_fd = -1;
};

// A runtime folder of the user's own (owner-only) made XDG_RUNTIME_DIR for
// the life of the object; the variable is put back as it was afterwards.
class PrivateRuntimeFolder
{
public:
    PrivateRuntimeFolder()
        : m_before(qgetenv("XDG_RUNTIME_DIR"))
    {
        m_ready = m_folder.isValid()
                  && QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
    }
    ~PrivateRuntimeFolder()
    {
        if (m_before.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_before);
    }
    bool isReady() const { return m_ready; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QByteArray m_before;
    bool m_ready = false;
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void sessionCannotStart();
    void closingMainWindowEndsProgram();
    void closingWithoutSavingEndsWithCode2();
    void qtDialogsInItalian();
    void secondStartInSameFolder_data();
    void secondStartInSameFolder();
    void tableFilesHeldThroughLinks();
    void anotherProcessInSameFolder();
    void secondStartBringsTheFirstForward();
    void runningProgramAnswersStartsAsTheyArrive();
};

void TestProgram::sessionCannotStart()
{
    const QString previous = QDir::currentPath();
    QTemporaryDir parent;
    const QString gone = parent.filePath(QStringLiteral("rimossa"));
    QVERIFY(QDir().mkdir(gone));
    QVERIFY(QDir::setCurrent(gone));
    QVERIFY(QDir().rmdir(gone));

    bool boxSeen = false;
    QString title, text, kind;
    QStringList visibleWindows;
    g_onStart = [&] {
        answerModal([&](QWidget *dialog) {
            boxSeen = true;
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                title = box->windowTitle();
                text = box->text();
                kind = box->informativeText();
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w != dialog && w->isVisible())
                    visibleWindows << w->objectName();
            }
            clickButton(dialog, QStringLiteral("OK"));
        });
    };
    const int code = runProgram();
    QDir::setCurrent(previous);

    QCOMPARE(code, 1);
    QVERIFY(boxSeen);
    QCOMPARE(title, QStringLiteral("Nidora"));
    QVERIFY2(text.contains(QStringLiteral("\"Nidora\"")), qPrintable(text));
    QCOMPARE(kind, QStringLiteral("EDatabaseError"));
    QCOMPARE(visibleWindows, QStringList());
    QVERIFY(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestProgram::closingMainWindowEndsProgram()
{
    TempWorkDir dir;
    Clock::setToday(QDate(2026, 3, 2));
    QString name, shownWeeks, dueDate;
    bool closed = false;
    Table::State settingsState = Table::Browse;
    g_onStart = [&] {
        whenMainWindowShown([&] {
            name = QCoreApplication::applicationName();
            shownWeeks = control<Label>(FNidora, "Lsettimane")->text();
            dueDate = control<Label>(FNidora, "Ldpp")->text();
            closed = FNidora->close();
            settingsState = FNidora->data().TNidora->state();
        });
    };
    const int code = runProgram();
    Clock::reset();

    QCOMPARE(code, 0);
    QVERIFY(closed);
    QCOMPARE(name, QStringLiteral("Nidora"));
    QCOMPARE(shownWeeks, QStringLiteral("0"));
    QCOMPARE(dueDate, QStringLiteral("07/12/2026"));
    QCOMPARE(settingsState, Table::Inactive);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

// The settings file turns read-only while a name is pending: the first close
// shows the error, the second offers to close without saving and names the
// recovery file, kept in the user's data folder; Yes ends with exit code 2.
void TestProgram::closingWithoutSavingEndsWithCode2()
{
    TempWorkDir dir;
    const QString settings = dir.file(QStringLiteral("nidora.db"));
    bool firstClosed = true, secondClosed = false;
    QString question;
    g_onStart = [&] {
        whenMainWindowShown([&] {
            QTest::keyClicks(control<DBEdit>(FNidora, "DBEMamma"), QStringLiteral("Giulia Rossi"));
            QFile::setPermissions(settings, QFile::ReadOwner);
            answerModal([](QWidget *box) { clickButton(box, QStringLiteral("OK")); });
            firstClosed = FNidora->close();
            answerModal([&](QWidget *box) {
                question = dialogText(box);
                clickButton(box, QStringLiteral("Yes"));
            });
            secondClosed = FNidora->close();
        });
    };
    const int code = runProgram();

    QCOMPARE(code, 2);
    QVERIFY(!firstClosed);
    QVERIFY(secondClosed);
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/nidora/recovery");
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString path = QDir(folder).filePath(files.first());
    QVERIFY2(question.contains(QDir::toNativeSeparators(path)), qPrintable(question));
    QFile recovery(path);
    QVERIFY(recovery.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(recovery.readAll()).contains(QStringLiteral("  Nominativo: Giulia Rossi\n")));
    QCOMPARE(recovery.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(QFile::remove(path));
    QCOMPARE(sqlite3Query(settings, QStringLiteral("SELECT coalesce(Nominativo, '') FROM nidora")), QString());
}

// Registered under the C locale: the texts are Italian all the same.
void TestProgram::qtDialogsInItalian()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_it.qm")))
        QSKIP(qPrintable(QStringLiteral("no qtbase_it.qm in %1 (Debian package qt6-translations-l10n)").arg(folder)));
    TempWorkDir dir;
    QString locale, yes, no;
    g_onStart = [&] {
        whenMainWindowShown([&] {
            locale = QLocale::system().name();
            QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("?"),
                            QMessageBox::Yes | QMessageBox::No);
            yes = box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
            no = box.button(QMessageBox::No)->text().remove(QLatin1Char('&'));
            FNidora->close();
        });
    };
    QCOMPARE(runProgram(), 0);
    qInfo() << "locale" << locale;
    QCOMPARE(yes, QStringLiteral("Sì"));
    QCOMPARE(no, QStringLiteral("No"));
}

void TestProgram::secondStartInSameFolder_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable folder") << false;
    QTest::newRow("read-only folder") << true;
}

// A second start in a folder that another Nidora holds says so in a box and
// ends before making any window or touching any file. The folder itself is
// what is locked, so a read-only folder is held all the same.
void TestProgram::secondStartInSameFolder()
{
    QFETCH(bool, readOnly);
    TempWorkDir dir;
    {
        Session session(QStringLiteral("Nidora"));
        session.setActive(true);
        for (const TableDef &def : {NidoraTables::settings(), NidoraTables::appointments()})
            Table(&session, def).open();
    }
    const QFile::Permissions writable = QFile::permissions(dir.path());
    if (readOnly)
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto before = folderSnapshot(dir.path());
    const FolderLock other(dir.path());
    QCOMPARE(other.result(), FolderLock::Taken);
    struct Restore
    {
        QString path;
        QFile::Permissions permissions;
        ~Restore() { QFile::setPermissions(path, permissions); }
    } restore{dir.path(), writable};

    AlreadyOpenBox box;
    readAlreadyOpenBox(box);
    const int code = runProgram();

    QCOMPARE(code, kExitAlreadyOpen);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Nidora"));
    QCOMPARE(box.text, QStringLiteral("Nidora è già aperto in questa cartella."));
    QVERIFY2(box.advice.contains(QStringLiteral("chiudila")), qPrintable(box.advice));
    QCOMPARE(box.visibleWindows, QStringList());
    QVERIFY(!box.mainWindowShown);
    QCOMPARE(folderSnapshot(dir.path()), before);
}

// Folder B holding links to folder A's tables, while another program holds
// A's files (here the flock tool, as Nidora in A does): a start in B says so
// and ends before making any window, the files untouched.
void TestProgram::tableFilesHeldThroughLinks()
{
    TempWorkDir first;
    {
        Session session(QStringLiteral("Nidora"));
        session.setActive(true);
        for (const TableDef &def : {NidoraTables::settings(), NidoraTables::examinations(), NidoraTables::progress(),
                                    NidoraTables::appointments()})
            Table(&session, def).open();
    }
    QProcess other;
    other.start(QStringLiteral("flock"), {first.file(QStringLiteral("appuntamenti.db")), QStringLiteral("-c"),
                                          QStringLiteral("echo ready; read line")});
    if (!other.waitForStarted(10000))
        QSKIP("the flock tool cannot run here");
    QVERIFY(other.waitForReadyRead(10000));

    TempWorkDir second;
    for (const char *name : {"nidora.db", "esami.DB", "progressi.db", "appuntamenti.db"})
        QVERIFY(QFile::link(first.file(QLatin1String(name)), second.file(QLatin1String(name))));
    const auto before = folderSnapshot(first.path());
    AlreadyOpenBox box;
    readAlreadyOpenBox(box);
    const int code = runProgram();
    other.write("\n");
    other.closeWriteChannel();
    other.waitForFinished(10000);

    QCOMPARE(code, kExitAlreadyOpen);
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Nidora è già aperto su questi dati."));
    QVERIFY2(box.advice.contains(QStringLiteral("\"appuntamenti.db\"")), qPrintable(box.advice));
    QVERIFY(!box.mainWindowShown);
    QCOMPARE(folderSnapshot(first.path()), before);
}

// The real program running in a folder keeps a start there out; once it has
// crashed, its lock is gone with it and the next start runs.
void TestProgram::anotherProcessInSameFolder()
{
    const QByteArray program = qgetenv("NIDORA_PROGRAM");
    QVERIFY2(QFileInfo(QString::fromLocal8Bit(program)).isExecutable(), program.constData());
    TempWorkDir dir;
    pid_t first = 0;
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    QCOMPARE(posix_spawn(&first, program.constData(), nullptr, nullptr, argv, environ), 0);
    struct Reaper
    {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{first};

    // It holds the folder before it makes the tables.
    const QStringList tables{"appuntamenti.db", "esami.DB", "nidora.db", "progressi.db"};
    auto files = [&] {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    QElapsedTimer clock;
    clock.start();
    while (files() != tables && clock.elapsed() < 60000) {
        QVERIFY2(::waitpid(first, nullptr, WNOHANG) == 0, "the first program ended");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    QCOMPARE(files(), tables);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // its first store step is done
    const auto before = folderSnapshot(dir.path());

    AlreadyOpenBox box;
    readAlreadyOpenBox(box);
    QCOMPARE(runProgram(), kExitAlreadyOpen);
    QVERIFY(box.seen);
    QCOMPARE(box.visibleWindows, QStringList());
    QVERIFY(!box.mainWindowShown);
    QCOMPARE(folderSnapshot(dir.path()), before);
    QCOMPARE(::waitpid(first, nullptr, WNOHANG), 0);

    QCOMPARE(::kill(first, SIGKILL), 0);
    QCOMPARE(::waitpid(first, nullptr, 0), first);
    reaper.pid = 0;

    bool shown = false;
    closeWhenShown(&shown);
    QCOMPARE(runProgram(), 0);
    QVERIFY(shown);
}

// The running program minimised, a second start in its folder (the real
// program, in a process of its own): the first window comes back and is the
// active one, before the second says that Nidora is already open. They meet
// on a socket in the user's runtime folder, hers alone.
void TestProgram::secondStartBringsTheFirstForward()
{
    const QByteArray program = qgetenv("NIDORA_PROGRAM");
    QVERIFY2(QFileInfo(QString::fromLocal8Bit(program)).isExecutable(), program.constData());
    TempWorkDir dir;
    PrivateRuntimeFolder runtime;
    QVERIFY(runtime.isReady());

    bool minimised = false;
    bool cameForward = false;
    QString socketMode;
    QProcess second;
    g_onStart = [&] {
        whenMainWindowShown([&] {
            FNidora->showMinimized();
            minimised = FNidora->isMinimized();
            const QStringList sockets = QDir(runtime.path()).entryList(QDir::System);
            if (sockets.size() == 1)
                socketMode = QString::number(QFileInfo(runtime.filePath(sockets.first())).permissions(), 16);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            second.setProcessEnvironment(env);
            second.setWorkingDirectory(dir.path());
            second.start(QString::fromLocal8Bit(program), {});
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 60000 && second.state() != QProcess::NotRunning
                   && (FNidora->isMinimized() || !FNidora->isActiveWindow()))
                QTest::qWait(20);
            cameForward = !FNidora->isMinimized() && FNidora->isActiveWindow();
            // The second start now shows its box, which nobody here answers.
            second.kill();
            second.waitForFinished(10000);
            FNidora->close();
        });
    };
    const int code = runProgram();

    QCOMPARE(code, 0);
    QVERIFY(minimised);
    QVERIFY(cameForward);
    // Owner-only; the socket goes with the program.
    QVERIFY2(!socketMode.isEmpty(), "no socket in the runtime folder");
    QCOMPARE(QFileInfo(runtime.path()).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    QCOMPARE(QDir(runtime.path()).entryList(QDir::System | QDir::Files), QStringList());
}

// Later starts reach the running program together: one that says "raise" a
// piece at a time with a long silence in between, some that say something
// else. The silence keeps no one waiting: a start meanwhile is answered and
// the window comes forward; each other text is dropped unanswered; the slow
// one is answered once its line ends. The socket is owner-only, and goes with
// the program.
void TestProgram::runningProgramAnswersStartsAsTheyArrive()
{
    TempWorkDir dir;
    PrivateRuntimeFolder runtime;
    QVERIFY(runtime.isReady());
    const QString path = RunningWindow::socketPath();

    const QList<QByteArray> others = {"hello\n", QByteArray(300, ' ') + "raise\n", QByteArray(300, 'x'), "ok\n"};
    QList<QByteArray> othersAnswered;
    bool connected = false, meanwhileAnswered = false, cameForward = false;
    QByteArray slowAnswered;
    mode_t mode = 0;
    g_onStart = [&] {
        whenMainWindowShown([&] {
            struct stat info{};
            if (::stat(QFile::encodeName(path).constData(), &info) == 0)
                mode = info.st_mode;
            FNidora->showMinimized();
            Caller slow(path);
            slow.say("rai");
            std::vector<std::unique_ptr<Caller>> callers;
            for (const QByteArray &text : others) {
                callers.push_back(std::make_unique<Caller>(path));
                callers.back()->say(text);
            }
            connected = slow.connected()
                    && std::all_of(callers.begin(), callers.end(), [](const auto &c) { return c->connected(); });

            std::atomic<bool> done{false};
            bool answered = false;
            std::thread meanwhile([&] {
                answered = RunningWindow::bringForward(20000);
                done = true;
            });
            const bool returned = QTest::qWaitFor([&] { return done.load(); }, 30000);
            meanwhile.join();
            meanwhileAnswered = returned && answered;
            cameForward = !FNidora->isMinimized();

            for (const auto &caller : callers)
                othersAnswered << caller->answer();
            slow.say("se\n");
            slowAnswered = slow.answer();
            FNidora->close();
        });
    };
    const int code = runProgram();

    QCOMPARE(code, 0);
    QVERIFY(connected);
    QVERIFY(meanwhileAnswered);
    QVERIFY(cameForward);
    QCOMPARE(othersAnswered, QList<QByteArray>(others.size(), QByteArray()));
    QCOMPARE(slowAnswered, QByteArray("ok\n"));
    QVERIFY(S_ISSOCK(mode));
    QCOMPARE(mode & 07777, mode_t(0600));
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_APPLESS_MAIN(TestProgram)
#include "tst_program.moc"
