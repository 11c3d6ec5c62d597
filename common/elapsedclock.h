#pragma once

#include <QtGlobal>

namespace common {

// The monotonic clock behind durations and idle times (the shared
// connection's idle time, progress estimates): it never goes back, so no
// time is negative across midnight or a change of the system clock. The
// process uses a steady clock; tests install a ManualElapsedClock.
class ElapsedClock
{
public:
    virtual ~ElapsedClock();
    // Milliseconds since a fixed point of this clock.
    virtual qint64 nowMilliseconds() const = 0;
};

// The clock in use.
ElapsedClock &elapsedClock();
// Installs a clock (nullptr: back to the steady clock) and returns the one
// installed before (nullptr when that was the steady clock).
ElapsedClock *setElapsedClock(ElapsedClock *clock);

// A clock that moves only when told to. It installs itself for its lifetime
// and puts the clock installed before back when it goes.
class ManualElapsedClock final : public ElapsedClock
{
public:
    ManualElapsedClock();
    ~ManualElapsedClock() override;
    ManualElapsedClock(const ManualElapsedClock &) = delete;
    ManualElapsedClock &operator=(const ManualElapsedClock &) = delete;

    qint64 nowMilliseconds() const override { return m_now; }
    // Moves the clock forward; a negative step is ignored.
    void advanceMilliseconds(qint64 ms);
    void advanceSeconds(double seconds);

private:
    qint64 m_now = 0;
    ElapsedClock *m_previous = nullptr;
};

// A point in time of the clock in use, as QElapsedTimer on that clock.
class ElapsedMark
{
public:
    // Starts now.
    ElapsedMark();

    void restart();
    // Time since the mark; never negative.
    qint64 elapsedMilliseconds() const;
    double elapsedSeconds() const;
    // Whole seconds since the mark (rounded down).
    qint64 elapsedWholeSeconds() const;

private:
    qint64 m_start = 0;
};

} // namespace common
