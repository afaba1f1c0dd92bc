// The item model over a table: rows and the pending new row, what the cells
// and headers show, typed values going through the table, and a model that
// stays consistent (QAbstractItemModelTester) through every table operation.
#include "DataSource.h"
#include "DiaryTable.h"
#include "DatabaseError.h"
#include "DateFormat.h"
#include "Field.h"
#include "Session.h"
#include "Table.h"
#include "TableModel.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Each test drives a real table through its own calls or through the model, then compares what the
// model reports: rows, cell text, header roles, current row and signals. init() builds a fresh
// chain before every test function and every data row: a table in a temporary folder, a data
// source over it and the model over that, with three records and the cursor on the first. Tests
// can therefore rely on "primo", "secondo" and "terzo" standing at rows 0, 1 and 2, and may leave
// the table in any state. texts() is the usual probe, reading the rows back through the model and
// not from the table.
class TestTableModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsFollowEveryOperation();
    void pendingRowStandsWhereTheTablePutsIt_data();
    void pendingRowStandsWhereTheTablePutsIt();
    void indicatorShowsTheRecordState();
    void cellsAndHeaders();
    void columnsDefaultToEveryField();
    void typedText_data();
    void typedText();
    void typingPutsTheRecordIntoEdit();
    void movingFollowsTheRecordAfterAReorder();
    void fieldChangeRepaintsOnlyItsCell();
    void oneRecordChangeTellsItsRows_data();
    void oneRecordChangeTellsItsRows();

private:
    void addRecord(const QDate &date, const QString &text, int count = 0);
    QStringList texts() const; // column "Testo", top to bottom

    // Declared in the order they are built, since each of the table, source, model and tester is
    // given a raw pointer to an earlier one. Keep init() and cleanup() in step with this order.
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Table> m_table;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<TableModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestTableModel::init()
{
    // The format is shared by the whole program and cellsAndHeaders() changes it, so it is set
    // again before each test.
    DateFormat::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    m_dir = std::make_unique<TempWorkDir>();
    m_session = std::make_unique<Session>(QStringLiteral("Nidora"));
    m_session->setActive(true);
    m_table = std::make_unique<Table>(m_session.get(), diaryDef(10));
    m_source = std::make_unique<DataSource>(m_table.get());
    m_model = std::make_unique<TableModel>();
    // The model is connected and gets its columns while the table is still closed, so the opening
    // and the three appended records already reach it as table events.
    m_model->setDataSource(m_source.get());
    m_model->setColumns({{QStringLiteral("Data"), QStringLiteral("Data")},
                         {QStringLiteral("Testo"), QStringLiteral("Descrizione"), Qt::AlignCenter},
                         {QStringLiteral("Conta"), QStringLiteral("N.")}});
    // Attached before the table opens, so the tester also watches the opening and the first
    // records. In QtTest mode an inconsistency it finds fails the test that is running.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_table->open();
    addRecord(QDate(2011, 3, 5), QStringLiteral("primo"), 1);
    addRecord(QDate(2011, 4, 1), QStringLiteral("secondo"), 2);
    addRecord(QDate(2011, 5, 9), QStringLiteral("terzo"), 3);
    // Appending leaves the cursor on the last record added; tests that do not move first count on
    // row 0.
    m_table->first();
}

void TestTableModel::cleanup()
{
    // Reverse of the order in init(): each object goes before the one it points to, and the folder
    // goes last, when the table and session that worked in it are gone.
    m_tester.reset();
    m_model.reset();
    m_source.reset();
    m_table.reset();
    m_session.reset();
    m_dir.reset();
}

void TestTableModel::addRecord(const QDate &date, const QString &text, int count)
{
    // Fields are addressed by position: 0 is the date, 1 the text, 2 the count. The record is
    // posted at once, so the table is back out of insert state when this returns.
    m_table->append();
    m_table->field(0)->setValue(date);
    m_table->field(1)->setAsString(text);
    m_table->field(2)->setAsInteger(count);
    m_table->post();
}

QStringList TestTableModel::texts() const
{
    QStringList out;
    // Goes by the model's own row count, so a pending new row is listed too, as an empty string
    // until its text is set.
    for (int row = 0; row < m_model->rowCount(); ++row)
        out << m_model->index(row, 1).data().toString();
    return out;
}

void TestTableModel::rowsFollowEveryOperation()
{
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->columnCount(), 3);

    // A new record counts as a row before it is posted: 3 becomes 4, and cancelling takes it back
    // to 3.
    m_table->insert();
    QCOMPARE(m_model->rowCount(), 4);
    m_table->cancel();
    QCOMPARE(m_model->rowCount(), 3);

    // A new record lands in date order.
    m_table->insert();
    // 15 April falls between "secondo" (1 April) and "terzo" (9 May), so the posted record lands
    // at row 2 although it was started at row 0, and the current row goes with it.
    m_table->field(0)->setValue(QDate(2011, 4, 15));
    m_table->field(1)->setAsString(QStringLiteral("quarto"));
    m_table->post();
    QCOMPARE(texts(), (QStringList{"primo", "secondo", "quarto", "terzo"}));
    QCOMPARE(m_model->currentRow(), 2);

    // An edited date moves its record.
    m_table->moveTo(0);
    m_table->edit();
    // 2012 is later than every other date, so "primo" goes from the top to the bottom.
    m_table->field(0)->setValue(QDate(2012, 1, 1));
    m_table->post();
    QCOMPARE(texts(), (QStringList{"secondo", "quarto", "terzo", "primo"}));

    // Row 1 is "quarto" by now, after the two reorderings above.
    m_table->moveTo(1);
    m_table->remove();
    QCOMPARE(texts(), (QStringList{"secondo", "terzo", "primo"}));

    // The filter rejects the record whose count is 3, which is "terzo". Switching it off must
    // bring that record back.
    m_table->setFilterHandler([](Table &t, bool &accept) { accept = t.field(2)->asInteger() != 3; });
    m_table->setFiltered(true);
    QCOMPARE(texts(), (QStringList{"secondo", "primo"}));
    m_table->setFiltered(false);
    QCOMPARE(m_model->rowCount(), 3);

    // A closed table gives an empty model with no current row, not stale rows. Reopening finds the
    // three records left after the removal.
    m_table->close();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->currentRow(), -1);
    m_table->open();
    QCOMPARE(m_model->rowCount(), 3);
}

void TestTableModel::pendingRowStandsWhereTheTablePutsIt_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("pendingRow");
    // The test stands on row 1 first. Inserting takes that row and pushes "secondo" down to 2;
    // appending ignores the cursor and takes row 3, one past the last record.
    QTest::newRow("insert at the second row") << false << 1;
    QTest::newRow("append after the last row") << true << 3;
}

void TestTableModel::pendingRowStandsWhereTheTablePutsIt()
{
    QFETCH(bool, append);
    QFETCH(int, pendingRow);
    m_table->moveTo(1);
    if (append)
        m_table->append();
    else
        m_table->insert();
    QCOMPARE(m_model->rowCount(), 4);
    QCOMPARE(m_model->currentRow(), pendingRow);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(m_model->isPendingRow(row), row == pendingRow);
    // The pending row has no stored record behind it yet, so it maps to -1 and not to a table row.
    QCOMPARE(m_model->tableRow(pendingRow), -1);

    m_table->field(1)->setAsString(QStringLiteral("nuovo"));
    QStringList expected{"primo", "secondo", "terzo"};
    // The expected list is the three stored texts with the new one put in at the pending position:
    // for row 1 that gives primo, nuovo, secondo, terzo.
    expected.insert(pendingRow, QStringLiteral("nuovo"));
    QCOMPARE(texts(), expected);
    for (int row = 0; row < 4; ++row) {
        // Model row to table row and back must return the same row, above and below the pending
        // one. The pending row is left out because its table row is -1.
        if (row != pendingRow)
            QCOMPARE(m_model->modelRow(m_model->tableRow(row)), row);
    }
}

void TestTableModel::indicatorShowsTheRecordState()
{
    // Collects the state marker of each row from the vertical header, so one comparison also
    // proves that no second row carries a marker.
    auto indicators = [this] {
        QList<int> out;
        for (int row = 0; row < m_model->rowCount(); ++row)
            out << m_model->headerData(row, Qt::Vertical, TableModel::IndicatorRole).toInt();
        return out;
    };
    const int no = TableModel::NoIndicator;
    m_table->moveTo(1);
    QCOMPARE(indicators(), (QList<int>{no, TableModel::CurrentIndicator, no}));
    m_table->edit();
    QCOMPARE(indicators(), (QList<int>{no, TableModel::EditIndicator, no}));
    m_table->cancel();
    m_table->insert();
    // The marker belongs to the new row at 1; "secondo", pushed down to row 2, loses it.
    QCOMPARE(indicators(), (QList<int>{no, TableModel::InsertIndicator, no, no}));
    // The header shows no text of its own. The base class would give the row number here.
    QCOMPARE(m_model->headerData(0, Qt::Vertical).toString(), QString());
}

void TestTableModel::cellsAndHeaders()
{
    QCOMPARE(m_model->index(0, 0).data().toString(), QStringLiteral("05/03/2011"));
    QCOMPARE(m_model->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("05/03/2011"));
    QCOMPARE(m_model->index(2, 2).data().toString(), QStringLiteral("3"));
    // Only the horizontal part is compared; the mask drops whatever vertical flag the model adds.
    QCOMPARE(m_model->index(2, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    // The centring given for this column in init() applies to its title alone: the cells stay
    // left-aligned, while the header check below expects the centre.
    QCOMPARE(m_model->index(2, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    QVERIFY(m_model->index(0, 1).flags() & Qt::ItemIsEditable);

    QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrizione"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));

    // An empty date shows nothing, not day zero.
    m_table->insert();
    // The cursor is still on the first record, so the pending row stands at row 0 and this is its
    // unset date.
    QCOMPARE(m_model->index(0, 0).data().toString(), QString());

    // The date column follows the program-wide format.
    m_table->cancel();
    // The new row is cancelled first so that row 0 is "primo" again. Nothing is called on the
    // model after the change, so the cell has to take up the new format when it is read.
    DateFormat::setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    QCOMPARE(m_model->index(0, 0).data().toString(), QStringLiteral("2011/03/05"));
}

void TestTableModel::columnsDefaultToEveryField()
{
    // An empty list means one column for each field, titled with the field's name: the third title
    // becomes "Conta" where init() had "N.".
    m_model->setColumns({});
    QCOMPARE(m_model->columnCount(), 3);
    QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Conta"));
    QCOMPARE(m_model->index(1, 1).data().toString(), QStringLiteral("secondo"));
}

void TestTableModel::typedText_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("stored"); // invalid: refused
    // This column decides the outcome: typedText() expects a refusal when it is filled and
    // acceptance when it is empty. The message is compared in full, so changing its wording in the
    // program breaks these rows.
    QTest::addColumn<QString>("error");

    QTest::newRow("date") << 0 << "06/03/2011" << QVariant(QDate(2011, 3, 6)) << QString();
    // Accepted, although the stored value is invalid: blank text clears the date, and the field
    // then reads back as no value.
    QTest::newRow("empty date") << 0 << " " << QVariant() << QString();
    // Every form the date pickers take; what is not typed comes from the
    // date the cell held (the second record's).
    QTest::newRow("dots, one-digit day and month") << 0 << "5.6.2027" << QVariant(QDate(2027, 6, 5)) << QString();
    // A two-digit year can fall in either century: 27 is read as 2027, and 99 further down as
    // 1999.
    QTest::newRow("hyphens, two-digit year") << 0 << "15-6-27" << QVariant(QDate(2027, 6, 15)) << QString();
    QTest::newRow("slashes, one-digit day and month") << 0 << "1/1/2027" << QVariant(QDate(2027, 1, 1)) << QString();
    QTest::newRow("spaces around") << 0 << "  9 10 2026 " << QVariant(QDate(2026, 10, 9)) << QString();
    QTest::newRow("bare digits") << 0 << "15062027" << QVariant(QDate(2027, 6, 15)) << QString();
    QTest::newRow("year of the last century") << 0 << "1/2/99" << QVariant(QDate(1999, 2, 1)) << QString();
    // The second record holds 1 April 2011, so "20/5" borrows only the year, and "28" below
    // borrows both month and year, giving 28 April 2011.
    QTest::newRow("day and month, year held") << 0 << "20/5" << QVariant(QDate(2011, 5, 20)) << QString();
    QTest::newRow("day alone") << 0 << "28" << QVariant(QDate(2011, 4, 28)) << QString();
    // An impossible day is refused, not carried over into March, and the message quotes the text
    // exactly as typed.
    QTest::newRow("no such day") << 0 << "31/02/2025" << QVariant()
                                 << "Data inesistente: \"31/02/2025\". Scrivi giorno, mese e anno, per esempio 15/06/2027.";
    QTest::newRow("29 February of a common year") << 0 << "29.2.2027" << QVariant()
                                 << "Data inesistente: \"29.2.2027\". Scrivi giorno, mese e anno, per esempio 15/06/2027.";
    QTest::newRow("month 13") << 0 << "10/13/2027" << QVariant()
                              << "Data inesistente: \"10/13/2027\". Scrivi giorno, mese e anno, per esempio 15/06/2027.";
    QTest::newRow("before the pickers' range") << 0 << "01/01/1700" << QVariant()
                              << "Data inesistente: \"01/01/1700\". Scrivi giorno, mese e anno, per esempio 15/06/2027.";
    QTest::newRow("not a date") << 0 << "abc" << QVariant()
                                << "Data inesistente: \"abc\". Scrivi giorno, mese e anno, per esempio 15/06/2027.";
    QTest::newRow("more after the year") << 0 << "2027-06-15" << QVariant()
                                << "Data inesistente: \"2027-06-15\". Scrivi giorno, mese e anno, per esempio 15/06/2027.";
    QTest::newRow("letters after the date") << 0 << "5/6/2027 ore 9" << QVariant()
                                << "Data inesistente: \"5/6/2027 ore 9\". Scrivi giorno, mese e anno, per esempio 15/06/2027.";
    // Too long a text is shortened without an error, unlike a bad date or number: "dodici let" is
    // the first ten characters.
    QTest::newRow("text cut to its size") << 1 << "dodici lettere" << QVariant("dodici let") << QString();
    // The lowest value allowed, which must pass; 32768 below is one above the highest, 32767, and
    // must not.
    QTest::newRow("integer") << 2 << "-32768" << QVariant(-32768) << QString();
    QTest::newRow("not an integer") << 2 << "abc" << QVariant() << "'abc' is not a valid integer value";
    QTest::newRow("too large") << 2 << "32768" << QVariant()
                               << "32768 is not a valid value for field 'Conta'. "
                                  "The allowed range is -32768 to 32767";
}

void TestTableModel::typedText()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);
    QFETCH(QString, error);

    // Row 1 is edited while the cursor stands on row 0, so the test also shows whether the model
    // moves the table to the typed cell.
    const QModelIndex cell = m_model->index(1, column);
    const QVariant before = m_table->valueAt(1, column);
    // Both ways in are tried with the same text: setCellText() throws with the message, while
    // setData() reports the refusal by returning false.
    if (!error.isEmpty()) {
        try {
            m_model->setCellText(cell, text);
            QFAIL("the text was accepted");
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), error);
        }
        QVERIFY(!m_model->setData(cell, text));
        // A refused text must leave no trace: the cursor has not moved to row 1, the table is not
        // in edit state and the old value is still there.
        QCOMPARE(m_table->recNo(), 0);
        QCOMPARE(m_table->state(), Table::Browse);
        QCOMPARE(m_table->valueAt(1, column), before);
        return;
    }
    QVERIFY(m_model->setData(cell, text));
    QCOMPARE(m_table->state(), Table::Edit);
    // field() reads the current record, so this holds only if the cursor went to row 1. Accepted
    // text stays in the open edit until it is posted.
    QCOMPARE(m_table->field(column)->value(), stored);
    m_table->post();
    // Read again after posting, when a new date may have moved the record: 2027 puts "secondo"
    // below "terzo". The cursor has to stay with it.
    QCOMPARE(m_table->field(column)->value(), stored);
}

void TestTableModel::typingPutsTheRecordIntoEdit()
{
    // One call both moves the cursor from row 0 to row 2 and opens the edit there.
    m_model->beginEdit(2);
    QCOMPARE(m_table->recNo(), 2);
    QCOMPARE(m_table->state(), Table::Edit);
    // Typing on another row first leaves this one through the browse-mode check.
    m_model->setCellText(m_model->index(0, 1), QStringLiteral("uno"));
    QCOMPARE(m_table->recNo(), 0);
    QCOMPARE(m_table->state(), Table::Edit);
    QCOMPARE(m_model->index(0, 1).data().toString(), QStringLiteral("uno"));
    // The edit opened on row 2 changed nothing, so leaving it keeps the record's text and place.
    QCOMPARE(m_model->index(2, 1).data().toString(), QStringLiteral("terzo"));
}

void TestTableModel::movingFollowsTheRecordAfterAReorder()
{
    // "primo" gets a later date: posting it on the way to "secondo" moves it
    // below, and the move still ends on "secondo".
    m_model->setCellText(m_model->index(0, 0), QStringLiteral("01/01/2012"));
    // Row 1 is "secondo" when the move is asked for. Posting then reorders the rows to secondo,
    // terzo, primo, so the target must be kept as a record: going by the number 1 would end on
    // "terzo".
    m_model->moveToRow(1);
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(texts(), (QStringList{"secondo", "terzo", "primo"}));
    QCOMPARE(m_table->field(1)->asString(), QStringLiteral("secondo"));
    QCOMPARE(m_model->currentRow(), 0);

    // Leaving an untouched new row abandons it.
    m_table->insert();
    // With the pending row at 0 the model shows four rows and row 2 is "terzo". Once the new row
    // is gone "terzo" stands at row 1, and the move must still end there.
    m_model->moveToRow(2);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_table->field(1)->asString(), QStringLiteral("terzo"));
}

void TestTableModel::fieldChangeRepaintsOnlyItsCell()
{
    m_table->moveTo(1);
    m_table->edit();
    // Created after edit(), so that signals from entering the edit are not counted.
    QSignalSpy spy(m_model.get(), &QAbstractItemModel::dataChanged);
    m_table->field(1)->setAsString(QStringLiteral("due"));
    QCOMPARE(spy.count(), 1);
    // The first two arguments are the top-left and bottom-right corners of the changed area; both
    // being the same index means exactly one cell.
    QCOMPARE(spy.at(0).at(0).toModelIndex(), m_model->index(1, 1));
    QCOMPARE(spy.at(0).at(1).toModelIndex(), m_model->index(1, 1));
}

// One record deleted, added, moved or changed is told to the views as that
// row alone, never as a reset: a screen reader would read every cell again.
void TestTableModel::oneRecordChangeTellsItsRows_data()
{
    // Words run in order by the test, starting from row 1. A word that is not a command is a date
    // to put into the record.
    QTest::addColumn<QString>("operation");
    // The row signals expected, in order. A reset would be logged as well, so it fails every case;
    // changed data is not logged.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("rows"); // afterwards, top to bottom

    QTest::newRow("delete") << "delete" << QStringList{"removed 1-1"} << QStringList{"primo", "terzo"};
    QTest::newRow("new record pending") << "insert" << QStringList{"inserted 1-1"}
                                        << QStringList{"primo", "", "secondo", "terzo"};
    // Only the cancelling is listed, because the test forgets what the insert told when more steps
    // follow.
    QTest::newRow("new record abandoned") << "insert cancel" << QStringList{"removed 1-1"}
                                          << QStringList{"primo", "secondo", "terzo"};
    // The pending row stands at 1, but 15 April belongs after "secondo". It is told as a removal
    // at 1, then an insertion at 2, counted with the pending row already gone.
    QTest::newRow("new record posted further down")
        << "insert 15/04/2011 post" << QStringList{"removed 1-1", "inserted 2-2"}
        << QStringList{"primo", "secondo", "nuovo", "terzo"};
    // 20 March lies between "primo" and "secondo", just where the pending row stands, so no row
    // comes or goes.
    QTest::newRow("new record posted where it stood")
        << "insert 20/03/2011 post" << QStringList{} << QStringList{"primo", "nuovo", "secondo", "terzo"};
    // Qt counts a move's destination in the rows as they were before it: 3 means after the last
    // row, and "secondo" ends at row 2.
    QTest::newRow("edited date moves the record") << "edit 01/01/2012 post" << QStringList{"moved 1-1 to 3"}
                                                  << QStringList{"primo", "terzo", "secondo"};
    QTest::newRow("edited date moves it up") << "last edit 01/01/2010 post" << QStringList{"moved 2-2 to 0"}
                                             << QStringList{"terzo", "primo", "secondo"};
    QTest::newRow("edited in place") << "edit 02/04/2011 post" << QStringList{}
                                     << QStringList{"primo", "secondo", "terzo"};
    // Hiding "terzo" is told as one removed row, although a filter could affect any number of
    // them.
    QTest::newRow("filter hides one") << "filter" << QStringList{"removed 2-2"} << QStringList{"primo", "secondo"};
}

void TestTableModel::oneRecordChangeTellsItsRows()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, told);
    QFETCH(QStringList, rows);

    QStringList log;
    auto range = [](int first, int last) { return QStringLiteral("%1-%2").arg(first).arg(last); };
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [&] { log << QStringLiteral("reset"); });
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { log << QStringLiteral("inserted ") + range(first, last); });
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) { log << QStringLiteral("removed ") + range(first, last); });
    connect(m_model.get(), &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                log << QStringLiteral("moved %1 to %2").arg(range(first, last)).arg(to);
            });

    // Each case starts from the second record; "last" moves on to the third before its edit.
    m_table->moveTo(1); // "secondo"
    const QStringList steps = operation.split(QLatin1Char(' '));
    for (const QString &step : steps) {
        if (step == QLatin1String("last")) {
            m_table->moveTo(2);
        } else if (step == QLatin1String("delete")) {
            m_table->remove();
        } else if (step == QLatin1String("insert")) {
            m_table->insert();
            // A lone "insert" keeps its signal, since that is what its case checks.
            if (steps.size() > 1)
                log.clear(); // told as "new record pending"
        } else if (step == QLatin1String("edit")) {
            m_table->edit();
        } else if (step == QLatin1String("cancel")) {
            m_table->cancel();
        } else if (step == QLatin1String("post")) {
            // Only a new record is given a text. An edited one keeps its own, so the final list
            // shows where it went.
            if (m_table->state() == Table::Insert)
                m_table->field(1)->setAsString(QStringLiteral("nuovo"));
            m_table->post();
        } else if (step == QLatin1String("filter")) {
            m_table->setFilterHandler([](Table &t, bool &accept) { accept = t.field(2)->asInteger() != 3; });
            m_table->setFiltered(true);
        } else {
            // Parsed with the dd/mm/yyyy format set by init(), so dates in the operation column
            // have to be written that way.
            m_table->field(0)->setValue(DateFormat::parseDate(step));
        }
    }
    QCOMPARE(log, told);
    QCOMPARE(texts(), rows);
}

// The model needs no window or display to be tested, so the test runs on a core application alone.
QTEST_GUILESS_MAIN(TestTableModel)
#include "tst_tablemodel.moc"
