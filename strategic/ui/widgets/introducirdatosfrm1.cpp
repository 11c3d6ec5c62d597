/*
 * Shows a grid of yearly financial figures, lets the user type amounts through one number box that
 * floats over the cells, and starts the projection run. The entry object owns the figures, the
 * edit in progress and the saving; a single model presents its content to two table views, the
 * smaller laid over the larger so that the left columns stay put. Events reach the private struct
 * through eventFilter, and cell changes through the selection model that both views share. When
 * the box loses the focus, its amount goes to the entry, whose signals refresh layout, year and
 * enabled controls. The constructor depends on its order: entry, model, widgets, connections,
 * loading.
 */
#include "strategic/ui/widgets/introducirdatosfrm1.h"

#include "charts/widgets/forecastwindowwidget.h"
#include "common/definicionesgenerales.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/twips.h"
#include "common/widgets/datebox.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/iconosayuda.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/widgets/calculando.h"
#include "strategic/ui/widgets/definirdpsfrm.h"
#include "strategic/ui/widgets/exportarhoja.h"
#include "strategic/ui/widgets/graficoscmi.h"
#include "strategic/ui/widgets/modelorejilla.h"
#include "strategic/ui/widgets/pasograficos.h"
#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"
#include "strategic/ui/widgets/verescenariosfrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QShortcut>
#include <QToolButton>

namespace strategic {

namespace {

using common::twipsRect;

// These paths start with a separator because they are joined to the installation folder when the
// picture is loaded.
constexpr QStringView FondoVentana = u"\\datoslocales\\mask\\mod\\indat.xel";
constexpr QStringView FondoProyecciones = u"\\datoslocales\\mask\\mod\\proyecc.xel";
constexpr QStringView MarcaPulsada = u"\\datoslocales\\mask\\mod\\dps_on.xel";
constexpr QStringView MarcaSobre = u"\\datoslocales\\mask\\mod\\dps_over.xel";

// The last column the keyboard reaches (N+3); the control columns stay hidden.
constexpr int UltimaColumna = columna::AnoN3;

// A translucent bar over the current editable row (the fill RGB 192, 255,
// 255 over the cells, the border RGB 0, 192, 192).
class BarraFila : public QWidget
{
public:
    explicit BarraFila(QWidget *padre)
        : QWidget(padre)
    {
        // The bars lie over both views, so without this they would swallow the clicks that select
        // cells and the mouse moves that light the markers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is painted first, so the cells underneath show through the translucent
        // fill.
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // An alpha of 90 out of 255 covers about a third, which leaves the figures readable.
        p.fillRect(rect(), QColor(192, 255, 255, 90));
        p.setPen(QColor(0, 192, 192));
        // drawRect reaches one pixel beyond the width and height it is given: a bar of 100 by 20
        // is outlined as 99 by 19 to keep its right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

// The window's private state, with the handlers that eventFilter and the signal connections call.
// Grid rows are counted from 1 here, as in ContenidoGrid, while the views count from 0; the
// conversion is made in filaActual, aplicarFilas and wherever a QModelIndex row is read.
struct IntroducirDatosFRM1::Datos
{
    IntroducirDatosFRM1 *q = nullptr;
    // Owned here, and it holds the content that modelo shows, so the destructor deletes the views
    // and the model before this member goes.
    std::unique_ptr<EntradaEstados> entrada;
    ModeloRejilla *modelo = nullptr;

    QLabel *fondo = nullptr;
    QTableView *grid = nullptr;
    QTableView *fijas = nullptr; // the two fixed columns over the grid
    // One box serves all the cells: it is moved over the edited cell by situarCaja and hidden
    // again by confirmarCaja.
    common::NumberBox *txt = nullptr;
    BarraFila *cursor0 = nullptr;
    BarraFila *cursor1 = nullptr;
    common::DateBox *desde = nullptr;
    common::DateBox *hasta = nullptr;
    QToolButton *anoArriba = nullptr;
    QToolButton *anoAbajo = nullptr;
    QLabel *taparProyecciones = nullptr;
    // Two buttons for the same run: index 0 sits in the top row of the window, index 1 on the
    // panel that covers the projections.
    QPushButton *calcular[2] = {};
    QCheckBox *testStress = nullptr;
    common::NumberBox *experimentos = nullptr;
    QPushButton *excel = nullptr;
    QPushButton *verEscenarios = nullptr;
    QPushButton *salir = nullptr;
    QPushButton *confirmar = nullptr;
    QList<QPushButton *> grupo;
    data::IconosAyuda *iconos = nullptr;

    Calculando *calculando = nullptr;
    // Declared after entrada and therefore destroyed before it, which is why the destructor first
    // takes this pointer away from the entry.
    std::unique_ptr<PasoGraficosEscenarios> pasoGraficos;
    // A QPointer falls back to null when its window is deleted, so the next request builds a new
    // one instead of using a dead pointer.
    QPointer<VerEscenariosFRM> escenarios;
    QPointer<GraficosCMI> visor;

    // The grid's editing state.
    int ultimaTecla = 0;
    // True while code or a key moves the current cell. It silences the beep that celdaCambiada
    // gives for a row that cannot be edited, so whoever sets it must clear it right after the
    // move.
    bool navegandoConTeclado = false;
    // Guards confirmarCaja against being entered again from the focus change that hiding the box
    // sets off.
    bool confirmando = false;
    // These three hold the row whose marker last got a temporary picture on press, hover and
    // release; 0 means none, and restaurarMarca skips it.
    int filaMarcaPulsada = 0;
    int filaMarcaSobre = 0;
    int filaMarcaClic = 0;
    bool enCurso = false; // a run is in progress
    // Set once the entry has closed successfully, so that a later close event does not save a
    // second time.
    bool cerrado = false;

    ContenidoGrid &contenido() { return entrada->grid(); }
    QString simbolo() const { return entrada->simboloMoneda(); }
    QString carpetaInstalacion() const { return entrada->entradas().programa.LocalPath; }

    void construir();
    void conectar();
    void CargarImagenes();
    void aplicarColumnas();
    void aplicarFilas();
    void situarFijas();

    // The current cell as grid row and column (row 0: none).
    int filaActual() const;
    int columnaActual() const;
    void irA(int fila, int columna);
    void moverFila(int paso);
    bool teclaRejilla(QKeyEvent *e);
    bool teclaCaja(QKeyEvent *e);

    void iniciarEdicion(int tecla, const QString &texto);
    void entrarConTeclado(Qt::FocusReason razon);
    void situarCaja();
    void confirmarCaja();
    bool cajaRechaza();
    bool cajaAcepta();
    void reponerImporte();
    void volverALaCeldaEditada();
    void celdaCambiada(const QModelIndex &actual);
    void ocultarBarras();

    void raton(QEvent *e);
    void restaurarMarca(int fila);
    void abrirDialogoDPS(int fila);

    void cambiarAno(int pasos);
    void dejarAno();
    void volverAlPrincipio();
    void mostrarAno();
    void ajustesEstres(bool marcado, int numero);
    void verEscenariosClick();
    void mostrarVisor();
    void calcularClick();
    void ponerEnCurso(bool enCurso);
};

// --- construction --------------------------------------------------------------

void IntroducirDatosFRM1::Datos::construir()
{
    q->setObjectName(QStringLiteral("IntroducirDatosFRM1"));
    q->setWindowTitle(QStringLiteral("Estados Financieros"));
    q->setWindowFlags(Qt::Window | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint);
    // As designed, and taller on demand: the grid shows more rows.
    q->resize(twipsRect(0, 0, 15390, 7605).size());
    // The designed size becomes the minimum and the width is also capped, so the window can grow
    // in height alone; resizeEvent hands out just that extra height.
    q->setMinimumSize(q->size());
    q->setMaximumWidth(q->width());

    fondo = new QLabel(q);
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->setGeometry(q->rect());
    // At its own size from the top: a taller window stretches no title.
    fondo->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // The year box and its one-year steps.
    auto *etiquetaAno = new QLabel(QStringLiteral("Año N-1:"), q);
    etiquetaAno->setGeometry(twipsRect(150, 180, 900, 315));
    desde = new common::DateBox(q);
    desde->setObjectName(QStringLiteral("desde"));
    desde->setDisplayFormat(QStringLiteral("yyyy"));
    desde->setEditFormat(QStringLiteral("yyyy"));
    desde->setGeometry(twipsRect(1050, 150, 900, 345));
    anoArriba = new QToolButton(q);
    anoArriba->setObjectName(QStringLiteral("desdeArriba"));
    anoArriba->setArrowType(Qt::UpArrow);
    anoArriba->setGeometry(twipsRect(1965, 150, 255, 172));
    anoAbajo = new QToolButton(q);
    anoAbajo->setObjectName(QStringLiteral("desdeAbajo"));
    anoAbajo->setArrowType(Qt::DownArrow);
    anoAbajo->setGeometry(twipsRect(1965, 322, 255, 172));
    hasta = new common::DateBox(q);
    hasta->setObjectName(QStringLiteral("hasta"));
    hasta->setDisplayFormat(QStringLiteral("yyyy"));
    hasta->setEditFormat(QStringLiteral("yyyy"));
    // Never shown, but mostrarAno keeps it in step with the entry's end date.
    hasta->hide();

    // ayuda(1) moves onto the projection panel once that exists.
    iconos = new data::IconosAyuda(q);
    // The order of these calls matters: the second icon is the one fetched further down as
    // icono(1) and moved onto the projection panel.
    iconos->crear(q, 2340, 195);
    iconos->crear(q, 4080, 3600);
    iconos->crear(q, 12060, 195);
    iconos->crear(q, 13650, 195);

    calcular[0] = new QPushButton(QStringLiteral("&Calcular Proyecciones"), q);
    calcular[0]->setObjectName(QStringLiteral("CalcularProyecciones(0)"));
    calcular[0]->setGeometry(twipsRect(8400, 120, 2250, 405));
    excel = new QPushButton(QStringLiteral("&Excel"), q);
    excel->setObjectName(QStringLiteral("ExcelBoton"));
    excel->setGeometry(twipsRect(10800, 120, 1200, 405));
    salir = new QPushButton(QStringLiteral("&Salir"), q);
    salir->setObjectName(QStringLiteral("Command1"));
    salir->setGeometry(twipsRect(13950, 120, 1200, 405));
    confirmar = new QPushButton(QStringLiteral("Actualizar"), q);
    confirmar->setObjectName(QStringLiteral("Confirmar"));
    confirmar->hide();

    // The grid, its two fixed columns and the overlay box.
    grid = new QTableView(q);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(twipsRect(75, 670, 15225, 6935));
    grid->setModel(modelo);
    // The views open no editor of their own; an edit goes through iniciarEdicion and the floating
    // box.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current cell shows by its focus frame and the row bars.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the grid for the next control instead of walking through the cells.
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    // The style's own minimum would otherwise enlarge narrow rows and columns beyond the size that
    // the layout asks for.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    // Both views must scroll in the same unit, because their vertical scroll bars exchange raw
    // values in conectar.
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->installEventFilter(q);
    grid->viewport()->installEventFilter(q);

    fijas = new QTableView(grid);
    fijas->setObjectName(QStringLiteral("columnasFijas"));
    fijas->setModel(modelo);
    // Both views share one current cell, so a click on a fixed column moves it in the grid as
    // well. It has to follow setModel, which gives the view a new selection model of its own.
    fijas->setSelectionModel(grid->selectionModel());
    // The keyboard focus stays with the grid, whose key presses are the ones that the event filter
    // handles.
    fijas->setFocusPolicy(Qt::NoFocus);
    fijas->setSelectionMode(QAbstractItemView::NoSelection);
    fijas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fijas->verticalHeader()->hide();
    fijas->verticalHeader()->setMinimumSectionSize(1);
    fijas->horizontalHeader()->setMinimumSectionSize(1);
    fijas->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fijas->horizontalHeader()->setHighlightSections(false);
    fijas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fijas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fijas->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    fijas->setFrameShape(QFrame::NoFrame);
    // Without tracking, mouse moves would arrive only while a button is held, and the hover
    // picture of the markers needs them at any time.
    fijas->viewport()->setMouseTracking(true);
    fijas->viewport()->installEventFilter(q);

    // Each view gets its own bar, since a bar inside the grid's viewport would be hidden behind
    // the overlaid fixed columns.
    cursor0 = new BarraFila(grid->viewport());
    cursor0->setObjectName(QStringLiteral("cursor(0)"));
    cursor1 = new BarraFila(fijas->viewport());
    cursor1->setObjectName(QStringLiteral("cursor(1)"));

    // A child of the viewport, so the rectangle that visualRect returns can be used as its
    // geometry without conversion.
    txt = new common::NumberBox(grid->viewport());
    txt->setObjectName(QStringLiteral("txt"));
    txt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txt->setFrame(false);
    txt->hide();
    txt->installEventFilter(q);

    // The outline buttons and "Ver escenarios" on the grid's header row.
    for (int i = 0; i < 6; ++i) {
        // The ampersand makes Alt+1 to Alt+6 press these buttons, and the index from 0 to 5 is the
        // level that conectar passes to mostrarNivel.
        auto *b = new QPushButton(u'&' + QString::number(i + 1), q);
        b->setObjectName(QStringLiteral("Grupo(%1)").arg(i));
        // Steps of 315 twips leave a gap of 15 between buttons. The last starts at 165 + 5 * 315 =
        // 1740 and ends at 2040, before the scenario button at 2130.
        b->setGeometry(twipsRect(165 + i * 315, 760, 300, 300));
        // A click here takes no focus, so a box that is open over a cell is not committed by it.
        b->setFocusPolicy(Qt::NoFocus);
        grupo.append(b);
    }
    verEscenarios = new QPushButton(QStringLiteral("&Ver escenarios"), q);
    verEscenarios->setObjectName(QStringLiteral("verescenariosCMD"));
    verEscenarios->setGeometry(twipsRect(2130, 760, 1500, 300));
    verEscenarios->setFocusPolicy(Qt::NoFocus);
    verEscenarios->setEnabled(false);

    // The panel over the projected columns with the run settings.
    taparProyecciones = new QLabel(q);
    taparProyecciones->setObjectName(QStringLiteral("TaparProyecciones"));
    taparProyecciones->setGeometry(twipsRect(10755, 1170, 4395, 6435));
    // The panel must be opaque, as it hides the projected columns that lie beneath it.
    taparProyecciones->setAutoFillBackground(true);
    // Unstretched, so that its note stays above the run button.
    taparProyecciones->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    {
        QPalette p = taparProyecciones->palette();
        p.setColor(QPalette::Window, Qt::white);
        taparProyecciones->setPalette(p);
    }
    calcular[1] = new QPushButton(QStringLiteral("Calcular &Proyecciones"), taparProyecciones);
    calcular[1]->setObjectName(QStringLiteral("CalcularProyecciones(1)"));
    calcular[1]->setGeometry(twipsRect(1020, 2400, 2355, 465));
    testStress
        = new QCheckBox(QStringLiteral("Calcular &Test de Estrés (Consume mucho tiempo)"), taparProyecciones);
    testStress->setObjectName(QStringLiteral("TestStress"));
    testStress->setGeometry(twipsRect(150, 3150, 4200, 300));
    {
        QFont f = testStress->font();
        f.setPointSizeF(7.5);
        testStress->setFont(f);
    }
    // A starting value only; the constructor replaces it with the entry's setting through
    // ajustesEstres.
    testStress->setChecked(true);
    auto *etiqueta
        = new QLabel(QStringLiteral("Nº de Experimentos para el Test de Estrés"), taparProyecciones);
    etiqueta->setGeometry(twipsRect(150, 3510, 3100, 480));
    etiqueta->setWordWrap(true);
    experimentos = new common::NumberBox(taparProyecciones);
    experimentos->setObjectName(QStringLiteral("Experimentos"));
    experimentos->setDisplayFormat(QStringLiteral("0"));
    experimentos->setEditFormat(QStringLiteral("0"));
    experimentos->setRange(0, 10000);
    experimentos->setGeometry(twipsRect(3330, 3570, 840, 345));
    // From here on the position counts from the corner of the panel: 4080, 3600 inside it is
    // 14835, 4770 in the window. As a child of the panel the icon also appears and disappears with
    // it.
    iconos->icono(1)->setParent(taparProyecciones);
    iconos->icono(1)->setGeometry(twipsRect(4080, 3600, 240, 240));

    // Comes last because it ends in situarFijas, which touches the grid, the fixed columns and the
    // box.
    aplicarColumnas();
}

// Runs after construir, since it connects widgets and a selection model that are created there.
// From then on the entry's signals drive the window: handlers ask the entry for a change, and the
// display follows what it announces.
void IntroducirDatosFRM1::Datos::conectar()
{
    EntradaEstados &e = *entrada;
    // While the projections are hidden the panel covers them and the sheet cannot be exported, so
    // figures that no longer match the input do not leave the window.
    connect(&e, &EntradaEstados::proyeccionesOcultasCambiado, q, [this](bool ocultas) {
        taparProyecciones->setVisible(ocultas);
        if (ocultas)
            taparProyecciones->raise();
        excel->setEnabled(!ocultas);
    });
    // The entry may allow the scenarios in the middle of a run; the button then stays disabled
    // until ponerEnCurso reads the permission again at the end.
    connect(&e, &EntradaEstados::verEscenariosCambiado, q,
            [this](bool habilitado) { verEscenarios->setEnabled(habilitado && !enCurso); });
    connect(&e, &EntradaEstados::ajustesEstresCambiados, q,
            [this](bool marcado, int numero) { ajustesEstres(marcado, numero); });
    connect(&e, &EntradaEstados::anoCambiado, q, [this](const QDate &) { mostrarAno(); });
    connect(&e, &EntradaEstados::calculoEnCurso, q, [this](bool curso) { ponerEnCurso(curso); });

    ContenidoGrid &g = contenido();
    // A reset can change the number of rows and columns along with their sizes, so both are laid
    // out again.
    connect(&g, &ContenidoGrid::reiniciado, q, [this] {
        aplicarColumnas();
        aplicarFilas();
    });
    connect(&g, &ContenidoGrid::contornoCambiado, q, [this] { aplicarFilas(); });
    connect(&g, &ContenidoGrid::cabeceraCambiada, q, [this] { aplicarColumnas(); });

    // One connection covers both views because they share this selection model.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, q,
            [this](const QModelIndex &actual, const QModelIndex &) { celdaCambiada(actual); });
    // The two connections do not loop: a scroll bar emits valueChanged only when its value really
    // changes, so the echo stops at the first bar.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, fijas->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(fijas->verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(),
            &QScrollBar::setValue);
    for (QScrollBar *barra : { grid->verticalScrollBar(), grid->horizontalScrollBar() }) {
        // The bars were placed for the earlier scroll position and are hidden, while the box has
        // to follow its cell.
        connect(barra, &QScrollBar::valueChanged, q, [this] {
            ocultarBarras();
            situarCaja();
        });
    }
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, q, [this](int columna, int, int ancho) {
        // The fixed view repeats just the columns it shows. A change in their width also changes
        // the width of the whole overlay, hence situarFijas.
        if (columna <= columna::Marca) {
            fijas->setColumnWidth(columna, ancho);
            situarFijas();
        }
        situarCaja();
    });

    connect(anoArriba, &QToolButton::clicked, q, [this] { cambiarAno(1); });
    connect(anoAbajo, &QToolButton::clicked, q, [this] { cambiarAno(-1); });
    // The arrow keys in the year box step it as the pictures do.
    for (QToolButton *b : { anoArriba, anoAbajo }) {
        const bool arriba = b == anoArriba;
        b->setToolTip(arriba ? QStringLiteral("Un año más (flecha arriba en el año)")
                             : QStringLiteral("Un año menos (flecha abajo en el año)"));
        // The shortcut presses the button rather than changing the year itself, so it does nothing
        // while the button is disabled during a run.
        auto *atajo = new QShortcut(QKeySequence(arriba ? Qt::Key_Up : Qt::Key_Down), desde);
        atajo->setObjectName(QStringLiteral("atajo(%1)").arg(b->objectName()));
        // Active only while the year box itself has the focus; elsewhere the arrows keep moving
        // through the grid.
        atajo->setContext(Qt::WidgetShortcut);
        connect(atajo, &QShortcut::activated, b, &QToolButton::click);
    }
    desde->installEventFilter(q);

    // clicked comes from the user's action and not from setChecked, so the value that
    // ajustesEstres writes is not sent back to the entry.
    connect(testStress, &QCheckBox::clicked, q, [this](bool marcado) { entrada->setTestStress(marcado); });
    experimentos->installEventFilter(q);

    for (int i = 0; i < grupo.size(); ++i) {
        connect(grupo[i], &QPushButton::clicked, q, [this, i] {
            contenido().mostrarNivel(i);
            // Changing the level moves the rows, and the bars would stay at the old height.
            ocultarBarras();
        });
    }
    for (QPushButton *b : calcular)
        connect(b, &QPushButton::clicked, q, [this] { calcularClick(); });
    connect(excel, &QPushButton::clicked, q, [this] { q->exportarHoja(); });
    connect(verEscenarios, &QPushButton::clicked, q, [this] { verEscenariosClick(); });
    // The save is the closing's (closeEvent), which asks when it fails.
    connect(salir, &QPushButton::clicked, q, [this] { q->close(); });
    connect(confirmar, &QPushButton::clicked, q, [this] { q->Confirmar_Click(); });
}

// Needs the widgets from construir. It leaves the panel raised but hidden; the constructor decides
// afterwards, from the entry's state, whether it shows.
void IntroducirDatosFRM1::Datos::CargarImagenes()
{
    taparProyecciones->raise();
    taparProyecciones->hide();
    const QString carpeta = carpetaInstalacion();
    fondo->setPixmap(common::imagenInstalada(carpeta, FondoVentana.toString()));
    taparProyecciones->setPixmap(common::imagenInstalada(carpeta, FondoProyecciones.toString()));
}

// The widths of the visible columns (twips of the layout), the control
// columns hidden, the two fixed columns over the grid.
void IntroducirDatosFRM1::Datos::aplicarColumnas()
{
    const QList<int> &anchos = contenido().cabecera().anchosTwips;
    const int columnas = modelo->columnCount();
    for (int c = 0; c < columnas; ++c) {
        const bool visible = c <= UltimaColumna;
        grid->setColumnHidden(c, !visible);
        // The overlay shows the columns up to the marker column; the rest would repeat what the
        // grid already draws.
        fijas->setColumnHidden(c, c > columna::Marca);
        // A column for which the header gives no width keeps the one it has.
        if (visible && c < anchos.size()) {
            grid->setColumnWidth(c, common::twipsToWholePixels(anchos.at(c)));
            if (c <= columna::Marca)
                fijas->setColumnWidth(c, common::twipsToWholePixels(anchos.at(c)));
        }
    }
    // At least one pixel, even if the layout gives 0. Both headers get the same height, otherwise
    // the rows of the two views would not line up.
    const int alto = qMax(1, common::twipsToWholePixels(contenido().cabecera().altoTwips));
    grid->horizontalHeader()->setFixedHeight(alto);
    fijas->horizontalHeader()->setFixedHeight(alto);
    situarFijas();
}

// Row heights from the looks, rows hidden by the outline.
void IntroducirDatosFRM1::Datos::aplicarFilas()
{
    const ContenidoGrid &g = contenido();
    // Row 0 of the content is the header, and view row 0 is content row 1. With a rowCount of 5,
    // content rows 1 to 4 go to view rows 0 to 3.
    for (int fila = 1; fila < g.rowCount(); ++fila) {
        const int alto = modelo->altoFila(fila);
        const bool oculta = g.oculta(fila);
        grid->setRowHeight(fila - 1, alto);
        fijas->setRowHeight(fila - 1, alto);
        grid->setRowHidden(fila - 1, oculta);
        fijas->setRowHidden(fila - 1, oculta);
    }
    // A change in row heights or hidden rows can move the edited cell, so the box is placed again.
    situarCaja();
}

// Lays the fixed columns over the left edge of the grid. It must run after any change in the
// grid's size, its header height or the width of these columns.
void IntroducirDatosFRM1::Datos::situarFijas()
{
    const int ancho = grid->columnWidth(columna::Nombre) + grid->columnWidth(columna::Marca);
    // The overlay is a child of the grid and not of its viewport, so it starts inside the frame
    // and includes the header. With a frame of 1 and widths of 200 and 20, it sits at 1, 1 and is
    // 220 wide.
    fijas->setGeometry(grid->frameWidth(), grid->frameWidth(), ancho,
                       grid->viewport()->height() + grid->horizontalHeader()->height());
    // Brings a freshly laid out overlay back to the grid's scroll position, so the same rows stand
    // side by side.
    fijas->verticalScrollBar()->setValue(grid->verticalScrollBar()->value());
    fijas->raise();
    txt->raise();
}

// --- navigation ------------------------------------------------------------------

int IntroducirDatosFRM1::Datos::filaActual() const
{
    const QModelIndex i = grid->currentIndex();
    // The view row plus one, so 0 is free to mean that there is no current cell.
    return i.isValid() ? i.row() + 1 : 0;
}

int IntroducirDatosFRM1::Datos::columnaActual() const
{
    // Without a current cell this gives 0, which is also a real column; filaActual is what tells
    // the two apart.
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.column() : 0;
}

void IntroducirDatosFRM1::Datos::irA(int fila, int columna)
{
    const QModelIndex i = modelo->indice(fila, columna);
    // A target for which the model has no index is ignored, and the current cell stays where it
    // was.
    if (!i.isValid())
        return;
    grid->setCurrentIndex(i);
    grid->scrollTo(i);
}

// Reached by Tab with no editable cell current: the first editable row's
// N-1 cell, so that the bar shows where the keys go.
void IntroducirDatosFRM1::Datos::entrarConTeclado(Qt::FocusReason razon)
{
    // A mouse click chooses its own cell, and a return of focus by code must not move the current
    // one.
    if (razon != Qt::TabFocusReason && razon != Qt::BacktabFocusReason)
        return;
    const ContenidoGrid &g = contenido();
    const int fila = filaActual();
    if (fila > 0 && g.FilaEditable(fila))
        return;
    // filaAbajo looks below row 1, so row 1 is tested by itself first. The result is tested again
    // because there may be no editable row at all.
    const int primera = g.FilaEditable(1) ? 1 : g.filaAbajo(1);
    if (g.FilaEditable(primera))
        irA(primera, columna::AnoN_1);
}

// Up (-1) or down (+1), past rows that cannot be edited, as far as the
// first or the last row.
void IntroducirDatosFRM1::Datos::moverFila(int paso)
{
    const ContenidoGrid &g = contenido();
    // Without a current cell the search starts from row 1.
    const int fila = qMax(1, filaActual());
    irA(paso < 0 ? g.filaArriba(fila) : g.filaAbajo(fila), columnaActual());
}

// Returns true when the key has been dealt with and must not reach the view; with false the view
// applies its own handling.
bool IntroducirDatosFRM1::Datos::teclaRejilla(QKeyEvent *e)
{
    navegandoConTeclado = true;
    bool hecha = true;
    const int columna = columnaActual();
    switch (e->key()) {
    case Qt::Key_Right:
        // Held between column 0 and the last visible one: Right on the last column stays there
        // instead of entering a hidden control column.
        irA(filaActual(), qMin(UltimaColumna, columna + 1));
        break;
    case Qt::Key_Left:
        irA(filaActual(), qMax(0, columna - 1));
        break;
    case Qt::Key_Up:
        moverFila(-1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moverFila(1);
        break;
    // Swallowed: outside an edit there is nothing to undo, and the key goes no further.
    case Qt::Key_Escape:
        break;
    default: {
        // A key press: starts an edit of the current cell, or only beeps.
        const QString texto = e->text();
        // Printable characters start at code 32, so "7" (55) opens the box. Tab (9), function keys
        // without text and Ctrl combinations are left to the view.
        hecha = !texto.isEmpty() && texto.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier);
        if (hecha)
            iniciarEdicion(texto.at(0).unicode(), texto.left(1));
        break;
    }
    }
    navegandoConTeclado = false;
    return hecha;
}

// A text that is no amount keeps the box on its cell: the message, then the
// focus back in the box with the text selected, for the user to mend; the
// keys typed next go there, not to another cell or window.
bool IntroducirDatosFRM1::Datos::cajaRechaza()
{
    if (cajaAcepta())
        return false;
    // The reason is fetched before the message opens, because the message takes the focus from the
    // box, and the focus-out handler in eventFilter makes the box try its commit again.
    const QString motivo = txt->rejection();
    common::msgBox(motivo, common::vbExclamation);
    volverALaCeldaEditada();
    txt->setFocus(Qt::OtherFocusReason);
    txt->selectAll();
    return true;
}

// The box's commit; a lone sign (the start of a negative amount given up)
// leaves the cell's amount as it was.
bool IntroducirDatosFRM1::Datos::cajaAcepta()
{
    const QString escrito = txt->text().trimmed();
    // Both the keyboard hyphen and the typographic minus sign U+2212 count as a lone sign.
    if (escrito == u"-" || escrito == u"+" || escrito == u"\u2212")
        reponerImporte();
    return txt->commitText();
}

// The edited cell's amount back into the box (or empty).
void IntroducirDatosFRM1::Datos::reponerImporte()
{
    // The content keeps amounts as formatted text, so they are parsed with the currency symbol
    // taken into account. A cell without a readable amount gives no value, and the box is emptied
    // rather than set to 0.
    const std::optional<double> antes
        = leerImporte(contenido().text(entrada->filaEditada(), entrada->columnaEditada()), simbolo());
    if (antes)
        txt->setValue(*antes);
    else
        txt->clearValue();
}

// Makes the edited cell current again after the view has moved on. The edited cell is the one the
// entry remembers, not the one the view shows as current.
void IntroducirDatosFRM1::Datos::volverALaCeldaEditada()
{
    const QModelIndex editada = modelo->indice(entrada->filaEditada(), entrada->columnaEditada());
    if (editada.isValid() && grid->currentIndex() != editada) {
        // The move is made by code, so it must not beep.
        navegandoConTeclado = true;
        grid->setCurrentIndex(editada);
        navegandoConTeclado = false;
    }
    situarCaja();
}

// Keys typed in the open box. True means that the key is consumed; false lets the box treat it as
// ordinary text editing.
bool IntroducirDatosFRM1::Datos::teclaCaja(QKeyEvent *e)
{
    // Left and Right leave the cell only with the cursor behind the last character and nothing
    // selected. In "1250" with the cursor after the 2 they move within the text; at the end, even
    // Left goes to the neighbouring cell.
    const bool alFinal = txt->cursorPosition() >= txt->text().size() && !txt->hasSelectedText();
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (!alFinal)
            return false;
        if (cajaRechaza())
            return true;
        // Giving the focus to the grid makes the box lose it, and the focus-out handler commits
        // the amount. This has to come before the move, so that the value is stored while its own
        // cell is still current.
        grid->setFocus();
        navegandoConTeclado = true;
        irA(filaActual(),
            e->key() == Qt::Key_Right ? qMin(UltimaColumna, columnaActual() + 1)
                                      : qMax(0, columnaActual() - 1));
        navegandoConTeclado = false;
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cajaRechaza())
            return true;
        // Commits through the loss of focus as above, then moves to the next editable row.
        grid->setFocus();
        navegandoConTeclado = true;
        moverFila(e->key() == Qt::Key_Up ? -1 : 1);
        navegandoConTeclado = false;
        return true;
    case Qt::Key_Escape: {
        // The cell's amount back, then the commit writes it.
        reponerImporte();
        grid->setFocus();
        return true;
    }
    default:
        return false;
    }
}

// --- the edit --------------------------------------------------------------------

void IntroducirDatosFRM1::Datos::iniciarEdicion(int tecla, const QString &texto)
{
    // The edit opens on the current cell. The key code decides what happens to the amount already
    // there: 0 for a double click, otherwise the code of the typed character.
    const int fila = filaActual();
    const int columna = columnaActual();
    const ContenidoGrid &g = contenido();
    if (fila < 1) {
        common::beep();
        return;
    }
    // The entry refuses (with a beep) rows that cannot be edited, columns
    // other than the entered years and any edit during a run.
    entrada->iniciarEdicion(fila, columna);
    // A refused edit leaves no edit in progress, and the box must then stay hidden.
    if (!entrada->edicionEnCurso())
        return;
    ultimaTecla = tecla;
    const std::optional<double> importe = leerImporte(g.text(fila, columna), simbolo());
    if (importe)
        txt->setValue(*importe);
    else
        txt->clearValue();
    // Placed before it is shown, so it does not flash at the previous cell. situarCaja accepts the
    // hidden box because the entry already reports an edit.
    situarCaja();
    txt->show();
    txt->raise();
    txt->setFocus(Qt::OtherFocusReason);
    // With 1250 in the cell, a double click shows 1250 selected, the space bar shows 1250 with the
    // cursor at its end and adds no space, and typing 7 leaves just 7.
    if (tecla < 32) {
        txt->selectAll();
    } else if (tecla == 32) {
        txt->deselect();
        txt->setCursorPosition(txt->text().size());
    } else {
        // The typed character replaces the amount ("-" as well).
        txt->selectAll();
        txt->insert(texto);
    }
}

// Puts the box over the edited cell. It is called after scrolling, resizing and layout changes, so
// it must put up with there being no edit.
void IntroducirDatosFRM1::Datos::situarCaja()
{
    if (!txt->isVisible() && !entrada->edicionEnCurso())
        return;
    const QModelIndex i = modelo->indice(entrada->filaEditada(), entrada->columnaEditada());
    // The rectangle is invalid when the cell cannot be shown, for example in a hidden row; the box
    // then keeps its former place.
    const QRect celda = grid->visualRect(i);
    if (celda.isValid())
        txt->setGeometry(celda.adjusted(0, 0, -1, -1));
}

// The commit when the box is left: its value into the cell through the entry
// (only while an edit is in progress), then the box hides.
void IntroducirDatosFRM1::Datos::confirmarCaja()
{
    // Hiding the focused box moves the focus, and that event can lead back here before the first
    // call has finished.
    if (confirmando)
        return;
    confirmando = true;
    txt->commitText();
    // Stays empty when the box holds no number, so that a cleared cell is passed on as empty and
    // not as 0.
    std::optional<double> valor;
    if (!txt->isNull())
        valor = txt->valueOr(0.0);
    txt->hide();
    ultimaTecla = 0;
    // Callers may come here just to close the box; without an edit in progress nothing is written.
    if (entrada->edicionEnCurso())
        entrada->confirmarEdicion(valor);
    confirmando = false;
}

void IntroducirDatosFRM1::Datos::ocultarBarras()
{
    cursor0->hide();
    cursor1->hide();
}

// Follows the current cell of both views: moves the two bars to an editable row, or beeps when the
// mouse lands on a row that cannot be edited.
void IntroducirDatosFRM1::Datos::celdaCambiada(const QModelIndex &actual)
{
    ContenidoGrid &g = contenido();
    // The content's tag serves as a lock: while it reads "Cancel", changes of cell are ignored. It
    // is set below for the length of this handler and cleared at the end, so every path after that
    // must reach the last line.
    if (g.tag() == QLatin1String("Cancel") || !actual.isValid())
        return;
    g.setTag(QStringLiteral("Cancel"));
    const int fila = actual.row() + 1;
    if (actual.column() == columna::Marca) {
        ocultarBarras();
    } else if (g.FilaEditable(fila)) {
        // Only the top and height of this rectangle are used; the bars span the full width of
        // their viewports. The same top fits both views because they scroll together.
        const QRect r = grid->visualRect(modelo->indice(fila, columna::Nombre));
        cursor0->setGeometry(0, r.top(), grid->viewport()->width(), r.height());
        cursor1->setGeometry(0, r.top(), fijas->viewport()->width(), r.height());
        cursor0->show();
        cursor1->show();
        cursor0->raise();
        cursor1->raise();
        // The bars have just been raised, and the box must stay above them to be readable.
        txt->raise();
    } else if (!navegandoConTeclado) {
        // The bars are left where they were, so they still mark the last editable row that was
        // visited.
        common::beep();
    }
    g.setTag(QString());
}

// --- markers ---------------------------------------------------------------------

void IntroducirDatosFRM1::Datos::restaurarMarca(int fila)
{
    if (fila > 0)
        modelo->setImagenTemporal(fila, QString());
}

// Handles the marker pictures in the fixed view. The cast relies on eventFilter sending just
// presses, moves and releases here; events outside the marker column are ignored.
void IntroducirDatosFRM1::Datos::raton(QEvent *e)
{
    const auto *m = static_cast<QMouseEvent *>(e);
    const QModelIndex i = fijas->indexAt(m->position().toPoint());
    if (!i.isValid() || i.column() != columna::Marca)
        return;
    const int fila = i.row() + 1;
    const int estado = contenido().marca(fila);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        ultimaTecla = 0;
        restaurarMarca(filaMarcaPulsada);
        // A row without a marker gets no picture, and nothing is remembered for it.
        if (estado != marca::Ninguna) {
            modelo->setImagenTemporal(fila, MarcaPulsada.toString());
            filaMarcaPulsada = fila;
        }
        break;
    case QEvent::MouseMove:
        // Moves within the same row are frequent and need no new picture.
        if (fila == filaMarcaSobre)
            break;
        restaurarMarca(filaMarcaSobre);
        if (estado != marca::Ninguna) {
            modelo->setImagenTemporal(fila, MarcaSobre.toString());
            filaMarcaSobre = fila;
        }
        break;
    case QEvent::MouseButtonRelease:
        restaurarMarca(filaMarcaClic);
        if (estado != marca::Ninguna) {
            modelo->setImagenTemporal(fila, MarcaSobre.toString());
            filaMarcaClic = fila;
            // The dialog opens on release, after the pressed picture has been seen. It does not
            // block, so several can be open at once.
            abrirDialogoDPS(fila);
        }
        break;
    default:
        break;
    }
}

// The line dialog of a marker; each dialog keeps the row it was opened
// for and updates that row's marker when it closes.
void IntroducirDatosFRM1::Datos::abrirDialogoDPS(int fila)
{
    // The dialogs change data that the run is reading.
    if (enCurso)
        return;
    ContenidoGrid &g = contenido();
    const int estado = g.marca(fila);
    data::OConexionBasedatos &empresa = entrada->entradas().empresa;
    const QString campo = g.text(fila, columna::Campo);
    const QString epigrafe = g.text(fila, columna::Nombre);
    // Runs when the dialog closes, long after this method has returned, so the row is captured by
    // value. The new state is stored before the temporary picture is dropped, so the marker
    // reappears in its final form.
    const auto alCerrar = [this, fila](int modificado) {
        contenido().setMarca(fila, modificado);
        restaurarMarca(fila);
        contenido().restaurarMarca(fila);
    };
    // Two marker states lead to the first dialog and the remaining ones to the second. Rows
    // without a marker do not arrive here, as raton filters them.
    if (estado == marca::Periodificacion || estado == marca::PeriodificacionModificada) {
        auto *dialogo = new PoliticasEstrategicasDPS_FRM(empresa, q);
        dialogo->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialogo, &PoliticasEstrategicasDPS_FRM::Descargado, q, alCerrar);
        // A change makes the projections on screen out of date, so the entry is asked to hide them
        // while the dialog is still open.
        connect(dialogo, &PoliticasEstrategicasDPS_FRM::Modificado, q,
                [this] { entrada->OcultarProyecciones(true); });
        // The balance of year N is read from the cell's text; an empty or unreadable cell counts
        // as 0.
        const double saldoN = leerImporte(g.text(fila, columna::AnoN), simbolo()).value_or(0.0);
        dialogo->Inicializar(saldoN, entrada->IdanoModelo, campo, epigrafe, qint16(estado));
        dialogo->show();
    } else {
        auto *dialogo = new DefinirDPS_FRM(empresa, q);
        dialogo->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialogo, &DefinirDPS_FRM::Descargado, q, [this, alCerrar](int modificado) {
            // The marker is updated first, then the entry reloads its definitions; the other
            // dialog needs just the first step.
            alCerrar(modificado);
            entrada->CargarDPS();
        });
        connect(dialogo, &DefinirDPS_FRM::Modificado, q, [this] { entrada->OcultarProyecciones(true); });
        // Text that is not a number gives 0.
        const qint16 tipo = qint16(g.text(fila, columna::TipoDPS).trimmed().toInt());
        dialogo->Inicializar(entrada->IdanoModelo, campo, epigrafe, qint16(estado), tipo);
        dialogo->show();
    }
}

// --- year box, stress settings, help ------------------------------------------------

void IntroducirDatosFRM1::Datos::mostrarAno()
{
    // The boxes are always filled from the entry, so they show the dates in force even when a
    // typed year was not accepted.
    desde->setDate(entrada->desde);
    hasta->setDate(entrada->hasta);
}

// Moves the year by the given number of steps for the arrow buttons and keys, then sends the grid
// back to its first cell.
void IntroducirDatosFRM1::Datos::cambiarAno(int pasos)
{
    if (enCurso)
        return;
    // The typed text is committed first, so that 2023 typed and followed by an up arrow gives 2024
    // and not a step from the earlier year.
    desde->commitText();
    // An empty or invalid box takes today's date as its starting point.
    const QDate actual = desde->date().isValid() ? desde->date() : QDate::currentDate();
    entrada->cambiarAno(actual.addYears(pasos));
    mostrarAno();
    volverAlPrincipio();
}

// The grid back at its top-left cell, without the beep of a mouse move.
void IntroducirDatosFRM1::Datos::volverAlPrincipio()
{
    navegandoConTeclado = true;
    irA(1, 0);
    navegandoConTeclado = false;
    grid->scrollToTop();
}

// The year box has lost the focus: its date goes to the entry, and the box then shows what the
// entry kept.
void IntroducirDatosFRM1::Datos::dejarAno()
{
    // Disabling the year box at the start of a run can itself take the focus away and lead here;
    // the year must not change then.
    if (enCurso)
        return;
    desde->commitText();
    const int antes = entrada->desde.year();
    entrada->cambiarAno(desde->date());
    mostrarAno();
    // Merely passing through the box keeps the current cell; the grid goes back to the start only
    // for a different year.
    if (entrada->desde.year() != antes)
        volverAlPrincipio();
}

void IntroducirDatosFRM1::Datos::ajustesEstres(bool marcado, int numero)
{
    // Blocked until the method ends, so that writing the entry's settings into the controls does
    // not come back as a change by the user.
    const QSignalBlocker b1(testStress);
    const QSignalBlocker b2(experimentos);
    testStress->setChecked(marcado);
    experimentos->setValue(double(numero));
}

// --- scenarios and the run -------------------------------------------------------------

void IntroducirDatosFRM1::Datos::verEscenariosClick()
{
    // One scenario window is kept and reused while it is open.
    if (!escenarios) {
        escenarios = new VerEscenariosFRM(entrada->entradas().informes, q);
        escenarios->setAttribute(Qt::WA_DeleteOnClose);
        // The pointer is dropped as soon as the window reports its closing, because deletion on
        // close comes later; a click in between then builds a new window.
        connect(escenarios, &VerEscenariosFRM::Descargado, q, [this] { escenarios.clear(); });
        connect(escenarios, &VerEscenariosFRM::MostrarEscenario, q,
                [this](qint64 idexperimento) { entrada->CargarProyecciones(false, idexperimento); });
        // The other signal names one experiment; here the flag asks for the most probable
        // projection, and the id is 0.
        connect(escenarios, &VerEscenariosFRM::MostrarMasProbable, q,
                [this] { entrada->CargarProyecciones(true, 0); });
    }
    // Filled at each click, since the year may have changed while the window was open.
    escenarios->CargarComboAños(entrada->desde);
    escenarios->show();
    escenarios->raise();
}

// The entry calls this through the function given to it in the constructor. The viewer reads the
// same "preview" folder that exportarHoja writes to.
void IntroducirDatosFRM1::Datos::mostrarVisor()
{
    if (!visor) {
        visor = new GraficosCMI(
            QDir(entrada->entradas().programa.LocalPath_UAC).filePath(QStringLiteral("preview")), q);
        visor->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Reloaded on each call, so that a viewer left open from an earlier run also lists the new
    // charts.
    visor->CargarComboGraficos();
    visor->show();
    visor->raise();
}

void IntroducirDatosFRM1::Datos::calcularClick()
{
    if (enCurso)
        return;
    // An amount still in the box is stored first, otherwise the run would use the old one.
    if (txt->isVisible())
        confirmarCaja();
    entrada->Calcular(true, nullptr);
}

// While a run is in progress: no second run, no typing, no year change and
// no line dialogs.
void IntroducirDatosFRM1::Datos::ponerEnCurso(bool curso)
{
    // Set before the controls are disabled: disabling the focused year box can send a focus-out to
    // dejarAno, which relies on this flag to do nothing.
    enCurso = curso;
    for (QPushButton *b : calcular)
        b->setEnabled(!curso);
    desde->setEnabled(!curso);
    anoArriba->setEnabled(!curso);
    anoAbajo->setEnabled(!curso);
    // Read-only rather than disabled, so an open box keeps its focus and its text.
    txt->setReadOnly(curso);
    // Asked from the entry again instead of restoring the earlier state, because the run itself
    // may have changed the answer.
    verEscenarios->setEnabled(!curso && entrada->verEscenariosHabilitado());
}

// --- the window ------------------------------------------------------------------------

IntroducirDatosFRM1::IntroducirDatosFRM1(std::unique_ptr<EntradaEstados> entrada, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>())
{
    // The back pointer, the entry and the model must exist before construir, which uses all three.
    d->q = this;
    d->entrada = std::move(entrada);
    d->modelo = new ModeloRejilla(d->entrada->grid(), d->carpetaInstalacion(), this);
    d->construir();
    d->conectar();

    d->calculando = new Calculando(this);
    d->calculando->CargarFondo(d->carpetaInstalacion());
    d->entrada->setPantallaCalculo(d->calculando);
    d->entrada->setMostrarVisor([this] { d->mostrarVisor(); });
    // The scenario charts of a run, on the program's forecast window, when
    // the entry writes report variables.
    const EntradaEstados::Entradas &e = d->entrada->entradas();
    // Report variables are optional; without them the entry gets no chart step.
    if (e.variables) {
        d->pasoGraficos = std::make_unique<PasoGraficosEscenarios>(
            PasoGraficosEscenarios::Entradas { charts::ForecastWindowWidget::instance(), *e.variables,
                                               e.programa.LocalPath, e.programa.LocalPath_UAC });
        d->entrada->setPasoGraficos(d->pasoGraficos.get());
    }

    // Loading: centred, the pictures, the layout "Karn_GridDatos".
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    d->CargarImagenes();
    // Loading may or may not emit the signals connected above, so columns, rows, settings and
    // panel are all set explicitly afterwards.
    d->entrada->cargarRejilla();
    d->aplicarColumnas();
    d->aplicarFilas();
    d->ajustesEstres(d->entrada->testStress(), d->entrada->experimentos());
    d->taparProyecciones->setVisible(d->entrada->proyeccionesOcultas());
    d->excel->setEnabled(!d->entrada->proyeccionesOcultas());
}

// Takes down by hand what automatic destruction would do in the wrong order: the private struct,
// with the entry and its content, goes before the child widgets that QWidget deletes.
IntroducirDatosFRM1::~IntroducirDatosFRM1()
{
    // The entry is still alive at this point and must drop its pointers and its callback into this
    // window before their targets are destroyed.
    d->entrada->setPantallaCalculo(nullptr);
    d->entrada->setPasoGraficos(nullptr);
    d->entrada->setMostrarVisor({});
    // The views and their model go before the content they show. Their
    // teardown sends events (focus, hide) that the filter must not see: it
    // reads the views being destroyed.
    for (QObject *vigilado :
         std::initializer_list<QObject *> { d->grid, d->grid->viewport(), d->fijas->viewport(), d->txt })
        vigilado->removeEventFilter(this);
    // Takes the fixed columns, the box and the bars with it, as they are its descendants; after
    // that no view uses the model.
    delete d->grid;
    delete d->modelo;
}

EntradaEstados &IntroducirDatosFRM1::entrada()
{
    return *d->entrada;
}

// Hands the model, the company and the period to the entry, then loads them through the same path
// as the button. The fields must be set first, because Confirmar_Click works from them.
void IntroducirDatosFRM1::abrirModelo(qint64 IdanoModelo, qint64 idempresa, const QDate &desde,
                                      const QDate &hasta)
{
    d->entrada->IdanoModelo = IdanoModelo;
    d->entrada->idempresa = idempresa;
    d->entrada->desde = desde;
    d->entrada->hasta = hasta;
    d->mostrarAno();
    Confirmar_Click();
}

void IntroducirDatosFRM1::Confirmar_Click()
{
    d->entrada->Confirmar_Click();
    d->aplicarColumnas();
    d->aplicarFilas();
    // Closes a box left open over a cell. If an edit is still in progress its value is stored;
    // otherwise the box is just hidden.
    d->confirmarCaja();
    d->mostrarAno();
    // A reload keeps the user's cell; the first load has none and starts at the top.
    if (!d->grid->currentIndex().isValid())
        d->volverAlPrincipio();
}

// Writes the grid to a spreadsheet and opens it. Returns the path of the file, or an empty string
// when the folder or the file could not be written.
QString IntroducirDatosFRM1::exportarHoja()
{
    const auto &e = d->entrada->entradas();
    const QString carpeta = QDir(e.programa.LocalPath_UAC).filePath(QStringLiteral("preview"));
    // The name depends on the company's key alone: with key 12 it is Proyeccion12.xlsx, and the
    // next export for that company goes to the same file.
    const QString fichero
        = QDir(carpeta).filePath(QStringLiteral("Proyeccion%1.xlsx").arg(e.empresa.DameKey()));
    QString motivo;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(carpeta)) {
        motivo = QStringLiteral("no se puede crear la carpeta '%1'").arg(carpeta);
    } else if (escribirHojaCalculo(d->contenido(), d->simbolo(), fichero, &motivo)) {
        if (!common::DefinicionesGenerales::EjecutableAsociado(fichero).isEmpty())
            common::openDocument(fichero);
        else
            common::msgBox(QStringLiteral("No hay ningún programa asociado a este tipo de archivos (*.xlsx). "
                                          "La hoja de cálculo se ha guardado en «%1».")
                               .arg(QDir::toNativeSeparators(fichero)),
                           common::vbExclamation);
        // The file is written at this point, so its path is returned even if no program could open
        // it.
        return fichero;
    }
    common::msgBox(QStringLiteral("Error al guardar la hoja de cálculo '%1': %2").arg(fichero, motivo),
                   common::vbCritical);
    return {};
}

// Sorts the events of the watched widgets. Returning true keeps an event from its widget;
// otherwise it carries on to the widget after this has run, so focus changes are observed here and
// not stopped.
bool IntroducirDatosFRM1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    if (watched == d->grid) {
        if (tipo == QEvent::KeyPress)
            return d->teclaRejilla(static_cast<QKeyEvent *>(event));
        if (tipo == QEvent::FocusIn)
            d->entrarConTeclado(static_cast<QFocusEvent *>(event)->reason());
        if (tipo == QEvent::Resize)
            d->situarFijas();
    } else if (watched == d->grid->viewport()) {
        if (tipo == QEvent::MouseButtonPress)
            d->ultimaTecla = 0;
        else if (tipo == QEvent::MouseButtonDblClick) {
            // Code 0 opens the box with the whole amount selected. The event is consumed so that
            // the view adds nothing of its own.
            d->ultimaTecla = 0;
            d->iniciarEdicion(0, QString());
            return true;
        }
    } else if (watched == d->fijas->viewport()) {
        if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseMove
            || tipo == QEvent::MouseButtonRelease)
            d->raton(event);
    } else if (watched == d->txt) {
        if (tipo == QEvent::KeyPress)
            return d->teclaCaja(static_cast<QKeyEvent *>(event));
        // A box that is already hidden has been committed, so its loss of focus is ignored.
        if (tipo == QEvent::FocusOut && d->txt->isVisible()) {
            // Left with a text that is no amount (a click elsewhere): the box
            // stays on its cell and takes the focus back after the message.
            // The view moves its current cell after the focus: back after it.
            if (!d->cajaAcepta()) {
                QTimer::singleShot(0, this, [this] {
                    // By the time the timer fires the box may have been closed in some other way.
                    if (d->txt->isVisible())
                        d->volverALaCeldaEditada();
                });
            } else {
                d->confirmarCaja();
            }
        }
    } else if (watched == d->desde) {
        if (tipo == QEvent::FocusOut)
            d->dejarAno();
        else if (tipo == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
                d->cambiarAno(tecla == Qt::Key_Up ? 1 : -1);
                // Consumed, so the box does not act on the arrow a second time.
                return true;
            }
        }
    } else if (watched == d->experimentos) {
        const bool enter = tipo == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        if (tipo == QEvent::FocusOut || enter) {
            d->experimentos->commitText();
            // An emptied box changes nothing in the entry, and the next call puts the entry's
            // number back into it.
            if (!d->experimentos->isNull())
                d->entrada->setExperimentos(int(d->experimentos->valueOr(0.0)));
            d->ajustesEstres(d->entrada->testStress(), d->entrada->experimentos());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IntroducirDatosFRM1::resizeEvent(QResizeEvent *event)
{
    // Qt holds back the resize event of a window that is not yet shown, so the resize in construir
    // does not get here before the widgets exist.
    QWidget::resizeEvent(event);
    // The grid and the panel over its projected columns take the height
    // beyond the design's.
    const int mas = height() - twipsRect(0, 0, 15390, 7605).height();
    // The extra height is 0 at the designed size; a window 100 pixels taller makes the grid and
    // the panel 100 pixels taller each, with their tops unchanged.
    d->fondo->setGeometry(rect());
    const QRect rejilla = twipsRect(75, 670, 15225, 6935);
    d->grid->setGeometry(rejilla.adjusted(0, 0, 0, mas));
    const QRect panel = twipsRect(10755, 1170, 4395, 6435);
    d->taparProyecciones->setGeometry(panel.adjusted(0, 0, 0, mas));
    // The overlay follows the grid's new height, and the box is placed last, over the final
    // position of its cell.
    d->situarFijas();
    d->situarCaja();
}

void IntroducirDatosFRM1::closeEvent(QCloseEvent *event)
{
    // The window cannot be closed during a run, which still reports to it.
    if (d->enCurso) {
        event->ignore();
        return;
    }
    // An amount being typed is stored first, so that the save includes it.
    if (d->txt->isVisible())
        d->confirmarCaja();
    if (!d->cerrado) {
        // A failed save the user did not give up keeps the window and its figures.
        if (!d->entrada->cerrar()) {
            event->ignore();
            return;
        }
        // Reached only when the entry agreed to close; from now on a repeated close goes straight
        // through.
        d->cerrado = true;
    }
    QWidget::closeEvent(event);
}

} // namespace strategic
