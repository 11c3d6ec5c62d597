#pragma once

#include <QSizeF>
#include <QString>

namespace common {

// The font of a drawing surface: a family name as the programs give it
// ("Arial"), its size in twips (20 twips to the point), bold and italic.
struct SurfaceFont
{
    QString name = QStringLiteral("Arial");
    double size = 200.0;
    bool bold = false;
    bool italic = false;

    bool operator==(const SurfaceFont &) const = default;
};

// How a drawing surface measures one line of text, in the surface's units
// (twips at the size the font gives).
class TextMetrics
{
public:
    TextMetrics() = default;
    TextMetrics(const TextMetrics &) = delete;
    TextMetrics &operator=(const TextMetrics &) = delete;
    virtual ~TextMetrics();

    virtual QSizeF measure(const QString &text, const SurfaceFont &font) const = 0;
};

// Metrics that need no font: each character 0.6 × size wide, a line 1.2 ×
// size high. Exact, so tests can state positions to the twip.
class FixedTextMetrics final : public TextMetrics
{
public:
    static constexpr double WidthPerCharacter = 0.6;
    static constexpr double LineHeight = 1.2;

    QSizeF measure(const QString &text, const SurfaceFont &font) const override;
};

FixedTextMetrics &fixedTextMetrics();

// The metrics new surfaces measure with: the fixed ones until a program
// installs real font metrics at start (charts::instalarDibujo). Installing
// nullptr goes back to the fixed ones; the call returns the one installed
// before (nullptr when that was the fixed one).
TextMetrics &textMetrics();
TextMetrics *setTextMetrics(TextMetrics *metrics);

} // namespace common
