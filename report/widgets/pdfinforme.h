#pragma once

#include <QString>

class QIODevice;

namespace report {

class EditorTexto;

// Helpers of the report window's PDF, mail and print output.
namespace salida {

// Creates a new empty file prefijo + number + extension in carpeta,
// exclusively and with mode 0600, starting at numero and taking the next
// number while a name is taken. Returns its path, empty (reason in error)
// when no file could be created.
QString crearExclusivo(const QString &carpeta, const QString &prefijo, qint64 numero,
                       const QString &extension, QString *error = nullptr);

// Removes the "tmp" + digits + ".pdf" files of carpeta last changed more than
// a day ago. Only the first call in a run does anything.
void borrarPdfTemporalesViejos(const QString &carpeta);
// Whether the first call above has been made (for tests: forget it).
void olvidarLimpiezaHecha();

// The mail file name reduced to one file-name component: separators,
// control characters and NUL become "_", leading dots and blanks go, and the
// name is cut to at most 200 UTF-8 bytes on a character boundary, keeping a
// short extension (".pdf") whole. Empty when nothing is left.
QString nombreFicheroSeguro(const QString &nombre);

} // namespace salida
} // namespace report
