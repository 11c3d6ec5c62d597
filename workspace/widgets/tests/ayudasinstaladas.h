#pragma once

// The help texts a program's windows and catalogue ask for, against the
// program's installed help database: the help icons are each window's labels
// "ayuda(N)", their key the window's name + "_?"; each analysis type of the
// catalogue has its "TipoAnalisis_?" row.
#include "installdata/tests/builtfile.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QWidget>

namespace ayudastest {

inline QString instalado(const QString &fragmento)
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/") + fragmento;
}

// The (index, key) of every help icon of a window.
inline QList<QPair<int, QString>> iconos(const QWidget &ventana)
{
    static const QRegularExpression nombre(QStringLiteral("^ayuda\\((\\d+)\\)$"));
    QList<QPair<int, QString>> lista;
    for (const QLabel *icono : ventana.findChildren<QLabel *>()) {
        const QRegularExpressionMatch m = nombre.match(icono->objectName());
        if (m.hasMatch())
            lista.append({ m.captured(1).toInt(), ventana.objectName() + QStringLiteral("_?") });
    }
    return lista;
}

inline bool tieneTexto(const QSqlDatabase &db, int idayuda, const QString &formulario)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT texto FROM ayuda WHERE idayuda = ? AND nombreformulario = ?"));
    q.addBindValue(idayuda);
    q.addBindValue(formulario);
    return q.exec() && q.next() && !q.value(0).toString().trimmed().isEmpty();
}

// The icons without a help text ("DefinirInformeFRM_? 2"), or why they could
// not be read (a window without icons, no help database) in *error.
inline QStringList iconosSinAyuda(const QList<const QWidget *> &ventanas, const QString &programa,
                                  QString *error)
{
    QList<QPair<int, QString>> todos;
    for (const QWidget *ventana : ventanas) {
        const QList<QPair<int, QString>> suyos = iconos(*ventana);
        if (suyos.isEmpty()) {
            *error = ventana->objectName() + QStringLiteral(" has no help icons");
            return {};
        }
        todos += suyos;
    }
    BuiltFile ayuda(instalado(QStringLiteral("datoslocales/%1/h2008").arg(programa)));
    if (!ayuda.ok()) {
        *error = programa + QStringLiteral("'s help database is not built");
        return {};
    }
    QStringList faltan;
    for (const auto &[indice, formulario] : todos) {
        if (!tieneTexto(ayuda.db(), indice, formulario))
            faltan << QStringLiteral("%1 %2").arg(formulario).arg(indice);
    }
    return faltan;
}

// The analysis types the catalogue offers without a help text; none offered
// sets *vacio.
inline QStringList tiposSinAyuda(const QString &programa, bool *vacio)
{
    QList<int> tipos;
    {
        BuiltFile catalogo(instalado(QStringLiteral("datoslocales/%1/a2008.xel").arg(programa)));
        QSqlQuery q(catalogo.db());
        if (catalogo.ok()
            && q.exec(QStringLiteral("SELECT DISTINCT idtipoanalisis FROM analisis WHERE posicion > 0")))
            while (q.next())
                tipos << q.value(0).toInt();
    }
    *vacio = tipos.isEmpty();
    BuiltFile ayuda(instalado(QStringLiteral("datoslocales/%1/h2008").arg(programa)));
    QStringList faltan;
    for (const int tipo : std::as_const(tipos)) {
        if (!ayuda.ok() || !tieneTexto(ayuda.db(), tipo, QStringLiteral("TipoAnalisis_?")))
            faltan << QString::number(tipo);
    }
    return faltan;
}

} // namespace ayudastest
