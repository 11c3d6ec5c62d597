#include "common/widgets/ventanas.h"

#include "common/definicionesgenerales.h"
#include "common/twips.h"
#include "common/xel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common::DefinicionesGenerales {

namespace {

QRectF toTwips(const QRect &pixels)
{
    return { pixelsToTwips(pixels.x()), pixelsToTwips(pixels.y()), pixelsToTwips(pixels.width()),
             pixelsToTwips(pixels.height()) };
}

// The outer rectangle of a widget in global pixels: the frame of a window.
QRect outerRect(const QWidget *widget)
{
    if (widget->isWindow())
        return widget->frameGeometry();
    return { widget->mapToGlobal(QPoint(0, 0)), widget->size() };
}

// Moves the window; false when there is nothing to place it on.
bool place(QWidget *formulario, QWidget *propietario)
{
    if (!formulario)
        return false;
    QRect exterior;
    if (propietario) {
        exterior = outerRect(propietario);
    } else {
        QScreen *screen = formulario->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return false;
        exterior = screen->geometry();
    }
    const QRect own = outerRect(formulario);
    const QPointF twips = posicionCentrada(QSizeF(pixelsToTwips(own.width()), pixelsToTwips(own.height())),
                                           toTwips(exterior));
    QPoint target(qRound(twipsToPixels(twips.x())), qRound(twipsToPixels(twips.y())));
    if (!formulario->isWindow() && formulario->parentWidget())
        target = formulario->parentWidget()->mapFromGlobal(target);
    formulario->move(target);
    return true;
}

} // namespace

void CentrarFormulario(QWidget *formulario, QWidget *propietario)
{
    if (place(formulario, propietario))
        Xel::ProcesarEventos();
}

void CentrarFormulario(QWidget *formulario)
{
    if (place(formulario, nullptr))
        formulario->update();
}

} // namespace common::DefinicionesGenerales
