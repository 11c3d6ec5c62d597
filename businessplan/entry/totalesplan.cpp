// The investment-budget totals and the funding of the plan over the entry's
// data sources: the inputs read from the rows held, the funding arithmetic,
// and its store in one transaction.

#include "businessplan/calc/lecturaplan.h"
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/entradaplan_p.h"
#include "businessplan/entry/otrosgastos.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "data/modelovigente.h"
#include "data/transactionguard.h"
#include "loans/cprestamos.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace businessplan {

namespace {

const QString kPrefijoError = QStringLiteral("error CalcularPresupuestoInversion_Totales: ");

// The opening balance is stored as it is printed: each line to the cent, and
// the owners' funds the rounded needs less the rounded debts, so that both
// sides and the funding plan tie to the cent. The loans keep their own
// principal and instalment.
void alCentimo(businessplan::ResultadoFinanciacion &r)
{
    const auto c = [](double v) { return common::Round(v, 2); };
    r.aplicaciones_activo_no_corriente = c(r.aplicaciones_activo_no_corriente);
    r.presupuesto.totalIVA = c(r.presupuesto.totalIVA);
    r.Tesoreria_inicial_MMPP = c(r.Tesoreria_inicial_MMPP);
    r.tesoreria_inicial_Ciclo_explotacion = c(r.tesoreria_inicial_Ciclo_explotacion);
    r.tesoreria_gastos_iniciales = c(r.tesoreria_gastos_iniciales);
    r.tesoreria_inicial_pago_prestamo = c(r.tesoreria_inicial_pago_prestamo);
    r.total_aplicaciones_de_fondos = c(r.aplicaciones_activo_no_corriente + r.presupuesto.totalIVA
                                       + r.Tesoreria_inicial_MMPP + r.tesoreria_inicial_Ciclo_explotacion
                                       + r.tesoreria_gastos_iniciales + r.tesoreria_inicial_pago_prestamo);
    r.bancario.cortoPlazo = c(r.bancario.cortoPlazo);
    r.bancario.largoPlazo = c(r.bancario.largoPlazo);
    r.proveedores.cortoPlazo = c(r.proveedores.cortoPlazo);
    r.proveedores.largoPlazo = c(r.proveedores.largoPlazo);
    const double deudas = c(r.bancario.cortoPlazo + r.bancario.largoPlazo + r.proveedores.cortoPlazo
                            + r.proveedores.largoPlazo);
    r.Fondos_Propios = common::Currency(c(r.total_aplicaciones_de_fondos - deudas));
    r.total_origenes = common::Currency(r.total_aplicaciones_de_fondos);
}

// One column of every row held, in order, the current row untouched; a
// column the rows lack gives Empty cells.
QList<QVariant> columna(const data::Recordset &rs, QStringView nombre)
{
    QList<QVariant> valores;
    const int c = rs.fieldIndex(nombre);
    const int filas = rs.isOpen() ? rs.recordCount() : 0;
    valores.reserve(filas);
    for (int i = 0; i < filas; ++i)
        valores << rs.valueAt(i, c);
    return valores;
}

// A value of the plan row's current row; Empty without one.
QVariant delPlan(const data::Recordset &datos, QStringView nombre)
{
    return datos.valueAt(datos.currentRow(), datos.fieldIndex(nombre));
}

double numeroDelPlan(const data::Recordset &datos, QStringView nombre)
{
    return common::CDbl(common::Xel::SiesNulo_Poner_valor(delPlan(datos, nombre), 0.0));
}

// The loan row of that name, searched from the first row: true with it
// current.
bool buscarPrestamo(data::Recordset &prestamos, const QString &nombre)
{
    prestamos.moveFirst();
    return prestamos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), nombre));
}

// A row source that a lost link closed, opened again on the program's
// connection as it is now (the one it was opened on may be gone); true
// when it is open.
bool abiertaDeNuevo(data::Recordset &rs, data::OConexionBasedatos &programa)
{
    return rs.isOpen()
        || (!rs.sql().isEmpty() && rs.open(programa.ConexionPersistente(), rs.sql(), rs.binds()));
}

// Thrown inside the run for a failure that has its description already;
// dicho: its message was shown already.
struct Fallo
{
    QString descripcion;
    bool dicho = false;
};

} // namespace

void EntradaPlan::ponerPruebaTrasPrestamos(PruebaAlmacen prueba)
{
    d->pruebaTrasPrestamos = std::move(prueba);
}

ResultadoFinanciacion EntradaPlan::CalcularPresupuestoInversion_Totales()
{
    using Estado = ResultadoFinanciacion::Estado;
    data::Recordset &datos = d->datos;
    data::Recordset &prestamos = d->prestamos;
    common::MessageService &mensajes = d->e.mensajes;
    ResultadoFinanciacion resultado;

    const auto terminar = [&](ResultadoFinanciacion r) {
        Q_EMIT totalesCalculados(r);
        return r;
    };
    // The plan row as it was before the run set its columns: what the boxes
    // put there and was not stored yet is part of it.
    std::optional<QList<QVariant>> filaAntes;
    const auto tomarFila = [&] {
        QList<QVariant> valores;
        for (int i = 0; i < datos.fieldCount(); ++i)
            valores << datos.value(i);
        filaAntes = std::move(valores);
    };
    // The run's columns back to what the row held before it.
    const auto devolverFila = [&] {
        if (filaAntes && datos.hasCurrentRow()) {
            datos.cancelUpdate();
            for (int i = 0; i < std::min(int(filaAntes->size()), datos.fieldCount()); ++i) {
                if (datos.value(i) != filaAntes->at(i))
                    datos.setValue(i, filaAntes->at(i));
            }
        }
    };
    // Any failure: nothing stays written, the run's columns go back to what
    // the row held before it, and the user's unsaved entries stay pending,
    // for the next save to store or retry. The row source stays open (one a
    // lost link closed is opened again) and the loans are reloaded.
    const auto fallar = [&](const QString &descripcion, bool dicho = false) {
        ResultadoFinanciacion r = resultado;
        r.estado = Estado::Error;
        r.mensaje = descripcion;
        devolverFila();
        abiertaDeNuevo(datos, d->e.programa);
        CargarPrestamos(prestamos, d->e.programa, d->idempresa, d->idano, mensajes);
        if (!dicho)
            common::showErrorWithPrefix(mensajes, kPrefijoError, descripcion);
        return terminar(r);
    };

    try {
        // A row source closed by a lost link is opened again first: one that
        // cannot be read is no run's "no rows" (a staff list read as none
        // would store staff totals of 0).
        for (data::Recordset *rs : { &datos, &d->presupuesto, &d->sueldos, &d->servicios, &d->tributos }) {
            if (!rs->isOpen() && !rs->sql().isEmpty() && !abiertaDeNuevo(*rs, d->e.programa))
                throw Fallo { rs->lastErrorText() };
        }
        EntradasFinanciacion e;
        // 1 and 2: the budget and the staff; without a budget the run ends
        // before anything is refreshed.
        {
            const QList<QVariant> total = columna(d->presupuesto, u"total");
            const QList<QVariant> cuotaiva = columna(d->presupuesto, u"cuotaiva");
            const QList<QVariant> amortizacion = columna(d->presupuesto, u"amortizacion_mensual");
            QList<LineaPresupuesto> filas;
            for (qsizetype i = 0; i < total.size(); ++i)
                filas << LineaPresupuesto { total.at(i), cuotaiva.at(i), amortizacion.at(i) };
            e.presupuesto = SumarPresupuesto(filas);
        }
        {
            const QList<QVariant> anual = columna(d->sueldos, u"gastos_sys_anual");
            const QList<QVariant> social = columna(d->sueldos, u"ss_mensual");
            for (qsizetype i = 0; i < anual.size(); ++i)
                e.personal << LineaPersonal { anual.at(i), social.at(i) };
        }
        if (!e.presupuesto.hayFilas) {
            resultado = CalcularFinanciacion(e, mensajes);
            // No funding without budget, but the plan row's totals still
            // follow the rows there are (0 without them): no run reads
            // those of rows deleted since.
            if (datos.hasCurrentRow()) {
                tomarFila();
                double sueldos = 0.0;
                double social = 0.0;
                for (const LineaPersonal &l : std::as_const(e.personal)) {
                    sueldos += common::CDbl(common::Xel::SiesNulo_Poner_valor(l.gastos_sys_anual, 0.0));
                    social += common::CDbl(common::Xel::SiesNulo_Poner_valor(l.ss_mensual, 0.0));
                }
                const TotalesPresupuesto &t = resultado.presupuesto;
                datos.setValue(u"iva_inversion", t.totalIVA);
                datos.setValue(u"total_dotacion_mensual", t.totalDotacion);
                datos.setValue(u"aplicaciones_activo_no_corriente", t.totalBI - t.totalIVA);
                datos.setValue(u"gastos_sys_anual_total", sueldos);
                datos.setValue(u"ss_mensual_total", social);
                QString motivo;
                if (!guardarFilaDelModelo(datos, d->idano, &motivo))
                    throw Fallo { motivo };
            }
            return terminar(resultado);
        }

        // 4: the current service and tax lines and their totals; a set
        // without lines has nothing to refresh. The totals go into the plan
        // row's pending edit and are stored with the funding, in its
        // transaction: a failed store of them is the run's failure.
        if (datos.hasCurrentRow())
            tomarFila();
        if (d->servicios.isOpen() && d->servicios.recordCount() > 0) {
            TotalesServicios t;
            if (!businessplan::CalculoServiciosExteriores(d->servicios, &t, mensajes))
                throw Fallo { {}, true };
            if (datos.hasCurrentRow()) {
                datos.setValue(u"servicios_exteriores_total", t.totalAnualBi);
                datos.setValue(u"total_iva_mensual", t.ivaMensual);
            }
        }
        if (d->tributos.isOpen() && d->tributos.recordCount() > 0) {
            double total = 0.0;
            if (!businessplan::Calculotributos(d->tributos, &total, mensajes))
                throw Fallo { {}, true };
            if (datos.hasCurrentRow())
                datos.setValue(u"tributos_total", total);
        }
        {
            const QList<QVariant> bi = columna(d->servicios, u"prorrateo_mensual_bi");
            const QList<QVariant> iva = columna(d->servicios, u"prorrateo_mensual_iva");
            for (qsizetype i = 0; i < bi.size(); ++i)
                e.servicios << LineaGasto { bi.at(i), iva.at(i) };
            for (const QVariant &v : columna(d->tributos, u"prorrateo_mensual_bi"))
                e.tributos << LineaGasto { v, {} };
        }

        if (!datos.hasCurrentRow())
            throw Fallo { QStringLiteral("el modelo no tiene fila de datos del plan") };
        e.ventas_mensuales = numeroDelPlan(datos, u"ventas_mensuales");
        e.margen_contribucion = numeroDelPlan(datos, u"margen_contribucion");
        e.iva_soportado = numeroDelPlan(datos, u"iva_soportado");
        e.mmp = numeroDelPlan(datos, u"mmp");
        e.stock_seguridad = numeroDelPlan(datos, u"stock_seguridad");
        e.gastos_generales = numeroDelPlan(datos, u"gastos_generales");
        e.deudas_financieras = numeroDelPlan(datos, u"deudas_financieras");
        e.fondosPropios = numeroDelPlan(datos, u"min_de_grado_autonomia_exigido");
        e.financiadoProveedores = numeroDelPlan(datos, u"activo_no_corriente_financiada");

        // 8: both loans, read once; the iterations read nothing more. A
        // source that a lost link closed is loaded again.
        if (!(prestamos.isOpen()
                  ? prestamos.requery()
                  : CargarPrestamos(prestamos, d->e.programa, d->idempresa, d->idano, mensajes)))
            throw Fallo { prestamos.hasError()
                              ? prestamos.lastErrorText()
                              : QStringLiteral("no se pudieron cargar los préstamos del plan") };
        const loans::CPrestamos::Entradas entradasPrestamo { &d->e.programa, 0, {}, mensajes };
        const auto cargar = [&](const QString &nombre) {
            if (!buscarPrestamo(prestamos, nombre))
                throw Fallo { QStringLiteral("no se encuentra el préstamo '%1' del plan").arg(nombre) };
            loans::CPrestamos prestamo(entradasPrestamo);
            if (!prestamo.CargarenPrestamo(prestamos, d->e.programa.nombreConexionPersistente()))
                throw Fallo {
                    QStringLiteral("no se ha podido cargar el préstamo '%1' del plan").arg(nombre)
                };
            return CondicionesPrestamo::de(prestamo);
        };
        e.proveedores = cargar(LecturaPlan::NombrePrestamoProveedores);
        e.bancario = cargar(LecturaPlan::NombrePrestamoBancario);

        resultado = CalcularFinanciacion(e, mensajes);
    } catch (const Fallo &f) {
        return fallar(f.descripcion, f.dicho);
    } catch (...) {
        return fallar(common::currentErrorDescription());
    }

    switch (resultado.estado) {
    case Estado::Financiado:
    // Without staff the funding of the rows there are is stored (the cash
    // reserve holds no wages that are gone), then refused below.
    case Estado::SinPersonal:
        break;
    case Estado::NoConverge: {
        // Refused: nothing stored, the refreshed totals included.
        devolverFila();
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = resultado.mensaje;
        mensajes.message(aviso);
        return terminar(resultado);
    }
    case Estado::Error:
        return fallar(resultado.mensaje);
    case Estado::SinPresupuesto:
        // Answered above, before the lines are refreshed.
        return terminar(resultado);
    }

    alCentimo(resultado);

    // 10 to 12: both loan rows and the plan row, all or nothing.
    const QSqlDatabase db = d->e.programa.ConexionPersistente();
    data::TransactionGuard transaccion(db);
    try {
        if (!transaccion.isActive())
            throw Fallo { transaccion.textoFallo() };
        // A model deleted from another workstation takes no funding.
        QString motivo;
        if (!data::modeloVigente(db, d->idano, &motivo))
            throw Fallo { motivo };
        // The plan row's columns as one pending edit, written last.
        if (!filaAntes)
            tomarFila();
        const auto fijar = [&](QStringView columnaPlan, const QVariant &valor) {
            datos.setValue(columnaPlan, valor);
        };
        fijar(u"gastos_sys_anual_total", resultado.gastos_sys_anual_total);
        fijar(u"ss_mensual_total", resultado.ss_mensual_total);
        fijar(u"aplicaciones_activo_no_corriente", resultado.aplicaciones_activo_no_corriente);
        fijar(u"tesoreria_inicial_mmpp", resultado.Tesoreria_inicial_MMPP);
        fijar(u"tesoreria_inicial_ciclo_explotacion", resultado.tesoreria_inicial_Ciclo_explotacion);
        fijar(u"tesoreria_gastos_iniciales", resultado.tesoreria_gastos_iniciales);
        fijar(u"tesoreria_inicial_pago_prestamo", resultado.tesoreria_inicial_pago_prestamo);
        fijar(u"total_aplicaciones_de_fondos", resultado.total_aplicaciones_de_fondos);
        fijar(u"fondos_propios", resultado.Fondos_Propios.toDouble());
        fijar(u"total_origenes", resultado.total_origenes.toDouble());
        fijar(u"prestamos_corto_plazo", resultado.bancario.cortoPlazo);
        fijar(u"prestamos_largo_plazo", resultado.bancario.largoPlazo);
        fijar(u"proveedores_corto_plazo", resultado.proveedores.cortoPlazo);
        fijar(u"proveedores_largo_plazo", resultado.proveedores.largoPlazo);
        fijar(u"iva_inversion", resultado.presupuesto.totalIVA);
        fijar(u"total_dotacion_mensual", resultado.presupuesto.totalDotacion);

        const auto guardarPrestamo = [&](const QString &nombre, const PrestamoFinanciado &p) {
            if (!buscarPrestamo(prestamos, nombre))
                throw Fallo { QStringLiteral("no se encuentra el préstamo '%1' del plan").arg(nombre) };
            prestamos.setValue(u"principal", p.Principal.toDouble());
            prestamos.setValue(u"importecuota", p.ImporteCuota);
            if (!prestamos.update())
                throw Fallo { prestamos.lastErrorText() };
        };
        guardarPrestamo(LecturaPlan::NombrePrestamoBancario, resultado.bancario);
        guardarPrestamo(LecturaPlan::NombrePrestamoProveedores, resultado.proveedores);
        if (d->pruebaTrasPrestamos) {
            QString descripcion;
            if (!d->pruebaTrasPrestamos(&descripcion))
                throw Fallo { descripcion };
        }
        if (!datos.update())
            throw Fallo { datos.lastErrorText() };
        if (!transaccion.commit())
            throw Fallo { transaccion.textoFallo() };
    } catch (const Fallo &f) {
        transaccion.rollback();
        prestamos.cancelUpdate();
        return fallar(f.descripcion);
    } catch (...) {
        const QString descripcion = common::currentErrorDescription();
        transaccion.rollback();
        prestamos.cancelUpdate();
        return fallar(descripcion);
    }
    // The loans as stored, for the window's principals.
    CargarPrestamos(prestamos, d->e.programa, d->idempresa, d->idano, mensajes);
    if (resultado.estado == Estado::SinPersonal) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = resultado.mensaje;
        mensajes.message(aviso);
    }
    return terminar(resultado);
}

} // namespace businessplan
