/*
 * Adds up a balance sheet from its leaf amounts, fills the opening sheet from a plan row and its
 * investment budget, and rounds and squares sheets. No total is stored: a read at the top goes
 * down the tree and sums the leaves as they stand, so a changed line shows at the next read.
 * Loading leaves the sheet unsquared. Cash is the balancing line and has to be squared last, after
 * the other lines are filled and rounded, because whatever they are off by ends up in it.
 */
#include "businessplan/calc/balancesituacion.h"

#include "businessplan/calc/lecturaplan.h"
#include "common/vbmath.h"
#include "statements/sumas.h"

namespace businessplan {

using statements::ceroSiError;
using statements::suma;

double C_Inmobilizado_intangible::total() const
{
    return ceroSiError([this] {
        return suma({ Desarrollo, Concesiones, Patentes_licencias, Aplicaciones_informaticas,
                      Otro_inmovilizado_intangible });
    });
}

double c_inmovilizado_material::total() const
{
    return suma({ Terrenos_y_Construcciones, Instalaciones_tecnicas_y_otro_inmovilizado_material,
                  Inmovilizado_en_curso_y_anticipos });
}

double C_Activo_No_Corriente::total() const
{
    // An overflow among the intangible lines arrives here as 0, but one among the material lines
    // passes on to the caller as an error.
    return suma({ Inmovilizado_intangible.total(), Inmovilizado_material.total(), Activos_por_impuesto_diferido });
}

double C_deudores_comerciales::total() const
{
    return suma({ Clientes_por_ventas, Otros_creditos, deudor_por_IVA });
}

double c_Efectivo_y_otros_activos::total() const
{
    return suma({ Tesoreria, Otros_activos_liquidos_Equivalentes });
}

double C_Activo_Corriente::total() const
{
    return suma({ Deudores.total(), Efectivo_y_otros_activos.total(), Existencias });
}

double C_activo::total() const
{
    // Half to even, unlike alCentimo: 0.125 gives 0.12 here and 0.13 there.
    return common::Round(suma({ Activo_Corriente.total(), Activo_No_Corriente.total() }), 2);
}

double c_ResultEjercAnterio::total() const
{
    // Losses are held negative, so 500 carried forward and -200 of losses give 300.
    return suma({ Remanente, Resultados_negativos_de_ejercicios_anteriores });
}

double c_Fondos_propios::total() const
{
    // The interim dividend is added as it stands, so it lowers equity only when held as a negative
    // amount.
    return suma({ Capital, Reservas.total(), Resultados_de_ejercicios_anteriores.total(), resultado_del_ejercicio,
                  Dividendo_a_cuenta.total() });
}

double c_Deudas::total() const
{
    return ceroSiError([this] { return suma({ Deudas_con_entidades_de_credito, Otros_Pasivos_financieros }); });
}

double c_Acree_comer_y_otra_cuenta::Otras_deudas_con_las_Administraciones_publicas() const
{
    return suma({ Acreedores_por_impuesto_de_sociedades, Acreedores_por_IVA });
}

double c_Acree_comer_y_otra_cuenta::total() const
{
    return ceroSiError([this] {
        // The tax subtotal is worked out inside the guarded step, so its overflow also ends as 0
        // for the whole group.
        return suma({ Proveedores, Acreedores_varios, Otras_deudas_con_las_Administraciones_publicas() });
    });
}

double c_Pasivo_corriente::total() const
{
    // Both parts already answer 0 for their own errors; this guard covers the overflow of adding
    // them together. A caller cannot tell such a 0 from an empty group.
    return ceroSiError([this] { return suma({ Deudas_a_corto.total(), Acreedores_comerciales.total() }); });
}

double c_Patrimonio_neto_y_Pasivo::total() const
{
    return common::Round(
        suma({ Patrimonio_neto.total(), Pasivo_no_corriente.total(), Pasivo_corriente.total() }), 2);
}

void C_Balance_Situacion::alCentimo()
{
    C_Activo_No_Corriente &anc = activo.Activo_No_Corriente;
    C_Activo_Corriente &ac = activo.Activo_Corriente;
    C_Inmobilizado_intangible &ii = anc.Inmovilizado_intangible;
    c_inmovilizado_material &im = anc.Inmovilizado_material;
    c_Fondos_propios &fp = Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
    c_Deudas &largo = Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo;
    c_Deudas &corto = Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
    c_Acree_comer_y_otra_cuenta &acr = Patrimonio_neto_y_Pasivo.Pasivo_corriente.Acreedores_comerciales;
    // Lists every leaf except Tesoreria. A leaf added to the tree has to be added here as well, or
    // its fraction of a cent would slip into the cash that CuadrarTesoreria works out afterwards.
    for (double *linea :
         { &ii.Desarrollo,
           &ii.Concesiones,
           &ii.Patentes_licencias,
           &ii.Aplicaciones_informaticas,
           &ii.Otro_inmovilizado_intangible,
           &im.Terrenos_y_Construcciones,
           &im.Instalaciones_tecnicas_y_otro_inmovilizado_material,
           &im.Inmovilizado_en_curso_y_anticipos,
           &anc.Activos_por_impuesto_diferido,
           &ac.Existencias,
           &ac.Deudores.Clientes_por_ventas,
           &ac.Deudores.Otros_creditos,
           &ac.Deudores.deudor_por_IVA,
           &ac.Efectivo_y_otros_activos.Otros_activos_liquidos_Equivalentes,
           &fp.Capital,
           &fp.Reservas.Legal_y_estatutarias,
           &fp.Resultados_de_ejercicios_anteriores.Remanente,
           &fp.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores,
           &fp.resultado_del_ejercicio,
           &fp.Dividendo_a_cuenta.Dividendo_a_cuenta,
           &largo.Deudas_con_entidades_de_credito,
           &largo.Otros_Pasivos_financieros,
           &corto.Deudas_con_entidades_de_credito,
           &corto.Otros_Pasivos_financieros,
           &acr.Proveedores,
           &acr.Acreedores_varios,
           &acr.Acreedores_por_IVA,
           &acr.Acreedores_por_impuesto_de_sociedades })
        *linea = common::roundToCent(*linea);
}

double C_Balance_Situacion::Total_Activo()
{
    // Not a plain read: it may change Tesoreria. With assets of 950, cash of 100 among them,
    // against 1000 on the other side, cash becomes 150 and the answer is 1000.
    return statements::cuadrarPorTesoreria(*this);
}

double C_Balance_Situacion::Total_Patrimonio_neto_y_Pasivo() const
{
    return Patrimonio_neto_y_Pasivo.total();
}

void C_Balance_Situacion::Cargar_Datos(const FilaPlan &datos, const PresupuestoInversion &presupuesto)
{
    // Leaves before the budget is looked at, so without a plan row no fixed asset is filled
    // either.
    if (!datos.existe())
        return;
    const auto importe = [&datos](Col c) { return datos.numeroODefecto(c, 0.0); };

    // Assigned, not added to, so loading again also discards any cash that Total_Activo had
    // squared.
    activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria
        = suma({ importe(Col::tesoreria_inicial_mmpp), importe(Col::tesoreria_inicial_ciclo_explotacion),
                 importe(Col::tesoreria_inicial_pago_prestamo), importe(Col::tesoreria_gastos_iniciales) });
    // The fixed-asset lines below leave the VAT out, so it has to be held here as a receivable.
    activo.Activo_Corriente.Deudores.deudor_por_IVA = importe(Col::iva_inversion);

    // The budget without its VAT, element by element.
    const auto neto = [&presupuesto](qint64 elemento) {
        // An element that is not budgeted is found as null and counts 0; one with total 1210 and
        // cuotaiva 210 gives 1000.
        const PresupuestoInversion::Elemento *e = presupuesto.buscar(elemento);
        return e ? common::vbSubtract(e->total, e->cuotaiva) : 0.0;
    };
    C_Inmobilizado_intangible &intangible = activo.Activo_No_Corriente.Inmovilizado_intangible;
    c_inmovilizado_material &material = activo.Activo_No_Corriente.Inmovilizado_material;
    // CargarAmortizaciones lowers these same lines year by year using the same element numbers, so
    // a change of grouping has to be made in both places.
    intangible.Aplicaciones_informaticas = neto(4);
    material.Terrenos_y_Construcciones = neto(6);
    double instalaciones = 0.0;
    // Elements 7 to 14 share one line: 1000 net for 7 and 500 for 9, with the rest absent, give
    // 1500.
    for (qint64 e = 7; e <= 14; ++e)
        instalaciones = common::vbAdd(instalaciones, neto(e));
    material.Instalaciones_tecnicas_y_otro_inmovilizado_material = instalaciones;
    intangible.Otro_inmovilizado_intangible = neto(15);

    c_Fondos_propios &fondos = Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
    // CargarDatos copies this amount unchanged into every projected year.
    fondos.Capital = importe(Col::fondos_propios);
    c_Deudas &largo = Patrimonio_neto_y_Pasivo.Pasivo_no_corriente.Deudas_a_largo;
    c_Deudas &corto = Patrimonio_neto_y_Pasivo.Pasivo_corriente.Deudas_a_corto;
    // The long-term lines are the balances Cargar_prestamos starts from: 900 here with 300 falling
    // due next gives 300 short and 600 long in the first projected year.
    largo.Deudas_con_entidades_de_credito = importe(Col::prestamos_largo_plazo);
    largo.Otros_Pasivos_financieros = importe(Col::proveedores_largo_plazo);
    corto.Deudas_con_entidades_de_credito = importe(Col::prestamos_corto_plazo);
    // Supplier loans go here and not into Proveedores, which holds the trade credit
    // CargarCobrosPagos derives from purchases.
    corto.Otros_Pasivos_financieros = importe(Col::proveedores_corto_plazo);
}

} // namespace businessplan
