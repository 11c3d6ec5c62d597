#pragma once

#include <QString>

namespace report {

// What the document operations ask of the window that shows them: the
// progress panel, pending events, a beep and the finishing step of the
// ribbon. The report window implements it; tests record the calls.
class VentanaInforme
{
public:
    virtual ~VentanaInforme();

    // Shows or hides the progress panel (CalculandoPeli) over the document.
    virtual void mostrarPanel(bool visible) = 0;
    virtual bool panelVisible() const = 0;
    // Maximum, value and text of the panel's progress bar (MostrarProgreso).
    virtual void mostrarProgreso(int maximo, int valor, const QString &texto) = 0;
    // The panel's progress text alone (textoint).
    virtual void textoProgreso(const QString &texto) = 0;
    // Lets pending window events run once (Xel.ProcesarEventos).
    virtual void procesarEventos() = 0;
    virtual void beep() = 0;
    // The last step of Combinar_Finalizado: ribbon, status bar and context
    // menus (nothing until the ribbon is built).
    virtual void prepararCinta() = 0;
};

} // namespace report
