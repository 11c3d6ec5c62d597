#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "data/recordset.h"

class QWidget;

namespace data {

// Binds a box to a field of a recordset, as a bound control of a data
// control: the box shows the field of the current row, follows the row moves,
// and a change the user makes goes into the row held (an edit that the
// recordset saves on its next move or update()).
//
// Known boxes: common::NumberBox (its value: a double, Null when empty),
// QLineEdit (text; empty text is Null unless the field holds text), QComboBox (per comboValue()), QCheckBox
// (-1 and 0, Null unchecked), QDateEdit/QDateTimeEdit (Null shows the minimum date and is written back when
// the box shows it and has a special value text), QSpinBox and QDoubleSpinBox (Null shows the minimum). Any
// other widget by its user property. Without a current row the box is cleared.
class FieldBinding : public QObject
{
    Q_OBJECT

public:
    // What a combo box's value is.
    enum class ComboValue { Text, Index, ItemData };

    FieldBinding(QWidget *box, Recordset *recordset, const QString &field, QObject *parent = nullptr);
    ~FieldBinding() override;

    QWidget *box() const { return m_box; }
    Recordset *recordset() const { return m_recordset; }
    QString field() const { return m_field; }

    void setComboValue(ComboValue mode);
    ComboValue comboValue() const { return m_comboValue; }

    // Shows the current row's value again.
    void refresh();
    // Writes the box's value into the current row; false without a current
    // row or when the field is missing.
    bool writeBack();

private Q_SLOTS:
    void onUserEdit();

private:
    QVariant boxValue() const;
    void showValue(const QVariant &value);

    QPointer<QWidget> m_box;
    QPointer<Recordset> m_recordset;
    QString m_field;
    ComboValue m_comboValue = ComboValue::Text;
    QMetaProperty m_userProperty;
    bool m_showing = false;
    bool m_writing = false;
};

} // namespace data
