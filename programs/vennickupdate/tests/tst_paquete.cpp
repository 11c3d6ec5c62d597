/*
 * Drives the packaging tool as a separate process and checks what the update code makes of the
 * folders it writes. A fixture makes two signing keys once, then gives each data row its own
 * scratch folders, source files and installation settings holding the first key. The good path
 * builds a package, verifies it, accepts it and looks at the file modes after each stage. The
 * rejection tests start from the same good package or command line, spoil one thing per row and
 * compare the exact reason or the tool's exit status. The last test calls the parsers of the
 * manifest and of setup.ini directly, without any package.
 */
#include "common/firmas.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/paquete.h"
#include "programs/vennickupdate/tests/paquetesprueba.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vennickupdate;
using namespace paquetesprueba;

namespace {

// Takes 27 bytes in UTF-8, as the accented letter takes two. The truncated-file row works out its
// expected sizes from this array, so the text may change freely, but the row that alters byte 3
// needs at least four bytes.
const QByteArray Datos = QByteArrayLiteral("datos de la versión nueva\n");
const QByteArray Informe = QByteArrayLiteral("informe nuevo\n");
// The literal is split because a hex escape takes in every hex digit that follows it: written in
// one piece, the E and the F of ELF would become part of the \x7f escape.
const QByteArray Ejecutable = QByteArrayLiteral("\x7f"
                                                "ELF de prueba");
// Some expectations have this number written out: the altered-manifest case turns its single digit
// into an 8, and the wrong-id row expects a message naming 7 and 8. Change them together.
constexpr qint64 Id = 7;

// Reads the whole file, lets cambio edit the bytes in place and writes them back under the same
// name. The manifest is left alone, so callers that want the change to pass the signature check
// must call refirmar afterwards.
bool cambiarFichero(const QString &ruta, const std::function<void(QByteArray &)> &cambio)
{
    QByteArray bytes = testsupport::readTestFile(ruta);
    cambio(bytes);
    // The old file goes first, so the write creates a new one instead of reusing the existing file
    // and its permissions.
    QFile::remove(ruta);
    return testsupport::writeTestFile(ruta, bytes);
}

// Every entry of the folder with an execute bit.
QStringList ejecutables(const QString &carpeta)
{
    QStringList encontrados;
    for (const QString &nombre : QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The mask 0111 covers the execute bits of owner, group and others: 0755 leaves 0111 and
        // is listed, 0644 leaves 0 and is not. Links are skipped, since the bits of what they
        // point to say nothing about the package.
        if (!QFileInfo(carpeta + u'/' + nombre).isSymLink() && (modo(carpeta + u'/' + nombre) & 0111))
            encontrados << nombre;
    }
    return encontrados;
}

} // namespace

// Keys last for the whole run, while folders are renewed by init() and cleanup() around every test
// function and every data row. A row may therefore wreck its package or settings without affecting
// the next one.
class TestPaquete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void laClaveNueva();
    void unPaqueteBueno();
    void elInstaladorJuntoAlEmpaquetador();
    void unPaqueteRechazado_data();
    void unPaqueteRechazado();
    void elEmpaquetadorRechaza_data();
    void elEmpaquetadorRechaza();
    void elManifiestoYSetup_data();
    void elManifiestoYSetup();

private:
    // The package folder as the download leaves it, made by the tool.
    QString hacerBueno(qint64 id = Id);

    std::unique_ptr<testsupport::ScratchFolders> m_claves;
    // Signs the packages of these tests; init() writes its public half into the installation's
    // settings, which is what makes a package from hacerBueno() acceptable there.
    Clave m_clave;
    // A second valid pair. Its public half replaces the expected one in the case where a correctly
    // signed package meets an installation that holds another key.
    Clave m_otra;
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    QString m_fuentes;
};

// A failed check here stops the whole class, so the tests can use both keys without checking them
// again.
void TestPaquete::initTestCase()
{
    m_claves = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("claves"));
    auto clave = claveNueva(m_claves->root() + QStringLiteral("/buena.clave"));
    auto otra = claveNueva(m_claves->root() + QStringLiteral("/otra.clave"));
    // Must come before the two dereferences below, because claveNueva may come back without a key.
    QVERIFY(clave && otra);
    m_clave = *clave;
    m_otra = *otra;
}

void TestPaquete::cleanupTestCase()
{
    m_claves.reset();
}

// Runs before each row. The order matters: m_fuentes is derived from the new scratch root, and the
// sources must exist before hacerBueno() hands their paths to the tool.
void TestPaquete::init()
{
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    m_fuentes = m_carpetas->root() + QStringLiteral("/fuentes");
    QVERIFY(testsupport::writeTestFile(m_fuentes + QStringLiteral("/datos.txt"), Datos));
    QVERIFY(testsupport::writeTestFile(m_fuentes + QStringLiteral("/informe.txt"), Informe));
    QVERIFY(testsupport::writeTestFile(m_fuentes + QStringLiteral("/halvex"), Ejecutable));
    QVERIFY(escribirClaveInstalacion(m_carpetas->installDir(), m_clave.publica));
}

void TestPaquete::cleanup()
{
    m_carpetas.reset();
}

// Gives the package folder, or an empty string if the tool failed, with its error text sent to the
// test log. It cannot use QVERIFY, which expands to a bare return and does not compile in a
// function returning a value, so callers check isEmpty().
QString TestPaquete::hacerBueno(qint64 id)
{
    const QString carpeta
        = m_carpetas->dataRoot() + QStringLiteral("/halvex/vennickupdate/update/") + QString::number(id);
    // Each pair is a source file and its destination in the installation. The package itself is
    // flat: informe.txt lies directly in the folder, and informes/2024/ appears in setup.ini
    // alone.
    const Salida salida = hacerPaquete(
        carpeta, id, m_clave, QStringLiteral("halvex"),
        { { m_fuentes + QStringLiteral("/datos.txt"), QStringLiteral("datos/datos.txt") },
          { m_fuentes + QStringLiteral("/informe.txt"), QStringLiteral("informes/2024/informe.txt") },
          { m_fuentes + QStringLiteral("/halvex"), QStringLiteral("halvex") } });
    if (salida.estado != 0)
        qWarning().noquote() << salida.errores;
    return salida.estado == 0 ? carpeta : QString();
}

// The secret key only for its owner; the public key is what instalacion.ini takes.
void TestPaquete::laClaveNueva()
{
    // The comparison is exact, so a single extra permission for group or others fails it.
    QCOMPARE(modo(m_clave.fichero), 0600);
    // With the abort option a stray character makes decoding fail. The default would skip it and
    // could let a malformed key through as a shorter one.
    const auto publica
        = QByteArray::fromBase64Encoding(m_clave.publica.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(publica);
    QCOMPARE(publica.decoded, common::publicKeyOfSecret(m_clave.secreta));

    // A key is never overwritten.
    const QByteArray antes = testsupport::readTestFile(m_clave.fichero);
    // The same command on a path that is taken must end with status 1, and the bytes read before
    // and after must be equal: an error message alone would not show that the key survived.
    const Salida otraVez = ejecutar(empaquetador(), { QStringLiteral("--clave-nueva"), m_clave.fichero });
    QCOMPARE(otraVez.estado, 1);
    QVERIFY2(otraVez.errores.contains(QStringLiteral("ya existe")), qPrintable(otraVez.errores));
    QCOMPARE(testsupport::readTestFile(m_clave.fichero), antes);
}

// Follows one package through its three stages: as the tool leaves it, after VerificarPaquete and
// after AceptarDescarga. The execute bits are looked at after each stage, because only the last
// may grant them.
void TestPaquete::unPaqueteBueno()
{
    const QString carpeta = hacerBueno();
    QVERIFY(!carpeta.isEmpty());

    // Kept in name order, since the comparison is element by element with a listing sorted by
    // name. Hidden entries are listed too, so a leftover temporary file would show up as an eighth
    // name.
    QStringList esperados { QStringLiteral("datos.txt"),        QStringLiteral("halvex"),
                            QStringLiteral("informe.txt"),      QStringLiteral("manifiesto"),
                            QStringLiteral("manifiesto.firma"), QStringLiteral("setup.ini"),
                            QStringLiteral("vennick-instalar") };
    QCOMPARE(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             esperados);
    // The whole text is compared, so the order counts: [instalar] follows the order in which
    // hacerBueno() passes the files, with halvex last, not the alphabetical one.
    QCOMPARE(testsupport::readTestFile(carpeta + QStringLiteral("/setup.ini")),
             QByteArray("[inicio]\nprograma=vennick-instalar\nejecutable=halvex\n\n[instalar]\n"
                        "datos.txt=datos/datos.txt\ninforme.txt=informes/2024/informe.txt\nhalvex=halvex\n"));
    QCOMPARE(testsupport::readTestFile(carpeta + QStringLiteral("/vennick-instalar")),
             testsupport::readTestFile(instalador()));
    // Even the copied installer has no execute bit at this stage.
    QCOMPARE(ejecutables(carpeta), QStringList());

    const QString clave = clavePublicaInstalacion(m_carpetas->installDir());
    QCOMPARE(clave, m_clave.publica);
    const ResultadoVerificacion verificado = VerificarPaquete(carpeta, Id, clave);
    QVERIFY2(verificado, qPrintable(verificado.texto()));
    QCOMPARE(verificado.manifiesto.id, Id);
    // Three files to install plus setup.ini and the installer. The manifest and its signature make
    // up the seven entries of the folder but are not listed, as a manifest cannot hold its own
    // hash.
    QCOMPARE(verificado.manifiesto.ficheros.size(), 5);
    QCOMPARE(verificado.setup.programa, QStringLiteral("vennick-instalar"));
    QCOMPARE(verificado.setup.ejecutable, QStringLiteral("halvex"));
    // The installer is named by programa in [inicio] and is not one of the files to install, hence
    // three and not four.
    QCOMPARE(verificado.setup.instalar.size(), 3);
    // Verifying is a pure check: a good result must not by itself make anything runnable.
    QCOMPARE(ejecutables(carpeta), QStringList());

    // Accepted: the installer, and only it, may run now; nothing is shown.
    common::ScopedMessageRecorder mensajes;
    QCOMPARE(AceptarDescarga(carpeta, Id, clave),
             QDir(carpeta).absolutePath() + QStringLiteral("/vennick-instalar"));
    QCOMPARE(mensajes.count(), 0);
    QCOMPARE(ejecutables(carpeta), QStringList { QStringLiteral("vennick-instalar") });
    QCOMPARE(modo(carpeta + QStringLiteral("/vennick-instalar")), 0755);
    QCOMPARE(modo(carpeta + QStringLiteral("/datos.txt")), 0644);
    // The extra parentheses around the expected list are needed because the preprocessor would
    // otherwise split the macro's arguments at the commas inside the braces.
    QCOMPARE(argumentosInstalador(m_carpetas->installDir(), carpeta),
             (QStringList { QStringLiteral("--instalacion"), m_carpetas->installDir(),
                            QStringLiteral("--paquete"), carpeta }));
}

// Without --instalador the staged tool copies the installer staged beside it.
void TestPaquete::elInstaladorJuntoAlEmpaquetador()
{
    // The path is fixed when the test is built. This copy of the tool is used instead of
    // empaquetador() because it has an installer in its own folder.
    const QString herramienta = QStringLiteral(VENNICK_EMPAQUETAR_INSTALADO);
    const QString carpeta = m_carpetas->root() + QStringLiteral("/update/3");
    // Calls the tool directly, as hacerPaquete() is not used here and --instalador must be absent.
    // Source and destination travel in one argument joined by an equals sign, and the parent
    // folder update/ does not exist beforehand.
    const Salida salida
        = ejecutar(herramienta,
                   { QStringLiteral("--paquete"), carpeta, QStringLiteral("--id"), QStringLiteral("3"),
                     QStringLiteral("--clave"), m_clave.fichero, QStringLiteral("--ejecutable"),
                     QStringLiteral("halvex"), QStringLiteral("--instalar"),
                     m_fuentes + QStringLiteral("/datos.txt=datos.txt") });
    QVERIFY2(salida.estado == 0, qPrintable(salida.errores));
    // The expected installer is taken from the folder of the tool that ran, so picking one up from
    // anywhere else would fail if its bytes differ.
    QCOMPARE(testsupport::readTestFile(carpeta + QStringLiteral("/vennick-instalar")),
             testsupport::readTestFile(QFileInfo(herramienta).path() + QStringLiteral("/vennick-instalar")));
    QVERIFY(VerificarPaquete(carpeta, 3, m_clave.publica));
    // Its steps were shown as they went.
    for (const QString &paso : { QStringLiteral("copiando el instalador"), QStringLiteral("copiando «datos.txt» (1 de 1)"),
                                 QStringLiteral("calculando el resumen de «datos.txt»"),
                                 QStringLiteral("comprobando el paquete") })
        QVERIFY2(salida.errores.contains(paso), qPrintable(salida.errores));

    // --help tells how the tool is used and does nothing else.
    const Salida ayuda = ejecutar(herramienta, { QStringLiteral("--help") });
    QCOMPARE(ayuda.estado, 0);
    QVERIFY2(ayuda.salida.contains(u"--clave-nueva <fichero>") && ayuda.salida.contains(u"--instalar <fichero>=<destino>"),
             qPrintable(ayuda.salida));
    // Help belongs on standard output. The error stream, where the run above showed its steps,
    // must stay empty.
    QVERIFY(ayuda.errores.isEmpty());
}

// The column caso picks the branch that spoils the package; fichero and motivo are compared
// exactly with the result. A new row needs a branch with the same caso, or the package stays good
// and the test fails at the check that it was rejected.
void TestPaquete::unPaqueteRechazado_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<QString>("motivo");
    const QString sinClave = QStringLiteral(
        "esta instalación no tiene la clave pública con la que se comprueban las actualizaciones");
    const QString otraFirma
        = QStringLiteral("la firma del manifiesto no corresponde a la clave pública de esta instalación");
    QTest::newRow("firmado con otra clave") << "otra clave"
                                            << "manifiesto.firma" << otraFirma;
    QTest::newRow("sin clave en los ajustes") << "sin clave"
                                              << "" << sinClave;
    // Uses the instalacion.ini from the source tree and expects the same answer as an empty key:
    // the settings as delivered carry no public key.
    QTest::newRow("los ajustes tal como se entregan") << "entregados"
                                                      << "" << sinClave;
    QTest::newRow("la clave solo en los ajustes del usuario") << "clave del usuario"
                                                              << "" << sinClave;
    QTest::newRow("una clave que no es una clave") << "clave mala"
                                                   << ""
                                                   << "la clave pública de esta instalación no es válida";
    QTest::newRow("un byte cambiado") << "byte"
                                      << "datos.txt"
                                      << "su contenido no coincide con el manifiesto";
    // The file blamed is the signature although the manifest was altered: the signature is checked
    // before the manifest's id is believed.
    QTest::newRow("un byte del manifiesto cambiado") << "byte del manifiesto"
                                                     << "manifiesto.firma" << otraFirma;
    QTest::newRow("el instalador cambiado") << "instalador"
                                            << "vennick-instalar"
                                            << "su contenido no coincide con el manifiesto";
    // With the 27 bytes of Datos the text expected is "mide 26 bytes y el manifiesto dice 27". The
    // reason is the size and not the content, although the hash would differ as well.
    QTest::newRow("un fichero cortado")
        << "cortado"
        << "datos.txt"
        << QStringLiteral("mide %1 bytes y el manifiesto dice %2").arg(Datos.size() - 1).arg(Datos.size());
    QTest::newRow("un fichero que falta") << "falta"
                                          << "informe.txt"
                                          << "falta";
    QTest::newRow("sin firma") << "sin firma"
                               << "manifiesto.firma"
                               << "falta";
    QTest::newRow("un fichero de más") << "de más"
                                       << "extra.txt"
                                       << "no figura en el manifiesto";
    QTest::newRow("una carpeta de más") << "carpeta de más"
                                        << "sub"
                                        << "no figura en el manifiesto";
    // The link leads to a file with the same bytes as datos.txt, so size and hash would match.
    // What is refused is the kind of entry.
    QTest::newRow("un enlace en lugar de un fichero") << "enlace"
                                                      << "datos.txt"
                                                      << "no es un fichero normal";
    QTest::newRow("un nombre con barra en el manifiesto")
        << "barra"
        << "manifiesto"
        << "«sub/x.txt» no es un nombre de fichero del paquete";
    // The name has 4 + 1,000,000 + 2 characters. The message keeps the first 100 (sub/ and 96
    // letters) and the last 100 (98 letters and .t) with an ellipsis between them, 201 in all.
    QTest::newRow("un nombre de un millón de caracteres, recortado")
        << "barra larga"
        << "manifiesto"
        << QStringLiteral("«sub/") + QString(96, u'n') + QStringLiteral("…") + QString(98, u'n')
            + QStringLiteral(".t» no es un nombre de fichero del paquete");
    // The null character must appear in the message as the visible symbol, so that the text
    // neither ends there nor hides what was wrong.
    QTest::newRow("un destino con un carácter nulo, visible")
        << "destino nulo"
        << "setup.ini"
        << QStringLiteral(
               "el destino «../a␀b.txt» de «datos.txt» no queda dentro de la carpeta de la instalación");
    QTest::newRow("un destino con ..")
        << "destino .."
        << "setup.ini"
        << "el destino «../fuera.txt» de «datos.txt» no queda dentro de la carpeta de la instalación";
    QTest::newRow("un destino absoluto")
        << "destino absoluto"
        << "setup.ini"
        << "el destino «/etc/fuera.txt» de «datos.txt» no queda dentro de la carpeta de la instalación";
    QTest::newRow("el instalador sin listar") << "programa"
                                              << "setup.ini"
                                              << "el instalador «otro-instalador» no figura en el manifiesto";
    QTest::newRow("sin ejecutable") << "sin ejecutable"
                                    << "setup.ini"
                                    << "no indica el ejecutable del programa ([inicio] ejecutable)";
    QTest::newRow("un fichero dos veces en setup.ini") << "repetido"
                                                       << "setup.ini"
                                                       << "«datos.txt» aparece dos veces en [instalar]";
    // The opposite of an unlisted file: it is present and listed with the right hash, but no line
    // of setup.ini says where it goes.
    QTest::newRow("un fichero listado que no se instala")
        << "suelto"
        << "suelto.txt"
        << "figura en el manifiesto pero setup.ini no lo instala";
    QTest::newRow("otro id") << "otro id"
                             << "manifiesto"
                             << "es de la actualización 7, no de la 8";
}

// Builds a good package, spoils one thing and sends the same folder through PrepararInstalador and
// then AceptarDescarga. The first must leave the folder in place, because the second verifies it
// again and its message is compared with the first result.
void TestPaquete::unPaqueteRechazado()
{
    QFETCH(QString, caso);
    QFETCH(QString, fichero);
    QFETCH(QString, motivo);
    const QString carpeta = hacerBueno();
    QVERIFY(!carpeta.isEmpty());
    const QString en = carpeta + u'/';
    const QString instalacion = m_carpetas->installDir();
    qint64 id = Id;
    // Signs again after the edit so that setup.ini agrees with the manifest. Without that the
    // rejection would be for changed content and the rule about its lines would not be reached. If
    // the edit fails, nothing is signed.
    auto cambiarSetup = [&](const std::function<void(QByteArray &)> &cambio) {
        return cambiarFichero(en + QStringLiteral("setup.ini"), cambio) && refirmar(carpeta, m_clave.secreta);
    };

    if (caso == u"otra clave") {
        QVERIFY(escribirClaveInstalacion(instalacion, m_otra.publica));
    } else if (caso == u"sin clave") {
        QVERIFY(escribirClaveInstalacion(instalacion, QString()));
    } else if (caso == u"entregados") {
        const QString entregado
            = qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/instalacion.ini");
        // QFile::copy refuses to overwrite, so the settings written by init() have to go first.
        QVERIFY(QFile::remove(instalacion + QStringLiteral("/instalacion.ini")));
        QVERIFY2(QFile::copy(entregado, instalacion + QStringLiteral("/instalacion.ini")),
                 qPrintable(entregado));
    } else if (caso == u"clave del usuario") {
        // The right key is written only under the user's data folder. If that file were consulted,
        // the package would verify and the test would fail.
        QVERIFY(escribirClaveInstalacion(instalacion, QString()));
        QVERIFY(escribirClaveInstalacion(m_carpetas->dataRoot() + QStringLiteral("/xel"), m_clave.publica));
    } else if (caso == u"clave mala") {
        QVERIFY(escribirClaveInstalacion(instalacion, QStringLiteral("no-es-base64")));
    } else if (caso == u"byte") {
        // Flipping 0x20 turns the o of datos into O. The length stays the same, so the hash
        // comparison has to catch it, not the size check.
        QVERIFY(cambiarFichero(en + QStringLiteral("datos.txt"),
                               [](QByteArray &b) { b[3] = char(b[3] ^ 0x20); }));
    } else if (caso == u"byte del manifiesto") {
        // The id's digit: read unsigned it would be another package's.
        QVERIFY(cambiarFichero(en + QStringLiteral("manifiesto"), [](QByteArray &b) { b[0] = '8'; }));
    } else if (caso == u"instalador") {
        // Needs an installer of more than 100 bytes. One flipped bit keeps its size, and the
        // package is not signed again, so the listed hash no longer matches.
        QVERIFY(cambiarFichero(en + QStringLiteral("vennick-instalar"),
                               [](QByteArray &b) { b[100] = char(b[100] ^ 1); }));
    } else if (caso == u"cortado") {
        QVERIFY(cambiarFichero(en + QStringLiteral("datos.txt"), [](QByteArray &b) { b.chop(1); }));
    } else if (caso == u"falta") {
        QVERIFY(QFile::remove(en + QStringLiteral("informe.txt")));
    } else if (caso == u"sin firma") {
        QVERIFY(QFile::remove(en + QStringLiteral("manifiesto.firma")));
    } else if (caso == u"de más") {
        QVERIFY(testsupport::writeTestFile(en + QStringLiteral("extra.txt"), "x"));
    } else if (caso == u"carpeta de más") {
        QVERIFY(QDir().mkdir(en + QStringLiteral("sub")));
    } else if (caso == u"enlace") {
        QVERIFY(testsupport::writeTestFile(m_carpetas->root() + QStringLiteral("/igual.txt"), Datos));
        QVERIFY(QFile::remove(en + QStringLiteral("datos.txt")));
        QVERIFY(
            QFile::link(m_carpetas->root() + QStringLiteral("/igual.txt"), en + QStringLiteral("datos.txt")));
    } else if (caso == u"barra") {
        // The file exists and is listed with its true size and hash, then signed, which leaves the
        // slash in the name as the reason to refuse it.
        QVERIFY(testsupport::writeTestFile(en + QStringLiteral("sub/x.txt"), "x"));
        QVERIFY(refirmar(carpeta, m_clave.secreta, [](Manifiesto &m) {
            m.ficheros.append({ QStringLiteral("sub/x.txt"), 1, common::sha256("x") });
        }));
    } else if (caso == u"barra larga") {
        // No such file is created: the name is far beyond what a file system takes, and it must be
        // refused as a name before any lookup.
        QVERIFY(refirmar(carpeta, m_clave.secreta, [](Manifiesto &m) {
            m.ficheros.append({ QStringLiteral("sub/") + QString(1000000, u'n') + QStringLiteral(".t"), 1,
                                common::sha256("x") });
        }));
    } else if (caso == u"destino nulo") {
        // The length 11 is given because the text holds a null character; without it the array
        // would end after "=../a". It counts the equals sign, the null and the nine other
        // characters.
        QVERIFY(cambiarSetup(
            [](QByteArray &b) { b.replace("=datos/datos.txt", QByteArray("=../a\0b.txt", 11)); }));
    } else if (caso == u"destino ..") {
        // The search text starts with the equals sign, so the destination changes and the file
        // name to its left stays.
        QVERIFY(cambiarSetup([](QByteArray &b) { b.replace("=datos/datos.txt", "=../fuera.txt"); }));
    } else if (caso == u"destino absoluto") {
        QVERIFY(cambiarSetup([](QByteArray &b) { b.replace("=datos/datos.txt", "=/etc/fuera.txt"); }));
    } else if (caso == u"programa") {
        QVERIFY(cambiarSetup(
            [](QByteArray &b) { b.replace("programa=vennick-instalar", "programa=otro-instalador"); }));
    } else if (caso == u"sin ejecutable") {
        QVERIFY(cambiarSetup([](QByteArray &b) { b.replace("ejecutable=halvex\n", ""); }));
    } else if (caso == u"repetido") {
        // Appending at the end works because [instalar] is the last section the tool writes.
        QVERIFY(cambiarSetup([](QByteArray &b) { b.append("datos.txt=otra/ruta.txt\n"); }));
    } else if (caso == u"suelto") {
        QVERIFY(testsupport::writeTestFile(en + QStringLiteral("suelto.txt"), "x"));
        QVERIFY(refirmar(carpeta, m_clave.secreta, [](Manifiesto &m) {
            m.ficheros.append({ QStringLiteral("suelto.txt"), 1, common::sha256("x") });
        }));
    } else if (caso == u"otro id") {
        // The package remains that of update 7 and intact; the caller asks for 8.
        id = Id + 1;
    }

    // Read back from the settings rather than taken from m_clave, so the cases that change the key
    // go through the same lookup as a real installation.
    const QString clave = clavePublicaInstalacion(instalacion);
    const ResultadoVerificacion verificado = PrepararInstalador(carpeta, id, clave);
    QVERIFY(!verificado);
    QCOMPARE(verificado.fichero, fichero);
    QCOMPARE(verificado.motivo, motivo);
    // A rejected package must not keep an execute bit, whichever check refused it.
    QCOMPARE(ejecutables(carpeta), QStringList());

    // The bad download's road: the message, the folder gone, nothing to start.
    common::ScopedMessageRecorder mensajes;
    QCOMPARE(AceptarDescarga(carpeta, id, clave), QString());
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().text, textoDescargaNoValida(verificado.texto()));
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
    QVERIFY(!QFileInfo::exists(carpeta));
    // Deleting the package must stay inside its folder; the sources it was made from remain.
    QVERIFY(QFileInfo::exists(m_fuentes + QStringLiteral("/datos.txt")));
    // The folder held a link to this file. Its survival shows that the deletion removed the link
    // and did not follow it.
    if (caso == u"enlace")
        QVERIFY(QFileInfo::exists(m_carpetas->root() + QStringLiteral("/igual.txt")));
}

// The statuses fall into two groups: 2 for arguments that cannot be accepted, 1 for files or
// folders found in a wrong state. The column texto is a fragment searched for in the error output,
// not the whole message.
void TestPaquete::elEmpaquetadorRechaza_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("texto");
    QTest::newRow("un destino con ..")
        << "destino .." << 2 << "no queda dentro de la carpeta de la instalación";
    QTest::newRow("un destino con carpeta oculta")
        << "oculta" << 2 << "no queda dentro de la carpeta de la instalación";
    QTest::newRow("un nombre reservado")
        << "reservado" << 2 << "no puede ser el nombre de un fichero del paquete";
    QTest::newRow("dos ficheros del mismo nombre")
        << "mismo nombre" << 2 << "dos ficheros se llaman «datos.txt»";
    QTest::newRow("un destino repetido") << "destino repetido" << 2 << "aparece dos veces";
    QTest::newRow("un id que no es un número") << "id" << 2 << "no es un número de actualización";
    QTest::newRow("sin ejecutable") << "sin ejecutable" << 2 << "falta --ejecutable";
    QTest::newRow("sin ficheros") << "sin ficheros" << 2 << "argumentos no válidos";
    QTest::newRow("una carpeta con ficheros") << "carpeta llena" << 1 << "ya existe y no está vacía";
    QTest::newRow("una clave que otros leen") << "clave abierta" << 1 << "debe tener el modo 0600";
    QTest::newRow("una clave estropeada") << "clave estropeada" << 1 << "no es un fichero de clave";
    QTest::newRow("sin instalador") << "sin instalador" << 1 << "no se encuentra el instalador";
}

// Starts from the arguments of a valid run and lets each case change one of them, so that the
// refusal can be put down to that change. The tool runs once, with the command line put together
// at the end.
void TestPaquete::elEmpaquetadorRechaza()
{
    QFETCH(QString, caso);
    QFETCH(int, estado);
    QFETCH(QString, texto);
    const QString carpeta = m_carpetas->root() + QStringLiteral("/paquete/7");
    QString clave = m_clave.fichero;
    QString id = QStringLiteral("7");
    QString instaladorUsado = instalador();
    QStringList ficheros { m_fuentes + QStringLiteral("/datos.txt=datos/datos.txt"),
                           m_fuentes + QStringLiteral("/halvex=halvex") };
    QStringList extra { QStringLiteral("--ejecutable"), QStringLiteral("halvex") };

    if (caso == u"destino ..") {
        // One step down and two up ends beside the installation folder, not in it: a check of just
        // the first component would miss it.
        ficheros << m_fuentes + QStringLiteral("/informe.txt=informes/../../fuera.txt");
    } else if (caso == u"oculta") {
        ficheros << m_fuentes + QStringLiteral("/informe.txt=.oculta/informe.txt");
    } else if (caso == u"reservado") {
        QVERIFY(testsupport::writeTestFile(m_fuentes + QStringLiteral("/otro/manifiesto"), "x"));
        ficheros << m_fuentes + QStringLiteral("/otro/manifiesto=manifiesto");
    } else if (caso == u"mismo nombre") {
        // The destinations differ, yet both files would be datos.txt in the flat package folder.
        QVERIFY(testsupport::writeTestFile(m_fuentes + QStringLiteral("/otro/datos.txt"), "x"));
        ficheros << m_fuentes + QStringLiteral("/otro/datos.txt=otros/datos.txt");
    } else if (caso == u"destino repetido") {
        ficheros << m_fuentes + QStringLiteral("/informe.txt=datos/datos.txt");
    } else if (caso == u"id") {
        id = QStringLiteral("7a");
    } else if (caso == u"sin ejecutable") {
        extra.clear();
    } else if (caso == u"sin ficheros") {
        ficheros.clear();
    } else if (caso == u"carpeta llena") {
        QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("/antiguo.txt"), "x"));
    } else if (caso == u"clave abierta" || caso == u"clave estropeada") {
        clave = m_carpetas->root() + QStringLiteral("/copia.clave");
        QByteArray bytes = testsupport::readTestFile(m_clave.fichero);
        // Replaces one character by a different one whatever it was: an A becomes B, anything else
        // becomes A. The length is unchanged.
        if (caso == u"clave estropeada")
            bytes[20] = bytes[20] == 'A' ? 'B' : 'A';
        QVERIFY(testsupport::writeTestFile(clave, bytes));
        // The open key gets 0604 with its content intact, the spoilt one a proper 0600. Each copy
        // thus fails one of the two checks on the key and passes the other.
        QFile::setPermissions(clave,
                              caso == u"clave abierta"
                                  ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                  : QFile::ReadOwner | QFile::WriteOwner);
    } else if (caso == u"sin instalador") {
        instaladorUsado = m_carpetas->root() + QStringLiteral("/no-hay");
    }

    QStringList argumentos { QStringLiteral("--paquete"),    carpeta,
                             QStringLiteral("--id"),         id,
                             QStringLiteral("--clave"),      clave,
                             QStringLiteral("--instalador"), instaladorUsado };
    argumentos << extra;
    // The option is repeated before every value. With an empty list it does not appear at all,
    // which is the case without files.
    for (const QString &f : std::as_const(ficheros))
        argumentos << QStringLiteral("--instalar") << f;
    const Salida salida = ejecutar(empaquetador(), argumentos);
    QCOMPARE(salida.estado, estado);
    QVERIFY2(salida.errores.contains(texto), qPrintable(salida.errores));
    // A refused run may not touch a folder that already had content; in the other cases it may
    // leave an empty folder at most, not a half-made package.
    if (caso == u"carpeta llena")
        QCOMPARE(QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList { QStringLiteral("antiguo.txt") });
    else
        QVERIFY2(!QFileInfo::exists(carpeta) || QDir(carpeta).isEmpty(), qPrintable(carpeta));
}

// The two formats read back what they write, and refuse what they do not.
void TestPaquete::elManifiestoYSetup_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<bool>("esManifiesto");
    QTest::addColumn<QString>("motivo");
    // Has the 64 lowercase hex digits of a SHA-256 hash and is valid in form, so each row that
    // uses it fails for its own defect.
    const QByteArray hash(64, 'a');
    QTest::newRow("manifiesto sin fin de línea")
        << QByteArray("7\n" + hash + " 3 a") << true << "su última línea no termina";
    QTest::newRow("manifiesto con hash en mayúsculas")
        << QByteArray("7\n" + hash.toUpper() + " 3 a\n") << true << "la línea 2 no es válida";
    QTest::newRow("manifiesto con un id negativo")
        << QByteArray("-7\n") << true << "la primera línea no es un número de actualización";
    QTest::newRow("manifiesto que no es UTF-8")
        << QByteArray("7\n" + hash + " 3 \xff\n") << true << "no es texto UTF-8";
    QTest::newRow("manifiesto con una línea en blanco")
        << QByteArray("7\n\n") << true << "la línea 2 no es válida";
    QTest::newRow("setup con programa dos veces") << QByteArray("[inicio]\nprograma=a\nprograma=b\n") << false
                                                  << "«programa» aparece dos veces en [inicio]";
    QTest::newRow("setup con una sección sin cerrar")
        << QByteArray("[inicio\nprograma=a\n") << false << "la línea 1 no es válida";
}

// The first half is driven by the row, through one parser or the other. The round trips below do
// not depend on it and run again with each row.
void TestPaquete::elManifiestoYSetup()
{
    QFETCH(QByteArray, texto);
    QFETCH(bool, esManifiesto);
    QFETCH(QString, motivo);
    QString leido;
    if (esManifiesto)
        QVERIFY(!leerManifiesto(texto, &leido));
    else
        QVERIFY(!leerSetup(texto, &leido));
    QCOMPARE(leido, motivo);

    // What the tool writes reads back the same, names with blanks and accents too.
    Manifiesto manifiesto { 12, { { QStringLiteral("año 2024.txt"), 5, common::sha256("x") } } };
    const auto releido = leerManifiesto(textoManifiesto(manifiesto));
    QVERIFY(releido);
    QCOMPARE(releido->id, qint64(12));
    QCOMPARE(releido->ficheros.at(0).nombre, manifiesto.ficheros.at(0).nombre);
    QCOMPARE(releido->ficheros.at(0).sha256, manifiesto.ficheros.at(0).sha256);
    // The destination itself holds an equals sign, so a line must be split at the first one: "año
    // 2024.txt" on the left and "datos/año=2024.txt" on the right.
    SetupPaquete setup { QStringLiteral("vennick-instalar"),
                         QStringLiteral("halvex"),
                         { { QStringLiteral("año 2024.txt"), QStringLiteral("datos/año=2024.txt") } } };
    // Adds a UTF-8 byte order mark and Windows line ends, which the tool does not write, to check
    // that a file saved by another editor still reads the same.
    const auto setupLeido = leerSetup("\xef\xbb\xbf" + textoSetup(setup).replace('\n', "\r\n"));
    QVERIFY(setupLeido);
    QCOMPARE(setupLeido->programa, setup.programa);
    QCOMPARE(setupLeido->instalar.at(0).destino, setup.instalar.at(0).destino);
}

VENNICK_TEST_MAIN(TestPaquete)
#include "tst_paquete.moc"
