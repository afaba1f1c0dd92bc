// Date values, the program-wide date format and the clock. Registered once
// per locale and time zone, as the dating tests are: values never depend on
// either, the date texts take the locale's date separator
// (NIDORA_DATE_SEPARATOR says which one to expect).

#include "Clock.h"
#include "DateFormat.h"
#include "DateValue.h"
#include "TypedDate.h"
#include "DateTestSupport.h"

#include <QtTest>
#include <ctime>

class TestDates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void systemSeparator();
    void dueDateShownInProgramFormat_data();
    void dueDateShownInProgramFormat();
    void typedShortYear();
    void typedDateRead_data();
    void typedDateRead();
    void todayIsTheLocalDate();
    void valuesAroundDayZero_data();
    void valuesAroundDayZero();
};

void TestDates::initTestCase()
{
    checkTimeZoneInForce();
}

void TestDates::cleanup()
{
    Clock::reset();
    DateFormat::setShortDateFormat(QString());
}

void TestDates::systemSeparator()
{
    QCOMPARE(DateFormat::systemDateSeparator(), expectedSeparator());
    // Until the program sets its own, dates are written in the system's format.
    const QString text = DateFormat::formatDate(QDate(2011, 12, 6));
    QVERIFY2(text.contains(QStringLiteral("2011")), qPrintable(text));
    QVERIFY2(text.contains(expectedSeparator()), qPrintable(text));
    QCOMPARE(DateFormat::parseDate(text), QDate(2011, 12, 6));
}

void TestDates::dueDateShownInProgramFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("program format") << "dd/mm/yyyy" << QDate(2011, 12, 6) << "06/12/2011";
    QTest::newRow("1900") << "dd/mm/yyyy" << QDate(1900, 1, 1) << "01/01/1900";
    QTest::newRow("2101") << "dd/mm/yyyy" << QDate(2101, 10, 7) << "07/10/2101";
    QTest::newRow("short tokens") << "d/m/yy" << QDate(2011, 3, 1) << "1/3/11";
    QTest::newRow("short year, last century") << "dd/mm/yy" << QDate(1999, 12, 31) << "31/12/99";
}

void TestDates::dueDateShownInProgramFormat()
{
    QFETCH(QString, format);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    DateFormat::setShortDateFormat(format);
    QCOMPARE(DateFormat::shortDateFormat(), format);
    QCOMPARE(DateFormat::formatDate(date), withSeparator(text));
    QCOMPARE(DateFormat::parseDate(withSeparator(text)), date);
}

void TestDates::typedShortYear()
{
    DateFormat::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(DateFormat::parseDate(withSeparator(QStringLiteral("06/12/11"))), QDate(2011, 12, 6));
    QCOMPARE(DateFormat::parseDate(withSeparator(QStringLiteral("06/12/75"))), QDate(1975, 12, 6));
    QVERIFY(!DateFormat::parseDate(withSeparator(QStringLiteral("31/02/2011"))).isValid());
    QVERIFY(!DateFormat::parseDate(QStringLiteral("domani")).isValid());
}

// Today is the date on the wall clock of the time zone, whatever its distance
// from UTC.
void TestDates::typedDateRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date"); // invalid: refused
    // Whatever the locale writes: any separator, day first.
    QTest::newRow("dots") << "5.6.2027" << QDate(2027, 6, 5);
    QTest::newRow("hyphens, two-digit year") << "15-6-27" << QDate(2027, 6, 15);
    QTest::newRow("slashes") << "1/1/2027" << QDate(2027, 1, 1);
    QTest::newRow("a day over 3 moves on") << "4 7 2026" << QDate(2026, 7, 4);
    QTest::newRow("bare digits") << "7112026" << QDate(2026, 11, 7);
    QTest::newRow("two-digit year 49") << "1/1/49" << QDate(2049, 1, 1);
    QTest::newRow("two-digit year 50") << "1/1/50" << QDate(1950, 1, 1);
    QTest::newRow("day and month, year held") << "3/4" << QDate(2011, 4, 3);
    QTest::newRow("no such day") << "31/4/2027" << QDate();
    QTest::newRow("year first") << "2027/06/15" << QDate();
    QTest::newRow("letters") << "15 giugno 2027" << QDate();
    QTest::newRow("separators only") << "//" << QDate();
}

// One reading of a typed date, for the pickers' keys and the date cells' text.
void TestDates::typedDateRead()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    const QDate held(2011, 3, 1);
    QCOMPARE(TypedDate::parse(typed, held), date);
    // A refusal is worded the same everywhere, its example in the system's format.
    QCOMPARE(TypedDate::refusal(typed),
             QStringLiteral("Data inesistente: \"%1\". Scrivi giorno, mese e anno, per esempio %2.")
                 .arg(typed, withSeparator(QStringLiteral("15/06/2027"))));
    // A date taken as a whole text is the one a picker takes key by key.
    if (!date.isValid())
        return;
    TypedDate keys;
    for (const QChar c : typed)
        c.isDigit() ? keys.digit(c.digitValue()) : keys.separator();
    QCOMPARE(keys.date(held), date);
}

void TestDates::todayIsTheLocalDate()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const QDate expected(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        const QDate today = Clock::today();
        if (std::time(nullptr) / 60 != now / 60)
            continue; // the minute turned while reading: try again
        QCOMPARE(today, expected);
        return;
    }
    QFAIL("the clock kept moving");
}

void TestDates::valuesAroundDayZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::newRow("day zero, noon") << 0.5 << QDate(1899, 12, 30) << QTime(12, 0);
    QTest::newRow("day after, 06:00") << 1.25 << QDate(1899, 12, 31) << QTime(6, 0);
    QTest::newRow("day before, midnight") << -1.0 << QDate(1899, 12, 29) << QTime(0, 0);
    QTest::newRow("day before, 06:00") << -1.25 << QDate(1899, 12, 29) << QTime(6, 0);
    QTest::newRow("two days before, 18:00") << -2.75 << QDate(1899, 12, 28) << QTime(18, 0);
    QTest::newRow("1 January 1800, noon") << -36522.5 << QDate(1800, 1, 1) << QTime(12, 0);
}

// Before day zero the day counts down while the time of day still counts up:
// -1.25 is 29/12/1899 at 06:00. A value made from a day and a time gives back
// that day and that time, and the day of the value is the day it was made from.
void TestDates::valuesAroundDayZero()
{
    QFETCH(double, value);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QCOMPARE(DateValue::fromDateTime(date, time), value);
    QCOMPARE(DateValue::toDate(value), date);
    QCOMPARE(DateValue::toTime(value), time);
    QCOMPARE(DateValue::wholeDay(value), DateValue::fromDate(date));
}

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
