// The date picker and the track bar, driven with real keys and clicks: what
// the user does runs the change event, what the program sets mostly does not.
// Registered once per locale: the picker shows and takes "dd/mm/yyyy" in
// every one (NIDORA_DATE_SEPARATOR names the separator to expect).

#include "DateFormat.h"
#include "DatePicker.h"
#include "DateValue.h"
#include "TrackBar.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QtTest>

#include "DateTestSupport.h"

// Pickers and bars are local to each test function, so no widget state passes from one to the
// next. The pattern is to set a start value, connect to the change signal, act as the user or the
// program would, and then compare the value and the number of signals.
class TestPickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pickerShowsProgramFormat();
    void pickerProgramSetKeepsTimeOfDay();
    void pickerProgramSetDoesNotRunChange();
    void pickerUserKeysRunChange_data();
    void pickerUserKeysRunChange();
    void pickerCalendarRunsChange();
    void pickerTakesTypedDate_data();
    void pickerTakesTypedDate();
    void pickerRefusesImpossibleDate_data();
    void pickerRefusesImpossibleDate();
    void pickerRetypesOverRefusedDate();
    void pickerCalendarStoresOnlyAPick_data();
    void pickerCalendarStoresOnlyAPick();
    void pickerKeysOpenCalendar_data();
    void pickerKeysOpenCalendar();

    void barProgramSetClampsAndEmitsOnlyOnChange();
    void barUserKeysAlwaysRunChange_data();
    void barUserKeysAlwaysRunChange();
    void barMouseClickRunsChange();

private:
    // The common start: 1 March 2011 at 18:00, which is 40603.75 as days since 30 December 1899.
    // The .75 makes a lost time of day easy to see.
    const double m_value = DateValue::fromDateTime(QDate(2011, 3, 1), QTime(18, 0));
};

// Only logs the locale, so that a failure in one of the registered runs can be traced to its
// settings.
void TestPickers::initTestCase()
{
    qInfo() << "locale" << QLocale::system().name() << "short date format"
            << QLocale::system().dateFormat(QLocale::ShortFormat);
}

// Two-digit day and month, four-digit year, day first, whatever order and
// month names the locale writes its own short dates with.
void TestPickers::pickerShowsProgramFormat()
{
    DatePicker picker;
    picker.setValue(m_value);
    QVERIFY(picker.calendarPopup());
    // In a Qt format "MM" is the month and "mm" the minutes, so the picker's own format is written
    // differently from the program's "dd/mm/yyyy".
    QCOMPARE(picker.displayFormat(), withSeparator(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(picker.text(), withSeparator(QStringLiteral("01/03/2011")));
    // 16 cannot be a month, so this date shows the order of the parts beyond doubt, where 01/03
    // could be read either way.
    picker.setPickedDate(QDate(2026, 12, 16));
    QCOMPARE(picker.text(), withSeparator(QStringLiteral("16/12/2026")));
    // The drop-down calendar names months and days in Italian.
    QCOMPARE(picker.calendarWidget()->locale().monthName(12), QStringLiteral("dicembre"));
    QCOMPARE(picker.calendarWidget()->firstDayOfWeek(), Qt::Monday);
}

// setValue() takes the day and the time of day from the value; setDateValue() takes the day alone
// and leaves the picker's time as it was.
void TestPickers::pickerProgramSetKeepsTimeOfDay()
{
    DatePicker picker;
    picker.setValue(m_value);
    QCOMPARE(picker.value(), m_value);
    QCOMPARE(picker.timeOfDay(), QTime(18, 0));

    // The 06:00 in this value is dropped and the 18:00 set earlier stays.
    picker.setDateValue(DateValue::fromDateTime(QDate(2012, 7, 9), QTime(6, 0)));
    QCOMPARE(picker.date(), QDate(2012, 7, 9));
    QCOMPARE(picker.timeOfDay(), QTime(18, 0));
    QCOMPARE(picker.value(), DateValue::fromDateTime(QDate(2012, 7, 9), QTime(18, 0)));

    picker.setDateValue(0.0); // an empty date field
    QCOMPARE(picker.date(), QDate(1899, 12, 30));
    // Day zero contributes 0 and the kept 18:00 contributes 0.75.
    QCOMPARE(picker.value(), 0.75);

    // A new picker holds the current time of day.
    DatePicker fresh;
    const QTime now = QTime::currentTime();
    // The second test covers midnight passing between the two readings: 23:59:59 and 00:00:00 are
    // one second apart on the clock, but secsTo() gives 86399 in size.
    QVERIFY(qAbs(fresh.timeOfDay().secsTo(now)) < 60 || qAbs(fresh.timeOfDay().secsTo(now)) > 86000);
}

// The date really differs from the one before at each call after the first, so the silence is not
// just because nothing changed.
void TestPickers::pickerProgramSetDoesNotRunChange()
{
    DatePicker picker;
    QSignalSpy changed(&picker, &DatePicker::changed);
    picker.setValue(m_value);
    picker.setDateValue(m_value + 10);
    picker.setPickedDate(QDate(2020, 2, 29));
    picker.setDateValue(m_value + 10);
    QCOMPARE(changed.count(), 0);
}

// "keys" is a list of words separated by spaces, carried out by the loop in
// pickerUserKeysRunChange(). For example "up up down" goes from 1 March to 2, 3 and back to 2
// March.
void TestPickers::pickerUserKeysRunChange_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("date");
    QTest::newRow("day up") << "up" << QDate(2011, 3, 2);
    QTest::newRow("day up and down") << "up up down" << QDate(2011, 3, 2);
    QTest::newRow("month down") << "tab down" << QDate(2011, 2, 1);
    QTest::newRow("month up") << "tab up" << QDate(2011, 4, 1);
    QTest::newRow("day typed") << "15 enter" << QDate(2011, 3, 15);
}

void TestPickers::pickerUserKeysRunChange()
{
    QFETCH(QString, keys);
    QFETCH(QDate, date);
    DatePicker picker;
    picker.setValue(m_value);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.setFocus();
    // The arrow keys step whichever section is current, so the day has to be chosen before the
    // first key.
    picker.setCurrentSection(QDateTimeEdit::DaySection);
    QSignalSpy changed(&picker, &DatePicker::changed);

    // "up", "down" and "enter" press those keys; "tab" moves to the month by a call, without
    // pressing Tab. Anything else is typed as digits into the day.
    for (const QString &key : keys.split(QLatin1Char(' '))) {
        if (key == QLatin1String("up"))
            QTest::keyClick(&picker, Qt::Key_Up);
        else if (key == QLatin1String("down"))
            QTest::keyClick(&picker, Qt::Key_Down);
        else if (key == QLatin1String("tab"))
            picker.setCurrentSection(QDateTimeEdit::MonthSection);
        else if (key == QLatin1String("enter"))
            QTest::keyClick(&picker, Qt::Key_Return);
        else {
            // Selects the day's text so that the typed digits replace "01" instead of being added
            // beside it.
            picker.setSelectedSection(QDateTimeEdit::DaySection);
            QTest::keyClicks(&picker, key);
        }
    }
    QCOMPARE(picker.date(), date);
    // At least one, because a row with several steps may run the event at each of them.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(picker.timeOfDay(), QTime(18, 0));
    QCOMPARE(picker.value(), DateValue::fromDateTime(date, QTime(18, 0)));
}

void TestPickers::pickerCalendarRunsChange()
{
    DatePicker picker;
    picker.setValue(m_value);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy changed(&picker, &DatePicker::changed);

    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(picker.width() - 6, picker.height() / 2)); // the arrow
    QCalendarWidget *calendar = picker.calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The calendar draws its days in an item view inside it, and that view is what handles the
    // arrow keys.
    QWidget *view = calendar->findChild<QAbstractItemView *>();
    QVERIFY(view);
    // Moves from 1 to 2 March; Return then takes the day and closes the calendar.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(picker.date(), QDate(2011, 3, 2));
    QVERIFY(changed.count() >= 1);
    QCOMPARE(picker.timeOfDay(), QTime(18, 0));
}

// Where the typing starts: a selected section, or the whole text.
static void selectForTyping(DatePicker &picker, const QString &where)
{
    // Selected with the keys a user would press, so the picker sees the key event itself and not
    // just a changed selection.
    if (where == QLatin1String("all"))
        QTest::keyClick(&picker, Qt::Key_A, Qt::ControlModifier);
    else if (where == QLatin1String("month"))
        picker.setSelectedSection(QDateTimeEdit::MonthSection);
    else if (where == QLatin1String("year"))
        picker.setSelectedSection(QDateTimeEdit::YearSection);
    else
        picker.setSelectedSection(QDateTimeEdit::DaySection);
}

// "where" names the selection the typing starts from. "enter" is true for the rows whose text is
// not a full date yet and must wait for Enter; in the other rows the last digit completes the
// date.
void TestPickers::pickerTakesTypedDate_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QDate>("date");
    QTest::newRow("day, slashes") << "day" << "15/06/2027" << false << QDate(2027, 6, 15);
    QTest::newRow("all, slashes") << "all" << "29/07/2026" << false << QDate(2026, 7, 29);
    QTest::newRow("day, hyphens") << "day" << "15-06-2027" << false << QDate(2027, 6, 15);
    QTest::newRow("all, dots") << "all" << "15.06.2027" << false << QDate(2027, 6, 15);
    QTest::newRow("one-digit day and month, dots") << "day" << "5.6.2027" << false << QDate(2027, 6, 5);
    QTest::newRow("one-digit day and month, slashes") << "all" << "1/2/2027" << false << QDate(2027, 2, 1);
    // A first 3 could still become 30 or 31, and a 1 could become 10, 11 or 12. The slash after it
    // has to close the number.
    QTest::newRow("one-digit month that may grow") << "all" << "3/1/2027" << false << QDate(2027, 1, 3);
    QTest::newRow("spaces") << "all" << "15 06 2027" << false << QDate(2027, 6, 15);
    // With no separators the digits are split by position into 15, 06 and 2027.
    QTest::newRow("bare digits") << "day" << "15062027" << false << QDate(2027, 6, 15);
    // The typing starts at the month, so the day stays the 1st from the start value.
    QTest::newRow("month and year") << "month" << "06/2027" << false << QDate(2027, 6, 1);
    QTest::newRow("year alone") << "year" << "2030" << false << QDate(2030, 3, 1);
    // 27 could be the beginning of a longer year, so the picker waits; Enter closes it and it is
    // read as 2027.
    QTest::newRow("two-digit year, Enter") << "all" << "15/06/27" << true << QDate(2027, 6, 15);
    // The month and year not typed come from the start value, March 2011.
    QTest::newRow("day alone, Enter") << "day" << "28" << true << QDate(2011, 3, 28);
    // 29 February does not exist in the start year 2011, so the day and month must not be judged
    // before the new year has been typed.
    QTest::newRow("leap day") << "all" << "29/02/2028" << false << QDate(2028, 2, 29);
}

// Real key presses after selecting a section or the whole text: the typed
// date is taken once, keeps the picker's time of day and shows in the
// program's format.
void TestPickers::pickerTakesTypedDate()
{
    QFETCH(QString, where);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QDate, date);
    DatePicker picker;
    picker.setValue(m_value);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.setFocus();
    QSignalSpy changed(&picker, &DatePicker::changed);
    QList<QDate> seen; // the date as a change handler reads it
    // Reads the date inside the handler, which shows that the picker already holds the new date
    // when the signal is emitted, and not just some time later.
    connect(&picker, &DatePicker::changed, this, [&] { seen << picker.date(); });

    selectForTyping(picker, where);
    QTest::keyClicks(&picker, typed);
    if (enter) {
        // Before Enter the text is still pending and no change has been announced.
        QVERIFY(picker.isTyping());
        QCOMPARE(changed.count(), 0);
        QTest::keyClick(&picker, Qt::Key_Return);
    }
    QVERIFY(!picker.isTyping());
    QVERIFY(!picker.isRefused());
    QCOMPARE(picker.date(), date);
    // Exactly one entry: no half-typed date on the way to the final one was reported.
    QCOMPARE(seen, QList<QDate>{date});
    QCOMPARE(picker.timeOfDay(), QTime(18, 0));
    // Short forms are written out in full once taken, so "5.6.2027" shows as 05/06/2027 with the
    // expected separator.
    QCOMPARE(picker.text(), withSeparator(date.toString(QStringLiteral("dd/MM/yyyy"))));

    // Leaving the picker takes nothing more.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    QTRY_VERIFY(!picker.hasFocus());
    // Losing the focus must not take the same date a second time.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picker.date(), date);
}

// "shown" differs from "typed" in the separators alone: "29.2.2027" becomes "29/2/2027", and the
// one-digit month is not padded while the date is refused.
void TestPickers::pickerRefusesImpossibleDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // with the system's separator
    QTest::addColumn<QString>("leave"); // "escape", "focus" or "enter then escape"
    QTest::newRow("31 February, Escape") << "31/02/2027" << "31/02/2027" << "escape";
    QTest::newRow("31 February, focus leaves") << "31-02-2027" << "31/02/2027" << "focus";
    QTest::newRow("29 February of a common year") << "29.2.2027" << "29/2/2027" << "escape";
    // With a two-digit year nothing is decided until Enter, so this row needs that key before the
    // refusal can be checked.
    QTest::newRow("two-digit year, Enter") << "31/4/27" << "31/4/27" << "enter then escape";
    QTest::newRow("day 32") << "32/01/2027" << "32/01/2027" << "escape";
    QTest::newRow("month 13") << "10/13/2027" << "10/13/2027" << "focus";
    QTest::newRow("before the calendar's range") << "01/01/1700" << "01/01/1700" << "escape";
}

// An impossible date is refused where it stands: the text stays as typed,
// marked, and the previous date is kept; Escape or leaving brings it back.
void TestPickers::pickerRefusesImpossibleDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, leave);
    // The table writes slashes; this turns them into the separator of the run, so the comparisons
    // below hold in every locale.
    shown = withSeparator(shown);
    QWidget window;
    auto *picker = new DatePicker(&window);
    auto *elsewhere = new QLineEdit(&window);
    elsewhere->move(0, 100);
    window.resize(400, 200);
    picker->setValue(m_value);
    // The line edit inside the picker, where the raw text and the marking colour can be read
    // directly.
    QLineEdit *edit = picker->findChild<QLineEdit *>();
    QVERIFY(edit);
    const QString before = picker->text();
    // Copied before anything is typed, to check both that the refusal changes the background and
    // that the colour comes back.
    const QPalette normal = edit->palette();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());
    QSignalSpy changed(picker, &DatePicker::changed);

    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker, typed);
    if (leave == QLatin1String("enter then escape"))
        QTest::keyClick(picker, Qt::Key_Return);
    // In the rows without Enter the last digit alone brings the refusal.
    QVERIFY(picker->isRefused());
    QCOMPARE(edit->text(), shown);
    QCOMPARE(picker->date(), QDate(2011, 3, 1));
    QVERIFY(picker->toolTip().contains(QStringLiteral("Data inesistente")));
    QVERIFY(edit->palette().color(QPalette::Base) != normal.color(QPalette::Base));
    // Said in words beside the picker, and it stays while she types there.
    auto *notice = window.findChild<QLabel *>(QStringLiteral("dateNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), picker->toolTip());
    // The message quotes the text as it stands in the picker, with the converted separators, not
    // as it was typed.
    QVERIFY2(notice->text().startsWith(QStringLiteral("Data inesistente: \"%1\"").arg(shown)), qPrintable(notice->text()));
    QVERIFY(notice->geometry().top() >= picker->geometry().bottom());
    // Enter does not take it either.
    QTest::keyClick(picker, Qt::Key_Return);
    QVERIFY(picker->isRefused());
    QCOMPARE(edit->text(), shown);

    // The "enter then escape" row takes the Escape branch too, its Enter having been pressed
    // above.
    if (leave == QLatin1String("focus")) {
        elsewhere->setFocus();
        QTRY_VERIFY(!picker->hasFocus());
    } else {
        QTest::keyClick(picker, Qt::Key_Escape);
    }
    QVERIFY(!picker->isRefused());
    QCOMPARE(picker->text(), before);
    QCOMPARE(picker->date(), QDate(2011, 3, 1));
    QCOMPARE(picker->timeOfDay(), QTime(18, 0));
    // Leaving tells her the old date was kept; Escape needs no words.
    if (leave == QLatin1String("focus")) {
        QVERIFY(notice->isVisible());
        // Names both dates: the one that was refused and the one now back in the picker.
        QCOMPARE(notice->text(),
                 QStringLiteral("La data \"%1\" non esiste: è rimasta la data %2.").arg(shown, before));
    } else {
        QVERIFY(!notice->isVisible());
    }
    QCOMPARE(edit->palette().color(QPalette::Base), normal.color(QPalette::Base));
    QVERIFY(picker->toolTip().isEmpty());
    // Neither the refusal nor the return to the old date counts as a change, since the date stayed
    // 1 March throughout.
    QCOMPARE(changed.count(), 0);

    // A good date typed next is taken as usual.
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker, QStringLiteral("28/02/2027"));
    QCOMPARE(picker->date(), QDate(2027, 2, 28));
    // The single change is the good date, so the refusal has left nothing behind that blocks or
    // repeats it.
    QCOMPARE(changed.count(), 1);
}

// Typing straight over a refused date starts it again from the day.
void TestPickers::pickerRetypesOverRefusedDate()
{
    DatePicker picker;
    picker.setValue(m_value);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.setFocus();
    QSignalSpy changed(&picker, &DatePicker::changed);
    picker.setSelectedSection(QDateTimeEdit::DaySection);
    // February has no 30th, so the last digit leaves the text refused.
    QTest::keyClicks(&picker, QStringLiteral("30/02/2027"));
    QVERIFY(picker.isRefused());
    // Nothing is selected or cleared first: the first digit typed has to begin a new date instead
    // of being added to the refused text.
    QTest::keyClicks(&picker, QStringLiteral("30/03/2027"));
    QVERIFY(!picker.isRefused());
    QCOMPARE(picker.date(), QDate(2027, 3, 30));
    QCOMPARE(changed.count(), 1);
}

// The arrows in the test move to 9 March in every row. Whether that day or the original 1 March is
// expected depends on how the calendar is left.
void TestPickers::pickerCalendarStoresOnlyAPick_data()
{
    QTest::addColumn<QString>("end"); // how the calendar is left
    QTest::addColumn<QDate>("date");
    QTest::newRow("Escape") << "escape" << QDate(2011, 3, 1);
    QTest::newRow("focus elsewhere") << "elsewhere" << QDate(2011, 3, 1);
    QTest::newRow("Enter") << "enter" << QDate(2011, 3, 9);
    QTest::newRow("click on a day") << "click" << QDate(2011, 3, 9);
}

// Moving in the calendar stores nothing: only Enter or a click on a day
// takes it, once; Escape leaves the date the calendar opened on.
void TestPickers::pickerCalendarStoresOnlyAPick()
{
    QFETCH(QString, end);
    QFETCH(QDate, date);
    QWidget window;
    auto *picker = new DatePicker(&window);
    auto *elsewhere = new QLineEdit(&window);
    elsewhere->move(0, 40);
    picker->setValue(m_value);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    picker->setFocus();
    QSignalSpy changed(picker, &DatePicker::changed);

    QTest::keyClick(picker, Qt::Key_F4);
    QCalendarWidget *calendar = picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QWidget *view = calendar->findChild<QAbstractItemView *>();
    QVERIFY(view);
    QTest::keyClick(view, Qt::Key_Down);  // 8 March
    QTest::keyClick(view, Qt::Key_Right); // 9 March
    // The calendar's selection has moved while the picker, checked below, still holds the old date
    // and has said nothing.
    QCOMPARE(calendar->selectedDate(), QDate(2011, 3, 9));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(picker->date(), QDate(2011, 3, 1));

    if (end == QLatin1String("escape")) {
        QTest::keyClick(view, Qt::Key_Escape);
    } else if (end == QLatin1String("enter")) {
        QTest::keyClick(view, Qt::Key_Return);
    } else if (end == QLatin1String("click")) {
        // The pointer came from a search for a QAbstractItemView and was stored as a QWidget, so
        // casting it back is valid.
        auto *days = static_cast<QAbstractItemView *>(view);
        // The current index is the day the arrows reached, so the click falls on 9 March and
        // confirms a day that is already selected.
        const QRect cell = days->visualRect(days->currentIndex());
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        // window() is the popup that holds the calendar. It is closed first, and then the focus
        // goes to the other field.
        calendar->window()->close();
        elsewhere->setFocus();
    }
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(picker->date(), date);
    // The expected count follows from the date: still 1 March means nothing was picked, any other
    // date one pick.
    QCOMPARE(changed.count(), date == QDate(2011, 3, 1) ? 0 : 1);
    QCOMPARE(picker->timeOfDay(), QTime(18, 0));
}

void TestPickers::pickerKeysOpenCalendar_data()
{
    // Keys and modifiers travel through the data table as plain ints and are turned back into Qt
    // types when pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

// F4 and Alt+Down drop the calendar down without changing the date; a day
// picked in it with the keys is taken once.
void TestPickers::pickerKeysOpenCalendar()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    DatePicker picker;
    picker.setValue(m_value);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.setFocus();
    picker.setSelectedSection(QDateTimeEdit::DaySection);
    QSignalSpy changed(&picker, &DatePicker::changed);

    QTest::keyClick(&picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCalendarWidget *calendar = picker.calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // Matters most for Alt+Down: a plain Down on the day section would have stepped the date back.
    QCOMPARE(picker.date(), QDate(2011, 3, 1));
    QWidget *view = calendar->findChild<QAbstractItemView *>();
    QVERIFY(view);
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(picker.date(), QDate(2011, 3, 1));
    QCOMPARE(changed.count(), 0);

    // Opened a second time on the same picker, so an earlier Escape must not hinder a later pick.
    QTest::keyClick(&picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(calendar->isVisible());
    QTest::keyClick(view, Qt::Key_Down); // a week on
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    // One row down in the calendar is seven days, from 1 to 8 March.
    QCOMPARE(picker.date(), QDate(2011, 3, 8));
    QCOMPARE(changed.count(), 1);
}

void TestPickers::barProgramSetClampsAndEmitsOnlyOnChange()
{
    TrackBar bar;
    bar.setRange(1, 40);
    // Setting the range brings the position inside it. The handler is connected below, so this
    // first move is not in the list.
    QCOMPARE(bar.position(), 1);
    QList<int> seen; // the position as the change handler reads it
    connect(&bar, &TrackBar::changed, this, [&] { seen << bar.position(); });

    // From position 1: 0, -280 and 1 all end at 1 and are silent, 12 emits and its repeat does
    // not. 99 is cut to 40 and emits, 41 and 40 change nothing, 39 emits, and -5 is cut to 1 and
    // emits. That leaves 12, 40, 39, 1.
    const struct { int set; int position; } steps[] = {
        {0, 1}, {-280, 1}, {1, 1}, {12, 12}, {12, 12}, {99, 40}, {41, 40}, {40, 40}, {39, 39}, {-5, 1},
    };
    for (const auto &step : steps) {
        bar.setPosition(step.set);
        QCOMPARE(bar.position(), step.position);
    }
    QCOMPARE(seen, (QList<int>{12, 40, 39, 1}));
}

// The rows that start at 1 or 40 press against the end of the range: the position cannot move, but
// the event must still run.
void TestPickers::barUserKeysAlwaysRunChange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");
    QTest::newRow("right") << 12 << int(Qt::Key_Right) << 13;
    QTest::newRow("left") << 12 << int(Qt::Key_Left) << 11;
    QTest::newRow("right at the end") << 40 << int(Qt::Key_Right) << 40;
    QTest::newRow("left at the start") << 1 << int(Qt::Key_Left) << 1;
    // Page Down lowers the position, and by one, the same distance as an arrow.
    QTest::newRow("page down") << 12 << int(Qt::Key_PageDown) << 11;
    QTest::newRow("home") << 12 << int(Qt::Key_Home) << 1;
    QTest::newRow("home at the start") << 1 << int(Qt::Key_Home) << 1;
    QTest::newRow("end") << 12 << int(Qt::Key_End) << 40;
}

void TestPickers::barUserKeysAlwaysRunChange()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, position);
    TrackBar bar;
    bar.setRange(1, 40);
    // Set before the handler is connected, so the list holds what the key did and nothing else.
    bar.setPosition(start);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QList<int> seen;
    connect(&bar, &TrackBar::changed, this, [&] { seen << bar.position(); });

    QTest::keyClick(&bar, Qt::Key(key));
    QCOMPARE(bar.position(), position);
    // Exactly one event for one key press, even where the position is the same as before.
    QCOMPARE(seen, QList<int>{position});
}

void TestPickers::barMouseClickRunsChange()
{
    TrackBar bar;
    bar.setRange(1, 40);
    bar.resize(769, 33);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QList<int> seen;
    connect(&bar, &TrackBar::changed, this, [&] { seen << bar.position(); });

    QStyleOptionSlider option;
    // initFrom() fills in the general widget state; what is particular to a slider has to be set
    // by hand below, or the style would compute the groove for the wrong range and ticks.
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.tickPosition = bar.tickPosition();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect groove = bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &bar);
    // Ten pixels short of the right end of the groove, far from the handle, which stands at the
    // left on position 1.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(groove.right() - 10, groove.center().y()));
    QVERIFY(!seen.isEmpty());
    // How far a click moves the handle is left open, so the test asks just that the position went
    // up and that the last event reported the final one.
    QVERIFY(bar.position() > 1);
    QCOMPARE(seen.last(), bar.position());
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
