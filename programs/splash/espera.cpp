/*
 * Builds the waiting frame entirely in its constructor: window flags, colours, one label, size and
 * position, so that the caller only has to show it.
 */
#include "programs/splash/espera.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

namespace splash {

VentanaEspera::VentanaEspera(QWidget *parent)
    : QFrame(parent,
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("VentanaEspera"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setWindowTitle(Texto.toString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto *marco = new QHBoxLayout(this);
    marco->setContentsMargins(28, 20, 28, 20);
    auto *texto = new QLabel(Texto.toString(), this);
    texto->setObjectName(QStringLiteral("Texto"));
    texto->setTextFormat(Qt::PlainText);
    QFont letra = texto->font();
    letra.setPointSize(11);
    texto->setFont(letra);
    marco->addWidget(texto);
    // Sized before the centring below, which works from rect().
    adjustSize();

    if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        // Centred in the area that panels leave free: a frame 400 wide in an area from 0 to 1920
        // starts at x = 760.
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

} // namespace splash
