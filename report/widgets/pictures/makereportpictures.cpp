// Draws the report window's pictures into the folder given (the
// installation's "datoslocales"), PNG data under the name the window loads:
//   mask/vorenta/front.xel   the progress panel's picture, 720 x 400 px: a
//                            page taking shape and "Generando informe"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kAzul(0x1F, 0x4E, 0x8C);
const QColor kAzulClaro(0x5B, 0x8F, 0xD0);
const QColor kGris(0x8A, 0x97, 0xA8);
const QColor kLinea(0xD3, 0xDD, 0xEA);

// Sizes are in pixels, not points, so the lettering keeps its proportion to the picture whatever
// the screen's resolution.
QFont letra(int pixeles, bool negrita = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixeles);
    f.setBold(negrita);
    return f;
}

// A sheet with a heading, lines of prose, a small bar chart and a table,
// the lower part still fading in.
void dibujarHoja(QPainter &p, const QRectF &hoja)
{
    p.setPen(Qt::NoPen);
    // The shadow is six nearly transparent rounded rectangles, largest first, whose overlap
    // darkens towards the sheet. The largest reaches 6 px out at the sides and bottom but 0 at the
    // top, so the light seems to come from above.
    p.setBrush(QColor(0x1F, 0x3A, 0x60, 18));
    for (int i = 6; i >= 1; --i)
        p.drawRoundedRect(hoja.adjusted(-i, 3 - i / 2.0, i, i), 4 + i, 4 + i);
    p.setBrush(Qt::white);
    p.setPen(QPen(kLinea, 1));
    p.drawRoundedRect(hoja, 4, 4);

    // For the 250 x 300 sheet drawn at (60, 52), the text starts at x = 82 and y = 76 and is 206
    // wide; y then runs down the sheet as a cursor.
    const double izquierda = hoja.left() + 22;
    const double ancho = hoja.width() - 44;
    double y = hoja.top() + 24;
    p.setPen(Qt::NoPen);
    p.setBrush(kAzul);
    p.drawRoundedRect(QRectF(izquierda, y, ancho * 0.55, 9), 3, 3);
    y += 24;
    // Fractions of the text width; the short last one makes the lines read as a paragraph.
    const double largos[] = { 1.0, 0.94, 0.98, 0.6 };
    p.setBrush(QColor(0xC4, 0xCE, 0xDB));
    for (double largo : largos) {
        p.drawRoundedRect(QRectF(izquierda, y, ancho * largo, 5), 2, 2);
        y += 13;
    }

    // Bars of a chart.
    y += 8;
    const QRectF grafico(izquierda, y, ancho * 0.52, 62);
    p.setPen(QPen(kLinea, 1));
    p.drawLine(grafico.bottomLeft(), grafico.bottomRight());
    const double alturas[] = { 0.35, 0.55, 0.45, 0.75, 0.95 };
    // Each of the five bars fills 0.6 of its slot, with 0.2 left free on either side.
    const double paso = grafico.width() / 5;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // The gradient spans the whole chart and not the single bar, so a low bar shows only the
        // darker end and a tall one reaches the light blue.
        QLinearGradient barra(0, grafico.top(), 0, grafico.bottom());
        barra.setColorAt(0, kAzulClaro);
        barra.setColorAt(1, kAzul);
        p.setBrush(barra);
        // Heights are measured up from the base line: 0.35 of 62 px gives a bar 21.7 px tall.
        const double h = grafico.height() * alturas[i];
        p.drawRect(QRectF(grafico.left() + i * paso + paso * 0.2, grafico.bottom() - h, paso * 0.6, h));
    }
    // A small table beside it.
    const QRectF tabla(grafico.right() + 16, y, izquierda + ancho - grafico.right() - 16, 62);
    p.setPen(QPen(kLinea, 1));
    p.setBrush(QColor(0xF3, 0xF6, 0xFA));
    p.drawRect(tabla);
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(tabla.left(), tabla.top() + i * tabla.height() / 4),
                   QPointF(tabla.right(), tabla.top() + i * tabla.height() / 4));
    p.drawLine(QPointF(tabla.center().x(), tabla.top()), QPointF(tabla.center().x(), tabla.bottom()));
    // Steps past the 62 px of chart and table plus a gap of 16.
    y += 78;

    // Prose still being written: fainter lines.
    const double resto[] = { 0.97, 0.9, 0.7 };
    // Falls by 50 a line, so the three lines are drawn at 150, 100 and 50; a fourth entry would be
    // invisible.
    int alfa = 150;
    p.setPen(Qt::NoPen);
    for (double largo : resto) {
        // Stops before a line would enter the bottom margin of a shorter sheet.
        if (y + 5 > hoja.bottom() - 14)
            break;
        p.setBrush(QColor(0xC4, 0xCE, 0xDB, alfa));
        p.drawRoundedRect(QRectF(izquierda, y, ancho * largo, 5), 2, 2);
        y += 13;
        alfa -= 50;
    }
}

QImage dibujarPanel()
{
    const QSize tamano(720, 400);
    QImage imagen(tamano, QImage::Format_RGB32);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient fondo(0, 0, tamano.width(), tamano.height());
    fondo.setColorAt(0, QColor(0xF7, 0xF9, 0xFC));
    fondo.setColorAt(1, QColor(0xE2, 0xE9, 0xF2));
    // A new QImage holds undefined pixels, so this fill has to cover the whole area before
    // anything else is drawn.
    p.fillRect(imagen.rect(), fondo);
    // A thin accent along the top.
    QLinearGradient acento(0, 0, tamano.width(), 0);
    acento.setColorAt(0, kAzul);
    acento.setColorAt(1, kAzulClaro);
    p.fillRect(QRectF(0, 0, tamano.width(), 6), acento);

    dibujarHoja(p, QRectF(60, 52, 250, 300));

    p.setPen(kAzul);
    p.setFont(letra(30, true));
    p.drawText(QRectF(350, 130, 360, 48), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Generando informe"));
    p.setPen(QPen(kLinea, 2));
    p.drawLine(QPointF(352, 188), QPointF(680, 188));
    p.setPen(kGris);
    p.setFont(letra(16));
    p.drawText(QRectF(352, 200, 330, 80), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Se están reuniendo los textos, las variables y los gráficos del análisis."));
    return imagen;
}

bool guardar(const QDir &destino, const QString &nombre, const QImage &imagen)
{
    const QString ruta = destino.filePath(nombre);
    // The format is named because Qt cannot tell it from the ".xel" ending; the folders are
    // created first, as save() does not create them.
    if (QDir().mkpath(QFileInfo(ruta).absolutePath()) && imagen.save(ruta, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(ruta));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Needed before fonts can be used, even when painting on an image. It also takes Qt's own
    // options out of argc, so the count below sees the rest.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <datoslocales folder>\n", argv[0]);
        return 2;
    }
    const QDir destino(QString::fromLocal8Bit(argv[1]));
    // Exit codes: 0 when written, 1 when the write failed, 2 for a missing argument.
    return guardar(destino, QStringLiteral("mask/vorenta/front.xel"), dibujarPanel()) ? 0 : 1;
}
