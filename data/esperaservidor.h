#pragma once

#include <string>
#include <vector>

namespace data {

// The please-wait of a call to a database server that blocks the user
// interface: while the call waits no window of the program can paint, so
// once it has waited a second another process shows the please-wait (the
// program's splash in its wait mode) until the call returns. One thread of
// the process watches; a call costs two atomic writes.
//
// The calls watched: every open of a connection of the database object and
// the statements of the recordsets, the bulk writer, transactions and record
// keys on the user-interface thread (LlamadaServidor), and every statement
// on a server connection of the object, whoever sends it: on PostgreSQL the
// bounded wait's watchdog reports it (notarEsperaSinRespuesta), on MariaDB
// the client's wait hook runs under a LlamadaServidor
// (oconexionbasedatos_vigilancia.cpp).

// The command that shows the please-wait (program and arguments), started
// with posix_spawn and ended with SIGTERM; empty: nothing is shown (the
// default: tests and tools). The calling thread becomes the one whose calls
// are watched. The started program is expected to end by itself when this
// process ends (PR_SET_PDEATHSIG).
void setOrdenEsperaServidor(std::vector<std::string> orden);

// A call to a database server under way on the watched thread, for the
// guard's lifetime; nested guards count as one call. On another thread, or
// with no command set, it does nothing.
class LlamadaServidor
{
public:
    LlamadaServidor();
    ~LlamadaServidor();
    LlamadaServidor(const LlamadaServidor &) = delete;
    LlamadaServidor &operator=(const LlamadaServidor &) = delete;

private:
    bool m_activa = false;
};

// While one lives, the program shows a please-wait of its own (the database
// object's wait notice): none is started.
class SinEsperaExterna
{
public:
    SinEsperaExterna();
    ~SinEsperaExterna();
    SinEsperaExterna(const SinEsperaExterna &) = delete;
    SinEsperaExterna &operator=(const SinEsperaExterna &) = delete;
};

// A PostgreSQL connection has waited a second for an answer (true), or none
// waits any more (false); any thread.
void notarEsperaSinRespuesta(bool esperando);

} // namespace data
