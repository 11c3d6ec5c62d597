// The blocks halvex's report-text rules can append, found by driving the
// real rules over boundary values of their inputs, against the shipped
// blocks: every shipped block is reachable and nothing else is, every block
// has its text, no picture stands twice in a report, and the key sequences
// of four fixture reports stay as recorded.
#include "strategic/report/tests/support/reglasfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <array>
#include <functional>
#include <tuple>

using informeplan::AjustesPlan;
using reglastest::Clave;
using reglastest::Escenario;
using reglastest::escenario;
using reglastest::Resultado;

namespace {

// Two losses, nil and two profits are enough for a pair drawn from this list to meet each case the
// claims below tell apart: -7 to -2 is a loss that narrows, -2 to -7 one that deepens, 3 to -2 and
// -2 to 3 change sign, 3 to 9 rises, 9 to 3 falls, and equal picks stay unchanged.
const QList<double> Importes { -7, -2, 0, 3, 9 };
// The neighbours 50 and 51, and 100 and 101, put a run on each side of a limit that lies at 50 or
// 100, and crossing this list with itself also gives equal probabilities, the edge of "within its
// maximum".
const QList<double> Probabilidades { 0, 20, 30, 50, 51, 75, 100, 101 };
// A target left empty (0) or set (1).
const QList<double> Fijado { 0, 1 };
// A probability that the store could hold below 0.
const QList<double> ProbabilidadesConNegativa { -1, 0, 20, 30, 50, 51, 75, 100, 101 };

// These five plans all keep the number of experiments at 1000; the value 999 is tried only in the
// settings variation at the end of variaciones().
const AjustesPlan Plan0 { 0, false, 1000 };
const AjustesPlan Plan1Externa { 1, true, 1000 };
const AjustesPlan Plan1Propia { 1, false, 1000 };
const AjustesPlan Plan2 { 2, false, 1000 };
const AjustesPlan Plan3 { 3, false, 1000 };

// The inputs of one rule: the variables it reads (names without at signs)
// with the values each takes, the plan settings and the chosen analyses;
// every combination runs, everything else 0.
struct Variacion
{
    // Runs parallel to `valores`: the name at i takes the values at i, so both lists need the same
    // length and no value list may be empty.
    QStringList nombres;
    // The run count is the product of these list sizes, times the plans, times the analyses, so
    // one more five-value variable makes a variation five times as long.
    QList<QList<double>> valores;
    // A variation that gives no plans runs under Plan0; an explicitly empty list would run
    // nothing, which is why the settings variation fills its own before it is added.
    QList<AjustesPlan> planes { Plan0 };
    QStringList analisis { QStringLiteral("1") };
};

// Crosses two figures over the same amounts, 25 runs for each plan, so that the diagonal gives the
// "unchanged" case and the two halves give up and down.
Variacion par(const char *a, const char *b, QList<AjustesPlan> planes = { Plan0 })
{
    return { { QLatin1String(a), QLatin1String(b) }, { Importes, Importes }, std::move(planes) };
}

// Variables that one rule reads together must stand in the same variation, because everything a
// variation does not name is 0 in its runs. A block that needs two figures set at once is not
// reached by varying them in separate entries, and would then show up in clavesDelManifiesto as
// never appended.
QList<Variacion> variaciones()
{
    QList<Variacion> v;
    // Plan-type section.
    for (const auto &[a, b] : { std::pair { "RF_ESTIMADA_ANO_N+3_inversion", "RF_ESTIMADA_ANO_N+3" },
                                { "NABVI_ESTIMADA_ANO3_inversion", "NABVI_ESTIMADA_ANO3" },
                                { "NPA_ESTIMADA_ANO3_inversion", "NPA_ESTIMADA_ANO3" } })
        v << par(a, b, { Plan1Externa, Plan1Propia });
    // Five figures of five values under the one plan of type 2 give 3125 runs, since the three
    // yearly equities and the two cash figures are crossed in full.
    v << Variacion { { QStringLiteral("NPA_ESTIMADA_ANO1"), QStringLiteral("NPA_ESTIMADA_ANO2"),
                       QStringLiteral("NPA_ESTIMADA_ANO3"), QStringLiteral("NABVI_ESTIMADA_ANO3_inversion"),
                       QStringLiteral("NABVI_ESTIMADA_ANO3") },
                     { Importes, Importes, Importes, Importes, Importes },
                     { Plan2 } };

    // Projected results: trends, years, scenarios, investment comparisons.
    for (const auto &[a, b] : { std::pair { "INCN_ESTIMADA_ANO_N+3", "INCN_ANO_N" },
                                { "BAII_ESTIMADA_ANO_N+3", "BAII_ANO_N" },
                                { "RTO_FINAN_ESTIMADO_ANO_N+3", "RTO_FINAN_ANO_N" },
                                { "BN_ESTIMADA_ANO_N+3", "BN_ANO_N" },
                                { "RF_ESTIMADA_ANO_N+3", "RF_ANO_N" },
                                { "MAX_RTO_FINAN_ESCENARIOS", "Min_RTO_FINAN_ESCENARIOS" },
                                { "MAX_RF_ESCENARIOS", "Min_RF_ESCENARIOS" } })
        v << par(a, b);
    // Each result and year gets its own variation of 5 x 5 x 8 x 2 = 400 runs: the figure, the one
    // of the year before, the probability and whether a target is set. Crossing the three years
    // together would multiply these instead of adding them.
    for (const char *raiz : { "INCN", "BAII", "BN" }) {
        const QString r = QLatin1String(raiz);
        for (int ano = 1; ano <= 3; ++ano) {
            // Year 1 is measured against the real year N, later years against the projection
            // before them: for BN and year 3 the names are BN_ESTIMADA_ANO_N+3 and
            // BN_ESTIMADA_ANO_N+2.
            const QString anterior = ano == 1 ? r + QStringLiteral("_ANO_N")
                                              : r + QStringLiteral("_ESTIMADA_ANO_N+%1").arg(ano - 1);
            v << Variacion { { r + QStringLiteral("_ESTIMADA_ANO_N+%1").arg(ano), anterior,
                               QStringLiteral("PROB_CUMPLIMIENTO_%1_ANO%2").arg(r).arg(ano),
                               QStringLiteral("OBJETIVO_FIJADO_%1_ANO%2").arg(r).arg(ano) },
                             { Importes, Importes, Probabilidades, Fijado } };
        }
    }
    // These plan-against-projection pairs run under two plan types, so each of the six gives 50
    // runs.
    for (const auto &[a, b] :
         { std::pair { "INCN_ESTIMADA_ANO_N+3_inversion", "INCN_ESTIMADA_ANO_N+3" },
           { "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3_inversion", "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3" },
           { "BAII_ESTIMADA_ANO_N+3_inversion", "BAII_ESTIMADA_ANO_N+3" },
           { "RTO_FINAN_ESTIMADO_ANO_N+3_inversion", "RTO_FINAN_ESTIMADO_ANO_N+3" },
           { "BN_ESTIMADA_ANO_N+3_inversion", "BN_ESTIMADA_ANO_N+3" },
           { "RF_ESTIMADA_ANO_N+3_inversion", "RF_ESTIMADA_ANO_N+3" } })
        v << par(a, b, { Plan1Propia, Plan3 });
    // All eight set and unset combinations of the three years, so a target can stand alone in a
    // year as well as beside the others.
    v << Variacion { { QStringLiteral("OBJETIVO_FIJADO_RTO_FINAN_ANO1"),
                       QStringLiteral("OBJETIVO_FIJADO_RTO_FINAN_ANO2"),
                       QStringLiteral("OBJETIVO_FIJADO_RTO_FINAN_ANO3") },
                     { Fijado, Fijado, Fijado } };
    // The first year: the safety-stock policy's change in inventories
    // against year N's operating result; the short-term bank debt repaid,
    // the long-term debt beside it and the financial expenses.
    v << par("VARIACION_EXISTENCIAS_ANO1", "BAII_ANO_N");
    // The return of N+3 nil for own funds that are not positive.
    v << Variacion { { QStringLiteral("RF_ESTIMADA_ANO_N+3"), QStringLiteral("RF_ANO_N"),
                       QStringLiteral("BN_ESTIMADA_ANO_N+3") },
                     { Importes, Importes, Importes } };
    v << par("NABVI_ESTIMADA_ANO1", "NABVI_ANO_N");
    // Debt of both terms in both years is crossed with the financial expenses, 3125 runs, because
    // the relation between the figures matters here and not their size alone.
    v << Variacion {
        { QStringLiteral("DEUDA_BANCARIA_CP_ANO_N"), QStringLiteral("DEUDA_BANCARIA_CP_ESTIMADA_ANO1"),
          QStringLiteral("DEUDA_BANCARIA_LP_ANO_N"), QStringLiteral("DEUDA_BANCARIA_LP_ESTIMADA_ANO1"),
          QStringLiteral("GASTOS_FINANCIEROS_ESTIMADA_ANO1") },
        { Importes, Importes, Importes, Importes, Importes }
    };
    // The expenses paragraphs depend on two comparisons at once, the direction of the expenses and
    // whether the operating result goes up, so both pairs have to vary together to reach the six
    // keys 161 to 166.
    v << Variacion { { QStringLiteral("GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3"),
                       QStringLiteral("GASTOS_EXPLOTACION_ANO_N"), QStringLiteral("BAII_ESTIMADA_ANO_N+3"),
                       QStringLiteral("BAII_ANO_N") },
                     { Importes, Importes, Importes, Importes } };

    // Solvency.
    v << Variacion { { QStringLiteral("PROB_MAX_DEFAULT"), QStringLiteral("PROB_DEFAULT"),
                       QStringLiteral("AC_FINANCIERO_VENDER"), QStringLiteral("NABVI_PROB_MAX_DEFAULT") },
                     { Probabilidades, Probabilidades, Importes, Importes } };
    // The treasury target is crossed with the cash figures because blocks (2, 25) and (2, 26)
    // differ only in whether that target is set.
    v << Variacion { { QStringLiteral("NABVI_ANO_N"), QStringLiteral("NABVI_ESTIMADA_ANO3"),
                       QStringLiteral("OBJETIVO_FIJADO_NABVI_ANO3") },
                     { Importes, Importes, Fijado } };
    // The plan's cash of N+3 against the plain projection's, under the plan without external
    // financing.
    v << par("NABVI_ESTIMADA_ANO3_inversion", "NABVI_ESTIMADA_ANO3", { Plan1Propia });
    v << par("NPA_ANO_N", "lim_obli_red_capital");
    // The largest variation, 9 x 8 x 8 x 8 = 4608 runs. Only PROB_RED_CAPITAL takes the list with
    // -1 in it.
    v << Variacion { { QStringLiteral("PROB_RED_CAPITAL"), QStringLiteral("PROB_MAX_RED_CAPITAL"),
                       QStringLiteral("PROB_QUIEBRA"), QStringLiteral("PROB_MAX_QUIEBRA") },
                     { ProbabilidadesConNegativa, Probabilidades, Probabilidades, Probabilidades } };
    // Year N+3 against year N; with equal picks it covers the edge where equity has not grown,
    // which belongs to (2, 14) and not to (2, 13).
    v << par("NPA_ESTIMADA_ANO3", "NPA_ANO_N");
    // The return of N+3 down, with equity that grows or not.
    v << Variacion { { QStringLiteral("RF_ESTIMADA_ANO_N+3"), QStringLiteral("RF_ANO_N"),
                       QStringLiteral("NPA_ESTIMADA_ANO3"), QStringLiteral("NPA_ANO_N") },
                     { Importes, Importes, Importes, Importes } };
    // The capitalisation of the conclusions.
    v << Variacion { { QStringLiteral("NPA_ESTIMADA_ANO3"), QStringLiteral("PROB_QUIEBRA"),
                       QStringLiteral("PROB_MAX_QUIEBRA") },
                     { Importes, Probabilidades, Probabilidades } };
    // With this pair the plan's equity meets the projection's in each direction, as the three keys
    // 22 to 24 of group 2 need.
    v << par("NPA_ESTIMADA_ANO3_inversion", "NPA_ESTIMADA_ANO3", { Plan1Propia });

    // Plan settings and chosen analyses on their own.
    Variacion ajustes {
        {}, {}, {}, { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("12"), QString() }
    };
    // Four types, two financings and two experiment counts make 16 plans; with the four choices of
    // analyses that is 64 runs, each with every variable at 0. The empty string chooses no
    // analysis at all, since the fixture stores no rows for it.
    for (qint32 tipo = 0; tipo <= 3; ++tipo) {
        for (bool externa : { false, true }) {
            for (qint16 experimentos : { qint16(999), qint16(1000) })
                ajustes.planes << AjustesPlan { tipo, externa, experimentos };
        }
    }
    v << ajustes;
    return v;
}

// Every combination of one variation, in turn.
void recorrer(const Variacion &v, const std::function<void(const Escenario &)> &hacer)
{
    // One position per variable, counted like the digits of an odometer whose first digit turns
    // fastest.
    QList<qsizetype> indices(v.nombres.size(), 0);
    // The body runs before the end is tested, so a variation without variables still runs once for
    // each plan and analysis; the settings variation relies on that.
    for (;;) {
        for (const AjustesPlan &plan : v.planes) {
            for (const QString &analisis : v.analisis) {
                // Built anew for every combination, so no value of the combination before is
                // carried over.
                Escenario e;
                e.plan = plan;
                e.analisis = analisis;
                for (qsizetype i = 0; i < v.nombres.size(); ++i)
                    e.valores.append({ u'@' + v.nombres.at(i) + u'@', v.valores.at(i).at(indices.at(i)) });
                hacer(e);
            }
        }
        // Moves to the next combination: a digit that reaches the size of its list goes back to 0
        // and the next one is raised. With two lists of five, (4, 0) becomes (0, 1).
        qsizetype i = 0;
        // The bound on i is tested first, because the second operand both raises indices[i] and
        // reads it.
        while (i < indices.size() && ++indices[i] == v.valores.at(i).size())
            indices[i++] = 0;
        // The carry ran past the last variable, as after (4, 4) with two lists of five, so all
        // combinations are done.
        if (i == indices.size())
            return;
    }
}

using clavestest::Registro;

QString carpetaInforme()
{
    return clavestest::carpetaInforme(QStringLiteral("halvex"));
}

// Whether the authors' block texts are there at all.
bool hayTextos()
{
    // A missing folder lists no entries and counts as having no texts, which makes the tests that
    // read the blocks skip instead of fail. A single HTML file is enough for them to run and then
    // to demand every block.
    return !QDir(carpetaInforme() + QStringLiteral("/bloques"))
                .entryList({ QStringLiteral("*.html") }, QDir::Files)
                .isEmpty();
}

// The eleven pictures and the block whose presence puts each in a report.
struct Imagen
{
    // Counted without regard to case in the HTML of a block. The closing at sign is part of the
    // mark, so "@portada@" is not found inside "@portada2@".
    const char *marca;
    // A report that contains this key must show the picture exactly once over all its blocks,
    // whichever block holds it; a report without the key must not show it.
    Clave seccion;
};
// The counts in imagenesUnaVezPorInforme are stored by position in this array, so both of its
// loops must walk it in the same order.
const Imagen Imagenes[] = {
    { "@portada@", { 0, -2 } },
    { "@portada2@", { 3, 0 } },
    { "@anexo1@", { 4, 5 } },
    { "@GRAFICO_BAII@", { 3, 0 } },
    { "@GRAFICO_BN@", { 3, 0 } },
    { "@GRAFICO_SOLVENCIA@", { 2, 0 } },
    { "@grafico_incn@", { 3, 0 } },
    { "@GRAFICO_RF@", { 3, 0 } },
    { "@GRAFICO_CAPITALIZACION@", { 2, 7 } },
    { "@GRAFICO_GASTOS_EXPLOTACION@", { 3, 0 } },
    { "@GRAFICO_RTO_FINANCIERO@", { 3, 0 } },
};

// The four reports whose key sequences are kept: a nominal plan, an
// investment financed from outside, a loan for liquidity and a negative
// cash of year N.
Escenario nominal()
{
    // The pieces are joined into one string that escenario() splits at the semicolons, so each
    // piece except the last has to end with one. Without it the next entry would run into the
    // value before it, which would no longer read as a number. The plan settings are left at their
    // defaults, and the other recorded reports are written as changes to this one.
    return escenario(QStringLiteral(
        "analisis=12; INCN_ANO_N=1200000; INCN_ESTIMADA_ANO_N+1=1260000; INCN_ESTIMADA_ANO_N+2=1310000; "
        "INCN_ESTIMADA_ANO_N+3=1350000; PROB_CUMPLIMIENTO_INCN_ANO1=100; PROB_CUMPLIMIENTO_INCN_ANO2=82; "
        "PROB_CUMPLIMIENTO_INCN_ANO3=64; GASTOS_EXPLOTACION_ANO_N=-1100000; "
        "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3=-1225000; BAII_ANO_N=100000; BAII_ESTIMADA_ANO_N+1=110000; "
        "BAII_ESTIMADA_ANO_N+2=118000; BAII_ESTIMADA_ANO_N+3=125000; PROB_CUMPLIMIENTO_BAII_ANO1=90; "
        "PROB_CUMPLIMIENTO_BAII_ANO2=70; PROB_CUMPLIMIENTO_BAII_ANO3=45; RTO_FINAN_ANO_N=-12000; "
        "RTO_FINAN_ESTIMADO_ANO_N+3=-9000; MAX_RTO_FINAN_ESCENARIOS=-4000; Min_RTO_FINAN_ESCENARIOS=-15000; "
        "BN_ANO_N=66000; BN_ESTIMADA_ANO_N+1=72000; BN_ESTIMADA_ANO_N+2=78000; BN_ESTIMADA_ANO_N+3=83000; "
        "PROB_CUMPLIMIENTO_BN_ANO1=88; PROB_CUMPLIMIENTO_BN_ANO2=65; PROB_CUMPLIMIENTO_BN_ANO3=40; "
        "RF_ANO_N=8.5; "
        "RF_ESTIMADA_ANO_N+3=9.7; MAX_RF_ESCENARIOS=14.2; Min_RF_ESCENARIOS=-3.1; NABVI_ANO_N=45000; "
        "NABVI_ESTIMADA_ANO3=80000; PROB_MAX_DEFAULT=10; PROB_DEFAULT=2.5; AC_FINANCIERO_VENDER=15000; "
        "NABVI_PROB_MAX_DEFAULT=5000; PROB_MAX_QUIEBRA=10; NPA_ANO_N=400000; lim_obli_red_capital=150000; "
        "PROB_RED_CAPITAL=1.2; PROB_MAX_RED_CAPITAL=5; PROB_QUIEBRA=0.3; NPA_ESTIMADA_ANO1=430000; "
        "NPA_ESTIMADA_ANO2=455000; NPA_ESTIMADA_ANO3=480000; OBJETIVO_FIJADO_INCN_ANO1=1; "
        "OBJETIVO_FIJADO_INCN_ANO2=1; OBJETIVO_FIJADO_INCN_ANO3=1; OBJETIVO_FIJADO_BAII_ANO1=1; "
        "OBJETIVO_FIJADO_BAII_ANO2=1; OBJETIVO_FIJADO_BAII_ANO3=1; OBJETIVO_FIJADO_BN_ANO1=1; "
        "OBJETIVO_FIJADO_BN_ANO2=1; OBJETIVO_FIJADO_BN_ANO3=1; OBJETIVO_FIJADO_NABVI_ANO3=1"));
}

// A value of a run's input: 0 when the run does not set it, as the store
// holds it.
double dato(const Escenario &e, const char *nombre)
{
    // Returns the first entry that matches, while the fixture writes the entries in list order. A
    // scenario checked against the claims should therefore hold a name once, as the variations do.
    const QString n = u'@' + QLatin1String(nombre) + u'@';
    for (const auto &[clave, valor] : e.valores) {
        if (clave.compare(n, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return 0;
}

// What the sentence of a block claims of the figures it rests on: the block
// may stand only in a run whose variables say so.
struct Afirmacion
{
    // Several claims may share a key and each is tested by itself, so all of them must hold. Block
    // (3, 133), for example, needs a lower return, a fall that starts from no loss and does not
    // end in one, and equity that has grown.
    Clave clave;
    // Only the pointer is kept, so it has to be a text that outlives the list; string literals do.
    const char *dice;
    // Called long after afirmaciones() has returned, so what it captures must be captured by
    // value. It states a necessary condition only: that a block is missing where its claim would
    // hold is not reported.
    std::function<bool(const Escenario &)> cierta;
};

// Gathers the claims in layers: single blocks first, then the direction of a comparison, then the
// sign rules for losses and profits, and last the year-by-year paragraphs. A key named in more
// than one layer has to satisfy them all, so one layer can leave out what another already demands.
QList<Afirmacion> afirmaciones()
{
    using E = const Escenario &;
    QList<Afirmacion> a {
        { { 3, 131 },
          "a return of N+3 above N's, a real one",
          [](E e) {
              // A nil return beside a result that is not nil is kept out even where it is
              // numerically higher: from -2 to 0 with a result of 3 the claim fails, and the
              // paragraph that fits is (3, 139).
              return dato(e, "RF_ESTIMADA_ANO_N+3") > dato(e, "RF_ANO_N")
                  && !(dato(e, "RF_ESTIMADA_ANO_N+3") == 0 && dato(e, "BN_ESTIMADA_ANO_N+3") != 0);
          } },
        { { 3, 139 },
          "a nil return of N+3 beside a result that is not nil",
          [](E e) {
              return dato(e, "RF_ESTIMADA_ANO_N+3") == 0 && dato(e, "BN_ESTIMADA_ANO_N+3") != 0;
          } },
        { { 3, 134 },
          "no scenario with a positive return",
          [](E e) {
              return dato(e, "MAX_RF_ESCENARIOS") <= 0;
          } },
        { { 3, 135 },
          "no scenario with a negative return",
          [](E e) {
              // Holds at a lowest return of 0 as well, where (3, 138) holds too; at 3 only this
              // one does.
              return dato(e, "Min_RF_ESCENARIOS") >= 0;
          } },
        { { 3, 138 },
          "the lowest return is nil",
          [](E e) {
              return dato(e, "Min_RF_ESCENARIOS") == 0;
          } },
        { { 3, 136 },
          "returns of both signs",
          [](E e) {
              return dato(e, "MAX_RF_ESCENARIOS") > 0 && dato(e, "Min_RF_ESCENARIOS") < 0;
          } },
        { { 2, 4 },
          "cash of N+3 positive and below N",
          [](E e) {
              // Together with (2, 5) and (2, 6) this splits all cases without overlap: 3 after 9
              // belongs here, 9 after 9 to (2, 5), and 0 to (2, 6) whatever year N held.
              return dato(e, "NABVI_ESTIMADA_ANO3") > 0
                  && dato(e, "NABVI_ESTIMADA_ANO3") < dato(e, "NABVI_ANO_N");
          } },
        { { 2, 6 },
          "cash of N+3 not positive",
          [](E e) {
              return dato(e, "NABVI_ESTIMADA_ANO3") <= 0;
          } },
        { { 2, 25 },
          "a treasury target for N+3",
          [](E e) {
              return dato(e, "OBJETIVO_FIJADO_NABVI_ANO3") != 0;
          } },
        { { 2, 26 },
          "no treasury target for N+3",
          [](E e) {
              return dato(e, "OBJETIVO_FIJADO_NABVI_ANO3") == 0;
          } },
        { { 0, 1 },
          "net profit of N+3 positive, not below N",
          [](E e) {
              // An unchanged profit counts as "not below", so 3 after 3 belongs here and not to
              // (0, 2), while a result of exactly 0 counts as no profit and belongs to (0, 3).
              return dato(e, "BN_ESTIMADA_ANO_N+3") > 0
                  && dato(e, "BN_ESTIMADA_ANO_N+3") >= dato(e, "BN_ANO_N");
          } },
        { { 0, 2 },
          "net profit of N+3 positive, below N",
          [](E e) {
              return dato(e, "BN_ESTIMADA_ANO_N+3") > 0
                  && dato(e, "BN_ESTIMADA_ANO_N+3") < dato(e, "BN_ANO_N");
          } },
        { { 0, 3 },
          "no profit in N+3",
          [](E e) {
              return dato(e, "BN_ESTIMADA_ANO_N+3") <= 0;
          } },
        { { 0, 4 },
          "no scenario defaults",
          [](E e) {
              return dato(e, "PROB_DEFAULT") == 0;
          } },
        { { 0, 5 },
          "default within its accepted maximum",
          [](E e) {
              // A probability equal to its maximum is still within it: 20 against 20 holds here,
              // 30 against 20 belongs to (0, 6), and 0 to (0, 4).
              return dato(e, "PROB_DEFAULT") > 0 && dato(e, "PROB_DEFAULT") <= dato(e, "PROB_MAX_DEFAULT");
          } },
        { { 0, 6 },
          "default above its accepted maximum",
          [](E e) {
              return dato(e, "PROB_DEFAULT") > dato(e, "PROB_MAX_DEFAULT");
          } },
        { { 0, 7 },
          "cash of N+3 positive",
          [](E e) {
              return dato(e, "NABVI_ESTIMADA_ANO3") > 0;
          } },
        { { 0, 8 },
          "cash of N+3 not positive",
          [](E e) {
              return dato(e, "NABVI_ESTIMADA_ANO3") <= 0;
          } },
        { { 0, 9 },
          "equity of N+3 not positive",
          [](E e) {
              // Equity that is nil or negative decides the case alone; the bankruptcy
              // probabilities are compared only in the two claims for positive equity.
              return dato(e, "NPA_ESTIMADA_ANO3") <= 0;
          } },
        { { 0, 10 },
          "equity positive, bankruptcy within its maximum",
          [](E e) {
              // The maximum itself is still accepted: 20 against 20 belongs here, 30 against 20 to
              // (0, 11).
              return dato(e, "NPA_ESTIMADA_ANO3") > 0
                  && dato(e, "PROB_QUIEBRA") <= dato(e, "PROB_MAX_QUIEBRA");
          } },
        { { 0, 11 },
          "equity positive, bankruptcy above its maximum",
          [](E e) {
              return dato(e, "NPA_ESTIMADA_ANO3") > 0
                  && dato(e, "PROB_QUIEBRA") > dato(e, "PROB_MAX_QUIEBRA");
          } },
    };
    // A figure against another: up, unchanged or down, one paragraph each.
    struct Sentido
    {
        const char *a;
        const char *b;
        qint32 grupo;
        // Ordered up, unchanged, down, to match `palabras` and the index o in the loop below. The
        // keys need not ascend: the plan's expenses list 172, 171, 170.
        std::array<qint32, 3> epigrafes;
    };
    // "Up" is meant numerically, which matters for the expenses, held as negative amounts in the
    // sample reports: from -1100000 to -1225000 is down, which leaves 165 and 166. The expenses
    // pair stands twice because its keys are split again by the operating result, in the claims on
    // 161 to 166 further down.
    static const Sentido comparaciones[] = {
        { "INCN_ESTIMADA_ANO_N+3", "INCN_ANO_N", 3, { 2, 3, 4 } },
        { "BAII_ESTIMADA_ANO_N+3", "BAII_ANO_N", 3, { 61, 62, 63 } },
        { "RTO_FINAN_ESTIMADO_ANO_N+3", "RTO_FINAN_ANO_N", 3, { 92, 93, 94 } },
        { "BN_ESTIMADA_ANO_N+3", "BN_ANO_N", 3, { 100, 101, 102 } },
        { "RF_ESTIMADA_ANO_N+3", "RF_ANO_N", 3, { 131, 132, 133 } },
        { "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3", "GASTOS_EXPLOTACION_ANO_N", 3, { 161, 163, 165 } },
        { "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3", "GASTOS_EXPLOTACION_ANO_N", 3, { 162, 164, 166 } },
        { "INCN_ESTIMADA_ANO_N+3_inversion", "INCN_ESTIMADA_ANO_N+3", 3, { 167, 168, 169 } },
        { "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3_inversion",
          "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3",
          3,
          { 172, 171, 170 } },
        { "BAII_ESTIMADA_ANO_N+3_inversion", "BAII_ESTIMADA_ANO_N+3", 3, { 173, 174, 175 } },
        { "RTO_FINAN_ESTIMADO_ANO_N+3_inversion", "RTO_FINAN_ESTIMADO_ANO_N+3", 3, { 176, 177, 178 } },
        { "BN_ESTIMADA_ANO_N+3_inversion", "BN_ESTIMADA_ANO_N+3", 3, { 179, 180, 181 } },
        { "RF_ESTIMADA_ANO_N+3_inversion", "RF_ESTIMADA_ANO_N+3", 3, { 182, 183, 184 } },
        { "NPA_ESTIMADA_ANO3_inversion", "NPA_ESTIMADA_ANO3", 2, { 22, 23, 24 } },
    };
    static const char *const palabras[3] = { "up", "unchanged", "down" };
    for (const Sentido &d : comparaciones) {
        for (int o = 0; o < 3; ++o) {
            // The row and the direction are copied into the closure, since both loop variables are
            // gone when the claim is called.
            a << Afirmacion { { d.grupo, d.epigrafes[size_t(o)] }, palabras[o], [d, o](E e) {
                                 const double x = dato(e, d.a);
                                 const double y = dato(e, d.b);
                                 // Exact comparison of doubles is fine here, because the
                                 // variations pick both figures from the same list of whole
                                 // numbers.
                                 return o == 0 ? x > y : o == 1 ? x == y : x < y;
                             } };
        }
    }
    // A result that rises is told as a rise only when it is no loss, one
    // that falls as a fall only when it was no loss, and neither when it
    // changes sign; a loss that narrows, a loss that deepens, a profit that
    // becomes a loss and a loss that becomes a profit have their own
    // paragraphs, which say so.
    struct CambioDeSigno
    {
        // The two trend fields are single keys. The four after them are the keys of year 1, with
        // years 2 and 3 following directly: 255 stands for 255, 256 and 257.
        qint32 tendenciaAPerdida;
        qint32 tendenciaABeneficio;
        qint32 aPerdidaConObjetivo;
        qint32 aPerdidaSinObjetivo;
        qint32 aBeneficioConObjetivo;
        qint32 aBeneficioSinObjetivo;
    };
    struct Perdida
    {
        // The fields hold first keys from which the loop counts on. `tendencia` is the rise and
        // `tendencia` + 2 the fall; a year's `conObjetivo` starts nine keys, three per direction,
        // and its `sinObjetivo` starts three, one per direction. The other keys with a target or
        // without one count on by year.
        const char *raiz;
        qint32 tendencia;
        qint32 tendenciaPerdida;
        std::array<qint32, 3> conObjetivo;
        std::array<qint32, 3> sinObjetivo;
        qint32 perdidaConObjetivo;
        qint32 perdidaSinObjetivo;
        qint32 tendenciaPerdidaMayor;
        qint32 perdidaMayorConObjetivo;
        qint32 perdidaMayorSinObjetivo;
    };
    // The yearly keys here are repeated in `anuales` further down and the trend keys in
    // `comparaciones`; they have to be changed together, or the claims on one block contradict
    // each other.
    static const Perdida perdidas[] = {
        { "BAII", 61, 232, { 64, 73, 82 }, { 194, 197, 200 }, 220, 226, 239, 241, 244 },
        { "BN", 100, 233, { 103, 112, 121 }, { 203, 206, 209 }, 223, 229, 240, 247, 250 },
    };
    // A profit that becomes a loss and a loss that becomes a profit, for
    // each result of `perdidas`.
    static const CambioDeSigno cambios[] = {
        { 279, 280, 255, 258, 261, 264 },
        { 281, 282, 267, 270, 273, 276 },
    };
    // x below y, y a loss: the loss deepens.
    const auto perdidaMayor = [](double x, double y) {
        // The figure before must be a real loss: from -2 to -7 is deeper, while from 0 to -2
        // counts as a profit or nil that turned into a loss.
        return x < y && y < 0;
    };
    // From y to x a profit (or nil) becomes a loss, or a loss a profit.
    using Cambio = bool (*)(double, double);
    // Kept as function pointers so that aPerdida and aBeneficio have one type and can share a
    // column of the tuple list further down.
    const Cambio aPerdida = [](double x, double y) {
        return y >= 0 && x < 0;
    };
    const Cambio aBeneficio = [](double x, double y) {
        // Strict on both sides, so a loss that ends at exactly 0 is no change of sign: from -2 to
        // 0 stays an ordinary rise, from -2 to 3 does not.
        return y < 0 && x > 0;
    };
    // k picks the same result from both tables, so `perdidas` and `cambios` must keep their rows
    // in the same order.
    for (std::size_t k = 0; k < std::size(perdidas); ++k) {
        const Perdida &p = perdidas[k];
        const CambioDeSigno &cambio = cambios[k];
        const QByteArray raiz(p.raiz);
        // The names are built as byte arrays because dato() takes a character pointer, and the
        // closures hold copies of them, so the pointer is still valid when a claim is called.
        const QByteArray tres = QByteArray(raiz + "_ESTIMADA_ANO_N+3");
        const QByteArray n = QByteArray(raiz + "_ANO_N");
        // That the figure rises is already demanded by `comparaciones`; this adds the sign. From
        // -7 to 0 and from 3 to 9 pass, from -7 to -2 fails as still a loss, and from -2 to 3
        // fails as a change of sign.
        a << Afirmacion { { 3, p.tendencia },
                          "a rise to a figure that is no loss, not out of a loss",
                          [tres, n, aBeneficio](E e) {
                              return dato(e, tres.constData()) >= 0
                                  && !aBeneficio(dato(e, tres.constData()), dato(e, n.constData()));
                          } };
        // A figure below 0 and above the earlier one means that both are losses, as from -7 to -2,
        // so the earlier sign needs no test.
        a << Afirmacion { { 3, p.tendenciaPerdida }, "a loss of N+3 smaller than N's", [tres, n](E e) {
                             return dato(e, tres.constData()) < 0
                                 && dato(e, tres.constData()) > dato(e, n.constData());
                         } };
        // From 9 to 3 passes; from 3 to -2 fails, because that fall belongs to
        // `tendenciaAPerdida`.
        a << Afirmacion { { 3, p.tendencia + 2 },
                          "a fall from a figure that is no loss, not into a loss",
                          [tres, n, aPerdida](E e) {
                              return dato(e, n.constData()) >= 0
                                  && !aPerdida(dato(e, tres.constData()), dato(e, n.constData()));
                          } };
        a << Afirmacion { { 3, cambio.tendenciaAPerdida },
                          "a profit or nil of N, a loss of N+3",
                          [tres, n, aPerdida](E e) {
                              return aPerdida(dato(e, tres.constData()), dato(e, n.constData()));
                          } };
        a << Afirmacion { { 3, cambio.tendenciaABeneficio },
                          "a loss of N, a profit of N+3",
                          [tres, n, aBeneficio](E e) {
                              return aBeneficio(dato(e, tres.constData()), dato(e, n.constData()));
                          } };
        a << Afirmacion { { 3, p.tendenciaPerdidaMayor },
                          "a loss of N+3 larger than N's",
                          [tres, n, perdidaMayor](E e) {
                              return perdidaMayor(dato(e, tres.constData()), dato(e, n.constData()));
                          } };
        for (int j = 1; j <= 3; ++j) {
            const QByteArray actual = QByteArray(raiz + "_ESTIMADA_ANO_N+" + QByteArray::number(j));
            // As in variaciones(), year 1 is compared with year N and the later years with the
            // projection of the year before.
            const QByteArray anterior = j == 1
                ? QByteArray(raiz + "_ANO_N")
                : QByteArray(raiz + "_ESTIMADA_ANO_N+" + QByteArray::number(j - 1));
            const QByteArray objetivo
                = QByteArray("OBJETIVO_FIJADO_" + raiz + "_ANO" + QByteArray::number(j));
            // Tests the sign only. The direction and the target of these same keys are claimed in
            // the loop over `anuales`.
            const auto noPerdida = [actual, anterior, aBeneficio](E e) {
                return dato(e, actual.constData()) >= 0
                    && !aBeneficio(dato(e, actual.constData()), dato(e, anterior.constData()));
            };
            a << Afirmacion { { 3, p.sinObjetivo[size_t(j - 1)] },
                              "a rise to no loss, not out of a loss",
                              noPerdida };
            // The three keys for a rise with a target share one claim; b only walks over them, and
            // nothing here tells them apart.
            for (int b = 0; b < 3; ++b)
                a << Afirmacion { { 3, p.conObjetivo[size_t(j - 1)] + b },
                                  "a rise to no loss, not out of a loss",
                                  noPerdida };
            // Both years are losses when this holds, since the earlier figure lies below one that
            // is itself negative.
            const auto perdidaMenor = [actual, anterior](E e) {
                const double x = dato(e, actual.constData());
                return x < 0 && x > dato(e, anterior.constData());
            };
            // The base key is year 1's, so for BAII the years 1 to 3 give 220, 221 and 222.
            a << Afirmacion { { 3, p.perdidaConObjetivo + j - 1 },
                              "a smaller loss, a target set",
                              [perdidaMenor, objetivo](E e) {
                                  return perdidaMenor(e) && dato(e, objetivo.constData()) != 0;
                              } };
            a << Afirmacion { { 3, p.perdidaSinObjetivo + j - 1 },
                              "a smaller loss, no target",
                              [perdidaMenor, objetivo](E e) {
                                  return perdidaMenor(e) && dato(e, objetivo.constData()) == 0;
                              } };
            const auto mayor = [actual, anterior, perdidaMayor](E e) {
                return perdidaMayor(dato(e, actual.constData()), dato(e, anterior.constData()));
            };
            const auto desdeNoPerdida = [actual, anterior, aPerdida](E e) {
                return dato(e, anterior.constData()) >= 0
                    && !aPerdida(dato(e, actual.constData()), dato(e, anterior.constData()));
            };
            // The offset 2 is the fall among the three keys without a target; with a target, where
            // each direction has three keys, the same fall starts at offset 6.
            a << Afirmacion { { 3, p.sinObjetivo[size_t(j - 1)] + 2 },
                              "a fall from no loss, not into a loss",
                              desdeNoPerdida };
            for (int b = 0; b < 3; ++b)
                a << Afirmacion { { 3, p.conObjetivo[size_t(j - 1)] + 6 + b },
                                  "a fall from no loss, not into a loss",
                                  desdeNoPerdida };
            // A change of sign, with the year's target or without it.
            for (const auto &[epigrafe, cambia, conObjetivo, dice] :
                 { std::tuple { cambio.aPerdidaConObjetivo, aPerdida, true,
                                "a profit turned into a loss, a target set" },
                   { cambio.aPerdidaSinObjetivo, aPerdida, false, "a profit turned into a loss, no target" },
                   { cambio.aBeneficioConObjetivo, aBeneficio, true,
                     "a loss turned into a profit, a target set" },
                   { cambio.aBeneficioSinObjetivo, aBeneficio, false,
                     "a loss turned into a profit, no target" } }) {
                // Each base key covers three years: BAII turned into a loss with a target set is
                // 255 in year 1 and 257 in year 3.
                a << Afirmacion { { 3, epigrafe + j - 1 },
                                  dice,
                                  [actual, anterior, objetivo, cambia, conObjetivo](E e) {
                                      // The last comparison asks for a set target or for none,
                                      // depending on the row, so one closure serves both variants.
                                      return cambia(dato(e, actual.constData()),
                                                    dato(e, anterior.constData()))
                                          && (dato(e, objetivo.constData()) != 0) == conObjetivo;
                                  } };
            }
            a << Afirmacion { { 3, p.perdidaMayorConObjetivo + j - 1 },
                              "a larger loss, a target set",
                              [mayor, objetivo](E e) {
                                  return mayor(e) && dato(e, objetivo.constData()) != 0;
                              } };
            a << Afirmacion { { 3, p.perdidaMayorSinObjetivo + j - 1 },
                              "a larger loss, no target",
                              [mayor, objetivo](E e) {
                                  return mayor(e) && dato(e, objetivo.constData()) == 0;
                              } };
        }
    }
    // The plan's result against the plain projection's, and the financial
    // result and the return of N+3 against N's and the plan's against the
    // plain projection's: a rise only when no loss (no negative figure), a
    // fall only from no loss, neither for a change of sign.
    for (const auto &[actual, anterior, sube, perdida, baja, ahonda, cambiaAPerdida, cambiaABeneficio] :
         { std::tuple { "BAII_ESTIMADA_ANO_N+3_inversion", "BAII_ESTIMADA_ANO_N+3", 173, 235, 175, 253, 283,
                        284 },
           { "BN_ESTIMADA_ANO_N+3_inversion", "BN_ESTIMADA_ANO_N+3", 179, 236, 181, 254, 285, 286 },
           { "RTO_FINAN_ESTIMADO_ANO_N+3", "RTO_FINAN_ANO_N", 92, 287, 94, 288, 289, 290 },
           { "RTO_FINAN_ESTIMADO_ANO_N+3_inversion", "RTO_FINAN_ESTIMADO_ANO_N+3", 176, 291, 178, 292, 293,
             294 },
           { "RF_ESTIMADA_ANO_N+3", "RF_ANO_N", 131, 295, 133, 296, 297, 298 },
           { "RF_ESTIMADA_ANO_N+3_inversion", "RF_ESTIMADA_ANO_N+3", 182, 299, 184, 300, 301, 302 } }) {
        // `con` is the figure a paragraph speaks of and `sin` the one it is measured against: the
        // plan's against the plain projection's in the "_inversion" rows, N+3 against N in the
        // other two.
        const char *const con = actual;
        const char *const sin = anterior;
        // Only the sign is checked, since the direction of these keys comes from `comparaciones`.
        a << Afirmacion { { 3, sube }, "a rise to no loss, not out of a loss", [con, sin, aBeneficio](E e) {
                             return dato(e, con) >= 0 && !aBeneficio(dato(e, con), dato(e, sin));
                         } };
        a << Afirmacion { { 3, cambiaAPerdida },
                          "a profit or nil turned into a loss",
                          [con, sin, aPerdida](E e) {
                              return aPerdida(dato(e, con), dato(e, sin));
                          } };
        a << Afirmacion { { 3, cambiaABeneficio },
                          "a loss turned into a profit",
                          [con, sin, aBeneficio](E e) {
                              return aBeneficio(dato(e, con), dato(e, sin));
                          } };
        // In the nominal report the financial result goes from -12000 to -9000: higher but still
        // negative, so of its paragraphs this claim allows 287 while 92 stays excluded.
        a << Afirmacion { { 3, perdida }, "a loss that narrows", [con, sin](E e) {
                             return dato(e, con) < 0 && dato(e, con) > dato(e, sin);
                         } };
        a << Afirmacion { { 3, baja }, "a fall from no loss, not into a loss", [con, sin, aPerdida](E e) {
                             return dato(e, sin) >= 0 && !aPerdida(dato(e, con), dato(e, sin));
                         } };
        // Unlike the rise and fall keys, this one is not in `comparaciones`, so perdidaMayor has
        // to test the direction as well. The financed investment gives an example: -14000 against
        // -9000 fits 292.
        a << Afirmacion { { 3, ahonda }, "a loss that deepens", [con, sin, perdidaMayor](E e) {
                             return perdidaMayor(dato(e, con), dato(e, sin));
                         } };
    }
    // A lower return blamed on more own funds only where equity grows.
    a << Afirmacion { { 3, 133 }, "equity of N+3 above N's", [](E e) {
                         return dato(e, "NPA_ESTIMADA_ANO3") > dato(e, "NPA_ANO_N");
                     } };
    // Key 234 has no row in `comparaciones`, so the fall itself is claimed here and its sign in
    // the claim that follows. Unchanged equity counts as not grown.
    a << Afirmacion { { 3, 234 }, "a lower return, equity not above N's", [](E e) {
                         return dato(e, "RF_ESTIMADA_ANO_N+3") < dato(e, "RF_ANO_N")
                             && dato(e, "NPA_ESTIMADA_ANO3") <= dato(e, "NPA_ANO_N");
                     } };
    a << Afirmacion { { 3, 234 }, "a fall of the return from no loss, not into a loss", [aPerdida](E e) {
                         const double x = dato(e, "RF_ESTIMADA_ANO_N+3");
                         const double y = dato(e, "RF_ANO_N");
                         return y >= 0 && !aPerdida(x, y);
                     } };
    // The expenses paragraphs say whether the operating result goes up.
    for (const qint32 e : { 161, 163, 165 })
        a << Afirmacion { { 3, e }, "operating result up", [](E x) {
                             return dato(x, "BAII_ESTIMADA_ANO_N+3") > dato(x, "BAII_ANO_N");
                         } };
    // An unchanged operating result counts as "not up", so for each direction of the expenses
    // exactly one of the two keys can hold.
    for (const qint32 e : { 162, 164, 166 })
        a << Afirmacion { { 3, e }, "operating result not up", [](E x) {
                             return dato(x, "BAII_ESTIMADA_ANO_N+3") <= dato(x, "BAII_ANO_N");
                         } };
    a << Afirmacion { { 2, 5 }, "cash of N+3 positive, not below N", [](E e) {
                         return dato(e, "NABVI_ESTIMADA_ANO3") > 0
                             && dato(e, "NABVI_ESTIMADA_ANO3") >= dato(e, "NABVI_ANO_N");
                     } };
    a << Afirmacion { { 2, 18 }, "cash of N negative", [](E e) {
                         return dato(e, "NABVI_ANO_N") < 0;
                     } };
    // Equity of exactly 0 goes to (2, 15) whatever year N held, and equity that is positive but
    // unchanged goes to (2, 14), so the three claims never overlap.
    a << Afirmacion { { 2, 13 }, "equity of N+3 positive, above N", [](E e) {
                         return dato(e, "NPA_ESTIMADA_ANO3") > 0
                             && dato(e, "NPA_ESTIMADA_ANO3") > dato(e, "NPA_ANO_N");
                     } };
    a << Afirmacion { { 2, 14 }, "equity of N+3 positive, not above N", [](E e) {
                         return dato(e, "NPA_ESTIMADA_ANO3") > 0
                             && dato(e, "NPA_ESTIMADA_ANO3") <= dato(e, "NPA_ANO_N");
                     } };
    a << Afirmacion { { 2, 15 }, "equity of N+3 not positive", [](E e) {
                         return dato(e, "NPA_ESTIMADA_ANO3") <= 0;
                     } };

    // Some target set, or none.
    const auto algunObjetivo = [](E e) {
        // Seven figures over three years make 21 names. The ones a scenario does not set read as 0
        // and so count as no target.
        for (const char *raiz : { "INCN", "GASTOS_EXPLOTACION", "BAII", "RTO_FINAN", "BN", "RF", "NABVI" }) {
            for (int j = 1; j <= 3; ++j) {
                const QByteArray n = QByteArray("OBJETIVO_FIJADO_") + raiz + "_ANO" + QByteArray::number(j);
                if (dato(e, n.constData()) != 0)
                    return true;
            }
        }
        return false;
    };
    // The financial-result minimum of each year that sets one.
    for (int j = 1; j <= 3; ++j) {
        const QByteArray n = QByteArray("OBJETIVO_FIJADO_RTO_FINAN_ANO") + QByteArray::number(j);
        // The three keys are 217, 218 and 219. Each year is claimed on its own, so a target in one
        // year does not justify the paragraph of another.
        a << Afirmacion { { 3, 216 + j }, "financial-result target set", [n](E e) {
                             return dato(e, n.constData()) != 0;
                         } };
    }
    a << Afirmacion { { 0, 12 }, "some target set", algunObjetivo };
    a << Afirmacion { { 0, 13 }, "no target set", [algunObjetivo](E e) {
                         return !algunObjetivo(e);
                     } };

    // The year-by-year paragraphs: the direction against the year before,
    // and a probability only for a target that is set.
    struct Anual
    {
        // A result's signs are left to the loss claims above; INCN has none there, so direction
        // and target are all that is asked of its paragraphs.
        const char *raiz;
        // The first of nine keys for each year, three per direction. For INCN in year 1 these are
        // 5 to 7 up, 8 to 10 unchanged and 11 to 13 down, and year 2 starts at 14.
        std::array<qint32, 3> conObjetivo;
        std::array<qint32, 3> sinObjetivo;
    };
    static const Anual anuales[] = {
        { "INCN", { 5, 14, 23 }, { 185, 188, 191 } },
        { "BAII", { 64, 73, 82 }, { 194, 197, 200 } },
        { "BN", { 103, 112, 121 }, { 203, 206, 209 } },
    };
    for (const Anual &r : anuales) {
        for (int j = 1; j <= 3; ++j) {
            const QByteArray raiz(r.raiz);
            const QByteArray actual = QByteArray(raiz + "_ESTIMADA_ANO_N+" + QByteArray::number(j));
            const QByteArray anterior = j == 1
                ? QByteArray(raiz + "_ANO_N")
                : QByteArray(raiz + "_ESTIMADA_ANO_N+" + QByteArray::number(j - 1));
            const QByteArray objetivo
                = QByteArray("OBJETIVO_FIJADO_") + raiz + "_ANO" + QByteArray::number(j);
            static const char *const sentidos[3] = { "up", "unchanged", "down" };
            for (int o = 0; o < 3; ++o) {
                // Captures the names and the direction by copy and is itself copied into each
                // claim below, so every claim carries what it needs.
                const auto sentido = [actual, anterior, o](E e) {
                    const double x = dato(e, actual.constData());
                    const double y = dato(e, anterior.constData());
                    return o == 0 ? x > y : o == 1 ? x == y : x < y;
                };
                // One key per direction without a target: INCN going down in year 2 is 188 + 2 =
                // 190.
                a << Afirmacion { { 3, r.sinObjetivo[size_t(j - 1)] + o },
                                  sentidos[o],
                                  [sentido, objetivo](E e) {
                                      return sentido(e) && dato(e, objetivo.constData()) == 0;
                                  } };
                // With a target the offset is 3 * o + b, so INCN going down in year 2 covers 14 +
                // 6 to 14 + 8, that is 20 to 22.
                for (int b = 0; b < 3; ++b)
                    a << Afirmacion { { 3, r.conObjetivo[size_t(j - 1)] + 3 * o + b },
                                      "a target set",
                                      [sentido, objetivo](E e) {
                                          return sentido(e) && dato(e, objetivo.constData()) != 0;
                                      } };
            }
        }
    }
    return a;
}

} // namespace

// Drives all variations once in initTestCase and keeps what they gave; most of the tests then only
// examine those collected results or the shipped files, and secuenciasDeReferencia makes runs of
// its own. Qt Test runs none of the tests when initTestCase fails, so they may rely on the members
// being filled.
class TestClavesInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void clavesDelManifiesto();
    void apaisadoExplicito();
    void codigosAlcanzables();
    void ficherosDeBloques();
    void imagenesUnaVezPorInforme();
    void frasesFielesALasCifras();
    void secuenciasDeReferencia_data();
    void secuenciasDeReferencia();

private:
    reglastest::ReglasFixture m_f;
    QList<Registro> m_manifiesto;
    // Holds what the rules appended and nothing more; the opening block (0, -2) is not among these
    // keys and is added where a test needs it.
    QSet<Clave> m_alcanzadas;
    // The data-check numbers listed in any run, without which run raised them.
    QSet<int> m_codigos;
    // Every distinct sequence, with the opening block in front as the road
    // appends it.
    QHash<QString, QList<Clave>> m_secuencias;
    int m_corridas = 0;
    QList<Afirmacion> m_afirmaciones;
    // Blocks appended in a run whose variables contradict their sentence.
    QStringList m_falsas;
};

void TestClavesInforme::initTestCase()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    // Has to succeed before the first run: it creates the table of chosen analyses and the
    // calculation object that ejecutar() writes the plan settings into.
    QVERIFY2(m_f.preparar(std::move(t), &why), qPrintable(why));
    m_manifiesto = clavestest::manifiesto(carpetaInforme(), &why);
    QVERIFY2(!m_manifiesto.isEmpty(), qPrintable(why));

    // Filled before the loop because each run is checked against the claims as it happens; the
    // scenarios themselves are not kept.
    m_afirmaciones = afirmaciones();
    // Keeps the first failure for after the loop. A QVERIFY2 inside the lambda would only return
    // from the lambda, and the remaining runs would go on.
    QString fallo;
    for (const Variacion &v : variaciones()) {
        recorrer(v, [&](const Escenario &e) {
            const Resultado r = m_f.ejecutar(e);
            ++m_corridas;
            // Any message counts as a failure, since the rules are expected to show none for these
            // inputs.
            if (fallo.isEmpty() && (!r.error.isEmpty() || !r.mensajes.isEmpty()))
                fallo = r.error + r.mensajes.join(u'\n');
            for (const Clave &c : r.claves)
                m_alcanzadas.insert(c);
            for (const Afirmacion &af : std::as_const(m_afirmaciones)) {
                // Stops collecting after ten entries to keep the report readable; the size is
                // tested first, so the claims are not even evaluated from then on.
                if (m_falsas.size() < 10 && r.claves.contains(af.clave) && !af.cierta(e))
                    m_falsas << reglastest::texto({ af.clave }) + QStringLiteral(" says ")
                            + QLatin1String(af.dice) + QStringLiteral(", not so in: ")
                            + reglastest::texto(r.claves);
            }
            for (int c : r.codigos)
                m_codigos.insert(c);
            // The opening block goes in front because its HTML takes part in the picture count,
            // although the rules do not append it.
            QList<Clave> secuencia { Clave { 0, -2 } };
            secuencia << r.claves;
            // Keyed by the text of the sequence, so the many runs that append the same blocks
            // leave a single entry and the picture test goes through each distinct report once.
            m_secuencias.insert(reglastest::texto(r.claves), secuencia);
        });
    }
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    qInfo("%d runs, %lld distinct key sequences", m_corridas, qlonglong(m_secuencias.size()));
}

// The keys the rules reach, with the opening block that the road appends,
// are exactly the shipped blocks, each once.
void TestClavesInforme::clavesDelManifiesto()
{
    QSet<Clave> enviadas;
    for (const Registro &r : std::as_const(m_manifiesto)) {
        // Checked while the set is built, because a set would silently absorb a key that is listed
        // twice.
        QVERIFY2(!enviadas.contains(r.clave),
                 qPrintable(QStringLiteral("twice: ") + reglastest::texto({ r.clave })));
        enviadas.insert(r.clave);
    }
    // Adding or removing a shipped block means changing this number too, along with the variation
    // or rule that reaches it.
    QCOMPARE(m_manifiesto.size(), 324);

    // Works on a copy, since frasesFielesALasCifras needs the keys exactly as the runs left them.
    QSet<Clave> alcanzadas = m_alcanzadas;
    alcanzadas.insert(Clave { 0, -2 });
    QList<Clave> sinBloque = (alcanzadas - enviadas).values();
    QList<Clave> inalcanzables = (enviadas - alcanzadas).values();
    // A QSet has no stable order; sorting makes a failure print the same list each time.
    std::sort(sinBloque.begin(), sinBloque.end());
    std::sort(inalcanzables.begin(), inalcanzables.end());
    // The two differences are reported apart because they point to different causes: here a rule
    // appends a key without a block, below a block is never chosen by the inputs tried.
    QVERIFY2(sinBloque.isEmpty(),
             qPrintable(QStringLiteral("appended, not shipped: ") + reglastest::texto(sinBloque)));
    QVERIFY2(inalcanzables.isEmpty(),
             qPrintable(QStringLiteral("shipped, never appended: ") + reglastest::texto(inalcanzables)));
}

void TestClavesInforme::apaisadoExplicito()
{
    // The flag is compared as text, so an entry that leaves it empty or writes it any other way,
    // such as "1", fails instead of passing for false.
    for (const Registro &r : std::as_const(m_manifiesto))
        QVERIFY2(
            r.apaisado == u"true" || r.apaisado == u"false",
            qPrintable(reglastest::texto({ r.clave }) + QStringLiteral(": apaisado '") + r.apaisado + u'\''));
}

// Every data-check code of halvex's catalogue can be raised, and no other.
void TestClavesInforme::codigosAlcanzables()
{
    QList<int> codigos = m_codigos.values();
    std::sort(codigos.begin(), codigos.end());
    // An exact comparison: a code that no run raised fails it, and so does one outside the list,
    // such as 7 or 10.
    QCOMPARE(codigos, QList<int>({ 1, 2, 3, 4, 5, 6, 8, 9, 11 }));
}

void TestClavesInforme::ficherosDeBloques()
{
    if (!hayTextos())
        QSKIP("the block texts (informe/bloques/*.html) are not there yet");
    const QDir carpeta(carpetaInforme());
    for (const Registro &r : std::as_const(m_manifiesto)) {
        const QString clave = reglastest::texto({ r.clave });
        // An entry without a file name would otherwise resolve to the folder itself, so it is
        // reported by its key first.
        QVERIFY2(!r.analisis.isEmpty(), qPrintable(clave + QStringLiteral(": no file")));
        QFile f(carpeta.filePath(r.analisis));
        QVERIFY2(f.open(QIODevice::ReadOnly),
                 qPrintable(clave + QStringLiteral(": cannot read ") + f.fileName()));
        // A file of nothing but white space counts as empty.
        QVERIFY2(!QString::fromUtf8(f.readAll()).trimmed().isEmpty(),
                 qPrintable(clave + QStringLiteral(": empty ") + f.fileName()));
    }
}

// Each picture stands in at most one block of a report, and in exactly one
// when its section is in it.
void TestClavesInforme::imagenesUnaVezPorInforme()
{
    if (!hayTextos())
        QSKIP("the block texts (informe/bloques/*.html) are not there yet");
    const QDir carpeta(carpetaInforme());
    // Counts each block's pictures once, in the order of `Imagenes`, so the files are not read
    // again for every sequence.
    QHash<Clave, QList<int>> cuentas;
    for (const Registro &r : std::as_const(m_manifiesto)) {
        QFile f(carpeta.filePath(r.analisis));
        // An unreadable file counts as having no pictures here; ficherosDeBloques is the test that
        // names it.
        const QString html = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        QList<int> c;
        for (const Imagen &i : Imagenes)
            c << int(html.count(QLatin1String(i.marca), Qt::CaseInsensitive));
        cuentas.insert(r.clave, c);
    }
    for (auto it = m_secuencias.cbegin(); it != m_secuencias.cend(); ++it) {
        const QList<Clave> &secuencia = it.value();
        for (qsizetype k = 0; k < qsizetype(std::size(Imagenes)); ++k) {
            // Adds up over the whole report, so a picture found in two blocks, or in one block
            // appended twice, gives 2 and fails.
            int veces = 0;
            for (const Clave &c : secuencia)
                veces += cuentas.value(c).value(k);
            // A report with block (3, 0) must show "@GRAFICO_BN@" once, and one without it not at
            // all, even if another of its blocks carries the mark.
            const int esperadas = secuencia.contains(Imagenes[k].seccion) ? 1 : 0;
            QVERIFY2(veces == esperadas,
                     qPrintable(QStringLiteral("%1 %2 times in 0,-2 %3")
                                    .arg(QLatin1String(Imagenes[k].marca))
                                    .arg(veces)
                                    .arg(it.key())));
        }
    }
}

// Each block that makes a directional or nil claim, or states a target's
// probability, is appended only when the variables it rests on say so.
void TestClavesInforme::frasesFielesALasCifras()
{
    // The contradictions were gathered during the runs in initTestCase, at most ten of them; each
    // names the block, its claim and the sequence it stood in.
    QVERIFY2(m_falsas.isEmpty(), qPrintable(m_falsas.join(u'\n')));
    // Every claim was put to the test at least once.
    for (const Afirmacion &af : std::as_const(m_afirmaciones))
        QVERIFY2(m_alcanzadas.contains(af.clave), qPrintable(reglastest::texto({ af.clave })));
}

void TestClavesInforme::secuenciasDeReferencia_data()
{
    // The column names must match the QFETCH names in the test. `nombre` picks the recorded file
    // and `cambios` is laid over the nominal scenario.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("cambios");

    QTest::newRow("nominal") << "nominal"
                             << "";
    QTest::newRow("investment financed from outside")
        << "inversion_financiada"
        << "tipo=1; financiacion=1; RF_ESTIMADA_ANO_N+3_inversion=11.2; NABVI_ESTIMADA_ANO3_inversion=60000; "
           "NPA_ESTIMADA_ANO3_inversion=470000; INCN_ESTIMADA_ANO_N+3_inversion=1450000; "
           "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3_inversion=-1300000; BAII_ESTIMADA_ANO_N+3_inversion=140000; "
           "RTO_FINAN_ESTIMADO_ANO_N+3_inversion=-14000; BN_ESTIMADA_ANO_N+3_inversion=90000";
    // INCN, GASTOS_EXPLOTACION and BAII with the plan equal the nominal figures of N+3, so they
    // stay unchanged, while cash rises from 80000 to 120000 and the financial result falls from
    // -9000 to -13500.
    QTest::newRow("loan for liquidity")
        << "prestamo_liquidez"
        << "tipo=2; NABVI_ESTIMADA_ANO3_inversion=120000; NPA_ESTIMADA_ANO3_inversion=478000; "
           "INCN_ESTIMADA_ANO_N+3_inversion=1350000; GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3_inversion=-1225000; "
           "BAII_ESTIMADA_ANO_N+3_inversion=125000; RTO_FINAN_ESTIMADO_ANO_N+3_inversion=-13500; "
           "BN_ESTIMADA_ANO_N+3_inversion=80000; RF_ESTIMADA_ANO_N+3_inversion=9.4";
    // The cash goes from -25000 to 12000, which fits (2, 18) and (2, 5), and a default probability
    // of 18 against the nominal maximum of 10 fits conclusion (0, 6).
    QTest::newRow("negative cash in year N")
        << "caja_negativa"
        << "NABVI_ANO_N=-25000; NABVI_ESTIMADA_ANO3=12000; PROB_DEFAULT=18";
}

void TestClavesInforme::secuenciasDeReferencia()
{
    QFETCH(QString, nombre);
    QFETCH(QString, cambios);
    // The changes are appended behind the nominal values and written after them, so a name that
    // stands in both ends up with the changed value: NABVI_ANO_N becomes -25000 instead of 45000.
    const Resultado r = m_f.ejecutar(escenario(cambios, nominal()));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
    // The data-check codes are recorded beside the keys, so a change in either one departs from
    // the stored report.
    clavestest::compararConDorada(QStringLiteral("strategic/report/tests/golden"), nombre,
                                  clavestest::registro(r.claves, r.codigos));
}

VENNICK_TEST_MAIN(TestClavesInforme)
#include "tst_clavesinforme.moc"
