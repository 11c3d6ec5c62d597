/*
 * Supplies the fixed choices of the loan's drop-down lists and copies them into a list. Each entry
 * pairs a caption with its number, which for the payment frequencies is the payments per year
 * itself and for the others a code counted from 1. rellenarLista appends the entries in order and
 * then moves the selection to the top.
 */
#include "loans/listadesplegable.h"

namespace loans {

QList<EntradaLista> entradasFraccionamiento()
{
    return {
        { QStringLiteral("Mensual (12 pagos al año)"), 12 },
        { QStringLiteral("Bimestral (6 pagos al año)"), 6 },
        { QStringLiteral("Trimestral (4 pagos al año)"), 4 },
        { QStringLiteral("Cuatrimestral (3 pagos al año)"), 3 },
        { QStringLiteral("Semestral (2 pagos al año)"), 2 },
        { QStringLiteral("Anual (1 pago al año)"), 1 },
    };
}

QList<EntradaLista> entradasIndices()
{
    return {
        { QStringLiteral("Euribor"), 1 },
        { QStringLiteral("IRPH"), 2 },
        { QStringLiteral("CECA"), 3 },
    };
}

QList<EntradaLista> entradasOperaciones()
{
    return {
        { QStringLiteral("Amortización Parcial"), 1 },
        { QStringLiteral("Amortización Total"), 2 },
    };
}

QList<EntradaLista> entradasPrimeraRevision()
{
    return {
        { QStringLiteral("a los 6 meses"), 1 },
        { QStringLiteral("al año"), 2 },
    };
}

void rellenarLista(ListaDesplegable &lista, const QList<EntradaLista> &entradas)
{
    for (const EntradaLista &e : entradas)
        lista.addItem(e.texto, e.valor);
    lista.setCurrentIndex(0);
}

} // namespace loans
