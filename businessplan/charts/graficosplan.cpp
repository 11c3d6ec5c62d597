/*
 * Draws the pictures of a business plan: four charts over the plan's years and a scorecard meter,
 * each shown in a picture sink and saved in the user's preview folder. CalcularGraficos runs them
 * in sequence, scorecard first, while moving a progress window. The four chart methods differ only
 * in their name, data source and series, which they hand to dibujar for the common work. The
 * scorecard instead builds its meter on a dial picture and merges lights, heading and diagnoses
 * onto it. Both paths store the installation folder in m_instalacion before any helper reads it to
 * find pictures.
 */
#include "businessplan/charts/graficosplan.h"

#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/cuadromando.h"
#include "businessplan/calc/graficosdatos.h"
#include "businessplan/calc/imagenesplan.h"
#include "charts/chart.h"
#include "charts/forecastwindow.h"
#include "charts/picturesink.h"
#include "charts/xelgraficoschartdirector.h"
#include "common/errortrap.h"
#include "common/reportvariables.h"
#include "common/vberror.h"
#include "common/xel.h"

#include <QDir>
#include <QFile>

#include <exception>

namespace businessplan {

void ProgresoVentana::Informacion(const QString &texto)
{
    m_ventana.Informacion(texto);
}

namespace {

using charts::Color;

// Colours are written 0xRRGGBB, so red sits in the highest of the three bytes.
constexpr Color kRojo = 0xFF0000;
constexpr Color kAmbar = 0xFFCC00;
constexpr Color kVerde = 0x54FF00;
constexpr Color kAzul = 0x0491FE;

// These folders are joined to file names by plain concatenation, so the closing backslash is
// needed: with grafico_solvencia this one gives \datoslocales\mask\gra\grafico_solvencia.png.
const QString kCarpetaMascaras = QStringLiteral("\\datoslocales\\mask\\gra\\");
const QString kCarpetaSemaforos = QStringLiteral("\\datoslocales\\mask\\gra\\semaforo\\");
const QString kCarpetaEpigrafes = QStringLiteral("\\datoslocales\\mask\\gra\\epis\\");
const QString kCuadroMando = QStringLiteral("cmivaloracion");

QString vistaPrevia(const CDatos &datos)
{
    return carpetaVistaPrevia(datos.entradas().carpetaUsuario);
}

QString imagenVistaPrevia(const CDatos &datos, QStringView nombre)
{
    return QDir(vistaPrevia(datos)).filePath(nombre.toString());
}

// A step whose failure the caller does not hear of.
template<typename F> void silencioso(F &&paso)
{
    // Whatever paso did before it threw stays done. Only exceptions derived from std::exception
    // stop here; others still reach the caller.
    try {
        paso();
    } catch (const std::exception &) { }
}

} // namespace

GraficosPlan::GraficosPlan(charts::ForecastWindow &ventana)
    : m_ventana(ventana)
{ }

// Defined where the chart headers are included, because the std::unique_ptr members need complete
// types to delete what they own.
GraficosPlan::~GraficosPlan() = default;

// --- the step -----------------------------------------------------------------------

void GraficosPlan::CalcularGraficos(CDatos &datos, common::ReportVariableTable &tabla)
{
    // No stale pictures: a chart that fails leaves none of an earlier run.
    for (QStringView nombre : ImagenesGraficos)
        QFile::remove(imagenVistaPrevia(datos, nombre));
    // QFile::remove returns false for a missing file instead of throwing, so a first run gets
    // through. The scorecard method deletes these two again for callers that run it alone.
    QFile::remove(imagenVistaPrevia(datos, ImagenCuadroMandoPng));
    QFile::remove(imagenVistaPrevia(datos, ImagenCuadroMandoBmp));

    // One trap covers the whole run: an exception that leaves a chart method skips the charts
    // after it, while pictures already saved stay on disk.
    common::trappedWithPrefix(datos.mensajes(), u"Error en CalcularGraficos: ", [&] {
        m_ventana.setProgressPosition(1);
        // Six positions serve five pictures: 1 to 5 are set before each picture is drawn and 6
        // after the last one.
        m_ventana.setProgressMaximum(6);
        m_ventana.setProgressPosition(1);
        m_ventana.show();
        common::Xel::ProcesarEventos();
        charts::PictureSink &visor = m_ventana.viewer();
        m_ventana.setProgressPosition(1);
        Garfico_CMIValoracion(datos, visor, &tabla);
        m_ventana.setProgressPosition(2);
        // The four charts share m_labelsX. Each clears and refills it, so after a full run it
        // holds the labels of the last chart.
        Grafico_Evolucion_ventas(datos, visor, m_labelsX);
        m_ventana.setProgressPosition(3);
        grafico_rentabilidades(datos, visor, m_labelsX);
        m_ventana.setProgressPosition(4);
        Grafico_Evolucion_gastos(datos, visor, m_labelsX);
        m_ventana.setProgressPosition(5);
        grafico_solvencia(datos, visor, m_labelsX);
        m_ventana.setProgressPosition(6);
    });
}

// --- the four charts ------------------------------------------------------------------

void GraficosPlan::InicializarGrafico(charts::PictureSink &Viewer, const QString &Fondo, qint32 Alto,
                                      qint32 Ancho, qint32 x1, qint32 y1)
{
    // Errors end here, so dibujar tests m_grafico before adding data and Grafico before rendering.
    silencioso([&] {
        m_grafico = std::make_unique<charts::XelGraficosChartDirector>(m_instalacion);
        m_grafico->InicializarGrafico(&Viewer, Alto, Ancho, x1, y1, 520, 173, Fondo);
    });
}

// Takes the labels as one text separated by @ and puts them on the x axis. An empty text leaves
// both the axis and m_rotulos as they were.
void GraficosPlan::RotulosX_Enumerados(const QString &Valores)
{
    silencioso([&] {
        // No pieces at all: nothing to put on the axis.
        if (Valores.isEmpty())
            return;
        QStringList piezas = Valores.split(u'@');
        // A closing @ ends the last label and does not start another: "A@B@" splits into "A", "B"
        // and an empty piece, which is dropped. Only one piece goes, so "A@@" keeps an empty
        // second label.
        if (Valores.endsWith(u'@'))
            piezas.removeLast();
        // Stored before the chart is checked, so the labels are kept even when there is no axis to
        // take them.
        m_rotulos = piezas;
        if (!m_grafico || !m_grafico->Grafico)
            throw common::VbError::objectNotSet();
        m_grafico->Grafico->xAxis().setLabels(m_rotulos);
    });
}

// The common path of the four charts. Both callbacks run before it returns, so they may capture
// the caller's locals by reference. The name picks the background picture, the unit of the y axis
// and the saved file, so changing it affects all three.
void GraficosPlan::dibujar(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX,
                           const QString &nombre, const std::function<QString()> &valores,
                           const std::function<void(charts::XelGraficosChartDirector &)> &series)
{
    // Must come before InicializarGrafico, which passes m_instalacion to the new chart.
    m_instalacion = datos.entradas().carpetaInstalacion;
    // Cleared first and filled only after the values are calculated: if valores throws, the caller
    // is left with no labels.
    LabelsX.clear();
    // Height comes before width in this call: the 100 is Alto and the 500 is Ancho.
    InicializarGrafico(Viewer, rutaImagenPlan(m_instalacion, QString(kCarpetaMascaras + nombre + u".png")),
                       100, 500, 65, 85);
    const QString texto = valores();
    LabelsX = rotulosAñosPlan();
    if (!m_grafico)
        throw common::VbError::objectNotSet();
    charts::XelGraficosChartDirector &g = *m_grafico;
    // The figures go in before series runs, since the series calls name their data by number only.
    g.AñadirDatos(texto, 0, 0);
    // Amounts in the plan's currency, returns in percent.
    g.RotulosY_Importe(nombre == u"grafico_rentabilidades" ? QStringLiteral("%") : datos.entradas().simboloMoneda);
    series(g);
    RotulosX_Enumerados(LabelsX);
    // Falls back on the caller's sink when the chart has none, as the picture is delivered through
    // g.visor below.
    if (!g.visor)
        g.visor = &Viewer;
    if (!g.Grafico)
        throw common::VbError::objectNotSet();
    const QImage picture = g.Grafico->makeImage();
    g.visor->setPicture(picture, g.Grafico->imageMap());
    // Creates missing parent folders too and succeeds if the folder exists; it has to precede the
    // save.
    QDir().mkpath(vistaPrevia(datos));
    g.GuardarGrafico(imagenVistaPrevia(datos, QString(nombre + u"_dc.png")));
}

void GraficosPlan::Grafico_Evolucion_gastos(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX)
{
    dibujar(
        datos, Viewer, LabelsX, QStringLiteral("Grafico_Evolucion_gastos"),
        [&] { return datosEvolucionGastos(datos); },
        [](charts::XelGraficosChartDirector &g) {
            // Series count from 1 and the array from 0: series 1 takes colores[0], red, and series
            // 4 takes colores[3], blue. A fifth series needs a fifth colour here.
            const Color colores[] = { kRojo, kAmbar, kVerde, kAzul };
            for (qint32 serie = 1; serie <= 4; ++serie)
                g.DibujarSerie_BarraApilada(serie, QString(), colores[serie - 1], 3, 0, false, QString(),
                                            kVerde, kRojo);
        });
}

// The chart name has a small e in "evolucion", unlike the method. It forms file names, so the
// spelling matters where the file system tells case apart.
void GraficosPlan::Grafico_Evolucion_ventas(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX)
{
    dibujar(
        datos, Viewer, LabelsX, QStringLiteral("Grafico_evolucion_ventas"),
        [&] { return datosEvolucionVentas(datos); },
        [](charts::XelGraficosChartDirector &g) {
            g.DibujarSerie_BarraApilada(1, QString(), kRojo, 1, 0, true, QString(), kVerde, kRojo);
        });
}

void GraficosPlan::grafico_rentabilidades(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX)
{
    dibujar(
        datos, Viewer, LabelsX, QStringLiteral("grafico_rentabilidades"),
        [&] { return datosRentabilidades(datos); },
        [](charts::XelGraficosChartDirector &g) {
            // The yearly returns carry their values; the average, a flat
            // line whose value the text gives, none: one label in every year
            // sat on the year's own when the two were close.
            g.DibujarSerie_Lineas(1, kRojo, kRojo, true, QStringLiteral("{value}\u00A0%"));
            g.DibujarSerie_Lineas(2, kVerde, kVerde, true, QString());
        });
}

void GraficosPlan::grafico_solvencia(CDatos &datos, charts::PictureSink &Viewer, QString &LabelsX)
{
    const QString moneda = datos.entradas().simboloMoneda;
    dibujar(
        datos, Viewer, LabelsX, QStringLiteral("grafico_solvencia"), [&] { return datosSolvencia(datos); },
        [&](charts::XelGraficosChartDirector &g) {
            // Only series 2 carries its values. The no-break space keeps the figure and the
            // currency symbol on one line.
            g.DibujarSerie_Lineas(2, kVerde, kVerde, true, QStringLiteral("{value}\u00A0") + moneda);
            g.DibujarSerie_Lineas(1, kAmbar, kAmbar, false, QString());
            g.DibujarSerie_Lineas(3, kRojo, kRojo, false, QString());
            // Neighbouring zones share a bound: green and amber meet at 1S, amber and red at 3S.
            // Moving a bound means changing two calls.
            g.Dibujar_ZonasResalte_Valores(QStringLiteral("1S"), QString(), kVerde, 150);
            g.Dibujar_ZonasResalte_Valores(QStringLiteral("3S"), QStringLiteral("1S"), kAmbar, 150);
            g.Dibujar_ZonasResalte_Valores(QString(), QStringLiteral("3S"), kRojo, 150);
        });
}

// --- the scorecard --------------------------------------------------------------------

void GraficosPlan::Garfico_CMIValoracion(CDatos &datos, common::ReportVariableTable *tabla)
{
    Garfico_CMIValoracion(datos, m_ventana.viewer(), tabla);
}

// Draws the scorecard into the given sink. A null tabla is allowed: the picture is still shown and
// saved, but no report variables are stored.
void GraficosPlan::Garfico_CMIValoracion(CDatos &datos, charts::PictureSink &visor,
                                         common::ReportVariableTable *tabla)
{
    const QString png = imagenVistaPrevia(datos, ImagenCuadroMandoPng);
    const QString bmp = imagenVistaPrevia(datos, ImagenCuadroMandoBmp);
    QFile::remove(png);
    QFile::remove(bmp);
    // Dropped before the valuation, like the two files, so a failure there leaves no meter or
    // picture of an earlier run.
    m_medidor.reset();
    m_instalacion = datos.entradas().carpetaInstalacion;
    common::trappedWithPrefix(
        datos.mensajes(), u"Error en Garfico_CMIValoracion: ",
        [&] {
            const ValoracionCuadroMando v = valorarCuadroMando(datos);
            m_medidor = std::make_unique<charts::AngularMeter>(400, 250, 0xFFFF0000, 0xFF000000, 0);
            charts::AngularMeter &m = *m_medidor;
            // One scratch area for all the small pictures: each is loaded into it and merged onto
            // the meter before the next.
            charts::DrawArea soporte;
            const QString dial = datos.autoempleo ? kCuadroMando + u'1' : kCuadroMando;
            // The dial is the bottom layer, so it is loaded before anything is merged onto the
            // area.
            m.drawArea().load(rutaImagenPlan(m_instalacion, QString(kCarpetaMascaras + dial + u".png")));
            const QString verdana = QStringLiteral("verdana");
            m.setDefaultFonts(verdana, verdana);
            // Centre at 165, 288 and radius 150. The angles run clockwise from 270, left, to 450,
            // right, so the scale covers 180 degrees: position 25 points to 315 and position 50 to
            // 360, straight up.
            m.setMeter(165, 288, 150, 270, 450);
            // Positions 0 to 100 over the half circle, ticked at the verdicts' bounds.
            m.setScale(0, 100, 25);
            // No axis line of its own: the dial picture draws the scale.
            m.setDialSettings(0, 6);
            // The dial picture writes the figures of its scale.
            m.setScaleLabels(false);
            m.addPointer(v.posicion, 0xFF3800, 0xB4B1B1);
            for (int año = 1; año <= 5; ++año)
                PonerSemaforo(año, nombreSemaforo(v.semaforos[std::size_t(año - 1)]), m.drawArea(), soporte,
                              0);
            // Used twice: as the file name of the heading picture and as the value of @epi_cmi@.
            const QString epigrafe = nombreEpigrafe(v.epigrafe);
            PonerEpigrafe(epigrafe, m.drawArea(), soporte, 0);
            PonerDiagnostico(nombreDiagnostico(v.economico), QStringLiteral("Economico"), m.drawArea(),
                             soporte, 0);
            PonerDiagnostico(nombreDiagnostico(v.financiero), QStringLiteral("Financiero"), m.drawArea(),
                             soporte, 0);
            visor.setPicture(m.makeImage(), m.imageMap());
            QDir().mkpath(vistaPrevia(datos));
            m.drawArea().out(png);
            m.drawArea().out(bmp);
            // Saving the variables needs both a table and a store. Without either, this leaves
            // only the lambda, with the picture already shown and written.
            common::ReportVariableStore *store = datos.entradas().variables;
            if (!tabla || !store)
                return;
            bool err = false;
            QString nombre = QStringLiteral("@epi_cmi@");
            QVariant valor = epigrafe;
            common::CorvaneModule::GuardarVariable(*store, nombre, valor, *tabla, err, &datos.mensajes());
            // The flag, name and value are all set again, so nothing the first call left in them
            // reaches the second.
            err = false;
            nombre = QStringLiteral("@posicion@");
            valor = v.posicion;
            common::CorvaneModule::GuardarVariable(*store, nombre, valor, *tabla, err, &datos.mensajes());
        },
        common::MessageIcon::None);
}

void GraficosPlan::PonerSemaforo(int año, const QString &color, charts::DrawArea &destino,
                                 charts::DrawArea &imagen, qint32 transparencia)
{
    // If loading throws, the merge is skipped and the rest of the scorecard goes on without this
    // light.
    silencioso([&] {
        QString fichero;
        if (color == u"Rojo")
            fichero = QStringLiteral("rojo.png");
        else if (color == u"Naranja")
            fichero = QStringLiteral("Naranja.png");
        else if (color == u"Verde")
            fichero = QStringLiteral("verde.png");
        if (!fichero.isEmpty())
            imagen.load(rutaImagenPlan(m_instalacion, QString(kCarpetaSemaforos + fichero)));
        // Lights stand 65 pixels apart in one row: year 1 at x 335, year 5 at x 595.
        destino.merge(imagen, año * 65 + 270, 124, charts::TopLeft, transparencia);
    });
}

void GraficosPlan::PonerEpigrafe(const QString &epigrafe, charts::DrawArea &destino, charts::DrawArea &imagen,
                                 qint32 transparencia)
{
    // The heading goes at the left edge, below the two diagnoses, which start at y 346.
    silencioso([&] {
        imagen.load(rutaImagenPlan(m_instalacion, QString(kCarpetaEpigrafes + epigrafe + u".png")));
        destino.merge(imagen, 0, 389, charts::TopLeft, transparencia);
    });
}

void GraficosPlan::PonerDiagnostico(const QString &diagnostico, const QString &tipo,
                                    charts::DrawArea &destino, charts::DrawArea &imagen, qint32 transparencia)
{
    silencioso([&] {
        imagen.load(rutaImagenPlan(m_instalacion, QString(kCarpetaEpigrafes + diagnostico + u".png")));
        // Exactly "Economico" goes to the left; any other tipo takes the right-hand place.
        const int x = tipo == u"Economico" ? 9 : 339;
        destino.merge(imagen, x, 346, charts::TopLeft, transparencia);
    });
}

} // namespace businessplan
