/*
 * Shows the tail of a log file in a read-only text pane and polls it once a second while the
 * window is visible. Both mostrarFichero() and the timer go through recargar(), which compares the
 * bytes read with the last ones and touches the pane only when they differ.
 * attachServerLogViewer() ties a viewer to a server object's signals and settles who deletes it.
 */
#include "data/widgets/serverlogviewer.h"

#include "common/widgets/ventanas.h"
#include "data/servidorlocal.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace data {

ServerLogViewer::ServerLogViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_texto(new QPlainTextEdit(this))
    , m_recarga(new QTimer(this))
{
    setObjectName(QStringLiteral("ServerLogViewer"));
    m_texto->setObjectName(QStringLiteral("registro"));
    m_texto->setReadOnly(true);
    m_texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_texto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_texto);
    resize(720, 400);
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    common::DefinicionesGenerales::CerrarConEscape(this);

    m_recarga->setInterval(1000);
    connect(m_recarga, &QTimer::timeout, this, &ServerLogViewer::recargar);
}

void ServerLogViewer::mostrarFichero(const QString &fichero)
{
    // A new file empties both the pane and the remembered bytes, so the two agree even if the file
    // is missing or empty and recargar() returns early. The same file again is just reread.
    if (fichero != m_fichero) {
        m_fichero = fichero;
        m_ultimoLeido.clear();
        m_texto->clear();
    }
    recargar();
}

QString ServerLogViewer::texto() const
{
    return m_texto->toPlainText();
}

void ServerLogViewer::recargar()
{
    QByteArray contenido;
    QFile file(m_fichero);
    if (!m_fichero.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // A file of 300000 bytes is read from offset 37856, giving its last 262144 bytes; the
        // first line shown may therefore be cut.
        const qint64 size = file.size();
        if (size > kBytesMostrados)
            file.seek(size - kBytesMostrados);
        contenido = file.read(kBytesMostrados);
    }
    // A file that cannot be opened counts as empty content, so a log that disappears clears the
    // pane.
    if (contenido == m_ultimoLeido)
        return;
    m_ultimoLeido = contenido;
    QScrollBar *bar = m_texto->verticalScrollBar();
    // Measured before the text is replaced, which changes the scroll range. An empty pane has 0
    // for both values, so the first load goes to the end.
    const bool alFinal = bar->value() == bar->maximum();
    m_texto->setPlainText(QString::fromLocal8Bit(contenido));
    if (alFinal)
        bar->setValue(bar->maximum());
}

void ServerLogViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_recarga->start();
}

void ServerLogViewer::hideEvent(QHideEvent *event)
{
    m_recarga->stop();
    QWidget::hideEvent(event);
}

// Every call makes another viewer with its own connections, so a caller wanting one per server
// must keep track itself.
ServerLogViewer *attachServerLogViewer(ServidorLocal *servidor, QWidget *parent)
{
    if (!servidor)
        return nullptr;
    auto *viewer = new ServerLogViewer(parent);
    if (!parent)
        QObject::connect(servidor, &QObject::destroyed, viewer, &QObject::deleteLater);
    // The viewer is the connection's context object, so the lambda is disconnected when the viewer
    // is destroyed.
    QObject::connect(servidor, &ServidorLocal::mostrarRegistroSolicitado, viewer,
                     [viewer, servidor](const QString &fichero) {
                         viewer->setWindowTitle(servidor->tituloVentanaServidor());
                         viewer->mostrarFichero(fichero);
                         viewer->showNormal();
                         viewer->raise();
                     });
    QObject::connect(servidor, &ServidorLocal::ocultarRegistroSolicitado, viewer, &QWidget::hide);
    return viewer;
}

} // namespace data
