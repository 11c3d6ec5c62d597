#pragma once

#include <QColor>

class QWidget;

namespace common {

// The focus look of the input fields, for any widget.

// The frame around an input field: its border takes Colordeborde (a colour
// 0x00BBGGRR) when selected and grey (0x808080) when not; the widget is then
// redrawn. A null widget does nothing.
void ShapeSeleccionado(QWidget *shap, bool Seleccionado, int Colordeborde);

// The field itself: selected, the background of the active title bar (the
// palette's highlight) with white text; not selected, white with black text.
// With SeleccionarTodoelTexto its whole text is selected, for any widget that
// has a selectAll slot. A null widget does nothing.
void TextoSeleccionado(QWidget *Text, bool Seleccionado, bool SeleccionarTodoelTexto);

// The colour setter of the input boxes and lists: background BackColor and
// text ForeColor (colours 0x00BBGGRR) in every colour group, the background
// then filled. Errors are ignored; a null control does nothing.
void ColorearControl(QWidget *control, int BackColor, int ForeColor);

// A colour given as 0x00BBGGRR (red in the low byte).
QColor fromVbColour(int colour);

} // namespace common
