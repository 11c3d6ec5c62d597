/*
 * Draws the working-capital chart: two columns of stacked boxes, assets on the left and financing
 * on the right, a band across them for the gap between the current masses, and a titled frame.
 * RenderizarCapitalCirculante reads shares and amounts from the report variables before it touches
 * the surface. The layout is computed in centimetres, a tenth of one per percentage point, and
 * converted to twips for drawing. Boxes, band and title share one routine that also fits their
 * labels. Order matters: the band needs the tops reached by both columns, and the frame measures
 * the drawing after it has been resized.
 */
#include "workspace/graficosdeanalisis.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/numberlocale.h"
#include "common/reportvariables.h"
#include "common/uniformsource.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"
#include "common/vbmath.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace workspace::GraficosdeAnalisis {

namespace {

// Lengths in centimetres become twips when multiplied by this. The left column spans 0.5 to 5.5,
// the right one 10.5 to 15.5 and the band 0.5 to 15.5, so the band's ends meet the columns' outer
// edges.
constexpr float TwipsPorCm = 567.0f;
constexpr float Margen = 0.5f; // top margin of both columns, left edge of the assets
constexpr float ColumnaFinanciacion = 10.5f;
constexpr float AnchoColumna = 5.0f;
constexpr float AnchoBanda = 15.0f;
constexpr float LimiteColumna = 32000.0f;
constexpr float LimiteDibujo = 32768.0f;
const QString Fuente = QStringLiteral("Arial");

const QString AvisoEstructura
    = QStringLiteral("Atención: la estructura de masas patrimoniales de esta empresa no puede ser "
                     "representada. Existe una gran "
                     "variación entre los componentes de las masas patrimoniales; ante esta situación, "
                     "Corvane no representa el "
                     "análisis gráfico de masas patrimoniales, pues carecería de sentido mostrarlo.");
const QString AvisoAltura = QStringLiteral("Debido a la composición de las submasas patrimoniales de la "
                                           "empresa, la representación gráfica del capital "
                                           "circulante no se puede representar. Esto puede ser debido a que "
                                           "los fondos propios negativos de la empresa "
                                           "tienen un valor muy alto, debido a una continuada situación de "
                                           "pérdidas; por lo tanto, la representación "
                                           "gráfica del análisis patrimonial carece de sentido.");

common::MessageService &servicio(common::MessageService *mensajes)
{
    return mensajes ? *mensajes : *common::messages();
}

void avisar(common::MessageService &mensajes, const QString &texto)
{
    common::MessageRequest request;
    request.icon = common::MessageIcon::Exclamation;
    request.text = texto;
    mensajes.message(request);
}

// "AF: 57,5 %#1.150.000,00 €": the share as the chart's Single holds it (up
// to two decimals, a whole share without a separator), the amount as the
// report variable holds it, in the charts' amount form: two decimals and a
// non-breaking space before the unit.
QString etiqueta(const QString &nombre, float porcentaje, double importe)
{
    const common::NumberLocale &locale = common::NumberLocale::current();
    const QChar fino(0x00A0);
    // The pattern leaves a bare separator behind a whole share, "57," for 57, which is cut off
    // below.
    QString parte = common::Format(double(porcentaje), QStringLiteral("##0.##"));
    if (parte.endsWith(locale.decimalSeparator))
        parte.chop(locale.decimalSeparator.size());
    // The '#' is not printed: Recuadro splits the label there, so the first line ends in "%" and
    // the amount starts the second.
    return nombre + parte + fino + QStringLiteral("%#") + common::Format(importe, QStringLiteral("#,##0.00"))
        + fino + locale.currencySymbol;
}

// One column of boxes stacked from the top margin down; gives the top of
// the next box.
class Columna
{
public:
    Columna(common::DrawingSurface &VD, common::UniformSource &azar, float izquierda,
            common::MessageService *mensajes)
        : m_VD(VD)
        , m_azar(azar)
        , m_izquierda(izquierda)
        , m_mensajes(mensajes)
    { }

    float arriba() const { return m_arriba; }
    // The lines of the band that will cross the column: a box they run
    // through keeps its label in its tallest part between them.
    void setLineasBanda(std::initializer_list<float> lineas) { m_lineas = lineas; }

    // Draws the next box and moves the top down by its height, so the order of calls is the order
    // of the stack. A share of 57.5 is 5.75 cm high: from 0.5, the next box starts at 6.25. A zero
    // share draws nothing and leaves the top where it was. setLineasBanda has to be called before
    // this for the label to avoid the band.
    void caja(const QString &nombre, float porcentaje, double importe)
    {
        QString texto = etiqueta(nombre, porcentaje, importe);
        const float alto = porcentaje / 10.0f;
        std::optional<std::pair<float, float>> franja;
        std::vector<float> cortes { m_arriba };
        // Strict comparisons: a line lying on the box's own edge does not cut it.
        for (float linea : m_lineas)
            if (linea > m_arriba && linea < m_arriba + alto)
                cortes.push_back(linea);
        // A box from 0.5 to 6.5 with lines at 3.5 and 5.5 has parts of 3, 2 and 1 cm, so franja
        // becomes {0.5, 3}. The sort is needed because the lines arrive in no order of height. On
        // a tie the upper part stays. With no line inside, franja stays empty and the label gets
        // the whole box.
        if (cortes.size() > 1) {
            std::sort(cortes.begin(), cortes.end());
            cortes.push_back(m_arriba + alto);
            franja = std::pair { cortes.at(0), cortes.at(1) - cortes.at(0) };
            for (std::size_t i = 1; i + 1 < cortes.size(); ++i)
                if (cortes.at(i + 1) - cortes.at(i) > franja->second)
                    franja = std::pair { cortes.at(i), cortes.at(i + 1) - cortes.at(i) };
        }
        Recuadro(m_VD, m_azar, m_izquierda, m_arriba, AnchoColumna, alto, 2, 2, texto, Fuente, 10,
                 common::FillStyle::Solid, true, common::vbBlack, m_mensajes, franja);
        m_arriba += alto;
    }

private:
    common::DrawingSurface &m_VD;
    common::UniformSource &m_azar;
    float m_izquierda;
    common::MessageService *m_mensajes;
    float m_arriba = Margen;
    std::vector<float> m_lineas;
};

// The working-capital band between the two tops: from the higher one down,
// its label red when the working capital is zero or negative.
void banda(common::DrawingSurface &VD, common::UniformSource &azar, float arribaAC, float arribaPC,
           float porcentajeCC, double CC, common::FillStyle estilo, common::MessageService *mensajes)
{
    // Positions grow downwards. Tops at 6.5 (AC) and 7.5 (PC) give a black label in a band 1 cm
    // high; 8.5 and 5.5 give a red one in 3 cm. Equal tops count as negative, but the height is
    // then zero and Recuadro draws nothing.
    const bool negativo = arribaAC >= arribaPC;
    const float arriba = negativo ? arribaPC : arribaAC;
    const float alto = negativo ? arribaAC - arribaPC : arribaPC - arribaAC;
    QString texto = etiqueta(QStringLiteral("C.C.: "), porcentajeCC, CC);
    Recuadro(VD, azar, Margen, arriba, AnchoBanda, alto, 2, 2, texto, Fuente, 15, estilo, false,
             negativo ? common::vbRed : common::vbBlack, mensajes);
}

// For a sample between 0 and 1 the component lies between 210 and 250 (0.5 gives 230), pale enough
// for black text to be readable on it.
qint32 componente(common::UniformSource &azar)
{
    return common::CLng(double(210.0f + 40.0f * azar.nextSingle()));
}

} // namespace

qint16 RenderizarCapitalCirculante(common::DrawingSurface &VD, common::ReportVariableStore &store,
                                   common::UniformSource &azar, const QString &NombreEmpresaGrafico,
                                   const QString &AnoEmpresaGrafico, common::MessageService *mensajes)
{
    static const QString Prefijo = QStringLiteral("Error al renderizar el Gráfico de Capital Circulante: ");
    common::MessageService &avisos = servicio(mensajes);
    MasasPatrimoniales masas;
    // Everything is read before the surface is cleared, so a table that does not open or a value
    // that fails to convert gives 0 and leaves the previous drawing as it was.
    try {
        QString error;
        const std::unique_ptr<common::ReportVariableTable> rst = store.open(0, &error);
        if (!rst) {
            common::showErrorWithPrefix(avisos, Prefijo, error);
            return 0;
        }
        const auto leer = [&](const char16_t *nombre) {
            QString variable = QString::fromUtf16(nombre);
            return common::CDbl(common::CorvaneModule::DevolverVariable(variable, *rst, &avisos));
        };
        masas.porcentajeAF = common::CSng(leer(u"@%af@"));
        masas.porcentajeAC = common::CSng(leer(u"@%ac@"));
        masas.porcentajeN = common::CSng(leer(u"@%n@"));
        masas.porcentajeIdve = common::CSng(leer(u"@%idve@"));
        masas.porcentajePryg = common::CSng(leer(u"@%pryg@"));
        masas.porcentajePF = common::CSng(leer(u"@%pf@"));
        masas.porcentajePC = common::CSng(leer(u"@%pc@"));
        masas.AF = leer(u"@af@");
        masas.AC = leer(u"@ac@");
        masas.N = leer(u"@n@");
        masas.Idve = leer(u"@idve@");
        masas.Pryg = leer(u"@pryg@");
        masas.PF = leer(u"@pf@");
        masas.PC = leer(u"@pc@");
    } catch (...) {
        common::showErrorWithPrefix(avisos, Prefijo, common::currentErrorDescription());
        return 0;
    }

    VD.clear();
    VD.setLineColor(common::vbBlack);
    VD.setTextAngle(0.0);
    float porcentajeCC = 0.0f;
    double CC = 0.0;
    const bool dibujado = GraficoCapitalCirculante(masas, porcentajeCC, CC, VD, azar, NombreEmpresaGrafico,
                                                   AnoEmpresaGrafico, &avisos);
    // Halved only once everything is drawn, since the layout and the frame work from the full
    // size. This also happens when the chart was refused.
    VD.setDrawingSize(float(VD.drawingWidth()) / 2.0f, float(VD.drawingHeight()) / 2.0f);
    // -1 is Visual Basic's True.
    return dibujado ? -1 : 0;
}

bool GraficoCapitalCirculante(MasasPatrimoniales &masas, float &porcentajeCC, double &CC,
                              common::DrawingSurface &VD, common::UniformSource &azar,
                              const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico,
                              common::MessageService *mensajes)
{
    common::MessageService &avisos = servicio(mensajes);
    // Becomes false only when the asset column passes LimiteColumna.
    bool resultado = true;
    common::trapped(avisos, u"GraficoCapitalCirculante", [&] {
        // 15 by 10 cm, with extents equal to the size, so one unit is one twip. A column adding up
        // to 100 % ends at 10.5 cm, below this height; the 1.2 cm added by the frame take it in.
        VD.setDrawingSize(8505.0, 5670.0);
        VD.setCoordinateExtents(0.0, 0.0, 8505.0, 5670.0);
        porcentajeCC = masas.porcentajeAC - masas.porcentajePC;
        CC = masas.AC - masas.PC;

        Columna activo(VD, azar, Margen, &avisos);
        Columna financiacion(VD, azar, ColumnaFinanciacion, &avisos);
        // The band's lines, the tops of the current masses, as the columns
        // will stack them.
        const auto tope = [](std::initializer_list<float> porcentajes) {
            float arriba = Margen;
            for (float p : porcentajes)
                arriba += p / 10.0f;
            return arriba;
        };
        // A negative net worth goes on top of the assets instead, so that both columns end level:
        // shares of -20, 60 and 40 stack to 120 against 120 of financing, and the AC line is at
        // 0.5 + 2 + 6 = 8.5. The sign is still the original one here, hence the minus.
        const bool netoPositivo = masas.porcentajeN >= 0.0f;
        const float lineaAC = netoPositivo ? tope({ masas.porcentajeAF })
                                           : tope({ -masas.porcentajeN, masas.porcentajeAF });
        const float lineaPC = netoPositivo
            ? tope({ masas.porcentajeN, masas.porcentajeIdve, masas.porcentajePryg, masas.porcentajePF })
            : tope({ masas.porcentajeIdve, masas.porcentajePryg, masas.porcentajePF });
        activo.setLineasBanda({ lineaAC, lineaPC });
        financiacion.setLineasBanda({ lineaAC, lineaPC });
        if (netoPositivo) {
            activo.caja(QStringLiteral("AF: "), masas.porcentajeAF, masas.AF);
            // Must be read between the two boxes: after AC is drawn, the top is already its
            // bottom.
            const float arribaAC = activo.arriba();
            activo.caja(QStringLiteral("AC: "), masas.porcentajeAC, masas.AC);

            financiacion.caja(QStringLiteral("Neto: "), masas.porcentajeN, masas.N);
            financiacion.caja(QStringLiteral("I.Distri: "), masas.porcentajeIdve, masas.Idve);
            financiacion.caja(QStringLiteral("Provisiones: "), masas.porcentajePryg, masas.Pryg);
            financiacion.caja(QStringLiteral("Acreedores L.P.: "), masas.porcentajePF, masas.PF);
            const float arribaPC = financiacion.arriba();
            financiacion.caja(QStringLiteral("PC: "), masas.porcentajePC, masas.PC);

            // Drawn over both finished columns, so it has to be transparent for the boxes to show
            // through.
            banda(VD, azar, arribaAC, arribaPC, porcentajeCC, CC, common::FillStyle::Transparent, &avisos);
        } else {
            // The box needs a positive height. This changes the caller's struct, and the change
            // stays after the return; the amount N is left alone, so the label pairs a positive
            // share with N's own sign.
            masas.porcentajeN = -masas.porcentajeN;
            activo.caja(QStringLiteral("Neto: "), masas.porcentajeN, masas.N);
            activo.caja(QStringLiteral("AF: "), masas.porcentajeAF, masas.AF);
            const float arribaAC = activo.arriba();
            activo.caja(QStringLiteral("AC: "), masas.porcentajeAC, masas.AC);
            const float fondo = activo.arriba();

            financiacion.caja(QStringLiteral("I. Distri.: "), masas.porcentajeIdve, masas.Idve);
            financiacion.caja(QStringLiteral("Provisiones: "), masas.porcentajePryg, masas.Pryg);
            financiacion.caja(QStringLiteral("Acreedores L.P.: "), masas.porcentajePF, masas.PF);
            const float arribaPC = financiacion.arriba();
            financiacion.caja(QStringLiteral("PC: "), masas.porcentajePC, masas.PC);

            banda(VD, azar, arribaAC, arribaPC, porcentajeCC, CC, common::FillStyle::DownwardDiagonal,
                  &avisos);

            // fondo includes the top margin: 120 % of assets ends at 12.5 cm, and the drawing is
            // made 7087.5 twips high. Past the limit, about 56.4 cm, it becomes a 10 cm square,
            // with the warning and a false result. The frame is drawn either way.
            const float fondoTwips = fondo * TwipsPorCm;
            if (fondoTwips > LimiteColumna) {
                VD.setDrawingSize(5670.0, 5670.0);
                resultado = false;
                avisar(avisos, AvisoEstructura);
            } else {
                VD.setDrawingSize(8505.0, fondoTwips);
            }
        }

        const QString titulo = QStringLiteral("Gráfico de Capital Circulante de la Empresa: ' ")
            + NombreEmpresaGrafico + QStringLiteral(" '") + QStringLiteral(" del año ") + AnoEmpresaGrafico;
        MarcoGraficoCapitalCirculante(VD, azar, titulo, &avisos);
    });
    return resultado;
}

void Recuadro(common::DrawingSurface &VD, common::UniformSource &azar, float izquierda, float arriba,
              float ancho, float alto, qint16 esquinaAncho, qint16 esquinaAlto, QString &texto,
              const QString &fuente, qint16 puntos, common::FillStyle estilo, bool ajustar,
              common::OleColor colorTexto, common::MessageService *mensajes,
              std::optional<std::pair<float, float>> franja)
{
    common::MessageService &avisos = servicio(mensajes);
    try {
        // An empty box leaves the surface and texto untouched and takes no colour from azar.
        if (ancho == 0.0f || alto == 0.0f)
            return;
        const qsizetype almohadilla = texto.indexOf(QLatin1Char('#'));
        QString primera = texto;
        QString segunda;
        if (almohadilla >= 0) {
            primera = texto.left(almohadilla);
            segunda = texto.mid(almohadilla + 1);
            // This is the caller's string: it comes back with the first line only, so callers pass
            // one they can lose.
            texto = primera;
        }
        bool haySegunda = almohadilla >= 0;

        VD.setTextColor(colorTexto);
        VD.setFillStyle(estilo);
        // Separate statements fix the order of the three samples; C++ leaves the evaluation order
        // of function arguments open, and the same sequence could then give different colours.
        const qint32 rojo = componente(azar);
        const qint32 verde = componente(azar);
        const qint32 azul = componente(azar);
        VD.setFillColor(common::rgbColor(rojo, verde, azul));

        const float izquierdaTw = izquierda * TwipsPorCm;
        const float arribaTw = arriba * TwipsPorCm;
        const float anchoTw = ancho * TwipsPorCm;
        const float altoTw = alto * TwipsPorCm;
        VD.drawRectangle(izquierdaTw, arribaTw, (izquierda + ancho) * TwipsPorCm,
                         (arriba + alto) * TwipsPorCm, esquinaAncho, esquinaAlto);

        VD.setFontName(fuente);
        VD.setFontBold(false);
        VD.setFontItalic(false);
        // The label's room: the box, or the part of it the caller gave.
        const double salaArribaTw = (franja ? franja->first : arriba) * TwipsPorCm;
        const double salaAltoTw = (franja ? franja->second : alto) * TwipsPorCm;
        double tamano = 0.0;
        const auto unir = [&] {
            primera = primera + QStringLiteral(" : ") + segunda;
            segunda.clear();
            haySegunda = false;
        };
        if (ajustar) {
            // The largest size, down in steps of 10 twips, at which `lineas`
            // lines as high as `linea` take 80 % of the room's height and
            // `linea` 80 % of its width.
            const auto mayor = [&](const QString &linea, int lineas) {
                // For a 5 cm column (2835 twips) the search starts at 425.25, then 415.25 and so
                // on. After 5.25 another step would be negative, so it ends at 0.
                double t = 0.15 * anchoTw;
                VD.setFontSize(t);
                while (VD.textWidth(linea) > 0.8 * anchoTw || lineas * VD.textHeight(linea) > 0.8 * salaAltoTw) {
                    if (t - 10.0 < 0.0) {
                        t = 0.0;
                        break;
                    }
                    t -= 10.0;
                    VD.setFontSize(t);
                }
                return t;
            };
            tamano = mayor(primera, haySegunda ? 2 : 1);
            // A room too low for two lines at that size: one line when it
            // can be larger.
            if (haySegunda) {
                // The joined text is wider, so it wins only where height was the limit. On a tie
                // the two lines stay.
                const double unida = mayor(primera + QStringLiteral(" : ") + segunda, 1);
                if (unida > tamano) {
                    unir();
                    tamano = unida;
                }
            }
            // The searches leave the surface at the last size they tried, which may not be the
            // chosen one.
            VD.setFontSize(tamano);
        } else {
            // A point is 20 twips: 15 points give 300.
            tamano = puntos * 20.0;
            VD.setFontSize(tamano);
        }

        const double x = (izquierda + ancho / 2.0f) * TwipsPorCm;
        const double altoLinea = VD.textHeight(primera);
        // True for a box starting near or beyond the drawing's bottom: with a height of 5670 and a
        // line of 240, a top past 5730. Its label goes just above it, so the room's height no
        // longer limits the text.
        const bool encima = VD.drawingHeight() - altoLinea + 300.0 < arribaTw;

        // Matters for the fixed sizes: if a line is 340 high, two need 680 and a 1 cm band has
        // 567, so they are joined. The result then shrinks until it takes at most three quarters
        // of the width or the size is down to 10.
        if (haySegunda && 2.0 * VD.textHeight(primera) > salaAltoTw) {
            unir();
            while (4.0 / 3.0 * VD.textWidth(primera) > anchoTw && tamano > 10.0) {
                tamano -= 10.0;
                VD.setFontSize(tamano);
            }
        }
        // Never taller than its room.
        while (!encima && VD.textHeight(primera) > salaAltoTw && tamano > 10.0) {
            tamano -= 10.0;
            VD.setFontSize(tamano);
        }
        const double altoPrimera = VD.textHeight(primera);
        double tamanoSegunda = tamano;
        VD.setFontSize(tamanoSegunda);
        // Only the second line shrinks here, so a long amount does not make the first one smaller.
        while (4.0 / 3.0 * VD.textWidth(segunda) > anchoTw && tamanoSegunda > 10.0) {
            tamanoSegunda -= 10.0;
            VD.setFontSize(tamanoSegunda);
        }
        // The second line starts altoPrimera / 1.2 below the first, the same step used when it is
        // written; both must change together. Two lines of 240 make a block of 200 + 240 = 440.
        const double bloque = haySegunda ? altoPrimera / 1.2 + VD.textHeight(segunda) : altoPrimera;

        // Centred on the room (as high as its size), and within it.
        double y = encima ? arribaTw - altoLinea : salaArribaTw + salaAltoTw / 2.0 - tamano / 2.0;
        // With a room from 1000, 600 high, size 200 and a block of 440, centring gives 1200, but
        // the lowest start that fits is 1160, so y is 1160. The outer max makes a block taller
        // than the room start at its top.
        if (!encima)
            y = std::max(salaArribaTw, std::min(y, salaArribaTw + salaAltoTw - bloque));
        // Fitting the second line left its size on the surface.
        VD.setFontSize(tamano);
        VD.setTextPosition(x, y);
        VD.writeText(primera);
        if (haySegunda) {
            VD.setFontSize(tamanoSegunda);
            VD.setTextPosition(x, y + altoPrimera / 1.2);
            VD.writeText(segunda);
        }
    } catch (...) {
        // The error ends here, so the caller goes on with the next box.
        common::showErrorWithPrefix(avisos, QStringLiteral("Error al renderizar Recuadro: "),
                                    common::currentErrorDescription());
    }
}

void MarcoGraficoCapitalCirculante(common::DrawingSurface &VD, common::UniformSource &azar,
                                   const QString &titulo, common::MessageService *mensajes)
{
    try {
        // Adds 1 cm of width and 1.2 cm of height to the chart's current size, so the chart must
        // have its final size before this is called.
        const float ancho = float(VD.drawingWidth()) + 567.0f;
        float alto = float(VD.drawingHeight()) + 680.4f;
        VD.setDrawingSize(ancho, alto);
        if (alto > LimiteDibujo) {
            alto = 32000.0f;
            VD.setDrawingSize(ancho, alto);
            avisar(servicio(mensajes), AvisoAltura);
        }
        // The extents follow the new size to keep one unit equal to one twip.
        VD.setCoordinateExtents(0.0, 0.0, ancho, alto);
        // The frame goes over the finished chart, which a solid fill would cover.
        VD.setFillStyle(common::FillStyle::Transparent);
        VD.drawRectangle(0.0, 0.0, ancho - 50.0f, alto - 50.0f);

        QString texto = titulo;
        // The title fills the bottom strip of the frame: with alto 6350.4 it runs from 6066.9 to
        // 6300.4, ending on the frame's lower line at alto - 50.
        Recuadro(VD, azar, 0.0f, alto / TwipsPorCm - 0.5f, ancho / TwipsPorCm - 50.0f / TwipsPorCm,
                 0.5f - 50.0f / TwipsPorCm, 0, 0, texto, Fuente, 10, common::FillStyle::Solid, false,
                 common::vbBlack, mensajes);
    } catch (...) {
        // The frame is an extra: a failure leaves the chart as it is.
    }
}

} // namespace workspace::GraficosdeAnalisis
