#include "data/sqlfailure.h"

#include "data/ficherodanado.h"

#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

namespace data {

Q_LOGGING_CATEGORY(lcFalloSql, "vennick.data.sql")

namespace {

bool esUno(const QString &codigo, std::initializer_list<const char16_t *> lista)
{
    for (const char16_t *c : lista) {
        if (codigo == QStringView(c))
            return true;
    }
    return false;
}

bool textoDice(const QSqlError &error, std::initializer_list<const char *> frases)
{
    const QString texto = error.databaseText() + QLatin1Char('\n') + error.driverText();
    for (const char *f : frases) {
        if (texto.contains(QLatin1String(f), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

FalloSql deSqlite(const QString &codigo, const QSqlError &error)
{
    // The driver reports a failed step as a connection error whatever the
    // cause, so only the result code tells; extended codes keep the primary
    // one in their low byte.
    bool ok = false;
    const int numero = codigo.toInt(&ok);
    const int primario = ok ? (numero & 0xff) : -1;
    switch (primario) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return FalloSql::Transitorio;
    case 19: // SQLITE_CONSTRAINT: 2067 unique, 1555 primary key; the text when not extended
        if (numero == 2067 || numero == 1555 || textoDice(error, { "UNIQUE constraint failed" }))
            return FalloSql::ClaveDuplicada;
        if (numero == 1299 || textoDice(error, { "NOT NULL constraint failed" }))
            return FalloSql::ValorNulo;
        return FalloSql::Sentencia;
    case 18: // SQLITE_TOOBIG
        return FalloSql::TextoLargo;
    case 8: // SQLITE_READONLY; 1544 SQLITE_READONLY_DIRECTORY
        return numero == 1544 ? FalloSql::CarpetaSoloLectura : FalloSql::SoloLectura;
    case 13: // SQLITE_FULL
        return FalloSql::DiscoLleno;
    case 10: // SQLITE_IOERR
    case 11: // SQLITE_CORRUPT
    case 14: // SQLITE_CANTOPEN
    case 26: // SQLITE_NOTADB
        return FalloSql::ConexionFallida;
    default:
        break;
    }
    if (error.type() == QSqlError::ConnectionError && !ok)
        return FalloSql::ConexionFallida;
    return FalloSql::Sentencia;
}

FalloSql dePostgres(const QString &codigo, const QSqlError &error)
{
    if (esUno(codigo, { u"40001", u"40P01", u"57P03" })) // serialisation, deadlock, cannot connect now
        return FalloSql::Transitorio;
    if (codigo == u"57014") // cancelled: the statement time-out ran out
        return FalloSql::ConexionPerdida;
    if (codigo == u"23505")
        return FalloSql::ClaveDuplicada;
    if (codigo == u"55006")
        return FalloSql::ObjetoEnUso;
    if (codigo == u"23502")
        return FalloSql::ValorNulo;
    if (codigo == u"22001") // string data right truncation
        return FalloSql::TextoLargo;
    if (esUno(codigo, { u"22021", u"22P05" })) // not in the repertoire, untranslatable
        return FalloSql::TextoNoValido;
    if (codigo == u"22003") // numeric value out of range
        return FalloSql::Desbordamiento;
    if (esUno(codigo, { u"08001", u"08004" })) // unable to connect, rejected
        return FalloSql::ConexionFallida;
    // Connection exceptions, administrator or crash shut-down.
    if (codigo.startsWith(u"08") || esUno(codigo, { u"57P01", u"57P02" }))
        return FalloSql::ConexionPerdida;
    // libpq's own messages carry no SQLSTATE.
    if (codigo.isEmpty()
        && textoDice(error,
                     { "server closed the connection", "no connection to the server",
                       "terminating connection", "connection to server was lost" }))
        return FalloSql::ConexionPerdida;
    if (error.type() == QSqlError::ConnectionError)
        return FalloSql::ConexionFallida;
    return FalloSql::Sentencia;
}

FalloSql deMysql(const QString &codigo, const QSqlError &error)
{
    if (esUno(codigo, { u"1205", u"1213" })) // lock wait time-out, deadlock
        return FalloSql::Transitorio;
    if (esUno(codigo, { u"1062", u"1586" })) // duplicate entry (with the key's name)
        return FalloSql::ClaveDuplicada;
    if (esUno(codigo, { u"1048", u"1364" })) // cannot be null, no default value
        return FalloSql::ValorNulo;
    if (codigo == u"1406") // data too long
        return FalloSql::TextoLargo;
    if (codigo == u"1366") // incorrect string value
        return FalloSql::TextoNoValido;
    if (esUno(codigo, { u"1264", u"1367", u"1690" })) // out of range, illegal double
        return FalloSql::Desbordamiento;
    if (esUno(codigo, { u"2002", u"2003", u"2005" })) // no socket, host refuses, unknown host
        return FalloSql::ConexionFallida;
    if (esUno(codigo, { u"2006", u"2013", u"1927" })) // gone away, lost during the query, killed
        return FalloSql::ConexionPerdida;
    if (error.type() == QSqlError::ConnectionError)
        return FalloSql::ConexionFallida;
    return FalloSql::Sentencia;
}

// The busy time-out of an SQLite connection in milliseconds: its
// QSQLITE_BUSY_TIMEOUT option, else the driver's default of 5000.
int esperaOcupadoMs(const QSqlDatabase &db)
{
    static const QLatin1String clave("QSQLITE_BUSY_TIMEOUT");
    for (const QString &opcion : db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString o = opcion.trimmed();
        if (!o.startsWith(clave))
            continue;
        const QString valor = o.mid(clave.size()).trimmed();
        if (!valor.startsWith(QLatin1Char('=')))
            continue;
        bool ok = false;
        const int ms = valor.mid(1).trimmed().toInt(&ok);
        return ok ? ms : 0;
    }
    return 5000;
}
// The native code of a write refused before it was sent: no engine gives
// codes of this form.
constexpr QLatin1StringView kRechazoPropio { "vennick-rechazo-" };

} // namespace

QString textoValorRechazado(FalloSql fallo)
{
    switch (fallo) {
    case FalloSql::ClaveDuplicada:
        return QStringLiteral("Ya existe un registro con ese valor.");
    case FalloSql::ValorNulo:
        return QStringLiteral("El campo no admite valores vacíos.");
    case FalloSql::TextoLargo:
        return QStringLiteral("El texto es demasiado largo para el campo.");
    case FalloSql::TextoNoValido:
        return QStringLiteral("El texto contiene caracteres no válidos.");
    case FalloSql::NombreConSaltos:
        return QStringLiteral("El nombre no puede contener saltos de línea ni caracteres de control.");
    case FalloSql::Desbordamiento:
        return QStringLiteral("Desbordamiento");
    default:
        return QString();
    }
}

QSqlError errorValorRechazado(FalloSql fallo)
{
    return QSqlError(QString(), textoValorRechazado(fallo), QSqlError::StatementError,
                     kRechazoPropio + QString::number(int(fallo)));
}

FalloSql clasificarFalloSql(SqlDialect::Engine motor, const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return FalloSql::Ninguno;
    const QString codigo = error.nativeErrorCode().trimmed();
    if (codigo.startsWith(kRechazoPropio)) {
        bool ok = false;
        const int numero = QStringView(codigo).mid(kRechazoPropio.size()).toInt(&ok);
        if (ok && textoValorRechazado(FalloSql(numero)).size() > 0)
            return FalloSql(numero);
    }
    switch (motor) {
    case SqlDialect::Engine::PostgreSQL:
        return dePostgres(codigo, error);
    case SqlDialect::Engine::MySQL:
        return deMysql(codigo, error);
    case SqlDialect::Engine::SQLite:
        break;
    }
    return deSqlite(codigo, error);
}

FalloSql clasificarFalloSql(const QSqlDatabase &db, const QSqlError &error)
{
    if (!db.isValid() || !db.isOpen()) {
        if (error.type() == QSqlError::NoError)
            return FalloSql::ConexionPerdida;
    }
    const SqlDialect::Engine motor = SqlDialect::forDatabase(db).engine();
    const FalloSql clase = clasificarFalloSql(motor, error);
    // A plain busy code (or SQLITE_BUSY_TIMEOUT) comes after the busy handler
    // has waited; a busy snapshot or recovery comes at once and is worth a
    // repetition.
    if (motor == SqlDialect::Engine::SQLite && clase == FalloSql::Transitorio
        && esUno(error.nativeErrorCode().trimmed(), { u"5", u"773" }) && esperaOcupadoMs(db) > 0)
        return FalloSql::ConexionPerdida;
    return clase;
}

QString textoFalloSql(FalloSql fallo)
{
    switch (fallo) {
    case FalloSql::Ninguno:
        return QString();
    case FalloSql::ConexionFallida:
        return QStringLiteral("No se puede conectar con la base de datos.");
    case FalloSql::ConexionPerdida:
        return QStringLiteral(
            "Se ha perdido la conexión con la base de datos, o la base de datos no ha respondido a tiempo.");
    case FalloSql::Transitorio:
        return QStringLiteral("La base de datos está ocupada; vuelva a intentarlo en unos momentos.");
    case FalloSql::ObjetoEnUso:
        return QStringLiteral("Otra sesión está usando la base de datos.");
    case FalloSql::ClaveDuplicada:
    case FalloSql::ValorNulo:
    case FalloSql::TextoLargo:
    case FalloSql::TextoNoValido:
    case FalloSql::NombreConSaltos:
    case FalloSql::Desbordamiento:
        return textoValorRechazado(fallo);
    case FalloSql::SoloLectura:
        return QStringLiteral("El fichero de la base de datos es de solo lectura: no se puede guardar "
                              "nada en él. Compruebe sus permisos.");
    case FalloSql::CarpetaSoloLectura:
        return QStringLiteral("La carpeta de la base de datos es de solo lectura: la base de datos no "
                              "puede escribir sus ficheros de trabajo. Compruebe los permisos de la carpeta.");
    case FalloSql::DiscoLleno:
        return QStringLiteral("El disco de la base de datos está lleno: libere espacio y vuelva a intentarlo.");
    case FalloSql::Sentencia:
        break;
    }
    return QStringLiteral("La base de datos no ha podido ejecutar la operación.");
}

namespace {

// An error that no driver gave (a driver always names its step in the
// driver's text): its text is ours, for the user.
bool esPropio(const QSqlError &error)
{
    const QString codigo = error.nativeErrorCode().trimmed();
    return error.type() == QSqlError::NoError || (error.driverText().isEmpty() && codigo.isEmpty())
        || codigo.startsWith(kRechazoPropio);
}

QString paraUsuario(FalloSql clase, const QSqlError &error)
{
    if (esPropio(error)) {
        const QString propio = error.text().trimmed();
        if (!propio.isEmpty() || clase == FalloSql::Ninguno)
            return propio;
    }
    qCWarning(lcFalloSql).noquote() << "database failure:" << error.text().trimmed() << "["
                                    << error.nativeErrorCode() << "]";
    return textoFalloSql(clase);
}

} // namespace

QString textoFalloUsuario(SqlDialect::Engine motor, const QSqlError &error)
{
    return paraUsuario(clasificarFalloSql(motor, error), error);
}

namespace {

// A statement that found its SQLite file damaged: the file is noted as
// such (its connection is then closed and not opened again while it stays
// damaged) and named in the message; empty for any other failure.
QString danoDe(const QSqlDriver *driver, const QSqlError &error)
{
    if (!driver || driver->dbmsType() != QSqlDriver::SQLite)
        return QString();
    bool ok = false;
    const int codigo = error.nativeErrorCode().trimmed().toInt(&ok) & 0xff;
    if (!ok || (codigo != SQLITE_CORRUPT && codigo != SQLITE_NOTADB))
        return QString();
    const QVariant h = driver->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return QString();
    const char *nombre = sqlite3_db_filename(*static_cast<sqlite3 *const *>(h.constData()), "main");
    if (!nombre || !*nombre)
        return QString();
    const QString fichero = QString::fromUtf8(nombre);
    notarFicheroDanado(fichero);
    // Told here: the refused open that follows says no more.
    primerAvisoDano(fichero);
    qCWarning(lcFalloSql).noquote() << "database failure:" << error.text().trimmed() << "[" << error.nativeErrorCode()
                                    << "]";
    return textoFicheroDanado(fichero);
}

} // namespace

QString textoFalloUsuario(const QSqlDatabase &db, const QSqlError &error)
{
    if (const QString dano = danoDe(db.driver(), error); !dano.isEmpty())
        return dano;
    return paraUsuario(clasificarFalloSql(db, error), error);
}

QString textoFalloUsuario(const QSqlQuery &query)
{
    const QSqlDriver *driver = query.driver();
    SqlDialect::Engine motor = SqlDialect::Engine::SQLite;
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL)
        motor = SqlDialect::Engine::PostgreSQL;
    else if (driver && driver->dbmsType() == QSqlDriver::MySqlServer)
        motor = SqlDialect::Engine::MySQL;
    // A query refused because its connection is closed carries no error.
    if (driver && !driver->isOpen() && query.lastError().type() == QSqlError::NoError)
        return textoFalloSql(FalloSql::ConexionPerdida);
    if (const QString dano = danoDe(driver, query.lastError()); !dano.isEmpty())
        return dano;
    return textoFalloUsuario(motor, query.lastError());
}

} // namespace data
