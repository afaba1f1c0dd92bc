#pragma once

#include <QDate>
#include <QTime>

// A date value counts days since 30 December 1899 (day 0); the fraction is the
// time of day, counted away from zero: -1.25 is 29/12/1899 at 06:00. Conversions go through Julian day numbers only, never through
// seconds or time zones, so no daylight-saving change can move a day.
namespace DateValue {

constexpr qint64 kDayZeroJulian = 2415019; // 30/12/1899

double fromDate(const QDate &date);
double fromDateTime(const QDate &date, const QTime &time);
// The day of a value, truncated toward zero.
QDate toDate(double value);
// The time-of-day part of a value.
QTime toTime(double value);
// Truncates toward zero to a whole day.
double wholeDay(double value);

} // namespace DateValue
