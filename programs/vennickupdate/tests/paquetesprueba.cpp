/*
 * Makes keys and packages by running the built packaging tool, alters finished packages, and
 * describes folders so that tests can compare them before and after. Both claveNueva and
 * hacerPaquete go through ejecutar and judge the tool by its exit code and output. A Clave is used
 * in two ways: its file is handed to the tool to sign a new package, while its secret bytes go to
 * refirmar, which signs in this process. instantanea and modo read the state of paths without
 * following links, and CarpetaSinEscritura takes the mode from modo to put it back later.
 */
#include "programs/vennickupdate/tests/paquetesprueba.h"

#include "common/firmas.h"
#include "common/procesos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace paquetesprueba {

QString empaquetador()
{
    return QStringLiteral(VENNICK_EMPAQUETAR);
}

QString instalador()
{
    return QStringLiteral(VENNICK_INSTALADOR);
}

// estado is filled only when the program finished, so one stopped by the time limit keeps -1 and
// cannot pass for exit code 0. The output and errors are copied in either case, for the test's
// failure text.
Salida ejecutar(const QString &programa, const QStringList &argumentos, int limiteMs)
{
    common::ToolRun run(programa, argumentos);
    run.setTimeLimit(limiteMs);
    run.run();
    Salida salida;
    if (run.outcome() == common::ToolRun::Outcome::Finished)
        salida.estado = run.exitCode();
    salida.salida = QString::fromUtf8(run.output());
    salida.errores = QString::fromUtf8(run.errorOutput());
    return salida;
}

std::optional<Clave> claveNueva(const QString &fichero)
{
    const Salida salida = ejecutar(empaquetador(), { QStringLiteral("--clave-nueva"), fichero });
    if (salida.estado != 0)
        return std::nullopt;
    QFile file(fichero);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray texto = file.readAll().trimmed();
    const qsizetype dosPuntos = texto.indexOf(':');
    Clave clave;
    clave.fichero = fichero;
    clave.publica = salida.salida.trimmed();
    // The secret key is the base64 text after the colon. Without a colon indexOf gives -1, so
    // mid(0) takes the whole text and the size check below decides.
    clave.secreta = QByteArray::fromBase64(texto.mid(dosPuntos + 1));
    // fromBase64 skips characters it does not know instead of failing, so a damaged key shows only
    // in its length.
    if (clave.secreta.size() != common::SignatureSecretKeyBytes)
        return std::nullopt;
    return clave;
}

Salida hacerPaquete(const QString &carpeta, qint64 id, const Clave &clave, const QString &ejecutable,
                    const QList<Fichero> &ficheros)
{
    QStringList argumentos { QStringLiteral("--paquete"),    carpeta,
                             QStringLiteral("--id"),         QString::number(id),
                             QStringLiteral("--clave"),      clave.fichero,
                             QStringLiteral("--ejecutable"), ejecutable,
                             QStringLiteral("--instalador"), instalador() };
    // Each file becomes an option of its own, with source and destination joined by '=' in one
    // argument.
    for (const Fichero &fichero : ficheros)
        argumentos << QStringLiteral("--instalar") << fichero.origen + u'=' + fichero.destino;
    return ejecutar(empaquetador(), argumentos);
}

bool refirmar(const QString &carpeta, const QByteArray &secreta,
              const std::function<void(vennickupdate::Manifiesto &)> &cambio)
{
    using namespace vennickupdate;
    QFile leido(carpeta + u'/' + FicheroManifiesto.toString());
    if (!leido.open(QIODevice::ReadOnly))
        return false;
    std::optional<Manifiesto> manifiesto = leerManifiesto(leido.readAll());
    leido.close();
    if (!manifiesto)
        return false;
    for (EntradaManifiesto &entrada : manifiesto->ficheros) {
        qint64 tamano = 0;
        // An entry whose file cannot be hashed keeps the hash and size it was listed with, so a
        // package with a deleted file can still be signed again.
        if (const auto resumen = common::sha256OfFile(carpeta + u'/' + entrada.nombre, &tamano)) {
            entrada.sha256 = *resumen;
            entrada.tamano = tamano;
        }
    }
    // This runs after the hashes are renewed, so a wrong hash or size set by cambio stays in the
    // manifest. It also runs before the text is made, so the signature covers the edit.
    if (cambio)
        cambio(*manifiesto);
    const QByteArray texto = textoManifiesto(*manifiesto);
    QFile escrito(carpeta + u'/' + FicheroManifiesto.toString());
    QFile firma(carpeta + u'/' + FicheroFirma.toString());
    // The same bytes are written and signed. The chain stops at its first failure, so the old
    // signature is not truncated when the manifest could not be written.
    return escrito.open(QIODevice::WriteOnly | QIODevice::Truncate) && escrito.write(texto) == texto.size()
        && firma.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && firma.write(common::signDetached(texto, secreta).toBase64() + '\n') > 0;
}

bool escribirClaveInstalacion(const QString &instalacion, const QString &clavePublica)
{
    QDir().mkpath(instalacion);
    QFile file(instalacion + QStringLiteral("/instalacion.ini"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write("[actualizaciones]\nclavepublica=" + clavePublica.toUtf8() + '\n') > 0;
}

QMap<QString, QString> instantanea(const QString &carpeta)
{
    QMap<QString, QString> entradas;
    // Hidden and System bring in dot files and links whose target is missing. Links to folders are
    // listed but not entered, as FollowSymlinks is not given.
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        struct stat info
        {
        };
        if (::lstat(QFile::encodeName(ruta).constData(), &info) != 0)
            continue;
        // The mode is octal and includes the type bits: a regular file with 0644 reads "modo
        // 100644".
        QString descripcion = QStringLiteral("modo %1 tiempo %2.%3 ")
                                  .arg(info.st_mode, 0, 8)
                                  .arg(info.st_mtim.tv_sec)
                                  .arg(info.st_mtim.tv_nsec);
        if (S_ISLNK(info.st_mode)) {
            descripcion += QStringLiteral("enlace a ") + QFileInfo(ruta).symLinkTarget();
        } else if (S_ISREG(info.st_mode)) {
            // A file that cannot be read gets "?" in place of its hash, shown in hex as "3f", so
            // it still has an entry.
            const auto resumen = common::sha256OfFile(ruta);
            descripcion += QStringLiteral("fichero ") + QString::fromLatin1(resumen.value_or("?").toHex());
        } else {
            descripcion += QStringLiteral("carpeta");
        }
        // Keys are relative to carpeta, so two trees in different places can be compared, and the
        // map's order does not depend on how the folder is listed.
        entradas.insert(QDir(carpeta).relativeFilePath(ruta), descripcion);
    }
    return entradas;
}

int modo(const QString &ruta)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(ruta).constData(), &info) != 0)
        return -1;
    // Keeps the setuid, setgid and sticky bits with the nine permission bits and drops the file
    // type.
    return int(info.st_mode & 07777);
}

CarpetaSinEscritura::CarpetaSinEscritura(const QString &ruta)
    : m_ruta(ruta)
    , m_modo(modo(ruta))
{
    // m_modo was read in the initialisers, before the folder changes here. For other users 0555
    // still lets the folder be listed and entered, but no entry can be created, renamed or deleted
    // in it.
    if (::geteuid() == 0)
        m_ok = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), m_ruta }) == 0;
    else
        m_ok = ::chmod(QFile::encodeName(m_ruta).constData(), 0555) == 0;
}

CarpetaSinEscritura::~CarpetaSinEscritura()
{
    // The immutable flag has to go first, because chmod fails on an immutable folder.
    if (::geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_ruta });
    ::chmod(QFile::encodeName(m_ruta).constData(), mode_t(m_modo));
}

} // namespace paquetesprueba
