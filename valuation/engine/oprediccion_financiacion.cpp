// The financing, cost-of-capital and value variables of the results step,
// and the price-earnings analysis.
#include "valuation/engine/consulta_p.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/variables_p.h"

#include "common/currency.h"
#include "common/errortrap.h"
#include "common/findings.h"
#include "common/reportvariables.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace valuation {

namespace {

// The data checks of this group.
enum Comprobacion {
    FondosPropiosNegativos = 1,
    PrestamosNegativos = 6,
    CrecimientoNegativo = 7,
    FondosPropiosOResultadoCero = 11,
    SinMediosLiquidos = 20,
    ValorNetoNoRepresentativo = 21,
};


// A column of a row read by another step; a missing one is a fault of the
// caller, named.
double columna(const QSqlRecord &fila, const char *nombre)
{
    const int i = fila.indexOf(QLatin1String(nombre));
    if (i < 0)
        throw common::VbError(3265,
                              QStringLiteral("No se encontró la columna «%1» del último año valorado.")
                                  .arg(QLatin1String(nombre)));
    return common::CDbl(fila.value(i));
}

// The rank of p among the market's values, sorted ascending: -5 below the
// lowest, 0 at it, 105 above the highest, 100 at it (the four tests one
// after the other, so a single value equal to p gives 100); between them the
// years at or below p, each worth the step 1/N (single precision, as k times
// the step), and the linear part up to the next value. Outside every test
// (p not a number) the rank stays as it was.
double rangoPercentil(const QList<double> &ordenados, qint16 n, double p, double anterior)
{
    const double minimo = ordenados.first();
    const double maximo = ordenados.last();
    double rango = anterior;
    if (p < minimo)
        rango = -5;
    if (p == minimo)
        rango = 0;
    if (p > maximo)
        rango = 105;
    if (p == maximo)
        rango = 100;
    if (p > minimo && p < maximo) {
        const float paso = float(1.0 / double(n));
        qint16 k = 0;
        while (p >= ordenados[k])
            ++k;
        const double superior = ordenados[k];
        const double inferior = ordenados[k - 1];
        rango = 100 * (double(float(k) * paso) + (p - inferior) * double(paso) / (superior - inferior));
    }
    return rango;
}

} // namespace

void OPrediccion::guardarFinanciacionYValor(common::ReportVariableTable &rst, qint64 IdanoModelo,
                                            const QSqlRecord &ultima)
{
    const auto escribir = [&](const QString &nombre, const QVariant &valor) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst, nombre, valor);
    };
    // A value whose base is zero: 0, not available.
    const auto noDisponible = [&](const QString &nombre) {
        guardar(m_entradas.variables, m_entradas.mensajes, rst, nombre, 0, true);
    };
    const auto comprobar = [&](Comprobacion codigo) {
        m_entradas.hallazgos.AñadirError(codigo, QString());
    };

    // 1. Current financing.
    const double D = columna(ultima, "prestamos");
    const double E = columna(ultima, "neto");
    escribir(QStringLiteral("@prestamos_actuales@"), D);
    if (D < 0)
        comprobar(PrestamosNegativos);
    if (E != 0) {
        escribir(QStringLiteral("@prestamos/fondospropios@"), 100 * D / E);
        escribir(QStringLiteral("@%prestamos/fondospropios@"), D / E);
    } else {
        noDisponible(QStringLiteral("@prestamos/fondospropios@"));
        noDisponible(QStringLiteral("@%prestamos/fondospropios@"));
    }

    // 2. The model's parameters, in percent as entered; a Null one is an
    // error where it is read.
    QSqlQuery qm(m_entradas.programa.ConexionPersistente());
    qm.setForwardOnly(true);
    ejecutar(qm, QStringLiteral("SELECT g, t, kd, pr_inferior, pr_superior FROM anomodelo WHERE idano = ?"),
             { IdanoModelo });
    if (!qm.next())
        throw common::VbError::noCurrentRecord();
    const auto deM = [&](int i) {
        return common::CDbl(qm.value(i));
    };
    const double g = deM(0);
    if (g < 0)
        comprobar(CrecimientoNegativo);
    escribir(QStringLiteral("@%crecimiento_flte@"), g);

    // 3. The correction factor of the premium and the capital weights.
    const double capital = E + D;
    double F = 0;
    if (capital != 0) {
        F = D * (1 - deM(1) / 100) / capital;
        escribir(QStringLiteral("@factor_correccion_prima_riesgo@"), F);
        escribir(QStringLiteral("@factor_ponderacion_capitales_propios@"), E / capital);
        escribir(QStringLiteral("@factor_ponderacion_capitales_ajenos@"), D / capital);
    } else {
        noDisponible(QStringLiteral("@factor_correccion_prima_riesgo@"));
        noDisponible(QStringLiteral("@factor_ponderacion_capitales_propios@"));
        noDisponible(QStringLiteral("@factor_ponderacion_capitales_ajenos@"));
    }

    // 4. and 5. Bonds and equity.
    const double B = Bonos;
    escribir(QStringLiteral("@%bonos@"), B);
    if (E < 0)
        comprobar(FondosPropiosNegativos);
    escribir(QStringLiteral("@fondos_propios@"), E);
    if (E < 0)
        comprobar(ValorNetoNoRepresentativo);
    else if (E == 0)
        comprobar(FondosPropiosOResultadoCero);

    // 6. to 9. Cost of debt, corrected premium and cost of equity limits.
    const double kd = deM(2) / 100;
    escribir(QStringLiteral("@%Kd@"), kd);
    const double prInferior = deM(3);
    const double prSuperior = deM(4);
    const double PS = prSuperior * (1 + F) / 100;
    const double PI = prInferior * (1 + F) / 100;
    escribir(QStringLiteral("@%lim_inferior_prima_riesgo@"), PI);
    escribir(QStringLiteral("@%lim_superior_prima_riesgo@"), PS);
    escribir(QStringLiteral("@%lim_inferior_capitales_propios@"), B + PI);
    escribir(QStringLiteral("@%lim_superior_capitales_propios@"), B + PS);
    const double unoMenosT = 1 - deM(1) / 100;
    escribir(QStringLiteral("@%1-t@"), unoMenosT);

    // 10. The limits of the WACC, and with them those of the continuation value.
    if (capital != 0) {
        const double deuda = D / capital * unoMenosT * kd;
        const double WI = deuda + E / capital * (B + PI);
        const double WS = deuda + E / capital * (B + PS);
        // The continuation value is discounted over the projected years.
        Limites_ValorContinuacion(NumeroAnos - 1, WS, WI, rst);
        escribir(QStringLiteral("@%lim_inferior_WACC@"), WI);
        escribir(QStringLiteral("@%lim_superior_WACC@"), WS);
        escribir(QStringLiteral("@lim_inferior_WACC@"), WI / 100);
        escribir(QStringLiteral("@lim_superior_WACC@"), WS / 100);
    } else {
        noDisponible(QStringLiteral("@%lim_inferior_WACC@"));
        noDisponible(QStringLiteral("@%lim_superior_WACC@"));
        noDisponible(QStringLiteral("@lim_inferior_WACC@"));
        noDisponible(QStringLiteral("@lim_superior_WACC@"));
    }

    // 11. and 12. The assets, the valuation's total as a fixed-point amount.
    const double activoNeto = columna(ultima, "activofijofuncionalneto") + columna(ultima, "acexplotacion");
    escribir(QStringLiteral("@activo_total_neto@"), activoNeto);
    const common::Currency TA(activoNeto + inversiones_financieras + medios_liquidos);
    escribir(QStringLiteral("@total_activo_valoracion@"), QVariant::fromValue(TA));

    // 13. and 14. The premium without the correction, the other assets.
    escribir(QStringLiteral("@%lim_inferior_prima_riesgo_sin_factor_correcion@"), prInferior / 100);
    escribir(QStringLiteral("@%lim_superior_prima_riesgo_sin_factor_correccion@"), prSuperior / 100);
    escribir(QStringLiteral("@activo_extra_funcional@"), activoextrafuncional);
    escribir(QStringLiteral("@inversiones_financieras@"), inversiones_financieras);
    escribir(QStringLiteral("@medios_liquidos@"), medios_liquidos);
    if (medios_liquidos == 0)
        comprobar(SinMediosLiquidos);

    // 15. and 16. The value of the equity, against the assets.
    if (TA != common::Currency()) {
        escribir(QStringLiteral("@lim_inferior_valor_empresa/total_activo_valoracion@"),
                 ValorMinimoEmpresa_menosPrestamos / TA);
        escribir(QStringLiteral("@lim_superior_valor_empresa/total_activo_valoracion@"),
                 ValorMaximoEmpresa_menosPrestamos / TA);
    } else {
        noDisponible(QStringLiteral("@lim_inferior_valor_empresa/total_activo_valoracion@"));
        noDisponible(QStringLiteral("@lim_superior_valor_empresa/total_activo_valoracion@"));
    }
    escribir(QStringLiteral("@lim_superior_valor_empresa@"), ValorMaximoEmpresa_menosPrestamos);
    escribir(QStringLiteral("@lim_inferior_valor_empresa@"), ValorMinimoEmpresa_menosPrestamos);
    escribir(QStringLiteral("@media_valor_empresa@"), ValorMedioEmpresa_menosPrestamos);

    // 17. The company's price-earnings ratios over its mean net result; with
    // none they stay as the results step left them.
    const double R = GraficoMediaResultadoneto;
    if (R != 0) {
        PerMedio_Empresa = ValorMedioEmpresa_menosPrestamos / R;
        PerMax_Empresa = ValorMaximoEmpresa_menosPrestamos / R;
        PerMin_Empresa = ValorMinimoEmpresa_menosPrestamos / R;
        escribir(QStringLiteral("@PER_MAX@"), PerMax_Empresa);
        escribir(QStringLiteral("@PER_Medio@"), PerMedio_Empresa);
        escribir(QStringLiteral("@PER_MIN@"), PerMin_Empresa);
    } else {
        noDisponible(QStringLiteral("@PER_MAX@"));
        noDisponible(QStringLiteral("@PER_Medio@"));
        noDisponible(QStringLiteral("@PER_MIN@"));
    }
    GuardarResultados_PER(rst, PerMedio_Empresa, PerMin_Empresa, PerMax_Empresa);

    // 18. The discounted free cash flows.
    escribir(QStringLiteral("@media_FLTE_descontados@"), ValorMedioEmpresa);
    escribir(QStringLiteral("@lim_superior_flte_descontados@"), ValorMaximoEmpresa);
    escribir(QStringLiteral("@lim_inferior_flte_descontados@"), ValorMinimoEmpresa);
}

void OPrediccion::GuardarResultados_PER(common::ReportVariableTable &rstvariables, double PerMedio_Empresa,
                                        double PerMin_Empresa, double PerMax_Empresa)
{
    trapAnotado(u"Error en Guardarresultados_PER:", [&] {
        const auto escribir = [&](const QString &nombre, const QVariant &valor) {
            guardar(m_entradas.variables, m_entradas.mensajes, rstvariables, nombre, valor);
        };
        // The market series in its stored order, read once.
        QSqlQuery q(m_entradas.informes.ConexionPersistente());
        q.setForwardOnly(true);
        ejecutar(q,
                 QStringLiteral("SELECT ano, valor, per_q1_bolsa, per_q3_bolsa, rangopercentilermediobolsa "
                                "FROM per_bolsa ORDER BY id"));
        if (!q.next())
            throw common::VbError::noCurrentRecord();
        escribir(QStringLiteral("@ano_inicial_per@"), q.value(0));
        escribir(QStringLiteral("@per_q1_bolsa@"), q.value(2));
        escribir(QStringLiteral("@per_q3_bolsa@"), q.value(3));
        escribir(QStringLiteral("@rangopercentil_per_medio_bolsa@"), q.value(4));
        QVariantList anos;
        QVariantList valores;
        do {
            anos << q.value(0);
            valores << q.value(1);
        } while (q.next());
        escribir(QStringLiteral("@ano_final_per@"), anos.last());

        // The highest and lowest with their years (ties: the first stored),
        // and the mean.
        if (valores.size() > std::numeric_limits<qint16>::max())
            throw common::VbError::overflow();
        const auto n = qint16(valores.size());
        QList<double> ordenados;
        ordenados.reserve(n);
        qsizetype iMax = 0;
        qsizetype iMin = 0;
        double suma = 0;
        for (qsizetype i = 0; i < n; ++i) {
            ordenados << common::CDbl(valores[i]);
            if (ordenados[i] > ordenados[iMax])
                iMax = i;
            if (ordenados[i] < ordenados[iMin])
                iMin = i;
            suma += ordenados[i];
        }
        escribir(QStringLiteral("@PER_MAX_BOLSA@"), ordenados[iMax]);
        escribir(QStringLiteral("@año_PER_MAX_BOLSA@"), anos[iMax]);
        escribir(QStringLiteral("@PER_medio_BOLSA@"), suma / n);
        escribir(QStringLiteral("@PER_MIN_BOLSA@"), ordenados[iMin]);
        escribir(QStringLiteral("@año_PER_MIN_BOLSA@"), anos[iMin]);

        // The ranks of the company's ratios, the mean's into the report.
        std::sort(ordenados.begin(), ordenados.end());
        PercentilPerMedio = rangoPercentil(ordenados, n, PerMedio_Empresa, PercentilPerMedio);
        PercentilPerMin = rangoPercentil(ordenados, n, PerMin_Empresa, PercentilPerMin);
        PercentilPerMax = rangoPercentil(ordenados, n, PerMax_Empresa, PercentilPerMax);
        escribir(QStringLiteral("@rangopercentil_per_medio@"), PercentilPerMedio);

        Garfico_CMIValoracion();
        Grafico_Evolucion_Per_Bolsa(0, rstvariables);
    });
}

} // namespace valuation
