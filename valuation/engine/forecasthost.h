#pragma once

namespace valuation {

class ChartCanvas;

// What a valuation run tells the window that shows it: the forecast window
// implements it; benchmarks and callers without a window take NoForecastHost.
class ForecastHost
{
public:
    virtual ~ForecastHost();

    // Modeless, without an owner.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // Pending events may run.
    virtual void processEvents() = 0;
    // Where the result charts draw; none: they draw nothing but still write
    // their variables and findings.
    virtual ChartCanvas *canvas() { return nullptr; }
};

// A host that shows nothing.
class NoForecastHost final : public ForecastHost
{
public:
    void show() override { }
    void hide() override { }
    void setProgressMaximum(int) override { }
    void setProgressValue(int) override { }
    void processEvents() override { }
};

} // namespace valuation
