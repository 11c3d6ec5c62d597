#include "common/widgets/teclado.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

namespace common {

namespace {

class EnterEnBotones : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Shortcut)
            return teclaDeLaVentanaActiva(*static_cast<QShortcutEvent *>(evento));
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

    // Qt lets the keys of the window a tool window was opened from work
    // while the tool window is active; an Alt key that both use is then
    // ambiguous and presses nothing (the company list's "Añadir Empresa"
    // against the main window's "Reparar"). The active window's own key wins
    // when the active window holds exactly one owner of it; several owners
    // inside it stay ambiguous, as Qt has them.
    static bool teclaDeLaVentanaActiva(const QShortcutEvent &atajo)
    {
        if (!atajo.isAmbiguous())
            return false;
        QWidget *activa = QApplication::activeWindow();
        if (!activa)
            return false;
        QObject *propio = unicoDueno(*activa, atajo.key());
        if (!propio)
            return false;
        // What Qt does for a key that is not ambiguous.
        if (auto *rotulo = qobject_cast<QLabel *>(propio))
            propio = rotulo->buddy();
        if (auto *boton = qobject_cast<QAbstractButton *>(propio)) {
            if (boton->focusPolicy() != Qt::NoFocus)
                boton->setFocus(Qt::ShortcutFocusReason);
            boton->animateClick();
        } else if (auto *s = qobject_cast<QShortcut *>(propio)) {
            QShortcutEvent claro(atajo.key(), 0, false);
            QCoreApplication::sendEvent(s, &claro);
        } else if (auto *w = qobject_cast<QWidget *>(propio)) {
            w->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }

    static bool enVentana(const QWidget *w, const QWidget &ventana)
    {
        return w && w->window() == &ventana && w->isVisible() && w->isEnabled();
    }

    // The one widget or shortcut of `ventana` that answers `tecla`; none when
    // it has none or several.
    static QObject *unicoDueno(QWidget &ventana, const QKeySequence &tecla)
    {
        QObject *dueno = nullptr;
        int cuantos = 0;
        const auto contar = [&](QObject *o) {
            dueno = o;
            ++cuantos;
        };
        const auto todos = ventana.findChildren<QObject *>();
        for (QObject *o : todos) {
            if (auto *boton = qobject_cast<QAbstractButton *>(o)) {
                if (enVentana(boton, ventana) && QKeySequence::mnemonic(boton->text()) == tecla)
                    contar(boton);
            } else if (auto *rotulo = qobject_cast<QLabel *>(o)) {
                if (enVentana(rotulo, ventana) && rotulo->buddy() && QKeySequence::mnemonic(rotulo->text()) == tecla)
                    contar(rotulo);
            } else if (auto *s = qobject_cast<QShortcut *>(o)) {
                if (s->isEnabled() && s->keys().contains(tecla)
                    && enVentana(qobject_cast<QWidget *>(s->parent()), ventana))
                    contar(s);
            } else if (auto *a = qobject_cast<QAction *>(o)) {
                if (a->isEnabled() && a->shortcuts().contains(tecla))
                    return nullptr; // an action: left to Qt
            } else if (auto *pestanas = qobject_cast<QTabBar *>(o)) {
                if (enVentana(pestanas, ventana))
                    for (int i = 0; i < pestanas->count(); ++i)
                        if (QKeySequence::mnemonic(pestanas->tabText(i)) == tecla)
                            return nullptr; // a tab: left to Qt
            }
            if (cuantos > 1)
                return nullptr;
        }
        return dueno;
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
