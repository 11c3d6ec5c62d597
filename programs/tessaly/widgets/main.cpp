// The connection manager of one analysis program: lists, creates, edits and
// tests the suite's connection files, manages a MySQL server's accounts and
// starts the served program on the chosen connection. The app.ini beside
// this copy names the program it serves.
#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/widgets/traduccionesqt.h"
#include "common/widgets/widgetmessageservice.h"
#include "data/esperaservidor.h"
#include "programs/tessaly/module1.h"
#include "programs/tessaly/widgets/form1.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    QApplication::setApplicationName(QStringLiteral("tessaly"));
    common::setProgramTitle(QStringLiteral("tessaly"));

    common::WidgetMessageService mensajes;
    common::setMessageService(&mensajes);

    tessaly::Module1 modulo;
    // The shared windows (the database-server window) and the database
    // object find the program through it.
    common::ProgramContext::setCurrent(&modulo.contexto());
    modulo.LeerArranque(QCoreApplication::applicationDirPath());
    // As in the programs, a call to the server made on the window's thread
    // (the connection test) that has not answered within a second shows the
    // served program's splash as the please-wait.
    const QFileInfo splash(common::findInstalledFile(modulo.programa().LocalPath,
                                                     QStringLiteral("datoslocales/extras/splash")));
    if (splash.isFile() && splash.isExecutable())
        data::setOrdenEsperaServidor({ QFile::encodeName(splash.absoluteFilePath()).toStdString(),
                                       "--espera=" + std::to_string(QCoreApplication::applicationPid()) });
    // The main window's unload ends the process.
    tessaly::Form1 ventana(modulo, common::InstallationSettings(modulo.programa().LocalPath),
                           QCoreApplication::arguments().mid(1));
    ventana.show();
    const int resultado = app.exec();
    data::setOrdenEsperaServidor({});
    return resultado;
}
