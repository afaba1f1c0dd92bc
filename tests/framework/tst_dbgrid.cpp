// The bound grid driven as a user drives it: clicks, typed keys, Insert,
// arrows past the last row, Ctrl+Delete and its question, and values the
// fields refuse, each answered in the real message boxes.
#include "Application.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "DiaryTable.h"
#include "DatabaseError.h"
#include "DateFormat.h"
#include "Field.h"
#include "Session.h"
#include "Table.h"
#include "TableModel.h"
#include "StderrCapture.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <memory>

namespace {

// What a message box said, and the answer given.
struct Box
{
    QString text;
    // The informative text of a QMessageBox; it stays empty when the dialog is of another kind.
    QString detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Tells a box that never came from one that came with no text, since both leave the strings
    // empty.
    bool shown = false;
};

// Answers the next message box with the button; the box stays readable
// after the test has moved on, even if it never came.
std::shared_ptr<Box> answerBox(const QString &button, int timeoutMs = 60000)
{
    // The handler holds its own reference to the Box, so a dialog arriving after the test function
    // has returned still writes to live memory.
    auto box = std::make_shared<Box>();
    answerModal([box, button](QWidget *dialog) {
        // Everything is read before the button is clicked, because the click ends the dialog.
        box->shown = true;
        box->text = dialogText(dialog);
        if (auto *m = qobject_cast<QMessageBox *>(dialog)) {
            box->detail = m->informativeText();
            box->icon = m->icon();
        }
        clickButton(dialog, button);
    }, timeoutMs);
    // Returns at once, before any box exists. Call it before the key or click that raises the box:
    // a modal box runs inside that event's handling, so a later call would come too late to answer
    // it.
    return box;
}

} // namespace

class TestDBGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titlesWidthsAndFont();
    void currentRowFollowsTheTableBothWays();
    void indicatorDrawsEachState();
    void typedCellReachesTheRecord();
    void refusedTextStaysInEdit_data();
    void refusedTextStaysInEdit();
    void refusedTextStopsAPost();
    void insertKeyStartsARowEscapeDropsIt();
    void movingPastTheLastRowStartsARow();
    void emptyTableTakesANewRow();
    void ctrlDeleteAsksFirst_data();
    void ctrlDeleteAsksFirst();
    void ctrlDeleteOnAPendingRowAbandonsIt();
    void editedDateReordersAndTheClickedRecordStaysCurrent();

private:
    void addRecord(const QDate &date, const QString &text, int count);
    QModelIndex cell(int row, int column) const { return m_grid->model()->index(row, column); }
    void click(const QModelIndex &index);
    QLineEdit *typeInto(const QModelIndex &index, const QString &text);
    QStringList texts() const;

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Table> m_table;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child widget, so it is valid only from init() until cleanup()
    // resets the window.
    DBGrid *m_grid = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<StderrCapture> m_stderr;
};

// Runs before each test function and each data row, so every case starts from the same three
// records with the first one current. A check that fails here keeps that test function from
// running.
void TestDBGrid::init()
{
    m_stderr = std::make_unique<StderrCapture>();
    // Set before anything is shown or typed, since the tests write their dates as day, month,
    // year.
    DateFormat::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    m_dir = std::make_unique<TempWorkDir>();
    m_session = std::make_unique<Session>(QStringLiteral("Nidora"));
    m_session->setActive(true);
    m_table = std::make_unique<Table>(m_session.get(), diaryDef(20));
    m_source = std::make_unique<DataSource>(m_table.get());
    m_table->open();
    // Added in ascending date order, which is also the order the table sorts in, so rows 0, 1 and
    // 2 are "primo", "secondo" and "terzo".
    addRecord(QDate(2011, 3, 5), QStringLiteral("primo"), 1);
    addRecord(QDate(2011, 4, 1), QStringLiteral("secondo"), 2);
    addRecord(QDate(2011, 5, 9), QStringLiteral("terzo"), 3);
    m_table->first();

    m_window = std::make_unique<QWidget>();
    m_window->resize(420, 240);
    auto *other = new QLineEdit(m_window.get());
    other->setObjectName(QStringLiteral("other"));
    other->setGeometry(8, 210, 100, 22);
    m_grid = new DBGrid(m_window.get());
    m_grid->setGeometry(8, 8, 400, 190);
    m_grid->setDataSource(m_source.get());
    // Each column gives the field, its title and a width in pixels, with an optional alignment. A
    // width of -1 leaves the choice to the grid; titlesWidthsAndFont() checks that the result fits
    // a date.
    m_grid->setColumns({{QStringLiteral("Data"), QStringLiteral("Data"), -1},
                        {QStringLiteral("Testo"), QStringLiteral("Descrizione"), 150, Qt::AlignCenter},
                        {QStringLiteral("Conta"), QStringLiteral("N."), 50}});
    // Watches the model's signals and indexes during the whole test and reports an inconsistency
    // as a failure of the test function that is running.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(showActive(m_window.get()));
    m_grid->setFocus();
}

void TestDBGrid::cleanup()
{
    // Taken down in the reverse order of init(): first the tester that watches the grid's model,
    // then the window that owns the grid, then the source, the table and the session they rest on,
    // and the folder last.
    m_tester.reset();
    m_window.reset();
    m_source.reset();
    m_table.reset();
    m_session.reset();
    m_dir.reset();
    // Every refusal was caught where it was raised, none by the last resort.
    QVERIFY(!saysErrorEscaped(m_stderr->text()));
    m_stderr.reset();
}

// Fills the fields by position: 0 is the date, 1 the text, 2 the count. The record is stored by
// post(); until then it is a pending row.
void TestDBGrid::addRecord(const QDate &date, const QString &text, int count)
{
    m_table->append();
    m_table->field(0)->setValue(date);
    m_table->field(1)->setAsString(text);
    m_table->field(2)->setAsInteger(count);
    m_table->post();
}

void TestDBGrid::click(const QModelIndex &index)
{
    // visualRect() gives viewport coordinates, so the click is sent to the viewport and not to the
    // grid itself.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(index).center());
}

// Clicks the cell, opens its editor with F2 and types over the whole text.
QLineEdit *TestDBGrid::typeInto(const QModelIndex &index, const QString &text)
{
    click(index);
    QTest::keyClick(m_grid, Qt::Key_F2);
    // An item view returns its open editor through indexWidget(). Null means that no editor
    // opened, so callers check the result before using it.
    auto *edit = qobject_cast<QLineEdit *>(m_grid->indexWidget(index));
    if (!edit)
        return nullptr;
    // With the old text selected the first key replaces it; without this the new text would be
    // added to the old.
    edit->selectAll();
    // The text is left pending in the editor. The caller decides how it goes in: with Return, an
    // arrow key, a click elsewhere or a post.
    QTest::keyClicks(edit, text);
    return edit;
}

// Reads the text column in row order, a pending new row included, which shows as an empty string
// until it is filled.
QStringList TestDBGrid::texts() const
{
    QStringList out;
    for (int row = 0; row < m_grid->model()->rowCount(); ++row)
        out << cell(row, 1).data().toString();
    return out;
}

void TestDBGrid::titlesWidthsAndFont()
{
    QHeaderView *titles = m_grid->horizontalHeader();
    // 8 × 96 / 72 is 10.67, which rounds to 11 pixels.
    QCOMPARE(titles->font().pixelSize(), 11); // 8 pt at 96 dpi
    QCOMPARE(m_grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
    QCOMPARE(m_grid->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(m_grid->columnWidth(1), 150);
    QCOMPARE(m_grid->columnWidth(2), 50);
    // The default width holds a whole date.
    const int dateWidth = m_grid->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000"));
    QVERIFY2(m_grid->columnWidth(0) >= dateWidth, qPrintable(QString::number(m_grid->columnWidth(0))));
    // The upper bound catches a default that is far too wide, which the check above would let
    // through.
    QVERIFY(m_grid->columnWidth(0) < 2 * dateWidth);
    // A grid in a larger font keeps its titles in 8 pt; widths survive new rows.
    QFont big = m_grid->font();
    // Different from the titles' 11 pixels, so titles that followed the grid's font would be
    // noticed.
    big.setPixelSize(13);
    m_grid->setFont(big);
    QCOMPARE(titles->font().pixelSize(), 11);
    QTest::keyClick(m_grid, Qt::Key_Insert);
    QCOMPARE(m_grid->columnWidth(1), 150);
    QCOMPARE(m_grid->verticalHeader()->width(), 12);
}

void TestDBGrid::currentRowFollowsTheTableBothWays()
{
    QCOMPARE(m_grid->currentIndex().row(), 0);
    // The program moves the table and the grid has to follow; the click below tests the other
    // direction.
    m_table->moveTo(2);
    QCOMPARE(m_grid->currentIndex().row(), 2);
    click(cell(1, 1));
    QCOMPARE(m_table->recNo(), 1);
    QTest::keyClick(m_grid, Qt::Key_Up);
    QCOMPARE(m_table->recNo(), 0);
    // The arrow changes the row and leaves the column where the click put it.
    QCOMPARE(m_grid->currentIndex().column(), 1);
    // The right button is for a menu: the record stays.
    QTest::mouseClick(m_grid->viewport(), Qt::RightButton, {}, m_grid->visualRect(cell(2, 1)).center());
    QCOMPARE(m_table->recNo(), 0);
    QCOMPARE(m_grid->currentIndex().row(), 0);
}

// A triangle, an I-beam and an asterisk: three marks unlike each other and
// unlike an unmarked row.
void TestDBGrid::indicatorDrawsEachState()
{
    QHeaderView *indicator = m_grid->verticalHeader();
    // Grabs the pixels of one row's cell in the vertical header. The images are compared with each
    // other and not with stored pictures, so the test requires that the marks differ without
    // fixing how they look.
    auto section = [indicator](int row) {
        const QRect r(0, indicator->sectionViewportPosition(row), indicator->width(), indicator->sectionSize(row));
        return indicator->viewport()->grab(r).toImage();
    };
    // Row 1 is not current, so it serves as the unmarked row; row 0 is the current one that init()
    // left.
    const QImage plain = section(1);
    const QImage current = section(0);
    m_table->edit();
    const QImage editing = section(0);
    // Back to browsing, so that the Insert key starts from an ordinary current row.
    m_table->cancel();
    QTest::keyClick(m_grid, Qt::Key_Insert);
    // The new row takes the place of the current one, so it is row 0 that now carries the insert
    // mark.
    const QImage inserting = section(0);
    // Four images make six pairs, and all six are compared.
    QVERIFY(current != plain);
    QVERIFY(editing != plain);
    QVERIFY(inserting != plain);
    QVERIFY(current != editing);
    QVERIFY(editing != inserting);
    QVERIFY(current != inserting);
}

void TestDBGrid::typedCellReachesTheRecord()
{
    // Typing on a row puts its record into edit at once.
    click(cell(1, 1));
    // Sent to the grid while no editor is open: the key opens the editor and becomes its first
    // character, replacing "secondo" instead of adding to it.
    QTest::keyClick(m_grid, Qt::Key_D);
    auto *edit = qobject_cast<QLineEdit *>(m_grid->indexWidget(cell(1, 1)));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("d"));
    // The record is in edit after the first key, before the text has been committed.
    QCOMPARE(m_table->state(), Table::Edit);
    QCOMPARE(m_grid->model()->headerData(1, Qt::Vertical, TableModel::IndicatorRole).toInt(),
             int(TableModel::EditIndicator));
    // The editor has the keyboard now, so the remaining keys go to it: "d" and "ue" make "due".
    QTest::keyClicks(edit, QStringLiteral("ue"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Return closes the editor and puts the text in the field, but does not post: the state
    // checked below is still Edit.
    QVERIFY(!m_grid->indexWidget(cell(1, 1)));
    QCOMPARE(m_table->field(1)->asString(), QStringLiteral("due"));
    QCOMPARE(m_table->state(), Table::Edit);

    // A date typed in the display format; leaving the row posts both.
    QLineEdit *date = typeInto(cell(1, 0), QStringLiteral("02/04/2011"));
    QVERIFY(date);
    // One key does three things: it commits the date, posts the record and moves on. 2 April still
    // lies between 5 March and 9 May, so the record keeps row 1 and the next one is row 2.
    QTest::keyClick(date, Qt::Key_Down);
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(m_table->recNo(), 2);
    // Reopened so that the values read below are those the table stored, not those of the record
    // being edited.
    m_table->close();
    m_table->open();
    m_table->moveTo(1);
    QCOMPARE(m_table->field(0)->asDate(), QDate(2011, 4, 2));
    QCOMPARE(m_table->field(1)->asString(), QStringLiteral("due"));
}

// "text" is what the field refuses and "message" what the box must say; "fixed" is then typed over
// it and "stored" is the value the field must hold afterwards.
void TestDBGrid::refusedTextStaysInEdit_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("no such day") << 0 << "31/02/2025" << "Data inesistente: \"31/02/2025\". Scrivi giorno, mese e anno, per esempio 15/06/2027."
                                 << "28/02/2025" << QVariant(QDate(2025, 2, 28));
    QTest::newRow("not a date") << 0 << "abc" << "Data inesistente: \"abc\". Scrivi giorno, mese e anno, per esempio 15/06/2027."
                                << "01/04/2011" << QVariant(QDate(2011, 4, 1));
    QTest::newRow("not an integer") << 2 << "12x" << "'12x' is not a valid integer value"
                                    << "12" << QVariant(12);
    // One below the lowest value allowed, while the correction is the lowest value itself, so both
    // sides of the limit are tested.
    QTest::newRow("below the range") << 2 << "-32769"
                                     << "-32769 is not a valid value for field 'Conta'. "
                                        "The allowed range is -32768 to 32767"
                                     << "-32768" << QVariant(-32768);
}

void TestDBGrid::refusedTextStaysInEdit()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, fixed);
    QFETCH(QVariant, stored);

    // Read before typing, to prove later that the refused text did not touch the field.
    const QVariant before = m_table->valueAt(1, column);
    QLineEdit *edit = typeInto(cell(1, column), text);
    QVERIFY(edit);
    const auto box = answerBox(QStringLiteral("OK"));
    QTest::keyClick(edit, Qt::Key_Return);
    // No waiting is needed: the box has opened and been answered by the time keyClick() returns.
    QVERIFY(box->shown);
    QCOMPARE(box->text, message);
    // The box carries the name of the exception class as its informative text.
    QCOMPARE(box->detail, QStringLiteral("EConvertError"));
    QCOMPARE(box->icon, QMessageBox::Critical);
    // The box gone, the user is back in the window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Nothing is lost: the record is still in edit and the cell keeps the text.
    QCOMPARE(m_table->state(), Table::Edit);
    // Compares the pointer, so an editor closed and opened again with the same text would not
    // pass.
    QCOMPARE(m_grid->indexWidget(cell(1, column)), edit);
    QCOMPARE(edit->text(), text);
    QCOMPARE(m_table->field(column)->value(), before);

    // Clicking another row says it once more and stays.
    const auto again = answerBox(QStringLiteral("OK"));
    // Leaving the row first tries to commit the pending text. That is refused again, so the move
    // does not happen and the record stays on row 1.
    click(cell(2, 1));
    QVERIFY(again->shown);
    QCOMPARE(again->text, message);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_table->recNo(), 1);
    QCOMPARE(m_table->state(), Table::Edit);
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(edit->text(), text);

    // Corrected, the value goes in.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, fixed);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!QApplication::activeModalWidget());
    // The field holds the new value as soon as Return commits it, before the record is posted.
    QCOMPARE(m_table->field(column)->value(), stored);
    m_table->post();
}

void TestDBGrid::refusedTextStopsAPost()
{
    // A pending cell goes in when the table posts; a refused one stops the post.
    QLineEdit *edit = typeInto(cell(0, 1), QStringLiteral("nuovo testo"));
    QVERIFY(edit);
    // The program posts while the editor is still open, so the text has to be fetched from the
    // editor before the record is stored.
    m_table->post();
    QCOMPARE(m_table->field(1)->asString(), QStringLiteral("nuovo testo"));

    edit = typeInto(cell(0, 0), QStringLiteral("32/01/2011"));
    QVERIFY(edit);
    // Here the caller is program code, so the exception comes out of post() to it instead of
    // ending in a message box as it does after a key.
    QVERIFY_THROWS_EXCEPTION(EConvertError, m_table->post());
    QCOMPARE(m_table->state(), Table::Edit);
    QCOMPARE(edit->text(), QStringLiteral("32/01/2011"));
    // Escape drops the text, a second Escape the edit.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!m_grid->indexWidget(cell(0, 0)));
    QCOMPARE(m_table->state(), Table::Edit);
    // The first Escape closed the editor, so this one goes to the grid and cancels the record's
    // edit.
    QTest::keyClick(m_grid, Qt::Key_Escape);
    QCOMPARE(m_table->state(), Table::Browse);
    // Cancelling brings back the stored date; the text posted earlier in this test is not part of
    // that edit.
    QCOMPARE(cell(0, 0).data().toString(), QStringLiteral("05/03/2011"));
}

void TestDBGrid::insertKeyStartsARowEscapeDropsIt()
{
    click(cell(1, 1));
    QTest::keyClick(m_grid, Qt::Key_Insert);
    QCOMPARE(m_table->state(), Table::Insert);
    // Three stored records and one pending row.
    QCOMPARE(m_grid->model()->rowCount(), 4);
    // The new row opens at the clicked position and pushes "secondo" down to row 2.
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(m_grid->model()->headerData(1, Qt::Vertical, TableModel::IndicatorRole).toInt(),
             int(TableModel::InsertIndicator));
    QCOMPARE(cell(1, 1).data().toString(), QString());
    QTest::keyClick(m_grid, Qt::Key_Escape);
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(texts(), (QStringList{"primo", "secondo", "terzo"}));
    QCOMPARE(m_table->recordCount(), 3);
}

void TestDBGrid::movingPastTheLastRowStartsARow()
{
    click(cell(2, 1));
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_table->state(), Table::Insert);
    // The last record was row 2, so the pending row comes after it as row 3.
    QCOMPARE(m_grid->currentIndex().row(), 3);
    // An untouched new row stays the only one.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_grid->model()->rowCount(), 4);

    // Filled in, moving down again stores it and starts the next.
    QTest::keyClick(m_grid, Qt::Key_Q);
    auto *edit = qobject_cast<QLineEdit *>(m_grid->indexWidget(cell(3, 1)));
    QVERIFY(edit);
    QTest::keyClicks(edit, QStringLiteral("uarto"));
    // Down inside the editor commits "quarto", posts the record and, being on the last row, starts
    // another.
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(m_table->state(), Table::Insert);
    QCOMPARE(m_table->recordCount(), 4);
    // The model counts the pending row and recordCount() does not: four stored and one pending
    // make five.
    QCOMPARE(m_grid->model()->rowCount(), 5);
    // An undated record sorts first.
    QCOMPARE(texts(), (QStringList{"quarto", "primo", "secondo", "terzo", ""}));

    // Going back up abandons the untouched new row.
    QTest::keyClick(m_grid, Qt::Key_Up);
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(m_grid->model()->rowCount(), 4);
    // The pending row was row 4, so Up lands on row 3, which holds "terzo" now that "quarto" has
    // sorted to the top.
    QCOMPARE(m_table->field(1)->asString(), QStringLiteral("terzo"));
}

void TestDBGrid::emptyTableTakesANewRow()
{
    m_table->first();
    // Deletes through the table, which asks nothing; the question belongs to the grid's
    // Ctrl+Delete.
    while (!m_table->isEmpty())
        m_table->remove();
    QCOMPARE(m_grid->model()->rowCount(), 0);
    // Nothing to delete: no question.
    const auto box = answerBox(QStringLiteral("Yes"), 200);
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!box->shown); // a box would have run inside the key's handling

    // There is no row to move down from, yet Down still starts a new record, as it does on the
    // last row.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_table->state(), Table::Insert);
    QCOMPARE(m_grid->model()->rowCount(), 1);
    QCOMPARE(m_grid->currentIndex().row(), 0);
}

// "left" lists the texts that must remain, in row order; its length is also the record count
// expected after reopening.
void TestDBGrid::ctrlDeleteAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << "Yes" << QStringList{"primo", "terzo"};
    QTest::newRow("no") << "No" << QStringList{"primo", "secondo", "terzo"};
}

void TestDBGrid::ctrlDeleteAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    click(cell(1, 0));
    const auto box = answerBox(answer);
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(box->shown);
    QCOMPARE(box->text, QStringLiteral("Delete record?"));
    QCOMPARE(box->icon, QMessageBox::Warning);
    QCOMPARE(texts(), left);
    // Reopening shows whether the answer reached the stored table and not just the rows on screen.
    m_table->close();
    m_table->open();
    QCOMPARE(m_table->recordCount(), left.size());
}

void TestDBGrid::ctrlDeleteOnAPendingRowAbandonsIt()
{
    click(cell(0, 1));
    QTest::keyClick(m_grid, Qt::Key_Insert);
    // Opens an editor on the new row, so the deletion meets both a pending record and a half-typed
    // cell.
    QTest::keyClick(m_grid, Qt::Key_N);
    const auto box = answerBox(QStringLiteral("Yes"));
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(box->shown);
    // Answering Yes to a row that was not yet stored cancels the insertion, and no stored record
    // is removed.
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(texts(), (QStringList{"primo", "secondo", "terzo"}));
    QCOMPARE(m_table->recordCount(), 3);
}

void TestDBGrid::editedDateReordersAndTheClickedRecordStaysCurrent()
{
    QLineEdit *edit = typeInto(cell(0, 0), QStringLiteral("01/01/2012"));
    QVERIFY(edit);
    // Puts the date in the field without posting, so "primo" is still row 0 when the click below
    // is aimed.
    QTest::keyClick(edit, Qt::Key_Return);
    // Clicking "secondo" posts "primo", which moves to the bottom; the grid
    // stays on "secondo", now the first row.
    click(cell(1, 1));
    QCOMPARE(m_table->state(), Table::Browse);
    // By date: 1 April 2011, 9 May 2011, 1 January 2012.
    QCOMPARE(texts(), (QStringList{"secondo", "terzo", "primo"}));
    QCOMPARE(m_table->field(1)->asString(), QStringLiteral("secondo"));
    // The click was aimed at row 1, but the post moved the rows under it. The grid has to follow
    // the record clicked, not the row number.
    QCOMPARE(m_grid->currentIndex().row(), 0);
    QCOMPARE(cell(2, 0).data().toString(), QStringLiteral("01/01/2012"));
}

// Written out because the tests run under the program's own Application class, where QTEST_MAIN
// would create a plain Qt one. The application is built first and so outlives the test object; the
// result of qExec() becomes the exit status.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestDBGrid test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbgrid.moc"
