// A table file made by an earlier version of the program meets the fields a
// later one added: it gains them in one transaction when it can be written,
// reads them as empty when it cannot, and a file of a later version is
// refused untouched.

#include "DatabaseError.h"
#include "Field.h"
#include "Session.h"
#include "Table.h"
#include "TableFixture.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>
#include <memory>

namespace {

// The sample table as a later version defines it: two more fields.
TableDef laterTable()
{
    TableDef def = sampleTable();
    def.fields.append({QStringLiteral("Metodo"), FieldType::SmallInt, 0, 2});
    def.fields.append({QStringLiteral("Evento"), FieldType::Date, 0, 2});
    return def;
}

QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char *const kOldData = "SELECT id, Numero, Testo, Nota, Giorno FROM prove ORDER BY id";

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oldFileGainsTheFields();
    void failedUpgradeLeavesTheFileAsItWas();
    void readOnlyOldFileBrowses();
    void laterFileIsRefused();

private:
    // A file of the first version, with a record the user changed.
    void writeOldFile();
    QString path() const { return m_dir->file(QStringLiteral("prove.db")); }

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<Session> m_session;
};

void TestSchemaUpgrade::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_session = std::make_unique<Session>(QStringLiteral("Prove"));
    m_session->setActive(true);
    writeOldFile();
}

void TestSchemaUpgrade::cleanup()
{
    m_session.reset();
    m_dir.reset();
}

void TestSchemaUpgrade::writeOldFile()
{
    Table old(m_session.get(), sampleTable());
    old.open();
    old.next();
    old.edit();
    old.fieldByName(QStringLiteral("Nota"))->setAsString(QStringLiteral("àèìòù \"scritto\" dalla mamma\nriga due"));
    old.post();
    old.close();
    QCOMPARE(sqlite3Query(path(), QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
}

void TestSchemaUpgrade::oldFileGainsTheFields()
{
    const QString before = sqlite3Query(path(), QString::fromLatin1(kOldData));
    Table t(m_session.get(), laterTable());
    t.open();

    QCOMPARE(sqlite3Query(path(), QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
    QCOMPARE(sqlite3Query(path(), QStringLiteral("SELECT count(*) FROM pragma_table_info('prove') "
                                                 "WHERE name IN ('Metodo','Evento')")),
             QStringLiteral("2"));
    QCOMPARE(sqlite3Query(path(), QString::fromLatin1(kOldData)), before);
    QCOMPARE(t.recordCount(), 5);
    QVERIFY(t.fieldByName(QStringLiteral("Metodo"))->isNull());
    QVERIFY(t.fieldByName(QStringLiteral("Evento"))->isNull());

    // The new fields are written like the others, and come back.
    t.edit();
    t.fieldByName(QStringLiteral("Metodo"))->setAsInteger(3);
    t.fieldByName(QStringLiteral("Evento"))->setValue(QDate(2026, 2, 20));
    t.post();
    t.close();
    t.open();
    QCOMPARE(t.fieldByName(QStringLiteral("Metodo"))->asInteger(), 3);
    QCOMPARE(t.fieldByName(QStringLiteral("Evento"))->asDate(), QDate(2026, 2, 20));
    QCOMPARE(sqlite3Query(path(), QString::fromLatin1(kOldData)), before);
}

// Another program holds the file's write lock: the fields cannot be added.
// The file stays byte for byte as it was and is read in its old shape; a
// write says why it cannot be made, and succeeds once the lock is gone.
void TestSchemaUpgrade::failedUpgradeLeavesTheFileAsItWas()
{
    const QByteArray before = bytes(path());
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path()).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    Table t(m_session.get(), laterTable());
    t.open();
    QCOMPARE(bytes(path()), before);
    QCOMPARE(t.recordCount(), 5);
    QVERIFY(t.fieldByName(QStringLiteral("Metodo"))->isNull());
    t.edit();
    t.fieldByName(QStringLiteral("Metodo"))->setAsInteger(1);
    QCOMPARE(errorOf([&] { t.post(); }),
             QStringLiteral("Table \"prove.db\": cannot save the record: the file is locked by another program "
                            "(database is locked)"));
    QCOMPARE(t.state(), Table::Edit);
    QCOMPARE(bytes(path()), before);

    QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    t.post();
    QCOMPARE(sqlite3Query(path(), QStringLiteral("SELECT Metodo FROM prove ORDER BY id LIMIT 1")),
             QStringLiteral("1"));
    QCOMPARE(sqlite3Query(path(), QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
}

// A read-only file of the old shape opens and browses without a write; a
// change that needs the new fields fails with the usual message and stays
// in the record being edited.
void TestSchemaUpgrade::readOnlyOldFileBrowses()
{
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray before = bytes(path());

    Table t(m_session.get(), laterTable());
    t.open();
    QCOMPARE(t.recordCount(), 5);
    QVERIFY(t.fieldByName(QStringLiteral("Metodo"))->isNull());
    QCOMPARE(t.fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("riga 1"));
    t.edit();
    t.post(); // nothing changed: nothing written
    t.edit();
    t.fieldByName(QStringLiteral("Metodo"))->setAsInteger(1);
    QCOMPARE(errorOf([&] { t.post(); }),
             QStringLiteral("Table \"prove.db\": cannot save the record: the file is read-only"));
    QCOMPARE(t.state(), Table::Edit);
    QCOMPARE(t.fieldByName(QStringLiteral("Metodo"))->asInteger(), 1);
    t.cancel();
    t.close();
    QCOMPARE(bytes(path()), before);
}

void TestSchemaUpgrade::laterFileIsRefused()
{
    execute(path(), "PRAGMA user_version=3");
    const QByteArray before = bytes(path());
    Table t(m_session.get(), laterTable());
    QCOMPARE(errorOf([&] { t.open(); }),
             QStringLiteral("Table \"prove.db\": cannot open the file: it was made by a newer version of the "
                            "program (file version 3, this program reads up to 2): open it with that version"));
    QVERIFY(!t.active());
    QCOMPARE(bytes(path()), before);
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
