#pragma once

#include <QDate>
#include <QString>

// A date as people type it, one character at a time: digits fill day, month
// and year in turn; any separator ("/", "-", ".", a space) moves on, and a
// one-digit day or month that can take no second digit (a day over 3, a
// month over 1) moves on by itself. A year of one or two digits reads as
// 1950..2049. The date pickers read every key through it, and a typed cell
// of a date column reads its whole text through parse(), so both take the
// same forms ("5.6.2027", "15-6-27", "1/1/2027", "15062027") and refuse the
// same ones.
class TypedDate
{
public:
    enum Field { Day, Month, Year };
    enum Step {
        Typed,    // the character went into the date
        Finished, // the date is complete: the year has four digits, or a separator followed it
        Skipped,  // a separator with nothing typed in the field yet: nothing to do
    };

    explicit TypedDate(Field start = Day);

    static bool isSeparator(QChar c);

    Field field() const { return m_field; }
    QString typed(Field field) const { return m_typed[field]; }

    Step digit(int value);
    Step separator();
    // Takes back the last digit (from the field before, when this one is empty).
    void erase();

    // The typed date, the fields not typed taken from held; invalid when
    // there is no such day or it lies outside first..last.
    QDate date(const QDate &held, const QDate &first = firstDay(), const QDate &last = lastDay()) const;

    // A whole text read as the pickers read typing; invalid when it is not a
    // date at all or no such day.
    static QDate parse(const QString &text, const QDate &held);
    // What the user is told of a text that is no date, wherever she typed it.
    static QString refusal(const QString &text);

    // The range the pickers and the date cells take.
    static QDate firstDay() { return QDate(1753, 1, 1); }
    static QDate lastDay() { return QDate(9999, 12, 31); }

private:
    Field m_field;
    QString m_typed[3];
};
