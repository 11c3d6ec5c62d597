// The report variables after a fixed-seed run of 20 experiments on the
// fixture company (company database on the engine under test, run database
// on SQLite), over the rows of halvex's built report database held in
// memory: every name finds its row, the grid lines land in their five slots
// and the investment variables and settings are written with their marks.
#include "common/memoryreportvariables.h"
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"

#include <QtTest>

using common::Currency;
using common::ReportVariableRow;
using common::ReportVariableStore;
using strategic::CDatos;
using strategic::RunGuard;

namespace {

// An amount as the data-entry grid shows it.
QString textoMoneda(double importe)
{
    // The pattern ends in a blank, which sets the euro sign apart from the digits. The same text
    // is read back with CCur at the end of the test, so it must stay readable as an amount.
    return common::Format(importe, QStringLiteral("###,###,###,###,##0.00 ")) + QStringLiteral("€");
}

} // namespace

class TestVariablesCorrida : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void variablesDeUnaCorrida();
};

void TestVariablesCorrida::variablesDeUnaCorrida()
{
    estrategiatest::Modelo modelo;
    estrategiatest::Mundo mundo;
    ESTRATEGIA_PREPARAR(mundo, modelo);
    common::MemoryReportVariables store(common::ProgramId::Halvex);
    // Asks for names without a row to be reported; the later check for "Variable no encontrada"
    // relies on it.
    store.MostrarVariablesNoEncontradas = true;
    QString porque;
    QVERIFY2(variablestest::cargarFilasInstaladas(store, &porque), qPrintable(porque));
    const QStringList codigos { QStringLiteral("PYG1"), QStringLiteral("PYGA1"), QStringLiteral("NABVI") };
    // The grid's own codes get a row in the sixth table too, so that finding them unwritten there
    // means they were passed over, not that the row is absent.
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
        for (const QString &c : codigos)
            store.addRow(slot, u'@' + c + u'@', QStringLiteral("M"));
    }

    // Rewinds the random source before the fixed-seed source is taken, so that the draws do not
    // depend on what ran earlier in the process.
    common::RandomSource::resetForTests();
    CDatos::Entradas entradas = mundo.entradas(common::fixedSeedSource());
    entradas.variables = &store;
    CDatos datos(entradas);
    datos.CargarDatos(modelo.idano, modelo.idempresa, modelo.fechaInicio(), false);
    QCOMPARE(mundo.mensajes().texts(), QStringList());

    variablestest::TablaResultados grid;
    {
        // The guard lives only in this block. The messages are read after the closing brace
        // because they reach the recorder when the guard is released.
        RunGuard guardia(datos);
        QVERIFY(guardia.acquired());
        strategic::NoProgress progreso;
        datos.Inicializar_Calcular_Proyecciones(progreso);
        QVERIFY(datos.runProjections(20, progreso));

        // The grid as the window fills it after the run.
        grid.filas << QStringList(11);
        const auto &e = datos.Estados_Financieros;
        QStringList ventas, explotacion, tesoreria;
        // Items count from 1 and slots from 0: item 1 fills the first amount column, read back
        // below as column 2 for slot 0.
        for (int k = 1; k <= 5; ++k) {
            ventas << textoMoneda(
                e.pygs.Item(k)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios);
            explotacion << textoMoneda(e.pygs.Item(k)->Resultado_de_Explotacion());
            tesoreria << textoMoneda(
                e.Balances.Item(k)->activo.Activo_Corriente.Efectivo_y_otros_activos.total());
        }
        // The lines must follow the order of codigos, because the check finds a line by its index
        // there: PYGA1 has index 1 and is read from grid row 2, after the header.
        grid.linea(QStringLiteral("PYG1"), ventas);
        grid.linea(QStringLiteral("PYGA1"), explotacion);
        grid.linea(QStringLiteral("NABVI"), tesoreria);

        // This call resets the tables before writing them, so the settings have to be written
        // after it or they would be lost.
        datos.CalcularVariables(grid, nullptr);
        const std::unique_ptr<common::ReportVariableTable> variables = store.open(0);
        datos.CalcularVariablesGraficos(*variables);
    }
    const QStringList textos = mundo.mensajes().texts();
    QCOMPARE(textos.filter(QStringLiteral("Variable no encontrada")), QStringList());
    QCOMPARE(textos.filter(QStringLiteral("Error en CalcularVariables")), QStringList());

    // A row counts as written only if rellena is set and err is exactly false; a reset row has err
    // true and fails here.
    const auto escrita = [&](int slot, const QString &nombre) {
        const std::optional<ReportVariableRow> r = store.row(slot, nombre);
        return r && r->rellena && r->err == QVariant(false);
    };
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
        for (const QString &n : variablestest::nombresInversion())
            QVERIFY2(escrita(slot, n), qPrintable(QStringLiteral("%1 in slot %2").arg(n).arg(slot)));
        for (const QString &c : codigos) {
            const QString n = u'@' + c + u'@';
            // The grid has five year columns, so the sixth table must keep its grid rows
            // unwritten.
            QCOMPARE(escrita(slot, n), slot < 5);
            // The expected amount comes from the cell's text and not from the statement's double,
            // since the text is already rounded to two decimals.
            if (slot < 5)
                QCOMPARE(store.row(slot, n)->valor,
                         common::CCur(grid.text(1 + int(codigos.indexOf(c)), slot + 2)));
        }
    }
    for (const QString &n : variablestest::nombresAjustes())
        QVERIFY2(escrita(0, n), qPrintable(n));
    // The most probable turnover of N+1 with the plan's growth.
    const double crecimiento = 1.0 + datos.Politicas_Estrategicas.Datos_Extra.IncrementoIngresosNetos / 100.0;
    // Investment variables are the same in the six tables, so slot 3 serves as well as another.
    // Item 3 is year N+1, after N-1 and N.
    QCOMPARE(store.row(3, QStringLiteral("@INCN_ESTIMADA_ANO_N+1_inversion@"))->valor,
             Currency(crecimiento
                      * datos.Estados_Financieros.pygs.Item(3)
                            ->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios));
    QCOMPARE(store.row(0, QStringLiteral("@N_ESCENARIOS@"))->valortexto, QStringLiteral("20"));
    QCOMPARE(store.row(0, QStringLiteral("@ano_n-1@"))->valortexto, QString::number(modelo.anoNmenos1));
}

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included after it in this
// same file.
VENNICK_TEST_MAIN(TestVariablesCorrida)
#include "tst_variablescorrida.moc"
