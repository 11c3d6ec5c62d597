#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace data {

// The connection time-outs of a diagnosis, in seconds.
constexpr int TiempoEsperaDiagnosticoServidor = 15;
constexpr int TiempoEsperaDiagnosticoCliente = 5;

// What the server control window shows after one diagnosis of the
// connection. An empty optional leaves that part of the window as it was.
struct Diagnostico
{
    enum class Imagen { Ejecutando, Aviso };

    std::optional<QString> frase;
    // The sentence's font size (8 for the other-error cases); the window
    // keeps it for the rest of its life.
    std::optional<int> tamanoLetra;
    std::optional<bool> indicadorVisible;
    std::optional<Imagen> imagen;
    std::optional<bool> ayudaVisible;
    std::optional<QString> textoAyuda;
    // The code the help button offers help for.
    std::optional<QString> marcaAyuda;
    // The code the window stores after showing the diagnosis (1 after a
    // refused connection on the server computer, 3 on a client computer).
    std::optional<qint32> codigoGuardar;
    // The periodic check stops (a client computer without connection).
    bool pararComprobacion = false;
};

// The diagnosis's decision tables: this computer is the server, its server
// process runs (server computer only), the stored code after the
// connection attempt, the server, the database name and the description of
// the last failure.
Diagnostico DiagnosticoServidor(bool soyServidor, bool procesoEjecutandose, qint32 codigo,
                                const QString &servidor, const QString &baseDatos,
                                const QString &errorString);

} // namespace data
