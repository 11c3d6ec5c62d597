#include "loans/widgets/aparienciaprestamos.h"

#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace loans {

QColor colorVb(int colour)
{
    const auto c = static_cast<unsigned>(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void ColorearControl(QWidget *control, int BackColor, int ForeColor)
{
    if (!control)
        return;
    const QColor fondo = colorVb(BackColor);
    const QColor texto = colorVb(ForeColor);
    QPalette palette = control->palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Base, fondo);
        palette.setColor(group, QPalette::Button, fondo);
        palette.setColor(group, QPalette::Text, texto);
        palette.setColor(group, QPalette::ButtonText, texto);
    }
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void colorFoco(QWidget *control)
{
    ColorearControl(control, kAzulFoco, kBlanco);
}

void colorSalida(QWidget *control, bool vacioOCero)
{
    if (vacioOCero)
        ColorearControl(control, kNaranja, kBlanco);
    else
        ColorearControl(control, kBlanco, kNegro);
}

void colocar(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(common::twipsRect(left, top, width, height));
}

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

QFont fuenteVerdana(double points, bool boldItalic)
{
    QFont font;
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
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Shadow));
    label->setPalette(palette);
    colocar(label, left, top, width, height);
    return label;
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
    palette.setBrush(QPalette::Window, QBrush(imagen));
    ventana->setPalette(palette);
    ventana->setAutoFillBackground(true);
}

namespace {

int alturaPantallaTwips(const QWidget *ventana)
{
    const QScreen *pantalla = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
    return pantalla ? int(common::pixelsToTwips(pantalla->geometry().height())) : 0;
}

void ponerTope(QWidget *ventana, int topeTwips)
{
    ventana->move(ventana->x(), common::twipsToWholePixels(topeTwips));
}

} // namespace

int deslizarEntrada(QWidget *ventana)
{
    const int alto = alturaPantallaTwips(ventana);
    int tope = alto;
    ponerTope(ventana, tope);
    ventana->show();
    // The frame is known once the window is shown.
    const int altoVentana = int(common::pixelsToTwips(ventana->frameGeometry().height()));
    const int reposo = int(std::lround(double(alto) - altoVentana - 500.0));
    int paso = 0;
    while (tope > reposo) {
        paso += 4;
        tope = std::max(tope - paso, reposo);
        ponerTope(ventana, tope);
        QCoreApplication::processEvents();
    }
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
        if (tope + altoVentana > 0)
            tope += paso;
        else
            tope = topeReposo;
        ponerTope(ventana, tope);
        QCoreApplication::processEvents();
    }
}

VentanaPrestamo::VentanaPrestamo(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{ }

void VentanaPrestamo::animacionMostrar(QWidget *padre)
{
    m_cerrando = false;
    if (padre && parentWidget() != padre)
        setParent(padre, windowFlags());
    m_topeReposo = deslizarEntrada(this);
}

void VentanaPrestamo::vigilarControles()
{
    const QList<QWidget *> hijos = findChildren<QWidget *>();
    for (QWidget *hijo : hijos)
        hijo->installEventFilter(this);
}

void VentanaPrestamo::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_cerrando)
        return;
    m_cerrando = true;
    Q_EMIT AntesDescargar();
    if (isVisible())
        deslizarSalida(this, m_topeReposo);
    descargado();
}

void VentanaPrestamo::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

bool VentanaPrestamo::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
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
    , m_relleno(colorVb(kAzulClaro))
    , m_colorBorde(colorVb(kNaranja))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FormaRedondeada::setRelleno(const QColor &color)
{
    m_relleno = color;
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
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

} // namespace loans
