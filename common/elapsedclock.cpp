/*
 * Answers time readings through one process-wide clock pointer that is looked up at every reading,
 * so a newly installed clock also serves marks taken earlier. Null stands for the steady clock,
 * which starts at its first use. A manual clock remembers the pointer it replaced and hands it
 * back on destruction.
 */
#include "common/elapsedclock.h"

#include <QElapsedTimer>

namespace common {

namespace {

class SteadyClock final : public ElapsedClock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMilliseconds() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

ElapsedClock *&installedClock()
{
    static ElapsedClock *clock = nullptr;
    return clock;
}

} // namespace

ElapsedClock::~ElapsedClock() = default;

ElapsedClock &elapsedClock()
{
    if (ElapsedClock *clock = installedClock())
        return *clock;
    static SteadyClock steady;
    return steady;
}

ElapsedClock *setElapsedClock(ElapsedClock *clock)
{
    ElapsedClock *previous = installedClock();
    installedClock() = clock;
    return previous;
}

ManualElapsedClock::ManualElapsedClock()
    : m_previous(setElapsedClock(this))
{ }

ManualElapsedClock::~ManualElapsedClock()
{
    // Skipped when another clock has been installed since, so that one stays in use.
    if (installedClock() == this)
        setElapsedClock(m_previous);
}

void ManualElapsedClock::advanceMilliseconds(qint64 ms)
{
    if (ms > 0)
        m_now += ms;
}

void ManualElapsedClock::advanceSeconds(double seconds)
{
    // The half rounds to the nearest millisecond: 0.0016 s gives 1.6 + 0.5, cut to 2.
    if (seconds > 0)
        m_now += qint64(seconds * 1000.0 + 0.5);
}

ElapsedMark::ElapsedMark()
    : m_start(elapsedClock().nowMilliseconds())
{ }

void ElapsedMark::restart()
{
    m_start = elapsedClock().nowMilliseconds();
}

qint64 ElapsedMark::elapsedMilliseconds() const
{
    // Changing clocks can make the difference negative: a mark at 5000 read on a manual clock at 0
    // gives 0, not -5000.
    return qMax<qint64>(0, elapsedClock().nowMilliseconds() - m_start);
}

double ElapsedMark::elapsedSeconds() const
{
    return double(elapsedMilliseconds()) / 1000.0;
}

qint64 ElapsedMark::elapsedWholeSeconds() const
{
    return elapsedMilliseconds() / 1000;
}

} // namespace common
