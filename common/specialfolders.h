#pragma once

#include <QString>

namespace common {

// The special-folder index list shared by the settings object and the program
// object: indices 0 to 39, in the alphabetical order of the Windows shell
// folder constants (CSIDL). Each object gives 40 to 42 its own meaning.
struct SpecialFolderEntry
{
    int index;
    const char *csidlName; // "APPDATA"
    int csidl; // the constant's value, 26 for APPDATA
};

inline constexpr int SpecialFolderCount = 40;

// The table row of an index 0..39; nullptr for any other index.
const SpecialFolderEntry *specialFolderEntry(int index);

// The CSIDL value of an index 0..39; -1 for any other index.
int specialFolderCsidl(int index);

// The folder of this computer that stands for the shell folder with that
// CSIDL value, without a trailing "/"; empty text for folders that have no
// meaning here (virtual folders, Windows-only folders) and for unknown values.
// The folder need not exist. WINDOWS (36) is the home folder and TEMPLATES
// (21) the user's templates folder.
QString folderForCsidl(int csidl);

// The folder of an index 0..39 of the list (folderForCsidl of its CSIDL
// value); empty text for any other index.
QString specialFolderPath(int index);

// CSIDL values used outside the list.
inline constexpr int CsidlTemplates = 21;
inline constexpr int CsidlWindows = 36;

// The folder that stands for the Windows folder: the home folder.
QString windowsFolder();

} // namespace common
