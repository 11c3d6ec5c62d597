/*
 * Swaps variable placeholders in the report document for formatted values, then keeps or deletes
 * marked table rows by the sign of the figure they show. CombinarDocumento reads slot 0 of the
 * variable store, passes it row by row to reemplazar and only then goes through the conditional
 * markers, because these read figures the merge has just written. Combinar_Click can add page
 * breaks after that. A merge that succeeds leaves repaints suspended, and Combinar_Finalizado is
 * the step that lifts this, after building the table of contents when asked to.
 */
#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"
#include "report/ventanainforme.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/reportvariables.h"
#include "common/vbconvert.h"
#include "common/vberror.h"

#include <QClipboard>
#include <QGuiApplication>

#include <array>
#include <initializer_list>

namespace report {

namespace {

using common::MessageIcon;

// A conditional row marker and the companion markers of the rows that go
// with it. "#sinegativoPYG14#" spells its companions otherwise when the rows
// go than when they stay.
struct MarcaCondicional
{
    const char16_t *marca;
    bool siPositivo; // kept when >= 0 (else kept when <= 0)
    std::initializer_list<const char16_t *> companeras;
    std::initializer_list<const char16_t *> companerasAlBorrar = {};

    // Falls back to companeras when no separate spelling is given, so an entry needs the fourth
    // field only when its markers differ on deletion.
    std::initializer_list<const char16_t *> borradas() const
    {
        return companerasAlBorrar.size() ? companerasAlBorrar : companeras;
    }
};

// The table has to stay static: the lists inside it point to arrays that live as long as it does,
// and a copy of a local table would leave them dangling. The closing "#" belongs to each marker
// and keeps "#sipositivoPYG11#" from matching inside "#sipositivoPYG11a#".
const std::array<MarcaCondicional, 12> &marcasCondicionales()
{
    static const std::array<MarcaCondicional, 12> marcas { {
        { u"#sipositivopyg2#", true, {} },
        { u"#sipositivoPYG11#", true, { u"#sipositivoPYG11a#", u"#sipositivoPYG11b#" } },
        { u"#sinegativopyg2#", false, {} },
        { u"#sinegativoPYG11#", false, { u"#sinegativoPYG11a#", u"#sinegativoPYG11b#" } },
        { u"#sipositivoPYG14#", true, { u"#sipositivoPYG14a#", u"#sipositivoPYG14b#" } },
        { u"#sipositivoPYG15#", true, {} },
        { u"#sipositivoPYG16#", true, { u"#sipositivoPYG16a#", u"#sipositivoPYG16b#" } },
        { u"#sipositivoPYG18.1#",
          true,
          { u"#sipositivoPYG18.1a#", u"#sipositivoPYG18.1b#", u"#sipositivoPYG18.1c#" } },
        { u"#sinegativoPYG14#",
          false,
          { u"#sinegativoPYG14a#", u"#sinegativoPYG14b#" },
          { u"#sinegativopyg14a#", u"#sinegativopyg14b#" } },
        { u"#sinegativoPYG15#", false, {} },
        { u"#sinegativoPYG16#", false, { u"#sinegativoPYG16a#", u"#sinegativoPYG16b#" } },
        { u"#sinegativoPYG18.1#",
          false,
          { u"#sinegativoPYG18.1a#", u"#sinegativoPYG18.1b#", u"#sinegativoPYG18.1c#" } },
    } };
    return marcas;
}

// The display text of a variable: its text for "T" (or no format), else its
// value in the pattern of its format.
QString textoVariable(const common::ReportVariableRow &fila, common::ProgramId programa,
                      common::MessageService &mensajes)
{
    // A null format counts as text here, so valortexto goes out untouched and valor is not looked
    // at.
    if (fila.formato.isNull() || fila.formato == QLatin1String("T"))
        return fila.valortexto;
    return detalle::textoFormateado(fila, fila.valor, programa, mensajes);
}

} // namespace

namespace detalle {

// For a count ("E") the argument valor is ignored and valortexto is formatted instead, so a caller
// asking for the absolute amount of a count gets the same text as for the signed one.
QString textoFormateado(const common::ReportVariableRow &fila, const common::Currency &valor,
                        common::ProgramId programa, common::MessageService &mensajes)
{
    QString formato = fila.formato;
    // A count keeps its digits as text; a year's table without it has none,
    // as a text variable's.
    const bool cuenta = formato == QLatin1String("E");
    if (cuenta && !common::IsNumeric(fila.valortexto))
        return fila.valortexto;
    const QVariant v = cuenta ? QVariant(fila.valortexto) : QVariant::fromValue(valor);
    return common::CorvaneModule::DevolverFormato(v, formato, programa, &mensajes);
}

// The cast also fails when there is no application object or only a console one; asking for the
// clipboard is valid only with a QGuiApplication.
void vaciarPortapapeles()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->clear();
}

} // namespace detalle

// The breaks go in after the merge, so a "@saltodepagina@" that arrives inside a merged value
// becomes a page break as well.
void DocumentoInforme::Combinar_Click(bool PonerSaltosdePagina)
{
    CombinarDocumento();
    if (PonerSaltosdePagina)
        SaltosdePagina();
}

// The argument has no effect. CombinarDocumento reports its own errors, so what is swallowed here
// is only an exception thrown while it was handling one.
void DocumentoInforme::CombinarVariables(bool)
{
    try {
        CombinarDocumento();
    } catch (...) { }
}

void DocumentoInforme::CombinarDocumento()
{
    Entradas &e = d->entradas;
    VentanaInforme *v = d->ventana;
    try {
        Combinado = true;
        // The document stays out of sight (no repaints) until the merge is finished.
        d->texto.setRedibujoSuspendido(true);
        if (v) {
            v->mostrarPanel(true);
            v->procesarEventos();
        }
        QString fallo;
        const std::unique_ptr<common::ReportVariableTable> tabla = e.variables.open(0, &fallo);
        if (!tabla)
            throw common::VbError(3704, fallo);
        const QList<common::ReportVariableRow> filas = tabla->rows();
        // With no variables the document stays as it is, but repaints remain suspended and the
        // panel visible, as after a full merge; Combinar_Finalizado ends both.
        if (filas.isEmpty())
            return;
        const int total = int(filas.size());
        if (v)
            v->mostrarProgreso(total, 0, d->textoProgreso);
        int hechas = 0;
        // The period title is not a row of the variable table, so it is merged separately, ahead
        // of the rows. A row's value that contained "@periodo@" would therefore keep it.
        reemplazar(d->texto, QStringLiteral("@periodo@"), TituloPeriodo);
        for (const common::ReportVariableRow &fila : filas) {
            d->textoProgreso = detalle::textoProgresoIndices(hechas + 1, total);
            if (v) {
                v->textoProgreso(d->textoProgreso);
                v->procesarEventos();
                if (fila.nombre == QLatin1String("@saltodepagina@"))
                    v->beep();
                v->mostrarProgreso(total, ++hechas, d->textoProgreso);
            }
            reemplazar(d->texto, fila.nombre, textoVariable(fila, e.programaId, e.mensajes));
        }
        d->texto.setSelectionStart(0);

        for (const MarcaCondicional &m : marcasCondicionales()) {
            // Removing the marker doubles as the test for its presence. The lines below work at
            // the caret, so they rely on the caret being left in the marker's row.
            if (!ReemplazarTexto(QString::fromUtf16(m.marca), QString()))
                continue;
            // The figure that decides is the one shown in column 2 of the row, not the variable's
            // stored value, which is why the merge has to come first.
            const common::Currency valor = common::CCur(common::textoLegible(
                d->texto.textoCelda(d->texto.tablaEnCaret(), d->texto.filaEnCaret(), 2)));
            // Zero keeps the row in both cases. With -120 a "sipositivo" row goes and a
            // "sinegativo" row stays; with 120 it is the other way round.
            const bool borrar = m.siPositivo ? valor < common::Currency() : valor > common::Currency();
            if (!borrar) {
                // The row stays, so its companion rows stay too and lose only their markers.
                for (const char16_t *c : m.companeras)
                    ReemplazarTexto(QString::fromUtf16(c), QString());
                continue;
            }
            d->texto.deleteTableRowAtCaret();
            // Each companion marker found takes its own row with it; one that is absent is passed
            // over, so no unrelated row at the caret is deleted.
            for (const char16_t *c : m.borradas()) {
                if (ReemplazarTexto(QString::fromUtf16(c), QString()))
                    d->texto.deleteTableRowAtCaret();
            }
        }
        if (v)
            v->procesarEventos();
    } catch (...) {
        // The description is taken before anything else runs. Repaints are switched on again here,
        // since the user has to see the document behind the message.
        const QString descripcion = common::currentErrorDescription();
        d->texto.setRedibujoSuspendido(false);
        if (v) {
            v->mostrarPanel(true);
            v->procesarEventos();
        }
        common::showErrorWithPrefix(e.mensajes, u"Error en Combinar_click : ", descripcion);
        Combinado = true;
        detalle::vaciarPortapapeles();
        PrimeraPagina();
    }
}

// Replaces every occurrence of the trimmed placeholder, moving forward through the text. The
// result says whether a first occurrence was found; it stays true when a later step fails, in
// which case the message is shown and the remaining occurrences are left alone.
bool DocumentoInforme::reemplazar(EditorTexto &ControlText, const QString &texto, const QString &treemplazar)
{
    bool resultado = false;
    try {
        const QString aguja = detalle::recortar(texto);
        if (aguja.isEmpty())
            return false;
        // Each occurrence is found with the caret left where it is: what is
        // done there selects first. A value whose number cannot be read
        // leaves the selection a find and a look for "#abs#" leave.
        int posicion = ControlText.encontrar(aguja, 0, false);
        resultado = posicion != -1;
        while (posicion != -1) {
            bool seleccionada = false;
            // Sets the selection described above before passing the error on. Once the "#abs#"
            // branch has made its own selection, that one is kept.
            const auto esNegativo = [&](const QString &valor) {
                try {
                    return detalle::esNegativo(valor);
                } catch (...) {
                    if (!seleccionada && posicion >= 5) {
                        ControlText.setSelectionStart(posicion - 5);
                        ControlText.setSelectionLength(5);
                    } else if (!seleccionada) {
                        ControlText.buscar(aguja, posicion, false);
                    }
                    throw;
                }
            };
            // "#abs#" turns this occurrence only into the absolute amount.
            QString valor = treemplazar;
            // Read from the text: a selection would measure the caret's line.
            if (posicion >= 5
                && ControlText.texto().mid(posicion - 5, 5).toLower() == QLatin1String("#abs#")) {
                seleccionada = true;
                ControlText.setSelectionStart(posicion - 5);
                ControlText.setSelectionLength(5);
                ControlText.deleteSelection();
                posicion -= 5;
                const common::Currency cantidad = common::CCur(common::textoLegible(treemplazar));
                valor = common::Str(cantidad < common::Currency() ? -cantidad : cantidad);
            }
            int siguiente;
            // A single blank is the sign of a missing value; an empty string is not, and simply
            // removes the placeholder.
            if (valor != QLatin1String(" ")) {
                detalle::escribirSeleccion(ControlText, posicion, int(aguja.size()), valor,
                                           esNegativo(valor));
                // The search resumes behind the written value, so a value that contains its own
                // placeholder cannot loop forever. A 3-character placeholder at 10 replaced by
                // "1.234" continues at 15.
                siguiente = posicion + int(valor.size());
            } else {
                // A missing value: the placeholder stays, in red.
                ControlText.setSelectionStart(posicion);
                ControlText.setSelectionLength(int(aguja.size()));
                ControlText.setSelectionColor(detalle::RojoNegativo);
                // The placeholder is still in the text, so the search must step over it or it
                // would find the same one again.
                siguiente = posicion + int(aguja.size());
            }
            posicion = ControlText.encontrar(aguja, siguiente, false);
        }
    } catch (...) {
        common::showErrorWithPrefix(d->entradas.mensajes, u"error en Reemp:",
                                    common::currentErrorDescription(), MessageIcon::Exclamation);
    }
    return resultado;
}

// Each pass searches from the start again; this ends because the marker found is overwritten by
// the page break.
void DocumentoInforme::SaltosdePagina()
{
    try {
        while (d->texto.buscar(QStringLiteral("@saltodepagina@"), 0, false) != -1)
            d->texto.setSelectedText(QString(common::TextEditor::PageBreak));
    } catch (...) { }
}

// Closes the work of the merges. The table of contents is built while repaints are still
// suspended, and the caret is back at the start before the document becomes visible.
void DocumentoInforme::Combinar_Finalizado(bool CrearTocV)
{
    VentanaInforme *v = d->ventana;
    if (v)
        v->procesarEventos();
    if (CrearTocV)
        CrearToc();
    PrimeraPagina();
    try {
        d->texto.setSelectionStart(0);
        d->texto.setSelectionLength(0);
    } catch (...) { }
    d->texto.setRedibujoSuspendido(false);
    if (v)
        v->procesarEventos();
    detalle::vaciarPortapapeles();
    if (v) {
        // The window is painted once, with its ribbon, when it is centred.
        v->mostrarPanel(false);
        v->prepararCinta();
    }
}

} // namespace report
