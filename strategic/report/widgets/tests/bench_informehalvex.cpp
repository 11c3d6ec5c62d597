// Speed of halvex's whole report for the nominal fixture company with
// 10,000 experiments (or the number given) on SQLite files: from the
// dialog's acceptance to the finished document, beside its parts: the run
// (projection, stress test, statistics; the charts apart) and what lies
// beside it: the eight charts, the text blocks, the merge (multi-period
// tables, variables, zero rows), the pictures, the contents and the rest
// (the window, the closing save, the user's texts). The acceptance must run
// the engine once; the run is timed inside it, from the road's statements
// entry to the entry's end of the run.
// The real run, report window and installed content, offscreen. Built, not
// run by CTest.
#include "charts/widgets/forecastwindowwidget.h"
#include "common/messagerecorder.h"
#include "data/recordset.h"
#include "report/editortexto.h"
#include "strategic/report/widgets/caminohalvex.h"
#include "strategic/report/widgets/tests/caminofixture.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/politicasdatos.h"
#include "strategic/ui/widgets/pasograficos.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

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
        Cronometro::Tramo t(m_c);
        return m_real->dibujar(datos);
    }

private:
    std::unique_ptr<strategic::PasoGraficos> m_real;
    Cronometro &m_c;
    int &m_veces;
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
        piezas.crearPasoGraficos = [&](QWidget *) -> std::unique_ptr<strategic::PasoGraficos> {
            const common::OMiPrograma &programa = mundo.contexto().programa();
            return std::make_unique<PasoMedido>(
                std::make_unique<strategic::PasoGraficosEscenarios>(
                    strategic::PasoGraficosEscenarios::Entradas { charts::ForecastWindowWidget::instance(),
                                                                  mundo.store(), programa.LocalPath,
                                                                  programa.LocalPath_UAC }),
                graficos, corridas);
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
        std::printf("acceptance to finished document          %.1f ms\n", total.ms());
        std::printf("  run without the charts                 %.1f ms (engine runs: %d)\n", corrida,
                    corridasAceptar);
        std::printf("  beside the run                         %.1f ms\n", alLado);
        std::printf("    charts (eight, saved)                %.1f ms\n", graficosUna);
        std::printf("    text blocks                          %.1f ms\n", bloques.ms());
        std::printf("    merge (tables, variables, zero rows) %.1f ms\n", combinar.ms());
        std::printf("    pictures and page breaks             %.1f ms\n", imagenes.ms());
        std::printf("    contents                             %.1f ms\n", indice.ms());
        std::printf("    the rest (window, save, user's texts) %.1f ms\n", resto);
        std::printf("  document                               %d pages\n", paginas);
        std::printf("messages: %lld\n", qlonglong(mensajes.count()));
        std::printf("target: under 5000 ms; beside the run under 300 ms\n");
        mundo.cerrar();
        mundo.soltarBase();
    }
    testsupport::cleanupTestProcess();
    return salida;
}
