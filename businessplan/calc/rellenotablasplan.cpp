/*
 * Writes the results of a plan run into the report-variable table of one report year.
 * RellenarTablasVariables opens and resets that table, then has the balance sheet, the
 * profit-and-loss account and the cash flow copied into it, and ends with the figures
 * CalcularVariablesVorenta derives from the database and the statements. Report year n shows
 * balance sheet n but account n - 1, because balance sheet 1 is the opening one. The statements in
 * CDatos must therefore be computed beforehand. The writes of a table share one transaction when a
 * report database is given, and the store's events per write are off meanwhile.
 */
#include "businessplan/calc/rellenotablasplan.h"

#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/pasograficosplan.h"
#include "common/currency.h"
#include "common/errortrap.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

// Used where a failure cannot be thrown: the commit made while a TransaccionInformes is being
// destroyed.
Q_LOGGING_CATEGORY(lcRelleno, "vennick.businessplan.variables")

namespace businessplan {

namespace {

constexpr QStringView PrefijoVorenta = u"Error en CalcularVariablesVorenta: ";

// The table's writes; a double goes as it is.
class Escritor : public common::EscritorVariables
{
public:
    using common::EscritorVariables::EscritorVariables;
    using common::EscritorVariables::operator();
    // The using-declarations above keep the base class's overloads callable; without them this
    // overload would hide them from every call on an Escritor.
    void operator()(const QString &nombre, double valor) { doble(nombre, valor); }
    // A ratio whose denominator may be 0: then 0 with the error flag.
    void cociente(const QString &nombre, const std::function<double()> &valor, bool sinDenominador)
    {
        // The value comes as a callable, so with a zero denominator the division is not even
        // evaluated. The caller decides what counts as zero and passes the answer in.
        if (sinDenominador)
            (*this)(nombre, QVariant(0.0), true);
        else
            doble(nombre, valor());
    }
};

// A stored value times a factor, Null staying Null (stored 0 by the store).
QVariant multiplicado(const QVariant &valor, double factor)
{
    // The test precedes CDbl, so a field left blank yields an empty variant and not a conversion.
    // Monthly sales of 1000 with a factor of 12 give 12000.
    if (common::isMissingValue(valor))
        return QVariant();
    return QVariant(common::vbMultiply(common::CDbl(valor), factor));
}

// factor - value, Null staying Null.
QVariant restado(double de, const QVariant &valor)
{
    // A required autonomy of 30 taken from 100 gives a dependence of 70; without a stored autonomy
    // there is no dependence either, rather than one of 100.
    if (common::isMissingValue(valor))
        return QVariant();
    return QVariant(common::vbSubtract(de, common::CDbl(valor)));
}

// A value of the plan row that a test compares with 0: Null counts as 0.
double oCero(const QVariant &valor)
{
    // Serves divisors: a missing number of months or margin becomes 0, which the callers test for
    // before dividing.
    return common::isMissingValue(valor) ? 0.0 : common::CDbl(valor);
}

// A treasury amount as currency, rounded to cents half to even; Null or
// text that is no amount cannot be converted (the conversion's error).
double centimos(const QVariant &valor)
{
    // An amount of 0.125 gives 0.12 and 0.375 gives 0.38, the even cent in both cases.
    return common::Round(common::CCur(valor).toDouble(), 2);
}

// The table of one report year, writes and reset in one transaction of the
// report database's connection when there is one. What was written is kept
// when an error leaves.
class TransaccionInformes
{
public:
    // Without a report database no guard is made, and both confirmar and the destructor then do
    // nothing.
    explicit TransaccionInformes(data::OConexionBasedatos *informes)
    {
        if (informes)
            m_guarda = std::make_unique<data::TransactionGuard>(informes->ConexionPersistente());
    }
    // Leaving on an error keeps what was written; a failing commit there is
    // logged, since the error already leaving is the one to report.
    ~TransaccionInformes()
    {
        // Throwing from here while another exception is unwinding would end the program, so a
        // failure can only be logged. After a successful confirmar the guard is gone and nothing
        // is committed twice.
        if (m_guarda && m_guarda->isActive() && !m_guarda->commit())
            qCWarning(lcRelleno) << "committing a report-variable table:" << m_guarda->lastError().text();
    }
    // One object stands for one open transaction, so it can be neither copied nor assigned.
    TransaccionInformes(const TransaccionInformes &) = delete;
    TransaccionInformes &operator=(const TransaccionInformes &) = delete;

    // The normal way out: here a failed commit is thrown, so the caller learns that the table was
    // not stored. The guard is dropped only after success; when this throws, the destructor still
    // finds it and tries again if the transaction remains active.
    void confirmar()
    {
        if (m_guarda && m_guarda->isActive() && !m_guarda->commit())
            throw common::VbError::providerError(m_guarda->lastError().text());
        m_guarda.reset();
    }

private:
    std::unique_ptr<data::TransactionGuard> m_guarda;
};

// The store without its event pass per write, for one table.
class SinEventosPorEscritura
{
public:
    // The previous setting is saved in the initializer list, before the body switches the events
    // off.
    explicit SinEventosPorEscritura(common::ReportVariableStore &store)
        : m_store(store)
        , m_antes(store.ProcesarEventosAlGuardar)
    {
        store.ProcesarEventosAlGuardar = false;
    }
    // Restores the setting found at the start instead of assuming true, so a caller that had
    // already switched the events off keeps them off. Being a destructor, it also runs when a
    // write throws.
    ~SinEventosPorEscritura() { m_store.ProcesarEventosAlGuardar = m_antes; }

private:
    // Held by reference: the store has to outlive this object.
    common::ReportVariableStore &m_store;
    bool m_antes;
};

// Totals are taken from the sheet's own total() methods and not added again here, so a change in
// how a group is summed reaches the report without touching this list.
void balanceActivo(Escritor &w, const C_Balance_Situacion &b)
{
    const C_activo &a = b.activo;
    const C_Activo_No_Corriente &anc = a.Activo_No_Corriente;
    const C_Activo_Corriente &ac = a.Activo_Corriente;
    w(QStringLiteral("@NAA@"), anc.total());
    w(QStringLiteral("@NAAI@"), anc.Inmovilizado_intangible.total());
    w(QStringLiteral("@NAAI1@"), anc.Inmovilizado_intangible.Desarrollo);
    w(QStringLiteral("@NAAI2@"), anc.Inmovilizado_intangible.Concesiones);
    w(QStringLiteral("@NAAI3@"), anc.Inmovilizado_intangible.Patentes_licencias);
    w(QStringLiteral("@NAAI5@"), anc.Inmovilizado_intangible.Aplicaciones_informaticas);
    w(QStringLiteral("@NAAI7@"), anc.Inmovilizado_intangible.Otro_inmovilizado_intangible);
    w(QStringLiteral("@NAAII@"), anc.Inmovilizado_material.total());
    w(QStringLiteral("@NAAII1@"), anc.Inmovilizado_material.Terrenos_y_Construcciones);
    w(QStringLiteral("@NAAII2@"),
      anc.Inmovilizado_material.Instalaciones_tecnicas_y_otro_inmovilizado_material);
    w(QStringLiteral("@NAAII3@"), anc.Inmovilizado_material.Inmovilizado_en_curso_y_anticipos);
    w(QStringLiteral("@NAAVI@"), anc.Activos_por_impuesto_diferido);
    w(QStringLiteral("@NAB@"), ac.total());
    w(QStringLiteral("@NABII@"), ac.Existencias);
    w(QStringLiteral("@NABIII@"), ac.Deudores.total());
    w(QStringLiteral("@NABIII1@"), ac.Deudores.Clientes_por_ventas);
    // The VAT receivable is printed under it, as the VAT payable under the
    // other debts with the public administrations.
    w(QStringLiteral("@NABIII6@"), common::vbAdd(ac.Deudores.Otros_creditos, ac.Deudores.deudor_por_IVA));
    // This amount is already inside @NABIII6@ and must not be added to it again: other credits of
    // 100 and VAT of 21 are written as 121 there and 21 here.
    w(QStringLiteral("@NABIII6IVA@"), ac.Deudores.deudor_por_IVA);
    w(QStringLiteral("@NABVII@"), ac.Efectivo_y_otros_activos.total());
    w(QStringLiteral("@NABVII1@"), ac.Efectivo_y_otros_activos.Tesoreria);
    w(QStringLiteral("@NABVII2@"), ac.Efectivo_y_otros_activos.Otros_activos_liquidos_Equivalentes);
    w(QStringLiteral("@NTA@"), a.total());
}

// Equity and liabilities of the same balance sheet. The short name ac means the trade creditors
// here, while in balanceActivo it is the current assets.
void balancePasivo(Escritor &w, const C_Balance_Situacion &b)
{
    const c_Patrimonio_neto_y_Pasivo &p = b.Patrimonio_neto_y_Pasivo;
    const c_Fondos_propios &fp = p.Patrimonio_neto.Fondos_Propios;
    const c_Deudas_a_largo &dl = p.Pasivo_no_corriente.Deudas_a_largo;
    const c_deudas_a_corto &dc = p.Pasivo_corriente.Deudas_a_corto;
    const c_Acree_comer_y_otra_cuenta &ac = p.Pasivo_corriente.Acreedores_comerciales;
    w(QStringLiteral("@NPA@"), p.Patrimonio_neto.total());
    w(QStringLiteral("@NPA1@"), fp.total());
    w(QStringLiteral("@NPA1I@"), fp.Capital);
    w(QStringLiteral("@NPA1III@"), fp.Reservas.total());
    w(QStringLiteral("@NPA1III1@"), fp.Reservas.Legal_y_estatutarias);
    w(QStringLiteral("@NPA1V@"), fp.Resultados_de_ejercicios_anteriores.total());
    w(QStringLiteral("@NPA1V1@"), fp.Resultados_de_ejercicios_anteriores.Remanente);
    w(QStringLiteral("@NPA1V2@"),
      fp.Resultados_de_ejercicios_anteriores.Resultados_negativos_de_ejercicios_anteriores);
    w(QStringLiteral("@NPA1VII@"), fp.resultado_del_ejercicio);
    w(QStringLiteral("@NPA1VIII@"), fp.Dividendo_a_cuenta.Dividendo_a_cuenta);
    w(QStringLiteral("@NPB@"), p.Pasivo_no_corriente.total());
    w(QStringLiteral("@NPBII@"), dl.total());
    w(QStringLiteral("@NPBII2@"), dl.Deudas_con_entidades_de_credito);
    w(QStringLiteral("@NPBII5@"), dl.Otros_Pasivos_financieros);
    w(QStringLiteral("@NPC@"), p.Pasivo_corriente.total());
    w(QStringLiteral("@NPCIII@"), dc.total());
    w(QStringLiteral("@NPCIII2@"), dc.Deudas_con_entidades_de_credito);
    w(QStringLiteral("@NPCIII5@"), dc.Otros_Pasivos_financieros);
    w(QStringLiteral("@NPCV@"), ac.total());
    w(QStringLiteral("@NPCV1@"), ac.Proveedores);
    w(QStringLiteral("@NPCV3@"), ac.Acreedores_varios);
    // A computed amount, unlike the stored creditor fields around it; the VAT and profit-tax debts
    // are then also written on their own.
    w(QStringLiteral("@NPCV6@"), ac.Otras_deudas_con_las_Administraciones_publicas());
    w(QStringLiteral("@NPCV6IVA@"), ac.Acreedores_por_IVA);
    w(QStringLiteral("@NPCV6ISB@"), ac.Acreedores_por_impuesto_de_sociedades);
    w(QStringLiteral("@NTP@"), p.total());
}

// Copies one plan year's account. Amounts go out with the sign the account gives them, except the
// financial expense, which is stored positive and negated on writing.
void perdidasGanancias(Escritor &w, const C_PYG &c)
{
    const c_Operaciones_continuadas &o = c.Operaciones_continuadas;
    const c_Servicios_exteriores &se = o.Otros_gastos_explotacion.Servicios_exteriores;
    w(QStringLiteral("@PYG1@"), o.Importe_neto_de_la_cifra_de_negocios);
    // The same stock change also enters @PYG4@ and @PYG4a@ below. With a change of 50 and a stored
    // consumption of -650 those two show -600, so a sum over the written lines must not take
    // @PYG2@ as well.
    w(QStringLiteral("@PYG2@"), o.Variacion_de_existencias_de_productos);
    // The stock is of goods and materials bought, not of finished products:
    // the account shows its change inside their consumption (purchases less
    // the stock added), as the chart of accounts does.
    w(QStringLiteral("@PYG4@"), common::vbAdd(o.Aprovisionamientos.total(), o.Variacion_de_existencias_de_productos));
    w(QStringLiteral("@PYG4a@"),
      common::vbAdd(o.Aprovisionamientos.Consumo_de_mercaderias, o.Variacion_de_existencias_de_productos));
    w(QStringLiteral("@PYG4b@"),
      o.Aprovisionamientos.Consumo_de_materias_primas_y_otras_materias_consumemibles);
    w(QStringLiteral("@PYG6@"), o.Gastos_de_Personal.total());
    w(QStringLiteral("@PYG6a@"), o.Gastos_de_Personal.Sueldos_salarios_y_asimilados);
    w(QStringLiteral("@PYG6b@"), o.Gastos_de_Personal.Cargas_sociales);
    w(QStringLiteral("@PYG7@"), o.Otros_gastos_explotacion.total());
    w(QStringLiteral("@PYG7a@"), se.total());
    w(QStringLiteral("@PYG7a1@"), se.Gastos_de_constitucion);
    w(QStringLiteral("@PYG7a2@"), se.gastos_generales);
    w(QStringLiteral("@PYG7b@"), o.Otros_gastos_explotacion.Tributos);
    w(QStringLiteral("@PYG8@"), o.Amortizacion_del_inmobilizado);
    // Moving the stock change into the consumption lines does not alter this figure: the operating
    // result adds both stored lines anyway.
    w(QStringLiteral("@BAII@"), c.Resultado_de_Explotacion());
    // Expenses: negative, as the other expense lines of the account.
    w(QStringLiteral("@PYG15@"), -c.Gastos_financieros.total());
    w(QStringLiteral("@PYG15b@"), -c.Gastos_financieros.Por_deudas_con_Terceros);
    // Equal to @PYG15@, since the account holds no financial income to set against the expense.
    w(QStringLiteral("@PYGA2@"), c.Resultado_financiero());
    w(QStringLiteral("@PYGA3@"), c.Resultado_antes_de_impuestos());
    w(QStringLiteral("@PYGA19@"), c.Impuestos_sobre_beneficios);
    w(QStringLiteral("@PYGA5@"), c.resultado_del_ejercicio());
}

// Copies the indirect cash flow in its three blocks: operating (A), investing (B) and financing
// (C), followed by the net change and the cash at both ends of the year.
void flujoIndirecto(Escritor &w, const C_Cashflow_indirecto &f)
{
    const c_FE_activiades_explotacion &a = f.A_Flujo_de_efectivo_explotacion;
    const c_FE_actividad_inversion &b = f.B_Flujo_de_efectivo_inversion;
    const c_FE_actividades_financia &c = f.C_Flujo_de_efectivo_financiacion;
    const c_CyP_instrumentos_patrimonio &patrimonio = c.Cobros_y_pagos_por_instrumentos_de_patrimonio;
    const c_CypInstrumenPasiFinancie &pasivo = c.Cobros_y_pagos_por_instrumentos_de_pasivo_financiero;
    w(QStringLiteral("@EFE_A1@"), a.Resultado_del_ejercicio_antes_de_impuestos);
    w(QStringLiteral("@EFE_A2@"), a.Ajuste_del_Resultado.total());
    w(QStringLiteral("@EFE_A2a@"), a.Ajuste_del_Resultado.Amortizacion_del_inmovilizado);
    w(QStringLiteral("@EFE_A2h@"), a.Ajuste_del_Resultado.Gastos_financieros);
    w(QStringLiteral("@EFE_A3@"), a.Cambios_en_el_capital_corriente.total());
    w(QStringLiteral("@EFE_A3a@"), a.Cambios_en_el_capital_corriente.Existencias);
    w(QStringLiteral("@EFE_A3b@"), a.Cambios_en_el_capital_corriente.Deudores_y_otras_cuentas_a_cobrar);
    w(QStringLiteral("@EFE_A3c@"), a.Cambios_en_el_capital_corriente.Acreedores_y_otras_cuentas_a_pagas);
    w(QStringLiteral("@EFE_A4@"), a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.total());
    w(QStringLiteral("@EFE_A4a@"),
      a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.Pagos_de_intereses);
    w(QStringLiteral("@EFE_A4d@"),
      a.Otros_flujos_de_efectivo_de_las_actividades_de_explotacion.Cobro_pagos_impuesto_sobre_beneficio);
    w(QStringLiteral("@EFE_A5@"), a.total());
    w(QStringLiteral("@EFE_B6@"), b.Pagos_por_inversiones.total());
    w(QStringLiteral("@EFE_B6b@"), b.Pagos_por_inversiones.Inmovilizado_intangible);
    w(QStringLiteral("@EFE_B6c@"), b.Pagos_por_inversiones.Inmovilizado_material);
    w(QStringLiteral("@EFE_B8@"), b.total());
    w(QStringLiteral("@EFE_C9@"), patrimonio.total());
    w(QStringLiteral("@EFE_C9a@"), patrimonio.Emision_de_instrumentos_de_patrimonio.total());
    w(QStringLiteral("@EFE_C9a1@"),
      patrimonio.Emision_de_instrumentos_de_patrimonio.Aportaciones_de_los_socios);
    w(QStringLiteral("@EFE_C10@"), pasivo.total());
    w(QStringLiteral("@EFE_C10a@"), pasivo.Emision.total());
    w(QStringLiteral("@EFE_C10a2@"),
      pasivo.Emision.Deudas_con_entidades_de_credito_y_otros_pasivos_financieros);
    w(QStringLiteral("@EFE_C10b@"), pasivo.Devolucion_y_amortizacion.total());
    w(QStringLiteral("@EFE_C10b2@"), pasivo.Devolucion_y_amortizacion.Deudas_con_entidades_de_credito);
    w(QStringLiteral("@EFE_C12@"), c.total());
    w(QStringLiteral("@EFE_E@"), f.E_Aumento_disminucion_neta_del_efectivo_o_equivalentes());
    // Opening and closing cash are fields of the statement, not worked out here from the net
    // change, so their agreement depends on the code that filled the statement.
    w(QStringLiteral("@EFE_INICIAL@"), f.Efectivo_o_equivalentes_al_comienzo_del_Ejercicio);
    w(QStringLiteral("@EFE_FINAL@"), f.Efectivo_o_equivalentes_al_final_del_ejercicio);
}

// A caption on the progress label, then pending events (also without one).
void paso(Progreso *progreso, const QString &texto, int año)
{
    // Called between blocks of writes. As the store handles no events per write during a fill,
    // these calls are where pending events get their turn.
    if (progreso)
        progreso->Informacion(texto + QString::number(año));
    else
        common::Xel::ProcesarEventos();
}

// "Año 1", "Año 2, Año 5"...
void anadirAño(QString &lista, int año)
{
    // The separator goes in front of each entry but the first, so the list needs no trimming at
    // its end.
    if (!lista.isEmpty())
        lista += QStringLiteral(", ");
    lista += QStringLiteral("Año ") + QString::number(año);
}

} // namespace

// The pointer is kept but not owned, so the database object must outlive every fill. Null is
// allowed and means writing without a transaction.
RellenoTablasPlan::RellenoTablasPlan(data::OConexionBasedatos *informes)
    : m_informes(informes)
{ }

// Fills the table of report year año, where 1 is the opening situation and 2 to 6 are plan years 1
// to 5. The order inside matters: the reset wipes the table, so everything that writes to it comes
// later.
void RellenoTablasPlan::RellenarTablasVariables(CDatos &datos, int año, Progreso *progreso)
{
    common::ReportVariableStore *store = datos.entradas().variables;
    // A run without a variable store has nowhere to write, which is not an error.
    if (!store)
        return;
    // Checked before the table is opened, so a run without statements does not wipe the figures of
    // an earlier one.
    if (!datos.Balances || !datos.pygs || !datos.CFIs)
        throw common::VbError::objectNotSet();

    QString error;
    // Tables count from 0 and report years from 1: report year 1 is table 0.
    const std::unique_ptr<common::ReportVariableTable> rst = store->open(año - 1, &error);
    if (!rst)
        throw common::VbError::providerError(error);

    // These two objects are destroyed in reverse order, before the table itself: when an error
    // leaves, the transaction commits first, then the event setting returns, and the table closes
    // last.
    const SinEventosPorEscritura sinEventos(*store);
    TransaccionInformes transaccion(m_informes);
    // Every row to 0, error flag on, not filled and its text empty, seen at
    // once by the writes below: one connection, so no wait for it.
    if (!rst->reset(true, &error, true))
        throw common::VbError::providerError(error);

    // The chart step writes its scorecard variables into this same table, so it must follow the
    // reset, which would erase them. It runs for report year 1 alone, so a report of several years
    // draws its charts once.
    if (año == 1 && datos.entradas().graficos)
        datos.entradas().graficos->CalcularGraficos(datos, *rst);

    Escritor escribir(*store, *rst, datos.mensajes());
    paso(progreso, QStringLiteral("Calculando Activo del Balance del Año: "), año);
    balanceActivo(escribir, *datos.Balances->Item(año));
    paso(progreso, QStringLiteral("Calculando Pasivo del Balance del Año: "), año);
    balancePasivo(escribir, *datos.Balances->Item(año));
    paso(progreso, QStringLiteral("Calculando Cuenta de Pérdidas y Ganancias del Año: "), año);
    // The opening year has no account before it, so its account variables keep the 0 of the reset.
    // Report year 3 shows the account of plan year 2.
    if (año != 1)
        perdidasGanancias(escribir, *datos.pygs->Item(año - 1));
    paso(progreso, QStringLiteral("Calculando Cash-Flow Indirecto: "), año);
    flujoIndirecto(escribir, *datos.CFIs->Item(año));
    paso(progreso, QStringLiteral("Calculando Variables Vorenta del año: "), año);
    CalcularVariablesVorenta(datos, datos.Idano, *rst, año);
    // Committed explicitly so that a failure reaches the caller; left to the destructor, it would
    // only be logged.
    transaccion.confirmar();
}

// Puts a payment term into the report's words. A 1 stands for cash payment, not for one day; a
// term outside 1, 30, 60 and 90, such as 0 or 45, gives an empty text.
QString RellenoTablasPlan::TextoPoliticaCobrosPagos(qint16 dias)
{
    switch (dias) {
    case 1:
        return QStringLiteral("al contado");
    case 30:
    case 60:
    case 90:
        return QString::number(dias) + QStringLiteral(" días");
    default:
        return QString();
    }
}

// Derives the figures that no statement holds, in nine steps that share the plan row and the
// opening bank debt. The row is read again by column name because several columns used here, such
// as mmp and mmpp1, are not in the Col list. An error ends the sequence where it happens, so the
// variables of later steps keep what the table held. Besides the table it fills the two lists of
// years in datos.
void RellenoTablasPlan::CalcularVariablesVorenta(CDatos &datos, qint64 Idano,
                                                 common::ReportVariableTable &tabla, int año)
{
    common::ReportVariableStore *store = datos.entradas().variables;
    if (!store)
        return;
    common::trappedWithPrefix(datos.mensajes(), PrefijoVorenta, [&] {
        Escritor w(*store, tabla, datos.mensajes());
        // The program's database, where the plan lives, not the report database that the
        // transaction covers. A QSqlDatabase copy refers to the same connection.
        const QSqlDatabase db = datos.programa().ConexionPersistente();
        const data::SqlDialect &d = data::SqlDialect::forDatabase(db);

        // 1. The plan row; of several rows of a model the one with the lowest key.
        data::Recordset plan;
        if (!plan.open(db,
                       QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ? ORDER BY idmobe_datos")
                           + d.limitClause(1),
                       { Idano }))
            throw common::VbError::providerError(plan.lastErrorText());
        FilaPlan fila;
        // A model without a plan row is not a failed query: the row stays empty, and the first
        // value read from it raises "no current record".
        fila.tomar(plan);
        // Columns are looked up by text, so a misspelt name shows up as error 3265 when the report
        // runs, not when it is compiled.
        const auto col = [&fila](QStringView nombre) {
            return fila.valor(nombre);
        };

        // 2. Plan settings.
        w(QStringLiteral("@autoempleo@"), col(u"autoempleo"));
        w(QStringLiteral("@margen_contribucion@"), col(u"margen_contribucion"));
        w(QStringLiteral("@stock_seguridad@"), col(u"stock_seguridad"));
        // The same twelve months that Cargar_ImporteNetoCifradeNegocio uses for year 1: 1000 a
        // month gives 12000.
        w(QStringLiteral("@ventas_anuales1@"), multiplicado(col(u"ventas_mensuales"), 12.0));
        // Pairs of variable and plan column. The numbers differ by one because column k holds the
        // change from year k to year k + 1: ventas1 is the growth shown for year 2.
        static const struct
        {
            const char16_t *nombre;
            const char16_t *columna;
        } cambios[] = {
            { u"@%var_ventas_ano2@", u"ventas1" },
            { u"@%var_ventas_ano3@", u"ventas2" },
            { u"@%var_ventas_ano4@", u"ventas3" },
            { u"@%var_ventas_ano5@", u"ventas4" },
            { u"@var_mmpp2@", u"mmpp1" },
            { u"@var_mmpp3@", u"mmpp2" },
            { u"@var_mmpp4@", u"mmpp3" },
            { u"@var_mmpp5@", u"mmpp4" },
            { u"@var_personal2@", u"personal1" },
            { u"@var_personal3@", u"personal2" },
            { u"@var_personal4@", u"personal3" },
            { u"@var_personal5@", u"personal4" },
            { u"@var_costesgenerales2@", u"generales1" },
            { u"@var_costesgenerales3@", u"generales2" },
            { u"@var_costesgenerales4@", u"generales3" },
            { u"@var_costesgenerales5@", u"generales4" },
        };
        for (const auto &c : cambios)
            w(QString::fromUtf16(c.nombre), col(c.columna));

        // Balance sheet 1 is the opening one, whatever report year is being filled.
        const C_Balance_Situacion &apertura = *datos.Balances->Item(1);
        const c_Patrimonio_neto_y_Pasivo &pasivoApertura = apertura.Patrimonio_neto_y_Pasivo;
        // Bank debt at the start, short and long term together: 2000 and 8000 give 10000. Step 3
        // derives the loan's fee from it and step 5 its share of the financing.
        const double bancosApertura = common::vbAdd(
            pasivoApertura.Pasivo_corriente.Deudas_a_corto.Deudas_con_entidades_de_credito,
            pasivoApertura.Pasivo_no_corriente.Deudas_a_largo.Deudas_con_entidades_de_credito);

        // 3. The two loans (report year 1), by name as the engine reads them.
        if (año == 1) {
            // One query serves both loans. Its order by key makes the lowest key win when several
            // rows carry the same name.
            data::Recordset prestamos;
            if (!prestamos.open(db,
                                QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idano = ? "
                                               "ORDER BY idprestamo"),
                                { Idano }))
                throw common::VbError::providerError(prestamos.lastErrorText());
            // Rewinds before searching, so that the second loan is found even if its row comes
            // before the first one's.
            const auto buscar = [&](const QString &nombre) {
                prestamos.moveFirst();
                return prestamos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), nombre));
            };
            // When the plan has no such loan the block is skipped and its variables keep their
            // reset value.
            if (buscar(LecturaPlan::NombrePrestamoProveedores)) {
                w(QStringLiteral("@PROV_0@"), prestamos.value(u"principal"));
                w(QStringLiteral("@%i_prov@"), prestamos.value(u"interesnominal"));
                w(QStringLiteral("@años_prov@"), prestamos.value(u"anosprestamo"));
                w(QStringLiteral("@cprov@"), prestamos.value(u"importecuota"));
            }
            if (buscar(LecturaPlan::NombrePrestamoBancario)) {
                const QVariant principal = prestamos.value(u"principal");
                w(QStringLiteral("@prestamos@"), principal);
                w(QStringLiteral("@%i_pre@"), prestamos.value(u"interesnominal"));
                w(QStringLiteral("@años_pres@"), prestamos.value(u"anosprestamo"));
                w(QStringLiteral("@cpres@"), prestamos.value(u"importecuota"));
                w(QStringLiteral("@%gastos_pres@"), prestamos.value(u"porcentajecomisionapertura"));
                w(QStringLiteral("@prestamos_balance@"), bancosApertura);
                // To the cent: a loan without fee leaves no "-0,00 €" of rounding.
                const double comision = common::isMissingValue(principal)
                    ? 0.0
                    : common::roundToCent(common::vbSubtract(common::CDbl(principal), bancosApertura));
                // The fee is the principal less the bank debt on the opening balance sheet: 10000
                // and 9850 give 150. The comparison with 0.0 also holds for a negative zero and
                // replaces it with a plain one. Without a principal the value goes out as missing,
                // not as a fee of minus the whole debt.
                w(QStringLiteral("@gastos_pres@"),
                  common::isMissingValue(principal) ? QVariant()
                                                    : QVariant(comision == 0.0 ? 0.0 : comision));
            }
        }

        // 4. Payment terms as words (16-bit whole days) and the opening treasury.
        w(QStringLiteral("@dias_pagos@"),
          TextoPoliticaCobrosPagos(common::CInt(common::CDbl(col(u"politica_cobros_pagos_proveedores")))));
        // CInt narrows the term to the 16-bit number the text function takes: 60 is written as "60
        // días".
        w(QStringLiteral("@dias_cobro@"),
          TextoPoliticaCobrosPagos(common::CInt(common::CDbl(col(u"politica_cobros_pagos_clientes")))));
        // Months that each part of the opening treasury should cover; they pair in this order with
        // t1, t2 and t3 below.
        const QVariant mmp = col(u"mmp");
        const QVariant gastosGenerales = col(u"gastos_generales");
        const QVariant deudasFinancieras = col(u"deudas_financieras");
        w(QStringLiteral("@meses_MMPP@"), mmp);
        w(QStringLiteral("@meses_gastos_generales@"), gastosGenerales);
        w(QStringLiteral("@meses_prestamos@"), deudasFinancieras);
        const QVariant t1 = col(u"tesoreria_inicial_mmpp");
        const QVariant t2 = col(u"tesoreria_inicial_ciclo_explotacion");
        const QVariant t3 = col(u"tesoreria_inicial_pago_prestamo");
        // Rounded copies for printing. The total of current assets adds these, so it matches the
        // three printed amounts to the cent, while the months of cover further down use the
        // unrounded values.
        const double r1 = centimos(t1);
        const double r2 = centimos(t2);
        const double r3 = centimos(t3);
        w(QStringLiteral("@€mmpp_iniciales@"), r1);
        w(QStringLiteral("@€gastas_generales_iniciales@"), r2);
        w(QStringLiteral("@€prestamos_iniciales@"), r3);
        w(QStringLiteral("@total_circulante@"), common::vbAdd(common::vbAdd(r1, r2), r3));
        w(QStringLiteral("@tesoreria_gastos_iniciales@"), col(u"tesoreria_gastos_iniciales"));
        // The opening treasury over the monthly spending it was sized for.
        const double d1 = common::CDbl(t1);
        const double d2 = common::CDbl(t2);
        const double d3 = common::CDbl(t3);
        // Monthly spending behind one part: 6000 meant for 3 months is 2000 a month. A part with
        // no months adds 0 instead of dividing by 0.
        const auto mensual = [](double importe, const QVariant &meses) {
            const double m = oCero(meses);
            return m != 0.0 ? common::vbDivide(importe, m) : 0.0;
        };
        const double gastoMensual = common::vbAdd(
            common::vbAdd(mensual(d1, mmp), mensual(d2, gastosGenerales)), mensual(d3, deudasFinancieras));
        // Parts of 6000 for 3 months, 4000 for 2 and 1000 for 1 mean 5000 a month; the 11000
        // together then last 2.2 months. This weights each part by its spending, which a plain
        // average of the months would not.
        const double meses = gastoMensual != 0.0
            ? common::Round(common::vbDivide(common::vbAdd(common::vbAdd(d1, d2), d3), gastoMensual), 2)
            : 0.0;
        w(QStringLiteral("@meses_inversion_activo_circulante@"), meses);

        // 5. Autonomy and debt at the start.
        const QVariant autonomia = col(u"min_de_grado_autonomia_exigido");
        w(QStringLiteral("@%grado_autonomia_inicial@"), autonomia);
        w(QStringLiteral("@%grado_dependencia_inicial@"), restado(100.0, autonomia));
        // Equity and liabilities together, the base of both percentages below.
        const double totalApertura = pasivoApertura.total();
        w.cociente(
            QStringLiteral("@%prov_inmo_iniciales@"),
            [&] {
                // Short and long-term parts are joined first: 1000 and 4000 over a total of 50000
                // give 10 percent.
                const double otros = common::vbAdd(
                    pasivoApertura.Pasivo_corriente.Deudas_a_corto.Otros_Pasivos_financieros,
                    pasivoApertura.Pasivo_no_corriente.Deudas_a_largo.Otros_Pasivos_financieros);
                return common::vbMultiply(common::vbDivide(otros, totalApertura), 100.0);
            },
            totalApertura == 0.0);
        w.cociente(
            QStringLiteral("@%pretamos_iniciales@"),
            [&] { return common::vbMultiply(common::vbDivide(bancosApertura, totalApertura), 100.0); },
            totalApertura == 0.0);

        // 6. Returns.
        const double r = datos.RentabilidadMedia();
        // The mean return is a percentage; this variable carries it as a fraction, so 12 is
        // written as 0.12.
        w(QStringLiteral("@RENTABILIDAD_MEDIA/100@"), common::vbDivide(r, 100.0));
        w(QStringLiteral("@RENTABILIDAD_MEDIA@"), r);
        // Return on the average equity of the year: a result of 3000 with equity going from 20000
        // to 40000 is 3000 over 30000, or 10 percent. Report year 1 is left out because it has
        // neither an account nor an earlier balance sheet.
        if (año != 1) {
            const double resultado = datos.pygs->Item(año - 1)->resultado_del_ejercicio();
            const double medio = common::vbDivide(
                common::vbAdd(datos.Balances->Item(año - 1)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.total(),
                              datos.Balances->Item(año)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.total()),
                2.0);
            w.cociente(
                QStringLiteral("@%rf@"),
                [&] { return common::vbMultiply(common::vbDivide(resultado, medio), 100.0); }, medio == 0.0);
        }

        // 7. Break-even of year 1 and the workers (report year 1).
        if (año == 1) {
            // Break-even rests on the first plan year's account, although it is written in the
            // opening report year.
            const C_PYG &primero = *datos.pygs->Item(1);
            const c_Operaciones_continuadas &o = primero.Operaciones_continuadas;
            // The absolute value turns these expenses, stored as negatives, into positive costs.
            // Interest is already positive and gets the same treatment, so the four can be added.
            const double p6 = std::abs(o.Gastos_de_Personal.total()) / 12.0;
            const double p7 = std::abs(o.Otros_gastos_explotacion.total()) / 12.0;
            const double p8 = std::abs(o.Amortizacion_del_inmobilizado) / 12.0;
            const double p15 = std::abs(primero.Gastos_financieros.Por_deudas_con_Terceros) / 12.0;
            // Yearly costs of 24000, 12000, 6000 and 1200 give 2000 + 1000 + 500 + 100 = 3600 a
            // month.
            const double fijos = common::vbAdd(common::vbAdd(common::vbAdd(p6, p7), p8), p15);
            const double m = oCero(col(u"margen_contribucion")) / 100.0;
            // Fixed costs of 3600 at a margin of 40 percent need sales of 9000 a month. A missing
            // or zero margin has no break-even point, and the figure is then 0.
            const double b = m != 0.0 ? common::vbDivide(fijos, m) : 0.0;
            // Variable cost at the break-even point, 0.6 of 9000 = 5400. The remaining margin is
            // 3600, which is the fixed cost again.
            const double v = common::vbMultiply(1.0 - m, b);
            const double g = common::vbSubtract(b, v);
            w(QStringLiteral("@puntomuerto_mensual@"), b);
            w(QStringLiteral("@puntomuerto_anual@"), common::vbMultiply(12.0, b));
            w(QStringLiteral("@PYG6_mensual@"), p6);
            w(QStringLiteral("@PYG7_mensual@"), p7);
            w(QStringLiteral("@PYG8_mensual@"), p8);
            w(QStringLiteral("@PYG15b_mensual@"), p15);
            // The year of each fixed cost, as the fixed costs' year: 12 months.
            w(QStringLiteral("@PYG6_anual@"), common::vbMultiply(12.0, p6));
            w(QStringLiteral("@PYG7_anual@"), common::vbMultiply(12.0, p7));
            w(QStringLiteral("@PYG8_anual@"), common::vbMultiply(12.0, p8));
            w(QStringLiteral("@PYG15b_anual@"), common::vbMultiply(12.0, p15));
            w(QStringLiteral("@costesfijos_mensuales@"), fijos);
            w(QStringLiteral("@costesfijos@"), common::vbMultiply(12.0, fijos));
            w(QStringLiteral("@cv_pm_mensual@"), v);
            w(QStringLiteral("@cv_pm_anual@"), common::vbMultiply(12.0, v));
            w(QStringLiteral("@margen_pm_mensual@"), g);
            w(QStringLiteral("@margen_pm_anual@"), common::vbMultiply(12.0, g));

            data::Recordset personas;
            // With GROUP BY a plan without staff rows returns no row at all; without it, SQL would
            // return one row holding a Null sum. The hasCurrentRow test below depends on this.
            if (!personas.open(
                    db,
                    QStringLiteral("SELECT SUM(personas) AS totalpersonas FROM mobe_sueldos_y_salarios "
                                   "WHERE idano = ? GROUP BY idano"),
                    { Idano }))
                throw common::VbError::providerError(personas.lastErrorText());
            // A plan without staff has none: its report says so.
            w(QStringLiteral("@n_trabajadores@"),
              personas.hasCurrentRow() ? personas.value(u"totalpersonas") : QVariant(0));
        }

        // 8. Return limits.
        const QVariant libreRiesgo = col(u"tasa_libre_riesgo");
        w(QStringLiteral("@%tasa_libre_riesgo@"), libreRiesgo);
        // The band of acceptable returns runs from twice to four times the risk-free rate: 3 gives
        // 6 and 12. A missing rate leaves both limits missing.
        w(QStringLiteral("@LIMITE_INFERIOR_RENTABILIDAD@"), multiplicado(libreRiesgo, 2.0));
        w(QStringLiteral("@LIMITE_SUPERIOR_RENTABILIDAD@"), multiplicado(libreRiesgo, 4.0));

        // 9. Insolvency: the years of negative cash and of cash below the threshold.
        datos.ListaTesoreriaInsuficiente.clear();
        // The lists belong to datos and this method runs once per report year, so without clearing
        // them the years would pile up from one table to the next.
        datos.ListaTesoreriaNegativa.clear();
        // The threshold is a percentage of current liabilities, taken as 10 when the plan leaves
        // it blank.
        const double u = common::CDbl(common::nz(col(u"porcentaje_umbral_insolvencia"), 10.0));
        // Balance sheets 2 to 6 close plan years 1 to 5, hence the k - 1 in the lists. The loop
        // covers all five whatever año is, so every report year carries the same lists.
        for (int k = 2; k <= 6; ++k) {
            const C_Balance_Situacion &b = *datos.Balances->Item(k);
            const double caja = b.activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria;
            // Current liabilities of 50000 at 10 percent ask for 5000 in cash.
            const double umbral = common::vbDivide(
                common::vbMultiply(b.Patrimonio_neto_y_Pasivo.Pasivo_corriente.total(), u), 100.0);
            // Against a threshold of 5000, cash of 3000 puts the year on this list and cash of
            // 5000 does not. Negative cash goes to the other list alone, so no year appears in
            // both.
            if (caja > 0.0 && caja < umbral)
                anadirAño(datos.ListaTesoreriaInsuficiente, k - 1);
            if (caja < 0.0)
                anadirAño(datos.ListaTesoreriaNegativa, k - 1);
        }
        // Unlike the lists, the printed threshold belongs to the report year's own balance sheet,
        // the opening one included.
        const double pasivoAño = datos.Balances->Item(año)->Patrimonio_neto_y_Pasivo.Pasivo_corriente.total();
        w(QStringLiteral("@umbral_insolvencia@"), common::vbDivide(common::vbMultiply(pasivoAño, u), 100.0));
        // A plan whose cash stays up every year writes an empty text here.
        w(QStringLiteral("@años_tesoreria_negativa@"), datos.ListaTesoreriaNegativa);
        w(QStringLiteral("@años_insolvencia@"), datos.ListaTesoreriaInsuficiente);
        w(QStringLiteral("@%umbral_insolvencia/pc@"), u);
    });
}

} // namespace businessplan
