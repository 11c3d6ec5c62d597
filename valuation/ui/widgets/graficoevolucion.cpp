/*
 * Builds a bare tool window with a fixed size, a title and a close button, and centres it once
 * that size is set.
 */
#include "valuation/ui/widgets/graficoevolucion.h"

#include "common/twips.h"
#include "common/widgets/ventanas.h"

namespace valuation {

GraficoEvolucion::GraficoEvolucion(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GraficoEvolucion"));
    setWindowTitle(QStringLiteral("Gráficos de Evolución"));
    setFixedSize(common::twipsRect(0, 0, 9210, 6825).size());
    // The system's window colour.
    setBackgroundRole(QPalette::Base);
    // The Base role chosen above is painted only when the widget fills its own background.
    setAutoFillBackground(true);
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
}

} // namespace valuation
