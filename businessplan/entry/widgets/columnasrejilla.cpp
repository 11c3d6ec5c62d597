/*
 * Describes the columns of the data grids as plain lists, applies such a list to a grid and its
 * model, wires the editing signals, and provides two strip widgets that line up with the grid's
 * columns. A column's place in its list is also its index in the model and the grid, and the
 * strips refer to columns by that same index. aplicarColumnas must run before the events are
 * connected, because the connection uses the model the grid has at that moment. The strips store
 * no positions: they read the header again whenever it is resized, laid out or scrolled.
 */
#include "businessplan/entry/widgets/columnasrejilla.h"

#include "businessplan/entry/otrosgastos.h"
#include "common/messageservice.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace businessplan {

namespace {

using T = TipoColumna;

// A column that is in the model but not on screen, such as a key. It is typed as text with length
// 0, and aplicarColumnas leaves its width as designed because the caption is never shown.
ColumnaRejilla oculta(const QString &titulo, const QString &campo, int twips, bool soloLectura = false)
{
    return { titulo, campo, twips, true, soloLectura, T::Texto, 0 };
}

// A visible column. The type decides the editor and the minimum width in aplicarColumnas; longitud
// is handed to the grid as the maximum text length, 0 where none is given.
ColumnaRejilla columna(const QString &titulo, const QString &campo, int twips, bool soloLectura,
                       TipoColumna tipo, int longitud = 0)
{
    return { titulo, campo, twips, false, soloLectura, tipo, longitud };
}

} // namespace

// The staff grid. The user edits the columns from tipo to sueldo_liquido_mensual; the amounts
// after them are read-only. Captions repeat ("Anual" is both irpf_anual and gastos_sys_anual), so
// a column has to be looked up by its field, as columnaDe does. Adding or moving an entry shifts
// the index of those after it, which header groups and footer boxes refer to.
QList<ColumnaRejilla> columnasSueldos()
{
    return {
        oculta(QStringLiteral("idsueldos"), QStringLiteral("idmobe_sueldos_y_salarios"), 870),
        oculta(QStringLiteral("idano"), QStringLiteral("idano"), 870),
        columna(QStringLiteral("Tipo Relación Laboral"), QStringLiteral("tipo"), 1890, false, T::Lista),
        columna(QStringLiteral("Cargo a Ocupar"), QStringLiteral("cargo"), 1650, false, T::Texto, 50),
        columna(QStringLiteral("Prorrateo"), QStringLiteral("prorrateo"), 810, false, T::Casilla),
        columna(QStringLiteral("Personas"), QStringLiteral("personas"), 765, false, T::Numero),
        columna(QStringLiteral("Líquido Mensual"), QStringLiteral("sueldo_liquido_mensual"), 945, false,
                T::Moneda),
        columna(QStringLiteral("Bruto Mensual"), QStringLiteral("sueldo_bruto_mensual"), 930, true,
                T::Moneda),
        columna(QStringLiteral("Mensual"), QStringLiteral("irpf_mensual"), 945, true, T::Moneda),
        columna(QStringLiteral("Anual"), QStringLiteral("irpf_anual"), 975, true, T::Moneda),
        columna(QStringLiteral("Mensual  SS"), QStringLiteral("ss_mensual"), 1185, true, T::Moneda),
        columna(QStringLiteral("Anual SS"), QStringLiteral("ss_anual"), 1245, true, T::Moneda),
        columna(QStringLiteral("Mensual Gastos      Sueldos y Salarios"),
                QStringLiteral("gastos_sys_mensual"), 1185, true, T::Moneda),
        columna(QStringLiteral("Anual"), QStringLiteral("gastos_sys_anual"), 1230, true, T::Moneda),
    };
}

// The external services grid. Only periodicidad, importe and iva can be edited. "IVA" heads both
// the rate (iva) and the monthly amount (prorrateo_mensual_iva), which differ in type: Porcentaje
// for the first, Moneda for the second.
QList<ColumnaRejilla> columnasServiciosExteriores()
{
    return {
        oculta(QStringLiteral("idotros_gastos"), QStringLiteral("idmobe_otros_gastos"), 1200),
        oculta(QStringLiteral("idano"), QStringLiteral("idano"), 885),
        oculta(QStringLiteral("idgasto"), QStringLiteral("idgasto"), 885),
        columna(QStringLiteral("Concepto"), QStringLiteral("concepto"), 4440, true, T::Texto, 250),
        columna(QStringLiteral("Periodicidad"), QStringLiteral("periodicidad"), 1560, false, T::Lista),
        columna(QStringLiteral("Importe"), QStringLiteral("importe"), 1425, false, T::Moneda),
        columna(QStringLiteral("IVA"), QStringLiteral("iva"), 1095, false, T::Porcentaje),
        oculta(QStringLiteral("Cuota de IVA"), QStringLiteral("cuotaiva"), 210, true),
        columna(QStringLiteral("Base Imponible"), QStringLiteral("prorrateo_mensual_bi"), 1995, true,
                T::Moneda),
        columna(QStringLiteral("IVA"), QStringLiteral("prorrateo_mensual_iva"), 1320, true, T::Moneda),
        columna(QStringLiteral("Base Imponible"), QStringLiteral("total_anual_bi"), 2340, true, T::Moneda),
        oculta(QStringLiteral("Total con IVA"), QStringLiteral("total_con_iva"), 1560, true),
    };
}

// The taxes grid: the same key fields as the services grid but no VAT columns, so the indexes of
// the two lists differ from the eighth column on. The amounts to the right of importe are
// read-only.
QList<ColumnaRejilla> columnasTributos()
{
    return {
        oculta(QStringLiteral("idotros_gastos"), QStringLiteral("idmobe_otros_gastos"), 1200),
        oculta(QStringLiteral("idano"), QStringLiteral("idano"), 885),
        oculta(QStringLiteral("idgasto"), QStringLiteral("idgasto"), 885),
        columna(QStringLiteral("Concepto"), QStringLiteral("concepto"), 5355, true, T::Texto, 250),
        columna(QStringLiteral("Periodicidad"), QStringLiteral("periodicidad"), 1650, false, T::Lista),
        columna(QStringLiteral("Importe"), QStringLiteral("importe"), 1485, false, T::Moneda),
        columna(QStringLiteral("Prorrateo Mensual en Base Imponible"), QStringLiteral("prorrateo_mensual_bi"),
                3240, true, T::Moneda),
        columna(QStringLiteral("Total Anual en Base Imponible"), QStringLiteral("total_anual_bi"), 2670, true,
                T::Moneda),
    };
}

// The investment budget grid. concepto is a list column, but aplicarColumnas fills value items
// only for tipo and periodicidad, so the items of this one have to come from elsewhere. The hidden
// min and max travel with each row without being shown.
QList<ColumnaRejilla> columnasPresupuesto()
{
    return {
        oculta(QStringLiteral("idpresupuesto_activo_fijo"), QStringLiteral("idmobe_presupuesto_activo_fijo"),
               1980),
        oculta(QStringLiteral("idano"), QStringLiteral("idano"), 870),
        oculta(QStringLiteral("idelemento_inversion"), QStringLiteral("idelemento_inversion"), 675),
        columna(QStringLiteral("Tipo de Elemento de Inversión"), QStringLiteral("concepto"), 3135, false,
                T::Lista, 50),
        oculta(QStringLiteral("Descripción"), QStringLiteral("descripcion"), 525, true),
        columna(QStringLiteral("Cantidad"), QStringLiteral("cantidad"), 840, false, T::Numero),
        columna(QStringLiteral("B. Imponible"), QStringLiteral("bi"), 1620, false, T::Moneda),
        columna(QStringLiteral("% IVA"), QStringLiteral("iva"), 735, false, T::Porcentaje),
        columna(QStringLiteral("Años Amortiza."), QStringLiteral("periodo_amortizacion"), 1395, false,
                T::Anos),
        columna(QStringLiteral("Cuota IVA"), QStringLiteral("cuotaiva"), 1455, true, T::Moneda),
        columna(QStringLiteral("Total"), QStringLiteral("total"), 1560, true, T::Moneda),
        columna(QStringLiteral("% Dotación Amortización"), QStringLiteral("dotacion_amortizacion"), 1050,
                true, T::Porcentaje),
        columna(QStringLiteral("Dot. Amorti. Mensual"), QStringLiteral("amortizacion_mensual"), 1965, true,
                T::Moneda),
        oculta(QStringLiteral("min"), QStringLiteral("min"), 135),
        oculta(QStringLiteral("max"), QStringLiteral("max"), 1545),
    };
}

// Gives the model its fields and the grid its look, column by column. It can be run again on the
// same pair: the model is not set twice and the value items are cleared before they are added.
void aplicarColumnas(data::RejillaRegistros &rejilla, data::RecordsetModel &modelo,
                     const QList<ColumnaRejilla> &columnas)
{
    QStringList campos;
    for (const ColumnaRejilla &c : columnas)
        campos.append(c.campo);
    // The fields go in before the model reaches the grid, hidden ones included, so that index i
    // means the same column in columnas, modelo and rejilla in the loop below.
    modelo.setColumns(campos);
    modelo.setAllowUpdate(true);
    // Setting a model gives the view a new selection model, so followSelection has to come after
    // it. When the model is already in place both steps are skipped and the current selection
    // stays.
    if (rejilla.model() != &modelo) {
        rejilla.setModel(&modelo);
        modelo.followSelection(rejilla.selectionModel());
    }
    QFont letra = rejilla.font();
    letra.setPointSizeF(8);
    rejilla.setFont(letra);
    QHeaderView *cabecera = rejilla.horizontalHeader();
    cabecera->setSectionsMovable(false);
    cabecera->setHighlightSections(false);
    // Captions wrap, as the design's headers do: the header is as high as
    // the longest caption needs.
    cabecera->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Measured with the 8 point font just set on the grid; the minimum widths and the header
    // height below depend on it.
    const QFontMetrics medida(letra);
    // The header starts at two text lines and only grows from there, even if every caption fits on
    // one.
    int alto = 2 * medida.height();
    // Amounts keep their text: a money column is never narrower than a
    // four-digit amount in the grid's font.
    const int anchoMoneda = medida.horizontalAdvance(QStringLiteral("0.000,00 €")) + 12;
    // And a rate keeps its figures: "% 21,00".
    const int anchoPorcentaje = medida.horizontalAdvance(QStringLiteral("% 100,00")) + 12;
    rejilla.setSelectionBehavior(QAbstractItemView::SelectItems);
    rejilla.setSelectionMode(QAbstractItemView::SingleSelection);
    rejilla.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    for (int i = 0; i < columnas.size(); ++i) {
        const ColumnaRejilla &c = columnas.at(i);
        modelo.setCaption(i, c.titulo);
        // The design width is a lower limit: the steps below can widen the column but never narrow
        // it.
        int ancho = pixeles(c.twips);
        if (!c.oculta) {
            // Nor narrower than the longest word of its caption.
            for (const QString &palabra : c.titulo.split(u' ', Qt::SkipEmptyParts))
                ancho = std::max(ancho, medida.horizontalAdvance(palabra) + 10);
            if (c.tipo == TipoColumna::Moneda)
                ancho = std::max(ancho, anchoMoneda);
            else if (c.tipo == TipoColumna::Porcentaje)
                ancho = std::max(ancho, anchoPorcentaje);
            // The caption is wrapped at the final width less 8 pixels, so this must follow the
            // widening above. The 1000 only leaves room for the wrapped lines; the height that
            // counts is the one the text takes up.
            alto = std::max(
                alto, medida.boundingRect(QRect(0, 0, ancho - 8, 1000), Qt::TextWordWrap, c.titulo).height());
        }
        rejilla.setColumnWidth(i, ancho);
        rejilla.setColumnHidden(i, c.oculta);
        rejilla.setColumnaSoloLectura(i, c.soloLectura);
        rejilla.setColumnaCasilla(i, c.tipo == TipoColumna::Casilla);
        rejilla.setColumnaLista(i, c.tipo == TipoColumna::Lista);
        rejilla.setLongitudMaxima(i, c.longitud);
        // Read by the suite's number reader, whatever the locale setting.
        if (c.tipo == TipoColumna::Numero)
            rejilla.setEditorNumerico(i, QString(), QString(), true);
        const QString campo = c.campo.toLower();
        // The items pair a stored code with its text: 2 with "Cuenta Ajena" and 1 with "Autónomo".
        // They are listed in display order, not in code order, so the position in the list must
        // not be taken for the code.
        if (campo == QLatin1String("tipo")) {
            modelo.clearValueItems(i);
            modelo.addValueItem(i, 2, QStringLiteral("Cuenta Ajena"));
            modelo.addValueItem(i, 1, QStringLiteral("Autónomo"));
            modelo.setTranslate(i, true);
        } else if (campo == QLatin1String("periodicidad")) {
            // Cleared first, or a second call would list each periodicity twice.
            modelo.clearValueItems(i);
            for (const Periodicidad &p : Periodicidades)
                modelo.addValueItem(i, p.codigo, QString::fromUtf16(p.texto));
            modelo.setTranslate(i, true);
        }
    }
    // Set after the loop, once the tallest caption is known. With a font height of 13 and no
    // caption taller than two lines, alto stays at 26 and the header is 34 pixels high.
    cabecera->setFixedHeight(alto + 8);
}

// Finds a column by its field name, ignoring case. The first match wins, and -1 means the model
// has no such column, so callers must test for it before using the index.
int columnaDe(const data::RecordsetModel &modelo, const QString &campo)
{
    for (int i = 0; i < modelo.columnCount(); ++i) {
        if (modelo.columnField(i).compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Sets display formats by field name. Only the model's name is lowered before the comparison, so
// the names in formatos must be given in lower case. When a name appears twice the first pair
// applies, and columns without a pair are left alone. The model must have its columns already.
void aplicarFormatos(data::RejillaRegistros &rejilla, const data::RecordsetModel &modelo,
                     const QList<QPair<QString, QString>> &formatos)
{
    for (int i = 0; i < modelo.columnCount(); ++i) {
        const QString campo = modelo.columnField(i).toLower();
        for (const auto &[nombre, formato] : formatos) {
            if (nombre == campo) {
                rejilla.setFormatoColumna(i, formato, true);
                break;
            }
        }
    }
}

// The short form, for callers that do the same recalculation whatever the column. The empty check
// is made inside the wrapper because the other overload receives the wrapper, which is never
// empty, even when recalcular is.
void conectarEventosRejilla(data::RejillaRegistros &rejilla, QLabel *aviso, std::function<void()> recalcular,
                            common::MessageService &mensajes)
{
    const auto porColumna = [recalcular](int) {
        if (recalcular)
            recalcular();
    };
    conectarEventosRejilla(rejilla, aviso, porColumna, porColumna, mensajes);
}

// Shows the notice while a cell is being edited, hides it when the editor is gone, and reports
// saved and chosen values by column. aviso and both callbacks may be null or empty. Each call adds
// a new set of connections, so calling it twice would run the callbacks twice.
void conectarEventosRejilla(data::RejillaRegistros &rejilla, QLabel *aviso, std::function<void(int)> guardado,
                            std::function<void(int)> elegido, common::MessageService &mensajes)
{
    // The connections end with this object. With a label as context, none of the lambdas can run
    // once the label has been destroyed.
    QObject *contexto = aviso ? static_cast<QObject *>(aviso) : &rejilla;
    const auto ocultar = [aviso] {
        if (aviso)
            aviso->setVisible(false);
    };
    QObject::connect(&rejilla, &data::RejillaRegistros::edicionIniciada, contexto, [aviso] {
        if (!aviso)
            return;
        aviso->setVisible(true);
        // Paints at once instead of waiting for the event loop, so the notice is on screen before
        // any further work.
        aviso->repaint();
    });
    QObject::connect(&rejilla, &data::RejillaRegistros::escapePulsado, contexto, ocultar);
    // The notice goes with the editor, however it closed (a list left as it
    // was, a click elsewhere); a refused value keeps its editor open.
    const QPointer<data::RejillaRegistros> vista(&rejilla);
    // A queued call can arrive after the grid is gone while the label still lives, so the guarded
    // pointer is tested before the grid is asked.
    const auto siCerrado = [vista, ocultar] {
        if (vista && !vista->editando())
            ocultar();
    };
    // Queued because the signal is sent while the editor is still closing; by the time siCerrado
    // runs, editando() tells whether an editor is left.
    QObject::connect(rejilla.itemDelegate(), &QAbstractItemDelegate::closeEditor, contexto, siCerrado,
                     Qt::QueuedConnection);
    // Only the model set at this moment is watched; one given to the grid later would not be.
    if (QAbstractItemModel *modelo = rejilla.model()) {
        QObject::connect(modelo, &QAbstractItemModel::modelReset, contexto, siCerrado, Qt::QueuedConnection);
        // A row deleted under its editor (the last worker, say) takes it.
        QObject::connect(modelo, &QAbstractItemModel::rowsRemoved, contexto, siCerrado, Qt::QueuedConnection);
    }
    QObject::connect(&rejilla, &data::RejillaRegistros::valorGuardado, contexto,
                     [ocultar, guardado](int columna) {
                         // The notice goes before the callback, so it is not on screen during a
                         // recalculation.
                         ocultar();
                         if (guardado)
                             guardado(columna);
                     });
    QObject::connect(&rejilla, &data::RejillaRegistros::elementoElegido, contexto,
                     [ocultar, elegido](int columna) {
                         // Here the order is the reverse of a saved value: the callback runs first
                         // and the notice stays up until it returns.
                         if (elegido)
                             elegido(columna);
                         ocultar();
                     });
    // mensajes is held by reference and must outlive the connections made here.
    QObject::connect(&rejilla, &data::RejillaRegistros::valorRechazado, contexto,
                     [&mensajes] { mensajes.beep(); });
}

// Cuts these signals off from every receiver, including any connected outside
// conectarEventosRejilla. The links to the delegate and the model remain; they do no more than
// hide the notice and run no callback.
void soltarEventosRejilla(data::RejillaRegistros &rejilla)
{
    using R = data::RejillaRegistros;
    QObject::disconnect(&rejilla, &R::edicionIniciada, nullptr, nullptr);
    QObject::disconnect(&rejilla, &R::valorGuardado, nullptr, nullptr);
    QObject::disconnect(&rejilla, &R::elementoElegido, nullptr, nullptr);
    QObject::disconnect(&rejilla, &R::valorRechazado, nullptr, nullptr);
    QObject::disconnect(&rejilla, &R::escapePulsado, nullptr, nullptr);
}

// A strip of captioned bands, each spanning a run of grid columns. It keeps a reference to the
// grid, which must outlive it. The bands are worked out anew at each paint, so a repaint is all
// that a header change or a scroll needs.
EncabezadosRejilla::EncabezadosRejilla(data::RejillaRegistros &rejilla, QList<Grupo> grupos, double puntos,
                                       QWidget *parent)
    : QWidget(parent)
    , m_rejilla(rejilla)
    , m_grupos(std::move(grupos))
    , m_puntos(puntos)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QHeaderView *cabecera = rejilla.horizontalHeader();
    connect(cabecera, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(cabecera, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    connect(rejilla.horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

// Returns one rectangle per group in the order of m_grupos, which paintEvent relies on to pair
// them with their texts. Both positions are mapped through the grid's window, so this widget must
// be inside that same window. In each group primera must lie to the left of ultima.
QList<QRect> EncabezadosRejilla::franjas() const
{
    QList<QRect> out;
    const QHeaderView *cabecera = m_rejilla.horizontalHeader();
    // The header's left edge in this widget's coordinates.
    const int origen
        = cabecera->mapTo(m_rejilla.window(), QPoint(0, 0)).x() - mapTo(m_rejilla.window(), QPoint(0, 0)).x();
    for (const Grupo &g : m_grupos) {
        // Viewport positions already take the scrolling into account, and turn negative for
        // columns scrolled off to the left.
        const int izquierda = cabecera->sectionViewportPosition(g.primera);
        const int derecha = cabecera->sectionViewportPosition(g.ultima) + cabecera->sectionSize(g.ultima);
        // One pixel is left free on each side, so neighbouring bands do not touch. With origen 20,
        // izquierda 100 and derecha 330, the band starts at 121 and is 228 wide, inside the
        // columns' span from 120 to 350.
        out.append(QRect(origen + izquierda + 1, 1, derecha - izquierda - 2, height() - 2));
    }
    return out;
}

// The font must be the one paintEvent uses, or the bands would not fit their text. The height
// allows one line plus 8 pixels: a line of 13 gives 21.
QSize EncabezadosRejilla::sizeHint() const
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(m_puntos);
    return QSize(200, QFontMetrics(f).height() + 8);
}

// Draws the groups from fresh rectangles; parts of a band beyond the widget's edges are clipped.
void EncabezadosRejilla::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(m_puntos);
    p.setFont(f);
    const QList<QRect> rects = franjas();
    for (int i = 0; i < rects.size(); ++i) {
        QPainterPath camino;
        camino.addRoundedRect(QRectF(rects.at(i)), 6, 6);
        p.fillPath(camino, QColor(255, 128, 0));
        // The fill does not use the pen, so white affects only the caption.
        p.setPen(Qt::white);
        p.drawText(rects.at(i), Qt::AlignCenter | Qt::TextWordWrap, m_grupos.at(i).texto);
    }
}

// A strip that keeps each box lined up with the grid column paired with it. The boxes become its
// children and are destroyed with it, while the grid is only referenced and must live longer.
PieRejilla::PieRejilla(data::RejillaRegistros &rejilla, QList<QPair<QWidget *, int>> cajas, QWidget *parent)
    : QWidget(parent)
    , m_rejilla(rejilla)
    , m_cajas(std::move(cajas))
{
    // Goes over the member because cajas has been moved from. Reparenting hides a widget; colocar
    // makes it visible again.
    for (const auto &[caja, columna] : m_cajas)
        caja->setParent(this);
    QHeaderView *cabecera = rejilla.horizontalHeader();
    connect(cabecera, &QHeaderView::sectionResized, this, &PieRejilla::colocar);
    connect(cabecera, &QHeaderView::geometriesChanged, this, &PieRejilla::colocar);
    connect(rejilla.horizontalScrollBar(), &QScrollBar::valueChanged, this, &PieRejilla::colocar);
}

// As tall as the tallest box, or 0 without boxes. The width is only nominal, since the boxes take
// theirs from the columns.
QSize PieRejilla::sizeHint() const
{
    int alto = 0;
    for (const auto &[caja, columna] : m_cajas)
        alto = std::max(alto, caja->sizeHint().height());
    return QSize(200, alto);
}

// Places every box from the header's current state, so it can be called at any time and in any
// order with the header's signals. As in franjas, the grid and this widget must share a window.
void PieRejilla::colocar()
{
    const QHeaderView *cabecera = m_rejilla.horizontalHeader();
    const int origen
        = cabecera->mapTo(m_rejilla.window(), QPoint(0, 0)).x() - mapTo(m_rejilla.window(), QPoint(0, 0)).x();
    for (const auto &[caja, columna] : m_cajas) {
        const int x = origen + cabecera->sectionViewportPosition(columna);
        caja->setGeometry(x, 0, cabecera->sectionSize(columna), height());
        // A box shows while any part of its column is inside the header. With origen 20, a column
        // 80 wide at -90 ends at 10 and its box is hidden; at -50 it ends at 50 and the box stays.
        caja->setVisible(x + cabecera->sectionSize(columna) > origen && x < origen + cabecera->width());
    }
}

// The boxes take this widget's height, so a new size has to place them again. The constructor does
// not place them, which leaves the first placing to this event or to a header signal.
void PieRejilla::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    colocar();
}

} // namespace businessplan
