#pragma once

#include <QString>

class QCoreApplication;

namespace common {

// Qt's own texts (standard buttons, file and print dialogs, context menus)
// in Spanish: installs the translator of "qtbase_es" from Qt's translations
// folder on the application. Every program calls it once at start-up, right
// after creating its application object. False when the catalogue is missing
// (the program then runs with Qt's English texts).
bool instalarTraduccionesQt(QCoreApplication &aplicacion);

// The folder the catalogue is read from (QLibraryInfo::TranslationsPath).
QString carpetaTraduccionesQt();

} // namespace common
