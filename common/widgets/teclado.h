#pragma once

class QCoreApplication;

namespace common {

// Enter or Return on a push button that has the keyboard focus presses it,
// as Space does, in any window: Qt presses a focused button on Enter only in
// a dialog and only when the button is an auto-default one. And Tab leaves a
// table nothing is typed in (a list of rows to pick); in a table whose cells
// are edited Tab goes from cell to cell and Ctrl+Tab (Ctrl+Shift+Tab) leaves
// it. An Alt key that the active window and the window it was opened from
// both use is the active window's. Installed once on the application by the
// shell.
void instalarEnterEnBotones(QCoreApplication &aplicacion);

} // namespace common
