/*
 * Builds the profit-and-loss accounts of the plan years from the plan row, the investment budget
 * and the two loans. Turnover has to be loaded first, and the stock change set, because
 * CargarDatos derives the consumption of goods from both. Years are filled in ascending order,
 * since staff and general expenses grow from the year before. Interest for all the years is loaded
 * during year 1, so that each year's tax is computed on a result that already includes it.
 */
#include "businessplan/calc/entorno.h"
#include "businessplan/calc/estadosplan.h"
#include "businessplan/calc/lecturaplan.h"
#include "common/errortrap.h"
#include "common/findings.h"
#include "common/vbmath.h"

namespace businessplan {

namespace {

using common::vbAdd;
using common::vbDivide;
using common::vbMultiply;
using common::vbSubtract;

// x grown by g percent.
double crecido(double x, double g)
{
    // A growth of 5 turns 1000 into 1050; the sign of x is kept, so an expense of -1000 becomes
    // -1050.
    return vbMultiply(x, vbAdd(1.0, vbDivide(g, 100.0)));
}

// The data checks of the plan row, in their order; a Null field passes.
void comprobarPlan(const FilaPlan &fila, common::Findings &hallazgos)
{
    // The Null test comes first because numero raises an error on a Null. A failed check only adds
    // a finding; the calculation goes on with the value as stored.
    const auto comprobar = [&](int codigo, Col columna, auto &&falla) {
        if (!fila.esNulo(columna) && falla(fila.numero(columna)))
            hallazgos.AñadirError(codigo, QString());
    };
    // Both limits belong to the band: a tax rate of exactly 20 or 35 passes.
    const auto fuera = [](double desde, double hasta) {
        return [=](double v) { return v < desde || v > hasta; };
    };
    const auto igual = [](double valor) {
        return [=](double v) { return v == valor; };
    };
    comprobar(1, Col::tasa_impositiva, fuera(20.0, 35.0));
    comprobar(2, Col::tasa_libre_riesgo, igual(0.0));
    comprobar(4, Col::margen_contribucion, igual(0.0));
    comprobar(5, Col::margen_contribucion, igual(100.0));
    comprobar(6, Col::gastos_sys_anual_total, igual(0.0));
    comprobar(7, Col::servicios_exteriores_total, igual(0.0));
    // No sales, or a negative figure a plan stored before it was refused.
    comprobar(8, Col::ventas_mensuales, [](double v) { return v <= 0.0; });
    // Today's general VAT rate of 21 % is inside the band.
    comprobar(9, Col::iva_soportado, fuera(4.0, 21.0));
    comprobar(10, Col::iva_repercutido, fuera(4.0, 21.0));
}

} // namespace

// Year 1 is twelve times the monthly sales and each later year grows from the one before, so year
// a reads growth column a - 1. With 1000 a month and ventas1 at 10, year 1 is 12000 and year 2 is
// 13200. Errors of the plan row leave this method, which has no trap of its own.
void C_PYGs::Cargar_ImporteNetoCifradeNegocio(const LecturaPlan &plan)
{
    const FilaPlan &fila = plan.fila;
    double ventas = 0.0;
    for (qint32 a = 1; a <= Count(); ++a) {
        ventas = a == 1 ? vbMultiply(12.0, fila.numero(Col::ventas_mensuales))
                        : crecido(ventas, fila.numero(columnaVentas(a - 1)));
        Item(a)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios = ventas;
    }
}

void C_PYGs::CargarDatos(const LecturaPlan &plan, const Entorno &entorno)
{
    common::trappedWithPrefix(entorno.mensajes, u"error en Cargar Datos C_Pygs: ", [&] {
        const FilaPlan &fila = plan.fila;
        comprobarPlan(fila, entorno.hallazgos);
        for (qint32 v = 1; v <= Count(); ++v) {
            C_PYG &p = *Item(v);
            c_Operaciones_continuadas &o = p.Operaciones_continuadas;
            c_Servicios_exteriores &servicios = o.Otros_gastos_explotacion.Servicios_exteriores;
            // With sales of 1000, a margin of 40 and a stock change of 50 this is -600 - 50 =
            // -650. The separate stock line adds the 50 back, so the operating result bears -600,
            // the cost of what was sold.
            o.Aprovisionamientos.Consumo_de_mercaderias
                = vbSubtract(-vbMultiply(o.Importe_neto_de_la_cifra_de_negocios,
                                         vbSubtract(1.0, vbDivide(fila.numero(Col::margen_contribucion), 100.0))),
                             o.Variacion_de_existencias_de_productos);
            // Start-up expenses are charged to year 1 alone; the other branch does not set them.
            if (v == 1) {
                o.Gastos_de_Personal.Sueldos_salarios_y_asimilados = -fila.numero(Col::gastos_sys_anual_total);
                o.Gastos_de_Personal.Cargas_sociales = -vbMultiply(12.0, fila.numero(Col::ss_mensual_total));
                servicios.Gastos_de_constitucion = -fila.numero(Col::tesoreria_gastos_iniciales);
                servicios.gastos_generales = -fila.numero(Col::servicios_exteriores_total);
            } else {
                const C_PYG &anterior = *Item(v - 1);
                // One staff percentage drives both salaries and social charges. The previous
                // amounts are already negative, so growing them needs no change of sign.
                const double personal = fila.numero(columnaPersonal(v - 1));
                const double generales = fila.numero(columnaGenerales(v - 1));
                o.Gastos_de_Personal.Sueldos_salarios_y_asimilados
                    = crecido(anterior.Operaciones_continuadas.Gastos_de_Personal.Sueldos_salarios_y_asimilados,
                              personal);
                o.Gastos_de_Personal.Cargas_sociales
                    = crecido(anterior.Operaciones_continuadas.Gastos_de_Personal.Cargas_sociales, personal);
                servicios.gastos_generales = crecido(
                    anterior.Operaciones_continuadas.Otros_gastos_explotacion.Servicios_exteriores.gastos_generales,
                    generales);
            }
            // The same amount every year: taxes other than the profit tax have no growth column.
            o.Otros_gastos_explotacion.Tributos = -fila.numero(Col::tributos_total);
            // The budget rows' own depreciation, which stops at each row's
            // cost: the fixed assets of the balance sheet lose the same.
            o.Amortizacion_del_inmobilizado = -plan.presupuesto.dotacionAño(v);
            // The interest of every year, once, before the first profit tax.
            if (v == 1)
                CargarInteresesPrestamos(plan, entorno);
            // A result of 1000 at a rate of 25 gives -250, and a loss of 1000 gives a credit of
            // 250. The result is read live, so every other line of the year must be set before
            // this one.
            p.Impuestos_sobre_beneficios = vbDivide(
                -vbMultiply(p.Resultado_antes_de_impuestos(), fila.numero(Col::tasa_impositiva)), 100.0);
        }
    });
}

// Sums the year's interest of both loans into each account. Having no rate entered is reported as
// a finding, but the loan still takes part in the sum.
void C_PYGs::CargarInteresesPrestamos(const LecturaPlan &plan, const Entorno &entorno)
{
    try {
        // Each loan found by its own name: one missing row leaves only that
        // loan out.
        if (plan.proveedores && plan.proveedores->sinTipo())
            entorno.hallazgos.AñadirError(11, QString());
        if (plan.bancario && plan.bancario->sinTipo())
            entorno.hallazgos.AñadirError(12, QString());
        for (qint32 y = 1; y <= 5; ++y) {
            // Starting from 0 and writing it even without loans replaces whatever expense the
            // account held before.
            double suma = 0.0;
            for (const PrestamoPlan *p : { plan.proveedores.get(), plan.bancario.get() }) {
                if (p)
                    suma = vbAdd(suma, p->interesAño(y));
            }
            Item(y)->Gastos_financieros.Por_deudas_con_Terceros = suma;
        }
    } catch (const common::VbError &) {
        // Ends silently; accounts not reached keep their expense.
    }
}

} // namespace businessplan
