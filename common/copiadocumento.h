#pragma once

#include <QString>

namespace common {

class MessageService;

// When no program of this desktop opens a document the suite wrote or
// installed: says which document it is (`descripcion`, "el informe en PDF")
// and where it lies, and offers to save a copy elsewhere, proposing
// `nombrePropuesto` (the file's own name when empty) in the documents
// folder. True when a copy was saved.
bool ofrecerCopiaDocumento(const QString &fichero, const QString &descripcion, MessageService &mensajes,
                           const QString &nombrePropuesto = QString());

} // namespace common
