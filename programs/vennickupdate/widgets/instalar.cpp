// The package installer vennick-instalar (see programs/vennickupdate/instalador.h):
//   vennick-instalar --instalacion <installation folder> --paquete <package folder>
// Its messages show as boxes where there is a display, else on standard
// error; the outcome is also the exit status.
#include "common/messagerecorder.h"
#include "common/messageservice.h"
#include "common/widgets/traduccionesqt.h"
#include "common/widgets/widgetmessageservice.h"
#include "programs/vennickupdate/fileversion.h"
#include "programs/vennickupdate/instalador.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <optional>

namespace {

// A window system to show boxes on; offscreen and minimal platforms (tests,
// scripts) have none a person could answer.
bool hayPantalla()
{
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    if (plataforma.startsWith("offscreen") || plataforma.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    const bool ventanas = hayPantalla();
    std::unique_ptr<QCoreApplication> app;
    if (ventanas)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vennick-instalar"));
    common::setProgramTitle(QStringLiteral("Vennick Update"));

    std::optional<common::WidgetMessageService> mensajes;
    if (ventanas) {
        common::instalarTraduccionesQt(*app);
        mensajes.emplace();
        common::setMessageService(&*mensajes);
    }

    vennickupdate::instalador::Opciones opciones;
    opciones.notaVersionLegible = [](const QString &carpeta, const QString &fichero) {
        // The reader's own "No Version Info available!" box would come before
        // the installer's message and say less; the installer names the file.
        common::ScopedMessageRecorder silencio;
        return !vennickupdate::fileVersion::GetFileVersion(carpeta, fichero).isEmpty();
    };
    return vennickupdate::instalador::ejecutar(QCoreApplication::arguments(), opciones);
}
