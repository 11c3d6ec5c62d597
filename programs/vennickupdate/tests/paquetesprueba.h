#pragma once

#include "programs/vennickupdate/paquete.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Packages for the tests and benchmarks, made by running the built
// packaging tool, and the means to spoil them.
namespace paquetesprueba {

// The built programs.
QString empaquetador();
QString instalador();

struct Salida
{
    int estado = -1; // -1: did not run to its end
    QString salida;
    QString errores;
};
Salida ejecutar(const QString &programa, const QStringList &argumentos, int limiteMs = 60000);

// A key pair made with `vennick-empaquetar --clave-nueva`: the key file, the
// public key it printed and the secret key read back from the file.
struct Clave
{
    QString fichero;
    QString publica;
    QByteArray secreta;
};
std::optional<Clave> claveNueva(const QString &fichero);

// A file to put in the package and where it goes below the installation.
struct Fichero
{
    QString origen;
    QString destino;
};
Salida hacerPaquete(const QString &carpeta, qint64 id, const Clave &clave, const QString &ejecutable,
                    const QList<Fichero> &ficheros);

// The manifest written anew: every listed file that exists gets its present
// size and hash, then cambio may edit it; then it is signed with secreta.
// So a test changes a package and still passes its signature.
bool refirmar(const QString &carpeta, const QByteArray &secreta,
              const std::function<void(vennickupdate::Manifiesto &)> &cambio = {});

// Writes <instalacion>/instalacion.ini with [actualizaciones] clavepublica.
bool escribirClaveInstalacion(const QString &instalacion, const QString &clavePublica);

// Every entry below carpeta: its kind, mode, size, modification time and
// contents (links: their target), so that two readings show any change.
QMap<QString, QString> instantanea(const QString &carpeta);

// The permission bits of a path (not following a link); -1 when it does not exist.
int modo(const QString &ruta);

// A folder this process cannot write into: without write permission, or as
// root (who ignores permissions) immutable. ok() false when that could not be done.
class CarpetaSinEscritura
{
public:
    explicit CarpetaSinEscritura(const QString &ruta);
    ~CarpetaSinEscritura();
    CarpetaSinEscritura(const CarpetaSinEscritura &) = delete;
    CarpetaSinEscritura &operator=(const CarpetaSinEscritura &) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_ruta;
    int m_modo = 0;
    bool m_ok = false;
};

} // namespace paquetesprueba
