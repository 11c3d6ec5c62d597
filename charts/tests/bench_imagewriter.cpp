// Times writing a chart picture of the scenario charts' size (1090 x 660,
// opaque over its mask, and with transparent parts) as PNG and BMP, with
// and without waiting for the disk.
#include "charts/imagewriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// `opaque` changes only the background; the format has an alpha channel in both cases, and the
// shade, lines and texts are the same.
QImage picture(bool opaque)
{
    QImage image(1090, 660, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, 440);
    shade.setColorAt(0, QColor(230, 240, 255));
    shade.setColorAt(1, QColor(255, 255, 255));
    painter.fillRect(60, 20, 980, 380, shade);
    // The remainder keeps the points between y = 41 and 380: series 7 at point 4 gives 471 % 340 =
    // 131, so y = 249. Hues go up in steps of 45 to 315, below the limit of 360.
    for (int series = 0; series < 8; ++series) {
        painter.setPen(QPen(QColor::fromHsv(series * 45, 200, 200), 2));
        QPolygonF line;
        for (int point = 0; point < 5; ++point)
            line << QPointF(120 + point * 220, 380 - ((series * 37 + point * 53) % 340));
        painter.drawPolyline(line);
        for (const QPointF &p : line)
            painter.drawText(p + QPointF(4, -4), QStringLiteral("%1,5").arg(int(p.y())));
    }
    // Six texts to a row make five rows; the last one starts at x = 870, y = 606, inside the
    // picture.
    for (int text = 0; text < 30; ++text)
        painter.drawText(20 + (text % 6) * 170, 470 + (text / 6) * 34,
                         QStringLiteral("Texto %1 del gráfico").arg(text));
    return image;
}

// Gives the mean, not a median, so a single slow run raises the result. `runs` must not be 0.
double millisecondsPer(int runs, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(clock.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the application object, which reads the variable when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const int runs = 20;
    for (const bool opaque : { true, false }) {
        const QImage image = picture(opaque);
        // Without the alpha channel, for encoding the opaque picture in memory. The file writes
        // below are given the ARGB picture in both cases.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // The encoders alone, in memory, for comparison with the file writes.
        for (const char *format : { "PNG", "BMP" }) {
            const double ms = millisecondsPer(runs, [&] {
                QByteArray data;
                QBuffer buffer(&data);
                buffer.open(QIODevice::WriteOnly);
                (opaque ? rgb : image).save(&buffer, format, 80);
            });
            std::printf("%-8s %-12s %-8s %7.2f ms\n", opaque ? "opaque" : "alpha", format, "memory", ms);
        }
        for (const char *name : { "grafico.png", "grafico.bmp" }) {
            // Both modes write to the same path, so after the first write that succeeds, the later
            // ones replace an existing file.
            for (const charts::WriteMode mode : { charts::WriteMode::NoSync, charts::WriteMode::Durable }) {
                const QString path = folder.filePath(QString::fromLatin1(name));
                const double ms = millisecondsPer(
                    runs, [&] { charts::writeImage(image, path, charts::ImageFormat::ByExtension, mode); });
                std::printf("%-8s %-12s %-8s %7.2f ms\n", opaque ? "opaque" : "alpha", name,
                            mode == charts::WriteMode::NoSync ? "no sync" : "durable", ms);
            }
        }
    }
    return 0;
}
