#include "common/widgets/retornofoco.h"

#include <QApplication>

namespace common {

RetornoFoco::RetornoFoco()
    : RetornoFoco(QApplication::focusWidget())
{ }

RetornoFoco::RetornoFoco(QWidget *destino)
    : m_destino(destino)
{ }

RetornoFoco::~RetornoFoco()
{
    QWidget *destino = m_destino.data();
    if (!destino || !destino->isVisible() || !destino->isEnabled())
        return;
    QWidget *ventana = destino->window();
    if (ventana->isMinimized())
        return;
    if (QApplication::activeWindow() != ventana) {
        ventana->raise();
        ventana->activateWindow();
    }
    if (QApplication::focusWidget() != destino)
        destino->setFocus(Qt::OtherFocusReason);
}

} // namespace common
