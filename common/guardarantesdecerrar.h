#pragma once

#include <QString>

#include <functional>

namespace common {

class MessageService;

// The save before a window closes. `guardar` stores what was typed and, when
// it cannot, shows why and answers false; then the user chooses: retry, close
// without saving, or stay (Cancelar, also Escape). True when the window may
// close: saved, or the user chose to lose what was typed.
bool guardarAntesDeCerrar(MessageService &mensajes, const std::function<bool()> &guardar);

// The question of an Escape over what was typed: "¿Desea cerrar <que>?" and
// what the close does with it, Sí and No. True when the user chose to close.
// With `sePierde` the close drops the changes and No, staying, is the default.
bool preguntarCierre(MessageService &mensajes, const QString &que, const QString &consecuencia,
                     bool sePierde);

} // namespace common
