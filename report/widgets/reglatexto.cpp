/*
 * Paints a horizontal scale for a column of text. The setters keep lengths in twips, an origin in
 * pixels and a zoom percentage, and ask for a repaint only when a value changes. paintEvent works
 * the horizontal positions out afresh from these through aPixeles, so no computed position has to
 * be kept in step with them.
 */
#include "report/widgets/reglatexto.h"

#include "common/twips.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace report {

namespace {

const QColor kFondo(0xE4, 0xEA, 0xF2);
const QColor kBanda(Qt::white);
const QColor kTrazo(0x3A, 0x46, 0x57);
const QColor kSangria(0x1F, 0x4E, 0x8C);

} // namespace

ReglaTexto::ReglaTexto(QWidget *parent)
    : QWidget(parent)
{
    // Qt then leaves the background unerased before a paint, so paintEvent must cover the whole
    // widget itself; its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReglaTexto::setMedidas(const Medidas &medidas)
{
    if (medidas == m_medidas)
        return;
    m_medidas = medidas;
    update();
}

double ReglaTexto::anchoTextoCm() const
{
    return common::twipsToCm(m_medidas.anchoTexto);
}

void ReglaTexto::setOrigen(int pixeles)
{
    if (pixeles == m_origen)
        return;
    m_origen = pixeles;
    update();
}

void ReglaTexto::setZoom(int porcentaje)
{
    // Limited before the comparison: 0 or a negative value becomes 1, and asking for 0 when the
    // zoom is already 1 repaints nothing.
    porcentaje = qMax(1, porcentaje);
    if (porcentaje == m_zoom)
        return;
    m_zoom = porcentaje;
    update();
}

QSize ReglaTexto::sizeHint() const
{
    return QSize(400, fontMetrics().height() + 14);
}

double ReglaTexto::aPixeles(double twips) const
{
    // Stays a double so that the marks don't gather rounding errors along the band; 100 pixels at
    // zoom 150 give 150.0.
    return common::twipsToPixels(twips) * m_zoom / 100.0;
}

void ReglaTexto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kFondo);
    const int alto = height();
    const double x0 = m_origen;
    const double ancho = aPixeles(m_medidas.anchoTexto);
    const QRectF banda(x0, 3, ancho, alto - 6);
    p.fillRect(banda, kBanda);
    p.setPen(kTrazo);
    p.drawRect(banda.adjusted(0, 0, -1, -1));

    // A number every centimetre (every other one when they would touch),
    // marks at the half and quarter centimetres while there is room.
    QFont f = font();
    f.setPointSizeF(qMax(6.0, f.pointSizeF() - 2));
    p.setFont(f);
    const double cm = aPixeles(common::kTwipsPerCm);
    const int anchoNumero = p.fontMetrics().horizontalAdvance(QStringLiteral("00")) + 4;
    // With anchoNumero 18, a centimetre of 38 pixels numbers every one, and one of 19 pixels only
    // the even ones.
    const int pasoNumeros = cm >= anchoNumero + 4 ? 1 : 2;
    const bool cuartos = cm / 4 >= 6 && cm >= anchoNumero * 2;
    const bool medios = cm / 2 >= 6;
    // Counts whole quarter centimetres. The small addition saves the last mark when a width of 16
    // cm divides to 63.9999999999 instead of 64.
    const int marcas = cm > 0 ? int(std::floor(ancho / (cm / 4) + 1e-9)) : 0;
    const double medio = banda.center().y();
    for (int i = 1; i <= marcas; ++i) {
        const double x = x0 + i * cm / 4;
        // i counts quarters: 4 and 8 are whole centimetres, 2 and 6 halves, 1 and 3 quarters.
        if (i % 4 == 0) {
            const int numero = i / 4;
            if (numero % pasoNumeros == 0)
                p.drawText(QRectF(x - anchoNumero / 2.0, banda.top(), anchoNumero, banda.height()),
                           Qt::AlignCenter, QString::number(numero));
            else
                p.drawLine(QPointF(x, medio - banda.height() * 0.2),
                           QPointF(x, medio + banda.height() * 0.2));
        } else if (i % 2 == 0 ? medios : cuartos) {
            const double largo = i % 2 == 0 ? banda.height() * 0.35 : banda.height() * 0.18;
            p.drawLine(QPointF(x, medio - largo / 2), QPointF(x, medio + largo / 2));
        }
    }

    // The indents: the first line above, the left and right indents below.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kSangria);
    auto triangulo = [&](double x, bool arriba) {
        QPainterPath camino;
        const double y = arriba ? banda.top() : banda.bottom();
        const double punta = arriba ? y + 5 : y - 5;
        camino.moveTo(x - 4, y);
        camino.lineTo(x + 4, y);
        camino.lineTo(x, punta);
        camino.closeSubpath();
        p.drawPath(camino);
    };
    const double izquierda = x0 + aPixeles(m_medidas.sangriaIzquierda);
    // The first line's indent is added to the left one, so a negative value (a hanging indent)
    // puts the upper triangle to the left of the lower.
    triangulo(izquierda + aPixeles(m_medidas.sangriaPrimeraLinea), true);
    triangulo(izquierda, false);
    triangulo(x0 + ancho - aPixeles(m_medidas.sangriaDerecha), false);
}

} // namespace report
