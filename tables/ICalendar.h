#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

class QDateTime;
class Table;

// The appointments as iCalendar text (RFC 5545) that phone and desktop
// calendars import: one all-day event per dated appointment, the description
// as its summary and the notes as its description, and a reminder the evening
// before for a visit still to come. Each event's UID comes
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

// The appointments the file could not hold, by cause.
struct Skipped
{
    int withoutDate = 0; // no day, or a stored day that cannot be read
    int outOfRange = 0;  // a day outside the years 1 to 9999, which the format cannot write
    int total() const { return withoutDate + outOfRange; }
};

// How long before the start of its day a visit still to come (after
// Clock::today()) reminds her: 18:00 of the day before.
inline constexpr const char *kAlarmBefore = "-PT6H";

// The whole file: UTF-8, CRLF line ends, lines folded at 75 octets. Each
// event's UID is "appuntamento-<id>-<dataSet>@nidora" (without "-<dataSet>"
// when it is empty), so that the visits of two data sets never share one.
// Each visit after today carries an alarm (DISPLAY, "Domani: " and its
// description) at kAlarmBefore. What is left out is counted in skipped.
QByteArray calendar(const QVector<Appointment> &appointments, const QDateTime &stamp,
                    const QString &dataSet = QString(), Skipped *skipped = nullptr);
// The table's data set is named by dataSetTag of its file.
QByteArray calendar(const Table &appointments, const QDateTime &stamp, Skipped *skipped = nullptr);

// Sixteen hexadecimal digits from the file's canonical path: the same for
// every export of one data set, different for another folder, and telling
// nothing of the path itself.
QString dataSetTag(const QString &filePath);

// A text value with its commas, semicolons, backslashes and line breaks
// escaped; the control characters the format does not allow (NUL, ESC and
// the others but the tab) and halves of a character are left out.
QString escapedText(const QString &text);
// One content line folded into lines of at most 75 octets, never inside a
// UTF-8 sequence, each ended by CRLF.
QByteArray foldedLine(const QByteArray &line);

} // namespace ICalendar
