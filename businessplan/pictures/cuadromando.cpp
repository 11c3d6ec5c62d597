// The scorecard's pictures. The dial is the meter's picture, 668 x 470: the
// meter (centre (165, 288), radius 150, positions 0 to 100 from 9 to 3
// o'clock over the top) draws its pointer over the dial's scale, and the
// chart merges over the dial, by their top-left corners:
//   the five lights (semaforo/, 60 x 60) at x = 335, 400, ..., 595, y = 124,
//   onto the dial's dark strip of unlit lamps;
//   the economic verdict (epis/, 320 x 40) at (9, 346), the financial one
//   at (339, 346);
//   the epigraph (epis/Epi1 ... Epi12, 668 x 81) at (0, 389), to the foot.

#include "businessplan/pictures/planpictures.h"
#include "common/pictures/maskpainting.h"

#include <QDir>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace planpictures {

namespace {

using namespace common::pictures;

constexpr int AnchoDial = 668;
constexpr int AltoDial = 470;
const QPointF Centro(165, 288);
constexpr double Radio = 150;
// The scale's coloured band lies inside the meter's radius, where the
// pointer's tip (at nine tenths of it) reaches.
constexpr double BandaInterior = 118;

constexpr int LadoLuz = 60;
constexpr int LuzY = 124;
int luzX(int año)
{
    return año * 65 + 270;
}
const QColor Carcasa(0x26, 0x30, 0x38);

constexpr int AnchoDiagnostico = 320;
constexpr int AltoDiagnostico = 40;
constexpr int AltoEpigrafe = AltoDial - 389;

// Position (0 to 100) to the meter's angle: 270 at 0, 450 at 100, 0 at
// twelve o'clock, clockwise.
double angulo(double posicion)
{
    return 270 + posicion * 1.8;
}

QPointF enCirculo(double grados, double radio)
{
    const double a = grados * M_PI / 180.0;
    return Centro + QPointF(radio * std::sin(a), -radio * std::cos(a));
}

// The ring segment between two positions; Qt's angles run from three
// o'clock counter-clockwise, the meter's from twelve clockwise.
void banda(QPainter &p, double desde, double hasta, double interior, double exterior, const QColor &color)
{
    const QRectF fuera(Centro.x() - exterior, Centro.y() - exterior, 2 * exterior, 2 * exterior);
    const QRectF dentro(Centro.x() - interior, Centro.y() - interior, 2 * interior, 2 * interior);
    const double a1 = 90 - angulo(desde);
    const double barrido = -(angulo(hasta) - angulo(desde));
    QPainterPath path;
    path.arcMoveTo(fuera, a1);
    path.arcTo(fuera, a1, barrido);
    path.arcTo(dentro, a1 + barrido, -barrido);
    path.closeSubpath();
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(color);
    p.drawPath(path);
}

// A text centred on `centro`, turned along the circle at `grados`.
void textoTangente(QPainter &p, const QString &texto, const QPointF &centro, double grados)
{
    p.save();
    p.translate(centro);
    p.rotate(grados - 360);
    p.drawText(QRectF(-80, -9, 160, 18), Qt::AlignCenter, texto);
    p.restore();
}

// A white panel with its caption and, under it, a short note wrapped in
// two lines.
void panel(QPainter &p, const QRectF &r, const QString &titulo, const QString &nota)
{
    roundedPanel(p, r, Qt::white, Borde, 6);
    p.setPen(Acento);
    p.setFont(pixelFont(13, true));
    p.drawText(QRectF(r.left(), r.top() + 6, r.width(), 22), Qt::AlignCenter, titulo);
    p.setPen(Apagado);
    p.setFont(pixelFont(11));
    p.drawText(QRectF(r.left() + 12, r.top() + 30, r.width() - 24, 32),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, nota);
}

struct Zona
{
    double desde;
    double hasta;
    QColor color;
    QString nombre;
};

// An unlit lamp or a lit one, of radius `r` round `c`.
void lampara(QPainter &p, const QPointF &c, double r, const QColor &color, bool encendida)
{
    if (encendida) {
        QRadialGradient halo(c, r + 5);
        QColor brillo = color;
        brillo.setAlpha(110);
        halo.setColorAt(0.75, brillo);
        halo.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, r + 5, r + 5);
    }
    QRadialGradient luz(c - QPointF(r * 0.35, r * 0.35), r * 1.4);
    luz.setColorAt(0, encendida ? color.lighter(160) : QColor(0x5A, 0x64, 0x6C));
    luz.setColorAt(0.55, encendida ? color : QColor(0x3C, 0x45, 0x4D));
    luz.setColorAt(1, encendida ? color.darker(150) : QColor(0x2E, 0x36, 0x3D));
    p.setPen(QPen(QColor(0x15, 0x1B, 0x20), 1.5));
    p.setBrush(luz);
    p.drawEllipse(c, r, r);
}

QImage dial(const Textos &t, bool autoempleo)
{
    QImage image = lienzo(AnchoDial, AltoDial);
    QPainter p(&image);
    antialiased(p);
    verticalGradient(p, image.rect(), Qt::white, Fondo);
    cabecera(p, AnchoDial,
             t(autoempleo ? QStringLiteral("cuadro.titulo.autoempleo") : QStringLiteral("cuadro.titulo")),
             t(QStringLiteral("marca")));

    // The economic side: the scale of the average return.
    const QRectF izquierda(4.5, 46.5, 319, 292);
    panel(p, izquierda, t(QStringLiteral("cuadro.economico")), t(QStringLiteral("cuadro.economico.nota")));

    QList<Zona> zonas;
    if (autoempleo)
        zonas = { { 0, 25, Rojo, t(QStringLiteral("cuadro.zona.rechazo")) },
                  { 25, 75, Verde, t(QStringLiteral("cuadro.zona.aceptacion")) },
                  { 75, 100, VerdeOscuro, t(QStringLiteral("cuadro.zona.excelente")) } };
    else
        zonas = { { 0, 25, Rojo, t(QStringLiteral("cuadro.zona.rechazo")) },
                  { 25, 50, Ambar, t(QStringLiteral("cuadro.zona.posiblerechazo")) },
                  { 50, 75, Verde, t(QStringLiteral("cuadro.zona.aceptacion")) },
                  { 75, 100, VerdeOscuro, t(QStringLiteral("cuadro.zona.excelente")) } };
    // A soft face under the band, the band and the zones' names inside it.
    QRadialGradient cara(Centro, Radio);
    cara.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    cara.setColorAt(1, QColor(0xEE, 0xF3, 0xF4));
    p.setPen(Qt::NoPen);
    p.setBrush(cara);
    p.drawPie(QRectF(Centro.x() - Radio, Centro.y() - Radio, 2 * Radio, 2 * Radio), 0, 180 * 16);
    for (const Zona &z : zonas)
        banda(p, z.desde, z.hasta, BandaInterior, Radio, z.color);
    p.setFont(pixelFont(11, true));
    for (const Zona &z : zonas) {
        const double medio = angulo((z.desde + z.hasta) / 2);
        p.setPen(z.color.darker(135));
        textoTangente(p, z.nombre, enCirculo(medio, BandaInterior - 14), medio);
    }

    // Ticks outside the band: every 5 positions, longer at the labelled 25.
    for (int pos = 0; pos <= 100; pos += 5) {
        const bool mayor = pos % 25 == 0;
        p.setPen(QPen(mayor ? Tinta : Apagado, mayor ? 2 : 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(enCirculo(angulo(pos), Radio + 1), enCirculo(angulo(pos), Radio + (mayor ? 6 : 4)));
    }
    // The labels: above the band for 25, 50 and 75, under its two ends.
    p.setPen(Tinta);
    p.setFont(pixelFont(12, true));
    const QFontMetricsF m(p.font());
    const int posiciones[] = { 0, 25, 50, 75, 100 };
    for (int pos : posiciones) {
        const QString texto = t(QStringLiteral("cuadro.escala%1").arg(pos));
        QPointF en;
        if (pos == 0 || pos == 100)
            en = QPointF(Centro.x() + (pos == 0 ? -1 : 1) * (Radio + BandaInterior) / 2, Centro.y() + 12);
        else
            en = enCirculo(angulo(pos), Radio + 15);
        const QSizeF tamaño(m.horizontalAdvance(texto) + 4, m.height());
        p.drawText(QRectF(en - QPointF(tamaño.width() / 2, tamaño.height() / 2), tamaño), Qt::AlignCenter,
                   texto);
    }
    // The hub the pointer turns on.
    p.setPen(QPen(Borde, 1));
    p.setBrush(QColor(0xE3, 0xE9, 0xEB));
    p.drawEllipse(Centro, 14, 14);
    p.setPen(Apagado);
    p.setFont(pixelFont(11));
    p.drawText(QRectF(izquierda.left(), 312, izquierda.width(), 18), Qt::AlignCenter,
               t(QStringLiteral("cuadro.rf")));

    // The financial side: a strip of five unlit lamps under the lights.
    const QRectF derecha(329.5, 46.5, 334, 292);
    panel(p, derecha, t(QStringLiteral("cuadro.financiero")), t(QStringLiteral("cuadro.financiero.nota")));
    roundedPanel(p, QRectF(luzX(1) - 4.5, LuzY - 8.5, 5 * 65 - 5 + 9, LadoLuz + 17), Carcasa,
                 Carcasa.darker(140), 10);
    for (int año = 1; año <= 5; ++año)
        lampara(p, QPointF(luzX(año) + LadoLuz / 2.0, LuzY + LadoLuz / 2.0), 22, Carcasa, false);
    p.setPen(Tinta);
    p.setFont(pixelFont(12, true));
    for (int año = 1; año <= 5; ++año)
        p.drawText(QRectF(luzX(año) - 2, LuzY + LadoLuz + 12, LadoLuz + 4, 18), Qt::AlignCenter,
                   t(QStringLiteral("cuadro.año")) + u' ' + QString::number(año));
    // The key of the three lights.
    const struct
    {
        QColor color;
        const char *clave;
    } luces[]
        = { { Rojo, "cuadro.luz.rojo" }, { Ambar, "cuadro.luz.naranja" }, { Verde, "cuadro.luz.verde" } };
    p.setFont(pixelFont(12));
    double y = 236;
    for (const auto &l : luces) {
        lampara(p, QPointF(derecha.left() + 30, y + 9), 7, l.color, true);
        p.setPen(Tinta);
        p.drawText(QRectF(derecha.left() + 46, y, derecha.width() - 56, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   t(QLatin1String(l.clave)));
        y += 28;
    }
    p.end();
    return image;
}

QImage luz(const QColor &color)
{
    QImage image = lienzo(LadoLuz, LadoLuz);
    QPainter p(&image);
    antialiased(p);
    image.fill(Carcasa);
    lampara(p, QPointF(LadoLuz / 2.0, LadoLuz / 2.0), 22, color, true);
    p.end();
    return image;
}

// A verdict: its kind over the word, a mark of its colour to the left.
QImage diagnostico(const QString &tipo, const QString &palabra, const QColor &color)
{
    QImage image = lienzo(AnchoDiagnostico, AltoDiagnostico, true);
    QPainter p(&image);
    antialiased(p);
    const QRectF r(0.5, 0.5, AnchoDiagnostico - 1, AltoDiagnostico - 1);
    roundedPanel(p, r, Qt::white, Borde, 6);
    QPainterPath marca;
    marca.addRoundedRect(QRectF(0.5, 0.5, 14, AltoDiagnostico - 1), 6, 6);
    p.setClipPath(marca);
    p.fillRect(QRectF(0, 0, 7, AltoDiagnostico), color);
    p.setClipping(false);
    p.setPen(Apagado);
    p.setFont(pixelFont(10, true));
    p.drawText(QRectF(18, 3, AnchoDiagnostico - 26, 14), Qt::AlignLeft | Qt::AlignVCenter, tipo.toUpper());
    p.setPen(color.darker(115));
    p.setFont(pixelFont(17, true));
    p.drawText(QRectF(18, 16, AnchoDiagnostico - 26, 22), Qt::AlignLeft | Qt::AlignVCenter, palabra);
    p.end();
    return image;
}

// An epigraph: the consultant's sentence, in the largest face (down to 12
// pixels) that fits it in two lines under the label.
QImage epigrafe(const QString &etiqueta, const QString &frase)
{
    QImage image = lienzo(AnchoDial, AltoEpigrafe);
    QPainter p(&image);
    antialiased(p);
    verticalGradient(p, image.rect(), AcentoClaro, QColor(0xC4, 0xE0, 0xE1));
    p.fillRect(QRectF(0, 0, AnchoDial, 2), Acento);
    p.setPen(Acento);
    p.setFont(pixelFont(44, true));
    p.drawText(QRectF(10, 4, 40, 50), Qt::AlignCenter, QStringLiteral("“"));
    p.setFont(pixelFont(10, true));
    p.drawText(QRectF(52, 6, AnchoDial - 70, 16), Qt::AlignLeft | Qt::AlignVCenter, etiqueta.toUpper());
    const QRectF caja(52, 22, AnchoDial - 70, AltoEpigrafe - 28);
    QFont f = pixelFont(16);
    f.setItalic(true);
    const auto cabe = [&] {
        const QRectF usado = QFontMetricsF(f).boundingRect(caja, Qt::TextWordWrap, frase);
        return usado.height() <= caja.height() && usado.height() <= 2.6 * QFontMetricsF(f).height();
    };
    for (int tamaño = 16; tamaño > 12 && !cabe(); --tamaño)
        f.setPixelSize(tamaño - 1);
    if (!cabe())
        std::fprintf(stderr, "the epigraph \"%s\" does not fit\n", qPrintable(frase));
    p.setFont(f);
    p.setPen(Tinta);
    p.drawText(caja, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, frase);
    p.end();
    return image;
}

} // namespace

bool dibujarCuadroMando(const QDir &gra, const Textos &t)
{
    bool ok = true;
    const auto guardar = [&](const QImage &image, const QString &nombre) {
        ok = savePng(image, gra.filePath(nombre)) && ok;
    };
    guardar(dial(t, false), QStringLiteral("cmivaloracion.png"));
    guardar(dial(t, true), QStringLiteral("cmivaloracion1.png"));

    guardar(luz(QColor(0xFF, 0x2A, 0x1F)), QStringLiteral("semaforo/rojo.png"));
    guardar(luz(QColor(0xFF, 0xA5, 0x00)), QStringLiteral("semaforo/Naranja.png"));
    guardar(luz(QColor(0x3D, 0xDC, 0x3A)), QStringLiteral("semaforo/verde.png"));

    // The file names keep the words the chart spells ("Execelente").
    const QString economico = t(QStringLiteral("diagnostico.economico"));
    const QString financiero = t(QStringLiteral("diagnostico.financiero"));
    const struct
    {
        const char *nombre;
        bool economico;
        QColor color;
    } diagnosticos[] = {
        { "Rechazo", true, Rojo },     { "PosibleRechazo", true, Ambar.darker(115) },
        { "Aceptacion", true, Verde }, { "Execelente", true, VerdeOscuro },
        { "Insolvente", false, Rojo }, { "RiesgoInsolvencia", false, Ambar.darker(115) },
        { "Solvente", false, Verde },
    };
    for (const auto &d : diagnosticos) {
        const QString nombre = QLatin1String(d.nombre);
        guardar(diagnostico(d.economico ? economico : financiero, t(QStringLiteral("diagnostico.") + nombre),
                            d.color),
                QStringLiteral("epis/") + nombre + QStringLiteral(".png"));
    }
    const QString etiqueta = t(QStringLiteral("epigrafe.titulo"));
    for (int n = 1; n <= 12; ++n) {
        const QString nombre = QStringLiteral("Epi%1").arg(n);
        guardar(epigrafe(etiqueta, t(nombre)), QStringLiteral("epis/") + nombre + QStringLiteral(".png"));
    }
    return ok;
}

} // namespace planpictures
