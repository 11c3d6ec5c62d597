#pragma once

#include "workspace/empresasdatos.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace workspace {

// One group of the report-definition dialog as the replacement reads it:
// its key, its position (the hundreds of its analyses' places) and its mark
// (Null counts as not marked).
struct GrupoInforme
{
    QVariant idgrupoanalisis;
    QVariant posicion;
    QVariant seleccionado;
};

// One row of the analyses catalogue `analisis` (the columns a list row
// copies).
struct AnalisisCatalogo
{
    qint64 idanalisis = 0;
    QVariant epigrafe;
    QString nombre;
    QVariant posicion;
};

// The list of analyses of the next report, `analisis_a_realizar` of the
// local catalogue ("a2008.xel", "a2007.xel" for the 1990 plan), one list for
// the installation. Every write goes through the catalogue object's shared
// connection with its values bound; the multi-row writes are one
// transaction each, so an error leaves the list as it was.
class ListaAnalisis
{
public:
    static constexpr QStringView ConsultaLista = u"SELECT * FROM analisis_a_realizar ORDER BY posicion";
    // The "Tipos de Análisis" lookup: the catalogue rows above position 0.
    static constexpr QStringView ConsultaTiposAnalisis
        = u"SELECT * FROM analisis WHERE posicion > 0 ORDER BY posicion";
    static constexpr QStringView VistaTiposAnalisis = u"analisis";
    static constexpr QStringView TituloTiposAnalisis = u"Tipos de Análisis";

    // `catalogo` is the catalogue object (ConexionLocal); not owned.
    explicit ListaAnalisis(data::OConexionBasedatos &catalogo);

    data::OConexionBasedatos &catalogo() const { return m_catalogo; }

    // The groups of a groups recordset, in its order (its position is kept).
    static QList<GrupoInforme> gruposDe(const data::Recordset &grupos);

    // Replaces the list by the analyses of the marked groups, group by group
    // in the given order and, inside a group, by the analysis' position:
    // place 100 x the group's position + the analysis' position, note flag
    // false, company `idempresa`. An analysis of two marked groups is listed
    // twice. One transaction; false with the description in *error and the
    // list unchanged.
    bool reemplazarPorGrupos(const QList<GrupoInforme> &grupos, qint64 idempresa, QString *error);
    // Adds one catalogue row unless its analysis is listed already (then
    // *anadido is false and nothing changes); the note flag keeps the
    // table's default.
    bool anadir(const AnalisisCatalogo &analisis, qint64 idempresa, bool *anadido, QString *error);
    // "Incluir todos": every catalogue row of position 0 or more that is not
    // listed yet, with its own position and the note flag false; listed
    // analyses keep their row. One transaction.
    bool incluirTodos(qint64 idempresa, QString *error);
    // Removes the row of key `id`.
    bool quitar(qint64 id, QString *error);
    // Removes every row. One transaction.
    bool vaciar(QString *error);
    // The number of rows; none after an error.
    std::optional<int> contar(QString *error = nullptr) const;

    // The count label: "Hay " + n + " análisis seleccionados para incluir en
    // el informe de Vorenta-Report®", or the empty text for none.
    static QString textoCuenta(int n);

private:
    data::OConexionBasedatos &m_catalogo;
};

// Help on an analysis type: the `ayuda` text whose `nombreformulario` is
// "TipoAnalisis_?" and whose `idayuda` is the type; none when there is no
// row (or an empty text); an error in *error.
std::optional<QString> TextoAyudaTipoAnalisis(const QSqlDatabase &ayuda, const QVariant &idtipoanalisis,
                                              QString *error);
inline constexpr QStringView FormularioAyudaTipoAnalisis = u"TipoAnalisis_?";

} // namespace workspace
