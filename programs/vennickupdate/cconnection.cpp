/*
 * Runs FTP sessions over TLS through libcurl, along with a few host queries, and tells their
 * progress through StatusChanged. An FTP operation fills an Orden and hands it to ejecutar, which
 * runs the transfer on a thread of its own while the calling thread loops in atender, passing on
 * replies, received blocks and upload data and letting Qt events run. What the two threads
 * exchange goes through a Canal and its mutex. One exchange runs at a time, and a disconnect asked
 * for meanwhile is put off until it returns. Relative names are resolved against a folder kept on
 * this side.
 */
#include "programs/vennickupdate/cconnection.h"

#include "common/messageservice.h"
#include "common/settingsfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vennickupdate {

namespace {

const QString NoFtp = QStringLiteral("Not an FTP session.");
const QString FalloListado = QStringLiteral("Error while enumerating the remote files.");

// The last reply is kept up to this size.
constexpr qsizetype MaximoRespuesta = 64 * 1024;

void iniciarCurl()
{
    // libcurl's global set-up has to be done once, before any handle is made; call_once keeps to
    // that however many connections are created, and from whichever thread.
    static std::once_flag hecho;
    std::call_once(hecho, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// FTP commands end at a line end: a name holding one cannot be sent.
bool enviable(const QString &texto)
{
    // A NUL is refused as well: the text goes on to libcurl as a C string, which would end there
    // and send a shorter name.
    return !texto.contains(QLatin1Char('\r')) && !texto.contains(QLatin1Char('\n'))
        && !texto.contains(QChar(u'\0'));
}

// Names on the wire: UTF-8; a name that is not is read as Windows-1252.
QString texto(QByteArrayView bytes)
{
    // Stateless, so that a sequence cut off at the end of the bytes counts as an error and leads
    // to the Windows-1252 reading, instead of being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8.decode(bytes);
    if (utf8.hasError())
        return common::decodeWindows1252(bytes);
    return t;
}

void borrar(QByteArray &bytes)
{
    // Overwritten before it is released; explicit_bzero, unlike memset, is not optimised away. An
    // empty array is left out, as it has no bytes of its own to write to.
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void borrar(QString &t)
{
    // The length counts UTF-16 units of two bytes each: a text of 8 units clears 16 bytes.
    if (!t.isEmpty())
        explicit_bzero(t.data(), size_t(t.size()) * sizeof(QChar));
    t.clear();
}

// "/a/b/../c" as "/a/c"; the root stays the root.
QString normalizar(const QString &ruta)
{
    // A ".." with nothing left to remove is dropped, so "/../a" gives "/a" and no path climbs
    // above the root. Doubled and closing slashes go too: "/a//b/" gives "/a/b".
    QStringList partes;
    for (const QString &p : ruta.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (!partes.isEmpty())
                partes.removeLast();
            continue;
        }
        partes.append(p);
    }
    return QLatin1Char('/') + partes.join(QLatin1Char('/'));
}

// The path for an address: "%2F" for the root, so that libcurl changes
// folder from the root, then each name percent-encoded.
QByteArray rutaUrl(const QString &ruta)
{
    // "/pub/my dir" gives "%2Fpub/my%20dir" and the root alone "%2F". The first name follows "%2F"
    // directly, with slashes only between names; the slash before it and a folder's closing slash
    // are added by the callers.
    QByteArray r("%2F");
    const QStringList partes = ruta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < partes.size(); ++i) {
        if (i > 0)
            r += '/';
        r += QUrl::toPercentEncoding(partes.at(i));
    }
    return r;
}

// One listed entry.
struct Entrada
{
    QString nombre;
    bool carpeta = false;
    qint64 tamano = 0;
};

} // namespace

namespace {

// The blanks and digits of a listing: ASCII ones only.
bool blanco(QChar c)
{
    // Besides the space, the range takes in tab, line feed, vertical tab, form feed and carriage
    // return. QChar::isSpace would also accept the no-break space, which can be part of a file
    // name.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool cifra(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The first blank-separated fields of a line: where each begins and ends.
struct Campo
{
    qsizetype inicio = 0;
    qsizetype fin = 0;
};

// Stops after `cuantos` fields and gives fewer when the line ends first. Positions are returned
// instead of texts, because the callers need to know where the name begins and take it from the
// line whole, blanks included.
QList<Campo> campos(QStringView linea, int cuantos)
{
    QList<Campo> lista;
    qsizetype i = 0;
    const qsizetype n = linea.size();
    while (lista.size() < cuantos) {
        while (i < n && blanco(linea.at(i)))
            ++i;
        if (i >= n)
            break;
        Campo c;
        c.inicio = i;
        while (i < n && !blanco(linea.at(i)))
            ++i;
        c.fin = i;
        lista.append(c);
    }
    return lista;
}

bool soloCifras(QStringView texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto) {
        if (!cifra(c))
            return false;
    }
    return true;
}

// "d", "dd" ... up to `maximo` digits, from `desde`; the position after them
// or -1.
qsizetype cifras(QStringView texto, qsizetype desde, int minimo, int maximo)
{
    // Digits past `maximo` are no error here; the caller finds them where it expects a separator.
    // In "123-05-26" the first call stops at position 2, where fechaDos sees '3' instead of '-'
    // and refuses the date.
    qsizetype i = desde;
    while (i < texto.size() && i - desde < maximo && cifra(texto.at(i)))
        ++i;
    return i - desde >= minimo ? i : -1;
}

// "01-05-26", "12-31-2025".
bool fechaDos(QStringView t)
{
    qsizetype i = cifras(t, 0, 1, 2);
    if (i < 0 || i >= t.size() || t.at(i) != u'-')
        return false;
    i = cifras(t, i + 1, 1, 2);
    if (i < 0 || i >= t.size() || t.at(i) != u'-')
        return false;
    // The year has to end the field: anything after its digits leaves a position short of the
    // size, and the -1 of a missing year never equals it.
    return cifras(t, i + 1, 2, 4) == t.size();
}

bool meridiano(QStringView t)
{
    return t.size() == 2 && QStringLiteral("ap").contains(t.at(0).toLower()) && t.at(1).toLower() == u'm';
}

// "03:04" (then true in *solo) or "03:04PM".
bool horaDos(QStringView t, bool *solo)
{
    qsizetype i = cifras(t, 0, 1, 2);
    if (i < 0 || i >= t.size() || t.at(i) != u':')
        return false;
    i = cifras(t, i + 1, 2, 2);
    if (i < 0)
        return false;
    *solo = i == t.size();
    // What follows the minutes can only be the meridian: "03:04PM" stops at position 5 and "PM" is
    // checked, while "03:04:10" leaves ":10" and is refused.
    return *solo || meridiano(t.sliced(i));
}

} // namespace

// Reads one LIST line by trying the Unix layout and then the DOS one; false means that the line is
// no entry. The out parameters count only when it returns true, since a name such as "." is
// refused after they have been written.
bool leerLineaList(const QString &linea, QString &nombre, bool &carpeta, qint64 &tamano)
{
    if (linea.size() > MaximoLineaList)
        return false;
    const QStringView l(linea);
    auto texto = [&](const Campo &c) {
        return l.sliced(c.inicio, c.fin - c.inicio);
    };
    // Unix: mode, links, owner, [group,] size, three date fields, one space, name.
    const QList<Campo> f = campos(l, 8);
    bool leida = false;
    // Mode, links, owner, size and three date fields make seven. The mode must open the line and
    // be at least ten characters long, the type letter and nine permissions; a mark after them is
    // allowed. A heading such as "total 12" fails here and then in the DOS test too.
    if (f.size() >= 7 && f.at(0).inicio == 0 && f.at(0).fin >= 10
        && QStringLiteral("-dlbcpsDL").contains(l.at(0)) && soloCifras(texto(f.at(1)))) {
        // With the group first, as the listing usually has it.
        for (const int tamanoEn : { 4, 3 }) {
            // In "-rw-r--r-- 1 ana staff 512 Jan 5 10:30 a.txt" field 4 is 512 and is taken as the
            // size. Without the group, field 4 is "Jan", no number, so the second round finds 512
            // in field 3. The date is the three fields after the size.
            if (f.size() <= tamanoEn + 3 || !soloCifras(texto(f.at(tamanoEn))))
                continue;
            const qsizetype finFecha = f.at(tamanoEn + 3).fin;
            // One space ends the date; further blanks belong to the name and stay in it. A line
            // that stops here has no name.
            if (finFecha + 1 >= l.size() || l.at(finFecha) != u' ')
                continue;
            const QChar tipo = l.at(0).toLower();
            carpeta = tipo == u'd';
            tamano = texto(f.at(tamanoEn)).toLongLong();
            nombre = linea.mid(finFecha + 1);
            if (tipo == u'l') {
                // A link's line reads "name -> target" and only the name is kept. An arrow at
                // position 0 would leave nothing, so the text then stays whole. A link is reported
                // as a file, whatever it points to.
                const qsizetype flecha = nombre.indexOf(QLatin1String(" -> "));
                if (flecha > 0)
                    nombre.truncate(flecha);
            }
            leida = true;
            break;
        }
    }
    if (!leida) {
        // DOS: date, time (its AM or PM joined or apart), <DIR> or the size, blanks, name.
        const QList<Campo> d = campos(l, 4);
        bool soloHora = false;
        if (d.size() < 3 || d.at(0).inicio != 0 || !fechaDos(texto(d.at(0)))
            || !horaDos(texto(d.at(1)), &soloHora))
            return false;
        // The size is in field 2 for "01-05-26 03:04PM 512 a.txt" but in field 3 for "01-05-26
        // 03:04 PM 512 a.txt", where the meridian takes a field of its own.
        int tamanoEn = 2;
        if (soloHora && meridiano(texto(d.at(2))))
            tamanoEn = 3;
        if (d.size() <= tamanoEn)
            return false;
        const QStringView valor = texto(d.at(tamanoEn));
        carpeta = valor == u"<DIR>";
        if (!carpeta && !soloCifras(valor))
            return false;
        tamano = carpeta ? 0 : valor.toLongLong();
        qsizetype i = d.at(tamanoEn).fin;
        // Unlike the Unix layout, every blank before the name counts as padding, so a name that
        // itself begins with blanks loses them. With nothing after the padding the name is empty
        // and the line is refused below.
        while (i < l.size() && blanco(l.at(i)))
            ++i;
        nombre = linea.mid(i);
    }
    return !nombre.isEmpty() && nombre != QLatin1String(".") && nombre != QLatin1String("..");
}

// Reads one MLSD line: facts ended by semicolons, a space, then the name. "type=file;size=512; my
// file.txt" gives a file "my file.txt" of 512 bytes; only the first space separates, so the name
// keeps its own. The out parameters are written only once the line is accepted, and an entry
// without a type counts as a file.
bool leerLineaMlsd(QByteArrayView linea, QString &nombre, bool &carpeta, qint64 &tamano)
{
    if (linea.size() > MaximoLineaList)
        return false;
    const qsizetype espacio = linea.indexOf(' ');
    if (espacio < 0)
        return false;
    const QByteArrayView hechos = linea.first(espacio);
    QString leido = texto(linea.sliced(espacio + 1));
    QByteArray tipo;
    qint64 bytes = 0;
    for (const QByteArray &hecho : hechos.toByteArray().split(';')) {
        const qsizetype igual = hecho.indexOf('=');
        // Passes over the empty piece after the last semicolon, and any fact without a name before
        // its '='.
        if (igual <= 0)
            continue;
        const QByteArray clave = hecho.first(igual).toLower();
        const QByteArray valor = hecho.sliced(igual + 1);
        if (clave == "type") {
            tipo = valor.toLower();
        } else if (clave == "size" || clave == "sizd") {
            // A size is a whole number of bytes, never negative.
            bool ok = false;
            bytes = valor.toLongLong(&ok);
            // toLongLong accepts a leading '+', so that is refused by hand; text that is no
            // number, or one past 64 bits, clears ok. A bad size drops the whole line, not just
            // the fact.
            if (!ok || bytes < 0 || valor.startsWith('+'))
                return false;
        }
    }
    if (tipo == "cdir" || tipo == "pdir" || leido.isEmpty() || leido == QLatin1String(".")
        || leido == QLatin1String(".."))
        return false;
    nombre = std::move(leido);
    carpeta = tipo == "dir";
    tamano = bytes;
    return true;
}

// libcurl keeps its own copies of the texts it is given (account,
// authorities): the session holds only the handles and the address. The
// multi handle keeps the control connection between exchanges.
struct cConnection::Sesion
{
    CURL *curl = nullptr;
    CURLM *multi = nullptr;
    QByteArray base; // "ftp://host:port"

    ~Sesion()
    {
        // trabajar takes the easy handle out of the multi at the end of each exchange, so the two
        // can be freed one after the other. Freeing the multi closes the control connection it
        // kept.
        if (multi)
            curl_multi_cleanup(multi);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// The traffic of one exchange between its thread (libcurl's callbacks) and
// the calling thread. Plain types only: nothing of Qt crosses.
struct cConnection::Canal
{
    // Datos carries a received block, Linea the server's reply text, and Transferencia no text at
    // all: a command that opens a transfer has gone out. One queue holds all three, so the calling
    // thread sees them in the order in which they happened.
    enum class Tipo { Datos, Linea, Transferencia };
    struct Evento
    {
        Tipo tipo;
        std::string datos;
    };
    // Queued bytes past which the exchange waits for the calling thread.
    static constexpr size_t MaximoEnCola = 8u * 1024 * 1024;
    // atender fills the upload buffer up to this size, 8 MiB, and is called for again when less
    // than half of it lies ahead of libcurl.
    static constexpr size_t MaximoEnvio = 8u * 1024 * 1024;

    // m guards the queue, the upload buffer and the end mark. Both threads wait on cambio and both
    // notify it: for room in the queue, for bytes to send, or for something to attend to.
    std::mutex m;
    std::condition_variable cambio;
    std::deque<Evento> eventos;
    size_t enCola = 0;
    std::string envio; // bytes to send, from envioDesde on
    size_t envioDesde = 0;
    bool envioFin = false;
    // libcurl asked for the first bytes: the remote file is open.
    bool envioPedido = false;
    // Bytes libcurl has taken since the last atender, which reports them and sets the count back
    // to 0.
    qint64 tomados = 0;
    bool terminado = false;
    CURLcode resultado = CURLE_OK;

    // Atomic because the calling thread also sets it without holding m. The exchange's thread
    // looks at it in its loop and inside the callbacks, whose waits last 50 ms at a time, so an
    // abort is noticed soon even in the middle of a wait.
    std::atomic<bool> abortar { false };
    bool callado = false; // set by the exchange's thread, read after join
    bool conRecepcion = false;
    std::chrono::milliseconds plazo { 20000 };
    // Needs no lock: once the thread runs, only that thread touches it, because libcurl calls the
    // callbacks from within curl_multi_perform.
    std::chrono::steady_clock::time_point actividad = std::chrono::steady_clock::now();

    void oido() { actividad = std::chrono::steady_clock::now(); }

    // The exchange's thread: runs the transfer to its end, its abort, or
    // the server's silence.
    void trabajar(CURLM *multi, CURL *curl)
    {
        curl_multi_add_handle(multi, curl);
        CURLcode fin = CURLE_OK;
        for (;;) {
            int activos = 0;
            const CURLMcode mc = curl_multi_perform(multi, &activos);
            // When the multi itself fails, no message for the transfer may ever come, so the loop
            // has to end here with a result of its own.
            bool hecho = mc != CURLM_OK;
            if (mc != CURLM_OK)
                fin = CURLE_FAILED_INIT;
            int quedan = 0;
            while (CURLMsg *msg = curl_multi_info_read(multi, &quedan)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
                    fin = msg->data.result;
                    hecho = true;
                }
            }
            // Looked at before the abort and the silence, so that a transfer that has finished
            // keeps its real result.
            if (hecho)
                break;
            if (abortar) {
                fin = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            if (std::chrono::steady_clock::now() - actividad > plazo) {
                callado = true;
                fin = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            // Returns on socket activity, or after 100 ms, so that abortar and plazo are looked at
            // again even when the server sends nothing.
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        // A handle still inside a multi cannot be added again: without this the next exchange on
        // the same session would not start.
        curl_multi_remove_handle(multi, curl);
        {
            std::lock_guard<std::mutex> cerrojo(m);
            resultado = fin;
            terminado = true;
        }
        cambio.notify_all();
    }

    // Whether the calling thread has something to hand over or to send.
    bool hayQueAtender() const
    {
        // Called with m held. For an upload, the thread is wanted again once fewer than 4 MiB wait
        // to be sent, which leaves time to read more before libcurl runs dry.
        return terminado || !eventos.empty()
            || (envioPedido && !envioFin && envio.size() - envioDesde < MaximoEnvio / 2);
    }
};

// libcurl's write callback, on the exchange's thread. Returning fewer bytes than were given ends
// the transfer, which is how an abort takes effect here. When the order has no receiver, the bytes
// are reported as taken and dropped.
size_t cConnection::escribirDatos(char *datos, size_t tamano, size_t n, void *canal)
{
    auto *k = static_cast<Canal *>(canal);
    const size_t total = tamano * n;
    k->oido();
    if (k->abortar)
        return 0;
    if (!k->conRecepcion)
        return total;
    std::unique_lock<std::mutex> cerrojo(k->m);
    // The calling thread writes more slowly than the server sends: wait, and
    // count the wait as no silence of the server.
    while (k->enCola > Canal::MaximoEnCola && !k->abortar)
        k->cambio.wait_for(cerrojo, std::chrono::milliseconds(50));
    k->oido();
    if (k->abortar)
        return 0;
    // Copied, because libcurl's buffer is valid only during this call. The bound was checked
    // before adding, so the queue can pass it by one block.
    k->eventos.push_back({ Canal::Tipo::Datos, std::string(datos, total) });
    k->enCola += total;
    cerrojo.unlock();
    k->cambio.notify_all();
    return total;
}

// libcurl's read callback, on the exchange's thread. Its first call is the sign for atender to
// start reading the source. A return of 0 tells libcurl that the upload is complete, so it must
// wait while the buffer is empty and the end has not been marked; otherwise a slow source would
// cut the remote file short.
size_t cConnection::leerDatos(char *destino, size_t tamano, size_t n, void *canal)
{
    auto *k = static_cast<Canal *>(canal);
    const size_t maximo = tamano * n;
    std::unique_lock<std::mutex> cerrojo(k->m);
    if (!k->envioPedido) {
        k->envioPedido = true;
        k->cambio.notify_all();
    }
    while (k->envioDesde >= k->envio.size() && !k->envioFin && !k->abortar)
        k->cambio.wait_for(cerrojo, std::chrono::milliseconds(50));
    // The time spent waiting for the calling thread is not the server's silence, so the clock
    // starts anew.
    k->oido();
    if (k->abortar)
        return CURL_READFUNC_ABORT;
    const size_t hay = k->envio.size() - k->envioDesde;
    const size_t dado = std::min(hay, maximo);
    memcpy(destino, k->envio.data() + k->envioDesde, dado);
    k->envioDesde += dado;
    k->tomados += qint64(dado);
    // Everything has been taken: start again at the front, so that bytes already sent do not pile
    // up.
    if (k->envioDesde == k->envio.size()) {
        k->envio.clear();
        k->envioDesde = 0;
    }
    // Decided under the lock but notified after it, so that the woken thread does not run straight
    // into a mutex still held.
    const bool pedir = k->hayQueAtender();
    cerrojo.unlock();
    if (pedir)
        k->cambio.notify_all();
    return dado;
}

cConnection::cConnection(const QString &certificados, common::MessageService &mensajes, QObject *parent)
    : QObject(parent)
    , m_certificados(certificados)
    , m_mensajes(mensajes)
{
    iniciarCurl();
}

cConnection::~cConnection()
{
    m_sesion.reset();
    borrar(Password);
}

void cConnection::estado(qint32 codigo, const QString &texto)
{
    // Copies are handed out, so a slot that changes its arguments cannot touch the caller's text,
    // which may be a shared constant such as NoFtp.
    qint32 c = codigo;
    QString t = texto;
    Q_EMIT StatusChanged(c, t);
}

// libcurl's debug callback, on the exchange's thread, and the way by which reply lines reach the
// calling thread. Whatever arrives, TLS records included, counts as a sign of life against plazo,
// so a slow handshake is not taken for silence as long as bytes come in.
int cConnection::depurar(void *, int tipo, char *datos, size_t n, void *canal)
{
    auto *k = static_cast<Canal *>(canal);
    if (tipo == CURLINFO_HEADER_IN || tipo == CURLINFO_DATA_IN || tipo == CURLINFO_SSL_DATA_IN)
        k->oido();
    if (tipo == CURLINFO_HEADER_IN) {
        {
            std::lock_guard<std::mutex> cerrojo(k->m);
            k->eventos.push_back({ Canal::Tipo::Linea, std::string(datos, n) });
        }
        k->cambio.notify_all();
    } else if (tipo == CURLINFO_HEADER_OUT) {
        // The commands are not kept (one of them carries the password):
        // only whether a transfer was asked for.
        const std::string_view linea(datos, n);
        for (const char *orden : { "RETR ", "STOR ", "LIST", "MLSD" }) {
            if (linea.substr(0, strlen(orden)) == orden) {
                std::lock_guard<std::mutex> cerrojo(k->m);
                k->eventos.push_back({ Canal::Tipo::Transferencia, std::string() });
            }
        }
    }
    return 0;
}

// Splits reply text into lines and follows where a reply ends. "220-Welcome" leaves it open, "220
// Ready" or a bare "220" closes it, and the next line then starts m_ultimaRespuesta afresh. Runs
// on the calling thread, from atender.
void cConnection::recibirLinea(QByteArrayView bytes)
{
    for (QByteArrayView linea : QByteArray(bytes.toByteArray()).split('\n')) {
        if (linea.endsWith('\r'))
            linea.chop(1);
        if (linea.isEmpty())
            continue;
        if (!m_respuestaAbierta) {
            m_ultimaRespuesta.clear();
            m_respuestaAbierta = true;
        }
        if (m_ultimaRespuesta.size() < MaximoRespuesta)
            m_ultimaRespuesta += texto(linea) + QLatin1Char('\n');
        if (m_orden && m_orden->guardarRespuestas && m_orden->respuestas.size() < MaximoRespuesta)
            m_orden->respuestas += texto(linea) + QLatin1Char('\n');
        const bool codigo = linea.size() >= 3 && std::isdigit(uchar(linea[0]))
            && std::isdigit(uchar(linea[1])) && std::isdigit(uchar(linea[2]));
        if (codigo && (linea.size() == 3 || linea[3] == ' ')) {
            m_respuestaAbierta = false;
            // A reply of the 1xx kind, such as 150, to a transfer command says that the data
            // transfer is starting. The command's Transferencia event was queued before its reply,
            // so esperandoDatos is already set when this line comes.
            if (m_orden && m_orden->esperandoDatos && linea[0] == '1')
                m_orden->datosAbiertos = true;
        }
    }
}

// One round of the calling thread. It takes all that is queued under the lock and then calls the
// receiver and the source outside it, so that slow ones do not hold up the exchange's thread.
// Returns false once that thread has finished; events taken in the same round are still handled.
bool cConnection::atender(Orden &o, Canal &canal, bool &falloRecepcion)
{
    std::deque<Canal::Evento> eventos;
    qint64 tomados = 0;
    bool terminado = false;
    {
        std::lock_guard<std::mutex> cerrojo(canal.m);
        eventos.swap(canal.eventos);
        canal.enCola = 0;
        tomados = std::exchange(canal.tomados, 0);
        terminado = canal.terminado;
    }
    // The queue is empty again: wakes escribirDatos if it is waiting for room.
    canal.cambio.notify_all();
    for (const Canal::Evento &e : eventos) {
        switch (e.tipo) {
        case Canal::Tipo::Linea:
            recibirLinea(QByteArrayView(e.datos.data(), qsizetype(e.datos.size())));
            break;
        case Canal::Tipo::Transferencia:
            o.esperandoDatos = true;
            break;
        case Canal::Tipo::Datos:
            // Once a block is refused, later ones are dropped while reply lines are still read.
            // The flag matters besides abortar, because the transfer may already have ended well
            // in libcurl and would otherwise pass as a success.
            if (!falloRecepcion && o.recibir && o.recibir(e.datos.data(), e.datos.size()) != e.datos.size()) {
                falloRecepcion = true;
                canal.abortar = true;
            }
            break;
        }
    }
    if (tomados > 0 && o.tomados)
        o.tomados(tomados);
    if (m_cierrePendiente)
        canal.abortar = true;
    if (o.subida && o.enviar && !terminado) {
        // Ahead of libcurl, so that it never waits for the next block.
        std::string lote;
        bool fin = false;
        size_t hay = 0;
        {
            std::lock_guard<std::mutex> cerrojo(canal.m);
            // Nothing is read before the remote file is open.
            fin = canal.envioFin || !canal.envioPedido;
            hay = canal.envio.size() - canal.envioDesde;
        }
        while (!fin && !canal.abortar && hay + lote.size() < Canal::MaximoEnvio) {
            const size_t paso = 256 * 1024;
            const size_t antes = lote.size();
            // Grown by a full step so that the source writes straight into it, then cut to what
            // came: a source that gives 1000 bytes leaves the batch 1000 longer, not 262144. The
            // min keeps a count larger than the step from stretching it.
            lote.resize(antes + paso);
            const size_t n = o.enviar(lote.data() + antes, paso);
            if (n == CURL_READFUNC_ABORT) {
                lote.resize(antes);
                canal.abortar = true;
                break;
            }
            lote.resize(antes + std::min(n, paso));
            if (n == 0)
                fin = true;
        }
        if (!lote.empty() || fin) {
            std::lock_guard<std::mutex> cerrojo(canal.m);
            // What libcurl took goes, so the buffer holds only what is ahead.
            canal.envio.erase(0, canal.envioDesde);
            canal.envioDesde = 0;
            canal.envio.append(lote);
            canal.envioFin = canal.envioFin || (fin && canal.envioPedido);
        }
        canal.cambio.notify_all();
    }
    return !terminado;
}

// Runs one Orden from start to end and returns true only if libcurl succeeded and no block was
// refused. Canal and Orden are reached by pointer from the callbacks and the members, so it must
// not return before the thread has been joined.
bool cConnection::ejecutar(Orden &o)
{
    if (!m_sesion || !m_sesion->curl)
        return false;
    if (m_orden)
        return false; // asked from an event inside a transfer: one exchange at a time
    if (!m_sesion->multi) {
        m_sesion->multi = curl_multi_init();
        if (!m_sesion->multi)
            return false;
    }
    CURL *c = m_sesion->curl;
    Canal canal;
    canal.conRecepcion = bool(o.recibir);
    // An upload with nothing to send sends an empty file.
    canal.envioFin = o.subida && !o.enviar;
    canal.plazo = std::chrono::milliseconds(qMax<qint64>(1, m_plazoSilencioMs));
    curl_easy_setopt(c, CURLOPT_URL, o.url.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, o.sinCuerpo ? 1L : 0L);
    // The handle keeps its options from one exchange to the next, so each is set in both
    // directions: null here takes away the MLSD that an earlier listing left behind.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, o.peticion.isEmpty() ? nullptr : o.peticion.constData());
    curl_slist *comandos = nullptr;
    // Each command is copied into the list, but the handle stores only the pointer to the list: it
    // has to live through the whole exchange, and QUOTE is cleared before it is freed below.
    for (const QByteArray &orden : std::as_const(o.comandos))
        comandos = curl_slist_append(comandos, orden.constData());
    curl_easy_setopt(c, CURLOPT_QUOTE, comandos);
    curl_easy_setopt(c, CURLOPT_UPLOAD, o.subida ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, o.texto ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &escribirDatos);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &leerDatos);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &canal);
    curl_easy_setopt(c, CURLOPT_READDATA, &canal);
    // Verbose output is what makes libcurl call depurar; without it no reply line would reach
    // recibirLinea, and a quiet control connection could not be told from a live one.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &cConnection::depurar);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &canal);
    // Marks the exchange as running. Events let run in the loop below may call back into this
    // object: while the mark stands, a second exchange is turned away and a disconnect only asks
    // for the end.
    m_orden = &o;
    m_canal = &canal;
    CURLM *multi = m_sesion->multi;
    std::thread hilo([&canal, multi, c] { canal.trabajar(multi, c); });
    bool falloRecepcion = false;
    // The calling thread's events run while the exchange goes on, at least
    // every 2 ms; what the exchange brings wakes the wait at once.
    const bool eventos = QCoreApplication::instance() != nullptr;
    while (atender(o, canal, falloRecepcion)) {
        if (eventos)
            QCoreApplication::processEvents();
        std::unique_lock<std::mutex> cerrojo(canal.m);
        canal.cambio.wait_for(cerrojo, std::chrono::milliseconds(2),
                              [&canal] { return canal.hayQueAtender(); });
    }
    hilo.join();
    // What came between the last hand-over and the end.
    atender(o, canal, falloRecepcion);
    m_orden = nullptr;
    m_canal = nullptr;
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(comandos);
    if (canal.callado)
        m_callado = true;
    // The thread is joined and the options are reset, so nothing uses the handles any more and the
    // session can go. After this m_sesion is empty.
    if (m_cierrePendiente) {
        m_cierrePendiente = false;
        m_sesion.reset();
    }
    return canal.resultado == CURLE_OK && !falloRecepcion;
}

bool cConnection::abortando() const
{
    return m_cierrePendiente;
}

// Makes an absolute path: in "/a/b", "../x" gives "/a/x" and "/x" stays as it is. An empty result
// means a name that cannot be sent. An empty name gives the current folder itself, so ordenSimple
// has to refuse it separately.
QString cConnection::resolver(const QString &nombre) const
{
    if (!enviable(nombre))
        return QString();
    if (nombre.startsWith(QLatin1Char('/')))
        return normalizar(nombre);
    return normalizar(m_carpeta + QLatin1Char('/') + nombre);
}

QByteArray cConnection::urlCarpeta(const QString &ruta) const
{
    return m_sesion->base + '/' + rutaUrl(ruta) + '/';
}

QByteArray cConnection::urlFichero(const QString &ruta) const
{
    return m_sesion->base + '/' + rutaUrl(ruta);
}

// Drops an open connection, builds a new session and, for FTP, logs in. Connected turns true only
// at the end; a failed login is undone through Disconnect, so listeners get Desconectado before
// ConexionFallida.
bool cConnection::CreateConnection(bool bFTPService, const QString &sServerName, const QString &sUsername,
                                   const QString &sPassword)
{
    if (Connected)
        Disconnect();
    if (m_orden) {
        // Asked from an event let run inside a transfer: the session in use
        // cannot be replaced under it.
        estado(ConexionFallida, QStringLiteral("Unable to connect to the specified server."));
        return false;
    }
    // Going on line needs no permission here (CanConnect).
    auto sesion = std::make_unique<Sesion>();
    sesion->curl = curl_easy_init();
    if (!sesion->curl) {
        estado(ConexionFallida, QStringLiteral("Unable to connect to the Internet."));
        return false;
    }
    // Put in place before the login, since conectarFtp and ejecutar work on m_sesion.
    m_sesion = std::move(sesion);
    // Plain marks, with no system handle behind them; Disconnect sets both back to 0.
    m_hInternet = 1;
    m_callado = false;
    const bool pasivo = m_pasivo;
    if (bFTPService) {
        if (!conectarFtp(sServerName, sUsername, sPassword, pasivo)) {
            Disconnect();
            estado(ConexionFallida, QStringLiteral("Unable to connect to the specified server."));
            return false;
        }
        m_hConnection = 2;
        servername = sServerName;
        UserName = sUsername;
        // The former password is overwritten before the new one takes its place.
        borrar(Password);
        Password = sPassword;
    }
    FTPService = bFTPService;
    Connected = true;
    estado(Conectado);
    return true;
}

// Checks host and account, sets the options that last for the whole session and logs in with an
// exchange that transfers nothing. It can fail after the options are set, so the caller has to
// discard the session on false.
bool cConnection::conectarFtp(const QString &sServerName, const QString &sUsername, const QString &sPassword,
                              bool pasivo)
{
    const QString anfitrion = sServerName.trimmed();
    static const QRegularExpression forma(
        QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9._-]+)(:\d{1,5})?$)"));
    // The host goes into an address, so nothing that would change the address's meaning may pass:
    // "host:2121" and "[::1]" do, "user@host" and "host/x" do not. Account and password must be
    // free of line ends, as they travel inside commands.
    if (!forma.match(anfitrion).hasMatch() || !enviable(sUsername) || !enviable(sPassword))
        return false;
    const QUrl url(QStringLiteral("ftp://") + anfitrion + QLatin1Char('/'));
    // The pattern lets up to five digits through, so a port such as 70000 or 0 has to be stopped
    // here.
    if (!url.isValid() || url.host().isEmpty() || url.port(21) < 1 || url.port(21) > 65535)
        return false;
    Sesion &s = *m_sesion;
    s.base = QByteArrayLiteral("ftp://") + anfitrion.toUtf8();
    if (url.port() < 0)
        s.base += ":21";
    CURL *c = s.curl;
    // Nothing but FTP is spoken. The empty proxy also overrides one set in the environment, and
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which does not go with transfers
    // on a second thread.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // TLS on both connections, the server's certificate and name verified.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_certificados.isEmpty()) {
        // With a file given, only its authorities count: clearing CAPATH takes out the system
        // folder that libcurl may use by default.
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(m_certificados).constData());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_USERNAME, sUsername.toUtf8().constData());
    QByteArray clave = sPassword.toUtf8();
    curl_easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
    // libcurl has made its own copy by now, so this one need not stay in memory.
    borrar(clave);
    // libcurl before 8.0 leaves an active data connection without TLS:
    // passive there, whatever the box says.
    if (curl_version_info(CURLVERSION_NOW)->version_num < 0x080000)
        pasivo = true;
    // FTPPORT chooses the mode: null is passive, "-" is active from the machine's default address.
    // EPSV matters only in passive mode, where the server then names just a port and the data
    // connection goes to the same host.
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, pasivo ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_FTPPORT, pasivo ? nullptr : "-");
    // Every wait bounded: the connection, each reply, a stalled transfer.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // A transfer that stays below 1 byte a second for 60 seconds is ended. This works beside
    // Canal's plazo, which watches for silence on its own.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    // Uploads in large writes, as curl itself sends them.
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    // Not known yet: the first listing asks the server and sets 0 (LIST) or 1 (MLSD). Reset here
    // because a new session may reach another server.
    m_mlsd = -1;
    // The first exchange has neither body nor command: it connects, sets up TLS and logs in, so
    // wrong credentials or a refused certificate show up here and not in a later operation.
    Orden entrada;
    entrada.url = s.base + '/';
    entrada.sinCuerpo = true;
    if (!ejecutar(entrada))
        return false;
    char *ruta = nullptr;
    m_carpeta = QStringLiteral("/");
    // The folder the server starts the account in becomes the base for relative names. If it
    // reports none, or one that does not begin with '/', the root set above stays.
    if (curl_easy_getinfo(c, CURLINFO_FTP_ENTRY_PATH, &ruta) == CURLE_OK && ruta && ruta[0] == '/')
        m_carpeta = normalizar(texto(QByteArrayView(ruta)));
    return true;
}

// While an exchange runs, its thread is using the handles and they cannot be freed here. The mark
// leaves that to ejecutar, and abortar makes the exchange end sooner. With no exchange the session
// goes at once.
void cConnection::cerrarSesion()
{
    if (m_orden) {
        m_cierrePendiente = true; // closed once the running exchange returns
        if (m_canal)
            m_canal->abortar = true;
    } else
        m_sesion.reset();
}

// The state is reset and Desconectado told right away, even if the session itself lives on until
// the running exchange returns.
void cConnection::Disconnect()
{
    cerrarSesion();
    m_hConnection = 0;
    m_hInternet = 0;
    Connected = false;
    estado(Desconectado);
}

// Enters the folder with an exchange that transfers nothing. m_carpeta moves only after the server
// has accepted it, so after a failure relative names still start from the former folder.
void cConnection::SetNewDirectory(const QString &sNewDir)
{
    if (!sesionFtp()) {
        estado(OperacionFallida, NoFtp);
        return;
    }
    estado(OperacionIniciada);
    const QString ruta = resolver(sNewDir);
    Orden o;
    if (!ruta.isEmpty() && conexionAbierta()) {
        o.url = urlCarpeta(ruta);
        o.sinCuerpo = true;
    }
    // The address stays empty when the name cannot be sent or the connection is not open; both end
    // in the same failure as a refusal by the server.
    if (o.url.isEmpty() || !ejecutar(o)) {
        estado(OperacionFallida, QStringLiteral("Error while moving to the new directory"));
        return;
    }
    m_carpeta = ruta;
    estado(OperacionCorrecta);
}

// Sends commands through an exchange without a body. Names go out as full paths, so the result
// does not depend on the folder the server is in: "MKD new" from "/pub" is sent as "MKD /pub/new".
// One name that is empty or cannot be sent stops all of them before anything leaves, and a command
// the server refuses makes the exchange fail.
bool cConnection::ordenSimple(const QList<std::pair<QByteArrayView, QString>> &ordenes)
{
    if (!conexionAbierta())
        return false;
    Orden o;
    o.url = urlCarpeta(m_carpeta);
    o.sinCuerpo = true;
    for (const auto &[orden, nombre] : ordenes) {
        const QString ruta = resolver(nombre);
        if (nombre.isEmpty() || ruta.isEmpty())
            return false;
        o.comandos.append(orden.toByteArray() + ' ' + ruta.toUtf8());
    }
    return ejecutar(o);
}

void cConnection::ordenDeCarpeta(QByteArrayView orden, const QString &nombre, const QString &fallo)
{
    if (!sesionFtp()) {
        estado(OperacionFallida, NoFtp);
        return;
    }
    estado(OperacionIniciada);
    if (ordenSimple({ { orden, nombre } }))
        estado(OperacionCorrecta);
    else
        estado(OperacionFallida, fallo);
}

void cConnection::CreateDirectory(const QString &sNewDir)
{
    ordenDeCarpeta("MKD", sNewDir, QStringLiteral("Error while creating the new directory."));
}

void cConnection::RemoveDirectory(const QString &sDir)
{
    ordenDeCarpeta("RMD", sDir, QStringLiteral("Error while deleteing the directory."));
}

// The path comes from m_carpeta, as the login and SetNewDirectory left it; no PWD is sent here.
QString cConnection::GetCurrentDirectory()
{
    if (!sesionFtp()) {
        estado(OperacionFallida, NoFtp);
        return QString();
    }
    if (!conexionAbierta()) {
        estado(OperacionFallida, QStringLiteral("Unable to retrieve the current directory."));
        return QString();
    }
    estado(OperacionCorrecta);
    return m_carpeta;
}

// Lists the current folder into parallel collections, where one position stands for the same entry
// in each. They are emptied first and filled only after the whole listing has been received and
// read, so a listing that fails leaves them empty; without an FTP session they are not touched.
void cConnection::EnumFiles(Coleccion<QString> &EnumItemNameBag, Coleccion<qint32> &EnumItemAttributeBag,
                            Coleccion<qint32> &EnumItemSizeBag, Coleccion<qint64> *tamanos)
{
    if (!sesionFtp()) {
        estado(OperacionFallida, NoFtp);
        return;
    }
    ClearCollection(EnumItemNameBag);
    ClearCollection(EnumItemAttributeBag);
    ClearCollection(EnumItemSizeBag);
    if (tamanos)
        ClearCollection(*tamanos);
    if (!conexionAbierta()) {
        estado(OperacionFallida, FalloListado);
        return;
    }
    if (m_mlsd < 0) {
        // MLSD lists what the server means by each entry; FEAT says whether
        // it has it ("*": a refused FEAT is no failure).
        Orden feat;
        feat.url = urlCarpeta(m_carpeta);
        feat.sinCuerpo = true;
        feat.comandos = { QByteArrayLiteral("*FEAT") };
        feat.guardarRespuestas = true;
        if (!ejecutar(feat)) {
            estado(OperacionFallida, FalloListado);
            return;
        }
        m_mlsd = 0;
        // Servers announce MLSD under the feature name MLST, on a line indented within the reply,
        // hence the trim and the test of its beginning.
        for (const QString &linea : feat.respuestas.split(QLatin1Char('\n'))) {
            if (linea.trimmed().startsWith(QLatin1String("MLST"), Qt::CaseInsensitive))
                m_mlsd = 1;
        }
    }
    QByteArray listado;
    bool excedido = false;
    Orden o;
    o.url = urlCarpeta(m_carpeta);
    if (m_mlsd == 1)
        o.peticion = QByteArrayLiteral("MLSD");
    o.recibir = [&](const char *datos, size_t n) -> size_t {
        // Checked before the block is added, so listado never grows past m_maximoBytes. Taking 0
        // of n bytes makes atender abort the exchange.
        if (listado.size() + qint64(n) > m_maximoBytes) {
            excedido = true;
            return 0;
        }
        listado.append(datos, qsizetype(n));
        return n;
    };
    if (!ejecutar(o) || excedido) {
        estado(OperacionFallida, FalloListado);
        return;
    }
    QList<Entrada> entradas;
    for (QByteArrayView linea : listado.split('\n')) {
        if (linea.endsWith('\r'))
            linea.chop(1);
        if (linea.isEmpty())
            continue;
        Entrada e;
        const bool leida = m_mlsd == 1 ? leerLineaMlsd(linea, e.nombre, e.carpeta, e.tamano)
                                       : leerLineaList(texto(linea), e.nombre, e.carpeta, e.tamano);
        // Lines that are no entries, such as LIST's "total 12" or the folder itself, are passed
        // over without failing the listing.
        if (!leida)
            continue;
        // Too many entries fail the listing as a whole; a list cut short would look complete to
        // the caller.
        if (entradas.size() >= m_maximoEntradas) {
            estado(OperacionFallida, FalloListado);
            return;
        }
        entradas.append(std::move(e));
    }
    qint32 cuenta = 0;
    for (const Entrada &e : std::as_const(entradas)) {
        EnumItemAttributeBag.Add(e.carpeta ? AtributoCarpeta : AtributoNormal);
        EnumItemNameBag.Add(e.nombre);
        // A file of 5368709120 bytes (5 GiB) shows here as 1073741824, and one of 3 GiB as a
        // negative number; tamanos gets the full size.
        EnumItemSizeBag.Add(qint32(e.tamano)); // the low 32 bits
        if (tamanos)
            tamanos->Add(e.tamano);
        ++cuenta;
        if (m_contador)
            m_contador(cuenta);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    estado(OperacionCorrecta);
}

QString cConnection::GetLocalIPHostName()
{
    const QString nombre = QHostInfo::localHostName();
    if (nombre.isEmpty()) {
        common::MessageRequest r;
        r.text = QStringLiteral("Windows Sockets error ") + QString::number(errno)
            + QStringLiteral(" has occurred. Unable to successfully get Host Name.");
        m_mensajes.message(r);
    }
    return nombre;
}

// Looks up the machine's own name and gives its first IPv4 address, which can be a loopback one if
// the hosts file maps the name so. The lookup blocks the caller. Without a name or an IPv4 address
// it shows a message and returns an empty text.
QString cConnection::GetLocalIPAddress()
{
    const QString nombre = QHostInfo::localHostName().trimmed();
    common::MessageRequest r;
    if (nombre.isEmpty()) {
        r.text = QStringLiteral("Windows Sockets error ") + QString::number(errno)
            + QStringLiteral(" has occurred. Unable to successfully get Host Name.");
        m_mensajes.message(r);
        return QString();
    }
    const QHostInfo info = QHostInfo::fromName(nombre);
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    }
    r.text = QStringLiteral("Windows Sockets are not responding. Unable to successfully get Host Name.");
    m_mensajes.message(r);
    return QString();
}

// Sends one ICMP echo request and times the reply. The name is looked up before the clock starts,
// so a slow resolver does not add to PingTime. PingTime and RemoteIP are written only on success.
// A blank name, or one longer than 64 characters, ends as no reply.
bool cConnection::PingServer(const QString &HostName, qint32 &PingTime, QString &RemoteIP)
{
    const QString sinRespuesta = QStringLiteral("No reply received.");
    estado(ConsultaEnviada);
    QHostAddress destino;
    if (HostName.size() <= 64 && !HostName.trimmed().isEmpty()) {
        const QHostInfo info = QHostInfo::fromName(HostName.trimmed());
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                destino = a;
                break;
            }
        }
    }
    if (destino.isNull()) {
        estado(ConsultaFallida, sinRespuesta);
        return false;
    }
    // An unprivileged ICMP socket: the system admits it to the groups of
    // net.ipv4.ping_group_range.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (s < 0) {
        estado(ConsultaFallida,
               QStringLiteral("Error while creating Internet Control Message Protocol handle."));
        return false;
    }
    const int ttl = 255;
    ::setsockopt(s, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    unsigned char paquete[sizeof(icmphdr) + 32];
    // Identifier and checksum stay zero: on a datagram ICMP socket the Linux kernel fills them in,
    // and hands back only the replies that belong to this socket.
    icmphdr cabecera {};
    cabecera.type = ICMP_ECHO;
    cabecera.un.echo.sequence = htons(1);
    memcpy(paquete, &cabecera, sizeof cabecera);
    memset(paquete + sizeof cabecera, 'A', 32);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(destino.toIPv4Address());
    QElapsedTimer reloj;
    reloj.start();
    bool respuesta = false;
    sockaddr_in origen {};
    if (::sendto(s, paquete, sizeof paquete, 0, reinterpret_cast<sockaddr *>(&a), sizeof a) >= 0) {
        while (!respuesta && reloj.elapsed() < 2000) {
            pollfd p { s, POLLIN, 0 };
            if (::poll(&p, 1, int(2000 - reloj.elapsed())) <= 0)
                break;
            unsigned char recibido[163];
            socklen_t largo = sizeof origen;
            const ssize_t n
                = ::recvfrom(s, recibido, sizeof recibido, 0, reinterpret_cast<sockaddr *>(&origen), &largo);
            // This kind of socket delivers the message without its IP header, so the first byte is
            // the ICMP type. Anything shorter than a header, or of another type, is ignored and
            // the wait goes on.
            if (n >= qsizetype(sizeof(icmphdr)) && recibido[0] == ICMP_ECHOREPLY)
                respuesta = true;
        }
    }
    const qint32 ms = qint32(reloj.elapsed());
    ::close(s);
    if (!respuesta) {
        estado(ConsultaFallida, sinRespuesta);
        return false;
    }
    RemoteIP = QHostAddress(ntohl(origen.sin_addr.s_addr)).toString();
    PingTime = ms;
    estado(ConsultaCompletada);
    return true;
}

} // namespace vennickupdate
