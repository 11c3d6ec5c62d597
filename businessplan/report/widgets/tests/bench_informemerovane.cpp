// Speed of merovane's whole business-plan report for the nominal fixture
// plan on SQLite files: from the dialog's acceptance to the finished
// document, beside its parts: the load and the report variables (the fill
// and the charts apart), the report text, the tables, the descriptions and
// names, the merge (multi-period tables and variables), the pictures and the
// contents. The real calculation object, rules, tables, report window and
// installed content, offscreen. Built, not run by CTest.
#include "businessplan/report/widgets/tests/caminofixture.h"
#include "common/messagerecorder.h"
#include "report/editortexto.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

using recorridotest::Cronometro;

namespace {

// Nanoseconds since the benchmark's clock started.
QElapsedTimer g_reloj;
// Reads g_reloj, so main must start that clock before the first mark is taken.
qint64 ahora()
{
    return g_reloj.nsecsElapsed();
}

// The moments the road passes, as its windows see them (-1: not yet).
struct Marcas
{
    qint64 inicio = -1;
    // Taken just before the real window shows, so the cost of showing it counts as part of the
    // load.
    qint64 progresoVisible = -1;
    qint64 progresoOculto = -1;
    qint64 primeraSustitucion = -1; // the tables begin
    qint64 finTablas = -1; // the first description or the break-even step
    // Set by CombinarVariasTablas alone. If it is still -1 after the run, main reports that the
    // document did not finish.
    qint64 primeraCombinacion = -1;
    qint64 fin = -1;
    // Keeps the first moment and ignores later calls, so a step the road repeats can mark on each
    // pass. With m at -1, calls at 500 and 800 leave 500.
    static void poner(qint64 &m)
    {
        if (m < 0)
            m = ahora();
    }
};

// The program-wide forecast window as the road's progress window, marking
// when it is shown for the load and hidden after the variables.
class ProgresoMedido final : public charts::ForecastWindow
{
public:
    explicit ProgresoMedido(Marcas &m)
        : m_marcas(m)
    { }
    void show() override
    {
        Marcas::poner(m_marcas.progresoVisible);
        real().show();
    }
    void hide() override
    {
        real().hide();
        // Marked after the real window has hidden, so hiding it is still counted with the load and
        // not with the report text that follows.
        Marcas::poner(m_marcas.progresoOculto);
    }
    charts::PictureSink &viewer() override { return real().viewer(); }
    void setProgressMaximum(int maximum) override { real().setProgressMaximum(maximum); }
    void setProgressPosition(int position) override { real().setProgressPosition(position); }
    void Informacion(const QString &text) override { real().Informacion(text); }

private:
    static charts::ForecastWindow &real() { return charts::ForecastWindowWidget::instance(); }
    Marcas &m_marcas;
};

// Stands in for the calculation's table fill and passes the call on inside a timed stretch. It
// owns neither the real fill nor the stopwatch, so both must outlive it.
class RellenoMedido final : public businessplan::RellenoTablas
{
public:
    RellenoMedido(businessplan::RellenoTablas &real, Cronometro &c)
        : m_real(real)
        , m_c(c)
    { }
    void RellenarTablasVariables(businessplan::CDatos &datos, int año,
                                 businessplan::Progreso *progreso) override
    {
        Cronometro::Tramo t(m_c);
        m_real.RellenarTablasVariables(datos, año, progreso);
    }

private:
    businessplan::RellenoTablas &m_real;
    Cronometro &m_c;
};

// Times both chart steps on one stopwatch. main subtracts that total from the fill's, so the
// figures hold only while the charts are computed from within the fill.
class GraficosMedidos final : public businessplan::PasoGraficosPlan
{
public:
    GraficosMedidos(businessplan::PasoGraficosPlan &real, Cronometro &c)
        : m_real(real)
        , m_c(c)
    { }
    void CalcularGraficos(businessplan::CDatos &datos, common::ReportVariableTable &tabla) override
    {
        Cronometro::Tramo t(m_c);
        m_real.CalcularGraficos(datos, tabla);
    }
    void Garfico_CMIValoracion(businessplan::CDatos &datos, common::ReportVariableTable *tabla) override
    {
        Cronometro::Tramo t(m_c);
        m_real.Garfico_CMIValoracion(datos, tabla);
    }

private:
    businessplan::PasoGraficosPlan &m_real;
    Cronometro &m_c;
};

// The real report window with its parts timed and the road's moments marked.
class InformeMedido final : public workspace::InformeCamino
{
public:
    // Stopwatches shared by several calls of the report window: combinar sums three merge steps,
    // and imagenes sums the pictures and the page breaks. They live outside the window so that
    // main can still read them once the run is over.
    struct Tiempos
    {
        Cronometro bloques;
        Cronometro combinar;
        Cronometro imagenes;
        Cronometro indice;
    };
    // Takes over the real window and forwards every call to it. What the real window calls on
    // itself does not come back through this wrapper, so such inner calls are not timed a second
    // time. The times and marks are only referenced and must outlive the window.
    InformeMedido(std::unique_ptr<workspace::InformeCamino> real, Tiempos &t, Marcas &marcas)
        : m(std::move(real))
        , t(t)
        , marcas(marcas)
    {
        // The workspace is given this wrapper and not the real window, so the real window's
        // signals have to be raised again from here to reach whoever listens to the wrapper.
        connect(m.get(), &InformeCamino::Descargado, this, &InformeCamino::Descargado);
        connect(m.get(), &InformeCamino::AntesGrabarFicheroAdjuntoPDF, this,
                &InformeCamino::AntesGrabarFicheroAdjuntoPDF);
        connect(m.get(), &InformeCamino::MandarEmail, this, &InformeCamino::MandarEmail);
    }
    void mostrar(QWidget *owner) override { m->mostrar(owner); }
    void descargar() override { m->descargar(); }
    void mostrarPanel(bool v) override { m->mostrarPanel(v); }
    bool cargarCabecera(const QString &f) override { return m->cargarCabecera(f); }
    void setTipoActividad(int a) override { m->setTipoActividad(a); }
    void setTituloPeriodo(const QString &a) override { m->setTituloPeriodo(a); }
    void setIncluirGraficosEvolucion(bool i) override { m->setIncluirGraficosEvolucion(i); }
    void setNombreEmpresa(const QString &n) override { m->setNombreEmpresa(n); }
    void setAnoInforme(int ano) override { m->setAnoInforme(ano); }
    void InsertarFotografia(const QString &p, const QString &f, qint16 x, qint16 y) override
    {
        Cronometro::Tramo tramo(t.imagenes);
        m->InsertarFotografia(p, f, x, y);
    }
    bool reemplazar(const QString &a, const QString &b) override
    {
        // Replacements made before the progress window is hidden do not belong to the tables, so
        // they must not mark their start.
        if (marcas.progresoOculto >= 0)
            Marcas::poner(marcas.primeraSustitucion);
        return m->reemplazar(a, b);
    }
    bool ReemplazarTexto(const QString &a, const QString &b) override { return m->ReemplazarTexto(a, b); }
    void Combinar_Click(bool s) override
    {
        Cronometro::Tramo tramo(t.combinar);
        m->Combinar_Click(s);
    }
    void SaltosdePagina() override
    {
        Cronometro::Tramo tramo(t.imagenes);
        m->SaltosdePagina();
    }
    void Combinar_Finalizado(bool toc) override
    {
        Cronometro::Tramo tramo(t.indice);
        m->Combinar_Finalizado(toc);
    }
    void limpiarVD() override
    {
        // Clearing the drawing surface ends the tables unless an HTML text has already ended them;
        // the first of the two counts.
        Marcas::poner(marcas.finTablas);
        m->limpiarVD();
    }
    void setMargenes(double a, double b, double c) override { m->setMargenes(a, b, c); }
    void setMargenInferior(double i) override { m->setMargenInferior(i); }
    void setMargenDerecho(double d) override { m->setMargenDerecho(d); }
    void maximizar() override { m->maximizar(); }
    void CombinarVariasTablas(bool p) override
    {
        // Marked before the stopwatch starts, so the stretch for descriptions and names ends where
        // the merge time begins and the two do not overlap.
        Marcas::poner(marcas.primeraCombinacion);
        Cronometro::Tramo tramo(t.combinar);
        m->CombinarVariasTablas(p);
    }
    void QuitarCerosEnTablasDinamicas() override
    {
        Cronometro::Tramo tramo(t.combinar);
        m->QuitarCerosEnTablasDinamicas();
    }
    void IncluirTextoHtml(const QString &p, const QString &html) override
    {
        // An HTML text inserted before any table replacement cannot end the tables, hence the
        // check that they have begun.
        if (marcas.primeraSustitucion >= 0)
            Marcas::poner(marcas.finTablas);
        m->IncluirTextoHtml(p, html);
    }
    void IncluirTextoenInforme(qint64 e, qint64 i) override
    {
        // This time falls within the report text stretch, so main prints it as a detail and leaves
        // it out of the sum of the parts.
        Cronometro::Tramo tramo(t.bloques);
        m->IncluirTextoenInforme(e, i);
    }
    void setZoom(int z) override { m->setZoom(z); }
    // These accessors hand out the real window's own objects, so work done directly on them shows
    // up only in the stretches between marks, not on a stopwatch.
    common::DrawingSurface *VD() override { return m->VD(); }
    common::TextEditor *Texto() override { return m->Texto(); }
    common::TextEditor *TXHidden() override { return m->TXHidden(); }
    data::Recordset *TextoData() override { return m->TextoData(); }
    common::DrawingSurfaceOwner *propietarioSuperficie() override { return m->propietarioSuperficie(); }

private:
    std::unique_ptr<workspace::InformeCamino> m;
    Tiempos &t;
    Marcas &marcas;
};

// Milliseconds between two marks, or 0 when either was never reached. From 2,500,000 to 4,000,000
// ns gives 1.5.
double ms(qint64 desde, qint64 hasta)
{
    return desde < 0 || hasta < 0 ? 0.0 : double(hasta - desde) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    qputenv("VENNICK_TEST_ENGINE", "sqlite");
    // Qt picks its platform plugin when the QApplication is built, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_informemerovane");
    g_reloj.start();
    int salida = 0;
    {
        // The inner block makes the world and its windows go away while the application still
        // exists and before the test process is cleaned up.
        common::ScopedMessageRecorder mensajes;
        merovanetest::Merovane mundo;
        Marcas marcas;
        ProgresoMedido progreso(marcas);
        InformeMedido::Tiempos tiempos;
        Cronometro relleno;
        Cronometro graficos;
        merovanetest::Merovane::Opciones opciones;
        opciones.progreso = &progreso;
        // The workspace keeps this function and calls it during the run, so the locals it captures
        // by reference must last until the world is closed.
        opciones.creadorInforme = [&](QWidget *owner) -> std::unique_ptr<workspace::InformeCamino> {
            std::unique_ptr<workspace::InformeCamino> real = workspace::crearInformeAnalisis(owner);
            // The wrapper forwards through its pointer, so a missing window is passed on as null
            // and not wrapped.
            if (!real)
                return nullptr;
            return std::make_unique<InformeMedido>(std::move(real), tiempos, marcas);
        };
        QString porque;
        bool sinServidor = false;
        // The order matters: abrir writes its fixture rows into the database that prepararBase
        // makes.
        if (!mundo.prepararBase(&porque, &sinServidor) || !mundo.abrir(&porque, opciones)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        // Possible only after abrir, which creates the real fill and charts. Setting the timed
        // ones now is early enough, because nuevoCalculo looks them up each time it makes a
        // calculation object.
        RellenoMedido rellenoMedido(mundo.relleno(), relleno);
        GraficosMedidos graficosMedidos(mundo.graficos(), graficos);
        mundo.setRelleno(&rellenoMedido);
        mundo.setGraficos(&graficosMedidos);
        // Drops what the set-up reported, so the count printed at the end covers the run alone.
        mensajes.clear();

        marcas.inicio = ahora();
        mundo.aceptar();
        marcas.fin = ahora();
        workspace::Empresas1 &w = mundo.ventana();
        // A run counts as finished only if the workspace is idle, a report window exists and the
        // merge was reached. Otherwise the exit code becomes 1, but the figures are still printed
        // and the world is still closed.
        if (w.generando() || !w.Analisis() || marcas.primeraCombinacion < 0) {
            std::fprintf(stderr, "the report did not finish: %s\n", qPrintable(mensajes.texts().join(u'|')));
            salida = 1;
        }
        // Gives 0 pages when there is no report or its editor is of another class.
        const int paginas = [&] {
            workspace::InformeCamino *informe = w.Analisis();
            auto *editor = informe ? dynamic_cast<report::EditorTexto *>(informe->Texto()) : nullptr;
            return editor ? editor->paginas() : 0;
        }();
        const double total = ms(marcas.inicio, marcas.fin);
        const double cargaYVariables = ms(marcas.progresoVisible, marcas.progresoOculto);
        const double texto = ms(marcas.progresoOculto, marcas.primeraSustitucion);
        const double tablas = ms(marcas.primeraSustitucion, marcas.finTablas);
        const double entreMedias = ms(marcas.finTablas, marcas.primeraCombinacion);
        // Adds the consecutive stretches up to the first merge and then the stopwatches of the
        // later steps. The fill, the charts and the blocks are left out because they lie inside
        // stretches already counted.
        const double partes = cargaYVariables + texto + tablas + entreMedias + tiempos.combinar.ms()
            + tiempos.imagenes.ms() + tiempos.indice.ms();
        std::printf("acceptance to finished document          %.1f ms\n", total);
        std::printf("  load and report variables              %.1f ms\n", cargaYVariables);
        // Nested times are separated by subtraction: with 900 ms in all, 500 in the fill and 300
        // in the charts, this prints 400 for the load, 200 for the fill and 300 for the charts.
        std::printf("    the load (the plan's statements)     %.1f ms\n", cargaYVariables - relleno.ms());
        std::printf("    the fill of the six years            %.1f ms\n", relleno.ms() - graficos.ms());
        std::printf("    the charts and the scorecard         %.1f ms\n", graficos.ms());
        std::printf("  report text (rules and blocks)         %.1f ms\n", texto);
        std::printf("    blocks appended (text and tables)    %.1f ms\n", tiempos.bloques.ms());
        std::printf("  tables                                 %.1f ms\n", tablas);
        std::printf("  descriptions, break-even, names        %.1f ms\n", entreMedias);
        std::printf("  merge (multi-period tables, variables) %.1f ms\n", tiempos.combinar.ms());
        std::printf("  pictures                               %.1f ms\n", tiempos.imagenes.ms());
        std::printf("  contents                               %.1f ms\n", tiempos.indice.ms());
        // Includes the time before the progress window appears and whatever runs between the timed
        // steps after the first merge. A stretch with a missing mark counts as 0, so its time ends
        // up here too.
        std::printf("  the rest (window, checks, events)      %.1f ms\n", total - partes);
        std::printf("  document                               %d pages\n", paginas);
        std::printf("messages: %lld%s%s\n", qlonglong(mensajes.count()), mensajes.count() ? ": " : "",
                    qPrintable(mensajes.texts().join(u'|')));
        // Printed for the reader only; the total is not compared with it and the exit code does
        // not depend on it.
        std::printf("target: under 3000 ms\n");
        // The marks, the progress window and the times were declared after the world and so are
        // destroyed before it. Closing here releases the workspace that uses them while they still
        // exist.
        mundo.cerrar();
        // Comes after cerrar, because the objects released there were set up over this database.
        mundo.soltarBase();
    }
    testsupport::cleanupTestProcess();
    return salida;
}
