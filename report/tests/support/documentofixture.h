#pragma once

// A report document without a window: the six report-variable tables in
// memory, a message recorder, database objects that reach no database (for
// operations that read none) and window hooks that record what they were
// asked.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "data/oconexionbasedatos.h"
#include "report/documentoinforme.h"
#include "report/editortexto.h"
#include "report/ventanainforme.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace reporttest {

// The window hooks, recorded.
class VentanaGrabada : public report::VentanaInforme
{
public:
    void mostrarPanel(bool visible) override
    {
        panel = visible;
        llamadas << (visible ? QStringLiteral("panel") : QStringLiteral("sinpanel"));
    }
    bool panelVisible() const override { return panel; }
    void mostrarProgreso(int maximo, int valor, const QString &texto) override
    {
        this->maximo = maximo;
        this->valor = valor;
        this->texto = texto;
    }
    void textoProgreso(const QString &texto) override
    {
        this->texto = texto;
        textos << texto;
    }
    void procesarEventos() override { ++eventos; }
    void beep() override { ++pitidos; }
    void prepararCinta() override { llamadas << QStringLiteral("cinta"); }

    bool panel = false;
    int maximo = 0;
    int valor = 0;
    QString texto;
    QStringList textos;
    int eventos = 0;
    int pitidos = 0;
    QStringList llamadas;
};

// A document over its own inputs; `textos` and `programa` reach no database
// unless a test points them at one first.
class Documento
{
public:
    explicit Documento(common::ProgramId programa = common::ProgramId::Halvex,
                       const QString &instalacion = {}, const QString &usuario = {})
        : variables(programa)
    {
        doc = std::make_unique<report::DocumentoInforme>(
            report::DocumentoInforme::Entradas { textos, programaBd, variables, mensajes, programa,
                                                 instalacion, usuario, false },
            &ventana);
    }

    report::EditorTexto &texto() { return doc->Texto(); }
    // The document's plain text.
    QString plano() { return texto().texto(); }
    // Puts `contenido` as the whole document (plain text), caret at 0.
    void escribir(const QString &contenido)
    {
        texto().limpiar();
        texto().insertarTextoPlano(contenido);
        texto().setSelectionStart(0);
    }
    // A variable of slot 0..5.
    common::ReportVariableRow &variable(int slot, const QString &nombre, const QString &formato, double valor,
                                        const QString &valortexto = {})
    {
        common::ReportVariableRow &r = variables.addRow(slot, nombre, formato);
        r.valor = common::Currency(valor);
        r.valortexto = valortexto;
        return r;
    }

    data::OConexionBasedatos textos;
    data::OConexionBasedatos programaBd;
    common::MemoryReportVariables variables;
    common::MessageRecorder mensajes;
    VentanaGrabada ventana;
    std::unique_ptr<report::DocumentoInforme> doc;
};

// A table of one row per entry of `filas` at the end of the document, cell
// texts row by row.
inline void tabla(report::EditorTexto &t, const QList<QStringList> &filas, int columnas = 3)
{
    t.setSelectionStart(t.longitud());
    t.insertarTabla(int(filas.size()), columnas);
    const int n = t.numeroTablas();
    for (int f = 0; f < filas.size(); ++f) {
        for (int c = 0; c < columnas; ++c)
            t.setTextoCelda(n, f + 1, c + 1, filas.at(f).value(c));
    }
}

// The cell texts of table 1, row by row ("a|b|c"); none without a table.
inline QStringList filasDe(report::EditorTexto &t, int columnas = 3)
{
    QStringList filas;
    if (t.numeroTablas() < 1)
        return filas;
    for (int f = 1;; ++f) {
        QStringList celdas;
        try {
            for (int c = 1; c <= columnas; ++c)
                celdas << t.textoCelda(1, f, c);
        } catch (...) {
            break;
        }
        filas << celdas.join(u'|');
    }
    return filas;
}

// The colour of the character at offset `at` of the editor's document.
inline QColor colorEn(report::EditorTexto &editor, int at)
{
    QTextCursor c(editor.documento());
    c.setPosition(at);
    c.setPosition(at + 1, QTextCursor::KeepAnchor);
    return c.charFormat().foreground().color();
}

// The runs of red text of the document, in order.
inline QStringList textosRojos(report::EditorTexto &editor)
{
    QStringList rojos;
    for (QTextBlock b = editor.documento()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().foreground().color() == QColor(255, 0, 0))
                rojos << f.text();
        }
    }
    return rojos;
}

} // namespace reporttest
