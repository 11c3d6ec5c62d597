#include "programs/pellora/widgets/regioncontorno.h"

#include "programs/pellora/contorno.h"

#include <QList>

namespace pellora {

QRegion regionContorno(double twipsPorPixelX, double twipsPorPixelY)
{
    // United in pairs, level by level: each union joins two regions of about
    // the same size, where adding the rectangles one by one would go through
    // the growing outline once per rectangle. (QRegion::setRects takes only
    // rectangles that do not overlap, which the table's do.)
    QList<QRegion> nivel;
    for (const QRect &r : rectangulosEscalados(twipsPorPixelX, twipsPorPixelY))
        nivel.append(QRegion(r));
    while (nivel.size() > 1) {
        QList<QRegion> siguiente;
        siguiente.reserve((nivel.size() + 1) / 2);
        for (qsizetype i = 0; i + 1 < nivel.size(); i += 2)
            siguiente.append(nivel.at(i).united(nivel.at(i + 1)));
        if (nivel.size() % 2 != 0)
            siguiente.append(nivel.last());
        nivel.swap(siguiente);
    }
    return nivel.isEmpty() ? QRegion() : nivel.first();
}

} // namespace pellora
