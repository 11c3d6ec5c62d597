/*
 * Works out percentiles of a result variable over the stress-test rows of three projected years,
 * and keeps the keyed collections that hold such statistics. A percentile request first turns the
 * variable's name into a measure column, then gathers one list of values per year, either from the
 * run's in-memory copy or by one query a year against the run table. Selection then picks a
 * position in each list without fully sorting it. Database Nulls travel as NaN throughout, so that
 * they count towards the position but are never returned as numbers.
 */
#include "strategic/engine/estadisticos.h"

#include "common/vberror.h"
#include "common/vbmath.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "strategic/engine/medidasrun.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace strategic {

Q_LOGGING_CATEGORY(lcEstadisticos, "vennick.strategic.statistics")

const QStringList &columnasMedidas()
{
    // The position of a name here is also its index in MedidaRun::valor, so reordering this list
    // means reordering whatever fills that array, and its length has to stay equal to
    // NumeroMedidas.
    static const QStringList columnas { QStringLiteral("NABVI"),
                                        QStringLiteral("PYG20"),
                                        QStringLiteral("PYGB"),
                                        QStringLiteral("PYG1"),
                                        QStringLiteral("PYGA1"),
                                        QStringLiteral("RentabilidadFinanciera"),
                                        QStringLiteral("GastosExplotacion"),
                                        QStringLiteral("NPA") };
    return columnas;
}

int indiceMedida(QStringView columna)
{
    const QStringList &columnas = columnasMedidas();
    for (int i = 0; i < columnas.size(); ++i) {
        if (columna.compare(columnas.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void fallaConsulta(const QSqlDatabase &db, const QSqlQuery &consulta)
{
    qCWarning(lcEstadisticos).noquote() << "statistics query:" << consulta.lastError().text();
    throw common::VbError(common::VbError::InvalidProcedureCall,
                          data::textoFalloSql(data::clasificarFalloSql(db, consulta.lastError())));
}

qint64 posicionPercentil(double p, qint64 n)
{
    // Dividing before multiplying affects the result: p = 29 with n = 100 gives 0.29 x 100 =
    // 28.999999999999996 in double, hence row 28, where 29 x 100 / 100 would give 29. An ordinary
    // case is p = 50 with n = 5, which gives 2.5 and so position 2, the middle row.
    const double k = common::Int(p / 100.0 * double(n));
    return k >= 0.0 && k < double(n) ? qint64(k) : -1;
}

double valorEnPercentil(std::vector<double> &valores, double p)
{
    const qint64 posicion = posicionPercentil(p, qint64(valores.size()));
    // An empty list also ends here, because position 0 is already outside zero values.
    if (posicion < 0)
        throw common::VbError::noCurrentRecord();
    const auto k = std::ptrdiff_t(posicion);
    // Nulls first, then ascending: the Nulls moved to the front in one pass,
    // the value selected among the rest in linear time.
    const auto numeros
        = std::partition(valores.begin(), valores.end(), [](double v) { return std::isnan(v); });
    // Nulls take up the lowest positions. With {NaN, 3, NaN, 1}, p = 25 gives position 1, which is
    // a Null, while p = 50 gives position 2, the smallest number, 1.
    if (k < numeros - valores.begin())
        throw common::VbError::invalidUseOfNull();
    // The target is counted from the start of the whole list, Nulls included, but only the numbers
    // are reordered: NaN compares false with everything and would break the ordering that
    // nth_element requires.
    std::nth_element(numeros, valores.begin() + k, valores.end());
    return valores[size_t(k)];
}

GruposRun agruparMedidas(const MedidasRun &medidas, bool masProbable)
{
    GruposRun g;
    g.masProbable = masProbable;
    std::unordered_map<qint32, quint32> numeros;
    for (size_t i = 0; i < medidas.filas.size(); ++i) {
        const MedidaRun &fila = medidas.filas[i];
        if (fila.masProbable != masProbable)
            continue;
        // The groups store indexes into medidas.filas and not the rows themselves, so they hold
        // good only while that vector keeps its rows in place.
        g.porAno[fila.ano].push_back(quint32(i));
        g.filas.push_back(quint32(i));
        // The number offered is the count of experiments so far, and it is taken only by an
        // experiment not met before. Experiments 7, 7, 3 become 0, 0, 1, and experimentos ends at
        // 2.
        const auto [it, nuevo] = numeros.try_emplace(fila.experimento, g.experimentos);
        if (nuevo)
            ++g.experimentos;
        g.experimento.push_back(it->second);
    }
    return g;
}

void c_analisis_Por_Añoses::Add(const Pointer &item, const QString &key)
{
    m_items.Add(item, key);
    // Set only after the collection has accepted the key, so an item refused as a duplicate keeps
    // its old Año.
    item->Año = key;
}

common::Currency c_analisis_Por_Añoses::Minimo_Absoluto() const
{
    // Years with minimums 40 and 25 give 0; with -10 and 25 they give -10.
    common::Currency minimo;
    for (const Pointer &item : m_items) {
        if (item->minimo < minimo)
            minimo = item->minimo;
    }
    return minimo;
}

common::Currency c_analisis_Por_Añoses::Maximo_Absoluto() const
{
    common::Currency maximo;
    for (const Pointer &item : m_items) {
        if (item->maximo > maximo)
            maximo = item->maximo;
    }
    return maximo;
}

namespace {

// The stress-test values (MasProbable false) of one year of the run table,
// Nulls as NaN.
std::vector<double> valoresDelAno(data::OConexionBasedatos &informes, const QString &columna, qint32 ano)
{
    const QSqlDatabase db = informes.ConexionPersistente();
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The name goes into the statement as text because an identifier cannot be bound. It is
    // lowered first since a quoted name is case-sensitive on some databases.
    const QString c = dialecto.quoteIdentifier(columna.toLower());
    if (!q.prepare(QStringLiteral("SELECT ") + c
                   + QStringLiteral(" FROM contablebpgc WHERE ano = ? AND masprobable = ?")))
        fallaConsulta(db, q);
    q.addBindValue(ano);
    q.addBindValue(data::SqlDialect::falseValue());
    if (!q.exec())
        fallaConsulta(db, q);
    std::vector<double> valores;
    while (q.next()) {
        const QVariant v = q.value(0);
        valores.push_back(v.isNull() ? std::nan("") : v.toDouble());
    }
    return valores;
}

// Each year's value at the percentage into its output, year by year; a
// year without values keeps its output.
void seleccionar(std::array<std::vector<double>, 3> &valores, double porcentaje,
                 const std::array<double *, 3> &salidas)
{
    for (size_t k = 0; k < valores.size(); ++k) {
        // Skipping an empty year avoids the "no current record" error that valorEnPercentil raises
        // for an empty list. An error in a later year leaves the outputs of the earlier years
        // already written.
        if (!valores[k].empty())
            *salidas[k] = valorEnPercentil(valores[k], porcentaje);
    }
}

} // namespace

std::array<std::vector<double>, 3> c_Estadistico::valoresPorAno(const QDate &desde,
                                                                data::OConexionBasedatos &informes) const
{
    // Resolved before a source is chosen, so an unknown variable fails with the same error whether
    // the values come from memory or from the table.
    const int medida = indiceMedida(variable);
    if (medida < 0)
        throw common::VbError(3265, QStringLiteral("No se encuentra el campo %1").arg(variable));
    // The first of three consecutive years: a desde in 2024 selects 2026, 2027 and 2028.
    const qint32 primero = desde.year() + 2;
    std::array<std::vector<double>, 3> valores;
    if (m_medidas) {
        // One pass over the rows for the three years.
        for (const MedidaRun &fila : m_medidas->filas) {
            const qint32 k = fila.ano - primero;
            if (!fila.masProbable && k >= 0 && k < qint32(valores.size()))
                valores[size_t(k)].push_back(fila.valor[size_t(medida)]);
        }
        return valores;
    }
    for (size_t k = 0; k < valores.size(); ++k)
        valores[k] = valoresDelAno(informes, columnasMedidas().at(medida), primero + qint32(k));
    return valores;
}

void c_Estadistico::Percentil_X(double PorcentajePercentil, const QDate &desde, double &año1, double &año2,
                                double &año3, data::OConexionBasedatos &informes) const
{
    std::array<std::vector<double>, 3> valores = valoresPorAno(desde, informes);
    seleccionar(valores, PorcentajePercentil, { &año1, &año2, &año3 });
}

std::vector<std::array<double, 3>> c_Estadistico::Percentiles_X(std::initializer_list<double> porcentajes,
                                                                const QDate &desde,
                                                                std::array<double, 3> antes,
                                                                data::OConexionBasedatos &informes) const
{
    // Selecting again in the same values gives what selecting in a fresh
    // copy gives: the k-th smallest does not depend on their order.
    std::array<std::vector<double>, 3> valores = valoresPorAno(desde, informes);
    std::vector<std::array<double, 3>> salidas;
    for (const double p : porcentajes) {
        // antes is carried from one percentage to the next, so a year without values repeats its
        // starting figure in every entry.
        seleccionar(valores, p, { &antes[0], &antes[1], &antes[2] });
        salidas.push_back(antes);
    }
    return salidas;
}

void c_estadisticos::Add(const Pointer &item, const QString &key)
{
    // Unlike the per-year collection, the name is written before the key is accepted.
    item->variable = key;
    m_items.Add(item, key);
}

} // namespace strategic
