/*
 * Shows a small dialog with three yearly amounts to edit and four projected balances, with the
 * arithmetic and the storing left to PoliticaPeriodificacion. Inicializar fills the titles, loads
 * the rules object and paints its figures. From then on each changed amount goes to the rules and
 * every box is repainted from what they answer. The dialog ends by emitting Descargado once: with
 * the marker of the rules after a successful save, or with the marker it was given when the title
 * bar closes it.
 */
#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"

#include "common/messageservice.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "data/widgets/iconosayuda.h"
#include "loans/widgets/aparienciaprestamos.h"
#include "strategic/ui/periodificacion.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace strategic {

using common::NumberBox;

namespace {

const QString kFormato = QStringLiteral("###,###,##0.00;-###,###,##0.00");
constexpr double kLimite = 999999999999.0;

NumberBox *cajaImporte(QWidget *padre, const QString &nombre, int left, int top)
{
    NumberBox *caja = loans::cajaNumero(padre, nombre, kFormato, QString(), left, top, 1800, 315);
    caja->setRange(-kLimite, kLimite);
    return caja;
}

// The label starts empty; Inicializar gives all three copies the same text.
QLabel *titulo(QWidget *padre, int indice, const QColor &color, int left, int top)
{
    QLabel *l
        = loans::etiqueta(padre, QStringLiteral("epigrafe(%1)").arg(indice), QString(), left, top, 7900, 360);
    l->setFont(loans::fuenteVerdana(11.25));
    l->setWordWrap(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

} // namespace

// Private state of the dialog. The widget pointers are not owned here: Qt deletes those widgets
// with their parents.
struct PoliticasEstrategicasDPS_FRM::Datos
{
    Datos(data::OConexionBasedatos &empresa)
        : politica(empresa, *common::messages())
    { }

    PoliticaPeriodificacion politica;
    // Marker passed to Inicializar, kept apart from the one in politica so that closing without
    // saving can hand it back unchanged.
    qint16 marcaRecibida = 4;
    // True while mostrar writes to the boxes, so that their valueChanged handler does nothing.
    bool cargando = false;
    // Set once Descargado has been emitted or is about to be; it is not reset, since the dialog is
    // destroyed on closing.
    bool descargado = false;
    std::array<QLabel *, 3> epigrafe {};
    std::array<NumberBox *, 4> importe {}; // [1] to [3]
    std::array<NumberBox *, 4> saldos {};
    QPushButton *salir = nullptr;
    data::IconosAyuda *ayuda = nullptr;

    // The amounts and balances as the rules left them.
    void mostrar()
    {
        // Without this flag, a valueChanged raised by setValue would call cambiarImporte and
        // mostrar again from inside this loop.
        cargando = true;
        for (int k = 1; k <= 3; ++k) {
            // As long as the rules have nothing loaded, an empty box stays empty instead of
            // turning into 0.00.
            if (politica.cargada() || !importe[k]->isNull())
                importe[k]->setValue(politica.importe(k));
        }
        for (int k = 0; k <= 3; ++k)
            saldos[k]->setValue(politica.saldo(k));
        cargando = false;
    }
};

PoliticasEstrategicasDPS_FRM::PoliticasEstrategicasDPS_FRM(data::OConexionBasedatos &empresa,
                                                           QWidget *propietario)
    : QWidget(propietario,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , d(std::make_unique<Datos>(empresa))
{
    setObjectName(QStringLiteral("PoliticasEstrategicasDPS_FRM"));
    // Closing destroys the object, so an opener must not use its pointer afterwards and needs a
    // new dialog each time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Políticas Estratégicas"));
    setFixedSize(common::twipsToWholePixels(8250), common::twipsToWholePixels(4185));
    setFont(loans::fuenteVerdana(8.25));
    d->ayuda = new data::IconosAyuda(this);

    // The caption three times, a few twips apart: a shadowed title.
    d->epigrafe[2] = titulo(this, 2, QColor(128, 128, 128), 255, 165);
    // Later siblings are stacked on top, so the creation order 2, 1, 0 leaves the white copy in
    // front of the black and grey ones.
    d->epigrafe[1] = titulo(this, 1, QColor(0, 0, 0), 225, 135);
    d->epigrafe[0] = titulo(this, 0, QColor(255, 255, 255), 210, 120);

    QGroupBox *seccion
        = loans::marco(this, QStringLiteral("Frame1"), QStringLiteral("       Política de Periodificación"),
                       QColor(255, 255, 255), 120, 600, 8010, 2880);
    d->ayuda->crear(seccion, 90, 0);
    QGroupBox *importes
        = loans::marco(seccion, QStringLiteral("Frame2"), QStringLiteral("Importe a periodificar cada Año"),
                       QColor(255, 255, 255), 120, 300, 7770, 1260);
    QGroupBox *saldos = loans::marco(seccion, QStringLiteral("Frame3"),
                                     QStringLiteral("Saldos Proyectados en Balance al final de cada año"),
                                     QColor(240, 240, 240), 120, 1500, 7770, 1260);
    // Left edges in twips, 1920 apart: a box of 1800 plus a gap of 120. Both frames index them by
    // year, so N+2 is at 3960 in each; the amounts leave column 0 empty.
    const std::array<int, 4> izquierda { 120, 2040, 3960, 5880 };
    for (int k = 1; k <= 3; ++k) {
        loans::etiqueta(importes, QStringLiteral("Label1(%1)").arg(k), QStringLiteral("Año N+%1").arg(k),
                        izquierda[k], 330, 1800, 240);
        d->importe[k] = cajaImporte(importes, QStringLiteral("importe(%1)").arg(k), izquierda[k], 600);
        d->importe[k]->installEventFilter(this);
    }
    for (int k = 0; k <= 3; ++k) {
        loans::etiqueta(saldos, QStringLiteral("Label2(%1)").arg(k),
                        k == 0 ? QStringLiteral("Año N") : QStringLiteral("Año N+%1").arg(k), izquierda[k],
                        330, 1800, 240);
        d->saldos[k] = cajaImporte(saldos, QStringLiteral("Saldos(%1)").arg(k), izquierda[k], 600);
    }
    // It only shows values; it lies over the lower part of the amounts.
    saldos->setEnabled(false);
    // The amounts end at 300 + 1260 = 1560 and the balances begin at 1500, so the balances must be
    // raised last to stay on top.
    importes->raise();
    saldos->raise();

    d->salir = loans::boton(this, QStringLiteral("Command1"), QStringLiteral("&Salir"), 6840, 3600, 1290, 435);

    for (int k = 1; k <= 3; ++k) {
        NumberBox *caja = d->importe[k];
        connect(caja, &QLineEdit::returnPressed, caja, &NumberBox::commitText);
        connect(caja, &NumberBox::valueChanged, this, [this, k](const QVariant &valor) {
            if (d->cargando)
                return;
            // A cleared box counts as zero for the rules.
            d->politica.cambiarImporte(k, valor.isNull() ? 0.0 : valor.toDouble());
            d->mostrar();
        });
    }
    connect(d->salir, &QPushButton::clicked, this, [this] {
        // Not stored: the cause has been shown and the dialog stays with what
        // was typed (its title-bar box leaves without saving).
        if (!d->politica.GuardarDatos())
            return;
        // Set before close(), or closeEvent would emit Descargado a second time with the old
        // marker.
        d->descargado = true;
        Q_EMIT Descargado(d->politica.marca());
        close();
    });

    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    loans::ponerFondo(this, QStringLiteral("\\datoslocales\\mask\\dps\\fondo1.xel"));
}

// Defined here because destroying d needs the complete Datos type.
PoliticasEstrategicasDPS_FRM::~PoliticasEstrategicasDPS_FRM() = default;

void PoliticasEstrategicasDPS_FRM::Inicializar(double saldoN, qint64 idano1, const QString &campo1,
                                               const QString &Epigrafe1, qint16 modificado1)
{
    d->marcaRecibida = modificado1;
    for (QLabel *l : d->epigrafe)
        l->setText(Epigrafe1);
    // The rules must be loaded before mostrar, which only copies their results.
    d->politica.Inicializar(saldoN, idano1, campo1, modificado1);
    d->mostrar();
}

bool PoliticasEstrategicasDPS_FRM::eventFilter(QObject *watched, QEvent *event)
{
    // Modificado follows the keyboard, not the committed value, so the opener hears of typing
    // before the amounts are recalculated. The event is only observed and still goes on to the
    // box.
    if (event->type() == QEvent::KeyRelease) {
        for (int k = 1; k <= 3; ++k) {
            if (watched == d->importe[k])
                Q_EMIT Modificado();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PoliticasEstrategicasDPS_FRM::closeEvent(QCloseEvent *event)
{
    // The title-bar box saves nothing: the opener keeps the line's marker.
    if (!d->descargado) {
        d->descargado = true;
        Q_EMIT Descargado(d->marcaRecibida);
    }
    QWidget::closeEvent(event);
}

} // namespace strategic
