// Loading a model into the calculation object on the engine under test: the
// entered years N-1 and N with their policies, the row of year N added once
// when missing, a missing N-1 row reported, and the refusal while a run holds
// the run guard.
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/tests/support/empresafixture.h"

#include <QtTest>

using estrategiatest::Modelo;
using estrategiatest::Mundo;
using strategic::CDatos;

namespace {

const QString kEnCurso = QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.");

qint64 filasDelAno(Mundo &mundo, const Modelo &m, int ano)
{
    return estrategiatest::primerValor(
               mundo.dbEmpresa(),
               QStringLiteral("SELECT COUNT(*) FROM contablebpgc WHERE idano = ? AND ano = ?"),
               { m.idano, ano })
        .toLongLong();
}

} // namespace

class TestCargarDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsBothEnteredYearsAndThePolicies();
    void missingYearNRowIsAddedOnce();
    void missingPreviousYearRowIsReported();
    void refusedWhileARunHoldsTheGuard();
};

void TestCargarDatos::loadsBothEnteredYearsAndThePolicies()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    common::ScriptedSource aleatorios({});
    CDatos datos(mundo.entradas(aleatorios));

    datos.CargarDatos(m.idano, m.idempresa, m.fechaInicio(), false);

    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(datos.Idano, m.idano);
    QCOMPARE(datos.idempresa, m.idempresa);
    QCOMPARE(datos.desde, m.fechaInicio());
    const auto &ef = datos.Estados_Financieros;
    QCOMPARE(ef.Balances.Count(), 2);
    QCOMPARE(ef.pygs.Count(), 2);
    QCOMPARE(ef.CFIs.Count(), 0);
    // Year N-1 is nine tenths of year N; both sheets square.
    const auto nMenos1 = ef.Balances.Item(QStringLiteral("Año N-1"));
    const auto n = ef.Balances.Item(QStringLiteral("Año N"));
    QCOMPARE(nMenos1->activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria, 40500.0);
    QCOMPARE(n->activo.Activo_Corriente.Efectivo_y_otros_activos.Tesoreria, 45000.0);
    QCOMPARE(n->Total_Activo(), n->Total_Patrimonio_neto_y_Pasivo());
    QCOMPARE(nMenos1->Total_Activo(), nMenos1->Total_Patrimonio_neto_y_Pasivo());
    QCOMPARE(ef.pygs.Item(1)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios, 450000.0);
    QCOMPARE(ef.pygs.Item(2)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios, 500000.0);
    QCOMPARE(ef.pygs.Item(2)->Gastos_financieros.i662_Intereses_deudas, -6000.0);
    // The entered accounts carry their definitions, loaded for the model.
    QCOMPARE(ef.pygs.Item(2)->Operaciones_continuadas.DPS.Count(), 25);
    const statements::c_Definicion_Proyeccion &personal
        = ef.pygs.Item(2)->Operaciones_continuadas.DPS.Item(QStringLiteral("Gastos_de_Personal"));
    QVERIFY(personal.proyectar);
    QCOMPARE(personal.Evolucion_partida.Año2_Precio_maximo, float(0.06));
    QCOMPARE(personal.MasProbable_precio3, 0.03);
    QCOMPARE(ef.pygs.Item(2)->Gastos_financieros.DPS.Count(), 6);
    // Every projectable line of the fixture is non-zero in both years.
    for (int posicion = 1; posicion <= 2; ++posicion) {
        const statements::C_PYG &pyg = *ef.pygs.Item(posicion);
        for (const auto &tabla :
             { statements::tablaOperacionesContinuadas(), statements::tablaIngresosFinancieros(),
               statements::tablaGastosFinancieros() }) {
            for (const statements::RegistroDefinicion &r : tabla)
                QVERIFY2(pyg.valor(r.VarKey.toString()) != 0.0, qPrintable(r.VarKey.toString()));
        }
    }
    // The policies came with the load.
    QCOMPARE(datos.Politicas_Estrategicas.IVa_Repercutido, common::Currency(0.21));
    QCOMPARE(datos.Politicas_Estrategicas.NumeroExperimentos, qint16(50));
    // Nothing was added.
    QCOMPARE(filasDelAno(mundo, m, m.anoNmenos1 + 1), 1);
}

void TestCargarDatos::missingYearNRowIsAddedOnce()
{
    Mundo mundo;
    Modelo m;
    m.filaN = false;
    ESTRATEGIA_PREPARAR(mundo, m);
    common::ScriptedSource aleatorios({});
    CDatos datos(mundo.entradas(aleatorios));

    datos.CargarDatos(m.idano, m.idempresa, m.fechaInicio(), false);
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(filasDelAno(mundo, m, m.anoNmenos1 + 1), 1);
    const QVariantMap fila = estrategiatest::unaFila(
        mundo.dbEmpresa(), QStringLiteral("SELECT * FROM contablebpgc WHERE idano = ? AND ano = ?"),
        { m.idano, m.anoNmenos1 + 1 });
    QCOMPARE(fila.value(QStringLiteral("idempresa")).toLongLong(), m.idempresa);
    // A key of the company's counter, above every key the installation carries.
    QVERIFY(fila.value(QStringLiteral("idcontablebpgc")).toLongLong()
            > data::OConexionBasedatos::SueloClavesInstalacion);
    QVERIFY(common::isNullValue(fila.value(QStringLiteral("pyg1"))));
    // Year N is read from the new row, as zeros.
    QCOMPARE(datos.Estados_Financieros.Balances.Count(), 2);
    QCOMPARE(
        datos.Estados_Financieros.pygs.Item(2)->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios,
        0.0);

    // A second load finds the row and adds none.
    datos.CargarDatos(m.idano, m.idempresa, m.fechaInicio(), false);
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(filasDelAno(mundo, m, m.anoNmenos1 + 1), 1);
}

void TestCargarDatos::missingPreviousYearRowIsReported()
{
    Mundo mundo;
    Modelo m;
    m.filaNmenos1 = false;
    ESTRATEGIA_PREPARAR(mundo, m);
    common::ScriptedSource aleatorios({});
    CDatos datos(mundo.entradas(aleatorios));

    datos.CargarDatos(m.idano, m.idempresa, m.fechaInicio(), false);

    QCOMPARE(mundo.mensajes().texts(),
             QStringList { QStringLiteral("Error en CargarDatos CDATOS: No hay registro actual") });
    QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
    // The load stopped before year N: no row of it is added.
    QCOMPARE(filasDelAno(mundo, m, m.anoNmenos1 + 1), 1);
    QCOMPARE(datos.Estados_Financieros.pygs.Count(), 0);
}

void TestCargarDatos::refusedWhileARunHoldsTheGuard()
{
    Mundo mundo;
    Modelo m;
    m.filaN = false;
    ESTRATEGIA_PREPARAR(mundo, m);
    common::ScriptedSource aleatorios({});
    CDatos datos(mundo.entradas(aleatorios));
    CDatos otro(mundo.entradas(aleatorios));
    {
        strategic::RunGuard guarda(datos);
        QVERIFY(guarda.acquired());
        // Another object is refused at once.
        otro.CargarDatos(m.idano, m.idempresa, m.fechaInicio(), false);
        QCOMPARE(mundo.mensajes().texts(), QStringList { kEnCurso });
        QCOMPARE(mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
        // The running object's own refusal waits for the end of the run.
        datos.CargarDatos(m.idano, m.idempresa, m.fechaInicio(), false);
        QCOMPARE(mundo.mensajes().count(), 1);
    }
    QCOMPARE(mundo.mensajes().texts(), (QStringList { kEnCurso, kEnCurso }));
    // Nothing was loaded and nothing was written.
    QCOMPARE(datos.Idano, 0);
    QCOMPARE(otro.Estados_Financieros.Balances.Count(), 0);
    QCOMPARE(filasDelAno(mundo, m, m.anoNmenos1 + 1), 0);

    // Once the guard is gone the load goes through.
    otro.CargarDatos(m.idano, m.idempresa, m.fechaInicio(), false);
    QCOMPARE(otro.Estados_Financieros.Balances.Count(), 2);
    QCOMPARE(filasDelAno(mundo, m, m.anoNmenos1 + 1), 1);
}

VENNICK_TEST_MAIN(TestCargarDatos)
#include "tst_cargardatos.moc"
