#include "charts/widgets/forecastwindowwidget.h"

#include "charts/widgets/chartviewer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace charts {

namespace {

// The scenario charts are 1130 pixels wide with their masks, drawn down to y = 640.
constexpr int ViewerWidth = 1130;
constexpr int ViewerHeight = 650;

} // namespace

ForecastWindowWidget::ForecastWindowWidget(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Generando Gráficos"));
    auto *layout = new QVBoxLayout(this);
    m_viewer = new ChartViewer(this);
    m_viewer->setMinimumSize(ViewerWidth, ViewerHeight);
    m_progress = new QProgressBar(this);
    m_progress->setMaximum(13);
    m_progress->setValue(0);
    layout->addWidget(m_viewer, 1);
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

} // namespace charts
