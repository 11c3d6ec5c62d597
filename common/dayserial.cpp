#include "common/dayserial.h"

#include "common/vberror.h"

#include <cmath>

namespace common {

namespace {

constexpr qint64 kMsPerDay = 86400000;

} // namespace

double toDaySerial(QDate date)
{
    if (!date.isValid())
        throw VbError::typeMismatch();
    return double(kDaySerialEpoch.daysTo(date));
}

double toDaySerial(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        throw VbError::typeMismatch();
    const double days = toDaySerial(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    return days < 0 ? days - fraction : days + fraction;
}

QDate dateFromSerial(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        throw VbError::overflow();
    return kDaySerialEpoch.addDays(qint64(std::trunc(serial)));
}

QDateTime dateTimeFromSerial(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        throw VbError::overflow();
    qint64 days = qint64(std::trunc(serial));
    qint64 ms = qint64(std::llround(std::fabs(serial - double(days)) * double(kMsPerDay)));
    if (ms >= kMsPerDay) {
        // The time adds forwards also before day 0: the next midnight.
        ms -= kMsPerDay;
        days += 1;
    }
    return QDateTime(kDaySerialEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace common
