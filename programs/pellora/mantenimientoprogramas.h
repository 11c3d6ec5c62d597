#pragma once

#include <QString>
#include <QtGlobal>

namespace pellora {

class Panel;

// Where the newest installed version of a program of the list lies.
struct UbicacionPrograma
{
    // The version INI found below the data root; empty when none.
    QString ficheroIni;
    // Its [config] path and ejecutable, as read ("ERROR" for a missing key).
    QString carpeta;
    QString ejecutable;

    bool instalado() const { return !ficheroIni.isEmpty(); }
    // carpeta + "/" + ejecutable, unchecked; empty when not installed.
    QString ruta() const;
};

// Finds programs of the panel's program list: section "op" + number with
// desde and hasta (whole numbers of 16 bits) and sufijoini (a plain
// file-name prefix); the version INI is <data root>/xel/<sufijoini><v>.ini,
// the highest existing v from hasta down to desde.
class MantenimientoProgramas
{
public:
    explicit MantenimientoProgramas(Panel &panel);

    // The version INI of program numero, or empty: none in the range, hasta
    // below desde, or a section that cannot be used (desde or hasta missing
    // or not whole numbers of 16 bits, sufijoini empty or holding "/", "\",
    // "..", a wildcard or a control character): then no file is tried.
    QString FicheroVersionInstalada(qint16 numero);
    UbicacionPrograma Ubicacion(qint16 numero);
    // The full path of the newest installed version's executable, or "".
    QString RutaEjecutablePrograma(qint16 numero);

    // A 16-bit whole number from its text (blanks around allowed).
    static bool versionDe(const QString &texto, qint16 &version);
    static bool prefijoValido(const QString &prefijo);

private:
    Panel &m_panel;
};

} // namespace pellora
