#pragma once

#include "common/texteditor.h"

#include <QList>
#include <QString>

#include <utility>

namespace testsupport {

// A text editor over a QString: finds, selections and the clipboard as the
// report's text control gives them. With `refuseChanges` every change is
// ignored, as a control that will not take an edit. It has no tables: the
// caret is in table 1 at `row` while `inTable` is set, deleting "the row"
// records the caret's position in `deletedRowsAt`, inserting one moves `row`
// on and cell texts are recorded in `cellsWritten`.
class FakeEditor : public common::TextEditor
{
public:
    explicit FakeEditor(QString text = QString())
        : text(std::move(text))
    { }

    int find(const QString &what, int from) override
    {
        ++finds;
        const qsizetype at = text.indexOf(what, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        selStart = int(at);
        selLength = int(what.size());
        return selStart;
    }
    void deleteSelection() override
    {
        if (refuseChanges)
            return;
        text.remove(selStart, selLength);
        selLength = 0;
    }
    void setSelectedText(const QString &what) override
    {
        if (refuseChanges)
            return;
        text.replace(selStart, selLength, what);
        selStart += int(what.size());
        selLength = 0;
    }
    void paste() override { setSelectedText(clipboard); }

    int selectionStart() const override { return selStart; }
    void setSelectionStart(int start) override
    {
        selStart = start;
        selLength = 0;
    }
    int selectionLength() const override { return selLength; }
    void setSelectionLength(int length) override { selLength = length; }
    QString selectedText() const override { return text.mid(selStart, selLength); }
    void setSelectionColor(common::OleColor c) override { colors.append({ selStart, c }); }
    bool caretInTable() const override { return inTable; }
    void deleteTableRowAtCaret() override
    {
        if (inTable)
            deletedRowsAt.append(selStart);
    }
    int tableAtCaret() const override { return inTable ? 1 : NoTable; }
    int tableRowAtCaret() const override { return inTable ? row : NoTable; }
    bool insertTableRowAfterCaret() override
    {
        if (!inTable || refuseChanges)
            return false;
        ++row;
        return true;
    }
    void setTableCellText(int table, int r, int column, const QString &what) override
    {
        if (!refuseChanges)
            cellsWritten.append({ table, r, column, what });
    }

    QString text;
    int selStart = 0; // also the caret
    int selLength = 0;
    QString clipboard;
    bool refuseChanges = false;
    int finds = 0;
    bool inTable = false;
    QList<int> deletedRowsAt;
    // The row at the caret while inTable: each inserted row moves it on.
    int row = 1;
    struct Cell
    {
        int table = 0;
        int row = 0;
        int column = 0;
        QString text;
    };
    QList<Cell> cellsWritten;
    // (selection start, colour) of each colour set.
    QList<std::pair<int, common::OleColor>> colors;
};

} // namespace testsupport
