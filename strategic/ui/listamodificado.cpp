/*
 * Edits a list of codes held in one text, where each code stands between "@" signs and neighbours
 * share one. Searching for the code with both signs keeps "NPA" from matching "NPA3".
 */
#include "strategic/ui/listamodificado.h"

namespace strategic {

namespace {

QString token(const QString &codigo)
{
    return u'@' + codigo.trimmed() + u'@';
}

} // namespace

bool listaContiene(const QString &lista, const QString &codigo)
{
    return !codigo.trimmed().isEmpty() && lista.contains(token(codigo), Qt::CaseInsensitive);
}

QString listaQuitar(const QString &lista, const QString &codigo)
{
    if (codigo.trimmed().isEmpty())
        return lista;
    QString resultado = lista;
    const QString t = token(codigo);
    // Tokens share their "@": "@a@a@" holds a twice.
    qsizetype i = 0;
    // The search resumes at the "@" just left, which may open the next token: "@a@a@b@" becomes
    // "@a@b@", then "@b@".
    while ((i = resultado.indexOf(t, i, Qt::CaseInsensitive)) >= 0)
        resultado.replace(i, t.size(), QStringLiteral("@"));
    return resultado;
}

QString listaAnadir(const QString &lista, const QString &codigo)
{
    if (codigo.trimmed().isEmpty() || listaContiene(lista, codigo))
        return lista;
    QString resultado = lista.isEmpty() ? QStringLiteral("@") : lista;
    // Closes an unfinished list first, so "@NPA3" plus npbi gives "@NPA3@npbi@".
    if (!resultado.endsWith(u'@'))
        resultado += u'@';
    return resultado + codigo.trimmed() + u'@';
}

} // namespace strategic
