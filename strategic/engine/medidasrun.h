#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <map>
#include <vector>

namespace strategic {

// The measure columns of the run table that the statistics read, in the
// order of MedidaRun::valor. NPA serves two statistics.
inline constexpr int NumeroMedidas = 8;
const QStringList &columnasMedidas();
// The position of a measure column (without regard to case), -1 for any
// other name.
int indiceMedida(QStringView columna);

// The measures of one stored row. A column left Null is NaN.
struct MedidaRun
{
    qint16 ano = 0;
    qint32 experimento = 0;
    bool masProbable = false;
    std::array<double, NumeroMedidas> valor {};
};

// A compact copy of the measure columns of the run table: the saving of a
// run adds one entry per row it stores and the emptying of the table
// clears it, so that it holds what the run table holds.
struct MedidasRun
{
    std::vector<MedidaRun> filas;
};

// The rows of one kind (most probable case or stress test) of a copy of the
// measures, grouped once for all the statistics of a step: the positions of
// each year's rows and of all of them, in row order, and each row's
// experiment as a number from 0 in order of first appearance.
struct GruposRun
{
    bool masProbable = false;
    std::map<qint16, std::vector<quint32>> porAno;
    std::vector<quint32> filas;
    // Per entry of `filas`: its experiment's number, below `experimentos`.
    std::vector<quint32> experimento;
    quint32 experimentos = 0;
};
GruposRun agruparMedidas(const MedidasRun &medidas, bool masProbable);

// A query of the statistics failed: error 5 with the reason as the user
// reads it (the driver's text goes to the log).
[[noreturn]] void fallaConsulta(const QSqlDatabase &db, const QSqlQuery &consulta);

// The 0-based position of percentile p among n rows: Int(p / 100 × n) in
// double precision, in that order; -1 when it lies outside the rows (p = 100
// passes the last one). The statistics and the scenario finder share it, so
// the finder lands on the row the statistics chose.
qint64 posicionPercentil(double p, qint64 n);

// The value at the 0-based position Int(p / 100 x n) of the n values in
// ascending order (Nulls, NaN, first, as the database sorts them), the
// position worked out in double in that order. A position outside the
// values (a percentage of 100 or more, or below 0) is error 3021 (no current
// row); a Null there is "invalid use of Null". Reorders `valores`.
double valorEnPercentil(std::vector<double> &valores, double p);

} // namespace strategic
