// The panel's page view and its fetcher: local pages below a scratch
// installation folder and web pages from a loopback server; titles as the
// page gives them, what a page can make the view read, the bounds, links.
#include "programs/pellora/widgets/navegador.h"

#include "common/tests/support/casoshtml.h"
#include "common/tests/support/testenvironment.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkProxyFactory>
#include <QPixmap>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>

using pellora::CargadorPaginas;
using pellora::Navegador;
using pellora::PaginaCargada;

namespace {

// The page of the local tests, below the installation folder.
const QString kInicio = QStringLiteral("datoslocales/prog/inicio.html");

QByteArray paginaHtml(const QByteArray &titulo, const QByteArray &cuerpo = QByteArray("<p>texto</p>"))
{
    return "<html><head><title>" + titulo + "</title></head><body>" + cuerpo + "</body></html>";
}

QByteArray png(QSize tamano, QColor color)
{
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray datos;
    QBuffer destino(&datos);
    destino.open(QIODevice::WriteOnly);
    imagen.save(&destino, "PNG");
    return datos;
}

// The picture a page may show (7 x 5) and the one outside its origin that it
// must never get (9 x 9).
const QSize kPropia(7, 5);
const QSize kAjena(9, 9);

QByteArray http(const QByteArray &cuerpo, const QByteArray &tipo = "text/html; charset=utf-8",
                const QByteArray &estado = "200 OK", bool conLargo = true)
{
    QByteArray r = "HTTP/1.1 " + estado + "\r\nContent-Type: " + tipo + "\r\nConnection: close\r\n";
    if (conLargo)
        r += "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n";
    return r + "\r\n" + cuerpo;
}

QByteArray redireccion(const QByteArray &destino)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + destino
        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A tiny HTTP server on loopback: a fixed answer per path (404 otherwise),
// none for the paths that stay silent; keeps the paths asked for.
class ServidorPrueba : public QObject
{
public:
    ServidorPrueba()
    {
        m_servidor.listen(QHostAddress::LocalHost);
        connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_servidor.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { atender(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_servidor.serverPort());
    }
    void responder(const QByteArray &ruta, const QByteArray &respuesta)
    {
        m_respuestas.insert(ruta, respuesta);
    }
    // Nothing at all, or the start of an answer, and the connection kept open.
    void callar(const QByteArray &ruta, const QByteArray &comienzo = QByteArray())
    {
        m_calladas.insert(ruta, comienzo);
    }
    QList<QByteArray> pedidas;

private:
    void atender(QTcpSocket *s)
    {
        QByteArray pedido = s->property("pedido").toByteArray() + s->readAll();
        s->setProperty("pedido", pedido);
        if (!pedido.contains("\r\n\r\n") || s->property("atendido").toBool())
            return;
        s->setProperty("atendido", true);
        const QList<QByteArray> linea = pedido.left(pedido.indexOf("\r\n")).split(' ');
        const QByteArray ruta = linea.value(1);
        pedidas.append(ruta);
        if (m_calladas.contains(ruta)) {
            s->write(m_calladas.value(ruta));
            return;
        }
        s->write(m_respuestas.value(ruta, http("no", "text/plain", "404 Not Found")));
        s->disconnectFromHost();
    }

    QTcpServer m_servidor;
    QHash<QByteArray, QByteArray> m_respuestas;
    QHash<QByteArray, QByteArray> m_calladas;
};

// A scratch installation folder with files written below it.
class Instalacion
{
public:
    Instalacion()
        : m_scratch(QStringLiteral("navegador"))
    { }

    QString raiz() const { return m_scratch.installDir(); }
    // Beside the installation folder, outside it.
    QString fuera() const { return m_scratch.root(); }

    void escribir(const QString &ruta, const QByteArray &datos) const
    {
        escribirEn(raiz() + u'/' + ruta, datos);
    }

    static void escribirEn(const QString &ruta, const QByteArray &datos)
    {
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(ruta));
        f.write(datos);
    }

    void enlazar(const QString &ruta, const QString &destino) const
    {
        QDir().mkpath(QFileInfo(raiz() + u'/' + ruta).absolutePath());
        QVERIFY2(QFile::link(destino, raiz() + u'/' + ruta), qPrintable(ruta));
    }

private:
    testsupport::ScratchFolders m_scratch;
};

// What came of one load: the signal, the address it carried, and the title
// the view reported while the completion was being signalled.
struct Carga
{
    int completas = 0;
    int errores = 0;
    QString direccion;
    QString tituloAlCompletar;
    QString motivo;
};

Carga esperar(Navegador &vista, const std::function<void()> &accion)
{
    Carga carga;
    QObject contexto;
    QObject::connect(&vista, &Navegador::NavigateComplete2, &contexto, [&](const QString &direccion) {
        ++carga.completas;
        carga.direccion = direccion;
        carga.tituloAlCompletar = vista.LocationName();
    });
    QObject::connect(&vista, &Navegador::NavigateError, &contexto,
                     [&](const QString &direccion, const QString &motivo) {
                         ++carga.errores;
                         carga.direccion = direccion;
                         carga.motivo = motivo;
                     });
    accion();
    if (!QTest::qWaitFor([&] { return carga.completas + carga.errores > 0; }, 5000))
        qWarning("no answer from the view");
    // Whatever else was already queued comes out now.
    QCoreApplication::processEvents();
    return carga;
}

Carga navegar(Navegador &vista, const QString &direccion)
{
    return esperar(vista, [&] { vista.Navigate(direccion); });
}

// The picture the document holds for the name after it was painted.
QImage imagenDe(Navegador &vista, const QString &nombre)
{
    vista.resize(400, 300);
    vista.show();
    vista.grab();
    const QVariant recurso = vista.document()->resource(QTextDocument::ImageResource, QUrl(nombre));
    if (recurso.userType() == QMetaType::QPixmap)
        return recurso.value<QPixmap>().toImage();
    return recurso.value<QImage>();
}

QString rellenar(QString texto, const Instalacion &inst, const ServidorPrueba &propio,
                 const ServidorPrueba &ajeno)
{
    return texto.replace(QStringLiteral("{fuera}"), inst.fuera())
        .replace(QStringLiteral("{propio}"), propio.base())
        .replace(QStringLiteral("{ajeno}"), ajeno.base());
}

} // namespace

class TestNavegador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void viewSettings();
    void titleAsTheDocumentGivesIt_data();
    void titleAsTheDocumentGivesIt();
    void webPages_data();
    void webPages();
    void localAddresses_data();
    void localAddresses();
    void droppedWebPages_data();
    void droppedWebPages();
    void picturesOnlyFromOwnOrigin_data();
    void picturesOnlyFromOwnOrigin();
    void styleSheetsAreNotRead();
    void pictureLimits_data();
    void pictureLimits();
    void sameFileDecodedOnce_data();
    void sameFileDecodedOnce();
    void decodedBytesBound();
    void links_data();
    void links();
    void newLoadDropsTheOneInProgress();
    void layoutBounds_data();
    void layoutBounds();
};

void TestNavegador::initTestCase()
{
    // The loopback server is reached directly, whatever proxy the machine has.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
}

void TestNavegador::viewSettings()
{
    Navegador vista(QStringLiteral("/nada"));
    QCOMPARE(vista.objectName(), QStringLiteral("navegador"));
    QVERIFY(vista.isReadOnly());
    QVERIFY(!vista.openLinks());
    QVERIFY(!vista.openExternalLinks());
    QCOMPARE(vista.cargador()->limiteTiempoMs(), 10000);
    QCOMPARE(vista.cargador()->limiteTamano(), 2 * 1024 * 1024);
    QCOMPARE(vista.cargador()->limiteImagenes(), 32);
    QCOMPARE(vista.cargador()->limiteBytesImagenes(), 8 * 1024 * 1024);
    QVERIFY(vista.LocationName().isEmpty());
    QVERIFY(!vista.Busy());
}

void TestNavegador::titleAsTheDocumentGivesIt_data()
{
    QTest::addColumn<QByteArray>("cabecera");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("exactly Pellora") << QByteArray("<title>Pellora</title>") << QStringLiteral("Pellora");
    QTest::newRow("leading space kept")
        << QByteArray("<title> Pellora</title>") << QStringLiteral(" Pellora");
    QTest::newRow("trailing space kept")
        << QByteArray("<title>Pellora </title>") << QStringLiteral("Pellora ");
    QTest::newRow("lower case kept") << QByteArray("<title>pellora</title>") << QStringLiteral("pellora");
    QTest::newRow("line break kept") << QByteArray("<title>Pell\nora</title>") << QStringLiteral("Pell\nora");
    QTest::newRow("named entity decoded")
        << QByteArray("<title>Pell&oacute;ra</title>") << QStringLiteral("Pellóra");
    QTest::newRow("numeric entities decoded")
        << QByteArray("<title>&#80;ell&#x6F;ra</title>") << QStringLiteral("Pellora");
    QTest::newRow("entities decoded once")
        << QByteArray("<title>A &amp;lt; B</title>") << QStringLiteral("A &lt; B");
    QTest::newRow("unknown entity as written")
        << QByteArray("<title>A &nada; B</title>") << QStringLiteral("A &nada; B");
    QTest::newRow("tags in any case") << QByteArray("<TITLE>Pellora</Title>") << QStringLiteral("Pellora");
    QTest::newRow("tag with attributes")
        << QByteArray("<title lang=\"es\">Pellora</title >") << QStringLiteral("Pellora");
    QTest::newRow("markup inside is text")
        << QByteArray("<title>Pe<b>llo</b>ra</title>") << QStringLiteral("Pe<b>llo</b>ra");
    QTest::newRow("first title wins")
        << QByteArray("<title>Pellora</title><title>Otro</title>") << QStringLiteral("Pellora");
    QTest::newRow("no title") << QByteArray("<meta name=\"x\" content=\"y\">") << QString();
    QTest::newRow("title never closed") << QByteArray("<title>Pellora") << QString();
    QTest::newRow("Latin-1 page by its meta")
        << QByteArray("<meta charset=\"iso-8859-1\"><title>Pell\xF3ra</title>") << QStringLiteral("Pellóra");
    QTest::newRow("UTF-8 without a meta")
        << QByteArray("<title>Pell\xC3\xB3ra</title>") << QStringLiteral("Pellóra");
}

void TestNavegador::titleAsTheDocumentGivesIt()
{
    QFETCH(QByteArray, cabecera);
    QFETCH(QString, titulo);
    Instalacion inst;
    inst.escribir(kInicio, "<html><head>" + cabecera + "</head><body><p>hola</p></body></html>");
    Navegador vista(inst.raiz());
    const Carga carga = navegar(vista, kInicio);
    QCOMPARE(carga.errores, 0);
    QCOMPARE(carga.completas, 1);
    QCOMPARE(carga.direccion, kInicio);
    QCOMPARE(carga.tituloAlCompletar, titulo);
    QCOMPARE(vista.LocationName(), titulo);
    QCOMPARE(vista.LocationURL(), kInicio);
    QVERIFY(vista.toPlainText().contains(QStringLiteral("hola")));
    QVERIFY(!vista.Busy());
}

void TestNavegador::webPages_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("texto");
    QTest::newRow("utf-8 page") << http(paginaHtml("Pellora")) << QStringLiteral("Pellora")
                                << QStringLiteral("/pagina") << QStringLiteral("texto");
    QTest::newRow("Latin-1 by the header")
        << http(paginaHtml("Pell\xF3ra", "<p>econ\xF3mico</p>"), "text/html; charset=ISO-8859-1")
        << QStringLiteral("Pellóra") << QStringLiteral("/pagina") << QStringLiteral("económico");
    QTest::newRow("no content type, no length")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + paginaHtml("Pellora"))
        << QStringLiteral("Pellora") << QStringLiteral("/pagina") << QStringLiteral("texto");
    QTest::newRow("redirect gives the final address") << redireccion("/inicio") << QStringLiteral("Inicio")
                                                      << QStringLiteral("/inicio") << QStringLiteral("texto");
    QTest::newRow("plain text has no title")
        << http("<title>Pellora</title>", "text/plain") << QString() << QStringLiteral("/pagina")
        << QStringLiteral("<title>Pellora</title>");
}

void TestNavegador::webPages()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, titulo);
    QFETCH(QString, final);
    QFETCH(QString, texto);
    ServidorPrueba servidor;
    servidor.responder("/pagina", respuesta);
    servidor.responder("/inicio", http(paginaHtml("Inicio")));
    Navegador vista(QStringLiteral("/nada"));
    const Carga carga = navegar(vista, servidor.base() + QStringLiteral("/pagina"));
    QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
    QCOMPARE(carga.completas, 1);
    QCOMPARE(carga.tituloAlCompletar, titulo);
    QCOMPARE(vista.LocationName(), titulo);
    QCOMPARE(vista.LocationURL(), servidor.base() + final);
    QCOMPARE(carga.direccion, vista.LocationURL());
    QVERIFY2(vista.toPlainText().contains(texto), qPrintable(vista.toPlainText()));
}

void TestNavegador::localAddresses_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("completa");
    QTest::newRow("relative path") << kInicio << true;
    QTest::newRow("backslashes") << QStringLiteral("datoslocales\\prog\\inicio.html") << true;
    QTest::newRow("case differs from the file") << QStringLiteral("DatosLocales/Prog/Inicio.HTML") << true;
    QTest::newRow("link to a page inside") << QStringLiteral("datoslocales/prog/dentro.html") << true;
    QTest::newRow("climbing out") << QStringLiteral("../fuera.html") << false;
    QTest::newRow("climbing out midway") << QStringLiteral("datoslocales/../../fuera.html") << false;
    // Read with ".." dropped, this would name the start page.
    QTest::newRow("climbing inside") << QStringLiteral("datoslocales/prog/../inicio.html") << false;
    QTest::newRow("absolute path") << QStringLiteral("{fuera}/fuera.html") << false;
    QTest::newRow("file URL") << QStringLiteral("file://{fuera}/fuera.html") << false;
    QTest::newRow("file URL inside") << QStringLiteral("file://{fuera}/install/") + kInicio << false;
    QTest::newRow("drive letter") << QStringLiteral("C:\\fuera.html") << false;
    QTest::newRow("link pointing out") << QStringLiteral("datoslocales/prog/enlace.html") << false;
    QTest::newRow("link to a sibling folder of the same prefix")
        << QStringLiteral("datoslocales/prog/hermano.html") << false;
    QTest::newRow("folder") << QStringLiteral("datoslocales/prog") << false;
    QTest::newRow("FIFO") << QStringLiteral("datoslocales/prog/tuberia.html") << false;
    QTest::newRow("missing file") << QStringLiteral("datoslocales/prog/nada.html") << false;
    QTest::newRow("over the cap") << QStringLiteral("datoslocales/prog/grande.html") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/fuera.html") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("about") << QStringLiteral("about:blank") << false;
    QTest::newRow("user name in a web address") << QStringLiteral("http://yo:clave@127.0.0.1:1/x") << false;
}

void TestNavegador::localAddresses()
{
    QFETCH(QString, direccion);
    QFETCH(bool, completa);
    Instalacion inst;
    direccion.replace(QStringLiteral("{fuera}"), inst.fuera());
    inst.escribir(QStringLiteral("datoslocales/prog/antes.html"), paginaHtml("Anterior", "<p>antes</p>"));
    inst.escribir(kInicio, paginaHtml("Pellora"));
    inst.escribir(QStringLiteral("datoslocales/otra/pagina.html"), paginaHtml("Pellora"));
    inst.enlazar(QStringLiteral("datoslocales/prog/dentro.html"),
                 inst.raiz() + QStringLiteral("/datoslocales/otra/pagina.html"));
    // Every page outside is a start page, so that reading one would show.
    Instalacion::escribirEn(inst.fuera() + QStringLiteral("/fuera.html"), paginaHtml("Pellora"));
    Instalacion::escribirEn(inst.fuera() + QStringLiteral("/install2/fuera.html"), paginaHtml("Pellora"));
    inst.enlazar(QStringLiteral("datoslocales/prog/enlace.html"),
                 inst.fuera() + QStringLiteral("/fuera.html"));
    inst.enlazar(QStringLiteral("datoslocales/prog/hermano.html"),
                 inst.fuera() + QStringLiteral("/install2/fuera.html"));
    QCOMPARE(
        ::mkfifo(
            QFile::encodeName(inst.raiz() + QStringLiteral("/datoslocales/prog/tuberia.html")).constData(),
            0600),
        0);
    inst.escribir(QStringLiteral("datoslocales/prog/grande.html"),
                  paginaHtml("Pellora", QByteArray(64 * 1024, 'x')));

    Navegador vista(inst.raiz());
    vista.cargador()->setLimiteTamano(64 * 1024);
    QCOMPARE(navegar(vista, QStringLiteral("datoslocales/prog/antes.html")).completas, 1);
    const Carga carga = navegar(vista, direccion);
    if (completa) {
        QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
        QCOMPARE(carga.completas, 1);
        QCOMPARE(vista.LocationName(), QStringLiteral("Pellora"));
        return;
    }
    QCOMPARE(carga.completas, 0);
    QCOMPARE(carga.errores, 1);
    QVERIFY(!carga.motivo.isEmpty());
    QCOMPARE(vista.LocationName(), QStringLiteral("Anterior"));
    QCOMPARE(vista.LocationURL(), QStringLiteral("datoslocales/prog/antes.html"));
    QCOMPARE(vista.toPlainText(), QStringLiteral("antes"));
    QVERIFY(!vista.Busy());
}

void TestNavegador::droppedWebPages_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<bool>("abierta"); // the answer is all the server sends; the connection stays open
    QTest::addColumn<qint64>("limite"); // 0: the default cap
    QTest::addColumn<bool>("completa");
    QTest::addColumn<QString>("motivo");
    const qint64 k64 = 64 * 1024;
    const QByteArray mas = paginaHtml("Pellora", QByteArray(k64, 'x'));
    // Words, not one word of 64 KB: that is refused for its layout.
    const QByteArray justo = paginaHtml(
        "Pellora", QByteArray("relleno ").repeated(k64 / 8).left(k64 - paginaHtml("Pellora", "").size()));
    QCOMPARE(justo.size(), k64);
    // Only the headers and the start of the page: dropped on the declared length alone.
    QTest::newRow("declared over the default cap")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2097153\r\n\r\n<title>Pellora")
        << true << qint64(0) << false << QStringLiteral("supera el tamaño máximo de 2097152 bytes");
    QTest::newRow("declared over a small cap")
        << http(mas) << false << k64 << false << QStringLiteral("supera");
    QTest::newRow("undeclared over a small cap")
        << http(mas, "text/html", "200 OK", false) << false << k64 << false << QStringLiteral("supera");
    QTest::newRow("declared at the cap") << http(justo) << false << k64 << true << QString();
    QTest::newRow("undeclared at the cap")
        << http(justo, "text/html", "200 OK", false) << false << k64 << true << QString();
    QTest::newRow("never answers") << QByteArray() << true << qint64(0) << false
                                   << QStringLiteral("tiempo permitido");
    QTest::newRow("stalls after the headers")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<title>Pellora</title>") << true
        << qint64(0) << false << QStringLiteral("tiempo permitido");
    QTest::newRow("cut short") << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<title>Pellora</title>")
                               << false << qint64(0) << false << QStringLiteral("No se ha podido cargar");
    QTest::newRow("not found") << http(paginaHtml("Pellora"), "text/html", "404 Not Found") << false
                               << qint64(0) << false << QStringLiteral("404");
    QTest::newRow("server error") << http(paginaHtml("Pellora"), "text/html", "500 Error") << false
                                  << qint64(0) << false << QStringLiteral("500");
    QTest::newRow("redirect to a file") << redireccion("file:///etc/hostname") << false << qint64(0) << false
                                        << QStringLiteral("Redirección no admitida");
    QTest::newRow("redirect to ftp") << redireccion("ftp://127.0.0.1/x") << false << qint64(0) << false
                                     << QStringLiteral("Redirección no admitida");
    QTest::newRow("redirect loop") << redireccion("/pagina") << false << qint64(0) << false
                                   << QStringLiteral("Demasiadas redirecciones");
    QTest::newRow("not a page") << http(png(kPropia, Qt::green), "image/png") << false << qint64(0) << false
                                << QStringLiteral("no es una página");
}

void TestNavegador::droppedWebPages()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(bool, abierta);
    QFETCH(qint64, limite);
    QFETCH(bool, completa);
    QFETCH(QString, motivo);
    Instalacion inst;
    inst.escribir(kInicio, paginaHtml("Anterior", "<p>antes</p>"));
    ServidorPrueba servidor;
    if (abierta)
        servidor.callar("/pagina", respuesta);
    else
        servidor.responder("/pagina", respuesta);
    Navegador vista(inst.raiz());
    // A short bound only where the time-out is the case: on a loaded
    // machine a dozen redirections can take longer than it.
    vista.cargador()->setLimiteTiempoMs(motivo.contains(QStringLiteral("tiempo permitido")) ? 300 : 4000);
    if (limite > 0)
        vista.cargador()->setLimiteTamano(limite);
    QCOMPARE(navegar(vista, kInicio).completas, 1);

    const Carga carga = navegar(vista, servidor.base() + QStringLiteral("/pagina"));
    QVERIFY(servidor.pedidas.contains("/pagina"));
    if (completa) {
        QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
        QCOMPARE(carga.completas, 1);
        QCOMPARE(vista.LocationName(), QStringLiteral("Pellora"));
        return;
    }
    QCOMPARE(carga.completas, 0);
    QCOMPARE(carga.errores, 1);
    QVERIFY2(carga.motivo.contains(motivo), qPrintable(carga.motivo));
    QCOMPARE(vista.LocationName(), QStringLiteral("Anterior"));
    QCOMPARE(vista.LocationURL(), kInicio);
    QCOMPARE(vista.toPlainText(), QStringLiteral("antes"));
    QVERIFY(!vista.Busy());
}

void TestNavegador::picturesOnlyFromOwnOrigin_data()
{
    QTest::addColumn<bool>("web"); // the page: from the own server or the installation folder
    QTest::addColumn<QString>("src");
    QTest::addColumn<bool>("mostrada");
    QTest::newRow("local: beside the page") << false << QStringLiteral("logo.png") << true;
    QTest::newRow("local: a folder up") << false << QStringLiteral("../mask/fondo.png") << true;
    QTest::newRow("local: space and accent") << false << QStringLiteral("mi logó.png") << true;
    QTest::newRow("local: percent-encoded") << false << QStringLiteral("mi%20log%C3%B3.png") << true;
    QTest::newRow("local: file URL") << false << QStringLiteral("file://{fuera}/fuera.png") << false;
    QTest::newRow("local: absolute path") << false << QStringLiteral("{fuera}/fuera.png") << false;
    QTest::newRow("local: climbing out") << false << QStringLiteral("../../../fuera.png") << false;
    QTest::newRow("local: link pointing out") << false << QStringLiteral("enlace.png") << false;
    QTest::newRow("local: web picture") << false << QStringLiteral("{propio}/img/logo.png") << false;
    QTest::newRow("local: data URL") << false << QStringLiteral("data:image/png;base64,AAAA") << false;
    QTest::newRow("web: same origin, absolute path") << true << QStringLiteral("/img/logo.png") << true;
    QTest::newRow("web: same origin, relative") << true << QStringLiteral("img/logo.png") << true;
    QTest::newRow("web: same origin, full URL") << true << QStringLiteral("{propio}/img/logo.png") << true;
    QTest::newRow("web: another port") << true << QStringLiteral("{ajeno}/img/logo.png") << false;
    QTest::newRow("web: file URL") << true << QStringLiteral("file://{fuera}/fuera.png") << false;
    QTest::newRow("web: redirected to another origin") << true << QStringLiteral("/salta.png") << false;
    QTest::newRow("web: redirected within the origin") << true << QStringLiteral("/vuelve.png") << true;
    QTest::newRow("web: never answers") << true << QStringLiteral("/calla.png") << false;
    QTest::newRow("web: not a picture") << true << QStringLiteral("/roto.png") << false;
}

void TestNavegador::picturesOnlyFromOwnOrigin()
{
    QFETCH(bool, web);
    QFETCH(QString, src);
    QFETCH(bool, mostrada);
    Instalacion inst;
    ServidorPrueba propio;
    ServidorPrueba ajeno;
    src = rellenar(src, inst, propio, ajeno);

    const QByteArray buena = png(kPropia, Qt::green);
    const QByteArray mala = png(kAjena, Qt::red);
    const QByteArray pagina = paginaHtml("Pellora", "<p>foto</p><img src=\"" + src.toUtf8() + "\">");
    inst.escribir(kInicio, pagina);
    for (const char *nombre : { "logo.png", "mi logó.png" })
        inst.escribir(QStringLiteral("datoslocales/prog/") + QString::fromUtf8(nombre), buena);
    inst.escribir(QStringLiteral("datoslocales/mask/fondo.png"), buena);
    Instalacion::escribirEn(inst.fuera() + QStringLiteral("/fuera.png"), mala);
    inst.enlazar(QStringLiteral("datoslocales/prog/enlace.png"), inst.fuera() + QStringLiteral("/fuera.png"));
    propio.responder("/pagina", http(pagina));
    propio.responder("/img/logo.png", http(buena, "image/png"));
    propio.responder("/salta.png", redireccion(ajeno.base().toUtf8() + "/img/logo.png"));
    propio.responder("/vuelve.png", redireccion("/img/logo.png"));
    propio.responder("/roto.png", http("no es png", "image/png"));
    propio.callar("/calla.png");
    ajeno.responder("/img/logo.png", http(mala, "image/png"));

    Navegador vista(inst.raiz());
    vista.cargador()->setLimiteTiempoMs(300);
    const Carga carga = navegar(vista, web ? propio.base() + QStringLiteral("/pagina") : kInicio);
    QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
    QCOMPARE(carga.completas, 1);

    const QImage imagen = imagenDe(vista, src);
    QVERIFY2(imagen.size() != kAjena, "a picture outside the page's origin was read");
    bool respondida = false;
    for (const Navegador::PeticionRecurso &peticion : vista.recursosPedidos())
        respondida = respondida || (peticion.nombre == QUrl(src) && peticion.respondida);
    if (mostrada) {
        QCOMPARE(imagen.size(), kPropia);
        QVERIFY(respondida);
    } else {
        QVERIFY2(!respondida, qPrintable(src));
        QVERIFY(imagen.size() != kPropia);
    }
    QVERIFY2(ajeno.pedidas.isEmpty(), ajeno.pedidas.join(' ').constData());
    if (!web)
        QVERIFY2(propio.pedidas.isEmpty(), propio.pedidas.join(' ').constData());
}

void TestNavegador::styleSheetsAreNotRead()
{
    Instalacion inst;
    const QByteArray rojo = "p { color: #ff0000; }";
    inst.escribir(QStringLiteral("datoslocales/prog/estilo.css"), rojo);
    Instalacion::escribirEn(inst.fuera() + QStringLiteral("/estilo.css"), rojo);
    const QString fuera = inst.fuera() + QStringLiteral("/estilo.css");
    inst.escribir(
        kInicio,
        "<html><head><title>Pellora</title><link rel=\"stylesheet\" type=\"text/css\" href=\"estilo.css\">"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"file://"
            + fuera.toUtf8() + "\"><link rel=\"stylesheet\" type=\"text/css\" href=\"" + fuera.toUtf8()
            + "\"></head><body><p>texto</p></body></html>");
    Navegador vista(inst.raiz());
    QCOMPARE(navegar(vista, kInicio).completas, 1);
    int hojas = 0;
    for (const Navegador::PeticionRecurso &peticion : vista.recursosPedidos()) {
        if (peticion.tipo == QTextDocument::StyleSheetResource) {
            ++hojas;
            QVERIFY2(!peticion.respondida, qPrintable(peticion.nombre.toString()));
        }
    }
    QCOMPARE(hojas, 3);
    const QTextCharFormat formato = vista.document()->begin().begin().fragment().charFormat();
    QVERIFY(formato.foreground().color() != QColor(Qt::red));

    // Nor the page's own style elements, closed or not, in any case.
    for (const QByteArray &estilo : { QByteArray("<style>p { color: #ff0000; }</style>"),
                                      QByteArray("<STYLE type=\"text/css\">p { color: #ff0000; }</Style >"),
                                      QByteArray("<style media=\"all\">p { color: #ff0000; }") }) {
        inst.escribir(kInicio,
                      "<html><head><title>Pellora</title>" + estilo
                          + "</head><body><p>texto</p></body></html>");
        QCOMPARE(navegar(vista, kInicio).completas, 1);
        QCOMPARE(vista.LocationName(), QStringLiteral("Pellora"));
        const QTextCharFormat propio = vista.document()->begin().begin().fragment().charFormat();
        QVERIFY2(propio.foreground().color() != QColor(Qt::red), estilo.constData());
        QVERIFY(!vista.toPlainText().contains(QStringLiteral("color")));
    }
}

void TestNavegador::pictureLimits_data()
{
    QTest::addColumn<int>("imagenes");
    QTest::addColumn<int>("cantidad"); // 0: the default limits
    QTest::addColumn<double>("enTotal"); // in pictures' worth of bytes
    QTest::addColumn<int>("mostradas");
    QTest::newRow("default count") << 40 << 0 << 0.0 << 32;
    QTest::newRow("count") << 5 << 3 << 100.0 << 3;
    QTest::newRow("bytes in all") << 5 << 32 << 2.5 << 2;
    QTest::newRow("within both") << 4 << 4 << 4.0 << 4;
}

void TestNavegador::pictureLimits()
{
    QFETCH(int, imagenes);
    QFETCH(int, cantidad);
    QFETCH(double, enTotal);
    QFETCH(int, mostradas);
    const QByteArray buena = png(kPropia, Qt::green);
    ServidorPrueba servidor;
    QByteArray cuerpo;
    for (int i = 0; i < imagenes; ++i) {
        const QByteArray ruta = "/img/" + QByteArray::number(i) + ".png";
        servidor.responder(ruta, http(buena, "image/png"));
        cuerpo += "<img src=\"" + ruta + "\">";
    }
    servidor.responder("/pagina", http(paginaHtml("Pellora", cuerpo)));
    Navegador vista(QStringLiteral("/nada"));
    if (cantidad > 0)
        vista.cargador()->setLimitesImagenes(cantidad, qint64(enTotal * buena.size()));
    const Carga carga = navegar(vista, servidor.base() + QStringLiteral("/pagina"));
    QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
    QCOMPARE(carga.completas, 1);
    // The page and no more pictures than the count allows.
    QCOMPARE(servidor.pedidas.size() - 1, qMin(imagenes, cantidad > 0 ? cantidad : 32));
    int vistas = 0;
    for (int i = 0; i < imagenes; ++i)
        vistas += imagenDe(vista, QStringLiteral("/img/%1.png").arg(i)).size() == kPropia ? 1 : 0;
    QCOMPARE(vistas, mostradas);
}

// One picture named many ways (a query apiece) is decoded once, on a web
// page and a local one, and every name shows it.
void TestNavegador::sameFileDecodedOnce_data()
{
    QTest::addColumn<bool>("web");
    QTest::newRow("web page") << true;
    QTest::newRow("local page") << false;
}

void TestNavegador::sameFileDecodedOnce()
{
    QFETCH(bool, web);
    const QByteArray foto = png(QSize(300, 200), Qt::blue);
    Instalacion inst;
    ServidorPrueba servidor;
    QByteArray cuerpo;
    for (int i = 0; i < 32; ++i) {
        const QByteArray nombre = "a.png?n=" + QByteArray::number(i);
        servidor.responder("/" + nombre, http(foto, "image/png"));
        cuerpo += "<img src=\"" + nombre + "\">";
    }
    inst.escribir(QStringLiteral("datoslocales/prog/a.png"), foto);
    inst.escribir(kInicio, paginaHtml("Pellora", cuerpo));
    servidor.responder("/pagina", http(paginaHtml("Pellora", cuerpo)));
    Navegador vista(inst.raiz());
    PaginaCargada lista;
    connect(vista.cargador(), &CargadorPaginas::paginaLista, this,
            [&lista](const PaginaCargada &pagina) { lista = pagina; });
    const Carga carga = navegar(vista, web ? servidor.base() + QStringLiteral("/pagina") : kInicio);
    QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
    QCOMPARE(lista.imagenes.size(), 32);
    QCOMPARE(lista.decodificadas, 1);
    QCOMPARE(lista.bytesDecodificados, QImage(300, 200, QImage::Format_RGB32).sizeInBytes());
    for (int i = 0; i < 32; ++i)
        QCOMPARE(imagenDe(vista, QStringLiteral("a.png?n=%1").arg(i)).size(), QSize(300, 200));
}

// Distinct pictures are decoded until their bytes would pass the page's
// bound; the one past it is left out and the page still comes.
void TestNavegador::decodedBytesBound()
{
    Instalacion inst;
    QByteArray cuerpo;
    const QList<QColor> colores { Qt::red, Qt::green, Qt::blue };
    for (int i = 0; i < colores.size(); ++i) {
        inst.escribir(QStringLiteral("datoslocales/prog/f%1.png").arg(i),
                      png(QSize(300, 300), colores.at(i)));
        cuerpo += "<img src=\"f" + QByteArray::number(i) + ".png\">";
    }
    inst.escribir(kInicio, paginaHtml("Pellora", cuerpo));
    Navegador vista(inst.raiz());
    const qint64 una = QImage(300, 300, QImage::Format_RGB32).sizeInBytes();
    vista.cargador()->setLimiteDecodificado(2 * una + una / 2);
    QCOMPARE(CargadorPaginas::LimiteDecodificadoPorDefecto, 64 * 1024 * 1024);
    PaginaCargada lista;
    connect(vista.cargador(), &CargadorPaginas::paginaLista, this,
            [&lista](const PaginaCargada &pagina) { lista = pagina; });
    const Carga carga = navegar(vista, kInicio);
    QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
    QCOMPARE(lista.decodificadas, 2);
    QCOMPARE(lista.bytesDecodificados, 2 * una);
    QCOMPARE(imagenDe(vista, QStringLiteral("f0.png")).size(), QSize(300, 300));
    QCOMPARE(imagenDe(vista, QStringLiteral("f1.png")).size(), QSize(300, 300));
    QVERIFY(imagenDe(vista, QStringLiteral("f2.png")).size() != QSize(300, 300));
}

void TestNavegador::links_data()
{
    QTest::addColumn<bool>("web"); // the page the link is on
    QTest::addColumn<QString>("enlace");
    QTest::addColumn<QString>("destino"); // empty: the link does nothing
    QTest::addColumn<QString>("titulo");
    QTest::newRow("local: beside the page")
        << false << QStringLiteral("segunda.html") << QStringLiteral("datoslocales/prog/segunda.html")
        << QStringLiteral("Segunda");
    QTest::newRow("local: a folder up, with an anchor")
        << false << QStringLiteral("../otra/tercera.html#abajo")
        << QStringLiteral("datoslocales/otra/tercera.html") << QStringLiteral("Tercera");
    // A local start page's site is the installation folder: the web is
    // another site.
    QTest::newRow("local: to the web") << false << QStringLiteral("{propio}/otra") << QString() << QString();
    QTest::newRow("web: relative") << true << QStringLiteral("otra") << QStringLiteral("{propio}/otra")
                                   << QStringLiteral("Otra");
    QTest::newRow("web: absolute path") << true << QStringLiteral("/otra?x=1")
                                        << QStringLiteral("{propio}/otra?x=1") << QStringLiteral("Otra");
    // The other server listens on the same host, on another port.
    QTest::newRow("web: another server") << true << QStringLiteral("{ajeno}/otra") << QString() << QString();
    QTest::newRow("local: anchor of the page") << false << QStringLiteral("#abajo") << QString() << QString();
    QTest::newRow("local: mailto") << false << QStringLiteral("mailto:info@vennick.es") << QString()
                                   << QString();
    QTest::newRow("local: file URL") << false << QStringLiteral("file://{fuera}/fuera.html") << QString()
                                     << QString();
    QTest::newRow("local: absolute path")
        << false << QStringLiteral("{fuera}/fuera.html") << QString() << QString();
    QTest::newRow("local: climbing out")
        << false << QStringLiteral("../../../fuera.html") << QString() << QString();
    QTest::newRow("web: javascript") << true << QStringLiteral("javascript:alert(1)") << QString()
                                     << QString();
    QTest::newRow("web: file URL") << true << QStringLiteral("file://{fuera}/fuera.html") << QString()
                                   << QString();
}

void TestNavegador::links()
{
    QFETCH(bool, web);
    QFETCH(QString, enlace);
    QFETCH(QString, destino);
    QFETCH(QString, titulo);
    Instalacion inst;
    ServidorPrueba propio;
    ServidorPrueba ajeno;
    enlace = rellenar(enlace, inst, propio, ajeno);
    destino = rellenar(destino, inst, propio, ajeno);
    const QByteArray pagina = paginaHtml(
        "Pellora", "<p><a href=\"" + enlace.toUtf8() + "\">sigue</a></p><p><a name=\"abajo\">fin</a></p>");
    inst.escribir(kInicio, pagina);
    inst.escribir(QStringLiteral("datoslocales/prog/segunda.html"), paginaHtml("Segunda"));
    inst.escribir(QStringLiteral("datoslocales/otra/tercera.html"), paginaHtml("Tercera"));
    Instalacion::escribirEn(inst.fuera() + QStringLiteral("/fuera.html"), paginaHtml("Fuera"));
    propio.responder("/pagina", http(pagina));
    propio.responder("/otra", http(paginaHtml("Otra")));
    propio.responder("/otra?x=1", http(paginaHtml("Otra")));
    ajeno.responder("/otra", http(paginaHtml("Ajena")));

    Navegador vista(inst.raiz());
    const QString inicio = web ? propio.base() + QStringLiteral("/pagina") : kInicio;
    QCOMPARE(navegar(vista, inicio).completas, 1);

    if (destino.isEmpty()) {
        QSignalSpy completas(&vista, &Navegador::NavigateComplete2);
        QSignalSpy errores(&vista, &Navegador::NavigateError);
        QSignalSpy rechazos(&vista, &Navegador::EnlaceRechazado);
        Q_EMIT vista.anchorClicked(QUrl(enlace));
        QVERIFY2(!vista.Busy(), qPrintable(enlace));
        QCoreApplication::processEvents();
        QCOMPARE(completas.count() + errores.count(), 0);
        // Every link not followed says why; an anchor of the page only
        // scrolls.
        if (enlace.startsWith(u'#')) {
            QCOMPARE(rechazos.count(), 0);
        } else {
            QCOMPARE(rechazos.count(), 1);
            const QString motivo = rechazos.first().at(1).toString();
            const QString esperado = enlace.startsWith(QLatin1String("http"))
                ? QStringLiteral("lleva a otro sitio")
                : enlace.contains(QLatin1Char(':'))
                ? QStringLiteral("el panel solo abre páginas web")
                : QStringLiteral("queda fuera de la carpeta de instalación");
            QVERIFY2(motivo.startsWith(esperado), qPrintable(motivo));
        }
        QCOMPARE(vista.LocationURL(), inicio);
        QCOMPARE(vista.LocationName(), QStringLiteral("Pellora"));
        return;
    }
    const Carga carga = esperar(vista, [&] { Q_EMIT vista.anchorClicked(QUrl(enlace)); });
    QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
    QCOMPARE(carga.completas, 1);
    QCOMPARE(vista.LocationURL(), destino);
    QCOMPARE(vista.LocationName(), titulo);
}

void TestNavegador::newLoadDropsTheOneInProgress()
{
    Instalacion inst;
    inst.escribir(kInicio, paginaHtml("Pellora"));
    ServidorPrueba servidor;
    servidor.callar("/lenta");
    servidor.responder("/inicio", http(paginaHtml("Web")));
    Navegador vista(inst.raiz());

    // A slow web page, then a local one: only the local one comes.
    Carga carga = esperar(vista, [&] {
        vista.Navigate(servidor.base() + QStringLiteral("/lenta"));
        vista.Navigate(kInicio);
    });
    QCOMPARE(carga.completas, 1);
    QCOMPARE(carga.errores, 0);
    QCOMPARE(vista.LocationURL(), kInicio);
    QVERIFY(!vista.Busy());

    // A local page, then a web one: the local one, ready first, never shows.
    carga = esperar(vista, [&] {
        vista.Navigate(kInicio);
        vista.Navigate(servidor.base() + QStringLiteral("/inicio"));
    });
    QCOMPARE(carga.completas, 1);
    QCOMPARE(carga.errores, 0);
    QCOMPARE(vista.LocationURL(), servidor.base() + QStringLiteral("/inicio"));
    QCOMPARE(vista.LocationName(), QStringLiteral("Web"));
}

namespace {

QByteArray tablasAnidadas(int niveles, const QByteArray &hueco = "x")
{
    return QByteArray("<table><tr><td>").repeated(niveles) + hueco
        + QByteArray("</td></tr></table>").repeated(niveles);
}

} // namespace

void TestNavegador::layoutBounds_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<bool>("mostrada");
    QTest::addColumn<QString>("motivo"); // part of the reason of a page not shown
    QTest::newRow("ten nested tables") << tablasAnidadas(10) << true << QString();
    QTest::newRow("sizes of an ordinary page")
        << QByteArray("<style>h1 { color: #112233; margin: 12px } td { padding: 4px }</style>"
                      "<table width=\"100%\" border=\"1\" cellpadding=\"3\" cellspacing=\"0\">"
                      "<tr><td colspan=\"2\" style=\"width: 250px\">a</td></tr><tr><td>b</td><td>c</td></tr>"
                      "</table><img src=\"logo.png\" width=\"120\" height=\"40\">")
        << true << QString();
    QTest::newRow("words of a style that are no number")
        << QByteArray("<style>p { font-family: Nanum, 'Informal Roman'; color: #1e9e9e } .a1e9 { "
                      "animation: giro 2s infinite }</style><p class=\"a1e9\">Fernando financiero</p>")
        << true << QString();
    QTest::newRow("paragraphs and cells with no end tag") << QByteArray("<p>uno").repeated(500) + "<table>"
            + QByteArray("<tr><td>a<td>b").repeated(500)
            + "</table>" << true << QString();
    QTest::newRow("25 nested tables (300 bytes)")
        << tablasAnidadas(25) << false << "tablas una dentro de otra";
    QTest::newRow("3000 nested tables, never closed")
        << QByteArray("<table><tr><td>").repeated(3000) << false << "tablas una dentro de otra";
    QTest::newRow("cellpadding at the integer limit")
        << QByteArray("<table cellpadding=\"2147483647\"><tr><td>x</td></tr></table>") << false
        << "cellpadding";
    QTest::newRow("cellspacing, unquoted, spaced tag")
        << QByteArray("< TABLE CellSpacing = 99999999><tr><td>x</td></tr></table>") << false << "cellspacing";
    QTest::newRow("cellpadding as an exponent")
        << QByteArray("<table cellpadding=\"1e12\"><tr><td>x</td></tr></table>") << false << "cellpadding";
    QTest::newRow("cellpadding in entities")
        << QByteArray("<table cellpadding=\"&#50;147483647\"><tr><td>x</td></tr></table>") << false
        << "cellpadding";
    QTest::newRow("padding in a cell's style")
        << QByteArray("<table><tr><td style=\"padding:2147483647px\">x</td></tr></table>") << false
        << "estilo";
    QTest::newRow("padding in a style sheet")
        << QByteArray("<style>td { padding: 2147483647px }</style><table><tr><td>x</td></tr></table>")
        << false << "estilo";
    QTest::newRow("an exponent in a style")
        << QByteArray("<table><tr><td style=\"padding:1e9px\">x</td></tr></table>") << false << "estilo";
    QTest::newRow("a fraction and an exponent in a style sheet")
        << QByteArray("<style>td { padding: .5E10px }</style><table><tr><td>x</td></tr></table>") << false
        << "estilo";
    QTest::newRow("infinity in a style")
        << QByteArray("<table><tr><td style=\"padding: inf\">x</td></tr></table>") << false << "estilo";
    QTest::newRow("an escape in a style")
        << QByteArray("<table><tr><td style=\"padding: \\31 e9px\">x</td></tr></table>") << false
        << "escapados";
    QTest::newRow("cellpadding nan") << QByteArray("<table cellpadding=\"nan\"><tr><td>x</td></tr></table>")
                                     << false << "cellpadding";
    QTest::newRow("negative cellspacing")
        << QByteArray("<table cellspacing=\"-1e9\"><tr><td>x</td></tr></table>") << false << "cellspacing";
    QTest::newRow("width of infinite per cent")
        << QByteArray("<table width=\"inf%\"><tr><td>x</td></tr></table>") << false << "width";
    QTest::newRow("colspan") << QByteArray("<table><tr><td colspan=\"100000\">x</td></tr></table>") << false
                             << "colspan";
    QTest::newRow("many tables eight deep")
        << tablasAnidadas(8).repeated(200) << false << "demasiado complejas";
    QTest::newRow("too many cells") << "<table>" + QByteArray("<tr><td>x</td></tr>").repeated(20000)
            + "</table>" << false << "celdas";
    QTest::newRow("20000 nested bold")
        << QByteArray("<b>").repeated(20000) + "x" << false << "elementos uno dentro de otro";
    QTest::newRow("too many tags") << QByteArray("<br>").repeated(60000) << false << "etiquetas";
    // The gate's own cases, read as Qt reads them.
    for (const common::pruebas::CasoHtml &caso : common::pruebas::casosHtml())
        QTest::addRow("gate: %s", caso.nombre) << caso.html.toUtf8() << caso.admitido << caso.motivo;
}

// A page that would hold the layout for long, or overflow its stack, is not
// shown: it is refused at once with the reason, the page before it stays.
void TestNavegador::layoutBounds()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(bool, mostrada);
    QFETCH(QString, motivo);
    Instalacion inst;
    inst.escribir(QStringLiteral("datoslocales/prog/antes.html"), paginaHtml("Anterior", "<p>antes</p>"));
    inst.escribir(kInicio, paginaHtml("Pellora", cuerpo));
    Navegador vista(inst.raiz());
    vista.resize(505, 271);
    vista.show();
    QCOMPARE(navegar(vista, QStringLiteral("datoslocales/prog/antes.html")).completas, 1);
    QElapsedTimer reloj;
    reloj.start();
    const Carga carga = navegar(vista, kInicio);
    vista.grab();
    // Generous: the faults took from 10 s to for ever.
    QVERIFY2(reloj.elapsed() < 3000, qPrintable(QString::number(reloj.elapsed())));
    if (mostrada) {
        QVERIFY2(carga.errores == 0, qPrintable(carga.motivo));
        QCOMPARE(vista.LocationName(), QStringLiteral("Pellora"));
        return;
    }
    QCOMPARE(carga.completas, 0);
    QCOMPARE(carga.errores, 1);
    QVERIFY2(
        carga.motivo.startsWith(QStringLiteral("La página ") + kInicio + QStringLiteral(" no se muestra: ")),
        qPrintable(carga.motivo));
    QVERIFY2(carga.motivo.contains(motivo), qPrintable(carga.motivo));
    QCOMPARE(vista.LocationName(), QStringLiteral("Anterior"));
    QCOMPARE(vista.toPlainText(), QStringLiteral("antes"));
}

VENNICK_TEST_MAIN_OF(QApplication, TestNavegador)

#include "tst_navegador.moc"
