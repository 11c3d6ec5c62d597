#pragma once

// Small pieces the workspace's windows share: the help marks and the lookup
// windows they open.
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace common {
class ProgramContext;
}
namespace data {
class TablaGenericaSQL;
}

namespace workspace {

// The pointer on help mark `indice`: unless the balloon is pending or
// showing, the pointed mark gets the highlighted picture and the others the
// normal one, mark 0 keeps the index in its "Tag" property, and the balloon
// shows help `indice` of the key `ventana` + "_?" over the mark after 500 ms
// (data::mostrarAyudaIcono with the program's help-icon pictures).
void mostrarMarcaAyuda(const common::ProgramContext &contexto, const QList<QLabel *> &marcas, int indice,
                       const QString &ventana);

// The names of the seven period codes (0 to 6) as the lists show them.
const QStringList &nombresPeriodo();

// A new lookup window over `padre`, a tool window of its own that is
// deleted when it closes.
data::TablaGenericaSQL *nuevaBusqueda(QWidget *padre, const QString &nombre);

} // namespace workspace
