// The data rules of the strategic policies on the engine under test: the new
// plan row and its defaults, the plan-type switch, the terms, the default
// loan and its search, the market analysis (also on a model without
// projection definitions), the bounded wait after a saved loan and the
// unload that writes the stress-test flag.
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "data/recordset.h"
#include "loans/esperacuotaprestamo.h"
#include "statements/pyg.h"
#include "strategic/engine/politicas.h"
#include "strategic/ui/filaplan.h"
#include "strategic/ui/politicasdatos.h"
#include "strategic/ui/tests/support/politicasfixture.h"

#include <QtTest>

#include <cmath>

using estrategiatest::Modelo;
using estrategiatest::Mundo;
using loans::EsperaCuotaPrestamo;
using politicastest::filaPlan;
using strategic::AnalisisMercado;
using strategic::PoliticasDatos;

namespace {

// The accented letters make the row that expects this name also check that text outside ASCII
// survives the way to the database and back.
const QString kEmpresa = QStringLiteral("Conservas Peña Ñúñez");

// Without a plan row asegurarFilaPlan has to create one; with the fixture's usual model it would
// just find the existing row.
Modelo sinPlan()
{
    Modelo m;
    m.filaPlan = false;
    return m;
}

// Meant for a statement that selects a single count. A missing value would turn into 0, so a 0
// from here does not prove that the statement ran.
int contar(const Mundo &mundo, const QString &sql, const QVariantList &valores)
{
    return estrategiatest::primerValor(mundo.dbEmpresa(), sql, valores).toInt();
}

} // namespace

// Tests that need the database make a Mundo of their own, prepare it for a model and then connect
// a PoliticasDatos to that model's idano and idempresa. Results are mostly read back with separate
// queries, so that a value held in memory but not written is noticed.
class TestPoliticasDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newPlanRowTakesTheDefaults_data();
    void newPlanRowTakesTheDefaults();
    void newPlanRowIsMadeOnce();
    void newPlanRowLeavesTheTargetsEmpty();
    void emptyTargetIsKeptApartFromZero_data();
    void emptyTargetIsKeptApartFromZero();
    void planTypeSwitch_data();
    void planTypeSwitch();
    void nullPlanTypeBecomesOne();
    void termsSelectTheirEntry_data();
    void termsSelectTheirEntry();
    void marketAnalysisIsStoredAsFractions_data();
    void marketAnalysisIsStoredAsFractions();
    void marketChangesAreOrdered_data();
    void marketChangesAreOrdered();
    void defaultLoanIsMadeAndFound();
    void loanWaitIsBounded_data();
    void loanWaitIsBounded();
    void unloadWritesTheStressFlag_data();
    void unloadWritesTheStressFlag();
    void failuresShowTheirMessage_data();
    void failuresShowTheirMessage();
};

void TestPoliticasDatos::newPlanRowTakesTheDefaults_data()
{
    QTest::addColumn<QVariant>("nombreEmpresa");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QVariant>("esperado");

    const QVariant nombre(kEmpresa);
    const QVariant sinNombre = common::nullValue();
    // The column name is also the name of the data row, which is why it is kept as a plain char
    // pointer: QTest::newRow takes one.
    const struct
    {
        const char *columna;
        QVariant valor;
    } casos[] = {
        { "experimentos", 500 },
        { "teststress", -1 },
        { "politica_cobros_pagos_clientes", 1 },
        { "politica_cobros_pagos_proveedores", 1 },
        { "probabilidad_maxima_default", 10 },
        { "tipoplanestrategico", 0 },
        { "porcentaje_umbral_insolvencia", 10 },
        { "autoempleo", 0 },
        { "tasa_libre_riesgo", 3.75 },
        { "min_de_grado_autonomia_exigido", 39 },
        { "empresavaloradora", QString() },
        { "descripcioninversion", QString() },
        { "importeinversion", 0 },
        { "financiacionexterna", 0 },
    };
    for (const auto &c : casos)
        QTest::newRow(c.columna) << nombre << QString::fromLatin1(c.columna) << c.valor;
    QTest::newRow("empresavalorada: the company's name")
        << nombre << QStringLiteral("empresavalorada") << nombre;
    // A company without a name gives an empty text, not Null; the check for missing values in the
    // test tells the two apart.
    QTest::newRow("empresavalorada: empty for a Null name")
        << sinNombre << QStringLiteral("empresavalorada") << QVariant(QString());
}

void TestPoliticasDatos::newPlanRowTakesTheDefaults()
{
    QFETCH(QVariant, nombreEmpresa);
    QFETCH(QString, columna);
    QFETCH(QVariant, esperado);
    Mundo mundo;
    const Modelo m = sinPlan();
    POLITICAS_PREPARAR(mundo, m, nombreEmpresa);

    const qint64 clave = strategic::asegurarFilaPlan(mundo.empresa(), m.idano, m.idempresa);
    // The key must lie above the floor that separates generated keys from those of the
    // installation, and must be the one stored in the row.
    QVERIFY2(clave > data::OConexionBasedatos::SueloClavesInstalacion, "a 64-bit key from DameKey");
    const QVariantMap fila = filaPlan(mundo, m);
    QCOMPARE(fila.value(QStringLiteral("idmobe_datos")).toLongLong(), clave);
    QCOMPARE(fila.value(QStringLiteral("idano")).toLongLong(), m.idano);
    const QVariant valor = fila.value(columna);
    // Checked before the value itself, because a Null converts to 0 or to an empty text and would
    // pass in the rows that expect just that, such as autoempleo.
    QVERIFY2(!common::isMissingValue(valor), qPrintable(columna + QStringLiteral(" is Null")));
    // Numbers are compared as doubles since the type a driver returns for a numeric column need
    // not be that of the expected literal: the 500 given as int may come back as a wider type.
    if (esperado.typeId() == QMetaType::QString)
        QCOMPARE(valor.toString(), esperado.toString());
    else
        QCOMPARE(valor.toDouble(), esperado.toDouble());
}

// A new model sets no target: every target column starts Null, not 0.
void TestPoliticasDatos::newPlanRowLeavesTheTargetsEmpty()
{
    Mundo mundo;
    const Modelo m = sinPlan();
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    strategic::asegurarFilaPlan(mundo.empresa(), m.idano, m.idempresa);
    const QVariantMap fila = filaPlan(mundo, m);
    // The column name is the prefix followed directly by the year 1, 2 or 3.
    for (QStringView prefijo : strategic::PrefijosObjetivo) {
        for (int k = 1; k <= 3; ++k) {
            const QString columna = prefijo.toString() + QString::number(k);
            QVERIFY2(common::isMissingValue(fila.value(columna)), qPrintable(columna));
        }
    }
}

void TestPoliticasDatos::emptyTargetIsKeptApartFromZero_data()
{
    QTest::addColumn<QVariant>("caja");
    QTest::addColumn<bool>("fijado");
    QTest::addColumn<double>("importe");
    // This row and the next expect the same amount, 0; the flag alone tells a box left empty from
    // a target of 0.
    QTest::newRow("left empty") << common::nullValue() << false << 0.0;
    QTest::newRow("a target of 0") << QVariant(0.0) << true << 0.0;
    QTest::newRow("a target of 1250") << QVariant(1250.0) << true << 1250.0;
}

// What the window's box holds for a target is stored (Null for an empty box)
// and the engine's load tells an empty target from a target of 0.
void TestPoliticasDatos::emptyTargetIsKeptApartFromZero()
{
    QFETCH(QVariant, caja);
    QFETCH(bool, fijado);
    QFETCH(double, importe);
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    {
        // The scope ends the life of this object before the checks, so what the engine loads below
        // comes from the database and not from a shared record.
        PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
        datos.conectar(m.idano, m.idempresa);
        // Two targets of different years and kinds are set, so that a mix-up of year or column
        // shows: pyga1_2 must arrive as Baii of year 2, and gastosexplotacion_3 as
        // GastosExplotacion of year 3.
        datos.datos().setValue(u"pyga1_2", caja);
        datos.datos().setValue(u"gastosexplotacion_3", caja);
        QVERIFY(datos.descargar(AnalisisMercado(), true));
    }
    // The Null has to be in the row itself; were it stored as 0, the engine could no longer tell
    // that no target was set.
    QCOMPARE(common::isMissingValue(filaPlan(mundo, m).value(QStringLiteral("pyga1_2"))), !fijado);

    strategic::C_politicasEstrategicas p(mundo.empresa(), mundo.mensajes(), QString());
    p.CargarPoliticasEstrategicas(m.idano, 0);
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));
    // The indicators are fetched by year number, so Item(2) matches the columns that end in 2.
    const strategic::C_Indicador_Estrategico &ano2 = *p.Indicadores_Estrategicos.Item(2);
    const strategic::C_Indicador_Estrategico &ano3 = *p.Indicadores_Estrategicos.Item(3);
    QCOMPARE(ano2.Fijados.Baii, fijado);
    QCOMPARE(ano2.Economicos.Baii, common::Currency(importe));
    QCOMPARE(ano3.Fijados.GastosExplotacion, fijado);
    QCOMPARE(ano3.Economicos.GastosExplotacion, common::Currency(importe));
}

void TestPoliticasDatos::newPlanRowIsMadeOnce()
{
    Mundo mundo;
    const Modelo m = sinPlan();
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    const qint64 primera = strategic::asegurarFilaPlan(mundo.empresa(), m.idano, m.idempresa);
    // The second call must find the row of the first and return its key; the count then rules out
    // an extra row.
    const qint64 segunda = strategic::asegurarFilaPlan(mundo.empresa(), m.idano, m.idempresa);
    QCOMPARE(segunda, primera);
    QCOMPARE(contar(mundo, QStringLiteral("SELECT COUNT(*) FROM mobe_datos WHERE idano = ?"), { m.idano }),
             1);

    // A model that has its row keeps it as it is.
    Mundo otro;
    const Modelo conPlan;
    POLITICAS_PREPARAR(otro, conPlan, kEmpresa);
    QCOMPARE(strategic::asegurarFilaPlan(otro.empresa(), conPlan.idano, conPlan.idempresa),
             conPlan.clavePlan);
    // The fixture's number of experiments is still there, so the call did not write the defaults
    // over an existing row.
    QCOMPARE(filaPlan(otro, conPlan).value(QStringLiteral("experimentos")).toInt(), conPlan.experimentos);
}

// The position in the list is the stored plan type. Position 0 hides the third tab but leaves the
// amounts alone; position 2 shows it and clears them.
void TestPoliticasDatos::planTypeSwitch_data()
{
    QTest::addColumn<int>("posicion");
    QTest::addColumn<bool>("terceraPestana");
    QTest::addColumn<int>("cajas");
    QTest::addColumn<double>("importeGuardado");
    // The fixture's plan row holds an investment of 121000.
    QTest::newRow("0: normal, the boxes keep their values")
        << 0 << false << int(strategic::EfectoTipoPlan::Cajas::SinCambio) << 121000.0;
    QTest::newRow("1: investment, the boxes enabled")
        << 1 << true << int(strategic::EfectoTipoPlan::Cajas::Habilitadas) << 121000.0;
    QTest::newRow("2: liquidity loan, the boxes at 0")
        << 2 << true << int(strategic::EfectoTipoPlan::Cajas::DeshabilitadasACero) << 0.0;
}

void TestPoliticasDatos::planTypeSwitch()
{
    QFETCH(int, posicion);
    QFETCH(bool, terceraPestana);
    QFETCH(int, cajas);
    QFETCH(double, importeGuardado);
    // The effect on the window is worked out without a database, so it is checked on its own
    // before the stored side.
    const strategic::EfectoTipoPlan efecto = strategic::efectoTipoPlan(posicion);
    QCOMPARE(efecto.terceraPestana, terceraPestana);
    // The enumeration travels through the data table as an int, which needs no registered type.
    QCOMPARE(int(efecto.cajas), cajas);

    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
    datos.conectar(m.idano, m.idempresa);
    datos.aplicarTipoPlan(posicion);
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));
    const QVariantMap fila = filaPlan(mundo, m);
    QCOMPARE(fila.value(QStringLiteral("tipoplanestrategico")).toInt(), posicion);
    // For type 2 the whole set of investment columns must be 0. For the other types each must
    // still be different from 0, which relies on the fixture filling all of them.
    for (const QString &columna : strategic::columnasInversion()) {
        if (importeGuardado == 0.0)
            QCOMPARE(fila.value(columna).toDouble(), 0.0);
        else
            QVERIFY2(fila.value(columna).toDouble() != 0.0, qPrintable(columna));
    }
    QCOMPARE(fila.value(QStringLiteral("importeinversion")).toDouble(), importeGuardado);
}

void TestPoliticasDatos::nullPlanTypeBecomesOne()
{
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    // The Null is written before conectar, so that the connected record already sees it.
    QVERIFY(estrategiatest::ejecutar(
        mundo.dbEmpresa(), QStringLiteral("UPDATE mobe_datos SET tipoplanestrategico = NULL WHERE idano = ?"),
        { m.idano }));
    PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
    datos.conectar(m.idano, m.idempresa);
    // A Null type becomes 1, unlike the 0 that a new row gets as its default.
    QCOMPARE(datos.tipoPlanInicial(), 1);
    // The 1 is in the table as soon as the type has been asked for; no unload is needed to store
    // it.
    QCOMPARE(filaPlan(mundo, m).value(QStringLiteral("tipoplanestrategico")).toInt(), 1);
}

void TestPoliticasDatos::termsSelectTheirEntry_data()
{
    QTest::addColumn<QVariant>("dias");
    QTest::addColumn<int>("posicion");
    QTest::newRow("Null counts as cash") << common::nullValue() << 0;
    QTest::newRow("empty text counts as cash") << QVariant(QString()) << 0;
    QTest::newRow("1: cash") << QVariant(1) << 0;
    // Given as a double on purpose, next to the int of the following rows: the number decides, not
    // its type.
    QTest::newRow("30 days") << QVariant(30.0) << 1;
    QTest::newRow("60 days") << QVariant(60) << 2;
    QTest::newRow("90 days") << QVariant(90) << 3;
    QTest::newRow("45 days selects nothing") << QVariant(45) << -1;
    // A stored 0 is a number without an entry and selects nothing, whereas Null and empty text
    // mean that nothing was set and fall back to cash.
    QTest::newRow("0 selects nothing") << QVariant(0) << -1;
}

void TestPoliticasDatos::termsSelectTheirEntry()
{
    QFETCH(QVariant, dias);
    QFETCH(int, posicion);
    QCOMPARE(strategic::posicionPlazo(dias), posicion);
    const auto &plazos = strategic::plazosCobroPago();
    QCOMPARE(plazos.size(), 4);
    QCOMPARE(plazos.at(0).texto, QStringLiteral("Contado"));
    // Cash is held as 1 day, not 0, which fits the rows above where 1 selects it and 0 does not.
    QCOMPARE(plazos.at(0).dias, 1);
    QCOMPARE(plazos.at(3).texto, QStringLiteral("A 90 Días"));
}

void TestPoliticasDatos::marketAnalysisIsStoredAsFractions_data()
{
    QTest::addColumn<bool>("definiciones");
    QTest::newRow("with the model's definitions") << true;
    QTest::newRow("before any definition row") << false;
}

// 5 / 10 / 15 for N+1 are stored as 0.05 / 0.10 / 0.15 and show as 5 / 10 /
// 15 again; without definition rows the block's rows are made first, so that
// the statements' loader finds the same row and nothing is made twice.
void TestPoliticasDatos::marketAnalysisIsStoredAsFractions()
{
    QFETCH(bool, definiciones);
    Mundo mundo;
    Modelo m;
    m.definiciones = definiciones;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
    datos.conectar(m.idano, m.idempresa);
    // Without definition rows the load has no result at all, which is not the same as an analysis
    // full of zeros.
    QCOMPARE(datos.CargarAnalisisExterno().has_value(), definiciones);

    AnalisisMercado a;
    // Index 0 is year N+1, and the three values are minimum, most probable and maximum, in
    // percent. Year 2 tries a fall, -2.5, and year 3 an empty minimum.
    a[0] = { 5.0, 10.0, 15.0 };
    a[1] = { -2.5, 0.0, 3.0 };
    a[2] = { common::nullValue(), 7.0, 9.0 };
    QVERIFY(datos.GuardarAnalisisExterno(a));
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));

    // Read straight from the table to see the stored fractions; a load through the same class
    // would hide a wrong scale that its save and its load had in common.
    const QVariantMap fila = estrategiatest::unaFila(
        mundo.dbEmpresa(),
        QStringLiteral("SELECT * FROM karn_definicion_proyecciones WHERE idano = ? AND campo = ?"),
        { m.idano, QStringLiteral("PYG1") });
    QCOMPARE(fila.value(QStringLiteral("año1_cantidad_minimo")).toDouble(), 0.05);
    // The most probable value lies in a column named after another pattern than the minimum and
    // the maximum, with the year at the end.
    QCOMPARE(fila.value(QStringLiteral("masprobable_cantidad1")).toDouble(), 0.10);
    QCOMPARE(fila.value(QStringLiteral("año1_cantidad_maximo")).toDouble(), 0.15);
    QCOMPARE(fila.value(QStringLiteral("año2_cantidad_minimo")).toDouble(), -0.025);
    QCOMPARE(fila.value(QStringLiteral("año3_cantidad_minimo")).toDouble(), 0.0); // an empty box: no change
    QCOMPARE(fila.value(QStringLiteral("varkey")).toString(),
             QStringLiteral("Importe_neto_de_la_cifra_de_negocios"));

    // The way back multiplies by 100: 0.05 shows as 5 and -0.025 as -2.5.
    const std::optional<AnalisisMercado> leido = datos.CargarAnalisisExterno();
    QVERIFY(leido.has_value());
    QCOMPARE((*leido)[0].minimo.toDouble(), 5.0);
    QCOMPARE((*leido)[0].probable.toDouble(), 10.0);
    QCOMPARE((*leido)[0].maximo.toDouble(), 15.0);
    QCOMPARE((*leido)[1].minimo.toDouble(), -2.5);
    // The empty box was stored as 0, so it returns as 0 and no longer as empty.
    QCOMPARE((*leido)[2].minimo.toDouble(), 0.0);

    // The statements' loader finds that row and makes no other.
    const int antes
        = contar(mundo, QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones WHERE idano = ?"),
                 { m.idano });
    statements::c_Operaciones_continuadas bloque(mundo.mensajes());
    bloque.CargarDPS(m.idano, mundo.empresa(), mundo.mensajes());
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));
    QCOMPARE(contar(mundo,
                    QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones WHERE idano = ?"),
                    { m.idano }),
             antes);
    const statements::c_Definicion_Proyeccion &cifra
        = bloque.DPS.Item(QStringLiteral("Importe_neto_de_la_cifra_de_negocios"));
    // The literals differ in precision to suit the fields: 0.05f and 0.05 are not the same number,
    // so changing a field's type means changing its literal here.
    QCOMPARE(cifra.Evolucion_partida.Año1_Cantidad_minimo, 0.05f);
    QCOMPARE(cifra.Evolucion_partida.Año1_Cantidad_maximo, 0.15f);
    QCOMPARE(cifra.MasProbable_cantidad1, 0.10);
}

void TestPoliticasDatos::marketChangesAreOrdered_data()
{
    QTest::addColumn<QVariantList>("dado");
    QTest::addColumn<QVariantList>("esperado");
    QTest::newRow("ordered stays") << QVariantList { 1, 2, 3 } << QVariantList { 1, 2, 3 };
    // The minimum wins over the maximum: 3 is raised to 5 first, and the most probable 1 then has
    // to rise to 5 as well.
    QTest::newRow("maximum below minimum") << QVariantList { 5, 1, 3 } << QVariantList { 5, 5, 5 };
    // With the limits in order the most probable value is drawn to the nearer one, here from 7
    // down to 3.
    QTest::newRow("most probable above maximum") << QVariantList { 1, 7, 3 } << QVariantList { 1, 3, 3 };
    QTest::newRow("most probable below minimum") << QVariantList { 2, -1, 3 } << QVariantList { 2, 2, 3 };
    // One empty value stops the whole adjustment, so the maximum 3 stays below the minimum 5.
    QTest::newRow("an empty value leaves them")
        << QVariantList { 5, common::nullValue(), 3 } << QVariantList { 5, common::nullValue(), 3 };
}

void TestPoliticasDatos::marketChangesAreOrdered()
{
    QFETCH(QVariantList, dado);
    QFETCH(QVariantList, esperado);
    // The three values are adjusted in place, in the order minimum, most probable, maximum.
    strategic::CambioCantidad c { dado[0], dado[1], dado[2] };
    strategic::ajustarCambio(c);
    const QVariantList obtenido { c.minimo, c.probable, c.maximo };
    for (int i = 0; i < 3; ++i) {
        // Emptiness is compared first because a Null would read as 0 and pass for a real 0.
        QCOMPARE(common::isMissingValue(obtenido[i]), common::isMissingValue(esperado[i]));
        if (!common::isMissingValue(esperado[i]))
            QCOMPARE(obtenido[i].toDouble(), esperado[i].toDouble());
    }
}

void TestPoliticasDatos::defaultLoanIsMadeAndFound()
{
    Mundo mundo;
    Modelo m;
    m.prestamo = false;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
    datos.conectar(m.idano, m.idempresa);
    QVERIFY(datos.ConectarDatosPrestamos());
    // The repeated call is deliberate: it must find the loan that the first one made, so that the
    // count below stays at 1.
    QVERIFY(datos.ConectarDatosPrestamos());
    QVERIFY2(mundo.mensajes().texts().isEmpty(), qPrintable(mundo.mensajes().texts().join(u'\n')));
    QCOMPARE(contar(mundo, QStringLiteral("SELECT COUNT(*) FROM mobe_prestamoshipotecarios WHERE idano = ?"),
                    { m.idano }),
             1);
    const QVariantMap p = estrategiatest::unaFila(
        mundo.dbEmpresa(), QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idano = ?"),
        { m.idano });
    QCOMPARE(p.value(QStringLiteral("nombre")).toString(), QStringLiteral("Prestamo 1"));
    QCOMPARE(p.value(QStringLiteral("interesnominal")).toDouble(), 5.0);
    QCOMPARE(p.value(QStringLiteral("anosprestamo")).toDouble(), 5.0);
    QCOMPARE(p.value(QStringLiteral("fraccionamiento")).toInt(), 12);
    QCOMPARE(p.value(QStringLiteral("tipoprestamo")).toInt(), 0);
    QCOMPARE(p.value(QStringLiteral("interesvariable")).toInt(), 0);
    QCOMPARE(p.value(QStringLiteral("diferencial")).toDouble(), 0.0);
    QVERIFY(p.value(QStringLiteral("idprestamo")).toLongLong()
            > data::OConexionBasedatos::SueloClavesInstalacion);

    // The search ignores case, "prestamo 1" against "Prestamo 1", and leaves the record set on the
    // loan it found, which the next check reads.
    QVERIFY(datos.buscarPrestamo(QStringLiteral("prestamo 1")));
    QCOMPARE(datos.prestamosHipotecarios().value(u"idprestamo").toLongLong(),
             p.value(QStringLiteral("idprestamo")).toLongLong());

    // A model whose loan bears another name keeps it; the search ends at EOF.
    Mundo otro;
    const Modelo conPrestamo;
    POLITICAS_PREPARAR(otro, conPrestamo, kEmpresa);
    PoliticasDatos datosOtro(otro.empresa(), otro.mensajes());
    datosOtro.conectar(conPrestamo.idano, conPrestamo.idempresa);
    QVERIFY(datosOtro.ConectarDatosPrestamos());
    QVERIFY(!datosOtro.buscarPrestamo(QStringLiteral("Prestamo 1")));
    // After a search without result the record set stands past its last row, so there is no
    // current loan whose fields could be read.
    QVERIFY(datosOtro.prestamosHipotecarios().eof());
    QCOMPARE(contar(otro, QStringLiteral("SELECT COUNT(*) FROM mobe_prestamoshipotecarios WHERE idano = ?"),
                    { conPrestamo.idano }),
             1);
}

void TestPoliticasDatos::loanWaitIsBounded_data()
{
    QTest::addColumn<double>("cuotaGuardada");
    QTest::addColumn<double>("cuotaBuscada");
    QTest::addColumn<int>("intentos");
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("the instalment is there: one try") << 659.96 << 659.96 << 1 << QStringList();
    // The two instalments differ by 0.00004, which still counts as equal; an exact comparison
    // would go on waiting.
    QTest::newRow("stored within the tolerance: one try") << 659.96 << 659.96004 << 1 << QStringList();
    QTest::newRow("never there: ten tries and the message")
        << 659.96 << 700.0 << 10
        << QStringList { QStringLiteral(
               "Error en Guardar Prestamo: No se ha encontrado la cuota del préstamo guardado.") };
}

void TestPoliticasDatos::loanWaitIsBounded()
{
    QFETCH(double, cuotaGuardada);
    QFETCH(double, cuotaBuscada);
    QFETCH(int, intentos);
    QFETCH(QStringList, mensajes);
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    // The instalment is written directly, so the stored value is known and the case depends just
    // on the one searched for.
    QVERIFY(estrategiatest::ejecutar(
        mundo.dbEmpresa(),
        QStringLiteral("UPDATE mobe_prestamoshipotecarios SET importecuota = ? WHERE idprestamo = ?"),
        { cuotaGuardada, m.clavePrestamo }));
    PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
    datos.conectar(m.idano, m.idempresa);

    EsperaCuotaPrestamo espera;
    // The wait gets the reading as a function. The lambda holds a reference to datos, so datos
    // must outlive the wait; declared earlier, it is destroyed later.
    espera.empezar(m.clavePrestamo, cuotaBuscada,
                   [&datos](qint64 idprestamo) { return datos.cuotaGuardada(idprestamo); });
    EsperaCuotaPrestamo::Resultado r = EsperaCuotaPrestamo::Resultado::Esperar;
    int vueltas = 0;
    // The limit of 50 is there for the test itself: a wait that did not end would fail the count
    // below instead of hanging. The tries follow one another without a pause.
    while (espera.activa() && vueltas < 50) {
        r = espera.intentar(mundo.mensajes());
        ++vueltas;
    }
    QCOMPARE(vueltas, intentos);
    QCOMPARE(espera.intentos(), intentos);
    // The expected outcome follows from the messages: none means the instalment was found, one
    // means the tries ran out.
    QCOMPARE(r,
             mensajes.isEmpty() ? EsperaCuotaPrestamo::Resultado::Encontrada
                                : EsperaCuotaPrestamo::Resultado::Agotada);
    QCOMPARE(mundo.mensajes().texts(), mensajes);
}

void TestPoliticasDatos::unloadWritesTheStressFlag_data()
{
    QTest::addColumn<bool>("testStress");
    QTest::newRow("ticked") << true;
    QTest::newRow("cleared") << false;
}

void TestPoliticasDatos::unloadWritesTheStressFlag()
{
    QFETCH(bool, testStress);
    Mundo mundo;
    Modelo m;
    // The row starts with the opposite flag, so the expected value can come from nothing but the
    // unload.
    m.testStress = !testStress;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
    datos.conectar(m.idano, m.idempresa);
    // An edit still pending in the record must be saved by the same unload, next to the flag.
    datos.datos().setValue(u"experimentos", 250);
    QVERIFY(datos.descargar(AnalisisMercado(), testStress));
    const QVariantMap fila = filaPlan(mundo, m);
    // True is stored as -1 and false as 0, so a query for teststress = 1 would miss the ticked
    // rows.
    QCOMPARE(fila.value(QStringLiteral("teststress")).toInt(), testStress ? -1 : 0);
    QCOMPARE(fila.value(QStringLiteral("experimentos")).toInt(), 250);
}

// Declared outside the class because the macro below must stand at namespace scope. It makes the
// type known to QVariant, in which Qt Test carries the values of a data column.
enum class Operacion { Prestamos, CargarAnalisis, GuardarAnalisis };
Q_DECLARE_METATYPE(Operacion)

void TestPoliticasDatos::failuresShowTheirMessage_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<Operacion>("operacion");
    QTest::addColumn<QString>("prefijo");
    QTest::addColumn<int>("icono");
    // The icons are part of what is checked: a failure in the loans list shows as a warning, those
    // of the market analysis as errors.
    const int error = int(common::MessageIcon::Critical);
    const int aviso = int(common::MessageIcon::Exclamation);
    QTest::newRow("loans list") << QStringLiteral("mobe_prestamoshipotecarios") << Operacion::Prestamos
                                << QStringLiteral("Error en ConectarDatosPrestamos: ") << aviso;
    QTest::newRow("market analysis read")
        << QStringLiteral("karn_definicion_proyecciones") << Operacion::CargarAnalisis
        << QStringLiteral("Error en CargarAnalisisExterno: ") << error;
    QTest::newRow("market analysis written")
        << QStringLiteral("karn_definicion_proyecciones") << Operacion::GuardarAnalisis
        << QStringLiteral("Error en GuardarAnalisisExterno: ") << error;
}

// A missing table makes the operation fail with its own message; nothing
// reaches the caller.
void TestPoliticasDatos::failuresShowTheirMessage()
{
    QFETCH(QString, tabla);
    QFETCH(Operacion, operacion);
    QFETCH(QString, prefijo);
    QFETCH(int, icono);
    Mundo mundo;
    const Modelo m;
    POLITICAS_PREPARAR(mundo, m, kEmpresa);
    PoliticasDatos datos(mundo.empresa(), mundo.mensajes());
    // Connected while the tables still exist, so that the failure arises in the operation under
    // test and not here.
    datos.conectar(m.idano, m.idempresa);
    // A table name cannot be bound as a value, so it is joined to the statement; it comes from the
    // fixed rows above.
    QVERIFY(estrategiatest::ejecutar(mundo.dbEmpresa(), QStringLiteral("DROP TABLE ") + tabla));
    AnalisisMercado a;
    a[0] = { 1.0, 2.0, 3.0 };
    // Starts as true so that an operation the switch does not handle fails the check instead of
    // passing unnoticed.
    bool ok = true;
    switch (operacion) {
    case Operacion::Prestamos:
        ok = datos.ConectarDatosPrestamos();
        break;
    case Operacion::CargarAnalisis:
        ok = datos.CargarAnalisisExterno().has_value();
        break;
    case Operacion::GuardarAnalisis:
        ok = datos.GuardarAnalisisExterno(a);
        break;
    }
    QVERIFY(!ok);
    const QList<common::MessageRecorder::Record> &r = mundo.mensajes().records();
    QVERIFY(!r.isEmpty());
    // The last message is the one examined, as others may come before it. It must go on after the
    // prefix, which is where the cause stands.
    QVERIFY2(r.last().text.startsWith(prefijo) && r.last().text.size() > prefijo.size(),
             qPrintable(r.last().text));
    QCOMPARE(int(r.last().icon), icono);
}

VENNICK_TEST_MAIN(TestPoliticasDatos)
#include "tst_politicasdatos.moc"
