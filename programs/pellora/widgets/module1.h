#pragma once

namespace pellora::Module1 {

// The panel's start routine: the program and settings objects, the panel INI
// and the program list, the single-instance test (a second copy asks the
// first to show itself maximised and ends without a window or a message),
// the window, the number of program buttons and their state. Returns the
// exit status once the panel unloads. Needs a QApplication.
int Main();

} // namespace pellora::Module1
