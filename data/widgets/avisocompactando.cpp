/*
 * Lays out the small modeless notice that stays on screen during a compaction. The constructor
 * builds a framed label at fixed places given in twips, and the first show event runs Form_Load,
 * which places the window over its owner. Nothing here starts or watches a compaction, so the
 * notice stays up until other code closes it.
 */
#include "data/widgets/avisocompactando.h"

#include "common/twips.h"
#include "common/widgets/ventanas.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

namespace data {

namespace { } // namespace

AvisoCompactando::AvisoCompactando(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("AvisoCompactando"));
    setModal(false);
    setFixedSize(common::twipsToWholePixels(5835), common::twipsToWholePixels(855));
    setWindowTitle(QStringLiteral("Compactando Datos"));

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(common::twipsRect(60, 30, 5625, 720));
    m_frame1->setFrameShape(QFrame::Box);
    m_frame1->setAutoFillBackground(true);
    // Auto-fill paints with the Window role, so the frame takes that colour from the dialog's own
    // palette.
    QPalette fondo = m_frame1->palette();
    fondo.setColor(QPalette::Window, palette().color(QPalette::Window));
    m_frame1->setPalette(fondo);

    // Frame1 sits at (60, 30): the label is placed relative to it.
    m_label1 = new QLabel(textoAviso(), m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    // The given place is the dialog's: 105 less Frame1's 60 puts the label 45 twips inside the
    // frame, and 135 less 30 puts it 105 down.
    m_label1->setGeometry(common::twipsRect(105, 135, 5415, 480)
                              .translated(-common::twipsToWholePixels(60), -common::twipsToWholePixels(30)));
    m_label1->setWordWrap(true);
    m_label1->setAutoFillBackground(true);
    QPalette titulo = m_label1->palette();
    titulo.setColor(QPalette::Window, palette().color(QPalette::HighlightedText));
    m_label1->setPalette(titulo);
}

AvisoCompactando::~AvisoCompactando() = default;

QString AvisoCompactando::textoAviso()
{
    return QStringLiteral("Compactando las bases de datos, esta operación puede tardar varios minutos... Por "
                          "favor, permanezca a la espera...");
}

void AvisoCompactando::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event at every show; the flag keeps a later one from centring the notice
    // again.
    if (!m_cargado) {
        m_cargado = true;
        Form_Load();
    }
}

void AvisoCompactando::keyPressEvent(QKeyEvent *event)
{
    // No cancel command: the compaction's owner closes the notice.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog answers Escape with reject(), which would hide the notice, so the key is taken
        // before the base class sees it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AvisoCompactando::Form_Load()
{
    common::DefinicionesGenerales::CentrarFormulario(this,
                                                     common::DefinicionesGenerales::propietarioVisible(this));
    setWindowTitle(QStringLiteral("Compactando Datos"));
}

} // namespace data
