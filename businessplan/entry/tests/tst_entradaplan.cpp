// The wizard's data sources over a model on each engine: the opening (the
// new plan row, the default expense lines, the two plan loans, made once),
// the term rules, the step help, the descriptions with their prefill, a
// run of entries stored as the steps store them, and merovane's plan
// content rows read back unchanged.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/otrosgastos.h"
#include "businessplan/entry/tests/support/entradafixture.h"
#include "common/programcontext.h"
#include "data/recordset.h"

#include <QtTest>

using businessplan::EntradaPlan;
using entradatest::MundoEntrada;

namespace {

// Reads one text block of analysis 4 straight from cuerpoanalisis, which the fixture fills from
// plan.filas. The description tests use it as the expected prefill. A block that is not there
// would come out as an empty text, so descriptions() first checks that its two blocks are not
// empty.
QString textoBloque(const QSqlDatabase &db, int epigrafe)
{
    return datatest::primerValor(
               db,
               QStringLiteral("SELECT analisis FROM cuerpoanalisis WHERE idanalisis = ? AND epigrafe = ?"),
               { 4, epigrafe })
        .toString();
}

// The model's rows of a table, as text, in the order given.
QStringList filas(const QSqlDatabase &db, const QString &columnas, const QString &tabla, qint64 idano,
                  const QString &orden)
{
    // Columns, table and order are pasted into the statement because a placeholder can stand for a
    // value but not for an identifier; the model key is a value and is bound.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE idano = ? ORDER BY %3").arg(columnas, tabla, orden));
    q.addBindValue(idano);
    QStringList texto;
    // A failed query comes back as one row holding the engine's message, so the caller's
    // comparison fails and shows the reason.
    if (!q.exec())
        return { q.lastError().text() };
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i) {
            // Engines may hand the same number over as different types, so whatever is neither
            // Null nor text goes through double with 15 digits: 1440 and 1440.0 both give "1440".
            // Null is spelled out, which keeps it apart from 0 and from an empty text.
            const QVariant v = q.value(i);
            if (common::isNullValue(v))
                valores << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QString)
                valores << v.toString();
            else
                valores << QString::number(v.toDouble(), 'g', 15);
        }
        // Fields are joined with '|' so that a test can compare a whole row as one literal or pick
        // a field with section(). A text that itself contains '|' would shift the fields after it.
        texto << valores.join(u'|');
    }
    return texto;
}

} // namespace

// Each test that needs a database prepares its own MundoEntrada, takes a new model, drives an
// EntradaPlan on it and then mostly reads the tables with plain SQL, so that what is checked is
// what was stored and not just what the entry holds in memory. LINEAS_PREPARAR has to stand in the
// test function itself, since the QSKIP and QFAIL inside it return from the function they are
// written in.
class TestEntradaPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot named with _data before the test of the same name and then runs that
    // test once per row; the pair is matched by name alone, so both must be renamed together.
    void opening_data();
    void opening();
    void openingFailsWithItsReason();
    void entryOfTheProgram();
    void aLoanThatCannotBeWrittenIsSaid();
    void openingsAtTheSameMoment();
    void doubledRowsOfAnOlderDatabase();
    void termRules_data();
    void termRules();
    void choosingATermStoresItsDays();
    void stepHelp();
    void plainTextEmptiness_data();
    void plainTextEmptiness();
    void descriptions();
    void entriesStoreTheSameRowsOnEveryEngine();
    void contentRowsReadBackUnchanged();
};

// The rows differ in what the model already holds before the opening. The last two columns are the
// expected numbers of service and tax lines: a line of one kind already there stops the defaults
// of that kind and leaves the other kind to be filled.
void TestEntradaPlan::opening_data()
{
    // The names and types here must match the QFETCH lines of opening(), and the order must match
    // the values streamed into each row.
    QTest::addColumn<qint64>("idempresa");
    QTest::addColumn<bool>("unaLineaDeServicio");
    QTest::addColumn<QStringList>("prestamosPrevios");
    QTest::addColumn<QString>("valorada");
    QTest::addColumn<int>("servicios");
    QTest::addColumn<int>("tributos");
    QTest::newRow("new model") << entradatest::kIdempresa << false << QStringList() << entradatest::kEmpresa
                               << 10 << 4;
    // The company's name is Null in the table, and the plan row is expected to hold an empty text
    // instead.
    QTest::newRow("company without a name")
        << entradatest::kIdempresaSinNombre << false << QStringList() << QString() << 10 << 4;
    // The one line already there keeps the service lines at 1 instead of 10, while the four tax
    // lines are still added.
    QTest::newRow("one service line already")
        << entradatest::kIdempresa << true << QStringList() << entradatest::kEmpresa << 1 << 4;
    // Half of the loan pair exists, so the opening has to add the supplier credit and leave the
    // bank loan alone.
    QTest::newRow("only the bank loan")
        << entradatest::kIdempresa << false << QStringList { QStringLiteral("Prestamos Bancarios") }
        << entradatest::kEmpresa << 10 << 4;
    QTest::newRow("both loans") << entradatest::kIdempresa << false
                                << QStringList { QStringLiteral("Prestamos Bancarios"),
                                                 QStringLiteral("Prestamo a Proveedores") }
                                << entradatest::kEmpresa << 10 << 4;
}

// A model without a plan row gets exactly one with the defaults, its
// missing lines and loans; a second opening adds and changes nothing.
void TestEntradaPlan::opening()
{
    QFETCH(qint64, idempresa);
    QFETCH(bool, unaLineaDeServicio);
    QFETCH(QStringList, prestamosPrevios);
    QFETCH(QString, valorada);
    QFETCH(int, servicios);
    QFETCH(int, tributos);
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    const qint64 idano = m.nuevoModelo();
    QString why;
    // The line is written directly to the table before any entry exists, as if the user had kept a
    // single service expense.
    if (unaLineaDeServicio)
        QVERIFY2(m.lineas().linea(idano, businessplan::TipoServicios, 7,
                                  { { QStringLiteral("importe"), 50.0 } }, &why),
                 qPrintable(why));
    // idprestamo is the table's key, so each loan laid down beforehand takes the next number:
    // 700001, then 700002.
    qint64 clavePrestamo = 700001;
    // The interest of 7 differs from the 5 a new plan loan gets, which shows later whether the
    // opening overwrote a loan that was there.
    for (const QString &nombre : prestamosPrevios)
        QVERIFY2(plantest::insertar(m.db(), QStringLiteral("mobe_prestamoshipotecarios"),
                                    { { QStringLiteral("idprestamo"), clavePrestamo++ },
                                      { QStringLiteral("idempresa"), idempresa },
                                      { QStringLiteral("idano"), idano },
                                      { QStringLiteral("nombre"), nombre },
                                      { QStringLiteral("interesnominal"), 7.0 } },
                                    &why),
                 qPrintable(why));

    auto e = m.entrada();
    // The spy has to be attached before Inicializar, because the signal is emitted during that
    // call and a later spy would count 0.
    QSignalSpy enlazados(e.get(), &EntradaPlan::datosEnlazados);
    QString error;
    QVERIFY2(e->Inicializar(idempresa, idano, &error), qPrintable(error));
    QCOMPARE(m.mensajes().texts(), QStringList());
    QCOMPARE(enlazados.count(), 1);

    QCOMPARE(m.cuenta(QStringLiteral("mobe_datos"), idano), 1);
    const QVariantMap plan
        = datatest::unaFila(m.db(), QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ?"), { idano });
    QVERIFY(plan.value(QStringLiteral("idmobe_datos")).toLongLong() > 0);
    QCOMPARE(plan.value(QStringLiteral("idempresa")).toLongLong(), idempresa);
    // From here on come the defaults of a new plan row that are not 0. The two payment policies
    // hold days, and 1 is the cash term at position 0 of the list.
    QCOMPARE(plan.value(QStringLiteral("porcentaje_umbral_insolvencia")).toDouble(), 10.0);
    QCOMPARE(plan.value(QStringLiteral("autoempleo")).toInt(), 0);
    QCOMPARE(plan.value(QStringLiteral("politica_cobros_pagos_clientes")).toDouble(), 1.0);
    QCOMPARE(plan.value(QStringLiteral("politica_cobros_pagos_proveedores")).toDouble(), 1.0);
    QCOMPARE(plan.value(QStringLiteral("tasa_libre_riesgo")).toDouble(), 3.75);
    QCOMPARE(plan.value(QStringLiteral("min_de_grado_autonomia_exigido")).toDouble(), 39.0);
    QCOMPARE(plan.value(QStringLiteral("empresavaloradora")).toString(), QString());
    // A Null would also turn into an empty string through toString, so the comparison above cannot
    // tell them apart and Null is ruled out separately.
    QVERIFY(!plan.value(QStringLiteral("empresavaloradora")).isNull());
    QCOMPARE(plan.value(QStringLiteral("empresavalorada")).toString(), valorada);
    QVERIFY(!plan.value(QStringLiteral("empresavalorada")).isNull());
    // every other column 0, every text empty, none Null
    for (const QString &c :
         { QStringLiteral("ventas_mensuales"), QStringLiteral("tasa_impositiva"), QStringLiteral("pyga1_1"),
           QStringLiteral("experimentos"), QStringLiteral("teststress"),
           QStringLiteral("total_dotacion_mensual"), QStringLiteral("generales1"), QStringLiteral("mmp") }) {
        QVERIFY2(!plan.value(c).isNull() && plan.value(c).toDouble() == 0.0, qPrintable(c));
        // a number, not an empty text
        QVERIFY2(plan.value(c).typeId() != QMetaType::QString, qPrintable(c));
    }
    QVERIFY(!plan.value(QStringLiteral("descripcioninversion")).isNull());
    QCOMPARE(plan.value(QStringLiteral("descripcioninversion")).toString(), QString());
    // The recordset the entry shows must stand on the very row that was stored.
    QCOMPARE(e->datos().value(u"idmobe_datos"), plan.value(QStringLiteral("idmobe_datos")));

    // the default lines in catalogue order, "Mensual", amounts 0
    QCOMPARE(e->serviciosExteriores().recordCount(), servicios);
    QCOMPARE(e->tributos().recordCount(), tributos);
    // With a service line laid down beforehand the list no longer starts with the ten defaults, so
    // positions and concepts are compared just for the untouched models.
    if (!unaLineaDeServicio) {
        const QStringList lineas
            = filas(m.db(), QStringLiteral("concepto, periodicidad, importe"),
                    QStringLiteral("mobe_otros_gastos"), idano, QStringLiteral("idgasto"));
        QCOMPARE(lineas.size(), servicios + tributos);
        QCOMPARE(lineas.first(), QStringLiteral("Material de Oficina|1|0"));
        // Ordered by idgasto the services come first, so index 10, the number of services, is the
        // first tax line. The "1|0" after the concept is the periodicity and the amount.
        QCOMPARE(lineas.at(servicios), QStringLiteral("Impuesto sobre Actividades Económicas|1|0"));
    }

    // the two loans, the supplier credit first; those there kept as they were
    const QStringList prestamos
        = filas(m.db(),
                QStringLiteral("nombre, fraccionamiento, tipoprestamo, interesvariable, diferencial, "
                               "interesnominal, anosprestamo"),
                QStringLiteral("mobe_prestamoshipotecarios"), idano, QStringLiteral("nombre"));
    // Two loans are expected in each case, whether the opening made none, one or both of them.
    QCOMPARE(prestamos.size(), 2);
    // Both names begin with "Prestamo"; the space that follows in the supplier credit sorts before
    // the "s" of the bank loan.
    QCOMPARE(prestamos.at(0).section(u'|', 0, 0), QStringLiteral("Prestamo a Proveedores"));
    QCOMPARE(prestamos.at(1).section(u'|', 0, 0), QStringLiteral("Prestamos Bancarios"));
    for (int i = 0; i < 2; ++i) {
        const QString nombre = prestamos.at(i).section(u'|', 0, 0);
        // Field 5, counted from 0, is interesnominal. A loan from before still has its 7; a new
        // one has 12 payments in fraccionamiento, 5 as interest and 5 years, with the other three
        // fields 0.
        if (prestamosPrevios.contains(nombre))
            QCOMPARE(prestamos.at(i).section(u'|', 5, 5), QStringLiteral("7"));
        else
            QCOMPARE(prestamos.at(i), nombre + QStringLiteral("|12|0|0|0|5|5"));
    }
    QCOMPARE(e->prestamosHipotecarios().recordCount(), 2);
    // Read without moving first, so this also checks that the opening leaves the loans on their
    // first row.
    QCOMPARE(e->prestamosHipotecarios().value(u"nombre").toString(),
             QStringLiteral("Prestamo a Proveedores"));
    QCOMPARE(e->formasCobroPago().recordCount(), 4);
    QCOMPARE(e->elementosInversion().recordCount(), 11);
    // The fixture wrote these four brackets and one constants record to the report database copy
    // before the entry was made.
    QCOMPARE(e->tablasNomina().tramos.size(), 4);
    QVERIFY(e->tablasNomina().constantes.has_value());

    // a second opening, of the same entry and of a new one, adds nothing
    const QStringList antes = filas(m.db(), QStringLiteral("*"), QStringLiteral("mobe_otros_gastos"), idano,
                                    QStringLiteral("idmobe_otros_gastos"))
        + filas(m.db(), QStringLiteral("*"), QStringLiteral("mobe_prestamoshipotecarios"), idano,
                QStringLiteral("idprestamo"))
        + filas(m.db(), QStringLiteral("*"), QStringLiteral("mobe_datos"), idano,
                QStringLiteral("idmobe_datos"));
    // The snapshot taken before holds all columns of the three tables, keys included, so a row
    // deleted and written again would show as well as one added.
    QVERIFY2(e->Inicializar(idempresa, idano, &error), qPrintable(error));
    QVERIFY2(m.entrada()->Inicializar(idempresa, idano, &error), qPrintable(error));
    const QStringList despues = filas(m.db(), QStringLiteral("*"), QStringLiteral("mobe_otros_gastos"), idano,
                                      QStringLiteral("idmobe_otros_gastos"))
        + filas(m.db(), QStringLiteral("*"), QStringLiteral("mobe_prestamoshipotecarios"), idano,
                QStringLiteral("idprestamo"))
        + filas(m.db(), QStringLiteral("*"), QStringLiteral("mobe_datos"), idano,
                QStringLiteral("idmobe_datos"));
    QCOMPARE(despues, antes);
    // Opening again binds the lists anew and does not append to them: the terms are still 4, not
    // 8.
    QCOMPARE(e->formasCobroPago().recordCount(), 4);
    QCOMPARE(m.mensajes().texts(), QStringList());
}

// A step that fails ends the opening with the engine's reason, the steps
// before it done.
void TestEntradaPlan::openingFailsWithItsReason()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    QString why;
    // The table is dropped before the opening, so the step that needs it fails while the database
    // is otherwise complete.
    QVERIFY2(datatest::ejecutar(m.db(), QStringLiteral("DROP TABLE mobe_presupuesto_activo_fijo"), {}, &why),
             qPrintable(why));
    const qint64 idano = m.nuevoModelo();
    QString error;
    QVERIFY(!m.entrada()->Inicializar(entradatest::kIdempresa, idano, &error));
    QVERIFY(!error.isEmpty());
    // These two counts pin the order of the steps: the plan row is made before the dropped table
    // is needed and stays there after the failure, while the loans come later and are never
    // reached.
    QCOMPARE(m.cuenta(QStringLiteral("mobe_datos"), idano), 1);
    QCOMPARE(m.cuenta(QStringLiteral("mobe_prestamoshipotecarios"), idano), 0);
}

// The program's entry takes the context's databases and message service,
// and is none without a program or report database.
void TestEntradaPlan::entryOfTheProgram()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    // The context is shared by the whole process, so what this test puts into it has to be taken
    // out again at the end.
    common::ProgramContext &contexto = common::ProgramContext::current();
    contexto.Miconexion = nullptr;
    contexto.baseDatosInformes = &m.informes();
    // The report database is set and the program database is not; the check after it turns this
    // round, so each one is shown to be required by itself.
    QVERIFY(!EntradaPlan::delPrograma());
    contexto.Miconexion = &m.programa();
    contexto.baseDatosInformes = nullptr;
    QVERIFY(!EntradaPlan::delPrograma());
    contexto.baseDatosInformes = &m.informes();
    contexto.baseDatosAyuda = &m.ayuda().conexion();
    auto e = EntradaPlan::delPrograma();
    QVERIFY(e);
    // Addresses are compared, not contents: the entry must work on the context's own objects,
    // since a second connection object would not share its state with the rest of the program.
    QCOMPARE(&e->entradas().programa, &m.programa());
    QCOMPARE(&e->entradas().informes, &m.informes());
    QCOMPARE(e->entradas().ayuda, &m.ayuda().conexion());
    // The cast brings the recorder to its base class, as QCOMPARE wants both pointers of one type.
    QCOMPARE(&e->entradas().mensajes, static_cast<common::MessageService *>(&m.mensajes()));
    // The three pointers lead to objects owned by the local fixture, which is destroyed on return;
    // left in place they would dangle for the tests that follow.
    contexto.Miconexion = nullptr;
    contexto.baseDatosInformes = nullptr;
    contexto.baseDatosAyuda = nullptr;
}

// A loan table that cannot take a new plan loan: the warning of
// CrearPrestamo, no row left and the opening refused.
void TestEntradaPlan::aLoanThatCannotBeWrittenIsSaid()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    QString why;
    QVERIFY2(datatest::ejecutar(m.db(), QStringLiteral("DROP TABLE mobe_prestamoshipotecarios"), {}, &why),
             qPrintable(why));
    // The replacement keeps the key, company, model and name but lacks columns a new plan loan
    // fills, such as fraccionamiento and interesnominal, so the table exists and yet the loan
    // cannot be stored.
    QVERIFY2(datatest::ejecutar(m.db(),
                                QStringLiteral("CREATE TABLE mobe_prestamoshipotecarios (idprestamo BIGINT "
                                               "NOT NULL PRIMARY KEY, idempresa BIGINT, idano BIGINT, "
                                               "nombre VARCHAR(150))"),
                                {}, &why),
             qPrintable(why));
    const qint64 idano = m.nuevoModelo();
    QString error;
    QVERIFY(!m.entrada()->Inicializar(entradatest::kIdempresa, idano, &error));
    QVERIFY(!error.isEmpty());
    // The failure is told to the user once, besides the reason handed back through the error
    // argument.
    QCOMPARE(m.mensajes().count(), 1);
    QVERIFY2(m.mensajes().last().text.startsWith(QStringLiteral("Error en CrearPrestamo: ")),
             qPrintable(m.mensajes().last().text));
    // A text longer than the fixed prefix shows that a reason follows it; its wording depends on
    // the engine and is not compared.
    QVERIFY(m.mensajes().last().text.size() > QStringLiteral("Error en CrearPrestamo: ").size());
    QCOMPARE(m.mensajes().last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(m.cuenta(QStringLiteral("mobe_prestamoshipotecarios"), idano), 0);
}

// Workstations opening a new model at the same moment: every opening done,
// one plan row that all of them show, the two loans and one set of lines.
void TestEntradaPlan::openingsAtTheSameMoment()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    const qint64 idano = m.nuevoModelo();
    // The key counter made before, as an installed database has it.
    QVERIFY(m.programa().DameKey() != 0);
    // The probe reads the report file, the company and the model as its arguments 0, 1 and 2 once
    // the connection part has been taken off, so the order here must follow entradaplan_probe.cpp.
    const QStringList a = datatest::argumentosPuesto(m.programa())
        << m.informes().BaseDatos_NombreBaseDatos << QString::number(entradatest::kIdempresa)
        << QString::number(idano);
    QString fallos;
    // Four processes get the same arguments; whatever goes wrong in them is collected in fallos,
    // which is checked before the keys they printed.
    const QStringList mostradas
        = datatest::aLaVez(QStringLiteral(VENNICK_ENTRADAPLAN_PROBE), QList<QStringList>(4, a), &fallos);
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos));
    const QStringList plan = filas(m.db(), QStringLiteral("idmobe_datos"), QStringLiteral("mobe_datos"),
                                   idano, QStringLiteral("idmobe_datos"));
    QCOMPARE(plan.size(), 1);
    // Each probe prints the key as a plain integer, while filas() formats it through a double with
    // 15 digits. The two texts agree as long as the key has no more than 15 digits.
    QCOMPARE(mostradas, QStringList(4, plan.first()));
    QCOMPARE(
        filas(m.db(), QStringLiteral("nombre"), QStringLiteral("mobe_prestamoshipotecarios"), idano,
              QStringLiteral("nombre")),
        (QStringList { QStringLiteral("Prestamo a Proveedores"), QStringLiteral("Prestamos Bancarios") }));
    const QStringList lineas
        = filas(m.db(), QStringLiteral("tipogasto, idgasto"), QStringLiteral("mobe_otros_gastos"), idano,
                QStringLiteral("tipogasto, idgasto"));
    QVERIFY(!lineas.isEmpty());
    // Duplicates collapse in the set, so equal sizes mean that no pair of type and concept was
    // written twice. Two sets of defaults would give 28 rows but 14 pairs.
    QCOMPARE(QSet<QString>(lineas.begin(), lineas.end()).size(), lineas.size());
}

// The table keys refuse a second plan row of a model and a second loan of a
// name; in a database made before them, of two plan rows the entry shows
// the one of the smallest key at every opening, whichever was written last.
void TestEntradaPlan::doubledRowsOfAnOlderDatabase()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    const qint64 idano = m.nuevoModelo();
    QString error;
    QVERIFY2(m.entrada()->Inicializar(entradatest::kIdempresa, idano, &error), qPrintable(error));
    const QString otroPlan = QStringLiteral(
        "INSERT INTO mobe_datos (idmobe_datos, idempresa, idano, ventas1) VALUES (?, ?, ?, ?)");
    // Key 1 is not the key of the existing plan row, so the refusal can come just from the rule of
    // one plan row per model. The loan below works the same way, with a free key and a name
    // already taken.
    QVERIFY(datatest::rechazaClaveRepetida(m.db(), otroPlan, { 1, entradatest::kIdempresa, idano, 1.0 }));
    QVERIFY(datatest::rechazaClaveRepetida(
        m.db(),
        QStringLiteral("INSERT INTO mobe_prestamoshipotecarios (idprestamo, idempresa, idano, nombre) "
                       "VALUES (?, ?, ?, ?)"),
        { 2, entradatest::kIdempresa, idano, QStringLiteral("Prestamos Bancarios") }));

    const qint64 otroModelo = m.nuevoModelo();
    // Without this index the table accepts two plan rows for one model, which is the state of the
    // older databases. A new model is used because the first one already has its plan row.
    QVERIFY(datatest::quitarIndice(m.db(), m.motor(), QStringLiteral("mobe_datos"),
                                   QStringLiteral("mobe_datos_idano_unique")));
    // The larger key first: in the order the rows were written it comes first.
    QVERIFY(datatest::ejecutar(m.db(), otroPlan, { 11, entradatest::kIdempresa, otroModelo, 2.0 }));
    QVERIFY(datatest::ejecutar(m.db(), otroPlan, { 10, entradatest::kIdempresa, otroModelo, 1.0 }));
    for (int apertura = 0; apertura < 3; ++apertura) {
        auto e = m.entrada();
        QVERIFY2(e->Inicializar(entradatest::kIdempresa, otroModelo, &error), qPrintable(error));
        // Key 10 is expected each time although 11 was written first, so the choice must rest on
        // the key and not on the order of storage.
        QCOMPARE(e->datos().value(u"idmobe_datos").toLongLong(), 10);
        // A figure stored moves the row last on some engines.
        e->datos().setValue(u"ventas1", 3.0 + apertura);
        // The three rounds store 3, 4 and 5 in the row that is shown. The final comparison
        // therefore expects 10 with 5, and 11 with its first 2 untouched.
        QVERIFY(e->guardarDatos());
    }
    QCOMPARE(filas(m.db(), QStringLiteral("idmobe_datos, ventas1"), QStringLiteral("mobe_datos"), otroModelo,
                   QStringLiteral("idmobe_datos")),
             (QStringList { QStringLiteral("10|5"), QStringLiteral("11|2") }));
    QCOMPARE(m.mensajes().texts(), QStringList());
}

// The days come in as the types a database value may have. An expected position of -1 means that
// no term is selected.
void TestEntradaPlan::termRules_data()
{
    QTest::addColumn<QVariant>("dias");
    QTest::addColumn<int>("posicion");
    QTest::newRow("cash") << QVariant(1) << 0;
    QTest::newRow("30") << QVariant(30.0) << 1;
    // A number stored as text still counts, so "60" finds the same term as 60.
    QTest::newRow("60 as text") << QVariant(QStringLiteral("60")) << 2;
    QTest::newRow("90") << QVariant(qint64(90)) << 3;
    QTest::newRow("45") << QVariant(45.0) << -1;
    // Cash is stored as 1 day, so 0 is not a term and must not fall back to the first position.
    QTest::newRow("0") << QVariant(0) << -1;
    // Cutting the fraction off would turn 30.5 into 30 and select the wrong term; the match has to
    // be exact.
    QTest::newRow("30.5") << QVariant(30.5) << -1;
    // A typed Null and a variant without any type are different states of QVariant, and both must
    // select nothing.
    QTest::newRow("Null") << QVariant(QMetaType::fromType<double>()) << -1;
    QTest::newRow("Empty") << QVariant() << -1;
    // The terms are matched by their number of days; the label that is shown to the user is not a
    // valid stored value.
    QTest::newRow("text") << QVariant(QStringLiteral("A 30 Días")) << -1;
}

void TestEntradaPlan::termRules()
{
    QFETCH(QVariant, dias);
    QFETCH(int, posicion);
    QCOMPARE(businessplan::posicionFormaCobroPago(dias), posicion);
    // The way back: the position found must lead to the days put in, as 90 gives position 3 and
    // position 3 holds 90. With -1 there is no array element to read.
    if (posicion >= 0)
        QCOMPARE(businessplan::FormasCobroPago[posicion].dias, int(dias.toDouble()));
    // the pairs and their columns
    QCOMPARE(businessplan::listaPareja(0), 1);
    QCOMPARE(businessplan::listaPareja(1), 0);
    QCOMPARE(businessplan::listaPareja(2), 3);
    QCOMPARE(businessplan::listaPareja(3), 2);
    QCOMPARE(businessplan::listaPareja(4), -1);
    // Both lists of a pair share one column, which is why a choice made in one has to show in the
    // other.
    for (int lista : { 0, 1 })
        QCOMPARE(businessplan::columnaFormaCobroPago(lista),
                 QStringLiteral("politica_cobros_pagos_clientes"));
    for (int lista : { 2, 3 })
        QCOMPARE(businessplan::columnaFormaCobroPago(lista),
                 QStringLiteral("politica_cobros_pagos_proveedores"));
    QCOMPARE(businessplan::columnaFormaCobroPago(-1), QString());
}

// "A 90 Días" in list 2 stores 90 in the suppliers' column alone and reads
// back at position 3 in its pair; a stored 45 selects nothing.
void TestEntradaPlan::choosingATermStoresItsDays()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    qint64 idano = 0;
    QString error;
    auto e = m.abierta(&idano, &error);
    QVERIFY2(e, qPrintable(error));
    // The first argument is the list and the second the position in it: list 2 belongs to the
    // suppliers and position 3 is 90 days.
    QVERIFY(e->elegirFormaCobroPago(2, 3));
    // Reads the column from the table itself, so a choice that merely changed the entry's
    // recordset would not pass.
    const auto leido = [&](const char *columna) {
        return datatest::primerValor(
                   m.db(),
                   QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?").arg(QLatin1String(columna)),
                   { idano })
            .toDouble();
    };
    QCOMPARE(leido("politica_cobros_pagos_proveedores"), 90.0);
    QCOMPARE(leido("politica_cobros_pagos_clientes"), 1.0);
    // The partner of list 2 is list 3; it reads the same column, so the choice made in one list is
    // found from the other.
    QCOMPARE(businessplan::posicionFormaCobroPago(e->formaCobroPago(businessplan::listaPareja(2))), 3);
    QCOMPARE(businessplan::posicionFormaCobroPago(e->formaCobroPago(0)), 0);
    // The other list of the clients' pair is used this time, and position 2 stores 60 days.
    QVERIFY(e->elegirFormaCobroPago(1, 2));
    QCOMPARE(leido("politica_cobros_pagos_clientes"), 60.0);
    // Positions run from 0 to 3 and so do the lists. A number beyond either range is refused, and
    // the 60 stored before must survive both attempts.
    QVERIFY(!e->elegirFormaCobroPago(1, 4));
    QVERIFY(!e->elegirFormaCobroPago(5, 0));
    QCOMPARE(leido("politica_cobros_pagos_clientes"), 60.0);

    QString why;
    // Writes a figure that no term offers, behind the back of the open entry.
    QVERIFY2(datatest::ejecutar(m.db(),
                                QStringLiteral("UPDATE mobe_datos SET politica_cobros_pagos_clientes = ? "
                                               "WHERE idano = ?"),
                                { 45.0, idano }, &why),
             qPrintable(why));
    // The entry still holds the row as it was read, so it has to be opened again to see the 45.
    QVERIFY2(e->Inicializar(entradatest::kIdempresa, idano, &error), qPrintable(error));
    // The unknown figure leaves both lists of the clients without a selection, while the suppliers
    // keep their 90 days.
    QCOMPARE(businessplan::posicionFormaCobroPago(e->formaCobroPago(0)), -1);
    QCOMPARE(businessplan::posicionFormaCobroPago(e->formaCobroPago(1)), -1);
    QCOMPARE(businessplan::posicionFormaCobroPago(e->formaCobroPago(3)), 3);
    QCOMPARE(m.mensajes().texts(), QStringList());
}

// The step help of h2008 by its key: none is empty; a second save updates
// the row it made; a help icon's row of the same number stays as it was.
void TestEntradaPlan::stepHelp()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    // The key is "paso" followed by the two numbers without a separator.
    QCOMPARE(EntradaPlan::claveAyuda(1, 2), QStringLiteral("paso12"));
    QCOMPARE(EntradaPlan::claveAyuda(3, 0), QStringLiteral("paso30"));
    QSqlDatabase h = m.ayuda().db();
    QString why;
    // Step rows that came with the installed copy are removed, so the first read really finds
    // nothing and the first save has to insert a row.
    QVERIFY2(datatest::ejecutar(h, QStringLiteral("DELETE FROM ayuda WHERE nombreformulario LIKE ?"),
                                { QStringLiteral("paso%") }, &why),
             qPrintable(why));
    auto e = m.entrada();
    QCOMPARE(e->textoAyuda(3, 0), QString());

    QVERIFY(e->guardarTextoAyuda(1, 2, QStringLiteral("<p>Tributos: «IAE» y tasas</p>")));
    // The number given to the new row is kept, because the icon's row below is laid down under the
    // same one.
    const QVariant clave
        = datatest::primerValor(h, QStringLiteral("SELECT idayuda FROM ayuda WHERE nombreformulario = ?"),
                                { QStringLiteral("paso12") });
    QVERIFY(clave.toLongLong() > 0);
    // a help icon's row under the same number
    QVERIFY2(
        plantest::insertar(h, QStringLiteral("ayuda"),
                           { { QStringLiteral("idayuda"), clave },
                             { QStringLiteral("nombreformulario"), QStringLiteral("IntroducirDatosFRM1_?") },
                             { QStringLiteral("texto"), QStringLiteral("globo") } },
                           &why),
        qPrintable(why));
    // Two rows now share one idayuda and differ in nombreformulario. An update that looked at the
    // number alone would overwrite the icon's text too, so the save has to go by the form name as
    // well.
    QVERIFY(e->guardarTextoAyuda(1, 2, QStringLiteral("<p>segunda</p>")));
    QCOMPARE(datatest::primerValor(h, QStringLiteral("SELECT COUNT(*) FROM ayuda WHERE nombreformulario = ?"),
                                   { QStringLiteral("paso12") })
                 .toInt(),
             1);
    // Reading back gives the second text, so the save changed the row that textoAyuda finds.
    QCOMPARE(e->textoAyuda(1, 2), QStringLiteral("<p>segunda</p>"));
    QCOMPARE(datatest::primerValor(
                 h, QStringLiteral("SELECT texto FROM ayuda WHERE nombreformulario = ? AND idayuda = ?"),
                 { QStringLiteral("IntroducirDatosFRM1_?"), clave })
                 .toString(),
             QStringLiteral("globo"));
    // The neighbouring step has no row of its own and must not pick up the text of step 12.
    QCOMPARE(e->textoAyuda(1, 1), QString());
    // a key made of values, never of SQL
    QCOMPARE(e->textoAyuda(-1, 0), QString());

    // Passing false hands the entry a null help database: reading then gives an empty text and
    // saving reports failure, and neither needs the file.
    auto sinAyuda = m.entrada(false);
    QCOMPARE(sinAyuda->textoAyuda(1, 2), QString());
    QVERIFY(!sinAyuda->guardarTextoAyuda(1, 2, QStringLiteral("x")));
}

// The cases separate markup from what a reader would see. The answer matters because a stored
// description that counts as empty is prefilled again when it is next loaded.
void TestEntradaPlan::plainTextEmptiness_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("vacio");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("blanks") << QStringLiteral(" \n\t ") << true;
    // Both the style rules and the title inside the head contain letters, yet nothing of them is
    // shown in the body, so the document still counts as empty.
    QTest::newRow("Qt's empty document") << QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<html><head><meta name=\"qrichtext\" "
        "content=\"1\" /><style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style>"
        "<title>Título</title></head><body style=\" font-family:'Sans';\">\n<p style=\"-qt-"
        "paragraph-type:empty; margin-top:0px;\"><br /></p></body></html>")
                                         << true;
    // The same blank in three spellings: named entity, numeric entity and the character itself.
    QTest::newRow("non-breaking spaces") << QStringLiteral("<p>&nbsp;&#160;\u00a0</p>") << true;
    QTest::newRow("a comment") << QStringLiteral("<p><!-- nota --></p>") << true;
    QTest::newRow("a word") << QStringLiteral("<p><b>Proyecto</b></p>") << false;
    QTest::newRow("plain text") << QStringLiteral("Proyecto") << false;
    // This entity stands for a visible character, so entities cannot simply be dropped as the
    // blank ones above could.
    QTest::newRow("an entity") << QStringLiteral("<p>&amp;</p>") << false;
    // A picture has no text but is content the user put there; treating it as empty would let the
    // prefill replace it.
    QTest::newRow("a picture") << QStringLiteral("<p><img src=\"logo.png\"/></p>") << false;
    // Skipping the head must stop where the head ends, or the body's text would be lost with it.
    QTest::newRow("text after the head")
        << QStringLiteral("<html><head><style>p{}</style></head><body>x</body></html>") << false;
    // A tag that never closes runs to the end of the text and leaves nothing to show.
    QTest::newRow("unclosed tag") << QStringLiteral("<p") << true;
}

void TestEntradaPlan::plainTextEmptiness()
{
    QFETCH(QString, html);
    QFETCH(bool, vacio);
    QCOMPARE(businessplan::textoPlanoVacio(html), vacio);
}

// A model shown for the first time gets its project row prefilled from
// block (4, 1), the product row from (4, 2); an edit is written by a save or
// by the next bind; an emptied description is prefilled again next time.
void TestEntradaPlan::descriptions()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    qint64 idano = 0;
    QString error;
    auto e = m.abierta(&idano, &error);
    QVERIFY2(e, qPrintable(error));
    const QString proyecto = textoBloque(m.db(), 1);
    const QString producto = textoBloque(m.db(), 2);
    // If both blocks were empty or alike, the comparisons below would pass even with the wrong
    // block loaded.
    QVERIFY(!proyecto.isEmpty() && !producto.isEmpty() && proyecto != producto);
    // Fetches the stored row by model and type. Type 0 is the project and type 1 the product, each
    // one less than the number of the block it is prefilled from.
    const auto guardada = [&](int tipo) {
        return datatest::unaFila(
            m.db(), QStringLiteral("SELECT * FROM mobe_descripciones WHERE idano = ? AND tipo = ?"),
            { idano, tipo });
    };

    // Loading does more than read: the prefilled text is stored at once, so the row exists before
    // the user has typed anything.
    QCOMPARE(e->CargarDescripcion(0), proyecto);
    QCOMPARE(m.cuenta(QStringLiteral("mobe_descripciones"), idano), 1);
    QVariantMap fila = guardada(0);
    QCOMPARE(fila.value(QStringLiteral("descripcion")).toString(), proyecto);
    QCOMPARE(fila.value(QStringLiteral("idempresa")).toLongLong(), entradatest::kIdempresa);
    QVERIFY(fila.value(QStringLiteral("idmobe_descripciones")).toLongLong() > 0);

    QCOMPARE(e->CargarDescripcion(1), producto);
    QCOMPARE(m.cuenta(QStringLiteral("mobe_descripciones"), idano), 2);
    QCOMPARE(guardada(1).value(QStringLiteral("descripcion")).toString(), producto);

    // an edit, written when the other tab binds
    const QString propio = QStringLiteral("<p>Tienda de <b>bicicletas</b> en Logroño, «a medida»</p>");
    // The new text stays with the description that is bound at the moment, type 1 here; nothing
    // has been asked to save it yet.
    e->cambiarDescripcion(propio);
    // Binding type 0 first writes the pending edit of type 1. Without that write, switching tabs
    // would lose what the user typed.
    QCOMPARE(e->CargarDescripcion(0), proyecto);
    QCOMPARE(guardada(1).value(QStringLiteral("descripcion")).toString(), propio);
    QCOMPARE(e->CargarDescripcion(1), propio);

    // emptied and saved: prefilled again next time
    e->cambiarDescripcion(
        QStringLiteral("<html><head><style>p {}</style></head><body><p><br /></p></body></html>"));
    // The save stores the document without visible text as it is; the block's text comes back with
    // the next load and not here.
    QVERIFY(e->guardarDescripcion());
    QVERIFY(businessplan::textoPlanoVacio(guardada(1).value(QStringLiteral("descripcion")).toString()));
    QCOMPARE(e->CargarDescripcion(1), producto);
    // The prefill reuses the existing row of the type, so there are still two rows and not three.
    QCOMPARE(m.cuenta(QStringLiteral("mobe_descripciones"), idano), 2);

    // another entry on the same model finds the rows
    auto otra = m.entrada();
    QVERIFY2(otra->Inicializar(entradatest::kIdempresa, idano, &error), qPrintable(error));
    QCOMPARE(otra->CargarDescripcion(1), producto);
    // No block belongs to type 2, so the answer is empty, and the count below shows that no row
    // was made for it either.
    QCOMPARE(otra->CargarDescripcion(2), QString());
    QCOMPARE(m.cuenta(QStringLiteral("mobe_descripciones"), idano), 2);
    QCOMPARE(m.mensajes().texts(), QStringList());
}

// A run of entries on a fixture model: the rows the steps store, the same
// on every engine.
void TestEntradaPlan::entriesStoreTheSameRowsOnEveryEngine()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    qint64 idano = 0;
    QString error;
    auto e = m.abierta(&idano, &error);
    QVERIFY2(e, qPrintable(error));
    // List 0 belongs to the clients and position 1 is 30 days, the first figure of the plan row
    // compared at the end.
    QVERIFY(e->elegirFormaCobroPago(0, 1));
    // 240 at 21 % every two months on the first service line
    data::Recordset &servicios = e->serviciosExteriores();
    // The calculation works on the row the recordset stands on, so the line has to be made current
    // before its values are set.
    QVERIFY(servicios.moveFirst());
    servicios.setValue(u"importe", 240.0);
    servicios.setValue(u"iva", 21.0);
    servicios.setValue(u"periodicidad", 2);
    // Starts at a value the calculation cannot give here, so an output that is never written does
    // not pass for a result.
    double mensual = -1.0;
    QVERIFY(e->CalculoServiciosExteriores(&mensual));
    // The update comes after the calculation, so the amounts worked out for the line are stored
    // together with those typed in.
    QVERIFY(servicios.update());
    // 240 for two months are 120 a month; the other service lines still hold 0 and add nothing.
    QCOMPARE(mensual, 120.0);
    // 600 a half-year on the second tax line
    data::Recordset &tributos = e->tributos();
    // The first tax line has idgasto 11, so the second one is 12, found at index 11 of the lines
    // compared below.
    QVERIFY(tributos.moveFirst() && tributos.moveNext());
    tributos.setValue(u"importe", 600.0);
    // Periodicity 5 is the half-year: 600 / 6 = 100 a month and 1200 a year.
    tributos.setValue(u"periodicidad", 5);
    QVERIFY(e->Calculotributos());
    QVERIFY(tributos.update());
    // The description has to be loaded before it is changed, since the change goes to whichever
    // type is bound.
    QCOMPARE(e->CargarDescripcion(0), textoBloque(m.db(), 1));
    e->cambiarDescripcion(QStringLiteral("<p>Año 1: 4.000 € al mes</p>"));
    QVERIFY(e->guardarDescripcion());
    QCOMPARE(m.mensajes().texts(), QStringList());

    // The totals of the plan row follow from the two lines: 120 x 12 = 1440 for services, 25.2 of
    // VAT a month, and 100 x 12 = 1200 for taxes.
    QCOMPARE(filas(m.db(),
                   QStringLiteral(
                       "politica_cobros_pagos_clientes, politica_cobros_pagos_proveedores, "
                       "servicios_exteriores_total, total_iva_mensual, tributos_total, empresavalorada"),
                   QStringLiteral("mobe_datos"), idano, QStringLiteral("idmobe_datos")),
             QStringList { QStringLiteral("30|1|1440|25.2|1200|") + entradatest::kEmpresa });
    const QStringList lineas = filas(
        m.db(),
        QStringLiteral("idgasto, tipogasto, periodicidad, importe, iva, cuotaiva, prorrateo_mensual_bi, "
                       "prorrateo_mensual_iva, total_anual_bi, total_con_iva"),
        QStringLiteral("mobe_otros_gastos"), idano, QStringLiteral("idgasto"));
    QCOMPARE(lineas.size(), 14);
    // VAT is 240 x 0.21 = 50.4 for the two months, so 25.2 a month. The year is 1440 without VAT
    // and 1440 x 1.21 = 1742.4 with it.
    QCOMPARE(lineas.at(0), QStringLiteral("1|1|2|240|21|50.4|120|25.2|1440|1742.4"));
    // On a tax line the VAT columns stay 0, and so does the total with VAT, which does not repeat
    // the 1200.
    QCOMPARE(lineas.at(11), QStringLiteral("12|2|5|600|0|0|100|0|1200|0"));
    QCOMPARE(filas(m.db(), QStringLiteral("tipo, descripcion"), QStringLiteral("mobe_descripciones"), idano,
                   QStringLiteral("tipo")),
             QStringList { QStringLiteral("0|<p>Año 1: 4.000 € al mes</p>") });
}

// merovane's plan content rows, loaded as the build and the creation run load
// them, read back as the file gives them on the engine under test.
void TestEntradaPlan::contentRowsReadBackUnchanged()
{
    MundoEntrada m;
    LINEAS_PREPARAR(m);
    QList<data::TablaFilas> tablas;
    QString error;
    // The file is read a second time here to serve as the expected values; the fixture has already
    // loaded the same file into the database.
    QVERIFY2(data::leerFilas(entradatest::contenidoMerovane(QStringLiteral("informe/plan.filas")), &tablas,
                             &error),
             qPrintable(error));
    QCOMPARE(tablas.size(), 2);
    for (const data::TablaFilas &t : std::as_const(tablas)) {
        QStringList columnas;
        for (const data::ColumnaFilas &c : t.columnas)
            columnas << c.nombre;
        // The columns are asked for in the file's order, so index i means the same column in the
        // query, in the record and in the column list.
        QSqlQuery q(m.db());
        // Rows are compared one by one with the file's records, which works as long as the file
        // lists them in ascending order of its first column.
        QVERIFY2(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(columnas.join(QStringLiteral(", ")), t.nombre, columnas.first())),
                 qPrintable(q.lastError().text()));
        for (const data::RegistroFilas &r : t.registros) {
            QVERIFY2(q.next(), qPrintable(t.nombre));
            for (qsizetype i = 0; i < columnas.size(); ++i) {
                const QVariant leido = q.value(int(i));
                const QVariant &escrito = r.valores.at(i);
                // The type the file declares for a column decides how the value is compared,
                // because engines may return different variant types for it.
                switch (t.columnas.at(i).tipo) {
                // A true mark is stored as -1, not 1, on each engine.
                case data::TipoColumnaFilas::Marca:
                    QCOMPARE(leido.toInt(), escrito.toBool() ? -1 : 0);
                    break;
                case data::TipoColumnaFilas::Entero:
                    QCOMPARE(leido.toLongLong(), escrito.toLongLong());
                    break;
                default:
                    // Compared as text, so a Null and an empty text count as equal here. The
                    // message names the table, the line in the content file and the column.
                    QVERIFY2(leido.toString() == escrito.toString(),
                             qPrintable(QStringLiteral("%1, line %2: %3")
                                            .arg(t.nombre)
                                            .arg(r.linea)
                                            .arg(columnas.at(i))));
                }
            }
        }
        // Each record has used up one row, so a row left over would be one that the file does not
        // contain.
        QVERIFY(!q.next());
    }
}

// The moc output is included after this because the class with Q_OBJECT is declared in a source
// file and not in a header; without it the slots would have no meta-object.
VENNICK_TEST_MAIN(TestEntradaPlan)
#include "tst_entradaplan.moc"
