/*
 * Exercises the button library the way a host does: the entry points are resolved by name from the
 * loaded file, a class factory is requested, and the widget it makes is driven through QWidget and
 * its meta-object. initTestCase fills the function pointers the other tests call; Qt Test runs it
 * first and skips the rest if it fails. The count of live buttons and locks belongs to the one
 * loaded library and carries over between tests, so a test must leave neither behind. Registration
 * is written, read back through cQueryReg and removed again.
 */
#include "common/cqueryreg.h"
#include "common/tests/support/widgetsmain.h"
#include "controls/imagebutton/xelbotonocx2.h"

#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace common::reg;

// The library as a host that does not link it sees it: loaded by its path,
// used through its four entry points and the widget's meta-object.
class TestXelBotonLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void classObject_data();
    void classObject();
    void factoryCreatesButton();
    void canUnloadFollowsObjectsAndLocks();
    void registerAndUnregister();

private:
    QLibrary m_library { QStringLiteral(XELBOTON_LIBRARY_PATH) };
    XelDllCanUnloadNowFn m_canUnload = nullptr;
    XelDllGetClassObjectFn m_getClassObject = nullptr;
    XelDllRegisterServerFn m_register = nullptr;
    XelDllUnregisterServerFn m_unregister = nullptr;
};

void TestXelBotonLibrary::initTestCase()
{
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_canUnload = reinterpret_cast<XelDllCanUnloadNowFn>(m_library.resolve("DllCanUnloadNow"));
    m_getClassObject = reinterpret_cast<XelDllGetClassObjectFn>(m_library.resolve("DllGetClassObject"));
    m_register = reinterpret_cast<XelDllRegisterServerFn>(m_library.resolve("DllRegisterServer"));
    m_unregister = reinterpret_cast<XelDllUnregisterServerFn>(m_library.resolve("DllUnregisterServer"));
    // resolve gives null for a name the library does not export. Checking the pointers together
    // here lets the tests call them without checks of their own.
    QVERIFY(m_canUnload && m_getClassObject && m_register && m_unregister);
}

// In each of the two failing rows the other argument is valid, so the code returned can only stem
// from the argument under test.
void TestXelBotonLibrary::classObject_data()
{
    QTest::addColumn<QByteArray>("clsid");
    QTest::addColumn<QByteArray>("iid");
    QTest::addColumn<qint32>("result");
    QTest::newRow("by class id") << QByteArray(XELBOTON_CLSID) << QByteArray("IClassFactory") << XEL_S_OK;
    QTest::newRow("class id in lower case, factory GUID")
        << QByteArray(XELBOTON_CLSID).toLower() << QByteArray(XELBOTON_IID_ICLASSFACTORY) << XEL_S_OK;
    QTest::newRow("by name") << QByteArray(XELBOTON_PROGID) << QByteArray("IUnknown") << XEL_S_OK;
    QTest::newRow("unknown class") << QByteArray("xelBotonOCX.XelBoton") << QByteArray("IClassFactory")
                                   << XEL_CLASS_E_CLASSNOTAVAILABLE;
    QTest::newRow("unknown interface")
        << QByteArray(XELBOTON_PROGID) << QByteArray("IDispatch") << XEL_E_NOINTERFACE;
}

void TestXelBotonLibrary::classObject()
{
    QFETCH(QByteArray, clsid);
    QFETCH(QByteArray, iid);
    QFETCH(qint32, result);
    // A non-null start value shows that a refused request sets the pointer to null instead of
    // leaving it untouched.
    void *object = reinterpret_cast<void *>(1);
    QCOMPARE(m_getClassObject(clsid.constData(), iid.constData(), &object), result);
    QCOMPARE(object != nullptr, result == XEL_S_OK);
    if (object) {
        const auto *factory = static_cast<const XelClassFactory *>(object);
        // The factory arrives as a bare void pointer. Equal sizes show that test and library were
        // built with the same structure before its other members are used.
        QCOMPARE(factory->cbSize, uint32_t(sizeof(XelClassFactory)));
        QCOMPARE(QByteArray(factory->progId), QByteArray(XELBOTON_PROGID));
    }
    // Runs for every row, the unknown class and interface too, so a missing result pointer must
    // take precedence over those errors.
    QCOMPARE(m_getClassObject(clsid.constData(), iid.constData(), nullptr), XEL_E_POINTER);
}

void TestXelBotonLibrary::factoryCreatesButton()
{
    void *object = nullptr;
    QCOMPARE(m_getClassObject(XELBOTON_PROGID, "IClassFactory", &object), XEL_S_OK);
    const auto *factory = static_cast<const XelClassFactory *>(object);
    // Owns the created button as its Qt parent and deletes it at the end of the test, so the
    // unload test that follows starts with no button alive.
    QWidget parent;
    void *created = nullptr;
    QCOMPARE(factory->CreateInstance(&parent, "IPersist", &created), XEL_E_NOINTERFACE);
    QCOMPARE(factory->CreateInstance(&parent, "_XelBoton2", &created), XEL_S_OK);
    auto *button = static_cast<QWidget *>(created);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), &parent);
    QCOMPARE(QByteArray(button->metaObject()->className()), QByteArray("imagebutton::XelBoton2"));
    // The first size is 570 x 900 twips; at 15 twips to the pixel that is 38 x 60.
    QCOMPARE(button->size(), QSize(38, 60));

    // Late binding through the meta-object, as a host without the headers.
    QSignalSpy enter(button, SIGNAL(MouseEnter()));
    QVERIFY(QMetaObject::invokeMethod(button, "BotonOver"));
    // BotonOver raises the signal itself, so one call counts as one event without any pointer
    // movement.
    QCOMPARE(enter.count(), 1);
    QVERIFY(button->setProperty("KeyActions", true));
    QCOMPARE(button->property("KeyActions"), QVariant(true));
}

void TestXelBotonLibrary::canUnloadFollowsObjectsAndLocks()
{
    // Holds only if the buttons made by earlier tests are gone.
    QCOMPARE(m_canUnload(), XEL_S_OK);
    void *object = nullptr;
    QCOMPARE(m_getClassObject(XELBOTON_CLSID, "IClassFactory", &object), XEL_S_OK);
    const auto *factory = static_cast<const XelClassFactory *>(object);
    void *created = nullptr;
    QCOMPARE(factory->CreateInstance(nullptr, nullptr, &created), XEL_S_OK);
    // Created without a parent, the button belongs to nobody in Qt, so the test must delete it,
    // and can choose when.
    std::unique_ptr<QWidget> button(static_cast<QWidget *>(created));
    QCOMPARE(m_canUnload(), XEL_S_FALSE);
    QCOMPARE(factory->LockServer(1), XEL_S_OK);
    button.reset();
    // The button is gone by now, so the lock alone must keep the library loaded.
    QCOMPARE(m_canUnload(), XEL_S_FALSE);
    QCOMPARE(factory->LockServer(0), XEL_S_OK);
    QCOMPARE(m_canUnload(), XEL_S_OK);
}

void TestXelBotonLibrary::registerAndUnregister()
{
    testsupport::ScratchFolders scratch(QStringLiteral("registro"));
    const QString progId = QStringLiteral(XELBOTON_PROGID);
    const QString clsidKey = QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\") + QStringLiteral(XELBOTON_CLSID);
    QCOMPARE(m_register(), XEL_S_OK);
    {
        common::cQueryReg registry;
        QCOMPARE(registry.ClassCLSID(progId), QStringLiteral(XELBOTON_CLSID));
        QCOMPARE(registry.ClassTypeLib(progId), QStringLiteral(XELBOTON_LIBID));
        // The registered path has to be absolute, since a host reads it without knowing the folder
        // the library was registered from.
        QCOMPARE(registry.GetRegString(clsidKey + QStringLiteral("\\InprocServer32")),
                 QFileInfo(QStringLiteral(XELBOTON_LIBRARY_PATH)).absoluteFilePath());
        QCOMPARE(registry.GetRegString(clsidKey + QStringLiteral("\\ProgID")), progId);
        QCOMPARE(registry.GetRegString(QStringLiteral("HKEY_CLASSES_ROOT\\TypeLib\\")
                                       + QStringLiteral(XELBOTON_LIBID) + QStringLiteral("\\1.0")),
                 QStringLiteral("xelBotonOCX2"));
    }
    // Registering again rewrites the same keys.
    QCOMPARE(m_register(), XEL_S_OK);

    QCOMPARE(m_unregister(), XEL_S_OK);
    {
        common::cQueryReg registry;
        QCOMPARE(registry.ClassCLSID(progId), QString());
        QVERIFY(!registry.ExistKey(clsidKey));
        QVERIFY(!registry.ExistKey(QStringLiteral("HKEY_CLASSES_ROOT\\Interface\\")
                                   + QStringLiteral(XELBOTON_IID_XELBOTON2)));
        QVERIFY(!registry.ExistKey(QStringLiteral("HKEY_CLASSES_ROOT\\TypeLib\\")
                                   + QStringLiteral(XELBOTON_LIBID)));
    }
    // Removing keys that are already gone must still report success.
    QCOMPARE(m_unregister(), XEL_S_OK);
}

VENNICK_TEST_WIDGETS_MAIN(TestXelBotonLibrary)

#include "tst_xelbotonlibrary.moc"
