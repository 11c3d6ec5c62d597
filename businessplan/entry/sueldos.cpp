/*
 * Works out a staff row's gross pay, withholding and social security from its net monthly salary.
 * leerTablasNomina loads the constants and brackets into a TablasNomina, which
 * CalcularTablaSueldos and PorcentajeIRPF then only read. The steps of CalcularTablaSueldos share
 * the recordset's current row as working storage, so their order matters. AnadirTrabajador zeroes
 * the double columns named by columnasDobles and saves the new row, but does not compute it.
 * Arithmetic failures travel as VbError until a trap turns them into a message.
 */
#include "sueldos.h"
#include "entradaplan_p.h"

#include "common/errortrap.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"

#include <QSet>
#include <QSqlDatabase>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace businessplan {

namespace {

// A number read from a local database, which the user can write: a finite
// number, or nothing (Null, text that is no number, infinity, NaN).
std::optional<double> numeroFiable(const QVariant &valor)
{
    if (common::isMissingValue(valor))
        return std::nullopt;
    bool ok = false;
    // Text is parsed with a decimal point whatever the user's locale: "12.5" gives 12.5, "12,5"
    // gives nothing.
    const double x = valor.typeId() == QMetaType::QString ? valor.toString().trimmed().toDouble(&ok)
                                                          : valor.toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

// A constant as the arithmetic takes it: a finite number, or Null, so that
// its use raises "invalid use of Null".
QVariant constante(const QVariant &valor)
{
    const std::optional<double> x = numeroFiable(valor);
    // A bad constant fails where it is used, not at loading: an unusable porcentaje_ss_empresa
    // does not disturb a self-employed row, which never reads it.
    return x ? QVariant(*x) : common::nullValue();
}

double leer(const data::Recordset &rs, QStringView campo)
{
    return common::CDbl(rs.value(campo));
}

// prorrateo: True spreads the two extra payments (12 a year); False or Null 14.
bool prorrateado(const QVariant &valor)
{
    return !common::isMissingValue(valor) && common::CDbl(valor) != 0.0;
}

} // namespace

TablasNomina leerTablasNomina(data::OConexionBasedatos &informes)
{
    TablasNomina tablas;
    const QSqlDatabase db = informes.ConexionPersistente();
    // Without an open connection both parts stay empty, and CalcularTablaSueldos then stops before
    // writing to the row.
    if (!db.isValid() || !db.isOpen())
        return tablas;

    data::Recordset c;
    if (c.open(db,
               QStringLiteral("SELECT minimo_personal, cuota_autonomos, porcentaje_ss_trabajador, "
                              "porcentaje_ss_empresa FROM sys_constantes ORDER BY idconstantes"))) {
        // Only the lowest idconstantes counts. The values are placed by position, so the SELECT's
        // column order must match the field order of ConstantesNomina.
        if (c.hasCurrentRow())
            tablas.constantes = ConstantesNomina { constante(c.valueAt(0, 0)), constante(c.valueAt(0, 1)),
                                                   constante(c.valueAt(0, 2)), constante(c.valueAt(0, 3)) };
    } else {
        qWarning("sys_constantes: %s", qPrintable(c.lastErrorText()));
    }

    data::Recordset t;
    if (t.open(db, QStringLiteral("SELECT desde, hasta, cuota FROM mobe_sys_cuotas ORDER BY desde"))) {
        for (int fila = 0; fila < t.recordCount(); ++fila) {
            const std::optional<double> desde = numeroFiable(t.valueAt(fila, 0));
            const std::optional<double> hasta = numeroFiable(t.valueAt(fila, 1));
            const std::optional<double> cuota = numeroFiable(t.valueAt(fila, 2));
            if (!desde || !hasta || !cuota) {
                ++tablas.descartados;
                continue;
            }
            tablas.tramos << TramoIRPF { *desde, *hasta, *cuota };
        }
    } else {
        qWarning("mobe_sys_cuotas: %s", qPrintable(t.lastErrorText()));
    }
    // Numbers stored as text sort apart on SQLite: the walk needs them ascending.
    std::stable_sort(tablas.tramos.begin(), tablas.tramos.end(),
                     [](const TramoIRPF &a, const TramoIRPF &b) { return a.desde < b.desde; });
    if (tablas.descartados > 0)
        qWarning("mobe_sys_cuotas: %d brackets that are not numbers left out", tablas.descartados);
    return tablas;
}

// Example with invented brackets 0 to 10000 at 20 and 10000 to 0 at 30, allowance 5000, G 20000, L
// 16000: the walk stops at the second; T = 0.2 * 10000 + 0.3 * (16000 - 10000) = 3800; A = 0.2 *
// 5000 = 1000; D = 3800 - 1000 - 400 = 2400; the rate is 2400 / 20000 = 0.12.
double PorcentajeIRPF(double G, double L, const TablasNomina &tablas)
{
    using namespace common;
    const QList<TramoIRPF> &tramos = tablas.tramos;
    if (tramos.isEmpty())
        throw VbError::noCurrentRecord();
    // The first bracket whose hasta is 0 or not below G.
    qsizetype i = 0;
    // G picks the bracket although the tax is taken on L. A G equal to hasta stays in that
    // bracket. The end test runs before the next at(i), so the index never leaves the list.
    while (G > tramos.at(i).hasta && tramos.at(i).hasta != 0.0) {
        if (++i == tramos.size())
            throw VbError::noCurrentRecord();
    }
    if (!tablas.constantes)
        throw VbError::noCurrentRecord();
    const double minimo = CDbl(tablas.constantes->minimo_personal);

    const TramoIRPF &tramo = tramos.at(i);
    const double r1 = tramo.cuota / 100.0;
    double T = 0.0;
    double A = 0.0;
    if (tramo.desde != 0.0) {
        // The formula below needs the preceding bracket, which the first one lacks.
        if (i == 0)
            throw VbError::noCurrentRecord();
        const TramoIRPF &anterior = tramos.at(i - 1);
        // L can lie below anterior.hasta, because G chose the bracket; the second term is then
        // negative and lowers T.
        T = vbAdd(vbMultiply(anterior.cuota / 100.0, tramo.desde),
                  vbMultiply(r1, vbSubtract(L, anterior.hasta)));
        A = vbMultiply(tramos.first().cuota / 100.0, minimo);
    } else {
        T = vbMultiply(r1, L);
        A = vbMultiply(r1, minimo);
    }
    const double D = vbSubtract(vbSubtract(T, A), 400.0);
    // A zero salary gives an L of -4080, so with positive rates and allowance D is negative and
    // the division by a G of 0 is not reached.
    return D >= 0.0 ? vbDivide(D, G) : 0.0;
}

double ReduccionRendimientos(double G, double C)
{
    if (G < 9180.0)
        return 4080.0;
    if (G > 13260.0)
        return 2652.0;
    // Example: G 10180 and C 400 give 4080 - 0.35 * 600 = 3870.
    return common::vbSubtract(4080.0, common::vbMultiply(0.35, G - C - 9180.0));
}

void CalcularTablaSueldos(data::Recordset &sueldos, const TablasNomina &tablas,
                          common::MessageService &mensajes)
{
    using namespace common;
    trappedWithPrefix(mensajes, u"Error en CalcularTablaSueldos: ", [&] {
        // Checked before the first write, so the row keeps its old values when there are no
        // constants.
        if (!tablas.constantes)
            throw VbError::noCurrentRecord();
        const ConstantesNomina &k = *tablas.constantes;
        const double N = leer(sueldos, u"sueldo_liquido_mensual");
        const QVariant tipo = sueldos.value(u"tipo");
        // A Null tipo counts as an employee.
        const bool autonomo = !isMissingValue(tipo) && CDbl(tipo) == 1.0;
        const double P = prorrateado(sueldos.value(u"prorrateo")) ? 12.0 : 14.0;

        // 1. Yearly gross and the worker's yearly contributions.
        double G = 0.0;
        double C = 0.0;
        if (autonomo) {
            const double cuota = CDbl(k.cuota_autonomos);
            G = vbMultiply(vbAdd(N, cuota), P);
            // The contribution is paid twelve times even when P is 14: N 1000 and cuota 300 give G
            // 18200 but C 3600.
            C = vbMultiply(cuota, 12.0);
        } else {
            const double t = CDbl(k.porcentaje_ss_trabajador);
            // Undoes the deduction: N 800 with t 0.2 is 1000 gross per payment, so with P 14 G is
            // 14000 and C 2800.
            G = vbMultiply(vbDivide(N, vbSubtract(1.0, t)), P);
            C = vbMultiply(t, G);
        }
        // 2, 3. The reduction and the taxable base.
        const double L = vbSubtract(vbSubtract(G, C), ReduccionRendimientos(G, C));
        // 4. The rate; its failure is its own message, and the row goes on with 0.
        const double p = trappedWithPrefix(mensajes, u"Error en PorcentajeIRPF: ", 0.0,
                                           [&] { return PorcentajeIRPF(G, L, tablas); });
        sueldos.setValue(u"porcentaje_irpf", p);

        // 5. Gross pay per payment.
        const double pr = leer(sueldos, u"porcentaje_irpf");
        // Solves for the gross that leaves N after deductions. For an employee with N 700, pr 0.1
        // and a 0.2 contribution: 700 / 0.7 = 1000, less 100 and 200, is 700 again.
        if (autonomo)
            sueldos.setValue(u"sueldo_bruto_mensual",
                             vbDivide(vbAdd(N, CDbl(k.cuota_autonomos)), vbSubtract(1.0, pr)));
        else
            sueldos.setValue(u"sueldo_bruto_mensual",
                             vbDivide(N, vbSubtract(vbSubtract(1.0, pr), CDbl(k.porcentaje_ss_trabajador))));

        // 6. Withholding, twelve a year whatever P is.
        sueldos.setValue(u"irpf_mensual", vbMultiply(pr, leer(sueldos, u"sueldo_bruto_mensual")));
        sueldos.setValue(u"irpf_anual", vbMultiply(leer(sueldos, u"irpf_mensual"), 12.0));

        // 7. Salary cost of the row's persons.
        sueldos.setValue(u"gastos_sys_mensual",
                         vbMultiply(leer(sueldos, u"personas"), leer(sueldos, u"sueldo_bruto_mensual")));
        // Unlike the withholding, this follows P: 2 persons at 1000 cost 2000 a month and, with P
        // 14, 28000 a year.
        sueldos.setValue(u"gastos_sys_anual", vbMultiply(leer(sueldos, u"gastos_sys_mensual"), P));

        // 8. The company's social security; none for the self-employed.
        if (autonomo) {
            // Written explicitly, since the row may still hold amounts from a time when it was an
            // employee's.
            sueldos.setValue(u"ss_mensual", 0.0);
            sueldos.setValue(u"ss_anual", 0.0);
        } else {
            // The year comes first because the monthly figure spreads it over twelve months, extra
            // payments included: 28000 at 0.3 is 8400, or 700 a month.
            sueldos.setValue(u"ss_anual",
                             vbMultiply(leer(sueldos, u"gastos_sys_anual"), CDbl(k.porcentaje_ss_empresa)));
            sueldos.setValue(u"ss_mensual", vbDivide(leer(sueldos, u"ss_anual"), 12.0));
        }
    });
}

QSet<QString> columnasDobles(const QSqlDatabase &db, const QString &tabla)
{
    QSet<QString> dobles;
    QString error;
    for (const data::SqlDialect::DeclaredColumn &c :
         data::SqlDialect::forDatabase(db).declaredColumns(db, tabla, &error)) {
        const QString tipo = c.type.toLower();
        // Matches parts of the declared type, so "DOUBLE PRECISION" and "float8" count while
        // "numeric" does not.
        if (tipo.contains(u"double") || tipo.contains(u"float") || tipo.contains(u"real"))
            dobles.insert(c.name.toLower());
    }
    // Thrown so that a failed read is not mistaken for a table without double columns.
    if (!error.isEmpty())
        throw common::VbError::providerError(
            QStringLiteral("No se pueden leer las columnas de la tabla %1: %2").arg(tabla, error));
    return dobles;
}

bool AnadirTrabajador(data::Recordset &sueldos, data::OConexionBasedatos &programa, qint64 idempresa,
                      qint64 idano, QString *error, const std::function<void()> &antesDeConfirmar)
{
    QString motivo;
    const auto fallo = [&](const QString &texto) {
        // The unsaved row does not stay in the grid.
        if (sueldos.editMode() == data::Recordset::EditMode::Add)
            sueldos.cancelUpdate();
        if (error)
            *error = texto;
        return false;
    };
    if (!sueldos.isOpen())
        return fallo(QStringLiteral("la lista de sueldos y salarios no está abierta"));
    try {
        const QSet<QString> dobles
            = columnasDobles(sueldos.database(), QStringLiteral("mobe_sueldos_y_salarios"));
        // Refused before addNew: without the zeros, amounts left Null would make
        // CalcularTablaSueldos fail.
        if (dobles.isEmpty())
            return fallo(QStringLiteral("no se pueden leer las columnas de mobe_sueldos_y_salarios"));
        if (!sueldos.addNew())
            return fallo(sueldos.lastErrorText());
        // Zeros go in first so that the specific values set below are not overwritten.
        for (int c = 0; c < sueldos.fieldCount(); ++c) {
            if (dobles.contains(sueldos.fieldName(c).toLower()))
                sueldos.setValue(c, 0.0);
        }
        const qint64 clave = programa.DameKey();
        // A key of 0 means none was obtained; the row is already in Add mode here, and fallo takes
        // it out.
        if (clave == 0)
            return fallo(QStringLiteral("no se pudo obtener una clave nueva"));
        sueldos.setValue(u"idmobe_sueldos_y_salarios", clave);
        sueldos.setValue(u"tipo", 2);
        sueldos.setValue(u"idempresa", idempresa);
        sueldos.setValue(u"idano", idano);
        sueldos.setValue(u"prorrateo", true);
        sueldos.setValue(u"personas", 1);
        if (guardarFilaDelModelo(sueldos, idano, &motivo, antesDeConfirmar))
            return true;
    } catch (const common::VbError &e) {
        motivo = e.description();
    }
    return fallo(motivo);
}

} // namespace businessplan
