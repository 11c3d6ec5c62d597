#pragma once

#include <QtGlobal>

namespace imagebutton {

// The object-error base of the component runtime: errors that the library's
// classes raise themselves carry this base plus their own offset.
inline constexpr qint32 vbObjectError = qint32(0x80040000u);

// Error numbers of the library (as VbError numbers).
inline constexpr qint32 ErrLibraryLoad = vbObjectError + 1049; // module or type list
inline constexpr qint32 ErrResourceNames = vbObjectError + 1050;
inline constexpr qint32 ErrRegistry = 26001; // plain number
inline constexpr qint32 ErrRegistryWrite = vbObjectError + 27049;
inline constexpr qint32 ErrRegistryEnum = vbObjectError + 27050;
inline constexpr qint32 ErrRegistryParams = vbObjectError + 27052;
inline constexpr qint32 ErrRegistryNoClass = vbObjectError + 27053;

} // namespace imagebutton
