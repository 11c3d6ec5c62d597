#include "common/randomsource.h"

#include <mutex>
#include <random>

namespace common {

namespace {

struct Source
{
    std::mutex mutex;
    std::mt19937 engine { RandomSource::kSeed };
};

Source &source()
{
    static Source s;
    return s;
}

quint32 draw()
{
    Source &s = source();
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
    return float(draw() >> 8) * (1.0f / 16777216.0f);
}

double RandomSource::nextDouble()
{
    Source &s = source();
    quint64 high;
    quint64 low;
    {
        const std::lock_guard lock(s.mutex);
        high = quint32(s.engine()) >> 5;
        low = quint32(s.engine()) >> 6;
    }
    return double(high * 67108864u + low) * (1.0 / 9007199254740992.0);
}

void RandomSource::resetForTests()
{
    Source &s = source();
    const std::lock_guard lock(s.mutex);
    s.engine.seed(kSeed);
}

} // namespace common
