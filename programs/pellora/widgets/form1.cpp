/*
 * Shows the launcher panel and turns page, pointer and click events into one of two views: the
 * start page in its frame, or one program's picture. The constructor builds the child widgets,
 * mostly hidden, and connects their signals; Cargar then sends the page view to the start page and
 * loads the pictures, and MostrarEstadoProgramas reveals the program buttons. The views hinge on
 * m_confirmada, set once when the start page arrives with the expected title and read by the slots
 * to choose background, frame pieces and where a message goes. Several steps run pending events
 * midway, so slots can run inside other methods and state is set before those points. Starting a
 * program, the x button and closing the window all end in Descargar, which acts once.
 */
#include "programs/pellora/widgets/form1.h"

#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/procesos.h"
#include "common/vbmath.h"
#include "common/widgets/skinframework.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "controls/imagebutton/xelboton2.h"
#include "programs/pellora/contorno.h"
#include "programs/pellora/mantenimientoprogramas.h"
#include "programs/pellora/panel.h"
#include "programs/pellora/widgets/navegador.h"
#include "programs/pellora/widgets/regioncontorno.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QUrl>
#include <QWindow>

namespace pellora {

namespace {

// Holds the mover shared by all panels, created at first use. It starts as an empty function,
// which mousePressEvent takes as "use the window system's own move".
form1::MovimientoSistema &movimientoActual()
{
    static form1::MovimientoSistema movimiento;
    return movimiento;
}

// The window's icon: a small crest in the suite's blue.
QIcon iconoPanel()
{
    // Drawn in code, so the icon needs no picture from the installation folder.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath crest;
    crest.moveTo(16, 2);
    crest.cubicTo(22, 2, 28, 4, 29, 8);
    crest.cubicTo(31, 16, 27, 24, 16, 30);
    crest.cubicTo(5, 24, 1, 16, 3, 8);
    crest.cubicTo(4, 4, 10, 2, 16, 2);
    painter.fillPath(crest, QColor(0x1F, 0x4E, 0x8C));
    painter.setPen(QPen(QColor(0xD3, 0xDD, 0xEA), 2));
    painter.drawPath(crest);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 3, 32, 24), Qt::AlignCenter, QStringLiteral("P"));
    return QIcon(pixmap);
}

// Makes an opaque white strip owned by its parent. A plain child widget paints no background of
// its own, so autoFillBackground is needed for the white to cover what lies below. It is hidden
// explicitly, or it would appear together with the window.
QWidget *piezaBlanca(QWidget *parent, const QString &nombre)
{
    auto *pieza = new QWidget(parent);
    pieza->setObjectName(nombre);
    pieza->setAutoFillBackground(true);
    QPalette palette = pieza->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pieza->setPalette(palette);
    pieza->hide();
    return pieza;
}

} // namespace

// Swaps in the new mover and hands back the old one, so a caller can restore it later. Passing an
// empty function brings back the default move.
form1::MovimientoSistema form1::setMovimientoSistema(MovimientoSistema movimiento)
{
    MovimientoSistema anterior = movimientoActual();
    movimientoActual() = std::move(movimiento);
    return anterior;
}

QString form1::textoNoInstalado()
{
    return QStringLiteral("Este programa no se encuentra instalado en el ordenador");
}

QString form1::textoNoSePuedeIniciar(const QString &ruta)
{
    return QStringLiteral("No se puede iniciar el programa: no se encuentra «") + ruta + QStringLiteral("».");
}

// Keeps a reference to the panel, which must outlive this window. No pictures are loaded here
// except the icon drawn in code; the buttons get theirs from CargarImagenes and
// MostrarEstadoPrograma.
form1::form1(Panel &panel, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_panel(panel)
    , m_programas(std::make_unique<MantenimientoProgramas>(panel))
{
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(TituloPanel.toString());
    setWindowIcon(iconoPanel());
    // At 15 twips per pixel this is 1007 by 845 pixels.
    setFixedSize(rectanguloTwips(0, 0, 15105, 12675).size());

    // A relative LocalPath counts as no folder, as in rutaImagen and ajustePaginas, and reaches
    // the page view as an empty string.
    const QString carpeta = panel.programa.LocalPath;
    m_navegador = new Navegador(QDir::isAbsolutePath(carpeta) ? carpeta : QString(), this);
    m_navegador->setObjectName(QStringLiteral("navegador"));
    m_navegador->setGeometry(rectanguloTwips(NavegadorDisenoLeft, NavegadorDisenoTop, NavegadorDisenoWidth,
                                             NavegadorDisenoHeight));
    // Connected before Cargar calls Navigate, so the outcome of the first load finds its slots in
    // place.
    connect(m_navegador, &Navegador::NavigateComplete2, this, &form1::navegador_NavigateComplete2);
    connect(m_navegador, &Navegador::NavigateError, this, &form1::navegador_NavigateError);
    connect(m_navegador, &Navegador::EnlaceRechazado, this, &form1::navegador_EnlaceRechazado);

    // The two white strips and webizquierdo lie over the edges of the frame. At 15 twips per pixel
    // the frame spans x 237 to 742; this strip covers its top 2 pixels, the next one its left edge
    // from x 236 to 239, and webizquierdo its last 20 pixels, from 722.
    m_picture2[0] = piezaBlanca(this, QStringLiteral("Picture2(0)"));
    m_picture2[0]->setGeometry(rectanguloTwips(3555, 5145, 7275, 30));
    m_picture2[1] = piezaBlanca(this, QStringLiteral("Picture2(1)"));
    m_picture2[1]->setGeometry(rectanguloTwips(3540, 5145, 45, 4065));
    m_webizquierdo = new QLabel(this);
    m_webizquierdo->setObjectName(QStringLiteral("webizquierdo"));
    m_webizquierdo->setAutoFillBackground(true);
    m_webizquierdo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette blanco = m_webizquierdo->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    m_webizquierdo->setPalette(blanco);
    m_webizquierdo->setGeometry(rectanguloTwips(10830, 5145, 300, 4335));
    m_webizquierdo->hide();
    m_avisoPagina = new QLabel(this);
    m_avisoPagina->setObjectName(QStringLiteral("avisoPagina"));
    // The notice quotes titles and addresses that come from pages, so plain text keeps any markup
    // in them from being interpreted.
    m_avisoPagina->setTextFormat(Qt::PlainText);
    m_avisoPagina->setWordWrap(true);
    m_avisoPagina->setAlignment(Qt::AlignCenter);
    m_avisoPagina->setAutoFillBackground(true);
    m_avisoPagina->setPalette(blanco);
    m_avisoPagina->setMargin(12);
    m_avisoPagina->setGeometry(rectanguloTwips(MarcoLeft, MarcoTop, MarcoWidth, MarcoHeight));
    m_avisoPagina->hide();
    // The card's foot, as the start view's picture draws it.
    m_lineaPagina = new QLabel(this);
    m_lineaPagina->setObjectName(QStringLiteral("lineaPagina"));
    m_lineaPagina->setTextFormat(Qt::PlainText);
    m_lineaPagina->setAutoFillBackground(true);
    QPalette pie = m_lineaPagina->palette();
    pie.setColor(QPalette::Window, QColor(0xEB, 0xF0, 0xF7));
    pie.setColor(QPalette::WindowText, QColor(0x9A, 0x2A, 0x1E));
    m_lineaPagina->setPalette(pie);
    m_lineaPagina->setIndent(10);
    QFont letraPie = m_lineaPagina->font();
    letraPie.setPixelSize(11);
    m_lineaPagina->setFont(letraPie);
    // At 15 twips per pixel the line starts at y 615, one pixel below the frame, which ends at 343
    // + 271 = 614.
    m_lineaPagina->setGeometry(rectanguloTwips(3540, 9225, 7590, 240));
    m_lineaPagina->hide();

    const auto boton = [this](const QString &nombre, int left, int top) {
        auto *b = new imagebutton::XelBoton2(this);
        b->setObjectName(nombre);
        b->setGeometry(rectanguloTwips(left, top, 570, 900));
        return b;
    };
    // One left edge for each program button. This array, m_op and m_instalado hold four entries
    // each, so MaxProgramas must not exceed 4 unless all three grow with it.
    const int izquierdas[4] = { 3570, 5355, 7305, 9270 };
    for (int n = 0; n < MaxProgramas; ++n) {
        m_op[n] = boton(QStringLiteral("op(%1)").arg(n), izquierdas[n], 3135);
        m_op[n]->hide();
        // The index is captured by value, since the loop variable is gone by the time a signal
        // arrives.
        connect(m_op[n], &imagebutton::XelBoton2::MouseEnter, this, [this, n] { op_MouseEnter(n); });
        connect(m_op[n], &imagebutton::XelBoton2::Click, this, [this, n] { op_Click(n); });
    }
    m_menu = boton(QStringLiteral("menu"), 2685, 9480);
    m_menu->hide();
    // "Volver al panel" goes back when clicked: entering it would turn it
    // into the row of Sugerencias, Web and Ayuda under the pointer.
    connect(m_menu, &imagebutton::XelBoton2::Click, this, &form1::menu_Click);
    m_buzon = boton(QStringLiteral("buzon"), 4320, 9480);
    connect(m_buzon, &imagebutton::XelBoton2::Click, this, &form1::buzon_Click);
    m_web = boton(QStringLiteral("web"), 5790, 9480);
    connect(m_web, &imagebutton::XelBoton2::Click, this, &form1::web_Click);
    // The tip is filled in once, here, while web_Click reads the setting again at each click.
    const QString sitio = ajustePaginas(QStringLiteral("web"));
    m_web->setToolTip(sitio.isEmpty() ? TextoSinWeb.toString() : QStringLiteral("Ir a ") + sitio);
    m_ayuda = boton(QStringLiteral("ayuda"), 8655, 9480);
    connect(m_ayuda, &imagebutton::XelBoton2::Click, this, &form1::ayuda_Click);
    m_x = boton(QStringLiteral("x"), 11595, 9600);
    connect(m_x, &imagebutton::XelBoton2::Click, this, &form1::x_Click);
}

// Defined here because the header only declares MantenimientoProgramas, and unique_ptr needs the
// complete type to delete it.
form1::~form1() = default;

// An inch is 1440 twips, so 96 dots per inch give 15 twips per pixel and 120 give 12, before
// twipsPorPixelRedondeado rounds the result. Without a screen, or with a density of zero or less,
// it falls back to 15, which also avoids a division by zero.
double form1::twipsPorPixelX() const
{
    const QScreen *pantalla = screen();
    const double ppp = pantalla ? pantalla->logicalDotsPerInchX() : 96.0;
    return twipsPorPixelRedondeado(ppp > 0 ? 1440.0 / ppp : 15.0);
}

double form1::twipsPorPixelY() const
{
    const QScreen *pantalla = screen();
    const double ppp = pantalla ? pantalla->logicalDotsPerInchY() : 96.0;
    return twipsPorPixelRedondeado(ppp > 0 ? 1440.0 / ppp : 15.0);
}

// Each of the four values is rounded by itself, with halves going to the even number. At 12 twips
// per pixel a width of 570 is 47.5 and becomes 48, while a height of 30 is 2.5 and becomes 2.
// Edges that meet in twips can therefore end up a pixel apart.
QRect form1::rectanguloTwips(double left, double top, double width, double height) const
{
    const double tx = twipsPorPixelX();
    const double ty = twipsPorPixelY();
    const auto px = [](double v, double t) {
        return static_cast<int>(common::roundHalfEven(v / t));
    };
    return QRect(px(left, tx), px(top, ty), px(width, tx), px(height, ty));
}

// Adds the panel's picture extension to the bare name, so callers pass names such as "fondo0". The
// result is empty when the installation folder is not absolute, and callers must be ready for a
// picture that does not load.
QString form1::rutaImagen(const QString &nombre) const
{
    const QString carpeta = m_panel.programa.LocalPath;
    if (!QDir::isAbsolutePath(carpeta))
        return QString();
    return common::findInstalledFile(
        carpeta, QStringLiteral("datoslocales/mask/") + nombre + u'.' + m_panel.extensionImagenes);
}

QRegion form1::CrearRegionContorno() const
{
    return regionContorno(twipsPorPixelX(), twipsPorPixelY());
}

// Starts the page load before the pictures are in place; the result comes back through the
// navegador_ slots. Until the start page is confirmed the view stays at its design place, which
// the outline leaves out, so an unconfirmed page is not seen.
void form1::Cargar()
{
    m_navegador->hide();

    common::SkinFramework skin;
    skin.LoadSkin(m_panel.variables.DirectorioAPPDATA() + QStringLiteral("/xel/datoslocales/STYLES/LE5"),
                  QStringLiteral("Normalblue.ini"));
    skin.ApplyOptions = 0;
    skin.ApplyWindow(this);

    // Keeps the page view beneath its siblings, so the strips, webizquierdo and the notices can
    // cover it.
    m_navegador->lower();
    m_navegador->setGeometry(rectanguloTwips(NavegadorDisenoLeft, NavegadorDisenoTop, NavegadorDisenoWidth,
                                             NavegadorDisenoHeight));
    m_navegador->show();
    m_navegador->Navigate(m_panel.direccionInicio);

    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);

    // Where the window system draws no shape by itself, what lies outside the
    // outline must be see-through.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        setAttribute(Qt::WA_TranslucentBackground);
    // Computed after the window is placed, because the outline is scaled by the density of the
    // screen the window is on.
    setMask(CrearRegionContorno());
    update();

    CargarImagenes();
}

// Loads into a local pixmap first, so a failed load leaves the previous background and its name in
// m_fondoActual unchanged and still matching. Returns false in that case.
bool form1::ponerFondo(const QString &nombre)
{
    QPixmap picture;
    const QString ruta = rutaImagen(nombre);
    if (ruta.isEmpty() || !picture.load(ruta))
        return false;
    m_fondo = picture;
    m_fondoActual = nombre;
    update();
    return true;
}

// Gives a button its three looks from one base name: "web" leads to web_over, web_off and web_on.
// BotonNormal comes last, once the pictures are set.
void form1::prepararBoton(imagebutton::XelBoton2 *boton, const QString &nombre)
{
    boton->setBorde(false);
    boton->setImagen_over(rutaImagen(nombre + QStringLiteral("_over")));
    boton->setImagen_Normal(rutaImagen(nombre + QStringLiteral("_off")));
    boton->setImagen_down(rutaImagen(nombre + QStringLiteral("_on")));
    boton->BotonNormal();
}

void form1::CargarImagenes()
{
    // A start page confirmed while the window was being placed keeps its
    // background: the page view already sits in its frame.
    if (!ponerFondo(paginaConfirmada() ? QStringLiteral("fondo1") : QStringLiteral("fondo0")))
        return;
    prepararBoton(m_x, QStringLiteral("x"));
    prepararBoton(m_web, QStringLiteral("web"));
    QPixmap borde;
    const QString ruta = rutaImagen(QStringLiteral("webizquierdo"));
    if (ruta.isEmpty() || !borde.load(ruta))
        return;
    m_webizquierdo->setPixmap(borde);
    prepararBoton(m_buzon, QStringLiteral("buzon"));
    prepararBoton(m_ayuda, QStringLiteral("ayuda"));
    m_menu->setBorde(false);
    m_menu->hide();
    // Lets pending events run, paints among them, before the caller goes on.
    common::Xel::ProcesarEventos();
}

// An empty result means either that N is out of range or that MostrarEstadoPrograma has not yet
// looked this program up; false means it looked and found nothing installed.
std::optional<bool> form1::programaInstalado(int N) const
{
    if (N < 0 || N >= MaxProgramas)
        return std::nullopt;
    return m_instalado.at(N);
}

// Bounds the count to the buttons that exist, so a negative number gives 0. The first loop
// prepares all the pictures and the second shows the buttons, running events after each so that
// they appear one after another, already drawn.
void form1::MostrarEstadoProgramas()
{
    const int cuenta = qBound(0, m_panel.numeroProgramas, MaxProgramas);
    for (int n = 0; n < cuenta; ++n)
        MostrarEstadoPrograma(n);
    for (int n = 0; n < cuenta; ++n) {
        m_op[n]->show();
        common::Xel::ProcesarEventos();
    }
    if (cuenta == 0 && !m_panel.motivoSinBotones.isEmpty())
        common::msgBox(m_panel.motivoSinBotones, common::vbExclamation);
}

// Looks up sufijoini in section "op<N>" of the program list, ignoring case and outer spaces: "
// Quintara " for button 1 gives 2, while a missing or unknown name gives 1. It points the panel's
// shared variables object at the list file and leaves it so, which matters to later reads through
// that object.
int form1::imagenesDe(int N)
{
    m_panel.variables.FicheroINI = m_panel.ficheroLista();
    const QString prefijo
        = m_panel.variables.LeerClave(QStringLiteral("op") + QString::number(N), QStringLiteral("sufijoini"))
              .trimmed();
    static const QStringList programas { QStringLiteral("halvex"), QStringLiteral("merovane"),
                                         QStringLiteral("quintara") };
    const int indice = int(programas.indexOf(prefijo.toLower()));
    return indice >= 0 ? indice : N;
}

void form1::MostrarEstadoPrograma(int N)
{
    if (N < 0 || N >= MaxProgramas)
        return;
    // The lookup is made once per place and then remembered; calling this again redraws the button
    // but does not notice a later installation.
    if (!m_instalado[N])
        m_instalado[N] = !m_programas->FicheroVersionInstalada(static_cast<qint16>(N)).isEmpty();
    // Another program's button at this place: its pictures drawn for here.
    const int programa = imagenesDe(N);
    // Button 0 showing program 1 uses "op0_p1"; showing its own program it uses plain "op0".
    const QString nombre = QStringLiteral("op") + QString::number(N)
        + (programa == N ? QString() : QStringLiteral("_p") + QString::number(programa));
    imagebutton::XelBoton2 *boton = m_op[N];
    boton->setBorde(false);
    boton->setImagen_over(rutaImagen(nombre + QStringLiteral("_over")));
    // Only the resting picture tells the two states apart: "op0_off" when installed, "op0_off_ni"
    // when not. That is why prepararBoton is not used here.
    boton->setImagen_Normal(
        rutaImagen(nombre + (*m_instalado[N] ? QStringLiteral("_off") : QStringLiteral("_off_ni"))));
    boton->setImagen_down(rutaImagen(nombre + QStringLiteral("_on")));
    boton->BotonNormal();
}

bool form1::paginaConfirmada() const
{
    return m_confirmada;
}

// Writes the text even when the line may not be shown yet. While a program's view hides the page,
// the line stays hidden, and VistaPrograma(false) shows it later because its text is not empty.
void form1::decirEnLinea(const QString &texto)
{
    // One line: what does not fit ends in an ellipsis, the whole in the tip.
    m_lineaPagina->setToolTip(texto);
    // The 20 pixels taken off are the label's indent of 10 on the left and as much room on the
    // right.
    m_lineaPagina->setText(
        m_lineaPagina->fontMetrics().elidedText(texto, Qt::ElideRight, m_lineaPagina->width() - 20));
    m_lineaPagina->setVisible(m_confirmada && m_navegador->isVisible());
    m_lineaPagina->raise();
}

void form1::mostrarPiezasMarco(bool visibles)
{
    m_webizquierdo->setVisible(visibles);
    m_picture2[0]->setVisible(visibles);
    m_picture2[1]->setVisible(visibles);
}

// Switches the bottom row, except x, and the framed page on or off. The caption strip, the
// background and the notice are left to the callers, op_MouseEnter and menu_Click. Going back
// before the start page is confirmed leaves the page view hidden; navegador_NavigateComplete2
// shows it on confirmation.
void form1::VistaPrograma(bool activa)
{
    m_web->setVisible(!activa);
    m_ayuda->setVisible(!activa);
    m_buzon->setVisible(!activa);
    if (activa) {
        m_navegador->hide();
        m_picture2[0]->hide();
        m_picture2[1]->hide();
        m_webizquierdo->hide();
        m_lineaPagina->hide();
    } else if (paginaConfirmada()) {
        mostrarPiezasMarco(true);
        m_navegador->show();
        m_lineaPagina->setVisible(!m_lineaPagina->text().isEmpty());
        m_lineaPagina->raise();
    }
}

// Any finished page clears the foot's line. What follows depends on the title, compared exactly,
// capitals included: a wrong title before confirmation fills the notice, a different title
// afterwards changes nothing more, and the right title puts the page in its frame.
void form1::navegador_NavigateComplete2()
{
    m_lineaPagina->hide();
    m_lineaPagina->clear();
    if (!m_confirmada && m_navegador->LocationName() != TituloPaginaInicio) {
        // Only the suite's start page, titled so, is shown: the card says
        // which page came and why it is not.
        const QString titulo = m_navegador->LocationName();
        // Address and title are cut to 200 and 100 characters so that a long one cannot crowd out
        // the explanation.
        m_avisoPagina->setText(
            QStringLiteral("La página de inicio «") + m_navegador->LocationURL().left(200)
            + (titulo.isEmpty() ? QStringLiteral("» no se muestra: no tiene título")
                                : QStringLiteral("» no se muestra: su título es «") + titulo.left(100) + u'»')
            + QStringLiteral(", y el panel solo muestra la página de inicio titulada «Pellora».")
            + QStringLiteral("\n\nPuede elegir un programa en la fila superior."));
        // The strip being hidden means no program's view is open. Otherwise the text waits in the
        // label and menu_Click shows it. isHidden is asked rather than isVisible because it does
        // not depend on the window itself being on screen.
        m_avisoPagina->setVisible(m_menu->isHidden());
        m_avisoPagina->raise();
        return;
    }
    // A page of the start page's site titled otherwise: the frame stays as
    // it is.
    if (m_navegador->LocationName() != TituloPaginaInicio)
        return;
    // Set before events run below, so that a slot called from them already treats the page as
    // confirmed. Nothing sets it back to false.
    m_confirmada = true;
    m_avisoPagina->hide();
    m_avisoPagina->clear();
    // The view is hidden, moved and shown again with events run in between, so the move from its
    // design place to the frame is not seen.
    m_navegador->hide();
    common::Xel::ProcesarEventos();
    m_navegador->setGeometry(rectanguloTwips(MarcoLeft, MarcoTop, MarcoWidth, MarcoHeight));
    common::Xel::ProcesarEventos();
    ponerFondo(QStringLiteral("fondo1"));
    mostrarPiezasMarco(true);
    m_navegador->show();
    common::Xel::ProcesarEventos();
}

void form1::navegador_EnlaceRechazado(const QString &enlace, const QString &motivo)
{
    decirEnLinea(QStringLiteral("No se abre «") + enlace.left(120) + QStringLiteral("»: ") + motivo + u'.');
}

// Before confirmation the reason goes to the notice over the card, afterwards to the foot's line.
// An empty address means the list names no start page, so the message points to that setting
// instead of quoting an empty name.
void form1::navegador_NavigateError(const QString &direccion, const QString &motivo)
{
    if (paginaConfirmada()) {
        // A link's page that failed: the page shown stays, the line says why.
        decirEnLinea(motivo + u'.');
        return;
    }
    const QString pagina = direccion.trimmed().isEmpty()
        ? QStringLiteral("La lista de programas no indica la página de inicio ([General] url).")
        : QStringLiteral("No se ha podido mostrar la página de inicio «") + direccion.left(200)
            + QStringLiteral("»: ") + motivo + u'.';
    m_avisoPagina->setText(pagina + QStringLiteral("\n\nPuede elegir un programa en la fila superior."));
    m_avisoPagina->show();
    m_avisoPagina->raise();
}

// Opens the program's view with the pictures of the program the button stands for, not of its
// place: button 1 showing program 2 gets "menu2" and "op2_fondo". The strip is shown last, once
// its pictures and the background are set.
void form1::op_MouseEnter(int N)
{
    VistaPrograma(true);
    // One picture for the three looks: the strip stays readable under the
    // pointer and while pressed.
    const int imagenes = imagenesDe(N);
    m_avisoPagina->hide();
    const QString tira = rutaImagen(QStringLiteral("menu") + QString::number(imagenes));
    m_menu->setImagen_Normal(tira);
    m_menu->setImagen_over(tira);
    m_menu->setImagen_down(tira);
    m_menu->BotonNormal();
    ponerFondo(QStringLiteral("op%1_fondo").arg(imagenes));
    m_menu->show();
}

// Undoes op_MouseEnter. The background and frame depend on whether the start page was confirmed
// meanwhile; if not, the notice returns only when it has text. VistaPrograma(false) then brings
// back the bottom row and a confirmed page.
void form1::menu_Click()
{
    m_menu->hide();
    if (paginaConfirmada()) {
        ponerFondo(QStringLiteral("fondo1"));
        mostrarPiezasMarco(true);
    } else {
        ponerFondo(QStringLiteral("fondo0"));
        mostrarPiezasMarco(false);
        m_avisoPagina->setVisible(!m_avisoPagina->text().isEmpty());
    }
    VistaPrograma(false);
    common::Xel::ProcesarEventos();
}

// Asks for the program's location anew instead of using the remembered state, so a program
// installed while the panel was open can start even though its button still shows the other
// picture.
void form1::op_Click(int N)
{
    const UbicacionPrograma ubicacion = m_programas->Ubicacion(static_cast<qint16>(N));
    if (!ubicacion.instalado()) {
        common::msgBox(textoNoInstalado(), common::vbInformation | common::vbOKOnly);
        return;
    }
    // The program named by the data root's INI starts only as an executable
    // file of its folder; one that cannot start keeps the panel open.
    if (!common::iniciarProgramaEnCarpeta(ubicacion.carpeta, ubicacion.ejecutable)) {
        common::msgBox(textoNoSePuedeIniciar(ubicacion.ruta()), common::vbExclamation | common::vbOKOnly);
        return;
    }
    // Reached only after a successful start. The window is hidden and Descargado sent before
    // KillPrograma is called.
    Descargar();
    m_panel.programa.KillPrograma();
}

void form1::x_Click()
{
    Descargar();
    m_panel.programa.KillPrograma();
}

// Reads a key of the "pellora" section from the installation's settings, opened afresh at each
// call. An empty result stands for a blank or absent value as well as for a folder that is not
// absolute.
QString form1::ajustePaginas(const QString &clave) const
{
    const QString carpeta = m_panel.programa.LocalPath;
    if (!QDir::isAbsolutePath(carpeta))
        return QString();
    const common::InstallationSettings ajustes(carpeta);
    return ajustes.value(u"pellora", clave).trimmed();
}

void form1::abrirPagina(const QString &direccion, QStringView sinConfigurar)
{
    // Not set up in this installation: said so, as the updater says it.
    if (direccion.isEmpty()) {
        common::msgBox(sinConfigurar.toString(), common::vbInformation);
        return;
    }
    // Only http and https go on to openDocument, so the setting cannot open a local file or
    // another kind of link. An address written without its scheme is refused with the same
    // message.
    const QUrl url(direccion, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != u"https" && esquema != u"http")) {
        common::msgBox(TextoDireccionNoValida.toString(), common::vbExclamation);
        return;
    }
    common::openDocument(url.toString());
}

void form1::web_Click()
{
    abrirPagina(ajustePaginas(QStringLiteral("web")), TextoSinWeb);
}

void form1::buzon_Click()
{
    QString sitio = ajustePaginas(QStringLiteral("web"));
    // Trailing slashes are removed so that joining the path gives exactly one. An empty site stays
    // empty, so abrirPagina says it is not set up instead of receiving a bare "/sugerencias".
    while (sitio.endsWith(u'/'))
        sitio.chop(1);
    abrirPagina(sitio.isEmpty() ? QString() : sitio + QStringLiteral("/sugerencias"), TextoSinWeb);
}

void form1::ayuda_Click()
{
    abrirPagina(ajustePaginas(QStringLiteral("ayuda")), TextoSinAyuda);
}

// Can be reached twice, for instance when the window is closed while the x button's unload is
// still running events. The flag is set before the signal and those events, so Descargado is sent
// once.
void form1::Descargar()
{
    if (m_descargado)
        return;
    m_descargado = true;
    hide();
    Q_EMIT Descargado();
    common::Xel::ProcesarEventos();
}

// Stretches the picture to the window's size. Until a background has loaded, the window is filled
// with the blue of the icon's crest.
void form1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_fondo.isNull())
        painter.fillRect(rect(), QColor(0x1F, 0x4E, 0x8C));
    else
        painter.drawPixmap(rect(), m_fondo);
}

// A press that a child ignores is passed up to this window, so childAt is needed to tell it from a
// press on the background. Hidden children do not count. Without a native window yet there is
// nothing to move, and the press is just accepted.
void form1::mousePressEvent(QMouseEvent *event)
{
    // Any button on the window's own surface, not on a control, moves it.
    if (childAt(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    QWindow *ventana = windowHandle();
    if (!ventana)
        return;
    if (const MovimientoSistema &movimiento = movimientoActual())
        movimiento(ventana);
    else
        ventana->startSystemMove();
}

// Unloads like the x button but does not call KillPrograma; here the signal from Descargar is what
// tells the program.
void form1::closeEvent(QCloseEvent *event)
{
    Descargar();
    event->accept();
}

} // namespace pellora
