/*
 * Builds a fixed-size waiting window and controls how long it lives. The constructor lays out the
 * texts, strips and button, hides the warning controls and ends in cargar, which adds the
 * animation for two programs, has the window centred and starts the timer whose tick reveals the
 * warning. PleaseWaitScope owns one such window for the length of a step, and avisoEspera keeps a
 * single scope behind a nesting counter. The animation and the warning both depend on timers, so
 * they move only while events are being processed.
 */
#include "common/widgets/esperar.h"

#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace common {

namespace {

QRect rectTwips(int left, int top, int width, int height)
{
    return QRect(twipsToWholePixels(left), twipsToWholePixels(top), twipsToWholePixels(width),
                 twipsToWholePixels(height));
}

// The parent owns the strip. A child widget does not paint its palette's Window colour by itself,
// hence the automatic background fill.
QFrame *banda(QWidget *parent, const QString &name, const QColor &color, const QRect &geometry)
{
    auto *shape = new QFrame(parent);
    shape->setObjectName(name);
    shape->setFrameShape(QFrame::NoFrame);
    shape->setAutoFillBackground(true);
    QPalette pal = shape->palette();
    pal.setColor(QPalette::Window, color);
    shape->setPalette(pal);
    shape->setGeometry(geometry);
    return shape;
}

// A pointSize of 0 keeps the font inherited from the window, and an invalid colour keeps the
// inherited text colour; Label3 uses both. The translucent background lets the strip or window
// colour behind the text show through.
QLabel *etiqueta(QWidget *parent, const QString &name, const QString &text, const QRect &geometry,
                 int pointSize, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setGeometry(geometry);
    label->setWordWrap(true);
    if (pointSize > 0) {
        QFont font(QStringLiteral("Verdana"), pointSize);
        label->setFont(font);
    }
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    return label;
}

// The strip's animation: a light block sweeping over a blue ground.
class Animacion : public QWidget
{
public:
    explicit Animacion(QWidget *parent)
        : QWidget(parent)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // Forty steps of 60 ms make one sweep of about 2.4 seconds before the block starts
            // again.
            m_paso = (m_paso + 1) % 40;
            update();
        });
        timer->start(60);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 255));
        const int ancho = qMax(8, width() / 6);
        // The path is one block longer than the widget, so the block enters from beyond the left
        // edge. At a width of 240 the block is 40 wide: step 0 puts it at -40, step 10 at 30 and
        // step 39 at 233.
        const int x = (width() + ancho) * m_paso / 40 - ancho;
        painter.fillRect(QRect(x, 2, ancho, height() - 4), QColor(255, 128, 0));
    }

private:
    // Starts a quarter of the way along, so the block is already in view if only the first paint
    // gets through.
    int m_paso = 10;
};

} // namespace

Esperar::Esperar(QWidget *owner)
    : Esperar(ProgramContext::current().program(), owner)
{ }

Esperar::Esperar(ProgramId program, QWidget *owner)
    : QWidget(owner,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Esperar"));
    setWindowTitle(QStringLiteral("Accediendo a Datos."));
    setFixedSize(twipsToWholePixels(5010), twipsToWholePixels(1590));
    // The controls' 8-point sans face (or the nearest one present), so the
    // texts fit the design-time sizes.
    QFont font = this->font();
    font.setFamilies(
        { QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans") });
    font.setPointSize(8);
    setFont(font);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 128, 0));
    setPalette(pal);

    m_Label1
        = etiqueta(this, QStringLiteral("Label1"), QStringLiteral("Accediendo a Datos (Espere, por favor)"),
                   rectTwips(45, 15, 4920, 555), 12, palette().color(QPalette::HighlightedText));
    m_Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_Label2
        = etiqueta(this, QStringLiteral("Label2"),
                   QStringLiteral("No seleccione ninguna opción mientras se accede a datos, espere a que se "
                                  "complete la operación."),
                   rectTwips(135, 315, 4800, 720), 9, QColor(Qt::white));
    m_Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Siblings created later lie on top. This strip starts at 780 twips and covers the lower end
    // of Label2's rectangle, which reaches 1035, while Label3 and Command1 must be created after
    // it to stay visible.
    banda(this, QStringLiteral("Shape2"), QColor(Qt::white), rectTwips(0, 780, 5010, 435));
    m_Label3
        = etiqueta(this, QStringLiteral("Label3"), QStringLiteral("Parece que la aplicación no responde"),
                   rectTwips(165, 870, 3300, 240), 0, QColor());
    m_Label3->setWordWrap(false);
    m_Command1 = new QPushButton(QStringLiteral("Cerrar Aplicación"), this);
    m_Command1->setObjectName(QStringLiteral("Command1"));
    m_Command1->setGeometry(rectTwips(3150, 825, 1785, 330));
    connect(m_Command1, &QPushButton::clicked, this, &Esperar::Command1_Click);
    banda(this, QStringLiteral("Shape1"), QColor(Qt::red), rectTwips(0, 1200, 5010, 390));

    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only the interval is set here; cargar starts the timer.
    m_Timer1->setInterval(IntervaloAviso);
    connect(m_Timer1, &QTimer::timeout, this, &Esperar::Timer1_Timer);

    m_Label3->hide();
    m_Command1->hide();
    cargar(program);
}

// The timer starts last, so an exception in an earlier step leaves the window without its later
// warning.
void Esperar::cargar(ProgramId program)
{
    // A failure while loading ends the load quietly; the window still opens.
    try {
        if (program == ProgramId::Merovane || program == ProgramId::Quintara) {
            auto *flash = new Animacion(this);
            flash->setObjectName(QStringLiteral("CalculandoPeliflash"));
            flash->setGeometry(rectTwips(15, 1215, 4980, 360));
            DefinicionesGenerales::CentrarAlMostrar(this);
            // The path is only kept for movie(); Animacion paints its block without reading the
            // file.
            m_movie = ProgramContext::current().programa().LocalPath
                + QStringLiteral("/DatosLocales/extras/fiu.xel");
        } else {
            DefinicionesGenerales::CentrarAlMostrar(this);
        }
        m_Label3->hide();
        m_Command1->hide();
        m_Timer1->start();
    } catch (...) { }
}

void Esperar::closeEvent(QCloseEvent *event)
{
    // No control box: only the caller unloads the window.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// The timer is not single-shot and ticks again after each interval; showing controls that are
// already visible changes nothing.
void Esperar::Timer1_Timer()
{
    m_Command1->show();
    m_Label3->show();
}

void Esperar::Command1_Click()
{
    if (msgBox(QStringLiteral("¿Desea cancelar esta operación? Si responde Sí, saldrá de la aplicación. Le "
                              "recomendamos que seleccione 'No' y espere a que la operación termine."),
               vbYesNo + vbQuestion)
        == vbYes)
        ProgramContext::current().programa().KillPrograma();
}

PleaseWaitScope::PleaseWaitScope(QWidget *owner)
    : m_window(new Esperar(owner))
{
    // The scope deletes the window itself, so closing must not. The QPointer becomes null if the
    // owner is destroyed first and takes the window with it, which prevents a second delete.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->show();
    Xel::ProcesarEventos();
}

PleaseWaitScope::~PleaseWaitScope()
{
    release();
}

void PleaseWaitScope::release()
{
    // Deleting null does nothing, so release may be called early and again by the destructor.
    delete m_window.data();
    m_window.clear();
}

// The calls true, true, false, false take the counter through 1, 2, 1, 0, and only the last one
// removes the window. The static state has no lock and the function handles widgets, so it belongs
// to the GUI thread.
void avisoEspera(bool esperando)
{
    static int anidadas = 0;
    static std::unique_ptr<PleaseWaitScope> ventana;
    if (!esperando) {
        // A surplus false at zero is ignored and cannot push the counter below zero.
        if (anidadas > 0 && --anidadas == 0)
            ventana.reset();
        return;
    }
    // The call is counted even when no window is added, so that its matching false balances it.
    if (++anidadas > 1)
        return;
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    const bool yaMostrada = std::any_of(ventanas.cbegin(), ventanas.cend(), [](QWidget *w) {
        return qobject_cast<Esperar *>(w) && w->isVisible();
    });
    // When another window is already visible, ventana stays null and the final reset leaves that
    // window alone.
    if (!yaMostrada)
        ventana = std::make_unique<PleaseWaitScope>(QApplication::activeWindow());
}

} // namespace common
