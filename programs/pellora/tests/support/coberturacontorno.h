#pragma once

#include "programs/pellora/contorno.h"

#include <QList>
#include <QRect>
#include <QtGlobal>

#include <vector>

namespace pellorapruebas {

// Which pixels of the panel window (1007 x 845 at 15 twips per pixel) the
// rectangles of an outline table cover: the reference the outline's
// measures and the window region are checked against.
class CoberturaContorno
{
public:
    static constexpr int kAncho = 1007;
    static constexpr int kAlto = 845;

    // The covered pixels of a row or a column: the first, the last and how
    // many there are (-1, -1 and 0 when none).
    struct Tramo
    {
        int primero = -1;
        int ultimo = -1;
        int cuantos = 0;

        bool seguido() const { return cuantos == ultimo - primero + 1; }
    };

    explicit CoberturaContorno(const QList<pellora::RectanguloContorno> &tabla)
        : m_pixeles(size_t(kAncho) * kAlto, false)
    {
        for (const pellora::RectanguloContorno &r : tabla) {
            for (int y = qMax(0, r.top); y < qMin(kAlto, r.bottom); ++y) {
                for (int x = qMax(0, r.left); x < qMin(kAncho, r.right); ++x)
                    m_pixeles[size_t(y) * kAncho + size_t(x)] = true;
            }
        }
    }

    bool cubre(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < kAncho && y < kAlto && m_pixeles[size_t(y) * kAncho + size_t(x)];
    }

    Tramo fila(int y) const
    {
        Tramo t;
        for (int x = 0; x < kAncho; ++x)
            anotar(&t, x, cubre(x, y));
        return t;
    }

    Tramo columna(int x) const
    {
        Tramo t;
        for (int y = 0; y < kAlto; ++y)
            anotar(&t, y, cubre(x, y));
        return t;
    }

    // The smallest rectangle holding every covered pixel.
    QRect caja() const
    {
        QRect caja;
        for (int y = 0; y < kAlto; ++y) {
            const Tramo t = fila(y);
            if (t.cuantos > 0)
                caja |= QRect(QPoint(t.primero, y), QPoint(t.ultimo, y));
        }
        return caja;
    }

private:
    static void anotar(Tramo *t, int i, bool cubierto)
    {
        if (!cubierto)
            return;
        if (t->cuantos++ == 0)
            t->primero = i;
        t->ultimo = i;
    }

    std::vector<bool> m_pixeles;
};

} // namespace pellorapruebas
