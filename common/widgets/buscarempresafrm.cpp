/*
 * Builds a small window with one text box and passes what was typed to its opener by signal,
 * without searching itself. Buscar_Click raises BuscarEmpresa and then closes the window, and the
 * accepted close raises Descargado, so the opener receives the text before the end of the window.
 * The close box skips the first signal. As the window deletes itself on closing, openers must not
 * keep a plain pointer to it after Descargado.
 */
#include "common/widgets/buscarempresafrm.h"

#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/textbox.h"
#include "common/widgets/ventanas.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

namespace common {

namespace { } // namespace

BuscarEmpresaFRM::BuscarEmpresaFRM(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Búsqueda de Empresas"));
    setFixedSize(common::twipsToWholePixels(7485), common::twipsToWholePixels(2370));

    // Made before the label that has the same rectangle: later siblings are stacked on top, so the
    // text shows over the rounded box.
    auto *shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1(1)"));
    shape->setGeometry(common::twipsRect(345, 705, 6735, 555));
    shape->setStyleSheet(QStringLiteral("QFrame { background-color: #E0E0E0; border-radius: 8px; }"));

    auto *label5
        = new QLabel(QStringLiteral("Introduzca el comienzo del nombre de la empresa que desea buscar. "
                                    "Corvane buscará las empresas que comiencen por el texto introducido."),
                     this);
    label5->setObjectName(QStringLiteral("Label5(1)"));
    label5->setGeometry(common::twipsRect(345, 705, 6735, 555));
    label5->setAlignment(Qt::AlignCenter);
    label5->setWordWrap(true);
    label5->setAttribute(Qt::WA_TranslucentBackground);

    auto *label1 = new QLabel(QStringLiteral("Buscar empresas que comiencen por ..."), this);
    label1->setObjectName(QStringLiteral("Label1(0)"));
    label1->setGeometry(common::twipsRect(330, 1260, 3390, 240));
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label1->setAutoFillBackground(true);
    QPalette white = label1->palette();
    white.setColor(QPalette::Window, Qt::white);
    label1->setPalette(white);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8.25);
    label1->setFont(verdana);

    m_nombre = new TextBox(this);
    m_nombre->setObjectName(QStringLiteral("nombre"));
    m_nombre->setGeometry(common::twipsRect(3735, 1245, 3390, 255));

    auto *buscar = new QPushButton(QStringLiteral("Buscar"), this);
    buscar->setObjectName(QStringLiteral("Buscar"));
    buscar->setGeometry(common::twipsRect(2775, 1635, 1770, 390));
    buscar->setDefault(true);
    connect(buscar, &QPushButton::clicked, this, &BuscarEmpresaFRM::Buscar_Click);

    DefinicionesGenerales::CentrarAlMostrar(this);
    DefinicionesGenerales::CerrarConEscape(this);
    CargarFondo();
}

// Reached after a close, when the flag is already set and nothing is raised, or directly when the
// owner is destroyed, when Descargado still has to go out.
BuscarEmpresaFRM::~BuscarEmpresaFRM()
{
    descargarUnaVez();
}

void BuscarEmpresaFRM::CargarFondo()
{
    const QString path = joinPath(ProgramContext::current().programa().LocalPath,
                                  QStringLiteral("\\datoslocales\\mask\\busemp\\front.xel"));
    QPixmap picture;
    if (!picture.load(path))
        return;
    QPalette p = palette();
    // The picture becomes the window's background brush, which is not scaled to the window. It is
    // set only after a successful load, so a failed one leaves the normal background.
    p.setBrush(QPalette::Window, picture);
    setPalette(p);
    setAutoFillBackground(true);
}

void BuscarEmpresaFRM::Buscar_Click()
{
    // An empty box is not filtered out: the opener gets an empty text and must deal with it.
    const QString empresa = m_nombre->text();
    Q_EMIT BuscarEmpresa(empresa);
    close();
}

void BuscarEmpresaFRM::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A close that was refused leaves the window in use, so it must not count as unloaded.
    if (event->isAccepted())
        descargarUnaVez();
}

void BuscarEmpresaFRM::descargarUnaVez()
{
    if (m_descargado)
        return;
    // Set before the signal, so that a close from inside a slot, or the destructor that follows,
    // finds the work done.
    m_descargado = true;
    Q_EMIT Descargado();
}

} // namespace common
