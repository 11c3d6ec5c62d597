/*
 * Creates, lists, changes and drops MySQL accounts for a set of databases, through stored
 * procedures that it installs on the server itself. CadenaConexionCuentas builds the settings from
 * which a ConexionCuentas opens one named Qt connection, keeping only its name. preparar compares
 * the installed version with the expected one and runs the installation statements when they
 * differ; listing, creating and dropping accounts rely on what it installs. Those calls report a
 * failure by returning false, with a text and with flags that all of them share and that describe
 * the last failure noted.
 */
#include "programs/tessaly/cuentas.h"

#include "common/programcontext.h"
#include "data/connectionfile.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tessaly {

namespace {

// The version of the suite's account database that this code makes; an
// older one is made again by the administrator's next visit.
constexpr int VersionCuentas = 2;

// The rights every suite account holds on each of the suite's databases:
// what the programs use, never DROP (which would drop the database).
constexpr QStringView DerechosSuite
    = u"SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, CREATE TEMPORARY TABLES, LOCK TABLES";

// The suite's account database. The procedures keep the SQL mode they are
// made with: backslash escapes on, so that QUOTE() quotes as the server
// reads. Names and passwords enter their statements through QUOTE() only.
QStringList sentenciasInstalacion()
{
    // The order matters. The session's sql_mode is saved and replaced before the procedures are
    // made, since each keeps the mode in force at its creation, and is put back after them. The
    // role comes before the grants that name it, and the version row is written last, so a run
    // that stops halfway leaves no row with the current number and the next visit runs the list
    // again. A change to any statement needs a higher VersionCuentas, or servers already prepared
    // keep the old procedures. CREATE OR REPLACE PROCEDURE and mysql.roles_mapping belong to
    // MariaDB.
    return {
        QStringLiteral("SET @vennickcuentas_modo = @@SESSION.sql_mode"),
        QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'"),
        QStringLiteral("CREATE DATABASE IF NOT EXISTS vennickcuentas"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS vennickcuentas.cuentas ("
                       "usuario VARCHAR(128) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL, "
                       "equipo VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL, "
                       "gestiona TINYINT NOT NULL DEFAULT 0, PRIMARY KEY (usuario, equipo))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS vennickcuentas.bases ("
                       "base VARCHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS vennickcuentas.version (numero INT NOT NULL)"),
        QStringLiteral("INSERT IGNORE INTO vennickcuentas.bases VALUES ('halvex'), ('merovane'), ('quintara')"),
        QStringLiteral("CREATE OR REPLACE PROCEDURE vennickcuentas.ejecutar(IN p_sentencia TEXT) "
                       "SQL SECURITY DEFINER\n"
                       "BEGIN\n"
                       "  SET @vennickcuentas_sentencia = p_sentencia;\n"
                       "  PREPARE s FROM @vennickcuentas_sentencia;\n"
                       "  SET @vennickcuentas_sentencia = NULL;\n"
                       "  EXECUTE s;\n"
                       "  DEALLOCATE PREPARE s;\n"
                       "END"),
        QStringLiteral(
            "CREATE OR REPLACE PROCEDURE vennickcuentas.crear_o_modificar(IN p_usuario VARCHAR(128), "
            "IN p_equipo VARCHAR(255), IN p_clave TEXT, IN p_gestiona TINYINT) "
            "SQL SECURITY DEFINER MODIFIES SQL DATA\n"
            "BEGIN\n"
            "  DECLARE v_cuenta TEXT;\n"
            "  DECLARE v_base VARCHAR(64);\n"
            "  DECLARE v_fin INT DEFAULT 0;\n"
            "  DECLARE c_bases CURSOR FOR SELECT base FROM vennickcuentas.bases ORDER BY base;\n"
            "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_fin = 1;\n"
            "  IF p_usuario IS NULL OR p_usuario = '' OR p_equipo IS NULL OR p_equipo = '' "
            "OR p_clave IS NULL OR p_clave = '' THEN\n"
            "    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 20001, MESSAGE_TEXT = 'cuenta no valida';\n"
            "  END IF;\n"
            "  SET v_cuenta = CONCAT(QUOTE(p_usuario), '@', QUOTE(p_equipo));\n"
            "  IF EXISTS (SELECT 1 FROM mysql.user WHERE User = p_usuario AND Host = p_equipo) THEN\n"
            "    IF NOT EXISTS (SELECT 1 FROM vennickcuentas.cuentas WHERE usuario = p_usuario "
            "AND equipo = p_equipo) THEN\n"
            "      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 20002, MESSAGE_TEXT = 'cuenta ajena a la suite';\n"
            "    END IF;\n"
            "    CALL vennickcuentas.ejecutar(CONCAT('ALTER USER ', v_cuenta, ' IDENTIFIED BY ', "
            "QUOTE(p_clave)));\n"
            "    CALL vennickcuentas.ejecutar(CONCAT('REVOKE ALL PRIVILEGES, GRANT OPTION FROM ', v_cuenta));\n"
            "  ELSE\n"
            "    IF EXISTS (SELECT 1 FROM mysql.user WHERE User = p_usuario) AND NOT EXISTS "
            "(SELECT 1 FROM vennickcuentas.cuentas WHERE usuario = p_usuario) THEN\n"
            "      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 20002, MESSAGE_TEXT = 'cuenta ajena a la suite';\n"
            "    END IF;\n"
            "    CALL vennickcuentas.ejecutar(CONCAT('CREATE USER ', v_cuenta, ' IDENTIFIED BY ', "
            "QUOTE(p_clave)));\n"
            "  END IF;\n"
            "  REPLACE INTO vennickcuentas.cuentas (usuario, equipo, gestiona) "
            "VALUES (p_usuario, p_equipo, IF(p_gestiona, 1, 0));\n"
            "  OPEN c_bases;\n"
            "  bases: LOOP\n"
            "    FETCH c_bases INTO v_base;\n"
            "    IF v_fin THEN LEAVE bases; END IF;\n"
            "    CALL vennickcuentas.ejecutar(CONCAT('GRANT ")
            + DerechosSuite.toString()
            + QStringLiteral(" ON `', REPLACE(v_base, '_', '\\\\_'), '`.* TO ', v_cuenta));\n"
            "  END LOOP;\n"
            "  CLOSE c_bases;\n"
            "  IF p_gestiona THEN\n"
            "    CALL vennickcuentas.ejecutar(CONCAT('GRANT vennick_gestor TO ', v_cuenta));\n"
            "    CALL vennickcuentas.ejecutar(CONCAT('SET DEFAULT ROLE vennick_gestor FOR ', v_cuenta));\n"
            "  ELSE\n"
            "    IF EXISTS (SELECT 1 FROM mysql.roles_mapping WHERE User = p_usuario AND Host = p_equipo "
            "AND Role = 'vennick_gestor') THEN\n"
            "      CALL vennickcuentas.ejecutar(CONCAT('REVOKE vennick_gestor FROM ', v_cuenta));\n"
            "    END IF;\n"
            "    CALL vennickcuentas.ejecutar(CONCAT('SET DEFAULT ROLE NONE FOR ', v_cuenta));\n"
            "  END IF;\n"
            "END"),
        QStringLiteral(
            "CREATE OR REPLACE PROCEDURE vennickcuentas.eliminar(IN p_usuario VARCHAR(128), "
            "IN p_equipo VARCHAR(255)) SQL SECURITY DEFINER MODIFIES SQL DATA\n"
            "BEGIN\n"
            "  IF NOT EXISTS (SELECT 1 FROM vennickcuentas.cuentas WHERE usuario = p_usuario "
            "AND equipo = p_equipo) THEN\n"
            "    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 20002, MESSAGE_TEXT = 'cuenta ajena a la suite';\n"
            "  END IF;\n"
            "  CALL vennickcuentas.ejecutar(CONCAT('DROP USER IF EXISTS ', QUOTE(p_usuario), '@', "
            "QUOTE(p_equipo)));\n"
            "  DELETE FROM vennickcuentas.cuentas WHERE usuario = p_usuario AND equipo = p_equipo;\n"
            "END"),
        QStringLiteral("SET SESSION sql_mode = @vennickcuentas_modo"),
        QStringLiteral("CREATE ROLE IF NOT EXISTS vennick_gestor"),
        QStringLiteral("GRANT SELECT ON vennickcuentas.cuentas TO vennick_gestor"),
        QStringLiteral("GRANT SELECT ON vennickcuentas.version TO vennick_gestor"),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE vennickcuentas.crear_o_modificar TO vennick_gestor"),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE vennickcuentas.eliminar TO vennick_gestor"),
        QStringLiteral("DELETE FROM vennickcuentas.version"),
        QStringLiteral("INSERT INTO vennickcuentas.version VALUES (%1)").arg(VersionCuentas),
    };
}

bool esNombreBaseSimple(const QString &base)
{
    // The name ends up between backticks in a GRANT, so the pattern admits no backtick. It does
    // admit "_", which GRANT reads as a one-character wildcard; that is why the procedure writes
    // mi_base as `mi\_base`, without which the rights would also cover a database such as mixbase.
    // The limit of 64 is the width of the column bases.base.
    static const QRegularExpression patron(QStringLiteral("^[a-z0-9_]{1,64}$"));
    return patron.match(base).hasMatch();
}

QString nuevoNombreConexion()
{
    // The counter makes each name unique in the process: tessaly_cuentas_1, then
    // tessaly_cuentas_2. addDatabase replaces a connection that already has the name, so a
    // repeated one would break another live object. The atomic keeps this true when objects are
    // made in several threads.
    static QAtomicInt contador;
    return QStringLiteral("tessaly_cuentas_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
}

// The client gave up waiting: the connection lost in the handshake or in a
// statement, or gone away.
bool esSinRespuesta(const QSqlError &error)
{
    const QString codigo = error.nativeErrorCode().trimmed();
    return codigo == u"2013" || codigo == u"2006";
}

// The server's own words come first; the driver's text stands in when the failure never reached
// the server and databaseText is empty.
QString textoServidor(const QSqlError &error)
{
    const QString t = error.databaseText().trimmed();
    return t.isEmpty() ? error.driverText().trimmed() : t;
}

// The server's refusals of a right the account lacks: on a database, a
// table, a column, a routine, a statement that needs a privilege, a grant
// of what the granter does not hold.
bool esFaltaPermiso(const QSqlError &error)
{
    // A rejected login (1045) is left out on purpose of the test: it means a wrong name or
    // password, not an account that lacks a right.
    static const QStringList codigos {
        QStringLiteral("1044"), QStringLiteral("1142"), QStringLiteral("1143"),
        QStringLiteral("1227"), QStringLiteral("1370"), QStringLiteral("1410")
    };
    return codigos.contains(error.nativeErrorCode().trimmed());
}

} // namespace

AjustesCuentas CadenaConexionCuentas(const QString &baseDatos, const QString &servidor,
                                     const QString &usuario, const QString &contrasena, int puerto,
                                     const Module2 &module2)
{
    // tiempoConsulta is not among the parameters, so the result holds the struct's default until
    // the caller sets the connection file's bound on it.
    AjustesCuentas a;
    a.baseDatos = baseDatos;
    a.servidor = servidor;
    // The two fall back independently: a given usuario with an empty contrasena is paired with the
    // password saved last.
    a.usuario = usuario.isEmpty() ? module2.UsuarioUltimaConexion : usuario;
    a.contrasena = contrasena.isEmpty() ? module2.PasswordUltimaConexion : contrasena;
    a.puerto = (puerto >= 1 && puerto <= 65535) ? puerto : 0;
    return a;
}

int puertoCuentas(const QString &texto)
{
    // Empty or non-numeric text leaves ok false. "0" and "70000" are valid integers but fail the
    // range test, so they also give 0, which the connection takes as the driver's default port.
    bool ok = false;
    const int p = texto.trimmed().toInt(&ok);
    return (ok && p >= 1 && p <= 65535) ? p : 0;
}

ConexionCuentas::ConexionCuentas(const AjustesCuentas &ajustes)
    : m_nombre(nuevoNombreConexion())
{
    {
        // The handle lives only inside this block and is never stored as a member: a copy still
        // alive when the destructor removes the connection would keep it in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nombre);
        // Without the QMYSQL plugin there is nothing to open. m_abierta stays false, so abierta()
        // hands out this text, and the destructor still removes the registered name.
        if (!db.isValid()) {
            m_error = QStringLiteral("El controlador de MySQL no está disponible.");
            return;
        }
        db.setHostName(ajustes.servidor);
        db.setUserName(ajustes.usuario);
        db.setPassword(ajustes.contrasena);
        // Qt takes -1 as "no port set", so the driver uses its own default.
        db.setPort(ajustes.puerto > 0 ? ajustes.puerto : -1);
        db.setDatabaseName(ajustes.baseDatos);
        // A server that stops answering is given up after the bounded wait,
        // in the handshake as in every statement.
        const int espera = qBound(1, ajustes.tiempoConsulta, data::TiempoConsultaMaximo);
        // The options only count if set before open(). One arg() fills the three %1 marks with the
        // same number of seconds; a tiempoConsulta of 0 or less has become 1 by then.
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1;"
                                            "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                 .arg(espera));
        m_abierta = db.open();
        if (!m_abierta) {
            m_error = textoServidor(db.lastError());
            // Opening selects baseDatos too, so an account with a correct password but no right on
            // that database fails here with 1044 and sets this flag.
            m_faltaPermiso = esFaltaPermiso(db.lastError());
            m_sinRespuesta = esSinRespuesta(db.lastError());
        }
    }
}

ConexionCuentas::~ConexionCuentas()
{
    {
        // The false keeps database() from reopening a closed connection just to close it again.
        // The inner block ends the handle's life before removeDatabase, which warns and leaves
        // queries unusable if the connection is still in use; queries that callers made on
        // database() must be gone by then too.
        QSqlDatabase db = QSqlDatabase::database(m_nombre, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_nombre);
}

bool ConexionCuentas::abierta(QString *error) const
{
    if (!m_abierta && error)
        *error = m_error;
    return m_abierta;
}

QSqlDatabase ConexionCuentas::database() const
{
    // Looked up by name at each call. Callers must not keep the handle beyond this object's life.
    return QSqlDatabase::database(m_nombre, false);
}

QString ConexionCuentas::literal(const QString &texto) const
{
    // The field is typed as text so that the driver quotes it as a string. The result already
    // carries its quotes, so the caller adds none.
    QSqlField campo(QString(), QMetaType(QMetaType::QString));
    campo.setValue(texto);
    return database().driver()->formatValue(campo);
}

void ConexionCuentas::anotarFallo(const QSqlError &fallo, QString *error)
{
    // The three flags are worked out afresh from this one failure, so at a new failure none
    // survives from an earlier one. A success does not pass through here: read the flags only
    // after a call has returned false. error is written without a test and must not be null,
    // unlike in abierta().
    m_faltaPermiso = esFaltaPermiso(fallo);
    m_sinRespuesta = esSinRespuesta(fallo);
    m_ajena = fallo.nativeErrorCode().trimmed() == QString::number(ErrorCuentaAjena);
    *error = textoServidor(fallo);
}

bool ConexionCuentas::ejecutar(const QString &sql, QString *error)
{
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    anotarFallo(q.lastError(), error);
    return false;
}

bool ConexionCuentas::instalar(QString *error)
{
    // Stops at the first failure. MySQL commits CREATE and GRANT statements at once, so what ran
    // before stays; the IF NOT EXISTS, OR REPLACE and IGNORE forms let the whole list be run again
    // over it.
    for (const QString &sentencia : sentenciasInstalacion()) {
        if (!ejecutar(sentencia, error))
            return false;
    }
    return true;
}

ConexionCuentas::Preparacion ConexionCuentas::preparar(const QString &catalogoConexion, QString *error)
{
    if (!abierta(error))
        return Preparacion::Fallo;
    bool vigente = false;
    {
        QSqlQuery q(database());
        // False in three cases: the query fails (no such database yet, or no right to read it),
        // the table is empty, or the number differs. The failure is not noted, because on a new
        // server it is the expected answer.
        vigente = q.exec(QStringLiteral("SELECT numero FROM vennickcuentas.version")) && q.next()
            && q.value(0).toInt() == VersionCuentas;
    }
    // m_faltaPermiso is fresh here, as instalar fails only through anotarFallo. An ordinary
    // account on a server not yet prepared is refused at CREATE DATABASE with 1044 and gets
    // SinPermiso; a lost connection gives Fallo.
    if (!vigente && !instalar(error))
        return m_faltaPermiso ? Preparacion::SinPermiso : Preparacion::Fallo;
    // Only the administrator may add a database; a manager's attempt is
    // refused and changes nothing.
    for (const QString &base : basesDatosSuite(catalogoConexion)) {
        // The result is ignored on purpose, and IGNORE skips a database already listed. Adding a
        // row grants nothing by itself: an existing account gets its rights on the new database
        // only when crearOModificar next runs for it.
        QSqlQuery q(database());
        q.prepare(QStringLiteral("INSERT IGNORE INTO vennickcuentas.bases VALUES (?)"));
        q.addBindValue(base);
        q.exec();
    }
    return Preparacion::Lista;
}

bool ConexionCuentas::listar(QList<Cuenta> *cuentas, QString *error)
{
    // Emptied before the query, so a failure leaves an empty list and not the previous one.
    cuentas->clear();
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT usuario, equipo, gestiona FROM vennickcuentas.cuentas "
                               "ORDER BY usuario, equipo"))) {
        anotarFallo(q.lastError(), error);
        return false;
    }
    while (q.next())
        cuentas->append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0 });
    return true;
}

bool ConexionCuentas::existe(const QString &nombre, const QString &host, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM mysql.user WHERE User = ? AND Host = ?"));
    q.addBindValue(nombre);
    q.addBindValue(host);
    // Both a failure and a missing account return false. Only a failure writes *error, so a caller
    // that must tell them apart empties it first.
    if (!q.exec()) {
        anotarFallo(q.lastError(), error);
        return false;
    }
    return q.next();
}

bool ConexionCuentas::cuentaActual(QString *nombre, QString *host, QString *error)
{
    QSqlQuery q(database());
    // CURRENT_USER() gives the account the server matched, with its host pattern, not the name and
    // machine the client presented.
    if (!q.exec(QStringLiteral("SELECT CURRENT_USER()")) || !q.next()) {
        anotarFallo(q.lastError(), error);
        return false;
    }
    const QString cuenta = q.value(0).toString();
    // A user name may itself hold "@": "ana@tienda@%" splits into "ana@tienda" and "%".
    const qsizetype arroba = cuenta.lastIndexOf(u'@');
    *nombre = arroba < 0 ? cuenta : cuenta.left(arroba);
    *host = arroba < 0 ? QString() : cuenta.mid(arroba + 1);
    return true;
}

QStringList ConexionCuentas::basesDatosSuite(const QString &catalogoConexion)
{
    QStringList bases;
    for (const common::ProgramId id :
         { common::ProgramId::Halvex, common::ProgramId::Merovane, common::ProgramId::Quintara })
        bases << common::programIdName(id);
    const QString propia = catalogoConexion.trimmed().toLower();
    // " Ventas_2 " arrives here as "ventas_2" and is added; "mi-base" is left out for its hyphen.
    // The account database must stay out: listed, it would give every suite account write rights
    // on the very list that decides which accounts the procedures may touch.
    if (esNombreBaseSimple(propia) && !bases.contains(propia) && !data::ConnectionFile::isSystemDatabase(propia)
        && propia != BaseDatosCuentas)
        bases << propia;
    return bases;
}

bool ConexionCuentas::crearOModificar(const QString &nombre, const QString &host, const QString &contrasena,
                                      bool gestionar, QString *error)
{
    if (!abierta(error))
        return false;
    // Cleared before the call so that a refusal of an earlier account is not read as one of this
    // account.
    m_ajena = false;
    QSqlQuery q(database());
    // For an account in the list, the procedure changes the password, revokes everything, then
    // grants the rights on each listed database again and gives or takes the role. Rights granted
    // by other means are therefore lost, and calling with gestionar false withdraws the role from
    // a manager.
    q.prepare(QStringLiteral("CALL vennickcuentas.crear_o_modificar(?, ?, ?, ?)"));
    q.addBindValue(nombre);
    // "%" matches any host. The substitution is needed because the procedure refuses an empty host
    // with error 20001.
    q.addBindValue(host.isEmpty() ? QStringLiteral("%") : host);
    q.addBindValue(contrasena);
    q.addBindValue(gestionar ? 1 : 0);
    if (q.exec())
        return true;
    anotarFallo(q.lastError(), error);
    return false;
}

QString ConexionCuentas::motivoNombreNoValido(const QString &nombre)
{
    // Tested before the outer blanks, so that a name made only of spaces is told to be missing and
    // not badly spaced.
    if (nombre.trimmed().isEmpty())
        return QStringLiteral("Escriba el nombre de la cuenta de usuario.");
    if (nombre.trimmed() != nombre)
        return QStringLiteral("El nombre de la cuenta no puede empezar ni terminar con espacios.");
    // Looks inside the name, where the trim test does not reach: a tab or a line break between two
    // letters is refused here.
    for (const QChar c : nombre) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return QStringLiteral("El nombre de la cuenta no puede llevar caracteres de control.");
    }
    return QString();
}

QString ConexionCuentas::mensajeCuentaAjena(const QString &nombre, const QString &host)
{
    // Joined with + and not with arg(), so a name that holds "%1" is shown as typed.
    return QStringLiteral("La cuenta «") + nombre + u'@' + (host.isEmpty() ? QStringLiteral("%") : host)
        + QStringLiteral("» no la ha creado esta aplicación: desde aquí solo se gestionan las cuentas "
                         "creadas con esta ventana.");
}

bool ConexionCuentas::eliminar(const QString &nombre, const QString &host, QString *error)
{
    if (!abierta(error))
        return false;
    m_ajena = false;
    QSqlQuery q(database());
    // The procedure drops the user before it deletes the list row: if the drop fails, the account
    // is still listed and can be tried again. Its IF EXISTS lets an account already gone from the
    // server be cleared from the list.
    q.prepare(QStringLiteral("CALL vennickcuentas.eliminar(?, ?)"));
    q.addBindValue(nombre);
    // Must be the host as listar returned it, "%" included: the procedure compares it exactly with
    // the stored one, and no empty host is ever stored.
    q.addBindValue(host);
    if (q.exec())
        return true;
    anotarFallo(q.lastError(), error);
    return false;
}

} // namespace tessaly
