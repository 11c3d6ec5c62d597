/*
 * Adds up a balance sheet from the bottom: a group's total() sums its own amounts and the total()
 * of the groups nested in it, so asking for a side recomputes the whole branch and no subtotal is
 * kept here. Amounts are added with the sign they hold. Rounding waits until the two sides, assets
 * and equity plus liabilities, are complete. Some groups handle a summing error themselves, while
 * the others let it travel up to whichever total asked for them.
 */
#include "statements/balancesituacion.h"

#include "common/vbmath.h"
#include "statements/sumas.h"

namespace statements {

double C_Inmobilizado_intangible::total() const
{
    return ceroSiError([this] {
        return suma({ Desarrollo, Concesiones, Patentes_licencias, Aplicaciones_informaticas,
                      Otro_inmovilizado_intangible });
    });
}

double c_inmovilizado_material::total() const
{
    // No error handling at this level: a VbError raised here leaves through
    // C_Activo_No_Corriente::total() and C_activo::total().
    return suma({ Terrenos_y_Construcciones, Instalaciones_tecnicas_y_otro_inmovilizado_material,
                  Inmovilizado_en_curso_y_anticipos, Otro_inmovilizado_material });
}

double C_Activo_No_Corriente::total() const
{
    return suma({ Inmovilizado_intangible.total(), Inmovilizado_material.total(),
                  Activos_por_impuesto_diferido, Inversiones_Inmobiliarias,
                  Inversiones_empresas_grupo_largo_plazo, Inversiones_financieras_largo_plazo,
                  Deudas_comerciales_no_corrientes });
}

double C_deudores_comerciales::total() const
{
    return suma({ Clientes_por_ventas, Otros_creditos, deudor_por_IVA,
                  Accionistas_Socios_por_desembolsos_exigidos, Otros_Deudores });
}

double c_Efectivo_y_otros_activos::total() const
{
    return suma({ Tesoreria, Otros_activos_liquidos_Equivalentes });
}

double C_Activo_Corriente::total() const
{
    return suma({ Deudores.total(), Efectivo_y_otros_activos.total(), Existencias,
                  Inversiones_empresas_grupo_y_asociadas_corto_plazo, Inversiones_financieras_corto_plazo,
                  Periodificaciones });
}

double C_activo::total() const
{
    // Rounded once, on the full sum: parts of 10.004 and 10.004 give 20.01, where rounding each
    // part first would give 20.00.
    return common::Round(suma({ Activo_No_Corriente.total(), Activo_Corriente.total() }), 2);
}

double C_Capital::total() const
{
    return suma({ Capitar_escriturado, Capital_no_exigido });
}

double c_ResultEjercAnterio::total() const
{
    return suma({ Remanente, Resultados_negativos_de_ejercicios_anteriores });
}

double c_Fondos_propios::total() const
{
    // Nothing is subtracted, so an interim dividend or a loss lowers the total only if it is held
    // as a negative amount.
    return suma({ Capital.total(), Prima_emision, Reservas.total(), Acciones_y_participaciones_en_patrimonio,
                  Resultados_de_ejercicios_anteriores.total(), Otras_aportaciones_socios,
                  resultado_del_ejercicio, Dividendo_a_cuenta.total() });
}

double c_Patrimonio_neto::total() const
{
    return suma({ Fondos_Propios.total(), Ajustes_patrimonio_neto, Subvenciones_donaciones_y_legados });
}

double c_Deudas_a_largo::total() const
{
    return ceroSiError([this] {
        return suma({ Deudas_con_entidades_de_credito, Otros_Pasivos_financieros,
                      Acreedores_por_arrendamiento_financiero });
    });
}

double C_Pasivo_no_corriente::total() const
{
    // Declared outside the try so that the handler can still return it: 0 if the first sum fails,
    // the first three items if the second does. With 100, 50 and 25 in those items, a failure in
    // the second sum returns 175.
    double parcial = 0.0;
    try {
        parcial = suma(
            { Provisiones_largo_plazo, Deudas_a_largo.total(), Deudas_con_empresas_grupo_largo_plazo });
        return suma({ parcial, Pasivos_impuestos_diferido, Periodificaciones_largo_plazo,
                      Acreedores_comerciales_no_corrientes, Deudas_caracteristicas_especiales_largo_plazo });
    } catch (const common::VbError &) {
        return parcial;
    }
}

double c_deudas_a_corto::total() const
{
    return ceroSiError([this] {
        return suma({ Deudas_con_entidades_de_credito, Otros_Pasivos_financieros,
                      Acreedores_arrendamiento_financiero });
    });
}

double c_Acree_comer_y_otra_cuenta::total() const
{
    // Acreedores_varios() is called inside the lambda, so an error in the tax creditors is handled
    // together with the rest of this group.
    return ceroSiError([this] { return suma({ Proveedores, Acreedores_variosN, Acreedores_varios() }); });
}

double c_Acree_comer_y_otra_cuenta::Acreedores_varios() const
{
    return suma({ Acreedores_por_IVA, Acreedores_por_impuesto_de_sociedades });
}

double c_Pasivo_corriente::total() const
{
    double parcial = 0.0;
    try {
        // The two nested groups are summed first; an error in the remaining items then keeps this
        // subtotal.
        parcial = suma({ Acreedores_comerciales.total(), Deudas_a_corto.total() });
        return suma({ parcial, Provisiones_corto_plazo, Deudas_empresas_grupo_corto_plazo, Periodificaciones,
                      Deudas_especiales_a_corto_plazo });
    } catch (const common::VbError &) {
        return parcial;
    }
}

double c_Patrimonio_neto_y_Pasivo::total() const
{
    return common::Round(
        suma({ Patrimonio_neto.total(), Pasivo_no_corriente.total(), Pasivo_corriente.total() }), 2);
}

double C_Balance_Situacion::Total_Activo()
{
    // Not const, unlike the other side's total: the helper receives the whole balance in
    // modifiable form, not just the assets.
    return statements::cuadrarPorTesoreria(*this);
}

double C_Balance_Situacion::Total_Patrimonio_neto_y_Pasivo() const
{
    return Patrimonio_neto_y_Pasivo.total();
}

} // namespace statements
