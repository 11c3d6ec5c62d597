#pragma once

#include "data/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <span>
#include <vector>

namespace data {

class TransactionGuard;
struct AnchoColumna;
enum class FalloSql;

// Many rows into one table, fast: one INSERT for a fixed column list,
// prepared once, rows given as positional values. On SQLite the statement is
// bound and stepped through the connection's own sqlite3 handle and reset
// for the next row; on PostgreSQL and MariaDB the rows are held and sent as
// one prepared multi-row INSERT of batchRows() rows (a shorter one for the
// last rows). Nothing per row looks up a name or emits a signal.
//
// The rows go inside the caller's transaction (`guard`, begun on the same
// connection). After the last row the caller calls finish(), which writes
// the rows still held, and then commits. The first failure rolls the whole
// transaction back and ends the write: every later addRow() and finish()
// fails, and lastError() names the table, the row (1-based, counted from the
// first row given) and the driver's text. Each row is checked before it is
// bound (comprobarValor: text too long for its column or with invalid
// characters, NaN or infinity) and a refused row fails at once, with the
// error's native code of errorValorRechazado. On the servers a failing row is
// found when its batch is sent, so the failure may come from a later
// addRow() or from finish().
//
// A writer destroyed with rows given after the last finish() is a
// programming error: it is logged, those rows are not written and the
// transaction, when still open, is rolled back.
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
    // Rows taken so far (written, or held for the next batch); after a
    // failure, the rows before the failing one.
    qint64 rowCount() const { return m_rows; }
    // Rows per multi-row INSERT on the servers for that many columns.
    static int batchRows(int columns);

    // Takes one row, a value per column in the order of the column list.
    // False after a failure (this one or an earlier one).
    bool addRow(std::span<const Value> values);
    bool addRow(std::initializer_list<Value> values)
    {
        return addRow(std::span(values.begin(), values.size()));
    }

    // Writes the rows still held; call it before committing. Rows may
    // follow and need a finish() of their own. False after a failure.
    bool finish();

    QSqlError lastError() const { return m_error; }
    // What the user reads of it: the table, the row and textoFalloUsuario
    // (the driver's text goes to the log).
    QString lastErrorText() const;

private:
    class Statement;
    class SqliteStatement;
    class BatchStatement;
    // The row (1-based) that failed and the driver's error.
    struct Failure
    {
        qint64 row = 0;
        QSqlError error;
    };

    void fail(qint64 row, const QSqlError &error);
    FalloSql check(std::span<const Value> values) const;

    TransactionGuard &m_guard;
    QString m_table;
    QStringList m_columns;
    std::vector<AnchoColumna> m_widths; // per column, from the schema
    std::unique_ptr<Statement> m_statement;
    qint64 m_rows = 0;
    qint64 m_unfinished = 0;
    bool m_failed = false;
    SqlDialect::Engine m_motor = SqlDialect::Engine::SQLite;
    QSqlError m_error;
    QString m_context; // the table and the row of m_error
};

} // namespace data
