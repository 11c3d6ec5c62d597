// Speed of halvex's whole report for the nominal fixture company with
// 10,000 experiments (or the number given) on SQLite files: from the
// dialog's acceptance to the finished document, beside its parts: the run
// (projection, stress test, statistics; the charts apart) and what lies
// beside it: the eight charts, the text blocks, the merge (multi-period
// tables, variables, zero rows), the pictures, the contents and the rest
// (the window, the closing save, the user's texts). The acceptance must run
// the engine once; the run is timed inside it, from the road's statements
// entry to the entry's end of the run, with the time its progress screen
// takes before runProjections and within it. Given bench_run's wall time of
// the same experiments (in ms, the second argument), the run is set against it.
// The real run, report window and installed content, offscreen. Built, not
// run by CTest.
#include "charts/widgets/forecastwindowwidget.h"
#include "common/memoriaretenida.h"
#include "common/messagerecorder.h"
#include "data/recordset.h"
#include "report/editortexto.h"
#include "strategic/report/widgets/caminohalvex.h"
#include "strategic/report/widgets/tests/caminofixture.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/politicasdatos.h"
#include "strategic/ui/widgets/calculando.h"
#include "strategic/ui/widgets/pasograficos.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

using informeplan::CaminoHalvex;
using recorridotest::Cronometro;

namespace {

class PasoMedido final : public strategic::PasoGraficos
{
public:
    PasoMedido(std::unique_ptr<strategic::PasoGraficos> real, Cronometro &c, int &veces)
        : m_real(std::move(real))
        , m_c(c)
        , m_veces(veces)
    { }
    bool dibujar(strategic::CDatos &datos) override
    {
        ++m_veces;
        if (inicio)
            inicio();
        Cronometro::Tramo t(m_c);
        return m_real->dibujar(datos);
    }

    // Called as the step starts.
    std::function<void()> inicio;

private:
    std::unique_ptr<strategic::PasoGraficos> m_real;
    Cronometro &m_c;
    int &m_veces;
};

double picoMib();

// The processor time of the calling thread, in milliseconds.
double procesadorHiloMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The moments of the run as its progress screen sees them: the bar's
// maximum is set just before runProjections, and its texts mark the stress
// test, the grid's load of the most probable case, the statistics and the
// final projection.
class PantallaMedida final : public strategic::PantallaCalculo
{
public:
    PantallaMedida(std::unique_ptr<strategic::PantallaCalculo> real, const QElapsedTimer &reloj)
        : m_real(std::move(real))
        , m_reloj(reloj)
    { }
    void mostrar() override
    {
        Cronometro::Tramo t(pantalla);
        m_real->mostrar();
    }
    void ocultar() override
    {
        Cronometro::Tramo t(pantalla);
        m_real->ocultar();
    }
    void setTextoSuperior(const QString &texto) override
    {
        if (texto == QStringLiteral("Calculando Test de Stress"))
            marcar(masProbable);
        Cronometro::Tramo t(pantalla);
        m_real->setTextoSuperior(texto);
    }
    void setTextoInferior(const QString &texto) override
    {
        if (texto == QStringLiteral("Mostrando Datos"))
            marcar(experimentos);
        else if (texto == QStringLiteral("Calculando Estadísticos"))
            marcar(estadisticos);
        else if (texto == QStringLiteral("Calculando Proyecciones"))
            marcar(proyeccionFinal);
        Cronometro::Tramo t(pantalla);
        m_real->setTextoInferior(texto);
    }
    void setMaximo(int maximo) override
    {
        marcar(inicio);
        Cronometro::Tramo t(pantalla);
        m_real->setMaximo(maximo);
    }
    void setValor(int valor) override
    {
        Cronometro::Tramo t(pantalla);
        m_real->setValor(valor);
    }
    int maximo() const override { return m_real->maximo(); }
    int valor() const override { return m_real->valor(); }
    void processEvents() override
    {
        Cronometro::Tramo t(pantalla);
        m_real->processEvents();
    }

    // Milliseconds from the entry's creation; -1 until seen (the first time counts).
    double inicio = -1;
    double masProbable = -1;
    double experimentos = -1;
    double estadisticos = -1;
    double proyeccionFinal = -1;
    // The time spent in the screen: its texts, its bar, the pending events;
    // that before runProjections.
    Cronometro pantalla;
    double pantallaAntes = -1;

private:
    void marcar(double &momento)
    {
        if (momento >= 0)
            return;
        momento = double(m_reloj.nsecsElapsed()) / 1e6;
        if (&momento == &inicio) {
            procesadorInicio = procesadorHiloMs();
            pantallaAntes = pantalla.ms();
        }
    }

public:
    // The thread's processor time when the run started.
    double procesadorInicio = -1;

private:
    std::unique_ptr<strategic::PantallaCalculo> m_real;
    const QElapsedTimer &m_reloj;
};

// The peak resident memory of the process (VmHWM), in MiB; -1 unread.
double picoMib()
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_informehalvex");
    // As the program's start-up does.
    common::devolverBloquesGrandes();
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const double benchRunMs = argc > 2 ? QByteArray(argv[2]).toDouble() : 0;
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
        // The pictures the report reads (the charts' masks, the headings), as installed.
        if (!recorridotest::copiarCarpeta(instalacion + QStringLiteral("/datoslocales/mask"),
                                          mundo.contexto().programa().LocalPath
                                              + QStringLiteral("/datoslocales/mask"))) {
            std::fprintf(stderr, "fixture: the installed pictures cannot be copied\n");
            return 1;
        }

        Cronometro total;
        QElapsedTimer desdeEntrada;
        qint64 corridaNs = -1;
        Cronometro graficos;
        Cronometro combinar;
        Cronometro indice;
        Cronometro bloques;
        Cronometro imagenes;
        int corridas = 0; // the charts step closes each run
        double inicioGraficos = -1;
        double procesadorGraficos = -1;
        double picoTrasCorrida = -1;
        double pantallaCorrida = -1; // the progress screen's time within the run
        PantallaMedida *pantalla = nullptr;
        CaminoHalvex::Piezas piezas;
        piezas.crearEntrada = [&]() -> std::unique_ptr<strategic::EntradaEstados> {
            desdeEntrada.start();
            std::unique_ptr<strategic::EntradaEstados> entrada = strategic::EntradaEstados::delPrograma();
            if (entrada)
                QObject::connect(entrada.get(), &strategic::EntradaEstados::calculoEnCurso,
                                 [&](bool enCurso) {
                                     if (!enCurso && corridaNs < 0)
                                         corridaNs = desdeEntrada.nsecsElapsed();
                                 });
            return entrada;
        };
        piezas.crearPantalla = [&](QWidget *) -> std::unique_ptr<strategic::PantallaCalculo> {
            auto real = std::make_unique<strategic::Calculando>();
            real->CargarFondo(mundo.contexto().programa().LocalPath);
            auto medida = std::make_unique<PantallaMedida>(std::move(real), desdeEntrada);
            pantalla = medida.get();
            return medida;
        };
        piezas.crearPasoGraficos = [&](QWidget *) -> std::unique_ptr<strategic::PasoGraficos> {
            const common::OMiPrograma &programa = mundo.contexto().programa();
            auto paso = std::make_unique<PasoMedido>(
                std::make_unique<strategic::PasoGraficosEscenarios>(
                    strategic::PasoGraficosEscenarios::Entradas { charts::ForecastWindowWidget::instance(),
                                                                  mundo.store(), programa.LocalPath,
                                                                  programa.LocalPath_UAC }),
                graficos, corridas);
            paso->inicio = [&] {
                if (inicioGraficos < 0) {
                    inicioGraficos = double(desdeEntrada.nsecsElapsed()) / 1e6;
                    procesadorGraficos = procesadorHiloMs();
                    picoTrasCorrida = picoMib();
                    if (pantalla)
                        pantallaCorrida = pantalla->pantalla.ms() - pantalla->pantallaAntes;
                }
            };
            return paso;
        };
        auto camino = std::make_unique<CaminoHalvex>(piezas);
        workspace::Empresas1 &w = mundo.ventana();
        w.setCaminoInforme(std::move(camino));
        w.setCreadorInforme([&](QWidget *owner) -> std::unique_ptr<workspace::InformeCamino> {
            std::unique_ptr<workspace::InformeCamino> real = workspace::crearInformeAnalisis(owner);
            if (!real)
                return nullptr;
            return std::make_unique<recorridotest::InformeMedido>(
                std::move(real),
                recorridotest::InformeMedido::Tiempos { &combinar, &indice, &bloques, &imagenes });
        });
        w.Analisisdata().open(mundo.conexion().ConexionPersistente(),
                              QStringLiteral("SELECT 1 AS idanalisis FROM empresas UNION ALL "
                                             "SELECT 2 AS idanalisis FROM empresas"));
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
        const int corridasAceptar = corridas;
        const double graficosUna = graficos.ms();
        const double corrida = double(std::max<qint64>(corridaNs, 0)) / 1e6 - graficosUna;
        const double alLado = total.ms() - corrida;
        const double resto
            = alLado - graficosUna - bloques.ms() - combinar.ms() - imagenes.ms() - indice.ms();
        if (w.generando() || !w.Analisis()) {
            std::fprintf(stderr, "the report did not finish: %s\n", qPrintable(mensajes.texts().join(u'|')));
            salida = 1;
        }
        const int paginas = [&] {
            workspace::InformeCamino *informe = w.Analisis();
            auto *editor = informe ? dynamic_cast<report::EditorTexto *>(informe->Texto()) : nullptr;
            return editor ? editor->paginas() : 0;
        }();
        // halvex takes no more than its box holds.
        std::printf("experiments                              %d\n",
                    std::min(n, int(strategic::MaximoExperimentos)));
        std::printf("acceptance to finished document          %.1f ms (target under 500 ms at 10000)\n",
                    total.ms());
        std::printf("  run without the charts                 %.1f ms (engine runs: %d)\n", corrida,
                    corridasAceptar);
        if (pantalla && pantalla->inicio >= 0 && inicioGraficos >= 0) {
            const auto tramo = [](double desde, double hasta) {
                return desde >= 0 && hasta >= desde ? hasta - desde : -1.0;
            };
            std::printf("    before runProjections (entry, save)  %.1f ms\n", pantalla->inicio);
            std::printf("      of which the progress screen       %.1f ms\n", pantalla->pantallaAntes);
            std::printf(
                "    runProjections and variables         %.1f ms wall, %.1f ms processor (target within "
                "1.1 x bench_run's run of the same experiments)\n",
                inicioGraficos - pantalla->inicio, procesadorGraficos - pantalla->procesadorInicio);
            if (benchRunMs > 0)
                std::printf(
                    "      against bench_run's run            %.2f x its %.1f ms (target at most 1.10 x)\n",
                    (inicioGraficos - pantalla->inicio) / benchRunMs, benchRunMs);
            std::printf("      of which the progress screen       %.1f ms (texts, bar, pending events)\n",
                        pantallaCorrida);
            std::printf("      most probable                      %.1f ms\n",
                        tramo(pantalla->inicio, pantalla->masProbable));
            std::printf("      stress test                        %.1f ms\n",
                        tramo(pantalla->masProbable, pantalla->experimentos));
            std::printf("      grid shows the most probable case  %.1f ms\n",
                        tramo(pantalla->experimentos, pantalla->estadisticos));
            std::printf("      statistics                         %.1f ms\n",
                        tramo(pantalla->estadisticos, pantalla->proyeccionFinal));
            std::printf("      final projection, variables        %.1f ms\n",
                        tramo(pantalla->proyeccionFinal, inicioGraficos));
        }
        std::printf("  beside the run                         %.1f ms\n", alLado);
        std::printf("    charts (eight, saved)                %.1f ms\n", graficosUna);
        std::printf("    text blocks                          %.1f ms\n", bloques.ms());
        std::printf("    merge (tables, variables, zero rows) %.1f ms\n", combinar.ms());
        std::printf("    pictures and page breaks             %.1f ms\n", imagenes.ms());
        std::printf("    contents                             %.1f ms\n", indice.ms());
        std::printf("    the rest (window, save, user's texts) %.1f ms\n", resto);
        std::printf("  document                               %d pages\n", paginas);
        std::printf("messages: %lld\n", qlonglong(mensajes.count()));
        std::printf("target: beside the run under 300 ms\n");
        std::printf("peak resident memory when the run ends  %.1f MiB\n", picoTrasCorrida);
        mundo.cerrar();
        mundo.soltarBase();
    }
    std::printf("peak resident memory (VmHWM)             %.1f MiB (target at most 110 MiB)\n", picoMib());
    testsupport::cleanupTestProcess();
    return salida;
}
