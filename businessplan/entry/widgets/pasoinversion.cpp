#include "pasoinversion.h"

#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/formatosplan.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace businessplan {

namespace {

common::NumberBox *cajaNumero(const QString &nombre, QWidget *parent)
{
    auto *c = new common::NumberBox(parent);
    c->setObjectName(nombre);
    c->setFixedSeparators(true);
    return c;
}

} // namespace

struct PasoInversion::Datos
{
    EntradaPlan &entrada;
    common::MessageService &mensajes;
    QLabel *fondo = nullptr;
    data::RejillaRegistros *rejilla = nullptr;
    data::RecordsetModel *modelo = nullptr;
    common::NumberBox *biMask4 = nullptr;
    common::NumberBox *ivaMask1 = nullptr;
    common::NumberBox *anos = nullptr;
    common::NumberBox *totalIva = nullptr;
    common::NumberBox *totalBi = nullptr;
    common::NumberBox *totalDotacion = nullptr;
    QPlainTextEdit *texto = nullptr;
    QLabel *encabezado = nullptr;
};

PasoInversion::PasoInversion(EntradaPlan &entrada, common::MessageService &mensajes, QWidget *parent)
    : QWidget(parent)
    , d(new Datos { entrada, mensajes })
{
    setObjectName(QStringLiteral("TabControlPage2"));
    d->fondo = new QLabel(this);
    d->fondo->setObjectName(QStringLiteral("fondoPaso2"));
    d->fondo->setScaledContents(true);
    d->fondo->setAttribute(Qt::WA_TransparentForMouseEvents);

    d->rejilla = new data::RejillaRegistros(this);
    d->rejilla->setObjectName(QStringLiteral("TDBGrid1"));
    d->rejilla->verticalHeader()->setFixedWidth(14);
    d->rejilla->verticalHeader()->setDefaultSectionSize(22);
    d->modelo = new data::RecordsetModel(mensajes, this);
    aplicarColumnas(*d->rejilla, *d->modelo, columnasPresupuesto());

    // The column editors, not shown: they carry the formats.
    d->biMask4 = cajaNumero(QStringLiteral("BiMask4"), this);
    d->ivaMask1 = cajaNumero(QStringLiteral("IVAMask1"), this);
    d->anos = cajaNumero(QStringLiteral("anosmask"), this);
    for (common::NumberBox *c : { d->biMask4, d->ivaMask1, d->anos })
        c->hide();

    d->totalBi = cajaNumero(QStringLiteral("TotalBI"), this);
    d->totalIva = cajaNumero(QStringLiteral("TotalIVA"), this);
    d->totalDotacion = cajaNumero(QStringLiteral("TotalDotacion"), this);
    // The totals under their columns: VAT, total and monthly depreciation.
    for (common::NumberBox *caja : { d->totalIva, d->totalBi, d->totalDotacion })
        caja->setReadOnly(true);
    auto *totales = new PieRejilla(
        *d->rejilla, { { d->totalIva, 9 }, { d->totalBi, 10 }, { d->totalDotacion, 12 } }, this);

    d->encabezado = new QLabel(QStringLiteral("Descripción"), this);
    d->encabezado->setObjectName(QStringLiteral("frame2"));
    d->encabezado->setStyleSheet(QStringLiteral("font-weight: bold;"));
    d->texto = new QPlainTextEdit(this);
    d->texto->setObjectName(QStringLiteral("TDBText1"));
    d->texto->setMaximumHeight(70);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    l->addWidget(d->rejilla, 1);
    l->addWidget(totales);
    l->addWidget(d->encabezado);
    l->addWidget(d->texto);
}

PasoInversion::~PasoInversion() = default;

data::RejillaRegistros *PasoInversion::TDBGrid1() const
{
    return d->rejilla;
}
common::NumberBox *PasoInversion::TotalIVA() const
{
    return d->totalIva;
}
common::NumberBox *PasoInversion::TotalBI() const
{
    return d->totalBi;
}
common::NumberBox *PasoInversion::TotalDotacion() const
{
    return d->totalDotacion;
}
common::NumberBox *PasoInversion::BiMask4() const
{
    return d->biMask4;
}
common::NumberBox *PasoInversion::IVAMask1() const
{
    return d->ivaMask1;
}
common::NumberBox *PasoInversion::anosmask() const
{
    return d->anos;
}
QWidget *PasoInversion::TDBText1() const
{
    return d->texto;
}
QWidget *PasoInversion::frame2() const
{
    return d->encabezado;
}
QWidget *PasoInversion::fondo() const
{
    return d->fondo;
}

void PasoInversion::enlazar()
{
    d->modelo->setRecordset(&d->entrada.presupuestoActivoFijo());
    aplicarColumnas(*d->rejilla, *d->modelo, columnasPresupuesto());
    // The drop-down Elemento: the elements' descripcion, by Idamortizacion.
    intentar([&] {
        data::Recordset &elementos = d->entrada.elementosInversion();
        const int col = columnaDe(*d->modelo, QStringLiteral("concepto"));
        d->modelo->clearValueItems(col);
        if (elementos.isOpen() && elementos.recordCount() > 0) {
            for (int i = 0; i < elementos.recordCount(); ++i) {
                const QVariant texto = elementos.valueAt(i, elementos.fieldIndex(u"descripcion"));
                d->modelo->addValueItem(col, texto, texto.toString());
            }
        }
    });
}

void PasoInversion::InicializarCasillas(const QString &simboloMoneda)
{
    const QString presentacion = formatoMonedaPresentacion(simboloMoneda);
    const QString edicion = formatoMonedaEdicion(simboloMoneda);
    intentar([&] { d->biMask4->setRange(-std::numeric_limits<double>::max(), 9999999999.0); });
    intentar([&] { d->biMask4->setDisplayFormat(presentacion); });
    intentar([&] { d->biMask4->setEditFormat(edicion); });
    intentar([&] { d->biMask4->setFixedSeparators(true); });
    // The totals copy BiMask4's formats.
    for (common::NumberBox *c : { d->totalIva, d->totalBi, d->totalDotacion }) {
        intentar([&] { c->setDisplayFormat(d->biMask4->displayFormat()); });
        intentar([&] { c->setEditFormat(d->biMask4->editFormat()); });
        intentar([&] { c->setFixedSeparators(d->biMask4->fixedSeparators()); });
    }
    intentar([&] { d->ivaMask1->setDisplayFormat(QString::fromUtf16(FormatoPorcentajeIva)); });
    intentar([&] { d->anos->setDisplayFormat(QString::fromUtf16(FormatoAnos)); });

    const auto editor = [this](const QString &campo, const common::NumberBox *c) {
        const int col = columnaDe(*d->modelo, campo);
        if (col >= 0)
            d->rejilla->setEditorNumerico(col, c->displayFormat(), c->editFormat(), c->fixedSeparators(),
                                          c->minValue(), c->maxValue());
    };
    intentar([&] { editor(QStringLiteral("bi"), d->biMask4); });
    intentar([&] { editor(QStringLiteral("iva"), d->ivaMask1); });
    intentar([&] { editor(QStringLiteral("periodo_amortizacion"), d->anos); });

    const QString moneda = d->biMask4->displayFormat();
    intentar([&] {
        aplicarFormatos(*d->rejilla, *d->modelo,
                        { { QStringLiteral("bi"), moneda },
                          { QStringLiteral("cuotaiva"), moneda },
                          { QStringLiteral("total"), moneda },
                          { QStringLiteral("amortizacion_mensual"), moneda },
                          { QStringLiteral("iva"), QString::fromUtf16(FormatoPorcentajeIva) },
                          { QStringLiteral("periodo_amortizacion"), QString::fromUtf16(FormatoAnos) },
                          { QStringLiteral("dotacion_amortizacion"), QString::fromUtf16(FormatoDotacion) } });
    });
    intentar([&] { d->anos->hide(); });
    ajustarFondos();
}

void PasoInversion::ajustarFondos()
{
    d->fondo->setGeometry(rect());
    d->fondo->lower();
}

void PasoInversion::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ajustarFondos();
}

} // namespace businessplan
