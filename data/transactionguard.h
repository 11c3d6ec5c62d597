#pragma once

#include <QSqlDatabase>
#include <QSqlError>

#include <functional>
#include <optional>

namespace data {

// Begins a transaction on the connection and rolls it back when the guard
// goes, unless commit() was called: every write that spans rows is all or
// nothing. Transactions do not nest: one guard per connection at a time. A
// connection closed or lost is opened again before the transaction begins.
class TransactionGuard
{
public:
    // A find-or-create that must not run twice at once for one value (a
    // company by its NIF, and what hangs from it): every transaction begun
    // with the same `ambito` and `valor`, on any workstation, waits for the
    // one that holds them to end. PostgreSQL takes a transaction-level
    // advisory lock on a key derived from both, MariaDB a named lock
    // (GET_LOCK, released once the transaction has ended), SQLite begins
    // with BEGIN IMMEDIATE (the file's one writer). The wait is bounded by
    // `esperaSegundos` on MariaDB and by the connection's statement or busy
    // time-out on the others; a lock not had leaves the guard inactive.
    struct Exclusiva
    {
        QString ambito;
        QString valor;
        int esperaSegundos = 30;
    };

    explicit TransactionGuard(const QSqlDatabase &db);
    TransactionGuard(const QSqlDatabase &db, const Exclusiva &exclusiva);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // The transaction began and is still open.
    bool isActive() const { return m_active; }
    // A guard's transaction is open on the connection named as db's.
    static bool openOn(const QSqlDatabase &db);
    // Commits; false (and the transaction rolled back) when the commit fails
    // or none was open.
    bool commit();
    // Rolls back now; the guard then does nothing more.
    void rollback();
    QSqlError lastError() const { return m_error; }
    // What the user reads of that failure (textoFalloUsuario: the driver's
    // text goes to the log).
    QString textoFallo() const;

private:
    bool enlaceListo();
    void soltarBloqueo();
    void registrar();

    QSqlDatabase m_db;
    QSqlError m_error;
    bool m_active = false;
    QString m_bloqueo; // MariaDB: the named lock held, released after the transaction
};

// A find-or-create done once however many workstations ask at once: in a
// transaction held exclusively for `exclusiva`, `faltan` is asked again
// (another workstation may have made the rows meanwhile) and, when it still
// says they are missing, `crear` writes them and the transaction commits.
// Both run on db and throw on a failure: the transaction is then rolled back
// and the exception goes on. Record keys are drawn before, not inside: on
// SQLite their counter may be written on a connection of its own. With
// `idano`, rows of that model: before `crear` the model is checked in the
// same transaction (modeloVigente), and a model deleted from another
// workstation makes nothing (Fallida, textoModeloBorrado() in *fallo).
enum class CreacionUnica {
    Creada, // `crear` ran and was committed
    Existia, // nothing was missing any more
    Fallida, // the transaction could not be had or committed: its text in *fallo
};
CreacionUnica crearUnaVez(const QSqlDatabase &db, const TransactionGuard::Exclusiva &exclusiva,
                          const std::function<bool()> &faltan, const std::function<void()> &crear,
                          QString *fallo, std::optional<qint64> idano = std::nullopt);

} // namespace data
