// The manifest tool: what it deletes on major version 6 (the folder's own
// manifest files and links, never folders, subfolders or link targets), the
// messages of a failed query, of a folder without manifests and of a file
// that cannot be deleted, the order it deletes in, and the built tool, which
// on this system deletes nothing.
#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vista/manifiestos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QtTest>

#include <cerrno>

#include <unistd.h>

using common::MessageRecorder;

namespace {

// True only when the whole content was accepted. An existing file is emptied first.
bool escribir(const QString &ruta, const QByteArray &contenido = QByteArrayLiteral("<assembly/>"))
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(contenido) == contenido.size();
}

// Exists as an entry (a dangling link too).
bool existe(const QString &ruta)
{
    // exists() follows links, so for a link to nothing it answers false and only isSymLink finds
    // the entry.
    return QFileInfo(ruta).exists() || QFileInfo(ruta).isSymLink();
}

// Makes a source with a fixed answer. The counter is reached through its pointer at each call, so
// it must outlive the returned function; null means that calls are not counted.
vista::FuenteVersion fuente(std::optional<int> version, int *llamadas = nullptr)
{
    return [version, llamadas] {
        if (llamadas)
            ++*llamadas;
        return version;
    };
}

// A program folder with what must stay (other files, a subfolder with
// manifests, a folder named like a manifest) and, when asked, what goes
// (the folder's own manifests and links named like them).
struct CarpetaPrograma
{
    explicit CarpetaPrograma(const testsupport::ScratchFolders &carpetas, bool conManifiestos)
        : carpeta(carpetas.installDir() + QStringLiteral("/vista"))
        , fuera(carpetas.root() + QStringLiteral("/fuera"))
    {
        // "a.manifest" is a folder whose name alone would match, so it checks that the kind of
        // entry is tested as well.
        QDir().mkpath(carpeta + QStringLiteral("/sub"));
        QDir().mkpath(carpeta + QStringLiteral("/a.manifest"));
        QDir().mkpath(fuera + QStringLiteral("/carpeta"));
        // These are near misses: no dot, the suffix in the middle, one letter short, and true
        // manifests that lie one folder too deep.
        quedan = { QStringLiteral("halvex.exe"),     QStringLiteral("manifest"),
                   QStringLiteral("x.manifest.bak"), QStringLiteral("manifest.txt"),
                   QStringLiteral("y.manifes"),      QStringLiteral("sub/halvex.exe.manifest"),
                   QStringLiteral("sub/X.MANIFEST"), QStringLiteral("a.manifest/dentro.manifest") };
        // The write stands before `&& ok` so that it still happens after an earlier failure; the
        // other way round, the first failure would skip the remaining files.
        for (const QString &nombre : std::as_const(quedan))
            ok = escribir(carpeta + u'/' + nombre) && ok;
        // The folder joins the list after the loop, because the loop would try to write it as a
        // file.
        quedan << QStringLiteral("a.manifest");
        // The target lies outside the program folder and has its own content, so a deletion that
        // followed the link would be noticed.
        destino = fuera + QStringLiteral("/destino.manifest");
        ok = escribir(destino, QByteArrayLiteral("destino")) && ok;
        if (!conManifiestos)
            return;
        // The names mix upper and lower case, and one is a hidden file, which a default QDir
        // listing would leave out.
        for (const QString &nombre :
             { QStringLiteral("halvex.exe.manifest"), QStringLiteral("X.MANIFEST"),
               QStringLiteral("Quintara.exe.Manifest"), QStringLiteral(".oculto.manifest") }) {
            ok = escribir(carpeta + u'/' + nombre) && ok;
            van << nombre;
        }
        // Links go as themselves: to a file outside, to a folder, to nothing.
        ok = QFile::link(destino, carpeta + QStringLiteral("/l.manifest")) && ok;
        // A link to a folder is still a link to fstatat without following, so it is listed, and
        // unlink removes it without touching the folder.
        ok = QFile::link(fuera + QStringLiteral("/carpeta"), carpeta + QStringLiteral("/enlace.manifest"))
            && ok;
        ok = QFile::link(fuera + QStringLiteral("/nada"), carpeta + QStringLiteral("/roto.manifest")) && ok;
        van << QStringLiteral("l.manifest") << QStringLiteral("enlace.manifest")
            << QStringLiteral("roto.manifest");
    }

    QString carpeta;
    QString fuera;
    QString destino;
    // Names in both lists are relative to `carpeta`. `van` stays empty when no manifests were
    // asked for.
    QStringList quedan;
    QStringList van;
    // A constructor cannot use QVERIFY to end the test, so failures gather here and each test
    // checks the flag before it goes on.
    bool ok = true;
};

} // namespace

// The tests delete real files, so each works in scratch folders of its own.
class TestVista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void porVersion_data();
    void porVersion();
    void laFuenteDelSistemaNoBorraNada();
    void carpetaDeSoloLectura();
    void unFalloDetieneElBorradoEnOrdenDeNombre();
    void carpetaQueNoExiste();
    void laHerramientaConstruida();
};

void TestVista::porVersion_data()
{
    // When `consultaFalla` is true the version is ignored. Those rows still say 6, the number that
    // would otherwise lead to deletion.
    QTest::addColumn<bool>("consultaFalla");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("conManifiestos");
    QTest::addColumn<bool>("borra");
    QTest::addColumn<QString>("mensaje"); // empty: none

    QTest::newRow("6: the folder's own manifests and links go") << false << 6 << true << true << QString();
    QTest::newRow("6 without a manifest: file not found")
        << false << 6 << false << false << QStringLiteral("Error Vista: No se ha encontrado el archivo");
    QTest::newRow("5: nothing") << false << 5 << true << false << QString();
    QTest::newRow("10: nothing") << false << 10 << true << false << QString();
    QTest::newRow("failed query: its message only, nothing deleted")
        << true << 6 << true << false << QStringLiteral("Error Getting Version Information");
    // ejecutar returns before it lists the folder, so the missing manifest adds no message of its
    // own.
    QTest::newRow("failed query without a manifest: no second message")
        << true << 6 << false << false << QStringLiteral("Error Getting Version Information");
}

void TestVista::porVersion()
{
    QFETCH(bool, consultaFalla);
    QFETCH(int, version);
    QFETCH(bool, conManifiestos);
    QFETCH(bool, borra);
    QFETCH(QString, mensaje);

    testsupport::ScratchFolders carpetas;
    const CarpetaPrograma programa(carpetas, conManifiestos);
    QVERIFY(programa.ok);

    MessageRecorder mensajes;
    int llamadas = 0;
    vista::ejecutar(fuente(consultaFalla ? std::nullopt : std::optional<int>(version), &llamadas),
                    programa.carpeta, mensajes);

    // The version is asked for exactly once per run, whatever the answer.
    QCOMPARE(llamadas, 1);
    // With `borra` true each of these entries must be gone, and with false each must still be
    // there. In the rows without manifests the loop has nothing to check.
    for (const QString &nombre : programa.van)
        QVERIFY2(existe(programa.carpeta + u'/' + nombre) != borra, qPrintable(nombre));
    for (const QString &nombre : programa.quedan)
        QVERIFY2(existe(programa.carpeta + u'/' + nombre), qPrintable(nombre));
    // The links to this file and to the folder may go, but the content and the folder themselves
    // must be untouched.
    QFile destino(programa.destino);
    QVERIFY(destino.open(QIODevice::ReadOnly));
    QCOMPARE(destino.readAll(), QByteArrayLiteral("destino"));
    QVERIFY(QFileInfo(programa.fuera + QStringLiteral("/carpeta")).isDir());

    if (mensaje.isEmpty()) {
        QCOMPARE(mensajes.texts(), QStringList());
        return;
    }
    // Comparing the whole list also rules out a second message.
    QCOMPARE(mensajes.texts(), QStringList { mensaje });
    const MessageRecorder::Record r = mensajes.last();
    QCOMPARE(r.kind, MessageRecorder::Kind::Message);
    QCOMPARE(r.title, QStringLiteral("Vista"));
    QCOMPARE(r.icon, common::MessageIcon::None);
    QCOMPARE(r.buttons, common::MessageButtons::OkOnly);
}

void TestVista::laFuenteDelSistemaNoBorraNada()
{
    const std::optional<int> mayor = vista::fuenteVersionSistema()();
    // An empty answer would delete nothing either, but it would show the query message, so having
    // a value is part of the requirement.
    QVERIFY(mayor.has_value());
    QVERIFY(*mayor != 6);

    testsupport::ScratchFolders carpetas;
    const CarpetaPrograma programa(carpetas, true);
    QVERIFY(programa.ok);
    MessageRecorder mensajes;
    vista::ejecutar(vista::fuenteVersionSistema(), programa.carpeta, mensajes);
    // Both lists are checked together, since here even the matching entries have to stay.
    for (const QString &nombre : programa.van + programa.quedan)
        QVERIFY2(existe(programa.carpeta + u'/' + nombre), qPrintable(nombre));
    QCOMPARE(mensajes.count(), 0);
}

void TestVista::carpetaDeSoloLectura()
{
    // Root is not bound by the folder's permissions, so the deletion would succeed and the
    // expected message would not appear.
    if (::geteuid() == 0)
        QSKIP("root deletes in a read-only folder");

    testsupport::ScratchFolders carpetas;
    const QString carpeta = carpetas.installDir() + QStringLiteral("/vista");
    QVERIFY(QDir().mkpath(carpeta));
    QVERIFY(escribir(carpeta + QStringLiteral("/a.manifest")));
    QVERIFY(escribir(carpeta + QStringLiteral("/b.manifest")));
    const QFile::Permissions antes = QFile::permissions(carpeta);
    // Removing an entry needs write permission on its folder, not on the file. Read and execute
    // are kept so that listing and fstatat still work and the failure comes from the deletion
    // itself.
    QVERIFY(QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::ExeOwner));
    // A failed check returns from the test at once. The guard restores the permissions on that
    // path too, so that the scratch folder can be cleaned up.
    const auto restaurar = qScopeGuard([&] { QFile::setPermissions(carpeta, antes); });

    MessageRecorder mensajes;
    vista::ejecutar(fuente(6), carpeta, mensajes);

    // Two files cannot be deleted but there is one message, because the run ends at the first
    // failure.
    QCOMPARE(mensajes.texts(), QStringList { QStringLiteral("Error Vista: Permiso denegado") });
    QCOMPARE(mensajes.last().title, QStringLiteral("Vista"));
    QCOMPARE(mensajes.last().buttons, common::MessageButtons::OkOnly);
    QVERIFY(QFile::exists(carpeta + QStringLiteral("/a.manifest")));
    QVERIFY(QFile::exists(carpeta + QStringLiteral("/b.manifest")));
}

void TestVista::unFalloDetieneElBorradoEnOrdenDeNombre()
{
    testsupport::ScratchFolders carpetas;
    const QString carpeta = carpetas.installDir() + QStringLiteral("/vista");
    QVERIFY(QDir().mkpath(carpeta));
    // The files are created out of order, so a listing in creation order would not pass.
    const QStringList nombres { QStringLiteral("b.manifest"), QStringLiteral("a.manifest"),
                                QStringLiteral("C.manifest"), QStringLiteral("d.MANIFEST") };
    for (const QString &nombre : nombres)
        QVERIFY(escribir(carpeta + u'/' + nombre));
    // By character code: "C" before the lower-case letters.
    QCOMPARE(vista::archivosManifiesto(carpeta),
             (QStringList { QStringLiteral("C.manifest"), QStringLiteral("a.manifest"),
                            QStringLiteral("b.manifest"), QStringLiteral("d.MANIFEST") }));

    // "b.manifest" is in use: the two before it go, the one after is not tried.
    QStringList intentos;
    // Only "b.manifest" is given a made-up failure, and it is left in place. The other paths are
    // passed to borrarEntrada and really deleted.
    const vista::Borrado borrar = [&](const QString &ruta) {
        intentos << QFileInfo(ruta).fileName();
        return ruta.endsWith(QStringLiteral("/b.manifest")) ? EBUSY : vista::borrarEntrada(ruta);
    };
    MessageRecorder mensajes;
    vista::ejecutar(fuente(6), carpeta, mensajes, borrar);

    // The attempts are recorded before the outcome is known, so the failed one is included and
    // "d.MANIFEST" is absent. The two earlier deletions are not undone.
    QCOMPARE(intentos,
             (QStringList { QStringLiteral("C.manifest"), QStringLiteral("a.manifest"),
                            QStringLiteral("b.manifest") }));
    QCOMPARE(mensajes.texts(), QStringList { QStringLiteral("Error Vista: El archivo está en uso") });
    QVERIFY(!QFile::exists(carpeta + QStringLiteral("/C.manifest")));
    QVERIFY(!QFile::exists(carpeta + QStringLiteral("/a.manifest")));
    QVERIFY(QFile::exists(carpeta + QStringLiteral("/b.manifest")));
    QVERIFY(QFile::exists(carpeta + QStringLiteral("/d.MANIFEST")));
}

void TestVista::carpetaQueNoExiste()
{
    testsupport::ScratchFolders carpetas;
    MessageRecorder mensajes;
    // opendir fails with ENOENT here, the same code used for a folder without manifests, yet the
    // text must speak of the path and not of a file.
    vista::ejecutar(fuente(6), carpetas.root() + QStringLiteral("/no-existe"), mensajes);
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("Error Vista: No se ha encontrado la ruta de acceso") });
}

void TestVista::laHerramientaConstruida()
{
    testsupport::ScratchFolders carpetas;
    const QString carpeta = carpetas.installDir() + QStringLiteral("/vista");
    QVERIFY(QDir().mkpath(carpeta));
    const QString programa = carpeta + QStringLiteral("/vista");
    // The tool works on the folder of its own executable, so a copy is run from the scratch
    // folder. A symbolic link would not do, as Linux resolves it to the original's folder.
    QVERIFY2(QFile::copy(QStringLiteral(VENNICK_VISTA_PATH), programa), VENNICK_VISTA_PATH);
    QVERIFY(QFile::setPermissions(programa, QFile::permissions(programa) | QFile::ExeOwner));
    const QString manifiesto = carpeta + QStringLiteral("/prueba.manifest");
    QVERIFY(escribir(manifiesto));

    common::ToolRun run(programa);
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tool create its QApplication on a machine without a display.
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setEnvironment(entorno);
    run.setWorkingFolder(carpetas.root());
    // The limit keeps a tool that does not end from blocking the whole test run.
    run.setTimeLimit(10000);
    QCOMPARE(run.run(), common::ToolRun::Outcome::Finished);
    QVERIFY2(run.exitCode() == 0, run.errorOutput().constData());
    // An exit code of 0 does not tell whether anything was deleted, so the manifest beside the
    // tool is checked as well.
    QVERIFY(QFile::exists(manifiesto));
}

VENNICK_TEST_MAIN(TestVista)
#include "tst_vista.moc"
