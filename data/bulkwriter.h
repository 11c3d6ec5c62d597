#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <span>

namespace data {

class TransactionGuard;

// Many rows into one table, fast: one INSERT for a fixed column list,
// prepared once, rows given as positional values. On SQLite the statement is
// bound and stepped through the connection's own sqlite3 handle and reset
// for the next row; on PostgreSQL and MariaDB it is a prepared QtSql
// statement. Nothing per row looks up a name or emits a signal.
//
// The rows go inside the caller's transaction (`guard`, begun on the same
// connection), which the caller commits after the last row. The first failure
// rolls the whole transaction back and ends the write: every later addRow()
// fails, and lastError() names the table, the row (1-based, counted from the
// first row given) and the driver's text.
//
// The table and column names are checked against the table's columns before
// anything is written; a name the table lacks leaves the writer invalid. The
// connection must stay open while the writer lives.
class BulkWriter
{
public:
    // One cell: a double, a 64-bit integer, text, or Null. Text is only
    // viewed: it must outlive the addRow() call.
    class Value
    {
    public:
        enum class Kind { Null, Double, Integer, Text };

        Value() = default;
        Value(double v)
            : m_kind(Kind::Double)
            , m_double(v)
        { }
        Value(qint64 v)
            : m_kind(Kind::Integer)
            , m_integer(v)
        { }
        Value(int v)
            : Value(qint64(v))
        { }
        Value(QStringView v)
            : m_kind(Kind::Text)
            , m_text(v)
        { }
        Value(const QString &v)
            : Value(QStringView(v))
        { }
        Value(bool) = delete;
        static Value null() { return Value(); }

        Kind kind() const { return m_kind; }
        double toDouble() const { return m_double; }
        qint64 toInteger() const { return m_integer; }
        QStringView text() const { return m_text; }

    private:
        Kind m_kind = Kind::Null;
        double m_double = 0;
        qint64 m_integer = 0;
        QStringView m_text;
    };

    BulkWriter(TransactionGuard &guard, const QSqlDatabase &db, const QString &table,
               const QStringList &columns);
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    // Ready for rows: names accepted, statement prepared, no failure yet.
    bool isValid() const;
    int columnCount() const { return int(m_columns.size()); }
    // Rows written so far.
    qint64 rowCount() const { return m_rows; }

    // Writes one row, a value per column in the order of the column list.
    // False after a failure (this one or an earlier one).
    bool addRow(std::span<const Value> values);
    bool addRow(std::initializer_list<Value> values)
    {
        return addRow(std::span(values.begin(), values.size()));
    }

    QSqlError lastError() const { return m_error; }
    QString lastErrorText() const { return m_error.text(); }

private:
    class Statement;
    class SqliteStatement;
    class QtSqlStatement;

    void fail(const QString &text);

    TransactionGuard &m_guard;
    QString m_table;
    QStringList m_columns;
    std::unique_ptr<Statement> m_statement;
    qint64 m_rows = 0;
    bool m_failed = false;
    QSqlError m_error;
};

} // namespace data
