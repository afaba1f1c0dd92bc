// The week bar and the weekly panels of the main window: the filters, the
// start, the notes and how they are saved, and the bar under mouse and keys.
#define QTEST_QPA_MOUSE_HANDLING // mouse input through the window, as a user's
#include "MainWindowFixture.h"

#include "Clock.h"
#include "DBMemo.h"
#include "DateValue.h"
#include "Dating.h"
#include "DBText.h"
#include "F_Main.h"
#include "Label.h"
#include "DatePicker.h"
#include "NidoraData.h"
#include "Table.h"
#include "TrackBar.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using F = MainWindowFixture;

// Drives the main window with key and mouse events and compares the bar's position, the rows the
// two filtered tables accept, and what the panels and files then hold. Each test writes its own
// tables through the fixture before opening the window, then acts on it; file contents are
// compared where saving matters, often after closing, which is one of the moments a typed note is
// written. The number given to writeStandardTables is days before the fixed today, so 35 starts
// the bar on week 5. Week 21 has no period and week 30 no text, which the tests of missing records
// depend on.
class TestWeekBar : public QObject
{
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void startOnFirstWeeks_data();
    void startOnFirstWeeks();
    void startFurtherOnFiltersBoth();

    void noteSaved_data();
    void noteSaved();
    void nothingTypedWritesNothing();
    void oneLineNoteOfOneMegabyte();
    void typingRefusedWithoutRecord_data();
    void typingRefusedWithoutRecord();

    void newDayFollowed_data();
    void newDayFollowed();

    void keysMoveOneWeek_data();
    void keysMoveOneWeek();
    void draggingRefiltersAtEveryStep();

private:
    static QStringList acceptedTitles(Table *table);
    static void typeInto(DBMemo *memo, const QString &text);
    // Right-clicks the examination list and picks "Setup"; whileOpen runs
    // while the setup window is up, which is then closed. Returns the modal
    // window that came up.
    static QWidget *openSetup(TFNidora *w, const std::function<void()> &whileOpen = {});
};

// Works on the table as it is filtered at the moment of the call: recordCount covers only the
// accepted rows, and the titles come in stored order, which the callers compare as well.
QStringList TestWeekBar::acceptedTitles(Table *table)
{
    QStringList titles;
    const int index = table->fieldByName(QStringLiteral("Titolo"))->index();
    for (int row = 0; row < table->recordCount(); ++row)
        titles << table->valueAt(row, index).toString();
    return titles;
}

void TestWeekBar::typeInto(DBMemo *memo, const QString &text)
{
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    // The keys below are sent straight to the memo whether it has the focus or not, so this check
    // is what proves that a click is enough to start typing. A failure returns from this helper
    // only, and the calling test goes on.
    QCOMPARE(QApplication::focusWidget(), memo);
    QTest::keyClicks(memo, text);
}

QWidget *TestWeekBar::openSetup(TFNidora *w, const std::function<void()> &whileOpen)
{
    QTest::mouseClick(control<DBMemo>(w, "DBMemo1")->viewport(), Qt::RightButton);
    // The menu may take a moment to appear. If it never does, the null returned here fails the
    // caller's comparison with the setup window.
    if (!QTest::qWaitFor([w] { return control<QMenu>(w, "PMSetup")->isVisible(); }))
        return nullptr;
    QWidget *shown = nullptr;
    // Must be in place before the click that opens the setup window, because that click is not
    // expected to return until the modal window is closed. The lambda writes to locals of this
    // function by reference, so it has to run before the return; if no modal window comes up,
    // shown stays null.
    answerModal([&](QWidget *dialog) {
        shown = dialog;
        if (whileOpen)
            whileOpen();
        // Rejecting ends the modal window without accepting anything, so callers can check that a
        // visit to the setup leaves the data as it was. The cast requires the modal window to be a
        // QDialog.
        static_cast<QDialog *>(dialog)->reject();
    });
    // The menu item is clicked at its drawn place, not triggered through its action, so a hidden
    // item would fail the test.
    const QRect item = control<QMenu>(w, "PMSetup")->actionGeometry(control<QAction>(w, "ModificaAnalisi1"));
    QTest::mouseClick(control<QMenu>(w, "PMSetup"), Qt::LeftButton, {}, item.center());
    return shown;
}

// ---- filters ---------------------------------------------------------------------

void TestWeekBar::filters_data()
{
    QTest::addColumn<int>("week");
    QTest::addColumn<QStringList>("accepted");

    // Lists the expected titles in the order given, which must be the stored order of the periods,
    // since filters() compares whole lists. Both bounds belong to a period: week 12 is in 1-12 and
    // in 12-20, week 13 only in the second.
    const auto titles = [](std::initializer_list<std::pair<int, int>> periods) {
        QStringList list;
        for (const auto &[start, end] : periods)
            list << F::periodTitle(start, end);
        return list;
    };
    QTest::newRow("week 12: both periods that hold it, bounds inclusive") << 12 << titles({{1, 12}, {12, 20}});
    QTest::newRow("week 11") << 11 << titles({{1, 12}});
    QTest::newRow("week 13: between the periods' bounds") << 13 << titles({{12, 20}});
    QTest::newRow("week 14: a period's first week") << 14 << titles({{12, 20}, {14, 20}});
    QTest::newRow("week 20: two periods' last week") << 20 << titles({{12, 20}, {14, 20}});
    QTest::newRow("week 21: no period") << 21 << QStringList();
    QTest::newRow("week 40: the last") << 40 << titles({{22, 40}});
}

void TestWeekBar::filters()
{
    QFETCH(int, week);
    QFETCH(QStringList, accepted);

    F f;
    f.writeStandardTables(35); // week 5 at start
    TFNidora *w = f.open();
    f.selectWeek(week);
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), week);

    QCOMPARE(acceptedTitles(w->data().Tesami), accepted);
    // The panels show the first accepted period in stored order.
    const QString title = accepted.value(0);
    // For week 21 the accepted list is empty, so value(0) gives an empty string and the panel must
    // be blank too.
    QCOMPARE(control<DBText>(w, "DBText1")->text(), title);
    QString exams = title;
    // The exams text differs from the title only in this word, so it can be derived from it; an
    // empty title stays empty.
    exams.replace(QStringLiteral("Periodo"), QStringLiteral("Esami"));
    QCOMPARE(control<DBMemo>(w, "DBMemo1")->toPlainText(), exams);

    // There is one text for each week used in the rows; week 30, which has none, is left to
    // typingRefusedWithoutRecord.
    QCOMPARE(w->data().Tprogressi->recordCount(), 1);
    QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(week));
}

// ---- start ------------------------------------------------------------------------

void TestWeekBar::startOnFirstWeeks_data()
{
    QTest::addColumn<int>("daysAgo");
    // Whole weeks are the days divided by 7: 6 days give 0, 7 and 13 give 1, and a date still to
    // come counts as 0. The bar starts at 1, so all these rows must end on position 1.
    QTest::newRow("today: week 0") << 0;
    QTest::newRow("6 days: week 0") << 6;
    QTest::newRow("7 days: week 1") << 7;
    QTest::newRow("13 days: week 1") << 13;
    QTest::newRow("in the future: week 0") << -3;
}

void TestWeekBar::startOnFirstWeeks()
{
    QFETCH(int, daysAgo);

    F f;
    f.writeStandardTables(daysAgo);
    TFNidora *w = f.open();

    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 1);
    // The examination periods are filtered from the moment they open...
    QVERIFY(w->data().Tesami->filtered());
    // Week 0 is also shown as week 1 here, so the 1-12 period is accepted even for a date in the
    // future.
    QCOMPARE(acceptedTitles(w->data().Tesami), QStringList{F::periodTitle(1, 12)});
    QCOMPARE(control<DBMemo>(w, "DBMemo1")->toPlainText(), F::periodExams(1, 12));
    // ...while the bar's change event has not run: the progress panel shows
    // the first text in stored order, that of week 40.
    QVERIFY(!w->data().Tprogressi->filtered());
    QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(40));

    // A touch of the bar filters, even when the position stays where it is.
    QTest::keyClick(control<TrackBar>(w, "TBSettimane"), Qt::Key_Home);
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 1);
    QVERIFY(w->data().Tprogressi->filtered());
    QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(1));
}

void TestWeekBar::startFurtherOnFiltersBoth()
{
    F f;
    // 108 days are 15 weeks and 3 days. Unlike the first weeks, this moves the bar off position 1
    // during opening, so the progress texts are filtered without a touch. Week 15 lies in both
    // 12-20 and 14-20, and the one stored first is shown.
    f.writeStandardTables(15 * 7 + 3);
    TFNidora *w = f.open();

    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 15);
    QVERIFY(w->data().Tprogressi->filtered());
    QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(15));
    QCOMPARE(control<DBText>(w, "DBText1")->text(), F::periodTitle(12, 20));
}

// ---- a new day ----------------------------------------------------------------------

void TestWeekBar::newDayFollowed_data()
{
    QTest::addColumn<bool>("otherWeek");      // she moved the bar away from this week
    QTest::addColumn<bool>("otherVisitDate"); // she picked another date for a new visit

    QTest::newRow("figures, week and visit date follow") << false << false;
    QTest::newRow("another week looked at stays") << true << false;
    QTest::newRow("another visit date picked stays") << false << true;
}

// The day changes while the window is open (midnight, a wake from suspend):
// when the window is next active, the figures, the week and the new-visit
// date are those of the new day, and nothing is written.
void TestWeekBar::newDayFollowed()
{
    QFETCH(bool, otherWeek);
    QFETCH(bool, otherVisitDate);

    F f;
    // 41 days are 5 weeks and 6 days, so one day more makes 6 full weeks and the week has to
    // change together with the day count.
    f.writeStandardTables(41); // the last day of a week
    TFNidora *w = f.open();
    const double lastPeriod = DateValue::fromDate(F::kToday.addDays(-41));
    const Dating before = Dating::compute(lastPeriod, F::kToday);
    const Dating after = Dating::compute(lastPeriod, F::kToday.addDays(1));
    QVERIFY(before.weeks != after.weeks);
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), before.weeks);
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), before.daysText());
    // Week 20 is neither the old week 5 nor the new week 6, so a bar that wrongly followed the day
    // would be noticed.
    if (otherWeek)
        f.selectWeek(20);
    // The date expected at the end: an untouched picker shows the new today, kToday plus 1, while
    // a picked date stays at kToday plus 10.
    const QDate visitDate = otherVisitDate ? F::kToday.addDays(10) : F::kToday.addDays(1);
    if (otherVisitDate)
        control<DatePicker>(w, "DTPAppuntamento")->setPickedDate(visitDate);
    // Read after the bar and the picker were moved, so the comparison at the end covers only what
    // the change of day does.
    const QByteArray settings = f.fileBytes(QStringLiteral("nidora.db"));

    Clock::setToday(F::kToday.addDays(1));
    // Showing another window takes the activation away from the main one. The new day is picked up
    // when the main window becomes active again, so changing the clock alone must leave the old
    // figures standing.
    QWidget other;
    QVERIFY(showActive(&other));
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), before.daysText()); // behind another window: not yet
    QVERIFY(showActive(w));

    QCOMPARE(control<Label>(w, "Lsettimane")->text(), after.weeksText());
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), after.daysText());
    QCOMPARE(control<Label>(w, "LDayLeft")->text(), after.dayCountText());
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), otherWeek ? 20 : after.weeks);
    QCOMPARE(control<DatePicker>(w, "DTPAppuntamento")->date(), visitDate);
    QCOMPARE(f.fileBytes(QStringLiteral("nidora.db")), settings);
}

// ---- notes --------------------------------------------------------------------------

void TestWeekBar::noteSaved_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("row"); // of the annotated record in the file

    // Week 12: the first accepted period is 1-12, stored first; the text of
    // week 12 is stored 29th (from week 40 down, without week 30).
    const QString esami = QStringLiteral("esami.DB");
    const QString progressi = QStringLiteral("progressi.db");
    QTest::newRow("period note, next move of the bar") << "DBMemo4" << "move" << esami << 0;
    QTest::newRow("period note, opening the setup window") << "DBMemo4" << "setup" << esami << 0;
    QTest::newRow("period note, closing the window") << "DBMemo4" << "close" << esami << 0;
    // Rows count from 0. Weeks 40 down to 13 would be 28 records, but week 30 is missing, so 27
    // records come before week 12 and its own row is 27.
    QTest::newRow("week note, next move of the bar") << "DBMemo5" << "move" << progressi << 27;
    QTest::newRow("week note, closing the window") << "DBMemo5" << "close" << progressi << 27;
}

void TestWeekBar::noteSaved()
{
    QFETCH(QString, panel);
    QFETCH(QString, trigger);
    QFETCH(QString, fileName);
    QFETCH(int, row);

    F f;
    f.writeStandardTables(35);
    TFNidora *w = f.open();
    f.selectWeek(12);
    auto *memo = w->findChild<DBMemo *>(panel);
    QVERIFY(memo);
    QVERIFY(!memo->isReadOnly());

    const QString note = QStringLiteral("Portare le analisi del sangue");
    typeInto(memo, note);
    QCOMPARE(memo->toPlainText(), note);
    // Typed, not yet written.
    QCOMPARE(f.column(fileName, QStringLiteral("Note")).value(row), QString());

    if (trigger == QLatin1String("move")) {
        // The step has to go to the right. Week 13 shows the period 12-20, whose note is empty,
        // while week 11 would still show the period 1-12 and the same note, and the check that the
        // panel changed would fail.
        QTest::keyClick(control<TrackBar>(w, "TBSettimane"), Qt::Key_Right);
        QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 13);
        QVERIFY(memo->toPlainText() != note);
        QTest::keyClick(control<TrackBar>(w, "TBSettimane"), Qt::Key_Left);
        QCOMPARE(memo->toPlainText(), note); // back on week 12, the note is there
    } else if (trigger == QLatin1String("setup")) {
        // The periods are unfiltered while the setup window is open, the
        // note already written.
        bool unfiltered = false;
        QString noteWhileOpen;
        // Both values are taken inside the callback, while the setup window is still open. Read
        // afterwards, they could not tell a note written before it opened from one written on its
        // closing.
        QWidget *shown = openSetup(w, [&] {
            unfiltered = !w->data().Tesami->filtered();
            noteWhileOpen = f.column(fileName, QStringLiteral("Note")).value(row);
        });
        QCOMPARE(shown, f.setupWindow());
        QVERIFY(unfiltered);
        QCOMPARE(noteWhileOpen, note);
        QVERIFY(w->data().Tesami->filtered());
        QCOMPARE(memo->toPlainText(), note);
    } else {
        f.close();
    }

    const QStringList notes = f.column(fileName, QStringLiteral("Note"));
    QCOMPARE(notes.value(row), note);
    // The note must be in its own record and in no other, so a write that also touched a
    // neighbouring row fails here.
    QCOMPARE(notes.count(note), 1);
}

// A note of one line of a million characters, pasted, is saved whole, shown
// again at the next start, and typed into there.
void TestWeekBar::oneLineNoteOfOneMegabyte()
{
    QString note;
    while (note.size() < 1000000)
        note += QStringLiteral("unalineasenzaspazi\u00e8\U0001F600");
    // One block is 21 UTF-16 units, as the last character takes two. 47,620 blocks make 1,000,020
    // units, and the cut at 1,000,000 leaves the first letter of the last block at the end. The
    // check below matters if the length or the block changes: half a surrogate pair is not valid
    // text and might not come back from the file unchanged.
    note.truncate(1000000);
    if (note.back().isHighSurrogate())
        note.chop(1);

    F f;
    f.writeStandardTables(35);
    TFNidora *w = f.open();
    f.selectWeek(12);
    QTest::mouseClick(control<DBMemo>(w, "DBMemo5")->viewport(), Qt::LeftButton);
    QGuiApplication::clipboard()->setText(note);
    QTest::keyClick(control<DBMemo>(w, "DBMemo5"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(control<DBMemo>(w, "DBMemo5")->text().size(), note.size());
    f.close();
    QCOMPARE(f.column(QStringLiteral("progressi.db"), QStringLiteral("Note")).value(27), note);

    w = f.open();
    f.selectWeek(12);
    QCOMPARE(control<DBMemo>(w, "DBMemo5")->text(), note);
    QTest::mouseClick(control<DBMemo>(w, "DBMemo5")->viewport(), Qt::LeftButton);
    // The click puts the cursor where the mouse is, so Ctrl+End is needed before typing; otherwise
    // the word would land inside the note and the comparison with note plus "Fine" would fail.
    QTest::keyClick(control<DBMemo>(w, "DBMemo5"), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(control<DBMemo>(w, "DBMemo5"), QStringLiteral("Fine"));
    f.close();
    QCOMPARE(f.column(QStringLiteral("progressi.db"), QStringLiteral("Note")).value(27), note + QStringLiteral("Fine"));
}

void TestWeekBar::nothingTypedWritesNothing()
{
    F f;
    f.writeStandardTables(35);
    const QByteArray exams = f.fileBytes(QStringLiteral("esami.DB"));
    const QByteArray weeks = f.fileBytes(QStringLiteral("progressi.db"));
    // Two empty reads would compare equal at the end and prove nothing, so both files must have
    // content first.
    QVERIFY(!exams.isEmpty());
    QVERIFY(!weeks.isEmpty());

    TFNidora *w = f.open();
    // Into the notes and out again without typing, moves of the bar, the
    // setup window, closing.
    QTest::mouseClick(control<DBMemo>(w, "DBMemo4")->viewport(), Qt::LeftButton);
    QTest::mouseClick(control<DBMemo>(w, "DBMemo5")->viewport(), Qt::LeftButton);
    f.selectWeek(12);
    QTest::keyClick(control<TrackBar>(w, "TBSettimane"), Qt::Key_End);
    QCOMPARE(openSetup(w), f.setupWindow());
    f.close();

    // Whole files are compared, not values, so even a record rewritten with the same text is
    // noticed if it changes a single byte.
    QCOMPARE(f.fileBytes(QStringLiteral("esami.DB")), exams);
    QCOMPARE(f.fileBytes(QStringLiteral("progressi.db")), weeks);
}

void TestWeekBar::typingRefusedWithoutRecord_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("period note, no period for week 21") << "DBMemo4" << 21 << "esami.DB";
    QTest::newRow("week note, no text for week 30") << "DBMemo5" << 30 << "progressi.db";
}

void TestWeekBar::typingRefusedWithoutRecord()
{
    QFETCH(QString, panel);
    QFETCH(int, week);
    QFETCH(QString, fileName);

    F f;
    f.writeStandardTables(35);
    const QByteArray before = f.fileBytes(fileName);
    TFNidora *w = f.open();
    f.selectWeek(week);
    auto *memo = w->findChild<DBMemo *>(panel);
    QVERIFY(memo);
    // The table behind the panel under test: DBMemo4 belongs to the periods, DBMemo5 to the week
    // texts.
    Table *table = memo == control<DBMemo>(w, "DBMemo4") ? w->data().Tesami : w->data().Tprogressi;
    QCOMPARE(table->recordCount(), 0);

    QVERIFY(memo->isReadOnly());
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTest::keyClicks(memo, QStringLiteral("nota persa"));
    QCOMPARE(memo->toPlainText(), QString());
    // An empty panel alone could hide an edit or a new record already begun; Browse shows that the
    // keys started neither.
    QCOMPARE(table->state(), Table::Browse);

    // A week with a record takes notes again.
    QTest::keyClick(control<TrackBar>(w, "TBSettimane"), Qt::Key_Left);
    // One week to the left of 21 is 20, with two periods, and to the left of 30 is 29, with its
    // text, so both rows reach a record.
    QVERIFY(table->recordCount() > 0);
    QVERIFY(!memo->isReadOnly());

    f.close();
    QCOMPARE(f.fileBytes(fileName), before);
}

// ---- the bar under keys and mouse ----------------------------------------------------

void TestWeekBar::keysMoveOneWeek_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Right") << int(Qt::Key_Right) << 11;
    QTest::newRow("Left") << int(Qt::Key_Left) << 9;
    QTest::newRow("Up") << int(Qt::Key_Up) << 11;
    QTest::newRow("Down") << int(Qt::Key_Down) << 9;
    // A page is one week as well, not a larger jump, so from week 10 the page keys give 11 and 9
    // like the arrows.
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 11;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 9;
    QTest::newRow("Home") << int(Qt::Key_Home) << 1;
    QTest::newRow("End") << int(Qt::Key_End) << 40;
}

void TestWeekBar::keysMoveOneWeek()
{
    QFETCH(int, key);
    QFETCH(int, expected);

    F f;
    f.writeStandardTables(10 * 7);
    TFNidora *w = f.open();
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 10);
    // The bar has the keyboard focus when the window opens.
    QCOMPARE(QApplication::focusWidget(), control<TrackBar>(w, "TBSettimane"));

    // Sent to the window and not to the bar, so the key reaches whichever widget has the focus;
    // this is what makes the focus check above count.
    QTest::keyClick(w->windowHandle(), Qt::Key(key));
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), expected);
    QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(expected));
}

void TestWeekBar::draggingRefiltersAtEveryStep()
{
    F f;
    f.writeStandardTables(35);
    TFNidora *w = f.open();
    TrackBar *bar = control<TrackBar>(w, "TBSettimane");
    QCOMPARE(bar->position(), 5);

    auto thumbAt = [bar](int week) { return F::thumbRect(bar, week).center(); };

    // The table's layoutChanged signal stands for a refilter, which lets the loop count how often
    // the filter was applied.
    QSignalSpy refilters(w->data().Tprogressi, &Table::layoutChanged);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumbAt(5));
    QVERIFY(bar->isSliderDown());
    // Includes a jump over several weeks, from 9 to 12, and a move back, from 12 to 8; each must
    // refilter exactly once, without passing through the weeks between. All of them lie within
    // 1-12, so the period shown stays the same even at week 12, where 12-20 is accepted too but
    // stored later.
    for (int week : {6, 7, 9, 12, 8}) {
        const int before = refilters.count();
        QTest::mouseMove(bar, thumbAt(week));
        QCOMPARE(bar->position(), week);
        QCOMPARE(refilters.count(), before + 1);
        QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(week));
        QCOMPARE(control<DBText>(w, "DBText1")->text(), F::periodTitle(1, 12));
    }
    // Released where the last move ended, so letting go must leave the bar on week 8.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumbAt(8));
    QCOMPARE(bar->position(), 8);
    QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(8));
}

QTEST_MAIN(TestWeekBar)
#include "tst_week_bar.moc"
