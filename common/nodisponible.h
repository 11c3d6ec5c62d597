#pragma once

#include <QStringView>

namespace common {

// The one answer of every command whose window this version does not carry.
inline constexpr QStringView TextoNoDisponible = u"Esta opción no está disponible en esta versión";

// Shows TextoNoDisponible with the information icon.
void mostrarNoDisponible();

} // namespace common
