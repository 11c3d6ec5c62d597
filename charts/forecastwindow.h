#pragma once

#include <QString>

namespace charts {

class PictureSink;

// The program-wide window that shows the charts of a run while they are
// drawn: a status line, a progress bar (maximum and position) and the viewer
// each finished chart goes to. The widgets side implements it; tests record
// the calls.
class ForecastWindow
{
public:
    virtual ~ForecastWindow() = default;

    // Modeless, without an owner.
    virtual void show() = 0;
    virtual void hide() = 0;
    // The viewer of the window; it outlives every caller.
    virtual PictureSink &viewer() = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // Shows `text` in the status line and lets pending events run. A window
    // without a status line (a recorder that does not look) shows nothing.
    virtual void Informacion(const QString & /*text*/) { }
};

} // namespace charts
