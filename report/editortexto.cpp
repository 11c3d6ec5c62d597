#include "report/editortexto.h"

namespace report {

EditorTexto::EditorTexto() = default;
EditorTexto::~EditorTexto() = default;

int EditorTexto::find(const QString &, int)
{
    return -1;
}

void EditorTexto::deleteSelection()
{ }

void EditorTexto::setSelectedText(const QString &)
{ }

void EditorTexto::paste()
{ }

} // namespace report
