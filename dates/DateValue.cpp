#include "DateValue.h"

#include <cmath>

namespace DateValue {

double fromDate(const QDate &date)
{
    return double(date.toJulianDay() - kDayZeroJulian);
}

double fromDateTime(const QDate &date, const QTime &time)
{
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    // Before day zero the day counts down but the time of day still counts
    // up: -1.25 is 29/12/1899 at 06:00, so the fraction goes the other way.
    const double day = fromDate(date);
    return day < 0 ? day - fraction : day + fraction;
}

double wholeDay(double value)
{
    return std::trunc(value);
}

QDate toDate(double value)
{
    return QDate::fromJulianDay(kDayZeroJulian + qint64(std::trunc(value)));
}

QTime toTime(double value)
{
    const double fraction = std::fabs(value - std::trunc(value));
    int msecs = int(std::llround(fraction * 86400000.0));
    if (msecs >= 86400000)
        msecs = 86400000 - 1;
    return QTime::fromMSecsSinceStartOfDay(msecs);
}

} // namespace DateValue
