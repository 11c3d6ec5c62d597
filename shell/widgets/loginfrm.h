#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace data {
class OConexionBasedatos;
class XelCIA4;
} // namespace data

namespace shell {

class OLogin;

// The sign-in dialog "Control de Acceso": takes a user name and password,
// shows the photo of the user being typed, signs the user in through the
// session and, on success, remembers the sign-in in the connection file of
// the main database object ("autologin", "usuarioprograma" and
// "passprograma", the password enciphered for the current user when the box
// is ticked). A sign-in with the installation's initial administrator
// password opens the password change at once; it stands only when the
// password is changed, and the new password is the one remembered. Only a
// refused user or password shows "Usuario o Contraseña no válidos."; a sign-in
// whose query failed shows the session's message of the failure alone.
//
// Shown modally (exec) over its opener, which may fill user() and
// Automaticamente() first and reads OLogin::Logueado afterwards. Escape closes
// it without a change. Logueado() goes out after a successful sign-in, once
// the dialog is hidden. Open a new dialog for every sign-in.
//
// Controls by object name: "Image1" (background), "Foto", "Label1(4)",
// "user", "Label1(0)", "pwd", "Automaticamente", "Cambiar", "Aceptar",
// "Label4".
class LoginFRM : public QDialog
{
    Q_OBJECT

public:
    // The background, below the installation folder.
    static constexpr QStringView Fondo = u"\\datoslocales\\mask\\log\\front.xel";

    // sesion, Miconexion (the main database object, whose ficheroConexion
    // names the connection file) and almacen (the connection-settings store)
    // are not owned and must outlive the dialog.
    LoginFRM(OLogin &sesion, data::OConexionBasedatos &Miconexion, data::XelCIA4 &almacen,
             QWidget *parent = nullptr);
    ~LoginFRM() override;

    QLineEdit *user() const { return m_user; }
    QLineEdit *pwd() const { return m_pwd; }
    QCheckBox *Automaticamente() const { return m_automaticamente; }

    // The picture file the photo box shows; empty when it shows none.
    QString fotoMostrada() const { return m_fotoMostrada; }

    void Aceptar_Click();
    void Cambiar_Click();

Q_SIGNALS:
    // A user signed in through the dialog; raised after it has closed.
    void Logueado();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The forced password change after a sign-in with the initial password;
    // true when it succeeded, with the new password in nueva.
    bool cambiarContrasenaInicial(QString &nueva);
    // The password-change dialog for the user typed, modal over this one;
    // true when the password was changed (the new one in *nueva). A non-null
    // nueva marks the forced change and brings the sign-in's password in.
    bool mostrarCambiarClave(QString *nueva);
    // Writes the three keys of the remembered sign-in; a failure shows its
    // message and leaves the sign-in standing.
    void GuardarAutoLoginConexion(bool automatico, const QString &contrasena);
    void rechazar();
    void mostrarFoto(const QString &fichero);

    OLogin &m_sesion;
    data::OConexionBasedatos &m_miconexion;
    data::XelCIA4 &m_almacen;

    QLabel *m_foto = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_pwd = nullptr;
    QCheckBox *m_automaticamente = nullptr;
    QPushButton *m_cambiar = nullptr;
    QPushButton *m_aceptar = nullptr;
    QString m_fotoMostrada;
};

} // namespace shell
