// The valuation's result charts on a recording canvas, over the results
// model on the program database of the engine under test and the report
// variables of quintara's built "v2008.xel": each history chart's data text,
// layers, labels, slope, variables and picture; the amortisation rate; the
// findings; the efficiency chart; the market chart; the meter; and a run
// without visible valued years.
#include "common/findings.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/lienzograbado.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

using valoraciontest::LienzoGrabado;
using valuation::OPrediccion;

namespace {

using Metodo = void (OPrediccion::*)(qint64, common::ReportVariableTable &);

// The error text for a line fitted to fewer than two different x values. With no visible year it
// is expected from the efficiency chart and again from the whole step.
const QString kSinTendencia
    = QStringLiteral("La línea de tendencia necesita al menos dos valores de x distintos");
// The valued years as the canvas records the labels. The model starts in 2017, but that year only
// serves as the base for the changes of 2018 and is not drawn by the history charts.
const QString kAnos = QStringLiteral("2018|2019|2020|2021|2022");

// The recorded texts of the layer calls.
QString linea(int serie, const char *color)
{
    // A line without points: the first colour is that of the points, which are switched off. The
    // blank at the end stands for the empty label format, the last argument.
    return QStringLiteral("DibujarSerie_Lineas %1 0xFFFF00 %2 false ").arg(serie).arg(QLatin1String(color));
}
QString lineaConPuntos(int serie, const char *color)
{
    // The second place marker occurs twice and one arg call fills both, so points and line share
    // the colour.
    return QStringLiteral("DibujarSerie_Lineas %1 %2 %2 true ").arg(serie).arg(QLatin1String(color));
}
QString barras(int serie, int metodo, const char *positivo, const char *negativo)
{
    // The two double blanks are the empty series name and the empty label format. The series
    // colour is the same for these bars; what differs between charts is the colour for values
    // above and below zero.
    return QStringLiteral("DibujarSerie_BarraApilada %1  0xFF0000 %2 0 true  %3 %4")
        .arg(serie)
        .arg(metodo)
        .arg(QLatin1String(positivo), QLatin1String(negativo));
}
// The call is expected with the bare value as its format, without decimals or a currency sign.
const QString kEtiquetasY = QStringLiteral("RotulosY_formato {value}");
const QString kEscala = QStringLiteral("Escala 1 true");

// The results model loaded, drawn on a recording canvas, with its folders.
// The market series, keys in list order, stored last key first; the first
// row's quartiles 14 and 22 and range 50.
bool sembrarPerBolsa(const QSqlDatabase &db, const QList<double> &valores)
{
    QSqlQuery q(db);
    // Clears the rows that came with the copied database. With an empty list nothing is inserted
    // afterwards, which gives the market chart an empty series.
    if (!q.exec(QStringLiteral("DELETE FROM per_bolsa")))
        return false;
    for (qsizetype k = valores.size() - 1; k >= 0; --k) {
        q.prepare(QStringLiteral("INSERT INTO per_bolsa (id, ano, valor, per_q1_bolsa, per_q3_bolsa, "
                                 "rangopercentilermediobolsa) VALUES (?, ?, ?, ?, ?, ?)"));
        // The years do not follow the keys either: (k * 5) % 6 gives 0, 5, 4, 3, 2, 1, so six rows
        // read 2010, 2015, 2014, 2013, 2012, 2011. A query that sorted by year, or not at all,
        // would show in the labels. From the seventh row on the years repeat.
        for (const QVariant &v : QVariantList { k + 1, 2010 + (k * 5) % 6, valores[k], 14.0, 22.0, 50.0 })
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("per_bolsa: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// Adds the canvas and the open variable table to the loaded model. The prediction holds a pointer
// to `ventana`, so an object of this type has to stay where it was prepared. The table is released
// before the store it came from, since members of the derived part go first.
struct Graficos : valoraciontest::Valoracion
{
    valoraciontest::VentanaConLienzo ventana;
    std::unique_ptr<common::ReportVariableTable> tabla;

    bool preparar()
    {
        // Has to come first: it creates the prediction and the store that the lines below use. The
        // database rows must exist already, which GRAFICOS_PREPARAR sees to.
        if (!cargar())
            return false;
        // The program context is the one Mundo made current in its constructor, so both paths lead
        // into the scratch folders of this test.
        const common::OMiPrograma &p = common::ProgramContext::current().programa();
        prediccion->Viewer = &ventana;
        prediccion->LocalPath = p.LocalPath;
        prediccion->LocalPath_UAC = p.LocalPath_UAC;
        tabla = store->open(0);
        return bool(tabla);
    }
    LienzoGrabado &lienzo() { return ventana.lienzo; }
    void dibujar(Metodo m)
    {
        // Each drawing starts with an empty list of calls, so tests can compare the whole list.
        // Messages, findings, variables and saved pictures are not reset and carry over to a
        // second drawing in the same test.
        lienzo().llamadas.clear();
        (prediccion.get()->*m)(modelo.idano, *tabla);
    }
    // Runs sql with the values bound on the program database.
    bool cambiar(const QString &sql, const QVariantList &valores)
    {
        return datatest::ejecutar(mundo.dbPrograma(), sql, valores);
    }
    bool cambiarAno(const QString &asignacion, int ano)
    {
        // The assignment goes into the statement as text because it may compute from other
        // columns, as "dai = 0" or "activofijofuncionalbruto = inversionescontrol" do; the model
        // key and the year are bound.
        return cambiar(
            QStringLiteral("UPDATE modelo SET %1 WHERE idanomodelo = ? AND ano = ?").arg(asignacion),
            { modelo.idano, ano });
    }
    QString textoDatos() const
    {
        // The data text of the last such call, or an empty text when the chart stopped before
        // adding data.
        const auto l = ventana.lienzo.de(QStringLiteral("AñadirDatos"));
        return l.isEmpty() ? QString() : l.last().argumentos.value(0).toString();
    }
    std::optional<common::ReportVariableRow> fila(const QString &nombre) const
    {
        // The table is searched by the upper-case name, so tests may write the name as the engine
        // does.
        return tabla->find(nombre.toUpper());
    }
    QString imagen(const QString &nombre) const
    {
        // Pictures are written below LocalPath_UAC, while the background masks of the next method
        // are read below LocalPath. The suffix belongs to the saved picture alone.
        return prediccion->LocalPath_UAC + QStringLiteral("/preview/") + nombre + QStringLiteral("_dc.png");
    }
    QString mascara(const QString &nombre) const
    {
        return prediccion->LocalPath + QStringLiteral("/datoslocales/mask/gra/") + nombre;
    }
    // An installed picture (the canvas only looks for the file).
    bool instalar(const QString &nombre) const
    {
        const QString f = mascara(nombre);
        QFile fichero(f);
        return QDir().mkpath(QFileInfo(f).absolutePath()) && fichero.open(QIODevice::WriteOnly);
    }
    bool conTitulo() const
    {
        // The efficiency chart loads this picture as a free surface, and the canvas raises when
        // the file is missing. A test that expects that chart to be drawn has to install it first.
        return instalar(QStringLiteral("grafico_eficiencia_renovacionactivos_titulo.png"));
    }
    QList<common::MemoryFindings::Finding> hallazgos() { return mundo.hallazgos().findings(); }
};

// The rows go into the database before preparar() loads the model from them. This is a macro and
// not a function because the checks inside leave the test by returning, which works only in the
// body of the test itself. `g` is evaluated several times, so pass a plain variable.
#define GRAFICOS_PREPARAR(g)                                                                                 \
    RESULTADOS_PREPARAR((g).mundo, (g).modelo, (g).datos);                                                   \
    QVERIFY((g).preparar())

// The store keeps four decimals.
#define QCOMPARE_VARIABLE(g, nombre, esperado)                                                               \
    do {                                                                                                     \
        const auto f_ = (g).fila(nombre);                                                                    \
        QVERIFY2(f_ && f_->rellena, qPrintable(QStringLiteral("%1 not written").arg(nombre)));               \
        QVERIFY2(std::abs(f_->valor.toDouble() - (esperado)) < 5.1e-5,                                       \
                 qPrintable(QStringLiteral("%1: %2, expected %3")                                            \
                                .arg(nombre)                                                                 \
                                .arg(f_->valor.toDouble(), 0, 'g', 12)                                       \
                                .arg(double(esperado), 0, 'g', 12)));                                        \
    } while (false)

// The value as the store holds it, which can differ in unit from the chart: a rate drawn as 5 is
// stored as 0.05.
struct Variable
{
    const char *nombre;
    double valor;
};

// One history chart with everything expected of it: its base name for mask and picture, the data
// text, the calls that follow the data, the variables and the trend. A new chart needs one more
// entry in casosMetodo() and no new test.
struct CasoMetodo
{
    const char *fila;
    Metodo metodo;
    const char *nombre;
    // Series end in "#" when another follows, and values end in "@", with a decimal comma. A
    // second series of equal values is usually the mean: interest after 30 % tax is 42, 49, 28, 21
    // and 14, which add up to 154, so the line stands at 30,8.
    const char *datos;
    // The upper limit passed with the first data call, not the highest value drawn.
    int maximo;
    // The calls between the data and the year labels, in the order expected. The order is part of
    // the check, so swapping two layers in the engine fails the row.
    QStringList capas;
    QList<Variable> variables;
    // False means that no trend layer may be added; `pendiente` is then not looked at.
    bool tendencia;
    // The slope of the least-squares line over the positions 0 to 4. For the working capital 550,
    // 590, 570, 590, 640 the products with -2, -1, 0, 1, 2 add up to 180, and 180 / 10 is 18.
    double pendiente;
};

const QList<CasoMetodo> &casosMetodo()
{
    // The figures follow from modeloResultados() and hang together. The cash flow of 2018 is the
    // result 250 plus amortisation 160 plus interest after tax 42, less 200 of fixed assets and 50
    // of working capital: 202. In 2019 it is -50 + 170 + 49 - 200 - 40 = -71. Changing an amount
    // of the model therefore moves several rows here. Obsolescence is accumulated amortisation
    // over gross assets, 650 / 3200 = 20,3125 % in 2018, while its slope is in fractions: 0.0273 a
    // year.
    static const QList<CasoMetodo> casos {
        { "net result",
          &OPrediccion::GraficoResultadoNeto,
          "graficohistoricoflteresultadoneto",
          // The mean the text quotes: 25 % on the first valued year.
          "250@-50@300@250@350@#221,875@221,875@221,875@221,875@221,875@",
          100,
          { kEscala, linea(2, "0x0491FE"), kEtiquetasY, barras(1, 1, "0x54FF00", "0xFF0000") },
          { { "@graficopendienteresultadoneto@", 50 } },
          true,
          50 },
        { "free cash flow",
          &OPrediccion::Grafico_historico_flte,
          "Grafico_historico_flte",
          "202@-71@228@241@314@#182,8@182,8@182,8@182,8@182,8@",
          0,
          { kEtiquetasY, barras(1, 1, "0x54FF00", "0xFF0000") },
          { { "@pendiente_flte@", 39.4 } },
          true,
          39.4 },
        { "interest",
          &OPrediccion::Grafico_historico_intereses,
          "grafico_historico_intereses",
          "42@49@28@21@14@#30,8@30,8@30,8@30,8@30,8@",
          100,
          { kEtiquetasY, linea(2, "0x0491FE"), lineaConPuntos(1, "0xFF0000") },
          { { "@pendiente_intereses@", -8.4 } },
          true,
          -8.4 },
        { "working capital",
          &OPrediccion::Grafico_historico_CC_Explotacion,
          "cc_explotacion",
          "550@590@570@590@640@#588@588@588@588@588@",
          0,
          { linea(2, "0x0491FE"), kEtiquetasY, barras(1, 1, "0x54FF00", "0xFF0000") },
          { { "@cc_inicial@", 550 }, { "@cc_final@", 640 } },
          true,
          18 },
        { "amortisation rate",
          &OPrediccion::Grafico_historico_flte_dot_amortizacion,
          "Grafico_historico_flte_dot_amortizacion",
          "5@5@5@5@5@#5@5@5@5@5@#5@5@5@5@5@#5@5@5@5@5@",
          100,
          // The upper limit is not in the rate's red.
          { linea(4, "0x54FF00"), linea(3, "0x8B008B"), linea(2, "0x0491FE"), lineaConPuntos(1, "0xFF0000") },
          { { "@%medio_dot_amortizacion@", 0.05 },
            { "@Llimite_superior_%dot_amortizacion@", 0.05 },
            { "@Llimite_inferior_%dot_amortizacion@", 0.05 },
            { "@pendiente_%dot_amortizacion@", 0 },
            { "@desvicion_%dot_amortizacion@", 0 } },
          true,
          0 },
        { "obsolescence",
          &OPrediccion::Grafico_Historico_Obsolescencia,
          "grafico_historico_%obsolescencia",
          "20,3125@23,52941@26,38889@28,94737@31,25@#100@100@100@100@100@",
          100,
          { barras(1, 0, "0xFF0000", "0x54FF00"), barras(2, 0, "0x97E7FB", "0x54FF00") },
          { { "@pendiente_obsolescencia@", 0.0272930 } },
          true,
          0.0272930 },
        { "change of fixed assets",
          &OPrediccion::Grafico_historico_var_fijo,
          "Grafico_historico_var_fijo",
          "-200@-200@-300@-200@-200@",
          0,
          { kEtiquetasY, barras(1, 1, "0x54FF00", "0xFF0000") },
          {},
          false,
          0 },
        { "fixed assets",
          &OPrediccion::grafico_evolucion_af,
          "grafico_evolucion_af",
          "450@400@350@300@250@#2100@2200@2300@2400@2500@#100@100@200@200@200@",
          100,
          { kEtiquetasY, barras(1, 1, "0xFFCC00", "0xFF0000"), barras(2, 1, "0x54FF00", "0xFF0000"),
            barras(3, 1, "0x0491FE", "0xFF0000") },
          {},
          false,
          0 },
        { "loans",
          &OPrediccion::Grafico_historico_prestamos,
          "grafico_historico_prestamos",
          "1100@1200@1300@1400@1500@#1300@1300@1300@1300@1300@",
          100,
          // The bars carry their amounts.
          { linea(2, "0x0491FE"), kEtiquetasY, kEscala,
            QStringLiteral(
                "DibujarSerie_BarraApilada 1  0xFF0000 1 0 true {value|2.,}\u00A0€ 0xFF0000 0xFF0000") },
          {},
          false,
          0 },
        { "amortisation charge",
          &OPrediccion::Grafico_Dotacion_Amortizacion,
          "Grafico_Dotacion_Amortizacion",
          "160@170@180@190@200@",
          100,
          // A charge in amber, not in the red of the losses.
          { kEtiquetasY, barras(1, 1, "0xFFCC00", "0xFFCC00") },
          {},
          false,
          0 },
        { "working-capital need",
          &OPrediccion::Grafico_historico_flte_nof,
          "grafico_historico_flte_nof",
          "-50@-40@20@-20@-50@#-28@-28@-28@-28@-28@",
          0,
          { linea(2, "0x0491FE"), kEtiquetasY, kEscala, barras(1, 1, "0x54FF00", "0xFF0000") },
          {},
          true,
          2 },
    };
    return casos;
}

} // namespace

// Each test prepares its own Graficos, with its own databases and folders, so rows changed and
// pictures written in one test do not reach another.
class TestGraficos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachHistoryChart_data();
    void eachHistoryChart();
    void amortisationRate();
    void findings_data();
    void findings();
    void efficiency();
    void efficiencyWithoutLogarithm();
    void marketChart();
    void marketChartNamesEveryOtherYearOfALongSeries();
    void marketChartCapsTheCompanyRatio();
    void meter();
    void olderNetResultChartOnlyShows();
    void xLabels_data();
    void xLabels();
    void noVisibleYearEndsTheStepAndLeavesNoStalePicture();
};

void TestGraficos::eachHistoryChart_data()
{
    // The rows carry an index into casosMetodo(), so the case type, with its member pointer, does
    // not have to be known to Qt's meta-type system.
    QTest::addColumn<int>("caso");
    for (qsizetype k = 0; k < casosMetodo().size(); ++k)
        QTest::newRow(casosMetodo()[k].fila) << int(k);
}

void TestGraficos::eachHistoryChart()
{
    QFETCH(int, caso);
    const CasoMetodo &c = casosMetodo()[caso];
    Graficos g;
    GRAFICOS_PREPARAR(g);
    const QString nombre = QString::fromUtf8(c.nombre);
    g.dibujar(c.metodo);
    const LienzoGrabado &l = g.lienzo();

    // The chart is set up before anything else is recorded, on the mask that bears the chart's own
    // name.
    QCOMPARE(l.llamadas.value(0).texto(),
             QStringLiteral("InicializarGrafico 100 500 65 85 520 173 ")
                 + g.mascara(nombre + QStringLiteral(".png")));
    QCOMPARE(g.textoDatos(), QString::fromUtf8(c.datos));
    QCOMPARE(l.de(QStringLiteral("AñadirDatos")).value(0).argumentos.value(1).toInt(), c.maximo);
    // Compares the layers strictly between the two calls, so a call too many fails as well as a
    // missing one.
    QCOMPARE(l.entre(QStringLiteral("AñadirDatos"), QStringLiteral("RotulosX_Enumerados")), c.capas);
    QCOMPARE(g.prediccion->labelsX(), QStringLiteral("2018@2019@2020@2021@2022@"));
    // From the year labels to the end: the chart is shown directly after the labels, and saving it
    // is the last call.
    const QStringList finales
        = l.textos().mid(l.textos().indexOf(QStringLiteral("RotulosX_Enumerados ") + kAnos));
    QCOMPARE(finales.value(1), QStringLiteral("mostrar"));
    QCOMPARE(finales.last(), QStringLiteral("GuardarGraficoPNG ") + g.imagen(nombre));
    QVERIFY(QFileInfo::exists(g.imagen(nombre)));

    // The trend line over the positions, added before the data.
    const auto tendencias = l.de(QStringLiteral("addTrendLayer"));
    QCOMPARE(tendencias.size(), c.tendencia ? 1 : 0);
    if (c.tendencia) {
        QVERIFY(l.textos().indexOf(tendencias[0].texto()) < l.textos().indexOf(QStringLiteral("mostrar")));
        // An empty x list stands for the positions 0, 1, 2 and so on; the five y values are those
        // of the valued years.
        QCOMPARE(tendencias[0].argumentos.value(0).value<QList<double>>(), QList<double>());
        QCOMPARE(tendencias[0].argumentos.value(1).value<QList<double>>().size(), 5);
        // Split at the blanks, the empty x list is field 1 and the joined y values are field 2.
        // From field 3 on come the colour, the empty name, the depth and the line width.
        QCOMPARE(tendencias[0].texto().section(u' ', 3), QStringLiteral("0xFFB500  0 1"));
        QCOMPARE_CERCA(g.prediccion->pendiente(), c.pendiente);
    }
    for (const Variable &v : c.variables)
        QCOMPARE_VARIABLE(g, QString::fromUtf8(v.nombre), v.valor);
    QVERIFY(g.hallazgos().isEmpty());
    // An empty message list also proves that each variable written has its row in the report
    // database, since the store asks about a name it cannot find and the recorder would keep that
    // question.
    QCOMPARE(g.mundo.mensajes().texts(), QStringList());
}

void TestGraficos::amortisationRate()
{
    Graficos g;
    GRAFICOS_PREPARAR(g);
    // Over a base of 1000 the rates are 8, 8, 8, 8 and 20 %, with a mean of 10.4. The squared
    // deviations add up to 115.2, which over five years gives 23.04 and a standard deviation of
    // 4.8. The limits lie 1.96 times that away: 10.4 + 9.408 = 19.808 and 10.4 - 9.408 = 0.992.
    // Just one year, 2022 with 20, is above the upper one.
    const int dai[] = { 80, 80, 80, 80, 200 };
    for (int k = 0; k < 5; ++k)
        QVERIFY(g.cambiarAno(
            QStringLiteral("activofijofuncionalbruto = inversionescontrol + 1000, dai = %1").arg(dai[k]),
            2018 + k));
    g.dibujar(&OPrediccion::Grafico_historico_flte_dot_amortizacion);
    // p in single precision, m rounded, U and L as Single texts.
    QCOMPARE(g.textoDatos(),
             QStringLiteral("8@8@8@8@20@#10,4@10,4@10,4@10,4@10,4@#19,808@19,808@19,808@19,808@19,808@"
                            "#0,9919996@0,9919996@0,9919996@0,9919996@0,9919996@"));
    // In fractions, not in percent: the products of the rates with -2 to 2 add up to 0.24, and
    // 0.24 / 10 is 0.024.
    QCOMPARE_CERCA(g.prediccion->pendiente(), 0.024);
    QCOMPARE(g.fila(QStringLiteral("@anos_exceden_lim_superior_%dot_amortizacion@"))->valortexto,
             QStringLiteral("2022"));
    // The lowest rate, 8, is above the lower limit of 0.992, so the list of years is empty.
    QCOMPARE(g.fila(QStringLiteral("@anos_exceden_lim_inferior_%dot_amortizacion@"))->valortexto, QString());
    QCOMPARE_VARIABLE(g, QStringLiteral("@%medio_dot_amortizacion@"), 0.104);
    QCOMPARE_VARIABLE(g, QStringLiteral("@Llimite_superior_%dot_amortizacion@"), 0.198080);
    QCOMPARE_VARIABLE(g, QStringLiteral("@Llimite_inferior_%dot_amortizacion@"), 0.009920);
    QCOMPARE_VARIABLE(g, QStringLiteral("@pendiente_%dot_amortizacion@"), 0.024);
    QCOMPARE_VARIABLE(g, QStringLiteral("@desvicion_%dot_amortizacion@"), 4.8);
    QVERIFY(g.hallazgos().isEmpty());

    // No base: p is 0, unreported; no charge with gross assets: code 10.
    QVERIFY(g.cambiarAno(QStringLiteral("activofijofuncionalbruto = inversionescontrol"), 2020));
    // This second change is the one that must be reported: 2019 has assets but no charge. In 2020
    // the charge remains but the base is zero, so the rate is set to 0 and the division is
    // avoided.
    QVERIFY(g.cambiarAno(QStringLiteral("dai = 0"), 2019));
    g.dibujar(&OPrediccion::Grafico_historico_flte_dot_amortizacion);
    QVERIFY(g.textoDatos().startsWith(QStringLiteral("8@0@0@8@20@#")));
    // Findings add up over the drawings of a test; the exact comparison holds because the first
    // drawing left none.
    QCOMPARE(g.hallazgos(), (QList<common::MemoryFindings::Finding> { { 10, QStringLiteral(" 2019") } }));
}

void TestGraficos::findings_data()
{
    QTest::addColumn<QString>("asignacion");
    QTest::addColumn<QList<int>>("anos");
    QTest::addColumn<int>("metodo");
    // The expected codes and texts run in parallel, one pair for each finding. `metodo` is the
    // position in the two arrays of findings(), so those arrays and these rows have to change
    // together.
    QTest::addColumn<QList<int>>("codigos");
    QTest::addColumn<QStringList>("textos");
    // Some charts report the year with a blank before it and the obsolescence chart without one;
    // the texts are compared exactly.
    QTest::newRow("no net result") << "resultado = 0" << QList<int> { 2019 } << 0 << QList<int> { 11 }
                                   << QStringList { " 2019" };
    QTest::newRow("loans without interest") << "intereses = 0, prestamos = 500" << QList<int> { 2020 } << 1
                                            << QList<int> { 8 } << QStringList { " 2020" };
    QTest::newRow("interest without loans") << "intereses = 30, prestamos = 0" << QList<int> { 2021 } << 1
                                            << QList<int> { 9 } << QStringList { " 2021" };
    // q = 110 over the bases of 3400 and 3800.
    QTest::newRow("obsolescence above 100")
        << "aaactivointangible = 0, aaactivomaterial = -1.1 * (activofijofuncionalbruto - inversionescontrol)"
        << QList<int> { 2019, 2021 } << 2 << QList<int> { 2, 2 } << QStringList { "2019", "2021" };
    QTest::newRow("no accumulated amortisation")
        << "aaactivointangible = 0, aaactivomaterial = 0" << QList<int> { 2020 } << 3 << QList<int> { 23 }
        << QStringList { " 2020" };
}

void TestGraficos::findings()
{
    QFETCH(QString, asignacion);
    QFETCH(QList<int>, anos);
    QFETCH(int, metodo);
    QFETCH(QList<int>, codigos);
    QFETCH(QStringList, textos);
    // Both arrays go by the same index: the method to draw and the base name of the picture it
    // saves.
    static const Metodo metodos[]
        = { &OPrediccion::GraficoResultadoNeto, &OPrediccion::Grafico_historico_intereses,
            &OPrediccion::Grafico_Historico_Obsolescencia,
            &OPrediccion::grafico_eficiencia_renovacionactivos };
    static const char *nombres[]
        = { "graficohistoricoflteresultadoneto", "grafico_historico_intereses",
            "grafico_historico_%obsolescencia", "grafico_eficiencia_renovacionactivos" };
    Graficos g;
    GRAFICOS_PREPARAR(g);
    // The rows change after the model was loaded, so the expected findings can appear only if the
    // chart reads the yearly rows when it is drawn.
    for (int ano : anos)
        QVERIFY(g.cambiarAno(asignacion, ano));
    // The efficiency chart merges its title.
    QVERIFY(g.conTitulo());
    g.dibujar(metodos[metodo]);

    QList<common::MemoryFindings::Finding> esperados;
    for (qsizetype k = 0; k < codigos.size(); ++k)
        esperados << common::MemoryFindings::Finding { codigos[k], textos[k] };
    QCOMPARE(g.hallazgos(), esperados);
    // Findings never stop a chart.
    QVERIFY(QFileInfo::exists(g.imagen(QString::fromUtf8(nombres[metodo]))));
    QCOMPARE(g.mundo.mensajes().texts(), QStringList());
    // The variable names the years above 100 %, joined with "y", Spanish for "and".
    if (metodo == 2)
        QCOMPARE(g.fila(QStringLiteral("@años_%_grado_obsolescencia>100@"))->valortexto,
                 QStringLiteral("2019 y 2021"));
    if (metodo == 3) {
        // That row's point stays at (0, 0) and counts in the fit.
        const auto linea = g.lienzo().de(QStringLiteral("addTrendLayer")).value(0);
        // Position 2 is 2020, the year without accumulated amortisation, as the valued years start
        // at 2018.
        QCOMPARE(linea.argumentos.value(0).value<QList<double>>().value(2), 0.0);
        QCOMPARE(linea.argumentos.value(1).value<QList<double>>().value(2), 0.0);
    }
}

void TestGraficos::efficiency()
{
    Graficos g;
    GRAFICOS_PREPARAR(g);
    QVERIFY(g.conTitulo());
    const QString titulo = g.mascara(QStringLiteral("grafico_eficiencia_renovacionactivos_titulo.png"));
    const QString mascara = g.mascara(QStringLiteral("grafico_eficiencia_renovacionactivos.png"));
    const QString imagen = g.imagen(QStringLiteral("grafico_eficiencia_renovacionactivos"));

    g.dibujar(&OPrediccion::grafico_eficiencia_renovacionactivos);
    // The slope of a line through logarithms, so it compares relative changes: when accumulated
    // amortisation rises by 1 %, its degree over gross assets rises by about 0.66 %. The expected
    // figure is the fit over the five pairs from 650 and 650 / 3200 to 1250 and 1250 / 4000.
    const double s = g.prediccion->pendiente();
    QVERIFY2(std::abs(s - 0.6592824) < 1e-6, qPrintable(QString::number(s, 'g', 12)));
    QCOMPARE_VARIABLE(g, QStringLiteral("@pendiente_eficiencia_renovacionactivos@"), s);
    // The drawn line starts at the origin and rises by the slope at each step: 0, s, 2s, 3s, 4s.
    // CStr writes the numbers as the engine does in its data text.
    QStringList linea;
    for (int i = 0; i < 5; ++i)
        linea << common::CStr(i * s);
    // The canvas is set up twice. The first set-up serves the fit, whose slope the drawn line
    // needs, and the second is the square picture that is shown. The title is loaded early but
    // merged after the chart is shown and before it is saved, or the picture would lack it. The
    // first and third series are the falling and rising diagonals, -1 and 1 for each step.
    const QStringList esperado {
        QStringLiteral("InicializarGrafico 100 500 65 85 520 173 ") + mascara,
        QStringLiteral("loadFreeSurface ") + titulo,
        g.lienzo().de(QStringLiteral("addTrendLayer")).value(0).texto(),
        QStringLiteral("InicializarGrafico 200 200 28 72 520 173 ") + mascara,
        QStringLiteral("setYAxisLinearScale -4 4"),
        QStringLiteral("AñadirDatos -0@-1@-2@-3@-4@#") + linea.join(u'@')
            + QStringLiteral("@#0@1@2@3@4@ 100 0"),
        lineaConPuntos(2, "0xFF0000"),
        // The line's end carries the slope the text reports.
        QStringLiteral("RotularSerie 2  ||||Pendiente: ") + common::Format(s, QStringLiteral("0.0000")),
        QStringLiteral("RotulosY_formato "),
        // The valued years under the points.
        QStringLiteral("RotulosX_Enumerados 2018|2019|2020|2021|2022"),
        QStringLiteral("mostrar"),
        QStringLiteral("mergeFreeSurface 0 0 0"),
        QStringLiteral("GuardarGraficoPNG ") + imagen,
    };
    QCOMPARE(g.lienzo().textos(), esperado);
    // x the log of the accumulated amortisation, y that of the degree.
    const auto trend = g.lienzo().de(QStringLiteral("addTrendLayer")).value(0);
    QCOMPARE_CERCA(trend.argumentos.value(0).value<QList<double>>().value(0), std::log(650.0));
    // The degree's logarithm passes through single precision and the expected value does the same;
    // a plain double would differ in the later digits. The x value above keeps double precision.
    QCOMPARE(trend.argumentos.value(1).value<QList<double>>().value(0),
             double(float(std::log(650.0 / 3200))));

    // An equal degree every year: a flat line.
    QVERIFY(
        g.cambiar(QStringLiteral("UPDATE modelo SET activofijofuncionalbruto = inversionescontrol + 4 * "
                                 "(abs(aaactivointangible) + abs(aaactivomaterial)) WHERE idanomodelo = ?"),
                  { g.modelo.idano }));
    // Gross assets of four times the accumulated amortisation make the degree 1 / 4 in each year,
    // so the y values are equal and the slope is exactly 0. The statement uses abs because
    // accumulated amounts are stored as negatives.
    g.dibujar(&OPrediccion::grafico_eficiencia_renovacionactivos);
    QCOMPARE(g.textoDatos(), QStringLiteral("-0@-1@-2@-3@-4@#0@0@0@0@0@#0@1@2@3@4@"));
    QCOMPARE(g.prediccion->pendiente(), 0.0);

    // Three valued years: three line values.
    QVERIFY(g.cambiar(QStringLiteral("UPDATE modelo SET visible = 0 WHERE idanomodelo = ? AND ano < 2020"),
                      { g.modelo.idano }));
    // The years 2020 to 2022 are left, and the line text, the second series, must have three
    // values and not a fixed five.
    g.dibujar(&OPrediccion::grafico_eficiencia_renovacionactivos);
    QCOMPARE(g.textoDatos().section(u'#', 1, 1), QStringLiteral("0@0@0@"));
    QCOMPARE(g.mundo.mensajes().texts(), QStringList());
}

void TestGraficos::efficiencyWithoutLogarithm()
{
    // D < 0 with accumulated amortisation: VB's error 5, no picture, the next chart drawn.
    Graficos g;
    GRAFICOS_PREPARAR(g);
    QVERIFY(g.conTitulo());
    // Gross assets without the holdings become -100 while 950 of amortisation is accumulated, so
    // the degree is negative and has no logarithm. With the title installed, a missing picture
    // cannot be what stops the chart.
    QVERIFY(g.cambiarAno(QStringLiteral("activofijofuncionalbruto = inversionescontrol - 100"), 2020));
    // Runs the whole step and not the one chart, to show that it goes on and succeeds after one
    // chart has failed. The working-capital picture below is the proof.
    QVERIFY(g.prediccion->GuardarResultados(1, g.datos.metodo, g.modelo.idano));
    QCOMPARE(
        g.mundo.mensajes().texts().value(0),
        QStringLiteral("Error en Grado_eficiencia_renovacionActivos: Llamada a procedimiento o argumento no "
                       "válido"));
    QCOMPARE(g.mundo.mensajes().records().value(0).icon, common::MessageIcon::Exclamation);
    QVERIFY(!QFileInfo::exists(g.imagen(QStringLiteral("grafico_eficiencia_renovacionactivos"))));
    QVERIFY(QFileInfo::exists(g.imagen(QStringLiteral("cc_explotacion"))));
    // The row exists in the store but must stay unfilled, so the report does not show a slope that
    // was not worked out.
    QVERIFY(!g.fila(QStringLiteral("@pendiente_eficiencia_renovacionactivos@"))->rellena);
}

void TestGraficos::marketChart()
{
    // per_bolsa as the price-earnings step reads it, in key order (stored
    // against it).
    Graficos g;
    GRAFICOS_PREPARAR(g);
    // The mean is 108 / 6 = 18, the third series below. The second is made of empty values, which
    // leave no point. The quartiles 14 and 22 split the background into three zones, the outer two
    // with one bound left empty.
    QVERIFY(sembrarPerBolsa(g.mundo.dbInformes(), { 12, 25, 18, 15, 22, 16 }));
    g.dibujar(&OPrediccion::Grafico_Evolucion_Per_Bolsa);
    // The company's ratio of this run (none yet, so not significant: no
    // point) and the market's mean.
    const QStringList esperado {
        QStringLiteral("InicializarGrafico 100 500 65 85 520 173 ")
            + g.mascara(QStringLiteral("Grafico_Evolucion_Per_Bolsa.png")),
        QStringLiteral("setYMaxima 30"),
        QStringLiteral("AñadirDatos 12@25@18@15@22@16@#@@@@@@#18@18@18@18@18@18@ 30 0"),
        kEtiquetasY,
        lineaConPuntos(1, "0xFF0000"),
        linea(2, "0x1000DD"),
        linea(3, "0x019B1E"),
        QStringLiteral("Dibujar_ZonasResalte_Valores 14 22 0x54FF00 128"),
        QStringLiteral("Dibujar_ZonasResalte_Valores 22  0xFFCC00 128"),
        QStringLiteral("Dibujar_ZonasResalte_Valores  14 0x01FBFB 128"),
        QStringLiteral("RotulosX_Enumerados 2010|2015|2014|2013|2012|2011"),
        QStringLiteral("mostrar"),
        QStringLiteral("GuardarGraficoPNG ") + g.imagen(QStringLiteral("Grafico_Evolucion_Per_Bolsa")),
    };
    QCOMPARE(g.lienzo().textos(), esperado);
    QCOMPARE(g.mundo.mensajes().texts(), QStringList());

    // The company's PER drawn only when significant: an equity value and a
    // mean result above 0; a negative one stretches nothing.
    const struct
    {
        // Both figures have to be above zero for the company's series to be filled. The first case
        // would give 4437.5 / 221.875 = 20, but 0 is drawn, because this loop sets the value and
        // the mean while the ratio itself is worked out in a later step.
        double valor, resultado;
        const char *serie;
    } casos[] = {
        { 4437.5, 221.875, "#0@0@0@0@0@0@#" },
        { -1611, 221.875, "#@@@@@@#" },
        { 4437.5, -50, "#@@@@@@#" },
    };
    for (const auto &caso : casos) {
        g.prediccion->ValorMedioEmpresa_menosPrestamos = caso.valor;
        g.prediccion->GraficoMediaResultadoneto = caso.resultado;
        g.lienzo().llamadas.clear();
        g.dibujar(&OPrediccion::Grafico_Evolucion_Per_Bolsa);
        // The text between the two "#" signs is the whole middle series, so the match cannot come
        // from part of another one.
        const QString datos = g.lienzo().textos().filter(QStringLiteral("AñadirDatos")).value(0);
        QVERIFY2(datos.contains(QLatin1String(caso.serie)), qPrintable(datos));
    }

    // An empty market series: the chart's warning, no picture.
    QVERIFY(sembrarPerBolsa(g.mundo.dbInformes(), {}));
    g.dibujar(&OPrediccion::Grafico_Evolucion_Per_Bolsa);
    // One message in all: the drawings before this one, with a filled series, added none.
    QCOMPARE(g.mundo.mensajes().texts(),
             QStringList { QStringLiteral("Error en Grafico_Evolucion_Per_Bolsa: "
                                          "Desbordamiento") });
    QCOMPARE(g.mundo.mensajes().records().value(0).icon, common::MessageIcon::Exclamation);
    // The earlier drawings of this test saved a picture under this very name, so its absence shows
    // that a failed chart also removes the old one.
    QVERIFY(!QFileInfo::exists(g.imagen(QStringLiteral("Grafico_Evolucion_Per_Bolsa"))));
}

void TestGraficos::marketChartNamesEveryOtherYearOfALongSeries()
{
    // Twelve market years: the last is named, the one before it not, and so
    // back to the first.
    Graficos g;
    GRAFICOS_PREPARAR(g);
    QVERIFY(sembrarPerBolsa(g.mundo.dbInformes(), { 12, 25, 18, 15, 22, 16, 12, 25, 18, 15, 22, 16 }));
    g.dibujar(&OPrediccion::Grafico_Evolucion_Per_Bolsa);
    const QStringList textos = g.lienzo().textos();
    const auto rotulos = std::find_if(textos.cbegin(), textos.cend(), [](const QString &t) {
        return t.startsWith(QStringLiteral("RotulosX_Enumerados "));
    });
    QVERIFY(rotulos != textos.cend());
    // Skips the name of the call and the blank after it, 20 characters. The split keeps empty
    // entries, which stand for the years left unnamed.
    const QStringList anos = rotulos->mid(20).split(u'|');
    QCOMPARE(anos.size(), 12);
    // Counted from the last, index 11, the named years are the odd positions, and the first year,
    // at index 0, has no name. The years repeat in this data, so the test looks at which labels
    // are empty and not at their text.
    for (qsizetype i = 0; i < anos.size(); ++i)
        QCOMPARE(anos.at(i).isEmpty(), i % 2 == 0);
    QCOMPARE(g.mundo.mensajes().texts(), QStringList());
}

void TestGraficos::marketChartCapsTheCompanyRatio()
{
    // The fixture's mean net result is 221.875: a mean value of 40 times it
    // less the loans is a ratio of 40, drawn at the scale's top, 30.
    Graficos g;
    GRAFICOS_PREPARAR(g);
    QVERIFY(sembrarPerBolsa(g.mundo.dbInformes(), { 12, 25, 18, 15, 22, 16 }));
    g.prediccion->ValorMinimoEmpresa_menosPrestamos = 20 * 221.875;
    g.prediccion->ValorMedioEmpresa_menosPrestamos = 40 * 221.875;
    g.prediccion->ValorMaximoEmpresa_menosPrestamos = 50 * 221.875;
    // The step is called directly here and not through dibujar(), so the list has to be cleared by
    // hand.
    g.lienzo().llamadas.clear();
    QVERIFY(g.prediccion->GuardarResultados(1, 1, g.modelo.idano));
    // The ratio keeps its true value, 8875 / 221.875 = 40; the limit of 30 applies to the drawing
    // alone.
    QCOMPARE(g.prediccion->perMedioEmpresa(), 40.0);
    // The chart phase draws the market with no ratio yet; the price-earnings
    // step draws it again with the company's.
    const auto datos = g.lienzo().de(QStringLiteral("AñadirDatos"));
    QStringList mercado;
    // The step draws the other charts on the same canvas, so the market chart is picked out by its
    // first series.
    for (const auto &llamada : datos)
        if (llamada.argumentos.value(0).toString().startsWith(QStringLiteral("12@25@18@15@22@16@#")))
            mercado << llamada.argumentos.value(0).toString();
    QCOMPARE(mercado,
             (QStringList { QStringLiteral("12@25@18@15@22@16@#0@0@0@0@0@0@#18@18@18@18@18@18@"),
                            QStringLiteral("12@25@18@15@22@16@#30@30@30@30@30@30@#18@18@18@18@18@18@") }));
}

void TestGraficos::meter()
{
    Graficos g;
    GRAFICOS_PREPARAR(g);
    // The company values that cargar() sets, less the 1500 of loans in 2022: 5050, 5937.5 and 6825
    // become 3550, 4437.5 and 5325.
    g.prediccion->ValorMinimoEmpresa_menosPrestamos = 3550;
    g.prediccion->ValorMedioEmpresa_menosPrestamos = 4437.5;
    g.prediccion->ValorMaximoEmpresa_menosPrestamos = 5325;
    const QString mascara = g.mascara(QStringLiteral("cmivaloracion.png"));
    const QString imagen = g.imagen(QStringLiteral("cmivaloracion"));

    // A missing mask: the component's message without an icon, no picture.
    g.lienzo().llamadas.clear();
    g.prediccion->Garfico_CMIValoracion(50, 91.6666709, 75.0000022);
    QCOMPARE(g.mundo.mensajes().texts(),
             QStringList { QStringLiteral("Error en Garfico_CMIValoracion: No se encuentra la imagen '")
                           + mascara + u'\'' });
    // The market and efficiency charts warn with an exclamation icon; this one shows its message
    // without any, and the difference is checked on purpose.
    QCOMPARE(g.mundo.mensajes().records().value(0).icon, common::MessageIcon::None);
    QVERIFY(!QFileInfo::exists(imagen));

    // The same call succeeds once the file is there, so the mask was the only thing in the way.
    QVERIFY(g.instalar(QStringLiteral("cmivaloracion.png")));
    g.lienzo().llamadas.clear();
    g.prediccion->Garfico_CMIValoracion(50, 91.6666709, 75.0000022);
    // The blanks matter in the three amounts: the first two pass the euro sign as a suffix, while
    // the third has it inside the format and an empty suffix. The pointers come in the order of
    // the arguments, 50, 91.67 and 75, each in its own colour.
    const QStringList esperado {
        QStringLiteral("newAngularMeter 400 250 0xFFFF0000 0xFF000000 0"),
        QStringLiteral("loadMeterPicture ") + mascara,
        QStringLiteral("setDefaultFonts verdana verdana"),
        QStringLiteral("setMeter 510 212 83 -135 135"),
        QStringLiteral("dialSetting 0 2 0x000001 1"),
        QStringLiteral("dialSetting 91 91 0x02A683 -1"),
        QStringLiteral("addValueText 71 354 3550 {value|2.,}  € Arial 8 0x000000 0"),
        QStringLiteral("addValueText 186 354 4437.5 {value|2.,}  € Arial 8 0x000000 0"),
        QStringLiteral("addValueText 291 354 5325 {value|2.,} €  Arial 8 0x000000 0"),
        QStringLiteral("addPointer 50 0x1891E7 0xB4B1B1"),
        QStringLiteral("addPointer 91.6666709 0xFF3800 0xB4B1B1"),
        QStringLiteral("addPointer 75.0000022 0xD7FEBF 0xB4B1B1"),
        QStringLiteral("mostrar"),
        QStringLiteral("GuardarGraficoPNG ") + imagen,
    };
    QCOMPARE(g.lienzo().textos(), esperado);
    QVERIFY(QFileInfo::exists(imagen));
    // The count covers both calls, so the one message is that of the missing mask and the second
    // drawing added none.
    QCOMPARE(g.mundo.mensajes().count(), 1);
}

void TestGraficos::olderNetResultChartOnlyShows()
{
    // Every visible row, the base year included; nothing saved or written.
    Graficos g;
    GRAFICOS_PREPARAR(g);
    g.lienzo().llamadas.clear();
    g.prediccion->GraficoResultadoNeto_old(g.modelo.idano, QStringLiteral("fondo.png"));
    // These are the `neto` amounts of the model and not the yearly results that the newer chart
    // draws.
    const QString netos = QStringLiteral("3000|3100|3200|3300|3400|3500");
    // The background goes through as it was given, without the mask folder. As the whole list is
    // compared, a save at the end would fail the test.
    const QStringList esperado {
        QStringLiteral("InicializarGrafico 100 500 65 85 520 173 fondo.png"),
        QStringLiteral("addTrendLayer  ") + netos + QStringLiteral(" 0xFFB500  0 1"),
        QStringLiteral("addScatterLayer  ") + netos + QStringLiteral(" 11 0x00FFFF 0xFFFFFFFF"),
        QStringLiteral("RotulosX_Enumerados 2017|2018|2019|2020|2021|2022"),
        QStringLiteral("mostrar"),
    };
    QCOMPARE(g.lienzo().textos(), esperado);
    const auto filas = g.tabla->rows();
    // No row of the variable table may be marked as filled, so this chart leaves the report
    // untouched.
    QVERIFY(std::none_of(filas.begin(), filas.end(),
                         [](const common::ReportVariableRow &f) { return f.rellena; }));
}

void TestGraficos::xLabels_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("rotulos");
    // The engine builds its label texts with an at sign after each year. That last sign must not
    // add an empty label, and a text without it must give the same result.
    QTest::newRow("trailing at sign") << "2004@2005@" << QStringList { "2004", "2005" };
    QTest::newRow("none trailing") << "2004@2005" << QStringList { "2004", "2005" };
    QTest::newRow("one") << "2004@" << QStringList { "2004" };
}

void TestGraficos::xLabels()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, rotulos);
    Graficos g;
    GRAFICOS_PREPARAR(g);
    g.prediccion->RotulosX_Enumerados(texto);
    // The labels are kept in the prediction as well as sent to the canvas, and both are checked.
    QCOMPARE(g.prediccion->rotulosEjeX(), rotulos);
    QCOMPARE(g.lienzo().textos(),
             QStringList { QStringLiteral("RotulosX_Enumerados ") + rotulos.join(u'|') });
    // An empty text sets none.
    g.lienzo().llamadas.clear();
    g.prediccion->RotulosX_Enumerados(QString());
    // An empty text makes no call at all, which differs from a call with an empty list.
    QVERIFY(g.lienzo().llamadas.isEmpty());
}

void TestGraficos::noVisibleYearEndsTheStepAndLeavesNoStalePicture()
{
    Graficos g;
    GRAFICOS_PREPARAR(g);
    QVERIFY(g.conTitulo());
    // Pictures of an earlier run.
    const QStringList viejas { QStringLiteral("grafico_eficiencia_renovacionactivos"),
                               QStringLiteral("cc_explotacion"),
                               QStringLiteral("grafico_historico_prestamos"),
                               QStringLiteral("Grafico_historico_flte") };
    for (const QString &n : viejas) {
        QVERIFY(QDir().mkpath(QFileInfo(g.imagen(n)).absolutePath()));
        QFile f(g.imagen(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(
        g.cambiar(QStringLiteral("UPDATE modelo SET visible = 0 WHERE idanomodelo = ?"), { g.modelo.idano }));

    // Unlike the failure of a single chart, which the step survives, this one ends it and gives
    // false.
    QVERIFY(!g.prediccion->GuardarResultados(1, g.datos.metodo, g.modelo.idano));
    // The order tells how far the step gets: the efficiency chart fails and the step goes on, the
    // loans chart fails in its own way, and then the error of a trend without points ends the
    // step. The loans text has no blank after the colon, and the comparison is exact.
    const QStringList esperados {
        QStringLiteral("Error en Grado_eficiencia_renovacionActivos: ") + kSinTendencia,
        QStringLiteral("Error en Grafico_historico_prestamos:Desbordamiento"),
        QStringLiteral("Error en GuardarResultados: ") + kSinTendencia,
    };
    QCOMPARE(g.mundo.mensajes().texts(), esperados);
    // The loans chart reports its failure with the critical icon, where the efficiency chart uses
    // an exclamation.
    QCOMPARE(g.mundo.mensajes().records().value(1).icon, common::MessageIcon::Critical);
    for (const QString &n : viejas)
        QVERIFY2(!QFileInfo::exists(g.imagen(n)), qPrintable(n));
}

VENNICK_TEST_MAIN(TestGraficos)
#include "tst_graficos.moc"
