#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace pelloratest {

// Writes a text file (UTF-8), making its folder first.
inline bool escribirTexto(const QString &ruta, const QString &texto)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile fichero(ruta);
    const QByteArray bytes = texto.toUtf8();
    return fichero.open(QIODevice::WriteOnly) && fichero.write(bytes) == bytes.size();
}

} // namespace pelloratest
