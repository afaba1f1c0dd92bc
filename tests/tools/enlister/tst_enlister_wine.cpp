// One Windows build of the program under Wine, in a private Wine prefix,
// with small COM server DLLs built beside the tests by the same tool chain.
// The build is chosen when this test is compiled (ENLISTER_BITS): the 32-bit
// build runs under the 32-bit Wine, the 64-bit one under the 64-bit Wine, as
// two tests, and neither stands in for the other. A build is skipped, with
// the reason, only where it was not made, where its Wine is not installed,
// or, for the 32-bit one, where this machine cannot run 32-bit programs at
// all.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString serverKey = QStringLiteral("HKCU\\Software\\Classes\\CLSID\\{6C1D5E1A-2B7F-4C39-9E0A-5B3D8F4A7C21}");

// The same file as Windows programs under Wine see it, on drive Z:.
QString windowsPath(const QString &path)
{
    return "Z:" + QString(path).replace('/', '\\');
}

constexpr int bits = ENLISTER_BITS;
const QString enlisterPath = QStringLiteral(ENLISTER_EXE); // empty when the build was not made
const QString testsDir = QStringLiteral(ENLISTER_TESTS_DIR);

// The Wine loaders that run programs of these bits, best first: Debian
// keeps both loaders out of PATH, where its wine script picks one.
QStringList wineNames()
{
    if (bits == 32)
        return {"/usr/lib/wine/wine", "wine"};
    return {"wine64", "/usr/lib/wine/wine64", "/usr/lib64/wine/wine64"};
}

// 32 or 64 for an ELF program of those bits, 0 for anything else (a script).
int elfBits(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(5);
    if (head.size() < 5 || !head.startsWith("\x7f" "ELF"))
        return 0;
    return head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
}

QString findWine()
{
    for (const QString &name : wineNames()) {
        const QFileInfo file(name);
        QString path;
        if (file.isAbsolute()) {
            if (file.isExecutable())
                path = name;
        } else {
            path = QStandardPaths::findExecutable(name);
        }
        // Debian's wine script would run the 64-bit loader where the 32-bit
        // one is missing: only a 32-bit loader runs the 32-bit build.
        if (!path.isEmpty() && (bits == 64 || elfBits(path) == 32))
            return path;
    }
    return {};
}

// Text read back from a box, as text and as bytes, for the messages of
// failed checks: garbage shows as what it is.
QByteArray describe(const QByteArray &text)
{
    return "\"" + text + "\" (hex " + (text.isEmpty() ? QByteArray("none") : text.toHex()) + ")";
}

} // namespace

class TestEnlisterWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void run_data();
    void run();
    void raisedErrorIsShownInABox_data();
    void raisedErrorIsShownInABox();

private:
    QString cannotRunReason();
    void bootPrefix();
    QString serverPath(const QString &name) const;
    QProcess *wine(const QStringList &arguments);
    bool runWine(const QStringList &arguments, QByteArray *output = nullptr, int *exitCode = nullptr);
    bool runWineserver(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_wine;
    QString m_wineserver;
    QString m_wineVersion;
    QProcessEnvironment m_environment;
    QString m_blankServer;
    bool m_serverStarted = false;
};

QString TestEnlisterWine::serverPath(const QString &name) const
{
    return testsDir + '/' + name;
}

QProcess *TestEnlisterWine::wine(const QStringList &arguments)
{
    auto *process = new QProcess(this);
    process->setProcessEnvironment(m_environment);
    process->start(m_wine, arguments);
    return process;
}

bool TestEnlisterWine::runWine(const QStringList &arguments, QByteArray *output, int *exitCode)
{
    QProcess *process = wine(arguments);
    const bool finished = process->waitForFinished(120000);
    if (output)
        *output = process->readAllStandardOutput();
    if (exitCode)
        *exitCode = process->exitCode();
    const bool ok = finished && process->exitStatus() == QProcess::NormalExit;
    delete process;
    return ok;
}

bool TestEnlisterWine::runWineserver(const QStringList &arguments)
{
    QProcess server;
    server.setProcessEnvironment(m_environment);
    server.start(m_wineserver, arguments);
    return server.waitForFinished(60000) && server.exitStatus() == QProcess::NormalExit;
}

// Why this machine cannot run the Wine loader at all, or empty when it can:
// where the kernel runs no 32-bit programs, starting the 32-bit loader fails
// ("Exec format error"). Any other failure to start it fails the test. Notes
// what the loader says its version is.
QString TestEnlisterWine::cannotRunReason()
{
    QProcess version;
    version.start(m_wine, {"--version"});
    if (!version.waitForStarted(60000)) {
        const QString reason = QStringLiteral("%1 cannot be started here: %2").arg(m_wine, version.errorString());
        if (bits == 32 && elfBits(m_wine) == 32)
            return reason;
        QTest::qFail(qPrintable(reason), __FILE__, __LINE__);
        return {};
    }
    if (!version.waitForFinished(60000) || version.exitStatus() != QProcess::NormalExit) {
        version.kill();
        version.waitForFinished(10000);
        return {};
    }
    m_wineVersion = QString::fromLocal8Bit(version.readAllStandardOutput()).trimmed();
    return {};
}

// Makes a fresh prefix and starts its server, with the quiet, display-less
// environment of the whole test.
void TestEnlisterWine::bootPrefix()
{
    // A private prefix, quiet, with no display and no Mono or Gecko
    // installers.
    const QString prefix = m_dir.filePath(QStringLiteral("prefix%1").arg(bits));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert("WINEPREFIX", prefix);
    m_environment.insert("WINEARCH", bits == 32 ? "win32" : "win64");
    m_environment.insert("WINEDEBUG", "-all");
    m_environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    m_environment.insert("DISPLAY", "");
    m_environment.remove("WAYLAND_DISPLAY");
    // The programs that the 64-bit Wine starts go through the same loader,
    // as Debian's wine script arranges when it picks that loader itself.
    if (bits == 64)
        m_environment.insert("WINELOADER", m_wine);
    QVERIFY2(QDir().mkpath(prefix), qPrintable("cannot make " + prefix));

    QProcess boot;
    boot.setProcessEnvironment(m_environment);
    boot.start(m_wine, {"wineboot", "--init"});
    m_serverStarted = true;
    const bool booted = boot.waitForFinished(300000) && boot.exitStatus() == QProcess::NormalExit
                        && boot.exitCode() == 0;
    if (!booted) {
        QString reason = QString::fromLocal8Bit(boot.readAllStandardError()).trimmed();
        if (reason.isEmpty())
            reason = boot.error() == QProcess::UnknownError
                         ? QStringLiteral("nothing, exit code %1").arg(boot.exitCode())
                         : boot.errorString();
        boot.kill();
        boot.waitForFinished(10000);
        runWineserver({"-k"});
        m_serverStarted = false;
        QFAIL(qPrintable(QStringLiteral("%1 wineboot says \"%2\"").arg(m_wine, reason)));
    }
}

void TestEnlisterWine::initTestCase()
{
    const QString build = QStringLiteral("%1-bit build").arg(bits);
    if (enlisterPath.isEmpty())
        QSKIP(qPrintable(QStringLiteral("The %1 was not made: %2 was not found when the build was configured")
                             .arg(build, bits == 32 ? "i686-w64-mingw32-g++" : "x86_64-w64-mingw32-g++")));
    m_wine = findWine();
    m_wineserver = QStandardPaths::findExecutable("wineserver");
    if (m_wine.isEmpty() || m_wineserver.isEmpty())
        QSKIP(qPrintable(QStringLiteral("No %1-bit Wine is installed (looked for %2, and for wineserver; "
                                        "scripts/deps.sh test installs them)")
                             .arg(bits)
                             .arg(wineNames().join(", "))));
    if (const QString reason = cannotRunReason(); !reason.isEmpty())
        QSKIP(qPrintable(QStringLiteral("This machine cannot run %1-bit programs: %2").arg(bits).arg(reason)));
    if (QTest::currentTestFailed())
        return;
    qInfo().noquote() << "The" << build << "under" << m_wine << "(" + m_wineVersion + ")";

    QVERIFY(m_dir.isValid());
    bootPrefix();
    if (QTest::currentTestFailed())
        return;

    // Windows are created on Wine's null display driver, so that the error
    // box can be read back without any display. The driver is chosen when the
    // server starts; the server then stays up for the whole test, which saves
    // starting it for every program.
    QVERIFY(runWine({"reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/d", "null", "/f"}));
    QVERIFY(runWineserver({"-k"}));
    QVERIFY(runWineserver({"-w"}));
    QVERIFY(runWineserver({"-p"}));

    QVERIFY(QDir(m_dir.path()).mkpath("dir with blanks"));
    m_blankServer = m_dir.filePath("dir with blanks/registering server.dll");
    QVERIFY(QFile::copy(serverPath("registering_server.dll"), m_blankServer));
}

void TestEnlisterWine::cleanupTestCase()
{
    if (m_serverStarted)
        runWineserver({"-k"});
}

void TestEnlisterWine::init()
{
    int exitCode = 0;
    QVERIFY(runWine({"reg", "delete", serverKey, "/f"}, nullptr, &exitCode));
    QVERIFY(runWine({"reg", "query", serverKey}, nullptr, &exitCode));
    QVERIFY2(exitCode != 0, "the server's key is still there");
}

void TestEnlisterWine::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("registeredPath"); // empty: no registration expected

    const QString server = windowsPath(serverPath("registering_server.dll"));
    const QString blankServer = windowsPath(m_blankServer);
    QTest::newRow("registers") << QStringList{server} << 0 << server;
    // Wine quotes an argument with blanks in the command line it passes on,
    // as a Windows shell would.
    QTest::newRow("quoted path with blanks") << QStringList{blankServer} << 0 << blankServer;
    QTest::newRow("no argument") << QStringList() << 2 << QString();
    QTest::newRow("two arguments") << QStringList{server, server} << 2 << QString();
    QTest::newRow("missing library") << QStringList{windowsPath(m_dir.filePath("missing.dll"))} << 10 << QString();
    QTest::newRow("no entry point") << QStringList{windowsPath(serverPath("no_entry.dll"))} << 11 << QString();
    QTest::newRow("registration fails") << QStringList{windowsPath(serverPath("failing_server.dll"))} << 12
                                        << QString();
    // The library's own handler, not the tool's, gets the error; what the
    // library then returns counts.
    QTest::newRow("error handled by the library")
        << QStringList{windowsPath(serverPath("handling_server.dll"))} << 12 << QString();
}

void TestEnlisterWine::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, registeredPath);

    QByteArray output;
    int enlisterExit = -1;
    QVERIFY(runWine(QStringList{enlisterPath} + arguments, &output, &enlisterExit));
    QCOMPARE(enlisterExit, exitCode);
    QCOMPARE(output, QByteArray());

    int queryExit = -1;
    QVERIFY(runWine({"reg", "query", serverKey + "\\InprocServer32", "/ve"}, &output, &queryExit));
    if (registeredPath.isEmpty()) {
        QVERIFY2(queryExit != 0, output.constData());
    } else {
        QCOMPARE(queryExit, 0);
        QVERIFY2(QString::fromLocal8Bit(output).contains(registeredPath, Qt::CaseInsensitive), output.constData());
    }
}

void TestEnlisterWine::raisedErrorIsShownInABox_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("address"); // a pattern for the address in the box
    QTest::addColumn<QString>("message"); // the second line of the box
    QTest::addColumn<QByteArray>("output"); // what the library printed on its way out
    QTest::addColumn<QString>("skipOn32Bit"); // why the row does not apply there

    // The address where the error was raised, as wide as a pointer, and known.
    const QString known = "(?!0+$)[0-9A-F]{8,16}";
    QTest::newRow("raised by the library")
        << "raising_server.dll" << known << "Exception E0AB0001" << QByteArray() << QString();
    QTest::newRow("access violation")
        << "faulting_server.dll" << known << "Exception C0000005" << QByteArray() << QString();
    // A C++ exception of the library reaches the tool's catch clauses, which
    // know no address; the library's clean-ups have run by then.
    QTest::newRow("C++ exception")
        << "throwing_server.dll" << "00000000" << "the class table is locked" << QByteArray("key closed\n")
        << "32-bit C++ exceptions of GCC do not travel through the system's exception handling: one that "
           "leaves the library ends the program in the library's own run-time";
}

void TestEnlisterWine::raisedErrorIsShownInABox()
{
    QFETCH(QString, server);
    QFETCH(QString, address);
    QFETCH(QString, message);
    QFETCH(QByteArray, output);
    QFETCH(QString, skipOn32Bit);
    if (bits == 32 && !skipOn32Bit.isEmpty())
        QSKIP(qPrintable(skipOn32Bit));

    QProcess *enlister = wine({enlisterPath, windowsPath(serverPath(server))});

    QByteArray boxText;
    int readerExit = -1;
    const bool read = runWine({serverPath("box_reader.exe")}, &boxText, &readerExit);
    // The box was answered: the program ends on its own.
    const bool finished = enlister->waitForFinished(60000);
    const int exitCode = finished ? enlister->exitCode() : -1;
    const QByteArray printed = enlister->readAllStandardOutput();
    if (!finished) {
        enlister->kill();
        enlister->waitForFinished(10000);
    }
    delete enlister;
    // All that was seen, for the message of any check that fails.
    const QByteArray seen = "box text " + describe(boxText) + ", exit code "
                            + (finished ? QByteArray::number(exitCode) : QByteArray("none, still running"))
                            + ", output " + describe(printed);

    QVERIFY2(read && readerExit == 0, ("no box captioned \"Error\" appeared; " + seen).constData());
    const QStringList lines = QString::fromUtf8(boxText).split('\n');
    QVERIFY2(lines.size() == 2, ("not two lines: " + seen).constData());
    const QRegularExpression firstLine(QRegularExpression::anchoredPattern("Runtime error 217 at " + address));
    QVERIFY2(firstLine.match(lines[0]).hasMatch(), ("first line: " + seen).constData());
    QVERIFY2(lines[1] == message, ("second line not \"" + message.toUtf8() + "\": " + seen).constData());
    QVERIFY2(exitCode == 13, ("exit code not 13: " + seen).constData());
    QVERIFY2(printed == output, ("output not " + describe(output) + ": " + seen).constData());
}

QTEST_GUILESS_MAIN(TestEnlisterWine)
#include "tst_enlister_wine.moc"
