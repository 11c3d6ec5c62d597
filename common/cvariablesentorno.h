#pragma once

#include "common/objectform.h"

#include <QString>

namespace common {

// The settings object: one per process, created by the start-up code right
// after the single-instance test. It reads and writes keys of the program's
// INI file, where "ERROR" stands for a key that is missing or empty, and
// gives the data root and a few folders.
//
// Every public member traps its own errors, shows its message and returns its
// fallback; the earlier form (tessaly, VennickUpdate) returns empty text
// without a message. A missing or unreadable INI file is no error: every key
// reads as "ERROR". Nothing is cached: each call reads the file anew.
// Why a file was refused or a write failed goes to the log (vennick.settings).
class CVariablesEntorno
{
public:
    explicit CVariablesEntorno(ObjectForm form = ObjectForm::Current);
    virtual ~CVariablesEntorno() = default;

    ObjectForm form() const { return m_form; }

    // Full path of the INI file that LeerClave and GuardarClave use; empty
    // until the start-up code sets it.
    QString FicheroINI;

    // Writes the key into FicheroINI (the file and its folder are created
    // when missing); a failed write is logged, the caller is not told.
    void GuardarClave(const QString &NombreSeccion, const QString &NombreClave, const QString &ValorClave);
    // The key's value (at most 349 characters), or "ERROR" when the file,
    // the section or the key is missing or the value is empty.
    QString LeerClave(const QString &NombreSeccion, const QString &NombreClave);
    // The data root: where the programs form the drive of the Windows folder
    // followed by "VennickData", this is the one data root of the suite
    // ($HOME/VennickData or the folder of VENNICK_DATA_ROOT).
    QString DirectorioAPPDATA();
    // Keys "vennickdata_path" and "nombreaplicacion" of section "config"
    // joined as <data root>/<application>/datos; a missing key contributes
    // "ERROR" ("ERROR/ERROR/datos").
    QString DirectorioDatosPrograma();
    // The Windows folder, which here is the home folder.
    QString DirectorioWindows();
    // The first three characters of a path (the drive root, as in "C:\");
    // "/" for an absolute path of this system.
    QString LetraUnidadPath(const QString &path);

protected:
    // The special-folder index list (0 to 39), 41 the Windows folder, every
    // other index (40, 42 and negative ones too) empty text. Protected so
    // that a derived class can reach the class's own meaning of the indices.
    QString GetSpecialFolderPath(int index);

    // One key into any INI file. False when it could not be written (the
    // file is then as it was); the reason goes to the log.
    bool EscribirINI(const QString &fichero, const QString &seccion, const QString &clave,
                     const QString &valor);

private:
    // One key of any INI file; porDefecto when the value is missing or empty,
    // and when the file is refused (the reason goes to the log).
    QString LeerINI(const QString &fichero, const QString &seccion, const QString &clave,
                    const QString &porDefecto = QString());

    ObjectForm m_form;
};

} // namespace common
