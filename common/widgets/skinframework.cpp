/*
 * Loads a style sheet named by a small description file and hands it to windows. The sheet text is
 * the only state: LoadSkin fills it, and while it is empty ApplyWindow does nothing.
 */
#include "common/widgets/skinframework.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "common/settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace common {

namespace {

// A style sheet is small; anything larger is not ours.
constexpr qint64 MaxSheetBytes = 1024 * 1024;

// A failed read and undecodable text both come back as an empty string, which the caller takes as
// no skin.
QString readText(const QString &path, qint64 limit)
{
    const SettingsFileRead read = readSettingsFile(path, limit);
    if (read.outcome != SettingsFileRead::Read)
        return QString();
    QString text;
    SettingsEncoding encoding;
    if (!decodeSettingsText(read.bytes, text, encoding))
        return QString();
    return text;
}

} // namespace

bool SkinFramework::LoadSkin(const QString &folder, const QString &descriptionFile)
{
    // Cleared before any check, so a failed load also drops the skin loaded earlier.
    m_styleSheet.clear();
    if (folder.isEmpty() || !isSafeFileName(descriptionFile))
        return false;
    const QString root = QDir::cleanPath(folder);
    const QString description = findInstalledFile(root, descriptionFile);
    if (!QFileInfo(description).isFile())
        return false;
    const IniFile ini(description);
    const QString sheetName = ini.value(u"Aspecto", u"HojaDeEstilo").trimmed();
    // The sheet's name comes from the description file, so it gets the same check as the name the
    // caller passed.
    if (!isSafeFileName(sheetName))
        return false;
    const QString sheet = findInstalledFile(root, sheetName);
    if (!QFileInfo(sheet).isFile())
        return false;
    m_styleSheet = readText(sheet, MaxSheetBytes);
    return loaded();
}

void SkinFramework::ApplyWindow(QWidget *window) const
{
    // Without a skin the window keeps whatever style sheet it already has, since setting an empty
    // one would erase it.
    if (window && loaded())
        window->setStyleSheet(m_styleSheet);
}

} // namespace common
