#pragma once

#include "common/reportvariables.h"

#include <array>
#include <memory>

namespace common {

class ReportVariableIndex;

// A report-variable store held in memory, for tests: its six tables start
// empty and are filled row by row. Handles on one table share its rows.
class MemoryReportVariables : public ReportVariableStore
{
public:
    explicit MemoryReportVariables(ProgramId program);
    ~MemoryReportVariables() override;

    // Adds the row (valor 0, err false) to the table of `slot`, 0 to 5, and
    // gives it for further settings; a name already there (under foldCase)
    // gives the row it has.
    ReportVariableRow &addRow(int slot, const QString &nombre, const QString &formato);
    // The row as stored; none when the table has no such row.
    std::optional<ReportVariableRow> row(int slot, const QString &nombre) const;

    // Every later write into the table of `slot` fails with this
    // description, as a database refusing the update; empty text: none.
    void setWriteFailure(int slot, const QString &description);

    std::unique_ptr<ReportVariableTable> open(int slot, QString *error = nullptr) override;
    // The rows are the store itself: nothing to drop.
    void dropIndexes() override { }

    // The rows of one table and its failure, shared by the handles on it.
    struct Table;

private:
    std::array<std::shared_ptr<Table>, Slots> m_tables;
};

} // namespace common
