#pragma once

#include <QString>

namespace testsupport {

// Qt's warnings that an object was used from a thread it does not live on
// (a timer stopped or started from another thread, a child made for a
// parent on another thread, a socket notifier touched from another thread,
// a pixmap used off the GUI thread).
bool esAvisoDeHilos(const QString &mensaje);

// From here on such a warning fails the test function that is running: at
// once when it comes from the test's thread, when the test's thread next
// handles its events when it comes from another. Other messages go on to
// the handler that was in place. Call it once QTest logs (after qInit).
void vigilarAvisosDeHilos();

// Ends the watch of one run of the tests (after qCleanup): true when a
// warning came that no test function took (outside any, or from another
// thread too late), which it prints. From here on a thread warning ends the
// process with a failure.
bool avisosDeHilosSinFallo();

} // namespace testsupport
