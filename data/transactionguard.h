#pragma once

#include <QSqlDatabase>
#include <QSqlError>

namespace data {

// Begins a transaction on the connection and rolls it back when the guard
// goes, unless commit() was called: every write that spans rows is all or
// nothing. Transactions do not nest: one guard per connection at a time.
class TransactionGuard
{
public:
    explicit TransactionGuard(const QSqlDatabase &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // The transaction began and is still open.
    bool isActive() const { return m_active; }
    // Commits; false (and the transaction rolled back) when the commit fails
    // or none was open.
    bool commit();
    // Rolls back now; the guard then does nothing more.
    void rollback();
    QSqlError lastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    QSqlError m_error;
    bool m_active = false;
};

} // namespace data
