#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

class QDateTime;
class Table;

// The appointments as iCalendar text (RFC 5545) that phone and desktop
// calendars import: one all-day event per dated appointment, the description
// as its summary and the notes as its description. Each event's UID comes
// from the appointment's stored identity, so importing a later export again
// updates the events instead of doubling them.
namespace ICalendar {

// One appointment as the calendar needs it.
struct Appointment
{
    qint64 id = 0;     // the stored identity of the record
    QDate day;         // an appointment without a day makes no event
    QString summary;
    QString notes;
};

// The records of the appointments table, in its current order.
QVector<Appointment> appointments(const Table &table);

// The whole file: UTF-8, CRLF line ends, lines folded at 75 octets.
QByteArray calendar(const QVector<Appointment> &appointments, const QDateTime &stamp);
QByteArray calendar(const Table &appointments, const QDateTime &stamp);

// A text value with its commas, semicolons, backslashes and line breaks escaped.
QString escapedText(const QString &text);
// One content line folded into lines of at most 75 octets, never inside a
// UTF-8 sequence, each ended by CRLF.
QByteArray foldedLine(const QByteArray &line);

} // namespace ICalendar
