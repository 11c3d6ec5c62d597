#pragma once

#include "common/drivetype.h"
#include "common/objectform.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace common {

// Opens a document (a file, a folder or a web address) with the desktop's
// program for it; true when the hand-off succeeded. The default runs
// "xdg-open" with the path as its one argument and waits up to 3 s for its
// answer, letting events run.
using DocumentOpener = std::function<bool(const QString &document)>;
// Installs an opener (an empty one: back to the default) and returns the one
// installed before.
DocumentOpener setDocumentOpener(DocumentOpener opener);
bool openDocument(const QString &document);

// Ends the process at once with the given exit code, without unloading
// windows or closing connections. The default calls _exit.
using ProcessTerminator = std::function<void(int exitCode)>;
ProcessTerminator setProcessTerminator(ProcessTerminator terminator);

// The program object: one per process, created first of all. It carries the
// folders and names that the start-up code finds and the services about the
// computer and the process. Booleans are plain bool (True = -1 at the
// programs' database and INI boundaries only).
//
// The earlier form (tessaly, VennickUpdate) traps its errors without a
// message: Existefichero and Shell answer False, DirectorioSistema and
// LetraUnidadPath empty text; only GetSpecialFolderPath shows its message.
class OMiPrograma
{
public:
    explicit OMiPrograma(ObjectForm form = ObjectForm::Current);

    ObjectForm form() const { return m_form; }

    // Name of the application's folder below the data root.
    QString NombreAplicacion;
    // Installation folder, without a trailing "/".
    QString LocalPath;
    // File name of the program's INI file, without folder ("Halvex2011.ini").
    QString KeyPrograma;
    // Help-text editing mode for the rest of the run.
    bool EscribiendoAyuda = false;
    // Edition word of the installation, trimmed and in lower case.
    QString version;
    // Data folder of the application: the data root, "/" and NombreAplicacion.
    QString LocalPath_UAC;
    // The data root.
    QString VennickData_Path;

    // True when the shared library can be loaded (a name without folder is
    // searched as the loader does; "lib" and ".so" may be left out).
    bool ExisteComponente(const QString &nombrecomponente);
    // True when at least one file or folder matches; "*" and "?" are
    // wildcards in the last component, and "\" separates as "/" does.
    bool Existefichero(const QString &PathFichero);
    // The currency symbol of the program-wide locale setting; found once and
    // kept.
    QString SimboloMoneda();
    // The special-folder index list for 0 to 39; 40 the temporary folder with
    // a trailing "/"; 41 the templates folder; 42 the Windows folder (the
    // home folder); every other index empty text.
    QString GetSpecialFolderPath(int SFolder);
    // As GetSpecialFolderPath, and 43 = VennickData_Path (empty text in the
    // updater's form).
    QString DirectorioSistema(int directorio);
    // Opens the document app, or starts app when it is a program, with the
    // parameters split as a command line does (never through a shell) and
    // "/" as the working folder. A document or program that does not exist
    // answers False. hwnd (the owner window) is accepted and ignored.
    bool Shell(const QString &app, qint64 hwnd, const QString &Parametros);
    // True when the environment variable VENNICK_DEPURACION is set to a
    // value other than "0" (a run inside the development environment).
    bool Depuracion() const;
    // The login name of the account that runs the program.
    QString Windows_NombreCuenta();
    // True when that account is root or a member of the group "sudo".
    bool Windows_UsuarioAdministrador();
    // Checks the account name and shows "Debes introducir un nombre de
    // cuenta válido" when it is blank or holds a double quote; grants nothing.
    void ConcederPermisosXel(const QString &NombreCuenta);
    // Deletes every file (not folder) that matches the path, wildcards
    // allowed. False when nothing matches or a file could not be deleted.
    bool BorrarFichero(const QString &path);
    // True when LocalPath lies on a removable, network, CD-ROM or RAM drive,
    // or when the drive type cannot be found.
    bool InstaladoEnUnidaddeRED();
    // True unless the path lies on a fixed or removable drive.
    bool EsUnidaddeRED(const QString &path);
    // True when a running program of the suite (this one included) has
    // registered a window with that title on its single-instance channel;
    // with Maximizar that program is asked to show itself maximised.
    bool MaximizarVentana(const QString &NombreVentana, bool Maximizar);
    // "05 de enero de 2009": day with two digits, the month name of the
    // program-wide locale setting, year with four digits. Empty for an
    // invalid date.
    QVariant FechaLarga(const QDate &Fecha);
    // Ends the own process at once with exit code 0; inside the development
    // environment the event loop is asked to quit instead.
    void KillPrograma();
    // The first three characters of a path; "/" for an absolute path.
    QString LetraUnidadPath(const QString &path);

    // Where the drive tests find the mounts (the running system by default).
    void setDriveTypeProbe(const DriveTypeProbe &probe) { m_driveProbe = probe; }
    const DriveTypeProbe &driveTypeProbe() const { return m_driveProbe; }

private:
    void CargarSimboloMoneda();
    QString CarpetaTemporal();

    ObjectForm m_form;
    QString m_simboloMoneda;
    DriveTypeProbe m_driveProbe;
};

// The break-even picture of a scenario in the per-user preview folder:
// LocalPath_UAC + "/preview/pm" + the scenario number, without extension.
// The report road deletes and inserts the pictures by this path.
QString breakEvenPicturePath(const OMiPrograma &programa, qint32 escenario);
// The same for the program object of the current program context.
QString breakEvenPicturePath(qint32 escenario);

} // namespace common
