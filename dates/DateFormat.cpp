#include "DateFormat.h"

#include <QLocale>

namespace {

QString g_format; // empty: the system's own format

// Turns a day/month/year format into a Qt pattern with the given separator.
QString toQtPattern(const QString &format, QChar separator)
{
    QString out;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('/'))
            out += separator;
        else if (c == QLatin1Char('m') || c == QLatin1Char('M'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('D'))
            out += QLatin1Char('d');
        else if (c == QLatin1Char('Y'))
            out += QLatin1Char('y');
        else
            out += c;
    }
    return out;
}

} // namespace

namespace DateFormat {

QChar systemDateSeparator()
{
    // Skip invisible direction marks (some right-to-left locales put one
    // beside each separator), spaces and quotes around literal text.
    const QString pattern = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (const QChar c : pattern) {
        if (!c.isLetter() && !c.isSpace() && c.category() != QChar::Other_Format && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('/');
}

QString systemDisplayPattern()
{
    QString pattern = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

QString displayPattern()
{
    return toQtPattern(QStringLiteral("dd/mm/yyyy"), systemDateSeparator());
}

QString shortDateFormat()
{
    if (!g_format.isEmpty())
        return g_format;
    QString own = systemDisplayPattern();
    own.replace(systemDateSeparator(), QLatin1Char('/'));
    return own.replace(QLatin1Char('M'), QLatin1Char('m'));
}

void setShortDateFormat(const QString &format)
{
    g_format = format;
}

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QLocale::c().toString(date, toQtPattern(shortDateFormat(), systemDateSeparator()));
}

QDate parseDate(const QString &text)
{
    // A two-digit year reads as 1950..2049, whether the format asks for two
    // digits or the user typed two where it asks for four.
    auto twoDigitYear = [](QDate date) {
        return date.isValid() && date.year() < 1950 ? date.addYears(100) : date;
    };
    const QString trimmed = text.trimmed();
    QString pattern = toQtPattern(shortDateFormat(), systemDateSeparator());
    if (!pattern.contains(QLatin1String("yyyy")))
        return pattern.contains(QLatin1String("yy")) ? twoDigitYear(QLocale::c().toDate(trimmed, pattern))
                                                     : QLocale::c().toDate(trimmed, pattern);
    const QDate date = QLocale::c().toDate(trimmed, pattern);
    if (date.isValid())
        return date;
    return twoDigitYear(QLocale::c().toDate(trimmed, pattern.replace(QLatin1String("yyyy"), QLatin1String("yy"))));
}

} // namespace DateFormat
