#include "programs/pellora/panel.h"

#include <QDir>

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
    variables.FicheroINI = ficheroIni();
    programa.LocalPath = variables.LeerClave(QStringLiteral("config"), QStringLiteral("path"));
    variables.FicheroINI = ficheroLista();
    direccionInicio = variables.LeerClave(QStringLiteral("General"), QStringLiteral("url"));
}

void Panel::LeerNumeroProgramas()
{
    numeroProgramas
        = numeroProgramasDe(variables.LeerClave(QStringLiteral("General"), QStringLiteral("programas")));
}

int Panel::numeroProgramasDe(const QString &texto)
{
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    return ok && numero >= 0 && numero <= MaxProgramas ? numero : 0;
}

} // namespace pellora
