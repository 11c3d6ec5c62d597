// Speed of the forecast window's unattended run of a six-year model with the
// design value of 500 scenarios, program database and report database on
// SQLite files on disk, the result charts drawn on their masks: Calcular
// from the load to the unload (the results step into the built report
// variables), the results step alone, and the result pictures (the fourteen
// of the results step and the second market chart) with their rendering
// (the chart laid out and painted for the viewer) and encoding (the PNG
// written) apart; repeated, the median and the slowest. Built, not run by
// CTest.
#include "common/programcontext.h"
#include "valuation/engine/chartcanvas.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "valuation/ui/widgets/tests/resultadosventana.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Color = valuation::ChartCanvas::Color;

// The window's canvas with its output calls timed.
class LienzoCronometrado final : public valuation::ChartCanvas
{
public:
    // The wrapped canvas is held by reference and must outlive this object.
    explicit LienzoCronometrado(valuation::ChartCanvas &base)
        : b(base)
    { }
    // Both times are nanoseconds summed over calls until main sets them back to zero. The image
    // count rises with each PNG written, not with each picture shown.
    qint64 dibujo = 0;
    qint64 codificacion = 0;
    int imagenes = 0;

    // This call and the other drawing calls pass straight through untimed, so the cost of building
    // a chart appears in the results step but not in the rendering or encoding figures.
    void InicializarGrafico(qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                            const QString &Fondo) override
    {
        b.InicializarGrafico(Alto, Ancho, X1, Y1, X2, Y2, Fondo);
    }
    void AñadirDatos(const QString &v, qint32 max, qint32 min) override { b.AñadirDatos(v, max, min); }
    void Escala(qint32 s, bool cero) override { b.Escala(s, cero); }
    void RotulosY_formato(const QString &f) override { b.RotulosY_formato(f); }
    void RotulosX_Enumerados(const QStringList &r) override { b.RotulosX_Enumerados(r); }
    void DibujarSerie_Lineas(qint32 s, Color p, Color l, bool d, const QString &f) override
    {
        b.DibujarSerie_Lineas(s, p, l, d, f);
    }
    void RotularSerie(qint32 s, const QString &n, const QStringList &f) override { b.RotularSerie(s, n, f); }
    void DibujarSerie_BarraApilada(qint32 s, const QString &n, Color c, qint32 m, qint16 p, bool pn,
                                   const QString &f, Color cp, Color cn) override
    {
        b.DibujarSerie_BarraApilada(s, n, c, m, p, pn, f, cp, cn);
    }
    void Dibujar_ZonasResalte_Valores(const QVariant &i, const QVariant &s, Color c, qint32 t) override
    {
        b.Dibujar_ZonasResalte_Valores(i, s, c, t);
    }
    double YMaxima() const override { return b.YMaxima(); }
    void setYMaxima(double v) override { b.setYMaxima(v); }
    double YMinima() const override { return b.YMinima(); }
    void setYMinima(double v) override { b.setYMinima(v); }
    void addTrendLayer(const QList<double> &x, const QList<double> &y, Color c, const QString &n, qint32 d,
                       qint32 w) override
    {
        b.addTrendLayer(x, y, c, n, d, w);
    }
    void addScatterLayer(const QList<double> &x, const QList<double> &y, qint32 s, Color f, Color e) override
    {
        b.addScatterLayer(x, y, s, f, e);
    }
    void setYAxisLinearScale(double l, double u) override { b.setYAxisLinearScale(l, u); }
    void loadFreeSurface(const QString &p) override { b.loadFreeSurface(p); }
    void mergeFreeSurface(qint32 x, qint32 y, qint32 t) override { b.mergeFreeSurface(x, y, t); }
    void newAngularMeter(qint32 w, qint32 h, Color bg, Color bo, qint32 r) override
    {
        b.newAngularMeter(w, h, bg, bo, r);
    }
    void loadMeterPicture(const QString &p) override { b.loadMeterPicture(p); }
    void setDefaultFonts(const QString &f, const QString &f1) override { b.setDefaultFonts(f, f1); }
    void setMeter(qint32 x, qint32 y, qint32 r, double s, double e) override { b.setMeter(x, y, r, s, e); }
    void dialSetting(qint32 a, qint32 s, Color c, qint32 d) override { b.dialSetting(a, s, c, d); }
    void addValueText(qint32 x, qint32 y, double v, const QString &f, const QString &s, const QString &fo,
                      double t, Color c, double a) override
    {
        b.addValueText(x, y, v, f, s, fo, t, c, a);
    }
    void addPointer(double v, Color f, Color e) override { b.addPointer(v, f, e); }
    void mostrar() override
    {
        QElapsedTimer reloj;
        reloj.start();
        b.mostrar();
        // Added after the base call returns, so a call that throws leaves the sum unchanged.
        dibujo += reloj.nsecsElapsed();
    }
    void GuardarGraficoPNG(const QString &fichero) override
    {
        QElapsedTimer reloj;
        reloj.start();
        b.GuardarGraficoPNG(fichero);
        codificacion += reloj.nsecsElapsed();
        ++imagenes;
    }

private:
    valuation::ChartCanvas &b;
};

// The window with its canvas timed and its results step timed.
class Ventana final : public valuation::GraficoFRM1
{
public:
    using GraficoFRM1::GraficoFRM1;
    // Empty until canvas() is first asked for; main reads its counters after Calcular.
    std::unique_ptr<LienzoCronometrado> lienzo;
    qint64 resultados = 0;

    valuation::ChartCanvas *canvas() override
    {
        // The qualified call reaches the base window's canvas without recursing into this
        // override. One wrapper is made and then returned each time, so that the counters of all
        // pictures in a run add up in one place.
        if (!lienzo)
            lienzo = std::make_unique<LienzoCronometrado>(*GraficoFRM1::canvas());
        return lienzo.get();
    }

protected:
    // Overriding the step lets the window's own run pass through the clock; the arguments and the
    // result go through unchanged.
    bool GuardarResultados(qint16 n, qint32 metodo, qint64 id) override
    {
        QElapsedTimer reloj;
        reloj.start();
        const bool hecho = GraficoFRM1::GuardarResultados(n, metodo, id);
        // Assigned, not added: it holds the duration of the latest call, and so needs no reset
        // between runs.
        resultados = reloj.nsecsElapsed();
        return hecho;
    }
};

// Collects one duration per run, in milliseconds, for the two figures printed at the end.
struct Serie
{
    std::vector<double> ms;
    // Turns nanoseconds into milliseconds: 2,500,000 ns is stored as 2.5.
    void add(qint64 ns) { ms.push_back(double(ns) / 1e6); }
    // Sorts the samples in place, which loses their run order. For an even count it takes the
    // upper of the two middle values: with 20 runs, index 10, the eleventh smallest. At least one
    // sample must have been added, and the same holds for peor.
    double mediana()
    {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    double peor() { return *std::max_element(ms.begin(), ms.end()); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_calcular");
    // The first argument sets the number of runs; without one there are 20.
    const int veces = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    valoraciontest::Mundo mundo;
    const valoraciontest::Modelo modelo = valoraciontest::modeloResultados();
    QString porque;
    bool sinServidor = false;
    // The results data is added only if the base fixture was prepared, and either failure leaves
    // its reason in porque for the message below.
    if (!mundo.preparar(modelo, &porque, &sinServidor)
        || !valoraciontest::completarResultados(mundo.dbPrograma(), modelo, valoraciontest::Resultados(),
                                                &porque)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
        return 1;
    }
    common::ProgramContext &contexto = common::ProgramContext::current();
    if (!valoraciontest::instalarMascarasConstruidas(contexto.programa().LocalPath)) {
        std::fprintf(stderr, "masks not written\n");
        return 1;
    }
    const auto almacen = valoraciontest::almacenResultados(mundo);
    almacen->MostrarVariablesNoEncontradas = false;
    // The context gets plain pointers to objects that belong to this function. They are declared
    // before the window, so they are destroyed after it.
    contexto.Miconexion = &mundo.programa();
    contexto.baseDatosInformes = &mundo.informes();
    contexto.variablesInformes = almacen.get();
    Ventana ventana(&valuation::GraficoFRM1::entradasDelPrograma);
    // The model is handed over once and the loop repeats Calcular on the same window, so the first
    // run also includes making the canvas wrapper.
    ventana.CargarModelo(valoraciontest::modeloVentana(modelo));
    Serie calcular, resultados, dibujo, codificacion, imagenes;
    int porEjecucion = 0;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        // A message shown during the run counts as a failure even when Calcular returns true, so a
        // run that complained never enters the figures.
        if (!ventana.Calcular() || !mundo.mensajes().texts().isEmpty()) {
            std::fprintf(stderr, "run failed: %s\n", qPrintable(mundo.mensajes().texts().join(u'|')));
            return 1;
        }
        calcular.add(reloj.nsecsElapsed());
        resultados.add(ventana.resultados);
        // Relies on Calcular having asked for the canvas, which is what creates the wrapper.
        LienzoCronometrado &l = *ventana.lienzo;
        dibujo.add(l.dibujo);
        codificacion.add(l.codificacion);
        // Summed per run, because the median of the sums is not the sum of the medians. With
        // rendering times 1, 2, 9 and encoding times 9, 1, 2 both medians are 2, yet the sums 10,
        // 3, 11 have the median 10.
        imagenes.add(l.dibujo + l.codificacion);
        // Overwritten in each pass, so the printed picture count is that of the last run.
        porEjecucion = l.imagenes;
        // The counters go back to zero here so that the next sample holds its own run alone.
        l.dibujo = l.codificacion = 0;
        l.imagenes = 0;
    }
    std::printf("valuation run of a six-year model, 500 experiments (%d runs), median / slowest:\n", veces);
    // The targets are only printed for comparison: a slower result does not change the exit code.
    std::printf("  Calcular:                         %7.1f / %7.1f ms (target 500)\n", calcular.mediana(),
                calcular.peor());
    std::printf("  results step:                     %7.1f / %7.1f ms\n", resultados.mediana(),
                resultados.peor());
    std::printf("  its %2d pictures, rendering:       %7.1f / %7.1f ms\n", porEjecucion, dibujo.mediana(),
                dibujo.peor());
    std::printf("  its %2d pictures, encoding:        %7.1f / %7.1f ms\n", porEjecucion,
                codificacion.mediana(), codificacion.peor());
    std::printf("  its %2d pictures, both:            %7.1f / %7.1f ms (target 250)\n", porEjecucion,
                imagenes.mediana(), imagenes.peor());
    return 0;
}
