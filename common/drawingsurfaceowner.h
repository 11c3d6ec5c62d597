#pragma once

namespace common {

class DrawingSurface;

// What lends a drawing surface to the code that draws on it: the report
// window lends its hidden surface to the break-even chart and the report
// road, which draw their pictures on it and save them. The owner keeps the
// surface for its own life and never draws on it itself.
class DrawingSurfaceOwner
{
public:
    virtual ~DrawingSurfaceOwner() = default;

    virtual DrawingSurface &drawingSurface() = 0;
};

} // namespace common
