// The update check against the HTTPS test server: the request it sends (the
// URL, the one header, the percent-encoded body, the test marker's
// question), every form of the answer and where each ends, the wait's
// deadline, the failures of the request (closed port, certificates that are
// not trusted) and the settings without which nothing is asked.
#include "common/elapsedclock.h"
#include "common/messagerecorder.h"
#include "common/tests/support/servidorprueba.h"
#include "common/tests/support/testenvironment.h"
#include "programs/vennickupdate/consultaactualizaciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using testsupport::PeticionHttp;
using testsupport::RespuestaHttp;
using testsupport::ServidorPrueba;
using vennickupdate::ConsultaActualizaciones;
using vennickupdate::FinComprobacion;
namespace pruebatls = testsupport::pruebatls;

// Drives the update check from request to end state and compares what it leaves behind: the
// request received, the messages, the answer text, the package id, the folders and the calls made
// on its host. Most tests start a local server, take settings from ejecucion() and pass them to
// comprobar(), which builds the check over the fields of a Resultado and runs it; the asserts then
// read those fields. The server must be listening, and replies to questions queued, before the
// check runs, since it blocks until its end. The tests of addresses, deadlines, versions and
// folders call the check's methods directly and need no server.
Q_DECLARE_METATYPE(FinComprobacion)

namespace {

// These texts are mostly matched as beginnings through empiezan(), so the program may say more
// after them. kAlDia must be the whole message, because peticion() compares it for equality.
const QString kSinConexion = QStringLiteral("No se ha podido conectar con el servidor de actualizaciones");
const QString kClaveId
    = QStringLiteral("Error leyendo la clave devuelta del servidor, clave no encontrada ('idactualizacion')");
const QString kClaveDirectorio
    = QStringLiteral("Error leyendo la clave devuelta del servidor, clave no encontrada ('directorio')");
const QString kIdCero = QStringLiteral("El idactualizacion es 0");
const QString kAlDia
    = QStringLiteral("Tiene instalada la versión más reciente de Halvex 2011. No es necesario actualizarlo");
const QString kNoValida = QStringLiteral("La respuesta del servidor de actualizaciones no es válida.");
// Ends in a colon and a space because a reason follows; servidorNoVerificado() requires more than
// 20 further characters.
const QString kAcceso
    = QStringLiteral("No se puede comprobar la identidad del servidor de actualizaciones: ");

// The window and the process as the check sees them.
class AnfitrionPrueba : public vennickupdate::Anfitrion
{
public:
    // Keeps each call in order, so a test can tell "on, then off" from a cursor left on or one
    // never touched.
    void cursorEspera(bool espera) override { cursores << espera; }
    // Only counts: the process goes on, so the asserts after the check can run and can also catch
    // a second call.
    void KillPrograma() override { ++finales; }
    // The value returned steers the end of the check: with true an offered package ends in
    // Descarga, with false in Sigue. No FTP transfer takes place in these tests.
    bool DescargarActualizaciones() override
    {
        ++descargas;
        return descargaInicia;
    }

    QList<bool> cursores;
    int finales = 0;
    int descargas = 0;
    // Must be changed before the check runs, as sinOfertaAntesDeListar() does through r.anfitrion.
    bool descargaInicia = true;
};

// A port nobody listens on.
quint16 puertoCerrado()
{
    // listen() without a port lets the system choose a free one. The number is read first and s is
    // destroyed on return, which closes the port, so a connection to it is refused at once instead
    // of waiting for the deadline.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot without that ending. The helpers sit under plain private so that they are not run as
// tests.
class TstConsultaActualizaciones : public QObject
{
    Q_OBJECT

private:
    // The run settings of halvex's copy on the scratch data root, the
    // service at servidor and the test authority trusted.
    vennickupdate::Ejecucion ejecucion(const testsupport::ScratchFolders &scratch, const QString &servidor)
    {
        vennickupdate::Ejecucion e;
        e.NombrePublicoPrograma = QStringLiteral("Halvex 2011");
        e.codeName = QStringLiteral("halvex2011");
        e.version = QStringLiteral("1000000");
        e.NombreAplicacion = QStringLiteral("Halvex 2011");
        // The scratch data root is where the download folder is made, so respuestas() can look
        // there for folders that should or should not exist.
        e.carpetaDatos = scratch.dataRoot();
        e.ajustes.servidor = servidor;
        // No FTP server is started here. The FTP values and the key only have to be present,
        // because the check stops before connecting when one is empty, as sinAjustes() shows.
        e.ajustes.ftp = QStringLiteral("127.0.0.1:2121");
        e.ajustes.usuarioftp = QStringLiteral("vennickupdate");
        e.ajustes.contrasenaftp = QStringLiteral("clave-de-prueba");
        e.ajustes.clavepublica = QStringLiteral("AAAA");
        // This file is what makes the certificate kServidor acceptable: servidorNoVerificado()
        // clears the path and the same certificate is then refused. It has to be written before
        // the check runs.
        e.ajustes.certificados = scratch.root() + QStringLiteral("/autoridad.pem");
        pruebatls::escribirAutoridad(e.ajustes.certificados);
        return e;
    }

    struct Resultado
    {
        // comprobar() overwrites this with the check's own return value, so the default never
        // reaches an assert.
        FinComprobacion fin = FinComprobacion::Sigue;
        // The check writes into this field and into id directly. A value set beforehand therefore
        // shows whether the check touched it, which sinCabeceraEnElPlazo() uses.
        QString respuesta;
        qint32 id = 0;
        // Kept after the run because the check records in it the remote and local folders of the
        // download.
        vennickupdate::Ejecucion ejecucion;
        QStringList mensajes;
        AnfitrionPrueba anfitrion;
    };

    // One press of the button's road.
    void comprobar(Resultado &r, vennickupdate::Ejecucion e, common::MessageRecorder &mensajes,
                   qint64 plazoMs = 10000, const QString &carpetaWindows = QString())
    {
        // The settings move into r before the check is built, because it works on r.ejecucion and
        // the asserts read that same object later.
        r.ejecucion = std::move(e);
        ConsultaActualizaciones c(r.ejecucion, r.anfitrion, mensajes, r.respuesta, r.id);
        // Ten seconds unless the test gives another value, so a stalled server does not hold a
        // test for the check's default of 50 s. Tests that let the wait run out pass 1600.
        c.setPlazoMs(plazoMs);
        // Only peticion() gives a folder. The other callers leave it empty and expect no question
        // about test updates among their messages.
        c.setCarpetaWindows(carpetaWindows);
        r.fin = c.comprobar();
        // Taken after comprobar() has returned, so the list holds questions and notices alike, in
        // the order they came.
        r.mensajes = mensajes.texts();
    }

    static QString lista(const QStringList &textos) { return textos.join(QStringLiteral(" | ")); }

    // Each text begins as expected, in order, and nothing more came.
    static bool empiezan(const QStringList &textos, const QStringList &esperados)
    {
        // Comparing the sizes first keeps at(i) inside both lists and makes a missing or extra
        // message fail. With { kClaveId, kIdCero } expected and only the first one shown, the
        // result is false; two empty lists give true.
        if (textos.size() != esperados.size())
            return false;
        for (qsizetype i = 0; i < textos.size(); ++i) {
            if (!textos.at(i).startsWith(esperados.at(i)))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void peticion_data()
    {
        QTest::addColumn<QString>("codeName");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("marca"); // 0 no marker, 1 marker and Yes, 2 marker and No
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("plain body") << "halvex2011"
                                    << "1000000" << 0
                                    << QByteArray("nombrelicencia=halvex2011&version=1000000");
        QTest::newRow("test marker, Yes: a test update")
            << "halvex2011"
            << "1000000" << 1
            << QByteArray("nombrelicencia=halvex2011&version=1000000"
                          "&prueba=1");
        QTest::newRow("test marker, No: the plain body")
            << "halvex2011"
            << "1000000" << 2 << QByteArray("nombrelicencia=halvex2011&version=1000000");
        // ERROR and an empty version are sent like any other values; neither stops the request,
        // and the version key stays in the body with nothing after its equals sign.
        QTest::newRow("missing keys and no version go as read")
            << "ERROR"
            << "" << 0 << QByteArray("nombrelicencia=ERROR&version=");
        // Unencoded, this codeName would add a second parameter, prueba=1, to the body. Here the
        // space becomes %20 and not a plus sign, & becomes %26, = becomes %3D, and ñ becomes the
        // two UTF-8 bytes %C3%B1.
        QTest::newRow("values are percent-encoded")
            << "halvex 2011&prueba=1"
            << "1.0=ñ" << 0 << QByteArray("nombrelicencia=halvex%202011%26prueba%3D1&version=1.0%3D%C3%B1");
    }

    void peticion()
    {
        QFETCH(QString, codeName);
        QFETCH(QString, version);
        QFETCH(int, marca);
        QFETCH(QByteArray, cuerpo);
        testsupport::ScratchFolders scratch;
        common::MessageRecorder mensajes;
        // The answer is the same in each row, so the check always ends with kAlDia and only the
        // request differs.
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor, "no update");
        QVERIFY(servidor.escuchar());
        const QString windows = scratch.home();
        if (marca != 0) {
            // The marker is written empty: its presence alone brings the question. It must exist
            // before the check runs.
            QVERIFY(
                testsupport::writeTestFile(windows + QStringLiteral("/xel/vennickupdatepruebas.ini"), ""));
            // The reply is queued in advance because the check asks while comprobar() is blocking.
            // Yes adds prueba=1 to the body; No leaves the body as it is without a marker.
            mensajes.queueAnswer(marca == 1 ? common::vbYes : common::vbNo);
        }
        vennickupdate::Ejecucion e = ejecucion(scratch, servidor.hostPuerto());
        // The row's values replace those set by ejecucion(), and have to do so before the settings
        // are handed over.
        e.codeName = codeName;
        e.version = version;
        Resultado r;
        comprobar(r, e, mensajes, 10000, windows);

        // Besides excluding a repeated request, this stops the test when none arrived, before
        // constFirst() is called on an empty list.
        QCOMPARE(servidor.peticiones().size(), 1);
        const PeticionHttp &p = servidor.peticiones().constFirst();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.ruta, QByteArray("/vennickupdate/update.asp"));
        QCOMPARE(p.cabecera("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(p.cuerpo, cuerpo);
        // The question is recorded as a message too, so with a marker the list is the question
        // followed by kAlDia, and without one just kAlDia.
        QStringList esperados;
        if (marca != 0) {
            esperados << QStringLiteral("Probar actualización de prueba");
            QCOMPARE(mensajes.records().constFirst().icon, common::MessageIcon::Question);
            QCOMPARE(mensajes.records().constFirst().buttons, common::MessageButtons::YesNo);
        }
        esperados << kAlDia;
        // Equality, not beginnings: an added sentence in either message fails here.
        QCOMPARE(r.mensajes, esperados);
        QCOMPARE(r.fin, FinComprobacion::ProcesoTerminado);
        // The wait cursor goes on once and off once, also when a question was asked.
        QCOMPARE(r.anfitrion.cursores, (QList<bool> { true, false }));
    }

    void respuestas_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<int>("estado"); // the HTTP status of the answer
        QTest::addColumn<QStringList>("mensajes"); // beginnings, in order
        QTest::addColumn<FinComprobacion>("fin");
        QTest::addColumn<int>("id");
        // The empty text doubles as the sign for "no download", so a row cannot expect a download
        // with an empty remote folder. respuestas() derives the number of downloads and its folder
        // checks from it.
        QTest::addColumn<QString>("remota"); // the download's remote folder; empty: no download
        const auto sigue = FinComprobacion::Sigue;
        const auto termina = FinComprobacion::ProcesoTerminado;
        const auto descarga = FinComprobacion::Descarga;
        QTest::newRow("ERROR: the check ends, nothing said")
            << QByteArray("ERROR") << 200 << QStringList {} << sigue << 0 << "";
        // Only the capitals are a refusal. This text counts as an answer without keys: the id is
        // reported missing, then taken as 0, which brings the second message. A refused connection
        // ends in the same way.
        QTest::newRow("Error in other case is no refusal")
            << QByteArray("Error") << 200 << QStringList { kClaveId, kIdCero } << termina << 0 << "";
        QTest::newRow("no update") << QByteArray("no update") << 200 << QStringList { kAlDia } << termina << 0
                                   << "";
        // Spaces at both ends are dropped and case is ignored before the comparison.
        QTest::newRow("No Update with spaces around")
            << QByteArray("   No Update  ") << 200 << QStringList { kAlDia } << termina << 0 << "";
        // Line ends and tabs around it are no part of the answer.
        QTest::newRow("no update and a line break")
            << QByteArray("no update\r\n") << 200 << QStringList { kAlDia } << termina << 0 << "";
        QTest::newRow("no update and a bare line feed")
            << QByteArray("no update\n") << 200 << QStringList { kAlDia } << termina << 0 << "";
        QTest::newRow("no update between tabs and line ends")
            << QByteArray("\r\n\tNO UPDATE\t\n") << 200 << QStringList { kAlDia } << termina << 0 << "";
        // The whole trimmed answer has to match, so the words within a longer text lead to the
        // search for keys instead.
        QTest::newRow("no update inside a sentence is no such answer")
            << QByteArray("there is no update") << 200 << QStringList { kClaveId, kIdCero } << termina << 0
            << "";
        QTest::newRow("id 0: no download") << QByteArray("#idactualizacion=0#directorio=x#") << 200
                                           << QStringList { kIdCero } << termina << 0 << "";
        QTest::newRow("package offered") << QByteArray("#idactualizacion=17#directorio=pub/17#") << 200
                                         << QStringList {} << descarga << 17 << "pub/17";
        // One # may close a value and open the next key: the one after pub/dir also starts
        // idactualizacion. Text before the first key and after the last value is ignored.
        QTest::newRow("pairs sharing their separators, keys in any order")
            << QByteArray("texto#directorio=pub/dir#idactualizacion=23#fin") << 200 << QStringList {}
            << descarga << 23 << "pub/dir";
        // A missing directorio does not stop the download. The message is shown, the word ERROR
        // becomes the folder's name, and the check still ends in Descarga.
        QTest::newRow("no directorio: the key message, the folder ERROR")
            << QByteArray("#idactualizacion=17#") << 200 << QStringList { kClaveDirectorio } << descarga << 17
            << "ERROR";
        // A value counts only when a # closes it, so an answer cut in the middle of a number
        // cannot pass a shortened id. It is handled as a missing key, giving id 0.
        QTest::newRow("id without its closing #: a missing key")
            << QByteArray("#idactualizacion=17") << 200 << QStringList { kClaveId, kIdCero } << termina << 0
            << "";
        QTest::newRow("keys are case-sensitive") << QByteArray("#IDACTUALIZACION=17#directorio=x#") << 200
                                                 << QStringList { kClaveId, kIdCero } << termina << 0 << "";
        // The blank before the number is skipped, reading stops at the text after it, and 2.5 is
        // rounded to the even neighbour, 2.
        QTest::newRow("the id's leading number, halves to even")
            << QByteArray("#idactualizacion= 2.5 paquetes#directorio=x#") << 200 << QStringList {} << descarga
            << 2 << "x";
        // The key is present, so there is no message about a missing one; the text reads as 0 and
        // only the zero id is reported.
        QTest::newRow("an id that is no number") << QByteArray("#idactualizacion=diecisiete#") << 200
                                                 << QStringList { kIdCero } << termina << 0 << "";
        // Ends with the opening quotation mark, so each row appends the number exactly as the
        // message must show it.
        const QString idNoValido
            = QStringLiteral("El servidor de actualizaciones ofrece la actualización número «");
        QTest::newRow("an id beyond 32 bits: refused with a sentence")
            << QByteArray("#idactualizacion=99999999999#directorio=x#") << 200
            << QStringList { idNoValido
                             + QStringLiteral("99999999999», que no es válido: debe ser un número entero "
                                              "entre 1 y 2147483647. No se ha descargado nada; "
                                              "inténtelo más tarde.") }
            << sigue << 0 << "";
        // One more than 2147483647, the largest signed 32-bit value. Stored in a qint32 it would
        // not keep its value, so it is refused and the id stays 0.
        QTest::newRow("the first id past 32 bits")
            << QByteArray("#idactualizacion=2147483648#directorio=x#") << 200
            << QStringList { idNoValido + QStringLiteral("2147483648»") } << sigue << 0 << "";
        QTest::newRow("a negative id past 32 bits")
            << QByteArray("#idactualizacion=-99999999999#directorio=x#") << 200
            << QStringList { idNoValido + QStringLiteral("-99999999999», que no es válido") } << sigue << 0
            << "";
        // 400 nines are beyond the largest double, about 1.8e308. The message shows the first 40
        // digits and an ellipsis, so its length does not follow that of the answer.
        QTest::newRow("an id past a double, shown cut")
            << QByteArray("#idactualizacion=") + QByteArray(400, '9') + QByteArray("#directorio=x#") << 200
            << QStringList { idNoValido + QString(40, u'9') + QStringLiteral("…», que no es válido") }
            << sigue << 0 << "";
        // The upper bound itself is accepted and also names the local folder.
        QTest::newRow("the last id of 32 bits") << QByteArray("#idactualizacion=2147483647#directorio=pub#")
                                                << 200 << QStringList {} << descarga << 2147483647 << "pub";
        // The id is accepted before the folder is looked at, so it stays 17 although there is no
        // download. The rows below with a bad directorio expect the same.
        QTest::newRow("directorio with ..") << QByteArray("#idactualizacion=17#directorio=pub/../../etc#")
                                            << 200 << QStringList { kNoValida } << sigue << 17 << "";
        QTest::newRow("absolute directorio") << QByteArray("#idactualizacion=17#directorio=/etc#") << 200
                                             << QStringList { kNoValida } << sigue << 17 << "";
        QTest::newRow("directorio with a backslash") << QByteArray("#idactualizacion=17#directorio=pub\\17#")
                                                     << 200 << QStringList { kNoValida } << sigue << 17 << "";
        // FTP commands end at a line break, so the text after it could be read as a command of its
        // own if the folder name were sent as it came.
        QTest::newRow("directorio with a control character")
            << QByteArray("#idactualizacion=17#directorio=pub\r\nDELE x#") << 200 << QStringList { kNoValida }
            << sigue << 17 << "";
        QTest::newRow("empty directorio") << QByteArray("#idactualizacion=17#directorio=#") << 200
                                          << QStringList { kNoValida } << sigue << 17 << "";
        QTest::newRow("directorio .") << QByteArray("#idactualizacion=17#directorio=.#") << 200
                                      << QStringList { kNoValida } << sigue << 17 << "";
        QTest::newRow("directorio with an empty name")
            << QByteArray("#idactualizacion=17#directorio=a//b#") << 200 << QStringList { kNoValida } << sigue
            << 17 << "";
        QTest::newRow("directorio with ./") << QByteArray("#idactualizacion=17#directorio=./pub#") << 200
                                            << QStringList { kNoValida } << sigue << 17 << "";
        // -5 fits in 32 bits, so it gets the general message and not the one that quotes the
        // number. Unlike in the rows with a bad directorio, the id stays 0.
        QTest::newRow("negative id: no offer, no download")
            << QByteArray("#idactualizacion=-5#directorio=x#") << 200 << QStringList { kNoValida } << sigue
            << 0 << "";
        // The status is not looked at: the page's text goes through the same search for keys and
        // ends as an answer with none.
        QTest::newRow("a page of an error status is an answer like any other")
            << QByteArray("<html>Not Found</html>") << 404 << QStringList { kClaveId, kIdCero } << termina
            << 0 << "";
        // The keys take the first 35 of 80035 bytes, so they lie well within the part that is
        // read, and the cut falls in the filler.
        QTest::newRow("an answer past 64 KiB is read up to there")
            << QByteArray("#idactualizacion=17#directorio=pub#") + QByteArray(80000, 'x') << 200
            << QStringList {} << descarga << 17 << "pub";
        // The keys start at byte 70000, beyond the 65536 that are read, so the answer seems to
        // hold none.
        QTest::newRow("a key past 64 KiB is not read")
            << QByteArray(70000, 'x') + QByteArray("#idactualizacion=17#directorio=pub#") << 200
            << QStringList { kClaveId, kIdCero } << termina << 0 << "";
    }

    // The offered version shown in the offer: the answer's optional key,
    // only when written as a version.
    void versionOfrecida_data()
    {
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<QString>("version");
        QTest::newRow("none") << "#idactualizacion=17#directorio=pub/17#"
                              << "";
        QTest::newRow("four parts") << "#idactualizacion=17#version=2.1.0.45#directorio=x#"
                                    << "2.1.0.45";
        // The # after the 3 also opens the next key, as with the other keys of the answer.
        QTest::newRow("sharing its separators") << "#version=3#idactualizacion=17#"
                                                << "3";
        // A value that is not digits and dots gives an empty text, so markup sent by the server
        // does not reach the offer.
        QTest::newRow("not a version") << "#version=<b>nueva</b>#"
                                       << "";
        // Four parts are accepted and five are not; the value is dropped whole rather than cut to
        // 1.2.3.4.
        QTest::newRow("five parts") << "#version=1.2.3.4.5#"
                                    << "";
        QTest::newRow("without its closing #") << "#idactualizacion=17#version=2.0"
                                               << "";
    }
    void versionOfrecida()
    {
        QFETCH(QString, respuesta);
        QFETCH(QString, version);
        // A static call on the answer's text alone, so these rows need neither a server nor
        // settings.
        QCOMPARE(ConsultaActualizaciones::versionOfrecida(respuesta), version);
    }

    void respuestas()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(int, estado);
        QFETCH(QStringList, mensajes);
        QFETCH(FinComprobacion, fin);
        QFETCH(int, id);
        QFETCH(QString, remota);
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        // The lambda holds cuerpo and estado by reference. Both are declared before servidor and
        // so outlive it.
        servidor.setResponder([&](const PeticionHttp &) {
            // Content-Length is the body's true size, so the answer is complete and the check need
            // not wait for its deadline, unlike in cuerpoIncompletoEnElPlazo().
            return RespuestaHttp { "HTTP/1.1 " + QByteArray::number(estado)
                                       + " Estado\r\nContent-Type: text/plain\r\nContent-Length: "
                                       + QByteArray::number(cuerpo.size()) + "\r\nConnection: close\r\n\r\n"
                                       + cuerpo,
                                   true };
        });
        QVERIFY(servidor.escuchar());
        // A setup.ini of an earlier download waits in the package's folder.
        const QString carpeta
            = scratch.dataRoot() + QStringLiteral("/Halvex 2011/vennickupdate/update/") + QString::number(id);
        // Written only for rows with a download: the others assert at the end that the
        // application's folder does not exist, and this file would create it.
        if (!remota.isEmpty())
            QVERIFY(testsupport::writeTestFile(carpeta + QStringLiteral("/setup.ini"), "[inicio]\n"));

        Resultado r;
        comprobar(r, ejecucion(scratch, servidor.hostPuerto()), recorder);
        QVERIFY2(empiezan(r.mensajes, mensajes), qPrintable(lista(r.mensajes)));
        QCOMPARE(r.fin, fin);
        // The answer is kept even when it is refused, up to LongitudRespuesta bytes. The rows are
        // plain ASCII, so that cut cannot split a character and the two sides compare byte for
        // byte.
        QCOMPARE(r.respuesta.toUtf8(), cuerpo.left(ConsultaActualizaciones::LongitudRespuesta));
        QCOMPARE(r.id, id);
        // ProcesoTerminado and the call to KillPrograma() go together: exactly one call with that
        // end, none with the others.
        QCOMPARE(r.anfitrion.finales, fin == FinComprobacion::ProcesoTerminado ? 1 : 0);
        QCOMPARE(r.anfitrion.descargas, remota.isEmpty() ? 0 : 1);
        QCOMPARE(r.anfitrion.cursores, (QList<bool> { true, false }));
        // By the time the download is started the folder exists and the old setup.ini is gone, so
        // what is found there later cannot be left over from the earlier download.
        if (!remota.isEmpty()) {
            QCOMPARE(r.ejecucion.carpetaRemota, remota);
            QCOMPARE(r.ejecucion.carpetaLocal, carpeta);
            QVERIFY(QFileInfo(carpeta).isDir());
            QVERIFY(!QFileInfo::exists(carpeta + QStringLiteral("/setup.ini")));
        } else {
            // Without a download not even the application's folder is made, so the answer is
            // judged before anything is created on disk.
            QVERIFY(!QFileInfo::exists(scratch.dataRoot() + QStringLiteral("/Halvex 2011")));
        }
    }

    // The check makes no offer of its own: the download asks, once it has
    // listed the package's files and knows their size.
    void sinOfertaAntesDeListar()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor,
                                "#idactualizacion=5#directorio=p#");
        QVERIFY(servidor.escuchar());
        Resultado r;
        // Makes the download report that it did not start. The answer is a valid offer, so Sigue
        // below comes from this value alone, and the count of 1 shows that the download was
        // reached.
        r.anfitrion.descargaInicia = false;
        comprobar(r, ejecucion(scratch, servidor.hostPuerto()), recorder);
        QCOMPARE(r.fin, FinComprobacion::Sigue);
        QCOMPARE(recorder.count(), 0);
        QCOMPARE(r.anfitrion.descargas, 1);
    }

    // A server that takes the request and answers nothing: still no header
    // at the deadline, the connection message and the end.
    void sinCabeceraEnElPlazo()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        // No bytes at all, so the wait ends by the deadline and not by an answer.
        servidor.setResponder([](const PeticionHttp &) { return RespuestaHttp { QByteArray(), false }; });
        QVERIFY(servidor.escuchar());
        Resultado r;
        // A value to recognise later: it must survive, since at the deadline without a header the
        // answer text is left alone. A refused connection, in contrast, writes "Error" over it.
        r.respuesta = QStringLiteral("antes");
        // The deadline falls on a whole second: 1,6 s leave at least one
        // for the request, however the clock stands.
        comprobar(r, ejecucion(scratch, servidor.hostPuerto()), recorder, 1600);
        QVERIFY2(empiezan(r.mensajes, { kSinConexion }), qPrintable(lista(r.mensajes)));
        QVERIFY(r.mensajes.constFirst().contains(QStringLiteral("para que VennickUpdate pueda acceder")));
        QCOMPARE(recorder.last().icon, common::MessageIcon::Exclamation);
        QCOMPARE(r.fin, FinComprobacion::ProcesoTerminado);
        QCOMPARE(r.anfitrion.finales, 1);
        QCOMPARE(r.respuesta, QStringLiteral("antes"));
        QCOMPARE(r.anfitrion.cursores, (QList<bool> { true, false }));
        // Shows that the request did arrive, so the connection message comes from the missing
        // answer and not from a failed connection.
        QCOMPARE(servidor.peticiones().size(), 1);
    }

    // The deadline is counted on the monotonic clock given, 50 s by default.
    void plazoEnElRelojMonotono()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        servidor.setResponder([](const PeticionHttp &) { return RespuestaHttp { QByteArray(), false }; });
        QVERIFY(servidor.escuchar());
        // Moves only when the timer below advances it, so the 50 s pass without the test taking
        // that long.
        common::ManualElapsedClock reloj;
        QTimer avance;
        int pasos = 0;
        // The timer lives in this thread, so its lambda can run only while the check processes
        // events as it waits. A wait that blocked the event loop would never see the clock move.
        QObject::connect(&avance, &QTimer::timeout, &avance, [&] {
            // Ten seconds a step once the request is in.
            if (!servidor.peticiones().isEmpty()) {
                // Time stands still until the request has arrived, so a slow TLS handshake cannot
                // use up the steps. Five steps reach 50 s and the sixth, at 60 s, is past it.
                reloj.advanceSeconds(10);
                ++pasos;
            }
        });
        avance.start(10);
        vennickupdate::Ejecucion e = ejecucion(scratch, servidor.hostPuerto());
        Resultado r;
        r.ejecucion = e;
        // Built by hand because the helper comprobar() always sets a time limit, and here the
        // default one is under test.
        ConsultaActualizaciones c(r.ejecucion, r.anfitrion, recorder, r.respuesta, r.id);
        c.setReloj(&reloj);
        QCOMPARE(c.comprobar(), FinComprobacion::ProcesoTerminado);
        // value(0) gives an empty text when there is no message, so the test fails with its output
        // instead of reading past the end of the list.
        QVERIFY2(recorder.texts().value(0).startsWith(kSinConexion), qPrintable(lista(recorder.texts())));
        // 50 s of the clock: past the deadline at the sixth step.
        QVERIFY2(pasos >= 5 && pasos <= 7, qPrintable(QString::number(pasos)));
    }

    // The deadline falls on a whole second: the nearest one, a half to the
    // even second.
    void limiteEspera_data()
    {
        QTest::addColumn<qint64>("ahora");
        QTest::addColumn<qint64>("limite");
        QTest::newRow("down") << qint64(400) << qint64(50000);
        QTest::newRow("up") << qint64(600) << qint64(51000);
        // 500 ms plus 50000 is 50.5 s, halfway between 50 and 51, and goes down to 50. In the next
        // row 51.5 s goes up to 52, so halves do not always move the same way.
        QTest::newRow("a half, to the even second below") << qint64(500) << qint64(50000);
        QTest::newRow("a half, to the even second above") << qint64(1500) << qint64(52000);
        // One second before the end of a day of 86400000 ms: the limit runs past that figure and
        // is not wrapped to a new day.
        QTest::newRow("whole") << qint64(86399000) << qint64(86449000);
    }
    void limiteEspera()
    {
        QFETCH(qint64, ahora);
        // QTEST fetches the expected value from the column limite itself, which is why only ahora
        // is fetched above.
        QTEST(ConsultaActualizaciones::limiteEspera(ahora, 50000), "limite");
    }

    // The head of the answer came, the body stalls: the text so far is the
    // answer, no connection message.
    void cuerpoIncompletoEnElPlazo()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor);
        servidor.setResponder([](const PeticionHttp &) {
            // The header promises 500 bytes and only 19 follow, so the check keeps waiting for the
            // rest until its deadline.
            return RespuestaHttp { "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n#idactualizacion=0#",
                                   false };
        });
        QVERIFY(servidor.escuchar());
        Resultado r;
        // The deadline falls on a whole second: 1,6 s leave at least one
        // for the request, however the clock stands.
        comprobar(r, ejecucion(scratch, servidor.hostPuerto()), recorder, 1600);
        QCOMPARE(r.respuesta, QStringLiteral("#idactualizacion=0#"));
        // The key is complete in the part received, so the text is processed like a whole answer,
        // and id 0 gives its usual message.
        QVERIFY2(empiezan(r.mensajes, { kIdCero }), qPrintable(lista(r.mensajes)));
        QCOMPARE(r.fin, FinComprobacion::ProcesoTerminado);
    }

    // Refused at once: counted as a server that cannot be reached, the
    // answer "Error" and its messages.
    void puertoCerradoRespuestaError()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        Resultado r;
        comprobar(r, ejecucion(scratch, QStringLiteral("127.0.0.1:") + QString::number(puertoCerrado())),
                  recorder);
        // The failure is stored as if it were the server's text and then follows the road of an
        // answer without keys, hence the two messages below instead of the one about the
        // connection.
        QCOMPARE(r.respuesta, QStringLiteral("Error"));
        QVERIFY2(empiezan(r.mensajes, { kClaveId, kIdCero }), qPrintable(lista(r.mensajes)));
        QCOMPARE(r.fin, FinComprobacion::ProcesoTerminado);
        QCOMPARE(r.anfitrion.cursores, (QList<bool> { true, false }));
    }

    void servidorNoVerificado_data()
    {
        // The mode travels as an int, so the enumeration needs no metatype declaration; the test
        // converts it back.
        QTest::addColumn<int>("modo");
        QTest::addColumn<QByteArray>("certificado");
        QTest::addColumn<bool>("confiar");
        const int https = int(ServidorPrueba::Modo::Https);
        // The test authority is trusted here, but it did not sign this certificate.
        QTest::newRow("self-signed") << https << QByteArray(pruebatls::kAutofirmado) << true;
        // The same certificate that the other tests accept; the only difference is that the
        // authority's path is cleared.
        QTest::newRow("authority not trusted") << https << QByteArray(pruebatls::kServidor) << false;
        QTest::newRow("certificate of another name") << https << QByteArray(pruebatls::kOtroNombre) << true;
        // The server answers without TLS, so there is no certificate to show. The empty value
        // marks that, both for the server's constructor and for the assert on the fingerprint.
        QTest::newRow("plain http: never asked") << int(ServidorPrueba::Modo::Http) << QByteArray() << true;
    }

    void servidorNoVerificado()
    {
        QFETCH(int, modo);
        QFETCH(QByteArray, certificado);
        QFETCH(bool, confiar);
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        // An empty array becomes a null pointer, not a pointer to an empty name. certificado is
        // declared before servidor, so the text stays valid as long as the server exists.
        ServidorPrueba servidor(ServidorPrueba::Modo(modo),
                                certificado.isEmpty() ? nullptr : certificado.constData(), "no update");
        QVERIFY(servidor.escuchar());
        vennickupdate::Ejecucion e = ejecucion(scratch, servidor.hostPuerto());
        if (!confiar)
            e.ajustes.certificados.clear();
        Resultado r;
        comprobar(r, e, recorder);
        // One message, about the server's identity: neither the network nor
        // a key of an answer that was never read.
        QVERIFY2(empiezan(r.mensajes, { kAcceso }), qPrintable(lista(r.mensajes)));
        const QString &mensaje = r.mensajes.constFirst();
        // The message closes with the sentence shared with the program, so the test follows a
        // change of its wording.
        QVERIFY2(mensaje.endsWith(vennickupdate::ConsultaActualizaciones::TextoSinDescarga),
                 qPrintable(mensaje));
        // The certificate named, where the server showed one.
        if (!certificado.isEmpty())
            QVERIFY2(mensaje.contains(u"el certificado que presenta") && mensaje.contains(u"huella SHA-256 "),
                     qPrintable(mensaje));
        // A reason follows the description; the host, a setting, is not in it.
        QVERIFY(mensaje.size() > kAcceso.size() + 20);
        QVERIFY2(!mensaje.contains(QStringLiteral("127.0.0.1")), qPrintable(mensaje));
        QVERIFY(!mensaje.contains(u"idactualizacion"));
        QCOMPARE(recorder.records().constFirst().icon, common::MessageIcon::Exclamation);
        // The same stored text as for a closed port, yet without the messages about keys: the
        // identity failure is reported in their place.
        QCOMPARE(r.respuesta, QStringLiteral("Error"));
        QCOMPARE(r.fin, FinComprobacion::ProcesoTerminado);
        // The connection is dropped during the TLS handshake, before the licence name and version
        // in the body are sent.
        QVERIFY(servidor.peticiones().isEmpty());
    }

    void sinAjustes_data()
    {
        // Names the setting that the row replaces with valor; the others keep the working values
        // of ejecucion().
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mensaje");
        const QString servidor
            = QStringLiteral("Esta instalación no tiene configurado el servidor de actualizaciones.");
        const QString descarga
            = QStringLiteral("Esta instalación no tiene configurada la descarga de actualizaciones.");
        QTest::newRow("no servidor") << "servidor"
                                     << "" << servidor;
        // servidor is a host with an optional port. A path or an account makes it count as not
        // configured, with the same message as an empty value.
        QTest::newRow("servidor with a path") << "servidor"
                                              << "127.0.0.1/otra" << servidor;
        QTest::newRow("servidor with an account") << "servidor"
                                                  << "u:p@127.0.0.1" << servidor;
        QTest::newRow("no ftp") << "ftp"
                                << "" << descarga;
        QTest::newRow("no contrasenaftp") << "contrasenaftp"
                                          << "" << descarga;
        QTest::newRow("no clavepublica") << "clavepublica"
                                         << "" << descarga;
    }

    void sinAjustes()
    {
        QFETCH(QString, clave);
        QFETCH(QString, valor);
        QFETCH(QString, mensaje);
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        ServidorPrueba servidor(ServidorPrueba::Modo::Https, pruebatls::kServidor, "no update");
        QVERIFY(servidor.escuchar());
        vennickupdate::Ejecucion e = ejecucion(scratch, servidor.hostPuerto());
        // The last branch takes whatever is left, so a row for another setting needs its own
        // branch here; otherwise it would empty clavepublica instead.
        if (clave == u"servidor")
            e.ajustes.servidor = valor;
        else if (clave == u"ftp")
            e.ajustes.ftp = valor;
        else if (clave == u"contrasenaftp")
            e.ajustes.contrasenaftp = valor;
        else
            e.ajustes.clavepublica = valor;
        Resultado r;
        comprobar(r, e, recorder);
        QCOMPARE(r.mensajes, QStringList { mensaje });
        QCOMPARE(recorder.last().icon, common::MessageIcon::Exclamation);
        // A missing setting does not end the process: the check returns Sigue after its one
        // message.
        QCOMPARE(r.fin, FinComprobacion::Sigue);
        // Counts connections, which is stricter than counting requests. In the FTP and key rows
        // servidor still points to this server, so an attempt would show.
        QCOMPARE(servidor.conexiones, 0);
        // The settings are examined before the wait begins, so the cursor is never changed.
        QVERIFY(r.anfitrion.cursores.isEmpty());
        // The settings are never in a message.
        QVERIFY(!r.mensajes.join(u' ').contains(QStringLiteral("clave-de-prueba")));
    }

    void urlServicio_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("url");
        QTest::newRow("host") << "actualizaciones.example"
                              << "https://actualizaciones.example/vennickupdate/update.asp";
        // Blanks at both ends are removed and the port is kept; the scheme and the path are added
        // by the method.
        QTest::newRow("host and port, blanks around") << " 127.0.0.1:8443 "
                                                      << "https://127.0.0.1:8443/vennickupdate/update.asp";
        // Only the method chooses the scheme, so a value that brings one is refused, not rewritten
        // to https.
        QTest::newRow("a scheme of its own") << "http://actualizaciones.example"
                                             << "";
        QTest::newRow("query") << "actualizaciones.example?a=1"
                               << "";
    }

    void urlServicio()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, url);
        const QUrl u = ConsultaActualizaciones::urlServicio(servidor);
        // A refused setting yields an invalid URL, which is turned into an empty text here to
        // match the table's empty column.
        QCOMPARE(u.isValid() ? u.toString() : QString(), url);
    }

    // The download folder's missing parents are made, each private to the
    // user; a file in the way is a failure that is shown.
    void crearDirectorio()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        // Left at its defaults: these tests use only its list carpetasCreadas, which
        // CrearDirectorio() fills and RetirarCarpetasVacias() empties.
        vennickupdate::Ejecucion e;
        AnfitrionPrueba anfitrion;
        QString respuesta;
        qint32 id = 0;
        ConsultaActualizaciones c(e, anfitrion, recorder, respuesta, id);
        const QString base = scratch.dataRoot() + QStringLiteral("/nueva");
        const QString carpeta = base + QStringLiteral("/a/b/17");
        QVERIFY(c.CrearDirectorio(carpeta));
        // Parents first, the order in which folders have to be made. The same list serves below to
        // check the record kept in e.
        const QStringList hechas { base, base + QStringLiteral("/a"), base + QStringLiteral("/a/b"),
                                   carpeta };
        for (const QString &f : hechas) {
            const auto permisos = QFileInfo(f).permissions();
            // Each folder is checked, not just the last: a parent open to the group or others
            // would fail even if the folder inside it were private.
            QVERIFY2(!(permisos
                       & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                          | QFile::WriteOther | QFile::ExeOther)),
                     qPrintable(f));
        }
        // A folder that already exists is a success without a message, and it is not recorded
        // again, as the exact comparison of carpetasCreadas below shows.
        QVERIFY(c.CrearDirectorio(carpeta));
        QCOMPARE(recorder.count(), 0);

        // A plain file where a parent folder is needed makes the next call fail; its message
        // quotes the full path asked for, not just the part that failed.
        QVERIFY(testsupport::writeTestFile(base + QStringLiteral("/fichero"), "x"));
        QVERIFY(!c.CrearDirectorio(base + QStringLiteral("/fichero/17")));
        QCOMPARE(recorder.count(), 1);
        QVERIFY2(recorder.last().text.startsWith(QStringLiteral("Error en CrearDirectorio: '") + base
                                                 + QStringLiteral("/fichero/17' :")),
                 qPrintable(recorder.last().text));
        QVERIFY(!c.CrearDirectorio(QString()));

        // Every folder made is listed, in its order; a failure removes what
        // that call made, never what an earlier one did.
        QCOMPARE(e.carpetasCreadas, hechas);
        // Only the two new folders are added; base existed already and keeps its single entry.
        QVERIFY(c.CrearDirectorio(base + QStringLiteral("/c/d")));
        QCOMPARE(e.carpetasCreadas,
                 hechas + QStringList({ base + QStringLiteral("/c"), base + QStringLiteral("/c/d") }));

        // Those left empty go, the last made first; one that holds a file
        // stays with its parents.
        QVERIFY(testsupport::writeTestFile(base + QStringLiteral("/a/b/dato"), "x"));
        // Going from the last folder made to the first lets a parent become empty before its turn:
        // d goes before c. Folder 17 is empty and goes; b holds dato, so b, a and base stay and
        // remain listed for a later call.
        ConsultaActualizaciones::RetirarCarpetasVacias(e);
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/c")));
        QVERIFY(!QFileInfo::exists(carpeta));
        QVERIFY(QFileInfo(base + QStringLiteral("/a/b")).isDir());
        QCOMPARE(e.carpetasCreadas,
                 (QStringList { base, base + QStringLiteral("/a"), base + QStringLiteral("/a/b") }));
        // Both files have to go: dato keeps b in place, and fichero keeps base in place.
        QVERIFY(QFile::remove(base + QStringLiteral("/a/b/dato")));
        QVERIFY(QFile::remove(base + QStringLiteral("/fichero")));
        ConsultaActualizaciones::RetirarCarpetasVacias(e);
        QVERIFY(!QFileInfo::exists(base));
        QVERIFY(e.carpetasCreadas.isEmpty());
        // The data root was not made by CrearDirectorio(), so it is not in the list and is never a
        // candidate for removal.
        QVERIFY(QFileInfo(scratch.dataRoot()).isDir());
    }

    // A folder that cannot be made midway: the parents this call made go
    // again.
    void crearDirectorioQueFallaARetirar()
    {
        testsupport::ScratchFolders scratch;
        common::MessageRecorder recorder;
        AnfitrionPrueba anfitrion;
        vennickupdate::Ejecucion e;
        QString respuesta;
        qint32 id = 0;
        ConsultaActualizaciones c(e, anfitrion, recorder, respuesta, id);
        const QString base = scratch.dataRoot() + QStringLiteral("/nueva");
        QVERIFY(c.CrearDirectorio(base));
        // A name of 300 characters exceeds the 255 that common file systems allow, so a can be
        // made and the folder below it cannot. The failure thus falls after part of the path
        // exists.
        const QString larga = base + QStringLiteral("/a/") + QString(300, u'n') + QStringLiteral("/17");
        QVERIFY(!c.CrearDirectorio(larga));
        QCOMPARE(recorder.count(), 1);
        // The failed call takes back its own a and its entry in the list, while base, made by the
        // earlier successful call, keeps both.
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/a")));
        QVERIFY(QFileInfo(base).isDir());
        QCOMPARE(e.carpetasCreadas, QStringList { base });
    }

    // An application name that would leave the data root gives no folder.
    void carpetaDescargaBajoLosDatos()
    {
        vennickupdate::Ejecucion e;
        // The slash at the end must not be doubled in the result. The folder need not exist: the
        // method only composes the path.
        e.carpetaDatos = QStringLiteral("/datos/");
        e.NombreAplicacion = QStringLiteral("Halvex 2011");
        QCOMPARE(ConsultaActualizaciones::carpetaDescarga(e, 17),
                 QStringLiteral("/datos/Halvex 2011/vennickupdate/update/17"));
        // The name is used as one folder in the path, so a step upwards gives an empty result.
        // CrearDirectorio() in turn fails on an empty path.
        e.NombreAplicacion = QStringLiteral("..");
        QVERIFY(ConsultaActualizaciones::carpetaDescarga(e, 17).isEmpty());
        e.NombreAplicacion = QStringLiteral("../../etc");
        QVERIFY(ConsultaActualizaciones::carpetaDescarga(e, 17).isEmpty());
        e.NombreAplicacion = QStringLiteral("Halvex 2011");
        // Ids below 1 have no folder, which matches the range from 1 to 2147483647 stated in the
        // message about an invalid id.
        QVERIFY(ConsultaActualizaciones::carpetaDescarga(e, -5).isEmpty());
        QVERIFY(ConsultaActualizaciones::carpetaDescarga(e, 0).isEmpty());
    }
};

// The generated .moc file has to be included after the class, because a Q_OBJECT class defined in
// a source file gets its meta-object code from there; without it the program does not link.
VENNICK_TEST_MAIN(TstConsultaActualizaciones)
#include "tst_consultaactualizaciones.moc"
