#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;

namespace shell {

class OLogin;

// The password-change dialog: a tool window shaped after its background
// (white cut away), with the title bar's close button. It checks the current
// password of NombreUsuario by signing that user in (a wrong one signs out
// whoever was signed in), then stores the new password through the session.
//
// Shown modally (exec), centred over its opener; it raises no events. Escape,
// the close picture and the title-bar close leave without a change.
// Closed without a change while the session still waits for the initial
// administrator password to be changed, it signs the session out.
//
// Controls by object name: "Image1" (background), "Motivo" (the reason of a
// forced change, hidden otherwise), "pwd(0)" (current password), "pwd(1)"
// (new password), "pwd(2)" (repetition), "aceptar(3)" (the accept picture)
// and "Image4" (the close picture).
class CambiarClave : public QDialog
{
    Q_OBJECT

public:
    // The pictures, below the installation folder: background, the accept
    // button normal / mouse over / pressed, the close mark normal / mouse over.
    static constexpr QStringView Fondo = u"\\datoslocales\\mask\\log\\clave.xel";
    static constexpr QStringView AceptarNormal = u"\\datoslocales\\mask\\log\\aceptar0.xel";
    static constexpr QStringView AceptarSobre = u"\\datoslocales\\mask\\log\\aceptar1.xel";
    static constexpr QStringView AceptarPulsado = u"\\datoslocales\\mask\\log\\aceptar2.xel";
    static constexpr QStringView CerrarNormal = u"\\datoslocales\\mask\\log\\cerrar1.xel";
    static constexpr QStringView CerrarSobre = u"\\datoslocales\\mask\\log\\cerrar0.xel";

    // sesion is not owned and must outlive the dialog.
    CambiarClave(OLogin &sesion, QWidget *parent);
    ~CambiarClave() override;

    // The user whose password is changed; set before the dialog is shown.
    QString NombreUsuario;

    QLineEdit *pwd(int indice) const;

    // The change forced after a sign-in with the initial password: shows why
    // and fills the current password with the one of that sign-in, which the
    // box holds until the dialog closes; call before the dialog is shown.
    void cambioObligado(const QString &actual);

    // True once the password was changed.
    bool cambiada() const { return m_cambiada; }
    // The new password (trimmed) after a change, for the opener's remembered
    // sign-in; empty before.
    QString nuevaContrasena() const { return m_nueva; }

    void aceptar_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void imagenesNormales();

    OLogin &m_sesion;
    QLineEdit *m_pwd[3] = {};
    QLabel *m_motivo = nullptr;
    QLabel *m_aceptar = nullptr;
    QLabel *m_cerrar = nullptr;
    // aceptar(0), aceptar(1), aceptar(2); Image5(1), Image5(0).
    QPixmap m_aceptarImagen[3];
    QPixmap m_cerrarNormal;
    QPixmap m_cerrarSobre;

    bool m_obligado = false;
    bool m_cambiada = false;
    QString m_nueva;
};

} // namespace shell
