// Build tool: turns the SVG drawings of the report covers into the PNG
// pictures the report road places, on a white ground, at the drawing's own
// size (17 cm wide at 150 dpi).
//
//   vennick-makecovers <output folder> <drawing.svg>...
//
// Each drawing "<name>.svg" gives "<output folder>/<name>.png".

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "onepicture.h"

#include <cstdio>

namespace {

bool makeCover(const QString &svgPath, const QDir &output)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "vennick-makecovers: %s is not a drawing Qt Svg can render\n",
                     qPrintable(svgPath));
        return false;
    }
    QImage image = whiteReportPicture(renderer.defaultSize());
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        renderer.render(&painter);
    }
    const QString pngPath = output.filePath(QFileInfo(svgPath).completeBaseName() + QStringLiteral(".png"));
    if (!image.save(pngPath, "PNG")) {
        std::fprintf(stderr, "vennick-makecovers: cannot write %s\n", qPrintable(pngPath));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vennick-makecovers <output folder> <drawing.svg>...\n");
        return 2;
    }
    const QDir output(args.first());
    if (!QDir().mkpath(output.absolutePath())) {
        std::fprintf(stderr, "vennick-makecovers: cannot create %s\n", qPrintable(args.first()));
        return 1;
    }
    for (const QString &svg : args.mid(1)) {
        if (!makeCover(svg, output))
            return 1;
    }
    return 0;
}
