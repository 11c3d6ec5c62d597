// Connection settings, the connections of the database object, the shared
// persistent connection and the classification of connection failures.

#include "data/oconexionbasedatos.h"

#include "common/elapsedclock.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/textcompare.h"
#include "common/vbformat.h"
#include "data/ficherodanado.h"
#include "data/oconexionbasedatos_p.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

#include <atomic>

namespace data {

// Failure texts as the driver wrote them go to this category, while the user reads a Spanish
// sentence chosen by class; a fault in the field is traced here.
Q_LOGGING_CATEGORY(lcConexion, "vennick.data.connection")

OConexionBasedatos::CierreSplash &cierreSplash()
{
    // A local static is built on first use, so other static objects may set the handler early
    // without depending on initialisation order. It starts empty, which is why callers test it
    // before calling.
    static OConexionBasedatos::CierreSplash cierre;
    return cierre;
}

namespace {

// On PostgreSQL this is a real database that can be connected to when no other is named. For MySQL
// the same word is only a marker for a connection with no database, and ajustesPara translates it.
const QString kTemplate1 = QStringLiteral("template1");
// The native error code of the object's own check that an SQLite file exists.
const QString kFicheroInexistente = QStringLiteral("ENOENT");

// Tells a SQLSTATE from other codes: exactly five capitals or digits. "57P03" passes; an empty
// code does not, and that sends the PostgreSQL classification on to the message text.
bool esSqlState(const QString &codigo)
{
    static const QRegularExpression patron(QStringLiteral("^[0-9A-Z]{5}$"));
    return patron.match(codigo).hasMatch();
}

// The SQLite file as a URI that opens an existing file only (mode=rw never
// creates one).
QString uriSQLite(const QString &fichero)
{
    const QString absoluto = QFileInfo(fichero).absoluteFilePath();
    return QUrl::fromLocalFile(absoluto).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
}

QString nombreMotor(MotorConexion motor)
{
    switch (motor) {
    case MotorConexion::Escritorio:
        return QStringLiteral("SQLite");
    case MotorConexion::MySQL:
        return QStringLiteral("MySQL");
    case MotorConexion::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    }
    return QString();
}

SqlDialect::Engine motorDialecto(MotorConexion motor)
{
    switch (motor) {
    case MotorConexion::Escritorio:
        return SqlDialect::Engine::SQLite;
    case MotorConexion::MySQL:
        return SqlDialect::Engine::MySQL;
    case MotorConexion::PostgreSQL:
        return SqlDialect::Engine::PostgreSQL;
    }
    return SqlDialect::Engine::SQLite;
}

// The connection options of the servers: the connection time-out, and the
// statement time-out as the server's statement_timeout (PostgreSQL) or as the
// client's read and write time-outs (MariaDB: one wait of that length, its
// client does not repeat it).
QString opcionesServidor(const QString &driver, int espera, int consulta)
{
    // Both arguments are in seconds. The MySQL options take seconds as they are, but
    // statement_timeout counts milliseconds, so a consulta of 30 is sent as 30000; the product is
    // made in 64 bits so that a large value does not overflow an int.
    const QString e = QString::number(espera);
    const QString c = QString::number(consulta);
    if (driver == QLatin1String("QMYSQL"))
        return QStringLiteral(
                   "MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
            .arg(e, c);
    return QStringLiteral("connect_timeout=%1;options='-c statement_timeout=%2'")
        .arg(e, QString::number(qint64(consulta) * 1000));
}

// SQLite: the file as an URI, and the statement time-out as the busy time-out.
QString opcionesSQLite(int consulta)
{
    // SQLite's busy time-out is in milliseconds, hence the factor. It limits the wait for another
    // connection's lock, not the running time of a statement.
    return QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=")
        + QString::number(qint64(consulta) * 1000);
}

QString textoFallo(const QSqlError &fallo)
{
    return fallo.text().trimmed();
}

// Sets up (or brings up to date) a named connection through the setters.
void aplicarAjustes(QSqlDatabase &db, const OConexionBasedatos::Ajustes &a)
{
    // Qt reads these values when a connection is opened, so a change has no effect on one that is
    // already open: prepararConexion closes it before coming here. A port of zero or less becomes
    // -1, Qt's mark for the driver's default port.
    db.setDatabaseName(a.baseDatos);
    db.setHostName(a.servidor);
    db.setPort(a.puerto > 0 ? a.puerto : -1);
    db.setUserName(a.usuario);
    db.setPassword(a.password);
    db.setConnectOptions(a.opciones);
}

bool mismosAjustes(const QSqlDatabase &db, const OConexionBasedatos::Ajustes &a)
{
    // Must compare the same fields that aplicarAjustes sets, with the same port rule. A port of 0
    // is stored as -1, and comparing it with 0 would find a difference on every call and close a
    // working connection each time.
    return db.driverName() == a.driver && db.databaseName() == a.baseDatos && db.hostName() == a.servidor
        && db.port() == (a.puerto > 0 ? a.puerto : -1) && db.userName() == a.usuario
        && db.password() == a.password && db.connectOptions() == a.opciones;
}

// A throw-away connection with the settings, removed when done.
template<class F>
auto conConexionTemporal(const QString &nombre, const OConexionBasedatos::Ajustes &a, F &&trabajo)
{
    using R = decltype(trabajo(std::declval<QSqlDatabase &>()));
    // The result is created before the connection and filled inside the block, so its type needs a
    // default constructor. It must not hold a query or a handle of the connection, which is gone
    // when the function returns.
    R resultado {};
    {
        // The inner block ends the life of db before removeDatabase runs. Qt warns about a
        // connection that is removed while a handle to it still exists, and queries left on it
        // stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(a.driver, nombre);
        aplicarAjustes(db, a);
        resultado = trabajo(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return resultado;
}

// The failure of an open of an SQLite file that does not exist.
QSqlError errorSinFichero(const QString &fichero)
{
    // Built with the text of a driver step, the ConnectionError type and the ENOENT code, so that
    // clasificarFalloConexion recognises it as a missing database without reading the message.
    return QSqlError(QStringLiteral("No se puede abrir la base de datos"),
                     QStringLiteral("No existe el fichero de la base de datos %1").arg(fichero),
                     QSqlError::ConnectionError, kFicheroInexistente);
}

// On a throw-away connection with the settings of the server's own
// database: the account gets in, and the server does not list baseDatos.
bool baseDatosInexistente(const QString &nombre, const OConexionBasedatos::Ajustes &a, const QString &baseDatos,
                          int segundosConsulta)
{
    // True only when the server answered and listed no such database. A failed open, a dialect
    // without such a query and a failed query all give false, meaning "not proven": callers then
    // treat the failure as some other one, and a database is not taken for missing just because
    // the check could not run.
    return conConexionTemporal(nombre, a, [&baseDatos, segundosConsulta](QSqlDatabase &db) {
        QSqlError fallo;
        if (!abrirConEnlace(db, &fallo))
            return false;
        vigilarConexion(db, segundosConsulta);
        const std::optional<QString> consulta = SqlDialect::forDatabase(db).databaseExistsQuery();
        if (!consulta)
            return false;
        QSqlQuery q(db);
        q.prepare(*consulta);
        q.addBindValue(baseDatos);
        if (!q.exec())
            return false;
        // The query returns a row for a database that exists, so an empty result is the proof of
        // absence.
        return !q.next();
    });
}

} // namespace

FalloConexion clasificarFalloConexion(MotorConexion motor, const QSqlError &error)
{
    // MySQL failures are told apart by error number and SQLite ones by the object's own code.
    // PostgreSQL uses the SQLSTATE when there is one and the message text otherwise, so both texts
    // of the error are joined for the search.
    const QString codigo = error.nativeErrorCode().trimmed();
    const QString texto = error.databaseText() + QLatin1Char('\n') + error.driverText();
    switch (motor) {
    case MotorConexion::Escritorio:
        return codigo == kFicheroInexistente ? FalloConexion::BaseDatosInexistente : FalloConexion::Otro;
    case MotorConexion::MySQL: {
        bool ok = false;
        const int numero = codigo.toInt(&ok);
        // A code that is empty or not a number cannot be placed, so it counts as Otro and not as
        // an unreachable server.
        if (!ok)
            return FalloConexion::Otro;
        switch (numero) {
        case 1049: // ER_BAD_DB_ERROR
            return FalloConexion::BaseDatosInexistente;
        case 1130: // ER_HOST_NOT_PRIVILEGED
            return FalloConexion::ReglasHost;
        case 2002: // CR_CONNECTION_ERROR
        case 2003: // CR_CONN_HOST_ERROR
        case 2005: // CR_UNKNOWN_HOST
        case 2006: // CR_SERVER_GONE_ERROR
        case 2013: // CR_SERVER_LOST
            return FalloConexion::Inaccesible;
        default:
            return FalloConexion::Otro;
        }
    }
    case MotorConexion::PostgreSQL:
        break;
    }

    // A code of this shape settles the matter, and the text is not searched for other phrases.
    // 28000 covers refused logins in general, so the access rules are blamed only if the message
    // names pg_hba.conf.
    if (esSqlState(codigo)) {
        if (codigo == QLatin1String("3D000")) // invalid_catalog_name
            return FalloConexion::BaseDatosInexistente;
        if (codigo == QLatin1String("57P03")) // cannot_connect_now
            return FalloConexion::ServidorArrancando;
        if (codigo.startsWith(QLatin1String("08"))) // connection_exception
            return FalloConexion::Inaccesible;
        if (codigo == QLatin1String("28000") && texto.contains(QLatin1String("pg_hba.conf")))
            return FalloConexion::ReglasHost;
        return FalloConexion::Otro;
    }

    // A failed open: libpq's message, which the driver passes on without a
    // SQLSTATE.
    if (texto.contains(QLatin1String("pg_hba.conf")))
        return FalloConexion::ReglasHost;
    // The order of these checks decides when one message reports several attempts. If one address
    // of a host gave "Connection refused" and another was turned away by pg_hba.conf, the result
    // is ReglasHost: a server did answer, so it is not unreachable.
    if (texto.contains(QLatin1String("the database system is starting up")))
        return FalloConexion::ServidorArrancando;
    static const QRegularExpression sinBaseDatos(QStringLiteral("database \"[^\"]*\" does not exist"));
    if (sinBaseDatos.match(texto).hasMatch())
        return FalloConexion::BaseDatosInexistente;
    static const QStringList inaccesible {
        QStringLiteral("Connection refused"),
        QStringLiteral("No route to host"),
        QStringLiteral("Network is unreachable"),
        QStringLiteral("Host is unreachable"),
        QStringLiteral("timeout expired"),
        QStringLiteral("Connection timed out"),
        QStringLiteral("could not translate host name"),
    };
    // Reached only when no phrase above has shown that a server answered. The search is case
    // sensitive, and a message with none of these phrases ends as Otro.
    for (const QString &t : inaccesible) {
        if (texto.contains(t))
            return FalloConexion::Inaccesible;
    }
    return FalloConexion::Otro;
}

QString textoFalloConexion(MotorConexion motor, const QSqlError &error)
{
    // Ours: no driver names its step.
    if (error.driverText().isEmpty() || error.type() == QSqlError::NoError) {
        // Errors made by this class with only one text, such as a driver that is not available,
        // are already written for the user and are returned as they are, without a log line. An
        // error with no text at all goes on to the general sentences below.
        const QString propio = error.text().trimmed();
        if (!propio.isEmpty())
            return propio;
    }
    qCWarning(lcConexion).noquote() << "connection failure:" << error.text().trimmed() << "["
                                    << error.nativeErrorCode() << "]";
    switch (clasificarFalloConexion(motor, error)) {
    case FalloConexion::Inaccesible:
        return QStringLiteral("No se puede llegar al servidor de la base de datos: compruebe la red, el "
                              "cortafuegos y que el servidor esté en marcha.");
    case FalloConexion::ReglasHost:
        return QStringLiteral(
            "El servidor de la base de datos no admite conexiones desde este equipo (sus reglas de acceso).");
    case FalloConexion::BaseDatosInexistente:
        return QStringLiteral("La base de datos no existe en el servidor.");
    case FalloConexion::ServidorArrancando:
        return QStringLiteral(
            "El servidor de la base de datos se está iniciando; vuelva a intentarlo en unos momentos.");
    case FalloConexion::Otro:
        break;
    }
    return QStringLiteral(
        "El servidor de la base de datos ha rechazado la conexión: compruebe el usuario y la contraseña.");
}

OConexionBasedatos::CierreSplash OConexionBasedatos::setCierreSplash(CierreSplash cierre)
{
    // The previous handler is handed back so that a caller can put it in again later. An empty
    // function is accepted and turns the splash closing off.
    CierreSplash anterior = std::move(cierreSplash());
    cierreSplash() = std::move(cierre);
    return anterior;
}

QString OConexionBasedatos::rutaFicheroSQLite(const QString &BaseDatos) const
{
    // With no subdirectory set, "clientes.db" gives the fragment "/datos/clientes.db". The cases
    // below are tried in order and the first that fits wins: a password, then an absolute path in
    // BaseDatos itself, then the UAC folder, then the program's folder.
    const QString subcarpeta
        = Basedatos_Subdirectorio.isEmpty() ? QStringLiteral("datos") : Basedatos_Subdirectorio;
    const QString fragmento = QLatin1Char('/') + subcarpeta + QLatin1Char('/') + BaseDatos;
    common::OMiPrograma &p = programa();
    if (!BaseDatos_PassWord.isEmpty())
        return common::joinPath(UAC ? p.LocalPath_UAC : p.LocalPath, fragmento);
    if (Basedatos_Subdirectorio.contains(QLatin1String("PATH ABSOLUTO")))
        return BaseDatos;
    if (UAC) {
        const QString base = common::joinPath(p.DirectorioSistema(43), p.NombreAplicacion);
        // Although the method is const, it writes to the shared program object here, and the
        // password case above reads that same field.
        p.LocalPath_UAC = base;
        return common::joinPath(base, fragmento);
    }
    return common::joinPath(p.LocalPath, fragmento);
}

OConexionBasedatos::Ajustes OConexionBasedatos::ajustesPara(QString &BaseDatos, QString &fichero,
                                                            int tiempoEspera) const
{
    // BaseDatos is filled in when it comes empty, so that the caller learns which name was used.
    // fichero is cleared first and gets a value only for SQLite; callers must pass variables they
    // can afford to see changed.
    fichero.clear();
    if (BaseDatos.isEmpty())
        BaseDatos = BaseDatos_NombreBaseDatos;
    const int espera = tiempoEspera > 0 ? tiempoEspera : int(TiempoEsperaPorDefecto);

    Ajustes a;
    // The tests run from the special case to the general one. With MySQL set, "template1" yields a
    // QMYSQL connection with an empty database name even if m_access is set, so it must come
    // before the SQLite branch. On PostgreSQL an empty name becomes template1, since the server
    // takes no connection without a database.
    const bool esTemplate1 = common::textEquals(BaseDatos, kTemplate1);
    // MySQL has no "template1": that name, or no name at all, means the
    // server alone.
    if (MySQL && (esTemplate1 || (!m_access && BaseDatos.isEmpty()))) {
        a.driver = QStringLiteral("QMYSQL");
    } else if (m_access) {
        a.driver = QStringLiteral("QSQLITE");
        a.fichero = rutaFicheroSQLite(BaseDatos);
        a.baseDatos = uriSQLite(a.fichero);
        a.opciones = opcionesSQLite(TiempoEsperaConsulta);
        fichero = a.fichero;
        // SQLite leaves early: server, port, user and password stay empty, so changing them does
        // not make prepararConexion see different settings and close the file.
        return a;
    } else if (MySQL) {
        a.driver = QStringLiteral("QMYSQL");
        a.baseDatos = BaseDatos;
    } else {
        a.driver = QStringLiteral("QPSQL");
        a.baseDatos = BaseDatos.isEmpty() ? kTemplate1 : BaseDatos;
    }
    // The MySQL client takes "localhost" for its local socket and drops the
    // port: the address keeps the server the connection names.
    a.servidor = MySQL && common::textEquals(BaseDatos_Servidor.trimmed(), u"localhost")
        ? QStringLiteral("127.0.0.1")
        : BaseDatos_Servidor;
    a.puerto = BaseDatos_Puerto;
    a.usuario = BaseDatos_Usuario;
    a.password = BaseDatos_PassWord;
    a.opciones = opcionesServidor(a.driver, espera, TiempoEsperaConsulta);
    return a;
}

QString OConexionBasedatos::prepararConexion(const QString &nombre, const Ajustes &ajustes) const
{
    // An existing connection with equal settings is kept, open or not, which is what lets repeated
    // calls share it. Other settings close it and replace them in place. Another driver needs a
    // new connection, because Qt fixes the driver when the connection is added.
    if (QSqlDatabase::contains(nombre)) {
        bool otroDriver = false;
        {
            QSqlDatabase db = QSqlDatabase::database(nombre, false);
            if (db.driverName() != ajustes.driver) {
                db.close();
                otroDriver = true;
            } else if (!mismosAjustes(db, ajustes)) {
                db.close();
                aplicarAjustes(db, ajustes);
            }
        }
        if (!otroDriver)
            return nombre;
        // Runs after the block above, so that its handle has gone before the connection is
        // removed.
        QSqlDatabase::removeDatabase(nombre);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(ajustes.driver, nombre);
    aplicarAjustes(db, ajustes);
    return nombre;
}

bool OConexionBasedatos::abrirConexion(const QString &nombre, const Ajustes &ajustes, QSqlError *fallo,
                                       bool explicita) const
{
    // The URI would also refuse a missing file, but this check gives the failure the ENOENT code
    // by which it is later recognised as a missing database. isFile also turns away a directory of
    // that name.
    if (ajustes.driver == QLatin1String("QSQLITE") && !QFileInfo(ajustes.fichero).isFile()) {
        *fallo = errorSinFichero(ajustes.fichero);
        return false;
    }
    // The false argument fetches the handle without letting Qt open the connection: the opening
    // belongs to abrirConEnlace, which reports the failure.
    QSqlDatabase db = QSqlDatabase::database(nombre, false);
    if (!abrirConEnlace(db, fallo, explicita))
        return false;
    vigilarConexion(db, TiempoEsperaConsulta);
    return true;
}

// Returns the name of a prepared connection, not an open one, or an empty string after telling the
// user that the driver is missing. Both parameters are written by ajustesPara.
QString OConexionBasedatos::CadenaConexion(QString &BaseDatos, QString &fichero)
{
    const Ajustes a = ajustesPara(BaseDatos, fichero, m_tiempoEspera);
    if (!QSqlDatabase::isDriverAvailable(a.driver)) {
        common::showErrorWithPrefix(u"Error en la cadena de conexión a datos: ",
                                    QStringLiteral("no está disponible el controlador %1").arg(a.driver));
        return QString();
    }
    // For the object's own SQLite file this name is the one nombreConexionPersistente builds, so
    // both use a single connection and do not wait for each other's locks. The two formats must
    // stay in step.
    const QString destino = a.driver == QLatin1String("QSQLITE") ? a.fichero : a.baseDatos;
    return prepararConexion(nombreConexion(QStringLiteral("cadena:") + a.driver + QLatin1Char(':') + destino),
                            a);
}

QString OConexionBasedatos::CadenaConexion(QString &&BaseDatos)
{
    // Inside the function BaseDatos is an ordinary variable, so this call picks the overload with
    // two references. The database name and file it fills in are dropped with the temporary.
    QString fichero;
    return CadenaConexion(BaseDatos, fichero);
}

QString OConexionBasedatos::CadenaConexionMySQL(QString &BaseDatos)
{
    if (BaseDatos.isEmpty())
        BaseDatos = BaseDatos_NombreBaseDatos;
    Ajustes a;
    a.driver = QStringLiteral("QMYSQL");
    // Only the settings lose "template1"; the caller's variable keeps it. The connection then
    // reaches the server without choosing a database.
    a.baseDatos = common::textEquals(BaseDatos, kTemplate1) ? QString() : BaseDatos;
    // The MySQL client takes "localhost" for its local socket and drops the
    // port: the address keeps the server the connection names.
    a.servidor = MySQL && common::textEquals(BaseDatos_Servidor.trimmed(), u"localhost")
        ? QStringLiteral("127.0.0.1")
        : BaseDatos_Servidor;
    a.puerto = BaseDatos_Puerto;
    a.usuario = BaseDatos_Usuario;
    a.password = BaseDatos_PassWord;
    a.opciones = opcionesServidor(a.driver, m_tiempoEspera, TiempoEsperaConsulta);
    if (!QSqlDatabase::isDriverAvailable(a.driver)) {
        common::showErrorWithPrefix(u"Error en la cadena de conexión a datos: ",
                                    QStringLiteral("no está disponible el controlador %1").arg(a.driver));
        return QString();
    }
    return prepararConexion(nombreConexion(QStringLiteral("mysql:") + a.baseDatos), a);
}

QString OConexionBasedatos::CadenaConexionBasedatosMDB(const QString &BaseDatos, const QString &LocalPath)
{
    // The path comes from the arguments alone, not from the object's own database. It is part of
    // the connection name, so two files never share a connection.
    Ajustes a;
    a.driver = QStringLiteral("QSQLITE");
    a.fichero = common::joinPath(LocalPath, BaseDatos);
    a.baseDatos = uriSQLite(a.fichero);
    a.opciones = opcionesSQLite(TiempoEsperaConsulta);
    return prepararConexion(nombreConexion(QStringLiteral("mdb:") + a.fichero), a);
}

QString OConexionBasedatos::descripcionConexion(const QString &baseDatos) const
{
    // Works on a copy because ajustesPara fills in an empty name. The result is shown to the user,
    // so the password is left out.
    QString b = baseDatos;
    QString fichero;
    const Ajustes a = ajustesPara(b, fichero, m_tiempoEspera);
    if (a.driver == QLatin1String("QSQLITE"))
        return QStringLiteral("SQLite, fichero %1").arg(a.fichero);
    return QStringLiteral("%1, servidor %2, puerto %3, base de datos %4, usuario %5")
        // One driver serves both servers: the user's may be either.
        .arg(a.driver == QLatin1String("QMYSQL") ? QStringLiteral("MariaDB/MySQL")
                                                 : nombreMotor(MotorConexion::PostgreSQL),
             a.servidor, QString::number(a.puerto), a.baseDatos, a.usuario);
}

QString OConexionBasedatos::Identificador(const QString &nombre) const
{
    // An empty result means that the dialect refused the name. Callers must test for it before
    // putting the name in a statement.
    return dialecto().checkedIdentifier(nombre).value_or(QString());
}

bool OConexionBasedatos::ExisteBaseDatos(QString &BaseDatos)
{
    // Existence is tested by opening: false means that the database could not be opened for
    // whatever reason, a wrong password or a server that is away included. Use
    // confirmarBaseDatosInexistente where absence must be proven.
    QString fichero;
    const Ajustes a = ajustesPara(BaseDatos, fichero, m_tiempoEspera);
    if (!QSqlDatabase::isDriverAvailable(a.driver))
        return false;
    if (a.driver == QLatin1String("QSQLITE") && !QFileInfo(a.fichero).isFile())
        return false;
    return conConexionTemporal(nombreConexion(QStringLiteral("existe")), a, [](QSqlDatabase &db) {
        QSqlError fallo;
        return abrirConEnlace(db, &fallo);
    });
}

bool OConexionBasedatos::ExisteBaseDatos(QString &&BaseDatos)
{
    return ExisteBaseDatos(BaseDatos);
}

bool OConexionBasedatos::EstaActivoServidorSQLServer()
{
    // The empty name is replaced by the object's own database, so this asks whether that database
    // can be opened, not merely whether a server answers.
    return ExisteBaseDatos(QString());
}

bool OConexionBasedatos::confirmarBaseDatosInexistente(const QString &baseDatos) const
{
    // For a file, the check made before opening is proof enough. On servers the same account has
    // to get in without the database, since a refused login could otherwise pass for a missing
    // one; if it cannot, the answer is false.
    if (m_access)
        return true;
    // The same account on the server's own database: it must get in, and
    // the server must not list the database.
    QString servidor = kTemplate1;
    QString fichero;
    const Ajustes a = ajustesPara(servidor, fichero, m_tiempoEspera);
    return baseDatosInexistente(nombreConexion(QStringLiteral("comprobacion")), a, baseDatos, TiempoEsperaConsulta);
}

const SqlDialect &OConexionBasedatos::dialecto() const
{
    return SqlDialect::forEngine(motorDialecto(motor()));
}

QString OConexionBasedatos::nombreConexionPersistente() const
{
    if (!m_access)
        return nombreConexion(QStringLiteral("persistente"));
    // For SQLite the path is part of the name, so pointing the object at another file leads to
    // another connection. Servers keep one fixed name, and prepararConexion changes its settings
    // instead.
    QString b;
    QString fichero;
    const Ajustes a = ajustesPara(b, fichero, m_tiempoEspera);
    return nombreConexion(QStringLiteral("cadena:") + a.driver + QLatin1Char(':') + a.fichero);
}

void OConexionBasedatos::ConexionPersistenteCerrar()
{
    // The key counter's connection goes too: whoever closes the shared
    // connection wants the database released (backup, restore, creation).
    for (const QString &nombre : { nombreConexionPersistente(), nombreConexion(QStringLiteral("claves")) }) {
        if (!QSqlDatabase::contains(nombre))
            continue;
        // The connections are closed but stay registered, so the next ConexionPersistente or key
        // draw opens them again under the same name. Names that do not exist are skipped, because
        // asking Qt for them only yields a warning.
        QSqlDatabase db = QSqlDatabase::database(nombre, false);
        db.close();
    }
}

QSqlDatabase OConexionBasedatos::ConexionPersistente()
{
    const qint64 ahora = common::elapsedClock().nowMilliseconds();
    // Whole seconds since the last call, 0 on the first one: 90500 ms gives 90. It must be worked
    // out before m_ultimaLecturaMs is renewed below, or it would come out as 0 every time.
    TiempoSinConexion = m_hayLectura ? qMax<qint64>(0, ahora - m_ultimaLecturaMs) / 1000 : 0;

    QString baseDatos;
    QString fichero;
    // The SQLite path stands apart: it has no idle limit, emits no signals and leaves error,
    // ErrorString and the server state as they were. A failure shows in the invalid connection
    // returned and, for a damaged file, in m_ficheroDanado.
    if (m_access) {
        m_hayLectura = true;
        m_ultimaLecturaMs = ahora;
        const Ajustes a = ajustesPara(baseDatos, fichero, m_tiempoEspera);
        if (!QSqlDatabase::isDriverAvailable(a.driver))
            return QSqlDatabase();
        const QString nombre = prepararConexion(nombreConexionPersistente(), a);
        QSqlError fallo;
        if (!abrirConexion(nombre, a, &fallo)) {
            // A damaged file is told once, by name, with what to do.
            const bool danado = esFicheroDanado(fallo, a.fichero);
            m_ficheroDanado = danado ? a.fichero : QString();
            if (danado && primerAvisoDano(a.fichero)) {
                if (const CierreSplash &cierre = cierreSplash())
                    cierre();
                common::msgBox(fallo.databaseText(), common::vbCritical);
            }
            return QSqlDatabase();
        }
        m_ficheroDanado.clear();
        return QSqlDatabase::database(nombre, false);
    }

    // A server connection left unused for longer than the limit is closed here and opened again
    // below, in the same call, so the caller only notices the delay.
    if (TiempoSinConexion > SegundosInactividad)
        ConexionPersistenteCerrar();
    m_hayLectura = true;
    m_ultimaLecturaMs = ahora;

    const Ajustes a = ajustesPara(baseDatos, fichero, m_tiempoEspera);
    const QString nombre = nombreConexionPersistente();
    ErrorNumber = 0;
    if (QSqlDatabase::contains(nombre)) {
        QSqlDatabase db = QSqlDatabase::database(nombre, false);
        const QSqlError pendiente = db.lastError();
        // Notices of the PostgreSQL server are no errors. A link lost under
        // a statement (killed, timed out) is left to the open, which reads
        // from it whether the server is away; nothing is closed under an
        // open transaction, whose writes must not be committed in part.
        if (db.isOpen() && !enlacePerdido(db) && !TransactionGuard::openOn(db)
            && pendiente.type() != QSqlError::NoError && !pendiente.text().contains(QLatin1String("NOTICE:")))
            db.close();
    }
    QSqlError fallo;
    if (QSqlDatabase::isDriverAvailable(a.driver)) {
        // With unchanged settings this leaves an open connection alone, so the usual call goes
        // through without a new login.
        prepararConexion(nombre, a);
        if (abrirConexion(nombre, a, &fallo)) {
            error = false;
            ErrorString.clear();
            FireWallActivo = false;
            m_ausenciaAvisada = false;
            if (Eventos)
                Q_EMIT ConexionOK();
            return QSqlDatabase::database(nombre, false);
        }
    } else {
        fallo = QSqlError(QString(), QStringLiteral("no está disponible el controlador %1").arg(a.driver),
                          QSqlError::ConnectionError);
    }

    FalloConexion tipo = clasificarFalloConexion(motor(), fallo);
    // The driver's word is not enough here: the state "no database" is set only after the server
    // itself has confirmed it. Without that confirmation the failure is reported as a general one.
    if (tipo == FalloConexion::BaseDatosInexistente && !confirmarBaseDatosInexistente(a.baseDatos))
        tipo = FalloConexion::Otro;
    switch (tipo) {
    case FalloConexion::Inaccesible:
        FireWallActivo = true;
        setEstadoServidor(qint32(EstadoLecturaFallida));
        break;
    case FalloConexion::BaseDatosInexistente:
        setEstadoServidor(qint32(EstadoSinBaseDatos));
        break;
    default:
        setEstadoServidor(qint32(EstadoOtroFallo));
        break;
    }
    QString texto = textoFalloConexion(motor(), fallo);
    // ErrorString and error are renewed by every failed call; only the signal is held back. Of two
    // calls in a row with the server away, the first emits errorConexion and the second does not.
    // A successful open or a failure of another kind resets the mark, so the next absence is told
    // again.
    ErrorString = texto;
    // A server away is told once, not by every call until it is back.
    const bool avisar = tipo != FalloConexion::Inaccesible || !m_ausenciaAvisada;
    m_ausenciaAvisada = tipo == FalloConexion::Inaccesible;
    if (Eventos && avisar)
        Q_EMIT errorConexion(texto);
    error = true;
    return QSqlDatabase();
}

void OConexionBasedatos::ConexionPersistenteCrear(int TimeOut)
{
    m_tiempoEspera = TimeOut > 0 ? TimeOut : int(TiempoEsperaPorDefecto);
    QSqlError fallo;
    FalloConexion tipo = FalloConexion::Otro;
    QString baseDatos;
    QString ficheroSQLite;
    for (int intento = 0;; ++intento) {
        // Emptied on each round because ajustesPara only fills in an empty name. After the loop it
        // holds the name in use, which the confirmation below needs.
        baseDatos.clear();
        QString fichero;
        const Ajustes a = ajustesPara(baseDatos, fichero, m_tiempoEspera);
        ficheroSQLite = m_access ? a.fichero : QString();
        if (!QSqlDatabase::isDriverAvailable(a.driver)) {
            fallo = QSqlError(QString(), QStringLiteral("no está disponible el controlador %1").arg(a.driver),
                              QSqlError::ConnectionError);
            tipo = FalloConexion::Otro;
            break;
        }
        const QString nombre = prepararConexion(nombreConexionPersistente(), a);
        {
            QSqlDatabase db = QSqlDatabase::database(nombre, false);
            // Unlike ConexionPersistente, this closes the connection even if it works, so that
            // success proves that the server accepts a login now with the present settings.
            db.close();
        }
        if (abrirConexion(nombre, a, &fallo, true)) {
            m_ficheroDanado.clear();
            Prueba abierta;
            abierta.abierta = true;
            aplicarPrueba(abierta);
            return;
        }
        tipo = clasificarFalloConexion(motor(), fallo);
        // Only a server that is still starting is worth waiting for; other failures end the loop
        // at once. The first try is not a retry: with two retries allowed there are three opens
        // and two pauses, and the calling thread sleeps through the pauses.
        if (tipo != FalloConexion::ServidorArrancando || intento >= ReintentosArranque)
            break;
        QThread::msleep(PausaReintentoMs);
    }
    if (tipo == FalloConexion::BaseDatosInexistente && !confirmarBaseDatosInexistente(baseDatos))
        tipo = FalloConexion::Otro;
    m_ficheroDanado = !ficheroSQLite.isEmpty() && esFicheroDanado(fallo, ficheroSQLite) ? ficheroSQLite : QString();
    // The failure's message below names the damaged file: the later opens
    // of the shared connection do not name it again.
    if (!m_ficheroDanado.isEmpty())
        primerAvisoDano(m_ficheroDanado);
    // Success and failure both end in aplicarPrueba, which also takes the result of a
    // pruebaConexion task, so state, signals and messages are the same for either way of
    // connecting.
    Prueba fallida;
    fallida.tipo = tipo;
    fallida.fallo = fallo;
    aplicarPrueba(fallida);
}

void OConexionBasedatos::aplicarPrueba(const Prueba &prueba)
{
    if (prueba.abierta) {
        m_ausenciaAvisada = false;
        if (Eventos)
            Q_EMIT ConexionOK();
        setEstadoServidor(qint32(EstadoConectado));
        ErrorString.clear();
        FireWallActivo = false;
        return;
    }
    const FalloConexion tipo = prueba.tipo;
    const QSqlError &fallo = prueba.fallo;
    // Marked as told only if signals are on, since only then does errorConexion go out below.
    // ConexionPersistente reads the mark and does not announce the same absence a second time.
    m_ausenciaAvisada = Eventos && tipo == FalloConexion::Inaccesible;
    // What the user reads: a Spanish sentence; the driver's text goes to the log.
    ErrorString = textoFalloConexion(motor(), fallo);
    QString texto = ErrorString;
    // Returns before the signal and the message box, but after ErrorString was set, so the reason
    // can still be read there. PostgreSQL does not take this way out and reports the missing
    // database.
    if (motor() == MotorConexion::MySQL && tipo == FalloConexion::BaseDatosInexistente) {
        // Silent: the start-up creates the database.
        setEstadoServidor(qint32(EstadoSinBaseDatos));
        return;
    }
    {
        switch (tipo) {
        case FalloConexion::Inaccesible:
            if (motor() != MotorConexion::Escritorio) {
                // A server that cannot be reached on this first connection gets EstadoBloqueado,
                // while ConexionPersistente sets EstadoLecturaFallida for the same failure later
                // on.
                FireWallActivo = true;
                setEstadoServidor(qint32(EstadoBloqueado));
            } else {
                setEstadoServidor(qint32(EstadoOtroFallo));
            }
            break;
        case FalloConexion::ReglasHost:
            setEstadoServidor(qint32(EstadoReglasHost));
            break;
        case FalloConexion::BaseDatosInexistente:
            setEstadoServidor(qint32(EstadoSinBaseDatos));
            break;
        default:
            setEstadoServidor(qint32(EstadoOtroFallo));
            break;
        }
    }
    if (Eventos)
        Q_EMIT errorConexion(texto);
    informarFallo(fallo);
}

std::function<OConexionBasedatos::Prueba()> OConexionBasedatos::pruebaConexion(int TimeOut) const
{
    // Settings are read here, in the caller's thread, and nothing of the object is touched by the
    // returned task: it holds copies and no pointer to it. The task may therefore run in another
    // thread and outlive the object, and later changes to the settings do not reach it.
    const int espera = TimeOut > 0 ? TimeOut : int(TiempoEsperaPorDefecto);
    QString baseDatos;
    QString fichero;
    const Ajustes a = ajustesPara(baseDatos, fichero, espera);
    // The server's own database, where a missing one is confirmed.
    Ajustes plantilla;
    if (!m_access) {
        // ajustesPara needs a variable it can write to. For SQLite plantilla stays empty, and the
        // task does not use it there.
        QString servidor = kTemplate1;
        plantilla = ajustesPara(servidor, fichero, espera);
    }
    // A name of the task's own: a task left running never meets the next.
    static std::atomic<quint64> contador { 0 };
    // The counter is atomic, so tasks prepared in different threads still get different numbers.
    // Qt connection names are global to the program, and adding a name in use replaces the
    // connection behind it.
    const QString nombre = QStringLiteral("pruebaconexion-%1-").arg(++contador);
    return [a, plantilla, nombre, baseDatos, escritorio = m_access, motor = motor(),
            consulta = TiempoEsperaConsulta] {
        Prueba p;
        QElapsedTimer reloj;
        reloj.start();
        if (!QSqlDatabase::isDriverAvailable(a.driver)) {
            p.fallo = QSqlError(QString(), QStringLiteral("no está disponible el controlador %1").arg(a.driver),
                                QSqlError::ConnectionError);
            return p;
        }
        for (int intento = 0;; ++intento) {
            if (a.driver == QLatin1String("QSQLITE") && !QFileInfo(a.fichero).isFile())
                p.fallo = errorSinFichero(a.fichero);
            else
                p.abierta = conConexionTemporal(nombre + QStringLiteral("abrir"), a, [&p](QSqlDatabase &db) {
                    return abrirConEnlace(db, &p.fallo, true);
                });
            if (p.abierta)
                break;
            p.tipo = clasificarFalloConexion(motor, p.fallo);
            if (p.tipo != FalloConexion::ServidorArrancando || intento >= ReintentosArranque)
                break;
            QThread::msleep(PausaReintentoMs);
        }
        // Measured before the confirmation below, so it covers the tries and their pauses but not
        // the second connection made to look for the database.
        p.esperaMs = reloj.elapsed();
        if (!p.abierta && p.tipo == FalloConexion::BaseDatosInexistente && !escritorio
            && !baseDatosInexistente(nombre + QStringLiteral("comprobacion"), plantilla, baseDatos, consulta))
            p.tipo = FalloConexion::Otro;
        return p;
    };
}

void OConexionBasedatos::informarFallo(const QSqlError &fallo)
{
    // The splash is closed before the message box is shown. The handler may be empty when no
    // splash was registered.
    if (const CierreSplash &cierre = cierreSplash())
        cierre();
    common::msgBox(QStringLiteral("No se ha podido conectar con la base de datos. ")
                       + textoFalloConexion(motor(), fallo) + QStringLiteral(" (") + descripcionConexion()
                       + QLatin1Char(')'),
                   common::vbOKOnly);
}

QSqlDatabase OConexionBasedatos::ConexionPersistenteMDB()
{
    Ajustes a;
    a.driver = QStringLiteral("QSQLITE");
    a.fichero = common::joinPath(MDB_Localpath, MDB_NombreBaseDatos);
    a.baseDatos = uriSQLite(a.fichero);
    a.opciones = opcionesSQLite(TiempoEsperaConsulta);
    const QString nombre = nombreConexion(QStringLiteral("persistentemdb"));
    // An open connection is returned without preparing it again. The handle lives only inside this
    // block, so that none is left when removeDatabase runs after a failed open.
    if (QSqlDatabase::contains(nombre)) {
        QSqlDatabase db = QSqlDatabase::database(nombre, false);
        if (db.isOpen())
            return db;
    }
    prepararConexion(nombre, a);
    QSqlError fallo;
    if (abrirConexion(nombre, a, &fallo))
        return QSqlDatabase::database(nombre, false);
    // Dropped, so that the next read tries again.
    QSqlDatabase::removeDatabase(nombre);
    common::showErrorWithPrefix(u"Error en ConexionpersistenteMDB: ", textoFallo(fallo));
    return QSqlDatabase();
}

QString OConexionBasedatos::VersionBaseDatos()
{
    // Every failure on the way, from a closed connection to an unreadable date, gives the same
    // "VERROR", so callers have one value to test for.
    QSqlDatabase db = ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        return QStringLiteral("VERROR");
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM version")) || !q.next())
        return QStringLiteral("VERROR");
    // The column is found by name, so its position in the table does not matter; a table without
    // it gives -1.
    const int campo = q.record().indexOf(QStringLiteral("fechaversion"));
    if (campo < 0)
        return QStringLiteral("VERROR");
    const QVariant valor = q.value(campo);
    QDate fecha;
    // Drivers may deliver the column as a date or as text. Of a text such as "2024-03-05 10:20:00"
    // the first ten characters are read as an ISO date, and the result is "05/03/2024". A null
    // value gives an invalid date and ends as "VERROR".
    if (valor.metaType().id() == QMetaType::QDate || valor.metaType().id() == QMetaType::QDateTime)
        fecha = valor.toDate();
    else
        fecha = QDate::fromString(valor.toString().left(10), Qt::ISODate);
    if (!fecha.isValid())
        return QStringLiteral("VERROR");
    return common::Format(fecha, QStringLiteral("dd/mm/yyyy"));
}

bool OConexionBasedatos::BorrarBasededatos(QString &NombreBaseDatos)
{
    // The program's main connection does the work if there is one, and this object otherwise; the
    // name, the engine and the identifier check are all taken from that same object.
    OConexionBasedatos *principal = common::ProgramContext::current().Miconexion;
    if (!principal)
        principal = this;
    if (NombreBaseDatos.isEmpty())
        NombreBaseDatos = principal->BaseDatos_NombreBaseDatos;
    if (principal->Access())
        return false;
    // A database name cannot be bound as a parameter and has to be joined to the statement, so it
    // goes through Identificador first. A refused name comes back empty and no statement is run.
    const QString nombre = principal->Identificador(NombreBaseDatos.toLower());
    if (nombre.isEmpty())
        return false;
    QSqlDatabase db = principal->ConexionPersistente();
    if (db.isValid() && db.isOpen()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP DATABASE ") + nombre);
    }
    return false;
}

} // namespace data
