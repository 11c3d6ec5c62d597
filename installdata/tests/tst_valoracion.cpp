// quintara's valuation data as the build leaves it in its local report
// database: the working tables with the columns the valuation writes, the
// critical values of Student's t equal to Boost.Math's, the record-key
// counter that serves the working rows' keys, and the data-check codes of
// the valuation with the help that names the window and the field where the
// datum is corrected.
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "installdata/tests/builtfile.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <boost/math/distributions/students_t.hpp>

#include <cmath>

namespace {

QString reportDatabase()
{
    // Read from the environment at each call. With the variable unset the path begins at
    // /installation, since qEnvironmentVariable then gives an empty string.
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/quintara/v2008.xel");
}

// column -> "type|key" of a table of the built file
QMap<QString, QString> columnsOf(const QSqlDatabase &db, const QString &table)
{
    // Sorted by column name, whatever the order in the table; the caller's comparison counts on
    // that.
    QMap<QString, QString> columns;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    q.addBindValue(table);
    // A failed query only warns: the loop below then finds no rows, and the empty map makes the
    // caller's comparison fail.
    if (!q.exec())
        qWarning("%s: %s", qPrintable(table), qPrintable(q.lastError().text()));
    while (q.next())
        columns[q.value(0).toString()]
            = q.value(1).toString().toLower() + (q.value(2).toInt() > 0 ? QStringLiteral("|key") : QString());
    return columns;
}

// These two names are referred to, not copied, by the table of codes in dataCheckCodes, so they
// must stay objects that outlive it.
const QString kHistoryWindow = QStringLiteral("«Datos Históricos de la Empresa»");
const QString kOptionsWindow = QStringLiteral("«Finalidad y opciones del Informe»");

} // namespace

// The tests share no state: each opens the built file, or a copy of it, for itself, so they can
// run alone or in any order.
class TestValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this with the test of the same name and runs that test once for each row added
    // here.
    void workingTablesHoldTheValuationColumns_data();
    void workingTablesHoldTheValuationColumns();
    void studentTIsBoostsQuantile();
    void keyCounterServesABlock();
    void dataCheckCodes();
};

void TestValoracion::workingTablesHoldTheValuationColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns"); // "name type", "|key" for the key
    // Gives "y double precision" for d("y"), the form in which the test puts name and type
    // together.
    const auto d = [](const char *name) -> QString {
        return QLatin1String(name) + QStringLiteral(" double precision");
    };
    // The order of the columns is free, as the test sorts them. Names and types must be exact,
    // with the type in lower case.
    QTest::newRow("tendencia") << QStringLiteral("tendencia")
                               << QStringList { QStringLiteral("idgrafico bigint|key"),
                                                QStringLiteral("x smallint"),
                                                d("y"),
                                                d("resultado"),
                                                d("yp"),
                                                d("limiteinferior"),
                                                d("limitesuperior") };
    QTest::newRow("montecarlo") << QStringLiteral("montecarlo")
                                << QStringList { QStringLiteral("idmontecarlo bigint|key"),
                                                 QStringLiteral("idexperimento integer"),
                                                 d("valorpronostico"),
                                                 d("ts"),
                                                 QStringLiteral("x smallint"),
                                                 d("limiteinferior"),
                                                 d("limitesuperior"),
                                                 d("flte"),
                                                 d("wacc"),
                                                 d("primariesgo"),
                                                 d("pr_factorcorreccion"),
                                                 d("kd"),
                                                 d("rf"),
                                                 d("t"),
                                                 d("ke"),
                                                 d("valorcontinuacion"),
                                                 d("valorempresa") };
    // The only one of the three tables that must come filled; its contents are checked in
    // studentTIsBoostsQuantile.
    QTest::newRow("tstudent") << QStringLiteral("tstudent")
                              << QStringList { QStringLiteral("gl integer|key"), d("t025") };
}

// The working tables are emptied and refilled by every run; a missing or
// renamed column would stop the valuation in the middle.
void TestValoracion::workingTablesHoldTheValuationColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    BuiltFile built(reportDatabase());
    QVERIFY2(built.ok(), qPrintable(reportDatabase()));
    const QMap<QString, QString> got = columnsOf(built.db(), table);
    QStringList gotList;
    // Joins name and type, as in "idgrafico bigint|key", to match the expected entries.
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        gotList << it.key() + u' ' + it.value();
    // The map is ordered by name alone and this list by the whole text, yet both give the same
    // order: the space after a name sorts before any letter, so "t double precision" comes before
    // "ts double precision" just as "t" comes before "ts".
    columns.sort();
    // Both lists must be equal in full, so an unexpected additional column fails too.
    QCOMPARE(gotList, columns);
    // The other two tables must be delivered empty. The table name is joined to the query because
    // an identifier cannot be bound; it comes from the fixed rows above.
    if (table != QLatin1String("tstudent")) {
        QSqlQuery q(built.db());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
}

// One row for each of 1 to 1000 degrees of freedom, the 0.975 quantile of
// Student's t as Boost.Math gives it; a few values of the printed tables
// guard against the wrong tail.
void TestValoracion::studentTIsBoostsQuantile()
{
    BuiltFile built(reportDatabase());
    QVERIFY2(built.ok(), qPrintable(reportDatabase()));
    QSqlQuery q(built.db());
    QVERIFY2(q.exec(QStringLiteral("SELECT gl, t025 FROM tstudent ORDER BY gl")),
             qPrintable(q.lastError().text()));
    // The next number of degrees of freedom due. Rows are read in ascending order, so a gap or a
    // repeated number shows as a difference from it.
    int expected = 1;
    QStringList faults;
    QMap<int, double> values;
    while (q.next()) {
        const int gl = q.value(0).toInt();
        const double t = q.value(1).toDouble();
        if (gl != expected)
            faults << QStringLiteral("gl %1 where %2 was due").arg(gl).arg(expected);
        // The 0.975 quantile leaves 2.5 % in the upper tail, the t025 of the column. It is worked
        // out for the gl read, so a gap in the numbering does not make the values after it look
        // wrong.
        const double boost = boost::math::quantile(boost::math::students_t_distribution<double>(gl), 0.975);
        // Written as a negated comparison so that a NaN, for which every comparison is false,
        // counts as a fault.
        if (!(std::abs(t - boost) <= 1e-12))
            faults << QStringLiteral("gl %1: %2, Boost %3").arg(gl).arg(t, 0, 'g', 17).arg(boost, 0, 'g', 17);
        values[gl] = t;
        // Continues from the row just read. If 4 were missing, row 5 would be reported once and 6
        // expected next, instead of every later row being a fault.
        expected = gl + 1;
    }
    // At most ten faults are shown, as a wrong formula could produce a thousand.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u'\n')));
    // The last gl read must be 1000. An empty table leaves expected at 1 and fails here with 0,
    // although it has produced no fault above.
    QCOMPARE(expected - 1, 1000);
    const struct
    {
        int gl;
        double t;
    } printed[] = { { 1, 12.706 }, { 3, 3.182 }, { 10, 2.228 }, { 30, 2.042 }, { 1000, 1.962 } };
    // Half a unit of the third decimal, the precision of the printed values. For 10 degrees of
    // freedom 2.2281 passes against 2.228, while the 0.95 quantile, 1.812, does not. A missing gl
    // reads as 0 and fails.
    for (const auto &p : printed)
        QVERIFY2(std::abs(values.value(p.gl) - p.t) < 5e-4, qPrintable(QString::number(p.gl)));
}

// The report database is copied fresh at every start: its counter must be
// there with the installation's floor, so that the first refill of the
// working tables draws its block of keys at once.
void TestValoracion::keyCounterServesABlock()
{
    // Drawing keys writes to the counter, so the test works on a scratch copy and the built file
    // keeps its starting value for the other uses.
    testsupport::ScratchFolders scratch;
    const QString copy = scratch.root() + QStringLiteral("/v2008.xel");
    QVERIFY(QFile::copy(reportDatabase(), copy));
    // QFile::copy carries the permissions over, so a read-only built file would give a copy in
    // which the counter could not be updated.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const QString name = QStringLiteral("copia");
    {
        // The connection and its queries live in this inner block so that they are gone before
        // removeDatabase; Qt warns that the connection is still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        QVERIFY(db.open());
        // The statement comes from the program's own dialect for this connection, so the test runs
        // that SQL and not a version of its own.
        const data::SqlDialect &dialect = data::SqlDialect::forDatabase(db);
        const qint64 floor = data::OConexionBasedatos::SueloClavesInstalacion;
        const qint64 rows = 5;
        QSqlQuery q(db);
        QVERIFY(
            q.prepare(dialect.keyBlockStatement(dialect.quoteIdentifier(QStringLiteral("contadorclaves")))));
        // The values are bound by position: the floor twice, then the number of keys wanted.
        // Changing the order would draw a different block.
        q.addBindValue(floor);
        q.addBindValue(floor);
        q.addBindValue(rows);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        qint64 last = 0;
        // An empty lastKeyQuery means that the statement itself returns the last key, as a result
        // row. Otherwise the key is read by a second query on the same connection.
        if (dialect.lastKeyQuery().isEmpty()) {
            QVERIFY(q.next());
            last = q.value(0).toLongLong();
        } else {
            // With no counter row to update, nothing would be affected, and the query below might
            // read something unrelated.
            QCOMPARE(q.numRowsAffected(), 1);
            QSqlQuery read(db);
            QVERIFY(read.exec(dialect.lastKeyQuery()) && read.next());
            last = read.value(0).toLongLong();
        }
        // A counter that stands at the floor and gives five keys must end at floor + 5. A higher
        // start would also end higher and fail.
        QCOMPARE(last, floor + rows);
        // The statement is finished before the connection closes, so that it does not hold the
        // file open.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The codes of the valuation and of the report text, with the kinds and
// texts the run's findings show; each help tells where the datum is
// corrected.
void TestValoracion::dataCheckCodes()
{
    BuiltFile built(reportDatabase());
    QVERIFY2(built.ok(), qPrintable(reportDatabase()));
    // In code order; `field` is what the help names as the datum to correct
    // (none for the limits, whose help points at the whole period).
    const struct
    {
        qint64 code;
        int kind;
        const char *text;
        // A reference to one of the two window names above, which saves a copy in each entry.
        const QString &window;
        // May be null, as for codes 17 and 18; the check below then asks only for the window and
        // the closing full stop.
        const char *field;
    } codes[] = {
        { 1, -1, "Los fondos propios del último año valorado son negativos.", kHistoryWindow,
          "fondos propios" },
        { 2, 1, "El grado de obsolescencia del inmovilizado supera el 100 % en el año", kHistoryWindow,
          "amortización acumulada" },
        { 3, 1, "Existe inmovilizado intangible sin amortización acumulada en el año", kHistoryWindow,
          "amortización acumulada del inmovilizado intangible" },
        { 4, 1, "Existe inmovilizado material sin amortización acumulada en el año", kHistoryWindow,
          "amortización acumulada del inmovilizado material" },
        { 5, 1, "La media histórica del flujo de caja libre es negativa.", kHistoryWindow,
          "resultado del ejercicio" },
        { 6, -1, "Los préstamos del último año valorado son negativos.", kHistoryWindow,
          "fila de los préstamos" },
        { 7, 1, "La tasa de crecimiento esperada del flujo de caja libre es negativa.", kOptionsWindow,
          "«% de Crecimiento Esperado»" },
        { 8, 1, "Hay préstamos pero no se han indicado intereses en el año", kHistoryWindow, "intereses" },
        { 9, 1, "Hay intereses pero no se han indicado préstamos en el año", kHistoryWindow,
          "saldo de los préstamos" },
        { 10, 1, "Hay inmovilizado pero no se ha indicado la dotación a la amortización en el año",
          kHistoryWindow, "dotación a la amortización" },
        { 11, -1, "Valor cero en los fondos propios o en el resultado neto del año", kHistoryWindow,
          "fondos propios y el resultado del ejercicio" },
        { 13, 1, "No se ha indicado la empresa valoradora.", kOptionsWindow, "«Empresa Valoradora»" },
        { 14, 1, "No se ha indicado la empresa compradora en un informe de compra.", kOptionsWindow,
          "«Empresa Compradora»" },
        { 15, 1, "El tipo impositivo de la valoración es cero.", kOptionsWindow, "«Tasa Impositiva»" },
        { 16, 1, "El coste de la deuda (Kd) de la valoración es cero.", kOptionsWindow,
          "«Interés Medio Ponderado Préstamos»" },
        { 17, -1,
          "El límite inferior de predicción del flujo de caja libre del último año proyectado es cero.",
          kHistoryWindow, nullptr },
        { 18, -1,
          "El límite superior de predicción del flujo de caja libre del último año proyectado es cero.",
          kHistoryWindow, nullptr },
        { 19, 1, "La rentabilidad de los bonos (tipo de interés sin riesgo) es cero.", kOptionsWindow,
          "«% Tasa de Interés Libre de Riesgo»" },
        { 20, 1, "No se han indicado los medios líquidos de la empresa.", kOptionsWindow,
          "«Medios Líquidos»" },
        { 21, -1, "Con fondos propios negativos el valor de la empresa neto de deuda no es representativo.",
          kHistoryWindow, "fila de los fondos propios" },
        { 22, 1, "No se ha indicado el año de inicio de la actividad de la empresa.", kOptionsWindow,
          "«Año Inicio Actividad»" },
        { 23, 1, "No se ha indicado la amortización acumulada del inmovilizado en el año", kHistoryWindow,
          "amortización acumulada del inmovilizado" },
    };
    QSqlQuery q(built.db());
    QVERIFY(q.exec(QStringLiteral("SELECT idtipoerror, tipoerror, descripcion, ayuda FROM tipoerrores "
                                  "ORDER BY idtipoerror")));
    // Declared outside the loop because its final value is the number of rows read. It is a
    // position and not a code: there is no code 12, so code 13 stands at index 11.
    qsizetype i = 0;
    for (; q.next(); ++i) {
        // Guards the indexing below: a row beyond the expected ones fails here with its code,
        // before codes[i] could be read past its end.
        QVERIFY2(i < qsizetype(std::size(codes)), qPrintable(q.value(0).toString()));
        const auto &c = codes[i];
        // Compared first, so a missing or additional code is reported as such and not as a wrong
        // text.
        QCOMPARE(q.value(0).toLongLong(), c.code);
        QCOMPARE(q.value(1).toInt(), c.kind);
        QCOMPARE(q.value(2).toString(), QString::fromUtf8(c.text));
        const QString help = q.value(3).toString();
        // Looks for fragments only, so the help can be reworded as long as it still names the
        // window and the field and ends in a full stop. The null test comes before the conversion
        // of the field.
        QVERIFY2(help.contains(c.window) && (!c.field || help.contains(QString::fromUtf8(c.field)))
                     && help.endsWith(u'.'),
                 qPrintable(QStringLiteral("code %1: %2").arg(c.code).arg(help)));
    }
    // Catches a table that ends early, which the loop alone would accept; an empty one gives 0
    // against 22.
    QCOMPARE(i, qsizetype(std::size(codes)));
}

// As in any .cpp file that defines a Q_OBJECT class, the moc output is included after the class.
VENNICK_TEST_MAIN(TestValoracion)
#include "tst_valoracion.moc"
