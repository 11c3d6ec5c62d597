#pragma once

#include <QString>
#include <QtGlobal>

namespace report {

class EditorTexto;

// The character and paragraph attributes of an editor's selection (of the
// caret's character or paragraph when nothing is selected), as the ribbon's
// commands read and write them. Reading never changes the document. A value
// the editor refuses comes out as common::VbError 380, the document unchanged.
//
// Bold, italic, underline and strikethrough read 0 (off), 1 (on) or 2 (a
// mixed selection); colours are 0x00BBGGRR with -1 for none.
class AtributosEditor
{
public:
    explicit AtributosEditor(EditorTexto &editor);

    int negrita() const;
    void setNegrita(int valor);
    int cursiva() const;
    void setCursiva(int valor);
    int subrayado() const;
    void setSubrayado(int valor);
    int tachado() const;
    void setTachado(int valor);

    // The selection's font family; empty for a mixed selection.
    QString fuente() const;
    // An empty or unknown family is refused.
    void setFuente(const QString &familia);
    // Whole points; 0 for a mixed selection.
    int tamanoFuente() const;
    // 1 to 1638 points.
    void setTamanoFuente(int puntos);
    // Every run of the selection grows by delta points; refused (nothing
    // changed) when one of them would leave 1 to 1638.
    void cambiarTamanoFuente(int delta);

    // Twips: 0 normal, negative lowered, positive raised (-4 x the size in
    // points is a fifth of the size lower).
    int desplazamientoBase() const;
    void setDesplazamientoBase(int twips);
    // Lowers (signo -1) or raises (+1) every run of the selection by 4 x
    // its own size in twips; refused without a selection.
    void ponerIndice(int signo);

    qint32 colorTexto() const;
    // -1 is refused.
    void setColorTexto(qint32 color);
    // -1 when the text has no highlight.
    qint32 colorResalte() const;
    // -1 removes the highlight.
    void setColorResalte(qint32 color);

    // Twips; a negative indent is refused.
    int sangriaIzquierda() const;
    void setSangriaIzquierda(int twips);

    // 0 left, 1 right, 2 centred, 3 justified.
    int alineacion() const;
    void setAlineacion(int codigo);

    // 1 no list, 2 bullets, 4 numbering; of the caret's paragraph.
    int tipoLista() const;
    // For every paragraph the selection touches.
    void setTipoLista(int tipo);

private:
    EditorTexto &m_editor;
};

} // namespace report
