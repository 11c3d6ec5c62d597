#pragma once

#include <QString>

namespace shell {
class Form1;
}

namespace workspace {

// The automatic import of an exchange file, as the programs install it on the
// main window: the strict reading (a refusal writes nothing), the request's
// message, the sign-in gate, the writes of the company and model in one
// transaction, then option 0 without showing the workspace, the imported
// company and model made current, the report command and the workspace
// shown with its models panel toggled.
void AutoejecutarVorentaReport(shell::Form1 &principal, const QString &lineaComandos);

} // namespace workspace
