#pragma once

#include "programs/pellora/widgets/cargadorpaginas.h"

#include <QList>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace pellora {

// The panel's read-only page view. Pages come only through its fetcher
// (CargadorPaginas): a web page over http or https, or a local page below
// the installation folder; nothing in a page runs, and the document never
// reads a file or the network itself: every resource it asks for is answered
// from the pictures fetched for the current page, or with nothing.
//
// A clicked link is resolved against the current page and loaded here the
// same way when it stays on the page's own site; any other link (another
// site, another scheme such as mailto:, file: or javascript:, out of the
// installation folder) is not followed and EnlaceRechazado says why. A page
// that fails leaves the view as it was.
class Navegador : public QTextBrowser
{
    Q_OBJECT

public:
    // A request of the shown document for a resource, and whether it was
    // answered with something fetched for the page.
    struct PeticionRecurso
    {
        int tipo = 0; // QTextDocument::ResourceType
        QUrl nombre;
        bool respondida = false;
    };

    explicit Navegador(const QString &carpetaInstalacion, QWidget *parent = nullptr);
    ~Navegador() override;

    // Starts loading the address (see CargadorPaginas for the addresses
    // taken); a load in progress is dropped.
    void Navigate(const QString &direccion);
    // The title of the page shown, as its HTML gives it between the first
    // <title> and </title>, entities decoded and nothing trimmed; empty
    // without one.
    QString LocationName() const;
    // The address of the page shown: the final URL of a web page, the
    // relative path of a local one.
    QString LocationURL() const;
    // True while a page is loading.
    bool Busy() const;

    CargadorPaginas *cargador() const { return m_cargador; }
    // The resource requests of the page shown, in order.
    QList<PeticionRecurso> recursosPedidos() const { return m_peticiones; }

    // Answers only from the pictures fetched for the current page; any other
    // request (a file name, another origin, a style sheet) gets an empty
    // answer, never a file read nor a network request, and is recorded.
    QVariant loadResource(int type, const QUrl &name) override;

Q_SIGNALS:
    // A page finished loading and is shown, pictures in or given up;
    // LocationName() is already the new page's.
    void NavigateComplete2(const QString &direccion);
    // A page was dropped: unreachable, refused, too big or too slow.
    void NavigateError(const QString &direccion, const QString &motivo);
    // A clicked link that is not followed, and why (in Spanish, without a
    // full stop).
    void EnlaceRechazado(const QString &enlace, const QString &motivo);

protected:
    // setSource() goes through the fetcher as Navigate() does.
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    void mostrar(const PaginaCargada &pagina);
    void seguirEnlace(const QUrl &enlace);
    void cargar(const QString &direccion, const QString &fragmento);

    CargadorPaginas *m_cargador;
    QString m_direccion;
    QString m_titulo;
    QHash<QUrl, QImage> m_imagenes;
    QList<PeticionRecurso> m_peticiones;
    // The anchor to scroll to once the page being loaded is shown.
    QString m_fragmento;
};

} // namespace pellora
