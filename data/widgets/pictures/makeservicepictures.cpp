// Draws the pictures of the server control window into the folder given
// (the installation's "datoslocales"), PNG data under the names the window
// loads:
//   mask/servi/front.xel       background, 483 x 209 px (the window with its
//                              lower row shown; the upper 165 px show first)
//   mask/servi/ejecutando.xel  running indicator, 20 x 20 px
//   mask/servi/aviso.xel       warning indicator, 20 x 20 px

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kBlue(0x1F, 0x4E, 0x8C);
const QColor kBlueLight(0x5B, 0x8F, 0xD0);
const QColor kBody(0xE8, 0xEE, 0xF6);

// A light ground lit from the top left, a database drum at the left of the
// status sentence, a panel behind the sentence and a rule above the lower
// row.
QImage drawBackground()
{
    const QSize size(483, 209);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ground(QPointF(0, 0), size.width());
    ground.setColorAt(0, kBody.lighter(106));
    ground.setColorAt(1, kBody.darker(110));
    painter.fillRect(image.rect(), ground);
    painter.fillRect(QRect(0, 0, size.width(), 3), kBlue);

    // The drum: three stacked discs, left of the indicator (77, 48).
    const QRectF drum(22, 50, 44, 54);
    painter.setPen(QPen(kBlue.darker(115), 1.5));
    QLinearGradient metal(drum.left(), 0, drum.right(), 0);
    metal.setColorAt(0, kBlueLight.lighter(150));
    metal.setColorAt(0.5, kBlueLight.lighter(115));
    metal.setColorAt(1, kBlue.lighter(140));
    painter.setBrush(metal);
    QPainterPath cuerpo;
    cuerpo.moveTo(drum.left(), drum.top() + 6);
    cuerpo.lineTo(drum.left(), drum.bottom() - 6);
    cuerpo.arcTo(QRectF(drum.left(), drum.bottom() - 12, drum.width(), 12), 180, 180);
    cuerpo.lineTo(drum.right(), drum.top() + 6);
    cuerpo.closeSubpath();
    painter.drawPath(cuerpo);
    for (int i = 1; i < 3; ++i) {
        const qreal y = drum.top() + i * (drum.height() - 12) / 3.0;
        painter.drawArc(QRectF(drum.left(), y, drum.width(), 12), 180 * 16, 180 * 16);
    }
    painter.setBrush(kBlueLight.lighter(165));
    painter.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), 12));

    // Panel behind the status sentence (110, 52, 368 x 71).
    painter.setPen(QPen(kBlue.lighter(170), 1));
    painter.setBrush(QColor(0xF6, 0xF8, 0xFC));
    painter.drawRoundedRect(QRectF(104.5, 48.5, 374, 77), 8, 8);

    // The rule above the lower row.
    painter.setPen(QPen(kBlue.lighter(160), 1));
    painter.drawLine(QPointF(12, 167.5), QPointF(size.width() - 12, 167.5));
    return image;
}

// A green disc with a tick, or an amber triangle with an exclamation mark.
QImage drawIndicator(bool warning)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!warning) {
        QRadialGradient fill(QPointF(8, 7), 11);
        fill.setColorAt(0, QColor(0x8E, 0xE0, 0x7A));
        fill.setColorAt(1, QColor(0x2E, 0x8B, 0x2E));
        painter.setBrush(fill);
        painter.setPen(QPen(QColor(0x1E, 0x5E, 0x1E), 1));
        painter.drawEllipse(QRectF(1, 1, 18, 18));
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({ QPointF(5.5, 10.5), QPointF(8.7, 13.5), QPointF(14.5, 6.5) }));
        return image;
    }
    QPainterPath triangle;
    triangle.moveTo(10, 1.5);
    triangle.lineTo(19, 18);
    triangle.lineTo(1, 18);
    triangle.closeSubpath();
    QLinearGradient fill(0, 0, 0, 20);
    fill.setColorAt(0, QColor(0xFF, 0xD8, 0x4A));
    fill.setColorAt(1, QColor(0xE8, 0x9A, 0x0C));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(0x9A, 0x5A, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(triangle);
    painter.setPen(QPen(QColor(0x3A, 0x22, 0x00), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 7), QPointF(10, 12));
    painter.drawPoint(QPointF(10, 15.3));
    return image;
}

bool save(const QImage &image, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: vennick-makeservicepictures <datoslocales folder>\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const struct
    {
        const char *name;
        QImage image;
    } pictures[] = {
        { "mask/servi/front.xel", drawBackground() },
        { "mask/servi/ejecutando.xel", drawIndicator(false) },
        { "mask/servi/aviso.xel", drawIndicator(true) },
    };
    for (const auto &p : pictures) {
        if (!save(p.image, root + QLatin1Char('/') + QLatin1String(p.name))) {
            std::fprintf(stderr, "cannot write %s\n", p.name);
            return 1;
        }
    }
    return 0;
}
