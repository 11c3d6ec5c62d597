#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QSqlDatabase;

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace businessplan {

// The payroll constants: the first row of sys_constantes of the local
// report database, as stored (Null stays Null, so that the arithmetic that
// uses it raises VB's "invalid use of Null").
struct ConstantesNomina
{
    QVariant minimo_personal; // yearly personal allowance
    QVariant cuota_autonomos; // monthly self-employed contribution
    QVariant porcentaje_ss_trabajador; // fraction of gross pay
    QVariant porcentaje_ss_empresa; // fraction of gross pay
};

// One withholding bracket of mobe_sys_cuotas: hasta 0 marks the top bracket;
// cuota in percent.
struct TramoIRPF
{
    double desde = 0.0;
    double hasta = 0.0;
    double cuota = 0.0;
};

// The staff step's reference data, read once per opening of the wizard.
struct TablasNomina
{
    // None when sys_constantes has no row.
    std::optional<ConstantesNomina> constantes;
    // Ascending by desde ("ORDER BY desde"): the walk needs them so.
    QList<TramoIRPF> tramos;
    // Rows that are not numbers, skipped, for the log.
    int descartados = 0;
};

// Reads sys_constantes and mobe_sys_cuotas from the local report database
// with bound queries; the rows are untrusted data (a bracket whose numbers
// are not finite numbers is left out). An unreadable table gives an empty
// part.
TablasNomina leerTablasNomina(data::OConexionBasedatos &informes);

// The withholding rate (a fraction) of the yearly gross G and the yearly
// taxable base L over the brackets: the bracket is the first whose hasta is 0
// or not below G; the tax takes the found bracket and the one before it; the
// rate is (T - A - 400) / G, 0 when that is negative. Throws common::VbError
// when there is no bracket, when the walk runs past the last one, when the
// found bracket starts above 0 but is the first, or when a constant is Null.
double PorcentajeIRPF(double G, double L, const TablasNomina &tablas);

// The reduction on earned income of a yearly gross G with yearly
// contributions C: 4080 below 9180, 2652 above 13260, in between
// 4080 - 0.35 * (G - C - 9180).
double ReduccionRendimientos(double G, double C);

// Recomputes the current row of `sueldos` (mobe_sueldos_y_salarios) in
// the order of the staff step, writing each value into the row as it is
// computed and reading back what earlier steps wrote. Does not save the row.
// A failure of PorcentajeIRPF shows "Error en PorcentajeIRPF: " + the
// description (critical) and goes on with p 0; any other failure shows
// "Error en CalcularTablaSueldos: " + the description (critical) and ends,
// leaving what was written. Never stores inf or NaN.
void CalcularTablaSueldos(data::Recordset &sueldos, const TablasNomina &tablas,
                          common::MessageService &mensajes);

// The double columns of a plan table (lower case), by the table's
// declaration: SQLite's driver types a DOUBLE PRECISION column as text. A
// new row puts 0 in each. A failed catalogue read throws common::VbError.
QSet<QString> columnasDobles(const QSqlDatabase &db, const QString &tabla);

// "Añadir ": a new row in `sueldos` (every double column 0, key from DameKey,
// tipo 2, idempresa and idano of the model, prorrateo True, personas 1),
// saved after checking in its transaction that the model still exists; not
// computed. False on a failure, the row not kept and the cause in *error
// when given. `antesDeConfirmar` (tests only) runs just before the commit.
bool AnadirTrabajador(data::Recordset &sueldos, data::OConexionBasedatos &programa, qint64 idempresa,
                      qint64 idano, QString *error = nullptr,
                      const std::function<void()> &antesDeConfirmar = {});

} // namespace businessplan
