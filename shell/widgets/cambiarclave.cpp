/*
 * Lets a user replace a password in a frameless dialog drawn from installed pictures. Two labels
 * act as buttons: the event filter swaps their pictures and turns a completed click into
 * aceptar_Click or reject. Accepting first signs in with the current password, then compares the
 * two new entries, and only then asks the session to store the change. Every way of closing ends
 * in done, which decides whether the sign-in may stand. For a forced change, cambioObligado has to
 * run before the dialog is shown, because showEvent picks the focused box from it.
 */
#include "shell/widgets/cambiarclave.h"

#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/mysendkeys.h"
#include "common/widgets/ventanas.h"
#include "common/widgets/windowshape.h"
#include "data/oconexionbasedatos.h"
#include "shell/ologin.h"
#include "shell/widgets/controlesventana.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace shell {

namespace {

// Takes the folder from the session's database object when it has one, so the pictures come from
// that object's program; otherwise the current program context supplies it.
QString carpetaInstalacion(const OLogin &sesion)
{
    if (const data::OConexionBasedatos *conexion = sesion.conexion())
        return conexion->programa().LocalPath;
    return common::ProgramContext::current().programa().LocalPath;
}

} // namespace

CambiarClave::CambiarClave(OLogin &sesion, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_sesion(sesion)
{
    setObjectName(QStringLiteral("CambiarClave"));
    setWindowTitle(QStringLiteral("Cambiar Contraseña"));
    setFixedSize(common::twipsToWholePixels(3930), common::twipsToWholePixels(2085));
    setMouseTracking(true);
    new ArrastreVentana(this);
    common::DefinicionesGenerales::CentrarAlMostrar(this);

    const QString carpeta = carpetaInstalacion(sesion);
    // Created first, so the labels and boxes made after it lie on top of the background.
    auto *fondo = new QLabel(this);
    fondo->setObjectName(QStringLiteral("Image1"));
    fondo->setGeometry(rect());
    fondo->setPixmap(imagenInstalada(carpeta, Fondo));
    // The background covers the whole dialog. Without tracking here, moves with no button held
    // would stop at this label and never reach mouseMoveEvent.
    fondo->setMouseTracking(true);

    // One line between the title and the boxes, shown only for a forced
    // change.
    m_motivo = new QLabel(QStringLiteral("Cambie la contraseña inicial antes de continuar."), this);
    m_motivo->setObjectName(QStringLiteral("Motivo"));
    m_motivo->setGeometry(common::twipsRect(180, 390, 3600, 180));
    m_motivo->setFont(verdana(6.75));
    m_motivo->setMouseTracking(true);
    m_motivo->hide();

    for (int i = 0; i < 3; ++i) {
        auto *caja = new QLineEdit(this);
        caja->setObjectName(QStringLiteral("pwd(%1)").arg(i));
        // The rows lie 390 twips apart: the tops are 585, 975 and 1365 for the current password,
        // the new one and its repetition.
        caja->setGeometry(common::twipsRect(2010, 585 + 390 * i, 1620, 210));
        caja->setFrame(false);
        mostrarAsteriscos(caja, QStringLiteral("border: none; background-color: #fcfcfc;"));
        m_pwd[i] = caja;
    }
    // Enter moves to the next box and its start; in the last one it accepts.
    for (int i = 0; i < 2; ++i)
        connect(m_pwd[i], &QLineEdit::returnPressed, this,
                [] { common::MySendkeysMOD::EnviarTeclas(QStringLiteral("{TAB}{HOME}"), false); });
    connect(m_pwd[2], &QLineEdit::returnPressed, this, &CambiarClave::aceptar_Click);

    // The index is the button state used by eventFilter and imagenesNormales: 0 normal, 1 under
    // the pointer, 2 pressed.
    for (int i = 0; i < 3; ++i)
        m_aceptarImagen[i] = imagenInstalada(carpeta,
                                             i == 0       ? AceptarNormal
                                                 : i == 1 ? AceptarSobre
                                                          : AceptarPulsado);
    m_cerrarNormal = imagenInstalada(carpeta, CerrarNormal);
    m_cerrarSobre = imagenInstalada(carpeta, CerrarSobre);

    m_aceptar = new QLabel(this);
    m_aceptar->setObjectName(QStringLiteral("aceptar(3)"));
    m_aceptar->setGeometry(common::twipsRect(2520, 1695, 1200, 300));
    m_aceptar->setScaledContents(true);
    m_aceptar->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so its mouse events are caught in eventFilter.
    m_aceptar->installEventFilter(this);

    m_cerrar = new QLabel(this);
    m_cerrar->setObjectName(QStringLiteral("Image4"));
    m_cerrar->setGeometry(common::twipsRect(3540, 75, 240, 240));
    m_cerrar->setToolTip(QStringLiteral("Cerrar"));
    // The shaped window draws its own title and close button.
    setProperty("botonCerrarPropio", m_cerrar->objectName());
    m_cerrar->setScaledContents(true);
    m_cerrar->setCursor(Qt::PointingHandCursor);
    m_cerrar->installEventFilter(this);
    imagenesNormales();

    // The outline of the background, white cut away.
    common::ModuloRegionesconBMP::AplicarRegionDesdeFichero(
        this, common::findInstalledFile(carpeta, Fondo.toString()));
}

CambiarClave::~CambiarClave()
{
    m_nueva.fill(QChar(u'\0'));
}

// Index 0 is the current password, 1 the new one and 2 its repetition; any other index gives a
// null pointer.
QLineEdit *CambiarClave::pwd(int indice) const
{
    return indice >= 0 && indice < 3 ? m_pwd[indice] : nullptr;
}

// Fills in the password just used to sign in, so the user types only the new one. The flag also
// makes done empty that box.
void CambiarClave::cambioObligado(const QString &actual)
{
    m_obligado = true;
    m_motivo->show();
    m_pwd[0]->setText(actual);
}

void CambiarClave::aceptar_Click()
{
    // The check of the current password signs that user in, or signs out
    // whoever was signed in; what counts is the outcome of this call.
    m_sesion.Login(NombreUsuario, m_pwd[0]->text());
    // A failed query has been told by the session; only a refusal is about
    // the password typed.
    if (m_sesion.ultimoResultado() == OLogin::ResultadoLogin::Fallido)
        return;
    if (m_sesion.ultimoResultado() != OLogin::ResultadoLogin::Aceptado) {
        common::msgBox(QStringLiteral("Debe introducir la contraseña actual del usuario '")
                           + NombreUsuario.toUpper() + QStringLiteral("' en 'Antigua Contraseña' "),
                       common::vbExclamation);
        return;
    }
    // Both new entries are compared without surrounding blanks, and the trimmed text is what gets
    // stored: " clave1 " and "clave1" count as equal and store "clave1".
    const QString nueva = m_pwd[2]->text().trimmed();
    if (m_pwd[1]->text().trimmed() != nueva) {
        common::msgBox(QStringLiteral("La nueva contraseña y la repetición de la nueva contraseña no son "
                                      "iguales, vuelva a intentarlo."),
                       common::vbInformation);
        return;
    }
    // The session has shown why when it refuses.
    if (!m_sesion.CambiarContraseña(m_sesion.NombreUsuario, m_pwd[0]->text().trimmed(), nueva))
        return;
    // Has to be set before accept, which runs done: there an unset flag can sign the session out.
    m_cambiada = true;
    m_nueva = nueva;
    common::msgBox(QStringLiteral("Contraseña cambiada con éxito."), common::vbInformation);
    accept();
}

void CambiarClave::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A forced change has the current password already.
    m_pwd[m_obligado ? 1 : 0]->setFocus(Qt::ActiveWindowFocusReason);
}

void CambiarClave::done(int resultado)
{
    // The initial password still waits to be changed: that sign-in does not
    // stand.
    if (!m_cambiada && m_sesion.Logueado() && m_sesion.contrasenaInicialPendiente())
        m_sesion.LogOut();
    // The password of the sign-in is not kept past the dialog.
    if (m_obligado)
        m_pwd[0]->clear();
    QDialog::done(resultado);
}

void CambiarClave::imagenesNormales()
{
    m_aceptar->setPixmap(m_aceptarImagen[0]);
    m_cerrar->setPixmap(m_cerrarNormal);
}

// Enter and Leave return false, so the label still handles them itself; presses and releases
// return true and end here. Events of other watched objects go to the base class.
bool CambiarClave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_aceptar && watched != m_cerrar)
        return QDialog::eventFilter(watched, event);
    const bool esAceptar = watched == m_aceptar;
    auto *imagen = static_cast<QLabel *>(watched);
    switch (event->type()) {
    case QEvent::Enter:
        imagen->setPixmap(esAceptar ? m_aceptarImagen[1] : m_cerrarSobre);
        return false;
    case QEvent::Leave:
        imagenesNormales();
        return false;
    case QEvent::MouseButtonPress:
        // Only the accept button has a pressed picture; the close button keeps the one it shows.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && esAceptar)
            imagen->setPixmap(m_aceptarImagen[2]);
        return true;
    case QEvent::MouseButtonRelease: {
        auto *raton = static_cast<QMouseEvent *>(event);
        if (raton->button() != Qt::LeftButton)
            return true;
        // Qt sends the release to the label that was pressed even when the pointer has left it.
        // Letting go outside the label therefore cancels the click.
        const bool dentro = imagen->rect().contains(raton->position().toPoint());
        if (esAceptar)
            imagen->setPixmap(dentro ? m_aceptarImagen[1] : m_aceptarImagen[0]);
        if (dentro) {
            if (esAceptar)
                aceptar_Click();
            else
                reject();
        }
        return true;
    }
    default:
        return false;
    }
}

void CambiarClave::mouseMoveEvent(QMouseEvent *event)
{
    // Over the background both pictures show their normal state.
    if (!(event->buttons() & Qt::LeftButton))
        imagenesNormales();
    QDialog::mouseMoveEvent(event);
}

} // namespace shell
