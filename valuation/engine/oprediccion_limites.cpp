// The means and limits of the projection that the results step reads from
// table montecarlo, and the check of the history's fixed assets.
#include "valuation/engine/consulta_p.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/variables_p.h"

#include "common/errortrap.h"
#include "common/findings.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>

namespace valuation {

namespace {

// The last projected year of every experiment and the year past it, which
// the mean leaves out.
constexpr int kAnoExcluidoDeLaMedia = 5;

// Turns a missing row into an error, so callers can read the columns straight afterwards.
void siguienteFila(QSqlQuery &q)
{
    if (!q.next())
        throw common::VbError::noCurrentRecord();
}

// A comparison with a Null on either side is never true.
bool distintoDeCero(const QVariant &v)
{
    return !common::isNullValue(v) && v.toDouble() != 0;
}

// Not the opposite of distintoDeCero: for a Null both return false. A check built on the two
// therefore needs both values to be known.
bool esCero(const QVariant &v)
{
    return !common::isNullValue(v) && v.toDouble() == 0;
}

} // namespace

double OPrediccion::Flte_media_proyeccion()
{
    return trapAnotado(
        u"Error en Flte_media_proyeccion: ", 0.0,
        [&] {
            QSqlQuery q(m_entradas.informes.ConexionPersistente());
            ejecutar(q, QStringLiteral("SELECT AVG(flte) AS promediodeflte FROM montecarlo WHERE x <> ?"),
                     { kAnoExcluidoDeLaMedia });
            // An aggregate without GROUP BY returns one row even from an empty table, so in that
            // case it is the Null mean that reaches CDbl, not a missing row.
            siguienteFila(q);
            return common::CDbl(q.value(0));
        },
        common::MessageIcon::Exclamation);
}

// Discounted perpetuity of the last projected year's limits: flow / rate * (1 + rate)^-anos. A
// limit of 100 at a rate of 0.10 over 2 years gives 1000 / 1.21, about 826.4.
void OPrediccion::Limites_ValorContinuacion(qint32 anos, double waccSuperior, double waccInferior,
                                            common::ReportVariableTable &rst)
{
    trapAnotado(
        u"Error en Limites_ValorContinuacion: ",
        [&] {
            QSqlQuery q(m_entradas.informes.ConexionPersistente());
            // Years are numbered from 0, so x = anos - 1 is the last one. Each experiment stores
            // the same limits for a given year, so the first matching row is enough.
            ejecutar(q,
                     QStringLiteral("SELECT limitesuperior, limiteinferior FROM montecarlo WHERE x = ? "
                                    "ORDER BY idmontecarlo"),
                     { anos - 1 });
            siguienteFila(q);
            const QVariant superior = q.value(0);
            const QVariant inferior = q.value(1);
            // The upper limit at the lower rate, the lower limit at the upper rate.
            const auto limite = [&](const QString &nombre, const QVariant &flte, double wacc) {
                // The rate is a divisor. At 0 the limit is written as 0 with the error flag.
                if (wacc != 0)
                    guardar(m_entradas.variables, m_entradas.mensajes, rst, nombre,
                            common::CDbl(flte) / wacc * std::pow(1 + wacc, -double(anos)));
                else
                    guardar(m_entradas.variables, m_entradas.mensajes, rst, nombre, 0, true);
            };
            // For a positive flow a lower rate gives a higher value, both in the division and in
            // the discount, hence the crossed arguments.
            limite(QStringLiteral("@lim_superior_valor_continuacion@"), superior, waccInferior);
            limite(QStringLiteral("@lim_inferior_valor_continuacion@"), inferior, waccSuperior);
        },
        common::MessageIcon::Exclamation);
}

// Publishes the yearly limits of the flow. It relies on the order in which montecarlo() numbers
// its rows: by experiment and, within each one, by year, so the first rows by idmontecarlo are the
// consecutive years of the first experiment.
void OPrediccion::LimitesMontecarlo(common::ReportVariableTable &rst)
{
    trapAnotado(
        u"Error en LimitesMontecarlo: ",
        [&] {
            QSqlQuery q(m_entradas.informes.ConexionPersistente());
            ejecutar(
                q,
                QStringLiteral("SELECT limitesuperior, limiteinferior FROM montecarlo ORDER BY idmontecarlo"),
                {});
            // One suffix per projected year. The upper bound of 5 on proyectados keeps the index
            // inside this array, so the two must change together.
            static const QString sufijos[]
                = { QStringLiteral("#n#"), QStringLiteral("#n+1#"), QStringLiteral("#n+2#"),
                    QStringLiteral("#n+3#"), QStringLiteral("#n+4#") };
            bool primera = true;
            // The first experiment's years: as many as the loaded projection
            // has; before a load, the five of a full model.
            const int proyectados = NumeroAnos > 0 ? std::clamp(NumeroAnos - 1, 0, 5) : 5;
            // With NumeroAnos at 6 five rows are read, with 3 two, and with 1 none, in which case
            // nothing is written.
            for (int k = 0; k < proyectados; ++k) {
                const QString &sufijo = sufijos[k];
                // Fewer rows than projected years ends the loop with an error; the limits of the
                // earlier years have already been passed to guardar.
                siguienteFila(q);
                const double superior = common::CDbl(q.value(0));
                const double inferior = common::CDbl(q.value(1));
                // The first year goes out twice: under these two names of its own and, below,
                // under the suffixed ones.
                if (primera) {
                    guardar(m_entradas.variables, m_entradas.mensajes, rst,
                            QStringLiteral("@flte_lim_superior_año_incial_proyeccion@"), superior);
                    guardar(m_entradas.variables, m_entradas.mensajes, rst,
                            QStringLiteral("@flte_lim_inferior_año_incial_proyeccion@"), inferior);
                    primera = false;
                }
                guardar(m_entradas.variables, m_entradas.mensajes, rst,
                        QStringLiteral("@lim_superior_flte_proyactado@") + sufijo, superior);
                guardar(m_entradas.variables, m_entradas.mensajes, rst,
                        QStringLiteral("@lim_inferior_flte_proyectado@") + sufijo, inferior);
            }
        },
        common::MessageIcon::Exclamation);
}

// Looks for years with a net fixed asset but no accumulated amortisation. It changes no data: its
// results are the findings, 3 for intangible and 4 for material assets, each with its year.
void OPrediccion::ComprobarAmortizaciones(qint32 n, qint32 MetodoPonderacion, qint64 IdanoModelo)
{
    Q_UNUSED(n);
    Q_UNUSED(MetodoPonderacion);
    try {
        // Table modelo is read through the programa connection, while the montecarlo queries above
        // use the informes one.
        QSqlQuery q(m_entradas.programa.ConexionPersistente());
        // The first year of the period is left out of the check.
        ejecutar(q,
                 QStringLiteral("SELECT ano, activofijointangible, aaactivointangible, activofijomaterial, "
                                "aaactivomaterial FROM modelo WHERE idanomodelo = ? AND ano >= ? "
                                "AND ano <= ? AND visible <> ? ORDER BY ano"),
                 { IdanoModelo, desde.year() + 1, hasta.year(), 0 });
        while (q.next()) {
            const QString ano = QString::number(q.value(0).toLongLong());
            // Both values must be present: an asset of 140 with amortisation 0 adds a finding, but
            // with a Null amortisation it adds none.
            if (distintoDeCero(q.value(1)) && esCero(q.value(2)))
                m_entradas.hallazgos.AñadirError(3, ano);
            if (distintoDeCero(q.value(3)) && esCero(q.value(4)))
                m_entradas.hallazgos.AñadirError(4, ano);
        }
    } catch (...) {
        // Ends quietly; the findings already added stay. A database error
        // fails the results step all the same.
        anotarFalloEnCurso();
    }
}

// Stores the minimum, maximum and mean company value in the variables table for the length of the
// history. Montecarlo() sets those members and zeroes them at its start, so this belongs after a
// successful run.
void OPrediccion::CalcularVariables_Borrame()
{
    common::ReportVariableStore *store = m_entradas.variables;
    if (!store)
        return;
    // One historical year: "variablesn_4", ..., five: "variables".
    if (NumeroAnos < 1 || NumeroAnos > 5) {
        // The range check protects the index 5 - NumeroAnos used below, which has to stay between
        // 0 and 4.
        common::showErrorWithPrefix(
            m_entradas.mensajes, u"Error al guardar variables :",
            QStringLiteral("No hay tabla de variables para %1 años de historia.").arg(NumeroAnos));
        return;
    }
    try {
        QString error;
        // The table is owned here and released on leaving the block, after the three writes that
        // borrow it.
        const std::unique_ptr<common::ReportVariableTable> rst = store->open(5 - NumeroAnos, &error);
        // The reset has to succeed before anything is written; otherwise the method ends without
        // storing the values.
        if (!rst || !rst->reset(false, &error))
            return;
        guardar(store, m_entradas.mensajes, *rst, QStringLiteral("@valorminimoEmpresa@"), ValorMinimoEmpresa);
        guardar(store, m_entradas.mensajes, *rst, QStringLiteral("@ValorMaximoEmpresa@"), ValorMaximoEmpresa);
        guardar(store, m_entradas.mensajes, *rst, QStringLiteral("@valormedioEmpresa@"), ValorMedioEmpresa);
    } catch (...) {
        // Ends quietly, as the check above.
    }
}

} // namespace valuation
