// Empty bodies of the models panel until it is built.
#include "data/recordset.h"
#include "workspace/widgets/panelmodelos.h"

namespace workspace {

PanelModelos::PanelModelos(common::ProgramContext &, data::OConexionBasedatos &, data::Recordset &,
                           VentanasModelo *, QWidget *parent)
    : QWidget(parent)
{ }

PanelModelos::~PanelModelos() = default;

data::Recordset &PanelModelos::Modelos()
{
    // The function must return a reference, so one recordset, made on the first call and shared by
    // all panels, is handed out. Nothing here opens it, and the one given to the constructor is
    // not kept.
    static data::Recordset vacio;
    return vacio;
}

void PanelModelos::CargarModelos()
{ }
void PanelModelos::prepararListas()
{ }
void PanelModelos::OpcionesModelos_FSCommand(const QString &, const QString &)
{ }
bool PanelModelos::guardarPendiente()
{
    // True whatever the state, as this body keeps no edits.
    return true;
}
qint32 PanelModelos::NumeroDiasPeriodo() const
{
    return 360;
}
void PanelModelos::mostrarSolapa(bool)
{ }
void PanelModelos::setInforme(std::function<void(int)>)
{ }

} // namespace workspace
