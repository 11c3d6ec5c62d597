// The splash program: shows the start-up picture while an analysis program
// loads. The analysis programs start it with --cargando; started without it
// the picture shows alone and can be closed. It reads no settings, writes
// nothing, and ends by itself after its time limit unless its starter (or
// the user) ends it first.
#include "common/widgets/traduccionesqt.h"
#include "programs/splash/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    QApplication::setApplicationName(QStringLiteral("splash"));
    QApplication::setApplicationDisplayName(splash::Form1::TituloAplicacion.toString());

    splash::Form1 ventana;
    if (!QCoreApplication::arguments().contains(splash::Form1::ArgumentoCargando.toString()))
        ventana.mostrarSolo();
    QObject::connect(&ventana, &splash::Form1::Descargado, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    ventana.show();
    return app.exec();
}
