#pragma once

#include "common/currency.h"
#include "statements/keyedcollection.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

class CDatos;
struct MedidasRun;
struct GruposRun;

// Statistics of one result variable in one calendar year of the run.
class C_Analisis_Por_Anos
{
public:
    QString Año;
    common::Currency Media;
    common::Currency DesviacionTipica;
    common::Currency maximo;
    common::Currency minimo;
    common::Currency Probabilidad_Default;
    common::Currency Uno_Menos_Rango_Percentil;
    common::Currency Rango_Percentil;
    common::Currency Percentil;
    qint32 RangoPercentil_VALOR = 0;
};

// Per-year statistics keyed by the calendar year as text; Item turns any
// index into text first, so a number finds a year, never a position.
class c_analisis_Por_Añoses
{
public:
    using Pointer = std::shared_ptr<C_Analisis_Por_Anos>;

    quint8 Percentil_a_Calcular = 50;

    // Adds under key and sets the item's Año to it. A duplicate key throws.
    void Add(const Pointer &item, const QString &key);
    void Add(const Pointer &item, qint64 key) { Add(item, QString::number(key)); }
    // The item of that year; a key not present throws common::VbError.
    Pointer Item(const QString &key) const { return m_items.Item(key); }
    Pointer Item(qint64 año) const { return m_items.Item(QString::number(año)); }
    void Remove(const QString &key) { m_items.Remove(key); }
    qint32 Count() const { return m_items.Count(); }
    void Clear() { m_items.Clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // The lowest minimo of the years, starting from 0 (so never above 0).
    common::Currency Minimo_Absoluto() const;
    // The highest maximo of the years, starting from 0 (so never below 0).
    common::Currency Maximo_Absoluto() const;

private:
    statements::KeyedCollection<C_Analisis_Por_Anos> m_items;
};

// Statistics of one result variable over whole experiments; an experiment's
// value is its lowest value over the projected years.
class C_Analisis_por_Experimento
{
public:
    common::Currency Probabilidad_default_Superior;
    common::Currency Probabilidad_default_Inferior;
    common::Currency Probabilidad_Default;
    common::Currency Uno_Menos_Rango_Percentil;
    common::Currency Rango_Percentil;
    common::Currency Percentil;
    qint32 RangoPercentil_VALOR = 0;
    quint8 Percentil_a_Calcular = 50;
};

// One result variable: the column of the run table it summarises.
class c_Estadistico
{
public:
    QString variable;
    c_analisis_Por_Añoses AnalisisPorAños;
    C_Analisis_por_Experimento AnalisisPorExperimento;

    // The value at 0-based position Int(PorcentajePercentil / 100 x n) of
    // the n stress-test values (MasProbable false) of each projected year,
    // in ascending order, read from the run table of the report database
    // (or from the run's measures when the run keeps them); a year without
    // values keeps its output. Errors (a percentage of 100 or more, a
    // variable that is no measure column) throw to the caller.
    void Percentil_X(double PorcentajePercentil, const QDate &desde, double &año1, double &año2, double &año3,
                     data::OConexionBasedatos &informes) const;
    // Percentil_X for each percentage in turn, the values read once: entry i
    // holds the three outputs after the i-th call, starting from `antes`.
    std::vector<std::array<double, 3>> Percentiles_X(std::initializer_list<double> porcentajes,
                                                     const QDate &desde, std::array<double, 3> antes,
                                                     data::OConexionBasedatos &informes) const;

private:
    // The stress-test values of the three projected years; a year read from
    // the table when the run keeps no measures.
    std::array<std::vector<double>, 3> valoresPorAno(const QDate &desde,
                                                     data::OConexionBasedatos &informes) const;

    friend class CDatos;
    // The run's copy of the run table's measures, set by the statistics
    // step; without it Percentil_X reads the table.
    std::shared_ptr<const MedidasRun> m_medidas;
    // Its rows grouped, shared by the statistics of one step.
    std::shared_ptr<const GruposRun> m_grupos;
};

// The statistics of a run keyed by result variable; Add sets the item's
// variable to the key first.
class c_estadisticos
{
public:
    using Pointer = std::shared_ptr<c_Estadistico>;

    void Add(const Pointer &item, const QString &key);
    Pointer Item(const QString &key) const { return m_items.Item(key); }
    Pointer Item(qint32 posicion) const { return m_items.Item(posicion); }
    void Remove(const QString &key) { m_items.Remove(key); }
    qint32 Count() const { return m_items.Count(); }
    void Clear() { m_items.Clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    statements::KeyedCollection<c_Estadistico> m_items;
};

} // namespace strategic
