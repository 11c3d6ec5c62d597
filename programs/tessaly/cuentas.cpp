#include "programs/tessaly/cuentas.h"

#include "common/programcontext.h"
#include "data/connectionfile.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tessaly {

namespace {

// Seconds a connection attempt may take before the server counts as not
// reachable.
constexpr int SegundosConexion = 5;

QString nuevoNombreConexion()
{
    static QAtomicInt contador;
    return QStringLiteral("tessaly_cuentas_%1").arg(contador.fetchAndAddRelaxed(1) + 1);
}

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
    static const QStringList codigos {
        QStringLiteral("1044"), QStringLiteral("1142"), QStringLiteral("1143"),
        QStringLiteral("1227"), QStringLiteral("1370"), QStringLiteral("1410")
    };
    return codigos.contains(error.nativeErrorCode().trimmed());
}

// A name in a grant: "_" and "%" are patterns there, escaped they mean
// themselves; the backquote doubled inside the quoted identifier.
QString identificadorBaseDatos(const QString &base)
{
    QString nombre = base;
    nombre.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'_', QStringLiteral("\\_"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'`', QStringLiteral("``"));
    return u'`' + nombre + u'`';
}

} // namespace

AjustesCuentas CadenaConexionCuentas(const QString &baseDatos, const QString &servidor,
                                     const QString &usuario, const QString &contrasena, int puerto,
                                     const Module2 &module2)
{
    AjustesCuentas a;
    a.baseDatos = baseDatos;
    a.servidor = servidor;
    a.usuario = usuario.isEmpty() ? module2.UsuarioUltimaConexion : usuario;
    a.contrasena = contrasena.isEmpty() ? module2.PasswordUltimaConexion : contrasena;
    a.puerto = (puerto >= 1 && puerto <= 65535) ? puerto : 0;
    return a;
}

int puertoCuentas(const QString &texto)
{
    bool ok = false;
    const int p = texto.trimmed().toInt(&ok);
    return (ok && p >= 1 && p <= 65535) ? p : 0;
}

ConexionCuentas::ConexionCuentas(const AjustesCuentas &ajustes)
    : m_nombre(nuevoNombreConexion())
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nombre);
        if (!db.isValid()) {
            m_error = QStringLiteral("El controlador de MySQL no está disponible.");
            return;
        }
        db.setHostName(ajustes.servidor);
        db.setUserName(ajustes.usuario);
        db.setPassword(ajustes.contrasena);
        db.setPort(ajustes.puerto > 0 ? ajustes.puerto : -1);
        db.setDatabaseName(ajustes.baseDatos);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(SegundosConexion));
        m_abierta = db.open();
        if (!m_abierta) {
            m_error = textoServidor(db.lastError());
            m_faltaPermiso = esFaltaPermiso(db.lastError());
        }
    }
}

ConexionCuentas::~ConexionCuentas()
{
    {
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
    return QSqlDatabase::database(m_nombre, false);
}

QString ConexionCuentas::literal(const QString &texto) const
{
    QSqlField campo(QString(), QMetaType(QMetaType::QString));
    campo.setValue(texto);
    return database().driver()->formatValue(campo);
}

QString ConexionCuentas::cuenta(const QString &nombre, const QString &host) const
{
    return literal(nombre) + QLatin1Char('@') + literal(host);
}

void ConexionCuentas::anotarFallo(const QSqlError &fallo, QString *error)
{
    m_faltaPermiso = esFaltaPermiso(fallo);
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

bool ConexionCuentas::existe(const QString &nombre, const QString &host, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM mysql.user WHERE User = ? AND Host = ?"));
    q.addBindValue(nombre);
    q.addBindValue(host);
    if (!q.exec()) {
        anotarFallo(q.lastError(), error);
        return false;
    }
    return q.next();
}

QStringList ConexionCuentas::equipos(const QString &nombre, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ? ORDER BY Host"));
    q.addBindValue(nombre);
    QStringList hosts;
    if (!q.exec()) {
        anotarFallo(q.lastError(), error);
        return hosts;
    }
    while (q.next())
        hosts << q.value(0).toString();
    return hosts;
}

bool ConexionCuentas::cuentaActual(QString *nombre, QString *host, QString *error)
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT CURRENT_USER()")) || !q.next()) {
        anotarFallo(q.lastError(), error);
        return false;
    }
    const QString cuenta = q.value(0).toString();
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
    if (!propia.isEmpty() && !bases.contains(propia) && !data::ConnectionFile::isSystemDatabase(propia))
        bases << propia;
    return bases;
}

bool ConexionCuentas::concederBasesDatos(const QString &destino, const QStringList &basesDatos, bool cederlos,
                                         QString *error)
{
    const QString opcion = cederlos ? QStringLiteral(" WITH GRANT OPTION") : QString();
    for (const QString &base : basesDatos) {
        if (!ejecutar(QStringLiteral("GRANT ALL PRIVILEGES ON ") + identificadorBaseDatos(base)
                          + QStringLiteral(".* TO ") + destino + opcion,
                      error))
            return false;
    }
    return true;
}

bool ConexionCuentas::gestionaCuentas(const QString &nombre, const QString &host, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT Grant_priv, Create_user_priv, Insert_priv, Update_priv, Delete_priv, "
                             "Drop_priv, Create_priv FROM mysql.user WHERE User = ? AND Host = ?"));
    q.addBindValue(nombre);
    q.addBindValue(host);
    if (!q.exec()) {
        anotarFallo(q.lastError(), error);
        return false;
    }
    if (!q.next())
        return false;
    for (int i = 0; i < q.record().count(); ++i) {
        if (q.value(i).toString().compare(u"Y", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ConexionCuentas::crearOModificar(const QString &nombre, const QString &host, const QString &contrasena,
                                      bool gestionar, const QStringList &basesDatos, QString *error)
{
    if (!abierta(error))
        return false;
    const QString equipo = host.isEmpty() ? QStringLiteral("%") : host;
    const QString destino = cuenta(nombre, equipo);
    const QString clave = literal(contrasena);
    QString errorConsulta;
    const bool existia = existe(nombre, equipo, &errorConsulta);
    if (!errorConsulta.isEmpty()) {
        *error = errorConsulta;
        return false;
    }
    if (existia) {
        if (!ejecutar(QStringLiteral("ALTER USER ") + destino + QStringLiteral(" IDENTIFIED BY ") + clave, error))
            return false;
    } else if (!ejecutar(QStringLiteral("CREATE USER ") + destino + QStringLiteral(" IDENTIFIED BY ") + clave,
                         error)) {
        return false;
    }
    if (gestionar) {
        // What managing the suite's accounts needs, each right passed on
        // with the grant option; what the account held stays.
        return ejecutar(QStringLiteral("GRANT CREATE USER ON *.* TO ") + destino
                            + QStringLiteral(" WITH GRANT OPTION"),
                        error)
            && ejecutar(QStringLiteral("GRANT SELECT ON mysql.user TO ") + destino
                            + QStringLiteral(" WITH GRANT OPTION"),
                        error)
            && concederBasesDatos(destino, basesDatos, true, error);
    }
    if (existia) {
        const bool gestiona = gestionaCuentas(nombre, equipo, &errorConsulta);
        if (!errorConsulta.isEmpty()) {
            *error = errorConsulta;
            return false;
        }
        // An account that could not manage accounts keeps what it had.
        if (!gestiona)
            return true;
        if (!ejecutar(QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM ") + destino, error))
            return false;
    }
    return concederBasesDatos(destino, basesDatos, false, error);
}

QString ConexionCuentas::motivoNombreNoValido(const QString &nombre)
{
    if (nombre.trimmed().isEmpty())
        return QStringLiteral("Escriba el nombre de la cuenta de usuario.");
    if (nombre.trimmed() != nombre)
        return QStringLiteral("El nombre de la cuenta no puede empezar ni terminar con espacios.");
    for (const QChar c : nombre) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return QStringLiteral("El nombre de la cuenta no puede llevar caracteres de control.");
    }
    return QString();
}

bool ConexionCuentas::eliminar(const QString &nombre, const QString &host, QString *error)
{
    if (!abierta(error))
        return false;
    return ejecutar(QStringLiteral("DROP USER ") + cuenta(nombre, host), error);
}

} // namespace tessaly
