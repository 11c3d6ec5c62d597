#pragma once

class QCoreApplication;

namespace common {

// Enter or Return on a push button that has the keyboard focus presses it,
// as Space does, in any window: Qt presses a focused button on Enter only in
// a dialog and only when the button is an auto-default one. Installed once on
// the application by the shell.
void instalarEnterEnBotones(QCoreApplication &aplicacion);

} // namespace common
