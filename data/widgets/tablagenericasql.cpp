/*
 * Runs a floating tool window that lists the rows of one table or query, so that the user can
 * find, add, change, annotate, delete or pick a row. Inicializar has to come first: it settles the
 * connection, opens the recordset and lays the view's columns over the model. From then on the
 * recordset's current row is the shared state, which the grid, the filter bar, the note box and
 * the buttons read or move. The model's update flag separates browsing from editing and decides
 * what the keys do. The opener takes part through signals, some of which pass a cancel flag by
 * reference and are read back at once.
 */
#include "data/widgets/tablagenericasql.h"

#include "common/inifile.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/rejillaregistros.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>
#include <exception>

namespace data {

namespace {

// Values of the Visual Basic message box. An icon and a button set are joined with a bitwise or,
// so vbQuestion | vbYesNo is 36.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbYesNo = 4;

// Twips to pixels at 96 dpi, 15 to the pixel. The division drops the remainder: 8490 gives 566,
// and anything under 15 gives 0.
int px(int twips)
{
    return twips / 15;
}

QRect twips(int x, int y, int w, int h)
{
    return QRect(px(x), px(y), px(w), px(h));
}

// A VbError holds its text as a QString; for other exceptions what() is read as UTF-8.
QString descripcion(const std::exception &e)
{
    if (const auto *vb = dynamic_cast<const common::VbError *>(&e))
        return vb->description();
    return QString::fromUtf8(e.what());
}

// May be null when the program has no main database; callers test it before use.
OConexionBasedatos *conexionPrincipal()
{
    return common::ProgramContext::current().Miconexion;
}

} // namespace

// Reads one section of a layout file, one column for each entry, with the value split as
// title|width|visible|order. For example "Nombre|3000|1|2" is a visible column titled Nombre, 3000
// twips wide, with order 2.
QList<ColumnaVista> leerVista(const QString &fichero, const QString &vista)
{
    QList<ColumnaVista> columnas;
    // An empty list is a valid answer, not an error: aplicarVista then shows every column the
    // model has.
    if (fichero.isEmpty() || vista.isEmpty() || !QFile::exists(fichero))
        return columnas;
    const common::IniFile ini(fichero);
    int leidas = 0;
    for (const auto &[campo, valor] : ini.section(vista)) {
        const QStringList partes = valor.split(u'|');
        ColumnaVista c;
        c.campo = campo.trimmed();
        c.titulo = partes.value(0, c.campo);
        c.ancho = partes.value(1).toInt();
        // Only an explicit 0 hides a column; a missing or empty part leaves it visible.
        c.visible = partes.value(2, QStringLiteral("1")).trimmed() != QStringLiteral("0");
        bool ok = false;
        // Without a usable number the column takes its reading position, counted from 0, as its
        // order.
        c.orden = partes.value(3).toInt(&ok);
        if (!ok)
            c.orden = leidas;
        ++leidas;
        columnas << c;
    }
    // Stable, so equal orders keep their reading order. Three entries with order 2, none and 1 get
    // 2, 1 and 1, and end up as second, third, first.
    std::stable_sort(columnas.begin(), columnas.end(),
                     [](const ColumnaVista &a, const ColumnaVista &b) { return a.orden < b.orden; });
    return columnas;
}

// Only builds the path; leerVista copes with a file that does not exist.
QString ficheroVistasTablaGenerica()
{
    return common::ProgramContext::current().programa().LocalPath
        + QStringLiteral("/datoslocales/vistas/tablagenerica.layout.ini");
}

// Builds the controls by hand at fixed twip positions and wires them. No data is opened here, so
// the grid has nothing to show until Inicializar runs. Child widgets and objects belong to their
// Qt parents and are freed with them.
TablaGenericaSQL::TablaGenericaSQL(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TablaGenericaSQL"));
    setFixedSize(px(8490), px(6150));

    m_data1 = new Recordset(this);
    m_data1->setObjectName(QStringLiteral("Data1"));
    m_modelo = new RecordsetModel(*common::messages(), this);
    m_modelo->setObjectName(QStringLiteral("Lista"));
    m_modelo->setRecordset(m_data1);

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(twips(675, 420, 7665, 3240));
    m_frame1->setAutoFillBackground(true);
    QPalette blanco = m_frame1->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    m_frame1->setPalette(blanco);

    // The grid's filter bar: one line over the grid for its current column.
    m_filtro = new QLineEdit(m_frame1);
    m_filtro->setObjectName(QStringLiteral("BarraFiltro"));
    m_filtro->setGeometry(twips(15, 0, 7635, 300));
    m_filtro->setPlaceholderText(QStringLiteral("Filtro"));

    m_lista = new RejillaRegistros(m_frame1);
    m_lista->setObjectName(QStringLiteral("Lista"));
    m_lista->setGeometry(twips(15, 300, 7635, 2430));
    // setModel gives the view a new selection model, so followSelection and the currentChanged
    // connection below must come after it.
    m_lista->setModel(m_modelo);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->verticalHeader()->setDefaultSectionSize(px(255));
    m_modelo->followSelection(m_lista->selectionModel());
    // The filter bar searches the column last current, also after a text
    // that matched nothing left the grid without a current cell.
    connect(m_lista->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &actual) {
                if (actual.isValid())
                    m_columnaFiltro = actual.column();
            });
    // The window sees the grid's keys before the grid does; eventFilter turns some of them into
    // commands.
    m_lista->installEventFilter(this);

    // The buttons are children of the window, not of Frame1, although they lie over its lower
    // strip: the frame spans 420 to 3660 twips and the buttons start at 3210. Being created later,
    // they stack above it.
    auto boton = [this](const QString &nombre, const QString &texto, QRect geometria, const QString &ayuda) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        b->setGeometry(geometria);
        b->setToolTip(ayuda);
        b->setAutoDefault(false);
        return b;
    };
    m_ayuda = boton(QStringLiteral("Ayuda"), QStringLiteral("Ayuda"), twips(1230, 3210, 1350, 375),
                    QStringLiteral("Muestra ayuda sobre el elemento seleccionado"));
    m_eliminar = boton(QStringLiteral("Eliminar"), QStringLiteral("Eliminar"), twips(2610, 3210, 1395, 375),
                       QString());
    m_editar = boton(
        QStringLiteral("Editarb"), QStringLiteral("Modificar"), twips(4410, 3210, 1200, 390),
        QStringLiteral("Permite modificar los conceptos de la lista, por defecto, los elementos de la "
                       "lista no pueden ser modificados, pulsando este botón podrá modificarlos."));
    m_anadir = boton(QStringLiteral("añadir(1)"), QStringLiteral("Añadir"), twips(5655, 3210, 1185, 375),
                     QStringLiteral("Añade un nuevo concepto a la lista"));
    // Stays hidden until Inicializar is told to offer it. Anadir tests this state, so it also
    // governs the "+" key.
    m_anadir->setVisible(false);
    m_seleccionar
        = boton(QStringLiteral("Seleccionar"), QStringLiteral("Seleccionar"), twips(6885, 3210, 1350, 375),
                QStringLiteral("Envía el concepto que está seleccionado (también pulsando Enter sobre el "
                               "concepto en la tabla)"));

    m_frame25 = new QGroupBox(QStringLiteral("Observaciones"), this);
    m_frame25->setObjectName(QStringLiteral("Frame25"));
    m_frame25->setGeometry(twips(705, 3720, 7665, 1575));
    m_frame25->setAutoFillBackground(true);
    m_frame25->setPalette(blanco);
    m_texto = new QTextEdit(m_frame25);
    m_texto->setObjectName(QStringLiteral("texto"));
    m_texto->setGeometry(twips(90, 195, 7455, 1290));
    // The note is stored with toPlainText, so formatting would be lost on saving.
    m_texto->setAcceptRichText(false);
    m_texto->installEventFilter(this);

    m_label7 = new QLabel(this);
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_label7->setGeometry(twips(705, 5370, 7650, 630));
    m_label7->setAlignment(Qt::AlignCenter);
    m_label7->setWordWrap(true);
    m_label7->setFrameShape(QFrame::Box);
    QFont letra = m_label7->font();
    letra.setPointSizeF(7.5);
    m_label7->setFont(letra);
    m_label7->setText(QStringLiteral(
        "Desplácese sobre la lista con los cursores del teclado y pulse Enter para seleccionar un "
        "término. Si lo prefiere, puede seleccionar un término pulsando sobre el botón "
        "'Seleccionar'. Cuando termine de seleccionar todos los elementos deseados, pulse la tecla "
        "'escape' para salir."));

    connect(m_seleccionar, &QPushButton::clicked, this, &TablaGenericaSQL::Seleccionar);
    connect(m_anadir, &QPushButton::clicked, this, &TablaGenericaSQL::Anadir);
    connect(m_eliminar, &QPushButton::clicked, this, &TablaGenericaSQL::Eliminar);
    connect(m_editar, &QPushButton::clicked, this, &TablaGenericaSQL::Editar);
    connect(m_ayuda, &QPushButton::clicked, this, [this] { Q_EMIT Ayuda(m_data1); });
    // textEdited fires only for the user's typing, so the clear() in Seleccionar does not start a
    // new search that would move the current row.
    connect(m_filtro, &QLineEdit::textEdited, this, &TablaGenericaSQL::filtrar);
    // The current row can change by a move or by a reset of the rows; the note box has to be
    // reloaded in both cases.
    connect(m_data1, &Recordset::moved, this, &TablaGenericaSQL::cargarObservacion);
    connect(m_data1, &Recordset::rowsReset, this, &TablaGenericaSQL::cargarObservacion);
    // The note goes into the current row at each change of the text. A value the recordset refuses
    // is dropped silently, so that typing is not interrupted by a message box.
    connect(m_texto, &QTextEdit::textChanged, this, [this] {
        // setPlainText also emits textChanged. Without the loading flag, showing a row's note
        // would write it back and mark the row as changed.
        if (m_cargandoTexto || !m_data1->hasCurrentRow() || !m_data1->hasField(u"observaciones"))
            return;
        try {
            m_data1->setValue(u"observaciones", m_texto->toPlainText());
        } catch (const std::exception &) { }
    });

    common::DefinicionesGenerales::CentrarAlMostrar(this);
    // Until Inicializar has looked at the columns, rows are taken to include system elements, the
    // stricter assumption for deleting.
    ContieneElementosSistema = true;
    CargarFondo();
}

TablaGenericaSQL::~TablaGenericaSQL()
{
    common::Xel::ProcesarEventos();
}

// The picture is optional: when it is absent or cannot be loaded, the normal palette stays. The
// two frames have their own white palette and do not take the picture.
void TablaGenericaSQL::CargarFondo()
{
    const QString ruta = common::ProgramContext::current().programa().LocalPath
        + QStringLiteral("/datoslocales/mask/tg/front.xel");
    QPixmap fondo;
    if (!QFile::exists(ruta) || !fondo.load(ruta))
        return;
    QPalette p = palette();
    p.setBrush(QPalette::Window, QBrush(fondo));
    setPalette(p);
    setAutoFillBackground(true);
}

// Resolves the name of an open Qt database connection; an empty CadenaConexion means the main
// database's. Control names other than data1, in any case, are ignored. On failure it tells the
// user and leaves m_conexion as it was.
void TablaGenericaSQL::ConectarControlDatos(const QString &nombre, const QString &CadenaConexion)
{
    if (nombre.toLower() != QStringLiteral("data1"))
        return;
    QString cadena = CadenaConexion;
    QString fallo;
    if (cadena.isEmpty()) {
        if (OConexionBasedatos *principal = conexionPrincipal())
            cadena = principal->CadenaConexion();
        else
            fallo = QStringLiteral("no hay base de datos principal");
    }
    // Checked here because QSqlDatabase::database gives an invalid object for an unknown name
    // instead of reporting it.
    if (fallo.isEmpty() && !QSqlDatabase::contains(cadena))
        fallo = QStringLiteral("la conexión '%1' no existe").arg(cadena);
    if (!fallo.isEmpty()) {
        common::msgBox(QStringLiteral("Error en conexión a datos: ") + nombre + QStringLiteral(": ") + fallo,
                       vbCritical);
        return;
    }
    m_conexion = cadena;
}

// The steps depend on each other: the view needs the opened recordset's fields, and the system
// check needs the view's columns. The first failure jumps to the handler, which shows one box and
// leaves the remaining settings unapplied; nothing is thrown to the caller.
void TablaGenericaSQL::Inicializar(const QString &tabla, const QString &FicheroVista, const QString &Vista,
                                   const QString &Titulo, bool BotonEliminar, bool BotonAnadir,
                                   bool BotonCerrar, const QString &CadenaConexion,
                                   const QVariantList &valores)
{
    try {
        ConectarControlDatos(QStringLiteral("data1"), CadenaConexion);
        // ConectarControlDatos returns no result, so an empty name is the sign that no connection
        // was found.
        if (m_conexion.isEmpty())
            throw common::VbError(
                3709, QStringLiteral("La conexión no se puede usar para realizar esta operación."));
        const QSqlDatabase db = QSqlDatabase::database(m_conexion);
        if (!m_data1->open(db, tabla, valores))
            throw common::VbError(-2147217900, m_data1->lastErrorText());
        aplicarVista(FicheroVista, Vista);
        m_eliminar->setEnabled(BotonEliminar);
        m_eliminar->setVisible(BotonEliminar);
        // The window starts in browsing mode; Editar and Anadir switch editing on.
        m_modelo->setAllowUpdate(false);
        m_anadir->setEnabled(BotonAnadir);
        m_anadir->setVisible(BotonAnadir);
        ContieneElementosSistema = VersicontieneElementosdeSistema();
        setWindowTitle(Titulo);
        // The parameter hides the member of the same name, hence this->.
        this->BotonCerrar = BotonCerrar;
    } catch (const std::exception &e) {
        common::msgBox(QStringLiteral("Error al inicializar TablaGenérica: ") + descripcion(e));
    }
}

// Goes through the view twice with the same test, first to choose the model's columns and then to
// dress them, so that both passes number the columns alike.
void TablaGenericaSQL::aplicarVista(const QString &fichero, const QString &vista)
{
    const QList<ColumnaVista> columnas = leerVista(fichero, vista);
    QStringList campos;
    for (const ColumnaVista &c : columnas)
        if (m_data1->hasField(c.campo))
            campos << c.campo;
    m_modelo->setColumns(campos);
    int columna = 0;
    for (const ColumnaVista &c : columnas) {
        // Fields the recordset lacks take no number. With a view of a, x, b and no field x, b
        // becomes column 1, as it is in the model.
        if (!m_data1->hasField(c.campo))
            continue;
        m_modelo->setCaption(columna, c.titulo);
        m_lista->setColumnHidden(columna, !c.visible);
        // A width of 0, which is also what a missing one reads as, keeps the grid's own width;
        // 3000 twips become 200 pixels.
        if (c.visible && c.ancho > 0)
            m_lista->setColumnWidth(columna, px(c.ancho));
        ++columna;
    }
    // Columns past those of the view are made visible, which also undoes hiding left by an earlier
    // view.
    for (int i = 0; i < m_modelo->columnCount(); ++i)
        if (i >= columna)
            m_lista->setColumnHidden(i, false);
}

// Looks at the model's columns, not at the recordset's fields. A column the view hides still
// counts, because hiding affects only the grid.
bool TablaGenericaSQL::VersicontieneElementosdeSistema() const
{
    for (int i = 0; i < m_modelo->columnCount(); ++i)
        if (m_modelo->columnField(i).toLower() == QStringLiteral("sistema"))
            return true;
    return false;
}

void TablaGenericaSQL::EnfocarBarradeFiltro()
{
    m_filtro->setFocus(Qt::OtherFocusReason);
}

void TablaGenericaSQL::Editar()
{
    // The opener can refuse by setting the flag. It is read right after the signal, so the slot
    // must run directly and not through a queued connection.
    bool cancel = false;
    Q_EMIT AntesEditar(cancel);
    if (!cancel)
        m_modelo->setAllowUpdate(true);
}

// An invalid index has column -1; the column last used then stands in.
int TablaGenericaSQL::columnaActual() const
{
    const int columna = m_lista->currentIndex().column();
    return columna >= 0 ? columna : m_columnaFiltro;
}

// Keeps the current row and changes only the column. With no current row it just gives the grid
// the focus.
void TablaGenericaSQL::irAColumna(int columna)
{
    if (m_modelo->columnCount() == 0)
        return;
    // Callers ask for column 2, the third; in a grid of two columns this goes to column 1.
    columna = std::min(columna, m_modelo->columnCount() - 1);
    const int fila = m_data1->currentRow();
    if (fila >= 0)
        m_lista->setCurrentIndex(m_modelo->index(fila, columna));
    m_lista->setFocus(Qt::OtherFocusReason);
}

// Hands the chosen row to the opener. The row is saved and the rows are queried again first, so
// the signals carry the stored data.
void TablaGenericaSQL::Seleccionar()
{
    try {
        if (!m_data1->hasCurrentRow()) {
            common::msgBox(QStringLiteral("No hay seleccionado ningún elemento de la lista."), vbInformation);
            return;
        }
        hide();
        common::Xel::ProcesarEventos();
        m_data1->update();
        // The key is taken before requery(), since find() needs it afterwards to return to the
        // same row. It is compared as a whole number, so a key set as 12.0 in Anadir is searched
        // as 12.
        const QVariant clave = QVariant::fromValue<qint64>(m_data1->value(0).toLongLong());
        m_data1->requery();
        const QString campo
            = m_modelo->columnField(0).isEmpty() ? m_data1->fieldName(0) : m_modelo->columnField(0);
        m_data1->find(Recordset::fieldEquals(campo, clave));
        // Sent even if the row was not found again; RegistroSeleccionado below is sent only with a
        // current row.
        Q_EMIT Seleccionado(m_data1);
        m_filtro->clear();
        if (m_data1->hasCurrentRow())
            Q_EMIT RegistroSeleccionado(m_data1);
        // With Solouno the window closes after one choice; otherwise it comes back for the next.
        if (Solouno) {
            close();
        } else {
            common::Xel::ProcesarEventos();
            show();
        }
    } catch (const std::exception &e) {
        common::msgBox(QStringLiteral("Error en Seleccionar_click: ") + descripcion(e));
    }
}

// Adds a row with a fresh key and leaves the grid in editing mode on it. The steps run from the
// opener's consent to the key, the new row, its first values and the opener's own values.
void TablaGenericaSQL::Anadir()
{
    // The "+" key calls this without going through the button, so a button that is not offered has
    // to block it here. isHidden tells the button's own state, whether or not the window is
    // showing.
    if (m_anadir->isHidden())
        return;
    try {
        bool cancel = false;
        Q_EMIT AntesAnadir(cancel);
        // Asked before DameKey, so a refused addition requests no key.
        if (cancel)
            return;
        OConexionBasedatos *principal = conexionPrincipal();
        const double clave = principal ? double(principal->DameKey()) : 0.0;
        // addNew reports failure by its result; the throw brings it to the same message box as the
        // other errors.
        if (!m_data1->addNew())
            throw common::VbError(3251, m_data1->lastErrorText());
        const QString campo
            = m_modelo->columnField(0).isEmpty() ? m_data1->fieldName(0) : m_modelo->columnField(0);
        m_data1->setValue(campo, clave);
        if (m_data1->hasField(u"observacion"))
            m_data1->setValue(u"observacion", false);
        // Sent once the key is in place, so the opener can fill in further fields and rely on it.
        Q_EMIT NuevoRegistro(m_data1);
        irAColumna(2);
        m_modelo->setAllowUpdate(true);
    } catch (const std::exception &e) {
        common::msgBox(QStringLiteral("Error en añadir_click: ") + descripcion(e), vbCritical);
    }
}

void TablaGenericaSQL::Eliminar()
{
    EliminarElemento();
    // Sounds after every attempt, including a refused one, because EliminarElemento returns no
    // outcome.
    common::beep();
}

// Four gates in order: a current row, the opener's consent, not a system element, and the user's
// Yes. The question comes last, so the user is not asked about a row that cannot go. Exceptions
// end the attempt without a message.
void TablaGenericaSQL::EliminarElemento()
{
    try {
        if (!m_data1->hasCurrentRow()) {
            common::msgBox(QStringLiteral("Debes seleccionar un elemento para poder borrarlo."),
                           vbExclamation);
            return;
        }
        bool cancel = false;
        Q_EMIT AntesEliminar(m_data1, cancel);
        if (cancel)
            return;
        // The flag is tested first, so the sistema field is read only when it is believed to
        // exist. A null there converts to 0 and does not block deletion.
        if (ContieneElementosSistema && m_data1->value(u"sistema").toInt() == 1) {
            common::msgBox(
                QStringLiteral("Elemento del sistema: no se puede eliminar; si lo desea, puede cambiarle el "
                               "nombre, pero no eliminarlo."),
                vbInformation);
            return;
        }
        if (common::msgBox(QStringLiteral("¿Eliminar elemento?"), vbQuestion | vbYesNo)
            == common::MessageAnswer::Yes)
            m_data1->remove();
    } catch (const std::exception &) { }
}

// Hides no rows: it moves the current row to the first one whose value in the column starts with
// the text.
void TablaGenericaSQL::filtrar(const QString &texto)
{
    // A prefix match on the rows held, folded as the text comparison folds.
    const int columna = columnaActual();
    const QString campo = m_modelo->columnField(columna);
    if (campo.isEmpty() || !m_data1->isOpen())
        return;
    const QString prefijo = common::foldCase(texto);
    // Each change of the text searches from the top, so shortening it can land on an earlier row.
    // An empty text goes to the first row with a value.
    m_data1->moveFirst();
    m_data1->find([campo, prefijo](const RecordView &fila) {
        const QVariant v = fila.value(campo);
        // Nulls match nothing, not even an empty text.
        if (common::isNullValue(v))
            return false;
        return common::foldCase(v.toString()).startsWith(prefijo);
    });
    if (!m_data1->hasCurrentRow())
        m_lista->setCurrentIndex(QModelIndex());
    else
        m_lista->setCurrentIndex(m_modelo->index(m_data1->currentRow(), columna));
    m_columnaFiltro = columna;
}

// Shows the current row's note, or an empty box when there is no row, no such field or a null. The
// flag stays up around setPlainText so that the textChanged handler does not take this for an
// edit.
void TablaGenericaSQL::cargarObservacion()
{
    m_cargandoTexto = true;
    QString texto;
    if (m_data1->hasCurrentRow() && m_data1->hasField(u"observaciones")) {
        const QVariant v = m_data1->value(u"observaciones");
        texto = common::isNullValue(v) ? QString() : v.toString();
    }
    m_texto->setPlainText(texto);
    m_cargandoTexto = false;
}

// Keeps the yes/no field observacion in step with whether the note box holds text; the text itself
// is in observaciones, written by the textChanged handler.
void TablaGenericaSQL::observacionEditada()
{
    if (m_tagTexto == QStringLiteral("Cancel"))
        return;
    try {
        if (!m_data1->hasCurrentRow() || !m_data1->hasField(u"observacion"))
            return;
        OConexionBasedatos *principal = conexionPrincipal();
        // Databases differ in how they store true; -1 is used when the main connection gives no
        // value.
        const QVariant cierto
            = principal && principal->ValorCierto.isValid() ? principal->ValorCierto : QVariant(-1);
        if (!m_texto->toPlainText().isEmpty()) {
            // Written only on a difference: with -1 as true, the first letter turns 0 into -1 and
            // later letters write nothing.
            if (m_data1->value(u"observacion").toInt() != cierto.toInt())
                m_data1->setValue(u"observacion", cierto);
        } else {
            m_data1->setValue(u"observacion", 0);
            m_cargandoTexto = true;
            m_texto->setPlainText(QString());
            m_cargandoTexto = false;
        }
    } catch (const std::exception &) { }
}

// Returning true keeps a key from the grid. While browsing, Escape closes, "+" adds, "-" deletes
// and other printable keys bring a hint; while editing, those keys pass on. Enter selects in both
// modes. Arrow keys carry no text, so they reach the grid.
bool TablaGenericaSQL::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_texto && event->type() == QEvent::KeyRelease) {
        observacionEditada();
    } else if (watched == m_lista && event->type() == QEvent::KeyPress && !m_lista->editando()) {
        // Keys an open cell editor let through (Enter) are the editor's.
        auto *tecla = static_cast<QKeyEvent *>(event);
        const int k = tecla->key();
        if (!m_modelo->allowUpdate()) {
            if (k == Qt::Key_Escape) {
                close();
                return true;
            }
            // Compares the typed text and not the key code, so the main keys and the numeric
            // keypad both work.
            if (tecla->text() == QStringLiteral("+")) {
                m_tagLista = QStringLiteral("Cancel");
                Anadir();
                m_tagLista.clear();
                return true;
            }
            if (tecla->text() == QStringLiteral("-")) {
                m_tagLista = QStringLiteral("Cancel");
                Eliminar();
                m_tagLista.clear();
                return true;
            }
        }
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            try {
                // A row whose first field is null has no key to find it by after the requery, so
                // Enter does nothing there, yet the key is still consumed.
                if (m_data1->hasCurrentRow() && !common::isNullValue(m_data1->value(0)))
                    Seleccionar();
            } catch (const std::exception &e) {
                common::msgBox(QStringLiteral("Error en Lista_KeyDown: ") + descripcion(e), vbCritical);
            }
            return true;
        }
        // Must follow the "+", "-" and Enter tests, or the two signs would bring the hint instead
        // of their action.
        if (!m_modelo->allowUpdate() && !tecla->text().isEmpty() && tecla->text().at(0).isPrint()) {
            common::msgBox(
                QStringLiteral("Para poder modificar un elemento de la lista, debe primero pulsar sobre "
                               "'Modificar'."),
                vbInformation);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Catches Escape when a child other than the grid, such as a button, leaves it unhandled. While
// editing it does not close the window.
void TablaGenericaSQL::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_modelo->allowUpdate()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TablaGenericaSQL::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The window can be closed and shown again, but Descargado is sent only at the first close.
    if (!m_descargado) {
        m_descargado = true;
        Q_EMIT Descargado();
    }
}

void TablaGenericaSQL::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ActivationChange also arrives when the window loses activation; the test limits the jump to
    // the third column to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        irAColumna(2);
}

} // namespace data
