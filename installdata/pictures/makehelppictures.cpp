// Draws the pictures of the help icons and of the help balloon into the
// folder given: "ho.xel" / "h.xel" (normal and highlighted icon), "ho1.xel" /
// "h1.xel" (the smaller style) and "globo.xel" (the balloon, white outside
// its outline, so that the window can be shaped after it). PNG data.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage drawHelpIcon(int size, bool highlighted)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QColor base = highlighted ? QColor(0xF0, 0x8A, 0x00) : QColor(0x00, 0x54, 0xE3);
    const QRectF circle = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    QRadialGradient fill(circle.center() - QPointF(size / 6.0, size / 6.0), size * 0.7);
    fill.setColorAt(0, base.lighter(150));
    fill.setColorAt(1, base);
    painter.setBrush(fill);
    painter.setPen(QPen(base.darker(140), 1));
    painter.drawEllipse(circle);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(7, size * 2 / 3));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

// A rounded balloon with a tail at the bottom left; pure white outside it.
// Drawn without antialiasing on the outline so that no pixel near the edge
// comes out almost white.
QImage drawBalloon()
{
    const QSize size(333, 283); // 4995 x 4245 twips at 15 twips per pixel
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);

    QPainterPath outline;
    const QRectF body(2, 2, size.width() - 4, size.height() - 32);
    outline.addRoundedRect(body, 18, 18);
    QPainterPath tail;
    tail.moveTo(40, body.bottom() - 10);
    tail.lineTo(24, size.height() - 2);
    tail.lineTo(90, body.bottom() - 10);
    tail.closeSubpath();
    outline = outline.united(tail);

    painter.fillPath(outline, QColor(0xF8, 0xE4, 0xD8));
    painter.setPen(QPen(QColor(0xE3, 0x54, 0x00), 2));
    painter.drawPath(outline);
    return image;
}

bool save(const QImage &image, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makehelppictures <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = save(drawHelpIcon(16, false), folder, QStringLiteral("ho.xel"));
    ok = save(drawHelpIcon(16, true), folder, QStringLiteral("h.xel")) && ok;
    ok = save(drawHelpIcon(12, false), folder, QStringLiteral("ho1.xel")) && ok;
    ok = save(drawHelpIcon(12, true), folder, QStringLiteral("h1.xel")) && ok;
    ok = save(drawBalloon(), folder, QStringLiteral("globo.xel")) && ok;
    return ok ? 0 : 1;
}
