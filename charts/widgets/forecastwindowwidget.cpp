#include "charts/widgets/forecastwindowwidget.h"

#include "charts/widgets/chartviewer.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/imageninstalada.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

namespace charts {

namespace {

// The status line's colours: white on the dark blue &H00C00000& (BGR).
constexpr QRgb TextoFondo = qRgb(0x00, 0x00, 0xC0);
constexpr QStringView Fondo = u"\\datoslocales\\mask\\calgra\\front.xel";

} // namespace

void showPainted(QWidget &window)
{
    window.show();
    window.raise();
    // The window system maps a new window a moment later: wait for it (a
    // bounded wait), then paint, so the window is never seen empty while the
    // work that follows keeps the event loop busy.
    QElapsedTimer espera;
    espera.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && espera.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A fixed tool window of 7665 x 1725 twips: its picture, the status line and
// the progress bar; the chart viewer lends its surface and is never seen.
ForecastWindowWidget::ForecastWindowWidget(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Generando Gráficos"));
    setFixedSize(common::twipsRect(0, 0, 7665, 1725).size());
    m_fondo = new QLabel(this);
    m_fondo->setGeometry(rect());
    m_fondo->setScaledContents(true);
    m_viewer = new ChartViewer(this);
    m_viewer->hide();
    m_texto = new QLabel(QStringLiteral("Calculando..."), this);
    m_texto->setTextFormat(Qt::PlainText);
    m_texto->setAlignment(Qt::AlignCenter);
    m_texto->setAutoFillBackground(true);
    QPalette colores = m_texto->palette();
    colores.setColor(QPalette::Window, QColor(TextoFondo));
    colores.setColor(QPalette::WindowText, Qt::white);
    m_texto->setPalette(colores);
    m_texto->setGeometry(common::twipsRect(240, 600, 7185, 345));
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(common::twipsRect(240, 1080, 7185, 345));
    m_progress->setMaximum(13);
    m_progress->setValue(0);
    try {
        // The program's installation folder, when a program is running.
        common::ProgramContext *contexto = common::ProgramContext::setCurrent(nullptr);
        common::ProgramContext::setCurrent(contexto);
        if (contexto)
            m_fondo->setPixmap(common::imagenInstalada(contexto->programa().LocalPath, Fondo.toString()));
    } catch (...) {
        // The window goes on without its picture.
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

ForecastWindowWidget &ForecastWindowWidget::instance()
{
    static QPointer<ForecastWindowWidget> window;
    if (!window)
        window = new ForecastWindowWidget;
    return *window;
}

void ForecastWindowWidget::show()
{
    showPainted(*this);
}

void ForecastWindowWidget::hide()
{
    QWidget::hide();
}

PictureSink &ForecastWindowWidget::viewer()
{
    return *m_viewer;
}

void ForecastWindowWidget::setProgressMaximum(int maximum)
{
    m_progress->setMaximum(maximum);
}

void ForecastWindowWidget::setProgressPosition(int position)
{
    m_progress->setValue(position);
    // Painted at once while the run holds the event loop, but no more often
    // than the eye follows; the last step always.
    constexpr qint64 PausaMs = 40;
    if (isVisible()
        && (!m_pintado.isValid() || m_pintado.elapsed() >= PausaMs || position >= m_progress->maximum())) {
        m_progress->repaint();
        m_pintado.start();
    }
}

void ForecastWindowWidget::Informacion(const QString &text)
{
    m_texto->setText(text);
    try {
        QCoreApplication::processEvents();
    } catch (...) {
        // A status text never stops the run that shows it.
    }
}

} // namespace charts
