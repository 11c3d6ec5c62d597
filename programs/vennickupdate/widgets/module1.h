#pragma once

#include "programs/vennickupdate/arranque.h"

#include <QString>

#include <memory>

namespace vennickupdate {

class frmMain;

namespace Module1 {

// Main's steps up to the window: the program-wide objects, the reads of the
// updater INI, the program INI, the settings and the version (LeerArranque),
// then the window, loaded and shown. A failure shows "Error en Main: " and
// its description and ends the process (KillPrograma); then, where the
// terminator returns, no window.
std::unique_ptr<frmMain> Arrancar(const QString &carpetaActualizador, const LectorVersion &lector);

// The updater's start routine over its own folder (the executable's) and the
// version note reader; returns the exit status once the window closes. Needs
// a QApplication.
int Main();

} // namespace Module1

} // namespace vennickupdate
