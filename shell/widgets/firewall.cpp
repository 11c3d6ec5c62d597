/*
 * Shows a warning that a firewall may block the connection to the database server, with a box to
 * stop it from appearing again. The constructor lays out the controls and loads the background
 * picture, but leaves the text empty: textoAviso composes it for a program and setTexto puts it
 * in. Only the button handler stores the user's choice, as a variable in the database. Closing the
 * dialog in another way stores nothing, even with the box ticked.
 */
#include "shell/widgets/firewall.h"

#include "common/paths.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "data/xelcia4.h"
#include "shell/widgets/conexion.h"
#include "shell/widgets/controlesventana.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace shell {

// Builds one sentence around two variable pieces, comienzo at its start and nombre before its
// closing words. A program that matches neither comparison keeps the initial values of both.
QString FireWall::textoAviso(common::ProgramId programa)
{
    QString comienzo = QStringLiteral("El programa");
    QString nombre = QStringLiteral("Halvex 2008");
    if (programa == common::ProgramId::Merovane) {
        comienzo = QStringLiteral("Merovane 2010");
        nombre = QStringLiteral("Merovane 2008");
    } else if (programa == common::ProgramId::Quintara) {
        comienzo = QStringLiteral("Quintara 2009");
        nombre = QStringLiteral("Quintara 2008");
    }
    return comienzo
        + QStringLiteral(" intentará acceder al servidor de base de datos. Para que pueda establecer la "
                         "conexión, si hay un cortafuegos en este equipo, en el servidor o entre ambos, "
                         "debe permitir que este programa se conecte al servidor de base de datos a través "
                         "de la red; de lo contrario, ")
        + nombre + QStringLiteral(" NO FUNCIONARÁ CORRECTAMENTE.");
}

FireWall::FireWall(QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FireWall"));
    setWindowTitle(Titulo.toString());
    setModal(true);
    setFixedSize(common::twipsToWholePixels(7095), common::twipsToWholePixels(3525));

    m_texto = new QLabel(this);
    m_texto->setObjectName(QStringLiteral("Texto"));
    m_texto->setGeometry(common::twipsRect(1680, 240, 5175, 2205));
    m_texto->setAlignment(Qt::AlignCenter);
    m_texto->setWordWrap(true);
    // With no fill of its own, the label lets the picture painted by the dialog show through
    // behind the text.
    m_texto->setAutoFillBackground(false);
    m_texto->setFont(verdana(9.75, true));

    m_check1 = new QCheckBox(QStringLiteral("No volver a mostrar el mensaje"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setGeometry(common::twipsRect(1680, 2640, 3615, 315));

    m_command1 = new QPushButton(QStringLiteral("Aceptar"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(5505, 2595, 1350, 405));
    m_command1->setDefault(true);
    connect(m_command1, &QPushButton::clicked, this, &FireWall::Command1_Click);

    Form_Load();
}

void FireWall::setTexto(const QString &texto)
{
    m_texto->setText(texto);
}

QString FireWall::texto() const
{
    return m_texto->text();
}

void FireWall::Form_Load()
{
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    // If no picture can be read, m_imagen is null and paintEvent leaves the plain dialog
    // background.
    const QString fichero = common::findInstalledFile(common::ProgramContext::current().programa().LocalPath,
                                                      Imagen.toString());
    m_imagen = leerImagen(fichero);
    update();
}

void FireWall::Command1_Click()
{
    if (m_check1->isChecked()) {
        // A database object set on the dialog takes precedence over the one of the program
        // context. With neither, the choice is not stored and the dialog still closes.
        data::OConexionBasedatos *baseDatos
            = m_baseDatos ? m_baseDatos : common::ProgramContext::current().Miconexion;
        // The store is chosen the same way: the dialog's own connection window first, then the
        // newest one loaded.
        Conexion *conexion = m_conexion ? m_conexion.data() : Conexion::actual();
        if (baseDatos) {
            if (conexion) {
                baseDatos->Guardarvariable(ClaveMostrar.toString(), QStringLiteral("0"), conexion->XelCIA1());
            } else {
                // Guardarvariable needs a store even when no connection window is loaded, so a
                // temporary one serves for this single call.
                data::XelCIA4 almacen;
                baseDatos->Guardarvariable(ClaveMostrar.toString(), QStringLiteral("0"), almacen);
            }
        }
    }
    accept();
}

void FireWall::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (m_imagen.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_imagen);
}

// Activation changes are reported both on gaining and on losing the active state; the
// isActiveWindow test picks the gain, so the dialog does not raise itself while the user is moving
// to another window.
void FireWall::changeEvent(QEvent *event)
{
    // Top-most each time it becomes active, without moving it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        raise();
    QDialog::changeEvent(event);
}

} // namespace shell
