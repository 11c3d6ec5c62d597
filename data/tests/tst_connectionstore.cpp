// The connection-settings store and the connection file: the line form, keys
// without regard to case, exact round trip, the cipher on disk, the per-user
// protection of passwords, atomic 0600 writes, the plain template, damaged
// files refused and kept, two writers of one file, the process's cache of
// derived keys.
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/settingsfile.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/userkeys.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/xelcia4.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using data::ConnectionFile;
using data::XelCIA4;

namespace {

// The root comes from the environment at each call. When the variable is unset the result starts
// with a bare slash, such as "/installdata/instalacion.ini", so the copies in stageInstallation
// fail and its message names the variable.
QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + relative;
}

// The installation folder of the scratch set with the shipped settings and
// template, so that the store gets the installation's pass phrase.
void stageInstallation(const testsupport::ScratchFolders &scratch)
{
    // QFile::copy makes no folders, so the target folders must exist first. This one call makes
    // the installation folder and its "conexiones" subfolder.
    QDir().mkpath(scratch.installDir() + QStringLiteral("/conexiones"));
    // QFile::copy refuses an existing target and returns false, so a scratch set can be staged one
    // time.
    QVERIFY2(QFile::copy(sourceFile(QStringLiteral("installdata/instalacion.ini")),
                         scratch.installDir() + QStringLiteral("/instalacion.ini")),
             "VENNICK_SOURCE_DIR must name the source tree");
    // The target name comes from templatePath, so the template lands where createFromTemplate
    // callers in these tests look for it.
    QVERIFY(QFile::copy(sourceFile(QStringLiteral("installdata/conexiones/standar.loconb")),
                        ConnectionFile::templatePath(scratch.installDir())));
}

// Gives a store the keys of the scratch installation, so stageInstallation has to run before it.
// Tests that need wrong or fixed keys skip this and call setFraseClave and setClaveSecundaria
// themselves; calling it again on a store puts the right keys back.
void prepare(XelCIA4 &store, const testsupport::ScratchFolders &scratch)
{
    ConnectionFile::prepareStore(store,
                                 common::InstallationSettings(scratch.installDir(), scratch.dataRoot()));
}

// Reads the raw bytes past the store. A file that cannot be opened gives an empty array, the same
// as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts bytes on disk without the store, to plant plain, damaged or crafted files. The count
// written must equal the size, so a short write is a failure, while an empty array gives 0 == 0
// and succeeds, as the "emptied" and "empty file" rows need.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Keeps the permission bits and drops the file type: a regular file with st_mode 0100600 gives
// 0600. A failed stat gives -1, which equals no expected mode, so a missing file fails the
// comparison.
int modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

int gatewayLines(const QString &content)
{
    // Matches a whole line with the value 0 or 1 in either case of the key, so
    // "[VennickGateway]=1#" counts and "[vennickgateway]=2#" does not. Being static, the
    // expression is built once.
    static const QRegularExpression line(QStringLiteral("^\\[vennickgateway\\]=[01]#$"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::MultilineOption);
    int n = 0;
    // The CRs go first because the pattern wants the line to end right after the hash, and the
    // line form ends its lines with CR LF. They are removed from a copy, so the caller's text
    // stays as it is.
    for (auto it = line.globalMatch(QString(content).remove(u'\r')); it.hasNext(); it.next())
        ++n;
    return n;
}

// The full text that lastError must hold for a damaged file. Tests compare it with equality, so a
// change of wording in the store has to be made here too.
QString damagedMessage(const QString &path)
{
    return QStringLiteral("El fichero de conexión está dañado: ") + QDir::toNativeSeparators(path);
}

// Every way of writing a file that was refused: the store's writes, the
// gateway line and the program's GuardarVariable. None may change the bytes
// on disk; GuardarVariable reports the store's reason.
void checkNothingWritesOver(const testsupport::ScratchFolders &scratch, const QString &path,
                            const QString &reason)
{
    // Only a regular file is read here: a FIFO would block the test.
    const bool regular = QFileInfo(path).isFile();
    const QByteArray before = regular ? readBytes(path) : QByteArray();
    XelCIA4 store;
    prepare(store, scratch);
    // Both NoDescifrable and NoLegible are accepted, because this helper serves damaged files as
    // well as files refused before reading. The open comes first so that the writes below are
    // tried on a store whose open was refused.
    QVERIFY(store.Abrir(path, 0) != XelCIA4::Abierto);
    // The refused store must answer as if the key were absent, giving no part of the file's
    // content.
    QCOMPARE(store.Leer(QStringLiteral("servidor")), XelCIA4::missingValue());
    QVERIFY(!store.Escribir(QStringLiteral("servidor"), QStringLiteral("otro")));
    // setContenido returns nothing, so lastError is the one sign that the write was refused.
    store.setContenido(QStringLiteral("[servidor]=otro#"));
    QVERIFY(!store.lastError().isEmpty());
    QVERIFY(!ConnectionFile(store).appendGatewayLineIfMissing(false));
    // The same keyed store goes to Guardarvariable below, so it is closed first and holds nothing
    // from the refused open.
    store.Cerrar();

    // Guardarvariable takes its folders from the program context, so LocalPath and
    // VennickData_Path are pointed at the scratch set for as long as this object lives.
    testsupport::ScopedProgramContext context;
    context.context().programa().LocalPath = scratch.installDir();
    context.context().programa().VennickData_Path = scratch.dataRoot();
    common::ScopedMessageRecorder messages;
    data::OConexionBasedatos database;
    database.ficheroConexion = path;
    QVERIFY(!database.Guardarvariable(QStringLiteral("mostrarfirewall"), QStringLiteral("0"), store));
    // Exactly one message must come out, made of the fixed prefix and the reason that the caller
    // got from its own open. The user is thus told the same cause whichever way the file was
    // opened.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.records().last().text, QStringLiteral("Error en GuardarVariable: ") + reason);

    if (regular)
        QCOMPARE(readBytes(path), before);
    // Looks for names that begin with the file's own name, which would reveal a temporary or
    // backup file left beside it. The System filter is needed for FIFOs and dangling links to be
    // listed at all, and AllEntries for the case where the path is a folder.
    const QFileInfo info(path);
    if (info.dir().exists())
        QCOMPARE(
            info.dir().entryList({ info.fileName() + u'*' }, QDir::AllEntries | QDir::Hidden | QDir::System),
            QStringList { info.fileName() });
}

} // namespace

// Tests that touch files build their own ScratchFolders, so no file passes from one to the next.
// The key cache and its counters are static in XelCIA4 and outlive a test, so the cache tests
// clear the cache and compare differences of keyDerivations instead of absolute numbers. A slot
// ending in _data supplies the rows of the slot with the same name.
class TestConnectionStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void awkwardValuesRoundTrip_data();
    void awkwardValuesRoundTrip();
    void keysWithoutRegardToCase();
    void missingKeyReadsError();
    void contenidoGivesAndTakesTheLineForm();
    void contenidoParsing_data();
    void contenidoParsing();
    void writesAreAtomicWithMode0600();
    void diskHoldsNoPlainText();
    void otherKeysCannotRead_data();
    void otherKeysCannotRead();
    void secondUserGetsEmptyPasswords();
    void fileOfAnEarlierBuildOpens();
    void plainTemplateReadsAndCopiesEnciphered();
    void gatewayLineOnceHoweverOftenOpened();
    void typedReaders_data();
    void typedReaders();
    void fileNamesStayInTheirFolder_data();
    void fileNamesStayInTheirFolder();
    void newFileName();
    void damagedFileIsRefusedAndKept_data();
    void damagedFileIsRefusedAndKept();
    void plainTextOnlyInTheLineForm_data();
    void plainTextOnlyInTheLineForm();
    void refusedBeforeReading_data();
    void refusedBeforeReading();
    void twoStoresKeepEachOthersWrites();
    void twoProcessesKeepEveryKey();
    void keyDerivedOncePerFile();
    void otherSettingsNeverReuseAKey_data();
    void otherSettingsNeverReuseAKey();
    void leastRecentlyUsedKeyDropped();
    void listingBoundsTheDerivation();
};

void TestConnectionStore::awkwardValuesRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The values use the characters that carry meaning in the line form: the hash that ends a
    // value, "]=" after the key, the line breaks between entries and the percent sign of the
    // escapes. In the control-character row the literal is split after \x01, because a hex escape
    // takes every hex digit that follows and would swallow the "c".
    const QList<QPair<const char *, QString>> values {
        { "hash inside and at the end", QStringLiteral("a#b##") },
        { "key-value separator", QStringLiteral("x]=y[z]=") },
        { "CR LF, LF and CR", QStringLiteral("uno\r\ndos\ntres\rcuatro\r\n") },
        { "escape look-alikes", QStringLiteral("%23%25%0A%0d%zz%") },
        { "accents, eñe and euro", QStringLiteral("Año contraseña ÁÉÍ €") },
        { "blanks kept", QStringLiteral("  dentro  ") },
        { "windows path", QStringLiteral("C:\\Archivos de programa\\PostgreSQL\\8.3") },
        { "tab and control",
          QStringLiteral("a\tb\x01"
                         "c") },
        { "empty", QString() },
    };
    // "nombre" is stored as an ordinary entry, while "pwd" and "passprograma" get the extra
    // per-user encipherment, so the awkward values must survive both ways. Three keys with nine
    // values give 27 rows.
    for (const char *key : { "nombre", "pwd", "passprograma" }) {
        for (const auto &[row, value] : values)
            QTest::addRow("%s: %s", key, row) << QString::fromLatin1(key) << value;
    }
    // Keys are escaped as well as values: unescaped, this one would end at its own "]=" and break
    // into two lines.
    QTest::newRow("awkward key") << QStringLiteral("cla[ve]=#%\r\nx") << QStringLiteral("v");
}

void TestConnectionStore::awkwardValuesRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/a.locon");
    {
        XelCIA4 store;
        prepare(store, scratch);
        // NoExiste is not a failure: the store stays bound to the path and the first Escribir
        // makes the file.
        QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::NoExiste));
        // The entries written before and after the awkward one show whether it spills out of its
        // line, for instance through a raw line break or hash.
        QVERIFY2(store.Escribir(QStringLiteral("antes"), QStringLiteral("1")), qPrintable(store.lastError()));
        QVERIFY2(store.Escribir(key, value), qPrintable(store.lastError()));
        QVERIFY(store.Escribir(QStringLiteral("despues"), QStringLiteral("2")));
        // Reads the value from the store that wrote it; the fresh store below checks the same
        // value from disk.
        QCOMPARE(store.Leer(key), value);
        store.Cerrar();
    }
    // A fresh store reads the file back exactly, neighbours untouched.
    XelCIA4 reader;
    prepare(reader, scratch);
    // Mode 2 appears in these tests where a store goes on to read; tests that go on to write open
    // with 0.
    QCOMPARE(reader.Abrir(path, 2), qint32(XelCIA4::Abierto));
    QCOMPARE(reader.Leer(key), value);
    QCOMPARE(reader.Leer(QStringLiteral("antes")), QStringLiteral("1"));
    QCOMPARE(reader.Leer(QStringLiteral("despues")), QStringLiteral("2"));
    // The line form holds three entries, one per line, and survives itself.
    const QString content = reader.Contenido();
    // Splitting gives exactly three parts only if the breaks inside the value and the key are
    // escaped. With a raw CR LF in "uno\r\ndos" there would be more.
    QCOMPARE(content.split(QStringLiteral("\r\n")).size(), 3);
    const QString copy = ConnectionFile::connectionsFolder() + QStringLiteral("/b.locon");
    // Abrir on a second path moves the store there without a Cerrar. The content was taken before
    // this call, since the store now stands for b.locon.
    QCOMPARE(reader.Abrir(copy, 0), qint32(XelCIA4::NoExiste));
    reader.setContenido(content);
    QVERIFY2(reader.lastError().isEmpty(), qPrintable(reader.lastError()));
    QCOMPARE(reader.Abrir(copy, 0), qint32(XelCIA4::Abierto));
    // Contenido shows password entries in their enciphered form, so this also proves that
    // setContenido takes such a line as it is. Enciphering it a second time would make Leer give
    // back the inner cipher text.
    QCOMPARE(reader.Leer(key), value);
    QCOMPARE(reader.Contenido(), content);
}

void TestConnectionStore::keysWithoutRegardToCase()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    XelCIA4 store;
    prepare(store, scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/c.locon");
    store.Abrir(path, 0);
    QVERIFY(store.Escribir(QStringLiteral("UID"), QStringLiteral("ana")));
    QVERIFY(store.Escribir(QStringLiteral("PWD"), QStringLiteral("clave1")));
    QVERIFY(store.Escribir(QStringLiteral("PostgresPath"), QStringLiteral("/usr/lib/postgresql")));
    // The key has a letter outside ASCII, so the lookup of "año" below passes only with Unicode
    // case folding.
    QVERIFY(store.Escribir(QStringLiteral("AÑO"), QStringLiteral("2009")));
    store.Cerrar();

    // Closing and reopening makes the lookups below work on what the file holds, not on what the
    // writes left in memory.
    store.Abrir(path, 0);
    QCOMPARE(store.Leer(QStringLiteral("uid")), QStringLiteral("ana"));
    QCOMPARE(store.Leer(QStringLiteral("pwd")), QStringLiteral("clave1"));
    QCOMPARE(store.Leer(QStringLiteral("postgrespath")), QStringLiteral("/usr/lib/postgresql"));
    QCOMPARE(store.Leer(QStringLiteral("año")), QStringLiteral("2009"));
    QCOMPARE(store.Leer(QStringLiteral("ANO")), QStringLiteral("#Error#")); // accents count

    // A write in another case replaces the entry and keeps its spelling.
    QVERIFY(store.Escribir(QStringLiteral("uid"), QStringLiteral("bea")));
    QVERIFY(store.Escribir(QStringLiteral("Pwd"), QStringLiteral("clave2")));
    // The counts are case-sensitive on purpose: one "[UID]=" and no "[uid]=" means that the later
    // write found the entry, changed its value and left the first spelling.
    const QString content = store.Contenido();
    QCOMPARE(content.count(QStringLiteral("[UID]=")), 1);
    QCOMPARE(content.count(QStringLiteral("[PWD]=")), 1);
    QVERIFY2(!content.contains(QStringLiteral("[uid]=")) && !content.contains(QStringLiteral("[Pwd]=")),
             qPrintable(content));
    // UID, PWD, PostgresPath and AÑO make four entries. Two further writes in another case must
    // not add a fifth or a sixth.
    QCOMPARE(content.split(QStringLiteral("\r\n")).size(), 4);
    QCOMPARE(store.Leer(QStringLiteral("UID")), QStringLiteral("bea"));
    QCOMPARE(store.Leer(QStringLiteral("pWd")), QStringLiteral("clave2"));
}

void TestConnectionStore::missingKeyReadsError()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    XelCIA4 store;
    prepare(store, scratch);
    // The literal is spelled out here instead of calling missingValue, so the test also fixes the
    // text itself. Callers can tell an absent key, "#Error#", from a key with an empty value, "".
    QCOMPARE(store.Leer(QStringLiteral("servidor")), QStringLiteral("#Error#")); // nothing open yet
    // Without an Abrir there is no path to write to, so the write has to fail.
    QVERIFY(!store.Escribir(QStringLiteral("servidor"), QStringLiteral("x")));

    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/d.locon");
    QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::NoExiste));
    QCOMPARE(store.Leer(QStringLiteral("servidor")), QStringLiteral("#Error#"));
    QVERIFY(store.Escribir(QStringLiteral("servidor"), QStringLiteral("127.0.0.1")));
    QCOMPARE(store.Leer(QStringLiteral("autologin")), QStringLiteral("#Error#"));
    QCOMPARE(store.Leer(QStringLiteral("pwd")), QStringLiteral("#Error#"));
    store.Cerrar();
    QCOMPARE(store.Leer(QStringLiteral("servidor")), QStringLiteral("#Error#")); // closed
}

void TestConnectionStore::contenidoGivesAndTakesTheLineForm()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    XelCIA4 store;
    prepare(store, scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/e.locon");
    store.Abrir(path, 0);
    QCOMPARE(store.Contenido(), QString());
    QVERIFY(store.Escribir(QStringLiteral("servidor"), QStringLiteral("127.0.0.1")));
    QVERIFY(store.Escribir(QStringLiteral("puesto"), QStringLiteral("1")));
    // Entries come out in the order of their first write, and CR LF stands between them, not after
    // the last.
    QCOMPARE(store.Contenido(), QStringLiteral("[servidor]=127.0.0.1#\r\n[puesto]=1#"));

    // Setting replaces the whole content and reaches the disk.
    store.setContenido(QStringLiteral("[catalogo]=halvex#\r\n[sgbd]=mysql#\r\n"));
    QVERIFY2(store.lastError().isEmpty(), qPrintable(store.lastError()));
    QCOMPARE(store.Leer(QStringLiteral("servidor")), QStringLiteral("#Error#"));
    // setContenido writes at once. The close and reopen show that nothing more is needed to save
    // it, and that the trailing break in the text added no entry.
    store.Cerrar();
    store.Abrir(path, 0);
    QCOMPARE(store.Contenido(), QStringLiteral("[catalogo]=halvex#\r\n[sgbd]=mysql#"));
}

void TestConnectionStore::contenidoParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // Contenido after setting text

    // Input may use LF alone and hold blank lines; the output is normalised to CR LF between
    // entries.
    QTest::newRow("LF only, blank lines, trailing break")
        << QStringLiteral("\n[a]=1#\n\n[b]=2#\n") << QStringLiteral("[a]=1#\r\n[b]=2#");
    // "[A]=2#" names the same key as "[a]=1#", so the later line is dropped along with its value,
    // and the first spelling stays.
    QTest::newRow("duplicate key: first wins")
        << QStringLiteral("[a]=1#\r\n[A]=2#\r\n[b]=3#") << QStringLiteral("[a]=1#\r\n[b]=3#");
    // "comentario" has no brackets, "[sin igual]#" lacks "]=" and "[]=vacía#" has no key.
    // setContenido drops such lines silently, whereas the same kind of line in a plain file on
    // disk makes Abrir refuse the whole file.
    QTest::newRow("lines that are no entries are dropped")
        << QStringLiteral("comentario\r\n[sin igual]#\r\n[]=vacía#\r\n[a]=1#") << QStringLiteral("[a]=1#");
    // The value runs to the last hash of the line, so "[pista]=a#b#" holds "a#b". Written out
    // again, the inner hash becomes %23 and the form is no longer ambiguous.
    QTest::newRow("hand-written hash inside a value")
        << QStringLiteral("[pista]=a#b#") << QStringLiteral("[pista]=a%23b#");
    // The final hash may be missing in text given to setContenido. A plain file on disk with such
    // a line is refused, as plainTextOnlyInTheLineForm shows.
    QTest::newRow("missing final hash, blanks after it")
        << QStringLiteral("[a]=1\r\n[b]=2#  \r\n  [c]=3#") << QStringLiteral("[a]=1#\r\n[b]=2#\r\n[c]=3#");
}

void TestConnectionStore::contenidoParsing()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    XelCIA4 store;
    prepare(store, scratch);
    store.Abrir(ConnectionFile::connectionsFolder() + QStringLiteral("/f.locon"), 0);
    store.setContenido(text);
    // The path does not exist yet, so this also checks that setContenido can make the file.
    QVERIFY2(store.lastError().isEmpty(), qPrintable(store.lastError()));
    QCOMPARE(store.Contenido(), expected);
}

void TestConnectionStore::writesAreAtomicWithMode0600()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    // Neither "nueva" nor the folder below it exists, so the first write has to make the path.
    const QString folder = scratch.dataRoot() + QStringLiteral("/nueva/conexiones");
    const QString path = folder + QStringLiteral("/g.locon");
    XelCIA4 store;
    prepare(store, scratch);
    store.Abrir(path, 0);
    QVERIFY(store.Escribir(QStringLiteral("servidor"), QStringLiteral("uno")));
    QCOMPARE(modeOf(path), 0600);
    // The folder made on the way is closed to other users too.
    QCOMPARE(modeOf(folder), 0700);

    // An existing file that others may read becomes 0600 at the next write.
    QVERIFY(QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // The write replaces the file instead of rewriting it: a hard link to
    // the old file keeps the old bytes whole.
    const QString oldLink = scratch.root() + QStringLiteral("/antiguo");
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldLink).constData()), 0);
    // Both names still lead to the same bytes here, so one copy serves for the two checks after
    // the write: the link must equal it and the path must differ.
    const QByteArray before = readBytes(path);
    QVERIFY(store.Escribir(QStringLiteral("servidor"), QStringLiteral("dos")));
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(readBytes(oldLink), before);
    QVERIFY(readBytes(path) != before);
    // Hidden files are listed as well, so a temporary or lock file left behind by the write would
    // fail this.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("g.locon") });

    XelCIA4 old;
    prepare(old, scratch);
    // What is needed to open the file is inside it and in the store's settings, so the old bytes
    // open under another name and in another folder and still read "uno".
    QCOMPARE(old.Abrir(oldLink, 2), qint32(XelCIA4::Abierto));
    QCOMPARE(old.Leer(QStringLiteral("servidor")), QStringLiteral("uno"));
}

void TestConnectionStore::diskHoldsNoPlainText()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/h.locon");
    // The ñ makes the UTF-8 and Latin-1 forms of the password differ (C3 B1 against F1), so both
    // encodings have to be searched for below.
    const QString password = QStringLiteral("Zq8-contraseña");
    XelCIA4 store;
    prepare(store, scratch);
    store.Abrir(path, 0);
    QVERIFY(store.Escribir(QStringLiteral("servidor"), QStringLiteral("bd.ejemplo.es")));
    // The key is written in upper case, and it must still be recognised as a password and get the
    // per-user protection.
    QVERIFY(store.Escribir(QStringLiteral("PWD"), password));
    QVERIFY(store.Escribir(QStringLiteral("passprograma"), QStringLiteral("Yk4-programa")));
    store.Cerrar();

    const QByteArray bytes = readBytes(path);
    // Texts long enough that cipher bytes never hold them by chance (a
    // two-byte marker such as "]=" turns up in a few kilobytes of random
    // bytes one run in ten).
    for (const QString &text :
         { QStringLiteral("bd.ejemplo.es"), password, QStringLiteral("Yk4-programa"),
           QStringLiteral("servidor"), QStringLiteral("[servidor]"), QStringLiteral("[PWD]") }) {
        QVERIFY2(!bytes.contains(text.toUtf8()) && !bytes.contains(text.toLatin1()), qPrintable(text));
        // A second search without regard to case catches a key or value stored in another
        // spelling, such as "[pwd]" for "[PWD]".
        QVERIFY2(!bytes.toLower().contains(text.toLower().toUtf8()), qPrintable(text));
    }

    // The pass phrase opens the file, but the passwords inside stay
    // enciphered for their user.
    XelCIA4 reader;
    prepare(reader, scratch);
    QCOMPARE(reader.Abrir(path, 2), qint32(XelCIA4::Abierto));
    QVERIFY(!reader.isPlainText());
    const QString content = reader.Contenido();
    QVERIFY2(content.contains(QStringLiteral("[servidor]=bd.ejemplo.es#")), qPrintable(content));
    QVERIFY2(!content.contains(password) && !content.contains(QStringLiteral("Yk4-programa")),
             qPrintable(content));
    // Contenido keeps the password enciphered while Leer opens it for its own user, whichever case
    // the key is asked for in.
    QCOMPARE(reader.Leer(QStringLiteral("pwd")), password);
}

void TestConnectionStore::otherKeysCannotRead_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("secondKey");
    QTest::addColumn<bool>("damage");
    // The wrong phrase and the wrong second key each differ from the right one in the last letter,
    // which shows that both take part in the key.
    QTest::newRow("wrong pass phrase")
        << QStringLiteral("Mero Fendulis") << QStringLiteral("quarnebot") << false;
    QTest::newRow("wrong second key")
        << QStringLiteral("Mero Fendulix") << QStringLiteral("quarnebos") << false;
    QTest::newRow("the two swapped") << QStringLiteral("quarnebot") << QStringLiteral("Mero Fendulix")
                                     << false;
    // Joined together the two texts are the same characters as the right pair, so this row passes
    // only if the key also depends on where the phrase ends and the second key begins.
    QTest::newRow("the two run together") << QStringLiteral("Mero Fendulixquarnebot") << QString() << false;
    // With the right keys the refusal can come only from the check of the content, not from a
    // wrong key.
    QTest::newRow("right keys, one byte altered")
        << QStringLiteral("Mero Fendulix") << QStringLiteral("quarnebot") << true;
}

void TestConnectionStore::otherKeysCannotRead()
{
    QFETCH(QString, phrase);
    QFETCH(QString, secondKey);
    QFETCH(bool, damage);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/i.locon");
    {
        XelCIA4 store;
        prepare(store, scratch);
        store.Abrir(path, 0);
        QVERIFY(store.Escribir(QStringLiteral("servidor"), QStringLiteral("bd.ejemplo.es")));
    }
    if (damage) {
        QByteArray bytes = readBytes(path);
        // Flips one bit five bytes from the end, in the enciphered body. The header, the salt and
        // the length stay as they were.
        bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x20);
        QVERIFY(writeBytes(path, bytes));
    }
    // Taken after the damage, since the comparison at the end is with the file as the refused
    // store found it.
    const QByteArray before = readBytes(path);

    XelCIA4 other;
    other.setFraseClave(phrase);
    other.setClaveSecundaria(secondKey);
    // Mode 0 is used so that the refused writes below are not explained by the mode.
    QCOMPARE(other.Abrir(path, 0), qint32(XelCIA4::NoDescifrable));
    QVERIFY(!other.lastError().isEmpty());
    QCOMPARE(other.Leer(QStringLiteral("servidor")), QStringLiteral("#Error#"));
    // A failed open leaves no partial content behind.
    QCOMPARE(other.Contenido(), QString());
    // Nothing is written over a file that could not be read.
    QVERIFY(!other.Escribir(QStringLiteral("servidor"), QStringLiteral("otro")));
    other.setContenido(QStringLiteral("[servidor]=otro#"));
    QVERIFY(!other.lastError().isEmpty());
    other.Cerrar();
    QCOMPARE(readBytes(path), before);
}

void TestConnectionStore::secondUserGetsEmptyPasswords()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/j.locon");
    {
        XelCIA4 store;
        prepare(store, scratch);
        store.Abrir(path, 0);
        QVERIFY(store.Escribir(QStringLiteral("uid"), QStringLiteral("ana")));
        QVERIFY(store.Escribir(QStringLiteral("pwd"), QStringLiteral("de-ana")));
        QVERIFY(store.Escribir(QStringLiteral("passprograma"), QStringLiteral("prog-ana")));
    }
    {
        // A second ScratchFolders stands for another user while it lives. The braces matter: once
        // the block ends the first user's keys are in force again, and the store after it can read
        // the passwords.
        testsupport::ScratchFolders other(QStringLiteral("otro"));
        XelCIA4 store;
        prepare(store, scratch); // same installation, another user's config folder
        QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
        QCOMPARE(store.Leer(QStringLiteral("uid")), QStringLiteral("ana"));
        // The entry is there but cannot be opened by this user, so the result is an empty string
        // and not "#Error#".
        QCOMPARE(store.Leer(QStringLiteral("pwd")), QString());
        QCOMPARE(store.Leer(QStringLiteral("passprograma")), QString());
        // Work of the other user, through Escribir and through Contenido,
        // leaves the first user's passwords in place.
        QVERIFY(store.Escribir(QStringLiteral("autologin"), QStringLiteral("0")));
        ConnectionFile file(store);
        // The append rewrites the whole file from a store that cannot read the two passwords. They
        // must be carried over in their enciphered form; writing back the empty strings that Leer
        // gave would lose them.
        QVERIFY(file.appendGatewayLineIfMissing(false));
    }
    XelCIA4 store;
    prepare(store, scratch);
    QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
    // Reads as the first user again, after two writes made by the other one.
    QCOMPARE(store.Leer(QStringLiteral("pwd")), QStringLiteral("de-ana"));
    QCOMPARE(store.Leer(QStringLiteral("passprograma")), QStringLiteral("prog-ana"));
    QCOMPARE(store.Leer(QStringLiteral("autologin")), QStringLiteral("0"));
}

// A file written by an earlier build, with the test pass phrase, second key
// and user key file kept beside it in fixtures/, opens, reads and rewrites.
void TestConnectionStore::fileOfAnEarlierBuildOpens()
{
    testsupport::ScratchFolders scratch;
    // The key file has to be in place before the first read of "pwd", because the password in the
    // fixture was enciphered with exactly these user keys.
    const QString keys = common::UserKeys::filePath();
    QVERIFY(QDir().mkpath(QFileInfo(keys).absolutePath()));
    QVERIFY(QFile::copy(sourceFile(QStringLiteral("data/tests/fixtures/userkeys-prueba")), keys));
    // QFile::copy takes over the permissions of the source file, so they are set here and do not
    // depend on how the source tree was checked out.
    QVERIFY(QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner));
    const QString path = scratch.root() + QStringLiteral("/anterior.locon");
    QVERIFY(QFile::copy(sourceFile(QStringLiteral("data/tests/fixtures/anterior.locon")), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    // Besides the password, the list has a key with an accent and a value with a percent sign, a
    // hash and brackets, so the escapes are checked against stored bytes and not only against what
    // the same code has just written.
    const QList<QPair<QString, QString>> expected {
        { QStringLiteral("servidor"), QStringLiteral("bd.ejemplo.es") },
        { QStringLiteral("uid"), QStringLiteral("ana") },
        { QStringLiteral("pwd"), QStringLiteral("contraseña de prueba") },
        { QStringLiteral("Descripción"), QStringLiteral("100% #1 [año]") },
    };
    // Round 0 reads the fixture, finds no "puerto" and adds it. Round 1 finds 5432 there, and all
    // the fixture's values again after the rewrite.
    for (int round = 0; round < 2; ++round) {
        XelCIA4 store;
        // The keys are set directly and no installation is staged, since the fixture has its own
        // test phrase and second key.
        store.setFraseClave(QStringLiteral("frase de prueba"));
        store.setClaveSecundaria(QStringLiteral("segunda clave de prueba"));
        QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
        QVERIFY(!store.isPlainText());
        for (const auto &[key, value] : expected)
            QCOMPARE(store.Leer(key), value);
        // The second round reads what this build wrote back.
        QCOMPARE(store.Leer(QStringLiteral("puerto")),
                 round == 0 ? XelCIA4::missingValue() : QStringLiteral("5432"));
        if (round == 0)
            QVERIFY2(store.Escribir(QStringLiteral("puerto"), QStringLiteral("5432")),
                     qPrintable(store.lastError()));
    }

    XelCIA4 wrong;
    wrong.setFraseClave(QStringLiteral("frase de prueba"));
    // The one difference is the full stop at the end. That is enough for the file not to open.
    wrong.setClaveSecundaria(QStringLiteral("segunda clave de prueba."));
    QCOMPARE(wrong.Abrir(path, 0), qint32(XelCIA4::NoDescifrable));
}

void TestConnectionStore::plainTemplateReadsAndCopiesEnciphered()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString templateFile = ConnectionFile::templatePath(scratch.installDir());
    XelCIA4 store;
    prepare(store, scratch);
    QCOMPARE(store.Abrir(templateFile, 2), qint32(XelCIA4::Abierto));
    // The shipped template is plain text. isPlainText tells how the file was found, and the
    // enciphered copy below must answer the opposite.
    QVERIFY(store.isPlainText());
    ConnectionFile shipped(store);
    QCOMPARE(shipped.server(), QStringLiteral("127.0.0.1"));
    QCOMPARE(shipped.station(), 1);
    QCOMPARE(shipped.password(), QString());
    QCOMPARE(shipped.programPassword(), QString());
    QVERIFY(!shipped.isMySql());
    QVERIFY(!shipped.catalogue().isEmpty());
    // Taken before Cerrar, because a closed store has no content to give.
    const QString templateContent = store.Contenido();
    store.Cerrar();

    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/k.locon");
    QString error;
    // The destination does not exist, which is what Created stands for. The store is passed in to
    // supply the keys for the enciphered copy.
    QCOMPARE(ConnectionFile::createFromTemplate(store, templateFile, path, &error),
             ConnectionFile::Creation::Created);
    QVERIFY(!readBytes(path).contains("127.0.0.1"));
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
    QVERIFY(!store.isPlainText());
    ConnectionFile copy(store);
    QCOMPARE(copy.server(), QStringLiteral("127.0.0.1"));
    QCOMPARE(copy.password(), QString());
    // Compares the number of line breaks, and with it the number of entries, not the text of the
    // lines.
    QCOMPARE(store.Contenido().count(QStringLiteral("\r\n")), templateContent.count(QStringLiteral("\r\n")));
    // Makes the copy differ from the template, so that the second createFromTemplate would be
    // noticed if it copied again.
    QVERIFY(copy.setValue(ConnectionFile::KeyCatalogo, QStringLiteral("mia")));
    store.Cerrar();

    // An existing file is never overwritten.
    const QByteArray mine = readBytes(path);
    // An existing file has its own result, Existing, so a caller can tell it from both a new file
    // and a failure.
    QCOMPARE(ConnectionFile::createFromTemplate(store, templateFile, path, &error),
             ConnectionFile::Creation::Existing);
    QCOMPARE(readBytes(path), mine);
    // No template: nothing is made.
    const QString other = ConnectionFile::connectionsFolder() + QStringLiteral("/l.locon");
    // The failure has to fill the error text and leave no empty or half-made file at the
    // destination.
    QCOMPARE(ConnectionFile::createFromTemplate(store, scratch.root() + QStringLiteral("/falta.loconb"),
                                                other, &error),
             ConnectionFile::Creation::Failed);
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(other));
}

void TestConnectionStore::gatewayLineOnceHoweverOftenOpened()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/m.locon");
    // The file starts as plain text without a gateway line, so the first load has to add one.
    QVERIFY(writeBytes(path, "[servidor]=127.0.0.1#\r\n[puesto]=1#\r\n"));
    for (int load = 0; load < 3; ++load) {
        // What a load of the connection does: append when missing, then
        // write the switch.
        const bool gateway = load == 2;
        // Loads 0 and 1 have the gateway off and load 2 has it on. A new store in each round sees
        // the file only through what the round before wrote.
        XelCIA4 store;
        prepare(store, scratch);
        QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
        ConnectionFile file(store);
        QVERIFY2(file.appendGatewayLineIfMissing(gateway), qPrintable(store.lastError()));
        // On load 2 the line already exists with 0, so the append leaves it alone and this write
        // is what turns it to 1. Without it the new state of the switch would never reach the
        // file.
        QVERIFY(file.setValue(ConnectionFile::KeyVennickGateway,
                              gateway ? QStringLiteral("1") : QStringLiteral("0")));
        store.Cerrar();

        store.Abrir(path, 2);
        const QString content = store.Contenido();
        // More than one line would mean that the append did not recognise its own earlier line,
        // for instance because of its case.
        QVERIFY2(gatewayLines(content) == 1,
                 qPrintable(QStringLiteral("load %1:\n%2").arg(load).arg(content)));
        QCOMPARE(ConnectionFile(store).isSwitchOn(u"vennickgateway"), gateway);
        QCOMPARE(store.Leer(QStringLiteral("servidor")), QStringLiteral("127.0.0.1"));
    }
}

void TestConnectionStore::typedReaders_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint32>("port");
    QTest::addColumn<qint32>("station");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<bool>("mySql");
    QTest::addColumn<qint32>("autoLogin");

    // The catalogue is trimmed and lowered, " Halvex " to "halvex", the engine name is compared
    // without regard to case, and the password is found under "PWD".
    QTest::newRow("server connection")
        << QStringLiteral("[PWD]=secreta#\r\n[puerto]=3306#\r\n[puesto]=7#\r\n[catalogo]= Halvex #\r\n"
                          "[sgbd]=MySQL#\r\n[autologin]=1#")
        << QStringLiteral("secreta") << 3306 << 7 << QStringLiteral("halvex") << true << 1;
    // The word "vacía" as a password is read as no password at all.
    QTest::newRow("\"vacía\" password, empty engine")
        << QStringLiteral("[pwd]=vacía#\r\n[puerto]=5432#\r\n[puesto]=1#\r\n[catalogo]=merovane#\r\n[sgbd]=#")
        << QString() << 5432 << 1 << QStringLiteral("merovane") << false << 0;
    // An empty content is a valid one. The numbers fall back to 0, the texts to an empty string
    // and the engine test to false, and the "#Error#" of a missing key must not show through.
    QTest::newRow("missing keys take their fallbacks")
        << QString() << QString() << 0 << 0 << QString() << false << 0;
    QTest::newRow("unusable numbers take 0")
        << QStringLiteral("[puerto]=abc#\r\n[puesto]=#\r\n[autologin]=si#\r\n[sgbd]=postgres#") << QString()
        << 0 << 0 << QString() << false << 0;
    // A half goes to the even neighbour: 12.5 gives 12 and 2.5 gives 2, where ordinary rounding
    // would give 13 and 3. Blanks around a number do no harm.
    QTest::newRow("numbers rounded half to even")
        << QStringLiteral("[puerto]=12.5#\r\n[puesto]=2.5#\r\n[autologin]= 1 #") << QString() << 12 << 2
        << QString() << false << 1;
}

void TestConnectionStore::typedReaders()
{
    QFETCH(QString, content);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    XelCIA4 store;
    prepare(store, scratch);
    store.Abrir(ConnectionFile::connectionsFolder() + QStringLiteral("/n.locon"), 0);
    // The password arrives here in readable form, and password() must give it back just as it does
    // one that was stored through Escribir.
    store.setContenido(content);
    QVERIFY2(store.lastError().isEmpty(), qPrintable(store.lastError()));
    const ConnectionFile file(store);
    // QTEST fetches the expected value from the named column itself, so of the columns just
    // "content" is fetched above.
    QTEST(file.password(), "password");
    QTEST(file.port(), "port");
    QTEST(file.station(), "station");
    QTEST(file.catalogue(), "catalogue");
    QTEST(file.isMySql(), "mySql");
    QTEST(file.autoLogin(), "autoLogin");
}

void TestConnectionStore::fileNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("new file name") << QStringLiteral("46370-36000.locon") << true;
    QTest::newRow("accents and blanks") << QStringLiteral("Conexión Año 1.locon") << true;
    QTest::newRow("parent folder") << QStringLiteral("../x.locon") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("hidden") << QStringLiteral(".x.locon") << false;
    QTest::newRow("sub folder") << QStringLiteral("a/b.locon") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
    // A backslash is an ordinary character in a Linux file name, but it is refused all the same
    // because it separates folders on Windows.
    QTest::newRow("windows separator") << QStringLiteral("..\\x.locon") << false;
    QTest::newRow("line break") << QStringLiteral("a\nb.locon") << false;
    QTest::newRow("empty") << QString() << false;
    // 256 characters is one more than the 255 bytes that common Linux file systems allow for a
    // name.
    QTest::newRow("too long") << QString(256, u'a') << false;
}

void TestConnectionStore::fileNamesStayInTheirFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    testsupport::ScratchFolders scratch;
    QCOMPARE(ConnectionFile::isSafeFileName(name), safe);
    // The folder has to exist before its mode is checked and before the link is made in it.
    QVERIFY(ConnectionFile::makeConnectionsFolder());
    const QString folder = ConnectionFile::connectionsFolder();
    QCOMPARE(folder, scratch.dataRoot() + QStringLiteral("/conexiones"));
    QCOMPARE(modeOf(folder), 0700);
    const QString path = ConnectionFile::pathInFolder(folder, name);
    // An unsafe name gives an empty path, so a caller has to test for empty before using the
    // result.
    QCOMPARE(path.isEmpty(), !safe);
    if (safe)
        QCOMPARE(QFileInfo(path).absolutePath(), folder);

    // A link in the folder that points out of it is refused.
    QVERIFY(QFile::link(scratch.root() + QStringLiteral("/fuera.locon"),
                        folder + QStringLiteral("/enlace.locon")));
    // "enlace.locon" is a proper name, so the refusal comes from where the link leads. It holds
    // although the target does not exist.
    QCOMPARE(ConnectionFile::pathInFolder(folder, QStringLiteral("enlace.locon")), QString());
}

void TestConnectionStore::newFileName()
{
    // The first number is the count of days since 30 December 1899 and the second the seconds
    // since midnight: 14 December 2026 is day 46370 and 10:00:00 is 10 * 3600 = 36000.
    QCOMPARE(ConnectionFile::newFileName(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0))),
             QStringLiteral("46370-36000.locon"));
    // Milliseconds are cut off, not rounded: 9.999 seconds give 9.
    QCOMPARE(ConnectionFile::newFileName(QDateTime(QDate(2026, 12, 14), QTime(0, 0, 9, 999))),
             QStringLiteral("46370-9.locon"));
    QVERIFY(ConnectionFile::isThisComputer(QStringLiteral("127.0.0.1"), QStringLiteral("equipo")));
    // Blanks around the server name and its case do not count.
    QVERIFY(ConnectionFile::isThisComputer(QStringLiteral(" Equipo "), QStringLiteral("equipo")));
    QVERIFY(ConnectionFile::isThisComputer(QStringLiteral("localhost"), QStringLiteral("equipo")));
    // Two empty names are equal as strings but must not pass as this computer.
    QVERIFY(!ConnectionFile::isThisComputer(QString(), QString()));
}

void TestConnectionStore::damagedFileIsRefusedAndKept_data()
{
    // Where the file of the store is changed: a byte flipped at offset (from
    // the end when negative), set to a value, cut to a length, or grown.
    QTest::addColumn<qsizetype>("offset");
    // Besides -1 and a byte to set, the rows use -2 for "change no byte, apply length instead". In
    // length, -2 then cuts one byte, -3 adds one, and a value from 0 up is the size to cut to.
    QTest::addColumn<int>("value"); // -1: flip the lowest bit
    QTest::addColumn<qsizetype>("length"); // -1: keep the length
    // The 32 bytes before the nonce: the magic at 0 to 7, passes at 8 to 11, memory at 12 to 15
    // and the salt at 16 to 31. The nonce takes 24 bytes from 32 and the authenticator starts at
    // 56. The offsets in the rows follow this layout and have to move with it.
    constexpr qsizetype sealed = 8 + 4 + 4 + 16;
    // QTest requires the type of a streamed value to be that of its column, so plain int literals
    // are cast to qsizetype.
    QTest::newRow("magic, first byte") << qsizetype(0) << -1 << qsizetype(-1);
    // With "[" in front the file begins like a line of plain text. It must still be refused and
    // not taken for a plain file.
    QTest::newRow("magic, first byte made \"[\"") << qsizetype(0) << int('[') << qsizetype(-1);
    QTest::newRow("magic, last byte") << qsizetype(7) << -1 << qsizetype(-1);
    // The numbers are little-endian. A flip at offset 8 changes the passes by 1, while one at
    // offset 11 changes them by 2^24 = 16777216.
    QTest::newRow("passes, in range") << qsizetype(8) << -1 << qsizetype(-1);
    QTest::newRow("passes, out of range") << qsizetype(11) << -1 << qsizetype(-1);
    // Offset 13 is the second byte of the memory figure, so the flip changes it by 256 KiB. At
    // offset 15 the change is 2^24 KiB, which is 16 GiB.
    QTest::newRow("memory, in range") << qsizetype(13) << -1 << qsizetype(-1);
    QTest::newRow("memory, out of range") << qsizetype(15) << -1 << qsizetype(-1);
    QTest::newRow("salt") << qsizetype(16 + 5) << -1 << qsizetype(-1);
    QTest::newRow("nonce") << sealed + 3 << -1 << qsizetype(-1);
    QTest::newRow("authenticator") << sealed + 24 + 2 << -1 << qsizetype(-1);
    QTest::newRow("body, last byte") << qsizetype(-1) << -1 << qsizetype(-1);
    QTest::newRow("truncated by one byte") << qsizetype(0) << -2 << qsizetype(-2);
    // 32 + 10 = 42 bytes: the header and the salt are whole and the nonce is cut short.
    QTest::newRow("truncated after the salt") << qsizetype(0) << -2 << sealed + 10;
    QTest::newRow("truncated inside the header") << qsizetype(0) << -2 << qsizetype(20);
    QTest::newRow("truncated inside the magic") << qsizetype(0) << -2 << qsizetype(5);
    QTest::newRow("emptied") << qsizetype(0) << -2 << qsizetype(0);
    QTest::newRow("one byte more") << qsizetype(0) << -2 << qsizetype(-3);
}

void TestConnectionStore::damagedFileIsRefusedAndKept()
{
    QFETCH(qsizetype, offset);
    QFETCH(int, value);
    QFETCH(qsizetype, length);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/danado.locon");
    XelCIA4 store;
    prepare(store, scratch);
    QCOMPARE(
        ConnectionFile::createFromTemplate(store, ConnectionFile::templatePath(scratch.installDir()), path),
        ConnectionFile::Creation::Created);
    QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
    // The template already has this key, so the write replaces an entry and the count below stays
    // that of the template.
    QVERIFY(store.Escribir(QStringLiteral("PWD"), QStringLiteral("secreta")));
    QCOMPARE(store.Contenido().count(u'\n'), 17); // the 18 entries of the template
    store.Cerrar();

    QByteArray bytes = readBytes(path);
    if (value != -2) {
        // A negative offset counts from the end: -1 in a file of n bytes is n - 1, the last byte.
        const qsizetype at = offset < 0 ? bytes.size() + offset : offset;
        bytes[at] = value == -1 ? char(bytes[at] ^ 0x01) : char(value);
    } else if (length == -2) {
        bytes.chop(1);
    } else if (length == -3) {
        bytes.append('\0');
    } else {
        // Reached for lengths from 0 up, such as 42, 20, 5 and 0.
        bytes.truncate(length);
    }
    QVERIFY(writeBytes(path, bytes));

    // The same store had the intact file open a moment ago. It must judge the bytes now on disk,
    // and neither its former content nor the kept key may hide the damage.
    QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::NoDescifrable));
    QCOMPARE(store.lastError(), damagedMessage(path));
    QCOMPARE(store.Contenido(), QString());
    store.Cerrar();
    // Runs on the damaged bytes with a store of its own, after this one is closed.
    checkNothingWritesOver(scratch, path, damagedMessage(path));
}

void TestConnectionStore::plainTextOnlyInTheLineForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("server"); // of a plain file

    QTest::newRow("CR LF lines") << QByteArray("[servidor]=127.0.0.1#\r\n[puesto]=1#\r\n") << true
                                 << QStringLiteral("127.0.0.1");
    // Either kind of line end will do, as will blank lines and blanks or tabs around an entry.
    QTest::newRow("LF lines, blank lines, blanks around")
        << QByteArray("\n  [servidor]=bd#  \n\n\t[puesto]=1#\n") << true << QStringLiteral("bd");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[servidor]=a\xC3\xB1o#") << true
                                    << QStringLiteral("año");
    // F1 followed by "o" is not valid UTF-8, so the bytes are read as Windows-1252, where F1 is ñ
    // and 80 is the euro sign.
    QTest::newRow("Windows-1252") << QByteArray("[servidor]=a\xF1o \x80#\r\n") << true
                                  << QStringLiteral("año €");
    // An empty file is not a plain file without entries: it is refused as damaged, so a file that
    // lost its content is not mistaken for a new one.
    QTest::newRow("empty file") << QByteArray() << false << QString();
    QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n") << false << QString();
    QTest::newRow("a line that is no entry")
        << QByteArray("[servidor]=bd#\r\ncomentario\r\n") << false << QString();
    QTest::newRow("entry without the final hash") << QByteArray("[servidor]=bd\r\n") << false << QString();
    QTest::newRow("entry without key") << QByteArray("[]=bd#\r\n") << false << QString();
    // The length is given because the literal holds a NUL, at which the constructor would stop
    // otherwise: ten bytes for "[servidor]", then "=", "b", NUL, "d" and "#" make 15.
    QTest::newRow("NUL byte") << QByteArray("[servidor]=b\0d#", 15) << false << QString();
    QTest::newRow("control character") << QByteArray("[servidor]=b\x02"
                                                     "d#")
                                       << false << QString();
    // C2 85 is proper UTF-8 for U+0085, so the refusal comes from the check of the characters and
    // not from the decoding.
    QTest::newRow("C1 control character in UTF-8") << QByteArray("[servidor]=b\xC2\x85"
                                                                 "d#")
                                                   << false << QString();
    QTest::newRow("DEL") << QByteArray("[servidor]=b\x7F"
                                       "d#")
                         << false << QString();
    // 81 alone is not valid UTF-8 and has no character assigned in Windows-1252, so neither
    // reading makes it text.
    QTest::newRow("C1 control character of Windows-1252") << QByteArray("[servidor]=b\x81"
                                                                        "d#")
                                                          << false << QString();
    // CR counts as part of a line end together with LF; alone it is a control character inside the
    // line.
    QTest::newRow("lone CR") << QByteArray("[servidor]=bd#\r[puesto]=1#") << false << QString();
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE[\0s\0]\0=\0x\0#\0", 14) << false << QString();
}

void TestConnectionStore::plainTextOnlyInTheLineForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plain);
    QFETCH(QString, server);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/plano.locon");
    QVERIFY(writeBytes(path, bytes));
    XelCIA4 store;
    prepare(store, scratch);
    if (plain) {
        // Plain text is accepted on opening, and it stays plain on disk until something is
        // written.
        QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
        QVERIFY(store.isPlainText());
        QCOMPARE(store.Leer(QStringLiteral("servidor")), server);
        // The first write enciphers it.
        QVERIFY2(store.Escribir(QStringLiteral("catalogo"), QStringLiteral("halvex")),
                 qPrintable(store.lastError()));
        store.Cerrar();
        QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::Abierto));
        QVERIFY(!store.isPlainText());
        QCOMPARE(store.Leer(QStringLiteral("servidor")), server);
        return;
    }
    // A file that is neither enciphered nor wholly in the line form gets the same result and
    // message as a damaged one. One bad line is enough, and the good lines are not offered.
    QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::NoDescifrable));
    QCOMPARE(store.lastError(), damagedMessage(path));
    store.Cerrar();
    checkNothingWritesOver(scratch, path, damagedMessage(path));
}

void TestConnectionStore::refusedBeforeReading_data()
{
    QTest::addColumn<QString>("kind");
    // Just the start is fixed, so the store may add the system's reason after it.
    QTest::addColumn<QString>("message"); // what lastError starts with; %1 the path
    QTest::newRow("fifo") << "fifo" << QStringLiteral("%1 no es un fichero normal");
    QTest::newRow("folder") << "folder" << QStringLiteral("%1 no es un fichero normal");
    QTest::newRow("device") << "device" << QStringLiteral("%1 no es un fichero normal");
    QTest::newRow("above the size limit") << "large" << QStringLiteral("El fichero %1 mide más de 4096 KB");
    QTest::newRow("link to nowhere") << "dangling"
                                     << QStringLiteral("No se puede leer el fichero de conexión %1");
}

void TestConnectionStore::refusedBeforeReading()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    // mkfifo and the links need the folder to be there already.
    QVERIFY(ConnectionFile::makeConnectionsFolder());
    QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/raro.locon");
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading waits until someone writes to it, so the store must look at
        // the type of the file before it opens it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("device")) {
        // /dev/zero never comes to an end, so reading it to the end would not finish. The path
        // lies outside the scratch folders.
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("dangling")) {
        // The name exists but its target does not. The result has to be NoLegible and not
        // NoExiste, since a file reported as absent may be created by the next write.
        QVERIFY(QFile::link(scratch.root() + QStringLiteral("/falta.locon"), path));
    } else {
        // A valid plain file, one byte above the limit.
        QByteArray bytes("[servidor]=bd#\r\n[relleno]=");
        // The filler is the limit minus what is there minus 1, and the two hashes then bring the
        // total to the limit plus 1. The text is in the line form, so its size is the one ground
        // for refusal.
        bytes += QByteArray(common::MaxSettingsFileBytes - bytes.size() - 1, 'x') + "##";
        QVERIFY(writeBytes(path, bytes));
        QCOMPARE(QFileInfo(path).size(), common::MaxSettingsFileBytes + 1);
    }
    QElapsedTimer clock;
    clock.start();
    XelCIA4 store;
    prepare(store, scratch);
    QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::NoLegible));
    // The time limit catches an open that waited or read on for long; it is wide enough for a slow
    // machine.
    QVERIFY2(clock.elapsed() < 5000, "the open waited on the file");
    const QString expected = message.arg(QDir::toNativeSeparators(path));
    QVERIFY2(store.lastError().startsWith(expected), qPrintable(store.lastError()));
    // Kept before Cerrar, while the store still holds the text of the failed open.
    const QString reason = store.lastError();
    store.Cerrar();
    // The device is left out because the helper would try its writes on a path outside the scratch
    // folders.
    if (kind != QLatin1String("device"))
        checkNothingWritesOver(scratch, path, reason);
}

// Two stores that opened one file in turn: each write applies to the file as
// the other left it.
void TestConnectionStore::twoStoresKeepEachOthersWrites()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/compartido.locon");
    XelCIA4 first;
    XelCIA4 second;
    prepare(first, scratch);
    prepare(second, scratch);
    QCOMPARE(first.Abrir(path, 0), qint32(XelCIA4::NoExiste));
    // Both stores believe that the file is absent. The second one writes when the first has
    // already made it, and must add to that file instead of replacing it with its own empty view.
    QCOMPARE(second.Abrir(path, 0), qint32(XelCIA4::NoExiste));
    QVERIFY(first.Escribir(QStringLiteral("servidor"), QStringLiteral("bd")));
    QVERIFY(second.Escribir(QStringLiteral("puesto"), QStringLiteral("2")));
    // The first store last saw the file without "puesto", so this write has to bring in the second
    // store's entry before it saves.
    QVERIFY(first.Escribir(QStringLiteral("PWD"), QStringLiteral("secreta")));
    // The gateway line of a load, from a store that has not seen it yet.
    ConnectionFile file(second);
    QVERIFY(file.appendGatewayLineIfMissing(true));
    QVERIFY(first.Escribir(QStringLiteral("puerto"), QStringLiteral("5432")));
    // After a write a store holds the file as it is now.
    QCOMPARE(first.Leer(QStringLiteral("VennickGateway")), QStringLiteral("1"));

    XelCIA4 reader;
    prepare(reader, scratch);
    QCOMPARE(reader.Abrir(path, 2), qint32(XelCIA4::Abierto));
    // Five entries, servidor, puesto, PWD, the gateway line and puerto, have four line breaks
    // between them.
    QCOMPARE(reader.Contenido().count(u'\n'), 4);
    QCOMPARE(reader.Leer(QStringLiteral("servidor")), QStringLiteral("bd"));
    QCOMPARE(reader.Leer(QStringLiteral("puesto")), QStringLiteral("2"));
    QCOMPARE(reader.Leer(QStringLiteral("pwd")), QStringLiteral("secreta"));
    QCOMPARE(reader.Leer(QStringLiteral("vennickgateway")), QStringLiteral("1"));
    QCOMPARE(reader.Leer(QStringLiteral("puerto")), QStringLiteral("5432"));
    QCOMPARE(QDir(ConnectionFile::connectionsFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("compartido.locon") });

    // A file removed under a store is made again from what the store holds.
    QVERIFY(QFile::remove(path));
    // "puesto" was written by the second store, yet the first can restore it, because its last
    // write took over the whole file as it then stood.
    QVERIFY(first.Escribir(QStringLiteral("catalogo"), QStringLiteral("halvex")));
    QCOMPARE(reader.Abrir(path, 2), qint32(XelCIA4::Abierto));
    QCOMPARE(reader.Leer(QStringLiteral("puesto")), QStringLiteral("2"));
    QCOMPARE(reader.Leer(QStringLiteral("catalogo")), QStringLiteral("halvex"));
}

void TestConnectionStore::twoProcessesKeepEveryKey()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/dos.locon");
    XelCIA4 store;
    prepare(store, scratch);
    QCOMPARE(
        ConnectionFile::createFromTemplate(store, ConnectionFile::templatePath(scratch.installDir()), path),
        ConnectionFile::Creation::Created);
    // Counts the template's entries at run time, so the total below holds if the shipped template
    // grows.
    QCOMPARE(store.Abrir(path, 2), qint32(XelCIA4::Abierto));
    const qsizetype templateEntries = store.Contenido().count(u'\n') + 1;
    store.Cerrar();

    constexpr int perWriter = 300;
    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> writers;
    for (const char *prefix : { "a", "b" }) {
        // The test object is the parent, so the processes are also deleted when a failed check
        // leaves the function early.
        auto *writer = new QProcess(this);
        // What a writer prints on its error channel goes to the output of the test, where the
        // cause of a failed exit code can be read.
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The writer gets the folders, the file, its key prefix and the number of keys. Both are
        // started before either is waited for, so that their writes overlap.
        writer->start(QStringLiteral(VENNICK_WRITER_PATH),
                      { scratch.installDir(), scratch.dataRoot(), path, QString::fromLatin1(prefix),
                        QString::number(perWriter) });
        writers.append(writer);
    }
    for (QProcess *writer : writers) {
        QVERIFY2(writer->waitForFinished(120000), "a writer did not end");
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
        delete writer;
    }
    qInfo("two writers, %d keys each: %lld ms", perWriter, qint64(clock.elapsed()));

    QCOMPARE(store.Abrir(path, 2), qint32(XelCIA4::Abierto));
    // Every lost update would lower this count. With a template of 18 entries, 18 + 2 * 300 gives
    // 618.
    QCOMPARE(store.Contenido().count(u'\n') + 1, templateEntries + 2 * perWriter);
    for (int n = 1; n <= perWriter; ++n) {
        // Writer "a" leaves a1 to a300 and writer "b" b1 to b300, each with its number as value,
        // so a mixed-up value is noticed as well as a missing key.
        for (const QString &prefix : { QStringLiteral("a"), QStringLiteral("b") })
            QCOMPARE(store.Leer(prefix + QString::number(n)), QString::number(n));
    }
    QCOMPARE(store.Leer(QStringLiteral("servidor")), QStringLiteral("127.0.0.1"));
}

// A file written, reopened by other stores, rewritten, read after the cache
// is cleared: one derivation per salt while the key is kept, the same content
// whichever way the key came.
void TestConnectionStore::keyDerivedOncePerFile()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    // Earlier tests of this process may have left keys, and cachedKeyCount is compared with exact
    // numbers below.
    XelCIA4::clearKeyCache();
    QCOMPARE(XelCIA4::cachedKeyCount(), 0);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/cache.locon");
    // Clearing the cache does not reset this counter, so the test works with the difference from
    // here.
    const quint64 start = XelCIA4::keyDerivations();
    QString content;
    {
        XelCIA4 store;
        prepare(store, scratch);
        QCOMPARE(store.Abrir(path, 0), qint32(XelCIA4::NoExiste));
        // A new file: a new salt, one derivation, and its key kept.
        QVERIFY2(store.Escribir(QStringLiteral("nombre"), QStringLiteral("Caché")),
                 qPrintable(store.lastError()));
        QCOMPARE(XelCIA4::keyDerivations() - start, quint64(1));
        // A second write to the same file, this time of a password, must not derive again: the
        // count checked after the loop is still 1.
        QVERIFY(store.Escribir(QStringLiteral("pwd"), QStringLiteral("secreta")));
        content = store.Contenido();
    }
    // The salt follows the magic and the two numbers, 8 + 4 + 4 = 16 bytes, and is itself 16 bytes
    // long.
    const QByteArray salt = readBytes(path).mid(16, 16);
    QCOMPARE(XelCIA4::cachedKeyCount(), 1);
    for (int round = 0; round < 3; ++round) {
        // Each round uses a new store, so a kept key can come only from the cache shared by the
        // process.
        XelCIA4 reader;
        prepare(reader, scratch);
        QCOMPARE(reader.Abrir(path, 2), qint32(XelCIA4::Abierto));
        QCOMPARE(reader.Contenido(), content);
        QCOMPARE(reader.Leer(QStringLiteral("pwd")), QStringLiteral("secreta"));
    }
    {
        // A rewrite keeps the salt and its key.
        XelCIA4 writer;
        prepare(writer, scratch);
        QCOMPARE(writer.Abrir(path, 0), qint32(XelCIA4::Abierto));
        QVERIFY(writer.Escribir(QStringLiteral("puerto"), QStringLiteral("3306")));
        content = writer.Contenido();
    }
    // Keeping the salt on a rewrite is what makes the kept key fit again; with a new salt each
    // write would cost a derivation.
    QCOMPARE(readBytes(path).mid(16, 16), salt);
    QCOMPARE(XelCIA4::keyDerivations() - start, quint64(1));

    // A second file has its own salt: one more derivation.
    {
        XelCIA4 store;
        prepare(store, scratch);
        QCOMPARE(store.Abrir(path + QStringLiteral(".2"), 0), qint32(XelCIA4::NoExiste));
        QVERIFY(store.Escribir(QStringLiteral("nombre"), QStringLiteral("Otra")));
    }
    QVERIFY(readBytes(path + QStringLiteral(".2")).mid(16, 16) != salt);
    QCOMPARE(XelCIA4::keyDerivations() - start, quint64(2));
    QCOMPARE(XelCIA4::cachedKeyCount(), 2);

    // Cleared: the key is derived again and reads the same.
    XelCIA4::clearKeyCache();
    // The cache is empty, but the counter goes on, from 2 to 3 with the next open.
    QCOMPARE(XelCIA4::cachedKeyCount(), 0);
    XelCIA4 reader;
    prepare(reader, scratch);
    QCOMPARE(reader.Abrir(path, 2), qint32(XelCIA4::Abierto));
    QCOMPARE(XelCIA4::keyDerivations() - start, quint64(3));
    QCOMPARE(reader.Contenido(), content);
    QCOMPARE(reader.Leer(QStringLiteral("pwd")), QStringLiteral("secreta"));
}

void TestConnectionStore::otherSettingsNeverReuseAKey_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("secondKey");
    QTest::newRow("other pass phrase") << QStringLiteral("Mero Fendulis") << QStringLiteral("quarnebot");
    QTest::newRow("other second key") << QStringLiteral("Mero Fendulix") << QStringLiteral("quarnebos");
    QTest::newRow("the two swapped") << QStringLiteral("quarnebot") << QStringLiteral("Mero Fendulix");
    // Run together, "Mero Fenduli" and "xquarnebot" are the same text as the right pair. A cache
    // that looked keys up by the joined text would hand out the kept key here.
    QTest::newRow("a letter moved across") << QStringLiteral("Mero Fenduli") << QStringLiteral("xquarnebot");
    QTest::newRow("no second key") << QStringLiteral("Mero Fendulix") << QString();
}

// The store that opened a file (its key kept) is given other settings: it
// must derive anew and fail, keep nothing for them, and get the kept key back
// with the right settings.
void TestConnectionStore::otherSettingsNeverReuseAKey()
{
    QFETCH(QString, phrase);
    QFETCH(QString, secondKey);
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/claves.locon");
    // Needed for the later check that exactly one key is kept.
    XelCIA4::clearKeyCache();
    XelCIA4 store;
    prepare(store, scratch);
    store.Abrir(path, 0);
    QVERIFY2(store.Escribir(QStringLiteral("servidor"), QStringLiteral("bd.ejemplo.es")),
             qPrintable(store.lastError()));
    QCOMPARE(store.Abrir(path, 2), qint32(XelCIA4::Abierto));
    const QByteArray before = readBytes(path);
    quint64 derivations = XelCIA4::keyDerivations();

    store.setFraseClave(phrase);
    store.setClaveSecundaria(secondKey);
    // Derived once: the failure is remembered.
    for (int round = 1; round <= 2; ++round) {
        // The settings changed on a store that had the file open, so its key must not be used
        // again just because path and salt are the same.
        QCOMPARE(store.Abrir(path, 2), qint32(XelCIA4::NoDescifrable));
        QCOMPARE(store.Leer(QStringLiteral("servidor")), XelCIA4::missingValue());
        // The difference stays 1 in both rounds: round 1 derives and fails, and round 2 fails
        // without deriving.
        QCOMPARE(XelCIA4::keyDerivations() - derivations, quint64(1));
    }
    // The one key is that of the right settings. The failed derivation neither added a key nor
    // pushed this one out.
    QCOMPARE(XelCIA4::cachedKeyCount(), 1);
    // A fresh store with those settings fares no better.
    XelCIA4 other;
    other.setFraseClave(phrase);
    other.setClaveSecundaria(secondKey);
    QCOMPARE(other.Abrir(path, 0), qint32(XelCIA4::NoDescifrable));
    // The refused store must not write either, which the byte comparison below confirms.
    QVERIFY(!other.Escribir(QStringLiteral("servidor"), QStringLiteral("otro")));
    QCOMPARE(readBytes(path), before);

    prepare(store, scratch);
    derivations = XelCIA4::keyDerivations();
    QCOMPARE(store.Abrir(path, 2), qint32(XelCIA4::Abierto));
    QCOMPARE(store.Leer(QStringLiteral("servidor")), QStringLiteral("bd.ejemplo.es"));
    // No derivation at all: the key kept before the failures is found again once the right
    // settings are back.
    QCOMPARE(XelCIA4::keyDerivations(), derivations);
}

void TestConnectionStore::leastRecentlyUsedKeyDropped()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    XelCIA4::clearKeyCache();
    XelCIA4::setKeyCacheLimit(2);
    // The limit is shared by the whole process. A failed check returns from the function at once,
    // and the guard restores the limit on that way out too.
    const auto restore = qScopeGuard([] { XelCIA4::setKeyCacheLimit(XelCIA4::keyCacheCapacity); });
    XelCIA4 store;
    prepare(store, scratch);
    // The return type is named because with QStringBuilder the sum would be an unevaluated
    // expression that refers to temporaries.
    const auto file = [](char name) -> QString {
        return ConnectionFile::connectionsFolder() + u'/' + QLatin1Char(name) + QStringLiteral(".locon");
    };
    // Each file gets its own salt and so its own key. With room for two, the key of "c" pushes out
    // that of "a".
    for (const char name : { 'a', 'b', 'c' }) {
        store.Abrir(file(name), 0);
        QVERIFY2(store.Escribir(QStringLiteral("nombre"), QString(QLatin1Char(name))),
                 qPrintable(store.lastError()));
    }
    QCOMPARE(XelCIA4::cachedKeyCount(), 2); // c, b
    // Each open: the file and whether it derives.
    const QList<QPair<char, bool>> opens {
        { 'b', false }, // b, c
        { 'a', true }, // a, b: c dropped
        { 'b', false }, // b, a
        { 'c', true }, // c, b
        { 'a', true },
    };
    // The third open decides between use and age: it moves "b" to the front, so "c" then drops "a"
    // and the last open derives. If the order were that of arrival, "c" would drop "b" and the
    // last open would find "a" still kept.
    for (const auto &[name, derives] : opens) {
        const quint64 before = XelCIA4::keyDerivations();
        QCOMPARE(store.Abrir(file(name), 2), qint32(XelCIA4::Abierto));
        QCOMPARE(store.Leer(QStringLiteral("nombre")), QString(QLatin1Char(name)));
        // A derivation shows in the counter as exactly 1, a kept key as 0.
        QVERIFY2(XelCIA4::keyDerivations() - before == (derives ? 1u : 0u),
                 qPrintable(QString(QLatin1Char(name))));
    }
    QCOMPARE(XelCIA4::cachedKeyCount(), 2);
}

// A crafted enciphered file costs a listing no derivation when it asks for
// more work than a listing allows, and one derivation in all when it does
// not open; a changed byte is a new file.
void TestConnectionStore::listingBoundsTheDerivation()
{
    testsupport::ScratchFolders scratch;
    stageInstallation(scratch);
    XelCIA4::clearKeyCache();
    const QString path = ConnectionFile::connectionsFolder() + QStringLiteral("/costosa.locon");
    // Builds a file with a proper header, the magic, the passes, the memory in KiB and a salt,
    // followed by 64 bytes that no key opens. The length is 8 + 4 + 4 + 16 + 64 = 96 bytes.
    const auto sealed = [](quint32 ops, quint32 memKiB) -> QByteArray {
        QByteArray bytes("VNKCIA4\x01");
        char number[4];
        qToLittleEndian(ops, number);
        bytes.append(number, 4);
        qToLittleEndian(memKiB, number);
        bytes.append(number, 4);
        return bytes + QByteArray(16, 's') + QByteArray(64, 'c');
    };
    XelCIA4 store;
    prepare(store, scratch);

    // Ten passes over 256 MiB are more than a listing allows, so mode 2 refuses from the header
    // alone.
    QVERIFY(writeBytes(path, sealed(10, 256 * 1024)));
    quint64 derivations = XelCIA4::keyDerivations();
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(store.Abrir(path, 2), qint32(XelCIA4::NoDescifrable));
        // The message names the listing, unlike that of a damaged file, since the keys were never
        // tried.
        QVERIFY2(store.lastError().contains(QStringLiteral("al listar las conexiones")),
                 qPrintable(store.lastError()));
    }
    // The three refusals must cost no derivation, and the time limit below confirms that no heavy
    // work was done.
    QCOMPARE(XelCIA4::keyDerivations(), derivations);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

    // Two passes over 16 MiB are within the bound, so this file does get a derivation, which then
    // fails on the made-up content.
    QByteArray bytes = sealed(2, 16 * 1024);
    QVERIFY(writeBytes(path, bytes));
    for (int round = 0; round < 3; ++round) {
        // The middle round opens with 0. Its result is served by the failure remembered from round
        // 0, so the modes share that memory.
        QCOMPARE(store.Abrir(path, round == 1 ? 0 : 2), qint32(XelCIA4::NoDescifrable));
        QCOMPARE(store.lastError(), damagedMessage(path));
    }
    QCOMPARE(XelCIA4::keyDerivations() - derivations, quint64(1));
    // One changed byte in the body, with path, salt and size as before, must bring a new attempt.
    // A remembered failure thus belongs to the exact bytes, and a repaired file is not refused
    // because of the old one.
    bytes[bytes.size() - 1] = 'd';
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(store.Abrir(path, 2), qint32(XelCIA4::NoDescifrable));
    QCOMPARE(XelCIA4::keyDerivations() - derivations, quint64(2));
}

// Q_OBJECT stands in a .cpp file here, so the .moc file has to be included after the class;
// without it the program does not link.
VENNICK_TEST_MAIN(TestConnectionStore)
#include "tst_connectionstore.moc"
