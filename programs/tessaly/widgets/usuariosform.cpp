/*
 * Lets the user list, create, modify and delete the accounts of a MySQL server. Each server
 * operation is packed as a function that enServidor runs on a connection opened just for it; the
 * outcome comes back as a Respuesta, which the calling method turns into a message or a refreshed
 * list. AbrirConexion fills the list from the data in Frame6, so Frame6 must be set first, and a
 * successful change calls it again to re-read the server. The form tracks two accounts, the row
 * last selected and the one it is connected as, and the buttons compare user and host against
 * them.
 */
#include "programs/tessaly/widgets/usuariosform.h"

#include "common/messageservice.h"
#include "common/widgets/ventanas.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace tessaly {

namespace {

// The word the connection file holds for an empty password.
constexpr QStringView PasswordVacia = u"vacía";
// Appended directly to the configured host in mensajeConfiguracion, hence the leading slash.
constexpr QStringView RutaAyuda = u"/configuracion/conexiones";

// What a call to the server came back with, written on the call's thread.
struct Respuesta
{
    // The defaults describe a failure, so a job that never ran because the connection did not open
    // already reads as not done.
    bool abierta = false;
    // Set by the job itself. It stays false when the connection fails to open, so callers need to
    // test only this flag to detect a failure.
    bool hecho = false;
    bool sinRespuesta = false;
    bool faltaPermiso = false;
    bool ajena = false;
    // Filled only by the job of ConectarDatos; the other jobs leave it at Fallo and their callers
    // do not look at it.
    ConexionCuentas::Preparacion preparacion = ConexionCuentas::Preparacion::Fallo;
    // Shared by the opening and the job, so it carries the text of whichever step failed.
    QString error;
    QList<ConexionCuentas::Cuenta> cuentas;
    QString propioNombre;
    QString propioHost;
};

using Trabajo = std::function<void(ConexionCuentas &, Respuesta &)>;

// Runs trabajo on a connection of its own off the window's thread; nothing
// when the user cancelled the wait.
std::optional<Respuesta> enServidor(EsperaRespuesta &espera, const AjustesCuentas &ajustes, Trabajo trabajo)
{
    // The job holds its own share of the result and copies of the settings and the function, so it
    // can go on writing after a cancelled wait has made this function return.
    auto respuesta = std::make_shared<Respuesta>();
    const bool terminado = espera.ejecutar(ajustes.servidor, [ajustes, respuesta, trabajo = std::move(trabajo)] {
        // Built inside the job because a Qt SQL connection may only be used from the thread that
        // created it; it is also destroyed there when the job ends.
        ConexionCuentas conexion(ajustes);
        Respuesta &r = *respuesta;
        r.abierta = conexion.abierta(&r.error);
        if (r.abierta)
            trabajo(conexion, r);
        // Read while the connection still exists, and outside the test above, so that a failed
        // opening also reports its cause.
        r.sinRespuesta = conexion.sinRespuesta();
        r.faltaPermiso = conexion.faltaPermiso();
        r.ajena = conexion.ajena();
    });
    // After a cancelled wait the job may still be writing to the result, so it must not be read on
    // this path.
    if (!terminado)
        return std::nullopt;
    return *respuesta;
}

} // namespace

// Builds and wires the widgets without contacting the server; the list stays empty until
// AbrirConexion is called.
usuariosForm::usuariosForm(common::InstallationSettings ajustes, const Module2 &module2, QWidget *parent)
    : QDialog(parent)
    , m_ajustes(std::move(ajustes))
    , m_module2(module2)
{
    setObjectName(QStringLiteral("usuariosForm"));
    setWindowTitle(QStringLiteral("Gestión de Usuarios Conexión:"));

    auto *titulo = new QLabel(QStringLiteral("Usuarios"), this);
    TDBGrid1 = new QTableView(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table only mirrors the server: changes go through the form and its buttons, and then the
    // list is read again.
    TDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    TDBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    titulo->setBuddy(TDBGrid1);
    // A click on the current row names its account again.
    connect(TDBGrid1, &QTableView::clicked, this, &usuariosForm::filaActual);
    // One row per account, user in column 0 and host in column 1. The right to manage accounts
    // travels unseen in column 0 under RolGestiona.
    m_fichas = new QStandardItemModel(0, 2, this);
    m_fichas->setObjectName(QStringLiteral("fichas"));
    m_fichas->setHorizontalHeaderLabels({ QStringLiteral("Usuario"), QStringLiteral("Equipo") });
    TDBGrid1->setModel(m_fichas);
    // Must come after setModel, which creates the selection model; a later setModel would bring a
    // new one and need this connection again.
    connect(TDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &usuariosForm::filaActual);

    Frame1 = new QGroupBox(QStringLiteral("Datos de la Cuenta"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    NombreUsuario = new QLineEdit(CuentaPorDefecto.toString(), Frame1);
    NombreUsuario->setObjectName(QStringLiteral("NombreUsuario"));
    pwd1 = new QLineEdit(Frame1);
    pwd1->setObjectName(QStringLiteral("pwd1"));
    pwd1->setEchoMode(QLineEdit::Password);
    pwd2 = new QLineEdit(Frame1);
    pwd2->setObjectName(QStringLiteral("pwd2"));
    pwd2->setEchoMode(QLineEdit::Password);
    Check1 = new QCheckBox(QStringLiteral("Permitir que este usuario gestione otros usuarios"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    // A name typed anew is another account: the box says what that one
    // may do (unticked for a new one).
    connect(NombreUsuario, &QLineEdit::textEdited, this, &usuariosForm::nombreEscrito);
    auto *datos = new QFormLayout(Frame1);
    datos->addRow(QStringLiteral("Nombre Usuario"), NombreUsuario);
    datos->addRow(QStringLiteral("Contraseña"), pwd1);
    datos->addRow(QStringLiteral("Confirmar Contraseña"), pwd2);
    datos->addRow(Check1);

    Command1 = new QPushButton(QStringLiteral("Crear / Modificar Usuario"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Crear Usuario por defecto"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("Eliminar Usuario"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    // Buttons in a QDialog are auto-default, so without this Enter in a text field could press one
    // of them and start a change on the server.
    for (QPushButton *b : { Command1, Command2, Command3 })
        b->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &usuariosForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &usuariosForm::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &usuariosForm::Command3_Click);

    auto *lista = new QVBoxLayout;
    lista->addWidget(titulo);
    lista->addWidget(TDBGrid1);
    auto *botones = new QVBoxLayout;
    botones->addWidget(Command1);
    botones->addWidget(Command2);
    botones->addWidget(Command3);
    botones->addStretch();
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(Frame1);
    derecha->addLayout(botones);
    auto *todo = new QHBoxLayout(this);
    // Only the list has a stretch factor, so extra width goes to the table.
    todo->addLayout(lista, 1);
    todo->addLayout(derecha);
    resize(680, 340);

    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

usuariosForm::~usuariosForm() = default;

AjustesCuentas usuariosForm::ajustesConexion() const
{
    // The comparison is exact: only that word, accent and lower case included, is turned into an
    // empty password.
    const QString password = Frame6.pwd == PasswordVacia ? QString() : Frame6.pwd;
    AjustesCuentas ajustes = CadenaConexionCuentas(QString(), Frame6.Host, Frame6.uid, password,
                                                   puertoCuentas(Frame6.Puerto), m_module2);
    // Also quoted to the user by mensajeSinRespuesta, so the message matches the limit in these
    // settings.
    ajustes.tiempoConsulta = Frame6.tiempoConsulta;
    return ajustes;
}

void usuariosForm::AbrirConexion()
{
    // Trimmed so that a name made of blanks counts as no name in the title.
    const QString nombre = Frame6.Nombre.trimmed();
    setWindowTitle(nombre.isEmpty() ? QStringLiteral("Gestión de Usuarios Conexión:")
                                    : QStringLiteral("Gestión de Usuarios Conexión: ") + nombre);
    bool correcto = false;
    // The result is not needed here, since ConectarDatos shows its own messages on failure.
    ConectarDatos(QStringLiteral("fichas"), correcto);
}

QString usuariosForm::mensajeConfiguracion() const
{
    // The text has no final full stop because it either ends there or continues with the help
    // page.
    QString texto
        = QStringLiteral("Configuración Incorrecta: Comprueba que tanto UID (Usuario), PWD (Contraseña) y "
                         "Servidor están correctamente configurados, si necesita ayuda consulte con el "
                         "administrador de RED");
    const QString host = m_ajustes.value(u"conexiones", u"paginaayuda");
    if (host.isEmpty())
        return texto + QLatin1Char('.');
    return texto + QStringLiteral(" o consulte en https://") + host + RutaAyuda;
}

QString usuariosForm::mensajeSinPermiso() const
{
    return QStringLiteral("La cuenta «") + ajustesConexion().usuario
        + QStringLiteral("» no tiene permiso para gestionar las cuentas de este servidor. Conéctese con una "
                         "cuenta a la que se haya permitido gestionar otros usuarios (casilla «Permitir que "
                         "este usuario gestione otros usuarios»).");
}

QString usuariosForm::mensajeSinRespuesta() const
{
    const AjustesCuentas ajustes = ajustesConexion();
    return EsperaRespuesta::textoSinRespuesta(ajustes.servidor, ajustes.tiempoConsulta);
}

void usuariosForm::ConectarDatos(const QString &nombre, bool &correcto)
{
    // Stays false on every early return below and turns true only once the list is on screen.
    correcto = false;
    if (nombre != u"fichas") {
        common::msgBox(QStringLiteral("Error en ConectarDatos: no existe la lista «") + nombre
                           + QStringLiteral("»."),
                       common::vbCritical);
        return;
    }
    // Checked before starting the wait: without the driver no connection can open, and the general
    // message would wrongly blame the configuration.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL"))) {
        common::msgBox(QStringLiteral("Error en ConectarDatos: el controlador de MySQL no está disponible."),
                       common::vbCritical);
        return;
    }
    // Copied to a local so that the job does not read the form from another thread.
    const QString catalogo = Frame6.catalogo;
    const std::optional<Respuesta> r
        = enServidor(m_espera, ajustesConexion(), [catalogo](ConexionCuentas &c, Respuesta &r) {
              // The steps depend on each other: the accounts are listed only if the preparation
              // ended in Lista, and the session's own account is asked for only if the listing
              // worked. All three must succeed for hecho to be true.
              r.preparacion = c.preparar(catalogo, &r.error);
              if (r.preparacion == ConexionCuentas::Preparacion::Lista)
                  r.hecho = c.listar(&r.cuentas, &r.error)
                      && c.cuentaActual(&r.propioNombre, &r.propioHost, &r.error);
          });
    // Cleared before looking at the outcome, so a cancelled or failed load leaves no rows from an
    // earlier connection.
    mostrarCuentas({});
    if (!r)
        return;
    if (!r->hecho) {
        // The configuration message is the fallback. A server that did not answer comes first,
        // then a missing permission, whether found by the connection or by the preparation.
        QString texto = mensajeConfiguracion();
        if (r->sinRespuesta)
            texto = mensajeSinRespuesta();
        else if (r->faltaPermiso || r->preparacion == ConexionCuentas::Preparacion::SinPermiso)
            texto = mensajeSinPermiso();
        common::msgBox(texto, common::vbExclamation);
        return;
    }
    // Kept for Command1_Click, which refuses to take the managing right from this account, and
    // Command3_Click, which refuses to delete it.
    m_propioNombre = r->propioNombre;
    m_propioHost = r->propioHost;
    mostrarCuentas(r->cuentas);
    correcto = true;
}

void usuariosForm::mostrarCuentas(const QList<ConexionCuentas::Cuenta> &cuentas)
{
    m_fichas->removeRows(0, m_fichas->rowCount());
    for (const ConexionCuentas::Cuenta &c : cuentas) {
        auto *usuario = new QStandardItem(c.usuario);
        usuario->setData(c.gestiona, RolGestiona);
        m_fichas->appendRow({ usuario, new QStandardItem(c.equipo) });
    }
    // Making the first row current triggers filaActual, which fills the form from it. With an
    // empty list the form keeps what it had.
    if (m_fichas->rowCount() > 0)
        TDBGrid1->setCurrentIndex(m_fichas->index(0, 0));
}

// MySQL identifies an account by user and host together, so one name can return several rows. The
// comparison is case sensitive, and an unknown name gives an empty list.
QList<ConexionCuentas::Cuenta> usuariosForm::listadas(const QString &nombre) const
{
    QList<ConexionCuentas::Cuenta> cuentas;
    for (int r = 0; r < m_fichas->rowCount(); ++r) {
        if (m_fichas->index(r, 0).data().toString() == nombre)
            cuentas.append({ nombre, m_fichas->index(r, 1).data().toString(),
                             m_fichas->index(r, 0).data(RolGestiona).toBool() });
    }
    return cuentas;
}

void usuariosForm::filaActual()
{
    const QModelIndex actual = TDBGrid1->currentIndex();
    // There is no current row while the list is being emptied; the form is then left untouched.
    if (!actual.isValid())
        return;
    // Remembers the exact account behind the form, so that Command1_Click can keep its host even
    // though the form shows only the name.
    m_cuentaUsuario = m_fichas->index(actual.row(), 0).data().toString();
    m_cuentaHost = m_fichas->index(actual.row(), 1).data().toString();
    // setText does not emit textEdited, so nombreEscrito is not run from here.
    NombreUsuario->setText(m_cuentaUsuario);
    // Keeps a password typed for one account from being applied to the next one selected.
    pwd1->clear();
    pwd2->clear();
    // The box shows what the account may do now.
    Check1->setChecked(m_fichas->index(actual.row(), 0).data(RolGestiona).toBool());
}

void usuariosForm::nombreEscrito(const QString &texto)
{
    // The selected name has been typed back, so the host of that row decides which of several
    // accounts with the same name sets the box.
    if (texto == m_cuentaUsuario) {
        const QList<ConexionCuentas::Cuenta> fila = listadas(texto);
        for (const ConexionCuentas::Cuenta &c : fila)
            if (c.equipo == m_cuentaHost)
                Check1->setChecked(c.gestiona);
        return;
    }
    const QList<ConexionCuentas::Cuenta> cuentas = listadas(texto);
    // With "ana" listed once the box copies its right; listed on both % and localhost it is
    // ambiguous, and not listed it is new, so both cases untick it.
    Check1->setChecked(cuentas.size() == 1 && cuentas.constFirst().gestiona);
}

void usuariosForm::Command1_Click()
{
    // The checks on the form come before any contact with the server, so a mistake here costs no
    // wait.
    if (pwd2->text() != pwd1->text()) {
        common::msgBox(
            QStringLiteral("La confirmación de la contraseña no coincide con la contraseña. Vuelva a "
                           "escribir las contraseñas"),
            common::vbExclamation);
        return;
    }
    // Trimming serves only this test: three blanks are refused, but a password with blanks around
    // it is sent exactly as typed.
    if (pwd1->text().trimmed().isEmpty()) {
        common::msgBox(QStringLiteral("Por motivos de seguridad, no se puede crear una cuenta de usuario con "
                                      "contraseña en blanco"),
                       common::vbExclamation);
        return;
    }
    const QString nombre = NombreUsuario->text();
    // An empty reason means the name is valid.
    if (const QString motivo = ConexionCuentas::motivoNombreNoValido(nombre); !motivo.isEmpty()) {
        common::msgBox(motivo, common::vbExclamation);
        return;
    }
    const bool gestionar = Check1->isChecked();
    // The listed account keeps its host; a name typed anew that one listed
    // account has names that account; several are told apart by their rows.
    QString host = QStringLiteral("%");
    // Three states: empty for an account not in the list, otherwise whether that account can
    // manage others now.
    std::optional<bool> gestionaba;
    const QList<ConexionCuentas::Cuenta> cuentas = listadas(nombre);
    // The selected row wins while its name is unchanged. With ana@% and ana@localhost listed and
    // the second selected, the host is localhost; typing "ana" with another account selected finds
    // two and stops below; a name not listed keeps %.
    if (nombre == m_cuentaUsuario && !m_cuentaHost.isEmpty()) {
        host = m_cuentaHost;
    } else if (cuentas.size() > 1) {
        QStringList hosts;
        for (const ConexionCuentas::Cuenta &c : cuentas)
            hosts << c.equipo;
        // The last arg fills %2 and %3 in a single pass, so a host such as % or a percent sign in
        // the name is not taken for a marker.
        common::msgBox(QStringLiteral("Hay %1 cuentas «%2» (equipos %3): seleccione en la lista la fila de "
                                      "la que desea modificar.")
                           .arg(cuentas.size())
                           .arg(nombre, u'«' + hosts.join(QStringLiteral("», «")) + u'»'),
                       common::vbExclamation);
        return;
    } else if (cuentas.size() == 1) {
        host = cuentas.constFirst().equipo;
    }
    // Looks up the right only now that the host is settled, since accounts sharing a name may
    // differ in it.
    for (const ConexionCuentas::Cuenta &c : cuentas)
        if (c.equipo == host)
            gestionaba = c.gestiona;
    const QString cuenta = nombre + u'@' + host;
    // Here gestionaba tests only that the account is listed, not the value it holds. Name and host
    // must both match, so the same user on another host can still lose the right.
    if (gestionaba && !gestionar && nombre == m_propioNombre && host == m_propioHost) {
        // The account this window works through never loses its right to
        // manage accounts here: nobody could give it back.
        common::msgBox(QStringLiteral("No se puede quitar el derecho a gestionar otros usuarios a la "
                                      "cuenta con la que está conectado: ")
                           + cuenta + QStringLiteral("."),
                       common::vbExclamation);
        return;
    }
    // Asks only when an existing account would gain or lose the right; a new account, or a change
    // of password alone, goes ahead without a question.
    if (gestionaba && *gestionaba != gestionar) {
        const QString pregunta = gestionar
            ? QStringLiteral("¿Permitir que la cuenta «%1» gestione otros usuarios? Podrá crear, modificar y "
                             "eliminar las cuentas creadas con esta ventana.")
            : QStringLiteral("¿Quitar a la cuenta «%1» el permiso de gestionar otros usuarios? Seguirá "
                             "trabajando con los datos de los programas.");
        if (common::msgBox(pregunta.arg(cuenta), common::vbYesNo + common::vbQuestion) != common::vbYes)
            return;
    }
    // Read from the widget here, on the window's thread, because the job runs on another one.
    const QString contrasena = pwd1->text();
    const std::optional<Respuesta> r = enServidor(
        m_espera, ajustesConexion(), [nombre, host, contrasena, gestionar](ConexionCuentas &c, Respuesta &r) {
            r.hecho = c.crearOModificar(nombre, host, contrasena, gestionar, &r.error);
        });
    if (!r)
        return;
    // Specific causes are tested before general ones: the flags are filled even when the opening
    // failed, so a refused permission must be reported before the configuration is blamed.
    if (!r->hecho) {
        if (r->sinRespuesta)
            common::msgBox(mensajeSinRespuesta(), common::vbExclamation);
        else if (r->ajena)
            common::msgBox(ConexionCuentas::mensajeCuentaAjena(nombre, host), common::vbExclamation);
        else if (r->faltaPermiso)
            common::msgBox(mensajeSinPermiso(), common::vbExclamation);
        else if (!r->abierta)
            common::msgBox(mensajeConfiguracion(), common::vbExclamation);
        else
            common::msgBox(QStringLiteral("Error al crear el usuario: ") + r->error, common::vbCritical);
        return;
    }
    common::msgBox(QStringLiteral("Usuario Creado / Modificado con éxito"), common::vbInformation);
    // Re-reads the accounts, which selects the first row again and clears the password fields if
    // there is one.
    AbrirConexion();
}

void usuariosForm::Command2_Click()
{
    NombreUsuario->setText(CuentaPorDefecto.toString());
    // Set by hand because setText above does not trigger nombreEscrito.
    Check1->setChecked(true);
    const QString password = m_ajustes.value(u"cuentamysql", u"contrasena");
    // Without a configured password the form is left prepared, with the name filled in and the box
    // ticked, for the user to type one and press the other button.
    if (password.isEmpty()) {
        pwd1->clear();
        pwd2->clear();
        common::msgBox(
            QStringLiteral("Esta instalación no tiene contraseña para la cuenta por defecto: escríbala "
                           "en «Contraseña» y pulse «Crear / Modificar Usuario»."),
            common::vbExclamation);
        return;
    }
    // Both fields get the same text so that the confirmation check in Command1_Click passes.
    pwd1->setText(password);
    pwd2->setText(password);
    // Takes the same path as a typed account, including the checks, the choice of host and the
    // question about changing rights.
    Command1_Click();
}

void usuariosForm::Command3_Click()
{
    // Counts the rows on screen. An empty list passes this test and ends at the check for a
    // current row.
    if (m_fichas->rowCount() == 1) {
        common::msgBox(QStringLiteral("¡Debe existir por lo menos una cuenta de usuario!"),
                       common::vbExclamation);
        return;
    }
    // The account to delete is the row selected in the table, not the name written in the form.
    const QModelIndex actual = TDBGrid1->currentIndex();
    if (!actual.isValid())
        return;
    const QString usuario = m_fichas->index(actual.row(), 0).data().toString();
    const QString host = m_fichas->index(actual.row(), 1).data().toString();
    // Deleting this account would remove the one the window itself connects with. Both parts must
    // match, so the same user on a different host can be deleted.
    if (usuario == m_propioNombre && host == m_propioHost) {
        common::msgBox(QStringLiteral("No se puede eliminar la cuenta con la que está conectado: ") + usuario
                           + u'@' + host + QStringLiteral("."),
                       common::vbExclamation);
        return;
    }
    if (common::msgBox(QStringLiteral("¿Eliminar la cuenta de usuario '") + usuario
                           + QStringLiteral("' del equipo '") + host + QStringLiteral("'?"),
                       common::vbYesNo + common::vbQuestion)
        != common::vbYes)
        return;
    const std::optional<Respuesta> r
        = enServidor(m_espera, ajustesConexion(), [usuario, host](ConexionCuentas &c, Respuesta &r) {
              r.hecho = c.eliminar(usuario, host, &r.error);
          });
    if (!r)
        return;
    // A connection that did not open also lands here; unless one of the flags explains it, the
    // last branch shows the text left by the opening.
    if (!r->hecho) {
        if (r->sinRespuesta)
            common::msgBox(mensajeSinRespuesta(), common::vbExclamation);
        else if (r->ajena)
            common::msgBox(ConexionCuentas::mensajeCuentaAjena(usuario, host), common::vbExclamation);
        else if (r->faltaPermiso)
            common::msgBox(mensajeSinPermiso(), common::vbExclamation);
        else
            common::msgBox(QStringLiteral("No se ha podido eliminar la cuenta de usuario: ") + r->error,
                           common::vbCritical);
        return;
    }
    // Reloads from the server instead of removing the row, so the list shows what is really there
    // now.
    AbrirConexion();
}

} // namespace tessaly
