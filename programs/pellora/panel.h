#pragma once

#include "common/cvariablesentorno.h"
#include "common/omiprograma.h"

#include <QString>
#include <QStringView>

namespace pellora {

// The caption of the panel window, by which a second copy finds the first.
inline constexpr QStringView TituloPanel = u"Panel de Control Pellora de Vennick Kelvane";
// The panel's own settings file below the data root's "xel" folder.
inline constexpr QStringView FicheroIniPanel = u"pellora.ini";
// The program list below the installation folder.
inline constexpr QStringView FicheroListaProgramas = u"datoslocales/prog/prog.ini";
// The window has four program buttons, op(0) to op(3).
inline constexpr int MaxProgramas = 4;

// What the panel keeps for its whole run: the program object, the settings
// object (pointed at the program list once the start-up has read the
// installation folder), the start page address, the number of program
// buttons and the picture extension.
class Panel
{
public:
    Panel();

    common::OMiPrograma programa;
    common::CVariablesEntorno variables;
    // [General] url of the program list.
    QString direccionInicio;
    // [General] programas, decided by numeroProgramasDe.
    int numeroProgramas = 0;
    QString extensionImagenes = QStringLiteral("jpg");

    // The start-up's reading of the settings: KeyPrograma "pellora.ini", the
    // panel INI below the data root, LocalPath from its [config] path (the
    // text "ERROR" when missing, so that everything after points nowhere),
    // then the settings object on the program list for the rest of the run
    // and the start page address from it.
    void LeerAjustes();
    // [General] programas, read now (the start-up reads it once the window
    // shows); motivoSinBotones says why a list gives no button.
    void LeerNumeroProgramas();
    // Why the panel shows no program button: no installation folder, no
    // program list, or a [General] programas that is not 0 to 4; empty when
    // the list was read (also when it asks for none).
    QString motivoSinBotones;

    // <data root>/xel/pellora.ini
    QString ficheroIni();
    // <LocalPath>/datoslocales/prog/prog.ini; empty when LocalPath is not
    // an absolute folder ("ERROR").
    QString ficheroLista() const;

    // The count of program buttons from its text: a whole number from 0 to
    // 4; anything else (missing, "ERROR", not a whole number, out of range)
    // gives 0, no button.
    static int numeroProgramasDe(const QString &texto);
};

} // namespace pellora
