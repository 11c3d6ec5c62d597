#pragma once

// The shell's windows name the one "not available" answer through here.
#include "common/nodisponible.h"

namespace shell {

using common::mostrarNoDisponible;
using common::TextoNoDisponible;

} // namespace shell
