/*
 * Asks the update server over HTTPS which package it offers, reads its "#key=value#" answer and
 * prepares the local folder before handing over to the download. comprobar drives the two steps in
 * order: ComprobarActualizaciones fills the answer text, then GestionarDescargas interprets it.
 * Both work on the caller's own answer and id variables, held by reference, and leave the remote
 * and local folders in the run settings for the download. The request is waited for in a nested
 * event loop, so window events are handled meanwhile and the check can be cancelled from them.
 * KillPrograma may return, so a flag carries "the process was ended" back to comprobar.
 */
#include "programs/vennickupdate/consultaactualizaciones.h"

#include "common/elapsedclock.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/tls.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

#include <cerrno>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vennickupdate {

namespace {

const QString kSinServidor
    = QStringLiteral("Esta instalación no tiene configurado el servidor de actualizaciones.");
const QString kSinDescarga
    = QStringLiteral("Esta instalación no tiene configurada la descarga de actualizaciones.");
const QString kRespuestaNoValida
    = QStringLiteral("La respuesta del servidor de actualizaciones no es válida.");

// How a request that did not bring an answer failed.
enum class Fallo {
    Ninguno,
    SinConexion, // refused, unreachable, unknown host, closed, timed out
    Acceso, // the certificate or the handshake
    Otro,
};

// The request's own failures; the statuses of an answer (404, 500...) are
// answers, whose body is read as any other.
Fallo clasificar(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return Fallo::SinConexion;
    case QNetworkReply::SslHandshakeFailedError:
        return Fallo::Acceso;
    default:
        break;
    }
    // Relies on Qt numbering the proxy errors as one contiguous block of the enum.
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
        return Fallo::SinConexion;
    return Fallo::Otro;
}

// Qt reports HTTP statuses of 400 and up as errors, in two blocks of the enum: content errors for
// 4xx and server errors for 5xx. A 404, for instance, arrives as ContentNotFoundError and gives
// true here, while a refused connection lies outside both blocks and gives false.
bool esEstadoDeRespuesta(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Why a folder could not be made, in the user's words.
QString descripcionErrno(int numero)
{
    // The texts are sentence endings without a capital or full stop, because CrearDirectorio puts
    // them after the folder's path.
    switch (numero) {
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso para crear la carpeta");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("no queda espacio en el disco");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case ENAMETOOLONG:
        return QStringLiteral("la ruta es demasiado larga");
    default:
        return QStringLiteral("no se ha podido crear la carpeta (error %1)").arg(numero);
    }
}

} // namespace

// Defined out of line so that the class's virtual table is emitted in this source file.
Anfitrion::~Anfitrion() = default;

// The run settings, the window, the message service, the answer and the id are kept as references,
// so they must all outlive this object. Writing m_respuesta or m_id changes the caller's variables
// at once.
ConsultaActualizaciones::ConsultaActualizaciones(Ejecucion &ejecucion, Anfitrion &anfitrion,
                                                 common::MessageService &mensajes, QString &RespuestaServidor,
                                                 qint32 &IDActualizacion)
    : m_ejecucion(ejecucion)
    , m_anfitrion(anfitrion)
    , m_mensajes(mensajes)
    , m_respuesta(RespuestaServidor)
    , m_id(IDActualizacion)
{ }

void ConsultaActualizaciones::mostrar(const QString &texto, int flags)
{
    m_mensajes.message(common::MessageRequest::fromVb(texto, flags));
}

void ConsultaActualizaciones::terminar()
{
    // Set before the call, since KillPrograma may not come back. Where it does, the caller has to
    // return straight away and let comprobar see the flag.
    m_terminado = true;
    m_anfitrion.KillPrograma();
}

qint64 ConsultaActualizaciones::limiteEspera(qint64 ahoraMs, qint64 plazoMs)
{
    // Works in seconds and returns to milliseconds, so the real wait can differ from the requested
    // one by up to half a second. With the clock at 1200 and a wait of 50000, 51.2 s becomes 51
    // and the limit is 51000. With the clock at 500, 50.5 s goes to the even 50 and the limit is
    // 50000.
    return qint64(common::roundHalfEven(double(ahoraMs + plazoMs) / 1000.0, 0)) * 1000;
}

QString ConsultaActualizaciones::descripcionCertificado(const QSslCertificate &certificado)
{
    // Organization names come before common names, so the first entry is the organization when the
    // issuer states one. With neither, the "emitido por" part is left out.
    const QStringList emisor = certificado.issuerInfo(QSslCertificate::Organization)
        + certificado.issuerInfo(QSslCertificate::CommonName);
    QString texto = QStringLiteral("el certificado que presenta");
    if (!emisor.isEmpty())
        texto += QStringLiteral(", emitido por «") + emisor.constFirst() + QStringLiteral("»");
    // Gives the fingerprint as upper-case pairs separated by colons, the form in which certificate
    // tools usually show it. The comma added after it closes the clause, because the caller goes
    // on with " no es de confianza".
    const QByteArray huella = certificado.digest(QCryptographicHash::Sha256).toHex(':').toUpper();
    texto += QStringLiteral(", de huella SHA-256 ") + QString::fromLatin1(huella) + u',';
    return texto;
}

FinComprobacion ConsultaActualizaciones::comprobar()
{
    // Cleared first, so a flag left by an earlier call cannot end this one.
    m_terminado = false;
    const bool interpretar = ComprobarActualizaciones(QString());
    // Tested before the result: ComprobarActualizaciones returns false both when it ended the
    // process and when there is merely nothing to interpret, and the flag tells them apart.
    if (m_terminado)
        return FinComprobacion::ProcesoTerminado;
    if (!interpretar)
        return FinComprobacion::Sigue;
    return GestionarDescargas();
}

QUrl ConsultaActualizaciones::urlServicio(const QString &servidor)
{
    return common::urlHttps(servidor, RutaServicio);
}

QByteArray ConsultaActualizaciones::cuerpoPeticion(const QString &codeName, const QString &version,
                                                   bool prueba)
{
    // Encoding keeps a "&", "=" or "+" inside a value from being read as form syntax. "A&B 1" with
    // version "2.0" gives "nombrelicencia=A%26B%201&version=2.0".
    QByteArray cuerpo = "nombrelicencia=" + QUrl::toPercentEncoding(codeName)
        + "&version=" + QUrl::toPercentEncoding(version);
    if (prueba)
        cuerpo += "&prueba=1";
    return cuerpo;
}

bool ConsultaActualizaciones::directorioValido(const QString &directorio)
{
    if (directorio.isEmpty() || directorio.startsWith(u'/') || directorio.contains(u'\\'))
        return false;
    // Line and paragraph separators are Unicode categories of their own, so the test for control
    // characters would not catch them.
    for (const QChar c : directorio) {
        const auto categoria = c.category();
        if (categoria == QChar::Other_Control || categoria == QChar::Separator_Line
            || categoria == QChar::Separator_Paragraph)
            return false;
    }
    // Every name a real one: no "..", ".", nor an empty one ("a//b", "a/").
    for (const QStringView parte : QStringView(directorio).split(u'/')) {
        if (parte.isEmpty() || parte == u"." || parte == u"..")
            return false;
    }
    return true;
}

QString ConsultaActualizaciones::carpetaDescarga(const Ejecucion &ejecucion, qint32 id)
{
    // The empty result needs no check by the caller: CrearDirectorio refuses an empty path and
    // reports it.
    if (id <= 0 || ejecucion.carpetaDatos.isEmpty() || !common::isSafeFileName(ejecucion.NombreAplicacion))
        return QString();
    // cleanPath drops a trailing "/" of the data folder, so that "/datos/" and "/datos" lead to
    // the same path. For id 7 and the name "App" it is "/datos/App/vennickupdate/update/7".
    return QDir::cleanPath(ejecucion.carpetaDatos) + u'/' + ejecucion.NombreAplicacion
        + QStringLiteral("/vennickupdate/update/") + QString::number(id);
}

bool ConsultaActualizaciones::ComprobarActualizaciones(const QString &texto)
{
    Q_UNUSED(texto);
    const AjustesActualizacion &ajustes = m_ejecucion.ajustes;
    // Both settings are checked before the wait cursor goes on, so these early returns have
    // nothing to undo.
    const QUrl url = urlServicio(ajustes.servidor);
    if (!url.isValid()) {
        mostrar(kSinServidor, common::vbExclamation);
        return false;
    }
    if (!ajustes.descargaConfigurada()) {
        mostrar(kSinDescarga, common::vbExclamation);
        return false;
    }

    bool resultado = true;
    // From here on each return has to switch the cursor off first, and does so before showing a
    // message.
    m_anfitrion.cursorEspera(true);

    // Owns the manager made for this question alone. One given through setRed stays in `red` and
    // is not deleted here.
    std::unique_ptr<QNetworkAccessManager> propia;
    QNetworkAccessManager *red = m_red;
    if (!red) {
        propia = std::make_unique<QNetworkAccessManager>();
        propia->setProxy(QNetworkProxy::NoProxy);
        red = propia.get();
    }
    QNetworkRequest peticion = common::peticionHttps(url, ajustes.certificados);
    peticion.setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Keeps the exchange on HTTP/1.1, where Qt could otherwise negotiate HTTP/2.
    peticion.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    bool prueba = false;
    // The user is asked about a test update only when the Windows folder is set and the marker
    // file exists in its "xel" folder. Otherwise `prueba` stays false and the body has no such
    // field.
    if (!m_carpetaWindows.isEmpty()
        && QFileInfo::exists(m_carpetaWindows + QStringLiteral("/xel/") + FicheroPruebas)) {
        prueba = m_mensajes.message(common::MessageRequest::fromVb(
                     QStringLiteral("Probar actualización de prueba"), common::vbYesNo + common::vbQuestion))
            == common::vbYes;
    }

    // Ready states as the request reports them: 1 until the first header
    // arrives, 3 while the body arrives, 4 once it is over.
    int estado = 1;
    QByteArray leido;
    bool largo = false;
    QList<QSslError> erroresTls;
    QNetworkReply *r = red->post(peticion, cuerpoPeticion(m_ejecucion.codeName, m_ejecucion.version, prueba));
    // Connecting after post loses no signal, because the reply reports its progress from the event
    // loop, which runs further down. The handlers capture local variables by reference, so they
    // must be disconnected before this method returns. qMax keeps the state from going back once
    // it is higher.
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&estado] { estado = qMax(estado, 3); });
    QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
        estado = qMax(estado, 3);
        // Asks for one byte more than the limit to tell a full answer from one that is too long.
        // With 65536 bytes the answer is complete and kept; the 65537th byte makes it too long.
        leido += r->read(LongitudRespuesta + 1 - leido.size());
        if (leido.size() > LongitudRespuesta) {
            // Enough has been read; the rest is not waited for.
            leido.truncate(LongitudRespuesta);
            // Set before abort, which emits finished and leaves a cancellation error on the reply.
            // The flag keeps that error from being taken for a failed request, so the first 65536
            // bytes still count as the answer.
            largo = true;
            r->abort();
        }
    });
    // The errors are collected but not ignored, so Qt still fails the handshake and no answer is
    // read from that server.
    QObject::connect(r, &QNetworkReply::sslErrors, r,
                     [&erroresTls](const QList<QSslError> &errores) { erroresTls += errores; });
    QObject::connect(r, &QNetworkReply::finished, r, [&estado] { estado = 4; });

    {
        const common::ElapsedClock &reloj = m_reloj ? *m_reloj : common::elapsedClock();
        const qint64 limite = limiteEspera(reloj.nowMilliseconds(), m_plazoMs);
        // Wakes the wait up while nothing else happens.
        QTimer pulso;
        pulso.start(20);
        // Each pass waits for at least one event. The 20 ms timer provides one when the network is
        // silent, so the deadline and the cancellation are looked at regularly.
        while (estado != 4 && reloj.nowMilliseconds() <= limite && !(m_cancelada && m_cancelada()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // A request that has already finished is not treated as cancelled; its answer goes through the
    // normal path.
    if (estado != 4 && m_cancelada && m_cancelada()) {
        // Given up by the user: no answer, nothing said.
        r->disconnect();
        // The handlers are disconnected before this, so the finished signal that abort emits no
        // longer reaches them. The caller's answer text stays as it was.
        r->abort();
        delete r;
        m_anfitrion.cursorEspera(false);
        return false;
    }

    Fallo fallo = Fallo::Ninguno;
    QString motivo;
    if (estado == 4 && !largo && r->error() != QNetworkReply::NoError) {
        // A status code shows that the server answered, but the transfer may still have broken
        // off. A 404 has a status and a content error, so its body is read as an answer. A
        // connection closed in mid-body has a status but a network error, so it counts as a
        // failure.
        const bool contesto = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!contesto || !esEstadoDeRespuesta(r->error())) {
            // Collected certificate errors decide before the reply's own error code, so a rejected
            // certificate is reported as an identity problem.
            fallo = erroresTls.isEmpty() ? clasificar(r->error()) : Fallo::Acceso;
            QStringList motivos;
            QSslCertificate certificado;
            // Several certificates of a chain can give the same text, so each reason is kept once.
            // The first certificate named by an error is the one described to the user.
            for (const QSslError &e : std::as_const(erroresTls)) {
                if (!motivos.contains(e.errorString()))
                    motivos << e.errorString();
                if (certificado.isNull() && !e.certificate().isNull())
                    certificado = e.certificate();
            }
            // Without certificate errors the reply's general text is the reason.
            motivo = motivos.isEmpty() ? r->errorString() : motivos.join(QStringLiteral("; "));
            if (!certificado.isNull())
                motivo = descripcionCertificado(certificado) + QStringLiteral(" no es de confianza (")
                    + motivo + u')';
            // The host is a setting: never in a message.
            motivo.replace(url.host(), QStringLiteral("el servidor"), Qt::CaseInsensitive);
        }
    }
    // Picks up bytes that arrived but were not yet taken by the readyRead handler, within what is
    // left of the limit.
    if (fallo == Fallo::Ninguno && r->isOpen() && !largo)
        leido += r->read(qMax<qint64>(0, LongitudRespuesta - leido.size()));
    // The handlers go first, so that the abort below cannot call them. The reply is deleted before
    // its manager, which is its parent and would otherwise delete it too.
    r->disconnect();
    if (r->isRunning())
        r->abort();
    delete r;
    propia.reset();

    // State 1 means that neither a header nor the end of the request was seen before the deadline.
    // A refused connection does finish, so it has state 4 and is handled as a failure below.
    if (estado == 1) {
        // Nothing came back within the wait.
        m_anfitrion.cursorEspera(false);
        mostrar(
            QStringLiteral(
                "No se ha podido conectar con el servidor de actualizaciones de Vennick Kelvane, esto puede "
                "ser debido a que no dispone de conexión a internet. Si dispone de un Antivirus o Firewall, "
                "debe configurarlo para que VennickUpdate pueda acceder a internet, de lo contrario no podrá "
                "recibir las actualizaciones automáticas"),
            common::vbExclamation);
        terminar();
        return false;
    }

    if (fallo != Fallo::Ninguno) {
        // A connection failure turns this back to true, so GestionarDescargas goes on to interpret
        // the text "Error". Fallo::Otro keeps false, and comprobar then returns Sigue.
        resultado = false;
        m_respuesta = QStringLiteral("Error");
        if (fallo == Fallo::Acceso) {
            // One message that says what is wrong: the server's identity,
            // not the network; nothing is read from an answer not trusted.
            m_anfitrion.cursorEspera(false);
            mostrar(TextoIdentidad.toString() + motivo + QStringLiteral(". ") + TextoSinDescarga.toString(),
                    common::vbExclamation);
            // Sets the flag that makes comprobar report ProcesoTerminado despite the false
            // returned next.
            terminar();
            return false;
        }
        m_anfitrion.cursorEspera(false);
        if (fallo == Fallo::SinConexion || fallo == Fallo::Acceso)
            resultado = true;
        return resultado;
    }

    m_anfitrion.cursorEspera(false);
    // If the limit cut a multi-byte character in two, fromUtf8 puts a replacement character in its
    // place instead of failing.
    m_respuesta = QString::fromUtf8(leido);
    return resultado;
}

FinComprobacion ConsultaActualizaciones::GestionarDescargas()
{
    try {
        // An exact, case-sensitive comparison: "Error", as stored after a failed connection, does
        // not match and goes on to the key lookup below.
        if (m_respuesta == u"ERROR")
            return FinComprobacion::Sigue;
        // Blanks and line ends around it are no part of the answer.
        if (m_respuesta.trimmed().toLower() == u"no update") {
            mostrar(QStringLiteral("Tiene instalada la versión más reciente de ")
                        + m_ejecucion.NombrePublicoPrograma
                        + QStringLiteral(". No es necesario actualizarlo"),
                    common::vbInformation);
            terminar();
            return FinComprobacion::ProcesoTerminado;
        }

        const QString idLeido = LeerClaveServidor(QStringLiteral("idactualizacion"));
        double idValor = 0;
        try {
            idValor = common::Val(idLeido);
        } catch (const common::VbError &) {
            // Past what a number holds.
            idValor = std::numeric_limits<double>::infinity();
        }
        // Past a whole number of 32 bits, either way, the id names no
        // package.
        if (!(idValor < 2147483647.5 && idValor >= -2147483648.5)) {
            // The condition is written as a negation so that a NaN, for which both comparisons are
            // false, ends here as well. Clearing the id keeps an unusable number out of the
            // caller's variable.
            m_id = 0;
            // At most 40 characters are shown, with an ellipsis when something was cut, since the
            // value comes from the server and may be very long.
            QString mostrado = idLeido.left(40);
            if (mostrado.size() < idLeido.size())
                mostrado += u'…';
            mostrar(QStringLiteral(
                        "El servidor de actualizaciones ofrece la actualización número «%1», que no es "
                        "válido: debe ser un número entero entre 1 y 2147483647. No se ha descargado "
                        "nada; inténtelo más tarde.")
                        .arg(mostrado),
                    common::vbExclamation);
            return FinComprobacion::Sigue;
        }
        // The limits tested above are those of rounding a half to the even number. 2147483647.5
        // would become 2147483648 and overflow, so it is excluded, while -2147483648.5 becomes
        // -2147483648 and still fits.
        m_id = common::CLng(idValor);
        // Also reached with a fraction that rounds to zero, such as 0.3.
        if (m_id == 0) {
            mostrar(
                QStringLiteral(
                    "El idactualizacion es 0, esto puede ser debido a que no se ha recibido una respuesta "
                    "correcta del servidor de actualizaciones, inténtelo más tarde. También puede deberse a "
                    "que un programa Firewall instalado en su equipo esté bloqueando a VennickUpdate, "
                    "compruebe que VennickUpdate no está bloqueado por el FireWall de su equipo."),
                common::vbExclamation);
            terminar();
            return FinComprobacion::ProcesoTerminado;
        }
        // Packages are numbered from 1: a negative id names none.
        if (m_id < 0) {
            // Back to 0, so the caller does not keep a negative id.
            m_id = 0;
            mostrar(kRespuestaNoValida, common::vbExclamation);
            return FinComprobacion::Sigue;
        }

        // The offer is made once the package's files are listed, with
        // their size (frmMain::aceptarDescarga).
        m_ejecucion.versionOfrecida = versionOfrecida(m_respuesta);
        m_ejecucion.carpetaRemota = LeerClaveServidor(QStringLiteral("directorio"));
        if (!directorioValido(m_ejecucion.carpetaRemota)) {
            mostrar(kRespuestaNoValida, common::vbExclamation);
            return FinComprobacion::Sigue;
        }
        m_ejecucion.carpetaLocal = carpetaDescarga(m_ejecucion, m_id);
        // Creates the folder before anything is fetched. CrearDirectorio has already shown the
        // precise cause when it returns false; the message here tells what that means for the
        // update.
        if (!CrearDirectorio(m_ejecucion.carpetaLocal)) {
            mostrar(QStringLiteral("No se ha podido crear el directorio destino para guardar los archivos de "
                                   "actualización, la actualización no puede continuar"),
                    common::vbCritical);
            return FinComprobacion::Sigue;
        }
        // The folder depends only on the id, so an earlier attempt at the same package may have
        // left its setup.ini there. It is removed before the new download starts.
        EliminarFichero(m_ejecucion.carpetaLocal + QStringLiteral("/setup.ini"));
        return m_anfitrion.DescargarActualizaciones() ? FinComprobacion::Descarga : FinComprobacion::Sigue;
    } catch (const common::VbError &e) {
        mostrar(QStringLiteral("Error en Gestionar Descargas: ") + QString::number(e.number()) + u':'
                    + e.description(),
                common::vbCritical);
    } catch (...) {
        mostrar(QStringLiteral("Error en Gestionar Descargas: 0:") + common::currentErrorDescription(),
                common::vbCritical);
    }
    return FinComprobacion::Sigue;
}

QString ConsultaActualizaciones::versionOfrecida(const QString &respuesta)
{
    // Searches by itself instead of through LeerClaveServidor, which would show an error message
    // for a key that is allowed to be missing.
    const QString etiqueta = QStringLiteral("#version=");
    const qsizetype inicio = respuesta.indexOf(etiqueta, 0, Qt::CaseSensitive);
    if (inicio < 0)
        return QString();
    const qsizetype desde = inicio + etiqueta.size();
    const qsizetype fin = respuesta.indexOf(u'#', desde);
    if (fin < 0)
        return QString();
    const QString version = respuesta.mid(desde, fin - desde).trimmed();
    // Digits and dots, as a version is written; anything else is not shown.
    static const QRegularExpression forma(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    // Accepts one to four groups of up to nine digits. "#version=2.10.3#" gives "2.10.3", while
    // "2.10b" or a version of five groups gives an empty string.
    return forma.match(version).hasMatch() ? version : QString();
}

QString ConsultaActualizaciones::LeerClaveServidor(const QString &clave)
{
    // The "#" that ends one value may also open the next key, as each lookup searches from the
    // start of the answer. In "#idactualizacion=12#directorio=a/b#" the first label is 17
    // characters long, the next "#" is at 19, and the two characters between them are "12".
    const QString etiqueta = u'#' + clave + u'=';
    const qsizetype inicio = m_respuesta.indexOf(etiqueta, 0, Qt::CaseSensitive);
    if (inicio >= 0) {
        const qsizetype desde = inicio + etiqueta.size();
        const qsizetype fin = m_respuesta.indexOf(u'#', desde);
        // A value without its closing "#" counts as not found, so an answer cut short does not
        // yield half a value.
        if (fin >= 0)
            return m_respuesta.mid(desde, fin - desde);
    }
    mostrar(QStringLiteral("Error leyendo la clave devuelta del servidor, clave no encontrada ('") + clave
                + QStringLiteral("')"),
            common::vbOKOnly);
    return QStringLiteral("ERROR");
}

bool ConsultaActualizaciones::CrearDirectorio(const QString &carpeta)
{
    // Remembers how many folders the run had already made, so that a failure here takes back those
    // added by this call and no earlier ones.
    const qsizetype hechasAntes = m_ejecucion.carpetasCreadas.size();
    // Returns false so that each failing check can undo, report and leave in a single return.
    auto fallo = [&](const QString &descripcion) {
        RetirarCarpetasVacias(m_ejecucion, hechasAntes);
        mostrar(QStringLiteral("Error en CrearDirectorio: '") + carpeta + QStringLiteral("' :") + descripcion,
                common::vbOKOnly);
        return false;
    };
    if (carpeta.isEmpty() || !QDir::isAbsolutePath(carpeta))
        return fallo(QStringLiteral("la ruta no es válida"));
    const QString limpia = QDir::cleanPath(carpeta);
    if (QFileInfo(limpia).isDir())
        return true;
    // Below the user's data the parents are missing at the first update:
    // each is made, private to the user.
    QString ruta;
    const QStringList partes = limpia.split(u'/', Qt::SkipEmptyParts);
    for (const QString &parte : partes) {
        // The path is rebuilt from the root: for "/a/b/c" it tries "/a", "/a/b" and "/a/b/c", so
        // each parent exists before its child is made.
        ruta += u'/' + parte;
        const QFileInfo info(ruta);
        if (info.isDir())
            continue;
        // exists() follows links and is false for one whose target is missing, hence the separate
        // test. mkdir would answer EEXIST for such a link, which is tolerated below.
        if (info.exists() || info.isSymLink())
            return fallo(QStringLiteral("ya existe un fichero con el nombre de la carpeta"));
        // EEXIST means that something else created the name since the check. It is accepted but
        // not recorded, so undoing this call does not remove a folder it did not make.
        if (::mkdir(QFile::encodeName(ruta).constData(), 0700) == 0)
            m_ejecucion.carpetasCreadas.append(ruta);
        else if (errno != EEXIST)
            return fallo(descripcionErrno(errno));
    }
    // Confirms the result on disk, because a name accepted through EEXIST need not be a folder.
    return QFileInfo(limpia).isDir() || fallo(QStringLiteral("la carpeta no existe"));
}

void ConsultaActualizaciones::RetirarCarpetasVacias(Ejecucion &ejecucion, qsizetype desde)
{
    // Goes backwards because children were recorded after their parents and rmdir removes only
    // empty folders. qMax turns a negative `desde` into 0.
    while (ejecucion.carpetasCreadas.size() > qMax<qsizetype>(0, desde)) {
        if (::rmdir(QFile::encodeName(ejecucion.carpetasCreadas.constLast()).constData()) != 0
            && errno != ENOENT)
            break;
        // Reached after a removal or when the folder was already gone, so the list keeps just the
        // folders not yet taken back. Any other failure stops the loop, leaving that entry and the
        // earlier ones recorded.
        ejecucion.carpetasCreadas.removeLast();
    }
}

void ConsultaActualizaciones::EliminarFichero(const QString &ruta)
{
    QFile::remove(ruta);
}

} // namespace vennickupdate
