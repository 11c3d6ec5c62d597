#pragma once

#include "common/drawingsurface.h"

#include <QChar>
#include <QString>

namespace common {

// The report's text control as engines see it: the report window implements
// it over its document. Positions count characters from 0. A failure of the
// control may come out of any call as an exception (common::VbError).
class TextEditor
{
public:
    // Put as the selected text, it becomes a page break.
    static constexpr QChar PageBreak = QChar(12);

    virtual ~TextEditor() = default;

    // Finds `text` at or after position `from`, without regard to letter
    // case; selects the hit and answers its position. -1 when there is none
    // (the selection stays as it was).
    virtual int find(const QString &text, int from) = 0;
    // Deletes the selected text; the caret stays where it began.
    virtual void deleteSelection() = 0;
    // Replaces the selection (or inserts at the caret) by `text`; the caret
    // then stands after it, with nothing selected.
    virtual void setSelectedText(const QString &text) = 0;
    // Inserts the clipboard's content at the caret.
    virtual void paste() = 0;

    // The selection: where it starts (the caret when nothing is selected),
    // how long it is and what it holds. Setting the start moves the caret
    // there with nothing selected; setting the length selects that many
    // characters from the start.
    virtual int selectionStart() const = 0;
    virtual void setSelectionStart(int start) = 0;
    virtual int selectionLength() const = 0;
    virtual void setSelectionLength(int length) = 0;
    virtual QString selectedText() const = 0;
    // Text colour of the selection.
    virtual void setSelectionColor(OleColor color) = 0;
    // The caret stands in a table.
    virtual bool caretInTable() const = 0;
    // Deletes the table row holding the caret (nothing outside a table).
    virtual void deleteTableRowAtCaret() = 0;

    // Tables count from 1 in document order, their rows and columns from 1.
    static constexpr int NoTable = 0;
    // The table holding the caret and its row there; NoTable outside a table.
    virtual int tableAtCaret() const = 0;
    virtual int tableRowAtCaret() const = 0;
    // Inserts one row directly after the row holding the caret, its cells
    // formatted as that row's; the caret then stands at the start of the new
    // row. False, nothing changed, outside a table.
    virtual bool insertTableRowAfterCaret() = 0;
    // Sets the text of a cell (error 380 when there is no such cell).
    virtual void setTableCellText(int table, int row, int column, const QString &text) = 0;
};

} // namespace common
