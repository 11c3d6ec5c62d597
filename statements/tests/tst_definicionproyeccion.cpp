// Projection definitions: the registrations of the three profit-and-loss
// blocks, the keyed collection, and loading and creating the stored rows on
// the engine under test.
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "data/oconexionbasedatos.h"
#include "statements/definicionproyeccion.h"
#include "statements/tests/support/statementsfixture.h"
#include "statements/tests/support/vberrorof.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <limits>

#include <set>

using common::MessageIcon;
using data::OConexionBasedatos;
using statements::c_Definicion_Proyeccion;
using statements::c_Definicion_Proyecciones;
using statementstest::ejecutar;
using statementstest::Mundo;
using statementstest::vbErrorOf;

namespace {

// The two values go into the idano column. Tests that store a row under 8 and load under 7 show
// whether the load filters by idano, because both rows can carry the same varkey.
constexpr qint32 kModelo = 7;
constexpr qint32 kOtroModelo = 8;

// One enumerator per registration function, so that a data row can name the block it tests as a
// plain value.
enum class Bloque { Operaciones, Ingresos, Gastos };

} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after it. It comes ahead of addColumn and QFETCH,
// which carry a Bloque inside a QVariant.
Q_DECLARE_METATYPE(Bloque)

namespace {

// Turns the enumerator of a data row into the matching registration call. The financial income
// block takes no message service, so `mensajes` is unused for Ingresos.
void registrar(Bloque bloque, c_Definicion_Proyecciones &DPS, common::MessageService &mensajes)
{
    switch (bloque) {
    case Bloque::Operaciones:
        statements::registrarOperacionesContinuadas(DPS, mensajes);
        break;
    case Bloque::Ingresos:
        statements::registrarIngresosFinancieros(DPS);
        break;
    case Bloque::Gastos:
        statements::registrarGastosFinancieros(DPS, mensajes);
        break;
    }
}

// A stored row: key, varkey, campo and, as Doubles, proyectar, the weight, share and
// elasticity, modificado, three bounds, two most probable changes and the two parts.
struct FilaGuardada
{
    // 64 bits wide, because the tests store keys such as 5000000000, which a 32-bit integer cannot
    // hold.
    qint64 id = 0;
    QString varkey;
    QString campo;
    // Holds query columns 3 to 14 in SELECT order, so position i here is column i + 3: position 4
    // is modificado, which is column 7. Adding or moving a column in filasDe shifts the positions
    // the tests compare.
    QVariantList valores;
};

// Reads the rows of one idano straight from the table, so the tests check what was stored without
// going through the load they test. A query that fails is logged and gives an empty list, the same
// result as an idano without rows.
QList<FilaGuardada> filasDe(QSqlDatabase db, qint32 idano)
{
    QSqlQuery q(db);
    // The column order is a contract with the loop below: three identifying columns first, then
    // twelve numeric ones. The sort by id makes the order of the result the same on each engine.
    q.prepare(QStringLiteral(
        "SELECT id, varkey, campo, proyectar, porcentaje_ponderacion, porcentaje_variabilidad_respecto_incn,"
        " porcentaje_elasticidad, modificado, año1_precio_minimo, año2_precio_maximo, año3_cantidad_minimo,"
        " masprobable_precio1, masprobable_cantidad3, partefija, partevariable"
        " FROM karn_definicion_proyecciones WHERE idano = ? ORDER BY id"));
    q.addBindValue(idano);
    QList<FilaGuardada> filas;
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return filas;
    }
    while (q.next()) {
        FilaGuardada f { q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), {} };
        for (int i = 3; i < 15; ++i)
            f.valores << q.value(i).toDouble();
        filas << f;
    }
    return filas;
}

// The definitions' table on the engine under test.
bool preparar(Mundo &m, std::unique_ptr<testsupport::TestDatabase> t)
{
    // Must succeed before m.db() is used, since Mundo holds no test database until it takes
    // ownership of `t`. The caller's pointer is empty afterwards.
    return m.preparar(std::move(t), QStringLiteral("dps.locon"),
                      { QStringLiteral("karn_definicion_proyecciones") });
}

// Every column of a stored row, by name; a test changes some of them.
QVariantMap filaBase()
{
    // The twelve bounds run from 0.01 to 0.12 and the six most probable changes from 0.13 to 0.18,
    // all different, so a column read into the wrong member shows up as a wrong number. Proyectar
    // 0, weight 0.7, share 0.25, elasticity 1.5 and modificado 3 differ from the defaults of a new
    // definition, so a member that was not loaded shows up too. The share stays below 1 because a
    // share of 1 makes the load drop the quantity changes.
    return {
        { QStringLiteral("proyectar"), 0 },
        { QStringLiteral("porcentaje_ponderacion"), 0.7 },
        { QStringLiteral("porcentaje_variabilidad_respecto_incn"), 0.25 },
        { QStringLiteral("porcentaje_elasticidad"), 1.5 },
        { QStringLiteral("año1_precio_minimo"), 0.01 },
        { QStringLiteral("año1_precio_maximo"), 0.02 },
        { QStringLiteral("año1_cantidad_minimo"), 0.03 },
        { QStringLiteral("año1_cantidad_maximo"), 0.04 },
        { QStringLiteral("año2_precio_minimo"), 0.05 },
        { QStringLiteral("año2_precio_maximo"), 0.06 },
        { QStringLiteral("año2_cantidad_minimo"), 0.07 },
        { QStringLiteral("año2_cantidad_maximo"), 0.08 },
        { QStringLiteral("año3_precio_minimo"), 0.09 },
        { QStringLiteral("año3_precio_maximo"), 0.10 },
        { QStringLiteral("año3_cantidad_minimo"), 0.11 },
        { QStringLiteral("año3_cantidad_maximo"), 0.12 },
        { QStringLiteral("masprobable_precio1"), 0.13 },
        { QStringLiteral("masprobable_precio2"), 0.14 },
        { QStringLiteral("masprobable_precio3"), 0.15 },
        { QStringLiteral("masprobable_cantidad1"), 0.16 },
        { QStringLiteral("masprobable_cantidad2"), 0.17 },
        { QStringLiteral("masprobable_cantidad3"), 0.18 },
        { QStringLiteral("partefija"), 1234.5678 },
        { QStringLiteral("partevariable"), -98.7654 },
        { QStringLiteral("campo"), QStringLiteral("PYG6") },
        { QStringLiteral("modificado"), 3 },
    };
}

// Builds the INSERT from whatever columns the map holds. The map keys become part of the SQL text
// and must be column names of the table, while the values are bound. With an empty map just id,
// idano and varkey are written and the other columns are left to the table.
bool insertarFila(QSqlDatabase db, qint64 id, qint32 idano, const QString &varkey,
                  const QVariantMap &columnas)
{
    QStringList nombres { QStringLiteral("id"), QStringLiteral("idano"), QStringLiteral("varkey") };
    QVariantList valores { id, idano, varkey };
    QStringList marcas { QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?") };
    // The three lists grow together, so the placeholders match the bound values in number and
    // order. A map with one entry gives four names, four values and four marks.
    for (auto it = columnas.begin(); it != columnas.end(); ++it) {
        nombres << it.key();
        valores << it.value();
        marcas << QStringLiteral("?");
    }
    // The two-argument form of arg fills both places in one pass, so text inserted for %1 is not
    // searched again for %2.
    return ejecutar(db,
                    QStringLiteral("INSERT INTO karn_definicion_proyecciones (%1) VALUES (%2)")
                        .arg(nombres.join(u", "), marcas.join(u", ")),
                    valores);
}

// A loaded field of a definition, by member name.
QVariant campoDe(const c_Definicion_Proyeccion &d, const QString &nombre)
{
    // Lets the expected values of a data row be keyed by text. Bounds, weight, share and
    // elasticity are compared as float values and the most probable changes and parts as double,
    // so the expected values need the same type: 0.7f widened to double is not equal to 0.7.
    const statements::c_evolucion_partida &e = d.Evolucion_partida;
    const QHash<QString, QVariant> campos {
        { QStringLiteral("proyectar"), d.proyectar },
        { QStringLiteral("Porcentaje_ponderacion"), d.Porcentaje_ponderacion },
        { QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"), d.Porcentaje_Variabilidad_respecto_INCN },
        { QStringLiteral("Porcentaje_elasticidad"), d.Porcentaje_elasticidad },
        { QStringLiteral("Año1_Precio_minimo"), e.Año1_Precio_minimo },
        { QStringLiteral("Año1_Precio_maximo"), e.Año1_Precio_maximo },
        { QStringLiteral("Año1_Cantidad_minimo"), e.Año1_Cantidad_minimo },
        { QStringLiteral("Año2_Cantidad_minimo"), e.Año2_Cantidad_minimo },
        { QStringLiteral("Año3_Precio_maximo"), e.Año3_Precio_maximo },
        { QStringLiteral("Año3_Cantidad_maximo"), e.Año3_Cantidad_maximo },
        { QStringLiteral("MasProbable_precio1"), d.MasProbable_precio1 },
        { QStringLiteral("MasProbable_precio2"), d.MasProbable_precio2 },
        { QStringLiteral("MasProbable_cantidad1"), d.MasProbable_cantidad1 },
        { QStringLiteral("MasProbable_cantidad3"), d.MasProbable_cantidad3 },
        { QStringLiteral("ParteFija"), d.ParteFija },
        { QStringLiteral("ParteVariable"), d.ParteVariable },
        { QStringLiteral("campo"), d.campo },
        { QStringLiteral("Modificado"), d.Modificado },
    };
    // A name that is not in the table gives an invalid QVariant, which does not equal an expected
    // number, so a misspelt key in a data row fails the test instead of passing unnoticed.
    return campos.value(nombre);
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data. The
// class has no members of its own: each test builds its collections, and where needed its Mundo,
// as locals, so the tests do not depend on their order. Because the Q_OBJECT class is declared in
// a .cpp, the moc output has to be included at the end.
class TestDefinicionProyeccion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocksRegisterTheirLinesInOrder_data();
    void blocksRegisterTheirLinesInOrder();
    void registrationStartsFromAnEmptyCollection();
    void newDefinitionHasItsDefaults();
    void collectionErrorsReachTheCaller();
    void removeClearAndEnumeration();
    void copyHoldsItsOwnDefinitions();
    void copyKeepsTheKeysTheDefinitionsWereAddedUnder();

    void loadOnEmptyTableCreatesRowsAndLoadsThemBack();
    void failedInsertLeavesNoRowAndDefaults();
    void nanInANewRowIsAnOverflow();
    void loadReadsStoredValues_data();
    void loadReadsStoredValues();

    void drawsKeepOneValuePerSlot_data();
    void drawsKeepOneValuePerSlot();
    void collectionResetReachesEveryDefinition();
};

// Each row fixes one position of a block together with the block's total. The first and last
// positions are covered for all three blocks, so a line added, dropped or moved shifts a checked
// position or changes the total.
void TestDefinicionProyeccion::blocksRegisterTheirLinesInOrder_data()
{
    // The column names are what QFETCH looks up at run time, so each must be spelt like the local
    // variable that fetches it.
    QTest::addColumn<Bloque>("bloque");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("posicion");
    QTest::addColumn<QString>("varKey");
    QTest::addColumn<QString>("campo");

    // The prefix ends in a dot, so a line's own name can be appended directly to give its full
    // path.
    const QString gastosGenerales
        = QStringLiteral("Otros_gastos_explotacion.Servicios_exteriores.gastos_generales.");
    QTest::newRow("operating 1: net turnover")
        << Bloque::Operaciones << 25 << 1 << QStringLiteral("Importe_neto_de_la_cifra_de_negocios")
        << QStringLiteral("PYG1");
    QTest::newRow("operating 5: personnel, after other operating income")
        << Bloque::Operaciones << 25 << 5 << QStringLiteral("Gastos_de_Personal") << QStringLiteral("PYG6");
    QTest::newRow("operating 6: other supplies, code 60")
        << Bloque::Operaciones << 25 << 6 << QStringLiteral("Aprovisionamientos.i4_otros")
        << QStringLiteral("60");
    QTest::newRow("operating 13: other depreciation, code 68")
        << Bloque::Operaciones << 25 << 13 << QStringLiteral("Amortizacion_del_inmobilizado.Otros")
        << QStringLiteral("68");
    QTest::newRow("operating 17: the odd spelling of professional services")
        << Bloque::Operaciones << 25 << 17
        << gastosGenerales + QStringLiteral("i623_Servicios_de_PRofesionales") << QStringLiteral("623");
    QTest::newRow("operating 24: other taxes, code 631")
        << Bloque::Operaciones << 25 << 24 << gastosGenerales + QStringLiteral("i631_otros_tributos")
        << QStringLiteral("631");
    QTest::newRow("operating 25: other general expenses last, code 62")
        << Bloque::Operaciones << 25 << 25 << gastosGenerales + QStringLiteral("Otros")
        << QStringLiteral("62");
    QTest::newRow("financial income 1: grants")
        << Bloque::Ingresos << 2 << 1 << QStringLiteral("Ingresos_Financieros.a_Imputacion_subvenciones")
        << QStringLiteral("PYG13A");
    QTest::newRow("financial income 2: other income")
        << Bloque::Ingresos << 2 << 2 << QStringLiteral("Ingresos_Financieros.b_Otros_ingresos_financieros")
        << QStringLiteral("PYG13B");
    QTest::newRow("financial expense 1: provisions")
        << Bloque::Gastos << 6 << 1
        << QStringLiteral("Gastos_financieros.i660_Gastos_financieros_actualizacion_de_provisiones")
        << QStringLiteral("660");
    QTest::newRow("financial expense 3: interest on debts")
        << Bloque::Gastos << 6 << 3 << QStringLiteral("Gastos_financieros.i662_Intereses_deudas")
        << QStringLiteral("662");
    QTest::newRow("financial expense 6: other financial expenses")
        << Bloque::Gastos << 6 << 6 << QStringLiteral("Gastos_financieros.i669_Otros_gastos_financieros")
        << QStringLiteral("669");
}

void TestDefinicionProyeccion::blocksRegisterTheirLinesInOrder()
{
    QFETCH(Bloque, bloque);
    QFETCH(int, total);
    QFETCH(int, posicion);
    QFETCH(QString, varKey);
    QFETCH(QString, campo);

    common::ScopedMessageRecorder mensajes;
    c_Definicion_Proyecciones DPS;
    registrar(bloque, DPS, mensajes);
    QCOMPARE(DPS.Count(), total);
    // Positions count from 1. The reference is kept so that the lookups by key below can be
    // compared by address, which shows that they reach this very object and not an equal one.
    const c_Definicion_Proyeccion &d = DPS.Item(posicion);
    QCOMPARE(d.VarKey, varKey);
    QCOMPARE(d.campo, campo);
    // Found by its line's path in any letter case.
    QVERIFY2(&DPS.Item(varKey.toUpper()) == &d, qPrintable(varKey.toUpper()));
    // Lower case is tried as well as upper case because the registered paths mix both: together
    // the two lookups show that neither the stored nor the requested spelling matters.
    QVERIFY2(&DPS.Item(varKey.toLower()) == &d, qPrintable(varKey.toLower()));
    QCOMPARE(mensajes.count(), 0);
}

void TestDefinicionProyeccion::registrationStartsFromAnEmptyCollection()
{
    common::ScopedMessageRecorder mensajes;
    c_Definicion_Proyecciones DPS;
    // A foreign definition is put in first. If registration appended instead of starting over, the
    // count would be 26 and "ajena" would still be found.
    DPS.Add(std::make_unique<c_Definicion_Proyeccion>(), QStringLiteral("X"), QStringLiteral("ajena"));
    statements::registrarOperacionesContinuadas(DPS, mensajes);
    QCOMPARE(DPS.Count(), 25);
    QVERIFY(!DPS.Contiene(QStringLiteral("ajena")));
    // A second registration gives the same 25, not a duplicate-key error.
    statements::registrarOperacionesContinuadas(DPS, mensajes);
    QCOMPARE(DPS.Count(), 25);

    c_Definicion_Proyecciones ingresos;
    c_Definicion_Proyecciones gastos;
    statements::registrarIngresosFinancieros(ingresos);
    statements::registrarGastosFinancieros(gastos, mensajes);
    // 25 operating lines, 2 of financial income and 6 of financial expense make 33, the number of
    // rows a full load creates for one model.
    QCOMPARE(DPS.Count() + ingresos.Count() + gastos.Count(), 33);
    QCOMPARE(mensajes.count(), 0);
}

// These values matter beyond this test: the load tests recognise a definition that was not loaded
// by its weight of 0.5 and Modificado of 1, since a created row is loaded back with 1.0 and 2.
void TestDefinicionProyeccion::newDefinitionHasItsDefaults()
{
    c_Definicion_Proyecciones DPS;
    statements::registrarGastosFinancieros(DPS, *common::messages());
    const c_Definicion_Proyeccion &d = DPS.Item(2);
    QCOMPARE(d.Porcentaje_ponderacion, 0.5f);
    QCOMPARE(d.Porcentaje_Variabilidad_respecto_INCN, 0.5f);
    QCOMPARE(d.Porcentaje_elasticidad, 1.0f);
    QCOMPARE(d.proyectar, true);
    QCOMPARE(d.Modificado, qint16(1));
    QCOMPARE(d.EscenarioMasProbable(), false);
    const statements::c_evolucion_partida &e = d.Evolucion_partida;
    for (float bound :
         { e.Año1_Precio_minimo, e.Año1_Precio_maximo, e.Año1_Cantidad_minimo, e.Año1_Cantidad_maximo,
           e.Año2_Precio_minimo, e.Año2_Precio_maximo, e.Año2_Cantidad_minimo, e.Año2_Cantidad_maximo,
           e.Año3_Precio_minimo, e.Año3_Precio_maximo, e.Año3_Cantidad_minimo, e.Año3_Cantidad_maximo })
        QCOMPARE(bound, 0.0f);
    for (double x :
         { d.ParteFija, d.ParteVariable, d.Media, d.MasProbable_precio1, d.MasProbable_precio2,
           d.MasProbable_precio3, d.MasProbable_cantidad1, d.MasProbable_cantidad2, d.MasProbable_cantidad3 })
        QCOMPARE(x, 0.0);
    // A definition built outside a collection has neither key nor code; the ones above have theirs
    // from the registration.
    const c_Definicion_Proyeccion suelta;
    QVERIFY(suelta.VarKey.isEmpty() && suelta.campo.isEmpty());
}

void TestDefinicionProyeccion::collectionErrorsReachTheCaller()
{
    c_Definicion_Proyecciones DPS;
    DPS.Add(std::make_unique<c_Definicion_Proyeccion>(), QStringLiteral("A1"), QStringLiteral("Año_uno"));
    // The code "B" differs from the "A1" of the definition already present, so the last check of
    // the test can tell whether a refused add replaced it.
    const auto add = [&](const QString &key) {
        DPS.Add(std::make_unique<c_Definicion_Proyeccion>(), QStringLiteral("B"), key);
    };
    // The key differs from the stored one in letter case alone, Ñ included, so the comparison has
    // to fold more than the ASCII letters. An add under a key in use raises 457 and leaves the
    // count at 1.
    QCOMPARE(vbErrorOf([&] { add(QStringLiteral("AÑO_UNO")); }), 457);
    QCOMPARE(DPS.Count(), 1);
    // With one definition the single valid position is 1, and 0 and 2 are its neighbours on both
    // sides. A position outside 1 to Count raises 9, whereas an unknown key raises 5, for Item as
    // well as for Remove.
    QCOMPARE(vbErrorOf([&] { DPS.Item(0); }), 9);
    QCOMPARE(vbErrorOf([&] { DPS.Item(2); }), 9);
    QCOMPARE(vbErrorOf([&] { DPS.Item(QStringLiteral("Año_dos")); }), 5);
    QCOMPARE(vbErrorOf([&] { DPS.Remove(QStringLiteral("Año_dos")); }), 5);
    QCOMPARE(vbErrorOf([&] { DPS.Remove(-1); }), 9);
    QCOMPARE(DPS.Count(), 1);
    // The refused calls above changed nothing: the first definition still answers to its key, in
    // yet another letter case.
    QCOMPARE(DPS.Item(QStringLiteral("año_UNO")).campo, QStringLiteral("A1"));
}

void TestDefinicionProyeccion::removeClearAndEnumeration()
{
    c_Definicion_Proyecciones DPS;
    statements::registrarGastosFinancieros(DPS, *common::messages());
    // The key is copied out before anything is removed, for two reasons: the definition that holds
    // it is about to go, and Remove(1) shifts the positions, after which position 3 would be code
    // 664.
    const QString tercera = DPS.Item(3).VarKey;
    DPS.Remove(1);
    DPS.Remove(tercera.toUpper());
    // The block starts as 660, 661, 662, 664, 665, 669. Removing position 1 takes out 660 and
    // removing by key takes out 662, which leaves 661, 664, 665, 669, so positions 1 and 2 are now
    // 661 and 664.
    QCOMPARE(DPS.Count(), 4);
    QCOMPARE(DPS.Item(1).campo, QStringLiteral("661"));
    QCOMPARE(DPS.Item(2).campo, QStringLiteral("664"));
    QVERIFY(!DPS.Contiene(tercera));
    // A removed key can be added again, at the end.
    DPS.Add(std::make_unique<c_Definicion_Proyeccion>(), QStringLiteral("662"), tercera);

    // Enumeration follows the order of adding, not that of codes or keys: 662, added again after
    // its removal, comes after 669.
    QStringList enumerados;
    for (c_Definicion_Proyeccion &d : DPS)
        enumerados << d.campo;
    QCOMPARE(enumerados,
             QStringList({ QStringLiteral("661"), QStringLiteral("664"), QStringLiteral("665"),
                           QStringLiteral("669"), QStringLiteral("662") }));
    // Going through a const reference selects the const begin and end, which the range loop above
    // does not use.
    const c_Definicion_Proyecciones &soloLectura = DPS;
    QCOMPARE(std::distance(soloLectura.begin(), soloLectura.end()), 5);

    DPS.Clear();
    QCOMPARE(DPS.Count(), 0);
    QVERIFY(DPS.begin() == DPS.end());
    // Clear has to forget the keys along with the definitions. A key left behind would make this
    // add raise 457.
    DPS.Add(std::make_unique<c_Definicion_Proyeccion>(), QStringLiteral("661"), tercera);
    QCOMPARE(DPS.Count(), 1);
}

void TestDefinicionProyeccion::copyHoldsItsOwnDefinitions()
{
    c_Definicion_Proyecciones DPS;
    statements::registrarIngresosFinancieros(DPS);
    c_Definicion_Proyecciones copia(DPS);
    // Written through the copy and then read through the source: a copy that shared its
    // definitions would show 99 in both.
    copia.Item(1).ParteFija = 99.0;
    QCOMPARE(DPS.Item(1).ParteFija, 0.0);
    QCOMPARE(copia.Item(QStringLiteral("INGRESOS_FINANCIEROS.B_OTROS_INGRESOS_FINANCIEROS")).campo,
             QStringLiteral("PYG13B"));
    // Assignment follows the same rule as copy construction. It replaces what DPS held with new
    // objects, so the value 99 arrives while the addresses differ.
    DPS = copia;
    QCOMPARE(DPS.Item(1).ParteFija, 99.0);
    QVERIFY(&DPS.Item(1) != &copia.Item(1));
}

void TestDefinicionProyeccion::copyKeepsTheKeysTheDefinitionsWereAddedUnder()
{
    // VarKey is a plain field: a definition whose key was emptied is skipped by
    // the load, and a copy still finds every definition under its registered key.
    c_Definicion_Proyecciones DPS;
    statements::registrarGastosFinancieros(DPS, *common::messages());
    // Two keys are emptied, not one, because a copy that took its keys from VarKey would then add
    // the empty key twice and raise 457. The third, changed to "otra", shows which text a lookup
    // in the copy goes by.
    DPS.Item(1).VarKey.clear();
    DPS.Item(2).VarKey.clear();
    DPS.Item(3).VarKey = QStringLiteral("otra");
    c_Definicion_Proyecciones copia;
    QCOMPARE(vbErrorOf([&] { copia = DPS; }), 0);
    QCOMPARE(copia.Count(), 6);
    for (int i = 1; i <= 6; ++i) {
        // The registration table counts from 0 and the collection from 1, hence i - 1. The key
        // comes from the table because VarKey of the first three definitions no longer holds it.
        const QString clave = statements::tablaGastosFinancieros()[i - 1].VarKey.toString();
        QVERIFY2(copia.Contiene(clave) && copia.Item(clave).campo == DPS.Item(i).campo, qPrintable(clave));
        // The copy keeps two things apart: the key a definition is found under, and the VarKey
        // member, which is copied as it stands, even when empty.
        QCOMPARE(copia.Item(i).VarKey, DPS.Item(i).VarKey);
    }
    QVERIFY(!copia.Contiene(QStringLiteral("otra")));
}

void TestDefinicionProyeccion::loadOnEmptyTableCreatesRowsAndLoadsThemBack()
{
    Mundo m;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY2(preparar(m, std::move(t)), qPrintable(m.mensajes().texts().join(u'|')));
    QSqlDatabase db = m.db();
    // Another model's row for the same line is not this model's.
    QVERIFY(
        insertarFila(db, qint64(5000000000), kOtroModelo, QStringLiteral("Gastos_de_Personal"), filaBase()));

    // Three collections share one table and one model, told apart in it by their varkeys alone.
    // Each load must create just its own lines, giving 25 + 2 + 6 rows.
    c_Definicion_Proyecciones operaciones, ingresos, gastos;
    statements::registrarOperacionesContinuadas(operaciones, m.mensajes());
    statements::registrarIngresosFinancieros(ingresos);
    statements::registrarGastosFinancieros(gastos, m.mensajes());
    // In the blocks' order.
    operaciones.CargarDPS(kModelo, m.conexion(), m.mensajes());
    ingresos.CargarDPS(kModelo, m.conexion(), m.mensajes());
    gastos.CargarDPS(kModelo, m.conexion(), m.mensajes());
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));

    const QList<FilaGuardada> filas = filasDe(db, kModelo);
    QCOMPARE(filas.size(), 33);
    // A set keeps equal keys once, so its final size of 33 shows that no two rows share a key,
    // across the three separate loads too.
    std::set<qint64> claves;
    QStringList esperadas;
    for (const c_Definicion_Proyecciones *DPS : { &operaciones, &ingresos, &gastos }) {
        for (const c_Definicion_Proyeccion &d : *DPS)
            esperadas << d.VarKey + u'|' + d.campo;
    }
    QStringList guardadas;
    for (const FilaGuardada &f : filas) {
        guardadas << f.varkey + u'|' + f.campo;
        claves.insert(f.id);
        QVERIFY2(f.id > OConexionBasedatos::SueloClavesInstalacion, qPrintable(QString::number(f.id)));
        // proyectar, weight 1, the definition's share and elasticity, status 2, zero ranges and parts.
        const QVariantList esperado { -1.0, 1.0, 0.5, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
        // Exact comparison of doubles holds here because -1, 0.5, 1, 2 and 0 have exact binary
        // forms. Note that the stored weight is 1 although a new definition carries 0.5.
        QVERIFY2(f.valores == esperado, qPrintable(f.varkey));
    }
    // The rows come in key order and the expected lines in block order. Sorting both compares the
    // contents alone, so the test does not demand that keys are drawn in line order.
    guardadas.sort();
    esperadas.sort();
    QCOMPARE(guardadas, esperadas);
    QCOMPARE(claves.size(), std::size_t(33));

    // The created rows were loaded back: this run already uses the stored weight and status.
    for (const c_Definicion_Proyecciones *DPS : { &operaciones, &ingresos, &gastos }) {
        for (const c_Definicion_Proyeccion &d : *DPS) {
            // A new definition has weight 0.5 and Modificado 1, so 1.0 and 2 can only come from
            // reading the created row. The share is 0.5 both before and after, so it just has to
            // survive the round trip.
            QVERIFY2(d.Porcentaje_ponderacion == 1.0f && d.Modificado == 2, qPrintable(d.VarKey));
            QCOMPARE(d.Porcentaje_Variabilidad_respecto_INCN, 0.5f);
        }
    }
    // The row of the other model for this line holds 1234.5678 as its fixed part, so 0 shows that
    // the value was not taken from there.
    QCOMPARE(operaciones.Item(QStringLiteral("Gastos_de_Personal")).ParteFija, 0.0);

    // A second load finds every row and adds none.
    c_Definicion_Proyecciones otraVez;
    // A fresh collection is used so that the weight checked below has to come from the table again
    // and cannot be left over from the first load.
    statements::registrarOperacionesContinuadas(otraVez, m.mensajes());
    otraVez.CargarDPS(kModelo, m.conexion(), m.mensajes());
    QCOMPARE(filasDe(db, kModelo).size(), 33);
    QCOMPARE(otraVez.Item(25).Porcentaje_ponderacion, 1.0f);
    QCOMPARE(filasDe(db, kOtroModelo).size(), 1);
    QCOMPARE(m.mensajes().count(), 0);
}

void TestDefinicionProyeccion::failedInsertLeavesNoRowAndDefaults()
{
    Mundo m;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY2(preparar(m, std::move(t)), qPrintable(m.mensajes().texts().join(u'|')));
    QSqlDatabase db = m.db();
    // The third key the load will draw is already taken by another model's row.
    const qint64 clave = m.conexion().DameKey();
    QVERIFY(clave > 0);
    QVERIFY(insertarFila(db, clave + 3, kOtroModelo, QStringLiteral("otra"), {}));

    // Reported to the service passed in, not to the installed one.
    common::MessageRecorder pasado;
    c_Definicion_Proyecciones DPS;
    statements::registrarOperacionesContinuadas(DPS, pasado);
    DPS.CargarDPS(kModelo, m.conexion(), pasado);

    QCOMPARE(m.mensajes().count(), 0);
    // One message for the whole load, although 25 definitions had to be created: the first failure
    // ends it.
    QCOMPARE(pasado.count(), 1);
    const common::MessageRecorder::Record aviso = pasado.last();
    // Just the prefix is fixed; the text after it is left open, as this error arises in the
    // database and its wording depends on the engine.
    QVERIFY2(aviso.text.startsWith(QStringLiteral("Error en CargarDPS: ")), qPrintable(aviso.text));
    QCOMPARE(aviso.icon, MessageIcon::Critical);
    // All or nothing: no row of the model, every definition as it was made.
    QCOMPARE(filasDe(db, kModelo).size(), 0);
    // Weight 0.5 and Modificado 1 also hold for the first two definitions, whose inserts had
    // succeeded before the third failed.
    for (const c_Definicion_Proyeccion &d : DPS)
        QVERIFY2(d.Porcentaje_ponderacion == 0.5f && d.Modificado == 1, qPrintable(d.VarKey));
}

// NaN would be Null on SQLite, NaN on PostgreSQL and refused by MariaDB: it
// is an overflow on every engine, and nothing is written.
void TestDefinicionProyeccion::nanInANewRowIsAnOverflow()
{
    Mundo m;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY2(preparar(m, std::move(t)), qPrintable(m.mensajes().texts().join(u'|')));
    c_Definicion_Proyecciones DPS;
    statements::registrarOperacionesContinuadas(DPS, m.mensajes());
    // The last of the 25 definitions is spoilt, so 24 good ones precede it. Zero rows at the end
    // means that none of those was kept.
    DPS.Item(DPS.Count()).Porcentaje_elasticidad = std::numeric_limits<float>::quiet_NaN();
    DPS.CargarDPS(kModelo, m.conexion(), m.mensajes());
    QCOMPARE(m.mensajes().texts(), QStringList { QStringLiteral("Error en CargarDPS: Desbordamiento") });
    QCOMPARE(filasDe(m.db(), kModelo).size(), 0);
}

// `cambios` uses the column names of the table and `esperado` the member names that campoDe knows,
// which differ in letter case. The changes are laid over filaBase, and just the members named in
// `esperado` are checked. An empty `mensaje` means that the load must report nothing.
void TestDefinicionProyeccion::loadReadsStoredValues_data()
{
    QTest::addColumn<QString>("varKeyGuardada");
    QTest::addColumn<QVariantMap>("cambios");
    QTest::addColumn<QVariantMap>("esperado");
    QTest::addColumn<QString>("mensaje");

    // A null that still has the type double, so that it is bound as an SQL Null for a numeric
    // column.
    const auto nulo = QVariant(QMetaType::fromType<double>());
    const QString clave = QStringLiteral("Gastos_de_Personal");
    // The two parts are rounded to two decimals on loading: 1234.5678 is read as 1234.57 and
    // -98.7654 as -98.77. Proyectar is stored as 0 and read as false.
    QTest::newRow("every setting of the row")
        << clave << QVariantMap {}
        << QVariantMap { { QStringLiteral("proyectar"), false },
                         { QStringLiteral("Porcentaje_ponderacion"), 0.7f },
                         { QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"), 0.25f },
                         { QStringLiteral("Porcentaje_elasticidad"), 1.5f },
                         { QStringLiteral("Año1_Precio_minimo"), 0.01f },
                         { QStringLiteral("Año3_Precio_maximo"), 0.10f },
                         { QStringLiteral("Año3_Cantidad_maximo"), 0.12f },
                         { QStringLiteral("MasProbable_precio2"), 0.14 },
                         { QStringLiteral("MasProbable_cantidad3"), 0.18 },
                         { QStringLiteral("ParteFija"), 1234.57 },
                         { QStringLiteral("ParteVariable"), -98.77 },
                         { QStringLiteral("campo"), QStringLiteral("PYG6") },
                         { QStringLiteral("Modificado"), qint16(3) } }
        << QString();
    // The stored key is all upper case while the definition is added under mixed case; finding 0.7
    // instead of the default 0.5 shows that the two were matched.
    QTest::newRow("stored key in other letter case")
        << clave.toUpper() << QVariantMap {}
        << QVariantMap { { QStringLiteral("Porcentaje_ponderacion"), 0.7f } } << QString();
    // Two decimals of a percentage point, as the projection dialog types them.
    QTest::newRow("bounds keep the typed hundredths of a point")
        << clave
        << QVariantMap { { QStringLiteral("año1_precio_minimo"), 0.01 },
                         { QStringLiteral("año1_precio_maximo"), 0.035 },
                         { QStringLiteral("año2_cantidad_minimo"), 0.123449 },
                         { QStringLiteral("año3_cantidad_maximo"), 0.123551 } }
        << QVariantMap { { QStringLiteral("Año1_Precio_minimo"), 0.01f },
                         { QStringLiteral("Año1_Precio_maximo"), 0.035f },
                         { QStringLiteral("Año2_Cantidad_minimo"), 0.1234f },
                         { QStringLiteral("Año3_Cantidad_maximo"), 0.1236f } }
        << QString();
    // Like the bounds, these are rounded to four decimals: 0.025 stays as it is and -0.045149
    // becomes -0.0451. They are held as double, so the expected values carry no f suffix.
    QTest::newRow("most probable changes keep the typed hundredths of a point")
        << clave
        << QVariantMap { { QStringLiteral("masprobable_precio1"), 0.025 },
                         { QStringLiteral("masprobable_cantidad1"), -0.045149 } }
        << QVariantMap { { QStringLiteral("MasProbable_precio1"), 0.025 },
                         { QStringLiteral("MasProbable_cantidad1"), -0.0451 } }
        << QString();
    // With a share of exactly 1 the quantity members end at 0 although the row holds 0.12, 0.16
    // and 0.18. The Null in a quantity bound raises no error here, whereas a Null price bound
    // stops the load, so the quantity bounds must not be converted in this case. Prices are read
    // as usual.
    QTest::newRow("variable share 1 drops every quantity change")
        << clave
        << QVariantMap { { QStringLiteral("porcentaje_variabilidad_respecto_incn"), 1.0 },
                         { QStringLiteral("año1_cantidad_minimo"), nulo } }
        << QVariantMap { { QStringLiteral("Año1_Cantidad_minimo"), 0.0f },
                         { QStringLiteral("Año3_Cantidad_maximo"), 0.0f },
                         { QStringLiteral("MasProbable_cantidad1"), 0.0 },
                         { QStringLiteral("MasProbable_cantidad3"), 0.0 },
                         { QStringLiteral("Año1_Precio_minimo"), 0.01f },
                         { QStringLiteral("MasProbable_precio2"), 0.14 } }
        << QString();
    // The other side of the limit: just below 1 the quantities are loaded unchanged, so the rule
    // tests for a full share and not for a high one.
    QTest::newRow("variable share 0.99 keeps the quantity changes")
        << clave << QVariantMap { { QStringLiteral("porcentaje_variabilidad_respecto_incn"), 0.99 } }
        << QVariantMap { { QStringLiteral("Año1_Cantidad_minimo"), 0.03f },
                         { QStringLiteral("MasProbable_cantidad1"), 0.16 },
                         { QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"), 0.99f } }
        << QString();
    // A Null is allowed in the most probable changes and counts as 0, unlike in the price bounds,
    // where it is an error. The neighbouring 0.13 shows that the rest is still read.
    QTest::newRow("null most probable changes read 0")
        << clave
        << QVariantMap { { QStringLiteral("masprobable_precio2"), nulo },
                         { QStringLiteral("masprobable_cantidad1"), nulo } }
        << QVariantMap { { QStringLiteral("MasProbable_precio2"), 0.0 },
                         { QStringLiteral("MasProbable_cantidad1"), 0.0 },
                         { QStringLiteral("MasProbable_precio1"), 0.13 } }
        << QString();
    // 1e39 fits a double but exceeds the largest Single, about 3.4e38. What was read before it
    // stays: proyectar is false and the share 0.25. The elasticity keeps its default 1.0 and the
    // bounds, which come later, stay 0. The case therefore fixes the reading order as well as the
    // error.
    QTest::newRow("share beyond the Single range stops the load at it")
        << clave << QVariantMap { { QStringLiteral("porcentaje_elasticidad"), 1e39 } }
        << QVariantMap { { QStringLiteral("proyectar"), false },
                         { QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"), 0.25f },
                         { QStringLiteral("Porcentaje_elasticidad"), 1.0f },
                         { QStringLiteral("Año1_Precio_minimo"), 0.0f } }
        << QStringLiteral("Error en CargarDPS: Desbordamiento");
    // The negative side of the same limit. The first year's quantity bound is still 0 although its
    // price bound was loaded, which shows that the price bounds of all three years are read before
    // the quantities, and the parts after them.
    QTest::newRow("price bound beyond the Single range stops the load at it")
        << clave << QVariantMap { { QStringLiteral("año3_precio_maximo"), -1e39 } }
        << QVariantMap { { QStringLiteral("Año1_Precio_minimo"), 0.01f },
                         { QStringLiteral("Año3_Precio_maximo"), 0.0f },
                         { QStringLiteral("Año1_Cantidad_minimo"), 0.0f },
                         { QStringLiteral("ParteFija"), 0.0 } }
        << QStringLiteral("Error en CargarDPS: Desbordamiento");
    // Modificado stays 1 instead of becoming 3 and the fixed part stays 0, so both are read after
    // the price bounds.
    QTest::newRow("null price bound stops the load")
        << clave << QVariantMap { { QStringLiteral("año2_precio_minimo"), nulo } }
        << QVariantMap { { QStringLiteral("ParteFija"), 0.0 }, { QStringLiteral("Modificado"), qint16(1) } }
        << QStringLiteral("Error en CargarDPS: Uso no válido de Null");
}

void TestDefinicionProyeccion::loadReadsStoredValues()
{
    QFETCH(QString, varKeyGuardada);
    QFETCH(QVariantMap, cambios);
    QFETCH(QVariantMap, esperado);
    QFETCH(QString, mensaje);

    Mundo m;
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY2(preparar(m, std::move(t)), qPrintable(m.mensajes().texts().join(u'|')));
    QSqlDatabase db = m.db();
    // insert replaces the value of a key already present, so the row stays complete and differs
    // from filaBase just in the listed columns.
    QVariantMap columnas = filaBase();
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        columnas.insert(it.key(), it.value());
    // A row of another model with a lower key comes first and must not be read.
    QVariantMap ajena = filaBase();
    // 0.9 instead of 0.7 marks this row: had the load picked it up, the weight would give it away.
    ajena.insert(QStringLiteral("porcentaje_ponderacion"), 0.9);
    QVERIFY(insertarFila(db, qint64(5000000001), kOtroModelo, QStringLiteral("Gastos_de_Personal"), ajena));
    QVERIFY(insertarFila(db, qint64(5000000002), kModelo, varKeyGuardada, columnas));

    c_Definicion_Proyecciones DPS;
    DPS.Add(std::make_unique<c_Definicion_Proyeccion>(), QStringLiteral("PYG6"),
            QStringLiteral("Gastos_de_Personal"));
    DPS.CargarDPS(kModelo, m.conexion(), m.mensajes());

    // Joining an empty list gives an empty string, so one comparison covers both the silent loads
    // and those that report an error. A second message would add a bar and fail it.
    QCOMPARE(m.mensajes().texts().join(u'|'), mensaje);
    const c_Definicion_Proyeccion &d = DPS.Item(1);
    for (auto it = esperado.begin(); it != esperado.end(); ++it) {
        // After a load that stopped, the object is inspected as it was left: members before the
        // failing column hold stored values, the later ones their defaults.
        const QVariant got = campoDe(d, it.key());
        QVERIFY2(
            got == it.value(),
            qPrintable(
                QStringLiteral("%1: %2, expected %3").arg(it.key(), got.toString(), it.value().toString())));
    }
    // The row is read, not rewritten, and no row is added.
    const QList<FilaGuardada> filas = filasDe(db, kModelo);
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas.first().varkey, varKeyGuardada);
    // Position 4 is modificado. A row the load creates gets status 2, so the 3 shows that this one
    // was left as inserted.
    QCOMPARE(filas.first().valores.at(4), QVariant(3.0));
}

// Draws. Every row sets all six ranges to [minimo, maximo], the most probable
// price of year n to 0.1 x n and the quantity to 0.01 x n, then makes the
// requests in order: "P3" is the price of year index 3, "Q4" the quantity of
// year index 4, "R" a reset to random mode and "M" one to most probable
// mode. Each price or quantity request has its expected value; with
// entreLimites the value only has to lie between the bounds.
void TestDefinicionProyeccion::drawsKeepOneValuePerSlot_data()
{
    // `uniformes` is the script of random numbers, `esperados` has one entry per price or quantity
    // request, and `tomados` is how many uniforms may be used up. The last one reveals caching: a
    // repeated request that drew again could return a plausible value but would raise the count.
    QTest::addColumn<float>("minimo");
    QTest::addColumn<float>("maximo");
    QTest::addColumn<QList<double>>("uniformes");
    QTest::addColumn<QStringList>("peticiones");
    QTest::addColumn<QList<double>>("esperados");
    QTest::addColumn<bool>("entreLimites");
    QTest::addColumn<int>("tomados");

    // The bounds are float, and 0.02f widened to double is not 0.02. The draws are compared
    // exactly, so the expected value has to go through the same conversion.
    const double dosCentesimas = double(0.02f);
    // Equal bounds still use one uniform per slot: the price and the quantity request take two in
    // all, though the result does not depend on them.
    QTest::newRow("equal bounds give the bound as held in Single")
        << 0.02f << 0.02f << QList<double> { 0.7, 0.1 } << QStringList { "R", "P3", "Q5" }
        << QList<double> { dosCentesimas, dosCentesimas } << false << 2;
    // The zeros in the expected list are placeholders that set its length, since entreLimites
    // checks just the range from -0.05 to 0.05.
    QTest::newRow("a minimum above the maximum still draws between them")
        << 0.05f << -0.05f << QList<double> { 0.25, 0.9, 0.0 } << QStringList { "R", "P3", "P4", "Q5" }
        << QList<double> { 0.0, 0.0, 0.0 } << true << 3;
    // Between 0 and 1 the draw equals the uniform itself. The first P4 takes 0.25, the second
    // returns the kept 0.25, and after the reset the next one takes 0.75: three requests, two
    // uniforms.
    QTest::newRow("two requests of year index 4 agree, a reset draws anew")
        << 0.0f << 1.0f << QList<double> { 0.25, 0.75 } << QStringList { "R", "P4", "P4", "R", "P4" }
        << QList<double> { 0.25, 0.25, 0.75 } << false << 2;
    // P3 takes 0.25 and Q3 takes 0.5. Asking again in the opposite order returns each its own
    // value, so neither request overwrote the other.
    QTest::newRow("price and quantity of one year are separate slots")
        << 0.0f << 1.0f << QList<double> { 0.25, 0.5 } << QStringList { "R", "P3", "Q3", "Q3", "P3" }
        << QList<double> { 0.25, 0.5, 0.5, 0.25 } << false << 2;
    // Valid year indexes are 3 to 5, for the first to the third projected year. Outside them the
    // answer is 0 and no uniform is used: P3 still receives the 0.5, and keeps it after P6.
    QTest::newRow("year indexes 2 and 6 give 0 and leave the slots alone")
        << 0.0f << 1.0f << QList<double> { 0.5 } << QStringList { "R", "P2", "Q6", "P3", "P6", "P3" }
        << QList<double> { 0.0, 0.0, 0.5, 0.0, 0.5 } << false << 1;
    // 0.30000000000000004 is what 0.1 * 3 gives in double; the literal 0.3 is a different number
    // and would fail the exact comparison. The uniform list is empty because this mode must not
    // draw.
    QTest::newRow("most probable mode gives the most probable changes, no uniform")
        << -1.0f << 1.0f << QList<double> {} << QStringList { "M", "P3", "P4", "P5", "Q3", "Q4", "Q5" }
        << QList<double> { 0.1, 0.2, 0.30000000000000004, 0.01, 0.02, 0.03 } << false << 0;
    // From -0.1 to 0.1 a uniform of 0.5 lands on 0. A slot therefore cannot use 0 as its mark for
    // "not drawn yet", or the second request would draw again.
    QTest::newRow("a drawn 0 is kept: the second request takes no uniform")
        << -0.1f << 0.1f << QList<double> { 0.5 } << QStringList { "R", "Q4", "Q4" }
        << QList<double> { 0.0, 0.0 } << false << 1;
    // P3 is first answered with the most probable 0.1. If the reset changed the mode but kept the
    // slot, the second P3 would return 0.1 again instead of drawing 0.5.
    QTest::newRow("a reset to random mode forgets the most probable change")
        << 0.0f << 1.0f << QList<double> { 0.5 } << QStringList { "M", "P3", "R", "P3" }
        << QList<double> { 0.1, 0.5 } << false << 1;
}

void TestDefinicionProyeccion::drawsKeepOneValuePerSlot()
{
    QFETCH(float, minimo);
    QFETCH(float, maximo);
    QFETCH(QList<double>, uniformes);
    QFETCH(QStringList, peticiones);
    QFETCH(QList<double>, esperados);
    QFETCH(bool, entreLimites);
    QFETCH(int, tomados);

    c_Definicion_Proyeccion d;
    statements::c_evolucion_partida &e = d.Evolucion_partida;
    // Writing through pointers gives the six ranges the same bounds, so a request's result depends
    // on the slot and the uniform and not on which range was used. The most probable changes below
    // do differ, which shows whether the right year was picked.
    for (float *m : { &e.Año1_Precio_minimo, &e.Año2_Precio_minimo, &e.Año3_Precio_minimo,
                      &e.Año1_Cantidad_minimo, &e.Año2_Cantidad_minimo, &e.Año3_Cantidad_minimo })
        *m = minimo;
    for (float *m : { &e.Año1_Precio_maximo, &e.Año2_Precio_maximo, &e.Año3_Precio_maximo,
                      &e.Año1_Cantidad_maximo, &e.Año2_Cantidad_maximo, &e.Año3_Cantidad_maximo })
        *m = maximo;
    d.MasProbable_precio1 = 0.1;
    d.MasProbable_precio2 = 0.2;
    d.MasProbable_precio3 = 0.1 * 3;
    d.MasProbable_cantidad1 = 0.01;
    d.MasProbable_cantidad2 = 0.02;
    d.MasProbable_cantidad3 = 0.03;

    // Hands out the listed uniforms in order and counts them, which makes the draws repeatable.
    common::ScriptedSource fuente(uniformes);
    qsizetype n = 0;
    for (const QString &p : peticiones) {
        // Resets yield no value, so they skip the rest of the loop and leave n alone; n counts
        // price and quantity requests only. In the "R" and "M" steps the comparison with "M" is
        // also the argument that chooses the mode.
        if (p == u"R" || p == u"M") {
            d.Aleatorios_Reiniciar(p == u"M");
            QCOMPARE(d.EscenarioMasProbable(), p == u"M");
            continue;
        }
        // The digit after the letter is the year index, so "P3" gives 3.
        const qint16 año = qint16(p.mid(1).toInt());
        const double x = p.startsWith(u'P') ? d.Aleatorio_Evolucion_Precio(año, fuente)
                                            : d.Aleatorio_Evolucion_Cantidad(año, fuente);
        // Checked before esperados.at(n), which must not be called past the end of the list.
        QVERIFY2(n < esperados.size(), qPrintable(p));
        // The bounds are put in order first, because one row has its minimum above its maximum and
        // a plain comparison would then accept nothing.
        const double bajo = std::min<double>(minimo, maximo);
        const double alto = std::max<double>(minimo, maximo);
        const bool ok = entreLimites ? (x >= bajo && x <= alto) : x == esperados.at(n);
        QVERIFY2(ok,
                 qPrintable(QStringLiteral("request %1 (%2): %3, expected %4")
                                .arg(n + 1)
                                .arg(p)
                                .arg(x, 0, 'g', 17)
                                .arg(esperados.at(n), 0, 'g', 17)));
        ++n;
    }
    // A list with more expected values than requests fails here; the opposite case is caught
    // inside the loop.
    QCOMPARE(n, esperados.size());
    QCOMPARE(fuente.taken(), qsizetype(tomados));
}

void TestDefinicionProyeccion::collectionResetReachesEveryDefinition()
{
    common::ScopedMessageRecorder mensajes;
    c_Definicion_Proyecciones DPS;
    statements::registrarGastosFinancieros(DPS, mensajes);
    for (c_Definicion_Proyeccion &d : DPS)
        d.MasProbable_precio2 = 0.04;
    // A single uniform for the whole test: the six requests in most probable mode must leave it
    // for the one random draw at the end.
    common::ScriptedSource fuente({ 0.5 });

    DPS.Aleatorios_Reiniciar(true);
    for (c_Definicion_Proyeccion &d : DPS) {
        QVERIFY(d.EscenarioMasProbable());
        // Year index 4 is the second year, hence MasProbable_precio2. Calling it on each
        // definition also fills their slots, which the next reset has to empty.
        QCOMPARE(d.Aleatorio_Evolucion_Precio(4, fuente), 0.04);
    }
    // Random mode again: the cached most probable values are forgotten.
    DPS.Aleatorios_Reiniciar(false);
    QVERIFY(!DPS.Item(6).EscenarioMasProbable());
    // The bounds of these definitions are still 0, so a real draw gives 0, while a slot that was
    // not emptied would give 0.04.
    QCOMPARE(DPS.Item(6).Aleatorio_Evolucion_Precio(4, fuente), 0.0);
    QCOMPARE(fuente.taken(), qsizetype(1));
}

VENNICK_TEST_MAIN(TestDefinicionProyeccion)
#include "tst_definicionproyeccion.moc"
