// Record keys: a one-row counter table in each database, advanced on the
// server in one statement, so that keys never repeat across connections,
// computers or restarts.

#include "data/oconexionbasedatos.h"

#include "common/messageservice.h"
#include "data/esperaservidor.h"
#include "data/oconexionbasedatos_p.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"

#include <QLoggingCategory>
#include <QSqlQuery>

#include <atomic>

namespace data {

Q_LOGGING_CATEGORY(lcClaves, "vennick.data.keys")

namespace {

std::atomic<qint64> &suelo()
{
    static std::atomic<qint64> valor { OConexionBasedatos::SueloClavesInstalacion };
    return valor;
}

constexpr int kIntentosClave = 3;
// Far below the counter's range, so that a block never overflows it.
constexpr qint64 kMaximoBloque = qint64(1) << 40;

} // namespace

qint64 OConexionBasedatos::sueloClaves()
{
    return suelo().load();
}

void OConexionBasedatos::setSueloClaves(qint64 valor)
{
    suelo().store(qMax<qint64>(0, valor));
}

void OConexionBasedatos::crearContadorClaves(QSqlDatabase &db) const
{
    const SqlDialect &dialecto = SqlDialect::forDatabase(db);
    const QString tabla = ContadorClaves.toString();
    QSqlQuery q(db);
    // Two programs may create it at the same moment: a failure here is read
    // again by the next draw.
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + tabla
           + QStringLiteral(" (id SMALLINT NOT NULL PRIMARY KEY, ultimaclave BIGINT NOT NULL)")
           + dialecto.tableOptions());
    QSqlQuery fila(db);
    fila.prepare(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (id, ultimaclave) VALUES (1, ?)"));
    fila.addBindValue(sueloClaves());
    fila.exec();
}

std::optional<qint64> OConexionBasedatos::sacarClaves(QSqlDatabase &db, qint64 n, QSqlError *fallo) const
{
    const SqlDialect &dialecto = SqlDialect::forDatabase(db);
    const qint64 minimo = sueloClaves();
    QSqlQuery q(db);
    q.prepare(dialecto.keyBlockStatement(dialecto.quoteIdentifier(ContadorClaves)));
    q.addBindValue(minimo);
    q.addBindValue(minimo);
    q.addBindValue(n);
    if (!q.exec()) {
        *fallo = q.lastError();
        return std::nullopt;
    }
    qint64 ultima = 0;
    const QString lectura = dialecto.lastKeyQuery();
    if (lectura.isEmpty()) {
        if (!q.next()) {
            *fallo = QSqlError(QString(), QStringLiteral("No existe el contador de claves"));
            return std::nullopt;
        }
        ultima = q.value(0).toLongLong();
        q.finish();
    } else {
        if (q.numRowsAffected() != 1) {
            *fallo = QSqlError(QString(), QStringLiteral("No existe el contador de claves"));
            return std::nullopt;
        }
        QSqlQuery valor(db);
        if (!valor.exec(lectura) || !valor.next()) {
            *fallo = valor.lastError();
            return std::nullopt;
        }
        ultima = valor.value(0).toLongLong();
    }
    // The block is ultima - n + 1 .. ultima, all above the floor.
    if (ultima - n < minimo) {
        *fallo = QSqlError(QString(), QStringLiteral("Clave no válida del contador de claves"));
        return std::nullopt;
    }
    return ultima - n + 1;
}

qint64 OConexionBasedatos::DameKey()
{
    return reservarClaves(1);
}

qint64 OConexionBasedatos::reservarClaves(qint64 n)
{
    const LlamadaServidor llamada;
    if (n < 1 || n > kMaximoBloque) {
        common::msgBox(QStringLiteral("Número de claves no válido: %1").arg(n), common::vbOKOnly);
        return 0;
    }
    QSqlDatabase db;
    QSqlError fallo;
    if (m_access) {
        // SQLite: the shared connection itself (a second connection would
        // wait for the caller's own write lock).
        db = ConexionPersistente();
        if (!db.isValid())
            fallo = QSqlError(
                QString(),
                QStringLiteral("No se puede abrir la base de datos %1").arg(descripcionConexion()));
    } else if (BaseDatos_NombreBaseDatos.isEmpty()
               || BaseDatos_NombreBaseDatos.compare(QLatin1String("template1"), Qt::CaseInsensitive) == 0) {
        fallo = QSqlError(QString(), QStringLiteral("La conexión no tiene base de datos"));
    } else {
        // Servers: a connection of its own, outside the caller's
        // transactions, so the counter moves on at once for everyone.
        QString baseDatos;
        QString fichero;
        const Ajustes a = ajustesPara(baseDatos, fichero, m_tiempoEspera);
        if (QSqlDatabase::isDriverAvailable(a.driver)) {
            const QString nombre = prepararConexion(nombreConexion(QStringLiteral("claves")), a);
            if (abrirConexion(nombre, a, &fallo))
                db = QSqlDatabase::database(nombre, false);
        } else {
            fallo
                = QSqlError(QString(), QStringLiteral("no está disponible el controlador %1").arg(a.driver));
        }
    }

    if (db.isValid() && db.isOpen()) {
        bool reabierta = false;
        for (int intento = 0; intento < kIntentosClave; ++intento) {
            const std::optional<qint64> clave = sacarClaves(db, n, &fallo);
            const bool cortada = conexionCortada(db);
            if (clave)
                return *clave;
            const FalloSql clase
                = fallo.type() == QSqlError::NoError ? FalloSql::Ninguno : clasificarFalloSql(db, fallo);
            if (clase == FalloSql::ConexionPerdida || clase == FalloSql::ConexionFallida
                || (!m_access && clasificarFalloConexion(motor(), fallo) == FalloConexion::Inaccesible)) {
                // A server that dropped the connection (a restart) gets one
                // new connection; a wait that ran out is not repeated.
                if (m_access || cortada || reabierta) {
                    notarEnlacePerdido(db);
                    break;
                }
                reabierta = true;
                if (!abrirConEnlace(db, &fallo))
                    break;
                vigilarConexion(db, TiempoEsperaConsulta);
                continue;
            }
            crearContadorClaves(db);
        }
    }
    common::msgBox(mensajeFalloClaves(db, fallo), common::vbOKOnly);
    return 0;
}

QString OConexionBasedatos::mensajeFalloClaves(const QSqlDatabase &db, const QSqlError &fallo) const
{
    // The object's own reasons are Spanish already; a driver's error is told
    // by its class (the driver's text goes to the log).
    if (fallo.type() == QSqlError::NoError)
        return fallo.text().trimmed();
    const FalloSql clase
        = db.isValid() ? clasificarFalloSql(db, fallo) : clasificarFalloSql(dialecto().engine(), fallo);
    qCWarning(lcClaves).noquote() << "record keys:" << fallo.text().trimmed();
    QString texto = textoFalloSql(clase);
    if (clase == FalloSql::ConexionFallida || clase == FalloSql::ConexionPerdida)
        texto += QStringLiteral(" (") + descripcionConexion() + QLatin1Char(')');
    return texto;
}

} // namespace data
