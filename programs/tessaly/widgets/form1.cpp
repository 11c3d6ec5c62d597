/*
 * Shows the connection files of one folder as icons beside a task pane, and makes, edits and
 * deletes them. The first show, or the focus coming back from another form, queues Activacion,
 * which lists the folder through LoadThumbnails and then handles the command line. An empty folder
 * may lead LoadThumbnails into CrearConexion, which lists again before it opens the editor. The
 * selection is copied into m_estado, which the deletion reads. One editor, made when first needed,
 * serves creation (modal) and editing (not modal). The store XelCIA1 is shared by these steps and
 * prepared again before use.
 */
#include "programs/tessaly/widgets/form1.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/vberror.h"
#include "common/widgets/skinframework.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/connectionfile.h"
#include "data/oconexionbasedatos.h"
#include "programs/tessaly/conexioneditor.h"
#include "programs/tessaly/listaconexiones.h"
#include "programs/tessaly/module1.h"
#include "programs/tessaly/widgets/nuevaconexion.h"
#include "programs/tessaly/widgets/tareas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tessaly {

namespace {

// What a list item keeps besides its caption.
constexpr int RolRuta = Qt::UserRole;
constexpr int RolClave = Qt::UserRole + 1;
// The name alone, since the caption can carry a second line with the program or the reason for an
// error.
constexpr int RolNombre = Qt::UserRole + 2;

// The task pane's items as the click tells them apart: by caption.
constexpr QStringView TareaOcultar = u"Ocultar Conexiones";
// The same task while the notice lies over the list.
constexpr QStringView TareaMostrar = u"Mostrar Conexiones";
// The click handler compares the caption it receives with these constants, so the pane must be
// filled from them and not from separate texts.
constexpr QStringView TareaCrear = u"Crear Conexión";
constexpr QStringView TareaEliminar = u"Eliminar Conexión";

// The folder of the window's pictures below the installation folder.
constexpr QStringView CarpetaImagenes = u"datoslocales/mask/tessaly/";

// The header band: its left end, its middle stretched to fill, its right
// end, painted behind the address line.
class BandaCabecera : public QFrame
{
public:
    using QFrame::QFrame;

    // Null until the window's constructor sets them. One missing picture is enough for the band to
    // fall back to the gradient.
    QPixmap Image3;
    QPixmap Image4;
    QPixmap Image5;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        if (Image3.isNull() || Image4.isNull() || Image5.isNull()) {
            QLinearGradient degradado(0, 0, 0, height());
            degradado.setColorAt(0, QColor(0x5B, 0x8F, 0xD0));
            degradado.setColorAt(1, QColor(0x1F, 0x4E, 0x8C));
            p.fillRect(rect(), degradado);
        } else {
            // The ends give way in a narrow band. With a width of 100 and ends of 80 and 90, the
            // left gets min(80, 50) = 50, the right min(90, 50) = 50 and the middle 0, so no part
            // gets a negative width.
            const int izquierda = std::min(Image3.width(), width() / 2);
            const int derecha = std::min(Image5.width(), width() - izquierda);
            p.drawPixmap(QRect(0, 0, izquierda, height()), Image3);
            p.drawPixmap(QRect(izquierda, 0, width() - izquierda - derecha, height()), Image4);
            p.drawPixmap(QRect(width() - derecha, 0, derecha, height()), Image5);
        }
        // The frame is drawn last, over the pictures.
        QFrame::paintEvent(event);
    }
};

// Message boxes, input boxes and the other standard dialogs are no windows of
// the program in the activation's sense: coming back from one lists nothing.
bool esDialogoEstandar(const QWidget *w)
{
    // The casts match derived classes too. The progress dialog is in the list because the wait for
    // a server shows one, and its closing must not list the folder again.
    return qobject_cast<const QMessageBox *>(w) || qobject_cast<const QInputDialog *>(w)
        || qobject_cast<const QFileDialog *>(w) || qobject_cast<const QProgressDialog *>(w)
        || qobject_cast<const QColorDialog *>(w) || qobject_cast<const QFontDialog *>(w)
        || qobject_cast<const QErrorMessage *>(w);
}

QWidget *widgetDe(const QWindow *ventana)
{
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    for (QWidget *w : ventanas) {
        // Matches by native handle. A window that belongs to no top-level widget gives null, which
        // esFormulario takes as a form.
        if (w->windowHandle() == ventana)
            return w;
    }
    return nullptr;
}

// A window of the program that counts as a form: not a popup, tooltip or
// standard dialog.
bool esFormulario(QWindow *ventana)
{
    if (!ventana)
        return false;
    const Qt::WindowType tipo = ventana->type();
    if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::Desktop || tipo == Qt::SplashScreen)
        return false;
    const QWidget *w = widgetDe(ventana);
    return !w || !esDialogoEstandar(w);
}

// The program's windows in the order they were first shown (a window never
// shown comes after them), for the unload from last to first.
QList<QPointer<QWidget>> ventanasAbiertas()
{
    const QWindowList orden = QGuiApplication::topLevelWindows();
    QList<QWidget *> ventanas;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType tipo = w->windowType();
        if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::Desktop)
            continue;
        // A widget without a native window has not been shown and is left out, except the editor,
        // which is to be closed even then.
        if (!w->isVisible() && !w->windowHandle() && !qobject_cast<nuevaConexion *>(w))
            continue;
        ventanas << w;
    }
    const auto posicion = [&orden](const QWidget *w) {
        // A widget without a place in the window list gets the list's size as its position: with
        // three windows they hold 0 to 2 and it gets 3, after them. The stable sort keeps such
        // widgets in their order among themselves.
        const qsizetype i = w->windowHandle() ? orden.indexOf(w->windowHandle()) : -1;
        return i < 0 ? orden.size() : i;
    };
    std::stable_sort(ventanas.begin(), ventanas.end(),
                     [&posicion](const QWidget *a, const QWidget *b) { return posicion(a) < posicion(b); });
    // Guarded pointers, as closing one window can destroy another that is still in the list.
    QList<QPointer<QWidget>> resultado;
    for (QWidget *w : ventanas)
        resultado << QPointer<QWidget>(w);
    return resultado;
}

} // namespace

// Builds the widgets and layouts first, then connects them, then loads settings, pictures and
// tasks. The folder is not listed here but at the first activation, once the window shows.
Form1::Form1(Module1 &modulo, common::InstallationSettings ajustes, QStringList argumentos, QWidget *parent)
    : QWidget(parent)
    , m_modulo(modulo)
    , m_ajustes(std::move(ajustes))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Titulo.toString());

    // The header band with the address line.
    auto *banda = new BandaCabecera(this);
    // Frame1 serves layout and sizes; the typed pointer is kept for the pictures set further down.
    Frame1 = banda;
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    direccion = new QLineEdit(Frame1);
    direccion->setObjectName(QStringLiteral("direccion"));
    direccion->setReadOnly(true);
    direccion->setFocusPolicy(Qt::ClickFocus);
    auto *cabecera = new QHBoxLayout(Frame1);
    cabecera->setContentsMargins(10, 8, 10, 8);
    cabecera->setSpacing(8);
    cabecera->addWidget(Image2);
    cabecera->addWidget(direccion, 1);

    vbalExplorerBarCtl1 = new Tareas(this);
    vbalExplorerBarCtl1->setObjectName(QStringLiteral("vbalExplorerBarCtl1"));
    vbalExplorerBarCtl1->setFixedWidth(264);
    // The height hint is ignored here, as for the list and the notice, so the window can be made
    // lower than their contents ask.
    vbalExplorerBarCtl1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

    Lista = new QListWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setViewMode(QListView::IconMode);
    Lista->setIconSize(QSize(48, 48));
    Lista->setGridSize(QSize(132, 96));
    // The icons stay in the grid and cannot be dragged about.
    Lista->setMovement(QListView::Static);
    Lista->setResizeMode(QListView::Adjust);
    Lista->setWordWrap(true);
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    // The notice panel, laid over the list.
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setFrameShape(QFrame::StyledPanel);
    Picture1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    QPalette blanco = Picture1->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    blanco.setColor(QPalette::WindowText, QColor(0x0B, 0x25, 0x45));
    Picture1->setPalette(blanco);
    Label2 = new QLabel(QStringLiteral("tessaly a Servidores de @nombreaplicacion@"), Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    QFont encabezado = Label2->font();
    encabezado.setBold(true);
    encabezado.setPointSizeF(encabezado.pointSizeF() * 1.5);
    Label2->setFont(encabezado);
    QPalette azul = Label2->palette();
    azul.setColor(QPalette::WindowText, QColor(0x1F, 0x4E, 0x8C));
    Label2->setPalette(azul);
    Label3 = new QLabel(TextoAviso.toString(), Picture1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);
    Acepto = new QPushButton(QStringLiteral("Acepto"), Picture1);
    Acepto->setObjectName(QStringLiteral("Acepto"));
    Acepto->setAutoDefault(false);
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    auto *aviso = new QGridLayout(Picture1);
    aviso->setContentsMargins(24, 20, 12, 12);
    aviso->setVerticalSpacing(14);
    aviso->addWidget(Label2, 0, 0, 1, 3);
    aviso->addWidget(Label3, 1, 0, 1, 3);
    aviso->addWidget(Acepto, 2, 1, Qt::AlignHCenter);
    // The empty row takes the spare height and so pushes the picture to the bottom. Columns 0 and
    // 2 stretch alike, which keeps the button in the middle.
    aviso->setRowStretch(3, 1);
    aviso->addWidget(Image1, 4, 2, Qt::AlignRight | Qt::AlignBottom);
    aviso->setColumnStretch(0, 1);
    aviso->setColumnStretch(2, 1);

    auto *pila = new QStackedLayout;
    // Both pages are shown at once instead of one at a time, so the notice can lie over the list
    // and mostrarAviso just shows or hides it.
    pila->setStackingMode(QStackedLayout::StackAll);
    pila->addWidget(Lista);
    pila->addWidget(Picture1);
    auto *cuerpo = new QHBoxLayout;
    cuerpo->setSpacing(6);
    cuerpo->addWidget(vbalExplorerBarCtl1);
    cuerpo->addLayout(pila, 1);
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(6, 6, 6, 6);
    todo->setSpacing(6);
    todo->addWidget(Frame1);
    todo->addLayout(cuerpo, 1);

    connect(Acepto, &QPushButton::clicked, this, &Form1::Acepto_Click);
    connect(Lista, &QListWidget::itemSelectionChanged, this, &Form1::Lista_ItemSelected);
    connect(Lista, &QListWidget::itemDoubleClicked, this, &Form1::Lista_ItemDblClick);
    connect(vbalExplorerBarCtl1, &Tareas::tareaPulsada, this, &Form1::vbalExplorerBarCtl1_ItemClick);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Form1::focoCambiado);

    // The load.
    common::SkinFramework SkinFramework1;
    SkinFramework1.LoadSkin(m_modulo.variables().DirectorioAPPDATA()
                                + QStringLiteral("/xel/datoslocales/STYLES/LE5"),
                            QStringLiteral("Normalblue.ini"));
    SkinFramework1.ApplyOptions = 0;
    SkinFramework1.ApplyWindow(this);
    // As long as this is set, listing an empty folder without an error makes a first connection.
    m_estado.CrearSiVacia = true;
    common::OMiPrograma &programa = m_modulo.programa();
    // Read before the notice's heading and construirTareas, which both put the name into their
    // texts.
    programa.NombreAplicacion
        = m_modulo.variables().LeerClave(QStringLiteral("config"), QStringLiteral("nombreaplicacionserver"));
    Label2->setText(encabezadoAviso(programa.NombreAplicacion));
    // Kept as one line and read at activation. An argument with a blank inside can no longer be
    // told from two, and the path ends at the blank.
    m_estado.LineaComandos = argumentos.join(u' ');
    data::ConnectionFile::prepareStore(XelCIA1, m_ajustes);
    m_modulo.LeerPermisos();
    resize(860, 560);
    // No lower than the address line and 400 twips; the rest squeezes.
    setMinimumHeight(direccion->sizeHint().height() + common::twipsToWholePixels(400));
    // The pane is 264 wide, so 464 leaves the list 200, spacing and margins included.
    setMinimumWidth(vbalExplorerBarCtl1->width() + 200);
    common::DefinicionesGenerales::CentrarFormulario(this);
    // The window's frame is known once it is shown: placed again then.
    common::DefinicionesGenerales::CentrarAlMostrar(this);

    banda->Image3 = imagen(QStringLiteral("cabeceraizquierda"));
    banda->Image4 = imagen(QStringLiteral("cabeceracentro"));
    banda->Image5 = imagen(QStringLiteral("cabeceraderecha"));
    // A missing middle picture has height 0; then the address line decides, with 16 for the
    // margins of 8 above and below.
    Frame1->setFixedHeight(std::max(banda->Image4.height(), direccion->sizeHint().height() + 16));
    // The address line leaves the name on the band's right end in view.
    if (!banda->Image5.isNull())
        cabecera->setContentsMargins(10, 8, std::max(10, int(banda->Image5.width()) - 36), 8);
    Image2->setPixmap(imagen(QStringLiteral("carpeta")));
    Image1->setPixmap(imagen(QStringLiteral("aviso")));
    // The tasks have to exist before mostrarAviso, which looks one of them up to change its
    // caption.
    construirTareas();
    mostrarAviso(true);
    direccion->setText(carpetaDatos() + u'/');
    common::Xel::ProcesarEventos();
}

Form1::~Form1()
{
    // The editor goes first: it refers to this window's Module2.
    delete m_editor;
}

void Form1::setReloj(std::function<QDateTime()> reloj)
{
    // An empty function brings back the system clock, since CrearFicheroConexion tests it before
    // the call.
    m_reloj = std::move(reloj);
}

QPixmap Form1::imagen(const QString &nombre) const
{
    // Without an absolute installation path, or when the file does not load, the result is a null
    // picture. The callers cope with it: the band paints a gradient and the tasks take a standard
    // arrow.
    const QString carpeta = m_modulo.programa().LocalPath;
    if (!QDir::isAbsolutePath(carpeta))
        return QPixmap();
    QPixmap picture;
    picture.load(common::findInstalledFile(carpeta, CarpetaImagenes + nombre + QStringLiteral(".png")));
    return picture;
}

void Form1::construirTareas()
{
    Tareas *barra = vbalExplorerBarCtl1;
    barra->setUpdatesEnabled(false);
    QPixmap tarea = imagen(QStringLiteral("tarea"));
    if (tarea.isNull())
        tarea = style()->standardIcon(QStyle::SP_ArrowRight).pixmap(16, 16);
    barra->agregarGrupo(QStringLiteral("Barra1"), QStringLiteral("Administrar Conexiones"),
                        ConsejoGrupoConexiones.toString(), imagen(QStringLiteral("grupoconexiones")), true);
    // "Ocultar" is the key mostrarAviso uses to find this task; its caption changes, the key does
    // not.
    barra->agregarTarea(QStringLiteral("Barra1"), QStringLiteral("Ocultar"), TareaOcultar.toString(),
                        ConsejoOcultar.toString(), tarea);
    barra->agregarTarea(QStringLiteral("Barra1"), QStringLiteral("NuevaConexion"), TareaCrear.toString(),
                        ConsejoCrear.toString(), tarea);
    barra->agregarTarea(QStringLiteral("Barra1"), QStringLiteral("EliminarConexion"),
                        TareaEliminar.toString(), ConsejoEliminar.toString(), tarea);
    const QString nombre = m_modulo.programa().NombreAplicacion;
    barra->agregarGrupo(QStringLiteral("Ayuda"), QStringLiteral("Ayuda"), consejoAyuda(nombre),
                        imagen(QStringLiteral("grupoayuda")));
    QFont verdana(QStringLiteral("Verdana"), 9);
    verdana.setBold(true);
    barra->agregarTexto(QStringLiteral("Ayuda"), QStringLiteral("Ayuda"), textoAyuda(nombre), verdana);
    barra->setUpdatesEnabled(true);
}

QString Form1::carpetaDatos() const
{
    // The folder as shown in the address line, even when carpetaConexiones gives none to work
    // with.
    return data::ConnectionFile::connectionsFolder(m_modulo.variables().DirectorioAPPDATA());
}

QString Form1::carpetaConexiones() const
{
    // Without the served program's installation (no app.ini, no INI) there
    // is no template either: nothing is listed or made.
    if (!QDir::isAbsolutePath(m_modulo.programa().LocalPath))
        return QString();
    return carpetaDatos();
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Just the first show made by the program counts.
    if (!m_mostrada && !event->spontaneous()) {
        m_mostrada = true;
        // Queued, so that the listing, which can open message boxes and the editor, starts after
        // this event has been handled.
        QMetaObject::invokeMethod(this, &Form1::Activacion, Qt::QueuedConnection);
    }
}

void Form1::focoCambiado(QWindow *ventana)
{
    // The old mark is read before it is replaced. Editor, then this window: the mark was true, and
    // an activation is queued. Editor, another application, then this window: the null window in
    // between cleared the mark, so nothing is listed.
    const bool deOtraVentana = m_focoEnOtraVentana;
    QWindow *propia = windowHandle();
    m_focoEnOtraVentana = ventana && ventana != propia && esFormulario(ventana);
    // Qt gives no window when the focus went to another application.
    if (m_mostrada && ventana && ventana == propia && deOtraVentana)
        QMetaObject::invokeMethod(this, &Form1::Activacion, Qt::QueuedConnection);
}

void Form1::Activacion()
{
    // While a modal window is up this window is not the active one.
    if (m_descargando || !isVisible() || QApplication::activeModalWidget())
        return;
    // The folder is read anew at each activation, so files added or removed meanwhile show up. The
    // command line comes after it and is kept until it has been attended.
    LoadThumbnails(carpetaConexiones(), PatronConexiones.toString());
    ProcesarLineaComandos();
}

// Returns how many files this listing found. An error is shown to the user after the entries that
// were read are in the list.
int Form1::LoadThumbnails(const QString &carpeta, const QString &patron)
{
    Lista->clear();
    // Events run here, so a queued activation can list the folder inside this call. The counter is
    // therefore reset after this line and not before it.
    common::Xel::ProcesarEventos();
    m_estado.NumeroConexiones = 0;
    ListadoConexiones listado;
    // An empty path skips the reading. The creation below then ends at once as well, because
    // CrearFicheroConexion stops on an empty folder path.
    if (!carpeta.isEmpty()) {
        try {
            data::ConnectionFile::prepareStore(XelCIA1, m_ajustes);
            listado = listarConexiones(XelCIA1, carpeta, patron);
        } catch (const common::VbError &e) {
            listado.error = e.number();
            listado.descripcion = e.description();
        } catch (...) {
            // Whatever is no VbError is reported under one fixed number with its own description,
            // so the user still gets a message.
            listado.error = common::VbError::InvalidProcedureCall;
            listado.descripcion = common::currentErrorDescription();
        }
    }
    // A listing run by the events above (an activation) has filled the list
    // already: this one replaces it.
    Lista->clear();
    const QIcon normal(imagen(QStringLiteral("conexion")));
    const QIcon sistema(imagen(QStringLiteral("conexionsistema")));
    for (const ConexionListada &conexion : std::as_const(listado.conexiones)) {
        // Below its name, the program whose database the connection names.
        const QString programa = data::ConnectionFile::programDisplayName(conexion.programa);
        // Below its name, the program; for a file that cannot be read, why.
        const QString debajo = !conexion.motivo.isEmpty() ? conexion.motivo : programa;
        // A file with sistemaN gets the ordinary icon, the others the system one. The second line
        // is added just when there is something to say: "Uno" alone, or "Uno" with "(...)" below
        // it.
        auto *item = new QListWidgetItem(conexion.sistemaN ? normal : sistema,
                                         debajo.isEmpty() ? conexion.nombre
                                                          : conexion.nombre + u'\n' + u'(' + debajo + u')');
        QString detalle = conexion.detalle;
        // The text added next begins with a full stop of its own, so "roto." becomes "roto" first
        // and does not end in two.
        while (detalle.endsWith(u'.'))
            detalle.chop(1);
        if (!conexion.motivo.isEmpty())
            item->setToolTip(detalle
                             + QStringLiteral(". Ábrala, escriba sus datos y pulse «Guardar»: se escribe de nuevo "
                                              "y la dañada se conserva a su lado."));
        else
            item->setToolTip(programa.isEmpty() ? conexion.nombre
                                                : conexion.nombre + QStringLiteral(" — base de datos de ") + programa);
        item->setData(RolNombre, conexion.nombre);
        item->setData(RolRuta, conexion.ruta);
        item->setData(RolClave, conexion.clave);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        Lista->addItem(item);
        ++m_estado.NumeroConexiones;
    }
    // Taken before CrearConexion, whose own listing changes the counter: an empty folder returns 0
    // even if a connection is made below.
    const int listados = int(listado.conexiones.size());
    if (listado.error != 0) {
        // Returning here keeps a folder that could not be read from being taken for an empty one
        // and given a new connection.
        common::msgBox(listado.textoError(), common::vbOKOnly, listado.tituloError());
        return listados;
    }
    if (m_estado.NumeroConexiones == 0 && m_estado.CrearSiVacia)
        CrearConexion();
    Lista->setVisible(true);
    Lista->setFocus();
    common::Xel::ProcesarEventos();
    return listados;
}

// Gives the file at ruta a name that no other listed connection has. It is called right after a
// creation, because files made from the same template start with the same name.
void Form1::nombreUnico(const QString &ruta)
{
    data::ConnectionFile::prepareStore(XelCIA1, m_ajustes);
    const ListadoConexiones listado = listarConexiones(XelCIA1, carpetaConexiones());
    QSet<QString> otros;
    QString nombre;
    for (const ConexionListada &c : listado.conexiones) {
        // The paths are compared as text, so ruta must be spelled as the listing spells it;
        // otherwise the name stays empty and nothing changes.
        if (c.ruta == ruta)
            nombre = c.nombre;
        else
            otros.insert(c.nombre);
    }
    if (nombre.isEmpty() || !otros.contains(nombre))
        return;
    QString unico;
    // With "Uno" and "Uno (2)" taken, n = 2 gives "Uno (2)", which is rejected, and n = 3 gives
    // "Uno (3)", which is kept.
    for (int n = 2; unico.isEmpty() || otros.contains(unico); ++n)
        unico = nombre + QStringLiteral(" (") + QString::number(n) + u')';
    data::ConnectionFile::prepareStore(XelCIA1, m_ajustes);
    if (XelCIA1.Abrir(ruta, 0) == data::XelCIA4::Abierto) {
        // Both keys get the new name, so they do not differ from each other.
        XelCIA1.Escribir(data::ConnectionFile::KeyNombre.toString(), unico);
        XelCIA1.Escribir(data::ConnectionFile::KeyNombreUltimaConexion.toString(), unico);
    }
    // Closed whether or not the file could be opened, as the next step uses the same store.
    XelCIA1.Cerrar();
}

// True means that m_ficheroCreado names a file to edit. m_creadoAhora tells whether this call made
// it or found it, which later decides whether it may be removed.
bool Form1::CrearFicheroConexion()
{
    m_ficheroCreado.clear();
    m_creadoAhora = false;
    const QString carpeta = carpetaConexiones();
    if (carpeta.isEmpty())
        return false;
    // The time is read once: the creation and the name worked out below must use the same second
    // to mean the same file.
    const QDateTime ahora = m_reloj ? m_reloj() : QDateTime::currentDateTime();
    const QString plantilla = plantillaConexion(m_modulo);
    data::ConnectionFile::prepareStore(XelCIA1, m_ajustes);
    const CreacionConexion creacion = crearFicheroConexion(XelCIA1, plantilla, carpeta, ahora);
    if (!creacion.mensaje.isEmpty()) {
        common::msgBox(creacion.mensaje, common::vbCritical);
        return false;
    }
    m_creadoAhora = creacion.creada;
    if (creacion.creada) {
        m_ficheroCreado = creacion.ruta;
        nombreUnico(creacion.ruta);
        return true;
    }
    // Made a moment ago, within the same second: that file is the new one.
    // It is never written over.
    const QString ruta = QDir::cleanPath(carpeta) + u'/' + data::ConnectionFile::newFileName(ahora);
    // Without the template an existing file is not offered either, so a missing template leads to
    // no new connection.
    if (QFileInfo(plantilla).isFile() && QFileInfo(ruta).isFile()) {
        m_ficheroCreado = ruta;
        return true;
    }
    return false;
}

nuevaConexion *Form1::instanciaEditor(bool *nuevo)
{
    // Answered before the editor is made: true means that this call makes it.
    if (nuevo)
        *nuevo = !m_editor;
    if (!m_editor) {
        m_editor = new nuevaConexion(m_modulo, m_module2, m_ajustes, this);
        m_editor->setConexionPerdida([this](const QString &) { Miconexion_errorConexion(); });
        // Collects the paths the editor reports as used; CrearConexion looks here before it
        // removes a file that was made for nothing.
        connect(m_editor, &nuevaConexion::conexionUsada, this, [this](const QString &ruta) { m_usadas.insert(ruta); });
        // As the window is made, its summary lies over everything.
        m_editor->mostrarResumen(true);
    }
    return m_editor;
}

void Form1::CrearConexion()
{
    // The first connection of an empty folder stays: without it every
    // activation would make one again.
    const bool primera = m_estado.NumeroConexiones == 0;
    if (!CrearFicheroConexion())
        return;
    // Copied, because the listing and the modal editor below run events, and another creation
    // during them would change both members.
    const QString ruta = m_ficheroCreado;
    const bool nueva = m_creadoAhora;
    mostrarAviso(false);
    // The new file is on disk by now, so this listing finds it and does not start another
    // creation.
    LoadThumbnails(carpetaConexiones(), PatronConexiones.toString());
    nuevaConexion *editor = instanciaEditor();
    editor->mostrarResumen(false);
    editor->AbrirConexion(ruta);
    // An editor open without being modal is shown again, modal now.
    if (editor->isVisible())
        editor->hide();
    // Returns when the editor has been closed; the decision about the file can be made only then.
    editor->exec();
    // Closed without a save: no second connection that nobody asked for.
    if (nueva && !primera && !m_descargando && !m_usadas.contains(ruta)) {
        // Reached for a file this call made, in a folder that already had connections, and which
        // the editor did not report as used. One found from the same second is kept, and so is
        // everything while the program is closing.
        QFile::remove(ruta);
        if (isVisible())
            LoadThumbnails(carpetaConexiones(), PatronConexiones.toString());
    }
}

void Form1::EditarConexion(const QString &fichero)
{
    mostrarAviso(false);
    nuevaConexion *editor = instanciaEditor();
    editor->AbrirConexion(fichero);
    // In front when it is shown; one hidden stays hidden.
    if (editor->resumenVisible())
        editor->mostrarResumen(true);
    // Shown without being modal, unlike in CrearConexion, so the list stays usable beside it.
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void Form1::ProcesarLineaComandos()
{
    // "editar@" with an existing file hides the summary, opens the file and clears the line.
    // "editar" alone is not attended: the line stays, and the next activation hides the summary
    // again.
    const PeticionLineaComandos peticion = interpretarLineaComandos(m_estado.LineaComandos);
    if (!peticion.ocultarResumen)
        return;
    // Makes the editor if there is none yet, even when no file will be opened.
    instanciaEditor()->mostrarResumen(false);
    if (!peticion.abrir.isEmpty())
        EditarConexion(peticion.abrir);
    if (peticion.atendida)
        m_estado.LineaComandos.clear();
}

void Form1::Lista_ItemSelected()
{
    // Emptying the list clears the selection but not m_estado: the last file chosen stays there,
    // and a deletion asked for afterwards still refers to it.
    const QList<QListWidgetItem *> seleccion = Lista->selectedItems();
    if (seleccion.isEmpty())
        return;
    const QListWidgetItem *item = seleccion.constFirst();
    m_estado.FicheroSeleccionado = item->data(RolRuta).toString();
    m_estado.NombreSeleccionado = item->data(RolNombre).toString();
    direccion->setText(m_estado.direccionSeleccion(carpetaDatos()));
}

void Form1::Lista_ItemDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    try {
        EditarConexion(item->data(RolRuta).toString());
    } catch (...) {
        common::showErrorWithPrefix(u"Error Lista_ItemDblClick: ", common::currentErrorDescription());
    }
}

void Form1::vbalExplorerBarCtl1_ItemClick(const QString &, const QString &texto)
{
    // The actions run from a signal, and an exception must not pass through Qt's event handling;
    // here it ends without a message.
    try {
        if (texto == TareaOcultar) {
            mostrarAviso(true);
        } else if (texto == TareaMostrar) {
            mostrarAviso(false);
            Lista->setFocus();
        } else if (texto == TareaCrear) {
            CrearConexion();
        } else if (texto == TareaEliminar) {
            EliminarConexion();
        }
    } catch (...) { }
}

void Form1::EliminarConexion()
{
    // Switched off before the listing below; otherwise deleting the last connection would make a
    // new one before the user is asked.
    m_estado.CrearSiVacia = false;
    if (common::msgBox(m_estado.preguntaEliminar(), common::vbYesNo + common::vbQuestion) != common::vbYes)
        return;
    // Nothing selected yet, or the file already gone: nothing more happens.
    if (!m_estado.eliminarSeleccionado())
        return;
    LoadThumbnails(carpetaConexiones(), PatronConexiones.toString());
    // The listing has just set the counter. Zero also results when the folder could not be read.
    if (m_estado.NumeroConexiones != 0)
        return;
    if (common::msgBox(EstadoLista::preguntaCrearStandar(), common::vbYesNo + common::vbQuestion)
        == common::vbYes) {
        CrearConexion();
        // Set again after the new connection exists, so a folder found empty later gets one
        // without a question. After a No it stays off, and the list may remain empty.
        m_estado.CrearSiVacia = true;
    } else {
        m_estado.CrearSiVacia = false;
    }
}

void Form1::mostrarAviso(bool visible)
{
    Picture1->setVisible(visible);
    if (visible)
        Picture1->raise();
    // The task says what it does now: hide the connections or bring them back.
    if (FilaTarea *tarea = vbalExplorerBarCtl1->tarea(QStringLiteral("Ocultar"))) {
        tarea->setText(visible ? TareaMostrar.toString() : TareaOcultar.toString());
        tarea->setToolTip(visible ? ConsejoMostrar.toString() : ConsejoOcultar.toString());
    }
}

void Form1::Acepto_Click()
{
    mostrarAviso(false);
    Lista->setFocus();
}

void Form1::Miconexion_errorConexion()
{
    try {
        // There may be no connection to close, and a failure while closing one already lost is of
        // no interest to the user.
        if (Miconexion)
            Miconexion->ConexionPersistenteCerrar();
    } catch (...) { }
}

void Form1::DescargarPrograma()
{
    if (m_descargando)
        return;
    // Set before the first window closes: closing moves the focus and ends modal loops, and
    // Activacion and CrearConexion test this mark so as not to list or remove files meanwhile. It
    // also stops a second call.
    m_descargando = true;
    const QList<QPointer<QWidget>> ventanas = ventanasAbiertas();
    for (qsizetype i = ventanas.size() - 1; i >= 0; --i) {
        // Null when closing a later window has already destroyed this one.
        QWidget *ventana = ventanas.at(i);
        if (!ventana)
            continue;
        try {
            // This window is hidden and not closed, as the call comes from its own closeEvent.
            if (ventana == this)
                hide();
            else
                ventana->close();
        } catch (...) { }
    }
    // The process ends without destructors: the derived store keys go now.
    data::XelCIA4::clearKeyCache();
    m_modulo.programa().KillPrograma();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing this window ends the whole program, whichever of its other windows are still open.
    DescargarPrograma();
    event->accept();
}

} // namespace tessaly
