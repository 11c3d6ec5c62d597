/*
 * Runs Instalar() on a real folder tree and checks its result, the messages it shows and what is
 * left on disk. init() builds a fresh installation and a package made with the key that
 * installation holds. Each test then changes one thing, such as a destination, the lock, the
 * package or the options, and calls Instalar(). Most compare a snapshot from before the call with
 * one from after it, and sinRestos() looks for leftovers. The callbacks in Opciones let a test act
 * or listen in the middle of a run. Some tests also start other processes, to read the files
 * meanwhile, to hold the lock or to try the built installer.
 */
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/instalador.h"
#include "programs/vennickupdate/paquete.h"
#include "programs/vennickupdate/tests/paquetesprueba.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vennickupdate;
using namespace vennickupdate::instalador;
using namespace paquetesprueba;

namespace {

// The four texts all differ, so a single read of either file tells which version it came from.
const QByteArray ViejoA = QByteArrayLiteral("a viejo\n");
const QByteArray ViejoB = QByteArrayLiteral("b viejo\n");
const QByteArray NuevoA = QByteArrayLiteral("a nuevo, algo más largo\n");
const QByteArray NuevoB = QByteArrayLiteral("b nuevo, algo más largo\n");
// Split in two because a hex escape takes every hex digit that follows: in one piece, the E of ELF
// would be read as part of the escape.
const QByteArray EjecutableNuevo = QByteArrayLiteral("\x7f"
                                                     "ELF nuevo");
// Names the package folder and goes into its manifest. The rows for packages that are not valid
// spell out 7 in a path and in a message, so they have to change with it.
constexpr qint64 Id = 7;

// The chmod after the write gives exactly the asked mode, whatever the umask. Callers pass paths
// whose folders may not exist yet and count on writeTestFile to make them. False if either step
// fails.
bool escribir(const QString &ruta, const QByteArray &bytes, int permisos = 0644)
{
    return testsupport::writeTestFile(ruta, bytes)
        && ::chmod(QFile::encodeName(ruta).constData(), mode_t(permisos)) == 0;
}

// The sentence that closes most messages of a run that changed nothing. Those for a parent without
// permission and for an installation folder that does not exist do not carry it.
QString quedaComoEstaba()
{
    return QStringLiteral("La instalación se ha dejado como estaba.");
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. init() and cleanup() run around every data row, not just every test,
// so no row sees what another one did to the disk.
class TestInstalador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void instalaUnPaqueteBueno_data();
    void instalaUnPaqueteBueno();
    void unaEscrituraFallidaNoCambiaNada_data();
    void unaEscrituraFallidaNoCambiaNada();
    void unaComprobacionFallidaRestaura_data();
    void unaComprobacionFallidaRestaura();
    void elPadreSinPermisoNoCambiaNada();
    void unSegundoInstaladorEspera_data();
    void unSegundoInstaladorEspera();
    void unInstaladorPausadoConservaSuBloqueo_data();
    void unInstaladorPausadoConservaSuBloqueo();
    void unBloqueoIlegible_data();
    void unBloqueoIlegible();
    void unBloqueoQueNoEsFichero_data();
    void unBloqueoQueNoEsFichero();
    void unPaqueteNoValidoNoCambiaNada_data();
    void unPaqueteNoValidoNoCambiaNada();
    void unValorLargoSeRecortaEnElMensaje();
    void losArgumentos_data();
    void losArgumentos();
    void elProgramaConstruido();

private:
    Opciones opciones();
    // Nothing of the run is left beside the installation.
    void sinRestos();

    // Holds the key's files for the whole run, apart from m_carpetas, which is thrown away after
    // each row.
    std::unique_ptr<testsupport::ScratchFolders> m_claves;
    Clave m_clave;
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    QString m_instalacion;
    QString m_paquete;
    // One entry, "folder|file", for each time Instalar() asked whether a version note can be read.
    // An empty list shows that the run ended before that check.
    QStringList m_notasPedidas;
};

// One key serves all rows. If making it fails, Qt Test skips the tests instead of running them
// without a key.
void TestInstalador::initTestCase()
{
    m_claves = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("claves"));
    auto clave = claveNueva(m_claves->root() + QStringLiteral("/buena.clave"));
    QVERIFY(clave);
    m_clave = *clave;
}

void TestInstalador::cleanupTestCase()
{
    m_claves.reset();
}

// An installation of halvex with two files that the package changes, files
// it leaves alone, a link and an empty folder; the package as downloaded.
void TestInstalador::init()
{
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    m_instalacion = m_carpetas->installDir() + QStringLiteral("/vennick");
    const QString en = m_instalacion + u'/';
    // The package is checked with the public key kept in the installation. Tests that write an
    // empty one over it get PaqueteNoValido.
    QVERIFY(escribirClaveInstalacion(m_instalacion, m_clave.publica));
    QVERIFY(escribir(en + QStringLiteral("halvex"),
                     "\x7f"
                     "ELF viejo",
                     0755));
    QVERIFY(escribir(en + QStringLiteral("datos/a.txt"), ViejoA));
    QVERIFY(escribir(en + QStringLiteral("datos/b.txt"), ViejoB));
    // A mode unlike that of the other files, so a run that resets the modes of files it should
    // leave alone shows up in the snapshots.
    QVERIFY(escribir(en + QStringLiteral("otro.txt"), "sin cambios\n", 0600));
    // The target is relative, so the link points to the otro.txt beside it even when the whole
    // tree is copied or renamed.
    QVERIFY(QFile::link(QStringLiteral("otro.txt"), en + QStringLiteral("enlace")));
    QVERIFY(QDir().mkpath(en + QStringLiteral("vacia")));
    // Gives the program's public name, which the success message shows. The version note is asked
    // for under the plain name, halvex.
    QVERIFY(escribir(en + QStringLiteral("vennickupdate/halvex/vennickupdate.ini"),
                     "[config]\nNombrePublicoPrograma=Halvex Estrategia\nini=halvex.ini\n"));

    const QString fuentes = m_carpetas->root() + QStringLiteral("/fuentes/");
    QVERIFY(escribir(fuentes + QStringLiteral("a.txt"), NuevoA));
    QVERIFY(escribir(fuentes + QStringLiteral("b.txt"), NuevoB));
    QVERIFY(escribir(fuentes + QStringLiteral("c.txt"), "c nuevo\n"));
    // Neither this file nor the script is executable here (0600 and 0644), yet both must be 0755
    // once installed.
    QVERIFY(escribir(fuentes + QStringLiteral("halvex"), EjecutableNuevo, 0600));
    QVERIFY(escribir(fuentes + QStringLiteral("script"), "#!/bin/sh\nexit 0\n"));
    // The last part of the path has to be the update's number: a folder named otherwise, or with
    // another number, is refused.
    m_paquete
        = m_carpetas->dataRoot() + QStringLiteral("/halvex/vennickupdate/update/") + QString::number(Id);
    // Each pair is a source file and its destination inside the installation. Three destinations
    // exist already, while c.txt and the script need folders that do not: nueva/carpeta and bin.
    const Salida salida
        = hacerPaquete(m_paquete, Id, m_clave, QStringLiteral("halvex"),
                       { { fuentes + QStringLiteral("a.txt"), QStringLiteral("datos/a.txt") },
                         { fuentes + QStringLiteral("b.txt"), QStringLiteral("datos/b.txt") },
                         { fuentes + QStringLiteral("c.txt"), QStringLiteral("nueva/carpeta/c.txt") },
                         { fuentes + QStringLiteral("halvex"), QStringLiteral("halvex") },
                         { fuentes + QStringLiteral("script"), QStringLiteral("bin/script") } });
    QVERIFY2(salida.estado == 0, qPrintable(salida.errores));
    // The test object lives on from row to row, so without this the notes asked for in one row
    // would be counted in the next.
    m_notasPedidas.clear();
}

void TestInstalador::cleanup()
{
    m_carpetas.reset();
}

// The options each test starts from. Tests with a local variable of the same name must call it as
// this->opciones(), since the local hides the method.
Opciones TestInstalador::opciones()
{
    Opciones opciones;
    // Short, so that a run that finds the lock held gives up quickly. Tests that measure the wait
    // or need a longer one set their own.
    opciones.esperaBloqueoMs = 300;
    // Stands in for reading the note from the executable, which here is only a few bytes of text.
    // It says yes to everything and records what was asked.
    opciones.notaVersionLegible = [this](const QString &carpeta, const QString &fichero) {
        m_notasPedidas << carpeta + u'|' + fichero;
        return true;
    };
    return opciones;
}

// The first two checks name the known leftovers; the listing, hidden entries included, catches one
// under any other name. A failed check returns from this helper only: Qt Test records the failure,
// but the calling test goes on.
void TestInstalador::sinRestos()
{
    QVERIFY(!QFileInfo::exists(rutaPreparacion(m_instalacion)));
    QVERIFY(!QFileInfo::exists(rutaBloqueo(m_instalacion)));
    QCOMPARE(QDir(m_carpetas->installDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("vennick") });
}

// Both ways of putting the new tree in place must pass the same checks, except that only the
// atomic one must never leave the folder missing.
void TestInstalador::instalaUnPaqueteBueno_data()
{
    QTest::addColumn<bool>("atomico");
    QTest::newRow("intercambio atómico") << true;
    QTest::newRow("dos renombrados") << false;
}

// Installed; a program reading the two changed files meanwhile sees the old
// pair or the new one, never one of each.
void TestInstalador::instalaUnPaqueteBueno()
{
    QFETCH(bool, atomico);
    const QMap<QString, QString> antes = instantanea(m_instalacion);

    // The reader gets the folder, the two paths inside it and the old and new contents of each, so
    // it can sort what it reads into old pair, new pair or a mix.
    QProcess lector;
    lector.start(QStringLiteral(VENNICK_LECTOR_PARES),
                 { m_instalacion, QStringLiteral("datos/a.txt"), QStringLiteral("datos/b.txt"),
                   QString::fromUtf8(ViejoA), QString::fromUtf8(ViejoB), QString::fromUtf8(NuevoA),
                   QString::fromUtf8(NuevoB) });
    QVERIFY(lector.waitForStarted());
    // A failed check returns from the test at once; the guard ends the reader then too. Once the
    // reader has finished by itself, the kill does nothing.
    auto cerrarLector = qScopeGuard([&] {
        lector.kill();
        lector.waitForFinished();
    });
    QByteArray visto;
    // Output may arrive in pieces, so it is gathered in visto and searched as a whole, for up to
    // 100 waits of 100 ms, about ten seconds. Nothing is dropped from visto, as the counts are
    // looked for in it at the end.
    auto esperarLinea = [&](const QByteArray &linea) {
        for (int i = 0; i < 100 && !visto.contains(linea); ++i) {
            lector.waitForReadyRead(100);
            visto += lector.readAllStandardOutput();
        }
        return visto.contains(linea);
    };
    // The installation starts only after the reader has seen the old pair. Otherwise it could be
    // over before the first read, and the test would prove nothing about what is seen meanwhile.
    QVERIFY(esperarLinea("viejo\n"));

    Opciones opciones = this->opciones();
    opciones.intercambioAtomico = atomico;
    // Time for the reader at every step, so a step that showed a half-made
    // tree would be seen.
    opciones.alPasar = [](Etapa) {
        QThread::msleep(20);
    };
    // Every long step is heard, in order, until the end: the check of the
    // package up to all its bytes, the installation up to its last file.
    QStringList pasos;
    // The totals are only known from the reports. The -1 cannot equal the count of bytes checked,
    // so a run that never reports the check fails.
    qint64 comprobados = 0;
    qint64 totalPaquete = -1;
    qint64 escritos = 0;
    qint64 aEscribir = 0;
    // Repeated reports of one step are folded into a single entry of pasos, so a step that came
    // back after another would appear twice and fail the comparison. Of the counts only the last
    // report stays, which must be the complete one. Reports of the installation without a positive
    // total are passed over.
    opciones.avance = [&](const QString &paso, qint64 hechos, qint64 total) {
        if (pasos.isEmpty() || pasos.constLast() != paso)
            pasos << paso;
        if (paso == vennickupdate::instalador::PasoComprobando) {
            comprobados = hechos;
            totalPaquete = total;
        } else if (paso == vennickupdate::instalador::PasoInstalando && total > 0) {
            escritos = hechos;
            aEscribir = total;
        }
    };
    common::ScopedMessageRecorder mensajes;
    QCOMPARE(Instalar({ m_instalacion, m_paquete }, opciones), Resultado::Instalada);
    QCOMPARE(pasos, (QStringList { vennickupdate::instalador::PasoComprobando.toString(),
                                   vennickupdate::instalador::PasoInstalando.toString(),
                                   vennickupdate::instalador::PasoComprobandoInstalacion.toString() }));
    QVERIFY(totalPaquete > 0);
    QCOMPARE(comprobados, totalPaquete);
    // Both counts start at 0, so without this check a run that reported no files at all would pass
    // the comparison below.
    QVERIFY(aEscribir > 0);
    QCOMPARE(escritos, aEscribir);

    // The reader must also see the new pair, so its reads are known to span the whole change.
    QVERIFY(esperarLinea("nuevo\n"));
    // Closing its input is what tells the reader to stop and print its counts; the wait for its
    // end comes after, and then the last of its output is read.
    lector.closeWriteChannel();
    QVERIFY(lector.waitForFinished(5000));
    visto += lector.readAllStandardOutput();
    const QRegularExpressionMatch cuentas
        = QRegularExpression(
              QStringLiteral("viejo=(\\d+) nuevo=(\\d+) mezcla=(\\d+) ausente=(\\d+) sincarpeta=(\\d+)"))
              .match(QString::fromUtf8(visto));
    QVERIFY2(cuentas.hasMatch(), visto.constData());
    // Capture 3 is the number of mixed pairs, 5 the times the folder was missing. With "viejo=40
    // nuevo=3 mezcla=0 ausente=0 sincarpeta=2" the row with two renames passes, since the folder
    // is gone for a moment between them, and the atomic row fails at the next check.
    QCOMPARE(cuentas.captured(3).toInt(), 0);
    if (atomico)
        QCOMPARE(cuentas.captured(5).toInt(), 0);

    QCOMPARE(mensajes.texts(), QStringList { textoInstalada(QStringLiteral("Halvex Estrategia")) });
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Information);
    // Asked exactly once, and of the installation's own path, not of the staging copy: the note is
    // checked where the new tree will be used.
    QCOMPARE(m_notasPedidas, QStringList { m_instalacion + QStringLiteral("|halvex") });

    const QString en = m_instalacion + u'/';
    QCOMPARE(testsupport::readTestFile(en + QStringLiteral("datos/a.txt")), NuevoA);
    QCOMPARE(testsupport::readTestFile(en + QStringLiteral("datos/b.txt")), NuevoB);
    QCOMPARE(testsupport::readTestFile(en + QStringLiteral("nueva/carpeta/c.txt")), QByteArray("c nuevo\n"));
    QCOMPARE(testsupport::readTestFile(en + QStringLiteral("halvex")), EjecutableNuevo);
    QCOMPARE(modo(en + QStringLiteral("halvex")), 0755);
    QCOMPARE(modo(en + QStringLiteral("bin/script")), 0755);
    QCOMPARE(modo(en + QStringLiteral("datos/a.txt")), 0644);
    QCOMPARE(modo(en + QStringLiteral("nueva/carpeta")), 0755);
    // What the package does not touch stays as it was: contents, modes, times, the link.
    const QMap<QString, QString> despues = instantanea(m_instalacion);
    for (const QString &igual :
         { QStringLiteral("otro.txt"), QStringLiteral("enlace"), QStringLiteral("vacia"),
           QStringLiteral("instalacion.ini"), QStringLiteral("vennickupdate/halvex/vennickupdate.ini") })
        QCOMPARE(despues.value(igual), antes.value(igual));
    QCOMPARE(QFileInfo(en + QStringLiteral("enlace")).symLinkTarget(), en + QStringLiteral("otro.txt"));
    // Only a successful run uses up the package; the failing ones below leave it in place.
    QVERIFY(!QFileInfo::exists(m_paquete));
    sinRestos();
}

// "caso" picks what is put in the way; "que" is the exact reason the message must give.
void TestInstalador::unaEscrituraFallidaNoCambiaNada_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("que");
    QTest::newRow("una carpeta en el destino")
        << "carpeta"
        << "no se puede escribir «datos/b.txt»: es una carpeta en la instalación";
    QTest::newRow("un enlace en el camino")
        << "enlace"
        << "no se puede escribir «nueva/carpeta/c.txt»: «nueva» no es una carpeta";
    QTest::newRow("una carpeta sin permiso de escritura")
        << "sin permiso"
        << "no se puede escribir «nueva/carpeta/c.txt» (permiso denegado)";
}

// A destination that cannot be written, after others were: the
// installation stays identical, file by file.
void TestInstalador::unaEscrituraFallidaNoCambiaNada()
{
    QFETCH(QString, caso);
    QFETCH(QString, que);
    const QString en = m_instalacion + u'/';
    // Target of the link in the second case. It has to end empty: a file here would mean that the
    // installer followed the link out of the installation.
    const QString fuera = m_carpetas->root() + QStringLiteral("/fuera");
    QVERIFY(QDir().mkpath(fuera));
    std::unique_ptr<CarpetaSinEscritura> sinEscritura;
    if (caso == u"carpeta") {
        // The file goes first because a folder must take its name, with something inside.
        QVERIFY(QFile::remove(en + QStringLiteral("datos/b.txt")));
        QVERIFY(escribir(en + QStringLiteral("datos/b.txt/dentro.txt"), "x"));
    } else if (caso == u"enlace") {
        QVERIFY(QFile::link(fuera, en + QStringLiteral("nueva")));
    } else {
        if (::geteuid() == 0)
            QSKIP("root writes into a folder without write permission, and the copy would not keep it "
                  "immutable");
        // The folder already exists but takes no new files, so c.txt cannot be written there
        // although the folders above it are writable.
        QVERIFY(QDir().mkpath(en + QStringLiteral("nueva/carpeta")));
        QVERIFY(::chmod(QFile::encodeName(en + QStringLiteral("nueva/carpeta")).constData(), 0555) == 0);
    }
    // Runs however the test ends. In the other two cases there is no such folder, so the chmod
    // fails and changes nothing.
    auto abrir = qScopeGuard(
        [&] { ::chmod(QFile::encodeName(en + QStringLiteral("nueva/carpeta")).constData(), 0755); });
    // Taken after the obstacle is in place, since the obstacle too must still be there afterwards.
    const QMap<QString, QString> antes = instantanea(m_instalacion);
    const QMap<QString, QString> paqueteAntes = instantanea(m_paquete);

    common::ScopedMessageRecorder mensajes;
    QCOMPARE(Instalar({ m_instalacion, m_paquete }, opciones()), Resultado::NoInstalada);
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("No se ha podido instalar la actualización: ") + que
                           + QStringLiteral(". ") + quedaComoEstaba() });
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
    QCOMPARE(instantanea(m_instalacion), antes);
    QCOMPARE(instantanea(m_paquete), paqueteAntes);
    QCOMPARE(QDir(fuera).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The run stopped before the new tree was put in place, so nobody asked for its version note.
    QCOMPARE(m_notasPedidas, QStringList());
    sinRestos();
}

// The failed note is tried with both ways of swapping, because each has its own way back to the
// old tree.
void TestInstalador::unaComprobacionFallidaRestaura_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("atomico");
    QTest::addColumn<QString>("que");
    const QString sinNota = QStringLiteral("no se puede leer la nota de versión de «halvex»");
    QTest::newRow("sin nota de versión") << "nota" << true << sinNota;
    QTest::newRow("sin nota de versión, dos renombrados") << "nota" << false << sinNota;
    QTest::newRow("un fichero cambiado tras el intercambio")
        << "cambiado" << true << "«datos/a.txt» no coincide con el paquete";
}

// The new tree fails its check: the old one is put back as it was.
void TestInstalador::unaComprobacionFallidaRestaura()
{
    QFETCH(QString, caso);
    QFETCH(bool, atomico);
    QFETCH(QString, que);
    const QMap<QString, QString> antes = instantanea(m_instalacion);
    Opciones opciones = this->opciones();
    opciones.intercambioAtomico = atomico;
    if (caso == u"nota") {
        // Replaces the answer from opciones() but still records the question, so the test can tell
        // that the refusal came from here.
        opciones.notaVersionLegible = [this](const QString &carpeta, const QString &fichero) {
            m_notasPedidas << carpeta + u'|' + fichero;
            return false;
        };
    } else {
        // At this stage the installation's path already leads to the new tree, so the write spoils
        // the new a.txt and not the old one. The check that follows must notice it and bring back
        // "a viejo".
        opciones.alPasar = [this](Etapa etapa) {
            if (etapa == Etapa::Intercambiada)
                escribir(m_instalacion + QStringLiteral("/datos/a.txt"), "estropeado");
        };
    }

    common::ScopedMessageRecorder mensajes;
    QCOMPARE(Instalar({ m_instalacion, m_paquete }, opciones), Resultado::Restaurada);
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("La actualización instalada no ha superado la comprobación (") + que
                           + QStringLiteral("): se ha restaurado la instalación anterior. ")
                           + quedaComoEstaba() });
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
    // The snapshot covers modes and times as well as contents, so writing the old texts again
    // would not be enough.
    QCOMPARE(instantanea(m_instalacion), antes);
    if (caso == u"nota")
        QCOMPARE(m_notasPedidas, QStringList { m_instalacion + QStringLiteral("|halvex") });
    QVERIFY(QFileInfo::exists(m_paquete));
    sinRestos();
}

// The installation itself stays writable. That its parent takes no new entries is reason enough
// for SinPermiso, as the run works beside the installation.
void TestInstalador::elPadreSinPermisoNoCambiaNada()
{
    const QMap<QString, QString> antes = instantanea(m_instalacion);
    CarpetaSinEscritura padre(m_carpetas->installDir());
    if (!padre.ok())
        QSKIP("the installation's parent could not be made read-only here");
    common::ScopedMessageRecorder mensajes;
    QCOMPARE(Instalar({ m_instalacion, m_paquete }, opciones()), Resultado::SinPermiso);
    QCOMPARE(mensajes.texts(), QStringList { textoSinPermiso(m_instalacion) });
    // The check above uses the program's own function for the text; this one fixes the wording
    // itself, so a change in that function is noticed.
    QCOMPARE(mensajes.texts().first(),
             QStringLiteral("No tiene permiso para actualizar la instalación en «") + m_instalacion
                 + QStringLiteral("». Un administrador debe instalar esta actualización."));
    QCOMPARE(instantanea(m_instalacion), antes);
    QVERIFY(QFileInfo::exists(m_paquete));
    sinRestos();
}

void TestInstalador::unSegundoInstaladorEspera_data()
{
    QTest::addColumn<bool>("libera");
    QTest::newRow("el primero sigue: se rechaza") << false;
    QTest::newRow("el primero termina durante la espera: se instala") << true;
}

void TestInstalador::unSegundoInstaladorEspera()
{
    QFETCH(bool, libera);
    const QMap<QString, QString> antes = instantanea(m_instalacion);
    // A lock object of its own, taken without waiting, plays the first installer. The lock lies
    // outside the installation, so it does not disturb the snapshot taken just before.
    QLockFile primero(rutaBloqueo(m_instalacion));
    QVERIFY(primero.tryLock(0));
    Opciones opciones = this->opciones();
    std::thread liberar;
    if (libera) {
        // Far longer than the 200 ms after which the lock is let go, so the run gets it while
        // still waiting.
        opciones.esperaBloqueoMs = 10000;
        liberar = std::thread([&primero] {
            QThread::msleep(200);
            primero.unlock();
        });
    }
    common::ScopedMessageRecorder mensajes;
    const Resultado resultado = Instalar({ m_instalacion, m_paquete }, opciones);
    // Joined before any check: a failed check returns from the test, and destroying a thread that
    // is still joinable ends the whole program. The thread also uses primero, which must outlive
    // it.
    if (liberar.joinable())
        liberar.join();
    if (libera) {
        QCOMPARE(resultado, Resultado::Instalada);
        QCOMPARE(testsupport::readTestFile(m_instalacion + QStringLiteral("/datos/a.txt")), NuevoA);
        sinRestos();
        return;
    }
    QCOMPARE(resultado, Resultado::Ocupada);
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("Ya se está instalando otra actualización en «") + m_instalacion
                           + QStringLiteral("». No se ha instalado nada. ") + quedaComoEstaba() });
    QCOMPARE(instantanea(m_instalacion), antes);
    // The refused run must leave the other's lock alone and make no staging copy. sinRestos() does
    // not fit here, as the lock is rightly still there.
    QVERIFY(QFileInfo::exists(rutaBloqueo(m_instalacion)));
    QVERIFY(!QFileInfo::exists(rutaPreparacion(m_instalacion)));
}

void TestInstalador::unInstaladorPausadoConservaSuBloqueo_data()
{
    QTest::addColumn<bool>("real");
    QTest::newRow("stopped by itself once its lock is made") << false;
    QTest::newRow("the installer, stopped as soon as its lock appears") << true;
}

// An installer paused right after making its lock keeps it however long it
// is paused: a second installer refuses while the first lives (past any age
// limit), and installs once the first is dead.
void TestInstalador::unInstaladorPausadoConservaSuBloqueo()
{
    QFETCH(bool, real);
    const QMap<QString, QString> antes = instantanea(m_instalacion);
    // Encoded once, outside the loop below, which asks for the file again and again without a
    // pause.
    const QByteArray bloqueo = QFile::encodeName(rutaBloqueo(m_instalacion));
    QProcess primero;
    const auto matar = qScopeGuard([&primero] {
        primero.kill();
        primero.waitForFinished(5000);
    });
    if (real) {
        primero.start(paquetesprueba::instalador(),
                      { QStringLiteral("--instalacion"), m_instalacion, QStringLiteral("--paquete"), m_paquete });
        QVERIFY(primero.waitForStarted(5000));
        QElapsedTimer espera;
        // The loop does not sleep, so the signal reaches the installer as soon after its lock
        // appears as possible. It gives up after ten seconds.
        espera.start();
        struct stat st;
        while (::lstat(bloqueo.constData(), &st) != 0) {
            QVERIFY2(primero.state() == QProcess::Running && espera.elapsed() < 10000,
                     "the installer ended or made no lock");
        }
        ::kill(pid_t(primero.processId()), SIGSTOP);
    } else {
        // The helper says "tomado" once it holds the lock, so reading that line is enough to know
        // that the lock is made.
        primero.start(QStringLiteral(VENNICK_BLOQUEO_PAUSADO), { rutaBloqueo(m_instalacion) });
        QVERIFY(primero.waitForStarted(5000));
        QVERIFY(primero.waitForReadyRead(10000));
        QCOMPARE(primero.readLine().trimmed(), QByteArray("tomado"));
    }
    // Stopped: it holds the lock and does nothing else.
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::readTestFile(QStringLiteral("/proc/%1/stat").arg(primero.processId()))
                                 .contains(") T "),
                             5000);

    Opciones opciones = this->opciones();
    // Long enough to measure that the run really waits. The check on the clock asks for 1400 of
    // these 1500 ms: a refusal given at once would fail it, and 100 ms are left for timer
    // inaccuracy.
    opciones.esperaBloqueoMs = 1500;
    common::ScopedMessageRecorder mensajes;
    QElapsedTimer reloj;
    reloj.start();
    QCOMPARE(Instalar({ m_instalacion, m_paquete }, opciones), Resultado::Ocupada);
    QVERIFY(reloj.elapsed() >= 1400);
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("Ya se está instalando otra actualización en «") + m_instalacion
                           + QStringLiteral("». No se ha instalado nada. ") + quedaComoEstaba() });
    // The first may have got as far as its staging copy: the installation itself is untouched.
    QCOMPARE(instantanea(m_instalacion), antes);
    QVERIFY(QFileInfo::exists(rutaBloqueo(m_instalacion)));

    // Dead (a kill takes a stopped process too): its lock is free.
    primero.kill();
    // The next run must start only when the process is gone; until then its lock may still count
    // as held.
    QVERIFY(primero.waitForFinished(5000));
    mensajes.clear();
    // Back to the short wait of 300 ms, which is enough because the lock of a dead process must
    // not be waited for. sinRestos() then also shows that a staging copy left by the killed
    // installer is gone.
    QCOMPARE(Instalar({ m_instalacion, m_paquete }, this->opciones()), Resultado::Instalada);
    QCOMPARE(testsupport::readTestFile(m_instalacion + QStringLiteral("/datos/a.txt")), NuevoA);
    sinRestos();
}

// What decides is whether someone holds the file, not its age or contents: two rows have the same
// empty file, 60 seconds old, and only the held one is refused.
void TestInstalador::unBloqueoIlegible_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<int>("edadSegundos");
    QTest::addColumn<bool>("retenido"); // another process holds it (flock)
    QTest::addColumn<bool>("instala");
    QTest::newRow("vacío, de un fallo anterior") << QByteArray() << 60 << false << true;
    QTest::newRow("basura") << QByteArray("\xff\x00basura\n\n") << 60 << false << true;
    QTest::newRow("vacío y retenido: otro instalador lo está escribiendo")
        << QByteArray() << 60 << true << false;
    // No installer shows its lock before it holds it: one nobody holds is
    // abandoned, however young.
    QTest::newRow("vacío y recién creado, de nadie") << QByteArray() << 0 << false << true;
}

// A lock file that names no process, left by a crash or a full disk, no
// longer blocks every later installation; one a live process holds stays.
void TestInstalador::unBloqueoIlegible()
{
    QFETCH(QByteArray, contenido);
    QFETCH(int, edadSegundos);
    QFETCH(bool, retenido);
    QFETCH(bool, instala);
    const QString ruta = rutaBloqueo(m_instalacion);
    QVERIFY(escribir(ruta, contenido));
    QFile fichero(ruta);
    QVERIFY(fichero.open(QIODevice::ReadWrite));
    // Set after the write, which would put the current time back. With 60 the file looks a minute
    // old; with 0 it looks just made.
    QVERIFY(fichero.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-edadSegundos),
                                QFileDevice::FileModificationTime));
    // A flock belongs to one opening of the file, so it also stands against another opening in
    // this same process, as if another program held it. It lasts while fichero stays open, which
    // is until the test ends; in the other rows the file is closed and nobody holds it.
    if (retenido)
        QCOMPARE(::flock(fichero.handle(), LOCK_EX | LOCK_NB), 0);
    else
        fichero.close();
    common::ScopedMessageRecorder mensajes;
    QElapsedTimer reloj;
    reloj.start();
    const Resultado resultado = Instalar({ m_instalacion, m_paquete }, opciones());
    // Refused or not, the run must end soon: the wait for the lock is only 300 ms here.
    QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(resultado, instala ? Resultado::Instalada : Resultado::Ocupada);
    QCOMPARE(testsupport::readTestFile(m_instalacion + QStringLiteral("/datos/a.txt")),
             instala ? NuevoA : ViejoA);
    // A refused run must not take over or rewrite the lock file of the one that holds it.
    if (instala)
        sinRestos();
    else
        QCOMPARE(testsupport::readTestFile(ruta), contenido);
}

// Both links are named the same way, whether or not their target exists: what counts is the entry
// at the lock's path, not what it leads to.
void TestInstalador::unBloqueoQueNoEsFichero_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("nombrada");
    QTest::newRow("enlace a ninguna parte") << "enlace roto"
                                            << "un enlace simbólico";
    QTest::newRow("enlace a un fichero") << "enlace"
                                         << "un enlace simbólico";
    QTest::newRow("carpeta") << "carpeta"
                             << "una carpeta";
    QTest::newRow("tubería") << "fifo"
                             << "un fichero especial";
}

// A lock path that holds no plain file is reported at once, not waited
// for as another installer's, and left as it is.
void TestInstalador::unBloqueoQueNoEsFichero()
{
    QFETCH(QString, clase);
    QFETCH(QString, nombrada);
    const QString ruta = rutaBloqueo(m_instalacion);
    // Away from the installation and its parent. In the broken link's row it is never created.
    const QString destino = m_carpetas->dataRoot() + QStringLiteral("/destino-del-enlace");
    if (clase == u"enlace roto") {
        QVERIFY(QFile::link(destino, ruta));
    } else if (clase == u"enlace") {
        QVERIFY(escribir(destino, "otro"));
        QVERIFY(QFile::link(destino, ruta));
    } else if (clase == u"carpeta") {
        QVERIFY(QDir().mkpath(ruta));
    } else {
        // Opening a pipe for reading in the usual way blocks until someone writes to it, and
        // nobody does here.
        QCOMPARE(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
    }
    Opciones conEspera = opciones();
    // Twice the limit of 5000 ms checked below, so a run that treated the entry as another
    // installer's lock and waited for it would fail.
    conEspera.esperaBloqueoMs = 10000;
    common::ScopedMessageRecorder mensajes;
    QElapsedTimer reloj;
    reloj.start();
    const Resultado resultado = Instalar({ m_instalacion, m_paquete }, conEspera);
    const qint64 tardado = reloj.elapsed();
    const QFileInfo queda(ruta);
    // exists() follows links and says no for one whose target is missing, so isSymLink() is needed
    // to see that the broken link is still there.
    const bool sigue = queda.isSymLink() || queda.exists();
    // Removed before the checks, as a failed one returns at once. Only one of the two calls fits
    // each kind of entry: remove() does not take away a folder and rmdir() takes nothing else.
    // What was found is already kept in sigue.
    QFile::remove(ruta);
    QDir().rmdir(ruta);
    QFile::remove(destino);
    QCOMPARE(resultado, Resultado::NoInstalada);
    QVERIFY2(tardado < 5000, qPrintable(QString::number(tardado)));
    QCOMPARE(mensajes.texts(),
             QStringList {
                 QStringLiteral("No se ha podido instalar la actualización: el bloqueo de la instalación «")
                 + ruta + QStringLiteral("» es ") + nombrada
                 + QStringLiteral(", no un fichero normal. Si no se está instalando ninguna actualización, "
                                  "bórrelo y vuelva a intentarlo. ")
                 + quedaComoEstaba() });
    QCOMPARE(testsupport::readTestFile(m_instalacion + QStringLiteral("/datos/a.txt")), ViejoA);
    QVERIFY(sigue);
}

// "motivo" is the exact reason shown between brackets in the message, so each row proves that its
// own check refused the package and not another one.
void TestInstalador::unPaqueteNoValidoNoCambiaNada_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("un byte cambiado") << "byte"
                                      << "a.txt: su contenido no coincide con el manifiesto";
    QTest::newRow("la clave solo en los ajustes del usuario")
        << "clave del usuario"
        << "esta instalación no tiene la clave pública con la que se comprueban las actualizaciones";
    QTest::newRow("el paquete dentro de la instalación")
        << "dentro"
        << "la carpeta del paquete está dentro de la instalación";
    QTest::newRow("una carpeta sin el número de la actualización")
        << "sin número"
        << "la carpeta del paquete no lleva el número de su actualización";
    QTest::newRow("una carpeta de otra actualización") << "otro id"
                                                       << "manifiesto: es de la actualización 7, no de la 8";
}

void TestInstalador::unPaqueteNoValidoNoCambiaNada()
{
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    QString paquete = m_paquete;
    // Moves the package, making the parent folder first, and points paquete to the new place so
    // that the run and the last checks use it.
    auto mover = [&](const QString &nueva) {
        QDir().mkpath(QFileInfo(nueva).path());
        const bool movido = QDir().rename(paquete, nueva);
        paquete = nueva;
        return movido;
    };
    if (caso == u"byte") {
        QByteArray bytes = testsupport::readTestFile(paquete + QStringLiteral("/a.txt"));
        // The text goes from "a nuevo" to "A nuevo" with its length unchanged, so comparing sizes
        // would not find it.
        bytes[0] = 'A';
        QVERIFY(escribir(paquete + QStringLiteral("/a.txt"), bytes));
    } else if (caso == u"clave del usuario") {
        // The good key is moved to the user's settings and the installation is left without one.
        // The package is sound, but a key from there must not count.
        QVERIFY(escribirClaveInstalacion(m_instalacion, QString()));
        QVERIFY(escribirClaveInstalacion(m_carpetas->dataRoot() + QStringLiteral("/xel"), m_clave.publica));
    } else if (caso == u"dentro") {
        // Keeps 7 as the folder's name, so the place is the only thing wrong with it.
        QVERIFY(mover(m_instalacion + QStringLiteral("/update/7")));
    } else if (caso == u"sin número") {
        QVERIFY(mover(m_carpetas->dataRoot() + QStringLiteral("/paquete")));
    } else {
        // Only the folder is renamed; the manifest inside still says 7.
        QVERIFY(mover(m_carpetas->dataRoot() + QStringLiteral("/8")));
    }
    // Taken once the case is set up, so in the row with the package inside the installation the
    // snapshot includes it, and it must stay there.
    const QMap<QString, QString> antes = instantanea(m_instalacion);

    common::ScopedMessageRecorder mensajes;
    QCOMPARE(Instalar({ m_instalacion, paquete }, opciones()), Resultado::PaqueteNoValido);
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("La actualización no es válida (") + motivo
                           + QStringLiteral("): no se ha instalado nada. ") + quedaComoEstaba() });
    QCOMPARE(instantanea(m_instalacion), antes);
    QVERIFY(QFileInfo::exists(paquete));
    sinRestos();
}

// A value of a million characters is shown by its start and its end.
void TestInstalador::unValorLargoSeRecortaEnElMensaje()
{
    // The end of the path differs from the rest, so the message shows whether the tail was kept:
    // after the ellipsis come 97 letters n and "fin", 100 characters in all.
    const QString carpeta = QStringLiteral("/no-existe/") + QString(1000000, u'n') + QStringLiteral("fin");
    common::ScopedMessageRecorder mensajes;
    QCOMPARE(Instalar({ carpeta, m_paquete }, opciones()), Resultado::Argumentos);
    QCOMPARE(mensajes.texts().size(), 1);
    const QString texto = mensajes.texts().constFirst();
    // The whole sentence is limited, not only the path: a million characters must come down to
    // fewer than 400.
    QVERIFY2(texto.size() < 400, qPrintable(QString::number(texto.size())));
    QVERIFY2(texto.startsWith(QStringLiteral("No existe la carpeta de la instalación «/no-existe/nnn")),
             qPrintable(texto));
    QVERIFY2(texto.endsWith(QStringLiteral("nnn…") + QString(97, u'n')
                            + QStringLiteral("fin»: no se ha instalado nada.")),
             qPrintable(texto));
    QCOMPARE(testsupport::readTestFile(m_instalacion + QStringLiteral("/datos/a.txt")), ViejoA);
}

// The first element, "x", takes the place of the program's name. An option given twice is refused,
// so neither value silently wins over the other.
void TestInstalador::losArgumentos_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("validos");
    const QString i = QStringLiteral("--instalacion");
    const QString p = QStringLiteral("--paquete");
    QTest::newRow("los dos") << QStringList { "x", i, "/opt/v", p, "/d/7" } << true;
    QTest::newRow("en otro orden") << QStringList { "x", p, "/d/7", i, "/opt/v" } << true;
    QTest::newRow("ninguno") << QStringList { "x" } << false;
    QTest::newRow("sin paquete") << QStringList { "x", i, "/opt/v" } << false;
    QTest::newRow("sin valor") << QStringList { "x", i, "/opt/v", p } << false;
    QTest::newRow("un valor vacío") << QStringList { "x", i, "", p, "/d/7" } << false;
    QTest::newRow("repetido") << QStringList { "x", i, "/opt/v", i, "/otra", p, "/d/7" } << false;
    QTest::newRow("otra opción") << QStringList { "x", i, "/opt/v", p, "/d/7", "--rapido", "1" } << false;
}

void TestInstalador::losArgumentos()
{
    QFETCH(QStringList, argumentos);
    QFETCH(bool, validos);
    const std::optional<Argumentos> leidos = leerArgumentos(argumentos);
    // Must come before the fields are read: a mismatch returns here, so an empty result is never
    // dereferenced below. Both good rows carry the same two values, hence one expectation for
    // them.
    QCOMPARE(bool(leidos), validos);
    if (validos) {
        QCOMPARE(leidos->instalacion, QStringLiteral("/opt/v"));
        QCOMPARE(leidos->paquete, QStringLiteral("/d/7"));
    }
}

// The built program without a window: its message on standard error, its
// outcome as its exit status.
void TestInstalador::elProgramaConstruido()
{
    const Salida sinArgumentos = ejecutar(paquetesprueba::instalador(), {});
    // The exit status is the number of the Resultado, so whoever starts the program can tell the
    // outcomes apart without reading the message.
    QCOMPARE(sinArgumentos.estado, int(Resultado::Argumentos));
    QVERIFY2(sinArgumentos.errores.contains(textoUso()), qPrintable(sinArgumentos.errores));

    // Without its key the installation refuses the package, which takes the built program through
    // reading its arguments and checking the package without installing anything.
    QVERIFY(escribirClaveInstalacion(m_instalacion, QString()));
    const QMap<QString, QString> antes = instantanea(m_instalacion);
    const Salida rechazado = ejecutar(
        paquetesprueba::instalador(),
        { QStringLiteral("--instalacion"), m_instalacion, QStringLiteral("--paquete"), m_paquete });
    QCOMPARE(rechazado.estado, int(Resultado::PaqueteNoValido));
    // Here the message carries a title in square brackets, which the texts recorded in the other
    // tests do not have. Only its beginning is compared.
    QVERIFY2(rechazado.errores.contains(QStringLiteral("[Vennick Update] La actualización no es válida (esta "
                                                       "instalación no tiene la clave pública")),
             qPrintable(rechazado.errores));
    QCOMPARE(instantanea(m_instalacion), antes);
}

// The moc file included after this is needed because the class with Q_OBJECT is declared in a
// .cpp: its meta-object code has to be compiled together with it.
VENNICK_TEST_MAIN(TestInstalador)
#include "tst_instalador.moc"
