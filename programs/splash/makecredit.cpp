// Draws the splash program's credit picture ("credit.xel", PNG data) into the
// file given.
#include "programs/splash/form1.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Must run before QGuiApplication is built, which picks its platform from this variable. A
    // platform already set is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() != 2) {
        std::fprintf(stderr, "usage: vennick-makecredit <file>\n");
        return 2;
    }
    const QString fichero = argumentos.at(1);
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    // The format is named because the ".xel" suffix tells the writer none. A folder that mkpath
    // could not make also ends here.
    if (!splash::Form1::imagenCreditos().save(fichero, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fichero));
        return 1;
    }
    return 0;
}
