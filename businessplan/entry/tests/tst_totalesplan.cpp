// The budget totals and the funding of a plan over the entry's data sources
// on each engine: the store of the plan row's columns and both loan rows,
// the outcomes that store nothing, a store that fails midway, and the
// pipeline run around it.
#include "businessplan/calc/cdatos.h"
#include "businessplan/entry/ejecucionplan.h"
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/otrosgastos.h"
#include "businessplan/entry/tests/support/entradafixture.h"
#include "data/modelovigente.h"
#include "data/recordset.h"
#include "data/tests/support/relevotcp.h"

#include <QtTest>

#include <cmath>

using businessplan::EntradaPlan;
using businessplan::ResultadoFinanciacion;
using entradatest::MundoEntrada;
using Estado = businessplan::ResultadoFinanciacion::Estado;

Q_DECLARE_METATYPE(businessplan::ResultadoFinanciacion)

namespace {

const QString kBancarios = QStringLiteral("Prestamos Bancarios");
const QString kProveedores = QStringLiteral("Prestamo a Proveedores");

bool cerca(double a, double b, double margen)
{
    return std::abs(a - b) <= margen;
}

// The instalment of a monthly loan at 6 % over 4 years, paid at the end.
double cuotaFrancesa(double principal)
{
    const double r = 0.06 / 12.0;
    return principal * r / (1.0 - std::pow(1.0 + r, -48.0));
}

// The model's rows of a table, as text, in key order.
QStringList filas(const QSqlDatabase &db, const QString &tabla, const QString &clave, qint64 idano)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE idano = ? ORDER BY %2").arg(tabla, clave));
    q.addBindValue(idano);
    QStringList texto;
    if (!q.exec())
        return { q.lastError().text() };
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            valores << (common::isNullValue(v)                 ? QStringLiteral("NULL")
                            : v.typeId() == QMetaType::QString ? v.toString()
                                                               : QString::number(v.toDouble(), 'g', 15));
        }
        texto << valores.join(u'|');
    }
    return texto;
}

// What a failed or refused run must leave as it was.
QStringList almacenado(MundoEntrada &m, qint64 idano)
{
    return filas(m.db(), QStringLiteral("mobe_datos"), QStringLiteral("idmobe_datos"), idano)
        + filas(m.db(), QStringLiteral("mobe_prestamoshipotecarios"), QStringLiteral("idprestamo"), idano);
}

// The funding case of the tests: one budget row of 24200 with 4200 VAT,
// sales 6000 a month at 35 % margin, 10 % input VAT, 2 months of stock and
// 5 % safety stock, staff of 30000 a year with 750 a month of social
// security, one service line of 200 + 42, one tax line of 80, 2 months of
// running expenses; own funds 40 %, suppliers 30 %, both loans 6 % over 4
// years monthly, the bank's commission 2 %.
struct Caso
{
    double meses = 0.0; // deudas_financieras
    double fondosPropios = 40.0;
    double proveedores = 30.0;
    double comisionBanco = 2.0;
    bool personal = true;
    bool presupuesto = true;
    bool lineas = true;
    // The budget and the staff split over two rows each.
    bool dosFilas = false;
};

class Modelo
{
public:
    Modelo(MundoEntrada &m, const Caso &c)
        : m_mundo(m)
        , m_caso(c)
    { }

    bool preparar(QString *why)
    {
        MundoEntrada &m = m_mundo;
        const Caso &c = m_caso;
        idano = m.nuevoModelo();
        if (c.lineas) {
            if (!m.lineas().linea(idano, businessplan::TipoServicios, 1,
                                  { { QStringLiteral("importe"), 200.0 },
                                    { QStringLiteral("iva"), 21.0 },
                                    { QStringLiteral("periodicidad"), 1 },
                                    { QStringLiteral("cuotaiva"), 42.0 },
                                    { QStringLiteral("prorrateo_mensual_bi"), 200.0 },
                                    { QStringLiteral("prorrateo_mensual_iva"), 42.0 },
                                    { QStringLiteral("total_anual_bi"), 2400.0 },
                                    { QStringLiteral("total_con_iva"), 2904.0 } },
                                  why)
                || !m.lineas().linea(idano, businessplan::TipoTributos, 11,
                                     { { QStringLiteral("importe"), 80.0 },
                                       { QStringLiteral("iva"), 0.0 },
                                       { QStringLiteral("periodicidad"), 1 },
                                       { QStringLiteral("cuotaiva"), 0.0 },
                                       { QStringLiteral("prorrateo_mensual_bi"), 80.0 },
                                       { QStringLiteral("prorrateo_mensual_iva"), 0.0 },
                                       { QStringLiteral("total_anual_bi"), 960.0 },
                                       { QStringLiteral("total_con_iva"), 0.0 } },
                                     why))
                return false;
        } else if (!m.lineas().catalogo({}, why)) {
            // No catalogue: the opening makes no default lines.
            return false;
        }
        const int partes = c.dosFilas ? 2 : 1;
        for (int i = 0; c.personal && i < partes; ++i) {
            if (!plantest::insertar(
                    m.db(), QStringLiteral("mobe_sueldos_y_salarios"),
                    { { QStringLiteral("idmobe_sueldos_y_salarios"), m.lineas().nuevaClave() },
                      { QStringLiteral("idempresa"), entradatest::kIdempresa },
                      { QStringLiteral("idano"), idano },
                      { QStringLiteral("cargo"), QStringLiteral("Técnico %1").arg(i) },
                      { QStringLiteral("gastos_sys_anual"), 30000.0 / partes },
                      { QStringLiteral("ss_mensual"), 750.0 / partes } },
                    why))
                return false;
        }
        for (int i = 0; c.presupuesto && i < partes; ++i) {
            if (!plantest::insertar(
                    m.db(), QStringLiteral("mobe_presupuesto_activo_fijo"),
                    { { QStringLiteral("idmobe_presupuesto_activo_fijo"), m.lineas().nuevaClave() },
                      { QStringLiteral("idempresa"), entradatest::kIdempresa },
                      { QStringLiteral("idano"), idano },
                      { QStringLiteral("idelemento_inversion"), 8 },
                      { QStringLiteral("concepto"), QStringLiteral("Instalaciones %1").arg(i) },
                      { QStringLiteral("cantidad"), 1.0 },
                      { QStringLiteral("bi"), 20000.0 / partes },
                      { QStringLiteral("iva"), 21.0 },
                      { QStringLiteral("total"), 24200.0 / partes },
                      { QStringLiteral("cuotaiva"), 4200.0 / partes },
                      { QStringLiteral("amortizacion_mensual"), 400.0 / partes } },
                    why))
                return false;
        }
        entrada = m.entrada();
        if (!entrada->Inicializar(entradatest::kIdempresa, idano, why))
            return false;
        for (const auto &[nombre, comision] :
             { std::pair { kBancarios, c.comisionBanco }, std::pair { kProveedores, 0.0 } }) {
            if (!datatest::ejecutar(
                    m.db(),
                    QStringLiteral("UPDATE mobe_prestamoshipotecarios SET interesnominal = ?, "
                                   "anosprestamo = ?, fraccionamiento = ?, "
                                   "porcentajecomisionapertura = ? WHERE idano = ? AND "
                                   "nombre = ?"),
                    { 6.0, 4.0, 12, comision, idano, nombre }, why))
                return false;
        }
        // The plan's inputs as the boxes store them, with stored funding
        // columns of an earlier run.
        data::Recordset &datos = entrada->datos();
        const QList<QPair<QString, QVariant>> entradas {
            { QStringLiteral("ventas_mensuales"), 6000.0 },
            { QStringLiteral("margen_contribucion"), 35.0 },
            { QStringLiteral("iva_soportado"), 10.0 },
            { QStringLiteral("mmp"), 2.0 },
            { QStringLiteral("stock_seguridad"), 5.0 },
            { QStringLiteral("gastos_generales"), 2.0 },
            { QStringLiteral("deudas_financieras"), c.meses },
            { QStringLiteral("min_de_grado_autonomia_exigido"), c.fondosPropios },
            { QStringLiteral("activo_no_corriente_financiada"), c.proveedores },
            { QStringLiteral("fondos_propios"), 30000.0 },
            { QStringLiteral("total_origenes"), 55000.0 },
            { QStringLiteral("tesoreria_gastos_iniciales"), 500.0 },
            { QStringLiteral("servicios_exteriores_total"), c.lineas ? 2400.0 : 0.0 },
            { QStringLiteral("total_iva_mensual"), c.lineas ? 42.0 : 0.0 },
            { QStringLiteral("tributos_total"), c.lineas ? 960.0 : 0.0 },
        };
        for (const auto &[columna, valor] : entradas)
            datos.setValue(columna, valor);
        if (!entrada->guardarDatos()) {
            *why = datos.lastErrorText();
            return false;
        }
        m.mensajes().clear();
        return true;
    }

    QVariantMap plan() const
    {
        return datatest::unaFila(m_mundo.db(), QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ?"),
                                 { idano });
    }
    QVariantMap prestamo(const QString &nombre) const
    {
        return datatest::unaFila(
            m_mundo.db(),
            QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idano = ? AND nombre = ?"),
            { idano, nombre });
    }

    qint64 idano = 0;
    std::unique_ptr<EntradaPlan> entrada;

private:
    MundoEntrada &m_mundo;
    Caso m_caso;
};

#define MODELO(m, caso, nombre)                                                                              \
    Modelo nombre((m), (caso));                                                                              \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        QVERIFY2(nombre.preparar(&porque_), qPrintable(porque_));                                            \
    } while (false)

// The program's connection through a relay to the server, which the test
// can stop and start again; null when the relay could not listen.
std::unique_ptr<datatest::RelevoTcp> relevoDelServidor(MundoEntrada &m)
{
    data::OConexionBasedatos &o = m.programa();
    auto relevo = std::make_unique<datatest::RelevoTcp>(o.BaseDatos_Puerto);
    if (relevo->puerto() <= 0)
        return nullptr;
    o.BaseDatos_Puerto = relevo->puerto();
    o.TiempoEsperaConsulta = 2;
    o.ConexionPersistenteCerrar();
    return relevo;
}

// SQLite's stand-in for a server that stops taking writes: every write of
// the plan row fails.
bool prohibirEscrituraDelPlan(const QSqlDatabase &db)
{
    return datatest::ejecutar(db, QStringLiteral("CREATE TRIGGER sin_escritura BEFORE UPDATE ON mobe_datos "
                                                 "BEGIN SELECT RAISE(ABORT, 'escritura prohibida'); END"));
}

// The progress texts of a run, in order.
class ProgresoGrabado : public businessplan::Progreso
{
public:
    void Informacion(const QString &texto) override { textos << texto; }
    QStringList textos;
};

} // namespace

Q_DECLARE_METATYPE(Caso)

namespace {

// The saves of a plan's rows whose model another workstation deleted.
enum class Guardado {
    FilaDelPlan,
    Descripcion,
    Financiacion,
    TotalesSinFinanciacion,
    Trabajador,
    Servicio,
    Tributo,
    NuevoTrabajador,
};

// The rows a model deleted meanwhile would be given on opening.
enum class Creacion { FilaDelPlan, Prestamos, Descripcion, Lineas };

// The saves whose commit fails after the row was written.
enum class Confirmacion { FilaDelPlan, Descripcion, Trabajador, NuevoTrabajador };
// How the database fails a funding run that refreshes the line totals.
enum class Caida { ServidorParado, EnlacePerdidoAntesDeConfirmar };

} // namespace

Q_DECLARE_METATYPE(Guardado)
Q_DECLARE_METATYPE(Creacion)
Q_DECLARE_METATYPE(Confirmacion)
Q_DECLARE_METATYPE(Caida)

class TestTotalesPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<businessplan::ResultadoFinanciacion>(); }
    void fundingIsStored();
    void withoutServiceOrTaxLines();
    void refusedRunsStoreNothing_data();
    void refusedRunsStoreNothing();
    void totalsFollowTheRowsWithoutFunding_data();
    void totalsFollowTheRowsWithoutFunding();
    void aStoreFailingAfterTheLoansLeavesEverything();
    void aDeletedModelTakesNothing_data();
    void aDeletedModelTakesNothing();
    void aDeletedModelGetsNoNewRows_data();
    void aDeletedModelGetsNoNewRows();
    void aFailedCommitKeepsTheEditPending_data();
    void aFailedCommitKeepsTheEditPending();
    void aStoreTheDatabaseFailsLeavesTheEntryUsable();
    void aFailedSaveOfTheLineTotalsIsTheRunsFailure_data();
    void aFailedSaveOfTheLineTotalsIsTheRunsFailure();
    void pipelineRun();
};

// 0 months of loan payments: one iteration; the plan row's columns and both
// loan rows stored, the bound row and the loans' source showing them; no
// grid's current row moved, the loans found by name wherever their cursor
// stood; the start-up expenses typed over by the 500 of every run.
void TestTotalesPlan::fundingIsStored()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    Caso caso;
    caso.dosFilas = true;
    MODELO(m, caso, modelo);
    EntradaPlan &e = *modelo.entrada;
    // cursors: the last budget and staff rows, the bank loan (the second by name)
    QVERIFY(e.presupuestoActivoFijo().moveLast());
    QVERIFY(e.sueldos().moveLast());
    QVERIFY(e.prestamosHipotecarios().moveLast());
    QCOMPARE(e.prestamosHipotecarios().value(u"nombre").toString(), kBancarios);
    const QVariant presupuestoActual = e.presupuestoActivoFijo().bookmark();
    const QVariant sueldoActual = e.sueldos().bookmark();
    // a start-up amount typed into the box
    e.datos().setValue(u"tesoreria_gastos_iniciales", 1234.0);

    QSignalSpy calculados(&e, &EntradaPlan::totalesCalculados);
    const ResultadoFinanciacion r = e.CalcularPresupuestoInversion_Totales();
    QCOMPARE(m.mensajes().texts(), QStringList());
    QCOMPARE(r.estado, Estado::Financiado);
    QCOMPARE(r.iteraciones, 1);
    QCOMPARE(calculados.count(), 1);
    QCOMPARE(calculados.at(0).at(0).value<ResultadoFinanciacion>().estado, Estado::Financiado);
    QCOMPARE(e.presupuestoActivoFijo().bookmark(), presupuestoActual);
    QCOMPARE(e.sueldos().bookmark(), sueldoActual);

    // the figures of the case
    QCOMPARE(r.presupuesto.totalBI, 24200.0);
    QCOMPARE(r.Fondos_Propios, common::Currency(16341.2));
    QCOMPARE(r.fondosAjenos, common::Currency(24511.8));
    QCOMPARE(r.proveedores.Principal, common::Currency(6000.0));
    QCOMPARE(r.necesidadBancos, common::Currency(18511.8));
    QCOMPARE(r.bancario.Principal, common::Currency(18889.5918));

    const QVariantMap plan = modelo.plan();
    const auto columna = [&](const char *nombre) {
        return plan.value(QString::fromLatin1(nombre)).toDouble();
    };
    QCOMPARE(columna("gastos_sys_anual_total"), 30000.0);
    QCOMPARE(columna("ss_mensual_total"), 750.0);
    QCOMPARE(columna("aplicaciones_activo_no_corriente"), 20000.0);
    QVERIFY(cerca(columna("tesoreria_inicial_mmpp"), 9009.0, 1e-9));
    QVERIFY(cerca(columna("tesoreria_inicial_ciclo_explotacion"), 7144.0, 1e-9));
    QCOMPARE(columna("tesoreria_gastos_iniciales"), 500.0);
    QCOMPARE(columna("tesoreria_inicial_pago_prestamo"), 0.0);
    QVERIFY(cerca(columna("total_aplicaciones_de_fondos"), 40853.0, 1e-9));
    QCOMPARE(columna("fondos_propios"), 16341.2);
    QCOMPARE(columna("total_origenes"), 40853.0);
    QCOMPARE(columna("iva_inversion"), 4200.0);
    QCOMPARE(columna("total_dotacion_mensual"), 400.0);
    // year 1 of each loan: periods 1 to 12 repaid, the capital pending after 12
    QCOMPARE(columna("prestamos_corto_plazo"), r.bancario.cortoPlazo);
    QCOMPARE(columna("prestamos_largo_plazo"), r.bancario.largoPlazo);
    QCOMPARE(columna("proveedores_corto_plazo"), r.proveedores.cortoPlazo);
    QCOMPARE(columna("proveedores_largo_plazo"), r.proveedores.largoPlazo);
    const double r12 = std::pow(1.005, 12.0);
    const double pendiente = 6000.0 * r12 - cuotaFrancesa(6000.0) * (r12 - 1.0) / 0.005;
    QVERIFY2(cerca(columna("proveedores_largo_plazo"), pendiente, 1e-3),
             qPrintable(QString::number(columna("proveedores_largo_plazo"), 'f', 6)));
    QVERIFY(cerca(columna("proveedores_corto_plazo"), 6000.0 - pendiente, 1e-3));
    QVERIFY(columna("prestamos_corto_plazo") > 0.0);
    QVERIFY(cerca(columna("prestamos_corto_plazo") + columna("prestamos_largo_plazo"), 18511.8, 1e-3));

    const QVariantMap banco = modelo.prestamo(kBancarios);
    const QVariantMap proveedores = modelo.prestamo(kProveedores);
    QCOMPARE(banco.value(QStringLiteral("principal")).toDouble(), 18889.5918);
    QVERIFY(cerca(banco.value(QStringLiteral("importecuota")).toDouble(), cuotaFrancesa(18889.5918), 1e-6));
    QCOMPARE(proveedores.value(QStringLiteral("principal")).toDouble(), 6000.0);
    QVERIFY(cerca(proveedores.value(QStringLiteral("importecuota")).toDouble(), cuotaFrancesa(6000.0), 1e-6));
    // the other columns of the loans as they were
    QCOMPARE(banco.value(QStringLiteral("porcentajecomisionapertura")).toDouble(), 2.0);
    QCOMPARE(banco.value(QStringLiteral("anosprestamo")).toDouble(), 4.0);

    // the bound row shows what was stored, with nothing pending
    data::Recordset &datos = e.datos();
    QCOMPARE(datos.editMode(), data::Recordset::EditMode::None);
    QCOMPARE(datos.value(u"fondos_propios").toDouble(), 16341.2);
    QCOMPARE(datos.value(u"tesoreria_gastos_iniciales").toDouble(), 500.0);
    // the loans' source reloaded with the new principals
    data::Recordset &prestamos = e.prestamosHipotecarios();
    QVERIFY(prestamos.moveFirst());
    QVERIFY(prestamos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), kBancarios)));
    QCOMPARE(prestamos.value(u"principal").toDouble(), 18889.5918);

    // a second run on what is stored changes nothing
    const QStringList antes = almacenado(m, modelo.idano);
    QCOMPARE(e.CalcularPresupuestoInversion_Totales().estado, Estado::Financiado);
    QCOMPARE(almacenado(m, modelo.idano), antes);
    QCOMPARE(m.mensajes().texts(), QStringList());
}

// A model without any service or tax line is funded, those sums 0.
void TestTotalesPlan::withoutServiceOrTaxLines()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    Caso caso;
    caso.lineas = false;
    MODELO(m, caso, modelo);
    QCOMPARE(modelo.entrada->serviciosExteriores().recordCount(), 0);
    QCOMPARE(modelo.entrada->tributos().recordCount(), 0);
    const ResultadoFinanciacion r = modelo.entrada->CalcularPresupuestoInversion_Totales();
    QCOMPARE(m.mensajes().texts(), QStringList());
    QCOMPARE(r.estado, Estado::Financiado);
    // 2 x (0 + (750 + 2500 + 0))
    QVERIFY(cerca(modelo.plan().value(QStringLiteral("tesoreria_inicial_ciclo_explotacion")).toDouble(),
                  6500.0, 1e-9));
    QVERIFY(modelo.prestamo(kBancarios).value(QStringLiteral("principal")).toDouble() > 0.0);
}

void TestTotalesPlan::refusedRunsStoreNothing_data()
{
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("mensaje"); // the start of the message; empty: none
    QTest::addColumn<int>("icono");
    Caso c;
    c.meses = 60.0;
    c.fondosPropios = 5.0;
    QTest::newRow("60 months, own funds 5 %")
        << c << int(Estado::NoConverge) << businessplan::MensajeNoConverge()
        << int(common::MessageIcon::Exclamation);
    c = Caso();
    c.comisionBanco = 100.0;
    QTest::newRow("commission 100 %")
        << c << int(Estado::Error) << QStringLiteral("error CalcularPresupuestoInversion_Totales: ")
        << int(common::MessageIcon::Critical);
}

// Each outcome but a funding stores no plan column and no loan row; the
// window's totals come with the outcome.
void TestTotalesPlan::refusedRunsStoreNothing()
{
    QFETCH(Caso, caso);
    QFETCH(int, estado);
    QFETCH(QString, mensaje);
    QFETCH(int, icono);
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    MODELO(m, caso, modelo);
    const QStringList antes = almacenado(m, modelo.idano);
    QSignalSpy calculados(modelo.entrada.get(), &EntradaPlan::totalesCalculados);
    const ResultadoFinanciacion r = modelo.entrada->CalcularPresupuestoInversion_Totales();
    QCOMPARE(int(r.estado), estado);
    QCOMPARE(calculados.count(), 1);
    QCOMPARE(almacenado(m, modelo.idano), antes);
    QCOMPARE(modelo.entrada->datos().editMode(), data::Recordset::EditMode::None);
    QCOMPARE(modelo.entrada->prestamosHipotecarios().recordCount(), 2);
    if (mensaje.isEmpty()) {
        QCOMPARE(m.mensajes().texts(), QStringList());
        QCOMPARE(r.presupuesto.totalBI, 0.0);
        QCOMPARE(r.presupuesto.totalIVA, 0.0);
        QCOMPARE(r.presupuesto.totalDotacion, 0.0);
        return;
    }
    QCOMPARE(m.mensajes().count(), 1);
    QVERIFY2(m.mensajes().last().text.startsWith(mensaje), qPrintable(m.mensajes().last().text));
    QCOMPARE(int(m.mensajes().last().icon), icono);
    if (r.estado == Estado::Error)
        QVERIFY(m.mensajes().last().text.size() > mensaje.size());
}

void TestTotalesPlan::totalsFollowTheRowsWithoutFunding_data()
{
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("mensaje"); // empty: none
    // iva_inversion, total_dotacion_mensual, aplicaciones_activo_no_corriente,
    // gastos_sys_anual_total, ss_mensual_total
    QTest::addColumn<QList<double>>("totales");
    Caso c;
    c.personal = false;
    QTest::newRow("no staff row") << c << int(Estado::SinPersonal) << businessplan::MensajeSinPersonal()
                                  << QList<double> { 4200.0, 400.0, 20000.0, 0.0, 0.0 };
    c = Caso();
    c.presupuesto = false;
    QTest::newRow("no budget row") << c << int(Estado::SinPresupuesto) << QString()
                                   << QList<double> { 0.0, 0.0, 0.0, 30000.0, 750.0 };
    c.personal = false;
    QTest::newRow("neither") << c << int(Estado::SinPresupuesto) << QString()
                             << QList<double> { 0.0, 0.0, 0.0, 0.0, 0.0 };
}

// Without budget there is no funding, but the plan row's totals follow the
// rows that are left: the totals of a deleted budget or staff never reach a
// later run; the funding columns and the loans stay. Without staff the run
// is refused too, after storing the funding of the rows there are: no cash
// stays reserved for wages that are gone.
void TestTotalesPlan::totalsFollowTheRowsWithoutFunding()
{
    QFETCH(Caso, caso);
    QFETCH(int, estado);
    QFETCH(QString, mensaje);
    QFETCH(QList<double>, totales);
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    MODELO(m, caso, modelo);
    const QStringList columnas { QStringLiteral("iva_inversion"), QStringLiteral("total_dotacion_mensual"),
                                 QStringLiteral("aplicaciones_activo_no_corriente"),
                                 QStringLiteral("gastos_sys_anual_total"), QStringLiteral("ss_mensual_total") };
    // The totals of an earlier run over rows since deleted.
    data::Recordset &datos = modelo.entrada->datos();
    for (const QString &c : columnas)
        datos.setValue(c, 12345.0);
    QVERIFY(modelo.entrada->guardarDatos());
    const QVariantMap antes = modelo.plan();
    const QVariantMap banco = modelo.prestamo(kBancarios);
    m.mensajes().clear();

    const ResultadoFinanciacion r = modelo.entrada->CalcularPresupuestoInversion_Totales();
    QCOMPARE(int(r.estado), estado);
    if (mensaje.isEmpty()) {
        QCOMPARE(m.mensajes().texts(), QStringList());
    } else {
        QCOMPARE(m.mensajes().texts(), QStringList { mensaje });
        QCOMPARE(m.mensajes().last().icon, common::MessageIcon::Exclamation);
    }
    const QVariantMap despues = modelo.plan();
    for (qsizetype i = 0; i < columnas.size(); ++i)
        QVERIFY2(cerca(despues.value(columnas.at(i)).toDouble(), totales.at(i), 1e-9),
                 qPrintable(columnas.at(i) + u' ' + despues.value(columnas.at(i)).toString()));
    if (r.estado == Estado::SinPersonal) {
        QCOMPARE(despues.value(QStringLiteral("fondos_propios")).toDouble(), r.Fondos_Propios.toDouble());
        QVERIFY(despues.value(QStringLiteral("fondos_propios"))
                != antes.value(QStringLiteral("fondos_propios")));
        QCOMPARE(despues.value(QStringLiteral("tesoreria_inicial_ciclo_explotacion")).toDouble(),
                 r.tesoreria_inicial_Ciclo_explotacion);
        QCOMPARE(modelo.prestamo(kBancarios).value(QStringLiteral("principal")).toDouble(),
                 r.bancario.Principal.toDouble());
    } else {
        for (const char *c : { "fondos_propios", "total_origenes", "tesoreria_gastos_iniciales" })
            QCOMPARE(despues.value(QLatin1String(c)), antes.value(QLatin1String(c)));
        QCOMPARE(modelo.prestamo(kBancarios), banco);
    }
    QCOMPARE(modelo.entrada->datos().editMode(), data::Recordset::EditMode::None);
}

// A failure after both loan rows are written (inside the transaction):
// the plan row and both loans as they were, the run's columns dropped from
// the bound row, so a later save stores no half funding; the error shown.
void TestTotalesPlan::aStoreFailingAfterTheLoansLeavesEverything()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    MODELO(m, Caso(), modelo);
    EntradaPlan &e = *modelo.entrada;
    const QStringList antes = almacenado(m, modelo.idano);
    int llamadas = 0;
    double principalEscrito = 0.0;
    e.ponerPruebaTrasPrestamos([&](QString *error) {
        ++llamadas;
        // the program's own connection sees the loan written
        principalEscrito
            = datatest::primerValor(m.programa().ConexionPersistente(),
                                    QStringLiteral("SELECT principal FROM mobe_prestamoshipotecarios WHERE "
                                                   "idano = ? AND nombre = ?"),
                                    { modelo.idano, kBancarios })
                  .toDouble();
        *error = QStringLiteral("fallo de prueba");
        return false;
    });
    const ResultadoFinanciacion r = e.CalcularPresupuestoInversion_Totales();
    QCOMPARE(llamadas, 1);
    QCOMPARE(principalEscrito, 18889.5918);
    QCOMPARE(r.estado, Estado::Error);
    QCOMPARE(m.mensajes().texts(),
             QStringList { QStringLiteral("error CalcularPresupuestoInversion_Totales: fallo de prueba") });
    QCOMPARE(m.mensajes().last().icon, common::MessageIcon::Critical);
    QCOMPARE(almacenado(m, modelo.idano), antes);

    data::Recordset &datos = e.datos();
    QCOMPARE(datos.editMode(), data::Recordset::EditMode::None);
    QCOMPARE(datos.value(u"fondos_propios").toDouble(), 30000.0);
    QCOMPARE(datos.value(u"total_origenes").toDouble(), 55000.0);
    QVERIFY(e.guardarDatos());
    QCOMPARE(almacenado(m, modelo.idano), antes);
    // the loans' source reloaded as stored
    data::Recordset &prestamos = e.prestamosHipotecarios();
    QCOMPARE(prestamos.recordCount(), 2);
    QVERIFY(prestamos.moveFirst());
    QVERIFY(prestamos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), kBancarios)));
    QCOMPARE(prestamos.value(u"principal").toDouble(), 0.0);

    // without the failure the next run stores
    e.ponerPruebaTrasPrestamos({});
    QCOMPARE(e.CalcularPresupuestoInversion_Totales().estado, Estado::Financiado);
    QCOMPARE(modelo.plan().value(QStringLiteral("fondos_propios")).toDouble(), 16341.2);
}

void TestTotalesPlan::aDeletedModelTakesNothing_data()
{
    QTest::addColumn<Guardado>("guardado");
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<QString>("prefijo");
    Caso sinPersonal;
    sinPersonal.personal = false;
    const QString update = QStringLiteral("Error en UPDATE: ");
    const QString totales = QStringLiteral("error CalcularPresupuestoInversion_Totales: ");
    QTest::newRow("plan row") << Guardado::FilaDelPlan << Caso() << update;
    QTest::newRow("description") << Guardado::Descripcion << Caso()
                                 << QStringLiteral("No se ha podido guardar la descripción: ");
    QTest::newRow("funding store") << Guardado::Financiacion << Caso() << totales;
    QTest::newRow("totals without funding") << Guardado::TotalesSinFinanciacion << sinPersonal << totales;
    QTest::newRow("staff row") << Guardado::Trabajador << Caso()
                               << QStringLiteral("No se ha podido guardar el trabajador: ");
    QTest::newRow("service line") << Guardado::Servicio << Caso()
                                  << QStringLiteral("No se ha podido guardar el servicio exterior: ");
    QTest::newRow("tax line") << Guardado::Tributo << Caso()
                              << QStringLiteral("No se ha podido guardar el tributo: ");
    QTest::newRow("new staff row") << Guardado::NuevoTrabajador << Caso()
                                   << QStringLiteral("No se ha podido añadir el trabajador: ");
}

// A model deleted from another workstation after the wizard opened it: each
// save answers false, says so, and writes none of the model's rows.
void TestTotalesPlan::aDeletedModelTakesNothing()
{
    QFETCH(Guardado, guardado);
    QFETCH(Caso, caso);
    QFETCH(QString, prefijo);
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    MODELO(m, caso, modelo);
    EntradaPlan &e = *modelo.entrada;
    e.CargarDescripcion(0);
    const auto guardadoAhora = [&] {
        return almacenado(m, modelo.idano)
            + filas(m.db(), QStringLiteral("mobe_descripciones"), QStringLiteral("idmobe_descripciones"),
                    modelo.idano)
            + filas(m.db(), QStringLiteral("mobe_sueldos_y_salarios"),
                    QStringLiteral("idmobe_sueldos_y_salarios"), modelo.idano)
            + filas(m.db(), QStringLiteral("mobe_otros_gastos"), QStringLiteral("idmobe_otros_gastos"),
                    modelo.idano);
    };
    const QStringList antes = guardadoAhora();
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"),
                               { modelo.idano }));
    m.mensajes().clear();

    switch (guardado) {
    case Guardado::FilaDelPlan:
        e.datos().setValue(u"ventas_mensuales", 9999.0);
        QVERIFY(!e.guardarDatos());
        break;
    case Guardado::Descripcion:
        e.cambiarDescripcion(QStringLiteral("<p>Otro proyecto</p>"));
        QVERIFY(!e.guardarDescripcion());
        break;
    case Guardado::Financiacion:
    case Guardado::TotalesSinFinanciacion:
        QCOMPARE(e.CalcularPresupuestoInversion_Totales().estado, Estado::Error);
        break;
    case Guardado::Trabajador:
    case Guardado::Servicio:
    case Guardado::Tributo: {
        // The edit stays pending for the close to store or retry.
        data::Recordset &lineas = guardado == Guardado::Trabajador ? e.sueldos()
            : guardado == Guardado::Servicio                       ? e.serviciosExteriores()
                                                                   : e.tributos();
        QVERIFY(lineas.moveFirst());
        lineas.setValue(guardado == Guardado::Trabajador ? u"sueldo_liquido_mensual" : u"importe", 4321.0);
        QVERIFY(!e.guardarLinea(lineas));
        QCOMPARE(lineas.editMode(), data::Recordset::EditMode::Edit);
        QVERIFY(!e.guardarLineasPendientes());
        QCOMPARE(lineas.editMode(), data::Recordset::EditMode::Edit);
        break;
    }
    case Guardado::NuevoTrabajador: {
        const int antesFilas = e.sueldos().recordCount();
        QVERIFY(!e.AnadirTrabajador());
        QCOMPARE(e.sueldos().recordCount(), antesFilas);
        break;
    }
    }
    QVERIFY(!m.mensajes().texts().isEmpty());
    QCOMPARE(m.mensajes().last().text, prefijo + data::textoModeloBorrado());
    for (const QString &texto : m.mensajes().texts())
        QVERIFY2(texto.endsWith(data::textoModeloBorrado()), qPrintable(texto));
    QCOMPARE(guardadoAhora(), antes);
}

// A store the database fails (a refused write on SQLite, the link lost
// midway on a server) leaves the entry usable: the figure typed before the
// run stays pending on the open plan row, the next save stores it with one
// typed after, and the next run funds with no false message; a row source
// closed meanwhile is opened again by the run.
void TestTotalesPlan::aStoreTheDatabaseFailsLeavesTheEntryUsable()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    const bool servidor = m.motor() != testsupport::Engine::SQLite;
    std::unique_ptr<datatest::RelevoTcp> relevo = servidor ? relevoDelServidor(m) : nullptr;
    QVERIFY(!servidor || relevo);
    // No service or tax line: the store is the run's only write of the row.
    Caso caso;
    caso.lineas = false;
    MODELO(m, caso, modelo);
    EntradaPlan &e = *modelo.entrada;
    const QStringList antes = almacenado(m, modelo.idano);
    data::Recordset &datos = e.datos();
    datos.setValue(u"ventas_mensuales", 7777.0); // typed in its box, not stored yet
    if (servidor) {
        e.ponerPruebaTrasPrestamos([&](QString *) {
            relevo->parar();
            return true;
        });
    } else {
        QVERIFY(prohibirEscrituraDelPlan(m.db()));
    }
    QCOMPARE(e.CalcularPresupuestoInversion_Totales().estado, Estado::Error);
    const QString prefijo = QStringLiteral("error CalcularPresupuestoInversion_Totales: ");
    QCOMPARE(m.mensajes().count(), 1);
    QVERIFY2(m.mensajes().last().text.startsWith(prefijo) && m.mensajes().last().text.size() > prefijo.size(),
             qPrintable(m.mensajes().last().text));
    QVERIFY(datos.hasCurrentRow());
    QCOMPARE(datos.value(u"ventas_mensuales").toDouble(), 7777.0);
    QCOMPARE(datos.value(u"fondos_propios").toDouble(), 30000.0);

    // The database back.
    if (servidor) {
        e.ponerPruebaTrasPrestamos({});
        QVERIFY(relevo->aceptar());
    } else {
        QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DROP TRIGGER sin_escritura")));
    }
    QCOMPARE(almacenado(m, modelo.idano), antes);
    m.mensajes().clear();
    datos.setValue(u"tasa_impositiva", 25.0);
    QVERIFY2(e.guardarDatos(), qPrintable(m.mensajes().texts().join(u'|')));
    const QVariantMap plan = modelo.plan();
    QCOMPARE(plan.value(QStringLiteral("ventas_mensuales")).toDouble(), 7777.0);
    QCOMPARE(plan.value(QStringLiteral("tasa_impositiva")).toDouble(), 25.0);
    QCOMPARE(plan.value(QStringLiteral("fondos_propios")).toDouble(), 30000.0);
    const ResultadoFinanciacion r = e.CalcularPresupuestoInversion_Totales();
    QCOMPARE(r.estado, Estado::Financiado);
    QCOMPARE(m.mensajes().texts(), QStringList());
    const double fondos = modelo.plan().value(QStringLiteral("fondos_propios")).toDouble();
    QCOMPARE(fondos, r.Fondos_Propios.toDouble());
    QVERIFY(fondos != 30000.0);
    QCOMPARE(modelo.prestamo(kProveedores).value(QStringLiteral("principal")).toDouble(),
             r.proveedores.Principal.toDouble());

    datos.close();
    QCOMPARE(e.CalcularPresupuestoInversion_Totales().estado, Estado::Financiado);
    QCOMPARE(m.mensajes().texts(), QStringList());
    QVERIFY(datos.hasCurrentRow());
    QCOMPARE(datos.value(u"fondos_propios").toDouble(), fondos);
}

void TestTotalesPlan::aFailedSaveOfTheLineTotalsIsTheRunsFailure_data()
{
    QTest::addColumn<Caida>("caida");
    QTest::newRow("the database stops taking writes during the run") << Caida::ServidorParado;
    QTest::newRow("the link is lost before a commit and comes back") << Caida::EnlacePerdidoAntesDeConfirmar;
}

// A run that refreshes the service and tax totals stores them with the
// funding, in one transaction: it is funded with no message, or it failed
// with one message and stored nothing, the new totals left pending; never
// "funded" with a failed save shown beside it.
void TestTotalesPlan::aFailedSaveOfTheLineTotalsIsTheRunsFailure()
{
    QFETCH(Caida, caida);
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    const bool servidor = m.motor() != testsupport::Engine::SQLite;
    std::unique_ptr<datatest::RelevoTcp> relevo = servidor ? relevoDelServidor(m) : nullptr;
    QVERIFY(!servidor || relevo);
    MODELO(m, Caso(), modelo);
    EntradaPlan &e = *modelo.entrada;
    const QStringList antes = almacenado(m, modelo.idano);
    // A service line changed in its box: the run's totals differ from the stored ones.
    data::Recordset &servicios = e.serviciosExteriores();
    QVERIFY(servicios.moveFirst());
    servicios.setValue(u"importe", 300.0);
    int caidas = 0;
    if (caida == Caida::ServidorParado) {
        if (servidor) {
            e.ponerPruebaTrasPrestamos([&](QString *) {
                ++caidas;
                relevo->parar();
                return true;
            });
        } else {
            ++caidas;
            QVERIFY(prohibirEscrituraDelPlan(m.db()));
        }
    } else {
        QSqlDatabase enlace = e.datos().database();
        e.ponerPruebaAntesDeConfirmar([&caidas, enlace]() mutable {
            ++caidas;
            enlace.close();
        });
    }
    const ResultadoFinanciacion r = e.CalcularPresupuestoInversion_Totales();
    e.ponerPruebaTrasPrestamos({});
    e.ponerPruebaAntesDeConfirmar({});
    if (servidor)
        QVERIFY(relevo->aceptar());
    else if (caida == Caida::ServidorParado)
        QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DROP TRIGGER sin_escritura")));
    QSqlDatabase db = m.db();
    QVERIFY(db.isOpen() || db.open());

    const QStringList textos = m.mensajes().texts();
    if (r.estado == Estado::Financiado) {
        QCOMPARE(textos, QStringList());
        const QVariantMap plan = modelo.plan();
        QCOMPARE(plan.value(QStringLiteral("servicios_exteriores_total")).toDouble(), 3600.0);
        QCOMPARE(plan.value(QStringLiteral("fondos_propios")).toDouble(), r.Fondos_Propios.toDouble());
    } else {
        QCOMPARE(r.estado, Estado::Error);
        QVERIFY(caidas > 0);
        QCOMPARE(textos.size(), 1);
        QVERIFY2(textos.first().startsWith(QStringLiteral("error CalcularPresupuestoInversion_Totales: ")),
                 qPrintable(textos.first()));
        QCOMPARE(almacenado(m, modelo.idano), antes);
        // The refreshed total waits for the next save, beside the figures the run did not store.
        QCOMPARE(e.datos().value(u"fondos_propios").toDouble(), 30000.0);
        m.mensajes().clear();
        QCOMPARE(e.CalcularPresupuestoInversion_Totales().estado, Estado::Financiado);
        QCOMPARE(m.mensajes().texts(), QStringList());
        QCOMPARE(modelo.plan().value(QStringLiteral("servicios_exteriores_total")).toDouble(), 3600.0);
    }
}

void TestTotalesPlan::aDeletedModelGetsNoNewRows_data()
{
    QTest::addColumn<Creacion>("creacion");
    QTest::newRow("plan row") << Creacion::FilaDelPlan;
    QTest::newRow("plan loans") << Creacion::Prestamos;
    QTest::newRow("description") << Creacion::Descripcion;
    QTest::newRow("service lines") << Creacion::Lineas;
}

// A model deleted from another workstation while the wizard opens it gets
// none of the rows an opening makes when missing: each says why.
void TestTotalesPlan::aDeletedModelGetsNoNewRows()
{
    QFETCH(Creacion, creacion);
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    const qint64 idano = m.nuevoModelo();
    std::unique_ptr<EntradaPlan> e;
    if (creacion == Creacion::Descripcion) {
        QString error;
        e = m.entrada();
        QVERIFY2(e->Inicializar(entradatest::kIdempresa, idano, &error), qPrintable(error));
    }
    const auto hechas = [&] {
        qint64 n = 0;
        for (const char *tabla : { "mobe_datos", "mobe_prestamoshipotecarios", "mobe_descripciones" })
            n += m.cuenta(QString::fromLatin1(tabla), idano);
        return n;
    };
    const qint64 antes = hechas();
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"), { idano }));
    m.mensajes().clear();

    QString error;
    data::Recordset rs;
    switch (creacion) {
    case Creacion::FilaDelPlan:
        QVERIFY(!businessplan::crearFilaPlan(m.programa(), entradatest::kIdempresa, idano, &error));
        QCOMPARE(error, data::textoModeloBorrado());
        break;
    case Creacion::Prestamos:
        QVERIFY(
            !businessplan::CargarPrestamos(rs, m.programa(), entradatest::kIdempresa, idano, m.mensajes()));
        QCOMPARE(m.mensajes().last().text,
                 QStringLiteral("Error en CrearPrestamo: ") + data::textoModeloBorrado());
        break;
    case Creacion::Descripcion:
        QCOMPARE(e->CargarDescripcion(1), QString());
        QCOMPARE(m.mensajes().last().text,
                 QStringLiteral("No se ha podido crear la descripción: ") + data::textoModeloBorrado());
        // Nothing bound: the close finds nothing to store.
        QVERIFY(e->guardarDescripcion());
        // Told once, not at each activation that binds it again.
        QCOMPARE(e->CargarDescripcion(1), QString());
        QCOMPARE(m.mensajes().texts().size(), 1);
        break;
    case Creacion::Lineas:
        QVERIFY(!businessplan::AbrirOtrosGastos(rs, m.programa(), entradatest::kIdempresa, idano,
                                                businessplan::TipoServicios, m.mensajes()));
        QCOMPARE(m.mensajes().last().text,
                 QStringLiteral("Error en ServiciosExterioes_init: ") + data::textoModeloBorrado());
        QCOMPARE(m.cuenta(QStringLiteral("mobe_otros_gastos"), idano), 0);
        QCOMPARE(rs.recordCount(), 0);
        break;
    }
    QCOMPARE(hechas(), antes);
}

void TestTotalesPlan::aFailedCommitKeepsTheEditPending_data()
{
    QTest::addColumn<Confirmacion>("confirmacion");
    QTest::newRow("plan row") << Confirmacion::FilaDelPlan;
    QTest::newRow("description") << Confirmacion::Descripcion;
    QTest::newRow("staff row") << Confirmacion::Trabajador;
    QTest::newRow("new staff row") << Confirmacion::NuevoTrabajador;
}

// A save whose row was written but whose commit failed (the link lost just
// before it) stores nothing and keeps the edit pending, as if the write had
// been refused: the next save stores it.
void TestTotalesPlan::aFailedCommitKeepsTheEditPending()
{
    QFETCH(Confirmacion, confirmacion);
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    MODELO(m, Caso(), modelo);
    EntradaPlan &e = *modelo.entrada;
    e.CargarDescripcion(0);
    int cortes = 0;
    const auto cortar = [&](QSqlDatabase enlace) {
        e.ponerPruebaAntesDeConfirmar([&cortes, enlace]() mutable {
            ++cortes;
            enlace.close();
        });
    };
    if (confirmacion == Confirmacion::NuevoTrabajador) {
        // A new row the database never had is not shown; the next one is made.
        data::Recordset &sueldos = e.sueldos();
        const int antes = sueldos.recordCount();
        const qint64 guardadas = m.cuenta(QStringLiteral("mobe_sueldos_y_salarios"), modelo.idano);
        cortar(sueldos.database());
        m.mensajes().clear();
        QVERIFY(!e.AnadirTrabajador());
        QCOMPARE(cortes, 1);
        const QString prefijo = QStringLiteral("No se ha podido añadir el trabajador: ");
        QVERIFY(m.mensajes().last().text.startsWith(prefijo));
        QCOMPARE(sueldos.recordCount(), antes);
        QCOMPARE(sueldos.editMode(), data::Recordset::EditMode::None);
        QSqlDatabase db = m.db();
        QVERIFY(db.isOpen() || db.open());
        QCOMPARE(m.cuenta(QStringLiteral("mobe_sueldos_y_salarios"), modelo.idano), guardadas);
        e.ponerPruebaAntesDeConfirmar({});
        QVERIFY(e.AnadirTrabajador());
        QCOMPARE(sueldos.recordCount(), antes + 1);
        QCOMPARE(m.cuenta(QStringLiteral("mobe_sueldos_y_salarios"), modelo.idano), guardadas + 1);
        return;
    }
    data::Recordset &rs = confirmacion == Confirmacion::FilaDelPlan ? e.datos()
        : confirmacion == Confirmacion::Descripcion                 ? e.descripciones()
                                                                    : e.sueldos();
    const QString tabla = confirmacion == Confirmacion::FilaDelPlan ? QStringLiteral("mobe_datos")
        : confirmacion == Confirmacion::Descripcion                 ? QStringLiteral("mobe_descripciones")
                                                    : QStringLiteral("mobe_sueldos_y_salarios");
    const QString columna = confirmacion == Confirmacion::FilaDelPlan ? QStringLiteral("ventas_mensuales")
        : confirmacion == Confirmacion::Descripcion                   ? QStringLiteral("descripcion")
                                                    : QStringLiteral("sueldo_liquido_mensual");
    const QString clave = confirmacion == Confirmacion::FilaDelPlan ? QStringLiteral("idmobe_datos")
        : confirmacion == Confirmacion::Descripcion                 ? QStringLiteral("idmobe_descripciones")
                                                    : QStringLiteral("idmobe_sueldos_y_salarios");
    QVERIFY(rs.moveFirst());
    const QVariant fila = rs.value(clave);
    const QVariant nuevo = confirmacion == Confirmacion::Descripcion
        ? QVariant(QStringLiteral("<p>Nuevo</p>"))
        : QVariant(8765.0);
    // As text: a number column may come back as text on SQLite.
    const auto comoTexto = [](const QVariant &v) {
        bool numero = false;
        const double x = v.toDouble(&numero);
        return numero ? QString::number(x) : v.toString();
    };
    const auto guardado = [&] {
        return comoTexto(datatest::primerValor(
            m.db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columna, tabla, clave), { fila }));
    };
    const QString antes = guardado();
    QVERIFY(antes != comoTexto(nuevo));
    const auto guardar = [&] {
        return confirmacion == Confirmacion::FilaDelPlan ? e.guardarDatos()
            : confirmacion == Confirmacion::Descripcion  ? e.guardarDescripcion()
                                                         : e.guardarLinea(rs);
    };
    rs.setValue(columna, nuevo);
    cortar(rs.database());
    m.mensajes().clear();
    QVERIFY(!guardar());
    QCOMPARE(cortes, 1);
    QVERIFY(!m.mensajes().texts().isEmpty());
    QCOMPARE(rs.editMode(), data::Recordset::EditMode::Edit);
    QCOMPARE(rs.value(columna), nuevo);
    QSqlDatabase db = m.db();
    QVERIFY(db.isOpen() || db.open());
    QCOMPARE(guardado(), antes);

    e.ponerPruebaAntesDeConfirmar({});
    QVERIFY(guardar());
    QCOMPARE(rs.editMode(), data::Recordset::EditMode::None);
    QCOMPARE(guardado(), comoTexto(nuevo));
}

// The pipeline run: its progress texts in order; it answers a fresh object
// loaded with the plan as the funding stored it; the run's own statements
// replace none of it. A refused funding ends the run: nothing is loaded.
void TestTotalesPlan::pipelineRun()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    MODELO(m, Caso(), modelo);
    businessplan::CDatos *creado = nullptr;
    const businessplan::CrearCalculo crear = [&] {
        auto datos = std::make_unique<businessplan::CDatos>(m.lineas().mundo().entradas());
        creado = datos.get();
        return datos;
    };
    ProgresoGrabado progreso;
    std::unique_ptr<businessplan::CDatos> datos
        = businessplan::CalcularPresupuestoInversion_Totales_cmd(*modelo.entrada, crear, &progreso);
    QVERIFY(datos);
    QCOMPARE(datos.get(), creado);
    QCOMPARE(progreso.textos,
             (QStringList { QStringLiteral("Cargando Datos..."),
                            QStringLiteral("Calculando Presupuestos de Inversión"),
                            QStringLiteral("Calculando Balance de Situación"),
                            QStringLiteral("Calculando Cuenta de Pérdidas y Ganancias"),
                            QStringLiteral("Calculando los Cash Flows Indirectos") }));
    for (const common::MessageRecorder::Record &r : m.mensajes().records())
        QVERIFY2(!r.text.startsWith(QStringLiteral("Error en ")), qPrintable(r.text));
    // funded and stored
    QCOMPARE(modelo.plan().value(QStringLiteral("fondos_propios")).toDouble(), 16341.2);
    // the answer: loaded from the plan as funded now (own funds 30000 before)
    QVERIFY(datos->cargado());
    QCOMPARE(datos->Idano, modelo.idano);
    QVERIFY(datos->Balances && datos->pygs && datos->CFIs);
    QCOMPARE(datos->Balances->Count(), 6);
    QCOMPARE(datos->pygs->Count(), 5);
    QCOMPARE(datos->CFIs->Count(), 6);
    QCOMPARE(datos->Balances->Item(1)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital,
             16341.2);

    // without a progress the same run shows no text and still answers
    auto otro = businessplan::CalcularPresupuestoInversion_Totales_cmd(*modelo.entrada, crear, nullptr);
    QVERIFY(otro && otro->cargado());
    QCOMPARE(otro->Balances->Item(1)->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.Capital,
             16341.2);

    // without staff the funding refuses: its message, then no load and no statements
    Caso sinPersonal;
    sinPersonal.personal = false;
    MODELO(m, sinPersonal, vacio);
    m.mensajes().clear();
    creado = nullptr;
    ProgresoGrabado refusado;
    QVERIFY(!businessplan::CalcularPresupuestoInversion_Totales_cmd(*vacio.entrada, crear, &refusado));
    QCOMPARE(m.mensajes().texts(), QStringList { businessplan::MensajeSinPersonal() });
    QCOMPARE(refusado.textos,
             (QStringList { QStringLiteral("Cargando Datos..."),
                            QStringLiteral("Calculando Presupuestos de Inversión") }));
}

VENNICK_TEST_MAIN(TestTotalesPlan)
#include "tst_totalesplan.moc"
