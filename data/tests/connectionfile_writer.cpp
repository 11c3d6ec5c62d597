// A second writer for the connection-store tests: opens one connection file
// and writes a run of keys into it, "<prefix><n>" = "<n>" for n from 1 to
// count, as a program that keeps the file open between writes does.
// Arguments: installation folder, data root, file, prefix, count. Exit code 0
// when every write was reported done and read back.
#include "common/installationsettings.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5) {
        std::fputs("uso: connectionfile_writer instalacion raiz fichero prefijo cuantas\n", stderr);
        return 2;
    }
    data::XelCIA4 store;
    data::ConnectionFile::prepareStore(store, common::InstallationSettings(args[0], args[1]));
    const qint32 opened = store.Abrir(args[2], 0);
    if (opened != data::XelCIA4::Abierto && opened != data::XelCIA4::NoExiste) {
        std::fprintf(stderr, "%s\n", qPrintable(store.lastError()));
        return 1;
    }
    const int count = args[4].toInt();
    for (int n = 1; n <= count; ++n) {
        const QString key = args[3] + QString::number(n);
        if (!store.Escribir(key, QString::number(n)) || store.Leer(key) != QString::number(n)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(key), qPrintable(store.lastError()));
            return 1;
        }
    }
    store.Cerrar();
    return 0;
}
