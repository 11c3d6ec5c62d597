#include "programs/tessaly/cuentas.h"

#include "common/programcontext.h"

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
        if (!m_abierta)
            m_error = textoServidor(db.lastError());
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

bool ConexionCuentas::ejecutar(const QString &sql, QString *error)
{
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    *error = textoServidor(q.lastError());
    return false;
}

bool ConexionCuentas::existe(const QString &nombre, const QString &host, QString *error)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM mysql.user WHERE User = ? AND Host = ?"));
    q.addBindValue(nombre);
    q.addBindValue(host);
    if (!q.exec()) {
        *error = textoServidor(q.lastError());
        return false;
    }
    return q.next();
}

QStringList ConexionCuentas::basesDatosSuite(const QString &catalogoConexion)
{
    QStringList bases;
    for (const common::ProgramId id :
         { common::ProgramId::Halvex, common::ProgramId::Merovane, common::ProgramId::Quintara })
        bases << common::programIdName(id);
    const QString propia = catalogoConexion.trimmed().toLower();
    static const QStringList sistema { QStringLiteral("mysql"), QStringLiteral("information_schema"),
                                       QStringLiteral("performance_schema"), QStringLiteral("sys") };
    if (!propia.isEmpty() && !bases.contains(propia) && !sistema.contains(propia))
        bases << propia;
    return bases;
}

bool ConexionCuentas::concederBasesDatos(const QString &destino, const QStringList &basesDatos,
                                         QString *error)
{
    for (const QString &base : basesDatos) {
        // In a grant "_" and "%" are patterns: escaped, the name means itself.
        QString nombre = base;
        nombre.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'_', QStringLiteral("\\_"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'`', QStringLiteral("``"));
        if (!ejecutar(QStringLiteral("GRANT ALL PRIVILEGES ON `") + nombre + QStringLiteral("`.* TO ") + destino,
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
        *error = textoServidor(q.lastError());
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
    if (gestionar)
        return ejecutar(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO ") + destino
                            + QStringLiteral(" WITH GRANT OPTION"),
                        error);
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
    return concederBasesDatos(destino, basesDatos, error);
}

bool ConexionCuentas::eliminar(const QString &nombre, const QString &host, QString *error)
{
    if (!abierta(error))
        return false;
    return ejecutar(QStringLiteral("DROP USER ") + cuenta(nombre, host), error);
}

} // namespace tessaly
