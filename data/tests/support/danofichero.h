#pragma once

// A SQLite database file damaged by hand, as a user's disk or copy would
// damage it.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace datatest {

enum class Dano { Ninguno, Truncado, Cabecera, PaginaCentral };

// The file cut to half its size, its header overwritten, or one page in the
// middle of it (pages of `pagina` bytes) overwritten with noise.
inline bool danarFichero(const QString &ruta, Dano dano, qint64 pagina = 4096)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const qint64 tamano = f.size();
    switch (dano) {
    case Dano::Ninguno:
        return true;
    case Dano::Truncado:
        return f.resize(tamano / 2);
    case Dano::Cabecera:
        return f.write(QByteArray(100, '\x5a')) == 100;
    case Dano::PaginaCentral: {
        const qint64 central = tamano / pagina / 2;
        QByteArray basura(int(pagina), '\0');
        for (int i = 0; i < basura.size(); ++i)
            basura[i] = char((i * 131 + 7) & 0xff);
        return f.seek(central * pagina) && f.write(basura) == pagina;
    }
    }
    return false;
}

} // namespace datatest
