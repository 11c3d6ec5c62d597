// Reading timings of the exchange file (built, not run by CTest): a complete
// file, one of nearly 16 MiB whose keys sit at its end, and one of 900,000
// distinct keys of no use before its body.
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
    // 900,000 distinct keys of no use before a valid body.
    const QString claves = carpeta.filePath(QStringLiteral("claves.txt"));
    QByteArray ajenas;
    for (int i = 0; i < 900000; ++i)
        ajenas += "#k" + QByteArray::number(i) + "=1";
    intercambiotest::escribir(claves, '"' + ajenas + texto.toUtf8() + '"');
    QTextStream out(stdout);
    for (const QString &ruta : { pequeno, grande, claves }) {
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
