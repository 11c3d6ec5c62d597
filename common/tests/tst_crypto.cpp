/*
 * Checks password encryption and signatures through CryptoClass, the per-user key file behind
 * UserKeys, the sealing of byte arrays, values enciphered for a user, and password hashes. Every
 * test and data row starts with new scratch folders, hence without a key file; the first signature
 * or enciphered value creates one, and later calls must read the same keys back. Many tests make a
 * good value, spoil one part of it and expect a refusal that hands out no data. A second
 * ScratchFolders inside a test plays another user until its block ends. Messages meant for the
 * user are caught by a ScopedMessageRecorder, which has to exist before the call that may show
 * them.
 */
#include "common/cryptoclass.h"
#include "common/messagerecorder.h"
#include "common/passwordhash.h"
#include "common/sealing.h"
#include "common/tests/support/testenvironment.h"
#include "common/userkeys.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;

namespace {

// The last message expected after each failed Decrypt, whatever the cause, so a wrong password and
// an altered cipher text read the same.
const QString passOnePassFailure = QStringLiteral("Error -1 during One pass security!");

// How a test spoils a cipher text or a signature (given as Base64 text).
enum class Change { None, FlipByte, Truncate, NotBase64, Empty };

std::optional<QByteArray> decodeBase64(const QString &text)
{
    // By default Qt skips characters outside the Base64 alphabet; this option makes them an error.
    // Without it the tests would accept malformed output as valid.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// byte < 0 counts from the end.
QString changeBase64(const QString &text, Change change, int byte = 0, char value = 0)
{
    // Text that does not decode becomes an empty array, which has no byte to flip. Callers using
    // FlipByte must pass valid, non-empty Base64.
    QByteArray bytes = decodeBase64(text).value_or(QByteArray());
    switch (change) {
    case Change::None:
        return text;
    case Change::FlipByte:
        // With 64 bytes, byte -1 becomes index 63. XOR with 0 would change nothing, so a value of
        // 0 selects 0x01 instead.
        bytes[byte < 0 ? bytes.size() + byte : byte] ^= (value ? value : char(0x01));
        return QString::fromLatin1(bytes.toBase64());
    case Change::Truncate:
        // The cut is made in the decoded bytes and the rest is encoded again, so the result is
        // still valid Base64 and the refusal has to come from the missing byte.
        bytes.chop(1);
        return QString::fromLatin1(bytes.toBase64());
    case Change::NotBase64:
        // Neither inserted character belongs to the Base64 alphabet, so strict decoding fails in
        // the middle of the text.
        return text.left(text.size() / 2) + QStringLiteral("ñ*") + text.mid(text.size() / 2);
    case Change::Empty:
        return QString();
    }
    return text;
}

int modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky, so a
    // comparison with 0600 also proves those three unset. The -1 above matches no mode.
    return int(info.st_mode & 07777);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Opening an existing file for writing keeps its permission bits. The key file tests rely on
    // this: new contents leave the mode at 0600, so the refusal is due to the contents.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The status is not looked at here; a failed encryption shows as an empty result, which the caller
// has to check.
QString encrypted(const QString &plain, const QString &password)
{
    CryptoClass crypto;
    crypto.setPassWord(password);
    crypto.setInBuffer(plain);
    crypto.Encrypt();
    return crypto.OutBuffer();
}

// Ways of altering a value enciphered for the user.
enum class Tamper {
    FlipNonce,
    FlipAuthenticator,
    FlipLast,
    Truncate,
    NoPrefix,
    OtherVersion,
    NotBase64,
    PrefixOnly,
    LegacyPlainText,
    Empty
};

QString orNone(const std::optional<QString> &value)
{
    // The marker keeps a missing value apart from an empty one. An empty text is a legitimate
    // plain value, and value_or with an empty string would make both look equal.
    return value.value_or(QStringLiteral("<nada>"));
}

// Ways of spoiling the key file; each can be undone.
enum class Spoil {
    GroupReadable,
    WorldReadable,
    GroupWritable,
    SymbolicLink,
    Garbage,
    UnknownFormat,
    BadChecksum
};

} // namespace

// Makes the enums usable as data columns with addColumn and QFETCH. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Spoil)
Q_DECLARE_METATYPE(Tamper)
Q_DECLARE_METATYPE(common::UserKeys::State)

class TestCrypto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_scratch = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("crypto")); }
    // The old folders go before the next init. Otherwise the assignment there would build the new
    // ScratchFolders first and destroy the old one afterwards.
    void cleanup() { m_scratch.reset(); }

    void newInstanceIsEmptyAndPreparesTheKeyFile();

    void encryptDecryptRoundTrip_data();
    void encryptDecryptRoundTrip();
    void cipherDiffersAtEveryEncrypt();
    void cipherOfAnEarlierBuildDecrypts();
    void failedDecryptEndsEmptyWithMessage_data();
    void failedDecryptEndsEmptyWithMessage();
    void emptyCipherTextGivesEmptyResult();

    void signAndValidate_data();
    void signAndValidate();
    void signatureBelongsToItsUser();

    void keyFileIsCreatedPrivateAndReused();
    void concurrentFirstUseMakesOneKeyFile();
    void unusableKeyFileIsRefusedAndKept_data();
    void unusableKeyFileIsRefusedAndKept();
    void emptyKeyFileIsReplaced();
    void fifoAtTheKeyFileIsRefusedAtOnce();
    void readOnlyKeyFolderIsLoggedAsSuch();

    void userValueRoundTrip_data();
    void userValueRoundTrip();
    void sealingRoundTrip_data();
    void sealingRoundTrip();
    void sealingRefusesOtherKeysAndChanges_data();
    void sealingRefusesOtherKeysAndChanges();
    void unusableSealingKeysSealNothing();
    void alteredUserValueIsRejected_data();
    void alteredUserValueIsRejected();
    void otherUserCannotDecipher();

    void passwordHashVerifies_data();
    void passwordHashVerifies();
    void textsThatAreNoUsableHash_data();
    void textsThatAreNoUsableHash();
    void rehashWhenParametersDiffer();

private:
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
};

void TestCrypto::newInstanceIsEmptyAndPreparesTheKeyFile()
{
    ScopedMessageRecorder recorder;
    QVERIFY(!QFile::exists(UserKeys::filePath()));
    // Constructing the object is enough to create the key file; no method has to be called. The
    // recorder above is already in place to show that this happens without a message.
    const CryptoClass crypto;
    QCOMPARE(crypto.status(), 0);
    QVERIFY(crypto.InBuffer().isEmpty());
    QVERIFY(crypto.OutBuffer().isEmpty());
    QVERIFY(crypto.Signature().isEmpty());
    QVERIFY(crypto.PassWord().isEmpty());
    QVERIFY2(QFile::exists(UserKeys::filePath()), qPrintable(UserKeys::filePath()));
    QCOMPARE(recorder.count(), 0);
}

void TestCrypto::encryptDecryptRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << QStringLiteral("Balance de situación 2008") << QStringLiteral("clave");
    QTest::newRow("accents, eñe and euro in text and password")
        << QStringLiteral("Peñíscola: 1.234,50 € — «ÁÉÍÓÚ ü»") << QStringLiteral("contraseña€");
    QTest::newRow("empty text") << QString() << QStringLiteral("clave");
    QTest::newRow("empty password") << QStringLiteral("texto") << QString();
    // The NUL in the middle shows that the length of the text is kept and not taken from a
    // terminator.
    QTest::newRow("line breaks and NUL")
        << QStringLiteral("a\r\nb") + QChar(0) + QStringLiteral("c") << QStringLiteral("x");
    QTest::newRow("long text") << QStringLiteral("0123456789áé").repeated(1000) << QStringLiteral("largo");
}

void TestCrypto::encryptDecryptRoundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, password);
    ScopedMessageRecorder recorder;
    CryptoClass crypto;
    crypto.setPassWord(password);
    crypto.setInBuffer(plain);
    crypto.Encrypt();
    QCOMPARE(crypto.status(), 1);
    const QString cipher = crypto.OutBuffer();
    const std::optional<QByteArray> bytes = decodeBase64(cipher);
    QVERIFY2(bytes.has_value(), qPrintable(cipher.left(80)));
    // The cipher text must be longer than the UTF-8 text even when that is empty, since it carries
    // a salt, a nonce and an authenticator besides.
    QVERIFY2(bytes->size() > plain.toUtf8().size(),
             qPrintable(QStringLiteral("%1 cipher bytes for %2 plain bytes")
                            .arg(bytes->size())
                            .arg(plain.toUtf8().size())));
    // Every array contains the empty one, so the search makes sense only for a non-empty text.
    QVERIFY(plain.isEmpty() || !bytes->contains(plain.toUtf8()));

    CryptoClass other; // a fresh instance: nothing is kept between calls
    other.setPassWord(password);
    other.setInBuffer(cipher);
    other.Decrypt();
    QCOMPARE(other.status(), 1);
    QCOMPARE(other.OutBuffer(), plain);
    QVERIFY2(recorder.count() == 0, qPrintable(recorder.texts().join(u'|')));
}

void TestCrypto::cipherDiffersAtEveryEncrypt()
{
    CryptoClass crypto;
    crypto.setPassWord(QStringLiteral("clave"));
    crypto.setInBuffer(QStringLiteral("mismo texto"));
    crypto.Encrypt();
    const QString first = crypto.OutBuffer();
    // InBuffer is not set again: Encrypt must leave it as it was, or the second cipher text would
    // not decrypt to the same text below.
    crypto.Encrypt();
    const QString second = crypto.OutBuffer();
    QVERIFY(!first.isEmpty());
    QVERIFY2(first != second, qPrintable(first));
    for (const QString &cipher : { first, second }) {
        crypto.setInBuffer(cipher);
        crypto.Decrypt();
        QCOMPARE(crypto.OutBuffer(), QStringLiteral("mismo texto"));
    }
}

// Written by an earlier build with the test password below: the format stays.
void TestCrypto::cipherOfAnEarlierBuildDecrypts()
{
    const QString cipher = QStringLiteral(
        "AQqU9amTludETvO+rM2/bcFNv+OpxMLHeIT2Fr9xjo+4PYXyHGQlc3hR1IOuOgFhIbcTVM8JedH19mzmQZXoOfz3Cj7ShOy5jy/"
        "+avA+bNysIqnwT0cmD54=");
    ScopedMessageRecorder recorder;
    CryptoClass crypto;
    crypto.setPassWord(QStringLiteral("clave de prueba"));
    crypto.setInBuffer(cipher);
    crypto.Decrypt();
    QCOMPARE(crypto.OutBuffer(), QStringLiteral("Texto de prueba: año, 12,50 €"));
    QVERIFY2(recorder.count() == 0, qPrintable(recorder.texts().join(u'|')));

    crypto.setPassWord(QStringLiteral("clave de prueba."));
    // InBuffer still holds the cipher text, so the password, longer by one full stop, is the only
    // difference. Were the buffer empty, the empty result would prove nothing.
    crypto.Decrypt();
    QCOMPARE(crypto.OutBuffer(), QString());
}

void TestCrypto::failedDecryptEndsEmptyWithMessage_data()
{
    QTest::addColumn<QString>("encryptPassword");
    QTest::addColumn<QString>("decryptPassword");
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("byte");
    // Used with FlipByte alone; 0 leaves the choice to changeBase64, which then flips the lowest
    // bit.
    QTest::addColumn<char>("value");
    const QString pw = QStringLiteral("Contraseña-uno");
    const auto none = Change::None;
    QTest::newRow("wrong password") << pw << QStringLiteral("otra") << none << 0 << char(0);
    // The two passwords share their first 11 characters, so a key made from the first 8 alone
    // would wrongly open the text.
    QTest::newRow("whole password counts: same first 8 characters")
        << pw << QStringLiteral("Contraseña-dos") << none << 0 << char(0);
    QTest::newRow("password one character longer") << pw << pw + QLatin1Char('!') << none << 0 << char(0);
    QTest::newRow("password with other case") << pw << pw.toUpper() << none << 0 << char(0);
    // Offsets count decoded bytes, not Base64 characters, and follow the order format byte, salt,
    // nonce, authenticator, cipher text. If that layout changes, these rows may still pass while
    // altering another part than their names say, so the numbers must move with it.
    QTest::newRow("altered format byte") << pw << pw << Change::FlipByte << 0 << char(0x02);
    QTest::newRow("altered salt") << pw << pw << Change::FlipByte << 5 << char(0);
    QTest::newRow("altered nonce") << pw << pw << Change::FlipByte << 30 << char(0);
    QTest::newRow("altered authenticator") << pw << pw << Change::FlipByte << 45 << char(0);
    QTest::newRow("altered last byte") << pw << pw << Change::FlipByte << -1 << char(0x80);
    QTest::newRow("truncated by one byte") << pw << pw << Change::Truncate << 0 << char(0);
    QTest::newRow("no Base64 text") << pw << pw << Change::NotBase64 << 0 << char(0);
}

void TestCrypto::failedDecryptEndsEmptyWithMessage()
{
    QFETCH(QString, encryptPassword);
    QFETCH(QString, decryptPassword);
    QFETCH(Change, change);
    QFETCH(int, byte);
    QFETCH(char, value);
    const QString plain = QStringLiteral("Cuenta 572: 10.000,00 €");
    const QString cipher = encrypted(plain, encryptPassword);
    QVERIFY(!cipher.isEmpty());

    ScopedMessageRecorder recorder;
    CryptoClass crypto;
    // A previous result must not survive a failure.
    crypto.setPassWord(encryptPassword);
    crypto.setInBuffer(cipher);
    crypto.Decrypt();
    QCOMPARE(crypto.OutBuffer(), plain);

    crypto.setPassWord(decryptPassword);
    crypto.setInBuffer(changeBase64(cipher, change, byte, value));
    crypto.Decrypt();
    QVERIFY2(crypto.OutBuffer().isEmpty(), qPrintable(crypto.OutBuffer()));
    // Status 1 also follows a successful Decrypt. A failure shows in the empty OutBuffer and in
    // the messages, not here.
    QCOMPARE(crypto.status(), 1);
    const QStringList texts = recorder.texts();
    // The recorder was already running during the successful Decrypt above, so a count of two also
    // proves that success showed nothing. The failure gives its size message first and the error
    // after it.
    QVERIFY2(texts.size() == 2 && texts.first().startsWith(QLatin1String("bytes required:")),
             qPrintable(texts.join(u'|')));
    QCOMPARE(texts.last(), passOnePassFailure);
    QCOMPARE(recorder.last().icon, MessageIcon::None);
    QCOMPARE(recorder.last().buttons, MessageButtons::OkOnly);
}

void TestCrypto::emptyCipherTextGivesEmptyResult()
{
    ScopedMessageRecorder recorder;
    CryptoClass crypto;
    crypto.setPassWord(QStringLiteral("clave"));
    // InBuffer was never set. Empty input is no error: the result is empty without a message,
    // whereas a damaged cipher text gives two.
    crypto.Decrypt();
    QCOMPARE(crypto.status(), 1);
    QVERIFY(crypto.OutBuffer().isEmpty());
    QCOMPARE(recorder.count(), 0);
}

void TestCrypto::signAndValidate_data()
{
    QTest::addColumn<QString>("signedText");
    QTest::addColumn<QString>("checkedText");
    QTest::addColumn<Change>("change");
    // The status after Validate: 2 for a valid signature, 1 for one that does not fit the text or
    // cannot be read.
    QTest::addColumn<int>("expected");
    const QString text = QStringLiteral("Informe de análisis: año 2008");
    QTest::newRow("same text is valid") << text << text << Change::None << 2;
    QTest::newRow("empty text is valid") << QString() << QString() << Change::None << 2;
    QTest::newRow("one character of the text changed")
        << text << QStringLiteral("Informe de análisis: año 2009") << Change::None << 1;
    QTest::newRow("accent removed") << text << QStringLiteral("Informe de analisis: año 2008") << Change::None
                                    << 1;
    QTest::newRow("altered signature") << text << text << Change::FlipByte << 1;
    QTest::newRow("truncated signature") << text << text << Change::Truncate << 1;
    QTest::newRow("signature no Base64") << text << text << Change::NotBase64 << 1;
    QTest::newRow("empty signature") << text << text << Change::Empty << 1;
}

void TestCrypto::signAndValidate()
{
    QFETCH(QString, signedText);
    QFETCH(QString, checkedText);
    QFETCH(Change, change);
    QFETCH(int, expected);
    ScopedMessageRecorder recorder;
    CryptoClass signer;
    signer.setInBuffer(signedText);
    signer.Sign();
    QCOMPARE(signer.status(), 1);
    const std::optional<QByteArray> bytes = decodeBase64(signer.Signature());
    // The size check also makes sure that byte 10, altered below, exists.
    QVERIFY2(bytes && bytes->size() == 64, qPrintable(signer.Signature()));

    // A second instance knows nothing of the signer except the text and the signature passed to
    // it; the key has to come from the user's key file.
    CryptoClass checker;
    checker.setInBuffer(checkedText);
    checker.setSignature(changeBase64(signer.Signature(), change, 10));
    checker.Validate();
    QCOMPARE(checker.status(), expected);
    // An invalid signature is reported through the status alone. Validate shows no message, so its
    // caller has to look at the status.
    QVERIFY2(recorder.count() == 0, qPrintable(recorder.texts().join(u'|')));
}

void TestCrypto::signatureBelongsToItsUser()
{
    CryptoClass crypto;
    crypto.setInBuffer(QStringLiteral("firmado por el primer usuario"));
    crypto.Sign();
    const QString signature = crypto.Signature();
    {
        // While this object lives, the key file path lies in other folders, so Validate works with
        // the keys of another user and must not accept the signature.
        const testsupport::ScratchFolders otherUser(QStringLiteral("other-user"));
        CryptoClass other;
        other.setInBuffer(crypto.InBuffer());
        other.setSignature(signature);
        other.Validate();
        QCOMPARE(other.status(), 1);
    }
    // With the block closed the first user's folders are in force again. The text and the
    // signature are still in the object since Sign, so the same signature is now valid.
    crypto.Validate();
    QCOMPARE(crypto.status(), 2);
}

void TestCrypto::keyFileIsCreatedPrivateAndReused()
{
    const QString path = UserKeys::filePath();
    QCOMPARE(path, m_scratch->configDir() + QStringLiteral("/vennick/userkeys"));
    QVERIFY(!QFile::exists(path));

    const UserKeys first = UserKeys::load();
    QCOMPARE(first.state(), UserKeys::State::Ready);
    QVERIFY(first.wasCreated());
    // Only the owner may read or write the file, and only the owner may enter its folder. Wider
    // rights on the file would make the next load refuse it.
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(modeOf(QFileInfo(path).absolutePath()), 0700);
    const QByteArray contents = readAll(path);

    const UserKeys second = UserKeys::load();
    QCOMPARE(second.state(), UserKeys::State::Ready);
    QVERIFY(!second.wasCreated());
    QCOMPARE(second.publicSigningKey(), first.publicSigningKey());
    // Loading must not rewrite the file; the same bytes are expected again at the end, after
    // signing, enciphering and deciphering.
    QCOMPARE(readAll(path), contents);

    // The same keys serve separate calls.
    const QByteArray message("mensaje");
    // Signed with the keys just created and verified with those read back, which proves that what
    // was written to the file is what the first object used.
    QVERIFY(second.verify(message, first.sign(message)));
    const QString value = encipherForUser(QStringLiteral("clave guardada"));
    QCOMPARE(orNone(decipherForUser(value)), QStringLiteral("clave guardada"));
    QCOMPARE(readAll(path), contents);
}

void TestCrypto::concurrentFirstUseMakesOneKeyFile()
{
    constexpr int threads = 4;
    // Sized before any thread starts: each thread writes its own element and the vector is not
    // reallocated meanwhile, so no lock is needed.
    std::vector<QString> values(threads);
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(QThread::create(
            [&values, i] { values[i] = encipherForUser(QStringLiteral("valor %1").arg(i)); }));
        workers.back()->start();
    }
    // Waiting for the threads makes their results visible here before they are read. The limit of
    // 60 seconds for each turns a deadlock into a failed test.
    for (auto &worker : workers)
        QVERIFY(worker->wait(60000));
    for (int i = 0; i < threads; ++i) {
        QVERIFY2(!values[i].isEmpty(), qPrintable(QString::number(i)));
        // If two threads had each made keys of their own, only one set would have remained in the
        // file, and the values enciphered with the other could not be read.
        QCOMPARE(orNone(decipherForUser(values[i])), QStringLiteral("valor %1").arg(i));
    }
}

// Unprotected covers a file open to others or reached through a link; Damaged covers private files
// whose contents cannot be used.
void TestCrypto::unusableKeyFileIsRefusedAndKept_data()
{
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<UserKeys::State>("expected");
    QTest::newRow("group readable (0640)") << Spoil::GroupReadable << UserKeys::State::Unprotected;
    QTest::newRow("world readable (0604)") << Spoil::WorldReadable << UserKeys::State::Unprotected;
    QTest::newRow("group writable (0620)") << Spoil::GroupWritable << UserKeys::State::Unprotected;
    QTest::newRow("symbolic link") << Spoil::SymbolicLink << UserKeys::State::Unprotected;
    QTest::newRow("garbage contents") << Spoil::Garbage << UserKeys::State::Damaged;
    QTest::newRow("unknown format") << Spoil::UnknownFormat << UserKeys::State::Damaged;
    QTest::newRow("one key character changed") << Spoil::BadChecksum << UserKeys::State::Damaged;
}

void TestCrypto::unusableKeyFileIsRefusedAndKept()
{
    QFETCH(Spoil, spoil);
    QFETCH(UserKeys::State, expected);
    const QString path = UserKeys::filePath();
    const QString real = path + QStringLiteral(".real");
    // Enciphering creates the key file that is spoiled below. The value is kept to show at the end
    // that the keys survived.
    const QString value = encipherForUser(QStringLiteral("contraseña recordada"));
    QVERIFY(!value.isEmpty());
    const QByteArray original = readAll(path);

    QByteArray spoiled = original;
    switch (spoil) {
    case Spoil::GroupReadable:
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        break;
    case Spoil::WorldReadable:
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        break;
    case Spoil::GroupWritable:
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup));
        break;
    case Spoil::SymbolicLink:
        // The target keeps its contents and its mode 0600, so the link itself is the only reason
        // for the refusal.
        QVERIFY(QFile::rename(path, real));
        QVERIFY(QFile::link(real, path));
        break;
    case Spoil::Garbage:
        spoiled = QByteArrayLiteral("no es un fichero de claves\n");
        break;
    case Spoil::UnknownFormat:
        spoiled.replace("format=1", "format=9");
        break;
    case Spoil::BadChecksum: {
        // The searched text has 8 characters, so adding 10 reaches the third character of the
        // secret. Changing A to B and anything else to A guarantees a difference and leaves a
        // letter in its place.
        const qsizetype at = spoiled.indexOf("\nsecret=") + 10;
        spoiled[at] = spoiled[at] == 'A' ? 'B' : 'A';
        break;
    }
    }
    // The permission and link cases leave the contents alone, so nothing is written for them.
    if (spoiled != original)
        QVERIFY(writeAll(path, spoiled));
    const QByteArray before = readAll(path);

    // The expectation has to stand before the call that logs. QtTest also fails the test if the
    // warning does not appear, so the refusal must be logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^user key file .*; refused")));
    QCOMPARE(UserKeys::load(true).state(), expected);
    // The user is told which file and why.
    QString problem;
    QVERIFY(encipherForUser(QStringLiteral("otra"), &problem).isEmpty());
    QVERIFY2(problem.contains(path), qPrintable(problem));
    QVERIFY2(problem.contains(expected == UserKeys::State::Unprotected ? QStringLiteral("permisos 600")
                                                                       : QStringLiteral("formato conocido")),
             qPrintable(problem));
    QVERIFY(!decipherForUser(value).has_value());
    {
        ScopedMessageRecorder recorder;
        CryptoClass crypto;
        // The constructor reports the refused file by itself, with exactly one message, before any
        // method is called.
        QCOMPARE(recorder.texts(), QStringList { QStringLiteral("Error creating key container! -1") });
        crypto.setInBuffer(QStringLiteral("texto"));
        crypto.Sign();
        // Status 1 is also what a successful Sign leaves; here the empty signature and the message
        // tell the failure.
        QCOMPARE(crypto.status(), 1);
        QVERIFY(crypto.Signature().isEmpty());
        QCOMPARE(recorder.last().text, QStringLiteral("Error -1 during CryptAcquireContext!"));
    }
    // Left as it was, so that nothing enciphered with it is lost.
    QCOMPARE(readAll(path), before);
    // The link must still be a link: replacing it with a new file would cut the user off from the
    // keys it points to.
    QCOMPARE(QFileInfo(path).isSymLink(), spoil == Spoil::SymbolicLink);

    if (spoil == Spoil::SymbolicLink) {
        // QFile::rename does not overwrite, so the link has to go before the real file can return
        // to its name.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(real, path));
    }
    QVERIFY(writeAll(path, original));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // Once contents and mode are restored the old value can be read again, so an earlier refusal
    // is not remembered within the process.
    QCOMPARE(orNone(decipherForUser(value)), QStringLiteral("contraseña recordada"));
}

void TestCrypto::fifoAtTheKeyFileIsRefusedAtOnce()
{
    const QString path = UserKeys::filePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Mode 0600 rules out the permissions as the cause, leaving the file type. Opening a FIFO for
    // reading normally blocks until a writer appears, so a plain open would hang the program here.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^user key file .*not a regular file")));
    QCOMPARE(UserKeys::load(true).state(), UserKeys::State::Unprotected);
    QVERIFY(encipherForUser(QStringLiteral("x")).isEmpty());
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
}

void TestCrypto::readOnlyKeyFolderIsLoggedAsSuch()
{
    // Root may write regardless of the folder's mode, so the failure could not be produced.
    if (::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    const QString folder = QFileInfo(UserKeys::filePath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // The guard gives the write permission back on every way out, including a failed check that
    // returns early; the scratch folders can then be removed.
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^user key file .*folder cannot be written")));
    QCOMPARE(UserKeys::load(true).state(), UserKeys::State::Failed);
    QVERIFY(!QFileInfo::exists(UserKeys::filePath()));
}

void TestCrypto::emptyKeyFileIsReplaced()
{
    const QString path = UserKeys::filePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(writeAll(path, QByteArray()));
    // Mode 0644 would be refused for a file holding keys. An empty file has no keys to lose or
    // expose, so it is replaced by a new one with mode 0600.
    QVERIFY(QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    const UserKeys keys = UserKeys::load(true);
    QCOMPARE(keys.state(), UserKeys::State::Ready);
    QVERIFY(keys.wasCreated());
    QCOMPARE(modeOf(path), 0600);
    QVERIFY(!readAll(path).isEmpty());
}

void TestCrypto::sealingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("UTF-8 text") << QStringLiteral("Peñíscola: 1.234,50 €").toUtf8();
    // The explicit length is needed: without it the array would end at the NUL and hold one byte
    // instead of four.
    QTest::newRow("binary with NUL") << QByteArray("a\0b\xff", 4);
    QTest::newRow("one MiB") << QByteArray(1 << 20, 'x');
}

// Derived and raw keys seal and open; every seal draws a new nonce.
void TestCrypto::sealingRoundTrip()
{
    QFETCH(QByteArray, plain);
    const QByteArray salt(SealingKey::saltBytes, 's');
    const SealingKey derived = SealingKey::derive("frase de prueba", salt, 1, 8 * 1024);
    const SealingKey raw = SealingKey::fromBytes(QByteArray(SealingKey::keyBytes, 'k'));
    for (const SealingKey *key : { &derived, &raw }) {
        QVERIFY(key->isValid());
        const QByteArray first = key->seal(plain);
        const QByteArray second = key->seal(plain);
        // The overhead is the same for every length, so the empty text also gives overheadBytes
        // bytes.
        QCOMPARE(first.size(), plain.size() + SealingKey::overheadBytes);
        QVERIFY(first != second);
        // Very short texts are left out, since they could turn up in random bytes by chance and
        // the empty one is found in any array. The four-byte row is still checked.
        QVERIFY(plain.size() < 4 || !first.contains(plain));
        QCOMPARE(key->open(first).value_or("<nada>"), plain);
        QCOMPARE(key->open(second).value_or("<nada>"), plain);
    }
    // The same secret, salt and limits give the same key again.
    const SealingKey again = SealingKey::derive("frase de prueba", salt, 1, 8 * 1024);
    // Opening with a key derived anew shows that nothing but the secret, the salt and the limits
    // has to be kept.
    QCOMPARE(again.open(derived.seal(plain)).value_or("<nada>"), plain);
}

void TestCrypto::sealingRefusesOtherKeysAndChanges_data()
{
    QTest::addColumn<QByteArray>("secret");
    // Repeated over the whole length of the salt; 's' is the one used for sealing.
    QTest::addColumn<char>("saltByte");
    QTest::addColumn<quint32>("ops");
    QTest::addColumn<int>("flip"); // byte of the sealed text to alter; -1 none
    QTest::addColumn<bool>("truncate");
    QTest::newRow("other secret") << QByteArray("frase de prueba.") << 's' << 1u << -1 << false;
    QTest::newRow("other salt") << QByteArray("frase de prueba") << 't' << 1u << -1 << false;
    QTest::newRow("other passes") << QByteArray("frase de prueba") << 's' << 2u << -1 << false;
    // Sealed bytes start with the nonce, with no format byte or salt before it, so the offsets
    // differ from those of CryptoClass. In the altered and truncated rows the secret, salt and
    // passes match the sealing key, leaving the change as the only reason to refuse.
    QTest::newRow("altered nonce") << QByteArray("frase de prueba") << 's' << 1u << 0 << false;
    QTest::newRow("altered authenticator") << QByteArray("frase de prueba") << 's' << 1u << 30 << false;
    QTest::newRow("altered cipher text") << QByteArray("frase de prueba") << 's' << 1u << 45 << false;
    QTest::newRow("truncated") << QByteArray("frase de prueba") << 's' << 1u << -1 << true;
}

void TestCrypto::sealingRefusesOtherKeysAndChanges()
{
    QFETCH(QByteArray, secret);
    QFETCH(char, saltByte);
    QFETCH(quint32, ops);
    QFETCH(int, flip);
    QFETCH(bool, truncate);
    const SealingKey key
        = SealingKey::derive("frase de prueba", QByteArray(SealingKey::saltBytes, 's'), 1, 8 * 1024);
    QByteArray sealed = key.seal("Cuenta 572: 10.000,00 EUR");
    if (flip >= 0)
        sealed[flip] = char(sealed[flip] ^ 0x01);
    if (truncate)
        sealed.chop(1);
    const SealingKey other
        = SealingKey::derive(secret, QByteArray(SealingKey::saltBytes, saltByte), ops, 8 * 1024);
    // The second key must be usable in itself. Otherwise open would refuse for that reason and the
    // row would prove nothing about the mismatch.
    QVERIFY(other.isValid());
    QVERIFY(!other.open(sealed).has_value());
}

void TestCrypto::unusableSealingKeysSealNothing()
{
    const SealingKey none;
    // One byte short of the required salt. Derivation does not pad it but gives an invalid key,
    // just as zero passes and a raw key one byte short do below.
    const SealingKey shortSalt
        = SealingKey::derive("x", QByteArray(SealingKey::saltBytes - 1, 's'), 1, 8 * 1024);
    const SealingKey noPasses = SealingKey::derive("x", QByteArray(SealingKey::saltBytes, 's'), 0, 8 * 1024);
    const SealingKey shortKey = SealingKey::fromBytes(QByteArray(SealingKey::keyBytes - 1, 'k'));
    for (const SealingKey *key : { &none, &shortSalt, &noPasses, &shortKey }) {
        QVERIFY(!key->isValid());
        // An empty result is a clear sign of failure, because a valid key returns at least
        // overheadBytes bytes even for an empty text.
        QVERIFY(key->seal("texto").isEmpty());
        QVERIFY(!key->open(QByteArray(64, 'x')).has_value());
    }
    const SealingKey valid = SealingKey::fromBytes(QByteArray(SealingKey::keyBytes, 'k'));
    // One byte less than the overhead cannot hold the nonce and the authenticator, so even a valid
    // key must refuse it before working out a text length.
    QVERIFY(!valid.open(QByteArray(SealingKey::overheadBytes - 1, 'x')).has_value());
}

void TestCrypto::userValueRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("password with accents") << QStringLiteral("Contraseña-Ñandú€");
    QTest::newRow("empty value") << QString();
    QTest::newRow("symbols and blanks") << QStringLiteral(" ;=\"'\\/ ");
    QTest::newRow("long value") << QStringLiteral("abcdefghij").repeated(500);
}

void TestCrypto::userValueRoundTrip()
{
    QFETCH(QString, plain);
    const QString first = encipherForUser(plain);
    const QString second = encipherForUser(plain);
    // The prefix marks the value and its format version; isEncipheredForUser goes by it, so stored
    // values depend on its staying the same.
    QVERIFY2(first.startsWith(QLatin1String("vnkuser1:")), qPrintable(first.left(40)));
    QVERIFY(isEncipheredForUser(first));
    QVERIFY(first != second);
    QVERIFY(plain.isEmpty() || !first.contains(plain));
    QCOMPARE(orNone(decipherForUser(first)), plain);
    QCOMPARE(orNone(decipherForUser(second)), plain);
}

void TestCrypto::alteredUserValueIsRejected_data()
{
    QTest::addColumn<Tamper>("tamper");
    // What isEncipheredForUser must answer. It judges the form, not whether the value opens: a
    // truncated value keeps its prefix and valid Base64, so it is well formed although deciphering
    // fails.
    QTest::addColumn<bool>("wellFormed");
    QTest::newRow("altered nonce") << Tamper::FlipNonce << true;
    QTest::newRow("altered authenticator") << Tamper::FlipAuthenticator << true;
    QTest::newRow("altered last byte") << Tamper::FlipLast << true;
    QTest::newRow("truncated") << Tamper::Truncate << true;
    QTest::newRow("without prefix") << Tamper::NoPrefix << false;
    QTest::newRow("other version") << Tamper::OtherVersion << false;
    QTest::newRow("no Base64") << Tamper::NotBase64 << false;
    QTest::newRow("prefix only") << Tamper::PrefixOnly << false;
    QTest::newRow("legacy plain text") << Tamper::LegacyPlainText << false;
    QTest::newRow("empty") << Tamper::Empty << false;
}

void TestCrypto::alteredUserValueIsRejected()
{
    QFETCH(Tamper, tamper);
    QFETCH(bool, wellFormed);
    const QString value = encipherForUser(QStringLiteral("clave de la base de datos"));
    const QString prefix = QStringLiteral("vnkuser1:");
    QVERIFY2(value.startsWith(prefix), qPrintable(value));
    // The prefix has to come off before changeBase64, because its colon is no Base64 and the whole
    // value would decode to nothing.
    const QString body = value.mid(prefix.size());
    QString cipher;
    switch (tamper) {
    case Tamper::FlipNonce:
        cipher = prefix + changeBase64(body, Change::FlipByte, 3);
        break;
    case Tamper::FlipAuthenticator:
        cipher = prefix + changeBase64(body, Change::FlipByte, 30);
        break;
    case Tamper::FlipLast:
        cipher = prefix + changeBase64(body, Change::FlipByte, -1);
        break;
    case Tamper::Truncate:
        cipher = prefix + changeBase64(body, Change::Truncate);
        break;
    case Tamper::NoPrefix:
        cipher = body;
        break;
    case Tamper::OtherVersion:
        cipher = QStringLiteral("vnkuser2:") + body;
        break;
    case Tamper::NotBase64:
        cipher = prefix + changeBase64(body, Change::NotBase64);
        break;
    case Tamper::PrefixOnly:
        cipher = prefix;
        break;
    case Tamper::LegacyPlainText:
        // A value that was never enciphered is refused, not handed back as it stands. Callers that
        // still meet such values must ask isEncipheredForUser first.
        cipher = QStringLiteral("clave de la base de datos");
        break;
    case Tamper::Empty:
        // The string stays empty, as it was declared.
        break;
    }
    QCOMPARE(isEncipheredForUser(cipher), wellFormed);
    QVERIFY2(!decipherForUser(cipher).has_value(), qPrintable(cipher));
    QCOMPARE(orNone(decipherForUser(value)), QStringLiteral("clave de la base de datos"));
}

void TestCrypto::otherUserCannotDecipher()
{
    const QString value = encipherForUser(QStringLiteral("solo para mí"));
    QVERIFY(!value.isEmpty());
    {
        const testsupport::ScratchFolders otherUser(QStringLiteral("other-user"));
        QVERIFY(!decipherForUser(value).has_value());
        QVERIFY2(!QFile::exists(UserKeys::filePath()), "deciphering must not create a key file");
        const QString own = encipherForUser(QStringLiteral("del otro"));
        QCOMPARE(orNone(decipherForUser(own)), QStringLiteral("del otro"));
        // Asked again now that the second user has keys: the first refusal could be due to the
        // missing file, this one comes from keys that do not fit.
        QVERIFY(!decipherForUser(value).has_value());
    }
    QCOMPARE(orNone(decipherForUser(value)), QStringLiteral("solo para mí"));
}

void TestCrypto::passwordHashVerifies_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("ascii, one character changed")
        << QStringLiteral("admin2008") << QStringLiteral("admin2009");
    QTest::newRow("accents, accent removed") << QStringLiteral("Señoría€") << QStringLiteral("Senoría€");
    QTest::newRow("case matters") << QStringLiteral("Clave") << QStringLiteral("clave");
    QTest::newRow("whole password counts") << QStringLiteral("12345678-a") << QStringLiteral("12345678-b");
    // An empty password can be hashed like any other and must not match a blank.
    QTest::newRow("empty password") << QString() << QStringLiteral(" ");
}

void TestCrypto::passwordHashVerifies()
{
    QFETCH(QString, password);
    QFETCH(QString, wrong);
    const QString hash = hashPassword(password);
    // The text names its algorithm and version; 19 is the decimal form of 0x13, which stands for
    // Argon2 version 1.3.
    QVERIFY2(hash.startsWith(QLatin1String("$argon2id$v=19$")), qPrintable(hash));
    QVERIFY(!hash.contains(password) || password.isEmpty());
    QVERIFY(isPasswordHash(hash));
    QVERIFY2(verifyPassword(hash, password), qPrintable(hash));
    QVERIFY2(!verifyPassword(hash, wrong), qPrintable(wrong));
    QVERIFY(!needsRehash(hash));
    const QString again = hashPassword(password);
    // As the same password gives a different text each time, comparing two hashes says nothing; a
    // password has to be checked with verifyPassword.
    QVERIFY2(again != hash, "the salt must differ");
    QVERIFY(verifyPassword(again, password));
}

void TestCrypto::textsThatAreNoUsableHash_data()
{
    QTest::addColumn<QString>("text");
    // The expected answers of isPasswordHash and needsRehash. Text that is no hash at all also
    // needs a rehash, so a stored plain password is due for replacement.
    QTest::addColumn<bool>("hashForm");
    QTest::addColumn<bool>("rehash");
    const QString hash = hashPassword(QStringLiteral("clave"));
    QString altered = hash;
    // The last character of unpadded Base64 may carry unused bits, so the one before it is
    // changed. The swap between A and B makes sure that it differs.
    altered[altered.size() - 2]
        = altered[altered.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QString costly = hash;
    // The m parameter counts KiB, so this raises the memory from 64 MiB to 4 GiB. The text keeps
    // the form of a hash but must not verify.
    costly.replace(QStringLiteral("m=65536"), QStringLiteral("m=4194304"));
    QTest::newRow("legacy plain text") << QStringLiteral("clave") << false << true;
    QTest::newRow("empty") << QString() << false << true;
    QTest::newRow("prefix only") << QStringLiteral("$argon2id$") << false << true;
    QTest::newRow("truncated hash") << hash.left(hash.lastIndexOf(QLatin1Char('$'))) << false << true;
    QTest::newRow("trailing text") << hash + QStringLiteral("x!") << false << true;
    QTest::newRow("bcrypt hash") << QStringLiteral(
        "$2y$10$abcdefghijklmnopqrstuuABCDEFGHIJKLMNOPQRSTUVWXYZ01234")
                                 << false << true;
    QTest::newRow("argon2i hash") << QString(hash).replace(QStringLiteral("$argon2id$"),
                                                           QStringLiteral("$argon2i$"))
                                  << false << true;
    // Form and parameters are intact, so no rehash is due; the damage shows only when a password
    // is verified.
    QTest::newRow("altered digest") << altered << true << false;
    QTest::newRow("cost beyond the limit") << costly << true << true;
}

void TestCrypto::textsThatAreNoUsableHash()
{
    QFETCH(QString, text);
    QFETCH(bool, hashForm);
    QFETCH(bool, rehash);
    QCOMPARE(isPasswordHash(text), hashForm);
    // This is the very password the hash was made from, so the refusal is due to the text. In the
    // plain text row both strings are equal, and still that must not count as a match.
    QVERIFY2(!verifyPassword(text, QStringLiteral("clave")), qPrintable(text));
    QCOMPARE(needsRehash(text), rehash);
}

void TestCrypto::rehashWhenParametersDiffer()
{
    const QString hash = hashPassword(QStringLiteral("clave"));
    QVERIFY(!needsRehash(hash));
    QString otherPasses = hash;
    otherPasses.replace(QStringLiteral(",t=2,"), QStringLiteral(",t=3,"));
    // If hashPassword came to use another number of passes, the replacement would find nothing.
    // This check then fails and prints the hash, pointing to the cause.
    QVERIFY2(otherPasses != hash, qPrintable(hash));
    QVERIFY(isPasswordHash(otherPasses));
    // The parameters are read from the text alone, without a password: t=3 differs from the t=2
    // that hashPassword writes, and that is enough to ask for a new hash.
    QVERIFY(needsRehash(otherPasses));
}

VENNICK_TEST_MAIN(TestCrypto)
#include "tst_crypto.moc"
