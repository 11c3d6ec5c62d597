#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Window placement, the program that opens a document, and a file-existence
// test. The placement of real windows (CentrarFormulario) is in
// common/widgets/ventanas.h; its arithmetic is here.
namespace common::DefinicionesGenerales {

// The distance above the exact middle at which every window sits, in twips.
inline constexpr double kTwipsSobreElCentro = 250.0;

// Where CentrarFormulario puts a window of size `formulario` inside
// `exterior` (the screen, or the owner window's frame), all in twips:
// dx = exterior width - window width and dy likewise, each rounded to a whole
// number of twips and taken as 0 when negative; Left = exterior left + dx / 2,
// Top = exterior top + dy / 2 - 250. Halves stay. A window of 4000 x 3000 on
// a screen of 12000 x 9000 goes to (4000, 2750); one taller than the screen
// to Top -250.
QPointF posicionCentrada(const QSizeF &formulario, const QRectF &exterior);

// The program that the desktop opens the document `fichero` with, as a full
// path, from the desktop's file associations (mimeapps.list and the desktop
// entries of the XDG folders, the document's type and then its parent
// types). Empty when `fichero` is empty or names no existing visible file
// (a listing of the name, wildcards allowed, finds nothing; dot files are
// not listed): then "File not found!" is shown with the critical icon.
// Empty without a message when no program is associated.
QString EjecutableAsociado(const QString &fichero);

// True when a file or folder matches `ruta` (wildcards "*" and "?" in the
// last component, hidden entries included); false otherwise and for empty
// text. A run-time error shows its number followed directly by its
// description and answers false.
bool ExisteFicheroAPI(const QString &ruta);

} // namespace common::DefinicionesGenerales
