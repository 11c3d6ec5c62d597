// Draws the backgrounds of the eight scenario charts of a stress test into
// the folder given (the installation's "datoslocales/mask/gra"), PNG files
// of 1130 x 660 pixels, wide enough for the scenarios text centred on
// x = 1045: the chart's title over the plot area (the top 440 pixels), and
// below it the panels the charts write into: a dark left panel for the
// large probability and its band (centred on x = 122), the rows of the
// projected columns with their captions (x = 469, 580, 691; y = 562 to
// 638), a dark right panel for the number of scenarios (1045, 545) and the
// key of the lines that the chart draws.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int Width = 1130;
constexpr int Height = 660;
const QColor kBlue(0x1F, 0x4E, 0x8C);
const QColor kBlueDark(0x16, 0x36, 0x63);
const QColor kInk(0x22, 0x2B, 0x38);
const QColor kLine(0xC9, 0xD4, 0xE3);

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

struct Mask
{
    const char *file;
    QString title;
    QString probability; // caption of the left panel; empty: no large probability
    // Captions of the rows at y = 581, 600, 619 and 638 (empty: none).
    QString rows[4];
};

void roundedPanel(QPainter &p, const QRectF &r, const QBrush &fill, const QColor &edge)
{
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);
}

QImage draw(const Mask &m)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient body(0, 0, 0, Height);
    body.setColorAt(0, QColor(0xF7, 0xF9, 0xFC));
    body.setColorAt(1, QColor(0xE3, 0xE9, 0xF2));
    p.fillRect(image.rect(), body);

    // Title band and the plot area's frame.
    QLinearGradient band(0, 0, 0, 52);
    band.setColorAt(0, kBlue);
    band.setColorAt(1, kBlueDark);
    p.fillRect(QRect(0, 0, Width, 52), band);
    p.setPen(Qt::white);
    p.setFont(font(22, true));
    p.drawText(QRect(20, 0, Width - 40, 52), Qt::AlignVCenter | Qt::AlignLeft, m.title);
    p.setFont(font(13));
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
    p.setFont(font(12, true));
    p.drawText(QRectF(248, 551, 150, 22), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Ejercicio"));
    p.setFont(font(11));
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
    p.setFont(font(12, true));
    if (!m.probability.isEmpty()) {
        p.drawText(QRectF(8, 522, 226, 24), Qt::AlignCenter, m.probability);
        p.setFont(font(10));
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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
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
        const QString path = QDir(folder).filePath(QString::fromLatin1(m.file));
        if (!draw(m).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
