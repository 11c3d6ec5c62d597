#pragma once

// Drawing helpers shared by the generators that draw the programs' chart
// masks and window pictures at build time.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QDir;
class QPainter;

namespace common::pictures {

// The pictures' face, at a size in pixels so that they look alike on every
// screen.
QFont pixelFont(int pixelSize, bool bold = false);

void antialiased(QPainter &p);

// A panel with rounded corners: a one-pixel edge round a fill.
void roundedPanel(QPainter &p, const QRectF &r, const QBrush &fill, const QColor &edge, qreal radius = 8);

// A fill from `top` at the rectangle's top to `bottom` at its foot.
void verticalGradient(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom);

// Writes `image` as PNG data to `path`, making its folder when missing;
// says on stderr why it could not.
bool savePng(const QImage &image, const QString &path);

// A generator's main, offscreen: the one argument is the folder the
// pictures go to, made when missing; `draw` writes them there. Returns the
// exit code (2 for a wrong call).
int runGenerator(int argc, char *argv[], const std::function<bool(const QDir &)> &draw);

} // namespace common::pictures
