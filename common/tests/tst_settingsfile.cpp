// Settings-file reads refuse what is not a small regular file without
// blocking; text decodes and re-encodes in the encoding it came in.
#include "common/settingsfile.h"
#include "common/tests/support/testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using common::SettingsEncoding;
using common::SettingsFileRead;

// Checks the low-level reading, decoding, writing and locking of settings files, each step on its
// own. Reads are tried on real file-system objects in a temporary folder and judged by outcome,
// message and bytes together. Decoding reports the encoding it found, and that value is handed
// back to the encoder, which must reproduce the input exactly. The write and lock tests cause a
// failure on purpose and check that it is reported in a message.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void sizeLimit();
    void encodings_data();
    void encodings();
    void windows1252CannotHoldEveryCharacter();
    void writeReportsAFailureAndKeepsTheFile();
    void lockIsExclusive();
};

// The outcomes travel as int so that the enum needs no registration with Qt's meta-type system.
void TestSettingsFile::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::newRow("fifo") << "fifo" << int(SettingsFileRead::NotRegular);
    QTest::newRow("folder") << "folder" << int(SettingsFileRead::NotRegular);
    QTest::newRow("device") << "device" << int(SettingsFileRead::NotRegular);
    QTest::newRow("missing") << "missing" << int(SettingsFileRead::Missing);
    // A path that runs through a plain file cannot exist, so it counts as missing and not as a
    // refusal.
    QTest::newRow("below a file") << "below a file" << int(SettingsFileRead::Missing);
    QTest::newRow("empty file") << "empty" << int(SettingsFileRead::Read);
}

// One path is prepared according to the row's kind. "missing" has no branch, so nothing is created
// for it.
void TestSettingsFile::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("ajustes.ini"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("device"))
        path = QStringLiteral("/dev/zero");
    else if (kind == QLatin1String("below a file")) {
        // The parent is a regular file and the settings path is put below it, which makes the
        // system refuse the lookup with "not a directory".
        QFile f(dir.filePath(QStringLiteral("fichero")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        path = f.fileName() + QStringLiteral("/ajustes.ini");
    } else if (kind == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QElapsedTimer clock;
    clock.start();
    const SettingsFileRead read = common::readSettingsFile(path);
    // The limit catches a read that waits and then gives up. The FIFO has no writer and /dev/zero
    // never ends, so neither may be read in the ordinary way.
    QVERIFY2(clock.elapsed() < 5000, "the read waited on the file");
    QCOMPARE(int(read.outcome), outcome);
    // A missing file is usable, like an empty one: callers can go on with no settings. Only the
    // refused kinds are not, and exactly those carry a message.
    QCOMPARE(read.usable(), outcome != int(SettingsFileRead::NotRegular));
    QCOMPARE(read.message.isEmpty(), read.usable());
    QVERIFY(read.bytes.isEmpty());
}

void TestSettingsFile::sizeLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write(QByteArray(1000, 'a')) == 1000);
    // Closing flushes the buffer; without it the reader could find fewer than 1000 bytes.
    f.close();

    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999. Too large means
    // no bytes at all, not the first 999.
    QCOMPARE(common::readSettingsFile(path, 1000).bytes.size(), 1000);
    const SettingsFileRead over = common::readSettingsFile(path, 999);
    QCOMPARE(over.outcome, SettingsFileRead::TooLarge);
    QVERIFY(over.bytes.isEmpty());
    QVERIFY(over.message.contains(QStringLiteral("grande.ini")));
}

void TestSettingsFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    // Every character of this text exists in Windows-1252, with the euro sign at 0x80, so one text
    // serves all three encodings.
    const QString spanish = QStringLiteral("Año=€ 5 «señal»");
    QTest::newRow("utf-8") << spanish.toUtf8() << true << int(SettingsEncoding::Utf8) << spanish;
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + spanish.toUtf8() << true
                                    << int(SettingsEncoding::Utf8Bom) << spanish;
    // The literal is split because a hex escape takes every hex digit that follows: "\xF1al" would
    // swallow the a.
    QTest::newRow("windows-1252") << QByteArray("A\xF1o=\x80 5 \xAB"
                                                "se\xF1"
                                                "al\xBB")
                                  << true << int(SettingsEncoding::Windows1252) << spanish;
    // Windows-1252 leaves these five bytes undefined. Mapping each to the code point of the same
    // number keeps them, so writing the file back does not lose them.
    QTest::newRow("undefined 1252 bytes keep their code points")
        << QByteArray("x\x81\x8D\x8F\x90\x9Dy") << true << int(SettingsEncoding::Windows1252)
        << QStringLiteral("x\u0081\u008D\u008F\u0090\u009Dy");
    // The length is given because the text holds zero bytes, at which the constructor would
    // otherwise stop: two for the mark and two for each of three characters make 8.
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE"
                                                "a\0=\0"
                                                "1\0",
                                                8)
                                  << false << 0 << QString();
    QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF\0a", 4) << false << 0 << QString();
    // Zero bytes are valid UTF-8, so a check for validity alone would accept this text; it has to
    // be refused all the same.
    QTest::newRow("utf-16 without bom") << QByteArray("a\0=\0"
                                                      "1\0",
                                                      6)
                                        << false << 0 << QString();
    // The mark settles the encoding. Without it the byte 0xF1 would lead to Windows-1252, but
    // after it the text is refused.
    QTest::newRow("bom then invalid utf-8") << QByteArray("\xEF\xBB\xBF"
                                                          "a=\xF1")
                                            << false << 0 << QString();
    QTest::newRow("empty") << QByteArray() << true << int(SettingsEncoding::Utf8) << QString();
}

void TestSettingsFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QString decoded;
    SettingsEncoding found;
    QCOMPARE(common::decodeSettingsText(bytes, decoded, found), readable);
    // Refused text ends the test here, so found and decoded are looked at only after a successful
    // decode.
    if (!readable)
        return;
    QCOMPARE(int(found), encoding);
    QCOMPARE(decoded, text);
    QByteArray back;
    QVERIFY(common::encodeSettingsText(decoded, found, back));
    // The round trip has to give the same bytes, including a leading mark, so saving does not
    // change a file's encoding.
    QCOMPARE(back, bytes);
}

void TestSettingsFile::windows1252CannotHoldEveryCharacter()
{
    // The buffer starts with content to show that a failed encode empties it, so stale bytes
    // cannot be written by mistake.
    QByteArray bytes("previo");
    QVERIFY(!common::encodeSettingsText(QStringLiteral("Ω"), SettingsEncoding::Windows1252, bytes));
    QVERIFY(bytes.isEmpty());
    QVERIFY(common::encodeSettingsText(QStringLiteral("Ω"), SettingsEncoding::Utf8, bytes));
    QCOMPARE(bytes, QStringLiteral("Ω").toUtf8());
}

void TestSettingsFile::writeReportsAFailureAndKeepsTheFile()
{
    // As root the second write would succeed despite the folder's permissions.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ajustes.ini"));
    QString message;
    QVERIFY(common::writeSettingsFile(path, "a=1\n", true, message));
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Group and others get no access at all to the file made by the first write.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The result is kept and checked only after the permissions are restored, because a failing
    // check returns at once and the temporary folder could then not be removed.
    const bool written = common::writeSettingsFile(path, "a=2\n", false, message);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QVERIFY(message.contains(QStringLiteral("ajustes.ini")));
    // The failed write must leave the earlier content whole, not cut or emptied.
    QCOMPARE(common::readSettingsFile(path).bytes, QByteArray("a=1\n"));
}

void TestSettingsFile::lockIsExclusive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ajustes.ini"));
    // The lock lasts as long as this object, so it has to stay in scope while the second one
    // tries.
    const common::SettingsFileLock first(path);
    QVERIFY(first.isLocked());
    // QLockFile is per object, so a second holder in this process stands for
    // another process.
    const common::SettingsFileLock second(path, 100);
    // The second attempt has to come back with a failure and a reason instead of waiting for the
    // first holder, which never lets go within this test.
    QVERIFY(!second.isLocked());
    QVERIFY(second.message().contains(QStringLiteral("bloqueado")));
}

VENNICK_TEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
