/*
 * Shows records in a table whose delegate builds, fills and commits cell editors from per-column
 * settings kept in a hash. A commit goes through the delegate's setModelData, which notes whether
 * the model took the value; the view's closeEditor, called after it, consumes that note and either
 * keeps the editor open or closes it and emits the signal. Check boxes and list picks write to the
 * model directly, without waiting for a close. Messages and focus changes can re-enter this path,
 * so flags in the delegate hold back nested commits, refills and closes.
 */
#include "data/widgets/rejillaregistros.h"

#include "common/messageservice.h"
#include "common/variants.h"
#include "common/widgets/numberbox.h"
#include "data/recordsetmodel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace data {

namespace {

// A stored Boolean as the check box reads it: True (-1 or 1), a non-zero
// number or "true"-like text is checked; Null and 0 are not.
bool marcado(const QVariant &v)
{
    if (common::isMissingValue(v) || !v.isValid())
        return false;
    // The number is tried before toBool because QVariant reads any text but "", "0" and "false" as
    // true: "0.0" would come out checked, while as a number it is 0 and stays unchecked.
    bool esNumero = false;
    const double n = v.toDouble(&esNumero);
    if (esNumero)
        return n != 0.0;
    return v.toBool();
}

} // namespace

// The grid's delegate: writes the editor's value as QStyledItemDelegate does
// and keeps whether the model took it; builds the column editors and looks
// the grid gives.
class EditorRejilla : public QStyledItemDelegate
{
public:
    explicit EditorRejilla(RejillaRegistros *rejilla)
        : QStyledItemDelegate(rejilla)
        , m_rejilla(rejilla)
    { }

    // Wraps crearEditor so that its result is recorded whichever branch built it. The record is a
    // QPointer, which turns null when the editor is destroyed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = crearEditor(parent, option, index);
        m_abierto = editor;
        return editor;
    }

    QWidget *abierto() const { return m_abierto; }

    QWidget *crearEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        // The order of the tests settles columns with several settings: read-only or check box
        // gives no editor, then a list wins over a number box, and the length limit reaches only
        // the default editor.
        const RejillaRegistros::Columna *c = m_rejilla->columna(index.column());
        if (!c)
            return QStyledItemDelegate::createEditor(parent, option, index);
        if (c->soloLectura || c->casilla)
            return nullptr;
        if (c->lista) {
            auto *combo = new QComboBox(parent);
            if (const auto *modelo = qobject_cast<const RecordsetModel *>(index.model())) {
                for (const ValueItem &item : modelo->valueItems(index.column()))
                    combo->addItem(item.displayValue, item.value);
            }
            // A persistent index follows its cell if rows are inserted or removed while the list
            // is open. The activated signal comes from the user's choice alone, so setEditorData
            // moving the selection does not write anything.
            const QPersistentModelIndex celda(index);
            QObject::connect(combo, &QComboBox::activated, m_rejilla,
                             [this, combo, celda](int posicion) { elegir(combo, celda, posicion); });
            return combo;
        }
        if (c->numerico) {
            auto *caja = new common::NumberBox(parent);
            caja->setFixedSeparators(c->separadoresEditor);
            caja->setDisplayFormat(c->formatoPresentacion);
            caja->setEditFormat(c->formatoEdicion);
            caja->setRange(c->minimo, c->maximo);
            caja->setFieldName(c->nombreCampo);
            // The refusal is told once, by the grid's commit.
            caja->setTellsRefusal(false);
            caja->setFrame(false);
            return caja;
        }
        // The default editor depends on the value's type, so the limit is applied only when it
        // turns out to be a line edit; a length of 0 keeps that editor's own limit.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *linea = qobject_cast<QLineEdit *>(editor); linea && c->longitud > 0)
            linea->setMaxLength(c->longitud);
        return editor;
    }

    // This override returns nothing, so the outcome travels in m_rechazado and m_columnaGuardada,
    // which closeEditor reads afterwards.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // A commit started while the refusal's message is shown (the editor
        // loses the focus to it) waits for the one under way.
        if (m_escribiendo)
            return;
        // The refusal's message is under way: the editor keeps its text.
        if (m_avisando && qobject_cast<common::NumberBox *>(editor)) {
            // Marked as refused so that the close following this commit leaves the editor open.
            m_rechazado = true;
            return;
        }
        QVariant valor;
        if (auto *caja = qobject_cast<common::NumberBox *>(editor)) {
            if (!caja->commitText()) {
                m_rechazado = true; // the text is not a number: the box keeps it
                avisarRechazo(caja);
                return;
            }
            valor = caja->value();
        } else if (auto *combo = qobject_cast<QComboBox *>(editor);
                   combo && m_rejilla->columnaLista(index.column())) {
            // setEditorData selects no entry when the stored value is not in the list; returning
            // here keeps that value instead of writing an empty one.
            if (combo->currentIndex() < 0)
                return;
            valor = combo->currentData();
            // A pick wrote it already.
            if (valor == model->data(index, Qt::EditRole))
                return;
        } else {
            // The user property is the one Qt marks as the editor's value. A class without one
            // yields an empty name, and "text" is read instead.
            QByteArray propiedad = editor->metaObject()->userProperty().name();
            if (propiedad.isEmpty())
                propiedad = QByteArrayLiteral("text");
            valor = editor->property(propiedad.constData());
        }
        // If 500 was refused and the user tabs away unchanged, the second commit stops here, still
        // counted as refused, and the model is not asked again. Changing it to 50 goes on to
        // setData.
        if (editor == m_editorRechazado && valor == m_valorRechazado) {
            m_rechazado = true; // shown already: nothing new to write
            return;
        }
        // setData may show a message and run events before it returns. While this flag is set,
        // setModelData, setEditorData and closeEditor return at once, so the editor and its text
        // survive.
        m_escribiendo = true;
        m_rechazado = !model->setData(index, valor, Qt::EditRole);
        m_escribiendo = false;
        // A stored value clears the remembered pair, so a value refused earlier is sent again if
        // it is typed after a successful one.
        m_editorRechazado = m_rechazado ? editor : nullptr;
        m_valorRechazado = m_rechazado ? valor : QVariant();
        // A refusal is signalled at once. A stored value only leaves its column number here, and
        // closeEditor emits valorGuardado once the editor has been closed.
        if (m_rechazado)
            Q_EMIT m_rejilla->valorRechazado(index.column());
        else
            m_columnaGuardada = index.column();
    }

    // The row going back to its stored value while a refused value is being
    // written must not overwrite what the user typed.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_escribiendo)
            return;
        if (auto *caja = qobject_cast<common::NumberBox *>(editor)) {
            caja->setValue(index.data(Qt::EditRole));
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(editor);
            combo && m_rejilla->columnaLista(index.column())) {
            const QVariant v = index.data(Qt::EditRole);
            // Stays -1 when no entry holds the stored value, which leaves the combo box without a
            // selection rather than on a wrong entry.
            int posicion = -1;
            for (int i = 0; i < combo->count(); ++i) {
                if (combo->itemData(i) == v) {
                    posicion = i;
                    break;
                }
            }
            combo->setCurrentIndex(posicion);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const RejillaRegistros::Columna *c = m_rejilla->columna(index.column());
        if (!c || !c->casilla)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The model's flags are tested as well as the column setting, since a check box is toggled
        // without opening an editor, where the view would test them itself.
        if (c->soloLectura || !(model->flags(index) & Qt::ItemIsEditable))
            return false;
        bool cambiar = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *raton = static_cast<QMouseEvent *>(event);
            cambiar = raton->button() == Qt::LeftButton && option.rect.contains(raton->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true; // the release did it
        } else if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            cambiar = tecla == Qt::Key_Space || tecla == Qt::Key_Select;
        }
        if (!cambiar)
            return false;
        // The new value is a plain bool whatever was stored: -1 becomes false, and Null or 0
        // becomes true. No editor closes afterwards, so the signals are emitted here.
        const bool nuevo = !marcado(model->data(index, Qt::EditRole));
        if (model->setData(index, nuevo, Qt::EditRole))
            Q_EMIT m_rejilla->valorGuardado(index.column());
        else
            Q_EMIT m_rejilla->valorRechazado(index.column());
        return true;
    }

    // Goes through the same initStyleOption that painting uses, so the text returned matches the
    // cell drawn.
    QString texto(QStyleOptionViewItem *opcion, const QModelIndex &index) const
    {
        initStyleOption(opcion, index);
        return opcion->text;
    }

    // Why the editor refused its text, once the commit is over; the focus
    // the message takes commits nothing more meanwhile.
    void avisarRechazo(common::NumberBox *caja) const
    {
        if (m_avisando)
            return;
        // Set from the moment the message is queued until it is dismissed; meanwhile setModelData
        // treats commits from number boxes as refused and no second message is queued.
        m_avisando = true;
        const QPointer<common::NumberBox> editor(caja);
        // The reason is copied now because the box may have changed by the time the message runs,
        // and the QPointer covers an editor destroyed by then. With the grid as receiver, the
        // queued call is dropped if the grid goes first.
        QMetaObject::invokeMethod(
            m_rejilla,
            [this, editor, why = caja->rejection()] {
                common::msgBox(why, common::vbExclamation);
                m_avisando = false;
                if (editor) {
                    editor->setFocus(Qt::OtherFocusReason);
                    editor->selectAll();
                }
            },
            Qt::QueuedConnection);
    }

    bool escribiendo() const { return m_escribiendo; }
    // Whether the last commit was refused; asking forgets it.
    bool tomarRechazo() const
    {
        // Cleared on reading, so one refused commit holds back one close; the next commit must
        // report its own outcome.
        const bool r = m_rechazado;
        m_rechazado = false;
        return r;
    }
    // The column of the last value stored by an editor; -1 when none.
    int tomarGuardado() const
    {
        const int c = m_columnaGuardada;
        m_columnaGuardada = -1;
        return c;
    }
    // Called when an editor really closes. Without it, a refusal left over from this editor could
    // hold back the closing of the next one.
    void olvidar() const
    {
        m_rechazado = false;
        m_editorRechazado = nullptr;
        m_valorRechazado = QVariant();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const RejillaRegistros::Columna *c = m_rejilla->columna(index.column());
        if (!c)
            return;
        if (c->soloLectura)
            option->backgroundBrush = RejillaRegistros::colorSoloLectura();
        // The text is cleared so that the stored value is not written beside the box. A check box
        // column ignores its display format.
        if (c->casilla) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = marcado(index.data(Qt::EditRole)) ? Qt::Checked : Qt::Unchecked;
            option->text.clear();
            option->displayAlignment = Qt::AlignCenter;
        } else if (!c->formato.isEmpty()) {
            // Formats the stored value rather than the model's display text, which may already be
            // formatted.
            option->text
                = common::NumberBox::formatValue(index.data(Qt::EditRole), c->formato, c->separadoresFormato);
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
    }

private:
    // Writes a pick at once. Picking the value already stored skips the write but still emits
    // elementoElegido; a refused pick emits valorRechazado instead.
    void elegir(QComboBox *combo, const QPersistentModelIndex &celda, int posicion) const
    {
        // The index turns invalid if the row was removed while the list was open.
        if (!celda.isValid() || posicion < 0)
            return;
        auto *modelo = const_cast<QAbstractItemModel *>(celda.model());
        const QVariant valor = combo->itemData(posicion);
        if (valor != modelo->data(celda, Qt::EditRole) && !modelo->setData(celda, valor, Qt::EditRole)) {
            Q_EMIT m_rejilla->valorRechazado(celda.column());
            return;
        }
        Q_EMIT m_rejilla->elementoElegido(celda.column());
    }

    RejillaRegistros *m_rejilla;
    // Mutable because the delegate functions that Qt declares const have to record the state of
    // the commit.
    mutable bool m_escribiendo = false;
    mutable bool m_rechazado = false;
    mutable bool m_avisando = false;
    mutable int m_columnaGuardada = -1;
    mutable QPointer<QWidget> m_editorRechazado;
    mutable QVariant m_valorRechazado;
    mutable QPointer<QWidget> m_abierto;
};

RejillaRegistros::RejillaRegistros(QWidget *parent)
    : QTableView(parent)
    , m_editor(new EditorRejilla(this))
{
    // setItemDelegate does not take ownership; the grid owns the delegate as its parent.
    setItemDelegate(m_editor);
}

QWidget *RejillaRegistros::editorAbierto() const
{
    // The state is tested too, because Qt deletes a closed editor later and the pointer can
    // outlive the editing.
    return editando() ? m_editor->abierto() : nullptr;
}

QColor RejillaRegistros::colorSoloLectura()
{
    return QColor(175, 207, 239);
}

// Null means the column has no settings, which callers read as the defaults. The pointer goes into
// the hash, so do not keep it across a call that may add a column.
const RejillaRegistros::Columna *RejillaRegistros::columna(int c) const
{
    const auto it = m_columnas.constFind(c);
    return it == m_columnas.cend() ? nullptr : &*it;
}

RejillaRegistros::Columna &RejillaRegistros::columnaEditable(int c)
{
    // Creates a default entry on first use. The reference is valid only until the hash changes.
    return m_columnas[c];
}

bool RejillaRegistros::enfocarFilaActual()
{
    QAbstractItemModel *m = model();
    if (!m || m->rowCount() == 0)
        return false;
    const auto *registros = qobject_cast<const RecordsetModel *>(m);
    const int actual = registros && registros->recordset() ? registros->recordset()->currentRow() : -1;
    // With 5 rows, a current row of 2 is used as it is, while -1 or 7 falls back to row 4, the
    // last.
    const int fila = actual >= 0 && actual < m->rowCount() ? actual : m->rowCount() - 1;
    int columna = 0;
    while (columna < m->columnCount() && isColumnHidden(columna))
        ++columna;
    if (columna >= m->columnCount())
        return false;
    setCurrentIndex(m->index(fila, columna));
    setFocus(Qt::OtherFocusReason);
    return true;
}

void RejillaRegistros::setColumnaSoloLectura(int columna, bool soloLectura)
{
    columnaEditable(columna).soloLectura = soloLectura;
    // Settings live outside the model, so no data change is announced and the repaint has to be
    // requested here.
    viewport()->update();
}

bool RejillaRegistros::columnaSoloLectura(int c) const
{
    const Columna *d = columna(c);
    return d && d->soloLectura;
}

void RejillaRegistros::setColumnaLista(int columna, bool lista)
{
    // No repaint is needed: this setting changes the editor, not how a closed cell is drawn.
    columnaEditable(columna).lista = lista;
}

bool RejillaRegistros::columnaLista(int c) const
{
    const Columna *d = columna(c);
    return d && d->lista;
}

void RejillaRegistros::setColumnaCasilla(int columna, bool casilla)
{
    columnaEditable(columna).casilla = casilla;
    viewport()->update();
}

bool RejillaRegistros::columnaCasilla(int c) const
{
    const Columna *d = columna(c);
    return d && d->casilla;
}

void RejillaRegistros::setEditorNumerico(int columna, const QString &formatoPresentacion,
                                         const QString &formatoEdicion, bool separadoresFijos, double minimo,
                                         double maximo, const QString &nombreCampo)
{
    // Affects editors opened from now on; the look of the closed cell is set separately with
    // setFormatoColumna.
    Columna &c = columnaEditable(columna);
    c.numerico = true;
    c.formatoPresentacion = formatoPresentacion;
    c.formatoEdicion = formatoEdicion;
    c.separadoresEditor = separadoresFijos;
    c.minimo = minimo;
    c.maximo = maximo;
    c.nombreCampo = nombreCampo;
}

bool RejillaRegistros::editorNumerico(int c) const
{
    const Columna *d = columna(c);
    return d && d->numerico;
}

void RejillaRegistros::setFormatoColumna(int columna, const QString &formato, bool separadoresFijos)
{
    Columna &c = columnaEditable(columna);
    c.formato = formato;
    c.separadoresFormato = separadoresFijos;
    viewport()->update();
}

QString RejillaRegistros::formatoColumna(int c) const
{
    const Columna *d = columna(c);
    return d ? d->formato : QString();
}

void RejillaRegistros::setLongitudMaxima(int columna, int longitud)
{
    columnaEditable(columna).longitud = longitud;
}

int RejillaRegistros::longitudMaxima(int c) const
{
    const Columna *d = columna(c);
    return d ? d->longitud : 0;
}

QString RejillaRegistros::textoCelda(const QModelIndex &index) const
{
    QStyleOptionViewItem opcion;
    initViewItemOption(&opcion);
    return m_editor->texto(&opcion, index);
}

bool RejillaRegistros::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && columnaSoloLectura(index.column()))
        return false;
    // The base call also returns true when the delegate handled the event itself, as a check box
    // toggle does. Comparing the state before and after limits the signal to an editor that has
    // really opened.
    const bool abierto = state() == EditingState;
    const bool r = QTableView::edit(index, trigger, event);
    if (r && !abierto && state() == EditingState)
        Q_EMIT edicionIniciada(index.column());
    return r;
}

void RejillaRegistros::keyPressEvent(QKeyEvent *event)
{
    // Covers Esc with the focus on the grid; Esc inside an editor reaches closeEditor as
    // RevertModelCache, which emits the same signal.
    if (event->key() == Qt::Key_Escape)
        Q_EMIT escapePulsado();
    QTableView::keyPressEvent(event);
}

void RejillaRegistros::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_editor->escribiendo())
        return;
    // Esc skips this branch, so the user can leave a cell whose value is refused.
    if (hint != QAbstractItemDelegate::RevertModelCache && m_editor->tomarRechazo()) {
        // Back to the cell being edited, once the move that closed it is over.
        const QPersistentModelIndex celda(indexAt(editor->geometry().center()));
        const QPointer<QWidget> abierto(editor);
        // The current cell may still be changing when this runs, so the return is queued until
        // that move has finished. The cell is found from the editor's position because the current
        // index may already point elsewhere.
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
    // Taken before the base call, which may open the next cell's editor when the hint asks for it.
    // On Esc the column is discarded and escapePulsado is emitted alone.
    const int guardada = m_editor->tomarGuardado();
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::RevertModelCache)
        Q_EMIT escapePulsado();
    else if (guardada >= 0)
        Q_EMIT valorGuardado(guardada);
}

} // namespace data
