#include "data/bulkwriter.h"

#include "common/textcompare.h"
#include "data/comprobacionvalores.h"
#include "data/esperaservidor.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QLoggingCategory>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <vector>

Q_LOGGING_CATEGORY(lcBulkWriter, "vennick.data.bulkwriter")

namespace data {

class BulkWriter::Statement
{
public:
    virtual ~Statement() = default;
    // Prepared; when not, the constructor gave the driver's text.
    virtual bool ready() const = 0;
    // Takes one row: written at once, or held for the next batch and written
    // when the batch fills. False with the failing row in *failure.
    virtual bool add(std::span<const Value> values, Failure *failure) = 0;
    // Writes the rows still held.
    virtual bool flush(Failure *failure) = 0;
};

// Bound and stepped on the handle the Qt driver opened (the same
// libsqlite3.so.0 the driver links), reset after each row.
class BulkWriter::SqliteStatement final : public Statement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql, QSqlError *error)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                               nullptr)
            != SQLITE_OK) {
            *error = driverError();
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    bool ready() const override { return m_stmt != nullptr; }

    bool add(std::span<const Value> values, Failure *failure) override
    {
        if (m_bound.size() != values.size())
            m_bound.assign(values.size(), Bound {});
        int rc = SQLITE_OK;
        for (int i = 0; i < int(values.size()) && rc == SQLITE_OK; ++i) {
            const Value &v = values[size_t(i)];
            // A reset keeps the bindings: a number or Null the column holds
            // from the row before is not bound again (each bind takes the
            // connection's mutex). Text is only viewed, so always bound.
            Bound &antes = m_bound[size_t(i)];
            if (antes.igual(v))
                continue;
            switch (v.kind()) {
            case Value::Kind::Null:
                rc = sqlite3_bind_null(m_stmt, i + 1);
                break;
            case Value::Kind::Double:
                rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
                break;
            case Value::Kind::Integer:
                rc = sqlite3_bind_int64(m_stmt, i + 1, v.toInteger());
                break;
            case Value::Kind::Text:
                // The text lives until the step below is done.
                rc = sqlite3_bind_text16(m_stmt, i + 1, v.text().utf16(), int(v.text().size() * 2),
                                         SQLITE_STATIC);
                break;
            }
            // A bind that failed leaves the parameter unknown.
            antes = rc == SQLITE_OK ? Bound::de(v) : Bound {};
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(m_stmt);
        const bool ok = rc == SQLITE_DONE;
        if (ok)
            ++m_written;
        else
            *failure = { m_written + 1, driverError() };
        sqlite3_reset(m_stmt);
        return ok;
    }

    bool flush(Failure *) override { return true; }

private:
    // As the Qt driver gives it: the message and the extended result code.
    QSqlError driverError() const
    {
        return QSqlError(QStringLiteral("SQLite"),
                         QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_db))),
                         QSqlError::StatementError, QString::number(sqlite3_extended_errcode(m_db)));
    }

    // What a parameter holds: its kind and the bits of its number. Text
    // counts as unknown, so that the next row binds it again.
    struct Bound
    {
        bool conocido = false;
        Value::Kind kind = Value::Kind::Null;
        quint64 bits = 0;

        static quint64 bitsDe(const Value &v)
        {
            if (v.kind() == Value::Kind::Double)
                return std::bit_cast<quint64>(v.toDouble());
            return v.kind() == Value::Kind::Integer ? quint64(v.toInteger()) : 0;
        }
        static Bound de(const Value &v) { return { v.kind() != Value::Kind::Text, v.kind(), bitsDe(v) }; }
        bool igual(const Value &v) const { return conocido && kind == v.kind() && bits == bitsDe(v); }
    };

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    qint64 m_written = 0;
    std::vector<Bound> m_bound;
};

// PostgreSQL and MariaDB: rows held and sent as one multi-row INSERT of up to
// batchRows() rows, one round trip per batch. The full-size statement is
// prepared once; the last, shorter batch gets its own. Each batch runs inside
// a savepoint, so that a failed batch can be undone (PostgreSQL aborts the
// transaction on a failed statement) and replayed row by row to name the row
// that fails.
class BulkWriter::BatchStatement final : public Statement
{
public:
    BatchStatement(const QSqlDatabase &db, const QString &head, int columns, QSqlError *error)
        : m_db(db)
        , m_head(head)
        , m_columns(columns)
        , m_batchRows(batchRows(columns))
        , m_doublesAsText(db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
    {
        m_full = prepare(m_batchRows, error);
        m_cells.reserve(size_t(m_batchRows) * size_t(m_columns));
    }

    // Rows per statement: B x columns stays well under the 65535 bind
    // parameters both servers take in one statement.
    static int batchRows(int columns) { return std::clamp(60000 / std::max(columns, 1), 1, 500); }

    bool ready() const override { return m_full != nullptr; }

    bool add(std::span<const Value> values, Failure *failure) override
    {
        for (const Value &v : values)
            m_cells.push_back(variant(v));
        if (held() < m_batchRows)
            return true;
        return send(*m_full, failure);
    }

    bool flush(Failure *failure) override
    {
        const int rows = held();
        if (rows == 0)
            return true;
        if (!m_partial || m_partialRows != rows) {
            QSqlError error;
            m_partial = prepare(rows, &error);
            m_partialRows = rows;
            if (!m_partial) {
                *failure = { m_written + 1, error };
                return false;
            }
        }
        return send(*m_partial, failure);
    }

private:
    static constexpr QLatin1StringView kSavepoint { "bulkwriter_lote" };

    QVariant variant(const Value &v) const
    {
        switch (v.kind()) {
        case Value::Kind::Null:
            break;
        case Value::Kind::Double:
            // PostgreSQL reads a quoted shortest form straight into the
            // column's double (the same digits the driver sends for a double,
            // unquoted, pass through numeric first, at twice the cost).
            if (m_doublesAsText)
                return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            return v.toDouble();
        case Value::Kind::Integer:
            return v.toInteger();
        case Value::Kind::Text:
            return v.text().toString();
        }
        return QVariant(QMetaType::fromType<QString>());
    }

    int held() const { return int(m_cells.size() / size_t(m_columns)); }

    std::unique_ptr<QSqlQuery> prepare(int rows, QSqlError *error) const
    {
        const QString row
            = QLatin1Char('(') + QStringList(m_columns, QStringLiteral("?")).join(u", ") + QLatin1Char(')');
        auto query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (query->prepare(m_head + QStringList(rows, row).join(u", ")))
            return query;
        *error = query->lastError();
        return nullptr;
    }

    // Binds `rows` held rows from `first` on and runs the statement.
    bool run(QSqlQuery &query, int first, int rows, QSqlError *error) const
    {
        const size_t begin = size_t(first) * size_t(m_columns);
        const int cells = rows * m_columns;
        for (int i = 0; i < cells; ++i)
            query.bindValue(i, m_cells[begin + size_t(i)]);
        if (query.exec())
            return true;
        *error = query.lastError();
        return false;
    }

    bool control(const QString &sql, QSqlError *error) const
    {
        QSqlQuery q(m_db);
        if (q.exec(sql))
            return true;
        *error = q.lastError();
        return false;
    }

    bool send(QSqlQuery &query, Failure *failure)
    {
        const int rows = held();
        QSqlError error;
        if (!control(QStringLiteral("SAVEPOINT ") + kSavepoint, &error)) {
            *failure = { m_written + 1, error };
            return false;
        }
        if (!run(query, 0, rows, &error) && !replay(rows, error, failure))
            return false;
        if (!control(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint, &error)) {
            *failure = { m_written + rows, error };
            return false;
        }
        m_written += rows;
        m_cells.clear();
        return true;
    }

    // The batch failed with `batchError`: undone, then row by row until the
    // row that fails. When every row goes in alone, the batch stands written.
    bool replay(int rows, const QSqlError &batchError, Failure *failure)
    {
        QSqlError error;
        if (!control(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint, &error)) {
            *failure = { m_written + 1, batchError };
            return false;
        }
        if (!m_single) {
            m_single = prepare(1, &error);
            if (!m_single) {
                *failure = { m_written + 1, batchError };
                return false;
            }
        }
        for (int r = 0; r < rows; ++r) {
            if (!run(*m_single, r, 1, &error)) {
                *failure = { m_written + r + 1, error };
                return false;
            }
        }
        return true;
    }

    QSqlDatabase m_db;
    QString m_head;
    int m_columns = 0;
    int m_batchRows = 0;
    bool m_doublesAsText = false;
    std::unique_ptr<QSqlQuery> m_full;
    std::unique_ptr<QSqlQuery> m_partial;
    int m_partialRows = 0;
    std::unique_ptr<QSqlQuery> m_single;
    std::vector<QVariant> m_cells;
    qint64 m_written = 0;
};

namespace {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

BulkWriter::BulkWriter(TransactionGuard &guard, const QSqlDatabase &db, const QString &table,
                       const QStringList &columns)
    : m_guard(guard)
    , m_table(table)
    , m_columns(columns)
    , m_motor(SqlDialect::forDatabase(db).engine())
{
    const auto refuse = [this](const QString &text) {
        m_failed = true;
        m_error = QSqlError(QString(),
                            QStringLiteral("Error en la escritura de la tabla %1: %2").arg(m_table, text),
                            QSqlError::StatementError);
    };
    if (!db.isOpen()) {
        refuse(QStringLiteral("la conexión con la base de datos no está abierta"));
        return;
    }
    if (!guard.isActive()) {
        refuse(QStringLiteral("no hay una transacción abierta"));
        return;
    }
    if (columns.isEmpty()) {
        refuse(QStringLiteral("no se ha indicado ninguna columna"));
        return;
    }
    const SqlDialect &dialect = SqlDialect::forDatabase(db);
    const auto quotedTable = dialect.checkedIdentifier(table);
    const QSqlRecord record = quotedTable ? db.record(table.toLower()) : QSqlRecord();
    if (record.isEmpty()) {
        refuse(QStringLiteral("la tabla no existe"));
        return;
    }
    QStringList known;
    for (int i = 0; i < record.count(); ++i)
        known << record.fieldName(i);
    QStringList quoted;
    for (const QString &column : columns) {
        const bool present = std::any_of(known.cbegin(), known.cend(),
                                         [&](const QString &k) { return common::textEquals(k, column); });
        if (!present) {
            refuse(QStringLiteral("la tabla no tiene la columna '%1'").arg(column));
            return;
        }
        quoted << *dialect.checkedIdentifier(column, known);
        m_widths.push_back(anchoColumna(table, column));
    }
    const QString head = QStringLiteral("INSERT INTO ") + *quotedTable + QStringLiteral(" (")
        + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    QSqlError error;
    std::unique_ptr<Statement> statement;
    if (sqlite3 *handle = sqliteHandle(db)) {
        const QString sql = head + QLatin1Char('(')
            + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
        statement = std::make_unique<SqliteStatement>(handle, sql, &error);
    } else {
        statement = std::make_unique<BatchStatement>(db, head, int(columns.size()), &error);
    }
    if (!statement->ready()) {
        refuse(textoFalloUsuario(m_motor, error));
        return;
    }
    m_statement = std::move(statement);
}

BulkWriter::~BulkWriter()
{
    if (m_failed || m_unfinished == 0)
        return;
    // A programming error: the caller must finish() before committing. The
    // rows given since then are not written, and the transaction is rolled
    // back so that a later commit fails instead of keeping part of the write.
    qCCritical(lcBulkWriter).noquote() << "BulkWriter on" << m_table << "destroyed with" << m_unfinished
                                       << "rows not finished; the transaction is rolled back";
    if (m_guard.isActive())
        m_guard.rollback();
}

int BulkWriter::batchRows(int columns)
{
    return BatchStatement::batchRows(columns);
}

bool BulkWriter::isValid() const
{
    return !m_failed && m_statement;
}

void BulkWriter::fail(qint64 row, const QSqlError &error)
{
    m_failed = true;
    m_rows = row - 1;
    m_error = error;
    m_context = QStringLiteral("Error en la escritura de la tabla %1, fila %2: ").arg(m_table).arg(row);
    m_guard.rollback();
}

QString BulkWriter::lastErrorText() const
{
    if (m_error.type() == QSqlError::NoError)
        return QString();
    return m_context + textoFalloUsuario(m_motor, m_error);
}

FalloSql BulkWriter::check(std::span<const Value> values) const
{
    for (size_t i = 0; i < values.size(); ++i) {
        const Value &v = values[i];
        FalloSql refused = FalloSql::Ninguno;
        if (v.kind() == Value::Kind::Text)
            refused = comprobarTexto(v.text(), m_widths[i]);
        else if (v.kind() == Value::Kind::Double)
            refused = comprobarNumero(v.toDouble());
        if (refused != FalloSql::Ninguno)
            return refused;
    }
    return FalloSql::Ninguno;
}

bool BulkWriter::addRow(std::span<const Value> values)
{
    const LlamadaServidor llamada;
    if (!isValid())
        return false;
    if (values.size() != size_t(m_columns.size())) {
        fail(m_rows + 1,
             QSqlError(QString(),
                       QStringLiteral("%1 valores para %2 columnas").arg(values.size()).arg(m_columns.size()),
                       QSqlError::StatementError));
        return false;
    }
    if (const FalloSql refused = check(values); refused != FalloSql::Ninguno) {
        fail(m_rows + 1, errorValorRechazado(refused));
        return false;
    }
    ++m_rows;
    ++m_unfinished;
    Failure failure;
    if (!m_statement->add(values, &failure)) {
        fail(failure.row, failure.error);
        return false;
    }
    return true;
}

bool BulkWriter::finish()
{
    const LlamadaServidor llamada;
    if (!isValid())
        return false;
    Failure failure;
    if (!m_statement->flush(&failure)) {
        fail(failure.row, failure.error);
        return false;
    }
    m_unfinished = 0;
    return true;
}

} // namespace data
