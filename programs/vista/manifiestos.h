#pragma once

#include "common/messageservice.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace vista {

// The caption of the tool's messages and its program title.
inline constexpr QStringView TituloAplicacion = u"Vista";

// The major number of the Windows version, or nullopt when the version query
// failed.
using FuenteVersion = std::function<std::optional<int>()>;

// The version of this system. It is not Windows: the answer is major version
// 0, which is never 6, so the tool deletes nothing and shows nothing here.
FuenteVersion fuenteVersionSistema();

// True exactly when the query succeeds and gives major version 6. A failed
// query (or an empty source) shows "Error Getting Version Information"
// (OK only, titled "Vista") and gives false.
bool EsWindowsVista(const FuenteVersion &fuente, common::MessageService &mensajes);

// What the tool deletes: the names of the regular files and symbolic links
// directly in `carpeta` whose names end in ".manifest" without regard to
// case, in name order (by character code, so "B.manifest" comes before
// "a.manifest"). Folders, subfolders' contents and other kinds of entries
// never count. A symbolic link counts whatever it points at (it is removed as
// itself). When the folder cannot be read, `error` receives errno (else 0).
QStringList archivosManifiesto(const QString &carpeta, int *error = nullptr);

// Removes one entry as itself (never its link target, never a folder);
// gives 0 or errno.
using Borrado = std::function<int(const QString &ruta)>;
int borrarEntrada(const QString &ruta);

// The Spanish description of a failure to read a folder or delete a file,
// worded as the VB runtime's errors are ("Permiso denegado").
QString descripcionError(int codigo);

// The tool's work: when the version test answers true, deletes every entry of
// archivosManifiesto(carpeta) in its order through `borrar`. No entry, an
// unreadable folder or an entry that cannot be deleted stops it with
// "Error Vista: <description>" (OK only, titled "Vista"); what was deleted
// before stays deleted.
void ejecutar(const FuenteVersion &fuente, const QString &carpeta, common::MessageService &mensajes,
              const Borrado &borrar = borrarEntrada);

} // namespace vista
