// The splash program: shows the start-up picture while an analysis program
// loads. The analysis programs start it with --cargando; started without it
// the picture shows alone and can be closed. It reads no settings, writes
// nothing, and ends by itself after its time limit unless its starter (or
// the user) ends it first. With --espera=<pid> it is the please-wait of the
// program <pid> while a database call of it has not answered: it shows until
// that program ends it, and never outlives it.
#include "common/widgets/traduccionesqt.h"
#include "programs/splash/espera.h"
#include "programs/splash/form1.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <string_view>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The starter's process id of "--espera=<pid>"; 0 when not in that mode.
pid_t starterOfWait(int argc, char *argv[])
{
    const std::string_view prefijo = "--espera=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a.substr(0, prefijo.size()) == prefijo)
            return pid_t(std::atol(argv[i] + prefijo.size()));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const pid_t programa = starterOfWait(argc, argv)) {
        // Ends with its program, also when the program was gone already.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != programa)
            return 0;
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("splash"));
        splash::VentanaEspera ventana;
        ventana.show();
        return app.exec();
    }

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
