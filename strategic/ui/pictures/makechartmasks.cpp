// Draws the backgrounds of the eight scenario charts of a stress test into
// the folder given (the installation's "datoslocales/mask/gra"), PNG files
// of 1130 x 660 pixels, wide enough for the scenarios text centred on
// x = 1045: the chart's title over the plot area (the top 440 pixels), and
// below it the panels the charts write into: a dark left panel for the
// large probability and its band (centred on x = 122), the rows of the
// projected columns with their captions (x = 469, 580, 691; y = 562 to
// 638), a dark right panel for the number of scenarios (1045, 545) and the
// key of the lines that the chart draws. They are written as the charts
// write their pictures (zlib level 1, no row filters): a chart reads its
// mask on every run, and such a file decodes about four times faster than
// one with the image writer's adaptive filters.

#include "charts/imagewriter.h"
#include "common/pictures/maskpainting.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

using namespace common::pictures;

constexpr int Width = 1130;
constexpr int Height = 660;
const QColor kBlue(0x1F, 0x4E, 0x8C);
const QColor kBlueDark(0x16, 0x36, 0x63);
const QColor kInk(0x22, 0x2B, 0x38);
const QColor kLine(0xC9, 0xD4, 0xE3);

struct Mask
{
    const char *file;
    QString title;
    QString probability; // caption of the left panel; empty: no large probability
    // Captions of the rows at y = 581, 600, 619 and 638 (empty: none).
    QString rows[4];
};

QImage draw(const Mask &m)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    antialiased(p);
    verticalGradient(p, image.rect(), QColor(0xF7, 0xF9, 0xFC), QColor(0xE3, 0xE9, 0xF2));

    // Title band and the plot area's frame.
    verticalGradient(p, QRect(0, 0, Width, 52), kBlue, kBlueDark);
    p.setPen(Qt::white);
    p.setFont(pixelFont(22, true));
    p.drawText(QRect(20, 0, Width - 40, 52), Qt::AlignVCenter | Qt::AlignLeft, m.title);
    p.setFont(pixelFont(13));
    p.drawText(QRect(20, 0, Width - 40, 52), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("Escenarios del test de estrés"));
    roundedPanel(p, QRectF(36.5, 58.5, Width - 44, 450), QColor(255, 255, 255, 190), kLine);

    // The columns' panel: a dark row for the years, then the caption rows.
    const QRectF rows(242.5, 548.5, 520, 104);
    roundedPanel(p, rows, QColor(255, 255, 255, 220), kLine);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(414, 551, 333, 22), 5, 5);
    p.setPen(QPen(kLine, 1));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(248, 571.5 + 19 * i), QPointF(757, 571.5 + 19 * i));
    p.setPen(kInk);
    p.setFont(pixelFont(12, true));
    p.drawText(QRectF(248, 551, 150, 22), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Ejercicio"));
    p.setFont(pixelFont(11));
    for (int i = 0; i < 4; ++i) {
        if (!m.rows[i].isEmpty())
            p.drawText(QRectF(248, 572 + 19 * i, 150, 19), Qt::AlignVCenter | Qt::AlignRight, m.rows[i]);
    }

    // Left panel: the large probability and its confidence band.
    QLinearGradient dark(0, 520, 0, 650);
    dark.setColorAt(0, kBlue);
    dark.setColorAt(1, kBlueDark);
    roundedPanel(p, QRectF(4.5, 520.5, 234, 132), dark, kBlueDark);
    p.setPen(QColor(0xDD, 0xE6, 0xF3));
    p.setFont(pixelFont(12, true));
    if (!m.probability.isEmpty()) {
        p.drawText(QRectF(8, 522, 226, 24), Qt::AlignCenter, m.probability);
        p.setFont(pixelFont(10));
        p.drawText(QRectF(8, 600, 226, 16), Qt::AlignCenter,
                   QStringLiteral("Intervalo de confianza del 95 %"));
    }

    // Right panel: the number of scenarios and the key of the lines. The
    // keys of the lines and of the outcome charts' bands are the chart's,
    // which lists only what it draws.
    roundedPanel(p, QRectF(766.5, 520.5, Width - 770, 132), dark, kBlueDark);
    p.end();
    return image;
}

bool drawMasks(const QDir &folder)
{
    const QString objetivo = QStringLiteral("Objetivo del plan");
    const QString alcanzar = QStringLiteral("Prob. de alcanzarlo");
    const QString negativo = QStringLiteral("Prob. de valor negativo");
    const Mask masks[] = {
        { "grafico_solvencia.png",
          QStringLiteral("Tesorería: solvencia"),
          QStringLiteral("Probabilidad de impago"),
          { QStringLiteral("Tesorería mínima"), QStringLiteral("Prob. de cubrirla"),
            QStringLiteral("Prob. máxima admitida"), QStringLiteral("Tesorería inicial") } },
        { "beneficio_neto.png", QStringLiteral("Beneficio neto"), {}, { objetivo, alcanzar, negativo, {} } },
        { "grafico_importe_neto.png",
          QStringLiteral("Importe neto de la cifra de negocios"),
          {},
          { objetivo, alcanzar, {}, {} } },
        { "resultado_explotacion.png",
          QStringLiteral("Resultado de explotación"),
          {},
          { objetivo, alcanzar, negativo, {} } },
        { "rentabilidad_financiera.png",
          QStringLiteral("Rentabilidad financiera"),
          {},
          { objetivo, alcanzar, negativo, {} } },
        { "grafico_posibilidad_quiebra.png",
          QStringLiteral("Patrimonio neto: posibilidad de quiebra"),
          QStringLiteral("Prob. de reducir capital"),
          { QStringLiteral("Prob. máxima admitida"), QStringLiteral("Capital (reducción)"),
            QStringLiteral("Prob. máxima admitida"), QStringLiteral("Capital (quiebra)") } },
        { "grafico_gastos_explotacion.png",
          QStringLiteral("Gastos de explotación"),
          {},
          { objetivo, QStringLiteral("Prob. de no superarlo"), {}, {} } },
        { "resultado_financiero.png",
          QStringLiteral("Resultado financiero"),
          {},
          { objetivo, alcanzar, negativo, {} } },
    };
    for (const Mask &m : masks) {
        QString error;
        if (!charts::writeImage(draw(m), folder.filePath(QString::fromLatin1(m.file)), charts::ImageFormat::Png,
                                charts::WriteMode::NoSync, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    return runGenerator(argc, argv, drawMasks);
}
