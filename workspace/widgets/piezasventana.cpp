/*
 * Gives the workspace's windows a help-mark handler, the period names and ready-made lookup
 * windows. No function keeps state between calls except for one constant list, so they can be
 * called in any order.
 */
#include "workspace/widgets/piezasventana.h"

#include "common/programcontext.h"
#include "data/widgets/tablagenericasql.h"
#include "data/widgets/tooltip.h"

#include <QLabel>
#include <QPixmap>

namespace workspace {

void mostrarMarcaAyuda(const common::ProgramContext &contexto, const QList<QLabel *> &marcas, int indice,
                       const QString &ventana)
{
    data::mostrarAyudaIcono(marcas, indice, QPixmap(contexto.helpIcon()),
                            QPixmap(contexto.helpIconHighlighted()), ventana);
}

const QStringList &nombresPeriodo()
{
    // The position is the period code: 0 gives "Trimestre Inicial", 5 "Año Completo". Reordering
    // the list would rename the periods.
    static const QStringList nombres { QStringLiteral("Trimestre Inicial"), QStringLiteral("1º Trimestre"),
                                       QStringLiteral("2º Trimestre"),      QStringLiteral("3º Trimestre"),
                                       QStringLiteral("4º Trimestre"),      QStringLiteral("Año Completo"),
                                       QStringLiteral("Entre Fechas") };
    return nombres;
}

data::TablaGenericaSQL *nuevaBusqueda(QWidget *padre, const QString &nombre)
{
    auto *lookup = new data::TablaGenericaSQL(padre);
    // Qt::Window keeps it top-level although it has a parent, which still owns it.
    lookup->setWindowFlags(Qt::Window | Qt::Tool);
    // The pointer returned dangles once the user closes the window.
    lookup->setAttribute(Qt::WA_DeleteOnClose);
    lookup->setObjectName(nombre);
    return lookup;
}

} // namespace workspace
