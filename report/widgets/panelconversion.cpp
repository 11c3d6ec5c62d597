/*
 * Puts up a small window-modal panel with a busy bar while a conversion runs, and ties its life to
 * a scope object. The constructor builds the labels and starts a one-second timer that refreshes
 * the elapsed time through contar(). PanelConversionScope creates and shows the panel, and its
 * destructor deletes it along with its child widgets and timer.
 */
#include "report/widgets/panelconversion.h"

#include "common/widgets/ventanas.h"
#include "report/conversor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace report {

PanelConversion::PanelConversion(const QString &formato, QWidget *owner, bool oficinaEnMarcha)
    : QWidget(owner,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PanelConversion"));
    setWindowTitle(QStringLiteral("Guardar el informe"));
    setWindowModality(Qt::WindowModal);
    auto *capa = new QVBoxLayout(this);
    m_texto = new QLabel(QStringLiteral("Convirtiendo el informe a %1…").arg(formato), this);
    QFont negrita = m_texto->font();
    negrita.setBold(true);
    m_texto->setFont(negrita);
    capa->addWidget(m_texto);
    auto *barra = new QProgressBar(this);
    // With both ends at 0, QProgressBar shows a moving busy indicator instead of a percentage.
    barra->setRange(0, 0);
    barra->setTextVisible(false);
    barra->setMinimumWidth(420);
    capa->addWidget(barra);
    m_tiempo = new QLabel(this);
    capa->addWidget(m_tiempo);
    if (!oficinaEnMarcha && ConversorDocumentos::procesoMantenido() == 0) {
        auto *nota = new QLabel(
            QStringLiteral("La primera conversión tarda unos segundos más: LibreOffice se está iniciando."),
            this);
        nota->setObjectName(QStringLiteral("nota"));
        nota->setWordWrap(true);
        capa->addWidget(nota);
    }
    capa->setSizeConstraint(QLayout::SetFixedSize);
    m_reloj = new QTimer(this);
    m_reloj->setInterval(1000);
    connect(m_reloj, &QTimer::timeout, this, &PanelConversion::contar);
    // The clock must start before contar() reads it; that first call fills the label at once
    // instead of a second later.
    m_desde.start();
    contar();
    m_reloj->start();
    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

QString PanelConversion::texto() const
{
    return m_texto->text();
}

QString PanelConversion::tiempo() const
{
    return m_tiempo->text();
}

void PanelConversion::contar()
{
    // Whole-number division drops the part second: 2999 ms reads as 2 s.
    m_tiempo->setText(QStringLiteral("Tiempo transcurrido: %1 s").arg(m_desde.elapsed() / 1000));
}

void PanelConversion::closeEvent(QCloseEvent *event)
{
    // Only the caller closes it.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

PanelConversionScope::PanelConversionScope(const QString &formato, QWidget *owner, bool oficinaEnMarcha)
    : m_panel(new PanelConversion(formato, owner, oficinaEnMarcha))
{
    m_panel->show();
    // Handles the pending show and paint events now, as a caller that then blocks the event loop
    // would leave the panel blank.
    QCoreApplication::processEvents();
}

PanelConversionScope::~PanelConversionScope()
{
    // If the owner was destroyed first it took the panel with it; the QPointer is then null and
    // the delete does nothing.
    delete m_panel;
}

} // namespace report
