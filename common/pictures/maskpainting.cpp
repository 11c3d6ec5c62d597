/*
 * Supplies painter settings, fills and PNG output to picture generators, together with the body of
 * their main function. runGenerator sets up Qt and the target folder, then hands over to the
 * caller's draw function, whose result becomes the exit code.
 */
#include "common/pictures/maskpainting.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace common::pictures {

QFont pixelFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void antialiased(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

void roundedPanel(QPainter &p, const QRectF &r, const QBrush &fill, const QColor &edge, qreal radius)
{
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

void verticalGradient(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom)
{
    // Both ends share the same x, so the colour changes with height alone.
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

bool savePng(const QImage &image, const QString &path)
{
    // mkpath also succeeds for a folder that already exists; when it fails, the save is not tried.
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

int runGenerator(int argc, char *argv[], const std::function<bool(const QDir &)> &draw)
{
    // Must come before the application object, which picks its platform plugin when built; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    return draw(folder) ? 0 : 1;
}

} // namespace common::pictures
