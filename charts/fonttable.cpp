/*
 * Maps requested font names, or font file names, to substitute families, and measures text in
 * those substitutes. The lookup in fontFace feeds qtFont, which builds the QFont that
 * referenceMetrics measures once at a fixed size. Those results sit in a mutex-guarded cache
 * shared by all callers, and FontTextMetrics::measure scales them to the requested size.
 */
#include "charts/fonttable.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>

namespace charts {

namespace {

// Must stay above Table, whose entries copy these strings during static initialisation, which runs
// top to bottom.
const QString LiberationSans = QStringLiteral("Liberation Sans");
const QString DejaVuSans = QStringLiteral("DejaVu Sans");

struct Entry
{
    // fontFace lowercases only the requested name, so an upper-case letter here would never match.
    const char *name; // lower case
    FontFace face;
};

const Entry Table[] = {
    // families
    { "arial", { LiberationSans } },
    { "arial black", { LiberationSans, true } },
    { "verdana", { DejaVuSans } },
    { "tahoma", { DejaVuSans } },
    { "times new roman", { QStringLiteral("Liberation Serif") } },
    { "courier new", { QStringLiteral("Liberation Mono") } },
    { "liberation sans", { LiberationSans } },
    { "liberation serif", { QStringLiteral("Liberation Serif") } },
    { "liberation mono", { QStringLiteral("Liberation Mono") } },
    { "dejavu sans", { DejaVuSans } },
    { "dejavu serif", { QStringLiteral("DejaVu Serif") } },
    { "dejavu sans mono", { QStringLiteral("DejaVu Sans Mono") } },
    // font files
    { "arial.ttf", { LiberationSans } },
    { "arialbd.ttf", { LiberationSans, true } },
    { "ariali.ttf", { LiberationSans, false, true } },
    { "arialbi.ttf", { LiberationSans, true, true } },
    { "ariblk.ttf", { LiberationSans, true } },
    { "verdana.ttf", { DejaVuSans } },
    { "verdanab.ttf", { DejaVuSans, true } },
    { "verdanai.ttf", { DejaVuSans, false, true } },
    { "verdanaz.ttf", { DejaVuSans, true, true } },
    { "tahoma.ttf", { DejaVuSans } },
    { "tahomabd.ttf", { DejaVuSans, true } },
};

} // namespace

FontFace fontFace(const QString &name)
{
    // With no separator both lastIndexOf calls give -1, so mid starts at 0 and keeps the whole
    // name; "C:\Fonts\ARIALBD.TTF" becomes "arialbd.ttf".
    QString key = name.trimmed().toLower();
    // A font file may come with its folder.
    key = key.mid(qMax(key.lastIndexOf(QLatin1Char('/')), key.lastIndexOf(QLatin1Char('\\'))) + 1);
    for (const Entry &entry : Table) {
        if (key == QLatin1String(entry.name))
            return entry.face;
    }
    // Unknown and empty names end up here, with neither bold nor italic.
    return { LiberationSans };
}

QString fontFamily(const QString &name)
{
    return fontFace(name).family;
}

QFont qtFont(const common::SurfaceFont &font, int pixelSize)
{
    const FontFace face = fontFace(font.name);
    QFont result(face.family);
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(qMax(1, pixelSize));
    // Either source can switch a style on: "arialbd.ttf" is bold even if font.bold is false.
    result.setBold(font.bold || face.bold);
    result.setItalic(font.italic || face.italic);
    // Hinting would round glyph widths differently at each size, upsetting the linear scaling in
    // measure.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

ReferenceMetrics referenceMetrics(const QString &text, const common::SurfaceFont &font)
{
    // The size does not change the reference font.
    const QString key = font.name + QLatin1Char(font.bold ? 'b' : '-') + QLatin1Char(font.italic ? 'i' : '-')
        + QLatin1Char('\n') + text;
    static QMutex mutex;
    static QHash<QString, ReferenceMetrics> known;
    {
        const QMutexLocker lock(&mutex);
        const auto found = known.constFind(key);
        if (found != known.constEnd())
            return *found;
    }
    // Measured outside the lock, so two threads may both measure a new text; the later insert just
    // replaces an equal value.
    const QFontMetricsF metrics(qtFont(font, ReferenceEm));
    const ReferenceMetrics measured { metrics.horizontalAdvance(text), metrics.ascent(), metrics.height() };
    const QMutexLocker lock(&mutex);
    // Bounded: a long session's texts do not pile up.
    if (known.size() >= 20000)
        known.clear();
    known.insert(key, measured);
    return measured;
}

QSizeF FontTextMetrics::measure(const QString &text, const common::SurfaceFont &font) const
{
    const ReferenceMetrics metrics = referenceMetrics(text, font);
    const double scale = font.size / ReferenceEm;
    return { metrics.advance * scale, metrics.height * scale };
}

} // namespace charts
