// The file of a table without a Table over it: what a store gives back and
// keeps (order of entry, the type of each value, identities never given
// twice), and the whole text of the errors it raises, built by tableError.

#include "DatabaseError.h"
#include "RowStore.h"
#include "TableError.h"
#include "TableFixture.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

namespace {

// The sample table kept in order of its date: the store must still give its
// records back in order of entry, the Table makes the stored order.
TableDef datedTable()
{
    TableDef def = sampleTable(0);
    def.sortField = 3;
    return def;
}

const RowStore::SeedRows kNoSeed = [] {
    QTest::qFail("a file that exists is seeded again", __FILE__, __LINE__);
    return QVector<QVariantList>();
};

const QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kFolderReadOnly = kReadOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
const QFile::Permissions kFolderWritable = kFolderReadOnly | QFile::WriteOwner;

} // namespace

class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keepsRecordsForTheNextOpen();
    void idsAreNeverGivenTwice();
    void errorTexts_data();
    void errorTexts();
    void tableErrorText_data();
    void tableErrorText();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

void TestRowStore::init()
{
    m_dir = std::make_unique<TempWorkDir>();
}

void TestRowStore::cleanup()
{
    QFile::setPermissions(m_dir->path(), kFolderWritable);
    m_dir.reset();
}

// Seeds, inserts, updates and deletes reach the file: a second store opened
// on it reads them back, values of the field's own type, in order of entry.
void TestRowStore::keepsRecordsForTheNextOpen()
{
    const QVector<QVariantList> seed = {
        {3, QStringLiteral("terza"), QVariant(), QDate(2011, 3, 3)},
        {1, QStringLiteral("prima"), QStringLiteral("nota"), QDate(1850, 1, 2)},
    };
    {
        RowStore store(datedTable());
        const QVector<Row> rows = store.open([&] { return seed; });
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).values, seed.at(0));
        QCOMPARE(rows.at(1).values, seed.at(1));
        QVERIFY(rows.at(0).id < rows.at(1).id);

        const qint64 added = store.insert({2, QStringLiteral("seconda"), QVariant(), QDate(1899, 12, 30)});
        QVERIFY(added > rows.at(1).id);
        store.update({rows.at(0).id, {4, QVariant(), QStringLiteral("cambiata"), QVariant()}});
        store.remove(rows.at(1).id);
    }

    RowStore again(datedTable());
    const QVector<Row> rows = again.open(kNoSeed);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).values, (QVariantList{4, QVariant(), QStringLiteral("cambiata"), QVariant()}));
    QCOMPARE(rows.at(1).values, (QVariantList{2, QStringLiteral("seconda"), QVariant(), QDate(1899, 12, 30)}));
    const QVariantList &values = rows.at(1).values;
    QCOMPARE(values.at(0).typeId(), int(QMetaType::Int));
    QCOMPARE(values.at(1).typeId(), int(QMetaType::QString));
    QCOMPARE(values.at(3).typeId(), int(QMetaType::QDate));
}

// An id names one record for the life of the file (calendar events exported
// from it are known by it), even after the record with the highest was
// deleted and the file reopened.
void TestRowStore::idsAreNeverGivenTwice()
{
    qint64 last = 0;
    {
        RowStore store(sampleTable(0));
        QVERIFY(store.open(RowStore::SeedRows()).isEmpty());
        store.insert({1, QVariant(), QVariant(), QVariant()});
        last = store.insert({2, QVariant(), QVariant(), QVariant()});
        store.remove(last);
    }
    RowStore store(sampleTable(0));
    QCOMPARE(store.open(kNoSeed).size(), 1);
    QVERIFY(store.insert({3, QVariant(), QVariant(), QVariant()}) > last);
}

void TestRowStore::errorTexts_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error");
    QTest::newRow("field missing") << "missing field"
                                   << "Table \"prove.db\": cannot open the file: the field \"Testo\" is missing";
    QTest::newRow("database of another program")
        << "foreign" << "Table \"prove.db\": cannot open the file: it is not a table of this program";
    QTest::newRow("empty file") << "empty" << "Table \"prove.db\": cannot open the file: the file is empty";
    QTest::newRow("not a database")
        << "garbage" << "Table \"prove.db\": cannot open the file: the file is not a database (file is not a database)";
    QTest::newRow("no file, read-only folder")
        << "read-only folder" << "Table \"prove.db\": cannot create the file: the folder that holds it is read-only";
    QTest::newRow("save to a read-only file")
        << "save read-only" << "Table \"prove.db\": cannot save the record: the file is read-only";
    QTest::newRow("delete from a read-only file")
        << "delete read-only" << "Table \"prove.db\": cannot delete the record: the file is read-only";
    QTest::newRow("save while another program writes")
        << "save locked"
        << "Table \"prove.db\": cannot save the record: the file is locked by another program (database is locked)";
}

void TestRowStore::errorTexts()
{
    QFETCH(QString, situation);
    QFETCH(QString, error);
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    auto create = [] {
        RowStore store(sampleTable(0));
        store.open([] { return QVector<QVariantList>{{1, QStringLiteral("uno"), QVariant(), QVariant()}}; });
    };

    RowStore store(sampleTable(0));
    std::function<void()> call = [&] { store.open(kNoSeed); };
    if (situation == QLatin1String("missing field")) {
        create();
        execute(path, "ALTER TABLE prove DROP COLUMN Testo");
    } else if (situation == QLatin1String("foreign")) {
        execute(path, "CREATE TABLE prove (Numero INTEGER, Testo TEXT, Nota TEXT, Giorno TEXT)");
    } else if (situation == QLatin1String("empty")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (situation == QLatin1String("garbage")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'x'));
    } else if (situation == QLatin1String("read-only folder")) {
        QVERIFY(QFile::setPermissions(m_dir->path(), kFolderReadOnly));
    } else {
        create();
        const qint64 id = store.open(kNoSeed).at(0).id;
        if (situation == QLatin1String("save read-only")) {
            QVERIFY(QFile::setPermissions(path, kReadOnly));
            call = [&store, id] { store.update({id, {2, QVariant(), QVariant(), QVariant()}}); };
        } else if (situation == QLatin1String("delete read-only")) {
            QVERIFY(QFile::setPermissions(path, kReadOnly));
            call = [&store, id] { store.remove(id); };
        } else if (situation == QLatin1String("save locked")) {
            call = [&] {
                sqlite3 *other = nullptr;
                QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
                QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
                struct Release
                {
                    sqlite3 *db;
                    ~Release()
                    {
                        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                        sqlite3_close(db);
                    }
                } release{other};
                store.insert({2, QVariant(), QVariant(), QVariant()});
            };
        }
    }
    QCOMPARE(errorOf(call), error);
}

void TestRowStore::tableErrorText_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    const QString head = QStringLiteral("Table \"esami.DB\": cannot save the record");
    QTest::newRow("the file system's view names the cause")
        << "the file is missing" << int(SQLITE_READONLY_DBMOVED) << "attempt to write a readonly database"
        << head + ": the file is missing (attempt to write a readonly database)";
    QTest::newRow("else the engine's code in words")
        << "" << int(SQLITE_READONLY_DBMOVED) << "attempt to write a readonly database"
        << head + ": the file was moved or deleted after it was opened (attempt to write a readonly database)";
    QTest::newRow("extended code by its family")
        << "" << int(SQLITE_IOERR_FSYNC) << "disk I/O error"
        << head + ": the file cannot be read or written (disk I/O error)";
    QTest::newRow("a value over the engine's limit") << "" << int(SQLITE_TOOBIG) << "string or blob too big"
                                                      << head + ": a text is too long to be stored (string or blob too big)";
    QTest::newRow("code without words") << "" << int(SQLITE_CONSTRAINT) << "UNIQUE constraint failed"
                                        << head + " (UNIQUE constraint failed)";
    QTest::newRow("engine that saw no error") << "" << int(SQLITE_BUSY) << "not an error"
                                              << head + ": the file is locked by another program";
    QTest::newRow("known cause, no engine failure")
        << "the file is read-only" << 0 << "stale message" << head + ": the file is read-only";
    QTest::newRow("nothing but what failed") << "" << 0 << "" << head;
}

// The one place every text about a table file is put together.
void TestRowStore::tableErrorText()
{
    QFETCH(QString, problem);
    QFETCH(int, rc);
    QFETCH(QString, message);
    QFETCH(QString, error);
    const EDatabaseError raised =
        tableError(QStringLiteral("esami.DB"), QStringLiteral("cannot save the record"), problem, rc, message);
    QCOMPARE(raised.message(), error);
    QCOMPARE(raised.kind(), "EDatabaseError");
}

QTEST_GUILESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
