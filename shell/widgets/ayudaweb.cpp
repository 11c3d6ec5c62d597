/*
 * Shows installed help pages in a dialog whose browser stays inside one folder. The dialog locates
 * the start page and hands its folder to the browser, so m_pathAyuda has to be set before m_ie is
 * created. From then on page changes pass through doSetSource, pictures and style sheets through
 * loadResource and clicks through enlace, all relying on dentro to judge the target.
 */
#include "shell/widgets/ayudaweb.h"

#include "common/paths.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

constexpr QStringView Inicio = u"\\datoslocales\\ayuda\\ayuda.htm";

} // namespace

// The canonical path of a folder that does not exist is empty; dentro then refuses every URL and
// no page is shown.
NavegadorAyuda::NavegadorAyuda(const QString &carpeta, QWidget *parent)
    : QTextBrowser(parent)
    , m_carpeta(QFileInfo(carpeta).canonicalFilePath())
{
    // With link opening off, a click only emits anchorClicked, and enlace decides where it leads.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &NavegadorAyuda::enlace);
}

bool NavegadorAyuda::dentro(const QUrl &url) const
{
    if (m_carpeta.isEmpty() || !url.isLocalFile())
        return false;
    // The canonical path: no ".." or link leads out of the folder.
    const QString ruta = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The added slash ends the match at a folder boundary: for the folder /prog/ayuda,
    // /prog/ayuda/a.htm passes and /prog/ayuda2/a.htm does not. A missing file has an empty
    // canonical path and is refused.
    return !ruta.isEmpty() && ruta.startsWith(m_carpeta + u'/');
}

QVariant NavegadorAyuda::loadResource(int type, const QUrl &name)
{
    const QUrl url = source().isValid() ? source().resolved(name) : name;
    if (!dentro(url))
        return {};
    return QTextBrowser::loadResource(type, url);
}

void NavegadorAyuda::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    QUrl pagina = name;
    pagina.setFragment(QString());
    if (dentro(pagina))
        QTextBrowser::doSetSource(name, type);
}

void NavegadorAyuda::enlace(const QUrl &url)
{
    const QUrl destino = source().resolved(url);
    QUrl pagina = destino;
    pagina.setFragment(QString());
    // Tests the link as written, because destino already carries the page's path: "#tema" only
    // scrolls within the current page.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
        scrollToAnchor(url.fragment());
    else if (dentro(pagina))
        setSource(destino);
    else
        QDesktopServices::openUrl(destino);
}

AyudaWeb::AyudaWeb(common::ProgramId programa, const QString &LocalPath, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_pathAyuda(common::findProgramFile(LocalPath, programa, Inicio.toString()))
{
    setObjectName(QStringLiteral("AyudaWeb"));
    setWindowTitle(programa == common::ProgramId::Quintara ? QStringLiteral("Ayuda Interactiva Corvane")
                                                           : QStringLiteral("Ayuda Interactiva"));
    setFixedSize(common::twipsRect(0, 0, 11175, 7485).size());
    m_ie = new NavegadorAyuda(QFileInfo(m_pathAyuda).absolutePath(), this);
    m_ie->setObjectName(QStringLiteral("IE"));
    m_ie->setGeometry(common::twipsRect(0, 0, 11175, 7470));
    inicio();
    // Here rather than at the show: the events it lets run would come
    // before the dialog's own loop starts.
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
}

void AyudaWeb::inicio()
{
    m_ie->clearHistory();
    m_ie->setSource(QUrl::fromLocalFile(m_pathAyuda));
}

void AyudaWeb::pagina(const QString &pagina)
{
    // A bare name such as "tema.htm" is taken as a file in the help folder, not as a web host.
    const QUrl url
        = QUrl::fromUserInput(pagina, QFileInfo(m_pathAyuda).absolutePath(), QUrl::AssumeLocalFile);
    m_ie->setSource(url);
}

void AyudaWeb::done(int result)
{
    // The next opening starts at the start page again.
    inicio();
    QDialog::done(result);
}

} // namespace shell
