#pragma once

#include "common/programcontext.h"

#include <QDialog>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

namespace shell {

// The browser of the web help: it shows only the local pages below its
// folder. A link elsewhere (a web address, another file) goes to the
// desktop's own handler (QDesktopServices) instead of being shown; a
// resource outside the folder (a remote picture, a style sheet) loads
// nothing; a page outside the folder is not gone to.
class NavegadorAyuda : public QTextBrowser
{
    Q_OBJECT

public:
    NavegadorAyuda(const QString &carpeta, QWidget *parent = nullptr);

    // Whether `url` is a local file below the folder.
    bool dentro(const QUrl &url) const;
    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    void enlace(const QUrl &url);

    QString m_carpeta; // canonical, without a trailing "/"
};

// "Ayuda Interactiva": the local help pages installed with the program,
// from the start page "\datoslocales\ayuda\ayuda.htm" below the
// installation folder, the program's own folder of local data first
// ("\datoslocales\merovane\ayuda\ayuda.htm"); every opening starts
// there. Escape closes it.
class AyudaWeb : public QDialog
{
    Q_OBJECT

public:
    AyudaWeb(common::ProgramId programa, const QString &LocalPath, QWidget *parent = nullptr);

    // The browser goes to `pagina` (a path or a file URL); a page outside
    // the help folder is ignored.
    void pagina(const QString &pagina);

    QString PAthAyuda() const { return m_pathAyuda; }
    NavegadorAyuda *IE() const { return m_ie; }

    void done(int result) override;

private:
    void inicio();

    NavegadorAyuda *m_ie = nullptr;
    QString m_pathAyuda;
};

} // namespace shell
