/*
 * Checks digests and signatures against known answers and against altered input. The digest tests
 * compute SHA-256 from memory, from single bytes and from a file, and the routes must agree; a
 * path that is no regular file must give no digest. The signature tests make fresh key pairs,
 * sign, damage one part and verify, so no key is stored here. QtTest runs a _data slot first and
 * then the slot of the same name once per row. The class has no fields, so no test depends on
 * another.
 */
#include "common/firmas.h"
#include "common/sealing.h"
#include "common/tests/support/testenvironment.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace common;

class TestFirmas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digestOfKnownTexts_data();
    void digestOfKnownTexts();
    void digestOfAFileInChunks();
    void digestRefusesWhatIsNoRegularFile_data();
    void digestRefusesWhatIsNoRegularFile();
    void signatureCheck_data();
    void signatureCheck();
    void publicKeyOfTheSecretKey();
};

void TestFirmas::digestOfKnownTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray()
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The 56 bytes fit one 64-byte block, but padding adds at least 9 more, 65 in all, so the
    // digest has to run over a second block.
    QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                << QByteArray(
                                       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

void TestFirmas::digestOfKnownTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, digest);
    QCOMPARE(sha256(text).toHex(), digest);

    // Fed one byte at a time, the digest is the same.
    Sha256 chunks;
    // Each view points at the loop variable and is good for that one call. Empty text skips the
    // loop, so the result is that of an object that was fed nothing.
    for (const char c : text)
        chunks.addData(QByteArrayView(&c, 1));
    QCOMPARE(chunks.result().toHex(), digest);

    testsupport::ScratchFolders folders;
    const QString path = folders.root() + QStringLiteral("/text");
    QVERIFY(testsupport::writeTestFile(path, text));
    // Starts at a size no file can have: with 0, the row for the empty file would pass even if the
    // size were never set.
    qint64 size = -1;
    const auto ofFile = sha256OfFile(path, &size);
    QVERIFY(ofFile);
    QCOMPARE(ofFile->toHex(), digest);
    QCOMPARE(size, text.size());
}

// A million "a": the known digest, read through many chunks and a partial last one.
void TestFirmas::digestOfAFileInChunks()
{
    testsupport::ScratchFolders folders;
    const QString path = folders.root() + QStringLiteral("/million");
    QVERIFY(testsupport::writeTestFile(path, QByteArray(1000000, 'a')));
    qint64 size = -1;
    const auto digest = sha256OfFile(path, &size);
    QVERIFY(digest);
    QCOMPARE(digest->toHex(), QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"));
    QCOMPARE(size, qint64(1000000));
}

void TestFirmas::digestRefusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("symbolic link") << QStringLiteral("link");
    QTest::newRow("fifo") << QStringLiteral("fifo");
}

void TestFirmas::digestRefusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    testsupport::ScratchFolders folders;
    const QString target = folders.root() + QStringLiteral("/target");
    // The link leads to a readable regular file, so its refusal can come from the link alone and
    // not from its target.
    QVERIFY(testsupport::writeTestFile(target, "abc"));
    const QString path = folders.root() + QStringLiteral("/tested");
    // The kind "missing" matches no branch, so nothing is made at the path.
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == u"link")
        QVERIFY(QFile::link(target, path));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // A refusal has to set the size to 0; -1 would show a call that left it alone.
    qint64 size = -1;
    // A plain blocking open of a FIFO waits for a writer, and none comes here, so the call has to
    // refuse without waiting.
    QVERIFY(!sha256OfFile(path, &size));
    QCOMPARE(size, qint64(0));
}

void TestFirmas::signatureCheck_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << QStringLiteral("none") << true;
    QTest::newRow("another key") << QStringLiteral("other key") << false;
    QTest::newRow("one byte of the message changed") << QStringLiteral("message") << false;
    QTest::newRow("one byte of the signature changed") << QStringLiteral("signature") << false;
    QTest::newRow("signature cut short") << QStringLiteral("short signature") << false;
    QTest::newRow("key cut short") << QStringLiteral("short key") << false;
    QTest::newRow("no signature") << QStringLiteral("empty signature") << false;
}

void TestFirmas::signatureCheck()
{
    QFETCH(QString, change);
    QFETCH(bool, valid);
    auto pair = newSigningKeyPair();
    QVERIFY(pair);
    auto other = newSigningKeyPair();
    QVERIFY(other);
    QCOMPARE(pair->publicKey.size(), SignaturePublicKeyBytes);
    QCOMPARE(pair->secretKey.size(), SignatureSecretKeyBytes);

    QByteArray message("7\nlínea del manifiesto\n");
    QByteArray signature = signDetached(message, pair->secretKey);
    QCOMPARE(signature.size(), SignatureBytes);
    QByteArray key = pair->publicKey;

    // The damage is done after signing, one input per row. Index 3 of the message is the first
    // byte of "í" in UTF-8, which turns from 0xC3 into 0xC2.
    if (change == u"other key")
        key = other->publicKey;
    else if (change == u"message")
        message[3] = char(message[3] ^ 0x01);
    else if (change == u"signature")
        signature[40] = char(signature[40] ^ 0x80);
    else if (change == u"short signature")
        signature.chop(1);
    else if (change == u"short key")
        key.chop(1);
    else if (change == u"empty signature")
        signature.clear();

    QCOMPARE(verifyDetachedSignature(message, signature, key), valid);
    // Wiping changes the key in place and leaves it empty, so the pairs cannot be const here.
    wipeSecret(pair->secretKey);
    wipeSecret(other->secretKey);
    QVERIFY(pair->secretKey.isEmpty());
}

void TestFirmas::publicKeyOfTheSecretKey()
{
    const auto pair = newSigningKeyPair();
    QVERIFY(pair);
    QCOMPARE(publicKeyOfSecret(pair->secretKey), pair->publicKey);
    // A secret key of the wrong length gives an empty result, not one computed from the part that
    // is there.
    QVERIFY(publicKeyOfSecret(pair->secretKey.left(32)).isEmpty());
    QVERIFY(signDetached("x", pair->secretKey.left(63)).isEmpty());
    // Two pairs are never the same.
    QVERIFY(newSigningKeyPair()->publicKey != pair->publicKey);
}

VENNICK_TEST_MAIN(TestFirmas)
#include "tst_firmas.moc"
