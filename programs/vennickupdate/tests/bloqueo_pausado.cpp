// Takes the installation lock as an installer does and stops itself at once
// (SIGSTOP), as an installer paused right after making its lock:
//   bloqueo_pausado <lock file>
// Prints "tomado" before it stops; resumed, it ends at the end of its input.
#include "programs/vennickupdate/bloqueoinstalacion.h"

#include <QString>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    vennickupdate::instalador::BloqueoInstalacion bloqueo(QString::fromLocal8Bit(argv[1]));
    if (bloqueo.tomar() != vennickupdate::instalador::BloqueoInstalacion::Estado::Tomado)
        return 1;
    std::fputs("tomado\n", stdout);
    std::fflush(stdout);
    std::raise(SIGSTOP);
    while (std::fgetc(stdin) != EOF) { }
    return 0;
}
