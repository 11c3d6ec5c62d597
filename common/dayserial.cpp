/*
 * Converts between Qt dates and day serials, checking the range in both directions. Both ways back
 * from a serial take the whole days from diasDe, and the time is a distance from that day whatever
 * the sign.
 */
#include "common/dayserial.h"

#include "common/vberror.h"

#include <cmath>

namespace common {

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Whole days of a serial that VB's Date type holds.
bool dentroDeRango(qint64 days)
{
    return days >= kFirstDaySerial && days <= kLastDaySerial;
}

qint64 diasDe(double serial)
{
    // This coarse bound comes before the cast, which is undefined for a double too large for
    // qint64; the exact range is tested on the whole days.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        throw VbError::overflow();
    const qint64 days = qint64(std::trunc(serial));
    if (!dentroDeRango(days))
        throw VbError::overflow();
    return days;
}

} // namespace

double toDaySerial(QDate date)
{
    if (!date.isValid())
        throw VbError::typeMismatch();
    const qint64 days = kDaySerialEpoch.daysTo(date);
    if (!dentroDeRango(days))
        throw VbError::overflow();
    return double(days);
}

double toDaySerial(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        throw VbError::typeMismatch();
    const double days = toDaySerial(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Day 0 takes the plus branch: 30/12/1899 06:00 gives 0.25.
    return days < 0 ? days - fraction : days + fraction;
}

QDate dateFromSerial(double serial)
{
    return kDaySerialEpoch.addDays(diasDe(serial));
}

QDateTime dateTimeFromSerial(double serial)
{
    qint64 days = diasDe(serial);
    // For -1.25 the day is -1 and the distance 0.25, which gives 21600000 ms. Rounding can reach a
    // full day, which QTime cannot hold.
    qint64 ms = qint64(std::llround(std::fabs(serial - double(days)) * double(kMsPerDay)));
    if (ms >= kMsPerDay) {
        // The time adds forwards also before day 0: the next midnight.
        ms -= kMsPerDay;
        days += 1;
        if (!dentroDeRango(days))
            throw VbError::overflow();
    }
    return QDateTime(kDaySerialEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace common
