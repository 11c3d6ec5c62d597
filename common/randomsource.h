#pragma once

#include <QtGlobal>

namespace common {

// The one uniform random generator of the process (Mersenne Twister,
// std::mt19937, started from the fixed seed kSeed). It is never reseeded from
// the clock or anything else: every run of a program draws the same sequence,
// so a stress test of the same data gives the same results in every run.
// Engines draw through a common::UniformSource; its fixed-seed default
// (fixedSeedSource()) draws from here, so the draws of different callers
// share the one sequence. Draws are serialised by a lock; a thread about to
// draw many values takes a Lease, and its draws take no lock until it ends.
class RandomSource
{
public:
    static constexpr quint32 kSeed = 5489u;

    RandomSource() = delete;

    // The next 32 bits of the sequence.
    static quint32 nextUInt32();
    // The next value in [0, 1) in single precision: the top 24 bits of one draw
    // over 2^24, so every value is exact and 1 is never reached.
    static float nextSingle();
    // The next value in [0, 1) in double precision, from two draws (53 bits).
    static double nextDouble();

    // Tests only: back to the start of the sequence, as at program start.
    static void resetForTests();

    // While a lease lives, the thread that took it holds the generator: its
    // draws (through this class or any source on it) take no lock and come
    // in the sequence's order as ever, other threads' draws wait for the
    // lease to end. Leases nest on their thread.
    class Lease
    {
    public:
        Lease() { beginLease(); }
        ~Lease() { endLease(); }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
    };
    static void beginLease();
    // Ends the calling thread's innermost lease (none held: nothing).
    static void endLease();

    // The draw forms, shared with every source on the same generator: the
    // single of one draw and the double of two draws taken in this order.
    static constexpr float singleOf(quint32 draw) { return float(draw >> 8) * (1.0f / 16777216.0f); }
    static constexpr double doubleOf(quint32 first, quint32 second)
    {
        return double(quint64(first >> 5) * 67108864u + quint64(second >> 6)) * (1.0 / 9007199254740992.0);
    }
};

} // namespace common
