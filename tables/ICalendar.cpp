#include "ICalendar.h"

#include "Clock.h"
#include "Field.h"
#include "Table.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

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

// The reminder of a visit still to come: at 18:00 of the day before, in
// whatever time zone the calendar shows it. A trigger relative to an all-day
// start counts from its midnight there, so it needs no zone of its own, and
// every common calendar honours it; the evening before leaves time to get
// ready (fasting, documents, a lift) and wakes nobody.
QByteArray alarm(const ICalendar::Appointment &appointment)
{
    const QString what = appointment.summary.isEmpty() ? QStringLiteral("visita prenotata") : appointment.summary;
    QByteArray out;
    out += "BEGIN:VALARM\r\n";
    out += "ACTION:DISPLAY\r\n";
    out += contentLine("DESCRIPTION", ICalendar::escapedText(QStringLiteral("Domani: %1").arg(what)));
    out += contentLine("TRIGGER;RELATED=START", QString::fromLatin1(ICalendar::kAlarmBefore));
    out += "END:VALARM\r\n";
    return out;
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
        } else if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F) {
            continue; // no escape exists for them
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            continue; // half a character: UTF-8 has no way to write it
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

QString dataSetTag(const QString &filePath)
{
    const QFileInfo file(filePath);
    const QString canonical = file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QByteArray calendar(const QVector<Appointment> &appointments, const QDateTime &stamp, const QString &dataSet,
                    Skipped *skipped)
{
    Skipped left;
    const QDate today = Clock::today();
    const QString dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));

    QByteArray out;
    out += "BEGIN:VCALENDAR\r\n";
    out += "VERSION:2.0\r\n";
    out += contentLine("PRODID", QStringLiteral("-//Nidora//Nidora 1.7//IT"));
    out += "CALSCALE:GREGORIAN\r\n";
    out += "METHOD:PUBLISH\r\n";
    out += contentLine("X-WR-CALNAME", escapedText(QStringLiteral("Visite Prenotate")));
    for (const Appointment &appointment : appointments) {
        if (!appointment.day.isValid()) {
            ++left.withoutDate; // an event needs a day
            continue;
        }
        if (appointment.day.year() < 1 || appointment.day.year() > 9999) {
            ++left.outOfRange; // the format's years run from 0000 to 9999
            continue;
        }
        out += "BEGIN:VEVENT\r\n";
        const QString id = QString::number(appointment.id);
        out += contentLine("UID", dataSet.isEmpty()
                                      ? QStringLiteral("appuntamento-%1@nidora").arg(id)
                                      : QStringLiteral("appuntamento-%1-%2@nidora").arg(id, dataSet));
        out += contentLine("DTSTAMP", dtstamp);
        out += contentLine("DTSTART;VALUE=DATE", icalDate(appointment.day));
        // An all-day event without an end lasts its one day: the way to
        // write the last day there is, whose next day has a fifth digit.
        if (appointment.day.addDays(1).year() <= 9999)
            out += contentLine("DTEND;VALUE=DATE", icalDate(appointment.day.addDays(1)));
        if (!appointment.summary.isEmpty())
            out += contentLine("SUMMARY", escapedText(appointment.summary));
        if (!appointment.notes.isEmpty())
            out += contentLine("DESCRIPTION", escapedText(appointment.notes));
        if (appointment.day > today)
            out += alarm(appointment);
        out += "END:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    if (skipped)
        *skipped = left;
    return out;
}

QByteArray calendar(const Table &appointments, const QDateTime &stamp, Skipped *skipped)
{
    const QString file = appointments.filePath();
    return calendar(ICalendar::appointments(appointments), stamp, file.isEmpty() ? QString() : dataSetTag(file),
                    skipped);
}

} // namespace ICalendar
