#pragma once

#include <QtGlobal>

// Symbols of the control library that hosts may use; everything else in the
// library stays hidden.
#if defined(XELBOTONOCX2_LIBRARY)
#define XELBOTON_EXPORT Q_DECL_EXPORT
#else
#define XELBOTON_EXPORT Q_DECL_IMPORT
#endif
