/*
 * Gives the window interface's virtual destructor, and with it the vtable, one home.
 */
#include "report/ventanainforme.h"

namespace report {

VentanaInforme::~VentanaInforme() = default;

} // namespace report
