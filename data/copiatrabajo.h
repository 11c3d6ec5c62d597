#pragma once

#include <QSqlDatabase>

namespace data {

// For a working copy that the program makes anew (a local report database,
// a run table): on SQLite the connection keeps its journal in memory, no
// write waits for the disk, and emptying a table zeroes the freed pages only
// where they are written anyway (secure_delete FAST): with every page zeroed,
// emptying a run of 30,000 rows journals the whole table first. Per
// connection, outside a transaction; a refusal is logged and only costs
// speed. On the servers nothing changes.
void sinEsperaDeDisco(const QSqlDatabase &db);

} // namespace data
