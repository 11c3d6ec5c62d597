/*
 * Deletes the manifest entries of one folder when a supplied version source answers 6. ejecutar
 * leads: the version test comes first, then the listing, then one delete call per name until one
 * fails. Folder and file failures travel as errno numbers and become Spanish text only in
 * ejecutar, which shows at most one message per run. Nothing is remembered between calls.
 */
#include "programs/vista/manifiestos.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vista {

namespace {

// Only the end of the name counts: "x.manifest.bak" does not match, while a file named just
// ".manifest" does.
constexpr QStringView sufijo = u".manifest";

void mostrar(common::MessageService &mensajes, const QString &texto)
{
    common::MessageRequest peticion;
    peticion.icon = common::MessageIcon::None;
    peticion.title = TituloAplicacion.toString();
    peticion.text = texto;
    peticion.buttons = common::MessageButtons::OkOnly;
    mensajes.message(peticion);
}

void mostrarError(common::MessageService &mensajes, const QString &descripcion)
{
    mostrar(mensajes, QStringLiteral("Error Vista: ") + descripcion);
}

} // namespace

FuenteVersion fuenteVersionSistema()
{
    return [] {
        return std::optional<int>(0);
    };
}

bool EsWindowsVista(const FuenteVersion &fuente, common::MessageService &mensajes)
{
    // Calling an empty std::function would throw, so an empty source is turned into a failed query
    // first.
    const std::optional<int> mayor = fuente ? fuente() : std::nullopt;
    if (!mayor) {
        mostrar(mensajes, QStringLiteral("Error Getting Version Information"));
        return false;
    }
    return *mayor == 6;
}

QStringList archivosManifiesto(const QString &carpeta, int *error)
{
    if (error)
        *error = 0;
    QStringList nombres;
    DIR *dir = ::opendir(QFile::encodeName(carpeta).constData());
    if (!dir) {
        if (error)
            *error = errno;
        return nombres;
    }
    // The descriptor belongs to `dir` and closedir releases it, so it must not be closed
    // separately.
    const int fd = ::dirfd(dir);
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // therefore cleared before each call, including after fstatat, whose failure merely skips the
    // entry.
    errno = 0;
    while (const dirent *entrada = ::readdir(dir)) {
        const QString nombre = QFile::decodeName(entrada->d_name);
        if (!nombre.endsWith(sufijo, Qt::CaseInsensitive)) {
            errno = 0;
            continue;
        }
        // The entry itself, not what a link points at.
        struct stat datos;
        if (::fstatat(fd, entrada->d_name, &datos, AT_SYMLINK_NOFOLLOW) == 0
            && (S_ISREG(datos.st_mode) || S_ISLNK(datos.st_mode)))
            nombres.append(nombre);
        errno = 0;
    }
    // After a failure part way the names read so far are still returned, so a caller has to look
    // at `error` before using them.
    if (errno != 0 && error)
        *error = errno;
    ::closedir(dir);
    // readdir promises no order; sorting fixes which files are already gone when a deletion fails.
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

int borrarEntrada(const QString &ruta)
{
    // unlink removes a link as itself and refuses folders.
    if (::unlink(QFile::encodeName(ruta).constData()) == 0)
        return 0;
    return errno;
}

QString descripcionError(int codigo)
{
    switch (codigo) {
    case ENOENT:
        return QStringLiteral("No se ha encontrado el archivo");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permiso denegado");
    case EROFS:
        return QStringLiteral("El sistema de archivos es de solo lectura");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("El archivo está en uso");
    case EIO:
        return QStringLiteral("Error de E/S en el dispositivo");
    case ENOTDIR:
        return QStringLiteral("No se ha encontrado la ruta de acceso");
    case ENAMETOOLONG:
        return QStringLiteral("El nombre del archivo es demasiado largo");
    default:
        return QStringLiteral("Error de acceso a la ruta o el archivo");
    }
}

void ejecutar(const FuenteVersion &fuente, const QString &carpeta, common::MessageService &mensajes,
              const Borrado &borrar)
{
    if (!EsWindowsVista(fuente, mensajes))
        return;

    int error = 0;
    const QStringList nombres = archivosManifiesto(carpeta, &error);
    if (error != 0) {
        // A folder that is not there: the path, not a file, is missing.
        mostrarError(mensajes,
                     error == ENOENT ? QStringLiteral("No se ha encontrado la ruta de acceso")
                                     : descripcionError(error));
        return;
    }
    // Finding nothing is reported as a failure too, with the text for a missing file rather than a
    // missing path.
    if (nombres.isEmpty()) {
        mostrarError(mensajes, descripcionError(ENOENT));
        return;
    }
    const QDir dir(carpeta);
    for (const QString &nombre : nombres) {
        const int fallo = borrar(dir.filePath(nombre));
        if (fallo != 0) {
            mostrarError(mensajes, descripcionError(fallo));
            return;
        }
    }
}

} // namespace vista
