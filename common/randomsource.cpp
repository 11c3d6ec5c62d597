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
    return singleOf(draw());
}

double RandomSource::nextDouble()
{
    Source &s = source();
    const std::lock_guard lock(s.mutex);
    const quint32 first = quint32(s.engine());
    const quint32 second = quint32(s.engine());
    return doubleOf(first, second);
}

void RandomSource::resetForTests()
{
    Source &s = source();
    const std::lock_guard lock(s.mutex);
    s.engine.seed(kSeed);
}

} // namespace common
