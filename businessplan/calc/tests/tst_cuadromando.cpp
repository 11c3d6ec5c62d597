// The balanced-scorecard valuation of a plan: the average return of a plan
// loaded in memory.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/tests/support/lecturamemoria.h"
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"

#include <QtTest>

#include <cmath>

using businessplan::C_Balance_Situacion;
using businessplan::CDatos;

namespace {

const QString kSinCapital = QStringLiteral("No existe inversión en activo fijos y circulantes. Revise los "
                                           "datos introducidos en el Paso 2 (Presupuesto de Inversión)");
const QString kCapitalNegativo =
    QStringLiteral("El capital inicial del plan es negativo: no se puede calcular la rentabilidad media.");

// A calculation object on no database, with where it reports.
struct Plan
{
    data::OConexionBasedatos programa;
    common::MessageRecorder mensajes;
    common::MemoryFindings hallazgos;
    CDatos datos { CDatos::Entradas { programa, mensajes, hallazgos, QString(), QString() } };

    // Loads the ordinary plan in memory, sets the opening capital and the
    // own funds of year 5 and forgets what the load reported.
    bool cargar(double capital, double fondosAño5)
    {
        const bool ok = datos.CargarDatos(planmemoria::lecturaOrdinaria(), false);
        mensajes.clear();
        if (ok)
            fijarCapitales(capital, fondosAño5);
        return ok;
    }
    C_Balance_Situacion &balance(int posicion) { return *datos.Balances->Item(posicion); }

    // The opening capital and the own funds of year 5, these amounts alone.
    void fijarCapitales(double capital, double fondosAño5)
    {
        balance(1).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital = capital;
        balance(6).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios = {};
        balance(6).Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital = fondosAño5;
    }
};

} // namespace

class TestCuadroMando : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void averageReturnSteps_data();
    void averageReturnSteps();
    void averageReturnWithoutStatements_data();
    void averageReturnWithoutStatements();
};

void TestCuadroMando::averageReturnSteps_data()
{
    QTest::addColumn<double>("capital");
    QTest::addColumn<double>("fondos");
    QTest::addColumn<double>("esperado");
    QTest::addColumn<QString>("aviso");

    QTest::newRow("capital equal to the year-5 own funds: 0") << 20000.0 << 20000.0 << 0.0 << QString();
    QTest::newRow("growth: one step past the rate that reaches the funds, not the closed form 4.5640")
        << 8000.0 << 10000.0 << 4.565 << QString();
    QTest::newRow("loss: one step below the rate that comes down to the funds")
        << 10000.0 << 9000.0 << -2.087 << QString();
    QTest::newRow("the first pass is at rate 0: a cent of growth ends two steps on")
        << 10000.0 << 10000.01 << 0.002 << QString();
    QTest::newRow("20 % met at four decimals after 20000 steps: one step past it, no drift")
        << 10000.0 << 24883.2 << 20.001 << QString();
    QTest::newRow("a difference below the fourth decimal counts as none")
        << 10000.0 << 10000.00004 << 0.0 << QString();
    QTest::newRow("no opening capital: the warning and 0") << 0.0 << 10000.0 << 0.0 << kSinCapital;
    QTest::newRow("negative opening capital: its own warning and 0")
        << -5000.0 << 10000.0 << 0.0 << kCapitalNegativo;
    QTest::newRow("year-5 own funds below 0: all the capital lost") << 10000.0 << -1000.0 << -100.0 << QString();
    QTest::newRow("year-5 own funds of 0: all the capital lost") << 10000.0 << 0.0 << -100.0 << QString();
}

void TestCuadroMando::averageReturnSteps()
{
    QFETCH(double, capital);
    QFETCH(double, fondos);
    QFETCH(double, esperado);
    QFETCH(QString, aviso);
    Plan p;
    QVERIFY(p.cargar(capital, fondos));

    const double r = p.datos.RentabilidadMedia();
    QVERIFY2(std::abs(r - esperado) < 1e-6,
             qPrintable(QStringLiteral("capital %1, own funds of year 5 %2: %3, expected %4")
                            .arg(capital, 0, 'f', 5)
                            .arg(fondos, 0, 'f', 5)
                            .arg(r, 0, 'f', 9)
                            .arg(esperado)));
    if (aviso.isEmpty()) {
        QVERIFY2(p.mensajes.count() == 0, qPrintable(p.mensajes.texts().join(u'\n')));
    } else {
        QCOMPARE(p.mensajes.texts(), QStringList { aviso });
        QCOMPARE(p.mensajes.last().icon, common::MessageIcon::Exclamation);
    }
}

void TestCuadroMando::averageReturnWithoutStatements_data()
{
    QTest::addColumn<bool>("cargaFallida");

    QTest::newRow("never loaded") << false;
    QTest::newRow("the last load failed (a model without a plan row)") << true;
}

void TestCuadroMando::averageReturnWithoutStatements()
{
    QFETCH(bool, cargaFallida);
    Plan p;
    if (cargaFallida) {
        QVERIFY(p.cargar(8000.0, 10000.0));
        businessplan::LecturaPlan sinFila;
        QVERIFY(!p.datos.CargarDatos(sinFila, false));
        p.mensajes.clear();
    }
    QCOMPARE(p.datos.RentabilidadMedia(), 0.0);
    QVERIFY2(p.mensajes.count() == 0, qPrintable(p.mensajes.texts().join(u'\n')));
}

VENNICK_TEST_MAIN(TestCuadroMando)
#include "tst_cuadromando.moc"
