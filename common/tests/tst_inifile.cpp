// Profile-file reads and writes: name matching, value rules, the read limit,
// edits that keep the rest of the file and its encoding, atomic replacement,
// files that are refused, and two processes writing one file.
#include "common/inifile.h"
#include "common/settingsfile.h"
#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using common::IniFile;

namespace {

// Opening with WriteOnly cuts an existing file to nothing, and the file is closed on return, so an
// IniFile made afterwards finds these bytes alone. Empty input still creates the file and counts
// as success, since 0 bytes written equals size 0. The folder must exist already.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Reads the raw bytes without going through IniFile, so line ends, BOM and encoding can be
// compared. A file that cannot be opened looks like an empty one; the callers expect non-empty
// content, so such a failure still shows.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a literal that holds NULs, its length taken from the literal.
template<std::size_t N> QByteArray literal(const char (&bytes)[N])
{
    // N counts the NUL the compiler adds, hence N - 1. The constructor without a length would stop
    // at the first NUL and keep a single "[" of a text like "[\0s\0".
    return QByteArray(bytes, qsizetype(N - 1));
}

// Takes a string as its unit because one letter can be two UTF-16 units: 400 times "😀" gives a
// size of 800.
QString repeated(const QString &unit, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += unit;
    return s;
}

} // namespace

// The tests share one temporary folder but no file: freshPath() hands each test or data row a name
// of its own, so neither the order of the tests nor a failed row affects the next. Slots ending in
// _data fill the table for the slot of the same name, which then runs once per row.
class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsValue_data();
    void readsValue();
    void missingFileReadsAsEmpty();
    void readLimit_data();
    void readLimit();
    void listsSectionsAndKeys();
    void setValueEditsInPlace_data();
    void setValueEditsInPlace();
    void setValueCreatesFileAndFolder();
    void setValueRejectsWhatCannotBeReadBack_data();
    void setValueRejectsWhatCannotBeReadBack();
    void removes_data();
    void removes();
    void removeOnMissingFileCreatesNothing();
    void writeIsAtomic();
    void failedWriteReturnsFalse();
    void refusedFileIsNeitherReadNorWritten_data();
    void refusedFileIsNeitherReadNorWritten();
    void windows1252FileRefusesWhatItCannotHold();
    void secondObjectSeesWrite();
    void contentsAreOneReading();
    void twoProcessesLoseNoChange();

private:
    // Removed with all it holds when the test object is destroyed.
    QTemporaryDir m_dir;
    // Counts over all tests and rows; raised before use, so the first name is f1.ini.
    int m_fileNumber = 0;
    // Gives a name and creates nothing: a test that needs the file to exist has to write it first.
    QString freshPath() { return m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_fileNumber)); }
};

// Content is wrapped in QByteArray because QtTest stores a bare string literal as a QString, which
// would not match the type of that column. The names and expected values rely on just that
// conversion.
void TestIniFile::readsValue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Stands for "not found" in the expected column. readsValue() passes the same text as the
    // default and also derives from it what contains() must return, so the two spellings have to
    // stay equal.
    const QString dflt = QStringLiteral("<default>");
    QTest::newRow("section and key ignore ASCII case") << QByteArray("[Config]\nPath=C:\\x\n") << "CONFIG"
                                                       << "pATH"
                                                       << "C:\\x";
    // Folding ASCII letters alone would leave "Ñ" and "ñ" different, so names have to be compared
    // by Unicode case rules.
    QTest::newRow("section folds non-ASCII letters") << QByteArray("[AÑO]\nMes=enero\n") << "año"
                                                     << "mes"
                                                     << "enero";
    QTest::newRow("key folds non-ASCII letters") << QByteArray("[s]\nAÑO=2011\nÁrea=x\n") << "S"
                                                 << "año"
                                                 << "2011";
    QTest::newRow("blanks around key and value trimmed") << QByteArray("[s]\n \t Clave \t=  a  b \t\n") << "s"
                                                         << "clave"
                                                         << "a  b";
    QTest::newRow("blanks around header and name trimmed") << QByteArray("  [ Sec ]  \nk=v\n") << "sec"
                                                           << "k"
                                                           << "v";
    // Shows the order of the steps: the outer blanks go first, which brings the quotes to the
    // ends, then the quotes go, and what was inside them is not trimmed again. Trimming last would
    // give "x".
    QTest::newRow("double quotes stripped, inner blanks kept") << QByteArray("[s]\nk= \"  x  \" \n") << "s"
                                                               << "k"
                                                               << "  x  ";
    QTest::newRow("single quotes stripped") << QByteArray("[s]\nk='x'\n") << "s"
                                            << "k"
                                            << "x";
    QTest::newRow("only one pair of quotes stripped") << QByteArray("[s]\nk=\"\"x\"\"\n") << "s"
                                                      << "k"
                                                      << "\"x\"";
    QTest::newRow("mismatched quotes kept") << QByteArray("[s]\nk=\"x'\n") << "s"
                                            << "k"
                                            << "\"x'";
    // The one quote is both first and last character, so a check of the two ends alone would take
    // it for a pair. A pair needs at least two characters.
    QTest::newRow("lone quote kept") << QByteArray("[s]\nk=\"\n") << "s"
                                     << "k"
                                     << "\"";
    QTest::newRow("value is all after the first equals sign") << QByteArray("[s]\nk=a=b\n") << "s"
                                                              << "k"
                                                              << "a=b";
    // A key with nothing after the equals sign is present, so the default must not replace its
    // value and contains() must be true.
    QTest::newRow("present empty value is empty, not the default") << QByteArray("[s]\nk=\n") << "s"
                                                                   << "k"
                                                                   << "";
    QTest::newRow("empty quoted value is empty") << QByteArray("[s]\nk=\"\"\n") << "s"
                                                 << "k"
                                                 << "";
    QTest::newRow("missing key gives default") << QByteArray("[s]\nk=1\n") << "s"
                                               << "j" << dflt;
    QTest::newRow("missing section gives default") << QByteArray("[s]\nk=1\n") << "t"
                                                   << "k" << dflt;
    QTest::newRow("key of another section not seen") << QByteArray("[s]\nk=1\n[t]\nj=2\n") << "s"
                                                     << "j" << dflt;
    QTest::newRow("lines before any header belong to no section") << QByteArray("k=0\n[s]\nj=1\n") << "s"
                                                                  << "k" << dflt;
    // An empty section name must not reach the lines above the first header; they stay out of
    // reach of any lookup.
    QTest::newRow("lines before any header not read as empty section") << QByteArray("k=0\n[s]\nj=1\n") << ""
                                                                       << "k" << dflt;
    QTest::newRow("first of duplicate sections wins") << QByteArray("[s]\nk=1\n[S]\nk=2\n") << "s"
                                                      << "k"
                                                      << "1";
    // The search settles on the first section that matches and does not go on to a later one, even
    // when the key is found only there.
    QTest::newRow("duplicate section not searched") << QByteArray("[s]\nk=1\n[S]\nj=2\n") << "s"
                                                    << "j" << dflt;
    QTest::newRow("first of duplicate keys wins") << QByteArray("[s]\nk=1\nK=2\n") << "s"
                                                  << "k"
                                                  << "1";
    QTest::newRow("line without equals is no key") << QByteArray("[s]\nflag\n") << "s"
                                                   << "flag" << dflt;
    QTest::newRow("comment line is no key") << QByteArray("[s]\n;k=1\n") << "s"
                                            << ";k" << dflt;
    QTest::newRow("line ends CRLF") << QByteArray("[s]\r\nk=v\r\n") << "s"
                                    << "k"
                                    << "v";
    QTest::newRow("last line without line end") << QByteArray("[s]\nk=v") << "s"
                                                << "k"
                                                << "v";
    // A missing bracket does not drop the header: the rest of the line is the name, and the keys
    // below belong to it.
    QTest::newRow("header without closing bracket") << QByteArray("[s\nk=v\n") << "s"
                                                    << "k"
                                                    << "v";
    QTest::newRow("header with text after bracket") << QByteArray("[s] ; note\nk=v\n") << "s"
                                                    << "k"
                                                    << "v";
    QTest::newRow("lookup names trimmed") << QByteArray("[s]\nk=v\n") << " s "
                                          << "\tk "
                                          << "v";
    // The BOM has to be taken off before the lines are parsed; otherwise the first line would not
    // begin with "[" and its section would be lost.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[Año]\nk=Núñez\n") << "AÑO"
                                    << "K"
                                    << "Núñez";
    // 0xD1 followed by "O" is not valid UTF-8, so the whole file is read in the other encoding.
    // Byte 0x80 is "€" in Windows-1252 but a control character in Latin-1, which tells the two
    // apart. The "e" is written \x65 because a plain "e" after \xF1 would be taken as one more hex
    // digit.
    QTest::newRow("invalid UTF-8 read as Windows-1252")
        << QByteArray("[A\xD1O]\nk=N\xFA\xF1\x65z \x80\n") << "año"
        << "k"
        << "Núñez €";
}

void TestIniFile::readsValue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QString path = freshPath();
    QVERIFY(writeBytes(path, content));
    const IniFile ini(path);
    const QString got = ini.value(section, key, QStringLiteral("<default>"));
    QVERIFY2(got == expected,
             qPrintable(QStringLiteral("[%1] %2 in %3: got \"%4\", expected \"%5\"")
                            .arg(section, key, QString::fromUtf8(content), got, expected)));
    // Keeps value() and contains() in step: a key is reported as present exactly when its value,
    // even an empty one, is returned in place of the default.
    QCOMPARE(ini.contains(section, key), expected != QLatin1String("<default>"));
}

// Neither the file nor its folder exists. Lookups give the default or an empty list, so a caller
// needs no check for the file before reading.
void TestIniFile::missingFileReadsAsEmpty()
{
    const IniFile ini(m_dir.filePath(QStringLiteral("absent/none.ini")));
    QCOMPARE(ini.value(u"config", u"path", QStringLiteral("x")), QStringLiteral("x"));
    QVERIFY(!ini.contains(u"config", u"path"));
    QVERIFY(ini.sectionNames().isEmpty());
    QVERIFY(ini.keys(u"config").isEmpty());
}

// The limit is a buffer size that includes a place for an end mark, so at most maxChars - 1
// characters come back: with 3, "ERROR" becomes "ER". The rows with 349 tie the constant to 350.
// Characters are counted as code points, not as bytes or UTF-16 units.
void TestIniFile::readLimit_data()
{
    QTest::addColumn<QString>("stored"); // empty: key missing
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QString>("expected");

    const QString a400 = repeated(QStringLiteral("a"), 400);
    const QString n400 = repeated(QStringLiteral("ñ"), 400);
    const QString face400 = repeated(QStringLiteral("😀"), 400);
    QTest::newRow("400 ASCII letters keep 349") << a400 << "" << IniFile::ReadBufferSize << a400.left(349);
    QTest::newRow("two-byte letter counts as one") << n400 << "" << IniFile::ReadBufferSize << n400.left(349);
    // Each of these letters takes two UTF-16 units, so 349 letters are 698 units of the 800.
    // Counting units would stop at 349 and cut a letter in half.
    QTest::newRow("letter outside BMP counts as one, never split")
        << face400 << "" << IniFile::ReadBufferSize << face400.left(2 * 349);
    QTest::newRow("349 letters kept whole")
        << a400.left(349) << "" << IniFile::ReadBufferSize << a400.left(349);
    // A limit of -1 means none. It has to be told apart from 0, for which the sum maxChars - 1
    // also gives -1 but nothing may be kept.
    QTest::newRow("no limit") << a400 << "" << -1 << a400;
    QTest::newRow("buffer of one keeps nothing") << "abc"
                                                 << "" << 1 << "";
    QTest::newRow("buffer of zero keeps nothing") << "abc"
                                                  << "" << 0 << "";
    // The cut applies to whatever is returned, so a default longer than the buffer does not come
    // back whole.
    QTest::newRow("default limited like a value") << ""
                                                  << "ERROR" << 3 << "ER";
}

void TestIniFile::readLimit()
{
    QFETCH(QString, stored);
    QFETCH(QString, defaultValue);
    QFETCH(int, maxChars);
    QFETCH(QString, expected);

    const QString path = freshPath();
    QByteArray content = "[config]\n";
    // Without a stored text the key line is left out altogether, so the default is used; an empty
    // value would count as present.
    if (!stored.isEmpty())
        content += "path=" + stored.toUtf8() + "\n";
    QVERIFY(writeBytes(path, content));
    const QString got = IniFile(path).value(u"config", u"path", defaultValue, maxChars);
    // Reports lengths instead of the texts, which run to hundreds of letters.
    QVERIFY2(got == expected,
             qPrintable(QStringLiteral("maxChars %1: got %2 UTF-16 units, expected %3")
                            .arg(maxChars)
                            .arg(got.size())
                            .arg(expected.size())));
}

// Lists must agree with what a lookup can find. The second [UNO] is dropped together with its key
// c, "A=dup" is hidden by the earlier a, and comments and lines without an equals sign are no
// keys. Names keep the spelling of their first appearance, in file order.
void TestIniFile::listsSectionsAndKeys()
{
    const QString path = freshPath();
    QVERIFY(writeBytes(path,
                       "top=0\n"
                       "[Uno]\n"
                       "a=1\n"
                       "; b=comment\n"
                       "sin igual\n"
                       " B = \"2\" \n"
                       "A=dup\n"
                       "\n"
                       "[Dos]\n"
                       "[UNO]\n"
                       "c=3\n"
                       "[Año]\n"
                       "x=y\n"));
    const IniFile ini(path);
    QCOMPARE(ini.sectionNames(), (QStringList { "Uno", "Dos", "Año" }));
    QCOMPARE(ini.keys(u"uno"), (QStringList { "a", "B" }));
    using Pairs = QList<QPair<QString, QString>>;
    QCOMPARE(ini.section(u"UNO"), (Pairs { { "a", "1" }, { "B", "2" } }));
    QCOMPARE(ini.section(u"AÑO"), (Pairs { { "x", "y" } }));
    // An empty section and a missing one both give an empty list; sectionNames() is what tells
    // them apart.
    QVERIFY(ini.keys(u"dos").isEmpty());
    QVERIFY(ini.section(u"tres").isEmpty());
}

// The after column holds the whole file byte for byte, so a changed comment, blank line or line
// end fails a row just as a wrong value does.
void TestIniFile::setValueEditsInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QByteArray sample = "; cabecera\n"
                              "libre=0\n"
                              "[Config]\n"
                              "Path=C:\\a\n"
                              "; nota\n"
                              "NombreAplicacion=Halvex\n"
                              "\n"
                              "[Otra]\n"
                              "k=1\n";
    QTest::newRow("replace keeps comments, order, other sections and key spelling")
        << sample << "CONFIG"
        << "path"
        << "D:\\b"
        << QByteArray("; cabecera\nlibre=0\n[Config]\nPath=D:\\b\n; nota\nNombreAplicacion=Halvex\n\n"
                      "[Otra]\nk=1\n");
    // The key goes after the last line that is not blank, so the empty line that parts the section
    // from [Otra] stays where it was.
    QTest::newRow("new key goes before the section's trailing blank lines")
        << sample << "config"
        << "ultimaconexion"
        << "x.loconb"
        << QByteArray("; cabecera\nlibre=0\n[Config]\nPath=C:\\a\n; nota\nNombreAplicacion=Halvex\n"
                      "ultimaconexion=x.loconb\n\n[Otra]\nk=1\n");
    QTest::newRow("new key in the last section") << sample << "otra"
                                                 << "j"
                                                 << "2" << QByteArray(sample + "j=2\n");
    QTest::newRow("new section appended after a blank line")
        << sample << "Nueva"
        << "k"
        << "v" << QByteArray(sample + "\n[Nueva]\nk=v\n");
    // The last line has to be ended first, or the header would be glued to "k=1". One line end
    // closes that line and a second makes the blank line before [b].
    QTest::newRow("new section after file without final line end")
        << QByteArray("[a]\nk=1") << "b"
        << "n"
        << "v" << QByteArray("[a]\nk=1\n\n[b]\nn=v\n");
    // With nothing above it, the new section gets no blank line.
    QTest::newRow("new section in empty file") << QByteArray() << "s"
                                               << "k"
                                               << "v" << QByteArray("[s]\nk=v\n");
    QTest::newRow("new key in empty section followed by another") << QByteArray("[a]\n[b]\n") << "A"
                                                                  << "k"
                                                                  << "v" << QByteArray("[a]\nk=v\n[b]\n");
    QTest::newRow("non-ASCII names matched case-insensitively") << QByteArray("[AÑO]\nÁrea=1\n") << "año"
                                                                << "área"
                                                                << "2" << QByteArray("[AÑO]\nÁrea=2\n");
    // The key j exists only in the second [s], yet it is added to the first. Readers look at the
    // first section alone, so changing the second would leave the new value unseen.
    QTest::newRow("first of duplicate sections written") << QByteArray("[s]\nk=1\n[s]\nj=2\n") << "S"
                                                         << "j"
                                                         << "3" << QByteArray("[s]\nk=1\nj=3\n[s]\nj=2\n");
    // Reading takes the first of equal keys, so that is the one to change; the later line stays as
    // it was.
    QTest::newRow("first of duplicate keys written") << QByteArray("[s]\nk=1\nk=2\n") << "s"
                                                     << "K"
                                                     << "3" << QByteArray("[s]\nk=3\nk=2\n");
    QTest::newRow("same key before any header left alone") << QByteArray("k=0\n[s]\n") << "s"
                                                           << "k"
                                                           << "1" << QByteArray("k=0\n[s]\nk=1\n");
    QTest::newRow("CRLF kept on replace") << QByteArray("[a]\r\nk=1\r\n") << "a"
                                          << "k"
                                          << "2" << QByteArray("[a]\r\nk=2\r\n");
    // New lines take the line end the file already uses, including the blank line before the
    // header, so the file does not end up with both kinds.
    QTest::newRow("CRLF used for new lines") << QByteArray("[a]\r\nk=1\r\n") << "b"
                                             << "j"
                                             << "2" << QByteArray("[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n");
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBF[a]\nk=1\n") << "a"
                              << "k"
                              << "ñ" << QByteArray("\xEF\xBB\xBF[a]\nk=ñ\n");
    // The bytes 0x80 and 0xF1 are "€" and "ñ" in the file's own encoding. Adding UTF-8 bytes
    // beside the old 0xF1 would garble the new value, since the file as a whole would still be
    // read as Windows-1252.
    QTest::newRow("Windows-1252 file written back in Windows-1252")
        << QByteArray("[a]\nk=a\xF1o\nj=1\n") << "a"
        << "j"
        << "€ñ" << QByteArray("[a]\nk=a\xF1o\nj=\x80\xF1\n");
    // Pure ASCII is valid in both encodings; it counts as UTF-8, so new letters are written that
    // way.
    QTest::newRow("ASCII file takes UTF-8") << QByteArray("[a]\nk=1\n") << "a"
                                            << "k"
                                            << "€ñ" << QByteArray("[a]\nk=€ñ\n");
    // Blanks and quotes of the value go into the file unchanged, but reading trims and takes off
    // one pair of quotes, so this value comes back as a bare v. Outer blanks that must last need
    // quotes around them.
    QTest::newRow("value written as given, names trimmed") << QByteArray("[a]\n") << " a "
                                                           << " k "
                                                           << " \"v\" " << QByteArray("[a]\nk= \"v\" \n");
}

void TestIniFile::setValueEditsInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    const QString path = freshPath();
    QVERIFY(writeBytes(path, before));
    IniFile ini(path);
    // The row's names may differ in case or blanks from those in the file; finding the existing
    // line is part of what is tested.
    QVERIFY(ini.setValue(section, key, value));
    const QByteArray got = readBytes(path);
    QVERIFY2(got == after,
             qPrintable(QStringLiteral("[%1] %2=%3\ngot:\n%4\nexpected:\n%5")
                            .arg(section, key, value, QString::fromUtf8(got), QString::fromUtf8(after))));
}

// Two folder levels are missing, and the first write has to make both. The lookup after it uses
// the same object and other case, so it shows that the new file can be read back.
void TestIniFile::setValueCreatesFileAndFolder()
{
    const QString path = m_dir.filePath(QStringLiteral("nuevo/xel/Halvex2011.ini"));
    IniFile ini(path);
    QVERIFY(ini.setValue(u"config", u"path", u"/opt/halvex"));
    QCOMPARE(readBytes(path), QByteArray("[config]\npath=/opt/halvex\n"));
    QCOMPARE(ini.value(u"CONFIG", u"PATH"), QStringLiteral("/opt/halvex"));
}

// Each row holds a name or value that would turn into something else once it is a line in the
// file. The call has to refuse it, because quoting or escaping is not part of the format as it is
// read here.
void TestIniFile::setValueRejectsWhatCannotBeReadBack_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("line break in value would inject a key") << "s"
                                                            << "k"
                                                            << "x\npath=/evil";
    QTest::newRow("carriage return in value") << "s"
                                              << "k"
                                              << "x\ry";
    QTest::newRow("line break in key") << "s"
                                       << "k\nj"
                                       << "v";
    // Written out this would be "k=j=v", which reads as key k with value "j=v", because the first
    // equals sign ends the key.
    QTest::newRow("equals sign in key") << "s"
                                        << "k=j"
                                        << "v";
    // A line starting with "[" is taken as a header even without a closing bracket, so the key
    // would open a section of its own.
    QTest::newRow("key read as header") << "s"
                                        << "[k"
                                        << "v";
    QTest::newRow("key read as comment") << "s"
                                         << ";k"
                                         << "v";
    // Names are trimmed before the check, so a single blank counts as empty.
    QTest::newRow("empty key") << "s"
                               << " "
                               << "v";
    // Text after the closing bracket is allowed in a header, so "[s]x]" would not give this name
    // back.
    QTest::newRow("closing bracket in section") << "s]x"
                                                << "k"
                                                << "v";
    QTest::newRow("line break in section") << "s\n[t"
                                           << "k"
                                           << "v";
    QTest::newRow("empty section") << ""
                                   << "k"
                                   << "v";
}

void TestIniFile::setValueRejectsWhatCannotBeReadBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QString path = freshPath();
    const QByteArray before = "[s]\nk=1\n";
    QVERIFY(writeBytes(path, before));
    IniFile ini(path);
    QVERIFY2(!ini.setValue(section, key, value), qPrintable(section + QLatin1Char('|') + key));
    // Refusal has to come before the file is touched: its one key is still there, unchanged.
    QCOMPARE(readBytes(path), before);
}

// A missing key or section is no error: the call returns true and the file keeps its bytes, since
// what was asked for already holds.
void TestIniFile::removes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key"); // empty: remove the section
    QTest::addColumn<QByteArray>("after");

    const QByteArray sample = "; c\n[Uno]\nA=1\n; nota\nB=2\n\n[Dos]\nC=3\n";
    QTest::newRow("key removed, rest kept") << sample << "uno"
                                            << "a" << QByteArray("; c\n[Uno]\n; nota\nB=2\n\n[Dos]\nC=3\n");
    QTest::newRow("missing key leaves file as it is") << sample << "uno"
                                                      << "z" << sample;
    QTest::newRow("key of missing section leaves file as it is") << sample << "tres"
                                                                 << "a" << sample;
    // One call takes away one line. Afterwards the second line is the first match, so the key
    // still exists, now with value 2.
    QTest::newRow("first of duplicate keys removed") << QByteArray("[s]\nk=1\nK=2\n") << "S"
                                                     << "k" << QByteArray("[s]\nK=2\n");
    // A section reaches from its header to the next one, so the comment and the trailing blank
    // line inside it go too, while the comment above it stays.
    QTest::newRow("section removed up to the next header") << sample << "UNO"
                                                           << "" << QByteArray("; c\n[Dos]\nC=3\n");
    // The blank line before [Dos] belongs to the section above and is kept.
    QTest::newRow("last section removed") << sample << "dos"
                                          << "" << QByteArray("; c\n[Uno]\nA=1\n; nota\nB=2\n\n");
    QTest::newRow("only first of duplicate sections removed") << QByteArray("[s]\nk=1\n[S]\nk=2\n") << "s"
                                                              << "" << QByteArray("[S]\nk=2\n");
    QTest::newRow("missing section leaves file as it is") << sample << "tres"
                                                          << "" << sample;
    QTest::newRow("CRLF kept") << QByteArray("[a]\r\nk=1\r\nj=2\r\n") << "a"
                               << "k" << QByteArray("[a]\r\nj=2\r\n");
}

void TestIniFile::removes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);

    const QString path = freshPath();
    QVERIFY(writeBytes(path, before));
    IniFile ini(path);
    QVERIFY(key.isEmpty() ? ini.removeSection(section) : ini.removeKey(section, key));
    const QByteArray got = readBytes(path);
    QVERIFY2(got == after,
             qPrintable(QStringLiteral("[%1] %2\ngot:\n%3\nexpected:\n%4")
                            .arg(section, key, QString::fromUtf8(got), QString::fromUtf8(after))));
}

// Nothing to remove counts as done, and unlike setValue() the calls must not create the folder
// just to find that out.
void TestIniFile::removeOnMissingFileCreatesNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("nada/none.ini"));
    IniFile ini(path);
    QVERIFY(ini.removeKey(u"s", u"k"));
    QVERIFY(ini.removeSection(u"s"));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
}

void TestIniFile::writeIsAtomic()
{
    // Uses a folder of its own, because the shared one holds files of other tests and the listing
    // below must be exact.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    QVERIFY(writeBytes(path, "[s]\nk=1\n"));
    IniFile ini(path);
    QVERIFY(ini.setValue(u"s", u"k", u"2"));
    QVERIFY(ini.setValue(u"t", u"j", u"3"));
    QVERIFY(ini.removeKey(u"s", u"k"));
    QVERIFY(ini.removeSection(u"t"));
    // Hidden entries are listed as well, since a temporary file may have a name that begins with a
    // dot. A temporary or lock file left by any of the four writes would show up here.
    const QStringList entries
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(entries, QStringList { QStringLiteral("p.ini") });
}

void TestIniFile::failedWriteReturnsFalse()
{
    // A regular file where the folder should be: no permission check that
    // root would bypass.
    const QString blocker = freshPath();
    QVERIFY(writeBytes(blocker, "x"));
    IniFile underFile(blocker + QStringLiteral("/sub/p.ini"));
    QVERIFY(!underFile.setValue(u"s", u"k", u"v"));
    // The message has to name the path, so that the user can tell which file failed.
    QVERIFY2(underFile.lastError().contains(QStringLiteral("/sub/p.ini")), qPrintable(underFile.lastError()));
    QCOMPARE(readBytes(blocker), QByteArray("x"));

    // The path names a folder: it cannot be read, so it is not overwritten.
    const QString folder = m_dir.filePath(QStringLiteral("carpeta.ini"));
    QVERIFY(QDir().mkpath(folder));
    IniFile onFolder(folder);
    QVERIFY(!onFolder.setValue(u"s", u"k", u"v"));
    // A missing file makes removeKey() return true, but a path that exists and cannot be read as a
    // file must give false.
    QVERIFY(!onFolder.removeKey(u"s", u"k"));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestIniFile::refusedFileIsNeitherReadNorWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");

    // Fills up with ";" to exactly one byte above the limit. The filling is one long comment line,
    // so size is the sole reason to refuse the file.
    QByteArray large = "[s]\nk=v\n";
    large += QByteArray(common::MaxSettingsFileBytes + 1 - large.size(), ';');
    QTest::newRow("FIFO") << "fifo" << QByteArray();
    QTest::newRow("above the size limit") << "file" << large;
    // The last \0 is the high byte of the final line end; the NUL that literal() drops is the one
    // after it.
    QTest::newRow("UTF-16 LE with BOM") << "file" << literal("\xFF\xFE[\0s\0]\0\n\0k\0=\0v\0\n\0");
    QTest::newRow("UTF-16 BE with BOM") << "file" << literal("\xFE\xFF\0[\0s\0]\0\n\0k\0=\0v\0\n");
    // With no BOM, the bytes are still valid UTF-8, so the NULs between the letters are what gives
    // the encoding away.
    QTest::newRow("UTF-16 without BOM") << "file" << literal("[\0s\0]\0\n\0k\0=\0v\0\n\0");
    // The BOM declares UTF-8, so the invalid byte 0xF1 must not lead to the Windows-1252 reading
    // that a file without a BOM gets.
    QTest::newRow("UTF-8 BOM before invalid bytes") << "file" << QByteArray("\xEF\xBB\xBF[s]\nk=v\xF1\n");
}

void TestIniFile::refusedFileIsNeitherReadNorWritten()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);

    const QString path = freshPath();
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(writeBytes(path, content));
    IniFile ini(path);
    // The file name alone is looked for, so the check does not depend on how the message writes
    // the folder.
    const QString shown = QFileInfo(path).fileName();

    // Reading cannot report failure through its result: the caller gets the default, and
    // lastError() is the sign that the file was refused and not just lacking the key.
    QCOMPARE(ini.value(u"s", u"k", QStringLiteral("<default>")), QStringLiteral("<default>"));
    QVERIFY2(ini.lastError().contains(shown), qPrintable(ini.lastError()));
    QVERIFY(ini.sectionNames().isEmpty());
    // Writing starts from what is in the file. If the refused content were taken as empty, the
    // replacement would wipe out all of it.
    QVERIFY(!ini.setValue(u"s", u"k", u"w"));
    QVERIFY2(ini.lastError().contains(shown), qPrintable(ini.lastError()));
    QVERIFY(!ini.removeKey(u"s", u"k"));
    QVERIFY(!ini.removeSection(u"s"));

    if (kind == QLatin1String("fifo")) {
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Replacing by rename would have put a regular file in place of the FIFO, so the type of
        // the entry is checked and not its content, which could not be read without blocking.
        QVERIFY(S_ISFIFO(info.st_mode));
    } else {
        QVERIFY(readBytes(path) == content);
    }
    // The lock file must be gone after refused changes as well as after successful ones.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
}

// The byte 0xF1 makes this a Windows-1252 file, which has no place for these letters. The change
// is refused as a whole: putting "?" for a letter would lose it, and converting the file would
// alter lines nobody asked to change.
void TestIniFile::windows1252FileRefusesWhatItCannotHold()
{
    const QString path = freshPath();
    const QByteArray before = "[a]\nk=a\xF1o\n";
    QVERIFY(writeBytes(path, before));
    IniFile ini(path);
    QVERIFY(!ini.setValue(u"a", u"k", u"日本"));
    QVERIFY2(ini.lastError().contains(QStringLiteral("Windows-1252")), qPrintable(ini.lastError()));
    // The name of a new section goes through the same check as a value.
    QVERIFY(!ini.setValue(u"Ωmega", u"k", u"1"));
    QCOMPARE(readBytes(path), before);
    QCOMPARE(ini.value(u"a", u"k"), QStringLiteral("año"));
    // A reading that succeeds clears the message of the refused write, so lastError() tells of the
    // latest call.
    QVERIFY(ini.lastError().isEmpty());
}

void TestIniFile::secondObjectSeesWrite()
{
    const QString path = freshPath();
    IniFile writer(path);
    // Made before the file exists, so whatever it finds later must come from disk and not from its
    // construction.
    const IniFile reader(path);
    QVERIFY(writer.setValue(u"config", u"ultimaconexion", u"uno.loconb"));
    QCOMPARE(reader.value(u"config", u"ultimaconexion"), QStringLiteral("uno.loconb"));
    // Same size, same second: only a fresh read sees it.
    QVERIFY(writer.setValue(u"config", u"ultimaconexion", u"dos.loconb"));
    QCOMPARE(reader.value(u"config", u"ultimaconexion"), QStringLiteral("dos.loconb"));
    QVERIFY(writer.removeKey(u"config", u"ultimaconexion"));
    QVERIFY(!reader.contains(u"config", u"ultimaconexion"));
}

// read() returns a copy that stays as it was, so several lookups fit together even if the file
// changes in between. A lookup on the IniFile itself reads again and sees the new content.
void TestIniFile::contentsAreOneReading()
{
    const QString path = freshPath();
    QVERIFY(writeBytes(path, "[config]\npath=/uno\nNombreAplicacion=Halvex\n"));
    const IniFile ini(path);
    const IniFile::Contents contents = ini.read();
    QVERIFY(writeBytes(path, "[config]\npath=/dos\n"));
    QCOMPARE(contents.value(u"CONFIG", u"path"), QStringLiteral("/uno"));
    QCOMPARE(contents.value(u"config", u"nombreaplicacion"), QStringLiteral("Halvex"));
    QCOMPARE(contents.keys(u"config"), (QStringList { "path", "NombreAplicacion" }));
    QCOMPARE(ini.value(u"config", u"path"), QStringLiteral("/dos"));
}

void TestIniFile::twoProcessesLoseNoChange()
{
    // Each writer puts 300 keys of its own into one section, and fills,
    // empties and removes a section of its own on the way: without the lock
    // around read, change and replace, one writer's file overwrites the
    // other's changes.
    const int perWriter = 300;
    const QString path = freshPath();
    QVERIFY(writeBytes(path, "[comun]\n"));
    const QStringList prefixes { QStringLiteral("uno"), QStringLiteral("dos") };
    // QProcess cannot be copied or moved, so the list holds pointers. When a check returns early,
    // destroying them ends writers that still run.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString &prefix : prefixes) {
        auto writer = std::make_unique<QProcess>();
        // Passes on what the writers print as errors, so a failed call there can be seen in the
        // output of this test.
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(QStringLiteral(VENNICK_INIFILE_PROBE), { path, prefix, QString::number(perWriter) });
        // Waits for the start only. Waiting here for the end would run the writers one after the
        // other, and the test would pass without any lock.
        QVERIFY2(writer->waitForStarted(), qPrintable(writer->errorString()));
        writers.push_back(std::move(writer));
    }
    for (const auto &writer : writers) {
        // Allows two minutes for each writer, so a lock that is not released fails the test and
        // does not hang it.
        QVERIFY(writer->waitForFinished(120000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0); // every call reported success
    }

    const IniFile::Contents contents = IniFile(path).read();
    // The sections the writers made for themselves must be gone: one that is left would mean that
    // a removal was overwritten by the other process.
    QCOMPARE(contents.sectionNames(), QStringList { QStringLiteral("comun") });
    // Two writers with 300 keys each make 600. The prefix keeps the names apart, uno0 to uno299
    // and dos0 to dos299, so a smaller count means lost changes.
    QCOMPARE(contents.keys(u"comun").size(), prefixes.size() * perWriter);
    for (const QString &prefix : prefixes) {
        // The value repeats the number in the key, so uno17 must hold 17; this finds values mixed
        // up between keys, which the count would miss.
        for (int n = 0; n < perWriter; ++n)
            QCOMPARE(contents.value(u"comun", QString(prefix + QString::number(n))), QString::number(n));
    }
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
}

VENNICK_TEST_MAIN(TestIniFile)

#include "tst_inifile.moc"
