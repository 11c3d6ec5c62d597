// Re-keying of a company and its models on the engine under test: the typed
// keys on every row of the company and its models, fresh keys for the tax-form
// and statement rows carried into the pages that point at them, another
// company untouched; codes refused before anything is written; a failing
// step rolls everything back; the tables found through the catalogue are the
// schema's tables that carry the keys, and none keeps an old key.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/reindexacion.h"
#include "data/sqldialect.h"
#include "data/tests/support/reindexacionfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using data::Reindexacion;
using datatest::kEmpresa;
using datatest::kModelo;
using datatest::kOtraEmpresa;
using datatest::kOtroModelo;

namespace {

// The conversion gives 0 for a null or non-numeric value, so a key that was not set shows up as 0
// beside the positive key a check expects.
qint64 entero(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    return datatest::primerValor(db, sql, valores).toLongLong();
}

// The program database's tables in the one description of the tables that
// carry `idempresa`, `idano` or `idanomodelo`, in lower case.
QSet<QString> tablasEsquemaConClaves()
{
    // Columns are gathered for every table in the description, also those outside the program
    // database, because a "like" table may borrow its columns from one of them. The filter on the
    // key columns comes last, once all tables are known.
    QFile f(datatest::sourceFile(QStringLiteral("installdata/schema/esquema.txt")));
    // An unreadable file gives an empty set, which the size check in catalogueFindsTheSchemaTables
    // turns into a failure.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Three captures: the table's name, the space-separated databases it belongs to, and
    // optionally the table whose columns it shares. "table A in programa x like B" gives A,
    // "programa x" and B. The middle group is lazy so that it does not swallow the "like" part.
    static const QRegularExpression cabecera(
        QStringLiteral("^table (\\S+) in ((?:\\s*\\S+)*?)(?: like (\\S+))?$"));
    QMap<QString, QStringList> columnas;
    QMap<QString, QString> como;
    QSet<QString> delPrograma;
    QString actual;
    for (const QString &linea : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString l = linea.trimmed();
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch m = cabecera.match(l);
        if (m.hasMatch()) {
            // Stays current for the column lines that follow, until the next header replaces it.
            actual = m.captured(1).toLower();
            if (m.captured(2).split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("programa")))
                delPrograma.insert(actual);
            if (!m.captured(3).isEmpty())
                como.insert(actual, m.captured(3).toLower());
            continue;
        }
        // The first word of a line under a header is a column name, unless the line describes the
        // primary key, an index or a row.
        const QString primera = l.section(u' ', 0, 0);
        if (!actual.isEmpty() && primera != u"primary" && primera != u"index" && primera != u"row")
            columnas[actual] << primera.toLower();
    }
    QSet<QString> tablas;
    for (const QString &t : delPrograma) {
        // Resolved after the whole file is read, so a table may be "like" one described further
        // down. Only one level is followed: the columns come from the named table's own lines.
        const QStringList c = columnas.value(como.value(t, t));
        if (c.contains(u"idempresa") || c.contains(u"idano") || c.contains(u"idanomodelo"))
            tablas.insert(t);
    }
    return tablas;
}

// The rows of a company in every table of the case that carries its key.
QStringList filasEmpresa(const QSqlDatabase &db, qint64 idempresa)
{
    QStringList filas;
    for (const QString &tabla : datatest::tablasReindexacion()) {
        if (tabla == u"analisis")
            continue;
        QSqlQuery q(db);
        // Ordered by the first column so that two snapshots of the same rows compare equal
        // whatever order the engine would return them in.
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE idempresa = ? ORDER BY 1").arg(tabla));
        q.addBindValue(idempresa);
        // The error text takes the place of the rows, so a failed query breaks the caller's
        // comparison and shows its reason there.
        if (!q.exec())
            return { q.lastError().text() };
        while (q.next()) {
            // The table's name leads each entry, so equal values in two tables stay distinct.
            QStringList valores { tabla };
            for (int i = 0; i < q.record().count(); ++i)
                valores << q.value(i).toString();
            filas << valores.join(u'|');
        }
    }
    return filas;
}

// The codes stay text, as typed, so that refusesCodes can pass ones that are not numbers. The
// callbacks are left unset; a test that watches or breaks the run sets its own.
Reindexacion::Entradas entradasCaso(const QString &empresa, const QString &ano)
{
    Reindexacion::Entradas e;
    e.idEmpresaAntigua = kEmpresa;
    e.modelos = { kModelo };
    e.codigoEmpresa = empresa;
    e.codigoAno = ano;
    return e;
}

} // namespace

// Each run of a test, and so each data row of refusesCodes, builds its own world with
// VENNICK_MUNDO_REINDEXACION; no test depends on rows left by another. Qt Test pairs refusesCodes
// with refusesCodes_data by name.
class TestReindexacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rekeysCompanyAndModel();
    void furtherModelsTakeFreshKeys();
    void companyWithoutModels();
    void refusesCodes_data();
    void refusesCodes();
    void failingStepChangesNothing();
    void catalogueFindsTheSchemaTables();
};

// Runs one company with one model through ejecutar and checks the result by exact key. DameKey
// hands out consecutive numbers, so the key drawn just before the run fixes which ones the run
// must use and in what order.
void TestReindexacion::rekeysCompanyAndModel()
{
    VENNICK_MUNDO_REINDEXACION(m, true);
    const QStringList otraAntes = filasEmpresa(m.db(), kOtraEmpresa);
    // The count makes sure the later comparison works on real rows, not on two empty lists or two
    // equal error texts.
    QCOMPARE(otraAntes.size(), 10);
    const qint64 k0 = m.conexion().DameKey();
    QVERIFY(k0 > 0);

    QList<qint64> mostradas;
    Reindexacion::Entradas e = entradasCaso(QStringLiteral("900"), QStringLiteral("9000"));
    e.claveSiguiente = [&](qint64 clave) {
        mostradas << clave;
    };
    const Reindexacion::Salida s = Reindexacion(m.conexion()).ejecutar(e);
    QVERIFY2(s.resultado == Reindexacion::Resultado::Hecho, qPrintable(s.mensaje));
    QCOMPARE(s.modelos, QList<qint64> { 9000 });
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));

    // k1 is drawn after the model's pass and stays unused.
    const qint64 k1 = k0 + 1, k2 = k0 + 2, k3 = k0 + 3;
    QCOMPARE(mostradas, QList<qint64> { k1 });
    // The run drew exactly three keys: k0 + 1 after the model's pass, k0 + 2 for the page-5 row
    // and k0 + 3 for the statement row. One more or one fewer would shift this value.
    QCOMPARE(m.conexion().DameKey(), k0 + 4);

    const QSqlDatabase db = m.db();
    // Still two companies: the old row was re-keyed, with no new one added beside it.
    QCOMPARE(datatest::contenido(db, QStringLiteral("empresas")).size(), 2);
    QCOMPARE(entero(db, QStringLiteral("SELECT COUNT(*) FROM empresas WHERE idempresa = ?"), { 900 }), 1);
    QCOMPARE(entero(db, QStringLiteral("SELECT idempresa FROM anomodelo WHERE idano = ?"), { 9000 }), 900);
    QCOMPARE(entero(db, QStringLiteral("SELECT idmod201p5 FROM mod201p5 WHERE idempresa = ?"), { 900 }), k2);
    QCOMPARE(entero(db, QStringLiteral("SELECT idcontablepyg FROM contablepyg WHERE idempresa = ?"), { 900 }),
             k3);
    // The page must point at the statement row's new key; keeping the old one would leave it
    // pointing at nothing.
    QCOMPARE(entero(db, QStringLiteral("SELECT idcontablepyg FROM mod201p5 WHERE idmod201p5 = ?"), { k2 }),
             k3);
    // Every row of the model's tables on 9000 and 900, the yearly rows too.
    for (const QString &tabla :
         { QStringLiteral("contablepyg"), QStringLiteral("mod201p5"), QStringLiteral("dinamico"),
           QStringLiteral("graficos"), QStringLiteral("graficosevolucion"),
           QStringLiteral("estructuradecostesvariables"), QStringLiteral("contablebpgc") }) {
        QCOMPARE(
            entero(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idempresa = ? AND idano = ?").arg(tabla),
                   { 900, 9000 }),
            1);
        // OR rather than AND, so a row with only one of its two keys changed is caught as well.
        QCOMPARE(entero(db,
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idempresa = ? OR idano = ?").arg(tabla),
                        { kEmpresa, kModelo }),
                 0);
    }
    // Checked apart from the loop because this table holds the model's key in idanomodelo, not
    // idano, and has two rows for the model.
    QCOMPARE(entero(db, QStringLiteral("SELECT COUNT(*) FROM modelo WHERE idempresa = ? AND idanomodelo = ?"),
                    { 900, 9000 }),
             2);
    // The other company and its rows as they were.
    QCOMPARE(filasEmpresa(db, kOtraEmpresa), otraAntes);
    QCOMPARE(entero(db, QStringLiteral("SELECT idcontablepyg FROM mod201p5 WHERE idmod201p5 = ?"), { 52 }),
             62);
}

// With several models only the first can take the typed code. The test traces which model gets
// which drawn key, and then which keys the page and balance rows get after all models are done.
void TestReindexacion::furtherModelsTakeFreshKeys()
{
    VENNICK_MUNDO_REINDEXACION(m, false);
    const QSqlDatabase db = m.db();
    // Company 5 with three models, each with a balance row and a page-4 row
    // pointing at it, and a page-5 row without a statement row.
    QVERIFY(datatest::ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa) VALUES (?)"), { 5 }));
    for (int i = 0; i < 3; ++i) {
        // Models go in as 73, 72, 71, so the ascending list expected from modelosDeEmpresa cannot
        // come from insertion order. Model 73 gets balance row 473 and page-4 row 373.
        const qint64 modelo = 73 - i;
        QVERIFY(datatest::ejecutar(
            db, QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"), { modelo, 5 }));
        QVERIFY(datatest::ejecutar(
            db,
            QStringLiteral(
                "INSERT INTO contablebalance (idcontablebalance, idempresa, idano) VALUES (?, ?, ?)"),
            { 400 + modelo, 5, modelo }));
        QVERIFY(datatest::ejecutar(db,
                                   QStringLiteral("INSERT INTO mod201p4 (idmod201p4, idempresa, idano, "
                                                  "idcontablebalance) VALUES (?, ?, ?, ?)"),
                                   { 300 + modelo, 5, modelo, 400 + modelo }));
    }
    QVERIFY(datatest::ejecutar(
        db, QStringLiteral("INSERT INTO mod201p5 (idmod201p5, idempresa, idano) VALUES (?, ?, ?)"),
        { 351, 5, 72 }));

    Reindexacion r(m.conexion());
    const std::optional<QList<qint64>> modelos = r.modelosDeEmpresa(5, nullptr);
    // A result without a value fails here too and ends the test, so the dereference further down
    // always has a list.
    QCOMPARE(modelos, (QList<qint64> { 71, 72, 73 }));
    const qint64 k0 = m.conexion().DameKey();
    Reindexacion::Entradas e;
    e.idEmpresaAntigua = 5;
    e.modelos = *modelos;
    // The blanks around the code check that it is trimmed before it is read as a number.
    e.codigoEmpresa = QStringLiteral(" 600 ");
    e.codigoAno = QStringLiteral("6000");
    QList<qint64> mostradas;
    e.claveSiguiente = [&](qint64 clave) {
        mostradas << clave;
    };
    const Reindexacion::Salida s = r.ejecutar(e);
    QVERIFY2(s.resultado == Reindexacion::Resultado::Hecho, qPrintable(s.mensaje));
    // The typed code on the first model, the keys drawn after each pass on
    // the others; the last one stays unused.
    QCOMPARE(mostradas, (QList<qint64> { k0 + 1, k0 + 2, k0 + 3 }));
    // In the order of the models given: 71 becomes 6000, 72 becomes k0 + 1 and 73 becomes k0 + 2.
    QCOMPARE(s.modelos, (QList<qint64> { 6000, k0 + 1, k0 + 2 }));
    QCOMPARE(datatest::contenido(db, QStringLiteral("anomodelo")).size(), 3);
    // Fresh keys in key order, table by table: page 4, page 5, then the
    // balance rows, whose new keys the page-4 rows carry.
    const QList<qint64> nuevos { 6000, k0 + 1, k0 + 2 };
    for (int i = 0; i < 3; ++i) {
        const qint64 modelo = nuevos.at(i);
        QCOMPARE(entero(db, QStringLiteral("SELECT idempresa FROM anomodelo WHERE idano = ?"), { modelo }),
                 600);
        // The three page-4 rows come first: 371, 372 and 373 become k0 + 4, k0 + 5 and k0 + 6.
        QCOMPARE(entero(db,
                        QStringLiteral("SELECT idmod201p4 FROM mod201p4 WHERE idano = ? AND idempresa = ?"),
                        { modelo, 600 }),
                 k0 + 4 + i);
        const qint64 balance = entero(
            db,
            QStringLiteral("SELECT idcontablebalance FROM contablebalance WHERE idano = ? AND idempresa = ?"),
            { modelo, 600 });
        // The balance rows start at k0 + 8, since the single page-5 row takes k0 + 7 in between:
        // 471, 472 and 473 become k0 + 8, k0 + 9 and k0 + 10.
        QCOMPARE(balance, k0 + 8 + i);
        QCOMPARE(
            entero(db, QStringLiteral("SELECT idcontablebalance FROM mod201p4 WHERE idano = ?"), { modelo }),
            balance);
    }
    // Row 351 belonged to model 72, so it is found under that model's new key.
    QCOMPARE(entero(db, QStringLiteral("SELECT idmod201p5 FROM mod201p5 WHERE idano = ?"), { k0 + 1 }),
             k0 + 7);
}

void TestReindexacion::companyWithoutModels()
{
    VENNICK_MUNDO_REINDEXACION(m, true);
    // Nothing told of model 70: the company-wide columns take the new key,
    // no model key changes.
    Reindexacion::Entradas e = entradasCaso(QStringLiteral("900"), QStringLiteral("9000"));
    // The model code stays filled in but has no model to go to, and the run must still succeed.
    e.modelos.clear();
    const Reindexacion::Salida s = Reindexacion(m.conexion()).ejecutar(e);
    QVERIFY2(s.resultado == Reindexacion::Resultado::Hecho, qPrintable(s.mensaje));
    const QSqlDatabase db = m.db();
    for (const QString &tabla : { QStringLiteral("anomodelo"), QStringLiteral("dinamico"),
                                  QStringLiteral("graficos"), QStringLiteral("modelo") })
        QVERIFY2(entero(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idempresa = ?").arg(tabla), { 900 })
                     > 0,
                 qPrintable(tabla));
    QCOMPARE(entero(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo WHERE idano = ?"), { kModelo }), 1);
    // The statement rows keep the old company: they follow their model.
    QCOMPARE(entero(db, QStringLiteral("SELECT idempresa FROM contablepyg WHERE idano = ?"), { kModelo }),
             kEmpresa);
}

// Each row spoils one code and keeps the other valid, so the expected message can only come from
// the check under test. Malformed codes share the class's fixed texts; codes in use get a message
// that names the code.
void TestReindexacion::refusesCodes_data()
{
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("mensaje");
    const QString empresa = Reindexacion::TextoCodigoEmpresa.toString();
    const QString ano = Reindexacion::TextoCodigoAno.toString();
    QTest::newRow("company not a number") << "9a"
                                          << "9000" << empresa;
    QTest::newRow("company zero") << "0"
                                  << "9000" << empresa;
    QTest::newRow("company negative") << "-3"
                                      << "9000" << empresa;
    QTest::newRow("company empty") << ""
                                   << "9000" << empresa;
    // 2^63, one more than the largest qint64, 9223372036854775807.
    QTest::newRow("company beyond 64 bits") << "9223372036854775808"
                                            << "9000" << empresa;
    QTest::newRow("model not a number") << "900"
                                        << "9a" << ano;
    QTest::newRow("model zero") << "900"
                                << "0" << ano;
    QTest::newRow("model negative") << "900"
                                    << "-3" << ano;
    QTest::newRow("company in use") << "8"
                                    << "9000"
                                    << "Ya existe una empresa con el código 8.";
    QTest::newRow("model in use") << "900"
                                  << "80"
                                  << "Ya existe un modelo con el código 80.";
}

// A refusal has to come before any write and before any key is drawn, so both the tables and the
// key counter are compared.
void TestReindexacion::refusesCodes()
{
    QFETCH(QString, empresa);
    QFETCH(QString, ano);
    QFETCH(QString, mensaje);
    VENNICK_MUNDO_REINDEXACION(m, true);
    const QMap<QString, QStringList> antes = m.foto();
    const qint64 k0 = m.conexion().DameKey();
    const Reindexacion::Salida s = Reindexacion(m.conexion()).ejecutar(entradasCaso(empresa, ano));
    // Neither success nor a failure halfway counts as a refusal; which refusal it was is told by
    // the message below.
    QVERIFY(s.resultado != Reindexacion::Resultado::Hecho && s.resultado != Reindexacion::Resultado::Fallo);
    QCOMPARE(s.mensaje, mensaje);
    QCOMPARE(m.foto(), antes);
    // The next number after k0, so the refused run used up no key.
    QCOMPARE(m.conexion().DameKey(), k0 + 1);
}

// Breaks the run at its fourth step, when the company, model and page-4 steps have already been
// entered, so that there is work to undo.
void TestReindexacion::failingStepChangesNothing()
{
    VENNICK_MUNDO_REINDEXACION(m, true);
    const QMap<QString, QStringList> antes = m.foto();
    Reindexacion::Entradas e = entradasCaso(QStringLiteral("900"), QStringLiteral("9000"));
    QList<Reindexacion::Paso> pasos;
    // Asked at each step: an empty string lets the run go on, any other text makes that step fail
    // with it.
    e.fallarEn = [&](Reindexacion::Paso paso) {
        pasos << paso;
        return paso == Reindexacion::Paso::ClavesMod201p5 ? QStringLiteral("fallo de prueba") : QString();
    };
    const Reindexacion::Salida s = Reindexacion(m.conexion()).ejecutar(e);
    QCOMPARE(s.resultado, Reindexacion::Resultado::Fallo);
    QCOMPARE(s.mensaje, QStringLiteral("Error en Reindexar: fallo de prueba"));
    // The list ends at the failing step: no later step was started.
    QCOMPARE(pasos,
             (QList<Reindexacion::Paso> { Reindexacion::Paso::Empresa, Reindexacion::Paso::Modelos,
                                          Reindexacion::Paso::ClavesMod201p4,
                                          Reindexacion::Paso::ClavesMod201p5 }));
    QCOMPARE(m.foto(), antes);
    // The database object's connection is usable again.
    e.fallarEn = nullptr;
    // The same codes work at the second try, which also shows that 900 and 9000 were not left
    // taken by the first.
    QCOMPARE(Reindexacion(m.conexion()).ejecutar(e).resultado, Reindexacion::Resultado::Hecho);
}

// Checks the catalogue search in two ways: its table names must equal those read from the schema
// description, and a run over one row in each table found must leave no old key behind.
void TestReindexacion::catalogueFindsTheSchemaTables()
{
    VENNICK_MUNDO_REINDEXACION(m, false);
    const QSqlDatabase db = m.db();
    QString why;
    // The whole program schema (the case's tables are there already).
    const QString texto = datatest::esquemaPrograma(m.motor());
    QVERIFY(!texto.isEmpty());
    static const QRegularExpression crear(QStringLiteral("CREATE TABLE (\\w+) \\("));
    for (QRegularExpressionMatchIterator it = crear.globalMatch(texto); it.hasNext();) {
        const QString tabla = it.next().captured(1);
        // Only the names are taken from the schema text; each remaining table is created on its
        // own, so a failure names its cause through why.
        if (!datatest::tablasReindexacion().contains(tabla) && tabla != u"contadorclaves")
            QVERIFY2(datatest::crearTablaEsquema(db, m.motor(), tabla, &why), qPrintable(why));
    }

    const QList<Reindexacion::TablaConClaves> halladas
        = Reindexacion::tablasConClaves(m.conexion().ConexionPersistente());
    QSet<QString> nombres;
    for (const Reindexacion::TablaConClaves &h : halladas)
        nombres.insert(h.tabla.toLower());
    const QSet<QString> esquema = tablasEsquemaConClaves();
    // Guards the comparison below against a description that could not be read or was barely
    // parsed.
    QVERIFY(esquema.size() > 15);
    QCOMPARE(nombres, esquema);

    // One row of company 7 and model 70 in each of them: none keeps an old key.
    qint64 fila = 1000;
    for (const Reindexacion::TablaConClaves &h : halladas) {
        // These two need 7 and 70 as the row's own key instead of a number from fila, so their
        // rows are inserted by hand after the loop.
        if (h.tabla.compare(u"empresas", Qt::CaseInsensitive) == 0
            || h.tabla.compare(u"anomodelo", Qt::CaseInsensitive) == 0)
            continue;
        // The first declared column takes a number of its own, from 1001 up. Columns and values
        // grow in step from here on, since they are bound by position.
        const QString primera = data::SqlDialect::forDatabase(db).declaredColumns(db, h.tabla).first().name;
        QStringList columnas { primera };
        QVariantList valores { ++fila };
        if (!h.columnaEmpresa.isEmpty()) {
            columnas << h.columnaEmpresa;
            valores << kEmpresa;
        }
        // A table may carry the model's key in more than one column; each gets the old key, so
        // each must be changed by the run.
        for (const QString &c : h.columnasModelo) {
            columnas << c;
            valores << kModelo;
        }
        // One placeholder for each column: three columns give "?,?,?".
        QVERIFY2(datatest::ejecutar(db,
                                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(h.tabla, columnas.join(u','),
                                             QStringList(columnas.size(), QStringLiteral("?")).join(u',')),
                                    valores, &why),
                 qPrintable(why));
    }
    QVERIFY(
        datatest::ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa) VALUES (?)"), { kEmpresa }));
    QVERIFY(datatest::ejecutar(db, QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                               { kModelo, kEmpresa }));
    const Reindexacion::Salida s
        = Reindexacion(m.conexion()).ejecutar(entradasCaso(QStringLiteral("900"), QStringLiteral("9000")));
    QVERIFY2(s.resultado == Reindexacion::Resultado::Hecho, qPrintable(s.mensaje));
    for (const Reindexacion::TablaConClaves &h : halladas) {
        QStringList viejas;
        QVariantList valores;
        if (!h.columnaEmpresa.isEmpty()) {
            // For a table with both kinds of key this builds "idempresa = ? OR idano = ?" bound to
            // 7 and 70, so a single old key left in the row makes the count 1.
            viejas << h.columnaEmpresa + QStringLiteral(" = ?");
            valores << kEmpresa;
        }
        for (const QString &c : h.columnasModelo) {
            viejas << c + QStringLiteral(" = ?");
            valores << kModelo;
        }
        QCOMPARE(entero(db,
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                            .arg(h.tabla, viejas.join(QStringLiteral(" OR "))),
                        valores),
                 0);
        // The row must still be there: without this, a run that deleted rows would also pass the
        // check for old keys.
        QVERIFY2(entero(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(h.tabla)) == 1,
                 qPrintable(h.tabla));
    }
}

// The .moc file is included after this because the class with Q_OBJECT is defined in a source
// file, not in a header.
VENNICK_TEST_MAIN(TestReindexacion)

#include "tst_reindexacion.moc"
