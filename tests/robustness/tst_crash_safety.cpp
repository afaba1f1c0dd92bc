// Kills a process that posts in a loop, at random moments, and checks that
// the table file stays sound and keeps every post acknowledged before the kill.
#include "TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedWritersLoseNothingAcknowledged();
};

static QStringList query(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

void TestCrashSafety::killedWritersLoseNothingAcknowledged()
{
    TempWorkDir dir;
    const QString writer = qEnvironmentVariable("CRASH_WRITER");
    QVERIFY(QFile::exists(writer));
    QSet<QString> acknowledged;
    // The kill times come from a seed that is printed, so that a failing run
    // can be replayed with NIDORA_KILL_SEED set to it.
    bool given = false;
    quint32 seed = qEnvironmentVariable("NIDORA_KILL_SEED").toUInt(&given);
    if (!given)
        seed = QRandomGenerator::system()->generate();
    qInfo("kill times seeded with %u (NIDORA_KILL_SEED=%u replays them)", seed, seed);
    QRandomGenerator generator(seed);
    auto *random = &generator;

    for (int round = 0; round < 50; ++round) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(writer);
        QVERIFY(process.waitForStarted());
        // Let it get going, then kill it somewhere in the middle of its work.
        QVERIFY(process.waitForReadyRead(10000));
        QTest::qWait(int(random->bounded(5, 120)));
        ::kill(pid_t(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Only complete lines were acknowledged.
        for (int i = 0; i + 1 < lines.size(); ++i)
            acknowledged.insert(lines.at(i));

        const QString file = dir.file(QStringLiteral("appuntamenti.db"));
        QCOMPARE(query(file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        const QStringList stored = query(file, "SELECT Appuntamento FROM appuntamenti");
        const QSet<QString> present(stored.cbegin(), stored.cend());
        for (const QString &tag : std::as_const(acknowledged))
            QVERIFY2(present.contains(tag), qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(tag)));
    }
    QVERIFY(acknowledged.size() >= 50);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
