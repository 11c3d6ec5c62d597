/*
 * Keeps a widget and one field of a Recordset's current row in step, in both directions. Signals
 * from the recordset lead to refresh(), which reads the value and passes it to showValue();
 * signals from the widget lead to onUserEdit() and writeBack(), which stores what boxValue()
 * reads. Two flags stop this from looping: m_showing mutes the widget's signals while a value is
 * being shown, and m_writing mutes the recordset's valueChanged while a value is being stored.
 * showValue() and boxValue() mirror each other, so a widget type added to one needs its
 * counterpart in the other and a signal in the constructor.
 */
#include "data/widgets/fieldbinding.h"

#include "common/variants.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/sqldialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSpinBox>

namespace data {

FieldBinding::FieldBinding(QWidget *box, Recordset *recordset, const QString &field, QObject *parent)
    : QObject(parent)
    , m_box(box)
    , m_recordset(recordset)
    , m_field(field)
{
    // Nothing is connected and the box keeps its present content; writeBack() on such a binding
    // returns false.
    if (!box || !recordset)
        return;
    // The user's changes; our own showing of a value is told apart by m_showing.
    // A number box is a line edit that holds a value: it reports a new value
    // when it is left or its value is set, not on every key.
    if (auto *number = qobject_cast<common::NumberBox *>(box)) {
        connect(number, &common::NumberBox::valueChanged, this, &FieldBinding::onUserEdit);
    } else if (auto *line = qobject_cast<QLineEdit *>(box)) {
        // textEdited is raised by typing but not by setText(), unlike textChanged.
        connect(line, &QLineEdit::textEdited, this, &FieldBinding::onUserEdit);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        connect(combo, &QComboBox::currentIndexChanged, this, &FieldBinding::onUserEdit);
        // Typing in an editable combo changes its text without changing the index, so the index
        // signal alone would miss it.
        connect(combo, &QComboBox::editTextChanged, this, &FieldBinding::onUserEdit);
    } else if (auto *check = qobject_cast<QCheckBox *>(box)) {
        connect(check, &QCheckBox::toggled, this, &FieldBinding::onUserEdit);
    } else if (auto *dateTime = qobject_cast<QDateTimeEdit *>(box)) {
        connect(dateTime, &QDateTimeEdit::dateTimeChanged, this, &FieldBinding::onUserEdit);
    } else if (auto *spin = qobject_cast<QSpinBox *>(box)) {
        connect(spin, &QSpinBox::valueChanged, this, &FieldBinding::onUserEdit);
    } else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(box)) {
        connect(doubleSpin, &QDoubleSpinBox::valueChanged, this, &FieldBinding::onUserEdit);
    } else {
        // The type is unknown at compile time, so the signal is found at run time and joined to
        // onUserEdit(), which must remain a slot to be found by name. Without a notify signal the
        // box still shows values, but its changes reach the row only through a call to
        // writeBack().
        m_userProperty = box->metaObject()->userProperty();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onUserEdit()"));
        if (m_userProperty.hasNotifySignal())
            connect(box, m_userProperty.notifySignal(), this, slot);
    }
    connect(recordset, &Recordset::moved, this, &FieldBinding::refresh);
    connect(recordset, &Recordset::rowsReset, this, &FieldBinding::refresh);
    // Only a change to the bound field in the current row matters: with row 4 current, a change in
    // row 5 is ignored. The m_writing test keeps our own write from showing the value again under
    // the user's typing, which in a line edit would move the cursor.
    connect(recordset, &Recordset::valueChanged, this, [this](int row, int column) {
        if (!m_writing && m_recordset && row == m_recordset->currentRow()
            && column == m_recordset->fieldIndex(m_field))
            refresh();
    });
    refresh();
}

FieldBinding::~FieldBinding() = default;

// The constructor has already shown the value in Text mode, so it must be shown again. With a
// field value of 2, Text looks for an item reading "2", while Index selects the third item.
void FieldBinding::setComboValue(ComboValue mode)
{
    m_comboValue = mode;
    refresh();
}

void FieldBinding::refresh()
{
    if (!m_box)
        return;
    // Stays invalid without a recordset, a current row or a matching column, and is still passed
    // on so that the box does not keep the previous row's value.
    QVariant value;
    if (m_recordset && m_recordset->hasCurrentRow()) {
        const int column = m_recordset->fieldIndex(m_field);
        if (column >= 0)
            value = m_recordset->valueAt(m_recordset->currentRow(), column);
    }
    // The setters emit their change signals before they return, so the flag has to surround the
    // whole call; otherwise moving to a row would count as editing it.
    m_showing = true;
    showValue(value);
    m_showing = false;
}

void FieldBinding::onUserEdit()
{
    if (!m_showing)
        writeBack();
}

bool FieldBinding::writeBack()
{
    if (!m_box || !m_recordset || !m_recordset->hasCurrentRow() || !m_recordset->hasField(m_field))
        return false;
    m_writing = true;
    bool ok = true;
    // An exception from setValue() becomes a false result, so it neither leaves the slot that
    // called us nor skips the reset of m_writing. The box is not refreshed and goes on showing
    // what the user entered.
    try {
        m_recordset->setValue(m_field, boxValue());
    } catch (...) {
        ok = false;
    }
    m_writing = false;
    return ok;
}

// Derived types are tested before their bases: NumberBox before QLineEdit, QDateEdit before
// QDateTimeEdit. In the other order the base branch would take them.
void FieldBinding::showValue(const QVariant &value)
{
    const bool missing = common::isMissingValue(value);
    QWidget *box = m_box;
    if (auto *number = qobject_cast<common::NumberBox *>(box)) {
        number->setValue(value);
    } else if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(missing ? QString() : value.toString());
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        switch (m_comboValue) {
        case ComboValue::Text:
            if (combo->isEditable())
                combo->setEditText(missing ? QString() : value.toString());
            else
                combo->setCurrentIndex(missing ? -1 : combo->findText(value.toString()));
            break;
        case ComboValue::Index:
            combo->setCurrentIndex(missing ? -1 : value.toInt());
            break;
        case ComboValue::ItemData:
            // findData() gives -1 when no item carries the value, which leaves the combo without a
            // selection.
            combo->setCurrentIndex(missing ? -1 : combo->findData(value));
            break;
        }
    } else if (auto *check = qobject_cast<QCheckBox *>(box)) {
        check->setChecked(!missing && value.toBool());
    } else if (auto *date = qobject_cast<QDateEdit *>(box)) {
        const QDate d = missing ? QDate() : value.toDate();
        // An unreadable date is treated like a missing one. At the minimum Qt shows the special
        // value text, if one is set.
        date->setDate(d.isValid() ? d : date->minimumDate());
    } else if (auto *dateTime = qobject_cast<QDateTimeEdit *>(box)) {
        const QDateTime t = missing ? QDateTime() : value.toDateTime();
        dateTime->setDateTime(t.isValid() ? t : dateTime->minimumDateTime());
    } else if (auto *spin = qobject_cast<QSpinBox *>(box)) {
        spin->setValue(missing ? spin->minimum() : value.toInt());
    } else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(box)) {
        doubleSpin->setValue(missing ? doubleSpin->minimum() : value.toDouble());
    } else if (m_userProperty.isValid()) {
        // A missing value is written as a default-constructed value of the property's own type,
        // for example an empty string.
        m_userProperty.write(box, missing ? QVariant(m_userProperty.metaType()) : value);
    }
}

// Precondition: m_box and m_recordset are not null, which writeBack() checks before calling.
QVariant FieldBinding::boxValue() const
{
    QWidget *box = m_box;
    if (auto *number = qobject_cast<common::NumberBox *>(box))
        return number->value();
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        const QString text = line->text();
        const int column = m_recordset->fieldIndex(m_field);
        if (text.isEmpty() && m_recordset->fieldType(column).id() != QMetaType::QString)
            return common::nullValue();
        return text;
    }
    if (auto *combo = qobject_cast<QComboBox *>(box)) {
        switch (m_comboValue) {
        case ComboValue::Text:
            return combo->currentText();
        case ComboValue::Index:
            return combo->currentIndex() < 0 ? common::nullValue() : QVariant(combo->currentIndex());
        case ComboValue::ItemData:
            return combo->currentData().isValid() ? combo->currentData() : common::nullValue();
        }
    }
    if (auto *check = qobject_cast<QCheckBox *>(box))
        return SqlDialect::booleanValue(check->isChecked());
    if (auto *date = qobject_cast<QDateEdit *>(box)) {
        // The minimum stands for Null only when a special value text is set; without one it is an
        // ordinary date and is stored as such. The date-time and spin boxes below follow the same
        // rule.
        if (date->date() == date->minimumDate() && !date->specialValueText().isEmpty())
            return common::nullValue();
        return date->date();
    }
    if (auto *dateTime = qobject_cast<QDateTimeEdit *>(box)) {
        if (dateTime->dateTime() == dateTime->minimumDateTime() && !dateTime->specialValueText().isEmpty())
            return common::nullValue();
        return dateTime->dateTime();
    }
    if (auto *spin = qobject_cast<QSpinBox *>(box)) {
        if (spin->value() == spin->minimum() && !spin->specialValueText().isEmpty())
            return common::nullValue();
        return spin->value();
    }
    if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(box)) {
        if (doubleSpin->value() == doubleSpin->minimum() && !doubleSpin->specialValueText().isEmpty())
            return common::nullValue();
        return doubleSpin->value();
    }
    if (m_userProperty.isValid())
        return m_userProperty.read(box);
    return QVariant();
}

} // namespace data
