#pragma once

#include "common/texteditor.h"

#include <QString>

#include <utility>

namespace testsupport {

// A text editor over a QString: finds, selections and the clipboard as the
// report's text control gives them. With `refuseChanges` every change is
// ignored, as a control that will not take an edit.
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
        selectionStart = int(at);
        selectionLength = int(what.size());
        return selectionStart;
    }
    void deleteSelection() override
    {
        if (refuseChanges)
            return;
        text.remove(selectionStart, selectionLength);
        selectionLength = 0;
    }
    void setSelectedText(const QString &what) override
    {
        if (refuseChanges)
            return;
        text.replace(selectionStart, selectionLength, what);
        selectionStart += int(what.size());
        selectionLength = 0;
    }
    void paste() override { setSelectedText(clipboard); }

    QString text;
    int selectionStart = 0; // also the caret
    int selectionLength = 0;
    QString clipboard;
    bool refuseChanges = false;
    int finds = 0;
};

} // namespace testsupport
