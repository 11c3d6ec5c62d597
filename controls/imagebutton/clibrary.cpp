/*
 * Turns a library name into a Qt resource bundle and keeps it registered under a root that no
 * other object shares. setFilename drops the old bundle, resolves the name through bundleFileFor,
 * and sets m_hModule and m_bundleFile only once registration has succeeded. unload and the
 * destructor rely on that pair: a non-zero handle means there is something to unregister.
 */
#include "controls/imagebutton/clibrary.h"

#include "common/paths.h"
#include "common/vberror.h"
#include "controls/imagebutton/hostservices.h"
#include "controls/imagebutton/objecterrors.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <atomic>

namespace imagebutton {

namespace {

qint32 nextHandle()
{
    // Incrementing before returning makes the first handle 1, which leaves 0 free to mean "none".
    static std::atomic<qint32> last { 0 };
    return ++last;
}

} // namespace

cLibrary::~cLibrary()
{
    unload();
}

void cLibrary::unload()
{
    // Unregistering needs the same file and root that were registered, so it comes before the
    // members are cleared.
    if (m_hModule != 0)
        QResource::unregisterResource(m_bundleFile, resourceRoot(m_hModule));
    m_hModule = 0;
    m_bundleFile.clear();
    m_filename.clear();
}

void cLibrary::setFilename(const QString &sFileName)
{
    unload();
    m_filename = sFileName;
    if (sFileName.isEmpty())
        return;
    const QString path = bundleFileFor(sFileName);
    {
        // Opened only to obtain the system's error text, since registerResource returns just a
        // bool.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw common::VbError(ErrLibraryLoad, file.errorString());
    }
    const qint32 handle = nextHandle();
    if (!QResource::registerResource(path, resourceRoot(handle)))
        throw common::VbError(ErrLibraryLoad, QStringLiteral("Fichero de recursos no válido"));
    m_hModule = handle;
    m_bundleFile = path;
}

QString cLibrary::bundleFileFor(const QString &fileName)
{
    QString name = fileName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:\libs\Icons.DLL" gives folder "C:/libs" and file "Icons.rcc"; with no slash the index is
    // -1 and mid(0) takes the whole name.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash >= 0 ? name.left(slash) : QString();
    QString file = name.mid(slash + 1);
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    if (suffix == u"dll" || suffix == u"ocx")
        file = info.completeBaseName() + QStringLiteral(".rcc");
    else if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".rcc");

    if (name.startsWith(QLatin1Char('/')) && !folderPart.isEmpty())
        return common::findInstalledFile(folderPart, file);
    QString root = installationFolder();
    if (root.isEmpty())
        root = QStringLiteral(".");
    return common::findInstalledFile(root, folderPart + QLatin1Char('/') + file);
}

QString cLibrary::resourceRoot(qint32 hModule)
{
    return QStringLiteral("/xelbotonocx2/") + QString::number(hModule);
}

} // namespace imagebutton
