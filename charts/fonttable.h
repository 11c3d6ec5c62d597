#pragma once

#include "common/textmetrics.h"

#include <QFont>
#include <QString>

namespace charts {

// An installed family and the style it is drawn in.
struct FontFace
{
    QString family;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontFace &) const = default;
};

// The face that stands for a font the programs name, by family or by font
// file name ("arialbd.ttf", also with a folder), without regard to case:
// Arial and Arial Black are drawn with Liberation Sans, Verdana and Tahoma
// with DejaVu Sans (metric-compatible, installed with the suite), Times New
// Roman and Courier New with Liberation Serif and Mono; those installed
// families stand for themselves. An empty or unknown name is Liberation Sans.
// The table decides, not the system's font configuration, so every machine
// draws with the same fonts.
FontFace fontFace(const QString &name);

// The family of fontFace.
QString fontFamily(const QString &name);

// Chart font sizes are points at 96 dots per inch.
inline constexpr double pointsToPixels(double points)
{
    return points * 96.0 / 72.0;
}

// Fonts are made at this em and scaled to the surface's size, so that sizes
// below a pixel keep their proportions.
inline constexpr int ReferenceEm = 1000;

// The Qt font of a surface font at an em of `pixelSize` pixels, unhinted so
// that its widths scale with the size.
QFont qtFont(const common::SurfaceFont &font, int pixelSize);

// A text's advance and its font's ascent and height at the reference em,
// remembered for the program's life: charts measure the same texts again and
// again (the common size of a row, then the painting). Any thread.
struct ReferenceMetrics
{
    double advance = 0;
    double ascent = 0;
    double height = 0;
};
ReferenceMetrics referenceMetrics(const QString &text, const common::SurfaceFont &font);

// Text measured with the real fonts of the font table, in the surface's
// units. Needs a QGuiApplication.
class FontTextMetrics final : public common::TextMetrics
{
public:
    QSizeF measure(const QString &text, const common::SurfaceFont &font) const override;
};

} // namespace charts
