// Where and how the tables are stored: the working directory, the files made
// on first start (once, by several programs starting together) and their
// private mode, dates as ISO text, durable posts, files that exist but cannot
// be used (never overwritten), read-only files and folders, posts that change
// nothing, the cause each error names, and the working folder the session
// needs.

#include "Clock.h"
#include "DatabaseError.h"
#include "DateValue.h"
#include "Field.h"
#include "FolderLock.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"
#include "TableFixture.h"
#include "FileModes.h"
#include "FolderSnapshot.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces the whole content of the file. It returns nothing because QVERIFY leaves the function
// with a bare return when it fails, which works just in void functions.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Counts the records in a JSON file built into the program. A resource that cannot be read or
// parsed counts as 0, so firstStartCreatesFiles first checks that the count is above 0; otherwise
// an empty table would match it.
int jsonRecords(const QString &name)
{
    QFile file(QStringLiteral(":/content/") + name);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).array().size();
}

// In octal these are 444 and 644 for files, 555 and 755 for folders. Folders keep their execute
// bits even when read-only, because without them the files inside could not be reached at all.
const QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kWritable = kReadOnly | QFile::WriteOwner;
const QFile::Permissions kFolderReadOnly = kReadOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
const QFile::Permissions kFolderWritable = kFolderReadOnly | QFile::WriteOwner;

// The permission bits of a file, as octal text for readable failures.
QString modeOf(const QString &path)
{
    // A negative mode means that there is no such file. Otherwise the number is written in base 8,
    // so 384 becomes "600".
    const int mode = fileMode(path);
    return mode < 0 ? QStringLiteral("missing") : QString::number(mode, 8);
}

// Every file in a folder with its mode.
QMap<QString, QString> modesIn(const QString &folder)
{
    // Hidden files are included, so a leftover under a dotted name shows up too. Comparing the
    // whole map checks the modes and, at the same time, that no other files are in the folder.
    QMap<QString, QString> modes;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        modes.insert(name, modeOf(QDir(folder).filePath(name)));
    return modes;
}

} // namespace

// The tests look at the table files from outside as well, through separate SQLite connections,
// file modes and folder snapshots, so that what a Table reports is checked against what is on
// disk. Each test has its own folder, an active session and a fixed day.
class TestTableFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tablesLiveInWorkingDirectory();
    void firstStartCreatesFiles();
    void existingFilesAreNotSeededAgain();
    void newFilesArePrivate_data();
    void newFilesArePrivate();
    void existingFileKeepsItsMode_data();
    void existingFileKeepsItsMode();
    void simultaneousFirstStarts();
    void noFileMadeInReadOnlyFolder();
    void datesStoredAsIsoText();
    void unusableFile_data();
    void unusableFile();
    void lockedFile();
    void postIsDurable();
    void postWhileLockedElsewhere();
    void readOnly_data();
    void readOnly();
    void deleteOnReadOnlyFile();
    void postThatChangesNothing_data();
    void postThatChangesNothing();
    void causeOfFailedPost_data();
    void causeOfFailedPost();
    void sessionNeedsWorkingFolder();
    void folderLock();
    void fileLockedByAnotherProgram_data();
    void fileLockedByAnotherProgram();
    void unreadableValueKeptWhenOtherFieldsPosted();

private:
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<Session> m_session;
};

void TestTableFiles::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_session = std::make_unique<Session>(QStringLiteral("Nidora"));
    m_session->setActive(true);
    // The settings table takes its first DUM value from the clock, so a fixed day makes that value
    // predictable.
    Clock::setToday(QDate(2026, 5, 4));
}

void TestTableFiles::cleanup()
{
    // Several tests take away the folder's write permission, and a failed check ends a test before
    // it can give it back. Without this line the temporary folder's content could not be deleted.
    QFile::setPermissions(m_dir->path(), kFolderWritable);
    m_session.reset();
    m_dir.reset();
    // The fixed day belongs to the whole process, so it is released here rather than left for
    // whatever runs next.
    Clock::reset();
}

void TestTableFiles::tablesLiveInWorkingDirectory()
{
    {
        // The inner block destroys the table, so the file is no longer in use when it is copied
        // further down.
        Table t(m_session.get(), sampleTable());
        t.open();
        t.edit();
        t.fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("qui"));
        t.post();
    }
    QVERIFY(QFile::exists(m_dir->file(QStringLiteral("prove.db"))));
    QVERIFY(!QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("prove.db"))));

    // Another working directory has its own tables.
    TempWorkDir other;
    // Creating the second TempWorkDir changes the current directory. The session was activated in
    // the first folder, yet this table opens in the new one: the folder is decided when the table
    // opens, not when the session starts.
    Table t(m_session.get(), sampleTable());
    t.open();
    QVERIFY(QFile::exists(other.file(QStringLiteral("prove.db"))));
    QCOMPARE(t.fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("riga 1"));
    t.close();

    // A copy of the first file brought along is the one opened.
    QFile::remove(other.file(QStringLiteral("prove.db")));
    QVERIFY(QFile::copy(m_dir->file(QStringLiteral("prove.db")), other.file(QStringLiteral("prove.db"))));
    t.open();
    QCOMPARE(t.fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("qui"));
}

void TestTableFiles::firstStartCreatesFiles()
{
    Table settings(m_session.get(), NidoraTables::settings());
    Table exams(m_session.get(), NidoraTables::examinations());
    Table progress(m_session.get(), NidoraTables::progress());
    Table appointments(m_session.get(), NidoraTables::appointments());
    for (Table *t : {&settings, &exams, &progress, &appointments})
        t->open();

    // Sorting makes the comparison independent of the order in which the folder is listed. The
    // spelling counts, including the capital letters in esami.DB.
    QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"appuntamenti.db", "esami.DB", "nidora.db", "progressi.db"}));

    QCOMPARE(settings.recordCount(), 1);
    QCOMPARE(settings.fieldByName(QStringLiteral("DUM"))->asDate(), QDate(2026, 5, 4));
    QVERIFY(settings.fieldByName(QStringLiteral("Nominativo"))->isNull());
    for (const char *name : {"Contatti", "Report", "Titolo"})
        QVERIFY2(!settings.fieldByName(QLatin1String(name))->asString().isEmpty(), name);
    QVERIFY(settings.fieldByName(QStringLiteral("Titolo"))->asString().size() <= 50);

    // With the filter off, recordCount counts the stored rows, which is what the number of records
    // in the JSON file has to match.
    exams.setFiltered(false);
    QVERIFY(jsonRecords(QStringLiteral("esami.json")) > 0);
    QCOMPARE(exams.recordCount(), jsonRecords(QStringLiteral("esami.json")));
    QVERIFY(!exams.fieldByName(QStringLiteral("Esami"))->asString().isEmpty());
    QVERIFY(exams.fieldByName(QStringLiteral("Weekstart"))->asInteger() >= 1);
    QVERIFY(jsonRecords(QStringLiteral("progressi.json")) > 0);
    QCOMPARE(progress.recordCount(), jsonRecords(QStringLiteral("progressi.json")));
    QVERIFY(!progress.fieldByName(QStringLiteral("Progressi"))->asString().isEmpty());
    QCOMPARE(appointments.recordCount(), 0);

    // Nothing is left behind from making the files.
    for (Table *t : {&settings, &exams, &progress, &appointments})
        t->close();
    // Counted after closing, so a journal or an unfinished file left in the folder would raise the
    // number above 4.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 4);
}

void TestTableFiles::existingFilesAreNotSeededAgain()
{
    Table settings(m_session.get(), NidoraTables::settings());
    settings.open();
    settings.edit();
    settings.fieldByName(QStringLiteral("Nominativo"))->setAsString(QStringLiteral("Giulia"));
    settings.post();
    settings.close();

    // With a later day on the clock, a second seeding would show at once: DUM would become
    // 2027-01-01 and the name "Giulia" would be lost.
    Clock::setToday(QDate(2027, 1, 1));
    settings.open();
    QCOMPARE(settings.recordCount(), 1);
    QCOMPARE(settings.fieldByName(QStringLiteral("DUM"))->asDate(), QDate(2026, 5, 4));
    QCOMPARE(settings.fieldByName(QStringLiteral("Nominativo"))->asString(), QStringLiteral("Giulia"));
}

void TestTableFiles::newFilesArePrivate_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 002") << 002;
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 077") << 077;
    // Passing mode 0600 when creating a file is not enough here: the umask takes the owner's write
    // bit away and leaves 0400. The expected 600 requires the mode to be set regardless of the
    // mask.
    QTest::newRow("umask 277 (owner may not write)") << 0277;
}

// The four tables, the file being made and its journal are the owner's alone
// whatever the umask; so is the journal of a later write.
void TestTableFiles::newFilesArePrivate()
{
    QFETCH(int, mask);
    // The object has to live until the end of the test, since files are made under this mask in
    // several places below.
    const Umask umask(mode_t(mask & 0777));
    const QMap<QString, QString> allPrivate{{"appuntamenti.db", "600"}, {"esami.DB", "600"},
                                            {"nidora.db", "600"}, {"progressi.db", "600"}};

    // The seed rows are asked for while the new file is being filled in:
    // whatever is in the folder at that moment is looked at.
    TableDef def = sampleTable();
    QMap<QString, QString> whileMaking;
    // The sample's own function is copied before def.seedRows is replaced. The replacement
    // captures the copy by value; calling def.seedRows from inside it would call itself without
    // end.
    const auto seed = def.seedRows;
    def.seedRows = [&, seed] {
        whileMaking = modesIn(m_dir->path());
        return seed();
    };
    Table{m_session.get(), def}.open();
    // At least two files must have been seen, the table being made and its journal. Otherwise the
    // loop below could pass after looking at too little.
    QVERIFY2(whileMaking.size() >= 2, qPrintable(QStringList(whileMaking.keys()).join(' ')));
    for (auto it = whileMaking.cbegin(); it != whileMaking.cend(); ++it)
        QVERIFY2(it.value() == QLatin1String("600"), qPrintable(it.key() + ' ' + it.value()));
    QCOMPARE(modesIn(m_dir->path()), (QMap<QString, QString>{{"prove.db", "600"}}));
    // The sample table is removed so that the folder can be compared with exactly the four program
    // tables.
    QVERIFY(QFile::remove(m_dir->file(QStringLiteral("prove.db"))));

    {
        Table settings(m_session.get(), NidoraTables::settings());
        Table exams(m_session.get(), NidoraTables::examinations());
        Table progress(m_session.get(), NidoraTables::progress());
        Table appointments(m_session.get(), NidoraTables::appointments());
        for (Table *t : {&settings, &exams, &progress, &appointments})
            t->open();
        QCOMPARE(modesIn(m_dir->path()), allPrivate);
        settings.edit();
        settings.fieldByName(QStringLiteral("Nominativo"))->setAsString(QStringLiteral("Giulia"));
        settings.post();
    }
    QCOMPARE(modesIn(m_dir->path()), allPrivate);

    // A write in progress, by this program or another one, keeps its journal beside the file.
    const QString path = m_dir->file(QStringLiteral("nidora.db"));
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock, and the update makes SQLite create the rollback
    // journal. The journal exists just while the transaction is open, so its mode is read before
    // the rollback.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE nidora SET Nominativo = 'Anna'", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    const QString journal = modeOf(path + QStringLiteral("-journal"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Checked after the connection is closed, because a failing comparison returns at once and
    // would leave the connection open.
    QCOMPARE(journal, QStringLiteral("600"));
}

void TestTableFiles::existingFileKeepsItsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0644") << 0644;
    QTest::newRow("0664") << 0664;
    QTest::newRow("0640") << 0640;
}

void TestTableFiles::existingFileKeepsItsMode()
{
    QFETCH(int, mode);
    // With no mask, the modes seen below come from the program and from chmod alone.
    const Umask umask(0);
    const QString path = m_dir->file(QStringLiteral("nidora.db"));
    Table{m_session.get(), NidoraTables::settings()}.open();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    Table settings(m_session.get(), NidoraTables::settings());
    settings.open();
    settings.edit();
    settings.fieldByName(QStringLiteral("Nominativo"))->setAsString(QStringLiteral("Giulia"));
    settings.post();
    settings.close();
    // A file that already exists keeps the mode its owner gave it: opening and posting must not
    // tighten it to 600. The map has a single entry, so nothing else may remain in the folder
    // either.
    QCOMPARE(modesIn(m_dir->path()), (QMap<QString, QString>{{"nidora.db", QString::number(mode, 8)}}));
    QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT Nominativo FROM nidora")), QStringLiteral("Giulia"));
}

// Programs opening the tables at the same moment in an empty folder all
// succeed, and each file is made once: the reference tables hold their
// shipped records once, and no file is left over from making them.
void TestTableFiles::simultaneousFirstStarts()
{
    // The helper program's path comes from the environment, so the test has to be started with
    // FIRST_START set to an executable.
    const QString program = qEnvironmentVariable("FIRST_START");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        starts.back()->setWorkingDirectory(m_dir->path());
        // With both channels merged, an error message from a helper appears in the output shown
        // when its exit code is not 0. It also makes the comparison with the expected text fail.
        starts.back()->setProcessChannelMode(QProcess::MergedChannels);
        starts.back()->start(program, {});
        QVERIFY(starts.back()->waitForStarted());
    }
    for (auto &start : starts) {
        // The line may already have arrived, and waitForReadyRead would then wait for more output
        // that does not come. That is why canReadLine is asked first.
        QVERIFY(start->canReadLine() || start->waitForReadyRead(30000));
        QCOMPARE(start->readLine(), QByteArray("waiting\n"));
    }
    // The helpers print "waiting" and hold until this file appears. It is written after all four
    // have reported, so that they open the tables as nearly together as possible.
    writeAll(m_dir->file(QStringLiteral("go")), QByteArray());

    // Each helper must report the same counts: one settings record, the shipped records of the two
    // reference tables and no appointments. A table seeded twice would show double its count.
    const QString expected = QStringLiteral("nidora.db 1\nesami.DB %1\nprogressi.db %2\nappuntamenti.db 0\n")
                                 .arg(jsonRecords(QStringLiteral("esami.json")))
                                 .arg(jsonRecords(QStringLiteral("progressi.json")));
    for (auto &start : starts) {
        QVERIFY(start->waitForFinished(60000));
        const QString output = QString::fromUtf8(start->readAll());
        QCOMPARE(start->exitStatus(), QProcess::NormalExit);
        QVERIFY2(start->exitCode() == 0, qPrintable(output));
        QCOMPARE(output, expected);
    }
    // Hidden entries and folders are listed too, so temporary files of any name would be found.
    // Besides the four tables, just the "go" file may be there.
    QStringList files = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    files.sort();
    QCOMPARE(files, (QStringList{"appuntamenti.db", "esami.DB", "go", "nidora.db", "progressi.db"}));
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("esami.DB")), QStringLiteral("SELECT count(*) FROM esami")),
             QString::number(jsonRecords(QStringLiteral("esami.json"))));
}

void TestTableFiles::noFileMadeInReadOnlyFolder()
{
    QVERIFY(QFile::setPermissions(m_dir->path(), kFolderReadOnly));
    Table settings(m_session.get(), NidoraTables::settings());
    const QString error = errorOf([&] { settings.open(); });
    QVERIFY2(error.contains(QStringLiteral("\"nidora.db\"")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("read-only")), qPrintable(error));
    QCOMPARE(settings.state(), Table::Inactive);
    // The failed open must not leave a half-made file behind, since on the next start it would
    // count as an existing table that cannot be used.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    QVERIFY(QFile::setPermissions(m_dir->path(), kFolderWritable));
    // The same Table object is used again: a failed open leaves it closed but usable, so the user
    // can correct the permissions and retry.
    settings.open();
    QCOMPARE(settings.recordCount(), 1);
}

void TestTableFiles::datesStoredAsIsoText()
{
    Table appointments(m_session.get(), NidoraTables::appointments());
    appointments.open();
    appointments.insert();
    // The value carries 18:00 as its fraction. The stored text holds the day alone, so 40603.75
    // becomes 2011-03-01.
    appointments.fieldByName(QStringLiteral("Data"))->setAsDateValue(40603.75);
    appointments.fieldByName(QStringLiteral("Appuntamento"))->setAsString(QStringLiteral("Ecografia"));
    appointments.post();
    Table settings(m_session.get(), NidoraTables::settings());
    settings.open();

    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("appuntamenti.db")),
                          QStringLiteral("SELECT Data, Appuntamento FROM appuntamenti")),
             QStringLiteral("2011-03-01|Ecografia"));
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("nidora.db")), QStringLiteral("SELECT DUM FROM nidora")),
             QStringLiteral("2026-05-04"));
}

void TestTableFiles::unusableFile_data()
{
    // The kind selects the branch in unusableFile that prepares the file, and the cause is a piece
    // of text the error must contain. A new row needs a branch of its own, since without one the
    // folder stays empty.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("garbage bytes") << "garbage" << "not a database";
    QTest::newRow("text file") << "text" << "not a database";
    QTest::newRow("empty file") << "empty" << "cannot open the file: the file is empty";
    QTest::newRow("dangling link") << "dangling link" << "a link to a file that does not exist";
    QTest::newRow("truncated table") << "truncated" << "damaged";
    QTest::newRow("corrupted table") << "corrupted" << "damaged";
    QTest::newRow("database of another program") << "foreign" << "not a table of this program";
    QTest::newRow("field missing") << "missing field" << "\"Titolo\" is missing";
    QTest::newRow("folder") << "folder" << "folder";
    QTest::newRow("pipe") << "fifo" << "cannot open the file: it is a pipe (FIFO), not a file";
    QTest::newRow("link to /dev/zero") << "dev zero" << "cannot open the file: it is a device (such as /dev/zero)";
}

// A file that exists but cannot be used is reported by name and cause, and
// neither it nor anything beside it is touched.
void TestTableFiles::unusableFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    const QString path = m_dir->file(QStringLiteral("esami.DB"));

    // A real table spread over several pages: a long note fills a few.
    auto makeReal = [&] {
        Table real(m_session.get(), NidoraTables::examinations());
        real.open();
        real.edit();
        // At one byte per character, 20000 characters take more than four pages of 4096 bytes. The
        // file then has pages beyond the first that can be cut off or overwritten.
        real.fieldByName(QStringLiteral("Note"))->setAsString(QString(20000, QLatin1Char('n')));
        real.post();
    };
    if (kind == QLatin1String("garbage")) {
        QByteArray bytes;
        // The bytes come from a formula, so the content is the same on every run: the first two
        // are 13 and (7919 + 13) % 251 = 151. They do not form the header with which an SQLite
        // file begins.
        for (int i = 0; i < 5000; ++i)
            bytes.append(char((i * 7919 + 13) % 251));
        writeAll(path, bytes);
    } else if (kind == QLatin1String("text")) {
        writeAll(path, "Weekstart;Weekend;Esami\n1;13;Prima visita\n");
    } else if (kind == QLatin1String("empty")) {
        writeAll(path, QByteArray());
    } else if (kind == QLatin1String("truncated")) {
        makeReal();
        QByteArray bytes = readAll(path);
        QVERIFY(bytes.size() > 8192);
        // The file is longer than 8192 bytes, so half of it plus 100 still includes the whole
        // first 4096 bytes. The header remains valid, and the fault has to be reported as damage
        // rather than as "not a database".
        writeAll(path, bytes.left(bytes.size() / 2 + 100));
    } else if (kind == QLatin1String("corrupted")) {
        makeReal();
        QByteArray bytes = readAll(path);
        QVERIFY(bytes.size() > 8192);
        // Changes every third byte from 4096 to 8191 and leaves the first 4096 alone, so the file
        // still looks like a database. At 4096, for example, the low byte of the offset is 0 and
        // the byte written is 0xA5.
        for (int i = 4096; i < 8192; i += 3)
            bytes[i] = char(0xA5 ^ i);
        writeAll(path, bytes);
    } else if (kind == QLatin1String("foreign")) {
        // A valid database whose table has the expected name and familiar columns. Matching names
        // are therefore not enough for a file to be accepted as one of this program's tables.
        execute(path, "CREATE TABLE esami (Weekstart INTEGER, Weekend INTEGER, Esami TEXT, Note TEXT, Titolo TEXT);"
                      "INSERT INTO esami VALUES (1, 13, 'altro', '', 'altro')");
    } else if (kind == QLatin1String("missing field")) {
        makeReal();
        execute(path, "ALTER TABLE esami DROP COLUMN Titolo");
    } else if (kind == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(m_dir->file(QStringLiteral("altrove.DB")), path));
    } else if (kind == QLatin1String("fifo")) {
        // Opening a pipe for reading normally blocks until something writes to it. The kind of
        // file has to be checked before it is opened, or this row would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("dev zero")) {
        // The device can be read without end, so here too the program must look at what the link
        // leads to before reading any content.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("esami.DB")));
        // The file inside lets the snapshot show that the folder's content is left alone as well.
        writeAll(path + QStringLiteral("/dentro.txt"), "non toccare");
    }
    // Taken after the file is prepared and before the first open, so any difference found later
    // comes from the attempts to open it.
    const auto before = folderSnapshot(m_dir->path());

    Table exams(m_session.get(), NidoraTables::examinations());
    const QString error = errorOf([&] { exams.open(); });
    QVERIFY2(error.contains(QStringLiteral("\"esami.DB\"")), qPrintable(error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    // The permissions are in order in all these cases, so an error that speaks of denied access
    // would send the user looking in the wrong place.
    QVERIFY2(!error.contains(QStringLiteral("denied")), qPrintable(error));
    QCOMPARE(exams.state(), Table::Inactive);
    QVERIFY(exams.fieldByName(QStringLiteral("Titolo"))->isNull());
    exams.close();

    // A second try fails the same way and still changes nothing.
    QCOMPARE(errorOf([&] { exams.open(); }), error);
    QCOMPARE(folderSnapshot(m_dir->path()), before);
}

void TestTableFiles::lockedFile()
{
    Table{m_session.get(), NidoraTables::examinations()}.open();
    const QString path = m_dir->file(QStringLiteral("esami.DB"));
    const QByteArray before = readAll(path);

    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading too, so the open itself fails
    // and not just a later write.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Table exams(m_session.get(), NidoraTables::examinations());
    const QString error = errorOf([&] { exams.open(); });
    // The lock is released before the checks, because a failing check returns at once and would
    // leave the other connection holding the file.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QVERIFY2(error.contains(QStringLiteral("\"esami.DB\"")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
    QCOMPARE(readAll(path), before);

    exams.open();
    QCOMPARE(exams.state(), Table::Browse);
}

// A post returns only once the record is in the file: another connection
// reads it at once, while a pending change stays invisible.
void TestTableFiles::postIsDurable()
{
    Table t(m_session.get(), sampleTable());
    t.open();
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    const QString query = QStringLiteral("SELECT Testo FROM prove WHERE Numero = 1");

    t.edit();
    t.fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("in sospeso"));
    // sqlite3Query reads the file from outside the table, so it sees the stored text while the
    // typed one is still pending.
    QCOMPARE(sqlite3Query(path, query), QStringLiteral("riga 1"));
    t.post();
    QCOMPARE(sqlite3Query(path, query), QStringLiteral("in sospeso"));

    Table second(m_session.get(), sampleTable());
    second.open();
    QCOMPARE(second.fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("in sospeso"));

    t.insert();
    t.fieldByName(QStringLiteral("Numero"))->setAsInteger(9);
    t.post();
    QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT count(*) FROM prove")), QStringLiteral("6"));
    // SQLite deletes its rollback journal when a transaction is completed, so one still present
    // would mean that the post had returned too early.
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

// Another program writing to the file makes the post fail with the file's
// name; what was typed stays pending and the post succeeds afterwards.
void TestTableFiles::postWhileLockedElsewhere()
{
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    Table t(m_session.get(), sampleTable());
    t.open();
    t.edit();
    t.fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("in attesa"));

    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // This takes the write lock but still lets others read. The table is already open, so what
    // fails is the write in post.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString error = errorOf([&] { t.post(); });
    // Nothing was changed in this transaction; committing it just gives the lock back before the
    // checks run.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    QVERIFY2(error.contains(QStringLiteral("\"prove.db\"")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
    QCOMPARE(t.state(), Table::Edit);
    QCOMPARE(t.fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("in attesa"));
    // The same post is repeated without typing anything again, which works because the failed one
    // left the table in Edit with its text.
    t.post();
    QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT Testo FROM prove WHERE Numero = 1")),
             QStringLiteral("in attesa"));
}

void TestTableFiles::readOnly_data()
{
    QTest::addColumn<QString>("what");
    // Says whether the permission is removed before the table is opened or after the text has been
    // typed. Opening must work in both cases, and the error has to come from the post.
    QTest::addColumn<bool>("beforeOpen");
    QTest::addColumn<QString>("cause");
    QTest::newRow("file made read-only while open") << "file" << false << "the file is read-only";
    QTest::newRow("file read-only when opened") << "file" << true << "the file is read-only";
    // The file itself stays writable in the folder rows. The post fails all the same, because
    // SQLite has to create its journal beside the file before it changes anything.
    QTest::newRow("folder made read-only while open") << "folder" << false << "folder";
    QTest::newRow("folder read-only when opened") << "folder" << true << "folder";
}

// The post's error is raised, the record stays in edit with what was typed,
// and the same post succeeds once the file can be written again.
void TestTableFiles::readOnly()
{
    QFETCH(QString, what);
    QFETCH(bool, beforeOpen);
    QFETCH(QString, cause);
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    Table{m_session.get(), sampleTable()}.open();
    const QString target = what == QLatin1String("file") ? path : m_dir->path();
    auto lock = [&] {
        QVERIFY(QFile::setPermissions(target, what == QLatin1String("file") ? kReadOnly : kFolderReadOnly));
    };

    Table t(m_session.get(), sampleTable());
    if (beforeOpen)
        lock();
    t.open();
    t.edit();
    t.fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("da non perdere"));
    if (!beforeOpen)
        lock();
    // Read after typing and just before the post, so the comparison further down shows that the
    // failed post did not write even part of the record.
    const QByteArray before = readAll(path);

    const QString error = errorOf([&] { t.post(); });
    QVERIFY2(error.contains(QStringLiteral("\"prove.db\"")), qPrintable(error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    QCOMPARE(t.state(), Table::Edit);
    QCOMPARE(t.fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("da non perdere"));
    QCOMPARE(readAll(path), before);

    // Permission is given back to whichever of the two lost it, the file or the folder, and the
    // pending record is then posted as it stands.
    QVERIFY(QFile::setPermissions(target, what == QLatin1String("file") ? kWritable : kFolderWritable));
    t.post();
    QCOMPARE(t.state(), Table::Browse);
    QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT Testo FROM prove WHERE Numero = 1")),
             QStringLiteral("da non perdere"));
}

void TestTableFiles::deleteOnReadOnlyFile()
{
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    Table t(m_session.get(), sampleTable());
    t.open();
    QFile::setPermissions(path, kReadOnly);
    const QString error = errorOf([&] { t.remove(); });
    QVERIFY2(error.contains(QStringLiteral("\"prove.db\"")), qPrintable(error));
    // A delete that fails must not remove the record from memory either, or the table would show
    // four records while the file still holds five.
    QCOMPARE(t.recordCount(), 5);
    QCOMPARE(t.fieldByName(QStringLiteral("Numero"))->asInteger(), 1);
    QFile::setPermissions(path, kWritable);
    t.remove();
    QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT count(*) FROM prove")), QStringLiteral("4"));
}

void TestTableFiles::postThatChangesNothing_data()
{
    QTest::addColumn<QString>("readOnly");
    QTest::newRow("writable") << "";
    QTest::newRow("read-only file") << "file";
    QTest::newRow("read-only folder") << "folder";
}

// A post that leaves the record as it is stored writes nothing, so a data set
// that cannot be written can be opened and browsed; a real change to it still
// fails and stays pending.
void TestTableFiles::postThatChangesNothing()
{
    QFETCH(QString, readOnly);
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    Table{m_session.get(), sampleTable()}.open();
    if (readOnly == QLatin1String("file"))
        QVERIFY(QFile::setPermissions(path, kReadOnly));
    else if (readOnly == QLatin1String("folder"))
        QVERIFY(QFile::setPermissions(m_dir->path(), kFolderReadOnly));
    // The snapshot and the modification time are taken after the permissions are changed. Together
    // they reveal a write even if it put back the same bytes.
    const auto before = folderSnapshot(m_dir->path());
    const QDateTime modified = QFileInfo(path).lastModified();

    Table t(m_session.get(), sampleTable());
    t.open();
    Field *text = t.fieldByName(QStringLiteral("Testo"));
    Field *day = t.fieldByName(QStringLiteral("Giorno"));
    // The same values again: the day as a value with a time of day, the text as typed.
    t.edit();
    // 18:30 adds about 0.77 to 40603. The field drops the time, so the value equals the stored day
    // although a different number was assigned.
    day->setAsDateValue(DateValue::fromDateTime(QDate(2011, 3, 1), QTime(18, 30)));
    text->setAsString(QStringLiteral("riga 1"));
    // Assigning sets the modified flag even when the value is the same. Whether there is anything
    // to write is therefore decided at the post, by comparing with the stored record.
    QVERIFY(t.modified());
    QCOMPARE(errorOf([&] { t.post(); }), QString());
    QCOMPARE(t.state(), Table::Browse);
    // A change undone before the post, then a move to the next record.
    t.edit();
    text->setAsString(QStringLiteral("per poco"));
    text->setAsString(QStringLiteral("riga 1"));
    // The move posts the record implicitly. Since it ends up unchanged, this works on a read-only
    // file too, and the table goes on to position 1.
    QCOMPARE(errorOf([&] { t.next(); }), QString());
    QCOMPARE(t.state(), Table::Browse);
    QCOMPARE(t.recNo(), 1);
    QCOMPARE(folderSnapshot(m_dir->path()), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);

    // The current record is now Numero 2, because of the move above. This change is a real one, so
    // the post has to write.
    t.edit();
    text->setAsString(QStringLiteral("cambiata"));
    if (readOnly.isEmpty()) {
        t.post();
        QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT Testo FROM prove WHERE Numero = 2")),
                 QStringLiteral("cambiata"));
        return;
    }
    const QString error = errorOf([&] { t.post(); });
    QVERIFY2(error.contains(QStringLiteral("cannot save the record")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("read-only")), qPrintable(error));
    QCOMPARE(t.state(), Table::Edit);
    QCOMPARE(text->asString(), QStringLiteral("cambiata"));
    QCOMPARE(folderSnapshot(m_dir->path()), before);
}

void TestTableFiles::causeOfFailedPost_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("cause");
    QTest::newRow("file deleted") << "delete" << "cannot save the record: the file is missing";
    // The copy has the same bytes, so comparing content would not reveal the change. The open
    // table has to notice that the path now leads to a different file.
    QTest::newRow("file replaced") << "replace" << "cannot save the record: the file was replaced";
    QTest::newRow("file replaced by a dangling link") << "dangling link"
                                                       << "cannot save the record: it is a link to a file that does not exist";
    QTest::newRow("file emptied") << "empty" << "cannot save the record: the file is empty";
    QTest::newRow("file made read-only") << "read-only" << "cannot save the record: the file is read-only";
}

// A file taken away or changed under an open table: the post names what
// happened to it, writes nowhere, and leaves what was typed pending.
void TestTableFiles::causeOfFailedPost()
{
    QFETCH(QString, change);
    QFETCH(QString, cause);
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    Table t(m_session.get(), sampleTable());
    t.open();
    t.edit();
    t.fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("da non perdere"));

    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("replace")) {
        const QString copy = m_dir->file(QStringLiteral("copia.db"));
        QVERIFY(QFile::copy(path, copy));
        // rename puts the copy in place in one step, without a moment in which the path does not
        // exist. The table's connection still refers to the old file, which no longer has a name.
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
    } else if (change == QLatin1String("dangling link")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(m_dir->file(QStringLiteral("altrove.db")), path));
    } else if (change == QLatin1String("empty")) {
        // Here it is still the same file, now with no content, so a check of the file's identity
        // alone would not be enough.
        QVERIFY(QFile::resize(path, 0));
    } else if (change == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(path, kReadOnly));
    }
    const auto before = folderSnapshot(m_dir->path());

    const QString error = errorOf([&] { t.post(); });
    QVERIFY2(error.contains(QStringLiteral("\"prove.db\"")), qPrintable(error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    // SQLite reports writing to a database that was moved or deleted as a read-only error. Passing
    // that on would name the wrong cause, so the word may appear just in the row where the
    // permission was really removed.
    if (change != QLatin1String("read-only"))
        QVERIFY2(!error.contains(QStringLiteral("read-only")), qPrintable(error));
    QCOMPARE(t.state(), Table::Edit);
    QCOMPARE(t.fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("da non perdere"));
    QCOMPARE(folderSnapshot(m_dir->path()), before);

    // Deleting a record fails for the same reason.
    t.cancel();
    // The two messages differ in one word: "cannot save the record: the file is missing" becomes
    // "cannot delete the record: the file is missing".
    QCOMPARE(errorOf([&] { t.remove(); }), QString(error).replace(QStringLiteral("save"), QStringLiteral("delete")));
    QCOMPARE(folderSnapshot(m_dir->path()), before);
}

void TestTableFiles::sessionNeedsWorkingFolder()
{
    Session session(QStringLiteral("Nidora"));
    const QString gone = m_dir->file(QStringLiteral("rimossa"));
    QVERIFY(QDir().mkdir(gone));
    // The process enters the folder and the folder is then removed, which leaves it without a
    // valid working directory.
    QVERIFY(QDir::setCurrent(gone));
    QVERIFY(QDir().rmdir(gone));
    const QString error = errorOf([&] { session.setActive(true); });
    // Back to an existing folder before anything is checked, so that a failing check does not
    // leave the process in the removed one.
    QDir::setCurrent(m_dir->path());
    QVERIFY2(error.contains(QStringLiteral("\"Nidora\"")), qPrintable(error));
    QVERIFY(!session.active());
    // The same session can be activated once there is a folder again; the failed attempt must not
    // have left it half active.
    session.setActive(true);
    QVERIFY(session.active());
}

// One holder of a folder at a time, read-only folders included; the folder
// is free again once the holder goes, and no file is made for the lock.
void TestTableFiles::folderLock()
{
    {
        // The named object keeps the lock until the end of the block. The unnamed ones in the
        // comparisons last for a single statement, so they try the lock and go.
        const FolderLock first(m_dir->path());
        QCOMPARE(first.result(), FolderLock::Taken);
        QCOMPARE(FolderLock(m_dir->path()).result(), FolderLock::HeldElsewhere);
        // "." is another way to name the same folder, so the lock has to depend on the folder and
        // not on how its path is written. This must come before the next TempWorkDir, which
        // changes the current directory.
        QCOMPARE(FolderLock(QStringLiteral(".")).result(), FolderLock::HeldElsewhere);
        TempWorkDir other;
        QCOMPARE(FolderLock(other.path()).result(), FolderLock::Taken);
    }
    QVERIFY(QFile::setPermissions(m_dir->path(), kFolderReadOnly));
    {
        const FolderLock first(m_dir->path());
        QCOMPARE(first.result(), FolderLock::Taken);
        QCOMPARE(FolderLock(m_dir->path()).result(), FolderLock::HeldElsewhere);
    }
    // The holder from the block above is gone, so the folder can be taken again without any
    // cleaning up.
    QCOMPARE(FolderLock(m_dir->path()).result(), FolderLock::Taken);
    // A folder that does not exist gives a result of its own, so a caller can tell it apart from
    // one held by somebody else.
    QCOMPARE(FolderLock(m_dir->file(QStringLiteral("manca"))).result(), FolderLock::Unavailable);
    QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestTableFiles::fileLockedByAnotherProgram_data()
{
    QTest::addColumn<bool>("throughLink"); // the other program reaches the file from another folder
    QTest::newRow("same path") << false;
    QTest::newRow("link from another folder") << true;
}

// While another program holds a table file (here the flock tool, as another
// Nidora would), a session that locks its tables cannot open it, however the
// file is named; one that does not lock (a tool reading the files) can. The
// file is untouched, and free again once the other goes.
void TestTableFiles::fileLockedByAnotherProgram()
{
    QFETCH(bool, throughLink);
    Table{m_session.get(), NidoraTables::examinations()}.open();
    const QString path = m_dir->file(QStringLiteral("esami.DB"));
    TempWorkDir elsewhere;
    const QString held = throughLink ? elsewhere.file(QStringLiteral("esami.DB")) : path;
    if (throughLink)
        QVERIFY(QFile::link(path, held));

    QProcess other;
    // flock holds the lock for as long as its command runs. The command prints "ready" once the
    // lock is taken and then waits for a line, which lets the test decide when to release it.
    other.start(QStringLiteral("flock"), {held, QStringLiteral("-c"), QStringLiteral("echo ready; read line")});
    if (!other.waitForStarted(10000))
        QSKIP("the flock tool cannot run here");
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readAll(), QByteArray("ready\n"));
    const QByteArray before = readAll(path);

    // The TempWorkDir made above changed the current directory, so it is set back for the tables
    // to be found where the file was created.
    QDir::setCurrent(m_dir->path());
    Session locking(QStringLiteral("Nidora"));
    // Locking is switched on before the session is activated. The session from init leaves it off
    // and stands for the program that just reads, used further down.
    locking.setLocksTableFiles(true);
    locking.setActive(true);
    Table exams(&locking, NidoraTables::examinations());
    const QString error = errorOf([&] { exams.open(); });
    QVERIFY2(error.contains(QStringLiteral("Table \"esami.DB\": cannot open the file: another Nidora has it open")),
             qPrintable(error));
    QCOMPARE(exams.state(), Table::Inactive);
    Table reading(m_session.get(), NidoraTables::examinations());
    reading.open();
    QCOMPARE(reading.state(), Table::Browse);
    reading.close();

    // The newline ends the shell's read, so the command finishes and flock lets go of the file.
    other.write("\n");
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(readAll(path), before);
    // The table that was refused is opened again and now gets the lock, which it still holds
    // during the last check.
    exams.open();
    QCOMPARE(exams.state(), Table::Browse);
    // Now this process holds it: another program, through the link or not, cannot.
    QProcess again;
    // With -n, flock gives up at once instead of waiting, so a file that is held shows up as an
    // exit code other than 0.
    again.start(QStringLiteral("flock"), {QStringLiteral("-n"), held, QStringLiteral("true")});
    QVERIFY(again.waitForFinished(10000));
    QVERIFY(again.exitCode() != 0);
}

// A stored value that cannot be read (a date "garbage") reads as empty and
// is written back only when its own field is changed.
void TestTableFiles::unreadableValueKeptWhenOtherFieldsPosted()
{
    Table{m_session.get(), NidoraTables::settings()}.open();
    const QString path = m_dir->file(QStringLiteral("nidora.db"));
    // Writes the text straight into the file, past the table's own date handling, because a date
    // field would not store such a value.
    execute(path, "UPDATE nidora SET DUM = 'garbage'");
    Table settings(m_session.get(), NidoraTables::settings());
    settings.open();
    QVERIFY(settings.fieldByName(QStringLiteral("DUM"))->isNull());
    settings.edit();
    settings.fieldByName(QStringLiteral("Nominativo"))->setAsString(QStringLiteral("Giulia"));
    settings.post();
    // The post changed the name and left DUM alone. Writing back all fields would have replaced
    // the unreadable text with an empty value and lost it.
    QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT DUM, Nominativo FROM nidora")),
             QStringLiteral("garbage|Giulia"));
    settings.edit();
    // Once the field itself is assigned, its new value replaces the old text, and the name posted
    // before stays.
    settings.fieldByName(QStringLiteral("DUM"))->setValue(QDate(2026, 1, 5));
    settings.post();
    QCOMPARE(sqlite3Query(path, QStringLiteral("SELECT DUM, Nominativo FROM nidora")),
             QStringLiteral("2026-01-05|Giulia"));
}

QTEST_GUILESS_MAIN(TestTableFiles)
#include "tst_tablefiles.moc"
