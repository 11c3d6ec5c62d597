#pragma once

#include <QString>

// Keystrokes sent to this program's own focused box, as if typed.
namespace common::MySendkeysMOD {

// Posts the keys of `texto` (the key strings of common/envioteclas.h) as
// key presses and releases, in order, each to the widget that has the focus
// when it arrives, so a Tab moves on and the next keys go to the new box.
// Every event carries the modifiers its string holds down and, for keys
// that type a character without Ctrl or Alt, its text. Nothing is sent when
// no window of the program is active, nor for a string whose keys do not
// fit the record list. Calls made while keys are being delivered queue
// behind them and arrive in the same round. With `espera` the call returns
// once its keys have been delivered (at most about a second of waiting);
// without it, at once.
void EnviarTeclas(const QString &texto, bool espera);

} // namespace common::MySendkeysMOD
