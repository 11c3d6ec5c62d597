#pragma once

#include "common/guardarantesdecerrar.h"

#include <QStringView>

namespace strategic {

// The start of the message of a failed save; the cause follows.
inline constexpr QStringView TextoNoGuardado = u"No se han podido guardar los datos: ";

// The save before a window closes, shared with the other programs.
using common::guardarAntesDeCerrar;

} // namespace strategic
