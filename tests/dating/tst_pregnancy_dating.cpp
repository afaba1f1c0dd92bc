// Dating by the first-trimester scan or by assisted reproduction: each case
// worked out by hand from days = 8.052 * sqrt(CRL) + 23.73, completed days.
// The mother's last period is 2 February 2026 throughout.

#include "PregnancyDating.h"

#include <QtTest>

using namespace PregnancyDating;

Q_DECLARE_METATYPE(PregnancyDating::Method)
Q_DECLARE_METATYPE(PregnancyDating::Source)

namespace {
const QDate kToday(2026, 5, 4);
const QDate kLastPeriod(2026, 2, 2);
} // namespace

class TestPregnancyDating : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void refused_data();
    void refused();
    void storedInput();
};

void TestPregnancyDating::resolve_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<QDate>("event");
    QTest::addColumn<int>("value"); // CRL in tenths of mm, days on the report, or embryo days
    QTest::addColumn<QString>("age"); // by the method, at the event
    QTest::addColumn<int>("difference");
    QTest::addColumn<Source>("inForce");
    QTest::addColumn<QDate>("due"); // in force

    const QDate menstrualDue(2026, 11, 9);
    // 8.052 * 3.16228 + 23.73 = 49.19: 7+0, the scan on day 49 of the period's count.
    QTest::newRow("CRL 10 mm") << Method::ScanCrl << QDate(2026, 3, 23) << 100 << "7+0" << 0 << Source::Menstrual
                               << menstrualDue;
    // 8.052 * 6.70820 + 23.73 = 77.74: 11+0 on day 70, 7 days apart: the period stays.
    QTest::newRow("CRL 45 mm, 7 days apart") << Method::ScanCrl << QDate(2026, 4, 13) << 450 << "11+0" << 7
                                             << Source::Menstrual << menstrualDue;
    // 8.052 * 7.74597 + 23.73 = 86.10: 12+2 on day 77, 9 days apart: the scan dates,
    // last period 20/04 - 86 days = 24/01, due 31/10.
    QTest::newRow("CRL 60 mm, 9 days apart") << Method::ScanCrl << QDate(2026, 4, 20) << 600 << "12+2" << 9
                                             << Source::Scan << QDate(2026, 10, 31);
    // 8.052 * 9.16515 + 23.73 = 97.53: 13+6 on day 91, 6 days apart.
    QTest::newRow("CRL 84 mm, 6 days apart") << Method::ScanCrl << QDate(2026, 5, 4) << 840 << "13+6" << 6
                                             << Source::Menstrual << menstrualDue;
    // A report of 12+3 (87 days): on day 79 it is 8 days ahead (re-dated from
    // 22/04 - 87 = 25/01, due 01/11), on day 80 it is 7 (not re-dated).
    QTest::newRow("report 12+3, 8 days apart") << Method::ScanReport << QDate(2026, 4, 22) << 87 << "12+3" << 8
                                               << Source::Scan << QDate(2026, 11, 1);
    QTest::newRow("report 12+3, 7 days apart") << Method::ScanReport << QDate(2026, 4, 23) << 87 << "12+3" << 7
                                               << Source::Menstrual << menstrualDue;
    // 11+0 on day 85: 8 days behind; 28/04 - 77 = 10/02, due 17/11.
    QTest::newRow("report 11+0, 8 days behind") << Method::ScanReport << QDate(2026, 4, 28) << 77 << "11+0" << -8
                                                << Source::Scan << QDate(2026, 11, 17);
    // 15+2 on day 91: 16 days apart, but a scan past 13+6 does not re-date.
    QTest::newRow("scan after 14 weeks") << Method::ScanReport << QDate(2026, 5, 4) << 107 << "15+2" << 16
                                         << Source::Menstrual << menstrualDue;
    // A day-5 embryo on 20/02 is 2+5 (19 days): last period 01/02, due 08/11,
    // one day from the period's dating and in force all the same.
    QTest::newRow("day-5 transfer") << Method::Transfer << QDate(2026, 2, 20) << 5 << "2+5" << 1 << Source::Transfer
                                    << QDate(2026, 11, 8);
    // A day-3 embryo on 20/02 is 2+3 (17 days): last period 03/02, due 10/11.
    QTest::newRow("day-3 transfer") << Method::Transfer << QDate(2026, 2, 20) << 3 << "2+3" << -1
                                    << Source::Transfer << QDate(2026, 11, 10);
    // Insemination on 16/02 is conception, 2+0: the same dates as the period.
    QTest::newRow("insemination") << Method::Insemination << QDate(2026, 2, 16) << 0 << "2+0" << 0
                                  << Source::Insemination << menstrualDue;
}

void TestPregnancyDating::resolve()
{
    QFETCH(Method, method);
    QFETCH(QDate, event);
    QFETCH(int, value);
    QFETCH(QString, age);
    QFETCH(int, difference);
    QFETCH(Source, inForce);
    QFETCH(QDate, due);

    Input in;
    in.method = method;
    in.lastPeriod = kLastPeriod;
    in.eventDate = event;
    in.crlTenths = method == Method::ScanCrl ? value : 0;
    in.reportDays = method == Method::ScanReport ? value : 0;
    in.embryoDays = method == Method::Transfer ? value : 0;
    const Outcome out = PregnancyDating::resolve(in, kToday);

    QVERIFY2(out.valid(), qPrintable(out.problem));
    QCOMPARE(weeksAndDays(out.gestationalDays), age);
    QCOMPARE(out.differenceDays, difference);
    QCOMPARE(out.inForce, inForce);
    QCOMPARE(out.dueDateInForce(), due);
    QCOMPARE(out.lastPeriodInForce, due.addDays(-280));
    // The method's own dates are shown beside the menstrual ones whatever is in force.
    QCOMPARE(out.methodLastPeriod, event.addDays(-out.gestationalDays));
    QCOMPARE(out.methodDueDate, out.methodLastPeriod.addDays(280));
    QVERIFY(!out.reason.isEmpty());
    QCOMPARE(out.reason.startsWith(QStringLiteral("Resta")), inForce == Source::Menstrual);
    QCOMPARE(dueDateSuffix(inForce).isEmpty(), inForce == Source::Menstrual);
}

void TestPregnancyDating::refused_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<QDate>("event");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("CRL 9.9 mm") << Method::ScanCrl << QDate(2026, 3, 23) << 99 << "tra 10 e 84 mm";
    QTest::newRow("CRL 84.1 mm") << Method::ScanCrl << QDate(2026, 4, 23) << 841 << "tra 10 e 84 mm";
    QTest::newRow("scan tomorrow") << Method::ScanCrl << kToday.addDays(1) << 450 << "non può essere futura";
    QTest::newRow("no scan date") << Method::ScanReport << QDate() << 80 << "Manca la data";
    QTest::newRow("day-4 embryo") << Method::Transfer << QDate(2026, 2, 20) << 4 << "3 o 5 giorni";
}

void TestPregnancyDating::refused()
{
    QFETCH(Method, method);
    QFETCH(QDate, event);
    QFETCH(int, value);
    QFETCH(QString, message);

    Input in{method, kLastPeriod, event, value, value, value};
    const Outcome out = PregnancyDating::resolve(in, kToday);
    QVERIFY(!out.valid());
    QVERIFY2(out.problem.contains(message), qPrintable(out.problem));
    // Nothing usable: the period's dating stays in force.
    QCOMPARE(out.inForce, Source::Menstrual);
    QCOMPARE(out.lastPeriodInForce, kLastPeriod);
}

// Fields of a file of the earlier shape read as empty: no dating.
void TestPregnancyDating::storedInput()
{
    const Input none = inputFrom([](const QString &) { return QVariant(); }, kLastPeriod);
    QCOMPARE(none.method, Method::Menstrual);
    QCOMPARE(PregnancyDating::resolve(none, kToday).lastPeriodInForce, kLastPeriod);

    const QVariantMap stored{{Fields::method, 1}, {Fields::eventDate, QDate(2026, 4, 20)}, {Fields::crlTenths, 600}};
    const Input scan = inputFrom([&](const QString &field) { return stored.value(field); }, kLastPeriod);
    QCOMPARE(scan.method, Method::ScanCrl);
    QCOMPARE(PregnancyDating::resolve(scan, kToday).dueDateInForce(), QDate(2026, 10, 31));

    const Input unknown = inputFrom([](const QString &f) { return f == Fields::method ? QVariant(9) : QVariant(); },
                                    kLastPeriod);
    QCOMPARE(unknown.method, Method::Menstrual);
}

QTEST_GUILESS_MAIN(TestPregnancyDating)
#include "tst_pregnancy_dating.moc"
