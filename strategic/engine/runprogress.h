#pragma once

#include <QString>

namespace strategic {

// What a projection run tells the window that shows its progress. The
// window implements it; tests record the calls.
class RunProgress
{
public:
    virtual ~RunProgress();

    // A step of the preparation ("Cargando Datos" ... "Borrando Datos
    // Temporales"), shown in the progress label and followed by a pass of
    // pending events.
    virtual void step(const QString &text) = 0;
    // Pending events may run.
    virtual void processEvents() = 0;
    // Experiment 0 (the most probable case) is stored.
    virtual void mostProbableDone() = 0;
    // Experiment i of n is stored.
    virtual void experimentDone(int i, int n) = 0;
    // Experiment n is stored and committed: the rows of experiment 0 can be read.
    virtual void experimentsDone() = 0;
    // The statistics are about to be computed.
    virtual void beforeStatistics() = 0;
    // The final projection of the most probable case is about to run.
    virtual void beforeFinalProjection() = 0;
};

// A progress that shows nothing (benchmarks, callers without a window).
class NoProgress final : public RunProgress
{
public:
    void step(const QString &) override { }
    void processEvents() override { }
    void mostProbableDone() override { }
    void experimentDone(int, int) override { }
    void experimentsDone() override { }
    void beforeStatistics() override { }
    void beforeFinalProjection() override { }
};

} // namespace strategic
