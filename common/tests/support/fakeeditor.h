#pragma once

#include "common/texteditor.h"

#include <QList>
#include <QString>

#include <utility>

namespace testsupport {

// A text editor over a QString: finds, selections and the clipboard as the
// report's text control gives them. With `refuseChanges` every change is
// ignored, as a control that will not take an edit. It has no tables: the
// caret is in one while `inTable` is set, and deleting "the row" records the
// caret's position in `deletedRowsAt`.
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

    QString text;
    int selStart = 0; // also the caret
    int selLength = 0;
    QString clipboard;
    bool refuseChanges = false;
    int finds = 0;
    bool inTable = false;
    QList<int> deletedRowsAt;
    // (selection start, colour) of each colour set.
    QList<std::pair<int, common::OleColor>> colors;
};

} // namespace testsupport
