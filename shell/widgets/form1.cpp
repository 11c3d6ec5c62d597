/*
 * Builds the launcher window in code and answers its keys, clicks, session changes and connection
 * events. The constructor first creates the widgets, then loads the installed pictures into them,
 * then sets the version text and follows the session's signals; the later steps use labels made in
 * the first. Option buttons and function keys meet in SeleccionarOpcion with an option index,
 * while the menu bar sends command words. Events of the main database object arrive through the
 * connections made in setMiconexion, and the failures among them end in the connection-error strip
 * and a sign-out. Closing the window unloads the program's other windows first, and one that
 * refuses keeps this window open.
 */
#include "shell/widgets/form1.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/twips.h"
#include "controls/imagebutton/xelboton2.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/servicio.h"
#include "shell/arranque.h"
#include "shell/nodisponible.h"
#include "shell/ologin.h"
#include "shell/widgets/conexion.h"
#include "shell/widgets/controlesventana.h"
#include "shell/widgets/loginfrm.h"
#include "shell/widgets/privilegiosfrm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace shell {

namespace {

// The panel: its picture stretched over the whole window, white without one.
class Panel : public QWidget
{
public:
    using QWidget::QWidget;
    // Null until cargarImagenes sets it, and null again if the picture cannot be loaded;
    // paintEvent then paints white. The picture is scaled to the panel's size without keeping its
    // proportions.
    QPixmap fondo;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (fondo.isNull())
            painter.fillRect(rect(), Qt::white);
        else
            painter.drawPixmap(rect(), fondo);
    }
};

// The title band at the top of the panel.
class Cabecera : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The gradient runs from the left edge to the current width, so it is built anew on each paint
    // and follows a resize. The darker two-pixel rule at the bottom is painted last because the
    // band covers the whole rectangle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient banda(0, 0, width(), 0);
        banda.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
        banda.setColorAt(1, QColor(0x5B, 0x8F, 0xD0));
        painter.fillRect(rect(), banda);
        painter.fillRect(QRect(0, height() - 2, width(), 2), QColor(0x18, 0x3C, 0x6C));
    }
};

// Holds the one exit hook that all windows share. Being a static inside the function, it is built
// on first use and is ready however early setFinalizar or finalizarPrograma is called. The
// reference lets setFinalizar replace it in place.
Form1::Finalizar &finalizador()
{
    static Form1::Finalizar f = [](int codigo) {
        QCoreApplication::exit(codigo);
    };
    return f;
}

QString versionPrograma()
{
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

// The tips of merovane's and quintara's option buttons; option 4 has none.
const QStringList &tipsNuevasOpciones()
{
    // Indexed by option number and used twice in construirMenu, as the tool tip of a button and as
    // the caption under the row. The empty entry must stay, or the later texts would move to the
    // wrong button.
    static const QStringList tips {
        QStringLiteral("Acceso a Empresas e informes"),
        QStringLiteral("Repara la Base de Datos"),
        QStringLiteral("Compacta la base de Datos."),
        QStringLiteral("Realiza una Copia de Seguridad de los Datos."),
        QString(),
        QStringLiteral("Ayuda Web (Requiere un navegador web)"),
        QStringLiteral("Manual de Ayuda y Referencia (Requiere un visor de PDF)"),
    };
    return tips;
}

const QStringList &rotulosNuevasOpciones()
{
    // Same order and length as the tips, since one index reads both lists. The Alt keys here are
    // E, R, O, P, N, W and M; the menu bar and the other buttons of the window use different
    // letters, because Qt does not click a button whose shortcut is ambiguous.
    static const QStringList rotulos {
        QStringLiteral("&Empresas"), QStringLiteral("&Reparar"),  QStringLiteral("C&ompactar"),
        QStringLiteral("Co&pias"),   QStringLiteral("Opcio&nes"), QStringLiteral("Ayuda &Web"),
        QStringLiteral("&Manual"),
    };
    return rotulos;
}

// The picture sets of the three pictures (in the order of Form1::Imagen):
// the controls in the hidden frame and the installed files, normal, over,
// pressed.
const struct
{
    // Object name pattern of the hidden labels, with 0 to 2 put in for the state. Index 3 of the
    // first two names belongs to the visible pictures made in construirUsuario, so the names do
    // not clash.
    const char *nombre;
    // Start of the file name, to which cargarImagenes adds the state: "salir" with state 1 gives
    // "salir1.xel" in the folder \datoslocales\mask\prin.
    const char *fichero;
} kConjuntos[3] = {
    { "Usuarioimagen(%1)", "usuario" },
    { "ServidorBoton(%1)", "salir" },
    { "Image2(%1)", "sesion" },
};

// Appended to the style sheet of a container, from where it reaches every push button inside it. A
// button with a style sheet of its own, as in construirMenu, overrides just the properties it
// names.
const char *const kEstiloBoton = "QPushButton { background: #f3f6fa; border: 1px solid #c4d0df;"
                                 " border-radius: 6px; padding: 5px 12px; color: #1f3a60; }"
                                 "QPushButton:hover { background: #e4edf8; border-color: #5b8fd0; }"
                                 "QPushButton:pressed { background: #d3e0f1; }";

} // namespace

// The position in this list ties a word to its caption in construirMenu, so a new word needs a
// caption at the same index there. The words are kept in lower case because menu_FSCommand
// compares in lower case.
QStringList Form1::palabrasMenu()
{
    return { QStringLiteral("empresas"), QStringLiteral("reparar"), QStringLiteral("copia"),
             QStringLiteral("ayuda"), QStringLiteral("vennickupdate") };
}

// Returns a copy of the hook that was set, so a caller can put it back afterwards. An empty
// function restores the default exit instead of being stored, because calling an empty
// std::function throws.
Form1::Finalizar Form1::setFinalizar(Finalizar finalizar)
{
    Finalizar previo = finalizador();
    finalizador() = finalizar ? std::move(finalizar) : [](int codigo) {
        QCoreApplication::exit(codigo);
    };
    return previo;
}

void Form1::finalizarPrograma(int codigo)
{
    finalizador()(codigo);
}

Form1::Form1(common::ProgramContext &contexto, OLogin &sesion, data::XelCIA4 &almacen, QWidget *parent)
    : QMainWindow(parent)
    , m_contexto(contexto)
    , m_sesion(sesion)
    , m_almacen(almacen)
{
    setObjectName(QStringLiteral("Form1"));
    const ValoresPrograma &valores = valoresPrograma(contexto.program());
    setWindowTitle(valores.tituloPrincipal);
    // Must come before everything below: cargarImagenes, setVersion and mostrarSesion write to the
    // widgets through member pointers without testing them for null.
    construir();
    cargarImagenes();

    // One wording on every program, the same that the start-up sets:
    // "<program> Versión <major>.<minor>.<revision>".
    const QString prefijo
        = valores.prefijoVersion.isEmpty() ? QStringLiteral("Quintara Versión ") : valores.prefijoVersion;
    setVersion(prefijo + versionPrograma() + u'\n' + avisoFabricante());

    if (Conexion *conexion = Conexion::actual())
        setWindowIcon(conexion->icono());
    else
        setWindowIcon(Conexion::iconoPrograma(contexto.program()));

    // The panel follows the session: sign-in, sign-out, a changed photo.
    connect(&m_sesion, &OLogin::fotoCambiada, this, &Form1::mostrarFoto);
    // Connecting does not report the present state, so mostrarSesion is also called once by hand
    // below to fill the panel for a session that is already open or still empty.
    connect(&m_sesion, &OLogin::sesionCambiada, this, &Form1::mostrarSesion);
    mostrarSesion();
    // Position and size are set before the maximised state, so they serve as the geometry the
    // window returns to when the user restores it.
    move(0, 0);
    resize(1024, 700);
    setWindowState(Qt::WindowMaximized);
}

Form1::~Form1()
{
    // The workspace goes before the children, its window among them.
    descargarEmpresas();
}

// Halvex is the fallback: any program id other than Merovane and Quintara gets the six image
// buttons and no server window. A new program id would therefore behave as halvex until it is
// named here.
bool Form1::programaHalvex() const
{
    const common::ProgramId p = m_contexto.program();
    return p != common::ProgramId::Merovane && p != common::ProgramId::Quintara;
}

// --- Construction -------------------------------------------------------------------

void Form1::construir()
{
    // The object must really be a Panel although m_picture3 is a plain QWidget pointer, because
    // cargarImagenes casts it back with static_cast to reach its background.
    auto *panel = new Panel(this);
    panel->setObjectName(QStringLiteral("Picture3"));
    m_picture3 = panel;
    setCentralWidget(panel);

    m_peli = new QLabel(panel);
    m_peli->setObjectName(QStringLiteral("peli"));
    m_peli->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_peli->setScaledContents(false);
    // The label belongs to no layout and is stretched over the whole window by colocarFrame1.
    // Mouse events on it therefore have to pass through to what lies below.
    m_peli->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *principal = new QVBoxLayout(panel);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(construirCabecera(panel));

    auto *cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(36, 24, 36, 24);
    cuerpo->setSpacing(18);
    auto *filaUsuario = new QHBoxLayout;
    filaUsuario->addStretch(1);
    filaUsuario->addWidget(construirUsuario(panel));
    cuerpo->addLayout(filaUsuario);
    // Spare height is shared between this stretch and the one of weight 2 under the error strip,
    // so the menu sits above the middle: 300 spare pixels put 100 above it and 200 below. The
    // strip takes no room while it is hidden.
    cuerpo->addStretch(1);
    auto *filaMenu = new QHBoxLayout;
    filaMenu->addStretch(1);
    filaMenu->addWidget(construirMenu(panel));
    filaMenu->addStretch(1);
    cuerpo->addLayout(filaMenu);
    auto *filaError = new QHBoxLayout;
    filaError->addStretch(1);
    filaError->addWidget(construirErrorConexion(panel));
    filaError->addStretch(1);
    cuerpo->addLayout(filaError);
    cuerpo->addStretch(2);
    // Room for the version frame, which is placed by hand.
    cuerpo->addSpacing(56);
    principal->addLayout(cuerpo, 1);

    // Kept out of the layouts, since colocarFrame1 places it by hand from the window height and
    // hides it in a low window.
    m_frame1 = new QFrame(panel);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::NoFrame);
    auto *frameLayout = new QVBoxLayout(m_frame1);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_label2 = new QLabel(m_frame1);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setStyleSheet(QStringLiteral("color: #5a6778; font-size: 11px;"));
    frameLayout->addWidget(m_label2);

    construirImagenes(panel);
    // The window may be made smaller than its contents (the version frame's
    // rule works down to any height).
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // The stacking order is set last because each new child goes on top of its siblings. The
    // stretched picture must lie behind the controls, and the version frame above anything it
    // overlaps in a small window.
    m_peli->lower();
    m_frame1->raise();
}

QWidget *Form1::construirCabecera(QWidget *padre)
{
    auto *cabecera = new Cabecera(padre);
    cabecera->setObjectName(QStringLiteral("cabecera"));
    cabecera->setFixedHeight(76);
    auto *layout = new QVBoxLayout(cabecera);
    layout->setContentsMargins(36, 10, 36, 12);
    layout->setSpacing(0);
    // Shows only the part of the window title before the first " - ", so "Name - Detail" gives
    // "Name"; a title without that separator is shown whole.
    m_titulo = new QLabel(
        valoresPrograma(m_contexto.program()).tituloPrincipal.section(QStringLiteral(" - "), 0, 0).trimmed(),
        cabecera);
    m_titulo->setObjectName(QStringLiteral("titulo"));
    m_titulo->setStyleSheet(QStringLiteral("color: white; font-size: 24px; font-weight: bold;"));
    auto *marca = new QLabel(QStringLiteral("Vennick Kelvane"), cabecera);
    marca->setStyleSheet(QStringLiteral("color: #dbe7f6; font-size: 12px;"));
    layout->addWidget(m_titulo);
    layout->addWidget(marca);
    return cabecera;
}

QWidget *Form1::construirUsuario(QWidget *padre)
{
    auto *caja = new QFrame(padre);
    caja->setObjectName(QStringLiteral("cajaUsuario"));
    // The frame's rule is bound to its object name, so the border and rounding do not spread to
    // child labels, which are QFrames too.
    caja->setStyleSheet(QStringLiteral("QFrame#cajaUsuario { background: rgba(255,255,255,235);"
                                       " border: 1px solid #d3ddea; border-radius: 12px; }")
                        + QLatin1String(kEstiloBoton));
    auto *layout = new QVBoxLayout(caja);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(14);
    m_foto = new QLabel(caja);
    m_foto->setObjectName(QStringLiteral("Foto"));
    m_foto->setFixedSize(58, 68);
    m_foto->setScaledContents(true);
    m_foto->setStyleSheet(
        QStringLiteral("background: #eef2f7; border: 1px solid #c4d0df; border-radius: 4px;"));
    arriba->addWidget(m_foto);

    auto *datos = new QVBoxLayout;
    datos->setSpacing(4);
    m_labelUsuario = new QLabel(caja);
    m_labelUsuario->setObjectName(QStringLiteral("LabelUsuario"));
    m_labelUsuario->setStyleSheet(QStringLiteral("color: #1f3a60; font-size: 14px; font-weight: bold;"));
    m_label4 = new QLabel(caja);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setStyleSheet(QStringLiteral("color: #5a6778; font-size: 12px;"));
    datos->addWidget(m_labelUsuario);
    datos->addWidget(m_label4);
    auto *iconos = new QHBoxLayout;
    iconos->setSpacing(8);
    const struct
    {
        Imagen imagen;
        const char *nombre;
        const char *tip;
    } visibles[] = {
        { ImagenUsuario, "Usuarioimagen(3)", "Selecciona la Cuenta de Usuario." },
        { ImagenSesion, "Image3", "Cierra la Sesión del usuario" },
        { ImagenServidor, "ServidorBoton(3)", "Cierra la aplicación descargándola de memoria." },
    };
    // Each label is stored under its Imagen value and not under its place in the row, which shows
    // the session picture before the exit picture. All three entries must be filled, as
    // ResetearImagenes uses every one without a null test.
    for (const auto &v : visibles) {
        auto *imagen = new QLabel(caja);
        imagen->setObjectName(QString::fromLatin1(v.nombre));
        imagen->setToolTip(QString::fromUtf8(v.tip));
        imagen->setFixedSize(40, 40);
        // Without tracking, a label receives move events only while a mouse button is held, and
        // the "over" picture would never show.
        imagen->setMouseTracking(true);
        imagen->setCursor(Qt::PointingHandCursor);
        imagen->setProperty("estado", 0);
        // QLabel has no clicked signal, so presses, moves and releases are handled in eventFilter,
        // which recognises the label by its pointer in m_imagenes.
        imagen->installEventFilter(this);
        m_imagenes[v.imagen] = imagen;
        iconos->addWidget(imagen);
    }
    iconos->addStretch(1);
    datos->addLayout(iconos);
    arriba->addLayout(datos, 1);
    layout->addLayout(arriba);

    auto *botones = new QHBoxLayout;
    botones->setSpacing(8);
    m_command3 = new QPushButton(QStringLiteral("Crear &Usuarios"), caja);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command4 = new QPushButton(QStringLiteral("Configurar Servidor de &Datos"), caja);
    m_command4->setObjectName(QStringLiteral("Command4"));
    m_picture2 = new QLabel(caja);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    m_picture2->setFixedSize(32, 32);
    m_picture2->setScaledContents(true);
    botones->addWidget(m_command3);
    botones->addWidget(m_command4);
    botones->addWidget(m_picture2);
    botones->addStretch(1);
    layout->addLayout(botones);
    connect(m_command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(m_command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    caja->setMinimumWidth(340);
    return caja;
}

QWidget *Form1::construirMenu(QWidget *padre)
{
    // The menu is a label so that its pixmap can serve as the background of the buttons placed on
    // it. Only one set of buttons is made: m_op for halvex, or m_nuevasOpciones with m_rotulos for
    // the others. The unused lists stay empty, and the code that walks them then does nothing.
    m_menu = new QLabel(padre);
    m_menu->setObjectName(QStringLiteral("menu"));
    m_menu->setFixedSize(680, 190);
    m_menu->setStyleSheet(QLatin1String(kEstiloBoton));

    if (programaHalvex()) {
        // Six image buttons in a row, each with its key below it.
        for (int i = 0; i < 6; ++i) {
            auto *boton = new imagebutton::XelBoton2(m_menu);
            boton->setObjectName(QStringLiteral("op(%1)").arg(i));
            boton->setBorde(false);
            // Buttons 80 pixels wide stand 104 apart, leaving gaps of 24. The sixth starts at 40 +
            // 5 * 104 = 560 and ends at 640, which leaves the same 40-pixel margin on the right of
            // the 680-pixel menu as on the left.
            boton->setGeometry(40 + i * 104, 84, 80, 40);
            connect(boton, &imagebutton::XelBoton2::Click, this, [this, i] { SeleccionarOpcion(i); });
            m_op.append(boton);
            auto *tecla = new QLabel(QStringLiteral("F%1").arg(i + 1), m_menu);
            tecla->setAlignment(Qt::AlignCenter);
            tecla->setGeometry(40 + i * 104, 130, 80, 18);
            tecla->setStyleSheet(QStringLiteral("color: #8a96a6; font-size: 11px;"));
        }
        return m_menu;
    }

    auto *layout = new QVBoxLayout(m_menu);
    layout->setContentsMargins(34, 62, 34, 16);
    layout->setSpacing(4);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(6);
    for (int i = 0; i < 7; ++i) {
        auto *boton = new QPushButton(rotulosNuevasOpciones().at(i), m_menu);
        boton->setObjectName(QStringLiteral("NuevasOpciones(%1)").arg(i));
        boton->setToolTip(tipsNuevasOpciones().at(i));
        boton->setMinimumHeight(40);
        boton->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; }"));
        boton->setMouseTracking(true);
        // The filter catches the pointer entering or moving over a button and shows the caption
        // with the same index. That index is the button's place in m_nuevasOpciones, so buttons
        // and captions must be appended in the same order.
        boton->installEventFilter(this);
        connect(boton, &QPushButton::clicked, this, [this, i] { SeleccionarOpcion(i); });
        m_nuevasOpciones.append(boton);
        fila->addWidget(boton);
    }
    layout->addLayout(fila);

    // The captions of the buttons: one at a time, under the row.
    auto *rotulos = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        auto *rotulo = new QLabel(tipsNuevasOpciones().at(i), m_menu);
        rotulo->setObjectName(QStringLiteral("RotuloFlash(%1)").arg(i));
        rotulo->setAlignment(Qt::AlignCenter);
        rotulo->setStyleSheet(QStringLiteral("color: #1f4e8c; font-size: 12px;"));
        // All captions start hidden and mostrarRotulo shows one at a time. A hidden label takes no
        // room, so the visible one does not have to share the row with the other six.
        rotulo->hide();
        m_rotulos.append(rotulo);
        rotulos->addWidget(rotulo);
    }
    // An empty widget of fixed height keeps the caption row open while every caption is hidden, so
    // the menu bar below does not jump when the first one appears.
    auto *hueco = new QWidget(m_menu);
    hueco->setFixedHeight(22);
    rotulos->addWidget(hueco);
    layout->addLayout(rotulos);

    // The menu bar: each button sends its command word.
    auto *barra = new QHBoxLayout;
    barra->setSpacing(8);
    // Their Alt keys differ from those of the row above.
    const QStringList textos { QStringLiteral("Empre&sas"), QStringLiteral("Rep&arar"),
                               QStringLiteral("&Copia de seguridad"), QStringLiteral("A&yuda"),
                               QStringLiteral("&Vennick Update") };
    const QStringList palabras = palabrasMenu();
    barra->addStretch(1);
    for (int i = 0; i < palabras.size(); ++i) {
        auto *boton = new QPushButton(textos.at(i), m_menu);
        boton->setObjectName(QStringLiteral("menu(%1)").arg(palabras.at(i)));
        boton->setFlat(true);
        boton->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; color: #2f6fb5;"
                           " padding: 3px 8px; }"
                           "QPushButton:hover { color: #1f4e8c; text-decoration: underline; }"));
        // The lambda keeps its own copy of the word, because the local list is gone by the time
        // the button is clicked.
        const QString palabra = palabras.at(i);
        connect(boton, &QPushButton::clicked, this, [this, palabra] { menu_FSCommand(palabra); });
        barra->addWidget(boton);
    }
    barra->addStretch(1);
    layout->addLayout(barra);
    return m_menu;
}

QFrame *Form1::construirErrorConexion(QWidget *padre)
{
    m_errorConexion = new QFrame(padre);
    m_errorConexion->setObjectName(QStringLiteral("errorConexion"));
    m_errorConexion->setStyleSheet(QStringLiteral("QFrame#errorConexion { background: #fdecea;"
                                                  " border: 1px solid #e0a39c; border-radius: 10px; }")
                                   + QLatin1String(kEstiloBoton));
    auto *layout = new QHBoxLayout(m_errorConexion);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(16);
    auto *texto = new QLabel(QStringLiteral("Sin conexión con la base de datos"), m_errorConexion);
    texto->setStyleSheet(QStringLiteral("color: #8c2a1f; font-size: 13px; font-weight: bold;"));
    m_command5 = new QPushButton(QStringLiteral("Conec&tar Servidor"), m_errorConexion);
    m_command5->setObjectName(QStringLiteral("Command5"));
    layout->addWidget(texto);
    layout->addWidget(m_command5);
    connect(m_command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    // Starts hidden; Miconexion_ErrorConexion and mostrarSinConexion show it, and a working
    // connection or a sign-in through the dialog hides it again.
    m_errorConexion->hide();
    return m_errorConexion;
}

void Form1::construirImagenes(QWidget *padre)
{
    // The picture sets in their hidden frame: normal, over, pressed.
    auto *frame2 = new QFrame(padre);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->hide();
    // Makes nine labels, one for each picture and state. They get their pixmaps in cargarImagenes,
    // which finds them by the names given here.
    for (int imagen = 0; imagen < 3; ++imagen) {
        for (int i = 0; i < 3; ++i) {
            auto *conjunto = new QLabel(frame2);
            conjunto->setObjectName(QString::fromLatin1(kConjuntos[imagen].nombre).arg(i));
        }
    }
}

void Form1::cargarImagenes()
{
    const QString &carpeta = m_contexto.programa().LocalPath;
    static_cast<Panel *>(m_picture3)->fondo = imagenInstalada(carpeta, ImagenPanel);
    m_menu->setPixmap(imagenInstalada(carpeta, ImagenMenu));
    m_picture2->setPixmap(imagenInstalada(carpeta, ImagenRed));
    m_peli->setPixmap(imagenInstalada(carpeta, ImagenPeli));

    for (int imagen = 0; imagen < 3; ++imagen) {
        for (int i = 0; i < 3; ++i) {
            const QString fragmento = QStringLiteral("\\datoslocales\\mask\\prin\\%1%2.xel")
                                          .arg(QLatin1String(kConjuntos[imagen].fichero))
                                          .arg(i);
            // The pixmaps are kept in m_conjuntos as well as on the hidden labels; the visible
            // pictures are drawn from this array, indexed by picture and then by state.
            m_conjuntos[imagen][i] = imagenInstalada(carpeta, fragmento);
            if (auto *conjunto = findChild<QLabel *>(QString::fromLatin1(kConjuntos[imagen].nombre).arg(i)))
                conjunto->setPixmap(m_conjuntos[imagen][i]);
        }
    }
    // Can run only after the array is filled, since it copies state 0 of each set onto the visible
    // labels.
    ResetearImagenes();

    // The option buttons' pictures, when the bundle is installed (a missing
    // bundle leaves them blank, as every failure while loading).
    const QString bundle = common::joinPath(carpeta, QStringLiteral("dllrecursos.rcc"));
    if (!carpeta.isEmpty() && QFileInfo(bundle).isFile()) {
        for (imagebutton::XelBoton2 *boton : std::as_const(m_op)) {
            // The place in the row is noted before loading and set again afterwards, so the button
            // keeps its position whatever the loading does to its geometry.
            const QPoint sitio = boton->pos();
            boton->CargarRecursos(common::joinPath(carpeta, RecursosBotones.toString()), false,
                                  FondoBotones.toString());
            boton->BotonNormal();
            boton->move(sitio);
        }
    }
}

// --- Pictures and geometry ------------------------------------------------------------

void Form1::mostrarImagen(Imagen imagen, int estado)
{
    // The state must be 0, 1 or 2, as it indexes the array unchecked. It is also written to the
    // "estado" property, which lets the state be read without comparing pixmaps.
    QLabel *label = m_imagenes[imagen];
    label->setPixmap(m_conjuntos[imagen][estado]);
    label->setProperty("estado", estado);
}

void Form1::ResetearImagenes()
{
    for (int imagen = 0; imagen < 3; ++imagen)
        mostrarImagen(static_cast<Imagen>(imagen), 0);
}

// An empty file name stands for the session's default picture. The name actually used is
// remembered for fotoMostrada.
void Form1::mostrarFoto(const QString &fichero)
{
    m_fotoMostrada = fichero.isEmpty() ? m_sesion.fotoPorDefecto() : fichero;
    mostrarImagenEn(m_foto, m_fotoMostrada);
}

void Form1::mostrarRotulo(int indice)
{
    // Leaves early for an index out of range and for a caption already on show, so the stream of
    // move events over one button does not hide and show it again each time. isHidden reads the
    // label's own flag and so works even while the window itself is not visible.
    if (indice < 0 || indice >= m_rotulos.size() || !m_rotulos.at(indice)->isHidden())
        return;
    for (QLabel *rotulo : std::as_const(m_rotulos))
        rotulo->hide();
    m_rotulos.at(indice)->show();
}

void Form1::colocarFrame1()
{
    // The frame must take the size of its text first, because its height enters the position
    // below. At 15 twips to the pixel the margin of 600 twips is 40 pixels, so a frame 30 pixels
    // high in a window of 700 gets its top at 700 - 30 - 40 = 630.
    m_frame1->adjustSize();
    const double alto = common::pixelsToTwips(height());
    m_frame1->setVisible(alto >= AlturaMinimaFrame1);
    const int arriba = height() - m_frame1->height() - common::twipsToWholePixels(MargenInferiorFrame1);
    m_frame1->move(36, arriba);
    m_peli->setGeometry(0, 0, width(), height());
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    colocarFrame1();
}

void Form1::setVersion(const QString &texto)
{
    m_label2->setText(texto);
    // A new text can change the height of the frame, which hangs from the bottom edge, so it is
    // placed again.
    colocarFrame1();
}

QString Form1::version() const
{
    return m_label2->text();
}

void Form1::setModoEscritorio(bool escritorio)
{
    m_command4->setVisible(!escritorio);
    m_picture2->setVisible(!escritorio);
}

void Form1::mostrarSesion()
{
    if (!m_sesion.Logueado()) {
        m_labelUsuario->setText(TextoSinUsuario.toString());
        m_label4->clear();
        mostrarFoto(QString());
        return;
    }
    m_labelUsuario->setText(QStringLiteral("Usuario: ") + m_sesion.NombreUsuario);
    m_label4->setText(m_sesion.DameTipoUsuario());
    mostrarFoto(m_sesion.Foto);
}

// --- Events ---------------------------------------------------------------------------

void Form1::keyPressEvent(QKeyEvent *event)
{
    const int tecla = event->key();
    // Only the bare keys count, so combinations such as Alt+F4 go on to the base class. Qt numbers
    // the function keys consecutively, and the subtraction gives the option: F1 is 0 and F3 is 2.
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F7 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        SeleccionarOpcion(tecla - Qt::Key_F1);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ventanaEmpresas && event->type() == QEvent::Close) {
        // Whether the close is accepted shows once it has been handled.
        m_empresasCerrada = true;
        // The filter sees the close event before the window does, when it is still visible. The
        // queued call runs after the event has been handled: a window that accepted the close is
        // hidden by then and is unloaded, one that refused is still visible and stays. It also
        // avoids deleting the window in the middle of its own event.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (m_ventanaEmpresas && m_empresasCerrada && !m_ventanaEmpresas->isVisible())
                    descargarEmpresas();
            },
            Qt::QueuedConnection);
        return QMainWindow::eventFilter(watched, event);
    }
    for (int imagen = 0; imagen < 3; ++imagen) {
        if (watched != m_imagenes[imagen])
            continue;
        const auto cual = static_cast<Imagen>(imagen);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            mostrarImagen(cual, 2);
            return true;
        case QEvent::MouseMove:
            // While a button is held the pressed picture stays, so the move events of a drag do
            // not turn it back into the "over" one.
            if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
                if (cual != ImagenSesion)
                    ResetearImagenes();
                mostrarImagen(cual, 1);
            }
            return true;
        case QEvent::MouseButtonRelease: {
            const auto *raton = static_cast<QMouseEvent *>(event);
            // A click counts only when the left button is released inside the label. The position
            // is relative to the label, so a release at x = 50 on a 40-pixel picture does nothing,
            // and the user can cancel by dragging away.
            if (raton->button() == Qt::LeftButton
                && m_imagenes[imagen]->rect().contains(raton->position().toPoint())) {
                if (cual == ImagenUsuario)
                    Usuarioimagen_Click();
                else if (cual == ImagenSesion)
                    Image3_Click();
                else
                    ServidorBoton_Click();
            }
            return true;
        }
        default:
            return QMainWindow::eventFilter(watched, event);
        }
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        // For a watched object that is not a push button the cast gives null, which is not in the
        // list, so the index is -1 and nothing happens. The event goes on in either case, and the
        // button keeps its own hover effect.
        const int indice = m_nuevasOpciones.indexOf(qobject_cast<QPushButton *>(watched));
        if (indice >= 0)
            mostrarRotulo(indice);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The window manager's close asks as the power icon does; the program's
    // own closes (close(), the unload of every window) do not.
    if (event->spontaneous() && !salidaConfirmada()) {
        event->ignore();
        return;
    }
    // A window that stays (its save failed and the user chose to stay)
    // keeps the program open.
    if (!DescargarTodo()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool Form1::DescargarTodo()
{
    // The leading :: selects the free function of the namespace; inside the class the bare name
    // means this method and hides it.
    return ::shell::DescargarTodo(this);
}

void Form1::TimersApagar(bool apagar)
{
    Q_UNUSED(apagar);
}

// --- Session and connection -------------------------------------------------------------

void Form1::setMiconexion(data::OConexionBasedatos *conexion)
{
    // Only the connections made here are cut, through their stored handles, so other listeners of
    // the old object are not affected. Without this step a second call would leave the old object
    // reporting to this window, or deliver each event twice for the same object.
    for (const QMetaObject::Connection &c : std::as_const(m_conexiones))
        disconnect(c);
    m_conexiones.clear();
    // Null is allowed and detaches the window: the sign-in then does nothing, and the server
    // buttons answer with the "not available" message.
    m_miconexion = conexion;
    if (!conexion)
        return;
    m_conexiones << connect(conexion, &data::OConexionBasedatos::errorConexion, this,
                            [this](QString &texto) { Miconexion_ErrorConexion(texto); });
    m_conexiones << connect(conexion, &data::OConexionBasedatos::ConexionOK, this,
                            &Form1::Miconexion_ConexionOK);
    m_conexiones << connect(conexion, &data::OConexionBasedatos::IniciadoServidor, this,
                            [this](bool &correcto) { Miconexion_IniciadoServidor(correcto); });
}

void Form1::MostrarLogin()
{
    if (!m_miconexion)
        return;
    LoginFRM login(m_sesion, *m_miconexion, m_almacen, this);
    connect(&login, &LoginFRM::Logueado, this, &Form1::Login_Logueado);
    // With a session already open the dialog starts with its user name, and the automatic sign-in
    // box is ticked only for the value 1.
    if (m_sesion.Logueado()) {
        login.user()->setText(m_sesion.NombreUsuario);
        login.Automaticamente()->setChecked(m_sesion.AutoLogin == 1);
    }
    login.exec();
    // The session's own state decides here and not the result of the dialog, so cancelling does
    // not by itself end a session that is still signed in.
    if (m_sesion.Logueado())
        mostrarSesion();
    else
        m_sesion.LogOut();
    // A sign-in that failed because the database file is damaged would otherwise end without a
    // visible reason, so the error strip is shown.
    if (!m_sesion.Logueado() && baseDatosDanada())
        mostrarSinConexion();
}

void Form1::Login_Logueado()
{
    mostrarSesion();
    m_errorConexion->hide();
}

void Form1::Usuarioimagen_Click()
{
    MostrarLogin();
}

void Form1::Image3_Click()
{
    if (!m_sesion.Logueado()) {
        common::msgBox(QStringLiteral("No hay ninguna sesión abierta."), common::vbInformation);
        return;
    }
    if (common::msgBox(QStringLiteral("¿Estás seguro de querer cerrar la sesión?"),
                       common::vbYesNo + common::vbQuestion)
        != common::vbYes)
        return;
    // The panel is not refreshed here, since mostrarSesion is connected to the session's change
    // signal.
    m_sesion.LogOut();
}

void Form1::ServidorBoton_Click()
{
    if (salidaConfirmada())
        close();
}

bool Form1::salidaConfirmada()
{
    // Any answer other than Yes keeps the program open.
    return common::msgBox(QStringLiteral("¿Está seguro de salir del Programa?"),
                          common::vbYesNo + common::vbQuestion)
        == common::vbYes;
}

void Form1::Command3_Click()
{
    if (!puertaAcceso() || !m_miconexion)
        return;
    // m_privilegios is a QPointer and turns null by itself when the window is deleted. A window
    // that still exists is used again; otherwise a new one is made.
    auto *privilegios = qobject_cast<PrivilegiosFRM *>(m_privilegios.data());
    if (!privilegios) {
        privilegios = new PrivilegiosFRM(m_sesion, *m_miconexion);
        m_privilegios = privilegios;
    }
    // Lets a query that fails in the administration window take the same path as an error of the
    // main connection: error strip, sign-out and closing of the shared connection.
    privilegios->setConexionPerdida([this](const QString &texto) { Miconexion_ErrorConexion(texto); });
    privilegios->animacionMostrar(this);
}

void Form1::Command4_Click()
{
    TimersApagar(true);
    abrirServicio();
    TimersApagar(false);
}

void Form1::Command5_Click()
{
    TimersApagar(true);
    abrirServicio();
    TimersApagar(false);
}

void Form1::abrirServicio()
{
    // Halvex has no server control window. While one is shown (its stop
    // runs the connection-lost handler, which asks for it) nothing happens.
    if (programaHalvex() || !m_miconexion) {
        mostrarNoDisponible();
        return;
    }
    data::Servicio::mostrar(
        *m_miconexion, m_sesion, [this](const QString &texto) { Miconexion_ErrorConexion(texto); }, this);
}

void Form1::servicioServidor()
{
    // A connection error or a failed server start would open the
    // database-server window in merovane and quintara; halvex has none.
    if (!programaHalvex())
        Command5_Click();
}

void Form1::Miconexion_ErrorConexion(const QString &descr)
{
    Q_UNUSED(descr);
    servicioServidor();
    m_errorConexion->show();
    m_errorConexion->raise();
    // repaint draws at once instead of waiting for the event loop, so the strip and its button are
    // already on the screen while the sign-out and the closing of the connection run.
    m_errorConexion->repaint();
    m_command5->repaint();
    m_sesion.LogOut();
    m_foto->repaint();
    // The handler is public and other windows call it too, so it can run while no database object
    // is set.
    if (m_miconexion)
        m_miconexion->ConexionPersistenteCerrar();
    update();
}

void Form1::Miconexion_ConexionOK()
{
    m_errorConexion->hide();
}

bool Form1::baseDatosDanada() const
{
    // Looks at both the window's and the session's connection, as either may have met the damaged
    // file and either may be null. The casts give the two entries one common type, which a braced
    // list in a for loop needs.
    for (const data::OConexionBasedatos *conexion : { static_cast<const data::OConexionBasedatos *>(m_miconexion),
                                                      static_cast<const data::OConexionBasedatos *>(m_sesion.conexion()) })
        if (conexion && !conexion->FicheroDanado().isEmpty())
            return true;
    return false;
}

void Form1::mostrarSinConexion()
{
    // Unlike Miconexion_ErrorConexion, this neither opens the server window nor signs the user out
    // or closes the connection.
    m_errorConexion->show();
    m_errorConexion->raise();
}

void Form1::Miconexion_IniciadoServidor(bool Correcto)
{
    // A successful start needs no action here, because the strip is hidden by ConexionOK and not
    // by this event.
    if (!Correcto)
        servicioServidor();
}

} // namespace shell
