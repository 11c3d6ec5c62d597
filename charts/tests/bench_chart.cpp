// Times one scenario chart: 1090 × 440 over a 1090 × 660 mask, eight line
// series of five points with value labels, four zones and thirty texts.
// Prints the median of each stage: loading the mask, building the chart
// (layout and record), painting the picture, encoding PNG and BMP in memory
// and writing both files.
// Usage: bench_chart [runs]
#include "charts/chart.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace charts;

namespace {

// Runs the work `runs` times and returns the middle of the sorted times, which a few slow runs
// hardly move. `runs` must be at least 1, or the index falls in an empty vector. An even count
// takes the upper middle: of 50 runs, the 26th smallest.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void buildChart(XYChart &chart, const QString &mask)
{
    chart.drawArea().load(mask);
    chart.setPlotArea(60, 30, 980, 360, Transparent, Transparent, Transparent, 0xCCCCCC, 0xCCCCCC);
    chart.xAxis().setLabels({ QStringLiteral("N"), QStringLiteral("N+1"), QStringLiteral("N+2"),
                              QStringLiteral("N+3"), QStringLiteral("N+4") });
    chart.yAxis().setLinearScale(0, 132, 16.5);
    LineLayer &zones = chart.addLineLayer();
    // Each pass adds two sets, so zone z owns sets 2z and 2z + 1, and the fill between them relies
    // on that numbering. For z = 3 these are sets 6 and 7, at 115 and 100. Another set added to
    // this layer in between would shift the pairs.
    for (int z = 0; z < 4; ++z) {
        zones.addDataSet(QList<double>(5, 30.0 * z + 25), 0x00CC00, QStringLiteral("Target Zone"))
            .setLineWidth(0);
        zones.addDataSet(QList<double>(5, 30.0 * z + 10), 0x00CC00).setLineWidth(0);
        chart.addInterLineLayer(zones, 2 * z, 2 * z + 1, 0x9600CC00, 0x9600CC00);
    }
    LineLayer &lines = chart.addLineLayer();
    lines.setLineWidth(2);
    for (int s = 0; s < 8; ++s) {
        // The remainder makes the lines zigzag differently: s = 1 gives 32, 46, 32, 46, 32, while
        // s = 3 stays at 56. The highest value is 113, for s = 6 at c = 1, within the axis that
        // ends at 132.
        QList<double> values;
        for (int c = 0; c < 5; ++c)
            values.append(20 + 12 * s + 7 * ((c * (s + 1)) % 4));
        // The product is formed before the mask cuts it to 24 bits. The largest, 0x102040 * 8 =
        // 0x810200, already fits.
        DataSet &set = lines.addDataSet(values, 0x102040 * (s + 1) & 0xFFFFFF);
        set.setDataSymbol(ChartApi::fixedSymbol(), 9, 0x3366CC);
        set.setDataLabelFormat(QStringLiteral("{value|2.,}"));
        set.setDataLabelStyle({}, 8).setBackground(0xFFFCCC, 0x000000, ChartApi::glassEffect(2, 5, 4));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication picks its platform when constructed, so the variable has to be set before
    // that. A value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi returns 0 for text that is no number; raising it to 1 keeps medianMs within its
    // precondition.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    QTemporaryDir folder;
    const QString mask = folder.filePath(QStringLiteral("mask.png"));
    {
        QImage image(1090, 660, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, 660);
        gradient.setColorAt(0, QColor(0xF4, 0xF6, 0xFA));
        gradient.setColorAt(1, QColor(0xD8, 0xE0, 0xEC));
        painter.fillRect(image.rect(), gradient);
        // Painting is ended before the image is saved, while both objects are still in scope.
        painter.end();
        image.save(mask, "PNG");
    }
    XYChart chart(1090, 440, Transparent, Transparent);
    buildChart(chart, mask);
    // The texts lie between y = 450 and 600, below the 440 of the chart but still on the 660 high
    // mask.
    for (int t = 0; t < 30; ++t)
        chart.addText(20 + 35 * t, 450 + (t % 6) * 30, QStringLiteral("Texto %1").arg(t),
                      QStringLiteral("Arial"), 9);
    // This render is not timed, so work needed only the first time stays out of the medians.
    chart.render();

    const double load = medianMs(runs, [&] {
        DrawArea area;
        area.load(mask);
    });
    const double build = medianMs(runs, [&] { chart.render(); });
    QImage picture;
    // image() is asked for after a fresh render each time, so this figure contains the build as
    // well.
    const double rendered = medianMs(runs, [&] {
        chart.render();
        picture = chart.drawArea().image();
    });
    const double png = medianMs(runs, [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    });
    const double bmp = medianMs(runs, [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
    });
    const QString pngFile = folder.filePath(QStringLiteral("g.png"));
    const QString bmpFile = folder.filePath(QStringLiteral("g.bmp"));
    const double writes = medianMs(runs, [&] {
        chart.drawArea().out(pngFile);
        chart.drawArea().out(bmpFile);
    });
    const double whole = medianMs(runs, [&] {
        chart.render();
        chart.drawArea().out(pngFile);
        chart.drawArea().out(bmpFile);
    });
    std::printf("picture %dx%d, %d runs, median ms\n", picture.width(), picture.height(), runs);
    std::printf("load mask        %7.2f\n", load);
    std::printf("build (record)   %7.2f\n", build);
    // Painting is not timed alone: this is the difference of two medians from separate runs, so
    // noise in either one shows up here.
    std::printf("paint picture    %7.2f\n", rendered - build);
    std::printf("render           %7.2f  (build + paint, goal < 10)\n", rendered);
    std::printf("PNG in memory    %7.2f\n", png);
    std::printf("BMP in memory    %7.2f\n", bmp);
    std::printf("write PNG + BMP  %7.2f  (painted picture: encode, temporary file, rename)\n", writes);
    std::printf("render + files   %7.2f  (goal < 50)\n", whole);
    return 0;
}
