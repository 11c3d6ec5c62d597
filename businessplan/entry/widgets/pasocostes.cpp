/*
 * Builds a page with two percentage boxes over three tabs, whose grids edit the plan's staff,
 * outside services and taxes. The constructor makes the widgets without data; enlazar attaches the
 * models to the recordsets held by EntradaPlan, and InicializarCasillas sets the money and percent
 * formats. An edited cell passes through ModeloLineas, which has EntradaPlan control the write.
 * The grids' events then call the recalcular methods, where EntradaPlan computes and saves the
 * line. For services and taxes the totals are then shown again and totalesCambiados is emitted.
 */
#include "pasocostes.h"

#include "businessplan/entry/cajasplan.h"
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/formatosplan.h"
#include "businessplan/entry/otrosgastos.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "common/messageservice.h"
#include "common/textcompare.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace businessplan {

namespace {

// A box for a figure the user reads but cannot type: its value comes only from setValue calls in
// this class. Its money format is not set here but later, in InicializarCasillas.
common::NumberBox *cajaTotal(const QString &nombre, QWidget *parent)
{
    auto *c = new common::NumberBox(parent);
    c->setObjectName(nombre);
    c->setReadOnly(true);
    c->setFixedSeparators(true);
    return c;
}

// A background label that must not get in the way: it lets mouse events through and sits at the
// bottom of the stack, behind the page's controls. It belongs to no layout, so its size comes from
// ajustarFondos; scaled contents make the picture follow that size.
QLabel *fondoDe(QWidget *pagina, const QString &nombre)
{
    auto *l = new QLabel(pagina);
    l->setObjectName(nombre);
    l->setScaledContents(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->lower();
    return l;
}

// With selectores the rows get a header strip 14 pixels wide to pick them by; without it the strip
// is hidden and its width set to 0. The height of 22 applies to the rows in both cases.
data::RejillaRegistros *rejillaDe(const QString &nombre, bool selectores, QWidget *parent)
{
    auto *r = new data::RejillaRegistros(parent);
    r->setObjectName(nombre);
    r->verticalHeader()->setVisible(selectores);
    r->verticalHeader()->setDefaultSectionSize(22);
    r->verticalHeader()->setFixedWidth(selectores ? 14 : 0);
    return r;
}

// The columns of a layout that get the money format, by bound name.
QList<QPair<QString, QString>> conFormato(const QStringList &campos, const QString &formato)
{
    QList<QPair<QString, QString>> out;
    for (const QString &c : campos)
        out.append({ c, formato });
    return out;
}

// The lines' grids' model: a cell's value is written checked against the
// model, as the rows' saves are. One not written for want of the model or
// the link stays pending in its row, for the next save or the close's
// question, after the reason is told.
class ModeloLineas : public data::RecordsetModel
{
public:
    ModeloLineas(EntradaPlan &entrada, common::MessageService &mensajes, QObject *parent)
        : data::RecordsetModel(mensajes, parent)
        , m_entrada(entrada)
    { }

    // Returns true only when the value was written. A pending edit in another row goes first: with
    // row 2 unsaved and a cell of row 5 changed, row 2 is saved through guardarLinea, and if that
    // fails row 5 is left untouched and false is returned. A pending edit in the same row needs no
    // such save.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        data::Recordset *lineas = recordset();
        // Roles other than editing, a missing or closed recordset and cells that are not editable
        // take the base model's path, without the checks below.
        if (role != Qt::EditRole || !lineas || !lineas->isOpen() || !(flags(index) & Qt::ItemIsEditable))
            return data::RecordsetModel::setData(index, value, role);
        // A row left with an edit not saved yet is saved first, checked.
        if (lineas->editMode() != data::Recordset::EditMode::None && lineas->currentRow() != index.row()
            && !m_entrada.guardarLinea(*lineas))
            return false;
        // Tells apart the two ways escribirLinea can fail: the write was tried and refused, or it
        // was never tried. Only the second leaves a value that still has to be kept.
        bool escrito = false;
        // This is the write itself, handed over as a callback so that EntradaPlan decides whether
        // it runs. The base class is named explicitly because a plain setData call would come back
        // into this override without end.
        const auto escribir = [&](QString *) {
            escrito = true;
            return data::RecordsetModel::setData(index, value, role);
        };
        if (m_entrada.escribirLinea(*lineas, escribir))
            return true;
        // The value was never tried, so it is put straight into the recordset's row as an unsaved
        // edit. The result is still false, since nothing has been stored yet. If the row cannot be
        // reached, the value is not kept.
        if (!escrito && lineas->moveToRow(index.row())) {
            // A column bound to a field is written by the field's name; one without a name falls
            // back to its position.
            const QString campo = columnField(index.column());
            intentar([&] {
                if (campo.isEmpty())
                    lineas->setValue(index.column(), almacenado(index.column(), value));
                else
                    lineas->setValue(campo, almacenado(index.column(), value));
            });
        }
        return false;
    }

private:
    // What a list column stores for the text picked.
    QVariant almacenado(int columna, const QVariant &valor) const
    {
        // This path goes round the base model's setData, so the shown text has to be turned into
        // the stored value here. Only text in a column with a value list is looked up, and the
        // first item whose display text matches wins.
        if (translates(columna) && valor.typeId() == QMetaType::QString) {
            for (const data::ValueItem &item : valueItems(columna)) {
                if (common::textEquals(item.displayValue, valor.toString()))
                    return item.value;
            }
        }
        // Numbers, columns without a list and text that matches no item are passed on unchanged.
        return valor;
    }

    // Held by reference: the EntradaPlan must outlive the model.
    EntradaPlan &m_entrada;
};

} // namespace

// The widgets and models pointed to here belong to their Qt parents, so these pointers own
// nothing. The two references come from the constructor's caller and must stay valid as long as
// the page does.
struct PasoCostes::Datos
{
    EntradaPlan &entrada;
    common::MessageService &mensajes;
    QLabel *fondo = nullptr;
    QTabWidget *tab = nullptr;
    // paginas and fondosSub run in parallel: the background at index i belongs to the page at
    // index i. ajustarFondos relies on it, so a new tab must add to both.
    QList<QWidget *> paginas;
    QList<QWidget *> fondosSub;
    data::RejillaRegistros *sueldos = nullptr;
    data::RejillaRegistros *servicios = nullptr;
    data::RejillaRegistros *tributos = nullptr;
    data::RecordsetModel *modeloSueldos = nullptr;
    data::RecordsetModel *modeloServicios = nullptr;
    data::RecordsetModel *modeloTributos = nullptr;
    EncabezadosRejilla *encSueldos = nullptr;
    EncabezadosRejilla *encServicios = nullptr;
    QLabel *aviso = nullptr;
    QPushButton *anadir = nullptr;
    QPushButton *eliminar = nullptr;
    common::NumberBox *margen = nullptr;
    common::NumberBox *stock = nullptr;
    common::NumberBox *totalServicios = nullptr;
    common::NumberBox *ivaMensual = nullptr;
    common::NumberBox *mensualBi = nullptr;
    common::NumberBox *totalTributos = nullptr;
    // The hidden boxes by object name. They are never laid out or shown; InicializarCasillas reads
    // their formats, limits and field names to set up the grids' own cell editors.
    QHash<QString, common::NumberBox *> editores;

    Datos(EntradaPlan &e, common::MessageService &m)
        : entrada(e)
        , mensajes(m)
    { }
};

// Leaves the models without a recordset and the money boxes without their format: enlazar and
// InicializarCasillas supply these.
PasoCostes::PasoCostes(EntradaPlan &entrada, common::MessageService &mensajes, QWidget *parent)
    : QWidget(parent)
    , d(new Datos(entrada, mensajes))
{
    setObjectName(QStringLiteral("TabControlPage1"));
    d->fondo = fondoDe(this, QStringLiteral("fondoPaso1"));

    // The contribution margin and safety stock over the inner tabs.
    d->margen = new common::NumberBox(this);
    d->margen->setObjectName(QStringLiteral("margen_contribucion"));
    d->stock = new common::NumberBox(this);
    d->stock->setObjectName(QStringLiteral("stock_seguridad"));
    auto *cabecera = new QHBoxLayout;
    auto *etiquetaMargen = new QLabel(QStringLiteral("% Margen de Contribución de las ventas"), this);
    etiquetaMargen->setBuddy(d->margen);
    auto *etiquetaStock = new QLabel(QStringLiteral("% Stock de Seguridad"), this);
    etiquetaStock->setBuddy(d->stock);
    // Shares of sales, 0 to 100: a margin below 0 is no margin of a sale,
    // and a stock below 0 would put negative inventories on the balance sheet.
    for (common::NumberBox *c : { d->margen, d->stock }) {
        c->setFixedWidth(90);
        c->setRange(0, 100);
        // The name is chosen per box because both go through the same loop; the range and formats
        // are common to the two.
        c->setFieldName(nombreCaja(c == d->margen ? u"margen_contribucion" : u"stock_seguridad"));
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c->setDisplayFormat(QString::fromUtf16(FormatoPorcentaje));
        c->setEditFormat(QString::fromUtf16(FormatoPorcentaje));
    }
    cabecera->addWidget(etiquetaMargen);
    cabecera->addWidget(d->margen);
    cabecera->addSpacing(24);
    cabecera->addWidget(etiquetaStock);
    cabecera->addWidget(d->stock);
    cabecera->addStretch();

    d->tab = new QTabWidget(this);
    d->tab->setObjectName(QStringLiteral("TabControl3"));
    const QStringList titulos = { QStringLiteral("Sueldos y Salarios"),
                                  QStringLiteral("Servicios Exteriores"), QStringLiteral("Tributos") };
    for (int i = 0; i < titulos.size(); ++i) {
        // Made without a parent: addTab below hands the page over to the tab widget.
        auto *pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("TabControl3Page%1").arg(i + 1));
        // A page is resized by the tab widget, not by this class, so its resize is caught in
        // eventFilter to keep its background fitted.
        pagina->installEventFilter(this);
        d->fondosSub.append(fondoDe(pagina, QStringLiteral("p1f1_%1").arg(i + 1)));
        d->paginas.append(pagina);
        d->tab->addTab(pagina, titulos.at(i));
    }
    // Connected after the pages are in: adding the first tab makes it current, and that change
    // would otherwise be passed on while the page is still being built.
    connect(d->tab, &QTabWidget::currentChanged, this, &PasoCostes::subpasoCambiando);

    // The column editors: hidden boxes that carry the formats.
    for (const QString &nombre : { QStringLiteral("BImask"), QStringLiteral("Bimask1"),
                                   QStringLiteral("Bimask3"), QStringLiteral("IVAMask") }) {
        auto *c = new common::NumberBox(this);
        c->setObjectName(nombre);
        c->setFixedSeparators(true);
        // Amounts and pay are not negative (and, as the budget's, below ten
        // thousand million); a VAT rate is 0 to 100 %.
        c->setRange(0, nombre == u"IVAMask" ? 100 : 9999999999.0);
        // The name goes with the limits to the grid's editor. BImask and Bimask3, for the amounts
        // of services and taxes, share the last one.
        c->setFieldName(nombre == u"IVAMask"       ? QStringLiteral("El IVA")
                            : nombre == u"Bimask1" ? QStringLiteral("El sueldo líquido mensual")
                                                   : QStringLiteral("El importe"));
        c->hide();
        d->editores.insert(nombre, c);
    }

    // Staff.
    {
        QWidget *p = d->paginas.at(0);
        d->sueldos = rejillaDe(QStringLiteral("sueldosgrid"), true, p);
        d->modeloSueldos = new ModeloLineas(entrada, mensajes, this);
        // The column numbers are positions in the layout given by columnasSueldos, not field
        // names. Adding, removing or moving a column there means correcting them here.
        d->encSueldos = new EncabezadosRejilla(*d->sueldos,
                                               { { QStringLiteral("Sueldos Mensuales"), 6, 7 },
                                                 { QStringLiteral("IRPF"), 8, 9 },
                                                 { QStringLiteral("Seguridad Social"), 10, 11 },
                                                 { QStringLiteral("Gastos Sueldos y Salarios"), 12, 13 } },
                                               9, p);
        d->aviso = new QLabel(
            QStringLiteral(
                "Modificando una columna. Pulsa 'Enter' o cambia de columna para guardar los cambios"),
            p);
        d->aviso->setObjectName(QStringLiteral("Label37"));
        d->aviso->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;"));
        d->aviso->hide();
        d->anadir = new QPushButton(QStringLiteral("&Añadir"), p);
        d->anadir->setObjectName(QStringLiteral("añadirTrabajador"));
        d->eliminar = new QPushButton(QStringLiteral("&Eliminar"), p);
        d->eliminar->setObjectName(QStringLiteral("EliminarTrabajdor"));
        auto *botones = new QHBoxLayout;
        botones->addWidget(d->aviso);
        botones->addStretch();
        botones->addWidget(d->anadir);
        botones->addWidget(d->eliminar);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(d->encSueldos);
        l->addWidget(d->sueldos, 1);
        l->addLayout(botones);
        connect(d->anadir, &QPushButton::clicked, this, &PasoCostes::anadirTrabajadorClick);
        connect(d->eliminar, &QPushButton::clicked, this, &PasoCostes::eliminarTrabajadorClick);
        // The handler captures this page, which is why the destructor releases the grids' events.
        // Only the staff grid is given the warning label; the other two pass nullptr.
        conectarEventosRejilla(
            *d->sueldos, d->aviso, [this] { recalcularSueldos(); }, mensajes);
    }

    // Services and taxes: the totals stand under their columns.
    {
        QWidget *p = d->paginas.at(1);
        d->servicios = rejillaDe(QStringLiteral("otrosGastosGrid"), false, p);
        d->modeloServicios = new ModeloLineas(entrada, mensajes, this);
        d->encServicios = new EncabezadosRejilla(
            *d->servicios,
            { { QStringLiteral("Prorrateos Mensuales"), 8, 9 }, { QStringLiteral("Gasto Anual"), 10, 10 } },
            11.25, p);
        d->mensualBi = cajaTotal(QStringLiteral("TDBNumber5"), p);
        d->ivaMensual = cajaTotal(QStringLiteral("total_iva_mensual"), p);
        d->totalServicios = cajaTotal(QStringLiteral("Total_Servicios_Exteriores"), p);
        // Each total is tied to a column by position: monthly base under 8, monthly VAT under 9
        // and yearly total under 10, the same columns the headings above use. They must change
        // together with columnasServiciosExteriores.
        auto *totales = new PieRejilla(
            *d->servicios, { { d->mensualBi, 8 }, { d->ivaMensual, 9 }, { d->totalServicios, 10 } }, p);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(d->encServicios);
        l->addWidget(d->servicios, 1);
        l->addWidget(totales);
        conectarEventosRejilla(
            *d->servicios, nullptr, [this] { recalcularServicios(); }, mensajes);
    }
    {
        QWidget *p = d->paginas.at(2);
        d->tributos = rejillaDe(QStringLiteral("TributosGrid"), false, p);
        d->modeloTributos = new ModeloLineas(entrada, mensajes, this);
        d->totalTributos = cajaTotal(QStringLiteral("Total_tributos"), p);
        // As with the services, 7 is a position in the layout given by columnasTributos and must
        // follow any change there.
        auto *totales = new PieRejilla(*d->tributos, { { d->totalTributos, 7 } }, p);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(d->tributos, 1);
        l->addWidget(totales);
        conectarEventosRejilla(
            *d->tributos, nullptr, [this] { recalcularTributos(); }, mensajes);
    }
    aplicarColumnas(*d->sueldos, *d->modeloSueldos, columnasSueldos());
    aplicarColumnas(*d->servicios, *d->modeloServicios, columnasServiciosExteriores());
    aplicarColumnas(*d->tributos, *d->modeloTributos, columnasTributos());

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 6);
    principal->addLayout(cabecera);
    principal->addWidget(d->tab, 1);
}

// The grids are child widgets, which Qt deletes in the QWidget destructor, after this class's own
// part is gone. Releasing their events first keeps a late one from calling a handler on a page
// that no longer exists.
PasoCostes::~PasoCostes()
{
    for (data::RejillaRegistros *rejilla : { d->sueldos, d->servicios, d->tributos })
        soltarEventosRejilla(*rejilla);
}

QTabWidget *PasoCostes::TabControl3() const
{
    return d->tab;
}
data::RejillaRegistros *PasoCostes::sueldosgrid() const
{
    return d->sueldos;
}
data::RejillaRegistros *PasoCostes::otrosGastosGrid() const
{
    return d->servicios;
}
data::RejillaRegistros *PasoCostes::TributosGrid() const
{
    return d->tributos;
}
common::NumberBox *PasoCostes::margen_contribucion() const
{
    return d->margen;
}
common::NumberBox *PasoCostes::stock_seguridad() const
{
    return d->stock;
}
QLabel *PasoCostes::Label37() const
{
    return d->aviso;
}
QPushButton *PasoCostes::anadirTrabajador() const
{
    return d->anadir;
}
QPushButton *PasoCostes::EliminarTrabajdor() const
{
    return d->eliminar;
}
common::NumberBox *PasoCostes::Total_Servicios_Exteriores() const
{
    return d->totalServicios;
}
common::NumberBox *PasoCostes::total_iva_mensual() const
{
    return d->ivaMensual;
}
common::NumberBox *PasoCostes::TDBNumber5() const
{
    return d->mensualBi;
}
common::NumberBox *PasoCostes::Total_tributos() const
{
    return d->totalTributos;
}
// Knows only the four hidden editor boxes and returns nullptr for any other name. The match is
// exact, capitals included: BImask but Bimask1.
common::NumberBox *PasoCostes::caja(const QString &nombre) const
{
    return d->editores.value(nombre);
}
QWidget *PasoCostes::fondo() const
{
    return d->fondo;
}
QList<QWidget *> PasoCostes::fondosSubpaginas() const
{
    return d->fondosSub;
}

// Asks for the label's own hidden flag, not isVisible, which would also be false while another tab
// is in front or the window is not shown.
bool PasoCostes::avisoEdicionVisible() const
{
    return !d->aviso->isHidden();
}

// Points the three models at the recordsets of the EntradaPlan, which must have them ready, and
// fills the totals. The columns are applied again once the recordsets are in place.
void PasoCostes::enlazar()
{
    // A warning left from an edit before the new data has no meaning any more.
    d->aviso->hide();
    d->modeloSueldos->setRecordset(&d->entrada.sueldos());
    d->modeloServicios->setRecordset(&d->entrada.serviciosExteriores());
    d->modeloTributos->setRecordset(&d->entrada.tributos());
    aplicarColumnas(*d->sueldos, *d->modeloSueldos, columnasSueldos());
    aplicarColumnas(*d->servicios, *d->modeloServicios, columnasServiciosExteriores());
    aplicarColumnas(*d->tributos, *d->modeloTributos, columnasTributos());
    // The lines' own sum: a reopened model shows the monthly base its rows
    // hold, not 0 until a cell is edited.
    intentar([&] { d->mensualBi->setValue(MensualServicios(d->entrada.serviciosExteriores())); });
    // The other three totals are read from the plan row, not added up from the lines.
    mostrarTotales();
}

// The order matters: the hidden boxes get their formats first, then the grids' editors are set
// from those boxes, and last the money columns take the format BImask ended up with. Each step has
// its own intentar, so one that fails does not stop those after it.
void PasoCostes::InicializarCasillas(const QString &simboloMoneda)
{
    // The money boxes and the column editors.
    for (const QString &nombre :
         { QStringLiteral("BImask"), QStringLiteral("Bimask1"), QStringLiteral("Bimask3") }) {
        common::NumberBox *c = d->editores.value(nombre);
        intentar([&] { c->setDisplayFormat(formatoMonedaPresentacion(simboloMoneda)); });
        intentar([&] { c->setEditFormat(formatoMonedaEdicion(simboloMoneda)); });
        intentar([&] { c->setFixedSeparators(true); });
    }
    for (common::NumberBox *c : { d->totalServicios, d->totalTributos, d->ivaMensual, d->mensualBi }) {
        intentar([&] { c->setDisplayFormat(formatoMonedaPresentacion(simboloMoneda)); });
        intentar([&] { c->setEditFormat(formatoMonedaEdicion(simboloMoneda)); });
        intentar([&] { c->setFixedSeparators(true); });
    }
    // Hands the settings of a hidden box to the editor of one grid column. For the column iva,
    // that means the limits 0 and 100 and the name El IVA given in the constructor. A field that
    // is not among the model's columns, or an unknown box name, is passed over. The box is read at
    // this moment, so later changes to it need another call.
    const auto editor = [this](data::RejillaRegistros *rejilla, const data::RecordsetModel *modelo,
                               const QString &campo, const QString &caja) {
        const int col = columnaDe(*modelo, campo);
        const common::NumberBox *c = d->editores.value(caja);
        if (col >= 0 && c)
            rejilla->setEditorNumerico(col, c->displayFormat(), c->editFormat(), c->fixedSeparators(),
                                       c->minValue(), c->maxValue(), c->fieldName());
    };
    intentar([&] {
        editor(d->sueldos, d->modeloSueldos, QStringLiteral("sueldo_liquido_mensual"),
               QStringLiteral("Bimask1"));
    });
    intentar([&] {
        editor(d->servicios, d->modeloServicios, QStringLiteral("importe"), QStringLiteral("BImask"));
    });
    // The VAT rate in percent, "%" literal.
    intentar(
        [&] { d->editores.value(QStringLiteral("IVAMask"))->setDisplayFormat(QStringLiteral("##0.00 %")); });
    intentar(
        [&] { editor(d->servicios, d->modeloServicios, QStringLiteral("iva"), QStringLiteral("IVAMask")); });
    intentar([&] {
        d->servicios->setFormatoColumna(columnaDe(*d->modeloServicios, QStringLiteral("iva")),
                                        QStringLiteral("##0.00 %"), true);
    });
    intentar([&] {
        editor(d->tributos, d->modeloTributos, QStringLiteral("importe"), QStringLiteral("Bimask3"));
    });

    // The money columns, the format read back from BImask.
    const QString moneda = d->editores.value(QStringLiteral("BImask"))->displayFormat();
    // One list of field names serves both the services and the taxes grid.
    const QStringList gastos = { QStringLiteral("importe"),
                                 QStringLiteral("cuotaiva"),
                                 QStringLiteral("prorrateo_mensual_bi"),
                                 QStringLiteral("prorrateo_mensual_iva"),
                                 QStringLiteral("total_anual_bi"),
                                 QStringLiteral("total_con_iva") };
    intentar([&] {
        aplicarFormatos(
            *d->sueldos, *d->modeloSueldos,
            conFormato({ QStringLiteral("sueldo_liquido_mensual"), QStringLiteral("sueldo_bruto_mensual"),
                         QStringLiteral("irpf_mensual"), QStringLiteral("irpf_anual"),
                         QStringLiteral("ss_mensual"), QStringLiteral("ss_anual"),
                         QStringLiteral("gastos_sys_mensual"), QStringLiteral("gastos_sys_anual") },
                       moneda));
    });
    intentar([&] { aplicarFormatos(*d->servicios, *d->modeloServicios, conFormato(gastos, moneda)); });
    intentar([&] { aplicarFormatos(*d->tributos, *d->modeloTributos, conFormato(gastos, moneda)); });
    ajustarFondos();
}

// The backgrounds are in no layout, so they are fitted by hand whenever the page or a tab page
// changes size. They are lowered again each time, to stay behind any control added since.
void PasoCostes::ajustarFondos()
{
    d->fondo->setGeometry(rect());
    d->fondo->lower();
    for (int i = 0; i < d->paginas.size(); ++i) {
        d->fondosSub.at(i)->setGeometry(d->paginas.at(i)->rect());
        d->fondosSub.at(i)->lower();
    }
}

// Qt has already given the page its new size when the resize event arrives, so rect() is up to
// date in ajustarFondos. The cast serves only to look the pointer up in the list. The event is not
// consumed: the base class's answer lets it go on to the page.
bool PasoCostes::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::Resize && d->paginas.contains(static_cast<QWidget *>(objeto)))
        ajustarFondos();
    return QWidget::eventFilter(objeto, evento);
}

void PasoCostes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ajustarFondos();
}

// The buttons' and the grids' handlers end silently on a failure.
void PasoCostes::anadirTrabajadorClick()
{
    // Stays false both when AnadirTrabajador refuses and when it fails inside intentar, so the
    // focus moves only when there is a new row.
    bool anadido = false;
    intentar([&] { anadido = d->entrada.AnadirTrabajador(); });
    if (!anadido)
        return;
    // The keyboard goes to the new row's first column, ready for its data.
    d->sueldos->enfocarFilaActual();
}

// Nothing is deleted until the user has answered the question. No row is passed on:
// EliminarTrabajador itself settles which worker goes.
void PasoCostes::eliminarTrabajadorClick()
{
    common::MessageRequest pregunta;
    pregunta.icon = common::MessageIcon::Question;
    pregunta.buttons = common::MessageButtons::YesNo;
    pregunta.text = QStringLiteral("¿Eliminar el trabajador seleccionado de la lista?");
    if (d->mensajes.message(pregunta) == common::MessageAnswer::No)
        return;
    intentar([&] { d->entrada.EliminarTrabajador(); });
    // No cell is being changed once its row is gone.
    if (!d->sueldos->editando())
        d->aviso->hide();
}

// No box on this page shows a staff total, so there is nothing to refresh here and
// totalesCambiados is not emitted, unlike in the two methods below.
void PasoCostes::recalcularSueldos()
{
    intentar([&] {
        // The computing comes before the saving, so that the line is stored with its new figures.
        // If it throws, the saving is skipped too, as both share one intentar.
        d->entrada.CalcularTablaSueldos();
        d->entrada.guardarLinea(d->entrada.sueldos());
    });
}

void PasoCostes::recalcularServicios()
{
    intentar([&] {
        double mensual = 0.0;
        // The monthly sum comes back through the pointer and is shown only on success; otherwise
        // the box keeps its earlier figure instead of dropping to 0. The line is saved in either
        // case, unless something throws.
        if (d->entrada.CalculoServiciosExteriores(&mensual))
            d->mensualBi->setValue(mensual);
        d->entrada.guardarLinea(d->entrada.serviciosExteriores());
    });
    // Outside intentar on purpose of order: the totals are read after the save, and both the
    // refresh and the signal follow even when the calculation or the save failed.
    mostrarTotales();
    Q_EMIT totalesCambiados();
}

// Works as recalcularServicios does, but takes no figure back: the tax total reaches its box only
// through the plan row, in mostrarTotales.
void PasoCostes::recalcularTributos()
{
    intentar([&] {
        d->entrada.Calculotributos();
        d->entrada.guardarLinea(d->entrada.tributos());
    });
    mostrarTotales();
    Q_EMIT totalesCambiados();
}

// Shows what the plan row holds, so any recalculation must have updated that row first. The
// monthly base is not among these fields: enlazar and recalcularServicios set it from the service
// lines.
void PasoCostes::mostrarTotales()
{
    intentar([&] {
        data::Recordset &datos = d->entrada.datos();
        // With the recordset closed or no current row, the boxes keep what they last showed.
        if (!datos.isOpen() || !datos.hasCurrentRow())
            return;
        d->totalServicios->setValue(datos.value(u"servicios_exteriores_total"));
        d->ivaMensual->setValue(datos.value(u"total_iva_mensual"));
        d->totalTributos->setValue(datos.value(u"tributos_total"));
    });
}

} // namespace businessplan
