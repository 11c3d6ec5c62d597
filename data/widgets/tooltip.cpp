/*
 * Shows help texts from the table ayuda in a floating balloon that fades in beside an icon and out
 * again. A request runs in order: ayuda names the row, Visibleme starts the delay, and the timeout
 * loads the text, places the balloon and begins the fade. Leaving the icon or the balloon starts a
 * grace timer, whose end leads through Unvisibleme to the fade-out and terminarOcultar. m_ocupado
 * and m_saliendo tell these paths whether a fade runs and which way, and m_cargado whether the
 * editor holds the text of the current key. While m_guardar is set, hiding also saves, if the
 * session still has the right.
 */
#include "data/widgets/tooltip.h"

#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/widgets/windowshape.h"
#include "data/oconexionbasedatos.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>

namespace data {

namespace {

// Becomes null by itself when the balloon is deleted, which cerrar and terminarOcultar bring about
// with deleteLater; instancia then makes a new one.
QPointer<tooltip> g_instancia;

// The balloon ends its fade-in slightly transparent.
constexpr int AlfaVisible = 240;

constexpr int px(int twips)
{
    return twips / tooltip::TwipsPorPixel;
}

// Asks the session anew on each call, so signing out while a balloon is open counts at the next
// check.
bool esAdministrador()
{
    const common::SessionInfo &s = common::ProgramContext::current().session();
    return s.isSignedIn() && s.isAdministrator();
}

// Without a help database this gives an invalid connection, which callers detect with isValid().
QSqlDatabase conexionAyuda()
{
    OConexionBasedatos *db = common::ProgramContext::current().baseDatosAyuda;
    return db ? db->ConexionPersistente() : QSqlDatabase();
}

// The help query of one request: the key is compared with "=" (its "_" would
// be a wildcard to LIKE) and both values are bound.
bool prepararConsulta(QSqlQuery &q, const QString &sentencia, qint32 id, const QString &nombre)
{
    if (!q.prepare(sentencia))
        return false;
    // Bound by position: the statement must have idayuda as its first "?" and nombreformulario as
    // its second. The update in Guardarayuda starts with texto and so binds its own values.
    q.addBindValue(id);
    q.addBindValue(nombre);
    return true;
}

// The lowest byte is red and the highest blue, the reverse of CSS: 0xE35400 gives 00, 54, e3 and
// so "#0054e3". The padding to two digits keeps a zero byte from shortening the colour.
QString colorCss(quint32 bgr)
{
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

tooltip::tooltip(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("tooltip"));
    setFixedSize(px(AnchoTwips), px(AltoTwips));

    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(0, 0, px(4995), px(4245));
    m_picture1->installEventFilter(this);

    m_label1 = new QLabel(QStringLiteral("Descripción del Campo Descripción del Campo"), m_picture1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setVisible(false);
    m_label1->installEventFilter(this);

    m_command1 = new QPushButton(QStringLiteral("X"), m_picture1);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(px(4620), px(105), px(285), px(270));
    m_command1->setStyleSheet(QStringLiteral("background-color: white;"));
    connect(m_command1, &QPushButton::clicked, this, &tooltip::cerrar);

    m_textoint = new QTextEdit(m_picture1);
    m_textoint->setObjectName(QStringLiteral("textoint"));
    // The text and the strip under it stay inside the balloon's body, above
    // its tail.
    m_textoint->setGeometry(px(75), px(645), px(4845), px(2685));
    m_textoint->setReadOnly(true);
    // The filter sees keys before the editor does, so Escape and the editing keys work while the
    // editor has the focus.
    m_textoint->installEventFilter(this);

    auto *shape1 = new QFrame(m_picture1);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setGeometry(px(75), px(3390), px(4845), px(300));
    shape1->setStyleSheet(
        QStringLiteral("#Shape1 { border: 1px solid %1; border-radius: 6px; background: %2; }")
            .arg(colorCss(0xE35400), colorCss(0xF8E4D8)));

    m_label7 = new QLabel(
        QStringLiteral("Para desplazar el texto, use los cursores del teclado o la ruleta del ratón"),
        m_picture1);
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_label7->setGeometry(px(120), px(3420), px(4760), px(240));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(6.75);
    m_label7->setFont(f);
    m_label7->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(0xE35400)));

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(1500);
    // The text is loaded before the balloon is shown, so the old text is not seen under a new
    // request. valor decides between showing and hiding.
    connect(m_timer1, &QTimer::timeout, this, [this] {
        cargarAyuda();
        mostrarOcultar(valor);
    });

    m_gracia = new QTimer(this);
    m_gracia->setSingleShot(true);
    m_gracia->setInterval(GraciaMs);
    connect(m_gracia, &QTimer::timeout, this, &tooltip::finGracia);

    m_fundido = new QVariantAnimation(this);
    connect(m_fundido, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &alfa) { common::Transparente::AplicarTransparencia(this, alfa.toInt()); });
    // Qt emits finished when the animation reaches its end, not when stop() breaks it off, so a
    // fade that is turned round or cut short does not run terminarOcultar.
    connect(m_fundido, &QVariantAnimation::finished, this, [this] {
        m_ocupado = false;
        if (m_saliendo)
            terminarOcultar();
    });

    aplicarForma();
    common::Transparente::AplicarTransparencia(this, 255);
    m_ocupado = false;
    // Comes last because setGuardar colours the editor. A balloon made while the editing choice is
    // on starts in editing mode again.
    setGuardar(common::ProgramContext::current().programa().EscribiendoAyuda && esAdministrador());
}

tooltip::~tooltip() = default;

tooltip *tooltip::instancia()
{
    if (!g_instancia)
        g_instancia = new tooltip;
    return g_instancia;
}

// Cuts the window to the picture's outline, with or without the tail. The picture is read once and
// kept in m_globo; if it cannot be read, the balloon stays a plain rectangle and the next call
// tries again. m_conCola is set even then, so Posicioname does not call this at each placement.
void tooltip::aplicarForma(bool conCola)
{
    m_conCola = conCola;
    if (m_globo.isNull()) {
        const QString fichero = common::ProgramContext::current().programa().LocalPath
            + QStringLiteral("/datoslocales/mask/h/globo.xel");
        // The suite's pictures carry their own extension: read by content.
        QImageReader lector(fichero);
        lector.setDecideFormatFromContent(true);
        m_globo = lector.read();
        if (m_globo.isNull()) {
            clearMask();
            return;
        }
        // The picture under the controls: the body and the tail drawn with
        // their border, nothing of the window's own background.
        QPalette paleta = m_picture1->palette();
        paleta.setBrush(QPalette::Window, QPixmap::fromImage(m_globo));
        m_picture1->setPalette(paleta);
        // A child widget does not paint its Window brush unless this is on.
        m_picture1->setAutoFillBackground(true);
    }
    QRegion forma = common::ModuloRegionesconBMP::RegionDesdeImagen(m_globo, 0xFFFFFF);
    if (!conCola)
        forma &= QRegion(0, 0, m_globo.width(), FinCuerpo);
    setMask(forma);
}

// Turning the mode off clears just the flag; cargarAyuda resets the colour and makes the editor
// read-only. Turning it on over a loaded, changed text writes that text at once, while an
// untouched one is not rewritten as HTML.
void tooltip::setGuardar(bool guardar)
{
    m_guardar = guardar;
    if (!guardar)
        return;
    m_textoint->setStyleSheet(QStringLiteral("background-color: %1;").arg(colorCss(ColorEdicion)));
    if (common::ProgramContext::current().program() == common::ProgramId::Halvex) {
        // Write the text back into the loaded row, when there is one and it changed.
        if (m_cargado && m_filaExiste && m_textoint->document()->isModified())
            Guardarayuda();
    } else {
        m_textoint->update();
    }
}

void tooltip::ayuda(qint32 id, const QString &nombre)
{
    idayuda = id;
    Nombreformulario = nombre;
    // From here until the load, the key is the new one but the editor still holds the old text.
    // With m_cargado false, hiding in between does not save that text under the wrong key.
    m_cargado = false;
}

// While a delay is running further requests are dropped, as is a Retardo of zero or less. The key
// set by ayuda is not protected by this, so callers check temporizadorActivo before they change
// it.
void tooltip::Visibleme(bool v, QWidget *hwnd, int Retardo)
{
    if (m_timer1->isActive() || Retardo <= 0)
        return;
    if (hwndINT)
        hwndINT->removeEventFilter(this);
    hwndINT = hwnd;
    valor = v;
    if (!NoAsociar && hwndINT)
        hwndINT->installEventFilter(this);
    m_timer1->setInterval(Retardo);
    m_timer1->start();
}

bool tooltip::temporizadorActivo() const
{
    return m_timer1->isActive();
}

QString tooltip::textoMostrado() const
{
    return m_textoint->toPlainText();
}

void tooltip::cargarAyuda()
{
    m_textoint->clear();
    m_filaExiste = false;
    QSqlDatabase db = conexionAyuda();
    if (db.isValid()) {
        QSqlQuery q(db);
        if (prepararConsulta(
                q, QStringLiteral("select texto from ayuda where idayuda = ? and nombreformulario = ?"),
                idayuda, Nombreformulario)
            && q.exec() && q.next()) {
            m_filaExiste = true;
            const QString texto = q.value(0).toString();
            // Guardarayuda stores HTML, but a row may also hold plain text, whose line breaks
            // setHtml would lose.
            if (Qt::mightBeRichText(texto))
                m_textoint->setHtml(texto);
            else
                m_textoint->setPlainText(texto);
        }
    }
    m_textoint->document()->setModified(false);
    // Editing mode belongs to the administrator who chose it: once the
    // session ends or changes hands, the balloon only shows.
    if (m_guardar && !(common::ProgramContext::current().programa().EscribiendoAyuda && esAdministrador())) {
        m_guardar = false;
        m_textoint->setStyleSheet(QString());
    }
    m_textoint->setReadOnly(!m_guardar);
    // Set even when no row was found, so that an administrator can write the first text for a key.
    m_cargado = true;
}

void tooltip::mostrarOcultar(bool visible)
{
    Posicioname();
    if (!visible) {
        // This way of hiding has no fade and does not go through terminarOcultar: nothing is
        // saved, the icon stays watched and the balloon is not unloaded.
        m_fundido->stop();
        m_ocupado = false;
        m_saliendo = false;
        common::Transparente::AplicarTransparencia(this, 0);
        hide();
        return;
    }
    if (m_ocupado)
        return;
    // Made transparent before show(), so it does not flash at full opacity, and fundir takes this
    // 0 as its starting value.
    common::Transparente::AplicarTransparencia(this, 0);
    show();
    raise();
    activateWindow();
    m_textoint->setFocus();
    fundir(true);
}

bool tooltip::fundiendo() const
{
    return m_fundido->state() == QAbstractAnimation::Running;
}

// Starts the fade in or out from the present opacity; a running fade is
// turned round, never nested.
void tooltip::fundir(bool entrar)
{
    m_fundido->stop();
    m_saliendo = !entrar;
    m_ocupado = true;
    // windowOpacity is a fraction, so 0.5 is added to round to the nearest step: 240 / 255 comes
    // back as 240. A fade turned round at 120 starts from 120, with no jump.
    m_fundido->setStartValue(int(windowOpacity() * 255.0 + 0.5));
    m_fundido->setEndValue(entrar ? AlfaVisible : 0);
    m_fundido->setDuration(entrar ? FundidoEntradaMs : FundidoSalidaMs);
    m_fundido->start();
}

// Prefers the place above the icon and falls back to below it, then clamps to the screen. right()
// and bottom() are the last pixels inside, hence the + 1. On a screen 400 high with an icon 16
// high at 200, 200 - 284 is negative, 216 would run over the bottom, and the clamp gives 400 - 284
// = 116, over the icon.
QPoint tooltip::calcularPosicion(const QRect &icono, QSize globo, const QRect &pantalla)
{
    int x = icono.center().x() - PuntaX;
    int y = icono.top() - globo.height();
    if (y < pantalla.top())
        y = icono.bottom() + 1;
    x = std::max(pantalla.left(), std::min(x, pantalla.right() + 1 - globo.width()));
    y = std::max(pantalla.top(), std::min(y, pantalla.bottom() + 1 - globo.height()));
    return QPoint(x, y);
}

void tooltip::Posicioname()
{
    if (m_ocupado)
        return;
    QRect icono(QCursor::pos(), QSize(1, 1));
    QScreen *pantalla = nullptr;
    if (hwndINT && hwndINT->isVisible()) {
        icono = QRect(hwndINT->mapToGlobal(QPoint(0, 0)), hwndINT->size());
        pantalla = hwndINT->screen();
    }
    if (!pantalla)
        pantalla = QGuiApplication::screenAt(icono.center());
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    if (!pantalla)
        return;
    const QPoint sitio = calcularPosicion(icono, size(), pantalla->availableGeometry());
    move(sitio);
    // Below its icon the tail would point away from it.
    const bool encima = sitio.y() + height() <= icono.top();
    if (encima != m_conCola)
        aplicarForma(encima);
}

void tooltip::Unvisibleme()
{
    m_gracia->stop();
    m_timer1->stop(); // a pending showing is dropped
    // A fade-out already under way goes on; its text was saved when it began.
    if (m_saliendo && fundiendo())
        return;
    if (m_guardar && m_cargado)
        Guardarayuda();
    if (isVisible())
        fundir(false);
    else
        terminarOcultar();
}

// The pointer is back on the icon or on the balloon.
void tooltip::seguirVisible()
{
    m_gracia->stop();
    if (m_saliendo && fundiendo())
        fundir(true);
}

bool tooltip::punteroEncima() const
{
    const QPoint p = QCursor::pos();
    if (frameGeometry().contains(p))
        return true;
    return hwndINT && QRect(hwndINT->mapToGlobal(QPoint(0, 0)), hwndINT->size()).contains(p);
}

void tooltip::finGracia()
{
    if (!isVisible())
        return;
    // Still over the icon, or inside the balloon's rectangle off its
    // outline: look again later.
    if (punteroEncima()) {
        m_gracia->start();
        return;
    }
    Unvisibleme();
}

// hwndINT itself is kept, because ocultarYa still needs it to give the focus back.
void tooltip::soltarIcono()
{
    if (hwndINT)
        hwndINT->removeEventFilter(this);
}

// Hides at once: no fade goes on, the icon is no longer watched and the
// window that had the focus before the balloon gets it back.
void tooltip::ocultarYa()
{
    m_gracia->stop();
    m_timer1->stop();
    m_fundido->stop();
    m_ocupado = false;
    m_saliendo = false;
    visibleint = false;
    soltarIcono();
    // Read before hide(), after which the balloon is no longer active. If the user has gone to
    // another window meanwhile, the focus is not pulled away from it.
    const bool activa = isActiveWindow();
    hide();
    if (activa && hwndINT)
        hwndINT->window()->activateWindow();
}

void tooltip::ocultarAhora()
{
    if (m_guardar && m_cargado)
        Guardarayuda();
    ocultarYa();
}

// The end of the fade-out; in editing mode the balloon unloads.
void tooltip::terminarOcultar()
{
    ocultarYa();
    // Deleted later and not here, since this can run inside the finished signal of m_fundido, a
    // child of the balloon.
    if (m_guardar)
        deleteLater();
}

// The box "X" and Escape: hides at once, saving first in editing mode, and
// unloads the balloon; the next request makes a new one.
void tooltip::cerrar()
{
    // Escape and the click arrive through child widgets, so the balloon has to outlive this call
    // and is deleted from the event loop.
    ocultarAhora();
    deleteLater();
}

// Writes the editor's text under the current key. The row is counted first, to choose between
// update and insert, as it may not exist yet.
void tooltip::Guardarayuda()
{
    // The right is checked when the save acts, not only when editing began.
    if (!esAdministrador())
        return;
    QSqlDatabase db = conexionAyuda();
    if (!db.isValid())
        return;
    const QString texto = m_textoint->toHtml();
    QSqlQuery q(db);
    if (!prepararConsulta(
            q, QStringLiteral("select count(*) from ayuda where idayuda = ? and nombreformulario = ?"),
            idayuda, Nombreformulario)
        || !q.exec() || !q.next())
        return;
    const bool existe = q.value(0).toLongLong() > 0;
    QSqlQuery w(db);
    if (existe) {
        if (!w.prepare(
                QStringLiteral("update ayuda set texto = ? where idayuda = ? and nombreformulario = ?")))
            return;
        w.addBindValue(texto);
        w.addBindValue(idayuda);
        w.addBindValue(Nombreformulario);
    } else {
        if (!w.prepare(
                QStringLiteral("insert into ayuda (idayuda, nombreformulario, texto) values (?, ?, ?)")))
            return;
        w.addBindValue(idayuda);
        w.addBindValue(Nombreformulario);
        w.addBindValue(texto);
    }
    // If the write fails, the document keeps its modified mark.
    if (w.exec()) {
        m_filaExiste = true;
        m_textoint->document()->setModified(false);
    }
}

void tooltip::BorrarAyuda()
{
    if (!m_guardar || !esAdministrador())
        return;
    common::MessageRequest r;
    r.icon = common::MessageIcon::Question;
    r.buttons = common::MessageButtons::YesNo;
    // The second button is No, so a plain Enter does not delete.
    r.defaultButton = common::MessageDefaultButton::Second;
    r.text = QStringLiteral("¿Desea borrar el texto de esta ayuda?");
    if (common::messages()->message(r) != common::MessageAnswer::Yes)
        return;
    // The session may have changed while the question was open.
    if (!esAdministrador())
        return;
    QSqlDatabase db = conexionAyuda();
    if (!db.isValid())
        return;
    QSqlQuery q(db);
    if (prepararConsulta(q, QStringLiteral("delete from ayuda where idayuda = ? and nombreformulario = ?"),
                         idayuda, Nombreformulario)
        && q.exec()) {
        m_filaExiste = false;
        m_textoint->clear();
        m_textoint->document()->setModified(false);
    }
}

void tooltip::Texto(const QString &v)
{
    m_textoint->setPlainText(v);
}

bool tooltip::activarEdicion()
{
    if (!esAdministrador())
        return false;
    // Kept in the program, not just in this balloon: cargarAyuda keeps the editing mode while it
    // is set, and the next balloon starts with it.
    common::ProgramContext::current().programa().EscribiendoAyuda = true;
    setGuardar(true);
    m_textoint->setReadOnly(false);
    m_textoint->update();
    return true;
}

// Returns true for a key it has taken, even when the action was refused, so the editor does not
// act on it as well. Modifiers must match exactly: Ctrl+Shift+F3 is left to the editor.
bool tooltip::teclaEdicion(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cerrar();
        return true;
    }
    if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::ControlModifier) {
        activarEdicion();
        return true;
    }
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        m_textoint->setAlignment(Qt::AlignJustify);
        return true;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ShiftModifier) {
        BorrarAyuda();
        return true;
    }
    return false;
}

void tooltip::keyPressEvent(QKeyEvent *event)
{
    if (!teclaEdicion(event))
        QWidget::keyPressEvent(event);
}

void tooltip::arrastrar()
{
    if (QWindow *w = windowHandle())
        w->startSystemMove();
}

void tooltip::enterEvent(QEnterEvent *event)
{
    seguirVisible();
    QWidget::enterEvent(event);
}

void tooltip::leaveEvent(QEvent *event)
{
    // During a fade-in the grace starts too, and its end turns the fade round; a fade-out needs no
    // second start.
    if (isVisible() && !(m_saliendo && fundiendo()))
        m_gracia->start();
    QWidget::leaveEvent(event);
}

void tooltip::mousePressEvent(QMouseEvent *event)
{
    arrastrar();
    QWidget::mousePressEvent(event);
}

bool tooltip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hwndINT && event->type() == QEvent::Leave) {
        // Before the delay ends the balloon never shows; once shown, the
        // pointer has a moment to reach it.
        if (isVisible())
            m_gracia->start();
        else
            Unvisibleme();
        return false;
    }
    if (watched == hwndINT && event->type() == QEvent::Enter) {
        seguirVisible();
        return false;
    }
    if (watched == m_textoint && event->type() == QEvent::KeyPress)
        return teclaEdicion(static_cast<QKeyEvent *>(event));
    if ((watched == m_picture1 || watched == m_label1)
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto *m = static_cast<QMouseEvent *>(event);
        // buttons() tells what is held down, which also works for MouseMove, where button() is
        // empty.
        if (m->buttons() & Qt::LeftButton) {
            arrastrar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void mostrarAyudaIcono(const QList<QLabel *> &iconos, int indice, const QPixmap &normal,
                       const QPixmap &resaltada, const QString &formulario)
{
    tooltip *globo = tooltip::instancia();
    if (!globo || indice < 0 || indice >= iconos.size())
        return;
    globo->NoAsociar = false;
    // The pointer has moved on to another icon: that icon's text is asked for.
    if (globo->isVisible() && globo->hwndINT && globo->hwndINT != iconos[indice])
        globo->ocultarAhora();
    globo->Posicioname();
    // A repeated Enter on the same icon stops here, before the key changes, so neither the running
    // delay nor the text on show is disturbed.
    if (globo->temporizadorActivo() || globo->isVisible())
        return;
    for (int i = 0; i < iconos.size(); ++i)
        iconos[i]->setPixmap(i == indice ? resaltada : normal);
    // The range check above guarantees at least one icon, so iconos[0] exists.
    iconos[0]->setProperty("Tag", QString::number(indice));
    globo->ayuda(indice, formulario + QStringLiteral("_?"));
    globo->Visibleme(true, iconos[indice], 500);
}

} // namespace data
