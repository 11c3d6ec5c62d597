// Reading timings of the exchange file (built, not run by CTest): a complete
// file, and one of nearly 16 MiB whose keys sit at its end.
#include "workspace/intercambiocontable.h"
#include "workspace/tests/intercambiofixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir carpeta;
    const QString texto = intercambiotest::textoIntercambio();
    const QString pequeno = carpeta.filePath(QStringLiteral("pequeno.txt"));
    const QString grande = carpeta.filePath(QStringLiteral("grande.txt"));
    intercambiotest::escribirEntreComillas(pequeno, texto);
    QByteArray relleno(workspace::MaxBytesIntercambio - texto.toUtf8().size() - 8, 'x');
    intercambiotest::escribir(grande, '"' + relleno + texto.toUtf8() + '"');
    QTextStream out(stdout);
    for (const QString &ruta : { pequeno, grande }) {
        constexpr int vueltas = 20;
        QElapsedTimer reloj;
        reloj.start();
        bool leido = true;
        for (int i = 0; i < vueltas; ++i)
            leido = leido && workspace::LeerficheroDatos(ruta).datos.has_value();
        out << QFileInfo(ruta).fileName() << ": " << double(reloj.nsecsElapsed()) / 1e6 / vueltas
            << " ms per reading" << (leido ? "" : " (refused)") << Qt::endl;
    }
    return 0;
}
