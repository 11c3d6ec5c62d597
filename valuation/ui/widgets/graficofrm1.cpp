/*
 * Runs the valuation of one model, from loading it to writing its results, behind a small progress
 * window. Calcular takes the valuation guard, then goes through Command2_Click, Command3_Click and
 * Command5_Click in that order, and a false answer ends the run. The steps share one OPrediccion,
 * the `tendencia` rows in `datos` and the line and scale in Tendencia, so each relies on what the
 * earlier ones left. Both forecast charts are drawn by dibujarPrevision on the chart held in
 * m_grafico. Unloading closes the recordsets but keeps the valuation object for the next run.
 */
#include "valuation/ui/widgets/graficofrm1.h"

#include "charts/chart.h"
#include "charts/imagewriter.h"
#include "charts/labelformat.h"
#include "charts/widgets/chartviewer.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/errortrap.h"
#include "common/findings.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/uniformsource.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "valuation/engine/flujosmontecarlo.h"
#include "valuation/engine/guardavaloracion.h"
#include "valuation/ui/widgets/lienzovaloracion.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <stdexcept>

namespace valuation {

namespace {

constexpr QStringView Fondo = u"\\datoslocales\\mask\\calgra\\front.xel";
constexpr int EscenariosDiseno = 500;

// The forecast charts' masks and the pictures the report inserts.
constexpr QStringView MascaraProyectados = u"\\datoslocales\\mask\\gra\\flte_grafico_flte_proyectados.png";
constexpr QStringView MascaraMontecarlo = u"\\datoslocales\\mask\\gra\\flte_grafico_montecarlo.png";
constexpr QStringView ImagenProyectados = u"flte_grafico_flte_proyectados_dc.png";
constexpr QStringView ImagenMontecarlo = u"flte_grafico_montecarlo_dc.png";

// Pictures are written under LocalPath_UAC, while the masks are read from LocalPath.
QString carpetaPrevia()
{
    return common::ProgramContext::current().programa().LocalPath_UAC + QStringLiteral("/preview");
}

QString imagenPrevia(QStringView nombre)
{
    return carpetaPrevia() + u'/' + nombre;
}

// A new forecast chart, on the palette's background without a border.
std::unique_ptr<charts::XYChart> nuevoGrafico()
{
    return std::make_unique<charts::XYChart>(1125, 630, charts::BackgroundColor, charts::Transparent, 0);
}

// The grid's columns over the model's rows.
const QStringList ColumnasModelo {
    QStringLiteral("idmodelo"),
    QStringLiteral("Idempresa"),
    QStringLiteral("resultadoneto"),
    QStringLiteral("amortizacion"),
    QStringLiteral("ahorrointereses"),
    QStringLiteral("variacion_cc"),
    QStringLiteral("variacion_fijo"),
    QStringLiteral("flte"),
    QStringLiteral("idanomodelo"),
    QStringLiteral("ano"),
    QStringLiteral("nof"),
    QStringLiteral("acexplotacion"),
    QStringLiteral("ext"),
    QStringLiteral("cli"),
    QStringLiteral("pcexplotacion"),
    QStringLiteral("acreedores"),
    QStringLiteral("resultado"),
    QStringLiteral("dai"),
    QStringLiteral("intereses"),
    QStringLiteral("activofijofuncional"),
    QStringLiteral("activofijointangible"),
    QStringLiteral("activofijomaterial"),
    QStringLiteral("inversionescontrol"),
};

// A control of the hand-run steps: placed below the window's edge, never seen.
template<class W>
W *oculto(W *control, const char *nombre, double izquierda, double arriba, double ancho, double alto)
{
    if (nombre)
        control->setObjectName(QString::fromLatin1(nombre));
    control->setGeometry(common::twipsRect(izquierda, arriba, ancho, alto));
    // Qt shows a window's children along with it unless they were hidden explicitly, so this call
    // keeps the control unseen after show().
    control->hide();
    return control;
}

// The left edge of 8000 twips lies beyond the window's width of 7665. The caption is read as UTF-8
// because of texts such as "Añadir Año".
QPushButton *boton(QWidget *padre, const char *nombre, const char *texto, double arriba)
{
    return oculto(new QPushButton(QString::fromUtf8(texto), padre), nombre, 8000, arriba, 1900, 375);
}

// Turns a failed open into an exception carrying the provider's text, so callers need no test of
// their own. `valores` fill the question marks of `sql` in order.
void abrir(data::Recordset &rs, const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    if (!rs.open(db, sql, valores))
        throw common::VbError::providerError(rs.lastErrorText());
}

} // namespace

// Plain pointers to objects created with the window as parent: Qt deletes them with the window,
// and freeing this struct deletes none of them.
struct GraficoFRM1::Controles
{
    QLabel *fondo = nullptr;
    QProgressBar *progreso = nullptr;
    charts::ChartViewer *viewer = nullptr;
    data::Recordset *datos = nullptr;
    data::Recordset *modelo = nullptr;
    data::RecordsetModel *rejillaModelo = nullptr;
    data::RecordsetModel *rejillaLista = nullptr;
    QSpinBox *escenarios = nullptr;
};

// The factory is only stored here and first called by entradas(), so the window can be built
// before the databases are connected.
GraficoFRM1::GraficoFRM1(std::function<OPrediccion::Entradas()> entradas, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_fabricaEntradas(std::move(entradas))
    , c(std::make_unique<Controles>())
{
    setObjectName(QStringLiteral("graficoFRM1"));
    setWindowTitle(QStringLiteral("Generando Gráficos"));
    setFixedSize(common::twipsRect(0, 0, 7665, 1725).size());
    // Showing the progress must not take the keyboard focus from the window the user is working
    // in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    c->fondo = new QLabel(this);
    c->fondo->setObjectName(QStringLiteral("fondo"));
    c->fondo->setGeometry(rect());
    c->fondo->setScaledContents(true);
    c->progreso = new QProgressBar(this);
    c->progreso->setObjectName(QStringLiteral("Progreso2"));
    c->progreso->setGeometry(common::twipsRect(420, 960, 6825, 345));
    c->progreso->setTextVisible(false);
    // A first scale only: pasoTres replaces it with the number of scenarios, and
    // setProgressMaximum can change it at any time.
    c->progreso->setRange(0, 13);
    c->progreso->setValue(0);

    // The controls of the hand-run steps, outside the visible area.
    c->viewer = oculto(new charts::ChartViewer(this), nullptr, 0, 1800, 7665, 4000);
    c->viewer->setObjectName(QStringLiteral("Viewer"));
    c->datos = new data::Recordset(this);
    c->datos->setObjectName(QStringLiteral("datos"));
    c->modelo = new data::Recordset(this);
    c->modelo->setObjectName(QStringLiteral("modelo"));
    c->rejillaModelo = new data::RecordsetModel(this);
    c->rejillaModelo->setColumns(ColumnasModelo);
    c->rejillaModelo->setRecordset(c->modelo);
    auto *grid = oculto(new QTableView(this), "TDBGrid1", 0, 6000, 7665, 2000);
    grid->setModel(c->rejillaModelo);
    c->rejillaLista = new data::RecordsetModel(this);
    c->rejillaLista->setRecordset(c->datos);
    auto *lista = oculto(new QTableView(this), "Lista", 0, 8100, 7665, 2000);
    lista->setModel(c->rejillaLista);
    oculto(new QLabel(QStringLiteral("Escenarios Montecarlo"), this), "Label1", 8000, 0, 1900, 255);
    c->escenarios = oculto(new QSpinBox(this), "Escenarios", 8000, 255, 1900, 315);
    // The ceiling is the largest signed 16-bit number; pasoTres passes the value through CInt
    // before the Monte Carlo.
    c->escenarios->setRange(0, 32767);
    c->escenarios->setValue(EscenariosDiseno);
    auto *anadir = boton(this, "Command1", "Añadir Año", 600);
    auto *paso1 = boton(this, "Command2", "Paso 1", 1000);
    auto *paso2 = boton(this, "Command3", "Paso 2", 1400);
    boton(this, "Command4", "Montecarlo", 1800); // no action
    auto *resultados = boton(this, "Command5", "Gráfico Resultado Neto", 2200);
    // A click has no caller to take an error: it is shown.
    const auto alPulsar = [this](QPushButton *b, QStringView procedimiento, auto paso) {
        // With `this` as context the connection ends with the window. The step's true or false is
        // dropped here; only an exception is reported, under the procedure's name.
        connect(b, &QPushButton::clicked, this,
                [this, procedimiento, paso] { common::trapped(procedimiento, [&] { (this->*paso)(); }); });
    };
    alPulsar(anadir, u"Command1_Click", &GraficoFRM1::Command1_Click);
    alPulsar(paso1, u"Command2_Click", &GraficoFRM1::Command2_Click);
    alPulsar(paso2, u"Command3_Click", &GraficoFRM1::Command3_Click);
    alPulsar(resultados, u"Command5_Click", &GraficoFRM1::Command5_Click);
}

// Defined here, where LienzoValoracion, XYChart and Controles are complete types, because the
// unique_ptr members must be able to delete them. The header only declares these types.
GraficoFRM1::~GraficoFRM1() = default;

OPrediccion::Entradas GraficoFRM1::entradasDelPrograma()
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    // Both pointers are dereferenced just below, so a missing one has to stop here with a message.
    if (!contexto.Miconexion || !contexto.baseDatosInformes)
        throw std::runtime_error("No hay conexión con la base de datos del programa o con la de informes.");
    return { *contexto.Miconexion,
             *contexto.baseDatosInformes,
             *common::messages(),
             *common::findings(),
             [] { return std::make_unique<common::SeededSource>(); },
             contexto.variablesInformes };
}

// --- load and unload ----------------------------------------------------------

void GraficoFRM1::cargar()
{
    if (m_cargado)
        return;
    // Set before Form_Load, so that a nested call to cargar() returns at once instead of loading a
    // second time.
    m_cargado = true;
    Form_Load();
}

void GraficoFRM1::Form_Load()
{
    // The hidden controls come back with their design values.
    c->escenarios->setValue(EscenariosDiseno);
    common::trappedWithPrefix(*common::messages(), u"Error Form_load: graficoFRM1: ", [&] {
        common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
        c->progreso->setRange(0, 13);
        c->progreso->setValue(0);
        try {
            const QString carpeta = common::ProgramContext::current().programa().LocalPath;
            c->fondo->setPixmap(common::imagenInstalada(carpeta, Fondo.toString()));
        } catch (...) {
            // A window without its picture still shows the run.
        }
    });
}

// Ends the loaded state: the next use goes through Form_Load again and gets the design number of
// scenarios. m_entradas, m_prediccion and Tendencia are left alone. As `datos` is closed here, a
// later step 2 run by itself opens `tendencia` anew.
void GraficoFRM1::descargar()
{
    QWidget::hide();
    c->datos->close();
    c->modelo->close();
    m_cargado = false;
}

void GraficoFRM1::closeEvent(QCloseEvent *event)
{
    // The run hides the window when it ends; closing it meanwhile would not
    // stop the run.
    if (m_calculando) {
        // An ignored close event leaves the window open, with its recordsets still bound for the
        // steps in progress.
        event->ignore();
        return;
    }
    event->accept();
    descargar();
}

// --- the valuation object -------------------------------------------------------

const OPrediccion::Entradas &GraficoFRM1::entradas()
{
    // Asked once and then kept for the life of the window. If the factory throws, m_entradas stays
    // empty and the next call asks again.
    if (!m_entradas)
        m_entradas.emplace(m_fabricaEntradas());
    return *m_entradas;
}

OPrediccion &GraficoFRM1::prediccion()
{
    // Made on first need and reused by later runs, so whatever a run sets on it is still there
    // when the next one begins.
    if (!m_prediccion)
        m_prediccion = std::make_unique<OPrediccion>(entradas());
    return *m_prediccion;
}

// --- the executor ---------------------------------------------------------------

void GraficoFRM1::CargarModelo(const workspace::ModeloValoracion &modelo)
{
    // The order of the assignments decides what an error leaves behind: if `desde` cannot be
    // converted, the identifier and the weighting method are already new while `hasta` and the
    // company names still belong to the previous model.
    try {
        IdanoModelo = modelo.IdanoModelo;
        MetodoPonderacion = common::CInt(modelo.MetodoPonderacion);
        // A model starting in 2018 gives 2019 here. Command2_Click later replaces both years with
        // those the load found.
        desde = common::CLng(common::Val(modelo.desde) + 1);
        hasta = common::CLng(common::Val(modelo.hasta));
        G = modelo.g;
        Porcentajeponderacion = modelo.Porcentajeponderacion;
        EmpresaValorada = modelo.EmpresaValorada;
        EmpresaValoradora = modelo.EmpresaValoradora;
        EmpresaSolicitante = modelo.EmpresaSolicitante;
    } catch (...) {
        // What was set stays; the run values it.
    }
}

QString GraficoFRM1::motivoSinValoracion(const workspace::ModeloValoracion &modelo)
{
    try {
        // The namespace is needed: the bare name would find this member instead of the free
        // function. The call to entradas() is inside the try too, so a failing factory also ends
        // in the empty answer.
        return valuation::motivoSinValoracion(entradas().programa.ConexionPersistente(), modelo.IdanoModelo);
    } catch (...) {
        // A failing read is the run's to report, with its own message.
        return QString();
    }
}

bool GraficoFRM1::Calcular()
{
    // The road lets events run while it values, so another road can reach
    // here meanwhile; that one is refused and leaves this run's window alone.
    GuardaValoracion guarda(*common::messages());
    // Tested before m_calculando or the window is touched, since both may belong to the run
    // already in progress.
    if (!guarda.acquired())
        return false;
    // From here until the run ends, closeEvent refuses to close the window.
    m_calculando = true;
    // Unloads the window on each way out below, be it a return or an exception. It is declared
    // after `guarda` and so destroyed before it: the window is unloaded before another valuation
    // can take the guard.
    struct Descarga
    {
        GraficoFRM1 *ventana;
        ~Descarga()
        {
            ventana->m_calculando = false;
            ventana->descargar();
        }
    } descarga { this };

    cargar();
    // Has to come before the query, because it resets `desde` and `hasta` to the years with
    // figures. Figures from 2020 to 2022 leave 2021 and 2022, so the rows of those two years are
    // bound; figures for 2020 alone leave 2021 and 2020, an empty range.
    if (!Command2_Click())
        return false;
    // The model's years after the first valued one (desde is already one
    // past it). An empty range adds no
    // row: a row without a year would only be junk in the model.
    abrir(*c->modelo, entradas().programa.ConexionPersistente(),
          QStringLiteral("SELECT * FROM modelo WHERE idanomodelo = ? AND ano >= ? AND ano <= ? ORDER BY ano"),
          { IdanoModelo, qint64(desde), hasta });
    // The results step is reached only after the charts and the Monte Carlo have completed.
    if (!Command3_Click())
        return false;
    return Command5_Click();
}

// --- the steps ------------------------------------------------------------------

bool GraficoFRM1::Command2_Click()
{
    // The step can be started by its button or by a caller as well as by Calcular, so it loads the
    // window itself; during a run this does nothing.
    cargar();
    OPrediccion &p = prediccion();
    // A false answer leaves `desde`, `hasta` and `datos` as they were.
    if (!p.CargarDatos(IdanoModelo, MetodoPonderacion, G, EmpresaValorada, EmpresaValoradora,
                       EmpresaSolicitante))
        return false;
    // The years valued are those with figures, which the load found.
    desde = p.desde.year() + 1;
    hasta = p.hasta.year();
    // Opened after CargarDatos, which refills `tendencia`, so that `datos` holds the trend of this
    // model.
    abrir(*c->datos, entradas().informes.ConexionPersistente(),
          QStringLiteral("SELECT * FROM tendencia ORDER BY x"));
    return true;
}

bool GraficoFRM1::Command3_Click()
{
    cargar();
    // The `false` argument is the answer after a trapped error, so Calcular sees an exception in
    // pasoTres and a part that answered false in the same way.
    return common::trappedWithPrefix(*common::messages(), u"Error en Paso 3: ", false,
                                     [&] { return pasoTres(); });
}

// Step 2's work. A part that answers false has shown its failure and ends it.
bool GraficoFRM1::pasoTres()
{
    OPrediccion &p = prediccion();
    data::Recordset &rs = *c->datos;
    // After step 1 the recordset is open and only has to be read again; after an unload it is
    // closed and needs the full query. Either way the rows come fresh from the table.
    if (rs.isOpen()) {
        if (!rs.requery())
            throw common::VbError::providerError(rs.lastErrorText());
    } else {
        abrir(rs, entradas().informes.ConexionPersistente(),
              QStringLiteral("SELECT * FROM tendencia ORDER BY x"));
    }
    // Without rows there is no line to fit, and moveFirst would have no record to go to.
    if (rs.recordCount() == 0)
        throw common::VbError::noCurrentRecord();
    // This count sizes the lists and is also handed to the charts as `anos`, the number of flows
    // that make up one Monte Carlo experiment.
    const int n = rs.recordCount();
    QList<double> dataX(n);
    QList<double> dataY(n);
    c->progreso->setValue(0);
    // One unit per scenario: with the design value the bar runs from 0 to 500.
    c->progreso->setRange(0, c->escenarios->value());
    p.Viewer = this;

    QString etiquetas;
    // A 16-bit index, hence the overflow test before it is raised at the end of the loop.
    qint16 i = 0;
    rs.moveFirst();
    while (!rs.eof()) {
        const double x = rs.value(u"x").toDouble();
        dataY[i] = rs.value(u"y").toDouble();
        dataX[i] = x;
        // The label is the forecast year, counted from the last valued one: with `hasta` 2022, the
        // x values 0, 1 and 2 give "2023@2024@2025". The conversion drops any fraction of x.
        etiquetas += QString::number(qint64(hasta) + qint64(x) + 1);
        rs.moveNext();
        // Tested after moving on, so the separator is added only when another row follows.
        if (!rs.eof())
            etiquetas += u'@';
        // The row with index 32767 has been stored by now, but the next index would not fit in 16
        // bits, so the step ends with an overflow error.
        if (i == 32767)
            throw common::VbError::overflow();
        ++i;
    }
    // One entry more than the rows: three rows give four empty entries, and the labels later fill
    // the first three.
    RotulosEjeX = QList<QVariant>(qsizetype(i) + 1);
    RotulosTexto = etiquetas;

    // The trend's values before the first chart, which reads the same ones
    // back; with no line they stay and that chart fails.
    Tendencia.Ajustar(dataX, dataY);
    // The Monte Carlo draws every flow between the limits: no limits, no run.
    return createChart1_Proyectados(Viewer(), QString(), dataX, dataY, etiquetas, 100, n)
        && LimitedePrediccion() && p.Montecarlo(10, 30, common::CInt(c->escenarios->value()), IdanoModelo)
        && createChart1_Proyectados(Viewer(), QString(), dataX, dataY, etiquetas, 100, n)
        && createChart_Montecarlo(Viewer(), QString(), dataX, dataY, etiquetas, 100, n);
}

bool GraficoFRM1::Command5_Click()
{
    cargar();
    OPrediccion &p = prediccion();
    // Set here as well as in step 2, because this step can be run by its own button on a valuation
    // object that has no host yet.
    p.Viewer = this;
    // The result charts' masks and pictures, and the meter's currency.
    common::OMiPrograma &programa = common::ProgramContext::current().programa();
    // Copied on each call, since the valuation object outlives a run and would otherwise keep the
    // values of an earlier one.
    p.LocalPath = programa.LocalPath;
    p.LocalPath_UAC = programa.LocalPath_UAC;
    p.SimboloMoneda = programa.SimboloMoneda();
    return GuardarResultados(1, MetodoPonderacion, IdanoModelo);
}

// The parameters end in 1 to keep them apart from the members MetodoPonderacion and IdanoModelo,
// which they would otherwise hide.
bool GraficoFRM1::GuardarResultados(qint16 n, qint32 MetodoPonderacion1, qint64 IdanoModelo1)
{
    return prediccion().GuardarResultados(n, MetodoPonderacion1, IdanoModelo1);
}

void GraficoFRM1::Command1_Click()
{
    data::Recordset &rs = *c->modelo;
    // Calcular opens this recordset and descargar closes it, so a click with no rows bound does
    // nothing.
    if (!rs.isOpen())
        return;
    data::OConexionBasedatos &programa = entradas().programa;
    // The rows come from a query, so the table and its key column are named before a row is added,
    // unless the recordset can already be updated.
    if (!rs.isUpdatable())
        rs.setBaseTable(QStringLiteral("modelo"), QStringLiteral("idmodelo"));
    rs.addNew();
    rs.setValue(u"idmodelo", programa.DameKey());
    rs.setValue(u"idanomodelo", IdanoModelo);
    // The new row goes to the database with this call; a refusal is raised and shown by the click
    // handler.
    if (!rs.update())
        throw common::VbError::providerError(rs.lastErrorText());
}

bool GraficoFRM1::LimitedePrediccion()
{
    // Works on the reports database and takes Tendencia along, whose LimiteMinimo and LimiteMaximo
    // set the y scale of the charts. pasoTres therefore draws the projected flows again after this
    // call.
    return valuation::LimitedePrediccion(entradas().informes.ConexionPersistente(), entradas().mensajes,
                                         Tendencia);
}

double GraficoFRM1::TStudent(int NumeroObservaciones)
{
    // Qualified for the same reason as the other free functions: the bare name would be this
    // member.
    return valuation::TStudent(entradas().informes.ConexionPersistente(), NumeroObservaciones);
}

// --- the forecast charts --------------------------------------------------------

bool GraficoFRM1::createChart1_Proyectados(charts::ChartViewer &Viewer, const QString &,
                                           const QList<double> &dataX, const QList<double> &dataY,
                                           const QString &LabelsX, int, int anos)
{
    QFile::remove(imagenPrevia(ImagenProyectados));
    // The first failure is swallowed and the drawing starts over; a second one leaves the loop as
    // an exception. There are thus two attempts at most.
    for (int pasada = 0;; ++pasada) {
        // Each attempt needs a new chart, since the failed one may already carry some of the
        // layers.
        m_grafico = nuevoGrafico();
        try {
            dibujarPrevision(Viewer, dataX, dataY, LabelsX, anos, false);
            break;
        } catch (...) {
            if (pasada > 0)
                throw;
        }
    }
    // With no current chart, a later RotulosX_Enumerados only fills RotulosEjeX.
    m_grafico.reset();
    return true;
}

bool GraficoFRM1::createChart_Montecarlo(charts::ChartViewer &Viewer, const QString &,
                                         const QList<double> &dataX, const QList<double> &dataY,
                                         const QString &LabelsX, int, int anos)
{
    QFile::remove(imagenPrevia(ImagenMontecarlo));
    // Drawn in one attempt. Unlike the projected-flow chart, this one stays current afterwards,
    // until another chart replaces it.
    m_grafico = nuevoGrafico();
    dibujarPrevision(Viewer, dataX, dataY, LabelsX, anos, true);
    return true;
}

void GraficoFRM1::dibujarPrevision(charts::ChartViewer &Viewer, const QList<double> &dataX,
                                   const QList<double> &dataY, const QString &LabelsX, int anos,
                                   bool montecarlo)
{
    // The caller must have put a new chart in m_grafico; both createChart methods do so just
    // before the call.
    charts::XYChart &grafico = *m_grafico;
    const QString carpeta = common::ProgramContext::current().programa().LocalPath;
    grafico.setBackgroundPicture(
        common::findInstalledFile(carpeta, (montecarlo ? MascaraMontecarlo : MascaraProyectados).toString()));
    // The plot fills the white card of the picture, left of its key.
    grafico.setPlotArea(95, 96, 630, 300, 0xFFFFFF, charts::NoColor, 0xC0C0C0, 0xC0C0C0, charts::NoColor);
    grafico.yAxis().setWidth(3);
    // Whole euros with their thousands: the flows carry no cents worth reading.
    grafico.yAxis().setLabelFormat(charts::amountTemplate(0, QString()));
    // Readable once the picture is shrunk to the page's width.
    grafico.yAxis().setLabelStyle({}, 13);
    // The limits are read from Tendencia at this moment, so a chart drawn before
    // LimitedePrediccion uses whatever scale was there before.
    grafico.yAxis().setLinearScale(Tendencia.LimiteMinimo, Tendencia.LimiteMaximo, 0, 0);
    grafico.xAxis().setWidth(3);
    grafico.xAxis().setLabelStyle({}, 13);
    charts::ScatterLayer &puntos
        = grafico.addScatterLayer(dataX, dataY, {}, charts::Symbol::Circle, 11, 0x00FFFF, charts::NoColor);
    // The test on `anos` also protects the loop, which advances by that number and would never end
    // with zero.
    if (montecarlo && anos > 0) {
        // One thin line per experiment; an incomplete last one draws nothing.
        const QList<double> flujos = FlujosMontecarlo(entradas().informes.ConexionPersistente());
        // Takes the flows in groups of `anos`. With 7 flows and 3 years, the groups at 0 and 3 are
        // drawn; at 6 the sum is 9, past the end, and the loop stops.
        for (qsizetype i = 0; i + anos <= flujos.size(); i += anos)
            grafico.addTrendLayer(dataX, flujos.mid(i, anos), 0xFFB500).setLineWidth(1);
    }
    puntos.setImageMapTitle(QStringLiteral("Response time at {x} TPS: {value} sec"));
    // The palette colour -32768 of a Long.
    charts::TrendLayer &linea = grafico.addTrendLayer(dataX, dataY, 0xFFFF8000);
    linea.setLineWidth(3);
    linea.addConfidenceBand(0.95, 0x806666FF, charts::Transparent, 1);
    linea.addPredictionBand(0.95, 0x8066FF66, charts::Transparent, 1);
    linea.setImageMapTitle(QStringLiteral("Slope = {slope|4} sec/TPS; Intercept = {intercept|4} sec"));
    // Every layer is unnamed: the picture's key tells them.
    grafico.addLegend(50, 30, false, QStringLiteral("arialbi.ttf"), 10);
    grafico.setLegendBackground(charts::Transparent, charts::NoColor);
    // Without a line (fewer than two distinct x) these raise.
    Tendencia.Correlacion = float(linea.correlation());
    // The chart's own fit replaces the figures that Ajustar stored before the drawing, narrowed to
    // float.
    Tendencia.Pendiente = float(linea.slope());
    Tendencia.Ordenada = float(linea.intercept());
    Tendencia.ErrorEstandar = float(linea.standardError());
    // The labels must be on the axis before makeImage draws the picture below.
    RotulosX_Enumerados(LabelsX);

    const QImage imagen = grafico.makeImage();
    m_registroGrafico = grafico.record();
    // The viewer gets the picture before the file is written, so a failed write still leaves the
    // chart in the viewer.
    Viewer.setPicture(imagen, grafico.imageMap(QStringLiteral("clickable")));
    const QString destino = imagenPrevia(montecarlo ? ImagenMontecarlo : ImagenProyectados);
    // The result is not tested: if the folder cannot be made, the write below fails and reports
    // it.
    QDir().mkpath(carpetaPrevia());
    QString fallo;
    // The .png ending of the name selects the format. A failed write is raised as Visual Basic's
    // error 75, a path or file access error, with the writer's own text.
    if (!charts::writeImage(imagen, destino, charts::ImageFormat::ByExtension, charts::WriteMode::NoSync,
                            &fallo))
        throw common::VbError(75, fallo);
}

void GraficoFRM1::RotulosX_Enumerados(const QString &Valores)
{
    QStringList piezas = Valores.split(u'@');
    // Splitting "2023@2024@" yields a third, empty piece, which is not a label and is removed.
    if (Valores.endsWith(u'@'))
        piezas.removeLast();
    for (qsizetype i = 0; i < piezas.size(); ++i) {
        if (i >= RotulosEjeX.size())
            return;
        // Entries beyond the last piece keep what they held; after pasoTres has made the list anew
        // they are empty.
        RotulosEjeX[i] = piezas[i];
    }
    if (!m_grafico)
        return;
    QStringList rotulos;
    // All entries go to the axis, not just the ones filled now, so three forecast years give four
    // labels, the last one blank.
    for (const QVariant &r : std::as_const(RotulosEjeX))
        rotulos << r.toString();
    m_grafico->xAxis().setLabels(rotulos);
}

// --- controls and host ----------------------------------------------------------

charts::ChartViewer &GraficoFRM1::Viewer()
{
    // Loading comes first because Form_Load resets the progress bar and the scenarios; a value set
    // through these accessors before the load would be lost.
    cargar();
    return *c->viewer;
}

QProgressBar &GraficoFRM1::Progreso2()
{
    cargar();
    return *c->progreso;
}

QSpinBox &GraficoFRM1::Escenarios()
{
    cargar();
    return *c->escenarios;
}

data::Recordset &GraficoFRM1::datos() const
{
    // Does not load the window, unlike the accessors above. The recordset object exists as long as
    // the window does, but is closed after an unload.
    return *c->datos;
}

data::Recordset &GraficoFRM1::modelo() const
{
    return *c->modelo;
}

void GraficoFRM1::show()
{
    // Centres the window and sets its background before it is seen.
    cargar();
    // Painted before the history charts keep the event loop busy.
    charts::showPainted(*this);
}

void GraficoFRM1::hide()
{
    // Only takes the window off the screen. It stays loaded with its recordsets open, so the steps
    // can go on; unloading is left to descargar.
    QWidget::hide();
}

void GraficoFRM1::setProgressMaximum(int maximum)
{
    // A negative maximum becomes 0. With both ends at 0, QProgressBar shows its busy indicator
    // instead of a share.
    Progreso2().setRange(0, qMax(0, maximum));
}

void GraficoFRM1::setProgressValue(int value)
{
    // QProgressBar ignores a value outside its range, so the value is brought inside it: 14 on a
    // bar that ends at 13 fills the bar.
    Progreso2().setValue(qBound(0, value, c->progreso->maximum()));
}

void GraficoFRM1::processEvents()
{
    // Lets the window repaint during a long run, but also delivers clicks and close requests. That
    // is why Calcular holds a guard and closeEvent checks m_calculando.
    QCoreApplication::processEvents();
}

ChartCanvas *GraficoFRM1::canvas()
{
    // Made once over the hidden viewer, which lives as long as the window. The window keeps
    // ownership, so the caller must not delete the pointer.
    if (!m_lienzo)
        m_lienzo = std::make_unique<LienzoValoracion>(c->viewer);
    return m_lienzo.get();
}

} // namespace valuation
