// The record states and operations of a table: open, close, edit, insert,
// post, cancel, delete, the browse-mode check, the record filter and the
// field values, with the engine's exact error texts.

#include "DatabaseError.h"
#include "DateValue.h"
#include "Field.h"
#include "Session.h"
#include "Table.h"
#include "TableFixture.h"
#include "TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Compared as whole strings, so any change of wording in the tables breaks these tests. Which text
// applies is part of what is tested: on a closed table, moving and editing give the closed text,
// while post and assignment give the edit-mode one.
const QString kClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
const QString kNotEditing = QStringLiteral("Dataset not in edit or insert mode");
const QString kEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");

// Runs the call and returns the kind of the NidoraError it throws, or an empty string when nothing
// is thrown. Other exception types pass through to the test runner. smallIntRange reads the empty
// result as "accepted", so the call must not swallow its own errors.
QString kindOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const NidoraError &error) {
        return QString::fromLatin1(error.kind());
    }
    return QString();
}

} // namespace

// Qt Test runs init and cleanup around each test, and around each row of a data-driven one, so a
// test may change or delete records without affecting the next. A slot ending in _data supplies
// the rows for the slot of the same name.
class TestTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openPositionsOnFirstRecord();
    void openFilteredStartsOnFirstAccepted();
    void openNeedsActiveSession();
    void closedTable_data();
    void closedTable();
    void closeEndsAccess();
    void postOutsideEditRaises();
    void editOnEmptyTableInserts();
    void editWhileEditingDoesNothing();
    void editChangesCurrentRecord();
    void insertStartsEmptyRecord();
    void insertChecksBrowseModeFirst();
    void cancel();
    void deleteInEditCancels();
    void deleteOnEmptyTableRaises();
    void deleteMovesToNextRecord();
    void browseModeCheckPostsOnlyWhenModified();
    void movingChecksBrowseMode();
    void setFilteredRerunsFilterFromTop();
    void setFilteredChecksBrowseMode();
    void setFilteredOnClosedTableOnlyRecordsFlag();
    void filterHandlerSeesExaminedRecord();
    void postedRecordLeavingFilter();
    void fieldValues();
    void assignOutsideEditRaises();
    void stringCutToSize();
    void smallIntRange_data();
    void smallIntRange();
    void dateKeepsTheDay();
    void longMemoRoundTrips();
    void stateSignals();

private:
    std::unique_ptr<Table> makeTable(const TableDef &def);
    // With the default of five rows, Numero runs from 1 to 5 and the first Testo is "riga 1"; the
    // numbers expected throughout the tests depend on that.
    std::unique_ptr<Table> openTable(int rows = 5);

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<Session> m_session;
};

void TestTable::init()
{
    // The folder comes before the session and the tables, because a table's file is looked for in
    // the working directory in force when the table is opened.
    m_dir = std::make_unique<TempWorkDir>();
    m_session = std::make_unique<Session>(QStringLiteral("Nidora"));
    m_session->setActive(true);
}

void TestTable::cleanup()
{
    // Tables are locals of the tests and are already destroyed here, so none outlives the session
    // it points to. The folder goes last, after everything that may have used its files.
    m_session.reset();
    m_dir.reset();
}

std::unique_ptr<Table> TestTable::makeTable(const TableDef &def)
{
    // The table receives a plain pointer to the session, so a table made here must be destroyed
    // before cleanup resets m_session.
    return std::make_unique<Table>(m_session.get(), def);
}

std::unique_ptr<Table> TestTable::openTable(int rows)
{
    auto table = makeTable(sampleTable(rows));
    table->open();
    return table;
}

void TestTable::openPositionsOnFirstRecord()
{
    auto t = openTable();
    QCOMPARE(t->state(), Table::Browse);
    // Positions count from 0 while Numero counts from 1, so record 0 holds Numero 1 and a later
    // moveTo(2) lands on Numero 3.
    QCOMPARE(t->recNo(), 0);
    QCOMPARE(t->recordCount(), 5);
    QCOMPARE(t->fieldByName(QStringLiteral("Numero"))->asInteger(), 1);
    QVERIFY(!t->eof());
}

void TestTable::openFilteredStartsOnFirstAccepted()
{
    TableDef def = sampleTable();
    // The flag makes open itself apply the filter, so the handler has to be set before open. Of
    // the five rows, 1 and 2 are refused, and the table must start on 3 rather than on the first
    // stored record.
    def.filteredAtOpen = true;
    auto t = makeTable(def);
    t->setFilterHandler([](Table &table, bool &accept) {
        accept = table.fieldByName(QStringLiteral("Numero"))->asInteger() >= 3;
    });
    t->open();
    QVERIFY(t->filtered());
    QCOMPARE(reachable(*t), (QList<int>{3, 4, 5}));
    QCOMPARE(t->fieldByName(QStringLiteral("Numero"))->asInteger(), 3);
}

void TestTable::openNeedsActiveSession()
{
    // The session is switched off before the table is made. The open has to fail before it creates
    // anything, which is why the test also checks that prove.db does not exist.
    m_session->setActive(false);
    auto t = makeTable(sampleTable());
    const QString error = errorOf([&] { t->open(); });
    QVERIFY2(error.contains(QStringLiteral("prove.db")), qPrintable(error));
    QCOMPARE(t->state(), Table::Inactive);
    QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("prove.db"))));
}

void TestTable::closedTable_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("error");
    QTest::newRow("edit") << "edit" << kClosed;
    QTest::newRow("insert") << "insert" << kClosed;
    QTest::newRow("append") << "append" << kClosed;
    QTest::newRow("delete") << "delete" << kClosed;
    QTest::newRow("first") << "first" << kClosed;
    QTest::newRow("next") << "next" << kClosed;
    // Post and assignment look at the edit state rather than at whether the table is open, so a
    // closed table gives them the same text as a browsing one.
    QTest::newRow("post") << "post" << kNotEditing;
    QTest::newRow("assign") << "assign" << kNotEditing;
    // An empty error means that the operation must be accepted without complaint and leave the
    // table closed.
    QTest::newRow("cancel") << "cancel" << QString();
    QTest::newRow("browse-mode check") << "check" << QString();
    QTest::newRow("close") << "close" << QString();
    QTest::newRow("set filtered") << "filter" << QString();
}

void TestTable::closedTable()
{
    QFETCH(QString, operation);
    QFETCH(QString, error);
    auto t = makeTable(sampleTable());
    // Data rows can carry the operation's name but not the call, so the name picks a lambda here.
    // A row whose name is not in the map gets an empty std::function, and calling that throws
    // std::bad_function_call, so a new row needs its entry here as well.
    const QMap<QString, std::function<void()>> operations{
        {"edit", [&] { t->edit(); }},
        {"insert", [&] { t->insert(); }},
        {"append", [&] { t->append(); }},
        {"delete", [&] { t->remove(); }},
        {"first", [&] { t->first(); }},
        {"next", [&] { t->next(); }},
        {"post", [&] { t->post(); }},
        {"assign", [&] { t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("x")); }},
        {"cancel", [&] { t->cancel(); }},
        {"check", [&] { t->checkBrowseMode(); }},
        {"close", [&] { t->close(); }},
        {"filter", [&] { t->setFiltered(true); }},
    };
    QCOMPARE(errorOf(operations.value(operation)), error);
    // The operation runs a second time to get the error's kind. It must therefore fail the same
    // way twice, without leaving the table in another state.
    if (!error.isEmpty())
        QCOMPARE(kindOf(operations.value(operation)), QStringLiteral("EDatabaseError"));
    QCOMPARE(t->state(), Table::Inactive);
}

void TestTable::closeEndsAccess()
{
    auto t = openTable();
    t->edit();
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("mai salvato"));
    // Closing during an edit drops the pending text instead of posting it. The fields then read as
    // null, and after reopening the stored "riga 1" is back.
    t->close();
    QCOMPARE(t->state(), Table::Inactive);
    QVERIFY(t->fieldByName(QStringLiteral("Testo"))->isNull());
    t->open();
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("riga 1"));
}

void TestTable::postOutsideEditRaises()
{
    auto t = openTable();
    QCOMPARE(errorOf([&] { t->post(); }), kNotEditing);
    // An edit without changes can still be posted. That ends the edit state, so the second post
    // fails exactly like one on a freshly opened table.
    t->edit();
    t->post();
    QCOMPARE(errorOf([&] { t->post(); }), kNotEditing);
    QCOMPARE(t->state(), Table::Browse);
}

void TestTable::editOnEmptyTableInserts()
{
    auto t = openTable(0);
    QVERIFY(t->isEmpty());
    // There is no record to edit, so edit turns into an insert. The post then creates the record,
    // taking the count from 0 to 1.
    t->edit();
    QCOMPARE(t->state(), Table::Insert);
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("il primo"));
    t->post();
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(t->recordCount(), 1);

    // Reopening reads the file again, which shows that the record was stored and not just kept in
    // memory.
    t->close();
    t->open();
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("il primo"));
}

void TestTable::editWhileEditingDoesNothing()
{
    auto t = openTable();
    Field *testo = t->fieldByName(QStringLiteral("Testo"));
    t->edit();
    testo->setAsString(QStringLiteral("in corso"));
    // If this second edit started afresh, it would reload the stored record, losing "in corso" and
    // the modified flag.
    t->edit();
    QCOMPARE(t->state(), Table::Edit);
    QCOMPARE(testo->asString(), QStringLiteral("in corso"));
    QVERIFY(t->modified());

    t->cancel();
    t->insert();
    testo->setAsString(QStringLiteral("nuovo"));
    // The same holds during an insert: edit must neither change the state to Edit nor replace the
    // new record's values with those of a stored one.
    t->edit();
    QCOMPARE(t->state(), Table::Insert);
    QCOMPARE(testo->asString(), QStringLiteral("nuovo"));
}

void TestTable::editChangesCurrentRecord()
{
    auto t = openTable();
    t->moveTo(2);
    t->edit();
    QCOMPARE(t->state(), Table::Edit);
    QCOMPARE(t->fieldByName(QStringLiteral("Numero"))->asInteger(), 3);
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("terza"));
    t->post();
    QCOMPARE(t->recNo(), 2);
    QCOMPARE(t->recordCount(), 5);

    t->close();
    t->open();
    t->moveTo(2);
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("terza"));
    // The neighbouring record is read as well, to show that the post wrote to the record at
    // position 2 and left the others alone.
    t->moveTo(1);
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("riga 2"));
}

void TestTable::insertStartsEmptyRecord()
{
    auto t = openTable();
    // The insert starts from a record that has values, so anything carried over into the new
    // record would show up as a field that is not null.
    t->moveTo(1);
    t->insert();
    QCOMPARE(t->state(), Table::Insert);
    for (int i = 0; i < t->fieldCount(); ++i)
        QVERIFY2(t->field(i)->isNull(), qPrintable(t->field(i)->fieldName()));
    t->fieldByName(QStringLiteral("Numero"))->setAsInteger(6);
    t->post();
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(t->recordCount(), 6);
    // After the post the new record is the current one, not the record at which the insert began.
    QCOMPARE(t->fieldByName(QStringLiteral("Numero"))->asInteger(), 6);

    t->close();
    t->open();
    QCOMPARE(t->recordCount(), 6);
}

void TestTable::insertChecksBrowseModeFirst()
{
    auto t = openTable();
    t->edit();
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("salvato prima"));
    // The pending edit is modified, so insert posts it before starting the new record. The cancel
    // that follows drops just the new record: the count stays 5, and "salvato prima" is found in
    // the file after reopening.
    t->insert();
    QCOMPARE(t->state(), Table::Insert);
    t->cancel();
    QCOMPARE(t->recordCount(), 5);

    t->close();
    t->open();
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("salvato prima"));
}

void TestTable::cancel()
{
    auto t = openTable();
    Field *testo = t->fieldByName(QStringLiteral("Testo"));

    t->cancel(); // in browse: nothing
    QCOMPARE(t->state(), Table::Browse);

    t->edit();
    testo->setAsString(QStringLiteral("annullato"));
    t->cancel();
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(testo->asString(), QStringLiteral("riga 1"));

    t->insert();
    testo->setAsString(QStringLiteral("sparisce"));
    t->cancel();
    QCOMPARE(t->recordCount(), 5);
    // Cancelling an insert returns to the record that was current before it, here the first.
    QCOMPARE(testo->asString(), QStringLiteral("riga 1"));

    t->close();
    t->open();
    QCOMPARE(t->recordCount(), 5);
    QCOMPARE(testo->asString(), QStringLiteral("riga 1"));
}

void TestTable::deleteInEditCancels()
{
    auto t = openTable();
    t->edit();
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("x"));
    // In Edit state, remove acts as a cancel: it drops the typed text and keeps the stored record,
    // so all five remain. Deleting for real needs the table to be in Browse.
    t->remove();
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(t->recordCount(), 5);
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("riga 1"));

    // During an insert the new record was never stored, so dropping it also leaves the count at 5.
    t->insert();
    t->remove();
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(t->recordCount(), 5);
}

void TestTable::deleteOnEmptyTableRaises()
{
    auto t = openTable(0);
    QCOMPARE(errorOf([&] { t->remove(); }), kEmpty);
    QCOMPARE(kindOf([&] { t->remove(); }), QStringLiteral("EDatabaseError"));
    QCOMPARE(t->state(), Table::Browse);
}

void TestTable::deleteMovesToNextRecord()
{
    auto t = openTable();
    Field *numero = t->fieldByName(QStringLiteral("Numero"));
    // Position 1 holds Numero 2. Once it is deleted, Numero 3 moves into that position and becomes
    // current. The check after reachable also relies on that helper putting the position back
    // where it was.
    t->moveTo(1);
    t->remove();
    QCOMPARE(reachable(*t), (QList<int>{1, 3, 4, 5}));
    QCOMPARE(numero->asInteger(), 3);

    t->last();
    t->remove();
    QCOMPARE(numero->asInteger(), 4); // the new last record

    t->close();
    t->open();
    QCOMPARE(reachable(*t), (QList<int>{1, 3, 4}));
    // Each remove deletes one stored record, so the loop ends when none is left. The table stays
    // open in Browse, but its fields are null and a further delete raises the empty-dataset error.
    while (!t->isEmpty())
        t->remove();
    QVERIFY(t->fieldByName(QStringLiteral("Numero"))->isNull());
    QCOMPARE(errorOf([&] { t->remove(); }), kEmpty);
}

// An unmodified edit is cancelled, so nothing is written: the check succeeds
// even when the file cannot be written. A modified one is posted.
void TestTable::browseModeCheckPostsOnlyWhenModified()
{
    auto t = openTable();
    const QString path = m_dir->file(QStringLiteral("prove.db"));
    // The file loses its write permission while the table is open, so from here a check that tried
    // to write would fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    t->edit();
    t->checkBrowseMode();
    QCOMPARE(t->state(), Table::Browse);

    t->edit();
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("modificato"));
    // The failed post leaves the table in Edit with the text still pending. That is what lets the
    // same check succeed below, once the file is writable again, without typing anything twice.
    QVERIFY(!errorOf([&] { t->checkBrowseMode(); }).isEmpty());
    QCOMPARE(t->state(), Table::Edit);

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    t->checkBrowseMode();
    QCOMPARE(t->state(), Table::Browse);
    t->close();
    t->open();
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("modificato"));
}

void TestTable::movingChecksBrowseMode()
{
    auto t = openTable();
    t->edit();
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("spostato"));
    // The move first posts the modified record and then goes on to Numero 2. Going back to the
    // first record shows that the text was kept.
    t->next();
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(t->fieldByName(QStringLiteral("Numero"))->asInteger(), 2);
    t->first();
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("spostato"));

    t->last();
    // A next on the last record sets eof but leaves that record current, so the fields still read
    // 5.
    t->next();
    QVERIFY(t->eof());
    QCOMPARE(t->fieldByName(QStringLiteral("Numero"))->asInteger(), 5);
}

// Setting the flag to the value it already has moves back to the first
// accepted record and asks the filter about every record again.
void TestTable::setFilteredRerunsFilterFromTop()
{
    auto t = openTable();
    // The handler captures both variables by reference, so the test can move the threshold or
    // reset the count without setting a new handler.
    int from = 2;
    int calls = 0;
    t->setFilterHandler([&](Table &table, bool &accept) {
        ++calls;
        accept = table.fieldByName(QStringLiteral("Numero"))->asInteger() >= from;
    });
    Field *numero = t->fieldByName(QStringLiteral("Numero"));

    t->setFiltered(true);
    QCOMPARE(reachable(*t), (QList<int>{2, 3, 4, 5}));
    QCOMPARE(numero->asInteger(), 2);
    t->last();
    QCOMPARE(numero->asInteger(), 5);

    from = 4;
    calls = 0;
    t->setFiltered(true);
    // One call for each of the five stored records, refused ones included. The count is compared
    // before reachable is called, so that helper cannot affect it.
    QCOMPARE(calls, 5);
    QCOMPARE(reachable(*t), (QList<int>{4, 5}));
    // Positions count accepted records: with the threshold at 4, Numero 4 is at position 0
    // although it is stored fourth.
    QCOMPARE(t->recNo(), 0);
    QCOMPARE(numero->asInteger(), 4);

    t->last();
    t->setFiltered(false);
    QCOMPARE(t->recordCount(), 5);
    QCOMPARE(numero->asInteger(), 1);

    // No row reaches 6, so a filtered table without accepted records behaves like an empty one:
    // eof is set, fields are null and edit starts an insert.
    from = 6;
    t->setFiltered(true);
    QVERIFY(t->isEmpty());
    QVERIFY(t->eof());
    QVERIFY(numero->isNull());
    t->edit();
    QCOMPARE(t->state(), Table::Insert);
}

void TestTable::setFilteredChecksBrowseMode()
{
    auto t = openTable();
    // The handler leaves accept as it was passed in, which is true, so all five records stay and
    // position 3 is the same record before and after filtering.
    t->setFilterHandler([](Table &, bool &) {});
    t->moveTo(3);
    t->edit();
    t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("filtrato"));
    t->setFiltered(true);
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(t->recNo(), 0);
    t->moveTo(3);
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("filtrato"));
}

void TestTable::setFilteredOnClosedTableOnlyRecordsFlag()
{
    auto t = makeTable(sampleTable());
    int calls = 0;
    t->setFilterHandler([&](Table &table, bool &accept) {
        ++calls;
        accept = table.fieldByName(QStringLiteral("Numero"))->asInteger() == 5;
    });
    // On a closed table there are no records to examine, so the handler must not run yet. The
    // stored flag takes effect at open, which then accepts Numero 5 alone.
    t->setFiltered(true);
    QVERIFY(t->filtered());
    QCOMPARE(calls, 0);
    QCOMPARE(t->state(), Table::Inactive);
    t->open();
    QCOMPARE(reachable(*t), QList<int>{5});
}

void TestTable::filterHandlerSeesExaminedRecord()
{
    auto t = openTable();
    QList<int> seen;
    QList<bool> startedTrue;
    Table *handed = nullptr;
    // While the handler runs, the fields of the table it is given read the record under
    // examination, not the current one. The lists record the order of the calls and the value
    // accept had on entry, before the handler overwrites it.
    t->setFilterHandler([&](Table &table, bool &accept) {
        handed = &table;
        startedTrue << accept;
        seen << table.fieldByName(QStringLiteral("Numero"))->asInteger();
        accept = seen.last() % 2 == 1;
    });
    t->setFiltered(true);
    QCOMPARE(handed, t.get());
    QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(!startedTrue.contains(false));
    QCOMPARE(reachable(*t), (QList<int>{1, 3, 5}));
    // Outside the filter the fields read the current record again.
    QCOMPARE(t->fieldByName(QStringLiteral("Numero"))->asInteger(), 1);
}

void TestTable::postedRecordLeavingFilter()
{
    auto t = openTable();
    t->setFilterHandler([](Table &table, bool &accept) {
        accept = table.fieldByName(QStringLiteral("Numero"))->asInteger() < 10;
    });
    t->setFiltered(true);
    t->moveTo(1);
    t->edit();
    t->fieldByName(QStringLiteral("Numero"))->setAsInteger(20);
    t->post();
    QCOMPARE(reachable(*t), (QList<int>{1, 3, 4, 5}));
    // The edited record has left the filter, so another must become current. Which one is left
    // open; the position just has to lie within the four that remain.
    QVERIFY(t->recNo() >= 0 && t->recNo() < 4);
    t->setFiltered(false);
    // Without the filter, 20 is still in second place: changing a record does not move it.
    QCOMPARE(reachable(*t), (QList<int>{1, 20, 3, 4, 5}));
}

void TestTable::fieldValues()
{
    auto t = openTable();
    Field *numero = t->fieldByName(QStringLiteral("Numero"));
    Field *testo = t->fieldByName(QStringLiteral("Testo"));
    Field *nota = t->fieldByName(QStringLiteral("Nota"));
    Field *giorno = t->fieldByName(QStringLiteral("Giorno"));
    QCOMPARE(numero->asInteger(), 1);
    QCOMPARE(testo->asString(), QStringLiteral("riga 1"));
    QCOMPARE(giorno->asDate(), QDate(2011, 3, 1));
    // Date values count days from 30/12/1899. 1 January 2011 is 40544, and the 31 days of January
    // plus the 28 of February bring 1 March to 40603.
    QCOMPARE(giorno->asDateValue(), 40603.0);
    QVERIFY(nota->isNull());
    QCOMPARE(nota->asString(), QString());

    QCOMPARE(t->findField(QStringLiteral("numero")), numero); // names ignore case
    // findField returns null for an unknown name, while fieldByName raises an error.
    QVERIFY(!t->findField(QStringLiteral("Manca")));
    QVERIFY(!errorOf([&] { t->fieldByName(QStringLiteral("Manca")); }).isEmpty());

    t->edit();
    giorno->clear();
    numero->clear();
    QCOMPARE(giorno->asDateValue(), 0.0); // an empty date reads as 30/12/1899
    QCOMPARE(numero->asInteger(), 0);
    t->post();
    t->close();
    t->open();
    // The Field pointers taken at the start are still used after closing and reopening, so the
    // table has to keep its field objects for as long as it lives.
    QCOMPARE(giorno->asDateValue(), 0.0);
    QVERIFY(giorno->isNull());
}

void TestTable::assignOutsideEditRaises()
{
    auto t = openTable();
    QCOMPARE(errorOf([&] { t->fieldByName(QStringLiteral("Testo"))->setAsString(QStringLiteral("x")); }),
             kNotEditing);
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), QStringLiteral("riga 1"));
}

void TestTable::stringCutToSize()
{
    auto t = openTable();
    const QString sixty = QStringLiteral("Ecografia morfologica del secondo trimestre, ospedale civile");
    // Guards the test data: the text must be longer than the field's 50 characters, or the cut
    // would not be exercised.
    QCOMPARE(sixty.size(), 60);
    t->edit();
    t->fieldByName(QStringLiteral("Testo"))->setAsString(sixty);
    // The cut happens on assignment, before any post, so the user sees the same text that will be
    // stored.
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), sixty.left(50));
    t->post();
    t->close();
    t->open();
    QCOMPARE(t->fieldByName(QStringLiteral("Testo"))->asString(), sixty.left(50));
}

void TestTable::smallIntRange_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    // The range is that of a signed 16-bit integer, -32768 to 32767. The rows take each limit and
    // the first value beyond it.
    QTest::newRow("largest") << 32767 << true;
    QTest::newRow("smallest") << -32768 << true;
    QTest::newRow("above") << 32768 << false;
    QTest::newRow("below") << -32769 << false;
}

void TestTable::smallIntRange()
{
    QFETCH(int, value);
    QFETCH(bool, accepted);
    auto t = openTable();
    Field *numero = t->fieldByName(QStringLiteral("Numero"));
    t->edit();
    const QString kind = kindOf([&] { numero->setAsInteger(value); });
    QCOMPARE(kind.isEmpty(), accepted);
    if (!accepted) {
        QCOMPARE(kind, QStringLiteral("EConvertError"));
        // A refused value must leave the old one in place, not a wrapped or clipped number.
        QCOMPARE(numero->asInteger(), 1);
        return;
    }
    t->post();
    t->close();
    t->open();
    QCOMPARE(numero->asInteger(), value);
}

void TestTable::dateKeepsTheDay()
{
    auto t = openTable();
    Field *giorno = t->fieldByName(QStringLiteral("Giorno"));
    t->edit();
    // The fraction is the time of day: 0.75 of 24 hours is 18:00. The field keeps the whole days,
    // 40603.
    giorno->setAsDateValue(40603.75); // 1 March 2011, 18:00
    QCOMPARE(giorno->asDateValue(), 40603.0);
    QCOMPARE(giorno->asDate(), QDate(2011, 3, 1));
    // One minute before midnight, the day must be cut down rather than rounded, or this would
    // become 1 January 2101.
    giorno->setValue(QDateTime(QDate(2100, 12, 31), QTime(23, 59)));
    QCOMPARE(giorno->asDate(), QDate(2100, 12, 31));
    t->post();
    t->close();
    t->open();
    QCOMPARE(giorno->asDate(), QDate(2100, 12, 31));
    QCOMPARE(giorno->asDateValue(), DateValue::fromDate(QDate(2100, 12, 31)));
}

void TestTable::longMemoRoundTrips()
{
    // Every kind of character the user may type or paste: accents, line
    // breaks of both kinds, tabs, characters outside the basic plane.
    QString memo;
    const QString pieces[] = {QStringLiteral("Perché "), QStringLiteral("più\n"), QStringLiteral("città\r\n"),
                              QStringLiteral("\t«virgolette» "), QStringLiteral("\U0001F476 "),
                              QStringLiteral("x")};
    for (int i = 0; memo.size() < 100000; ++i)
        memo += pieces[i % 6];
    memo.truncate(100000);
    // The length counts UTF-16 units, and the emoji takes two. If the cut falls between them, a
    // lone high surrogate is left, which cannot survive conversion to UTF-8. Replacing it with one
    // ordinary letter keeps the length at 100000.
    if (memo.at(memo.size() - 1).isHighSurrogate())
        memo[memo.size() - 1] = QLatin1Char('y');
    QCOMPARE(memo.size(), 100000);

    auto t = openTable();
    t->edit();
    t->fieldByName(QStringLiteral("Nota"))->setAsString(memo);
    t->post();
    QCOMPARE(t->fieldByName(QStringLiteral("Nota"))->asString(), memo);

    // A second table reads the file on its own, so the comparison does not depend on what the
    // first one holds in memory.
    Table other(m_session.get(), sampleTable());
    other.open();
    QCOMPARE(other.fieldByName(QStringLiteral("Nota"))->asString(), memo);
    t->close();
    t->open();
    QCOMPARE(t->fieldByName(QStringLiteral("Nota"))->asString(), memo);
}

void TestTable::stateSignals()
{
    auto t = makeTable(sampleTable());
    QSignalSpy states(t.get(), &Table::stateChanged);
    QList<Table::State> seen;
    // The state is read while the signal is being delivered, so the table must set its new state
    // before emitting. Each of the six calls below has to give exactly one change.
    connect(t.get(), &Table::stateChanged, this, [&] { seen << t->state(); });
    t->open();
    t->edit();
    t->post();
    t->insert();
    t->cancel();
    t->close();
    QCOMPARE(seen, (QList<Table::State>{Table::Browse, Table::Edit, Table::Browse, Table::Insert,
                                        Table::Browse, Table::Inactive}));
}

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
