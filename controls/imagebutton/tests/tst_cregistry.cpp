/*
 * Tests cRegistry against a registry kept in a scratch file, so no run sees another's data. Each
 * test sets the class, section and value keys on the object and then reads, writes, enumerates or
 * deletes through it. What was written is checked in the store underneath, by type code and raw
 * bytes, and values to be read are placed there the same way. Thus reading and writing are tested
 * apart from each other. The later tests cover error texts and the keys that make up a file
 * association.
 */
#include "common/registrystore.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "controls/imagebutton/cregistry.h"
#include "controls/imagebutton/objecterrors.h"

#include <QTest>

#include <memory>

using namespace imagebutton;
using namespace common::reg;

namespace {

const QString kSection = QStringLiteral("Software\\Vennick\\Pruebas");

} // namespace

class TestCRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void textTypeFromPercentSigns_data();
    void textTypeFromPercentSigns();
    void readByType_data();
    void readByType();
    void bigEndianReadAndWrittenBack();
    void missingValueGivesDefault();
    void writeRules_data();
    void writeRules();
    void keyErrors();
    void enumerations();
    void exeAssociation_data();
    void exeAssociation();
    void additionalAssociations();

private:
    // The raw value at the section: its type code and bytes.
    bool stored(const QString &section, const QString &name, qint32 &type, QByteArray &data);
    // Declared before the registry, which works on a file inside these folders and so has to be
    // destroyed first.
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    std::unique_ptr<cRegistry> m_registry;
};

// Runs before every test function and every data row, so each starts with an empty registry at
// HKEY_CURRENT_USER and the test section.
void TestCRegistry::init()
{
    m_scratch = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("cregistry"));
    m_registry = std::make_unique<cRegistry>(m_scratch->configDir() + QStringLiteral("/registro.ini"));
    m_registry->setClassKey(HKEY_CURRENT_USER);
    m_registry->setSectionKey(kSection);
}

void TestCRegistry::cleanup()
{
    // The registry goes before the folder that holds its file.
    m_registry.reset();
    m_scratch.reset();
}

// Looks under the registry object's current class key, so a test that changes the class key also
// changes where this reads. When the section cannot be opened, type and data keep the values the
// caller gave them.
bool TestCRegistry::stored(const QString &section, const QString &name, qint32 &type, QByteArray &data)
{
    common::RegistryStore &store = m_registry->store();
    qint32 key = 0;
    if (store.openKey(m_registry->ClassKey(), section, KEY_QUERY_VALUE, key) != ERROR_SUCCESS)
        return false;
    const bool found = store.queryValue(key, name, &type, &data) == ERROR_SUCCESS;
    // The key is closed whether or not the value was found.
    store.closeKey(key);
    return found;
}

// The stored type follows from the text and not from the type asked for: two percent signs with at
// least one character between them make it REG_EXPAND_SZ.
void TestCRegistry::textTypeFromPercentSigns_data()
{
    QTest::addColumn<qint32>("valueType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("storedType");
    QTest::newRow("two signs apart") << REG_SZ << QStringLiteral("%WINDIR%\\x") << REG_EXPAND_SZ;
    QTest::newRow("one character between") << REG_SZ << QStringLiteral("a%b%") << REG_EXPAND_SZ;
    QTest::newRow("one sign") << REG_SZ << QStringLiteral("100 %") << REG_SZ;
    QTest::newRow("two signs side by side") << REG_SZ << QStringLiteral("a %% b") << REG_SZ;
    // Asking for the expandable type does not help a text without a variable; it is stored as
    // REG_SZ.
    QTest::newRow("expand type asked, no variable") << REG_EXPAND_SZ << QStringLiteral("llano") << REG_SZ;
}

void TestCRegistry::textTypeFromPercentSigns()
{
    QFETCH(qint32, valueType);
    QFETCH(QString, text);
    QFETCH(qint32, storedType);
    m_registry->setValueKey(QStringLiteral("Texto"));
    m_registry->setValueType(valueType);
    m_registry->setValue(text);
    qint32 type = 0;
    QByteArray data;
    QVERIFY(stored(kSection, QStringLiteral("Texto"), type, data));
    QVERIFY2(type == storedType, qPrintable(QStringLiteral("%1 stored as type %2").arg(text).arg(type)));
    // Text is stored as UTF-8 with one closing zero byte.
    QCOMPARE(data, text.toUtf8() + QByteArray(1, '\0'));
}

void TestCRegistry::readByType_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVariant>("value");
    // The ñ takes two bytes in UTF-8, so three letters and the zero make five bytes.
    QTest::newRow("REG_SZ without its zero")
        << REG_SZ << QByteArray("año\0", 5) << QVariant(QStringLiteral("año"));
    // Only the last zero is dropped: five bytes give four characters, the separators after a and b
    // included.
    QTest::newRow("REG_MULTI_SZ keeps its separators")
        << REG_MULTI_SZ << QByteArray("a\0b\0\0", 5) << QVariant(QString::fromLatin1("a\0b\0", 4));
    // A variable that is set is replaced by its value, and one that is not set stays in the text
    // with its percent signs.
    QTest::newRow("REG_EXPAND_SZ expanded")
        << REG_EXPAND_SZ << QByteArray("%XELPRUEBA%\\x %NO_EXISTE_XEL%\0", 30)
        << QVariant(QStringLiteral("valor\\x %NO_EXISTE_XEL%"));
    // The lowest byte comes first: 0x0A is 10 and 0x01 counts 256, together 266.
    QTest::newRow("REG_DWORD little-endian")
        << REG_DWORD << QByteArray("\x0A\x01\x00\x00", 4) << QVariant(266);
    QTest::newRow("REG_BINARY as bytes")
        << REG_BINARY << QByteArray("\x01\xFF", 2) << QVariant(QByteArray("\x01\xFF", 2));
    QTest::newRow("unknown type as bytes") << 42 << QByteArray("xy", 2) << QVariant(QByteArray("xy"));
}

void TestCRegistry::readByType()
{
    QFETCH(qint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QVariant, value);
    // Set before the read, since the store holds the text unexpanded and the expansion happens in
    // Value().
    qputenv("XELPRUEBA", "valor");
    common::RegistryStore &store = m_registry->store();
    qint32 key = 0;
    QCOMPARE(store.createKey(HKEY_CURRENT_USER, kSection, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    // Written straight to the store, because cRegistry refuses to write some of these types,
    // REG_MULTI_SZ among them.
    QCOMPARE(store.setValue(key, QStringLiteral("Valor"), type, data), ERROR_SUCCESS);
    store.closeKey(key);

    m_registry->setValueKey(QStringLiteral("Valor"));
    // Cleared so that the type checked below can only come from the read. Value() must therefore
    // run before ValueType() is compared.
    m_registry->setValueType(0);
    const QVariant got = m_registry->Value();
    QCOMPARE(got, value);
    QCOMPARE(m_registry->ValueType(), type);
    qunsetenv("XELPRUEBA");
}

void TestCRegistry::bigEndianReadAndWrittenBack()
{
    common::RegistryStore &store = m_registry->store();
    qint32 key = 0;
    QCOMPARE(store.createKey(HKEY_CURRENT_USER, kSection, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    QCOMPARE(store.setValue(key, QStringLiteral("Grande"), REG_DWORD_BIG_ENDIAN,
                            QByteArray("\x00\x00\x01\x02", 4)),
             ERROR_SUCCESS);
    store.closeKey(key);

    m_registry->setValueKey(QStringLiteral("Grande"));
    // The highest byte comes first, so 00 00 01 02 is 256 + 2 = 258. Read the other way round it
    // would be 33619968.
    QCOMPARE(m_registry->Value(), QVariant(258));
    QCOMPARE(m_registry->ValueType(), REG_DWORD_BIG_ENDIAN);

    // Written back with type 5 it is an ordinary double word.
    m_registry->setValue(258);
    qint32 type = 0;
    QByteArray data;
    QVERIFY(stored(kSection, QStringLiteral("Grande"), type, data));
    QCOMPARE(type, REG_DWORD);
    // The same 258 with its lowest byte first: the bytes have changed order along with the type.
    QCOMPARE(data, QByteArray("\x02\x01\x00\x00", 4));
}

void TestCRegistry::missingValueGivesDefault()
{
    m_registry->setDefault(QStringLiteral("nada"));
    m_registry->setValueType(REG_BINARY);
    m_registry->setValueKey(QStringLiteral("NoEsta"));
    // The default comes back as it was set, a text even though the type is binary, and a failed
    // read leaves the value type alone.
    QCOMPARE(m_registry->Value(), QVariant(QStringLiteral("nada")));
    QCOMPARE(m_registry->ValueType(), REG_BINARY);
    // A missing section gives the default just as a missing value does, without an error.
    m_registry->setSectionKey(QStringLiteral("Software\\NoExiste"));
    QCOMPARE(m_registry->Value(), QVariant(QStringLiteral("nada")));
    QVERIFY(!m_registry->KeyExists());
}

// A value that does not suit its type either raises an error or is silently not written, depending
// on the type, so each row states both the error and the stored type.
void TestCRegistry::writeRules_data()
{
    QTest::addColumn<qint32>("valueType");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("error"); // 0: none
    QTest::addColumn<qint32>("storedType"); // 0: nothing stored
    QTest::newRow("binary from bytes")
        << REG_BINARY << QVariant(QByteArray("\x01\x02", 2)) << 0 << REG_BINARY;
    QTest::newRow("binary from text") << REG_BINARY << QVariant(QStringLiteral("01")) << ErrRegistry << 0;
    QTest::newRow("dword from a Long") << REG_DWORD << QVariant(qint32(7)) << 0 << REG_DWORD;
    // fromValue keeps the 16-bit type in the variant; a plain constructor call would widen it to
    // int.
    QTest::newRow("dword from an Integer") << REG_DWORD << QVariant::fromValue(qint16(7)) << 0 << REG_DWORD;
    // Only whole-number variants are written as a double word. Text and floating-point values are
    // skipped without an error, even when they hold a whole number.
    QTest::newRow("dword from text writes nothing") << REG_DWORD << QVariant(QStringLiteral("7")) << 0 << 0;
    QTest::newRow("dword from a Double writes nothing") << REG_DWORD << QVariant(7.0) << 0 << 0;
    QTest::newRow("multi-string type cannot be written")
        << REG_MULTI_SZ << QVariant(QStringLiteral("a")) << ErrRegistryWrite << 0;
}

void TestCRegistry::writeRules()
{
    QFETCH(qint32, valueType);
    QFETCH(QVariant, value);
    QFETCH(int, error);
    QFETCH(qint32, storedType);
    m_registry->setValueKey(QStringLiteral("Dato"));
    m_registry->setValueType(valueType);
    // Stays 0 when nothing is thrown, which matches the rows that expect no error.
    int raised = 0;
    QString description;
    try {
        m_registry->setValue(value);
    } catch (const common::VbError &e) {
        raised = e.number();
        description = e.description();
    }
    QCOMPARE(raised, error);
    // Only this error's text is compared. The number in it is HKEY_CURRENT_USER, 0x80000001, shown
    // as a signed 32-bit value.
    if (error == ErrRegistryWrite)
        QCOMPARE(description,
                 QStringLiteral("Failed to set registry value Key: '-2147483647',Section: '") + kSection
                     + QStringLiteral("',Key: 'Dato' to value: 'a'"));
    qint32 type = 0;
    QByteArray data;
    // Rows with stored type 0 expect the value to be absent; type then still holds its initial 0
    // and the next comparison passes too.
    QCOMPARE(stored(kSection, QStringLiteral("Dato"), type, data), storedType != 0);
    QCOMPARE(type, storedType);
}

void TestCRegistry::keyErrors()
{
    // Runs a call and gives "number description" of the error it raises, or empty text when it
    // raises none, so one comparison covers both parts.
    const auto errorOf = [](auto &&call) -> QString {
        try {
            call();
        } catch (const common::VbError &e) {
            return QString::number(e.number()) + QLatin1Char(' ') + e.description();
        }
        return QString();
    };
    m_registry->setSectionKey(QStringLiteral("Software\\Falta"));
    m_registry->setValueKey(QStringLiteral("v"));
    // The section does not exist yet, so the failure comes from opening the key. After CreateKey
    // the same call gets further and fails on the missing value, with a different text.
    QCOMPARE(errorOf([&] { m_registry->DeleteValue(); }),
             QStringLiteral(
                 "26001 Failed to open key '-2147483647',Section: 'Software\\Falta' for delete access"));
    QVERIFY(m_registry->CreateKey());
    QVERIFY(m_registry->KeyExists());
    QCOMPARE(errorOf([&] { m_registry->DeleteValue(); }),
             QStringLiteral(
                 "26001 Failed to delete registry Key: '-2147483647',Section: 'Software\\Falta',Key: 'v"));
    // Software still contains the Falta created above, and a key with a sub-key is not deleted.
    // Falta has none, so its own deletion succeeds afterwards.
    m_registry->setSectionKey(QStringLiteral("Software"));
    QCOMPARE(errorOf([&] { m_registry->DeleteKey(); }),
             QStringLiteral("26001 Failed to delete registry Key: '-2147483647',Section: 'Software"));
    m_registry->setSectionKey(QStringLiteral("Software\\Falta"));
    QVERIFY(m_registry->DeleteKey());
    QVERIFY(!m_registry->KeyExists());
    // Zero is no root key, so there is nothing under which the section could be created.
    m_registry->setClassKey(0);
    QCOMPARE(errorOf([&] { m_registry->CreateKey(); }),
             QStringLiteral("26001 Failed to create registry Key: 'Software\\Falta"));
}

void TestCRegistry::enumerations()
{
    m_registry->setValueType(REG_SZ);
    // Each value holds its own name as text; only the names matter here.
    for (const QString &name : { QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres") }) {
        m_registry->setValueKey(name);
        m_registry->setValue(name);
    }
    // Created as B, then a, so that the order expected below cannot be the order of creation.
    for (const QString &sub : { QStringLiteral("B"), QStringLiteral("a") }) {
        m_registry->setSectionKey(kSection + QLatin1Char('\\') + sub);
        m_registry->CreateKey();
    }
    m_registry->setSectionKey(kSection);
    // The old entry and the count of -1 must both be gone after the call, which shows that the
    // list is replaced and not extended.
    QStringList names { QStringLiteral("viejo") };
    qint32 count = -1;
    QVERIFY(m_registry->EnumerateValues(names, count));
    // Values come in the order they were written, whereas sub-sections come sorted without regard
    // to case, a before B.
    QCOMPARE(names, QStringList({ QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres") }));
    QCOMPARE(count, 3);
    QVERIFY(m_registry->EnumerateSections(names, count));
    QCOMPARE(names, QStringList({ QStringLiteral("a"), QStringLiteral("B") }));
    QCOMPARE(count, 2);

    m_registry->setSectionKey(QStringLiteral("Software\\NoExiste"));
    // A missing section is no failure: the call returns true, sets the count to 0 and empties the
    // list, which still held the two sections.
    QVERIFY(m_registry->EnumerateValues(names, count));
    QCOMPARE(count, 0);
    QVERIFY(names.isEmpty());
}

// Both paths must end up as the same quoted text: the first loses its blanks and gains quotes, the
// second keeps the pair it has. The index -1 means that no icon is registered.
void TestCRegistry::exeAssociation_data()
{
    QTest::addColumn<QString>("exePath");
    QTest::addColumn<qint32>("iconIndex");
    QTest::newRow("path without quotes, icon 0") << QStringLiteral("  /opt/vennick/halvex  ") << 0;
    QTest::newRow("path with its quotes, no icon") << QStringLiteral("\"/opt/vennick/halvex\"") << -1;
}

void TestCRegistry::exeAssociation()
{
    QFETCH(QString, exePath);
    QFETCH(qint32, iconIndex);
    // The empty texts ask for the default menu wording, such as "&Open". Of the optional verbs,
    // print and add are switched on and new is left off.
    m_registry->CreateEXEAssociation(exePath, QStringLiteral("Halvex.Informe"), QStringLiteral("Informe"),
                                     QStringLiteral("hvx"), QString(), true, QString(), false, QString(),
                                     true, QString(), iconIndex);
    // The call itself moves the class key away from the one set in init, and the lookups below
    // depend on that.
    QCOMPARE(m_registry->ClassKey(), HKEY_CLASSES_ROOT);
    const auto defaultOf = [this](const QString &section) -> QString {
        qint32 type = 0;
        QByteArray data;
        if (!stored(section, QString(), type, data))
            return QStringLiteral("<none>");
        return QString::number(type) + QLatin1Char(':') + QString::fromUtf8(data.chopped(1));
    };
    const QString exe = QStringLiteral("\"/opt/vennick/halvex\"");
    QCOMPARE(defaultOf(QStringLiteral(".hvx")), QStringLiteral("1:Halvex.Informe"));
    QCOMPARE(defaultOf(QStringLiteral("Halvex.Informe")), QStringLiteral("1:Informe"));
    QCOMPARE(defaultOf(QStringLiteral("Halvex.Informe\\shell\\open")), QStringLiteral("1:&Open"));
    // The command has a single percent sign, so it stays REG_SZ, type 1.
    QCOMPARE(defaultOf(QStringLiteral("Halvex.Informe\\shell\\open\\command")),
             QStringLiteral("1:") + exe + QStringLiteral(" \"%1\""));
    QCOMPARE(defaultOf(QStringLiteral("Halvex.Informe\\shell\\print\\command")),
             QStringLiteral("1:") + exe + QStringLiteral(" /p \"%1\""));
    // The default text for this verb is built with the file extension.
    QCOMPARE(defaultOf(QStringLiteral("Halvex.Informe\\shell\\add")), QStringLiteral("1:&Install hvx"));
    QCOMPARE(defaultOf(QStringLiteral("Halvex.Informe\\shell\\new")), QStringLiteral("<none>"));
    // The icon entry is the quoted program path followed by a comma and the index.
    QCOMPARE(defaultOf(QStringLiteral("Halvex.Informe\\DefaultIcon")),
             iconIndex < 0 ? QStringLiteral("<none>") : QStringLiteral("1:") + exe + QStringLiteral(",0"));
}

void TestCRegistry::additionalAssociations()
{
    m_registry->setClassKey(HKEY_CLASSES_ROOT);
    // Associations come in threes of verb, menu text and command, so four items cannot be divided
    // up and must be refused.
    const QVariantList four { QStringLiteral("ver"), QStringLiteral("&Ver"), QStringLiteral("x"),
                              QStringLiteral("y") };
    try {
        m_registry->CreateAdditionalEXEAssociations(QStringLiteral("Halvex.Informe"), four);
        // Reached only when the call accepted the list; QFAIL then ends the test.
        QFAIL("four items accepted");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), ErrRegistryParams);
    }
    m_registry->setSectionKey(QStringLiteral("Halvex.Informe"));
    // The refused call must not have created the class key, on which the next step relies.
    QVERIFY(!m_registry->KeyExists());

    const QVariantList verbs { QStringLiteral("ver"), QStringLiteral("&Ver"),
                               QStringLiteral("halvex /v \"%1\"") };
    // The list is valid this time, but no class of that name exists yet, which has an error number
    // of its own.
    try {
        m_registry->CreateAdditionalEXEAssociations(QStringLiteral("Halvex.Informe"), verbs);
        QFAIL("class not defined");
    } catch (const common::VbError &e) {
        QCOMPARE(e.number(), ErrRegistryNoClass);
        QCOMPARE(e.description(),
                 QStringLiteral("Error - attempt to create additional associations before class defined."));
    }
    // Defines the class with the optional arguments left at their defaults; the call refused above
    // must now succeed unchanged.
    m_registry->CreateEXEAssociation(QStringLiteral("halvex"), QStringLiteral("Halvex.Informe"),
                                     QStringLiteral("Informe"), QStringLiteral("hvx"));
    m_registry->CreateAdditionalEXEAssociations(QStringLiteral("Halvex.Informe"), verbs);
    qint32 type = 0;
    QByteArray data;
    QVERIFY(stored(QStringLiteral("Halvex.Informe\\shell\\ver"), QString(), type, data));
    // The menu text is the default value of the verb's key and the command that of its "command"
    // sub-key. The five bytes are "&Ver" and the closing zero.
    QCOMPARE(data, QByteArray("&Ver\0", 5));
    QVERIFY(stored(QStringLiteral("Halvex.Informe\\shell\\ver\\command"), QString(), type, data));
    QCOMPARE(QString::fromUtf8(data.chopped(1)), QStringLiteral("halvex /v \"%1\""));
}

VENNICK_TEST_MAIN(TestCRegistry)

#include "tst_cregistry.moc"
