/*
 * Composes and runs the table statements of a MySQL server. CargarTablas comes first: it sets the
 * database name and the list against which ejecutar tests a table, and ejecutarTodas repeats
 * ejecutar over that list. The static functions build the text and return nothing rather than a
 * statement with a refused name. Failures leave their reason in m_error, which the next
 * CargarTablas or ejecutar clears.
 */
#include "data/mantenimientomysql.h"
#include "data/sqlfailure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace data {

namespace {

constexpr qsizetype kLongitudMaxima = 64;

// Finds the column by its label and falls back to its position when the answer does not carry that
// label; the query must be standing on a row.
QString textoCampo(const QSqlQuery &q, const QString &campo, int posicion)
{
    const QSqlRecord r = q.record();
    const int i = r.indexOf(campo);
    return q.value(i >= 0 ? i : posicion).toString();
}

} // namespace

MantenimientoMySQL::MantenimientoMySQL(QString connectionName)
    : m_conexion(std::move(connectionName))
{ }

std::optional<QString> MantenimientoMySQL::identificador(QStringView nombre)
{
    // size() counts UTF-16 units; as surrogates are refused below, it equals the number of
    // characters in any accepted name.
    if (nombre.isEmpty() || nombre.size() > kLongitudMaxima || nombre.endsWith(u' '))
        return std::nullopt;
    for (const QChar c : nombre) {
        if (c.isNull() || c.isSurrogate())
            return std::nullopt;
    }
    QString texto = nombre.toString();
    // A backquote inside the name would end the quoting early; doubled, the name a`b comes out as
    // `a``b`.
    texto.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + texto + QLatin1Char('`');
}

std::optional<QString> MantenimientoMySQL::sentenciaEstado(QStringView baseDatos)
{
    const auto db = identificador(baseDatos);
    if (!db)
        return std::nullopt;
    return QStringLiteral("SHOW TABLE STATUS FROM ") + *db;
}

std::optional<QString> MantenimientoMySQL::sentencia(Operacion operacion, QStringView baseDatos,
                                                     QStringView tabla)
{
    const auto db = identificador(baseDatos);
    const auto t = identificador(tabla);
    if (!db || !t)
        return std::nullopt;
    const QString nombre = *db + QLatin1Char('.') + *t;
    switch (operacion) {
    case Operacion::Comprobar:
        return QStringLiteral("CHECK TABLE ") + nombre + QStringLiteral(" EXTENDED");
    case Operacion::Reparar:
        return QStringLiteral("REPAIR TABLE ") + nombre + QStringLiteral(" EXTENDED");
    case Operacion::Optimizar:
        return QStringLiteral("OPTIMIZE TABLE ") + nombre;
    }
    return std::nullopt;
}

bool MantenimientoMySQL::CargarTablas(const QString &baseDatos)
{
    m_baseDatos = baseDatos;
    // The former list goes before the new name is checked, so after a refused name or a failed
    // statement ejecutar finds no table to accept instead of joining the new database to old
    // names.
    m_tablas.clear();
    m_leidas = false;
    m_error.clear();
    const auto sql = sentenciaEstado(baseDatos);
    if (!sql) {
        m_error = QStringLiteral("nombre de base de datos no válido");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_conexion);
    if (!db.isOpen()) {
        m_error = textoFalloUsuario(db, db.lastError());
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(*sql)) {
        m_error = textoFalloUsuario(q);
        return false;
    }
    // Set when the statement is accepted, before its rows are read: a break during the reading
    // gives false, yet Tablas and ejecutarTodas still work with the rows obtained.
    m_leidas = true;
    while (q.next())
        m_tablas.append(textoCampo(q, QStringLiteral("Name"), 0));
    if (q.lastError().isValid()) {
        m_error = textoFalloUsuario(q);
        return false;
    }
    return true;
}

QString MantenimientoMySQL::Tablas() const
{
    // A list read without tables gives "0", which keeps it distinct from the empty text given
    // here.
    if (!m_leidas)
        return QString();
    QString texto = QString::number(m_tablas.size());
    for (const QString &t : m_tablas)
        texto += QLatin1Char(',') + t;
    return texto;
}

std::optional<ResultadoTabla> MantenimientoMySQL::ejecutar(Operacion operacion, const QString &tabla)
{
    m_error.clear();
    // The comparison is exact, case included: with "clientes" in the list, "Clientes" is refused.
    if (!m_tablas.contains(tabla)) {
        m_error = QStringLiteral("la tabla no está en la lista del servidor: ") + tabla;
        return std::nullopt;
    }
    const auto sql = sentencia(operacion, m_baseDatos, tabla);
    if (!sql) {
        m_error = QStringLiteral("nombre de tabla no válido: ") + tabla;
        return std::nullopt;
    }
    QSqlDatabase db = QSqlDatabase::database(m_conexion);
    if (!db.isOpen()) {
        m_error = textoFalloUsuario(db, db.lastError());
        return std::nullopt;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(*sql)) {
        m_error = textoFalloUsuario(q);
        return std::nullopt;
    }
    // An answer without rows is a failure too; lastError() separates a read error from an empty
    // answer.
    if (!q.next()) {
        m_error = q.lastError().isValid() ? textoFalloUsuario(q)
                                          : QStringLiteral("el servidor no ha devuelto resultado");
        return std::nullopt;
    }
    // A problem that the server reports inside its answer is still a result here: the caller
    // learns the outcome from Msg_type and Msg_text, not from having received a row.
    ResultadoTabla r;
    r.Table = textoCampo(q, QStringLiteral("Table"), 0);
    r.Op = textoCampo(q, QStringLiteral("Op"), 1);
    r.Msg_type = textoCampo(q, QStringLiteral("Msg_type"), 2);
    r.Msg_text = textoCampo(q, QStringLiteral("Msg_text"), 3);
    // The remaining rows of the answer are read off so that the connection is
    // free for the next statement.
    while (q.next()) { }
    return r;
}

std::optional<QList<ResultadoTabla>>
MantenimientoMySQL::ejecutarTodas(Operacion operacion,
                                  const std::function<void(int hechas, const ResultadoTabla &fila)> &porTabla)
{
    // The flag is tested and not the size of the list, so a database without tables gives an empty
    // list of answers and no failure.
    if (!m_leidas) {
        m_error = QStringLiteral("no se ha leído la lista de tablas");
        return std::nullopt;
    }
    QList<ResultadoTabla> filas;
    // The loop walks a copy, so it stays valid even if porTabla reloads m_tablas.
    const QStringList tablas = m_tablas;
    for (const QString &t : tablas) {
        const auto fila = ejecutar(operacion, t);
        // The answers gathered so far are dropped with this return; porTabla has already received
        // them.
        if (!fila)
            return std::nullopt;
        filas.append(*fila);
        if (porTabla)
            porTabla(int(filas.size()), *fila);
    }
    return filas;
}

} // namespace data
