#include "common/widgets/teclado.h"

#include <QAbstractItemView>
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
        if (auto *vista = qobject_cast<QAbstractItemView *>(objeto))
            return tabEnTabla(*vista, *tecla);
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

    // Tab leaves a table: at once when nothing is typed in it; where its
    // cells are edited Tab goes from cell to cell, as Qt has it, and
    // Ctrl+Tab leaves.
    static bool tabEnTabla(QAbstractItemView &vista, const QKeyEvent &tecla)
    {
        const bool tab = tecla.key() == Qt::Key_Tab || tecla.key() == Qt::Key_Backtab;
        if (!tab || !vista.hasFocus())
            return false;
        const bool atras = tecla.key() == Qt::Key_Backtab || (tecla.modifiers() & Qt::ShiftModifier);
        if (!(tecla.modifiers() & Qt::ControlModifier)) {
            const QModelIndex actual = vista.currentIndex();
            const bool escrita = vista.editTriggers() != QAbstractItemView::NoEditTriggers && vista.model()
                && (!actual.isValid() || (vista.model()->flags(actual) & Qt::ItemIsEditable));
            if (vista.tabKeyNavigation() && !escrita)
                vista.setTabKeyNavigation(false); // the view then hands Tab on
            return false;
        }
        for (QWidget *w = atras ? vista.previousInFocusChain() : vista.nextInFocusChain(); w && w != &vista;
             w = atras ? w->previousInFocusChain() : w->nextInFocusChain()) {
            if (w->window() == vista.window() && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
                && w->isEnabled() && !vista.isAncestorOf(w)) {
                w->setFocus(atras ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return true;
            }
        }
        return false;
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
