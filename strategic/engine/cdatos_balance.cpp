// The balance sheets of the projected years, built line by line from the
// sheet of the year before, the year's projected account and the policies;
// cash balances the sheet.
#include "strategic/engine/cdatos.h"

#include "common/currency.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/vbmath.h"
#include "strategic/engine/cdatos_p.h"

#include <cmath>

namespace strategic {

namespace {

using common::vbAdd;
using common::vbSubtract;

// A balance of customers or suppliers at the year's close: none for cash
// (a term of 1), else the days of a 360-day year over the base with its VAT.
double saldoAPlazo(double dias, const common::Currency &iva, double base)
{
    // The comparison is exact, so a term of 1 never reaches the formula, where it would leave
    // 1/360 of the base outstanding. A term of 0 also ends at 0, through the multiplication.
    if (dias == 1.0)
        return 0.0;
    const double conIva = (common::Currency(1.0) + iva).toDouble();
    // With 90 days, a VAT rate of 0.21 and a base of 1000, the balance is 90/360 = 0.25 of 1210,
    // which is 302.5.
    return common::vbMultiply(common::vbDivide(dias, 360.0), common::vbMultiply(conIva, base));
}

// Every line of a sheet but its cash, to the cent.
void lineasACentimos(statements::C_Balance_Situacion &B)
{
    auto &ANC = B.activo.Activo_No_Corriente;
    auto &AC = B.activo.Activo_Corriente;
    auto &PN = B.Patrimonio_neto_y_Pasivo.Patrimonio_neto;
    auto &FP = PN.Fondos_Propios;
    auto &PNC = B.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
    auto &PC = B.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
    auto &II = ANC.Inmovilizado_intangible;
    auto &IM = ANC.Inmovilizado_material;
    auto &D = AC.Deudores;
    auto &AcC = PC.Acreedores_comerciales;
    // The list holds pointers, so each line is rounded in place. A line added to the sheet has to
    // be added here as well, or its fractions of a cent would reach the totals and the cash
    // derived from them. Tesoreria is left out because it is worked out afterwards from the
    // rounded lines.
    for (double *linea : {
             &II.Desarrollo,
             &II.Concesiones,
             &II.Patentes_licencias,
             &II.Aplicaciones_informaticas,
             &II.Otro_inmovilizado_intangible,
             &IM.Terrenos_y_Construcciones,
             &IM.Instalaciones_tecnicas_y_otro_inmovilizado_material,
             &IM.Inmovilizado_en_curso_y_anticipos,
             &IM.Otro_inmovilizado_material,
             &ANC.Activos_por_impuesto_diferido,
             &ANC.Inversiones_Inmobiliarias,
             &ANC.Inversiones_empresas_grupo_largo_plazo,
             &ANC.Inversiones_financieras_largo_plazo,
             &ANC.Deudas_comerciales_no_corrientes,
             &D.Clientes_por_ventas,
             &D.Otros_creditos,
             &D.deudor_por_IVA,
             &D.Accionistas_Socios_por_desembolsos_exigidos,
             &D.Otros_Deudores,
             &AC.Efectivo_y_otros_activos.Otros_activos_liquidos_Equivalentes,
             &AC.Existencias,
             &AC.Inversiones_empresas_grupo_y_asociadas_corto_plazo,
             &AC.Inversiones_financieras_corto_plazo,
             &AC.Periodificaciones,
             &FP.Capital.Capitar_escriturado,
             &FP.Capital.Capital_no_exigido,
             &FP.Prima_emision,
             &FP.Reservas.Legal_y_estatutarias,
             &FP.Acciones_y_participaciones_en_patrimonio,
             &FP.Resultados_de_ejercicios_anteriores.Remanente,
             &FP.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores,
             &FP.Otras_aportaciones_socios,
             &FP.resultado_del_ejercicio,
             &FP.Dividendo_a_cuenta.Dividendo_a_cuenta,
             &PN.Ajustes_patrimonio_neto,
             &PN.Subvenciones_donaciones_y_legados,
             &PNC.Provisiones_largo_plazo,
             &PNC.Deudas_a_largo.Deudas_con_entidades_de_credito,
             &PNC.Deudas_a_largo.Otros_Pasivos_financieros,
             &PNC.Deudas_a_largo.Acreedores_por_arrendamiento_financiero,
             &PNC.Deudas_con_empresas_grupo_largo_plazo,
             &PNC.Pasivos_impuestos_diferido,
             &PNC.Periodificaciones_largo_plazo,
             &PNC.Acreedores_comerciales_no_corrientes,
             &PNC.Deudas_caracteristicas_especiales_largo_plazo,
             &PC.Provisiones_corto_plazo,
             &PC.Deudas_a_corto.Deudas_con_entidades_de_credito,
             &PC.Deudas_a_corto.Otros_Pasivos_financieros,
             &PC.Deudas_a_corto.Acreedores_arrendamiento_financiero,
             &PC.Deudas_empresas_grupo_corto_plazo,
             &AcC.Proveedores,
             &AcC.Acreedores_variosN,
             &AcC.Otras_deudas_con_las_Administraciones_publicas,
             &AcC.Acreedores_por_IVA,
             &AcC.Acreedores_por_impuesto_de_sociedades,
             &PC.Periodificaciones,
             &PC.Deudas_especiales_a_corto_plazo,
         })
        *linea = aCentimos(*linea);
}

} // namespace

// Needs the entered sheet at position 2 and the projected accounts at positions 3 to 5. The
// experiment number is unnamed because no line depends on it: the same three sheets are
// overwritten in place on each call, so an experiment's figures have to be stored before the next
// one is projected.
void CDatos::Calcular_Proyecciones_Balance(qint32)
{
    // The trap encloses the whole loop, so an error in one year also leaves the later years
    // uncalculated.
    common::trapped(mensajes(), u"Calcular_Proyecciones_Balance", [&] {
        // The order must be ascending: position 3 starts from the entered year N, while 4 and 5
        // start from the sheet the previous pass has just finished, already rounded and balanced.
        for (qint16 k = 3; k <= 5; ++k) {
            statements::C_Balance_Situacion &B = *Estados_Financieros.Balances.Item(k);
            const statements::C_Balance_Situacion &B0 = *Estados_Financieros.Balances.Item(k - 1);
            const statements::C_PYG &P = *Estados_Financieros.pygs.Item(k);
            const statements::c_Operaciones_continuadas &OC = P.Operaciones_continuadas;
            // PA and PL hold amounts for this position alone, whereas the terms, stock ratio and
            // VAT rates read through pol are single values shared by the three projected years.
            const C_ANC &PA = *Politicas_Estrategicas.Politicas_Activo_corriente.Item(k);
            const C_NADPNCB &PL = *Politicas_Estrategicas.Politicas_Pasivo.Item(k);
            const C_politicasEstrategicas &pol = Politicas_Estrategicas;

            auto &ANC = B.activo.Activo_No_Corriente;
            const auto &ANC0 = B0.activo.Activo_No_Corriente;
            auto &AC = B.activo.Activo_Corriente;
            const auto &AC0 = B0.activo.Activo_Corriente;
            auto &PN = B.Patrimonio_neto_y_Pasivo.Patrimonio_neto;
            const auto &PN0 = B0.Patrimonio_neto_y_Pasivo.Patrimonio_neto;
            auto &FP = PN.Fondos_Propios;
            const auto &FP0 = PN0.Fondos_Propios;
            auto &PNC = B.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
            const auto &PNC0 = B0.Patrimonio_neto_y_Pasivo.Pasivo_no_corriente;
            auto &PC = B.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
            const auto &PC0 = B0.Patrimonio_neto_y_Pasivo.Pasivo_corriente;
            const double INCN = OC.Importe_neto_de_la_cifra_de_negocios;
            // The tax keeps its sign from the account: negative is a charge, positive an income.
            // The deferred tax asset and the corporate tax payable below both depend on this.
            const double T = P.Impuestos_sobre_beneficios;

            // Non-current assets (steps 1 to 7), then the break-even analysis (8).
            ANC.Inmovilizado_intangible.Otro_inmovilizado_intangible
                = vbAdd(ANC0.Inmovilizado_intangible.Otro_inmovilizado_intangible,
                        OC.Amortizacion_del_inmobilizado.i680_Amortizacion_del_inmobilizado_intangible);
            // The amortisation is added, not subtracted, because expenses are negative in the
            // account: an asset of 1000 with a charge of -100 closes at 900.
            ANC.Inmovilizado_material.Otro_inmovilizado_material
                = vbAdd(ANC0.Inmovilizado_material.Otro_inmovilizado_material,
                        OC.Amortizacion_del_inmobilizado.i681_amortizacion_del_inmobilizado_materias);
            ANC.Inversiones_Inmobiliarias
                = vbAdd(ANC0.Inversiones_Inmobiliarias,
                        OC.Amortizacion_del_inmobilizado.i682_amortizacion_inversiones_inmobiliarias);
            ANC.Inversiones_empresas_grupo_largo_plazo = ANC0.Inversiones_empresas_grupo_largo_plazo;
            ANC.Inversiones_financieras_largo_plazo = ANC0.Inversiones_financieras_largo_plazo;
            // Deferred tax: a tax income adds to the asset, a charge uses it up, never below 0.
            const double diferido = vbAdd(ANC0.Activos_por_impuesto_diferido, T);
            // With an asset of 50, a tax of -20 leaves 30, while a tax of -80 would give -30 and
            // is held at 0. A positive tax skips the floor, so the sum is then kept whatever its
            // sign.
            ANC.Activos_por_impuesto_diferido = (T > 0.0 || diferido >= 0.0) ? diferido : 0.0;
            ANC.Deudas_comerciales_no_corrientes = ANC0.Deudas_comerciales_no_corrientes;
            // It takes no position and works from the projected accounts of all three years, so
            // those must be complete before the first pass of this loop.
            Analisis_Punto_Muerto();

            // Current assets (9 to 15). The open VAT of the last quarter is
            // computed once and books either a receivable or a payable.
            AC.Existencias = pol.Stock_Seguridad * INCN;
            // The turnover excludes VAT but customers owe it too, so the rate is passed along with
            // the base.
            AC.Deudores.Clientes_por_ventas = saldoAPlazo(pol.Dias_cobro_clientes, pol.IVa_Repercutido, INCN);
            AC.Deudores.Accionistas_Socios_por_desembolsos_exigidos
                = vbSubtract(AC0.Deudores.Accionistas_Socios_por_desembolsos_exigidos,
                             PA.II_2_Accionistas_por_desembolsos_Exigidos);
            const double ivaRepercutido = pol.IVa_Repercutido * vbAdd(INCN, OC.Otros_ingresos_explotacion);
            // Both totals are negative in the account; the minus sign turns them into a positive
            // base, so that input VAT can be subtracted from output VAT.
            const double ivaSoportado = pol.Iva_Soportado
                * -vbAdd(OC.Otros_gastos_explotacion.total(), OC.Aprovisionamientos.total());
            // With rates of 0.21, income of 1000 and purchases of 600, VAT is 210 less 126, and a
            // quarter of the 84 gives 21 payable. Purchases of 1400 give 210 less 294, so V is -21
            // and becomes a receivable of 21. At exactly 0 neither side is booked.
            const double V = common::vbDivide(vbSubtract(ivaRepercutido, ivaSoportado), 4.0);
            AC.Deudores.Otros_Deudores = V < 0.0 ? -V : 0.0;
            AC.Inversiones_empresas_grupo_y_asociadas_corto_plazo = vbSubtract(
                AC0.Inversiones_empresas_grupo_y_asociadas_corto_plazo, PA.III_Inversiones_grupo_corto_plazo);
            AC.Inversiones_financieras_corto_plazo
                = vbSubtract(AC0.Inversiones_financieras_corto_plazo, PA.IV_Inversiones_Financieras_corto);
            AC.Periodificaciones = AC0.Periodificaciones;

            // Equity (16 to 25). The result of the year before goes to the
            // reserves when it is a profit, else to the prior years' line;
            // in N+1 an interim dividend that the prior years' results cover
            // is charged to them.
            FP.Capital.Capitar_escriturado = FP0.Capital.Capitar_escriturado;
            FP.Capital.Capital_no_exigido = FP0.Capital.Capital_no_exigido;
            FP.Prima_emision = FP0.Prima_emision;
            const double R = FP0.resultado_del_ejercicio;
            const double L0 = FP0.Reservas.Legal_y_estatutarias;
            const double N0
                = FP0.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores;
            double anteriores = N0;
            // The old result goes to exactly one of the two lines, so equity neither loses it nor
            // counts it twice. A profit of 100 takes reserves of 200 to 300; a loss of -100 takes
            // prior losses of -50 to -150. A result of 0 takes the second branch and changes
            // nothing.
            if (R > 0.0) {
                FP.Reservas.Legal_y_estatutarias = vbAdd(L0, R);
            } else {
                FP.Reservas.Legal_y_estatutarias = L0;
                anteriores = vbAdd(N0, R);
            }
            const double D = FP0.Dividendo_a_cuenta.total();
            // Coverage is judged on the prior years' results of the previous sheet, before that
            // year's own result is added, and a dividend equal to them does not count as covered.
            // With D at -30 and prior results of 100, the -30 moves into the prior years' line and
            // the dividend line becomes 0. Otherwise D stays on its own line. Either way it is
            // counted once.
            const bool dividendoCubierto
                = k == 3 && std::abs(D) < FP0.Resultados_de_ejercicios_anteriores.total();
            if (dividendoCubierto)
                anteriores = vbAdd(anteriores, D);
            FP.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores = anteriores;
            FP.Acciones_y_participaciones_en_patrimonio = FP0.Acciones_y_participaciones_en_patrimonio;
            // The next pass reads this line back as the result to distribute, so it must be set
            // before the loop moves on.
            FP.resultado_del_ejercicio = P.resultado_del_ejercicio();
            FP.Dividendo_a_cuenta.Dividendo_a_cuenta = dividendoCubierto ? 0.0 : D;
            PN.Ajustes_patrimonio_neto = PN0.Ajustes_patrimonio_neto;
            PN.Subvenciones_donaciones_y_legados
                = vbSubtract(PN0.Subvenciones_donaciones_y_legados, PL.A3_Subvenciones_donaciones_y_Legados);

            // Current liabilities (26 to 35): what the policy names falls due this year.
            PC.Provisiones_corto_plazo = PL.I_Provisiones_a_Corto_plazo;
            // Last year's short-term balance is not carried over: the policy's amount replaces it,
            // and the same amount is taken off the long-term line further down. With a long-term
            // debt of 500 and a policy amount of 100, the sheet shows 100 current and 400
            // non-current. The settlement of the old current balance shows up in cash.
            PC.Deudas_a_corto.Deudas_con_entidades_de_credito
                = PL.II_Deudas_a_Corto_plazo.Deudas_con_entidades_de_credito;
            PC.Deudas_a_corto.Acreedores_arrendamiento_financiero
                = PL.II_Deudas_a_Corto_plazo.Acreedores_arrendamiento_financiero;
            PC.Deudas_a_corto.Otros_Pasivos_financieros
                = PL.II_Deudas_a_Corto_plazo.Otros_Pasivos_financieros;
            PC.Deudas_empresas_grupo_corto_plazo = PL.III_Deudas_con_empresas_del_grupo_a_Corto;
            PC.Periodificaciones = PC0.Periodificaciones;
            PC.Deudas_especiales_a_corto_plazo = PL.VII_Deudas_con_caracteristicas_especiales_Corto;
            // Purchases are negative in the account, so their absolute value is taken to give a
            // positive debt to suppliers.
            PC.Acreedores_comerciales.Proveedores = saldoAPlazo(pol.Dias_pago_Proveedores, pol.Iva_Soportado,
                                                                std::abs(OC.Aprovisionamientos.total()));
            PC.Acreedores_comerciales.Acreedores_por_impuesto_de_sociedades = T < 0.0 ? std::abs(T) : 0.0;
            // This is the other half of the split on V: the receivable above takes negative values
            // and this line positive ones, so the two are never filled together.
            PC.Acreedores_comerciales.Acreedores_por_IVA = V > 0.0 ? V : 0.0;

            // Non-current liabilities (36 to 44) lose what fell due, and the
            // last equity member (45).
            PNC.Provisiones_largo_plazo
                = vbSubtract(PNC0.Provisiones_largo_plazo, PL.I_Provisiones_a_Corto_plazo);
            PNC.Deudas_a_largo.Deudas_con_entidades_de_credito
                = vbSubtract(PNC0.Deudas_a_largo.Deudas_con_entidades_de_credito,
                             PL.II_Deudas_a_Corto_plazo.Deudas_con_entidades_de_credito);
            PNC.Deudas_a_largo.Acreedores_por_arrendamiento_financiero
                = vbSubtract(PNC0.Deudas_a_largo.Acreedores_por_arrendamiento_financiero,
                             PL.II_Deudas_a_Corto_plazo.Acreedores_arrendamiento_financiero);
            PNC.Deudas_a_largo.Otros_Pasivos_financieros
                = vbSubtract(PNC0.Deudas_a_largo.Otros_Pasivos_financieros,
                             PL.II_Deudas_a_Corto_plazo.Otros_Pasivos_financieros);
            PNC.Deudas_con_empresas_grupo_largo_plazo = vbSubtract(
                PNC0.Deudas_con_empresas_grupo_largo_plazo, PL.III_Deudas_con_empresas_del_grupo_a_Corto);
            // This reduction has no matching current liability in this method, so it lowers total
            // liabilities and, through the balancing below, cash.
            PNC.Pasivos_impuestos_diferido
                = vbSubtract(PNC0.Pasivos_impuestos_diferido, PL.IV_Pasivos_impuestos_diferidos);
            // The absolute value makes the policy amount lower the debt whichever sign it was
            // entered with: 40 and -40 both take 300 to 260. The next two lines work the same way.
            PNC.Periodificaciones_largo_plazo = vbSubtract(PNC0.Periodificaciones_largo_plazo,
                                                           std::abs(PL.V_Periodificaciones_corto_plazo));
            PNC.Acreedores_comerciales_no_corrientes
                = vbSubtract(PNC0.Acreedores_comerciales_no_corrientes,
                             std::abs(PL.VI_Acreedores_comerciales_no_corrientes));
            // The amount comes from the policy's long-term field, not from the short-term one
            // booked as a current liability above, so the two figures can differ.
            PNC.Deudas_caracteristicas_especiales_largo_plazo
                = vbSubtract(PNC0.Deudas_caracteristicas_especiales_largo_plazo,
                             std::abs(PL.VII_Deudas_con_caracteristicas_especiales_largo));
            FP.Otras_aportaciones_socios = FP0.Otras_aportaciones_socios;

            // Cash balances the sheet (46) and takes up the rounding of the
            // other lines, each to the cent; then the check (47), to the cent.
            lineasACentimos(B);
            // This total has to be read after the rounding, since cash must match the lines as
            // they will be stored. With financing of 1000, non-current assets of 600, stock of 100
            // and debtors of 150, cash is 150. If the other assets exceed the financing, it comes
            // out negative and is kept so.
            double tesoreria = B.Total_Patrimonio_neto_y_Pasivo();
            tesoreria = vbSubtract(tesoreria, ANC.total());
            tesoreria = vbSubtract(tesoreria, AC.Existencias);
            tesoreria = vbSubtract(tesoreria, AC.Deudores.total());
            tesoreria = vbSubtract(tesoreria, AC.Inversiones_empresas_grupo_y_asociadas_corto_plazo);
            tesoreria = vbSubtract(tesoreria, AC.Inversiones_financieras_corto_plazo);
            tesoreria = vbSubtract(tesoreria, AC.Periodificaciones);
            // Rounded again because the chain of subtractions between doubles can leave a tiny
            // binary residue even when each operand is a whole number of cents.
            AC.Efectivo_y_otros_activos.Tesoreria = aCentimos(tesoreria);
            // Both totals are summed afresh, now with cash in place, and compared as Currency so
            // that binary residue in the sums does not count as a mismatch.
            const common::Currency pasivo(B.Total_Patrimonio_neto_y_Pasivo());
            const common::Currency activo(B.Total_Activo());
            // A mismatch only gives a warning: the sheet keeps its figures and the next year is
            // still built on it.
            if (pasivo != activo) {
                common::MessageRequest aviso;
                aviso.icon = common::MessageIcon::Exclamation;
                aviso.text
                    = QStringLiteral("El cuadre del activo y del pasivo no es correcto, revise los datos");
                mensajes().message(aviso);
            }
        }
    });
}

} // namespace strategic
