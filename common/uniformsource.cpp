/*
 * Supplies uniform values through one interface from three places: the shared RandomSource
 * sequence, a private engine started from RandomSource's seed, or a fixed list. SeededSource turns
 * its engine's outputs into values with RandomSource's own conversions. Batches matter only to the
 * shared sequence, where they become a lease.
 */
#include "common/uniformsource.h"

#include "common/randomsource.h"

#include <QString>

#include <stdexcept>

namespace common {

namespace {

class FixedSeedSource final : public UniformSource
{
public:
    float nextSingle() override { return RandomSource::nextSingle(); }
    double nextDouble() override { return RandomSource::nextDouble(); }

protected:
    void beginBatch() override { RandomSource::beginLease(); }
    void endBatch() override { RandomSource::endLease(); }
};

} // namespace

UniformSource::~UniformSource() = default;

UniformSource &fixedSeedSource()
{
    static FixedSeedSource source;
    return source;
}

SeededSource::SeededSource()
    : m_engine(RandomSource::kSeed)
{ }

float SeededSource::nextSingle()
{
    return RandomSource::singleOf(quint32(m_engine()));
}

double SeededSource::nextDouble()
{
    // Two statements fix the order of the draws; as arguments of one call their order of
    // evaluation would be unspecified, and the values could change with the compiler.
    const quint32 first = quint32(m_engine());
    const quint32 second = quint32(m_engine());
    return RandomSource::doubleOf(first, second);
}

ScriptedSource::ScriptedSource(QList<double> values)
    : m_values(std::move(values))
{
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        const double v = m_values.at(i);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(v >= 0.0 && v < 1.0))
            throw std::invalid_argument(QStringLiteral("El valor %1 de la posición %2 no está en [0, 1)")
                                            .arg(v)
                                            .arg(i + 1)
                                            .toStdString());
    }
}

float ScriptedSource::nextSingle()
{
    return float(take());
}

double ScriptedSource::nextDouble()
{
    return take();
}

double ScriptedSource::take()
{
    if (m_next >= m_values.size())
        throw std::out_of_range(QStringLiteral("No hay valor aleatorio en la posición %1: la lista tiene %2")
                                    .arg(m_next + 1)
                                    .arg(m_values.size())
                                    .toStdString());
    return m_values.at(m_next++);
}

} // namespace common
