#pragma once

class QWidget;

// The placement of the programs' windows: every window centres itself on load
// through CentrarFormulario.
namespace common::DefinicionesGenerales {

// Places `formulario` centred on its screen when `propietario` is null, or
// over `propietario`, 250 twips above the middle (posicionCentrada of
// common/definicionesgenerales.h, frame sizes in twips), then lets pending
// events run (Xel::ProcesarEventos). A null window or no screen: nothing
// happens.
void CentrarFormulario(QWidget *formulario, QWidget *propietario);

// The earlier form of the update program: always centred on the screen by the
// same rule, then repainted instead of letting events run.
void CentrarFormulario(QWidget *formulario);

// The window a dialog is centred over: the window of `ventana`'s parent
// widget while that window is shown; null otherwise (then the screen).
QWidget *propietarioVisible(const QWidget *ventana);

// Centres `ventana` by CentrarFormulario's rule over
// propietarioVisible(ventana) the first time it is shown, once its size and
// frame are known (a layout sizes a window only then); no pending events run
// meanwhile. Later shows keep where the user left it.
void CentrarAlMostrar(QWidget *ventana);

// Escape anywhere in the active `ventana` closes it, as its title-bar close
// does; not while another window (one of its tool windows) has the focus.
// For windows that are no QDialog (a dialog's Escape is reject()).
void CerrarConEscape(QWidget *ventana);

} // namespace common::DefinicionesGenerales
