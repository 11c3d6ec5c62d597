#pragma once

// The placeholders of quintara's report blocks that the report road fills
// itself, not the valuation's variables: the company, its activity, the
// period, the report's date and the page break, and the pictures it inserts
// (the rows of CaminoQuintara::graficosValoracion, listed here because the
// content tests cannot link the road, and the break-even chart).
#include <QString>
#include <QStringList>

namespace contenidotest {

inline const QStringList &textosCaminoQuintara()
{
    static const QStringList nombres {
        QStringLiteral("@empresa@"),
        QStringLiteral("@actividad_empresa@"),
        QStringLiteral("@periodo@"),
        QStringLiteral("@fecha_informe@"),
        QStringLiteral("@saltodepagina@"),
    };
    return nombres;
}

inline const QStringList &imagenesCaminoQuintara()
{
    static const QStringList nombres {
        // the charts of the valuation
        QStringLiteral("@flte_grafico_montecarlo@"),
        QStringLiteral("@flte_grafico_flte_proyectados@"),
        QStringLiteral("@Grafico_Dotacion_Amortizacion@"),
        QStringLiteral("@grafico_evolucion_af@"),
        QStringLiteral("@grafico_historico_%obsolescencia@"),
        QStringLiteral("@Grafico_historico_flte@"),
        QStringLiteral("@Grafico_historico_flte_dot_amortizacion@"),
        QStringLiteral("@grafico_historico_flte_nof@"),
        QStringLiteral("@grafico_historico_intereses@"),
        QStringLiteral("@grafico_histórico_prestamos@"),
        QStringLiteral("@Grafico_historico_var_fijo@"),
        QStringLiteral("@graficohistoricoflteresultadoneto@"),
        QStringLiteral("@grafico_historico_cc_explotacion@"),
        QStringLiteral("@cmi_valor_empresa@"),
        QStringLiteral("@Grafico_Evolucion_Per_Bolsa@"),
        QStringLiteral("@Grafico_Evolucion_Per_Bolsa1@"),
        QStringLiteral("@grafico_eficiencia_renovacionactivos@"),
        // the title pictures
        QStringLiteral("@titulo_anexoI@"),
        QStringLiteral("@titulo_anexoII@"),
        QStringLiteral("@titulo_resumen_ejecutivo@"),
        // the formulas
        QStringLiteral("@f_%dot_amortizacion@"),
        QStringLiteral("@f_indice_obsolescencia@"),
        QStringLiteral("@f_Ke@"),
        QStringLiteral("@f_per@"),
        QStringLiteral("@f_per1@"),
        QStringLiteral("@f_per_quintara@"),
        QStringLiteral("@f_per_quintara1@"),
        QStringLiteral("@f_suloga@"),
        QStringLiteral("@f_suloga2@"),
        QStringLiteral("@f_suloga1@"),
        QStringLiteral("@f_valor_actual_flujos_caja_esperados@"),
        QStringLiteral("@f_valor_continuacion@"),
        QStringLiteral("@f_valor_continuacion1@"),
        QStringLiteral("@f_valor_empresa@"),
        QStringLiteral("@f_valor_empresa1@"),
        QStringLiteral("@f_wacc@"),
        QStringLiteral("@f_wacc1@"),
        QStringLiteral("@f_wacc_anexo@"),
        QStringLiteral("@f_flujos_caja_esperados@"),
        // the break-even chart, when the report includes it
        QStringLiteral("@graficopuntomuerto@"),
    };
    return nombres;
}

} // namespace contenidotest
