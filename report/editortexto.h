#pragma once

#include "common/texteditor.h"

namespace report {

// The editor layer over QTextDocument: the report's text control.
class EditorTexto : public common::TextEditor
{
public:
    EditorTexto();
    ~EditorTexto() override;

    int find(const QString &text, int from) override;
    void deleteSelection() override;
    void setSelectedText(const QString &text) override;
    void paste() override;
};

} // namespace report
