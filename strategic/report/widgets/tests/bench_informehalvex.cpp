// Speed of halvex's whole report for the nominal fixture company with
// 10,000 experiments (or the number given) on SQLite files: from the
// dialog's acceptance to the finished document, beside its parts: the run
// (projection, stress test, statistics; the charts apart), the eight charts,
// the merge (multi-period tables, variables, zero rows) and the contents.
// The real run, report window and installed content, offscreen. Built, not
// run by CTest.
#include "charts/widgets/forecastwindowwidget.h"
#include "common/messagerecorder.h"
#include "data/recordset.h"
#include "report/editortexto.h"
#include "strategic/report/widgets/caminohalvex.h"
#include "strategic/report/widgets/tests/caminofixture.h"
#include "strategic/ui/widgets/pasograficos.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using informeplan::CaminoHalvex;

namespace {

// Nanoseconds spent in the calls that a scope covers.
struct Cronometro
{
    qint64 ns = 0;
    struct Tramo
    {
        Cronometro &c;
        QElapsedTimer t;
        explicit Tramo(Cronometro &c)
            : c(c)
        {
            t.start();
        }
        ~Tramo() { c.ns += t.nsecsElapsed(); }
    };
    double ms() const { return double(ns) / 1e6; }
};

class PasoMedido final : public strategic::PasoGraficos
{
public:
    PasoMedido(std::unique_ptr<strategic::PasoGraficos> real, Cronometro &c)
        : m_real(std::move(real))
        , m_c(c)
    { }
    bool dibujar(strategic::CDatos &datos) override
    {
        Cronometro::Tramo t(m_c);
        return m_real->dibujar(datos);
    }

private:
    std::unique_ptr<strategic::PasoGraficos> m_real;
    Cronometro &m_c;
};

// The real report window, its merge and contents timed.
class InformeMedido final : public workspace::InformeCamino
{
public:
    InformeMedido(std::unique_ptr<workspace::InformeCamino> real, Cronometro &combinar, Cronometro &indice)
        : m(std::move(real))
        , m_combinar(combinar)
        , m_indice(indice)
    {
        connect(m.get(), &InformeCamino::Descargado, this, &InformeCamino::Descargado);
    }
    void mostrar(QWidget *owner) override { m->mostrar(owner); }
    void descargar() override { m->descargar(); }
    void mostrarPanel(bool v) override { m->mostrarPanel(v); }
    bool cargarCabecera(const QString &f) override { return m->cargarCabecera(f); }
    void setTipoActividad(int t) override { m->setTipoActividad(t); }
    void setTituloPeriodo(const QString &t) override { m->setTituloPeriodo(t); }
    void setIncluirGraficosEvolucion(bool i) override { m->setIncluirGraficosEvolucion(i); }
    void setNombreEmpresa(const QString &n) override { m->setNombreEmpresa(n); }
    void InsertarFotografia(const QString &p, const QString &f, qint16 x, qint16 y) override
    {
        m->InsertarFotografia(p, f, x, y);
    }
    bool reemplazar(const QString &a, const QString &b) override { return m->reemplazar(a, b); }
    bool ReemplazarTexto(const QString &a, const QString &b) override { return m->ReemplazarTexto(a, b); }
    void Combinar_Click(bool s) override
    {
        Cronometro::Tramo t(m_combinar);
        m->Combinar_Click(s);
    }
    void SaltosdePagina() override { m->SaltosdePagina(); }
    void Combinar_Finalizado(bool toc) override
    {
        Cronometro::Tramo t(m_indice);
        m->Combinar_Finalizado(toc);
    }
    void limpiarVD() override { m->limpiarVD(); }
    void setMargenes(double a, double b, double c) override { m->setMargenes(a, b, c); }
    void setMargenInferior(double i) override { m->setMargenInferior(i); }
    void CombinarVariasTablas(bool p) override
    {
        Cronometro::Tramo t(m_combinar);
        m->CombinarVariasTablas(p);
    }
    void QuitarCerosEnTablasDinamicas() override
    {
        Cronometro::Tramo t(m_combinar);
        m->QuitarCerosEnTablasDinamicas();
    }
    void IncluirTextoenInforme(qint64 e, qint64 i) override { m->IncluirTextoenInforme(e, i); }
    void setZoom(int z) override { m->setZoom(z); }
    common::DrawingSurface *VD() override { return m->VD(); }
    common::TextEditor *Texto() override { return m->Texto(); }
    common::TextEditor *TXHidden() override { return m->TXHidden(); }
    data::Recordset *TextoData() override { return m->TextoData(); }
    common::DrawingSurfaceOwner *propietarioSuperficie() override { return m->propietarioSuperficie(); }

private:
    std::unique_ptr<workspace::InformeCamino> m;
    Cronometro &m_combinar;
    Cronometro &m_indice;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_informehalvex");
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    int salida = 0;
    {
        common::ScopedMessageRecorder mensajes;
        caminotest::Halvex mundo;
        caminotest::Modelo modelo;
        modelo.experimentos = n;
        QString porque;
        bool sinServidor = false;
        if (!mundo.prepararBase(&porque, &sinServidor)
            || !mundo.abrir(modelo, caminotest::Rejilla::Instalada, &porque)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        const QString instalacion
            = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
        mundo.ejecutar(QStringLiteral("ATTACH DATABASE ? AS instalada"),
                       { QVariant(instalacion + QStringLiteral("/datos/halvexvista")) });
        mundo.ejecutar(QStringLiteral("DELETE FROM cuerpoanalisis"));
        mundo.ejecutar(QStringLiteral("DELETE FROM toc"));
        mundo.ejecutar(QStringLiteral("INSERT INTO cuerpoanalisis SELECT * FROM instalada.cuerpoanalisis"));
        mundo.ejecutar(QStringLiteral("INSERT INTO toc SELECT * FROM instalada.toc"));
        mundo.ejecutar(QStringLiteral("DETACH DATABASE instalada"));

        Cronometro total;
        Cronometro calculo;
        Cronometro graficos;
        Cronometro combinar;
        Cronometro indice;
        CaminoHalvex::Piezas piezas;
        piezas.crearPasoGraficos = [&](QWidget *) -> std::unique_ptr<strategic::PasoGraficos> {
            const common::OMiPrograma &programa = mundo.contexto().programa();
            return std::make_unique<PasoMedido>(
                std::make_unique<strategic::PasoGraficosEscenarios>(
                    strategic::PasoGraficosEscenarios::Entradas { charts::ForecastWindowWidget::instance(),
                                                                  mundo.store(), programa.LocalPath,
                                                                  programa.LocalPath_UAC }),
                graficos);
        };
        auto camino = std::make_unique<CaminoHalvex>(piezas);
        CaminoHalvex *road = camino.get();
        workspace::Empresas1 &w = mundo.ventana();
        w.setCaminoInforme(std::move(camino));
        w.setCreadorInforme([&](QWidget *owner) -> std::unique_ptr<workspace::InformeCamino> {
            std::unique_ptr<workspace::InformeCamino> real = workspace::crearInformeAnalisis(owner);
            if (!real)
                return nullptr;
            return std::make_unique<InformeMedido>(std::move(real), combinar, indice);
        });
        w.Analisisdata().open(mundo.conexion().ConexionPersistente(),
                              QStringLiteral("SELECT 1 AS idanalisis FROM empresas UNION ALL "
                                             "SELECT 2 AS idanalisis FROM empresas"));
        // The run's time: the windowless entry's share of the road.
        QString idmodelos;
        qint32 periodos = 1;
        bool evolucion = true;
        int objetivo = 1;
        QString valoradora;
        common::RandomSource::resetForTests();
        {
            Cronometro::Tramo t(total);
            w.DefinirInforme_Aceptar(idmodelos, periodos, evolucion, objetivo, valoradora);
        }
        // The run alone, again, through the road's own procedure.
        {
            Cronometro::Tramo t(calculo);
            road->CalcularPlanEstrategico(w.espacioInforme(), &road->Tdatos);
        }
        const double graficosUna = graficos.ms() / 2;
        if (w.generando() || !w.Analisis()) {
            std::fprintf(stderr, "the report did not finish: %s\n", qPrintable(mensajes.texts().join(u'|')));
            salida = 1;
        }
        const int paginas = [&] {
            workspace::InformeCamino *informe = w.Analisis();
            auto *editor = informe ? dynamic_cast<report::EditorTexto *>(informe->Texto()) : nullptr;
            return editor ? editor->paginas() : 0;
        }();
        std::printf("experiments                              %d\n", n);
        std::printf("acceptance to finished document          %.1f ms\n", total.ms());
        std::printf("  run without the charts                 %.1f ms\n", calculo.ms() - graficosUna);
        std::printf("  charts (eight, saved)                  %.1f ms\n", graficosUna);
        std::printf("  merge (tables, variables, zero rows)   %.1f ms\n", combinar.ms());
        std::printf("  contents                               %.1f ms\n", indice.ms());
        std::printf("  document                               %d pages\n", paginas);
        std::printf("messages: %lld\n", qlonglong(mensajes.count()));
        std::printf("target: under 5000 ms\n");
        mundo.cerrar();
        mundo.soltarBase();
    }
    testsupport::cleanupTestProcess();
    return salida;
}
