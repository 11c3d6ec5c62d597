/*
 * Copies the grid's texts into a one-sheet workbook with libxlsxwriter and turns the year columns
 * back into numbers where the text parses as an amount. A write error does not stop the loop: the
 * first one is kept, the workbook is still closed, and the result is true only if neither a write
 * nor the close failed.
 */
#include "strategic/ui/widgets/exportarhoja.h"

#include "strategic/ui/contenidogrid.h"

#include <QFile>

#include <xlsxwriter.h>

namespace strategic {

namespace {

// Twips of a column to the spreadsheet's character widths (about 105 twips a
// character at the default font).
double anchoCaracteres(int twips)
{
    // A column without a width, or with 0, gets 12 characters; 2100 twips give 20.
    return twips > 0 ? twips / 105.0 : 12.0;
}

QString motivoDe(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

bool escribirHojaCalculo(const ContenidoGrid &contenido, const QString &simboloMoneda, const QString &fichero,
                         QString *motivo)
{
    const QByteArray ruta = QFile::encodeName(fichero);
    lxw_workbook *libro = workbook_new(ruta.constData());
    if (!libro) {
        *motivo = QStringLiteral("no se puede crear el fichero");
        return false;
    }
    lxw_worksheet *hoja = workbook_add_worksheet(libro, "Proyeccion");
    // The grid's amount format: thousands, two decimals, the currency symbol.
    lxw_format *importe = workbook_add_format(libro);
    QString simbolo = simboloMoneda;
    // The symbol stands between quotes in the number format, and a quote inside it would end that
    // literal too early.
    simbolo.replace(QLatin1Char('"'), QString());
    const QByteArray formato = QStringLiteral("#,##0.00 \"%1\"").arg(simbolo).toUtf8();
    format_set_num_format(importe, formato.constData());
    lxw_format *cabecera = workbook_add_format(libro);
    format_set_bold(cabecera);
    format_set_align(cabecera, LXW_ALIGN_CENTER);

    const QList<int> &anchos = contenido.cabecera().anchosTwips;
    for (int c = 0; c <= columna::AnoN3; ++c)
        worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), anchoCaracteres(anchos.value(c)), nullptr);

    lxw_error error = LXW_NO_ERROR;
    const auto anotar = [&error](lxw_error e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };
    for (int fila = 0; fila < contenido.rowCount(); ++fila) {
        for (int c = 0; c <= columna::AnoN3; ++c) {
            if (c == columna::Marca)
                continue;
            const QString texto = fila == 0 ? contenido.cabecera().titulos.value(c) : contenido.text(fila, c);
            if (texto.isEmpty())
                continue;
            const auto r = lxw_row_t(fila);
            const auto k = lxw_col_t(c);
            // An amount that cannot be parsed stays in the sheet as text instead of being lost or
            // written as 0.
            const std::optional<double> valor
                = fila > 0 && c >= columna::AnoN_1 ? leerImporte(texto, simboloMoneda) : std::nullopt;
            if (valor)
                anotar(worksheet_write_number(hoja, r, k, *valor, importe));
            else
                anotar(worksheet_write_string(hoja, r, k, texto.toUtf8().constData(),
                                              fila == 0 ? cabecera : nullptr));
        }
    }
    // Closing writes the file and frees the library's objects, so it also runs after a failed
    // write; its own error counts only if none came before.
    const lxw_error cierre = workbook_close(libro);
    anotar(cierre);
    if (error != LXW_NO_ERROR) {
        *motivo = motivoDe(error);
        return false;
    }
    return true;
}

} // namespace strategic
