#include "pasoinversion.h"

#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/financiacion.h"
#include "businessplan/entry/formatosplan.h"
#include "businessplan/entry/presupuestoplan.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/fieldbinding.h"
#include "data/widgets/rejillaregistros.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace businessplan {

namespace {

common::NumberBox *cajaNumero(const QString &nombre, QWidget *parent)
{
    auto *c = new common::NumberBox(parent);
    c->setObjectName(nombre);
    c->setFixedSeparators(true);
    return c;
}

// The description column's width.
constexpr int LargoDescripcion = 250;

} // namespace

struct PasoInversion::Datos
{
    EntradaPlan &entrada;
    common::MessageService &mensajes;
    QLabel *fondo = nullptr;
    data::RejillaRegistros *rejilla = nullptr;
    data::RecordsetModel *modelo = nullptr;
    // The list column picked while its list is still open; -1: none.
    int eleccionPendiente = -1;
    common::NumberBox *biMask4 = nullptr;
    common::NumberBox *ivaMask1 = nullptr;
    common::NumberBox *anos = nullptr;
    common::NumberBox *totalIva = nullptr;
    common::NumberBox *totalBi = nullptr;
    common::NumberBox *totalDotacion = nullptr;
    QPlainTextEdit *texto = nullptr;
    QLabel *encabezado = nullptr;
    QLabel *aviso = nullptr; // Label38
    QPushButton *anadir = nullptr;
    QPushButton *eliminar = nullptr;
    common::NumberBox *mmp = nullptr;
    common::NumberBox *gastosGenerales = nullptr;
    common::NumberBox *deudasFinancieras = nullptr; // TDBNumber3
    common::NumberBox *gastosIniciales = nullptr; // TDBNumber1
    data::FieldBinding *enlaceTexto = nullptr;
    std::vector<data::FieldBinding *> enlacesPlan;
    data::Recordset *presupuesto = nullptr; // the rows the heading follows

    Datos(EntradaPlan &e, common::MessageService &m)
        : entrada(e)
        , mensajes(m)
    { }
};

PasoInversion::PasoInversion(EntradaPlan &entrada, common::MessageService &mensajes, QWidget *parent)
    : QWidget(parent)
    , d(new Datos(entrada, mensajes))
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
    // A VAT rate is 0 to 100 %.
    d->ivaMask1->setRange(0, 100);
    d->ivaMask1->setFieldName(QStringLiteral("El IVA"));

    d->totalBi = cajaNumero(QStringLiteral("TotalBI"), this);
    d->totalIva = cajaNumero(QStringLiteral("TotalIVA"), this);
    d->totalDotacion = cajaNumero(QStringLiteral("TotalDotacion"), this);
    // The totals under their columns: VAT, total and monthly depreciation.
    for (common::NumberBox *caja : { d->totalIva, d->totalBi, d->totalDotacion })
        caja->setReadOnly(true);
    auto *totales = new PieRejilla(
        *d->rejilla, { { d->totalIva, 9 }, { d->totalBi, 10 }, { d->totalDotacion, 12 } }, this);

    d->aviso = new QLabel(
        QStringLiteral("Modificando una columna. Pulsa 'Enter' o cambia de columna para guardar los cambios"),
        this);
    d->aviso->setObjectName(QStringLiteral("Label38"));
    d->aviso->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
    d->aviso->hide();
    d->anadir = new QPushButton(QStringLiteral("&Añadir"), this);
    d->anadir->setObjectName(QStringLiteral("AñadirActivoFijo"));
    d->eliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    d->eliminar->setObjectName(QStringLiteral("EliminarActivoFijo"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(d->aviso);
    botones->addStretch();
    botones->addWidget(d->anadir);
    botones->addWidget(d->eliminar);

    // The description of the current row, under its heading (hidden until a
    // row is current).
    d->encabezado = new QLabel(QStringLiteral("Descripción del elemento"), this);
    d->encabezado->setObjectName(QStringLiteral("frame2"));
    d->encabezado->setStyleSheet(QStringLiteral("font-weight: bold;"));
    d->encabezado->hide();
    d->texto = new QPlainTextEdit(this);
    d->texto->setObjectName(QStringLiteral("TDBText1"));
    d->texto->setMaximumHeight(90);
    d->texto->setEnabled(false);
    d->texto->installEventFilter(this);
    // No longer than its column.
    connect(d->texto, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = d->texto->toPlainText();
        if (t.size() <= LargoDescripcion)
            return;
        QTextCursor cursor = d->texto->textCursor();
        const int posicion = std::min<int>(cursor.position(), LargoDescripcion);
        d->texto->setPlainText(t.left(LargoDescripcion));
        cursor = d->texto->textCursor();
        cursor.setPosition(posicion);
        d->texto->setTextCursor(cursor);
    });
    auto *descripcion = new QVBoxLayout;
    descripcion->addWidget(d->encabezado);
    descripcion->addWidget(d->texto);
    descripcion->addStretch();

    // The funding inputs, bound to the plan row.
    // Months, whole or part, shown as the number they are.
    const auto cajaMeses = [&](const QString &nombre, const QString &campo) {
        common::NumberBox *c = cajaNumero(nombre, this);
        c->setRange(0, 999);
        c->setFieldName(campo);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c->setFixedWidth(110);
        return c;
    };
    d->mmp = cajaMeses(QStringLiteral("mmp"), QStringLiteral("El número de meses de stock"));
    d->gastosGenerales = cajaMeses(QStringLiteral("gastos_generales"),
                                   QStringLiteral("El número de meses de autonomía de gastos generales"));
    d->deudasFinancieras = cajaMeses(QStringLiteral("TDBNumber3"),
                                     QStringLiteral("El número de meses de pago de las deudas financieras"));
    // Every run of the funding stores 500: shown, not typed.
    d->gastosIniciales = cajaNumero(QStringLiteral("TDBNumber1"), this);
    // A fixed 500 € the funding sets: shown, never typed in.
    d->gastosIniciales->setReadOnly(true);
    d->gastosIniciales->setFocusPolicy(Qt::NoFocus);
    {
        QPalette gris = d->gastosIniciales->palette();
        gris.setColor(QPalette::Base, gris.color(QPalette::Window));
        d->gastosIniciales->setPalette(gris);
    }
    d->gastosIniciales->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->gastosIniciales->setFixedWidth(110);
    auto *fondos = new QGridLayout;
    fondos->setHorizontalSpacing(8);
    const QList<QPair<QString, common::NumberBox *>> entradas {
        { QStringLiteral("Nº de meses de Stock de Mercaderías o MMPP"), d->mmp },
        { QStringLiteral("Nº de Meses de Autonomía de Gastos Generales"), d->gastosGenerales },
        { QStringLiteral("Nº de Meses de Pago de las deudas financieras"), d->deudasFinancieras },
        { QStringLiteral("Gastos de Inicio de Actividad"), d->gastosIniciales },
    };
    for (int i = 0; i < entradas.size(); ++i) {
        auto *etiqueta = new QLabel(entradas.at(i).first, this);
        etiqueta->setBuddy(entradas.at(i).second);
        fondos->addWidget(etiqueta, i, 0);
        fondos->addWidget(entradas.at(i).second, i, 1);
    }
    fondos->setRowStretch(entradas.size(), 1);

    auto *pie = new QHBoxLayout;
    pie->addLayout(descripcion, 1);
    pie->addSpacing(24);
    pie->addLayout(fondos);

    // The step's help icons stand along the right edge.
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 34, 6);
    l->addWidget(d->rejilla, 1);
    l->addWidget(totales);
    l->addLayout(botones);
    l->addLayout(pie);

    connect(d->anadir, &QPushButton::clicked, this, &PasoInversion::AnadirActivoFijo_Click);
    connect(d->eliminar, &QPushButton::clicked, this, &PasoInversion::EliminarActivoFijo_Click);
    conectarEventosRejilla(
        *d->rejilla, d->aviso, [this](int columna) { despuesDeEditar(columna); },
        [this](int columna) {
            // Typed letter by letter, the list passes over other elements on
            // the way: the element is chosen once, when the list closes.
            if (d->rejilla->editando()) {
                d->eleccionPendiente = columna;
                return;
            }
            despuesDeEditar(columna);
        },
        mensajes);
    connect(
        d->rejilla->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
        [this] {
            const int columna = d->eleccionPendiente;
            d->eleccionPendiente = -1;
            if (columna >= 0 && !d->rejilla->editando())
                despuesDeEditar(columna);
        },
        Qt::QueuedConnection);
    connect(&entrada, &EntradaPlan::totalesCalculados, this, &PasoInversion::mostrarTotales);
}

PasoInversion::~PasoInversion()
{
    soltarEventosRejilla(*d->rejilla);
}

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
QPlainTextEdit *PasoInversion::TDBText1() const
{
    return d->texto;
}
QLabel *PasoInversion::frame2() const
{
    return d->encabezado;
}
QLabel *PasoInversion::Label38() const
{
    return d->aviso;
}
QPushButton *PasoInversion::AnadirActivoFijo() const
{
    return d->anadir;
}
QPushButton *PasoInversion::EliminarActivoFijo() const
{
    return d->eliminar;
}
common::NumberBox *PasoInversion::mmp() const
{
    return d->mmp;
}
common::NumberBox *PasoInversion::gastos_generales() const
{
    return d->gastosGenerales;
}
common::NumberBox *PasoInversion::TDBNumber3() const
{
    return d->deudasFinancieras;
}
common::NumberBox *PasoInversion::TDBNumber1() const
{
    return d->gastosIniciales;
}
QWidget *PasoInversion::fondo() const
{
    return d->fondo;
}

void PasoInversion::enlazar()
{
    d->aviso->hide();
    data::Recordset &presupuesto = d->entrada.presupuestoActivoFijo();
    d->modelo->setRecordset(&presupuesto);
    if (d->presupuesto != &presupuesto) {
        // The heading and the description follow the current row.
        d->presupuesto = &presupuesto;
        connect(&presupuesto, &data::Recordset::moved, this, &PasoInversion::filaActualCambiada);
        connect(&presupuesto, &data::Recordset::rowsReset, this, &PasoInversion::filaActualCambiada);
        delete d->enlaceTexto;
        d->enlaceTexto = new data::FieldBinding(d->texto, &presupuesto, QStringLiteral("descripcion"), this);
    }
    // The funding inputs on the plan row, once: the bindings follow its
    // rebinding.
    if (d->enlacesPlan.empty()) {
        data::Recordset &datos = d->entrada.datos();
        for (const auto &[caja, columna] :
             { std::pair { d->mmp, QStringLiteral("mmp") },
               std::pair { d->gastosGenerales, QStringLiteral("gastos_generales") },
               std::pair { d->deudasFinancieras, QStringLiteral("deudas_financieras") },
               std::pair { d->gastosIniciales, QStringLiteral("tesoreria_gastos_iniciales") } })
            d->enlacesPlan.push_back(new data::FieldBinding(caja, &datos, columna, this));
    }
    // A model without rows shows no heading.
    d->encabezado->hide();
    d->encabezado->setText(QStringLiteral("Descripción del elemento"));
    filaActualCambiada();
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
    // The totals and the start-up expenses copy BiMask4's formats.
    for (common::NumberBox *c : { d->totalIva, d->totalBi, d->totalDotacion, d->gastosIniciales }) {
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
                                          c->minValue(), c->maxValue(), c->fieldName());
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

bool PasoInversion::eventFilter(QObject *objeto, QEvent *evento)
{
    // The description is written when its box is left.
    if (objeto == d->texto && evento->type() == QEvent::FocusOut) {
        intentar([&] {
            data::Recordset &rs = d->entrada.presupuestoActivoFijo();
            if (rs.editMode() == data::Recordset::EditMode::Edit)
                rs.update();
        });
    }
    return QWidget::eventFilter(objeto, evento);
}

// --- the rows' handlers: each ends silently on a failure --------------------------

void PasoInversion::AnadirActivoFijo_Click()
{
    bool anadida = false;
    intentar([&] { anadida = businessplan::AnadirActivoFijo(d->entrada); });
    // The new row is current with its element's name, and holds the keyboard.
    if (anadida) {
        filaActualCambiada();
        d->rejilla->enfocarFilaActual();
    }
}

void PasoInversion::EliminarActivoFijo_Click()
{
    // Asked as a worker's deletion is; no row, no question.
    if (!d->entrada.presupuestoActivoFijo().hasCurrentRow())
        return;
    common::MessageRequest pregunta;
    pregunta.icon = common::MessageIcon::Question;
    pregunta.buttons = common::MessageButtons::YesNo;
    pregunta.text = QStringLiteral("¿Eliminar el elemento de inversión seleccionado de la lista?");
    if (d->mensajes.message(pregunta) != common::MessageAnswer::Yes)
        return;
    bool eliminada = false;
    intentar([&] { eliminada = businessplan::EliminarActivoFijo(d->entrada); });
    if (eliminada)
        Q_EMIT totalesPedidos();
}

void PasoInversion::CalcularPresupuestoInversion_Fila()
{
    bool calculada = false;
    intentar([&] { calculada = businessplan::CalcularPresupuestoInversion_Fila(d->entrada); });
    d->aviso->hide();
    if (calculada)
        Q_EMIT totalesPedidos();
}

void PasoInversion::elegirElemento(int filaElemento)
{
    bool calculada = false;
    QString aviso;
    intentar([&] {
        data::Recordset &elementos = d->entrada.elementosInversion();
        if (filaElemento < 0 || filaElemento >= elementos.recordCount())
            return;
        const QVariant nombre = elementos.valueAt(filaElemento, elementos.fieldIndex(u"descripcion"));
        d->encabezado->setText(QStringLiteral("Descripción para ") + nombre.toString());
        calculada = businessplan::ElegirElementoInversion(d->entrada, filaElemento, &aviso);
    });
    // Told once the list's editor has closed: a box shown from inside its
    // commit would run events over the editor being closed.
    if (!aviso.isEmpty()) {
        QTimer::singleShot(0, this, [this, aviso] {
            common::MessageRequest r;
            r.icon = common::MessageIcon::Information;
            r.text = aviso;
            d->mensajes.message(r);
        });
    }
    d->aviso->hide();
    if (calculada)
        Q_EMIT totalesPedidos();
}

// After the edit of a cell: a new element name is the element's choice; a
// period is kept within the row's bounds first; then the row is computed.
void PasoInversion::despuesDeEditar(int columna)
{
    const QString campo = d->modelo->columnField(columna).toLower();
    if (campo == QLatin1String("concepto")) {
        int fila = -1;
        intentar([&] {
            fila = filaElementoInversion(d->entrada, d->entrada.presupuestoActivoFijo().value(u"concepto"));
        });
        elegirElemento(fila);
        return;
    }
    if (campo == QLatin1String("periodo_amortizacion")) {
        bool sigue = false;
        intentar([&] { sigue = ComprobarPeriodoActivoFijo(d->entrada); });
        if (!sigue) {
            d->aviso->hide();
            return;
        }
    }
    CalcularPresupuestoInversion_Fila();
}

void PasoInversion::filaActualCambiada()
{
    d->aviso->hide();
    const data::Recordset &rs = d->entrada.presupuestoActivoFijo();
    d->texto->setEnabled(rs.hasCurrentRow());
    // Without a row there is no element to describe.
    if (!rs.hasCurrentRow()) {
        d->encabezado->hide();
        return;
    }
    intentar([&] {
        const QVariant concepto = rs.value(u"concepto");
        d->encabezado->setText(QStringLiteral("Descripción para ")
                               + (common::isMissingValue(concepto) ? QString() : concepto.toString()));
        d->encabezado->show();
    });
}

void PasoInversion::mostrarTotales(const ResultadoFinanciacion &resultado)
{
    d->totalBi->setValue(resultado.presupuesto.totalBI);
    d->totalIva->setValue(resultado.presupuesto.totalIVA);
    d->totalDotacion->setValue(resultado.presupuesto.totalDotacion);
}

} // namespace businessplan
