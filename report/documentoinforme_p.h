#pragma once

#include "report/documentoinforme.h"
#include "report/editortexto.h"

namespace report {

struct DocumentoInforme::Privado
{
    Privado(Entradas e, VentanaInforme *v)
        : entradas(std::move(e))
        , ventana(v)
    {
        for (EditorTexto *editor : { &texto, &oculto, &textoCampo })
            editor->setCarpetasRecursos(entradas.carpetaInstalacion, entradas.carpetaUsuario);
    }

    Entradas entradas;
    VentanaInforme *ventana;
    EditorTexto texto;
    EditorTexto oculto; // TXHidden
    EditorTexto textoCampo; // TXTtexto
    QList<BloqueTexto> bloques;

    // --- table of contents
    int paginasToc = 0;
    // The pages and contents passes of CrearToc; false when it failed.
    bool crearToc();
};

} // namespace report
