#pragma once

#include "data/sqlfailure.h"

#include <QStringView>
#include <QVariant>

#include <span>

namespace data {

// The one check of a value before the data layer binds it, so that the three
// engines refuse the same values: text longer than its column (the widths of
// the schema's description, which the servers enforce and SQLite does not),
// text with an unpaired surrogate or a NUL (stored differently, or refused
// with a driver's text, by each engine), and NaN or infinity (Null on SQLite,
// NaN on PostgreSQL, refused by MariaDB; an overflow in the value layer).

// How long a text column may be: characters (text(n)) and, for long text,
// bytes of UTF-8 (the limit of MySQL's TEXT and MEDIUMTEXT); 0 for no limit.
struct AnchoColumna
{
    int caracteres = 0;
    qint64 bytesUtf8 = 0;
    // A single-line name ("oneline" in the schema): line and paragraph
    // breaks, the page break, other control characters and the characters
    // that turn the direction of the text are refused
    // (common::caracterProhibidoEnNombre).
    bool unaLinea = false;
};

// A text column of the program database as the schema declares it; the
// build makes the list from installdata/schema/esquema.txt.
struct AnchoDeclarado
{
    const char16_t *tabla;
    const char16_t *columna;
    int caracteres;
    qint64 bytesUtf8;
    bool unaLinea;
};
std::span<const AnchoDeclarado> anchosDelEsquema();

// The width of a column of the program database, names without regard to
// case; no limit for other columns and tables.
AnchoColumna anchoColumna(QStringView tabla, QStringView columna);

// FalloSql::Ninguno when the value may be bound into a column of that width;
// otherwise TextoNoValido, NombreConSaltos, TextoLargo or Desbordamiento (for which
// errorValorRechazado gives the error). Null, numbers and the other kinds
// pass; NOT NULL and keys are the engine's to check.
FalloSql comprobarValor(const QVariant &valor, AnchoColumna ancho);
// The same for a text and for a double.
FalloSql comprobarTexto(QStringView texto, AnchoColumna ancho);
FalloSql comprobarNumero(double valor);

} // namespace data
