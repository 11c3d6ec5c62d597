/*
 * Builds a fixed-size modal dialog whose two choice buttons lead to elegir(), which stores the
 * flags, hands them to the destination and accepts. Until then m_eligido is false, and reject()
 * and closeEvent() use it to keep the dialog open and to send Escape and the title-bar close to
 * the exit button's handler. Mouse events of the dialog and of its label meet in arrastrar(),
 * which holds the drag state. The constructor already loads the background, so the program's
 * LocalPath must be set before a dialog is made.
 */
#include "data/widgets/seleccionconexion.h"

#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"

#include <QCloseEvent>
#include <QFont>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

namespace data {

namespace {

QString explicacion()
{
    return QStringLiteral("Corvane")
        + QStringLiteral(
               " le ofrece 2 opciones, conexión en RED o conexión local; la conexión en red hará que "
               "Corvane se conecte al servidor central de base de datos donde están todos los datos de "
               "todos los usuarios conectados; la conexión local accede a los datos que tiene en su "
               "equipo. Seleccione el tipo de conexión.");
}

} // namespace

SeleccionConexion::SeleccionConexion(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SeleccionConexion"));
    setModal(true);
    setFixedSize(common::twipsToWholePixels(6810), common::twipsToWholePixels(5280));
    QPalette fondoBlanco = palette();
    fondoBlanco.setColor(QPalette::Window, Qt::white);
    setPalette(fondoBlanco);
    setAutoFillBackground(true);

    m_command3 = new QPushButton(QStringLiteral("Salir"), this);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setGeometry(common::twipsRect(6090, 90, 645, 405));
    // Auto-default is off on all three buttons, so Enter finds no default button to press.
    m_command3->setAutoDefault(false);

    m_label2 = new QLabel(explicacion(), this);
    m_label2->setObjectName(QStringLiteral("Label2(2)"));
    m_label2->setProperty("index", 2);
    m_label2->setGeometry(common::twipsRect(1095, 990, 5130, 2205));
    m_label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label2->setWordWrap(true);
    // The label leaves its background unpainted so that the picture drawn by paintEvent() shows
    // behind the text.
    m_label2->setAutoFillBackground(false);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(9.75);
    m_label2->setFont(verdana);
    QPalette resaltado = m_label2->palette();
    resaltado.setColor(QPalette::WindowText, resaltado.color(QPalette::Highlight));
    m_label2->setPalette(resaltado);
    m_label2->installEventFilter(this);

    m_command1 = new QPushButton(QStringLiteral("Conexión en RED"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(705, 4395, 2415, 405));
    m_command1->setAutoDefault(false);

    m_command2 = new QPushButton(QStringLiteral("Conexión Local (DeskTop) "), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setGeometry(common::twipsRect(3855, 4410, 2415, 405));
    m_command2->setAutoDefault(false);

    connect(m_command1, &QPushButton::clicked, this, &SeleccionConexion::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &SeleccionConexion::Command2_Click);
    connect(m_command3, &QPushButton::clicked, this, &SeleccionConexion::Command3_Click);

    Form_Load();
}

QString SeleccionConexion::ficheroFondo()
{
    return common::findInstalledFile(common::ProgramContext::current().programa().LocalPath,
                                     QStringLiteral("\\datoslocales\\mask\\sinc\\tipcon.xel"));
}

void SeleccionConexion::Form_Load()
{
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    // The picture's type is read from its content; a missing or broken file
    // leaves the background plain.
    QImageReader lector(ficheroFondo());
    lector.setDecideFormatFromContent(true);
    m_fondo = lector.read();
}

// Exactly one flag ends up true: (false, true) for the network button, (true, false) for the local
// one. The destination runs before accept(), so it has the choice by the time a caller's exec()
// returns.
void SeleccionConexion::elegir(bool access, bool mySQL)
{
    Access = access;
    MySQL = mySQL;
    // Set before accept(), because closeEvent() refuses a close while this is false.
    m_eligido = true;
    if (m_destino)
        m_destino(access, mySQL);
    accept();
}

void SeleccionConexion::Command1_Click()
{
    elegir(false, true);
}

void SeleccionConexion::Command2_Click()
{
    elegir(true, false);
}

void SeleccionConexion::Command3_Click()
{
    common::ProgramContext::current().programa().KillPrograma();
}

void SeleccionConexion::reject()
{
    // The base reject() is not called, so this path does not close the dialog; after a choice it
    // does nothing.
    if (!m_eligido)
        Command3_Click();
}

void SeleccionConexion::closeEvent(QCloseEvent *event)
{
    if (m_eligido) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    // The title-bar close is "Salir"; the program's own closes wait for a choice.
    if (event->spontaneous())
        Command3_Click();
}

void SeleccionConexion::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    if (!m_fondo.isNull())
        painter.drawImage(QPoint(0, 0), m_fondo);
    painter.setPen(palette().color(QPalette::Dark));
    // The one-pixel outline extends one pixel past the rectangle's width and height. In a 400 by
    // 300 window, a 399 by 299 rectangle puts the right edge on column 399, the last visible one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The event must be a mouse event, since it is cast unchecked. Screen coordinates are used, so the
// result is the same whether it came from the dialog or the label.
bool SeleccionConexion::arrastrar(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pulsado = mouse->button() == Qt::LeftButton;
        // Distance from the frame's corner to the pointer. With the frame at (100, 100) and a
        // press at (130, 150) it is (30, 50); a move to (140, 155) then puts the frame at (110,
        // 105).
        m_desplazamiento = global - frameGeometry().topLeft();
        return m_pulsado;
    case QEvent::MouseMove:
        // Only the left button alone drags.
        if (mouse->buttons() != Qt::LeftButton)
            return false;
        // A move with no recorded press takes its offset from the present position, so the window
        // does not jump.
        if (!m_pulsado) {
            m_pulsado = true;
            m_desplazamiento = global - frameGeometry().topLeft();
            return true;
        }
        // Once the window system takes over the move, the press is forgotten, as the release may
        // not arrive here. If it declines, the window is moved by hand below.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_pulsado = false;
            return true;
        }
        move(global - m_desplazamiento);
        return true;
    case QEvent::MouseButtonRelease:
        m_pulsado = false;
        return false;
    default:
        return false;
    }
}

void SeleccionConexion::mousePressEvent(QMouseEvent *event)
{
    if (!arrastrar(event))
        QDialog::mousePressEvent(event);
}

void SeleccionConexion::mouseMoveEvent(QMouseEvent *event)
{
    if (!arrastrar(event))
        QDialog::mouseMoveEvent(event);
}

void SeleccionConexion::mouseReleaseEvent(QMouseEvent *event)
{
    arrastrar(event);
    QDialog::mouseReleaseEvent(event);
}

bool SeleccionConexion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label2
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease)) {
        if (arrastrar(event))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace data
