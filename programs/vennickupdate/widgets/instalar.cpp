// The package installer vennick-instalar (see programs/vennickupdate/instalador.h):
//   vennick-instalar --instalacion <installation folder> --paquete <package folder>
// Its messages show as boxes where there is a display, else on standard
// error; the outcome is also the exit status.
#include "common/messagerecorder.h"
#include "common/messageservice.h"
#include "common/widgets/progresofrm1.h"
#include "common/widgets/traduccionesqt.h"
#include "common/widgets/widgetmessageservice.h"
#include "programs/vennickupdate/fileversion.h"
#include "programs/vennickupdate/instalador.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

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

// The boxes of the installer: the progress window goes first.
class MensajesInstalador final : public common::WidgetMessageService
{
public:
    explicit MensajesInstalador(std::unique_ptr<common::ProgresoFRM1> &progreso)
        : m_progreso(progreso)
    { }

    common::MessageAnswer showMessage(const common::MessageRequest &request) override
    {
        m_progreso.reset();
        return common::WidgetMessageService::showMessage(request);
    }

private:
    std::unique_ptr<common::ProgresoFRM1> &m_progreso;
};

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

    // The progress window of the long steps, where there is a screen; it
    // goes before the outcome's message shows.
    std::unique_ptr<common::ProgresoFRM1> progreso;
    std::optional<MensajesInstalador> mensajes;
    if (ventanas) {
        common::instalarTraduccionesQt(*app);
        mensajes.emplace(progreso);
        common::setMessageService(&*mensajes);
    }

    vennickupdate::instalador::Opciones opciones;
    opciones.notaVersionLegible = [](const QString &carpeta, const QString &fichero) {
        // The reader's own "No Version Info available!" box would come before
        // the installer's message and say less; the installer names the file.
        common::ScopedMessageRecorder silencio;
        return !vennickupdate::fileVersion::GetFileVersion(carpeta, fichero).isEmpty();
    };
    QElapsedTimer reloj;
    if (ventanas) {
        reloj.start();
        opciones.avance = [&progreso, &reloj](const QString &paso, qint64 hechos, qint64 total) {
            if (!progreso) {
                progreso = std::make_unique<common::ProgresoFRM1>();
                progreso->setTitulo(QStringLiteral("Vennick Update"));
                progreso->show();
                progreso->raise();
            } else if (reloj.elapsed() < 40 && paso == progreso->Texto()) {
                return;
            }
            reloj.restart();
            if (paso != progreso->Texto())
                progreso->setTexto(paso);
            if (total > 0)
                progreso->setValor(int(hechos * 100 / total));
            QCoreApplication::processEvents();
        };
    }
    const int resultado = vennickupdate::instalador::ejecutar(QCoreApplication::arguments(), opciones);
    progreso.reset();
    return resultado;
}
