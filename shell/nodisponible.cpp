/*
 * Shows the shared not-available text in an information message box.
 */
#include "shell/nodisponible.h"

#include "common/messageservice.h"

namespace shell {

void mostrarNoDisponible()
{
    common::msgBox(TextoNoDisponible.toString(), common::vbInformation);
}

} // namespace shell
