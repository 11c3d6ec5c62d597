// Draws the backgrounds of quintara's valuation charts into the folder given
// (the installation's "datoslocales/mask/gra"), opaque PNG files under the
// names the charts load, in lower case. The chart takes the size of its
// mask, so each mask is large enough for what the chart places beyond its
// nominal size:
//   flte_grafico_flte_proyectados.png, flte_grafico_montecarlo.png
//       1125 x 630: the plot area at (65, 85), 500 x 100, with its axis
//       labels in a card, the key of what the chart draws beside it and a
//       note on how to read it below
//   the twelve history charts, 600 x 260: a title band, a caption of what
//       the chart shows, a white card round the plot area at (65, 85),
//       500 x 100, and its axis labels, and the key of the series below
//   grafico_eficiencia_renovacionactivos.png, 600 x 320: the plot area at
//       (28, 72), 200 x 200, and a note on the slope (wide enough for the
//       first chart's plot area, which only fits the line); its _titulo.png,
//       600 x 60, is the title band the chart merges at (0, 0) into the
//       picture it saves (the window shows the band without it)
//   cmivaloracion.png, 640 x 400: the dial's face round (510, 212) for a
//       ring of radius 83 swept from -135 to 135 degrees, ranks 0 to 100
//       mapped linearly onto it, the key of the pointers and of the face's
//       zones, and three boxes centred on x = 71, 186 and 291 round y = 354
//       for the company's values

#include "common/pictures/maskpainting.h"

#include <QColor>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

using namespace common::pictures;

const QColor kNavy(0x0B, 0x22, 0x6E);
const QColor kBlue(0x1C, 0x43, 0xA8);
const QColor kGroundTop(0xFA, 0xFB, 0xFE);
const QColor kGroundBottom(0xE4, 0xE9, 0xF4);
const QColor kRule(0xBF, 0xC9, 0xE0);
const QColor kInk(0x1F, 0x2A, 0x44);
const QColor kMuted(0x4C, 0x58, 0x74);

// How a key entry shows its series.
enum class Sample { Box, Line, LinePoints, Point, Band };

struct KeyEntry
{
    QColor color;
    Sample sample;
    QString text;
};

QImage blankPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void ground(QPainter &p, const QRect &r)
{
    verticalGradient(p, r, kGroundTop, kGroundBottom);
}

void titleBand(QPainter &p, const QRect &band, const QString &title, const QString &aside, int titleSize)
{
    verticalGradient(p, band, kBlue, kNavy);
    const QRect inner = band.adjusted(16, 0, -16, 0);
    p.setPen(Qt::white);
    p.setFont(pixelFont(titleSize, true));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, title);
    if (!aside.isEmpty()) {
        p.setPen(QColor(0xD5, 0xDE, 0xF4));
        p.setFont(pixelFont(std::max(10, titleSize - 6)));
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, aside);
    }
}

void whiteCard(QPainter &p, const QRectF &r)
{
    roundedPanel(p, r, Qt::white, kRule, 6);
}

void drawSample(QPainter &p, const QRectF &box, const KeyEntry &e)
{
    const QPointF mid = box.center();
    switch (e.sample) {
    case Sample::Box:
        p.setPen(QPen(e.color.darker(130), 1));
        p.setBrush(e.color);
        p.drawRect(box.adjusted(3, 1, -3, -1));
        break;
    case Sample::Band: {
        QColor fill = e.color;
        fill.setAlpha(128);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRect(box.adjusted(0, 2, 0, -2));
        break;
    }
    case Sample::Line:
    case Sample::LinePoints:
        p.setPen(QPen(e.color, 3));
        p.drawLine(QPointF(box.left(), mid.y()), QPointF(box.right(), mid.y()));
        if (e.sample == Sample::LinePoints) {
            p.setBrush(e.color);
            p.drawEllipse(mid, 3, 3);
        }
        break;
    case Sample::Point:
        p.setPen(Qt::NoPen);
        p.setBrush(e.color);
        p.drawEllipse(mid, 5, 5);
        break;
    }
}

// The key in rows from (x, y), entries side by side while they fit in
// `width`; returns the height used.
int drawKey(QPainter &p, const QList<KeyEntry> &key, qreal x, qreal y, qreal width, int textSize,
            qreal rowHeight)
{
    const QFont f = pixelFont(textSize);
    const QFontMetricsF metrics(f);
    p.setFont(f);
    qreal cx = x;
    qreal cy = y;
    for (const KeyEntry &e : key) {
        const qreal entry = 30 + metrics.horizontalAdvance(e.text) + 18;
        if (cx > x && cx + entry > x + width) {
            cx = x;
            cy += rowHeight;
        }
        drawSample(p, QRectF(cx, cy + rowHeight / 2 - 6, 22, 12), e);
        p.setPen(kInk);
        p.drawText(QRectF(cx + 30, cy, entry - 30, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, e.text);
        cx += entry;
    }
    return int(cy + rowHeight - y);
}

// Lines of text from (x, y), each `lineHeight` apart, wrapped in `width`.
void drawNote(QPainter &p, const QStringList &lines, const QRectF &r, int textSize)
{
    p.setPen(kInk);
    p.setFont(pixelFont(textSize));
    const QFontMetricsF metrics(p.font());
    qreal y = r.top();
    for (const QString &line : lines) {
        const QRectF box(r.left(), y, r.width(), r.bottom() - y);
        const QRectF used = metrics.boundingRect(box, Qt::TextWordWrap, line);
        p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line);
        y += used.height() + textSize * 0.6;
    }
}

// The market chart's zones of the quartiles, also on the meter's face.
const QList<KeyEntry> kZonasCuartiles {
    { QColor(0x01, 0xFB, 0xFB), Sample::Band, QStringLiteral("Bajo el primer cuartil") },
    { QColor(0x54, 0xFF, 0x00), Sample::Band, QStringLiteral("Entre cuartiles") },
    { QColor(0xFF, 0xCC, 0x00), Sample::Band, QStringLiteral("Sobre el tercer cuartil") },
};

// --- the forecast window's charts ---------------------------------------------

QImage drawForecastMask(const QString &title, const QList<KeyEntry> &key, const QStringList &note)
{
    QImage image = blankPicture(1125, 630);
    QPainter p(&image);
    antialiased(p);
    ground(p, image.rect());
    titleBand(p, QRect(0, 0, 1125, 64), title, QStringLiteral("Previsión del flujo de caja libre"), 22);
    // The chart takes most of the picture; the key and the reading notes
    // stay beside and below it.
    whiteCard(p, QRectF(6.5, 76.5, 740, 364));
    roundedPanel(p, QRectF(760.5, 76.5, 358, 364), QColor(0xF3, 0xF6, 0xFC), kRule, 6);
    p.setPen(kInk);
    p.setFont(pixelFont(14, true));
    p.drawText(QRectF(778, 84, 322, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Leyenda"));
    drawKey(p, key, 774, 112, 334, 12, 24);
    p.setPen(kMuted);
    p.setFont(pixelFont(13));
    p.drawText(QRectF(778, 300, 322, 120), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Eje horizontal: años de la previsión. Eje vertical: flujo de caja libre, en la "
                              "moneda del modelo."));

    roundedPanel(p, QRectF(6.5, 452.5, 1112, 170), QColor(255, 255, 255, 200), kRule, 6);
    p.setPen(kNavy);
    p.setFont(pixelFont(16, true));
    p.drawText(QRectF(26, 458, 1070, 26), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Cómo leer el gráfico"));
    drawNote(p, note, QRectF(26, 488, 1070, 130), 14);
    p.end();
    return image;
}

// --- the history charts -------------------------------------------------------

struct HistoryMask
{
    const char *file;
    QString title;
    QString caption;
    QList<KeyEntry> key;
};

QImage drawHistoryMask(const HistoryMask &m)
{
    QImage image = blankPicture(600, 260);
    QPainter p(&image);
    antialiased(p);
    ground(p, image.rect());
    titleBand(p, QRect(0, 0, 600, 40), m.title, QStringLiteral("Histórico"), 16);
    p.setPen(kMuted);
    p.setFont(pixelFont(12));
    p.drawText(QRectF(16, 44, 568, 30), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m.caption);
    // The plot area (65, 85) to (565, 185), the y labels to its left and
    // the x labels below it.
    whiteCard(p, QRectF(4.5, 76.5, 590, 134));
    drawKey(p, m.key, 16, 214, 572, 11, 20);
    p.end();
    return image;
}

// --- the asset-renewal efficiency chart ---------------------------------------

const QString kEficienciaTitulo = QStringLiteral("Eficiencia en la renovación de activos");

QImage drawEfficiencyMask()
{
    QImage image = blankPicture(600, 320);
    QPainter p(&image);
    antialiased(p);
    ground(p, image.rect());
    // The band under the title picture that the saved chart carries.
    titleBand(p, QRect(0, 0, 600, 60), QString(), QString(), 16);
    // The plot area (28, 72) to (228, 272) with its axis labels.
    whiteCard(p, QRectF(6.5, 66.5, 238, 246));
    roundedPanel(p, QRectF(254.5, 66.5, 338, 246), QColor(0xF3, 0xF6, 0xFC), kRule, 6);
    p.setPen(kNavy);
    p.setFont(pixelFont(14, true));
    p.drawText(QRectF(270, 76, 306, 24), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Pendiente de la recta"));
    drawNote(p,
             { QStringLiteral("La recta tiene la pendiente del ajuste entre el logaritmo del grado de "
                              "amortización y el de la amortización acumulada de cada año."),
               QStringLiteral("Cerca de 0: la inversión acompaña a la amortización y el inmovilizado se "
                              "renueva."),
               QStringLiteral("Cerca de 1: el inmovilizado envejece sin renovarse.") },
             QRectF(270, 106, 306, 160), 13);
    drawKey(p,
            { { QColor(0xFF, 0x00, 0x00), Sample::LinePoints,
                QStringLiteral("Recta con la pendiente ajustada") } },
            270, 280, 306, 12, 22);
    p.end();
    return image;
}

QImage drawEfficiencyTitle()
{
    QImage image = blankPicture(600, 60);
    QPainter p(&image);
    antialiased(p);
    titleBand(p, image.rect(), kEficienciaTitulo, QString(), 17);
    p.setPen(QColor(0xD5, 0xDE, 0xF4));
    p.setFont(pixelFont(11));
    p.drawText(QRectF(16, 38, 568, 18), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Grado de amortización frente a la amortización acumulada"));
    p.end();
    return image;
}

// --- the valuation meter ------------------------------------------------------

// The angle of rank v (0 to 100) on the sweep from -135 to 135 degrees.
double rankAngle(double v)
{
    return -135 + v / 100.0 * 270;
}

void dialZone(QPainter &p, const QPointF &centre, double from, double to, double inner, double outer,
              const QColor &color)
{
    QPainterPath path;
    const QRectF out(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF in(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    // Qt's angles: 0 at three o'clock, counter-clockwise.
    const double a1 = rankAngle(from);
    const double a2 = rankAngle(to);
    path.arcMoveTo(out, 90 - a1);
    path.arcTo(out, 90 - a1, -(a2 - a1));
    path.arcTo(in, 90 - a2, a2 - a1);
    path.closeSubpath();
    QColor fill = color;
    fill.setAlpha(128); // as the market chart's zones
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

QImage drawMeterMask()
{
    QImage image = blankPicture(640, 400);
    QPainter p(&image);
    antialiased(p);
    ground(p, image.rect());
    titleBand(p, QRect(0, 0, 640, 44), QStringLiteral("PER de la empresa frente a la bolsa"),
              QStringLiteral("Valoración"), 17);

    // The face: a disc under the ring of radius 83, the zones of the
    // market's quartiles outside it (the colours of the market chart's).
    const QPointF centre(510, 212);
    p.setPen(QPen(kRule, 1));
    QRadialGradient face(centre, 118);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(0xE9, 0xEE, 0xF8));
    p.setBrush(face);
    p.drawEllipse(centre, 118, 118);
    dialZone(p, centre, 0, 25, 86, 100, QColor(0x01, 0xFB, 0xFB));
    dialZone(p, centre, 25, 75, 86, 100, QColor(0x54, 0xFF, 0x00));
    dialZone(p, centre, 75, 100, 86, 100, QColor(0xFF, 0xCC, 0x00));
    p.setPen(kMuted);
    p.setFont(pixelFont(10, true));
    p.drawText(QRectF(centre.x() - 60, 268, 120, 16), Qt::AlignCenter, QStringLiteral("Percentil"));
    p.setFont(pixelFont(11));
    p.drawText(QRectF(390, 334, 240, 36), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Posición del PER de la empresa entre los PER anuales de la bolsa"));

    // The key of the pointers and of the zones.
    roundedPanel(p, QRectF(8.5, 54.5, 370, 226), QColor(255, 255, 255, 220), kRule, 6);
    drawNote(p,
             { QStringLiteral("Las agujas sitúan el PER de la empresa, a sus valores mínimo, medio y "
                              "máximo, en la serie histórica del PER de la bolsa.") },
             QRectF(22, 64, 344, 50), 12);
    p.setPen(kNavy);
    p.setFont(pixelFont(12, true));
    p.drawText(QRectF(22, 132, 170, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Agujas"));
    p.drawText(QRectF(200, 132, 170, 20), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Zonas de la esfera"));
    drawKey(p,
            { { QColor(0x18, 0x91, 0xE7), Sample::Point, QStringLiteral("PER al valor mínimo") },
              { QColor(0xD7, 0xFE, 0xBF).darker(115), Sample::Point, QStringLiteral("PER al valor medio") },
              { QColor(0xFF, 0x38, 0x00), Sample::Point, QStringLiteral("PER al valor máximo") } },
            22, 156, 170, 11, 22);
    drawKey(p, kZonasCuartiles, 200, 156, 170, 11, 22);

    // The company's values: boxes centred on x = 71, 186 and 291 round the
    // texts the chart writes at y = 354.
    roundedPanel(p, QRectF(8.5, 290.5, 370, 100), QColor(255, 255, 255, 220), kRule, 6);
    p.setPen(kNavy);
    p.setFont(pixelFont(12, true));
    p.drawText(QRectF(18, 296, 350, 20), Qt::AlignCenter,
               QStringLiteral("Valor de la empresa deducidos los préstamos"));
    const int centres[] = { 71, 186, 291 };
    const QString captions[]
        = { QStringLiteral("Mínimo"), QStringLiteral("Medio"), QStringLiteral("Máximo") };
    for (int i = 0; i < 3; ++i) {
        p.setPen(kMuted);
        p.setFont(pixelFont(11));
        p.drawText(QRectF(centres[i] - 50, 320, 100, 16), Qt::AlignCenter, captions[i]);
        roundedPanel(p, QRectF(centres[i] - 50.5, 338.5, 101, 32), QColor(0xF3, 0xF6, 0xFC), kRule, 4);
    }
    p.end();
    return image;
}

bool drawMasks(const QDir &folder)
{
    bool ok = true;
    const auto save = [&](const QImage &image, const char *name) {
        ok = savePng(image, folder.filePath(QString::fromLatin1(name))) && ok;
    };

    const QColor cyan(0x00, 0xFF, 0xFF);
    // The component's palette colour of the main trend line.
    const QColor trendColor(0x99, 0xFF, 0xFF);
    const QList<KeyEntry> forecastKey {
        { cyan, Sample::Point, QStringLiteral("Flujo de caja libre previsto de cada año") },
        { trendColor, Sample::Line, QStringLiteral("Recta de tendencia (mínimos cuadrados)") },
        { QColor(0x66, 0x66, 0xFF), Sample::Band, QStringLiteral("Banda de confianza del 95 %") },
        { QColor(0x66, 0xFF, 0x66), Sample::Band, QStringLiteral("Banda de predicción del 95 %") },
    };
    const QString points
        = QStringLiteral("Cada punto es el flujo de caja libre previsto para un año del horizonte "
                         "de la valoración.");
    const QString trend
        = QStringLiteral("La recta gruesa es la tendencia de esos flujos, ajustada por mínimos "
                         "cuadrados.");
    const QString bands
        = QStringLiteral("La banda de confianza acota, al 95 %, dónde se encuentra la tendencia; la "
                         "banda de predicción, más ancha, dónde caería el flujo de un año.");
    const QString scale
        = QStringLiteral("La escala vertical abarca los límites de predicción de la valoración.");
    save(drawForecastMask(QStringLiteral("Flujos de caja libre proyectados"), forecastKey,
                          { points, trend, bands, scale }),
         "flte_grafico_flte_proyectados.png");
    QList<KeyEntry> monteCarloKey = forecastKey;
    monteCarloKey.insert(2,
                         { QColor(0xFF, 0xB5, 0x00), Sample::Line,
                           QStringLiteral("Tendencia de cada experimento de Monte Carlo") });
    save(drawForecastMask(
             QStringLiteral("Simulación de Monte Carlo de los flujos de caja libre"), monteCarloKey,
             { points, trend,
               QStringLiteral(
                   "Cada línea fina es la tendencia de los flujos de un experimento de Monte Carlo; "
                   "cuanto más se abren, mayor es la incertidumbre de la previsión."),
               bands, scale }),
         "flte_grafico_montecarlo.png");

    const QColor green(0x54, 0xFF, 0x00);
    const QColor red(0xFF, 0x00, 0x00);
    const QColor blue(0x04, 0x91, 0xFE);
    const KeyEntry mean { blue, Sample::Line, QStringLiteral("Media del periodo") };
    // The trend the charts draw over their values (the charts' orange).
    const KeyEntry trendLine { QColor(0xFF, 0xB5, 0x00), Sample::Line, QStringLiteral("Recta de tendencia") };
    const KeyEntry positive { green, Sample::Box, QStringLiteral("Años con valor positivo") };
    const KeyEntry negative { red, Sample::Box, QStringLiteral("Años con valor negativo") };
    const HistoryMask history[] = {
        { "grafico_historico_flte_nof.png",
          QStringLiteral("Necesidades operativas de fondos"),
          QStringLiteral(
              "Variación anual de las necesidades operativas de fondos, con el signo de su efecto en "
              "la tesorería, y su media."),
          { positive, negative, mean, trendLine } },
        { "cc_explotacion.png",
          QStringLiteral("Capital circulante de explotación"),
          QStringLiteral(
              "Activo corriente de explotación menos pasivo corriente de explotación de cada año, y su "
              "media."),
          { positive, negative, mean, trendLine } },
        { "grafico_historico_var_fijo.png",
          QStringLiteral("Inversión en activo fijo funcional"),
          QStringLiteral(
              "Variación anual del activo fijo funcional, con el signo de su efecto en la tesorería."),
          { positive, negative } },
        { "graficohistoricoflteresultadoneto.png",
          QStringLiteral("Resultado neto"),
          QStringLiteral("Resultado neto de cada ejercicio y su media."),
          { { green, Sample::Box, QStringLiteral("Beneficio") },
            { red, Sample::Box, QStringLiteral("Pérdida") },
            mean,
            trendLine } },
        { "grafico_historico_intereses.png",
          QStringLiteral("Intereses de la deuda"),
          QStringLiteral("Intereses pagados cada año, netos de su ahorro fiscal, y su media."),
          { { red, Sample::LinePoints, QStringLiteral("Intereses después de impuestos") },
            mean,
            trendLine } },
        { "grafico_historico_flte_dot_amortizacion.png",
          QStringLiteral("Tasa de dotación a la amortización"),
          QStringLiteral(
              "Dotación del año sobre el activo fijo funcional bruto sin las inversiones de control, "
              "en %, con su media y sus límites."),
          { { red, Sample::LinePoints, QStringLiteral("Tasa del año") },
            mean,
            { QColor(0x8B, 0x00, 0x8B), Sample::Line,
              QStringLiteral("Límite superior (media + 1,96 desviaciones)") },
            { green, Sample::Line, QStringLiteral("Límite inferior (media − 1,96 desviaciones)") },
            trendLine } },
        { "grafico_historico_flte.png",
          QStringLiteral("Flujo de caja libre"),
          QStringLiteral("Flujo de caja libre de la empresa en cada ejercicio."),
          { { green, Sample::Box, QStringLiteral("Flujo positivo") },
            { red, Sample::Box, QStringLiteral("Flujo negativo") },
            trendLine } },
        { "grafico_evolucion_af.png",
          QStringLiteral("Evolución del activo fijo"),
          QStringLiteral(
              "Inmovilizado intangible, inmovilizado material e inversiones de control de cada año."),
          { { QColor(0xFF, 0xCC, 0x00), Sample::Box, QStringLiteral("Inmovilizado intangible") },
            { green, Sample::Box, QStringLiteral("Inmovilizado material") },
            { blue, Sample::Box, QStringLiteral("Inversiones de control") } } },
        { "grafico_historico_prestamos.png",
          QStringLiteral("Préstamos"),
          QStringLiteral("Préstamos de la empresa al cierre de cada ejercicio, y su media."),
          { { red, Sample::Box, QStringLiteral("Préstamos") }, mean } },
        { "grafico_dotacion_amortizacion.png",
          QStringLiteral("Dotación a la amortización"),
          QStringLiteral("Dotación anual a la amortización del inmovilizado."),
          { { QColor(0xFF, 0xCC, 0x00), Sample::Box, QStringLiteral("Dotación del año") } } },
        { "grafico_historico_%obsolescencia.png",
          QStringLiteral("Grado de obsolescencia del inmovilizado"),
          QStringLiteral(
              "Amortización acumulada sobre el activo fijo funcional sin las inversiones de control, en "
              "%, frente al 100 %."),
          { { red, Sample::Box, QStringLiteral("Grado de obsolescencia") },
            { QColor(0x97, 0xE7, 0xFB), Sample::Box, QStringLiteral("Referencia del 100 %") },
            trendLine } },
        { "grafico_evolucion_per_bolsa.png",
          QStringLiteral("PER de la bolsa"),
          QStringLiteral(
              "PER anual del mercado bursátil frente al de la empresa a su valor medio (escala hasta "
              "30)."),
          { { red, Sample::LinePoints, QStringLiteral("PER de la bolsa") },
            { QColor(0x10, 0x00, 0xDD), Sample::Line, QStringLiteral("PER de la empresa") },
            { QColor(0x01, 0x9B, 0x1E), Sample::Line, QStringLiteral("PER medio de la bolsa") },
            kZonasCuartiles[0],
            kZonasCuartiles[1],
            kZonasCuartiles[2] } },
    };
    for (const HistoryMask &m : history)
        save(drawHistoryMask(m), m.file);

    save(drawEfficiencyMask(), "grafico_eficiencia_renovacionactivos.png");
    save(drawEfficiencyTitle(), "grafico_eficiencia_renovacionactivos_titulo.png");
    save(drawMeterMask(), "cmivaloracion.png");
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    return runGenerator(argc, argv, drawMasks);
}
