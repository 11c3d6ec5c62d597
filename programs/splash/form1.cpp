/*
 * Shows the start-up picture with an animation and a loading label, and closes itself when its
 * time limit runs out. The constructor builds the children, tries to replace the drawn picture
 * with the installed one, centres the window and starts the timer. The timer, the X button and
 * Escape all lead to close(), and closeEvent then closes the program's other windows and emits
 * Descargado once. The picture covers the whole form, so dragging works through an event filter
 * that shares its state with the form's own mouse handlers.
 */
#include "programs/splash/form1.h"

#include "common/paths.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QTimer>
#include <QWindow>

namespace splash {

namespace {

// A light backdrop, so that the black label at the top stays readable.
void pintarFondo(QPainter &painter, const QRect &area)
{
    QLinearGradient degradado(area.topLeft(), area.bottomLeft());
    degradado.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    degradado.setColorAt(0.55, QColor(0xDC, 0xE8, 0xF5));
    degradado.setColorAt(1.0, QColor(0x7F, 0xA6, 0xD0));
    painter.fillRect(area, degradado);
    painter.setPen(Qt::NoPen);
    // An opacity of 70 out of 255 lets the gradient show through the circles.
    const QColor circulo(0xFF, 0xFF, 0xFF, 70);
    painter.setBrush(circulo);
    // The centres are measured from 0, 0 and ignore the area's own corner, so the area has to
    // start there, as an image's rect does.
    painter.drawEllipse(QPointF(area.width() * 0.15, area.height() * 0.85), area.height() * 0.6,
                        area.height() * 0.6);
    // This centre lies below the lower edge, so only the top of the circle shows: at a height of
    // 200 it is centred at y = 220 with radius 100 and is visible from y = 120.
    painter.drawEllipse(QPointF(area.width() * 0.8, area.height() * 1.1), area.height() * 0.5,
                        area.height() * 0.5);
}

} // namespace

Form1::Form1(int limiteMs, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_limiteMs(limiteMs)
    , m_carpeta(QCoreApplication::applicationDirPath())
    , m_imagen(imagenIncorporada())
{
    setObjectName(QStringLiteral("Form1"));
    // The title the starters know the process by; the window itself has no
    // caption bar, so it is never seen.
    setWindowTitle(TituloAplicacion.toString());
    // At 15 twips per pixel this is 519 by 214 pixels.
    setFixedSize(common::twipsToWholePixels(7785), common::twipsToWholePixels(3210));

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(common::twipsRect(0, 0, 7785, 3210));
    m_image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture keeps its own size from the top left corner; a larger one is cut off at the
    // right and bottom.
    m_image1->setScaledContents(false);
    m_image1->setPixmap(QPixmap::fromImage(m_imagen));
    // The label fills the form, so presses on the background arrive here and not at the form; the
    // filter turns them into drags.
    m_image1->installEventFilter(this);

    m_pelicula = new common::Animacion(this);
    m_pelicula->setObjectName(QStringLiteral("ShockwaveFlash1"));
    // Flush with the right edge: 6135 + 1650 = 7785. Made after the picture, it is stacked above
    // it.
    m_pelicula->setGeometry(common::twipsRect(6135, 0, 1650, 390));
    m_pelicula->installEventFilter(this);

    m_label1 = new QLabel(QStringLiteral("Cargando Programa"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(common::twipsRect(3450, 45, 3030, 315));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setAutoFillBackground(false);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(9.75);
    m_label1->setFont(verdana);
    QPalette negro = m_label1->palette();
    negro.setColor(QPalette::WindowText, Qt::black);
    m_label1->setPalette(negro);
    m_label1->installEventFilter(this);

    m_command1 = new QPushButton(QStringLiteral("X"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(5205, 1665, 345, 285));
    m_command1->setToolTip(QStringLiteral("Cerrar"));
    m_command1->setStyleSheet(QStringLiteral("background-color: #FF8000;"));
    // Stays hidden until mostrarSolo.
    m_command1->hide();
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(m_limiteMs);
    connect(m_timer1, &QTimer::timeout, this, &QWidget::close);

    // Needs the picture label and the animation, so it can only run once both exist.
    CargarGrafico();
    CentrarenPantalla(this, nullptr);
    // The limit counts from construction, not from the moment the window is shown.
    m_timer1->start();
}

// Keeps the drawn picture when the installed one is missing or unreadable. The animation's file is
// set only after the picture has been read, so without the picture there is no film either.
void Form1::CargarGrafico()
{
    const QString fichero = common::findInstalledFile(m_carpeta, FicheroImagen.toString());
    QImageReader lector(fichero);
    // The format is taken from the file's bytes, so an extension that does not match does not stop
    // the reading.
    lector.setDecideFormatFromContent(true);
    const QImage leida = lector.read();
    if (leida.isNull())
        return;
    m_imagen = leida;
    m_imagenDeFichero = true;
    m_image1->setPixmap(QPixmap::fromImage(m_imagen));
    m_pelicula->setMovie(common::joinPath(m_carpeta, FicheroPelicula.toString()));
}

void Form1::DescargarTodo()
{
    // A list taken before any window closes, walked from its end. This form is in it too, which
    // closeEvent allows for.
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    for (qsizetype i = ventanas.size() - 1; i >= 0; --i) {
        QWidget *ventana = ventanas.at(i);
        if (ventana->windowType() != Qt::Desktop)
            ventana->close();
    }
}

void Form1::CentrarenPantalla(QWidget *formulario, QWidget *padre)
{
    common::DefinicionesGenerales::CentrarFormulario(formulario, padre);
}

QImage Form1::imagenIncorporada()
{
    // The pixels of a new QImage are undefined; pintarFondo covers all of them, so no fill is
    // needed first.
    QImage imagen(AnchoImagen, AltoImagen, QImage::Format_RGB32);
    QPainter painter(&imagen);
    painter.setRenderHint(QPainter::Antialiasing);
    pintarFondo(painter, imagen.rect());
    return imagen;
}

QImage Form1::imagenCreditos()
{
    QImage imagen(AnchoImagen, AltoImagen, QImage::Format_RGB32);
    QPainter painter(&imagen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    pintarFondo(painter, imagen.rect());

    // pintarFondo leaves the painter with no pen and a white brush, so both are set again for the
    // frame.
    painter.setPen(QPen(QColor(0x2B, 0x4F, 0x7E), 2));
    painter.setBrush(Qt::NoBrush);
    // Moved in by 1 because the pen is 2 wide and centred on the line: the stroke covers pixels 0
    // to 2 and none of it is cut off.
    painter.drawRect(QRectF(imagen.rect()).adjusted(1, 1, -1, -1));

    QFont titulo(QStringLiteral("DejaVu Sans"));
    titulo.setBold(true);
    titulo.setPixelSize(34);
    painter.setFont(titulo);
    painter.setPen(QColor(0x1B, 0x3A, 0x63));
    painter.drawText(QRect(0, 60, imagen.width(), 50), Qt::AlignCenter, QStringLiteral("Vennick Kelvane"));

    QFont pie(QStringLiteral("DejaVu Sans"));
    pie.setPixelSize(13);
    painter.setFont(pie);
    painter.setPen(QColor(0x24, 0x3F, 0x60));
    painter.drawText(QRect(0, 115, imagen.width(), 24), Qt::AlignCenter,
                     QStringLiteral("Análisis económico-financiero"));
    return imagen;
}

// Turns the splash into a window the user closes: the loading signs give way to the X button, and
// Escape works. The limit timer is not stopped here.
void Form1::mostrarSolo()
{
    m_solo = true;
    m_label1->hide();
    m_pelicula->hide();
    m_command1->show();
    m_command1->raise();
    // Lets the form take the keyboard focus, which keyPressEvent needs to see Escape.
    setFocusPolicy(Qt::StrongFocus);
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    if (m_solo && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (m_descargado)
        return;
    // Set before DescargarTodo, which calls close() on this window as well; a later close finds it
    // set and leaves, so the signal goes out once.
    m_descargado = true;
    m_timer1->stop();
    DescargarTodo();
    Q_EMIT Descargado();
}

// Answers whether the movement was used for dragging, so that the form can pass on the rest.
bool Form1::arrastrar(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    const QPoint desplazamiento = global - m_ultimaPosicion;
    // Updated even when the buttons do not match, so that a drag resumed later does not jump by
    // the distance covered in between.
    m_ultimaPosicion = global;
    // Only the left button alone drags.
    if (event->buttons() != Qt::LeftButton)
        return false;
    // The window system is asked to do the move first, since some platforms do not let a program
    // place its own windows. Once it accepts, it is not asked again until the next press.
    if (!m_arrastrando && windowHandle() && windowHandle()->startSystemMove()) {
        m_arrastrando = true;
        return true;
    }
    // Otherwise the window follows the pointer: from 100, 100 to 104, 97 it moves 4 right and 3
    // up.
    move(pos() + desplazamiento);
    return true;
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    m_ultimaPosicion = event->globalPosition().toPoint();
    m_arrastrando = false;
    QWidget::mousePressEvent(event);
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    if (!arrastrar(event))
        QWidget::mouseMoveEvent(event);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    const bool raton = tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseMove
        || tipo == QEvent::MouseButtonRelease || tipo == QEvent::MouseButtonDblClick;
    if (!raton)
        return QWidget::eventFilter(watched, event);
    // The cast holds because the four types let through above are all delivered as QMouseEvent.
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched == m_image1) {
        if (tipo == QEvent::MouseButtonPress) {
            m_ultimaPosicion = mouse->globalPosition().toPoint();
            m_arrastrando = false;
        } else if (tipo == QEvent::MouseMove) {
            arrastrar(mouse);
        }
        // Consumed, releases and double clicks included: a mouse event the label ignored would go
        // on to the form and be handled a second time.
        return true;
    }
    // The label and the animation start no drag.
    if (watched == m_label1 || watched == m_pelicula)
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace splash
