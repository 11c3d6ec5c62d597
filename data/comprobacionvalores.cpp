/*
 * Decides whether a value fits its column before it is bound. anchoColumna takes the declared
 * limits from a hash built once from the schema's list; comprobarValor sends texts and
 * floating-point values to their own checks and passes other kinds. The first failure found is the
 * result, so a forbidden character is reported before an excessive length.
 */
#include "data/comprobacionvalores.h"

#include "common/comprobacionhtml.h"
#include "common/textcompare.h"

#include <QHash>
#include <QString>

#include <cmath>

namespace data {

namespace {

// The hash and the lookup both make their key here, which keeps the case folding equal on the two
// sides.
QString claveColumna(QStringView tabla, QStringView columna)
{
    return common::foldCase(tabla) + u'.' + common::foldCase(columna);
}

// Whether c may not stand in a single-line name: the one rule of names, which
// refuses control characters, line breaks and direction overrides.
bool rompeUnaLinea(char16_t c)
{
    return common::caracterProhibidoEnNombre(c);
}

const QHash<QString, AnchoColumna> &anchos()
{
    static const QHash<QString, AnchoColumna> porColumna = [] {
        QHash<QString, AnchoColumna> h;
        for (const AnchoDeclarado &a : anchosDelEsquema())
            h.insert(claveColumna(QStringView(a.tabla), QStringView(a.columna)),
                     AnchoColumna { a.caracteres, a.bytesUtf8, a.unaLinea });
        return h;
    }();
    return porColumna;
}

} // namespace

AnchoColumna anchoColumna(QStringView tabla, QStringView columna)
{
    return anchos().value(claveColumna(tabla, columna));
}

FalloSql comprobarTexto(QStringView texto, AnchoColumna ancho)
{
    // One pass: characters as the servers count them (a surrogate pair is
    // one), and their UTF-8 bytes.
    qint64 caracteres = 0;
    qint64 bytes = 0;
    const qsizetype n = texto.size();
    const char16_t *u = texto.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c == 0)
            return FalloSql::TextoNoValido;
        if (ancho.unaLinea && rompeUnaLinea(c))
            return FalloSql::NombreConSaltos;
        // A high surrogate must be followed by its low half; the pair is consumed together, adding
        // one character and 4 bytes.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(u[i + 1]))
                return FalloSql::TextoNoValido;
            ++i;
            bytes += 4;
        } else if (QChar::isLowSurrogate(c)) {
            return FalloSql::TextoNoValido;
        } else {
            // For "a€" this gives 1 + 3 = 4 bytes for 2 characters.
            bytes += c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
        }
        ++caracteres;
    }
    // A limit of 0 is skipped, so the default AnchoColumna accepts any length. A text exactly at
    // its limit passes.
    if ((ancho.caracteres > 0 && caracteres > ancho.caracteres)
        || (ancho.bytesUtf8 > 0 && bytes > ancho.bytesUtf8))
        return FalloSql::TextoLargo;
    return FalloSql::Ninguno;
}

FalloSql comprobarNumero(double valor)
{
    return std::isfinite(valor) ? FalloSql::Ninguno : FalloSql::Desbordamiento;
}

FalloSql comprobarValor(const QVariant &valor, AnchoColumna ancho)
{
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return valor.isNull() ? FalloSql::Ninguno : comprobarNumero(valor.toDouble());
    case QMetaType::QString: {
        const auto *texto = static_cast<const QString *>(valor.constData());
        return comprobarTexto(*texto, ancho);
    }
    default:
        return FalloSql::Ninguno;
    }
}

} // namespace data
