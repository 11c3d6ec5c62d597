/*
 * Shows one scenario picture at a time, picked in a combo box and read from the preview folder at
 * each choice. Opening the window centres it and fills the list unless CargarComboGraficos has
 * already run; each fill ends in mostrarGrafico for the first entry. Closing clears both flags, so
 * the next opening fills the list again and reads the files anew.
 */
#include "strategic/ui/widgets/graficoscmi.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "strategic/ui/escenarios.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace strategic {

namespace {

const QString kSinGrafico = QStringLiteral("No se ha encontrado el gráfico del último cálculo: ");

template<class W> W *colocar(W *control, const QString &nombre, int left, int top, int width, int height)
{
    control->setObjectName(nombre);
    control->setGeometry(common::twipsRect(left, top, width, height));
    return control;
}

} // namespace

struct GraficosCMI::Datos
{
    QString carpetaPreview;
    QComboBox *graficos = nullptr;
    QLabel *picture1 = nullptr;
    // The list was filled since the window last closed.
    bool cargado = false;
    // True from the first show to the close. A show event in between, after a hide or a minimise,
    // then neither moves the window nor resets the chosen chart.
    bool abierto = false;
};

GraficosCMI::GraficosCMI(const QString &carpetaPreview, QWidget *propietario)
    // A fixed tool window: title and close box, no minimise or maximise.
    : QWidget(propietario,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , d(std::make_unique<Datos>())
{
    d->carpetaPreview = carpetaPreview;
    setObjectName(QStringLiteral("GraficosCMI"));
    setWindowTitle(QStringLiteral("Visualizador de los Test de Estrés realizados"));
    setFixedSize(common::twipsRect(0, 0, 17775, 10425).size());

    auto *label1 = colocar(new QLabel(QStringLiteral("Mostrar Test"), this), QStringLiteral("Label1"), 120,
                           120, 1200, 255);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d->graficos = colocar(new QComboBox(this), QStringLiteral("Graficos"), 1380, 75, 4740, 330);
    connect(d->graficos, &QComboBox::currentIndexChanged, this, &GraficosCMI::mostrarGrafico);
    auto *command2 = colocar(new QPushButton(QStringLiteral("&Salir"), this), QStringLiteral("Command2"),
                             16200, 45, 1455, 375);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);
    // Opened by a run, it holds the keyboard: Alt+S or Escape hand it back.
    common::DefinicionesGenerales::CerrarConEscape(this);

    // A borderless picture box; the picture at its natural size from the top left.
    d->picture1 = colocar(new QLabel(this), QStringLiteral("Picture1"), 45, 495, 17670, 9885);
    d->picture1->setFrameShape(QFrame::NoFrame);
    d->picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->picture1->setAutoFillBackground(true);
    QPalette paleta = d->picture1->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    d->picture1->setPalette(paleta);
}

GraficosCMI::~GraficosCMI() = default;

void GraficosCMI::CargarComboGraficos()
{
    // Set here and not in showEvent, so that a fill made before the window opens is not repeated,
    // nor its message about a missing picture.
    d->cargado = true;
    {
        // The first item added to an empty combo box becomes current by itself. Unblocked, that
        // signal would call mostrarGrafico as well as the call below, and a missing picture would
        // be reported twice.
        const QSignalBlocker bloqueo(d->graficos);
        d->graficos->clear();
        for (const GraficoEscenario &g : graficosEscenario())
            d->graficos->addItem(g.texto, g.dato);
        d->graficos->setCurrentIndex(0);
    }
    mostrarGrafico(0);
}

void GraficosCMI::mostrarGrafico(int indice)
{
    // Cleared first, so that a missing or unreadable file leaves an empty box and not the picture
    // of the previous choice.
    d->picture1->clear();
    const QList<GraficoEscenario> &graficos = graficosEscenario();
    // An index of -1 has no data and reads as 0, which finds a chart only if one carries that
    // value.
    const qint32 dato = d->graficos->itemData(indice).toInt();
    const auto g = std::find_if(graficos.cbegin(), graficos.cend(),
                                [dato](const GraficoEscenario &x) { return x.dato == dato; });
    if (g == graficos.cend())
        return;
    // The chart step writes its names in lower case.
    const QString ruta = common::findInstalledFile(d->carpetaPreview, g->fichero);
    QImageReader lector(ruta);
    // The format is told from the bytes, so a picture loads even if its extension names another
    // format.
    lector.setDecideFormatFromContent(true);
    const QImage imagen = QFileInfo(ruta).isFile() ? lector.read() : QImage();
    if (imagen.isNull()) {
        common::msgBox(kSinGrafico + g->fichero, common::vbInformation);
        return;
    }
    d->picture1->setPixmap(QPixmap::fromImage(imagen));
}

void GraficosCMI::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (d->abierto)
        return;
    d->abierto = true;
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    if (!d->cargado)
        CargarComboGraficos();
}

void GraficosCMI::closeEvent(QCloseEvent *event)
{
    // The next opening shows the pictures of the last run.
    d->abierto = false;
    d->cargado = false;
    QWidget::closeEvent(event);
}

} // namespace strategic
