#include "charts/fonttable.h"

#include <QFontMetricsF>

namespace charts {

QString fontFamily(const QString &name)
{
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Verdana"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans");
    return name;
}

QFont qtFont(const common::SurfaceFont &font, int pixelSize)
{
    QFont result(fontFamily(font.name));
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(qMax(1, pixelSize));
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QSizeF FontTextMetrics::measure(const QString &text, const common::SurfaceFont &font) const
{
    const QFontMetricsF metrics(qtFont(font, ReferenceEm));
    const double scale = font.size / ReferenceEm;
    return { metrics.horizontalAdvance(text) * scale, metrics.height() * scale };
}

} // namespace charts
