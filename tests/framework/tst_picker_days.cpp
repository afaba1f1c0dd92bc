// The date picker keeps calendar days through time zones and daylight-saving
// changes. Registered once per time zone, as the dating tests are.

#include "DateFormat.h"
#include "DatePicker.h"
#include "DateValue.h"
#include "Dating.h"
#include "DateTestSupport.h"

#include <QtTest>

class TestPickerDays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pickerKeepsTheDay_data();
    void pickerKeepsTheDay();
    void pickerStepsOntoEveryDay_data();
    void pickerStepsOntoEveryDay();
};

void TestPickerDays::initTestCase()
{
    checkTimeZoneInForce();
}

void TestPickerDays::cleanup()
{
    DateFormat::setShortDateFormat(QString());
}

void TestPickerDays::pickerKeepsTheDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::newRow("Europe, spring change") << QDate(2011, 3, 27) << QTime(2, 30);
    QTest::newRow("Europe, autumn change") << QDate(2011, 10, 30) << QTime(2, 30);
    QTest::newRow("Brazil, midnight change") << QDate(2018, 11, 4) << QTime(0, 0);
    QTest::newRow("Brazil, half past midnight") << QDate(2018, 11, 4) << QTime(0, 30);
    QTest::newRow("Kiritimati, skipped day") << QDate(1994, 12, 31) << QTime(12, 0);
    QTest::newRow("day zero") << QDate(1899, 12, 30) << QTime(0, 0);
    QTest::newRow("day zero, evening") << QDate(1899, 12, 30) << QTime(18, 0);
    QTest::newRow("day before day zero, morning") << QDate(1899, 12, 29) << QTime(6, 0);
    QTest::newRow("1850, late evening") << QDate(1850, 6, 15) << QTime(23, 59, 59);
    QTest::newRow("late evening") << QDate(2011, 3, 1) << QTime(23, 59, 59);
}

// A date in a picker is a calendar day: no time zone or daylight-saving change
// moves it, and the figures follow from it.
void TestPickerDays::pickerKeepsTheDay()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    DatePicker picker;
    const double value = DateValue::fromDateTime(date, time);
    picker.setValue(value);
    QCOMPARE(picker.date(), date);
    QCOMPARE(picker.value(), value);

    DatePicker other;
    other.setValue(DateValue::fromDateTime(QDate(2000, 1, 1), QTime(18, 0)));
    other.setDateValue(value);
    QCOMPARE(other.date(), date);
    QCOMPARE(other.value(), DateValue::fromDateTime(date, QTime(18, 0)));

    DateFormat::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    const Dating r = Dating::compute(picker.value(), date.addDays(10));
    QCOMPARE(r.elapsedDays, 10);
    QCOMPARE(r.dueDateText(), DateFormat::formatDate(date.addDays(280)));
}

void TestPickerDays::pickerStepsOntoEveryDay_data()
{
    QTest::addColumn<QDate>("before");
    QTest::newRow("Europe, spring change") << QDate(2011, 3, 26);
    QTest::newRow("Brazil, midnight change") << QDate(2018, 11, 3);
    QTest::newRow("Kiritimati, skipped day") << QDate(1994, 12, 30);
}

// The user steps the day with the arrow keys through a daylight-saving
// change: every calendar day is reached, one at a time.
void TestPickerDays::pickerStepsOntoEveryDay()
{
    QFETCH(QDate, before);
    DatePicker picker;
    picker.setValue(DateValue::fromDateTime(before, QTime(0, 0)));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&picker, Qt::Key_Up);
    QCOMPARE(picker.date(), before.addDays(1));
    QCOMPARE(picker.value(), DateValue::fromDate(before.addDays(1)));
    QTest::keyClick(&picker, Qt::Key_Down);
    QCOMPARE(picker.date(), before);
}

QTEST_MAIN(TestPickerDays)
#include "tst_picker_days.moc"
