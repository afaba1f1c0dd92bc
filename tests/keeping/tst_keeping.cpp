// The data set kept for good, without windows: a backup is one SQLite file
// that the sqlite3 tool reads, never torn by a writer at work; a restore
// checks the whole file first and changes nothing unless it succeeds, when
// the old set is found under archivio/; a full disk changes nothing; a new
// pregnancy keeps the old set there and starts without notes or visits.

#include "FolderSnapshot.h"
#include "Keeping.h"
#include "NidoraTables.h"
#include "Session.h"
#include "SmallDisk.h"
#include "Table.h"
#include "TableFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {

// The file names that make up one set, spelled as on disk: "esami.DB" has its ending in capitals,
// which matters on a file system that tells case apart. tableBytes and the mode checks in
// restore() go through this list.
const QStringList kFiles{QStringLiteral("nidora.db"), QStringLiteral("esami.DB"), QStringLiteral("progressi.db"),
                         QStringLiteral("appuntamenti.db")};

// Runs SQL on a file through a connection of its own.
bool run(const QString &path, const QString &sql)
{
    // sqlite3_open creates a file that does not exist, and the "foreign" case of restore() relies
    // on that. sqlite3_exec runs all statements in the string up to the first error, so a whole
    // BEGIN ... COMMIT batch can be passed at once.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), sqlite3_errmsg(db));
    // Closed on failure too: sqlite3_open normally hands back a handle even when it fails, and the
    // message above is read from it before it goes.
    sqlite3_close(db);
    return ok;
}

// The four tables in folder, made by the tables' own code, with a name, a
// last period, a note on a period and on a week, and visits.
void makeSet(const QString &folder, const QString &note, int visits)
{
    // firstStartTables is given no folder, so the process is moved into the target folder for the
    // call and back afterwards. The current directory belongs to the whole process, so no other
    // thread may depend on it meanwhile.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    firstStartTables();
    QVERIFY(QDir::setCurrent(previous));
    const QDir dir(folder);
    QVERIFY(run(dir.filePath(QStringLiteral("nidora.db")),
                QStringLiteral("UPDATE nidora SET Nominativo='Anna', DUM='2026-05-01'")));
    QVERIFY(run(dir.filePath(QStringLiteral("esami.DB")), QStringLiteral("UPDATE esami SET Note='%1 esami' WHERE id=2").arg(note)));
    QVERIFY(run(dir.filePath(QStringLiteral("progressi.db")),
                QStringLiteral("UPDATE progressi SET Note='%1 settimana' WHERE id=5").arg(note)));
    // All inserts share one transaction, so 200 visits cost one commit instead of 200.
    QString sql = QStringLiteral("BEGIN;");
    // The month is 1 + i % 9 so that it stays one digit after the fixed 0: visit 0 falls on
    // 2026-01-10, visit 8 on 2026-09-10 and visit 9 on 2026-01-10 again.
    for (int i = 0; i < visits; ++i)
        sql += QStringLiteral("INSERT INTO appuntamenti (Data, Appuntamento, Note) VALUES ('2026-0%1-10', "
                              "'Visita %2', '%3');")
                   .arg(1 + i % 9)
                   .arg(i)
                   .arg(note);
    // A deleted last visit: its id is never given again.
    sql += QStringLiteral("INSERT INTO appuntamenti (Appuntamento) VALUES ('annullata');"
                          "DELETE FROM appuntamenti WHERE Appuntamento='annullata'; COMMIT;");
    QVERIFY(run(dir.filePath(QStringLiteral("appuntamenti.db")), sql));
}

// Keyed by bare file name, so that the tables of two folders can be compared, such as the data
// folder before a restore and the archive after it. A file that cannot be opened gives an empty
// value, which differs from the bytes of a real table.
QMap<QString, QByteArray> tableBytes(const QString &folder)
{
    QMap<QString, QByteArray> bytes;
    for (const QString &name : kFiles) {
        QFile file(QDir(folder).filePath(name));
        bytes.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return bytes;
}

int modeOf(const QString &path)
{
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat st;
    // The mask drops the file type bits and keeps the permissions, so a plain file gives 0600 and
    // not 0100600. A path that cannot be read gives -1, which matches no mode the tests expect.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Each test builds its own set in a fresh folder with makeSet, acts on it through Keeping, and
// then looks at the result from outside, with sqlite3Query, file bytes and file modes. No state
// passes from one test to the next. The tests on a full disk are skipped where SmallDisk cannot
// mount one.
class TestKeeping : public QObject
{
    Q_OBJECT

private slots:
    void backupIsOneSqliteFile();
    void backupWhileWritingIsNeverTorn();
    // QtTest pairs a slot ending in _data with the slot of the same name without it and runs that
    // one once per row, so the two names must change together.
    void restore_data();
    void restore();
    void fullDiskDuringBackup();
    void fullDiskDuringRestore_data();
    void fullDiskDuringRestore();
    void newPregnancyKeepsTheOldSet();
};

void TestKeeping::backupIsOneSqliteFile()
{
    QTemporaryDir data, out;
    makeSet(data.path(), QStringLiteral("prima"), 3);
    const QString target = out.filePath(Keeping::backupFileName(QDate(2027, 3, 14)));
    QCOMPARE(QFileInfo(target).fileName(), QStringLiteral("Nidora copia 2027-03-14.nidora"));
    QCOMPARE(Keeping::makeBackup(data.path(), target), QString());

    QCOMPARE(modeOf(target), 0600);
    // ".tables" is a command of the sqlite3 shell, not SQL, and it pads the names into columns.
    // Splitting at white space and comparing as sets leaves padding and order out of the check.
    QStringList tables = sqlite3Query(target, QStringLiteral(".tables")).split(QRegularExpression(QStringLiteral("\\s+")));
    QCOMPARE(QSet<QString>(tables.begin(), tables.end()),
             QSet<QString>({QStringLiteral("nidora"), QStringLiteral("esami"), QStringLiteral("progressi"),
                            QStringLiteral("appuntamenti"), QStringLiteral("nidora_backup"),
                            QStringLiteral("nidora_backup_tables")}));
    QCOMPARE(sqlite3Query(target, QStringLiteral("SELECT Nominativo, DUM FROM nidora")), QStringLiteral("Anna|2026-05-01"));
    QCOMPARE(sqlite3Query(target, QStringLiteral("SELECT Note FROM esami WHERE id=2")), QStringLiteral("prima esami"));
    QCOMPARE(sqlite3Query(target, QStringLiteral("SELECT count(*) FROM appuntamenti")), QStringLiteral("3"));
    QCOMPARE(sqlite3Query(target, QStringLiteral("SELECT program, format FROM nidora_backup")), QStringLiteral("Nidora|1"));
    // Three records but sequence 4: the visit that makeSet adds and deletes counts only in the
    // sequence.
    QCOMPARE(sqlite3Query(target, QStringLiteral("SELECT file, records, sequence FROM nidora_backup_tables "
                                                 "WHERE sql_name='appuntamenti'")),
             QStringLiteral("appuntamenti.db|3|4"));
    QCOMPARE(sqlite3Query(target, QStringLiteral("PRAGMA application_id")), QString::number(0x4E69436F));
    // The data folder is read, never written.
    QCOMPARE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// Another connection rewrites a long note over and over while backups are
// made: each backup holds one whole version of it.
void TestKeeping::backupWhileWritingIsNeverTorn()
{
    QTemporaryDir data, out;
    makeSet(data.path(), QStringLiteral("prima"), 1);
    const QString progress = QDir(data.path()).filePath(QStringLiteral("progressi.db"));
    // Both are shared with the writer thread and therefore atomic: this thread sets stop, the
    // writer counts its finished updates in writes.
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(progress).constData(), &db);
        // Waits up to five seconds for a lock held by the other connection, where an update would
        // otherwise fail at once as busy.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE progressi SET Note=? WHERE id=1", -1, &st, nullptr);
        for (int i = 0; !stop; ++i) {
            // Longer than a page, so that a torn copy would show two letters.
            const QByteArray text(60000, i % 2 ? 'A' : 'B');
            // SQLITE_TRANSIENT makes SQLite take its own copy. The binding outlasts the reset
            // below, while text is gone at the end of each turn.
            sqlite3_bind_text(st, 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_DONE)
                ++writes;
            // A statement that has been stepped must be reset before a new value can be bound to
            // it.
            sqlite3_reset(st);
            // A post now and then, as fast as a program could make them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    });
    // A failed backup is noted and the loop goes on, so one run reports them all; the list must be
    // empty once the writer has ended.
    QStringList problems;
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString target = out.filePath(QStringLiteral("copia%1.nidora").arg(i));
        const QString problem = Keeping::makeBackup(data.path(), target);
        if (!problem.isEmpty()) {
            problems << problem;
            continue;
        }
        // A backup made before the writer's first update finds no note, which coalesce turns into
        // an empty text. That is a whole version too, so the check below accepts it beside the two
        // letters.
        const QString note = sqlite3Query(target, QStringLiteral("SELECT coalesce(Note,'') FROM progressi WHERE id=1"));
        QVERIFY2(note.isEmpty() || note == QString(60000, QLatin1Char('A')) || note == QString(60000, QLatin1Char('B')),
                 qPrintable(QStringLiteral("torn note: %1 characters").arg(note.size())));
        // Only the first letter is kept, or an empty text. Which versions turn up depends on
        // timing, so they are printed at the end and not checked.
        seen.insert(note.left(1));
    }
    // Must come before the join, which would otherwise wait for a loop that does not end.
    stop = true;
    writer.join();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Without a single finished write the backups would have met no changing data and the test
    // would prove nothing.
    QVERIFY(writes > 0);
    qInfo("%d writes, versions seen in the backups: %s", int(writes), qPrintable(QStringList(seen.values()).join(',')));
}

void TestKeeping::restore_data()
{
    // The words truncate, scribble, text, foreign and remove are handled by name in restore();
    // other text that is not empty runs as SQL on the copy.
    QTest::addColumn<QString>("damage"); // SQL run on the backup, or a word for what is done to it
    QTest::addColumn<QString>("expected"); // in the message; "" when the restore succeeds

    QTest::newRow("good copy") << QString() << QString();
    QTest::newRow("truncated") << QStringLiteral("truncate") << QStringLiteral("danneggiata o incompleta");
    QTest::newRow("scribbled page") << QStringLiteral("scribble") << QStringLiteral("danneggiata o incompleta");
    QTest::newRow("not a database") << QStringLiteral("text") << QStringLiteral("non è una copia di sicurezza di Nidora");
    QTest::newRow("foreign SQLite file") << QStringLiteral("foreign")
                                         << QStringLiteral("non è una copia di sicurezza di Nidora");
    // Raises the number in the file header only; the format field in nidora_backup still says 1.
    QTest::newRow("newer backup format") << QStringLiteral("PRAGMA user_version=2")
                                         << QStringLiteral("versione più recente di Nidora (1.7)");
    QTest::newRow("newer table layout")
        << QStringLiteral("UPDATE nidora_backup_tables SET layout_version=99 WHERE file='esami.DB'")
        << QStringLiteral("versione più recente");
    // The file stays sound as a database, but appuntamenti now has 2 rows where
    // nidora_backup_tables records 3.
    QTest::newRow("records missing") << QStringLiteral("DELETE FROM appuntamenti WHERE id=1")
                                     << QStringLiteral("non ha tutti i suoi dati");
    QTest::newRow("table without a field") << QStringLiteral("ALTER TABLE esami DROP COLUMN Titolo")
                                           << QStringLiteral("\"esami.DB\" non passa i controlli");
    QTest::newRow("table of another program")
        << QStringLiteral("UPDATE nidora_backup_tables SET application_id=7 WHERE file='nidora.db'")
        << QStringLiteral("\"nidora.db\" non passa i controlli");
    QTest::newRow("missing file") << QStringLiteral("remove") << QStringLiteral("Impossibile leggere il file");
}

void TestKeeping::restore()
{
    QFETCH(QString, damage);
    QFETCH(QString, expected);
    QTemporaryDir data, out;
    makeSet(data.path(), QStringLiteral("prima"), 3);
    const QString copy = out.filePath(QStringLiteral("copia.nidora"));
    QCOMPARE(Keeping::makeBackup(data.path(), copy), QString());
    // The current set has moved on since the copy.
    QVERIFY(run(QDir(data.path()).filePath(QStringLiteral("esami.DB")),
                QStringLiteral("UPDATE esami SET Note='dopo esami' WHERE id=2")));
    QVERIFY(run(QDir(data.path()).filePath(QStringLiteral("appuntamenti.db")),
                QStringLiteral("DELETE FROM appuntamenti WHERE id=2")));

    if (damage == QLatin1String("truncate")) {
        // The start of the file survives, so it still looks like a SQLite database but lacks its
        // later pages.
        QVERIFY(QFile::resize(copy, QFileInfo(copy).size() / 2));
    } else if (damage == QLatin1String("scribble")) {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Bytes 12288 to 16383 are overwritten. The header at the start stays intact, so the
        // damage lies inside a file that still opens as a database.
        QVERIFY(file.seek(3 * 4096));
        file.write(QByteArray(4096, '\xff'));
    } else if (damage == QLatin1String("text")) {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Appunti della gravidanza\n");
    } else if (damage == QLatin1String("foreign")) {
        // The copy has to go first: run() then creates a new database, where CREATE TABLE would
        // otherwise meet the esami table already in the copy.
        QVERIFY(QFile::remove(copy));
        QVERIFY(run(copy, QStringLiteral("CREATE TABLE esami (x); INSERT INTO esami VALUES (1)")));
    } else if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(copy));
    } else if (!damage.isEmpty()) {
        QVERIFY(run(copy, damage));
    }

    // Taken after the later edits and before staging. The whole folder must be unchanged when a
    // copy is refused; the four tables alone are compared before install and with the archive.
    const QMap<QString, QByteArray> before = folderSnapshot(data.path());
    const QMap<QString, QByteArray> tablesBefore = tableBytes(data.path());
    Keeping::StagedSet staged = Keeping::StagedSet::fromBackup(data.path(), copy);
    if (!expected.isEmpty()) {
        QVERIFY(!staged.ready());
        QVERIFY2(staged.problem().contains(expected), qPrintable(staged.problem()));
        // The message promises that the current data is untouched, and the comparison below holds
        // it to that.
        QVERIFY2(staged.problem().endsWith(QStringLiteral("I dati attuali non sono stati modificati.")),
                 qPrintable(staged.problem()));
        QVERIFY(folderSnapshot(data.path()) == before);
        return;
    }
    QVERIFY2(staged.ready(), qPrintable(staged.problem()));
    // Nothing is in place before install.
    QVERIFY(tableBytes(data.path()) == tablesBefore);
    QString archivedTo;
    // An empty text means success, as with makeBackup. archivedTo receives the folder really used,
    // which can differ from the name asked for, as the second restore shows.
    QCOMPARE(staged.install(QStringLiteral("2026-12-17 prima del ripristino"), &archivedTo), QString());
    QCOMPARE(archivedTo, QDir(data.path()).filePath(QStringLiteral("archivio/2026-12-17 prima del ripristino")));
    QVERIFY(tableBytes(archivedTo) == tablesBefore);
    for (const QString &name : kFiles) {
        // The archived tables become read-only even for their owner, while the restored ones can
        // be written.
        QCOMPARE(modeOf(QDir(archivedTo).filePath(name)), 0400);
        QCOMPARE(modeOf(QDir(data.path()).filePath(name)), 0600);
    }
    QCOMPARE(modeOf(archivedTo), 0700);
    const QString esami = QDir(data.path()).filePath(QStringLiteral("esami.DB"));
    QCOMPARE(sqlite3Query(esami, QStringLiteral("SELECT Note FROM esami WHERE id=2")), QStringLiteral("prima esami"));
    // The same records under the same ids; the id of the deleted visit stays used.
    const QString visits = QDir(data.path()).filePath(QStringLiteral("appuntamenti.db"));
    // Visit 2, deleted after the copy was made, is back under its old id.
    QCOMPARE(sqlite3Query(visits, QStringLiteral("SELECT group_concat(id) FROM appuntamenti")), QStringLiteral("1,2,3"));
    QCOMPARE(sqlite3Query(visits, QStringLiteral("SELECT seq FROM sqlite_sequence")), QStringLiteral("4"));
    // No work file is left in the data folder.
    QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
    // A second restore keeps the first archive and adds another.
    Keeping::StagedSet again = Keeping::StagedSet::fromBackup(data.path(), copy);
    // The same name is asked for again; as it is taken, the new archive gets " (2)" added.
    QCOMPARE(again.install(QStringLiteral("2026-12-17 prima del ripristino"), &archivedTo), QString());
    QCOMPARE(QFileInfo(archivedTo).fileName(), QStringLiteral("2026-12-17 prima del ripristino (2)"));
}

void TestKeeping::fullDiskDuringBackup()
{
    QTemporaryDir data;
    makeSet(data.path(), QStringLiteral("prima"), 200);
    // Only the target is on the small disk; the data lies in an ordinary folder, so reading it is
    // not affected.
    SmallDisk disk(512 * 1024);
    qInfo("target on %s", qPrintable(disk.where()));
    if (!disk.isMounted())
        QSKIP(qPrintable(QStringLiteral("no tmpfs to fill: ") + disk.mountFailure()));
    // Leaves 4096 bytes free, far less than a backup with 200 visits needs.
    QVERIFY(disk.fill(4096));
    const QString target = disk.file(Keeping::backupFileName(QDate(2027, 3, 14)));
    const QString problem = Keeping::makeBackup(data.path(), target);
    QVERIFY2(problem.contains(QStringLiteral("spazio su disco esaurito")), qPrintable(problem));
    // Only the file that fills the disk remains: the unfinished backup is gone, under its own name
    // or a hidden one.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{SmallDisk::fillerName()});
}

void TestKeeping::fullDiskDuringRestore_data()
{
    QTest::addColumn<int>("room"); // bytes left free beyond the copy itself; -1: not even room for the copy
    QTest::newRow("no room for the copy") << -1;
    QTest::newRow("no room for the tables") << 8192;
}

void TestKeeping::fullDiskDuringRestore()
{
    QFETCH(int, room);
    QTemporaryDir out;
    // Here the data folder itself is on the small disk, because a restore needs its room there.
    // The copy is kept elsewhere and made before the disk is filled.
    SmallDisk disk(1024 * 1024);
    qInfo("data on %s", qPrintable(disk.where()));
    if (!disk.isMounted())
        QSKIP(qPrintable(QStringLiteral("no tmpfs to fill: ") + disk.mountFailure()));
    makeSet(disk.path(), QStringLiteral("prima"), 200);
    const QString copy = out.filePath(QStringLiteral("copia.nidora"));
    QCOMPARE(Keeping::makeBackup(disk.path(), copy), QString());
    QVERIFY(run(QDir(disk.path()).filePath(QStringLiteral("esami.DB")),
                QStringLiteral("UPDATE esami SET Note='dopo esami' WHERE id=2")));
    // With room -1 just 4096 bytes are free and even the copy does not fit. With 8192 the free
    // space is the size of the copy plus 8192 bytes, so the shortage comes later, when the tables
    // are made.
    QVERIFY(disk.fill(room < 0 ? 4096 : QFileInfo(copy).size() + room));

    // Taken after filling, so the filler file is part of both snapshots.
    const QMap<QString, QByteArray> before = folderSnapshot(disk.path());
    Keeping::StagedSet staged = Keeping::StagedSet::fromBackup(disk.path(), copy);
    QVERIFY(!staged.ready());
    QVERIFY2(staged.problem().contains(QStringLiteral("spazio su disco esaurito")), qPrintable(staged.problem()));
    QVERIFY2(staged.problem().endsWith(QStringLiteral("I dati attuali non sono stati modificati.")),
             qPrintable(staged.problem()));
    QVERIFY(folderSnapshot(disk.path()) == before);
}

void TestKeeping::newPregnancyKeepsTheOldSet()
{
    QTemporaryDir data;
    makeSet(data.path(), QStringLiteral("prima"), 3);
    const QMap<QString, QByteArray> before = tableBytes(data.path());
    const QString esamiRows = sqlite3Query(QDir(data.path()).filePath(QStringLiteral("esami.DB")),
                                           QStringLiteral("SELECT count(*) FROM esami"));
    // Due 280 days after the last period.
    const QString name = Keeping::archiveNameOf(data.path());
    // From 2026-05-01 it is 276 days to 2027-02-01, and 4 more give 2027-02-05. The name of the
    // archive is this due date followed by the name in nidora.
    QCOMPARE(name, QStringLiteral("2027-02-05 Anna"));

    // The date is the last period of the new pregnancy and ends up in DUM. As with a restore, the
    // set is only staged until install is called.
    Keeping::StagedSet staged = Keeping::StagedSet::newPregnancy(data.path(), QDate(2026, 12, 17));
    QVERIFY2(staged.ready(), qPrintable(staged.problem()));
    QString archivedTo;
    QCOMPARE(staged.install(name, &archivedTo), QString());
    QCOMPARE(QFileInfo(archivedTo).fileName(), name);
    QVERIFY(tableBytes(archivedTo) == before);

    const QDir now(data.path());
    // The name is carried over and the last period is new. A missing Datazione would print as
    // nothing, so coalesce gives it a visible word.
    QCOMPARE(sqlite3Query(now.filePath(QStringLiteral("nidora.db")),
                          QStringLiteral("SELECT Nominativo, DUM, coalesce(Datazione, 'nessuna') FROM nidora")),
             QStringLiteral("Anna|2026-12-17|nessuna"));
    // The list of exams keeps its number of rows and loses just the notes, while the visits
    // further down are removed altogether.
    QCOMPARE(sqlite3Query(now.filePath(QStringLiteral("esami.DB")), QStringLiteral("SELECT count(*) FROM esami")),
             esamiRows);
    QCOMPARE(sqlite3Query(now.filePath(QStringLiteral("esami.DB")),
                          QStringLiteral("SELECT count(*) FROM esami WHERE Note IS NOT NULL")),
             QStringLiteral("0"));
    QCOMPARE(sqlite3Query(now.filePath(QStringLiteral("progressi.db")),
                          QStringLiteral("SELECT count(*) FROM progressi WHERE Note IS NOT NULL")),
             QStringLiteral("0"));
    QCOMPARE(sqlite3Query(now.filePath(QStringLiteral("appuntamenti.db")),
                          QStringLiteral("SELECT count(*) FROM appuntamenti")),
             QStringLiteral("0"));

    const QList<Keeping::ArchivedSet> sets = Keeping::archivedSets(data.path());
    QCOMPARE(sets.size(), 1);
    const Keeping::ArchivedSet &kept = sets.constFirst();
    QCOMPARE(kept.label, name);
    QCOMPARE(kept.problem, QString());
    QCOMPARE(kept.name, QStringLiteral("Anna"));
    QCOMPARE(kept.lastPeriod, QDate(2026, 5, 1));
    QCOMPARE(kept.dueDate, QDate(2027, 2, 5));
    // One note in esami and one in progressi. The three visits carry notes as well, but those are
    // not counted here, or the sum would be 5.
    QCOMPARE(kept.notes, 2);
    QCOMPARE(kept.visits, 3);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKeeping)
#include "tst_keeping.moc"
