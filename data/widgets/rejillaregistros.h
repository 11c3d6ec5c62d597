#pragma once

#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QVariant>

#include <limits>

namespace data {

class EditorRejilla;

// A grid over a RecordsetModel whose cell editor stays open, with the text
// typed, when the model refuses the value (the model shows the refusal): the
// user corrects it or leaves with Esc. Moving to another cell meanwhile goes
// back to the cell being edited; the same refused value is not sent twice.
//
// Columns may be given a look and an editor of their own: read-only (not
// editable, painted light blue), a list (a combo box over the model's value
// items, storing the item's value), a check box, a number editor
// (common::NumberBox), a display format (NumberBox's patterns, "%" literal)
// and a maximum text length. Columns without settings behave as before.
class RejillaRegistros : public QTableView
{
    Q_OBJECT

public:
    explicit RejillaRegistros(QWidget *parent = nullptr);

    using QTableView::edit;

    // A cell editor is open.
    bool editando() const { return state() == EditingState; }
    // The open cell editor; null when none.
    QWidget *editorAbierto() const;
    // The keyboard on the first shown column of its recordset's current row
    // (a row just added, ready for its data), else of the last row; false
    // without rows or such a column.
    bool enfocarFilaActual();

    // The background of shown read-only columns.
    static QColor colorSoloLectura();

    void setColumnaSoloLectura(int columna, bool soloLectura);
    bool columnaSoloLectura(int columna) const;
    // The editor is a combo box of the model's value items (RecordsetModel).
    void setColumnaLista(int columna, bool lista);
    bool columnaLista(int columna) const;
    // Shown and edited as a check box: a click or Space stores the opposite.
    void setColumnaCasilla(int columna, bool casilla);
    bool columnaCasilla(int columna) const;
    // The editor is a NumberBox with these formats and range; a refusal of
    // the range names the field (NumberBox::fieldName) when one is given.
    void setEditorNumerico(int columna, const QString &formatoPresentacion, const QString &formatoEdicion,
                           bool separadoresFijos, double minimo = -std::numeric_limits<double>::max(),
                           double maximo = std::numeric_limits<double>::max(),
                           const QString &nombreCampo = QString());
    bool editorNumerico(int columna) const;
    // The cell shows its stored value in this NumberBox pattern; empty: as
    // the model shows it.
    void setFormatoColumna(int columna, const QString &formato, bool separadoresFijos = false);
    QString formatoColumna(int columna) const;
    // The text editor takes at most this many characters; 0 no limit.
    void setLongitudMaxima(int columna, int longitud);
    int longitudMaxima(int columna) const;

    // The text a cell shows.
    QString textoCelda(const QModelIndex &index) const;

Q_SIGNALS:
    // A cell editor was opened in the column.
    void edicionIniciada(int columna);
    // A cell's new value was stored (its editor closed, or a check box).
    void valorGuardado(int columna);
    // An entry was picked from a list cell; its value is stored already.
    void elementoElegido(int columna);
    // The model refused a value.
    void valorRechazado(int columna);
    // Esc in the grid or in a cell editor.
    void escapePulsado();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

protected Q_SLOTS:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class EditorRejilla;
    struct Columna
    {
        bool soloLectura = false;
        bool lista = false;
        bool casilla = false;
        bool numerico = false;
        QString formatoPresentacion;
        QString formatoEdicion;
        bool separadoresEditor = false;
        double minimo = -std::numeric_limits<double>::max();
        double maximo = std::numeric_limits<double>::max();
        QString nombreCampo;
        QString formato;
        bool separadoresFormato = false;
        int longitud = 0;
    };
    const Columna *columna(int c) const;
    Columna &columnaEditable(int c);

    EditorRejilla *m_editor = nullptr;
    QHash<int, Columna> m_columnas;
};

} // namespace data
