/*
 * Builds the query for the filtered list of companies, creates a company together with its first
 * model, and deletes a company with the rows that hang from it. Creation and deletion work on the
 * connection object's persistent connection, run their statements through sql::ejecutar inside one
 * TransactionGuard, and return before the commit as soon as a step fails. The program's id decides
 * which tables the deletion empties and which columns and dates a new model gets.
 */
#include "workspace/empresasdatos.h"

#include "data/comprobacionvalores.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "workspace/sqlcomun.h"

#include <QSqlQuery>

namespace workspace {

namespace {

// The limits count QString units, and they are tested before the general width check so that the
// message can name the field and its limit.
constexpr int kLargoNombre = 150;
constexpr int kLargoNif = 20;

// Lets callers pass a null `error` when they do not want the text.
void fijarError(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
}

// The tables the cascade empties, in order: those keyed by the company and
// those keyed by each of its models.
struct Cascada
{
    // These tables hold `idempresa` themselves; those of porModelo hold `idano` and are reached
    // through `anomodelo`.
    QStringList porEmpresa;
    QStringList porModelo;
};

Cascada cascadaDe(common::ProgramId programa)
{
    // Quintara has its own list; any other program id gets the mobe_ tables, which are all keyed
    // by the model.
    if (programa == common::ProgramId::Quintara)
        return { { QStringLiteral("contablebalance"), QStringLiteral("contablepyg"),
                   QStringLiteral("mod201p4"), QStringLiteral("mod201p5"), QStringLiteral("dinamico"),
                   QStringLiteral("graficos"), QStringLiteral("graficosevolucion"),
                   QStringLiteral("contablebpgc"), QStringLiteral("modelo") },
                 { QStringLiteral("estructuradecostesvariables") } };
    return { {},
             { QStringLiteral("mobe_datos"), QStringLiteral("mobe_descripciones"),
               QStringLiteral("mobe_otros_gastos"), QStringLiteral("mobe_prestamoshipotecarios"),
               QStringLiteral("mobe_presupuesto_activo_fijo"), QStringLiteral("mobe_sueldos_y_salarios") } };
}

} // namespace

// The key has to stay first: consultaEmpresas takes the first column for the numeric one and casts
// it to text.
QStringList columnasFiltroEmpresas()
{
    return { QStringLiteral("idempresa"), QStringLiteral("nombre") };
}

std::optional<ConsultaSql> consultaEmpresas(const QSqlDatabase &db,
                                            const QList<QPair<QString, QString>> &filtros, QString *error)
{
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    const QStringList columnas = columnasFiltroEmpresas();
    QStringList condiciones;
    ConsultaSql consulta;
    // Blank filters are skipped and the rest are joined with AND. One column outside the admitted
    // list makes the whole query fail, so a filter is not dropped silently.
    for (const auto &[columna, texto] : filtros) {
        const QString prefijo = texto.trimmed();
        if (prefijo.isEmpty())
            continue;
        // The column name becomes part of the SQL text, where it cannot be bound, so it has to
        // match the fixed list first; the filter's text travels as a bound value.
        const bool admitida = columnas.contains(columna, Qt::CaseInsensitive);
        const std::optional<QString> nombre
            = admitida ? dialecto.checkedIdentifier(columna, columnas) : std::nullopt;
        if (!nombre) {
            fijarError(error, QStringLiteral("La columna '%1' no admite un filtro.").arg(columna));
            return std::nullopt;
        }
        // The key is a number: it is matched by its digits.
        const bool esClave = columna.compare(columnas.first(), Qt::CaseInsensitive) == 0;
        // As text, the prefix "12" finds the keys 12, 120 and 1234. The condition and its value
        // are added together, so placeholders and values keep the same order.
        condiciones << dialecto.prefixCondition(db, esClave ? dialecto.castToText(*nombre) : *nombre);
        consulta.valores << data::SqlDialect::prefixPattern(prefijo);
    }
    consulta.sql = QStringLiteral("SELECT * FROM ") + dialecto.quoteIdentifier(u"empresas");
    if (!condiciones.isEmpty())
        consulta.sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    consulta.sql += QStringLiteral(" ORDER BY ") + dialecto.quoteIdentifier(u"nombre");
    return consulta;
}

std::optional<EmpresaCreada> CrearEmpresaConModelo(common::ProgramId programa,
                                                   data::OConexionBasedatos &conexion,
                                                   const NuevaEmpresa &empresa, QString *error)
{
    if (empresa.nombre.size() > kLargoNombre) {
        fijarError(
            error,
            QStringLiteral("El nombre de la empresa no puede tener más de %1 caracteres.").arg(kLargoNombre));
        return std::nullopt;
    }
    if (empresa.nif.size() > kLargoNif) {
        fijarError(error,
                   QStringLiteral("El DNI/NIF/CIF no puede tener más de %1 caracteres.").arg(kLargoNif));
        return std::nullopt;
    }
    // Both texts are checked against the schema's widths before the transaction starts, so a
    // refusal costs no lock and no key.
    for (const auto &[texto, columna] :
         { std::pair { &empresa.nombre, u"nombre" }, std::pair { &empresa.nif, u"nif" } }) {
        const data::FalloSql rechazo = data::comprobarTexto(*texto, data::anchoColumna(u"empresas", columna));
        if (rechazo != data::FalloSql::Ninguno) {
            fijarError(error, data::textoValorRechazado(rechazo));
            return std::nullopt;
        }
    }
    QSqlDatabase db = conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen()) {
        fijarError(error, QStringLiteral("No hay conexión con la base de datos."));
        return std::nullopt;
    }

    // In turn with the imports of the same NIF (see IntroducirModeloContable).
    const QString nif = empresa.nif.trimmed().isEmpty() ? QStringLiteral("Sin definir") : empresa.nif;
    data::TransactionGuard transaccion(db, data::TransactionGuard::Exclusiva { sql::ambitoNif(), nif });
    if (!transaccion.isActive()) {
        fijarError(error, transaccion.textoFallo());
        return std::nullopt;
    }
    // On SQLite the keys come from this same connection, inside the
    // transaction; on the servers from a connection of their own.
    EmpresaCreada creada;
    // The second key is requested after the first has been obtained; a 0 in either means failure
    // and ends the creation before anything is inserted.
    creada.idempresa = conexion.DameKey();
    creada.idano = creada.idempresa ? conexion.DameKey() : 0;
    if (!creada.idempresa || !creada.idano) {
        fijarError(error, QStringLiteral("No se ha podido obtener una clave nueva."));
        return std::nullopt;
    }

    // The company goes in before the model that carries its key.
    if (!sql::ejecutar(
            db,
            QStringLiteral("INSERT INTO empresas (nombre, nif, idempresa, tipoactividad, observacion) "
                           "VALUES (?, ?, ?, ?, ?)"),
            { empresa.nombre, nif, creada.idempresa, empresa.tipoActividad, data::SqlDialect::falseValue() },
            error))
        return std::nullopt;

    // halvex's model starts a year before the wizard's start year; `ano`
    // holds 1 January of the start year in every program.
    const bool conFechas = empresa.desde.isValid();
    // With a start in 2024 and an end in 2026, halvex gets fechainicio 2023-01-01 and the other
    // programs 2024-01-01; for all of them fechafinal is 2026-12-31 and ano 2024-01-01. Only the
    // years of the given dates count, and a missing date stays an invalid QDate.
    const int anoInicio = conFechas ? empresa.desde.year() : 0;
    const QDate inicio = conFechas
        ? QDate(programa == common::ProgramId::Halvex ? anoInicio - 1 : anoInicio, 1, 1)
        : QDate();
    const QDate final = empresa.hasta.isValid() ? QDate(empresa.hasta.year(), 12, 31) : QDate();
    const QDate ano = conFechas ? QDate(anoInicio, 1, 1) : QDate();

    // Columns and values are matched by position, so an addition to one list needs its partner at
    // the same place in the other.
    QStringList columnas { QStringLiteral("idempresa"),  QStringLiteral("tipomodelo"),
                           QStringLiteral("idano"),      QStringLiteral("observacion"),
                           QStringLiteral("trimestre"),  QStringLiteral("fechainicio"),
                           QStringLiteral("fechafinal"), QStringLiteral("validado") };
    QVariantList valores { creada.idempresa,      empresa.tipoModelo,
                           creada.idano,          data::SqlDialect::falseValue(),
                           empresa.periodo,       sql::fechaBind(inicio),
                           sql::fechaBind(final), data::SqlDialect::falseValue() };
    // Nine more columns with nine starting values in the same order, from 3 for metodoponderacion
    // to the text "0" for objetivo.
    if (programa == common::ProgramId::Quintara) {
        columnas << QStringLiteral("metodoponderacion") << QStringLiteral("g") << QStringLiteral("t")
                 << QStringLiteral("kd") << QStringLiteral("pr_superior") << QStringLiteral("pr_inferior")
                 << QStringLiteral("bonos") << QStringLiteral("activoextrafuncional")
                 << QStringLiteral("objetivo");
        // `objetivo` is a text column.
        valores << 3 << 5.0 << 30.0 << 0.0 << 15.0 << 10.0 << 3.75 << 0.0 << QStringLiteral("0");
    }
    columnas << QStringLiteral("ano");
    valores << sql::fechaBind(ano);
    // One placeholder per column: 18 for Quintara and 9 for the other programs.
    const QString marcas = QStringList(columnas.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    if (!sql::ejecutar(db,
                       QStringLiteral("INSERT INTO anomodelo (") + columnas.join(QStringLiteral(", "))
                           + QStringLiteral(") VALUES (") + marcas + u')',
                       valores, error))
        return std::nullopt;

    if (!transaccion.commit()) {
        fijarError(error, transaccion.textoFallo());
        return std::nullopt;
    }
    // The keys are handed out after the commit, so a caller that receives them can count on both
    // rows being stored.
    return creada;
}

bool EliminarDatosEmpresa(common::ProgramId programa, data::OConexionBasedatos &conexion, qint64 idempresa,
                          QString *error)
{
    QSqlDatabase db = conexion.ConexionPersistente();
    if (!db.isValid() || !db.isOpen()) {
        fijarError(error, QStringLiteral("No hay conexión con la base de datos."));
        return false;
    }
    // A single transaction covers the whole cascade, so an error in a later table does not leave
    // the company half deleted.
    data::TransactionGuard transaccion(db);
    if (!transaccion.isActive()) {
        fijarError(error, transaccion.textoFallo());
        return false;
    }
    const Cascada cascada = cascadaDe(programa);
    // The table names come from the fixed lists of cascadaDe and are joined into the SQL as they
    // are; the company key is bound.
    for (const QString &tabla : cascada.porEmpresa) {
        if (!sql::ejecutar(db,
                           QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE idempresa = ?"),
                           { idempresa }, error))
            return false;
    }
    // The rows of each model of the company, before the models go.
    for (const QString &tabla : cascada.porModelo) {
        // The subquery finds the models through `anomodelo`; once those rows were gone it would
        // match nothing and leave these behind.
        if (!sql::ejecutar(
                db,
                QStringLiteral("DELETE FROM ") + tabla
                    + QStringLiteral(" WHERE idano IN (SELECT idano FROM anomodelo WHERE idempresa = ?)"),
                { idempresa }, error))
            return false;
    }
    // The models go before their company, and the company row is not touched if deleting the
    // models fails.
    if (!sql::ejecutar(db, QStringLiteral("DELETE FROM anomodelo WHERE idempresa = ?"), { idempresa }, error)
        || !sql::ejecutar(db, QStringLiteral("DELETE FROM empresas WHERE idempresa = ?"), { idempresa },
                          error))
        return false;
    if (!transaccion.commit()) {
        fijarError(error, transaccion.textoFallo());
        return false;
    }
    return true;
}

} // namespace workspace
