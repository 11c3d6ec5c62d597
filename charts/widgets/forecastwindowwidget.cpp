#include "charts/widgets/forecastwindowwidget.h"

#include "charts/widgets/chartviewer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace charts {

namespace {

// The scenario charts are 1130 pixels wide with their masks, drawn down to y = 640.
constexpr int ViewerWidth = 1130;
constexpr int ViewerHeight = 650;
// The status line's colours: white on the dark blue &H00C00000& (BGR).
constexpr QRgb TextoFondo = qRgb(0x00, 0x00, 0xC0);

} // namespace

ForecastWindowWidget::ForecastWindowWidget(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Generando Gráficos"));
    auto *layout = new QVBoxLayout(this);
    m_viewer = new ChartViewer(this);
    m_viewer->setMinimumSize(ViewerWidth, ViewerHeight);
    m_texto = new QLabel(QStringLiteral("Calculando..."), this);
    m_texto->setTextFormat(Qt::PlainText);
    m_texto->setAlignment(Qt::AlignCenter);
    m_texto->setAutoFillBackground(true);
    QPalette colores = m_texto->palette();
    colores.setColor(QPalette::Window, QColor(TextoFondo));
    colores.setColor(QPalette::WindowText, Qt::white);
    m_texto->setPalette(colores);
    m_texto->setMargin(4);
    m_progress = new QProgressBar(this);
    m_progress->setMaximum(13);
    m_progress->setValue(0);
    layout->addWidget(m_viewer, 1);
    layout->addWidget(m_texto);
    layout->addWidget(m_progress);
    adjustSize();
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
    QWidget::show();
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
