#pragma once

#include <QString>

#include <optional>

namespace data {

class ConnectionFile;

// The bound of every wait for a database, in whole seconds: a statement's
// time-out (statement_timeout on PostgreSQL, the read and write time-outs of
// the MariaDB client, the busy time-out of SQLite) and so the longest a
// call waits for a server that accepts and never answers. The connection
// file's key "tiempoconsulta" sets it; without it, 10 s.
constexpr int TiempoConsultaPorDefecto = 10;
constexpr QStringView ClaveTiempoConsulta = u"tiempoconsulta";

constexpr int TiempoConsultaMaximo = 300;

// A value of the key as the bound it sets: a whole number of seconds from 1
// to TiempoConsultaMaximo; the default for a missing (empty) value; nothing
// for another value, which the caller refuses naming the file and the key.
std::optional<int> tiempoConsultaAdmitido(const QString &valor);
// The bound of a value of the key, the default for one not admitted.
int tiempoConsulta(const QString &valor);
// The bound a connection file sets.
int tiempoConsulta(const ConnectionFile &fichero);

} // namespace data
