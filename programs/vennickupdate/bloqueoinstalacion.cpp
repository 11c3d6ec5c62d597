#include "programs/vennickupdate/bloqueoinstalacion.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vennickupdate::instalador {

namespace {

// A taker that keeps finding the file replaced under it gives up after this
// many rounds (each round is a new holder that came and went).
constexpr int kRondas = 20;

bool mismoFichero(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

BloqueoInstalacion::BloqueoInstalacion(const QString &ruta)
    : m_ruta(ruta)
{ }

BloqueoInstalacion::~BloqueoInstalacion()
{
    soltar();
}

BloqueoInstalacion::Estado BloqueoInstalacion::fallo(int error)
{
    m_error = error;
    return Estado::Fallo;
}

// The holder's process, in the form QLockFile reads (pid, program, host), so
// that an older installer also sees a live holder.
bool BloqueoInstalacion::escribirDueno(int fd) const
{
    const QByteArray programa = QCoreApplication::instance()
        ? QCoreApplication::applicationName().toUtf8()
        : QByteArrayLiteral("vennick-instalar");
    const QByteArray texto = QByteArray::number(qint64(::getpid())) + '\n' + programa + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) != 0)
        return false;
    qsizetype escrito = 0;
    while (escrito < texto.size()) {
        const ssize_t n = ::pwrite(fd, texto.constData() + escrito, size_t(texto.size() - escrito), off_t(escrito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        escrito += n;
    }
    return true;
}

BloqueoInstalacion::Estado BloqueoInstalacion::tomar()
{
    if (m_fd >= 0)
        return Estado::Tomado;
    m_error = 0;
    const QByteArray ruta = QFile::encodeName(m_ruta);
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        const int fd = ::open(ruta.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            if (errno != ENOENT)
                return fallo(errno);
            // None there: made under a name of its own, locked and written
            // before it appears at the path.
            const QByteArray privado = ruta + '.' + QByteArray::number(qint64(::getpid())) + '.'
                + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
            const int nuevo
                = ::open(privado.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
            if (nuevo < 0)
                return fallo(errno);
            if (::flock(nuevo, LOCK_EX | LOCK_NB) != 0 || !escribirDueno(nuevo)) {
                const int e = errno;
                ::unlink(privado.constData());
                ::close(nuevo);
                return fallo(e);
            }
            const int enlazado = ::link(privado.constData(), ruta.constData());
            const int e = errno;
            ::unlink(privado.constData());
            if (enlazado == 0) {
                m_fd = nuevo;
                return Estado::Tomado;
            }
            ::close(nuevo);
            if (e == EEXIST)
                continue; // another installer made it first: its lock decides
            return fallo(e);
        }
        struct stat abierto;
        if (::fstat(fd, &abierto) != 0 || !S_ISREG(abierto.st_mode)) {
            const int e = errno ? errno : EINVAL;
            ::close(fd);
            return fallo(e);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK || e == EINTR)
                return Estado::Ocupado;
            return fallo(e);
        }
        // Ours, unless its holder removed it from the path meanwhile.
        struct stat enRuta;
        if (::lstat(ruta.constData(), &enRuta) != 0 || !mismoFichero(abierto, enRuta)) {
            ::close(fd);
            continue;
        }
        // Nobody holds it: its process is gone. Taken over.
        if (!escribirDueno(fd)) {
            const int e = errno;
            ::close(fd);
            return fallo(e);
        }
        m_fd = fd;
        return Estado::Tomado;
    }
    return Estado::Ocupado;
}

void BloqueoInstalacion::soltar()
{
    if (m_fd < 0)
        return;
    // Removed while still held, and only if it is still ours at the path.
    const QByteArray ruta = QFile::encodeName(m_ruta);
    struct stat nuestro;
    struct stat enRuta;
    if (::fstat(m_fd, &nuestro) == 0 && ::lstat(ruta.constData(), &enRuta) == 0 && mismoFichero(nuestro, enRuta))
        ::unlink(ruta.constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace vennickupdate::instalador
