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
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The word the connection file holds for an empty password.
constexpr QStringView PasswordVacia = u"vacía";
constexpr QStringView RutaAyuda = u"/configuracion/conexiones";

} // namespace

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
    TDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    TDBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    titulo->setBuddy(TDBGrid1);
    // A click on the current row names its account again.
    connect(TDBGrid1, &QTableView::clicked, this, &usuariosForm::filaActual);
    nuevaLista();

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
    todo->addLayout(lista, 1);
    todo->addLayout(derecha);
    resize(680, 340);

    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

usuariosForm::~usuariosForm()
{
    delete m_fichas;
    m_fichas = nullptr;
    m_conexion.reset();
}

AjustesCuentas usuariosForm::ajustesConexion() const
{
    const QString password = Frame6.pwd == PasswordVacia ? QString() : Frame6.pwd;
    return CadenaConexionCuentas(QStringLiteral("mysql"), Frame6.Host, Frame6.uid, password,
                                 puertoCuentas(Frame6.Puerto), m_module2);
}

void usuariosForm::AbrirConexion()
{
    const QString nombre = Frame6.Nombre.trimmed();
    setWindowTitle(nombre.isEmpty() ? QStringLiteral("Gestión de Usuarios Conexión:")
                                    : QStringLiteral("Gestión de Usuarios Conexión: ") + nombre);
    bool correcto = false;
    ConectarDatos(QStringLiteral("fichas"), correcto);
}

void usuariosForm::nuevaLista()
{
    auto *lista = new QSqlQueryModel(this);
    lista->setObjectName(QStringLiteral("fichas"));
    TDBGrid1->setModel(lista);
    connect(TDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &usuariosForm::filaActual);
    delete m_fichas;
    m_fichas = lista;
}

void usuariosForm::cerrarLista()
{
    // The list's query goes while its connection's driver still exists.
    nuevaLista();
    m_conexion.reset();
}

QString usuariosForm::mensajeConfiguracion() const
{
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

void usuariosForm::ConectarDatos(const QString &nombre, bool &correcto)
{
    correcto = false;
    if (nombre != u"fichas") {
        common::msgBox(QStringLiteral("Error en ConectarDatos: no existe la lista «") + nombre
                           + QStringLiteral("»."),
                       common::vbCritical);
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL"))) {
        common::msgBox(QStringLiteral("Error en ConectarDatos: el controlador de MySQL no está disponible."),
                       common::vbCritical);
        return;
    }
    m_error = false;
    cerrarLista();
    m_conexion = std::make_unique<ConexionCuentas>(ajustesConexion());
    if (!m_conexion->abierta()) {
        m_error = true;
    } else {
        QSqlQuery q(m_conexion->database());
        QString error;
        if (!q.exec(ConexionCuentas::ConsultaCuentas.toString())) {
            m_error = true;
            m_conexion->anotarFallo(q.lastError(), &error);
        } else {
            m_fichas->setQuery(std::move(q));
            while (m_fichas->canFetchMore())
                m_fichas->fetchMore();
            m_fichas->setHeaderData(0, Qt::Horizontal, QStringLiteral("Usuario"));
            m_fichas->setHeaderData(1, Qt::Horizontal, QStringLiteral("Equipo"));
        }
    }
    if (m_error) {
        const bool sinPermiso = m_conexion && m_conexion->faltaPermiso();
        cerrarLista();
        common::msgBox(sinPermiso ? mensajeSinPermiso() : mensajeConfiguracion(), common::vbExclamation);
        return;
    }
    if (m_fichas->rowCount() > 0)
        TDBGrid1->setCurrentIndex(m_fichas->index(0, 0));
    correcto = true;
}

void usuariosForm::filaActual()
{
    const QModelIndex actual = TDBGrid1->currentIndex();
    if (!actual.isValid())
        return;
    const QSqlRecord fila = m_fichas->record(actual.row());
    m_cuentaUsuario = fila.value(0).toString();
    m_cuentaHost = fila.value(1).toString();
    NombreUsuario->setText(m_cuentaUsuario);
    pwd1->clear();
    pwd2->clear();
    // The box shows what the account may do now.
    if (m_conexion && m_conexion->abierta()) {
        QString error;
        Check1->setChecked(m_conexion->gestionaCuentas(m_cuentaUsuario, m_cuentaHost, &error));
    }
}

void usuariosForm::Command1_Click()
{
    if (pwd2->text() != pwd1->text()) {
        common::msgBox(
            QStringLiteral("La confirmación de la contraseña no coincide con la contraseña. Vuelva a "
                           "escribir las contraseñas"),
            common::vbExclamation);
        return;
    }
    if (pwd1->text().trimmed().isEmpty()) {
        common::msgBox(QStringLiteral("Por motivos de seguridad, no se puede crear una cuenta de usuario con "
                                      "contraseña en blanco"),
                       common::vbExclamation);
        return;
    }
    const QString nombre = NombreUsuario->text();
    if (const QString motivo = ConexionCuentas::motivoNombreNoValido(nombre); !motivo.isEmpty()) {
        common::msgBox(motivo, common::vbExclamation);
        return;
    }
    QString error;
    bool hecho = false;
    bool sinPermiso = false;
    {
        ConexionCuentas conexion(ajustesConexion());
        QString host = QStringLiteral("%");
        if (nombre == m_cuentaUsuario && !m_cuentaHost.isEmpty()) {
            // The listed account keeps its host.
            host = m_cuentaHost;
        } else if (conexion.abierta()) {
            // A name typed anew that an account already has names that
            // account; several hosts are told apart by their rows.
            const QStringList hosts = conexion.equipos(nombre, &error);
            if (hosts.size() == 1) {
                host = hosts.constFirst();
            } else if (hosts.size() > 1) {
                common::msgBox(
                    QStringLiteral("Hay %1 cuentas «%2» (equipos %3): seleccione en la lista la fila de "
                                   "la que desea modificar.")
                        .arg(hosts.size())
                        .arg(nombre, u'«' + hosts.join(QStringLiteral("», «")) + u'»'),
                    common::vbExclamation);
                return;
            }
            error.clear();
        }
        QString propioNombre;
        QString propioHost;
        if (!Check1->isChecked() && conexion.abierta()
            && conexion.cuentaActual(&propioNombre, &propioHost, &error) && propioNombre == nombre
            && propioHost == host && conexion.gestionaCuentas(nombre, host, &error)) {
            // The account this window works through never loses its right
            // to manage accounts here: nobody could give it back.
            common::msgBox(QStringLiteral("No se puede quitar el derecho a gestionar otros usuarios a la "
                                          "cuenta con la que está conectado: ")
                               + nombre + u'@' + host + QStringLiteral("."),
                           common::vbExclamation);
            return;
        }
        error.clear();
        hecho = conexion.crearOModificar(nombre, host, pwd1->text(), Check1->isChecked(),
                                         ConexionCuentas::basesDatosSuite(Frame6.catalogo), &error);
        sinPermiso = !hecho && conexion.faltaPermiso();
    }
    if (sinPermiso) {
        common::msgBox(mensajeSinPermiso(), common::vbExclamation);
        return;
    }
    if (!hecho) {
        common::msgBox(QStringLiteral("Error al crear el usuario: ") + error, common::vbCritical);
        return;
    }
    common::msgBox(QStringLiteral("Usuario Creado / Modificado con éxito"), common::vbInformation);
    AbrirConexion();
}

void usuariosForm::Command2_Click()
{
    NombreUsuario->setText(CuentaPorDefecto.toString());
    Check1->setChecked(true);
    const QString password = m_ajustes.value(u"cuentamysql", u"contrasena");
    if (password.isEmpty()) {
        pwd1->clear();
        pwd2->clear();
        common::msgBox(
            QStringLiteral("Esta instalación no tiene contraseña para la cuenta por defecto: escríbala "
                           "en «Contraseña» y pulse «Crear / Modificar Usuario»."),
            common::vbExclamation);
        return;
    }
    pwd1->setText(password);
    pwd2->setText(password);
    Command1_Click();
}

void usuariosForm::Command3_Click()
{
    if (m_fichas->rowCount() == 1) {
        common::msgBox(QStringLiteral("¡Debe existir por lo menos una cuenta de usuario!"),
                       common::vbExclamation);
        return;
    }
    const QModelIndex actual = TDBGrid1->currentIndex();
    if (!actual.isValid())
        return;
    const QSqlRecord fila = m_fichas->record(actual.row());
    const QString usuario = fila.value(0).toString();
    const QString host = fila.value(1).toString();
    QString error;
    bool hecho = false;
    bool sinPermiso = false;
    {
        ConexionCuentas conexion(ajustesConexion());
        QString propioNombre;
        QString propioHost;
        if (conexion.cuentaActual(&propioNombre, &propioHost, &error) && propioNombre == usuario
            && propioHost == host) {
            common::msgBox(QStringLiteral("No se puede eliminar la cuenta con la que está conectado: ")
                               + usuario + u'@' + host + QStringLiteral("."),
                           common::vbExclamation);
            return;
        }
        error.clear();
        if (common::msgBox(QStringLiteral("¿Eliminar la cuenta de usuario '") + usuario
                               + QStringLiteral("' del equipo '") + host + QStringLiteral("'?"),
                           common::vbYesNo + common::vbQuestion)
            != common::vbYes)
            return;
        hecho = conexion.eliminar(usuario, host, &error);
        sinPermiso = !hecho && conexion.faltaPermiso();
    }
    if (sinPermiso) {
        common::msgBox(mensajeSinPermiso(), common::vbExclamation);
        return;
    }
    if (!hecho) {
        common::msgBox(QStringLiteral("No se ha podido eliminar la cuenta de usuario: ") + error,
                       common::vbCritical);
        return;
    }
    AbrirConexion();
}

} // namespace tessaly
