#include "programs/vennickupdate/vistaftp.h"

#include "common/messageservice.h"

#include <QTemporaryDir>

namespace vennickupdate {

VentanasVista::~VentanasVista() = default;

VistaFtp::VistaFtp(mdlModule &cola, VentanasVista &ventanas, common::MessageService &mensajes,
                   const QString &certificados, QObject *parent)
    : QObject(parent)
    , rfConnection(certificados, mensajes, this)
    , rfFile(cola.contadores, mensajes, this)
    , m_cola(cola)
    , m_ventanas(ventanas)
    , m_mensajes(mensajes)
{ }

VistaFtp::~VistaFtp() = default;

// Stubs until the view lands.
void VistaFtp::cargar()
{ }
void VistaFtp::descargar()
{ }
bool VistaFtp::abrirSesion(const QString &, const QString &, const QString &)
{
    return false;
}
void VistaFtp::FillLocalListView(const QString &)
{ }
void VistaFtp::FillRemoteListView()
{ }
qint32 VistaFtp::GetRemoteIndex() const
{
    return -1;
}
void VistaFtp::GetDrives()
{ }
bool VistaFtp::IsDriveAvailable(const QString &) const
{
    return false;
}
QString VistaFtp::RemoveLastDir(QString sInput)
{
    return sInput;
}
void VistaFtp::meStartFO()
{ }
void VistaFtp::SetEnabled(bool)
{ }
void VistaFtp::Frmconnect_OK()
{ }
void VistaFtp::lvLocal_DblClick()
{ }
void VistaFtp::lvRemote_DblClick()
{ }
void VistaFtp::rfConnection_StatusChanged(qint32 &, QString &)
{ }
void VistaFtp::chkASCII_Click()
{ }
void VistaFtp::chkBinary_Click()
{ }
void VistaFtp::cmdlMkDir_Click()
{ }
void VistaFtp::cmdlExec_Click()
{ }
void VistaFtp::cmdlRename_Click()
{ }
void VistaFtp::cmdlDelete_Click()
{ }
void VistaFtp::cmdlRefresh_Click()
{ }
void VistaFtp::cmdRetrieve_Click()
{ }
void VistaFtp::cmdPut_Click()
{ }
void VistaFtp::cmdPutNew_Click()
{ }
void VistaFtp::cmdrMkDir_Click()
{ }
void VistaFtp::cmdrExec_Click()
{ }
void VistaFtp::cmdrRename_Click()
{ }
void VistaFtp::cmdrDelete_Click()
{ }
void VistaFtp::cmdrRefresh_Click()
{ }
void VistaFtp::cmdConnect_Click()
{ }
void VistaFtp::cmdProgress_Click()
{ }
void VistaFtp::cmdAbout_Click()
{ }
void VistaFtp::cmdExit_Click()
{ }
qint64 VistaFtp::FindRemoteFileSize(QString) const
{
    return -1;
}
void VistaFtp::UpdateStatus()
{ }
void VistaFtp::UpdateProgress()
{
    m_ventanas.UpdateProgress();
}
void VistaFtp::QueueDone()
{
    m_ventanas.QueueDone();
}
bool VistaFtp::esNombreRemotoSimple(const QString &)
{
    return false;
}

} // namespace vennickupdate
