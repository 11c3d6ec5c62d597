#pragma once

#include <QString>

namespace vennickupdate::fileVersion {

// The compact version number of carpeta/fichero from the version note that
// every executable of the suite carries: a, then b and d with at least three
// digits each ("1.2.0.123" gives "1002123"). A file without the note (or no
// file) shows "No Version Info available!" and gives an empty text.
QString GetFileVersion(const QString &carpeta, const QString &fichero);

} // namespace vennickupdate::fileVersion
