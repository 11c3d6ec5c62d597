#include "programs/vennickupdate/fileversion.h"

#include "common/messageservice.h"

namespace vennickupdate::fileVersion {

QString GetFileVersion(const QString &carpeta, const QString &fichero)
{
    Q_UNUSED(carpeta);
    Q_UNUSED(fichero);
    common::msgBox(QStringLiteral("No Version Info available!"), common::vbOKOnly);
    return QString();
}

} // namespace vennickupdate::fileVersion
