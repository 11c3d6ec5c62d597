#pragma once

#include <QPointer>
#include <QTableView>
#include <QVariant>

namespace data {

class EditorRejilla;

// A grid over a RecordsetModel whose cell editor stays open, with the text
// typed, when the model refuses the value (the model shows the refusal): the
// user corrects it or leaves with Esc. Moving to another cell meanwhile goes
// back to the cell being edited; the same refused value is not sent twice.
class RejillaRegistros : public QTableView
{
    Q_OBJECT

public:
    explicit RejillaRegistros(QWidget *parent = nullptr);

    // A cell editor is open.
    bool editando() const { return state() == EditingState; }

protected Q_SLOTS:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    EditorRejilla *m_editor = nullptr;
};

} // namespace data
