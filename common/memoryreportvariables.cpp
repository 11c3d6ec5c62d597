/*
 * Keeps report variables in memory, one table per slot, behind the ReportVariableStore interface.
 * Rows are put in with addRow(); open() then hands out MemoryTable objects that read and write
 * those same rows. Store and open tables share each Table, so a change made through one is seen by
 * the others.
 */
#include "common/memoryreportvariables.h"

#include "common/reportvariableindex.h"

namespace common {

struct MemoryReportVariables::Table
{
    ReportVariableIndex index;
    QString writeFailure;
};

namespace {

class MemoryTable : public ReportVariableTable
{
public:
    MemoryTable(int slot, std::shared_ptr<MemoryReportVariables::Table> table)
        : m_slot(slot)
        , m_table(std::move(table))
    { }

    int slot() const override { return m_slot; }
    QString tableName() const override { return ReportVariableStore::tableName(m_slot); }
    bool isEmpty() const override { return m_table->index.isEmpty(); }

    // Gives a copy, so changing the result does not touch the table; changes go through write().
    std::optional<ReportVariableRow> find(const QString &nombre) const override
    {
        if (const ReportVariableRow *row = m_table->index.find(nombre))
            return *row;
        return std::nullopt;
    }

    bool write(const QString &nombre, const std::optional<Currency> &valor,
               const std::optional<QString> &valortexto, bool err, QString *error) override
    {
        ReportVariableRow *row = m_table->index.find(nombre);
        // A failure set with setWriteFailure comes before the missing row text and stops the write
        // even when the row exists.
        QString failure = m_table->writeFailure;
        if (!row && failure.isEmpty())
            failure = ReportVariableStore::missingRowText(nombre, tableName());
        // Also guards the dereference of row below: a missing row must have produced a non-empty
        // text by now.
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return false;
        }
        ReportVariableIndex::applyWrite(*row, valor, valortexto, err);
        return true;
    }

    QList<ReportVariableRow> rows() const override { return m_table->index.rows(); }

    // Does not look at writeFailure: a reset succeeds even while writes are set to fail.
    bool reset(bool err, QString *, bool vaciarTextos) override
    {
        m_table->index.reset(err, vaciarTextos);
        return true;
    }

private:
    int m_slot;
    std::shared_ptr<MemoryReportVariables::Table> m_table;
};

} // namespace

MemoryReportVariables::MemoryReportVariables(ProgramId program)
    : ReportVariableStore(program)
{
    for (auto &table : m_tables)
        table = std::make_shared<Table>();
}

MemoryReportVariables::~MemoryReportVariables() = default;

ReportVariableRow &MemoryReportVariables::addRow(int slot, const QString &nombre, const QString &formato)
{
    ReportVariableRow row;
    row.nombre = nombre;
    row.formato = formato;
    row.err = false;
    return m_tables.at(size_t(slot))->index.add(std::move(row));
}

std::optional<ReportVariableRow> MemoryReportVariables::row(int slot, const QString &nombre) const
{
    if (const ReportVariableRow *found = m_tables.at(size_t(slot))->index.find(nombre))
        return *found;
    return std::nullopt;
}

// Takes effect at once on tables already open, since they read the text from the shared Table. An
// empty description lets writes succeed again.
void MemoryReportVariables::setWriteFailure(int slot, const QString &description)
{
    m_tables.at(size_t(slot))->writeFailure = description;
}

std::unique_ptr<ReportVariableTable> MemoryReportVariables::open(int slot, QString *error)
{
    // Tested before the table is looked up, so a bad slot gives null and a text; error itself may
    // be null.
    if (slot < 0 || slot >= Slots) {
        if (error)
            *error = ReportVariableStore::noSuchSlotText(slot);
        return nullptr;
    }
    // The shared pointer keeps the rows alive for a table that outlives the store.
    return std::make_unique<MemoryTable>(slot, m_tables.at(size_t(slot)));
}

} // namespace common
