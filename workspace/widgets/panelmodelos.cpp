/*
 * Shows the models of the current company and lets them be edited: a grid, a notes box and two
 * date boxes work on one recordset, m_modelos, whose aboutToMove and moved signals drive the
 * refresh. Edits go to the current row's buffer and guardarModelo writes them, provided a user is
 * signed in; adding, copying or deleting first commits the open cell editor and saves that row.
 * Halvex gets three step buttons instead of the grid, so code shared by both layouts tests for the
 * list's widgets. In the list layout prepararListas must fill the filter before CargarModelos can
 * open anything.
 */
#include "workspace/widgets/panelmodelos.h"

#include "common/copiadocumento.h"
#include "common/messageservice.h"
#include "common/nodisponible.h"
#include "common/paths.h"
#include "common/reportvariables.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/widgets/datebox.h"
#include "controls/imagebutton/xelboton2.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/sqlfailure.h"
#include "data/widgets/rejillaregistros.h"
#include "data/widgets/tablagenericasql.h"
#include "shell/arranque.h"
#include "shell/nuevaempresa.h"
#include "workspace/modelosdatos.h"
#include "workspace/periodomodelo.h"
#include "workspace/widgets/piezasventana.h"
#include "workspace/widgets/rangofechasfrm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace workspace {

namespace {

using common::msgBox;

const QString kSinUsuario
    = QStringLiteral("No hay ningún usuario conectado: no se ha modificado ningún dato.");
const QString kSinEmpresas = QStringLiteral(
    "No existen empresas definidas, pulse sobre añadir para crear una empresa sobre la que introducir "
    "modelos para poder generar informes.");
const QString kSinModelos = QStringLiteral("No existe una empresa creada, debe crearla primero");
const QString kEntreFechas = QStringLiteral("Entre Fechas");
// The period code for which Modelos_Movido shows the date boxes. ElegirTrimestre_Click tests the
// name in kEntreFechas instead, so the text displayText gives for code 6 has to match that name.
constexpr int kCodigoEntreFechas = 6;

// The grid's columns, in order.
enum Columna { ColEmpresa, ColObservacion, ColMetodo, ColPeriodo, ColAno };

// Turns a field into a date. Null gives an invalid QDate, so callers test isValid instead of
// testing for Null themselves.
QDate comoFecha(const QVariant &valor)
{
    if (common::isNullValue(valor))
        return {};
    // A date with a time keeps only its day; other values go through QVariant's conversion, which
    // yields an invalid date when it cannot convert.
    if (valor.metaType().id() == QMetaType::QDateTime)
        return valor.toDateTime().date();
    return valor.toDate();
}

// The notes flag's two pictures: a small sheet for a model with notes, none
// otherwise.
QPixmap imagenNotas(bool conNotas)
{
    // Both pictures have the same size and transparent ground, so rows with and without notes line
    // up.
    QPixmap imagen(14, 14);
    imagen.fill(Qt::transparent);
    if (conNotas) {
        QPainter p(&imagen);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(QColor(255, 255, 192));
        p.drawRect(2, 1, 9, 11);
        p.drawLine(4, 4, 9, 4);
        p.drawLine(4, 7, 9, 7);
        p.drawLine(4, 10, 7, 10);
    }
    return imagen;
}

// Tells a broken connection from an ordinary SQL error. Callers answer the first with the
// conexionPerdida signal and the second with a message box.
bool esCierreDeConexion(const QSqlDatabase &db, const QSqlError &error)
{
    const data::FalloSql fallo = data::clasificarFalloSql(db, error);
    return fallo == data::FalloSql::ConexionPerdida || fallo == data::FalloSql::ConexionFallida;
}

} // namespace

// The grid's model: the period through its names, the year alone, the notes
// flag as a picture; only the period and the year are edited, each through
// the panel's operation.
class PanelModelos::ModeloLista : public data::RecordsetModel
{
public:
    // The panel is the parent of the model and the receiver of its edits. The two pictures are
    // painted once here, since data is called for every cell drawn.
    ModeloLista(PanelModelos *panel)
        : data::RecordsetModel(panel)
        , m_panel(panel)
        , m_conNotas(imagenNotas(true))
        , m_sinNotas(imagenNotas(false))
    { }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == ColObservacion) {
            if (role == Qt::DecorationRole) {
                // The flag is read through EditRole because this column's display text is blanked
                // just below.
                const QVariant v = data::RecordsetModel::data(index, Qt::EditRole);
                // Null and 0 mean no notes. Texto2_Change stores -1 for a model with notes, so the
                // test is for anything but zero.
                return !common::isNullValue(v) && v.toInt() != 0 ? m_conNotas : m_sinNotas;
            }
            // An empty text keeps the flag's number from being drawn beside its picture.
            if (role == Qt::DisplayRole)
                return {};
        }
        if (index.column() == ColAno && role == Qt::DisplayRole) {
            // The field holds a whole date and only its year is shown: 2021-03-31 appears as 2021.
            // EditRole still gives the full value, and a Null date shows an empty cell.
            const QDate fecha = comoFecha(data::RecordsetModel::data(index, Qt::EditRole));
            return fecha.isValid() ? QVariant(fecha.toString(QStringLiteral("yyyy"))) : QVariant();
        }
        return data::RecordsetModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == ColPeriodo || index.column() == ColAno)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The panel's operations write to the recordset's current row and take no row number, so
        // an edit for another row has to be refused here.
        if (role != Qt::EditRole || !recordset() || index.row() != recordset()->currentRow())
            return false;
        if (index.column() == ColPeriodo) {
            // The result is true even if the panel keeps the old period, as it does when the range
            // dialog is cancelled: the panel shows the outcome itself. For the year the result
            // counts, because the delegate may open the editor again on false.
            m_panel->ElegirTrimestre_Click(value, displayText(ColPeriodo, value));
            return true;
        }
        if (index.column() == ColAno)
            return m_panel->CambiarAnoModelo(value.toInt());
        return false;
    }

private:
    PanelModelos *m_panel;
    QPixmap m_conNotas;
    QPixmap m_sinNotas;
};

// The period drop-down ElegirTrimestre over Trimestres and the year editor
// TDBDate1; the editor open is kept so that a pending edit can be committed.
class PanelModelos::DelegadoLista : public QStyledItemDelegate
{
public:
    // The periods recordset is borrowed and may still be closed here: it is read each time a
    // drop-down is created, after prepararListas has opened it.
    DelegadoLista(data::Recordset *trimestres, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_trimestres(trimestres)
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() == ColPeriodo) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("ElegirTrimestre"));
            // With the periods not open the combo stays empty; its current index is then -1 and
            // setModelData writes nothing.
            if (m_trimestres && m_trimestres->isOpen()) {
                for (int i = 0; i < m_trimestres->recordCount(); ++i) {
                    const int nombre = m_trimestres->fieldIndex(u"nombre");
                    const int valor = m_trimestres->fieldIndex(u"valor");
                    // The name is what the user sees; the code travels as item data and is what
                    // setModelData writes.
                    combo->addItem(m_trimestres->valueAt(i, nombre).toString(),
                                   m_trimestres->valueAt(i, valor));
                }
            }
            // createEditor is const, but the signals that commit and close the editor are not
            // const members, hence the cast.
            auto *self = const_cast<DelegadoLista *>(this);
            // A choice is written at once instead of waiting for the cell to lose the focus. The
            // signal also comes when the same item is chosen again, which ElegirTrimestre_Click
            // recognises as no change.
            connect(combo, &QComboBox::activated, self, [self, combo] {
                Q_EMIT self->commitData(combo);
                Q_EMIT self->closeEditor(combo);
            });
            m_editor = combo;
            return combo;
        }
        if (index.column() == ColAno) {
            auto *ano = new QLineEdit(parent);
            ano->setObjectName(QStringLiteral("TDBDate1"));
            // Up to five digits may be typed, so a year such as 20211 gets through to the range
            // check and its message. An empty box is allowed too; it reads as 0 and is refused
            // there.
            ano->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), ano));
            // Remembered so that confirmar can commit it later. The QPointer turns null by itself
            // when the view deletes the editor.
            m_editor = ano;
            return ano;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QVariant codigo = index.data(Qt::EditRole);
            for (int i = 0; i < combo->count(); ++i) {
                // The stored code is matched against the item data, not the text. Null, or a code
                // that is not in the list, leaves the combo's selection untouched.
                if (!common::isNullValue(codigo) && combo->itemData(i).toInt() == codigo.toInt())
                    combo->setCurrentIndex(i);
            }
            return;
        }
        if (auto *ano = qobject_cast<QLineEdit *>(editor)) {
            // A year refused comes back as typed, to be mended.
            ano->setText(m_anoRechazado ? *m_anoRechazado : index.data(Qt::DisplayRole).toString());
            // The refused text serves one reopening only; the next edit starts from the stored
            // year again.
            m_anoRechazado.reset();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // With nothing selected there is no code to write, so the model keeps its period.
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        if (auto *ano = qobject_cast<QLineEdit *>(editor)) {
            const QString texto = ano->text();
            // A text equal to the year shown is not sent on, which avoids a write to the database
            // when the editor is opened and left unchanged.
            if (texto == index.data(Qt::DisplayRole).toString() || model->setData(index, texto.toInt(), Qt::EditRole))
                return;
            // Refused (the message said why): the editor opens again with the
            // text typed, not lost with the one that closes.
            const int valor = texto.toInt();
            // An item view creates its editors inside its viewport, so the view itself is the
            // parent's parent.
            auto *vista = qobject_cast<QAbstractItemView *>(editor->parentWidget() ? editor->parentWidget()->parentWidget()
                                                                                 : nullptr);
            // Only a year out of range is worth mending: 1899 opens the editor again. If 2021
            // failed, the cause was the missing sign-in or the save, and asking for the year again
            // would not help. The limits have to match those in cambiarAno.
            if (!vista || (valor >= 1900 && valor <= 9999))
                return;
            m_anoRechazado = texto;
            const QPersistentModelIndex celda(index);
            // The current editor is still closing, so the new one is opened from the event loop.
            // The persistent index turns invalid if the rows are reloaded meanwhile, and the call
            // is dropped if the view is destroyed.
            QTimer::singleShot(0, vista, [vista, celda] {
                if (celda.isValid())
                    vista->edit(celda);
            });
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Writes the open editor's value, if any.
    void confirmar()
    {
        if (QWidget *editor = m_editor.data()) {
            // The commit has to come first: it makes the view call setModelData while the editor
            // still holds the text, and only then may the editor be closed.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor);
        }
    }

private:
    data::Recordset *m_trimestres;
    // The last editor created, for either column. One delegate serves both, so confirming through
    // it reaches whichever is open. It is mutable because createEditor is const.
    mutable QPointer<QWidget> m_editor;
    // Holds a refused year from the moment its editor closes until setEditorData fills the next
    // one.
    mutable std::optional<QString> m_anoRechazado;
};

// --- construction -----------------------------------------------------------------

PanelModelos::PanelModelos(common::ProgramContext &contexto, data::OConexionBasedatos &conexion,
                           data::Recordset &empresas, VentanasModelo *ventanas, QWidget *parent)
    : QWidget(parent)
    , m_contexto(contexto)
    , m_conexion(conexion)
    , m_empresas(empresas)
    , m_ventanas(ventanas)
{
    setObjectName(QStringLiteral("PanelModelos"));
    // This connection to the local database belongs to the panel. Its address is lent to the
    // program context below, and the destructor takes it back.
    m_conexionLocal = std::make_unique<data::OConexionBasedatos>();
    m_conexionLocal->setPrograma(&contexto.programa());
    m_conexionLocal->setAccess(true);
    m_conexionLocal->Basedatos_Subdirectorio = common::ProgramContext::LocalDataFolder.toString();
    m_conexionLocal->BaseDatos_NombreBaseDatos = shell::NombreBaseDatosLocal(true);
    contexto.baseDatosLocal = m_conexionLocal.get();
    m_modelos = new data::Recordset(this);
    m_modelos->setObjectName(QStringLiteral("Modelos"));
    m_modelos->setBaseTable(QStringLiteral("anomodelo"), QStringLiteral("idano"));
    // The handlers are connected before any list is opened, so the first row that becomes current
    // already fills the notes, dates and caption.
    connect(m_modelos, &data::Recordset::aboutToMove, this, &PanelModelos::Modelos_AntesMover);
    connect(m_modelos, &data::Recordset::moved, this, &PanelModelos::Modelos_Movido);

    // The caption is created before the choice of layout because both layouts place it.
    m_info = new QLabel(QStringLiteral("No hay Modelos definidos"), this);
    m_info->setObjectName(QStringLiteral("Info"));
    QFont fuente(QStringLiteral("Verdana"));
    fuente.setPointSizeF(9.75);
    fuente.setBold(true);
    fuente.setItalic(true);
    m_info->setFont(fuente);

    if (esHalvex())
        construirHalvex();
    else
        construirLista();
}

PanelModelos::~PanelModelos()
{
    // The lookup lets events run while it goes: before this panel starts going.
    delete m_tipomodelo.data();
    // The context is cleared only while it still holds this panel's connection: another panel may
    // have put its own there since, and that one must stay.
    if (m_contexto.baseDatosLocal == m_conexionLocal.get())
        m_contexto.baseDatosLocal = nullptr;
}

bool PanelModelos::esHalvex() const
{
    return m_contexto.program() == common::ProgramId::Halvex;
}

// Builds the row of step buttons and adds it to the layout of the given parent, which must already
// have one; construirLista sets it before calling.
void PanelModelos::construirOpciones(QWidget *padre)
{
    const bool merovane = m_contexto.program() == common::ProgramId::Merovane;
    const QStringList captions {
        QStringLiteral("&1. Instrucciones"),
        merovane ? QStringLiteral("&2. Datos del Proyecto") : QStringLiteral("&2. Finalidad del Informe"),
        merovane ? QStringLiteral("&3. Cuadro de Mando") : QStringLiteral("&3. Datos Históricos"),
        QStringLiteral("&4. Generar Informe")
    };
    auto *barra = new QWidget(padre);
    barra->setObjectName(QStringLiteral("OpcionesModelos"));
    auto *fila = new QHBoxLayout(barra);
    fila->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < captions.size(); ++i) {
        auto *boton = new QPushButton(captions.at(i), barra);
        boton->setObjectName(QStringLiteral("OpcionesModelos(%1)").arg(i));
        // Buttons count from 0 and commands from 1: button 2 sends paso3 to
        // OpcionesModelos_FSCommand.
        const QString orden = QStringLiteral("paso%1").arg(i + 1);
        connect(boton, &QPushButton::clicked, this,
                [this, orden] { OpcionesModelos_FSCommand(orden, QString()); });
        fila->addWidget(boton);
        m_opciones.append(boton);
    }
    // It values the selected model as the steps do: quintara's only.
    if (m_contexto.program() == common::ProgramId::Quintara) {
        m_command3 = new QPushButton(QStringLiteral("Análisis &Patrimonial"), barra);
        m_command3->setObjectName(QStringLiteral("Command3"));
        m_command3->setToolTip(QStringLiteral("Gráfico del capital circulante del modelo seleccionado"));
        connect(m_command3, &QPushButton::clicked, this, [this] {
            // The callback is looked up at the click, so setAnalisisPatrimonial may be called
            // after construction. While it is empty the button does nothing.
            if (m_analisisPatrimonial)
                m_analisisPatrimonial();
        });
        fila->addWidget(m_command3);
    }
    fila->addStretch(1);
    padre->layout()->addWidget(barra);
}

// Builds the layout with the grid, the notes and the dates. No model is read here; the recordsets
// are opened later by prepararListas and CargarModelos.
void PanelModelos::construirLista()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    construirOpciones(this);
    layout->addWidget(m_info);

    m_solapa1 = new QTabWidget(this);
    m_solapa1->setObjectName(QStringLiteral("Solapa1"));
    // 14803455 is VB's &HE1E1FF.
    m_solapa1->setStyleSheet(QStringLiteral("QTabWidget#Solapa1 > QWidget { background: #ffe1e1; }"));
    auto *pagina = new QWidget(m_solapa1);
    pagina->setObjectName(QStringLiteral("PaginaModelos"));
    m_solapa1->addTab(pagina, QStringLiteral("Modelos de la empresa Seleccionada"));
    m_solapa1->addTab(new QWidget(m_solapa1), QStringLiteral(" Vennick Kelvane  "));
    // Coming back to the models page computes the period text and day count again and restores the
    // company's name in the caption. Tab 1 shows nothing of the model, so it is skipped.
    connect(m_solapa1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1)
            return;
        // A failure while reading the row only empties the caption: an exception must not leave a
        // slot that Qt calls.
        try {
            if (hayModelo()) {
                if (auto p
                    = TextoPeriodoModelo(m_contexto.program(), m_modelos->value(u"trimestre"),
                                         m_modelos->value(u"fechainicio"), m_modelos->value(u"fechafinal"))) {
                    m_textoPeriodo = p->texto;
                    m_numeroDiasPeriodo = p->dias;
                }
            }
            m_info->setText(hayEmpresa() ? m_empresas.value(u"nombre").toString() : QString());
        } catch (...) {
            m_info->clear();
        }
    });
    layout->addWidget(m_solapa1, 1);

    auto *contenido = new QVBoxLayout(pagina);
    auto *cabecera = new QHBoxLayout;
    auto *duplicar = new QPushButton(QStringLiteral("&Duplicar Modelo"), pagina);
    duplicar->setObjectName(QStringLiteral("DuplicarModelo"));
    connect(duplicar, &QPushButton::clicked, this, &PanelModelos::DuplicarModelo_Click);
    cabecera->addWidget(duplicar);
    cabecera->addStretch(1);
    cabecera->addWidget(new QLabel(QStringLiteral("Mostrar Modelos"), pagina));
    m_mostrarmodelosCombo = new QComboBox(pagina);
    m_mostrarmodelosCombo->setObjectName(QStringLiteral("mostrarmodelosCombo"));
    m_mostrarmodelosCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // This signal also comes when the program changes the index, so code that fills or resets the
    // combo blocks its signals to avoid loading the list too early.
    connect(m_mostrarmodelosCombo, &QComboBox::currentIndexChanged, this,
            &PanelModelos::mostrarModelos_Click);
    cabecera->addWidget(m_mostrarmodelosCombo);
    contenido->addLayout(cabecera);

    m_trimestres = new data::Recordset(this);
    m_trimestres->setObjectName(QStringLiteral("Trimestres"));

    m_modeloLista = new ModeloLista(this);
    m_modeloLista->setObjectName(QStringLiteral("ModeloLista2"));
    m_modeloLista->setRecordset(m_modelos);
    // The order of these fields is the order of the Columna enum. Captions, widths, delegates and
    // edits go by those numbers, so the two must change together.
    m_modeloLista->setColumns({ QStringLiteral("idempresa"), QStringLiteral("observacion"),
                                QStringLiteral("metodoponderacion"), QStringLiteral("trimestre"),
                                QStringLiteral("ano") });
    m_modeloLista->setCaption(ColEmpresa, QStringLiteral("Idempresa"));
    m_modeloLista->setCaption(ColObservacion, QString());
    m_modeloLista->setCaption(ColMetodo, QStringLiteral("Método de Ponderación"));
    m_modeloLista->setCaption(ColPeriodo, QStringLiteral("Periodo del Modelo"));
    m_modeloLista->setCaption(ColAno, QStringLiteral("Año"));
    // The position in nombresPeriodo is the stored code: a trimestre of 2 is shown as the name at
    // index 2.
    for (int codigo = 0; codigo < nombresPeriodo().size(); ++codigo)
        m_modeloLista->addValueItem(ColPeriodo, codigo, nombresPeriodo().at(codigo));
    m_modeloLista->setTranslate(ColPeriodo, true);
    // The valuation's weighting methods 1 to 3 by the names its purpose
    // window gives them.
    const QString metodos[] = { QStringLiteral("Primer Año"), QStringLiteral("Último Año"),
                                QStringLiteral("Sin Ponderar") };
    // Codes start at 1 and the array at 0, so code 1 shows Primer Año and code 3 Sin Ponderar.
    for (int codigo = 1; codigo <= 3; ++codigo)
        m_modeloLista->addValueItem(ColMetodo, codigo, metodos[codigo - 1]);
    m_modeloLista->setTranslate(ColMetodo, true);

    auto *cuerpo = new QHBoxLayout;
    m_lista2 = new data::RejillaRegistros(pagina);
    m_lista2->setObjectName(QStringLiteral("Lista2"));
    m_lista2->setModel(m_modeloLista);
    // One delegate for both editable columns, so that at most one remembered editor has to be
    // confirmed. Views do not take ownership of delegates, hence the grid as its parent.
    auto *delegado = new DelegadoLista(m_trimestres, m_lista2);
    m_lista2->setItemDelegateForColumn(ColPeriodo, delegado);
    m_lista2->setItemDelegateForColumn(ColAno, delegado);
    m_lista2->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista2->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                              | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the list; the arrows move between its cells.
    m_lista2->setTabKeyNavigation(false);
    m_lista2->setColumnHidden(ColEmpresa, true);
    // halvex has no weighting method: the column would mean nothing there
    m_lista2->setColumnHidden(ColMetodo, esHalvex());
    m_lista2->setColumnWidth(ColObservacion, 28);
    {
        // Wide enough for its bold caption, which is longer than its values.
        QFont negrita = m_lista2->horizontalHeader()->font();
        negrita.setBold(true);
        const int titulo = QFontMetrics(negrita).horizontalAdvance(
                               m_modeloLista->headerData(ColMetodo, Qt::Horizontal).toString())
            + 24;
        // The caption sets the width once it needs more than the minimum: a caption of 160 pixels
        // gives 184, while one of 100 gives 124 and the column stays at 150.
        m_lista2->setColumnWidth(ColMetodo, std::max(150, titulo));
    }
    m_lista2->setColumnWidth(ColPeriodo, 170);
    m_lista2->horizontalHeader()->setStretchLastSection(true);
    m_lista2->verticalHeader()->hide();
    // Ties the grid's selection to the recordset's current row. It comes after setModel, because a
    // view gets a new selection model when its model is set.
    m_modeloLista->followSelection(m_lista2->selectionModel());
    cuerpo->addWidget(m_lista2, 3);

    auto *lado = new QVBoxLayout;
    m_texto2 = new QTextEdit(pagina);
    m_texto2->setObjectName(QStringLiteral("Texto2"));
    // The notes are stored and compared as plain text, so pasted formatting is dropped on entry.
    m_texto2->setAcceptRichText(false);
    connect(m_texto2, &QTextEdit::textChanged, this, &PanelModelos::Texto2_Change);
    // The notes are written when the box is left (or the row changes, or the
    // window closes), not at every key: on a server each write is a round trip.
    m_texto2->installEventFilter(this);
    lado->addWidget(m_texto2, 1);

    m_picture5 = new QWidget(pagina);
    m_picture5->setObjectName(QStringLiteral("Picture5"));
    auto *fechas = new QHBoxLayout(m_picture5);
    fechas->setContentsMargins(0, 0, 0, 0);
    fechas->addWidget(new QLabel(QStringLiteral("Fecha Inicio"), m_picture5));
    m_fechaInicio = new common::DateBox(m_picture5);
    m_fechaInicio->setObjectName(QStringLiteral("FechaInicio"));
    fechas->addWidget(m_fechaInicio);
    fechas->addWidget(new QLabel(QStringLiteral("Fecha Final"), m_picture5));
    m_fechaFinal = new common::DateBox(m_picture5);
    m_fechaFinal->setObjectName(QStringLiteral("FechaFinal"));
    fechas->addWidget(m_fechaFinal);
    // Enter takes the typed date as leaving the box does.
    connect(m_fechaInicio, &QLineEdit::returnPressed, m_fechaInicio, &common::DateBox::commitText);
    connect(m_fechaFinal, &QLineEdit::returnPressed, m_fechaFinal, &common::DateBox::commitText);
    // The signal can also come when mostrarFilaModelo sets the boxes; fecha_Change then returns
    // because m_mostrando is set.
    connect(m_fechaInicio, &common::DateBox::valueChanged, this,
            [this] { fecha_Change(m_fechaInicio, QStringLiteral("fechainicio")); });
    connect(m_fechaFinal, &common::DateBox::valueChanged, this,
            [this] { fecha_Change(m_fechaFinal, QStringLiteral("fechafinal")); });
    // Hidden until a model with period code 6 becomes current or a range has been accepted in the
    // dialog.
    m_picture5->hide();
    lado->addWidget(m_picture5);
    cuerpo->addLayout(lado, 2);
    contenido->addLayout(cuerpo, 1);

    // The buttons whose actions the window's operations reach.
    auto *ocultos = new QWidget(pagina);
    ocultos->setObjectName(QStringLiteral("BotonesModelos"));
    auto *fila = new QHBoxLayout(ocultos);
    // Each button is added to the hidden row and returned, so that the calls below can connect it
    // in the same statement.
    const auto boton = [&](const char *nombre, const QString &caption, const QString &ayuda) {
        auto *b = new QPushButton(caption, ocultos);
        b->setObjectName(QString::fromUtf8(nombre));
        b->setToolTip(ayuda);
        fila->addWidget(b);
        return b;
    };
    connect(boton("añadirano", QStringLiteral("Añadir Modelo"), QStringLiteral("Añade un nuevo modelo.")),
            &QPushButton::clicked, this, &PanelModelos::añadirano_Click);
    connect(boton("Editar", QStringLiteral("Introducir Datos"),
                  QStringLiteral(
                      "Nos permite introducir los datos en el modelo seleccionado de la lista de modelos")),
            &QPushButton::clicked, this, &PanelModelos::Editar_Click);
    connect(boton("EliminarModelo", QStringLiteral("Eliminar Modelo"),
                  QStringLiteral("Elimina el modelo que tengamos seleccionado")),
            &QPushButton::clicked, this, &PanelModelos::EliminarModelo_Click);
    boton("Ver201", QStringLiteral("Ver 201 Asociado al contable"), QString());
    ocultos->hide();
    contenido->addWidget(ocultos);
}

// Builds the layout without a grid. The models recordset still exists and still moves, but what
// the user sees of it is the caption written by Modelos_Movido.
void PanelModelos::construirHalvex()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_info);
    // The step buttons keep the size of their pictures: placed, not laid out.
    auto *pasos = new QWidget(this);
    pasos->setObjectName(QStringLiteral("Pasos"));
    pasos->setMinimumHeight(common::twipsToWholePixels(1500));
    const QString carpeta = m_contexto.programa().LocalPath;
    // Without the bundle in the program's folder the buttons get no pictures, yet the click and
    // the shortcut are connected all the same.
    const bool bundle = !carpeta.isEmpty()
        && QFileInfo(common::joinPath(carpeta, QStringLiteral("dllrecursos.rcc"))).isFile();
    for (int i = 0; i < 3; ++i) {
        auto *boton = new imagebutton::XelBoton2(pasos);
        boton->setObjectName(QStringLiteral("paso(%1)").arg(i));
        boton->setBorde(false);
        if (bundle) {
            boton->CargarRecursos(common::joinPath(carpeta, QStringLiteral("\\dllrecursos.dll")), false,
                                  QStringLiteral("paso-104"));
            boton->BotonNormal();
        }
        // Positions are in twips, 3000 apart: the three buttons start at 240, 3240 and 6240, each
        // 120 below the top of a strip 1500 high.
        boton->move(common::twipsToWholePixels(240 + i * 3000), common::twipsToWholePixels(120));
        connect(boton, &imagebutton::XelBoton2::Click, this, [this, i] { paso_Click(i); });
        // A picture has no mnemonic: Alt and the step's number reach it.
        auto *tecla = new QShortcut(QKeySequence(Qt::ALT | (Qt::Key_1 + i)), boton);
        tecla->setObjectName(QStringLiteral("atajo(paso%1)").arg(i + 1));
        connect(tecla, &QShortcut::activated, this, [this, i] { paso_Click(i); });
        m_paso.append(boton);
    }
    layout->addWidget(pasos);
    layout->addStretch(1);
}

// --- state --------------------------------------------------------------------------

data::Recordset &PanelModelos::Modelos()
{
    return *m_modelos;
}

// The length found for the last model whose period could be worked out. If TextoPeriodoModelo
// gives nothing the earlier value stays, and after a failure in Modelos_Movido it is 360.
qint32 PanelModelos::NumeroDiasPeriodo() const
{
    return m_numeroDiasPeriodo;
}

// Sets the function that generarInforme calls. Until it is set, asking for a report shows the
// not-available notice.
void PanelModelos::setInforme(std::function<void(int)> informe)
{
    m_informe = std::move(informe);
}

void PanelModelos::setAnalisisPatrimonial(std::function<void()> analisis)
{
    m_analisisPatrimonial = std::move(analisis);
}

void PanelModelos::mostrarSolapa(bool visible)
{
    // Halvex has no tabs, so the call does nothing there.
    if (m_solapa1)
        m_solapa1->setVisible(visible);
}

bool PanelModelos::hayEmpresa() const
{
    return m_empresas.hasCurrentRow();
}

bool PanelModelos::hayModelo() const
{
    return m_modelos->hasCurrentRow();
}

// Without a company the result is an empty QVariant, which would convert to 0. Callers that need
// the number test hayEmpresa first.
QVariant PanelModelos::claveEmpresa() const
{
    return hayEmpresa() ? m_empresas.value(u"idempresa") : QVariant();
}

QVariant PanelModelos::claveModelo() const
{
    return hayModelo() ? m_modelos->value(u"idano") : QVariant();
}

// Returns a copy of the current model's keys and dates for the step windows. With no current row
// it is the default value, and its releer is left unset.
ModeloSeleccionado PanelModelos::modeloSeleccionado() const
{
    ModeloSeleccionado m;
    if (!hayModelo())
        return m;
    m.idempresa = m_modelos->value(u"idempresa").toLongLong();
    m.idano = m_modelos->value(u"idano").toLongLong();
    m.fechaInicio = m_modelos->value(u"fechainicio");
    m.fechaFinal = m_modelos->value(u"fechafinal");
    // A window that wrote the model's row has the list read it again, on
    // the same model.
    m.releer = [panel = QPointer<PanelModelos>(const_cast<PanelModelos *>(this))] {
        // The window that holds this callback may outlive the panel; the QPointer then makes the
        // call do nothing.
        if (panel)
            panel->releerModelo();
    };
    return m;
}

// The gate before a write. It shows the message itself, so callers simply return on false.
bool PanelModelos::puedeEscribir()
{
    if (m_contexto.session().isSignedIn())
        return true;
    msgBox(kSinUsuario, common::vbExclamation);
    return false;
}

// --- the model list -----------------------------------------------------------------

void PanelModelos::prepararListas()
{
    if (esHalvex())
        return;
    // The period names come from the reports database when the context has one, otherwise from the
    // connection the models use.
    data::OConexionBasedatos *informes
        = m_contexto.baseDatosInformes ? m_contexto.baseDatosInformes : &m_conexion;
    // A failure here is only logged: the models can still be listed, but the period drop-down has
    // no items to offer.
    if (!m_trimestres->open(informes->ConexionPersistente(),
                            QStringLiteral("SELECT * FROM tipotrimestres ORDER BY valor")))
        qWarning("tipotrimestres: %s", qPrintable(m_trimestres->lastErrorText()));
    {
        // Clearing and filling the combo changes its index, and each change would load the list.
        // The signals stay blocked until the block ends, and one load follows.
        const QSignalBlocker bloqueo(m_mostrarmodelosCombo);
        m_mostrarmodelosCombo->clear();
        m_mostrarmodelosCombo->addItem(QStringLiteral("Todos los Modelos"), int(FiltroModelos::Todos));
        m_mostrarmodelosCombo->addItem(QStringLiteral("Trimestrales"), int(FiltroModelos::Trimestrales));
        m_mostrarmodelosCombo->addItem(QStringLiteral("Anuales"), int(FiltroModelos::Anuales));
        m_mostrarmodelosCombo->addItem(QStringLiteral("Entre Fechas"), int(FiltroModelos::EntreFechas));
        m_mostrarmodelosCombo->setCurrentIndex(0);
    }
    CargarModelos();
}

void PanelModelos::mostrarModelos_Click()
{
    // The list is read again only over a stored edit.
    if (!guardarPendiente())
        return;
    CargarModelos();
}

// Opens the list again for the current company and the chosen filter. It does not look for the
// model that was selected before; callers that want a certain one use abrirModelos.
void PanelModelos::CargarModelos()
{
    int filtro = int(FiltroModelos::Todos);
    if (!esHalvex()) {
        // No index means that the filter has not been filled yet, so there is nothing to choose
        // the models by.
        if (m_mostrarmodelosCombo->currentIndex() < 0)
            return;
        filtro = m_mostrarmodelosCombo->currentData().toInt();
    }
    if (!hayEmpresa()) {
        // Without a company the list is closed, so that no model of the previous one stays on
        // show.
        m_modelos->close();
        return;
    }
    const ConsultaSql consulta = consultaModelos(claveEmpresa().toLongLong(), filtro);
    const QSqlDatabase db = m_conexion.ConexionPersistente();
    // A dead connection is announced by the signal alone, without an error box; the same holds
    // when opening the list shows that it was lost.
    if (!db.isValid() || !db.isOpen()) {
        Q_EMIT conexionPerdida();
        return;
    }
    if (!m_modelos->open(db, consulta.sql, consulta.valores)) {
        if (esCierreDeConexion(db, m_modelos->lastError()))
            Q_EMIT conexionPerdida();
        else
            msgBox(m_modelos->lastErrorText(), common::vbCritical);
    }
}

// Makes the model with this key current. If it is not in the list, the first row is taken and the
// result is false; a Null key or a closed list changes nothing.
bool PanelModelos::posicionarModelo(const QVariant &idano)
{
    if (common::isNullValue(idano) || !m_modelos->isOpen())
        return false;
    m_modelos->moveFirst();
    if (m_modelos->find(data::Recordset::fieldEquals(QStringLiteral("idano"), idano)))
        return true;
    m_modelos->moveFirst();
    return false;
}

// Loads the list and then selects the given model. False can simply mean that the filter leaves
// that model out.
bool PanelModelos::abrirModelos(const QVariant &posicionarEn)
{
    CargarModelos();
    return posicionarModelo(posicionarEn);
}

// Writes the pending edit of the current row. True means that it was stored or that there was
// none. On false the edit has been dropped and the user told or the lost connection signalled, so
// callers need no message of their own.
bool PanelModelos::guardarModelo()
{
    if (!m_modelos->isOpen() || m_modelos->editMode() == data::Recordset::EditMode::None)
        return true;
    if (!m_contexto.session().isSignedIn()) {
        msgBox(kSinUsuario, common::vbExclamation);
        // The edit is cancelled before the row is shown, so that the boxes go back to the stored
        // values and not to the rejected ones.
        m_modelos->cancelUpdate();
        mostrarFilaModelo();
        return false;
    }
    if (m_modelos->update())
        return true;
    // With the connection gone, reading the list again would fail as well, so the edit is dropped
    // and the signal sent. Other errors show their text and reload the row.
    if (esCierreDeConexion(m_modelos->database(), m_modelos->lastError())) {
        m_modelos->cancelUpdate();
        Q_EMIT conexionPerdida();
        return false;
    }
    msgBox(QStringLiteral("Error al guardar el modelo: ") + m_modelos->lastErrorText(), common::vbCritical);
    releerModelo();
    return false;
}

void PanelModelos::releerModelo()
{
    // The key is taken first, because the reload can make another row current.
    const QVariant clave = claveModelo();
    m_modelos->cancelUpdate();
    abrirModelos(clave);
}

// Two stages in a fixed order: the open cell editor puts its value in the row, then the row is
// written. In the opposite order the last edit would miss the save.
bool PanelModelos::guardarPendiente()
{
    ConfirmarEdicionModelos();
    return guardarModelo();
}

void PanelModelos::ConfirmarEdicionModelos()
{
    // Halvex has no grid, so no editor can be open.
    if (!m_lista2)
        return;
    try {
        // The period column has the same delegate, so asking for the year's reaches both editors.
        // The cast is dynamic because the class has no Q_OBJECT macro, which qobject_cast
        // requires.
        if (auto *delegado = dynamic_cast<DelegadoLista *>(m_lista2->itemDelegateForColumn(ColAno)))
            delegado->confirmar();
    } catch (...) { }
}

// --- the selected model -------------------------------------------------------------

void PanelModelos::Modelos_AntesMover()
{
    // While the recordset moves, a change in the notes box must not be taken for typing.
    // Modelos_Movido lowers the flag once the new row is on show.
    m_texto2Cancel = true;
}

void PanelModelos::mostrarFilaModelo()
{
    if (esHalvex())
        return;
    // Filling the widgets fires their change handlers. With this flag up they return at once;
    // otherwise showing a row would count as editing it.
    m_mostrando = true;
    const bool fila = hayModelo();
    const QString notas = fila ? m_modelos->value(u"observaciones").toString() : QString();
    // Setting the same text again would send the cursor to the start and clear the undo history,
    // so an unchanged text is left alone.
    if (m_texto2->toPlainText() != notas)
        m_texto2->setPlainText(notas);
    // Without a current row both dates are emptied, like the notes above.
    m_fechaInicio->setValue(fila ? m_modelos->value(u"fechainicio") : QVariant());
    m_fechaFinal->setValue(fila ? m_modelos->value(u"fechafinal") : QVariant());
    m_mostrando = false;
}

// Brings everything that depends on the current model up to date: the notes and dates, the
// caption, the period's length and the visibility of the date boxes. Then it announces the change.
void PanelModelos::Modelos_Movido()
{
    // The row is shown while m_texto2Cancel is still up, and only afterwards is typing accepted
    // again.
    mostrarFilaModelo();
    m_texto2Cancel = false;
    // halvex has no models grid: its caption is what tells whether the
    // company has models.
    if (esHalvex())
        m_info->setText(!hayModelo() ? QStringLiteral("No hay Modelos definidos")
                                     : (hayEmpresa() ? m_empresas.value(u"nombre").toString() : QString()));
    // With no model the rest is skipped: modeloCambiado is not sent and the period's text and days
    // keep their earlier values.
    if (!hayModelo())
        return;
    try {
        if (m_contexto.variablesInformes)
            m_contexto.variablesInformes->BPGC = true;
        // The catalogue of analyses follows the plan flag, set just above.
        m_conexionLocal->BaseDatos_NombreBaseDatos = shell::NombreBaseDatosLocal(true);
        if (!esHalvex()) {
            if (auto periodo
                = TextoPeriodoModelo(m_contexto.program(), m_modelos->value(u"trimestre"),
                                     m_modelos->value(u"fechainicio"), m_modelos->value(u"fechafinal"))) {
                m_textoPeriodo = periodo->texto;
                m_numeroDiasPeriodo = periodo->dias;
            }
            if (m_solapa1->currentIndex() != 2)
                m_info->setText(hayEmpresa() ? m_empresas.value(u"nombre").toString() : QString());
            m_solapa1->setVisible(true);
            const QVariant codigo = m_modelos->value(u"trimestre");
            // Only a model between dates, code 6, shows the boxes; a Null period hides them.
            m_picture5->setVisible(!common::isNullValue(codigo) && codigo.toInt() == kCodigoEntreFechas);
        }
        // Sent last, so that a listener in the list layout finds the caption and the day count
        // already renewed.
        Q_EMIT modeloCambiado();
    } catch (...) {
        // After a failure the period counts as 360 days and the tabs are hidden. The next move to
        // a model that succeeds shows them again.
        m_numeroDiasPeriodo = 360;
        m_info->setText(QStringLiteral(" Sin Modelos "));
        mostrarSolapa(false);
    }
}

void PanelModelos::setInfo(const QString &texto)
{
    m_info->setText(texto);
}

// Runs at every key but only fills the row's buffer. The write comes later, from eventFilter or
// from an operation that saves first.
void PanelModelos::Texto2_Change()
{
    if (m_texto2Cancel || m_mostrando || !hayModelo())
        return;
    if (!m_contexto.session().isSignedIn()) {
        msgBox(kSinUsuario, common::vbExclamation);
        // Puts the stored notes back over what was typed. mostrarFilaModelo raises m_mostrando, so
        // this does not call the handler again.
        mostrarFilaModelo();
        return;
    }
    try {
        const QString texto = m_texto2->toPlainText();
        if (texto.isEmpty()) {
            // The flag and the text change together: an empty box stores 0 and Null, any text
            // stores -1 and the text. The grid's picture depends on the flag alone.
            m_modelos->setValue(u"observacion", 0);
            m_modelos->setValue(u"observaciones", common::nullValue());
        } else {
            m_modelos->setValue(u"observacion", -1);
            m_modelos->setValue(u"observaciones", texto);
        }
    } catch (const common::VbError &) { }
}

bool PanelModelos::eventFilter(QObject *watched, QEvent *event)
{
    // A failed save has said so (leaving the box depends on nothing).
    if (watched == m_texto2 && event->type() == QEvent::FocusOut && !m_mostrando)
        static_cast<void>(guardarModelo());
    // The event is passed on in any case, since the notes box still has to handle its own loss of
    // focus.
    return QWidget::eventFilter(watched, event);
}

// Serves both date boxes, with campo naming the field to write. Unlike the notes, a date is saved
// as soon as it changes.
void PanelModelos::fecha_Change(common::DateBox *caja, const QString &campo)
{
    if (m_mostrando || !hayModelo())
        return;
    if (!puedeEscribir()) {
        // The box already shows the new date, so the stored one has to be put back.
        mostrarFilaModelo();
        return;
    }
    m_modelos->setValue(campo, caja->value());
    // A failed save has said so and shows the stored row again.
    static_cast<void>(guardarModelo());
}

// --- period and year ----------------------------------------------------------------

void PanelModelos::ElegirTrimestre_Click(const QVariant &codigo, const QString &nombre)
{
    if (!hayModelo())
        return;
    // The drop-down closed on the period the model has: nothing changed.
    const QVariant actual = m_modelos->value(u"trimestre");
    // Codes are compared, not names. If either is Null the test fails and the choice goes on, so a
    // model without a period can be given one.
    if (!common::isNullValue(actual) && !common::isNullValue(codigo) && actual.toInt() == codigo.toInt())
        return;
    if (!puedeEscribir())
        return;
    try {
        // Filled with the model's dates; left without a range, the model
        // keeps its period and its dates.
        const auto pedirFechas = [this] {
            RangoFechasFRM rangofechas(window());
            rangofechas.setWindowModality(Qt::WindowModal);
            const std::optional<QDate> inicio = fechaModelo(m_modelos->value(u"fechainicio"));
            const std::optional<QDate> final = fechaModelo(m_modelos->value(u"fechafinal"));
            // A date the model lacks goes in as an invalid QDate.
            rangofechas.setFechas(inicio.value_or(QDate()), final.value_or(QDate()));
            // The range reaches the row through this slot; the lambda itself only tells whether
            // the dialog was accepted.
            connect(&rangofechas, &RangoFechasFRM::Descargado, this, &PanelModelos::Rangofechas_Descargado);
            return rangofechas.exec() == QDialog::Accepted;
        };
        if (nombre.compare(kEntreFechas, Qt::CaseInsensitive) == 0) {
            // A cancelled dialog ends the change before trimestre is touched, and the row is shown
            // again as it was.
            if (!pedirFechas())
                return mostrarFilaModelo();
        } else if (m_contexto.program() == common::ProgramId::Quintara) {
            // quintara's dates are the first and last year of the history,
            // whatever the period: kept, or formed from the model's year as
            // a new company's first model has them, or asked for.
            const std::optional<FechasHistoria> fechas = fechasHistoria(
                m_modelos->value(u"fechainicio"), m_modelos->value(u"fechafinal"), m_modelos->value(u"ano"));
            if (fechas) {
                m_modelos->setValue(u"fechainicio", fechas->inicio);
                m_modelos->setValue(u"fechafinal", fechas->final);
            } else if (!pedirFechas()) {
                return mostrarFilaModelo();
            }
        } else {
            // No period dates: Null, shown empty.
            m_modelos->setValue(u"fechainicio", common::nullValue());
            m_modelos->setValue(u"fechafinal", common::nullValue());
        }
        // The code is set after the dates are settled, so that one save writes the period and its
        // dates together.
        m_modelos->setValue(u"trimestre", codigo);
        // The row is shown again only after a save; on failure guardarModelo has already dealt
        // with the edit.
        if (guardarModelo())
            mostrarFilaModelo();
    } catch (const common::VbError &) { }
}

// Puts the accepted range in the row's buffer without saving: ElegirTrimestre_Click writes it
// together with the new period code.
void PanelModelos::Rangofechas_Descargado(const QDate &fechaInicio, const QDate &fechaFinal)
{
    if (!hayModelo())
        return;
    m_modelos->setValue(u"fechafinal", fechaFinal);
    m_modelos->setValue(u"fechainicio", fechaInicio);
    mostrarFilaModelo();
    if (m_picture5)
        m_picture5->show();
}

std::optional<PanelModelos::FechasHistoria>
PanelModelos::fechasHistoria(const QVariant &fechaInicio, const QVariant &fechaFinal, const QVariant &ano)
{
    const std::optional<QDate> inicio = fechaModelo(fechaInicio);
    const std::optional<QDate> final = fechaModelo(fechaFinal);
    // The dates are kept only as a pair. If one is missing or invalid, both are formed again from
    // the model's year.
    if (inicio && final && inicio->isValid() && final->isValid())
        return FechasHistoria { *inicio, *final };
    const std::optional<QDate> delModelo = fechaModelo(ano);
    if (!delModelo || !delModelo->isValid())
        return std::nullopt;
    const int primero = delModelo->year();
    // The range runs from 1 January of the model's year to 31 December AnosAcoplados years later.
    // If that constant were 2, a model of 2020 would get 2020-01-01 to 2022-12-31.
    return FechasHistoria { QDate(primero, 1, 1),
                            QDate(primero + shell::NuevaEmpresa::AnosAcoplados, 12, 31) };
}

// Moves a date to another year, keeping its month and day. Years outside 1900 to 9999 give an
// invalid date, and an invalid starting date counts as 1 January of the new year.
QDate PanelModelos::cambiarAno(const QDate &fecha, int ano)
{
    if (ano < 1900 || ano > 9999)
        return {};
    const QDate base = fecha.isValid() ? fecha : QDate(ano, 1, 1);
    const int dias = QDate(ano, base.month(), 1).daysInMonth();
    // The day is cut to the length of the month in the new year: 29 February 2020 moved to 2021
    // becomes 28 February, where QDate would otherwise be invalid.
    return QDate(ano, base.month(), std::min(base.day(), dias));
}

// Called by the grid when a year is typed. The result goes back to the delegate, which reopens the
// editor on false if the year was out of range.
bool PanelModelos::CambiarAnoModelo(int ano)
{
    if (!hayModelo())
        return false;
    // Only the year is replaced: a model dated 2020-12-31 given 2022 becomes 2022-12-31.
    const QDate nueva = cambiarAno(comoFecha(m_modelos->value(u"ano")), ano);
    if (!nueva.isValid()) {
        msgBox(QStringLiteral("El año del modelo debe estar entre 1900 y 9999."), common::vbExclamation);
        return false;
    }
    if (!puedeEscribir())
        return false;
    m_modelos->setValue(u"ano", nueva);
    return guardarModelo();
}

// --- creation, copy, deletion -------------------------------------------------------

void PanelModelos::añadirano_Click()
{
    ConfirmarEdicionModelos();
    try {
        // Only one lookup at a time: an earlier one is closed before the next is created.
        if (m_tipomodelo)
            m_tipomodelo->close();
        auto *lookup = new data::TablaGenericaSQL(window());
        lookup->setWindowFlags(Qt::Window | Qt::Tool);
        // The window deletes itself when closed, and m_tipomodelo then turns null; the destructor
        // relies on that to know whether one is left.
        lookup->setAttribute(Qt::WA_DeleteOnClose);
        lookup->setObjectName(QStringLiteral("tipomodelo"));
        m_tipomodelo = lookup;
        // The model is not created here. This method returns once the lookup is on show, and the
        // choice arrives later in TipoModelo_RegistroSeleccionado.
        connect(lookup, &data::TablaGenericaSQL::RegistroSeleccionado, this,
                &PanelModelos::TipoModelo_RegistroSeleccionado);
        lookup->Solouno = true;
        lookup->Inicializar(QStringLiteral("Select * from tipomodelos order by posicion"),
                            data::ficheroVistasTablaGenerica(), QStringLiteral("Tipomodelo"),
                            QStringLiteral("Tipos de Modelos de Introducción de Datos"), false, false, true,
                            QString());
        lookup->show();
    } catch (const std::exception &e) {
        msgBox(QStringLiteral("Error al añadir un nuevo año: ") + QString::fromUtf8(e.what()),
               common::vbCritical);
    }
}

// Creates a model of the chosen type for the current company and selects it. The lookup is not
// modal, so the company and the session are tested now and not when it was opened.
void PanelModelos::TipoModelo_RegistroSeleccionado(data::Recordset *rst)
{
    int tipo = 0;
    try {
        // The type is copied out of the lookup's row before any message or save, and a field that
        // cannot be read ends the operation with nothing written.
        tipo = rst->value(u"idtipomodelo").toInt();
    } catch (const common::VbError &e) {
        msgBox(QStringLiteral("Error al Seleccionar el Tipo de modelo: ") + e.description(),
               common::vbCritical);
        return;
    }
    if (!hayEmpresa()) {
        msgBox(QStringLiteral(
                   "No hay seleccionada ninguna empresa de la lista de empresas. Debe seleccionar una."),
               common::vbInformation);
        return;
    }
    // The pending edit is saved before the list is reloaded, which would lose it; if it cannot be
    // saved, no model is created.
    if (!puedeEscribir() || !guardarPendiente())
        return;
    // A filter that would hide the new model (period 1) is emptied first, so
    // that the new model becomes the selected one.
    if (m_mostrarmodelosCombo) {
        const int filtro = m_mostrarmodelosCombo->currentData().toInt();
        // The Trimestrales filter is left alone, as it does not hide a model of period 1.
        if (filtro == int(FiltroModelos::Anuales) || filtro == int(FiltroModelos::EntreFechas)) {
            // The signal is blocked because the list must not be loaded before the new model
            // exists; abrirModelos loads it afterwards.
            const QSignalBlocker bloqueo(m_mostrarmodelosCombo);
            m_mostrarmodelosCombo->setCurrentIndex(0);
        }
    }
    QString error;
    const std::optional<qint64> clave
        = CrearRegistroModelo(m_conexion, claveEmpresa().toLongLong(), tipo, 1, common::nullValue(),
                              common::nullValue(), QDate::currentDate(), &error);
    if (!clave) {
        msgBox(QStringLiteral("Error al guardar el modelo: ") + error, common::vbCritical);
        // The filter may have been reset above without loading, so the list is read again to agree
        // with it.
        CargarModelos();
        return;
    }
    abrirModelos(*clave);
}

void PanelModelos::DuplicarModelo_Click()
{
    if (esHalvex() || !hayModelo())
        return;
    // The copy is asked for by key over the connection, so notes still in the buffer have to be
    // written first to be part of it.
    if (!puedeEscribir() || !guardarPendiente())
        return;
    QString error;
    const std::optional<qint64> clave = DuplicarModelo(m_conexion, claveModelo().toLongLong(), &error);
    if (!clave) {
        msgBox(QStringLiteral("Error al duplicar el modelo: ") + error, common::vbCritical);
        return;
    }
    // The copy is made current before Editar_Click, which works on the current model and would
    // otherwise take the original.
    abrirModelos(*clave);
    Editar_Click();
}

void PanelModelos::EliminarModelo_Click()
{
    if (esHalvex())
        return;
    if (!hayModelo()) {
        msgBox(QStringLiteral("Debe seleccionar un año para eliminar el modelo asociado."),
               common::vbExclamation);
        return;
    }
    if (!puedeEscribir() || !guardarPendiente())
        return;
    // The question names the company and the year so that the user can see which model will go; a
    // missing year leaves its place empty.
    const QDate ano = comoFecha(m_modelos->value(u"ano"));
    const QString pregunta
        = QStringLiteral("¿Estás seguro de desear eliminar el modelo de la Empresa '%1' del año %2?")
              .arg(hayEmpresa() ? m_empresas.value(u"nombre").toString() : QString(),
                   ano.isValid() ? ano.toString(QStringLiteral("yyyy")) : QString());
    // Any answer but Yes leaves the model in place, though an edit pending before the question has
    // already been saved.
    if (msgBox(pregunta, common::vbYesNo + common::vbQuestion) != common::vbYes)
        return;
    QString error;
    if (!EliminarModelo(m_conexion, claveModelo().toLongLong(), &error)) {
        msgBox(QStringLiteral("Error al eliminar el modelo: ") + error, common::vbCritical);
        return;
    }
    // The deleted key can no longer be found, so the list is loaded without asking for a position.
    CargarModelos();
}

// Prepares the current model for data entry: the open editor is committed, the period's text and
// days are computed again and the row is saved. It opens no window itself.
void PanelModelos::Editar_Click()
{
    ConfirmarEdicionModelos();
    try {
        if (!hayModelo()) {
            msgBox(QStringLiteral("Debe seleccionar un año para poder introducir el modelo."),
                   common::vbInformation);
            return;
        }
        if (auto periodo
            = TextoPeriodoModelo(m_contexto.program(), m_modelos->value(u"trimestre"),
                                 m_modelos->value(u"fechainicio"), m_modelos->value(u"fechafinal"))) {
            m_textoPeriodo = periodo->texto;
            m_numeroDiasPeriodo = periodo->dias;
        }
        // The key is taken before the save, so that the same model can be looked up again after
        // it.
        const QVariant clave = claveModelo();
        if (guardarModelo())
            posicionarModelo(clave);
    } catch (const common::VbError &e) {
        msgBox(QStringLiteral("Error al editar el modelo: ") + e.description(), common::vbCritical);
    }
}

// --- the option bar -----------------------------------------------------------------

void PanelModelos::OpcionesModelos_FSCommand(const QString &command, const QString &)
{
    // Commands are matched without regard to case, so PASO3 works like paso3. Anything else is
    // ignored without a message.
    const QString orden = command.toLower();
    static const QStringList pasos { QStringLiteral("paso1"), QStringLiteral("paso2"),
                                     QStringLiteral("paso3"), QStringLiteral("paso4") };
    if (!pasos.contains(orden))
        return;
    const bool merovane = m_contexto.program() == common::ProgramId::Merovane;
    // For merovane each of the four steps needs a model, even the instructions. The other programs
    // can open the first two without one.
    if (merovane && !hayModelo()) {
        msgBox(kSinModelos, common::vbExclamation);
        return;
    }
    // A year or period still being typed is committed first, so that the step windows receive the
    // new values.
    ConfirmarEdicionModelos();
    if (orden == u"paso1") {
        paso1();
        return;
    }
    if (orden == u"paso2") {
        if (merovane) {
            pasoVentana(&VentanasModelo::introducirDatos);
            return;
        }
        // No company check: the report-purpose dialog opens anyway.
        if (!m_ventanas || !m_ventanas->finalidadInforme(window(), modeloSeleccionado(), [this] {
                // FinalidadInforme_Descargado: the same company again.
                const QVariant clave = claveEmpresa();
                // Requery may lose the company's position, so its key is taken beforehand and
                // looked up again. The models are then reloaded for whichever company is current.
                if (m_empresas.requery() && !common::isNullValue(clave))
                    m_empresas.find(data::Recordset::fieldEquals(QStringLiteral("idempresa"), clave));
                CargarModelos();
            }))
            common::mostrarNoDisponible();
        return;
    }
    // Reached by the third and fourth steps only; both need a company.
    if (!hayEmpresa()) {
        msgBox(kSinEmpresas, common::vbInformation);
        mostrarSolapa(false);
        return;
    }
    if (orden == u"paso3") {
        pasoVentana(merovane ? &VentanasModelo::cuadroDeMando : &VentanasModelo::datosHistoricos);
        return;
    }
    if (m_solapa1)
        m_solapa1->setCurrentIndex(0);
    // Lets the change to the models tab be drawn before the report starts.
    QCoreApplication::processEvents();
    generarInforme();
}

// Handles halvex's three buttons, numbered from 0. The last one, the report, tests the company
// first and so gives the more exact message; the other two speak only of the missing model.
void PanelModelos::paso_Click(int index)
{
    if (index == 2 && !hayEmpresa()) {
        msgBox(kSinEmpresas, common::vbInformation);
        return;
    }
    if (!hayModelo()) {
        msgBox(kSinModelos, common::vbExclamation);
        return;
    }
    switch (index) {
    case 0:
        pasoVentana(&VentanasModelo::politicasEstrategicas);
        break;
    case 1:
        pasoVentana(&VentanasModelo::introducirDatos);
        break;
    case 2:
        generarInforme();
        break;
    default:
        break;
    }
}

// Opens one of the step windows, passed as a pointer to a VentanasModelo member. No provider of
// windows and a window that returns false end in the same notice.
void PanelModelos::pasoVentana(bool (VentanasModelo::*abrir)(QWidget *, const ModeloSeleccionado &))
{
    if (!m_ventanas || !(m_ventanas->*abrir)(window(), modeloSeleccionado()))
        common::mostrarNoDisponible();
}

void PanelModelos::generarInforme()
{
    if (m_informe)
        m_informe(1);
    else
        common::mostrarNoDisponible();
}

void PanelModelos::paso1()
{
    const QString raiz = m_contexto.programa().LocalPath;
    const QString pdf = common::findInstalledFile(raiz, QStringLiteral("\\extras\\datos.pdf"));
    // With no program folder set the document counts as not found, whatever path the search gave
    // back.
    if (raiz.isEmpty() || !QFileInfo(pdf).isFile()) {
        msgBox(QStringLiteral("No se encuentra el documento de instrucciones «%1».")
                   .arg(QDir::toNativeSeparators(pdf)),
               common::vbExclamation);
        return;
    }
    // If the document cannot be opened, the user is offered a copy of it instead of being left
    // with nothing.
    if (!common::openDocument(pdf))
        common::ofrecerCopiaDocumento(pdf, QStringLiteral("documentos PDF"), *common::messages(),
                                      QStringLiteral("Instrucciones.pdf"));
}

} // namespace workspace
