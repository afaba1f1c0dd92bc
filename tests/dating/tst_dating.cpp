// The dating computation and its texts. Registered once per locale and time
// zone: the figures never depend on either, the date texts take the locale's
// date separator (NIDORA_DATE_SEPARATOR says which one to expect).

#include "DateFormat.h"
#include "DateValue.h"
#include "Dating.h"
#include "DateTestSupport.h"
#include "SpokenDating.h"

#include <QtTest>

namespace {

double dv(int y, int m, int d, const QTime &time = QTime(0, 0))
{
    return DateValue::fromDateTime(QDate(y, m, d), time);
}

} // namespace

class TestDating : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void compute_data();
    void compute();
    void texts_data();
    void texts();
    void generalFormat_data();
    void generalFormat();
    void spoken_data();
    void spoken();
};

void TestDating::initTestCase()
{
    checkTimeZoneInForce();
}

void TestDating::cleanup()
{
    DateFormat::setShortDateFormat(QString());
}

void TestDating::compute_data()
{
    QTest::addColumn<double>("picked");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("conception");
    QTest::addColumn<int>("dayCount");
    QTest::addColumn<QDate>("due");

    const QDate t(2026, 5, 4);
    auto row = [&](const char *name, double picked, const QDate &today, int e, int w, int d, int c, int count,
                   const QDate &due) {
        QTest::newRow(name) << picked << today << e << w << d << c << count << due;
    };
    auto back = [&](int days) { return DateValue::fromDate(t.addDays(-days)); };
    row("same day", back(0), t, 0, 0, 0, -2, -280, t.addDays(280));
    row("1 day", back(1), t, 1, 0, 1, -1, -279, t.addDays(279));
    row("7 days", back(7), t, 7, 1, 0, -1, -273, t.addDays(273));
    row("8 days", back(8), t, 8, 1, 1, 0, -272, t.addDays(272));
    row("13 days", back(13), t, 13, 1, 6, 0, -267, t.addDays(267));
    row("20 days", back(20), t, 20, 2, 6, 0, -260, t.addDays(260));
    row("21 days", back(21), t, 21, 3, 0, 1, -259, t.addDays(259));
    row("279 days", back(279), t, 279, 39, 6, 37, -1, t.addDays(1));
    row("280 days", back(280), t, 280, 40, 0, 38, 0, t);
    row("300 days", back(300), t, 300, 42, 6, 40, 20, t.addDays(-20));
    row("30 days in the future", back(-30), t, 30, 4, 2, 2, -250, t.addDays(310));
    row("30 days in the past", back(30), t, 30, 4, 2, 2, -250, t.addDays(250));
    row("time of day ignored", dv(2011, 3, 1, QTime(18, 0)), QDate(2011, 3, 1), 0, 0, 0, -2, -280,
        QDate(2011, 12, 6));
    row("just before midnight", dv(2011, 3, 1, QTime(23, 59, 59, 999)), QDate(2011, 3, 15), 14, 2, 0, 0, -266,
        QDate(2011, 12, 6));
    row("period in 1900", dv(1900, 1, 1), t, 46144, 6592, 0, 6590, 45864, QDate(1900, 10, 8));
    row("period in 2100", dv(2100, 12, 31), t, 27269, 3895, 4, 3893, 26989, QDate(2101, 10, 7));
    row("1900 to 2100", dv(1900, 1, 1), QDate(2100, 12, 31), 73413, 10487, 4, 10485, 73133, QDate(1900, 10, 8));
    row("day zero", 0.0, t, 46146, 6592, 2, 6590, 45866, QDate(1900, 10, 6));
    // Daylight-saving changes: Europe (spring and autumn), Brazil (clocks
    // went from midnight to one), Kiritimati (31/12/1994 never existed there).
    row("across spring change", dv(2011, 3, 20), QDate(2011, 4, 3), 14, 2, 0, 0, -266, QDate(2011, 12, 25));
    row("across autumn change", dv(2011, 10, 20, QTime(2, 30)), QDate(2011, 11, 3), 14, 2, 0, 0, -266,
        QDate(2012, 7, 26));
    row("on a midnight change", dv(2018, 11, 4, QTime(0, 30)), QDate(2018, 11, 11), 7, 1, 0, -1, -273,
        QDate(2019, 8, 11));
    row("across a skipped day", dv(1994, 12, 30), QDate(1995, 1, 1), 2, 0, 2, -1, -278, QDate(1995, 10, 6));
    // Before day zero the day counts down while the time of day counts up.
    row("before day zero", -1.25, QDate(1900, 1, 1), 3, 0, 3, -1, -277, QDate(1899, 12, 29).addDays(280));
    row("1800, noon", -36522.5, QDate(1800, 1, 4), 3, 0, 3, -1, -277, QDate(1800, 1, 1).addDays(280));
}

void TestDating::compute()
{
    QFETCH(double, picked);
    QFETCH(QDate, today);
    const Dating r = Dating::compute(picked, today);
    QTEST(r.elapsedDays, "elapsed");
    QTEST(r.weeks, "weeks");
    QTEST(r.days, "days");
    QTEST(r.conceptionWeeks, "conception");
    QTEST(r.dayCount, "dayCount");
    QTEST(DateValue::toDate(r.dueDate), "due");
    QCOMPARE(r.dueDate, std::trunc(picked) + 280.0);
}

void TestDating::texts_data()
{
    QTest::addColumn<double>("picked");
    QTest::addColumn<QString>("weeks");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("conception");
    QTest::addColumn<QString>("dayCount");
    // Today is 1 March 2011.
    QTest::newRow("same day") << dv(2011, 3, 1, QTime(18, 0)) << "0" << "0" << "06/12/2011" << "-2" << "-280";
    QTest::newRow("13 days") << dv(2011, 2, 16) << "1" << "6" << "23/11/2011" << "0" << "-267";
    QTest::newRow("300 days") << dv(2010, 5, 5) << "42" << "6" << "09/02/2011" << "40" << "20";
    QTest::newRow("future") << dv(2011, 3, 31) << "4" << "2" << "05/01/2012" << "2" << "-250";
    QTest::newRow("1900") << dv(1900, 1, 1) << "5800" << "1" << "08/10/1900" << "5798" << "40321";
    QTest::newRow("2100") << dv(2100, 12, 31) << "4687" << "3" << "07/10/2101" << "4685" << "32532";
}

void TestDating::texts()
{
    QFETCH(double, picked);
    DateFormat::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    const Dating r = Dating::compute(picked, QDate(2011, 3, 1));
    QTEST(r.weeksText(), "weeks");
    QTEST(r.daysText(), "days");
    QFETCH(QString, due);
    QCOMPARE(r.dueDateText(), withSeparator(due));
    QTEST(r.conceptionText(), "conception");
    QTEST(r.dayCountText(), "dayCount");
}

void TestDating::generalFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -2.0 << "-2";
    QTest::newRow("week") << 40.0 << "40";
    QTest::newRow("large") << 10487.0 << "10487";
    QTest::newRow("very large") << 123456789.0 << "123456789";
}

void TestDating::generalFormat()
{
    QFETCH(double, value);
    QTEST(::generalFormat(value), "text");
}

// The sentence a screen reader says for a new dating: whole words, no
// separator, the article and "1°" as Italian writes a day.
void TestDating::spoken_data()
{
    QTest::addColumn<double>("picked");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("sentence");
    const QDate t(2026, 12, 17);
    QTest::newRow("weeks and days") << dv(2026, 6, 1) << t
                                    << "Settimana 28 e 3 giorni, parto previsto l'8 marzo 2027, mancano 81 giorni";
    QTest::newRow("one day to go") << dv(2026, 4, 6) << QDate(2027, 1, 10)
                                   << "Settimana 39 e 6 giorni, parto previsto l'11 gennaio 2027, manca 1 giorno";
    QTest::newRow("due today") << dv(2026, 4, 27) << QDate(2027, 2, 1)
                               << "Settimana 40, parto previsto il 1° febbraio 2027, è oggi";
    QTest::newRow("past the date") << dv(2026, 3, 10) << t
                                   << "Settimana 40 e 2 giorni, parto previsto il 15 dicembre 2026, passato da 2 giorni";
    QTest::newRow("one day in") << dv(2026, 12, 16) << t
                                << "Settimana 0 e 1 giorno, parto previsto il 22 settembre 2027, mancano 279 giorni";
}

void TestDating::spoken()
{
    QFETCH(double, picked);
    QFETCH(QDate, today);
    QTEST(spokenDating(Dating::compute(picked, today)), "sentence");
}

QTEST_GUILESS_MAIN(TestDating)
#include "tst_dating.moc"
