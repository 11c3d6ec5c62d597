/*
 * Places a text label on a borrowed drawing surface, draws it with an optional selector picture,
 * and tests whether a point hits it. The position fields serve two units: they hold chart values
 * until Dibujar turns them into twips, and surface twips from then on. A host therefore gives the
 * axis maxima, the surface, the text and x and y before Dibujar, and x and y again before a later
 * Dibujar unless the label has become fixed. Drawing errors are swallowed, while the position
 * setters let them out.
 */
#include "breakeven/xellabel.h"

#include "common/drawingsurface.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <QFileInfo>

namespace breakeven {

namespace {

// 1440 twips to the inch over 2.54 cm gives 566.93, taken as 567.
constexpr double TwipsPorCm = 567.0;
// The drawn size of the selector picture, as the chart always drew it.
constexpr float AnchoDibujoSelector = 167.7411f;
constexpr float AltoDibujoSelector = 208.5517f;

common::DrawingSurface &superficie(common::DrawingSurface *vd)
{
    // Error 91 is Visual Basic's own for an unset object; the drawing methods catch it, so without
    // a surface they draw nothing.
    if (!vd)
        throw common::VbError(91, QStringLiteral("Variable de objeto no establecida"));
    return *vd;
}

} // namespace

XelLabel::XelLabel(const QString &dibujoSelector)
    : DibujoSelector(dibujoSelector)
{ }

void XelLabel::InicializarVMax(double maxX, double MaxY, qint32 alto, qint32 ancho)
{
    // The maxima are Dibujar's divisors and start at 0, so this has to run before the first
    // Dibujar.
    m_maxX = maxX;
    m_maxY = MaxY;
    Ancho = ancho;
    Alto = alto;
}

float XelLabel::medida(bool ancho) const
{
    common::DrawingSurface &vd = superficie(m_vd);
    vd.setFontSize(FontSize);
    return float(ancho ? vd.textWidth(m_text) : vd.textHeight(m_text));
}

void XelLabel::setX(float value)
{
    if (ModificadaPosicion)
        return;
    superficie(m_vd);
    m_x = value;
    AnchoTexto = medida(true);
    X1 = m_x + AnchoTexto;
}

void XelLabel::setY(float value)
{
    if (ModificadaPosicion)
        return;
    superficie(m_vd);
    m_y = value;
    AltoTexto = medida(false);
    Y1 = m_y + AltoTexto;
}

void XelLabel::setText(const QString &text)
{
    if (Moviendo)
        return;
    m_text = text;
    // The text is stored even when the box is not: a fixed label keeps its box, and without a
    // surface there is nothing to measure with.
    if (ModificadaPosicion || !m_vd)
        return;
    m_vd->setFontSize(FontSize);
    const float ancho = float(m_vd->textWidth(m_text));
    const float alto = float(m_vd->textHeight(m_text));
    X1 = m_x + ancho;
    Y1 = m_y + alto;
    AnchoTexto = ancho;
    AltoTexto = alto;
}

bool XelLabel::Seleccionado(float xm, float ym) const
{
    if (m_text.isEmpty())
        return false;
    // The box reaches 200 twips further on the left and top only, edges excluded: with m_x 1000
    // and X1 1300, xm hits from just above 800 to just below 1300.
    return m_x - 200.0f < xm && xm < X1 && m_y - 200.0f < ym && ym < Y1;
}

void XelLabel::DibujarPosicionMouse(float xm, float ym)
{
    try {
        // Unfixed first, or setX and setY would ignore the mouse point.
        ModificadaPosicion = false;
        setX(xm - float(AnchoSelector) / 2.0f);
        setY(ym - float(AltoSelector) / 2.0f);
        X1 = xm + float(AnchoSelector);
        Y1 = ym + float(AltoSelector);
        DibujarEnPosicion();
        // Needed here too, since DibujarEnPosicion returns early for a hidden label and swallows
        // its own errors.
        ModificadaPosicion = true;
    } catch (const std::exception &) {
        // Ends silently, as every drawing of a label.
    }
}

void XelLabel::Dibujar()
{
    if (!Visible || Moviendo)
        return;
    if (ModificadaPosicion) {
        DibujarEnPosicion();
        return;
    }
    try {
        common::DrawingSurface &vd = superficie(m_vd);
        // Chart values to centimetres from the top left; values grow upwards.
        const float xc = float(common::vbDivide(double(m_x) * Ancho, m_maxX));
        const float yc = float(Alto - common::vbDivide(double(m_y) * Alto, m_maxY));
        vd.setFillStyle(common::FillStyle::Transparent);
        // From here m_x is in twips: x 50 of a maximum 100 on a 20 cm chart is 10 cm, so 5670.
        setX(float(xc * TwipsPorCm));
        setY(float(yc * TwipsPorCm));
        // Replaces the text-sized box setX has just made with a selector-sized one, which
        // Seleccionado then tests.
        X1 = float(xc * TwipsPorCm) + float(AnchoSelector);
        Y1 = float(yc * TwipsPorCm) + float(AltoSelector);
        vd.setFillColor(common::rgbColor(0, 255, 0));
        vd.setFillStyle(common::FillStyle::Solid);
    } catch (const std::exception &) {
        return;
    }
    try {
        if (MostrarSelector)
            dibujarSelector();
        dibujarTexto();
    } catch (const std::exception &) { }
}

void XelLabel::DibujarEnPosicion()
{
    if (!Visible)
        return;
    try {
        common::DrawingSurface &vd = superficie(m_vd);
        // Set again only after the last step, so a drawing that throws leaves the label unfixed on
        // return.
        ModificadaPosicion = false;
        vd.setFillStyle(common::FillStyle::Solid);
        vd.setTextPosition(m_x, m_y);
        vd.setFontSize(FontSize);
        vd.setTextAngleTenths(double(angulo) * 10.0);
        if (MostrarSelector)
            dibujarSelector();
        vd.setTextColor(common::OleColor(ColorTexto));
        vd.writeText(m_text);
        vd.setTextColor(0);
        vd.refresh();
        ModificadaPosicion = true;
    } catch (const std::exception &) { }
}

// A missing or unreadable picture only leaves the selector out.
void XelLabel::dibujarSelector()
{
    const QFileInfo fichero(DibujoSelector);
    if (DibujoSelector.isEmpty() || !fichero.isFile() || !fichero.isReadable())
        return;
    // With a 300 twip selector and X1 at m_x + 300, the picture starts at m_x + 150 - 200, 50 left
    // of the text.
    const float left = (m_x + X1) / 2.0f - float(AnchoSelector) / 1.5f;
    const float top = (m_y + Y1) / 2.0f - float(AltoSelector) / 4.0f;
    // Both callers have already checked m_vd through superficie.
    m_vd->drawPicture(DibujoSelector, left, top, AnchoDibujoSelector, AltoDibujoSelector);
}

void XelLabel::dibujarTexto()
{
    common::DrawingSurface &vd = superficie(m_vd);
    vd.setTextPosition(m_x, m_y);
    vd.setFontSize(FontSize);
    vd.setTextAngleTenths(double(angulo) * 10.0);
    vd.setTextColor(common::OleColor(ColorTexto));
    vd.writeText(m_text);
    // Back to 0 so that later text on the shared surface does not take this label's colour.
    vd.setTextColor(0);
}

} // namespace breakeven
