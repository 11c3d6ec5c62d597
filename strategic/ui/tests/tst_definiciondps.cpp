// The projection data of one profit-and-loss line on the engine under test:
// points shown, fractions stored; the state code; a model without
// definition rows (made by the block's loader, found again by it); the
// short layout keeping the values it hides; the group copy along the
// layout of the local report database; the order of a year's range; the
// refusals.
#include "common/tests/support/testenvironment.h"
#include "statements/definicionproyeccion.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/definiciondps.h"
#include "strategic/ui/tests/support/rejilladps.h"

#include <QtTest>

using estrategiatest::Modelo;
using estrategiatest::Mundo;
using strategic::DefinicionDPS;

using Rango = DefinicionDPS::Rango;
// Qt Test keeps the values of a data row in QVariants, so a type used in addColumn and QFETCH has
// to be known to the meta-type system; rangeOfAYearIsOrdered() passes its ranges that way. The
// macro specializes a Qt template and therefore stands at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Rango)

namespace {

// A heading, a level-3 group with a heading row between, and one more
// level-3 line past a heading of level 2.
QList<estrategiatest::LineaRejilla> rejillaDePrueba()
{
    // The group tests run on the order of these rows. PYG6, the row without a code, 600 and 601
    // form one run of level 3; NPA3 has the same level but the flag false; PYGB, of level 2, ends
    // the run, so 602 stands alone although its level is 3 as well. PYG1 has a Null level and so
    // no group. A row inserted or moved here changes the lists expected in
    // groupCopyFollowsTheRunOfTheLevel_data().
    return { { QStringLiteral("PYGA"), 2, false },
             { QStringLiteral("PYG6"), 3, true },
             { QString(), 3, false },
             { QStringLiteral("600"), 3, true },
             { QStringLiteral("601"), 3, true },
             { QStringLiteral("NPA3"), 3, false },
             { QStringLiteral("PYGB"), 2, false },
             { QStringLiteral("602"), 3, true },
             { QStringLiteral("PYG1"), QVariant(), true } };
}

// Sets columns of the model's definition row of a line.
void poner(const QSqlDatabase &db, const Modelo &m, const QString &campo,
           const estrategiatest::Campos &campos)
{
    // Column names such as año1_precio_minimo are quoted in the way of the engine in use, while
    // the values are bound as parameters.
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QStringList asignaciones;
    QVariantList valores;
    for (const auto &[c, v] : campos) {
        asignaciones << d.quoteIdentifier(c) + QStringLiteral(" = ?");
        valores << v;
    }
    // The placeholders of the SET list come before those of the WHERE clause, so the key values
    // are appended last: two columns give the bindings value, value, idano, campo.
    valores << m.idano << campo;
    // By default a failed QVERIFY returns from this helper, not from the test that called it: the
    // test is recorded as failed, but its next lines still run.
    QVERIFY(estrategiatest::ejecutar(
        db,
        QStringLiteral("UPDATE karn_definicion_proyecciones SET %1 WHERE idano = ? AND "
                       "campo = ?")
            .arg(asignaciones.join(QStringLiteral(", "))),
        valores));
}

// A column of the model's definition row of a line; invalid when there is none.
QVariant columna(const QSqlDatabase &db, const Modelo &m, const QString &campo, const QString &nombre)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM karn_definicion_proyecciones WHERE idano = ? AND campo = ?")
                  .arg(data::SqlDialect::forDatabase(db).quoteIdentifier(nombre)));
    q.addBindValue(m.idano);
    q.addBindValue(campo);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// Counted before and after an action, this shows whether a load has added rows: a block's rows may
// be made once, and a second loading must find them.
int filasDelModelo(const QSqlDatabase &db, const Modelo &m)
{
    return estrategiatest::primerValor(db,
                                       QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones "
                                                      "WHERE idano = ?"),
                                       { m.idano })
        .toInt();
}

// Has to run before Inicializar(), which looks the line up in this layout. refusals() calls it
// late, because its first part needs the layout to be missing.
bool prepararRejilla(Mundo &mundo)
{
    return estrategiatest::crearRejillaDPS(mundo.dbInformes(), rejillaDePrueba());
}

} // namespace

// Qt Test calls a function ending in _data first and then the test of the same name once per row.
// A test that needs a database builds its own Mundo, so it does not work on the objects of another
// test.
class TestDefinicionDPS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointsShownFractionsStored();
    void stateCodeFollowsTheUsersActions();
    void aModelWithoutRowsKeepsWhatIsTyped_data();
    void aModelWithoutRowsKeepsWhatIsTyped();
    void shortLayoutWritesBackWhatItHides_data();
    void shortLayoutWritesBackWhatItHides();
    void groupCopyFollowsTheRunOfTheLevel_data();
    void groupCopyFollowsTheRunOfTheLevel();
    void rangeOfAYearIsOrdered_data();
    void rangeOfAYearIsOrdered();
    void refusals();
};

// Follows one line through a whole cycle: fractions written by SQL, points read from the object, a
// save, the fractions read back by SQL, and a second object that loads the result.
void TestDefinicionDPS::pointsShownFractionsStored()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(prepararRejilla(mundo));
    // The fractions are chosen for the rounding. 0.125 is 12.5 points, a tie that goes down to the
    // even 12, where rounding halves up would give 13; 0.135 is 13.5 points and goes up to 14,
    // where cutting off the decimals would give 13. The Null and the 0.0777 show what an untouched
    // box does on saving.
    poner(mundo.dbEmpresa(), m, QStringLiteral("PYG6"),
          { { QStringLiteral("porcentaje_ponderacion"), 0.125 },
            { QStringLiteral("porcentaje_variabilidad_respecto_incn"), 0.135 },
            { QStringLiteral("porcentaje_elasticidad"), 1.5 },
            { QStringLiteral("año1_precio_minimo"), 0.025 },
            { QStringLiteral("masprobable_precio1"), 0.03 },
            { QStringLiteral("año1_precio_maximo"), QVariant() },
            { QStringLiteral("año3_cantidad_maximo"), 0.0777 } });

    DefinicionDPS d(mundo.empresa(), &mundo.informes(), mundo.mensajes());
    // Codes are compared without regard to case.
    QVERIFY(d.Inicializar(m.idano, QStringLiteral("pyg6"), 2, 1));
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(d.ponderacion(), 12); // half to even
    QCOMPARE(d.variabilidad(), 14);
    QCOMPARE(d.elasticidad(), 150);
    QCOMPARE(d.textoPonderacion(),
             QStringLiteral("Peso del segundo año para la realización de la proyección: 12 % "));
    QCOMPARE(d.precio(0).minimo, std::optional<double>(2.5));
    QCOMPARE(d.precio(0).probable, std::optional<double>(3.0));
    // A Null column becomes an empty optional, not 0 points, so a year without a maximum can be
    // told from one whose maximum is 0 %.
    QCOMPARE(d.precio(0).maximo, std::optional<double>());
    QVERIFY(d.grupoDisponible());

    // Sliders save what they show; boxes the user left alone keep their
    // stored fraction; a typed box is stored as a fraction.
    d.setCantidad(1, { 1.0, 7.5, 10.0 });
    // setCantidad() counts the years from 0, so index 1 goes to the columns of the second year,
    // such as masprobable_cantidad2 and año2_cantidad_maximo: 7.5 points are stored as 0.075 and
    // 10 points as 0.1.
    QVERIFY(d.GuardarDPS(false));
    const QSqlDatabase db = mundo.dbEmpresa();
    // Nobody moved this slider, yet 0.125 gives way to 0.12, because a slider has whole points.
    QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("porcentaje_ponderacion")).toDouble(),
             0.12);
    QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("porcentaje_variabilidad_respecto_incn"))
                 .toDouble(),
             0.14);
    // The boxes of the first year's price and the third year's quantity were not set, so their
    // columns keep the digits they had. 0.0777 would become 0.08 if boxes were rounded to whole
    // points like sliders.
    QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("año1_precio_minimo")).toDouble(), 0.025);
    QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("año3_cantidad_maximo")).toDouble(),
             0.0777);
    QVERIFY(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("año1_precio_maximo")).isNull());
    QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("masprobable_cantidad2")).toDouble(),
             0.075);
    QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("año2_cantidad_maximo")).toDouble(), 0.1);
    // A typed box does not raise the state to 3, as a moved slider would.
    QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("modificado")).toInt(), 2);
    QCOMPARE(mundo.mensajes().texts(), QStringList());

    // Loaded again, the same points.
    DefinicionDPS otra(mundo.empresa(), &mundo.informes(), mundo.mensajes());
    // A new object has nothing in memory, so these values come from the stored row: 0.075 is 7.5
    // points again, and 0.12 stays 12, with no second loss by rounding.
    QVERIFY(otra.Inicializar(m.idano, QStringLiteral("PYG6"), 2, 1));
    QCOMPARE(otra.cantidad(1).probable, std::optional<double>(7.5));
    QCOMPARE(otra.ponderacion(), 12);
}

// Walks through the codes behind Modificado(): 1 for a line opened unchecked, 2 for one opened as
// projected, 3 once the user checks the line or moves a slider. The stored column differs from the
// object in one case here: state 1 is written as 0.
void TestDefinicionDPS::stateCodeFollowsTheUsersActions()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(prepararRejilla(mundo));
    poner(mundo.dbEmpresa(), m, QStringLiteral("600"), { { QStringLiteral("proyectar"), 0 } });

    // A line stored as not projected opens unchecked with state 1, and is
    // stored with 0.
    DefinicionDPS d(mundo.empresa(), &mundo.informes(), mundo.mensajes());
    QVERIFY(d.Inicializar(m.idano, QStringLiteral("600"), 2, 1));
    QVERIFY(!d.proyectar());
    QCOMPARE(d.Modificado(), qint16(1));
    d.setPrecio(0, { 1.0, 2.0, 3.0 }); // boxes leave the state alone
    QCOMPARE(d.Modificado(), qint16(1));
    QVERIFY(d.GuardarDPS(false));
    QCOMPARE(columna(mundo.dbEmpresa(), m, QStringLiteral("600"), QStringLiteral("modificado")).toInt(), 0);
    QCOMPARE(columna(mundo.dbEmpresa(), m, QStringLiteral("600"), QStringLiteral("proyectar")).toInt(), 0);

    // Checking it gives 3; so does a slider moved by the user.
    d.setProyectar(true);
    QCOMPARE(d.Modificado(), qint16(3));
    QVERIFY(d.GuardarDPS(false));
    QCOMPARE(columna(mundo.dbEmpresa(), m, QStringLiteral("600"), QStringLiteral("modificado")).toInt(), 3);
    // True is stored as -1, so a query for proyectar = 1 would miss this line.
    QCOMPARE(columna(mundo.dbEmpresa(), m, QStringLiteral("600"), QStringLiteral("proyectar")).toInt(), -1);

    // A fresh object on another line is needed here, because the first one already has state 3 and
    // would hide what the slider does to it.
    DefinicionDPS e(mundo.empresa(), &mundo.informes(), mundo.mensajes());
    QVERIFY(e.Inicializar(m.idano, QStringLiteral("601"), 2, 1));
    QCOMPARE(e.Modificado(), qint16(2));
    e.moverVariabilidad(100);
    QCOMPARE(e.Modificado(), qint16(3));
    QVERIFY(!e.cantidadesVisibles());
    e.moverVariabilidad(0);
    QVERIFY(!e.elasticidadHabilitada());
    QVERIFY(e.cantidadesVisibles());
    // A value above the range is cut to 200. The setter takes it even while
    // elasticidadHabilitada() is false, so that flag does not lock the value.
    e.moverElasticidad(250);
    QCOMPARE(e.elasticidad(), 200);
}

// The second column has two uses: it is the number of rows the whole block must get, and the test
// picks the engine's block by it, 2 and 6 for the financial ones and otherwise the operating one.
// The lower-case "pyg13a" also checks that codes match without regard to case.
void TestDefinicionDPS::aModelWithoutRowsKeepsWhatIsTyped_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("filasDelBloque");

    QTest::newRow("operating block") << "PYG6" << 25;
    QTest::newRow("financial income") << "pyg13a" << 2;
    QTest::newRow("financial expenses") << "660" << 6;
}

void TestDefinicionDPS::aModelWithoutRowsKeepsWhatIsTyped()
{
    QFETCH(QString, campo);
    QFETCH(int, filasDelBloque);

    Mundo mundo;
    Modelo m;
    // Must be set before ESTRATEGIA_PREPARAR, which builds the model from m; set later, the
    // definition rows would already be there.
    m.definiciones = false;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(prepararRejilla(mundo));
    const QSqlDatabase db = mundo.dbEmpresa();

    DefinicionDPS d(mundo.empresa(), &mundo.informes(), mundo.mensajes());
    // The result is not tested, because it also reports trouble with the layout, and pyg13a and
    // 660 are not in it. cargada() speaks of the definition alone.
    d.Inicializar(m.idano, campo, 1, 1);
    QVERIFY(d.cargada());
    // Opening one line creates the rows of its whole block, 25 for PYG6, not just the row asked
    // for.
    QCOMPARE(filasDelModelo(db, m), filasDelBloque);
    d.moverPonderacion(30);
    // Index 2 is the third year: the most probable 2 points must come back as 0.02 and the maximum
    // of 4 points as 0.04, while the slider's 30 points become 0.3. The moved slider also sets the
    // state to 3.
    d.setPrecio(2, { -1.0, 2.0, 4.0 });
    QVERIFY(d.GuardarDPS(false));
    // Only the layout may complain (the test layout lacks these codes).
    for (const QString &t : mundo.mensajes().texts())
        QVERIFY2(t.contains(QStringLiteral("rejilla")), qPrintable(t));

    // The engine's loader finds the same row, with what was typed, and
    // makes no other.
    statements::c_Definicion_Proyecciones DPS;
    common::MessageRecorder otro;
    // The lines of the block have to be registered in DPS before CargarDPS() is called to load
    // them.
    if (filasDelBloque == 2)
        statements::registrarIngresosFinancieros(DPS);
    else if (filasDelBloque == 6)
        statements::registrarGastosFinancieros(DPS, otro);
    else
        statements::registrarOperacionesContinuadas(DPS, otro);
    DPS.CargarDPS(m.idano, mundo.empresa(), otro);
    QCOMPARE(otro.texts(), QStringList());
    // An unchanged count means that the engine recognized the rows by their key; a code written
    // differently would have brought a second set.
    QCOMPARE(filasDelModelo(db, m), filasDelBloque);
    const statements::c_Definicion_Proyeccion *encontrada = nullptr;
    // The pointer refers to an element inside DPS, so DPS must not change between this search and
    // the checks below it.
    for (const statements::c_Definicion_Proyeccion &def : DPS) {
        if (def.campo.compare(campo, Qt::CaseInsensitive) == 0)
            encontrada = &def;
    }
    QVERIFY(encontrada);
    QCOMPARE(encontrada->Porcentaje_ponderacion, 0.3f);
    QCOMPARE(encontrada->Evolucion_partida.Año3_Precio_maximo, 0.04f);
    QCOMPARE(encontrada->MasProbable_precio3, 0.02);
    QCOMPARE(encontrada->Modificado, qint16(3));
}

// Both fractions have more digits than a slider can show. In the full layout 0.333 shows as 33 and
// is stored as 0.33, and 1.254 shows as 125 and is stored as 1.25. The short layout, type 2, must
// write back 0.333 and 1.254.
void TestDefinicionDPS::shortLayoutWritesBackWhatItHides_data()
{
    QTest::addColumn<int>("tipoDPS");
    QTest::addColumn<double>("variabilidad");
    QTest::addColumn<double>("elasticidad");

    QTest::newRow("short layout: unchanged") << 2 << 0.333 << 1.254;
    QTest::newRow("full layout: as the sliders show") << 1 << 0.33 << 1.25;
}

void TestDefinicionDPS::shortLayoutWritesBackWhatItHides()
{
    QFETCH(int, tipoDPS);
    QFETCH(double, variabilidad);
    QFETCH(double, elasticidad);

    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(prepararRejilla(mundo));
    poner(mundo.dbEmpresa(), m, QStringLiteral("PYG1"),
          { { QStringLiteral("porcentaje_variabilidad_respecto_incn"), 0.333 },
            { QStringLiteral("porcentaje_elasticidad"), 1.254 } });

    DefinicionDPS d(mundo.empresa(), &mundo.informes(), mundo.mensajes());
    QVERIFY(d.Inicializar(m.idano, QStringLiteral("PYG1"), 2, qint16(tipoDPS)));
    QCOMPARE(d.formaCorta(), tipoDPS == 2);
    QVERIFY(!d.grupoDisponible()); // a Null level
    // This value changes in both layouts. The 0.4 found afterwards proves that the save took
    // place, so unchanged fractions beside it are not the result of a save that did nothing.
    d.moverPonderacion(40);
    QVERIFY(d.GuardarDPS(false));
    const QSqlDatabase db = mundo.dbEmpresa();
    QCOMPARE(columna(db, m, QStringLiteral("PYG1"), QStringLiteral("porcentaje_variabilidad_respecto_incn"))
                 .toDouble(),
             variabilidad);
    QCOMPARE(columna(db, m, QStringLiteral("PYG1"), QStringLiteral("porcentaje_elasticidad")).toDouble(),
             elasticidad);
    QCOMPARE(columna(db, m, QStringLiteral("PYG1"), QStringLiteral("porcentaje_ponderacion")).toDouble(),
             0.4);
}

// The same three codes are expected whichever member the copy starts from, so the run has to be
// followed upwards as well as downwards. The row without a code lies inside the run and does not
// break it.
void TestDefinicionDPS::groupCopyFollowsTheRunOfTheLevel_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("copiar");
    QTest::addColumn<QStringList>("escritas");

    const QStringList grupo { QStringLiteral("PYG6"), QStringLiteral("600"), QStringLiteral("601") };
    QTest::newRow("no copy") << "600" << false << QStringList { QStringLiteral("600") };
    QTest::newRow("from the middle") << "600" << true << grupo;
    QTest::newRow("from the first") << "PYG6" << true << grupo;
    QTest::newRow("from the last") << "601" << true << grupo;
    QTest::newRow("alone past another level") << "602" << true << QStringList { QStringLiteral("602") };
}

void TestDefinicionDPS::groupCopyFollowsTheRunOfTheLevel()
{
    QFETCH(QString, campo);
    QFETCH(bool, copiar);
    QFETCH(QStringList, escritas);

    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    QVERIFY(prepararRejilla(mundo));
    const QSqlDatabase db = mundo.dbEmpresa();

    DefinicionDPS d(mundo.empresa(), &mundo.informes(), mundo.mensajes());
    QVERIFY(d.Inicializar(m.idano, campo, 2, 1));
    QVERIFY(d.grupoDisponible());
    d.moverElasticidad(77);
    QVERIFY(d.GuardarDPS(copiar));
    QCOMPARE(mundo.mensajes().texts(), QStringList());

    // Besides the group, the list holds codes a copy must not reach: 602 past the heading, PYG1
    // without a level, and 60, which is not in the layout but is the beginning of the codes 600,
    // 601 and 602.
    const QStringList todas { QStringLiteral("PYG6"), QStringLiteral("600"),  QStringLiteral("601"),
                              QStringLiteral("602"),  QStringLiteral("PYG1"), QStringLiteral("60") };
    for (const QString &c : todas) {
        const double e = columna(db, m, c, QStringLiteral("porcentaje_elasticidad")).toDouble();
        const int estado = columna(db, m, c, QStringLiteral("modificado")).toInt();
        if (escritas.contains(c)) {
            QCOMPARE(e, 0.77);
            QCOMPARE(estado, 3);
        } else {
            // These are the values of the rows before a save. The 1.0 also shows that the row
            // exists, since a missing one would read as 0.
            QCOMPARE(e, 1.0);
            QCOMPARE(estado, 0);
        }
    }
}

// The values stand in the order minimum, most probable, maximum, and the minimum rules: in { 5, 1,
// 3 } both the 3 and the 1 rise to 5. The last row has its maximum below its minimum too, yet one
// empty box keeps ajustado() from changing it.
void TestDefinicionDPS::rangeOfAYearIsOrdered_data()
{
    QTest::addColumn<Rango>("antes");
    QTest::addColumn<Rango>("despues");

    QTest::newRow("maximum below the minimum") << Rango { 5.0, 1.0, 3.0 } << Rango { 5.0, 5.0, 5.0 };
    QTest::newRow("most probable above the maximum") << Rango { 1.0, 7.0, 3.0 } << Rango { 1.0, 3.0, 3.0 };
    QTest::newRow("most probable below the minimum") << Rango { 1.0, 0.0, 3.0 } << Rango { 1.0, 1.0, 3.0 };
    QTest::newRow("in order") << Rango { -2.0, 1.0, 3.0 } << Rango { -2.0, 1.0, 3.0 };
    QTest::newRow("an empty box leaves the year")
        << Rango { 5.0, std::nullopt, 3.0 } << Rango { 5.0, std::nullopt, 3.0 };
}

// ajustado() is static and works on values alone, so this test needs no Mundo. Comparing field by
// field lets a failure name the value that is wrong.
void TestDefinicionDPS::rangeOfAYearIsOrdered()
{
    QFETCH(Rango, antes);
    QFETCH(Rango, despues);
    const Rango r = DefinicionDPS::ajustado(antes);
    QCOMPARE(r.minimo, despues.minimo);
    QCOMPARE(r.probable, despues.probable);
    QCOMPARE(r.maximo, despues.maximo);
}

// Goes from a missing layout over a missing report database to a missing definition. The first two
// cost the group but not the save; the third blocks the save. The parts share one model and one
// message recorder, hence the clear() at the end of each.
void TestDefinicionDPS::refusals()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    const QSqlDatabase db = mundo.dbEmpresa();
    const QString idano = QString::number(m.idano);

    // No layout table: the definition still loads and saves, without group.
    {
        DefinicionDPS d(mundo.empresa(), &mundo.informes(), mundo.mensajes());
        QVERIFY(!d.Inicializar(m.idano, QStringLiteral("PYG6"), 2, 1));
        QVERIFY(d.cargada());
        QVERIFY(!d.grupoDisponible());
        QCOMPARE(
            mundo.mensajes().texts(),
            QStringList { QStringLiteral("Error en Inicializar: idano:%1. Campo: PYG6:: No existe la tabla "
                                         "karn_griddatos")
                              .arg(idano) });
        d.moverPonderacion(10);
        // A group copy is asked for although no group is known: the line itself is still stored,
        // 10 points as 0.1.
        QVERIFY(d.GuardarDPS(true));
        QCOMPARE(columna(db, m, QStringLiteral("PYG6"), QStringLiteral("porcentaje_ponderacion")).toDouble(),
                 0.1);
        mundo.mensajes().clear();
    }
    // Without the local report database likewise.
    {
        DefinicionDPS d(mundo.empresa(), nullptr, mundo.mensajes());
        QVERIFY(!d.Inicializar(m.idano, QStringLiteral("PYG6"), 2, 1));
        QVERIFY(d.cargada());
        QCOMPARE(mundo.mensajes().texts(),
                 QStringList {
                     QStringLiteral("Error en Inicializar: idano:%1. Campo: PYG6:: No hay base de datos de "
                                    "informes")
                         .arg(idano) });
        QVERIFY(d.GuardarDPS(true));
        mundo.mensajes().clear();
    }
    QVERIFY(prepararRejilla(mundo));

    // A line that no block projects and that has no row: nothing is
    // loaded, so nothing is written over.
    const int filas = filasDelModelo(db, m);
    // NPA3 is in the layout but has no definition row; the second text is in neither. Its quotes
    // have to reach the engine as part of a value: as part of the statement they would make the
    // condition true for other rows.
    for (const QString &campo : { QStringLiteral("NPA3"), QStringLiteral("PYG6' OR '1'='1") }) {
        DefinicionDPS d(mundo.empresa(), &mundo.informes(), mundo.mensajes());
        QVERIFY(!d.Inicializar(m.idano, campo, 2, 1));
        QVERIFY(!d.cargada());
        d.moverPonderacion(99);
        QVERIFY(!d.GuardarDPS(true));
        const QStringList textos = mundo.mensajes().texts();
        // The messages come in a fixed order: first what the layout lacks, if anything, then the
        // missing definition, and last the refusal of the save. The missing definition is
        // therefore looked for at the last place but one.
        QVERIFY(textos.size() >= 2);
        QCOMPARE(textos.last(),
                 QStringLiteral("Error en GuardarDPS: idano:%1. Campo: %2:: La definición de la "
                                "partida no se pudo leer; no se guarda")
                     .arg(idano, campo));
        if (campo.contains(u'\''))
            QCOMPARE(textos.first(),
                     QStringLiteral("Error en Inicializar: idano:%1. Campo: %2:: La partida no está en "
                                    "la rejilla karn_griddatos")
                         .arg(idano, campo));
        QVERIFY2(textos.at(textos.size() - 2)
                     .endsWith(QStringLiteral("La partida no tiene definición de proyección")),
                 qPrintable(textos.join(u'|')));
        mundo.mensajes().clear();
    }
    QCOMPARE(filasDelModelo(db, m), filas);
    // The slider's 99 points would be stored as 0.99. The query is not limited to this model, so a
    // row written under another one would be found as well.
    QCOMPARE(estrategiatest::primerValor(db,
                                         QStringLiteral("SELECT COUNT(*) FROM karn_definicion_proyecciones "
                                                        "WHERE porcentaje_ponderacion = ?"),
                                         { 0.99 })
                 .toInt(),
             0);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
VENNICK_TEST_MAIN(TestDefinicionDPS)
#include "tst_definiciondps.moc"
