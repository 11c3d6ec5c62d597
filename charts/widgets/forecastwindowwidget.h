#pragma once

#include "charts/forecastwindow.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace charts {

class ChartViewer;

// Shows `window` and paints it once the window system has mapped it, so a
// window shown before a long piece of work is never seen empty.
void showPainted(QWidget &window);

// The forecast window: caption "Generando Gráficos", the chart viewer, the
// status line `Texto` ("Calculando..." when made, white on dark blue,
// centred) and below it a progress bar (maximum 13, position 0 when made).
// One window for the whole program, made on first use and centred on the
// screen.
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
    // Sets `Texto` and lets pending events run; a failure in them is ignored.
    void Informacion(const QString &text) override;

    ChartViewer &chartViewer() const { return *m_viewer; }
    QProgressBar &progressBar() const { return *m_progress; }
    QLabel &Texto() const { return *m_texto; }

private:
    QLabel *m_fondo = nullptr;
    ChartViewer *m_viewer = nullptr;
    QLabel *m_texto = nullptr;
    QProgressBar *m_progress = nullptr;
    QElapsedTimer m_pintado; // since the bar was last painted at once
};

} // namespace charts
