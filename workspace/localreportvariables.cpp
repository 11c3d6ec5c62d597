/*
 * Serves report variables from memory over a SQL connection. The first access to a slot reads its
 * table into an index, later reads come from that index, and a write or reset goes to the database
 * first and reaches the index once the UPDATE has succeeded. All handles on a slot share one
 * Table, so what one writes the others see. The connection is requested anew for each load and
 * write, never kept. dropIndexes() empties the shared tables in place, and the next access through
 * a handle loads them again.
 */
#include "workspace/localreportvariables.h"

#include "common/reportvariableindex.h"
#include "data/copiatrabajo.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

namespace workspace {

namespace {

Q_LOGGING_CATEGORY(lcVariables, "vennick.variables")

// A flag column read back: -1 (or any non-zero) true, 0 false, NULL Null.
QVariant flagValue(const QVariant &stored)
{
    // A typed Null keeps "no value" apart from false, so the `err` column has three states when
    // read.
    if (stored.isNull())
        return QVariant(QMetaType::fromType<bool>());
    return QVariant(stored.toLongLong() != 0);
}

} // namespace

struct LocalReportVariables::Table
{
    int slot = 0;
    // While false, the next access runs the SELECT again. A table without rows also counts as
    // loaded, so it is not queried each time.
    bool loaded = false;
    common::ReportVariableIndex index;
};

namespace {

// The description of a failed statement for the user; the driver's own
// text goes to the log.
QString describeFailure(const QSqlDatabase &db, const QSqlQuery &query, const QString &table)
{
    qCWarning(lcVariables) << "report variables," << table << ":" << query.lastError().text();
    return data::textoFalloSql(data::clasificarFalloSql(db, query.lastError()));
}

QString connectionFailure()
{
    return QStringLiteral("No se pudo abrir la base de datos de variables de los informes");
}

bool isOpen(const QSqlDatabase &db, QString *error)
{
    if (db.isOpen())
        return true;
    if (error)
        *error = connectionFailure();
    return false;
}

// Builds the rows in a local list and replaces the index at the end, so a SELECT that fails to
// execute leaves the table as it was and still unloaded.
bool loadTable(const QSqlDatabase &db, LocalReportVariables::Table &table, QString *error)
{
    // The working copy needs no durability.
    data::sinEsperaDeDisco(db);
    const QString name = common::ReportVariableStore::tableName(table.slot);
    const QString quoted = data::SqlDialect::forDatabase(db).quoteIdentifier(name);
    QSqlQuery query(db);
    // The rows are walked once from first to last, so the driver need not keep them for moving
    // back.
    query.setForwardOnly(true);
    // The positions 0 to 6 read below follow this column list; a column added or moved here has to
    // be moved there too.
    if (!query.exec(QStringLiteral("SELECT nombre, formato, valor, valortexto, err, rellena, pastel FROM ")
                    + quoted)) {
        if (error)
            *error = describeFailure(db, query, name);
        return false;
    }
    QList<common::ReportVariableRow> rows;
    while (query.next()) {
        common::ReportVariableRow row;
        row.nombre = query.value(0).toString();
        row.formato = query.value(1).toString();
        // Four decimals are stored as a double: the nearest Currency is the value.
        row.valor = common::Currency(query.value(2).toDouble());
        row.valortexto = query.value(3).toString();
        row.err = flagValue(query.value(4));
        // The updates in this code store true as -1, hence a test against zero and not against 1.
        row.rellena = query.value(5).toLongLong() != 0;
        row.pastel = query.value(6).toLongLong() != 0;
        rows.append(std::move(row));
    }
    table.index = common::ReportVariableIndex(std::move(rows));
    table.loaded = true;
    return true;
}

// A handle on one slot. It owns no rows: it holds a copy of the connection function and a share of
// the Table, which therefore stays alive as long as a handle does.
class LocalTable : public common::ReportVariableTable
{
public:
    LocalTable(const LocalReportVariables::Connection &connection,
               std::shared_ptr<LocalReportVariables::Table> table)
        : m_connection(connection)
        , m_table(std::move(table))
    { }

    int slot() const override { return m_table->slot; }
    QString tableName() const override { return common::ReportVariableStore::tableName(m_table->slot); }

    // A table that cannot be loaded also answers true here, and the reason is not passed on.
    bool isEmpty() const override { return !ensureLoaded(nullptr) || m_table->index.isEmpty(); }

    // Hands out a copy, which later writes or dropIndexes() do not touch. An unknown name and a
    // failed load both give an empty result.
    std::optional<common::ReportVariableRow> find(const QString &nombre) const override
    {
        if (!ensureLoaded(nullptr))
            return std::nullopt;
        if (const common::ReportVariableRow *row = m_table->index.find(nombre))
            return *row;
        return std::nullopt;
    }

    // Changes an existing row and never adds one: a name absent from the index is refused before
    // any SQL runs. `valor` decides which column the UPDATE sets, the number when it is present
    // and the text otherwise.
    bool write(const QString &nombre, const std::optional<common::Currency> &valor,
               const std::optional<QString> &valortexto, bool err, QString *error) override
    {
        if (!ensureLoaded(error))
            return false;
        common::ReportVariableRow *row = m_table->index.find(nombre);
        if (!row) {
            if (error)
                *error = common::ReportVariableStore::missingRowText(nombre, tableName());
            return false;
        }
        // Asked for even when the rows are already in memory, since loading them earlier says
        // nothing about the connection now.
        const QSqlDatabase db = m_connection();
        if (!isOpen(db, error))
            return false;
        const QString quoted = data::SqlDialect::forDatabase(db).quoteIdentifier(tableName());
        QSqlQuery query(db);
        if (valor) {
            query.prepare(QStringLiteral("UPDATE ") + quoted
                          + QStringLiteral(" SET valor = ?, err = ?, rellena = -1 WHERE nombre = ?"));
            query.addBindValue(valor->toDouble());
        } else {
            query.prepare(QStringLiteral("UPDATE ") + quoted
                          + QStringLiteral(" SET valortexto = ?, err = ?, rellena = -1 WHERE nombre = ?"));
            query.addBindValue(valortexto.value_or(QString()));
        }
        query.addBindValue(err ? -1 : 0);
        // Binds the name as the row stores it, not as the caller passed it, so the WHERE compares
        // the column with its own spelling.
        query.addBindValue(row->nombre);
        if (!query.exec()) {
            if (error)
                *error = describeFailure(db, query, tableName());
            return false;
        }
        // Comes after the UPDATE on purpose: the failure returns above leave the index with the
        // values the database still has.
        common::ReportVariableIndex::applyWrite(*row, valor, valortexto, err);
        return true;
    }

    QList<common::ReportVariableRow> rows() const override
    {
        if (!ensureLoaded(nullptr))
            return {};
        return m_table->index.rows();
    }

    // One UPDATE without a WHERE, so it covers every row of the table. The texts are emptied only
    // with `vaciarTextos`; the index then repeats the same reset in memory.
    bool reset(bool err, QString *error, bool vaciarTextos) override
    {
        if (!ensureLoaded(error))
            return false;
        const QSqlDatabase db = m_connection();
        if (!isOpen(db, error))
            return false;
        const QString quoted = data::SqlDialect::forDatabase(db).quoteIdentifier(tableName());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE ") + quoted
                      + QStringLiteral(" SET err = ?, rellena = 0, pastel = 0, valor = 0")
                      + (vaciarTextos ? QStringLiteral(", valortexto = ''") : QString()));
        query.addBindValue(err ? -1 : 0);
        if (!query.exec()) {
            if (error)
                *error = describeFailure(db, query, tableName());
            return false;
        }
        m_table->index.reset(err, vaciarTextos);
        return true;
    }

private:
    // Can load from const methods because only the pointed-to Table changes. It is needed on each
    // access, as dropIndexes() may have unloaded the table after this handle was created.
    bool ensureLoaded(QString *error) const
    {
        if (m_table->loaded)
            return true;
        const QSqlDatabase db = m_connection();
        if (!isOpen(db, error))
            return false;
        return loadTable(db, *m_table, error);
    }

    LocalReportVariables::Connection m_connection;
    std::shared_ptr<LocalReportVariables::Table> m_table;
};

} // namespace

// Creates the Table of every slot up front without reading the database, so open() always finds
// one to share.
LocalReportVariables::LocalReportVariables(common::ProgramId program, Connection connection)
    : ReportVariableStore(program)
    , m_connection(std::move(connection))
{
    for (int slot = 0; slot < Slots; ++slot) {
        m_tables.at(size_t(slot)) = std::make_shared<Table>();
        m_tables.at(size_t(slot))->slot = slot;
    }
}

// Captures the object by reference and calls it at each use, so no connection is opened at
// construction.
LocalReportVariables::LocalReportVariables(common::ProgramId program, data::OConexionBasedatos &informes)
    : LocalReportVariables(program, [&informes]() { return informes.ConexionPersistente(); })
{ }

LocalReportVariables::~LocalReportVariables() = default;

// Loads the table before handing out the handle so that a failure can be reported through `error`;
// find(), rows() and isEmpty() have no way to do so. Slots run from 0 to Slots - 1.
std::unique_ptr<common::ReportVariableTable> LocalReportVariables::open(int slot, QString *error)
{
    if (slot < 0 || slot >= Slots) {
        if (error)
            *error = noSuchSlotText(slot);
        return nullptr;
    }
    const std::shared_ptr<Table> &table = m_tables.at(size_t(slot));
    if (!table->loaded) {
        const QSqlDatabase db = m_connection();
        if (!isOpen(db, error))
            return nullptr;
        if (!loadTable(db, *table, error))
            return nullptr;
    }
    return std::make_unique<LocalTable>(m_connection, table);
}

void LocalReportVariables::dropIndexes()
{
    // Clears each Table in place. Putting new ones in the array would leave existing handles
    // reading their old rows.
    for (const auto &table : m_tables) {
        table->loaded = false;
        table->index = common::ReportVariableIndex();
    }
}

} // namespace workspace
