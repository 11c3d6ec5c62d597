#pragma once

#include "common/programcontext.h"

#include <QString>
#include <QStringView>

namespace tessaly {

// The settings file beside each copy of the connection manager: [config]
// keyprograma names the INI of the program that copy serves.
inline constexpr QStringView FicheroApp = u"app.ini";

// What the connection manager's start-up leaves for its windows: the
// program-wide objects (the program object in tessaly's form, with LocalPath
// the served program's installation folder; the settings object bound to
// the served program's INI; nobody signed in) and Module1's variables.
class Module1
{
public:
    Module1();

    common::ProgramContext &contexto() { return m_contexto; }
    common::OMiPrograma &programa() { return m_contexto.programa(); }
    common::CVariablesEntorno &variables() { return m_contexto.variablesEntorno(); }

    // [config] path of the served program's INI, as read ("ERROR" when
    // missing): the folder its executable is started from.
    QString PathPrograma;
    // The editor may create the database / change the server: off until the
    // main window reads the installation settings.
    bool CrearDB = false;
    bool CambiarServidor = false;

    // The start-up's reading, steps 1 to 7: app.ini in carpetaEjecutable (the
    // copy's own folder), its [config] keyprograma, the settings object bound
    // to <data root>/xel/<keyprograma>, its [config] path into PathPrograma
    // and LocalPath. A keyprograma that is not a plain file name counts as
    // missing ("ERROR"); nothing else is checked, so a missing file leaves
    // "ERROR" everywhere and the start-up goes on.
    void LeerArranque(const QString &carpetaEjecutable);
    // The served INI's file name as app.ini gives it (after the check above).
    QString KeyPrograma;

    // The installation settings [conexiones] creardb and cambiarservidor:
    // on only when exactly "1". The main window's load reads them.
    void LeerPermisos();

    // Copies origen over destino (replaced when it exists). False, with no
    // message, when the copy fails for any reason; a failed copy leaves
    // destino as it was.
    static bool CopiarFichero(const QString &origen, const QString &destino);

private:
    common::ProgramContext m_contexto;
};

} // namespace tessaly
