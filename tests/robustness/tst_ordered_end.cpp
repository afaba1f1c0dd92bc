// The real program in a child process, told to end by a signal: whatever box
// is open ends as its own cancel, no box follows, and the process always
// exits. What cannot be saved to the tables (a file made read-only, a
// read-only folder, a deleted or replaced file) goes to a recovery file in the user's data
// folder, the tables' files stay as they were, and the exit code is 2. So it
// does on a disk that stays full, where a small tmpfs can be mounted.
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <csignal>
#include <cstdio>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void makeReadOnly(const QString &path)
{
    QFile::setPermissions(path, QFile::permissions(path)
                                    & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
}

// The driven program, started in the test's working folder with a data
// folder of its own.
class Driven
{
public:
    Driven(const QString &workDir, const QString &dataDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(qEnvironmentVariable("DRIVEN_NIDORA"), QStringList());
        process.waitForStarted();
    }
    ~Driven()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits for a line of the program's output; false if it never came.
    bool waitFor(const QByteArray &line, int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!lines().contains(line) && process.state() == QProcess::Running && clock.elapsed() < timeoutMs) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
        }
        output += process.readAllStandardOutput();
        return lines().contains(line);
    }
    QList<QByteArray> lines() const { return output.split('\n'); }
    int boxes() const
    {
        const QList<QByteArray> all = lines();
        return int(std::count_if(all.begin(), all.end(), [](const QByteArray &l) { return l.startsWith("box "); }));
    }
    void send(const QByteArray &command) { process.write(command + '\n'); }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }
    bool ended(int timeoutMs = 30000)
    {
        const bool done = process.waitForFinished(timeoutMs);
        output += process.readAllStandardOutput();
        return done;
    }

    QProcess process;
    QByteArray output;
};

QStringList recoveryFiles(const QString &dataDir)
{
    QStringList files;
    QDirIterator it(dataDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The driven program in a fresh working folder with a data folder of its own.
struct Run
{
    TempWorkDir dir;
    QTemporaryDir data;
    Driven nidora{dir.path(), data.path()};

    QString note() const
    {
        return sqlite3Query(dir.file(QStringLiteral("progressi.db")),
                            QStringLiteral("SELECT Note FROM progressi WHERE Settimana = 1"));
    }
};

// Empty when the program ended by itself with exit code 0, showing no box
// beyond the first boxesBefore; else what went otherwise.
QString endedCleanly(Driven &nidora, int boxesBefore)
{
    if (!nidora.ended())
        return QStringLiteral("the program did not end");
    const QString errors = QString::fromLocal8Bit(nidora.process.readAllStandardError());
    if (nidora.process.exitStatus() != QProcess::NormalExit || nidora.process.exitCode() != 0)
        return QStringLiteral("exit code %1: %2").arg(nidora.process.exitCode()).arg(errors);
    if (nidora.boxes() != boxesBefore)
        return QStringLiteral("%1 boxes, %2 before the end").arg(nidora.boxes()).arg(boxesBefore);
    if (errors.contains(QStringLiteral("bug:")))
        return errors;
    return QString();
}

} // namespace

class TestOrderedEnd : public QObject
{
    Q_OBJECT

private slots:
    void pendingEditsSavedOrRecovered_data();
    void pendingEditsSavedOrRecovered();
    void signalDuringStartupErrorBox();
    void signalDuringDescriptionBox();
    void signalWithPreviewOpen();
    void signalWhileBoxOpen_data();
    void signalWhileBoxOpen();
    void closeEndsTheProgram_data();
    void closeEndsTheProgram();
};

void TestOrderedEnd::pendingEditsSavedOrRecovered_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("broken");      // "", "file", "folder", "deleted", "replaced" or "full"
    QTest::addColumn<QString>("brokenTable"); // the file that cannot be written
    QTest::addColumn<bool>("closedFirst");    // the user tried to close, the error box is open
    const QString settings = QStringLiteral("nidora.db"), notes = QStringLiteral("progressi.db");
    QTest::newRow("SIGHUP, nothing broken") << int(SIGHUP) << "" << "" << false;
    QTest::newRow("SIGQUIT, nothing broken") << int(SIGQUIT) << "" << "" << false;
    QTest::newRow("SIGTERM, read-only settings file") << int(SIGTERM) << "file" << settings << false;
    QTest::newRow("SIGINT, read-only folder") << int(SIGINT) << "folder" << settings << false;
    QTest::newRow("SIGHUP, week notes file deleted") << int(SIGHUP) << "deleted" << notes << false;
    QTest::newRow("SIGTERM, week notes file replaced") << int(SIGTERM) << "replaced" << notes << false;
    QTest::newRow("SIGTERM, disk full") << int(SIGTERM) << "full" << settings << false;
    QTest::newRow("SIGTERM over the error box, read-only settings file") << int(SIGTERM) << "file" << settings << true;
    QTest::newRow("SIGINT over the error box, read-only folder") << int(SIGINT) << "folder" << settings << true;
    QTest::newRow("SIGHUP over the error box, week notes file deleted") << int(SIGHUP) << "deleted" << notes << true;
}

void TestOrderedEnd::pendingEditsSavedOrRecovered()
{
    QFETCH(int, signal);
    QFETCH(QString, broken);
    QFETCH(QString, brokenTable);
    QFETCH(bool, closedFirst);
    std::unique_ptr<SmallDisk> disk;
    if (broken == QLatin1String("full")) {
        disk = std::make_unique<SmallDisk>();
        if (!disk->isMounted())
            QSKIP(qPrintable(QStringLiteral("no small disk can be mounted here: ") + disk->mountFailure()));
        qInfo("the disk that stays full is %s, on %s", qPrintable(disk->where()), qPrintable(disk->path()));
    }
    TempWorkDir work;
    const QDir dir(disk ? disk->path() : work.path());
    QTemporaryDir data;
    Driven nidora(dir.path(), data.path());
    QVERIFY2(nidora.waitFor("ready"), nidora.process.readAllStandardError().constData());

    const QString path = dir.filePath(brokenTable);
    if (broken == QLatin1String("deleted"))
        QVERIFY(QFile::remove(path));
    else if (broken == QLatin1String("file"))
        makeReadOnly(path);
    else if (broken == QLatin1String("folder"))
        makeReadOnly(dir.path());
    else if (broken == QLatin1String("full"))
        QVERIFY(disk->fill());
    else if (broken == QLatin1String("replaced")) {
        // A copy put in its place, as a backup tool restoring it would.
        const QString copy = dir.filePath(QStringLiteral("copia.db"));
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
    }
    auto writable = qScopeGuard([&] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QStringList names{"nidora.db", "esami.DB", "progressi.db", "appuntamenti.db"};
    QMap<QString, QByteArray> before;
    for (const QString &name : names) {
        if (QFile::exists(dir.filePath(name)))
            before[name] = bytesOf(dir.filePath(name));
    }

    if (closedFirst) {
        nidora.send("close");
        QVERIFY(nidora.waitFor("box errorBox"));
    }
    const int boxesBefore = nidora.boxes();
    nidora.signal(signal);
    QVERIFY2(nidora.ended(), "the program did not end");
    const QByteArray errors = nidora.process.readAllStandardError();
    QCOMPARE(nidora.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(nidora.boxes(), boxesBefore); // no box after the signal
    writable.dismiss();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString name = sqlite3Query(dir.filePath(QStringLiteral("nidora.db")),
                                      QStringLiteral("SELECT Nominativo FROM nidora"));
    if (broken.isEmpty()) {
        QCOMPARE(nidora.process.exitCode(), 0);
        QCOMPARE(name, QStringLiteral("Giulia Rossi"));
        QCOMPARE(sqlite3Query(dir.filePath(QStringLiteral("progressi.db")),
                              QStringLiteral("SELECT Note FROM progressi WHERE Settimana = 1")),
                 QStringLiteral("nota in sospeso"));
        QCOMPARE(recoveryFiles(data.path()), QStringList());
        return;
    }

    QCOMPARE(nidora.process.exitCode(), 2);
    const QStringList files = recoveryFiles(data.path());
    QCOMPARE(files.size(), 1);
    QVERIFY2(errors.contains(QFile::encodeName(files.first())), errors.constData());
    const QString saved = QString::fromUtf8(bytesOf(files.first()));
    QVERIFY2(saved.contains(brokenTable), qPrintable(saved));
    const bool settingsLost = brokenTable == QLatin1String("nidora.db");
    const bool noteLost = broken == QLatin1String("folder") || broken == QLatin1String("full")
                          || brokenTable == QLatin1String("progressi.db");
    QCOMPARE(saved.contains(QStringLiteral("  Nominativo: Giulia Rossi\n")), settingsLost);
    QCOMPARE(saved.contains(QStringLiteral("  Settimana: 1\n")), noteLost);
    QCOMPARE(saved.contains(QStringLiteral("  Note: nota in sospeso\n")), noteLost);
    if (!settingsLost)
        QCOMPARE(name, QStringLiteral("Giulia Rossi"));
    if (!noteLost)
        QCOMPARE(sqlite3Query(dir.filePath(QStringLiteral("progressi.db")),
                              QStringLiteral("SELECT Note FROM progressi WHERE Settimana = 1")),
                 QStringLiteral("nota in sospeso"));
    for (const QString &table : names) {
        if ((table == QLatin1String("nidora.db") && !settingsLost)
            || (table == QLatin1String("progressi.db") && !noteLost))
            continue;
        QCOMPARE(QFile::exists(dir.filePath(table)), before.contains(table));
        if (before.contains(table))
            QVERIFY2(bytesOf(dir.filePath(table)) == before[table], qPrintable(table));
    }
}

// A table file that cannot be read shows its error while the window is being
// shown; a signal then ends the box, the window and the process.
void TestOrderedEnd::signalDuringStartupErrorBox()
{
    TempWorkDir dir;
    QTemporaryDir data;
    QByteArray garbage;
    for (int i = 0; i < 3000; ++i)
        garbage.append(char(i * 31 % 253));
    {
        QFile file(dir.file(QStringLiteral("esami.DB")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    Driven nidora(dir.path(), data.path());
    QVERIFY2(nidora.waitFor("box errorBox"), nidora.process.readAllStandardError().constData());
    const int boxesBefore = nidora.boxes();
    nidora.signal(SIGTERM);
    QVERIFY2(nidora.ended(), "the program did not end");
    QCOMPARE(nidora.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(nidora.process.exitCode(), 4); // a table could not be opened
    QCOMPARE(nidora.boxes(), boxesBefore);
    QCOMPARE(bytesOf(dir.file(QStringLiteral("esami.DB"))), garbage);
    QCOMPARE(recoveryFiles(data.path()), QStringList());
}

// Cancel in the description box stores the appointment with an empty
// description; a signal does the same, then ends without a second error.
void TestOrderedEnd::signalDuringDescriptionBox()
{
    TempWorkDir dir;
    QTemporaryDir data;
    Driven nidora(dir.path(), data.path());
    QVERIFY2(nidora.waitFor("ready"), nidora.process.readAllStandardError().constData());
    nidora.send("new");
    QVERIFY(nidora.waitFor("box inputBox"));
    const int boxesBefore = nidora.boxes();
    nidora.signal(SIGTERM);
    QVERIFY2(nidora.ended(), "the program did not end");
    const QByteArray errors = nidora.process.readAllStandardError();
    QCOMPARE(nidora.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(nidora.process.exitCode(), 0);
    QCOMPARE(nidora.boxes(), boxesBefore);
    QVERIFY2(!errors.contains("Dataset not in edit or insert mode"), errors.constData());
    QCOMPARE(sqlite3Query(dir.file(QStringLiteral("appuntamenti.db")),
                          QStringLiteral("SELECT count(*), coalesce(Appuntamento, '') = '', Data = date('now', "
                                         "'localtime') FROM appuntamenti")),
             QStringLiteral("1|1|1"));
    QCOMPARE(sqlite3Query(dir.file(QStringLiteral("nidora.db")), QStringLiteral("SELECT Nominativo FROM nidora")),
             QStringLiteral("Giulia Rossi"));
}

// The report's preview is no modal box but a window of its own: a signal
// closes it as its close box would, then ends the program.
void TestOrderedEnd::signalWithPreviewOpen()
{
    Run run;
    QVERIFY2(run.nidora.waitFor("ready"), run.nidora.process.readAllStandardError().constData());
    run.nidora.send("print");
    QVERIFY(run.nidora.waitFor("window QREsamiPreview"));
    run.nidora.signal(SIGTERM);
    const QString ended = endedCleanly(run.nidora, 0);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    QCOMPARE(run.note(), QStringLiteral("nota in sospeso"));
}

// Whatever box or window is open, a signal ends it as its cancel, no box
// follows, the process ends, and nothing typed is lost: the name and the
// week's note are saved, and a description typed in the open box is kept.
void TestOrderedEnd::signalWhileBoxOpen_data()
{
    QTest::addColumn<int>("signal");
    // Each command is sent once the line before it came.
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("appointments"); // "count|description" afterwards
    QTest::newRow("Nuovo's question, SIGTERM")
        << int(SIGTERM) << QByteArrayList{"ask"} << QByteArrayList{"box confirmBox"} << "0|";
    QTest::newRow("description typed, SIGTERM") << int(SIGTERM) << QByteArrayList{"new", "type Eco"}
                                                << QByteArrayList{"box inputBox", "typed"} << "1|Eco";
    QTest::newRow("description typed, SIGQUIT") << int(SIGQUIT) << QByteArrayList{"new", "type Visita"}
                                                << QByteArrayList{"box inputBox", "typed"} << "1|Visita";
    QTest::newRow("setup window, SIGINT")
        << int(SIGINT) << QByteArrayList{"setup"} << QByteArrayList{"box FParametri"} << "0|";
    QTest::newRow("credits window, SIGHUP")
        << int(SIGHUP) << QByteArrayList{"info"} << QByteArrayList{"box Fsplash"} << "0|";
    QTest::newRow("export file dialog, SIGTERM")
        << int(SIGTERM) << QByteArrayList{"export"} << QByteArrayList{"box exportDialog"} << "0|";
    QTest::newRow("printer set-up over the preview, SIGTERM")
        << int(SIGTERM) << QByteArrayList{"print", "pagesetup"}
        << QByteArrayList{"window QREsamiPreview", "box printerSetupDialog"} << "0|";
}

void TestOrderedEnd::signalWhileBoxOpen()
{
    QFETCH(int, signal);
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, appointments);
    Run run;
    QVERIFY2(run.nidora.waitFor("ready"), run.nidora.process.readAllStandardError().constData());
    for (int i = 0; i < commands.size(); ++i) {
        run.nidora.send(commands.at(i));
        QVERIFY2(run.nidora.waitFor(lines.at(i)), run.nidora.output.constData());
    }
    const int boxesBefore = run.nidora.boxes();
    run.nidora.signal(signal);
    const QString ended = endedCleanly(run.nidora, boxesBefore);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    QCOMPARE(sqlite3Query(run.dir.file(QStringLiteral("appuntamenti.db")),
                          QStringLiteral("SELECT count(*), coalesce(group_concat(Appuntamento), '') FROM appuntamenti")),
             appointments);
    QCOMPARE(sqlite3Query(run.dir.file(QStringLiteral("nidora.db")), QStringLiteral("SELECT Nominativo FROM nidora")),
             QStringLiteral("Giulia Rossi"));
    QCOMPARE(run.note(), QStringLiteral("nota in sospeso"));
    QCOMPARE(recoveryFiles(run.data.path()), QStringList());
}

// The user's close ends the program, saving: after a SIGPIPE (ignored: a
// write to a closed pipe fails with its error instead), and with the
// report's preview open (a window of its own, not waited for).
void TestOrderedEnd::closeEndsTheProgram_data()
{
    QTest::addColumn<int>("signal"); // sent before the close; 0 for none
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArray>("shown"); // the line that says the commands were done
    QTest::newRow("after a SIGPIPE") << int(SIGPIPE) << QByteArrayList() << QByteArray();
    QTest::newRow("preview open") << 0 << QByteArrayList{"print"} << QByteArray("window QREsamiPreview");
}

void TestOrderedEnd::closeEndsTheProgram()
{
    QFETCH(int, signal);
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, shown);
    Run run;
    QVERIFY2(run.nidora.waitFor("ready"), run.nidora.process.readAllStandardError().constData());
    for (const QByteArray &command : commands)
        run.nidora.send(command);
    if (!shown.isEmpty())
        QVERIFY(run.nidora.waitFor(shown));
    if (signal)
        run.nidora.signal(signal);
    run.nidora.send("close");
    const QString ended = endedCleanly(run.nidora, 0);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    QCOMPARE(run.note(), QStringLiteral("nota in sospeso"));
}

QTEST_GUILESS_MAIN(TestOrderedEnd)
#include "tst_ordered_end.moc"
