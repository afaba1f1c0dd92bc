// The reference texts of an existing table file follow the program's: a text
// some version shipped, never edited, is replaced by the one shipped now on
// the next open; the user's edits and notes stay, and a read-only file or
// folder keeps its old texts without an error.

#include "NidoraTables.h"
#include "ShippedTexts.h"
#include "TableFiles.h"
#include "TableFixture.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {

// The contact card of the first version.
const QString kFirstCard = QStringLiteral(
    "I MIEI CONTATTI\n"
    "Ginecologo o ostetrica: ______________ tel. __________\n"
    "Consultorio familiare: _______________ tel. __________\n"
    "Ospedale del parto: __________________ tel. __________\n"
    "Pronto soccorso ostetrico: tel. __________\n"
    "Medico di famiglia: __________________ tel. __________\n"
    "Emergenze: 112");

QString shippedCard()
{
    QFile file(QStringLiteral(":/content/settings.json"));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("contatti")).toString();
}

// The fields after the report's title (how the pregnancy was dated) are empty.
QVariantList settingsRow(const QString &card)
{
    QVariantList row{QDate(2027, 1, 4), QStringLiteral("Anna"), card, QStringLiteral("Intestazione"),
                     QStringLiteral("Titolo")};
    while (row.size() < NidoraTables::settings().fields.size())
        row << QVariant();
    return row;
}

QByteArray sha256(const char *text)
{
    return QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Sha256).toHex();
}

QByteArray blake2b(const char *text)
{
    return QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Blake2b_256).toHex();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts the sample table ships: "vecchio N" was shipped before "nuovo N",
// for records 1 and 2. Counts in reads how often the texts shipped now are read.
ShippedTexts sampleTexts(bool currentListed, int *reads)
{
    ShippedTexts::Hashes hashes{{}, {{QStringLiteral("1"), {sha256("vecchio 1"), sha256("nuovo 1")}},
                                     {QStringLiteral("2"), {sha256("vecchio 2"), sha256("nuovo 2")}}}};
    if (currentListed)
        hashes.current = {{QStringLiteral("1"), blake2b("nuovo 1")}, {QStringLiteral("2"), blake2b("nuovo 2")}};
    return {QStringLiteral("prove"), {QStringLiteral("Numero")}, QStringLiteral("Testo"), hashes, [reads] {
                if (reads)
                    ++*reads;
                return QHash<QString, QString>{{QStringLiteral("1"), QStringLiteral("nuovo 1")},
                                               {QStringLiteral("2"), QStringLiteral("nuovo 2")}};
            }};
}

const QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kFolderReadOnly = kReadOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
const QFile::Permissions kFolderWritable = kFolderReadOnly | QFile::WriteOwner;

} // namespace

class TestShippedTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cardNeverEditedIsUpdated();
    void editedCardStays();
    void currentTextsWriteNothing();
    void readOnlyKeepsTheOldText_data();
    void readOnlyKeepsTheOldText();
    void onlyTheTextOfItsOwnRecordIsReplaced();
    void shippedTextsAreReadOnlyToReplaceOne_data();
    void shippedTextsAreReadOnlyToReplaceOne();

private:
    std::unique_ptr<TempWorkDir> m_dir;
};

void TestShippedTexts::init()
{
    m_dir = std::make_unique<TempWorkDir>();
}

void TestShippedTexts::cleanup()
{
    QFile::setPermissions(m_dir->path(), kFolderWritable);
    m_dir.reset();
}

void TestShippedTexts::cardNeverEditedIsUpdated()
{
    QVERIFY(shippedCard() != kFirstCard);
    writeTable(NidoraTables::settings(), {settingsRow(kFirstCard)});
    const auto rows = storedRows(NidoraTables::settings());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0], settingsRow(shippedCard()));
}

void TestShippedTexts::editedCardStays()
{
    const QString edited = kFirstCard + QStringLiteral("\nOstetrica Maria: 333 1234567");
    writeTable(NidoraTables::settings(), {settingsRow(edited)});
    QCOMPARE(storedRows(NidoraTables::settings()), QVector<QVariantList>{settingsRow(edited)});
}

void TestShippedTexts::currentTextsWriteNothing()
{
    writeTable(NidoraTables::settings(), {settingsRow(shippedCard())});
    writeTable(NidoraTables::examinations(), {});
    const QByteArray settings = bytesOf(m_dir->file(QStringLiteral("nidora.db")));
    storedRows(NidoraTables::settings());
    storedRows(NidoraTables::examinations());
    QCOMPARE(bytesOf(m_dir->file(QStringLiteral("nidora.db"))), settings);
}

void TestShippedTexts::readOnlyKeepsTheOldText_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestShippedTexts::readOnlyKeepsTheOldText()
{
    QFETCH(bool, folder);
    writeTable(NidoraTables::settings(), {settingsRow(kFirstCard)});
    const QString path = m_dir->file(QStringLiteral("nidora.db"));
    const QByteArray before = bytesOf(path);
    QVERIFY(QFile::setPermissions(folder ? m_dir->path() : path, folder ? kFolderReadOnly : kReadOnly));

    QVector<QVariantList> rows;
    QCOMPARE(errorOf([&] { rows = storedRows(NidoraTables::settings()); }), QString());
    QCOMPARE(rows, QVector<QVariantList>{settingsRow(kFirstCard)});
    QCOMPARE(bytesOf(path), before);
}

// Records are known by their key: a shipped text stored under another record,
// or a record the program ships no text for, stays as it is; the other
// fields (the user's notes) are never written.
void TestShippedTexts::onlyTheTextOfItsOwnRecordIsReplaced()
{
    TableDef def = sampleTable(0);
    const QDate day(2027, 1, 4);
    writeTable(def, {{1, QStringLiteral("vecchio 1"), QStringLiteral("nota mia"), day},
                     {2, QStringLiteral("vecchio 2, modificato"), QString(), day},
                     {2, QStringLiteral("vecchio 1"), QString(), day},
                     {3, QStringLiteral("vecchio 1"), QString(), day},
                     {1, QStringLiteral("nuovo 1"), QStringLiteral("altra nota"), day}});
    def.refreshTexts = [](sqlite3 *db) { sampleTexts(true, nullptr).refresh(db); };
    const QVector<QVariantList> expected{{1, QStringLiteral("nuovo 1"), QStringLiteral("nota mia"), day},
                                         {2, QStringLiteral("vecchio 2, modificato"), QVariant(), day},
                                         {2, QStringLiteral("vecchio 1"), QVariant(), day},
                                         {3, QStringLiteral("vecchio 1"), QVariant(), day},
                                         {1, QStringLiteral("nuovo 1"), QStringLiteral("altra nota"), day}};
    QCOMPARE(storedRows(def), expected);
}

// A file is found up to date by the hashes alone; the texts shipped now are
// read only when one of its texts is an older shipped one, or when the hash
// of the current text is not listed, and then a current text is not written.
void TestShippedTexts::shippedTextsAreReadOnlyToReplaceOne_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("currentListed");
    QTest::addColumn<int>("reads");
    QTest::addColumn<QString>("expected");
    QTest::newRow("current text") << "nuovo 1" << true << 0 << "nuovo 1";
    QTest::newRow("edited text") << "vecchio 1, modificato" << true << 0 << "vecchio 1, modificato";
    QTest::newRow("older shipped text") << "vecchio 1" << true << 1 << "nuovo 1";
    QTest::newRow("current text, its hash not listed") << "nuovo 1" << false << 1 << "nuovo 1";
    QTest::newRow("older shipped text, current hash not listed") << "vecchio 1" << false << 1 << "nuovo 1";
}

void TestShippedTexts::shippedTextsAreReadOnlyToReplaceOne()
{
    QFETCH(QString, stored);
    QFETCH(bool, currentListed);
    QFETCH(int, reads);
    QFETCH(QString, expected);
    TableDef def = sampleTable(0);
    const QDate day(2027, 1, 4);
    writeTable(def, {{1, stored, QStringLiteral("nota mia"), day}, {2, QStringLiteral("nuovo 2"), QString(), day}});
    const QString path = m_dir->file(def.fileName);
    const QByteArray before = bytesOf(path);
    int read = 0;
    def.refreshTexts = [&](sqlite3 *db) { sampleTexts(currentListed, &read).refresh(db); };
    const QVector<QVariantList> rows{{1, expected, QStringLiteral("nota mia"), day},
                                     {2, QStringLiteral("nuovo 2"), QVariant(), day}};
    QCOMPARE(storedRows(def), rows);
    QCOMPARE(read, reads);
    if (expected == stored)
        QCOMPARE(bytesOf(path), before);
}

QTEST_GUILESS_MAIN(TestShippedTexts)
#include "tst_shippedtexts.moc"
