#include "strategic/ui/pantallacalculo.h"

#include "common/elapsedclock.h"
#include "common/xel.h"

#include <cmath>

namespace strategic {

namespace {

// Pending events run at most this often during the experiments.
constexpr qint64 IntervaloEventosMs = 50;

} // namespace

PantallaCalculo::~PantallaCalculo() = default;
PasoGraficos::~PasoGraficos() = default;

std::optional<QString> EstimacionTiempo::actualizar(int restantes, double segundos)
{
    // Whole seconds; the small margin keeps 0.3 x 10 at 3.
    const double producto = double(restantes) * segundos;
    if (!std::isfinite(producto))
        return std::nullopt;
    const qint64 estimacion = qint64(std::floor(producto + 1e-9));
    if (m_ultima != 0 && estimacion >= m_ultima)
        return std::nullopt;
    // The same estimate again (0 after 0) is the same text.
    if (estimacion != m_ultima || m_texto.isEmpty())
        m_texto = QStringLiteral("Tiempo estimado: ") + common::Xel::TextoDuracion(double(estimacion));
    m_ultima = estimacion;
    return m_texto;
}

ProgresoCalculo::ProgresoCalculo(PantallaCalculo *pantalla, common::ElapsedClock &reloj)
    : m_pantalla(pantalla)
    , m_reloj(reloj)
{ }

ProgresoCalculo::~ProgresoCalculo() = default;

void ProgresoCalculo::step(const QString &text)
{
    if (!m_pantalla)
        return;
    m_textoInferior = text;
    m_pantalla->setTextoInferior(text);
    m_pantalla->processEvents();
}

void ProgresoCalculo::processEvents()
{
    if (!m_pantalla)
        return;
    const qint64 ahora = m_reloj.nowMilliseconds();
    if (ahora - m_ultimosEventos < IntervaloEventosMs)
        return;
    m_ultimosEventos = ahora;
    m_pantalla->processEvents();
}

void ProgresoCalculo::mostProbableDone()
{
    m_marca = m_reloj.nowMilliseconds();
    if (!m_pantalla)
        return;
    m_pantalla->setTextoSuperior(QStringLiteral("Calculando Test de Stress"));
    m_ultimosEventos = m_marca;
    m_pantalla->processEvents();
}

void ProgresoCalculo::experimentDone(int i, int n)
{
    const qint64 ahora = m_reloj.nowMilliseconds();
    if (m_pantalla) {
        // The experiments left, this one included (the bar not yet advanced).
        const int restantes = n - i + 1;
        // A text the window already shows is not written again.
        const auto texto = m_estimacion.actualizar(restantes, double(ahora - m_marca) / 1000.0);
        if (texto && *texto != m_textoInferior) {
            m_textoInferior = *texto;
            m_pantalla->setTextoInferior(*texto);
        }
        // The bar is moved when the window can show it: as pending events
        // run, and at the last experiment.
        if (i == n || ahora - m_ultimosEventos >= IntervaloEventosMs)
            m_pantalla->setValor(i);
        processEvents();
    }
    m_marca = m_reloj.nowMilliseconds();
}

void ProgresoCalculo::experimentsDone()
{
    if (m_pantalla) {
        m_pantalla->setTextoSuperior(QString());
        m_textoInferior = QStringLiteral("Mostrando Datos");
        m_pantalla->setTextoInferior(m_textoInferior);
        m_pantalla->processEvents();
    }
    if (alTerminarExperimentos)
        alTerminarExperimentos();
}

void ProgresoCalculo::beforeStatistics()
{
    step(QStringLiteral("Calculando Estadísticos"));
}

void ProgresoCalculo::beforeFinalProjection()
{
    step(QStringLiteral("Calculando Proyecciones"));
}

} // namespace strategic
