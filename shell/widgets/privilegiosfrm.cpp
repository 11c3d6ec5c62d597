/*
 * Runs the settings window, with one tab for the user accounts and one for the database server.
 * The current row of the users recordset is the state that everything on the list page follows: a
 * move leads to filaActualCambiada, which refreshes name, type and photo and then lets
 * AplicarAdministrador enable the buttons. Changes to accounts go through the Usuarios object,
 * after which the list is reopened or the photo refreshed. A click on a type cell passes through
 * the grid's model and comes back as such a change. Showing and closing may slide the window, and
 * two flags keep the slides from nesting and the closing signal from going out twice.
 */
#include "shell/widgets/privilegiosfrm.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/textbox.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/servicio.h"
#include "shell/nodisponible.h"
#include "shell/ologin.h"
#include "shell/usuarios.h"
#include "shell/widgets/conexion.h"
#include "shell/widgets/controlesventana.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace shell {

namespace {

const QString kTooltipFoto
    = QStringLiteral("Permite seleccionar una fotografía en formato JPG de 58 x 68 píxeles");

// Colours are written with blue in the high byte and red in the low one, so 0xFF0000 is blue here
// and not red. White and the grey read the same either way.
constexpr int kAzul = 0xFF0000; // RGB(0, 0, 255)
constexpr int kBlanco = 0xFFFFFF;
constexpr int kGris = 0x808080;

// The users grid: only the "Tipo" cell is editable, and only while the
// session is an administrator's; an edit goes to the user administration
// instead of the recordset. The name cell's tip gives the row's type.
class ModeloUsuarios : public data::RecordsetModel
{
public:
    ModeloUsuarios(OLogin &sesion, QObject *parent)
        : data::RecordsetModel(parent)
        , m_sesion(sesion)
    { }

    // Set by construirListaUsuarios after the model is made. While it is empty, setData refuses
    // every edit.
    std::function<void(qint64 idusuario, bool administrador)> cambiarTipo;

    // Takes the editable flag away from every cell and gives it back to the type column alone. The
    // session is asked at each call, so a change of its rights counts without rebuilding the
    // model. An index for which the base returns no flags stays without them.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = data::RecordsetModel::flags(index) & ~Qt::ItemIsEditable;
        if (f != Qt::NoItemFlags && index.column() == PrivilegiosFRM::ColumnaTipo
            && m_sesion.isAdministrator())
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Accepts a type as caption or number, hands it to the callback and returns true without
    // writing to the recordset itself. The callback reopens the recordset, so the index must not
    // be used after that call.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !recordset() || !cambiarTipo)
            return false;
        int nuevo = -1;
        // Text has to be tested first: a QString variant also claims to convert to int, and a
        // caption would then become 0. Text is compared with the column's captions regardless of
        // case, so the administrator caption yields ImagenAdministrador; text that matches none
        // leaves -1.
        if (value.typeId() == QMetaType::QString) {
            for (const data::ValueItem &item : valueItems(index.column()))
                if (item.displayValue.compare(value.toString(), Qt::CaseInsensitive) == 0)
                    nuevo = item.value.toInt();
        } else if (value.canConvert<int>()) {
            nuevo = value.toInt();
        }
        if (nuevo != Usuarios::ImagenAdministrador && nuevo != Usuarios::ImagenNormal)
            return false;
        const qint64 id = idDeFila(index.row());
        if (!id)
            return false;
        cambiarTipo(id, nuevo == Usuarios::ImagenAdministrador);
        return true;
    }

    // Answers only the tip of the name column here; other roles and columns go to the base class.
    // The type is read from the row's imagen field, and any value other than ImagenAdministrador
    // counts as a normal user.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ToolTipRole && index.isValid() && index.column() == PrivilegiosFRM::ColumnaUsuario
            && recordset()) {
            const int campo = recordset()->fieldIndex(u"imagen");
            const bool admin
                = recordset()->valueAt(index.row(), campo).toInt() == Usuarios::ImagenAdministrador;
            const QString tipo = admin ? OLogin::TipoAdministrador.toString() : OLogin::TipoNormal.toString();
            return QString(tipo
                           + (m_sesion.isAdministrator() ? QStringLiteral(" (haz clic para cambiar el tipo)")
                                                         : QStringLiteral(" ")));
        }
        return data::RecordsetModel::data(index, role);
    }

    // Reads the id by field name, since idusuario is not among the displayed columns. 0 means that
    // there is no recordset or no usable id, and setData gives up on it.
    qint64 idDeFila(int row) const
    {
        return recordset() ? recordset()->valueAt(row, recordset()->fieldIndex(u"idusuario")).toLongLong()
                           : 0;
    }

private:
    OLogin &m_sesion;
};

QPushButton *boton(QWidget *padre, const QString &nombre, const QString &texto, const QRect &r)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setGeometry(r);
    return b;
}

common::TextBox *caja(QWidget *padre, const QString &nombre, const QRect &r, bool contrasena)
{
    auto *t = new common::TextBox(padre);
    t->setObjectName(nombre);
    t->setGeometry(r);
    if (contrasena)
        t->setEchoMode(QLineEdit::Password);
    return t;
}

} // namespace

PrivilegiosFRM::PrivilegiosFRM(OLogin &sesion, data::OConexionBasedatos &Miconexion, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_sesion(sesion)
    , m_conexion(Miconexion)
    , m_usuarios(new Usuarios(Miconexion, sesion, this))
{
    setObjectName(QStringLiteral("PrivilegiosFRM"));
    // The window destroys itself after an accepted close, so it must be created with new, and an
    // opener must drop its pointer when Descargado arrives.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Opciones de Configuración"));
    setFixedSize(common::twipsToWholePixels(10065), common::twipsToWholePixels(5970));
    if (Conexion *c = Conexion::actual())
        setWindowIcon(c->icono());

    m_solapa1 = new QTabWidget(this);
    m_solapa1->setObjectName(QStringLiteral("Solapa1"));
    m_solapa1->setGeometry(common::twipsRect(120, 120, 9825, 5730));
    auto *paginaUsuarios = new QWidget;
    auto *paginaServidor = new QWidget;
    m_solapa1->addTab(paginaUsuarios, QStringLiteral("Usuarios     "));
    m_solapa1->addTab(paginaServidor, QStringLiteral("Configuración del Servidor de Datos  "));

    m_solapa2 = new QTabWidget(paginaUsuarios);
    m_solapa2->setObjectName(QStringLiteral("Solapa2"));
    m_solapa2->setGeometry(common::twipsRect(60, 60, 9600, 5160));
    auto *paginaLista = new QWidget;
    auto *paginaCrear = new QWidget;
    m_solapa2->addTab(paginaLista, QStringLiteral("Lista de Usuarios "));
    m_solapa2->addTab(paginaCrear, QStringLiteral("Crear Nuevo Usuario  "));

    // The three builders come before the list is opened: opening it sets labels, photo, buttons
    // and the administrator box, which are spread over the pages.
    construirListaUsuarios(paginaLista);
    construirCrearUsuario(paginaCrear);
    construirServidor(paginaServidor);

    // As saved: the creation tab is the active one.
    m_solapa2->setCurrentIndex(1);
    // The help page is loaded only when the server tab is chosen, so opening the window does not
    // wait for it.
    connect(m_solapa1, &QTabWidget::currentChanged, this, [this](int indice) {
        if (indice == 1)
            abrirAyudaServidor();
    });
    connect(m_usuarios, &Usuarios::UsuarioCreado, this, &PrivilegiosFRM::UsuarioCreado);

    common::DefinicionesGenerales::CerrarConEscape(this);
    ConectarListaUsuarios();
    AplicarAdministrador();
    CargarFondo();
}

// Detaches the model first: recordset and model are both children of this window, Qt deletes
// children in creation order, and the recordset was created first, so the model would otherwise
// outlive the rows it points to. A window destroyed without being closed still announces
// Descargado here; receivers must not use the window any more.
PrivilegiosFRM::~PrivilegiosFRM()
{
    if (m_modelo)
        m_modelo->setRecordset(nullptr);
    if (!m_descargado) {
        m_descargado = true;
        Q_EMIT Descargado();
    }
}

void PrivilegiosFRM::construirListaUsuarios(QWidget *pagina)
{
    auto *panel = new QFrame(pagina);
    panel->setObjectName(QStringLiteral("Shape1"));
    panel->setGeometry(common::twipsRect(120, 120, 1110, 1260));
    // The selector by object name keeps the orange face and round corners to this frame; a bare
    // rule would also reach the photo label inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#Shape1 { background-color: #FF8000; border-radius: 8px; }"));
    m_foto = new QLabel(panel);
    m_foto->setObjectName(QStringLiteral("Foto"));
    m_foto->setGeometry(common::twipsRect(120, 120, 870, 1020));
    m_foto->setScaledContents(true);

    m_label2 = etiqueta(pagina, QStringLiteral("Label2"), QStringLiteral("Usuario Desconocido"),
                        common::twipsRect(1440, 180, 5000, 300));
    m_label2->setFont(verdana(9.75));
    m_label4 = etiqueta(pagina, QStringLiteral("Label4"), OLogin::TipoNormal.toString(),
                        common::twipsRect(1440, 540, 5000, 260));

    m_command2 = boton(pagina, QStringLiteral("Command2"),
                       QStringLiteral("Seleccionar Fotografía (58 x 68 Píxeles)"),
                       common::twipsRect(1440, 900, 3600, 375));
    m_command2->setToolTip(kTooltipFoto);
    m_command3 = boton(pagina, QStringLiteral("Command3"), QStringLiteral("Quitar Fotografía"),
                       common::twipsRect(5160, 900, 2100, 375));
    m_command3->setToolTip(kTooltipFoto);

    m_rsUsuarios = new data::Recordset(this);
    m_rsUsuarios->setObjectName(QStringLiteral("Usuarios"));
    auto *modelo = new ModeloUsuarios(m_sesion, this);
    m_modelo = modelo;
    m_modelo->setObjectName(QStringLiteral("ListaMensajes"));
    // The order has to agree with ColumnaUsuario and ColumnaTipo, through which captions, width,
    // flags and clicks address the columns.
    m_modelo->setColumns({ QStringLiteral("usuario"), QStringLiteral("imagen") });
    m_modelo->setRecordset(m_rsUsuarios);
    m_modelo->setCaption(ColumnaUsuario, QStringLiteral("usuario"));
    m_modelo->setCaption(ColumnaTipo, QStringLiteral("Tipo"));
    // This call and the next pair a caption with the number kept in imagen, once for each of the
    // two types.
    m_conexion.CrearValueItemsAñadir(m_modelo, m_rsUsuarios, QString(), QString(), QStringLiteral("Tipo"),
                                     OLogin::TipoNormal.toString(), Usuarios::ImagenNormal);
    m_conexion.CrearValueItemsAñadir(m_modelo, m_rsUsuarios, QString(), QString(), QStringLiteral("Tipo"),
                                     OLogin::TipoAdministrador.toString(), Usuarios::ImagenAdministrador);
    modelo->cambiarTipo = [this](qint64 id, bool administrador) {
        cambiarTipo(id, administrador);
    };

    auto *marco = new QGroupBox(QStringLiteral("Lista de Usuarios"), pagina);
    marco->setObjectName(QStringLiteral("MarcoLista"));
    marco->setGeometry(common::twipsRect(120, 1500, 9300, 2580));
    m_lista = new QTableView(marco);
    m_lista->setObjectName(QStringLiteral("ListaMensajes"));
    m_lista->setGeometry(common::twipsRect(90, 270, 9120, 2220));
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    // The type switches by a click; nothing is typed into the grid.
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->verticalHeader()->setVisible(false);
    m_lista->horizontalHeader()->setStretchLastSection(true);
    m_lista->setModel(m_modelo);
    m_lista->setColumnWidth(ColumnaUsuario, common::twipsToWholePixels(5000));
    // Must follow setModel, which gives the view a new selection model; one fetched earlier would
    // no longer be the view's.
    m_modelo->followSelection(m_lista->selectionModel());
    connect(m_lista, &QTableView::clicked, this, &PrivilegiosFRM::pulsarCelda);
    connect(m_rsUsuarios, &data::Recordset::moved, this, &PrivilegiosFRM::filaActualCambiada);

    m_command4 = boton(pagina, QStringLiteral("Command4"), QStringLiteral("Eliminar Usuario"),
                       common::twipsRect(7320, 4155, 2100, 405));

    connect(m_command2, &QPushButton::clicked, this, &PrivilegiosFRM::Command2_Click);
    connect(m_command3, &QPushButton::clicked, this, &PrivilegiosFRM::Command3_Click);
    connect(m_command4, &QPushButton::clicked, this, &PrivilegiosFRM::Command4_Click);
}

void PrivilegiosFRM::construirCrearUsuario(QWidget *pagina)
{
    auto *marco = new QGroupBox(QStringLiteral("Crear Nuevo Usuario"), pagina);
    marco->setObjectName(QStringLiteral("Frame1"));
    marco->setGeometry(common::twipsRect(120, 120, 9300, 4440));
    etiqueta(marco, QStringLiteral("Label1(4)"), QStringLiteral("Nombre Usuario"),
             common::twipsRect(360, 480, 2400, 285))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_nuevoUsuario
        = caja(marco, QStringLiteral("NuevoUsuario"), common::twipsRect(2880, 480, 3600, 285), false);
    etiqueta(marco, QStringLiteral("Label1(0)"), QStringLiteral("Contraseña"),
             common::twipsRect(360, 900, 2400, 285))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwd = caja(marco, QStringLiteral("pwd"), common::twipsRect(2880, 900, 3600, 285), true);
    etiqueta(marco, QStringLiteral("Label1(1)"), QStringLiteral("Repita la Contraseña"),
             common::twipsRect(360, 1320, 2400, 285))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwd2 = caja(marco, QStringLiteral("pwd2"), common::twipsRect(2880, 1320, 3600, 285), true);
    // The first colouring is done by hand because the event filter acts only on focus changes;
    // without it the boxes would keep the default colours until they were first left.
    for (QLineEdit *t : { m_nuevoUsuario, m_pwd, m_pwd2 }) {
        t->installEventFilter(this);
        Focus(t, kBlanco, kGris);
    }

    m_check1 = new QCheckBox(QStringLiteral("Se trata de un Administrador"), marco);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setGeometry(common::twipsRect(2880, 1740, 4200, 285));
    m_check1->setToolTip(
        QStringLiteral("Los administradores pueden entrar en las opciones especiales del programa"));

    m_crearUsuario = boton(marco, QStringLiteral("CrearUsuario"), QStringLiteral("Crear Usuario"),
                           common::twipsRect(2880, 2220, 2100, 420));
    connect(m_crearUsuario, &QPushButton::clicked, this, &PrivilegiosFRM::CrearUsuario_Click);

    auto *label3 = etiqueta(
        marco, QStringLiteral("Label3"),
        QStringLiteral(
            "Desde este formulario, podrá crear las cuentas de usuario que desee. Cada usuario dispondrá "
            "de un nombre y una contraseña y podrán entrar en la aplicación. Para poseer un control total "
            "de la aplicación marque la casilla 'Se trata de un Administrador'"),
        common::twipsRect(360, 2880, 8580, 1320));
    label3->setAlignment(Qt::AlignCenter);
    label3->setWordWrap(true);
    QPalette gris = label3->palette();
    gris.setColor(QPalette::WindowText, QColor(128, 128, 128));
    label3->setPalette(gris);
}

void PrivilegiosFRM::construirServidor(QWidget *pagina)
{
    m_web = new QTextBrowser(pagina);
    m_web->setObjectName(QStringLiteral("web"));
    m_web->setGeometry(common::twipsRect(120, 120, 9450, 4560));
    // A click on a link in the help page does not make the browser load its target.
    m_web->setOpenLinks(false);
    m_command1 = boton(pagina, QStringLiteral("Command1"),
                       QStringLiteral("Configurar el Servidor de Base de Datos PostgreSQL"),
                       common::twipsRect(120, 4800, 4800, 420));
    connect(m_command1, &QPushButton::clicked, this, &PrivilegiosFRM::Command1_Click);
}

data::RecordsetModel *PrivilegiosFRM::modeloUsuarios() const
{
    return m_modelo;
}

// --- Helpers ----------------------------------------------------------------------

void PrivilegiosFRM::Focus(QWidget *control1, int ColorFondo, int ColorLetra)
{
    common::ColorearControl(control1, ColorFondo, ColorLetra);
}

// Size in bytes, or -1 for a missing file or a folder. Since -1 lies below an upper limit, a
// caller that tests only for too large a file lets such a path through and has to catch it later,
// as Command2_Click does by decoding the picture.
qint64 PrivilegiosFRM::GetInfoF(const QString &Filepath)
{
    const QFileInfo info(Filepath);
    return info.isFile() ? info.size() : -1;
}

// Marks the box being typed in with white on blue and returns it to grey on white when it loses
// the focus. The event itself goes on to the box.
bool PrivilegiosFRM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nuevoUsuario || watched == m_pwd || watched == m_pwd2) {
        if (event->type() == QEvent::FocusIn)
            Focus(static_cast<QWidget *>(watched), kAzul, kBlanco);
        else if (event->type() == QEvent::FocusOut)
            Focus(static_cast<QWidget *>(watched), kBlanco, kGris);
    }
    return QWidget::eventFilter(watched, event);
}

void PrivilegiosFRM::CargarFondo()
{
    const QPixmap imagen = imagenInstalada(m_conexion.programa().LocalPath, Fondo);
    if (imagen.isNull())
        return;
    QPalette p = palette();
    // The plain colour is read before the brush is replaced, because afterwards the window role
    // holds the picture.
    const QColor liso = p.color(QPalette::Window);
    p.setBrush(QPalette::Window, imagen);
    setPalette(p);
    setAutoFillBackground(true);
    // The tabs keep a plain face: over the picture their captions would be
    // hard to read.
    for (QTabWidget *solapa : { m_solapa1, m_solapa2 }) {
        QPalette plano = solapa->tabBar()->palette();
        plano.setColor(QPalette::Window, liso);
        solapa->tabBar()->setPalette(plano);
    }
}

// Decides in one place which controls the session may use on the current row. It relies on
// m_tieneFoto, so callers update that first. For example, normal user 7 on row 7 may choose a
// photo, on row 9 may not, and can delete neither; an administrator may do both on either row.
void PrivilegiosFRM::AplicarAdministrador()
{
    const bool admin = m_sesion.isAdministrator();
    m_check1->setEnabled(admin);
    // Disabling a box does not untick it, so a tick left from before is removed as well.
    if (!admin)
        m_check1->setChecked(false);
    m_command4->setEnabled(admin && usuarioActual() != 0);
    // A normal user changes his own photo only.
    const qint64 actual = usuarioActual();
    const bool suyo = actual != 0 && (admin || (m_sesion.isSignedIn() && m_sesion.userId() == actual));
    m_command2->setEnabled(suyo);
    m_command3->setEnabled(suyo && m_tieneFoto);
}

void PrivilegiosFRM::mostrarImagen(const QString &ruta)
{
    mostrarImagenEn(m_foto, ruta);
    m_fotoMostrada = ruta;
}

// Id of the recordset's current row, or 0 without one. Every action below treats 0 as nothing to
// do.
qint64 PrivilegiosFRM::usuarioActual() const
{
    if (!m_rsUsuarios->hasCurrentRow())
        return 0;
    return m_rsUsuarios->valueAt(m_rsUsuarios->currentRow(), m_rsUsuarios->fieldIndex(u"idusuario"))
        .toLongLong();
}

// --- The users list --------------------------------------------------------------------

void PrivilegiosFRM::ConectarListaUsuarios()
{
    // The id is kept from before the reopening so that the same user can be made current again,
    // even if the row has moved to another place.
    const qint64 antes = usuarioActual();
    if (!m_rsUsuarios->open(m_conexion.ConexionPersistente(),
                            QStringLiteral("SELECT idusuario, usuario, imagen FROM usuarios"))) {
        common::showError(u"Usuarios", m_rsUsuarios->lastErrorText());
    } else {
        // Sorted here, so that every engine gives the same order.
        m_rsUsuarios->setSort(QStringLiteral("usuario"));
        // Runs after the sort, so the fallback is the first user by name. If user 5 was current
        // and has just been deleted, find fails and the first row is taken; the same happens on
        // the first opening, when antes is 0.
        if (antes == 0
            || !m_rsUsuarios->find(data::Recordset::fieldEquals(QStringLiteral("idusuario"), antes)))
            m_rsUsuarios->moveFirst();
    }
    // Called directly so that labels, photo and buttons are also refreshed when opening failed and
    // no move took place.
    filaActualCambiada();
}

// Brings the panel above the grid into line with the current row. An empty list is a normal case:
// it shows the unknown user with the default photo, and the buttons go off because usuarioActual
// gives 0.
void PrivilegiosFRM::filaActualCambiada()
{
    if (!m_rsUsuarios->hasCurrentRow()) {
        m_label2->setText(QStringLiteral("Usuario Desconocido"));
        m_label4->setText(OLogin::TipoNormal.toString());
        m_tieneFoto = false;
        mostrarImagen(m_sesion.fotoPorDefecto());
        AplicarAdministrador();
        return;
    }
    const int fila = m_rsUsuarios->currentRow();
    m_label2->setText(m_rsUsuarios->valueAt(fila, m_rsUsuarios->fieldIndex(u"usuario")).toString());
    const bool admin = m_rsUsuarios->valueAt(fila, m_rsUsuarios->fieldIndex(u"imagen")).toInt()
        == Usuarios::ImagenAdministrador;
    m_label4->setText(admin ? QStringLiteral("Usuario Administrador ") : QStringLiteral("Usuario Normal "));
    // Set before AplicarAdministrador, which enables the remove button by it. The default picture
    // is shown here because MostrarFotoUsuario leaves the picture untouched for a user without
    // one.
    m_tieneFoto = MostrarFotoUsuario(usuarioActual());
    if (!m_tieneFoto)
        mostrarImagen(m_sesion.fotoPorDefecto());
    AplicarAdministrador();
}

// Tells whether the user has a photo and shows it if so. An empty optional keeps the previous
// answer and picture; a result without a photo returns false and leaves it to the caller to show
// the default.
bool PrivilegiosFRM::MostrarFotoUsuario(qint64 idusuario)
{
    const std::optional<Usuarios::FotoUsuario> foto = m_usuarios->MostrarFotoUsuario(idusuario);
    if (!foto)
        return m_tieneFoto;
    if (foto->tieneFoto)
        mostrarImagen(foto->imagen);
    return foto->tieneFoto;
}

// Switches the type of the clicked row. The model's flags are the gate: a click by a normal user,
// or on the name column, ends here.
void PrivilegiosFRM::pulsarCelda(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != ColumnaTipo || !(m_modelo->flags(index) & Qt::ItemIsEditable))
        return;
    // Asked in the edit role and read as a number: ImagenAdministrador turns into ImagenNormal,
    // and any other value turns into ImagenAdministrador.
    const QVariant actual = m_modelo->data(index, Qt::EditRole);
    const int otro = actual.toInt() == Usuarios::ImagenAdministrador ? Usuarios::ImagenNormal
                                                                     : Usuarios::ImagenAdministrador;
    m_modelo->setData(index, otro, Qt::EditRole);
}

// Runs inside the model's setData, reached through its callback, so the list has already been
// reloaded when setData returns.
void PrivilegiosFRM::cambiarTipo(qint64 idusuario, bool administrador)
{
    m_usuarios->CambiarTipo(idusuario, administrador);
    // Whatever the outcome, the list shows what the database holds.
    ConectarListaUsuarios();
}

// --- Actions -------------------------------------------------------------------------------

void PrivilegiosFRM::CrearUsuario_Click()
{
    // The session's rights are asked again at the click and not inferred from the tick alone, so
    // an administrator account is requested only while the session is an administrator's.
    const Usuarios::Creacion r
        = m_usuarios->CrearUsuario(m_nuevoUsuario->text(), m_pwd->text(), m_pwd2->text(),
                                   m_check1->isChecked() && m_sesion.isAdministrator());
    // The passwords never stay in the boxes.
    m_pwd->clear();
    m_pwd2->clear();
    // Puts the focus where the correction is needed. Both passwords have to be typed again even
    // when only the name was missing, since they are cleared before this point. Only a created
    // user reloads the list.
    switch (r) {
    case Usuarios::Creacion::FaltaNombre:
        m_nuevoUsuario->setFocus();
        break;
    case Usuarios::Creacion::ContrasenasDistintas:
        m_pwd->setFocus();
        break;
    case Usuarios::Creacion::Creado:
        ConectarListaUsuarios();
        break;
    default:
        break;
    }
}

void PrivilegiosFRM::Command2_Click()
{
    // Taken before the file dialog opens, so the photo goes to the user who was current when the
    // button was pressed.
    const qint64 id = usuarioActual();
    if (!id)
        return;
    common::FileDialogRequest pedido;
    pedido.filter = QStringLiteral("Imágenes JPG/JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg");
    pedido.initialFolder = m_sesion.carpetaCache();
    const QString fichero = common::messages()->openFileName(pedido);
    if (fichero.isEmpty())
        return;
    // Only files below the size limit are decoded here. A larger one goes straight to GuardarFoto,
    // so it is never loaded as a picture in this method, and the result of that call decides what
    // happens next.
    if (GetInfoF(fichero) < Usuarios::TamanoMaximoFoto) {
        // A file that is no picture is refused before it is stored.
        QImageReader lector(fichero);
        // Decodes the whole picture and not just its header, so a file with a fitting extension
        // but other or damaged content gives a null image. A path that GetInfoF answered with -1
        // also ends here.
        const QImage imagen = lector.read();
        if (imagen.isNull()) {
            common::showErrorWithPrefix(u"La imagen no es válida: ", lector.errorString());
            return;
        }
    }
    if (m_usuarios->GuardarFoto(id, fichero) != Usuarios::Resultado::Hecho)
        return;
    // The photo is fetched again through Usuarios, not shown from the chosen file, so the window
    // displays what was stored. The remove button can then become available.
    m_tieneFoto = MostrarFotoUsuario(id);
    AplicarAdministrador();
}

void PrivilegiosFRM::Command3_Click()
{
    const qint64 id = usuarioActual();
    if (!id)
        return;
    // On any other result the photo and buttons stay as they are. After success the default
    // picture is set directly, with no new query.
    if (m_usuarios->QuitarFoto(id) != Usuarios::Resultado::Hecho)
        return;
    m_tieneFoto = false;
    mostrarImagen(m_sesion.fotoPorDefecto());
    AplicarAdministrador();
}

void PrivilegiosFRM::Command4_Click()
{
    const qint64 id = usuarioActual();
    if (!id)
        return;
    const Usuarios::Resultado r = m_usuarios->EliminarUsuario(id);
    // An error also reloads, because the list may no longer match the database. Other results
    // leave the list and its current row alone. After a deletion the old id is not found, so the
    // first user becomes current.
    if (r == Usuarios::Resultado::Hecho || r == Usuarios::Resultado::Error)
        ConectarListaUsuarios();
}

void PrivilegiosFRM::Command1_Click()
{
    // Halvex has no server control window; errors are ignored.
    try {
        const common::ProgramId programa = common::ProgramContext::current().program();
        // Written as a list of the programs that have the window, so any other program gets the
        // not-available message.
        if (programa != common::ProgramId::Merovane && programa != common::ProgramId::Quintara) {
            mostrarNoDisponible();
            return;
        }
        // The lost-connection handler is handed over at this moment, so setConexionPerdida has to
        // be called before the button is pressed.
        data::Servicio::mostrar(m_conexion, m_sesion, m_conexionPerdida, this);
    } catch (const std::exception &) { }
}

void PrivilegiosFRM::setConexionPerdida(std::function<void(const QString &)> manejador)
{
    m_conexionPerdida = std::move(manejador);
}

void PrivilegiosFRM::abrirAyudaServidor()
{
    const QString ruta = common::findInstalledFile(m_conexion.programa().LocalPath, AyudaServidor.toString());
    // The conversion is needed because setSource takes a URL: in a bare Windows path the drive
    // letter would be read as a scheme.
    m_web->setSource(QUrl::fromLocalFile(ruta));
}

// --- Showing and closing ----------------------------------------------------------------

bool PrivilegiosFRM::animar() const
{
    // The slides only cost time where nobody sees them.
    return QGuiApplication::platformName() != u"offscreen" && QGuiApplication::platformName() != u"minimal";
}

void PrivilegiosFRM::animacionMostrar(QWidget *padre)
{
    // The flags are passed along because setParent without them resets the window flags, which
    // would turn the window into a plain child inside its parent.
    if (padre && parentWidget() != padre)
        setParent(padre, windowFlags());
    using common::DefinicionesGenerales::CentrarFormulario;
    using common::DefinicionesGenerales::propietarioVisible;
    // Also taken when a slide is already running: the second call only brings the window forward,
    // and the loop of the first goes on to its end.
    if (!animar() || m_animando) {
        show();
        CentrarFormulario(this, propietarioVisible(this));
        raise();
        activateWindow();
        return;
    }
    // The window rests centred over its owner: the slide ends there.
    CentrarFormulario(this, propietarioVisible(this));
    const QPoint reposo = pos();
    QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    // QRect::bottom() is the last row inside the screen, so on a screen with rows 0 to 1079 this
    // gives 1080, the first one below it. The fixed 768 serves only when Qt reports no screen.
    const int fondo = pantalla ? pantalla->geometry().bottom() + 1 : 768;
    // processEvents in the loop can deliver another show request or a close. The flag sends both
    // down their direct path, without a second slide inside this one.
    m_animando = true;
    move(reposo.x(), fondo);
    show();
    raise();
    // Kept as a double because a step can be a fraction of a pixel; with whole numbers the first
    // small steps could be lost.
    double arriba = y();
    double paso = 0;
    // Steps of 4, 8, 12 ... twips up to the resting place.
    while (arriba > reposo.y() && isVisible()) {
        // The step grows by 4 twips a turn, so three turns cover 4 + 8 + 12 = 24 twips. std::max
        // stops the last step at the resting place, which also ends the loop.
        paso += common::twipsToPixels(4);
        arriba = std::max(arriba - paso, double(reposo.y()));
        move(reposo.x(), int(arriba));
        QCoreApplication::processEvents();
    }
    // A close during the slide hides the window and ends the loop early; it is then not moved any
    // more.
    if (isVisible())
        move(reposo);
    m_animando = false;
    activateWindow();
}

// Slides the window out first and only then lets the base class accept the close, since a hidden
// window could not be seen moving.
void PrivilegiosFRM::closeEvent(QCloseEvent *event)
{
    // A window that is hidden or still sliding closes at once. This also covers a second close
    // request that arrives through processEvents in the loop below.
    if (animar() && !m_animando && isVisible()) {
        QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
        const int fondo = pantalla ? pantalla->geometry().bottom() + 1 : 768;
        m_animando = true;
        double abajo = y();
        double paso = 0;
        // Steps of 16, 32, 48 ... twips down to the screen's bottom.
        while (abajo < fondo) {
            // Four times the growth used for showing: three turns cover 16 + 32 + 48 = 96 twips.
            // The last step may pass the screen's bottom, so no limit is applied.
            paso += common::twipsToPixels(16);
            abajo += paso;
            move(x(), int(abajo));
            QCoreApplication::processEvents();
        }
        m_animando = false;
    }
    QWidget::closeEvent(event);
    // Descargado goes out while the window still exists. Setting the flag first keeps the
    // destructor, and a close event nested in the slide, from raising it again.
    if (event->isAccepted() && !m_descargado) {
        m_descargado = true;
        Q_EMIT Descargado();
    }
}

} // namespace shell
