#pragma once

#include "common/uniformsource.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

namespace common {

// The entries matched by a path whose last component may hold the Windows
// wildcards "*" and "?" ("*.*" matches every name), in name order; a path
// without wildcards matches itself when it exists. Case counts. Folders only
// when includeFolders, dot files only when includeHidden; "." and ".." never.
QFileInfoList wildcardMatches(const QString &pattern, bool includeFolders, bool includeHidden);

} // namespace common

// General helpers of every program: waiting, copying and deleting files,
// emptying a folder, cutting a path, money text, the system family, letting
// pending events run, substitutes for empty, negative or positive values,
// counting array elements, number text for SQL, random draws, durations in
// words and selecting a box's text. Booleans are C++ bools; numbers in text
// follow the program-wide locale setting (NumberLocale::current()). Used from
// the user-interface thread.
namespace common::Xel {

// Waits `milisegundos` (number text of the locale setting: "500").
// dormir true: the thread sleeps the whole number of milliseconds; no events
// run meanwhile. dormir false: pending events run repeatedly until more than
// that time has passed on the program's monotonic clock (elapsedClock()),
// which never wraps or goes back.
// A zero or negative time does not sleep. Text that is no number throws the
// type-mismatch VbError, as VB's conversion does.
void Pausa(const QString &milisegundos, bool dormir);

// Copies the file `origen` to `destino`. With `fallarSiExiste` non-zero an
// existing destination is kept and the answer is false; with 0 it is
// replaced (atomically, through a temporary file in its folder). The copy
// takes the source's permissions, writable for its owner. False when the
// source is missing or no file, the destination is a folder or read-only,
// both name the same file, or writing fails.
bool CopiarFicheroAPI(const QString &origen, const QString &destino, qint32 fallarSiExiste);

// Deletes the file `fichero` (no wildcards). True when it was deleted; false
// when there was no such file, it is a folder or read-only (no write
// permission for its owner), or the deletion failed.
bool BorrarFicheroAPI(const QString &fichero);

// Deletes every file matching `patron`: a path whose last component may hold
// the wildcards "*" and "?" ("*.*" matches every name). Hidden (dot) files
// match too; folders never. True when every match was deleted; false when
// nothing matched, or a match was read-only or could not be deleted (the
// other matches are still deleted). No message.
bool BorrarFicheros(const QString &patron);

// Deletes the files directly in `carpeta` (sub-folders stay untouched, as
// does the folder itself); read-only files are made writable first. Both "\"
// and "/" separate. Result: 0 done; -1 nothing done (empty path, a path
// without a separator, the root folder "/", or no existing folder); else the
// error number when a file's permissions could not be cleared (75, path/file
// access error), which ends the run.
qint32 VaciarCarpeta(const QString &carpeta);

// VaciarCarpeta ignoring its result.
void BorrarContenidoCarpeta(const QString &carpeta);

// The start of `ruta` up to and including separator number n - `niveles`,
// n being the number of separators ("\" or "/"): 0 gives the folder of a
// file, 1 the folder above it. n - niveles = 0 gives empty text; niveles =
// n + 1 (n at least 1) gives the same as 0; without separators niveles 1
// gives the first character and 0 empty text; anything else empty text.
// "C:\datos\app\h2008.mdb": 0 "C:\datos\app\", 1 "C:\datos\", 2 "C:\", 3 "".
QString ParteInicialRuta(const QString &ruta, int niveles);

// Money text: `valor` with "###,###,###,##0.00" (conDecimales) or
// "###,###,###,##0", followed directly by the currency symbol of the locale
// setting when conMoneda. Null and Empty count as 0; an error value gives
// " - " (and the symbol when conMoneda); text that is no number comes back
// as it is (Format's rule); a value that cannot be formatted gives "-" and
// the symbol. (1234567.5, true, true) gives "1.234.567,50€".
QString FormatoMoneda(const QVariant &valor, bool conMoneda, bool conDecimales);

// The system family, for callers that tell user-account control and firewall
// apart: the programs run as on the family with user-account control, so
// EsWindowsVista is true and EsWindowsXPSP2 false.
bool EsWindowsVista();
bool EsWindowsXPSP2();

// Lets every pending event of the program run, then returns (nothing when
// there is no application object).
void ProcesarEventos();

// `porDefecto` when `valor` is Empty, Null or an error value, else `valor`.
QVariant SiesNulo_Poner_valor(const QVariant &valor, const QVariant &porDefecto);

// `alternativo` when `valor` < 0, else `valor` (Empty counts as 0, Null stays
// Null). A value that cannot be compared (text that is no number, an error
// value) shows "error SiesPositivo_Poner_valor: " and the description (no
// icon) and gives Empty.
QVariant SiesPositivo_Poner_valor(const QVariant &valor, const QVariant &alternativo);
// `alternativo` when `valor` > 0, else `valor`; errors as above with
// "error SiesNegativo_poner_valor: ".
QVariant SiesNegativo_poner_valor(const QVariant &valor, const QVariant &alternativo);

// How many elements an array has when read at the indices 0, 1, 2 ... until
// a read fails: a list (QVariantList, QStringList) of n elements whose first
// index is `limiteInferior` counts n + limiteInferior for a lower bound of 0
// or below and 0 for a lower bound above 0. Anything that is no list (Empty,
// Null, a single value) counts 0.
qint32 NumeroElementos(const QVariant &matriz, int limiteInferior = 0);
qint32 NumeroElementos(const QStringList &matriz, int limiteInferior = 0);

// When `texto` holds a ".", every "." becomes "," and every "," becomes "."
// at the same time ("1,234.56" gives "1.234,56"); else it stays. The result
// is trimmed; an empty result gives "0".
QString CambiarSeparadorDecimal(const QString &texto);

// When `texto` holds a ",", the part before the first "," and the part after
// it joined by "." ("0,05" gives "0.05", "-12,5" gives "-12.5"); a text
// without "," comes back as it is; empty text gives "0". For SQL text only:
// our queries bind their values.
QString NumeroParaSQL(const QString &texto);

// minimo + r * (maximo - minimo), r being the next single-precision value in
// [0, 1) of `fuente` (the programs pass fixedSeedSource(), which is never
// reseeded: every run draws the same sequence). minimo = maximo gives
// minimo. The source's errors reach the caller.
double AleatorioEntre(double minimo, double maximo, UniformSource &fuente);

// A duration in words: m = whole minutes of `segundos` (rounded down); m > 1
// gives m and " Minutos ", m = 1 "1 Minuto ", else nothing; then the seconds
// left over (segundos - 60 m) as CStr writes them and " Segundos ".
// 125 gives "2 Minutos 5 Segundos ", 45 "45 Segundos ". A value that cannot
// be written (not finite) gives empty text.
QString TextoDuracion(double segundos);

// Selects the whole text of an input box: sets its "SelStart" property to 0
// and "SelLength" to the length of its "Text" (or "text") property when it
// has them, else calls its "selectAll" method (QLineEdit). Nothing happens
// for a null control or one with neither; errors are ignored.
void SeleccionarTextoControl(QObject *control);

} // namespace common::Xel
