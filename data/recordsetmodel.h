#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "data/recordset.h"

class QItemSelectionModel;

namespace common {
class MessageService;
}

namespace data {

// One entry of a column's value list: the value stored in the field and the
// text shown for it.
struct ValueItem
{
    QVariant value;
    QString displayValue;
};

// A grid's table model over a Recordset: one model row per row held, one
// column per bound field, in the order given (every field by default).
// Each column has a caption, and a value list with a translation switch:
// when the switch is on the column shows the item text of the stored value
// (DisplayRole) while EditRole keeps the stored value.
//
// Editing (when allowUpdate() is on and the recordset is updatable) writes
// through the recordset and saves the row at once; a translated column takes
// an item's text as well as a stored value. A write the database refuses (or
// the check before binding: a repeated key, Null in a NOT NULL column, a text
// too long or invalid, an overflow) leaves the row as it was, and setData()
// answers false after showing the refusal in Spanish through the message
// service the model is given (none: nothing is shown). With a selection model attached,
// the view's current row and the recordset's current row follow each other.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordsetModel(QObject *parent = nullptr);
    explicit RecordsetModel(common::MessageService &mensajes, QObject *parent = nullptr);
    ~RecordsetModel() override;

    void setRecordset(Recordset *recordset);
    Recordset *recordset() const { return m_recordset; }

    // Columns bound to these fields, in this order; empty: every field.
    void setColumns(const QStringList &fields);
    // The field bound to a column (DataField).
    QString columnField(int column) const;
    // The column bound to a field or captioned so (without regard to case),
    // or by number; -1 when none.
    int columnOf(const QVariant &nameOrIndex) const;

    void setCaption(int column, const QString &caption);
    QString caption(int column) const;

    // AllowUpdate; off by default.
    void setAllowUpdate(bool allow);
    bool allowUpdate() const { return m_allowUpdate; }

    // The three operations of a column's value list.
    void clearValueItems(int column);
    void addValueItem(int column, const QVariant &value, const QString &displayValue);
    void setTranslate(int column, bool translate);
    bool translates(int column) const;
    QList<ValueItem> valueItems(int column) const;
    // The text shown for a stored value; the value's own text when no item has it.
    QString displayText(int column, const QVariant &value) const;

    // The view's current row follows the recordset and the other way round.
    void followSelection(QItemSelectionModel *selection);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Column
    {
        QString field;
        QString caption;
        bool captionSet = false;
        QList<ValueItem> items;
        bool translate = false;
    };

    void rebuildColumns();
    bool isCell(const QModelIndex &index) const;
    int recordsetColumn(int column) const;
    void syncSelectionToRecordset();
    void showRefusal() const;

    common::MessageService *m_mensajes = nullptr;
    QPointer<Recordset> m_recordset;
    QStringList m_boundFields;
    QList<Column> m_columns;
    bool m_allowUpdate = false;
    bool m_resetting = false;
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncing = false;
};

// Fills the value list of the column `NombreoNumeroColumna` (a name or a
// number) of `grid` from the rows of `rs`: stored value field
// `NombreCampoID`, shown text field `NombreCampoValor` (Null as empty text),
// after clearing the list when `Resetear`; then turns the column's
// translation on. The walk leaves `rs` at EOF. An error shows "Error al crear
// los ValueItems Columna <column> en la tabla <grid's objectName>".
void CrearValueItems(RecordsetModel *grid, Recordset *rs, const QString &NombreCampoID,
                     const QString &NombreCampoValor, const QVariant &NombreoNumeroColumna, bool Resetear);

// Adds one item (`Valorreal` stored, `ValorVisible` shown) to the value list
// of column `NombreColumna` and turns its translation on. The recordset and
// field names are not read. An error shows "Error al crear los
// CrearValueItemsAñadir Columna <column> en la tabla <grid's objectName>".
void CrearValueItemsAñadir(RecordsetModel *grid, Recordset *rs, const QString &NombreCampoID,
                           const QString &NombreCampoValor, const QString &NombreColumna,
                           const QVariant &ValorVisible, const QVariant &Valorreal);

} // namespace data
