#pragma once

#include "common/textmetrics.h"

#include <QFont>
#include <QString>

namespace charts {

// The family that stands for a font name the programs use: Arial is drawn
// with Liberation Sans and Verdana with DejaVu Sans (metric-compatible and
// installed with the suite); any other name is used as it is.
QString fontFamily(const QString &name);

// Fonts are made at this em and scaled to the surface's size, so that sizes
// below a pixel keep their proportions.
inline constexpr int ReferenceEm = 1000;

// The Qt font of a surface font at an em of `pixelSize` pixels, unhinted so
// that its widths scale with the size.
QFont qtFont(const common::SurfaceFont &font, int pixelSize);

// Text measured with the real fonts of the font table, in the surface's
// units. Needs a QGuiApplication.
class FontTextMetrics final : public common::TextMetrics
{
public:
    QSizeF measure(const QString &text, const common::SurfaceFont &font) const override;
};

} // namespace charts
