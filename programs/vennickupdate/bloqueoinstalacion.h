#pragma once

#include <QString>

namespace vennickupdate::instalador {

// The lock of one installation, held by a live process and never by age: an
// flock on the lock file, which the kernel drops when its process ends,
// however it ends. The file appears at its path already locked and naming
// its process (made under a name of its own, locked, written, then linked
// into place), so no other installer ever sees it free while its maker
// lives. A file at the path that nobody holds (left by a crash, by an older
// installer, empty or not) is taken over at once. Released, the file is
// removed while still held; a taker that opened it meanwhile finds it gone
// from the path and tries again.
class BloqueoInstalacion
{
public:
    enum class Estado {
        Tomado,
        Ocupado, // a live process holds it
        Fallo, // it could not be made or opened: errno in error()
    };

    explicit BloqueoInstalacion(const QString &ruta);
    ~BloqueoInstalacion();
    BloqueoInstalacion(const BloqueoInstalacion &) = delete;
    BloqueoInstalacion &operator=(const BloqueoInstalacion &) = delete;

    // One try, without waiting.
    Estado tomar();
    void soltar();
    bool tomado() const { return m_fd >= 0; }
    int error() const { return m_error; }

private:
    Estado fallo(int error);
    bool escribirDueno(int fd) const;

    QString m_ruta;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace vennickupdate::instalador
