// The updater's download road from the button to the installer: the HTTPS
// test server offers a package that the packaging tool made and the FTPS
// test server holds; the updater fetches every file into its download
// folder, verifies it and starts the installer, which updates a scratch
// installation. A package cut short, one with a file too many, a data
// connection closed mid-way, an empty folder and a refused login each end
// with their message and start nothing; a cancel during the run ends the
// updater at once. The offer and the completion box on screen: Escape and
// the close box mean no. A server that stops answering mid-way: the cancel
// ends the updater within a second, or the silence ends the download with
// its message.
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/terminadorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/progresofrm1.h"
#include "common/widgets/widgetmessageservice.h"
#include "programs/vennickupdate/paquete.h"
#include "programs/vennickupdate/tests/paquetesprueba.h"
#include "programs/vennickupdate/tests/support/servidorftp.h"
#include "programs/vennickupdate/widgets/frmmain.h"
#include "programs/vennickupdate/widgets/frmprogress.h"
#include "programs/vennickupdate/widgets/pelicula.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <signal.h>

using testsupport::OpcionesFtp;
using testsupport::PeticionHttp;
using testsupport::RespuestaHttp;
using testsupport::ServidorFtpPrueba;
using testsupport::ServidorPrueba;
using vennickupdate::frmMain;
namespace pruebatls = testsupport::pruebatls;

namespace {

constexpr qint64 Id = 17;
const QString kContrasena = QStringLiteral("Descarga-de-prueba-5530");
const QByteArray kViejo = "datos viejos\n";
const QByteArray kNuevo = "datos nuevos\n";

using Terminador = testsupport::TerminadorPrueba;

QString carpetaConstruida()
{
    return QStringLiteral(VENNICK_INSTALLATION_DIR) + QStringLiteral("/vennickupdate/halvex");
}

// The texts that begin the recorded messages.
bool empiezan(const QStringList &textos, const QStringList &comienzos)
{
    if (textos.size() != comienzos.size())
        return false;
    for (qsizetype i = 0; i < textos.size(); ++i)
        if (!textos.at(i).startsWith(comienzos.at(i)))
            return false;
    return true;
}

// The boxes on screen, as the updater shows them, each answered by a key,
// its close box or a button, in order; a box without an answer left is
// answered with its default button.
class CajasEnPantalla : public common::WidgetMessageService
{
public:
    enum class Respuesta { Escape, Cierre, Aceptar, Si };
    CajasEnPantalla() { common::setMessageService(this); }
    ~CajasEnPantalla() override { common::setMessageService(nullptr); }

    QList<Respuesta> respuestas;
    QStringList textos;
    QList<common::MessageAnswer> dadas;

protected:
    common::MessageAnswer showMessage(const common::MessageRequest &request) override
    {
        textos << request.text;
        const Respuesta r = respuestas.isEmpty() ? Respuesta::Aceptar : respuestas.takeFirst();
        QTimer::singleShot(50, [r] {
            auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!caja)
                return;
            switch (r) {
            case Respuesta::Escape:
                QTest::keyClick(caja, Qt::Key_Escape);
                break;
            case Respuesta::Cierre:
                caja->close();
                break;
            case Respuesta::Aceptar:
                caja->defaultButton()->click();
                break;
            case Respuesta::Si:
                caja->button(QMessageBox::Yes)->click();
                break;
            }
        });
        const common::MessageAnswer a = common::WidgetMessageService::showMessage(request);
        dadas << a;
        return a;
    }
};

} // namespace

class TstDescarga : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::ScratchFolders> m_claves;
    paquetesprueba::Clave m_clave;
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    QString m_instalacion;
    QString m_casa; // the FTP account's home
    QString m_remota; // the package's folder on the server
    QString m_autoridad;

    // An installation of halvex and, on the server, the package that
    // changes one of its files.
    void preparar(qint64 tamanoGrande = 3000)
    {
        m_scratch = std::make_unique<testsupport::ScratchFolders>();
        m_instalacion = m_scratch->installDir() + QStringLiteral("/vennick");
        const QString en = m_instalacion + u'/';
        QVERIFY(paquetesprueba::escribirClaveInstalacion(m_instalacion, m_clave.publica));
        QVERIFY(QFile::copy(QStringLiteral(VENNICK_CON_NOTA), en + QStringLiteral("halvex")));
        QVERIFY(testsupport::writeTestFile(en + QStringLiteral("datos/a.txt"), kViejo));
        m_autoridad = m_scratch->root() + QStringLiteral("/autoridad.pem");
        QVERIFY(pruebatls::escribirAutoridad(m_autoridad));

        const QString fuentes = m_scratch->root() + QStringLiteral("/fuentes/");
        QVERIFY(testsupport::writeTestFile(fuentes + QStringLiteral("a.txt"), kNuevo));
        QVERIFY(testsupport::writeTestFile(fuentes + QStringLiteral("grande.bin"),
                                           QByteArray(tamanoGrande, 'g')));
        QVERIFY(QFile::copy(QStringLiteral(VENNICK_CON_NOTA), fuentes + QStringLiteral("halvex")));
        m_casa = m_scratch->root() + QStringLiteral("/ftp");
        m_remota = m_casa + QStringLiteral("/pub/17");
        const paquetesprueba::Salida salida = paquetesprueba::hacerPaquete(
            m_remota, Id, m_clave, QStringLiteral("halvex"),
            { { fuentes + QStringLiteral("a.txt"), QStringLiteral("datos/a.txt") },
              { fuentes + QStringLiteral("grande.bin"), QStringLiteral("datos/grande.bin") },
              { fuentes + QStringLiteral("halvex"), QStringLiteral("halvex") } });
        QVERIFY2(salida.estado == 0, qPrintable(salida.errores));
    }

    vennickupdate::Ejecucion ejecucion(const QString &https, const QString &ftp, const QString &contrasena)
    {
        vennickupdate::Ejecucion e;
        e.NombrePublicoPrograma = QStringLiteral("Halvex 2011");
        e.codeName = QStringLiteral("halvex2011");
        e.version = QStringLiteral("1000000");
        e.NombreAplicacion = QStringLiteral("halvex");
        e.LocalPath = m_instalacion;
        e.carpetaDatos = m_scratch->dataRoot();
        e.carpetaActualizador = carpetaConstruida();
        e.ajustes.servidor = https;
        e.ajustes.ftp = ftp;
        e.ajustes.usuarioftp = QStringLiteral("vennickupdate");
        e.ajustes.contrasenaftp = contrasena;
        e.ajustes.clavepublica = m_clave.publica;
        e.ajustes.certificados = m_autoridad;
        return e;
    }

    // The update service offers package 17 in "pub/17".
    static bool ofrecerPaquete(ServidorPrueba &https)
    {
        https.setResponder([](const PeticionHttp &) {
            return RespuestaHttp { ServidorPrueba::respuesta200("#idactualizacion=17#directorio=pub/17#"),
                                   true };
        });
        return https.escuchar();
    }

    QString carpetaDescarga() const
    {
        return m_scratch->dataRoot() + QStringLiteral("/halvex/vennickupdate/update/17");
    }

    // Whether the installer updated the installation, waiting for it a while.
    bool instalada(int esperaMs)
    {
        QDeadlineTimer limite(esperaMs);
        do {
            if (testsupport::readTestFile(m_instalacion + QStringLiteral("/datos/a.txt")) == kNuevo
                && !QFileInfo::exists(carpetaDescarga()))
                return true;
            QTest::qWait(50);
        } while (!limite.hasExpired());
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_claves = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("claves"));
        auto clave = paquetesprueba::claveNueva(m_claves->root() + QStringLiteral("/clave"));
        QVERIFY(clave);
        m_clave = *clave;
    }

    void cleanup() { m_scratch.reset(); }

    void cleanupTestCase() { m_claves.reset(); }

    void camino_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("mensajes"); // beginnings
        QTest::addColumn<bool>("instala");
        QTest::addColumn<bool>("termina");
        const QString completa = QStringLiteral("Descarga de Actualizaciones completa, ahora procederemos a "
                                                "instalar la actualización de 'Halvex 2011'. Para ello siga "
                                                "las instrucciones que le aparecen en pantalla.");
        const QString noValida = QStringLiteral("La actualización descargada no es válida (");
        // Once the files are listed: the number, the files and their size.
        const QString oferta = QStringLiteral("Existen actualizaciones disponibles para 'Halvex 2011': la "
                                              "actualización número 17, 7 ficheros que ocupan ");
        QTest::newRow("a good package: fetched, verified and installed")
            << "bueno" << QStringList { oferta, completa } << true << true;
        QTest::newRow("a file cut short on the server")
            << "corto" << QStringList { oferta, noValida + QStringLiteral("grande.bin") } << false << true;
        QTest::newRow("a file the manifest does not list")
            << "demas" << QStringList { QStringLiteral("Existen actualizaciones"), noValida } << false
            << true;
        QTest::newRow("a data connection closed mid-way")
            << "cortado" << QStringList { oferta, frmMain::TextoDescargaIncompleta.toString() } << false
            << true;
        QTest::newRow("an empty remote folder: the window back")
            << "vacia" << QStringList { frmMain::TextoSinFicheros.toString() } << false << false;
        QTest::newRow("a refused login: the window back")
            << "clave" << QStringList { frmMain::TextoSinConexion.toString() } << false << false;
        // Signed, but its installer is no program: the download is kept for
        // a start by hand.
        QTest::newRow("an installer that does not start")
            << "noarranca"
            << QStringList { oferta, completa,
                             QStringLiteral("No se ha completado con éxito la actualización, inténtelo de "
                                            "nuevo. Este error puede estar producido porque no se ha "
                                            "descargado completamente el fichero de actualización, puede "
                                            "intentar ejecutarlo manualmente desde: '") }
            << false << true;
    }

    void camino()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, instala);
        QFETCH(bool, termina);
        preparar();
        OpcionesFtp opciones;
        opciones.contrasena = kContrasena;
        if (caso == u"corto") {
            QFile grande(m_remota + QStringLiteral("/grande.bin"));
            QVERIFY(grande.resize(1000));
        } else if (caso == u"demas") {
            QVERIFY(testsupport::writeTestFile(m_remota + QStringLiteral("/extra.txt"), "de más\n"));
        } else if (caso == u"cortado") {
            opciones.cortarTrasBytes = 2000;
        } else if (caso == u"noarranca") {
            QVERIFY(testsupport::writeTestFile(m_remota + QStringLiteral("/vennick-instalar"),
                                               "esto no es un programa\n"));
            QVERIFY(paquetesprueba::refirmar(m_remota, m_clave.secreta));
        } else if (caso == u"vacia") {
            QVERIFY(QDir(m_remota).removeRecursively());
            QVERIFY(QDir().mkpath(m_remota));
        }
        auto ftp = ServidorFtpPrueba::enMarcha(m_casa, opciones);
        QVERIFY(ftp->puerto() != 0);
        ServidorPrueba https(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        QVERIFY(ofrecerPaquete(https));
        const QMap<QString, QString> antes = paquetesprueba::instantanea(m_instalacion);

        common::ScopedMessageRecorder recorder;
        Terminador terminador;
        frmMain v(ejecucion(https.hostPuerto(), ftp->hostPuerto(),
                            caso == u"clave" ? QStringLiteral("otra") : kContrasena));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        bool progresoVisto = false;
        bool comprobacionVista = false;
        QTimer mirar;
        connect(&mirar, &QTimer::timeout, this, [&] {
            progresoVisto |= v.progreso()->isVisible();
            // The check after the download shows, with what it does.
            comprobacionVista |= v.comprobacion() && v.comprobacion()->isVisible()
                && v.comprobacion()->Texto() == frmMain::TextoComprobando;
        });
        mirar.start(1);
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        mirar.stop();

        QStringList textos = recorder.texts();
        QVERIFY2(empiezan(textos, mensajes), qPrintable(textos.join(u'|')));
        if (mensajes.size() > 1 && mensajes.first().startsWith(QStringLiteral("Existen"))) {
            QCOMPARE(recorder.records().first().buttons, common::MessageButtons::OkCancel);
            QCOMPARE(recorder.records().at(1).buttons,
                     caso == u"bueno" || caso == u"noarranca" ? common::MessageButtons::OkCancel
                                                              : common::MessageButtons::OkOnly);
        }
        QCOMPARE(terminador.codigos, termina ? QList<int> { 0 } : QList<int> {});
        if (caso == u"cortado") {
            // The first file that fails ends the run: no other is fetched.
            const QStringList retr = ftp->ordenes().filter(QRegularExpression(QStringLiteral("^RETR ")));
            QCOMPARE(retr.size(), 1);
        }
        QVERIFY(!v.vista().rfConnection.Connected);
        QVERIFY(!v.progreso()->isVisible());
        // The download folder: gone unless the package is being installed.
        if (instala) {
            QVERIFY(progresoVisto);
            QVERIFY(comprobacionVista);
            QVERIFY(!v.comprobacion());
            QCOMPARE(recorder.beepCount(), 1);
            QVERIFY(instalada(20000));
            QCOMPARE(testsupport::readTestFile(m_instalacion + QStringLiteral("/datos/grande.bin")),
                     QByteArray(3000, 'g'));
        } else {
            if (caso == u"noarranca") {
                QVERIFY(
                    textos.last().endsWith(u'\'' + carpetaDescarga() + QStringLiteral("/vennick-instalar'")));
                QCOMPARE(recorder.records().last().icon, common::MessageIcon::Critical);
                QVERIFY(QFileInfo::exists(carpetaDescarga() + QStringLiteral("/setup.ini")));
            } else {
                // Nothing is left of the download, not even an empty folder
                // above it.
                QVERIFY(!QFileInfo::exists(carpetaDescarga()));
                QVERIFY(!QFileInfo::exists(m_scratch->dataRoot() + QStringLiteral("/halvex")));
            }
            QVERIFY(!instalada(300));
            QCOMPARE(paquetesprueba::instantanea(m_instalacion), antes);
        }
        if (!termina) {
            // The window back, its animation hidden, no progress window left
            // (it showed while the session opened).
            QVERIFY(progresoVisto);
            QVERIFY(v.isVisible());
            QVERIFY(v.isEnabled());
            QVERIFY(v.peli()->isHidden());
        }
    }

    // The progress window's close during the run: No goes on to the
    // installation; Yes ends the updater at once and installs nothing.
    void cancelar_data()
    {
        QTest::addColumn<bool>("si");
        QTest::newRow("No: the download goes on") << false;
        QTest::newRow("Yes: the updater ends") << true;
    }

    void cancelar()
    {
        QFETCH(bool, si);
        preparar(4 * 1024 * 1024);
        OpcionesFtp opciones;
        opciones.contrasena = kContrasena;
        auto ftp = ServidorFtpPrueba::enMarcha(m_casa, opciones);
        QVERIFY(ftp->puerto() != 0);
        ServidorPrueba https(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        QVERIFY(ofrecerPaquete(https));
        const QMap<QString, QString> antes = paquetesprueba::instantanea(m_instalacion);

        common::ScopedMessageRecorder recorder;
        Terminador terminador;
        frmMain v(ejecucion(https.hostPuerto(), ftp->hostPuerto(), kContrasena));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // The offer, then the question.
        recorder.queueAnswer(common::MessageAnswer::Ok);
        recorder.queueAnswer(si ? common::MessageAnswer::Yes : common::MessageAnswer::No);
        bool cerrada = false;
        bool visibleTrasNo = false;
        QTimer mirar;
        connect(&mirar, &QTimer::timeout, this, [&] {
            if (!cerrada && v.cola().Busy && v.cola().CurrentFile == u"grande.bin"
                && v.cola().CurrentBytes() > 0) {
                cerrada = true;
                v.progreso()->close();
                visibleTrasNo = v.progreso()->isVisible();
                // The main window's close during a run asks the same.
                if (!si) {
                    recorder.queueAnswer(common::MessageAnswer::No);
                    v.close();
                }
            }
        });
        mirar.start(1);
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        mirar.stop();
        QVERIFY(cerrada);
        const QStringList textos = recorder.texts();
        QCOMPARE(textos.at(1), vennickupdate::frmProgress::Pregunta.toString());
        QCOMPARE(recorder.records().at(1).buttons, common::MessageButtons::YesNo);
        QCOMPARE(recorder.records().at(1).icon, common::MessageIcon::Question);
        QCOMPARE(terminador.codigos.value(0, -1), 0);
        if (si) {
            QCOMPARE(terminador.codigos.size(), 1);
            QCOMPARE(textos.size(), 2);
            // The partial download is gone.
            QVERIFY(!QFileInfo::exists(carpetaDescarga()));
            QVERIFY(!instalada(500));
            QCOMPARE(paquetesprueba::instantanea(m_instalacion), antes);
        } else {
            QVERIFY(visibleTrasNo);
            QCOMPARE(textos.at(2), vennickupdate::frmProgress::Pregunta.toString());
            QVERIFY(textos.at(3).startsWith(QStringLiteral("Descarga de Actualizaciones completa")));
            QVERIFY(instalada(20000));
        }
    }

    // The offer and the completion box on screen: Escape and the close box
    // mean no. A declined offer fetches nothing and gives the window back; a
    // declined installation installs nothing and takes the download away.
    void declinar_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<int>("respuesta");
        using R = CajasEnPantalla::Respuesta;
        for (const char *caja : { "oferta", "completa" }) {
            QTest::addRow("%s: Escape", caja) << QString::fromLatin1(caja) << int(R::Escape);
            QTest::addRow("%s: the close box", caja) << QString::fromLatin1(caja) << int(R::Cierre);
        }
    }
    void declinar()
    {
        QFETCH(QString, caja);
        QFETCH(int, respuesta);
        preparar();
        OpcionesFtp opciones;
        opciones.contrasena = kContrasena;
        auto ftp = ServidorFtpPrueba::enMarcha(m_casa, opciones);
        QVERIFY(ftp->puerto() != 0);
        ServidorPrueba https(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        https.setResponder([](const PeticionHttp &) {
            return RespuestaHttp {
                ServidorPrueba::respuesta200("#idactualizacion=17#version=2.1.0.45#directorio=pub/17#"), true
            };
        });
        QVERIFY(https.escuchar());
        const QMap<QString, QString> antes = paquetesprueba::instantanea(m_instalacion);

        CajasEnPantalla cajas;
        const auto r = CajasEnPantalla::Respuesta(respuesta);
        cajas.respuestas = caja == u"oferta" ? QList { r } : QList { CajasEnPantalla::Respuesta::Aceptar, r };
        Terminador terminador;
        frmMain v(ejecucion(https.hostPuerto(), ftp->hostPuerto(), kContrasena));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

        QVERIFY2(!cajas.textos.isEmpty(), "no box");
        // The offer names the version and the size.
        QVERIFY2(cajas.textos.first().contains(QStringLiteral("versión 2.1.0.45, 7 ficheros que ocupan ")),
                 qPrintable(cajas.textos.first()));
        QCOMPARE(cajas.dadas.last(), common::MessageAnswer::Cancel);
        const QStringList retr = ftp->ordenes().filter(QRegularExpression(QStringLiteral("^RETR ")));
        if (caja == u"oferta") {
            QCOMPARE(cajas.textos.size(), 1);
            QVERIFY(retr.isEmpty());
            QVERIFY(terminador.codigos.isEmpty());
            QVERIFY(v.isVisible());
            QVERIFY(v.isEnabled());
            QVERIFY(!v.progreso()->isVisible());
        } else {
            QCOMPARE(cajas.textos.size(), 2);
            QVERIFY(cajas.textos.at(1).startsWith(QStringLiteral("Descarga de Actualizaciones completa")));
            QCOMPARE(retr.size(), 7);
            QCOMPARE(terminador.codigos, QList<int> { 0 });
        }
        QVERIFY(!v.vista().rfConnection.Connected);
        QVERIFY(!QFileInfo::exists(carpetaDescarga()));
        QVERIFY(!instalada(300));
        QCOMPARE(paquetesprueba::instantanea(m_instalacion), antes);
    }

    // A download server that stops answering in the middle of a file (its
    // process stopped): the progress window's close and its question on
    // screen; Sí ends the updater within a second; Escape (no) lets the run
    // go on until the silence ends it with its message; untouched, the
    // silence ends it as well.
    void servidorDetenido_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::newRow("the close box, then Sí") << "si";
        QTest::newRow("the close box, then Escape") << "escape";
        QTest::newRow("nothing: the silence") << "nada";
    }
    void servidorDetenido()
    {
        QFETCH(QString, accion);
        preparar(48 * 1024 * 1024);
        OpcionesFtp opciones;
        opciones.contrasena = kContrasena;
        auto ftp = ServidorFtpPrueba::enMarcha(m_casa, opciones);
        QVERIFY(ftp->puerto() != 0);
        const pid_t pid = pid_t(ftp->idProceso());
        ServidorPrueba https(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        QVERIFY(ofrecerPaquete(https));
        const QMap<QString, QString> antes = paquetesprueba::instantanea(m_instalacion);

        CajasEnPantalla cajas;
        using R = CajasEnPantalla::Respuesta;
        // The offer, then the question, then what the silence says.
        cajas.respuestas = { R::Aceptar, accion == u"si" ? R::Si : R::Escape, R::Aceptar };
        Terminador terminador;
        frmMain v(ejecucion(https.hostPuerto(), ftp->hostPuerto(), kContrasena));
        v.vista().rfConnection.setPlazoSilencioMs(accion == u"si" ? 60000 : 1500);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        bool detenido = false;
        bool cerrada = false;
        QElapsedTimer reloj;
        QTimer mirar;
        connect(&mirar, &QTimer::timeout, this, [&] {
            if (!detenido && v.cola().Busy && v.cola().CurrentFile == u"grande.bin"
                && v.cola().CurrentBytes() > 0)
                detenido = ::kill(pid, SIGSTOP) == 0;
            if (detenido && !cerrada && accion != u"nada") {
                cerrada = true;
                QTimer::singleShot(300, v.progreso(), [&] {
                    reloj.start();
                    v.progreso()->close();
                });
            }
        });
        mirar.start(1);
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        mirar.stop();
        ::kill(pid, SIGCONT);
        QVERIFY(detenido);
        QVERIFY2(cajas.textos.size() >= 2, qPrintable(cajas.textos.join(u'|')));
        QCOMPARE(terminador.codigos, QList<int> { 0 });
        if (accion == u"si") {
            QCOMPARE(cajas.textos,
                     (QStringList { cajas.textos.first(), vennickupdate::frmProgress::Pregunta.toString() }));
            // The answer came, the updater ended: within a second of the
            // close, though the server had a minute of silence left.
            qInfo("ended %lld ms after the close", reloj.elapsed());
            QVERIFY2(reloj.elapsed() < 5000, qPrintable(QString::number(reloj.elapsed())));
        } else {
            if (accion == u"escape") {
                QCOMPARE(cajas.textos.at(1), vennickupdate::frmProgress::Pregunta.toString());
                QCOMPARE(cajas.dadas.at(1), common::MessageAnswer::No);
            }
            QCOMPARE(cajas.textos.last(), frmMain::TextoServidorCallado.toString());
        }
        QVERIFY(!v.vista().rfConnection.Connected);
        QVERIFY(!QFileInfo::exists(carpetaDescarga()));
        QVERIFY(!instalada(300));
        QCOMPARE(paquetesprueba::instantanea(m_instalacion), antes);
    }
};

VENNICK_TEST_WIDGETS_MAIN(TstDescarga)
#include "tst_descarga.moc"
