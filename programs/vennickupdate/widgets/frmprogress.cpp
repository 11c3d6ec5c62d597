#include "programs/vennickupdate/widgets/frmprogress.h"

#include "programs/vennickupdate/mdlmodule.h"
#include "programs/vennickupdate/widgets/pelicula.h"

#include <QCloseEvent>

// Stubs until the window lands.
namespace vennickupdate {

frmProgress::frmProgress(mdlModule &cola, common::MessageService &mensajes,
                         std::function<void()> KillPrograma, const QString &, QWidget *parent)
    : QWidget(parent)
    , m_cola(cola)
    , m_mensajes(mensajes)
    , m_kill(std::move(KillPrograma))
{ }
frmProgress::~frmProgress() = default;
void frmProgress::UpdateProgress()
{ }
void frmProgress::Command1_Click()
{ }
QImage frmProgress::fondo()
{
    return {};
}
void frmProgress::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}
void frmProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}
void frmProgress::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}
void frmProgress::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

} // namespace vennickupdate
