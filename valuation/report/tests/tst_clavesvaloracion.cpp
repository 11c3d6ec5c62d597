// The blocks quintara's report-text rules can append, found by driving the
// real rules over boundary values of their inputs: exactly the report's
// blocks, each shipped once with its text and an explicit orientation, no
// picture twice in a report, and the key sequences of four fixture reports
// as recorded.
#include "valuation/report/tests/support/reglasfixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <functional>

using reglasvaloracion::Clave;
using reglasvaloracion::Escenario;
using reglasvaloracion::escenario;
using reglasvaloracion::Resultado;

namespace {

// Two distinct negative and positive values and 0: any pair of them is
// above, equal and below.
const QStringList Importes { QStringLiteral("-7"), QStringLiteral("-2"), QStringLiteral("0"),
                             QStringLiteral("3"), QStringLiteral("9") };
// One value of each sign, for inputs run through negative, zero and positive. Unlike Importes it
// holds no two different values of the same sign.
const QStringList Signos { QStringLiteral("-2"), QStringLiteral("0"), QStringLiteral("3") };
// A year list empty, blank and filled.
const QStringList Listas { QStringLiteral("''"), QStringLiteral("'  '"), QStringLiteral("2019, 2020") };
// The three states a flag can hold. Null is tried beside false because a flag in the variable
// table may have no value at all.
const QStringList Marcas { QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("null") };

// The inputs of one rule: the variables it reads (names without at signs,
// "x.err" for a flag) with the values each takes, and the run's settings
// ("analisis=1; metodo=3"), every combination, everything else 0 or "".
struct Variacion
{
    // Runs parallel to valores: the name at index i takes the values at index i, so both lists
    // must have the same length.
    QStringList nombres;
    QList<QStringList> valores;
    // Each entry is one whole settings text. The entries are alternatives of one another and are
    // run in turn for each combination of values.
    QStringList ajustes { QStringLiteral("analisis=4") };
};

// Splits the name and value pairs into the two parallel lists, keeping their order. The first name
// given is the one that recorrer changes fastest.
Variacion con(std::initializer_list<std::pair<const char *, QStringList>> v, QStringList ajustes)
{
    Variacion r;
    for (const auto &[n, valores] : v) {
        // Some names hold letters outside ASCII, such as años_%_grado_obsolescencia>100, so they
        // are decoded as UTF-8.
        r.nombres << QString::fromUtf8(n);
        r.valores << valores;
    }
    r.ajustes = std::move(ajustes);
    return r;
}

// The settings that come in every pair of the three weighting methods with
// the given analyses.
QStringList metodos(const QString &analisis)
{
    // For "1,4" this gives "analisis=1,4; metodo=1", the same with metodo=2, and the same with
    // metodo=3.
    QStringList l;
    for (int m = 1; m <= 3; ++m)
        l << QStringLiteral("analisis=%1; metodo=%2").arg(analisis).arg(m);
    return l;
}

// Each entry multiplies only inputs that are tried against each other. One product over all the
// names would be far too large to run, while the separate entries come to 10628 runs. A rule that
// starts to read another variable needs that variable in its entry, or the new branch stays at the
// value 0.
QList<Variacion> variaciones()
{
    // The history entries run analysis 4 alone, so each run also passes through the later sections
    // of that analysis with their inputs at 0 or empty.
    const QStringList a4 { QStringLiteral("analisis=4") };
    QList<Variacion> v;
    // History.
    v << con({ { "graficomaxresultadoneto", Importes },
               { "graficominresultadoneto", Importes },
               { "graficopendienteresultadoneto", Signos },
               { "graficomediaresultadoneto", Importes },
               { "graficoultimoanoresultadoneto", Importes } },
             a4);
    // The lower limit takes all three signs because a negative one ends the depreciation section
    // early, whatever the year lists hold.
    v << con({ { "anos_exceden_lim_superior_%dot_amortizacion", Listas },
               { "anos_exceden_lim_inferior_%dot_amortizacion", Listas },
               { "años_%_grado_obsolescencia>100", Listas },
               { "Llimite_inferior_%dot_amortizacion", Signos },
               { "pendiente_%dot_amortizacion", Signos } },
             a4);
    // The final values 70 and 70.5 stand at and just above the limit of 70, and the slopes 0.5, 1
    // and 3 lie around 1. The value 9.5 beside 45 shows a comparison made as text, which would put
    // 9.5 above 45.
    v << con({ { "%obsolescencia_inicial", { "0", "9.5", "45", "70", "75" } },
               { "%obsolescencia_final", { "0", "9.5", "45", "70", "70.5" } },
               { "pendiente_eficiencia_renovacionactivos", { "-2", "0", "0.5", "1", "3" } } },
             a4);
    v << con({ { "anos_nof_negativo", Listas },
               { "anos_nof_positivo", Listas },
               { "anos_nof_cero", Listas },
               { "cc_inicial", Signos },
               { "cc_final", Signos } },
             a4);
    // The renewal slope is varied here as well, because the fixed-asset section can close with a
    // renewal block chosen by whether the slope is below 1. The product is 3 to the 7th, or 2187
    // runs.
    v << con({ { "anos_var_fijo_negativo", Listas },
               { "anos_var_fijo_positivo", Listas },
               { "anos_var_fijo_cero", Listas },
               { "flte_var_fijo_media_historica", Signos },
               { "af_inicial", Signos },
               { "af_final", Signos },
               { "pendiente_eficiencia_renovacionactivos", { "0.5", "1", "3" } } },
             a4);
    // The maximum and the minimum vary independently, so pairs with the maximum below the minimum
    // are run too. The rules have to end normally on these as well.
    v << con({ { "interes_max", Importes }, { "interes_min", Importes }, { "pendiente_intereses", Signos } },
             a4);
    // The weighting method matters here: when the plain and the weighted mean are equal, an extra
    // block is added with weighting and left out with method 3.
    v << con({ { "anos_flte_negativo", Listas },
               { "anos_flte_positivo", Listas },
               { "anos_flte_cero", Listas },
               { "flte_media_historica", Signos },
               { "flte_media_ponderada", Signos } },
             metodos(QStringLiteral("4")));
    // Five amounts for each side give the current loans below, at and above their mean, in both
    // signs and at 0.
    v << con({ { "prestamos_actuales", Importes }, { "media_prestamos", Importes } }, a4);
    // Projection, value and market, with the purpose's summary.
    v << con({ { "media_proyeccion/media_historica", { "0", "1.99", "2", "3" } },
               { "%crecimiento_flte", Signos } },
             metodos(QStringLiteral("1,4")));
    // Four purposes by three methods give 12 settings texts.
    QStringList propositos;
    // Purposes 0, 1 and 2 each have an opening block of their own. The value 3 stands for a
    // purpose outside these, which gets none.
    for (int o = 0; o <= 3; ++o) {
        for (int m = 1; m <= 3; ++m)
            propositos << QStringLiteral("analisis=1; objetivo=%1; metodo=%2").arg(o).arg(m);
    }
    // Empty and blank company names are the inputs that make the purpose section list codes 13 and
    // 14. The ratio is taken just below and at its limit of 2.
    v << con({ { "empresavaloradora", { "''", "'  '", "Asesores" } },
               { "empresasolicitante", { "''", "'  '", "Banco" } },
               { "media_proyeccion/media_historica", { "1.99", "2" } } },
             propositos);
    // Analyses 1 and 4 run together, so the purpose summary and the value section are both driven
    // over the same equity, limit and asset figures.
    v << con({ { "media_valor_empresa", Signos },
               { "fondos_propios", Signos },
               { "lim_inferior_valor_empresa", Importes },
               { "total_activo_valoracion", Importes },
               { "activo_extra_funcional", Signos } },
             { QStringLiteral("analisis=1,4") });
    // A list with one value pins that variable. The value stays at -2 here because the discounted
    // flows are compared with the loans only for a negative value.
    v << con({ { "media_valor_empresa", { "-2" } },
               { "flte_media_historica", Importes },
               { "media_FLTE_descontados", Importes },
               { "prestamos_actuales", Importes } },
             { QStringLiteral("analisis=1") });
    // The market series 30, 20, 15, 10, 5 and the PER at and around each.
    v << con({ { "PER_MAX_BOLSA", { "30" } },
               { "per_q3_bolsa", { "20" } },
               { "per_medio_bolsa", { "15" } },
               { "per_q1_bolsa", { "10" } },
               { "PER_MIN_BOLSA", { "5" } },
               { "media_valor_empresa", { "0", "3" } },
               { "graficomediaresultadoneto", { "-1", "0", "2" } },
               { "PER_MEDIO", { "3", "5", "7", "10", "12", "15", "17", "20", "25", "30", "35" } } },
             { QStringLiteral("analisis=1,4") });
    // Ratio analyses.
    v << con({ { "cc", { "-2", "-0.00004", "0", "3" } },
               { "nabii", Signos },
               { "gmdex", Signos },
               { "gmdex.err", Marcas } },
             { QStringLiteral("analisis=5") });
    // The signs alone already take 2187 runs. The two error flags would multiply that by 9, so
    // they have the next entry to themselves.
    v << con({ { "%Reco201", Signos },
               { "npa1", Signos },
               { "%rfI201", Signos },
               { "BAI", Signos },
               { "BAII", Signos },
               { "%rac201", Signos },
               { "bn2", Signos } },
             { QStringLiteral("analisis=6") });
    // The sign of %rac201 is varied again beside its flag, so that a set flag is met with
    // negative, zero and positive figures.
    v << con({ { "%reco201.err", Marcas }, { "%RAC201.err", Marcas }, { "%rac201", Signos } },
             { QStringLiteral("analisis=6") });
    v << con({ { "%rmoro201", Signos },
               { "%PYGA5", Signos },
               { "%rmoro201.err", Marcas },
               { "%PYGA5.err", Marcas } },
             { QStringLiteral("analisis=7") });
    // 1.49996 becomes 1.5000 at four decimals, so it must fall on the same side of the limit as
    // 1.5.
    v << con({ { "npa1", Signos },
               { "bai", Signos },
               { "%riki201", Signos },
               { "%eap201", Signos },
               { "rend201", { "-1", "0", "1.49996", "1.5", "3" } },
               { "%rifp201", Signos } },
             { QStringLiteral("analisis=8") });
    // Three states for each of four flags give 81 runs, with the figures themselves left at 0.
    v << con({ { "%riki201.err", Marcas },
               { "%rifp201.err", Marcas },
               { "%eap201.err", Marcas },
               { "rend201.err", Marcas } },
             { QStringLiteral("analisis=8") });
    // Two periods by three activities give six texts, for example "analisis=15,11,10; trimestre=5;
    // tipo=null". Analysis 15 adds its blocks for a year and a non-industrial activity, while
    // table 11 changes block with both settings.
    QStringList periodos;
    for (const char *t : { "3", "5" }) {
        for (const char *a : { "0", "1", "null" })
            periodos << QStringLiteral("analisis=15,11,10; trimestre=%1; tipo=%2")
                            .arg(QLatin1String(t), QLatin1String(a));
    }
    // With PMME at 0 the required working capital ends after one block. With 1 the required amount
    // is compared with the capital, which the five by five amounts cover below, at and above.
    v << con({ { "PMME", { "0", "1" } }, { "ec/fmn/fmn", Importes }, { "cc", Importes } }, periodos);
    // The chosen analyses on their own.
    QStringList elegidos;
    // The empty text is a report with no analysis chosen. The last entry runs eight analyses in
    // one report, which brings together blocks that the single runs keep apart.
    for (const char *a : { "", "2", "3", "9", "13", "14", "23", "24", "1,2,3,4,9,11,13,23" })
        elegidos << QStringLiteral("analisis=") + QLatin1String(a);
    // With no names to vary, recorrer runs each settings text exactly once.
    v << Variacion { {}, {}, elegidos };
    return v;
}

// Every combination of one variation, in turn.
void recorrer(const Variacion &v, const std::function<void(const Escenario &)> &hacer)
{
    // One counter per variable, all starting at the first value. Every value list must hold at
    // least one entry, as index 0 is read before any size is compared.
    QList<qsizetype> indices(v.nombres.size(), 0);
    for (;;) {
        // The settings are the innermost loop, so one combination of values is run under all of
        // them before the counters move.
        for (const QString &ajustes : v.ajustes) {
            QStringList partes { ajustes };
            for (qsizetype i = 0; i < v.nombres.size(); ++i)
                partes << v.nombres.at(i) + u'=' + v.valores.at(i).at(indices.at(i));
            // The parts make one scenario text, such as "analisis=4; interes_max=-7;
            // interes_min=-7; pendiente_intereses=-2" for the first interest run.
            hacer(escenario(partes.join(QStringLiteral("; "))));
        }
        // The counters move like an odometer: the first one steps, and one that reaches its size
        // goes back to 0 and carries into the next. With sizes 5, 5 and 3, the state 4,0,0 is
        // followed by 0,1,0.
        qsizetype i = 0;
        while (i < indices.size() && ++indices[i] == v.valores.at(i).size())
            indices[i++] = 0;
        // A carry out of the last counter means every combination has been run. With no variables
        // at all this holds at once, after the single pass above.
        if (i == indices.size())
            return;
    }
}

// The report's blocks: what the rules of each group can append.
QSet<Clave> clavesDelInforme()
{
    QSet<Clave> c;
    // Both ends are included, so rango(4, 181, 181) adds one key.
    const auto rango = [&c](qint32 g, qint32 desde, qint32 hasta) {
        for (qint32 e = desde; e <= hasta; ++e)
            c.insert(Clave { g, e });
    };
    // The expected set is written out by hand and not read from the shipped manifest, so the rules
    // and the manifest are each held against something independent of the other.
    rango(0, 0, 4);
    rango(1, 1, 3);
    rango(2, 1, 1);
    rango(3, 1, 1);
    // The range holds 131 keys, and the six taken out below leave 125. With 4,181 the group has
    // 126 of the 193 blocks.
    rango(4, 0, 130);
    for (qint32 e : { 20, 21, 22, 23, 56, 80 })
        c.remove(Clave { 4, e });
    rango(4, 181, 181);
    rango(5, 1, 5);
    rango(6, 1, 16);
    rango(7, 1, 7);
    rango(8, 1, 17);
    rango(9, 1, 1);
    rango(11, 1, 3);
    // Group 15 has a gap: 0 and 1 here and 7 to 11 on the next line, with nothing from 2 to 6.
    rango(15, 0, 1);
    rango(15, 7, 11);
    rango(23, 1, 1);
    return c;
}

using clavestest::Registro;

QString carpetaInforme()
{
    return clavestest::carpetaInforme(QStringLiteral("quintara"));
}

// The picture placeholders of the valuation report: the road's 39 and the
// break-even chart's.
const char *const Imagenes[] = {
    "@flte_grafico_montecarlo@",
    "@flte_grafico_flte_proyectados@",
    "@Grafico_Dotacion_Amortizacion@",
    "@grafico_evolucion_af@",
    "@grafico_historico_%obsolescencia@",
    "@Grafico_historico_flte@",
    "@Grafico_historico_flte_dot_amortizacion@",
    "@grafico_historico_flte_nof@",
    "@grafico_historico_intereses@",
    "@grafico_histórico_prestamos@",
    "@Grafico_historico_var_fijo@",
    "@graficohistoricoflteresultadoneto@",
    "@grafico_historico_cc_explotacion@",
    "@cmi_valor_empresa@",
    "@Grafico_Evolucion_Per_Bolsa@",
    "@Grafico_Evolucion_Per_Bolsa1@",
    "@grafico_eficiencia_renovacionactivos@",
    "@titulo_anexoI@",
    "@titulo_anexoII@",
    "@titulo_resumen_ejecutivo@",
    "@f_%dot_amortizacion@",
    "@f_indice_obsolescencia@",
    "@f_Ke@",
    "@f_per@",
    "@f_per1@",
    "@f_per_quintara@",
    "@f_per_quintara1@",
    "@f_suloga@",
    "@f_suloga2@",
    "@f_suloga1@",
    "@f_valor_actual_flujos_caja_esperados@",
    "@f_valor_continuacion@",
    "@f_valor_continuacion1@",
    "@f_valor_empresa@",
    "@f_valor_empresa1@",
    "@f_wacc@",
    "@f_wacc1@",
    "@f_wacc_anexo@",
    "@f_flujos_caja_esperados@",
    "@graficopuntomuerto@",
};

// How often `marca` stands in `html`, in any case.
int veces(const QString &html, QLatin1String marca)
{
    int n = 0;
    // The search steps on by one character after each hit. The closing at sign is part of the text
    // sought, so "@f_per@" is not counted inside "@f_per1@".
    for (qsizetype i = html.indexOf(marca, 0, Qt::CaseInsensitive); i >= 0;
         i = html.indexOf(marca, i + 1, Qt::CaseInsensitive))
        ++n;
    return n;
}

// The four reports whose key sequences are kept: the full run, a purchase
// without buying company, a negative equity value and a one-year quarterly
// model, each a change of the full run.
struct Referencia
{
    // The row name shown by the test run. The next field names the recorded sequence to compare
    // with.
    const char *fila;
    const char *nombre;
    // Only the settings and variables that differ from the full scenario. An empty text leaves
    // that scenario as it is.
    const char *cambios;
};

// Adjacent literals join into one text, so every piece but the last of an entry has to end in "; "
// or two assignments would run together.
const Referencia Referencias[] = {
    { "full run", "completo", "" },
    { "purchase without buying company", "compra_sin_compradora",
      "analisis=1,2,3,4,9,11,13,23; objetivo=1; empresasolicitante=''" },
    { "negative equity value", "valor_negativo",
      "analisis=1,2,3,4,9,11,13,23; media_valor_empresa=-800; lim_inferior_valor_empresa=-1300; "
      "media_FLTE_descontados=700; flte_media_historica=-40; flte_media_ponderada=-25; "
      "anos_flte_negativo=2020, 2021; anos_flte_positivo=2019; %crecimiento_flte=-3; PER_MEDIO=-5.3" },
    // One year of a quarter: every history figure its only value.
    { "one-year quarterly model", "trimestral_un_ano",
      "analisis=1,2,3,4,9,11,13,23; trimestre=2; tipo=0; graficomaxresultadoneto=60; "
      "graficominresultadoneto=60; graficopendienteresultadoneto=0; graficomediaresultadoneto=60; "
      "graficoultimoanoresultadoneto=60; pendiente_%dot_amortizacion=0; "
      "Llimite_inferior_%dot_amortizacion=0; %obsolescencia_inicial=45; "
      "pendiente_eficiencia_renovacionactivos=0; "
      "anos_nof_positivo=2022; anos_var_fijo_positivo=2022; flte_var_fijo_media_historica=35; "
      "interes_max=12; interes_min=12; pendiente_intereses=0; anos_flte_positivo=2022; "
      "flte_media_historica=48; flte_media_ponderada=48; prestamos_actuales=300; media_prestamos=300; "
      "PER_MEDIO=11.7" },
};

// Lays the changes over the full scenario. secuenciasDeReferencia builds its scenario the same
// way, so the pictures are checked on the sequences that are recorded.
Escenario referencia(const Referencia &r)
{
    return escenario(QString::fromUtf8(r.cambios), reglasvaloracion::completo());
}

} // namespace

// initTestCase makes all the varied runs once and keeps what they produced. The tests on blocks
// and pictures only read those members, while the reference test runs its four scenarios again.
class TestClavesValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void clavesAlcanzadas();
    void clavesDelManifiesto();
    void imagenesUnaVezPorInforme();
    void secuenciasDeReferencia_data();
    void secuenciasDeReferencia();

private:
    // The database is moved into this fixture, which has to be prepared before the first run.
    reglasvaloracion::ReglasFixture m_f;
    // Filled by the varied runs alone. The reference reports do not add to it, so a block that
    // only they reach would still be reported as never appended.
    QSet<Clave> m_alcanzadas;
    QSet<int> m_codigos;
    // Keyed by the text of the sequence, so thousands of runs shrink to their distinct sequences
    // and the key can be shown in a failure.
    QHash<QString, QList<Clave>> m_secuencias;
    int m_corridas = 0;
};

void TestClavesValoracion::initTestCase()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(m_f.preparar(std::move(t), &why), qPrintable(why));

    // Holds the first failure only. A QVERIFY inside the lambda below would leave just the lambda
    // and let the loop go on, so the text is kept and checked after the loops.
    QString fallo;
    for (const Variacion &v : variaciones()) {
        recorrer(v, [&](const Escenario &e) {
            const Resultado r = m_f.ejecutar(e);
            ++m_corridas;
            // Any message counts as a failure, not just an error: a variable name that the table
            // lacks is warned about and then read as 0, which would quietly steer the rules into
            // other branches.
            if (fallo.isEmpty() && (!r.error.isEmpty() || !r.mensajes.isEmpty()))
                fallo = r.error + r.mensajes.join(u'\n');
            for (const Clave &c : r.claves)
                m_alcanzadas.insert(c);
            for (int c : r.codigos)
                m_codigos.insert(c);
            m_secuencias.insert(reglasvaloracion::texto(r.claves), r.claves);
        });
    }
    // The kept reports count among the sequences whose pictures are checked.
    for (const Referencia &ref : Referencias) {
        // Errors of these four runs are not looked at here, since secuenciasDeReferencia runs the
        // same scenarios and checks them.
        const Resultado r = m_f.ejecutar(referencia(ref));
        m_secuencias.insert(reglasvaloracion::texto(r.claves), r.claves);
    }
    // A failure here keeps Qt Test from running the test functions, which would otherwise judge
    // incomplete sets.
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    qInfo("%d runs, %lld distinct key sequences", m_corridas, qlonglong(m_secuencias.size()));
}

// The rules reach the report's 193 blocks and no other; they list codes 13
// and 14 only.
void TestClavesValoracion::clavesAlcanzadas()
{
    const QSet<Clave> informe = clavesDelInforme();
    // Guards the ranges of clavesDelInforme themselves: a slip in one of them shows here before
    // any difference is taken.
    QCOMPARE(informe.size(), 193);
    // The two differences tell the two faults apart: a rule that appends an unknown key, and a
    // block that no combination of inputs leads to.
    QList<Clave> deMas = (m_alcanzadas - informe).values();
    QList<Clave> sinAlcanzar = (informe - m_alcanzadas).values();
    // A QSet has no fixed order, so the keys are sorted to make the failure text the same on every
    // run.
    std::sort(deMas.begin(), deMas.end());
    std::sort(sinAlcanzar.begin(), sinAlcanzar.end());
    QVERIFY2(deMas.isEmpty(),
             qPrintable(QStringLiteral("appended, not a block: ") + reglasvaloracion::texto(deMas)));
    QVERIFY2(sinAlcanzar.isEmpty(),
             qPrintable(QStringLiteral("never appended: ") + reglasvaloracion::texto(sinAlcanzar)));
    QList<int> codigos = m_codigos.values();
    std::sort(codigos.begin(), codigos.end());
    // An exact comparison: it fails on a further code and also when 13 or 14 was never listed.
    QCOMPARE(codigos, QList<int>({ 13, 14 }));
}

// The shipped blocks are the reached ones, each once, with its text and an
// explicit orientation.
void TestClavesValoracion::clavesDelManifiesto()
{
    QString why;
    const QList<Registro> registros = clavestest::manifiesto(carpetaInforme(), &why);
    // A reported problem fails the test before the empty list is looked at. Only a list that is
    // empty without any complaint is skipped.
    QVERIFY2(why.isEmpty(), qPrintable(why));
    if (registros.isEmpty())
        QSKIP("quintara's report blocks (informe/bloques.filas) are not written yet");
    QSet<Clave> enviadas;
    const QDir carpeta(carpetaInforme());
    for (const Registro &r : registros) {
        const QString clave = reglasvaloracion::texto({ r.clave });
        // Checked before the insertion, because the set would swallow a second record for the same
        // key.
        QVERIFY2(!enviadas.contains(r.clave), qPrintable(QStringLiteral("twice: ") + clave));
        enviadas.insert(r.clave);
        // The match is exact and in lower case, so a missing value fails too and no default
        // orientation is assumed.
        QVERIFY2(r.apaisado == u"true" || r.apaisado == u"false",
                 qPrintable(clave + QStringLiteral(": apaisado '") + r.apaisado + u'\''));
        QFile f(carpeta.filePath(r.analisis));
        // An empty file name fails before the open is tried. The name is taken relative to the
        // report folder.
        QVERIFY2(!r.analisis.isEmpty() && f.open(QIODevice::ReadOnly),
                 qPrintable(clave + QStringLiteral(": cannot read '") + r.analisis + u'\''));
        QVERIFY2(!QString::fromUtf8(f.readAll()).trimmed().isEmpty(),
                 qPrintable(clave + QStringLiteral(": empty ") + r.analisis));
    }
    // Compared with the keys the runs really reached, not with the hand-written set, so this test
    // stands on its own when the other one fails.
    QList<Clave> sinBloque = (m_alcanzadas - enviadas).values();
    QList<Clave> inalcanzables = (enviadas - m_alcanzadas).values();
    std::sort(sinBloque.begin(), sinBloque.end());
    std::sort(inalcanzables.begin(), inalcanzables.end());
    QVERIFY2(sinBloque.isEmpty(),
             qPrintable(QStringLiteral("appended, not shipped: ") + reglasvaloracion::texto(sinBloque)));
    QVERIFY2(
        inalcanzables.isEmpty(),
        qPrintable(QStringLiteral("shipped, never appended: ") + reglasvaloracion::texto(inalcanzables)));
}

// No picture placeholder stands twice in any sequence the rules produce.
void TestClavesValoracion::imagenesUnaVezPorInforme()
{
    QString why;
    const QList<Registro> registros = clavestest::manifiesto(carpetaInforme(), &why);
    if (registros.isEmpty())
        QSKIP("quintara's report blocks (informe/bloques.filas) are not written yet");
    const QDir carpeta(carpetaInforme());
    // For each block, one count per picture in the order of Imagenes. The files are read once
    // here, and the sequences then only need sums.
    QHash<Clave, QList<int>> cuentas;
    for (const Registro &r : registros) {
        QFile f(carpeta.filePath(r.analisis));
        // A file that cannot be read counts as having no pictures. clavesDelManifiesto is the test
        // that fails on it.
        const QString html = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        QList<int> c;
        for (const char *i : Imagenes)
            c << veces(html, QLatin1String(i));
        cuentas.insert(r.clave, c);
    }
    for (auto it = m_secuencias.cbegin(); it != m_secuencias.cend(); ++it) {
        for (qsizetype k = 0; k < qsizetype(std::size(Imagenes)); ++k) {
            int n = 0;
            // A key without a record yields an empty list and so a count of 0. A key that stands
            // twice in a sequence is added twice, so repeating a block with a picture is caught as
            // well.
            for (const Clave &c : it.value())
                n += cuentas.value(c).value(k);
            QVERIFY2(n <= 1,
                     qPrintable(QStringLiteral("%1 %2 times in %3")
                                    .arg(QLatin1String(Imagenes[k]))
                                    .arg(n)
                                    .arg(it.key())));
        }
    }
}

void TestClavesValoracion::secuenciasDeReferencia_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("cambios");
    for (const Referencia &r : Referencias)
        QTest::newRow(r.fila) << QString::fromLatin1(r.nombre) << QString::fromUtf8(r.cambios);
}

void TestClavesValoracion::secuenciasDeReferencia()
{
    QFETCH(QString, nombre);
    QFETCH(QString, cambios);
    const Resultado r = m_f.ejecutar(escenario(cambios, reglasvaloracion::completo()));
    // Errors and messages are checked first, so a run that broke off is reported as such and not
    // as a difference from the recorded sequence.
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
    // The recorded text covers the codes as well as the keys, both in the order the run gave them.
    clavestest::compararConDorada(QStringLiteral("valuation/report/tests/golden"), nombre,
                                  clavestest::registro(r.claves, r.codigos));
}

VENNICK_TEST_MAIN(TestClavesValoracion)
#include "tst_clavesvaloracion.moc"
