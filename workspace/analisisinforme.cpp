/*
 * Maintains the table analisis_a_realizar, the analyses chosen for a report, by copying rows from
 * the catalogue table analisis. The list can be rebuilt from the selected groups, extended by one
 * analysis or completed with all that are not yet in it; rows can also be removed and counted.
 * Each database operation obtains its connection first and reports failure through its return
 * value, passing the error argument on to the helpers. The operations that insert many rows work
 * inside a transaction that counts only once confirmar is reached, and take their keys as one
 * consecutive block.
 */
#include "workspace/analisisinforme.h"

#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "workspace/sqlcomun.h"

#include <QSet>

namespace workspace {

namespace {

using sql::clavesNuevas;
using sql::conexionAbierta;
using sql::confirmar;
using sql::ejecutar;
using sql::ponerError;
using sql::textoError;

// The two markers add an optional column and its placeholder, and must be filled together or the
// numbers of columns and values differ.
const QString kInsertar = QStringLiteral(
    "INSERT INTO analisis_a_realizar (id, idempresa, idanalisis, epigrafe, nombre, posicion%1) "
    "VALUES (?, ?, ?, ?, ?, ?%2)");

// A list row with its own place; with `conFlag` the note flag is written
// false, otherwise it keeps the table's default.
bool insertarFila(const QSqlDatabase &db, qint64 id, qint64 idempresa, const AnalisisCatalogo &a,
                  const QVariant &posicion, bool conFlag, QString *error)
{
    // The order must match the column list of kInsertar. The flag is appended last because its
    // column is put in after posicion.
    QVariantList valores { id, idempresa, a.idanalisis, a.epigrafe, a.nombre, posicion };
    if (conFlag)
        valores << data::SqlDialect::falseValue();
    return ejecutar(db,
                    conFlag ? kInsertar.arg(QStringLiteral(", observacion"), QStringLiteral(", ?"))
                            : kInsertar.arg(QString(), QString()),
                    valores, error);
}

// The catalogue rows of a bound query (columns idanalisis, epigrafe,
// nombre, posicion in that order).
std::optional<QList<AnalisisCatalogo>> leerCatalogo(const QSqlDatabase &db, const QString &consulta,
                                                    const QVariantList &valores, QString *error)
{
    std::optional<QSqlQuery> q = sql::consulta(db, consulta, valores, error);
    // No value means that the query failed, while an empty list means that it found no rows; the
    // callers treat the two differently.
    if (!q)
        return std::nullopt;
    QList<AnalisisCatalogo> filas;
    while (q->next())
        filas.append({ q->value(0).toLongLong(), q->value(1), q->value(2).toString(), q->value(3) });
    return filas;
}

qint64 comoEntero(const QVariant &valor)
{
    // A NULL counts as 0, so a group or an analysis without a position sorts as position 0.
    return common::isNullValue(valor) ? 0 : valor.toLongLong();
}

} // namespace

ListaAnalisis::ListaAnalisis(data::OConexionBasedatos &catalogo)
    : m_catalogo(catalogo)
{ }

QList<GrupoInforme> ListaAnalisis::gruposDe(const data::Recordset &grupos)
{
    const int clave = grupos.fieldIndex(u"idgrupoanalisis");
    const int posicion = grupos.fieldIndex(u"posicion");
    const int seleccionado = grupos.fieldIndex(u"seleccionado");
    QList<GrupoInforme> resultado;
    // Without all three columns the result is empty, which the caller cannot tell from a recordset
    // that has no rows.
    if (clave < 0 || posicion < 0 || seleccionado < 0)
        return resultado;
    for (int fila = 0; fila < grupos.recordCount(); ++fila)
        resultado.append({ grupos.valueAt(fila, clave), grupos.valueAt(fila, posicion),
                           grupos.valueAt(fila, seleccionado) });
    return resultado;
}

bool ListaAnalisis::reemplazarPorGrupos(const QList<GrupoInforme> &grupos, qint64 idempresa, QString *error)
{
    // The connection is not tested here: the uses of *db below rely on empezarTransaccion
    // returning false when there is none.
    const std::optional<QSqlDatabase> db = conexionAbierta(m_catalogo, error);
    std::optional<data::TransactionGuard> transaccion;
    if (!sql::empezarTransaccion(db, transaccion, error))
        return false;
    // Deleting inside the transaction ties the loss of the old list to the arrival of the new one.
    // If no group is selected, the list ends up empty.
    if (!ejecutar(*db, QStringLiteral("DELETE FROM analisis_a_realizar"), {}, error))
        return false;
    for (const GrupoInforme &grupo : grupos) {
        if (!sql::esVerdadero(grupo.seleccionado))
            continue;
        // idanalisis breaks ties between equal positions, so the keys are given out in a
        // repeatable order. Nothing looks for duplicates: an analysis belonging to two selected
        // groups is inserted once for each.
        const auto analisis = leerCatalogo(
            *db,
            QStringLiteral(
                "SELECT a.idanalisis, a.epigrafe, a.nombre, a.posicion FROM grupoanalisis2analisis g "
                "INNER JOIN analisis a ON g.idanalisis = a.idanalisis WHERE g.idgrupoanalisis = ? "
                "ORDER BY a.posicion, a.idanalisis"),
            { comoEntero(grupo.idgrupoanalisis) }, error);
        if (!analisis)
            return false;
        if (analisis->isEmpty())
            continue;
        // Asks for as many keys as there are rows and gets the first; row i then takes primera +
        // i. Empty groups are skipped before this, so a block of 0 keys is never requested.
        const std::optional<qint64> primera = clavesNuevas(m_catalogo, error, analisis->size());
        if (!primera)
            return false;
        // The group's position supplies the hundreds: group 3 with analysis position 7 gives 307.
        // Groups stay apart only while the positions inside them are below 100, since 100 in group
        // 3 gives 400, where group 4 begins.
        const qint64 centenas = 100 * comoEntero(grupo.posicion);
        for (qsizetype i = 0; i < analisis->size(); ++i) {
            const AnalisisCatalogo &a = analisis->at(i);
            if (!insertarFila(*db, *primera + i, idempresa, a, centenas + comoEntero(a.posicion), true,
                              error))
                return false;
        }
    }
    return confirmar(*transaccion, error);
}

bool ListaAnalisis::anadir(const AnalisisCatalogo &analisis, qint64 idempresa, bool *anadido, QString *error)
{
    // Set at the start so that every early return leaves a defined answer; it becomes true only
    // after the insert.
    if (anadido)
        *anadido = false;
    const std::optional<QSqlDatabase> db = conexionAbierta(m_catalogo, error);
    if (!db)
        return false;
    const std::optional<QVariant> hay = sql::primerValor(
        *db, QStringLiteral("SELECT COUNT(*) FROM analisis_a_realizar WHERE idanalisis = ?"),
        { analisis.idanalisis }, error);
    if (!hay)
        return false;
    // An analysis already in the list is not an error: the result is true and anadido stays false.
    // This happens before a key is requested, so none is used up.
    if (hay->toLongLong() > 0)
        return true;
    const std::optional<qint64> clave = clavesNuevas(m_catalogo, error);
    // The catalogue position is passed on as it is, without a group's hundreds, and the note flag
    // is left to the table's default.
    if (!clave || !insertarFila(*db, *clave, idempresa, analisis, analisis.posicion, false, error))
        return false;
    if (anadido)
        *anadido = true;
    return true;
}

bool ListaAnalisis::incluirTodos(qint64 idempresa, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(m_catalogo, error);
    std::optional<data::TransactionGuard> transaccion;
    if (!sql::empezarTransaccion(db, transaccion, error))
        return false;
    // The condition leaves out negative positions and also NULL ones, because a comparison with
    // NULL is not true in SQL.
    const auto catalogo = leerCatalogo(
        *db,
        QStringLiteral("SELECT idanalisis, epigrafe, nombre, posicion FROM analisis WHERE posicion >= 0 "
                       "ORDER BY posicion, idanalisis"),
        {}, error);
    if (!catalogo)
        return false;
    QSqlQuery q(*db);
    // Must be set before exec(); the rows are read once from start to end, so the driver need not
    // keep them for going back.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT idanalisis FROM analisis_a_realizar"))) {
        ponerError(error, textoError(q));
        return false;
    }
    // The listed analyses are collected first, so each catalogue row is checked in memory and not
    // with a query of its own. Rows already in the list keep their key and position.
    QSet<qint64> listados;
    while (q.next())
        listados.insert(q.value(0).toLongLong());
    QList<AnalisisCatalogo> nuevos;
    for (const AnalisisCatalogo &a : *catalogo) {
        if (!listados.contains(a.idanalisis))
            nuevos.append(a);
    }
    // With nothing new no keys are requested, and the transaction is still confirmed below.
    if (!nuevos.isEmpty()) {
        const std::optional<qint64> primera = clavesNuevas(m_catalogo, error, nuevos.size());
        if (!primera)
            return false;
        for (qsizetype i = 0; i < nuevos.size(); ++i) {
            if (!insertarFila(*db, *primera + i, idempresa, nuevos.at(i), nuevos.at(i).posicion, true, error))
                return false;
        }
    }
    return confirmar(*transaccion, error);
}

bool ListaAnalisis::quitar(qint64 id, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(m_catalogo, error);
    // The id is the key of the list row, not the idanalisis of the catalogue. The && keeps *db
    // from being read when there is no connection.
    return db && ejecutar(*db, QStringLiteral("DELETE FROM analisis_a_realizar WHERE id = ?"), { id }, error);
}

bool ListaAnalisis::vaciar(QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(m_catalogo, error);
    return db && ejecutar(*db, QStringLiteral("DELETE FROM analisis_a_realizar"), {}, error);
}

std::optional<int> ListaAnalisis::contar(QString *error) const
{
    const std::optional<QSqlDatabase> db = conexionAbierta(m_catalogo, error);
    // No value stands for a failed count, so that it is not mistaken for an empty list, which
    // gives 0.
    if (!db)
        return std::nullopt;
    const std::optional<QVariant> n
        = sql::primerValor(*db, QStringLiteral("SELECT COUNT(*) FROM analisis_a_realizar"), {}, error);
    if (!n)
        return std::nullopt;
    return n->toInt();
}

QString ListaAnalisis::textoCuenta(int n)
{
    // An empty list gives empty text and not a sentence with a 0.
    if (n <= 0)
        return QString();
    return QStringLiteral("Hay %1 análisis seleccionados para incluir en el informe de Vorenta-Report®")
        .arg(n);
}

std::optional<QString> TextoAyudaTipoAnalisis(const QSqlDatabase &ayuda, const QVariant &idtipoanalisis,
                                              QString *error)
{
    // A NULL type is looked up as idayuda 0.
    const std::optional<QVariant> texto = sql::primerValor(
        ayuda, QStringLiteral("SELECT texto FROM ayuda WHERE nombreformulario = ? AND idayuda = ?"),
        { FormularioAyudaTipoAnalisis.toString(), comoEntero(idtipoanalisis) }, error);
    // A failed query, a NULL and an empty text all come back as no value, so the caller has a
    // single case for having no help to show. The last two put nothing in error here.
    if (!texto || common::isNullValue(*texto) || texto->toString().isEmpty())
        return std::nullopt;
    return texto->toString();
}

} // namespace workspace
