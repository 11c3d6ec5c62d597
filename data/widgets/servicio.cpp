/*
 * Runs a modal window that diagnoses the database server and lets the user start it, stop it, or
 * show and hide its output. mostrar() allows one window at a time through s_abierta and blocks in
 * exec(). The first activation runs a diagnosis and the timer repeats it; both go through
 * diagnosticarFiltrado() to diagnosticar(), which reconnects, reads the state and updates the
 * controls. m_marcaTimer stops a tick from entering a running check, and the control's events are
 * off during each check. The start and stop buttons halt the timer while they work, so that no
 * check overwrites their messages.
 */
#include "data/widgets/servicio.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/sessioninfo.h"
#include "common/twips.h"
#include "common/widgets/ayudafrm.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/controlservidor.h"
#include "data/diagnosticoservidor.h"
#include "data/oconexionbasedatos.h"
#include "data/servidorlocal.h"
#include "data/widgets/serverlogviewer.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace data {

namespace {

// Set by mostrar() and cleared by the destructor; it points to a window living on the stack of
// mostrar(), so it is valid only while that call runs.
Servicio *s_abierta = nullptr;

using Codigo = OConexionBasedatos::CodigoEstadoServidor;

// The busy mark of a diagnosis in progress.
const QString kMarcaOcupado = QStringLiteral("Cancel");

// Eight dots turning round: an indeterminate busy mark, moving only while
// shown.
class IndicadorOcupado final : public QWidget
{
public:
    explicit IndicadorOcupado(QWidget *parent)
        : QWidget(parent)
        , m_paso(new QTimer(this))
    {
        // Eight steps of 90 ms make one full turn in 720 ms.
        m_paso->setInterval(90);
        connect(m_paso, &QTimer::timeout, this, [this] {
            m_fase = (m_fase + 1) % kPuntos;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_paso->start(); }
    void hideEvent(QHideEvent *) override { m_paso->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The dots lie in one row, with centres running from one radius after the left edge to one
        // radius before the right edge. At 96 by 26 pixels the radius is 5.2 and the centres run
        // from 5.2 to 90.8, about 12.2 apart.
        const qreal radio = height() / 5.0;
        const qreal paso = (width() - 2 * radio) / (kPuntos - 1);
        for (int i = 0; i < kPuntos; ++i) {
            // Steps from the lit dot to dot i, going right and wrapping round. Adding kPuntos
            // keeps the dividend positive: dot 0 in phase 7 gives (0 - 7 + 8) % 8 = 1.
            const int distancia = (i - m_fase + kPuntos) % kPuntos;
            QColor color(0x1F, 0x4E, 0x8C);
            // The lit dot is opaque and the dots behind it fade: distance 7, just left of it,
            // gives 200 - 40 = 160, then 120, then 80, and the rest stay at the floor of 50.
            color.setAlpha(distancia == 0 ? 255 : qMax(50, 200 - 40 * (kPuntos - distancia)));
            p.setBrush(color);
            p.drawEllipse(QPointF(radio + i * paso, height() / 2.0),
                          distancia == 0 ? radio * 1.2 : radio * 0.8,
                          distancia == 0 ? radio * 1.2 : radio * 0.8);
        }
    }

private:
    static constexpr int kPuntos = 8;
    QTimer *m_paso;
    int m_fase = 0;
};

QPushButton *boton(QWidget *padre, const QString &nombre, const QString &texto, const QRect &lugar,
                   const QString &ayuda = QString())
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setGeometry(lugar);
    b->setAutoDefault(false);
    if (!ayuda.isEmpty())
        b->setToolTip(ayuda);
    return b;
}

// Lays the widgets out left to right within `lugar`, each at least as wide
// as its size hint, the spare width shared equally; two pixels apart.
void repartirFila(const QList<QWidget *> &fila, const QRect &lugar)
{
    // The row must hold at least one widget, because the spare width is divided by its size.
    constexpr int Separacion = 2;
    QList<int> anchos;
    int total = Separacion * (int(fila.size()) - 1);
    for (QWidget *w : fila) {
        anchos << w->sizeHint().width();
        total += anchos.back();
    }
    // For a width of 400 and hints of 60, 80, 70 and 90, the total with three gaps is 306; the
    // spare 94 gives 23 to each widget and 2 pixels stay unused at the right. When the hints alone
    // are too wide the share is 0 and the row runs past the right edge.
    const int sobra = qMax(0, lugar.width() - total) / int(fila.size());
    int x = lugar.left();
    for (int i = 0; i < fila.size(); ++i) {
        // Buttons fill the height of the row; other widgets, such as the check box, keep their own
        // height and are centred.
        const int alto = qobject_cast<QPushButton *>(fila[i]) ? lugar.height() : fila[i]->sizeHint().height();
        fila[i]->setGeometry(x, lugar.top() + (lugar.height() - alto) / 2, anchos[i] + sobra, alto);
        x += anchos[i] + sobra + Separacion;
    }
}

// The console window of the server: one log viewer per server control,
// made at the first window that needs it.
void asegurarVisor(ServidorLocal *servidor)
{
    // The mark is a dynamic property of the server object, so it lasts from one Servicio window to
    // the next and ends with the server. A property never set reads as false.
    static const char *const kPropiedad = "vennick.servicio.visor";
    if (!servidor || servidor->property(kPropiedad).toBool())
        return;
    // The null parent makes the viewer independent of this dialog; it is deleted when the server
    // is destroyed.
    if (attachServerLogViewer(servidor, nullptr))
        servidor->setProperty(kPropiedad, true);
}

} // namespace

// A message service must already be in place, because the filter is built from the dereferenced
// common::messages(). The constructor leaves the window ready for its first activation: the
// pictures are loaded, the busy mark is on and m_cargadoPrimeraVez is set. The first check itself
// waits for the event loop.
Servicio::Servicio(ControlServidor &control, const common::SessionInfo &sesion,
                   ConexionPerdida conexionPerdida, QWidget *owner, Forma forma)
    : QDialog(owner,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                  | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_control(control)
    , m_sesion(sesion)
    , m_forma(forma)
    , m_conexionPerdida(std::move(conexionPerdida))
    , m_filtro(*common::messages())
{
    setObjectName(QStringLiteral("Servicio"));
    setModal(true);
    construir();
    asegurarVisor(m_control.servidorLocal());

    // Loading.
    if (m_control.MySQL()) {
        // With MySQL neither the start button nor the one that changes the window's height is
        // offered.
        m_command12->hide();
        m_command11->hide();
    }
    setWindowTitle(m_control.Access() ? QStringLiteral("Acceso a Datos de Escritorio Monopuesto")
                                      : QStringLiteral("Control Servidor de Base de Datos"));
    m_timer->stop();
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    m_cargadoPrimeraVez = true;
    cargarImagenes();
    mostrarOcupado(true);
    // The hold is set once for the life of the window, so it spans all the checks and not just
    // one.
    m_filtro.hold(common::MessageFilter::Mode::FirstOnly);
    m_timer->start();
}

Servicio::~Servicio()
{
    // Repeats what done() does, for a window destroyed without having passed through it.
    m_control.setEventos(true);
    if (s_abierta == this)
        s_abierta = nullptr;
}

// Returns false at once, without building anything, when a window is already open. Otherwise it
// returns true after the window has closed, whatever its result was.
bool Servicio::mostrar(ControlServidor &control, const common::SessionInfo &sesion,
                       ConexionPerdida conexionPerdida, QWidget *owner, Forma forma,
                       const Preparacion &preparar)
{
    if (s_abierta)
        return false;
    Servicio ventana(control, sesion, std::move(conexionPerdida), owner, forma);
    // Set before preparar() runs, so abierta() already gives this window there and a nested
    // mostrar() is refused.
    s_abierta = &ventana;
    if (preparar)
        preparar(ventana);
    ventana.exec();
    return true;
}

bool Servicio::mostrar(OConexionBasedatos &conexion, const common::SessionInfo &sesion,
                       ConexionPerdida conexionPerdida, QWidget *owner, Forma forma,
                       const Preparacion &preparar)
{
    if (s_abierta)
        return false;
    // The adapter lives in this frame, and the other overload returns only after the modal loop
    // has ended, so the window never outlives it. The test above avoids making an adapter for a
    // refused request.
    ControlServidorConexion control(conexion);
    return mostrar(control, sesion, std::move(conexionPerdida), owner, forma, preparar);
}

Servicio *Servicio::abierta()
{
    return s_abierta;
}

void Servicio::construir()
{
    setFixedSize(common::twipsToWholePixels(Ancho), common::twipsToWholePixels(Alto));
    // The window's small letter: its captions fit their twips places.
    QFont letra = font();
    // Set before the children are made: the caption widths and size hints measured below depend on
    // the font they inherit.
    letra.setPointSize(8);
    setFont(letra);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(common::twipsRect(1650, 780, 5520, 1065));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setWordWrap(true);
    m_label1->setAttribute(Qt::WA_TranslucentBackground);
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setMargin(4);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(9);
    m_label1->setFont(verdana);

    m_indicador = new QLabel(this);
    m_indicador->setObjectName(QStringLiteral("EjecutandoseImagen"));
    m_indicador->setGeometry(common::twipsRect(1155, 720, 300, 300));
    m_indicador->setScaledContents(true);
    m_indicador->hide();
    // Image1 and Image2 stay hidden. They only store the warning and running pictures that
    // ponerImagen() copies to the indicator.
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->hide();
    m_image2 = new QLabel(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->hide();

    m_shape1 = new QFrame(this);
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    m_shape1->setGeometry(common::twipsRect(3645, 1455, 1530, 420));
    m_shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: rgba(255, 255, 255, 170);"
                                           " border: 1px solid #5b8fd0; border-radius: 8px; }"));
    m_fiu = new IndicadorOcupado(this);
    m_fiu->setObjectName(QStringLiteral("fiu"));
    m_fiu->setGeometry(common::twipsRect(3690, 1470, 1440, 390));
    m_shape1->hide();
    m_fiu->hide();

    m_command6 = boton(this, QStringLiteral("Command6"), QString(), common::twipsRect(1035, 1905, 4155, 510));
    m_command6->hide();
    m_command11 = boton(this, QStringLiteral("Command11"), QStringLiteral("Iniciar Servidor"),
                        common::twipsRect(5205, 1905, 870, 510),
                        QStringLiteral("Inicia el Servidor de Base de Datos PostgreSQL"));
    m_command12 = boton(this, QStringLiteral("Command12"), QStringLiteral("Opciones Avanzadas"),
                        common::twipsRect(6090, 1905, 1110, 510));
    m_ver = new QCheckBox(QStringLiteral("Ver"), this);
    m_ver->setObjectName(QStringLiteral("ver"));
    m_ver->setGeometry(common::twipsRect(1290, 2745, 570, 240));
    m_ver->setToolTip(QStringLiteral("Muestra el Servidor al arrancar"));
    // The places given to the controls of the lower row are provisional: their widths decide below
    // whether a caption breaks in two, and repartirFila() then sets the final geometry.
    m_command10 = boton(this, QStringLiteral("Command10"), QStringLiteral("Parar Servidor"),
                        common::twipsRect(1965, 2595, 915, 510),
                        QStringLiteral("Detiene el servidor de Base de Datos PostgreSQL"));
    m_command7
        = boton(this, QStringLiteral("Command7"), QStringLiteral("Mostrar Servidor"),
                common::twipsRect(2910, 2595, 975, 510),
                QStringLiteral("Muestra la ventana de salida del servidor de Base de datos PostgreSQL"));
    m_command8
        = boton(this, QStringLiteral("Command8"), QStringLiteral("Ocultar Servidor"),
                common::twipsRect(3915, 2595, 825, 510),
                QStringLiteral("Ocultar la ventana de salida del servidor de Base de datos PostgreSQL"));
    m_cerrarPrograma = boton(this, QStringLiteral("CerrarPrograma"), QStringLiteral("Cerrar Programa "),
                             common::twipsRect(6240, 2580, 945, 525));
    // With other forms there is no such button, so the code below tests the pointer before using
    // it.
    if (m_forma == Forma::Tessaly)
        m_command9 = boton(this, QStringLiteral("Command9"), QStringLiteral("Crear Base de Datos"),
                           common::twipsRect(4770, 2595, 1440, 510));
    // The narrow buttons show their two words on two lines.
    for (QPushButton *b :
         { m_command11, m_command12, m_command10, m_command7, m_command8, m_cerrarPrograma, m_command9 }) {
        if (!b)
            continue;
        // The first space becomes a line break when the caption does not fit in the button less 8
        // pixels, as in "Parar" over "Servidor". This must come before repartirFila(), since the
        // size hints follow the broken caption.
        if (b->fontMetrics().horizontalAdvance(b->text()) > b->width() - 8)
            b->setText(b->text().replace(b->text().indexOf(u' '), 1, u'\n'));
    }
    // The lower row: each control as wide as its caption needs, the spare
    // width shared out, so that no caption is cut.
    QList<QWidget *> fila { m_ver, m_command10, m_command7, m_command8 };
    if (m_command9)
        fila << m_command9;
    fila << m_cerrarPrograma;
    repartirFila(fila, common::twipsRect(330, 2580, 7185 - 330, 525));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(IntervaloMs);

    connect(m_timer, &QTimer::timeout, this, &Servicio::Timer1_Timer);
    connect(m_command6, &QPushButton::clicked, this, &Servicio::Command6_Click);
    connect(m_command11, &QPushButton::clicked, this, &Servicio::Command11_Click);
    connect(m_command12, &QPushButton::clicked, this, &Servicio::Command12_Click);
    connect(m_command10, &QPushButton::clicked, this, &Servicio::Command10_Click);
    connect(m_command7, &QPushButton::clicked, this, &Servicio::Command7_Click);
    connect(m_command8, &QPushButton::clicked, this, &Servicio::Command8_Click);
    connect(m_cerrarPrograma, &QPushButton::clicked, this, &Servicio::CerrarPrograma_Click);
}

void Servicio::cargarImagenes()
{
    // A missing picture leaves its place empty.
    const QString raiz = m_control.LocalPath();
    // The program's LocalPath is the root for all three pictures. They must be loaded before the
    // first diagnosis, because ponerImagen() copies whatever the two hidden labels hold at that
    // moment.
    m_fondo = QPixmap(common::findInstalledFile(raiz, Fondo.toString()));
    m_image2->setPixmap(QPixmap(common::findInstalledFile(raiz, ImagenEjecutando.toString())));
    m_image1->setPixmap(QPixmap(common::findInstalledFile(raiz, ImagenAviso.toString())));
    update();
}

void Servicio::paintEvent(QPaintEvent *event)
{
    // A null background falls back to the normal dialog painting; otherwise the picture is drawn
    // unscaled from the top-left corner.
    if (m_fondo.isNull()) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_fondo);
}

bool Servicio::event(QEvent *event)
{
    // The base class handles the activation first, since Form_Activate() may run a whole diagnosis
    // before it returns.
    const bool resultado = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return resultado;
}

// Accepting and rejecting the dialog both end here. The timer stops first so that no further tick
// starts a check on a closed window, and the control gets its events back.
void Servicio::done(int resultado)
{
    m_timer->stop();
    m_control.setEventos(true);
    QDialog::done(resultado);
}

common::AyudaFRM *Servicio::ayuda() const
{
    // Null when no help window is open: the window deletes itself on closing and the guarded
    // pointer then clears.
    return m_ayuda.data();
}

void Servicio::PonerArriba()
{
    raise();
}

// --- Diagnosis ------------------------------------------------------------------------

void Servicio::Form_Activate()
{
    PonerArriba();
    // With the periodic check stopped no tick would replace the waiting
    // sentence: the diagnosis shown stays.
    if (m_cargadoPrimeraVez || m_timer->isActive())
        m_label1->setText(QStringLiteral("Intentando conectar con el servidor '")
                          + m_control.BaseDatos_Servidor()
                          + QStringLiteral("' para comprobar su estado. Por favor, espere"));
    common::Xel::ProcesarEventos();
    // Later activations only renew the sentence; the next tick of the timer replaces it with a
    // result.
    if (!m_cargadoPrimeraVez)
        return;
    // Cleared before the check, so that another activation arriving meanwhile does not start a
    // second one.
    m_cargadoPrimeraVez = false;
    m_control.setEventos(false);
    // A timer tick delivered while this check is running sees the mark and returns at once.
    m_marcaTimer = kMarcaOcupado;
    diagnosticarFiltrado();
    m_marcaTimer.clear();
    m_control.setEventos(true);
}

void Servicio::Timer1_Timer()
{
    // A tick that finds a check in progress is dropped, not queued; the next interval tries again.
    if (m_marcaTimer == kMarcaOcupado)
        return;
    m_marcaTimer = kMarcaOcupado;
    m_control.setEventos(false);
    diagnosticarFiltrado();
    m_control.setEventos(true);
    m_marcaTimer.clear();
}

// Swaps the program-wide message service for the filter during the check. diagnosticar() catches
// standard exceptions itself, which lets the last line put the previous service back after a
// failed check too.
void Servicio::diagnosticarFiltrado()
{
    // The database object's failure box of a repeated check shows once.
    common::MessageService *previo = common::setMessageService(&m_filtro);
    diagnosticar();
    common::setMessageService(previo);
}

// Works in two stages: reconnect and find out whether the server runs, then apply the result of
// DiagnosticoServidor(). On the server computer the process check and the connection state are
// combined; a client only tries the connection, with its own waiting time, and passes corre as
// false.
void Servicio::diagnosticar()
{
    try {
        const bool soyServidor = m_control.SoyServidor();
        bool corre = false;
        if (soyServidor) {
            ponerImagen(false);
            corre = m_control.ServidorBaseDatos_Iniciado();
            m_control.ConexionPersistenteCerrar();
            m_control.ConexionPersistenteCrear(TiempoEsperaDiagnosticoServidor);
            // A server that answers runs, whoever started it (one of the
            // system's own, not this installation's cluster).
            const qint32 estado = m_control.EstadoServidor();
            // These four states count as an answer from a server. If the process check says false
            // but the state is EstadoSinBaseDatos, corre becomes true.
            corre = corre || estado == Codigo::EstadoConectado || estado == Codigo::EstadoSinBaseDatos
                || estado == Codigo::EstadoReglasHost || estado == Codigo::EstadoOtroFallo;
            // A MySQL process of this computer need not be the server of
            // this port: nothing that answers there is no server running.
            if (m_control.MySQL()
                && (estado == Codigo::EstadoBloqueado || estado == Codigo::EstadoLecturaFallida))
                corre = false;
        } else {
            m_control.ConexionPersistenteCerrar();
            m_control.ConexionPersistenteCrear(TiempoEsperaDiagnosticoCliente);
        }
        // Each optional field of the result is applied only when it has a value; an absent one
        // leaves its control as the previous check or button left it.
        const Diagnostico d = DiagnosticoServidor(
            soyServidor, corre, m_control.EstadoServidor(), m_control.BaseDatos_Servidor(),
            m_control.BaseDatos_NombreBaseDatos(), m_control.ErrorString());
        if (d.imagen)
            ponerImagen(*d.imagen == Diagnostico::Imagen::Aviso);
        if (d.frase)
            m_label1->setText(*d.frase);
        if (d.tamanoLetra) {
            QFont letra = m_label1->font();
            letra.setPointSize(*d.tamanoLetra);
            m_label1->setFont(letra);
        }
        if (d.indicadorVisible)
            m_indicador->setVisible(*d.indicadorVisible);
        if (d.textoAyuda)
            ponerTextoAyuda(*d.textoAyuda);
        if (d.ayudaVisible)
            m_command6->setVisible(*d.ayudaVisible);
        if (d.marcaAyuda)
            m_marcaAyuda = *d.marcaAyuda;
        {
            // A client reports the same condition with IncrementoCliente added, so both values are
            // tested. The state is read before guardarEstado() below can replace it, and
            // Command6_Click() uses the flag to choose between a message and the help page.
            const qint32 estado = m_control.EstadoServidor();
            m_sinBaseDatos = estado == Codigo::EstadoSinBaseDatos
                || estado == Codigo::EstadoSinBaseDatos + OConexionBasedatos::IncrementoCliente;
        }
        if (d.codigoGuardar)
            guardarEstado(*d.codigoGuardar);
        // Once stopped here, the check does not repeat by itself, and Form_Activate() then leaves
        // the sentence alone. Starting the server with success or pressing the stop button sets
        // the timer going again.
        if (d.pararComprobacion)
            m_timer->stop();
    } catch (const std::exception &) {
        // Ends quietly with the busy mark hidden.
    }
    // Placed after the catch so that the busy mark goes away whether the check finished or threw.
    mostrarOcupado(false);
}

void Servicio::mostrarOcupado(bool visible)
{
    m_shape1->setVisible(visible);
    m_fiu->setVisible(visible);
    // The dots must lie above the frame that serves as their background.
    if (visible)
        m_fiu->raise();
}

void Servicio::ponerImagen(bool aviso)
{
    m_indicador->setPixmap(aviso ? m_image1->pixmap() : m_image2->pixmap());
    m_imagenIndicador = aviso ? QStringLiteral("aviso") : QStringLiteral("ejecutando");
}

void Servicio::ponerTextoAyuda(const QString &texto)
{
    // A long caption takes a smaller letter rather than being cut.
    QFont letra = font();
    // Starts from the window's 8 points on every call, so a short caption after a long one gets
    // its full size back. It tries 8, 7 and 6 and stops at 6 even if the text is still wider than
    // the button less 12 pixels.
    while (letra.pointSize() > 6 && QFontMetrics(letra).horizontalAdvance(texto) > m_command6->width() - 12)
        letra.setPointSize(letra.pointSize() - 1);
    m_command6->setFont(letra);
    m_command6->setText(texto);
}

void Servicio::guardarEstado(qint32 codigo)
{
    m_control.setEstadoServidor(codigo);
}

// --- Buttons ---------------------------------------------------------------------------

void Servicio::Command6_Click()
{
    // A missing database gets a direct explanation; the other cases open the help page.
    if (m_sinBaseDatos) {
        common::msgBox(QStringLiteral("La base de datos '") + m_control.BaseDatos_NombreBaseDatos()
                           + QStringLiteral("' todavía no existe en el servidor '") + m_control.BaseDatos_Servidor()
                           + QStringLiteral("'. El programa la crea la primera vez que se inicia con esta "
                                            "conexión; para ello la cuenta de la conexión debe tener derecho a "
                                            "crear bases de datos."),
                       common::vbInformation);
        return;
    }
    const QString pagina = common::findInstalledFile(m_control.LocalPath(), AyudaServidor.toString());
    if (!QFileInfo(pagina).isFile()) {
        common::msgBox(QStringLiteral("No se encuentra la ayuda del servidor de base de datos: ") + pagina,
                       common::vbExclamation);
        return;
    }
    // At most one help window is kept: the earlier one is closed before its successor is made.
    if (m_ayuda)
        m_ayuda->close();
    auto *ventana = new common::AyudaFRM(this);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // The tag comes from the last diagnosis or failed start, and the title repeats the caption of
    // the button that was pressed.
    ventana->setTag(m_marcaAyuda);
    ventana->setWindowTitle(m_command6->text());
    // A window whose page did not load has never been shown, so it is deleted here instead of on
    // closing. m_ayuda is assigned only after a successful load.
    if (!ventana->CargarDocumento(pagina)) {
        delete ventana;
        return;
    }
    m_ayuda = ventana;
    ventana->show();
    ventana->raise();
}

// Refuses when the server is already connected or this computer is a client. Otherwise it starts
// the server and judges the outcome by asking ServidorBaseDatos_Iniciado() afterwards, as the
// start call's own result is not used.
void Servicio::Command11_Click()
{
    const QString servidor = QLatin1Char('\'') + m_control.BaseDatos_Servidor() + QLatin1Char('\'');
    if (m_control.EstadoServidor() == Codigo::EstadoConectado) {
        common::msgBox(QStringLiteral("El servidor ya se está ejecutando."), common::vbInformation);
        return;
    }
    if (!m_control.SoyServidor()) {
        common::msgBox(
            QStringLiteral(
                "Este equipo es un equipo cliente que se conecta al servidor de base de datos que debe "
                "ejecutarse en el equipo ")
                + servidor + QStringLiteral("; debe iniciar el servidor en el equipo ") + servidor
                + QStringLiteral(". Asegúrese de que tanto su ordenador como el equipo servidor ") + servidor
                + QStringLiteral(
                    " están conectados a la red y tienen configurado correctamente el cortafuegos "
                    "o el antivirus para permitir el acceso a la red del servidor PostgreSQL y de los "
                    "programas de Vennick. Si desea obtener información sobre cómo configurar su "
                    "cortafuegos o su antivirus, pulse sobre '¿Cómo configuro mi cortafuegos o "
                    "antivirus?'."),
            common::vbInformation);
        return;
    }
    // No periodic check may run during the start, or it would replace the progress text and reopen
    // the connection midway.
    m_timer->stop();
    m_command11->setEnabled(false);
    mostrarOcupado(true);
    common::Xel::ProcesarEventos();
    m_label1->setText(QStringLiteral("Intentando Iniciar el Servidor"));
    // The "Ver" box is passed as 1 or 0.
    m_control.ServidorBaseDatos_Iniciar(m_ver->isChecked() ? 1 : 0);
    if (m_control.ServidorBaseDatos_Iniciado()) {
        m_label1->setText(QStringLiteral("Servidor Iniciado"));
        m_command6->hide();
        ponerImagen(false);
        m_indicador->show();
        m_control.ConexionPersistenteCrear(TiempoEsperaDiagnosticoServidor);
        guardarEstado(Codigo::EstadoConectado);
        // Only a successful start resumes the periodic check. After a failure the timer stays
        // stopped, so the failure sentence and the help button remain on screen.
        m_timer->start();
    } else {
        ponerTextoAyuda(QStringLiteral("¿Por qué no se puede iniciar el Servidor?"));
        m_command6->show();
        // Command6_Click() gives this mark to the help window as its tag.
        m_marcaAyuda = QStringLiteral("4");
        guardarEstado(4);
        m_label1->setText(QStringLiteral("No se puede iniciar el Servidor de Base de datos"));
        m_indicador->hide();
    }
    mostrarOcupado(false);
    m_command11->setEnabled(true);
}

void Servicio::Command12_Click()
{
    // Only the height changes, from Alto to AltoAvanzado; pressing again leaves the size as it is.
    setFixedSize(common::twipsToWholePixels(Ancho), common::twipsToWholePixels(AltoAvanzado));
}

// Checks the administrator right, then the sign-in, then whether this computer is the server, and
// the first that fails gives the message. The timer is halted throughout, and every way out starts
// it again, even if a diagnosis had stopped it before.
void Servicio::Command10_Click()
{
    m_timer->stop();
    // Both refusals read the sign-in state of the moment.
    if (!m_sesion.isAdministrator()) {
        common::msgBox(
            QStringLiteral("Un usuario que no tiene privilegios de administrador no puede detener el "
                           "servidor, sólo puede iniciarlo."),
            common::vbExclamation);
        m_timer->start();
        return;
    }
    if (!m_sesion.isSignedIn()) {
        common::msgBox(
            QStringLiteral("Un usuario no autentificado no puede detener el servidor. Sólo puede iniciarlo."),
            common::vbExclamation);
        m_timer->start();
        return;
    }
    // A client computer has no server of its own to stop.
    if (!m_control.SoyServidor()) {
        common::msgBox(
            QStringLiteral("Este equipo es un equipo cliente, por lo tanto no puede detener el servidor "
                           "de base de datos."),
            common::vbInformation);
        m_timer->start();
        return;
    }
    m_command10->setEnabled(false);
    mostrarOcupado(true);
    common::Xel::ProcesarEventos();
    m_label1->setText(QStringLiteral("Intentando detener el Servidor"));
    m_control.ConexionPersistenteCerrar();
    m_control.ServidorBaseDatos_Apagar();
    // The outcome is judged by whether the server still runs, not by the shutdown call itself.
    if (m_control.ServidorBaseDatos_Iniciado()) {
        m_label1->setText(QStringLiteral("El servidor no se ha podido detener"));
        m_indicador->show();
    } else {
        // The error flag is set before the handler is called, so the handler already finds it in
        // the control.
        m_control.setError(true);
        // The handler is optional, and calling an empty one would throw.
        if (m_conexionPerdida) {
            // An exception escaping here would skip the lines that enable the button, hide the
            // busy mark and restart the timer.
            try {
                m_conexionPerdida(QString());
            } catch (const std::exception &) {
                // The handler's errors are its own.
            }
        }
        m_label1->setText(QStringLiteral("Servidor Detenido"));
        m_indicador->hide();
        // Replaces a stored EstadoConectado, which would make Command11_Click() answer that the
        // server is already running.
        guardarEstado(5);
    }
    m_command10->setEnabled(true);
    mostrarOcupado(false);
    // The next tick diagnoses again and may replace the sentence just shown.
    m_timer->start();
}

void Servicio::Command7_Click()
{
    ventanaServidor(true);
}

void Servicio::Command8_Click()
{
    ventanaServidor(false);
}

// Shared by the show and hide buttons; the flag selects both the control's call and the verb put
// into the messages. A false result from the control is reported as the server not running on this
// computer.
void Servicio::ventanaServidor(bool mostrar)
{
    const QString accion = mostrar ? QStringLiteral("mostrar") : QStringLiteral("ocultar");
    if (!m_control.SoyServidor()) {
        common::msgBox(QStringLiteral("Este equipo es un equipo cliente, por lo tanto no puede ") + accion
                           + QStringLiteral(" la ventana de servidor de base de datos."),
                       common::vbInformation);
        return;
    }
    if (!(mostrar ? m_control.MostrarVentanaServidor() : m_control.OcultarVentanaServidor()))
        common::msgBox(
            QStringLiteral("El servidor no se está ejecutando en este equipo, por lo tanto no se puede ")
                + accion
                + QStringLiteral(" su ventana. Pulse sobre 'Iniciar Servidor' para iniciar el servidor "
                                 "de base de datos."),
            common::vbExclamation);
}

void Servicio::CerrarPrograma_Click()
{
    // Qt does not support exceptions leaving a slot, so a failure to end the program becomes a
    // message and the window stays open.
    try {
        m_control.KillPrograma();
    } catch (const std::exception &e) {
        common::msgBox(QStringLiteral("No se puede matar el programa: ") + QString::fromUtf8(e.what()),
                       common::vbCritical);
    }
}

} // namespace data
