#pragma once

// Helpers of the tests of the shell's windows: controls by object name and
// the installed files that the build draws into its installation folder.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace shelltest {

// The child control of a window by its object name; nullptr when missing.
template<typename T> T *hijo(QWidget &w, const char *nombre)
{
    return w.findChild<T *>(QString::fromLatin1(nombre));
}

// Runs accion once on every dialog of type T below padre when it shows (a
// modal dialog is reached from inside its own event loop); *abiertos counts
// the dialogs seen.
template<typename T> void alAbrir(QWidget &padre, std::function<void(T &)> accion, int *abiertos)
{
    auto *reloj = new QTimer(&padre);
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, &padre, [&padre, accion, abiertos] {
        T *dialogo = padre.findChild<T *>();
        if (!dialogo || !dialogo->isVisible() || dialogo->property("visto").toBool())
            return;
        dialogo->setProperty("visto", true);
        ++*abiertos;
        accion(*dialogo);
    });
    reloj->start();
}

// The close the window manager sends for the title bar's close button: a
// close event through the window, which reaches the widget as a spontaneous
// one.
inline void cerrarDesdeTitulo(QWidget *ventana)
{
    if (!ventana || !ventana->windowHandle())
        return;
    QCloseEvent cierre;
    QCoreApplication::sendEvent(ventana->windowHandle(), &cierre);
}

// The installation folder of the build tree.
inline QString instalacionConstruida()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// Copies the files below the folders `carpetas` (relative to the built
// installation, sub-folders included) to the same places below destino;
// with `acepta`, only the files it accepts (by path).
inline void copiarInstalados(const QString &destino, const QStringList &carpetas,
                             const std::function<bool(const QString &)> &acepta = {})
{
    const QString origen = instalacionConstruida();
    for (const QString &carpeta : carpetas) {
        QDirIterator it(origen + u'/' + carpeta, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString fichero = it.next();
            if (acepta && !acepta(fichero))
                continue;
            const QString copia = destino + u'/' + QDir(origen).relativeFilePath(fichero);
            QDir().mkpath(QFileInfo(copia).absolutePath());
            QFile::copy(fichero, copia);
        }
    }
}

} // namespace shelltest
