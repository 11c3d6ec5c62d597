// The manifest tool: on Windows major version 6 it deletes the ".manifest"
// files of its own folder, then ends. It has no window and reads no command
// line and no settings; on this system the version is never 6, so it deletes
// nothing.
#include "common/messageservice.h"
#include "common/widgets/traduccionesqt.h"
#include "common/widgets/widgetmessageservice.h"
#include "programs/vista/manifiestos.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    QApplication::setApplicationName(QStringLiteral("vista"));
    common::setProgramTitle(vista::TituloAplicacion.toString());

    common::WidgetMessageService mensajes;
    common::setMessageService(&mensajes);
    vista::ejecutar(vista::fuenteVersionSistema(), QCoreApplication::applicationDirPath(), mensajes);
    return 0;
}
