#include "workspace/analisisinforme.h"

#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

namespace workspace {

ListaAnalisis::ListaAnalisis(data::OConexionBasedatos &catalogo)
    : m_catalogo(catalogo)
{ }

QList<GrupoInforme> ListaAnalisis::gruposDe(const data::Recordset &)
{
    return {};
}

bool ListaAnalisis::reemplazarPorGrupos(const QList<GrupoInforme> &, qint64, QString *)
{
    return false;
}

bool ListaAnalisis::anadir(const AnalisisCatalogo &, qint64, bool *, QString *)
{
    return false;
}

bool ListaAnalisis::incluirTodos(qint64, QString *)
{
    return false;
}

bool ListaAnalisis::quitar(qint64, QString *)
{
    return false;
}

bool ListaAnalisis::vaciar(QString *)
{
    return false;
}

bool ListaAnalisis::guardarNota(qint64, const QString &, QString *)
{
    return false;
}

std::optional<int> ListaAnalisis::contar(QString *) const
{
    return std::nullopt;
}

QString ListaAnalisis::textoCuenta(int)
{
    return {};
}

std::optional<QString> TextoAyudaTipoAnalisis(const QSqlDatabase &, const QVariant &, QString *)
{
    return std::nullopt;
}

} // namespace workspace
