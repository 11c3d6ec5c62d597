// quintara's report-text rules over its real report variables (the rows of
// the built report database) and the chosen analyses read from the database
// under test: which blocks a report gets and in which order, which
// data-check codes it lists, and how a section or the run ends on bad input.
#include "valuation/report/tests/support/reglasfixture.h"

#include "common/tests/support/testenvironment.h"
#include "workspace/localreportvariables.h"

#include <QFile>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using reglasvaloracion::Clave;
using reglasvaloracion::escenario;
using reglasvaloracion::Resultado;

namespace {

// The scenario text of the full run. The tests use it alone or as the base under a few changes.
const QString Completo = reglasvaloracion::Completo;

// The sequence reads in four stretches: the two opening blocks 0,0 and 0,4, the headings 0,1 and
// 0,3 of analyses 1 and 4, the purpose section from 1,3 to 4,96, and analysis 4 from 4,0 on. Other
// tests derive their expectation by cutting or replacing parts of this text, so a change here
// moves them too.
const QString SecuenciaCompleta = QStringLiteral(
    "0,0 0,4 0,1 0,3 1,3 4,92 4,94 4,103 4,96 4,0 4,1 4,2 4,3 4,11 4,12 4,19 4,113 4,25 4,38 4,124 4,47 "
    "4,51 4,55 4,58 4,75 4,59 4,62 4,64 4,65 4,67 4,68 4,70 4,82 4,130 4,84");

// Keeps the order in which the codes were listed. An empty list gives the empty text, which is how
// the tables write "no code".
QString codigos(const QList<int> &l)
{
    QStringList t;
    for (int c : l)
        t << QString::number(c);
    return t.join(QLatin1Char(' '));
}

// The market series of the issue's cases: max 30, Q3 20, mean 15, Q1 10,
// min 5; a positive value and mean result, so the comparison runs.
const QString Mercado = QStringLiteral(
    "media_valor_empresa=10; graficomediaresultadoneto=2; PER_MAX_BOLSA=30; per_q3_bolsa=20; "
    "per_medio_bolsa=15; per_q1_bolsa=10; PER_MIN_BOLSA=5; ");

} // namespace

// Three layers are tested: whole runs through the headings and all chosen sections, single
// sections called by name, and the failure and service paths, where the routine is built by hand.
class TestReglasValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void informeCompleto_data();
    void informeCompleto();
    void recorrido_data();
    void recorrido();
    // This table and those of the purpose, projection, value and ratio sections share their
    // columns and their check, comprobarSeccion.
    void historia_data();
    void historia();
    void objetoProyeccionYValor_data();
    void objetoProyeccionYValor();
    void ratios_data();
    void ratios();
    void avisosDelObjeto_data();
    void avisosDelObjeto();
    void textoQueNoEsNumero_data();
    void textoQueNoEsNumero();
    void variableQueFalta();
    void falloDelRecorrido_data();
    void falloDelRecorrido();
    void bloqueRechazadoNoDetieneLasReglas();
    void serviciosDelPrograma();
    void eventosEntreLasDosPasadas();
    void sobreLaBaseLocalDeInformes();

private:
    // Not a slot, so Qt Test does not run it by itself. It fetches the current row of whichever
    // table test calls it.
    void comprobarSeccion();
    // Prepared once and shared by all the tests, so each of them has to set its own scenario
    // before it reads the variables.
    reglasvaloracion::ReglasFixture m_f;
};

void TestReglasValoracion::initTestCase()
{
    // Opens the database that the chosen analyses are read from. The fixture takes it over on the
    // line that prepares it.
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(m_f.preparar(std::move(t), &why), qPrintable(why));
}

void TestReglasValoracion::informeCompleto_data()
{
    QTest::addColumn<QString>("cambios");
    QTest::addColumn<QString>("esperadas");

    // No changes: the full scenario itself must give the full sequence.
    QTest::newRow("analyses 1 then 4") << "" << SecuenciaCompleta;
    // Without weighting the plain mean is not compared with the weighted
    // one, and the projection paragraph is the unweighted one.
    QString solo4 = SecuenciaCompleta.section(u' ', 9);
    // The text is taken from the tenth key on, 4,0, where analysis 4 starts. The leading blank is
    // removed with the key, so that no double blank is left in the expectation.
    solo4.replace(QStringLiteral(" 4,55"), QString());
    solo4.replace(QStringLiteral("4,62"), QStringLiteral("4,60"));
    // Without analysis 1 its heading 0,1 goes along with the purpose section, so only 0,0, 0,4 and
    // 0,3 stand before the blocks of analysis 4.
    QTest::newRow("analysis 4 alone, method 3") << "analisis=4; metodo=3"
                                                << "0,0 0,4 0,3 " + solo4;
}

void TestReglasValoracion::informeCompleto()
{
    QFETCH(QString, cambios);
    QFETCH(QString, esperadas);
    // The row's changes are laid over the full scenario, so a row names only what differs.
    const Resultado r = m_f.ejecutar(escenario(cambios, escenario(Completo)));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(reglasvaloracion::texto(r.claves), esperadas);
    // The full scenario names its valuing firm, so not even code 13 may be listed.
    QVERIFY(r.codigos.isEmpty());
    // Every name the rules read is one of quintara's variables.
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

void TestReglasValoracion::recorrido_data()
{
    QTest::addColumn<QString>("entrada");
    // The keys expected; with `prefijo` only the first ones.
    QTest::addColumn<QString>("esperadas");
    // The expected data-check codes, separated by blanks, in the order they are listed.
    QTest::addColumn<QString>("avisos");
    // Set where a long history follows that another test covers. Only as much of the result as is
    // expected is then compared.
    QTest::addColumn<bool>("prefijo");

    // The two opening blocks do not depend on any chosen analysis.
    QTest::newRow("no analysis") << "analisis="
                                 << "0,0 0,4"
                                 << "" << false;
    // Of these three analyses only 2 has a heading, 0,2. It stands before all the sections,
    // although analysis 23 comes first in the list, and the sections then follow the list order.
    QTest::newRow("headings before any section") << "analisis=23,2,3"
                                                 << "0,0 0,4 0,2 23,1 2,1 3,1"
                                                 << "" << false;
    // Headings follow the order of the list and not that of the numbers: 0,3 for 4, then 0,1 for 1
    // and 0,2 for 2. Code 13 comes from analysis 1, as no firm is given.
    QTest::newRow("headings of 4, 1, 2 in their order") << "analisis=4,1,2"
                                                        << "0,0 0,4 0,3 0,1 0,2 4,0"
                                                        << "13" << true;
    // Repeats are not merged: analysis 2 gets its heading twice and its section twice, with 9,1
    // between.
    QTest::newRow("an analysis listed twice") << "analisis=2,9,2"
                                              << "0,0 0,4 0,2 0,2 2,1 9,1 2,1"
                                              << "" << false;
    // With all variables at 0 the market comparison does not run, and the section closes with
    // 4,101 in its place.
    QTest::newRow("purpose alone, every variable 0") << "analisis=1"
                                                     << "0,0 0,4 0,1 1,3 4,92 4,94 4,106 4,101"
                                                     << "13" << false;
    // For a quarter the table is 11,3, even though the activity is industry. The activity decides
    // only for the longer periods in the rows below.
    QTest::newRow("table 11, a quarter") << "analisis=11; trimestre=4; tipo=0"
                                         << "0,0 0,4 11,3"
                                         << "" << false;
    QTest::newRow("table 11, a year, industry") << "analisis=11; trimestre=5; tipo=0"
                                                << "0,0 0,4 11,1"
                                                << "" << false;
    QTest::newRow("table 11, a year, trading") << "analisis=11; trimestre=5; tipo=1"
                                               << "0,0 0,4 11,2"
                                               << "" << false;
    // A Null activity is not taken as industry, so it gets the same table as trading.
    QTest::newRow("table 11, a year, activity Null") << "analisis=11; trimestre=5; tipo=null"
                                                     << "0,0 0,4 11,2"
                                                     << "" << false;
    // A date range is treated like a year: with industry it gives 11,1 again.
    QTest::newRow("table 11, a date range") << "analisis=11; trimestre=6; tipo=0"
                                            << "0,0 0,4 11,1"
                                            << "" << false;
    // A Null activity counts as trading here too, so the section runs. It ends at 15,0 because the
    // mean stock period is 0.
    QTest::newRow("working capital 15, a year, activity Null") << "analisis=15; trimestre=5; tipo=null"
                                                               << "0,0 0,4 15,0"
                                                               << "" << false;
    // The required working capital is worked out for a year only, so a quarter adds nothing after
    // the opening blocks.
    QTest::newRow("working capital 15, a quarter") << "analisis=15; trimestre=3"
                                                   << "0,0 0,4"
                                                   << "" << false;
    QTest::newRow("working capital 15, industry") << "analisis=15; tipo=0"
                                                  << "0,0 0,4"
                                                  << "" << false;
    // The number 99 matches no analysis and is passed over without a message, just like the known
    // ones that have no text.
    QTest::newRow("rotations, the break-even and others add nothing") << "analisis=10,13,14,24,99"
                                                                      << "0,0 0,4"
                                                                      << "" << false;
    // The ratio analyses with every variable 0 and no flag set.
    QTest::newRow("ratio analyses at 0") << "analisis=5,6,7,8"
                                         << "0,0 0,4 5,5 6,3 6,5 6,10 7,7 7,6 8,2 8,13 8,8 8,17"
                                         << "" << false;
}

void TestReglasValoracion::recorrido()
{
    QFETCH(QString, entrada);
    QFETCH(QString, esperadas);
    QFETCH(QString, avisos);
    QFETCH(bool, prefijo);
    const Resultado r = m_f.ejecutar(escenario(entrada));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const QString obtenidas = reglasvaloracion::texto(r.claves);
    // A prefix row cuts the result to the length of the expectation. The other rows compare
    // everything, so an extra block at the end fails.
    QCOMPARE(prefijo ? obtenidas.left(esperadas.size()) : obtenidas, esperadas);
    QCOMPARE(codigos(r.codigos), avisos);
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

// The columns of the section tables.
static void columnasSeccion()
{
    // QFETCH finds a column by its name, so these names must stay the same as the ones
    // comprobarSeccion fetches.
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperadas");
}

// Runs one section of the rules by its name, without the driver, so the opening blocks and
// headings do not appear. The codes are not compared here; avisosDelObjeto does that for the
// purpose section.
void TestReglasValoracion::comprobarSeccion()
{
    QFETCH(QString, seccion);
    QFETCH(QString, entrada);
    QFETCH(QString, esperadas);
    const Resultado r = m_f.seccion(seccion, escenario(entrada));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(reglasvaloracion::texto(r.claves), esperadas);
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

void TestReglasValoracion::historia_data()
{
    columnasSeccion();
    // Net result.
    QTest::newRow("constant negative result") << "_Fase1"
                                              << "graficomaxresultadoneto=-3; graficominresultadoneto=-3"
                                              << "4,0 4,1 4,2 4,128";
    // With nothing set, the maximum and the minimum are both 0. That is a constant result and not
    // a missing one, so it has a block of its own.
    QTest::newRow("constant result 0") << "_Fase1"
                                       << ""
                                       << "4,0 4,1 4,2 4,127";
    QTest::newRow("constant positive result") << "_Fase1"
                                              << "graficomaxresultadoneto=7; graficominresultadoneto=7"
                                              << "4,0 4,1 4,2 4,126";
    // Here the maximum and the minimum differ while the slope stays 0, so the result is flat but
    // not constant, and 4,10 replaces 4,127.
    QTest::newRow("flat, mean and last 0") << "_Fase1"
                                           << "graficomaxresultadoneto=5; graficominresultadoneto=1"
                                           << "4,0 4,1 4,2 4,10";
    // Last year and mean are both 3, so this row fixes which side equality falls on when the mean
    // is positive.
    QTest::newRow("rising, last at the positive mean")
        << "_Fase1"
        << "graficomaxresultadoneto=5; graficominresultadoneto=1; graficopendienteresultadoneto=1; "
           "graficomediaresultadoneto=3; graficoultimoanoresultadoneto=3"
        << "4,0 4,1 4,2 4,3";
    // The same equality at a mean of 0 leads to another block, 4,6 and not 4,3, so the sign of the
    // mean counts as well.
    QTest::newRow("rising, last at a mean of 0")
        << "_Fase1"
        << "graficomaxresultadoneto=5; graficominresultadoneto=-5; graficopendienteresultadoneto=1"
        << "4,0 4,1 4,2 4,6";
    QTest::newRow("falling, last above a negative mean")
        << "_Fase1"
        << "graficomaxresultadoneto=5; graficominresultadoneto=-9; graficopendienteresultadoneto=-1; "
           "graficomediaresultadoneto=-2; graficoultimoanoresultadoneto=-1"
        << "4,0 4,1 4,2 4,9";
    // Depreciation charge.
    QTest::newRow("above the upper limit, flat") << "_Fase11"
                                                 << "anos_exceden_lim_superior_%dot_amortizacion=2006"
                                                 << "4,11 4,15";
    // The obsolescence list of blanks counts as empty and adds no block, so only 4,11 and the
    // block for the lower limit remain.
    QTest::newRow("below the lower limit, rising, blank obsolescence list")
        << "_Fase11"
        << "anos_exceden_lim_inferior_%dot_amortizacion=2007; pendiente_%dot_amortizacion=1; "
           "años_%_grado_obsolescencia>100='   '"
        << "4,11 4,16";
    // The limit lists are read otherwise than the obsolescence list: a single blank in one already
    // counts as a year over the limit, hence 4,17.
    QTest::newRow("a blank list is not empty") << "_Fase11"
                                               << "anos_exceden_lim_inferior_%dot_amortizacion=' '"
                                               << "4,11 4,17";
    // With years on both sides there is one combined block, 4,18, and not one for each list.
    QTest::newRow("both lists") << "_Fase11"
                                << "anos_exceden_lim_superior_%dot_amortizacion=2006; "
                                   "anos_exceden_lim_inferior_%dot_amortizacion=2007"
                                << "4,11 4,18";
    // The upper list holds 2006, which alone would give 4,15. The negative limit of -0.5 ends the
    // section before that choice, so 4,15 must be absent.
    QTest::newRow("negative lower limit ends the section")
        << "_Fase11"
        << "Llimite_inferior_%dot_amortizacion=-0.5; años_%_grado_obsolescencia>100=2008; "
           "anos_exceden_lim_superior_%dot_amortizacion=2006"
        << "4,11 4,108 4,181";
    // A Null list reads "0", which is not empty.
    QTest::newRow("a Null list") << "_Fase11"
                                 << "anos_exceden_lim_superior_%dot_amortizacion=null"
                                 << "4,11 4,15";
    // Obsolescence and renewal.
    QTest::newRow("final obsolescence above 70") << "_Fase12"
                                                 << "%obsolescencia_final=70.5"
                                                 << "4,19 4,123";
    // The limit itself is not above 70, so this takes 4,122, while 70.5 in the row before takes
    // 4,123.
    QTest::newRow("final obsolescence 70, unchanged") << "_Fase12"
                                                      << "%obsolescencia_inicial=70; %obsolescencia_final=70"
                                                      << "4,19 4,122";
    // The comparison has to be numeric: as texts, 9.5 would sort after 45 and the rise would be
    // taken for a fall.
    QTest::newRow("9.5 to 45 is a rise, slope below 1")
        << "_Fase12"
        << "%obsolescencia_inicial=9.5; %obsolescencia_final=45; pendiente_eficiencia_renovacionactivos=0.5"
        << "4,19 4,115";
    // A slope of exactly 1 does not count as below 1. With obsolescence falling from 50 to 45 it
    // gives 4,117.
    QTest::newRow("falling, slope exactly 1")
        << "_Fase12"
        << "%obsolescencia_inicial=50; %obsolescencia_final=45; pendiente_eficiencia_renovacionactivos=1"
        << "4,19 4,117";
    // The initial value is unset and reads 0, so obsolescence rises to 45. A slope of 0 has its
    // own block and does not join the slopes between 0 and 1.
    QTest::newRow("slope 0") << "_Fase12"
                             << "%obsolescencia_final=45"
                             << "4,19 4,119";
    QTest::newRow("negative slope, falling")
        << "_Fase12"
        << "%obsolescencia_inicial=50; %obsolescencia_final=45; pendiente_eficiencia_renovacionactivos=-2"
        << "4,19 4,121";
    // Working-capital needs.
    QTest::newRow("three lists, capital unchanged")
        << "_Fase13"
        << "anos_nof_negativo=2018; anos_nof_positivo=2019; anos_nof_cero=2020; cc_inicial=300; "
           "cc_final=300"
        << "4,29";
    // The capital falls from 400 to 300 and gives 4,33. The row before holds it at 300 and also
    // has years of zero.
    QTest::newRow("negative and positive years, capital falling")
        << "_Fase13"
        << "anos_nof_negativo=2018; anos_nof_positivo=2019; cc_inicial=400; cc_final=300"
        << "4,33";
    QTest::newRow("only years of zero") << "_Fase13"
                                        << "anos_nof_cero=2020"
                                        << "4,34";
    // Three empty lists add no block, and the section must still end without a message.
    QTest::newRow("no year at all") << "_Fase13"
                                    << ""
                                    << "";
    // Fixed-asset investment.
    QTest::newRow("only negative years, mean 0") << "_Fase14"
                                                 << "anos_var_fijo_negativo=2019"
                                                 << "4,36";
    // A slope of 1 belongs to the upper side of the renewal choice and gives 4,124. The mean of 1
    // is what brings the renewal block in at all.
    QTest::newRow("only years of zero, renewal at 1")
        << "_Fase14"
        << "anos_var_fijo_cero=2019; flte_var_fijo_media_historica=1; "
           "pendiente_eficiencia_renovacionactivos=1"
        << "4,35 4,124";
    // The assets rise from 100 to 200 although the mean is negative. No renewal block follows a
    // negative mean.
    QTest::newRow("both signs, negative mean, assets up")
        << "_Fase14"
        << "anos_var_fijo_negativo=2019; anos_var_fijo_positivo=2020; flte_var_fijo_media_historica=-1; "
           "af_inicial=100; af_final=200"
        << "4,43";
    // With a mean of exactly 0 the renewal block is left out, so 4,39 stands alone.
    QTest::newRow("positive years, mean 0") << "_Fase14"
                                            << "anos_var_fijo_positivo=2020"
                                            << "4,39";
    // The renewal slope is not given and so reads 0, which is below 1 and leads to 4,125.
    QTest::newRow("positive mean, renewal below 1")
        << "_Fase14"
        << "anos_var_fijo_positivo=2020; flte_var_fijo_media_historica=3"
        << "4,38 4,125";
    // Interest.
    QTest::newRow("no interest") << "_Fase15"
                                 << ""
                                 << "4,46";
    // One figure other than 0 is enough to leave the "no interest" block, even a negative minimum
    // beside a maximum of 0.
    QTest::newRow("flat interest") << "_Fase15"
                                   << "interes_min=-5"
                                   << "4,48";
    // Any slope above 0 counts as rising. There is no tolerance that would take 0.1 for flat.
    QTest::newRow("rising interest") << "_Fase15"
                                     << "interes_max=8; pendiente_intereses=0.1"
                                     << "4,49";
    // Free cash flow.
    QTest::newRow("both signs, mean 0, equal means")
        << "_Fase16"
        << "anos_flte_negativo=2018; anos_flte_positivo=2019; metodo=2"
        << "4,53 4,55";
    // The same years and means as the row before. Method 3 alone takes away 4,55, the block that
    // compares the two means.
    QTest::newRow("equal means without weighting")
        << "_Fase16"
        << "anos_flte_negativo=2018; anos_flte_positivo=2019; metodo=3"
        << "4,53";
    // As many years that generated cash as years that consumed it: the
    // blocks speak of the weighted mean, not of a majority of years.
    QTest::newRow("two positive and two negative years, positive mean")
        << "_Fase16"
        << "anos_flte_negativo=2019, 2021; anos_flte_positivo=2018 y 2020; flte_media_historica=7; "
           "flte_media_ponderada=7; metodo=3"
        << "4,54";
    // The same years as in the row above. Only the sign of the mean differs, and it moves the
    // result from 4,54 to 4,52.
    QTest::newRow("two positive and two negative years, negative mean")
        << "_Fase16"
        << "anos_flte_negativo=2019, 2021; anos_flte_positivo=2018 y 2020; flte_media_historica=-7; "
           "flte_media_ponderada=-7; metodo=3"
        << "4,52";
    // The means -4 and -3 differ, so no block for equal means follows 4,50.
    QTest::newRow("only negative years") << "_Fase16"
                                         << "anos_flte_negativo=2018; flte_media_historica=-4; "
                                            "flte_media_ponderada=-3"
                                         << "4,50";
    QTest::newRow("only years of zero, positive mean")
        << "_Fase16"
        << "anos_flte_cero=2018; flte_media_historica=4; flte_media_ponderada=3"
        << "4,81";
    // Negative years together with years of zero, and no positive one, fall into none of the
    // cases. An empty result is the expected one here.
    QTest::newRow("negative years with zero years") << "_Fase16"
                                                    << "anos_flte_negativo=2018; anos_flte_cero=2019; "
                                                       "flte_media_historica=-4; flte_media_ponderada=1"
                                                    << "";
    // Loans.
    QTest::newRow("no loans") << "_Fase17"
                              << ""
                              << "4,57 4,76";
    // Loans of -5 are neither 0 nor positive, so neither 4,57 nor 4,58 is added and only the block
    // for a mean of 0 remains.
    QTest::newRow("negative loans, mean 0") << "_Fase17"
                                            << "prestamos_actuales=-5"
                                            << "4,76";
    QTest::newRow("loans below their mean") << "_Fase17"
                                            << "prestamos_actuales=5; media_prestamos=6"
                                            << "4,58 4,74";
    // Equality has its own block: 6 against 6 gives 4,75, while 5 against 6 gives 4,74.
    QTest::newRow("loans at their mean") << "_Fase17"
                                         << "prestamos_actuales=6; media_prestamos=6"
                                         << "4,58 4,75";
}

void TestReglasValoracion::historia()
{
    comprobarSeccion();
}

void TestReglasValoracion::objetoProyeccionYValor_data()
{
    columnasSeccion();
    // Every purpose row names a firm, so code 13 is not listed in any of them. The blocks are the
    // same with and without it.
    const QString firma = QStringLiteral("empresavaloradora=Asesores Norte; ");
    // Purpose and the summary.
    QTest::newRow("valuation, everything 0") << "_Objeto_y_Finalidad" << firma << "1,3 4,92 4,94 4,106 4,101";
    // The purpose changes the opening block only: 1,1 for a purchase, where a plain valuation has
    // 1,3.
    QTest::newRow("purchase") << "_Objeto_y_Finalidad" << firma + "objetivo=1; empresasolicitante=Banco"
                              << "1,1 4,92 4,94 4,106 4,101";
    // A ratio of exactly 2 belongs to the upper side. It gives 4,91 without weighting and, in the
    // next row, 4,93 with it, while ratios below 2 give 4,92.
    QTest::newRow("sale, ratio exactly 2, not weighted")
        << "_Objeto_y_Finalidad" << firma + "objetivo=2; metodo=3; media_proyeccion/media_historica=2"
        << "1,2 4,91 4,94 4,106 4,101";
    // A purpose outside 0 to 2 has no opening block, so the section starts straight with the
    // projection's.
    QTest::newRow("another purpose, ratio 2 weighted")
        << "_Objeto_y_Finalidad" << firma + "objetivo=3; media_proyeccion/media_historica=2"
        << "4,93 4,94 4,106 4,101";
    // Limit, assets and equity are all 5, so both comparisons meet equality at once. The value is
    // 0, and the market comparison therefore does not run even with a positive mean result.
    QTest::newRow("value 0, lower limit at the assets and at the equity") << "_Objeto_y_Finalidad"
                                                                          << firma
            + "fondos_propios=5; lim_inferior_valor_empresa=5; total_activo_valoracion=5; "
              "graficomediaresultadoneto=3"
                                                                          << "1,3 4,92 4,94 4,103 4,101";
    // The limit of 5 lies above the assets of 4 and below the equity of 9. The extra-functional
    // assets are -1, which is not 0. Together they lead to 4,104 and 4,107.
    QTest::newRow("lower limit above the assets and below the equity") << "_Objeto_y_Finalidad"
                                                                       << firma
            + "fondos_propios=9; lim_inferior_valor_empresa=5; total_activo_valoracion=4; "
              "activo_extra_funcional=-1"
                                                                       << "1,3 4,92 4,94 4,104 4,107 4,101";
    // For a negative value the equity and asset blocks give way to one block that compares
    // discounted flows and loans: 4 is below 5, hence 4,109.
    QTest::newRow("negative value, flows below the loans") << "_Objeto_y_Finalidad"
                                                           << firma
            + "media_valor_empresa=-1; flte_media_historica=-1; media_FLTE_descontados=4; "
              "prestamos_actuales=5"
                                                           << "1,3 4,92 4,94 4,109 4,101";
    // Flows and loans are both 5 and the historical mean is 0. Equality does not count as below,
    // so the block is 4,111.
    QTest::newRow("negative value, flows at the loans") << "_Objeto_y_Finalidad"
                                                        << firma
            + "media_valor_empresa=-1; media_FLTE_descontados=5; "
              "prestamos_actuales=5"
                                                        << "1,3 4,92 4,94 4,111 4,101";
    // The loans are not given and read 0, so flows of 7 exceed them. The negative history then
    // leads to 4,112.
    QTest::newRow("negative value, negative history, flows above the loans")
        << "_Objeto_y_Finalidad"
        << firma + "media_valor_empresa=-1; flte_media_historica=-2; media_FLTE_descontados=7"
        << "1,3 4,92 4,94 4,112 4,101";
    // From here on the market comparison runs, and its block takes the last place from 4,101. The
    // five rows put the PER exactly on each market figure: 30 gives 4,95, 20 gives 4,96, 15 gives
    // 4,98, 10 gives 4,99 and 5 gives 4,100. An equality moved to the neighbouring band changes
    // one of them.
    QTest::newRow("PER at the third quartile")
        << "_Objeto_y_Finalidad" << firma + Mercado + "PER_MEDIO=20; fondos_propios=-1"
        << "1,3 4,92 4,94 4,106 4,96";
    QTest::newRow("PER at the first quartile")
        << "_Objeto_y_Finalidad" << firma + Mercado + "PER_MEDIO=10; fondos_propios=-1"
        << "1,3 4,92 4,94 4,106 4,99";
    QTest::newRow("PER at the minimum")
        << "_Objeto_y_Finalidad" << firma + Mercado + "PER_MEDIO=5; fondos_propios=-1"
        << "1,3 4,92 4,94 4,106 4,100";
    // Equality with the mean falls to the lower side: 4,98 is given and 4,97 is passed over.
    QTest::newRow("PER at the market mean")
        << "_Objeto_y_Finalidad" << firma + Mercado + "PER_MEDIO=15; fondos_propios=-1"
        << "1,3 4,92 4,94 4,106 4,98";
    QTest::newRow("PER at the maximum")
        << "_Objeto_y_Finalidad" << firma + Mercado + "PER_MEDIO=30; fondos_propios=-1"
        << "1,3 4,92 4,94 4,106 4,95";
    // Projection.
    QTest::newRow("negative growth, ratio below 2, not weighted")
        << "_Fase2"
        << "%crecimiento_flte=-1; media_proyeccion/media_historica=1.99; metodo=3"
        << "4,59 4,78 4,64";
    // The method is not set, and the default counts as weighted. That alone changes 4,78 into
    // 4,79.
    QTest::newRow("negative growth, ratio below 2, weighted")
        << "_Fase2"
        << "%crecimiento_flte=-1; media_proyeccion/media_historica=1.99"
        << "4,59 4,79 4,64";
    // The warning on negative growth needs a ratio below 2. At exactly 2 nothing stands between
    // the two fixed blocks 4,59 and 4,64.
    QTest::newRow("negative growth, ratio 2") << "_Fase2"
                                              << "%crecimiento_flte=-1; media_proyeccion/media_historica=2"
                                              << "4,59 4,64";
    QTest::newRow("growth 0, ratio 2, not weighted") << "_Fase2"
                                                     << "media_proyeccion/media_historica=2; metodo=3"
                                                     << "4,59 4,61 4,64";
    // Growth of 0 does not count as negative, so the paragraph on the ratio appears: 4,63 with
    // weighting and 4,61 without.
    QTest::newRow("growth 0, ratio 2, weighted") << "_Fase2"
                                                 << "media_proyeccion/media_historica=2"
                                                 << "4,59 4,63 4,64";
    // Loans, Monte Carlo, value and market.
    QTest::newRow("no loans") << "_Fase3"
                              << ""
                              << "4,66";
    // Only exactly 0 counts as no loans, so -1 takes the same block as the full run, 4,65.
    QTest::newRow("negative loans") << "_Fase3"
                                    << "prestamos_actuales=-1"
                                    << "4,65";
    // The simulation section needs no input: 4,67 is added even with every variable at 0.
    QTest::newRow("the simulation") << "_Fase4"
                                    << ""
                                    << "4,67";
    QTest::newRow("equity 0") << "_Fase5"
                              << ""
                              << "4,68 4,73";
    // The limit of 5 is below both the equity of 9 and the assets of 6, so one block covers both
    // comparisons.
    QTest::newRow("lower limit below equity and assets")
        << "_Fase5"
        << "fondos_propios=9; lim_inferior_valor_empresa=5; total_activo_valoracion=6"
        << "4,68 4,69";
    // Being above the assets and at the equity gives 4,72. The extra-functional assets of 2 then
    // add 4,77 behind it.
    QTest::newRow("lower limit above assets, at equity, extra-functional assets")
        << "_Fase5"
        << "fondos_propios=5; lim_inferior_valor_empresa=5; total_activo_valoracion=4; "
           "activo_extra_funcional=2"
        << "4,68 4,72 4,77";
    // The mean result is positive, but a value of 0 is enough to stop the market comparison, so
    // 4,89 stands where 4,130 and a PER block would follow.
    QTest::newRow("value 0") << "_Fase6"
                             << "graficomediaresultadoneto=3"
                             << "4,82 4,89";
    // 35 lies above the maximum of 30. The rows from here to the end of the table use PERs
    // strictly inside a band, while the purpose rows above use the limits themselves.
    QTest::newRow("PER above the maximum") << "_Fase6" << Mercado + "PER_MEDIO=35"
                                           << "4,82 4,130 4,83";
    // 17 lies between the mean of 15 and the third quartile of 20.
    QTest::newRow("PER between the quartiles, above the mean") << "_Fase6" << Mercado + "PER_MEDIO=17"
                                                               << "4,82 4,130 4,85";
    // 12 lies between the first quartile of 10 and the mean of 15, so the band between the
    // quartiles is split at the mean.
    QTest::newRow("PER between the quartiles, below the mean") << "_Fase6" << Mercado + "PER_MEDIO=12"
                                                               << "4,82 4,130 4,86";
    // A negative PER needs no case of its own. It is simply below the minimum of 5.
    QTest::newRow("PER below the minimum") << "_Fase6" << Mercado + "PER_MEDIO=-2"
                                           << "4,82 4,130 4,88";
    // 7 lies between the minimum of 5 and the first quartile of 10.
    QTest::newRow("PER between minimum and first quartile") << "_Fase6" << Mercado + "PER_MEDIO=7"
                                                            << "4,82 4,130 4,87";
}

void TestReglasValoracion::objetoProyeccionYValor()
{
    comprobarSeccion();
}

void TestReglasValoracion::ratios_data()
{
    columnasSeccion();
    // Working capital, amounts at four decimals.
    QTest::newRow("capital just below 0 rounds to 0") << "CapitalCirculante"
                                                      << "cc=-0.00004"
                                                      << "5,5";
    // Two independent choices show here: the positive capital gives one block, and the expenses
    // with their flag set give the other.
    QTest::newRow("capital positive, expenses and flag") << "CapitalCirculante"
                                                         << "cc=1; gmdex=2; gmdex.err=true"
                                                         << "5,1 5,2";
    // With negative capital the cash decides: 2 gives 5,3, and 0 in the next row gives 5,4.
    QTest::newRow("capital negative, cash positive") << "CapitalCirculante"
                                                     << "cc=-1; nabii=2"
                                                     << "5,3";
    // A Null flag must read as not set and must not stop the section with a type error.
    QTest::newRow("capital negative, no cash, flag Null") << "CapitalCirculante"
                                                          << "cc=-1; gmdex.err=null"
                                                          << "5,4";
    // Profitability.
    QTest::newRow("profitability, mixed signs")
        << "RatioRentabilidad"
        << "%Reco201=1; npa1=-1; %rfI201=-2; BAI=-3; BAII=4; %rac201=2; bn2=-1"
        << "6,2 6,12 6,13 6,14";
    // Each figure has the opposite or a changed sign compared with the row before, so the same
    // tests are taken through their other branches.
    QTest::newRow("profitability, positive") << "RatioRentabilidad"
                                             << "%Reco201=-1; npa1=1; %rfI201=2; BAI=3; %rac201=2; bn2=1"
                                             << "6,4 6,6 6,9";
    // A set flag outweighs its figure: %rac201 is -5, yet the block is 6,15 and not the 6,16 that
    // a negative figure gets in the next row. The flag names differ in case from the figures'
    // names, as they do in the variable table's readers.
    QTest::newRow("profitability, flags set") << "RatioRentabilidad"
                                              << "%reco201.err=true; %RAC201.err=true; %rac201=-5; npa1=2"
                                              << "6,1 6,15 6,8";
    QTest::newRow("profitability, losses before and after interest")
        << "RatioRentabilidad"
        << "npa1=1; %rfI201=-2; BAI=-3; %rac201=-1"
        << "6,3 6,16 6,11";
    // A flag that is false acts like one never set: the section starts with 6,3, as it does for a
    // figure of 0, and not with 6,1.
    QTest::newRow("profitability, flags false")
        << "RatioRentabilidad"
        << "npa1=-2; %rfI201=1; BAI=-3; %reco201.err=false; %RAC201.err=false"
        << "6,3 6,7 6,10";
    // Economic ratios.
    QTest::newRow("economic, flags set") << "Ratioseconomicos"
                                         << "%rmoro201.err=true; %PYGA5.err=true; %PYGA5=3"
                                         << "7,1 7,4";
    // The same %PYGA5 sign as in the row before, but without the flag, so the figure counts and
    // 7,5 replaces 7,4.
    QTest::newRow("economic, signs") << "Ratioseconomicos"
                                     << "%rmoro201=-1; %PYGA5=2"
                                     << "7,3 7,5";
    QTest::newRow("economic, positive") << "Ratioseconomicos"
                                        << "%rmoro201=0.5"
                                        << "7,2 7,6";
    // Operating account.
    QTest::newRow("operating, the issue's case")
        << "CuentaExplotacion"
        << "npa1=-1; bai=-2; %riki201=-1; %eap201=0; rend201=1.5; %rifp201=3"
        << "8,3 8,14 8,15 8,16 8,10";
    // Rounded to four decimals 1.49996 is 1.5000, so it gets 8,10, the block that 1.5 itself gets
    // in the row above.
    QTest::newRow("operating, 1.49996 rounds to 1.5") << "CuentaExplotacion"
                                                      << "rend201=1.49996"
                                                      << "8,2 8,13 8,10";
    QTest::newRow("operating, positive") << "CuentaExplotacion"
                                         << "npa1=1; bai=2; %rifp201=1; %eap201=1; rend201=0.5"
                                         << "8,2 8,12 8,5 8,8";
    // Negative efficiency and negative yield each have their own block, 8,6 and 8,9, apart from
    // the ones for 0 and above.
    QTest::newRow("operating, negative efficiency and yield") << "CuentaExplotacion"
                                                              << "%eap201=-1; rend201=-1"
                                                              << "8,2 8,13 8,6 8,9";
    // All four flags are set, and the yield of 0.2 is ignored because of its flag: 8,7 appears,
    // not the 8,8 of a usable yield of 0.5.
    QTest::newRow("operating, flags set")
        << "CuentaExplotacion"
        << "%riki201.err=true; %rifp201.err=true; %eap201.err=true; rend201.err=true; rend201=0.2"
        << "8,1 8,11 8,4 8,7";
    // Required working capital of a trading company.
    QTest::newRow("no mean stock period") << "FondoManiobraNecesarioComercial"
                                          << "cc=5"
                                          << "15,0";
    // From here on the stock period is 1, so the section goes past 15,0 and compares the required
    // amount with the capital. A required amount of 0 adds nothing after 15,1.
    QTest::newRow("required 0, capital 0") << "FondoManiobraNecesarioComercial"
                                           << "PMME=1"
                                           << "15,1";
    // The required amount of 0 is tested first, so a capital of -1 changes nothing.
    QTest::newRow("required 0, capital negative") << "FondoManiobraNecesarioComercial"
                                                  << "PMME=1; cc=-1"
                                                  << "15,1";
    QTest::newRow("required negative, capital positive") << "FondoManiobraNecesarioComercial"
                                                         << "PMME=1; ec/fmn/fmn=-1; cc=2"
                                                         << "15,1 15,8";
    // Both are negative, and -3 is below -2, which gives 15,9. The last row of the table has the
    // order reversed, -1 above -2, and gives 15,11.
    QTest::newRow("required below a negative capital") << "FondoManiobraNecesarioComercial"
                                                       << "PMME=1; ec/fmn/fmn=-3; cc=-2"
                                                       << "15,1 15,9";
    // A capital that just equals the required amount counts as enough: 2 against 2 gives 15,7, and
    // 3 against 2 gives 15,10.
    QTest::newRow("required positive, at the capital") << "FondoManiobraNecesarioComercial"
                                                       << "PMME=1; ec/fmn/fmn=2; cc=2"
                                                       << "15,1 15,7";
    QTest::newRow("required above the capital") << "FondoManiobraNecesarioComercial"
                                                << "PMME=1; ec/fmn/fmn=3; cc=2"
                                                << "15,1 15,10";
    QTest::newRow("required negative, above the capital") << "FondoManiobraNecesarioComercial"
                                                          << "PMME=1; ec/fmn/fmn=-1; cc=-2"
                                                          << "15,1 15,11";
}

void TestReglasValoracion::ratios()
{
    comprobarSeccion();
}

void TestReglasValoracion::avisosDelObjeto_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("avisos");

    QTest::newRow("valuation, firm given, no buyer") << "empresavaloradora=Asesores"
                                                     << "";
    // A name made of blanks counts as missing, the same as an empty one.
    QTest::newRow("blank firm") << "empresavaloradora='   '"
                                << "13";
    QTest::newRow("purchase without buyer") << "objetivo=1; empresavaloradora=Asesores"
                                            << "14";
    // Both codes are listed in one run, firm before buyer, so the first gap does not end the
    // check.
    QTest::newRow("purchase with a blank buyer, no firm") << "objetivo=1; empresasolicitante='  '"
                                                          << "13 14";
    QTest::newRow("purchase with buyer") << "objetivo=1; empresavaloradora=A; empresasolicitante=B"
                                         << "";
    // Only a purchase asks for a buyer. The sale leaves it empty here and no code is listed.
    QTest::newRow("sale without buyer") << "objetivo=2; empresavaloradora=Asesores"
                                        << "";
    QTest::newRow("another purpose") << "objetivo=5; empresavaloradora=Asesores"
                                     << "";
}

// Codes 13 and 14 are listed, not raised: the purpose section goes on to
// its last block.
void TestReglasValoracion::avisosDelObjeto()
{
    QFETCH(QString, entrada);
    QFETCH(QString, avisos);
    const Resultado r = m_f.seccion(QStringLiteral("_Objeto_y_Finalidad"), escenario(entrada));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(codigos(r.codigos), avisos);
    // The next line takes the last key, which an empty list does not have, so the list is checked
    // first.
    QVERIFY(!r.claves.isEmpty());
    QCOMPARE(r.claves.last(), (Clave { 4, 101 }));
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

void TestReglasValoracion::textoQueNoEsNumero_data()
{
    // The numeric variable that is given a text in place of its number.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("entrada");
    // The whole message, with the section's own prefix. The spacing around the colon differs
    // between sections and is compared as it stands.
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("esperadas");

    // The section stops where it reads the text; the next section goes on.
    QString sinFase15 = SecuenciaCompleta;
    // The interest section adds just 4,47 to the full run, so its failure costs that one key and
    // leaves all the others.
    sinFase15.replace(QStringLiteral(" 4,47"), QString());
    QTest::newRow("interest in the full run")
        << "interes_max" << Completo << "Error en Analisis_Fase15:No coinciden los tipos" << sinFase15;
    // The section reads %rmoro201 before it appends anything, so analysis 7 leaves no block.
    // Analysis 23 still adds its own.
    QTest::newRow("economic ratios") << "%rmoro201"
                                     << "analisis=7,23"
                                     << "Error en AnalisisRatioseconomicos :No coinciden los tipos"
                                     << "0,0 0,4 23,1";
    QTest::newRow("required working capital") << "PMME"
                                              << "analisis=15,9"
                                              << "Error en AnalisisFondoManiobraNecesarioComercial: No "
                                                 "coinciden los tipos"
                                              << "0,0 0,4 9,1";
    // The maximum of 2 differs from the minimum of 0, so the section goes on to read the last
    // year's result. None of 4,0, 4,1 and 4,2 is expected here. The interest of 1 is set so that
    // 4,48 shows a later section still at work.
    QTest::newRow("net result, after its fixed blocks")
        << "graficoultimoanoresultadoneto"
        << "analisis=4; graficomaxresultadoneto=2; interes_max=1"
        << "Error en Analisis_Fase1:No coinciden los tipos"
        << "0,0 0,4 0,3 4,11 4,13 4,19 4,122 4,48";
}

void TestReglasValoracion::textoQueNoEsNumero()
{
    QFETCH(QString, nombre);
    QFETCH(QString, entrada);
    QFETCH(QString, mensaje);
    QFETCH(QString, esperadas);

    // The text value is laid over the row's scenario last, so it wins over a number the scenario
    // gives to the same name. The "T:" mark makes it a text, and n/d cannot be converted to a
    // number.
    const Resultado r = m_f.ejecutar(escenario(nombre + QStringLiteral("=T:n/d"), escenario(entrada)));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QString obtenidas = reglasvaloracion::texto(r.claves);
    // Analysis 4 alone: the sections after the interest are left out.
    if (entrada == u"analisis=4; graficomaxresultadoneto=2; interes_max=1")
        obtenidas.truncate(esperadas.size());
    QCOMPARE(obtenidas, esperadas);
    // Exactly one message: the failed section reports once and the ones after it stay silent.
    QCOMPARE(r.mensajes, QStringList { mensaje });
    QCOMPARE(r.iconos.value(0), common::MessageIcon::Critical);
}

// A name missing from the table is warned about at each read and counts as 0
// or the empty text; the rules go on.
void TestReglasValoracion::variableQueFalta()
{
    // A second table is built from the fixture's rows without two of its names, so the shared
    // fixture stays whole for the other tests.
    common::MemoryReportVariables sinUna(common::ProgramId::Quintara);
    for (const common::ReportVariableRow &f : m_f.filasBase()) {
        // Names are compared without regard to case, because the rules may spell a name in another
        // case than the table's row.
        if (f.nombre.compare(u"@prestamos_actuales@", Qt::CaseInsensitive) != 0
            && f.nombre.compare(u"@empresavaloradora@", Qt::CaseInsensitive) != 0)
            sinUna.addRow(0, f.nombre, f.formato) = f;
    }
    // With a mean of 3, the missing current loans read as 0 lie below it. That is what makes 4,74
    // the expected block.
    sinUna.addRow(0, QStringLiteral("@media_prestamos@"), QString()).valor = common::Currency(3.0);

    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    reglasvaloracion::BloquesGrabados bloques;
    const std::unique_ptr<common::ReportVariableTable> tabla = sinUna.open(0);
    const reglasvaloracion::Escenario e = escenario(QStringLiteral("analisis=1,4"));
    // The routine takes a message service, a data-check sink and a function for pending events.
    // The last one does nothing here, so no events run during the test.
    informevaloracion::Corvane2008 rutina({ &mensajes, &hallazgos, [] {
                                           } });
    rutina.RedactarInforme(
        reglasvaloracion::valoresTexto(e, tabla.get(), m_f.analisis(e.analisis), &bloques));

    // The firm once by the purpose; the loans once by the loans' history and
    // once by the current loans.
    const auto aviso = [](const char *nombre) {
        // The warning shows the name as the rules ask for it, in capitals, and not as the table
        // spells it.
        return QStringLiteral("Variable %1 no encontrada en la tabla de variables ")
            .arg(QLatin1String(nombre));
    };
    QCOMPARE(mensajes.texts(),
             QStringList({ aviso("@EMPRESAVALORADORA@"), aviso("@PRESTAMOS_ACTUALES@"),
                           aviso("@PRESTAMOS_ACTUALES@") }));
    // The exclamation icon marks a warning after which the rules go on. The errors that stop a
    // section or the run use the critical one.
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    const QString obtenidas = reglasvaloracion::texto(bloques.claves);
    // Each of the three keys follows from a missing name read as 0: no loans in the history, loans
    // below their mean, and no current loans.
    for (const char *k : { "4,57", "4,74", "4,66" })
        QVERIFY2(bloques.claves.contains(reglasvaloracion::claves(QLatin1String(k)).first()),
                 qPrintable(obtenidas));
    // The missing firm counts as an empty text and so leads to the one data-check finding. The
    // plain valuation asks for no buyer.
    QCOMPARE(hallazgos.count(), 1);
}

void TestReglasValoracion::falloDelRecorrido_data()
{
    QTest::addColumn<QString>("conjunto");
    // When set, the routine gets a null pointer in place of the analyses, and the set in the first
    // column is not used.
    QTest::addColumn<bool>("sinRecordset");
    QTest::addColumn<QString>("esperadas");
    QTest::addColumn<QString>("descripcion");

    // The opening blocks come before the recordset is first used, so they are in the report when
    // the run ends.
    QTest::newRow("no analyses recordset") << "1" << true << "0,0 0,4"
                                           << "Variable de objeto o bloque With no establecida";
    // The first pass appends the heading of row 1, then meets "x".
    QTest::newRow("an id that is not a number") << "1,x,2" << false << "0,0 0,4 0,1"
                                                << "No coinciden los tipos";
}

// A failure of the driver itself shows its message (error icon) and ends the
// run; what was appended stays.
void TestReglasValoracion::falloDelRecorrido()
{
    QFETCH(QString, conjunto);
    QFETCH(bool, sinRecordset);
    QFETCH(QString, esperadas);
    QFETCH(QString, descripcion);

    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    reglasvaloracion::BloquesGrabados bloques;
    // An empty scenario resets the shared variables, so nothing left by an earlier test reaches
    // these runs.
    m_f.poner(escenario(QString()));
    const std::unique_ptr<common::ReportVariableTable> tabla = m_f.variables().open(0);
    informevaloracion::Corvane2008 rutina({ &mensajes, &hallazgos, [] {
                                           } });
    data::Recordset *elegidos = sinRecordset ? nullptr : m_f.analisis(conjunto, QStringLiteral("comotexto"));
    rutina.RedactarInforme(
        reglasvaloracion::valoresTexto(escenario(QString()), tabla.get(), elegidos, &bloques));

    // For "1,x,2" neither the heading of analysis 2 nor any section appears: the failure in the
    // heading pass ends the whole run, unlike a failure inside a section.
    QCOMPARE(reglasvaloracion::texto(bloques.claves), esperadas);
    // There is one message only, made of the driver's prefix and the description of the error.
    QCOMPARE(
        mensajes.texts(),
        QStringList { QStringLiteral("Error en la imposicion del Texto del análisis 2008: ") + descripcion });
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
}

// A block the window refuses is reported by the append and the rules go on
// with the next one.
void TestReglasValoracion::bloqueRechazadoNoDetieneLasReglas()
{
    reglasvaloracion::BloquesGrabados bloques;
    // Key 4,3 lies in the middle of the net result section, so the blocks after it in the same
    // section have to appear as well.
    bloques.rechazar << Clave { 4, 3 };
    const Resultado r = m_f.ejecutar(escenario(Completo), &bloques);
    QString esperadas = SecuenciaCompleta;
    // The blanks on both sides are part of the search. Without the one behind it, " 4,3" would
    // also match the start of 4,38.
    esperadas.replace(QStringLiteral(" 4,3 "), QStringLiteral(" "));
    QCOMPARE(reglasvaloracion::texto(r.claves), esperadas);
    QCOMPARE(r.mensajes.size(), 1);
    // Only the prefix is compared, as the rest of the text comes from the refusal itself.
    QVERIFY2(r.mensajes.first().startsWith(QStringLiteral("Error en AñadirTexto: ")),
             qPrintable(r.mensajes.first()));
}

// Without services of its own the routine lists codes 13 and 14 with an
// empty text through the program's data-check sink and shows through the
// current message service.
void TestReglasValoracion::serviciosDelPrograma()
{
    common::ScopedMessageRecorder actual;
    common::MemoryFindings lista;
    // The call returns the sink that was in place. It is kept because the program-wide one has to
    // be put back before the local list goes out of scope.
    common::Findings *antes = common::setFindings(&lista);
    const reglasvaloracion::Escenario e
        = escenario(QStringLiteral("analisis=1; objetivo=1; empresavaloradora='  '; empresasolicitante=' '"));
    // The values are set before the table is opened, in the same order as in the other tests that
    // build the routine by hand.
    m_f.poner(e);
    const std::unique_ptr<common::ReportVariableTable> tabla = m_f.variables().open(0);
    reglasvaloracion::BloquesGrabados bloques;
    // The refused opening block is there to cause one message, which shows where the routine sends
    // messages when it was given no service.
    bloques.rechazar << Clave { 0, 0 };
    {
        // Built without arguments inside its own block, so that it is gone before the earlier sink
        // is restored.
        informevaloracion::Corvane2008 rutina;
        rutina.RedactarInforme(
            reglasvaloracion::valoresTexto(e, tabla.get(), m_f.analisis(e.analisis), &bloques));
    }
    // Restored before the first comparison: a failing QCOMPARE leaves the function at once and
    // would otherwise leave the program pointing at a destroyed list.
    common::setFindings(antes);

    QCOMPARE(lista.findings(),
             (QList<common::MemoryFindings::Finding> { { 13, QString() }, { 14, QString() } }));
    // The first 11 characters are three keys and two blanks. The refused 0,0 is missing, and the
    // run goes on with 0,4, the heading and the purchase block.
    QCOMPARE(reglasvaloracion::texto(bloques.claves).left(11), QStringLiteral("0,4 0,1 1,1"));
    QCOMPARE(actual.count(), 1);
    QVERIFY(actual.last().text.startsWith(QStringLiteral("Error en AñadirTexto: ")));
}

// One pass of pending events between the headings and the sections; by
// default the application's.
void TestReglasValoracion::eventosEntreLasDosPasadas()
{
    reglasvaloracion::BloquesGrabados bloques;
    // Gets one entry for each pass of events, holding the number of blocks appended by then. Its
    // length therefore tells how many passes there were.
    QList<qsizetype> enLaPasada;
    m_f.poner(escenario(Completo));
    const std::unique_ptr<common::ReportVariableTable> tabla = m_f.variables().open(0);
    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    const reglasvaloracion::Escenario e = escenario(QStringLiteral("analisis=2,4,3"));
    {
        // The function given for the events is called by the routine itself, so it sees the blocks
        // exactly as they stand between the two passes.
        informevaloracion::Corvane2008 rutina({ &mensajes, &hallazgos, [&] {
                                                   enLaPasada << bloques.claves.size();
                                               } });
        rutina.RedactarInforme(
            reglasvaloracion::valoresTexto(e, tabla.get(), m_f.analisis(e.analisis), &bloques));
    }
    // By then there are four blocks, 0,0, 0,4 and the headings 0,2 and 0,3. Analysis 3 has no
    // heading. One entry also proves that there was a single pass.
    QCOMPARE(enLaPasada, QList<qsizetype> { 4 });
    QVERIFY(bloques.claves.size() > 4);

    // A queued call runs only when the event loop is served, so the flag can turn true only if the
    // routine processes the application's events.
    bool corrio = false;
    QMetaObject::invokeMethod(
        this, [&corrio] { corrio = true; }, Qt::QueuedConnection);
    // The empty function stands for "none given" and makes the routine fall back on its default.
    informevaloracion::Corvane2008 porDefecto({ &mensajes, &hallazgos, {} });
    // The same recorder is used again, so the keys of the first run are removed before the second
    // one is compared.
    bloques.claves.clear();
    porDefecto.RedactarInforme(
        reglasvaloracion::valoresTexto(e, tabla.get(), m_f.analisis(QStringLiteral("2")), &bloques));
    QVERIFY(corrio);
    QCOMPARE(reglasvaloracion::texto(bloques.claves), QStringLiteral("0,0 0,4 0,2 2,1"));
}

// The full run over the store of the program's local report database (a
// copy of quintara's built file) as over the rows held in memory.
void TestReglasValoracion::sobreLaBaseLocalDeInformes()
{
    const reglasvaloracion::Escenario e = escenario(Completo);
    // The run over the rows in memory goes first, so an error in the scenario itself shows before
    // the database file is involved.
    const Resultado enMemoria = m_f.ejecutar(e);
    QVERIFY2(enMemoria.error.isEmpty(), qPrintable(enMemoria.error));

    // The copy lives in a temporary folder that is removed with this object, so the built file is
    // never written to.
    QTemporaryDir carpeta(testsupport::scratchBase() + QStringLiteral("/informes-XXXXXX"));
    QVERIFY(carpeta.isValid());
    const QString copia = carpeta.filePath(QStringLiteral("v2008.xel"));
    QVERIFY(QFile::copy(reglasvaloracion::rutaBaseInstalada(), copia));
    // The copy takes over the permissions of the source. If the built file is read-only the writes
    // below would fail, so the owner is given write access.
    QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
    const QString conexion = QStringLiteral("informes_reglas");
    {
        // The inner block limits the life of every handle on the connection. Qt requires them to
        // be gone before removeDatabase is called below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(copia);
        QVERIFY(db.open());
        // The store asks for its connection through this function, which holds a copy of the
        // handle and so must also end with the block.
        workspace::LocalReportVariables store(common::ProgramId::Quintara, [db] { return db; });
        std::unique_ptr<common::ReportVariableTable> tabla = store.open(0);
        QVERIFY(tabla);
        // The lists the run leaves empty, as the engine writes them.
        for (const common::ReportVariableRow &f : tabla->rows()) {
            // Format "T" marks the rows that hold text. The others hold an amount.
            if (f.formato == u"T") {
                QString error;
                // An empty text is written and not Null, because a Null list reads as "0" and the
                // rules would take it for a filled one.
                QVERIFY2(tabla->write(f.nombre, std::nullopt, QStringLiteral(""), false, &error),
                         qPrintable(error));
            }
        }
        // The scenario's values go in after the lists were emptied, so the lists it fills keep
        // their text.
        for (const auto &[nombre, valor] : e.valores) {
            const std::optional<common::ReportVariableRow> f = tabla->find(nombre);
            // A name the file lacks fails here, before the row's format is read from it.
            QVERIFY2(f, qPrintable(nombre));
            QString error;
            const bool texto = f->formato == u"T";
            // A row takes either an amount or a text, and the other one is passed as absent. The
            // row's own format decides, not the look of the value, so a year list such as 2020
            // stays a text.
            QVERIFY2(tabla->write(nombre,
                                  texto ? std::nullopt : std::optional(common::Currency(valor.toDouble())),
                                  texto ? std::optional(valor) : std::nullopt, false, &error),
                     qPrintable(error));
        }
        common::MessageRecorder mensajes;
        common::MemoryFindings hallazgos;
        reglasvaloracion::BloquesGrabados bloques;
        informevaloracion::Corvane2008 rutina({ &mensajes, &hallazgos, [] {
                                               } });
        rutina.RedactarInforme(
            reglasvaloracion::valoresTexto(e, tabla.get(), m_f.analisis(e.analisis), &bloques));
        // Compared with the written-out sequence and not with the run in memory, so a fault common
        // to both stores would still show.
        QCOMPARE(reglasvaloracion::texto(bloques.claves), SecuenciaCompleta);
        QCOMPARE(hallazgos.count(), 0);
        QVERIFY2(mensajes.texts().isEmpty(), qPrintable(mensajes.texts().join(u'\n')));
        // The table is released before the connection is closed, as it works on that connection.
        tabla.reset();
        db.close();
    }
    // Done outside the block, when the handle and the store are gone, so the name is free again
    // without a warning from Qt about a connection in use.
    QSqlDatabase::removeDatabase(conexion);
}

VENNICK_TEST_MAIN(TestReglasValoracion)
#include "tst_reglasvaloracion.moc"
