// The registry class over the suite's own key store: path splitting, value
// types and their type codes, keys and their deletion, enumeration, the
// association and icon keys, COM class removal, shell folders, key export,
// the wrappers' buffers and access rights, and the store file itself.
#include "common/cqueryreg.h"
#include "common/registrystore.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "common/vberror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

using namespace common;
using namespace common::reg;

namespace {

// Result of one raw lookup. The defaults stand for not found: when the key or the value is
// missing, found stays false, type 0 and data empty, so a test can compare the fields without
// handling an error code.
struct Stored
{
    bool found = false;
    qint32 type = 0;
    QByteArray data;
};

// Reads through the store and not through cQueryReg, so a test sees the type code and bytes as
// held, before any conversion by GetReg. A missing key and a missing value give the same answer,
// found false; a handle that was opened is closed before returning.
Stored stored(RegistryStore &store, qint32 root, const QString &path, const QString &name)
{
    Stored s;
    qint32 key = 0;
    if (store.openKey(root, path, KEY_READ, key) != ERROR_SUCCESS)
        return s;
    s.found = store.queryValue(key, name, &s.type, &s.data) == ERROR_SUCCESS;
    store.closeKey(key);
    return s;
}

// Opening for reading is the test of existence. It goes to the store given, so it also serves for
// a store without a cQueryReg around it, such as the exported copy in regSaveKeyWritesSubtree.
bool keyExists(RegistryStore &store, qint32 root, const QString &path)
{
    qint32 key = 0;
    if (store.openKey(root, path, KEY_READ, key) != ERROR_SUCCESS)
        return false;
    store.closeKey(key);
    return true;
}

// Writes a raw value, creating its key.
void put(RegistryStore &store, qint32 root, const QString &path, const QString &name, qint32 type,
         const QByteArray &data)
{
    // createKey also opens a key that is already there, so several calls can fill one key in turn.
    // A failed QCOMPARE returns from this helper alone: the test is marked as failed but its next
    // line still runs.
    qint32 key = 0;
    QCOMPARE(store.createKey(root, path, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    QCOMPARE(store.setValue(key, name, type, data), ERROR_SUCCESS);
    store.closeKey(key);
}

// The form in which string values are held: UTF-8 plus one zero byte. "último" becomes 8 bytes:
// two for the ú, five for the other letters and one for the zero.
QByteArray sz(const QString &text)
{
    return text.toUtf8() + QByteArray(1, '\0');
}

// WriteOnly truncates, so an existing file is replaced and not overlaid. The bytes are on disk
// when the call returns, because the QFile closes in its destructor; stores that read the file
// afterwards depend on that.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A store file holding one key `depth` keys below HKEY_CURRENT_USER, each
// named `name`, with one value.
QByteArray nestedFile(int depth, const QString &name)
{
    // With depth 2 and name "k" the result is [HKEY_CURRENT_USER\k\k] and the line "v"=1:"hondo".
    // The parents get no header of their own, and the closing quote stands for the terminating
    // zero, so the value reads back as sz("hondo").
    QByteArray out = "[HKEY_CURRENT_USER";
    const QByteArray step = '\\' + name.toUtf8();
    out.reserve(out.size() + step.size() * depth + 32);
    for (int i = 0; i < depth; ++i)
        out += step;
    return out + "]\n\"v\"=1:\"hondo\"\n";
}

// A file that cannot be opened gives the same empty array as an empty file, so the result says
// something only when compared with content that is not empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Owner, group and other bits of a file's mode.
QFile::Permissions modeOf(const QString &path)
{
    // The mask leaves out the 0x0700 bits, where Qt reports the rights of the current user. Those
    // repeat the owner's bits when the owner runs the test, and a comparison with ReadOwner |
    // WriteOwner would then fail.
    return QFileInfo(path).permissions() & QFile::Permissions(0x7077);
}

// Text for failure messages that shows the type as well as the value: an int 10 gives "int 10",
// the bytes 0A FF give "bytes 0a ff". An invalid variant is named Empty, so it cannot be mistaken
// for empty text.
QString describe(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("Empty");
    if (v.metaType().id() == QMetaType::QByteArray)
        return QStringLiteral("bytes ") + QString::fromLatin1(v.toByteArray().toHex(' '));
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.typeName()), v.toString());
}

// Turns a thrown VbError into its number so that it can be compared; 0 means the call ended
// without one. Exceptions of other types pass through to the test framework.
int vbErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const VbError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

// Each slot with a twin ending in _data runs once per row of that twin, and QFETCH must name the
// columns exactly as the twin added them. Every test makes its ScratchFolders before its first
// registry object, so the default store file lies in those folders and starts out missing. No test
// builds on what another one wrote.
class TestRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsRootOfPath_data();
    void splitsRootOfPath();
    void keyNamesIgnoreCase();
    void setRegStoresTypeAndBytes_data();
    void setRegStoresTypeAndBytes();
    void setRegConversionErrorsReachCaller_data();
    void setRegConversionErrorsReachCaller();
    void getRegReadsByType_data();
    void getRegReadsByType();
    void typedReadersKeepToTheirType_data();
    void typedReadersKeepToTheirType();
    void binaryReadWritesBackExactly();
    void missingKeyOrValueAnswers();
    void createAndExistKeyDefaults();
    void deleteKeyTakesSubKeys();
    void deleteValueWithEmptyNameDoesNothing();
    void enumKeysInNameOrder();
    void enumValuesListsPairs();
    void enumValuesByType_data();
    void enumValuesByType();
    void wrappersFollowBufferRules();
    void openKeysKeepTheirRights();
    void associationKeys();
    void iconKeys();
    void unRegister_data();
    void unRegister();
    void shellFoldersFromStore();
    void shellFoldersDuplicateNameFails();
    void regSaveKeyWritesSubtree();
    void storePersistsAcrossObjects();
    void storeFileRoundTripsTrickyValues_data();
    void storeFileRoundTripsTrickyValues();
    void storeReadsHandWrittenFile();
    void unreadableStoreRefusesWrites();
    void hostileStoreFileIsRefused_data();
    void hostileStoreFileIsRefused();
    void depthIsCapped();
    void writeThatWouldPassTheSizeLimitIsRefused();
    void writeKeepsTheFileEncoding_data();
    void writeKeepsTheFileEncoding();
    void windows1252FileRefusesWhatItCannotHold();
};

// hKey is the default root handed to the call, root the one the value must end up under, and below
// the path left once the root name is taken off.
void TestRegistry::splitsRootOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint32>("hKey");
    QTest::addColumn<qint32>("root");
    QTest::addColumn<QString>("below");

    const QString key = QStringLiteral("Software\\Prueba");
    QTest::newRow("abbreviation HKLM")
        << "HKLM\\Software\\Prueba" << HKEY_CURRENT_USER << HKEY_LOCAL_MACHINE << key;
    QTest::newRow("root name HKEY_LOCAL_MACHINE")
        << "HKEY_LOCAL_MACHINE\\Software\\Prueba" << HKEY_CURRENT_USER << HKEY_LOCAL_MACHINE << key;
    // Outer blanks go first and then the closing backslash. If either stayed, the value would land
    // under a key with another name than the one in the column.
    QTest::newRow("blanks around and a trailing backslash")
        << "  HKEY_LOCAL_MACHINE\\Software\\Prueba\\  " << HKEY_CURRENT_USER << HKEY_LOCAL_MACHINE << key;
    // The abbreviations are matched in exact case. "hklm" is therefore an ordinary key name, and
    // the whole path goes below the default root.
    QTest::newRow("lower-case abbreviation stays in the path")
        << "hklm\\Software\\Prueba" << HKEY_CURRENT_USER << HKEY_CURRENT_USER << "hklm\\Software\\Prueba";
    QTest::newRow("root name alone is the root")
        << "HKEY_LOCAL_MACHINE" << HKEY_CURRENT_USER << HKEY_LOCAL_MACHINE << QString();
    QTest::newRow("no root: default root") << key << HKEY_USERS << HKEY_USERS << key;
    // A default that is none of the known roots, be it 0 or 12345, ends at the classes root and
    // gives no error.
    QTest::newRow("no root, default 0: classes root") << key << 0 << HKEY_CLASSES_ROOT << key;
    QTest::newRow("no root, unknown default: classes root") << key << 12345 << HKEY_CLASSES_ROOT << key;
    QTest::newRow("abbreviation HKU")
        << "HKU\\.Default\\X" << HKEY_CURRENT_USER << HKEY_USERS << ".Default\\X";
    QTest::newRow("abbreviation HKCC") << "HKCC\\X" << HKEY_CURRENT_USER << HKEY_CURRENT_CONFIG << "X";
    // The HKEY_ prefix is enough for the first part to count as a root name. It is taken off the
    // path although it is unknown, so what is left is "X", and the default root passed in is not
    // used.
    QTest::newRow("unknown HKEY_ name: classes root")
        << "HKEY_NINGUNA\\X" << HKEY_CURRENT_USER << HKEY_CLASSES_ROOT << "X";
}

void TestRegistry::splitsRootOfPath()
{
    QFETCH(QString, path);
    QFETCH(qint32, hKey);
    QFETCH(qint32, root);
    QFETCH(QString, below);
    testsupport::ScratchFolders scratch;
    cQueryReg reg;

    // The write goes through the path splitting, the check below through the raw store at the
    // expected root. Reading back with GetReg alone would prove little, because it could split the
    // path wrongly in the same way.
    QCOMPARE(reg.SetReg(path, QStringLiteral("marca"), QStringLiteral("aquí"), hKey), ERROR_SUCCESS);
    const Stored s = stored(reg.store(), root, below, QStringLiteral("marca"));
    QVERIFY2(s.found,
             qPrintable(QStringLiteral("%1 (default %2) not written below %3\\%4")
                            .arg(path)
                            .arg(hKey)
                            .arg(RegistryStore::rootName(root), below)));
    // The same path and default root must lead the reader to the place the writer chose.
    QCOMPARE(reg.GetReg(path, QStringLiteral("marca"), hKey), QVariant(QStringLiteral("aquí")));
}

// Upper and lower case must match beyond ASCII too, for keys and for value names, hence the Ñ and
// Á in the paths.
void TestRegistry::keyNamesIgnoreCase()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    reg.SetReg(QStringLiteral("HKCU\\Software\\AÑO\\Ámbito"), QStringLiteral("Valor"), QStringLiteral("x"));

    QCOMPARE(reg.GetReg(QStringLiteral("HKCU\\SOFTWARE\\año\\ámbito"), QStringLiteral("VALOR")),
             QVariant(QStringLiteral("x")));
    // A second write under another spelling replaces the value and keeps
    // the first spelling of keys and value.
    reg.SetReg(QStringLiteral("HKCU\\software\\año\\ÁMBITO"), QStringLiteral("valor"), QStringLiteral("y"));
    QStringList names;
    QVERIFY(reg.EnumValues(names, QStringLiteral("HKCU\\Software\\Año\\Ámbito")));
    // The list opens with an empty element and the "(Default)" pair, whose second half is empty
    // because the key has no default value. The value follows once, with the name "Valor" from the
    // first write and the data "y" from the second.
    QCOMPARE(names, QStringList({ QString(), "(Default)", QString(), "Valor", "y" }));
    QStringList keys;
    QVERIFY(reg.EnumKeys(keys, QStringLiteral("HKCU\\Software")));
    // A single sub-key proves that the three spellings used so far, AÑO, año and Año, led to one
    // key. The first element of this list is an empty one as well.
    QCOMPARE(keys, QStringList({ QString(), "AÑO" }));
    // Accents are not case: "Ambito" is another key.
    QVERIFY(!reg.ExistKey(QStringLiteral("HKCU\\Software\\AÑO\\Ambito")));
}

// written tells whether a value must exist after the call, bytes what it must hold. The lengths
// are given with the literals because a QByteArray made from a plain literal ends at the first
// zero.
void TestRegistry::setRegStoresTypeAndBytes_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("REG_SZ text with its terminating zero")
        << REG_SZ << QVariant(QStringLiteral("Año")) << true << sz(QStringLiteral("Año"));
    QTest::newRow("REG_SZ Empty is empty text") << REG_SZ << QVariant() << true << QByteArray(1, '\0');
    // Numbers become text with a decimal comma, and text is read as a number the same way in the
    // row that stores "2,5" as a REG_DWORD.
    QTest::newRow("REG_SZ number as text") << REG_SZ << QVariant(2.5) << true << sz(QStringLiteral("2,5"));
    QTest::newRow("REG_EXPAND_SZ kept unexpanded")
        << REG_EXPAND_SZ << QVariant(QStringLiteral("%HOME%\\x")) << true << sz(QStringLiteral("%HOME%\\x"));
    QTest::newRow("REG_DWORD 10 little-endian")
        << REG_DWORD << QVariant(10) << true << QByteArray("\x0A\0\0\0", 4);
    QTest::newRow("REG_DWORD -1") << REG_DWORD << QVariant(-1) << true << QByteArray("\xFF\xFF\xFF\xFF", 4);
    // 2.5 lies halfway between 2 and 3 and goes to the even neighbour, 2. Rounding half up would
    // store 3.
    QTest::newRow("REG_DWORD from text, rounded half to even")
        << REG_DWORD << QVariant(QStringLiteral("2,5")) << true << QByteArray("\x02\0\0\0", 4);
    // SetReg drops the last element whatever it holds: of 0A FF 00 it stores 0A FF. GetReg adds
    // one byte when reading, so the two cancel out; a caller with an array of his own must append
    // a spare element.
    QTest::newRow("REG_BINARY leaves out the last element")
        << REG_BINARY << QVariant(QByteArray("\x0A\xFF\x00", 3)) << true << QByteArray("\x0A\xFF", 2);
    // The one element is also the last, so nothing is left to store. The value is still created,
    // with no data, unlike the types that are not written at all.
    QTest::newRow("REG_BINARY of one element writes no byte")
        << REG_BINARY << QVariant(QByteArray(1, '\x07')) << true << QByteArray();
    // "ab" is 61 00 62 00 in UTF-16, low byte first. Without the last byte that leaves 61 00 62,
    // the three bytes expected.
    QTest::newRow("REG_BINARY from text takes its UTF-16 bytes")
        << REG_BINARY << QVariant(QStringLiteral("ab")) << true << QByteArray("a\0b", 3);
    QTest::newRow("REG_MULTI_SZ is not written")
        << REG_MULTI_SZ << QVariant(QStringLiteral("a")) << false << QByteArray();
    QTest::newRow("unknown type is not written")
        << 11 << QVariant(QStringLiteral("a")) << false << QByteArray();
}

void TestRegistry::setRegStoresTypeAndBytes()
{
    QFETCH(qint32, type);
    QFETCH(QVariant, value);
    QFETCH(bool, written);
    QFETCH(QByteArray, bytes);
    testsupport::ScratchFolders scratch;
    cQueryReg reg;

    // The result is ERROR_SUCCESS even for the types that are not written, so a caller cannot tell
    // from it whether a value was stored.
    QCOMPARE(
        reg.SetReg(QStringLiteral("Software\\Tipos"), QStringLiteral("v"), value, HKEY_CURRENT_USER, type),
        ERROR_SUCCESS);
    QVERIFY(reg.ExistKey(QStringLiteral("HKCU\\Software\\Tipos"))); // created whatever the type
    // The raw store is asked because GetReg would convert the data, and for a type such as 11 it
    // answers Empty even when a value exists.
    const Stored s
        = stored(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\Tipos"), QStringLiteral("v"));
    QCOMPARE(s.found, written);
    if (written) {
        QCOMPARE(s.type, type);
        QVERIFY2(s.data == bytes,
                 qPrintable(describe(value) + QStringLiteral(" stored as ")
                            + QString::fromLatin1(s.data.toHex(' '))));
    }
}

// The numbers are those of the classic Visual Basic run-time errors. They arrive as a thrown
// VbError and not as a return code of SetReg.
void TestRegistry::setRegConversionErrorsReachCaller_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("error");

    QTest::newRow("REG_DWORD of a non-number: type mismatch")
        << REG_DWORD << QVariant(QStringLiteral("abc")) << 13;
    // 4294967295 is above 2147483647, the largest Long. It must not wrap round to -1, although FF
    // FF FF FF would be its bit pattern.
    QTest::newRow("REG_DWORD beyond a Long: overflow") << REG_DWORD << QVariant(4294967295.0) << 6;
    QTest::newRow("REG_SZ of Null: invalid use of Null") << REG_SZ << nullValue() << 94;
    // An array without elements has no last one to leave out. An array with one element is the
    // shortest that can be written.
    QTest::newRow("REG_BINARY of an empty array: out of bounds") << REG_BINARY << QVariant(QByteArray()) << 9;
    QTest::newRow("REG_BINARY of a number: type mismatch") << REG_BINARY << QVariant(5) << 13;
}

void TestRegistry::setRegConversionErrorsReachCaller()
{
    QFETCH(qint32, type);
    QFETCH(QVariant, value);
    QFETCH(int, error);
    testsupport::ScratchFolders scratch;
    cQueryReg reg;

    // The lambda ignores the return value of SetReg, because the conversion ends the call by an
    // exception before a code is returned.
    const int got = vbErrorOf([&] {
        reg.SetReg(QStringLiteral("Software\\Mal"), QStringLiteral("v"), value, HKEY_CURRENT_USER, type);
    });
    QVERIFY2(
        got == error,
        qPrintable(QStringLiteral("%1 as type %2 gave error %3").arg(describe(value)).arg(type).arg(got)));
    // The conversion has to fail before the store is touched, so no value may remain. Whether the
    // key itself was made is left open here.
    QVERIFY(
        !stored(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\Mal"), QStringLiteral("v")).found);
}

// Each row puts raw bytes in the store and gives the two readings of GetReg: plain, and asText for
// a call whose last argument is true. For the string types both are alike; for REG_DWORD and
// REG_BINARY they differ.
void TestRegistry::getRegReadsByType_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVariant>("plain");
    QTest::addColumn<QVariant>("asText");

    QTest::newRow("REG_SZ") << REG_SZ << sz(QStringLiteral("Año")) << QVariant(QStringLiteral("Año"))
                            << QVariant(QStringLiteral("Año"));
    // Empty text is still a valid variant and so differs from the Empty returned for a value that
    // is missing.
    QTest::newRow("REG_SZ of size 0 is empty text")
        << REG_SZ << QByteArray() << QVariant(QString()) << QVariant(QString());
    // The last byte is cut without a look at what it is, on the assumption that it is the zero:
    // "abc" without one reads as "ab".
    QTest::newRow("REG_SZ without terminating zero loses its last byte")
        << REG_SZ << QByteArray("abc") << QVariant(QStringLiteral("ab")) << QVariant(QStringLiteral("ab"));
    QTest::newRow("REG_EXPAND_SZ unexpanded")
        << REG_EXPAND_SZ << sz(QStringLiteral("%TEMP%")) << QVariant(QStringLiteral("%TEMP%"))
        << QVariant(QStringLiteral("%TEMP%"));
    // Of the bytes a 0 b 0 0, the zero between the strings becomes a blank and the zeros at the
    // end disappear, giving "a b".
    QTest::newRow("REG_MULTI_SZ joined by blanks")
        << REG_MULTI_SZ << QByteArray("a\0b\0\0", 5) << QVariant(QStringLiteral("a b"))
        << QVariant(QStringLiteral("a b"));
    QTest::newRow("REG_DWORD 10") << REG_DWORD << QByteArray("\x0A\0\0\0", 4) << QVariant(10)
                                  << QVariant(QStringLiteral("0x0000000A (10)"));
    // The text form shows the bit pattern in eight hexadecimal digits and then the signed decimal
    // value. That is why the next row has FFFFFFFF next to -1.
    QTest::newRow("REG_DWORD 255") << REG_DWORD << QByteArray("\xFF\0\0\0", 4) << QVariant(255)
                                   << QVariant(QStringLiteral("0x000000FF (255)"));
    QTest::newRow("REG_DWORD -1") << REG_DWORD << QByteArray("\xFF\xFF\xFF\xFF", 4) << QVariant(-1)
                                  << QVariant(QStringLiteral("0xFFFFFFFF (-1)"));
    // The plain reading has a zero byte after the stored ones, which SetReg drops again on the way
    // back. The text form shows the stored bytes alone, each as two digits and a blank.
    QTest::newRow("REG_BINARY one byte longer, last 0")
        << REG_BINARY << QByteArray("\x0A\xFF", 2) << QVariant(QByteArray("\x0A\xFF\x00", 3))
        << QVariant(QStringLiteral("0A FF "));
    QTest::newRow("REG_BINARY holding a zero")
        << REG_BINARY << QByteArray("\x0A\xFF\x00", 3) << QVariant(QByteArray("\x0A\xFF\x00\x00", 4))
        << QVariant(QStringLiteral("0A FF 00 "));
    QTest::newRow("REG_DWORD_BIG_ENDIAN is Empty")
        << REG_DWORD_BIG_ENDIAN << QByteArray("\0\0\x01\x02", 4) << QVariant() << QVariant();
    QTest::newRow("unknown type 11 is Empty") << 11 << QByteArray("\x01", 1) << QVariant() << QVariant();
}

void TestRegistry::getRegReadsByType()
{
    QFETCH(qint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QVariant, plain);
    QFETCH(QVariant, asText);
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    // The value is put in raw form because SetReg would refuse some of these types and could not
    // produce data such as text without its zero.
    put(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\Tipos"), QStringLiteral("v"), type, data);

    const QVariant gotPlain = reg.GetReg(QStringLiteral("Software\\Tipos"), QStringLiteral("v"));
    const QVariant gotText
        = reg.GetReg(QStringLiteral("Software\\Tipos"), QStringLiteral("v"), HKEY_CURRENT_USER, true);
    // QVariant equality can hold between different numeric types, for example an int 10 and a
    // 64-bit 10. The type is compared as well, so that a change in what GetReg returns is noticed.
    QVERIFY2(gotPlain == plain && gotPlain.metaType() == plain.metaType(),
             qPrintable(describe(gotPlain) + QStringLiteral(" instead of ") + describe(plain)));
    QVERIFY2(gotText == asText,
             qPrintable(describe(gotText) + QStringLiteral(" instead of ") + describe(asText)));
    // The type code comes back even where GetReg answers Empty, so a caller can tell an
    // unsupported type from a missing value, for which the code is 0.
    QCOMPARE(reg.GetRegType(QStringLiteral("Software\\Tipos"), QStringLiteral("v")), type);
}

// Unlike GetReg, each of these readers answers for its own kind of value and gives a fixed
// substitute for others: 0 for a number, one zero byte for binary data, empty text for strings.
void TestRegistry::typedReadersKeepToTheirType_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVariant>("dword");
    QTest::addColumn<QString>("dwordText");
    QTest::addColumn<QByteArray>("binary");
    QTest::addColumn<QString>("binaryText");
    QTest::addColumn<QString>("string");

    const QString zero = QStringLiteral("0x00000000 (0)");
    QTest::newRow("REG_DWORD") << REG_DWORD << QByteArray("\x0A\0\0\0", 4) << QVariant(10)
                               << "0x0000000A (10)" << QByteArray(1, '\0') << QString() << QString();
    // The text form of GetRegBinary does not pad its digits: 0A FF 00 gives "A FF 0 ", where
    // GetReg gives "0A FF 00 ".
    QTest::newRow("REG_BINARY") << REG_BINARY << QByteArray("\x0A\xFF\x00", 3) << QVariant(0) << zero
                                << QByteArray("\x0A\xFF\x00\x00", 4) << "A FF 0 " << QString();
    QTest::newRow("REG_SZ") << REG_SZ << sz(QStringLiteral("abc")) << QVariant(0) << zero
                            << QByteArray(1, '\0') << QString() << "abc";
    QTest::newRow("REG_EXPAND_SZ") << REG_EXPAND_SZ << sz(QStringLiteral("%x%")) << QVariant(0) << zero
                                   << QByteArray(1, '\0') << QString() << "%x%";
    // GetReg joins the strings of such a value with blanks, but GetRegString treats it as another
    // type and returns empty text.
    QTest::newRow("REG_MULTI_SZ is no string here") << REG_MULTI_SZ << QByteArray("a\0\0", 3) << QVariant(0)
                                                    << zero << QByteArray(1, '\0') << QString() << QString();
}

void TestRegistry::typedReadersKeepToTheirType()
{
    QFETCH(qint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QVariant, dword);
    QFETCH(QString, dwordText);
    QFETCH(QByteArray, binary);
    QFETCH(QString, binaryText);
    QFETCH(QString, string);
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    put(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\T"), QStringLiteral("v"), type, data);
    const QString key = QStringLiteral("Software\\T");
    const QString name = QStringLiteral("v");

    QCOMPARE(reg.GetRegDWord(key, name), dword);
    // The text form of the substitute is "0x00000000 (0)" and not empty, so a missing number
    // cannot be recognised by its text.
    QCOMPARE(reg.GetRegDWord(key, name, HKEY_CURRENT_USER, true).toString(), dwordText);
    QCOMPARE(reg.GetRegBinary(key, name).toByteArray(), binary);
    QCOMPARE(reg.GetRegBinary(key, name, HKEY_CURRENT_USER, true).toString(), binaryText);
    QCOMPARE(reg.GetRegString(key, name), string);
}

// Reading adds a byte and writing drops one, so four bytes become five in the variant and four
// again in the copy. The sample starts and ends with 00, which would show up any code that stops
// at a zero or trims zeros.
void TestRegistry::binaryReadWritesBackExactly()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    const QByteArray bytes("\x00\x0A\xFF\x00", 4);
    put(reg.store(), HKEY_LOCAL_MACHINE, QStringLiteral("Software\\B"), QStringLiteral("orig"), REG_BINARY,
        bytes);

    const QVariant read = reg.GetReg(QStringLiteral("HKLM\\Software\\B"), QStringLiteral("orig"));
    // The HKLM in the path wins over the HKEY_CURRENT_USER argument, so the copy lands next to the
    // original.
    QCOMPARE(reg.SetReg(QStringLiteral("HKLM\\Software\\B"), QStringLiteral("copia"), read, HKEY_CURRENT_USER,
                        REG_BINARY),
             ERROR_SUCCESS);
    QCOMPARE(
        stored(reg.store(), HKEY_LOCAL_MACHINE, QStringLiteral("Software\\B"), QStringLiteral("copia")).data,
        bytes);
}

// Reads of something missing answer with an empty or zero substitute, deletions with
// ERROR_FILE_NOT_FOUND. No VbError is expected in either case.
void TestRegistry::missingKeyOrValueAnswers()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    reg.SetReg(QStringLiteral("Software\\Hay"), QStringLiteral("algo"), QStringLiteral("x"));
    const QString noKey = QStringLiteral("Software\\NoHay");
    const QString key = QStringLiteral("Software\\Hay");
    const QString noValue = QStringLiteral("nada");

    // First the key itself is missing, then the key exists without the value. Callers must get the
    // same answers for both, so one set of checks serves.
    for (const QString &k : { noKey, key }) {
        const QString what = k + QStringLiteral(" / nada");
        QVERIFY2(!reg.GetReg(k, noValue).isValid(), qPrintable(what));
        QVERIFY2(!reg.GetReg(k, noValue, HKEY_CURRENT_USER, true).isValid(), qPrintable(what));
        QVERIFY2(reg.GetRegType(k, noValue) == 0, qPrintable(what));
        QVERIFY2(reg.GetRegString(k, noValue).isEmpty(), qPrintable(what));
        QVERIFY2(reg.GetRegDWord(k, noValue) == QVariant(0), qPrintable(what));
        // One zero byte is what an existing value of no length would give too, so this answer
        // alone does not prove that the value is missing.
        QVERIFY2(reg.GetRegBinary(k, noValue).toByteArray() == QByteArray(1, '\0'), qPrintable(what));
        QVERIFY2(reg.DeleteValue(k, noValue) == ERROR_FILE_NOT_FOUND, qPrintable(what));
        QVERIFY2(reg.DeleteKey(k, noValue) == ERROR_FILE_NOT_FOUND, qPrintable(what));
    }
    // None of the reads and deletions above may have created the key they asked about.
    QVERIFY(!reg.ExistKey(QStringLiteral("HKCU\\Software\\NoHay")));
    QCOMPARE(reg.DeleteKey(noKey), ERROR_FILE_NOT_FOUND);
    // The last argument, false, forbids making the key. SetReg must then fail and not create it,
    // which the ExistKey call after it confirms.
    QCOMPARE(reg.SetReg(noKey, QStringLiteral("v"), 1, HKEY_CURRENT_USER, REG_DWORD, false),
             ERROR_FILE_NOT_FOUND);
    QVERIFY(!reg.ExistKey(QStringLiteral("HKCU\\Software\\NoHay")));
    QCOMPARE(reg.QueryRegBase(QStringLiteral("NoHay")), QString());
    // The list starts with an old entry to show that the enumerations clear it even when the key
    // is missing. What remains is the fixed head: one element for keys, three for values.
    QStringList list { QStringLiteral("viejo") };
    QVERIFY(!reg.EnumKeys(list, QStringLiteral("HKCU\\Software\\NoHay")));
    QCOMPARE(list, QStringList { QString() });
    QVERIFY(!reg.EnumValues(list, QStringLiteral("HKCU\\Software\\NoHay")));
    QCOMPARE(list, QStringList({ QString(), "(Default)", QString() }));
    QCOMPARE(reg.ClassCLSID(QStringLiteral("Nada.Clase")), QString());
    QCOMPARE(reg.ClassTypeLib(QStringLiteral("Nada.Clase")), QString());

    // The data-access version is not there unless someone writes it.
    QVERIFY(!reg.GetReg(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\DataAccess"),
                        QStringLiteral("FullInstallVer"), HKEY_LOCAL_MACHINE, false)
                 .isValid());
}

void TestRegistry::createAndExistKeyDefaults()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    // CreateKey lies below the classes root, ExistKey below the machine
    // root, where the classes root is Software\Classes.
    QCOMPARE(reg.CreateKey(QStringLiteral("Prueba.Clase\\Sub")), ERROR_SUCCESS);
    // Creating a key that exists succeeds, so callers need not ask first.
    QCOMPARE(reg.CreateKey(QStringLiteral("Prueba.Clase\\Sub")), ERROR_SUCCESS);
    QVERIFY(reg.ExistKey(QStringLiteral("Software\\Classes\\Prueba.Clase\\Sub")));
    QVERIFY(reg.ExistKey(QStringLiteral("HKCR\\Prueba.Clase")));
    // Without a root name ExistKey looks directly below HKEY_LOCAL_MACHINE. The key is two levels
    // further down, in Software\Classes, and is not found.
    QVERIFY(!reg.ExistKey(QStringLiteral("Prueba.Clase")));
    QVERIFY(reg.ExistKey(QStringLiteral("HKEY_LOCAL_MACHINE")));
    // A control character in a key name is refused. The escape \x01 ends before the N because that
    // is not a hexadecimal digit; a following letter from A to F would have become part of it.
    QCOMPARE(reg.CreateKey(QStringLiteral("HKCU\\Mal\x01Nombre")), ERROR_INVALID_PARAMETER);
}

void TestRegistry::deleteKeyTakesSubKeys()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    // The parents Software, Arbol and a are made along with the deepest keys. Otro stands beside
    // the tree and has to outlive its deletion.
    for (const char *path :
         { "Software\\Arbol\\a\\x", "Software\\Arbol\\a\\y", "Software\\Arbol\\b", "Software\\Otro" })
        reg.SetReg(QString::fromLatin1(path), QStringLiteral("v"), QStringLiteral("1"));

    // DeleteKeyWin95 removes a key only when it has no sub-keys. "a" has x and y and is refused
    // untouched, while "b" goes.
    QCOMPARE(reg.DeleteKeyWin95(HKEY_CURRENT_USER, QStringLiteral("Software\\Arbol\\a")),
             ERROR_ACCESS_DENIED);
    QVERIFY(reg.ExistKey(QStringLiteral("HKCU\\Software\\Arbol\\a\\x")));
    QCOMPARE(reg.DeleteKeyWin95(HKEY_CURRENT_USER, QStringLiteral("Software\\Arbol\\b")), ERROR_SUCCESS);
    QVERIFY(!reg.ExistKey(QStringLiteral("HKCU\\Software\\Arbol\\b")));

    // DeleteKey takes the whole tree below the key and matches the path without regard to case.
    // The second call finds nothing and says so.
    QCOMPARE(reg.DeleteKey(QStringLiteral("software\\ARBOL")), ERROR_SUCCESS);
    QVERIFY(!reg.ExistKey(QStringLiteral("HKCU\\Software\\Arbol")));
    QVERIFY(reg.ExistKey(QStringLiteral("HKCU\\Software\\Otro")));
    QCOMPARE(reg.DeleteKey(QStringLiteral("software\\ARBOL")), ERROR_FILE_NOT_FOUND);

    // A root loses its sub-keys but stays.
    QCOMPARE(reg.DeleteKey(QStringLiteral("HKEY_CURRENT_USER")), ERROR_ACCESS_DENIED);
    // The error does not mean that nothing happened: the tree below the root is gone although the
    // call returned ERROR_ACCESS_DENIED.
    QVERIFY(!reg.ExistKey(QStringLiteral("HKCU\\Software")));
    QVERIFY(reg.ExistKey(QStringLiteral("HKEY_CURRENT_USER")));
}

void TestRegistry::deleteValueWithEmptyNameDoesNothing()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    reg.SetReg(QStringLiteral("Software\\D"), QString(), QStringLiteral("por defecto"));
    reg.SetReg(QStringLiteral("Software\\D"), QStringLiteral("v"), QStringLiteral("x"));

    // An empty name stands for the default value elsewhere in this class, but here it deletes
    // nothing and still reports success. The default value can be read afterwards.
    QCOMPARE(reg.DeleteValue(QStringLiteral("Software\\D"), QString()), ERROR_SUCCESS);
    QCOMPARE(reg.GetRegString(QStringLiteral("Software\\D")), QStringLiteral("por defecto"));
    QCOMPARE(reg.DeleteValue(QStringLiteral("Software\\D"), QStringLiteral("V")), ERROR_SUCCESS);
    QVERIFY(!reg.GetReg(QStringLiteral("Software\\D"), QStringLiteral("v")).isValid());
    // With a second argument that is not found, DeleteKey must report the failure and leave the
    // key in its first argument alone.
    QCOMPARE(reg.DeleteKey(QStringLiteral("Software\\D"), QStringLiteral("v")), ERROR_FILE_NOT_FOUND);
    QVERIFY(reg.ExistKey(QStringLiteral("HKCU\\Software\\D")));
}

void TestRegistry::enumKeysInNameOrder()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    // "Beta\hija" opens the "beta" made just before it, so there are three keys and the earlier
    // spelling stays. In another order the list would show "Beta".
    for (const char *name : { "gamma", "Alfa", "beta", "Beta\\hija" })
        reg.CreateKey(QStringLiteral("HKCU\\Software\\E\\") + QString::fromLatin1(name));

    QStringList keys;
    QVERIFY(reg.EnumKeys(keys, QStringLiteral("HKCU\\Software\\E")));
    QCOMPARE(keys, QStringList({ QString(), "Alfa", "beta", "gamma" }));
    // A key without sub-keys still answers true, with the empty head element alone. The names from
    // the call before are cleared.
    QVERIFY(reg.EnumKeys(keys, QStringLiteral("HKCU\\Software\\E\\gamma")));
    QCOMPARE(keys, QStringList { QString() });

    qint32 handle = 0;
    QCOMPARE(reg.OpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\E"), 0, KEY_READ, handle),
             ERROR_SUCCESS);
    // The caller provides the buffer, and length holds its size going in and the number of
    // characters coming out. It has to be set again before each call because the last one has
    // changed it.
    QString name(10, QChar(0));
    qint32 length = 10;
    QCOMPARE(reg.EnumKeyEx(handle, 1, name, length), ERROR_SUCCESS);
    QCOMPARE(length, 4);
    // The count of 4 leaves out the terminating zero. The buffer was filled with zeros, so six
    // follow the name: one written as its end and five untouched.
    QCOMPARE(name, QStringLiteral("beta") + QString(6, QChar(0)));
    length = 4; // no room for the terminating zero
    QCOMPARE(reg.EnumKeyEx(handle, 1, name, length), ERROR_MORE_DATA);
    length = 10;
    // The indexes run from 0 to 2, so 3 is the first past the end, the code at which a loop over
    // the keys stops.
    QCOMPARE(reg.EnumKeyEx(handle, 3, name, length), ERROR_NO_MORE_ITEMS);
    QCOMPARE(reg.CloseKey(handle), ERROR_SUCCESS);
}

void TestRegistry::enumValuesListsPairs()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    RegistryStore &store = reg.store();
    const QString key = QStringLiteral("Software\\V");
    put(store, HKEY_CURRENT_USER, key, QStringLiteral("zeta"), REG_SZ, sz(QStringLiteral("último")));
    put(store, HKEY_CURRENT_USER, key, QStringLiteral("alfa"), REG_DWORD, QByteArray("\xFF\xFF\xFF\xFF", 4));
    // The default value is created third on purpose: it must appear in the head of the list and
    // again at its own place, there with an empty name.
    put(store, HKEY_CURRENT_USER, key, QString(), REG_SZ, sz(QStringLiteral("defecto")));
    put(store, HKEY_CURRENT_USER, key, QStringLiteral("bin"), REG_BINARY, QByteArray("\x01\xAB", 2));
    put(store, HKEY_CURRENT_USER, key, QStringLiteral("vacío"), REG_BINARY, QByteArray());
    // This value's data is read as 8 bytes, a 0 b followed by five zeros. The last zero is dropped
    // and the other five become blanks, so the text is "a", a blank, "b" and four more blanks.
    put(store, HKEY_CURRENT_USER, key, QStringLiteral("lista"), REG_MULTI_SZ, QByteArray("a\0b\0\0", 5));

    QStringList list;
    QVERIFY(reg.EnumValues(list, QStringLiteral("HKCU\\Software\\V")));
    // In the order of creation; the default value twice; an empty binary
    // value left out; a multi-string read into the longest data buffer (8
    // bytes, "último" and its zero) keeps a blank for each zero beyond its
    // strings but the last.
    const QStringList expected { QString(), "(Default)", "defecto", "zeta",   "último", "alfa",   "-1",
                                 QString(), "defecto",   "bin",     "01 AB ", "lista",  "a b    " };
    QCOMPARE(list, expected);
}

// names lists the values that must be found, in the order in which the test creates them. Each
// value has a one-letter name after its type, so a wrong match shows at once.
void TestRegistry::enumValuesByType_data()
{
    QTest::addColumn<qint32>("tDT");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("REG_SZ takes the other string types too") << REG_SZ << QStringList({ "s", "e", "m" });
    // The widening works one way: asking for REG_SZ brings expandable and multiple strings too,
    // but asking for REG_EXPAND_SZ brings no plain ones.
    QTest::newRow("REG_EXPAND_SZ alone") << REG_EXPAND_SZ << QStringList({ "e" });
    QTest::newRow("REG_DWORD") << REG_DWORD << QStringList({ "d" });
    QTest::newRow("REG_BINARY") << REG_BINARY << QStringList({ "b" });
    // No match is not a failure: the call still returns true and the list holds its three head
    // elements.
    QTest::newRow("type without values") << REG_LINK << QStringList();
}

void TestRegistry::enumValuesByType()
{
    QFETCH(qint32, tDT);
    QFETCH(QStringList, names);
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    // The path has no root name, and EnumValuesByType then looks below the classes root, which is
    // why the values are put there.
    const QString key = QStringLiteral("Tipos");
    put(reg.store(), HKEY_CLASSES_ROOT, key, QStringLiteral("s"), REG_SZ, sz(QStringLiteral("1")));
    put(reg.store(), HKEY_CLASSES_ROOT, key, QStringLiteral("d"), REG_DWORD, QByteArray("\x02\0\0\0", 4));
    put(reg.store(), HKEY_CLASSES_ROOT, key, QStringLiteral("e"), REG_EXPAND_SZ, sz(QStringLiteral("3")));
    put(reg.store(), HKEY_CLASSES_ROOT, key, QStringLiteral("b"), REG_BINARY, QByteArray("\x04", 1));
    put(reg.store(), HKEY_CLASSES_ROOT, key, QStringLiteral("m"), REG_MULTI_SZ, QByteArray("5\0\0", 3));

    QStringList list;
    QVERIFY(reg.EnumValuesByType(list, key, tDT));
    QCOMPARE(list.mid(0, 3), QStringList({ QString(), "(Default)", QString() }));
    QStringList got;
    // After the three head elements come pairs of name and data, so every second element from
    // index 3 is a name.
    for (qsizetype i = 3; i < list.size(); i += 2)
        got.append(list[i]);
    QCOMPARE(got, names);
}

// These calls work on open handles and on buffers supplied by the caller. The values have the
// indexes 0 and 1 in the order in which they are created here.
void TestRegistry::wrappersFollowBufferRules()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    put(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\W"), QStringLiteral("nombre"), REG_SZ,
        sz(QStringLiteral("dato")));
    put(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\W"), QStringLiteral("largo"), REG_BINARY,
        QByteArray(8, '\x11'));

    qint32 handle = 0;
    QCOMPARE(reg.OpenKeyQuery(HKEY_CURRENT_USER, QStringLiteral("Software\\W"), 0, KEY_ALL_ACCESS, handle),
             ERROR_SUCCESS);
    qint32 longest = 0;
    QCOMPARE(reg.QueryInfoKey(handle, longest), ERROR_SUCCESS);
    // It is the length of the longest value name that is reported, 6 for "nombre". The longest
    // data has 8 bytes and does not count.
    QCOMPARE(longest, 6);

    // The # marks show how far a call writes: name and zero take seven of the eight places and the
    // last must keep its mark.
    QString name(8, QLatin1Char('#'));
    qint32 nameLength = 8;
    qint32 type = 0;
    QString data(6, QLatin1Char('#'));
    qint32 dataLength = 6;
    // The two lengths count differently. For the name the terminating zero is left out, 6 for
    // "nombre"; for the data it is included, 5 for "dato".
    QCOMPARE(reg.EnumValueString(handle, 0, name, nameLength, 0, type, data, dataLength), ERROR_SUCCESS);
    QCOMPARE(type, REG_SZ);
    QCOMPARE(name, QStringLiteral("nombre") + QChar(0) + QLatin1Char('#'));
    QCOMPARE(nameLength, 6);
    QCOMPARE(data, QStringLiteral("dato") + QChar(0) + QLatin1Char('#'));
    QCOMPARE(dataLength, 5);

    // Four bytes are too few for the eight stored. The call fails but still sets the type and puts
    // the size needed in rawLength, so that a caller can enlarge the buffer and repeat it.
    QByteArray raw(4, '\0');
    qint32 rawLength = 4;
    nameLength = 8;
    QCOMPARE(reg.EnumValue(handle, 1, name, nameLength, 0, type, raw, rawLength), ERROR_MORE_DATA);
    QCOMPARE(type, REG_BINARY);
    QCOMPARE(rawLength, 8);
    QCOMPARE(reg.EnumValue(handle, 2, name, nameLength, 0, type, raw, rawLength), ERROR_NO_MORE_ITEMS);
    QCOMPARE(reg.CloseKey(handle), ERROR_SUCCESS);
    // A closed handle is dead at once, for a second close as for any query.
    QCOMPARE(reg.CloseKey(handle), ERROR_INVALID_HANDLE);
    QCOMPARE(reg.QueryInfoKey(handle, longest), ERROR_INVALID_HANDLE);

    // RegSetValue2 writes text without its terminating zero, whatever type is asked.
    QCOMPARE(reg.OpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\W"), 99, KEY_WRITE, handle),
             ERROR_SUCCESS);
    // Both the type and the closing 0 are passed over: the value is stored as REG_SZ with all four
    // bytes of "año", a C3 B1 o, and no zero. GetReg would cut its last letter.
    QCOMPARE(reg.RegSetValue2(handle, QStringLiteral("corto"), REG_DWORD, QStringLiteral("año"), 0),
             ERROR_SUCCESS);
    reg.CloseKey(handle);
    const Stored s
        = stored(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\W"), QStringLiteral("corto"));
    QCOMPARE(s.type, REG_SZ);
    QCOMPARE(s.data, QByteArray("a\xC3\xB1o"));
}

// The rights are fixed when the handle is opened and are checked at each call. What happens later
// to the key shows in the error code and not in the handle.
void TestRegistry::openKeysKeepTheirRights()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    reg.CreateKey(QStringLiteral("HKCU\\Software\\R\\hija"));

    qint32 query = 0;
    // KEY_WRITE is asked for, yet the handle allows no writing: OpenKeyQuery does not pass on the
    // rights requested. Use OpenKeyEx, as wrappersFollowBufferRules does, for a handle that can
    // write.
    QCOMPARE(reg.OpenKeyQuery(HKEY_CURRENT_USER, QStringLiteral("Software\\R"), 0, KEY_WRITE, query),
             ERROR_SUCCESS);
    QCOMPARE(reg.RegSetValue2(query, QStringLiteral("v"), REG_SZ, QStringLiteral("x"), 1),
             ERROR_ACCESS_DENIED);
    QString name(10, QChar(0));
    qint32 length = 10;
    // Listing sub-keys is refused on this handle too, though it can be queried for information
    // about its values.
    QCOMPARE(reg.EnumKeyEx(query, 0, name, length), ERROR_ACCESS_DENIED);
    // The empty path stands for the key of the handle itself.
    QCOMPARE(reg.DeleteKeyWin95(query, QString()), ERROR_ACCESS_DENIED);

    // A key deleted while open.
    QCOMPARE(reg.DeleteKey(QStringLiteral("Software\\R")), ERROR_SUCCESS);
    qint32 longest = 0;
    // The handle outlives its key and gets an error of its own, ERROR_KEY_DELETED, instead of
    // ERROR_INVALID_HANDLE. It still has to be closed, and closing succeeds.
    QCOMPARE(reg.QueryInfoKey(query, longest), ERROR_KEY_DELETED);
    QCOMPARE(reg.CloseKey(query), ERROR_SUCCESS);
    QCOMPARE(reg.OpenKeyEx(0, QStringLiteral("Software"), 0, KEY_READ, query), ERROR_INVALID_HANDLE);
}

void TestRegistry::associationKeys()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    const QString classes = QStringLiteral("HKLM\\Software\\Classes\\");

    // Blanks are trimmed from both arguments, the extension gets its dot and a program without an
    // extension gets ".exe". " xel " and " editor " thus become ".xel" and "editor.exe".
    reg.AsociarExt(QStringLiteral(" xel "), QStringLiteral(" editor "));
    QCOMPARE(reg.QueryRegBase(QStringLiteral(".xel")), QStringLiteral("progID.xel"));
    QCOMPARE(reg.QueryRegBase(QStringLiteral("progID.xel")), QStringLiteral("Descripción de progID.xel"));
    // The default value of the shell key names the verb that runs on opening.
    QCOMPARE(reg.GetRegString(classes + QStringLiteral("progID.xel\\shell")), QStringLiteral("open"));
    QCOMPARE(reg.GetRegString(classes + QStringLiteral("progID.xel\\shell\\open\\command")),
             QStringLiteral("editor.exe \"%1\""));
    // The caption equals the key name "open", so it is not stored again; the verb "&Imprimir"
    // further down differs from its key and is stored.
    QCOMPARE(reg.GetRegString(classes + QStringLiteral("progID.xel\\shell\\open")), QString());

    // A second verb, not the default; the class stays.
    reg.AsociarExt(QStringLiteral(".xel"), QStringLiteral("visor.bin"), QStringLiteral("&Imprimir"), false,
                   QStringLiteral("Otra.Clase"), QStringLiteral("Otra"));
    QCOMPARE(reg.QueryRegBase(QStringLiteral(".xel")), QStringLiteral("progID.xel"));
    QVERIFY(!reg.ExistKey(QStringLiteral("Software\\Classes\\Otra.Clase")));
    // The & marks the access key in a menu. It is left out of the key name but kept in the
    // caption, and "visor.bin" keeps its own extension.
    QCOMPARE(reg.GetRegString(classes + QStringLiteral("progID.xel\\shell\\Imprimir")),
             QStringLiteral("&Imprimir"));
    QCOMPARE(reg.GetRegString(classes + QStringLiteral("progID.xel\\shell\\Imprimir\\command")),
             QStringLiteral("visor.bin \"%1\""));
    // The false passed for the second verb keeps "open" as the default.
    QCOMPARE(reg.GetRegString(classes + QStringLiteral("progID.xel\\shell")), QStringLiteral("open"));

    // Own class and description; no program: no command.
    reg.AsociarExt(QStringLiteral("txv"), QString(), QStringLiteral("open"), true,
                   QStringLiteral("Vennick.Texto"), QStringLiteral("Texto de Vennick"));
    QCOMPARE(reg.QueryRegBase(QStringLiteral(".txv")), QStringLiteral("Vennick.Texto"));
    QCOMPARE(reg.QueryRegBase(QStringLiteral("Vennick.Texto")), QStringLiteral("Texto de Vennick"));
    QVERIFY(!reg.ExistKey(QStringLiteral("Software\\Classes\\Vennick.Texto\\shell\\open\\command")));

    // The call takes the extension and the class it points to, with all its verbs. The extension
    // .txv and its class are not touched.
    reg.DesasociarExt(QStringLiteral("xel"));
    QVERIFY(!reg.ExistKey(QStringLiteral("HKCR\\.xel")));
    QVERIFY(!reg.ExistKey(QStringLiteral("Software\\Classes\\progID.xel")));
    QVERIFY(reg.ExistKey(QStringLiteral("HKCR\\.txv")));

    // Nothing outside the store: the home folder holds the store alone.
    QStringList files;
    // The Hidden filter is needed because .config starts with a dot; without it the iterator would
    // pass that folder by and the list would be empty.
    QDirIterator it(scratch.home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(scratch.home()).relativeFilePath(it.next()));
    // The comparison with the whole list also shows that no temporary or lock file is left beside
    // the store.
    QCOMPARE(files, QStringList { QStringLiteral(".config/vennick/registry.ini") });
}

void TestRegistry::iconKeys()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    const QString icon = QStringLiteral("Software\\Classes\\progID.xel\\DefaultIcon");

    // The icon belongs to the class, which is found through the extension. Without one there is no
    // place to put it, and no key may be made on the way.
    reg.AsociarIcono(QStringLiteral("xel"), QStringLiteral("editor"), 3); // no class yet: nothing
    QVERIFY(!reg.ExistKey(icon));

    reg.AsociarExt(QStringLiteral("xel"), QStringLiteral("editor"));
    // The same trimming and the same ".exe" as in AsociarExt, then a comma and the icon's number.
    reg.AsociarIcono(QStringLiteral(" xel"), QStringLiteral("editor "), 3);
    QCOMPARE(reg.GetRegString(QStringLiteral("HKLM\\") + icon), QStringLiteral("editor.exe,3"));
    // The classes root and Software\Classes below the machine root are two ways to one key, so
    // both must show the icon.
    QCOMPARE(reg.QueryRegBase(QStringLiteral("progID.xel\\DefaultIcon")), QStringLiteral("editor.exe,3"));

    // The sub-key makes sure that the removal takes a whole tree. AsociarIcono without a program
    // removes the icon key and leaves the verbs of the class.
    reg.CreateKey(QStringLiteral("progID.xel\\DefaultIcon\\extra"));
    reg.AsociarIcono(QStringLiteral(".xel"));
    QVERIFY(!reg.ExistKey(icon));
    QVERIFY(reg.ExistKey(QStringLiteral("Software\\Classes\\progID.xel\\shell\\open\\command")));
}

// The first two columns say which links exist, the last three which keys must be gone. The links
// lead from the ProgID to the CLSID and from there to the type library.
void TestRegistry::unRegister_data()
{
    QTest::addColumn<bool>("withClsid");
    QTest::addColumn<bool>("withTypeLib");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<bool>("progIdGone");
    QTest::addColumn<bool>("clsidGone");
    QTest::addColumn<bool>("typeLibGone");

    QTest::newRow("ProgID without CLSID: 2, nothing changes")
        << false << false << ERROR_FILE_NOT_FOUND << false << false << false;
    // The ProgID is removed before the missing type library is noticed. The result 2 therefore
    // does not mean that nothing was changed.
    QTest::newRow("CLSID without type library: 2, CLSID key stays")
        << true << false << ERROR_FILE_NOT_FOUND << true << false << false;
    QTest::newRow("full registration removed") << true << true << ERROR_SUCCESS << true << true << true;
}

void TestRegistry::unRegister()
{
    QFETCH(bool, withClsid);
    QFETCH(bool, withTypeLib);
    QFETCH(qint32, result);
    QFETCH(bool, progIdGone);
    QFETCH(bool, clsidGone);
    QFETCH(bool, typeLibGone);
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    const QString clsid = QStringLiteral("{1234-ABCD}");
    const QString lib = QStringLiteral("{5678-EF01}");
    const QString progIdKey = QStringLiteral("Software\\Classes\\Xel.Boton");
    const QString clsidKey = QStringLiteral("Software\\Classes\\CLSID\\") + clsid;
    const QString libKey = QStringLiteral("Software\\Classes\\TypeLib\\") + lib;
    // The CLSID and type library keys are made in every row and only the values linking them vary.
    // A key that stays thus shows that UnRegister did not reach it, not that it was missing. The
    // sub-keys require whole trees to be removed.
    reg.CreateKey(QStringLiteral("HKLM\\") + progIdKey + QStringLiteral("\\Sub"));
    if (withClsid)
        reg.SetReg(QStringLiteral("HKLM\\") + progIdKey + QStringLiteral("\\CLSID"), QString(), clsid);
    reg.CreateKey(QStringLiteral("HKLM\\") + clsidKey + QStringLiteral("\\InprocServer32"));
    if (withTypeLib)
        reg.SetReg(QStringLiteral("HKLM\\") + clsidKey + QStringLiteral("\\TypeLib"), QString(), lib);
    reg.CreateKey(QStringLiteral("HKLM\\") + libKey + QStringLiteral("\\1.0"));

    QCOMPARE(reg.ClassCLSID(QStringLiteral("xel.boton")), withClsid ? clsid : QString());
    // The type library is found through the CLSID, so it takes both links to get an answer.
    QCOMPARE(reg.ClassTypeLib(QStringLiteral("Xel.Boton")), withClsid && withTypeLib ? lib : QString());
    QCOMPARE(reg.UnRegister(QStringLiteral("Xel.Boton")), result);
    // ExistKey looks below the machine root by default, where these paths begin with
    // Software\Classes.
    QCOMPARE(!reg.ExistKey(progIdKey), progIdGone);
    QCOMPARE(!reg.ExistKey(clsidKey), clsidGone);
    QCOMPARE(!reg.ExistKey(libKey), typeLibGone);
}

void TestRegistry::shellFoldersFromStore()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    // The user's name is part of the path under HKEY_USERS used below. If it were empty, that path
    // would name no user's key.
    QVERIFY(!reg.UserName().trimmed().isEmpty());

    // An empty store: the two system folders alone.
    FolderCollection folders = reg.ShellFolders();
    // With no shell folder key in the store there is no "(Default)" entry either; it appears
    // below, once the key has values.
    QCOMPARE(folders.keys(), QStringList({ "WindowsDir", "SystemDir" }));
    QCOMPARE(folders.items(), QStringList({ QDir::homePath(), "/usr/lib" }));

    const QString shellTail
        = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    reg.SetReg(QStringLiteral("HKEY_USERS\\") + reg.UserName() + shellTail, QStringLiteral("Personal"),
               QStringLiteral("/home/u/Documentos"));
    reg.SetReg(QStringLiteral("HKEY_USERS\\") + reg.UserName() + shellTail, QStringLiteral("Desktop"),
               QStringLiteral("/home/u/Escritorio"));
    reg.SetReg(QStringLiteral("HKU\\.Default") + shellTail, QStringLiteral("Comun"),
               QStringLiteral("/srv/comun"));
    const QString machine = QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion");
    // Of the two machine values ProgramFilesDir enters the collection and MediaPath does not, as
    // the expected keys show.
    reg.SetReg(machine, QStringLiteral("ProgramFilesDir"), QStringLiteral("C:\\Archivos de programa"));
    reg.SetReg(machine, QStringLiteral("MediaPath"), QStringLiteral("/usr/share/media"));

    folders = reg.ShellFolders();
    // The user's folders come in the order of creation, then the machine's, then the two system
    // ones. "Comun" is missing because it belongs to .Default and not to the user.
    QCOMPARE(
        folders.keys(),
        QStringList({ "(Default)", "Personal", "Desktop", "ProgramFilesDir", "WindowsDir", "SystemDir" }));
    QCOMPARE(folders.item(QStringLiteral("personal")), QStringLiteral("/home/u/Documentos"));
    QCOMPARE(folders.item(QStringLiteral("PROGRAMFILESDIR")), QStringLiteral("C:\\Archivos de programa"));
    // WindowsDir is the home folder, which the scratch folders have moved, so the test does not
    // depend on the machine it runs on.
    QCOMPARE(folders.item(QStringLiteral("WindowsDir")), scratch.home());

    // With true each item is its own name, so the stored spelling can be looked up under any
    // other: "desktop" gives "Desktop".
    const FolderCollection names = reg.ShellFolders(true);
    QCOMPARE(names.items(), names.keys());
    QCOMPARE(names.item(QStringLiteral("desktop")), QStringLiteral("Desktop"));

    // The second argument chooses between the user's key and .Default. The machine and system
    // entries are in both collections.
    const FolderCollection common = reg.ShellFolders(false, false);
    QCOMPARE(common.keys(),
             QStringList({ "(Default)", "Comun", "ProgramFilesDir", "WindowsDir", "SystemDir" }));

    // GetFolder uses the last collection built; a fresh object builds the user's.
    cQueryReg other;
    QCOMPARE(other.GetFolder(QStringLiteral("DESKTOP")), QStringLiteral("/home/u/Escritorio"));
    // Numbers start at 1 and "(Default)" takes the first place, so 2 is "Personal".
    QCOMPARE(other.GetFolder(2), QStringLiteral("/home/u/Documentos"));
    QCOMPARE(other.GetFolder(QStringLiteral("Nada")), QString());
    // A number out of range and an unknown name both give empty text and no error.
    QCOMPARE(other.GetFolder(99), QString());
    QCOMPARE(other.GetFolder(QStringLiteral("SystemDir")), QStringLiteral("/usr/lib"));
}

void TestRegistry::shellFoldersDuplicateNameFails()
{
    testsupport::ScratchFolders scratch;
    cQueryReg writer;
    // The stored name and the WindowsDir added by the class differ only in case, and collection
    // keys ignore case. The second one to be added therefore fails with error 457.
    writer.SetReg(QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion"),
                  QStringLiteral("windowsdir"), QStringLiteral("C:\\WINDOWS"));

    cQueryReg first;
    QCOMPARE(vbErrorOf([&] { first.ShellFolders(); }), 457);
    cQueryReg second;
    // GetFolder builds the collection itself on a fresh object, so the same error can come from a
    // mere lookup.
    QCOMPARE(vbErrorOf([&] { second.GetFolder(QStringLiteral("WindowsDir")); }), 457);
}

void TestRegistry::regSaveKeyWritesSubtree()
{
    testsupport::ScratchFolders scratch;
    cQueryReg reg;
    reg.SetReg(QStringLiteral("Software\\Vennick"), QString(), QStringLiteral("raíz \"citada\""));
    reg.SetReg(QStringLiteral("Software\\Vennick"), QStringLiteral("Cuenta"), 10, HKEY_CURRENT_USER,
               REG_DWORD);
    // The three bytes given are stored as 0A FF, which explains the line for "Datos" in the file
    // expected below.
    reg.SetReg(QStringLiteral("Software\\Vennick"), QStringLiteral("Datos"), QByteArray("\x0A\xFF\x00", 3),
               HKEY_CURRENT_USER, REG_BINARY);
    put(reg.store(), HKEY_CURRENT_USER, QStringLiteral("Software\\Vennick\\Sub"), QStringLiteral("Lista"),
        REG_MULTI_SZ, QByteArray("a\0b\0\0", 5));
    reg.SetReg(QStringLiteral("Software\\Otro"), QStringLiteral("fuera"), QStringLiteral("no"));

    const QString file = scratch.dataRoot() + QStringLiteral("/clave.txt");
    // The folder has to exist beforehand: RegSaveKey makes none and answers ERROR_PATH_NOT_FOUND,
    // as the path with the missing folder shows further down.
    QDir().mkpath(scratch.dataRoot());
    QFile old(file);
    // The target already exists with other content, all of which must be gone after the export.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("contenido anterior mucho más largo que nada\n");
    old.close();

    // The path is given in another case, but the headers carry the spelling in the store. Text is
    // written without its last zero, so the five bytes a 0 b 0 0 appear as "a\0b\0".
    QCOMPARE(reg.RegSaveKey(QStringLiteral("software\\VENNICK"), file), ERROR_SUCCESS);
    const QByteArray expected = "; Vennick key store (UTF-8)\n"
                                "[HKEY_CURRENT_USER\\Software\\Vennick]\n"
                                "@=1:\"ra\xC3\xADz \\\"citada\\\"\"\n"
                                "\"Cuenta\"=4:dword:0000000A\n"
                                "\"Datos\"=3:hex:0A FF\n"
                                "[HKEY_CURRENT_USER\\Software\\Vennick\\Sub]\n"
                                "\"Lista\"=7:\"a\\0b\\0\"\n";
    QCOMPARE(readBytes(file), expected);
    // An export can hold anything the store holds, so others get no access, even though the file
    // existed before with the rights of an ordinary new file.
    QCOMPARE(modeOf(file), QFile::ReadOwner | QFile::WriteOwner);

    // The saved file is a store of its own.
    RegistryStore copy(file);
    QCOMPARE(
        stored(copy, HKEY_CURRENT_USER, QStringLiteral("Software\\Vennick\\Sub"), QStringLiteral("lista"))
            .data,
        QByteArray("a\0b\0\0", 5));
    QVERIFY(!keyExists(copy, HKEY_CURRENT_USER, QStringLiteral("Software\\Otro")));

    const QString missing = scratch.dataRoot() + QStringLiteral("/no.txt");
    // The error is that of the key that could not be opened, and no empty file may be left behind.
    QCOMPARE(reg.RegSaveKey(QStringLiteral("Software\\NoHay"), missing), ERROR_INVALID_HANDLE);
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(reg.RegSaveKey(QStringLiteral("Software\\Vennick"),
                            scratch.dataRoot() + QStringLiteral("/no/existe.txt")),
             ERROR_PATH_NOT_FOUND);
    QCOMPARE(reg.RegSaveKey(QStringLiteral("HKEY_CURRENT_USER"), missing), ERROR_SUCCESS);
    // For a root the export covers everything below it, including the key left out of the first
    // file.
    QVERIFY(readBytes(missing).contains("[HKEY_CURRENT_USER\\Software\\Otro]\n\"fuera\"=1:\"no\"\n"));
}

void TestRegistry::storePersistsAcrossObjects()
{
    testsupport::ScratchFolders scratch;
    cQueryReg first;
    cQueryReg second; // made before the write: it sees it all the same
    QCOMPARE(
        first.SetReg(QStringLiteral("Software\\P"), QStringLiteral("v"), 7, HKEY_CURRENT_USER, REG_DWORD),
        ERROR_SUCCESS);
    // An object may not keep answering from what it read at its creation. The deletion on the next
    // line checks the same in the other direction.
    QCOMPARE(second.GetReg(QStringLiteral("Software\\P"), QStringLiteral("v")), QVariant(7));
    QCOMPARE(second.DeleteValue(QStringLiteral("Software\\P"), QStringLiteral("v")), ERROR_SUCCESS);
    QVERIFY(!first.GetReg(QStringLiteral("Software\\P"), QStringLiteral("v")).isValid());

    const QString file = scratch.configDir() + QStringLiteral("/vennick/registry.ini");
    QCOMPARE(RegistryStore::defaultFileName(), file);
    QCOMPARE(modeOf(file), QFile::ReadOwner | QFile::WriteOwner);
    // The folder is closed to group and others as well, so they cannot list or reach the store
    // through it.
    QCOMPARE(modeOf(QFileInfo(file).absolutePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(readBytes(file).contains("[HKEY_CURRENT_USER\\Software\\P]\n"));

    // A store file named by the caller.
    const QString own = scratch.root() + QStringLiteral("/propio.ini");
    cQueryReg named(own);
    named.SetReg(QStringLiteral("Software\\P"), QStringLiteral("w"), QStringLiteral("x"));
    QVERIFY(readBytes(own).contains("\"w\"=1:\"x\""));
    // A store with a file name of its own shares nothing with the default one, although key and
    // value names are alike.
    QVERIFY(!first.GetReg(QStringLiteral("Software\\P"), QStringLiteral("w")).isValid());
}

// Each row is a name or data that a simple line format would damage. What counts is that type,
// name and bytes come back exactly; how the line looks is not checked.
void TestRegistry::storeFileRoundTripsTrickyValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("name with quotes, backslash and line break")
        << QStringLiteral("a \"b\" \\ c\nd=e") << REG_SZ << sz(QStringLiteral("x"));
    // The file marks the default value with a bare @, so a value really called "@" has to be
    // written in a way that keeps the two apart.
    QTest::newRow("name @ is not the default value")
        << QStringLiteral("@") << REG_SZ << sz(QStringLiteral("x"));
    QTest::newRow("text with control characters and zeros")
        << QStringLiteral("t") << REG_SZ << QByteArray("\x01\t\"\\\0z\0", 7);
    // FF and FE do not occur in UTF-8, so decoding these bytes as text and encoding them again
    // would change them.
    QTest::newRow("text that is not UTF-8") << QStringLiteral("t") << REG_SZ << QByteArray("\xFF\xFE\0", 3);
    // The quoted form implies a zero at the end. Text stored without one must not gain it on the
    // way through the file.
    QTest::newRow("text without terminating zero")
        << QStringLiteral("t") << REG_EXPAND_SZ << QByteArray("abc");
    QTest::newRow("empty binary") << QStringLiteral("b") << REG_BINARY << QByteArray();
    // A number of eight hexadecimal digits would lengthen these two bytes to four, so the size has
    // to survive as well.
    QTest::newRow("dword of the wrong size") << QStringLiteral("d") << REG_DWORD << QByteArray("\x01\x02", 2);
    // As a signed qint32 this code is -1. It must neither lose its sign nor overflow when the file
    // is read.
    QTest::newRow("highest type code")
        << QStringLiteral("x") << qint32(0xFFFFFFFFu) << QByteArray("\x00\x01", 2);
    QTest::newRow("type 0 with text bytes") << QStringLiteral("n") << REG_NONE << sz(QStringLiteral("hola"));
}

void TestRegistry::storeFileRoundTripsTrickyValues()
{
    QFETCH(QString, name);
    QFETCH(qint32, type);
    QFETCH(QByteArray, data);
    testsupport::ScratchFolders scratch;
    {
        // The block ends the first store before the second is made, so what is read below must
        // have come through the file. The brackets and the ñ in the key name test the header line
        // too.
        RegistryStore store;
        put(store, HKEY_CURRENT_CONFIG, QStringLiteral("Clave [rara] ñ"), name, type, data);
        // This value follows the tricky one in the file. If the line before it were closed badly
        // or broken in two, this one would be lost.
        put(store, HKEY_CURRENT_CONFIG, QStringLiteral("Clave [rara] ñ"), QStringLiteral("después"), REG_SZ,
            sz(QStringLiteral("sigue")));
    }
    RegistryStore reread;
    const Stored s = stored(reread, HKEY_CURRENT_CONFIG, QStringLiteral("clave [RARA] Ñ"), name);
    QVERIFY2(s.found, readBytes(RegistryStore::defaultFileName()).constData());
    QCOMPARE(s.type, type);
    QCOMPARE(s.data, data);
    QVERIFY2(stored(reread, HKEY_CURRENT_CONFIG, QStringLiteral("Clave [rara] ñ"), QStringLiteral("después"))
                 .found,
             readBytes(RegistryStore::defaultFileName()).constData());
    // No row writes a default value, so one found here would be a misread name, as "@" could be.
    QVERIFY(!stored(reread, HKEY_CURRENT_CONFIG, QStringLiteral("Clave [rara] ñ"), QString()).found);
}

// The reader accepts what a person might type: blanks, CRLF, root names in lower case, single
// hexadecimal digits. A line it cannot understand is skipped and the rest of the file still
// counts.
void TestRegistry::storeReadsHandWrittenFile()
{
    testsupport::ScratchFolders scratch;
    const QString file = scratch.root() + QStringLiteral("/mano.ini");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Four entries must leave no trace: the text without a closing quote, the second "hex", the
    // name without quotes and the value under an unknown root. That last one must not fall to the
    // .xel key above it.
    out.write("; comentario\r\n"
              "# otro\r\n"
              "  [hkey_classes_root\\.xel]  \r\n"
              "@ = 1 : \"progID.xel\"\r\n"
              "\"roto\"=1:\"sin cierre\r\n"
              "\"hex\"=3:hex:1 2 ff\r\n"
              "\"hex\"=3:hex:99\r\n"
              "sin comillas=1:\"x\"\r\n"
              "[HKEY_NINGUNA\\X]\r\n"
              "\"perdido\"=1:\"x\"\r\n"
              "[HKEY_USERS\\.Default]\r\n");
    out.close();

    cQueryReg reg(file);
    // The file says HKEY_CLASSES_ROOT, but the key is found under Software\Classes of the machine
    // root, where it is really kept.
    QCOMPARE(reg.GetRegString(QStringLiteral("HKLM\\Software\\Classes\\.xel")), QStringLiteral("progID.xel"));
    // For a repeated name the first line stands: 01 02 FF from "1 2 ff", not 99. The zero at the
    // end is the byte GetReg adds.
    QCOMPARE(reg.GetReg(QStringLiteral(".xel"), QStringLiteral("hex"), HKEY_CLASSES_ROOT),
             QVariant(QByteArray("\x01\x02\xFF\x00", 4)));
    QStringList list;
    QVERIFY(reg.EnumValues(list, QStringLiteral(".xel")));
    QCOMPARE(
        list,
        QStringList({ QString(), "(Default)", "progID.xel", QString(), "progID.xel", "hex", "01 02 FF " }));
    // A header without values is enough to create a key.
    QVERIFY(reg.ExistKey(QStringLiteral("HKU\\.Default")));
    QVERIFY(!reg.ExistKey(QStringLiteral("HKU\\X")));

    // The next write puts the file in its own form.
    reg.SetReg(QStringLiteral("HKCU\\Nueva"), QStringLiteral("v"), QStringLiteral("1"));
    // The whole file is written anew: keys in order with a header for each parent, LF at the line
    // ends, two digits per byte, and the class under its machine path. Comments and lines that
    // were not understood are not carried over.
    QCOMPARE(readBytes(file),
             QByteArray("; Vennick key store (UTF-8)\n"
                        "[HKEY_CURRENT_USER\\Nueva]\n"
                        "\"v\"=1:\"1\"\n"
                        "[HKEY_LOCAL_MACHINE\\Software]\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Classes]\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Classes\\.xel]\n"
                        "@=1:\"progID.xel\"\n"
                        "\"hex\"=3:hex:01 02 FF\n"
                        "[HKEY_USERS\\.Default]\n"));
}

void TestRegistry::unreadableStoreRefusesWrites()
{
    testsupport::ScratchFolders scratch;
    const QString file = scratch.root() + QStringLiteral("/carpeta.ini");
    // A folder stands where the file should be, and it is not empty, so it cannot simply be
    // replaced by a file.
    QVERIFY(QDir().mkpath(file + QStringLiteral("/dentro")));

    cQueryReg reg(file);
    QVERIFY(!reg.GetReg(QStringLiteral("Software\\X"), QStringLiteral("v")).isValid());
    // Reading gives Empty as if the value were missing, and the trouble shows first when writing.
    // Treating an unreadable store as an empty one would overwrite whatever is there.
    QCOMPARE(reg.SetReg(QStringLiteral("Software\\X"), QStringLiteral("v"), QStringLiteral("1")),
             ERROR_REGISTRY_IO_FAILED);
    QVERIFY(QFileInfo(file + QStringLiteral("/dentro")).isDir());
}

// The kinds differ in what stops the reader: no regular file, too many bytes, too many levels, an
// encoding it does not take. The calls in the test must all refuse in the same way.
void TestRegistry::hostileStoreFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO at the store's path") << "fifo";
    QTest::newRow("a file of 50 MB") << "huge";
    QTest::newRow("a key nested 10,000 deep") << "deep";
    QTest::newRow("UTF-16 text") << "utf16";
}

void TestRegistry::hostileStoreFileIsRefused()
{
    QFETCH(QString, kind);
    testsupport::ScratchFolders scratch;
    const QString file = scratch.root() + QStringLiteral("/hostil.ini");
    // Stays empty for the FIFO and the large file, and the content is then not compared. Opening a
    // FIFO that has no writer would block the test itself.
    QByteArray before;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("huge")) {
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing 50 MB, and that is enough for a check of the
        // size, which stands far above the limit of 4096 KB.
        QVERIFY(big.resize(50LL * 1024 * 1024));
    } else if (kind == QLatin1String("deep")) {
        before = nestedFile(10000, QStringLiteral("a"));
    } else {
        const QString text = QStringLiteral("[HKEY_CURRENT_USER\\X]\n\"v\"=1:\"1\"\n");
        // FF FE is the byte order mark of UTF-16 with the low byte first. The size is doubled
        // because each QString unit has two bytes.
        before = QByteArray("\xFF\xFE")
            + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    if (!before.isEmpty())
        writeBytes(file, before);
    const QFileInfo was(file);

    // Said once in the log, naming the file, however many calls meet it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(file)));
    cQueryReg reg(file);
    qint32 key = 0;
    // The store names the failure, while GetReg two lines below has no code to return and answers
    // Empty. Code that must tell the two cases apart has to ask the store.
    QCOMPARE(reg.store().openKey(HKEY_CURRENT_USER, QStringLiteral("X"), KEY_READ, key),
             ERROR_REGISTRY_IO_FAILED);
    QVERIFY(!reg.GetReg(QStringLiteral("X"), QStringLiteral("v")).isValid());
    QCOMPARE(reg.SetReg(QStringLiteral("X"), QStringLiteral("v"), QStringLiteral("2")),
             ERROR_REGISTRY_IO_FAILED);
    // A root constant serves as a handle without being opened, so this write does not pass through
    // openKey and needs a check of its own.
    QCOMPARE(reg.store().setValue(HKEY_CURRENT_USER, QStringLiteral("v"), REG_SZ, sz(QStringLiteral("2"))),
             ERROR_REGISTRY_IO_FAILED);
    // The export must fail as well; otherwise it would leave a file that looks like a valid but
    // empty store.
    QCOMPARE(reg.RegSaveKey(QStringLiteral("HKEY_CURRENT_USER"), scratch.root() + QStringLiteral("/x.txt")),
             ERROR_REGISTRY_IO_FAILED);

    // A new object is needed because QFileInfo keeps what it has read. For the FIFO isFile has to
    // be false both times, so a store that put a regular file in its place would be found out.
    const QFileInfo is(file);
    QCOMPARE(is.isFile(), was.isFile());
    QCOMPARE(is.size(), was.size());
    if (!before.isEmpty())
        QCOMPARE(readBytes(file), before);
}

// The limit is tried at exactly MaxDepth and one past it. In the classes root case two names are
// dropped and "x" is added, so 511 names of a 512 limit remain; with Software and Classes in front
// they make 513.
void TestRegistry::depthIsCapped()
{
    testsupport::ScratchFolders scratch;
    const QString file = scratch.root() + QStringLiteral("/hondo.ini");
    QStringList names;
    for (int i = 0; i < RegistryStore::MaxDepth; ++i)
        names << QStringLiteral("k");
    const QString deepest = names.join(QLatin1Char('\\'));

    RegistryStore store(file);
    qint32 key = 0;
    // The limit itself is still allowed: the last permitted level can be created, written and read
    // back.
    QCOMPARE(store.createKey(HKEY_CURRENT_USER, deepest, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    QCOMPARE(store.setValue(key, QStringLiteral("v"), REG_SZ, sz(QStringLiteral("fondo"))), ERROR_SUCCESS);
    qint32 below = 0;
    // The depth is counted from the root and not from the handle, so a single name below the
    // deepest key is too much. The handle passed in stays 0.
    QCOMPARE(store.createKey(key, QStringLiteral("uno más"), KEY_ALL_ACCESS, below), ERROR_INVALID_PARAMETER);
    QCOMPARE(below, 0);
    store.closeKey(key);
    // Below HKEY_CLASSES_ROOT the depth counts from HKEY_LOCAL_MACHINE.
    QCOMPARE(store.createKey(HKEY_CLASSES_ROOT, names.mid(2).join(QLatin1Char('\\')) + QStringLiteral("\\x"),
                             KEY_ALL_ACCESS, below),
             ERROR_INVALID_PARAMETER);

    // The deepest key reads back from the file another object reads.
    RegistryStore reread(file);
    QCOMPARE(stored(reread, HKEY_CURRENT_USER, deepest, QStringLiteral("v")).data,
             sz(QStringLiteral("fondo")));

    // A file with one key past the limit is refused whole, not cut.
    writeBytes(file, nestedFile(RegistryStore::MaxDepth + 1, QStringLiteral("k")));
    // The same object that read the good file a moment ago has to notice the new one and give up
    // what it knew.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("512 niveles")));
    QVERIFY(!stored(reread, HKEY_CURRENT_USER, deepest, QStringLiteral("v")).found);
}

// The size is checked on what would be written and not on what was read, since a small file can
// grow greatly when each parent gets its own header.
void TestRegistry::writeThatWouldPassTheSizeLimitIsRefused()
{
    testsupport::ScratchFolders scratch;
    const QString file = scratch.root() + QStringLiteral("/crece.ini");
    // 50 KB naming one key 512 deep: written with a header per key it would
    // pass 13 MB.
    const QByteArray before = nestedFile(RegistryStore::MaxDepth, QString(100, QLatin1Char('n')));
    writeBytes(file, before);

    RegistryStore store(file);
    // 19 is the length of the opening bracket, the root name and the backslash after it. What
    // follows up to the closing bracket is the path below the root.
    const QString deepest = QString::fromUtf8(before.mid(19, before.indexOf(']') - 19));
    QCOMPARE(stored(store, HKEY_CURRENT_USER, deepest, QStringLiteral("v")).data,
             sz(QStringLiteral("hondo")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pasaría de 4096 KB")));
    // The 512 headers have 1 to 512 names of 101 bytes each, backslash included: 131,328 names or
    // about 13.3 million bytes, well past the 4096 KB named in the message.
    QCOMPARE(store.setValue(HKEY_CURRENT_USER, QStringLiteral("w"), REG_SZ, sz(QStringLiteral("x"))),
             ERROR_REGISTRY_IO_FAILED);
    QCOMPARE(readBytes(file), before);

    // A store of ordinary keys grows by what a write adds, no more.
    const QString plain = scratch.root() + QStringLiteral("/llano.ini");
    RegistryStore flat(plain);
    // The keys share their parents, so each new one adds its own header and value line and no
    // others.
    for (int i = 0; i < 20; ++i)
        put(flat, HKEY_CURRENT_USER, QStringLiteral("Software\\Vennick\\K%1").arg(i), QStringLiteral("v"),
            REG_SZ, sz(QStringLiteral("valor")));
    const qint64 size = QFileInfo(plain).size();
    put(flat, HKEY_CURRENT_USER, QStringLiteral("Software\\Vennick\\K0"), QStringLiteral("w"), REG_SZ,
        sz(QStringLiteral("valor")));
    // The key K0 exists, so the file grows by one line of 14 bytes. sizeof counts the zero that
    // ends the literal, hence the minus one.
    QCOMPARE(QFileInfo(plain).size(), size + qint64(sizeof("\"w\"=1:\"valor\"\n") - 1));
}

void TestRegistry::writeKeepsTheFileEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("added"); // how the new value's line must appear

    // In this encoding F1 is ñ and 80 is the euro sign, one byte each. The literal is split after
    // \xF1 because the "a" that follows is a hexadecimal digit and would join the escape.
    QTest::newRow("Windows-1252") << QByteArray("[HKEY_CURRENT_USER\\A\xF1o]\n\"v\"=1:\"se\xF1"
                                                "al \x80\"\n")
                                  << QByteArray("\"\xE1\"=1:\"\x80 \xAB\xBB\"\n");
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xEF\xBB\xBF[HKEY_CURRENT_USER\\A\xC3\xB1o]\n\"v\"=1:\"se\xC3\xB1"
                      "al \xE2\x82\xAC\"\n")
        << QByteArray("\"\xC3\xA1\"=1:\"\xE2\x82\xAC \xC2\xAB\xC2\xBB\"\n");
    QTest::newRow("UTF-8") << QByteArray("[HKEY_CURRENT_USER\\A\xC3\xB1o]\n\"v\"=1:\"se\xC3\xB1"
                                         "al \xE2\x82\xAC\"\n")
                           << QByteArray("\"\xC3\xA1\"=1:\"\xE2\x82\xAC \xC2\xAB\xC2\xBB\"\n");
}

void TestRegistry::writeKeepsTheFileEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, added);
    testsupport::ScratchFolders scratch;
    const QString file = scratch.root() + QStringLiteral("/codigo.ini");
    writeBytes(file, before);

    cQueryReg reg(file);
    // The text must be right before anything is written, because a misread encoding would
    // otherwise be written back faithfully.
    QCOMPARE(reg.GetReg(QStringLiteral("HKCU\\Año"), QStringLiteral("v")),
             QVariant(QStringLiteral("señal €")));
    QCOMPARE(reg.SetReg(QStringLiteral("HKCU\\Año"), QStringLiteral("á"), QStringLiteral("€ «»")),
             ERROR_SUCCESS);

    const QByteArray after = readBytes(file);
    // The bytes are compared, not the decoded text: a line in another encoding could still read
    // back correctly through the same class.
    QVERIFY2(after.contains(added), after.constData());
    // The mark must neither be lost nor added, so its presence has to be the same before and
    // after.
    QCOMPARE(after.startsWith("\xEF\xBB\xBF"), before.startsWith("\xEF\xBB\xBF"));
    // EF BF BD is the UTF-8 form of the character that replaces undecodable bytes. Once it is in
    // the file the original letter cannot be recovered.
    QVERIFY2(!after.contains("\xEF\xBF\xBD"), "a character became U+FFFD");
    // A fresh object reads the rewritten file, and the old value is checked too, since a write
    // puts out all lines again.
    cQueryReg reread(file);
    QCOMPARE(reread.GetReg(QStringLiteral("HKCU\\Año"), QStringLiteral("v")),
             QVariant(QStringLiteral("señal €")));
    QCOMPARE(reread.GetReg(QStringLiteral("HKCU\\Año"), QStringLiteral("á")),
             QVariant(QStringLiteral("€ «»")));
}

void TestRegistry::windows1252FileRefusesWhatItCannotHold()
{
    testsupport::ScratchFolders scratch;
    const QString file = scratch.root() + QStringLiteral("/ansi.ini");
    const QByteArray before("[HKEY_CURRENT_USER\\A\xF1o]\n\"v\"=1:\"se\xF1"
                            "al\"\n");
    writeBytes(file, before);
    cQueryReg reg(file);

    const QRegularExpression said(QStringLiteral("Windows-1252.*no se cambia"));
    // An expected message covers one occurrence, so it is set again before the second write; a
    // missing one makes the test fail.
    QTest::ignoreMessage(QtWarningMsg, said);
    QCOMPARE(reg.SetReg(QStringLiteral("HKCU\\Año"), QStringLiteral("v"), QStringLiteral("Ωmega")),
             ERROR_REGISTRY_IO_FAILED);
    QTest::ignoreMessage(QtWarningMsg, said);
    // Here the Ω is in a key name and the value is plain, so the check has to cover the headers as
    // well as the data.
    QCOMPARE(reg.SetReg(QStringLiteral("HKCU\\Año\\Ωmega"), QStringLiteral("v"), QStringLiteral("x")),
             ERROR_REGISTRY_IO_FAILED);
    QCOMPARE(readBytes(file), before);
    // The refused change must not linger in memory either: the same object still answers with the
    // value in the file.
    QCOMPARE(reg.GetReg(QStringLiteral("HKCU\\Año"), QStringLiteral("v")), QVariant(QStringLiteral("señal")));
    // Bytes that are not text go in as hex, which any encoding holds.
    QCOMPARE(reg.SetReg(QStringLiteral("HKCU\\Año"), QStringLiteral("b"), QByteArray("\xFF\x01\x00", 3),
                        HKEY_CURRENT_USER, REG_BINARY),
             ERROR_SUCCESS);
    // The first line names the encoding in use, and the ñ of the key stays the single byte F1. The
    // refused writes before this one did not block the store for later ones.
    QVERIFY(readBytes(file).startsWith("; Vennick key store (Windows-1252)\n[HKEY_CURRENT_USER\\A\xF1o]\n"));
}

// The class with Q_OBJECT lives in this .cpp file, so the code moc generates for it has to be
// included here, after the class is defined.
VENNICK_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
