#pragma once

#include "common/programcontext.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

namespace data {
class OConexionBasedatos;
}

namespace shell {

// One period type of table tipotrimestres: the name shown and its period code
// (0 initial quarter, 1 to 4 the quarters, 5 the whole year, 6 a date range).
struct TipoTrimestre
{
    QString nombre;
    int valor = 0;

    friend bool operator==(const TipoTrimestre &, const TipoTrimestre &) = default;
};

// The rules of the new-company wizard that need no window: the defaults of
// the first model, the coupling of its two years and the period types of the
// program database. The three analysis programs differ only in the default
// start year, whether the years are shown and the window's background.
namespace NuevaEmpresa {

// The first model's type: the hidden box's text and the code in its tag.
inline constexpr QStringView TextoTipoModelo = u"Modelo 201";
inline constexpr int TipoModeloInicial = 2;
// The period type preselected: the sixth in the order of valor (code 5,
// the whole year, with the installation's rows).
inline constexpr int PosicionPeriodoInicial = 5;
// The period code handed over when the period list is empty.
inline constexpr int SinPeriodo = -1;
// Activity types: 0 "Industrial", 1 "Comercial o Servicios".
inline constexpr int ActividadIndustrial = 0;
inline constexpr int ActividadComercial = 1;
// The years the two boxes are kept apart when the user changes one of them.
inline constexpr int AnosAcoplados = 5;
// The longest name and tax id a company takes (the columns of empresas), so
// that every engine stores the same text.
inline constexpr int LongitudNombre = 150;
inline constexpr int LongitudNif = 20;

// Default end of the first model's years: 1 January of the year before hoy.
QDate hastaPorDefecto(QDate hoy);
// Default start: 31 December five years before the year of the default end
// (quintara, merovane), or 31 December of the year before hoy's, the last
// closed year (halvex's year N). The two defaults are not coupled.
QDate desdePorDefecto(common::ProgramId programa, QDate hoy);

// The two date boxes are shown (quintara only).
bool muestraFechas(common::ProgramId programa);
// The window's background is white (halvex only).
bool fondoBlanco(common::ProgramId programa);

// The date of the other box after the user changed one: the end keeps its
// day and month and takes the start's year plus 5; the start takes the end's
// year minus 5. A null date stands for an empty box; an empty other box
// gets 1 January of the new year, a null changed box changes nothing (the
// other date comes back). 29 February falls back to the 28th.
QDate hastaAcoplado(QDate desde, QDate hastaActual);
QDate desdeAcoplado(QDate hasta, QDate desdeActual);

// The period types, ordered by valor: "SELECT nombre, valor FROM
// tipotrimestres". An empty list with the engine's description in *error
// when the query fails.
QList<TipoTrimestre> leerTiposTrimestre(QSqlDatabase db, QString *error);
// The same on the shared connection of the program database.
QList<TipoTrimestre> leerTiposTrimestre(data::OConexionBasedatos &conexion, QString *error);

} // namespace NuevaEmpresa

} // namespace shell
