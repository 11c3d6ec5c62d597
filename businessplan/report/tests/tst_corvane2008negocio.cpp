// merovane's report-text rules over its real report variables (the rows of
// the built report database) and the chosen analyses read from the database
// under test: which blocks a business-plan report gets and in which order,
// and how the routine and each rule end on bad input.
#include "businessplan/report/tests/support/reglasfixture.h"

#include "workspace/localreportvariables.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using reglasnegocio::Clave;
using reglasnegocio::escenario;
using reglasnegocio::Resultado;

namespace {

// The groups' blocks of the nominal plan, as the rules append them.
const QString PlanNominal
    = QStringLiteral("1,1 1,2 1,3 1,4 1,5 1,7 1,8 1,10 1,11 1,14 1,15 1,16 1,19 1,18 2,12");
// The keys stand in append order, not number order. The verdict on the return fills one place
// between 3,17 and 3,18 (here 3,9), and the paragraph on the years short of cash follows 3,18
// (here 3,11). PlanNominal ends in its scorecard paragraph, so `chopped(5)` on it drops " 2,12"
// with its blank.
const QString RentabilidadNominal = QStringLiteral("3,0 3,14 3,15 3,16 3,17 3,9 3,18 3,11");

// Whether `buscadas` occur in `claves` in this order (others may stand
// between them).
bool enOrden(const QList<Clave> &claves, const QList<Clave> &buscadas)
{
    // `i` counts the keys matched so far and doubles as the position of the next one wanted. For
    // 1,4 1,5 1,7 against 1,4 1,7 it goes 1, 1, 2 and the result is true. The size test keeps
    // `at(i)` in range once all are found; an empty `buscadas` is true for whatever list.
    qsizetype i = 0;
    for (const Clave &c : claves) {
        if (i < buscadas.size() && c == buscadas.at(i))
            ++i;
    }
    return i == buscadas.size();
}

// The keys of `claves` in group `grupo`.
QList<Clave> delGrupo(const QList<Clave> &claves, qint32 grupo)
{
    // Order and repeats are kept, so the size of the result also shows a paragraph appended twice.
    QList<Clave> l;
    for (const Clave &c : claves) {
        if (c.grupo == grupo)
            l << c;
    }
    return l;
}

} // namespace

// The tests share one fixture whose variable rows outlive a single test. A run therefore starts
// from a complete set of values built on the nominal plan, and a test that changes a row's format
// has to put it back.
class TestCorvane2008 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots, and a failure here keeps them from running.
    void initTestCase();

    // A slot ending in `_data` fills the table for the slot of the same name, which then runs once
    // per row. The pairing goes by name, so the two must be renamed together.
    void bloquesElegidos_data();
    void bloquesElegidos();
    void variableQueFaltaLeeCero();
    void falloDeUnaRegla_data();
    void falloDeUnaRegla();
    void sinTablaDeVariables();
    void falloDelRecorrido_data();
    void falloDelRecorrido();
    void bloqueRechazadoNoDetieneLasReglas();
    void terminaEnLaPrimeraFilaTrasLosEventos();
    void sobreLaBaseLocalDeInformes();

private:
    reglasnegocio::ReglasFixture m_f;
};

void TestCorvane2008::initTestCase()
{
    // `t` is declared by the macro and moved into the fixture below, so nothing here may use it
    // after `preparar`.
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    QVERIFY2(m_f.preparar(std::move(t), &why), qPrintable(why));
}

void TestCorvane2008::bloquesElegidos_data()
{
    // Changes to the nominal plan (both analyses, every comparison clear of
    // its threshold).
    QTest::addColumn<QString>("cambios");
    // The keys expected in this order; with `exacta` the whole sequence.
    QTest::addColumn<QString>("esperadas");
    // When false, `esperadas` need only occur in order, and `ausentes` names the alternatives that
    // must not appear. Rows with true leave `ausentes` empty, since comparing the whole sequence
    // already rules out extra blocks.
    QTest::addColumn<bool>("exacta");
    QTest::addColumn<QString>("ausentes");

    const QString ninguna;

    // The chosen analyses: openings first, then each analysis's texts in
    // list order, then the closing.
    QTest::newRow("analysis 1") << "analisis=1" << "0,0 " + PlanNominal + " 0,-1" << true << ninguna;
    QTest::newRow("analysis 2") << "analisis=2" << "0,1 " + RentabilidadNominal + " 0,-1" << true << ninguna;
    // Each digit of `analisis` is one chosen id, in list order. The openings (0,0 for 1 and 0,1
    // for 2) come together ahead of the texts, because the routine goes through the whole list for
    // them first.
    QTest::newRow("analyses 1, 2") << "analisis=12"
                                   << "0,0 0,1 " + PlanNominal + u' ' + RentabilidadNominal + " 0,-1" << true
                                   << ninguna;
    // List order decides, not the id: "21" turns round both the openings and the texts.
    QTest::newRow("analyses 2, 1") << "analisis=21"
                                   << "0,1 0,0 " + RentabilidadNominal + u' ' + PlanNominal + " 0,-1" << true
                                   << ninguna;
    // An id without texts adds neither opening nor blocks, yet the closing still comes.
    QTest::newRow("analysis 7") << "analisis=7" << "0,-1" << true << ninguna;
    // The unknown id in the middle must not stop the walk: analysis 2 after it keeps its opening
    // and its texts.
    QTest::newRow("analyses 1, 7, 2")
        << "analisis=172" << "0,0 0,1 " + PlanNominal + u' ' + RentabilidadNominal + " 0,-1" << true << ninguna;
    QTest::newRow("no analysis") << "analisis=" << "0,-1" << true << ninguna;

    // Every variable 0 (or empty): sales equal to a break-even of 0, no
    // financing block, no scorecard paragraph, a mean return of 0 not above
    // a rate of 0.
    QTest::newRow("every variable 0")
        << "analisis=12; stock_seguridad=0; NPCIII=0; ventas_anuales1=0; puntomuerto_anual=0; PROV_0=0; "
           "Prestamos=0; %grado_autonomia_inicial=0; epi_cmi=; posicion=0; %TASA_LIBRE_RIESGO=0; "
           "LIMITE_INFERIOR_RENTABILIDAD=0; LIMITE_SUPERIOR_RENTABILIDAD=0; RENTABILIDAD_MEDIA=0"
        << "0,0 0,1 1,1 1,2 1,3 1,4 1,6 1,7 1,9 1,10 1,12 1,14 1,15 1,19 1,18 "
           "3,0 3,14 3,15 3,16 3,17 3,7 3,18 3,11 0,-1"
        << true << ninguna;

    // Safety stock and short-term debts.
    QTest::newRow("safety stock 0") << "stock_seguridad=0" << "1,4 1,6 1,7" << false << "1,5";
    // Blocks 1,5 and 1,6 exclude each other, as do 1,8 and 1,9 for the debt; each row therefore
    // lists the other one as absent.
    QTest::newRow("safety stock 12") << "stock_seguridad=12" << "1,4 1,5 1,7" << false << "1,6";
    // A stock of -1 gets the same block as 12, so 1,6 is for exactly 0 and not for "no positive
    // stock".
    QTest::newRow("safety stock below 0") << "stock_seguridad=-1" << "1,5" << false << "1,6";
    QTest::newRow("short-term debt 0") << "NPCIII=0" << "1,7 1,9 1,10" << false << "1,8";
    QTest::newRow("short-term debt 1") << "NPCIII=1" << "1,7 1,8 1,10" << false << "1,9";

    // Sales of year 1 against the break-even.
    QTest::newRow("sales at the break-even") << "ventas_anuales1=50000; puntomuerto_anual=50000"
                                             << "1,10 1,12 1,14" << false << "1,11 1,13";
    // One cent must be enough to change the block. If either figure were rounded to whole units,
    // 50000.01 and 49999.99 would both equal 50000 and give 1,12 instead of 1,11 and 1,13.
    QTest::newRow("sales a cent above") << "ventas_anuales1=50000.01; puntomuerto_anual=50000"
                                        << "1,10 1,11 1,14" << false << "1,12 1,13";
    QTest::newRow("sales a cent below") << "ventas_anuales1=49999.99; puntomuerto_anual=50000"
                                        << "1,10 1,13 1,14" << false << "1,11 1,12";

    // The financing block: autonomy, supplier credit, bank loan against 1.
    const QString financiacion = QStringLiteral("1,16 1,17 1,22 1,23");
    // The nominal plan gets 1,16. Changing the autonomy alone to exactly 100 swaps it for 1,17,
    // and above 100 no financing block is left. Supplier credit and bank loan decide only below
    // 100.
    QTest::newRow("autonomy 100") << "%grado_autonomia_inicial=100" << "1,15 1,17 1,19" << false
                                  << "1,16 1,22 1,23";
    QTest::newRow("autonomy 120") << "%grado_autonomia_inicial=120" << "1,15 1,19" << false << financiacion;
    // 99.5 is still below 100, so the two sources are looked at; with both at 0 there is nothing
    // to describe and no block comes.
    QTest::newRow("autonomy 99.5, no loans") << "%grado_autonomia_inicial=99.5; PROV_0=0; Prestamos=0"
                                             << "1,15 1,19" << false << financiacion;
    // The loan is compared strictly with 1 on both sides. Exactly 1 is neither above (1,16) nor
    // below (1,22), so no block is added even with supplier credit of 5000.
    QTest::newRow("bank loan equal to 1") << "%grado_autonomia_inicial=80; PROV_0=5000; Prestamos=1"
                                          << "1,15 1,19" << false << financiacion;
    QTest::newRow("bank 20000") << "%grado_autonomia_inicial=80; PROV_0=5000; Prestamos=20000"
                                << "1,15 1,16 1,19" << false << "1,17 1,22 1,23";
    // A loan under 1 counts as no loan: 0.5 gives 1,22 just as 0 does in the row below.
    QTest::newRow("bank 0.5") << "%grado_autonomia_inicial=80; PROV_0=5000; Prestamos=0.5"
                              << "1,15 1,22 1,19" << false << "1,16 1,17 1,23";
    QTest::newRow("bank 0, supplier credit") << "%grado_autonomia_inicial=80; PROV_0=5000; Prestamos=0"
                                             << "1,15 1,22 1,19" << false << "1,16 1,17 1,23";
    // Without supplier credit a loan above 1 gives 1,23 in place of 1,16. With the loan at 1, in
    // the next row, that block goes too.
    QTest::newRow("supplier 0, bank 20000") << "%grado_autonomia_inicial=80; PROV_0=0; Prestamos=20000"
                                            << "1,15 1,23 1,19" << false << "1,16 1,17 1,22";
    QTest::newRow("supplier 0, bank 1") << "%grado_autonomia_inicial=80; PROV_0=0; Prestamos=1"
                                        << "1,15 1,19" << false << financiacion;

    // The scorecard paragraph, after 19 and 18.
    QTest::newRow("EPI9") << "analisis=1; epi_cmi=EPI9; posicion=10"
                          << "0,0 " + PlanNominal + " 0,-1" << true << ninguna;
    // The position splits at 50, with 50 itself on the lower side. The fraction counts: 50.2
    // already gives 2,9, which rounding to 50 would turn into 2,8. The mixed spellings (epi6,
    // Epi4, EPI12) show that the key is matched without regard to case.
    QTest::newRow("epi6 at 50") << "epi_cmi=epi6; posicion=50" << "1,19 1,18 2,8" << false << "2,9";
    QTest::newRow("epi6 at 50.2") << "epi_cmi=epi6; posicion=50.2" << "1,19 1,18 2,9" << false << "2,8";
    QTest::newRow("Epi4 at 50") << "epi_cmi=Epi4; posicion=50" << "1,18 2,4" << false << "2,5";
    QTest::newRow("epi4 at 50.5") << "epi_cmi=epi4; posicion=50.5" << "1,18 2,5" << false << "2,4";
    // The keys epi4, epi5 and epi6 each have a pair of paragraphs: 2,4 and 2,5, then 2,6 and 2,7,
    // then 2,8 and 2,9. The second of each pair is for a position above 50.
    QTest::newRow("epi5 at 51") << "epi_cmi=epi5; posicion=51" << "1,18 2,7" << false << "2,6";
    QTest::newRow("epi1") << "epi_cmi=epi1" << "1,18 2,1" << false << ninguna;
    QTest::newRow("epi7") << "epi_cmi=epi7" << "1,18 2,10" << false << ninguna;
    QTest::newRow("EPI12") << "epi_cmi=EPI12" << "1,18 2,15" << false << ninguna;
    // A key outside the known ones is no error: the plan simply ends at 1,18, which is PlanNominal
    // without its last five characters.
    QTest::newRow("epi13 adds none")
        << "analisis=1; epi_cmi=epi13" << "0,0 " + PlanNominal.chopped(5) + " 0,-1" << true << ninguna;
    QTest::newRow("an empty key adds none")
        << "analisis=1; epi_cmi=" << "0,0 " + PlanNominal.chopped(5) + " 0,-1" << true << ninguna;

    // The return verdict: risk-free 4, limits 8 and 16.
    const auto veredicto = [](const char *nombre, const char *r, bool autoempleo, int esperado) {
        // Collects the verdict paragraphs 3,1 to 3,10 except the expected one. They go into
        // `ausentes`, so a row fails if a second verdict appears anywhere, not just if the
        // expected one is missing.
        QStringList otros;
        for (int e = 1; e <= 10; ++e) {
            if (e != esperado)
                otros << QStringLiteral("3,%1").arg(e);
        }
        QTest::newRow(nombre) << QStringLiteral("analisis=2; autoempleo=%1; RENTABILIDAD_MEDIA=%2")
                                     .arg(autoempleo ? 1 : 0)
                                     .arg(QLatin1String(r))
                              << QStringLiteral("3,17 3,%1 3,18").arg(esperado) << false
                              << otros.join(u' ');
    };
    // The ten verdicts are two runs of five in the same order: below 0, up to the risk-free rate,
    // under the lower limit, within the band, above the upper limit. Self-employment takes 1 to 5
    // and the rest 6 to 10, so a return of 12 gives 3,9 here and 3,4 with self-employment.
    veredicto("return 12, within the band", "12", false, 9);
    // Both limits belong to the band: 8 and 16 give 3,9, as 12 does.
    veredicto("return 8, at the lower limit", "8", false, 9);
    veredicto("return 16, at the upper limit", "16", false, 9);
    veredicto("return 6, below the band", "6", false, 8);
    veredicto("return 17, above the band", "17", false, 10);
    // The rate itself does not count as beaten: 4 against 4 stays at 3,7, and a return must exceed
    // 4 before the limits matter.
    veredicto("return 4, at the risk-free rate", "4", false, 7);
    veredicto("return 3, below the risk-free rate", "3", false, 7);
    // A return of 0 is not a loss; 3,6 needs a value below 0.
    veredicto("return 0", "0", false, 7);
    veredicto("return -0.5", "-0.5", false, 6);
    veredicto("self-employment, return 12", "12", true, 4);
    veredicto("self-employment, return 6", "6", true, 3);
    veredicto("self-employment, return 17", "17", true, 5);
    veredicto("self-employment, return 3", "3", true, 2);
    veredicto("self-employment, return -0.5", "-0.5", true, 1);
    // Limits the wrong way round: below the lower and above the upper both
    // hold, each paragraph in its order.
    QTest::newRow("lower limit above the upper")
        << "analisis=2; LIMITE_INFERIOR_RENTABILIDAD=20; LIMITE_SUPERIOR_RENTABILIDAD=10"
        << "0,1 3,0 3,14 3,15 3,16 3,17 3,8 3,10 3,18 3,11 0,-1" << true << ninguna;

    // The years short of cash.
    QTest::newRow("no year short of cash")
        << "analisis=2; años_tesoreria_negativa=; años_insolvencia=" << "3,18 3,11" << false << "3,12 3,13";
    // The paragraph after 3,18 is one of three. Years of negative cash give 3,13; failing those,
    // years of insufficient cash give 3,12; with both lists empty it is 3,11.
    QTest::newRow("only insufficient cash") << "analisis=2; años_insolvencia=Año 2"
                                            << "3,18 3,12" << false << "3,11 3,13";
    QTest::newRow("negative cash in year 3") << "analisis=2; años_tesoreria_negativa=Año 3"
                                             << "3,18 3,13" << false << "3,11 3,12";
    // Both lists are filled, but negative cash takes precedence and the insufficient years add no
    // paragraph of their own.
    QTest::newRow("negative and insufficient")
        << "analisis=2; años_tesoreria_negativa=Año 3; años_insolvencia=Año 2, Año 4"
        << "3,18 3,13 0,-1" << false << "3,11 3,12";
    // Blanks alone do not count as a year: the result is the same 3,11 as for two empty lists.
    QTest::newRow("lists of blanks read empty")
        << "analisis=2; años_tesoreria_negativa=\"   \"; años_insolvencia=\"  \"" << "3,18 3,11" << false
        << "3,12 3,13";
}

void TestCorvane2008::bloquesElegidos()
{
    QFETCH(QString, cambios);
    QFETCH(QString, esperadas);
    QFETCH(bool, exacta);
    QFETCH(QString, ausentes);

    // The row's changes are laid over the nominal values, so a row names just what it varies and
    // the other rules keep their nominal outcome.
    const Resultado r = m_f.ejecutar(escenario(cambios, reglasnegocio::nominal()));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // The text form serves both for the exact comparison and as the failure message, which then
    // shows the whole sequence obtained.
    const QString obtenidas = reglasnegocio::texto(r.claves);
    if (exacta)
        QCOMPARE(obtenidas, esperadas);
    else
        QVERIFY2(enOrden(r.claves, reglasnegocio::claves(esperadas)), qPrintable(obtenidas));
    // Runs for exact rows too, where the list is empty and nothing is checked.
    for (const Clave &c : reglasnegocio::claves(ausentes))
        QVERIFY2(!r.claves.contains(c),
                 qPrintable(reglasnegocio::texto({ c }) + QStringLiteral(" in ") + obtenidas));
    // The closing ends every report, once; at most one scorecard paragraph
    // and one financing block.
    QCOMPARE(r.claves.count(Clave { 0, -1 }), 1);
    // `last()` needs a non-empty list. The count above guarantees it, because a failed QCOMPARE
    // leaves the function.
    QCOMPARE(r.claves.last(), (Clave { 0, -1 }));
    QVERIFY2(delGrupo(r.claves, 2).size() <= 1, qPrintable(obtenidas));
    int financiacion = 0;
    // The four financing blocks are alternatives, so their counts are added up: two different ones
    // are as wrong as one repeated.
    for (const qint32 e : { 16, 17, 22, 23 })
        financiacion += int(r.claves.count(Clave { 1, e }));
    QVERIFY2(financiacion <= 1, qPrintable(obtenidas));
    // Every name the rules read is one of merovane's variables.
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

// A name missing from the table is warned about (exclamation) and reads 0;
// the rules go on.
void TestCorvane2008::variableQueFaltaLeeCero()
{
    // A second store receives a copy of every row but one. The fixture's own rows stay whole for
    // the other tests.
    common::MemoryReportVariables sinUna(common::ProgramId::Merovane);
    m_f.poner(reglasnegocio::nominal());
    const std::unique_ptr<common::ReportVariableTable> todas = m_f.variables().open(0);
    for (const common::ReportVariableRow &fila : todas->rows()) {
        // Compared without regard to case, so the row is left out however the table spells its
        // name.
        if (fila.nombre.compare(u"@stock_seguridad@", Qt::CaseInsensitive) != 0)
            sinUna.addRow(0, fila.nombre, fila.formato) = fila;
    }
    common::MessageRecorder mensajes;
    reglasnegocio::BloquesGrabados bloques;
    const std::unique_ptr<common::ReportVariableTable> tabla = sinUna.open(0);
    // The empty hook replaces the default, which would run the application's pending events.
    informenegocio::Corvane2008 rutina({ &mensajes, [] { } });
    rutina.ImponerTextoAnalisis2008(
        nullptr, reglasnegocio::valoresTexto(tabla.get(), m_f.analisis(QStringLiteral("1")), &bloques));

    // Comparing the whole list also proves that the missing name is reported once and no other
    // name is. The blank at the end belongs to the message.
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("Variable @STOCK_SEGURIDAD@ no encontrada en la tabla de variables ") });
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    // Reading 0 for the stock selects 1,6 instead of 1,5, the same as a stored 0 would. The
    // replacement cannot touch 1,15, whose text does not contain "1,5".
    QString esperadas = QStringLiteral("0,0 ") + PlanNominal + QStringLiteral(" 0,-1");
    esperadas.replace(QStringLiteral("1,5"), QStringLiteral("1,6"));
    QCOMPARE(reglasnegocio::texto(bloques.claves), esperadas);
}

void TestCorvane2008::falloDeUnaRegla_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("analisis");
    QTest::addColumn<QString>("esperadas");

    // A figure that is not a number ends its rule where it is read, without
    // a message; the next analysis and the closing still come.
    QTest::newRow("the autonomy, read after block 15")
        << "@%grado_autonomia_inicial@"
        << "12"
        << "0,0 0,1 1,1 1,2 1,3 1,4 1,5 1,7 1,8 1,10 1,11 1,14 1,15 " + RentabilidadNominal + " 0,-1";
    // The sales are needed before the first block of the plan, so the analysis leaves only its
    // opening 0,0, which was appended in the earlier pass.
    QTest::newRow("the sales, read first") << "@ventas_anuales1@"
                                           << "12"
                                           << "0,0 0,1 " + RentabilidadNominal + " 0,-1";
    // The failure comes after 1,18, so just the scorecard paragraph is lost; what a rule appended
    // before failing stays.
    QTest::newRow("the scorecard position") << "@posicion@"
                                            << "12"
                                            << "0,0 0,1 " + PlanNominal.chopped(5) + u' ' + RentabilidadNominal
            + " 0,-1";
    // Here the failing analysis comes first in the list, which shows that the following one still
    // gets all its texts. The return is read before 3,0, so none of group 3 appears.
    QTest::newRow("the mean return, analyses 2, 1") << "@RENTABILIDAD_MEDIA@"
                                                    << "21"
                                                    << "0,1 0,0 " + PlanNominal + " 0,-1";
    QTest::newRow("self-employment") << "@autoempleo@"
                                     << "2"
                                     << "0,1 0,-1";
}

void TestCorvane2008::falloDeUnaRegla()
{
    QFETCH(QString, nombre);
    QFETCH(QString, analisis);
    QFETCH(QString, esperadas);

    // The row turned into a text holding no number for this run.
    common::ReportVariableRow &fila = m_f.variables().addRow(0, nombre, QStringLiteral("M"));
    // The format is saved because the row belongs to the shared fixture.
    const QString formato = fila.formato;
    // With the text format the row can hold "n/d", which the rule then fails to turn into a
    // number.
    fila.formato = QStringLiteral("T");
    // The scenario names variables without their @ signs: "@posicion@" becomes "posicion".
    const QString cambios = QStringLiteral("analisis=%1; %2=n/d").arg(analisis, nombre.mid(1).chopped(1));
    const Resultado r = m_f.ejecutar(escenario(cambios, reglasnegocio::nominal()));
    // Restored before the checks, since a failing one returns at once and would leave the text row
    // to the tests after it. The row is looked up again by name instead of going through the
    // reference taken before the run.
    common::ReportVariableRow &restaurada = m_f.variables().addRow(0, nombre, formato);
    restaurada.formato = formato;
    // Clears the "n/d", which would otherwise stay in the row.
    restaurada.valortexto = QString();

    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(reglasnegocio::texto(r.claves), esperadas);
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

// Without the variables table the rules end at once, silently; the
// openings and the closing still come.
void TestCorvane2008::sinTablaDeVariables()
{
    common::MessageRecorder mensajes;
    reglasnegocio::BloquesGrabados bloques;
    informenegocio::Corvane2008 rutina({ &mensajes, [] { } });
    // No table at all differs from a missing name: there is no warning and no reading as 0. Ids 2
    // and 1 still give their openings in list order.
    rutina.RedactarInforme(reglasnegocio::valoresTexto(nullptr, m_f.analisis(QStringLiteral("21")), &bloques));
    QCOMPARE(reglasnegocio::texto(bloques.claves), QStringLiteral("0,1 0,0 0,-1"));
    QVERIFY2(mensajes.texts().isEmpty(), qPrintable(mensajes.texts().join(u'\n')));
}

void TestCorvane2008::falloDelRecorrido_data()
{
    QTest::addColumn<QString>("conjunto");
    QTest::addColumn<bool>("sinRecordset");
    QTest::addColumn<QString>("esperadas");
    QTest::addColumn<QString>("descripcion");

    QTest::newRow("no analyses recordset") << "1" << true << ""
                                           << "Variable de objeto o bloque With no establecida";
    // The first pass appends the opening of row 1, then meets "x".
    QTest::newRow("an id that is not a number") << "1x" << false << "0,0"
                                                << "No coinciden los tipos";
}

// A failure of the routine itself shows its message (critical icon) and
// skips the rest: what was appended stays, no closing block.
void TestCorvane2008::falloDelRecorrido()
{
    QFETCH(QString, conjunto);
    QFETCH(bool, sinRecordset);
    QFETCH(QString, esperadas);
    QFETCH(QString, descripcion);

    common::MessageRecorder mensajes;
    reglasnegocio::BloquesGrabados bloques;
    m_f.poner(reglasnegocio::nominal());
    const std::unique_ptr<common::ReportVariableTable> tabla = m_f.variables().open(0);
    // Set by the hook, so it tells whether the routine got as far as running the pending events.
    bool eventos = false;
    informenegocio::Corvane2008 rutina({ &mensajes, [&eventos] { eventos = true; } });
    // With a null recordset the walk fails before appending anything, hence the empty `esperadas`.
    // With "1x" the first row succeeds and leaves 0,0 behind.
    data::Recordset *elegidos = sinRecordset ? nullptr : m_f.analisis(conjunto, QStringLiteral("comotexto"));
    rutina.RedactarInforme(reglasnegocio::valoresTexto(tabla.get(), elegidos, &bloques));

    QCOMPARE(reglasnegocio::texto(bloques.claves), esperadas);
    // One message in total: the failure is reported once, not again for each analysis.
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().text,
             QStringLiteral("Error en la imposición del Texto del análisis 2008: ") + descripcion);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
    // The events are part of what a failure skips, along with the closing.
    QVERIFY(!eventos);
}

// A block the window refuses is reported by the append and the rules go on
// with the next one.
void TestCorvane2008::bloqueRechazadoNoDetieneLasReglas()
{
    reglasnegocio::BloquesGrabados bloques;
    // One refusal falls in the pass over the openings and one in the middle of a rule, so both
    // places are shown to carry on.
    bloques.rechazar << Clave { 1, 10 } << Clave { 0, 1 };
    const Resultado r = m_f.ejecutar(reglasnegocio::nominal(), &bloques);
    // The refused 0,1 is simply not written here, and 1,10 is taken out below together with one of
    // its blanks so that the spacing still matches.
    QString esperadas = QStringLiteral("0,0 ") + PlanNominal + u' ' + RentabilidadNominal + QStringLiteral(" 0,-1");
    esperadas.replace(QStringLiteral(" 1,10 "), QStringLiteral(" "));
    QCOMPARE(reglasnegocio::texto(r.claves), esperadas);
    // One message per refused block.
    QCOMPARE(r.mensajes.size(), 2);
    for (const QString &m : r.mensajes)
        QVERIFY2(m.startsWith(QStringLiteral("Error en AñadirTexto: ")), qPrintable(m));
}

// Pending events run once, after the closing, and the chosen analyses are
// back on their first row.
void TestCorvane2008::terminaEnLaPrimeraFilaTrasLosEventos()
{
    m_f.poner(reglasnegocio::nominal());
    const std::unique_ptr<common::ReportVariableTable> tabla = m_f.variables().open(0);
    reglasnegocio::BloquesGrabados bloques;
    common::MessageRecorder mensajes;
    QStringList vistos;
    // Obtained before the routine is built, because the hook reads its current row.
    data::Recordset *elegidos = m_f.analisis(QStringLiteral("12"));
    // The hook notes the last block and the current row at the moment it runs. `last()` is valid
    // there because the closing has already been appended.
    informenegocio::Corvane2008 rutina({ &mensajes, [&] {
                                            vistos << reglasnegocio::texto({ bloques.claves.last() })
                                                   << QString::number(elegidos->currentRow());
                                        } });
    rutina.RedactarInforme(reglasnegocio::valoresTexto(tabla.get(), elegidos, &bloques));
    // Exactly two entries prove a single run of the hook; a second would add two more. Row 0 shows
    // that the return to the first row happens before the events.
    QCOMPARE(vistos, (QStringList { QStringLiteral("0,-1"), QStringLiteral("0") }));
    QCOMPARE(elegidos->currentRow(), 0);

    // Without a hook of its own the routine runs the application's pending
    // events.
    bool corrio = false;
    // A queued call waits in the event queue, so `corrio` turns true only if the routine itself
    // processes pending events.
    QMetaObject::invokeMethod(
        this, [&corrio] { corrio = true; }, Qt::QueuedConnection);
    // An empty hook selects the default behaviour, unlike the do-nothing lambda of the other
    // tests.
    informenegocio::Corvane2008 sola({ &mensajes, {} });
    reglasnegocio::BloquesGrabados otros;
    sola.RedactarInforme(reglasnegocio::valoresTexto(tabla.get(), elegidos, &otros));
    QVERIFY(corrio);
}

// The same choices over the store of the program's local report database (a
// copy of merovane's built file, where the texts the run does not write are
// Null) as over the rows held in memory.
void TestCorvane2008::sobreLaBaseLocalDeInformes()
{
    // The values move most choices off the nominal plan: stock 0 gives 1,6, a loan of 0.5 gives
    // 1,22, EPI5 at 50.5 gives 2,7, self-employment with 17 gives 3,5, and an insufficient year
    // gives 3,12. Reading a stored value wrongly would therefore show in the sequence.
    const reglasnegocio::Escenario e = escenario(
        QStringLiteral("analisis=21; stock_seguridad=0; Prestamos=0.5; epi_cmi=EPI5; posicion=50.5; "
                       "autoempleo=1; RENTABILIDAD_MEDIA=17; años_insolvencia=Año 2"),
        reglasnegocio::nominal());
    // The run in memory is checked against a literal first, so the later comparison of both runs
    // cannot pass on two equally wrong results.
    const Resultado enMemoria = m_f.ejecutar(e);
    QVERIFY2(enMemoria.error.isEmpty(), qPrintable(enMemoria.error));
    QCOMPARE(reglasnegocio::texto(enMemoria.claves),
             QStringLiteral("0,1 0,0 3,0 3,14 3,15 3,16 3,17 3,5 3,18 3,12 1,1 1,2 1,3 1,4 1,6 1,7 1,8 1,10 "
                            "1,11 1,14 1,15 1,22 1,19 1,18 2,7 0,-1"));

    // The directory and the copy in it are removed when this object goes out of scope.
    QTemporaryDir carpeta(testsupport::scratchBase() + QStringLiteral("/informes-XXXXXX"));
    QVERIFY(carpeta.isValid());
    const QString copia = carpeta.filePath(QStringLiteral("v2008.xel"));
    QVERIFY(QFile::copy(reglasnegocio::rutaVariablesInstaladas(), copia));
    // QFile::copy carries over the permissions of the source, so a read-only installed file would
    // give a copy that cannot be written.
    QVERIFY(QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner));
    const QString conexion = QStringLiteral("informes_reglas");
    {
        // The inner block limits the life of `db`, the store with its captured handle, and the
        // table. Qt requires every handle of a connection to be gone before `removeDatabase`.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(copia);
        QVERIFY(db.open());
        workspace::LocalReportVariables store(common::ProgramId::Merovane, [db] { return db; });
        std::unique_ptr<common::ReportVariableTable> tabla = store.open(0);
        QVERIFY(tabla);
        for (const auto &[nombre, valor] : e.valores) {
            // Each variable of the scenario must already exist in the built file; a name it lacks
            // fails here with that name as the message.
            const std::optional<common::ReportVariableRow> fila = tabla->find(nombre);
            QVERIFY2(fila, qPrintable(nombre));
            const bool esTexto = fila->formato.compare(u"T", Qt::CaseInsensitive) == 0;
            QString error;
            QVERIFY2(tabla->write(nombre, esTexto ? std::nullopt : std::optional(common::Currency(valor.toDouble())),
                                  esTexto ? std::optional(valor) : std::nullopt, false, &error),
                     qPrintable(error));
        }
        common::MessageRecorder mensajes;
        reglasnegocio::BloquesGrabados bloques;
        informenegocio::Corvane2008 rutina({ &mensajes, [] { } });
        rutina.RedactarInforme(reglasnegocio::valoresTexto(tabla.get(), m_f.analisis(e.analisis), &bloques));
        QCOMPARE(reglasnegocio::texto(bloques.claves), reglasnegocio::texto(enMemoria.claves));
        // The texts the scenario does not write remain Null in the file, and reading them must not
        // cause a warning either.
        QVERIFY2(mensajes.texts().isEmpty(), qPrintable(mensajes.texts().join(u'\n')));
        // The table goes before the connection it works on is closed.
        tabla.reset();
        db.close();
    }
    // Called outside the block, once the last handle on the connection has been destroyed.
    QSqlDatabase::removeDatabase(conexion);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here at
// the end, after the definition.
VENNICK_TEST_MAIN(TestCorvane2008)
#include "tst_corvane2008negocio.moc"
