#pragma once

#include "common/reportvariables.h"

#include <QSqlDatabase>

#include <array>
#include <functional>
#include <memory>

namespace data {
class OConexionBasedatos;
}

namespace workspace {

// The report-variable store over the program's local report database
// ("v2008.xel", a SQLite working copy replaced at every start). Each table's
// rows load once into an index shared by every handle on it; writes and the
// reset are single bound, autocommitted UPDATEs by the stored name. The
// connection it uses runs with the journal in memory and `synchronous` off:
// a write costs no disk flush.
class LocalReportVariables : public common::ReportVariableStore
{
public:
    // Gives the open connection to the file (invalid when it cannot be had).
    using Connection = std::function<QSqlDatabase()>;

    LocalReportVariables(common::ProgramId program, Connection connection);
    // Over the start-up's local report database object (the shared
    // connection of its file), which must outlive the store.
    LocalReportVariables(common::ProgramId program, data::OConexionBasedatos &informes);
    ~LocalReportVariables() override;

    std::unique_ptr<common::ReportVariableTable> open(int slot, QString *error = nullptr) override;
    void dropIndexes() override;

    // One table's index and its state, shared by its handles.
    struct Table;

private:
    Connection m_connection;
    std::array<std::shared_ptr<Table>, Slots> m_tables;
};

} // namespace workspace
