#pragma once

#include <functional>

namespace common {

class MessageService;

// The save before a window closes. `guardar` stores what was typed and, when
// it cannot, shows why and answers false; then the user chooses: retry, close
// without saving, or stay (Cancelar, also Escape). True when the window may
// close: saved, or the user chose to lose what was typed.
bool guardarAntesDeCerrar(MessageService &mensajes, const std::function<bool()> &guardar);

} // namespace common
