#pragma once

#include <QDate>
#include <QDateTime>

namespace common {

// VB's date serial: whole days counted from 30/12/1899 (day 0), the fraction
// being the time of day. Before day 0 the whole part counts backwards and
// the fraction still adds time: -1.25 is 29/12/1899 06:00.
inline const QDate kDaySerialEpoch { 1899, 12, 30 };
// The whole days VB's dates span: 01/01/100 and 31/12/9999. A serial or date
// outside them is an overflow (error 6) both ways.
inline constexpr qint64 kFirstDaySerial = -657434;
inline constexpr qint64 kLastDaySerial = 2958465;

double toDaySerial(QDate date);
// Wall-clock date and time of the value (its time zone is not looked at).
double toDaySerial(const QDateTime &dateTime);
// The day of the serial's whole part (the time is dropped).
QDate dateFromSerial(double serial);
// Local date and time of the serial, to the nearest millisecond.
QDateTime dateTimeFromSerial(double serial);

} // namespace common
