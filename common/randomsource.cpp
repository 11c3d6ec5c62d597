/*
 * Serves uniform random numbers to the whole process from one engine behind a mutex. A draw first
 * checks whether its thread holds a lease and, if so, uses the engine directly; otherwise it locks
 * for the length of that draw. beginLease and endLease keep the same mutex locked between them, so
 * each begin needs its end on the same thread.
 */
#include "common/randomsource.h"

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace common {

namespace {

struct Source
{
    std::mutex mutex;
    std::mt19937 engine { RandomSource::kSeed };
    // The thread holding the generator through a lease (none: no lease),
    // and how many leases it holds.
    std::atomic<std::thread::id> owner {};
    int leases = 0;
};

Source &source()
{
    static Source s;
    return s;
}

// Whether the calling thread holds the generator: its draws then take no lock.
bool leased(const Source &s)
{
    // Relaxed order is enough: a thread finds its own id here only if it stored that id itself.
    return s.owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

quint32 draw()
{
    Source &s = source();
    if (leased(s))
        return quint32(s.engine());
    const std::lock_guard lock(s.mutex);
    return quint32(s.engine());
}

} // namespace

quint32 RandomSource::nextUInt32()
{
    return draw();
}

float RandomSource::nextSingle()
{
    return singleOf(draw());
}

double RandomSource::nextDouble()
{
    Source &s = source();
    if (leased(s)) {
        const quint32 first = quint32(s.engine());
        const quint32 second = quint32(s.engine());
        return doubleOf(first, second);
    }
    const std::lock_guard lock(s.mutex);
    const quint32 first = quint32(s.engine());
    const quint32 second = quint32(s.engine());
    return doubleOf(first, second);
}

void RandomSource::resetForTests()
{
    Source &s = source();
    if (leased(s)) {
        s.engine.seed(kSeed);
        return;
    }
    const std::lock_guard lock(s.mutex);
    s.engine.seed(kSeed);
}

void RandomSource::beginLease()
{
    Source &s = source();
    if (!leased(s)) {
        s.mutex.lock();
        s.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    ++s.leases;
}

void RandomSource::endLease()
{
    Source &s = source();
    if (!leased(s) || s.leases <= 0)
        return;
    if (--s.leases == 0) {
        // The owner is cleared before the unlock; done after it, this could wipe the id stored by
        // the next holder.
        s.owner.store(std::thread::id(), std::memory_order_relaxed);
        s.mutex.unlock();
    }
}

} // namespace common
