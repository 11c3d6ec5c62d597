// The model rules on the engine under test: the model list with its filter
// and order, a new model row, the copy of a model with every row of each
// table of its type (all or nothing), and the deletion of a model with its
// evolution-chart rows (all or nothing, statement rows kept).
#include "common/variants.h"
#include "data/recordset.h"
#include "statements/tests/support/statementsfixture.h"
#include "workspace/modelosdatos.h"
#include "workspace/periodomodelo.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using statementstest::ejecutar;
using statementstest::Mundo;

namespace {

// kOtraEmpresa and kOtroModelo own the rows that a query, copy or deletion for kEmpresa and
// kModelo must leave alone.
constexpr qint64 kEmpresa = 7;
constexpr qint64 kOtraEmpresa = 8;
constexpr qint64 kModelo = 201;
constexpr qint64 kOtroModelo = 299;

// Describes a data table just far enough for the helpers to build their SQL from it: which table,
// which key column to number and sort by, and which column gets a recognisable figure.
struct TablaDatos
{
    QString tabla;
    QString clave;
    QString cifra; // a double column filled per row
};

// The order matters to the tests that hand out keys while walking this list, since each table gets
// the next block of 100.
const QList<TablaDatos> &tablasDatos()
{
    static const QList<TablaDatos> t {
        { QStringLiteral("mod201p4"), QStringLiteral("idmod201p4"), QStringLiteral("c101") },
        { QStringLiteral("mod201p5"), QStringLiteral("idmod201p5"), QStringLiteral("c306") },
        { QStringLiteral("contablebalance"), QStringLiteral("idcontablebalance"), QStringLiteral("aa") },
        { QStringLiteral("contablepyg"), QStringLiteral("idcontablepyg"), QStringLiteral("d1") },
        { QStringLiteral("contablebpgc"), QStringLiteral("idcontablebpgc"), QStringLiteral("naai") },
    };
    return t;
}

// Adds the counter, model and chart tables to the five data tables, so a table added to
// tablasDatos() is also created in the test database.
QStringList tablas()
{
    QStringList t { QStringLiteral("contadorclaves"), QStringLiteral("anomodelo"),
                    QStringLiteral("graficosevolucion") };
    for (const TablaDatos &d : tablasDatos())
        t << d.tabla;
    return t;
}

QVariant fecha(int a, int m, int d)
{
    return QDate(a, m, d);
}

// A Null that still carries the QDate type, unlike a plain QVariant(), so the driver is given a
// date type for the empty parameter. It is also the default for both date arguments of
// insertarModelo.
const QVariant kSinFecha { QMetaType(QMetaType::QDate) };

// The parameters take trimestre before ano, while the column list has ano first; the value list
// follows the columns. Keep the columns and the value list in step when adding one. Columns not
// named here keep what the schema gives them.
bool insertarModelo(const QSqlDatabase &db, qint64 idano, qint64 idempresa, int tipo, int trimestre,
                    const QVariant &ano, const QVariant &inicio = kSinFecha,
                    const QVariant &final_ = kSinFecha)
{
    return ejecutar(db,
                    QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                   "fechainicio, fechafinal) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { idano, idempresa, tipo, ano, trimestre, inicio, final_ });
}

// `n` rows of the model in one data table, keys from `primeraClave`, each
// with its own figure and, in the tables that have them, further columns.
bool insertarFilas(const QSqlDatabase &db, const TablaDatos &t, qint64 idano, int n, qint64 primeraClave)
{
    // With n at 0 the loop does not run and the result is true, which the copy test uses for
    // tables without source rows. On a failed insert the function returns at once and the rows
    // inserted before it stay.
    for (int i = 0; i < n; ++i) {
        QString columnas = t.clave + QStringLiteral(", idempresa, idano, ") + t.cifra;
        // The figure depends on both the row and the model: for model 201 the first two rows get
        // 301.25 and 401.5, and for model 299 the first gets 399.25. A copy that took the wrong
        // row would therefore differ in its figure.
        QVariantList valores { primeraClave + i, kEmpresa, idano, 100.25 * (i + 1) + double(idano) };
        if (t.tabla == u"contablebpgc") {
            columnas += QStringLiteral(", ano, proyeccion, idexperimento");
            // The last value starts at 4000000000, above the 2147483647 that a signed 32-bit
            // integer can hold, so a copy that narrowed the column would not compare equal. The
            // sum 2020 + i is formed before the << operators apply.
            valores << 2020 + i << 0 << qint64(4000000000LL + i);
        } else if (t.tabla == u"mod201p4") {
            columnas += QStringLiteral(", idcontablebalance");
            // 55, like the 66 used for page 5, is not the key of a statement row inserted by these
            // tests, whose keys start at 1000. The copy is expected to carry such links over
            // unchanged.
            valores << qint64(55);
        } else if (t.tabla == u"mod201p5") {
            columnas += QStringLiteral(", idcontablepyg");
            valores << qint64(66);
        }
        // One placeholder per value, so the count follows the extra columns by itself: 7 for
        // contablebpgc, 5 for the two page tables and 4 for the rest.
        QStringList marcas;
        for (qsizetype k = 0; k < valores.size(); ++k)
            marcas << QStringLiteral("?");
        if (!ejecutar(db,
                      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(t.tabla, columnas, marcas.join(QStringLiteral(", "))),
                      valores))
            return false;
    }
    return true;
}

// The rows of a table that a query gives, columns by lower-case name.
QList<QVariantMap> filas(const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    // Values are bound by position, so their order must be that of the question marks in the text.
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    QList<QVariantMap> resultado;
    // A query that fails leaves a warning in the test log and gives an empty list, which a caller
    // sees in the same way as a query without rows.
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return resultado;
    }
    while (q.next()) {
        QVariantMap fila;
        // Names are put in lower case because engines may report them in different cases, and the
        // tests look them up in lower case.
        for (int i = 0; i < q.record().count(); ++i)
            fila.insert(q.record().fieldName(i).toLower(), q.value(i));
        resultado << fila;
    }
    return resultado;
}

// The sort by key gives the rows a fixed order, which lets the copy test pair source and copy by
// position.
QList<QVariantMap> filasDelModelo(const QSqlDatabase &db, const TablaDatos &t, qint64 idano)
{
    return filas(db, QStringLiteral("SELECT * FROM %1 WHERE idano = ? ORDER BY %2").arg(t.tabla, t.clave),
                 { idano });
}

// Gives an empty map when there is no such model, which the deletion test uses to tell whether the
// row is still there.
QVariantMap modelo(const QSqlDatabase &db, qint64 idano)
{
    const QList<QVariantMap> f
        = filas(db, QStringLiteral("SELECT * FROM anomodelo WHERE idano = ?"), { idano });
    return f.isEmpty() ? QVariantMap() : f.first();
}

qint64 contar(const QSqlDatabase &db, const QString &tabla)
{
    return datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla)).toLongLong();
}

std::optional<QDate> fechaDe(const QVariantMap &fila, const QString &columna)
{
    return workspace::fechaModelo(fila.value(columna));
}

// `n` rows of the model in each data table, the tables' keys 100 apart.
bool insertarEnTodas(const QSqlDatabase &db, qint64 idano, int n)
{
    // The tables start at 1000, 1100, 1200, 1300 and 1400, so keys stay distinct across tables for
    // up to 100 rows each.
    qint64 clave = 1000;
    for (const TablaDatos &d : tablasDatos()) {
        if (!insertarFilas(db, d, idano, n, clave))
            return false;
        clave += 100;
    }
    return true;
}

} // namespace

// The test database of the engine under test with the model tables, reached
// through the database object of `m`.
#define ABRIR_MUNDO(m)                                                                                       \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Mundo m;                                                                                                 \
    QVERIFY(m.preparar(std::move(t), QStringLiteral("modelos.locon"), tablas()))

// For a test with a matching _data slot, QtTest calls that slot first and then runs the test once
// per data row. Each run opens a database of its own, so the rows of one case are not seen by the
// next.
class TestModelosDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtroYOrden_data();
    void filtroYOrden();
    void creaElRegistro_data();
    void creaElRegistro();
    void duplicaCadaTablaDelTipo_data();
    void duplicaCadaTablaDelTipo();
    void duplicaConFechasNulas();
    void duplicacionFallidaNoDejaNada_data();
    void duplicacionFallidaNoDejaNada();
    void eliminaElModeloYSusGraficos();
    void eliminacionFallidaNoBorraNada();
};

// Years go from newest to oldest, and within a year the trimestre code rises: 106 is from 2025;
// 102, 101 and 103 are from 2024 with codes 0, 1 and 5; 105 and 104 are from 2023 with codes 4 and
// 6. The filters split the same rows by code: 0 to 4, then 5, then 6. The value 3 must give the
// full list.
void TestModelosDatos::filtroYOrden_data()
{
    QTest::addColumn<int>("filtro");
    QTest::addColumn<QList<qint64>>("esperados");
    const QList<qint64> todos { 106, 102, 101, 103, 105, 104 };
    QTest::newRow("Todos") << int(workspace::FiltroModelos::Todos) << todos;
    QTest::newRow("Trimestrales, con el inicial")
        << int(workspace::FiltroModelos::Trimestrales) << QList<qint64> { 102, 101, 105 };
    QTest::newRow("Anuales") << int(workspace::FiltroModelos::Anuales) << QList<qint64> { 106, 103 };
    QTest::newRow("Entre Fechas") << int(workspace::FiltroModelos::EntreFechas) << QList<qint64> { 104 };
    QTest::newRow("otro valor, sin cláusula") << 3 << todos;
}

void TestModelosDatos::filtroYOrden()
{
    QFETCH(int, filtro);
    QFETCH(QList<qint64>, esperados);
    // ABRIR_MUNDO has to be a macro: it declares m in the test's own scope, and a failed QVERIFY
    // inside it returns from the test function itself, which it could not do from a helper.
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    // Same year: ascending code, so code 0 comes before code 1.
    QVERIFY(insertarModelo(db, 101, kEmpresa, 2, 1, fecha(2024, 1, 1)));
    // The keys do not follow the expected order, so a list sorted by key or left as inserted would
    // fail.
    QVERIFY(insertarModelo(db, 102, kEmpresa, 2, 0, fecha(2024, 1, 1)));
    QVERIFY(insertarModelo(db, 103, kEmpresa, 2, 5, fecha(2024, 1, 1)));
    QVERIFY(
        insertarModelo(db, 104, kEmpresa, 2, 6, fecha(2023, 1, 1), fecha(2023, 1, 1), fecha(2023, 6, 30)));
    QVERIFY(insertarModelo(db, 105, kEmpresa, 2, 4, fecha(2023, 1, 1)));
    QVERIFY(insertarModelo(db, 106, kEmpresa, 2, 5, fecha(2025, 1, 1)));
    // The other company's row has a year and a code that fit the first two filters, so only the
    // company condition keeps it out of the list.
    QVERIFY(insertarModelo(db, 107, kOtraEmpresa, 2, 2, fecha(2024, 1, 1)));

    const workspace::ConsultaSql consulta = workspace::consultaModelos(kEmpresa, filtro);
    data::Recordset modelos;
    QVERIFY2(modelos.open(m.conexion().ConexionPersistente(), consulta.sql, consulta.valores),
             qPrintable(modelos.lastError().text()));
    QList<qint64> leidos;
    // moveNext() stands in the loop header, so an empty result ends at once and gives an empty
    // list for the comparison.
    for (; !modelos.eof(); modelos.moveNext())
        leidos << modelos.value(u"idano").toLongLong();
    QCOMPARE(leidos, esperados);
}

// The first case mixes a Null of date type with an untyped one. In the second, ano is the same
// date as the start.
void TestModelosDatos::creaElRegistro_data()
{
    QTest::addColumn<QVariant>("inicio");
    QTest::addColumn<QVariant>("final");
    QTest::addColumn<QVariant>("ano");
    QTest::newRow("fechas nulas") << kSinFecha << QVariant() << fecha(2026, 6, 10);
    QTest::newRow("entre fechas") << fecha(2024, 2, 1) << fecha(2024, 3, 1) << fecha(2024, 2, 1);
}

void TestModelosDatos::creaElRegistro()
{
    QFETCH(QVariant, inicio);
    // The name final is a keyword only in certain positions, so it can name a variable here.
    // QFETCH needs the variable to be named like the data column.
    QFETCH(QVariant, final);
    QFETCH(QVariant, ano);
    ABRIR_MUNDO(m);

    QString error;
    // An empty optional means failure, with the reason in error; on success it holds the key of
    // the new row, which is used to read that row back.
    const std::optional<qint64> idano
        = workspace::CrearRegistroModelo(m.conexion(), kEmpresa, 2, 6, inicio, final, ano, &error);
    QVERIFY2(idano, qPrintable(error));
    QVERIFY(*idano > 0);
    const QVariantMap fila = modelo(m.db(), *idano);
    QCOMPARE(fila.value(QStringLiteral("idempresa")).toLongLong(), kEmpresa);
    QCOMPARE(fila.value(QStringLiteral("tipomodelo")).toInt(), 2);
    QCOMPARE(fila.value(QStringLiteral("trimestre")).toInt(), 6);
    // A new model starts with observacion at 0; the copy test expects -1 there, together with a
    // text in observaciones.
    QCOMPARE(fila.value(QStringLiteral("observacion")).toInt(), 0);
    QCOMPARE(fechaDe(fila, QStringLiteral("fechainicio")), workspace::fechaModelo(inicio));
    QCOMPARE(fechaDe(fila, QStringLiteral("fechafinal")), workspace::fechaModelo(final));
    // Compares whether each side is Null, so a missing start date must be stored as Null and not
    // as some default date.
    QCOMPARE(common::isNullValue(fila.value(QStringLiteral("fechainicio"))), common::isNullValue(inicio));
    QCOMPARE(fechaDe(fila, QStringLiteral("ano")), workspace::fechaModelo(ano));

    // A second model gets a key of its own.
    const auto otro = workspace::CrearRegistroModelo(m.conexion(), kEmpresa, 0, 1, {}, {}, ano, &error);
    QVERIFY(otro && *otro != *idano);
}

// The type decides what is copied: 0 takes the two mod201 pages, 1 the balance and pyg tables, 2
// contablebpgc, and 7 none. Several cases also give rows to a table outside the type, to show that
// it is left alone. In the first case mod201p4 belongs to the type but has no source rows, so it
// is not listed as copied.
void TestModelosDatos::duplicaCadaTablaDelTipo_data()
{
    QTest::addColumn<int>("tipo");
    // Rows of the source model per table; the tables of the type are copied.
    QTest::addColumn<QVariantMap>("filasOrigen");
    QTest::addColumn<QStringList>("copiadas");
    QTest::newRow("201 sin página 4")
        << 0 << QVariantMap { { QStringLiteral("mod201p5"), 1 }, { QStringLiteral("contablebpgc"), 1 } }
        << QStringList { QStringLiteral("mod201p5") };
    QTest::newRow("201 con las dos páginas")
        << 0 << QVariantMap { { QStringLiteral("mod201p4"), 1 }, { QStringLiteral("mod201p5"), 2 } }
        << QStringList { QStringLiteral("mod201p4"), QStringLiteral("mod201p5") };
    QTest::newRow("plan de 1990") << 1
                                  << QVariantMap { { QStringLiteral("contablebalance"), 1 },
                                                   { QStringLiteral("contablepyg"), 1 } }
                                  << QStringList { QStringLiteral("contablebalance"),
                                                   QStringLiteral("contablepyg") };
    QTest::newRow("plan de 2007, dos filas")
        << 2 << QVariantMap { { QStringLiteral("contablebpgc"), 2 }, { QStringLiteral("mod201p4"), 1 } }
        << QStringList { QStringLiteral("contablebpgc") };
    QTest::newRow("tipo sin tablas") << 7 << QVariantMap { { QStringLiteral("contablebpgc"), 1 } }
                                     << QStringList();
}

void TestModelosDatos::duplicaCadaTablaDelTipo()
{
    QFETCH(int, tipo);
    QFETCH(QVariantMap, filasOrigen);
    QFETCH(QStringList, copiadas);
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();

    // The source: its own year, notes and valuation parameters, which the
    // copy does not take.
    QVERIFY(insertarModelo(db, kModelo, kEmpresa, tipo, 6, fecha(2023, 5, 5), fecha(2024, 1, 1),
                           fecha(2024, 12, 31)));
    // Fills the columns that the copy must leave behind; if they were empty in the source, finding
    // them empty in the copy would prove nothing.
    QVERIFY(ejecutar(db,
                     QStringLiteral("UPDATE anomodelo SET metodoponderacion = ?, porcentajeponderacion = ?, "
                                    "objetivo = ?, validado = ?, observaciones = ? WHERE idano = ?"),
                     { 2, 0.5, QStringLiteral("Venta"), -1, QStringLiteral("notas del original"), kModelo }));
    QVERIFY(insertarModelo(db, kOtroModelo, kEmpresa, tipo, 5, fecha(2022, 1, 1)));
    qint64 clave = 1000;
    for (const TablaDatos &d : tablasDatos()) {
        // A table not named in filasOrigen gives 0 rows here, because a missing map entry converts
        // to 0.
        QVERIFY(insertarFilas(db, d, kModelo, filasOrigen.value(d.tabla).toInt(), clave));
        // The other model has one row in each table, with keys 50 above the source's block, so a
        // copy without the condition on the model would bring in too many rows.
        QVERIFY(insertarFilas(db, d, kOtroModelo, 1, clave + 50));
        clave += 100;
    }
    const qint64 modelosAntes = contar(db, QStringLiteral("anomodelo"));

    QString error;
    const std::optional<qint64> nuevo = workspace::DuplicarModelo(m.conexion(), kModelo, &error);
    QVERIFY2(nuevo, qPrintable(error));
    QVERIFY(*nuevo != kModelo && *nuevo != kOtroModelo);
    QCOMPARE(contar(db, QStringLiteral("anomodelo")), modelosAntes + 1);

    const QVariantMap copia = modelo(db, *nuevo);
    QCOMPARE(copia.value(QStringLiteral("idempresa")).toLongLong(), kEmpresa);
    QCOMPARE(copia.value(QStringLiteral("tipomodelo")).toInt(), tipo);
    QCOMPARE(copia.value(QStringLiteral("trimestre")).toInt(), 6);
    QCOMPARE(fechaDe(copia, QStringLiteral("fechainicio")), QDate(2024, 1, 1));
    QCOMPARE(fechaDe(copia, QStringLiteral("fechafinal")), QDate(2024, 12, 31));
    // The copy's ano is the start date, 1 January 2024, and not the source's own ano of 5 May
    // 2023. When the start date is Null, the source's ano is kept, as duplicaConFechasNulas
    // checks.
    QCOMPARE(fechaDe(copia, QStringLiteral("ano")), QDate(2024, 1, 1));
    // The trailing space is part of the expected text.
    QCOMPARE(copia.value(QStringLiteral("observaciones")).toString(), QStringLiteral("Copia de Modelo "));
    QCOMPARE(copia.value(QStringLiteral("observacion")).toInt(), -1);
    for (const char *columna : { "metodoponderacion", "porcentajeponderacion", "objetivo" })
        QVERIFY2(common::isNullValue(copia.value(QLatin1String(columna))), columna);
    // toInt() gives 0 for a Null as well, so this accepts either; what matters is that the
    // source's -1 was not taken over.
    QCOMPARE(copia.value(QStringLiteral("validado")).toInt(), 0);

    for (const TablaDatos &d : tablasDatos()) {
        const QList<QVariantMap> origen = filasDelModelo(db, d, kModelo);
        const QList<QVariantMap> nuevas = filasDelModelo(db, d, *nuevo);
        QCOMPARE(origen.size(), filasOrigen.value(d.tabla).toInt());
        if (!copiadas.contains(d.tabla)) {
            QVERIFY2(nuevas.isEmpty(), qPrintable(d.tabla));
            continue;
        }
        // This check must come before the loop: it returns on a mismatch, so the at(i) calls on
        // both lists stay within range.
        QCOMPARE(nuevas.size(), origen.size());
        // Starts with the source keys and grows with each new one, so a key that repeats a source
        // row or an earlier copy is caught.
        QSet<qint64> claves;
        for (const QVariantMap &f : origen)
            claves.insert(f.value(d.clave).toLongLong());
        for (qsizetype i = 0; i < nuevas.size(); ++i) {
            QVariantMap esperada = origen.at(i);
            QVariantMap leida = nuevas.at(i);
            const qint64 claveNueva = leida.value(d.clave).toLongLong();
            QVERIFY2(claveNueva > 0 && !claves.contains(claveNueva), qPrintable(d.tabla));
            claves.insert(claveNueva);
            QCOMPARE(leida.value(QStringLiteral("idempresa")).toLongLong(), kEmpresa);
            // Every other column as in the source row.
            for (const QString &c : { d.clave, QStringLiteral("idano") }) {
                // The key and the model must differ between source and copy, so they are taken out
                // of both maps. What is left, including links such as 55 and the value above 32
                // bits, has to be equal.
                esperada.remove(c);
                leida.remove(c);
            }
            QCOMPARE(leida, esperada);
        }
    }
}

// Without a start date to take the year from, the copy must keep the source's ano, 20 April 2025,
// and leave both dates Null.
void TestModelosDatos::duplicaConFechasNulas()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(insertarModelo(db, kModelo, kEmpresa, 2, 1, fecha(2025, 4, 20)));

    QString error;
    const std::optional<qint64> nuevo = workspace::DuplicarModelo(m.conexion(), kModelo, &error);
    QVERIFY2(nuevo, qPrintable(error));
    const QVariantMap copia = modelo(db, *nuevo);
    QVERIFY(common::isNullValue(copia.value(QStringLiteral("fechainicio"))));
    QVERIFY(common::isNullValue(copia.value(QStringLiteral("fechafinal"))));
    QCOMPARE(fechaDe(copia, QStringLiteral("ano")), QDate(2025, 4, 20));
    QCOMPARE(copia.value(QStringLiteral("trimestre")).toInt(), 1);
}

void TestModelosDatos::duplicacionFallidaNoDejaNada_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("quitada");
    QTest::addColumn<qint64>("idano");
    QTest::newRow("sin contablebpgc") << 2 << QStringLiteral("contablebpgc") << kModelo;
    // Page 4 is copied before page 5 fails: the copy of page 4 goes too.
    QTest::newRow("sin la página 5") << 0 << QStringLiteral("mod201p5") << kModelo;
    // No table is dropped here; the failure comes from the key, which matches no model. The cast
    // makes the type match the qint64 column, which QtTest requires.
    QTest::newRow("modelo que no existe") << 2 << QString() << qint64(555);
}

void TestModelosDatos::duplicacionFallidaNoDejaNada()
{
    QFETCH(int, tipo);
    QFETCH(QString, quitada);
    QFETCH(qint64, idano);
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(insertarModelo(db, kModelo, kEmpresa, tipo, 5, fecha(2024, 1, 1), fecha(2024, 1, 1),
                           fecha(2024, 12, 31)));
    // Each data table gets a row before the drop, so the copy has something to write before it
    // fails.
    QVERIFY(insertarEnTodas(db, kModelo, 1));
    if (!quitada.isEmpty())
        QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE %1").arg(quitada)));
    QMap<QString, qint64> antes;
    for (const QString &tabla : tablas()) {
        // The dropped table can no longer be counted, and contadorclaves is left out of the
        // comparison.
        if (tabla != quitada && tabla != u"contadorclaves")
            antes.insert(tabla, contar(db, tabla));
    }

    QString error;
    // Negating the optional tests that it is empty, so no key may come back from a failed copy.
    QVERIFY(!workspace::DuplicarModelo(m.conexion(), idano, &error));
    QVERIFY(!error.isEmpty());
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        QVERIFY2(contar(db, it.key()) == it.value(), qPrintable(it.key()));
}

// Two chart rows belong to the deleted model and one to the other. Besides the 0 for this model,
// the total must be 1, which shows that the other model's chart survived.
void TestModelosDatos::eliminaElModeloYSusGraficos()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(insertarModelo(db, kModelo, kEmpresa, 2, 5, fecha(2024, 1, 1)));
    QVERIFY(insertarModelo(db, kOtroModelo, kEmpresa, 2, 5, fecha(2023, 1, 1)));
    const QString grafico
        = QStringLiteral("INSERT INTO graficosevolucion (idevolucion, idempresa, idano) VALUES (?, ?, ?)");
    QVERIFY(ejecutar(db, grafico, { qint64(1), kEmpresa, kModelo }));
    QVERIFY(ejecutar(db, grafico, { qint64(2), kEmpresa, kModelo }));
    QVERIFY(ejecutar(db, grafico, { qint64(3), kEmpresa, kOtroModelo }));
    // Two rows per table, so the check at the end would also notice if just one of them were
    // deleted.
    QVERIFY(insertarEnTodas(db, kModelo, 2));

    QString error;
    QVERIFY2(workspace::EliminarModelo(m.conexion(), kModelo, &error), qPrintable(error));
    QVERIFY(modelo(db, kModelo).isEmpty());
    QVERIFY(!modelo(db, kOtroModelo).isEmpty());
    QCOMPARE(datatest::primerValor(
                 db, QStringLiteral("SELECT COUNT(*) FROM graficosevolucion WHERE idano = ?"), { kModelo })
                 .toLongLong(),
             0);
    QCOMPARE(contar(db, QStringLiteral("graficosevolucion")), 1);
    // The statement rows stay.
    for (const TablaDatos &d : tablasDatos())
        QVERIFY2(filasDelModelo(db, d, kModelo).size() == 2, qPrintable(d.tabla));
}

void TestModelosDatos::eliminacionFallidaNoBorraNada()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(insertarModelo(db, kModelo, kEmpresa, 2, 5, fecha(2024, 1, 1)));
    const QString grafico
        = QStringLiteral("INSERT INTO graficosevolucion (idevolucion, idempresa, idano) VALUES (?, ?, ?)");
    QVERIFY(ejecutar(db, grafico, { qint64(1), kEmpresa, kModelo }));
    QVERIFY(ejecutar(db, grafico, { qint64(2), kEmpresa, kModelo }));
    // The model row cannot be deleted: the chart rows deleted first come back.
    QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE anomodelo")));

    QString error;
    QVERIFY(!workspace::EliminarModelo(m.conexion(), kModelo, &error));
    QVERIFY(!error.isEmpty());
    // Both chart rows must still be there; 0 would mean that their deletion was kept although that
    // of the model failed.
    QCOMPARE(contar(db, QStringLiteral("graficosevolucion")), 2);
}

VENNICK_TEST_MAIN(TestModelosDatos)
#include "tst_modelosdatos.moc"
