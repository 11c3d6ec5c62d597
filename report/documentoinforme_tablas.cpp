/*
 * Merges the variables of several periods into the report's tables and then thins those tables
 * out. CombinarVariasTablas loads all slots of the variable store, pairs their rows by position
 * and replaces tokens made of a variable name and a period suffix, followed by the column titles.
 * QuitarColumnasCon deletes columns that hold a given mark, and QuitarCerosEnTablasDinamicas
 * deletes rows whose marked cells are all empty or zero. The last two judge the text standing in
 * the cells, so they belong after the merge. The operations share the editor's caret, and each
 * sets it before acting on a cell, row or column.
 */
#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"
#include "report/ventanainforme.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/recordset.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace report {

namespace {

using common::ReportVariableRow;
using common::ReportVariableStore;

// "#n#" for the current period, "#n+k#" for the k-th one before it.
QString sufijoPeriodo(int k)
{
    return k == 0 ? QStringLiteral("#n#") : QStringLiteral("#n+%1#").arg(k);
}

// The label a period code puts after the year of a column title.
QString etiquetaTrimestre(const QVariant &trimestre)
{
    // A missing period and code 5 both leave the year bare. Codes without a case, such as 6, give
    // "(ND)" with no blank before it, and text that is not a number converts to 0 and gets the
    // label of case 0.
    if (common::isMissingValue(trimestre))
        return QString();
    switch (trimestre.toInt()) {
    case 0:
        return QStringLiteral(" (trimes Ini.)");
    case 1:
        return QStringLiteral(" (1-trimes.)");
    case 2:
        return QStringLiteral(" (2-trimes.)");
    case 3:
        return QStringLiteral(" (3-trimes.)");
    case 4:
        return QStringLiteral(" (4-trimes.)");
    case 5:
        return QString();
    case 7:
        return QStringLiteral(" (2-Tri.Acum.)");
    case 8:
        return QStringLiteral(" (3-Tri.Acum.)");
    case 9:
        return QStringLiteral(" (4-Tri.Acum.)");
    default:
        return QStringLiteral("(ND)");
    }
}

// The unclosed first-column marker ends the zero-row pass.
class MarcaSinCerrar : public std::exception
{
public:
    const char *what() const noexcept override { return "Marca '#c1@' sin cerrar"; }
};

} // namespace

namespace detalle {

// The amount must start the text or follow a blank, a hyphen or the minus sign U+2212, and no
// digit may follow it. So "0,00" and "-0,00 €" match, while "10,00", "1.250,00" and "0,001" do
// not.
bool esCeroEnCelda(const QString &celda)
{
    static const QRegularExpression cero(QStringLiteral("(^|[\\s\\x{2212}-])0,00(?!\\d)"));
    return cero.match(celda).hasMatch();
}

} // namespace detalle

// Rows are matched by index, not by name: row 7 of each slot is taken as the same variable in
// another period. Slot 0 sets how many rows are processed, so extra rows in other slots are
// ignored. An error ends the merge with a message, and replacements already made stay in the
// document.
void DocumentoInforme::CombinarVariasTablas(data::Recordset &ListaAnos, bool PornerPrimeraPagina)
{
    Entradas &e = d->entradas;
    VentanaInforme *v = d->ventana;
    try {
        Combinado = true;
        // Out of sight until Combinar_Finalizado shows the document again.
        d->texto.setRedibujoSuspendido(true);
        if (v)
            v->procesarEventos();

        // All tables are read before the first replacement, so a slot that cannot be opened stops
        // the merge with the text still untouched.
        std::array<QList<ReportVariableRow>, ReportVariableStore::Slots> tablas;
        for (int k = 0; k < ReportVariableStore::Slots; ++k) {
            QString fallo;
            const std::unique_ptr<common::ReportVariableTable> t = e.variables.open(k, &fallo);
            if (!t)
                throw common::VbError(3704, fallo);
            tablas[k] = t->rows();
        }
        const QList<ReportVariableRow> &actual = tablas[0];
        if (actual.isEmpty())
            return;
        const int total = int(actual.size());
        if (v)
            v->mostrarProgreso(total, 0, d->textoProgreso);

        for (int fila = 0; fila < total; ++fila) {
            const ReportVariableRow &r0 = actual.at(fila);
            d->textoProgreso = detalle::textoProgresoIndices(fila + 1, total);
            if (v)
                v->textoProgreso(d->textoProgreso);
            bool desacordes = false;
            for (int k = 1; k < ReportVariableStore::Slots; ++k) {
                // A slot with fewer rows than slot 0 cannot supply this variable, and the merge
                // stops here instead of going on with periods missing.
                if (fila >= tablas[k].size())
                    throw common::VbError(3021, QStringLiteral("No hay registro actual"));
                desacordes = desacordes || tablas[k].at(fila).nombre != r0.nombre;
            }
            // Differing names only bring up a warning. The row is still merged, each slot then
            // using its own name for its tokens.
            if (desacordes)
                e.mensajes.message(common::MessageRequest::fromVb(
                    QStringLiteral("error en parámetros combinarVarias tablas"), common::vbExclamation));
            if (v)
                v->mostrarProgreso(total, fila + 1, d->textoProgreso);

            // A text variable has no period tokens: its bare name is replaced by the text of slot
            // 0, and the other slots are not used.
            if (r0.formato == QLatin1String("T")) {
                reemplazar(d->texto, r0.nombre, r0.valortexto);
            } else {
                // The values are written when a token wants them. An amount
                // formats without fail; a count ("E") may warn, so its row's
                // values are all written first, in order, as they always were.
                std::array<std::optional<QString>, ReportVariableStore::Slots> valores;
                std::array<std::optional<QString>, ReportVariableStore::Slots> absolutos;
                // Formats a value on first use and keeps it, so a token tried again for the same
                // row costs no second formatting and no second warning. The absolute variant
                // changes the sign of the amount before formatting, so it still comes out in the
                // row's own format.
                const auto escribir = [&](int k, bool absoluto) -> const QString & {
                    std::optional<QString> &hecho = absoluto ? absolutos[k] : valores[k];
                    if (!hecho) {
                        const ReportVariableRow &r = tablas[k].at(fila);
                        const common::Currency cantidad
                            = absoluto && r.valor < common::Currency() ? -r.valor : r.valor;
                        hecho = detalle::textoFormateado(r, cantidad, e.programaId, e.mensajes);
                    }
                    return *hecho;
                };
                for (int k = 0; k < ReportVariableStore::Slots; ++k) {
                    if (tablas[k].at(fila).formato == QLatin1String("E")) {
                        for (int j = 0; j < ReportVariableStore::Slots; ++j) {
                            escribir(j, false);
                            escribir(j, true);
                        }
                        break;
                    }
                }
                // The absolute tokens first: each value token begins one.
                QStringList sufijos;
                // The first half of the list holds the absolute suffixes and the second half the
                // plain ones, both in slot order. If "#n#" went first, a token ending in "#n#ABS"
                // would turn into a figure followed by a stray "ABS".
                for (int k = 0; k < ReportVariableStore::Slots; ++k)
                    sufijos << sufijoPeriodo(k) + QStringLiteral("ABS");
                for (int k = 0; k < ReportVariableStore::Slots; ++k)
                    sufijos << sufijoPeriodo(k);
                // Every token of the row begins with its name: one pass over
                // the document tells which are there, and a token is passed
                // over only when a pass after the last replacement missed it.
                const QString nombre = detalle::recortar(r0.nombre);
                // One search by name is valid only when all slots agree on it. With differing or
                // empty names every token is marked as present and simply tried.
                const bool porNombre = !desacordes && !nombre.isEmpty();
                QList<bool> hay = porNombre ? d->texto.contieneSeguidoDe(nombre, sufijos)
                                            : QList<bool>(sufijos.size(), true);
                bool cambiado = false;
                for (int i = 0; i < sufijos.size(); ++i) {
                    // With six slots, i = 2 is the absolute value of slot 2 and i = 8 the plain
                    // value of the same slot.
                    const int k = i % ReportVariableStore::Slots;
                    // An inserted value may itself contain a token, so a "not there" from before
                    // the last replacement is not trusted and the document is scanned again. An
                    // outdated "there" needs no such care: reemplazar then finds nothing.
                    if (!hay.at(i) && cambiado) {
                        hay = d->texto.contieneSeguidoDe(nombre, sufijos);
                        cambiado = false;
                    }
                    if (!hay.at(i))
                        continue;
                    // The call stands left of the "||" on purpose: with the flag first, the
                    // replacement would be skipped once an earlier one had succeeded.
                    cambiado
                        = reemplazar(d->texto, detalle::recortar(tablas[k].at(fila).nombre) + sufijos.at(i),
                                     escribir(k, i < ReportVariableStore::Slots))
                        || cambiado;
                }
            }
            if (v)
                v->procesarEventos();
        }

        // Titles come after the variables because a bare "#n#" is also the tail of every
        // current-period token; replaced earlier, it would destroy those tokens.
        if (ListaAnos.isOpen() && ListaAnos.recordCount() > 0) {
            ListaAnos.moveLast();
            // Walks from the last record backwards, so the last record supplies "#n#" and the one
            // before it "#n+1#". With years 2022 and 2023 in that order, "#n#" becomes 2023,
            // followed by its period label if it has one.
            for (int k = 0; !ListaAnos.bof() && !ListaAnos.eof(); ++k) {
                const QString titulo = common::CStr(ListaAnos.value(u"Ano"))
                    + etiquetaTrimestre(ListaAnos.value(u"trimestre"));
                reemplazar(d->texto, sufijoPeriodo(k), titulo);
                if (!ListaAnos.movePrevious())
                    break;
            }
        }

        if (PornerPrimeraPagina) {
            d->texto.setSelectionStart(0);
            d->texto.setSelectionLength(0);
        } else {
            // The caret goes behind the last character, so what is inserted next lands at the end
            // of the document.
            d->texto.setSelectionStart(d->texto.longitud());
        }
        if (v)
            v->procesarEventos();
        detalle::vaciarPortapapeles();
    } catch (...) {
        const QString descripcion = common::currentErrorDescription();
        if (v)
            v->procesarEventos();
        common::showErrorWithPrefix(e.mensajes, u"Error en Combinar_click : ", descripcion);
        Combinado = true;
        detalle::vaciarPortapapeles();
    }
}

int DocumentoInforme::QuitarColumnasCon(const QString &marca)
{
    EditorTexto &t = d->texto;
    int quitadas = 0;
    if (marca.isEmpty())
        return quitadas;
    int posicion = t.encontrar(marca, 0, false);
    while (posicion != -1) {
        t.setSelectionStart(posicion);
        if (t.borrarColumnaEnCaret()) {
            ++quitadas;
            // Deleting a column shifts the text, so old positions no longer hold and the search
            // starts over. Two marks in one column count once, because the first deletion removes
            // both.
            posicion = t.encontrar(marca, 0, false);
        } else {
            // The mark was not in a table and stays, so the search has to continue behind it to
            // get past it.
            posicion = t.encontrar(marca, posicion + int(marca.size()), false);
        }
    }
    return quitadas;
}

// A row takes part when its first figure cell carries "#c1@N#"; its other cells are marked "#c2#"
// to "#cN#". The markers are removed as rows are examined, and a row goes only if all its marked
// cells count as empty. The first "#c1@" marker found outside a table ends the pass.
void DocumentoInforme::QuitarCerosEnTablasDinamicas()
{
    Entradas &e = d->entradas;
    EditorTexto &t = d->texto;
    try {
        if (e.depuracion) {
            // The pass can be watched.
            if (d->ventana)
                d->ventana->mostrarPanel(false);
            t.setRedibujoSuspendido(false);
        }

        static const QString primera = QStringLiteral("#c1@");
        int mayor = 0; // the largest column count met
        // Takes the first-column marker at `posicion`: its count of marked
        // cells, and the marker deleted (the caret where it stood).
        const auto tomarMarca = [&](int posicion) {
            // For "#c1@5#" at 100 the search for the closing "#" starts at 104 and finds it at
            // 105, giving a length of 6. The part after "@" is "5#", and without its last
            // character it reads as 5.
            const int cierre = t.buscar(QStringLiteral("#"), posicion + int(primera.size()), true);
            if (cierre == -1)
                throw MarcaSinCerrar();
            const int longitud = cierre - posicion + 1;
            t.setSelectionStart(posicion);
            t.setSelectionLength(longitud);
            const QString marca = t.selectedText();
            const int n = int(common::Val(marca.section(u'@', 1, 1).chopped(1)));
            mayor = std::max(mayor, n);
            t.setSelectedText(QString());
            t.setSelectionStart(posicion);
            return n;
        };
        const auto celdaEnCaret = [&] {
            return t.textoCelda(t.tablaEnCaret(), t.filaEnCaret(), t.columnaEnCaret());
        };

        int posicion = t.buscar(primera, 0, false);
        // The caret goes to the first page when no marker takes it: its page
        // position needs the whole document laid out.
        if (posicion == -1)
            PrimeraPagina();
        int n = posicion == -1 ? 0 : tomarMarca(posicion);
        bool hecho = posicion == -1 || t.tablaEnCaret() == 0;
        while (!hecho) {
            // A first cell that is not zero settles the matter: the row stays and its other
            // markers are left for the final clean-up.
            bool candidata = detalle::esCeroEnCelda(celdaEnCaret());
            if (candidata) {
                for (int i = 2; i <= n; ++i) {
                    const QString marca = QStringLiteral("#c%1#").arg(i);
                    // The search runs forward from the caret and does not stop at the end of the
                    // row, so a row must carry all markers up to its N; otherwise one from a later
                    // row would be taken.
                    const int p = t.buscar(marca, t.selectionStart(), false);
                    if (p == -1)
                        continue;
                    t.setSelectionStart(p);
                    t.setSelectionLength(int(marca.size()));
                    t.setSelectedText(QString());
                    t.setSelectionStart(p);
                    const QString celda = celdaEnCaret();
                    // Dashes and asterisks count as empty, like a zero. With N = 3, the cells
                    // "0,00", "----" and "0,00" condemn the row, while "12,50" in one of them
                    // saves it. The loop goes on after that so the row's remaining markers are
                    // still removed.
                    if (!celda.contains(QLatin1String("----")) && !detalle::esCeroEnCelda(celda)
                        && !celda.contains(QLatin1String("****")))
                        candidata = false;
                }
            }
            // The deletion waits until all cells are read; the caret then stands in the last cell
            // examined, which is in the row to delete.
            if (candidata)
                t.deleteTableRowAtCaret();
            // Starting from the top is fine, since each marker is deleted when taken and the next
            // match is therefore a new row.
            posicion = t.buscar(primera, 0, false);
            if (posicion == -1)
                break;
            n = tomarMarca(posicion);
            hecho = t.tablaEnCaret() == 0;
        }
        // Clears the markers of rows that were kept on their first cell alone. The largest N met
        // sets the limit: 6 clears "#c2#" to "#c6#".
        for (int i = 2; i <= mayor; ++i)
            ReemplazarTexto(QStringLiteral("#c%1#").arg(i), QString());
    } catch (...) {
        common::showErrorWithPrefix(e.mensajes, u"Error en QuitarCerosEnTablas: ",
                                    common::currentErrorDescription(), common::MessageIcon::Exclamation);
    }
}

} // namespace report
