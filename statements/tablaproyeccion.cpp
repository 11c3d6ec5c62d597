#include "common/reportvariables.h"
#include "common/texteditor.h"
#include "common/vbconvert.h"
#include "common/vbmath.h"
#include "statements/pyg.h"

#include <array>

namespace statements {

namespace {

// A value as the table shows it: two decimals, the regional format, no
// grouping, no trailing zeros; a negative with the report's minus sign, as
// the amounts beside it (the red test reads it back as "-").
QString texto(double valor)
{
    QString t = common::CStr(common::Round(valor, 2));
    if (t.startsWith(u'-'))
        t[0] = QChar(0x2212);
    return t;
}

// Shares and ranges are single precision, multiplied in single precision.
QString porcentaje(float fraccion)
{
    return texto(double(fraccion * 100.0f));
}

struct Marca
{
    const char *prefijo;
    QString valor;
};

// The markers after "@media_" in the order they are filled, with the
// definition's values.
std::array<Marca, 20> marcasDe(const c_Definicion_Proyeccion &d)
{
    const c_evolucion_partida &e = d.Evolucion_partida;
    return { {
        { "@%V", porcentaje(d.Porcentaje_Variabilidad_respecto_INCN) },
        { "@%E", porcentaje(d.Porcentaje_elasticidad) },
        { "@c1q", porcentaje(e.Año1_Cantidad_minimo) },
        { "@c2q", texto(d.MasProbable_cantidad1 * 100.0) },
        { "@c3q", porcentaje(e.Año1_Cantidad_maximo) },
        { "@c4q", porcentaje(e.Año2_Cantidad_minimo) },
        { "@c5q", texto(d.MasProbable_cantidad2 * 100.0) },
        { "@c6q", porcentaje(e.Año2_Cantidad_maximo) },
        { "@c7q", porcentaje(e.Año3_Cantidad_minimo) },
        { "@c8q", texto(d.MasProbable_cantidad3 * 100.0) },
        { "@c9q", porcentaje(e.Año3_Cantidad_maximo) },
        { "@c1p", porcentaje(e.Año1_Precio_minimo) },
        { "@c2p", texto(d.MasProbable_precio1 * 100.0) },
        { "@c3p", porcentaje(e.Año1_Precio_maximo) },
        { "@c4p", porcentaje(e.Año2_Precio_minimo) },
        { "@c5p", texto(d.MasProbable_precio2 * 100.0) },
        { "@c6p", porcentaje(e.Año2_Precio_maximo) },
        { "@c7p", porcentaje(e.Año3_Precio_minimo) },
        { "@c8p", texto(d.MasProbable_precio3 * 100.0) },
        { "@c9p", porcentaje(e.Año3_Precio_maximo) },
    } };
}

QString marca(const char *prefijo, const QString &campo)
{
    return QLatin1String(prefijo) + campo + QLatin1Char('@');
}

} // namespace

void c_Operaciones_continuadas::RellenarTabla(common::TextEditor &Texto) const
{
    try {
        for (qint32 i = 1; i <= DPS.Count(); ++i) {
            const c_Definicion_Proyeccion &d = DPS.Item(i);
            // The base is an amount, written as the report writes amounts.
            if (!ReemplazarMarca(Texto, marca("@media_", d.campo), common::textoConFormato(d.Media, u"M")))
                continue;
            const auto marcas = marcasDe(d);
            if (d.Media != 0.0) {
                for (const Marca &m : marcas)
                    ReemplazarMarca(Texto, marca(m.prefijo, d.campo), m.valor);
                continue;
            }
            // No base: the line's row goes when its markers stand in a table.
            ReemplazarMarca(Texto, marca("@%V", d.campo), QStringLiteral("0"));
            if (Texto.caretInTable()) {
                Texto.deleteTableRowAtCaret();
                continue;
            }
            for (const Marca &m : marcas)
                ReemplazarMarca(Texto, marca(m.prefijo, d.campo), QStringLiteral("0"));
        }
    } catch (...) {
        // Ends the filling; what was replaced stays.
    }
}

bool c_Operaciones_continuadas::ReemplazarMarca(common::TextEditor &Texto, const QString &marca,
                                                const QString &valor)
{
    // ReemplazarMarcaTexto traps its own errors.
    return ReemplazarMarcaTexto(Texto, marca, valor.trimmed());
}

bool c_Operaciones_continuadas::ReemplazarMarcaTexto(common::TextEditor &Texto, const QString &marca,
                                                     const QString &valor)
{
    bool reemplazado = false;
    try {
        const QString buscado = marca.trimmed();
        if (buscado.isEmpty())
            return false;
        // Red by the leading number read with ".": "-0,5" reads as 0.
        const QString numero = common::textoLegible(valor);
        const bool rojo = common::IsNumeric(numero) && common::Val(numero) < 0;
        int p = Texto.find(buscado, 0);
        while (p != -1) {
            Texto.setSelectionStart(p);
            Texto.setSelectionLength(int(buscado.size()));
            if (rojo)
                Texto.setSelectionColor(common::vbRed);
            Texto.setSelectedText(valor);
            reemplazado = true;
            // On after the inserted text, so a value holding the marker
            // cannot loop.
            p = Texto.find(buscado, p + int(valor.size()));
        }
    } catch (...) { }
    return reemplazado;
}

} // namespace statements
