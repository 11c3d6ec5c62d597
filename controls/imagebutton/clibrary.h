#pragma once

#include "controls/imagebutton/export.h"

#include <QString>

namespace imagebutton {

// A resource library: a Qt resource bundle (.rcc) registered under a root of
// its own, ":/xelbotonocx2/<hModule>", for as long as the object holds it.
//
// The file of a name: "\" and "/" both separate; a name that ends in ".dll"
// or ".ocx", or has no extension, stands for the bundle of the same base name
// with ".rcc"; any other name is the bundle file itself. An absolute name
// (below a folder other than "/") is looked for in its own folder, any other
// name below the installation folder (hostservices.h). Lookups ignore case.
class XELBOTON_EXPORT cLibrary
{
public:
    cLibrary() = default;
    // Unloads the bundle held.
    ~cLibrary();
    cLibrary(const cLibrary &) = delete;
    cLibrary &operator=(const cLibrary &) = delete;

    QString Filename() const { return m_filename; }
    // Unloads the bundle held, then loads the bundle of sFileName; an empty
    // name loads nothing. A file that cannot be opened raises ErrLibraryLoad
    // with the system's text; a file that opens but is no bundle raises it
    // with "Fichero de recursos no válido". After a failure the object holds
    // nothing but keeps the new name.
    void setFilename(const QString &sFileName);
    // The handle of the loaded bundle; 0 when none.
    qint32 hModule() const { return m_hModule; }
    // The bundle file loaded; empty when none.
    QString bundleFile() const { return m_bundleFile; }

    // The bundle file that a library name stands for.
    static QString bundleFileFor(const QString &fileName);
    // The resource root of a handle, without the leading ":".
    static QString resourceRoot(qint32 hModule);

private:
    void unload();

    QString m_filename;
    QString m_bundleFile;
    qint32 m_hModule = 0;
};

} // namespace imagebutton
