/*
 * Turns what the ribbon kit reports into edits on the report's text, and shows the text's state
 * back on the ribbon, the status bar and the zoom slider. An executed control is looked up by
 * identifier, then by caption, and its edit or window action runs inside a catch-all guard before
 * the controls are refreshed. The editor's own signals just start a zero-interval timer, so a
 * burst of changes ends in one pass. The same object places the ruler and the editor by filtering
 * window events. conectar supplies the kit, and m_barras is null before it.
 */
#include "report/widgets/comandosinforme.h"

#include "common/messageservice.h"
#include "common/nodisponible.h"
#include "report/atributoseditor.h"
#include "report/editortexto.h"
#include "report/paginador.h"
#include "report/ribbon/commandbars.h"
#include "report/ribbon/control.h"
#include "report/ribbon/statusbar.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/vistatexto.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Each editor or kit call on its own: a refused value or a control without
// the property is skipped, silently.
template<class F> bool intentar(F &&f)
{
    // The result tells a caller whether to go on: deslizador stops at the first false, while most
    // edits ignore it. An exception of whatever type ends here.
    try {
        f();
        return true;
    } catch (...) {
        return false;
    }
}

// Since a throw is swallowed, a notification that fails does not keep the command after it from
// running.
void correr(const std::function<void()> &f)
{
    if (f)
        intentar(f);
}

// The toggle of bold, italic and underline: 1 gives 0, anything else 1.
int conmutado(int valor)
{
    // A value of 2 gives 1, and the next press then gives 0.
    return valor == 1 ? 0 : 1;
}

// Both switches, in ejecutar and actualizar, go by these numbers; a control with another number is
// recognised by its caption instead.
enum Id {
    IdPegar = 4001,
    IdCopiar = 4003,
    IdCortar = 4004,
    IdFuente = 7618,
    IdTamano = 7619,
    IdNegrita = 7608,
    IdCursiva = 7610,
    IdSubrayado = 7611,
    IdResalte = 2806,
    IdColorTexto = 7623,
    IdIzquierda = 32803,
    IdCentrado = 32804,
    IdDerecha = 32805,
    IdJustificado = 2801,
};

// Identifiers handed to findPane; a pane that is not found is passed over.
constexpr int PanePagina = 220;
constexpr int PaneZoom = 228;
constexpr int PaneDeslizador = 229;

} // namespace

// The editor, the message service and the zoom factor are held by reference, so they must stay
// alive as long as commands can arrive. Writing m_zoom changes the window's own variable.
ComandosInforme::ComandosInforme(EditorTexto &texto, common::MessageService &mensajes, Acciones acciones,
                                 qint32 &factorZoom, QObject *parent)
    : QObject(parent)
    , m_texto(texto)
    , m_mensajes(mensajes)
    , m_acciones(std::move(acciones))
    , m_zoom(factorZoom)
{
    // Starting a single-shot timer that is already waiting only restarts it: ten changes within
    // one handler give one timeout, once control is back in the event loop.
    m_refresco.setSingleShot(true);
    m_refresco.setInterval(0);
    connect(&m_refresco, &QTimer::timeout, this, [this] {
        refrescarPagina();
        refrescarControles();
    });
}

void ComandosInforme::conectar(ribbon::CommandBars &barras)
{
    // The connections below are not unique ones, so linking the same kit twice would run every
    // command twice.
    if (m_barras == &barras)
        return;
    m_barras = &barras;
    connect(&barras, &ribbon::CommandBars::executed, this, &ComandosInforme::ejecutar);
    connect(&barras, &ribbon::CommandBars::updateRequested, this, &ComandosInforme::actualizar);
    // The kit may go before this object does; the null pointer is what the tests of m_barras
    // elsewhere rely on.
    connect(&barras, &QObject::destroyed, this, [this] { m_barras = nullptr; });
    connect(&barras, &ribbon::CommandBars::resized, this, &ComandosInforme::moverCliente);
    // The update pass on every caret, selection and format change.
    // Edits move the caret too: the page pane follows with the pass.
    connect(&m_texto, &EditorTexto::caretCambiado, this, &ComandosInforme::refrescarLuego);
    connect(&m_texto, &EditorTexto::contenidoCambiado, this, &ComandosInforme::refrescarLuego);
    connect(&m_texto, &EditorTexto::vistaCambiada, this, &ComandosInforme::refrescarLuego);
    // The slider is linked only if the status bar exists by now, so the kit's set-up has to create
    // it before this call.
    if (barras.hasStatusBar()) {
        connect(barras.statusBar(), &ribbon::StatusBar::sliderScroll, this, &ComandosInforme::deslizador);
    }
    refrescarPagina();
    // The set-up's own states show until the first pass.
    refrescarLuego();
    // With m_barras set, the free area is the kit's client rectangle and no longer the whole
    // window.
    moverCliente();
}

void ComandosInforme::caretMovido()
{
    // The page pane is brought up to date at once; the controls wait for the timer.
    refrescarPagina();
    refrescarLuego();
}

void ComandosInforme::refrescarLuego()
{
    if (m_barras)
        m_refresco.start();
}

void ComandosInforme::refrescarControles()
{
    // A pass still waiting is dropped, as this one refreshes the controls in its place.
    m_refresco.stop();
    if (m_barras)
        intentar([&] { m_barras->refresh(); });
}

// --- execute

void ComandosInforme::ejecutar(ribbon::Control *control)
{
    if (!control)
        return;
    int id = 0;
    QString titulo;
    // If the identifier cannot be read it stays 0, which ends the command below; an unreadable
    // caption stays empty and matters only for controls told by caption.
    intentar([&] { id = control->id(); });
    intentar([&] { titulo = control->caption(); });
    // "Auto" of the colour popups.
    if (id == 0)
        return;

    AtributosEditor a(m_texto);
    bool hecho = true;
    switch (id) {
    case IdPegar:
        correr(m_acciones.pegar);
        break;
    case IdCopiar:
        correr(m_acciones.copiar);
        break;
    case IdCortar:
        correr(m_acciones.cortar);
        break;
    case IdFuente:
        intentar([&] { a.setFuente(control->text()); });
        break;
    case IdTamano:
        // Text that is not a whole number, such as "abc" or "10.5", leaves ok false and the size
        // as it was.
        intentar([&] {
            bool ok = false;
            const int puntos = control->text().trimmed().toInt(&ok);
            if (ok)
                a.setTamanoFuente(puntos);
        });
        break;
    case IdNegrita:
        intentar([&] { a.setNegrita(conmutado(a.negrita())); });
        break;
    case IdCursiva:
        intentar([&] { a.setCursiva(conmutado(a.cursiva())); });
        break;
    case IdSubrayado:
        intentar([&] { a.setSubrayado(conmutado(a.subrayado())); });
        break;
    case IdResalte:
        // The colour goes on as the control gives it, -1 included, unlike the text colour below.
        intentar([&] { a.setColorResalte(control->color()); });
        break;
    case IdColorTexto:
        intentar([&] {
            const qint32 color = control->color();
            // -1 is no colour to apply here: the text keeps the one it has.
            if (color != -1)
                a.setColorTexto(color);
        });
        break;
    case IdIzquierda:
        // Alignment codes are 0 left, 1 right, 2 centred and 3 justified, so they do not follow
        // the order of the buttons. actualizar compares with the same codes.
        intentar([&] { a.setAlineacion(0); });
        break;
    case IdCentrado:
        intentar([&] { a.setAlineacion(2); });
        break;
    case IdDerecha:
        intentar([&] { a.setAlineacion(1); });
        break;
    case IdJustificado:
        intentar([&] { a.setAlineacion(3); });
        break;
    default:
        hecho = false;
    }
    if (!hecho)
        ejecutarPorTitulo(titulo);
    // Also after a command found by caption, so that toggles show the state the text really took.
    refrescarControles();
}

void ComandosInforme::ejecutarPorTitulo(const QString &titulo)
{
    AtributosEditor a(m_texto);
    // Only the case is levelled: accents, spaces and punctuation must match exactly. A caption
    // changed in the ribbon's set-up must be changed here too, or its control ends in the message
    // of the last branch.
    const QString clave = titulo.toLower();
    if (clave == u"aumentar fuente") {
        intentar([&] { a.cambiarTamanoFuente(1); });
    } else if (clave == u"disminuir fuente") {
        intentar([&] { a.cambiarTamanoFuente(-1); });
    } else if (clave == u"subíndice" || clave == u"superíndice") {
        // Without a selection nothing happens; -1 lowers the text and 1 raises it.
        intentar([&] {
            if (m_texto.selectionLength() != 0)
                a.ponerIndice(clave == u"subíndice" ? -1 : 1);
        });
    } else if (clave == u"borrar el formato") {
        // Each attribute has a guard of its own, so one that is refused does not keep the rest
        // from being cleared.
        intentar([&] { a.setNegrita(0); });
        intentar([&] { a.setCursiva(0); });
        intentar([&] { a.setSubrayado(0); });
        intentar([&] { a.setTachado(0); });
        intentar([&] { a.setDesplazamientoBase(0); });
    } else if (clave == u"marcas ocultas") {
        intentar([&] { m_texto.setMarcasFormato(!m_texto.marcasFormato()); });
    } else if (clave == u"aumentar sangría") {
        // Indents move in steps of 100: from 300 this gives 400, and the command below gives 200.
        intentar([&] { a.setSangriaIzquierda(a.sangriaIzquierda() + 100); });
    } else if (clave == u"disminuir sangría") {
        intentar([&] { a.setSangriaIzquierda(a.sangriaIzquierda() - 100); });
    } else if (clave == u"numeración") {
        // Numbering off when on; else on, replacing any bullets.
        if (a.tipoLista() == 4) {
            intentar([&] { a.setTipoLista(1); });
        } else {
            // List type 1 means no list, 2 bullets and 4 numbering. A bulleted paragraph therefore
            // goes from 2 to 1 to 4 rather than straight from one kind to the other.
            intentar([&] { a.setTipoLista(1); });
            intentar([&] { a.setTipoLista(4); });
        }
    } else if (clave == u"viñetas") {
        if (a.tipoLista() == 2) {
            intentar([&] { a.setTipoLista(1); });
        } else {
            intentar([&] { a.setTipoLista(1); });
            intentar([&] { a.setTipoLista(2); });
        }
    } else if (clave == u"cerrar") {
        correr(m_acciones.cerrar);
    } else if (clave == u"word") {
        // The notification comes first, so its listeners can still change the document before the
        // command uses it. They return nothing and so cannot call the command off; the four
        // commands below work alike.
        correr(m_acciones.antesAbrirWord);
        correr(m_acciones.word);
    } else if (clave == u"pdf") {
        correr(m_acciones.antesAbrirPDF);
        correr(m_acciones.pdf);
    } else if (clave == u"correo") {
        correr(m_acciones.antesEnviarEmail);
        correr(m_acciones.mail);
    } else if (clave == u"guardar") {
        correr(m_acciones.antesGuardar);
        correr(m_acciones.guardar);
    } else if (clave == u"imprimir") {
        correr(m_acciones.antesImprimir);
        correr(m_acciones.imprimir);
    } else {
        // a control without a command of its own (Ctrl+N, Ctrl+O, Ctrl+S among them)
        m_mensajes.message(common::MessageRequest { common::MessageIcon::Information, QString(),
                                                    common::TextoNoDisponible.toString() });
    }
}

// --- update

void ComandosInforme::actualizar(ribbon::Control *control)
{
    if (!control)
        return;
    int id = 0;
    // A control without a readable identifier is left as it is. Identifier 0 is not turned away
    // here, unlike in ejecutar: it goes on to the captions.
    if (!intentar([&] { id = control->id(); }))
        return;
    AtributosEditor a(m_texto);
    switch (id) {
    case IdCopiar:
    case IdCortar:
        intentar([&] { control->setEnabled(m_texto.selectionLength() != 0); });
        return;
    case IdFuente:
        intentar([&] {
            // A control of another kind with the same identifier keeps its own text.
            if (control->kind() == ribbon::ControlKind::ComboBox)
                control->setText(a.fuente());
        });
        return;
    case IdTamano:
        intentar([&] {
            if (control->kind() == ribbon::ControlKind::ComboBox) {
                const int puntos = a.tamanoFuente();
                // A size of 0 or less leaves the box empty instead of showing a number that is no
                // size.
                control->setText(puntos > 0 ? QString::number(puntos) : QString());
            }
        });
        return;
    case IdNegrita:
        // Whatever is not 0 shows as pressed, whereas conmutado takes only 1 as on.
        intentar([&] { control->setChecked(a.negrita() != 0); });
        return;
    case IdCursiva:
        intentar([&] { control->setChecked(a.cursiva() != 0); });
        return;
    case IdSubrayado:
        intentar([&] { control->setChecked(a.subrayado() != 0); });
        return;
    case IdIzquierda:
        intentar([&] { control->setChecked(a.alineacion() == 0); });
        return;
    case IdCentrado:
        intentar([&] { control->setChecked(a.alineacion() == 2); });
        return;
    case IdDerecha:
        intentar([&] { control->setChecked(a.alineacion() == 1); });
        return;
    case IdJustificado:
        intentar([&] { control->setChecked(a.alineacion() == 3); });
        return;
    // These three have no state to show, and returning here spares them the caption lookup.
    case IdPegar:
    case IdResalte:
    case IdColorTexto:
        return;
    default:
        break;
    }
    QString clave;
    if (!intentar([&] { clave = control->caption().toLower(); }))
        return;
    if (clave == u"marcas ocultas")
        intentar([&] { control->setChecked(m_texto.marcasFormato()); });
    else if (clave == u"numeración")
        intentar([&] { control->setChecked(a.tipoLista() == 4); });
    else if (clave == u"viñetas")
        intentar([&] { control->setChecked(a.tipoLista() == 2); });
}

// --- status bar

void ComandosInforme::refrescarPagina()
{
    if (!m_barras || !m_barras->hasStatusBar())
        return;
    intentar([&] {
        // The pane is looked up afresh at each refresh, so no pointer to it is kept between
        // passes.
        ribbon::StatusPane *pane = m_barras->statusBar()->findPane(PanePagina);
        if (!pane)
            return;
        // The page scrolled to, or the caret's while it shows; while the
        // user types, the count of a layout that may still be provisional.
        const Paginador::Provisional provisional(m_texto.paginador());
        int pagina = m_texto.posicionEntrada().pagina;
        if (auto *vista = qobject_cast<VistaTexto *>(m_editor))
            pagina = std::max(1, vista->paginaVisible(pagina));
        // Counted while the provisional object above is still in scope. With page 3 of 12 the pane
        // reads "Página: 3 de 12".
        const int paginas = m_texto.paginas();
        pane->setText(QStringLiteral("Página: ") + QString::number(pagina) + QStringLiteral(" de ")
                      + QString::number(paginas));
    });
}

int ComandosInforme::nuevoZoom(int z, int codigo, int posicion)
{
    // z / 10 in floating point, its integer part.
    const int decenas = int(std::floor(z / 10.0));
    // Codes 0 and 1 go to a neighbouring ten: from 95, decenas is 9, so they give 80 and 100.
    // Codes 2 and 3 move by 20: from 190, code 3 gives 200, not 210.
    switch (codigo) {
    case 0:
        return Corvane_AnalisisFRM::Max((decenas - 1) * 10, 0);
    case 1:
        return Corvane_AnalisisFRM::Min((decenas + 1) * 10, 200);
    case 2:
        return Corvane_AnalisisFRM::Max(z - 20, 0);
    case 3:
        return Corvane_AnalisisFRM::Min(z + 20, 200);
    case 5:
        // The slider's position is itself the zoom, taken without the limits of 0 and 200 used
        // above.
        return posicion;
    case 6:
        return 0;
    case 7:
        return 200;
    default:
        // An unlisted code keeps the zoom, so deslizador finds nothing to change.
        return z;
    }
}

void ComandosInforme::deslizador(ribbon::StatusPane *pane, int codigo, int posicion)
{
    const int z = m_zoom;
    // Only a zoom above 50 is passed to the editor. At 40 the text keeps its scale, while the
    // factor, the slider and the pane still take 40.
    const int n = nuevoZoom(z, codigo, posicion);
    // Any failing step ends the notification; the factor keeps its value.
    if (n > 50 && !intentar([&] { m_texto.setZoom(n); }))
        return;
    if (n == z)
        return;
    // Stored before the slider is moved: if that move reports the same position again, the new
    // zoom equals the factor and the call ends above.
    m_zoom = n;
    if (!intentar([&] {
            // The notification may bring no pane; the slider is then looked up by its identifier.
            ribbon::StatusPane *deslizador = pane;
            if (!deslizador && m_barras && m_barras->hasStatusBar())
                deslizador = m_barras->statusBar()->findPane(PaneDeslizador);
            if (deslizador)
                deslizador->setPosition(n);
        }))
        return;
    intentar([&] {
        if (!m_barras || !m_barras->hasStatusBar())
            return;
        if (ribbon::StatusPane *zoom = m_barras->statusBar()->findPane(PaneZoom))
            zoom->setText(QString::number(n) + QStringLiteral("%"));
    });
}

// --- menus

void ComandosInforme::ratonSoltado(int boton, const QPoint &global)
{
    if (!m_barras)
        return;
    if (boton == 2) {
        // The window comes forward first, so the menu opens over it. Menus count from 1, hence the
        // test for at least one.
        correr(m_acciones.alFrente);
        intentar([&] {
            if (m_barras->contextMenuCount() >= 1)
                m_barras->showContextMenu(1, global, true);
        });
    }
    intentar([&] {
        if (m_texto.selectionLength() > 0 && boton == 1 && m_barras->contextMenuCount() >= 2)
            m_barras->showMiniBar(global);
    });
}

// --- editor area

void ComandosInforme::vigilarArea(QWidget *ventana, QWidget *picClient, QWidget *regla, QWidget *editor,
                                  QWidget *superficieEditor)
{
    // The pointers are stored before the filters go in, because eventFilter tells the watched
    // objects apart by comparing with them. The first three widgets and the surface must not be
    // null.
    m_ventana = ventana;
    m_picClient = picClient;
    m_regla = regla;
    m_editor = editor;
    m_superficie = superficieEditor;
    ventana->installEventFilter(this);
    picClient->installEventFilter(this);
    regla->installEventFilter(this);
    superficieEditor->installEventFilter(this);
    // The page pane follows the scrolling too.
    if (auto *vista = qobject_cast<VistaTexto *>(editor))
        connect(vista->verticalScrollBar(), &QScrollBar::valueChanged, this, &ComandosInforme::refrescarLuego,
                Qt::UniqueConnection);
    // picClient first, as the editor's size is taken from it. The second call is needed because Qt
    // holds back the resize event of a widget not yet shown.
    moverCliente();
    ajustarArea();
}

void ComandosInforme::moverCliente()
{
    if (!m_ventana || !m_picClient)
        return;
    // The whole window serves when there is no kit, and also when the kit fails to give its
    // rectangle.
    QRect libre = m_ventana->rect();
    if (m_barras)
        intentar([&] { libre = m_barras->clientRect(); });
    m_picClient->setGeometry(libre.left(), libre.top(), qMax(0, libre.width()), qMax(0, libre.height()));
}

void ComandosInforme::ajustarArea()
{
    if (!m_picClient || !m_regla || !m_editor)
        return;
    const int ancho = m_picClient->width();
    // isHidden asks whether the ruler was hidden explicitly, so its height counts even before the
    // window is on screen.
    const int altoRegla = m_regla->isHidden() ? 0 : m_regla->sizeHint().height();
    m_editor->setGeometry(0, altoRegla, ancho, m_editor->height());
    // Smaller than the ruler: the editor keeps its last height.
    const int alto = m_picClient->height() - altoRegla;
    // With a ruler of 30 pixels in an area of 20, alto is -10: the new width above stays and the
    // ruler is not moved.
    if (alto < 0)
        return;
    m_editor->setGeometry(0, altoRegla, ancho, alto);
    m_regla->setGeometry(0, 0, ancho, altoRegla);
}

bool ComandosInforme::eventFilter(QObject *objeto, QEvent *evento)
{
    const QEvent::Type tipo = evento->type();
    if (objeto == m_ventana && tipo == QEvent::Resize) {
        // With the kit, its own resize notification places picClient.
        if (!m_barras)
            moverCliente();
    } else if ((objeto == m_picClient && tipo == QEvent::Resize)
               || (objeto == m_regla && (tipo == QEvent::Show || tipo == QEvent::Hide))) {
        ajustarArea();
    } else if (objeto == m_superficie && tipo == QEvent::MouseButtonRelease) {
        const auto *raton = static_cast<QMouseEvent *>(evento);
        const int boton
            = raton->button() == Qt::LeftButton ? 1 : (raton->button() == Qt::RightButton ? 2 : 0);
        // Other buttons count as 0 and open nothing.
        if (boton != 0)
            ratonSoltado(boton, raton->globalPosition().toPoint());
    }
    // The event is only watched: the base class returns false, so it still reaches the widget it
    // was meant for.
    return QObject::eventFilter(objeto, evento);
}

} // namespace report
