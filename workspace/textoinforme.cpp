/*
 * Runs the text step of a report and the unattended valuation through two objects that the program
 * installs beforehand. Both are held as plain pointers shared by the whole process and not owned;
 * their destructors clear them. GenerarTextoInforme lets the installed routine write into the
 * editor of its arguments and then walks that same editor to turn markers into page breaks, so the
 * routine has to come first. Its errors reach the caller, whereas CalcularValoracion reduces every
 * failure to 0. The remaining functions help routines walk the chosen analyses and append text
 * blocks.
 */
#include "workspace/textoinforme.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/nodisponible.h"
#include "common/texteditor.h"
#include "common/vberror.h"
#include "data/recordset.h"

#include <stdexcept>
#include <utility>

namespace workspace {

namespace {

RutinaTextoInforme *s_rutina = nullptr;
EjecutorValoracion *s_ejecutor = nullptr;

// Every marker of the text becomes a page break, one at a time. Each search
// goes on from the last hit: the markers before it are gone already. A hit
// at the same place again means the replacement did not take.
void ponerSaltosDePagina(common::TextEditor &texto)
{
    const QString marca = MarcaSaltoPagina.toString();
    const QString salto(common::TextEditor::PageBreak);
    // Starts at -1 because 0 is a real position: a marker at the very start of the text must not
    // look like a repeated hit.
    int anterior = -1;
    int desde = 0;
    for (;;) {
        const int posicion = texto.find(marca, desde);
        if (posicion < 0)
            return;
        if (posicion == anterior)
            throw common::VbError(ErrorSaltoPagina, TextoErrorSaltoPagina.toString());
        // Relies on the search leaving its hit selected: the marker is deleted as the selection
        // and the break goes in at the same place.
        texto.deleteSelection();
        texto.setSelectedText(salto);
        anterior = posicion;
        // Not advanced past the hit: starting one further on would skip a marker that was not
        // replaced, and the failure would go unnoticed.
        desde = posicion;
    }
}

} // namespace

data::Recordset &analisisElegidos(data::Recordset *Analisisdata)
{
    if (!Analisisdata)
        throw common::VbError(91, QStringLiteral("Variable de objeto o bloque With no establecida"));
    // The value is dropped; the read is made only so that a closed recordset raises its own error.
    if (!Analisisdata->isOpen())
        Analisisdata->value(u"idanalisis");
    return *Analisisdata;
}

void moverAnalisis(data::Recordset &elegidos, bool primero)
{
    const bool movido = primero ? elegidos.moveFirst() : elegidos.moveNext();
    // A move that fails at the end is the normal way out of the loop, also for an empty list.
    // Failing anywhere else would leave the caller on the same row.
    if (!movido && !elegidos.eof())
        throw std::runtime_error("No se puede recorrer la lista de análisis elegidos.");
}

void AnadirTexto(BloquesInforme *bloques, qint32 grupo, qint32 epigrafe, common::MessageService *mensajes)
{
    if (!bloques)
        return;
    // The order of the numbers turns round here: AnadirTexto(b, 3, 12) calls
    // IncluirTextoenInforme(12, 3), epigraph first.
    common::trapped(mensajes ? *mensajes : *common::messages(), u"AñadirTexto",
                    [&] { bloques->IncluirTextoenInforme(epigrafe, grupo); });
}

RutinaTextoInforme::~RutinaTextoInforme()
{
    // Only the installed routine clears the pointer; one that was replaced earlier must not remove
    // its successor when it dies.
    if (s_rutina == this)
        s_rutina = nullptr;
}

RutinaTextoInforme *RutinaTextoInforme::instalar(RutinaTextoInforme *rutina)
{
    return std::exchange(s_rutina, rutina);
}

RutinaTextoInforme *RutinaTextoInforme::instalada()
{
    return s_rutina;
}

EjecutorValoracion::~EjecutorValoracion()
{
    if (s_ejecutor == this)
        s_ejecutor = nullptr;
}

EjecutorValoracion *EjecutorValoracion::instalar(EjecutorValoracion *ejecutor)
{
    return std::exchange(s_ejecutor, ejecutor);
}

EjecutorValoracion *EjecutorValoracion::instalado()
{
    return s_ejecutor;
}

namespace CorvaneModule {

void GenerarTextoInforme(const ArgumentosTextoInforme &argumentos)
{
    RutinaTextoInforme *rutina = RutinaTextoInforme::instalada();
    if (!rutina)
        throw common::VbError(ErrorSinRutinaTextoInforme, common::TextoNoDisponible.toString());
    rutina->RedactarInforme(argumentos.valores);

    // Leaves before the check of the main text, so in halvex a null Texto is no error for this
    // step.
    if (argumentos.programa == common::ProgramId::Halvex)
        return;
    if (!argumentos.valores.Texto)
        throw common::VbError(91,
                              QStringLiteral("Variable de tipo Object o la variable de bloque With no "
                                             "está establecida"));
    ponerSaltosDePagina(*argumentos.valores.Texto);
}

void GenerarTextoInforme(const ArgumentosTextoInforme &argumentos, RutinaTextoInforme &rutina)
{
    // A guard whose initialisation installs the routine and keeps the previous one, which may be
    // null. Its destructor puts that one back on a return and on an exception alike, so nested
    // calls unwind in the right order.
    struct Instalada
    {
        RutinaTextoInforme *antes;
        ~Instalada() { RutinaTextoInforme::instalar(antes); }
    } instalada { RutinaTextoInforme::instalar(&rutina) };
    GenerarTextoInforme(argumentos);
}

qint16 CalcularValoracion()
{
    EjecutorValoracion *ejecutor = EjecutorValoracion::instalado();
    if (!ejecutor)
        return 0;
    // Everything thrown is caught, so the caller cannot tell a failed valuation from one that
    // answered false.
    try {
        return ejecutor->Calcular() ? -1 : 0;
    } catch (...) {
        return 0;
    }
}

void PegarEnControl(common::TextEditor &editor)
{
    editor.paste();
}

} // namespace CorvaneModule

} // namespace workspace
