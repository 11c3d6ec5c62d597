// Draws merovane's chart pictures into the folder given (the installation's
// "datoslocales/merovane/mask/gra"), with the texts of the caption list:
//   the four chart backgrounds, whose plot area the charts place at (65, 85)
//   to (565, 185);
//   cmivaloracion.png and cmivaloracion1.png (self-employment), the dials
//   of the scorecard's meter, centre (165, 288), radius 150, positions 0 to
//   100 over the upper half circle;
//   semaforo/rojo.png, Naranja.png, verde.png, the lights merged on the
//   dial;
//   epis/Epi1.png ... Epi12.png and the seven verdict pictures;
//   and into the folder "cmi" beside it, the wizard's step pictures.

#include "businessplan/pictures/planpictures.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <picture folder> <caption list>\n", argv[0]);
        return 2;
    }
    const QDir gra(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(gra.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    planpictures::Textos textos;
    if (!textos.read(QString::fromLocal8Bit(argv[2])))
        return 1;
    bool ok = planpictures::dibujarFondos(gra, textos);
    ok = planpictures::dibujarCuadroMando(gra, textos) && ok;
    ok = planpictures::dibujarAsistente(QDir(gra.absoluteFilePath(QStringLiteral("../cmi"))), textos) && ok;
    ok = textos.complete() && ok;
    return ok ? 0 : 1;
}
