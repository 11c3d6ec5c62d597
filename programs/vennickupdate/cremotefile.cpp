/*
 * Moves one remote file over an FTP session and asks a web server for a file's size. GetFile and
 * UploadFile give callbacks to cConnection::ejecutar; these write or read the local file and
 * report finished 1024-byte blocks to bloque(), which raises the shared counters before it tells
 * the progress hook and the signal. Deleting and renaming share ordenRemota, while QueryFileSize
 * makes a HEAD request with a network manager of its own. Outcomes go out as status codes through
 * estado(), but local file failures take another way: a user message or silence in a download, a
 * thrown VbError in an upload.
 */
#include "programs/vennickupdate/cremotefile.h"

#include "common/messageservice.h"
#include "common/settingsfile.h"
#include "common/tls.h"
#include "common/vberror.h"
#include "programs/vennickupdate/cconnection.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

namespace vennickupdate {

namespace {

constexpr qint64 Bloque = 1024;

const QString NoFtp = QStringLiteral("Not an FTP session.");

// The local file of a download, created when the first bytes are to be
// written (the remote file is open by then), owner-only.
class FicheroLocal
{
public:
    explicit FicheroLocal(const QString &ruta)
        : m_ruta(QFile::encodeName(ruta))
    { }
    // An error found by this late close can no longer be read, so GetFile calls cerrar() itself
    // before it looks at error().
    ~FicheroLocal() { cerrar(); }

    // Can be called for every chunk: an open file answers true at once, and after a failure the
    // stored error answers false without a second attempt.
    bool abrir()
    {
        if (m_fd >= 0)
            return true;
        if (m_error)
            return false;
        // The mode given here applies only to a file being created; one that already existed keeps
        // its old mode, which is why fchmod follows.
        m_fd = ::open(m_ruta.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return false;
        }
        ::fchmod(m_fd, 0600);
        return true;
    }

    // Needs a successful abrir() first. Loops because write may take only part of the data; with n
    // at 0 it writes nothing and succeeds, as happens with an empty remainder.
    bool escribir(const char *datos, qint64 n)
    {
        while (n > 0) {
            const ssize_t hecho = ::write(m_fd, datos, size_t(n));
            if (hecho < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                return false;
            }
            datos += hecho;
            n -= hecho;
        }
        return true;
    }

    void cerrar()
    {
        if (m_fd < 0)
            return;
        // A file system may report a failed write only at close. An earlier error is kept, since
        // it is the one that explains the failure.
        if (::close(m_fd) != 0 && !m_error)
            m_error = errno;
        m_fd = -1;
    }

    int error() const { return m_error; }

    // Back to the first n bytes written (the blocks that were counted).
    void truncar(qint64 n)
    {
        if (m_fd < 0)
            return;
        // ftruncate leaves the file offset where it was, so it is moved back too; otherwise a
        // later write would leave a gap of zeros.
        if ((::ftruncate(m_fd, off_t(n)) != 0 || ::lseek(m_fd, off_t(n), SEEK_SET) < 0) && !m_error)
            m_error = errno;
    }

private:
    QByteArray m_ruta;
    int m_fd = -1;
    int m_error = 0;
};

// What the user reads when a download cannot write its file for want of
// access; empty for the other local errors, which end it silently.
QString accesoDenegado(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Acceso denegado");
    case EROFS:
        return QStringLiteral("El sistema de ficheros es de solo lectura");
    case ETXTBSY:
        return QStringLiteral("El fichero está en uso");
    default:
        return QString();
    }
}

// The leading number of a header's value (0 when it begins with none);
// nullopt past a signed 32-bit number.
std::optional<qint32> numeroInicial(QByteArrayView valor)
{
    qsizetype i = 0;
    while (i < valor.size() && (valor[i] == ' ' || valor[i] == '\t'))
        ++i;
    qint64 n = 0;
    for (; i < valor.size() && valor[i] >= '0' && valor[i] <= '9'; ++i) {
        n = n * 10 + (valor[i] - '0');
        // Tested after every digit, so n never passes 21474836479 and the qint64 cannot overflow.
        // "2147483647" is accepted, "2147483648" gives nullopt, and "12abc" gives 12.
        if (n > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return qint32(n);
}

} // namespace

// Both references are kept, not copied, so the counters and the message service must outlive this
// object.
cRemoteFile::cRemoteFile(ContadoresTransferencia &contadores, common::MessageService &mensajes,
                         QObject *parent)
    : QObject(parent)
    , m_contadores(contadores)
    , m_mensajes(mensajes)
{ }

void cRemoteFile::estado(qint32 codigo, const QString &texto)
{
    // The signal passes its arguments by non-const reference, so a slot may write to them; the
    // copies keep such changes away from the caller's values.
    qint32 c = codigo;
    QString t = texto;
    Q_EMIT StatusChanged(c, t);
}

void cRemoteFile::bloque(qint64 bytes)
{
    // The counters go up first, so that the hook and the slots of ProgressChanged already see the
    // new totals.
    m_contadores.BytesDone += bytes;
    m_contadores.CurrentBytes += bytes;
    if (m_progreso)
        m_progreso();
    // Past 2147483647 the number turns negative: 3221225472 bytes are sent as -1073741824.
    // Listeners that need the real total must read the counters.
    qint32 n = qint32(m_contadores.BytesDone); // the low 32 bits
    Q_EMIT ProgressChanged(n);
}

void cRemoteFile::ConvertBytes2String(const QByteArray &BytesArray, QString &OutputString)
{
    OutputString = common::decodeWindows1252(BytesArray);
}

QString cRemoteFile::FormatMessage(qint32 nIndex)
{
    static const char *const textos[] = {
        "Connected",    "Connection Failed", "Operation Started", "Operation Failed", "Operation Suceeded",
        "Disconnected", "Query Sent",        "Query Completed",   "Query Failed",
    };
    // The upper bound is tied to the nine texts of the table; both must change together.
    if (nIndex < 0 || nIndex > 8)
        return QString();
    return QString::fromLatin1(textos[nIndex]);
}

bool cRemoteFile::GetFile(cConnection &Connection, const QString &LocalFileName)
{
    if (!Connection.Connected) {
        estado(OperacionFallida, QStringLiteral("Not connected"));
        return false;
    }
    estado(OperacionIniciada);
    const QString sinAbrir = QStringLiteral("Unable to open the specified URL.");
    const QString ruta = Connection.resolver(RemoteFile);
    if (!Connection.conexionAbierta() || RemoteFile.isEmpty() || ruta.isEmpty()) {
        estado(OperacionFallida, sinAbrir);
        return false;
    }
    FicheroLocal local(LocalFileName);
    // Bytes received but not yet a whole block; fewer than 1024 remain here between successful
    // calls.
    QByteArray resto;
    cConnection::Orden o;
    o.url = Connection.urlFichero(ruta);
    qint64 contados = 0; // bytes of the blocks counted, all of them written
    // Returning n accepts the chunk; returning 0 for a chunk with data refuses it and so stops the
    // transfer.
    o.recibir = [&](const char *datos, size_t n) -> size_t {
        if (Connection.abortando() || !local.abrir())
            return 0;
        // With 1000 bytes waiting and 1500 arriving there are 2500: 2048 are written and counted
        // as two blocks, and 452 wait for the next chunk.
        resto.append(datos, qsizetype(n));
        // The whole blocks in one write, then counted one by one.
        const qsizetype enteros = resto.size() / Bloque * Bloque;
        if (enteros == 0)
            return n;
        if (!local.escribir(resto.constData(), enteros))
            return 0;
        for (qsizetype hecho = 0; hecho < enteros; hecho += Bloque) {
            bloque(Bloque);
            contados += Bloque;
            if (Connection.abortando()) {
                // Only what was counted stays.
                local.truncar(contados);
                return 0;
            }
        }
        resto.remove(0, enteros);
        return n;
    };
    const bool recibido = Connection.ejecutar(o);
    bool entero = false;
    // An empty remote file may never call recibir, so abrir() is repeated here to create the local
    // file all the same. Testing error() first keeps a failed file from being written again.
    if (!local.error() && recibido && local.abrir() && local.escribir(resto.constData(), resto.size())) {
        // The last block: the remainder, 0 bytes after a whole number of
        // blocks.
        bloque(resto.size());
        entero = true;
    }
    // Closed before the error is tested, so that a failure at close also makes the download fail.
    local.cerrar();
    // These failures return false without a closing status, so the caller has to rely on the
    // return value.
    if (local.error()) {
        const QString causa = accesoDenegado(local.error());
        if (local.error() == ENOSPC || local.error() == EDQUOT) {
            const QFileInfo destino(LocalFileName);
            common::MessageRequest r;
            r.icon = common::MessageIcon::Exclamation;
            r.text
                = QStringLiteral("No queda espacio en el disco para guardar «%1» en la carpeta «%2». Libere "
                                 "espacio en el disco e inténtelo de nuevo.")
                      .arg(destino.fileName(), QDir::toNativeSeparators(destino.absolutePath()));
            m_mensajes.message(r);
        } else if (!causa.isEmpty()) {
            common::MessageRequest r;
            r.icon = common::MessageIcon::Exclamation;
            r.text = QStringLiteral("Error en obtener el fichero: ") + causa
                + QStringLiteral(
                         ". Intente la descarga más tarde, puede que necesite reiniciar el ordenador para "
                         "poder descargar la actualización.");
            m_mensajes.message(r);
        }
        return false;
    }
    if (entero) {
        estado(OperacionCorrecta);
        return true;
    }
    estado(OperacionFallida,
           o.datosAbiertos ? QStringLiteral("Error while reading the remote file.") : sinAbrir);
    return false;
}

bool cRemoteFile::UploadFile(cConnection &Connection, const QString &LocalFileName)
{
    if (!Connection.FTPService) {
        estado(OperacionFallida, NoFtp);
        return false;
    }
    estado(OperacionIniciada);
    const QString sinCrear = QStringLiteral("Unable to create the remote file.");
    const QString ruta = Connection.resolver(RemoteFile);
    if (!Connection.conexionAbierta() || RemoteFile.isEmpty() || ruta.isEmpty()) {
        estado(OperacionFallida, sinCrear);
        return false;
    }
    QFile local(LocalFileName);
    bool abierto = false;
    qint64 largo = 0; // L, taken when the local file is opened
    qint64 dado = 0; // read from the local file and handed on
    qint64 tomado = 0; // taken by libcurl
    qint64 enviado = 0; // S: counted in blocks
    bool cortado = false;
    std::optional<common::VbError> errorLocal;
    cConnection::Orden o;
    o.url = Connection.urlFichero(ruta);
    o.subida = true;
    o.texto = m_contadores.TransferType == 1;
    o.enviar = [&](char *destino, size_t maximo) -> size_t {
        if (Connection.abortando() || cortado)
            return CURL_READFUNC_ABORT;
        if (!abierto) {
            // The remote file is open: now the local one.
            if (!local.open(QIODevice::ReadOnly)) {
                errorLocal = QFileInfo::exists(LocalFileName)
                    ? common::VbError(75, QStringLiteral("Error de acceso a la ruta o al archivo"))
                    : common::VbError(53, QStringLiteral("No se ha encontrado el archivo"));
                return CURL_READFUNC_ABORT;
            }
            abierto = true;
            largo = local.size();
        }
        // Limited to the size taken at opening: bytes added to the file afterwards are not sent,
        // and a file that has shrunk ends in the short read below.
        const qint64 n = std::min<qint64>(largo - dado, qint64(maximo));
        if (n <= 0)
            return 0;
        if (local.read(destino, n) != n) {
            errorLocal = common::VbError(57, QStringLiteral("Error de E/S en el dispositivo"));
            return CURL_READFUNC_ABORT;
        }
        dado += n;
        return size_t(n);
    };
    // A block counts as written once libcurl has taken all of it.
    o.tomados = [&](qint64 n) {
        tomado += n;
        // If libcurl takes 1500 bytes, one block is counted and 476 wait. The abort is looked at
        // after each block, and cortado then also makes enviar refuse further data.
        while (!cortado && tomado - enviado >= Bloque) {
            enviado += Bloque;
            bloque(Bloque);
            cortado = Connection.abortando();
        }
    };
    // ejecutar must come first in this expression, because the callbacks it runs are what set
    // cortado.
    const bool hecho = Connection.ejecutar(o) && !cortado;
    local.close();
    // Thrown only after the transfer has returned and the local file is closed; no failure status
    // is sent in this case.
    if (errorLocal)
        throw *errorLocal;
    // For 2500 bytes the loop counted 2048 and this adds 452. For 2048 bytes nothing is left and
    // no block of 0 is added, unlike in GetFile.
    if (hecho && abierto && tomado == largo && (enviado < largo || largo == 0)) {
        // The last block: the remainder, or the one empty block of an
        // empty file.
        const qint64 resto = largo - enviado;
        enviado = largo;
        bloque(resto);
    }
    if (hecho && abierto && enviado == largo) {
        estado(OperacionCorrecta);
        return true;
    }
    estado(OperacionFallida,
           o.datosAbiertos || abierto ? QStringLiteral("Error while writing the remote file.") : sinCrear);
    return false;
}

void cRemoteFile::ordenRemota(cConnection &Connection,
                              const QList<std::pair<QByteArrayView, QString>> &ordenes, const QString &fallo)
{
    if (!Connection.sesionFtp()) {
        estado(OperacionFallida, NoFtp);
        return;
    }
    estado(OperacionIniciada);
    if (Connection.ordenSimple(ordenes))
        estado(OperacionCorrecta);
    else
        estado(OperacionFallida, fallo);
}

void cRemoteFile::DeleteFile(cConnection &Connection)
{
    ordenRemota(Connection, { { "DELE", RemoteFile } }, QStringLiteral("Error while deleting the file."));
}

void cRemoteFile::RenameFile(cConnection &Connection, const QString &sNewFile)
{
    // FTP requires this order: RNFR names the existing file and the RNTO right after it gives the
    // new name.
    ordenRemota(Connection, { { "RNFR", RemoteFile }, { "RNTO", sNewFile } },
                QStringLiteral("Error while renaming the file."));
}

// Blocks its caller in a local event loop for up to PlazoConsultaMs; other events of the thread
// are still handled meanwhile, so slots may run before it returns.
qint32 cRemoteFile::QueryFileSize(cConnection &Connection)
{
    if (!Connection.Connected) {
        estado(OperacionFallida, QStringLiteral("Not connected."));
        return -1;
    }
    estado(ConsultaEnviada);
    const QString sinAbrir = QStringLiteral("Unable to open the specified URL.");
    const QUrl url(RemoteFile, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (esquema != QLatin1String("https") && esquema != QLatin1String("http"))) {
        estado(ConsultaFallida, sinAbrir);
        return -1;
    }
    QNetworkAccessManager red;
    red.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest peticion = common::peticionHttps(url, Connection.certificados());
    peticion.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *r = red.head(peticion);
    QEventLoop bucle;
    QTimer plazo;
    plazo.setSingleShot(true);
    QObject::connect(r, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
    QObject::connect(&plazo, &QTimer::timeout, &bucle, &QEventLoop::quit);
    plazo.start(PlazoConsultaMs);
    // A reply that has already finished will not emit finished again, and the loop would then wait
    // for the timer.
    if (!r->isFinished())
        bucle.exec();
    if (!r->isFinished())
        r->abort();
    // Any HTTP status counts as an answer, even 404; only a request that got no response at all is
    // reported as an address that cannot be opened.
    const bool abierta = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool conLongitud = r->hasRawHeader("Content-Length");
    const QByteArray longitud = r->rawHeader("Content-Length");
    delete r;
    if (!abierta) {
        estado(ConsultaFallida, sinAbrir);
        return -1;
    }
    // A missing header and a length above 2147483647 both end as nullopt and fail the query,
    // whereas a value without leading digits yields 0.
    const std::optional<qint32> tamano = conLongitud ? numeroInicial(longitud) : std::nullopt;
    if (!tamano) {
        estado(ConsultaFallida, QStringLiteral("Unable to query information."));
        return -1;
    }
    estado(ConsultaCompletada);
    return *tamano;
}

} // namespace vennickupdate
