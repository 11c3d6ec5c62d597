#include "data/bulkwriter.h"

#include "common/textcompare.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace data {

class BulkWriter::Statement
{
public:
    virtual ~Statement() = default;
    // Prepared; when not, the constructor gave the driver's text.
    virtual bool ready() const = 0;
    // Writes one row; false with the driver's text in *error.
    virtual bool write(std::span<const Value> values, QString *error) = 0;
};

// Bound and stepped on the handle the Qt driver opened (the same
// libsqlite3.so.0 the driver links), reset after each row.
class BulkWriter::SqliteStatement final : public Statement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql, QString *error)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                               nullptr)
            != SQLITE_OK) {
            *error = driverText();
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    bool ready() const override { return m_stmt != nullptr; }

    bool write(std::span<const Value> values, QString *error) override
    {
        int rc = SQLITE_OK;
        for (int i = 0; i < int(values.size()) && rc == SQLITE_OK; ++i) {
            const Value &v = values[size_t(i)];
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
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(m_stmt);
        const bool ok = rc == SQLITE_DONE;
        if (!ok)
            *error = driverText();
        sqlite3_reset(m_stmt);
        return ok;
    }

private:
    QString driverText() const
    {
        return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_db)));
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

class BulkWriter::QtSqlStatement final : public Statement
{
public:
    QtSqlStatement(const QSqlDatabase &db, const QString &sql, QString *error)
        : m_query(db)
    {
        m_query.setForwardOnly(true);
        m_ready = m_query.prepare(sql);
        if (!m_ready)
            *error = m_query.lastError().text();
    }

    bool ready() const override { return m_ready; }

    bool write(std::span<const Value> values, QString *error) override
    {
        for (int i = 0; i < int(values.size()); ++i) {
            const Value &v = values[size_t(i)];
            switch (v.kind()) {
            case Value::Kind::Null:
                m_query.bindValue(i, QVariant(QMetaType::fromType<QString>()));
                break;
            case Value::Kind::Double:
                m_query.bindValue(i, v.toDouble());
                break;
            case Value::Kind::Integer:
                m_query.bindValue(i, v.toInteger());
                break;
            case Value::Kind::Text:
                m_query.bindValue(i, v.text().toString());
                break;
            }
        }
        if (m_query.exec())
            return true;
        *error = m_query.lastError().text();
        return false;
    }

private:
    QSqlQuery m_query;
    bool m_ready = false;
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
    }
    const QString sql = QStringLiteral("INSERT INTO ") + *quotedTable + QStringLiteral(" (")
        + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
        + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    QString error;
    std::unique_ptr<Statement> statement;
    if (sqlite3 *handle = sqliteHandle(db))
        statement = std::make_unique<SqliteStatement>(handle, sql, &error);
    else
        statement = std::make_unique<QtSqlStatement>(db, sql, &error);
    if (!statement->ready()) {
        refuse(error.trimmed());
        return;
    }
    m_statement = std::move(statement);
}

BulkWriter::~BulkWriter() = default;

bool BulkWriter::isValid() const
{
    return !m_failed && m_statement;
}

void BulkWriter::fail(const QString &text)
{
    m_failed = true;
    m_error = QSqlError(QString(),
                        QStringLiteral("Error en la escritura de la tabla %1, fila %2: %3")
                            .arg(m_table)
                            .arg(m_rows + 1)
                            .arg(text.trimmed()),
                        QSqlError::StatementError);
    m_guard.rollback();
}

bool BulkWriter::addRow(std::span<const Value> values)
{
    if (!isValid())
        return false;
    if (values.size() != size_t(m_columns.size())) {
        fail(QStringLiteral("%1 valores para %2 columnas").arg(values.size()).arg(m_columns.size()));
        return false;
    }
    QString error;
    if (!m_statement->write(values, &error)) {
        fail(error);
        return false;
    }
    ++m_rows;
    return true;
}

} // namespace data
