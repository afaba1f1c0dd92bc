#include "TypedDate.h"

#include "Clock.h"
#include "DateFormat.h"

#include <QLocale>

TypedDate::TypedDate(Field start)
    : m_field(start)
{
}

bool TypedDate::isSeparator(QChar c)
{
    return c.isPunct() || c.isSpace() || c.isSymbol();
}

TypedDate::Step TypedDate::digit(int value)
{
    QString &typed = m_typed[m_field];
    typed += QChar(u'0' + value);
    // A day over 3 or a month over 1 can take no second digit.
    const bool full = m_field == Year ? typed.size() == 4
                                      : typed.size() == 2 || typed.toInt() * 10 > (m_field == Day ? 31 : 12);
    if (!full)
        return Typed;
    if (m_field == Year)
        return Finished;
    m_field = Field(m_field + 1);
    return Typed;
}

TypedDate::Step TypedDate::separator()
{
    // A separator after a field that filled itself, or before any digit, is
    // the one people write anyway.
    if (m_typed[m_field].isEmpty())
        return Skipped;
    if (m_field == Year)
        return Finished;
    m_field = Field(m_field + 1);
    return Typed;
}

void TypedDate::erase()
{
    if (m_typed[m_field].isEmpty() && m_field > Day)
        m_field = Field(m_field - 1);
    m_typed[m_field].chop(1);
}

QDate TypedDate::date(const QDate &held, const QDate &first, const QDate &last) const
{
    const int day = m_typed[Day].isEmpty() ? held.day() : m_typed[Day].toInt();
    const int month = m_typed[Month].isEmpty() ? held.month() : m_typed[Month].toInt();
    int year = m_typed[Year].isEmpty() ? held.year() : m_typed[Year].toInt();
    // Two digits of a year read as 1950..2049, as the program reads them elsewhere.
    if (!m_typed[Year].isEmpty() && m_typed[Year].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    const QDate typed(year, month, day);
    if (!typed.isValid() || typed < first || typed > last)
        return QDate();
    return typed;
}

QDate TypedDate::parse(const QString &text, const QDate &held)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    TypedDate typing;
    bool finished = false;
    bool anyDigit = false;
    for (const QChar c : trimmed) {
        if (finished)
            return QDate(); // more after a complete date
        Step step;
        if (c.digitValue() >= 0) {
            step = typing.digit(c.digitValue());
            anyDigit = true;
        } else if (isSeparator(c)) {
            step = typing.separator();
        } else {
            return QDate();
        }
        finished = step == Finished;
    }
    if (!anyDigit)
        return QDate();
    // What is not typed comes from the date held, or from today.
    return typing.date(held.isValid() ? held : Clock::today());
}

QString TypedDate::refusal(const QString &text)
{
    const QString example = QLocale::c().toString(QDate(2027, 6, 15), DateFormat::displayPattern());
    return QStringLiteral("Data inesistente: \"%1\". Scrivi giorno, mese e anno, per esempio %2.").arg(text, example);
}
