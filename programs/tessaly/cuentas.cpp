#include "programs/tessaly/cuentas.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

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

bool ConexionCuentas::crearOModificar(const QString &nombre, const QString &contrasena, bool gestionar,
                                      const QString &hostConexion, QString *error)
{
    if (!abierta(error))
        return false;
    const QString todas = cuenta(nombre, QStringLiteral("%"));
    const QString clave = literal(contrasena);
    if (!ejecutar(QStringLiteral("CREATE USER IF NOT EXISTS ") + todas + QStringLiteral(" IDENTIFIED BY ")
                      + clave,
                  error)
        || !ejecutar(QStringLiteral("ALTER USER ") + todas + QStringLiteral(" IDENTIFIED BY ") + clave,
                     error))
        return false;
    QString grant = QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO ") + todas;
    if (gestionar)
        grant += QStringLiteral(" WITH GRANT OPTION");
    if (!ejecutar(grant, error))
        return false;
    // Unticking the option takes the right to manage accounts away again.
    if (!gestionar && !ejecutar(QStringLiteral("REVOKE GRANT OPTION ON *.* FROM ") + todas, error))
        return false;
    if (hostConexion.isEmpty() || hostConexion == u"%")
        return true;
    QString errorExiste;
    if (!existe(nombre, hostConexion, &errorExiste)) {
        if (errorExiste.isEmpty())
            return true;
        *error = errorExiste;
        return false;
    }
    return ejecutar(QStringLiteral("ALTER USER ") + cuenta(nombre, hostConexion)
                        + QStringLiteral(" IDENTIFIED BY ") + clave,
                    error);
}

bool ConexionCuentas::eliminar(const QString &nombre, const QString &host, QString *error)
{
    if (!abierta(error))
        return false;
    return ejecutar(QStringLiteral("DROP USER ") + cuenta(nombre, host), error);
}

} // namespace tessaly
