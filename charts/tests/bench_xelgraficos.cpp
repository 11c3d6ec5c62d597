// Times one scenario chart drawn through the chart object: 1090 × 440 over a
// 1090 × 660 mask, eight line series of five points with value labels, four
// zones and thirty texts. Prints the median of building it (set-up, data
// text, layers), rendering for the viewer, the texts, and saving it as PNG
// and as BMP.
// Usage: bench_xelgraficos [runs]
#include "charts/xelgraficoschartdirector.h"
#include "common/numberlocale.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace charts;

namespace {

// The vector is taken by value, so sorting leaves the caller's samples in order. It must not be
// empty; 30 samples give the 16th smallest.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Reading and restarting together makes the stages follow each other without a gap. Storing a
// result happens after the restart and so counts towards the next stage.
double lap(QElapsedTimer &timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    common::NumberLocale::setCurrent(common::NumberLocale::spanish());
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTemporaryDir folder;
    const QString mask = folder.filePath(QStringLiteral("mask.png"));
    {
        QImage image(1090, 660, QImage::Format_RGB32);
        image.fill(QColor(0xE8, 0xEC, 0xF4));
        image.save(mask, "PNG");
    }
    // Each value ends in '@' and each series in '#', so the first series reads 20@27@34@41@20@#.
    // Only the very last '#' is chopped; the '@' before it stays.
    QString data;
    for (int s = 0; s < 8; ++s) {
        for (int c = 0; c < 5; ++c)
            data += QString::number(20 + 12 * s + 7 * ((c * (s + 1)) % 4)) + QLatin1Char('@');
        data += QLatin1Char('#');
    }
    data.chop(1);
    std::vector<double> build, render, texts, png, bmp;
    // A new chart object per run puts its whole set-up, mask included, into the build time. Its
    // destruction comes after the last lap and is not counted.
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        XelGraficosChartDirector g;
        g.InicializarGrafico(nullptr, 440, 1090, 60, 30, 0, 0, mask);
        g.AñadirDatos(data, 0, 0);
        g.RotulosX_Enumerados(QStringLiteral("N@N+1@N+2@N+3@N+4@"));
        g.RotulosY_formato(QStringLiteral("{value|0.,}"));
        // Gives the bands 10 to 25, 40 to 55, 70 to 85 and 100 to 115.
        for (int z = 0; z < 4; ++z)
            g.Dibujar_ZonasResalte_Valores(30 * z + 10, 30 * z + 25, 0x00CC00, 150, 0);
        // Series are numbered from 1 here, although the loop that wrote the data counts from 0.
        for (int s = 1; s <= 8; ++s)
            g.DibujarSerie_Lineas(s, 0x3366CC, 0x102040 * s & 0xFFFFFF, true, QStringLiteral("{value|2.,}"),
                                  8);
        build.push_back(lap(timer));
        g.Refrescar();
        render.push_back(lap(timer));
        for (int t = 0; t < 30; ++t)
            g.Texto(40 + 34 * t, 480 + 5 * (t % 30), 0, 0, QStringLiteral("Texto %1").arg(t),
                    QStringLiteral("Arial"), 9, 0x000000);
        texts.push_back(lap(timer));
        // PNG is saved first, so any work that only the first save after the texts has to do
        // counts as PNG time.
        g.GuardarGrafico(folder.filePath(QStringLiteral("g.png")));
        png.push_back(lap(timer));
        g.GuardarGrafico(folder.filePath(QStringLiteral("g.bmp")));
        bmp.push_back(lap(timer));
    }
    std::printf("runs %d\nbuild %.2f ms\nrender %.2f ms\ntexts %.2f ms\nsave png %.2f ms\nsave bmp %.2f ms\n",
                runs, median(build), median(render), median(texts), median(png), median(bmp));
    return 0;
}
