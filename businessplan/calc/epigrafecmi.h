#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace businessplan {

// The scorecard paragraph of both business-plan reports: the block of text
// group 2 for the stored epigraph key "@epi_cmi@" ("epi1" to "epi12",
// compared in lower case) and the scorecard position "@posicion@". epi1 to
// epi3 give 1 to 3; epi4, epi5 and epi6 give 4, 6 and 8 at a position of 50
// or less and the block after it above 50; epi7 to epi12 give 10 to 15. Any
// other key, the empty one included, has none.
std::optional<qint32> bloqueEpigrafeCMI(const QString &clave, double posicion);

} // namespace businessplan
