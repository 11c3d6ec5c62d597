/*
 * Shows a fixed-size tool window that draws the working capital chart and copies it to the
 * clipboard. The caller hands over the names with setTitulo and setLabelempresa and opens the
 * window with mostrar. Nothing is drawn until the chart button is pressed; the figures then come
 * from the report variables of the current ProgramContext, so these and the title must be in place
 * before the press. Copying takes the image the surface holds at that moment.
 */
#include "valuation/ui/widgets/capitalcirculante.h"

#include "charts/widgets/surfaceview.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/uniformsource.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/ventanas.h"
#include "workspace/graficosdeanalisis.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace valuation {

namespace {

constexpr QStringView Fondo = u"\\datoslocales\\mask\\cc\\front.xel";

QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto, const QString &ayuda,
                   const QRect &sitio)
{
    // The parent given here owns the button and deletes it. The object name is also what the style
    // sheet selector of the chart button matches.
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setToolTip(ayuda);
    b->setGeometry(sitio);
    return b;
}

} // namespace

// CustomizeWindowHint drops the default title bar buttons, so the title and the close button have
// to be asked for by name.
CapitalCirculante::CapitalCirculante(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CapitalCirculante"));
    setWindowTitle(QStringLiteral("Análisis Financiero Patrimonial, por medio del Gráfico del Capital "
                                  "Circulante."));
    setFixedSize(common::twipsRect(0, 0, 11370, 7890).size());

    // Created first because sibling widgets stack in order of creation; made later, the picture
    // would cover the chart and the buttons.
    m_fondo = new QLabel(this);
    m_fondo->setObjectName(QStringLiteral("fondo"));
    m_fondo->setGeometry(rect());
    m_fondo->setScaledContents(true);

    m_vd = new charts::SurfaceView(this);
    m_vd->setObjectName(QStringLiteral("VD"));
    m_vd->setGeometry(common::twipsRect(1830, 465, 9330, 6405));
    m_vd->hide();

    auto *grafico = boton(this, "Grafico", QStringLiteral("&Mostrar Gráfico\nde Capital Circulante"),
                          QStringLiteral("Calcular Gráfico Capital Circulante"),
                          common::twipsRect(6735, 7065, 1905, 585));
    grafico->setStyleSheet(QStringLiteral("QPushButton#Grafico { background: #e0e0e0; }"));
    auto *copiar
        = boton(this, "Command12", QStringLiteral("&Copiar al\nportapapeles"),
                QStringLiteral("Copia el Gráfico al portapapeles"), common::twipsRect(8730, 7050, 1170, 585));
    m_salir = boton(this, "Command1", QStringLiteral("&Salir"), QString(),
                    common::twipsRect(9975, 7050, 1170, 585));

    m_labelempresa = new QLabel(this);
    m_labelempresa->setObjectName(QStringLiteral("Labelempresa"));
    m_labelempresa->setGeometry(common::twipsRect(5460, 135, 5400, 285));
    // Plain text keeps a company name with characters such as < or & from being read as markup.
    m_labelempresa->setTextFormat(Qt::PlainText);
    m_labelempresa->setAttribute(Qt::WA_TranslucentBackground);
    m_labelempresa->setStyleSheet(QStringLiteral("QLabel#Labelempresa { color: white; }"));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(9.75);
    m_labelempresa->setFont(verdana);

    connect(grafico, &QPushButton::clicked, this, &CapitalCirculante::Grafico_Click);
    connect(copiar, &QPushButton::clicked, this, &CapitalCirculante::Command12_Click);
    connect(m_salir, &QPushButton::clicked, this, &QWidget::close);
    common::DefinicionesGenerales::CerrarConEscape(this);
}

// Runs its work once. The flag is set before the work, so a picture that fails to load is not
// tried again, and a window the user has moved is not centred anew.
void CapitalCirculante::cargar()
{
    if (m_cargado)
        return;
    m_cargado = true;
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    try {
        m_fondo->setPixmap(common::imagenInstalada(common::ProgramContext::current().programa().LocalPath,
                                                   Fondo.toString()));
    } catch (...) {
        // The window goes on without its picture.
    }
}

// Only stores the names; a chart already drawn keeps its old ones until the button is pressed
// again.
void CapitalCirculante::setTitulo(const QString &NombreEmpresaGrafico, const QString &AnoEmpresaGrafico)
{
    m_nombreEmpresa = NombreEmpresaGrafico;
    m_anoEmpresa = AnoEmpresaGrafico;
}

// Without report variables it returns silently and leaves the surface as it was. Showing comes
// after the drawing, so if the first drawing throws, the surface stays hidden. The exception is
// stopped here because Qt does not support throwing out of a slot.
void CapitalCirculante::Grafico_Click()
{
    cargar();
    try {
        common::ReportVariableStore *variables = common::ProgramContext::current().variablesInformes;
        if (!variables)
            return;
        workspace::GraficosdeAnalisis::RenderizarCapitalCirculante(m_vd->surface(), *variables,
                                                                   common::fixedSeedSource(), m_nombreEmpresa,
                                                                   m_anoEmpresa, common::messages());
        m_vd->setZoomOffset(0);
        m_vd->show();
        m_vd->update();
    } catch (...) {
        // The drawing reported its own failures.
    }
}

void CapitalCirculante::setLabelempresa(const QString &texto)
{
    m_labelempresa->setText(texto);
}

void CapitalCirculante::mostrar(QWidget *owner)
{
    cargar();
    // setParent hides the window and can move it, so the position is saved and restored and show
    // comes afterwards. The flags are passed again because setParent without them would turn the
    // window into a child widget inside its owner.
    if (owner && parentWidget() != owner) {
        const QPoint sitio = pos();
        setParent(owner, windowFlags());
        move(sitio);
    }
    show();
    raise();
    activateWindow();
    m_salir->setFocus();
}

void CapitalCirculante::Command12_Click()
{
    const QImage imagen = m_vd->image();
    QClipboard *portapapeles = QGuiApplication::clipboard();
    // Leaving here before setImage keeps what the clipboard already held. A missing image is named
    // first if both conditions fail.
    if (imagen.isNull() || !portapapeles) {
        common::msgBox(QStringLiteral("Error al copiar el gráfico al portapapeles: ")
                           + (imagen.isNull() ? QStringLiteral("no hay ningún gráfico dibujado.")
                                              : QStringLiteral("el portapapeles no está disponible.")),
                       common::vbCritical);
        return;
    }
    portapapeles->setImage(imagen);
}

} // namespace valuation
