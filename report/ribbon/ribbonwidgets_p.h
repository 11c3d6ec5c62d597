#pragma once

// The widgets that draw the kit's bars; private to the kit.

#include "report/ribbon/commandbars.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QToolButton>

class QAction;
class QHBoxLayout;
class QLabel;

namespace ribbon {

class CommandBar;
class Control;
class RibbonBar;
class RibbonGroup;

// Draws a control's state and raises its execution through the kit.
class ControlButton : public QToolButton
{
    Q_OBJECT

public:
    // small: drawn as an icon when it has one (the clusters of a group).
    ControlButton(CommandBars &kit, Control *control, bool large, QWidget *parent, bool iconOnly = false);
    Control *control() const { return m_control; }
    void sync();

private:
    CommandBars &m_kit;
    Control *m_control;
    bool m_large;
    bool m_iconOnly;
};

// A combo box whose drop-down is the gallery of its control's popup bar.
class ControlCombo : public QComboBox
{
    Q_OBJECT

public:
    ControlCombo(CommandBars &kit, Control *control, QWidget *parent);
    Control *control() const { return m_control; }
    void sync();
    void showPopup() override;

private:
    void elegir(const QString &texto);
    CommandBars &m_kit;
    Control *m_control;
};

// The ribbon: system button and caption line, the tab, its groups.
class RibbonWidget : public QFrame
{
    Q_OBJECT

public:
    RibbonWidget(CommandBars &kit, RibbonBar *bar, QWidget *parent);
    void rebuild();
    // Every widget drawing a control, for the update pass and the tips.
    QList<QWidget *> controlWidgets() const { return m_controls; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A group as designed, with icons only, and as one button: one shows.
    // The narrower forms are built when the ribbon first needs them.
    struct Variantes
    {
        RibbonGroup *grupo = nullptr;
        QWidget *formas[3] = {};
        bool soloImagenes = false;
    };
    QWidget *widgetFor(Control *control, bool large, QWidget *parent, bool iconOnly = false);
    QWidget *construirGrupo(RibbonGroup *grupo, bool soloIconos, QWidget *cuerpo);
    QWidget *botonDeGrupo(RibbonGroup *grupo, QWidget *cuerpo);
    void ajustarGrupos();
    // Group g's form k (0 as designed, 1 icons only, 2 one button), built
    // and put in its place in the row, hidden, when not built yet.
    QWidget *forma(qsizetype g, int k);
    CommandBars &m_kit;
    RibbonBar *m_bar;
    QList<QWidget *> m_controls;
    QLabel *m_caption = nullptr;
    QList<Variantes> m_grupos;
    QWidget *m_cuerpo = nullptr;
    QHBoxLayout *m_filaGrupos = nullptr;
};

// A popup or the mini bar laid out as a small toolbar.
class BarWidget : public QFrame
{
    Q_OBJECT

public:
    BarWidget(CommandBars &kit, CommandBar *bar, QWidget *parent, Qt::WindowFlags flags);
    QList<QWidget *> controlWidgets() const { return m_controls; }

private:
    QList<QWidget *> m_controls;
};

// The tooltip of a control: its title and description as the kit's style
// asks, and the width the description wraps within.
struct TextoConsejo
{
    QString titulo;
    QString descripcion;
    int ancho = 0;
    bool isEmpty() const { return titulo.isEmpty() && descripcion.isEmpty(); }
    // Title and description on lines of their own, for the widget's tooltip
    // property (accessibility, and whatever reads it).
    QString plano() const;
};
TextoConsejo tooltipFor(const CommandBars &kit, const Control *control);

// Shows a control's tooltip as its title in bold over its description, both
// plain text: the suite writes them, but Qt's own tip label is made plain
// text by the programs' label filter, which would show any markup raw.
// Installed on the control's widget, it answers the widget's tooltip event
// and hides the tip when the pointer leaves, a key or button is pressed or
// the widget hides.
void mostrarConsejoPropio(QWidget *widget, const TextoConsejo &consejo);
QIcon iconFor(CommandBars &kit, const Control *control, const QSize &size);
// The control a menu entry runs, for the key tips of an open menu.
void marcarAccion(QAction *accion, Control *control);
Control *controlDeAccion(const QAction *accion);
// 0x00BBGGRR from a colour.
qint32 bgr(const QColor &color);

} // namespace ribbon
