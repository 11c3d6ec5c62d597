#pragma once

#include <QList>

#include <random>

namespace common {

// Where an engine that draws takes its uniform values from. Engines take a
// source as an argument: the programs pass fixedSeedSource(), tests a
// ScriptedSource with the values they need.
class UniformSource
{
public:
    UniformSource() = default;
    UniformSource(const UniformSource &) = delete;
    UniformSource &operator=(const UniformSource &) = delete;
    virtual ~UniformSource();

    // The next value in [0, 1) in single precision.
    virtual float nextSingle() = 0;
    // The next value in [0, 1) in double precision.
    virtual double nextDouble() = 0;

    // Many draws to come from the calling thread: while a batch lives the
    // source may serve them without a lock per draw. The values are the
    // ones it would give without it.
    class Batch
    {
    public:
        explicit Batch(UniformSource &source)
            : m_source(source)
        {
            m_source.beginBatch();
        }
        ~Batch() { m_source.endBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        UniformSource &m_source;
    };

protected:
    virtual void beginBatch() { }
    virtual void endBatch() { }
};

// The process-wide fixed-seed sequence of RandomSource: every run of a
// program draws the same values, and every caller shares the one sequence.
UniformSource &fixedSeedSource();

// A sequence of its own from the fixed seed: a new source draws what a
// freshly started program's fixedSeedSource() draws first, whatever was
// drawn elsewhere before. A run that makes one at its start gives the same
// values every time it runs on the same data.
class SeededSource final : public UniformSource
{
public:
    SeededSource();

    float nextSingle() override;
    double nextDouble() override;

private:
    std::mt19937 m_engine;
};

// The values of a list, in order, one per draw (single or double). A draw
// past the end throws std::out_of_range naming the 1-based position asked
// for; a value outside [0, 1) is refused when the source is made
// (std::invalid_argument naming its position).
class ScriptedSource final : public UniformSource
{
public:
    explicit ScriptedSource(QList<double> values);

    float nextSingle() override;
    double nextDouble() override;

    // How many values the draws have taken.
    qsizetype taken() const { return m_next; }

private:
    double take();

    QList<double> m_values;
    qsizetype m_next = 0;
};

} // namespace common
