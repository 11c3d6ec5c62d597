#include "workspace/widgets/definirinformefrm.h"

#include "common/programcontext.h"
#include "data/oconexionbasedatos.h"

#include <QCloseEvent>

namespace workspace {

DefinirInformeFRM::DefinirInformeFRM(common::ProgramContext &contexto, data::OConexionBasedatos &conexion,
                                     data::OConexionBasedatos &catalogo, QWidget *owner)
    : QWidget(owner, Qt::Tool)
    , m_contexto(contexto)
    , m_conexion(conexion)
    , m_catalogo(catalogo)
    , m_evolucion(contexto.program() == common::ProgramId::Quintara)
{
    setWindowTitle(Titulo.toString());
}

DefinirInformeFRM::~DefinirInformeFRM() = default;

void DefinirInformeFRM::Inicializar(qint64, const QString &, const QDate &, int, qint64, int, bool, int,
                                    const QString &, const QString &)
{ }

void DefinirInformeFRM::Aceptar_Click()
{ }
void DefinirInformeFRM::Command2_Click()
{ }
void DefinirInformeFRM::Command4_Click()
{ }
void DefinirInformeFRM::Command3_Click()
{ }
void DefinirInformeFRM::Command1_Click()
{ }

int DefinirInformeFRM::ContarGruposSeleccionados()
{
    return 0;
}

void DefinirInformeFRM::Descargar()
{
    close();
}

void DefinirInformeFRM::closeEvent(QCloseEvent *event)
{
    if (!m_descargado) {
        m_descargado = true;
        Q_EMIT Descargado();
    }
    QWidget::closeEvent(event);
}

bool DefinirInformeFRM::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

} // namespace workspace
