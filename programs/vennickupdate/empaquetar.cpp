// The packaging tool, for whoever publishes updates:
//
//   vennick-empaquetar --clave-nueva <file>
//       writes a new key pair: the secret key into <file> (mode 0600; an
//       existing file is never overwritten), the public key printed in Base64
//       on standard output, for [actualizaciones] clavepublica of instalacion.ini.
//
//   vennick-empaquetar --paquete <folder> --id <n> --clave <file> --ejecutable <name>
//                      [--instalador <file>] --instalar <file>=<destination>...
//       makes the package folder (new or empty): setup.ini, the installer,
//       each file to install, the manifest and its signature with the secret
//       key. <name> is the served program's executable in the installation
//       folder, whose version note the installer checks after installing.
//       The installer is vennick-instalar beside this tool unless
//       --instalador names it. The part after the last "=" of --instalar is
//       the destination below the installation folder; each file keeps its
//       own name in the package. The package is verified before the tool
//       ends; a package that fails is removed.
//
//   vennick-empaquetar --help
//       shows how the tool is used.
//
// Exit status: 0 done, 1 failed, 2 wrong command line. Messages, and the
// steps of a packaging as it goes, go to standard error.
#include "common/firmas.h"
#include "common/paths.h"
#include "common/sealing.h"
#include "programs/vennickupdate/paquete.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vennickupdate;

namespace {

// Marks a secret key file. claveNueva writes it and leerClave demands it, so changing it makes
// existing key files unusable.
const QByteArray PrefijoClave = QByteArrayLiteral("vnkfirma1:");

const char *const TextoAyuda
    = "vennick-empaquetar: prepara las actualizaciones que descarga Vennick Update.\n"
      "\n"
      "  vennick-empaquetar --clave-nueva <fichero>\n"
      "      Crea un par de claves de firma. La clave secreta se guarda en <fichero>\n"
      "      (modo 0600; un fichero que ya existe nunca se sobrescribe) y la clave\n"
      "      pública se escribe en la salida, para [actualizaciones] clavepublica de\n"
      "      instalacion.ini.\n"
      "\n"
      "  vennick-empaquetar --paquete <carpeta> --id <n> --clave <fichero>\n"
      "                     --ejecutable <nombre> [--instalador <fichero>]\n"
      "                     --instalar <fichero>=<destino>...\n"
      "      Prepara en <carpeta> (nueva o vacía) la actualización número <n>: copia el\n"
      "      instalador (vennick-instalar, junto a esta herramienta, salvo que\n"
      "      --instalador indique otro) y cada fichero que instalar, escribe setup.ini,\n"
      "      el manifiesto y su firma con la clave secreta de <fichero>, y comprueba el\n"
      "      paquete. <nombre> es el ejecutable del programa dentro de la carpeta de\n"
      "      la instalación; <destino>, el lugar de cada fichero dentro de ella. Los\n"
      "      pasos se muestran en la salida de errores mientras se hacen; un paquete\n"
      "      que no supera la comprobación se elimina.\n"
      "\n"
      "  vennick-empaquetar --help\n"
      "      Muestra esta ayuda.\n"
      "\n"
      "Estado de salida: 0 hecho, 1 fallo, 2 línea de órdenes incorrecta.";
// Upper limit for the size of a key file, tested before a buffer of that size is allocated.
constexpr qint64 TamanoMaximoClave = 4096;

QTextStream &errores()
{
    // One stream shared by avisar and fallar, made on first use. Both end their lines with
    // Qt::endl, which flushes, so each step shows up as it begins.
    static QTextStream flujo(stderr);
    return flujo;
}

// One step of a long packaging, so that whoever runs the tool sees it work.
void avisar(const QString &texto)
{
    errores() << "vennick-empaquetar: " << texto << Qt::endl;
}

// Hands back the exit status so that callers can print and return in one statement. The default 1
// stands for a failed operation; main passes 2 for a wrong command line.
int fallar(const QString &texto, int estado = 1)
{
    errores() << "vennick-empaquetar: " << texto << Qt::endl;
    return estado;
}

QString comillas(const QString &texto)
{
    return u'«' + texto + u'»';
}

// Stores the secret key first and prints the public key only when the file has been written,
// synced and closed, so a printed public key has its secret half on disk.
int claveNueva(const QString &fichero)
{
    std::optional<common::SigningKeyPair> par = common::newSigningKeyPair();
    if (!par)
        return fallar(QStringLiteral("no se puede usar la biblioteca de cifrado"));
    QByteArray texto = PrefijoClave + par->secretKey.toBase64() + '\n';
    common::wipeSecret(par->secretKey);
    // O_EXCL makes the existence test and the creation a single step, so no file that appears in
    // between can be overwritten.
    const int fd = ::open(QFile::encodeName(fichero).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved at once, because the calls that follow may change errno before the message is
        // built.
        const int error = errno;
        common::wipeSecret(texto);
        if (error == EEXIST)
            return fallar(comillas(fichero) + QStringLiteral(" ya existe: una clave nunca se sobrescribe"));
        return fallar(QStringLiteral("no se puede crear ") + comillas(fichero) + QStringLiteral(" (")
                      + textoErrorSistema(error) + u')');
    }
    // The chain stops at the first failure. fchmod gives exactly 0600 whatever the umask took away
    // at creation, a short write counts as a failure, and fsync comes last so that it covers all
    // the bytes.
    const bool bien = ::fchmod(fd, 0600) == 0
        && ::write(fd, texto.constData(), size_t(texto.size())) == texto.size() && ::fsync(fd) == 0;
    const int error = errno;
    common::wipeSecret(texto);
    // close comes first in the condition so that it runs in every case. On failure the partial
    // file is removed, which also lets the same command be repeated, since an existing file would
    // be refused.
    if (::close(fd) != 0 || !bien) {
        ::unlink(QFile::encodeName(fichero).constData());
        return fallar(QStringLiteral("no se puede escribir ") + comillas(fichero) + QStringLiteral(" (")
                      + textoErrorSistema(error) + u')');
    }
    QTextStream(stdout) << par->publicKey.toBase64() << Qt::endl;
    return 0;
}

// The secret key of the file; empty (after a message) when it cannot be used.
QByteArray leerClave(const QString &fichero)
{
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. O_NONBLOCK keeps the open
    // from waiting for a writer when the path is a FIFO, which the S_ISREG test then rejects.
    const int fd
        = ::open(QFile::encodeName(fichero).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fallar(QStringLiteral("no se puede abrir la clave ") + comillas(fichero) + QStringLiteral(" (")
               + textoErrorSistema(errno) + u')');
        return QByteArray();
    }
    struct stat info
    {
    };
    QByteArray texto;
    // The tests use the open descriptor, not the path, so they describe the very file that is read
    // below even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > TamanoMaximoClave) {
        ::close(fd);
        fallar(comillas(fichero) + QStringLiteral(" no es un fichero de clave"));
        return QByteArray();
    }
    // Any permission bit for group or others is enough to refuse the key: 0640 leaves 040 after
    // the mask, while 0600 and 0400 leave 0.
    if ((info.st_mode & 077) != 0) {
        ::close(fd);
        fallar(QStringLiteral("otros usuarios pueden leer la clave ") + comillas(fichero)
               + QStringLiteral(": debe tener el modo 0600"));
        return QByteArray();
    }
    texto.resize(qsizetype(info.st_size));
    const ssize_t leidos = ::read(fd, texto.data(), size_t(texto.size()));
    ::close(fd);
    QByteArray clave;
    // A short or failed read, or a missing prefix, leaves clave empty, and so does bad Base64. The
    // size test below turns all of these into the same message.
    if (leidos == texto.size() && texto.startsWith(PrefijoClave)) {
        // trimmed() drops the line end that claveNueva writes; with AbortOnBase64DecodingErrors it
        // would otherwise count as an invalid character.
        const auto decodificada = QByteArray::fromBase64Encoding(texto.mid(PrefijoClave.size()).trimmed(),
                                                                 QByteArray::AbortOnBase64DecodingErrors);
        if (decodificada)
            clave = decodificada.decoded;
    }
    common::wipeSecret(texto);
    // A damaged file: its key would sign, but no installation would accept it.
    const QByteArray prueba = common::signDetached("prueba", clave);
    // The size is tested before the public key is derived, so publicKeyOfSecret only receives a
    // key of the right length. The trial signature must then verify against the public half of
    // that same key.
    if (clave.size() != common::SignatureSecretKeyBytes
        || !common::verifyDetachedSignature("prueba", prueba, common::publicKeyOfSecret(clave))) {
        common::wipeSecret(clave);
        fallar(comillas(fichero) + QStringLiteral(" no es un fichero de clave"));
        return QByteArray();
    }
    return clave;
}

// Creates a new file only: NewOnly makes the open fail if the name is already taken. The flush
// brings out errors of buffered data here, where they can still be returned, instead of in the
// destructor.
bool escribirFichero(const QString &ruta, const QByteArray &bytes)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::WriteOnly | QIODevice::NewOnly) && fichero.write(bytes) == bytes.size()
        && fichero.flush();
}

// Mode 0644, set explicitly on the package files so that it depends neither on the umask nor on
// the modes of the source files.
constexpr QFile::Permissions PermisosPaquete
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// A packaging request that main has already checked. empaquetar joins these names to the package
// folder without testing them again, so any new way of filling it has to make the same checks.
struct Pedido
{
    QString carpeta;
    qint64 id = 0;
    QString clave;
    QString ejecutable;
    // Only says where to copy from; in the package the installer takes the name NombreInstalador,
    // whatever this file is called.
    QString instalador;
    // Source file and line of setup.ini.
    QList<QPair<QString, LineaInstalar>> ficheros;
};

// Builds the package in the order its parts depend on each other: the copies and setup.ini, then
// their digests in the manifest, then the signature over the manifest, and last a verification of
// the result. The folder must exist and be empty.
int empaquetar(const Pedido &pedido, bool carpetaNueva)
{
    QByteArray clave = leerClave(pedido.clave);
    if (clave.isEmpty())
        return 1;
    // Ends in a slash, so that file names can simply be appended to it.
    const QString base = QDir(pedido.carpeta).absolutePath() + u'/';
    // The way out for failures once the key is loaded: it wipes the key, removes what was made and
    // returns the exit status.
    auto abandonar = [&](const QString &texto) {
        common::wipeSecret(clave);
        if (carpetaNueva) {
            eliminarArbol(QDir(pedido.carpeta).absolutePath());
        } else {
            // A folder that was there before the run is kept and only emptied. That is right only
            // because main accepted it as empty, so its contents come from this run.
            for (const QString &nombre :
                 QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                eliminarArbol(base + nombre);
        }
        return fallar(texto);
    };

    SetupPaquete setup;
    setup.programa = NombreInstalador.toString();
    setup.ejecutable = pedido.ejecutable;
    // The files the manifest will list, in its order. The manifest and its signature stay out: a
    // manifest cannot hold its own digest, and the signature is made from the finished text.
    QStringList nombres { FicheroSetup.toString(), setup.programa };
    // QFile::copy does not overwrite, so a repeated name fails here. The permissions are set
    // afterwards because the copy takes over those of its source.
    auto copiar = [&](const QString &origen, const QString &nombre) {
        return QFile::copy(origen, base + nombre) && QFile::setPermissions(base + nombre, PermisosPaquete);
    };
    const qsizetype cuantos = pedido.ficheros.size();
    avisar(QStringLiteral("copiando el instalador"));
    if (!copiar(pedido.instalador, setup.programa))
        return abandonar(QStringLiteral("no se puede copiar el instalador ") + comillas(pedido.instalador));
    qsizetype copiados = 0;
    for (const auto &[origen, linea] : pedido.ficheros) {
        avisar(QStringLiteral("copiando %1 (%2 de %3)").arg(comillas(linea.fichero)).arg(++copiados).arg(cuantos));
        if (!copiar(origen, linea.fichero))
            return abandonar(QStringLiteral("no se puede copiar ") + comillas(origen));
        setup.instalar.append(linea);
        nombres.append(linea.fichero);
    }
    const QByteArray textoDeSetup = textoSetup(setup);
    // What the installer will read must be what was asked for.
    const std::optional<SetupPaquete> releido = leerSetup(textoDeSetup);
    // Equal sizes are required before the loop, which keeps the index of releido in range; the
    // loop then stops at the first line that differs.
    bool igual = releido && releido->programa == setup.programa && releido->ejecutable == setup.ejecutable
        && releido->instalar.size() == setup.instalar.size();
    for (qsizetype i = 0; igual && i < setup.instalar.size(); ++i)
        igual = releido->instalar.at(i).fichero == setup.instalar.at(i).fichero
            && releido->instalar.at(i).destino == setup.instalar.at(i).destino;
    if (!igual)
        return abandonar(QStringLiteral("setup.ini no se leería como se ha pedido"));
    if (!escribirFichero(base + FicheroSetup.toString(), textoDeSetup))
        return abandonar(QStringLiteral("no se puede escribir setup.ini"));
    QFile::setPermissions(base + FicheroSetup.toString(), PermisosPaquete);

    Manifiesto manifiesto;
    manifiesto.id = pedido.id;
    qsizetype resumidos = 0;
    for (const QString &nombre : std::as_const(nombres)) {
        avisar(QStringLiteral("calculando el resumen de %1 (%2 de %3)")
                   .arg(comillas(nombre))
                   .arg(++resumidos)
                   .arg(nombres.size()));
        EntradaManifiesto entrada;
        entrada.nombre = nombre;
        // The digest and the size are taken from the copy in the package, not from the source, so
        // the manifest describes the files that will be delivered even if a source changes during
        // the run.
        const std::optional<QByteArray> resumen = common::sha256OfFile(base + nombre, &entrada.tamano);
        if (!resumen)
            return abandonar(QStringLiteral("no se puede leer ") + comillas(nombre)
                             + QStringLiteral(" del paquete"));
        entrada.sha256 = *resumen;
        manifiesto.ficheros.append(entrada);
    }
    const QByteArray texto = textoManifiesto(manifiesto);
    // The signature covers these exact bytes, and the same texto is written to the manifest file.
    // Any change to the text between the two steps would make the signature invalid.
    const QByteArray firma = common::signDetached(texto, clave);
    // Derived before the key is wiped; the verification below needs the public half.
    const QByteArray publica = common::publicKeyOfSecret(clave);
    common::wipeSecret(clave);
    if (firma.isEmpty() || !escribirFichero(base + FicheroManifiesto.toString(), texto)
        || !escribirFichero(base + FicheroFirma.toString(), firma.toBase64() + '\n'))
        return abandonar(QStringLiteral("no se pueden escribir el manifiesto y su firma"));
    QFile::setPermissions(base + FicheroManifiesto.toString(), PermisosPaquete);
    QFile::setPermissions(base + FicheroFirma.toString(), PermisosPaquete);

    avisar(QStringLiteral("comprobando el paquete"));
    // Checks the files as they are on disk, with the requested number and the public key that
    // belongs to the signing key. A secret key that does not match the one configured in an
    // installation is therefore not noticed here.
    const ResultadoVerificacion verificado
        = VerificarPaquete(base, pedido.id, QString::fromLatin1(publica.toBase64()));
    if (!verificado)
        return abandonar(QStringLiteral("el paquete no supera su comprobación: ") + verificado.texto());
    // Only this result goes to standard output; the steps went to standard error, so the two can
    // be redirected apart.
    QTextStream(stdout) << QStringLiteral("Paquete %1: actualización %2, %3 ficheros que instalar.")
                               .arg(QDir(pedido.carpeta).absolutePath())
                               .arg(pedido.id)
                               .arg(setup.instalar.size())
                        << Qt::endl;
    return 0;
}

} // namespace

// Chooses between help, a new key and a packaging. For a packaging it tests all the arguments
// before it creates the folder, so a wrong command line leaves nothing behind on disk.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vennick-empaquetar"));

    QCommandLineParser parser;
    const QCommandLineOption claveNuevaOpcion(QStringLiteral("clave-nueva"), QString(),
                                              QStringLiteral("fichero"));
    const QCommandLineOption paqueteOpcion(QStringLiteral("paquete"), QString(), QStringLiteral("carpeta"));
    const QCommandLineOption idOpcion(QStringLiteral("id"), QString(), QStringLiteral("n"));
    const QCommandLineOption claveOpcion(QStringLiteral("clave"), QString(), QStringLiteral("fichero"));
    const QCommandLineOption ejecutableOpcion(QStringLiteral("ejecutable"), QString(),
                                              QStringLiteral("nombre"));
    const QCommandLineOption instaladorOpcion(QStringLiteral("instalador"), QString(),
                                              QStringLiteral("fichero"));
    const QCommandLineOption instalarOpcion(QStringLiteral("instalar"), QString(),
                                            QStringLiteral("fichero=destino"));
    const QCommandLineOption ayudaOpcion({ QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ayuda") },
                                         QString());
    parser.addOptions({ claveNuevaOpcion, paqueteOpcion, idOpcion, claveOpcion, ejecutableOpcion,
                        instaladorOpcion, instalarOpcion, ayudaOpcion });
    const QString uso = QStringLiteral(
        "uso: vennick-empaquetar --clave-nueva <fichero>\n"
        "     vennick-empaquetar --paquete <carpeta> --id <n> --clave <fichero> --ejecutable <nombre>\n"
        "                        [--instalador <fichero>] --instalar <fichero>=<destino>...\n"
        "     vennick-empaquetar --help");
    // parse() is used instead of process(), which would print its own error and end the program;
    // this way the tool keeps its own message and status 2.
    if (!parser.parse(app.arguments()) || !parser.positionalArguments().isEmpty())
        return fallar(QStringLiteral("argumentos no válidos\n") + uso, 2);
    if (parser.isSet(ayudaOpcion)) {
        QTextStream(stdout) << TextoAyuda << Qt::endl;
        return 0;
    }

    // True for an option given exactly once with a value that is not empty; "--id 5 --id 6" is
    // refused instead of one of the two being picked silently.
    auto unaVez = [&](const QCommandLineOption &opcion) {
        return parser.values(opcion).size() == 1 && !parser.value(opcion).isEmpty();
    };
    if (parser.isSet(claveNuevaOpcion)) {
        // optionNames lists the options found on the command line, so "--clave-nueva k --id 3"
        // gives two names and is refused.
        if (!unaVez(claveNuevaOpcion) || parser.optionNames().size() != 1)
            return fallar(QStringLiteral("--clave-nueva va sola\n") + uso, 2);
        return claveNueva(parser.value(claveNuevaOpcion));
    }
    for (const QCommandLineOption &opcion : { paqueteOpcion, idOpcion, claveOpcion, ejecutableOpcion }) {
        if (!unaVez(opcion))
            return fallar(QStringLiteral("falta --%1 (una vez)\n").arg(opcion.names().first()) + uso, 2);
    }
    // The installer may be left out but not repeated, and at least one file to install is
    // required.
    if (parser.values(instaladorOpcion).size() > 1 || parser.values(instalarOpcion).isEmpty())
        return fallar(QStringLiteral("argumentos no válidos\n") + uso, 2);

    Pedido pedido;
    pedido.carpeta = parser.value(paqueteOpcion);
    pedido.clave = parser.value(claveOpcion);
    pedido.ejecutable = parser.value(ejecutableOpcion);
    bool numero = false;
    const QString id = parser.value(idOpcion);
    pedido.id = id.toLongLong(&numero);
    // toLongLong accepts a leading plus sign, so it is refused separately. At most 18 characters
    // keeps the number below 10^18, well inside a qint64.
    if (!numero || pedido.id < 0 || id.size() > 18 || id.contains(u'+'))
        return fallar(QStringLiteral("--id no es un número de actualización: ") + id, 2);
    if (!common::isSafeFileName(pedido.ejecutable))
        return fallar(QStringLiteral("--ejecutable no es un nombre de fichero: ") + pedido.ejecutable, 2);
    pedido.instalador = parser.isSet(instaladorOpcion)
        ? parser.value(instaladorOpcion)
        : QCoreApplication::applicationDirPath() + u'/' + NombreInstalador.toString();
    if (!QFileInfo(pedido.instalador).isFile())
        return fallar(QStringLiteral("no se encuentra el instalador ") + comillas(pedido.instalador));

    // Names the package uses for its own files. All files lie side by side in one folder, so a
    // file to install with one of these names would collide with them.
    const QSet<QString> reservados { FicheroSetup.toString(), FicheroManifiesto.toString(),
                                     FicheroFirma.toString(), NombreInstalador.toString() };
    QSet<QString> nombres;
    QSet<QString> destinos;
    for (const QString &valor : parser.values(instalarOpcion)) {
        // "a=b.bin=bin/b.bin" splits into the source "a=b.bin" and the destination "bin/b.bin". A
        // result of -1 means there is no "=", and 0 means the source is empty; both are refused.
        const qsizetype igual = valor.lastIndexOf(u'=');
        if (igual <= 0)
            return fallar(QStringLiteral("--instalar espera <fichero>=<destino>: ") + valor, 2);
        const QString origen = valor.left(igual);
        LineaInstalar linea { QFileInfo(origen).fileName(), valor.mid(igual + 1) };
        if (!QFileInfo(origen).isFile())
            return fallar(QStringLiteral("no existe el fichero ") + comillas(origen));
        if (!esNombreDePaquete(linea.fichero) || reservados.contains(linea.fichero))
            return fallar(comillas(linea.fichero)
                              + QStringLiteral(" no puede ser el nombre de un fichero del paquete"),
                          2);
        // Sources from different folders can share a name: "x/lib.so" and "y/lib.so" would both
        // become "lib.so" in the package.
        if (nombres.contains(linea.fichero))
            return fallar(QStringLiteral("dos ficheros se llaman ") + comillas(linea.fichero), 2);
        if (!esDestinoSeguro(linea.destino))
            return fallar(QStringLiteral("el destino ") + comillas(linea.destino)
                              + QStringLiteral(" no queda dentro de la carpeta de la instalación"),
                          2);
        // Compares the destinations as they were typed, so two files asking for the same text are
        // refused before anything is copied.
        if (destinos.contains(linea.destino))
            return fallar(QStringLiteral("el destino ") + comillas(linea.destino)
                              + QStringLiteral(" aparece dos veces"),
                          2);
        nombres.insert(linea.fichero);
        destinos.insert(linea.destino);
        pedido.ficheros.append({ origen, linea });
    }

    const QFileInfo carpeta(pedido.carpeta);
    // Noted before mkpath creates the folder, because empaquetar needs it later to decide whether
    // a failure removes the whole folder or just its contents.
    const bool nueva = !carpeta.exists();
    if (nueva) {
        if (!QDir().mkpath(pedido.carpeta))
            return fallar(QStringLiteral("no se puede crear la carpeta ") + comillas(pedido.carpeta));
    } else if (!carpeta.isDir()
               || !QDir(pedido.carpeta)
                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                       .isEmpty()) {
        // Hidden and system entries count as contents too, so a folder holding a single dot file
        // is refused. The cleanup after a failed packaging depends on this test.
        return fallar(QStringLiteral("la carpeta ") + comillas(pedido.carpeta)
                      + QStringLiteral(" ya existe y no está vacía"));
    }
    return empaquetar(pedido, nueva);
}
