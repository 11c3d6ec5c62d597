/*
 * Offers a Qt button widget through C entry points modelled on a COM in-process server. A caller
 * obtains the static factory table from DllGetClassObject and creates buttons or takes locks
 * through it; two shared counters, one for objects and one for locks, decide what DllCanUnloadNow
 * answers. Registration is a separate path: DllRegisterServer turns the library's own file path
 * into a flat list of registry values and writes them one by one, and DllUnregisterServer deletes
 * the top keys above those values.
 */
#include "controls/imagebutton/xelbotonocx2.h"

#include "common/cqueryreg.h"
#include "common/registrystore.h"
#include "controls/imagebutton/serverstate.h"
#include "controls/imagebutton/xelboton2.h"

#include <QApplication>
#include <QFileInfo>

#include <dlfcn.h>

#include <atomic>

namespace imagebutton {

namespace serverstate {

namespace {
std::atomic<int> g_objects { 0 };
std::atomic<int> g_locks { 0 };
} // namespace

void objectCreated()
{
    ++g_objects;
}

void objectDestroyed()
{
    --g_objects;
}

int liveObjects()
{
    return g_objects;
}

// With the count at 0 an unlock changes nothing. A count of -1 would make DllCanUnloadNow report
// the library as in use, since it tests for exactly 0.
void lock(bool on)
{
    if (on)
        ++g_locks;
    else if (g_locks > 0)
        --g_locks;
}

int locks()
{
    return g_locks;
}

} // namespace serverstate

namespace {

using namespace common::reg;

// The GUID or name texts that stand for one identifier.
bool sameId(const char *given, std::initializer_list<const char *> names)
{
    // A null identifier matches nothing, so createInstance, which accepts a null riid, has to test
    // for null before calling this.
    if (!given)
        return false;
    // Case and surrounding blanks are ignored, but the comparison is textual: a GUID without its
    // braces does not match.
    const QString text = QString::fromUtf8(given).trimmed();
    for (const char *name : names) {
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The out pointer is cleared before the other checks, so a refused call leaves null there and not
// a stale address.
XelHRESULT createInstance(void *parent, const char *riid, void **ppvObject)
{
    if (!ppvObject)
        return XEL_E_POINTER;
    *ppvObject = nullptr;
    if (riid
        && !sameId(riid,
                   { "IUnknown", XELBOTON_IID_IUNKNOWN, "IDispatch", "{00020400-0000-0000-C000-000000000046}",
                     "_XelBoton2", XELBOTON_IID_XELBOTON2 }))
        return XEL_E_NOINTERFACE;
    // Qt widgets need a QApplication; a plain QCoreApplication fails the cast and is refused too.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return XEL_E_UNEXPECTED;
    // Both conversions go through QWidget*: parent must have been a QWidget* when it became void*,
    // and the result must be cast back to QWidget*, not straight to XelBoton2*.
    QWidget *widget = new XelBoton2(static_cast<QWidget *>(parent));
    *ppvObject = widget;
    return XEL_S_OK;
}

XelHRESULT lockServer(int32_t fLock)
{
    serverstate::lock(fLock != 0);
    return XEL_S_OK;
}

const XelClassFactory g_factory
    = { sizeof(XelClassFactory), XELBOTON_PROGID, XELBOTON_CLSID, &createInstance, &lockServer };

// This shared library's own file.
QString libraryFile()
{
    // dladdr maps the address of a function in this library to the file it was loaded from. An
    // empty result tells DllRegisterServer to write nothing.
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&DllRegisterServer), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

// The terminating NUL is part of the stored data: "1.0" gives four bytes and an empty text gives
// one.
QByteArray textData(const QString &text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

struct RegistryEntry
{
    QString key; // below HKEY_CLASSES_ROOT
    QString name; // empty: the default value
    QString value;
};

// The top keys that the registration owns.
QStringList ownedKeys()
{
    const QString clsid = QStringLiteral(XELBOTON_CLSID);
    // A new top key in registryEntries() must be added here as well, or unregistering leaves it
    // behind.
    return { QStringLiteral(XELBOTON_PROGID), QStringLiteral("CLSID\\") + clsid,
             QStringLiteral("TypeLib\\") + QStringLiteral(XELBOTON_LIBID),
             QStringLiteral("Interface\\") + QStringLiteral(XELBOTON_IID_XELBOTON2),
             QStringLiteral("Interface\\") + QStringLiteral(XELBOTON_IID_EVENTS) };
}

// Gives 22 values: 14 for the class and the type library, then four for each of the two
// interfaces. Entries may share a key, as the two for InprocServer32 do.
QList<RegistryEntry> registryEntries(const QString &file)
{
    const QString progId = QStringLiteral(XELBOTON_PROGID);
    const QString clsidKey = QStringLiteral("CLSID\\") + QStringLiteral(XELBOTON_CLSID);
    const QString libId = QStringLiteral(XELBOTON_LIBID);
    const QString typeLibKey = QStringLiteral("TypeLib\\") + libId + QStringLiteral("\\1.0");
    const QString dispatchProxy = QStringLiteral("{00020424-0000-0000-C000-000000000046}");
    QList<RegistryEntry> entries {
        { progId, QString(), progId },
        { progId + QStringLiteral("\\Clsid"), QString(), QStringLiteral(XELBOTON_CLSID) },
        { clsidKey, QString(), progId },
        { clsidKey + QStringLiteral("\\InprocServer32"), QString(), file },
        { clsidKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
          QStringLiteral("Apartment") },
        { clsidKey + QStringLiteral("\\ProgID"), QString(), progId },
        { clsidKey + QStringLiteral("\\VERSION"), QString(), QStringLiteral("1.0") },
        { clsidKey + QStringLiteral("\\TypeLib"), QString(), libId },
        { clsidKey + QStringLiteral("\\Control"), QString(), QString() },
        { clsidKey + QStringLiteral("\\MiscStatus"), QString(), QStringLiteral("0") },
        { typeLibKey, QString(), QStringLiteral("xelBotonOCX2") },
        { typeLibKey + QStringLiteral("\\0\\win32"), QString(), file },
        { typeLibKey + QStringLiteral("\\FLAGS"), QString(), QStringLiteral("2") },
        { typeLibKey + QStringLiteral("\\HELPDIR"), QString(), QFileInfo(file).absolutePath() },
    };
    const QList<QPair<const char *, const char *>> interfaces { { XELBOTON_IID_XELBOTON2, "_XelBoton2" },
                                                                { XELBOTON_IID_EVENTS, "__XelBoton2" } };
    for (const auto &[iid, name] : interfaces) {
        const QString key = QStringLiteral("Interface\\") + QLatin1String(iid);
        entries.append({ key, QString(), QLatin1String(name) });
        entries.append({ key + QStringLiteral("\\ProxyStubClsid32"), QString(), dispatchProxy });
        entries.append({ key + QStringLiteral("\\TypeLib"), QString(), libId });
        entries.append(
            { key + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), QStringLiteral("1.0") });
    }
    return entries;
}

} // namespace

} // namespace imagebutton

using namespace imagebutton;

extern "C" XELBOTON_EXPORT XelHRESULT DllCanUnloadNow(void)
{
    return serverstate::liveObjects() == 0 && serverstate::locks() == 0 ? XEL_S_OK : XEL_S_FALSE;
}

// The class is checked before the interface, so an unknown class is reported even when riid is
// wrong as well. A null riid is refused here. The const_cast only fits the table into void**;
// callers must not write to it.
extern "C" XELBOTON_EXPORT XelHRESULT DllGetClassObject(const char *rclsid, const char *riid, void **ppv)
{
    if (!ppv)
        return XEL_E_POINTER;
    *ppv = nullptr;
    if (!sameId(rclsid, { XELBOTON_CLSID, XELBOTON_PROGID }))
        return XEL_CLASS_E_CLASSNOTAVAILABLE;
    if (!sameId(riid, { "IClassFactory", XELBOTON_IID_ICLASSFACTORY, "IUnknown", XELBOTON_IID_IUNKNOWN }))
        return XEL_E_NOINTERFACE;
    *ppv = const_cast<XelClassFactory *>(&g_factory);
    return XEL_S_OK;
}

// Stops at the first refused write; the values written before it stay in the store.
extern "C" XELBOTON_EXPORT XelHRESULT DllRegisterServer(void)
{
    const QString file = libraryFile();
    if (file.isEmpty())
        return XEL_SELFREG_E_CLASS;
    common::RegistryStore store;
    for (const RegistryEntry &entry : registryEntries(file)) {
        qint32 key = 0;
        if (store.createKey(HKEY_CLASSES_ROOT, entry.key, KEY_WRITE, key) != ERROR_SUCCESS)
            return XEL_SELFREG_E_CLASS;
        const qint32 rc = store.setValue(key, entry.name, REG_SZ, textData(entry.value));
        // Closed before rc is tested, so a failed write does not leave the key open.
        store.closeKey(key);
        if (rc != ERROR_SUCCESS)
            return XEL_SELFREG_E_CLASS;
    }
    return XEL_S_OK;
}

extern "C" XELBOTON_EXPORT XelHRESULT DllUnregisterServer(void)
{
    common::cQueryReg registry;
    XelHRESULT result = XEL_S_OK;
    // A key that cannot be deleted does not stop the loop; the remaining keys are still tried and
    // the failure is returned at the end.
    for (const QString &key : ownedKeys()) {
        const qint32 rc = registry.DeleteKey(key, QString(), HKEY_CLASSES_ROOT);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            result = XEL_SELFREG_E_CLASS;
    }
    return result;
}
