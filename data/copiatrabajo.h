#pragma once

#include <QSqlDatabase>

namespace data {

// For a working copy that the program makes anew (a local report database,
// a run table): on SQLite the connection keeps its journal in memory and no
// write waits for the disk. Per connection, outside a transaction; a refusal
// is logged and only costs speed. On the servers nothing changes.
void sinEsperaDeDisco(const QSqlDatabase &db);

} // namespace data
