#include "programs/vennickupdate/widgets/frmconnectfrm.h"

#include "programs/vennickupdate/vistaftp.h"

// Stubs until the dialog lands.
namespace vennickupdate {

frmConnectFRM::frmConnectFRM(VistaFtp &principal, QWidget *parent)
    : QDialog(parent)
    , m_principal(principal)
{ }
frmConnectFRM::~frmConnectFRM() = default;
void frmConnectFRM::cargar()
{ }
void frmConnectFRM::descargar()
{ }
void frmConnectFRM::cmdConnect_Click()
{ }
void frmConnectFRM::cmdNew_Click()
{ }
void frmConnectFRM::ZetProfile()
{ }
QString frmConnectFRM::Encrypt(QString &UnEncrypted, qint16)
{
    return UnEncrypted;
}
QComboBox *frmConnectFRM::cmbProfiles()
{
    return m_cmbProfiles;
}
QLineEdit *frmConnectFRM::txtHost()
{
    return m_txtHost;
}
QLineEdit *frmConnectFRM::txtUser()
{
    return m_txtUser;
}
QLineEdit *frmConnectFRM::txtPassword()
{
    return m_txtPassword;
}
QLineEdit *frmConnectFRM::txtRemoteDir()
{
    return m_txtRemoteDir;
}
QLineEdit *frmConnectFRM::txtLocalDir()
{
    return m_txtLocalDir;
}
QPushButton *frmConnectFRM::cmdNew()
{
    return m_cmdNew;
}
QPushButton *frmConnectFRM::cmdConnect()
{
    return m_cmdConnect;
}
void frmConnectFRM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
}

} // namespace vennickupdate
