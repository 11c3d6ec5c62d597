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

} // namespace common::DefinicionesGenerales
