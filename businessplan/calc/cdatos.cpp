/*
 * Computes the statements of one business plan and the figures drawn from them. Both CargarDatos
 * overloads pass through cargarConTrampa, which clears the previous result, and cargar, which
 * takes the plan-wide values and has construir fill the object's statements. ejecutarPipeline runs
 * the same construir on local statements, so the loaded ones stay untouched. m_cargado is set only
 * after a complete load, and CalcularVariables and RentabilidadMedia depend on it.
 */
#include "businessplan/calc/cdatos.h"

#include "businessplan/calc/entorno.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/pasograficosplan.h"
#include "common/currency.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/vberror.h"

#include <cmath>

namespace businessplan {

namespace {

const QString kSinCapital = QStringLiteral("No existe inversión en activos fijos y circulantes. Revise los "
                                           "datos introducidos en el Paso 2 (Presupuesto de Inversión).");
const QString kCapitalNegativo
    = QStringLiteral("El capital inicial del plan es negativo: no se puede calcular la rentabilidad media.");

} // namespace

QString MensajeSinPresupuesto()
{
    return QStringLiteral("No existe inversión en activos fijos y circulantes. Revise los datos introducidos en "
                          "el Paso 2 (Presupuesto de Inversión). No se puede continuar con los cálculos hasta "
                          "que no estén definidos los datos de este paso.");
}

Progreso::~Progreso() = default;
RellenoTablas::~RellenoTablas() = default;
PasoGraficosPlan::~PasoGraficosPlan() = default;

// The two filters are built from m_entradas, not from the moved parameter, so m_entradas must stay
// declared before them in the class.
CDatos::CDatos(Entradas entradas)
    : m_entradas(std::move(entradas))
    , m_mensajes(m_entradas.mensajes)
    , m_hallazgos(m_entradas.hallazgos)
{ }

CDatos::~CDatos() = default;

bool CDatos::CargarDatos(qint64 idano, bool MostrarError)
{
    return cargarConTrampa(idano, [&] {
        LecturaPlan plan;
        // A refused read ends the load without an exception; m_cargado then stays false, as after
        // an error.
        if (!plan.leer(m_entradas.programa, idano, m_mensajes, m_entradas.carpetaInstalacion))
            return false;
        cargar(plan, MostrarError);
        return true;
    });
}

bool CDatos::CargarDatos(const LecturaPlan &plan, bool MostrarError)
{
    return cargarConTrampa(plan.idano, [&] {
        cargar(plan, MostrarError);
        return true;
    });
}

bool CDatos::cargarConTrampa(qint64 idano, const std::function<bool()> &carga)
{
    // One load, one set of statements: a failed load keeps none of an earlier one.
    Balances.reset();
    pygs.reset();
    CFIs.reset();
    m_cargado = false;
    m_rentabilidad.reset();
    // Set before the load runs, so after a failure Idano names the plan that failed, not the one
    // loaded before.
    Idano = idano;
    return common::trappedWithPrefix(m_mensajes, u"Error en CargarDatos: ", false, carga,
                                     common::MessageIcon::Exclamation);
}

void CDatos::cargar(const LecturaPlan &plan, bool MostrarError)
{
    const FilaPlan &fila = plan.fila;
    TasaLibreRiesgo = 3.75;
    UmbralInsolvencia = 0.10;
    autoempleo = false;
    if (fila.existe()) {
        TasaLibreRiesgo = fila.numeroODefecto(Col::tasa_libre_riesgo, 3.75);
        // Stored in percent but kept as a fraction: a stored 25 gives 0.25.
        UmbralInsolvencia = fila.numeroODefecto(Col::porcentaje_umbral_insolvencia, 10.0) / 100.0;
        autoempleo = fila.numeroODefecto(Col::autoempleo, 0.0) != 0.0;
    }

    // The members are filled in place, so an error midway can leave some statements built;
    // m_cargado, not a non-null pointer, tells whether they are complete.
    construir(plan, MostrarError, Balances, pygs, CFIs, nullptr);
    m_cargado = true;
}

bool CDatos::ejecutarPipeline(qint64 idano, bool MostrarError, Progreso *progreso)
{
    return common::trappedWithPrefix(
        m_mensajes, u"Error en CargarDatos: ", false,
        [&] {
            if (progreso)
                progreso->Informacion(QStringLiteral("Calculando Balance de Situación"));
            LecturaPlan plan;
            if (!plan.leer(m_entradas.programa, idano, m_mensajes, m_entradas.carpetaInstalacion))
                return false;
            // Locals take the place of the members here, which keeps Balances, pygs, CFIs and the
            // cached return of the last load valid.
            std::unique_ptr<C_Balances_Situacion> balances;
            std::unique_ptr<C_PYGs> cuentas;
            std::unique_ptr<C_Cashflows_indirectos> flujos;
            construir(plan, MostrarError, balances, cuentas, flujos, progreso);
            return true;
        },
        common::MessageIcon::Exclamation);
}

void CDatos::construir(const LecturaPlan &plan, bool MostrarError,
                       std::unique_ptr<C_Balances_Situacion> &balances, std::unique_ptr<C_PYGs> &cuentas,
                       std::unique_ptr<C_Cashflows_indirectos> &flujos, Progreso *progreso)
{
    const Entorno entorno { m_mensajes, m_hallazgos };
    const FilaPlan &fila = plan.fila;
    balances = std::make_unique<C_Balances_Situacion>();
    cuentas = std::make_unique<C_PYGs>();
    auto apertura = std::make_shared<C_Balance_Situacion>();
    apertura->Cargar_Datos(fila, plan.presupuesto);
    // Positions count from 1, so the opening sheet is position 1 and the close of year n is
    // position n + 1, while the account of year n is position n.
    balances->Add(apertura, QStringLiteral("Año 0"));
    for (int i = 1; i <= 5; ++i)
        balances->Add(std::make_shared<C_Balance_Situacion>(), QStringLiteral("Año %1").arg(i));
    if (progreso)
        progreso->Informacion(QStringLiteral("Calculando Cuenta de Pérdidas y Ganancias"));
    for (int i = 1; i <= 5; ++i)
        cuentas->Add(std::make_shared<C_PYG>(), QStringLiteral("Año %1").arg(i));

    // A model without a plan row stops here, before any step.
    fila.valor(Col::idano);
    // The order matters: the inventory step is handed the accounts when they hold only their
    // turnover, and the full accounts are loaded after it.
    cuentas->Cargar_ImporteNetoCifradeNegocio(plan);
    balances->CargarExistencias(*cuentas, plan);
    cuentas->CargarDatos(plan, entorno);
    // The accounts to the cent as printed before the balance sheets take
    // their results and taxes: each result is the sum of its printed lines.
    for (int i = 1; i <= 5; ++i)
        cuentas->Item(i)->alCentimo();
    balances->CargarDatos(plan, *cuentas, entorno);

    if (progreso)
        progreso->Informacion(QStringLiteral("Calculando los Cash Flows Indirectos"));
    // Statement 1 is the start-up and statement k covers plan year k - 1, so the label "Año 2"
    // here goes with the balance sheet labelled "Año 1".
    flujos = std::make_unique<C_Cashflows_indirectos>();
    for (int i = 1; i <= 6; ++i)
        flujos->Add(std::make_shared<C_Cashflow_indirecto>(), QStringLiteral("Año %1").arg(i));
    // Runs last because each statement from the second on compares two finished balance sheets and
    // reads the account between them.
    flujos->CargarDatos(*cuentas, *balances, MostrarError, entorno);
}

bool CDatos::CalcularVariables(Progreso *progreso)
{
    if (!m_cargado) {
        common::showErrorWithPrefix(m_mensajes, u"Error en CalcularVariables: ",
                                    u"no se han calculado los estados del plan.");
        return false;
    }
    return common::trappedWithPrefix(m_mensajes, u"Error en CalcularVariables: ", false, [&] {
        // Emptied even when there is no fill, in which case the call still returns true.
        ListaTesoreriaInsuficiente.clear();
        ListaTesoreriaNegativa.clear();
        if (m_entradas.relleno) {
            for (int año = 1; año <= 6; ++año)
                m_entradas.relleno->RellenarTablasVariables(*this, año, progreso);
        }
        return true;
    });
}

double CDatos::RentabilidadMedia()
{
    // This 0 is not cached, so a later successful load still gets its own rate.
    if (!m_cargado || !Balances)
        return 0.0;
    // Computed on the first request and kept until the next load resets it. A result of 0 or -100
    // is kept as well, so the capital warning is raised once per load at most.
    if (!m_rentabilidad)
        m_rentabilidad = calcularRentabilidadMedia();
    return *m_rentabilidad;
}

double CDatos::calcularRentabilidadMedia()
{
    using common::Currency;
    // Whole steps of 0.001 points; the rate is the count over 1000, so that
    // long runs gather no drift of repeated additions.
    qint64 pasos = 0;
    // Reads the running count by reference: 4565 steps are 4.565 percent.
    const auto tasa = [&pasos] {
        return double(pasos) / 1000.0;
    };
    try {
        const double capital
            = Balances->Item(1)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital;
        if (capital <= 0.0) {
            common::MessageRequest aviso;
            aviso.icon = common::MessageIcon::Exclamation;
            aviso.text = capital == 0.0 ? kSinCapital : kCapitalNegativo;
            m_mensajes.message(aviso);
            return 0.0;
        }
        // Position 6 closes year 5, five years after the opening sheet, hence the fifth power
        // below.
        const Currency fondos(
            Balances->Item(6)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.total());
        // All the capital lost: no rate above -100 brings it to nothing or below.
        if (fondos <= Currency())
            return -100.0;
        // Both sides are compared as Currency, so differences beyond its four decimals do not
        // prolong the search.
        const Currency inicial(capital);
        const auto importe = [&] {
            return Currency(capital * std::pow(1.0 + tasa() / 100.0, 5));
        };
        // Equal amounts enter neither loop and give 0.
        Currency t = inicial;
        if (inicial < fondos) {
            // The amount is taken at the current rate before the count moves, so the first pass
            // only recomputes the opening capital at rate 0. From 8000 to 10000 the amount first
            // suffices at 4.564, and the count then moves on to 4.565.
            while (t < fondos) {
                t = importe();
                ++pasos;
            }
        } else {
            // The mirror case, for own funds below the opening capital: 10000 to 8000 is reached
            // at -4.365 and returns -4.366. The loop ends because the own funds are above 0 here
            // and the amount falls to 0 as the rate nears -100.
            while (t > fondos) {
                t = importe();
                --pasos;
            }
        }
    } catch (const common::VbError &) {
        // The rate reached so far.
    }
    return tasa();
}

} // namespace businessplan
