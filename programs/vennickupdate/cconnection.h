#pragma once

#include "common/vberror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace common {
class MessageService;
} // namespace common

namespace vennickupdate {

// An ordered list read by position from 1, as the updater's lists of remote
// entries are read.
template<class T> class Coleccion
{
public:
    qint32 Count() const { return qint32(m_elementos.size()); }
    // i from 1 to Count(); outside that, VB's "subscript out of range".
    const T &Item(qint32 i) const;
    void Add(T valor) { m_elementos.append(std::move(valor)); }
    void Remove(qint32 i);
    const QList<T> &elementos() const { return m_elementos; }

private:
    QList<T> m_elementos;
};

// Status codes of the FTP session and of the remote file (StatusChanged).
enum EstadoFtp : qint32 {
    Conectado = 0,
    ConexionFallida = 1,
    OperacionIniciada = 2,
    OperacionFallida = 3,
    OperacionCorrecta = 4,
    Desconectado = 5,
    ConsultaEnviada = 6,
    ConsultaCompletada = 7,
    ConsultaFallida = 8,
};

// Attribute bits of a listed entry.
inline constexpr qint32 AtributoCarpeta = 16;
inline constexpr qint32 AtributoNormal = 128;

class cRemoteFile;

// One line of a LIST answer, in the Unix form ("drwxr-xr-x 2 user group 4096
// Jan 01 12:00 name", the group optional, a link's target dropped) or in the
// DOS form ("01-02-20 03:04PM <DIR> name"); false for what names no entry
// ("total 12", ".", "..", anything else, a line longer than MaximoLineaList).
// Read in one pass over the line.
inline constexpr qsizetype MaximoLineaList = 8192;
bool leerLineaList(const QString &linea, QString &nombre, bool &carpeta, qint64 &tamano);
// One line of an MLSD answer, "type=file;size=12;modify=...; name"; false
// for the folder itself and its parent (of any type, and any entry named "."
// or ".."), a size that is not a whole number of bytes, a line longer than
// MaximoLineaList.
bool leerLineaMlsd(QByteArrayView linea, QString &nombre, bool &carpeta, qint64 &tamano);

// The updater's FTP session: one control connection to a download server,
// always over TLS (AUTH TLS, then protected data connections), the server's
// certificate and host name verified against `certificados` (a PEM file;
// empty: the system's authorities). The session keeps its current remote
// folder itself and sends every command with an absolute path; libcurl keeps
// the control connection between commands and logs in again with the kept
// account when the server dropped it.
//
// Every outcome is reported through StatusChanged (a direct connection: its
// arguments are references). The password is sent to the server and kept in
// memory only; it is never part of a status text or of the last response.
//
// Each exchange runs on a thread of its own that holds only the libcurl
// handles and plain buffers; the calling thread lets its events run
// meanwhile and does everything else: the bytes received are handed to the
// exchange's receiver, the bytes to send are read from its sender, the reply
// lines are kept, all on the calling thread. A Disconnect from an event
// stops the running exchange within a tenth of a second; an exchange on
// which the server sends and takes nothing for PlazoSilencioMs stops too,
// and servidorCallado() says so.
class cConnection : public QObject
{
    Q_OBJECT

public:
    // A listing is read up to these bounds; past them it fails.
    static constexpr qint32 MaximoEntradas = 100000;
    static constexpr qint64 MaximoBytesListado = 64ll * 1024 * 1024;
    // The longest silence of the server within an exchange.
    static constexpr qint64 PlazoSilencioMs = 20000;

    cConnection(const QString &certificados, common::MessageService &mensajes, QObject *parent = nullptr);
    ~cConnection() override;

    // Non-zero while the session and the FTP connection are open.
    qint32 hInternet() const { return m_hInternet; }
    qint32 hConnection() const { return m_hConnection; }
    QString servername;
    QString UserName;
    QString Password;
    bool Connected = false;
    bool FTPService = false;

    const QString &certificados() const { return m_certificados; }

    // The window's "Conexión Pasiva" box, read by CreateConnection: passive
    // tries EPSV, then PASV; active mode otherwise. Ticked at first.
    void setPasivo(bool pasivo) { m_pasivo = pasivo; }
    // The bounds of a listing (MaximoEntradas and MaximoBytesListado unless
    // set).
    void setLimitesListado(qint32 entradas, qint64 bytes)
    {
        m_maximoEntradas = entradas;
        m_maximoBytes = bytes;
    }
    // The silence after which an exchange stops (PlazoSilencioMs unless set).
    void setPlazoSilencioMs(qint64 plazo) { m_plazoSilencioMs = plazo; }
    // An exchange since the last CreateConnection stopped because the server
    // stopped answering.
    bool servidorCallado() const { return m_callado; }
    // The window's lblNumFiles: the running count of a listing.
    void setContadorListado(std::function<void(qint32)> contador) { m_contador = std::move(contador); }

    // sServerName: "host" or "host:port" (21 when left out).
    bool CreateConnection(bool bFTPService, const QString &sServerName = QString(),
                          const QString &sUsername = QString(), const QString &sPassword = QString());
    void Disconnect();
    bool CanConnect() const { return true; }

    QString GetLocalIPAddress();
    QString GetLocalIPHostName();
    // One ICMP echo (an unprivileged datagram socket) with a 2000 ms wait.
    bool PingServer(const QString &HostName, qint32 &PingTime, QString &RemoteIP);

    void SetNewDirectory(const QString &sNewDir);
    template<class T> static void ClearCollection(Coleccion<T> &cCol)
    {
        while (cCol.Count() >= 1)
            cCol.Remove(cCol.Count());
    }
    // The entries of the current remote folder: MLSD where the server offers
    // it, else LIST (Unix and DOS forms). Sizes are listed by their low 32
    // bits; `tamanos` (when given) receives them whole.
    void EnumFiles(Coleccion<QString> &EnumItemNameBag, Coleccion<qint32> &EnumItemAttributeBag,
                   Coleccion<qint32> &EnumItemSizeBag, Coleccion<qint64> *tamanos = nullptr);
    void CreateDirectory(const QString &sNewDir);
    void RemoveDirectory(const QString &sDir);
    QString GetCurrentDirectory();
    // The text of the server's last reply, every line of it; empty before
    // any exchange.
    QString GetLastResponseInfo() const { return m_ultimaRespuesta; }

Q_SIGNALS:
    void StatusChanged(qint32 &NewStatus, QString &sOptionalInfo);

private:
    friend class cRemoteFile;
    struct Sesion;
    struct Canal;

    // One exchange on the FTP connection.
    struct Orden
    {
        QByteArray url;
        bool sinCuerpo = false;
        QByteArray peticion; // a listing command in place of LIST
        QList<QByteArray> comandos; // sent before the transfer
        bool subida = false;
        bool texto = false; // ASCII type
        std::function<size_t(const char *, size_t)> recibir;
        std::function<size_t(char *, size_t)> enviar;
        // Bytes of `enviar` that libcurl has taken since the last call.
        std::function<void(qint64)> tomados;
        // The server answered the transfer command with a preliminary
        // reply: the remote file (or listing) was opened.
        bool datosAbiertos = false;
        bool esperandoDatos = false;
        // Every reply line of the exchange (bounded), when asked for.
        bool guardarRespuestas = false;
        QString respuestas;
    };

    static int depurar(void *curl, int tipo, char *datos, size_t n, void *canal);
    static size_t escribirDatos(char *datos, size_t tamano, size_t n, void *canal);
    static size_t leerDatos(char *destino, size_t tamano, size_t n, void *canal);
    // What the exchange's thread brought since the last call, handed over
    // on the calling thread; false once the exchange is over.
    bool atender(Orden &o, Canal &canal, bool &falloRecepcion);

    void estado(qint32 codigo, const QString &texto = QString());
    bool sesionFtp() const { return FTPService && Connected; }
    // The FTP connection is open (a session without FTP has none).
    bool conexionAbierta() const { return m_hConnection != 0 && m_sesion; }
    bool conectarFtp(const QString &sServerName, const QString &sUsername, const QString &sPassword,
                     bool pasivo);
    // Disconnect was called inside a transfer: the transfer stops.
    bool abortando() const;
    // Runs one exchange on the FTP connection; true when libcurl reports it
    // done.
    bool ejecutar(Orden &orden);
    // Commands on names from the current folder (MKD, RMD, DELE, RNFR with
    // RNTO), sent in one exchange without a body; false for an empty name
    // or one that cannot be sent.
    bool ordenSimple(const QList<std::pair<QByteArrayView, QString>> &ordenes);
    void ordenDeCarpeta(QByteArrayView orden, const QString &nombre, const QString &fallo);
    // The folder or file `nombre` names, from the current folder ("/" starts
    // from the root); empty when it cannot be sent (CR, LF, NUL).
    QString resolver(const QString &nombre) const;
    QByteArray urlCarpeta(const QString &ruta) const;
    QByteArray urlFichero(const QString &ruta) const;
    void recibirLinea(QByteArrayView linea);
    void cerrarSesion();

    QString m_certificados;
    common::MessageService &m_mensajes;
    std::unique_ptr<Sesion> m_sesion;
    Orden *m_orden = nullptr; // the exchange running
    Canal *m_canal = nullptr; // and its traffic
    qint64 m_plazoSilencioMs = PlazoSilencioMs;
    bool m_callado = false;
    bool m_cierrePendiente = false;
    qint32 m_hInternet = 0;
    qint32 m_hConnection = 0;
    bool m_pasivo = true;
    std::function<void(qint32)> m_contador;
    qint32 m_maximoEntradas = MaximoEntradas;
    qint64 m_maximoBytes = MaximoBytesListado;
    QString m_carpeta;
    QString m_ultimaRespuesta;
    bool m_respuestaAbierta = false;
    // Whether the server offers MLSD: -1 not asked yet on this connection.
    int m_mlsd = -1;
};

template<class T> const T &Coleccion<T>::Item(qint32 i) const
{
    if (i < 1 || i > Count())
        throw common::VbError::subscriptOutOfRange();
    return m_elementos.at(i - 1);
}

template<class T> void Coleccion<T>::Remove(qint32 i)
{
    if (i < 1 || i > Count())
        throw common::VbError::subscriptOutOfRange();
    m_elementos.removeAt(i - 1);
}

} // namespace vennickupdate
