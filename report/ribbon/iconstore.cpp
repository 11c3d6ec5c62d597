/*
 * Cuts picture strips into icons and keeps, for each identifier, a list of pixmaps of different
 * sizes. Loading goes through addPixmap, which allows one pixmap per size, and pixmap() later
 * picks the best match and scales it if needed.
 */
#include "report/ribbon/iconstore.h"

#include <QImage>
#include <QImageReader>

namespace ribbon {

IconStore::IconStore() = default;
IconStore::~IconStore() = default;

bool IconStore::loadStrip(const QString &path, const QList<int> &ids)
{
    if (ids.isEmpty())
        return false;
    QImageReader reader(path);
    QImage strip = reader.read();
    if (strip.isNull())
        return false;
    // Pictures without alpha mark their transparent parts in magenta.
    if (!strip.hasAlphaChannel()) {
        // The loop below reads each pixel as a 32-bit QRgb and writes alpha, so the format must be
        // ARGB32 first.
        strip = strip.convertToFormat(QImage::Format_ARGB32);
        const QRgb magenta = qRgb(255, 0, 255);
        for (int y = 0; y < strip.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (magenta & 0xFFFFFF))
                    line[x] = 0;
        }
    }
    // Rounds down: 100 pixels for 3 identifiers give cells of 33 and leave the last column unused;
    // fewer pixels than identifiers give 0 and fail.
    const int cell = strip.width() / int(ids.size());
    if (cell <= 0)
        return false;
    for (int i = 0; i < ids.size(); ++i)
        addPixmap(ids.at(i), QPixmap::fromImage(strip.copy(i * cell, 0, cell, strip.height())));
    return true;
}

bool IconStore::loadPicture(const QString &path, int id)
{
    return loadStrip(path, { id });
}

void IconStore::addPixmap(int id, const QPixmap &pixmap)
{
    // Checked before the lookup below, which creates an entry, so contains() stays false for a
    // null pixmap.
    if (pixmap.isNull())
        return;
    QList<QPixmap> &list = m_images[id];
    // A second image of the same size replaces the first.
    for (QPixmap &p : list) {
        if (p.size() == pixmap.size()) {
            p = pixmap;
            return;
        }
    }
    list.append(pixmap);
}

bool IconStore::contains(int id) const
{
    return m_images.contains(id);
}

QPixmap IconStore::pixmap(int id, const QSize &size) const
{
    const auto it = m_images.constFind(id);
    if (it == m_images.constEnd() || it->isEmpty())
        return {};
    // Without a usable size the pixmap added first is returned unscaled.
    if (!size.isValid() || size.isEmpty())
        return it->first();
    // The exact size, else the smallest larger one, else the largest.
    const QPixmap *best = nullptr;
    for (const QPixmap &p : *it) {
        if (p.size() == size)
            return p;
        const bool covers = p.width() >= size.width() && p.height() >= size.height();
        if (!best) {
            best = &p;
            continue;
        }
        // Among covering pixmaps the narrowest wins: for 20x20 with 16, 32 and 24 pixel squares,
        // best moves from 16 to 32 to 24.
        const bool bestCovers = best->width() >= size.width() && best->height() >= size.height();
        if (covers && (!bestCovers || p.width() < best->width()))
            best = &p;
        else if (!covers && !bestCovers && p.width() > best->width())
            best = &p;
    }
    // The aspect ratio is kept, so one side may come out shorter than asked.
    return best->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QList<QSize> IconStore::sizes(int id) const
{
    QList<QSize> out;
    for (const QPixmap &p : m_images.value(id))
        out.append(p.size());
    return out;
}

void IconStore::clear()
{
    m_images.clear();
}

} // namespace ribbon
