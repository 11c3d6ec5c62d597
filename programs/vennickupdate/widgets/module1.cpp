/*
 * Starts the updater and runs its event loop. Main installs the message service, has Arrancar read
 * the start data and show the window, then runs until that window emits Descargado. An exception
 * during the start becomes a message box followed by KillPrograma, so Main must cope with a null
 * window.
 */
#include "programs/vennickupdate/widgets/module1.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/widgets/widgetmessageservice.h"
#include "programs/vennickupdate/fileversion.h"
#include "programs/vennickupdate/widgets/frmmain.h"

#include <QApplication>

namespace vennickupdate::Module1 {

std::unique_ptr<frmMain> Arrancar(const QString &carpetaActualizador, const LectorVersion &lector)
{
    auto objetos = std::make_unique<ObjetosActualizador>();
    try {
        Ejecucion ejecucion
            = LeerArranque(carpetaActualizador, objetos->variables, objetos->programa, lector);
        auto ventana = std::make_unique<frmMain>(std::move(ejecucion), std::move(objetos));
        ventana->show();
        return ventana;
    } catch (...) {
        common::msgBox(QStringLiteral("Error en Main: ") + common::currentErrorDescription(),
                       common::vbOKOnly);
    }
    common::OMiPrograma programa(common::ObjectForm::VennickUpdate);
    programa.KillPrograma();
    return nullptr;
}

int Main()
{
    common::WidgetMessageService servicioMensajes;
    common::setMessageService(&servicioMensajes);
    int resultado = 0;
    {
        std::unique_ptr<frmMain> ventana
            = Arrancar(QCoreApplication::applicationDirPath(), &fileVersion::GetFileVersion);
        if (ventana) {
            // Queued, so quit runs from the event loop after the emitting code has returned, and a
            // signal sent before exec still ends it.
            QObject::connect(ventana.get(), &frmMain::Descargado, qApp, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            resultado = QApplication::exec();
        }
    }
    // The window is destroyed by now; the service is a local, so its pointer must be withdrawn
    // before it dies.
    common::setMessageService(nullptr);
    return resultado;
}

} // namespace vennickupdate::Module1
