// The analyses of the report on the companies workspace: the list, its
// hidden panel and the operations behind its buttons.
#include "workspace/widgets/empresas1.h"

#include "data/recordset.h"
#include "data/widgets/tablagenericasql.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace workspace {

void Empresas1::construirAnalisis()
{
    m_analisisdata = new data::Recordset(this);
    m_analisisdata->setObjectName(QStringLiteral("Analisisdata"));
}

void Empresas1::releerAnalisis()
{ }
void Empresas1::DefinirInforme_GrupodeInformes(data::Recordset *)
{ }
void Empresas1::añadirAnalisis_Click(int)
{ }
void Empresas1::TipoAnalisis_RegistroSeleccionado(data::Recordset *)
{ }
void Empresas1::TipoAnalisis_Ayuda(data::Recordset *)
{ }
void Empresas1::TipoAnalisis_Descargado()
{ }
void Empresas1::añadirtodoslosAnalisis_Click()
{ }
void Empresas1::Command1_Click()
{ }
void Empresas1::Command4_Click()
{ }
void Empresas1::VaciarListaAnalisis()
{ }
void Empresas1::ObservacionesAnalisis_Change()
{ }
void Empresas1::Analisisdata_AntesMover()
{ }
void Empresas1::Analisisdata_Movido()
{ }

qint64 Empresas1::idempresaSeleccionada() const
{
    return 0;
}

} // namespace workspace
