// Step 5 of the wizard on a fixture model with 30 budget rows, 10 staff
// rows, the default expense lines, both loans and the installed report
// blocks, on an SQLite file,
// offscreen: one CalcularPresupuestoInversion_Totales, one
// CalcularGrafico_Click (two passes and the scorecard, the question answered
// No by the recorder) and the preliminary report from InformeCliente_Click
// to the finished document on the real report window. Goals: 20 ms, 300 ms
// and 2 s.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/rellenotablasplan.h"
#include "businessplan/charts/graficosplan.h"
#include "businessplan/charts/tests/support/mundograficos.h"
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/tests/support/testenvironment.h"
#include "workspace/localreportvariables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace asistentetest;

namespace {

// Takes the list by value, so sorting leaves the caller's samples in the order they were measured.
// For an even count it gives the upper of the two middle values: 20 samples give v[10], the 11th
// smallest. An empty list gives 0.0.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v[v.size() / 2];
}

// Runs the step `veces` times and returns one wall-clock time per run, in order. No warm-up run is
// dropped. The first, often slowest, run is in the list, and taking the median later keeps it from
// setting the result.
QList<double> medir(int veces, const std::function<void()> &paso)
{
    QList<double> ms;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        paso();
        // Nanoseconds to milliseconds with their fraction: 1,500,000 ns becomes 1.5. Whole
        // milliseconds would be too coarse for a step with a 20 ms goal.
        ms << t.nsecsElapsed() / 1e6;
    }
    return ms;
}

// Replaces the model's budget rows, adds the staff rows and sets the funding shares on the plan
// row. It stops at the first refused statement with the reason in `why`. No transaction is opened
// here, so the rows already written stay.
bool filas(Mundo &mundo, QString *why)
{
    if (!plantest::ejecutar(mundo.db(), QStringLiteral("DELETE FROM mobe_presupuesto_activo_fijo"), {}, why))
        return false;
    for (int i = 0; i < 30; ++i) {
        const double bi = 1000.0 + 100 * i;
        // Worked row, i = 4: element 8, quantity 2, base 1400, total 2 * 1400 * 1.21 = 3388, VAT
        // 588. The element ids run from 4 to 15 and the quantities from 1 to 3, so the rows differ
        // from each other.
        if (!plantest::insertar(mundo.db(), QStringLiteral("mobe_presupuesto_activo_fijo"),
                                { { QStringLiteral("idmobe_presupuesto_activo_fijo"), 90000 + i },
                                  { QStringLiteral("idempresa"), IdEmpresa },
                                  { QStringLiteral("idano"), IdAno },
                                  { QStringLiteral("idelemento_inversion"), 4 + i % 12 },
                                  { QStringLiteral("concepto"), QStringLiteral("Elemento %1").arg(i) },
                                  { QStringLiteral("cantidad"), 1 + i % 3 },
                                  { QStringLiteral("bi"), bi },
                                  { QStringLiteral("iva"), 21.0 },
                                  { QStringLiteral("periodo_amortizacion"), 4 + i % 5 },
                                  { QStringLiteral("total"), (1 + i % 3) * bi * 1.21 },
                                  { QStringLiteral("cuotaiva"), (1 + i % 3) * bi * 0.21 },
                                  { QStringLiteral("amortizacion_mensual"), (1 + i % 3) * bi / 48.0 } },
                                why))
            return false;
    }
    // Rows 0, 3, 6 and 9 get tipo 1 and the other six tipo 2. Odd rows carry prorrateo -1, and the
    // net pay climbs from 900 to 1575.
    for (int i = 0; i < 10; ++i) {
        if (!plantest::ejecutar(
                mundo.db(),
                QStringLiteral("INSERT INTO mobe_sueldos_y_salarios (idmobe_sueldos_y_salarios, "
                               "idempresa, idano, tipo, cargo, prorrateo, personas, "
                               "sueldo_liquido_mensual) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { 91000 + i, IdEmpresa, IdAno, i % 3 == 0 ? 1 : 2, QStringLiteral("Puesto %1").arg(i),
                  i % 2 ? -1 : 0, 1 + i % 3, 900.0 + 75 * i },
                why))
            return false;
    }
    // 40 % of own funds and 30 % from the suppliers, so that the plan has capital.
    return plantest::ejecutar(mundo.db(),
                              QStringLiteral("UPDATE mobe_datos SET min_de_grado_autonomia_exigido = ?, "
                                             "activo_no_corriente_financiada = ? WHERE idano = ?"),
                              { 40.0, 30.0, IdAno }, why);
}

// The preliminary report's blocks as installed (merovane's program database
// of the build), so that the report composes real text.
bool bloquesInstalados(Mundo &mundo, QString *why)
{
    const QString fichero
        = QStringLiteral(VENNICK_BENCH_BUILD_DIR) + QStringLiteral("/installation/datos/merovanevista");
    // This local list hides the function filas() above for the rest of the body.
    QList<QVariantList> filas;
    {
        // The connection and its query live in this inner block so that both are gone before
        // removeDatabase below. Qt warns, and the queries stop working, when a connection is
        // removed while still in use.
        QSqlDatabase origen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bloques"));
        origen.setDatabaseName(fichero);
        // Read-only keeps the installed file unchanged, and makes a missing file fail to open.
        // SQLite would otherwise create an empty one.
        origen.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(origen);
        if (!origen.open()
            || !q.exec(
                QStringLiteral("SELECT idcuerpoanalisis, idanalisis, epigrafe, apaisado, analisis FROM "
                               "cuerpoanalisis WHERE idanalisis IN (0, 2)"))) {
            *why = QStringLiteral("no se leen los bloques de ") + fichero;
            return false;
        }
        while (q.next())
            filas << QVariantList { q.value(0), q.value(1), q.value(2), q.value(3), q.value(4) };
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bloques"));
    // The blocks are copied only after the source is closed, with their own ids as keys.
    for (const QVariantList &f : filas) {
        if (!plantest::ejecutar(mundo.db(),
                                QStringLiteral("INSERT INTO cuerpoanalisis (idcuerpoanalisis, idanalisis, "
                                               "epigrafe, apaisado, analisis) VALUES (?, ?, ?, ?, ?)"),
                                f, why))
            return false;
    }
    // A file that opens but holds no such blocks counts as a failure too, since the report would
    // then be timed without its installed text.
    return !filas.isEmpty();
}

} // namespace

// Prepares the process, builds the model, times the three steps and prints each median beside its
// goal. The exit status is 1 when the setup fails or the run leaves no report. A median over its
// goal shows only in the output.
int main(int argc, char **argv)
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    qputenv("VENNICK_TEST_ENGINE", "sqlite");
    // Must be set before QApplication is constructed, because the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::initTestProcess("bench_planrun");
    int salida = 0;
    {
        // The inner block destroys the fixture and all that refers to it before cleanupTestProcess
        // runs. Locals declared after `mundo` go first, so the objects built on its database never
        // outlive it.
        Mundo mundo;
        QString why;
        // The order matters: filas and bloquesInstalados write into the database that preparar
        // sets up, and the || chain stops at the first failure with its reason in `why`.
        if (!mundo.preparar(&why, true) || !filas(mundo, &why) || !bloquesInstalados(mundo, &why)) {
            qCritical("%s", qPrintable(why));
            return 1;
        }
        graficostest::escribirMascaras(mundo.plan().carpetaInstalacion());
        workspace::LocalReportVariables store(common::ProgramId::Merovane, mundo.informes());
        businessplan::RellenoTablasPlan relleno(&mundo.informes());
        businessplan::GraficosPlan graficos(charts::ForecastWindowWidget::instance());
        common::MemoryFindings hallazgos;
        common::ProgramContext &contexto = common::ProgramContext::current();
        // The context takes plain pointers to locals of this block, which is why both are set back
        // to null before the block ends.
        contexto.Miconexion = &mundo.plan().programa();
        contexto.variablesInformes = &store;

        auto v = mundo.ventana();
        // Each call builds a new CDatos. The lambda captures by reference, so the stores, the
        // charts and the findings must outlive the window.
        v->setFabricaCalculo([&] {
            return std::make_unique<businessplan::CDatos>(businessplan::CDatos::Entradas {
                mundo.plan().programa(), mundo.mensajes(), hallazgos, mundo.plan().carpetaInstalacion(),
                mundo.carpeta(), &relleno, &store, &graficos });
        });
        if (!v->Inicializar(IdEmpresa, IdAno)) {
            qCritical("the model did not open");
            return 1;
        }
        v->show();
        v->seleccionarPaso(5);

        const QList<double> totales = medir(20, [&] { v->entrada().CalcularPresupuestoInversion_Totales(); });
        const QList<double> plan = medir(5, [&] {
            // Queued inside the step, once per run, so that each of the five runs finds its answer
            // waiting before it starts.
            mundo.mensajes().queueAnswer(common::MessageAnswer::No);
            v->CalcularGrafico_Click();
        });
        // Read before the report runs, so it tells whether the plan runs left the report button
        // enabled.
        const bool conInforme = v->findChild<QPushButton *>(QStringLiteral("InformeCliente"))->isEnabled();
        // From here on the recorder holds only what the report runs say. The list printed at the
        // end comes from those.
        mundo.mensajes().clear();
        const QList<double> informe = medir(3, [&] { v->InformeCliente_Click(); });

        QTextStream out(stdout);
        out << QStringLiteral("CalcularPresupuestoInversion_Totales: %1 ms (objetivo 20)\n")
                   .arg(mediana(totales), 0, 'f', 2);
        out << QStringLiteral(
                   "CalcularGrafico_Click, dos pasadas y el cuadro de mando: %1 ms (objetivo 300)\n")
                   .arg(mediana(plan), 0, 'f', 1);
        out << QStringLiteral("InformeCliente_Click hasta el documento terminado: %1 ms (objetivo 2000)\n")
                   .arg(mediana(informe), 0, 'f', 1);
        // Checks that the work was done, not how fast: without an enabled button or a report, the
        // medians above mean little.
        if (!conInforme || !v->informe()) {
            out << QStringLiteral("FALLO: la ejecución no terminó; mensajes:\n");
            salida = 1;
        }
        const QStringList textos = mundo.mensajes().texts();
        for (const QString &t : textos.mid(0, 10))
            out << QStringLiteral("  mensaje: ") << t << u'\n';
        v->close();
        // The window goes first, while the context and the objects its factory captured are still
        // in place.
        v.reset();
        contexto.Miconexion = nullptr;
        contexto.variablesInformes = nullptr;
    }
    testsupport::cleanupTestProcess();
    return salida;
}
