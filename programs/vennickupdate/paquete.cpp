/*
 * Decides whether a downloaded update package may be installed, and prepares or deletes it
 * accordingly. Trust runs in a chain: the installation's public key checks the signature over the
 * manifest's raw bytes, the manifest's hashes check the files, and only then is setup.ini, itself
 * a hashed file, used to say what goes where. VerificarPaquete walks that chain and stops at the
 * first failure, PrepararInstalador adds the execute permission, and AceptarDescarga turns the
 * outcome into a path to launch or a message and a deletion. The text writers and readers for both
 * formats must stay in step, since neither format has any escaping.
 */
#include "programs/vennickupdate/paquete.h"

#include "programs/vennickupdate/ajustes.h"

#include "common/firmas.h"
#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vennickupdate {

namespace {

Q_LOGGING_CATEGORY(lcPaquete, "vennick.vennickupdate.paquete")

constexpr qint64 TamanoMaximoFirma = 4096;
// textoSetup spells these same section and key names out in its literals, so a change here needs
// the same change there.
constexpr QStringView SeccionInicio = u"inicio";
constexpr QStringView SeccionInstalar = u"instalar";
constexpr QStringView ClavePrograma = u"programa";
constexpr QStringView ClaveEjecutable = u"ejecutable";

// Quotes a value taken from a package for use inside a message; valorMostrado first makes control
// characters visible and shortens it.
QString comillas(const QString &texto)
{
    return u'«' + valorMostrado(texto) + u'»';
}

// Strict decoding: invalid bytes give nullopt instead of replacement characters. Stateless makes a
// sequence cut off at the end an error too, where a stateful decoder would wait for more bytes.
std::optional<QString> desdeUtf8(const QByteArray &bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what does the decoding, so hasError has an answer only after
    // this line.
    QString texto = decodificador(bytes);
    if (decodificador.hasError())
        return std::nullopt;
    return texto;
}

// The outcome of leerPequeno. The state starts as Error, so the early returns after a failed fstat
// or read need not set it; bytes is filled only with Leido.
struct Lectura
{
    enum Estado { Leido, Falta, NoNormal, Grande, Error } estado = Error;
    QByteArray bytes;
};

// A small file of the package read at once, without following a link and
// without waiting on a FIFO; more than limite bytes are refused.
Lectura leerPequeno(const QString &ruta, qint64 limite)
{
    Lectura lectura;
    // O_NOFOLLOW makes a symbolic link in the last part of the path fail with ELOOP, reported
    // below as NoNormal. O_NONBLOCK lets the open of a FIFO return at once, so that the type check
    // can refuse it.
    const int fd = ::open(QFile::encodeName(ruta).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        lectura.estado = errno == ENOENT ? Lectura::Falta
            : errno == ELOOP             ? Lectura::NoNormal
                                         : Lectura::Error;
        return lectura;
    }
    struct stat info
    {
    };
    // The type is asked of the open descriptor, not of the path, so it describes the very file
    // that is read next.
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return lectura;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        lectura.estado = Lectura::NoNormal;
        return lectura;
    }
    QByteArray bytes;
    QByteArray trozo(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t leidos = ::read(fd, trozo.data(), size_t(trozo.size()));
        // A signal that interrupts the read is no failure; the same read is simply tried again.
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos < 0) {
            ::close(fd);
            return lectura;
        }
        if (leidos == 0)
            break;
        bytes.append(trozo.constData(), leidos);
        // Checked against the bytes really read, so a file that grows meanwhile is still stopped.
        // With a limit of 4096, 4096 bytes pass and 4097 are refused; at most one chunk beyond the
        // limit is ever held.
        if (bytes.size() > limite) {
            ::close(fd);
            lectura.estado = Lectura::Grande;
            return lectura;
        }
    }
    ::close(fd);
    lectura.estado = Lectura::Leido;
    lectura.bytes = std::move(bytes);
    return lectura;
}

// Builds a refusal: valido is left at its default, and only the end of VerificarPaquete sets it to
// true. An empty fichero means the reason concerns no single file.
ResultadoVerificacion fallo(const QString &fichero, const QString &motivo)
{
    ResultadoVerificacion resultado;
    resultado.fichero = fichero;
    resultado.motivo = motivo;
    return resultado;
}

// The reason for a small file that could not be read.
QString motivoLectura(Lectura::Estado estado, const QString &limite)
{
    switch (estado) {
    case Lectura::Falta:
        return QStringLiteral("falta");
    case Lectura::NoNormal:
        return QStringLiteral("no es un fichero normal");
    case Lectura::Grande:
        return QStringLiteral("es mayor de %1").arg(limite);
    case Lectura::Leido:
    case Lectura::Error:
        break;
    }
    return QStringLiteral("no se puede leer");
}

// Removes a file, a link or a whole folder, depth first. A path that is already gone counts as
// removed, also when it vanishes between the lstat and the removal. On failure, error holds the
// number of the last thing that could not be removed.
bool eliminarRuta(const QByteArray &ruta, int &error)
{
    struct stat info
    {
    };
    // lstat looks at a link itself, so a link to a folder is unlinked below and the folder it
    // points to is left alone.
    if (::lstat(ruta.constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        error = errno;
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(ruta.constData()) == 0 || errno == ENOENT)
            return true;
        error = errno;
        return false;
    }
    // The owner may always open up his own folder; as another user this
    // fails and the removal below reports it.
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(ruta.constData(), (info.st_mode & 07777) | S_IRWXU);
    bool bien = true;
    if (DIR *carpeta = ::opendir(ruta.constData())) {
        // The names are gathered and the folder closed before anything is removed: the listing is
        // not disturbed by the deletions, and the recursion holds no descriptor open per level.
        QList<QByteArray> nombres;
        while (const dirent *entrada = ::readdir(carpeta)) {
            const QByteArray nombre(entrada->d_name);
            if (nombre != "." && nombre != "..")
                nombres.append(nombre);
        }
        ::closedir(carpeta);
        // The recursive call stands before "&& bien", so the remaining entries are still removed
        // after one has failed.
        for (const QByteArray &nombre : std::as_const(nombres))
            bien = eliminarRuta(ruta + '/' + nombre, error) && bien;
    } else {
        error = errno;
        return false;
    }
    // Stopping here keeps the error of the entry that failed; rmdir on the folder, which still
    // holds it, would replace it with ENOTEMPTY.
    if (!bien)
        return false;
    if (::rmdir(ruta.constData()) == 0 || errno == ENOENT)
        return true;
    error = errno;
    return false;
}

} // namespace

// The exact bytes that leerManifiesto accepts: the id alone on the first line, then hash, size and
// name separated by single spaces. toHex writes lower case, the only case the reader takes. Id 7
// with one 5-byte file a.txt gives "7", then 64 hex digits followed by " 5 a.txt", each line ended
// by a newline.
QByteArray textoManifiesto(const Manifiesto &manifiesto)
{
    QByteArray texto = QByteArray::number(manifiesto.id) + '\n';
    for (const EntradaManifiesto &entrada : manifiesto.ficheros)
        texto += entrada.sha256.toHex() + ' ' + QByteArray::number(entrada.tamano) + ' '
            + entrada.nombre.toUtf8() + '\n';
    return texto;
}

// Checks the form only; whether the names are acceptable or repeated is left to VerificarPaquete.
// When it answers nullopt, motivo, if given, receives the reason.
std::optional<Manifiesto> leerManifiesto(const QByteArray &texto, QString *motivo)
{
    auto mal = [motivo](const QString &porque) -> std::optional<Manifiesto> {
        if (motivo)
            *motivo = porque;
        return std::nullopt;
    };
    const std::optional<QString> decodificado = desdeUtf8(texto);
    if (!decodificado)
        return mal(QStringLiteral("no es texto UTF-8"));
    // A required final newline exposes a text cut off in the middle of its last line. It is
    // chopped before the split, since it would otherwise yield an empty last line that matches no
    // pattern.
    if (!decodificado->endsWith(u'\n'))
        return mal(QStringLiteral("su última línea no termina"));
    const QStringList lineas = decodificado->chopped(1).split(u'\n');
    // 18 digits stay below the 64-bit maximum, which has 19, so toLongLong cannot overflow; the 15
    // digits allowed for a size cannot either.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,18}$"));
    // The name is whatever follows the second space, so it may contain spaces itself.
    static const QRegularExpression linea(QStringLiteral("^([0-9a-f]{64}) ([0-9]{1,15}) (.+)$"));
    if (!numero.match(lineas.first()).hasMatch())
        return mal(QStringLiteral("la primera línea no es un número de actualización"));
    Manifiesto manifiesto;
    manifiesto.id = lineas.first().toLongLong();
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QRegularExpressionMatch partes = linea.match(lineas.at(i));
        if (!partes.hasMatch())
            return mal(QStringLiteral("la línea %1 no es válida").arg(i + 1));
        EntradaManifiesto entrada;
        entrada.sha256 = QByteArray::fromHex(partes.captured(1).toLatin1());
        entrada.tamano = partes.captured(2).toLongLong();
        entrada.nombre = partes.captured(3);
        manifiesto.ficheros.append(entrada);
    }
    return manifiesto;
}

// Values are written unescaped, so leerSetup gets the same ones back only if they hold no line
// break or outer blanks, and the file names on the left no "=" either; esNombreDePaquete refuses
// such names.
QByteArray textoSetup(const SetupPaquete &setup)
{
    QByteArray texto = "[inicio]\n";
    texto += "programa=" + setup.programa.toUtf8() + '\n';
    texto += "ejecutable=" + setup.ejecutable.toUtf8() + '\n';
    texto += "\n[instalar]\n";
    for (const LineaInstalar &linea : setup.instalar)
        texto += linea.fichero.toUtf8() + '=' + linea.destino.toUtf8() + '\n';
    return texto;
}

// Reads the INI text leniently where nothing depends on it and strictly where it does: unknown
// sections, unknown keys of [inicio] and lines without "=" are skipped, while a broken section
// header or a repeated key is refused. Missing values are no error here; they stay empty for
// VerificarPaquete to report.
std::optional<SetupPaquete> leerSetup(const QByteArray &texto, QString *motivo)
{
    auto mal = [motivo](const QString &porque) -> std::optional<SetupPaquete> {
        if (motivo)
            *motivo = porque;
        return std::nullopt;
    };
    std::optional<QString> decodificado = desdeUtf8(texto);
    if (!decodificado)
        return mal(QStringLiteral("no es texto UTF-8"));
    // A byte order mark still present would count as part of the first line, and "[inicio]" would
    // then not be recognised as a section.
    if (decodificado->startsWith(QChar(0xFEFF)))
        decodificado->remove(0, 1);
    SetupPaquete setup;
    QString seccion;
    QSet<QString> vistas;
    const QStringList lineas = decodificado->split(u'\n');
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        QString linea = lineas.at(i);
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        const QString limpia = linea.trimmed();
        if (limpia.isEmpty() || limpia.startsWith(u';'))
            continue;
        if (limpia.startsWith(u'[')) {
            if (!limpia.endsWith(u']'))
                return mal(QStringLiteral("la línea %1 no es válida").arg(i + 1));
            seccion = limpia.mid(1, limpia.size() - 2).trimmed();
            continue;
        }
        // The first "=" divides the line, so a value may contain more of them: "a=b=c" gives key
        // "a" and value "b=c".
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString clave = linea.left(igual).trimmed();
        const QString valor = linea.mid(igual + 1).trimmed();
        if (seccion != SeccionInicio && seccion != SeccionInstalar)
            continue;
        if (seccion == SeccionInicio && clave != ClavePrograma && clave != ClaveEjecutable)
            continue;
        // A second value would leave it open which one counts. The line break used as separator
        // cannot occur in a section or a key, so two different pairs never join into the same
        // text. Ignored keys have left the loop by now and may repeat.
        if (vistas.contains(seccion + u'\n' + clave))
            return mal(QStringLiteral("%1 aparece dos veces en [%2]").arg(comillas(clave), seccion));
        vistas.insert(seccion + u'\n' + clave);
        if (seccion == SeccionInstalar)
            setup.instalar.append({ clave, valor });
        else if (clave == ClavePrograma)
            setup.programa = valor;
        else
            setup.ejecutable = valor;
    }
    return setup;
}

// Beyond being a safe file name, the name must survive as a key of setup.ini: "=" would split it,
// a leading "[" or ";" would make the line a section or a comment, and outer blanks would be
// trimmed away.
bool esNombreDePaquete(QStringView nombre)
{
    return common::isSafeFileName(nombre) && !nombre.contains(u'=') && !nombre.startsWith(u'[')
        && !nombre.startsWith(u';') && nombre.trimmed().size() == nombre.size();
}

// A destination is relative to the installation folder, and each part between slashes must pass by
// itself. tokenize keeps empty parts, so "/a" is examined as "" and "a", and "a//b" as "a", "" and
// "b".
bool esDestinoSeguro(QStringView destino)
{
    if (destino.isEmpty() || destino.size() > 4096)
        return false;
    for (const QStringView parte : destino.tokenize(u'/')) {
        if (!common::isSafeFileName(parte) || parte.trimmed().size() != parte.size())
            return false;
    }
    return true;
}

// Only the file name is made displayable here; reasons that quote a value have already passed it
// through comillas.
QString ResultadoVerificacion::texto() const
{
    return fichero.isEmpty() ? motivo : valorMostrado(fichero) + QStringLiteral(": ") + motivo;
}

// The order of the checks matters: nothing from the manifest is interpreted before its signature
// holds, no path is built from a name before all names are checked, and setup.ini is read only
// once its hash matches. avance hears the bytes hashed so far and the total the manifest declares.
ResultadoVerificacion VerificarPaquete(const QString &carpeta, qint64 id, const QString &clavePublica,
                                       const AvanceComprobacion &avance)
{
    const QString manifiestoNombre = FicheroManifiesto.toString();
    const QString firmaNombre = FicheroFirma.toString();
    const QString setupNombre = FicheroSetup.toString();

    // An installation without a key refuses every package; there is no unsigned fallback.
    if (clavePublica.trimmed().isEmpty())
        return fallo(QString(),
                     QStringLiteral("esta instalación no tiene la clave pública con la que se comprueban "
                                    "las actualizaciones"));
    // Decoding aborts on a foreign character; the default mode would skip it and accept a damaged
    // key. The signature is decoded the same way, with surrounding blanks such as a final newline
    // removed first.
    const auto clave = QByteArray::fromBase64Encoding(clavePublica.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!clave || clave.decoded.size() != common::SignaturePublicKeyBytes)
        return fallo(QString(), QStringLiteral("la clave pública de esta instalación no es válida"));

    QFileInfo infoCarpeta(carpeta);
    if (!infoCarpeta.isDir())
        return fallo(QString(), QStringLiteral("no existe la carpeta del paquete"));
    const QString base = infoCarpeta.absoluteFilePath() + u'/';

    // The manifest and its signature.
    const Lectura manifiestoLeido = leerPequeno(base + manifiestoNombre, TamanoMaximoManifiesto);
    if (manifiestoLeido.estado != Lectura::Leido)
        return fallo(manifiestoNombre, motivoLectura(manifiestoLeido.estado, QStringLiteral("1 MiB")));
    const Lectura firmaLeida = leerPequeno(base + firmaNombre, TamanoMaximoFirma);
    if (firmaLeida.estado != Lectura::Leido)
        return fallo(firmaNombre, motivoLectura(firmaLeida.estado, QStringLiteral("4 KiB")));
    const auto firma
        = QByteArray::fromBase64Encoding(firmaLeida.bytes.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!firma || firma.decoded.size() != common::SignatureBytes)
        return fallo(firmaNombre, QStringLiteral("no contiene una firma"));
    // The signature covers the bytes as they were read, and those same bytes are parsed below, so
    // the file is not read a second time in between.
    if (!common::verifyDetachedSignature(manifiestoLeido.bytes, firma.decoded, clave.decoded))
        return fallo(firmaNombre,
                     QStringLiteral("la firma del manifiesto no corresponde a la clave pública de "
                                    "esta instalación"));

    QString motivo;
    const std::optional<Manifiesto> manifiesto = leerManifiesto(manifiestoLeido.bytes, &motivo);
    if (!manifiesto)
        return fallo(manifiestoNombre, motivo);
    // The signature shows who made the manifest, not which update was asked for: a correctly
    // signed package of another update would pass without this comparison.
    if (manifiesto->id != id)
        return fallo(manifiestoNombre,
                     QStringLiteral("es de la actualización %1, no de la %2").arg(manifiesto->id).arg(id));

    // Every listed name, then every listed file.
    QSet<QString> listados;
    for (const EntradaManifiesto &entrada : manifiesto->ficheros) {
        if (!esNombreDePaquete(entrada.nombre))
            return fallo(
                manifiestoNombre,
                QStringLiteral("%1 no es un nombre de fichero del paquete").arg(comillas(entrada.nombre)));
        // Neither can be listed consistently: the manifest would have to contain its own hash, and
        // the signature is made from the finished manifest.
        if (entrada.nombre == manifiestoNombre || entrada.nombre == firmaNombre)
            return fallo(manifiestoNombre,
                         QStringLiteral("no puede listar %1").arg(comillas(entrada.nombre)));
        if (listados.contains(entrada.nombre))
            return fallo(manifiestoNombre,
                         QStringLiteral("lista %1 dos veces").arg(comillas(entrada.nombre)));
        listados.insert(entrada.nombre);
    }
    QByteArray setupBytes;
    qint64 total = 0;
    for (const EntradaManifiesto &entrada : manifiesto->ficheros)
        total += entrada.tamano;
    qint64 hechos = 0;
    // Takes the bytes added since the last call, not a running total, and keeps the sum across all
    // files.
    const auto sumar = [&](qint64 bytes) {
        hechos += bytes;
        if (avance)
            avance(hechos, total);
    };
    for (const EntradaManifiesto &entrada : manifiesto->ficheros) {
        const QString ruta = base + entrada.nombre;
        struct stat info
        {
        };
        // lstat does not follow links, so a link is refused as not being a normal file even when
        // its target has the right content.
        if (::lstat(QFile::encodeName(ruta).constData(), &info) != 0)
            return fallo(entrada.nombre,
                         errno == ENOENT ? QStringLiteral("falta") : QStringLiteral("no se puede leer"));
        if (!S_ISREG(info.st_mode))
            return fallo(entrada.nombre, QStringLiteral("no es un fichero normal"));
        const QString tamanos = QStringLiteral("mide %1 bytes y el manifiesto dice %2");
        // A wrong size is found here without hashing the file. The bytes really read are compared
        // again below, in case the file changed after this look at it.
        if (info.st_size != entrada.tamano)
            return fallo(entrada.nombre, tamanos.arg(qint64(info.st_size)).arg(entrada.tamano));
        QByteArray resumen;
        qint64 leidos = 0;
        if (entrada.nombre == setupNombre) {
            // Parsed from the very bytes whose hash is checked.
            const Lectura lectura = leerPequeno(ruta, TamanoMaximoManifiesto);
            if (lectura.estado != Lectura::Leido)
                return fallo(entrada.nombre, motivoLectura(lectura.estado, QStringLiteral("1 MiB")));
            setupBytes = lectura.bytes;
            resumen = common::sha256(setupBytes);
            leidos = setupBytes.size();
            sumar(leidos);
        } else {
            const std::optional<QByteArray> calculado = common::sha256OfFile(ruta, &leidos, sumar);
            if (!calculado)
                return fallo(entrada.nombre, QStringLiteral("no se puede leer"));
            resumen = *calculado;
        }
        if (leidos != entrada.tamano)
            return fallo(entrada.nombre, tamanos.arg(leidos).arg(entrada.tamano));
        if (resumen != entrada.sha256)
            return fallo(entrada.nombre, QStringLiteral("su contenido no coincide con el manifiesto"));
    }

    // Nothing else in the folder: no file, folder or link the manifest does not name.
    const QStringList presentes = QDir(base).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Hidden and System make the listing include dot files, broken links and special files, which
    // QDir otherwise leaves out. Sorting by name makes the first stray entry reported the same on
    // each run.
    for (const QString &nombre : presentes) {
        if (nombre != manifiestoNombre && nombre != firmaNombre && !listados.contains(nombre))
            return fallo(nombre, QStringLiteral("no figura en el manifiesto"));
    }

    // setup.ini.
    if (!listados.contains(setupNombre))
        return fallo(setupNombre, QStringLiteral("no figura en el manifiesto"));
    const std::optional<SetupPaquete> setup = leerSetup(setupBytes, &motivo);
    if (!setup)
        return fallo(setupNombre, motivo);
    if (setup->programa.isEmpty())
        return fallo(setupNombre, QStringLiteral("no indica el instalador ([inicio] programa)"));
    // The installer will be executed, so it has to be one of the files whose hash was checked;
    // setup.ini is listed too but is no program.
    if (!listados.contains(setup->programa) || setup->programa == setupNombre)
        return fallo(
            setupNombre,
            QStringLiteral("el instalador %1 no figura en el manifiesto").arg(comillas(setup->programa)));
    if (setup->ejecutable.isEmpty())
        return fallo(setupNombre,
                     QStringLiteral("no indica el ejecutable del programa ([inicio] ejecutable)"));
    // Only the form of the name is checked: ejecutable need not appear in the manifest or among
    // the destinations.
    if (!common::isSafeFileName(setup->ejecutable))
        return fallo(
            setupNombre,
            QStringLiteral("el ejecutable %1 no es un nombre de fichero").arg(comillas(setup->ejecutable)));
    if (setup->instalar.isEmpty())
        return fallo(setupNombre, QStringLiteral("no indica ningún fichero que instalar ([instalar])"));
    QSet<QString> instalados;
    QSet<QString> destinos;
    for (const LineaInstalar &linea : setup->instalar) {
        // leerSetup has refused repeated keys, so each file arrives here once and has a single
        // destination.
        if (!listados.contains(linea.fichero) || linea.fichero == setupNombre)
            return fallo(setupNombre,
                         QStringLiteral("%1 no figura en el manifiesto").arg(comillas(linea.fichero)));
        if (!esDestinoSeguro(linea.destino))
            return fallo(setupNombre,
                         QStringLiteral("el destino %1 de %2 no queda dentro de la carpeta de la instalación")
                             .arg(comillas(linea.destino), comillas(linea.fichero)));
        if (destinos.contains(linea.destino))
            return fallo(setupNombre,
                         QStringLiteral("el destino %1 aparece dos veces").arg(comillas(linea.destino)));
        destinos.insert(linea.destino);
        instalados.insert(linea.fichero);
    }
    // A destination that is also the folder of another one could never be written.
    for (const QString &destino : std::as_const(destinos)) {
        // Tries every leading folder of a destination: "a/b/c" looks up "a" and then "a/b". If "a"
        // is itself a destination, it would have to be a file and a folder at once.
        for (qsizetype barra = destino.indexOf(u'/'); barra >= 0; barra = destino.indexOf(u'/', barra + 1)) {
            if (destinos.contains(destino.left(barra)))
                return fallo(setupNombre,
                             QStringLiteral("el destino %1 es a la vez un fichero y una carpeta")
                                 .arg(comillas(destino.left(barra))));
        }
    }
    // The reverse check: a listed file with no destination is refused, save setup.ini and the
    // installer, which serve the installation itself. The installer may still have a destination
    // of its own.
    for (const EntradaManifiesto &entrada : manifiesto->ficheros) {
        if (entrada.nombre != setupNombre && entrada.nombre != setup->programa
            && !instalados.contains(entrada.nombre))
            return fallo(entrada.nombre,
                         QStringLiteral("figura en el manifiesto pero setup.ini no lo instala"));
    }

    // Callers get the parsed manifest and setup along with the verdict, so they need not read the
    // files again.
    ResultadoVerificacion bien;
    bien.valido = true;
    bien.manifiesto = *manifiesto;
    bien.setup = *setup;
    return bien;
}

// The key comes from the settings of the installation being updated, not from the package, which
// could otherwise vouch for itself.
QString clavePublicaInstalacion(const QString &carpetaInstalacion)
{
    return AjustesActualizacion::desde(common::InstallationSettings(carpetaInstalacion)).clavepublica;
}

// Verifies first and touches the mode only of a package that passed. If the permission cannot be
// given, the result is a refusal like any other, so callers have one case to handle.
ResultadoVerificacion PrepararInstalador(const QString &carpeta, qint64 id, const QString &clavePublica,
                                         const AvanceComprobacion &avance)
{
    ResultadoVerificacion resultado = VerificarPaquete(carpeta, id, clavePublica, avance);
    if (!resultado)
        return resultado;
    const QString ruta = QFileInfo(carpeta).absoluteFilePath() + u'/' + resultado.setup.programa;
    const int fd = ::open(QFile::encodeName(ruta).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info
    {
    };
    // fchmod works on the open descriptor, so the mode goes to the file whose type was just
    // checked, whatever the path names by then.
    const bool bien = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fchmod(fd, 0755) == 0;
    // Saved before close, which may change errno.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!bien) {
        ResultadoVerificacion sinPermiso = fallo(
            resultado.setup.programa,
            QStringLiteral("no se le puede dar permiso de ejecución (%1)").arg(textoErrorSistema(error)));
        return sinPermiso;
    }
    return resultado;
}

QString textoDescargaNoValida(const QString &motivo)
{
    return QStringLiteral("La actualización descargada no es válida (") + motivo
        + QStringLiteral("): no se ha instalado nada. Inténtelo de nuevo más tarde.");
}

// Tells the user first and then deletes the package folder. A failed deletion is only logged,
// since the refusal itself stands either way.
void RechazarDescarga(const QString &carpeta, const QString &motivo)
{
    common::msgBox(textoDescargaNoValida(motivo), common::vbCritical);
    int error = 0;
    if (!eliminarArbol(carpeta, &error))
        qCWarning(lcPaquete).noquote() << QStringLiteral("the refused package %1 could not be deleted: %2")
                                              .arg(carpeta, textoErrorSistema(error));
}

// An empty answer means the refusal has already been shown and the folder's deletion tried, so the
// caller has nothing left to report. Otherwise the answer is the installer's absolute path, which
// stays right if the working directory changes.
QString AceptarDescarga(const QString &carpeta, qint64 id, const QString &clavePublica,
                        const AvanceComprobacion &avance)
{
    const ResultadoVerificacion resultado = PrepararInstalador(carpeta, id, clavePublica, avance);
    if (!resultado) {
        RechazarDescarga(carpeta, resultado.texto());
        return QString();
    }
    return QFileInfo(carpeta).absoluteFilePath() + u'/' + resultado.setup.programa;
}

// The program name is not included, although leerArgumentos expects it first: it reads the list as
// QCoreApplication::arguments() gives it.
QStringList argumentosInstalador(const QString &carpetaInstalacion, const QString &carpetaPaquete)
{
    return { QStringLiteral("--instalacion"), carpetaInstalacion, QStringLiteral("--paquete"),
             carpetaPaquete };
}

// An empty path is a success that removes nothing. errorNumero may be null; after a success it
// receives 0.
bool eliminarArbol(const QString &ruta, int *errorNumero)
{
    int error = 0;
    const bool bien = ruta.isEmpty() || eliminarRuta(QFile::encodeName(ruta), error);
    if (errorNumero)
        *errorNumero = error;
    return bien;
}

// Makes a text fit to show: control characters become their visible symbols, so a line break
// (U+000A) turns into U+240A and cannot split a message. A text longer than MaximoMostrado keeps
// half of that at each end, with an ellipsis between.
QString valorMostrado(const QString &texto)
{
    QString visible = texto;
    for (QChar &c : visible) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode()); // ␀ ... ␟
        else if (c.unicode() == 0x7f)
            c = QChar(0x2421); // ␡
    }
    if (visible.size() <= MaximoMostrado)
        return visible;
    qsizetype inicio = MaximoMostrado / 2;
    // A cut inside a surrogate pair would leave half a character. The left part then gives up its
    // last unit, and below the right part its first, so the result shrinks rather than grows.
    if (visible.at(inicio - 1).isHighSurrogate())
        --inicio;
    qsizetype fin = visible.size() - MaximoMostrado / 2;
    if (visible.at(fin).isLowSurrogate())
        ++fin;
    return visible.left(inicio) + u'…' + visible.mid(fin);
}

// Fixed Spanish wording for the errors file operations are likely to meet, so messages do not
// depend on the system's locale; any other number is shown as such.
QString textoErrorSistema(int errorNumero)
{
    switch (errorNumero) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permiso denegado");
    case ENOENT:
        return QStringLiteral("no existe");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("es una carpeta");
    case EEXIST:
        return QStringLiteral("ya existe");
    case ENOTEMPTY:
        return QStringLiteral("la carpeta no está vacía");
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("se ha agotado la cuota de disco");
    case EROFS:
        return QStringLiteral("el sistema de ficheros es de solo lectura");
    // open with O_NOFOLLOW, as used in this code, reports a symbolic link with this number.
    case ELOOP:
        return QStringLiteral("es un enlace simbólico");
    case EXDEV:
        return QStringLiteral("está en otro sistema de ficheros");
    case EBUSY:
        return QStringLiteral("está en uso");
    case EIO:
        return QStringLiteral("error de entrada o salida");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    default:
        break;
    }
    return QStringLiteral("error %1 del sistema").arg(errorNumero);
}

} // namespace vennickupdate
