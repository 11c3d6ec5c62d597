/*
 * Reads the panel's settings through one shared object, variables, whose FicheroINI decides which
 * file LeerClave reads. LeerAjustes must run first: it takes the installation folder from the
 * panel INI and leaves variables on the program list. LeerNumeroProgramas then reads the button
 * count from that list and words the reason when it is unusable.
 */
#include "programs/pellora/panel.h"

#include <QDir>
#include <QFileInfo>

namespace pellora {

Panel::Panel()
    : programa(common::ObjectForm::Current)
    , variables(common::ObjectForm::Current)
{ }

QString Panel::ficheroIni()
{
    return variables.DirectorioAPPDATA() + QStringLiteral("/xel/") + programa.KeyPrograma;
}

QString Panel::ficheroLista() const
{
    // "ERROR" (no panel INI) names no folder, not one below the current one.
    if (!QDir::isAbsolutePath(programa.LocalPath))
        return QString();
    return QDir::cleanPath(programa.LocalPath) + u'/' + FicheroListaProgramas;
}

void Panel::LeerAjustes()
{
    extensionImagenes = QStringLiteral("jpg");
    programa.KeyPrograma = FicheroIniPanel.toString();
    // Needs KeyPrograma set above; the LocalPath read from this file in turn feeds ficheroLista()
    // below.
    variables.FicheroINI = ficheroIni();
    programa.LocalPath = variables.LeerClave(QStringLiteral("config"), QStringLiteral("path"));
    variables.FicheroINI = ficheroLista();
    direccionInicio = variables.LeerClave(QStringLiteral("General"), QStringLiteral("url"));
}

void Panel::LeerNumeroProgramas()
{
    const QString texto = variables.LeerClave(QStringLiteral("General"), QStringLiteral("programas"));
    numeroProgramas = numeroProgramasDe(texto);
    motivoSinBotones.clear();
    const QString lista = ficheroLista();
    const QString porQue = QStringLiteral("El panel no muestra ningún programa: ");
    // Tested from folder to file to key, so the message names the first thing missing.
    if (lista.isEmpty()) {
        motivoSinBotones = porQue
            + QStringLiteral("no se encuentra la carpeta de la instalación ([config] path en «")
            + ficheroIni() + QStringLiteral("»).");
    } else if (!QFileInfo(lista).isFile()) {
        motivoSinBotones = porQue + QStringLiteral("no se encuentra la lista de programas «") + lista
            + QStringLiteral("».");
    } else if (texto == u"ERROR") {
        motivoSinBotones = porQue + QStringLiteral("la lista de programas «") + lista
            + QStringLiteral("» no indica cuántos programas muestra ([General] programas).");
    } else if (numeroProgramas == 0 && texto.trimmed() != u"0") {
        // A plain "0" is a valid count and gives no message; "7" or "abc" also became 0 but are
        // reported here, cut to 40 characters.
        QString mostrado = texto.left(40);
        if (mostrado.size() < texto.size())
            mostrado += u'…';
        motivoSinBotones = porQue + QStringLiteral("la lista de programas «") + lista
            + QStringLiteral("» indica programas=«") + mostrado
            + QStringLiteral("» en [General], y debe ser un número entero de 0 a %1.").arg(MaxProgramas);
    }
}

int Panel::numeroProgramasDe(const QString &texto)
{
    bool ok = false;
    // " 3 " gives 3; "2.5", empty text or an overflow clears ok, and "5" fails the range check.
    const int numero = texto.trimmed().toInt(&ok);
    return ok && numero >= 0 && numero <= MaxProgramas ? numero : 0;
}

} // namespace pellora
