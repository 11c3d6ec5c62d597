// The backgrounds of the four charts of the plan. The chart takes the size
// of its background and places its plot area at (65, 85) to (565, 185),
// the y labels to its left and the x labels ("Año 1" ... "Año 5") under it;
// the background gives a title, a line on what the chart shows, a white
// card round the plot area and its labels, and the key of the series the
// chart draws without one.

#include "businessplan/pictures/planpictures.h"
#include "common/pictures/maskpainting.h"

#include <QDir>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>

namespace planpictures {

namespace {

using namespace common::pictures;

constexpr int Ancho = 600;
constexpr int Alto = 270;
// The card round the plot area and its axis labels.
const QRectF Tarjeta(6.5, 68.5, 587, 145);

enum class Muestra { Barra, Linea, LineaPuntos, Zona };

struct Clave
{
    QColor color;
    Muestra muestra;
    QString texto;
};

void muestra(QPainter &p, const QRectF &r, const Clave &c)
{
    const qreal y = r.center().y();
    switch (c.muestra) {
    case Muestra::Barra:
        p.setPen(QPen(c.color.darker(125), 1));
        p.setBrush(c.color);
        p.drawRect(QRectF(r.left() + 4, r.top(), r.width() - 8, r.height()));
        break;
    case Muestra::Zona: {
        QColor relleno = c.color;
        relleno.setAlpha(105); // the chart's zones, transparency 150
        p.setPen(Qt::NoPen);
        p.setBrush(relleno);
        p.drawRect(r);
        break;
    }
    case Muestra::Linea:
    case Muestra::LineaPuntos:
        p.setPen(QPen(c.color, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        if (c.muestra == Muestra::LineaPuntos) {
            p.setPen(QPen(c.color.darker(130), 1));
            p.setBrush(c.color);
            p.drawEllipse(QPointF(r.center().x(), y), 3.5, 3.5);
        }
        break;
    }
}

// The key in rows centred between `left` and `right` from `top`, each entry
// a sample and its text.
void clave(QPainter &p, const QList<Clave> &claves, qreal left, qreal right, qreal top)
{
    const QFont f = pixelFont(12);
    const QFontMetricsF m(f);
    constexpr qreal AnchoMuestra = 24, Hueco = 7, Separacion = 22, Fila = 21;
    const auto ancho = [&](const Clave &c) {
        return AnchoMuestra + Hueco + m.horizontalAdvance(c.texto);
    };
    // As many rows as the entries need side by side, the entries shared
    // evenly among them.
    int numeroFilas = 1;
    qreal usado = 0;
    for (const Clave &c : claves) {
        if (usado > 0 && usado + Separacion + ancho(c) > right - left) {
            ++numeroFilas;
            usado = 0;
        }
        usado += (usado > 0 ? Separacion : 0) + ancho(c);
    }
    const qsizetype porFila = (claves.size() + numeroFilas - 1) / numeroFilas;
    QList<QList<const Clave *>> filas;
    QList<qreal> anchos;
    for (qsizetype i = 0; i < claves.size(); ++i) {
        if (i % porFila == 0) {
            filas.append(QList<const Clave *>());
            anchos.append(-Separacion);
        }
        filas.last().append(&claves[i]);
        anchos.last() += Separacion + ancho(claves[i]);
    }
    p.setFont(f);
    for (qsizetype i = 0; i < filas.size(); ++i) {
        qreal x = left + (right - left - anchos[i]) / 2;
        const qreal y = top + i * Fila;
        for (const Clave *c : filas[i]) {
            muestra(p, QRectF(x, y + 5, AnchoMuestra, 11), *c);
            p.setPen(Tinta);
            const qreal texto = m.horizontalAdvance(c->texto);
            p.drawText(QRectF(x + AnchoMuestra + Hueco, y, texto + 2, Fila), Qt::AlignLeft | Qt::AlignVCenter,
                       c->texto);
            x += AnchoMuestra + Hueco + texto + Separacion;
        }
    }
}

QImage fondo(const Textos &t, const QString &grafico, const QList<Clave> &claves)
{
    QImage image = lienzo(Ancho, Alto);
    QPainter p(&image);
    antialiased(p);
    verticalGradient(p, image.rect(), Qt::white, Fondo);
    cabecera(p, Ancho, t(grafico + QStringLiteral(".titulo")), t(QStringLiteral("marca")));
    p.setPen(Apagado);
    p.setFont(pixelFont(12));
    p.drawText(QRectF(18, 42, Ancho - 32, 22), Qt::AlignLeft | Qt::AlignVCenter,
               t(grafico + QStringLiteral(".subtitulo")));
    roundedPanel(p, Tarjeta, Qt::white, Borde, 6);
    clave(p, claves, 12, Ancho - 12, Tarjeta.bottom() + 6);
    p.end();
    return image;
}

} // namespace

bool dibujarFondos(const QDir &gra, const Textos &t)
{
    const auto texto = [&](const char *key) {
        return t(QLatin1String(key));
    };
    const QColor rojo(0xFF, 0x00, 0x00), ambar(0xFF, 0xCC, 0x00), verde(0x54, 0xFF, 0x00),
        azul(0x04, 0x91, 0xFE);
    struct Grafico
    {
        const char *fichero;
        const char *clave;
        QList<Clave> claves;
    };
    const Grafico graficos[] = {
        { "Grafico_Evolucion_gastos.png",
          "gastos",
          { { rojo, Muestra::Barra, texto("gastos.serie1") },
            { ambar, Muestra::Barra, texto("gastos.serie2") },
            { verde, Muestra::Barra, texto("gastos.serie3") },
            { azul, Muestra::Barra, texto("gastos.serie4") } } },
        { "Grafico_evolucion_ventas.png",
          "ventas",
          { { verde, Muestra::Barra, texto("ventas.positivo") },
            { rojo, Muestra::Barra, texto("ventas.negativo") } } },
        { "grafico_rentabilidades.png",
          "rentabilidades",
          { { rojo, Muestra::LineaPuntos, texto("rentabilidades.serie1") },
            { verde, Muestra::LineaPuntos, texto("rentabilidades.serie2") } } },
        { "grafico_solvencia.png",
          "solvencia",
          { { verde, Muestra::LineaPuntos, texto("solvencia.serie1") },
            { ambar, Muestra::Linea, texto("solvencia.serie2") },
            { rojo, Muestra::Linea, texto("solvencia.serie3") },
            { verde, Muestra::Zona, texto("solvencia.zona1") },
            { ambar, Muestra::Zona, texto("solvencia.zona2") },
            { rojo, Muestra::Zona, texto("solvencia.zona3") } } },
    };
    bool ok = true;
    for (const Grafico &g : graficos)
        ok = savePng(fondo(t, QLatin1String(g.clave), g.claves), gra.filePath(QLatin1String(g.fichero)))
            && ok;
    return ok;
}

} // namespace planpictures
