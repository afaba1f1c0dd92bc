#pragma once

#include <QDate>
#include <QString>

struct Dating;

// The figures of a dating as one Italian sentence for a screen reader:
// "Settimana 28 e 3 giorni, parto previsto l'8 marzo 2027, mancano 81 giorni".
QString spokenDating(const Dating &dating);

// A day in words as it follows a verb: "l'8 marzo 2027", "il 1° gennaio 2027".
QString spokenDay(const QDate &day);
