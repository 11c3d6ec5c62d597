/*
 * Loads the report's text blocks from the database and sets the page and caret of its main editor.
 * The three editors, the blocks and the inputs all live in Privado, reached through d.
 * cargarTextos fills the list that textos() returns, so it has to run first. The page methods let
 * no exception out: one shows the error and the others keep whatever was done before it.
 */
#include "report/documentoinforme.h"

#include "report/documentoinforme_p.h"

#include "common/errortrap.h"
#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

#include <QSqlDatabase>

namespace report {

DocumentoInforme::DocumentoInforme(Entradas entradas, VentanaInforme *ventana)
    : d(std::make_unique<Privado>(std::move(entradas), ventana))
{ }

DocumentoInforme::~DocumentoInforme() = default;

EditorTexto &DocumentoInforme::Texto()
{
    return d->texto;
}

EditorTexto &DocumentoInforme::TXHidden()
{
    return d->oculto;
}

EditorTexto &DocumentoInforme::TXTtexto()
{
    return d->textoCampo;
}

bool DocumentoInforme::cargarTextos(QString *error)
{
    // Emptied before the query, so a failed load leaves no blocks from an earlier one.
    d->bloques.clear();
    const QSqlDatabase db = d->entradas.textos.ConexionPersistente();
    data::Recordset filas;
    if (!db.isValid()
        || !filas.open(db,
                       QStringLiteral("SELECT idcuerpoanalisis, idanalisis, epigrafe, analisis, apaisado, "
                                      "condiciones FROM cuerpoanalisis ORDER BY idanalisis, epigrafe"))) {
        if (error)
            *error = db.isValid() ? filas.lastErrorText() : d->entradas.textos.ErrorString;
        return false;
    }
    d->bloques.reserve(filas.recordCount());
    for (int fila = 0; fila < filas.recordCount(); ++fila) {
        BloqueTexto b;
        b.idcuerpoanalisis = filas.valueAt(fila, 0).toLongLong();
        b.idanalisis = filas.valueAt(fila, 1).toLongLong();
        b.epigrafe = filas.valueAt(fila, 2).toLongLong();
        const QVariant analisis = filas.valueAt(fila, 3);
        // A null text becomes an empty one, and a null apaisado below counts as not landscape.
        // condiciones keeps its null, so that it can be told from an empty text.
        b.analisis = common::isNullValue(analisis) ? QString() : analisis.toString();
        const QVariant apaisado = filas.valueAt(fila, 4);
        b.apaisado = !common::isNullValue(apaisado) && apaisado.toInt() != 0;
        const QVariant condiciones = filas.valueAt(fila, 5);
        b.condiciones = common::isNullValue(condiciones) ? common::nullValue() : QVariant(condiciones.toString());
        d->bloques.append(b);
    }
    return true;
}

// Refers to the list itself, not a copy: the next cargarTextos changes what the caller sees.
const QList<BloqueTexto> &DocumentoInforme::textos() const
{
    return d->bloques;
}

namespace {

// Centimetres to twips in single precision: 0.5 cm is 283.5 twips.
double twipsSimples(float centimetros)
{
    // The product is made in float and only then widened; multiplying in double could give other
    // last digits.
    return double(centimetros * 567.0f);
}

} // namespace

void DocumentoInforme::CambiarMargenes(float Superior, float inferior, float izquierdo, float Derecho)
{
    try {
        EditorTexto &t = d->texto;
        t.setPageMarginT(twipsSimples(Superior));
        t.setPageMarginB(twipsSimples(inferior));
        t.setPageMarginL(twipsSimples(izquierdo));
        t.setPageMarginR(twipsSimples(Derecho));
    } catch (...) {
        // The margins stay as far as they got.
    }
}

void DocumentoInforme::Apaisado()
{
    try {
        EditorTexto &t = d->texto;
        // Both sizes are read before either is set, or the second would copy the first. A page
        // 11906 wide and 16838 high becomes 16838 wide and 11906 high.
        const int ancho = t.PageWidth();
        const int alto = t.PageHeight();
        t.setPageWidth(alto);
        t.setPageHeight(ancho);
        t.setZoom(50);
        // Set last, so an exception in any step above leaves the flag as it was.
        ApaisadoInt = true;
    } catch (...) {
        common::showError(d->entradas.mensajes, u"Apaisado", common::currentErrorDescription());
    }
}

void DocumentoInforme::PrimeraPagina()
{
    try {
        d->texto.setPosicionEntrada(PosicionPagina { 1, 1, 0 });
    } catch (...) {
        // The caret stays where it was.
    }
}

// Only the caret moves: no keystroke that could delete text.
void DocumentoInforme::UltimaPagina()
{
    try {
        EditorTexto &t = d->texto;
        // Pages count from 1, so the number of pages is also the last page's number: with 7 pages
        // the caret goes to { 7, 1, 0 }.
        t.setPosicionEntrada(PosicionPagina { t.paginas(), 1, 0 });
    } catch (...) {
        // The caret stays where it was.
    }
}

} // namespace report
