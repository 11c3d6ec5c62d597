/*
 * Finds the experiment whose value of a chosen variable lies at a given percentile of the stored
 * runs, and supplies the fixed lists of variables, years and charts offered for scenarios. The
 * variable list does double duty: its columns are also the names the search accepts. A year entry
 * of 0 means no year filter in the search. The public search catches every failure of the inner
 * one, shows it as a message and returns 0.
 */
#include "strategic/ui/escenarios.h"

#include "common/errortrap.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>

namespace strategic {

namespace {

const QString &tablaRun()
{
    static const QString tabla = QStringLiteral("contablebpgc");
    return tabla;
}

// The searchable columns as the schema spells them.
const QStringList &columnasBuscables()
{
    // Derived from variablesEscenario, so a variable added there becomes searchable without a
    // change here.
    static const QStringList columnas = [] {
        QStringList c;
        for (const VariableEscenario &v : variablesEscenario())
            c << v.columna;
        return c;
    }();
    return columnas;
}

// Prepares, binds and runs one statement; throws on failure.
void ejecutar(const QSqlDatabase &db, QSqlQuery &q, const QString &sql, const QVariantList &valores)
{
    // Set before the statement runs: the results are read once from front to back, and the driver
    // need not keep earlier rows.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fallaConsulta(db, q);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        fallaConsulta(db, q);
}

// Counts the matching rows, turns the percentile into a position and reads the experiment at that
// position. Returns 0 when there is no such row and throws on a bad variable or a failed query.
qint64 buscar(data::OConexionBasedatos &informes, double p, const QString &variable, qint32 ano)
{
    const QSqlDatabase db = informes.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        throw common::VbError(common::VbError::InvalidProcedureCall,
                              data::textoFalloSql(data::FalloSql::ConexionFallida));
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    // The column goes into the statement as text and cannot be bound, so it must be one of the
    // known names; case does not matter.
    const std::optional<QString> columna = columnasBuscables().contains(variable, Qt::CaseInsensitive)
        ? dialecto.checkedIdentifier(variable, columnasBuscables())
        : std::nullopt;
    if (!columna)
        throw common::VbError(common::VbError::InvalidProcedureCall,
                              QStringLiteral("La variable de búsqueda no es válida: %1").arg(variable));
    // Quoted already.
    const QString &c = *columna;

    // Count and row query share this filter and its values, so the position computed from the
    // count refers to the same set of rows. Rows with a null masprobable do not match.
    QString filas = QStringLiteral(" FROM ") + dialecto.quoteIdentifier(tablaRun())
        + QStringLiteral(" WHERE masprobable = ?");
    QVariantList valores { data::SqlDialect::falseValue() };
    if (ano != 0) {
        filas += QStringLiteral(" AND ano = ?");
        valores << ano;
    }

    QSqlQuery cuenta(db);
    ejecutar(db, cuenta, QStringLiteral("SELECT COUNT(*)") + filas, valores);
    const qint64 n = cuenta.next() ? cuenta.value(0).toLongLong() : 0;
    cuenta.finish();
    const qint64 k = posicionPercentil(p, n);
    // A negative position means there is no row to read.
    if (k < 0)
        return 0;

    // The row at position k, read from the nearer end: the order backwards
    // is the exact reverse (experiment and year tell the rows apart), so
    // the engine keeps at most half the rows in its sort.
    const bool desdeElFinal = k > (n - 1) / 2;
    // With 100 rows and position 80, 80 is above 49, so the order is reversed and 19 rows are
    // skipped; position 20 is read forwards, skipping 20.
    const QString sentido = desdeElFinal ? QStringLiteral(" DESC") : QString();
    QSqlQuery fila(db);
    // The CASE term puts nulls before the values on every engine, instead of leaving their place
    // to the engine. All four terms take the same direction; turning one alone would break the
    // exact reversal.
    ejecutar(db, fila,
             QStringLiteral("SELECT idexperimento") + filas + QStringLiteral(" ORDER BY CASE WHEN ") + c
                 + QStringLiteral(" IS NULL THEN 0 ELSE 1 END") + sentido + QStringLiteral(", ") + c + sentido
                 + QStringLiteral(", idexperimento") + sentido + QStringLiteral(", ano") + sentido
                 + dialecto.limitClause(1, desdeElFinal ? n - 1 - k : k),
             valores);
    // Rows removed between the two reads leave no row at the position.
    return fila.next() ? fila.value(0).toLongLong() : 0;
}

} // namespace

const QList<VariableEscenario> &variablesEscenario()
{
    // The numbers are not in list order: 5 comes second. An entry must therefore be identified by
    // its number, not its position.
    static const QList<VariableEscenario> variables {
        { 0, QStringLiteral("Saldo de Tesorería"), QStringLiteral("nabvi") },
        { 5, QStringLiteral("Saldo Fondos Propios (Test de Capitalización)"), QStringLiteral("npa") },
        { 1, QStringLiteral("Beneficio Neto"), QStringLiteral("pyg20") },
        { 2, QStringLiteral("Importe Neto Cifra de Negocios"), QStringLiteral("pyg1") },
        { 3, QStringLiteral("Resultado Explotación"), QStringLiteral("pyga1") },
        { 4, QStringLiteral("Rentabilidad Financiera"), QStringLiteral("rentabilidadfinanciera") },
    };
    return variables;
}

QList<EntradaAño> entradasAños(const QDate &desde)
{
    const qint32 y = desde.year();
    QList<EntradaAño> entradas { { QStringLiteral("Todos los Años"), 0 } };
    // With desde in 2023 the entries are N+1 (2025), N+2 (2026) and N+3 (2027), because year N is
    // the one after desde.
    for (int k = 1; k <= 3; ++k)
        entradas.append({ QStringLiteral("Año N+%1 (%2)").arg(k).arg(y + 1 + k), y + 1 + k });
    return entradas;
}

qint64 IDExperimento_Percentil_X(data::OConexionBasedatos &informes, common::MessageService &mensajes,
                                 double PorcentajePercentil, const QString &variable, qint32 ano, bool *fallo)
{
    // Cleared first, so that a caller can tell a 0 for no matching row from a 0 after an error.
    // The pointer may be null.
    if (fallo)
        *fallo = false;
    try {
        return buscar(informes, PorcentajePercentil, variable, ano);
    } catch (...) {
        if (fallo)
            *fallo = true;
        common::showError(mensajes, ProcedimientoBusqueda, common::currentErrorDescription());
    }
    return 0;
}

const QList<GraficoEscenario> &graficosEscenario()
{
    static const QList<GraficoEscenario> graficos {
        { 1, QStringLiteral("Test de Capitalización"),
          QStringLiteral("Grafico_Posibilidad_Quiebra_1_dc.bmp") },
        { 2, QStringLiteral("Test de Solvencia"), QStringLiteral("grafico_solvencia_1_dc.bmp") },
        { 3, QStringLiteral("Beneficio Neto"), QStringLiteral("Beneficio_Neto_1_dc.bmp") },
        { 4, QStringLiteral("Importe Neto de la cifra de negocios"),
          QStringLiteral("Importe_Neto_1_dc.bmp") },
        { 5, QStringLiteral("Rentabilidad Financiera"), QStringLiteral("Rentabilidad_Financiera_1_dc.bmp") },
        { 6, QStringLiteral("Resultado de Explotación"), QStringLiteral("Resultado_Explotacion_1_dc.bmp") },
        { 7, QStringLiteral("Gastos de Explotación"), QStringLiteral("gastos_explotacion_1_dc.bmp") },
        { 8, QStringLiteral("Resultado Financiero"), QStringLiteral("Resultado_financiero_1_dc.bmp") },
    };
    return graficos;
}

} // namespace strategic
