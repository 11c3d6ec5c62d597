#pragma once

// Exchange files for the import tests: every key with a value, any of them
// replaced, and the file written quoted or plain.
#include "workspace/intercambiocontable.h"

#include <QFile>
#include <QMap>
#include <QString>

namespace intercambiotest {

// The values of a complete file; statement columns get 10.5 + their index.
inline QList<QPair<QString, QString>> valoresCompletos()
{
    QList<QPair<QString, QString>> v {
        { QStringLiteral("Nombreprograma"), QStringLiteral("Conta") },
        { QStringLiteral("NIF"), QStringLiteral(" B123 ") },
        { QStringLiteral("empresa"), QStringLiteral("Acme, S.L.") },
        { QStringLiteral("productosencurso"), QStringLiteral("0") },
        { QStringLiteral("productosterminados"), QStringLiteral("0") },
        { QStringLiteral("materiasprimas"), QStringLiteral("0") },
        { QStringLiteral("FechaInicio"), QStringLiteral("01/01/2009") },
        { QStringLiteral("fechafinal"), QStringLiteral("30/06/2009") },
        { QStringLiteral("trimestre"), QStringLiteral("6") },
        { QStringLiteral("año"), QStringLiteral("2009") },
    };
    int i = 0;
    const QStringList columnas
        = workspace::columnasIntercambioPyG() + workspace::columnasIntercambioBalance();
    for (const QString &c : columnas)
        v.append({ c, QStringLiteral("%1,5").arg(10 + i++) });
    return v;
}

// "#key=value#key=value...#", with `cambios` replacing values by key (an
// empty QString() value drops the entry).
inline QString textoIntercambio(const QMap<QString, QString> &cambios = {})
{
    QString t;
    for (auto [clave, valor] : valoresCompletos()) {
        if (cambios.contains(clave)) {
            valor = cambios.value(clave);
            if (valor.isNull())
                continue;
        }
        t += u'#' + clave + u'=' + valor;
    }
    return t + u'#';
}

inline bool escribir(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The text as another program writes it: in quotes, on one line.
inline bool escribirEntreComillas(const QString &ruta, const QString &texto)
{
    return escribir(ruta, (u'"' + texto + QStringLiteral("\"\r\n")).toUtf8());
}

} // namespace intercambiotest
