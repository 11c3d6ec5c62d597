#pragma once

namespace common {

// Large blocks (pictures, mostly) go back to the system when freed: the
// allocator keeps no threshold raised by earlier frees, so that a chart or
// a decoded picture freed on any thread does not stay in the process as
// unused memory. Called once at start, before the threads are made.
void devolverBloquesGrandes();

} // namespace common
