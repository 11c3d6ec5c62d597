#include "workspace/widgets/piezasventana.h"

#include "common/programcontext.h"
#include "data/widgets/tablagenericasql.h"
#include "data/widgets/tooltip.h"

#include <QLabel>
#include <QPixmap>

namespace workspace {

void mostrarMarcaAyuda(const common::ProgramContext &contexto, const QList<QLabel *> &marcas, int indice,
                       const QString &formulario)
{
    data::tooltip *globo = data::tooltip::instancia();
    if (!globo || indice < 0 || indice >= marcas.size())
        return;
    globo->NoAsociar = false;
    globo->Posicioname();
    if (globo->temporizadorActivo() || globo->isVisible())
        return;
    const QPixmap normal(contexto.helpIcon());
    const QPixmap sobre(contexto.helpIconHighlighted());
    for (int i = 0; i < marcas.size(); ++i)
        marcas[i]->setPixmap(i == indice ? sobre : normal);
    marcas[0]->setProperty("Tag", indice);
    globo->ayuda(indice, formulario);
    if (!globo->isVisible())
        globo->Visibleme(true, marcas[indice], 500);
}

const QStringList &nombresPeriodo()
{
    static const QStringList nombres { QStringLiteral("Trimestre Inicial"), QStringLiteral("1º Trimestre"),
                                       QStringLiteral("2º Trimestre"),      QStringLiteral("3º Trimestre"),
                                       QStringLiteral("4º Trimestre"),      QStringLiteral("Año Completo"),
                                       QStringLiteral("Entre Fechas") };
    return nombres;
}

data::TablaGenericaSQL *nuevaBusqueda(QWidget *padre, const QString &nombre)
{
    auto *lookup = new data::TablaGenericaSQL(padre);
    lookup->setWindowFlags(Qt::Window | Qt::Tool);
    lookup->setAttribute(Qt::WA_DeleteOnClose);
    lookup->setObjectName(nombre);
    return lookup;
}

} // namespace workspace
