// The investment budget as a run reads it from the program database, summed
// by element alone whatever the rows' concepts, on every engine, and the
// opening balance sheet's fixed assets from it.
#include "businessplan/calc/balancesituacion.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/tests/support/planfixture.h"

#include <QtTest>

#include <algorithm>

using businessplan::LecturaPlan;
using businessplan::PresupuestoInversion;

namespace {

using Elementos = QList<PresupuestoInversion::Elemento>;

QString texto(const Elementos &elementos)
{
    QStringList s;
    for (const PresupuestoInversion::Elemento &e : elementos)
        s << QStringLiteral("%1: %2 / %3 / %4")
                 .arg(e.idelemento)
                 .arg(e.total)
                 .arg(e.cuotaiva)
                 .arg(e.amortizacionMensual);
    return s.join(QStringLiteral("; "));
}

bool cerca(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

// Empty when the budget read is the one expected; else both.
QString diferencia(const Elementos &leido, const Elementos &esperado)
{
    const auto iguales
        = [](const PresupuestoInversion::Elemento &a, const PresupuestoInversion::Elemento &b) {
              return a.idelemento == b.idelemento && cerca(a.total, b.total) && cerca(a.cuotaiva, b.cuotaiva)
                  && cerca(a.amortizacionMensual, b.amortizacionMensual);
          };
    if (leido.size() == esperado.size()
        && std::equal(leido.cbegin(), leido.cend(), esperado.cbegin(), iguales))
        return {};
    return QStringLiteral("read %1, expected %2").arg(texto(leido), texto(esperado));
}

// Reads the plan of `mundo` as a run does into `lectura`; empty when the read
// went through silently with the budget expected, else what went wrong.
QString leerPresupuesto(plantest::MundoPlan &mundo, const plantest::PlanPrueba &plan, LecturaPlan &lectura,
                        const Elementos &esperado)
{
    if (!lectura.leer(mundo.programa(), plan.idano, mundo.mensajes(), mundo.carpetaInstalacion()))
        return QStringLiteral("the read failed: ") + mundo.mensajes().texts().join(u'\n');
    if (mundo.mensajes().count() != 0)
        return QStringLiteral("the read said: ") + mundo.mensajes().texts().join(u'\n');
    return diferencia(lectura.presupuesto.elementos, esperado);
}

} // namespace

class TestPresupuestoPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summedByElementAlone();
    void nullAmountsCountZero();
};

void TestPresupuestoPlan::summedByElementAlone()
{
    plantest::PlanPrueba plan;
    // Element 8 under two concepts, the software between them.
    plan.presupuesto = {
        { 8, QStringLiteral("Instalaciones técnicas"), 16940.0, 2940.0, 125.0 },
        { 4, QStringLiteral("Aplicaciones informáticas"), 7260.0, 1260.0, 125.0 },
        { 8, QStringLiteral("Mobiliario"), 12100.0, 2100.0, 100.0 },
    };
    plantest::MundoPlan mundo;
    PLAN_PREPARAR(mundo, plan);
    LecturaPlan lectura;
    const QString fallo = leerPresupuesto(mundo, plan, lectura,
                                          {
                                              { 4, 7260.0, 1260.0, 125.0 },
                                              { 8, 29040.0, 5040.0, 225.0 },
                                          });
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

    // Both concepts reach the installations, without their VAT.
    businessplan::C_Balance_Situacion apertura;
    apertura.Cargar_Datos(lectura.fila, lectura.presupuesto);
    QCOMPARE(apertura.activo.Activo_No_Corriente.Inmovilizado_material
                 .Instalaciones_tecnicas_y_otro_inmovilizado_material,
             24000.0);
    QCOMPARE(apertura.activo.Activo_No_Corriente.Inmovilizado_intangible.Aplicaciones_informaticas, 6000.0);
}

void TestPresupuestoPlan::nullAmountsCountZero()
{
    plantest::PlanPrueba plan;
    plan.presupuesto = { { 9, QStringLiteral("Equipos"), 1210.0, 210.0, 20.0 } };
    plantest::MundoPlan mundo;
    PLAN_PREPARAR(mundo, plan);
    // A second row of element 9 and the only row of element 10, every amount Null.
    qint64 clave = 8900;
    for (qint64 elemento : { 9, 10 }) {
        QString porque;
        QVERIFY2(plantest::insertar(mundo.db(), QStringLiteral("mobe_presupuesto_activo_fijo"),
                                    { { QStringLiteral("idmobe_presupuesto_activo_fijo"), clave++ },
                                      { QStringLiteral("idempresa"), plan.idempresa },
                                      { QStringLiteral("idano"), plan.idano },
                                      { QStringLiteral("idelemento_inversion"), elemento },
                                      { QStringLiteral("concepto"), QStringLiteral("Sin importes") },
                                      { QStringLiteral("total"), plantest::nulo() },
                                      { QStringLiteral("cuotaiva"), plantest::nulo() },
                                      { QStringLiteral("amortizacion_mensual"), plantest::nulo() } },
                                    &porque),
                 qPrintable(porque));
    }
    LecturaPlan lectura;
    const QString fallo = leerPresupuesto(mundo, plan, lectura,
                                          {
                                              { 9, 1210.0, 210.0, 20.0 },
                                              { 10, 0.0, 0.0, 0.0 },
                                          });
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
}

VENNICK_TEST_MAIN(TestPresupuestoPlan)
#include "tst_presupuestoplan.moc"
