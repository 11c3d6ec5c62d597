#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vennickupdate {

class VistaFtp;

// The FTP client's connection dialog "Connect": connection profiles (name,
// host, user, password, initial remote and local folders) kept in memory
// only while it is loaded, and the connect command, which opens the view's
// session, moves to the folders, lists both sides, raises OK, unloads the
// dialog and shows the progress window. Client area 5175 x 2895 twips,
// fixed, centred over its owner when shown; Escape closes it.
//
// Created with the main window and loaded on first use (a box read or set,
// an operation run, or the dialog shown); every load starts with one profile
// "New Profile". A connect unloads it, and so does closing it.
class frmConnectFRM : public QDialog
{
    Q_OBJECT

public:
    static constexpr int AnchoTwips = 5175;
    static constexpr int AltoTwips = 2895;

    struct FTPProfile
    {
        QString ProfileName;
        QString Host;
        QString User;
        QString Password;
        QString RemoteDir;
        QString LocalDir;
    };

    // principal: the main window's FTP client view.
    explicit frmConnectFRM(VistaFtp &principal, QWidget *parent = nullptr);
    ~frmConnectFRM() override;

    // Loads the dialog when it is not loaded (ReadProfiles, then a first
    // profile); the box accessors below do it too.
    void cargar();
    bool cargado() const { return m_cargado; }
    // Unloads it: SaveProfiles, the profiles gone, the window hidden.
    void descargar();

    // Profile i from 1 to ProfileCount.
    const FTPProfile &Profiles(qint32 i) const { return m_profiles.at(i - 1); }
    qint32 ProfileCount() const { return qint32(m_profiles.size()); }
    qint32 CurrentProfile() const { return m_currentProfile; }

    void cmdConnect_Click();
    void cmdNew_Click();
    void ReadProfiles() { }
    void ZetProfile();
    void SaveProfiles() { }
    // The character shift of each Windows-1252 code by iEncrypt times a
    // step of ours, modulo 256, in place (a character without a code counts
    // as "?"); protects nothing and nothing calls it.
    static QString Encrypt(QString &UnEncrypted, qint16 iEncrypt);
    static constexpr qint16 PasoCifrado = 7;

    QComboBox *cmbProfiles();
    QLineEdit *txtHost();
    QLineEdit *txtUser();
    QLineEdit *txtPassword();
    QLineEdit *txtRemoteDir();
    QLineEdit *txtLocalDir();
    QPushButton *cmdNew();
    QPushButton *cmdConnect();

Q_SIGNALS:
    // The connect command is through.
    void OK();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A list entry chosen (position from 0): it becomes the current profile
    // and the boxes show it.
    void cmbProfiles_Click(int posicion);
    // Text typed in the list: the current profile renamed, the caret kept.
    void cmbProfiles_Change(const QString &texto);
    // Centred over its owner at the next show, once per load.
    void centrarAlMostrar();

    VistaFtp &m_principal;
    bool m_cargado = false;
    bool m_centradoPendiente = false;
    QList<FTPProfile> m_profiles;
    qint32 m_currentProfile = 0;
    QComboBox *m_cmbProfiles = nullptr;
    QLineEdit *m_txtHost = nullptr;
    QLineEdit *m_txtUser = nullptr;
    QLineEdit *m_txtPassword = nullptr;
    QLineEdit *m_txtRemoteDir = nullptr;
    QLineEdit *m_txtLocalDir = nullptr;
    QPushButton *m_cmdNew = nullptr;
    QPushButton *m_cmdConnect = nullptr;
};

} // namespace vennickupdate
