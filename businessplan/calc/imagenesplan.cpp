/*
 * Resolves the paths of the plan's pictures: installed ones are searched for under the Merovane
 * program id, while the preview folder's path is only put together, not created.
 */
#include "businessplan/calc/imagenesplan.h"

#include "common/paths.h"
#include "common/programcontext.h"

#include <QDir>

namespace businessplan {

QString rutaImagenPlan(const QString &carpetaInstalacion, QStringView fragmento)
{
    return common::findProgramFile(carpetaInstalacion, common::ProgramId::Merovane, fragmento.toString());
}

QString carpetaVistaPrevia(const QString &carpetaUsuario)
{
    return QDir(carpetaUsuario).filePath(QStringLiteral("preview"));
}

} // namespace businessplan
