/*
 * Builds the sign-in window and carries a sign-in from the typed text to the connection file. Both
 * Enter in the password box and the accept button lead to one handler, which asks the session to
 * sign in, branches on its last result, forces a password change where one is pending, stores the
 * three remembered keys and then closes. The session object is shared with the password-change
 * dialog, so its state is read again after that dialog returns. Focus changes in the two boxes are
 * watched through an event filter, which selects text and refreshes the photo.
 */
#include "shell/widgets/loginfrm.h"

#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/twips.h"
#include "common/userkeys.h"
#include "common/widgets/mysendkeys.h"
#include "common/widgets/ventanas.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"
#include "shell/widgets/cambiarclave.h"
#include "shell/widgets/controlesventana.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <utility>

namespace shell {

LoginFRM::LoginFRM(OLogin &sesion, data::OConexionBasedatos &Miconexion, data::XelCIA4 &almacen,
                   QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
    , m_sesion(sesion)
    , m_miconexion(Miconexion)
    , m_almacen(almacen)
{
    setObjectName(QStringLiteral("LoginFRM"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    // Sizes and positions are given in twips, 1/1440 of an inch: at 96 dpi 15 twips make a pixel,
    // so 5490 twips come to 366 pixels.
    setFixedSize(common::twipsToWholePixels(8430), common::twipsToWholePixels(5490));
    new ArrastreVentana(this);
    common::DefinicionesGenerales::CentrarAlMostrar(this);

    const common::OMiPrograma &programa = m_miconexion.programa();
    // The labels name the initial administrator of the installation, never
    // its password.
    const QString administrador
        = common::InstallationSettings(programa.LocalPath, programa.VennickData_Path).administratorName();

    // Created before the other controls, so it lies at the bottom of the stacking order and they
    // are drawn over it. Its geometry comes from rect(), which is why the fixed size is set
    // earlier.
    auto *fondo = new QLabel(this);
    fondo->setObjectName(QStringLiteral("Image1"));
    fondo->setGeometry(rect());
    fondo->setPixmap(imagenInstalada(programa.LocalPath, Fondo));

    m_foto = new QLabel(this);
    m_foto->setObjectName(QStringLiteral("Foto"));
    m_foto->setGeometry(common::twipsRect(360, 1200, 870, 1020));
    m_foto->setScaledContents(true);

    etiqueta(this, QStringLiteral("Label1(4)"),
             QStringLiteral("Nombre Usuario (por defecto, %1)").arg(administrador),
             common::twipsRect(1650, 1170, 6300, 255));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setGeometry(common::twipsRect(1650, 1440, 4500, 330));
    m_user->setFont(verdana(9));

    etiqueta(this, QStringLiteral("Label1(0)"), QStringLiteral("Contraseña"),
             common::twipsRect(1650, 1890, 6300, 255));
    // Qt's default tab order follows creation order, so making this box right after the user box
    // is what lets the {TAB} sent by Enter land here.
    m_pwd = new QLineEdit(this);
    m_pwd->setObjectName(QStringLiteral("pwd"));
    m_pwd->setGeometry(common::twipsRect(1650, 2160, 4500, 330));
    m_pwd->setFont(verdana(9));
    mostrarAsteriscos(m_pwd);

    m_automaticamente
        = new QCheckBox(QStringLiteral("&Iniciar Automáticamente con esta cuenta (no recomendado)"), this);
    m_automaticamente->setObjectName(QStringLiteral("Automaticamente"));
    m_automaticamente->setGeometry(common::twipsRect(1650, 2670, 6300, 300));
    m_automaticamente->setToolTip(
        QStringLiteral("Permite iniciar automáticamente con el usuario y contraseña indicados."));

    // No default buttons: Enter is handled by the two boxes.
    m_cambiar = new QPushButton(QStringLiteral("&Cambiar contraseña"), this);
    m_cambiar->setObjectName(QStringLiteral("Cambiar"));
    m_cambiar->setGeometry(common::twipsRect(1650, 3150, 2250, 390));
    // Push buttons in a QDialog are auto-default from the start; left so, Enter in the user box
    // would also click one of them.
    m_cambiar->setAutoDefault(false);
    m_aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_aceptar->setObjectName(QStringLiteral("Aceptar"));
    m_aceptar->setGeometry(common::twipsRect(6300, 3150, 1650, 390));
    m_aceptar->setAutoDefault(false);

    // QString::arg replaces every occurrence of %1, so a single call fills in both mentions of the
    // administrator.
    QLabel *label4 = etiqueta(
        this, QStringLiteral("Label4"),
        QStringLiteral(
            "Desde este formulario, podrá autentificarse como usuario autorizado. Si es la primera "
            "vez que ejecuta el programa, debe introducir como usuario %1 y la contraseña inicial "
            "de la instalación. Le recomendamos que cambie la contraseña del usuario administrador (%1)")
            .arg(administrador),
        common::twipsRect(360, 3930, 7710, 1260));
    label4->setAlignment(Qt::AlignCenter);
    label4->setWordWrap(true);
    label4->setFont(verdana(8.25));

    connect(m_aceptar, &QPushButton::clicked, this, &LoginFRM::Aceptar_Click);
    connect(m_cambiar, &QPushButton::clicked, this, &LoginFRM::Cambiar_Click);
    // Enter moves on to the password box and its start; its focus then
    // selects its text.
    connect(m_user, &QLineEdit::returnPressed, this,
            [] { common::MySendkeysMOD::EnviarTeclas(QStringLiteral("{TAB}{HOME}"), false); });
    connect(m_pwd, &QLineEdit::returnPressed, this, &LoginFRM::Aceptar_Click);
    m_user->installEventFilter(this);
    m_pwd->installEventFilter(this);

    mostrarFoto(m_sesion.Foto);
}

LoginFRM::~LoginFRM() = default;

// Runs at every showing. The user box gets the focus even when the opener has filled it, and the
// event filter then selects the prefilled name so that typing replaces it.
void LoginFRM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_user->setFocus(Qt::ActiveWindowFocusReason);
}

void LoginFRM::Aceptar_Click()
{
    m_sesion.Login(m_user->text(), m_pwd->text());
    // Judged by this sign-in, not by a session that was signed in before.
    switch (m_sesion.ultimoResultado()) {
    case OLogin::ResultadoLogin::Aceptado:
        break;
    case OLogin::ResultadoLogin::Fallido:
        // The session has told why its query failed and kept its state.
        m_user->setFocus(Qt::OtherFocusReason);
        return;
    // A try that the session never made is answered like a refused one, so the user gets a message
    // in both cases.
    case OLogin::ResultadoLogin::Rechazado:
    case OLogin::ResultadoLogin::NingunIntento:
        rechazar();
        return;
    }
    // A copy, because a forced change replaces it: what is remembered below has to be the password
    // valid after the change, not the one typed here.
    QString contrasena = m_pwd->text();
    if (m_sesion.contrasenaInicialPendiente() && !cambiarContrasenaInicial(contrasena)) {
        contrasena.fill(QChar(u'\0'));
        // The session has already accepted the initial password at this point. Without the
        // sign-out, cancelling the change would leave the user signed in with it.
        m_sesion.LogOut();
        m_user->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool automatico = m_automaticamente->isChecked();
    GuardarAutoLoginConexion(automatico, contrasena);
    contrasena.fill(QChar(u'\0'));
    m_sesion.AutoLogin = automatico ? 1 : 0;
    // Hides the dialog and tells exec() to end, but exec() returns only once this handler has
    // finished. Receivers of Logueado therefore run before the opener continues.
    accept();
    Q_EMIT Logueado();
}

// nueva comes in with the password of the sign-in, which fills the current
// password of the change.
bool LoginFRM::cambiarContrasenaInicial(QString &nueva)
{
    // The dialog's own answer is not enough: the session must also still be signed in and no
    // longer report the initial password as pending.
    return mostrarCambiarClave(&nueva) && m_sesion.Logueado() && !m_sesion.contrasenaInicialPendiente();
}

bool LoginFRM::mostrarCambiarClave(QString *nueva)
{
    CambiarClave cambio(m_sesion, this);
    cambio.NombreUsuario = m_user->text();
    // Only the forced change passes nueva, holding the sign-in's password.
    if (nueva)
        cambio.cambioObligado(*nueva);
    cambio.exec();
    // Back from the dialog this one is active again: the focus goes to the
    // user box.
    m_user->setFocus(Qt::ActiveWindowFocusReason);
    // On a cancelled change *nueva keeps the sign-in's password. The new one is read here because
    // the dialog object ends with this method.
    if (nueva && cambio.cambiada()) {
        nueva->fill(QChar(u'\0'));
        *nueva = cambio.nuevaContrasena();
    }
    return cambio.cambiada();
}

// Calls LogOut whatever the session held before, whereas a failed query returns from Aceptar_Click
// without it.
void LoginFRM::rechazar()
{
    common::msgBox(QStringLiteral("Usuario o Contraseña no válidos."), common::vbExclamation);
    m_sesion.LogOut();
    m_user->setFocus(Qt::OtherFocusReason);
}

void LoginFRM::Cambiar_Click()
{
    // A name made only of blanks counts as empty.
    if (m_user->text().trimmed().isEmpty()) {
        common::msgBox(
            QStringLiteral("Para cambiar una contraseña debe escribir el nombre de un usuario válido."),
            common::vbInformation);
        return;
    }
    mostrarCambiarClave(nullptr);
}

void LoginFRM::GuardarAutoLoginConexion(bool automatico, const QString &contrasena)
{
    const auto fallo = [](const QString &descripcion) {
        common::msgBox(QStringLiteral("Error en AbrirConexion: ") + descripcion);
    };
    // Only the current user can read the remembered password back.
    QString cifrada;
    // Enciphering comes before any write, so a failure here leaves all three stored keys as they
    // were. An empty result is taken as failure. With the box unticked the step is skipped and
    // cifrada stays empty, which overwrites the password key with an empty value while the user
    // name is still stored.
    if (automatico) {
        QString problema;
        cifrada = common::encipherForUser(contrasena, &problema);
        if (cifrada.isEmpty()) {
            fallo(QStringLiteral("No se puede proteger la contraseña para el usuario actual: ") + problema);
            return;
        }
    }
    const std::array<std::pair<QStringView, QString>, 3> claves { {
        { data::ConnectionFile::KeyAutologin, automatico ? QStringLiteral("1") : QStringLiteral("0") },
        { data::ConnectionFile::KeyUsuarioPrograma, m_sesion.NombreUsuario },
        { data::ConnectionFile::KeyPassPrograma, cifrada },
    } };
    // The first key that cannot be written ends the loop, so the user sees one message and not up
    // to three.
    for (const auto &[clave, valor] : claves) {
        if (!m_miconexion.Guardarvariable(clave.toString(), valor, m_almacen)) {
            const QString descripcion = m_almacen.lastError();
            fallo(descripcion.isEmpty() ? QStringLiteral("No se puede escribir el fichero de conexión")
                                        : descripcion);
            return;
        }
    }
}

void LoginFRM::mostrarFoto(const QString &fichero)
{
    m_fotoMostrada = fichero;
    mostrarImagenEn(m_foto, fichero);
}

// Only reacts to the events and passes them on to the base class, so the boxes still do their own
// focus handling.
bool LoginFRM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_user || watched == m_pwd) {
        if (event->type() == QEvent::FocusIn) {
            // Caret to the start, then Shift+End: the whole text selected. The
            // keys are posted, so they also come after the click that gave
            // the focus.
            common::MySendkeysMOD::EnviarTeclas(QStringLiteral("{HOME}+{end}"), false);
        } else if (watched == m_user && event->type() == QEvent::FocusOut) {
            // Leaving the box shows the photo of the user named in it (not when
            // only the window loses the focus).
            const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
            // The popup reason covers the box's own context menu, during which the name is still
            // being edited. Tab or a click on another control passes the test. When the session
            // gives no photo, the file name becomes empty.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                mostrarFoto(m_sesion.DameFotoUsuario(0, m_user->text().trimmed(), 0).value_or(QString()));
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace shell
