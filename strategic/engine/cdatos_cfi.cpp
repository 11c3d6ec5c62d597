// The indirect cash-flow statements of the projected years, from the year's
// account and the changes between its balance sheet and the one before.
#include "strategic/engine/cdatos.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/vbmath.h"

#include <cmath>

namespace strategic {

// Fills the statements of positions 3 to 5 in place. Calcular_Proyecciones calls it once the
// accounts and balance sheets are final, that is after the depreciation caps, and before
// GuardarProyecciones stores the row. The int parameter is not used.
void CDatos::Calcular_CFI(qint32)
{
    using common::vbAdd;
    using common::vbSubtract;
    common::trapped(mensajes(), u"Calcular_CFI", [&] {
        for (qint16 k = 3; k <= 5; ++k) {
            statements::C_Cashflow_indirecto &F = *Estados_Financieros.CFIs.Item(k);
            const statements::C_PYG &P = *Estados_Financieros.pygs.Item(k);
            const statements::C_Balance_Situacion &B = *Estados_Financieros.Balances.Item(k);
            // Position 3 is compared with the sheet of position 2, year N, so Balances needs
            // positions 2 to 5. Both sheets are read only; the writes go through F.
            const statements::C_Balance_Situacion &B0 = *Estados_Financieros.Balances.Item(k - 1);
            const auto &OC = P.Operaciones_continuadas;
            const auto &AC = B.activo.Activo_Corriente;
            const auto &AC0 = B0.activo.Activo_Corriente;
            const auto &ANC = B.activo.Activo_No_Corriente;
            const auto &ANC0 = B0.activo.Activo_No_Corriente;
            const auto &PC = B.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
            const auto &PC0 = B0.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
            const auto &PNC = B.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
            const auto &PNC0 = B0.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
            const auto &FP = B.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
            const auto &FP0 = B0.Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios;
            // The change of an amount between the two sheets.
            const auto cambio = [](double actual, double anterior) {
                return vbSubtract(actual, anterior);
            };

            auto &A = F.A_Flujo_de_efectivo_explotacion;
            auto &ajuste = A.i2_Ajuste_del_Resultado;
            auto &capital = A.i3_Cambios_en_el_capital_corriente;
            auto &otros = A.i4_Otros_flujos_de_efectivo_de_las_actividades_de_explotacion;
            A.i1_Resultado_del_ejercicio_antes_de_impuestos = P.Resultado_antes_de_impuestos();
            // Charges are held as negative amounts, so the absolute value adds them back to the
            // result: a charge of -100 enters as +100, because no cash left for it.
            ajuste.a_Amortizacion_del_inmovilizado = std::abs(OC.Amortizacion_del_inmobilizado.total());
            // The grant is income already inside the result that brings no cash in the year, so it
            // is taken out: 30 of income enters as -30.
            ajuste.d_imputacion_subvenciones = -OC.Imputaciones_Subvenciones_inmovilizado_no_financiero;
            ajuste.g_ingresos_financieros = -std::abs(P.Ingresos_Financieros.total());
            // Negated rather than made absolute, so the sign of the total still counts: expenses
            // of -40 give +40, while a positive total would lower the figure.
            ajuste.h_Gastos_financieros = -P.Gastos_financieros.total();
            // A rise in an asset ties up cash, hence the minus sign on the asset lines: stock
            // going from 100 to 130 gives -30. The two lines after this one follow the same rule.
            capital.a_Existencias = -cambio(AC.Existencias, AC0.Existencias);
            capital.b_Deudores_y_otras_cuentas_a_cobrar = -cambio(AC.Deudores.total(), AC0.Deudores.total());
            capital.c_Otros_activos_corrientes = -cambio(AC.Periodificaciones, AC0.Periodificaciones);
            // One sum serves both sheets, so a liability added to it enters the opening and the
            // closing figure alike.
            const auto otrosCorrientes = [](const statements::c_Pasivo_corriente &pc) {
                return vbAdd(vbAdd(pc.Periodificaciones, pc.Provisiones_corto_plazo),
                             pc.Deudas_especiales_a_corto_plazo);
            };
            // Liabilities keep the sign of their change, the opposite of the assets: owing 20 more
            // at the close than at the opening is 20 of cash not yet paid.
            capital.e_otros_pasivos_corrientes = cambio(otrosCorrientes(PC), otrosCorrientes(PC0));
            // In N+1 only the suppliers and other creditors of year N are
            // compared: its tax payables count as a rise.
            capital.d_Acreedores_y_otras_cuentas_a_pagas = k == 3
                ? vbSubtract(PC.Acreedores_comerciales.total(),
                             vbAdd(PC0.Acreedores_comerciales.Proveedores,
                                   PC0.Acreedores_comerciales.Acreedores_variosN))
                : cambio(PC.Acreedores_comerciales.total(), PC0.Acreedores_comerciales.total());
            // The net long-term position, liabilities less assets. Because the assets are already
            // subtracted inside, the change is used below without a minus sign: with liabilities
            // steady at 80 and assets rising from 30 to 50, the net goes from 50 to 30 and the
            // flow is -20.
            const auto noCorrientes = [](const statements::C_Pasivo_no_corriente &pnc,
                                         const statements::C_Activo_No_Corriente &anc) {
                double x = vbAdd(pnc.Provisiones_largo_plazo, pnc.Pasivos_impuestos_diferido);
                x = vbAdd(x, pnc.Periodificaciones_largo_plazo);
                x = vbAdd(x, pnc.Acreedores_comerciales_no_corrientes);
                x = vbAdd(x, pnc.Deudas_caracteristicas_especiales_largo_plazo);
                x = vbSubtract(x, anc.Activos_por_impuesto_diferido);
                return vbSubtract(x, anc.Deudas_comerciales_no_corrientes);
            };
            capital.f_otros_activos_pasivos_no_corrientes
                = cambio(noCorrientes(PNC, ANC), noCorrientes(PNC0, ANC0));
            // Interest leaves the adjustments and comes back among the other flows.
            otros.a_Pagos_de_intereses = -ajuste.h_Gastos_financieros;
            // Reads the adjustment just written, so it must come after it. The adjustment is never
            // positive, which makes this a receipt of zero or more.
            otros.c_Cobros_intereses = -ajuste.g_ingresos_financieros;
            // Taken with the sign of the account, where ImpuestosBeneficios makes the tax on a
            // profit negative and so a payment. Tax still owed at the close is part of the
            // creditors' change above, not of this line.
            otros.d_Cobros_pagos_impuestos_beneficios = P.Impuestos_sobre_beneficios;

            auto &desinversiones = F.B_Flujo_de_efectivo_inversion.i7_Cobros_por_desinversiones;
            // A fall in the holding is cash coming in: 50 going to 20 gives +30. A rise is not
            // sent to a separate investment line here; it shows as a negative receipt, as it does
            // for the other financial assets below.
            desinversiones.a_empresas_del_grupo
                = -cambio(AC.Inversiones_empresas_grupo_y_asociadas_corto_plazo,
                          AC0.Inversiones_empresas_grupo_y_asociadas_corto_plazo);
            desinversiones.e_otros_activos_financieros
                = -cambio(AC.Inversiones_financieras_corto_plazo, AC0.Inversiones_financieras_corto_plazo);

            auto &C = F.C_Flujo_de_efectivo_financiacion;
            auto &devolucion
                = C.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero.Devolucion_y_amortizacion;
            // The short-term and long-term changes are added, so debt that merely moves from one
            // term to the other cancels: 20 leaving the long-term block and entering the
            // short-term one gives -20 + 20 = 0. New borrowing appears in this repayment line as a
            // positive amount.
            devolucion.i2_Deudas_con_entidades_de_credito
                = vbAdd(cambio(PC.Deudas_a_corto.Deudas_con_entidades_de_credito,
                               PC0.Deudas_a_corto.Deudas_con_entidades_de_credito),
                        cambio(PNC.Deudas_a_largo.Deudas_con_entidades_de_credito,
                               PNC0.Deudas_a_largo.Deudas_con_entidades_de_credito));
            devolucion.i3_deudas_con_empresas_del_grupo
                = vbAdd(cambio(PC.Deudas_empresas_grupo_corto_plazo, PC0.Deudas_empresas_grupo_corto_plazo),
                        cambio(PNC.Deudas_con_empresas_grupo_largo_plazo,
                               PNC0.Deudas_con_empresas_grupo_largo_plazo));
            // The interim dividend of year N charged to the prior years'
            // results in N+1 enters as a paid dividend and an equity
            // instrument at once, so that the financing total is unchanged.
            auto &dividendos = C.i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio;
            // The absolute value is needed because the interim dividend can be held as a negative
            // amount. The comparison is strict, so a dividend equal to the prior years' results
            // takes the other branch.
            if (k == 3
                && std::abs(FP0.Dividendo_a_cuenta.total())
                    < FP0.Resultados_de_ejercicios_anteriores.total()) {
                // With -10 held in year N and 0 in N+1 the change is +10, and the minus sign turns
                // it into a payment of -10.
                dividendos.a2_Dividendos_a_cuenta = -cambio(FP.Dividendo_a_cuenta.Dividendo_a_cuenta,
                                                            FP0.Dividendo_a_cuenta.Dividendo_a_cuenta);
                C.i09_Cobros_y_pagos_por_instrumentos_de_patrimonio.b_Amortizacion_Instrumentos_Patrimonio
                    = dividendos.a2_Dividendos_a_cuenta;
            } else {
                dividendos.a2_Dividendos_a_cuenta = 0.0;
            }
            // Takes the long-term and short-term blocks of one sheet together, so a lease
            // instalment that passes from one to the other leaves the sum as it was.
            const auto otrasDeudas
                = [](const statements::C_Pasivo_no_corriente &pnc, const statements::c_Pasivo_corriente &pc) {
                      double x = vbAdd(pnc.Deudas_a_largo.Otros_Pasivos_financieros,
                                       pnc.Deudas_a_largo.Acreedores_por_arrendamiento_financiero);
                      x = vbAdd(x, pc.Deudas_a_corto.Acreedores_arrendamiento_financiero);
                      return vbAdd(x, pc.Deudas_a_corto.Otros_Pasivos_financieros);
                  };
            devolucion.i4_otras_deudas = cambio(otrasDeudas(PNC, PC), otrasDeudas(PNC0, PC0));

            // Opening cash, and the closing cash checked against the sheet's.
            F.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio = AC0.Efectivo_y_otros_activos.total();
            // The closing cash is asked of F after its lines are written. Moving this check up
            // would compare the sheet with a half-filled statement.
            const double diferencia = vbSubtract(F.Efectivo_o_equivalentes_al_final_del_ejercicio(),
                                                 AC.Efectivo_y_otros_activos.total());
            // Amounts are rounded line by line, so a gap of up to and including 1.0 is accepted.
            // Beyond it the user is told, but the statement stays as computed and the loop goes
            // on, so one call can show up to three messages.
            if (std::abs(diferencia) > 1.0) {
                common::MessageRequest aviso;
                aviso.icon = common::MessageIcon::Exclamation;
                aviso.text = QStringLiteral("Error en el cálculo del Estado de flujo  de tesorería");
                mensajes().message(aviso);
            }
        }
    });
}

} // namespace strategic
