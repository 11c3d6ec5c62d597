/*
 * Computes budget rows, their totals, the opening cash and the balanced funding of a plan, all
 * from values passed in. CalcularFinanciacion ties the parts together: it sums the staff and
 * expense lines, derives the fixed applications and then iterates, because the cash kept for loan
 * instalments depends on the loans, and the loans depend on a total that includes that cash. Two
 * working loans carry the principal from one step to the next and give the instalments.
 * Applications are doubles while shares and principals are Currency, so the places where values
 * are rounded decide when the loop ends.
 */
#include "businessplan/entry/financiacion.h"

#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "loans/cprestamos.h"

using common::Currency;

namespace businessplan {

namespace {

double numero(const QVariant &valor, double porDefecto)
{
    // The default replaces an empty cell only; text that is no number still throws from CDbl.
    return common::CDbl(common::Xel::SiesNulo_Poner_valor(valor, porDefecto));
}

// A working loan with the given terms; it reports to `mensajes`.
struct PrestamoTrabajo
{
    PrestamoTrabajo(const CondicionesPrestamo &condiciones, common::MessageService &mensajes)
        : prestamo(loans::CPrestamos::Entradas { nullptr, 0, {}, mensajes })
    {
        prestamo.interesnominal = condiciones.interesnominal;
        prestamo.anosprestamo = condiciones.anosprestamo;
        prestamo.Fraccionamiento = condiciones.Fraccionamiento;
        prestamo.TipoPrestamo = condiciones.TipoPrestamo;
        prestamo.PorcentajeComisionApertura = condiciones.PorcentajeComisionApertura;
        prestamo.Principal = Currency::fromRaw(1); // 0.0001 until the funding gives it one
    }
    // The instalment at the loan's own principal and terms.
    double cuota() { return prestamo.ImporteCuota(); }
    PrestamoFinanciado financiado()
    {
        // Call it once the principal is settled: the instalment, the schedule and both balances
        // all follow from the principal held at that moment.
        PrestamoFinanciado p;
        p.Principal = prestamo.Principal;
        p.ImporteCuota = cuota();
        prestamo.CalcularCuadrodeAmortizacion();
        p.cortoPlazo = prestamo.Prestamos_corto_plazo(1);
        p.largoPlazo = prestamo.Prestamos_largo_plazo(1);
        return p;
    }

    loans::CPrestamos prestamo;
};

} // namespace

FilaPresupuesto CalcularFilaPresupuesto(const QVariant &cantidad, const QVariant &bi, const QVariant &iva,
                                        const QVariant &periodo)
{
    FilaPresupuesto fila;
    // Dividing first makes a period of 0 throw before any other column is worked out. For 2 units
    // at 600, 21 % VAT and 10 years: rate 10, VAT 252, total 1452, and 10 a month on the base of
    // 1200.
    fila.dotacion_amortizacion = common::vbDivide(100.0, numero(periodo, 1.0));
    const double unidades = numero(cantidad, 0.0);
    const double base = numero(bi, 0.0);
    fila.cuotaiva = numero(iva, 0.0) / 100.0 * unidades * base;
    fila.total = unidades * base + fila.cuotaiva;
    fila.amortizacion_mensual = fila.dotacion_amortizacion / 100.0 * (unidades * base) / 12.0;
    return fila;
}

PeriodoComprobado ComprobarPeriodo(const QVariant &periodo, const QVariant &minimo, const QVariant &maximo)
{
    PeriodoComprobado r { periodo, {} };
    if (common::CCur(r.periodo) > common::CDbl(maximo)) {
        r.mensajes << QStringLiteral("El valor no puede ser superior a ") + common::CStr(maximo);
        r.periodo = maximo;
    }
    // Reads the value the upper test may have replaced. With bounds 5 and 10, a 12 becomes 10 and
    // passes here; with crossed bounds, minimum 8 and maximum 5, it becomes 5 and then 8, with
    // both messages.
    if (common::CCur(r.periodo) < common::CDbl(minimo)) {
        r.mensajes << QStringLiteral("El valor no puede ser inferior a ") + common::CStr(minimo);
        r.periodo = minimo;
    }
    return r;
}

TotalesPresupuesto SumarPresupuesto(const QList<LineaPresupuesto> &filas)
{
    TotalesPresupuesto t;
    // Tells a budget without rows, which stops the funding, from one whose rows add up to 0, which
    // goes on.
    t.hayFilas = !filas.isEmpty();
    for (const LineaPresupuesto &fila : filas) {
        t.totalIVA += numero(fila.cuotaiva, 0.0);
        t.totalBI += numero(fila.total, 0.0);
        t.totalDotacion += numero(fila.amortizacion_mensual, 0.0);
    }
    return t;
}

double TesoreriaInicialMMPP(double ventasMensuales, double margenContribucion, double ivaSoportado,
                            double mmp, double stockSeguridad)
{
    // The margin is a percent of sales, so the rest is cost. Sales of 10000 at margin 40 give
    // purchases of 6000, or 7260 with 21 % VAT; 2 months are 14520, and 10 % safety stock brings
    // them to 15972.
    const double compras = ventasMensuales * (1.0 - margenContribucion / 100.0);
    const double conIva = 1.0 + ivaSoportado / 100.0;
    return mmp * compras * conIva + (stockSeguridad / 100.0) * mmp * compras * conIva;
}

Currency SumaMoneda(const QList<QVariant> &valores)
{
    // Because of the rounding at each step, the result can differ from a plain double sum: three
    // values of 0.00004 give 0, not 0.0001.
    Currency suma;
    for (const QVariant &v : valores)
        suma += numero(v, 0.0);
    return suma;
}

Currency PersonalMensual(Currency gastosSysAnual)
{
    return Currency(gastosSysAnual / 12.0);
}

double TesoreriaInicialCicloExplotacion(double meses, Currency gastosSysAnual, double ssMensualTotal,
                                        Currency servicios, Currency tributos)
{
    // With 3 months, a yearly staff cost of 24000, services 500, social security 600 and taxes
    // 100: 3 x (100 + (600 + 2500)) = 9600.
    const Currency mensual = PersonalMensual(gastosSysAnual) + servicios;
    return meses * (tributos + (ssMensualTotal + mensual));
}

CondicionesPrestamo CondicionesPrestamo::de(const loans::CPrestamos &prestamo)
{
    // The principal is not copied, so a new run starts from the same first estimate whatever the
    // loan held before.
    CondicionesPrestamo c;
    c.interesnominal = prestamo.interesnominal;
    c.anosprestamo = prestamo.anosprestamo;
    c.Fraccionamiento = prestamo.Fraccionamiento;
    c.TipoPrestamo = prestamo.TipoPrestamo;
    c.PorcentajeComisionApertura = prestamo.PorcentajeComisionApertura;
    return c;
}

QString MensajeSinPersonal()
{
    return QStringLiteral(
        "No existen sueldos y salarios en el 'Paso 1:Estructura de costes', pestaña 'Sueldos y "
        "Salarios'. Debe introducir al menos un trabajador");
}

QString MensajeNoConverge()
{
    return QStringLiteral(
        "El cálculo de la financiación no converge: reduzca los meses de pago de las deudas "
        "financieras o aumente el porcentaje de fondos propios.");
}

ResultadoFinanciacion CalcularFinanciacion(const EntradasFinanciacion &e, common::MessageService &mensajes)
{
    using Estado = ResultadoFinanciacion::Estado;
    ResultadoFinanciacion r;
    r.presupuesto = e.presupuesto;
    if (!e.presupuesto.hayFilas) {
        r.presupuesto = {};
        r.estado = Estado::SinPresupuesto;
        return r;
    }
    // Lets the handler below tell an overflow inside the loop, answered as NoConverge, from one
    // before or after it, answered as Error.
    bool iterando = false;
    try {
        QList<QVariant> anual, social, servicios, tributos;
        for (const LineaPersonal &l : e.personal) {
            anual << l.gastos_sys_anual;
            social << l.ss_mensual;
            r.gastos_sys_anual_total += numero(l.gastos_sys_anual, 0.0);
            r.ss_mensual_total += numero(l.ss_mensual, 0.0);
        }
        for (const LineaGasto &l : e.servicios) {
            // Services enter with their VAT, while the taxes below take only the base column.
            servicios << numero(l.prorrateo_mensual_iva, 0.0) + numero(l.prorrateo_mensual_bi, 0.0);
        }
        for (const LineaGasto &l : e.tributos)
            tributos << l.prorrateo_mensual_bi;

        // totalBI already includes the VAT, so it is taken out here and added back as V in the
        // applications. N alone is the base for the suppliers' share.
        const double N = e.presupuesto.totalBI - e.presupuesto.totalIVA;
        const double V = e.presupuesto.totalIVA;
        r.aplicaciones_activo_no_corriente = N;
        r.Tesoreria_inicial_MMPP = TesoreriaInicialMMPP(e.ventas_mensuales, e.margen_contribucion,
                                                        e.iva_soportado, e.mmp, e.stock_seguridad);
        r.tesoreria_inicial_Ciclo_explotacion
            = TesoreriaInicialCicloExplotacion(e.gastos_generales, SumaMoneda(anual), r.ss_mensual_total,
                                               SumaMoneda(servicios), SumaMoneda(tributos));
        r.tesoreria_gastos_iniciales = GastosInicioActividad;

        PrestamoTrabajo proveedores(e.proveedores, mensajes);
        PrestamoTrabajo bancario(e.bancario, mensajes);
        // Captures by reference, so each call sees the current instalment cash, the only term that
        // changes inside the loop.
        auto aplicaciones = [&] {
            return N + V + r.Tesoreria_inicial_MMPP + r.tesoreria_inicial_Ciclo_explotacion
                + r.tesoreria_inicial_pago_prestamo + r.tesoreria_gastos_iniciales;
        };
        // First estimate: one instalment of each loan at 0.0001.
        r.tesoreria_inicial_pago_prestamo = bancario.cuota() + proveedores.cuota();
        r.total_aplicaciones_de_fondos = aplicaciones();

        const double p = e.fondosPropios;
        // A ceiling, not the loan itself: with N at 20000 and 30 %, the suppliers lend at most
        // 6000, and less when the funds still needed are lower.
        const double cuotaProveedores = N * e.financiadoProveedores / 100.0;
        const Currency comision = bancario.prestamo.PorcentajeComisionApertura;
        // A commission of the whole principal or more leaves nothing to lend.
        const double neto = comision >= Currency(1.0) ? 0.0 : (1.0 - comision).toDouble();
        iterando = true;
        do {
            // Tested before the step, so exactly the maximum number of iterations can run. The
            // loan results are still empty on this return.
            if (r.iteraciones == MaximoIteracionesFinanciacion) {
                r.estado = Estado::NoConverge;
                r.mensaje = MensajeNoConverge();
                return r;
            }
            ++r.iteraciones;
            // Splits the total of the previous step. For 50000, p at 30 and a supplier ceiling of
            // 6000: own funds 15000, others 35000, suppliers 6000 and bank 29000.
            Currency E(r.total_aplicaciones_de_fondos * p / 100.0);
            const Currency D = r.total_aplicaciones_de_fondos - E;
            const Currency Ps = D > cuotaProveedores ? Currency(cuotaProveedores) : D;
            const Currency Bn = D - Ps;
            // The principal is raised so that the need is left after the commission: 9800 at 2 %
            // asks for 10000. With neto at 0 the division throws and ends as Error. Without a bank
            // need the principal keeps its last value, 0.0001 at the start.
            if (Bn > Currency())
                bancario.prestamo.Principal = Currency(common::vbDivide(Bn.toDouble(), neto));
            proveedores.prestamo.Principal = Ps;
            r.tesoreria_inicial_pago_prestamo
                = e.deudas_financieras * (bancario.cuota() + proveedores.cuota());
            r.total_aplicaciones_de_fondos = aplicaciones();
            // Own funds follow the new total, but the loans are still those of the old one. If
            // 50000 grows to 51000 with p at 30, the sources are 15300 + 35000 = 50300, short of
            // the total, so another step is needed. Comparing in Currency lets the loop end once
            // four decimals agree.
            E = Currency(r.total_aplicaciones_de_fondos * p / 100.0);
            r.total_origenes = E + Ps + Bn;
            r.Fondos_Propios = E;
            r.fondosAjenos = D;
            r.necesidadBancos = Bn;
        } while (Currency(r.total_aplicaciones_de_fondos) > r.total_origenes);
        iterando = false;

        // Only now are the schedules calculated, once for each loan at its final principal.
        r.bancario = bancario.financiado();
        r.proveedores = proveedores.financiado();
        // Without staff the funding is computed all the same, on the rows
        // there are (no cash reserved for wages that are gone), and refused.
        if (e.personal.isEmpty()) {
            r.estado = Estado::SinPersonal;
            r.mensaje = MensajeSinPersonal();
        }
    } catch (const common::VbError &error) {
        if (iterando && error.number() == common::VbError::Overflow) {
            r.estado = Estado::NoConverge;
            r.mensaje = MensajeNoConverge();
        } else {
            r.estado = Estado::Error;
            r.mensaje = error.description();
        }
    }
    return r;
}

} // namespace businessplan
