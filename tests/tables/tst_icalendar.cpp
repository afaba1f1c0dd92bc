// The iCalendar text of the appointments, built from plain records: the
// escaping and line folding the format asks for, and the events themselves.
// The file as a calendar program reads it is tested with the diary
// (tst_diary_export).
#include "Clock.h"
#include "ICalendar.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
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
    void datesAtTheEdgesAndSkipped();
    void uidsOfTheDataSet();
    void alarmOnlyForVisitsToCome();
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
    QTest::newRow("NUL left out") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "ab";
    QTest::newRow("ESC and DEL left out") << "a\x1b[1mb\x7f" << "a[1mb";
    QTest::newRow("tab kept") << "a\tb" << "a\tb";
    QTest::newRow("emoji kept") << "Eco 🤰" << "Eco 🤰";
    QTest::newRow("half an emoji left out") << QString(QStringLiteral("Eco ") + QChar(0xD83E)) << "Eco ";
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

// Every day a record can hold is written as the format wants (four-digit
// years, an end that exists); what cannot be written is counted, not lost
// without a word.
void TestICalendar::datesAtTheEdgesAndSkipped()
{
    const QVector<ICalendar::Appointment> records{
        {1, QDate(9999, 12, 31), QStringLiteral("Ultimo"), QString()},
        {2, QDate(100, 1, 1), QStringLiteral("Antico"), QString()},
        {3, QDate(), QStringLiteral("Senza data"), QString()},
        {4, QDate(), QStringLiteral("Illeggibile"), QString()},
        {5, QDate(-5, 1, 1), QStringLiteral("Prima dell'anno 1"), QString()},
    };
    ICalendar::Skipped skipped;
    const QByteArray text =
        ICalendar::calendar(records, QDateTime(QDate(2011, 2, 1), QTime(9, 30), Qt::UTC), QString(), &skipped);
    QCOMPARE(text.count("BEGIN:VEVENT\r\n"), 2);
    QVERIFY(text.contains("DTSTART;VALUE=DATE:99991231\r\n"));
    QVERIFY(text.contains("DTSTART;VALUE=DATE:01000101\r\nDTEND;VALUE=DATE:01000102\r\n"));
    // Every DATE value has eight digits; the last day ends without a DTEND.
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("DTSTART") || line.startsWith("DTEND"))
            QVERIFY2(line.trimmed().mid(line.indexOf(':') + 1).size() == 8, line.constData());
    }
    const QByteArray last = text.mid(text.indexOf("UID:appuntamento-1@"));
    QVERIFY(!last.left(last.indexOf("END:VEVENT")).contains("DTEND"));
    QCOMPARE(skipped.withoutDate, 2);
    QCOMPARE(skipped.outOfRange, 1);
    QCOMPARE(skipped.total(), 3);
}

// Two data sets never give two visits one UID; one data set gives the same
// UIDs export after export, and the tag tells nothing of the path.
void TestICalendar::uidsOfTheDataSet()
{
    QTemporaryDir one, two;
    const QString a = one.filePath(QStringLiteral("appuntamenti.db"));
    const QString b = two.filePath(QStringLiteral("appuntamenti.db"));
    for (const QString &path : {a, b}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString tagA = ICalendar::dataSetTag(a);
    QCOMPARE(tagA.size(), 16);
    QCOMPARE(ICalendar::dataSetTag(a), tagA);
    QCOMPARE(ICalendar::dataSetTag(one.path() + QStringLiteral("/./appuntamenti.db")), tagA);
    QVERIFY(ICalendar::dataSetTag(b) != tagA);
    // Reached through a link, it is the same data set.
    const QString link = two.filePath(QStringLiteral("collegamento.db"));
    QVERIFY(QFile::link(a, link));
    QCOMPARE(ICalendar::dataSetTag(link), tagA);

    const QVector<ICalendar::Appointment> records{{7, QDate(2011, 3, 5), QStringLiteral("Visita"), QString()}};
    const QDateTime stamp(QDate(2011, 2, 1), QTime(9, 30), Qt::UTC);
    const QByteArray text = ICalendar::calendar(records, stamp, tagA);
    QVERIFY(text.contains(QStringLiteral("UID:appuntamento-7-%1@nidora\r\n").arg(tagA).toUtf8()));
    QVERIFY(!text.contains(one.path().toUtf8()));
}

QTEST_GUILESS_MAIN(TestICalendar)
// A visit after today reminds her the evening before, with its description;
// one of today or of the past has nothing left to remind.
void TestICalendar::alarmOnlyForVisitsToCome()
{
    Clock::setToday(QDate(2026, 12, 17));
    const QVector<ICalendar::Appointment> records{
        {1, QDate(2026, 12, 16), QStringLiteral("Ieri"), QString()},
        {2, QDate(2026, 12, 17), QStringLiteral("Oggi"), QString()},
        {3, QDate(2026, 12, 18), QStringLiteral("Ecografia, morfologica"), QStringLiteral("a digiuno")},
        {4, QDate(2027, 1, 9), QString(), QString()},
    };
    const QByteArray text = ICalendar::calendar(records, QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC));
    Clock::reset();

    QCOMPARE(text.count("BEGIN:VALARM\r\n"), 2);
    QCOMPARE(text.count("END:VALARM\r\n"), 2);
    const QStringList events = QString::fromUtf8(text).split(QStringLiteral("BEGIN:VEVENT"));
    QCOMPARE(events.size(), 5);
    QVERIFY(!events.at(1).contains("VALARM"));
    QVERIFY(!events.at(2).contains("VALARM"));
    const QString expected = QStringLiteral("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Domani: Ecografia\\, morfologica\r\n"
                                "TRIGGER;RELATED=START:-PT6H\r\nEND:VALARM\r\nEND:VEVENT");
    QVERIFY2(events.at(3).contains(expected), qPrintable(events.at(3)));
    // Inside its event, after the event's own lines.
    QVERIFY(events.at(3).indexOf(QStringLiteral("DESCRIPTION:a digiuno")) < events.at(3).indexOf(QStringLiteral("BEGIN:VALARM")));
    QVERIFY(events.at(4).contains(QStringLiteral("DESCRIPTION:Domani: visita prenotata\r\n")));
}

#include "tst_icalendar.moc"
