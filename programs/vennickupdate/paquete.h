#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace vennickupdate {

// An update package is one flat folder (the download fetches files only):
//
//   setup.ini          [inicio] programa=<the installer's file name>
//                               ejecutable=<the served program's executable,
//                                           a file name in the installation folder>
//                      [instalar] <package file>=<path below the installation folder>
//                                 (one line per file to install)
//   vennick-instalar   the installer, copied into every package
//   <payload files>    the files that [instalar] names
//   manifiesto         a first line with the package's id, then one line per
//                      other file: "<SHA-256 in lower-case hex> <size in bytes> <name>"
//   manifiesto.firma   the Ed25519 detached signature of the manifest's bytes, Base64
//
// The manifest lists every file of the folder except itself and its
// signature; the signature's key is the installation setting
// [actualizaciones] clavepublica (Base64 of the 32-byte public key).

inline constexpr QStringView FicheroSetup = u"setup.ini";
inline constexpr QStringView FicheroManifiesto = u"manifiesto";
inline constexpr QStringView FicheroFirma = u"manifiesto.firma";
inline constexpr QStringView NombreInstalador = u"vennick-instalar";
// The manifest (and setup.ini) is read up to this size; a larger one is refused.
inline constexpr qint64 TamanoMaximoManifiesto = 1024 * 1024;

struct EntradaManifiesto
{
    QString nombre;
    qint64 tamano = 0;
    QByteArray sha256; // 32 bytes
};

struct Manifiesto
{
    qint64 id = 0;
    QList<EntradaManifiesto> ficheros;
};

// The manifest's bytes as they are signed.
QByteArray textoManifiesto(const Manifiesto &manifiesto);
// The manifest in those bytes (UTF-8, "\n" after every line); nullopt, with
// the reason in motivo, for anything else. Names are not judged here.
std::optional<Manifiesto> leerManifiesto(const QByteArray &texto, QString *motivo = nullptr);

struct LineaInstalar
{
    QString fichero; // the package file
    QString destino; // below the installation folder, "/" between folders
};

struct SetupPaquete
{
    QString programa;
    QString ejecutable;
    QList<LineaInstalar> instalar;
};

// setup.ini's bytes (UTF-8).
QByteArray textoSetup(const SetupPaquete &setup);
// setup.ini read from its bytes: "[section]" headers, "key=value" lines
// (blanks around both trimmed), ";" comments, "\n" or "\r\n". Names match
// exactly; a repeated key is refused (nullopt, reason in motivo), since
// quietly keeping one of two would install something else than the
// publisher listed. Other sections and keys are ignored.
std::optional<SetupPaquete> leerSetup(const QByteArray &texto, QString *motivo = nullptr);

// A name that a package file may have: a plain file name (common::isSafeFileName:
// no "/", "\", leading "." or control character) without "=", not starting
// with "[" or ";" and without blanks at either end, so that it reads back
// from setup.ini as written.
bool esNombreDePaquete(QStringView nombre);
// A destination: a relative path of plain names joined by "/" (no "..",
// ".", hidden or empty component, no "\" or control character), so that it
// stays inside the installation folder.
bool esDestinoSeguro(QStringView destino);

// The outcome of a package's check: valid, or the first failure (the file
// concerned, empty when none is, and the reason, in Spanish).
struct ResultadoVerificacion
{
    bool valido = false;
    QString fichero;
    QString motivo;
    // What was checked; complete only when valid.
    Manifiesto manifiesto;
    SetupPaquete setup;

    // "fichero: motivo", or the reason alone.
    QString texto() const;
    explicit operator bool() const { return valido; }
};

// Checks the package in carpeta against the update id and the public key
// (Base64 of 32 bytes), in this order: the key (an empty key refuses every
// package); the manifest (a regular file of at most 1 MiB) and its
// signature; the manifest's id; every name a plain package name, once; every
// listed file present, a regular file (no link), of its size and hash; no
// other file in the folder; setup.ini listed, naming a listed installer
// (programa) and the served executable (ejecutable); every [instalar] file
// listed and every destination safe and used once; every listed file other
// than setup.ini and the installer installed. setup.ini is parsed from the
// bytes whose hash was checked. Changes nothing.
// avance, when given, hears how far the hashing got: bytes hashed so far
// and the bytes the manifest lists.
using AvanceComprobacion = std::function<void(qint64 hechos, qint64 total)>;
ResultadoVerificacion VerificarPaquete(const QString &carpeta, qint64 id, const QString &clavePublica,
                                       const AvanceComprobacion &avance = {});

// The packages' public key of an installation: [actualizaciones] clavepublica
// of its own instalacion.ini. A user's override below the data root is not
// read: it would let anyone who can write his own settings choose the key
// with which an administrator's installer accepts packages.
QString clavePublicaInstalacion(const QString &carpetaInstalacion);

// Verifies the package and, only when it is valid, gives its installer
// (setup.ini's programa, and no other file) the mode 0755. The download
// writes files with mode 0600, so nothing downloaded can run unverified.
ResultadoVerificacion PrepararInstalador(const QString &carpeta, qint64 id, const QString &clavePublica,
                                         const AvanceComprobacion &avance = {});

// "La actualización descargada no es válida (<motivo>): no se ha instalado
// nada. Inténtelo de nuevo más tarde."
QString textoDescargaNoValida(const QString &motivo);

// The end of a bad, cut or incomplete download: the message above with the
// critical icon, then the package folder is deleted. Returns afterwards, so
// that the caller ends the updater; nothing is started and the installed
// program is untouched.
void RechazarDescarga(const QString &carpeta, const QString &motivo);

// The check before the installer starts: PrepararInstalador, and on a failure
// RechazarDescarga. The installer's full path when the package is valid,
// else empty text (the caller then ends).
QString AceptarDescarga(const QString &carpeta, qint64 id, const QString &clavePublica,
                        const AvanceComprobacion &avance = {});

// The installer's arguments: --instalacion <installation folder> --paquete <package folder>.
QStringList argumentosInstalador(const QString &carpetaInstalacion, const QString &carpetaPaquete);

// Deletes a file or a folder with everything below it. Symbolic links are
// removed, never followed; folders without write permission for their owner
// are opened up first. True when nothing is left; errorNumero receives the
// errno of the first failure.
bool eliminarArbol(const QString &ruta, int *errorNumero = nullptr);

// A value of a package, a path or a name as a message shows it: each
// control character (a NUL among them) as its visible sign, and a long one
// by its start and its end, MaximoMostrado characters in all, a surrogate
// pair never cut.
inline constexpr qsizetype MaximoMostrado = 200;
QString valorMostrado(const QString &texto);

// An errno value as a short Spanish text for the messages ("permiso denegado").
QString textoErrorSistema(int errorNumero);

} // namespace vennickupdate
