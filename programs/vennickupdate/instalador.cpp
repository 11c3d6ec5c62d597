/*
 * Installs an update package by building a complete new tree beside the installation and then
 * swapping the two folders. Instalar takes the lock, verifies the package, clears leftovers,
 * copies the installation, writes the package files into the copy, checks their hashes, swaps,
 * checks again and deletes the old tree. Up to the swap these steps write to the copy, so a
 * failure needs no more than its removal; after the swap, deshacer brings the old tree back.
 * Helpers return the failure as an optional text, and Instalar turns it into one message and a
 * Resultado.
 */
#include "programs/vennickupdate/instalador.h"

#include "common/firmas.h"
#include "common/inifile.h"
#include "common/messageservice.h"
#include "programs/vennickupdate/bloqueoinstalacion.h"
#include "programs/vennickupdate/paquete.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vennickupdate::instalador {

namespace {

Q_LOGGING_CATEGORY(lcInstalador, "vennick.vennickupdate.instalador")

// What failed, for the message; nullopt when the step succeeded.
using Fallo = std::optional<QString>;

// The result is a temporary: its constData() holds only to the end of the full expression, which
// is why the calls below convert the path in place each time.
QByteArray local(const QString &ruta)
{
    return QFile::encodeName(ruta);
}

QString comillas(const QString &texto)
{
    return u'«' + valorMostrado(texto) + u'»';
}

QString porque(int error)
{
    return QStringLiteral(" (") + textoErrorSistema(error) + u')';
}

// Takes the lock, waiting up to esperaMs while a live installer holds it.
BloqueoInstalacion::Estado tomarBloqueo(BloqueoInstalacion &bloqueo, int esperaMs)
{
    QElapsedTimer reloj;
    reloj.start();
    while (true) {
        const BloqueoInstalacion::Estado estado = bloqueo.tomar();
        // Only Ocupado is worth waiting for; a lock taken or an error goes back at once.
        if (estado != BloqueoInstalacion::Estado::Ocupado)
            return estado;
        const qint64 queda = esperaMs - reloj.elapsed();
        if (queda <= 0)
            return estado;
        // Sleeps 100 ms at most and never beyond the time left: an esperaMs of 250 tries at about
        // 0, 100, 200 and 250 ms, and 0 tries just once.
        QThread::msleep(ulong(qMin<qint64>(queda, 100)));
    }
}

// The name beside the installation folder: "<parent>/.<name><sufijo>".
QString alLado(const QString &carpetaInstalacion, QStringView sufijo)
{
    // cleanPath drops a trailing slash, which would leave fileName() empty. "/opt/suite/" with
    // ".anterior" gives "/opt/.suite.anterior", a sibling that a rename can exchange with the
    // folder.
    const QFileInfo info(QDir::cleanPath(carpetaInstalacion));
    return info.path() + QStringLiteral("/.") + info.fileName() + sufijo;
}

// Where the old tree waits when the swap is made of two renames.
QString rutaAnterior(const QString &carpetaInstalacion)
{
    return alLado(carpetaInstalacion, u".anterior");
}

// Copies the bytes from the current offset of one descriptor to the other:
// in the kernel where it can, else through a buffer.
bool copiarContenido(int origen, int destino)
{
    for (;;) {
        // With null offsets the call moves the offsets of both descriptors, so the buffer loop
        // below can take over at the point where the kernel copy stopped.
        const ssize_t copiados = ::copy_file_range(origen, nullptr, destino, nullptr, size_t(1) << 30, 0);
        if (copiados > 0)
            continue;
        if (copiados == 0)
            return true;
        if (errno == EINTR)
            continue;
        // These errors are taken to mean that the kernel cannot copy between this pair of files;
        // others, such as a full disk, are real failures.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF)
            break;
        return false;
    }
    QByteArray trozo(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t leidos = ::read(origen, trozo.data(), size_t(trozo.size()));
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos < 0)
            return false;
        if (leidos == 0)
            return true;
        // write may accept less than offered, so the rest of the block is offered again.
        for (ssize_t hecho = 0; hecho < leidos;) {
            const ssize_t escritos = ::write(destino, trozo.constData() + hecho, size_t(leidos - hecho));
            if (escritos < 0 && errno == EINTR)
                continue;
            if (escritos < 0)
                return false;
            hecho += escritos;
        }
    }
}

// One descriptor, closed at the end of its scope.
struct Descriptor
{
    int fd = -1;
    // A negative number is accepted, so the result of open can be passed in directly; the caller
    // then tests fd.
    explicit Descriptor(int abierto)
        : fd(abierto)
    { }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    // Closes now, so that a write error that shows at the close is seen.
    bool cerrar()
    {
        const int cerrado = ::close(fd);
        // Cleared even when the close failed: the number may already belong to another file, and
        // the destructor must not close that one.
        fd = -1;
        return cerrado == 0;
    }
};

// Copies the tree at origen to destino (which must not exist) with its
// modes, times and symbolic links. relativa names the entry in the messages.
Fallo copiarArbol(const QString &origen, const QString &destino, const QString &relativa,
                  const std::function<void()> &latido)
{
    // Once for each entry, before it is copied, not during the bytes of a large file.
    if (latido)
        latido();
    const QString nombre = relativa.isEmpty() ? QStringLiteral("la instalación") : comillas(relativa);
    const QString noCopia = QStringLiteral("no se puede copiar ") + nombre;
    struct stat info
    {
    };
    // lstat does not follow links, so a link is copied as a link and not as what it points to.
    if (::lstat(local(origen).constData(), &info) != 0)
        return noCopia + porque(errno);
    // Kept before anything is read, because reading can move the access time.
    const struct timespec tiempos[2] = { info.st_atim, info.st_mtim };

    if (S_ISDIR(info.st_mode)) {
        // Open to the owner alone while it is being filled. mkdir fails on an existing name, which
        // enforces that destino must not exist.
        if (::mkdir(local(destino).constData(), 0700) != 0)
            return noCopia + porque(errno);
        DIR *carpeta = ::opendir(local(origen).constData());
        if (!carpeta)
            return noCopia + porque(errno);
        // The names are collected and the folder closed before going deeper, so that a deep tree
        // does not hold one open descriptor per level.
        QList<QByteArray> nombres;
        while (const dirent *entrada = ::readdir(carpeta)) {
            const QByteArray n(entrada->d_name);
            if (n != "." && n != "..")
                nombres.append(n);
        }
        ::closedir(carpeta);
        for (const QByteArray &n : std::as_const(nombres)) {
            const QString hijo = QFile::decodeName(n);
            const QString rel = relativa.isEmpty() ? hijo : relativa + u'/' + hijo;
            // The first failure ends the copy and leaves the part already made; the caller removes
            // it.
            if (Fallo fallo = copiarArbol(origen + u'/' + hijo, destino + u'/' + hijo, rel, latido))
                return fallo;
        }
        // The folder's own mode last, so that a read-only folder is filled first.
        if (::chmod(local(destino).constData(), info.st_mode & 07777) != 0
            || ::utimensat(AT_FDCWD, local(destino).constData(), tiempos, 0) != 0)
            return noCopia + porque(errno);
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        // The spare byte shows whether the target grew after lstat. For a st_size of 10 the buffer
        // holds 11: a result of 10 is complete, one of 11 may be cut and is refused.
        QByteArray destinoEnlace(qsizetype(info.st_size) + 1, Qt::Uninitialized);
        const ssize_t largo
            = ::readlink(local(origen).constData(), destinoEnlace.data(), size_t(destinoEnlace.size()));
        if (largo < 0 || largo >= destinoEnlace.size())
            return noCopia + porque(largo < 0 ? errno : EIO);
        // The target is copied byte for byte, so a relative link stays relative.
        destinoEnlace.truncate(largo);
        if (::symlink(destinoEnlace.constData(), local(destino).constData()) != 0)
            return noCopia + porque(errno);
        ::utimensat(AT_FDCWD, local(destino).constData(), tiempos, AT_SYMLINK_NOFOLLOW);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode))
        return noCopia + QStringLiteral(": no es un fichero, una carpeta ni un enlace");

    // The entry may have changed since lstat: O_NOFOLLOW refuses a link put in its place, and
    // O_NONBLOCK keeps a FIFO from blocking the open.
    Descriptor entrada(::open(local(origen).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (entrada.fd < 0)
        return noCopia + porque(errno);
    Descriptor salida(
        ::open(local(destino).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (salida.fd < 0)
        return noCopia + porque(errno);
    // Mode and times come after the content, since writing would change the modification time
    // again. fchmod is not subject to the umask; the mask 0777 drops setuid, setgid and sticky
    // bits from files, while folders keep theirs. The explicit close comes last so that its error
    // still counts.
    if (!copiarContenido(entrada.fd, salida.fd) || ::fchmod(salida.fd, info.st_mode & 0777) != 0
        || ::futimens(salida.fd, tiempos) != 0 || !salida.cerrar())
        return noCopia + porque(errno);
    return std::nullopt;
}

// True for a file that runs: an ELF image or a script.
bool esEjecutable(int fd)
{
    char inicio[4] = {};
    // pread leaves the offset at 0, and escribirFichero relies on that: it copies from the same
    // descriptor afterwards.
    const ssize_t leidos = ::pread(fd, inicio, sizeof inicio, 0);
    if (leidos >= 4 && inicio[0] == 0x7f && inicio[1] == 'E' && inicio[2] == 'L' && inicio[3] == 'F')
        return true;
    return leidos >= 2 && inicio[0] == '#' && inicio[1] == '!';
}

// Writes the package file origen at destino below the staging copy: missing
// folders are made (0755), an existing file (or link) is replaced, a link
// or a file on the way is refused, so that nothing is written outside the tree.
Fallo escribirFichero(const QString &origen, const QString &preparacion, const QString &destino)
{
    const QString noEscribe = QStringLiteral("no se puede escribir ") + comillas(destino);
    // For "a/b/c.txt" the loop below visits "a" and "b", and the last part is the file's own name.
    const QStringList partes = destino.split(u'/');
    QString carpeta = preparacion;
    for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
        carpeta += u'/' + partes.at(i);
        struct stat info
        {
        };
        // lstat again, so that a link to a folder does not pass as a folder and lead the write
        // elsewhere.
        if (::lstat(local(carpeta).constData(), &info) != 0) {
            // Only a missing name is created. The umask can take bits from mkdir's mode, hence the
            // chmod after it.
            if (errno != ENOENT || ::mkdir(local(carpeta).constData(), 0755) != 0)
                return noEscribe + porque(errno);
            ::chmod(local(carpeta).constData(), 0755);
        } else if (!S_ISDIR(info.st_mode)) {
            return noEscribe + QStringLiteral(": ") + comillas(partes.mid(0, i + 1).join(u'/'))
                + QStringLiteral(" no es una carpeta");
        }
    }
    const QString final = carpeta + u'/' + partes.last();
    struct stat info
    {
    };
    // A file cannot be renamed over a folder; testing first gives a clearer message. A name that
    // does not exist yet is fine.
    if (::lstat(local(final).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return noEscribe + QStringLiteral(": es una carpeta en la instalación");

    Descriptor entrada(::open(local(origen).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (entrada.fd < 0)
        return noEscribe + porque(errno);
    // In the target's own folder, so that the rename stays within one file system and replaces the
    // name in one step. mkostemp writes the chosen name into plantilla, which the rename and the
    // unlink then use.
    QByteArray plantilla = local(carpeta) + "/.vennick-nuevo-XXXXXX";
    Descriptor salida(::mkostemp(plantilla.data(), O_CLOEXEC));
    if (salida.fd < 0)
        return noEscribe + porque(errno);
    // The mode follows from the content, not from the package file's mode. It must be set in any
    // case, as mkostemp creates the file with 0600.
    const mode_t modo = esEjecutable(entrada.fd) ? 0755 : 0644;
    if (!copiarContenido(entrada.fd, salida.fd) || ::fchmod(salida.fd, modo) != 0 || !salida.cerrar()
        || ::rename(plantilla.constData(), local(final).constData()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        ::unlink(plantilla.constData());
        return noEscribe + porque(error);
    }
    return std::nullopt;
}

// Every destination below carpeta against the manifest's hash.
Fallo comprobarEscritos(const QString &carpeta, const SetupPaquete &setup,
                        const QHash<QString, QByteArray> &resumenes, const QString &queFalla,
                        const std::function<void(qint64 bytes)> &latido)
{
    for (const LineaInstalar &linea : setup.instalar) {
        const std::optional<QByteArray> resumen
            = common::sha256OfFile(carpeta + u'/' + linea.destino, nullptr, latido);
        // The file is found by its destination, its expected hash by its name in the package. A
        // file that cannot be read counts as a mismatch.
        if (!resumen || *resumen != resumenes.value(linea.fichero))
            return comillas(linea.destino) + queFalla;
    }
    return std::nullopt;
}

// Records which way the swap went: deshacer needs it to undo the right steps, and Instalar to know
// where the old tree lies.
enum class Intercambio { Atomico, DosRenombrados };

// Puts the tree at nuevo in the place of the one at actual. Atomic where
// the file system allows it; else two renames through anterior, the first
// undone when the second fails. Where the old tree is afterwards: nuevo's
// place (atomic) or anterior.
std::optional<QString> sustituir(const QString &actual, const QString &nuevo, const QString &anterior,
                                 bool atomico, Intercambio &como)
{
    if (atomico) {
        // The exchange swaps both names in one step, so actual names a complete tree at every
        // moment.
        if (::renameat2(AT_FDCWD, local(nuevo).constData(), AT_FDCWD, local(actual).constData(),
                        RENAME_EXCHANGE)
            == 0) {
            como = Intercambio::Atomico;
            return std::nullopt;
        }
        // These three mean that the kernel or the file system offers no exchange, and two renames
        // are tried instead. Other errors are reported with nothing moved.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return textoErrorSistema(errno);
    }
    como = Intercambio::DosRenombrados;
    // anterior must be free, since a rename does not replace a folder that has content; Instalar
    // clears it beforehand.
    if (::rename(local(actual).constData(), local(anterior).constData()) != 0)
        return textoErrorSistema(errno);
    if (::rename(local(nuevo).constData(), local(actual).constData()) != 0) {
        // The cause is kept before the rename that undoes the first step can change errno.
        const int error = errno;
        ::rename(local(anterior).constData(), local(actual).constData());
        return textoErrorSistema(error);
    }
    return std::nullopt;
}

// Undoes sustituir: the old tree goes back to actual, the new one to nuevo.
std::optional<QString> deshacer(const QString &actual, const QString &nuevo, const QString &anterior,
                                Intercambio como)
{
    // An exchange is its own inverse, so the same call brings the old tree back.
    if (como == Intercambio::Atomico) {
        if (::renameat2(AT_FDCWD, local(nuevo).constData(), AT_FDCWD, local(actual).constData(),
                        RENAME_EXCHANGE)
            == 0)
            return std::nullopt;
        return textoErrorSistema(errno);
    }
    // The new tree must leave actual before the old one can return, and nuevo is free because
    // sustituir moved the tree away from it. If the second rename fails, the new tree is moved
    // back so that actual does not stay empty.
    if (::rename(local(actual).constData(), local(nuevo).constData()) != 0)
        return textoErrorSistema(errno);
    if (::rename(local(anterior).constData(), local(actual).constData()) != 0) {
        const int error = errno;
        ::rename(local(nuevo).constData(), local(actual).constData());
        return textoErrorSistema(error);
    }
    return std::nullopt;
}

// For removals that no longer affect the result: a failure is only logged. A leftover copy or old
// tree is cleared at the start of the next run for the same installation.
void eliminarOAvisar(const QString &ruta)
{
    int error = 0;
    if (!eliminarArbol(ruta, &error))
        qCWarning(lcInstalador).noquote()
            << QStringLiteral("%1 could not be removed: %2").arg(ruta, textoErrorSistema(error));
}

bool esNumero(const QString &texto)
{
    // Eighteen digits always fit in a qint64, whose largest value has nineteen, so the later
    // toLongLong cannot overflow.
    if (texto.isEmpty() || texto.size() > 18)
        return false;
    for (const QChar c : texto) {
        // Only ASCII digits pass; QChar::isDigit would also accept those of other scripts. Signs
        // and spaces are refused too.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString nombrePublico(const QString &instalacion, const QString &ejecutable)
{
    // Looked up in the tree that is in place at the time of the call; after the swap that is the
    // new one.
    const QString ini
        = instalacion + QStringLiteral("/vennickupdate/") + ejecutable + QStringLiteral("/vennickupdate.ini");
    const QString nombre = common::IniFile(ini).value(u"config", u"NombrePublicoPrograma").trimmed();
    return nombre.isEmpty() ? ejecutable : nombre;
}

QString textoQuedaComoEstaba()
{
    return QStringLiteral("La instalación se ha dejado como estaba.");
}

} // namespace

std::optional<Argumentos> leerArgumentos(const QStringList &argumentos)
{
    Argumentos leidos;
    bool instalacion = false;
    bool paquete = false;
    // Index 0 is the program's name; from there on options and values come in pairs, in either
    // order.
    for (qsizetype i = 1; i < argumentos.size(); i += 2) {
        const QString &opcion = argumentos.at(i);
        // An option at the end without a value, or with an empty one, makes the whole command line
        // invalid.
        if (i + 1 >= argumentos.size() || argumentos.at(i + 1).isEmpty())
            return std::nullopt;
        // The flag makes a repeated option fall through to the last branch, so it is refused
        // instead of replacing the first value.
        if (opcion == u"--instalacion" && !instalacion) {
            instalacion = true;
            leidos.instalacion = argumentos.at(i + 1);
        } else if (opcion == u"--paquete" && !paquete) {
            paquete = true;
            leidos.paquete = argumentos.at(i + 1);
        } else {
            return std::nullopt;
        }
    }
    if (!instalacion || !paquete)
        return std::nullopt;
    return leidos;
}

// Instalar passes the resolved folder, so an installation reached through a link and one reached
// directly share the same lock: "/opt/suite" gives "/opt/.suite.actualizacion.lock".
QString rutaBloqueo(const QString &carpetaInstalacion)
{
    return alLado(carpetaInstalacion, u".actualizacion.lock");
}

QString rutaPreparacion(const QString &carpetaInstalacion)
{
    return alLado(carpetaInstalacion, u".actualizacion");
}

QString textoUso()
{
    return QStringLiteral(
        "Uso: vennick-instalar --instalacion <carpeta de la instalación> --paquete <carpeta "
        "del paquete>. No se ha instalado nada.");
}

QString textoInstalada(const QString &nombrePublico)
{
    return QStringLiteral("La actualización se ha instalado correctamente. Ya puede abrir de nuevo ")
        + valorMostrado(nombrePublico) + u'.';
}

QString textoSinPermiso(const QString &carpetaInstalacion)
{
    return QStringLiteral("No tiene permiso para actualizar la instalación en ")
        + comillas(carpetaInstalacion)
        + QStringLiteral(". Un administrador debe instalar esta actualización.");
}

// Each way out goes through terminar, directly or by way of noInstalada, noValido or abandonar, so
// the user sees one message and the caller gets the matching Resultado. The order of the steps is
// part of the design: nothing is removed or written before the lock is held and the package
// verified, and the old tree is deleted only after the new one has passed its check in place.
Resultado Instalar(const Argumentos &argumentos, const Opciones &opciones)
{
    auto terminar = [](Resultado resultado, const QString &texto) {
        const int icono = resultado == Resultado::Instalada ? common::vbInformation : common::vbCritical;
        common::msgBox(texto, icono);
        return resultado;
    };
    auto noInstalada = [&](const QString &que) {
        return terminar(Resultado::NoInstalada,
                        QStringLiteral("No se ha podido instalar la actualización: ") + que
                            + QStringLiteral(". ") + textoQuedaComoEstaba());
    };
    auto noValido = [&](const QString &motivo) {
        return terminar(Resultado::PaqueteNoValido,
                        QStringLiteral("La actualización no es válida (") + motivo
                            + QStringLiteral("): no se ha instalado nada. ") + textoQuedaComoEstaba());
    };

    // The folders as given, then as they really are (links resolved), so
    // that the swap moves the folder itself, never a link to it.
    const QString dada = QDir::cleanPath(QDir(argumentos.instalacion).absolutePath());
    // dada stays for the messages, so the user reads the path as given; the work is done on the
    // resolved instalacion.
    const QFileInfo infoInstalacion(dada);
    const QString instalacion = infoInstalacion.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. The root is refused because it
    // has no parent to hold the copy.
    if (!infoInstalacion.isDir() || instalacion.isEmpty() || instalacion == u"/")
        return terminar(Resultado::Argumentos,
                        QStringLiteral("No existe la carpeta de la instalación ") + comillas(dada)
                            + QStringLiteral(": no se ha instalado nada."));
    const QFileInfo infoPaquete(QDir(argumentos.paquete).absolutePath());
    const QString paquete = infoPaquete.canonicalFilePath();
    if (!infoPaquete.isDir() || paquete.isEmpty())
        return noValido(QStringLiteral("no existe la carpeta del paquete"));
    // A package inside the installation would be copied along with it and moved by the swap. The
    // added slash keeps a neighbour such as "/opt/suite2" from matching "/opt/suite".
    if (paquete == instalacion || paquete.startsWith(instalacion + u'/'))
        return noValido(QStringLiteral("la carpeta del paquete está dentro de la instalación"));
    if (!esNumero(infoPaquete.fileName()))
        return noValido(QStringLiteral("la carpeta del paquete no lleva el número de su actualización"));
    // The number comes from the folder name as given, not from the target of a link;
    // VerificarPaquete receives it together with the package.
    const qint64 id = infoPaquete.fileName().toLongLong();

    // The staging copy, the swap and the lock all live in the parent.
    const QString padre = QFileInfo(instalacion).path();
    // Creating and renaming entries needs write and search rights on the parent; copying needs
    // read and search rights on the installation. Asked before anything is made, so the user gets
    // the permission message and not an error halfway.
    if (::access(local(padre).constData(), W_OK | X_OK) != 0
        || ::access(local(instalacion).constData(), R_OK | X_OK) != 0)
        return terminar(Resultado::SinPermiso, textoSinPermiso(dada));

    // A lock that is no plain file (a link, a folder, a device) is never
    // one an installer made: waiting for it would end in "busy" every time.
    {
        struct stat enRuta;
        // A lock file that does not exist is the normal case and passes.
        if (::lstat(local(rutaBloqueo(instalacion)).constData(), &enRuta) == 0 && !S_ISREG(enRuta.st_mode)) {
            const QString que = S_ISLNK(enRuta.st_mode) ? QStringLiteral("un enlace simbólico")
                : S_ISDIR(enRuta.st_mode)               ? QStringLiteral("una carpeta")
                                                        : QStringLiteral("un fichero especial");
            return terminar(
                Resultado::NoInstalada,
                QStringLiteral("No se ha podido instalar la actualización: el bloqueo de la "
                               "instalación ")
                    + comillas(rutaBloqueo(instalacion)) + QStringLiteral(" es ") + que
                    + QStringLiteral(", no un fichero normal. Si no se está instalando ninguna actualización, "
                                     "bórrelo y vuelva a intentarlo. ")
                    + textoQuedaComoEstaba());
        }
    }
    // Held by this process while it lives, however long the installation
    // takes; only a lock whose process is gone counts as abandoned.
    BloqueoInstalacion bloqueo(rutaBloqueo(instalacion));
    // bloqueo stays in scope until Instalar returns, so the swap, a possible undoing and the final
    // removals all happen before it is destroyed.
    switch (tomarBloqueo(bloqueo, opciones.esperaBloqueoMs)) {
    case BloqueoInstalacion::Estado::Tomado:
        break;
    case BloqueoInstalacion::Estado::Ocupado:
        return terminar(Resultado::Ocupada,
                        QStringLiteral("Ya se está instalando otra actualización en ") + comillas(dada)
                            + QStringLiteral(". No se ha instalado nada. ") + textoQuedaComoEstaba());
    case BloqueoInstalacion::Estado::Fallo:
        // Also reached when access above raised no objection; these errors get the same message
        // about permissions.
        if (bloqueo.error() == EACCES || bloqueo.error() == EPERM || bloqueo.error() == EROFS)
            return terminar(Resultado::SinPermiso, textoSinPermiso(dada));
        return noInstalada(QStringLiteral("no se puede crear el bloqueo ") + comillas(rutaBloqueo(instalacion))
                           + porque(bloqueo.error()));
    }

    // The user sees every long step: the check, the copy, the writing and
    // the checks of what was written.
    const auto avisar = [&opciones](QStringView paso, qint64 hechos, qint64 total) {
        if (opciones.avance)
            opciones.avance(paso.toString(), hechos, total);
    };
    // Adapts avisar to callbacks that report bytes: the count is dropped and 0 of 0 is passed, so
    // only the step is named. The inner lambda holds its own copy of avisar, but paso is a view
    // whose text must outlive it.
    const auto latidoPaso = [&avisar](QStringView paso) {
        return [avisar, paso](qint64) { avisar(paso, 0, 0); };
    };
    // The key is looked up for the existing installation, not taken from the package.
    const ResultadoVerificacion verificado
        = VerificarPaquete(paquete, id, clavePublicaInstalacion(instalacion),
                           [&avisar](qint64 hechos, qint64 total) { avisar(PasoComprobando, hechos, total); });
    if (!verificado)
        return noValido(verificado.texto());
    // Hashes by package file name, for the two calls of comprobarEscritos.
    QHash<QString, QByteArray> resumenes;
    for (const EntradaManifiesto &entrada : verificado.manifiesto.ficheros)
        resumenes.insert(entrada.nombre, entrada.sha256);
    const SetupPaquete &setup = verificado.setup;

    // What an interrupted earlier run left (the lock is ours, so no other
    // installer is using it).
    const QString preparacion = rutaPreparacion(instalacion);
    const QString anterior = rutaAnterior(instalacion);
    // Both names must be free: copiarArbol refuses an existing destination, and the swap by two
    // renames needs anterior. A leftover that cannot be removed therefore ends the run here.
    for (const QString &resto : { preparacion, anterior }) {
        int error = 0;
        if (!eliminarArbol(resto, &error))
            return noInstalada(QStringLiteral("no se puede eliminar ") + comillas(resto) + porque(error));
    }
    // For failures before the swap has taken effect only: preparacion then holds the unfinished
    // copy. After an atomic swap the same name holds the old tree, which must not be deleted this
    // way.
    auto abandonar = [&](const QString &que) {
        eliminarOAvisar(preparacion);
        return noInstalada(que);
    };

    avisar(PasoInstalando, 0, 0);
    if (Fallo fallo = copiarArbol(instalacion, preparacion, QString(), [&avisar] { avisar(PasoInstalando, 0, 0); }))
        return abandonar(*fallo);
    if (opciones.alPasar)
        opciones.alPasar(Etapa::Copiada);
    // Progress counts files, not bytes: three files report 0, 1 and 2 of 3 before each is written,
    // and 3 of 3 after the loop.
    const qint64 aEscribir = setup.instalar.size();
    qint64 escritos = 0;
    for (const LineaInstalar &linea : setup.instalar) {
        avisar(PasoInstalando, escritos, aEscribir);
        if (Fallo fallo = escribirFichero(paquete + u'/' + linea.fichero, preparacion, linea.destino))
            return abandonar(*fallo);
        ++escritos;
        if (opciones.alPasar)
            opciones.alPasar(Etapa::Escrito);
    }
    avisar(PasoInstalando, escritos, aEscribir);
    // Reads the files back from the copy, so a bad write is found while the installation is still
    // untouched.
    if (Fallo fallo = comprobarEscritos(preparacion, setup, resumenes,
                                        QStringLiteral(" no coincide con el paquete después de escribirlo"),
                                        latidoPaso(PasoComprobandoInstalacion)))
        return abandonar(*fallo);
    // On disk before it becomes the installation.
    if (const int fd = ::open(local(preparacion).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }

    Intercambio como = Intercambio::Atomico;
    if (const auto error = sustituir(instalacion, preparacion, anterior, opciones.intercambioAtomico, como))
        return abandonar(QStringLiteral("no se puede sustituir la instalación (") + *error + u')');
    // After an exchange the old tree bears the name preparacion; after two renames it is at
    // anterior.
    const QString viejo = como == Intercambio::Atomico ? preparacion : anterior;
    if (opciones.alPasar)
        opciones.alPasar(Etapa::Intercambiada);

    // The new tree's check; a failure puts the old one back.
    Fallo comprobacion = comprobarEscritos(instalacion, setup, resumenes, QStringLiteral(" no coincide con el paquete"),
                                           latidoPaso(PasoComprobandoInstalacion));
    // The version note is tried only when the hashes agree. Without a notaVersionLegible function
    // the check counts as failed, and the old tree is put back.
    if (!comprobacion
        && !(opciones.notaVersionLegible && opciones.notaVersionLegible(instalacion, setup.ejecutable)))
        comprobacion = QStringLiteral("no se puede leer la nota de versión de ") + comillas(setup.ejecutable);
    if (comprobacion) {
        // When the undoing fails, the old tree is still at viejo, so the message names that path
        // and nothing is deleted.
        if (const auto error = deshacer(instalacion, preparacion, anterior, como)) {
            return terminar(Resultado::SinRestaurar,
                            QStringLiteral("La actualización instalada no ha superado la comprobación (")
                                + *comprobacion
                                + QStringLiteral(") y no se ha podido restaurar la instalación anterior (")
                                + *error + QStringLiteral("), que está en ") + comillas(viejo) + u'.');
        }
        // After either way of undoing, preparacion holds the rejected new tree.
        eliminarOAvisar(preparacion);
        return terminar(Resultado::Restaurada,
                        QStringLiteral("La actualización instalada no ha superado la comprobación (")
                            + *comprobacion + QStringLiteral("): se ha restaurado la instalación anterior. ")
                            + textoQuedaComoEstaba());
    }

    // The new tree has passed its check, so a failed removal of the old tree or the package is
    // only logged and the result remains Instalada.
    eliminarOAvisar(viejo);
    eliminarOAvisar(paquete);
    return terminar(Resultado::Instalada, textoInstalada(nombrePublico(instalacion, setup.ejecutable)));
}

// The number of the Resultado is the return value, so a wrong command line gives the same value as
// an installation folder that does not exist.
int ejecutar(const QStringList &argumentos, const Opciones &opciones)
{
    const std::optional<Argumentos> leidos = leerArgumentos(argumentos);
    if (!leidos) {
        common::msgBox(textoUso(), common::vbCritical);
        return int(Resultado::Argumentos);
    }
    return int(Instalar(*leidos, opciones));
}

} // namespace vennickupdate::instalador
