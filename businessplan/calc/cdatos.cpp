#include "businessplan/calc/cdatos.h"

#include "businessplan/calc/entorno.h"
#include "businessplan/calc/lecturaplan.h"
#include "common/errortrap.h"
#include "common/messageservice.h"

namespace businessplan {

Progreso::~Progreso() = default;
RellenoTablas::~RellenoTablas() = default;

CDatos::CDatos(Entradas entradas)
    : m_entradas(std::move(entradas))
    , m_mensajes(m_entradas.mensajes)
    , m_hallazgos(m_entradas.hallazgos)
{ }

CDatos::~CDatos() = default;

bool CDatos::CargarDatos(qint64 idano, bool MostrarError)
{
    // One load, one set of statements: a failed load keeps none of an earlier one.
    Balances.reset();
    pygs.reset();
    CFIs.reset();
    m_cargado = false;
    Idano = idano;
    return common::trappedWithPrefix(
        m_mensajes, u"Error en CargarDatos: ", false,
        [&] {
            LecturaPlan plan;
            if (!plan.leer(m_entradas.programa, idano, m_mensajes, m_entradas.carpetaInstalacion))
                return false;
            cargar(plan, MostrarError);
            return true;
        },
        common::MessageIcon::Exclamation);
}

bool CDatos::CargarDatos(const LecturaPlan &plan, bool MostrarError)
{
    Balances.reset();
    pygs.reset();
    CFIs.reset();
    m_cargado = false;
    Idano = plan.idano;
    return common::trappedWithPrefix(
        m_mensajes, u"Error en CargarDatos: ", false,
        [&] {
            cargar(plan, MostrarError);
            return true;
        },
        common::MessageIcon::Exclamation);
}

void CDatos::cargar(const LecturaPlan &plan, bool MostrarError)
{
    const Entorno entorno { m_mensajes, m_hallazgos };
    const FilaPlan &fila = plan.fila;
    TasaLibreRiesgo = 3.75;
    UmbralInsolvencia = 0.10;
    autoempleo = false;
    if (fila.existe()) {
        TasaLibreRiesgo = fila.numeroODefecto(Col::tasa_libre_riesgo, 3.75);
        UmbralInsolvencia = fila.numeroODefecto(Col::porcentaje_umbral_insolvencia, 10.0) / 100.0;
        autoempleo = fila.numeroODefecto(Col::autoempleo, 0.0) != 0.0;
    }

    Balances = std::make_unique<C_Balances_Situacion>();
    pygs = std::make_unique<C_PYGs>();
    auto apertura = std::make_shared<C_Balance_Situacion>();
    apertura->Cargar_Datos(fila, plan.presupuesto);
    Balances->Add(apertura, QStringLiteral("Año 0"));
    for (int i = 1; i <= 5; ++i)
        Balances->Add(std::make_shared<C_Balance_Situacion>(), QStringLiteral("Año %1").arg(i));
    for (int i = 1; i <= 5; ++i)
        pygs->Add(std::make_shared<C_PYG>(), QStringLiteral("Año %1").arg(i));

    // A model without a plan row stops here, before any step.
    fila.valor(Col::idano);
    pygs->Cargar_ImporteNetoCifradeNegocio(plan);
    Balances->CargarExistencias(*pygs, plan);
    pygs->CargarDatos(plan, entorno);
    Balances->CargarDatos(plan, *pygs, entorno);

    CFIs = std::make_unique<C_Cashflows_indirectos>();
    for (int i = 1; i <= 6; ++i)
        CFIs->Add(std::make_shared<C_Cashflow_indirecto>(), QStringLiteral("Año %1").arg(i));
    CFIs->CargarDatos(*pygs, *Balances, MostrarError, entorno);
    m_cargado = true;
}

bool CDatos::CalcularVariables(Progreso *progreso)
{
    if (!m_cargado) {
        common::showErrorWithPrefix(m_mensajes, u"Error en CalcularVariables: ",
                                    u"no se han calculado los estados del plan.");
        return false;
    }
    return common::trappedWithPrefix(m_mensajes, u"Error en CalcularVariables: ", false, [&] {
        ListaTesoreriaInsuficiente.clear();
        ListaTesoreriaNegativa.clear();
        if (m_entradas.relleno) {
            for (int año = 1; año <= 6; ++año)
                m_entradas.relleno->RellenarTablasVariables(*this, año, progreso);
        }
        return true;
    });
}

} // namespace businessplan
