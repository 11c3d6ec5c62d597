#include "common/widgets/ventanas.h"

#include "common/definicionesgenerales.h"
#include "common/twips.h"
#include "common/xel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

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

// Centres its window at the first show that the program makes (not one the
// window system sends, as after a minimise), then goes away.
class CentradoAlMostrar : public QObject
{
public:
    explicit CentradoAlMostrar(QWidget *ventana)
        : QObject(ventana)
        , m_ventana(ventana)
    {
        ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_ventana && event->type() == QEvent::Show && !event->spontaneous()) {
            QWidget *ventana = m_ventana;
            ventana->removeEventFilter(this);
            deleteLater();
            // No events run here: the window is half shown, and a dialog's
            // exec has not started its loop yet.
            place(ventana, propietarioVisible(ventana));
        }
        return false;
    }

private:
    QWidget *m_ventana;
};

} // namespace

QWidget *propietarioVisible(const QWidget *ventana)
{
    QWidget *padre = ventana ? ventana->parentWidget() : nullptr;
    QWidget *propietario = padre ? padre->window() : nullptr;
    return propietario && propietario->isVisible() ? propietario : nullptr;
}

void CentrarAlMostrar(QWidget *ventana)
{
    if (ventana)
        new CentradoAlMostrar(ventana);
}

void CerrarConEscape(QWidget *ventana)
{
    if (!ventana)
        return;
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), ventana);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, ventana, &QWidget::close);
    // Qt lets a window's shortcuts act while one of its tool windows is
    // active: Escape typed there (to give a cell its amount back, say) would
    // close this window behind it. Only while this window has the focus.
    const auto seguir = [escape, ventana](QWindow *foco) {
        escape->setEnabled(foco && foco == ventana->window()->windowHandle());
    };
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, escape, seguir);
    seguir(QGuiApplication::focusWindow());
}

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
