// Company records on the engine under test: the filter bar's query (prefixes
// with quotes, wildcards and Spanish letters as plain text, the key matched
// as text), the company with its first model per program (all or nothing),
// and the deletion cascade per program (all or nothing).
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/recordset.h"
#include "data/sqlfailure.h"
#include "workspace/empresasdatos.h"
#include "workspace/tests/empresasfixture.h"

#include <QtTest>

using common::ProgramId;
using data::Recordset;
using empresastest::contar;
using empresastest::contenido;
using empresastest::ejecutar;
using empresastest::primerValor;
using empresastest::unaFila;
using statementstest::Mundo;

// Lets ProgramId travel in a QVariant, which is how the test tables store their columns and QFETCH
// reads them back. It has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// The tables with rows that hang below a company and its models, for all programs together. The
// prefix `mobe_` is more than a name here: eliminacion() uses it to tell which tables the deletion
// for a given program must empty and which it must leave alone.
const QStringList &tablasCascada()
{
    static const QStringList t {
        QStringLiteral("contablebalance"),
        QStringLiteral("contablepyg"),
        QStringLiteral("mod201p4"),
        QStringLiteral("mod201p5"),
        QStringLiteral("dinamico"),
        QStringLiteral("graficos"),
        QStringLiteral("graficosevolucion"),
        QStringLiteral("estructuradecostesvariables"),
        QStringLiteral("contablebpgc"),
        QStringLiteral("modelo"),
        QStringLiteral("mobe_datos"),
        QStringLiteral("mobe_descripciones"),
        QStringLiteral("mobe_otros_gastos"),
        QStringLiteral("mobe_prestamoshipotecarios"),
        QStringLiteral("mobe_presupuesto_activo_fijo"),
        QStringLiteral("mobe_sueldos_y_salarios"),
    };
    return t;
}

QStringList tablasPrograma()
{
    QStringList t { QStringLiteral("contadorclaves"), QStringLiteral("empresas"),
                    QStringLiteral("anomodelo") };
    return t + tablasCascada();
}

// The counter is prepared last because its table must exist by then. Takes over the test database.
bool prepararMundo(Mundo &m, std::unique_ptr<testsupport::TestDatabase> t)
{
    return m.preparar(std::move(t), QStringLiteral("empresas.locon"), tablasPrograma())
        && empresastest::prepararContador(m.db());
}

// The key column of each table of the cascade.
QString claveDe(const QString &tabla)
{
    // The exceptions to the rule at the end, which puts "id" before the table name: `modelo` gives
    // idmodelo and `mobe_datos` gives idmobe_datos.
    if (tabla == QLatin1String("graficos"))
        return QStringLiteral("idgrafico");
    if (tabla == QLatin1String("graficosevolucion"))
        return QStringLiteral("idevolucion");
    if (tabla == QLatin1String("mobe_prestamoshipotecarios"))
        return QStringLiteral("idprestamo");
    return u"id" + tabla;
}

// A company with two models and, in every table of the cascade, one row per
// model (two for the cost structure).
bool empresaConDatos(const QSqlDatabase &db, qint64 empresa)
{
    bool ok = ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                       { empresa, QStringLiteral("Empresa %1").arg(empresa) });
    // One running number for all tables. A company gets 17 rows per model, 34 in all, so company 7
    // uses the keys 701 to 734 and company 8 those from 801 to 834. More than 100 rows per company
    // would run into the keys of the next one.
    qint64 fila = empresa * 100;
    // Company 7 gets the models 71 and 72, company 8 gets 81 and 82. Two models each show that a
    // deletion reaches beyond the first.
    for (const qint64 modelo : { empresa * 10 + 1, empresa * 10 + 2 }) {
        ok = ok
            && ejecutar(
                 db, QStringLiteral("INSERT INTO anomodelo (idano, idempresa, trimestre) VALUES (?, ?, 5)"),
                 { modelo, empresa });
        for (const QString &tabla : tablasCascada()) {
            // Two rows under the same model, so a deletion that removed a single row per model
            // would be noticed. It makes four rows per company, the number eliminacion() expects
            // where the table is left alone.
            const int filas = tabla == QLatin1String("estructuradecostesvariables") ? 2 : 1;
            // The valuation history names its model `idanomodelo`.
            const QString columnaModelo
                = tabla == QLatin1String("modelo") ? QStringLiteral("idanomodelo") : QStringLiteral("idano");
            for (int i = 0; i < filas; ++i)
                ok = ok
                    && ejecutar(db,
                                QStringLiteral("INSERT INTO %1 (%2, idempresa, %3) VALUES (?, ?, ?)")
                                    .arg(tabla, claveDe(tabla), columnaModelo),
                                { ++fila, empresa, modelo });
        }
    }
    return ok;
}

// The table name is put into the text because SQL cannot bind identifiers; the callers pass names
// written in this file. The company is bound.
qint64 filasDe(const QSqlDatabase &db, const QString &tabla, qint64 empresa)
{
    return contar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idempresa = ?").arg(tabla), { empresa });
}

// What a company has in the tables, table by table.
QStringList deEmpresa(const QSqlDatabase &db, qint64 empresa)
{
    QStringList filas;
    for (const QString &tabla : tablasPrograma()) {
        // The counter belongs to no company, so it cannot be filtered by `idempresa`.
        if (tabla == QLatin1String("contadorclaves"))
            continue;
        QSqlQuery q(db);
        // Ordered by the first column, because without an order the engine may return the same
        // rows differently the second time and the snapshots would not match.
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE idempresa = ? ORDER BY 1").arg(tabla));
        q.addBindValue(empresa);
        if (!q.exec())
            return { q.lastError().text() };
        filas << tabla;
        while (q.next()) {
            QStringList valores;
            for (int i = 0; i < q.record().count(); ++i)
                valores << q.value(i).toString();
            filas << valores.join(u'|');
        }
    }
    return filas;
}

// Unlike deEmpresa() this covers the rows of all companies and the key counter, for the case where
// nothing at all may change.
QStringList todo(const QSqlDatabase &db)
{
    QStringList filas;
    for (const QString &tabla : tablasPrograma())
        filas << tabla << contenido(db, tabla);
    return filas;
}

} // namespace

// Each test call opens its own database, so the rows of a table are independent and can be run
// alone. The creation and deletion tests check the stored rows with queries of their own and do
// not rely on the result of the call under test.
class TestEmpresasDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtro_data();
    void filtro();
    void filtroRechazado_data();
    void filtroRechazado();
    void creacion_data();
    void creacion();
    void creacionRechazada_data();
    void creacionRechazada();
    void eliminacion_data();
    void eliminacion();
    void eliminacionFallidaNoBorraNada();
};

// The names in filtro() are chosen in pairs that differ in one respect, so that a wrong match adds
// or loses a name.
void TestEmpresasDatos::filtro_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("nombres"); // in the Spanish order
    // The quote counts as a letter of the prefix, which is why "Obra Nueva SA" is missing, and
    // upper and lower case are treated alike.
    QTest::newRow("quote") << QStringLiteral("nombre") << QStringLiteral("O'B")
                           << QStringList { "o'brady SL", "O'Brien Asesores" };
    // Taken as a wildcard, the percent sign would bring in "500 Reformas SL" as well.
    QTest::newRow("percent sign as text")
        << QStringLiteral("nombre") << QStringLiteral("50%") << QStringList { "50% Rebajas SL" };
    // "Nandu Tech" must stay out, and both cases of the letter must match. SQLite's built-in
    // lower() changes ASCII letters only, so ñ and Ñ do not come together by that alone.
    QTest::newRow("ñ is no n") << QStringLiteral("nombre") << QStringLiteral("ñ")
                               << QStringList { "ñame Foods", "Ñandú Import" };
    // The column name also differs in case from the real one and is still accepted.
    QTest::newRow("capital Ñ, accent kept")
        << QStringLiteral("Nombre") << QStringLiteral("ÑANDÚ") << QStringList { "Ñandú Import" };
    // As a wildcard it would stand for any first character and match all eight names; as text it
    // matches none.
    QTest::newRow("underscore") << QStringLiteral("nombre") << QStringLiteral("_") << QStringList {};
    QTest::newRow("percent") << QStringLiteral("nombre") << QStringLiteral("%") << QStringList {};
    QTest::newRow("blanks around") << QStringLiteral("nombre") << QStringLiteral("  obra ")
                                   << QStringList { "Obra Nueva SA" };
    // Blanks alone are trimmed to nothing and then set no condition. The list also shows the
    // order: digits first, ñ between n and o, and the apostrophe before the letters.
    QTest::newRow("empty cell lists all")
        << QStringLiteral("nombre") << QStringLiteral("   ")
        << QStringList { "50% Rebajas SL", "500 Reformas SL", "Nandu Tech",       "ñame Foods",
                         "Ñandú Import",   "o'brady SL",      "O'Brien Asesores", "Obra Nueva SA" };
    // Nine digits that begin the ten-digit keys 3000000001 and 3000000002. Compared as a number
    // the value would equal no key.
    QTest::newRow("key as text") << QStringLiteral("idempresa") << QStringLiteral("300000000")
                                 << QStringList { "Nandu Tech", "ñame Foods" };
    // The column is allowed as long as its cell is empty; filtroRechazado() has the same column
    // with text.
    QTest::newRow("notes flag without text")
        << QStringLiteral("observacion") << QString()
        << QStringList { "50% Rebajas SL", "500 Reformas SL", "Nandu Tech",       "ñame Foods",
                         "Ñandú Import",   "o'brady SL",      "O'Brien Asesores", "Obra Nueva SA" };
}

void TestEmpresasDatos::filtro()
{
    QFETCH(QString, columna);
    QFETCH(QString, texto);
    QFETCH(QStringList, nombres);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(prepararMundo(m, std::move(t)));
    const QSqlDatabase db = m.db();
    // Inserted in an order that is not the expected one, so the result shows that the sort took
    // place. The last two keys do not fit in 32 bits.
    const QList<QPair<qint64, QString>> empresas {
        { 11, QStringLiteral("O'Brien Asesores") },   { 12, QStringLiteral("o'brady SL") },
        { 13, QStringLiteral("Obra Nueva SA") },      { 14, QStringLiteral("50% Rebajas SL") },
        { 15, QStringLiteral("500 Reformas SL") },    { 16, QStringLiteral("Ñandú Import") },
        { 3000000001, QStringLiteral("ñame Foods") }, { 3000000002, QStringLiteral("Nandu Tech") },
    };
    for (const auto &[clave, nombre] : empresas)
        QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                         { clave, nombre }));

    // The other cell of the bar is empty, as the grid hands it over.
    const QString otra
        = columna == QLatin1String("idempresa") ? QStringLiteral("nombre") : QStringLiteral("idempresa");
    QString error;
    // The result is tested before it is used: on failure there is no query to read and the reason
    // is in `error`.
    const auto consulta
        = workspace::consultaEmpresas(db, { { columna, texto }, { otra, QString() } }, &error);
    QVERIFY2(consulta, qPrintable(error));
    Recordset lista;
    // The values travel beside the SQL text and are bound when it is opened, so a quote or a
    // percent sign in a cell is not part of the statement.
    QVERIFY2(lista.open(db, consulta->sql, consulta->valores), qPrintable(lista.lastErrorText()));
    // The recordset sorts, not the query, so the Spanish order does not depend on the collation of
    // the engine.
    QVERIFY(lista.setSort(QStringLiteral("nombre")));
    QStringList halladas;
    for (lista.moveFirst(); !lista.eof(); lista.moveNext())
        halladas << lista.value(u"nombre").toString();
    QCOMPARE(halladas, nombres);
}

void TestEmpresasDatos::filtroRechazado_data()
{
    QTest::addColumn<QString>("columna");
    QTest::newRow("notes flag with text") << QStringLiteral("observacion");
    // `nif` does exist in the table; it is refused because the filter takes only the columns of
    // the grid.
    QTest::newRow("column outside the grid") << QStringLiteral("nif");
    // Column names cannot be bound like values, so a text that is not one of the known names must
    // give no query at all.
    QTest::newRow("no identifier") << QStringLiteral("nombre) OR (1=1");
}

void TestEmpresasDatos::filtroRechazado()
{
    QFETCH(QString, columna);
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    // No tables have been created in this database: the refusal comes from the column name and
    // needs none.
    QVERIFY(!workspace::consultaEmpresas(t->database(), { { columna, QStringLiteral("a") } }, &error));
    QVERIFY2(error.contains(columna), qPrintable(error));
}

// The boxes hold single days, but the model covers whole years: for merovane and quintara
// 31/12/2020 and 01/01/2025 become 01/01/2020 to 31/12/2025, and `ano` is the first day of the
// starting year.
void TestEmpresasDatos::creacion_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QDate>("desde"); // the wizard's boxes
    QTest::addColumn<QDate>("hasta");
    QTest::addColumn<QString>("nif");
    QTest::addColumn<QDate>("inicio"); // the first model
    QTest::addColumn<QDate>("final");
    QTest::addColumn<QDate>("ano");
    QTest::addColumn<QString>("nifGuardado");
    // The wizard's defaults on 10/06/2026.
    QTest::newRow("merovane") << ProgramId::Merovane << QDate(2020, 12, 31) << QDate(2025, 1, 1)
                              << QStringLiteral("B12345678") << QDate(2020, 1, 1) << QDate(2025, 12, 31)
                              << QDate(2020, 1, 1) << QStringLiteral("B12345678");
    // Here the start is later than the end. The period is the whole of 2025, the year of `hasta`,
    // while `ano` takes 2026 from `desde`. The empty tax number is stored as a fixed text.
    QTest::newRow("halvex") << ProgramId::Halvex << QDate(2026, 12, 31) << QDate(2025, 1, 1) << QString()
                            << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QDate(2026, 1, 1)
                            << QStringLiteral("Sin definir");
    // A tax number of blanks alone counts as empty and gets the same text.
    QTest::newRow("quintara") << ProgramId::Quintara << QDate(2020, 12, 31) << QDate(2025, 1, 1)
                              << QStringLiteral("  ") << QDate(2020, 1, 1) << QDate(2025, 12, 31)
                              << QDate(2020, 1, 1) << QStringLiteral("Sin definir");
}

void TestEmpresasDatos::creacion()
{
    QFETCH(ProgramId, programa);
    QFETCH(QDate, desde);
    QFETCH(QDate, hasta);
    QFETCH(QString, nif);
    QFETCH(QDate, inicio);
    QFETCH(QDate, final);
    QFETCH(QDate, ano);
    QFETCH(QString, nifGuardado);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(prepararMundo(m, std::move(t)));
    const QSqlDatabase db = m.db();

    // Only the fields set below are given; the rest keep the defaults of the type, and the model
    // checks further down rely on them.
    workspace::NuevaEmpresa nueva;
    nueva.nombre = QStringLiteral("Ñandú O'Brien 50%");
    nueva.nif = nif;
    nueva.desde = desde;
    nueva.hasta = hasta;
    nueva.tipoActividad = 1;
    QString error;
    const auto creada = workspace::CrearEmpresaConModelo(programa, m.conexion(), nueva, &error);
    QVERIFY2(creada, qPrintable(error));
    // 64-bit keys above the installation's floor, one for each row.
    QVERIFY(creada->idempresa > data::OConexionBasedatos::SueloClavesInstalacion);
    QVERIFY(creada->idano > data::OConexionBasedatos::SueloClavesInstalacion);
    // Both rows draw from the same counter, so equal keys would mean that one key had been used
    // twice.
    QVERIFY(creada->idano != creada->idempresa);

    // No condition is needed, as the database started without companies; the count after it
    // confirms that this is the only row.
    const QVariantMap empresa = unaFila(db, QStringLiteral("SELECT * FROM empresas"), {});
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM empresas")), 1);
    QCOMPARE(empresa.value(QStringLiteral("idempresa")).toLongLong(), creada->idempresa);
    QCOMPARE(empresa.value(QStringLiteral("nombre")).toString(), nueva.nombre);
    QCOMPARE(empresa.value(QStringLiteral("nif")).toString(), nifGuardado);
    QCOMPARE(empresa.value(QStringLiteral("tipoactividad")).toInt(), 1);
    QCOMPARE(empresa.value(QStringLiteral("observacion")).toInt(), 0);

    const QVariantMap modelo = unaFila(db, QStringLiteral("SELECT * FROM anomodelo"), {});
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo")), 1);
    QCOMPARE(modelo.value(QStringLiteral("idano")).toLongLong(), creada->idano);
    QCOMPARE(modelo.value(QStringLiteral("idempresa")).toLongLong(), creada->idempresa);
    // `nueva` does not set these two, so 2 and 5 are what a creation gives when nothing else is
    // asked for.
    QCOMPARE(modelo.value(QStringLiteral("tipomodelo")).toInt(), 2);
    QCOMPARE(modelo.value(QStringLiteral("trimestre")).toInt(), 5);
    QCOMPARE(modelo.value(QStringLiteral("observacion")).toInt(), 0);
    QCOMPARE(modelo.value(QStringLiteral("validado")).toInt(), 0);
    QCOMPARE(empresastest::comoFecha(modelo.value(QStringLiteral("fechainicio"))), inicio);
    QCOMPARE(empresastest::comoFecha(modelo.value(QStringLiteral("fechafinal"))), final);
    QCOMPARE(empresastest::comoFecha(modelo.value(QStringLiteral("ano"))), ano);

    // Starting values of the valuation. Only Quintara writes them; for the other programs the same
    // columns must stay NULL. The one fraction, 3.75, is exact in binary, so the comparison needs
    // no tolerance.
    const QList<QPair<QString, double>> valoracion {
        { QStringLiteral("metodoponderacion"), 3 },
        { QStringLiteral("g"), 5 },
        { QStringLiteral("t"), 30 },
        { QStringLiteral("kd"), 0 },
        { QStringLiteral("pr_superior"), 15 },
        { QStringLiteral("pr_inferior"), 10 },
        { QStringLiteral("bonos"), 3.75 },
        { QStringLiteral("activoextrafuncional"), 0 },
        { QStringLiteral("objetivo"), 0 },
    };
    for (const auto &[columna, valor] : valoracion) {
        // NULL is tested separately because a null QVariant also converts to 0, and three of the
        // expected values are 0.
        const QVariant v = modelo.value(columna);
        if (programa == ProgramId::Quintara)
            QVERIFY2(!common::isNullValue(v) && v.toDouble() == valor,
                     qPrintable(columna + u'=' + v.toString()));
        else
            QVERIFY2(common::isNullValue(v), qPrintable(columna + u'=' + v.toString()));
    }

    // Keys drawn afterwards do not repeat these.
    const qint64 otra = m.conexion().DameKey();
    // Shows that the creation left the counter past both keys; a repeated key would clash with
    // these rows at the next insert.
    QVERIFY(otra > creada->idano && otra > creada->idempresa);
}

// The first rows are refused for their text, the last two by the engine. `romper` is empty for the
// former, and creacionRechazada() decides by it which checks can be made.
void TestEmpresasDatos::creacionRechazada_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("nif");
    QTest::addColumn<QString>("romper"); // a statement run before
    QTest::addColumn<QString>("descripcion"); // a part of the description
    // One character over the limit. The letter takes two bytes in UTF-8, so the limit is in
    // characters and not in bytes; the message has to name it.
    QTest::newRow("name of 151") << QString(151, u'á') << QString() << QString() << QStringLiteral("150");
    QTest::newRow("nif of 21") << QStringLiteral("Empresa") << QString(21, u'9') << QString()
                               << QStringLiteral("20");
    QTest::newRow("NUL in the name") << QStringLiteral("Emp") + QChar(0) + QStringLiteral("resa") << QString()
                                     << QString() << QStringLiteral("no válidos");
    // Single-line names: a break would become report structure.
    const QString sinSaltos = QStringLiteral("saltos de línea ni caracteres de control");
    QTest::newRow("line break in the name")
        << QStringLiteral("linea1\nlinea2") << QString() << QString() << sinSaltos;
    // Separators other than the newline count as breaks too: the form feed and the Unicode
    // paragraph separator.
    QTest::newRow("page break and paragraph separator in the name")
        << QString(QStringLiteral("a\fpagina") + QChar(0x2029) + u'x') << QString() << QString() << sinSaltos;
    QTest::newRow("tab in the NIF") << QStringLiteral("Empresa") << QStringLiteral("B\t1") << QString()
                                    << sinSaltos;
    // A direction override shows "exe.fdp" as "pdf.exe".
    QTest::newRow("direction override in the name")
        << QString::fromUtf16(u"Informe \u202Eexe.fdp") << QString() << QString() << sinSaltos;
    QTest::newRow("direction isolate in the NIF")
        << QStringLiteral("Empresa") << QString::fromUtf16(u"B\u2066123") << QString() << sinSaltos;
    // The engine's failure as the user reads it: the sentence of its class
    // (the driver's text goes to the log).
    const QString sentencia = data::textoFalloSql(data::FalloSql::Sentencia);
    // With this table gone a company row could still be written on its own, and it must not stay
    // behind without its model.
    QTest::newRow("model insert fails")
        << QStringLiteral("Empresa") << QString() << QStringLiteral("DROP TABLE anomodelo") << sentencia;
    QTest::newRow("company insert fails")
        << QStringLiteral("Empresa") << QString() << QStringLiteral("DROP TABLE empresas") << sentencia;
}

// A refused creation leaves no company and no model.
void TestEmpresasDatos::creacionRechazada()
{
    QFETCH(QString, nombre);
    QFETCH(QString, nif);
    QFETCH(QString, romper);
    QFETCH(QString, descripcion);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(prepararMundo(m, std::move(t)));
    const QSqlDatabase db = m.db();
    // Run after the tables are made, so exactly one of them is missing when the creation begins.
    if (!romper.isEmpty())
        QVERIFY(ejecutar(db, romper));
    // 150 and 20 characters are taken.
    workspace::NuevaEmpresa limite { QString(150, u'ñ'), QString(20, u'X'), 2, 5,
                                     QDate(2020, 1, 1),  QDate(2025, 1, 1), 0 };
    // Differs from `limite` only in the name and the tax number, so a refusal can come from
    // nothing else in the record.
    workspace::NuevaEmpresa nueva { nombre, nif, 2, 5, QDate(2020, 1, 1), QDate(2025, 1, 1), 0 };
    QString error;
    QVERIFY(!workspace::CrearEmpresaConModelo(ProgramId::Quintara, m.conexion(), nueva, &error));
    QVERIFY2(error.contains(descripcion, Qt::CaseInsensitive), qPrintable(error));
    // A dropped table cannot be counted, so each branch looks at the tables that still exist.
    if (romper.isEmpty()) {
        QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM empresas")), 0);
        QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo")), 0);
        // The same database then takes a record at exactly 150 and 20 characters, which fixes the
        // limit from both sides and shows that the refusal left the connection usable.
        QVERIFY2(workspace::CrearEmpresaConModelo(ProgramId::Quintara, m.conexion(), limite, &error),
                 qPrintable(error));
        QCOMPARE(primerValor(db, QStringLiteral("SELECT nombre FROM empresas")).toString(), limite.nombre);
    } else if (romper.contains(QLatin1String("anomodelo"))) {
        QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM empresas")), 0);
    } else {
        QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo")), 0);
    }
}

void TestEmpresasDatos::eliminacion_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::newRow("quintara") << ProgramId::Quintara;
    QTest::newRow("halvex") << ProgramId::Halvex;
    QTest::newRow("merovane") << ProgramId::Merovane;
}

// Two companies with the same structure are filled and only company 7 is deleted. The snapshot of
// company 8 is taken before, so a deletion without its company condition shows as a difference.
void TestEmpresasDatos::eliminacion()
{
    QFETCH(ProgramId, programa);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(prepararMundo(m, std::move(t)));
    const QSqlDatabase db = m.db();
    QVERIFY(empresaConDatos(db, 7));
    QVERIFY(empresaConDatos(db, 8));
    const QStringList antes = deEmpresa(db, 8);

    QString error;
    QVERIFY2(workspace::EliminarDatosEmpresa(programa, m.conexion(), 7, &error), qPrintable(error));
    QCOMPARE(filasDe(db, QStringLiteral("empresas"), 7), 0);
    QCOMPARE(filasDe(db, QStringLiteral("anomodelo"), 7), 0);
    const bool quintara = programa == ProgramId::Quintara;
    for (const QString &tabla : tablasCascada()) {
        const bool mobe = tabla.startsWith(QLatin1String("mobe_"));
        // Quintara empties the tables without the prefix, the other two programs those with it.
        // For Halvex `modelo` gives false != false, so its two rows stay, while `mobe_datos` gives
        // false != true and must be empty.
        const bool borrada = quintara != mobe;
        // What remains in an untouched table is what empresaConDatos() wrote: one row for each of
        // the two models, or two for each in the cost structure.
        const qint64 esperadas = borrada ? 0 : tabla == QLatin1String("estructuradecostesvariables") ? 4 : 2;
        QVERIFY2(filasDe(db, tabla, 7) == esperadas,
                 qPrintable(QStringLiteral("%1: %2").arg(tabla).arg(filasDe(db, tabla, 7))));
    }
    // The other company is as it was.
    QCOMPARE(deEmpresa(db, 8), antes);
    // Guards the comparison above: the snapshot must have held the two models and not been empty
    // both times.
    QCOMPARE(filasDe(db, QStringLiteral("anomodelo"), 8), 2);
}

// With one table of the cascade gone nothing is deleted.
void TestEmpresasDatos::eliminacionFallidaNoBorraNada()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(prepararMundo(m, std::move(t)));
    const QSqlDatabase db = m.db();
    QVERIFY(empresaConDatos(db, 7));
    QVERIFY(empresaConDatos(db, 8));
    // A table that the deletion for Quintara has to empty, so the cascade fails on the way. The
    // drop comes before the snapshot, which therefore shows the same missing table before and
    // after.
    QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE graficos")));
    const QStringList antes = todo(db);
    QString error;
    QVERIFY(!workspace::EliminarDatosEmpresa(ProgramId::Quintara, m.conexion(), 7, &error));
    QCOMPARE(error, data::textoFalloSql(data::FalloSql::Sentencia));
    // Whatever was deleted before the failing statement must be back, for both companies, together
    // with the counter.
    QCOMPARE(todo(db), antes);
}

VENNICK_TEST_MAIN(TestEmpresasDatos)
#include "tst_empresasdatos.moc"
