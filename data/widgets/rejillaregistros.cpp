#include "data/widgets/rejillaregistros.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QStyledItemDelegate>

namespace data {

// The grid's delegate: writes the editor's value as QStyledItemDelegate does
// and keeps whether the model took it.
class EditorRejilla : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // A commit started while the refusal's message is shown (the editor
        // loses the focus to it) waits for the one under way.
        if (m_escribiendo)
            return;
        QByteArray propiedad = editor->metaObject()->userProperty().name();
        if (propiedad.isEmpty())
            propiedad = QByteArrayLiteral("text");
        const QVariant valor = editor->property(propiedad.constData());
        if (editor == m_editorRechazado && valor == m_valorRechazado) {
            m_rechazado = true; // shown already: nothing new to write
            return;
        }
        m_escribiendo = true;
        m_rechazado = !model->setData(index, valor, Qt::EditRole);
        m_escribiendo = false;
        m_editorRechazado = m_rechazado ? editor : nullptr;
        m_valorRechazado = m_rechazado ? valor : QVariant();
    }

    // The row going back to its stored value while a refused value is being
    // written must not overwrite what the user typed.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (!m_escribiendo)
            QStyledItemDelegate::setEditorData(editor, index);
    }

    bool escribiendo() const { return m_escribiendo; }
    // Whether the last commit was refused; asking forgets it.
    bool tomarRechazo() const
    {
        const bool r = m_rechazado;
        m_rechazado = false;
        return r;
    }
    void olvidar() const
    {
        m_rechazado = false;
        m_editorRechazado = nullptr;
        m_valorRechazado = QVariant();
    }

private:
    mutable bool m_escribiendo = false;
    mutable bool m_rechazado = false;
    mutable QPointer<QWidget> m_editorRechazado;
    mutable QVariant m_valorRechazado;
};

RejillaRegistros::RejillaRegistros(QWidget *parent)
    : QTableView(parent)
    , m_editor(new EditorRejilla(this))
{
    setItemDelegate(m_editor);
}

void RejillaRegistros::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_editor->escribiendo())
        return;
    if (hint != QAbstractItemDelegate::RevertModelCache && m_editor->tomarRechazo()) {
        // Back to the cell being edited, once the move that closed it is over.
        const QPersistentModelIndex celda(indexAt(editor->geometry().center()));
        const QPointer<QWidget> abierto(editor);
        QMetaObject::invokeMethod(
            this,
            [this, celda, abierto] {
                if (!abierto)
                    return;
                if (celda.isValid() && currentIndex() != QModelIndex(celda))
                    setCurrentIndex(celda);
                abierto->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_editor->olvidar();
    QTableView::closeEditor(editor, hint);
}

} // namespace data
