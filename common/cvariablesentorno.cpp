/*
 * Reads and writes keys of an INI file and gives the folders of the program, keeping errors away
 * from the caller. LeerClave and GuardarClave pass FicheroINI, which must be set before, to
 * LeerINI and EscribirINI, which log why a file operation failed. DirectorioDatosPrograma in turn
 * builds its path from two calls of LeerClave. In most members m_form decides what a thrown error
 * does: a message and a fallback, or silence.
 */
#include "common/cvariablesentorno.h"

#include "common/dataroot.h"
#include "common/drivetype.h"
#include "common/errortrap.h"
#include "common/inifile.h"
#include "common/specialfolders.h"

#include <QDir>
#include <QLoggingCategory>

namespace common {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "vennick.settings")

const QString errorValue = QStringLiteral("ERROR");

// The error trap of a member: the current form shows prefix + description and
// gives the fallback; the earlier form gives empty text without a message.
template<class F>
QString guarded(ObjectForm form, QStringView prefix, const QString &fallback, MessageIcon icon, F &&body)
{
    // In the earlier form the prefix, the fallback and the icon go unused: whatever is thrown
    // becomes empty text.
    if (isEarlierForm(form)) {
        try {
            return body();
        } catch (...) {
            return QString();
        }
    }
    return trappedWithPrefix(prefix, fallback, body, icon);
}

} // namespace

CVariablesEntorno::CVariablesEntorno(ObjectForm form)
    : m_form(form)
{ }

QString CVariablesEntorno::LeerINI(const QString &fichero, const QString &seccion, const QString &clave,
                                   const QString &porDefecto)
{
    const IniFile ini(fichero);
    // The default is empty here so that a missing key and an empty one look alike; porDefecto then
    // replaces both. The error is asked for only after the read.
    const QString value = ini.value(seccion, clave, QString(), IniFile::ReadBufferSize);
    if (!ini.lastError().isEmpty())
        qCWarning(lcSettings).noquote() << ini.lastError();
    return value.isEmpty() ? porDefecto : value;
}

bool CVariablesEntorno::EscribirINI(const QString &fichero, const QString &seccion, const QString &clave,
                                    const QString &valor)
{
    IniFile ini(fichero);
    if (ini.setValue(seccion, clave, valor))
        return true;
    // The three texts go into one arg call, which replaces all markers in a single pass, so a "%1"
    // inside a key name stays as it is. The value itself is not logged.
    qCWarning(lcSettings).noquote() << QStringLiteral("No se guarda la clave %1 de la sección %2: %3")
                                           .arg(clave, seccion, ini.lastError());
    return false;
}

void CVariablesEntorno::GuardarClave(const QString &NombreSeccion, const QString &NombreClave,
                                     const QString &ValorClave)
{
    // The answer of EscribirINI is dropped, so a failed write reaches only the log, and a message
    // appears only when something is thrown. The test of the form is repeated below because
    // guarded returns text and this body has none.
    auto body = [&] {
        EscribirINI(FicheroINI, NombreSeccion, NombreClave, ValorClave);
    };
    if (isEarlierForm(m_form)) {
        try {
            body();
        } catch (...) { }
        return;
    }
    trappedWithPrefix(u"Error en GuardarClave: ", body, MessageIcon::None);
}

QString CVariablesEntorno::LeerClave(const QString &NombreSeccion, const QString &NombreClave)
{
    // Two outcomes differ here: a value that cannot be found gives "ERROR" through LeerINI, while
    // a thrown error gives empty text in both forms.
    return guarded(m_form, u"Error en LeerClave: ", QString(), MessageIcon::None,
                   [&] { return LeerINI(FicheroINI, NombreSeccion, NombreClave, errorValue); });
}

// The fallback is built from the home folder alone, without VENNICK_DATA_ROOT, and serves only the
// current form when defaultDataRoot throws.
QString CVariablesEntorno::DirectorioAPPDATA()
{
    // The programs take the drive of the Windows folder (index 41) and append
    // "VennickData"; here that is the one data root.
    return guarded(m_form, u"Error DirectorioAPPDATA: ",
                   QString(QDir::homePath() + QStringLiteral("/VennickData")), MessageIcon::Critical,
                   [] { return defaultDataRoot(); });
}

QString CVariablesEntorno::DirectorioDatosPrograma()
{
    // LeerClave traps its own errors, so a failed read does not lead to the fallback below; it
    // leaves its part of the path empty. Values "/d" and "app" give "/d/app/datos".
    auto body = [&]() -> QString {
        return LeerClave(QStringLiteral("config"), QStringLiteral("vennickdata_path")) + u'/'
            + LeerClave(QStringLiteral("config"), QStringLiteral("nombreaplicacion"))
            + QStringLiteral("/datos");
    };
    return trappedWithPrefix(u"Error DirectorioDatosPrograma: ",
                             QString(QDir::homePath() + QStringLiteral("/VennickData")), body,
                             MessageIcon::Critical);
}

QString CVariablesEntorno::DirectorioWindows()
{
    return guarded(m_form, u"Error dir: ", QDir::homePath(), MessageIcon::Critical,
                   [] { return windowsFolder(); });
}

QString CVariablesEntorno::LetraUnidadPath(const QString &path)
{
    // The path is part of the prefix so that the message names it. The temporary text lives until
    // the call ends, long enough for the view that guarded takes.
    return guarded(m_form, QString(u"Error en LetraUnidadPath: '" + path + u"' ::"), QString(),
                   MessageIcon::Critical, [&] { return driveRootText(path); });
}

QString CVariablesEntorno::GetSpecialFolderPath(int index)
{
    // Both forms show this message.
    return trappedWithPrefix(
        u"Error en GetSpecialFolderPath:", QString(),
        [index] {
            // Index 41 is answered here and does not reach specialFolderPath.
            if (index == 41)
                return folderForCsidl(CsidlWindows);
            return specialFolderPath(index);
        },
        MessageIcon::Critical);
}

} // namespace common
