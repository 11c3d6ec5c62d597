/*
 * Forwards the canvas calls of the result charts to a chart object or to an angular meter, with
 * m_esMedidor recording which of the two was begun last. A chart starts with InicializarGrafico
 * and a meter with newAngularMeter; the calls that follow fill it, and mostrar and
 * GuardarGraficoPNG put out the one selected. Starting one leaves the other alive, so series,
 * scale and layer calls still reach an existing chart object while a meter is selected. The free
 * surface is held apart from both and survives either start. Without the object it needs, a call
 * either does nothing or throws error 91, depending on the method.
 */
#include "valuation/ui/widgets/lienzovaloracion.h"

#include "charts/chart.h"
#include "charts/labelformat.h"
#include "charts/picturesink.h"
#include "charts/xelgraficoschartdirector.h"
#include "common/vberror.h"

#include <QDir>
#include <QFileInfo>

namespace valuation {

namespace {

// Returns the error instead of throwing it, so each caller writes its own throw and the path
// visibly ends there.
common::VbError sinObjeto()
{
    return common::VbError(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
}

} // namespace

// The viewer is not owned: it must stay alive for as long as charts are begun and shown through
// this canvas.
LienzoValoracion::LienzoValoracion(charts::PictureSink *visor)
    : m_visor(visor)
{ }

// Defined here because the header only forward-declares the types behind the unique_ptr members,
// and deleting them needs the complete types.
LienzoValoracion::~LienzoValoracion() = default;

// Null means nothing can be drawn on yet: no chart object was begun, or it holds no chart.
charts::BaseChart *LienzoValoracion::actual() const
{
    if (m_esMedidor)
        return m_medidor.get();
    return m_objeto ? m_objeto->Grafico.get() : nullptr;
}

charts::AngularMeter &LienzoValoracion::medidor() const
{
    // A meter that still exists from before is refused too once InicializarGrafico has begun a
    // chart after it, because the flag is tested as well as the pointer.
    if (!m_esMedidor || !m_medidor)
        throw sinObjeto();
    return *m_medidor;
}

// --- The chart object ---------------------------------------------------------

void LienzoValoracion::InicializarGrafico(qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1, qint32 X2,
                                          qint32 Y2, const QString &Fondo)
{
    // The assignment destroys the previous chart object with its chart, so a reference into the
    // old one must not be kept across this call.
    m_objeto = std::make_unique<charts::XelGraficosChartDirector>();
    m_esMedidor = false;
    m_objeto->InicializarGrafico(m_visor, Alto, Ancho, X1, Y1, X2, Y2, Fondo);
}

void LienzoValoracion::AñadirDatos(const QString &Valores, qint32 ValorMáximoY, qint32 ValorMinimoY)
{
    // Without a chart object the data is dropped quietly, unlike in RotulosY_formato, which
    // throws.
    if (m_objeto)
        m_objeto->AñadirDatos(Valores, ValorMáximoY, ValorMinimoY);
}

void LienzoValoracion::Escala(qint32 serie, bool PonerACeroSiPositivo)
{
    if (m_objeto)
        m_objeto->Escala(serie, PonerACeroSiPositivo);
}

void LienzoValoracion::RotulosY_formato(const QString &formatoRotulosY)
{
    if (!m_objeto)
        throw sinObjeto();
    m_objeto->RotulosY_formato(formatoRotulosY);
}

// The labels "2001" and "2002" are passed on as "2001@2002@", the last one closed by its own
// separator. An empty list is skipped, since it would otherwise send a lone "@".
void LienzoValoracion::RotulosX_Enumerados(const QStringList &Rotulos)
{
    // The chart object reads the labels from its "@" text.
    if (m_objeto && !Rotulos.isEmpty())
        m_objeto->RotulosX_Enumerados(Rotulos.join(u'@') + u'@');
}

void LienzoValoracion::DibujarSerie_Lineas(qint32 serie, Color ColorPunto, Color ColorLinea,
                                           bool DibujarPunto, const QString &formatoLabel)
{
    if (m_objeto)
        m_objeto->DibujarSerie_Lineas(serie, ColorPunto, ColorLinea, DibujarPunto, formatoLabel);
}

void LienzoValoracion::DibujarSerie_BarraApilada(qint32 serie, const QString &Nombre, Color ColorSerie,
                                                 qint32 Metodo, qint16 Profundidad, bool PositivoNegativo,
                                                 const QString &formatoLabel, Color ColorPositivo,
                                                 Color ColorNegativo)
{
    if (m_objeto)
        m_objeto->DibujarSerie_BarraApilada(serie, Nombre, ColorSerie, Metodo, Profundidad, PositivoNegativo,
                                            formatoLabel, ColorPositivo, ColorNegativo);
}

void LienzoValoracion::RotularSerie(qint32 serie, const QString &nombre, const QStringList &formatos)
{
    if (m_objeto)
        m_objeto->RotularSerie(serie, nombre, formatos);
}

void LienzoValoracion::Dibujar_ZonasResalte_Valores(const QVariant &inferior, const QVariant &Superior,
                                                    Color ColorZona, qint32 Transparencia)
{
    if (!m_objeto)
        throw sinObjeto();
    m_objeto->Dibujar_ZonasResalte_Valores(inferior, Superior, ColorZona, Transparencia);
}

double LienzoValoracion::YMaxima() const
{
    // Until the first chart object exists the bounds live in this class, starting at -1e12 and 0.
    // Afterwards they are read from the chart object, even while a meter is selected.
    return m_objeto ? m_objeto->YMaxima : m_yMaxima;
}

void LienzoValoracion::setYMaxima(double valor)
{
    (m_objeto ? m_objeto->YMaxima : m_yMaxima) = valor;
}

double LienzoValoracion::YMinima() const
{
    return m_objeto ? m_objeto->YMinima : m_yMinima;
}

void LienzoValoracion::setYMinima(double valor)
{
    (m_objeto ? m_objeto->YMinima : m_yMinima) = valor;
}

// --- The component, on the chart object's chart --------------------------------

void LienzoValoracion::addTrendLayer(const QList<double> &x, const QList<double> &y, Color color,
                                     const QString &name, qint32 depth, qint32 lineWidth)
{
    // Both tests are needed: the chart object can exist while its Grafico is still empty.
    if (!m_objeto || !m_objeto->Grafico)
        throw sinObjeto();
    m_objeto->Grafico->addTrendLayer(x, y, color, name, depth).setLineWidth(lineWidth);
}

void LienzoValoracion::addScatterLayer(const QList<double> &x, const QList<double> &y, qint32 size,
                                       Color fill, Color edge)
{
    if (!m_objeto || !m_objeto->Grafico)
        throw sinObjeto();
    m_objeto->Grafico->addScatterLayer(x, y, QString(), charts::Symbol::Circle, size, fill, edge);
}

void LienzoValoracion::setYAxisLinearScale(double lower, double upper)
{
    if (!m_objeto || !m_objeto->Grafico)
        throw sinObjeto();
    m_objeto->Grafico->yAxis().setLinearScale(lower, upper);
}

void LienzoValoracion::loadFreeSurface(const QString &picture)
{
    // Loading into a local first means that an exception from load leaves the earlier surface in
    // place.
    auto libre = std::make_unique<charts::DrawArea>();
    libre->load(picture);
    m_libre = std::move(libre);
}

void LienzoValoracion::mergeFreeSurface(qint32 x, qint32 y, qint32 transparency)
{
    // The target is whichever drawing was begun last, chart or meter. The surface is passed by
    // reference and kept, so it can be merged again.
    charts::BaseChart *chart = actual();
    if (!chart || !m_libre)
        throw sinObjeto();
    chart->drawArea().merge(*m_libre, x, y, charts::TopLeft, transparency);
}

// --- The meter --------------------------------------------------------------------

void LienzoValoracion::newAngularMeter(qint32 width, qint32 height, Color background, Color border,
                                       qint32 raisedEffect)
{
    // The flag changes only after the meter has been constructed; if construction throws, the
    // previous drawing stays selected.
    m_medidor = std::make_unique<charts::AngularMeter>(width, height, background, border, raisedEffect);
    m_esMedidor = true;
}

void LienzoValoracion::loadMeterPicture(const QString &picture)
{
    medidor().drawArea().load(picture);
}

void LienzoValoracion::setDefaultFonts(const QString &font, const QString &font1)
{
    medidor().setDefaultFonts(font, font1);
}

void LienzoValoracion::setMeter(qint32 x, qint32 y, qint32 radius, double startAngle, double endAngle)
{
    medidor().setMeter(x, y, radius, startAngle, endAngle);
}

void LienzoValoracion::dialSetting(qint32 first, qint32 second, Color color, qint32 fourth)
{
    // The fourth number arrives as a plain integer and is converted here to the colour that
    // addRing takes last.
    medidor().addRing(first, second, color, Color(fourth));
}

void LienzoValoracion::addValueText(qint32 x, qint32 y, double value, const QString &format,
                                    const QString &suffix, const QString &font, double size, Color color,
                                    double angle)
{
    // The suffix is joined after the value has been formatted, so its characters are not read as
    // part of the format.
    medidor().addText(x, y, charts::formatLabel(format, value) + suffix, font, size, color,
                      charts::ChartApi::center(), angle);
}

void LienzoValoracion::addPointer(double value, Color fill, Color edge)
{
    medidor().addPointer(value, fill, edge);
}

// --- Output --------------------------------------------------------------------------

void LienzoValoracion::mostrar()
{
    // A chart object received the viewer in InicializarGrafico and refreshes itself; a meter knows
    // no viewer, so its picture is made and handed over below.
    if (!m_esMedidor) {
        if (!m_objeto)
            throw sinObjeto();
        m_objeto->Refrescar();
        return;
    }
    charts::AngularMeter &m = medidor();
    // The meter is rendered even when there is no viewer; only the handing over depends on one.
    const QImage picture = m.makeImage();
    if (m_visor)
        m_visor->setPicture(picture, m.imageMap());
}

void LienzoValoracion::GuardarGraficoPNG(const QString &fichero)
{
    // Missing parent folders are created first, and existing ones are left as they are. A relative
    // name is resolved against the current directory.
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    if (m_esMedidor) {
        medidor().drawArea().outPNG(fichero);
        return;
    }
    if (m_objeto)
        m_objeto->GuardarGraficoPNG(fichero);
}

QStringList LienzoValoracion::registro() const
{
    // Before any drawing has been begun the record is an empty list, not an error.
    const charts::BaseChart *chart = actual();
    return chart ? chart->record() : QStringList();
}

} // namespace valuation
