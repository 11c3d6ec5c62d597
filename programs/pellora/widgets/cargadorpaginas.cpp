/*
 * Loads one page at a time, from the web or from the installation folder, together with the
 * pictures of its own origin, and hands it over decoded through a signal. A load starts in cargar,
 * which drops the previous one and either fetches the address with a Descarga or reads the file
 * with leerLocal. Both ways meet in traerImagenes, which checks the HTML, gathers the pictures
 * under count and byte limits, and lets terminar emit the finished page; a failure comes out
 * through fallo instead. The state of the load lives in Privado, and its generation number makes
 * queued calls of an abandoned load do nothing. Results are signalled from the event loop, after
 * cargar has returned.
 */
#include "programs/pellora/widgets/cargadorpaginas.h"

#include "common/comprobacionhtml.h"
#include "common/paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <variant>

namespace pellora {

namespace {

// Pictures of more pixels than this are not decoded.
constexpr qint64 kMaximoPixeles = 4096LL * 4096;

// An exact comparison is enough, because QUrl lowercases the scheme when it parses.
bool esquemaWeb(const QString &esquema)
{
    return esquema == QLatin1String("http") || esquema == QLatin1String("https");
}

// A URL that may be requested: http or https, a host, no user name nor password.
bool urlAdmitida(const QUrl &url)
{
    return url.isValid() && esquemaWeb(url.scheme()) && !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Fills in the default port, so that an address that spells it out and one that leaves it out
// compare equal.
int puerto(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool mismoOrigen(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && puerto(a) == puerto(b);
}

// A leading "scheme:" ("http:", "file:", "C:").
bool tieneEsquema(const QString &texto)
{
    // One letter before the colon is enough, so "C:\x" counts as having a scheme and cargar turns
    // it down as a URL. "docs/a:b" does not match, because the slash comes before the colon.
    static const QRegularExpression esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return esquema.match(texto).hasMatch();
}

// Splits at both kinds of slash, so that ".." is seen as a component in "a\..\b" too. Empty pieces
// vanish: "a//b/" gives "a" and "b".
QStringList trozos(const QString &ruta)
{
    static const QRegularExpression separador(QStringLiteral("[/\\\\]"));
    return ruta.split(separador, Qt::SkipEmptyParts);
}

// The components of a local address; nothing when it is absolute, names a
// scheme or climbs with "..".
std::optional<QStringList> componentesLocales(const QString &ruta)
{
    // The leading slash has to be tested on the whole text: the split drops empty pieces, and
    // "/x/y" would otherwise pass as the relative "x/y".
    if (ruta.isEmpty() || tieneEsquema(ruta) || ruta.startsWith(QLatin1Char('/'))
        || ruta.startsWith(QLatin1Char('\\')) || ruta.contains(QChar(0)))
        return std::nullopt;
    QStringList partes;
    for (const QString &trozo : trozos(ruta)) {
        if (trozo == QLatin1String(".."))
            return std::nullopt;
        // A "." adds nothing, so "./docs/./a.html" gives "docs" and "a.html".
        if (trozo != QLatin1String("."))
            partes.append(trozo);
    }
    // Reached by addresses such as "." or "./", which name no file.
    if (partes.isEmpty())
        return std::nullopt;
    return partes;
}

// A relative link of the local page `pagina` (its components), resolved
// against the page's folder; ".." may climb only within the installation
// folder.
std::optional<QStringList> resolverLocal(const QStringList &pagina, const QUrl &enlace)
{
    // The page must have at least its file name, which is removed below. A link with a scheme or a
    // host is not relative and is refused here.
    if (pagina.isEmpty() || !enlace.isValid() || !enlace.scheme().isEmpty() || !enlace.authority().isEmpty())
        return std::nullopt;
    // Decoded before it is split, so that "%2e%2e" and "%2F" are judged as the ".." and "/" they
    // stand for. The path leaves out query and fragment: "a.png?n=1" reads "a.png".
    const QString ruta = enlace.path(QUrl::FullyDecoded);
    // A link made only of a query or a fragment points to the page itself.
    if (ruta.isEmpty())
        return pagina;
    if (ruta.startsWith(QLatin1Char('/')) || ruta.startsWith(QLatin1Char('\\')) || ruta.contains(QChar(0)))
        return std::nullopt;
    QStringList partes = pagina;
    // Takes off the file name and leaves the folder. From "docs/a.html", the link "../img/b.png"
    // goes from [docs] to [], then to [img] and [img, b.png].
    partes.removeLast();
    for (const QString &trozo : trozos(ruta)) {
        if (trozo == QLatin1String("..")) {
            // With no folder left to leave, the link is refused instead of being held at the top.
            if (partes.isEmpty())
                return std::nullopt;
            partes.removeLast();
        } else if (trozo != QLatin1String(".")) {
            partes.append(trozo);
        }
    }
    if (partes.isEmpty())
        return std::nullopt;
    return partes;
}

// Resolves a link against a web page and drops its fragment, which is not sent to a server. It
// does not compare origins: the callers do that with mismoOrigen.
std::optional<QUrl> resolverWeb(const QUrl &pagina, const QUrl &enlace)
{
    const QUrl destino = pagina.resolved(enlace).adjusted(QUrl::RemoveFragment);
    if (!urlAdmitida(destino))
        return std::nullopt;
    return destino;
}

// The names of the pictures (<img src>) of an HTML text, each once, as the
// document parses them, so that they are the names the page view asks for.
QStringList nombresImagenes(const QString &html)
{
    // Parses without reading anything the page names.
    class Sonda : public QTextDocument
    {
    protected:
        // Answers each request with an empty resource instead of the default loading, which could
        // read files named by the page.
        QVariant loadResource(int tipo, const QUrl &) override { return CargadorPaginas::recursoVacio(tipo); }
    };
    Sonda documento;
    documento.setHtml(html);
    QStringList nombres;
    QSet<QString> vistos;
    // Pictures are not blocks of their own: they appear as fragments with an image format inside
    // the text blocks, hence the two loops.
    for (QTextBlock bloque = documento.begin(); bloque.isValid(); bloque = bloque.next()) {
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat formato = it.fragment().charFormat();
            if (!formato.isImageFormat())
                continue;
            const QString nombre = formato.toImageFormat().name();
            // The list keeps the order of first appearance and the set finds repeats. The order
            // matters, as traerImagenes stops at its picture limit and so favours the first ones.
            if (!nombre.isEmpty() && !vistos.contains(nombre)) {
                vistos.insert(nombre);
                nombres.append(nombre);
            }
        }
    }
    return nombres;
}

// The picture, unless it has more pixels than kMaximoPixeles or would take
// more than maximoBytes decoded (four bytes a pixel until it is read).
QImage decodificarImagen(const QByteArray &datos, qint64 maximoBytes)
{
    QBuffer origen;
    origen.setData(datos);
    origen.open(QIODevice::ReadOnly);
    QImageReader lector(&origen);
    const QSize tamano = lector.size();
    // The size comes from the picture's header, before its pixels are decoded. A picture of 4096 x
    // 4096 has 16777216 pixels and just passes the first test, but needs 67108864 bytes for the
    // second. The products are made in 64 bits so that large sides don't overflow an int.
    if (tamano.isValid()
        && (qint64(tamano.width()) * tamano.height() > kMaximoPixeles
            || qint64(tamano.width()) * tamano.height() * 4 > maximoBytes))
        return QImage();
    QImage imagen = lector.read();
    // Catches what the estimate could not: formats that don't tell their size beforehand and
    // pictures with more than four bytes a pixel. Data that can't be decoded gives a null picture
    // of zero bytes, which is returned as it is.
    if (imagen.sizeInBytes() > maximoBytes)
        return QImage();
    return imagen;
}

// A Content-Type header taken apart. Either field is empty when the header doesn't give it.
struct TipoContenido
{
    QString mime;
    QByteArray charset;
};

// Splits at the semicolons: 'text/HTML; charset="utf-8"' gives the type "text/html" and the
// charset "utf-8". Other parameters are skipped, and if charset comes twice the last one stays.
TipoContenido tipoContenido(const QByteArray &cabecera)
{
    TipoContenido tipo;
    const QList<QByteArray> partes = cabecera.split(';');
    tipo.mime = QString::fromLatin1(partes.value(0).trimmed()).toLower();
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const QByteArray parte = partes.at(i).trimmed();
        if (parte.toLower().startsWith("charset=")) {
            QByteArray valor = parte.mid(8).trimmed();
            if (valor.size() >= 2 && (valor.startsWith('"') || valor.startsWith('\'')))
                valor = valor.mid(1, valor.size() - 2);
            tipo.charset = valor;
        }
    }
    return tipo;
}

// The encoding a <meta> near the start of an HTML text names.
QByteArray charsetMeta(const QByteArray &datos)
{
    // Finds both <meta charset="x"> and the longer form with charset=x inside the content
    // attribute, because anything but ">" may come before the word.
    static const QRegularExpression meta(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 gives one character for each byte, so the search works before the real encoding is
    // known. Only the first 1024 bytes are looked at.
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(datos.left(1024)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The text of a page: a byte order mark first, then the encoding of the
// header or of the page's <meta>, else UTF-8 when the bytes are valid UTF-8
// and Windows-1252 when not.
QString decodificarTexto(const QByteArray &datos, QByteArray charset, bool html)
{
    if (const auto marca = QStringConverter::encodingForData(datos)) {
        QStringDecoder decodificador(*marca);
        return decodificador(datos);
    }
    // The header's charset wins; the page's own is looked up only when the header has none and the
    // text is HTML.
    if (charset.isEmpty() && html)
        charset = charsetMeta(datos);
    if (!charset.isEmpty()) {
        QStringDecoder decodificador(charset.constData());
        // A name the decoder doesn't know is not an error: the text goes on to the guess below.
        if (decodificador.isValid())
            return decodificador(datos);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    // Has to be stored as a QString: the decoder returns a lazy object, and with auto the
    // conversion would not have run when hasError is asked.
    const QString texto = utf8(datos);
    if (!utf8.hasError())
        return texto;
    QStringDecoder windows("windows-1252");
    // Not every build of Qt can convert Windows-1252. Latin-1 gives a character for each byte, so
    // some text comes out in any case.
    return windows.isValid() ? QString(windows(datos)) : QString::fromLatin1(datos);
}

// Copies the text between references and replaces each reference in a single pass. What comes out
// is not scanned again, so "&amp;lt;" ends as "&lt;" and not as "<".
QString decodificarEntidades(const QString &texto)
{
    // The final semicolon is required. Eight digits at most keep the numbers within 32 bits:
    // 99999999 in decimal, FFFFFFFF in hexadecimal.
    static const QRegularExpression entidad(
        QStringLiteral("&(?:#([0-9]{1,8})|#[xX]([0-9A-Fa-f]{1,8})|([A-Za-z][A-Za-z0-9]{0,31}));"));
    QString salida;
    qsizetype desde = 0;
    QRegularExpressionMatchIterator it = entidad.globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        salida += QStringView(texto).mid(desde, m.capturedStart() - desde);
        desde = m.capturedEnd();
        if (m.hasCaptured(3)) {
            // Named entities as the page view knows them; an unknown one
            // stays as written.
            salida += QTextDocumentFragment::fromHtml(m.captured(0)).toRawText();
            continue;
        }
        bool ok = false;
        uint punto = m.hasCaptured(1) ? m.captured(1).toUInt(&ok, 10) : m.captured(2).toUInt(&ok, 16);
        // Zero, values past the end of Unicode and lone surrogates such as "&#xD800;" are not
        // characters; they become the replacement character U+FFFD.
        if (!ok || punto == 0 || punto > 0x10FFFF || (punto >= 0xD800 && punto <= 0xDFFF))
            punto = 0xFFFD;
        const char32_t caracter = punto;
        // Characters above U+FFFF take two UTF-16 units, which fromUcs4 writes: "&#128512;" is
        // U+1F600.
        salida += QString::fromUcs4(&caracter, 1);
    }
    salida += QStringView(texto).mid(desde);
    return salida;
}

// The outcome of a Descarga. On failure only url and motivo are filled in; on success motivo stays
// empty.
struct Resultado
{
    bool ok = false;
    QByteArray datos;
    QUrl url; // the last one asked, after redirects
    QByteArray tipo; // Content-Type
    QString motivo;
};

// One GET with its redirects, under a time bound and a size cap; calls back
// once, unless cancelled first.
class Descarga : public QObject
{
public:
    using Admite = std::function<bool(const QUrl &)>;
    using Fin = std::function<void(const Resultado &)>;

    // admite is asked about redirect targets only, so the caller must have checked the first URL.
    // The access manager is held by reference and has to outlive the requests made here.
    Descarga(QNetworkAccessManager &red, int limiteMs, qint64 limiteBytes, Admite admite, QObject *parent)
        : QObject(parent)
        , m_red(red)
        , m_limiteMs(limiteMs)
        , m_limiteBytes(limiteBytes)
        , m_admite(std::move(admite))
    {
        m_reloj.setSingleShot(true);
        connect(&m_reloj, &QTimer::timeout, this, [this] {
            fallar(QStringLiteral("No se ha recibido respuesta de %1 en el tiempo permitido")
                       .arg(m_url.toString()));
        });
    }

    // Meant for one call per object, as the redirect count is not set back. The clock starts here
    // and pedir doesn't restart it, so a chain of redirects shares one time limit.
    void iniciar(const QUrl &url, Fin fin)
    {
        m_fin = std::move(fin);
        m_reloj.start(m_limiteMs);
        pedir(url);
    }

    // Replies belong to the access manager and not to this object, so one still running has to be
    // let go explicitly.
    ~Descarga() override { soltar(); }

    // Ends the fetch without calling back: the callback is dropped before anything else happens.
    void cancelar()
    {
        m_fin = nullptr;
        m_reloj.stop();
        soltar();
    }

private:
    void pedir(const QUrl &url)
    {
        // Kept up to date at each hop, because relative redirects, error messages and the final
        // result all use the URL asked last. The body of a redirect answer is thrown away with
        // m_datos.
        m_url = url;
        m_datos.clear();
        QNetworkRequest peticion(url);
        // Qt must not follow redirects by itself: alTerminar counts each hop and asks m_admite
        // before requesting it.
        peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::ManualRedirectPolicy);
        // Cookies, stored credentials and the cache are left out, so a request neither depends on
        // earlier ones nor leaves anything for later ones.
        peticion.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        peticion.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        peticion.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        peticion.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        peticion.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Pellora"));
        m_respuesta = m_red.get(peticion);
        connect(m_respuesta, &QNetworkReply::metaDataChanged, this, &Descarga::alRecibirCabeceras);
        connect(m_respuesta, &QNetworkReply::readyRead, this, &Descarga::alRecibir);
        connect(m_respuesta, &QNetworkReply::finished, this, &Descarga::alTerminar);
    }

    // Lets go of the current reply. Clearing the pointer makes a second call harmless, and
    // disconnecting first keeps the end caused by the abort from coming back into alTerminar.
    void soltar()
    {
        if (!m_respuesta)
            return;
        QNetworkReply *respuesta = m_respuesta;
        m_respuesta = nullptr;
        respuesta->disconnect(this);
        // Aborted from the event loop: aborting a reply from within one of
        // its own signals makes Qt report its end twice.
        QMetaObject::invokeMethod(respuesta, &QNetworkReply::abort, Qt::QueuedConnection);
        respuesta->deleteLater();
    }

    QString motivoTamano() const
    {
        return QStringLiteral("%1 supera el tamaño máximo de %2 bytes")
            .arg(m_url.toString())
            .arg(m_limiteBytes);
    }

    // Gives up before the body arrives when the announced length is over the limit. Without a
    // usable length, the count in alRecibir decides.
    void alRecibirCabeceras()
    {
        bool ok = false;
        const qint64 largo = m_respuesta->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && largo > m_limiteBytes)
            fallar(motivoTamano());
    }

    void alRecibir()
    {
        // Reads at most one byte past the limit, enough to notice the excess without storing more.
        // With a limit of 10 and 8 bytes held it asks for 3, and an eleventh byte trips the check.
        m_datos += m_respuesta->read(m_limiteBytes + 1 - m_datos.size());
        if (m_datos.size() > m_limiteBytes)
            fallar(motivoTamano());
    }

    // Sorts out the end of a reply: a redirect starts the next request, an HTTP error or a network
    // error fails, and a 2xx answer without error is delivered.
    void alTerminar()
    {
        const int estado = m_respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant destino = m_respuesta->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (estado >= 300 && estado < 400 && destino.isValid()) {
            const QUrl siguiente = m_url.resolved(destino.toUrl()).adjusted(QUrl::RemoveFragment);
            if (++m_saltos > CargadorPaginas::MaximoRedirecciones)
                return fallar(QStringLiteral("Demasiadas redirecciones desde %1").arg(m_url.toString()));
            if (!m_admite(siguiente))
                return fallar(QStringLiteral("Redirección no admitida de %1 a %2")
                                  .arg(m_url.toString(), siguiente.toString()));
            // Must come before pedir, which overwrites m_respuesta: the old reply would stay
            // connected to this object and would not be deleted.
            soltar();
            pedir(siguiente);
            return;
        }
        const bool exito = estado >= 200 && estado < 300;
        // A status of 0 means that no HTTP answer came; it goes on to the next test, which reports
        // the network error.
        if (!exito && estado != 0)
            return fallar(QStringLiteral("El servidor ha respondido a %1 con el código %2")
                              .arg(m_url.toString())
                              .arg(estado));
        if (m_respuesta->error() != QNetworkReply::NoError || !exito)
            return fallar(QStringLiteral("No se ha podido cargar %1: %2")
                              .arg(m_url.toString(), m_respuesta->errorString()));
        // Collects what is left in the reply. This may pass the limit and call back with a
        // failure, which empties m_fin; that is how the next line notices. The callback must
        // therefore not delete this object at once.
        alRecibir();
        if (!m_fin)
            return; // over the cap
        Resultado resultado;
        resultado.ok = true;
        resultado.datos = std::move(m_datos);
        resultado.url = m_url;
        resultado.tipo = m_respuesta->rawHeader("Content-Type");
        terminar(resultado);
    }

    void fallar(const QString &motivo)
    {
        Resultado resultado;
        resultado.url = m_url;
        resultado.motivo = motivo;
        terminar(resultado);
    }

    // The callback may drop this object (deleteLater): nothing is touched
    // after it.
    void terminar(const Resultado &resultado)
    {
        // The clock and the reply are let go and the callback is moved out before it runs, so that
        // whatever it does finds this fetch already finished. A moved-from std::function has no
        // defined content, hence the explicit nullptr.
        m_reloj.stop();
        soltar();
        Fin fin = std::move(m_fin);
        m_fin = nullptr;
        if (fin)
            fin(resultado);
    }

    QNetworkAccessManager &m_red;
    int m_limiteMs;
    qint64 m_limiteBytes;
    Admite m_admite;
    Fin m_fin;
    QTimer m_reloj;
    QPointer<QNetworkReply> m_respuesta;
    QUrl m_url;
    QByteArray m_datos;
    int m_saltos = 0;
};

} // namespace

// The state and the steps of the single load in progress, together with the limits, which outlast
// it.
struct CargadorPaginas::Privado
{
    // Where a page's pictures may come from: its URL, or its components
    // below the installation folder.
    using Origen = std::variant<QUrl, QStringList>;

    CargadorPaginas *q;
    QString raiz;
    QNetworkAccessManager red;
    int limiteMs = LimiteTiempoPorDefectoMs;
    qint64 limiteBytes = LimiteTamanoPorDefecto;
    int limiteImagenes = LimiteImagenesPorDefecto;
    qint64 limiteBytesImagenes = LimiteBytesImagenesPorDefecto;
    qint64 limiteDecodificado = LimiteDecodificadoPorDefecto;
    // The page's pictures decoded so far, by the hash of their bytes.
    QHash<QByteArray, QImage> decodificadas;

    // The load in progress: its number (callbacks of older ones are
    // dropped), its fetches, and the page waiting for its pictures.
    quint64 generacion = 0;
    bool ocupado = false;
    QList<QPointer<Descarga>> descargas;
    PaginaCargada pagina;
    // Picture fetches started and not yet back. Local pictures are read on the spot and don't
    // count here.
    int pendientes = 0;
    qint64 bytesImagenes = 0;

    // Starts a fetch and keeps it in the list so that cancelar can reach it. The limits are read
    // now, so a later change doesn't affect fetches already running.
    void descargar(const QUrl &url, qint64 limite, Descarga::Admite admite, Descarga::Fin fin)
    {
        auto *descarga = new Descarga(red, limiteMs, limite, std::move(admite), q);
        descargas.append(descarga);
        descarga->iniciar(url, [this, descarga, fin = std::move(fin)](const Resultado &resultado) {
            // Taken off the list before fin runs, since fin may emit a signal whose receiver
            // starts another load. Deletion is deferred because this code is called from inside
            // the Descarga.
            descargas.removeAll(descarga);
            descarga->deleteLater();
            fin(resultado);
        });
    }

    // Reads a file below the installation folder, at most limite bytes of it. It returns nothing
    // on failure and then puts the reason in motivo, which may be null.
    std::optional<QByteArray> leerLocal(const QStringList &partes, qint64 limite, QString *motivo) const
    {
        const QString nombre = partes.join(QLatin1Char('/'));
        auto negar = [&](const QString &texto) -> std::optional<QByteArray> {
            if (motivo)
                *motivo = texto;
            return std::nullopt;
        };
        // Links are resolved on both sides, root and file, so that the comparison below is between
        // real paths. The canonical path is empty when the file doesn't exist.
        const QString raizCanonica = QFileInfo(raiz).canonicalFilePath();
        if (raizCanonica.isEmpty())
            return negar(QStringLiteral("No existe la carpeta de instalación %1").arg(raiz));
        const QString canonica
            = QFileInfo(common::findInstalledFile(raizCanonica, nombre)).canonicalFilePath();
        if (canonica.isEmpty())
            return negar(QStringLiteral("No se encuentra la página local %1").arg(nombre));
        // The closing slash matters: with the bare root "/opt/app", a file in "/opt/app2" would
        // pass as being inside.
        const QString prefijo
            = raizCanonica.endsWith(QLatin1Char('/')) ? raizCanonica : raizCanonica + QLatin1Char('/');
        if (!canonica.startsWith(prefijo))
            return negar(QStringLiteral("%1 queda fuera de la carpeta de instalación").arg(nombre));
        // Opened without blocking (a FIFO) nor following a link put in place
        // since; only a regular file is read.
        const int fd = ::open(QFile::encodeName(canonica).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return negar(QStringLiteral("No se ha podido leer %1").arg(nombre));
        struct stat estado;
        // Asks about the open descriptor and not the name, so the answer is for the very file that
        // will be read.
        if (::fstat(fd, &estado) != 0 || !S_ISREG(estado.st_mode)) {
            ::close(fd);
            return negar(QStringLiteral("%1 no es un fichero").arg(nombre));
        }
        if (estado.st_size > limite) {
            ::close(fd);
            return negar(QStringLiteral("%1 supera el tamaño máximo de %2 bytes").arg(nombre).arg(limite));
        }
        QFile fichero;
        // Once this succeeds, QFile owns the descriptor and closes it on every return; until then
        // each exit has to close it by hand.
        if (!fichero.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return negar(QStringLiteral("No se ha podido leer %1").arg(nombre));
        }
        // One byte over the limit is asked for, because the file may have grown since its size was
        // checked.
        QByteArray datos = fichero.read(limite + 1);
        if (datos.size() > limite)
            return negar(QStringLiteral("%1 supera el tamaño máximo de %2 bytes").arg(nombre).arg(limite));
        return datos;
    }

    // Reports a failure from the event loop, so that cargar returns before its caller gets the
    // signal. If another load starts or this one is cancelled meanwhile, the number no longer
    // matches and nothing is emitted.
    void fallarLuego(const QString &direccion, const QString &motivo)
    {
        const quint64 esta = generacion;
        QTimer::singleShot(0, q, [this, esta, direccion, motivo] {
            if (esta == generacion)
                fallar(direccion, motivo);
        });
    }

    void fallar(const QString &direccion, const QString &motivo)
    {
        // Cleared before the signal, so that a receiver finds the loader free and can call cargar
        // straight away.
        ocupado = false;
        Q_EMIT q->fallo(direccion, motivo);
    }

    void paginaWeb(const QString &pedida, const Resultado &resultado)
    {
        if (!resultado.ok)
            return fallar(pedida, resultado.motivo);
        const TipoContenido tipo = tipoContenido(resultado.tipo);
        // An answer without a type is taken as HTML; any type other than plain text and the two
        // HTML ones is refused.
        bool html = true;
        if (tipo.mime == QLatin1String("text/plain"))
            html = false;
        else if (!tipo.mime.isEmpty() && tipo.mime != QLatin1String("text/html")
                 && tipo.mime != QLatin1String("application/xhtml+xml"))
            return fallar(
                pedida, QStringLiteral("%1 no es una página (%2)").arg(resultado.url.toString(), tipo.mime));
        PaginaCargada nueva;
        // The address after redirects, not the one asked for: the page's relative names and the
        // origin of its pictures go by it.
        nueva.direccion = resultado.url.toString(QUrl::FullyEncoded);
        nueva.esHtml = html;
        nueva.texto = decodificarTexto(resultado.datos, tipo.charset, html);
        if (html)
            nueva.titulo = tituloHtml(nueva.texto);
        traerImagenes(std::move(nueva), resultado.url);
    }

    // Fetches the page's pictures of its own origin; the page goes out when
    // the last one is in or given up.
    void traerImagenes(PaginaCargada nueva, const Origen &origen)
    {
        if (nueva.esHtml) {
            // Checked before anything parses it, the pictures' names too.
            const QString motivo = common::motivoRechazoHtml(nueva.texto);
            if (!motivo.isEmpty())
                return fallarLuego(
                    nueva.direccion,
                    QStringLiteral("La página %1 no se muestra: %2").arg(nueva.direccion, motivo));
        }
        if (nueva.esHtml)
            nueva.texto = sinHojasDeEstilo(nueva.texto);
        // The load's counters start afresh here. The picture names are taken from the text already
        // without its style sheets, the same text that is handed over.
        pagina = std::move(nueva);
        pendientes = 0;
        bytesImagenes = 0;
        decodificadas.clear();
        const QStringList nombres = pagina.esHtml ? nombresImagenes(pagina.texto) : QStringList();
        // Counts pictures tried, not pictures obtained: one that fails to load still uses up a
        // place. Names refused for their address don't count.
        int admitidas = 0;
        for (const QString &nombre : nombres) {
            if (admitidas >= limiteImagenes)
                break;
            const QUrl clave(nombre);
            if (const auto *base = std::get_if<QUrl>(&origen)) {
                const auto url = resolverWeb(*base, clave);
                if (!url || !mismoOrigen(*url, *base))
                    continue;
                ++admitidas;
                ++pendientes;
                // A copy, because base points into origen, which no longer exists when the
                // redirect check runs.
                const QUrl propia = *base;
                // The fetches run side by side, so how much of the total will remain is not known
                // yet. Each may use the whole of it, and guardarImagen applies the total as the
                // bytes arrive.
                descargar(
                    *url, qMin(limiteBytes, limiteBytesImagenes),
                    [propia](const QUrl &destino) {
                        return urlAdmitida(destino) && mismoOrigen(destino, propia);
                    },
                    [this, clave](const Resultado &resultado) { imagenWeb(clave, resultado); });
                continue;
            }
            const auto partes = resolverLocal(std::get<QStringList>(origen), clave);
            if (!partes)
                continue;
            ++admitidas;
            const qint64 limite = qMin(limiteBytes, limiteBytesImagenes - bytesImagenes);
            if (limite <= 0)
                break;
            // A picture that can't be read is left out without a word; the page is shown all the
            // same.
            if (const auto datos = leerLocal(*partes, limite, nullptr))
                guardarImagen(clave, *datos);
        }
        // With no fetch under way nothing else would finish the load. It is queued so that a local
        // page, too, arrives after cargar has returned.
        if (pendientes == 0) {
            const quint64 esta = generacion;
            QTimer::singleShot(0, q, [this, esta] {
                if (esta == generacion)
                    terminar();
            });
        }
    }

    void guardarImagen(const QUrl &clave, const QByteArray &datos)
    {
        // Every fetch counts against the bytes fetched.
        if (bytesImagenes + datos.size() > limiteBytesImagenes)
            return;
        // One file named several ways ("a.png?n=1", "a.png?n=2") is decoded
        // once and shown from the same picture.
        const QByteArray huella = QCryptographicHash::hash(datos, QCryptographicHash::Sha256);
        // Two names for the same 100 bytes add 200 to bytesImagenes, but the pixels count once
        // towards the decoded limit.
        const auto hecha = decodificadas.constFind(huella);
        if (hecha != decodificadas.constEnd()) {
            if (!hecha->isNull()) {
                bytesImagenes += datos.size();
                pagina.imagenes.insert(clave, *hecha);
            }
            return;
        }
        const QImage imagen = decodificarImagen(datos, limiteDecodificado - pagina.bytesDecodificados);
        // A null picture is remembered too, so the same bytes are not decoded again. Trying again
        // would gain nothing, as the room left for decoded pictures only shrinks during a load.
        decodificadas.insert(huella, imagen);
        if (imagen.isNull())
            return;
        bytesImagenes += datos.size();
        ++pagina.decodificadas;
        pagina.bytesDecodificados += imagen.sizeInBytes();
        pagina.imagenes.insert(clave, imagen);
    }

    // A failed picture counts as finished too, or the page would wait forever. There is no
    // generation check because cancelar takes the callback away from the fetches themselves.
    void imagenWeb(const QUrl &clave, const Resultado &resultado)
    {
        if (resultado.ok)
            guardarImagen(clave, resultado.datos);
        if (--pendientes == 0)
            terminar();
    }

    void terminar()
    {
        ocupado = false;
        decodificadas.clear();
        // The page is moved out and the state cleared before the signal, because a receiver may
        // call cargar, which writes to these same members.
        const PaginaCargada lista = std::move(pagina);
        pagina = PaginaCargada();
        Q_EMIT q->paginaLista(lista);
    }

    // Abandons the load without emitting anything. The new number disarms the queued calls, and
    // each fetch loses its callback before it is deleted.
    void cancelar()
    {
        ++generacion;
        ocupado = false;
        const QList<QPointer<Descarga>> enCurso = std::exchange(descargas, {});
        for (const QPointer<Descarga> &descarga : enCurso) {
            if (descarga) {
                descarga->cancelar();
                descarga->deleteLater();
            }
        }
        pagina = PaginaCargada();
        pendientes = 0;
        bytesImagenes = 0;
        decodificadas.clear();
    }
};

CargadorPaginas::CargadorPaginas(const QString &carpetaInstalacion, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Privado>())
{
    d->q = this;
    d->raiz = carpetaInstalacion;
    d->red.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

CargadorPaginas::~CargadorPaginas()
{
    // The fetches are children of this object and are destroyed after d. Their callbacks point
    // into d, so they have to be removed while it still exists.
    d->cancelar();
}

QString CargadorPaginas::carpetaInstalacion() const
{
    return d->raiz;
}

void CargadorPaginas::setLimiteTiempoMs(int ms)
{
    // Zero and negative values become 1 ms; there is no value that means "no limit".
    d->limiteMs = qMax(1, ms);
}

int CargadorPaginas::limiteTiempoMs() const
{
    return d->limiteMs;
}

void CargadorPaginas::setLimiteTamano(qint64 bytes)
{
    // Zero is a real limit, not "unlimited": only empty content fits in it.
    d->limiteBytes = qMax<qint64>(0, bytes);
}

qint64 CargadorPaginas::limiteTamano() const
{
    return d->limiteBytes;
}

void CargadorPaginas::setLimitesImagenes(int cantidad, qint64 bytesEnTotal)
{
    // A count of zero leaves the pages without pictures, since the loop in traerImagenes stops at
    // the first name.
    d->limiteImagenes = qMax(0, cantidad);
    d->limiteBytesImagenes = qMax<qint64>(0, bytesEnTotal);
}

int CargadorPaginas::limiteImagenes() const
{
    return d->limiteImagenes;
}

qint64 CargadorPaginas::limiteBytesImagenes() const
{
    return d->limiteBytesImagenes;
}

void CargadorPaginas::setLimiteDecodificado(qint64 bytes)
{
    d->limiteDecodificado = qMax<qint64>(0, bytes);
}

qint64 CargadorPaginas::limiteDecodificado() const
{
    return d->limiteDecodificado;
}

void CargadorPaginas::cargar(const QString &direccion)
{
    // Comes first, so that whatever is queued below takes the new generation number. A load in
    // progress is replaced without a signal of its own.
    d->cancelar();
    d->ocupado = true;
    const QString texto = direccion.trimmed();
    if (tieneEsquema(texto)) {
        const QUrl url(texto);
        // This check covers the first address; urlAdmitida is passed on below to cover the
        // redirects.
        if (!urlAdmitida(url))
            return d->fallarLuego(texto, QStringLiteral("Dirección no admitida: %1").arg(texto));
        d->descargar(url.adjusted(QUrl::RemoveFragment), d->limiteBytes, urlAdmitida,
                     [this, texto](const Resultado &resultado) { d->paginaWeb(texto, resultado); });
        return;
    }
    const auto partes = componentesLocales(texto);
    if (!partes)
        return d->fallarLuego(texto, QStringLiteral("Dirección no admitida: %1").arg(texto));
    QString motivo;
    const auto datos = d->leerLocal(*partes, d->limiteBytes, &motivo);
    if (!datos)
        return d->fallarLuego(texto, motivo);
    PaginaCargada pagina;
    // Put together again from its components, so "./docs\a.html" becomes "docs/a.html", a form
    // resolverEnlace accepts as its page.
    pagina.direccion = partes->join(QLatin1Char('/'));
    pagina.texto = decodificarTexto(*datos, QByteArray(), true);
    pagina.titulo = tituloHtml(pagina.texto);
    d->traerImagenes(std::move(pagina), *partes);
}

void CargadorPaginas::cancelar()
{
    d->cancelar();
}

// True from cargar until just before the signal that ends the load, or until it is cancelled.
bool CargadorPaginas::ocupado() const
{
    return d->ocupado;
}

// Turns a link of a page into an address that cargar accepts, or returns an empty string and puts
// the reason in motivo if that isn't null. It loads nothing and doesn't touch the load in
// progress. From "docs/a.html", "../b.html" gives "b.html".
QString CargadorPaginas::resolverEnlace(const QString &pagina, const QUrl &enlace, QString *motivo) const
{
    auto negar = [motivo](const QString &texto) {
        if (motivo)
            *motivo = texto;
        return QString();
    };
    const QString otroSitio = QStringLiteral(
        "lleva a otro sitio, y el panel solo muestra las páginas del sitio de su página de inicio");
    if (!enlace.isValid())
        return negar(QStringLiteral("la dirección no es válida"));
    const bool paginaWeb = tieneEsquema(pagina);
    // Links that carry a scheme or a host ("//h/x" has only the host). A local page can't follow
    // them; from a web page they go on to the origin check below.
    if (!enlace.scheme().isEmpty() || !enlace.authority().isEmpty()) {
        if (!esquemaWeb(enlace.scheme()) && !enlace.scheme().isEmpty())
            return negar(
                QStringLiteral("el panel solo abre páginas web (http o https) del sitio de su página "
                               "de inicio"));
        if (!paginaWeb)
            return negar(otroSitio);
    }
    if (paginaWeb) {
        const QUrl base(pagina);
        const auto destino = resolverWeb(base, enlace);
        if (!destino)
            return negar(QStringLiteral("la dirección no es válida"));
        if (!mismoOrigen(*destino, base))
            return negar(otroSitio);
        // Written in the same encoded form paginaWeb uses for a page's address.
        return destino->toString(QUrl::FullyEncoded);
    }
    const auto base = componentesLocales(pagina);
    if (!base)
        return negar(QStringLiteral("la dirección no es válida"));
    const auto destino = resolverLocal(*base, enlace);
    if (!destino)
        return negar(QStringLiteral("queda fuera de la carpeta de instalación"));
    return destino->join(QLatin1Char('/'));
}

// Removes each style element with its content: "a<style>b</style>c" gives "ac".
QString CargadorPaginas::sinHojasDeEstilo(const QString &html)
{
    // The name must be followed by a space, ">" or "/", so that a tag such as "<styles>" is left
    // alone.
    static const QRegularExpression apertura(QStringLiteral("<style(?=[\\s>/])"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cierre(QStringLiteral("</style\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString salida;
    qsizetype desde = 0;
    for (;;) {
        const QRegularExpressionMatch inicio = apertura.match(html, desde);
        if (!inicio.hasMatch())
            break;
        salida += QStringView(html).mid(desde, inicio.capturedStart() - desde);
        const QRegularExpressionMatch fin = cierre.match(html, inicio.capturedEnd());
        // A style element never closed reaches the end, as the page view
        // would read it.
        if (!fin.hasMatch())
            return salida;
        desde = fin.capturedEnd();
    }
    // Still 0 only when no element was removed, as the end of a match is past the start; the text
    // is then returned untouched.
    if (desde == 0)
        return html;
    salida += QStringView(html).mid(desde);
    return salida;
}

// The content of the first title element with its entities decoded: "<title>A &amp; B</title>"
// gives "A & B". It is empty when there is no title or it isn't closed.
QString CargadorPaginas::tituloHtml(const QString &html)
{
    static const QRegularExpression apertura(QStringLiteral("<title(?:\\s[^>]*)?>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cierre(QStringLiteral("</title\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch inicio = apertura.match(html);
    if (!inicio.hasMatch())
        return QString();
    const QRegularExpressionMatch fin = cierre.match(html, inicio.capturedEnd());
    if (!fin.hasMatch())
        return QString();
    return decodificarEntidades(html.mid(inicio.capturedEnd(), fin.capturedStart() - inicio.capturedEnd()));
}

// Gives a valid but empty value for each kind of resource a document may ask for: a transparent
// picture of one pixel, an empty style sheet, or no bytes. The picture is built once and shared.
QVariant CargadorPaginas::recursoVacio(int tipo)
{
    if (tipo == QTextDocument::ImageResource) {
        static const QImage transparente = [] {
            QImage imagen(1, 1, QImage::Format_ARGB32);
            imagen.fill(Qt::transparent);
            return imagen;
        }();
        return transparente;
    }
    if (tipo == QTextDocument::StyleSheetResource)
        return QString();
    return QByteArray();
}

} // namespace pellora
