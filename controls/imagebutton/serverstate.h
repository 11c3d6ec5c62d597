#pragma once

namespace imagebutton::serverstate {

// The library's live objects and server locks, from which DllCanUnloadNow
// answers.
void objectCreated();
void objectDestroyed();
int liveObjects();
void lock(bool on);
int locks();

} // namespace imagebutton::serverstate
