/*
 * Shows the rows held by a Recordset to Qt views and writes cell edits back through it. Cell
 * values are read from the recordset on demand; the model itself keeps just its columns, with
 * their field, caption and value list. Recordset signals become the begin/end calls Qt requires,
 * and a current-row change on either side is passed to the other, with two flags that stop echoes
 * and moves during a reset. Captions and value lists are ignored for columns that do not exist
 * yet, so the recordset or the column list must be set first. The functions at the end load value
 * lists and report failures in a message box.
 */
#include "data/recordsetmodel.h"

#include "common/messageservice.h"
#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "data/recordset.h"
#include "data/sqlfailure.h"

#include <QItemSelectionModel>

namespace data {

namespace {

bool isNumber(const QVariant &v)
{
    return common::isNumberType(v.typeId());
}

// A stored value and an item's value are the same: numbers by value, the
// rest by their text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // A missing value matches only another missing one, so an item stored as Null can give a text
    // to Null fields. Without this test a Null could equal an empty string through toString().
    const bool aMissing = common::isMissingValue(a);
    const bool bMissing = common::isMissingValue(b);
    if (aMissing || bMissing)
        return aMissing && bMissing;
    // Going through double lets an integer 1 match a 1.0. A number against a text falls to the
    // comparison below: 1 matches "1" but not "1.0". That comparison minds case, unlike the
    // textEquals() lookups.
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

QString textOf(const QVariant &v)
{
    return common::isMissingValue(v) ? QString() : v.toString();
}

} // namespace

RecordsetModel::RecordsetModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

// The service is kept by address and not owned, so it must outlive the model.
RecordsetModel::RecordsetModel(common::MessageService &mensajes, QObject *parent)
    : QAbstractTableModel(parent)
    , m_mensajes(&mensajes)
{ }

RecordsetModel::~RecordsetModel() = default;

void RecordsetModel::setRecordset(Recordset *recordset)
{
    // Drops every connection from the old recordset to this model, the lambdas included, as they
    // have the model as context. Otherwise its signals would go on resetting a model that now
    // shows other rows.
    if (m_recordset)
        disconnect(m_recordset, nullptr, this, nullptr);
    beginResetModel();
    m_recordset = recordset;
    rebuildColumns();
    endResetModel();
    if (!recordset)
        return;
    // The flag goes up before the model reset starts and comes down after it ends. In between, row
    // numbers of the view and the recordset need not agree, so neither side may move the other.
    connect(recordset, &Recordset::rowsAboutToBeReset, this, [this] {
        m_resetting = true;
        beginResetModel();
    });
    connect(recordset, &Recordset::rowsReset, this, [this] {
        rebuildColumns();
        endResetModel();
        m_resetting = false;
    });
    // rowCount() reads the recordset live, so the begin call has to run before the row is added or
    // removed and the end call after it.
    connect(recordset, &Recordset::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(recordset, &Recordset::rowInserted, this, [this] { endInsertRows(); });
    connect(recordset, &Recordset::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(recordset, &Recordset::rowRemoved, this, [this] { endRemoveRows(); });
    // The signal carries the recordset's field number, not a model column. With fields A, B bound
    // as B, A, a change in field 0 refreshes model column 1. The loop does not stop at a match
    // because one field can be bound to several columns.
    connect(recordset, &Recordset::valueChanged, this, [this](int row, int field) {
        for (int c = 0; c < m_columns.size(); ++c) {
            if (recordsetColumn(c) == field)
                Q_EMIT dataChanged(index(row, c), index(row, c));
        }
    });
    connect(recordset, &Recordset::moved, this, &RecordsetModel::syncSelectionToRecordset);
    // The recordset is not owned and may go first. Columns named through setColumns() survive with
    // their captions and lists; without such names no column is left.
    connect(recordset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_recordset = nullptr;
        rebuildColumns();
        endResetModel();
    });
}

// A name the recordset lacks still gets its column, but recordsetColumn() answers -1 for it, so it
// holds no stored value and cannot be edited.
void RecordsetModel::setColumns(const QStringList &fields)
{
    beginResetModel();
    m_boundFields = fields;
    rebuildColumns();
    endResetModel();
}

// Columns keep their caption and value list when the recordset's fields are
// read again.
void RecordsetModel::rebuildColumns()
{
    const QStringList fields = !m_boundFields.isEmpty()
        ? m_boundFields
        : (m_recordset ? m_recordset->fieldNames() : QStringList());
    QList<Column> columns;
    for (const QString &field : fields) {
        Column column;
        column.field = field;
        // Old columns are matched by field name, not position, so settings follow a field that
        // moves. Going from A, B to B, C keeps B's settings, drops A's and starts C afresh.
        for (const Column &old : std::as_const(m_columns)) {
            if (common::textEquals(old.field, field)) {
                column = old;
                column.field = field;
                break;
            }
        }
        // Only a caption set through setCaption() is carried over; a default one is taken again
        // from the field name.
        if (!column.captionSet)
            column.caption = field;
        columns << column;
    }
    m_columns = columns;
}

QString RecordsetModel::columnField(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
}

int RecordsetModel::columnOf(const QVariant &nameOrIndex) const
{
    // A number is always an index, never a name; the text "2" is looked up as a field or caption.
    if (isNumber(nameOrIndex)) {
        const int column = nameOrIndex.toInt();
        return column >= 0 && column < m_columns.size() ? column : -1;
    }
    const QString name = nameOrIndex.toString();
    for (int c = 0; c < m_columns.size(); ++c) {
        if (common::textEquals(m_columns.at(c).field, name))
            return c;
    }
    // Captions are tried only after every field name has failed, so a field name wins over an
    // equal caption on an earlier column. Among equals the first column wins.
    for (int c = 0; c < m_columns.size(); ++c) {
        if (common::textEquals(m_columns.at(c).caption, name))
            return c;
    }
    return -1;
}

// Looked up by name at each call, since bound columns may be in another order than the fields and
// a new open can renumber them. The -1 also makes flags() refuse editing.
int RecordsetModel::recordsetColumn(int column) const
{
    if (!m_recordset || column < 0 || column >= m_columns.size())
        return -1;
    return m_recordset->fieldIndex(m_columns.at(column).field);
}

void RecordsetModel::setCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    m_columns[column].captionSet = true;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString RecordsetModel::caption(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).caption : QString();
}

void RecordsetModel::setAllowUpdate(bool allow)
{
    if (allow == m_allowUpdate)
        return;
    m_allowUpdate = allow;
    // Qt has no signal for changed flags, so dataChanged over the whole grid makes views look at
    // the cells again. An empty grid has no corner cells to name.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::DisplayRole });
}

void RecordsetModel::clearValueItems(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // The translation switch stays as it was; with it on and no items, cells show their own text.
    m_columns[column].items.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void RecordsetModel::addValueItem(int column, const QVariant &value, const QString &displayValue)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Items are appended without looking for repeats; displayText() takes the first match, so a
    // later item for the same value is not shown. With translation off nothing visible changes, so
    // no repaint is asked for.
    m_columns[column].items << ValueItem { value, displayValue };
    if (m_columns.at(column).translate && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void RecordsetModel::setTranslate(int column, bool translate)
{
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).translate == translate)
        return;
    m_columns[column].translate = translate;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

bool RecordsetModel::translates(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).translate;
}

QList<ValueItem> RecordsetModel::valueItems(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).items : QList<ValueItem>();
}

// Searches the list whether or not translation is on; data() is what checks the switch. With items
// 1 "Alta" and 2 "Baja", a stored 2.0 gives "Baja" and 3 gives "3".
QString RecordsetModel::displayText(int column, const QVariant &value) const
{
    if (column >= 0 && column < m_columns.size()) {
        for (const ValueItem &item : m_columns.at(column).items) {
            if (sameValue(item.value, value))
                return item.displayValue;
        }
    }
    return textOf(value);
}

// An index kept from before rows were removed can still be valid to Qt, so its row and column are
// checked against the present counts.
bool RecordsetModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < rowCount()
        && index.column() < columnCount();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    if (parent.isValid() || !m_recordset)
        return 0;
    return m_recordset->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index) || !m_recordset)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const QVariant value = m_recordset->valueAt(index.row(), recordsetColumn(index.column()));
    if (role == Qt::DisplayRole && m_columns.at(index.column()).translate)
        return displayText(index.column(), value);
    if (common::isMissingValue(value))
        return QVariant();
    return value;
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Checking flags() here holds direct calls to the same rule as the view's editors.
    if (role != Qt::EditRole || !isCell(index) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = recordsetColumn(index.column());
    QVariant stored = value;
    const Column &column = m_columns.at(index.column());
    if (column.translate && value.typeId() == QMetaType::QString) {
        // With an item 1 "Alta", typing "alta" stores 1. A text that matches no item is stored as
        // typed.
        for (const ValueItem &item : column.items) {
            if (common::textEquals(item.displayValue, value.toString())) {
                stored = item.value;
                break;
            }
        }
    }
    // setValue() works on the current row, so the edited row must be made current first. That move
    // saves a pending edit of another row, and if it fails nothing here is changed.
    if (!m_recordset->moveToRow(index.row()))
        return false;
    // setValue() reports errors by throwing, and an exception must not pass through the Qt view
    // that called setData().
    try {
        m_recordset->setValue(field, stored);
    } catch (...) {
        return false;
    }
    if (!m_recordset->update()) {
        // The message comes before cancelUpdate(), because a call that works clears lastError().
        // The cancel is needed since a failed edit stays pending and would block later moves.
        showRefusal();
        m_recordset->cancelUpdate();
        return false;
    }
    return true;
}

// The refusal's own text; any other failure as the saving helpers word it.
void RecordsetModel::showRefusal() const
{
    if (!m_mensajes)
        return;
    // An empty text means there is no refusal wording for this failure, and the general message is
    // used instead.
    const QString refusal
        = textoValorRechazado(clasificarFalloSql(m_recordset->database(), m_recordset->lastError()));
    common::MessageRequest request;
    if (!refusal.isEmpty()) {
        request.icon = common::MessageIcon::Exclamation;
        request.text = refusal;
    } else {
        request.icon = common::MessageIcon::Critical;
        request.text = QStringLiteral("Error en UPDATE: ") + m_recordset->lastErrorText();
    }
    m_mensajes->message(request);
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section).caption)
                                                          : QVariant();
    // Row headers count from 1, as absolutePosition() does.
    return section + 1;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_allowUpdate && m_recordset && recordsetColumn(index.column()) >= 0 && m_recordset->isUpdatable())
        f |= Qt::ItemIsEditable;
    return f;
}

void RecordsetModel::followSelection(QItemSelectionModel *selection)
{
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection || selection->model() != this)
        return;
    // After a click on row 5 the recordset moves there and emits moved();
    // syncSelectionToRecordset() then finds both on the same row and stops.
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || m_resetting || !m_recordset || !current.isValid())
            return;
        if (current.row() == m_recordset->currentRow())
            return;
        // A row whose pending edit cannot be saved keeps the recordset: the
        // view goes back to it.
        if (!m_recordset->moveToRow(current.row()))
            syncSelectionToRecordset();
    });
    // On attaching, the recordset leads: the view goes to its current row.
    syncSelectionToRecordset();
}

void RecordsetModel::syncSelectionToRecordset()
{
    if (!m_selection || m_resetting || m_syncing || !m_recordset)
        return;
    // setCurrentIndex() emits currentRowChanged before it returns; the flag makes the handler in
    // followSelection() ignore it.
    m_syncing = true;
    const int row = m_recordset->currentRow();
    if (row < 0) {
        m_selection->clearCurrentIndex();
    } else if (m_selection->currentIndex().row() != row) {
        // Keeps the column the view was in. Without a current index the column is -1, which is
        // raised to 0.
        const int column = std::max(m_selection->currentIndex().column(), 0);
        if (column < columnCount())
            m_selection->setCurrentIndex(index(row, column),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

void CrearValueItems(RecordsetModel *grid, Recordset *rs, const QString &NombreCampoID,
                     const QString &NombreCampoValor, const QVariant &NombreoNumeroColumna, bool Resetear)
{
    try {
        // Thrown inside the try so that a missing object ends in the same message as the other
        // errors.
        if (!grid || !rs)
            throw common::VbError(91, QStringLiteral("Variable de objeto o bloque With no establecida"));
        const int column = grid->columnOf(NombreoNumeroColumna);
        if (column < 0)
            throw common::VbError::subscriptOutOfRange();
        if (Resetear)
            grid->clearValueItems(column);
        // moveFirst() answers false on an empty recordset, which is no error here: the loop is
        // skipped and translation is still turned on.
        if (rs->recordCount() > 0 && !rs->moveFirst())
            throw common::VbError(3021, rs->lastErrorText());
        while (!rs->eof()) {
            grid->addValueItem(column, rs->value(NombreCampoID), textOf(rs->value(NombreCampoValor)));
            // Stepping from the last row to EOF counts as a move that worked. A false means the
            // row did not change, and without the throw the loop would never end.
            if (!rs->moveNext())
                throw common::VbError(3021, rs->lastErrorText());
        }
        // Turned on last, so a column not yet translated is repainted once and not for each item.
        // After an error midway the items already added stay and the switch is left alone.
        grid->setTranslate(column, true);
    } catch (...) {
        common::msgBox(QStringLiteral("Error al crear los ValueItems Columna ")
                       + NombreoNumeroColumna.toString() + QStringLiteral(" en la tabla ")
                       + (grid ? grid->objectName() : QString()));
    }
}

void CrearValueItemsAñadir(RecordsetModel *grid, Recordset *, const QString &, const QString &,
                           const QString &NombreColumna, const QVariant &ValorVisible,
                           const QVariant &Valorreal)
{
    // A missing grid and an unknown column take the same error path. The column is given as text,
    // so it is found by field name or caption, never by number.
    const int column = grid ? grid->columnOf(NombreColumna) : -1;
    if (column < 0) {
        common::msgBox(QStringLiteral("Error al crear los CrearValueItemsAñadir Columna ") + NombreColumna
                       + QStringLiteral(" en la tabla ") + (grid ? grid->objectName() : QString()));
        return;
    }
    grid->addValueItem(column, Valorreal, textOf(ValorVisible));
    grid->setTranslate(column, true);
}

} // namespace data
