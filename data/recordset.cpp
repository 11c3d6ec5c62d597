/*
 * Holds the whole result of a query in memory, lets a cursor walk and edit it, and writes each
 * edited row back to one base table. load fills m_all with every row read; rebuildView filters and
 * sorts it into m_view, which m_current indexes from -1 (before the first row) to its size (past
 * the last). A changed value or addNew starts an edit, and moving, searching, filtering, sorting
 * or requerying first commits it through update and writeRow. writeRow resolves the table and key
 * once and reuses statements prepared in the same server session. Most failures return false and
 * leave their cause in m_error, but reading or setting a value without a valid field or row
 * throws.
 */
#include "data/recordset.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "data/comprobacionvalores.h"
#include "data/esperaservidor.h"
#include "data/oconexionbasedatos_p.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/transactionguard.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QTime>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <dlfcn.h>

namespace data {

namespace {

// A connection found closed, or whose link an earlier statement lost, is
// opened again with the settings it was made with (their connect time-out
// bounds the wait; a server found away is not waited for again), as the
// database object's shared connection is; not while a transaction is open
// on it, whose earlier writes went with the link: this one must not be
// committed alone.
bool abiertaOReabierta(QSqlDatabase db)
{
    if (!db.isValid())
        return false;
    // Under a transaction the answer is only whether the connection is open: nothing is reopened,
    // and a link lost to a wait that ran out is merely reported, so that its server is marked
    // away.
    if (TransactionGuard::openOn(db)) {
        notarEnlacePerdido(db);
        return db.isOpen();
    }
    // A server away is not waited for again (abrirConEnlace).
    QSqlError fallo;
    return abrirConEnlace(db, &fallo);
}

// Why a connection could not serve: the failed reopen's error, or the link
// lost (under an open transaction, or a connection closed for good).
QSqlError falloSinConexion(const QSqlDatabase &db)
{
    // Only an error of the connection itself is passed on. Another kind of error left on the
    // connection would not explain why it cannot serve, so the general lost-link text takes its
    // place.
    if (db.isValid() && db.lastError().type() == QSqlError::ConnectionError)
        return db.lastError();
    return QSqlError(QString(), textoFalloSql(FalloSql::ConexionPerdida), QSqlError::StatementError);
}

// The numbers the VbError carries when checkCurrent or requireField refuses an access: recordset
// closed, no current row, unknown field. They are the ones ADO uses for these cases, so callers
// can tell them apart by number.
constexpr int errClosed = 3704;
constexpr int errNoCurrentRow = 3021;
constexpr int errNoField = 3265;

[[noreturn]] void throwError(int number, const QString &text)
{
    throw common::VbError(number, text);
}

bool isIntegralType(int typeId)
{
    return common::isNumberType(typeId) && typeId != QMetaType::Double && typeId != QMetaType::Float;
}

bool isTemporalType(int typeId)
{
    return typeId == QMetaType::QDate || typeId == QMetaType::QDateTime || typeId == QMetaType::QTime;
}

// Order of two field values: Null first, numbers by value, dates and times
// by time, text in the Spanish order without regard to case.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Two missing values count as equal, so a sort leaves such rows to its next key or in their
    // query order. Null against 5 gives -1, 5 against Null gives 1.
    const bool aMissing = common::isMissingValue(a);
    const bool bMissing = common::isMissingValue(b);
    if (aMissing || bMissing)
        return aMissing == bMissing ? 0 : (aMissing ? -1 : 1);
    const int ta = a.typeId();
    const int tb = b.typeId();
    if (common::isNumberType(ta) && common::isNumberType(tb)) {
        // Whole numbers are compared as 64-bit integers because a double holds them exactly only
        // up to 2^53: 9007199254740993 and 9007199254740992 would come out equal. A whole number
        // against a fractional one goes through double below, so 2 against 2.5 gives -1.
        if (isIntegralType(ta) && isIntegralType(tb)) {
            const qlonglong x = a.toLongLong();
            const qlonglong y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Both must be of the same temporal type. A date against a date and time falls through to the
    // comparison as text at the end.
    if (isTemporalType(ta) && ta == tb) {
        // An unordered result is neither Less nor Greater and so counts as equal.
        const QPartialOrdering order = QVariant::compare(a, b);
        if (order == QPartialOrdering::Less)
            return -1;
        return order == QPartialOrdering::Greater ? 1 : 0;
    }
    return common::textCompare(a.toString(), b.toString());
}

// "SELECT ... FROM <table> [WHERE ...|ORDER BY ...|LIMIT ...]": the one table
// the rows come from; empty for joins, unions, groups and other forms.
QString tableOfQuery(const QString &sql)
{
    // After the table name only WHERE, ORDER BY or LIMIT may follow. "SELECT id, nombre FROM
    // clientes WHERE id = 3" gives clientes, while "FROM clientes c" or "FROM clientes, facturas"
    // does not match and gives an empty name.
    static const QRegularExpression form(
        QStringLiteral(
            R"(^\s*select\s+.+?\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:(?:where|order\s+by|limit)\b.*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // These words are looked for anywhere in the text, even inside a quoted literal. A query that
    // merely mentions one gives no table, and its recordset can be written only after
    // setBaseTable.
    static const QRegularExpression excluded(
        QStringLiteral(R"(\b(?:join|union|group\s+by|having|distinct)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(sql);
    if (!m.hasMatch() || excluded.match(sql).hasMatch())
        return QString();
    return m.captured(1);
}

// A value ready to bind: Empty and Null as NULL, booleans as -1 and 0.
QVariant bindValue(const QVariant &value)
{
    if (common::isMissingValue(value))
        return QVariant(QMetaType::fromType<QString>());
    if (value.typeId() == QMetaType::Bool)
        return SqlDialect::booleanValue(value.toBool());
    return value;
}

// The table's columns by folded name, the first of each: a row of a hundred
// and fifty columns is matched in one look-up per field.
QHash<QString, int> indiceDeColumnas(const QStringList &known)
{
    QHash<QString, int> indice;
    indice.reserve(known.size());
    for (qsizetype i = 0; i < known.size(); ++i) {
        const QString clave = common::foldCase(known.at(i));
        if (!indice.contains(clave))
            indice.insert(clave, int(i));
    }
    return indice;
}

// SQLite keeps the declared type; the column kinds the servers give natively.
QMetaType sqliteDeclaredType(const QString &declared)
{
    // DATE and TIME must match whole, so that DATETIME is not taken for a date, while the longer
    // kinds match by their beginning: "datetime(6)" gives QDateTime. An invalid type tells
    // readColumnTypes to leave the column as it is.
    const QString t = declared.trimmed().toUpper();
    if (t == QLatin1String("DATE"))
        return QMetaType::fromType<QDate>();
    if (t.startsWith(QLatin1String("DATETIME")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return QMetaType::fromType<QDateTime>();
    if (t == QLatin1String("TIME"))
        return QMetaType::fromType<QTime>();
    return QMetaType();
}

QVariant fromSqliteText(const QVariant &value, QMetaType type)
{
    if (value.isNull())
        return QVariant(type);
    // A value that is no longer text stays as it is. setBaseTable can therefore run the conversion
    // again over rows that load has already converted.
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    QVariant converted;
    switch (type.id()) {
    // Only the first ten characters are read, so a date column holding "2024-03-05 00:00:00" still
    // gives 5 March 2024.
    case QMetaType::QDate:
        converted = QDate::fromString(text.left(10), Qt::ISODate);
        break;
    case QMetaType::QDateTime:
        converted = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!converted.toDateTime().isValid())
            converted = QDateTime::fromString(text, Qt::ISODate);
        break;
    case QMetaType::QTime:
        converted = QTime::fromString(text, Qt::ISODateWithMs);
        break;
    default:
        return value;
    }
    return converted.isNull() ? value : converted;
}

// Folds a field name for the index: ASCII names (all the schema's) without
// an allocation, into `buffer`; others through common::foldCase.
QString foldedName(QStringView name, QVarLengthArray<QChar, 64> &buffer)
{
    // The result must equal what common::foldCase gives for the same ASCII name, because the names
    // it is compared with in fieldIndex were folded there. "ID_Cliente" becomes "id_cliente".
    buffer.resize(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // The first character outside ASCII abandons the buffer, and the whole name is folded the
        // general way.
        if (c >= 0x80)
            return common::foldCase(name);
        buffer[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    // The string does not own its characters: it points into `buffer`, so it may be used only
    // while the caller's buffer lives and is not changed.
    return QString::fromRawData(buffer.constData(), buffer.size());
}

// The session behind an open connection: its native handle and the
// server's number for it, so that statements prepared on a connection that
// was closed and opened again (a new handle may sit at the old address) are
// never used. Invalid when the session cannot be told: nothing is kept then.
struct Session
{
    const void *handle = nullptr;
    qint64 id = 0;
    bool valid = false;
    bool operator==(const Session &) const = default;
};

// Null when the library is not loaded under this name or lacks the function. Callers look once and
// keep the answer in a static, null included. The library handle is not closed, so the library
// stays loaded for as long as the pointer is kept.
template<typename Function> Function clientFunction(const char *library, const char *name)
{
    // Only a client library the driver already loaded.
    void *lib = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    return lib ? reinterpret_cast<Function>(dlsym(lib, name)) : nullptr;
}

Session sessionOf(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver || !db.isOpen())
        return {};
    const QVariant handle = driver->handle();
    if (!handle.isValid())
        return {};
    // The variant holds the native pointer itself, so its data is the address of that pointer and
    // is read through one more level.
    const void *native = *static_cast<void *const *>(handle.constData());
    if (!native)
        return {};
    const char *type = handle.typeName();
    if (qstrcmp(type, "sqlite3*") == 0) // statements are checked one by one
        return { native, 0, true };
    if (qstrcmp(type, "PGconn*") == 0 || qstrcmp(type, "pg_conn*") == 0) {
        using BackendPid = int (*)(const void *);
        static const auto pid = clientFunction<BackendPid>("libpq.so.5", "PQbackendPID");
        if (pid)
            return { native, pid(native), true };
    } else if (qstrcmp(type, "MYSQL*") == 0 || qstrcmp(type, "st_mysql*") == 0) {
        using ThreadId = unsigned long (*)(const void *);
        static const auto thread = clientFunction<ThreadId>("libmariadb.so.3", "mysql_thread_id");
        if (thread)
            return { native, qint64(thread(native)), true };
    }
    return {};
}

// A PostgreSQL connection inside a transaction block.
bool inServerTransaction(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return false;
    using TransactionStatus = int (*)(const void *);
    static const auto status = clientFunction<TransactionStatus>("libpq.so.5", "PQtransactionStatus");
    // Only a healthy open block counts. Outside a block there is nothing to protect, and in a
    // block that has already failed the server would refuse the savepoint that dropStatements
    // wants to set.
    constexpr int inTransaction = 2; // PQTRANS_INTRANS
    const void *native = *static_cast<void *const *>(handle.constData());
    return status && native && status(native) == inTransaction;
}

// The SQLite statement a prepared query holds (the driver finalizes it when
// the connection closes); null for the other drivers.
sqlite3_stmt *sqliteStatement(const QSqlQuery &q)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

// Null as the Qt driver reads it: Null, and null text, bytes and dates.
bool isBindNull(const QVariant &value)
{
    // A variant that is not null may still hold an empty-handed value, such as an invalid date,
    // which must be stored as NULL and not as text. Hence the second look by type below.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return false;
    }
}

// One value bound as the Qt SQLite driver binds it, so that the stored
// values are the same whichever way a row is written. `value` lives until
// the statement is stepped.
int bindSqlite(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (isBindNull(value))
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        // SQLite is told not to copy: it reads the bytes where they lie in the caller's value.
        // Reading through constData rather than a converted temporary is what keeps them in place
        // until the step.
        return sqlite3_bind_blob(stmt, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::QString: {
        const auto *text = static_cast<const QString *>(value.constData());
        // The length is given in bytes, two for each UTF-16 unit: "abc" passes 6. The characters
        // are read in place, like the bytes above.
        return sqlite3_bind_text16(stmt, index, text->utf16(), int(text->size() * 2), SQLITE_STATIC);
    }
    default: {
        QString text;
        if (value.typeId() == QMetaType::QDateTime)
            text = value.toDateTime().toString(Qt::ISODateWithMs);
        else if (value.typeId() == QMetaType::QTime)
            text = value.toTime().toString(u"hh:mm:ss.zzz");
        else
            text = value.toString();
        // Here the text is a local that ends with this function, so SQLite must take its own copy
        // (SQLITE_TRANSIENT). With SQLITE_STATIC the step would read freed memory.
        return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

// Binds the values in order and steps the statement once; the error in the
// form the Qt driver gives it.
QSqlError stepSqlite(sqlite3_stmt *stmt, const QList<QVariant> &values)
{
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the run starts
    // with a reset.
    sqlite3_reset(stmt);
    // A count of values other than the statement's parameters gives SQLITE_RANGE, and then nothing
    // is bound or stepped. Since bindings outlive a reset, this also ensures that no value of an
    // earlier row is written again.
    int rc = sqlite3_bind_parameter_count(stmt) == values.size() ? SQLITE_OK : SQLITE_RANGE;
    for (int i = 0; i < int(values.size()) && rc == SQLITE_OK; ++i)
        rc = bindSqlite(stmt, i + 1, values.at(i));
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    QSqlError error;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const auto *text = static_cast<const char16_t *>(sqlite3_errmsg16(sqlite3_db_handle(stmt)));
        error = QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf16(text),
                          QSqlError::ConnectionError, QString::number(rc));
    }
    // Ends the run, so that the kept statement does not go on holding the database. The error text
    // is read before, while it still belongs to the failed step.
    sqlite3_reset(stmt);
    return error;
}

// A statement kept from an earlier write still belongs to the session. On
// SQLite the driver finalizes its statements when the connection closes.
bool statementUsable(const QSqlQuery &q, const Session &session)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return true; // a server statement: the session's number tells
    sqlite3_stmt *stmt = sqliteStatement(q);
    // A statement already finalized, or one of another connection, is refused, and writeStatement
    // then prepares it anew.
    return stmt && sqlite3_db_handle(stmt) == session.handle;
}

// Statements kept per recordset; beyond this many one of them is dropped.
constexpr qsizetype kMaxStatements = 16;

} // namespace

// --- RecordView -------------------------------------------------------------

QVariant RecordView::value(QStringView field) const
{
    // An unknown name gives index -1 and so an invalid value instead of the exception
    // Recordset::value throws: a predicate with a wrong field name finds nothing rather than
    // failing.
    return value(m_recordset->fieldIndex(field));
}

QVariant RecordView::value(int column) const
{
    if (column < 0 || column >= m_values->size())
        return QVariant();
    return m_values->at(column);
}

// --- Recordset --------------------------------------------------------------

Recordset::Recordset(QObject *parent)
    : QObject(parent)
{ }

Recordset::~Recordset()
{
    // Called here rather than left to the destruction of the members, because letting go of
    // statements from an earlier session may need the savepoint that dropStatements sets.
    dropStatements();
}

QSqlDatabase Recordset::database() const
{
    if (m_connection.isEmpty())
        return QSqlDatabase();
    // Only the connection's name is kept and it is looked up on each use. The false stops Qt from
    // opening the connection by itself: abiertaOReabierta decides that, with its rules for
    // transactions and servers away.
    return QSqlDatabase::database(m_connection, false);
}

QString Recordset::lastErrorText() const
{
    return textoFalloUsuario(database(), m_error);
}

void Recordset::setError(const QString &text)
{
    m_error = QSqlError(QString(), text, QSqlError::StatementError);
}

bool Recordset::open(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    Q_EMIT aboutToMove();
    Q_EMIT rowsAboutToBeReset();
    // An edit in progress is thrown away here, not written, unlike in requery. The table and key
    // given to setBaseTable are kept for the new query.
    m_editMode = EditMode::None;
    m_original.clear();
    m_dirty.clear();
    m_rowBeforeAdd.reset();
    m_filter = Predicate();
    m_sortSpec.clear();
    m_sortKeys.clear();
    m_connection = db.connectionName();
    m_sql = sql;
    m_binds = binds;
    m_resolved = false;
    clearError();
    m_open = load(db);
    // load may fail before it touches the fields and rows of the previous query, or after it has
    // replaced only the fields. Clearing them all keeps a closed recordset from showing remains of
    // either.
    if (!m_open) {
        m_fields.clear();
        m_types.clear();
        m_fieldIndex.clear();
        m_foldedFields.clear();
        m_all.clear();
    }
    rebuildView();
    // Also for an empty result, where index 0 is past the end and bof and eof are both true.
    m_current = 0;
    Q_EMIT rowsReset();
    Q_EMIT moved();
    return m_open;
}

bool Recordset::load(const QSqlDatabase &db)
{
    const LlamadaServidor llamada;
    if (!abiertaOReabierta(db)) {
        setError(falloSinConexion(db));
        return false;
    }
    QSqlQuery q(db);
    // The rows are read once, in order, and kept in m_all, so the driver need not keep a copy for
    // going back.
    q.setForwardOnly(true);
    if (!q.prepare(m_sql)) {
        setError(q.lastError());
        return false;
    }
    for (const QVariant &v : std::as_const(m_binds))
        q.addBindValue(bindValue(v));
    if (!q.exec()) {
        setError(q.lastError());
        return false;
    }
    const QSqlRecord rec = q.record();
    m_fields.clear();
    m_types.clear();
    m_fieldIndex.clear();
    m_foldedFields.clear();
    QStringList sourceTables;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        m_fields << f.name();
        m_types << f.metaType();
        sourceTables << f.tableName();
        m_foldedFields << common::foldCase(f.name());
        // When two columns share a name the later one wins: with "SELECT a.id, b.id" the name id
        // finds column 1. The index then has fewer entries than m_foldedFields, which is how
        // fieldIndex notices the repeated name.
        m_fieldIndex.insert(m_foldedFields.last(), i);
    }
    QList<RowPtr> rows;
    while (q.next()) {
        auto row = std::make_shared<Row>();
        // The counter goes on across queries, so a bookmark taken before a requery cannot match a
        // different row afterwards.
        row->id = m_nextId++;
        row->values.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row->values << q.value(i);
        rows << row;
    }
    // next gives false at the end and on a failure alike; only the error tells them apart. m_all
    // is replaced after this check, so a result cut short is never taken for the whole.
    if (q.lastError().isValid()) {
        setError(q.lastError());
        return false;
    }
    m_all = rows;
    if (SqlDialect::forDatabase(db).engine() == SqlDialect::Engine::SQLite)
        readColumnTypes(db, sourceTables);
    return true;
}

// SQLite gives dates as text: the declared types of the tables the columns
// come from turn them back into dates and times.
void Recordset::readColumnTypes(const QSqlDatabase &db, const QStringList &tables)
{
    // Used for columns whose table the driver does not name, and for every column when
    // setBaseTable calls with an empty list.
    const QString fallback = m_table.isEmpty() ? tableOfQuery(m_sql) : m_table;
    QHash<QString, QHash<QString, QMetaType>> declared; // table -> column -> type
    const SqlDialect &dialect = SqlDialect::forDatabase(db);
    for (int i = 0; i < m_fields.size(); ++i) {
        QString table = i < tables.size() ? tables.at(i) : QString();
        if (table.isEmpty())
            table = fallback;
        if (table.isEmpty())
            continue;
        table = table.toLower();
        // The declared columns are asked for once per table, not once per field.
        if (!declared.contains(table)) {
            QHash<QString, QMetaType> columns;
            for (const SqlDialect::DeclaredColumn &c : dialect.declaredColumns(db, table))
                columns.insert(common::foldCase(c.name), sqliteDeclaredType(c.type));
            declared.insert(table, columns);
        }
        const QMetaType type = declared.value(table).value(common::foldCase(m_fields.at(i)));
        if (!type.isValid())
            continue;
        // The type is changed along with the values: setValue and addNew take it for their typed
        // nulls. The rows of m_all are converted, so those hidden by the filter are too.
        m_types[i] = type;
        for (const RowPtr &row : std::as_const(m_all))
            row->values[i] = fromSqliteText(row->values.at(i), type);
    }
}

bool Recordset::setBaseTable(const QString &table, const QString &keyField)
{
    // Either name may be empty: the table is then deduced from the query and the key from the
    // table's primary key.
    if ((!table.isEmpty() && !SqlDialect::isPlainIdentifier(table))
        || (!keyField.isEmpty() && !SqlDialect::isPlainIdentifier(keyField))) {
        setError(QStringLiteral("Nombre de tabla o campo no válido: '%1', '%2'").arg(table, keyField));
        return false;
    }
    m_table = table;
    m_key = keyField;
    // Makes the next write look up the table and key again. Without this, the answer for the
    // previous table would stand.
    m_resolved = false;
    clearError();
    const QSqlDatabase db = database();
    if (m_open && db.isOpen() && SqlDialect::forDatabase(db).engine() == SqlDialect::Engine::SQLite) {
        readColumnTypes(db, QStringList());
        if (!m_view.isEmpty()) {
            Q_EMIT rowsAboutToBeReset();
            Q_EMIT rowsReset();
        }
    }
    return true;
}

QString Recordset::baseTable() const
{
    return m_table.isEmpty() ? tableOfQuery(m_sql) : m_table;
}

QString Recordset::keyField() const
{
    resolveBaseTable();
    // Once the key is found among the fields, its name comes back as the query spells it;
    // otherwise the name given to setBaseTable comes back, which may be empty.
    return m_keyColumn >= 0 ? m_fields.value(m_keyColumn) : m_key;
}

bool Recordset::isUpdatable() const
{
    return resolveBaseTable();
}

bool Recordset::resolveBaseTable() const
{
    const LlamadaServidor llamada;
    // The answer is kept, "not updatable" included, until open, requery, close or setBaseTable
    // clears m_resolved. A false result with m_resolved still false means that the question could
    // not be asked, and setValue and writeRow treat the two cases differently.
    if (m_resolved)
        return m_updatable;
    m_updatable = false;
    m_keyColumn = -1;
    // Kept statements are found by the positions of their columns alone, so one prepared for
    // another table or field list could be taken for a match. They must go before the names are
    // rebuilt.
    dropStatements();
    m_quotedTable.clear();
    m_quotedColumns = QList<QString>(m_fields.size());
    m_widths = QList<AnchoColumna>(m_fields.size());
    // Without a connection the question waits for the next write: a
    // recordset first edited while the server was away is not read-only.
    const QSqlDatabase db = database();
    if (!m_open || !abiertaOReabierta(db))
        return false;
    const QString table = baseTable().toLower();
    const SqlDialect &dialect = SqlDialect::forDatabase(db);
    const auto quotedTable = dialect.checkedIdentifier(table);
    if (table.isEmpty() || !quotedTable) {
        m_resolved = true;
        return false;
    }
    const QSqlRecord columns = db.record(table);
    if (columns.isEmpty()) {
        // No columns means either that there is no such table or that the link broke during the
        // question. Only with the link still up is the answer final; otherwise the next write asks
        // again.
        m_resolved = db.isOpen() && !enlacePerdido(db);
        return false;
    }
    m_resolved = true;
    QStringList known;
    for (int i = 0; i < columns.count(); ++i)
        known << columns.fieldName(i);
    const QHash<QString, int> porNombre = indiceDeColumnas(known);
    for (int i = 0; i < m_fields.size(); ++i) {
        // A field that is not a column of the table, such as a computed one, keeps an empty quoted
        // name. It can be read, but writeRow refuses it once it has been changed.
        const int k = porNombre.value(common::foldCase(m_fields.at(i)), -1);
        if (k >= 0) {
            m_quotedColumns[i] = dialect.quoteIdentifier(known.at(k));
            m_widths[i] = anchoColumna(table, m_fields.at(i));
        }
    }
    QString key = m_key;
    // A primary key is taken only when it has a single column: the WHERE of the writes compares
    // one column, which for a key of two would not single out a row.
    if (key.isEmpty()) {
        const QSqlIndex primary = db.primaryIndex(table);
        if (primary.count() == 1)
            key = primary.fieldName(0);
    }
    m_quotedTable = *quotedTable;
    // The key must also be among the query's fields, since its value is read from the row. "SELECT
    // nombre FROM clientes" with key id gives -1, and the recordset is read-only.
    m_keyColumn = key.isEmpty() ? -1 : fieldIndex(key);
    m_updatable = m_keyColumn >= 0 && !m_quotedColumns.at(m_keyColumn).isEmpty();
    return m_updatable;
}

bool Recordset::requery()
{
    // Only a recordset that never had a query is refused. After close or a failed open the SQL and
    // its values are still there, so this call can open it again.
    if (!m_open && m_sql.isEmpty()) {
        setError(QStringLiteral("El conjunto de registros está cerrado"));
        return false;
    }
    // A pending edit is written before the rows are replaced. If that fails, nothing has been
    // changed yet: the old rows, the edit and the error remain.
    if (!commitPending())
        return false;
    const QSqlDatabase db = database();
    Q_EMIT aboutToMove();
    Q_EMIT rowsAboutToBeReset();
    clearError();
    m_resolved = false;
    m_open = load(db);
    if (!m_open) {
        m_all.clear();
        m_fields.clear();
        m_types.clear();
        m_fieldIndex.clear();
        m_foldedFields.clear();
    }
    // The sort keys are column numbers: check them against the new fields.
    if (!m_sortSpec.isEmpty()) {
        // The specification is copied because the member is cleared before it is read. A sort by
        // "nombre desc" follows nombre if it moves from column 1 to 2; a column that is gone is
        // left out, and with none left, as after a failed load, the sort is forgotten.
        const QString spec = m_sortSpec;
        m_sortKeys.clear();
        m_sortSpec.clear();
        for (const QString &part : spec.split(QLatin1Char(','))) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            const int column = fieldIndex(words.value(0));
            if (column < 0)
                continue;
            m_sortKeys << qMakePair(column,
                                    words.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0);
        }
        if (!m_sortKeys.isEmpty())
            m_sortSpec = spec;
    }
    rebuildView();
    m_current = 0;
    Q_EMIT rowsReset();
    Q_EMIT moved();
    return m_open;
}

void Recordset::close()
{
    // A pending edit is dropped without being written. The SQL, its values and the base table are
    // kept, which is what lets requery open the recordset again.
    Q_EMIT aboutToMove();
    Q_EMIT rowsAboutToBeReset();
    m_open = false;
    m_editMode = EditMode::None;
    m_original.clear();
    m_dirty.clear();
    m_rowBeforeAdd.reset();
    m_all.clear();
    m_view.clear();
    m_fields.clear();
    m_types.clear();
    m_fieldIndex.clear();
    m_foldedFields.clear();
    m_filter = Predicate();
    m_sortSpec.clear();
    m_sortKeys.clear();
    m_resolved = false;
    dropStatements();
    m_current = 0;
    clearError();
    Q_EMIT rowsReset();
    Q_EMIT moved();
}

QString Recordset::fieldName(int column) const
{
    return m_fields.value(column);
}

int Recordset::fieldIndex(QStringView name) const
{
    // Must live as long as `folded`, which may point into it.
    QVarLengthArray<QChar, 64> buffer;
    const QString folded = foldedName(name, buffer);
    // Writers set fields in order: the one after the last found comes first.
    const int next = m_lastField + 1;
    // The guess is taken only when no name is repeated (equal sizes), as the index would otherwise
    // give the later column. m_lastField may be left over from another query: since the name is
    // compared, a stale value costs just the look-up below.
    if (m_fieldIndex.size() == m_foldedFields.size() && next < m_foldedFields.size()
        && m_foldedFields.at(next) == folded)
        return m_lastField = next;
    const int column = m_fieldIndex.value(folded, -1);
    if (column >= 0)
        m_lastField = column;
    return column;
}

QMetaType Recordset::fieldType(int column) const
{
    return m_types.value(column);
}

void Recordset::rebuildView()
{
    // Rebuilds from m_all, so filters replace each other instead of adding up. m_current is not
    // touched: each caller sets it afterwards. Edits do not come through here, so a changed row
    // keeps its place until the next rebuild.
    m_view.clear();
    for (const RowPtr &row : std::as_const(m_all)) {
        if (!m_filter || m_filter(RecordView(this, &row->values)))
            m_view << row;
    }
    if (!m_sortKeys.isEmpty()) {
        // The sort is stable, so rows equal in every key keep the order of the query.
        std::stable_sort(m_view.begin(), m_view.end(), [this](const RowPtr &a, const RowPtr &b) {
            for (const auto &[column, descending] : std::as_const(m_sortKeys)) {
                // The first key that differs decides. For 3 and 7, c is -1: ascending puts 3
                // first, descending gives false and 7 goes first. Descending therefore also puts
                // Null last.
                const int c = compareValues(a->values.at(column), b->values.at(column));
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
}

// --- position ---------------------------------------------------------------

bool Recordset::bof() const
{
    return !m_open || m_view.isEmpty() || m_current < 0;
}

bool Recordset::eof() const
{
    return !m_open || m_view.isEmpty() || m_current >= m_view.size();
}

bool Recordset::hasCurrentRow() const
{
    return m_open && m_current >= 0 && m_current < m_view.size();
}

int Recordset::currentRow() const
{
    return hasCurrentRow() ? m_current : -1;
}

int Recordset::absolutePosition() const
{
    // Positions count from 1 while m_current counts from 0. An empty recordset has no position at
    // all, although bof and eof are both true for it.
    if (!m_open || m_view.isEmpty())
        return adPosUnknown;
    if (m_current < 0)
        return adPosBOF;
    if (m_current >= m_view.size())
        return adPosEOF;
    return m_current + 1;
}

void Recordset::setCurrent(int index)
{
    // Both ends are positions of their own: -1 is BOF and the size is EOF. Pending edits are not
    // looked at here, so callers commit first; staying on the same index emits nothing.
    index = std::clamp(index, -1, int(m_view.size()));
    if (index == m_current)
        return;
    Q_EMIT aboutToMove();
    m_current = index;
    Q_EMIT moved();
}

bool Recordset::commitPending()
{
    // Leaving a row writes its edit. When the write fails, callers return at once, so the cursor
    // stays on the row with the edit still open.
    if (m_editMode == EditMode::None)
        return true;
    return update();
}

bool Recordset::moveToRow(int row)
{
    if (!m_open || row < 0 || row >= m_view.size()) {
        setError(QStringLiteral("No hay registro actual"));
        return false;
    }
    // Going to the row already current is no move: a pending edit stays pending and no signal is
    // sent.
    if (row == m_current) {
        clearError();
        return true;
    }
    if (!commitPending())
        return false;
    clearError();
    setCurrent(row);
    return true;
}

bool Recordset::setAbsolutePosition(int position)
{
    return moveToRow(position - 1);
}

bool Recordset::moveFirst()
{
    return moveToRow(0);
}

bool Recordset::moveLast()
{
    // An empty view gives -1, which moveToRow refuses as having no current row.
    return moveToRow(int(m_view.size()) - 1);
}

bool Recordset::moveNext()
{
    return move(1);
}

bool Recordset::movePrevious()
{
    return move(-1);
}

bool Recordset::move(int rows)
{
    // A step past either end succeeds once and reaches EOF or BOF; a further step the same way
    // fails here.
    if (!m_open || m_view.isEmpty() || (rows > 0 && eof()) || (rows < 0 && bof())
        || (rows == 0 && !hasCurrentRow())) {
        setError(QStringLiteral("No hay registro actual"));
        return false;
    }
    if (rows == 0) {
        clearError();
        return true;
    }
    if (!commitPending())
        return false;
    clearError();
    // Added in 64 bits so that a huge step cannot overflow, then held to the two ends: from index
    // 8 of 10 rows, move(5) gives 13, is cut to 10 and ends at EOF with true.
    const qint64 target = qint64(m_current) + rows;
    setCurrent(int(std::clamp<qint64>(target, -1, m_view.size())));
    return true;
}

// --- finding, filter, sort --------------------------------------------------

bool Recordset::find(const Predicate &predicate, SearchDirection direction, int skipRecords)
{
    if (!m_open || !predicate) {
        setError(QStringLiteral("El conjunto de registros está cerrado"));
        return false;
    }
    if (!commitPending())
        return false;
    clearError();
    const int count = int(m_view.size());
    if (direction == SearchDirection::Forward) {
        // From BOF the search starts at the first row whatever skipRecords says. Otherwise from
        // index 2, a skip of 1 starts at 3 and a skip of 0 tests the current row again.
        for (int i = m_current < 0 ? 0 : m_current + skipRecords; i < count; ++i) {
            if (predicate(RecordView(this, &m_view.at(i)->values))) {
                setCurrent(i);
                return true;
            }
        }
        // Without a match the cursor ends past the last row, or before the first when searching
        // backward. The result is false with the error clear, which tells "not found" from a
        // failed commit.
        setCurrent(count);
    } else {
        for (int i = m_current >= count ? count - 1 : m_current - skipRecords; i >= 0; --i) {
            if (predicate(RecordView(this, &m_view.at(i)->values))) {
                setCurrent(i);
                return true;
            }
        }
        setCurrent(-1);
    }
    return false;
}

Recordset::Predicate Recordset::fieldEquals(const QString &field, const QVariant &value)
{
    return [field, value](const RecordView &row) {
        const QVariant v = row.value(field);
        // As in SQL, a missing value equals nothing, not even another missing one, although
        // compareValues calls those two equal for sorting. Text matches without regard to case.
        return !common::isMissingValue(v) && !common::isMissingValue(value) && compareValues(v, value) == 0;
    };
}

Recordset::Predicate Recordset::fieldBeginsWith(const QString &field, const QString &prefix)
{
    // The prefix is folded once for all rows. Numbers are compared by their text, so 120 begins
    // with "12".
    const QString folded = common::foldCase(prefix);
    return [field, folded](const RecordView &row) {
        const QVariant v = row.value(field);
        return !common::isMissingValue(v) && common::foldCase(v.toString()).startsWith(folded);
    };
}

bool Recordset::setFilter(const Predicate &predicate)
{
    if (!m_open) {
        setError(QStringLiteral("El conjunto de registros está cerrado"));
        return false;
    }
    if (!commitPending())
        return false;
    clearError();
    Q_EMIT aboutToMove();
    Q_EMIT rowsAboutToBeReset();
    // An empty predicate shows every row again.
    m_filter = predicate;
    rebuildView();
    m_current = 0;
    Q_EMIT rowsReset();
    Q_EMIT moved();
    return true;
}

bool Recordset::setSort(const QString &spec)
{
    if (!m_open) {
        setError(QStringLiteral("El conjunto de registros está cerrado"));
        return false;
    }
    // The whole specification is read before anything changes, so a wrong part leaves the present
    // order and any pending edit alone. "nombre desc, id" gives the keys (nombre, true) and (id,
    // false).
    QList<QPair<int, bool>> keys;
    for (const QString &part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const int column = fieldIndex(words.at(0));
        const QString order = words.value(1).toLower();
        if (column < 0 || words.size() > 2
            || (!order.isEmpty() && order != QLatin1String("asc") && order != QLatin1String("desc"))) {
            setError(QStringLiteral("Orden no válido: '%1'").arg(part.trimmed()));
            return false;
        }
        keys << qMakePair(column, order == QLatin1String("desc"));
    }
    if (!commitPending())
        return false;
    clearError();
    // Kept by pointer, since its index changes with the order.
    const RowPtr current = hasCurrentRow() ? m_view.at(m_current) : RowPtr();
    Q_EMIT aboutToMove();
    Q_EMIT rowsAboutToBeReset();
    m_sortKeys = keys;
    m_sortSpec = keys.isEmpty() ? QString() : spec.trimmed();
    rebuildView();
    // The cursor follows its row to the new place. As the filter runs again too, a row edited out
    // of it is no longer found, and the cursor goes to the first row.
    m_current = current ? int(m_view.indexOf(current)) : 0;
    if (m_current < 0)
        m_current = 0;
    Q_EMIT rowsReset();
    Q_EMIT moved();
    return true;
}

QVariant Recordset::bookmark() const
{
    if (!hasCurrentRow())
        return QVariant();
    // The row's number, not its position, so the bookmark still finds the row after a sort or a
    // change of filter.
    return QVariant(m_view.at(m_current)->id);
}

bool Recordset::setBookmark(const QVariant &bookmark)
{
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    if (ok) {
        // Only visible rows are searched: a row the filter hides, or one replaced by a requery,
        // gives the error below.
        for (int i = 0; i < m_view.size(); ++i) {
            if (m_view.at(i)->id == id)
                return moveToRow(i);
        }
    }
    setError(QStringLiteral("Marcador no válido"));
    return false;
}

// --- values -----------------------------------------------------------------

void Recordset::checkCurrent(int column) const
{
    if (!m_open)
        throwError(errClosed, QStringLiteral("El conjunto de registros está cerrado"));
    if (column < 0 || column >= m_fields.size())
        throwError(errNoField, QStringLiteral("No se encuentra el campo número %1").arg(column));
    if (!hasCurrentRow())
        throwError(errNoCurrentRow, QStringLiteral("No hay registro actual"));
}

int Recordset::requireField(QStringView field) const
{
    if (!m_open)
        throwError(errClosed, QStringLiteral("El conjunto de registros está cerrado"));
    const int column = fieldIndex(field);
    if (column < 0)
        throwError(errNoField, QStringLiteral("No se encuentra el campo '%1'").arg(field));
    return column;
}

QVariant Recordset::value(QStringView field) const
{
    return value(requireField(field));
}

QVariant Recordset::value(int column) const
{
    checkCurrent(column);
    return m_view.at(m_current)->values.at(column);
}

void Recordset::setValue(QStringView field, const QVariant &value)
{
    setValue(requireField(field), value);
}

void Recordset::setValue(int column, const QVariant &value)
{
    checkCurrent(column);
    QVariant stored = value;
    // Null is stored with the column's type when it is known, as addNew does, so that the field
    // keeps its kind while empty.
    if (common::isMissingValue(value))
        stored = m_types.at(column).isValid() ? QVariant(m_types.at(column)) : common::nullValue();
    else if (value.typeId() == QMetaType::Bool)
        stored = SqlDialect::booleanValue(value.toBool());
    Row &row = *m_view.at(m_current);
    // Unresolved for want of a connection, the edit is kept for the write,
    // which resolves the table again or fails.
    if (m_editMode == EditMode::None && (resolveBaseTable() || !m_resolved)) {
        // The first changed value opens the edit and copies the whole row, both for cancelUpdate
        // and for the key that the write must look for. On a recordset known to be read-only no
        // edit opens: the value changes in memory only and update has nothing to write.
        m_editMode = EditMode::Edit;
        m_original = row.values;
        m_dirty = QList<bool>(m_fields.size(), false);
    }
    row.values[column] = stored;
    // Marked even when the new value equals the old; the statement carries just the marked
    // columns.
    if (m_editMode != EditMode::None)
        m_dirty[column] = true;
    Q_EMIT valueChanged(m_current, column);
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_view.at(row)->values.at(column);
}

// --- writing ----------------------------------------------------------------

bool Recordset::addNew()
{
    if (!m_open) {
        setError(QStringLiteral("El conjunto de registros está cerrado"));
        return false;
    }
    if (!commitPending())
        return false;
    // Stricter than setValue: without a connection to find the table and key, no row is added at
    // all.
    if (!resolveBaseTable()) {
        setError(QStringLiteral("No se pueden añadir registros: no se conoce la tabla o su clave"));
        return false;
    }
    clearError();
    auto row = std::make_shared<Row>();
    row->id = m_nextId++;
    for (const QMetaType &type : std::as_const(m_types))
        row->values << (type.isValid() ? QVariant(type) : common::nullValue());
    // Remembered by pointer for cancelUpdate; null when there was no current row.
    m_rowBeforeAdd = hasCurrentRow() ? m_view.at(m_current) : RowPtr();
    const int index = int(m_view.size());
    Q_EMIT rowAboutToBeInserted(index);
    // The new row goes to the end of both lists without being tested by the filter or placed by
    // the sort.
    m_all << row;
    m_view << row;
    Q_EMIT rowInserted(index);
    m_editMode = EditMode::Add;
    m_original.clear();
    m_dirty = QList<bool>(m_fields.size(), false);
    // The old EOF position is the new row's index: move there with the events.
    Q_EMIT aboutToMove();
    m_current = index;
    Q_EMIT moved();
    return true;
}

bool Recordset::update()
{
    if (m_editMode == EditMode::None) {
        clearError();
        return true;
    }
    // On failure the edit stays open with its values, so the caller can correct them, try again as
    // updateWithRetries does, or call cancelUpdate.
    if (!writeRow())
        return false;
    clearError();
    m_editMode = EditMode::None;
    m_original.clear();
    m_dirty.clear();
    m_rowBeforeAdd.reset();
    return true;
}

bool Recordset::writeRow()
{
    const LlamadaServidor llamada;
    const QSqlDatabase db = database();
    if (!abiertaOReabierta(db)) {
        setError(falloSinConexion(db));
        return false;
    }
    if (!resolveBaseTable()) {
        // Not resolved means the link failed while asking, which a later try may get past;
        // resolved means the table or key really cannot be used.
        if (!m_resolved)
            setError(falloSinConexion(db));
        else
            setError(QStringLiteral("No se puede actualizar: no se conoce la tabla o su clave"));
        return false;
    }
    Row &row = *m_view.at(m_current);
    QVarLengthArray<int, 64> columns;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_dirty.value(i))
            continue;
        if (m_quotedColumns.at(i).isEmpty()) {
            setError(QStringLiteral("El campo '%1' no es una columna de la tabla %2")
                         .arg(m_fields.at(i), baseTable()));
            return false;
        }
        columns << i;
    }
    QVariant key;
    if (m_editMode != EditMode::Add) {
        // An edit that changed nothing needs no statement. A new row is different: with no columns
        // it is still inserted, with the table's defaults.
        if (columns.isEmpty())
            return true;
        // The row is looked for by the key it was read with, since the key itself may have been
        // changed: from 7 to 9 gives SET id = 9 WHERE id = 7.
        key = m_original.value(m_keyColumn);
        if (common::isMissingValue(key)) {
            setError(QStringLiteral("El registro no tiene clave"));
            return false;
        }
    }
    // Every value is checked against its column before anything is prepared or sent, so a refused
    // one leaves the database untouched.
    for (const int column : std::as_const(columns)) {
        const FalloSql refused = comprobarValor(row.values.at(column), m_widths.at(column));
        if (refused != FalloSql::Ninguno) {
            setError(errorValorRechazado(refused));
            return false;
        }
    }
    std::optional<QSqlQuery> q = writeStatement(db, columns);
    if (!q)
        return false;
    QList<QVariant> &values = m_bindValues; // kept: no allocation per row
    values.clear();
    for (const int column : std::as_const(columns))
        values << bindValue(row.values.at(column));
    // The key goes last because its mark, in the WHERE, is the last of the statement.
    if (m_editMode != EditMode::Add)
        values << bindValue(key);
    sqlite3_stmt *stmt = sqliteStatement(*q);
    if (stmt) {
        // QtSql's positional binds cost more than the write itself.
        const QSqlError error = stepSqlite(stmt, values);
        if (error.isValid()) {
            setError(error);
            return false;
        }
    } else {
        for (int i = 0; i < int(values.size()); ++i)
            q->bindValue(i, values.at(i));
        if (!q->exec()) {
            setError(q->lastError());
            return false;
        }
    }
    // Only asked for when needed: on PostgreSQL the question is a statement
    // of its own, which fails when no sequence gave a value.
    if (m_editMode == EditMode::Add && common::isMissingValue(row.values.at(m_keyColumn))) {
        // The key the database gave is put into the row, so that the row can be updated or deleted
        // afterwards without reading it again.
        const QVariant id
            = stmt ? QVariant(qint64(sqlite3_last_insert_rowid(sqlite3_db_handle(stmt)))) : q->lastInsertId();
        if (id.isValid() && !id.isNull()) {
            row.values[m_keyColumn] = id;
            Q_EMIT valueChanged(m_current, m_keyColumn);
        }
    }
    return true;
}

std::optional<QSqlQuery> Recordset::writeStatement(const QSqlDatabase &db,
                                                   const QVarLengthArray<int, 64> &columns)
{
    const bool adding = m_editMode == EditMode::Add;
    // One character for the kind and one per field: with four fields, an update of columns 1 and 3
    // gives "U0101". The same set of columns always gives the same text of the statement.
    QByteArray signature(m_fields.size() + 1, '0');
    signature[0] = adding ? 'I' : 'U';
    for (const int column : columns)
        signature[column + 1] = '1';
    const Session session = sessionOf(db);
    if (!session.valid || session.handle != m_statementHandle || session.id != m_statementSession) {
        // Must come before the new session is noted: dropStatements compares the current session
        // with the one stored to know whether these statements belong to an earlier one.
        dropStatements();
        m_statementHandle = session.handle;
        m_statementSession = session.id;
    }
    if (session.valid) {
        const auto found = m_statements.find(signature);
        if (found != m_statements.end() && statementUsable(*found, session))
            return *found;
    }

    QStringList quoted;
    for (const int column : columns)
        quoted << m_quotedColumns.at(column);
    QString statement;
    // A column list cannot simply be left empty in every engine, so the dialect supplies the
    // statement for a row of defaults.
    if (adding && quoted.isEmpty()) {
        statement = SqlDialect::forDatabase(db).insertDefaultsStatement(m_quotedTable);
    } else if (adding) {
        const QStringList marks(quoted.size(), QStringLiteral("?"));
        statement = QStringLiteral("INSERT INTO ") + m_quotedTable + QStringLiteral(" (")
            + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        // The separator carries the marks of all columns but the last, whose mark comes with the
        // WHERE: nombre and nif with key id give "SET nombre = ?, nif = ? WHERE id = ?".
        statement = QStringLiteral("UPDATE ") + m_quotedTable + QStringLiteral(" SET ")
            + quoted.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ")
            + m_quotedColumns.at(m_keyColumn) + QStringLiteral(" = ?");
    }
    QSqlQuery q(db);
    if (!q.prepare(statement)) {
        setError(q.lastError());
        return std::nullopt;
    }
    // Without a known session the statement goes with this write.
    if (session.valid) {
        // Whichever entry comes first in the container goes, not the oldest used; it costs no more
        // than preparing it again.
        if (m_statements.size() >= kMaxStatements)
            m_statements.erase(m_statements.begin());
        m_statements.insert(signature, q);
    }
    return q;
}

void Recordset::dropStatements() const
{
    if (m_statements.isEmpty())
        return;
    const QSqlDatabase db = database();
    const Session now = sessionOf(db);
    // PostgreSQL frees a statement with a DEALLOCATE on the connection's
    // current session; for one of an earlier session that fails, and inside
    // a transaction the failure would end it: a savepoint fences it off.
    bool fenced = false;
    if (now.valid && (now.handle != m_statementHandle || now.id != m_statementSession)
        && inServerTransaction(db)) {
        QSqlQuery q(db);
        fenced = q.exec(QStringLiteral("SAVEPOINT vennick_statements"));
    }
    // Destroying the queries is what makes the driver free the statements on the server, so this
    // line must stand between the savepoint and its rollback.
    m_statements.clear();
    // The rollback brings the transaction back to a working state if freeing a statement failed,
    // and the release then removes the savepoint. Earlier writes of the transaction are kept.
    if (fenced) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT vennick_statements"));
        q.exec(QStringLiteral("RELEASE SAVEPOINT vennick_statements"));
    }
}

bool Recordset::cancelUpdate()
{
    clearError();
    if (m_editMode == EditMode::None)
        return true;
    if (m_editMode == EditMode::Edit) {
        Row &row = *m_view.at(m_current);
        // Copied because the edit is closed before the signals go out: whoever receives them
        // already finds the old values and no edit open.
        const QList<bool> dirty = m_dirty;
        row.values = m_original;
        m_editMode = EditMode::None;
        m_original.clear();
        m_dirty.clear();
        for (int i = 0; i < dirty.size(); ++i) {
            if (dirty.at(i))
                Q_EMIT valueChanged(m_current, i);
        }
        return true;
    }
    // A new row: drop it and go back to the row current before.
    const int index = m_current;
    const RowPtr added = m_view.at(index);
    const RowPtr before = m_rowBeforeAdd;
    m_editMode = EditMode::None;
    m_dirty.clear();
    m_rowBeforeAdd.reset();
    Q_EMIT aboutToMove();
    Q_EMIT rowAboutToBeRemoved(index);
    m_view.removeAt(index);
    m_all.removeOne(added);
    // Searched after the removal, so the index is right for the shortened view. Without an earlier
    // row the cursor goes to EOF.
    m_current = before ? int(m_view.indexOf(before)) : int(m_view.size());
    if (m_current < 0)
        m_current = int(m_view.size());
    Q_EMIT rowRemoved(index);
    Q_EMIT moved();
    return true;
}

bool Recordset::remove()
{
    const LlamadaServidor llamada;
    if (!hasCurrentRow()) {
        setError(QStringLiteral("No hay registro actual"));
        return false;
    }
    // A row being added is not in the database yet, so dropping it from memory is enough.
    if (m_editMode == EditMode::Add)
        return cancelUpdate();
    const QSqlDatabase db = database();
    if (!db.isOpen() || !resolveBaseTable()) {
        setError(QStringLiteral("No se puede eliminar: no se conoce la tabla o su clave"));
        return false;
    }
    // While the row is being edited its key may have been changed in memory; the database still
    // knows it by the original.
    const QVariant key = m_editMode == EditMode::Edit ? m_original.value(m_keyColumn)
                                                      : m_view.at(m_current)->values.at(m_keyColumn);
    if (common::isMissingValue(key)) {
        setError(QStringLiteral("El registro no tiene clave"));
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM ") + m_quotedTable + QStringLiteral(" WHERE ")
                   + m_quotedColumns.at(m_keyColumn) + QStringLiteral(" = ?"))) {
        setError(q.lastError());
        return false;
    }
    q.addBindValue(bindValue(key));
    if (!q.exec()) {
        setError(q.lastError());
        return false;
    }
    clearError();
    m_editMode = EditMode::None;
    m_original.clear();
    m_dirty.clear();
    // m_current stays as it is and so comes to point at the row that followed: deleting index 2 of
    // 5 leaves the cursor on the former index 3, and deleting index 4 leaves it at EOF.
    const int index = m_current;
    const RowPtr gone = m_view.at(index);
    Q_EMIT aboutToMove();
    Q_EMIT rowAboutToBeRemoved(index);
    m_view.removeAt(index);
    m_all.removeOne(gone);
    Q_EMIT rowRemoved(index);
    Q_EMIT moved();
    return true;
}

// --- helpers ----------------------------------------------------------------

bool updateWithRetries(Recordset *rs, bool MostrarError, const UpdateRetry &retry)
{
    if (!rs)
        return false;
    // Only a busy or locked database and a lost link can pass on a later try;
    // a refused value or statement answers at once.
    const auto puedePasar = [rs] {
        // A closed connection is worth another try because writeRow tries to open it again.
        const QSqlDatabase db = rs->database();
        if (!db.isOpen())
            return true;
        const FalloSql fallo = clasificarFalloSql(db, rs->lastError());
        return fallo == FalloSql::Transitorio || fallo == FalloSql::ConexionPerdida
            || fallo == FalloSql::ConexionFallida;
    };
    for (;;) {
        bool saved = rs->update();
        // The retries come on top of the first attempt: with 3 there are up to four updates in
        // each round. The failed edit stays open between them, so each one writes the same values.
        for (int tries = retry.retries; !saved && tries > 0 && puedePasar(); --tries) {
            // Lets the interface handle its events between tries; handlers may therefore run while
            // the row is still unsaved.
            QCoreApplication::processEvents();
            if (retry.pauseMs > 0)
                QThread::msleep(ulong(retry.pauseMs));
            saved = rs->update();
        }
        if (saved)
            return true;
        if (!MostrarError)
            return false;
        if (!puedePasar()) {
            common::msgBox(QStringLiteral("Error en UPDATE: ") + rs->lastErrorText(),
                           common::vbOKOnly + common::vbCritical);
            return false;
        }
        const QString text = QStringLiteral("Error en UPDATE: ") + rs->lastErrorText()
            + QStringLiteral(". ¿Desea volver a intentar la operación?");
        // Yes starts a new round with all its retries; any other answer gives up, with the edit
        // still pending in the recordset.
        if (common::msgBox(text, common::vbYesNo + common::vbCritical) != common::vbYes)
            return false;
    }
}

bool CopiarRegistro(Recordset *origen, Recordset *Destino)
{
    try {
        if (!origen || !Destino)
            throw common::VbError(91, QStringLiteral("Variable de objeto o bloque With no establecida"));
        // Fields are matched by name and only set, not written: saving is left to the caller. A
        // field that Destino lacks throws and ends the copy, and the values set before it stay.
        for (int i = 0; i < origen->fieldCount(); ++i)
            Destino->setValue(origen->fieldName(i), origen->value(i));
        return true;
    } catch (...) {
        common::showErrorWithPrefix(u"Error en copiarregistro: ", common::currentErrorDescription(),
                                    common::MessageIcon::Exclamation);
    }
    return false;
}

bool MoverSiguiente(Recordset *rs, bool SoloPregunta)
{
    if (!rs || !rs->hasCurrentRow())
        return false;
    // The question is answered by really moving, so even with SoloPregunta a pending edit is
    // written first, and a failed write gives false.
    if (!rs->moveNext())
        return false;
    // From the last row the move succeeds but lands on EOF, so the cursor is brought back and the
    // answer is false. With three rows, index 2 goes to 3 and returns to 2.
    if (rs->eof()) {
        rs->movePrevious();
        return false;
    }
    if (SoloPregunta)
        rs->movePrevious();
    return true;
}

bool MoverAnterior(Recordset *rs, bool SoloPregunta)
{
    if (!rs || !rs->hasCurrentRow())
        return false;
    if (!rs->movePrevious())
        return false;
    // Reaching BOF means that the first row was current: the step is undone, as in MoverSiguiente
    // at the other end.
    if (rs->bof()) {
        rs->moveNext();
        return false;
    }
    if (SoloPregunta)
        rs->moveNext();
    return true;
}

bool MoverPrimero(Recordset *rs)
{
    if (!rs || !rs->isOpen())
        return false;
    if (rs->eof())
        return true;
    return rs->movePrevious();
}

} // namespace data
