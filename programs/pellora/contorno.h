#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

namespace pellora {

// One rectangle of the panel's outline, in pixels at 15 twips per pixel, in
// window coordinates (origin at the window's top-left corner, y downward).
// It covers its left column and top row and stops before right and bottom.
struct RectanguloContorno
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const RectanguloContorno &, const RectanguloContorno &) = default;
};

// The outline table: 420 rectangles whose union is the panel window's
// visible area, read once from the resource compiled into the library
// (":/pellora/contorno.txt"). A table that does not read is a fault of the
// build: the program stops with qFatal rather than go on with less.
const QList<RectanguloContorno> &tablaContorno();

// Reads the text of the table: lines "left, top, right, bottom" in decimal;
// empty lines and lines starting with "#" are skipped. Every rectangle must
// have left < right and top < bottom, and there must be exactly 420. Gives
// the description of the first fault (line number and what is wrong), or an
// empty text with *tabla filled when the text is a whole table.
QString leerTablaContorno(const QByteArray &texto, QList<RectanguloContorno> *tabla);

// A screen's twips per pixel as a whole number, a half going to the even
// neighbour (7.5 gives 8, 6.5 gives 6). Kept between 1 and 1440 so that a
// scale never divides by zero; a value that is not a finite number counts as
// 15 (96 dots per inch).
int twipsPorPixelRedondeado(double twipsPorPixel);

// The table for a screen: every value v becomes v * 15 / t, computed in
// floating point and rounded half to even, where t is the rounded twips per
// pixel of its axis (left and right horizontal, top and bottom vertical).
// Each rectangle comes as QRect(left, top, right - left, bottom - top), so
// QRect::right() is the last column it covers.
QList<QRect> rectangulosEscalados(double twipsPorPixelX, double twipsPorPixelY);

} // namespace pellora
