/*
 * Recolours widgets through their palettes to show focus or given colours. Each function copies
 * the widget's current palette, replaces only the roles it needs and sets the copy back, so the
 * other roles survive. Colours passed as integers go through fromVbColour.
 */
#include "common/widgets/focusstyle.h"

#include <QApplication>
#include <QMetaObject>
#include <QPalette>
#include <QWidget>

namespace common {

QColor fromVbColour(int colour)
{
    // The unsigned form keeps the shifts well defined for negative input, and the top byte is
    // ignored. For 0x0080FF the low byte gives red 255, the next green 128 and the third blue 0.
    const auto c = static_cast<unsigned>(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void ShapeSeleccionado(QWidget *shap, bool Seleccionado, int Colordeborde)
{
    if (!shap)
        return;
    // A plain frame draws its border in the foreground colour.
    const QColor border = Seleccionado ? fromVbColour(Colordeborde) : fromVbColour(0x808080);
    // Raised and sunken frames draw with Dark, Light and Mid, so these roles follow the border
    // colour as well.
    QPalette palette = shap->palette();
    palette.setColor(QPalette::WindowText, border);
    palette.setColor(QPalette::Dark, border);
    palette.setColor(QPalette::Light, border);
    palette.setColor(QPalette::Mid, border);
    shap->setPalette(palette);
    shap->update();
}

void TextoSeleccionado(QWidget *Text, bool Seleccionado, bool SeleccionarTodoelTexto)
{
    if (!Text)
        return;
    const QColor background = Seleccionado
        ? QApplication::palette().color(QPalette::Active, QPalette::Highlight)
        : QColor(Qt::white);
    const QColor foreground = Seleccionado ? QColor(Qt::white) : QColor(Qt::black);
    QPalette palette = Text->palette();
    // The Disabled group is left out, so a disabled field keeps its own colours.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Text, foreground);
        palette.setColor(group, QPalette::WindowText, foreground);
    }
    Text->setPalette(palette);
    // Line edits, text edits and spin boxes have the slot; other widgets
    // have nothing to select.
    if (SeleccionarTodoelTexto && Text->metaObject()->indexOfMethod("selectAll()") >= 0)
        QMetaObject::invokeMethod(Text, "selectAll");
}

void ColorearControl(QWidget *control, int BackColor, int ForeColor)
{
    if (!control)
        return;
    const QColor fondo = fromVbColour(BackColor);
    const QColor texto = fromVbColour(ForeColor);
    QPalette palette = control->palette();
    // Base and Text colour boxes, Button and ButtonText lists.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Base, fondo);
        palette.setColor(group, QPalette::Button, fondo);
        palette.setColor(group, QPalette::Text, texto);
        palette.setColor(group, QPalette::ButtonText, texto);
    }
    control->setPalette(palette);
    // Needed for widgets that do not paint their own background; the palette alone would not show
    // there.
    control->setAutoFillBackground(true);
}

} // namespace common
