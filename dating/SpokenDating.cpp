#include "SpokenDating.h"

#include "Dating.h"
#include "DateValue.h"

#include <QDate>

QString spokenDay(const QDate &day)
{
    static const char *const months[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                         "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    if (!day.isValid())
        return QString();
    const int d = day.day();
    // "l'8", "l'11" (the numbers read with a vowel first), "il 1°", "il 15".
    const QString article = (d == 8 || d == 11) ? QStringLiteral("l'") : QStringLiteral("il ");
    const QString number = d == 1 ? QStringLiteral("1°") : QString::number(d);
    return QStringLiteral("%1%2 %3 %4")
        .arg(article, number, QLatin1String(months[day.month() - 1]), QString::number(day.year()));
}

QString spokenDating(const Dating &dating)
{
    QString weeks = QStringLiteral("Settimana %1").arg(dating.weeks);
    if (dating.days == 1)
        weeks += QStringLiteral(" e 1 giorno");
    else if (dating.days > 1)
        weeks += QStringLiteral(" e %1 giorni").arg(dating.days);

    const int left = -dating.dayCount;
    QString count;
    if (left > 1)
        count = QStringLiteral("mancano %1 giorni").arg(left);
    else if (left == 1)
        count = QStringLiteral("manca 1 giorno");
    else if (left == 0)
        count = QStringLiteral("è oggi");
    else if (left == -1)
        count = QStringLiteral("passato da 1 giorno");
    else
        count = QStringLiteral("passato da %1 giorni").arg(-left);

    return QStringLiteral("%1, parto previsto %2, %3")
        .arg(weeks, spokenDay(DateValue::toDate(dating.dueDate)), count);
}
