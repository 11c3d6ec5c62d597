#pragma once

#include "charts/forecastwindow.h"

#include <QWidget>

class QProgressBar;

namespace charts {

class ChartViewer;

// The forecast window: caption "Generando Gráficos", a progress bar (maximum
// 13, position 0 when made) and the chart viewer. One window for the whole
// program, made on first use and centred on the screen.
class ForecastWindowWidget final : public QWidget, public ForecastWindow
{
    Q_OBJECT

public:
    explicit ForecastWindowWidget(QWidget *parent = nullptr);

    // The program's window, made hidden on the first call.
    static ForecastWindowWidget &instance();

    void show() override;
    void hide() override;
    PictureSink &viewer() override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;

    ChartViewer &chartViewer() const { return *m_viewer; }
    QProgressBar &progressBar() const { return *m_progress; }

private:
    ChartViewer *m_viewer = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace charts
