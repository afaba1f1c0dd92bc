#pragma once

#include <QByteArray>
#include <QString>

class QDateTime;
class QWidget;
class Table;
class TFNidora;

// The appointments written as an iCalendar file (RFC 5545) that phone and
// desktop calendars import: one all-day event per dated appointment, the
// description as its summary and the notes as its description. Each event's
// UID comes from the appointment's stored identity, so importing a later
// export again updates the events instead of doubling them.
namespace CalendarExport {

// The whole file: UTF-8, CRLF line ends, lines folded at 75 octets.
QByteArray calendar(const Table &appointments, const QDateTime &stamp);

// A text value with its commas, semicolons, backslashes and line breaks escaped.
QString escapedText(const QString &text);
// One content line folded into lines of at most 75 octets, never inside a
// UTF-8 sequence, each ended by CRLF.
QByteArray foldedLine(const QByteArray &line);

// Writes the file as a whole or not at all: a failure leaves any old file as
// it was and raises EFCreateError, whose text names the file and the cause.
void writeFile(const QString &path, const QByteArray &content);

// Asks for a file name, then writes the appointments there.
void exportAppointments(Table *appointments, QWidget *parent);

// Gives the appointments grid its pop-up menu: "Esporta calendario…".
void installMenu(TFNidora *form);

} // namespace CalendarExport
