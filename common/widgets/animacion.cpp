#include "common/widgets/animacion.h"

#include <QPainter>
#include <QTimer>

namespace common {

namespace {

constexpr int kPuntos = 8;
constexpr int kPasoMs = 90;
// The moving dot is this much larger than the others.
constexpr qreal kAumento = 1.3;
// Pixels kept free around the dots.
constexpr qreal kMargenPuntos = 4;

} // namespace

Animacion::Animacion(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(kPasoMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_paso = (m_paso + 1) % kPuntos;
        update();
    });
}

void Animacion::setMovie(const QString &fichero)
{
    m_movie = fichero;
    m_timer->start();
    update();
}

QRectF Animacion::zonaPuntos(const QSize &tamano)
{
    return QRectF(QPointF(0, 0), QSizeF(tamano))
        .adjusted(kMargenPuntos, kMargenPuntos, -kMargenPuntos, -kMargenPuntos);
}

bool Animacion::isRunning() const
{
    return m_timer->isActive();
}

void Animacion::paintEvent(QPaintEvent *)
{
    if (!isRunning())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Every dot, the enlarged one too, lies whole inside the area, clear of
    // a frame along the owner's edges.
    const QRectF area = zonaPuntos(size());
    const qreal separacion = area.width() / kPuntos;
    const qreal radio = qMin(area.height() / (2 * kAumento), separacion / (2 * kAumento));
    for (int i = 0; i < kPuntos; ++i) {
        const int distancia = (i - m_paso + kPuntos) % kPuntos;
        QColor color(0x00, 0x54, 0xE3);
        color.setAlpha(255 - distancia * (200 / kPuntos));
        painter.setBrush(color);
        const qreal r = distancia == 0 ? radio * kAumento : radio;
        painter.drawEllipse(QPointF(area.left() + separacion * (i + 0.5), area.center().y()), r, r);
    }
}

} // namespace common
