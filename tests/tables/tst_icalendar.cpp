// The iCalendar text of the appointments, built from plain records: the
// escaping and line folding the format asks for, and the events themselves.
// The file as a calendar program reads it is tested with the diary
// (tst_diary_export).
#include "ICalendar.h"

#include <QDateTime>
#include <QTest>

class TestICalendar : public QObject
{
    Q_OBJECT

private slots:
    void escapedText_data();
    void escapedText();
    void foldedLine_data();
    void foldedLine();
    void eventsFromRecords();
};

void TestICalendar::escapedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain, accented") << "Visita è già" << "Visita è già";
    QTest::newRow("comma") << "a, b" << "a\\, b";
    QTest::newRow("semicolon") << "a; b" << "a\\; b";
    QTest::newRow("backslash") << "a\\b" << "a\\\\b";
    QTest::newRow("line feed") << "a\nb" << "a\\nb";
    QTest::newRow("CR LF") << "a\r\nb" << "a\\nb";
    QTest::newRow("lone CR") << "a\rb" << "a\\nb";
    QTest::newRow("escape already there") << "\\n" << "\\\\n";
    QTest::newRow("colon and quotes untouched") << "ore 9:30 \"sala\"" << "ore 9:30 \"sala\"";
}

void TestICalendar::escapedText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(ICalendar::escapedText(text), escaped);
}

void TestICalendar::foldedLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<int>>("octets"); // of each physical line, CRLF and leading space left out
    QTest::newRow("short") << QByteArray("SUMMARY:Visita") << QList<int>{14};
    QTest::newRow("75 octets") << QByteArray(75, 'a') << QList<int>{75};
    QTest::newRow("76 octets") << QByteArray(76, 'a') << QList<int>{75, 1};
    QTest::newRow("200 octets") << QByteArray(200, 'a') << QList<int>{75, 74, 51};
    // "è" is two octets: it does not fit in octets 75-76 and moves whole to the next line.
    QTest::newRow("two-octet letter at the edge")
        << QByteArray(74, 'a') + QStringLiteral("èb").toUtf8() << QList<int>{74, 3};
    QTest::newRow("three-octet letter at the edge")
        << QByteArray(73, 'a') + QStringLiteral("–b").toUtf8() << QList<int>{73, 4};
    QTest::newRow("continuation edge") << QByteArray(75 + 73, 'a') + QStringLiteral("èè").toUtf8()
                                       << QList<int>{75, 73, 4};
}

void TestICalendar::foldedLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<int>, octets);
    const QByteArray folded = ICalendar::foldedLine(line);
    QVERIFY(folded.endsWith("\r\n"));
    const QList<QByteArray> parts = folded.chopped(2).split('\n');
    QList<int> sizes;
    for (int i = 0; i < parts.size(); ++i) {
        QByteArray part = parts.at(i);
        if (i + 1 < parts.size()) {
            QVERIFY(part.endsWith('\r'));
            part.chop(1);
        }
        QVERIFY(part.size() <= 75);
        if (i > 0) {
            QVERIFY(part.startsWith(' '));
            part.remove(0, 1);
        }
        QVERIFY2(QString::fromUtf8(part).toUtf8() == part, "a character was split");
        sizes << part.size();
    }
    QCOMPARE(sizes, octets);
    // Unfolding gives the line back.
    QCOMPARE(folded.chopped(2).replace("\r\n ", ""), line);
}

// One all-day event per dated record, in the records' order, its UID from the
// stored identity; a record without a day makes none, an empty text no line.
void TestICalendar::eventsFromRecords()
{
    const QVector<ICalendar::Appointment> records{
        {7, QDate(2011, 3, 5), QStringLiteral("Visita, controllo"), QStringLiteral("Portare:\nanalisi")},
        {8, QDate(), QStringLiteral("Senza data"), QString()},
        {12, QDate(2011, 12, 31), QStringLiteral("Corso pre-parto"), QString()},
    };
    const QDateTime stamp(QDate(2011, 2, 1), QTime(9, 30), Qt::UTC);
    const QByteArray text = ICalendar::calendar(records, stamp);

    QVERIFY(text.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    QVERIFY(text.endsWith("END:VCALENDAR\r\n"));
    QCOMPARE(text.count("BEGIN:VEVENT\r\n"), 2);
    QCOMPARE(text.count("DTSTAMP:20110201T093000Z\r\n"), 2);
    QVERIFY(!text.contains("Senza data"));
    QVERIFY(!text.contains("appuntamento-8@"));

    const qsizetype first = text.indexOf("UID:appuntamento-7@nidora\r\n");
    const qsizetype second = text.indexOf("UID:appuntamento-12@nidora\r\n");
    QVERIFY(first > 0);
    QVERIFY(second > first);
    const QByteArray one = text.mid(first, second - first);
    QVERIFY(one.contains("DTSTART;VALUE=DATE:20110305\r\n"));
    QVERIFY(one.contains("DTEND;VALUE=DATE:20110306\r\n"));
    QVERIFY(one.contains("SUMMARY:Visita\\, controllo\r\n"));
    QVERIFY(one.contains("DESCRIPTION:Portare:\\nanalisi\r\n"));
    const QByteArray two = text.mid(second);
    QVERIFY(two.contains("DTSTART;VALUE=DATE:20111231\r\n"));
    QVERIFY(two.contains("DTEND;VALUE=DATE:20120101\r\n"));
    QVERIFY(!two.contains("DESCRIPTION"));

    // No record, no event: still a whole calendar.
    const QByteArray empty = ICalendar::calendar(QVector<ICalendar::Appointment>(), stamp);
    QVERIFY(empty.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(!empty.contains("BEGIN:VEVENT"));
}

QTEST_GUILESS_MAIN(TestICalendar)
#include "tst_icalendar.moc"
