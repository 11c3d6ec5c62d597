/*
 * Builds and styles the controls of the loan windows and moves those windows on and off the
 * screen. The factories create a child, name it and place it through one shared twips helper.
 * vigilarControles has to run once the controls exist; from then on the event filter sends their
 * focus changes to entraFoco and saleFoco and lets their Escape keys close the window.
 * animacionMostrar keeps the resting top that the slide-in returns, and closeEvent hands it to the
 * slide-out. Both slides run pending events, so the window's handlers can be entered again while
 * it moves.
 */
#include "loans/widgets/aparienciaprestamos.h"

#include "common/dayserial.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/datebox.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/textbox.h"
#include "common/widgets/ventanas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace loans {

void colorFoco(QWidget *control)
{
    common::ColorearControl(control, kAzulFoco, kBlanco);
}

void colorSalida(QWidget *control, bool vacioOCero)
{
    if (vacioOCero)
        common::ColorearControl(control, kNaranja, kBlanco);
    else
        common::ColorearControl(control, kBlanco, kNegro);
}

bool esVacioOCero(const QWidget *control)
{
    // Each cast gives null for a control of another class, so the tests fall through to the one
    // that fits. A box without a value is caught by isNull before its value is looked at.
    if (auto *n = qobject_cast<const common::NumberBox *>(control))
        return n->isNull() || n->valueOr(0.0) == 0.0;
    if (auto *d = qobject_cast<const common::DateBox *>(control))
        return d->isNull() || common::toDaySerial(d->date()) == 0.0;
    if (auto *t = qobject_cast<const common::TextBox *>(control))
        return t->text().isEmpty();
    return false;
}

void coloresSalida(QWidget *control)
{
    colorSalida(control, esVacioOCero(control));
}

void colocar(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(common::twipsRect(left, top, width, height));
}

// As in the other factories here, the parent passed to the constructor owns the new control and
// deletes it; callers keep the pointer only to use it.
common::NumberBox *cajaNumero(QWidget *parent, const QString &name, const QString &display,
                              const QString &edit, int left, int top, int width, int height)
{
    auto *box = new common::NumberBox(parent);
    box->setObjectName(name);
    box->setDisplayFormat(display);
    box->setEditFormat(edit);
    colocar(box, left, top, width, height);
    return box;
}

QPushButton *boton(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                   int height)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    colocar(button, left, top, width, height);
    return button;
}

QComboBox *lista(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setFont(fuenteVerdana(8.25));
    colocar(combo, left, top, width, height);
    return combo;
}

QWidget *cajaGrupo(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    // A plain child widget shows its parent's background unless it fills its own, so without this
    // the Window colour set below would not be seen.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    box->setPalette(palette);
    colocar(box, left, top, width, height);
    return box;
}

QGroupBox *marco(QWidget *parent, const QString &name, const QString &caption, const QColor &relleno,
                 int left, int top, int width, int height)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setFont(fuenteVerdana(8.25));
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, relleno);
    frame->setPalette(palette);
    colocar(frame, left, top, width, height);
    return frame;
}

QFont fuenteVerdana(double points, bool boldItalic)
{
    QFont font;
    // The families are tried in order: the second serves only where the first is not installed.
    font.setFamilies({ QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans") });
    font.setPointSizeF(points);
    font.setBold(boldItalic);
    font.setItalic(boldItalic);
    return font;
}

QLabel *etiqueta(QWidget *parent, const QString &name, const QString &text, int left, int top, int width,
                 int height)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(fuenteVerdana(8.25));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    // The colour is copied from the application palette now; a label already made does not follow
    // a later change of that palette role.
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Shadow));
    label->setPalette(palette);
    colocar(label, left, top, width, height);
    return label;
}

// The current message service is dereferenced here, so one must be in place before this is called.
loans::CPrestamos::Entradas entradasDelPrograma()
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    return { contexto.Miconexion, contexto.session().userId(), contexto.programa().LocalPath,
             *common::messages() };
}

void ponerFondo(QWidget *ventana, const QString &fragmento)
{
    const QString raiz = common::ProgramContext::current().programa().LocalPath;
    if (raiz.isEmpty())
        return;
    const QPixmap imagen(common::findInstalledFile(raiz, fragmento));
    if (imagen.isNull())
        return;
    QPalette palette = ventana->palette();
    // A pixmap brush is not scaled: a picture smaller than the window repeats across it, a larger
    // one is cut off.
    palette.setBrush(QPalette::Window, QBrush(imagen));
    ventana->setPalette(palette);
    ventana->setAutoFillBackground(true);
}

namespace {

int alturaPantallaTwips(const QWidget *ventana)
{
    const QScreen *pantalla = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
    // Without any screen the height is 0, and the slide-out then takes no step for a window whose
    // top is at 0 or lower.
    return pantalla ? int(common::pixelsToTwips(pantalla->geometry().height())) : 0;
}

void ponerTope(QWidget *ventana, int topeTwips)
{
    ventana->move(ventana->x(), common::twipsToWholePixels(topeTwips));
}

} // namespace

int deslizarEntrada(QWidget *ventana)
{
    // The window rests centred over its owner: the slide ends there.
    common::DefinicionesGenerales::CentrarFormulario(
        ventana, common::DefinicionesGenerales::propietarioVisible(ventana));
    // The place is kept in pixels as well, because the steps work in twips and converting back
    // could end a pixel away from it.
    const QPoint sitio = ventana->pos();
    const int reposo = int(std::lround(common::pixelsToTwips(sitio.y())));
    const int alto = alturaPantallaTwips(ventana);
    int tope = alto;
    // Moved to the bottom edge before show(), so that the window does not flash up at its resting
    // place first.
    ponerTope(ventana, tope);
    ventana->show();
    int paso = 0;
    while (tope > reposo) {
        // The step itself grows by 4 twips, so the slide speeds up: from 16200 the top goes to
        // 16196, 16188, 16176. From there to a rest at 5400 it takes 73 steps; the last would
        // reach 5396 and is held at 5400 by the max.
        paso += 4;
        tope = std::max(tope - paso, reposo);
        ponerTope(ventana, tope);
        QCoreApplication::processEvents();
    }
    // The events run during the slide may have closed or hidden the window; only one still showing
    // is put at its exact place.
    if (ventana->isVisible())
        ventana->move(sitio);
    ventana->repaint();
    return reposo;
}

void deslizarSalida(QWidget *ventana, int topeReposo)
{
    const int alto = alturaPantallaTwips(ventana);
    const int altoVentana = int(common::pixelsToTwips(ventana->frameGeometry().height()));
    int tope = int(common::pixelsToTwips(ventana->y()));
    int paso = 0;
    while (tope < alto) {
        paso += 4;
        // While some of the window lies below the top edge of the screen it moves down by the
        // growing step. One wholly above it, such as a top of -3000 with a height of 2400, first
        // jumps to the resting top and falls from there on the next pass.
        if (tope + altoVentana > 0)
            tope += paso;
        else
            tope = topeReposo;
        ponerTope(ventana, tope);
        QCoreApplication::processEvents();
    }
}

// CustomizeWindowHint switches off the default title-bar decorations, so the title and the close
// button have to be asked for by name.
VentanaPrestamo::VentanaPrestamo(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{ }

void VentanaPrestamo::animacionMostrar(QWidget *padre)
{
    // Lets a window that was closed before be shown and closed again; left set, closeEvent would
    // return early and skip the signal and the slide.
    m_cerrando = false;
    // The flags are passed along because setParent with the parent alone would clear them and turn
    // the window into an embedded child. Changing the parent also hides the window; the slide-in
    // shows it again. A null padre keeps the present owner.
    if (padre && parentWidget() != padre)
        setParent(padre, windowFlags());
    m_topeReposo = deslizarEntrada(this);
}

// Reaches nested controls too, but not those created afterwards. Calling it again is harmless,
// since Qt keeps a filter object only once per control.
void VentanaPrestamo::vigilarControles()
{
    const QList<QWidget *> hijos = findChildren<QWidget *>();
    for (QWidget *hijo : hijos)
        hijo->installEventFilter(this);
}

void VentanaPrestamo::closeEvent(QCloseEvent *event)
{
    event->accept();
    // The slide-out runs events, so a second close can arrive before the first has finished. It is
    // accepted but neither emits the signal nor calls descargado again.
    if (m_cerrando)
        return;
    m_cerrando = true;
    Q_EMIT AntesDescargar();
    if (isVisible())
        deslizarSalida(this, m_topeReposo);
    descargado();
}

bool VentanaPrestamo::escapeSoltado(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || event->isAutoRepeat())
        return false;
    // The flag is cleared before admiteEscape or close() runs, so one press can close at most
    // once. The release counts as handled even when the window stays open.
    if (std::exchange(m_escapePulsado, false) && admiteEscape())
        close();
    return true;
}

void VentanaPrestamo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_escapePulsado = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void VentanaPrestamo::keyReleaseEvent(QKeyEvent *event)
{
    if (escapeSoltado(event))
        return;
    QWidget::keyReleaseEvent(event);
}

bool VentanaPrestamo::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        // The press is only noted and still reaches the control, which may have its own use for
        // Escape.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_escapePulsado = true;
        break;
    case QEvent::KeyRelease:
        // Returning true keeps the release from the control, which could otherwise pass it up to
        // keyReleaseEvent for a second round.
        if (escapeSoltado(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::FocusIn:
        if (control)
            entraFoco(control);
        break;
    case QEvent::FocusOut:
        if (control)
            saleFoco(control);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

FormaRedondeada::FormaRedondeada(QWidget *parent)
    : QWidget(parent)
    , m_relleno(common::fromVbColour(kAzulClaro))
    , m_colorBorde(common::fromVbColour(kNaranja))
{
    // Clicks go through the shape to whatever lies beneath it, so it cannot block the boxes it
    // frames.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FormaRedondeada::setRelleno(const QColor &color)
{
    m_relleno = color;
    // update() only schedules the painting, so several setters called in a row normally cost one
    // repaint.
    update();
}

void FormaRedondeada::setColorBorde(const QColor &color)
{
    m_colorBorde = color;
    update();
}

void FormaRedondeada::setBordeVisible(bool visible)
{
    m_bordeVisible = visible;
    update();
}

void FormaRedondeada::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_relleno);
    painter.setPen(m_bordeVisible ? QPen(m_colorBorde, 1.5) : QPen(Qt::NoPen));
    // The outline is centred on the path and reaches 0.75 beyond it, so the inset of 1 on each
    // side keeps it from being clipped: a 100 by 50 shape draws a rectangle of 98 by 48.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

// Qt stacks a new child above its earlier siblings, so a shape that should lie behind its boxes
// must be made before them or lowered afterwards.
FormaRedondeada *forma(QWidget *parent, const QString &name, const QColor &relleno, int left, int top,
                       int width, int height)
{
    auto *shape = new FormaRedondeada(parent);
    shape->setObjectName(name);
    shape->setRelleno(relleno);
    colocar(shape, left, top, width, height);
    return shape;
}

} // namespace loans
