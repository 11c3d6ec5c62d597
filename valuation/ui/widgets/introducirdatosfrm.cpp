#include "valuation/ui/widgets/introducirdatosfrm.h"

#include "common/guardarantesdecerrar.h"
#include "common/messageservice.h"
#include "common/numberlocale.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/datebox.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "data/widgets/iconosayuda.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/parametrosvaloracion.h"
#include "valuation/ui/widgets/escape_p.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "valuation/ui/widgets/rejillahistorico.h"
#include "workspace/textoinforme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QShortcut>
#include <QToolButton>

namespace valuation {

namespace {

using common::twipsRect;

constexpr QStringView FondoVentana = u"\\datoslocales\\mask\\mod\\indat.xel";

// Layout in twips.
constexpr int GridLeft = 3945;
constexpr int GridTop = 3240;
constexpr int AnchoColumna = 1600;
constexpr int AltoCabecera = 500;
constexpr int AltoFila = 255;
constexpr int AnchoGrid = 9615;
constexpr int AnchoVentana = 14115;
constexpr int AltoVentana = 9360;

// The help icons' rows: ayuda(i) stands beside row FilaAyuda[i].
constexpr int FilaAyuda[] = { 3, 4, 2, 5, 6, 11, 12, 14, 18, 19, 16, 8, 9 };

// The cell editor: a number box that keeps the text it is opened with when
// it gets the focus and leaves the commit to the window when it loses it.
class EditorCelda : public common::NumberBox
{
public:
    using common::NumberBox::NumberBox;

protected:
    void focusInEvent(QFocusEvent *event) override { QLineEdit::focusInEvent(event); }
    void focusOutEvent(QFocusEvent *event) override { QLineEdit::focusOutEvent(event); }
};

// The cell's picture under its text; no focus frame (the bands and the
// pictures show the current cell).
class DelegadoCelda : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPixmap imagen = index.data(RejillaHistorico::ImagenRole).value<QPixmap>();
        if (!imagen.isNull())
            painter->drawPixmap(option.rect, imagen);
        QStyleOptionViewItem o = option;
        o.state &= ~QStyle::State_HasFocus;
        o.rect = option.rect.adjusted(2, 0, -4, 0);
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// A translucent band over the current input row.
class Banda : public QWidget
{
public:
    explicit Banda(QWidget *padre)
        : QWidget(padre)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Fill &H00FFFFC0& (blue FF, green FF, red C0): light cyan.
        p.fillRect(rect(), QColor(0xC0, 0xFF, 0xFF, 90));
        p.setPen(QColor(0, 192, 192));
        p.drawLine(0, 0, width(), 0);
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

int tecla(QKeyEvent *e)
{
    const QString t = e->text();
    return t.isEmpty() ? 0 : int(t.at(0).unicode());
}

} // namespace

struct IntroducirdatosFRM::Datos
{
    IntroducirdatosFRM *q = nullptr;
    common::MessageService *mensajes = nullptr;
    std::unique_ptr<HistoricoModelo> historico;
    RejillaHistorico *modelo = nullptr;
    QPointer<GraficoFRM1> prevision;

    QLabel *fondo = nullptr;
    QTableView *grid = nullptr;
    EditorCelda *txt = nullptr;
    QLineEdit *txt1 = nullptr;
    Banda *cursor[2] = {};
    QLabel *Label1 = nullptr;
    common::DateBox *desde = nullptr;
    common::DateBox *hasta = nullptr;
    QString tagDesde;
    QString tagHasta;
    QPushButton *salir = nullptr;
    QPushButton *confirmar = nullptr;
    QPushButton *graficos = nullptr;
    QWidget *Frame2 = nullptr;
    QHash<Campo, QWidget *> panel;
    data::IconosAyuda *iconos = nullptr;

    // Guards: the after-move handler ("Cancel"), a move made by the keys,
    // a commit under way, Escape in the editor and a close asked for during
    // a commit.
    bool cancel = false;
    bool NavegacionTeclado = false;
    bool confirmando = false;
    bool escape = false;
    bool cierrePendiente = false;

    void construir(const QString &carpeta);
    void construirPanel();
    void mostrarPanel();
    void aplicarColumnas();
    void ajustarRejilla();
    void mostrarAnos();

    Celda actual() const;
    void irA(Celda c);
    void mover(Tecla t);
    // PgDown (1) or PgUp (-1).
    void pagina(int sentido);
    // To the first input row of the current column.
    void aEntrada();
    bool teclaRejilla(QKeyEvent *e);
    bool teclaEditor(QKeyEvent *e);
    void celdaCambiada(const QModelIndex &nueva, const QModelIndex &antes);

    void abrirEditor(int tecla);
    void vaciarCelda();
    void situarEditor();
    // False when the typed text was refused: the cursor stays on its cell.
    bool confirmarEditor();
    // A close with the editor open asks what to do with its text; false
    // when the user stays.
    bool resolverEditorAlCerrar();

    void dejarAno(bool inicio);
    void pasoAno(bool inicio, int pasos);
};

// --- construction -----------------------------------------------------------------

void IntroducirdatosFRM::Datos::construir(const QString &carpeta)
{
    q->setObjectName(QStringLiteral("IntroducirdatosFRM"));
    q->setWindowTitle(QStringLiteral("Datos Históricos de la Empresa"));
    q->setWindowFlags(Qt::Window | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint);
    // At least the designed size; wider, the grid shows more years.
    q->setMinimumSize(twipsRect(0, 0, AnchoVentana, AltoVentana).size());
    q->resize(q->minimumSize());
    q->setAutoFillBackground(true);
    QPalette blanco = q->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    q->setPalette(blanco);

    fondo = new QLabel(q);
    fondo->setObjectName(QStringLiteral("fondo"));
    // The picture keeps its size: its row captions stand beside the rows.
    fondo->setGeometry(twipsRect(0, 0, AnchoVentana, AltoVentana));
    fondo->setScaledContents(true);
    const QString ruta
        = common::findProgramFile(carpeta, common::ProgramId::Quintara, FondoVentana.toString());
    if (!ruta.isEmpty())
        fondo->setPixmap(QPixmap(ruta));

    // The band across the row captions lies under the grid and the icons.
    cursor[1] = new Banda(q);
    cursor[1]->setObjectName(QStringLiteral("cursor(1)"));

    // The year boxes and their one-year steps.
    const auto cajaAno = [this](const QString &nombre, int left, int top) {
        auto *caja = new common::DateBox(q);
        caja->setObjectName(nombre);
        caja->setDisplayFormat(QStringLiteral("yyyy"));
        caja->setEditFormat(QStringLiteral("yyyy"));
        caja->setAlignment(Qt::AlignCenter);
        caja->setGeometry(twipsRect(left, top, 1020, 345));
        for (int paso : { 1, -1 }) {
            auto *b = new QToolButton(q);
            b->setObjectName(nombre + (paso > 0 ? QStringLiteral("Arriba") : QStringLiteral("Abajo")));
            b->setArrowType(paso > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFocusPolicy(Qt::NoFocus);
            b->setGeometry(twipsRect(left + 1035, paso > 0 ? top : top + 172, 255, 172));
            const bool inicio = nombre == QLatin1String("desde");
            connect(b, &QToolButton::clicked, q, [this, inicio, paso] { pasoAno(inicio, paso); });
            // The arrow keys in the year box step it as the picture does.
            b->setToolTip(paso > 0 ? QStringLiteral("Un año más (flecha arriba en el año)")
                                   : QStringLiteral("Un año menos (flecha abajo en el año)"));
            auto *atajo = new QShortcut(QKeySequence(paso > 0 ? Qt::Key_Up : Qt::Key_Down), caja);
            atajo->setObjectName(QStringLiteral("atajo(%1)").arg(b->objectName()));
            atajo->setContext(Qt::WidgetShortcut);
            connect(atajo, &QShortcut::activated, b, &QToolButton::click);
        }
        // After its key children: the filter reads the grid, not yet made.
        caja->installEventFilter(q);
        return caja;
    };
    desde = cajaAno(QStringLiteral("desde"), 4185, 1785);
    hasta = cajaAno(QStringLiteral("hasta"), 6945, 1770);

    salir = new QPushButton(QStringLiteral("&Salir"), q);
    salir->setObjectName(QStringLiteral("Command1"));
    salir->setGeometry(twipsRect(13020, 60, 1005, 375));
    // A click leaves the focus in a cell being typed: the close asks about it.
    salir->setFocusPolicy(Qt::TabFocus);
    confirmar = new QPushButton(QStringLiteral("Actualizar"), q);
    confirmar->setObjectName(QStringLiteral("Confirmar"));
    confirmar->hide();
    graficos = new QPushButton(QStringLiteral("GrficosPM"), q);
    graficos->setObjectName(QStringLiteral("GrficosPM"));
    graficos->hide();
    Label1 = new QLabel(q);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();

    grid = new QTableView(q);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(twipsRect(GridLeft, GridTop, AnchoGrid, 500 + 19 * AltoFila));
    // Every row always shows: the grid never scrolls vertically, so that no
    // value leaves its caption.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setModel(modelo);
    grid->setItemDelegate(new DelegadoCelda(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setTabKeyNavigation(false);
    grid->setShowGrid(true);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->installEventFilter(q);
    grid->viewport()->installEventFilter(q);

    cursor[0] = new Banda(grid->viewport());
    cursor[0]->setObjectName(QStringLiteral("cursor(0)"));

    txt = new EditorCelda(grid->viewport());
    txt->setObjectName(QStringLiteral("txt"));
    txt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txt->setFrame(false);
    txt->hide();
    txt->installEventFilter(q);
    txt1 = new QLineEdit(grid->viewport());
    txt1->setObjectName(QStringLiteral("txt1"));
    txt1->hide();

    iconos = new data::IconosAyuda(q);
    for (int fila : FilaAyuda)
        iconos->crear(q, 375, GridTop + AltoCabecera + (fila - 1) * AltoFila + 15);

    construirPanel();
}

// The hidden panel of valuation parameters, each control named as its field.
void IntroducirdatosFRM::Datos::construirPanel()
{
    Frame2 = new QWidget(q);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 600, 3600, 2500));
    Frame2->hide();
    ParametrosValoracion &p = historico->parametros();
    int top = 0;
    for (const CampoParametro &c : camposParametros(VentanaParametros::Historico)) {
        QWidget *control = nullptr;
        if (c.campo == Campo::ponderacion) {
            auto *lista = new QComboBox(Frame2);
            lista->addItems(metodosPonderacion());
            connect(lista, &QComboBox::activated, q,
                    [&p, lista] { p.setValor(Campo::ponderacion, lista->currentIndex()); });
            control = lista;
        } else if (c.campo == Campo::Texto) {
            auto *texto = new QPlainTextEdit(Frame2);
            texto->setReadOnly(true);
            control = texto;
        } else {
            auto *caja = new common::NumberBox(Frame2);
            const Campo campo = c.campo;
            connect(caja, &common::NumberBox::valueChanged, q, [this, &p, campo, caja] {
                if (panel.value(campo) == caja)
                    p.setValor(campo, caja->value());
            });
            caja->installEventFilter(q);
            control = caja;
        }
        control->setObjectName(c.control);
        control->setProperty("Tag", c.tag);
        control->setGeometry(twipsRect(1800, top, 1500, 300));
        top += 330;
        panel.insert(c.campo, control);
    }
    connect(&p, &ParametrosValoracion::cargados, q, [this] { mostrarPanel(); });
}

void IntroducirdatosFRM::Datos::mostrarPanel()
{
    const ParametrosValoracion &p = historico->parametros();
    for (auto it = panel.cbegin(); it != panel.cend(); ++it) {
        const QSignalBlocker b(it.value());
        const QVariant v = p.valor(it.key());
        if (auto *lista = qobject_cast<QComboBox *>(it.value()))
            lista->setCurrentIndex(v.isValid() ? v.toInt() : -1);
        else if (auto *texto = qobject_cast<QPlainTextEdit *>(it.value()))
            texto->setPlainText(v.toString());
        else if (auto *caja = qobject_cast<common::NumberBox *>(it.value()))
            caja->setValue(v);
    }
}

// One 1600-twip column per year, row 0 of 500 twips.
void IntroducirdatosFRM::Datos::aplicarColumnas()
{
    for (int c = 0; c < modelo->columnCount(); ++c)
        grid->setColumnWidth(c, common::twipsToWholePixels(AnchoColumna));
    grid->setRowHeight(0, common::twipsToWholePixels(AltoCabecera));
    for (int f = 1; f < FilasHistorico; ++f)
        grid->setRowHeight(f, common::twipsToWholePixels(AltoFila));
    ajustarRejilla();
}

// The grid as wide as the window allows and as high as its twenty rows and
// the horizontal scroll bar.
void IntroducirdatosFRM::Datos::ajustarRejilla()
{
    int alto = 2 * grid->frameWidth();
    for (int f = 0; f < FilasHistorico; ++f)
        alto += grid->rowHeight(f);
    alto += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int margenDerecho = common::twipsToWholePixels(AnchoVentana - GridLeft - AnchoGrid);
    const QRect r = twipsRect(GridLeft, GridTop, AnchoGrid, 0);
    grid->setGeometry(r.x(), r.y(), std::max(r.width(), q->width() - r.x() - margenDerecho), alto);
    salir->move(q->width() - common::twipsToWholePixels(AnchoVentana - 13020), salir->y());
    situarEditor();
}

void IntroducirdatosFRM::Datos::mostrarAnos()
{
    desde->setDate(historico->desde);
    hasta->setDate(historico->hasta);
}

// --- navigation ---------------------------------------------------------------------

Celda IntroducirdatosFRM::Datos::actual() const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? Celda { i.row(), i.column() } : Celda { 1, 0 };
}

void IntroducirdatosFRM::Datos::irA(Celda c)
{
    const QModelIndex i = modelo->index(c.fila, c.columna);
    if (!i.isValid())
        return;
    grid->setCurrentIndex(i);
    grid->scrollTo(i);
}

void IntroducirdatosFRM::Datos::aEntrada()
{
    NavegacionTeclado = true;
    irA(valuation::mover({ 1, actual().columna }, Tecla::Abajo, historico->columnas()));
    NavegacionTeclado = false;
}

void IntroducirdatosFRM::Datos::mover(Tecla t)
{
    NavegacionTeclado = true;
    irA(valuation::mover(actual(), t, historico->columnas()));
    NavegacionTeclado = false;
}

// As many rows as the grid shows whole, the heading apart.
void IntroducirdatosFRM::Datos::pagina(int sentido)
{
    const int alto = grid->viewport()->height();
    int filas = 0;
    for (int f = 1; f < FilasHistorico; ++f) {
        const int arriba = grid->rowViewportPosition(f);
        filas += arriba >= 0 && arriba + grid->rowHeight(f) <= alto ? 1 : 0;
    }
    NavegacionTeclado = true;
    irA(valuation::moverPagina(actual(), sentido * std::max(filas, 1)));
    NavegacionTeclado = false;
}

bool IntroducirdatosFRM::Datos::teclaRejilla(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Right:
        mover(Tecla::Derecha);
        return true;
    case Qt::Key_Left:
        mover(Tecla::Izquierda);
        return true;
    case Qt::Key_Up:
        mover(Tecla::Arriba);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        mover(Tecla::Abajo);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!(e->modifiers() & Qt::ControlModifier))
            break;
        mover(e->key() == Qt::Key_Home ? Tecla::Primera : Tecla::Ultima);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (e->modifiers() & Qt::ControlModifier)
            break;
        pagina(e->key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    case Qt::Key_Escape:
        return true;
    case Qt::Key_F2:
        abrirEditor(0);
        return true;
    case Qt::Key_Delete:
        vaciarCelda();
        return true;
    default:
        break;
    }
    // The keypad's decimal key types the decimal comma.
    const int k = common::isKeypadDecimal(e) ? int(common::NumberLocale::current().decimalSeparator.at(0).unicode())
                                             : tecla(e);
    if (k < 32 || (e->modifiers() & Qt::ControlModifier))
        return false;
    // Typed on the title row: into the first input row, not dropped.
    if (!EsFilaEditable(actual().fila))
        aEntrada();
    const int fila = actual().fila;
    if (descartaCaracter(fila, k)) {
        mensajes->beep();
        return true;
    }
    abrirEditor(k);
    return true;
}

// Arrows at the end of the text, Up, Down, Enter and Escape leave the
// editor (the grid's focus commits it) and move.
bool IntroducirdatosFRM::Datos::teclaEditor(QKeyEvent *e)
{
    const bool alFinal = txt->cursorPosition() == txt->text().size() && !txt->hasSelectedText();
    std::optional<Tecla> t;
    switch (e->key()) {
    case Qt::Key_Right:
        if (!alFinal)
            return false;
        t = Tecla::Derecha;
        break;
    case Qt::Key_Left:
        if (!alFinal)
            return false;
        t = Tecla::Izquierda;
        break;
    case Qt::Key_Up:
        t = Tecla::Arriba;
        break;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        t = Tecla::Abajo;
        break;
    case Qt::Key_Escape:
        escape = true;
        grid->setFocus();
        confirmarEditor();
        return true;
    default:
        return false;
    }
    // Committed before the grid takes the focus, so that a refusal is known.
    const bool aceptado = confirmarEditor();
    grid->setFocus();
    if (aceptado)
        mover(*t);
    return true;
}

void IntroducirdatosFRM::Datos::celdaCambiada(const QModelIndex &nueva, const QModelIndex &antes)
{
    if (cancel || !nueva.isValid())
        return;
    cancel = true;
    const int fila = nueva.row();
    if (EsFilaEditable(fila)) {
        const QRect r = grid->visualRect(nueva);
        cursor[0]->setGeometry(0, r.top(), grid->viewport()->width(), r.height());
        const QPoint arriba = grid->viewport()->mapTo(q, r.topLeft());
        cursor[1]->setGeometry(0, arriba.y(), grid->x(), r.height());
        for (Banda *b : cursor) {
            b->show();
            b->raise();
        }
        cursor[1]->stackUnder(grid);
        txt->raise();
    } else if (!NavegacionTeclado) {
        // A mouse move to a row without input goes back.
        grid->setCurrentIndex(antes);
        mensajes->beep();
    }
    const Celda c = actual();
    modelo->marcar(c.fila, c.columna);
    Label1->setText(QString::number(c.fila));
    cancel = false;
}

// --- the editor ---------------------------------------------------------------------

void IntroducirdatosFRM::Datos::abrirEditor(int k)
{
    const Celda c = actual();
    if (!EsFilaEditable(c.fila) || !grid->currentIndex().isValid())
        return;
    historico->iniciarEdicion(c.fila, c.columna);
    const AperturaEditor a = valuation::abrirEditor(historico->importe(c.fila, c.columna), k);
    escape = false;
    situarEditor();
    txt->show();
    txt->raise();
    txt->setFocus(Qt::OtherFocusReason);
    txt->setText(a.texto);
    txt->setCursorPosition(a.cursor);
    if (a.seleccion > 0)
        txt->setSelection(a.cursor, a.seleccion);
}

// Delete on an input cell empties it: no figure, not 0.
void IntroducirdatosFRM::Datos::vaciarCelda()
{
    const Celda c = actual();
    if (!EsFilaEditable(c.fila) || !grid->currentIndex().isValid()) {
        mensajes->beep();
        return;
    }
    historico->iniciarEdicion(c.fila, c.columna);
    historico->confirmarEdicion(QString());
}

// On the cell under edit less one pixel, so that the grid lines show.
void IntroducirdatosFRM::Datos::situarEditor()
{
    const QRect r = grid->visualRect(modelo->index(historico->FilaEdicion(), historico->ColumnaEdicion()));
    if (r.isValid())
        txt->setGeometry(r.adjusted(0, 0, -1, -1));
}

bool IntroducirdatosFRM::Datos::confirmarEditor()
{
    if (confirmando || !txt->isVisible())
        return true;
    confirmando = true;
    const QString texto = txt->text();
    txt->hide();
    // The window's pending events run once; a close asked for meanwhile
    // waits for the save.
    QCoreApplication::processEvents();
    bool aceptado = true;
    if (escape) {
        historico->cancelarEdicion();
    } else {
        const bool activa = q->isActiveWindow();
        historico->confirmarEdicion(texto);
        aceptado = !historico->rechazada();
        // A message or a question may have left another window of the
        // program active: this one comes back in front, on its grid.
        if (activa && !q->isActiveWindow() && q->isVisible()) {
            q->raise();
            q->activateWindow();
            grid->setFocus();
        }
    }
    escape = false;
    confirmando = false;
    if (cierrePendiente) {
        cierrePendiente = false;
        q->close();
    }
    return aceptado;
}

bool IntroducirdatosFRM::Datos::resolverEditorAlCerrar()
{
    if (!txt->isVisible())
        return true;
    const QString texto = txt->text();
    // Nothing changed in the cell: closed as it is.
    if (texto
        == valuation::abrirEditor(historico->importe(historico->FilaEdicion(), historico->ColumnaEdicion()),
                                  0)
               .texto) {
        escape = true;
        confirmarEditor();
        return true;
    }
    common::MessageRequest pregunta;
    pregunta.icon = common::MessageIcon::Question;
    pregunta.buttons = common::MessageButtons::YesNoCancel;
    pregunta.text = QStringLiteral("El importe «%1» del año %2 se está escribiendo y no se ha confirmado.\n\n"
                                   "Pulse Sí para guardarlo, No para cerrar dejando el importe que tenía la "
                                   "casilla o Cancelar para volver a la casilla.")
                        .arg(texto, QString::number(historico->ano(historico->ColumnaEdicion())));
    switch (mensajes->message(pregunta)) {
    case common::MessageAnswer::Yes:
        // A text refused keeps the window open on its cell.
        return confirmarEditor();
    case common::MessageAnswer::No:
        escape = true;
        confirmarEditor();
        return true;
    default:
        txt->setFocus(Qt::OtherFocusReason);
        return false;
    }
}

// --- the year boxes -----------------------------------------------------------------

void IntroducirdatosFRM::Datos::dejarAno(bool inicio)
{
    common::DateBox *caja = inicio ? desde : hasta;
    // A text that is no date counts as none: the clock's date.
    const QDate fecha = caja->commitText() ? caja->date() : QDate();
    if (fecha.isValid() && caja->text() == (inicio ? tagDesde : tagHasta))
        return;
    const bool cambiado = inicio ? historico->cambiarDesde(fecha) : historico->cambiarHasta(fecha);
    mostrarAnos();
    (inicio ? tagDesde : tagHasta) = caja->text();
    if (cambiado && inicio)
        grid->scrollToTop(), grid->horizontalScrollBar()->setValue(0);
}

void IntroducirdatosFRM::Datos::pasoAno(bool inicio, int pasos)
{
    common::DateBox *caja = inicio ? desde : hasta;
    const QDate fecha = caja->commitText() && caja->date().isValid() ? caja->date().addYears(pasos) : QDate();
    if (inicio)
        historico->cambiarDesde(fecha);
    else
        historico->cambiarHasta(fecha);
    mostrarAnos();
    (inicio ? tagDesde : tagHasta) = caja->text();
    if (inicio)
        grid->scrollToTop(), grid->horizontalScrollBar()->setValue(0);
}

// --- the window ---------------------------------------------------------------------

IntroducirdatosFRM::IntroducirdatosFRM(data::OConexionBasedatos &empresa, common::MessageService &mensajes,
                                       const QString &carpetaInstalacion, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{
    d->q = this;
    d->mensajes = &mensajes;
    d->historico = std::make_unique<HistoricoModelo>(empresa, mensajes);
    d->modelo = new RejillaHistorico(*d->historico, carpetaInstalacion, this);
    d->construir(carpetaInstalacion);
    common::DefinicionesGenerales::CentrarFormulario(this);

    connect(d->historico.get(), &HistoricoModelo::reiniciado, this, [this] {
        d->aplicarColumnas();
        d->mostrarPanel();
    });
    connect(d->grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &nueva, const QModelIndex &antes) { d->celdaCambiada(nueva, antes); });
    for (QScrollBar *barra : { d->grid->verticalScrollBar(), d->grid->horizontalScrollBar() })
        connect(barra, &QScrollBar::valueChanged, this, [this] {
            d->situarEditor();
            const QModelIndex i = d->grid->currentIndex();
            if (i.isValid() && EsFilaEditable(i.row()))
                d->cursor[0]->move(0, d->grid->visualRect(i).top());
        });
    // The close saves, and asks what to do when the save fails.
    connect(d->salir, &QPushButton::clicked, this, &QWidget::close);
    connect(d->confirmar, &QPushButton::clicked, this, &IntroducirdatosFRM::Confirmar_Click);
    connect(d->graficos, &QPushButton::clicked, this, &IntroducirdatosFRM::GrficosPM_Click);
}

IntroducirdatosFRM::~IntroducirdatosFRM()
{
    for (QObject *vigilado : std::initializer_list<QObject *> { d->grid, d->grid->viewport(), d->txt })
        vigilado->removeEventFilter(this);
    delete d->grid;
    delete d->modelo;
}

HistoricoModelo &IntroducirdatosFRM::historico()
{
    return *d->historico;
}

void IntroducirdatosFRM::setVentanaPrevision(GraficoFRM1 *ventana)
{
    d->prevision = ventana;
}

void IntroducirdatosFRM::abrirModelo(qint64 IdanoModelo, qint64 idempresa, const QDate &desde,
                                     const QDate &hasta)
{
    HistoricoModelo &h = *d->historico;
    h.IdanoModelo = IdanoModelo;
    h.idempresa = idempresa;
    h.desde = desde;
    h.hasta = hasta;
    d->mostrarAnos();
    Confirmar_Click();
}

void IntroducirdatosFRM::Confirmar_Click()
{
    d->confirmarEditor();
    d->historico->Confirmar_Click();
    d->aplicarColumnas();
    d->mostrarAnos();
    d->tagDesde = d->desde->text();
    d->tagHasta = d->hasta->text();
    // Back at the first data row without a beep; no band until an input row.
    for (Banda *b : d->cursor)
        b->hide();
    d->NavegacionTeclado = true;
    d->irA({ 1, 0 });
    d->NavegacionTeclado = false;
    d->grid->scrollToTop();
}

void IntroducirdatosFRM::GrficosPM_Click()
{
    d->confirmarEditor();
    HistoricoModelo &h = *d->historico;
    // No forecast on figures that are not stored: the save told why.
    if (!h.GuardarDatos(false))
        return;
    if (!d->prevision)
        return;
    const ParametrosValoracion &p = h.parametros();
    workspace::ModeloValoracion m;
    m.IdanoModelo = h.IdanoModelo;
    m.MetodoPonderacion = p.valor(Campo::ponderacion).toInt() + 1;
    m.desde = d->desde->text();
    m.hasta = d->hasta->text();
    m.g = float(p.valor(Campo::T6).toDouble());
    m.Porcentajeponderacion = float(p.valor(Campo::T5).toDouble());
    m.EmpresaValorada = h.EmpresaValorada;
    m.EmpresaValoradora = h.EmpresaValoradora;
    m.EmpresaSolicitante = h.EmpresaSolicitante;
    d->prevision->CargarModelo(m);
    d->prevision->show();
}

bool IntroducirdatosFRM::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    if (watched == d->grid) {
        if (tipo == QEvent::KeyPress)
            return d->teclaRejilla(static_cast<QKeyEvent *>(event));
        // Tab into the grid shows the cell the typing goes to.
        const Qt::FocusReason motivo
            = tipo == QEvent::FocusIn ? static_cast<QFocusEvent *>(event)->reason() : Qt::OtherFocusReason;
        if ((motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason) && !EsFilaEditable(d->actual().fila))
            d->aEntrada();
    } else if (watched == d->grid->viewport()) {
        if (tipo == QEvent::MouseButtonDblClick) {
            d->abrirEditor(0);
            return true;
        }
    } else if (watched == d->txt) {
        if (tipo == QEvent::KeyPress)
            return d->teclaEditor(static_cast<QKeyEvent *>(event));
        // Another window taking the focus (a question, another program)
        // leaves the typing as it is, for the user to come back to.
        if (tipo == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
            d->confirmarEditor();
    } else if (watched == d->desde || watched == d->hasta) {
        const bool inicio = watched == d->desde;
        if (tipo == QEvent::FocusIn) {
            (inicio ? d->tagDesde : d->tagHasta) = static_cast<QLineEdit *>(watched)->text();
        } else if (tipo == QEvent::FocusOut) {
            d->dejarAno(inicio);
        } else if (tipo == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Up || k == Qt::Key_Down) {
                d->pasoAno(inicio, k == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
    } else if (watched == d->panel.value(Campo::T5) && tipo == QEvent::FocusOut) {
        auto *caja = static_cast<common::NumberBox *>(watched);
        caja->commitText();
        d->historico->parametros().setValor(Campo::T5, caja->value());
        const ComprobacionCampo r = d->historico->parametros().salirDeCampo(Campo::T5);
        const QSignalBlocker b(caja);
        caja->setValue(r.valor);
    }
    return QWidget::eventFilter(watched, event);
}

bool IntroducirdatosFRM::event(QEvent *event)
{
    // Escape is this window's (the cell's editor, or the close).
    if (reservarEscape(event))
        return true;
    return QWidget::event(event);
}

void IntroducirdatosFRM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (d->grid)
        d->ajustarRejilla();
}

// Every unload saves every year again and raises Descargado; a close asked
// for during a commit runs after its save. A save that fails is told, then
// the user retries, closes without saving or stays with what was typed.
void IntroducirdatosFRM::closeEvent(QCloseEvent *event)
{
    if (d->confirmando) {
        d->cierrePendiente = true;
        event->ignore();
        return;
    }
    if (!d->resolverEditorAlCerrar()) {
        raise();
        activateWindow();
        event->ignore();
        return;
    }
    if (!common::guardarAntesDeCerrar(*d->mensajes, [this] { return d->historico->GuardarDatos(false); })) {
        // The messages gave the focus away: the window stays, in front.
        raise();
        activateWindow();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    Q_EMIT Descargado();
}

} // namespace valuation
