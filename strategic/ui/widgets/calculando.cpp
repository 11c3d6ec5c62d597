/*
 * Shows two texts and a progress bar over a picture while a long calculation runs. The caller sets
 * a maximum and then values; each value is stored at once, but the bar follows at limited
 * intervals so that repainting does not slow the run. Reading the value back gives the stored one,
 * and processing events first brings the bar level with it.
 */
#include "strategic/ui/widgets/calculando.h"

#include "common/twips.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/ventanas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

namespace strategic {

namespace {

constexpr QStringView Fondo = u"\\datoslocales\\mask\\cp\\front.xel";

// The bar repaints itself at once on every visible step; a run of thousands
// of experiments moves it at most this often, and at its ends.
constexpr qint64 IntervaloBarraMs = 40;

QLabel *etiqueta(QWidget *padre, const char *nombre, double izquierda, double arriba)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setGeometry(common::twipsRect(izquierda, arriba, 7140, 360));
    l->setAlignment(Qt::AlignCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(12);
    l->setFont(f);
    return l;
}

} // namespace

struct Calculando::Datos
{
    QLabel *fondo = nullptr;
    QLabel *label1 = nullptr;
    QLabel *label2 = nullptr;
    QProgressBar *progreso = nullptr;
    bool centrada = false;
    // The value set; the bar shows it from its next move.
    int valor = 0;
    // Invalid until moverBarra() first moves the bar, so the interval does not hold back the first
    // step.
    QElapsedTimer barraMovida;

    void moverBarra()
    {
        if (progreso->value() == valor)
            return;
        progreso->setValue(valor);
        barraMovida.start();
    }
};

Calculando::Calculando(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , d(std::make_unique<Datos>())
{
    setObjectName(QStringLiteral("Calculando"));
    setWindowTitle(QStringLiteral("Calculando Proyecciones "));
    setFixedSize(common::twipsRect(0, 0, 8310, 2145).size());
    // Showing it leaves the focus where it is (an open amount box stays open).
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Created first so that the texts and the bar, later siblings, are stacked above the picture.
    d->fondo = new QLabel(this);
    d->fondo->setObjectName(QStringLiteral("fondo"));
    d->fondo->setGeometry(rect());
    d->fondo->setScaledContents(true);
    d->label2 = etiqueta(this, "Label2", 645, 285);
    d->label1 = etiqueta(this, "Label1", 660, 720);
    d->progreso = new QProgressBar(this);
    d->progreso->setObjectName(QStringLiteral("Progreso1"));
    d->progreso->setGeometry(common::twipsRect(675, 1065, 7080, 345));
    d->progreso->setTextVisible(false);
    d->progreso->setRange(0, 1);
    d->progreso->setValue(0);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

Calculando::~Calculando() = default;

void Calculando::CargarFondo(const QString &carpetaInstalacion)
{
    d->label2->clear();
    d->fondo->setPixmap(common::imagenInstalada(carpetaInstalacion, Fondo.toString()));
}

void Calculando::mostrar()
{
    // Centred on the first showing only; later runs leave the position alone.
    if (!d->centrada) {
        d->centrada = true;
        common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    }
    show();
    raise();
}

void Calculando::ocultar()
{
    hide();
}

void Calculando::setTextoSuperior(const QString &texto)
{
    d->label2->setText(texto);
}

void Calculando::setTextoInferior(const QString &texto)
{
    d->label1->setText(texto);
}

void Calculando::setMaximo(int maximo)
{
    // A negative maximum counts as 0, which Qt draws as a busy bar. The stored value is cut to the
    // new range: value 8 under a new maximum of 5 becomes 5, and the bar goes there without
    // waiting for the interval.
    d->progreso->setRange(0, qMax(0, maximo));
    d->valor = qBound(0, d->valor, d->progreso->maximum());
    d->moverBarra();
}

// With a maximum of 1000 and one call per millisecond, value 1 moves the bar, the next ones are
// only stored until more than 40 ms have passed, and 1000 moves it whatever the time.
void Calculando::setValor(int valor)
{
    d->valor = qBound(0, valor, d->progreso->maximum());
    if (d->valor == 0 || d->valor == d->progreso->maximum() || !d->barraMovida.isValid()
        || d->barraMovida.hasExpired(IntervaloBarraMs))
        d->moverBarra();
}

int Calculando::maximo() const
{
    return d->progreso->maximum();
}

int Calculando::valor() const
{
    return d->valor;
}

void Calculando::processEvents()
{
    // Shows a step that setValor() held back, then runs pending events, so other slots can run
    // inside this call.
    d->moverBarra();
    QCoreApplication::processEvents();
}

QString Calculando::textoSuperior() const
{
    return d->label2->text();
}

QString Calculando::textoInferior() const
{
    return d->label1->text();
}

} // namespace strategic
