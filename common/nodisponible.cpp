/*
 * Shows the shared notice as an information box through msgBox.
 */
#include "common/nodisponible.h"

#include "common/messageservice.h"

namespace common {

void mostrarNoDisponible()
{
    msgBox(TextoNoDisponible.toString(), vbInformation);
}

} // namespace common
