#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace pellora {

// One page as the fetcher hands it over: its address, its text, its title and
// the pictures it was allowed to have, keyed by the name the page gives them.
struct PaginaCargada
{
    // The final address: the URL after redirects of a web page, the relative
    // path ("datoslocales/prog/inicio.html") of a local one.
    QString direccion;
    QString texto;
    bool esHtml = true;
    // The text between the first <title> and </title>, entities decoded, as
    // it stands (not trimmed); empty without a title.
    QString titulo;
    QHash<QUrl, QImage> imagenes;
    // Pictures decoded for it (one per distinct file, however many names
    // point at it) and their bytes in memory.
    int decodificadas = 0;
    qint64 bytesDecodificados = 0;
};

// Fetches one page at a time for the page view, never running anything in it
// and applying no style sheet of its own.
//
// Addresses: "http://" and "https://" URLs (no user name or password in
// them), fetched with GET; or a relative path naming a file below the
// installation folder ("datoslocales/prog/inicio.html", "\" also separates),
// read only when, symbolic links resolved, it is a regular file inside that
// folder. Absolute paths, "..", file: URLs and every other scheme are refused.
//
// Every fetch has a time bound and a size cap; a page or picture over either
// is dropped, and so is an HTML page that asks more of the layout than
// common::motivoRechazoHtml allows (Qt lays a page out on the GUI thread, unbounded). Redirects go only to
// http or https, at most a few. No cookies are sent or kept, no credentials given. A page's pictures (<img
// src>) come only from its own origin: the same scheme, host and port for a web page, files below the
// installation folder for a local one, within a count and a total size, and decoded once per distinct file
// within a bound of decoded bytes; a picture that fails is left out and the page still comes.
//
// Results are signalled from the event loop, never from within cargar(). A
// new load, or cancelar(), drops the one in progress without a signal.
class CargadorPaginas : public QObject
{
    Q_OBJECT

public:
    static constexpr int LimiteTiempoPorDefectoMs = 10000;
    static constexpr qint64 LimiteTamanoPorDefecto = 2 * 1024 * 1024;
    static constexpr int LimiteImagenesPorDefecto = 32;
    static constexpr qint64 LimiteBytesImagenesPorDefecto = 8 * 1024 * 1024;
    // Bytes of the decoded pictures of a page.
    static constexpr qint64 LimiteDecodificadoPorDefecto = 64 * 1024 * 1024;
    // Redirects followed per fetch.
    static constexpr int MaximoRedirecciones = 5;
    explicit CargadorPaginas(const QString &carpetaInstalacion, QObject *parent = nullptr);
    ~CargadorPaginas() override;

    QString carpetaInstalacion() const;

    // Time bound of each fetch in milliseconds, redirects included.
    void setLimiteTiempoMs(int ms);
    int limiteTiempoMs() const;
    // Size cap in bytes of a page and of each picture.
    void setLimiteTamano(qint64 bytes);
    qint64 limiteTamano() const;
    // How many pictures a page may have fetched and their bytes in all.
    void setLimitesImagenes(int cantidad, qint64 bytesEnTotal);
    int limiteImagenes() const;
    qint64 limiteBytesImagenes() const;
    // The bytes a page's pictures may take once decoded; a picture that
    // would pass them is left out. The same file is decoded once.
    void setLimiteDecodificado(qint64 bytes);
    qint64 limiteDecodificado() const;

    // Starts loading the address, dropping the load in progress.
    void cargar(const QString &direccion);
    void cancelar();
    bool ocupado() const;

    // The address a link of the page at `pagina` leads to, without its
    // fragment: a URL of the web page's own origin, or a local relative
    // path for a local page's relative link. Empty, with the reason in
    // motivo, when the link may not be followed: another scheme, another
    // site (a local page's link to the web among them), an absolute path,
    // out of the installation folder.
    QString resolverEnlace(const QString &pagina, const QUrl &enlace, QString *motivo = nullptr) const;

    // The text as the page view shows it: the page's own style sheets
    // (<style> elements) taken out, since pages carry none.
    static QString sinHojasDeEstilo(const QString &html);

    // The title of an HTML text, as PaginaCargada::titulo holds it.
    static QString tituloHtml(const QString &html);

    // What a document is given for a resource it may not have: never null,
    // since for a null answer Qt reads the file the page names itself (an
    // empty picture is drawn instead).
    static QVariant recursoVacio(int tipo);

Q_SIGNALS:
    void paginaLista(const pellora::PaginaCargada &pagina);
    void fallo(const QString &direccion, const QString &motivo);

private:
    struct Privado;
    std::unique_ptr<Privado> d;
};

} // namespace pellora
