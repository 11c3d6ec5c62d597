#pragma once

#include <QList>
#include <QString>

namespace ribbon {
class CommandBars;
} // namespace ribbon

namespace report::cinta {

// The folders the ribbon's files come from: the pictures and the style file
// below the data root, the system button's picture below the installation.
struct Carpetas
{
    QString raizDatos; // OMiPrograma.VennickData_Path
    QString instalacion; // OMiPrograma.LocalPath
};

QString rutaImagen(const Carpetas &carpetas, const QString &fichero);
QString rutaEngranaje(const Carpetas &carpetas);
QString rutaEstilo(const Carpetas &carpetas);

// The strips of the icon store, in their loading order, each with its
// identifiers from the leftmost cell.
struct Tira
{
    QString fichero;
    QList<int> ids;
};
const QList<Tira> &tiras();

// The point sizes of the size box.
const QList<int> &tamanosFuente();

} // namespace report::cinta
