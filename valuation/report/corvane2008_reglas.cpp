// The rule sections of quintara's report text: each reads the variables it
// tests where its test stands and appends the blocks that fit, in order.
#include "valuation/report/corvane2008.h"

#include "common/currency.h"

namespace informevaloracion {

namespace {

bool vacio(const QString &lista)
{
    // There is no trimming, so a list holding only spaces counts as filled, and so does a Null,
    // which the reader returns as "0".
    return lista.isEmpty();
}

// The lower value limit L against the valuation's assets T and positive book
// equity FP: the first of four blocks for L <= T and L < FP, then L <= T and
// L >= FP, L > T and L < FP, L > T and L >= FP.
qint32 frenteAlActivo(LectorVariables &l, double FP, qint32 primero)
{
    const double L = l.numero(QStringLiteral("@lim_inferior_valor_empresa@"));
    const double T = l.numero(QStringLiteral("@total_activo_valoracion@"));
    // The two tests add up to an offset of 0 to 3. With L 80, T 100, FP 60 and a first block of
    // 102, the result is 102 + 0 + 1 = 103. L equal to T counts as within the assets, while L
    // equal to FP counts as reaching the equity.
    return primero + (L <= T ? 0 : 2) + (L < FP ? 0 : 1);
}

} // namespace

void Corvane2008::Analisis_Objeto_y_Finalidad(qint16 objetivo, common::ReportVariableTable &variables,
                                              bool ponderado)
{
    seccion(u"Error en Analisis_Objeto_y_Finalidad:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // An empty name only adds a finding to the data-check list; the section goes on and
        // appends its blocks as usual.
        if (l.texto(QStringLiteral("@empresavaloradora@")).trimmed().isEmpty())
            aviso(13);
        switch (objetivo) {
        case 0:
            anadir(1, 3);
            break;
        case 1:
            anadir(1, 1);
            // The applicant's name is checked for purpose 1 only, so the other purposes never
            // raise finding 14.
            if (l.texto(QStringLiteral("@empresasolicitante@")).trimmed().isEmpty())
                aviso(14);
            break;
        case 2:
            anadir(1, 2);
            break;
        default:
            // A purpose outside 0 to 2 gets no block of group 1, but the conclusions below still
            // follow.
            break;
        }
        // From here on the section draws on group 4, although it belongs to analysis 1. A ratio of
        // exactly 2 falls on the high side: 1.9 unweighted gives 90, 2 weighted gives 93.
        const double R = l.numero(QStringLiteral("@media_proyeccion/media_historica@"));
        if (!ponderado)
            anadir(4, R < 2 ? 90 : 91);
        else
            anadir(4, R < 2 ? 92 : 93);
        anadir(4, 94);
        const double V = l.numero(QStringLiteral("@media_valor_empresa@"));
        // A value of zero is handled with the positive ones here, yet it fails the stricter test
        // before the market comparison below.
        if (V >= 0) {
            const double FP = l.numero(QStringLiteral("@fondos_propios@"));
            // Equity must be positive before it is compared with the lower limit, so zero or
            // negative equity has block 106, just after the four blocks 102 to 105.
            anadir(4, FP <= 0 ? 106 : frenteAlActivo(l, FP, 102));
        } else {
            // For a negative value the block depends on the sign of H and on whether D covers P,
            // with equality counting as covered. H -10, D 50 and P 80 give 109; the same D and P
            // with H 10 give 110.
            const double H = l.numero(QStringLiteral("@flte_media_historica@"));
            const double D = l.numero(QStringLiteral("@media_FLTE_descontados@"));
            const double P = l.numero(QStringLiteral("@prestamos_actuales@"));
            if (H < 0 && D < P)
                anadir(4, 109);
            else if (H >= 0 && D < P)
                anadir(4, 110);
            else if (H >= 0 && D >= P)
                anadir(4, 111);
            else if (H < 0 && D >= P)
                anadir(4, 112);
        }
        if (l.numero(QStringLiteral("@activo_extra_funcional@")) != 0)
            anadir(4, 107);
        const double RN = l.numero(QStringLiteral("@graficomediaresultadoneto@"));
        // Both figures must be above zero for the market comparison. V 500 with RN -20 appends 101
        // and ends the section, so the market variables are not even read.
        if (!(V > 0 && RN > 0)) {
            anadir(4, 101);
            return;
        }
        // The positions matter: mercado picks by index, from the highest PER band down to the
        // lowest.
        mercado(l, { 95, 96, 97, 98, 99, 100 });
    });
}

void Corvane2008::mercado(LectorVariables &l, const std::array<qint32, 6> &bloques)
{
    // All six figures are read before any test, so a text that is no number stops the section
    // without a market block. The bands assume MIN < Q1 < Q3 < MAX; then exactly one block is
    // appended.
    const double PER = l.numero(QStringLiteral("@PER_MEDIO@"));
    const double MAX = l.numero(QStringLiteral("@PER_MAX_BOLSA@"));
    const double MIN = l.numero(QStringLiteral("@PER_MIN_BOLSA@"));
    const double Q1 = l.numero(QStringLiteral("@per_q1_bolsa@"));
    const double Q3 = l.numero(QStringLiteral("@per_q3_bolsa@"));
    const double MB = l.numero(QStringLiteral("@per_medio_bolsa@"));
    // With MIN 5, Q1 10, mean 14, Q3 18 and MAX 30, a PER of 30 takes index 0, 18 takes index 1,
    // 12 takes index 3, 10 takes index 4 and 5 takes index 5. Each limit belongs to the outer
    // band.
    if (PER >= MAX)
        anadir(4, bloques[0]);
    if (Q3 <= PER && PER < MAX)
        anadir(4, bloques[1]);
    if (Q1 < PER && PER < Q3)
        anadir(4, PER > MB ? bloques[2] : bloques[3]);
    if (MIN < PER && PER <= Q1)
        anadir(4, bloques[4]);
    if (PER <= MIN)
        anadir(4, bloques[5]);
}

void Corvane2008::Analisis_Fase1(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase1:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // The reads precede the fixed blocks, so if one of them raises, the section leaves nothing
        // behind, not even blocks 0 to 2.
        const double maximo = l.numero(QStringLiteral("@graficomaxresultadoneto@"));
        const double minimo = l.numero(QStringLiteral("@graficominresultadoneto@"));
        const double pendiente = l.numero(QStringLiteral("@graficopendienteresultadoneto@"));
        const double media = l.numero(QStringLiteral("@graficomediaresultadoneto@"));
        const double ultimo = l.numero(QStringLiteral("@graficoultimoanoresultadoneto@"));
        anadir(4, 0);
        anadir(4, 1);
        anadir(4, 2);
        // Equal extremes mean every year had the same result, so the sign alone chooses the block
        // and the trend is ignored.
        if (maximo == minimo) {
            if (maximo > 0)
                anadir(4, 126);
            else if (maximo == 0)
                anadir(4, 127);
            else
                anadir(4, 128);
            return;
        }
        // With a rising trend and a positive mean, the last year is tested before the minimum.
        // Results of -10, 20 and 50 have mean 20, last 50 and minimum -10, which gives 129; a last
        // year below the mean gives 4 even if there was a loss.
        if (pendiente > 0) {
            // A loss year is no sustained profit, however the trend goes.
            if (media > 0)
                anadir(4, ultimo < media ? 4 : minimo < 0 ? 129 : 3);
            else
                anadir(4, ultimo > media ? 5 : 6);
        } else {
            // A flat slope lands here with the falling ones. A last year equal to the mean takes 7
            // when the mean is positive, but 10 when it is not.
            if (media > 0)
                anadir(4, ultimo >= media ? 7 : 8);
            else
                anadir(4, ultimo > media ? 9 : 10);
        }
    });
}

void Corvane2008::Analisis_Fase11(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase11:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // Appended before any read, so this block stays even if a later variable raises.
        anadir(4, 11);
        if (!l.texto(QStringLiteral("@años_%_grado_obsolescencia>100@")).trimmed().isEmpty())
            anadir(4, 108);
        // A negative lower limit ends the section here, so neither the lists of years outside the
        // limits nor the slope is consulted.
        if (l.numero(QStringLiteral("@Llimite_inferior_%dot_amortizacion@")) < 0) {
            anadir(4, 181);
            return;
        }
        const bool superior
            = !vacio(l.texto(QStringLiteral("@anos_exceden_lim_superior_%dot_amortizacion@")));
        const bool inferior
            = !vacio(l.texto(QStringLiteral("@anos_exceden_lim_inferior_%dot_amortizacion@")));
        // Years beyond both limits are settled before the slope is read, which leaves at most one
        // list filled for the pairs below.
        if (superior && inferior) {
            anadir(4, 18);
            return;
        }
        const bool sube = l.numero(QStringLiteral("@pendiente_%dot_amortizacion@")) > 0;
        // The pairs are 12/13 for no year outside, 14/15 for years above and 16/17 for years
        // below. A slope of exactly 0 counts as not rising, so years above only with slope 0 give
        // 15.
        if (!superior && !inferior)
            anadir(4, sube ? 12 : 13);
        else if (superior)
            anadir(4, sube ? 14 : 15);
        else
            anadir(4, sube ? 16 : 17);
    });
}

void Corvane2008::Analisis_Fase12(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase12:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const double inicial = l.numero(QStringLiteral("@%obsolescencia_inicial@"));
        const double final = l.numero(QStringLiteral("@%obsolescencia_final@"));
        const double E = l.numero(QStringLiteral("@pendiente_eficiencia_renovacionactivos@"));
        anadir(4, 19);
        // This test outranks the equality below: 80 at both ends gives 123, not 122. Exactly 70
        // goes on to the other tests.
        if (final > 70) {
            anadir(4, 123);
            return;
        }
        if (inicial == final) {
            anadir(4, 122);
            return;
        }
        if (E > 0) {
            // Each direction has three blocks in a row, for E above 1, equal to 1 and below 1.
            // Going from 60 to 40 with E 0.5 gives 116 + 2 = 118.
            const qint32 base = inicial < final ? 113 : 116;
            anadir(4, E > 1 ? base : E == 1 ? base + 1 : base + 2);
            return;
        }
        // With E at zero the direction of change no longer matters.
        if (E == 0) {
            anadir(4, 119);
            return;
        }
        // Only a negative E gets here, and equal ends have already returned, so the second choice
        // means a strict fall.
        anadir(4, inicial < final ? 120 : 121);
    });
}

void Corvane2008::Analisis_Fase13(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase13:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // Only whether each list is empty counts; the years in it are not parsed.
        const bool neg = !vacio(l.texto(QStringLiteral("@anos_nof_negativo@")));
        const bool pos = !vacio(l.texto(QStringLiteral("@anos_nof_positivo@")));
        const bool cero = !vacio(l.texto(QStringLiteral("@anos_nof_cero@")));
        if (!neg && pos)
            anadir(4, cero ? 24 : 25);
        else if (neg && !pos)
            anadir(4, cero ? 26 : 27);
        else if (neg && pos) {
            // The first and last amounts are read only for a history with both signs, so the other
            // cases cannot warn about them.
            const double inicial = l.numero(QStringLiteral("@cc_inicial@"));
            const double final = l.numero(QStringLiteral("@cc_final@"));
            // Years at zero select the run 28 to 30 and their absence 31 to 33. Without zero
            // years, a move from 50 to 20 gives 31 + 2 = 33.
            const qint32 base = cero ? 28 : 31;
            anadir(4, inicial < final ? base : inicial == final ? base + 1 : base + 2);
        } else if (cero)
            anadir(4, 34);
    });
}

void Corvane2008::Analisis_Fase14(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase14:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const double M = l.numero(QStringLiteral("@flte_var_fijo_media_historica@"));
        const bool pos = !vacio(l.texto(QStringLiteral("@anos_var_fijo_positivo@")));
        const bool neg = !vacio(l.texto(QStringLiteral("@anos_var_fijo_negativo@")));
        const bool cero = !vacio(l.texto(QStringLiteral("@anos_var_fijo_cero@")));
        // The four tests on the lists exclude each other, so at most one of them appends; three
        // empty lists append nothing here.
        if (!neg && !pos && cero)
            anadir(4, 35);
        // A mean of zero goes with 36 here and with 39 in the next test, since each asks for a
        // strict sign.
        if (neg && !pos)
            anadir(4, M < 0 ? 37 : 36);
        if (!neg && pos)
            anadir(4, M > 0 ? 38 : 39);
        if (neg && pos) {
            const double inicial = l.numero(QStringLiteral("@af_inicial@"));
            const double final = l.numero(QStringLiteral("@af_final@"));
            // In the mixed case a zero mean joins the positive run. M -5 with a move from 100 to
            // 80 gives 43 + 2 = 45.
            const qint32 base = M >= 0 ? 40 : 43;
            anadir(4, inicial < final ? base : inicial == final ? base + 1 : base + 2);
        }
        // This is an addition to the block chosen above, not an alternative to it, and the
        // efficiency slope is read only when needed. A slope of exactly 1 gives 124.
        if (M > 0) {
            const double E = l.numero(QStringLiteral("@pendiente_eficiencia_renovacionactivos@"));
            anadir(4, E >= 1 ? 124 : 125);
        }
    });
}

void Corvane2008::Analisis_Fase15(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase15:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const double maximo = l.numero(QStringLiteral("@interes_max@"));
        const double minimo = l.numero(QStringLiteral("@interes_min@"));
        const double pendiente = l.numero(QStringLiteral("@pendiente_intereses@"));
        // Interest of zero at both extremes means there was none in any year, so the slope is not
        // used.
        if (maximo == 0 && minimo == 0) {
            anadir(4, 46);
            return;
        }
        anadir(4, pendiente < 0 ? 47 : pendiente == 0 ? 48 : 49);
    });
}

void Corvane2008::Analisis_Fase16(common::ReportVariableTable &variables, qint32 MetodoPonderacion)
{
    seccion(u"Error en Analisis_Fase16:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const bool neg = !vacio(l.texto(QStringLiteral("@anos_flte_negativo@")));
        const bool pos = !vacio(l.texto(QStringLiteral("@anos_flte_positivo@")));
        const bool cero = !vacio(l.texto(QStringLiteral("@anos_flte_cero@")));
        const double H = l.numero(QStringLiteral("@flte_media_historica@"));
        // The one-sided blocks need the list of zero years to be empty and the mean to have the
        // matching sign.
        if (!pos && neg && !cero && H < 0)
            anadir(4, 50);
        if (pos && !neg && !cero && H > 0)
            anadir(4, 51);
        // With both signs present, years at zero play no part and the sign of the mean alone
        // decides.
        if (pos && neg)
            anadir(4, H < 0 ? 52 : H == 0 ? 53 : 54);
        if (!pos && !neg && cero && H > 0)
            anadir(4, 81);
        // The method is tested first, so under method 3 the weighted mean is not read and cannot
        // warn if absent. The block is added after any of those above, and the two means must be
        // exactly equal.
        if (MetodoPonderacion != 3 && l.numero(QStringLiteral("@flte_media_ponderada@")) == H)
            anadir(4, 55);
    });
}

void Corvane2008::Analisis_Fase17(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase17:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const double ahora = l.numero(QStringLiteral("@prestamos_actuales@"));
        const double media = l.numero(QStringLiteral("@media_prestamos@"));
        // A negative balance matches neither test, yet the comparison with the mean below still
        // runs.
        if (ahora == 0)
            anadir(4, 57);
        else if (ahora > 0)
            anadir(4, 58);
        // A zero mean is settled before the comparison. Otherwise a balance equal to the mean
        // counts as not below it: 100 against a mean of 120 appends 58 and then 74.
        if (media == 0)
            anadir(4, 76);
        else
            anadir(4, ahora < media ? 74 : 75);
    });
}

void Corvane2008::Analisis_Fase2(common::ReportVariableTable &variables, bool ponderado)
{
    seccion(u"Error en Analisis_Fase2:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // The same ratio and the same limit of 2 choose blocks 90 to 93 in
        // Analisis_Objeto_y_Finalidad, so a change of limit here must be made there too or the
        // report will contradict itself.
        const double R = l.numero(QStringLiteral("@media_proyeccion/media_historica@"));
        const double G = l.numero(QStringLiteral("@%crecimiento_flte@"));
        anadir(4, 59);
        // Zero growth counts as growth. G 4 with R 2.5 weighted gives 63.
        if (G >= 0) {
            if (!ponderado)
                anadir(4, R < 2 ? 60 : 61);
            else
                anadir(4, R < 2 ? 62 : 63);
        } else if (R < 2) {
            // When growth is negative a block follows only for a ratio below 2: G -3 with R 1.2
            // weighted gives 79. A higher ratio leaves just the fixed blocks 59 and 64.
            anadir(4, ponderado ? 79 : 78);
        }
        anadir(4, 64);
    });
}

void Corvane2008::Analisis_Fase3(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase3:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // The test is for any non-zero balance, so a negative one also gives 65.
        anadir(4, l.numero(QStringLiteral("@prestamos_actuales@")) != 0 ? 65 : 66);
    });
}

void Corvane2008::Analisis_Fase4(common::ReportVariableTable &)
{
    seccion(u"Error en Analisis_Fase4:", [&] { anadir(4, 67); });
}

void Corvane2008::Analisis_Fase5(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase5:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        anadir(4, 68);
        const double FP = l.numero(QStringLiteral("@fondos_propios@"));
        // Positive equity spreads over 69 to 72 and anything else takes 73.
        // Analisis_Objeto_y_Finalidad makes the same choice with 102 to 106, but only for a value
        // that is not negative.
        anadir(4, FP > 0 ? frenteAlActivo(l, FP, 69) : 73);
        if (l.numero(QStringLiteral("@activo_extra_funcional@")) != 0)
            anadir(4, 77);
    });
}

void Corvane2008::Analisis_Fase6(common::ReportVariableTable &variables)
{
    seccion(u"Error en Analisis_Fase6:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        anadir(4, 82);
        const double V = l.numero(QStringLiteral("@media_valor_empresa@"));
        const double RN = l.numero(QStringLiteral("@graficomediaresultadoneto@"));
        // This is the same condition that lets Analisis_Objeto_y_Finalidad compare with the
        // market; both must agree or one part would place a PER that the other leaves out.
        if (!(V > 0 && RN > 0)) {
            anadir(4, 89);
            return;
        }
        // Only a significant PER is placed on the indicator.
        anadir(4, 130);
        // These six follow the same band order as 95 to 100, so both calls name the same band for
        // the same PER.
        mercado(l, { 83, 84, 85, 86, 87, 88 });
    });
}

void Corvane2008::AnalisisCapitalCirculante(common::ReportVariableTable &variables)
{
    seccion(u"Error en AnalisisCapitalCirculante:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // The comparisons use amounts rounded to four decimals, which makes the equality tests
        // against zero below dependable.
        const common::Currency cero;
        const common::Currency cc = l.importe(QStringLiteral("@cc@"));
        const common::Currency nabii = l.importe(QStringLiteral("@nabii@"));
        const common::Currency gmdex = l.importe(QStringLiteral("@gmdex@"));
        // The value and its error flag are tested apart, so a row with both a non-zero value and
        // the flag set would append blocks 1 and 2.
        if (gmdex != cero && cc > cero)
            anadir(5, 1);
        if (l.error(QStringLiteral("@gmdex@")) && cc > cero)
            anadir(5, 2);
        if (cc < cero && nabii > cero)
            anadir(5, 3);
        if (cc < cero && nabii == cero)
            anadir(5, 4);
        // A zero cc fails every test above, so block 5 then stands alone.
        if (cc == cero)
            anadir(5, 5);
    });
}

void Corvane2008::AnalisisRatioRentabilidad(common::ReportVariableTable &variables)
{
    seccion(u"Error en AnalisisRatioRentabilidad:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        // These are read as Doubles, unlike in the other sections that use amounts, so 0.00001
        // still counts as positive here.
        const double bn2 = l.numero(QStringLiteral("@bn2@"));
        const double npa1 = l.numero(QStringLiteral("@npa1@"));
        const double rac = l.numero(QStringLiteral("@%rac201@"));
        const double reco = l.numero(QStringLiteral("@%Reco201@"));
        const double rfi = l.numero(QStringLiteral("@%rfI201@"));
        const double bai = l.numero(QStringLiteral("@BAI@"));
        const double baii = l.numero(QStringLiteral("@BAII@"));
        // The flag goes before the value: a ratio marked as an error is never judged by its sign.
        if (l.error(QStringLiteral("@%reco201@")))
            anadir(6, 1);
        else
            anadir(6, reco > 0 ? 2 : reco == 0 ? 3 : 4);
        // With npa1 at zero, block 5 replaces all the tests on rfi.
        if (npa1 == 0) {
            anadir(6, 5);
        } else {
            if (rfi > 0 && bai > 0 && npa1 > 0)
                anadir(6, 6);
            if (rfi > 0 && bai < 0 && npa1 < 0)
                anadir(6, 7);
            // These tests are not exclusive. With rfi -5, bai -2, npa1 -10 and baii 3, block 12 is
            // appended here and 13 by the next test.
            if (rfi < 0 && bai < 0)
                anadir(6, baii > 0 ? 12 : 16);
            if (rfi < 0 && npa1 < 0)
                anadir(6, 13);
            if (rfi == 0)
                anadir(6, 15);
        }
        // An error in this ratio ends the section, because all that follows depends on its value.
        if (l.error(QStringLiteral("@%RAC201@"))) {
            anadir(6, 8);
            return;
        }
        // A positive ratio needs the sign of bn2 to pick between 9 and 14, and a bn2 of exactly
        // zero picks neither.
        if (rac > 0 && bn2 > 0)
            anadir(6, 9);
        if (rac == 0)
            anadir(6, 10);
        if (rac < 0)
            anadir(6, 11);
        if (rac > 0 && bn2 < 0)
            anadir(6, 14);
    });
}

void Corvane2008::AnalisisRatioseconomicos(common::ReportVariableTable &variables)
{
    seccion(u"Error en AnalisisRatioseconomicos :", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const double rmoro = l.numero(QStringLiteral("@%rmoro201@"));
        const double pyga5 = l.numero(QStringLiteral("@%PYGA5@"));
        if (l.error(QStringLiteral("@%rmoro201@")))
            anadir(7, 1);
        else
            anadir(7, rmoro > 0 ? 2 : rmoro == 0 ? 7 : 3);
        if (l.error(QStringLiteral("@%PYGA5@"))) {
            anadir(7, 4);
            return;
        }
        // Zero goes with the negative values here, unlike the ratio above.
        anadir(7, pyga5 > 0 ? 5 : 6);
    });
}

void Corvane2008::AnalisisCuentaExplotacion(common::ReportVariableTable &variables)
{
    seccion(u"Error en AnalisisCuentaExplotacion:", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const common::Currency cero;
        // The limit is held as currency so that it compares with amounts already rounded. A rend
        // of 1.49996 is read as 1.5 and so falls in the upper band.
        const common::Currency uno5 = common::Currency::fromDouble(1.5);
        const common::Currency npa1 = l.importe(QStringLiteral("@npa1@"));
        const common::Currency bai = l.importe(QStringLiteral("@bai@"));
        const common::Currency riki = l.importe(QStringLiteral("@%riki201@"));
        const common::Currency eap = l.importe(QStringLiteral("@%eap201@"));
        const common::Currency rend = l.importe(QStringLiteral("@rend201@"));
        const common::Currency rifp = l.importe(QStringLiteral("@%rifp201@"));
        if (l.error(QStringLiteral("@%riki201@")))
            anadir(8, 1);
        else
            anadir(8, riki >= cero ? 2 : 3);
        if (l.error(QStringLiteral("@%rifp201@"))) {
            anadir(8, 11);
        } else {
            // A positive rifp also needs bai and npa1 to share a sign, while zero or less takes 13
            // without looking at them.
            if (rifp > cero && bai > cero && npa1 > cero)
                anadir(8, 12);
            if (rifp <= cero)
                anadir(8, 13);
            if (rifp > cero && bai < cero && npa1 < cero)
                anadir(8, 14);
        }
        if (l.error(QStringLiteral("@%eap201@"))) {
            anadir(8, 4);
        } else {
            // The two chains in this branch are independent, so both can append: eap 5, bai -3 and
            // npa1 -1 give 15 and then 16.
            if (eap >= cero && bai > cero && npa1 > cero)
                anadir(8, 5);
            else if (eap >= cero && bai < cero && npa1 < cero)
                anadir(8, 15);
            // A negative bai comes before the test on eap, so 16 and 6 never appear together.
            if (bai < cero)
                anadir(8, 16);
            else if (eap < cero)
                anadir(8, 6);
        }
        if (l.error(QStringLiteral("@rend201@"))) {
            anadir(8, 7);
            return;
        }
        // The band includes 0 and excludes 1.5, so together with the two tests below it covers
        // every value exactly once.
        const bool entre = cero <= rend && rend < uno5;
        if (entre)
            anadir(8, 8);
        if (rend < cero)
            anadir(8, 9);
        if (rend >= uno5)
            anadir(8, 10);
        // This adds to block 8 and does not replace it: rend 0.8 with bai 0 appends 8 and then 17.
        if (entre && bai <= cero)
            anadir(8, 17);
    });
}

void Corvane2008::AnalisisFondoManiobraNecesarioComercial(common::ReportVariableTable &variables)
{
    seccion(u"Error en AnalisisFondoManiobraNecesarioComercial: ", [&] {
        LectorVariables l(variables, m_entradas.mensajes);
        const common::Currency cero;
        const common::Currency pmme = l.importe(QStringLiteral("@PMME@"));
        const common::Currency x = l.importe(QStringLiteral("@ec/fmn/fmn@"));
        const common::Currency cc = l.importe(QStringLiteral("@cc@"));
        // A zero PMME leaves block 0 as the whole section, and the comparison of x with cc is
        // dropped.
        if (pmme == cero) {
            anadir(15, 0);
            return;
        }
        anadir(15, 1);
        // The chain covers x below cc, and x equal to cc when both are positive. x -5 with cc 20
        // gives 8, x -30 with cc -10 gives 9, and x 10 with cc 20 gives 7.
        if (x <= cero && x < cc && cc > cero)
            anadir(15, 8);
        else if (x < cc && cc <= cero)
            anadir(15, 9);
        else if (cero < x && x <= cc)
            anadir(15, 7);
        // Both remaining tests need x above cc, which the chain excludes, so only one block
        // follows block 1. x 30 with cc 20 gives 10; x -5 with cc -10 gives 11.
        if (x > cero && x > cc)
            anadir(15, 10);
        if (x < cero && x > cc)
            anadir(15, 11);
    });
}

} // namespace informevaloracion
