#pragma once

#include <QDate>

// The local calendar date the program counts from. Tests fix it with setToday().
class Clock
{
public:
    static QDate today();
    static void setToday(const QDate &date);
    static void reset();
};
