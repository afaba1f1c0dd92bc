#pragma once

#include <QByteArray>
#include <QString>

class QWidget;
class DBGrid;
class Table;
class TFNidora;

// "Esporta calendario…" on the appointments grid: asks for a file name and
// writes there the appointments as iCalendar text (ICalendar builds it).
namespace CalendarExport {

// Writes the file as a whole or not at all: a failure leaves any old file as
// it was and raises EFCreateError, whose text names the file and the cause.
void writeFile(const QString &path, const QByteArray &content);

// Asks for a file name, then writes the appointments there.
void exportAppointments(Table *appointments, QWidget *parent);

// Gives the appointments grid its pop-up menu: "Esporta calendario…".
void installMenu(TFNidora *form, DBGrid *grid);

} // namespace CalendarExport
