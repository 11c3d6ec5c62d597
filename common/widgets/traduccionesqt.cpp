#include "common/widgets/traduccionesqt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace common {

QString carpetaTraduccionesQt()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool instalarTraduccionesQt(QCoreApplication &aplicacion)
{
    // Owned by the application, so it lives as long as the texts it serves.
    auto *traductor = new QTranslator(&aplicacion);
    if (!traductor->load(QStringLiteral("qtbase_es"), carpetaTraduccionesQt())) {
        delete traductor;
        return false;
    }
    return QCoreApplication::installTranslator(traductor);
}

} // namespace common
