#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace testsupport {

// How many pixels of `area` pass `test`.
inline int countPixels(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

} // namespace testsupport
