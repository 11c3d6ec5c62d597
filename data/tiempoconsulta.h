#pragma once

#include <QString>

namespace data {

class ConnectionFile;

// The bound of every wait for a database, in whole seconds: a statement's
// time-out (statement_timeout on PostgreSQL, the read and write time-outs of
// the MariaDB client, the busy time-out of SQLite) and so the longest a
// call waits for a server that accepts and never answers. The connection
// file's key "tiempoconsulta" sets it; without it, 10 s.
constexpr int TiempoConsultaPorDefecto = 10;
constexpr QStringView ClaveTiempoConsulta = u"tiempoconsulta";

// The bound of a value of the key: a whole number of seconds above 0, at
// most a day (the engines count it in 32-bit milliseconds); the default for
// a missing or unusable value.
int tiempoConsulta(const QString &valor);
// The bound a connection file sets.
int tiempoConsulta(const ConnectionFile &fichero);

} // namespace data
