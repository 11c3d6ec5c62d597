#pragma once

#include <QString>

namespace strategic {

// The "Modificado" list of a policy row: "@" followed by each changed
// line's code and "@" ("@NPA3@npbi@"). Codes are compared without regard
// to case; a code is listed when "@" + code + "@" occurs.
bool listaContiene(const QString &lista, const QString &codigo);
// The list with that code's token replaced by "@" (every occurrence);
// other codes that merely begin with it stay.
QString listaQuitar(const QString &lista, const QString &codigo);
// The list with the code added once (an empty list starts with "@").
QString listaAnadir(const QString &lista, const QString &codigo);

} // namespace strategic
