#pragma once

#include "report/documentoinforme.h"
#include "report/editortexto.h"

#include "common/drawingsurface.h"

#include <QString>

namespace report {

// Helpers the document operations share.
namespace detalle {

// Red of the negative values written into the document.
inline constexpr common::OleColor RojoNegativo = common::rgbColor(255, 0, 0);
// The editor's error number for a picture file that does not exist.
inline constexpr int ErrorImagenNoEncontrada = 53;

// VB's Trim: blanks only, at both ends.
QString recortar(const QString &texto);
// A numeric text whose leading number (read with ".") is below zero.
bool esNegativo(const QString &valor);
// Replaces `longitud` characters at `posicion` by `texto`, in red when asked;
// the caret ends after the text written.
void escribirSeleccion(EditorTexto &editor, int posicion, int longitud, const QString &texto, bool rojo);
// Empties the system clipboard (nothing without a Gui application).
void vaciarPortapapeles();

// The folded plain text of one editor, kept in step with the edits of a
// merge, so that each placeholder is found with one search of a string
// instead of a new copy of the document's text after every change. Finds
// give what the editor's own find without regard to case gives.
class EspejoTexto
{
public:
    // Takes the editor's text; from now on edits go through the members below.
    void abrir(EditorTexto &editor);
    void cerrar();
    // Open on this editor (the text taken again when the editor's length
    // shows an edit made past the mirror).
    bool abiertoPara(EditorTexto &editor);
    int buscar(const QString &texto, int desde) const;
    // The folded characters at [posicion, posicion + longitud).
    QString plegado(int posicion, int longitud) const { return m_plegado.mid(posicion, longitud); }
    void borrado(int posicion, int longitud) { m_plegado.remove(posicion, longitud); }
    // `texto` was written over [posicion, posicion + longitud).
    void escrito(int posicion, int longitud, const QString &texto);

private:
    EditorTexto *m_editor = nullptr;
    QString m_plegado;
};

// Opens a mirror for the length of a merge.
class EspejoAbierto
{
public:
    EspejoAbierto(EspejoTexto &espejo, EditorTexto &editor)
        : m_espejo(espejo)
    {
        m_espejo.abrir(editor);
    }
    ~EspejoAbierto() { m_espejo.cerrar(); }
    EspejoAbierto(const EspejoAbierto &) = delete;
    EspejoAbierto &operator=(const EspejoAbierto &) = delete;

private:
    EspejoTexto &m_espejo;
};

} // namespace detalle

struct DocumentoInforme::Privado
{
    Privado(Entradas e, VentanaInforme *v)
        : entradas(std::move(e))
        , ventana(v)
    {
        // Stored HTML takes pictures from the installation's and the user's folders only.
        for (EditorTexto *editor : { &texto, &oculto, &textoCampo })
            editor->setCarpetasRecursos(entradas.carpetaInstalacion, entradas.carpetaUsuario);
    }

    Entradas entradas;
    VentanaInforme *ventana;
    EditorTexto texto;
    EditorTexto oculto; // TXHidden
    EditorTexto textoCampo; // TXTtexto
    QList<BloqueTexto> bloques;
    detalle::EspejoTexto espejo;
    // The text last put on the progress panel by the merges.
    QString textoProgreso = QStringLiteral("Procesando Información...");

    // --- table of contents
    int paginasToc = 0;
    // The pages and contents passes of CrearToc; false when it failed.
    bool crearToc();
};

} // namespace report
