#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// The program-wide short date format, written in day/month/year tokens
// ("dd/mm/yyyy"): "d"/"dd" day, "m"/"mm" month, "yy"/"yyyy" year, and each
// "/" stands for the system's date separator. Until set, it is the system's
// own short date format.
namespace DateFormat {

// The date separator of the system locale (from LC_ALL, LC_TIME or LANG).
QChar systemDateSeparator();
// The system's short date format as a Qt pattern, with a four-digit year.
QString systemDisplayPattern();
// The program's own display format "dd/mm/yyyy" as a Qt pattern: two-digit
// day and month, four-digit year, the system's date separator. The date
// pickers show every date in it, whatever the locale's own order.
QString displayPattern();

QString shortDateFormat();
void setShortDateFormat(const QString &format);

// A date written in the program-wide format.
QString formatDate(const QDate &date);
// A text in the program-wide format read back; invalid when it is no real date.
QDate parseDate(const QString &text);

} // namespace DateFormat
