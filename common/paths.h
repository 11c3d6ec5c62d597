#pragma once

#include <QString>
#include <QStringView>

namespace common {

enum class ProgramId;

// True for a plain file name that stays in its folder: not empty, not
// starting with ".", no "/" or "\", no control character, at most 255 bytes
// in UTF-8.
bool isSafeFileName(QStringView name);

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

// The same for a file that differs per program: a fragment below
// "\datoslocales\" is looked up first below "datoslocales/<program>/" (the
// program's own folder of installed local files), then as findInstalledFile
// does. Any other fragment is looked up as findInstalledFile does.
QString findProgramFile(const QString &root, ProgramId program, const QString &fragment);

} // namespace common
