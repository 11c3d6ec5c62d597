#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace vennickupdate::instalador {

// The package installer `vennick-instalar`:
//
//   vennick-instalar --instalacion <installation folder> --paquete <package folder>
//
// The package folder is named after its update id, as the updater downloads
// it (".../vennickupdate/update/<IDActualizacion>"); its manifest must carry
// that id. The installation changes all or nothing:
//  1. the installation folder's parent must be writable (no privilege is
//     asked for), else the installer refuses at once;
//  2. a lock beside the installation folder (rutaBloqueo) is held by this
//     process while it lives (BloqueoInstalacion: an flock, never an age);
//     another installer waits for it up to esperaBloqueoMs, then refuses; a
//     lock file that no live process holds (left by a crash, empty or not)
//     is taken over at once;
//  3. the package is verified again with the installation's public key
//     (clavePublicaInstalacion);
//  4. the installation folder is copied to a staging folder beside it (same
//     file system; modes, links and times kept) and the package's files are
//     written there at their destinations: 0755 for an executable (a file
//     starting with the ELF magic or with "#!"), 0644 for data; every
//     written file's hash is checked against the manifest;
//  5. staging and installation are swapped in one step (renameat2 with
//     RENAME_EXCHANGE; where the file system refuses that flag, two renames,
//     the first undone when the second fails);
//  6. the new tree is checked (every installed file's hash, the served
//     executable's version note readable); a failure swaps back;
//  7. the old tree and the package folder are removed.
// A failure before the swap removes the staging copy: the installation stays
// as it was. Every outcome shows one message and is the exit status.

enum class Resultado : int {
    Instalada = 0,
    Argumentos = 2, // a wrong command line, or no installation folder there
    PaqueteNoValido = 3, // the package failed its check: nothing was changed
    SinPermiso = 4, // the installation's parent may not be written: nothing was changed
    Ocupada = 5, // another installer held the lock: nothing was changed
    NoInstalada = 6, // a failure before the swap: nothing was changed
    Restaurada = 7, // the new tree failed its check and the old one was put back
    SinRestaurar = 8, // the new tree failed its check and the old one could not be put back
};

struct Argumentos
{
    QString instalacion;
    QString paquete;
};

// The two options from a command line as QCoreApplication::arguments() gives
// it (the program first); nullopt when one is missing, empty, repeated, or
// anything else is given.
std::optional<Argumentos> leerArgumentos(const QStringList &argumentos);

// The steps the installer reports on its way (for tests that watch it).
enum class Etapa {
    Copiada, // the staging copy is complete
    Escrito, // one package file was written into the staging copy
    Intercambiada, // the new tree is in place, not yet checked
};

struct Opciones
{
    // How long a second installer waits for the lock.
    int esperaBloqueoMs = 30000;
    // True when the served executable carpeta/fichero carries a readable
    // version note; the program passes the version reader.
    std::function<bool(const QString &carpeta, const QString &fichero)> notaVersionLegible;
    // False: always the two renames, as where the file system refuses RENAME_EXCHANGE.
    bool intercambioAtomico = true;
    std::function<void(Etapa)> alPasar;
    // Hears every long step as it goes: its text (PasoComprobando,
    // PasoInstalando, PasoComprobandoInstalacion) and how far it got (done
    // and total, both 0 when that is not known); called often, for a
    // progress window that lets pending events run.
    std::function<void(const QString &paso, qint64 hechos, qint64 total)> avance;
};

inline constexpr QStringView PasoComprobando = u"Comprobando el paquete…";
inline constexpr QStringView PasoInstalando = u"Instalando la actualización…";
inline constexpr QStringView PasoComprobandoInstalacion = u"Comprobando la instalación…";

// The lock held during an installation: "<parent>/.<name>.actualizacion.lock".
QString rutaBloqueo(const QString &carpetaInstalacion);
// The staging folder: "<parent>/.<name>.actualizacion"; after the swap it
// holds the old tree until that is removed.
QString rutaPreparacion(const QString &carpetaInstalacion);

// Installs the package and shows the outcome's message through the message service.
Resultado Instalar(const Argumentos &argumentos, const Opciones &opciones);

// The whole run: the command line, then Instalar. The exit status.
int ejecutar(const QStringList &argumentos, const Opciones &opciones);

// The messages.
QString textoUso();
QString textoInstalada(const QString &nombrePublico);
QString textoSinPermiso(const QString &carpetaInstalacion);

} // namespace vennickupdate::instalador
