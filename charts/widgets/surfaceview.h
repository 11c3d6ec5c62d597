#pragma once

#include "common/drawingsurface.h"

#include <QImage>
#include <QWidget>

namespace charts {

// Shows the drawing of its own surface through paintSurface, on white:
// centred, its proportions kept, as large as the view holds it. The zoom
// offset enlarges (positive) or reduces (negative) that size by a tenth a
// step; 0 is the fitted size.
class SurfaceView : public QWidget
{
    Q_OBJECT

public:
    explicit SurfaceView(QWidget *parent = nullptr);

    // The surface drawn here; call update() after drawing on it.
    common::DrawingSurface &surface() { return m_surface; }
    const common::DrawingSurface &surface() const { return m_surface; }

    void setZoomOffset(int steps);
    int zoomOffset() const { return m_zoomOffset; }

    // Where the drawing stands in the widget; empty without a drawing.
    QRectF drawingRect() const;
    // The drawing at screen resolution (96 dpi) on white; null without one.
    QImage image() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    common::DrawingSurface m_surface;
    int m_zoomOffset = 0;
};

} // namespace charts
