/*
 * Builds the query that lists a company's models, and creates, duplicates and deletes rows of
 * anomodelo. Creating and duplicating share insertarModelo(), which takes a new key and writes one
 * row; duplicating then passes each data table of the model's type to copiarFilas(), which
 * rewrites the key and idano of every copied row. Duplicating and deleting each run under their
 * own TransactionGuard and return early on a failure, so commit() is reached only when every step
 * has succeeded. Failures come back as an empty result or false, with the text in `error`.
 */
#include "workspace/modelosdatos.h"

#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "workspace/periodomodelo.h"
#include "workspace/sqlcomun.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace workspace {

namespace {

struct TablaModelo
{
    QStringView tabla;
    // The column that receives a fresh key for each copied row; copiarFilas() also orders the
    // source rows by it.
    QStringView clave;
};

// The data tables of a model type, in copy order, with their key columns.
QList<TablaModelo> tablasDelTipo(qint64 tipo)
{
    // The type decides what a duplicate carries along: type 1 brings its contablebalance and
    // contablepyg rows, while a type not listed has no data tables and only its anomodelo row is
    // copied.
    switch (tipo) {
    case 0:
        return { { u"mod201p4", u"idmod201p4" }, { u"mod201p5", u"idmod201p5" } };
    case 1:
        return { { u"contablebalance", u"idcontablebalance" }, { u"contablepyg", u"idcontablepyg" } };
    case 2:
        return { { u"contablebpgc", u"idcontablebpgc" } };
    default:
        return {};
    }
}

// A date of the model row as it is bound: a typed Null for what is no date.
QVariant fechaParaGuardar(const QVariant &valor)
{
    return sql::fechaBind(fechaModelo(valor).value_or(QDate()));
}

using sql::clavesNuevas;
using sql::conexionAbierta;
using sql::ejecutar;
using sql::ponerError;
using sql::textoError;

// The values of one anomodelo row except its key, which insertarModelo() supplies. The variants
// take database values as they were read, Null included.
struct FilaModelo
{
    qint64 idempresa = 0;
    QVariant tipomodelo;
    QVariant trimestre;
    QVariant fechaInicio;
    QVariant fechaFinal;
    QVariant ano;
    bool observacion = false;
    // CrearRegistroModelo() leaves this unset, and insertarModelo() then stores Null.
    QVariant observaciones;
};

// Inserts the model row under a new key; the key, or none.
std::optional<qint64> insertarModelo(data::OConexionBasedatos &conexion, const QSqlDatabase &db,
                                     const FilaModelo &fila, QString *error)
{
    // The key is taken before the INSERT because it is part of the row. It is returned only if the
    // INSERT succeeds.
    const std::optional<qint64> idano = clavesNuevas(conexion, error);
    if (!idano)
        return std::nullopt;
    // A missing text is bound as a Null of string type instead of an untyped variant, so the
    // driver still knows what kind of value it gets.
    const QVariant observaciones = common::isNullValue(fila.observaciones)
        ? QVariant(QMetaType(QMetaType::QString))
        : QVariant(fila.observaciones.toString());
    // The nine values follow the column list in order. The three dates go through
    // fechaParaGuardar() whoever the caller is, so what is no date is stored as Null.
    if (!ejecutar(db,
                  QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                 "fechainicio, fechafinal, observacion, observaciones) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  { *idano, fila.idempresa, fila.tipomodelo, fechaParaGuardar(fila.ano), fila.trimestre,
                    fechaParaGuardar(fila.fechaInicio), fechaParaGuardar(fila.fechaFinal),
                    data::SqlDialect::booleanValue(fila.observacion), observaciones },
                  error))
        return std::nullopt;
    return idano;
}

// Every row the source model has in one data table, copied under new keys
// to the new model; the other columns (idempresa included) as they are.
bool copiarFilas(data::OConexionBasedatos &conexion, const QSqlDatabase &db, const TablaModelo &tabla,
                 qint64 idanoOrigen, qint64 idempresaOrigen, qint64 idanoNuevo, QString *error)
{
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    const QString nombreTabla = tabla.tabla.toString();
    QString fallo;
    // The columns are taken from the database and not from a list in the code, so a column added
    // to the table is copied without a change here.
    const QList<data::SqlDialect::DeclaredColumn> columnas = dialecto.declaredColumns(db, nombreTabla, &fallo);
    if (!fallo.isEmpty()) {
        ponerError(error,
                   QStringLiteral("No se pueden leer las columnas de la tabla %1: %2").arg(nombreTabla, fallo));
        return false;
    }
    // No error but no columns either is taken to mean that the table does not exist.
    if (columnas.isEmpty()) {
        ponerError(error, QStringLiteral("No existe la tabla %1 en la base de datos").arg(nombreTabla));
        return false;
    }
    // Positions within `nombres`, which are also the positions in the SELECT, the INSERT and each
    // row of values. For columns idcontablepyg, idano, d1 they would be 0 and 1. -1 means not
    // found.
    int columnaClave = -1;
    int columnaIdano = -1;
    QStringList nombres;
    for (const data::SqlDialect::DeclaredColumn &c : columnas) {
        // The size is read before the name is appended below, so it is the index this column is
        // about to get.
        if (c.name.compare(tabla.clave, Qt::CaseInsensitive) == 0)
            columnaClave = int(nombres.size());
        else if (c.name.compare(u"idano", Qt::CaseInsensitive) == 0)
            columnaIdano = int(nombres.size());
        nombres << dialecto.quoteIdentifier(c.name);
    }
    // Both columns are required: without the first the copy would repeat the source's key, and
    // without the second it would still belong to the source model.
    if (columnaClave < 0 || columnaIdano < 0) {
        ponerError(error,
                   QStringLiteral("La tabla %1 no tiene las columnas %2 e idano")
                       .arg(nombreTabla, tabla.clave.toString()));
        return false;
    }
    const QString tablaCitada = dialecto.quoteIdentifier(nombreTabla);
    const QString lista = nombres.join(QStringLiteral(", "));

    // All source rows first: the inserts then run on the same connection.
    QList<QVariantList> filas;
    {
        // Rows must match both model and company. Ordering by key makes the new keys follow the
        // order of the old ones, and the enclosing braces end this query before the first INSERT.
        std::optional<QSqlQuery> resultado = sql::consulta(
            db,
            QStringLiteral("SELECT ") + lista + QStringLiteral(" FROM ") + tablaCitada
                + QStringLiteral(" WHERE idano = ? AND idempresa = ? ORDER BY ") + nombres.at(columnaClave),
            { idanoOrigen, idempresaOrigen }, error);
        if (!resultado)
            return false;
        QSqlQuery &origen = *resultado;
        while (origen.next()) {
            QVariantList valores;
            valores.reserve(nombres.size());
            for (int i = 0; i < nombres.size(); ++i)
                valores << origen.value(i);
            filas << valores;
        }
        // next() returns false at the end of the rows and also on an error. Without this check a
        // read cut short would pass for a complete copy.
        if (origen.lastError().isValid()) {
            ponerError(error, textoError(origen));
            return false;
        }
    }
    // A model without rows in this table is a success, and no keys are requested for it.
    if (filas.isEmpty())
        return true;

    QStringList marcas;
    for (int i = 0; i < nombres.size(); ++i)
        marcas << QStringLiteral("?");
    // Prepared once and executed again for each row with other values.
    QSqlQuery destino(db);
    if (!destino.prepare(QStringLiteral("INSERT INTO ") + tablaCitada + QStringLiteral(" (") + lista
                         + QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", "))
                         + QStringLiteral(")"))) {
        ponerError(error, textoError(destino));
        return false;
    }
    // Requests as many keys as there are rows and gets the first of them; the loop counts up from
    // it. With three rows and a first key of 500, the copies get 500, 501 and 502.
    const std::optional<qint64> primera = clavesNuevas(conexion, error, filas.size());
    if (!primera)
        return false;
    qint64 clave = *primera;
    for (QVariantList &valores : filas) {
        // Only these two values differ from the source row. They are replaced by position, which
        // is why both indexes were checked earlier.
        valores[columnaClave] = clave++;
        valores[columnaIdano] = idanoNuevo;
        // Stops at the first failed row. Rows already inserted stay pending in the transaction
        // that DuplicarModelo() opened and does not commit.
        if (!ejecutar(destino, valores, error))
            return false;
    }
    return true;
}

} // namespace

ConsultaSql consultaModelos(qint64 idempresa, int filtro)
{
    // The filter only picks one of these fixed fragments, and the company is bound. A `filtro`
    // outside the three cases adds no condition, so all the company's models are listed, latest
    // `ano` first.
    QString clausula;
    switch (filtro) {
    case int(FiltroModelos::Trimestrales):
        clausula = QStringLiteral(" AND trimestre < 5");
        break;
    case int(FiltroModelos::Anuales):
        clausula = QStringLiteral(" AND trimestre = 5");
        break;
    case int(FiltroModelos::EntreFechas):
        clausula = QStringLiteral(" AND trimestre = 6");
        break;
    default:
        break;
    }
    return { QStringLiteral("SELECT * FROM anomodelo WHERE idempresa = ?") + clausula
                 + QStringLiteral(" ORDER BY ano DESC, trimestre"),
             { idempresa } };
}

// A single INSERT, so no transaction is opened here. `observacion` stays false and the text Null.
std::optional<qint64> CrearRegistroModelo(data::OConexionBasedatos &conexion, qint64 idempresa,
                                          int tipomodelo, int trimestre, const QVariant &fechaInicio,
                                          const QVariant &fechaFinal, const QVariant &ano, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, error);
    if (!db)
        return std::nullopt;
    FilaModelo fila;
    fila.idempresa = idempresa;
    fila.tipomodelo = tipomodelo;
    fila.trimestre = trimestre;
    fila.fechaInicio = fechaInicio;
    fila.fechaFinal = fechaFinal;
    fila.ano = ano;
    return insertarModelo(conexion, *db, fila, error);
}

std::optional<qint64> DuplicarModelo(data::OConexionBasedatos &conexion, qint64 idano, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, error);
    if (!db)
        return std::nullopt;
    // Opened before the source is read, so that the model row and all its data rows are copied as
    // one unit.
    data::TransactionGuard transaccion(*db);
    if (!transaccion.isActive()) {
        ponerError(error, transaccion.textoFallo());
        return std::nullopt;
    }

    FilaModelo fila;
    {
        std::optional<QSqlQuery> resultado = sql::consulta(
            *db,
            QStringLiteral("SELECT idempresa, tipomodelo, trimestre, fechainicio, fechafinal, "
                           "ano FROM anomodelo WHERE idano = ?"),
            { idano }, error);
        if (!resultado)
            return std::nullopt;
        QSqlQuery &origen = *resultado;
        // No row can mean a failed read or a model that is not there; lastError() tells which
        // message applies.
        if (!origen.next()) {
            ponerError(error,
                       origen.lastError().isValid() ? textoError(origen)
                                                    : QStringLiteral("El modelo no existe"));
            return std::nullopt;
        }
        fila.idempresa = origen.value(0).toLongLong();
        fila.tipomodelo = origen.value(1);
        fila.trimestre = origen.value(2);
        // Converted at once so that the Null test on the start date below also covers a value that
        // is no date. With fechainicio 1 April 2023 and ano 15 June 2023, the copy's ano is 1
        // April 2023.
        fila.fechaInicio = fechaParaGuardar(origen.value(3));
        fila.fechaFinal = fechaParaGuardar(origen.value(4));
        // The year is the start date's; a model without one keeps its own.
        fila.ano
            = common::isNullValue(fila.fechaInicio) ? fechaParaGuardar(origen.value(5)) : fila.fechaInicio;
    }
    // The copy always gets the flag and this fixed text; the source's own remarks are not read.
    fila.observacion = true;
    fila.observaciones = QStringLiteral("Copia de Modelo ");

    // The model row goes in first because its new key is what the copied data rows carry as idano.
    const std::optional<qint64> nuevo = insertarModelo(conexion, *db, fila, error);
    if (!nuevo)
        return std::nullopt;
    for (const TablaModelo &tabla : tablasDelTipo(fila.tipomodelo.toLongLong())) {
        if (!copiarFilas(conexion, *db, tabla, idano, fila.idempresa, *nuevo, error))
            return std::nullopt;
    }
    // The new key is returned only after the commit, so a caller never receives the key of a model
    // that was not stored.
    if (!transaccion.commit()) {
        ponerError(error, transaccion.textoFallo());
        return std::nullopt;
    }
    return nuevo;
}

bool EliminarModelo(data::OConexionBasedatos &conexion, qint64 idano, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, error);
    if (!db)
        return false;
    data::TransactionGuard transaccion(*db);
    if (!transaccion.isActive()) {
        ponerError(error, transaccion.textoFallo());
        return false;
    }
    // The chart rows that refer to the model go before the model itself. If the first DELETE
    // fails, the second is not run, and the return skips the commit.
    if (!ejecutar(*db, QStringLiteral("DELETE FROM graficosevolucion WHERE idano = ?"), { idano }, error)
        || !ejecutar(*db, QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"), { idano }, error))
        return false;
    if (!transaccion.commit()) {
        ponerError(error, transaccion.textoFallo());
        return false;
    }
    return true;
}

} // namespace workspace
