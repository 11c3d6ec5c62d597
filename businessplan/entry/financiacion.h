#pragma once

#include "common/currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace common {
class MessageService;
}

namespace loans {
class CPrestamos;
}

namespace businessplan {

// --- Investment-budget row -----------------------------------------------

// The derived columns of a budget row.
struct FilaPresupuesto
{
    double dotacion_amortizacion = 0.0; // yearly depreciation rate, percent
    double cuotaiva = 0.0; // VAT of the row
    double total = 0.0; // quantity x base + VAT
    double amortizacion_mensual = 0.0; // monthly straight-line depreciation on the base
};

// CalcularPresupuestoInversion_Fila's arithmetic: an empty period counts one
// year, an empty quantity, base or rate 0; nothing is rounded. A period of 0
// (or a value that is no number) throws common::VbError, so the caller stops
// before anything is stored.
FilaPresupuesto CalcularFilaPresupuesto(const QVariant &cantidad, const QVariant &bi, const QVariant &iva,
                                        const QVariant &periodo);

// The period after an edit, kept within the row's bounds: the upper bound is
// tested first, then the lower one on the corrected value; each correction
// adds its information message. Equal to a bound passes silently. The cell
// is read as a currency number: an empty or non-numeric cell throws
// common::VbError (type mismatch).
struct PeriodoComprobado
{
    QVariant periodo; // the value to leave in the cell
    QStringList mensajes; // "El valor no puede ser superior a " + max, then the lower bound's
};
PeriodoComprobado ComprobarPeriodo(const QVariant &periodo, const QVariant &minimo, const QVariant &maximo);

// --- Budget totals -------------------------------------------------------

struct LineaPresupuesto
{
    QVariant total;
    QVariant cuotaiva;
    QVariant amortizacion_mensual;
};

// TotalBI, TotalIVA and TotalDotacion over the rows, empty cells as 0.
struct TotalesPresupuesto
{
    bool hayFilas = false;
    double totalBI = 0.0; // sum of total, VAT included
    double totalIVA = 0.0; // -> iva_inversion
    double totalDotacion = 0.0; // -> Total_dotacion_mensual
};
TotalesPresupuesto SumarPresupuesto(const QList<LineaPresupuesto> &filas);

// --- Treasury parts ------------------------------------------------------

// Cash for the opening stock: mmp months of purchases at cost with input
// VAT, plus the safety-stock percent of them.
double TesoreriaInicialMMPP(double ventasMensuales, double margenContribucion, double ivaSoportado,
                            double mmp, double stockSeguridad);

// A sum of line values in currency, each partial sum rounded to four
// decimals; empty cells (and an empty set) count as 0.
common::Currency SumaMoneda(const QList<QVariant> &valores);

// The monthly staff part: the yearly staff cost / 12 in currency.
common::Currency PersonalMensual(common::Currency gastosSysAnual);

// Cash for the running expenses: meses x (tributos + (ssMensualTotal +
// (staff / 12 + servicios))). The yearly social security takes no part.
double TesoreriaInicialCicloExplotacion(double meses, common::Currency gastosSysAnual, double ssMensualTotal,
                                        common::Currency servicios, common::Currency tributos);

// Start-up expenses, stored on every run.
inline constexpr double GastosInicioActividad = 500.0;

// --- Funding -------------------------------------------------------------

// The terms of one plan loan; the principal is what the funding gives it.
struct CondicionesPrestamo
{
    common::Currency interesnominal; // yearly nominal rate, fraction
    float anosprestamo = 0.0f; // years
    qint32 Fraccionamiento = 12; // payments a year
    qint32 TipoPrestamo = 0; // not 0: payments at the start of each period
    common::Currency PorcentajeComisionApertura; // fraction of the principal

    static CondicionesPrestamo de(const loans::CPrestamos &prestamo);
};

struct LineaPersonal
{
    QVariant gastos_sys_anual;
    QVariant ss_mensual;
};

struct LineaGasto
{
    QVariant prorrateo_mensual_bi;
    QVariant prorrateo_mensual_iva; // services only
};

struct EntradasFinanciacion
{
    TotalesPresupuesto presupuesto;
    QList<LineaPersonal> personal;
    QList<LineaGasto> servicios;
    QList<LineaGasto> tributos;
    double ventas_mensuales = 0.0;
    double margen_contribucion = 0.0; // percent
    double iva_soportado = 0.0; // percent
    double mmp = 0.0; // months of stock
    double stock_seguridad = 0.0; // percent
    double gastos_generales = 0.0; // months of running expenses
    double deudas_financieras = 0.0; // months of loan instalments
    double fondosPropios = 0.0; // p, percent of the applications
    double financiadoProveedores = 0.0; // f, percent of the fixed assets
    CondicionesPrestamo bancario; // 'Prestamos Bancarios'
    CondicionesPrestamo proveedores; // 'Prestamo a Proveedores'
};

// The two loan rows' columns after a run.
struct PrestamoFinanciado
{
    common::Currency Principal;
    double ImporteCuota = 0.0;
    double cortoPlazo = 0.0; // capital repaid in periods 1 to 12
    double largoPlazo = 0.0; // capital pending after period 12
};

struct ResultadoFinanciacion
{
    enum class Estado {
        Financiado,
        SinPresupuesto, // only the three budget totals (all 0)
        SinPersonal, // funded and stored without staff, refused; mensaje is the warning
        NoConverge, // mensaje is the exclamation
        Error, // mensaje is the error's description
    };
    Estado estado = Estado::Financiado;
    QString mensaje;

    TotalesPresupuesto presupuesto; // TotalBI, iva_inversion, Total_dotacion_mensual
    double gastos_sys_anual_total = 0.0;
    double ss_mensual_total = 0.0;
    double aplicaciones_activo_no_corriente = 0.0; // N
    double Tesoreria_inicial_MMPP = 0.0;
    double tesoreria_inicial_Ciclo_explotacion = 0.0;
    double tesoreria_gastos_iniciales = 0.0;
    double tesoreria_inicial_pago_prestamo = 0.0;
    double total_aplicaciones_de_fondos = 0.0;
    common::Currency Fondos_Propios;
    common::Currency total_origenes;
    common::Currency fondosAjenos; // D of the last iteration
    common::Currency necesidadBancos; // Bn of the last iteration
    PrestamoFinanciado bancario;
    PrestamoFinanciado proveedores;
    int iteraciones = 0;

    bool financiado() const { return estado == Estado::Financiado; }
};

inline constexpr int MaximoIteracionesFinanciacion = 1000;

QString MensajeSinPersonal();
QString MensajeNoConverge();

// CalcularPresupuestoInversion_Totales's arithmetic, from the inputs to every
// column it writes; it reads and writes nothing. The applications and the
// sources are balanced by iterating; after MaximoIteracionesFinanciacion
// iterations, or when an amount leaves the currency range, it answers
// NoConverge. A VB error of the arithmetic (an opening commission of 100 %
// or more divides by zero) answers Error with the description. The loan
// objects report their own schedule errors to `mensajes`.
ResultadoFinanciacion CalcularFinanciacion(const EntradasFinanciacion &entradas,
                                           common::MessageService &mensajes);

} // namespace businessplan
