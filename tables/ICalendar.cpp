#include "ICalendar.h"

#include "Field.h"
#include "Table.h"

#include <QDateTime>

namespace {

constexpr int kLineOctets = 75;

QByteArray contentLine(const char *name, const QString &value)
{
    return ICalendar::foldedLine(QByteArray(name) + ':' + value.toUtf8());
}

QString icalDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

namespace ICalendar {

QString escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray foldedLine(const QByteArray &line)
{
    QByteArray out;
    int start = 0;
    int room = kLineOctets;
    while (line.size() - start > room) {
        int end = start + room;
        // Step back over continuation octets (10xxxxxx) to a character's start.
        while (end > start && (uchar(line.at(end)) & 0xC0) == 0x80)
            --end;
        out += line.mid(start, end - start);
        out += "\r\n ";
        start = end;
        room = kLineOctets - 1; // the leading space counts
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

QVector<Appointment> appointments(const Table &table)
{
    const Field *date = table.findField(QStringLiteral("Data"));
    const Field *summary = table.findField(QStringLiteral("Appuntamento"));
    const Field *notes = table.findField(QStringLiteral("Note"));
    QVector<Appointment> out;
    out.reserve(table.recordCount());
    for (int row = 0; row < table.recordCount(); ++row) {
        out.push_back({table.recordId(row), table.valueAt(row, date->index()).toDate(),
                       table.valueAt(row, summary->index()).toString(),
                       table.valueAt(row, notes->index()).toString()});
    }
    return out;
}

QByteArray calendar(const QVector<Appointment> &appointments, const QDateTime &stamp)
{
    const QString dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));

    QByteArray out;
    out += "BEGIN:VCALENDAR\r\n";
    out += "VERSION:2.0\r\n";
    out += contentLine("PRODID", QStringLiteral("-//Nidora//Nidora 1.7//IT"));
    out += "CALSCALE:GREGORIAN\r\n";
    out += "METHOD:PUBLISH\r\n";
    out += contentLine("X-WR-CALNAME", escapedText(QStringLiteral("Visite Prenotate")));
    for (const Appointment &appointment : appointments) {
        if (!appointment.day.isValid())
            continue; // an event needs a day
        out += "BEGIN:VEVENT\r\n";
        out += contentLine("UID", QStringLiteral("appuntamento-%1@nidora").arg(appointment.id));
        out += contentLine("DTSTAMP", dtstamp);
        out += contentLine("DTSTART;VALUE=DATE", icalDate(appointment.day));
        out += contentLine("DTEND;VALUE=DATE", icalDate(appointment.day.addDays(1)));
        if (!appointment.summary.isEmpty())
            out += contentLine("SUMMARY", escapedText(appointment.summary));
        if (!appointment.notes.isEmpty())
            out += contentLine("DESCRIPTION", escapedText(appointment.notes));
        out += "END:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

QByteArray calendar(const Table &appointments, const QDateTime &stamp)
{
    return calendar(ICalendar::appointments(appointments), stamp);
}

} // namespace ICalendar
