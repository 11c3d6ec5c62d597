#include "programs/pellora/widgets/module1.h"

#include "common/messageservice.h"
#include "common/singleinstance.h"
#include "common/widgets/widgetmessageservice.h"
#include "common/xel.h"
#include "controls/imagebutton/hostservices.h"
#include "programs/pellora/panel.h"
#include "programs/pellora/widgets/form1.h"

#include <QApplication>

namespace pellora::Module1 {

int Main()
{
    common::WidgetMessageService servicioMensajes;
    common::setMessageService(&servicioMensajes);

    Panel panel;
    panel.LeerAjustes();

    common::SingleInstance instancia(QStringLiteral("pellora"));
    if (!instancia.start()) {
        instancia.askFirstCopyToShow(true);
        common::setMessageService(nullptr);
        return 0;
    }
    imagebutton::connectHost(panel.programa.LocalPath);

    form1 ventana(panel);
    ventana.Cargar();
    ventana.show();
    ventana.activateWindow();
    const QString titulo = TituloPanel.toString();
    instancia.registerTitle(titulo);
    QObject::connect(&instancia, &common::SingleInstance::showRequested, &ventana,
                     [&ventana](bool maximizada) {
                         if (maximizada)
                             ventana.showMaximized();
                         else
                             ventana.showNormal();
                         ventana.raise();
                         ventana.activateWindow();
                     });
    QObject::connect(&ventana, &form1::Descargado, &instancia, [&instancia, titulo] {
        instancia.unregisterTitle(titulo);
        QCoreApplication::quit();
    });
    common::Xel::ProcesarEventos();

    panel.LeerNumeroProgramas();
    ventana.MostrarEstadoProgramas();

    const int resultado = QApplication::exec();
    common::setMessageService(nullptr);
    return resultado;
}

} // namespace pellora::Module1
