#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace common {
class MessageService;
}

namespace ribbon {
class CommandBars;
class Control;
class StatusPane;
} // namespace ribbon

namespace report {

class EditorTexto;

// The report window's answers to its ribbon kit: the execute dispatch, the
// update pass, the page and zoom panes of the status bar and the menus on a
// mouse release over the editor. It keeps no state of its own.
class ComandosInforme : public QObject
{
    Q_OBJECT

public:
    // The window's document operations and notifications that the commands
    // run; an empty one does nothing.
    struct Acciones
    {
        std::function<void()> pegar, copiar, cortar;
        std::function<void()> word, pdf, mail, guardar, imprimir;
        // Raises Descargado, then closes the window.
        std::function<void()> cerrar;
        std::function<void()> antesGuardar, antesAbrirWord, antesAbrirPDF, antesEnviarEmail, antesImprimir;
        // Brings the window to the front (before the context menu).
        std::function<void()> alFrente;
    };

    // factorZoom: the window's zoom factor (percent), which the slider changes.
    ComandosInforme(EditorTexto &texto, common::MessageService &mensajes, Acciones acciones,
                    qint32 &factorZoom, QObject *parent = nullptr);

    Acciones &acciones() { return m_acciones; }

    // From the set-up on, the kit whose notifications are answered.
    void conectar(ribbon::CommandBars &barras);
    ribbon::CommandBars *barras() const { return m_barras; }

    // The kit's notifications.
    void ejecutar(ribbon::Control *control);
    void actualizar(ribbon::Control *control);

    // The caret moved or the selection changed: the page pane and the
    // update pass.
    void caretMovido();
    // The status bar: the page pane follows the caret; the slider's codes.
    void refrescarPagina();
    void deslizador(ribbon::StatusPane *pane, int codigo, int posicion);
    // The zoom for a command code of the slider from zoom z.
    static int nuevoZoom(int z, int codigo, int posicion);

    // Mouse release over the editor: 1 left, 2 right.
    void ratonSoltado(int boton, const QPoint &global);

    // The editor area: picClient fills what the kit leaves free of the
    // window (all of it before the kit exists); in it the ruler on top and
    // the editor below, in pixels. Mouse releases over the editor's viewport
    // are watched.
    void vigilarArea(QWidget *ventana, QWidget *picClient, QWidget *regla, QWidget *editor,
                     QWidget *superficieEditor);
    void moverCliente();
    void ajustarArea();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void ejecutarPorTitulo(const QString &titulo);
    void refrescarControles();
    // Many editor changes in a row: one update pass when the loop runs.
    void refrescarLuego();

    EditorTexto &m_texto;
    common::MessageService &m_mensajes;
    Acciones m_acciones;
    ribbon::CommandBars *m_barras = nullptr;
    qint32 &m_zoom;
    QTimer m_refresco;
    QWidget *m_ventana = nullptr;
    QWidget *m_picClient = nullptr;
    QWidget *m_regla = nullptr;
    QWidget *m_editor = nullptr;
    QWidget *m_superficie = nullptr;
};

} // namespace report
