// halvex's report-text rules over its real report variables (the rows of the
// built report database) and the chosen analyses read from the database
// under test: which blocks a report gets, in which order, which data-check
// codes it lists, and how the routine ends on bad input.
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "statements/cashflowindirecto.h"
#include "strategic/report/corvane2008.h"
#include "strategic/report/tests/support/reglasfixture.h"

#include "workspace/localreportvariables.h"

#include <QFile>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using reglastest::Clave;
using reglastest::escenario;
using reglastest::Resultado;

namespace {

// Every variable 0 and every target set, plan type 0, 1000 experiments,
// only the strategic-plan analysis.
const QString TodoCero = QStringLiteral(
    "0,0 1,0 3,0 3,3 3,10 3,19 3,28 3,164 3,62 3,69 3,78 3,87 3,93 3,137 3,101 3,108 3,117 3,126 "
    "3,130 3,132 3,134 3,135 3,138 2,0 2,1 2,6 2,25 2,7 2,8 2,15 0,-1 0,3 0,4 0,8 0,9 0,12 0,-3");

// The conclusions of a run with every variable 0 and targets set.
const QString ConclusionesCero = QStringLiteral("0,-1 0,3 0,4 0,8 0,9 0,12 0,-3");

// A run whose targets are all set, unless `texto` sets some itself.
reglastest::Escenario conObjetivos(const QString &texto)
{
    // A text that names one target flag gets none of the defaults below, so it has to list each
    // target it wants set. "OBJETIVO_FIJADO_INCN_ANO1=0" is therefore enough to leave every target
    // empty, as the row "no target set" does.
    if (texto.contains(QLatin1String("OBJETIVO_FIJADO")))
        return escenario(texto);
    QStringList objetivos;
    for (const char *raiz : { "INCN", "GASTOS_EXPLOTACION", "BAII", "BN", "RF", "NABVI" }) {
        for (int j = 1; j <= 3; ++j)
            objetivos << QStringLiteral("OBJETIVO_FIJADO_%1_ANO%2=1").arg(QLatin1String(raiz)).arg(j);
    }
    // A blank text is not appended, so the joined scenario does not end in an empty assignment.
    if (!texto.trimmed().isEmpty())
        objetivos << texto;
    return escenario(objetivos.join(QLatin1Char(';')));
}

// The keys of `grupo` from `desde` to `hasta`, as text.
QString rango(qint32 grupo, qint32 desde, qint32 hasta)
{
    // Both ends are included: rango(3, 5, 13) gives the nine keys 3,5 to 3,13. With `hasta` below
    // `desde` the list stays empty.
    QList<Clave> l;
    for (qint32 e = desde; e <= hasta; ++e)
        l << Clave { grupo, e };
    return reglastest::texto(l);
}

// Whether `buscadas` occur in `claves` in this order (others may stand
// between them).
bool enOrden(const QList<Clave> &claves, const QList<Clave> &buscadas)
{
    // `i` counts how many of the wanted keys have been met so far. A single pass is enough: taking
    // each wanted key at its earliest chance leaves the most room for those after it.
    qsizetype i = 0;
    for (const Clave &c : claves) {
        // The size test must come first, because `i` stays at buscadas.size() once all are met and
        // at(i) would then be out of range. One key of `claves` satisfies one wanted key at most,
        // so "0,0 0,0" asks for two introductions.
        if (i < buscadas.size() && c == buscadas.at(i))
            ++i;
    }
    // An empty `buscadas` is met by any report. Rows with `ninguna` as expected keys rely on that
    // and check only the absent keys, the codes and the ending.
    return i == buscadas.size();
}

// The codes keep the order in which they were listed and are not sorted, so a comparison with "1 6
// 8 4 9 5 11" also checks the order. An empty list gives an empty text, which is how a row says
// that no code may be listed.
QString codigos(const QList<int> &l)
{
    QStringList t;
    for (int c : l)
        t << QString::number(c);
    return t.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first; if that fails,
// the others are not run. A slot ending in _data fills the rows for the slot of the same name,
// which is then called once per row. The tests share m_f, so what one of them changes in its
// variables or scenario is still there for the next, and a test has to set its own scenario and
// undo other changes.
class TestCorvane2008 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void bloquesYAvisos_data();
    void bloquesYAvisos();
    void cambioDeSigno_data();
    void cambioDeSigno();
    void variableQueFaltaCuentaCero();
    void movimientosDeTesoreria_data();
    void movimientosDeTesoreria();
    void textoQueNoEsNumero_data();
    void textoQueNoEsNumero();
    void sinObjetoDeCalculo();
    void falloDelRecorrido_data();
    void falloDelRecorrido();
    void bloqueRechazadoNoDetieneLasReglas();
    void serviciosDelPrograma();
    void terminaDejandoCorrerLosEventos();
    void sobreLaBaseLocalDeInformes();

private:
    // The text of a shipped block, tags left out, with the scenario's
    // figures in place of their names as the report prints them.
    QString fraseDelBloque(const Clave &clave, const reglastest::Escenario &e);

    // Holds the variables, the analyses and the calculation data that the tests feed to the
    // routine. It is prepared once, in initTestCase, and is not rebuilt between tests.
    reglastest::ReglasFixture m_f;
    // Pairs block keys with the files of their text. It is read once and not changed afterwards;
    // fraseDelBloque searches it.
    QList<clavestest::Registro> m_manifiesto;
};

// Does the costly preparation once for the whole class. Each failure is reported with its reason
// here, so that a missing database or report folder does not show up later as dozens of rows with
// wrong blocks.
void TestCorvane2008::initTestCase()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QString why;
    // The database is moved into the fixture, so `t` must not be used after this line.
    QVERIFY2(m_f.preparar(std::move(t), &why), qPrintable(why));
    // `why` is used again here; its text is shown only when the list comes back empty. An empty
    // list would make fraseDelBloque return an empty text for every key.
    m_manifiesto = clavestest::manifiesto(clavestest::carpetaInforme(QStringLiteral("halvex")), &why);
    QVERIFY2(!m_manifiesto.isEmpty(), qPrintable(why));
}

// Looks the key up in the manifest, reads the file, strips the markup and then puts the scenario's
// figures in. The result is for searching, not for display: a key without a readable file gives an
// empty text, and the caller's search for its sentence fails and shows that.
QString TestCorvane2008::fraseDelBloque(const Clave &clave, const reglastest::Escenario &e)
{
    QString html;
    // The search does not stop at the first match. If several records carried the same key, the
    // text of the last one that could be read would be used.
    for (const clavestest::Registro &r : std::as_const(m_manifiesto)) {
        if (r.clave != clave)
            continue;
        QFile f(clavestest::carpetaInforme(QStringLiteral("halvex")) + u'/' + r.analisis);
        if (f.open(QIODevice::ReadOnly))
            html = QString::fromUtf8(f.readAll());
    }
    // The class [^>] also matches line breaks, so a tag split over two lines is removed whole. The
    // expression is static to be compiled once, as this runs for every row of cambioDeSigno.
    static const QRegularExpression etiqueta(QStringLiteral("<[^>]*>"));
    // Tags are removed without putting a space in their place, and simplified() then turns each
    // run of spaces and line breaks into one space. The expected sentences must therefore be
    // written with single spaces, wherever the block file breaks its lines.
    QString frase = html.remove(etiqueta).simplified();
    // Only names held by the scenario are replaced. Others stay as they are in the block, which is
    // why the expected sentences contain @ano_n@ and @ano_n+1@ literally. The closing @ of a name
    // matters too: @BAII_ESTIMADA_ANO_N+3@ does not match inside
    // @BAII_ESTIMADA_ANO_N+3_inversion@.
    for (const auto &[nombre, valor] : e.valores) {
        // The format comes from the variable's own row, so the same code prints 12500 as
        // "12.500,00 €" for a result and -8.5 as "-8,50 %" for a return. "M" is used when the
        // table has no such row.
        const std::optional<common::ReportVariableRow> fila = m_f.variables().row(0, nombre);
        const QString formato = fila ? fila->formato : QStringLiteral("M");
        // Case is ignored because a block may spell a variable's name with other capitals than the
        // scenario does.
        frase.replace(nombre, common::textoLegible(common::textoConFormato(valor, formato)),
                      Qt::CaseInsensitive);
    }
    return frase;
}

// Each row changes a few figures from the all-zero scenario and names the keys that must and must
// not follow. Pairs or triples of rows stand on both sides of a limit, so moving a comparison from
// "above" to "at least" in the rules breaks one of them. Anything a row does not name is 0, and
// that alone can decide a comparison.
void TestCorvane2008::bloquesYAvisos_data()
{
    // Assignments parted by semicolons, handed to conObjetivos. They are not the final scenario:
    // the default targets are put in front unless the row mentions a target flag.
    QTest::addColumn<QString>("entrada");
    // The keys expected in this order; with `exacta` the whole sequence.
    QTest::addColumn<QString>("esperadas");
    // With false, the expected keys need only occur in their order, so a row stays valid when an
    // unrelated section gains a block.
    QTest::addColumn<bool>("exacta");
    // Needed beside the loose check: keys in order do not show that a rival block was left out.
    QTest::addColumn<QString>("ausentes");
    QTest::addColumn<QString>("avisos");

    const QString ninguna;
    // The nine blocks of turnover for N+1: 3,5 to 3,7 for a rise, 3,10 seen for no change and 3,13
    // for a fall.
    const QString incnAno1 = rango(3, 5, 13);

    QTest::newRow("every variable 0") << "" << TodoCero << true << ninguna << "";
    // The number of experiments does not change the blocks; it only adds code 5. The next row
    // gives 999, the last value below the 1000 of the default scenario, which lists nothing.
    QTest::newRow("one experiment") << "experimentos=1" << TodoCero << true << ninguna << "5";
    QTest::newRow("999 experiments") << "experimentos=999" << ninguna << false << ninguna << "5";

    // The cash of N+1 against N's, told before the short-term debt repaid.
    QTest::newRow("cash N+1 down, debt repaid")
        << "NABVI_ANO_N=79670; NABVI_ESTIMADA_ANO1=-83411; DEUDA_BANCARIA_CP_ANO_N=40000"
        << "3,237 3,214" << false << "3,238"
        << "";
    // 3 against 2 is a rise, so 3,238 comes and 3,237, the block of a fall, must not.
    QTest::newRow("cash N+1 up") << "NABVI_ANO_N=2; NABVI_ESTIMADA_ANO1=3"
                                 << "3,238" << false << "3,237"
                                 << "";
    // 9 against 9 is neither, and no block tells of an unchanged cash here.
    QTest::newRow("cash N+1 as N") << "NABVI_ANO_N=9; NABVI_ESTIMADA_ANO1=9" << ninguna << false
                                   << "3,237 3,238"
                                   << "";

    // Turnover of N+1 above N, by the band of its probability.
    QTest::newRow("turnover N+1 up, 100 %") << "INCN_ESTIMADA_ANO_N+1=5; PROB_CUMPLIMIENTO_INCN_ANO1=100"
                                            << "3,5" << false << "3,6 3,7 3,8 3,9 3,10 3,11 3,12 3,13"
                                            << "";
    // The key depends on the probability band: 100 gives 3,5, 75 gives 3,6 and 50 gives 3,7. The
    // year counts as a rise because N is left at 0 and N+1 is 5.
    QTest::newRow("turnover N+1 up, 75 %") << "INCN_ESTIMADA_ANO_N+1=5; PROB_CUMPLIMIENTO_INCN_ANO1=75"
                                           << "3,6" << false << "3,5 3,7 3,8 3,9 3,10 3,11 3,12 3,13"
                                           << "";
    // 50 still belongs to the lowest band. The row "operating result N+1 down, likely" shows 51
    // already in the middle one.
    QTest::newRow("turnover N+1 up, 50 %") << "INCN_ESTIMADA_ANO_N+1=5; PROB_CUMPLIMIENTO_INCN_ANO1=50"
                                           << "3,7" << false << "3,5 3,6 3,8 3,9 3,10 3,11 3,12 3,13"
                                           << "";
    // A probability above 100 fits no band, so none of the nine blocks for N+1 may appear, and the
    // rules go on without a message.
    QTest::newRow("turnover N+1 up, 101 %")
        << "INCN_ESTIMADA_ANO_N+1=5; PROB_CUMPLIMIENTO_INCN_ANO1=101" << ninguna << false << incnAno1 << "";
    // A difference in the fourth decimal already decides: 1000.0001 is above 1000 and gives 3,7,
    // the rise in the lowest band, as the probability is 0. The 3,4 comes from the trend, where
    // N+3 is left at 0 against 1000 in N.
    QTest::newRow("last decimal above") << "INCN_ANO_N=1000; INCN_ESTIMADA_ANO_N+1=1000.0001"
                                        << "3,4 3,7" << false << "3,10 3,13"
                                        << "";
    // The same limit from the other side: 999.9999 is a fall, so 3,13 takes the place of 3,7.
    // Rounding either figure before comparing would give the unchanged 3,10.
    QTest::newRow("last decimal below") << "INCN_ANO_N=1000; INCN_ESTIMADA_ANO_N+1=999.9999"
                                        << "3,4 3,13" << false << "3,7 3,10"
                                        << "";
    // Turnover goes 1, 2, 3, 4, so each year rises. Probabilities of 100, 75 and 30 then give the
    // first block for N+1 (3,5), the second for N+2 (3,15) and the third for N+3 (3,25). A rule
    // that read the probability of another year would give one of the absent keys.
    QTest::newRow("turnover, each year its own band")
        << "INCN_ANO_N=1; INCN_ESTIMADA_ANO_N+1=2; INCN_ESTIMADA_ANO_N+2=3; INCN_ESTIMADA_ANO_N+3=4; "
           "PROB_CUMPLIMIENTO_INCN_ANO1=100; PROB_CUMPLIMIENTO_INCN_ANO2=75; PROB_CUMPLIMIENTO_INCN_ANO3=30"
        << "3,2 3,5 3,15 3,25" << false << "3,6 3,7 3,14 3,16 3,23 3,24"
        << "";
    // The bands stand in another order than for turnover: 30, 100 and 75 give 3,105, 3,112 and
    // 3,122. A fixed order of bands would pass one of the two rows but not both.
    QTest::newRow("net profit, each year its own band")
        << "BN_ANO_N=1; BN_ESTIMADA_ANO_N+1=2; BN_ESTIMADA_ANO_N+2=3; BN_ESTIMADA_ANO_N+3=4; "
           "PROB_CUMPLIMIENTO_BN_ANO1=30; PROB_CUMPLIMIENTO_BN_ANO2=100; PROB_CUMPLIMIENTO_BN_ANO3=75"
        << "3,100 3,105 3,112 3,122" << false << "3,103 3,104 3,113 3,114 3,121 3,123"
        << "";
    // N+2 is 5: above the 2 of N+1 but below the 10 of N. Expecting the rise 3,112 pins down that
    // a year is compared with the one just before it.
    QTest::newRow("net profit N+2 against N+1, not against N")
        << "BN_ANO_N=10; BN_ESTIMADA_ANO_N+1=2; BN_ESTIMADA_ANO_N+2=5; PROB_CUMPLIMIENTO_BN_ANO2=100"
        << "3,112" << false << "3,118 3,119 3,120"
        << "";
    // The same for turnover: 10 falls to 5 (3,13, at probability 0), then 5 rises to 7 with 75
    // (3,15). Comparing 7 with the 10 of N would make it a fall.
    QTest::newRow("turnover N+2 against N+1")
        << "INCN_ANO_N=10; INCN_ESTIMADA_ANO_N+1=5; INCN_ESTIMADA_ANO_N+2=7; PROB_CUMPLIMIENTO_INCN_ANO2=75"
        << "3,13 3,15" << false << "3,21"
        << "";
    // N+2 is 4 against a nil N+1, a rise at probability 0 (3,114). N+3 equals N+2 at 100, which
    // gives 3,124 and not the fall 3,127. The trend compares 4 with N's 0 and gives 3,100.
    QTest::newRow("net profit N+3 equal to N+2, certain")
        << "BN_ESTIMADA_ANO_N+2=4; BN_ESTIMADA_ANO_N+3=4; PROB_CUMPLIMIENTO_BN_ANO3=100"
        << "3,100 3,114 3,124 3,130" << false << "3,127"
        << "";
    // 51 is the first whole number of the middle band, hence 3,71 for the fall from 5 to 2. N+2 is
    // left at 0 against 2, a fall at probability 0, hence 3,81. As 2 is still a profit, 3,255 must
    // not come.
    QTest::newRow("operating result N+1 down, likely")
        << "BAII_ANO_N=5; BAII_ESTIMADA_ANO_N+1=2; PROB_CUMPLIMIENTO_BAII_ANO1=51"
        << "3,71 3,81" << false << "3,70 3,72 3,255"
        << "";

    // A fall from a loss is a loss that deepens, told as one; a fall from a
    // figure that is no loss stays a fall.
    QTest::newRow("operating loss N+1 deepens, target set")
        << "BAII_ANO_N=-20000; BAII_ESTIMADA_ANO_N+1=-26625; PROB_CUMPLIMIENTO_BAII_ANO1=75"
        << "3,241" << false << "3,70 3,71 3,72 3,220"
        << "";
    // Naming the flag with 0 also switches the default targets off, so the block without a target
    // is wanted. From -5 to -9 the loss deepens: 3,245, and not the plain fall 3,199.
    QTest::newRow("operating loss N+2 deepens, no target")
        << "OBJETIVO_FIJADO_BAII_ANO2=0; BAII_ESTIMADA_ANO_N+1=-5; BAII_ESTIMADA_ANO_N+2=-9"
        << "3,245" << false << "3,199 3,221 3,227 3,242"
        << "";
    // Two blocks from one figure: against N+2, -100 to -250 deepens a loss (3,249), while against
    // N, left at 0, it is a nil year followed by a loss (3,281). 3,240 would claim a loss in N.
    QTest::newRow("net loss N+3 deepens against N+2, certain")
        << "BN_ESTIMADA_ANO_N+2=-100; BN_ESTIMADA_ANO_N+3=-250; PROB_CUMPLIMIENTO_BN_ANO3=100"
        << "3,281 3,249" << false << "3,102 3,127 3,128 3,129 3,240"
        << "";
    // The trend compares N with N+3 only: -8647.35 to -26625 is a deeper loss, whatever the years
    // between, which are 0 here.
    QTest::newRow("operating loss of N+3 deeper than N's")
        << "BAII_ANO_N=-8647.35; BAII_ESTIMADA_ANO_N+3=-26625"
        << "3,239" << false << "3,63 3,232"
        << "";
    // The trend block 3,240 comes before the block of the single year, 3,250, and both tell of a
    // deeper loss. For N+1 the comparison is -19000 against -16482.45.
    QTest::newRow("net loss of N+3 and N+1 deeper, no target")
        << "OBJETIVO_FIJADO_BN_ANO1=0; BN_ANO_N=-16482.45; BN_ESTIMADA_ANO_N+1=-19000; "
           "BN_ESTIMADA_ANO_N+3=-26625"
        << "3,240 3,250" << false << "3,102 3,205 3,229"
        << "";
    // Here the two sides are the same year with and without the plan: -300 against -100. The plain
    // block for a lower result, 3,175, must give way to 3,253.
    QTest::newRow("the plan deepens the operating loss")
        << "tipo=1; BAII_ESTIMADA_ANO_N+3=-100; BAII_ESTIMADA_ANO_N+3_inversion=-300"
        << "3,253" << false << "3,175 3,235"
        << "";
    // The net result has its own block, 3,254. Plan type 3 is used here and type 1 above, and both
    // make the comparison.
    QTest::newRow("the plan deepens the net loss")
        << "tipo=3; BN_ESTIMADA_ANO_N+3=-100; BN_ESTIMADA_ANO_N+3_inversion=-300"
        << "3,254" << false << "3,181 3,236"
        << "";
    // 10 to -5 crosses nil, so neither the fall 3,63 nor the deeper loss 3,239 fits; 3,279 tells
    // of the turn.
    QTest::newRow("a profit turned into a loss is no plain fall") << "BAII_ANO_N=10; BAII_ESTIMADA_ANO_N+3=-5"
                                                                  << "3,279" << false << "3,63 3,239"
                                                                  << "";

    // Expenses with the operating result.
    QTest::newRow("expenses up, result up")
        << "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3=9; BAII_ESTIMADA_ANO_N+3=1"
        << "3,161 3,61" << false << "3,162"
        << "";
    // The operating result is 0 in N and N+3. "Not up" thus covers an unchanged result, and 3,62
    // is the block that states it.
    QTest::newRow("expenses up, result not up") << "GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3=9"
                                                << "3,162 3,62" << false << "3,161"
                                                << "";
    // Expenses fall from 9 to the 0 of N+3. The result goes from -1 to 0, which counts as up:
    // reaching nil is a rise and not a turn into profit, hence 3,61.
    QTest::newRow("expenses down, result up") << "GASTOS_EXPLOTACION_ANO_N=9; BAII_ANO_N=-1"
                                              << "3,165 3,61" << false << "3,166"
                                              << "";

    // Extremes over the scenarios.
    QTest::newRow("financial result always negative")
        << "MAX_RTO_FINAN_ESCENARIOS=-1; Min_RTO_FINAN_ESCENARIOS=-3"
        << "3,95" << false << "3,96 3,97 3,137"
        << "";
    // Both extremes are above 0, so the highest need not be looked at alone: a lowest of 2 is what
    // makes the result positive in every scenario.
    QTest::newRow("financial result always positive")
        << "MAX_RTO_FINAN_ESCENARIOS=5; Min_RTO_FINAN_ESCENARIOS=2"
        << "3,96" << false << "3,95 3,97 3,137"
        << "";
    // A lowest of exactly 0 is neither positive nor negative, so none of the four blocks on the
    // extremes is told. 3,93 belongs to the trend, where 0 equals 0.
    QTest::newRow("financial result highest positive, lowest 0") << "MAX_RTO_FINAN_ESCENARIOS=5"
                                                                 << "3,93" << false << "3,95 3,96 3,97 3,137"
                                                                 << "";
    // 5 and -2 lie on different sides of 0, which is the only one of these cases that gives 3,97.
    QTest::newRow("financial result both signs") << "MAX_RTO_FINAN_ESCENARIOS=5; Min_RTO_FINAN_ESCENARIOS=-2"
                                                 << "3,97" << false << "3,95 3,96 3,137"
                                                 << "";
    // A financial-result minimum is quoted for the years that set one.
    QTest::newRow("financial-result target of N+2 only") << "OBJETIVO_FIJADO_RTO_FINAN_ANO2=1"
                                                         << "3,137 3,218 3,101" << false << "3,217 3,219"
                                                         << "";
    // One flag per year brings one block per year, between 3,137 and 3,101. These flags also count
    // as targets for the conclusions, which therefore take 0,12 and not 0,13, though no other
    // target is set.
    QTest::newRow("financial-result targets of every year")
        << "OBJETIVO_FIJADO_RTO_FINAN_ANO1=1; OBJETIVO_FIJADO_RTO_FINAN_ANO2=1; "
           "OBJETIVO_FIJADO_RTO_FINAN_ANO3=1"
        << "3,137 3,217 3,218 3,219 3,101 0,12" << false << "0,13"
        << "";
    // The mirror of the highest-positive row: a highest of 0 with a lowest of -2 does not count as
    // always negative.
    QTest::newRow("financial result highest 0")
        << "Min_RTO_FINAN_ESCENARIOS=-2" << ninguna << false << "3,95 3,96 3,97 3,137"
        << "";
    // For the return on equity 0 does count, unlike for the financial result: a highest of 0 with
    // a lowest of -2 gives 3,134.
    QTest::newRow("return on equity at most 0") << "Min_RF_ESCENARIOS=-2"
                                                << "3,134" << false << "3,135 3,136"
                                                << "";
    QTest::newRow("return on equity at least 0") << "MAX_RF_ESCENARIOS=3"
                                                 << "3,135" << false << "3,134 3,136"
                                                 << "";
    // Only a lowest below 0 together with a highest above 0 gives 3,136, and then the other two
    // are left out.
    QTest::newRow("return on equity both signs") << "MAX_RF_ESCENARIOS=3; Min_RF_ESCENARIOS=-1"
                                                 << "3,136" << false << "3,134 3,135"
                                                 << "";

    // Accepted maxima.
    QTest::newRow("default maximum 20") << "PROB_MAX_DEFAULT=20"
                                        << "2,1" << false << ninguna << "";
    // 20 lists nothing, 30 and 50 list code 1, and 51 lists code 2 in its place and not in
    // addition. The block 2,1 stays the same throughout.
    QTest::newRow("default maximum 30") << "PROB_MAX_DEFAULT=30"
                                        << "2,1" << false << ninguna << "1";
    QTest::newRow("default maximum 50") << "PROB_MAX_DEFAULT=50"
                                        << "2,1" << false << ninguna << "1";
    QTest::newRow("default maximum 51") << "PROB_MAX_DEFAULT=51"
                                        << "2,1" << false << ninguna << "2";
    // The accepted maximum of bankruptcy is tested at the same four values as that of default,
    // with codes 3 and 4 in place of 1 and 2. No block is named because only the codes are under
    // test.
    QTest::newRow("bankruptcy maximum 20") << "PROB_MAX_QUIEBRA=20" << ninguna << false << ninguna << "";
    QTest::newRow("bankruptcy maximum 30") << "PROB_MAX_QUIEBRA=30" << ninguna << false << ninguna << "3";
    QTest::newRow("bankruptcy maximum 50") << "PROB_MAX_QUIEBRA=50" << ninguna << false << ninguna << "3";
    QTest::newRow("bankruptcy maximum 51") << "PROB_MAX_QUIEBRA=51" << ninguna << false << ninguna << "4";

    // The default paragraph.
    QTest::newRow("default within the maximum") << "PROB_DEFAULT=5; PROB_MAX_DEFAULT=5"
                                                << "2,2" << false << "2,1 2,3"
                                                << "";
    // The probability of 8 is above the accepted 5, which lists code 6 in this row and the two
    // after it. What differs is the paragraph: assets of 100 against 100 are enough, so equality
    // counts as covering.
    QTest::newRow("default above, assets cover")
        << "PROB_DEFAULT=8; PROB_MAX_DEFAULT=5; AC_FINANCIERO_VENDER=100; NABVI_PROB_MAX_DEFAULT=100"
        << "2,3" << false << "2,16 2,17"
        << "6";
    // Assets of 50 do not reach 100, so 2,16 replaces 2,3.
    QTest::newRow("default above, assets short")
        << "PROB_DEFAULT=8; PROB_MAX_DEFAULT=5; AC_FINANCIERO_VENDER=50; NABVI_PROB_MAX_DEFAULT=100"
        << "2,16" << false << "2,3 2,17"
        << "6";
    // Assets are left at 0 and the other figure is -5. Although 0 is above -5, this must not be
    // told as covered: having no assets is a case of its own, 2,17.
    QTest::newRow("default above, no assets")
        << "PROB_DEFAULT=8; PROB_MAX_DEFAULT=5; NABVI_PROB_MAX_DEFAULT=-5"
        << "2,17" << false << "2,3 2,16"
        << "6";
    // The negative cash adds 2,18 after the opening 2,0 and lists code 8. N+3 is left at 0, above
    // -100, so the comparison of cash gives 2,6.
    QTest::newRow("negative cash of year N") << "NABVI_ANO_N=-100"
                                             << "2,0 2,18 2,1 2,6" << false << ninguna << "8";
    QTest::newRow("cash N+3 below year N") << "NABVI_ANO_N=100; NABVI_ESTIMADA_ANO3=50"
                                           << "2,4" << false << "2,5 2,6"
                                           << "";
    QTest::newRow("cash N+3 as year N") << "NABVI_ANO_N=100; NABVI_ESTIMADA_ANO3=100"
                                        << "2,5" << false << "2,4 2,6"
                                        << "";

    // Capitalisation.
    QTest::newRow("positive equity below the limit") << "NPA_ANO_N=50; lim_obli_red_capital=100"
                                                     << "2,7 2,19 2,8" << false << "2,20"
                                                     << "9";
    // An equity of exactly 0 goes with the negative ones: 2,20, not the 2,19 of a positive equity
    // under the limit.
    QTest::newRow("zero equity below the limit") << "NPA_ANO_N=0; lim_obli_red_capital=100"
                                                 << "2,7 2,20 2,8" << false << "2,19"
                                                 << "9";
    QTest::newRow("negative equity below the limit") << "NPA_ANO_N=-50"
                                                     << "2,7 2,20 2,8 2,15" << false << "2,19"
                                                     << "9";
    // A probability below 0 takes none of the blocks 2,8 to 2,12, while 0 takes 2,8. The sections
    // before and after still come.
    QTest::newRow("negative reduction probability") << "PROB_RED_CAPITAL=-1"
                                                    << "2,7 2,15" << false << rango(2, 8, 12) << "";
    // With the reduction at 5 under a maximum of 10, the probability of bankruptcy chooses the
    // block: 1 gives 2,10 here, and 0 gives 2,9 in the next row.
    QTest::newRow("reduction below its maximum")
        << "PROB_RED_CAPITAL=5; PROB_MAX_RED_CAPITAL=10; PROB_QUIEBRA=1"
        << "2,10" << false << "2,8 2,9 2,11 2,12"
        << "";
    QTest::newRow("reduction below its maximum, no bankruptcy")
        << "PROB_RED_CAPITAL=5; PROB_MAX_RED_CAPITAL=10"
        << "2,9" << false << "2,8 2,10 2,11 2,12"
        << "";
    // 10 against 10 is no longer below the maximum, so 2,11 is wanted, but it is not above it
    // either, so code 11 is not listed. Bankruptcy, 1 against 1, is within its maximum as well.
    QTest::newRow("reduction at its maximum")
        << "PROB_RED_CAPITAL=10; PROB_MAX_RED_CAPITAL=10; PROB_QUIEBRA=1; PROB_MAX_QUIEBRA=1"
        << "2,11" << false << "2,12"
        << "";
    // 30 is above 20 and lists code 11; bankruptcy, 5 against 3, is above too and turns 2,11 into
    // 2,12.
    QTest::newRow("reduction above its maximum, bankruptcy above")
        << "PROB_RED_CAPITAL=30; PROB_MAX_RED_CAPITAL=20; PROB_QUIEBRA=5; PROB_MAX_QUIEBRA=3"
        << "2,12" << false << "2,11"
        << "11";
    QTest::newRow("equity N+3 above year N") << "NPA_ANO_N=100; NPA_ESTIMADA_ANO3=150"
                                             << "2,13" << false << "2,14 2,15"
                                             << "";
    QTest::newRow("equity N+3 as year N") << "NPA_ANO_N=100; NPA_ESTIMADA_ANO3=100"
                                          << "2,14" << false << "2,13 2,15"
                                          << "";
    // Codes come in the order in which the rules meet their conditions, not by number. Here 40
    // gives 1, 60 above 40 gives 6, cash of -1 gives 8, 70 gives 4, equity of -5 gives 9, ten
    // experiments give 5, and 80 above 10 gives 11. A section moved within the rules changes this
    // list.
    QTest::newRow("every code in its order")
        << "experimentos=10; PROB_MAX_DEFAULT=40; PROB_DEFAULT=60; NABVI_ANO_N=-1; PROB_MAX_QUIEBRA=70; "
           "NPA_ANO_N=-5; PROB_RED_CAPITAL=80; PROB_MAX_RED_CAPITAL=10"
        << ninguna << false << ninguna << "1 6 8 4 9 5 11";

    // Plan types.
    QTest::newRow("plan type 0 compares nothing")
        << "tipo=0; INCN_ESTIMADA_ANO_N+3_inversion=5; NABVI_ESTIMADA_ANO3_inversion=5"
        << "1,0" << false << rango(3, 167, 184) + u' ' + rango(2, 19, 24) + u' ' + rango(1, 1, 24) << "";
    // financiacion=1 chooses the opening 1,1, where the next row, without it, gets 1,2. Only the
    // return differs between the two projections, 4 against 2; cash and equity are 0 on both
    // sides.
    QTest::newRow("plan type 1 financed from outside")
        << "tipo=1; financiacion=1; RF_ESTIMADA_ANO_N+3_inversion=4; RF_ESTIMADA_ANO_N+3=2"
        << "1,1 1,3 1,16 1,19 3,0" << false << "1,0 1,2"
        << "";
    // The return is lower with the plan (-4 against 2), the cash equal (3 and 3) and the equity
    // lower (1 against 2). The three answers stand in a fixed order between the opening and 3,0.
    QTest::newRow("plan type 1 with own funds")
        << "tipo=1; RF_ESTIMADA_ANO_N+3_inversion=-4; RF_ESTIMADA_ANO_N+3=2; "
           "NABVI_ESTIMADA_ANO3_inversion=3; "
           "NABVI_ESTIMADA_ANO3=3; NPA_ESTIMADA_ANO3_inversion=1; NPA_ESTIMADA_ANO3=2"
        << "1,2 1,14 1,7 1,11 3,0" << false << "1,1"
        << "";
    // The block on the plan's expenses stands between that of expenses, 3,164, and that of the
    // operating result, 3,62. -5 is below the 0 of the plain projection, so it is 3,170; the next
    // row gives 5 and gets 3,172.
    QTest::newRow("plan type 1 expenses with investment lower")
        << "tipo=1; GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3_inversion=-5"
        << "3,164 3,170 3,62" << false << "3,172"
        << "";
    QTest::newRow("plan type 1 expenses with investment higher")
        << "tipo=1; GASTOS_EXPLOTACION_ESTIMADA_ANO_N+3_inversion=5"
        << "3,164 3,172 3,62" << false << "3,170"
        << "";
    // All plain projections are 0, so the sign of each _inversion figure decides. The negative
    // operating and net results come out of a nil figure and are told as turned into a loss, 3,283
    // and 3,285, so the lower-result blocks 3,175 and 3,181 must be absent. The order also shows
    // that cash (2,21) is told before equity (2,22), with the heading 2,7 between.
    QTest::newRow("plan type 1 investment comparisons")
        << "tipo=1; INCN_ESTIMADA_ANO_N+3_inversion=5; BAII_ESTIMADA_ANO_N+3_inversion=-5; "
           "RTO_FINAN_ESTIMADO_ANO_N+3_inversion=5; BN_ESTIMADA_ANO_N+3_inversion=-5; "
           "RF_ESTIMADA_ANO_N+3_inversion=5; NABVI_ESTIMADA_ANO3_inversion=-5; NPA_ESTIMADA_ANO3_inversion=5"
        << "3,167 3,171 3,283 3,176 3,130 3,285 3,182 2,21 2,7 2,22" << false << "3,175 3,181"
        << "";
    // 1,22 asks for two things: equity above 0 in all three years and more cash with the loan than
    // without it, 5 against 2.
    QTest::newRow("plan type 2, equity positive, more cash with the loan")
        << "tipo=2; NPA_ESTIMADA_ANO1=10; NPA_ESTIMADA_ANO2=10; NPA_ESTIMADA_ANO3=10; "
           "NABVI_ESTIMADA_ANO3_inversion=5; NABVI_ESTIMADA_ANO3=2"
        << "1,21 1,22 3,0" << false << "1,0 1,23 1,24"
        << "";
    // One negative year, N+2, is enough to leave 1,22. The cash with the loan is 5, above 0, hence
    // 1,23.
    QTest::newRow("plan type 2, an equity negative, cash positive")
        << "tipo=2; NPA_ESTIMADA_ANO2=-1; NABVI_ESTIMADA_ANO3_inversion=5; NABVI_ESTIMADA_ANO3=2"
        << "1,21 1,23 3,0" << false << "1,22 1,24"
        << "";
    // The loan improves the cash from -3 to -1, yet it stays below 0, so 1,24 comes and not 1,23.
    QTest::newRow("plan type 2, an equity negative, cash negative")
        << "tipo=2; NPA_ESTIMADA_ANO3=-1; NABVI_ESTIMADA_ANO3_inversion=-1; NABVI_ESTIMADA_ANO3=-3"
        << "1,21 1,24 3,0" << false << "1,22 1,23"
        << "";
    // An equity of 0 is neither positive in every year nor negative in one, so more cash alone
    // brings none of the three blocks.
    QTest::newRow("plan type 2, equity 0, more cash with the loan")
        << "tipo=2; NABVI_ESTIMADA_ANO3_inversion=5; NABVI_ESTIMADA_ANO3=2"
        << "1,21 3,0" << false << "1,22 1,23 1,24"
        << "";
    // The equity would allow 1,22, but 3 against 3 is no more cash.
    QTest::newRow("plan type 2, equity positive, the same cash")
        << "tipo=2; NPA_ESTIMADA_ANO1=10; NPA_ESTIMADA_ANO2=10; NPA_ESTIMADA_ANO3=10; "
           "NABVI_ESTIMADA_ANO3_inversion=3; NABVI_ESTIMADA_ANO3=3"
        << "1,21 3,0" << false << "1,22 1,23 1,24"
        << "";
    // A cash of 0 with the loan is neither positive nor negative, so an equity of -1 leads to
    // neither 1,23 nor 1,24, even though 0 is above -2.
    QTest::newRow("plan type 2, an equity negative, cash with the loan 0")
        << "tipo=2; NPA_ESTIMADA_ANO1=-1; NABVI_ESTIMADA_ANO3_inversion=0; NABVI_ESTIMADA_ANO3=-2"
        << "1,21 3,0" << false << "1,22 1,23 1,24"
        << "";
    QTest::newRow("plan type 2, nothing above") << "tipo=2"
                                                << "1,21 3,0" << false << "1,22 1,23 1,24"
                                                << "";
    // Plan type 3 has none of the openings of the other types. All figures are 0 with and without
    // the plan, so each comparison ends in its unchanged case.
    QTest::newRow("plan type 3") << "tipo=3"
                                 << "3,168 3,171 3,174 3,177 3,180 3,183 2,20 2,23" << false
                                 << "1,0 1,1 1,2 1,21"
                                 << "";

    // Targets left empty: no probability is stated for them.
    QTest::newRow("no target set")
        << "OBJETIVO_FIJADO_INCN_ANO1=0"
        << "0,0 1,0 3,0 3,3 3,186 3,189 3,192 3,164 3,62 3,195 3,198 3,201 3,93 3,137 3,101 3,204 3,207 "
           "3,210 3,130 3,132 3,134 3,135 3,138 2,0 2,1 2,6 2,26 2,7 2,8 2,15 0,-1 0,3 0,4 0,8 0,9 0,13 0,-3"
        << true << ninguna << "";
    // Targets are judged year by year. N+1 has none: its rise from 0 to 5 gives 3,185, and the
    // probability of 100 is ignored. N+2 has one: its fall from 5 to 0 gives 3,22, a block with a
    // band. A single target anywhere is enough for the conclusion 0,12 in place of 0,13.
    QTest::newRow("turnover target of N+1 left empty")
        << "OBJETIVO_FIJADO_INCN_ANO1=0; OBJETIVO_FIJADO_INCN_ANO2=1; INCN_ESTIMADA_ANO_N+1=5; "
           "PROB_CUMPLIMIENTO_INCN_ANO1=100"
        << "3,185 3,22 0,12" << false << incnAno1 + " 3,186 3,187 0,13"
        << "";
    // The legal limit is not breached in any scenario (not written): no
    // breach is reported for a positive equity.
    QTest::newRow("equity positive, limit not written")
        << "NPA_ANO_N=300000" << ninguna << false << "2,19 2,20"
        << "";
    // Bank debt and interest falling: the net financial cost goes down.
    QTest::newRow("financial result less negative")
        << "RTO_FINAN_ANO_N=-26000; RTO_FINAN_ESTIMADO_ANO_N+3=-9000"
        << "3,287" << false << "3,92 3,93 3,94"
        << "";
    // Own funds of N+3 not positive: the engine's nil return is no rise.
    QTest::newRow("return of N+3 nil beside a loss")
        << "RF_ANO_N=-32.78; RF_ESTIMADA_ANO_N+3=0; BN_ESTIMADA_ANO_N+3=-36225.18; BN_ANO_N=-28657.5"
        << "3,130 3,139 3,134" << false << "3,131 3,132 3,133"
        << "";
    // A real return out of a negative one is told as one turned positive.
    QTest::newRow("return of N+3 above N, a real one")
        << "RF_ANO_N=-32.78; RF_ESTIMADA_ANO_N+3=1.5; BN_ESTIMADA_ANO_N+3=900"
        << "3,130 3,298" << false << "3,131 3,132 3,133 3,139"
        << "";
    // Both extremes, 14 and 2, are above 0, so only 3,135 is told.
    QTest::newRow("lowest return positive, no nil value") << "MAX_RF_ESCENARIOS=14; Min_RF_ESCENARIOS=2"
                                                          << "3,135" << false << "3,134 3,136 3,138"
                                                          << "";
    // The conclusions, each true to its figures.
    QTest::newRow("conclusions of a sound plan")
        << "BN_ANO_N=50; BN_ESTIMADA_ANO_N+3=80; PROB_DEFAULT=2; PROB_MAX_DEFAULT=10; "
           "NABVI_ESTIMADA_ANO3=30; "
           "NPA_ESTIMADA_ANO3=400; PROB_QUIEBRA=1; PROB_MAX_QUIEBRA=5"
        << "0,-1 0,1 0,5 0,7 0,10 0,12 0,-3" << false << "0,2 0,3 0,4 0,6 0,8 0,9 0,11 0,13"
        << "";
    // Each figure is turned the wrong way: profit 20 under 50 gives 0,2, default 30 over 10 gives
    // 0,6 and code 6, cash of -5 gives 0,8, bankruptcy 8 over 5 gives 0,11. Equity is still
    // positive at 10, so 0,9 stays out.
    QTest::newRow("conclusions of a weak plan")
        << "BN_ANO_N=50; BN_ESTIMADA_ANO_N+3=20; PROB_DEFAULT=30; PROB_MAX_DEFAULT=10; "
           "NABVI_ESTIMADA_ANO3=-5; "
           "NPA_ESTIMADA_ANO3=10; PROB_QUIEBRA=8; PROB_MAX_QUIEBRA=5"
        << "0,-1 0,2 0,6 0,8 0,11 0,12 0,-3" << false << "0,1 0,3 0,4 0,5 0,7 0,9 0,10 0,13"
        << "6";
    // A loss that becomes a profit has a conclusion of its own, 0,14, which replaces the rise 0,1.
    // The rest is judged separately: default 100 over 10 gives 0,6, negative cash 0,8, and
    // bankruptcy 0 within 5 gives 0,10.
    QTest::newRow("conclusions of a loss turned into a profit")
        << "BN_ANO_N=-15000; BN_ESTIMADA_ANO_N+3=10177.19; PROB_DEFAULT=100; PROB_MAX_DEFAULT=10; "
           "NABVI_ESTIMADA_ANO3=-50101.94; NPA_ESTIMADA_ANO3=107652.8; PROB_QUIEBRA=0; PROB_MAX_QUIEBRA=5"
        << "0,-1 0,14 0,6 0,8 0,10 0,12 0,-3" << false << "0,1 0,2 0,3"
        << "6";
    // With equity at -1 the bankruptcy conclusions 0,10 and 0,11 are both left out and 0,9 stands
    // instead, even though the probability of bankruptcy is 0. The cash is 0, which gives the same
    // 0,8 as a negative one.
    QTest::newRow("conclusions with equity and profit nil or negative")
        << "BN_ESTIMADA_ANO_N+3=-3; NPA_ESTIMADA_ANO3=-1; PROB_QUIEBRA=0"
        << "0,-1 0,3 0,4 0,8 0,9 0,12 0,-3" << false << "0,10 0,11"
        << "";

    // Chosen analyses.
    QTest::newRow("only analysis 2") << "analisis=2"
                                     << "4,5 4,4 4,1 4,2 4,3 0,-1 0,-3" << true << ninguna << "";
    // With nothing chosen there is no introduction either; the report consists of its closing
    // blocks.
    QTest::newRow("no analysis") << "analisis="
                                 << "0,-1 0,-3" << true << ninguna << "";
    // Each character is one analysis, so "17" means 1 and 7. The 7 leaves no trace, and the report
    // equals that of analysis 1 alone.
    QTest::newRow("another analysis adds nothing") << "analisis=17" << TodoCero << true << ninguna << "";
    // The introduction 0,0 belongs to analysis 1 and comes before everything else; the blocks of
    // both analyses follow in the order chosen.
    QTest::newRow("analyses 1 and 2")
        << "analisis=12"
        << "0,0 1,0 3,0 2,0 2,15 4,5 4,4 4,1 4,2 4,3 0,-1" << false << ninguna << "";
    // The introduction still leads although analysis 2 was chosen first, because introductions are
    // written in a pass of their own before the bodies.
    QTest::newRow("analyses 2 and 1") << "analisis=21"
                                      << "0,0 4,5 4,3 1,0 3,0 2,0 2,15 0,-1" << false << ninguna << "";
    // The two passes show here: both introductions come first, then the whole body twice. The
    // closing still comes once, as the test checks for every row.
    QTest::newRow("analysis 1 twice") << "analisis=11"
                                      << "0,0 0,0 1,0 2,15 1,0 2,15 0,-1" << false << ninguna << "";
}

// Runs one scenario and checks in turn the error, the blocks, the absent blocks, the ending, the
// codes and the messages. A failed check leaves the function, so the first message names the
// earliest thing that went wrong.
void TestCorvane2008::bloquesYAvisos()
{
    QFETCH(QString, entrada);
    QFETCH(QString, esperadas);
    QFETCH(bool, exacta);
    QFETCH(QString, ausentes);
    QFETCH(QString, avisos);

    // conObjetivos is applied here and not in the rows, so an empty row still stands for a plan
    // with its targets set.
    const Resultado r = m_f.ejecutar(conObjetivos(entrada));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const QString obtenidas = reglastest::texto(r.claves);
    // The exact comparison is made on texts so that a failure prints both sequences. The other
    // branch prints only what was obtained.
    if (exacta)
        QCOMPARE(obtenidas, esperadas);
    else
        QVERIFY2(enOrden(r.claves, reglastest::claves(esperadas)), qPrintable(obtenidas));
    // An empty column gives no keys and the loop does nothing.
    for (const Clave &c : reglastest::claves(ausentes))
        QVERIFY2(!r.claves.contains(c),
                 qPrintable(reglastest::texto({ c }) + QStringLiteral(" in ") + obtenidas));
    // The closing blocks end every report, once each.
    QCOMPARE(r.claves.count(Clave { 0, -1 }), 1);
    // The extra parentheses keep the comma inside the braces from being taken as a further
    // argument of the macro.
    QCOMPARE(r.claves.last(), (Clave { 0, -3 }));
    // Compared in full for every row, so an unexpected code fails even a row that is about
    // something else.
    QCOMPARE(codigos(r.codigos), avisos);
    // Every name the rules read is one of halvex's variables.
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

// A result that changes sign from the year before (or from N to N+3, or
// from the plain projection to the plan's) is told as a profit turned into
// a loss or a loss turned into a profit, and never as a plain rise or fall;
// nil is neither a profit nor a loss, but a nil year followed by a loss
// closes in loss. The financial result and the return on equity, when
// negative, are told as a net cost and a loss of the partners.
void TestCorvane2008::cambioDeSigno_data()
{
    // Rows have the form used in bloquesYAvisos, but here one key is expected and its shipped text
    // is read too. That ties the choice of block to its wording: a right key with a sentence that
    // contradicts the figures fails as well.
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperada");
    // The paragraphs the change of sign stands in for.
    QTest::addColumn<QString>("ausentes");
    // What the chosen paragraph says, with the figures it quotes, and after
    // it what it says of the year's target.
    QTest::addColumn<QString>("frase");
    // Searched for only after the main sentence. Rows without a target use the column for any
    // other sentence that must follow; an empty value skips the check.
    QTest::addColumn<QString>("objetivo");

    // Operating and net results have differently worded notes, so a block that quotes the note of
    // the other result is caught.
    const QString sinMinimoBaii
        = QStringLiteral("El plan no fija un mínimo de resultado de explotación para ese año");
    const QString sinMinimoBn
        = QStringLiteral("El plan no fija un mínimo de resultado del ejercicio para ese año");
    // Takes the probability as the report prints it, "40,00" for 40. The single % after %1 is kept
    // by arg(), which replaces only a % followed by a number.
    const auto conMinimo = [](const char *probabilidad) {
        return QStringLiteral("se alcanza en el %1 % de los escenarios simulados")
            .arg(QLatin1String(probabilidad));
    };

    // 12500 to -3250.5 crosses nil, so 3,255 comes instead of the bands 3,70 to 3,72; the
    // probability of 40 no longer chooses the block but is quoted in it. The absent 3,258 is the
    // same statement for a year without a target. In these rows the two forms lie three keys
    // apart, as 3,259 and 3,256 do below.
    QTest::newRow("operating profit of N, loss in N+1, target set")
        << "BAII_ANO_N=12500; BAII_ESTIMADA_ANO_N+1=-3250.5; PROB_CUMPLIMIENTO_BAII_ANO1=40"
        << "3,255"
        << "3,70 3,71 3,72 3,196 3,241 3,258"
        << "el resultado de explotación (BAII) del escenario más probable pasa de los "
           "12.500,00 € registrados en el año @ano_n@ a un resultado negativo de -3.250,50 € en el año "
           "@ano_n+1@. "
           "El año se cierra con pérdida de explotación"
        << conMinimo("40,00");
    // Setting the flag of N+2 to 0 also removes the default targets of the other years. From 800
    // to -1200 the block is 3,259, and it says "estimados", since N+1 is itself a projection,
    // where the row above says "registrados" of N.
    QTest::newRow("operating profit of N+1, loss in N+2, no target")
        << "OBJETIVO_FIJADO_BAII_ANO2=0; BAII_ESTIMADA_ANO_N+1=800; BAII_ESTIMADA_ANO_N+2=-1200"
        << "3,259"
        << "3,199 3,245 3,256"
        << "pasa de los 800,00 € estimados para el año @ano_n+1@ "
           "a un resultado negativo de -1.200,00 € en el año @ano_n+2@"
        << sinMinimoBaii;
    // The turn the other way, -4000 to 2500, with a target: 3,263. The probability of 100 does not
    // bring back the band block 3,82.
    QTest::newRow("operating loss of N+2, profit in N+3, target set")
        << "BAII_ESTIMADA_ANO_N+2=-4000; BAII_ESTIMADA_ANO_N+3=2500; PROB_CUMPLIMIENTO_BAII_ANO3=100"
        << "3,263"
        << "3,82 3,83 3,84 3,222 3,266"
        << "pasa de un resultado negativo de -4.000,00 € estimado para el año @ano_n+2@ "
           "a un beneficio de 2.500,00 € en el año @ano_n+3@. El año se cierra con beneficio de explotación"
        << conMinimo("100,00");
    // N to N+1 without a target. -8647.35 is quoted as "registrado", being the real figure of N,
    // and the note on the missing minimum takes the place of the probability.
    QTest::newRow("operating loss of N, profit in N+1, no target")
        << "OBJETIVO_FIJADO_BAII_ANO1=0; BAII_ANO_N=-8647.35; BAII_ESTIMADA_ANO_N+1=1500"
        << "3,264"
        << "3,194 3,226 3,261"
        << "pasa de un resultado negativo de -8.647,35 € registrado en el año @ano_n@ "
           "a un beneficio de 1.500,00 € en el año @ano_n+1@"
        << sinMinimoBaii;
    // The net result repeats the pattern with keys of its own: 3,270 without a target, where 3,267
    // is the form with one.
    QTest::newRow("net profit of N, loss in N+1, no target")
        << "OBJETIVO_FIJADO_BN_ANO1=0; BN_ANO_N=16482.45; BN_ESTIMADA_ANO_N+1=-2000"
        << "3,270"
        << "3,205 3,250 3,267"
        << "el resultado del ejercicio del escenario más probable pasa de los 16.482,45 € "
           "registrados en el año @ano_n@ a un resultado negativo de -2.000,00 € en el año @ano_n+1@. "
           "El año se cierra en pérdidas"
        << sinMinimoBn;
    // 300 to -700 with a probability of 20. Both the three fall blocks and the deeper-loss block
    // 3,249 must stay out, since N+2 was a profit.
    QTest::newRow("net profit of N+2, loss in N+3, target set")
        << "BN_ESTIMADA_ANO_N+2=300; BN_ESTIMADA_ANO_N+3=-700; PROB_CUMPLIMIENTO_BN_ANO3=20"
        << "3,269"
        << "3,127 3,128 3,129 3,211 3,249 3,272"
        << "pasa de los 300,00 € estimados para el año @ano_n+2@ "
           "a un resultado negativo de -700,00 € en el año @ano_n+3@"
        << conMinimo("20,00");
    QTest::newRow("net loss of N, profit in N+1, target set")
        << "BN_ANO_N=-16482.45; BN_ESTIMADA_ANO_N+1=950; PROB_CUMPLIMIENTO_BN_ANO1=75"
        << "3,273"
        << "3,103 3,104 3,105 3,203 3,223 3,276"
        << "pasa de un resultado negativo de -16.482,45 € registrado en el año @ano_n@ "
           "a un beneficio de 950,00 € en el año @ano_n+1@. El año se cierra con beneficio"
        << conMinimo("75,00");
    // -50 to 50 changes only the sign; a rule that compared sizes would see no change.
    QTest::newRow("net loss of N+1, profit in N+2, no target")
        << "OBJETIVO_FIJADO_BN_ANO2=0; BN_ESTIMADA_ANO_N+1=-50; BN_ESTIMADA_ANO_N+2=50"
        << "3,277"
        << "3,206 3,224 3,274"
        << "pasa de un resultado negativo de -50,00 € estimado para el año @ano_n+1@ "
           "a un beneficio de 50,00 € en el año @ano_n+2@"
        << sinMinimoBn;

    // From N to N+3.
    QTest::newRow("operating profit of N, loss of N+3")
        << "BAII_ANO_N=10; BAII_ESTIMADA_ANO_N+3=-5"
        << "3,279"
        << "3,63 3,239"
        << "el resultado de explotación (BAII) pasa de los 10,00 € registrados en el año @ano_n@ "
           "a un resultado negativo de -5,00 € en el año @ano_n+3@"
        << QString();
    // The trend compares N with N+3 and has no target, so the last column is empty here.
    QTest::newRow("operating loss of N, profit of N+3")
        << "BAII_ANO_N=-10; BAII_ESTIMADA_ANO_N+3=5"
        << "3,280"
        << "3,61 3,232"
        << "pasa de un resultado negativo de -10,00 € registrado en el año @ano_n@ "
           "a un beneficio de 5,00 € en el año @ano_n+3@"
        << QString();
    QTest::newRow("net profit of N, loss of N+3")
        << "BN_ANO_N=66000; BN_ESTIMADA_ANO_N+3=-12000"
        << "3,281"
        << "3,102 3,240"
        << "el resultado del ejercicio pasa de los 66.000,00 € registrados en @ano_n@ "
           "a un resultado negativo de -12.000,00 € en @ano_n+3@"
        << QString();
    QTest::newRow("net loss of N, profit of N+3")
        << "BN_ANO_N=-16482.45; BN_ESTIMADA_ANO_N+3=3000"
        << "3,282"
        << "3,100 3,233"
        << "pasa de un resultado negativo de -16.482,45 € registrado en "
           "@ano_n@ a un beneficio de 3.000,00 € en @ano_n+3@"
        << QString();

    // The plan's result against the plain projection's.
    QTest::newRow("the plan turns the operating profit into a loss")
        << "tipo=1; BAII_ESTIMADA_ANO_N+3=100; BAII_ESTIMADA_ANO_N+3_inversion=-300"
        << "3,283"
        << "3,175 3,253"
        << "el resultado de explotación (BAII) del año @ano_n+3@ pasa de los 100,00 € "
           "de la proyección sin el plan a un resultado negativo de -300,00 €"
        << QString();
    // Plan type 2 is used here, types 1 and 3 in the rows beside it: the comparison with the plain
    // projection does not depend on which of these types the plan has.
    QTest::newRow("the plan turns the operating loss into a profit")
        << "tipo=2; BAII_ESTIMADA_ANO_N+3=-100; BAII_ESTIMADA_ANO_N+3_inversion=300"
        << "3,284"
        << "3,173 3,235"
        << "pasa de un resultado negativo de -100,00 € en la proyección sin el plan a un beneficio de 300,00 "
           "€"
        << QString();
    QTest::newRow("the plan turns the net profit into a loss")
        << "tipo=3; BN_ESTIMADA_ANO_N+3=100; BN_ESTIMADA_ANO_N+3_inversion=-300"
        << "3,285"
        << "3,181 3,254"
        << "el resultado del ejercicio del año @ano_n+3@ pasa de los 100,00 € "
           "de la proyección sin el plan a un resultado negativo de -300,00 €"
        << QString();
    QTest::newRow("the plan turns the net loss into a profit")
        << "tipo=1; BN_ESTIMADA_ANO_N+3=-100; BN_ESTIMADA_ANO_N+3_inversion=300"
        << "3,286"
        << "3,179 3,236"
        << "pasa de un resultado negativo de -100,00 € en la proyección sin el plan a un beneficio de 300,00 "
           "€"
        << QString();

    // Nil on either side is no change of sign.
    QTest::newRow("an operating loss that rises to nil is a rise")
        << "OBJETIVO_FIJADO_BAII_ANO1=0; BAII_ANO_N=-5; BAII_ESTIMADA_ANO_N+1=0"
        << "3,194"
        << "3,226 3,264"
        << "aumenta hasta 0,00 €, frente a los -5,00 €" << sinMinimoBaii;
    // The other side of the rule: 5 to 0 ends in nil, which is no loss, so the ordinary fall 3,208
    // is kept. The 0 is written out in the row so that the sentence can be filled with "0,00 €".
    QTest::newRow("a net profit that falls to nil is a fall")
        << "OBJETIVO_FIJADO_BN_ANO2=0; BN_ESTIMADA_ANO_N+1=5; BN_ESTIMADA_ANO_N+2=0"
        << "3,208"
        << "3,251 3,271"
        << "disminuye hasta 0,00 €, frente a los 5,00 €" << sinMinimoBn;

    // A nil year followed by a loss closes in loss, claiming no profit
    // before it; followed by a profit, it is a plain rise.
    QTest::newRow("operating result nil in N, a loss in N+1, target set")
        << "BAII_ANO_N=0; BAII_ESTIMADA_ANO_N+1=-2400; PROB_CUMPLIMIENTO_BAII_ANO1=30"
        << "3,255"
        << "3,70 3,71 3,72 3,241"
        << "pasa de los 0,00 € registrados en el año @ano_n@ a un resultado negativo de -2.400,00 € en el "
           "año "
           "@ano_n+1@. El año se cierra con pérdida de explotación"
        << conMinimo("30,00");
    // 0 to -900 without a target gives 3,271, the block used for a profit that becomes a loss. Its
    // wording must therefore hold for a nil year too, which is what the sentence checks.
    QTest::newRow("net result nil in N+1, a loss in N+2, no target")
        << "OBJETIVO_FIJADO_BN_ANO2=0; BN_ESTIMADA_ANO_N+1=0; BN_ESTIMADA_ANO_N+2=-900"
        << "3,271"
        << "3,208 3,251"
        << "pasa de los 0,00 € estimados para el año @ano_n+1@ a un resultado negativo de -900,00 € en el "
           "año "
           "@ano_n+2@. El año se cierra en pérdidas"
        << sinMinimoBn;
    // The last column holds no target here. It checks that the text speaks of a year "sin
    // pérdidas", which is true of a nil year as well as of a profit.
    QTest::newRow("net result nil in N, a loss of N+3")
        << "BN_ANO_N=0; BN_ESTIMADA_ANO_N+3=-5000"
        << "3,281"
        << "3,102 3,240"
        << "pasa de los 0,00 € registrados en @ano_n@ a un resultado negativo de -5.000,00 € en @ano_n+3@. "
           "En los escenarios"
        << QString("tras un año @ano_n@ sin pérdidas");
    QTest::newRow("the plan turns a nil operating result into a loss")
        << "tipo=1; BAII_ESTIMADA_ANO_N+3=0; BAII_ESTIMADA_ANO_N+3_inversion=-300"
        << "3,283"
        << "3,175 3,253"
        << "pasa de los 0,00 € de la proyección sin el plan a un resultado negativo de -300,00 €"
        << QString();
    // From 0 to 800 nothing is left behind that could be called a loss, so the rise 3,203 is right
    // and 3,273 and 3,276 are not.
    QTest::newRow("a net result nil in N, a profit in N+1 is a rise")
        << "OBJETIVO_FIJADO_BN_ANO1=0; BN_ANO_N=0; BN_ESTIMADA_ANO_N+1=800"
        << "3,203"
        << "3,273 3,276"
        << "aumenta hasta 800,00 €, frente a los 0,00 €" << sinMinimoBn;

    // The financial result, mostly a net cost, is told as one: a cost that
    // falls or grows, a net income that turns into a cost (or back).
    QTest::newRow("a net financial cost that falls")
        << "RTO_FINAN_ANO_N=-4000; RTO_FINAN_ESTIMADO_ANO_N+3=-3500"
        << "3,287"
        << "3,92 3,94"
        << "el coste financiero neto disminuye: el resultado financiero, negativo, pasa de -4.000,00 € "
           "en el año @ano_n@ a -3.500,00 € en el año @ano_n+3@"
        << QString("la carga financiera neta es menor");
    // -3500 to -4000 is lower as a number but higher as a cost, and the sentence must say
    // "aumenta". 3,94 would call it a fall.
    QTest::newRow("a net financial cost that grows")
        << "RTO_FINAN_ANO_N=-3500; RTO_FINAN_ESTIMADO_ANO_N+3=-4000"
        << "3,288"
        << "3,92 3,94"
        << "el coste financiero neto aumenta: el resultado financiero, negativo, pasa de -3.500,00 € "
           "en el año @ano_n@ a -4.000,00 € en el año @ano_n+3@"
        << QString("la carga financiera neta es mayor");
    QTest::newRow("a net financial income that turns into a cost")
        << "RTO_FINAN_ANO_N=1200; RTO_FINAN_ESTIMADO_ANO_N+3=-300"
        << "3,289"
        << "3,94 3,288"
        << "pasa de los 1.200,00 € registrados en el año @ano_n@ a un resultado negativo de -300,00 € en "
           "el año @ano_n+3@"
        << QString("coste neto");
    // A nil result takes the same block as an income that turns into a cost, so the sentence
    // starts from "0,00 €".
    QTest::newRow("a nil financial result that turns into a cost")
        << "RTO_FINAN_ANO_N=0; RTO_FINAN_ESTIMADO_ANO_N+3=-300"
        << "3,289"
        << "3,94 3,288"
        << "pasa de los 0,00 € registrados en el año @ano_n@ a un resultado negativo de -300,00 €"
        << QString();
    // Crossing from -300 to 1200 is neither a plain rise (3,92) nor a smaller cost (3,287).
    QTest::newRow("a net financial cost that turns into income")
        << "RTO_FINAN_ANO_N=-300; RTO_FINAN_ESTIMADO_ANO_N+3=1200"
        << "3,290"
        << "3,92 3,287"
        << "pasa de un resultado negativo de -300,00 € registrado en el año @ano_n@ a uno positivo de "
           "1.200,00 € en el año @ano_n+3@"
        << QString("dejaría de suponer un coste neto");
    QTest::newRow("a net financial income that grows is a rise")
        << "RTO_FINAN_ANO_N=100; RTO_FINAN_ESTIMADO_ANO_N+3=300"
        << "3,92"
        << "3,287 3,290"
        << "aumenta hasta 300,00 € en el año @ano_n+3@, frente a los 100,00 €"
        << QString("los ingresos financieros cubren los gastos financieros");
    // Between two positive figures the plain fall 3,94 holds; the added sentence checks that the
    // text does not call the result a cost.
    QTest::newRow("a net financial income that falls stays an income")
        << "RTO_FINAN_ANO_N=800; RTO_FINAN_ESTIMADO_ANO_N+3=250"
        << "3,94"
        << "3,288 3,289"
        << "disminuye hasta 250,00 € en el año @ano_n+3@, frente a los 800,00 €"
        << QString(
               "siguen cubriendo los gastos financieros, pero el saldo neto de la financiación aporta menos");
    // From -600 to 0 the cost is gone but there is no income yet, so it is told as the plain rise
    // and not with 3,287 or 3,290.
    QTest::newRow("a net financial cost that vanishes")
        << "RTO_FINAN_ANO_N=-600; RTO_FINAN_ESTIMADO_ANO_N+3=0"
        << "3,92"
        << "3,287 3,290"
        << "aumenta hasta 0,00 € en el año @ano_n+3@, frente a los -600,00 €"
        << QString("es más favorable que en el año @ano_n@");
    // With the plan the comparison is within N+3, -14000 against -9000. Nearer to nil is a lower
    // cost, hence 3,291.
    QTest::newRow("the plan lowers the net financial cost")
        << "tipo=2; RTO_FINAN_ESTIMADO_ANO_N+3=-14000; RTO_FINAN_ESTIMADO_ANO_N+3_inversion=-9000"
        << "3,291"
        << "3,176 3,178"
        << "el coste financiero neto del año @ano_n+3@ disminuye: el resultado financiero, negativo, "
           "pasa de los -14.000,00 € de la proyección sin el plan a -9.000,00 €"
        << QString();
    // The same two figures exchanged give 3,292, so reading the two projections the wrong way
    // round fails both rows.
    QTest::newRow("the plan raises the net financial cost")
        << "tipo=1; RTO_FINAN_ESTIMADO_ANO_N+3=-9000; RTO_FINAN_ESTIMADO_ANO_N+3_inversion=-14000"
        << "3,292"
        << "3,176 3,178"
        << "el coste financiero neto del año @ano_n+3@ aumenta: el resultado financiero, negativo, "
           "pasa de los -9.000,00 € de la proyección sin el plan a -14.000,00 €"
        << QString();
    QTest::newRow("the plan turns a net financial income into a cost")
        << "tipo=3; RTO_FINAN_ESTIMADO_ANO_N+3=500; RTO_FINAN_ESTIMADO_ANO_N+3_inversion=-200"
        << "3,293"
        << "3,178 3,292"
        << "pasa de los 500,00 € de la proyección sin el plan a un resultado negativo de -200,00 €"
        << QString();
    QTest::newRow("the plan turns a net financial cost into income")
        << "tipo=1; RTO_FINAN_ESTIMADO_ANO_N+3=-200; RTO_FINAN_ESTIMADO_ANO_N+3_inversion=500"
        << "3,294"
        << "3,176 3,291"
        << "pasa de un resultado negativo de -200,00 € en la proyección sin el plan a uno positivo de "
           "500,00 €"
        << QString();

    // A negative return on equity is told as one.
    QTest::newRow("a negative return that improves")
        << "RF_ANO_N=-8.5; RF_ESTIMADA_ANO_N+3=-3.2; BN_ESTIMADA_ANO_N+3=-1000"
        << "3,295"
        << "3,131 3,139"
        << "sigue siendo negativa, aunque mejora: pasa del -8,50 % registrado en el año @ano_n@ al -3,20 % "
           "en el año @ano_n+3@"
        << QString("seguirían perdiendo");
    // BN_ESTIMADA_ANO_N+3 is given along with the return so that the negative return belongs to a
    // year with a loss. From -3.2 to -8.5 the block is 3,296 and not one of the plain falls.
    QTest::newRow("a negative return that worsens, equity not growing")
        << "RF_ANO_N=-3.2; RF_ESTIMADA_ANO_N+3=-8.5; BN_ESTIMADA_ANO_N+3=-3000"
        << "3,296"
        << "3,133 3,234"
        << "es negativa y empeora: pasa del -3,20 % registrado en el año @ano_n@ al -8,50 %" << QString();
    // 8.5 to -3.2 crosses nil. The return is quoted without its euro sign, as a percentage,
    // because its row in the table has that format.
    QTest::newRow("a positive return that turns negative")
        << "RF_ANO_N=8.5; RF_ESTIMADA_ANO_N+3=-3.2; BN_ESTIMADA_ANO_N+3=-1000; NPA_ANO_N=100"
        << "3,297"
        << "3,133 3,234"
        << "pasa del 8,50 % registrado en el año @ano_n@ a una rentabilidad negativa del -3,20 %"
        << QString("perderían parte de cada euro");
    // The opposite turn. A net profit of 900 goes with the return of 8.5, so the positive figure
    // is a real one.
    QTest::newRow("a negative return that turns positive")
        << "RF_ANO_N=-3.2; RF_ESTIMADA_ANO_N+3=8.5; BN_ESTIMADA_ANO_N+3=900"
        << "3,298"
        << "3,131"
        << "pasa de una rentabilidad negativa del -3,20 % registrada en el año @ano_n@ a una positiva del "
           "8,50 %"
        << QString();
    // Within N+3, -2 without the plan and -1 with it: still negative but better, so neither the
    // higher block 3,182 nor the lower 3,184 may be used.
    QTest::newRow("the plan improves a negative return")
        << "tipo=1; RF_ESTIMADA_ANO_N+3=-2; RF_ESTIMADA_ANO_N+3_inversion=-1"
        << "3,299"
        << "3,182 3,184"
        << "sigue siendo negativa, aunque mejora: pasa del -2,00 % de la proyección sin el plan al -1,00 %"
        << QString();
    QTest::newRow("the plan worsens a negative return")
        << "tipo=2; RF_ESTIMADA_ANO_N+3=-1; RF_ESTIMADA_ANO_N+3_inversion=-2"
        << "3,300"
        << "3,182 3,184"
        << "es negativa y empeora: pasa del -1,00 % de la proyección sin el plan al -2,00 %" << QString();
    // 2 to -1 is a change of sign, not a negative return that worsens, so 3,300 must be absent as
    // well as 3,184.
    QTest::newRow("the plan turns the return negative")
        << "tipo=3; RF_ESTIMADA_ANO_N+3=2; RF_ESTIMADA_ANO_N+3_inversion=-1"
        << "3,301"
        << "3,184 3,300"
        << "pasa del 2,00 % de la proyección sin el plan a una rentabilidad negativa del -1,00 %"
        << QString();
    QTest::newRow("the plan turns the return positive")
        << "tipo=1; RF_ESTIMADA_ANO_N+3=-1; RF_ESTIMADA_ANO_N+3_inversion=2"
        << "3,302"
        << "3,182 3,299"
        << "pasa de una rentabilidad negativa del -1,00 % en la proyección sin el plan a una positiva del "
           "2,00 %"
        << QString();
}

// Runs the routine, makes sure the chosen block came once and its rivals did not, and then reads
// that block's text with the same figures to see what it says.
void TestCorvane2008::cambioDeSigno()
{
    QFETCH(QString, entrada);
    QFETCH(QString, esperada);
    QFETCH(QString, ausentes);
    QFETCH(QString, frase);
    QFETCH(QString, objetivo);

    // Kept in a variable because the run and the text must use the same scenario; the sentence is
    // filled from its values.
    const reglastest::Escenario e = conObjetivos(entrada);
    const Resultado r = m_f.ejecutar(e);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
    const Clave clave = reglastest::claves(esperada).value(0);
    const QString obtenidas = reglastest::texto(r.claves);
    // Exactly once: the block must neither be missing nor be told by two rules at the same time.
    QVERIFY2(r.claves.count(clave) == 1, qPrintable(obtenidas));
    for (const Clave &c : reglastest::claves(ausentes))
        QVERIFY2(!r.claves.contains(c),
                 qPrintable(reglastest::texto({ c }) + QStringLiteral(" in ") + obtenidas));
    const QString texto = fraseDelBloque(clave, e);
    // Finds the sentence anywhere in the block, so the words before and after it can be changed
    // without touching the rows.
    const qsizetype dicho = texto.indexOf(frase);
    QVERIFY2(dicho >= 0, qPrintable(texto));
    // The search starts where the main sentence begins, and the result must lie beyond that point.
    // A note that stands only before the sentence gives -1 and fails.
    if (!objetivo.isEmpty())
        QVERIFY2(texto.indexOf(objetivo, dicho) > dicho, qPrintable(texto));
}

// What moves the cash of a projected year: its cash-flow lines, the largest
// first whatever their sign, up to four, each with its amount (a minus sign
// where it consumes cash).
void TestCorvane2008::movimientosDeTesoreria_data()
{
    // result before tax, customers, suppliers, stock, investments, debt
    // received less repaid, dividends paid
    QTest::addColumn<QList<double>>("flujos");
    // The order of the seven amounts is fixed by the test, which reads them by position, so each
    // row must give all seven, with 0 for a line that does not move.
    QTest::addColumn<QString>("texto");
    // Named once because its place in the sentence changes from row to row with its size.
    const QString actividad
        = QStringLiteral("el resultado de la actividad, con sus amortizaciones, intereses e impuesto");
    // By size without sign the order is 40000, 12000, 3000, 1500, although the first and third are
    // negative. The lines at 0 are left out, and the last one named is joined with "y". The
    // expected texts use the minus sign "−" and not the hyphen that the report's figures have
    // elsewhere.
    QTest::newRow("debt repaid largest")
        << QList<double> { 12000, -3000, 1500, 0, 0, -40000, 0 }
        << QStringLiteral("la deuda financiera recibida y devuelta (−40.000,00 €), ") + actividad
            + QStringLiteral(
                " (12.000,00 €), los clientes y otros deudores (−3.000,00 €) y los proveedores y "
                "otros acreedores (1.500,00 €)");
    // Most of a fall from the policies: customers at longer terms, suppliers
    // paid sooner; the debt repaid is the smallest of five and left out.
    QTest::newRow("customers and suppliers largest")
        << QList<double> { -20000, -95000, -42000, 8000, 0, -6000, 0 }
        << QStringLiteral("los clientes y otros deudores (−95.000,00 €), los proveedores y otros acreedores "
                          "(−42.000,00 €), ")
            + actividad + QStringLiteral(" (−20.000,00 €) y las existencias (8.000,00 €)");
    // 30000, -10000 and 4000: the outflow stands second because only its size counts.
    QTest::newRow("a rise")
        << QList<double> { 30000, 0, 4000, 0, -10000, 0, 0 }
        << actividad
            + QStringLiteral(
                " (30.000,00 €), las inversiones y desinversiones (−10.000,00 €) y los proveedores "
                "y otros acreedores (4.000,00 €)");
    // The dividend is given as the amount paid, 1200, and must come out as −1.200,00 €. A single
    // movement has neither comma nor "y".
    QTest::newRow("one movement, a dividend paid")
        << QList<double> { 0, 0, 0, 0, 0, 0, 1200 }
        << QStringLiteral("las aportaciones y los dividendos de los socios "
                          "(−1.200,00 €)");
    // 0.004 would be printed as 0,00 €, so it must not count as a movement; with nothing else the
    // text is empty.
    QTest::newRow("nothing moves") << QList<double> { 0, 0, 0.004, 0, 0, 0, 0 } << QString();
}

// Fills one line of the cash flow for each amount and compares the whole sentence, so order,
// signs, separators and the limit of four are checked together.
void TestCorvane2008::movimientosDeTesoreria()
{
    QFETCH(QList<double>, flujos);
    QFETCH(QString, texto);
    statements::C_Cashflow_indirecto f;
    auto &a = f.A_Flujo_de_efectivo_explotacion;
    a.i1_Resultado_del_ejercicio_antes_de_impuestos = flujos[0];
    a.i3_Cambios_en_el_capital_corriente.b_Deudores_y_otras_cuentas_a_cobrar = flujos[1];
    a.i3_Cambios_en_el_capital_corriente.d_Acreedores_y_otras_cuentas_a_pagas = flujos[2];
    a.i3_Cambios_en_el_capital_corriente.a_Existencias = flujos[3];
    // The amount keeps its sign: an investment is given as -10000 and appears as an outflow.
    f.B_Flujo_de_efectivo_inversion.i6_Pagos_por_inversiones.c_inmovilizado_material = flujos[4];
    // Received less repaid in a single figure, so a net repayment is negative.
    f.C_Flujo_de_efectivo_financiacion.i10_Cobros_y_pagos_por_instrumentos_de_pasivo_financiero
        .Devolucion_y_amortizacion.i2_Deudas_con_entidades_de_credito
        = flujos[5];
    f.C_Flujo_de_efectivo_financiacion.i11_Pagos_dividendos_remuneraciones_instrumentos_patrimonio
        .a1_Dividendo_resultados_ejercicios_anteriores
        = flujos[6];
    QCOMPARE(informeplan::movimientosTesoreria(f), texto);
}

// A name missing from the table is warned about and counts as 0; the rules
// go on.
void TestCorvane2008::variableQueFaltaCuentaCero()
{
    // A table of its own is built, so the variable is missing here and not from the shared fixture
    // that the other tests use.
    common::MemoryReportVariables sinUna(common::ProgramId::Halvex);
    const std::unique_ptr<common::ReportVariableTable> todas = m_f.variables().open(0);
    for (const common::ReportVariableRow &fila : todas->rows()) {
        // Case is ignored so that the row is left out however the database spells the name.
        if (fila.nombre.compare(u"@INCN_ANO_N@", Qt::CaseInsensitive) != 0)
            sinUna.addRow(0, fila.nombre, fila.formato);
    }
    // Gives N+3 a turnover of 5. Against a missing N that counts as 0 this is a rise, which makes
    // the effect visible in the block 3,2.
    sinUna.addRow(0, QStringLiteral("@INCN_ESTIMADA_ANO_N+3@"), QStringLiteral("M")).valor
        = common::Currency(5.0);

    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    reglastest::BloquesGrabados bloques;
    const std::unique_ptr<common::ReportVariableTable> tabla = sinUna.open(0);
    // escenario is called directly, without conObjetivos, so no target is set and the blocks
    // without a probability are expected.
    m_f.poner(escenario(QString()));
    informeplan::Corvane2008 rutina({ &mensajes, &hallazgos });
    rutina.ImponerTextoAnalisis2008(
        &m_f.datos(), reglastest::valoresTexto(tabla.get(), m_f.analisis(QStringLiteral("1")), &bloques));

    // Read by the trend and the first year: two warnings, both rules on 0.
    const QString aviso = QStringLiteral("Variable @INCN_ANO_N@ no encontrada en la tabla de variables ");
    // The text ends in a space, which is part of the comparison. The list is compared whole, so
    // any further warning would fail too.
    QCOMPARE(mensajes.texts(), QStringList({ aviso, aviso }));
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
    // 3,2 is the rise from 0 to 5. N+1 and N+2 are 0 and unchanged, 3,186 and 3,189, and N+3 rises
    // against N+2, 3,191. Reaching 2,15 and 0,-1 shows that the rules ran to their end.
    QVERIFY2(
        enOrden(bloques.claves, reglastest::claves(QStringLiteral("3,0 3,2 3,186 3,189 3,191 2,15 0,-1"))),
        qPrintable(reglastest::texto(bloques.claves)));
}

void TestCorvane2008::textoQueNoEsNumero_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperadas");

    // A figure that is not a number ends the rules where it is read; the
    // routine goes on with the next analysis and the closing block.
    QTest::newRow("in the plan-type section") << "@RF_ESTIMADA_ANO_N+3_inversion@"
                                              << "n/d"
                                              << "tipo=1; analisis=12"
                                              << "0,0 1,2 4,5 4,4 4,1 4,2 4,3 " + ConclusionesCero;
    // The turnover blocks up to 3,28 are there, and 3,164 on expenses is already missing: the
    // operating result is read before that block is appended, because the two are told together.
    // The conclusions still follow.
    QTest::newRow("in the projected results") << "@BAII_ANO_N@"
                                              << "abc"
                                              << ""
                                              << "0,0 1,0 3,0 3,3 3,10 3,19 3,28 " + ConclusionesCero;
    QTest::newRow("in the solvency section")
        << "@PROB_RED_CAPITAL@"
        << "x"
        << "analisis=21"
        << "0,0 4,5 4,4 4,1 4,2 4,3 1,0 " + TodoCero.section(u' ', 2, 27) + u' ' + ConclusionesCero;
    // A text that reads as a number is that number.
    QTest::newRow("a number as text") << "@INCN_ESTIMADA_ANO_N+3@"
                                      << "5"
                                      << ""
                                      << "";
}

// Turns one row of the shared table into a text, runs the report and restores the row's format
// before checking anything.
void TestCorvane2008::textoQueNoEsNumero()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QString, entrada);
    QFETCH(QString, esperadas);

    // A reference to the row in the shared fixture, so the changes below are seen by the run.
    common::ReportVariableRow &fila = m_f.variables().addRow(0, nombre, QStringLiteral("M"));
    const QString formato = fila.formato;
    fila.formato = QStringLiteral("T");
    fila.valortexto = texto;
    const Resultado r = m_f.ejecutar(conObjetivos(entrada));
    // Done before the checks because a failed one returns at once, and the row would then stay a
    // text for the tests that follow.
    m_f.variables().addRow(0, nombre, formato).formato = formato;

    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // An empty column marks the row whose text is a number. "5" against a turnover of 0 in N must
    // give the rise 3,2, and the rules must reach 2,15.
    if (esperadas.isEmpty())
        QVERIFY2(enOrden(r.claves, reglastest::claves(QStringLiteral("3,2 2,15 0,-1"))),
                 qPrintable(reglastest::texto(r.claves)));
    else
        QCOMPARE(reglastest::texto(r.claves), esperadas);
    // Silently.
    QVERIFY2(r.mensajes.isEmpty(), qPrintable(r.mensajes.join(u'\n')));
}

// Without the run's calculation object the strategic-plan rules end at once,
// silently; the annex and the closing block still come.
void TestCorvane2008::sinObjetoDeCalculo()
{
    // The cash of -5 would list code 8 if the rules ran. That makes the empty list of codes below
    // a real check and not one that holds anyway.
    const Resultado r = m_f.ejecutar(escenario(QStringLiteral("analisis=12; NABVI_ANO_N=-5")), false);
    // The introduction of analysis 1 is written before its rules start, so it stays, while its
    // body is gone. The conclusions between 0,-1 and 0,-3 are missing too.
    QCOMPARE(reglastest::texto(r.claves), QStringLiteral("0,0 4,5 4,4 4,1 4,2 4,3 0,-1 0,-3"));
    QVERIFY(r.codigos.isEmpty());
    QVERIFY(r.mensajes.isEmpty());
    QVERIFY(!informeplan::ajustesPlan(nullptr));
}

void TestCorvane2008::falloDelRecorrido_data()
{
    // `conjunto` is not used by the row without a recordset; that row passes a null pointer in its
    // place.
    QTest::addColumn<QString>("conjunto");
    QTest::addColumn<bool>("sinRecordset");
    QTest::addColumn<QString>("esperadas");
    QTest::addColumn<QString>("descripcion");

    // Nothing can be appended, as the failure comes before the first analysis is read.
    QTest::newRow("no analyses recordset") << "1" << true << ""
                                           << "Variable de objeto o bloque With no establecida";
    // The first pass appends the introduction of row 1, then meets "x".
    QTest::newRow("an id that is not a number") << "1x" << false << "0,0"
                                                << "No coinciden los tipos";
}

// A failure of the routine shows its message (error icon) and ends it; what
// was appended stays, no closing block.
void TestCorvane2008::falloDelRecorrido()
{
    QFETCH(QString, conjunto);
    QFETCH(bool, sinRecordset);
    QFETCH(QString, esperadas);
    QFETCH(QString, descripcion);

    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    reglastest::BloquesGrabados bloques;
    const std::unique_ptr<common::ReportVariableTable> tabla = m_f.variables().open(0);
    m_f.poner(escenario(QString()));
    informeplan::Corvane2008 rutina({ &mensajes, &hallazgos });
    // RedactarInforme is called directly here, so the data must be handed over first; the other
    // tests pass it to ImponerTextoAnalisis2008.
    rutina.setDatos(&m_f.datos());
    data::Recordset *elegidos = sinRecordset ? nullptr : m_f.analisis(conjunto, QStringLiteral("comotexto"));
    rutina.RedactarInforme(reglastest::valoresTexto(tabla.get(), elegidos, &bloques));

    // For "1x" the introduction of the 1 is kept, and the missing 0,-1 shows that the closing was
    // not reached.
    QCOMPARE(reglastest::texto(bloques.claves), esperadas);
    // One message for the whole failure, and not one for each analysis or pass.
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().text,
             QStringLiteral("Error en la imposición del Texto del análisis 2008: ") + descripcion);
    // An error that ends the routine has another icon than a missing variable, which is shown as
    // Exclamation and lets the rules go on.
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Critical);
}

// A block the window refuses is reported by the append and the rules go on
// with the next one.
void TestCorvane2008::bloqueRechazadoNoDetieneLasReglas()
{
    reglastest::BloquesGrabados bloques;
    // 3,0 stands early in the report, so nearly all the blocks have to follow after the refusal.
    bloques.rechazar << Clave { 3, 0 };
    // The test passes its own recorder, because one that refuses a key is needed; the third
    // argument replaces the usual one.
    const Resultado r = m_f.ejecutar(conObjetivos(QString()), true, &bloques);
    QString esperadas = TodoCero;
    // The spaces around the key confine the replacement to the whole key, and one of them is put
    // back so that the neighbours stay apart.
    esperadas.replace(QStringLiteral(" 3,0 "), QStringLiteral(" "));
    QCOMPARE(reglastest::texto(r.claves), esperadas);
    QCOMPARE(r.mensajes.size(), 1);
    QVERIFY2(r.mensajes.first().startsWith(QStringLiteral("Error en AñadirTexto: ")),
             qPrintable(r.mensajes.first()));
}

// Without services of its own the routine lists through the program's
// data-check sink and shows through the current message service.
void TestCorvane2008::serviciosDelPrograma()
{
    common::ScopedMessageRecorder actual;
    common::MemoryFindings lista;
    // The program-wide sink is replaced for the length of the run, and the former one is kept to
    // be put back.
    common::Findings *antes = common::setFindings(&lista);
    m_f.poner(escenario(QStringLiteral("experimentos=1")));
    const std::unique_ptr<common::ReportVariableTable> tabla = m_f.variables().open(0);
    reglastest::BloquesGrabados bloques;
    // Refusing the closing block is a simple way to make the routine show one message.
    bloques.rechazar << Clave { 0, -1 };
    // Built without arguments, unlike in the other tests, so it has to find both services by
    // itself.
    informeplan::Corvane2008 rutina;
    rutina.ImponerTextoAnalisis2008(
        &m_f.datos(), reglastest::valoresTexto(tabla.get(), m_f.analisis(QStringLiteral("1")), &bloques));
    // Restored before the checks: a failed check returns from the function, and the program would
    // be left with a pointer to the local list.
    common::setFindings(antes);

    QCOMPARE(lista.count(), 1);
    // One experiment is below 1000 and lists code 5, here with an empty text beside it.
    QCOMPARE(lista.findings().first(), (common::MemoryFindings::Finding { 5, QString() }));
    QCOMPARE(actual.count(), 1);
    QVERIFY(actual.last().text.startsWith(QStringLiteral("Error en AñadirTexto: ")));
}

// The routine lets pending events run before it returns, and leaves the
// chosen analyses on their first row.
void TestCorvane2008::terminaDejandoCorrerLosEventos()
{
    bool corrio = false;
    // Queued, so the call waits in the event queue and runs only when events are processed. As
    // nothing else in this function processes them, `corrio` can turn true only during the run.
    QMetaObject::invokeMethod(
        this, [&corrio] { corrio = true; }, Qt::QueuedConnection);
    data::Recordset *elegidos = m_f.analisis(QStringLiteral("12"));
    const Resultado r = m_f.ejecutar(escenario(QStringLiteral("analisis=12")));
    QVERIFY(corrio);
    QVERIFY(!r.claves.isEmpty());
    // The routine goes through the rows to write the report; whoever uses the recordset next finds
    // it at its start.
    QCOMPARE(elegidos->currentRow(), 0);
}

// The same choices over the store of the program's local report database (a
// copy of halvex's built file) as over the rows held in memory.
void TestCorvane2008::sobreLaBaseLocalDeInformes()
{
    // Figures are chosen so that many comparisons depend on the stored value.
    // RF_ESTIMADA_ANO_N+3_inversion=0.0001 against 0 is higher only if the fourth decimal survives
    // being written and read; rounded away, it would choose another block. The negative and
    // fractional extremes test the same.
    const reglastest::Escenario e = escenario(QStringLiteral(
        "tipo=1; financiacion=1; analisis=12; INCN_ANO_N=100; INCN_ESTIMADA_ANO_N+1=120; "
        "PROB_CUMPLIMIENTO_INCN_ANO1=75; BAII_ANO_N=-4; BAII_ESTIMADA_ANO_N+3=6; "
        "Min_RTO_FINAN_ESCENARIOS=2.5; "
        "MAX_RTO_FINAN_ESCENARIOS=7; Min_RF_ESCENARIOS=-1.25; MAX_RF_ESCENARIOS=3; PROB_MAX_DEFAULT=35; "
        "PROB_DEFAULT=40; AC_FINANCIERO_VENDER=10; NABVI_PROB_MAX_DEFAULT=20; NPA_ANO_N=50; "
        "lim_obli_red_capital=60; RF_ESTIMADA_ANO_N+3_inversion=0.0001"));
    // This run is the reference, so its own success is checked before anything is compared with
    // it.
    const Resultado enMemoria = m_f.ejecutar(e);
    QVERIFY2(enMemoria.error.isEmpty(), qPrintable(enMemoria.error));

    QTemporaryDir carpeta(testsupport::scratchBase() + QStringLiteral("/informes-XXXXXX"));
    QVERIFY(carpeta.isValid());
    const QString copia = carpeta.filePath(QStringLiteral("v2008.xel"));
    // The values are written into a copy in a temporary folder; the installed file stays as it was
    // for other tests.
    QVERIFY(QFile::copy(variablestest::rutaBaseInstalada(), copia));
    const QString conexion = QStringLiteral("informes_reglas");
    {
        // `db` lives in an inner block together with everything that uses it. Qt asks that no
        // QSqlDatabase object for a connection be left when removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(copia);
        QVERIFY(db.open());
        // The store is given a function that returns the connection; the captured copy of `db`
        // goes away with the store at the end of the block.
        workspace::LocalReportVariables store(common::ProgramId::Halvex, [db] { return db; });
        std::unique_ptr<common::ReportVariableTable> tabla = store.open(0);
        QVERIFY(tabla);
        // Each value goes through the table's own write, as in the program, and not straight into
        // a row. A name the file lacks or a refused value is reported with its error.
        for (const auto &[nombre, valor] : e.valores) {
            QString error;
            QVERIFY2(tabla->write(nombre, common::Currency(valor), std::nullopt, false, &error),
                     qPrintable(error));
        }
        common::MessageRecorder mensajes;
        common::MemoryFindings hallazgos;
        reglastest::BloquesGrabados bloques;
        // The table holds only the variables. The rest of the scenario, such as the type of plan
        // and the experiments, must be put into the fixture's data as well.
        m_f.poner(e);
        informeplan::Corvane2008 rutina({ &mensajes, &hallazgos });
        rutina.ImponerTextoAnalisis2008(
            &m_f.datos(), reglastest::valoresTexto(tabla.get(), m_f.analisis(e.analisis), &bloques));
        // The same blocks in the same order, whatever they are: the expected choice is tested in
        // bloquesYAvisos, and only the agreement of the two stores is tested here.
        QCOMPARE(reglastest::texto(bloques.claves), reglastest::texto(enMemoria.claves));
        QCOMPARE(hallazgos.count(), enMemoria.codigos.size());
        QVERIFY2(mensajes.texts().isEmpty(), qPrintable(mensajes.texts().join(u'\n')));
        // The table is released before the connection closes, so that nothing still uses the
        // database at that moment.
        tabla.reset();
        db.close();
    }
    // Outside the block on purpose: by now `db`, the store and the table are gone.
    QSqlDatabase::removeDatabase(conexion);
}

// The .moc file is included after this because the class with Q_OBJECT is declared in this .cpp,
// so its generated code must be compiled here, where the class is known.
VENNICK_TEST_MAIN(TestCorvane2008)
#include "tst_corvane2008.moc"
