#include "programs/pellora/widgets/navegador.h"

#include <QTextDocument>

namespace pellora {

Navegador::Navegador(const QString &carpetaInstalacion, QWidget *parent)
    : QTextBrowser(parent)
    , m_cargador(new CargadorPaginas(carpetaInstalacion, this))
{
    setObjectName(QStringLiteral("navegador"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &Navegador::seguirEnlace);
    connect(m_cargador, &CargadorPaginas::paginaLista, this, &Navegador::mostrar);
    connect(m_cargador, &CargadorPaginas::fallo, this,
            [this](const QString &direccion, const QString &motivo) {
                m_fragmento.clear();
                Q_EMIT NavigateError(direccion, motivo);
            });
}

Navegador::~Navegador() = default;

void Navegador::Navigate(const QString &direccion)
{
    const QUrl url(direccion.trimmed());
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    cargar(direccion, web ? url.fragment() : QString());
}

QString Navegador::LocationName() const
{
    return m_titulo;
}

QString Navegador::LocationURL() const
{
    return m_direccion;
}

bool Navegador::Busy() const
{
    return m_cargador->ocupado();
}

QVariant Navegador::loadResource(int type, const QUrl &name)
{
    QVariant respuesta;
    if (type == QTextDocument::ImageResource) {
        const auto it = m_imagenes.constFind(name);
        if (it != m_imagenes.constEnd())
            respuesta = *it;
    }
    const bool respondida = respuesta.isValid();
    m_peticiones.append(PeticionRecurso { type, name, respondida });
    return respondida ? respuesta : CargadorPaginas::recursoVacio(type);
}

void Navegador::doSetSource(const QUrl &name, QTextDocument::ResourceType)
{
    if (!name.isEmpty())
        Navigate(name.toString());
}

void Navegador::cargar(const QString &direccion, const QString &fragmento)
{
    m_fragmento = fragmento;
    m_cargador->cargar(direccion);
}

void Navegador::mostrar(const PaginaCargada &pagina)
{
    m_direccion = pagina.direccion;
    m_titulo = pagina.titulo;
    m_imagenes = pagina.imagenes;
    m_peticiones.clear();
    if (pagina.esHtml)
        setHtml(pagina.texto);
    else
        setPlainText(pagina.texto);
    if (!m_fragmento.isEmpty())
        scrollToAnchor(m_fragmento);
    m_fragmento.clear();
    Q_EMIT NavigateComplete2(m_direccion);
}

void Navegador::seguirEnlace(const QUrl &enlace)
{
    // An anchor of the page shown.
    if (enlace.scheme().isEmpty() && enlace.authority().isEmpty() && enlace.path().isEmpty()
        && !enlace.hasQuery()) {
        if (enlace.hasFragment())
            scrollToAnchor(enlace.fragment());
        return;
    }
    QString motivo;
    const QString destino = m_cargador->resolverEnlace(m_direccion, enlace, &motivo);
    if (destino.isEmpty()) {
        Q_EMIT EnlaceRechazado(enlace.toString(QUrl::RemoveUserInfo), motivo);
        return;
    }
    cargar(destino, enlace.fragment());
}

} // namespace pellora
