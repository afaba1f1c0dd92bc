// The Linux program, started as an installer would start it, with small
// server libraries built beside the tests.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestEnlisterProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void run_data();
    void run();

private:
    QTemporaryDir m_dir;
    QString m_blankServer;
};

void TestEnlisterProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("dir with blanks"));
    m_blankServer = m_dir.filePath("dir with blanks/registering server.so");
    QVERIFY(QFile::copy(REGISTERING_SERVER, m_blankServer));
}

void TestEnlisterProcess::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("errorOutput");

    const QString server = REGISTERING_SERVER;
    QTest::newRow("no argument") << QStringList() << 2 << false << QString();
    QTest::newRow("two arguments") << QStringList{server, server} << 2 << false << QString();
    QTest::newRow("registers") << QStringList{server} << 0 << true << QString();
    QTest::newRow("path with blanks") << QStringList{m_blankServer} << 0 << true << QString();
    QTest::newRow("missing library") << QStringList{m_dir.filePath("missing.so")} << 10 << false << QString();
    QTest::newRow("empty name") << QStringList{QString()} << 10 << false << QString();
    QTest::newRow("no entry point") << QStringList{NO_ENTRY} << 11 << false << QString();
    QTest::newRow("registration fails") << QStringList{FAILING_SERVER} << 12 << false << QString();
    QTest::newRow("registration throws")
        << QStringList{THROWING_SERVER} << 13 << false
        << QStringLiteral("server unloaded\nRuntime error 217 at 00000000\nthe class table is locked\n");
}

void TestEnlisterProcess::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, registered);
    QFETCH(QString, errorOutput);

    const QString marker = m_dir.filePath(QStringLiteral("marker %1").arg(QTest::currentDataTag()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ENLISTER_TEST_MARKER", marker);

    QProcess enlister;
    enlister.setProcessEnvironment(environment);
    enlister.start(ENLISTER, arguments);
    QVERIFY(enlister.waitForFinished(30000));
    QCOMPARE(enlister.exitStatus(), QProcess::NormalExit);

    QCOMPARE(QString::fromLocal8Bit(enlister.readAllStandardError()), errorOutput);
    QCOMPARE(enlister.readAllStandardOutput(), QByteArray());
    QCOMPARE(enlister.exitCode(), exitCode);
    QCOMPARE(QFile::exists(marker), registered);
}

QTEST_GUILESS_MAIN(TestEnlisterProcess)
#include "tst_enlister_process.moc"
