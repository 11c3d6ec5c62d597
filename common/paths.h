#pragma once

#include <QString>

namespace common {

// Joins a Windows path fragment of the programs ("\datoslocales\mask\h\h.xel")
// under a root folder with "/": root + "/datoslocales/mask/h/h.xel". Both "\"
// and "/" separate; empty, "." and ".." components are dropped, so the result
// stays below the root. An empty fragment gives the root.
QString joinPath(const QString &root, const QString &fragment);

// The installed file or folder named by the fragment under the root, each
// component matched without regard to case against what exists (an exact
// match first; among several others the first in name order). When a
// component matches nothing, the plain joinPath result is returned.
QString findInstalledFile(const QString &root, const QString &fragment);

} // namespace common
