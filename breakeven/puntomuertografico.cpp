// The break-even chart, drawn on the drawing surface the report window lends.
#include "breakeven/puntomuerto.h"

#include "common/drawingsurface.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbformat.h"
#include "common/vbmath.h"

#include <cmath>

namespace breakeven {

using common::rgbColor;
using common::vbDivide;

namespace {

// A centimetre is 1440 / 2.54 = 566.93 twips, taken here as 567. The drawing helpers below work in
// centimetres and multiply by this factor at the moment they call the surface.
constexpr double TwipsPorCm = 567.0;
constexpr double Pagina = 6804.0; // 12 cm
constexpr double LongitudEje = 5670.0; // 10 cm
// A stepped run never visits more points than this.
constexpr int MaxPuntosTramo = 100000;

// The colours are kept as qint32 because the drawing helpers take them in that form and wrap them
// in an OleColor only when they reach the surface.
const qint32 GrisClaro = qint32(rgbColor(250, 250, 250));
const qint32 RojoClaro = qint32(rgbColor(255, 200, 200));
const qint32 VerdeClaro = qint32(rgbColor(200, 255, 200));
const qint32 Rojo = qint32(rgbColor(255, 0, 0));
const qint32 Azul = qint32(rgbColor(0, 0, 255));
const qint32 VerdeOscuro = qint32(rgbColor(0, 128, 0));
const qint32 Salmon = qint32(rgbColor(255, 128, 128));
const qint32 Blanco = qint32(rgbColor(255, 255, 255));
const qint32 Negro = 0;

// Turns a missing surface into error 91, so a caller with a catch for VbError gives up its drawing
// instead of dereferencing null. Poligono and Rectangulo do not come through here: they test the
// pointer themselves and return.
common::DrawingSurface &superficie(common::DrawingSurface *vd)
{
    if (!vd)
        throw common::VbError(91, QStringLiteral("Variable de objeto no establecida"));
    return *vd;
}

// The same guard for the value labels, which are held by pointer and may still be empty.
// VerSelectores and InicializarEtiquetas let the error travel on to their caller.
XelLabel &etiqueta(const std::unique_ptr<XelLabel> &label)
{
    if (!label)
        throw common::VbError(91, QStringLiteral("Variable de objeto no establecida"));
    return *label;
}

// An amount as the captions write it: four decimals, the locale's currency.
QString cur(double importe)
{
    return common::Format(common::Currency::fromDouble(importe), QStringLiteral("Currency"));
}

common::PenStyle estiloPincel(qint32 codigo)
{
    switch (codigo) {
    case 1:
        return common::PenStyle::Dash;
    case 2:
        return common::PenStyle::Dot;
    case 3:
        return common::PenStyle::DashDot;
    case 6:
        return common::PenStyle::InsideFrame;
    default:
        return common::PenStyle::Solid;
    }
}

// Here 0 also falls to the default, a solid fill, which the loss and profit areas use; the area of
// current sales asks for 7.
common::FillStyle estiloRelleno(qint32 codigo)
{
    switch (codigo) {
    case 1:
        return common::FillStyle::Transparent;
    case 5:
        return common::FillStyle::DownwardDiagonal;
    case 7:
        return common::FillStyle::Hatched;
    default:
        return common::FillStyle::Solid;
    }
}

} // namespace

// The variable cost at sales of x: with a share of 0.5, sales of 3000 give 1500. A failed
// multiplication gives 0, so the line being drawn goes on.
double Corvanevalorespuntomuertobase::CosteVariable(double x) const
{
    try {
        return common::vbMultiply(x, PorcentajeCostesvariablessobreventas());
    } catch (const common::VbError &) {
        return 0.0;
    }
}

// A plan that keeps its costs negative has its fixed cost turned positive for the chart, so -500
// is drawn at the height 500. Geometry must use this value; the caption prints CostesFijos with
// its own sign.
double Corvanevalorespuntomuertobase::costeFijoGrafico() const
{
    return m_plan->costesNegativos ? std::abs(CostesFijos) : CostesFijos;
}

// The height of the total-cost line: fixed cost plus the variable share of x, so 500 + 0.5 × 3000
// = 2000. An arithmetic error gives 0, as in CosteVariable.
double Corvanevalorespuntomuertobase::CosteTotal(double x) const
{
    try {
        return common::vbAdd(costeFijoGrafico(),
                             common::vbMultiply(x, PorcentajeCostesvariablessobreventas()));
    } catch (const common::VbError &) {
        return 0.0;
    }
}

// The argument is in centimetres and the result in twips: 2 gives 1134.
double Corvanevalorespuntomuertobase::CM(double Twips) const
{
    return Twips * TwipsPorCm;
}

// Turns a distance on the chart into an amount on the axis, so captions can be moved by
// centimetres while being placed by values. With VmaxX at 3000 and a plot 10 cm wide, 0.25 gives
// 75. It needs InicializarGrafico to have run; a zero width gives 0.
double Corvanevalorespuntomuertobase::CM2EscalaX(double valor) const
{
    try {
        return vbDivide(VmaxX * valor, m_anchoGrafico);
    } catch (const common::VbError &) {
        return 0.0;
    }
}

double Corvanevalorespuntomuertobase::CM2EscalaY(double valor) const
{
    try {
        return vbDivide(VmaxY * valor, m_altoGrafico);
    } catch (const common::VbError &) {
        return 0.0;
    }
}

void Corvanevalorespuntomuertobase::VerSelectores(bool valor)
{
    etiqueta(LabelPrevision).MostrarSelector = valor;
    etiqueta(LabelBeneficio).MostrarSelector = valor;
    etiqueta(LabelCV).MostrarSelector = valor;
    etiqueta(LabelCT).MostrarSelector = valor;
}

// Must follow the calculation of VmaxX and VmaxY, since the labels use them to turn values into
// positions. The height goes before the width in the call. The loop holds pointers because a
// unique_ptr cannot be copied into the list.
void Corvanevalorespuntomuertobase::InicializarEtiquetas()
{
    for (const std::unique_ptr<XelLabel> *label : { &LabelPrevision, &LabelBeneficio, &LabelCV, &LabelCT })
        etiqueta(*label).InicializarVMax(VmaxX, VmaxY, m_altoGrafico, m_anchoGrafico);
}

// Sets the scale everything else relies on, so it has to run before any point, text or label is
// placed. The page is 12 cm square and the margins of 2 leave a plot of 10 by 10 cm.
void Corvanevalorespuntomuertobase::InicializarGrafico()
{
    common::DrawingSurface &vd = superficie(VD);
    m_margenIzquierdo = 2;
    m_margenInferior = 2;
    m_anchoGrafico = 12;
    m_altoGrafico = 12;
    vd.setDrawingSize(Pagina, Pagina);
    m_anchoGrafico = 12 - m_margenIzquierdo;
    m_altoGrafico = 12 - m_margenInferior;
    Rectangulo(m_margenIzquierdo - 1.75, m_margenInferior - 1.75, m_anchoGrafico + 1.75, m_altoGrafico + 1.75,
               Negro, GrisClaro, 25, false);
    const double pm = PuntoMuerto();
    // Both axes get the same maximum, which makes the sales line a true diagonal. Sales of 2000
    // and a break-even point of 1000 give 3000. The forecast is not considered, so its marker and
    // area may run beyond the frame; the masks in DibujarPuntoMuerto cover that.
    VmaxX = VmaxY = 1.5 * (pm >= ventas ? pm : ventas);
    m_escalaX = VmaxX / LongitudEje;
    m_escalaY = VmaxY / LongitudEje;
    vd.setCoordinateExtents(0.0, 0.0, vd.drawingWidth(), vd.drawingHeight());
    InicializarEtiquetas();
    DibujarEjes();
}

void Corvanevalorespuntomuertobase::DibujarEjes()
{
    common::DrawingSurface &vd = superficie(VD);
    // linea leaves its own pen width on the surface, so the earlier one is noted here and put
    // back, rounded, after both axes.
    const double anterior = vd.penWidth();
    vd.setPenWidth(50);
    linea(0, 0, m_anchoGrafico - m_margenIzquierdo / 2.0, 0, 6, Negro, 25);
    linea(0, 0, 0, m_altoGrafico - m_margenInferior / 2.0, 6, Negro, 25);
    vd.setPenWidth(std::round(anterior));
}

// Takes chart centimetres with the origin at the lower left, while the surface counts y downwards;
// hence the subtraction from the height. The shift of 2 - 0.5 = 1.5 cm places x = 0 beside the
// left margin. A VbError drops this one line and the chart goes on.
void Corvanevalorespuntomuertobase::linea(double x, double y, double X1, double Y1, qint32 TipoPincel,
                                          qint32 Color, qint32 grosor)
{
    try {
        common::DrawingSurface &vd = superficie(VD);
        const double desplazamiento = m_margenIzquierdo - m_margenIzquierdo / 4.0;
        y = m_altoGrafico - y;
        Y1 = m_altoGrafico - Y1;
        x = x + desplazamiento;
        vd.setPenStyle(estiloPincel(TipoPincel));
        vd.setLineColor(common::OleColor(Color));
        vd.setPenWidth(grosor);
        // An X1 of exactly -1 means that there is no end point: the line runs from the current
        // drawing position to x, y, and Y1 is ignored. The test has to come before X1 is shifted,
        // or -1 would have become 0.5.
        if (X1 != -1.0) {
            X1 = X1 + desplazamiento;
            vd.drawLine(x * TwipsPorCm, y * TwipsPorCm, X1 * TwipsPorCm, Y1 * TwipsPorCm);
        } else {
            vd.drawLineTo(x * TwipsPorCm, y * TwipsPorCm);
        }
    } catch (const common::VbError &) { }
}

void Corvanevalorespuntomuertobase::Punto(double valorx, double valory, bool reset, qint32 TipoPincel,
                                          qint32 Color, qint32 grosor)
{
    try {
        // The ratio passes through single precision before it is scaled, as in PuntoPoligono. Both
        // must round alike, or the lines would no longer meet the corners of the areas.
        const double xc = m_anchoGrafico * double(float(vbDivide(valorx, VmaxX)));
        const double yc = m_altoGrafico * double(float(vbDivide(valory, VmaxY)));
        if (reset)
            linea(xc, yc, xc, yc, TipoPincel, Color, grosor);
        else
            linea(xc, yc, -1, -1, TipoPincel, Color, grosor);
    } catch (const common::VbError &) { }
}

// Gives one corner as "x y" in twips; the caller joins corners with commas. With both maxima at
// 1000, the point 500, 250 lies at (5 + 1.5) × 567 = 3685.5 and (10 - 2.5) × 567 = 4252.5. The 10
// and 1.5 written here repeat the plot width and the shift in linea, so they must change together.
QString Corvanevalorespuntomuertobase::PuntoPoligono(double valorx, double valory)
{
    try {
        const double x = 10.0 * double(float(vbDivide(valorx, VmaxX))) + 1.5;
        const double y = m_altoGrafico - 10.0 * double(float(vbDivide(valory, VmaxY)));
        return common::Str(x * TwipsPorCm) + QLatin1Char(' ') + common::Str(y * TwipsPorCm);
    } catch (const common::VbError &) {
        return QString();
    }
}

// Pen width and fill colour are restored at the end; fill style and line colour stay as set here,
// so later drawing must choose its own.
void Corvanevalorespuntomuertobase::Poligono(const QString &puntos, qint32 grosor, qint32 colorRelleno,
                                             qint32 estilo, qint32 colorPincel)
{
    common::DrawingSurface *vd = VD;
    if (!vd)
        return;
    vd->setFillStyle(estiloRelleno(estilo));
    const common::OleColor rellenoAnterior = vd->fillColor();
    vd->setFillColor(common::OleColor(colorRelleno));
    vd->setLineColor(common::OleColor(colorPincel));
    const double grosorAnterior = vd->penWidth();
    vd->setPenWidth(grosor);
    vd->drawPolygon(puntos); // a list with an empty point draws nothing
    vd->setPenWidth(grosorAnterior);
    vd->setFillColor(rellenoAnterior);
}

// The corners are page centimetres from the top left, with no flip and no margin shift, unlike
// linea. The line colour comes before the fill colour, the reverse of Poligono. Colours and width
// are restored, the fill style is not.
void Corvanevalorespuntomuertobase::Rectangulo(double x1, double y1, double x2, double y2, qint32 colorPincel,
                                               qint32 colorRelleno, qint32 grosor, bool sinRelleno)
{
    common::DrawingSurface *vd = VD;
    if (!vd)
        return;
    const common::OleColor rellenoAnterior = vd->fillColor();
    const common::OleColor pincelAnterior = vd->lineColor();
    const double grosorAnterior = vd->penWidth();
    vd->setFillColor(common::OleColor(colorRelleno));
    vd->setLineColor(common::OleColor(colorPincel));
    vd->setPenWidth(grosor);
    vd->setFillStyle(sinRelleno ? common::FillStyle::Transparent : common::FillStyle::Solid);
    vd->drawRectangle(x1 * TwipsPorCm, y1 * TwipsPorCm, x2 * TwipsPorCm, y2 * TwipsPorCm);
    vd->setFillColor(rellenoAnterior);
    vd->setLineColor(pincelAnterior);
    vd->setPenWidth(grosorAnterior);
}

// Places text by axis values, shifted right by half the left margin, 1 cm, rather than the 1.5 cm
// that lines use. The angle is in degrees and reaches the surface in tenths.
void Corvanevalorespuntomuertobase::Texto(double x, double y, const QString &texto, double angulo,
                                          bool centradoX, bool CentradoY)
{
    try {
        common::DrawingSurface &vd = superficie(VD);
        const float xs = float(m_anchoGrafico) * float(vbDivide(x, VmaxX));
        const float ys = float(m_altoGrafico) - float(m_altoGrafico) * float(vbDivide(y, VmaxY));
        double px = double(xs) * TwipsPorCm + m_margenIzquierdo / 2.0 * TwipsPorCm;
        if (centradoX)
            px -= vd.textWidth(texto) / 4.0;
        double py = double(ys) * TwipsPorCm;
        // The width serves for the vertical shift because the caption that asks for it is turned
        // by 90 degrees, so its length runs along y.
        if (CentradoY)
            py += vd.textWidth(texto) / 2.0;
        vd.setTextPosition(px, py);
        vd.setLineColor(common::OleColor(Rojo));
        vd.setFontSize(150);
        vd.setTextAngleTenths(angulo * 10.0);
        vd.writeText(texto);
    } catch (const common::VbError &) { }
}

// A counted loop with an inclusive end that also works downwards, and returns the first value it
// did not visit. From 0 to 3000 by 2999 it visits 0 and 2999 and returns 5998. The cap also ends a
// run whose step is too small to change i.
double Corvanevalorespuntomuertobase::tramo(double desde, double hasta, double paso,
                                            const std::function<void(double)> &punto)
{
    double i = desde;
    for (int n = 0; n < MaxPuntosTramo; ++n) {
        if (!(paso >= 0 ? i <= hasta : i >= hasta))
            break;
        punto(i);
        if (paso == 0.0)
            break; // a run that would never move ends after its start point
        i += paso;
    }
    return i;
}

// Restores the label positions kept as "x@y" text. A missing, null or empty column leaves its
// label free to be placed by the chart. Text that cannot be converted ends the loop, so the labels
// after it keep their earlier state.
void Corvanevalorespuntomuertobase::CargarEtiquetas(const QSqlRecord &registro)
{
    if (!LabelCT)
        return;
    static const QString columnas[] = { QStringLiteral("labelct"), QStringLiteral("labelcv"),
                                        QStringLiteral("labelbeneficio"), QStringLiteral("labelprevision") };
    const std::unique_ptr<XelLabel> *etiquetas[] = { &LabelCT, &LabelCV, &LabelBeneficio, &LabelPrevision };
    try {
        for (int i = 0; i < 4; ++i) {
            XelLabel &label = etiqueta(*etiquetas[i]);
            const int campo = registro.indexOf(columnas[i]);
            const QVariant valor = campo >= 0 ? registro.value(campo) : QVariant();
            const QString texto = valor.isNull() ? QString() : valor.toString();
            if (texto.isEmpty()) {
                label.ModificadaPosicion = false;
                continue;
            }
            // The flag must be off first, because a label with a fixed position ignores setX and
            // setY. It goes on again only after both coordinates were read.
            label.ModificadaPosicion = false;
            const QStringList partes = texto.split(QLatin1Char('@'));
            label.setX(common::CSng(common::CDbl(partes.value(0))));
            label.setY(common::CSng(common::CDbl(partes.value(1))));
            label.ModificadaPosicion = true;
        }
    } catch (const common::VbError &) { }
}

// The order is the stacking order: areas first, lines and markers over them, then the masks, and
// the captions and labels last so that no mask covers them.
void Corvanevalorespuntomuertobase::DibujarPuntoMuerto()
{
    common::PenStyle estiloNotado = common::PenStyle::Solid;
    try {
        common::DrawingSurface &vd = superficie(VD);
        vd.clear();
        InicializarGrafico();
        const double pm = PuntoMuerto();
        const double v = ventas;
        const double pv = PrevisionVentas;
        const double k = PorcentajeCostesvariablessobreventas();
        const double cf = costeFijoGrafico();
        // The frame and axes are already drawn at this point, so a break-even point that cannot be
        // reached leaves an empty chart and a signal for the listener.
        if (pm < 0) {
            Q_EMIT ErrorNoAlcanzaPuntoMuerto();
            return;
        }
        const auto pp = [this](double x, double y) {
            return PuntoPoligono(x, y);
        };
        const auto coma = QStringLiteral(",");
        // A start point: a line of no length that the next points draw on from.
        const auto inicio = [this](double x, double y) {
            Punto(x, y, true, 0, Negro, 0);
        };

        // The loss area lies between the sales and total-cost lines, left of where they cross.
        // With fixed costs of 500 and a share of 0.5 its corners are 0,0, 1000,1000 and 0,500.
        Poligono(pp(0, 0) + coma + pp(pm, pm) + coma + pp(0, cf), 10, RojoClaro, 0, Negro);
        const double ctMax = m_plan->costesNegativos ? std::abs(CosteTotal(VmaxX)) : CosteTotal(VmaxX);
        Poligono(pp(pm, pm) + coma + pp(VmaxX, VmaxX) + coma + pp(VmaxX, ctMax), 10, VerdeClaro, 0, Negro);

        // Sales line.
        bool primero = true;
        // The line is straight, so two points are enough, and only the first resets the position.
        // The returned value lies far beyond the axis; the fixed-cost line starts there and runs
        // back to the left.
        const double e = tramo(0, VmaxX, VmaxX - 1, [&](double i) {
            Punto(i, i, primero, 0, Negro, 0);
            primero = false;
        });
        // Fixed-cost line.
        inicio(e, CosteTotal(1));
        tramo(1, 1, 1, [&](double i) { Punto(i, CosteTotal(1), false, 3, Rojo, 5); });

        // The right side of this triangle is the current result: at sales of 2000 it goes from the
        // cost 1500 up to 2000. Blue means sales above the break-even point, red means at or below
        // it.
        Poligono(pp(pm, pm) + coma + pp(v, v) + coma + pp(v, cf + k * v), 25, pm < v ? Azul : Rojo, 7, Negro);
        // Only a forecast above both five times the sales and the axis maximum is cut to that
        // maximum. With sales of 2000, 12000 becomes 3000 while 2200 stays.
        double xp = pv > 5 * v && pv > VmaxX ? VmaxX : pv;
        xp = common::Currency::fromDouble(xp).toDouble();
        Poligono(pp(pm, pm) + coma + pp(xp, xp) + coma + pp(xp, cf + k * xp), 25, xp > pm ? Azul : Rojo, 0,
                 Negro);

        // Current sales marker.
        inicio(v, 0);
        tramo(1, VmaxY, VmaxY - 1, [&](double i) { Punto(v, i, false, 1, VerdeOscuro, 5); });

        // Break-even guides.
        estiloNotado = vd.penStyle();
        vd.setPenStyle(common::PenStyle::Dot);
        inicio(pm, 1);
        // The step pm - 1 makes the run visit just 1 and pm. Below 1 it turns negative and the run
        // goes down: 0.5 visits 1 and then 0.5.
        tramo(1, pm, pm - 1, [&](double i) { Punto(pm, i, false, 2, Negro, 0); });
        inicio(1, pm);
        tramo(1, pm, pm - 1, [&](double i) { Punto(i, pm, false, 2, Negro, 0); });
        vd.setPenStyle(estiloNotado);

        inicio(0, 0);
        inicio(0, 0);
        // Variable-cost line.
        tramo(1, VmaxX + 1, VmaxX - 1, [&](double i) { Punto(i, CosteVariable(i), false, 2, Salmon, 5); });
        // Forecast sales marker, at the forecast itself.
        inicio(pv, 0);
        tramo(1, VmaxY, VmaxY - 1, [&](double i) { Punto(pv, i, false, 1, VerdeOscuro, 5); });

        // Masks over what ran beyond the frame, then the frame again.
        vd.setFillColor(common::OleColor(Negro));
        vd.setFillStyle(common::FillStyle::Solid);
        vd.setPenStyle(common::PenStyle::Solid);
        Rectangulo(0, 0, m_anchoGrafico + 3.75, 0.22, Blanco, Blanco, 1, false);
        Rectangulo(m_anchoGrafico + 1.75, 0, m_anchoGrafico + 3.75, m_altoGrafico + 3.75, Blanco, Blanco, 1,
                   false);
        // Drawn without a fill, since a filled frame would hide the chart. It is needed again
        // because the mask on the right covers half of the frame's edge.
        Rectangulo(m_margenIzquierdo - 1.75, m_margenInferior - 1.75, m_anchoGrafico + 1.75,
                   m_altoGrafico + 1.75, Negro, GrisClaro, 25, true);

        // Captions.
        Texto(pm, -1, QStringLiteral("P.M.: ") + cur(pm), 0, true, false);
        Texto(v, CM2EscalaY(-0.25), QStringLiteral("Ventas: ") + cur(v), 0, false, false);
        Texto(CM2EscalaX(0.05), cf, QStringLiteral("C.F: ") + cur(CostesFijos), 90, false, true);

        XelLabel &ct = etiqueta(LabelCT);
        // These offsets take effect only while the label is free; one with a fixed position keeps
        // its place. At sales of 2000 and a maximum of 3000 the label goes to 2270, 2060, turned
        // by 60 × 0.5 = 30 degrees.
        ct.setX(float(v + CM2EscalaX(0.9)));
        ct.setY(float(v + CM2EscalaY(0.2)));
        ct.angulo = float(60 * k);
        ct.setText(QStringLiteral("C.T: ") + cur(Escenario == 1 ? CostesTotales : PrevisionCostesTotales));
        ct.Dibujar();

        XelLabel &cv = etiqueta(LabelCV);
        cv.setVD(VD);
        cv.setX(float(v + CM2EscalaX(0.6)));
        cv.setY(float(k * v + CM2EscalaY(0.6)));
        cv.angulo = float(45 * k);
        cv.setText(QStringLiteral("C.V: ")
                   + cur(Escenario == 1 ? CostesVariables : PrevisionCostesVariables));
        cv.Dibujar();

        XelLabel &beneficio = etiqueta(LabelBeneficio);
        const QString textoBeneficio = QStringLiteral("B.A.I.I.: ") + cur(BaiiPM());
        // At a loss the label goes right of and below the break-even point in red; otherwise left
        // of and above the current sales in black. The colour is set on the label as well as on
        // the surface.
        if (pm >= v) {
            vd.setTextColor(common::OleColor(Rojo));
            beneficio.setX(float(pm + CM2EscalaX(0.25)));
            beneficio.setY(float(pm - CM2EscalaY(0.35)));
            beneficio.angulo = float(60 * k);
            beneficio.setText(textoBeneficio);
            beneficio.ColorTexto = Rojo;
        } else {
            vd.setTextColor(common::OleColor(Negro));
            beneficio.setX(float(v - CM2EscalaX(0.25)));
            beneficio.setY(float(v + CM2EscalaY(0.25)));
            beneficio.angulo = float(45 * k);
            beneficio.setText(textoBeneficio);
            beneficio.ColorTexto = Negro;
        }
        beneficio.Dibujar();

        vd.setTextColor(common::OleColor(Negro));
        vd.setTextColor(common::OleColor(Azul));
        // Keeps the caption at least 1 cm short of the axis end: with a maximum of 3000 the limit
        // is 2700, so a forecast of 2200 is used as it is.
        const double xPrevision = VmaxX - CM2EscalaX(1) < pv ? VmaxX - CM2EscalaX(1) : pv;
        Texto(xPrevision, CM2EscalaY(-0.5), QStringLiteral("Previsión Ventas: ") + cur(pv), 0, true, false);
        vd.setTextColor(common::OleColor(Negro));

        XelLabel &prevision = etiqueta(LabelPrevision);
        const QString textoPrevision = QStringLiteral("Prev. B.A.I.I.: ") + cur(BaiiEscenario);
        if (pm < pv) {
            prevision.setVD(VD);
            vd.setTextColor(common::OleColor(Negro));
            prevision.ColorTexto = Negro;
            const double m = VmaxX - CM2EscalaX(2) < pv ? VmaxX - CM2EscalaX(2) : pv;
            prevision.setX(float(m - CM2EscalaX(0.25)));
            prevision.setY(float(m + CM2EscalaY(0.75)));
            prevision.angulo = float(45 * k);
            prevision.setText(textoPrevision);
            prevision.Dibujar();
        } else {
            prevision.ColorTexto = Rojo;
            prevision.setVD(VD);
            prevision.setX(float(pm + CM2EscalaX(0.25)));
            prevision.setY(float(pm - CM2EscalaY(0.05)));
            prevision.angulo = float(60 * k);
            prevision.ColorTexto = Rojo;
            prevision.setText(textoPrevision);
            prevision.Dibujar();
            vd.setTextColor(common::OleColor(Negro));
            vd.setTextAngle(0);
            vd.setLineColor(common::OleColor(Negro));
        }
        vd.setTextColor(common::OleColor(Negro));
    } catch (const std::exception &) {
        // What was drawn before the failure stays. The surface belongs to the window, so its pen
        // and text state are put back for whoever draws next; the pen style is the one noted
        // before the guides, or solid if they were not reached.
        if (VD) {
            VD->setLineColor(common::OleColor(Negro));
            VD->setPenStyle(estiloNotado);
            VD->setTextAngle(0);
            VD->setTextColor(common::OleColor(Negro));
        }
    }
}

} // namespace breakeven
