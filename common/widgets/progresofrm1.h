#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace common {

// The progress window of a long task: a line of text, a bar with the
// percentage done and an estimate of the time still needed. The task drives
// it through Texto, Titulo and valor; each repaints at once so the window
// stays current while the task holds the thread.
class ProgresoFRM1 : public QWidget
{
    Q_OBJECT

public:
    // Centred over its owner when shown, bar at 0, no update yet.
    explicit ProgresoFRM1(QWidget *parent = nullptr);

    void setTexto(const QString &texto);
    QString Texto() const;
    void setTitulo(const QString &titulo);
    // Moves the bar to v (kept within 0 to 100) and updates the estimate from
    // the time since the previous update: "Calculando" on the first one.
    void setValor(int v);
    int valor() const;

private:
    QLabel *m_textoint = nullptr;
    QProgressBar *m_Progreso1 = nullptr;
    QLabel *m_Label1 = nullptr;
    QLabel *m_Label2 = nullptr;
    // Whole seconds of the elapsed clock at the previous update of valor.
    qint64 m_ultimaActualizacion = 0;
    bool m_hayActualizacion = false;
};

} // namespace common
