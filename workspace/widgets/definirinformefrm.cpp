/*
 * Lets the user tick the analysis groups a report will hold and, where m_evolucion is true, keep
 * the list of periods for its evolution charts. Inicializar comes first: it stores the model that
 * the period queries use and opens the recordsets behind the grids. Ticks and periods are saved as
 * they change, so accepting reads them back from the recordsets rather than from the widgets.
 * Acceptance hides the dialog, gathers a DefinicionInforme, emits GrupodeInformes and then
 * Aceptar, and closes; an exception on the way brings the dialog back. Closing, by whatever route,
 * ends in closeEvent, which announces Descargado.
 */
#include "workspace/widgets/definirinformefrm.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/widgets/esperar.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/sqldialect.h"
#include "data/widgets/rejillaregistros.h"
#include "data/widgets/tablagenericasql.h"
#include "workspace/periodomodelo.h"
#include "workspace/sqlcomun.h"
#include "workspace/widgets/piezasventana.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>

namespace workspace {

namespace {

using common::twipsRect;
using common::twipsToWholePixels;

// Asked by Aceptar_Click when no group counts as ticked; answering yes ticks them all and goes on
// with the report.
constexpr QStringView kSinGrupos
    = u"Debe seleccionar por lo menos un Grupo de Análisis para poder generar un Informe, marque la columna "
      u"'Sel.' de la lista de Grupos de Análisis a Incluir o seleccione 'Incluir Todos' para realizar el "
      u"informe más completo. ¿Desea incluir ahora todos los Grupos de Análisis en el Informe?";
// Shown by Command3_Click in place of the lookup when its query yields no row to choose from.
constexpr QStringView kSinModelosAnteriores
    = u"No existen modelos anteriores de esta empresa, para poder incluir en el análisis de evolución de "
      u"ratios. Para poder mostrar los gráficos de evolución de ratios, se deben introducir modelos "
      u"anteriores "
      u"al modelo que acaba de seleccionar (además deben ser del mismo tipo trimestrales o anuales, "
      u"acumulados o "
      u"sin acumular....), puesto que la evolución se muestra de fechas anteriores a la fecha del modelo que "
      u"acaba de seleccionar.";
constexpr QStringView kYaEnLaLista
    = u" Este modelo ya está en la lista de modelos de los Gráficos de Evolución";

// `padre` owns the button through Qt's parent link, so a caller keeps the pointer only to connect
// or restyle it, not to delete it.
QPushButton *boton(const QString &texto, const char *nombre, QRect sitio, QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setGeometry(sitio);
    return b;
}

// A grid over a recordset with the given fields and captions, rows picked
// whole, nothing edited through it.
data::RejillaRegistros *rejilla(data::Recordset *rs, data::RecordsetModel *&modelo, const QStringList &campos,
                                const QStringList &titulos, const char *nombre, QRect sitio, QWidget *padre)
{
    // The view belongs to `padre` and the model to the view, so both go with the window. The model
    // comes back through the `modelo` reference because callers still have to add its value
    // translations.
    auto *r = new data::RejillaRegistros(padre);
    r->setObjectName(QString::fromLatin1(nombre));
    r->setGeometry(sitio);
    modelo = new data::RecordsetModel(*common::messages(), r);
    modelo->setRecordset(rs);
    modelo->setColumns(campos);
    for (int i = 0; i < titulos.size(); ++i)
        modelo->setCaption(i, titulos.at(i));
    // This closes only the way through the grid. The group marks still change, because
    // alternarGrupo and marcarGrupos write to the recordset itself.
    modelo->setAllowUpdate(false);
    r->setModel(modelo);
    // Must follow setModel: QAbstractItemView gets its selection model for a model there, and an
    // earlier call would hand over nothing or a stale one.
    modelo->followSelection(r->selectionModel());
    r->setSelectionBehavior(QAbstractItemView::SelectRows);
    r->setSelectionMode(QAbstractItemView::SingleSelection);
    r->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing is edited in it: Tab goes on to the next control.
    r->setTabKeyNavigation(false);
    r->verticalHeader()->hide();
    r->horizontalHeader()->setStretchLastSection(true);
    r->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    r->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    return r;
}

} // namespace

// m_evolucion is settled here from the program and does not change afterwards in this code. It
// decides whether construir creates the evolution recordset and grid, so code that touches
// m_graficoEvolucion, m_modeloEvolucion or m_lista2 has to test it first.
DefinirInformeFRM::DefinirInformeFRM(common::ProgramContext &contexto, data::OConexionBasedatos &conexion,
                                     data::OConexionBasedatos &catalogo, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_contexto(contexto)
    , m_conexion(conexion)
    , m_catalogo(catalogo)
    , m_evolucion(contexto.program() == common::ProgramId::Quintara)
{
    setObjectName(QStringLiteral("DefinirInformeFRM"));
    setWindowTitle(Titulo.toString());
    // Closing leaves the object alive, so m_resultado outlives the window being closed; deletion
    // is left to the owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    construir();
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    common::DefinicionesGenerales::CerrarConEscape(this);
}

DefinirInformeFRM::~DefinirInformeFRM()
{
    // Deleting a null pointer does nothing, so no test is needed when no lookup was opened.
    delete m_anosDinamico.data();
}

void DefinirInformeFRM::construir()
{
    setFixedSize(twipsToWholePixels(AnchoTwips), twipsToWholePixels(AltoTwips));
    // The background of the installation, when there is one.
    const QString carpeta = m_contexto.programa().LocalPath;
    if (!carpeta.isEmpty()) {
        const QPixmap fondo(
            common::findInstalledFile(carpeta, QStringLiteral("datoslocales/mask/defin/front.xel")));
        // A missing or unreadable image gives a null pixmap, and the window then keeps its plain
        // background.
        if (!fondo.isNull()) {
            auto *imagen = new QLabel(this);
            imagen->setObjectName(QStringLiteral("fondo"));
            imagen->setPixmap(fondo);
            imagen->setGeometry(0, 0, width(), height());
            imagen->lower();
        }
    }

    m_grupos = new data::Recordset(this);
    m_grupos->setObjectName(QStringLiteral("grupodeanalisis"));
    m_grupos->setBaseTable(QStringLiteral("grupoanalisis"), QStringLiteral("idgrupoanalisis"));
    m_listaGrupos
        = rejilla(m_grupos, m_modeloGrupos, { QStringLiteral("seleccionado"), QStringLiteral("nombregrupo") },
                  { QStringLiteral("Sel."),
                    QStringLiteral("Nombre del Grupo de Análisis a Incluir en el informe Vorenta-Report®") },
                  "ListaFacturasPeriodicas", twipsRect(240, 1080, 4575, 4695), this);
    // Column 0 is "seleccionado". Both -1 and 1 stand for true and get the same tick, while 0
    // shows as blank, so the grid reads alike whichever form of true the database stores.
    m_modeloGrupos->addValueItem(0, 0, QString());
    m_modeloGrupos->addValueItem(0, -1, QStringLiteral("✔"));
    m_modeloGrupos->addValueItem(0, 1, QStringLiteral("✔"));
    m_modeloGrupos->setTranslate(0, true);
    m_listaGrupos->setColumnWidth(0, 36);
    // A click on the mark column (or the space bar) marks or unmarks the
    // group; the mark is saved at once.
    connect(m_listaGrupos, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        // A click on the name column only selects the row and shows its explanation; the mark
        // stays as it is.
        if (i.column() == 0)
            alternarGrupo();
    });
    m_listaGrupos->installEventFilter(this);
    // Both signals lead to the same slot so that the explanation follows the current row after a
    // move and also after the rows are loaded anew.
    connect(m_grupos, &data::Recordset::moved, this, &DefinirInformeFRM::grupoMovido);
    connect(m_grupos, &data::Recordset::rowsReset, this, &DefinirInformeFRM::grupoMovido);

    m_labelObservaciones = new QLabel(QStringLiteral("SALDO DE CLIENTES .."), this);
    m_labelObservaciones->setObjectName(QStringLiteral("LabelObservaciones"));
    m_labelObservaciones->setGeometry(twipsRect(4935, 1080, 4215, 285));
    // Group names come from the database; as plain text, characters such as "<" or "&" in them
    // show as they are instead of being read as markup.
    m_labelObservaciones->setTextFormat(Qt::PlainText);
    m_textoint = new QTextEdit(this);
    m_textoint->setObjectName(QStringLiteral("textoint"));
    m_textoint->setReadOnly(true);
    m_textoint->setGeometry(twipsRect(4935, 1410, 4215, 4365));

    auto *incluir = boton(QStringLiteral("&Incluir Todos"), "Command2", twipsRect(240, 5880, 1500, 375), this);
    connect(incluir, &QPushButton::clicked, this, &DefinirInformeFRM::Command2_Click);
    auto *quitar = boton(QStringLiteral("&Quitar Todos"), "Command4", twipsRect(1800, 5880, 1500, 375), this);
    connect(quitar, &QPushButton::clicked, this, &DefinirInformeFRM::Command4_Click);
    m_aceptar = boton(QStringLiteral("&Generar Informe Vorenta-Report ®"), "Aceptar",
                      twipsRect(4935, 5880, 4215, 615), this);
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(12);
    m_aceptar->setFont(fuente);
    m_aceptar->setToolTip(QStringLiteral("Genera el Análisis redactado por Vorenta-Report®. Este informe es "
                                         "editable y se puede guardar en formato Word (DOC) y RTF."));
    connect(m_aceptar, &QPushButton::clicked, this, &DefinirInformeFRM::Aceptar_Click);
    // A default button answers Enter by itself only inside a QDialog. This window is a plain
    // QWidget, so keyPressEvent does that work.
    m_aceptar->setDefault(true);

    // Values carried from the model to the report, never shown.
    m_objetivo = new QComboBox(this);
    m_objetivo->setObjectName(QStringLiteral("Objetivo"));
    // The position of each entry is its code: Inicializar selects by index and Aceptar_Click reads
    // currentIndex back. Reordering these entries would change the objective handed to the report.
    m_objetivo->addItem(QStringLiteral("Valoración de la Empresa"), 0);
    m_objetivo->addItem(QStringLiteral("Compra de la Empresa"), 1);
    m_objetivo->addItem(QStringLiteral("Venta de la Empresa"), 2);
    m_objetivo->setCurrentIndex(0);
    m_objetivo->setEnabled(false);
    m_objetivo->hide();
    m_empresaValoradora = new QLineEdit(this);
    m_empresaValoradora->setObjectName(QStringLiteral("EmpresaValoradora"));
    m_empresaValoradora->hide();
    m_empresaCompradora = new QLineEdit(this);
    m_empresaCompradora->setObjectName(QStringLiteral("EmpresaCompradora"));
    m_empresaCompradora->hide();

    // The evolution section, below the visible area of the fixed window.
    auto *evolucion = new QWidget(this);
    evolucion->setObjectName(QStringLiteral("SeccionEvolucion"));
    evolucion->setGeometry(twipsRect(0, InicioEvolucionTwips, 9405, 4200));
    m_check1 = new QCheckBox(QStringLiteral("Incluir Gráficos de &Evolución en el Informe Vorenta-Report"),
                             evolucion);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setGeometry(twipsRect(240, 120, 6000, 285));
    auto *explicacion = new QLabel(
        QStringLiteral(
            "Antes de Iniciar la generación del informe, Corvane le permite seleccionar los periodos que "
            "se incluirán en los gráficos de evolución del informe Vorenta-Report®, si no desea incluir "
            "los gráficos de evolución desmarque la casilla 'Incluir Gráficos de evolución'"),
        evolucion);
    explicacion->setObjectName(QStringLiteral("LabelEvolucion"));
    explicacion->setWordWrap(true);
    explicacion->setGeometry(twipsRect(4935, 480, 4215, 1500));
    auto *anadir
        = boton(QStringLiteral("&Añadir Periodo"), "Command3", twipsRect(240, 3360, 1500, 375), evolucion);
    auto *quitarPeriodo
        = boton(QStringLiteral("Quitar Pe&riodo"), "Command1", twipsRect(1800, 3360, 1500, 375), evolucion);
    // The three marks stand 400 twips apart, at 3400, 3800 and 4200. Their position in m_ayuda is
    // the index that eventFilter passes to ayuda_MouseMove, so they must be appended in this
    // order.
    for (int i = 0; i < 3; ++i) {
        auto *marca = new QLabel(evolucion);
        marca->setObjectName(QStringLiteral("ayuda(%1)").arg(i));
        marca->setGeometry(twipsRect(3400 + 400 * i, 3400, 300, 300));
        marca->setScaledContents(true);
        marca->setPixmap(QPixmap(m_contexto.helpIcon()));
        marca->installEventFilter(this);
        m_ayuda.append(marca);
    }
    // The two period buttons are connected only in this branch, since their slots work on the
    // recordset created here.
    if (m_evolucion) {
        m_graficoEvolucion = new data::Recordset(this);
        m_graficoEvolucion->setObjectName(QStringLiteral("GraficoEvolucion"));
        m_graficoEvolucion->setBaseTable(QStringLiteral("graficosevolucion"), QStringLiteral("idevolucion"));
        // The column order matters: Inicializar translates column 0 from company key to name, and
        // the loop below translates column 2 from period code to period name.
        m_lista2 = rejilla(m_graficoEvolucion, m_modeloEvolucion,
                           { QStringLiteral("idempresa"), QStringLiteral("observacion"),
                             QStringLiteral("trimestre"), QStringLiteral("ano") },
                           { QStringLiteral("Empresa"), QString(), QStringLiteral("Trimestre / Año"),
                             QStringLiteral("Año") },
                           "Lista2", twipsRect(240, 480, 4575, 2760), evolucion);
        // The period names of the codes.
        for (int codigo = 0; codigo < nombresPeriodo().size(); ++codigo)
            m_modeloEvolucion->addValueItem(2, codigo, nombresPeriodo().at(codigo));
        m_modeloEvolucion->setTranslate(2, true);
        connect(anadir, &QPushButton::clicked, this, &DefinirInformeFRM::Command3_Click);
        connect(quitarPeriodo, &QPushButton::clicked, this, &DefinirInformeFRM::Command1_Click);
    }
}

// Can be called again for another model: it replaces the stored model, texts and company name
// before it reloads the lists.
void DefinirInformeFRM::Inicializar(qint64 idempresa, const QString &Nombre, const QDate &Ano, int trimestre,
                                    qint64 Idano, int TipoActividad, bool BPGC, int Objetivo,
                                    const QString &EmpresaValoradora, const QString &EmpresaCompradora)
{
    Q_UNUSED(TipoActividad);
    m_modelo = { idempresa, Idano, Ano, trimestre, BPGC };
    m_nombre = Nombre;
    // A code outside the list keeps the entry already selected. With the three entries built in
    // construir, 0 to 2 are taken, and -1 or 3 change nothing.
    if (Objetivo >= 0 && Objetivo < m_objetivo->count())
        m_objetivo->setCurrentIndex(Objetivo);
    m_empresaValoradora->setText(EmpresaValoradora);
    m_empresaCompradora->setText(EmpresaCompradora);
    if (m_evolucion) {
        // The periods are the company's own: its name, not its key.
        m_modeloEvolucion->clearValueItems(0);
        // The old translations are cleared first, so after a second call only the present
        // company's key has a name in column 0.
        m_modeloEvolucion->addValueItem(0, idempresa, Nombre);
        m_modeloEvolucion->setTranslate(0, true);
        // Goes before CargarGruposYEvolucion so that the recordset opened there already reads the
        // refreshed periods.
        CargarModelosEvolucion();
    }
    CargarGruposYEvolucion();
}

void DefinirInformeFRM::CargarModelosEvolucion()
{
    // A failure leaves the list as it was, without a word.
    QString error;
    // The namespace is needed: inside the class the bare name finds this member, which takes no
    // arguments and hides the free function. `error` is filled but not shown.
    workspace::CargarModelosEvolucion(m_conexion, m_modelo, &error);
}

// The groups come from the catalogue connection and the periods from the data connection. Each
// failed step ends the method, so groups that cannot be opened also leave the periods unopened and
// Check1 as it was.
void DefinirInformeFRM::CargarGruposYEvolucion()
{
    try {
        if (!m_grupos->open(m_catalogo.ConexionPersistente(),
                            QStringLiteral("SELECT * FROM grupoanalisis ORDER BY posicion")))
            return;
        if (!m_evolucion)
            return;
        const ConsultaSql consulta = consultaEvolucion(m_modelo);
        if (!m_graficoEvolucion->open(m_conexion.ConexionPersistente(), consulta.sql, consulta.valores))
            return;
        bool anadido = false;
        QString error;
        if (!AsegurarModeloActual(m_conexion, m_modelo, &anadido, &error))
            return;
        // The recordset was opened before the current model was ensured in the table, so a row
        // just added appears only after a requery. When the model was already there, the second
        // read is spared.
        if (anadido)
            m_graficoEvolucion->requery();
        // One row alone gives no evolution to draw, so the box starts ticked from two periods on:
        // 1 row leaves it off, 2 rows turn it on.
        m_check1->setChecked(m_graficoEvolucion->hasCurrentRow() && m_graficoEvolucion->recordCount() > 1);
    } catch (const std::exception &) {
        // Initialisation stops silently at its first error.
    }
}

// With no current row the caption and explanation of the last group shown stay in place.
void DefinirInformeFRM::grupoMovido()
{
    try {
        if (!m_grupos->hasCurrentRow())
            return;
        // A long name is shortened so that the closing quote shows; the
        // whole caption is the label's tip.
        const QString cabeza = QStringLiteral("Explicación Grupo de Análisis '");
        const QString nombre = m_grupos->value(u"nombregrupo").toString();
        const QFontMetrics medidas(m_labelObservaciones->font());
        // Width left for the name once the heading and the closing quote are counted. If the label
        // is 280 pixels wide and those take 200, the name is cut with an ellipsis to fit in 80.
        const int libre = m_labelObservaciones->width() - medidas.horizontalAdvance(cabeza + u'\'');
        m_labelObservaciones->setText(cabeza + medidas.elidedText(nombre, Qt::ElideRight, libre) + u'\'');
        m_labelObservaciones->setToolTip(cabeza + nombre + u'\'');
        m_textoint->setPlainText(m_grupos->value(u"observacion").toString());
    } catch (const std::exception &) { }
}

void DefinirInformeFRM::alternarGrupo()
{
    try {
        if (!m_grupos->hasCurrentRow())
            return;
        // The stored value is first read as a truth value and its opposite is written in the form
        // booleanValue gives, so the toggle does not depend on how true was stored before.
        m_grupos->setValue(
            u"seleccionado",
            data::SqlDialect::booleanValue(!sql::esVerdadero(m_grupos->value(u"seleccionado"))));
        // A refused save drops the pending value, so the recordset does not go on holding a mark
        // that the table lacks.
        if (!m_grupos->update())
            m_grupos->cancelUpdate();
    } catch (const std::exception &) { }
}

// Saves row by row and stops at the first one refused. With five groups and a failure on the
// third, the first two keep the new mark and the last three their old one. The walk moves the
// recordset's current row, so grupoMovido follows along.
void DefinirInformeFRM::marcarGrupos(bool valor)
{
    try {
        for (m_grupos->moveFirst(); m_grupos->hasCurrentRow(); m_grupos->moveNext()) {
            m_grupos->setValue(u"seleccionado", data::SqlDialect::booleanValue(valor));
            if (!m_grupos->update()) {
                m_grupos->cancelUpdate();
                return;
            }
        }
    } catch (const std::exception &) { }
}

void DefinirInformeFRM::Command2_Click()
{
    marcarGrupos(true);
}

void DefinirInformeFRM::Command4_Click()
{
    marcarGrupos(false);
}

// Counts what the table holds, not what the grid last showed, by reading the rows anew. The values
// are then read by row number, which does not walk the current row. A failed requery or a missing
// column gives 0, which Aceptar_Click takes as no group ticked; an exception midway returns the
// count so far.
int DefinirInformeFRM::ContarGruposSeleccionados()
{
    int n = 0;
    try {
        if (!m_grupos->requery())
            return 0;
        const int columna = m_grupos->fieldIndex(u"seleccionado");
        for (int fila = 0; columna >= 0 && fila < m_grupos->recordCount(); ++fila) {
            if (sql::esVerdadero(m_grupos->valueAt(fila, columna)))
                ++n;
        }
    } catch (const std::exception &) { }
    return n;
}

// Passed to idmodelos as a callback, so its message boxes can appear in the middle of an
// acceptance. A failure is reported but does not stop anything: the value ES_BPGC returned goes
// back to the caller in any case.
QString DefinirInformeFRM::esBpgc(qint64 idano)
{
    EstadoBpgc estado {};
    QString error;
    const QString valor = ES_BPGC(m_conexion, idano, &estado, &error);
    if (estado == EstadoBpgc::NoEncontrado)
        common::msgBox(QStringLiteral("Modelo no encontrado en ES_BPGC."), common::vbExclamation);
    else if (estado == EstadoBpgc::Error)
        common::msgBox(QStringLiteral("Error en ES_BPGC: ") + error, common::vbCritical);
    return valor;
}

void DefinirInformeFRM::Aceptar_Click()
{
    // Events are processed further down while the work is under way, so a second click could enter
    // here again; the flag turns it away until the first acceptance has ended.
    if (m_aceptando)
        return;
    if (ContarGruposSeleccionados() == 0) {
        if (common::msgBox(kSinGrupos.toString(), common::vbYesNo + common::vbQuestion) != common::vbYes)
            return;
        marcarGrupos(true);
    }
    m_aceptando = true;
    // The slots run by the signals and by event processing may delete this dialog. The guarded
    // pointer turns null then, and each check of it must come before the next use of a member.
    QPointer<DefinirInformeFRM> yo(this);
    // Placed over the parent because this dialog hides itself at once.
    common::PleaseWaitScope espera(parentWidget());
    try {
        hide();
        // Lets the hiding take effect on screen before the queries below hold up the event loop.
        common::Xel::ProcesarEventos();
        DefinicionInforme r;
        r.Objetivo = m_objetivo->currentIndex();
        r.EmpresaValoradora = m_empresaValoradora->text();
        // Without the evolution section, the chart flag, the model list and the period count keep
        // the defaults of DefinicionInforme.
        if (m_evolucion) {
            QList<FilaEvolucion> filas;
            if (m_graficoEvolucion->isOpen() && m_graficoEvolucion->hasCurrentRow()) {
                const int cEmpresa = m_graficoEvolucion->fieldIndex(u"idempresa");
                const int cIdano = m_graficoEvolucion->fieldIndex(u"idano");
                const int cTrimestre = m_graficoEvolucion->fieldIndex(u"trimestre");
                const int cAno = m_graficoEvolucion->fieldIndex(u"ano");
                // Reads by row number, so the row the user had selected in the period list stays
                // current.
                for (int fila = 0; fila < m_graficoEvolucion->recordCount(); ++fila) {
                    FilaEvolucion f;
                    f.idempresa = m_graficoEvolucion->valueAt(fila, cEmpresa).toLongLong();
                    f.idano = m_graficoEvolucion->valueAt(fila, cIdano).toLongLong();
                    f.trimestre = m_graficoEvolucion->valueAt(fila, cTrimestre).toInt();
                    // A value that gives no date becomes a null QDate, and the row still counts
                    // among the periods.
                    f.ano = fechaModelo(m_graficoEvolucion->valueAt(fila, cAno)).value_or(QDate());
                    filas.append(f);
                }
            } else {
                // With no period to draw the box is unticked here, before it is read just below,
                // so the definition cannot ask for charts over an empty list.
                m_check1->setChecked(false);
            }
            r.IncluirGraficosEvolucion = m_check1->isChecked();
            r.idmodelos = idmodelos(filas, r.IncluirGraficosEvolucion, m_modelo,
                                    [this](qint64 idano) { return esBpgc(idano); });
            r.NumPeriodos = NumPeriodos(filas.size(), r.IncluirGraficosEvolucion);
        }
        if (!yo)
            return;
        // Goes out before Aceptar, so listeners already hold the groups when the definition
        // arrives. They get the dialog's own recordset, not a copy, and it lasts no longer than
        // this dialog.
        Q_EMIT GrupodeInformes(m_grupos);
        if (!yo)
            return;
        // The wait window goes before Aceptar, whose directly connected slots run inside the emit.
        // If one of them throws, the handler below calls release a second time, so release has to
        // bear being repeated.
        espera.release();
        // Stored before the signal, so a slot that looks at the dialog's result finds the new one.
        m_resultado = r;
        Q_EMIT Aceptar(m_resultado.idmodelos, m_resultado.NumPeriodos, m_resultado.IncluirGraficosEvolucion,
                       m_resultado.Objetivo, m_resultado.EmpresaValoradora);
        if (!yo)
            return;
        m_aceptando = false;
        // Closing comes after the slots of Aceptar have returned, so Descargado follows Aceptar
        // unless a slot closed the dialog earlier.
        Descargar();
    } catch (const std::exception &) {
        // The please-wait window goes and the dialog shows again, so that
        // the user can try once more or close it.
        espera.release();
        if (!yo)
            return;
        m_aceptando = false;
        // Only the program with the evolution section names the error; elsewhere the dialog just
        // shows again.
        if (m_evolucion)
            common::msgBox(QStringLiteral("Error Aceptar: ") + common::currentErrorDescription(),
                           common::vbCritical);
        show();
        raise();
    }
}

// Does not wait for the choice: show returns at once, and the selected model arrives later through
// RegistroSeleccionado.
void DefinirInformeFRM::Command3_Click()
{
    if (!m_evolucion)
        return;
    try {
        // An earlier lookup is closed first, so a second press replaces it instead of stacking
        // another.
        if (m_anosDinamico)
            m_anosDinamico->close();
        auto *lookup = nuevaBusqueda(this, QStringLiteral("AnosDinamico"));
        m_anosDinamico = lookup;
        const ConsultaSql consulta = consultaAnadirPeriodo(m_modelo);
        lookup->Solouno = false;
        lookup->Inicializar(consulta.sql, data::ficheroVistasTablaGenerica(), QStringLiteral("ListaModelos"),
                            QStringLiteral("Modelos de '") + m_nombre + u'\'', false, false, true,
                            m_conexion.ConexionPersistente().connectionName(), consulta.valores);
        // The lookup is shown and connected only when it has a row; otherwise the user gets the
        // explanation and it is closed unseen.
        if (lookup->Data1() && lookup->Data1()->hasCurrentRow()) {
            connect(lookup, &data::TablaGenericaSQL::RegistroSeleccionado, this,
                    &DefinirInformeFRM::AnosDinamico_RegistroSeleccionado);
            // Blocks this dialog while the lookup is open, so the period list is not changed from
            // both at once.
            lookup->setWindowModality(Qt::WindowModal);
            lookup->show();
        } else {
            common::msgBox(kSinModelosAnteriores.toString(), common::vbInformation);
            lookup->close();
        }
    } catch (const std::exception &) { }
}

// `rst` stands on the model picked in the lookup. There are three outcomes: a failure is reported,
// a model already listed is only announced, and a new one is added and shown. The company comes
// from m_modelo, not from the row.
void DefinirInformeFRM::AnosDinamico_RegistroSeleccionado(data::Recordset *rst)
{
    try {
        const qint64 idano = rst->value(u"idano").toLongLong();
        bool yaEsta = false;
        QString error;
        if (!AnadirPeriodo(m_conexion, m_modelo.idempresa, idano, rst->value(u"trimestre").toInt(),
                           fechaModelo(rst->value(u"ano")).value_or(QDate()), &yaEsta, &error)) {
            common::msgBox(QStringLiteral("Error al añadir el modelo en el análisis Dinámico: ") + error,
                           common::vbCritical);
            return;
        }
        if (yaEsta) {
            common::msgBox(kYaEnLaLista.toString(), common::vbInformation);
            return;
        }
        // AnadirPeriodo writes through the connection and not through this recordset, so the grid
        // shows the new row only after a requery.
        m_graficoEvolucion->requery();
        common::Xel::ProcesarEventos();
    } catch (const std::exception &) {
        common::msgBox(QStringLiteral("Error al añadir el modelo en el análisis Dinámico: ")
                           + common::currentErrorDescription(),
                       common::vbCritical);
    }
}

void DefinirInformeFRM::Command1_Click()
{
    if (!m_evolucion)
        return;
    try {
        if (!m_graficoEvolucion->hasCurrentRow())
            return;
        QString error;
        // The row is removed by its own key. The outcome is not examined: the requery that follows
        // shows what the table really holds, so a row that could not be removed is still listed.
        QuitarPeriodo(m_conexion, m_graficoEvolucion->value(u"idevolucion").toLongLong(), &error);
        m_graficoEvolucion->requery();
    } catch (const std::exception &) { }
}

void DefinirInformeFRM::ayuda_MouseMove(int indice)
{
    mostrarMarcaAyuda(m_contexto, m_ayuda, indice, objectName());
}

// Goes through close so that closeEvent runs, which hiding alone would not do.
void DefinirInformeFRM::Descargar()
{
    close();
}

void DefinirInformeFRM::closeEvent(QCloseEvent *event)
{
    // The lookup would otherwise stay open with its selection still connected to a closed dialog.
    if (m_anosDinamico)
        m_anosDinamico->close();
    QWidget::closeEvent(event);
    // Descargado goes out on the first close only; the flag is not reset here, so later closes are
    // silent. The hide in Aceptar_Click does not pass through this method and so does not announce
    // an unload.
    if (!m_descargado) {
        m_descargado = true;
        Q_EMIT Descargado();
    }
}

// Watches the help marks and the group grid, where construir installed it. Entering a mark does
// not end the method, so the label still handles the event itself.
bool DefinirInformeFRM::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < m_ayuda.size(); ++i) {
        if (watched == m_ayuda[i] && event->type() == QEvent::Enter)
            ayuda_MouseMove(i);
    }
    if (watched == m_listaGrupos && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        // The space bar toggles the current group whichever column has the focus, unlike the
        // click. Returning true keeps the key from the grid, which would otherwise apply its own
        // selection handling to it.
        alternarGrupo();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DefinirInformeFRM::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, which is masked out so that both keys count. Any
    // other modifier, as in Ctrl+Enter, falls through to the base class, as does Enter while the
    // button is disabled or not visible.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_aceptar->isEnabled()
        && m_aceptar->isVisible()) {
        // Shows the button pressed and then emits clicked, so Enter takes the same path into
        // Aceptar_Click as the mouse.
        m_aceptar->animateClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace workspace
