// Speed of quintara's whole valuation report for the fixture company of the
// report's test, the forecast window's 500 experiments, on SQLite files: from
// the dialog's acceptance to the finished document, beside its parts: the
// valuation (load, trend, prediction limits, Monte Carlo, results; the charts
// apart), the charts (the two forecast charts and the fourteen result charts,
// drawn and saved), the text (every section of the rules, each block appended
// into the window), the merge (variables and tables), the pictures and page
// breaks, and the contents; then the rules alone over the run's variables
// into a recording list, the median of 50 runs. The real forecast window,
// rules, report window and installed content, offscreen. Built, not run by
// CTest; on one core: taskset -c 2 bench_informequintara [runs].
#include "charts/widgets/chartviewer.h"
#include "common/messagerecorder.h"
#include "report/editortexto.h"
#include "valuation/report/widgets/tests/informefixture.h"
#include "valuation/ui/widgets/lienzovaloracion.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QApplication>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <vector>

using recorridotest::Cronometro;

namespace {

// The result charts' canvas: each chart timed from its start to its saved picture.
class LienzoMedido final : public valuation::LienzoValoracion
{
public:
    LienzoMedido(charts::ChartViewer &visor, Cronometro &c)
        : LienzoValoracion(&visor)
        , m_c(c)
    { }
    void InicializarGrafico(qint32 Alto, qint32 Ancho, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                            const QString &Fondo) override
    {
        m_inicio.start();
        LienzoValoracion::InicializarGrafico(Alto, Ancho, X1, Y1, X2, Y2, Fondo);
    }
    void GuardarGraficoPNG(const QString &fichero) override
    {
        LienzoValoracion::GuardarGraficoPNG(fichero);
        if (m_inicio.isValid())
            m_c.ns += m_inicio.nsecsElapsed();
        m_inicio.invalidate();
    }

private:
    Cronometro &m_c;
    QElapsedTimer m_inicio;
};

// The program's forecast window with its run and its charts timed.
class ValoracionMedida final : public valuation::GraficoFRM1
{
public:
    ValoracionMedida(Cronometro &valoracion, Cronometro &graficos)
        : GraficoFRM1(&valuation::GraficoFRM1::entradasDelPrograma)
        , m_valoracion(valoracion)
        , m_graficos(graficos)
        , m_lienzo(Viewer(), graficos)
    { }
    bool Calcular() override
    {
        Cronometro::Tramo t(m_valoracion);
        return GraficoFRM1::Calcular();
    }
    valuation::ChartCanvas *canvas() override { return &m_lienzo; }
    bool createChart1_Proyectados(charts::ChartViewer &Viewer, const QString &img, const QList<double> &dataX,
                                  const QList<double> &dataY, const QString &LabelsX, int experimentos,
                                  int anos) override
    {
        Cronometro::Tramo t(m_graficos);
        return GraficoFRM1::createChart1_Proyectados(Viewer, img, dataX, dataY, LabelsX, experimentos, anos);
    }
    bool createChart_Montecarlo(charts::ChartViewer &Viewer, const QString &img, const QList<double> &dataX,
                                const QList<double> &dataY, const QString &LabelsX, int experimentos,
                                int anos) override
    {
        Cronometro::Tramo t(m_graficos);
        return GraficoFRM1::createChart_Montecarlo(Viewer, img, dataX, dataY, LabelsX, experimentos, anos);
    }

private:
    Cronometro &m_valoracion;
    Cronometro &m_graficos;
    LienzoMedido m_lienzo;
};

// The real rules, timed.
class ReglasMedidas final : public workspace::RutinaTextoInforme
{
public:
    explicit ReglasMedidas(Cronometro &c)
        : m_c(c)
    { }
    void RedactarInforme(const workspace::ValoresTextoInforme &valores) override
    {
        Cronometro::Tramo t(m_c);
        m_reglas.RedactarInforme(valores);
    }

private:
    Cronometro &m_c;
    informevaloracion::Corvane2008 m_reglas;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_informequintara");
    const int veces = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 50;
    int salida = 0;
    {
        common::ScopedMessageRecorder mensajes;
        Cronometro total, valoracion, graficos, texto, combinar, imagenes, indice;
        ReglasMedidas reglas(texto);
        informetest::Quintara mundo;
        mundo.setRutina(&reglas);
        QString porque;
        bool sinServidor = false;
        if (!mundo.prepararBase(&porque, &sinServidor)
            || !mundo.abrir(&porque, QStringLiteral("Conservas del Cantábrico, S.L."),
                            { 1, 2, 3, 4, 9, 11, 23 },
                            [&] { return std::make_unique<ValoracionMedida>(valoracion, graficos); })) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
            return 1;
        }
        workspace::Empresas1 &w = mundo.ventana();
        w.setCreadorInforme([&](QWidget *owner) -> std::unique_ptr<workspace::InformeCamino> {
            std::unique_ptr<workspace::InformeCamino> real = workspace::crearInformeAnalisis(owner);
            if (!real)
                return nullptr;
            return std::make_unique<recorridotest::InformeMedido>(
                std::move(real),
                recorridotest::InformeMedido::Tiempos { &combinar, &indice, nullptr, &imagenes });
        });
        {
            Cronometro::Tramo t(total);
            mundo.aceptar();
        }
        if (w.generando() || !w.Analisis()) {
            std::fprintf(stderr, "the report did not finish: %s\n", qPrintable(mensajes.texts().join(u'|')));
            salida = 1;
        }
        workspace::InformeCamino *informe = w.Analisis();
        auto *editor = informe ? dynamic_cast<report::EditorTexto *>(informe->Texto()) : nullptr;
        const int paginas = editor ? editor->paginas() : 0;

        // The rules alone, over the same variables, into a recording list.
        std::vector<double> soloReglas;
        {
            std::unique_ptr<common::ReportVariableTable> variables = mundo.store().open(0);
            common::MemoryFindings aparte;
            informevaloracion::Corvane2008 solas({ &mensajes, &aparte, [] {
                                                  } });
            for (int i = 0; i < veces; ++i) {
                recorridotest::BloquesGrabados grabados;
                workspace::ValoresTextoInforme valores;
                valores.Objetivo = QStringLiteral("0");
                valores.variables = variables.get();
                valores.Analisisdata = &w.Analisisdata();
                valores.bloques = &grabados;
                valores.MetodoPonderacion = informetest::Quintara::datos().metodo;
                valores.trimestre = 5;
                valores.TipoActividad = 0;
                Cronometro c;
                {
                    Cronometro::Tramo t(c);
                    solas.RedactarInforme(valores);
                }
                soloReglas.push_back(c.ms());
            }
            std::sort(soloReglas.begin(), soloReglas.end());
        }
        const double otros
            = total.ms() - valoracion.ms() - texto.ms() - combinar.ms() - imagenes.ms() - indice.ms();
        std::printf("experiments                                   %d\n",
                    mundo.valoracion().Escenarios().value());
        std::printf("acceptance to finished document               %.1f ms   (target under 3000 ms)\n",
                    total.ms());
        std::printf("  valuation without the charts                %.1f ms\n",
                    valoracion.ms() - graficos.ms());
        std::printf("  charts (two forecast, result charts, saved) %.1f ms\n", graficos.ms());
        std::printf("  text (all sections into the window)         %.1f ms   (target under 20 ms)\n",
                    texto.ms());
        std::printf("  merge (variables, tables)                   %.1f ms\n", combinar.ms());
        std::printf("  pictures and page breaks                    %.1f ms\n", imagenes.ms());
        std::printf("  contents                                    %.1f ms\n", indice.ms());
        std::printf("  the rest (window, header, placeholders)     %.1f ms\n", otros);
        std::printf("  document                                    %d pages\n", paginas);
        std::printf("rules alone, recording list (median of %d)    %.3f ms\n", veces,
                    soloReglas.at(soloReglas.size() / 2));
        std::printf("messages: %lld\n", qlonglong(mensajes.count()));
        mundo.cerrar();
        mundo.soltarBase();
    }
    testsupport::cleanupTestProcess();
    return salida;
}
