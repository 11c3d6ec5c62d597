/*
 * Puts stored HTML, field texts and pictures into the report's main editor, d->texto. A layout
 * block is looked up in d->bloques, read in the hidden editor d->oculto and inserted as paragraphs
 * of its own, in a new last section when its page orientation differs. Field texts and pictures go
 * through placeholders: ReemplazarTexto erases the placeholder and leaves the caret in its place,
 * and the insertion that follows relies on that caret, so nothing may move it in between.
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

#include <algorithm>

namespace report {

namespace detalle {

QString textoProgresoIndices(int hechas, int total)
{
    return QStringLiteral("Analizando índices: %1 de %2").arg(hechas).arg(total);
}

QString recortar(const QString &texto)
{
    return common::Trim(texto);
}

// IsNumeric comes first because Val, as in VB, reads a leading number out of mixed text: "-3
// plantas" would give -3 and turn red.
bool esNegativo(const QString &valor)
{
    const QString numero = common::textoLegible(valor);
    return common::IsNumeric(numero) && common::Val(numero) < 0;
}

void escribirSeleccion(EditorTexto &editor, int posicion, int longitud, const QString &texto, bool rojo)
{
    // The last argument lists units: when texto ends in a digit and the document goes on with a
    // blank and € or %, escribirEn makes that blank non-breaking, so that "12 %" is not split
    // between lines.
    editor.escribirEn(posicion, longitud, texto, rojo ? std::optional(RojoNegativo) : std::nullopt, u"€%");
}

} // namespace detalle

using detalle::recortar;

namespace {

// Says why a text block is left out; false when there is no reason.
bool avisarRechazo(common::MessageService &mensajes, const BloqueTexto &bloque, const QString &motivo)
{
    // insertarHtml and cargarHtml answer an empty reason when they accept a text, so their result
    // is passed straight in.
    if (motivo.isEmpty())
        return false;
    mensajes.message(common::MessageRequest::fromVb(
        QStringLiteral("El texto de maquetación del punto %1, epígrafe %2 no se incluye en el informe: %3.")
            .arg(bloque.idanalisis)
            .arg(bloque.epigrafe)
            .arg(motivo),
        common::vbExclamation));
    return true;
}

} // namespace

void DocumentoInforme::IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis)
{
    Entradas &e = d->entradas;
    common::trapped(e.mensajes, u"IncluirTextoenInforme", [&] {
        if (e.depuracion) {
            if (d->ventana)
                d->ventana->procesarEventos();
            d->texto.setZoom(50);
        }
        const auto bloque = std::find_if(d->bloques.cbegin(), d->bloques.cend(), [&](const BloqueTexto &b) {
            return b.idanalisis == idanalisis && b.epigrafe == epigrafe;
        });
        if (bloque == d->bloques.cend()) {
            e.mensajes.message(common::MessageRequest::fromVb(
                QStringLiteral(
                    "No se ha encontrado el texto de maquetación en el fichero de configuración de "
                    "Análisis: Punto %1. Epígrafe: %2")
                    .arg(idanalisis)
                    .arg(epigrafe),
                common::vbExclamation));
            return;
        }
        if (GenerarTodosLosAnalisis) {
            d->texto.insertarTextoPlano(QStringLiteral("\n IDanalisis:%1 - Epigrafe: %2\n")
                                            .arg(bloque->idanalisis)
                                            .arg(bloque->epigrafe));
            // A refused condiciones text is reported but does not stop the block, unlike a refused
            // analisis below.
            if (!common::isMissingValue(bloque->condiciones))
                avisarRechazo(e.mensajes, *bloque,
                              d->texto.insertarHtml(bloque->condiciones.toString() + u' '));
        }
        // A block the reader cannot take safely is left out, whole.
        if (avisarRechazo(e.mensajes, *bloque, d->oculto.cargarHtml(bloque->analisis)))
            return;
        const Fragmento contenido = d->oculto.fragmento();

        const int orientacion = bloque->apaisado ? 1 : 0;
        if (d->texto.orientacion() != orientacion) {
            // A new last section, turned as the block asks.
            d->texto.insertarSaltoSeccion(d->texto.longitud());
            // setOrientacion turns the section that holds the caret, so the caret must be in the
            // new one first: 11906 x 16837 twips becomes 16837 x 11906 there, and the earlier
            // pages keep their shape.
            d->texto.setSelectionStart(d->texto.longitud());
            d->texto.setOrientacion(orientacion);
        }

        const int antes = d->texto.longitud();
        // A stored block ends with its paragraph mark: the next one starts a
        // paragraph of its own.
        d->texto.insertarFragmentoComoParrafos(contenido);
        if (d->texto.longitud() == antes && d->ventana)
            d->ventana->beep();
    });
}

void DocumentoInforme::IncluirTextoFromRecordset(const QString &Posicion, const data::Recordset &texto1,
                                                 const QString &NombreCampoTexto)
{
    try {
        // A Null field counts as empty text, so its placeholder still disappears; if reading the
        // field throws, the document is left untouched.
        const QVariant valor = texto1.value(NombreCampoTexto);
        IncluirTextoHtml(Posicion, common::isNullValue(valor) ? QString() : valor.toString());
    } catch (...) { }
}

void DocumentoInforme::IncluirTextoHtml(const QString &Posicion, const QString &html)
{
    try {
        // Nothing goes in when the placeholder is not in the document.
        if (!ReemplazarTexto(Posicion, QString()))
            return;
        // The placeholder is already gone here, so a refused text leaves an empty place and a
        // message.
        const QString motivo = d->textoCampo.cargarHtml(html);
        if (!motivo.isEmpty()) {
            d->entradas.mensajes.message(common::MessageRequest::fromVb(
                QStringLiteral("El texto de %1 no se incluye en el informe: %2.").arg(Posicion, motivo),
                common::vbExclamation));
            return;
        }
        d->texto.insertarFragmento(d->textoCampo.fragmento());
    } catch (...) { }
}

void DocumentoInforme::InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                                          qint16 Scaley)
{
    bool encontrado = false;
    if (!Posicion.isEmpty())
        encontrado = ReemplazarTexto(Posicion, QString());
    if (NombreDibujo.isEmpty() || !encontrado || NombreDibujo.contains(QLatin1String(".nada")))
        return;
    while (encontrado) {
        try {
            // The scales are percentages of the pixel size: 800 x 600 at 50 is placed as 400 x
            // 300. A picture wider than the text is shrunk to its width, keeping its proportions.
            d->texto.insertarImagen(NombreDibujo, ScaleX, Scaley);
        } catch (const common::VbError &fallo) {
            if (d->entradas.programaId != common::ProgramId::Merovane) {
                const QString descripcion = fallo.number() == detalle::ErrorImagenNoEncontrada
                    ? QStringLiteral("No se encuentra la imagen")
                    : QStringLiteral("Imagen no válida");
                d->entradas.mensajes.message(common::MessageRequest::fromVb(
                    QStringLiteral("Error en InsertarFotografia: ") + descripcion
                    + QStringLiteral(". Archivo: ") + NombreDibujo));
            }
            return;
        } catch (...) {
            return;
        }
        encontrado = ReemplazarTexto(Posicion, QString());
    }
}

bool DocumentoInforme::ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar)
{
    try {
        return ReemplazarEnTexto(d->texto, Buscar, recortar(TextoReemplazar));
    } catch (...) {
        return false;
    }
}

bool DocumentoInforme::ReemplazarEnTexto(EditorTexto &editor, const QString &buscar, const QString &reemplazo)
{
    const QString aguja = recortar(buscar);
    if (aguja == QLatin1String("#sinegativopyg14b#") && d->ventana)
        d->ventana->beep();
    bool resultado = false;
    if (aguja.isEmpty())
        return resultado;
    try {
        const QString texto = recortar(reemplazo);
        // Compared before trimming: a single blank asks for the hits to be selected instead of
        // overwritten. The last one stays selected and the answer is false.
        const bool soloSeleccionar = reemplazo == QLatin1String(" ");
        // Found with the caret left where it is, as in reemplazar.
        int posicion = editor.encontrar(aguja, 0, false);
        while (posicion != -1) {
            int siguiente = posicion + 1;
            if (soloSeleccionar) {
                editor.setSelectionStart(posicion);
                editor.setSelectionLength(int(aguja.size()));
            } else {
                bool rojo = false;
                // If the sign cannot be worked out, the placeholder is selected and left
                // unwritten, and the outer catch ends the search.
                try {
                    rojo = detalle::esNegativo(reemplazo);
                } catch (...) {
                    editor.buscar(aguja, posicion, false);
                    throw;
                }
                detalle::escribirSeleccion(editor, posicion, int(aguja.size()), texto, rojo);
                resultado = true;
                // Go on after the text written, which may hold the placeholder.
                siguiente = posicion + int(texto.size());
                // After the last hit the caret stays at the start of what was written, which is
                // where IncluirTextoHtml and InsertarFotografia insert.
                editor.setSelectionStart(posicion);
            }
            posicion = editor.encontrar(aguja, siguiente, false);
        }
    } catch (...) { }
    return resultado;
}

} // namespace report
