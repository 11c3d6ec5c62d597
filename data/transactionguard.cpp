/*
 * Ties a database transaction to an object's lifetime and, on request, makes it exclusive across
 * connections. Construction readies the connection, then locks and begins in the order the engine
 * needs; commit or rollback ends both, and the destructor rolls back what is still open. Live
 * guards sit in a mutex-protected registry by connection name, which openOn searches for an active
 * one. On top of this, crearUnaVez offers a check-then-create step.
 */
#include "data/transactionguard.h"

#include "data/esperaservidor.h"
#include "data/modelovigente.h"
#include "data/oconexionbasedatos_p.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"

#include <QCryptographicHash>
#include <QMultiHash>
#include <QMutex>
#include <QSqlQuery>
#include <QtEndian>

#include <optional>

namespace data {

namespace {

// The lock's name and key: a digest of the scope and the value, so that any
// value (of any length or characters) names one lock, bound, never spliced.
QByteArray huella(const TransactionGuard::Exclusiva &e)
{
    // The zero byte keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise share a
    // digest.
    const QByteArray texto = e.ambito.toUtf8() + '\0' + e.valor.toUtf8();
    return QCryptographicHash::hash(texto, QCryptographicHash::Sha256);
}

std::optional<QVariant> consultar(const QSqlDatabase &db, const QString &sql, const QVariantList &valores,
                                  QSqlError *error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = q.lastError();
        return std::nullopt;
    }
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError();
        return std::nullopt;
    }
    // A statement that runs but returns no row gives a null QVariant, so nullopt means failure
    // alone.
    return q.next() ? q.value(0) : QVariant();
}

// The live guards by connection name.
QMutex &mutexGuardas()
{
    static QMutex m;
    return m;
}
QMultiHash<QString, const TransactionGuard *> &guardas()
{
    static QMultiHash<QString, const TransactionGuard *> g;
    return g;
}

} // namespace

void TransactionGuard::registrar()
{
    const QMutexLocker lock(&mutexGuardas());
    guardas().insert(m_db.connectionName(), this);
}

bool TransactionGuard::openOn(const QSqlDatabase &db)
{
    const QMutexLocker lock(&mutexGuardas());
    const auto [desde, hasta] = guardas().equal_range(db.connectionName());
    for (auto it = desde; it != hasta; ++it) {
        if ((*it)->isActive())
            return true;
    }
    return false;
}

// No transaction is open on the connection (they do not nest): one closed
// or lost is opened again first, as any single call does.
bool TransactionGuard::enlaceListo()
{
    QSqlError fallo;
    if (abrirConEnlace(m_db, &fallo))
        return true;
    m_error = fallo.isValid() ? fallo : m_db.lastError();
    return false;
}

TransactionGuard::TransactionGuard(const QSqlDatabase &db)
    : m_db(db)
{
    // Registered before anything can fail, so the destructor's removal has its entry even when the
    // constructor returns early; openOn skips inactive guards.
    registrar();
    const LlamadaServidor llamada;
    if (!enlaceListo())
        return;
    m_active = m_db.transaction();
    if (!m_active)
        m_error = m_db.lastError();
}

TransactionGuard::TransactionGuard(const QSqlDatabase &db, const Exclusiva &exclusiva)
    : m_db(db)
{
    registrar();
    const LlamadaServidor llamada;
    if (!enlaceListo())
        return;
    const QByteArray digest = huella(exclusiva);
    switch (SqlDialect::forDatabase(db).engine()) {
    case SqlDialect::Engine::SQLite: {
        QSqlQuery q(m_db);
        // IMMEDIATE takes SQLite's write lock at the start, so rival writers are held off before
        // the caller's first read, not at its first write.
        m_active = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            m_error = q.lastError();
        return;
    }
    case SqlDialect::Engine::PostgreSQL: {
        m_active = m_db.transaction();
        if (!m_active) {
            m_error = m_db.lastError();
            return;
        }
        // The advisory lock takes a signed 64-bit key: the digest's first eight bytes, read
        // big-endian so that every machine derives the same number.
        const qint64 clave = qFromBigEndian<qint64>(digest.constData());
        // The server drops this lock when the transaction ends, so m_bloqueo stays empty here.
        if (!consultar(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), { clave }, &m_error))
            rollback();
        return;
    }
    case SqlDialect::Engine::MySQL: {
        // A named lock belongs to the session: taken before the transaction
        // begins and released after it ends.
        const QString nombre = QStringLiteral("vennick.") + QString::fromLatin1(digest.toHex().left(48));
        // The name has 8 + 48 = 56 characters, within MySQL's limit of 64. A negative wait becomes
        // 0, a single try.
        const std::optional<QVariant> tenido
            = consultar(m_db, QStringLiteral("SELECT GET_LOCK(?, ?)"),
                        { nombre, qMax(0, exclusiva.esperaSegundos) }, &m_error);
        if (!tenido)
            return;
        // GET_LOCK gives 1 when taken, 0 on time-out and NULL on error; toInt makes NULL 0, so
        // both end as error 1205.
        if (tenido->toInt() != 1) {
            m_error = QSqlError(QString(), QStringLiteral("Lock wait timeout exceeded"),
                                QSqlError::StatementError, QStringLiteral("1205"));
            return;
        }
        m_bloqueo = nombre;
        m_active = m_db.transaction();
        if (!m_active) {
            m_error = m_db.lastError();
            soltarBloqueo();
        }
        return;
    }
    }
}

TransactionGuard::~TransactionGuard()
{
    rollback();
    const QMutexLocker lock(&mutexGuardas());
    guardas().remove(m_db.connectionName(), this);
}

bool TransactionGuard::commit()
{
    if (!m_active)
        return false;
    const LlamadaServidor llamada;
    if (m_db.commit()) {
        m_active = false;
        // Released only after the commit, so the next holder sees the committed rows.
        soltarBloqueo();
        return true;
    }
    m_error = m_db.lastError();
    // m_active is still true here, so this does a real rollback and frees the named lock.
    rollback();
    return false;
}

void TransactionGuard::rollback()
{
    if (!m_active) {
        soltarBloqueo();
        return;
    }
    // Cleared before the driver call, so a failed rollback is not tried again by the destructor.
    m_active = false;
    if (!m_db.rollback())
        m_error = m_db.lastError();
    soltarBloqueo();
}

QString TransactionGuard::textoFallo() const
{
    return textoFalloUsuario(m_db, m_error);
}

void TransactionGuard::soltarBloqueo()
{
    if (m_bloqueo.isEmpty())
        return;
    QSqlError ignorado;
    // The error goes to a local, leaving m_error with the failure that textoFallo reports.
    consultar(m_db, QStringLiteral("SELECT RELEASE_LOCK(?)"), { m_bloqueo }, &ignorado);
    m_bloqueo.clear();
}

CreacionUnica crearUnaVez(const QSqlDatabase &db, const TransactionGuard::Exclusiva &exclusiva,
                          const std::function<bool()> &faltan, const std::function<void()> &crear,
                          QString *fallo, std::optional<qint64> idano)
{
    TransactionGuard transaccion(db, exclusiva);
    if (!transaccion.isActive()) {
        *fallo = transaccion.textoFallo();
        return CreacionUnica::Fallida;
    }
    // Checked under the lock: of two simultaneous callers, the second waits, then finds the first
    // one's work and returns Existia.
    if (!faltan()) {
        transaccion.rollback();
        return CreacionUnica::Existia;
    }
    if (idano && !modeloVigente(db, *idano, fallo)) {
        transaccion.rollback();
        return CreacionUnica::Fallida;
    }
    // Should crear throw, the guard's destructor undoes its partial work.
    crear();
    if (!transaccion.commit()) {
        *fallo = transaccion.textoFallo();
        return CreacionUnica::Fallida;
    }
    return CreacionUnica::Creada;
}

} // namespace data
