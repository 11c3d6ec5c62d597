#include "common/widgets/teclado.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace common {

namespace {

class EnterEnBotones : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) || tecla->isAutoRepeat()
            || (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *boton = qobject_cast<QPushButton *>(objeto);
        if (!boton || !boton->hasFocus() || !boton->isEnabled() || !boton->isVisible() || boton->menu())
            return false;
        // A dialog presses its own auto-default buttons.
        if (boton->autoDefault() && qobject_cast<QDialog *>(boton->window()))
            return false;
        boton->animateClick();
        return true;
    }
};

} // namespace

void instalarEnterEnBotones(QCoreApplication &aplicacion)
{
    static const char *const kInstalado = "vennickEnterEnBotones";
    if (aplicacion.property(kInstalado).toBool())
        return;
    aplicacion.setProperty(kInstalado, true);
    aplicacion.installEventFilter(new EnterEnBotones(&aplicacion));
}

} // namespace common
