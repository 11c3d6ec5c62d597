#pragma once

class QCoreApplication;
class QWidget;

namespace common {

// Labels show data (company, model, user, file and period names, amounts)
// as plain text: a name such as "<img src=…>" or "<span style=…>" is shown
// as typed, never read as markup. Installed once on the application by each
// program, it gives every label Qt::PlainText as it is first polished,
// before it is shown. A label whose text the program writes itself as rich
// text opts out with permitirTextoRico.
void instalarEtiquetasTextoPlano(QCoreApplication &aplicacion);

// Lets `etiqueta` keep its own text format (for a text the program writes).
void permitirTextoRico(QWidget *etiqueta);

} // namespace common
