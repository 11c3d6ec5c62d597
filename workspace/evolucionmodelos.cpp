/*
 * Keeps the list of models a company is compared with over time, stored in `graficosevolucion`,
 * and turns it into text for a report. A rebuild replaces the company's rows with models picked
 * from `anomodelo`; single models are added through one check-then-insert helper or deleted by
 * key. Both the rebuild and the list query read their rows through the same reader. The model
 * passed in decides whether yearly or quarterly periods are selected. Failures travel up as false
 * or an empty optional with the text in *error, while an empty list is a valid result.
 */
#include "workspace/evolucionmodelos.h"

#include "common/reportvariables.h"
#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "workspace/periodomodelo.h"
#include "workspace/sqlcomun.h"

#include <QSqlRecord>

namespace workspace {

namespace {

using sql::clavesNuevas;
using sql::conexionAbierta;
using sql::ejecutar;
using sql::ponerError;
using sql::textoError;

// The rows of a bound query on anomodelo or graficosevolucion (idano,
// trimestre and ano among its columns; idevolucion and idempresa when
// there).
std::optional<QList<FilaEvolucion>> leerFilas(const QSqlDatabase &db, const ConsultaSql &consulta,
                                              QString *error)
{
    std::optional<QSqlQuery> resultado = sql::consulta(db, consulta.sql, consulta.valores, error);
    if (!resultado)
        return std::nullopt;
    QSqlQuery &q = *resultado;
    // Positions are looked up once, before the rows are read. indexOf gives -1 for an absent
    // column: the candidates query of CargarModelosEvolucion selects neither idevolucion nor
    // idempresa, so both stay 0 in its rows.
    const QSqlRecord r = q.record();
    const int clave = r.indexOf(QStringLiteral("idevolucion"));
    const int empresa = r.indexOf(QStringLiteral("idempresa"));
    const int idano = r.indexOf(QStringLiteral("idano"));
    const int trimestre = r.indexOf(QStringLiteral("trimestre"));
    const int ano = r.indexOf(QStringLiteral("ano"));
    QList<FilaEvolucion> filas;
    while (q.next()) {
        FilaEvolucion f;
        if (clave >= 0)
            f.idevolucion = q.value(clave).toLongLong();
        if (empresa >= 0)
            f.idempresa = q.value(empresa).toLongLong();
        f.idano = q.value(idano).toLongLong();
        f.trimestre = q.value(trimestre).toInt();
        // A date that fechaModelo gives no value for becomes an invalid QDate; the row itself is
        // kept.
        f.ano = fechaModelo(q.value(ano)).value_or(QDate());
        filas.append(f);
    }
    return filas;
}

using sql::fechaBind;

// The key comes from the caller, who takes it from clavesNuevas first. `observacion` starts as the
// dialect's false in every row added here.
bool insertarEvolucion(const QSqlDatabase &db, qint64 idevolucion, qint64 idempresa, qint64 idano,
                       int trimestre, const QDate &ano, QString *error)
{
    return ejecutar(
        db,
        QStringLiteral("INSERT INTO graficosevolucion (idevolucion, idempresa, idano, trimestre, ano, "
                       "observacion) VALUES (?, ?, ?, ?, ?, ?)"),
        { idevolucion, idempresa, idano, trimestre, fechaBind(ano), data::SqlDialect::falseValue() }, error);
}

// None means the query failed and must not be read as "not there", or a second row could be
// inserted. Only company and model are compared, so a row with another period code or date still
// counts as present.
std::optional<bool> estaEnEvolucion(const QSqlDatabase &db, qint64 idempresa, qint64 idano, QString *error)
{
    const std::optional<QVariant> n = sql::primerValor(
        db, QStringLiteral("SELECT COUNT(*) FROM graficosevolucion WHERE idempresa = ? AND idano = ?"),
        { idempresa, idano }, error);
    if (!n)
        return std::nullopt;
    return n->toLongLong() > 0;
}

// Adds the model to the company's list unless it is there.
bool anadirSiFalta(data::OConexionBasedatos &conexion, qint64 idempresa, qint64 idano, int trimestre,
                   const QDate &ano, bool *anadido, QString *error)
{
    // Cleared first and set only after the INSERT succeeds. A true result with *anadido false
    // therefore means the model was already listed.
    if (anadido)
        *anadido = false;
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, error);
    if (!db)
        return false;
    const std::optional<bool> esta = estaEnEvolucion(*db, idempresa, idano, error);
    if (!esta)
        return false;
    if (*esta)
        return true;
    const std::optional<qint64> clave = clavesNuevas(conexion, error);
    if (!clave || !insertarEvolucion(*db, *clave, idempresa, idano, trimestre, ano, error))
        return false;
    if (anadido)
        *anadido = true;
    return true;
}

} // namespace

bool CargarModelosEvolucion(data::OConexionBasedatos &conexion, const ModeloInforme &modelo, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, error);
    std::optional<data::TransactionGuard> transaccion;
    // The optional connection goes in as it is: every *db below relies on this test having stopped
    // an unopened one. From here on, an early return leaves the transaction unconfirmed, which is
    // what keeps the old rows.
    if (!sql::empezarTransaccion(db, transaccion, error))
        return false;
    if (!ejecutar(*db, QStringLiteral("DELETE FROM graficosevolucion WHERE idempresa = ?"),
                  { modelo.idempresa }, error))
        return false;
    // One of two fixed conditions goes into the text through %1; the values stay bound. A dated
    // model (6) takes its candidates from the yearly ones (5), and code 6 is a candidate in
    // neither case.
    const QString tipo = esModeloAnual(modelo.trimestre)
        ? QStringLiteral("trimestre = 5")
        : QStringLiteral("trimestre <> 6 AND trimestre <> 5");
    const auto candidatos = leerFilas(
        *db,
        { QStringLiteral(
              "SELECT idano, trimestre, ano FROM anomodelo WHERE idempresa = ? AND %1 AND ano <= ? "
              "ORDER BY ano, trimestre, idano")
              .arg(tipo),
          { modelo.idempresa, fechaBind(modelo.ano) } },
        error);
    if (!candidatos)
        return false;
    // The statements of the plan of the report's model.
    const QString conDatos = modelo.bpgc ? QStringLiteral("SELECT COUNT(*) FROM contablebpgc WHERE idano = ?")
                                         : QStringLiteral("SELECT COUNT(*) FROM mod201p4 WHERE idano = ?");
    // Candidates are counted one by one in the table chosen above, and one without rows there is
    // left out, the report's own model included.
    QList<FilaEvolucion> conservar;
    for (const FilaEvolucion &c : *candidatos) {
        const std::optional<QVariant> n = sql::primerValor(*db, conDatos, { c.idano }, error);
        if (!n)
            return false;
        if (n->toLongLong() > 0)
            conservar.append(c);
    }
    // With nothing to keep, no keys are requested and the deletion is still confirmed: the
    // company's list ends up empty without this being an error.
    if (!conservar.isEmpty()) {
        // One call obtains keys for all the rows, and row i takes primera + i: with primera 40,
        // three rows get 40, 41 and 42, in candidate order.
        const std::optional<qint64> primera = clavesNuevas(conexion, error, conservar.size());
        if (!primera)
            return false;
        for (qsizetype i = 0; i < conservar.size(); ++i) {
            const FilaEvolucion &c = conservar.at(i);
            if (!insertarEvolucion(*db, *primera + i, modelo.idempresa, c.idano, c.trimestre, c.ano, error))
                return false;
        }
    }
    return sql::confirmar(*transaccion, error);
}

ConsultaSql consultaEvolucion(const ModeloInforme &modelo)
{
    // Here the model's own code must match, so for code 6 the list holds dated rows, which come
    // from anadirSiFalta and not from the rebuild. A quarterly model takes codes 0 to 4 whichever
    // its own is. The date limit includes the model's own date.
    if (esModeloAnual(modelo.trimestre))
        return { QStringLiteral(
                     "SELECT * FROM graficosevolucion WHERE idempresa = ? AND ano <= ? AND trimestre = ? "
                     "ORDER BY ano, trimestre, idano"),
                 { modelo.idempresa, fechaBind(modelo.ano), modelo.trimestre } };
    return { QStringLiteral(
                 "SELECT * FROM graficosevolucion WHERE idempresa = ? AND ano <= ? AND trimestre < 5 "
                 "ORDER BY ano, trimestre, idano"),
             { modelo.idempresa, fechaBind(modelo.ano) } };
}

std::optional<QList<FilaEvolucion>> leerEvolucion(data::OConexionBasedatos &conexion,
                                                  const ModeloInforme &modelo, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, error);
    if (!db)
        return std::nullopt;
    return leerFilas(*db, consultaEvolucion(modelo), error);
}

bool AsegurarModeloActual(data::OConexionBasedatos &conexion, const ModeloInforme &modelo, bool *anadido,
                          QString *error)
{
    return anadirSiFalta(conexion, modelo.idempresa, modelo.idano, modelo.trimestre, modelo.ano, anadido,
                         error);
}

ConsultaSql consultaAnadirPeriodo(const ModeloInforme &modelo)
{
    // The idano condition keeps the report's model out of its own choices. Unlike
    // consultaEvolucion there is no date limit, so later periods are offered too.
    if (esModeloAnual(modelo.trimestre))
        return { QStringLiteral(
                     "SELECT * FROM anomodelo WHERE idempresa = ? AND trimestre <> 6 AND trimestre = ? "
                     "AND idano <> ? ORDER BY ano, trimestre"),
                 { modelo.idempresa, modelo.trimestre, modelo.idano } };
    return { QStringLiteral(
                 "SELECT * FROM anomodelo WHERE idempresa = ? AND trimestre <> 6 AND trimestre < 5 "
                 "AND idano <> ? ORDER BY ano, trimestre"),
             { modelo.idempresa, modelo.idano } };
}

bool AnadirPeriodo(data::OConexionBasedatos &conexion, qint64 idempresa, qint64 idano, int trimestre,
                   const QDate &ano, bool *yaEsta, QString *error)
{
    // A local flag, since yaEsta may be null and has the opposite sense. After an error *yaEsta is
    // false, so it can't be mistaken for a model already listed.
    bool anadido = false;
    const bool ok = anadirSiFalta(conexion, idempresa, idano, trimestre, ano, &anadido, error);
    if (yaEsta)
        *yaEsta = ok && !anadido;
    return ok;
}

bool QuitarPeriodo(data::OConexionBasedatos &conexion, qint64 idevolucion, QString *error)
{
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, error);
    // The && keeps *db from being read when the connection did not open.
    return db
        && ejecutar(*db, QStringLiteral("DELETE FROM graficosevolucion WHERE idevolucion = ?"),
                    { idevolucion }, error);
}

QString ES_BPGC(data::OConexionBasedatos &conexion, qint64 idano, EstadoBpgc *estado, QString *error)
{
    const auto poner = [estado](EstadoBpgc e) {
        if (estado)
            *estado = e;
    };
    // Connection and query failures share this text, so *error is written only on the failing
    // path. No optional is a failure, an invalid QVariant is a missing model, and a valid one is
    // its type.
    QString fallo;
    const std::optional<QSqlDatabase> db = conexionAbierta(conexion, &fallo);
    const std::optional<QVariant> tipo = db
        ? sql::primerValor(*db, QStringLiteral("SELECT tipomodelo FROM anomodelo WHERE idano = ?"), { idano },
                           &fallo)
        : std::nullopt;
    if (!tipo) {
        ponerError(error, fallo);
        poner(EstadoBpgc::Error);
        return QStringLiteral("False");
    }
    if (!tipo->isValid()) {
        poner(EstadoBpgc::NoEncontrado);
        return QString();
    }
    poner(EstadoBpgc::Encontrado);
    // A NULL type counts as found and gives "0", like a type other than 2.
    return !common::isNullValue(*tipo) && tipo->toLongLong() == 2 ? QStringLiteral("1") : QStringLiteral("0");
}

QString idmodelos(const QList<FilaEvolucion> &filas, bool incluirGraficos, const ModeloInforme &modelo,
                  const std::function<QString(qint64)> &esBpgc)
{
    // This comes before the charts test, so without rows the report's model is not written either.
    if (filas.isEmpty())
        return QString();
    // Model 12 of company 3 dated in 2007 gives "3:12:", its period code and " 2007"; an invalid
    // date leaves the year blank. The separators after it are added below, as they differ with and
    // without charts.
    const auto entrada = [](qint64 idempresa, qint64 idano, int trimestre, const QDate &ano) {
        return QStringLiteral("%1:%2:%3 %4")
            .arg(idempresa)
            .arg(idano)
            .arg(common::CorvaneModule::CodigoPeriodo(trimestre), ano.toString(QStringLiteral("yyyy")));
    };
    if (!incluirGraficos)
        return entrada(modelo.idempresa, modelo.idano, modelo.trimestre, modelo.ano) + u'#';
    QString texto;
    // Calling an empty std::function would throw, so without esBpgc the last field stays blank.
    // Each entry is closed by '#', the last one too.
    for (const FilaEvolucion &f : filas)
        texto += entrada(f.idempresa, f.idano, f.trimestre, f.ano) + u':'
            + (esBpgc ? esBpgc(f.idano) : QString()) + u'#';
    return texto;
}

} // namespace workspace
