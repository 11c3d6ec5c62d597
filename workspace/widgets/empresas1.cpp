// The companies workspace: frame, company list with its filter bar and
// search, the company's boxes, the option bar, the show/hide animation and
// the help balloon. The company commands are in empresas1_empresas.cpp.
#include "workspace/widgets/empresas1.h"

#include "common/cvariablesentorno.h"
#include "common/messageservice.h"
#include "common/nodisponible.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/widgets/buscarempresafrm.h"
#include "common/widgets/esperar.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/ventanas.h"
#include "controls/imagebutton/xelboton2.h"
#include "data/oconexionbasedatos.h"
#include "data/recordsetmodel.h"
#include "data/sqlfailure.h"
#include "data/widgets/fieldbinding.h"
#include "data/widgets/limpiarmodelos.h"
#include "data/widgets/rejillaregistros.h"
#include "data/widgets/tablagenericasql.h"
#include "shell/widgets/form1.h"
#include "workspace/datospendientes.h"
#include "workspace/empresasdatos.h"
#include "workspace/widgets/panelmodelos.h"
#include "workspace/widgets/piezasventana.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace workspace {

using common::twipsRect;
using common::twipsToWholePixels;

namespace {

// Each path starts with a separator and is resolved against the program's local folder. A missing
// picture is not an error: imagenInstalada returns a null pixmap and the window is built without
// it.
constexpr QStringView FondoVentana = u"\\datoslocales\\mask\\emp\\front.xel";
constexpr QStringView FondoModelos = u"\\datoslocales\\mask\\emp\\pic3.xel";
constexpr QStringView Banner = u"\\datoslocales\\mask\\emp\\opge.xel";
constexpr QStringView Recursos = u"\\dllrecursos.dll";

// The grid's columns: field, caption; the notes flag takes no filter text.
struct ColumnaLista
{
    const char *campo;
    const char *titulo;
    bool filtra;
};
// The position in this table is the column number everywhere: in the grid, in m_filtros, in
// filtros() and in the fixed column 1 of the notes mark. Inserting or reordering an entry means
// revising the calls in construirLista that name columns 0 and 1.
constexpr ColumnaLista kColumnas[] = {
    { "idempresa", "Idempresa", true },
    { "observacion", "", false },
    { "nombre", "Nombre o Razón Social", true },
};

// A picture of the installation, null when the file is missing.
QPixmap imagenInstalada(const QString &carpeta, QStringView fragmento)
{
    // An empty folder ends here, so no lookup is made with a bare fragment.
    if (carpeta.isEmpty())
        return QPixmap();
    return QPixmap(common::findInstalledFile(carpeta, fragmento.toString()));
}

// Reads a database flag: null is false and every nonzero number is true, so both -1 and 1 count as
// set. Text that is not a number converts to 0 and is false.
bool esVerdadero(const QVariant &valor)
{
    return !common::isNullValue(valor) && valor.toLongLong() != 0;
}

} // namespace

Empresas1::Empresas1(shell::Form1 &principal, common::ProgramContext &contexto,
                     data::OConexionBasedatos &conexion, common::ReportVariableStore *variables,
                     VentanasModelo *ventanas)
    : QWidget(&principal,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_principal(principal)
    , m_contexto(contexto)
    , m_conexion(conexion)
    , m_variables(variables)
    , m_ventanas(ventanas)
{
    setObjectName(QStringLiteral("Empresas1"));
    setWindowTitle(Titulo.toString());
    // Closing hides the window and keeps the object, because crearVentanaEmpresas hands it out in
    // a unique_ptr. State left by one closing is therefore still there at the next opening, and
    // ConectarDatos resets it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_empresas.setObjectName(QStringLiteral("Empresas"));
    m_empresas.setBaseTable(QStringLiteral("empresas"), QStringLiteral("idempresa"));
    // The height has to be set before construir, which applies it through aplicarAlto.
    // cargarImagenes in turn needs the areas, buttons and help icons that construir makes.
    m_altoTwips = esHalvex() ? AltoTwipsHalvex : AltoTwips;
    construir();
    common::DefinicionesGenerales::CerrarConEscape(this);
    cargarImagenes();
    importarPendientes();
}

Empresas1::~Empresas1()
{
    if (m_buscarEmpresa)
        m_buscarEmpresa->close();
    // The lookup runs pending events while it goes: it must go while the
    // workspace is still whole, not among its children.
    if (m_tipoAnalisis) {
        // The signals are cut before the delete, so that nothing the lookup raises while it goes
        // can call back into a window under destruction.
        QObject::disconnect(m_tipoAnalisis.data(), nullptr, this, nullptr);
        delete m_tipoAnalisis.data();
    }
}

// The recordset belongs to the panel, so this may be called once construir has made m_panel.
data::Recordset &Empresas1::Modelos()
{
    return m_panel->Modelos();
}

bool Empresas1::esHalvex() const
{
    return m_contexto.program() == common::ProgramId::Halvex;
}

bool Empresas1::hayUsuario() const
{
    return m_contexto.session().isSignedIn();
}

// The gate of the commands that need a signed-in user. It shows the warning itself, so callers
// just return on false without a second message.
bool Empresas1::comprobarUsuario()
{
    if (hayUsuario())
        return true;
    common::msgBox(TextoSinUsuario.toString(), common::vbExclamation);
    return false;
}

// --- Frame and controls ---------------------------------------------------------------

void Empresas1::construir()
{
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    setFixedWidth(twipsToWholePixels(AnchoTwips));
    aplicarAlto();

    construirOpciones();
    construirLista();
    // The boxes are bound to m_empresas here, ahead of the row-change connections further down. Qt
    // runs the slots of a signal in connection order, so moving this call below them would let
    // alMoverEmpresa run before the boxes hold the new row.
    construirCampos();

    // The models area with the models panel over it.
    m_picture3 = new QWidget(this);
    m_picture3->setObjectName(QStringLiteral("Picture3"));
    m_picture3->setGeometry(twipsRect(0, 4185, 14520, 5970));
    // The panel works on the same m_empresas recordset as the list and the boxes, so all three
    // follow one current company.
    m_panel = new PanelModelos(m_contexto, m_conexion, m_empresas, m_ventanas, m_picture3);
    m_panel->setObjectName(QStringLiteral("PanelModelos"));
    m_panel->setGeometry(0, 0, m_picture3->width(), m_picture3->height());
    // The panel starts a report through these two callbacks and knows nothing of this class. They
    // capture this, which is sound because the panel is a descendant of the window.
    m_panel->setInforme([this](int indice) { GenerarAnalisisBoton_Click(indice); });
    m_panel->setAnalisisPatrimonial([this] { Command3_Click(); });
    connect(m_panel, &PanelModelos::conexionPerdida, this, &Empresas1::perderConexion);

    // Help icons: ayuda(0) beside the model filter list, the others hidden.
    for (int i = 0; i < 3; ++i) {
        auto *icono = new QLabel(i == 0 ? m_picture3 : this);
        icono->setObjectName(QStringLiteral("ayuda(%1)").arg(i));
        icono->setGeometry(i == 0 ? twipsRect(13900, 1500, 300, 300) : twipsRect(0, 0, 300, 300));
        icono->setScaledContents(true);
        icono->setVisible(i == 0 && !esHalvex());
        // The labels have no hover signal of their own: eventFilter catches the Enter event and
        // matches the label by its position in m_ayuda.
        icono->installEventFilter(this);
        m_ayuda.append(icono);
    }

    // The hidden frame of the buttons that the option bar reaches.
    auto *frame2 = new QWidget(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    // Hiding the frame hides its buttons too. They still exist as named objects with working
    // clicks, and Vermodelos_Click keeps the caption of m_vermodelos in step with the state of the
    // window.
    frame2->hide();
    auto *añadir = new QPushButton(QStringLiteral("Añadir Empresa"), frame2);
    añadir->setObjectName(QStringLiteral("añadir"));
    connect(añadir, &QPushButton::clicked, this, [this] { añadir_Click(); });
    auto *eliminar = new QPushButton(QStringLiteral("Eliminar Empresa"), frame2);
    eliminar->setObjectName(QStringLiteral("Eliminar"));
    connect(eliminar, &QPushButton::clicked, this, [this] { Eliminar_Click(); });
    m_vermodelos = new QPushButton(QStringLiteral("Ver Modelos y Análisis"), frame2);
    m_vermodelos->setObjectName(QStringLiteral("Vermodelos"));
    m_vermodelos->setToolTip(QStringLiteral("Muestra los análisis y modelos de la empresa seleccionada"));
    connect(m_vermodelos, &QPushButton::clicked, this, [this] { Vermodelos_Click(); });
    auto *reindexar = new QPushButton(QStringLiteral("Analizar Modelos"), frame2);
    reindexar->setObjectName(QStringLiteral("Reindexar"));
    connect(reindexar, &QPushButton::clicked, this, [this] { Reindexar_Click(); });

    // The company row change, after the bound boxes have shown the new row.
    connect(&m_empresas, &data::Recordset::aboutToMove, this, &Empresas1::antesDeMover);
    // A move and a reset are both bracketed by a before and an after signal. antesDeMover raises
    // m_moviendo and alMoverEmpresa lowers it, so text that changes between the two is known to
    // come from loading a row and not from typing.
    connect(&m_empresas, &data::Recordset::rowsAboutToBeReset, this, &Empresas1::antesDeMover);
    connect(&m_empresas, &data::Recordset::moved, this, &Empresas1::alMoverEmpresa);
    connect(&m_empresas, &data::Recordset::rowsReset, this, &Empresas1::alMoverEmpresa);
    construirAnalisis();
    connect(&m_empresas, &data::Recordset::valueChanged, this, [this] {
        if (!hayUsuario() && m_empresas.editMode() != data::Recordset::EditMode::None
            && !m_rechazoPendiente) {
            // The refusal waits for the event loop, because cancelling the edit here would change
            // the row while its valueChanged is still being delivered. The flag folds several
            // changes made before the timer fires into one refusal and one message.
            m_rechazoPendiente = true;
            QTimer::singleShot(0, this, &Empresas1::rechazarEdicion);
        }
    });
}

void Empresas1::construirOpciones()
{
    m_opciones = new QWidget(this);
    m_opciones->setObjectName(QStringLiteral("OpcionesGenerales"));
    m_opciones->setGeometry(twipsRect(0, 0, 14520, 1380));
    struct Opcion
    {
        const char *palabra;
        const char *titulo; // with its mnemonic
        Qt::Key tecla;
    };
    // The words are what OpcionesGenerales_FSCommand compares with, in lower case. "analizar" has
    // to stay last, since halvex drops it by stopping the loop at four.
    static constexpr Opcion kOpciones[] = {
        { "añadir", "&Añadir Empresa", Qt::Key_A },
        { "buscar", "&Buscar Empresa", Qt::Key_B },
        { "eliminar", "&Eliminar Empresa", Qt::Key_E },
        { "vermodelos", "&Ver/Ocultar Modelos", Qt::Key_V },
        { "analizar", "Anali&zar Modelos", Qt::Key_Z },
    };
    // halvex's image bar keeps its four buttons: its program has no clean-up.
    const int opciones = esHalvex() ? 4 : 5;
    for (int i = 0; i < opciones; ++i) {
        const QString palabra = QString::fromUtf8(kOpciones[i].palabra);
        // Buttons are 1950 twips wide on a pitch of 2100, leaving gaps of 150. The fifth starts at
        // 300 + 4 * 2100 = 8700 and ends at 10650, inside the bar's 14520.
        const QRect sitio = twipsRect(300 + i * 2100, 720, 1950, 450);
        if (esHalvex()) {
            auto *boton = new imagebutton::XelBoton2(m_opciones);
            boton->setObjectName(QStringLiteral("og(%1)").arg(i));
            boton->setBorde(false);
            boton->setGeometry(sitio);
            // A picture has no mnemonic: the same Alt key reaches it.
            const QKeySequence atajo(Qt::ALT | kOpciones[i].tecla);
            // The mnemonic mark is removed and the shortcut added, so "&Añadir Empresa" with Key_A
            // reads "Añadir Empresa (Alt+A)" where the platform writes Alt that way.
            boton->setToolTip(QString::fromUtf8(kOpciones[i].titulo).remove(u'&') + QStringLiteral(" (")
                              + atajo.toString(QKeySequence::NativeText) + u')');
            // The word is captured by value, because the loop variable is gone by the time the
            // button is pressed.
            connect(boton, &imagebutton::XelBoton2::Click, this,
                    [this, palabra] { OpcionesGenerales_FSCommand(palabra, QString()); });
            auto *tecla = new QShortcut(atajo, boton);
            tecla->setObjectName(QStringLiteral("atajo(%1)").arg(palabra));
            connect(tecla, &QShortcut::activated, this,
                    [this, palabra] { OpcionesGenerales_FSCommand(palabra, QString()); });
        } else {
            auto *boton = new QPushButton(QString::fromUtf8(kOpciones[i].titulo), m_opciones);
            boton->setObjectName(QStringLiteral("opcion(%1)").arg(palabra));
            boton->setGeometry(sitio);
            boton->setCursor(Qt::PointingHandCursor);
            connect(boton, &QPushButton::clicked, this,
                    [this, palabra] { OpcionesGenerales_FSCommand(palabra, QString()); });
        }
    }
}

void Empresas1::construirLista()
{
    // The filter bar: one cell a column, over the grid.
    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("Lista_filtros"));
    const QRect sitio = twipsRect(210, 2025, 4215, 1785);
    const int altoBarra = 22;
    // The bar takes the top 22 pixels of the list's area and the grid the rest, so the two
    // together fill the rectangle.
    barra->setGeometry(sitio.left(), sitio.top(), sitio.width(), altoBarra);

    m_lista = new data::RejillaRegistros(this);
    m_lista->setObjectName(QStringLiteral("Lista"));
    m_lista->setGeometry(sitio.adjusted(0, altoBarra, 0, 0));
    m_modeloLista = new data::RecordsetModel(*common::messages(), m_lista);
    m_modeloLista->setRecordset(&m_empresas);
    QStringList campos;
    for (const ColumnaLista &c : kColumnas)
        campos << QString::fromLatin1(c.campo);
    m_modeloLista->setColumns(campos);
    for (int i = 0; i < int(std::size(kColumnas)); ++i)
        m_modeloLista->setCaption(i, QString::fromUtf8(kColumnas[i].titulo));
    // The notes flag as a mark: none, or a pencil.
    m_modeloLista->addValueItem(1, 0, QString());
    // texto_Change writes -1 for a company with notes. A stored 1 shows the same pencil, in line
    // with esVerdadero.
    m_modeloLista->addValueItem(1, -1, QStringLiteral("✎"));
    m_modeloLista->addValueItem(1, 1, QStringLiteral("✎"));
    m_modeloLista->setTranslate(1, true);
    m_modeloLista->setAllowUpdate(false);
    m_lista->setModel(m_modeloLista);
    m_modeloLista->followSelection(m_lista->selectionModel());
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing is typed in the list: Tab goes on to the next control.
    m_lista->setTabKeyNavigation(false);
    m_lista->verticalHeader()->hide();
    m_lista->verticalHeader()->setDefaultSectionSize(20);
    m_lista->horizontalHeader()->setStretchLastSection(true);
    // Wide enough for a whole key of ten digits, never "2147483…".
    m_lista->setColumnWidth(0, std::max(76, m_lista->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16));
    m_lista->setColumnWidth(1, 22);

    // The cells follow the columns' widths.
    auto colocar = [this, barra] {
        // Each cell but the last copies its column's width, and the last takes what is left of the
        // bar. With columns of 76 and 22 pixels the third cell starts at 98 and runs to the end.
        // The minimum of 10 applies to the drawn width alone, while x advances by the real one.
        int x = 0;
        for (int i = 0; i < m_filtros.size(); ++i) {
            const int ancho = i + 1 < m_filtros.size() ? m_lista->columnWidth(i) : barra->width() - x;
            m_filtros[i]->setGeometry(x, 0, std::max(ancho, 10), barra->height());
            x += ancho;
        }
    };
    for (const ColumnaLista &c : kColumnas) {
        auto *celda = new QLineEdit(barra);
        celda->setObjectName(QStringLiteral("filtro(%1)").arg(QString::fromLatin1(c.campo)));
        // The notes column gets a disabled cell instead of none, so that m_filtros and kColumnas
        // keep the same indexes, on which filtros() relies.
        celda->setEnabled(c.filtra);
        celda->setPlaceholderText(c.filtra ? QStringLiteral("Filtro") : QString());
        // textEdited fires for typing and not for clear(), so vaciarFiltros can empty the cells
        // without starting a read for each one. With textChanged every opening would query the
        // list several times.
        if (c.filtra)
            connect(celda, &QLineEdit::textEdited, this, &Empresas1::filtro_Change);
        m_filtros.append(celda);
    }
    connect(m_lista->horizontalHeader(), &QHeaderView::sectionResized, this, colocar);
    // The column widths were set before the connection above, so no resize signal is due for them
    // and the first placing has to be done by hand.
    colocar();
}

void Empresas1::construirCampos()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Frame1"));
    panel->setGeometry(twipsRect(4560, 1890, 9800, 2200));

    auto etiqueta = [panel](const QString &texto, const QRect &sitio) {
        auto *l = new QLabel(texto, panel);
        l->setGeometry(sitio);
        return l;
    };
    etiqueta(QStringLiteral("Titular o Empresa"), twipsRect(0, 0, 4400, 255));
    m_nombre = new QLineEdit(panel);
    m_nombre->setObjectName(QStringLiteral("Nombre"));
    m_nombre->setMaxLength(LargoNombre);
    m_nombre->setGeometry(twipsRect(0, 270, 4400, 330));
    etiqueta(QStringLiteral("DNI/NIF/CIF"), twipsRect(0, 720, 4400, 255));
    m_dni = new QLineEdit(panel);
    m_dni->setObjectName(QStringLiteral("DNI"));
    m_dni->setMaxLength(LargoNif);
    m_dni->setGeometry(twipsRect(0, 990, 2400, 330));
    auto *etiquetaActividad = etiqueta(QStringLiteral("Tipo de Actividad"), twipsRect(0, 1440, 2400, 255));
    etiquetaActividad->setObjectName(QStringLiteral("LabelTipoActividad"));
    etiquetaActividad->hide();
    m_tipoActividad = new QComboBox(panel);
    m_tipoActividad->setObjectName(QStringLiteral("TipoActividad"));
    m_tipoActividad->addItem(QStringLiteral("Industrial"), 0);
    m_tipoActividad->addItem(QStringLiteral("Comercial o Servicios"), 1);
    m_tipoActividad->setCurrentIndex(0);
    m_tipoActividad->setGeometry(twipsRect(0, 1710, 2400, 330));
    m_tipoActividad->hide();
    // Connected last, because adding the first item and choosing index 0 change the current index
    // as well. The signal also fires for changes made by code, which is why alMoverEmpresa raises
    // m_cargandoActividad around its own.
    connect(m_tipoActividad, &QComboBox::currentIndexChanged, this, &Empresas1::TipoActividad_Click);

    etiqueta(QStringLiteral("Observaciones de la Empresa"), twipsRect(4650, 0, 5100, 255));
    m_observaciones = new QPlainTextEdit(panel);
    m_observaciones->setObjectName(QStringLiteral("Observaciones"));
    m_observaciones->setGeometry(twipsRect(4650, 270, 5100, 1680));
    // A hidden box on the same field as the visible notes. Its textChanged drives texto_Change,
    // which looks at nothing but whether the text is empty, so it does not matter that a line edit
    // is unfit for several lines.
    m_texto = new QLineEdit(this);
    m_texto->setObjectName(QStringLiteral("texto"));
    m_texto->hide();

    // The bindings are kept in m_enlaces because a cancelled edit has to refresh every box, the
    // hidden one included.
    m_enlaces << new data::FieldBinding(m_nombre, &m_empresas, QStringLiteral("nombre"), this)
              << new data::FieldBinding(m_dni, &m_empresas, QStringLiteral("nif"), this)
              << new data::FieldBinding(m_observaciones, &m_empresas, QStringLiteral("observaciones"), this)
              << new data::FieldBinding(m_texto, &m_empresas, QStringLiteral("observaciones"), this);
    connect(m_texto, &QLineEdit::textChanged, this, &Empresas1::texto_Change);

    // Field colours, and the save when a box is left.
    for (QWidget *caja : { static_cast<QWidget *>(m_nombre), static_cast<QWidget *>(m_dni),
                           static_cast<QWidget *>(m_observaciones) })
        caja->installEventFilter(this);
    // These are the colours of a box without focus. eventFilter sets the same values again on
    // FocusOut, so a change here has to be made there too.
    common::ColorearControl(m_nombre, 0xFFFFFF, 0);
    common::ColorearControl(m_dni, 0xFFFFFF, 0);
    common::ColorearControl(m_observaciones, 0xC0FFFF, 0);
}

void Empresas1::cargarImagenes()
{
    const QString &carpeta = m_contexto.programa().LocalPath;
    m_fondo = imagenInstalada(carpeta, FondoVentana);
    const QPixmap pic3 = imagenInstalada(carpeta, FondoModelos);
    if (!pic3.isNull()) {
        // The label is created after the panel and would lie on top of it, hence the lower() at
        // the end. The banner further down needs the same for the option buttons.
        auto *fondo = new QLabel(m_picture3);
        fondo->setObjectName(QStringLiteral("Picture3_fondo"));
        fondo->setPixmap(pic3);
        fondo->setScaledContents(true);
        fondo->setGeometry(0, 0, m_picture3->width(), m_picture3->height());
        fondo->lower();
    }
    const QPixmap banner = imagenInstalada(carpeta, Banner);
    if (!banner.isNull()) {
        auto *rotulo = new QLabel(m_opciones);
        rotulo->setObjectName(QStringLiteral("Banner"));
        rotulo->setPixmap(banner);
        rotulo->setScaledContents(true);
        rotulo->setGeometry(0, 0, m_opciones->width(), m_opciones->height());
        rotulo->lower();
    }
    const QPixmap normal(m_contexto.helpIcon());
    for (QLabel *icono : std::as_const(m_ayuda))
        icono->setPixmap(normal);

    // halvex: the option buttons' pictures, when the bundle is installed.
    if (esHalvex() && !carpeta.isEmpty()
        && QFileInfo(common::joinPath(carpeta, QStringLiteral("dllrecursos.rcc"))).isFile()) {
        for (auto *boton : m_opciones->findChildren<imagebutton::XelBoton2 *>()) {
            // The place is noted before the picture is loaded. Just the corner is put back
            // afterwards, so the button keeps whatever size it has by then.
            const QRect sitio = boton->geometry();
            boton->CargarRecursos(common::joinPath(carpeta, Recursos.toString()), false,
                                  QStringLiteral("og-104"));
            boton->BotonNormal();
            boton->move(sitio.topLeft());
        }
    }
}

void Empresas1::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_fondo.isNull())
        return;
    QPainter p(this);
    // Drawn at its own size from the top left corner, not stretched like the other two
    // backgrounds. Areas it does not reach stay white from the palette set in construir.
    p.drawPixmap(0, 0, m_fondo);
}

// --- Import at load (quintara) ----------------------------------------------------------

void Empresas1::importarPendientes()
{
    // This runs from the constructor, before ConectarDatos first reads the list, so anything
    // written to the companies table is already in that first read.
    if (m_contexto.program() != common::ProgramId::Quintara)
        return;
    common::CVariablesEntorno &ajustes = m_contexto.variablesEntorno();
    if (!HayDatosPendientes(ajustes))
        return;
    QString error;
    bool ok = false;
    {
        // The inner block ends the wait notice before any message box opens, so the two are not on
        // screen together.
        common::PleaseWaitScope espera(this);
        ok = ImportarDatosPendientes(ajustes, m_conexion, &error);
    }
    if (!ok)
        common::msgBox(QStringLiteral("No se han podido importar los datos pendientes: ") + error
                           + QStringLiteral(". No se ha importado ningún dato."),
                       common::vbExclamation);
}

// --- Reading the company list -----------------------------------------------------------

void Empresas1::ConectarDatos(const QString &tabla, const QString &ordenar)
{
    // A trial query comes first, so that a dead link or a missing table is reported before the
    // filters and the list are touched. Its block releases the statement before the real query is
    // opened.
    QSqlDatabase db = m_conexion.ConexionPersistente();
    {
        QSqlQuery prueba(db);
        if (!db.isOpen() || !prueba.exec(QStringLiteral("SELECT * FROM empresas"))) {
            revisarFallo(db, prueba.lastError(), QStringLiteral("Empresas1"));
            return;
        }
    }
    // Any other table name is ignored, though the connection has been tested by then.
    if (tabla.toLower() != u"empresas")
        return;
    // The window object outlives its closing, so the flags of the last one are still raised. Left
    // so, Vermodelos_Click would stop after one step and perderConexion would return without doing
    // anything.
    m_cerrando = false;
    m_conexionPerdida = false;

    // The order is a field of the list, never text put into the query.
    static const QRegularExpression orden(QStringLiteral("^\\s*order\\s+by\\s+(\\w+)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // "ORDER BY IdEmpresa" gives idempresa. "order by nombre desc" does not match because of the
    // extra word, and falls back to nombre, as does any field other than idempresa.
    const QRegularExpressionMatch m = orden.match(ordenar);
    const QString campo = m.hasMatch() ? m.captured(1).toLower() : QString();
    m_empresas.setProperty("orden", campo == u"idempresa" ? campo : QStringLiteral("nombre"));
    // Each opening lists every company.
    vaciarFiltros();
    // On failure the user has been told already, and the window is neither centred nor given
    // focus.
    if (!leerEmpresas())
        return;
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    if (!esHalvex())
        m_panel->prepararListas();
    if (!m_empresas.hasCurrentRow()) {
        common::msgBox(TextoSinEmpresas.toString(), common::vbInformation);
        m_panel->mostrarSolapa(false);
    }
    m_lista->setFocus(Qt::OtherFocusReason);
}

// Gives field and trimmed text for each cell in use, so a cell holding just spaces does not
// filter. The text travels apart from the field name, and leerEmpresas opens the query with
// separate bound values.
QList<QPair<QString, QString>> Empresas1::filtros() const
{
    QList<QPair<QString, QString>> r;
    for (int i = 0; i < m_filtros.size(); ++i) {
        if (!kColumnas[i].filtra)
            continue;
        const QString texto = m_filtros[i]->text().trimmed();
        if (!texto.isEmpty())
            r.append({ QString::fromLatin1(kColumnas[i].campo), texto });
    }
    return r;
}

void Empresas1::vaciarFiltros()
{
    for (QLineEdit *celda : std::as_const(m_filtros))
        celda->clear();
}

// Opens the list for the present filters and returns whether the new rows are in place. When the
// new query is refused by a working connection, the earlier list is opened again. With `avisar`
// false just the message about a query that could not be built is withheld; database failures are
// still shown.
bool Empresas1::leerEmpresas(bool avisar)
{
    QSqlDatabase db = m_conexion.ConexionPersistente();
    if (!db.isOpen()) {
        revisarFallo(db, db.lastError(), QStringLiteral("Empresas1"));
        return false;
    }
    QString error;
    const std::optional<ConsultaSql> consulta = consultaEmpresas(db, filtros(), &error);
    if (!consulta) {
        if (avisar)
            common::msgBox(QStringLiteral("Empresas1:\n") + error, common::vbOKOnly);
        return false;
    }
    // The old statement and its values are copied before open() replaces them. An empty text means
    // there was no list to go back to.
    const QString antes = m_empresas.isOpen() ? m_empresas.sql() : QString();
    const QVariantList valoresAntes = m_empresas.binds();
    if (!m_empresas.open(db, consulta->sql, consulta->valores)) {
        const QSqlError fallo = m_empresas.lastError();
        // With the link gone the window is already closing, so reopening the earlier list is not
        // tried.
        if (revisarFallo(db, fallo, QStringLiteral("Empresas1")))
            return false;
        // The previous list stays.
        if (!antes.isEmpty() && m_empresas.open(db, antes, valoresAntes))
            m_empresas.setSort(m_empresas.property("orden").toString());
        return false;
    }
    // Engines order text differently: the Spanish order of the rows held.
    m_empresas.setSort(m_empresas.property("orden").toString().isEmpty()
                           ? QStringLiteral("nombre")
                           : m_empresas.property("orden").toString());
    // After the sort, so that the current row is the first one as shown. The move also brings in
    // that company's models through alMoverEmpresa.
    m_empresas.moveFirst();
    return true;
}

void Empresas1::filtro_Change()
{
    // The signal comes from the cell being typed in, so the focused widget is that cell. Its caret
    // is noted because the read moves the current row and may take the focus with it.
    QWidget *celda = focusWidget();
    auto *edicion = qobject_cast<QLineEdit *>(celda);
    const int caret = edicion ? edicion->cursorPosition() : -1;
    // A pending edit is saved before the rows are replaced. If that fails the list is not read
    // again, although the cell keeps the text just typed.
    if (!guardarEmpresa())
        return;
    leerEmpresas();
    // Typing goes on in the cell.
    if (edicion) {
        edicion->setFocus(Qt::OtherFocusReason);
        edicion->setCursorPosition(caret);
    }
}

// Returns true when the link is lost, in which case the window has been told to close and the
// caller should leave quietly. Any other failure is shown here and gives false, so the caller can
// still recover.
bool Empresas1::revisarFallo(const QSqlDatabase &db, const QSqlError &error, const QString &fuente)
{
    const data::FalloSql fallo = data::clasificarFalloSql(db, error);
    if (fallo == data::FalloSql::ConexionPerdida || fallo == data::FalloSql::ConexionFallida) {
        perderConexion();
        return true;
    }
    common::msgBox(fuente + QStringLiteral(":\n") + error.text(), common::vbCritical);
    return false;
}

void Empresas1::perderConexion()
{
    // Several roads lead here: the panel's signal, a failed read and a failed save. The first one
    // wins, so the main window is told once for each opening.
    if (m_conexionPerdida)
        return;
    // Raised before close(), because closeEvent reads it to skip saving through a connection that
    // no longer works.
    m_conexionPerdida = true;
    m_cerrando = true;
    close();
    m_principal.Miconexion_ErrorConexion(ErrorConexion.toString());
}

// --- Company row change -------------------------------------------------------------------

void Empresas1::antesDeMover()
{
    m_moviendo = true;
}

void Empresas1::alMoverEmpresa()
{
    // Lowered before the early return, or a reset that leaves no current row would keep
    // texto_Change switched off.
    m_moviendo = false;
    if (!m_empresas.hasCurrentRow() || m_creando)
        return;
    // halvex keeps its own guard while the handler runs.
    Marca guarda(m_creando);
    m_panel->mostrarSolapa(true);
    m_panel->CargarModelos();
    // Reading the field may throw. The models are loaded by then, and the combo simply keeps its
    // earlier choice.
    try {
        const QVariant tipo = m_empresas.value(u"TipoActividad");
        Marca cargando(m_cargandoActividad);
        // Only a stored 1 selects the second entry; null, 0 and any other number, such as 2, show
        // the first. The raised flag keeps TipoActividad_Click from writing this back as if the
        // user had chosen it.
        m_tipoActividad->setCurrentIndex(esVerdadero(tipo) && tipo.toInt() == 1 ? 1 : 0);
    } catch (...) { }
}

void Empresas1::TipoActividad_Click(int indice)
{
    if (m_cargandoActividad || !m_empresas.hasCurrentRow())
        return;
    if (!comprobarUsuario())
        return;
    try {
        m_empresas.setValue(u"TipoActividad", indice);
    } catch (...) {
        return;
    }
    // A failed save has said so and shows the stored row again.
    static_cast<void>(guardarEmpresa());
}

void Empresas1::texto_Change()
{
    // Loading a row changes the text too, and writing the flag then would open an edit on a
    // company nobody touched. Without a user the write would add to an edit that is about to be
    // refused.
    if (esHalvex() || m_moviendo || !m_empresas.hasCurrentRow() || !hayUsuario())
        return;
    try {
        const bool hayNotas = !m_texto->text().isEmpty();
        const QVariant actual = m_empresas.value(u"observacion");
        // The flag is written when its truth changes or it is null. The first character typed
        // turns 0 into -1, the next ones write nothing, and clearing the box writes 0. A stored 1
        // with notes is left as it is.
        if (esVerdadero(actual) != hayNotas || common::isNullValue(actual))
            m_empresas.setValue(u"observacion", hayNotas ? -1 : 0);
    } catch (...) { }
}

void Empresas1::rechazarEdicion()
{
    m_rechazoPendiente = false;
    // guardarEmpresa may have refused the same edit before the timer fired, for instance when the
    // box lost focus. Nothing is pending then, and the user does not get the message twice.
    if (m_empresas.editMode() == data::Recordset::EditMode::None)
        return;
    // Cancelled before the refresh, so that the boxes read the stored values and not the refused
    // ones.
    m_empresas.cancelUpdate();
    for (data::FieldBinding *enlace : std::as_const(m_enlaces))
        enlace->refresh();
    common::msgBox(TextoSinUsuario.toString(), common::vbExclamation);
}

// Writes the pending edit, if there is one. True means the row can be left, also when nothing was
// pending; false means the edit has been dropped and the user told, so callers add no message of
// their own.
bool Empresas1::guardarEmpresa()
{
    if (m_empresas.editMode() == data::Recordset::EditMode::None)
        return true;
    if (!hayUsuario()) {
        m_rechazoPendiente = false;
        m_empresas.cancelUpdate();
        for (data::FieldBinding *enlace : std::as_const(m_enlaces))
            enlace->refresh();
        common::msgBox(TextoSinUsuario.toString(), common::vbExclamation);
        return false;
    }
    if (m_empresas.update())
        return true;
    // The error and its text are taken before cancelUpdate, which could replace them.
    const QSqlError fallo = m_empresas.lastError();
    const QString descripcion
        = m_empresas.lastErrorText().isEmpty() ? fallo.text() : m_empresas.lastErrorText();
    QVariant clave;
    // The key is read while the failed row is still current. If that throws, it stays invalid and
    // releerEmpresa goes to the first company.
    try {
        clave = m_empresas.value(u"idempresa");
    } catch (...) { }
    m_empresas.cancelUpdate();
    // A lost link skips both the save message and the new read, which could not succeed;
    // perderConexion does the telling.
    if (data::clasificarFalloSql(m_empresas.database(), fallo) == data::FalloSql::ConexionPerdida) {
        perderConexion();
        return false;
    }
    common::msgBox(QStringLiteral("Error al guardar la empresa: ") + descripcion, common::vbCritical);
    releerEmpresa(clave);
    return false;
}

void Empresas1::releerEmpresa(const QVariant &clave)
{
    if (!m_empresas.requery())
        return;
    // The new read loses the position, so the company is looked up by its key. With no key, or
    // when the company is no longer in the list, the first row becomes current.
    if (!common::isNullValue(clave) && clave.isValid())
        m_empresas.find(data::Recordset::fieldEquals(QStringLiteral("idempresa"), clave));
    if (!m_empresas.hasCurrentRow())
        m_empresas.moveFirst();
}

// --- Search ---------------------------------------------------------------------------------

void Empresas1::Buscar_Click()
{
    // One search window at a time: a second request brings the open one forward. Its Descargado
    // clears the pointer, so the next request after closing builds a new one.
    if (m_buscarEmpresa) {
        m_buscarEmpresa->raise();
        m_buscarEmpresa->activateWindow();
        return;
    }
    m_buscarEmpresa = new common::BuscarEmpresaFRM(this);
    connect(m_buscarEmpresa, &common::BuscarEmpresaFRM::BuscarEmpresa, this,
            &Empresas1::BuscarEmpresa_BuscarEmpresa);
    connect(m_buscarEmpresa, &common::BuscarEmpresaFRM::Descargado, this,
            [this] { m_buscarEmpresa = nullptr; });
    m_buscarEmpresa->show();
}

void Empresas1::BuscarEmpresa_BuscarEmpresa(const QString &texto)
{
    // Pending edits are saved before the search moves to another row. A failed save stops the
    // search, leaving its message as the last word.
    if (!m_empresas.isOpen() || !guardarEmpresa())
        return;
    m_empresas.moveFirst();
    // A plain prefix of the name: quotes and wildcards are characters.
    if (m_empresas.find(data::Recordset::fieldBeginsWith(QStringLiteral("nombre"), texto)))
        return;
    common::msgBox(QStringLiteral("No se han encontrado empresas que comiencen por '") + texto + u'\'',
                   common::vbExclamation);
    // A search without a match ends on the first company, not on the one that was current before
    // it.
    m_empresas.moveFirst();
}

// --- Option bar, animation, help ---------------------------------------------------------------

void Empresas1::OpcionesGenerales_FSCommand(const QString &command, const QString &args)
{
    Q_UNUSED(args);
    // Buttons and shortcuts all arrive here with their word from kOpciones. A word that matches
    // none of the branches does nothing.
    const QString palabra = command.toLower();
    if (palabra == u"añadir")
        añadir_Click();
    else if (palabra == u"eliminar")
        Eliminar_Click();
    else if (palabra == u"buscar")
        Buscar_Click();
    else if (palabra == u"vermodelos")
        Vermodelos_Click();
    else if (palabra == u"analizar" && !esHalvex())
        Reindexar_Click();
}

void Empresas1::Reindexar_Click()
{
    if (!comprobarUsuario())
        return;
    // The window is modal and lives on the stack, so exec() returns before it is destroyed and the
    // command ends with it.
    data::LimpiarModelos ventana(m_conexion, this);
    ventana.exec();
}

void Empresas1::aplicarAlto()
{
    setFixedHeight(twipsToWholePixels(m_altoTwips));
}

void Empresas1::Vermodelos_Click()
{
    // Centring runs pending events inside the loop below, so a second click can arrive in the
    // middle of the animation. It is dropped, as two loops would pull the height in opposite
    // directions.
    if (m_animando)
        return;
    Marca guarda(m_animando);
    // The direction comes from the present height and not from a stored state, so the caption and
    // the movement cannot disagree.
    const bool crecer = m_altoTwips < AltoOcultoTwips;
    m_vermodelos->setText(crecer ? QStringLiteral("Ocultar Modelos y Análisis")
                                 : QStringLiteral("Ver Modelos y Análisis"));
    int paso = 0;
    QPointer<Empresas1> yo(this);
    for (;;) {
        // The step itself grows, so the movement speeds up. With a step of 10 the height changes
        // by 10, 20 and 30 in the first three turns, 60 in all. Overshooting is cut to the limit,
        // which also ends the loop.
        paso += PasoAnimacionTwips;
        bool fin = false;
        if (crecer) {
            m_altoTwips += paso;
            if (m_altoTwips > AltoMaximoTwips) {
                m_altoTwips = AltoMaximoTwips;
                fin = true;
            }
        } else {
            m_altoTwips -= paso;
            if (m_altoTwips < AltoMinimoTwips) {
                m_altoTwips = AltoMinimoTwips;
                fin = true;
            }
        }
        aplicarAlto();
        // Centring lets pending events run; the window may close meanwhile.
        common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
        // The pointer is tested first: if the window was destroyed during the events, reading
        // m_cerrando would touch freed memory.
        if (!yo || fin || m_cerrando)
            return;
    }
}

void Empresas1::mostrarAyuda(int indice)
{
    mostrarMarcaAyuda(m_contexto, m_ayuda, indice, objectName());
}

bool Empresas1::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < m_ayuda.size(); ++i) {
        if (watched == m_ayuda[i] && event->type() == QEvent::Enter)
            mostrarAyuda(i);
    }
    // The save hangs on the loss of focus, so there is no save button. Qt also sends FocusOut when
    // the window is deactivated, so switching to another window writes a pending edit too.
    if (watched == m_nombre || watched == m_dni) {
        if (event->type() == QEvent::FocusIn)
            common::ColorearControl(static_cast<QWidget *>(watched), 0xFF0000, 0xFFFFFF);
        else if (event->type() == QEvent::FocusOut) {
            common::ColorearControl(static_cast<QWidget *>(watched), 0xFFFFFF, 0);
            // Leaving the box depends on nothing; a failed save has said so.
            static_cast<void>(guardarEmpresa());
        }
    } else if (watched == m_observaciones) {
        if (event->type() == QEvent::FocusIn)
            common::ColorearControl(m_observaciones, 0x00FFFF, 0);
        else if (event->type() == QEvent::FocusOut) {
            common::ColorearControl(m_observaciones, 0xC0FFFF, 0);
            static_cast<void>(guardarEmpresa());
        }
    }
    // The event is passed on after the extra work, so the boxes still handle their own focus and
    // typing.
    return QWidget::eventFilter(watched, event);
}

void Empresas1::closeEvent(QCloseEvent *event)
{
    // The road of a report under way runs on this window's objects: it is
    // left through its own exits, not by closing the window under it.
    if (m_generando && !m_esperandoErrores) {
        common::msgBox(TextoGenerando.toString(), common::vbInformation);
        event->ignore();
        return;
    }
    // The open report goes with this window: its unsaved edits are asked
    // about first.
    if (m_analisis && !m_analisis->confirmarCierre()) {
        // Asked before anything is saved, so a close the user takes back leaves pending company
        // edits as they were.
        event->ignore();
        return;
    }
    // Pending edits are written as a move would write them. A refused save
    // has said so and put the stored row back, so nothing typed is left to
    // keep; a lost link closes through perderConexion.
    if (!m_conexionPerdida) {
        static_cast<void>(guardarEmpresa());
        // The panel has its own pending row, the model's, which guardarEmpresa does not cover. The
        // results are dropped because neither save may hold the window open.
        if (m_panel)
            static_cast<void>(m_panel->guardarPendiente());
    }
    // Raised once no question can stop the close any more, so a refused one does not leave the
    // window marked as closing. An animation loop still running ends on this flag.
    m_cerrando = true;
    if (m_buscarEmpresa)
        m_buscarEmpresa->close();
    QWidget::closeEvent(event);
}

std::unique_ptr<shell::VentanaEmpresas> crearVentanaEmpresas(shell::Form1 &principal,
                                                             VentanasModelo *ventanas)
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    // Without a connection there is no window, and the caller has to be ready for a null result.
    // The connection is passed by reference and has to outlive the window.
    data::OConexionBasedatos *conexion = principal.Miconexion();
    if (!conexion)
        return nullptr;
    return std::make_unique<Empresas1>(principal, contexto, *conexion, contexto.variablesInformes, ventanas);
}

} // namespace workspace
