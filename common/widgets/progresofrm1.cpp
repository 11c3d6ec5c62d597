/*
 * Builds a small fixed-size window from measurements in twips and lets a long task report its
 * progress in it. The setters change a control and most repaint directly, since the task may not
 * return to the event loop for a while. Each setValor call also records the clock, and the next
 * call turns the time elapsed since then into the estimate of what remains.
 */
#include "common/widgets/progresofrm1.h"

#include "common/elapsedclock.h"
#include "common/twips.h"
#include "common/vbformat.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"

#include <QLabel>
#include <QProgressBar>

#include <cmath>

namespace common {

namespace {

// Takes its measurements in twips and converts them to whole pixels. The parent owns the label.
QLabel *etiqueta(QWidget *parent, const QString &name, const QString &text, int left, int top, int width,
                 int height)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setGeometry(twipsToWholePixels(left), twipsToWholePixels(top), twipsToWholePixels(width),
                       twipsToWholePixels(height));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Rounds down for negative readings too, where plain division would round towards zero: -1 ms
// gives second -1 and -1001 ms gives -2, so seconds keep the same length on both sides of zero.
qint64 segundosReloj()
{
    const qint64 ms = elapsedClock().nowMilliseconds();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace

ProgresoFRM1::ProgresoFRM1(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgresoFRM1"));
    setWindowTitle(QStringLiteral("Progreso"));
    setFixedSize(twipsToWholePixels(4800), twipsToWholePixels(1155));
    // The controls' 8-point sans face (or the nearest one present), so the
    // texts fit the design-time sizes.
    QFont font = this->font();
    font.setFamilies(
        { QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans") });
    font.setPointSize(8);
    setFont(font);

    m_textoint = etiqueta(this, QStringLiteral("textoint"), QStringLiteral("Label1"), 225, 105, 4770, 750);
    m_Progreso1 = new QProgressBar(this);
    m_Progreso1->setObjectName(QStringLiteral("Progreso1"));
    m_Progreso1->setRange(0, 100);
    m_Progreso1->setGeometry(twipsToWholePixels(210), twipsToWholePixels(420), twipsToWholePixels(4350),
                             twipsToWholePixels(285));
    m_Label1
        = etiqueta(this, QStringLiteral("Label1"), QStringLiteral("Tiempo Estimado:"), 180, 750, 1380, 255);
    m_Label2 = etiqueta(this, QStringLiteral("Label2"), QStringLiteral("00:00:00"), 2085, 780, 1590, 255);

    DefinicionesGenerales::CentrarAlMostrar(this);
    m_Progreso1->setValue(0);
    m_ultimaActualizacion = 0;
    m_hayActualizacion = false;
    Xel::ProcesarEventos();
}

void ProgresoFRM1::setTexto(const QString &texto)
{
    m_textoint->setText(texto);
    m_textoint->repaint();
}

QString ProgresoFRM1::Texto() const
{
    m_textoint->repaint();
    return m_textoint->text();
}

void ProgresoFRM1::setTitulo(const QString &titulo)
{
    setWindowTitle(titulo);
    repaint();
}

void ProgresoFRM1::setValor(int v)
{
    v = qBound(0, v, 100);
    const qint64 ahora = segundosReloj();
    // Counts the time since the previous update as the cost of 10 points of the bar. With 3
    // seconds elapsed and v at 40 the estimate is 3 * 60 / 10 = 18 seconds; with 10 seconds and v
    // at 20 it is 80, shown as minutes (80 / 60).
    const float estimado = float(ahora - m_ultimaActualizacion) * float(100 - v) / 10.0f;
    m_Progreso1->setValue(v);
    // On the first update m_ultimaActualizacion holds no real reading, so the estimate computed
    // above is not used. Later, an estimate of zero (two updates within the same second, or v at
    // 100) leaves the previous text standing.
    if (!m_hayActualizacion) {
        m_Label2->setText(QStringLiteral("Calculando"));
    } else if (estimado != 0.0f) {
        if (estimado > 60.0f)
            m_Label2->setText(Format(double(estimado) / 60.0, QStringLiteral("##.##"))
                              + QStringLiteral(" minutos"));
        else
            m_Label2->setText(Format(double(estimado), QStringLiteral("##.##"))
                              + QStringLiteral(" segundos"));
        m_Label2->repaint();
    }
    // The clock is read again after the controls were updated, so the time spent on that is not
    // charged to the task's next step.
    m_ultimaActualizacion = segundosReloj();
    m_hayActualizacion = true;
}

int ProgresoFRM1::valor() const
{
    return m_Progreso1->value();
}

} // namespace common
