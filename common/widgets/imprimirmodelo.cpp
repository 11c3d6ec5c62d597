/*
 * Builds a fixed-size window filled by a print preview and owns the high-resolution printer behind
 * it. The printer is created before the preview, which is constructed on it.
 */
#include "common/widgets/imprimirmodelo.h"

#include "common/twips.h"
#include "common/widgets/ventanas.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace common {

// QPrinter is not a QObject, so no parent can delete it; the destructor has to.
ImprimirModelo::ImprimirModelo(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_printer(new QPrinter(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("Previsualización para impresión del Modelo 201"));
    setFixedSize(qRound(twipsToPixels(12180)), qRound(twipsToPixels(10695)));

    m_prt = new QPrintPreviewWidget(m_printer, this);
    m_prt->setObjectName(QStringLiteral("prt"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_prt);

    DefinicionesGenerales::CentrarAlMostrar(this);
    DefinicionesGenerales::CerrarConEscape(this);
    // CustomZoom holds the factor at 1.0, whereas the fitting modes would derive it from the
    // view's size.
    m_prt->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_prt->setZoomFactor(1.0);
}

ImprimirModelo::~ImprimirModelo()
{
    // The preview goes before the printer it draws for.
    delete m_prt;
    delete m_printer;
}

} // namespace common
