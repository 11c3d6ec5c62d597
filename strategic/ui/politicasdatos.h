#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace strategic {

// --- plan type ---------------------------------------------------------------

// Positions of the plan-type list, as stored in tipoplanestrategico.
inline constexpr int PlanNormal = 0;
inline constexpr int PlanInversionMejora = 1;
inline constexpr int PlanPrestamoLiquidez = 2;

// The three texts of the list, in position order.
const QStringList &textosTipoPlan();

// What choosing a plan type does to the window.
struct EfectoTipoPlan
{
    enum class Cajas { SinCambio, Habilitadas, DeshabilitadasACero };
    // The third tab (investment and improvement data) is available.
    bool terceraPestana = false;
    // The five investment and improvement boxes.
    Cajas cajas = Cajas::SinCambio;
};
EfectoTipoPlan efectoTipoPlan(int posicion);

// The columns of the five investment and improvement boxes.
const QStringList &columnasInversion();

// --- collection and payment terms --------------------------------------------

struct PlazoCobroPago
{
    QString texto;
    int dias;
};
// "Contado" (1), "A 30 Días" (30), "A 60 Días" (60), "A 90 Días" (90).
const QList<PlazoCobroPago> &plazosCobroPago();
// The list position of a stored term: Empty and Null count as 1 ("Contado");
// any value but 1, 30, 60 and 90 gives -1 (no selection).
int posicionPlazo(const QVariant &dias);

// --- stress test -------------------------------------------------------------

// Ticking the stress test puts this many experiments in the box.
inline constexpr int ExperimentosAlMarcar = 100;
// The range of the experiments box (the statements entry's box takes the same).
inline constexpr double MinimoExperimentos = 0;
inline constexpr double MaximoExperimentos = 10000;
// The stress test follows the number of experiments: on above 1.
inline bool testStressPorExperimentos(double experimentos)
{
    return experimentos > 1;
}

// --- market analysis ---------------------------------------------------------

// The quantity change of the net turnover for one projected year, in
// percent as typed (5 is +5 %); Null for an empty box.
struct CambioCantidad
{
    QVariant minimo;
    QVariant probable;
    QVariant maximo;
};
// Years N+1, N+2, N+3.
using AnalisisMercado = std::array<CambioCantidad, 3>;

// The range a typed quantity change must fall in, in percent: sales cannot
// fall by more than all of them, and a growth above tenfold is a slip.
inline constexpr double MinimoCambioCantidad = -100;
inline constexpr double MaximoCambioCantidad = 1000;
// The refusal of a typed change that is no number inside that range.
inline QString mensajeCambioFueraDeRango()
{
    return QStringLiteral("La variación anual de las cantidades vendidas es un porcentaje de crecimiento: "
                          "escriba un valor entre -100 % y 1.000 %.");
}

// Orders the three values of one year when a box is left: the maximum not
// below the minimum (the most probable follows it), the most probable
// between them. An empty value leaves the three as they are.
void ajustarCambio(CambioCantidad &cambio);

// --- the loan ----------------------------------------------------------------

// The name of the model's loan of the strategic plan.
QString nombrePrestamoPlan();

// --- the data of the policies window -----------------------------------------

// The data side of the strategic policies window, without a window: the
// model's plan row (the recordset the boxes are bound to), its loans, its
// market analysis and the rules that write them. Errors are shown through
// the message service with the window's own texts.
class PoliticasDatos
{
public:
    PoliticasDatos(data::OConexionBasedatos &empresa, common::MessageService &mensajes);
    ~PoliticasDatos();
    PoliticasDatos(const PoliticasDatos &) = delete;
    PoliticasDatos &operator=(const PoliticasDatos &) = delete;

    // The model's plan row (made with the defaults of a new row when it has
    // none) in datos(). Throws on a database failure.
    void conectar(qint64 idano, qint64 idempresa);
    qint64 idano() const;
    qint64 idempresa() const;
    // The plan row: bound boxes write into it, guardarFila() stores it.
    data::Recordset &datos();
    // The model's loans, by name.
    data::Recordset &prestamosHipotecarios();

    // Saves the plan row's pending changes; false when it could not (the
    // reason has been shown).
    [[nodiscard]] bool guardarFila();

    // The stored plan type; a Null one becomes 1, stored and saved.
    int tipoPlanInicial();
    // The switch of a plan type: position 2 puts 0 in the five investment
    // and improvement columns; tipoplanestrategico takes the position and the
    // row is saved. What the window does is efectoTipoPlan().
    void aplicarTipoPlan(int posicion);
    // The stress-test flag into the row (saved by the next guardarFila()).
    void escribirTestStress(bool marcado);

    // Opens the loans list; a model without loans gets the default one.
    // Failures show "Error en ConectarDatosPrestamos: " (warning).
    bool ConectarDatosPrestamos();
    // Adds and saves the default loan under `nombre` (5 %, 5 years, monthly).
    // Failures show "Error en CrearPrestamo: " (warning).
    bool CrearPrestamo(const QString &nombre);
    // From the first row forward to the loan named `nombre`; false (at EOF)
    // when there is none.
    bool buscarPrestamo(const QString &nombre);
    // One look after a saved loan: the list reopened and the stored
    // instalment of the loan with that key; nothing while the loan or its
    // instalment is not there. Throws on a failure.
    std::optional<double> cuotaGuardada(qint64 idprestamo);

    // The model's market analysis, from the turnover line's projection
    // definition (fractions shown as percent); nothing when the model has
    // no such row yet. Failures show "Error en CargarAnalisisExterno: ".
    std::optional<AnalisisMercado> CargarAnalisisExterno();
    // Stores the market analysis as fractions (an empty box as 0). A model
    // without the turnover line's row gets its block's rows first, as the
    // statements' loader makes them, so that the loader finds this same row.
    // Failures show "Error en GuardarAnalisisExterno: ".
    [[nodiscard]] bool GuardarAnalisisExterno(const AnalisisMercado &analisis);

    // Unloading the window: the market analysis, the stress-test flag, then
    // the plan row. False when a save failed (the cause has been shown).
    [[nodiscard]] bool descargar(const AnalisisMercado &analisis, bool testStress);

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
