#pragma once

#include "strategic/engine/medidasrun.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// One option of the scenario finder: its index in the option array, its
// caption and the column of the run table it searches.
struct VariableEscenario
{
    int indice = 0;
    QString titulo;
    QString columna;
};

// The six options in the order they stand on the window, top to bottom.
// The capitalisation test searches the equity total (npa).
const QList<VariableEscenario> &variablesEscenario();

// One entry of the years list: its text and its item data (a calendar
// year, 0 for all the projected years together).
struct EntradaAño
{
    QString texto;
    qint32 ano = 0;
};

// The years list for the start date of the data window (year N-1 = Y):
// "Todos los Años" (0), then N+1 to N+3 (Y + 2 to Y + 4), as the run stores
// the projected years.
QList<EntradaAño> entradasAños(const QDate &desde);

// The procedure named in the message of a failed search.
inline constexpr QStringView ProcedimientoBusqueda = u"IDExperimento_Percentil_X";

// The experiment whose value of `variable` (a column of variablesEscenario(),
// without regard to case) stands at percentile p among the stress-test rows
// of the run table (MasProbable false) of year `ano`, or of the three
// projected years pooled together when `ano` is 0. The rows are ordered by
// the value (Nulls first, on every engine), then by idexperimento and ano,
// so equal values keep one order everywhere; the rows are counted, then the
// row at the percentile's position is read in that same order. 0 when there
// is none. A failure (a variable outside the list, a query the database
// refuses, no report database) shows "Error en IDExperimento_Percentil_X: "
// and the reason through `mensajes`, sets *fallo and gives 0.
qint64 IDExperimento_Percentil_X(data::OConexionBasedatos &informes, common::MessageService &mensajes,
                                 double PorcentajePercentil, const QString &variable, qint32 ano,
                                 bool *fallo = nullptr);

// One chart of the viewer: its item data (1 to 8), its list text and the
// name of its picture in the preview folder.
struct GraficoEscenario
{
    qint32 dato = 0;
    QString texto;
    QString fichero;
};

// The eight charts in list order. The pictures are looked up without
// regard to case (common::findInstalledFile): the chart step writes its
// names in lower case.
const QList<GraficoEscenario> &graficosEscenario();

} // namespace strategic
