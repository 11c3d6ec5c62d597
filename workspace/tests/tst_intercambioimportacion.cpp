// The import's writes on the engine under test: the company, its model of
// type 1, the two statement rows and the tax form rows in one transaction; a
// second import adds no company or model and overwrites the statement rows
// keeping their keys; the NIF matched by equality (its "%" and "_" plain),
// the lowest key of several; 29 February in a year without it; a failure of
// the tax form leaving nothing of the import.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "workspace/intercambiocontable.h"
#include "workspace/tests/empresasfixture.h"
#include "workspace/tests/intercambiofixture.h"

#include "data/connectionfile.h"

#include <QProcess>
#include <QSqlRecord>
#include <QtTest>

using empresastest::comoFecha;
using empresastest::contar;
using empresastest::contenido;
using empresastest::ejecutar;
using empresastest::primerValor;
using empresastest::unaFila;
using intercambiotest::textoIntercambio;
using statementstest::Mundo;

namespace {

const QStringList &tablasImportacion()
{
    static const QStringList t { QStringLiteral("empresas"),    QStringLiteral("anomodelo"),
                                 QStringLiteral("contablepyg"), QStringLiteral("contablebalance"),
                                 QStringLiteral("mod201p4"),    QStringLiteral("mod201p5") };
    return t;
}

// Takes ownership of the database and leaves it ready for an import. The key counter is prepared
// only if the tables were set up first, and a false return means the test must stop. With
// conModelo201 false, mod201p5 is left out so that the caller can create its own form of it.
bool preparar(Mundo &m, std::unique_ptr<testsupport::TestDatabase> t, bool conModelo201 = true)
{
    QStringList tablas = QStringList { QStringLiteral("contadorclaves") } + tablasImportacion();
    if (!conModelo201)
        tablas.removeAll(QStringLiteral("mod201p5"));
    return m.preparar(std::move(t), QStringLiteral("intercambio.locon"), tablas)
        && empresastest::prepararContador(m.db());
}

// Builds the import's input by way of the real reader: the sample text, with the values in cambios
// replaced, is parsed by leerTextoIntercambio. If the reading fails, the result is a
// default-constructed value and the reader's outcome is dropped, so the failure shows only in the
// checks that follow.
workspace::DatosIntercambio datos(const QMap<QString, QString> &cambios = {})
{
    const workspace::LecturaIntercambio l = workspace::leerTextoIntercambio(textoIntercambio(cambios), {});
    return l.datos.value_or(workspace::DatosIntercambio());
}

// Snapshot of the import's tables as one flat list, for comparing before and after. Each table's
// name goes in ahead of its rows, so a row that moved from one table to another would still make
// the lists differ.
QStringList todo(const QSqlDatabase &db)
{
    QStringList filas;
    for (const QString &tabla : tablasImportacion())
        filas << tabla << contenido(db, tabla);
    return filas;
}

} // namespace

class TestIntercambioImportacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnasDelEsquema();
    void importaYRepite();
    void nifPorIgualdad();
    void febreroDeAnoNoBisiesto();
    void falloDelModelo201NoDejaNada();
    void importacionesALaVez();
};

// Compares whole lists, so a column missing on either side fails as well as one too many.
void TestIntercambioImportacion::columnasDelEsquema()
{
    // The keys of the file are the statement tables' columns less their keys.
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(preparar(m, std::move(t)));
    const QList<QPair<QString, QStringList>> tablas {
        { QStringLiteral("contablepyg"), workspace::columnasIntercambioPyG() },
        { QStringLiteral("contablebalance"), workspace::columnasIntercambioBalance() },
    };
    for (const auto &[tabla, esperadas] : tablas) {
        const QSqlRecord r = m.db().record(tabla);
        QStringList columnas;
        for (int i = 0; i < r.count(); ++i) {
            // Only the schema's names are lowered, so the names given by the workspace functions
            // must already be in lower case.
            const QString c = r.fieldName(i).toLower();
            // Leaves out the company key, the model key and the table's own key; for contablepyg
            // the last is idcontablepyg.
            if (c != u"idempresa" && c != u"idano" && c != u"id" + tabla)
                columnas << c;
        }
        columnas.sort();
        QStringList e = esperadas;
        // Both lists are sorted because only the set of names matters here, not the order in the
        // table or in the file.
        e.sort();
        QCOMPARE(columnas, e);
    }
}

// The first half checks what a fresh import stores, reading the rows by the keys it returned, so
// those keys are checked too. The second half imports again and relies on the rows of the first.
void TestIntercambioImportacion::importaYRepite()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(preparar(m, std::move(t)));
    const QSqlDatabase db = m.db();
    // A fixed day in place of the clock. The model's date takes its day and month from here and
    // its year from the file: 15 March 2026 with a file of 2009 gives 15 March 2009.
    const QDate hoy(2026, 3, 15);
    QString error;
    const auto primero = workspace::IntroducirModeloContable(datos(), m.conexion(), hoy, &error);
    QVERIFY2(primero, qPrintable(error));

    const QVariantMap empresa
        = unaFila(db, QStringLiteral("SELECT * FROM empresas WHERE idempresa = ?"), { primero->idempresa });
    QCOMPARE(empresa.value(QStringLiteral("nombre")).toString(), QStringLiteral("Acme, S.L."));
    QCOMPARE(empresa.value(QStringLiteral("nif")).toString(), QStringLiteral("B123"));
    // The sample as it stands gives 1; nifPorIgualdad covers the other value by adding an amount
    // of products.
    QCOMPARE(empresa.value(QStringLiteral("tipoactividad")).toInt(), 1);
    QCOMPARE(empresa.value(QStringLiteral("observacion")).toInt(), -1);
    QCOMPARE(empresa.value(QStringLiteral("observaciones")).toString(),
             QStringLiteral("Empresa Importada Automáticamente de 'Conta'"));
    const QVariantMap modelo
        = unaFila(db, QStringLiteral("SELECT * FROM anomodelo WHERE idano = ?"), { primero->idano });
    QCOMPARE(modelo.value(QStringLiteral("idempresa")).toLongLong(), primero->idempresa);
    QCOMPARE(modelo.value(QStringLiteral("tipomodelo")).toInt(), 1);
    QCOMPARE(modelo.value(QStringLiteral("trimestre")).toInt(), 6);
    QCOMPARE(comoFecha(modelo.value(QStringLiteral("ano"))), QDate(2009, 3, 15));
    QCOMPARE(comoFecha(modelo.value(QStringLiteral("fechainicio"))), QDate(2009, 1, 1));
    QCOMPARE(comoFecha(modelo.value(QStringLiteral("fechafinal"))), QDate(2009, 6, 30));
    QCOMPARE(modelo.value(QStringLiteral("validado")).toInt(), -1);
    QCOMPARE(modelo.value(QStringLiteral("observaciones")).toString(),
             QStringLiteral("Modelo importado automáticamente por Conta"));
    const QVariantMap pyg
        = unaFila(db, QStringLiteral("SELECT * FROM contablepyg WHERE idano = ?"), { primero->idano });
    QCOMPARE(pyg.value(QStringLiteral("d1")).toDouble(), 10.5);
    QCOMPARE(pyg.value(QStringLiteral("idempresa")).toLongLong(), primero->idempresa);
    const QVariantMap balance
        = unaFila(db, QStringLiteral("SELECT * FROM contablebalance WHERE idano = ?"), { primero->idano });
    // Worked out from the number of columns, not written as a constant, because the sample's
    // amount for aa moves with the length of the first statement. With 40 columns there it would
    // be 50.5.
    QCOMPARE(balance.value(QStringLiteral("aa")).toDouble(),
             10.5 + workspace::columnasIntercambioPyG().size());
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM mod201p4 WHERE idano = ?"), { primero->idano }),
             1);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM mod201p5 WHERE idano = ?"), { primero->idano }),
             1);

    // The same file again, with other amounts and a model no longer validated.
    QVERIFY(ejecutar(db, QStringLiteral("UPDATE anomodelo SET validado = 0")));
    // Both the amount and the day change. The amount has a decimal comma in the file and must be
    // stored as 99.25; the day, three later, must leave no trace in the model already there.
    const auto segundo = workspace::IntroducirModeloContable(
        datos({ { QStringLiteral("d1"), QStringLiteral("99,25") } }), m.conexion(), hoy.addDays(3), &error);
    QVERIFY2(segundo, qPrintable(error));
    QCOMPARE(segundo->idempresa, primero->idempresa);
    QCOMPARE(segundo->idano, primero->idano);
    // Counts without a condition, so a second row under any company or model would be caught. The
    // later queries without WHERE depend on this.
    for (const QString &tabla : tablasImportacion())
        QVERIFY2(contar(db, QStringLiteral("SELECT COUNT(*) FROM ") + tabla) == 1, qPrintable(tabla));
    const QVariantMap pyg2 = unaFila(db, QStringLiteral("SELECT * FROM contablepyg"), {});
    QCOMPARE(pyg2.value(QStringLiteral("d1")).toDouble(), 99.25);
    // The same key with a new amount shows that the row was updated in place, not deleted and
    // inserted again.
    QCOMPARE(pyg2.value(QStringLiteral("idcontablepyg")), pyg.value(QStringLiteral("idcontablepyg")));
    QCOMPARE(primerValor(db, QStringLiteral("SELECT idcontablebalance FROM contablebalance")),
             balance.value(QStringLiteral("idcontablebalance")));
    QCOMPARE(primerValor(db, QStringLiteral("SELECT validado FROM anomodelo")).toInt(), -1);
    // Still the 15th and not the 18th: a repeated import validates the model again but keeps its
    // first date.
    QCOMPARE(comoFecha(primerValor(db, QStringLiteral("SELECT ano FROM anomodelo"))), QDate(2009, 3, 15));
}

// Matching by pattern would go wrong here in two ways: "%" would find every company, and "B_7"
// would find "B77".
void TestIntercambioImportacion::nifPorIgualdad()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(preparar(m, std::move(t)));
    const QSqlDatabase db = m.db();
    const QString alta = QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (?, ?, ?)");
    QVERIFY(ejecutar(db, alta, { qint64(700), QStringLiteral("Segunda"), QStringLiteral("B77") }));
    // Key 600 goes in after 700, so that taking the first row inserted would give a different
    // answer from taking the lowest key.
    QVERIFY(ejecutar(db, alta, { qint64(600), QStringLiteral("Primera"), QStringLiteral("B77") }));
    QVERIFY(ejecutar(db, alta, { qint64(800), QStringLiteral("Otra"), QStringLiteral("A1") }));
    const QStringList empresasAntes = contenido(db, QStringLiteral("empresas"));

    // "%" and "_" are plain characters: a new company, with products, so industrial.
    QString error;
    for (const QString &nif : { QStringLiteral("%"), QStringLiteral("B_7") }) {
        const auto importado = workspace::IntroducirModeloContable(
            datos({ { QStringLiteral("NIF"), nif },
                    { QStringLiteral("materiasprimas"), QStringLiteral("3") } }),
            m.conexion(), QDate(2026, 1, 2), &error);
        QVERIFY2(importado, qPrintable(error));
        // A match with any of the three earlier companies would return its key instead of a new
        // one.
        QVERIFY(importado->idempresa != 600 && importado->idempresa != 700 && importado->idempresa != 800);
        QCOMPARE(primerValor(db, QStringLiteral("SELECT nif FROM empresas WHERE idempresa = ?"),
                             { importado->idempresa })
                     .toString(),
                 nif);
        QCOMPARE(primerValor(db, QStringLiteral("SELECT tipoactividad FROM empresas WHERE idempresa = ?"),
                             { importado->idempresa })
                     .toInt(),
                 0);
    }
    // Three companies from the setup plus one for each of the two odd NIFs.
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM empresas")), 5);
    // Looks for each earlier row among the present ones, since the whole lists can't be equal once
    // two companies have been added.
    for (const QString &fila : empresasAntes)
        QVERIFY2(contenido(db, QStringLiteral("empresas")).contains(fila), qPrintable(fila));

    // Of two companies with the file's NIF, the lowest key.
    const auto existente = workspace::IntroducirModeloContable(
        datos({ { QStringLiteral("NIF"), QStringLiteral("B77") } }), m.conexion(), QDate(2026, 1, 2), &error);
    QVERIFY2(existente, qPrintable(error));
    QCOMPARE(existente->idempresa, 600);
    // Still five: the company was found, so none was added, and the new model hangs from 600.
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM empresas")), 5);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo WHERE idempresa = 600")), 1);
}

// The day is 29 February 2024 and the file's year is 2023, where that date does not exist. The
// model must get the last day of February, not 1 March or an invalid date.
void TestIntercambioImportacion::febreroDeAnoNoBisiesto()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(preparar(m, std::move(t)));
    QString error;
    const auto importado
        = workspace::IntroducirModeloContable(datos({ { QStringLiteral("año"), QStringLiteral("2023") } }),
                                              m.conexion(), QDate(2024, 2, 29), &error);
    QVERIFY2(importado, qPrintable(error));
    QCOMPARE(comoFecha(primerValor(m.db(), QStringLiteral("SELECT ano FROM anomodelo WHERE idano = ?"),
                                   { importado->idano })),
             QDate(2023, 2, 28));
    // The tax form row shows that the import ran to its end with the adjusted date.
    QCOMPARE(contar(m.db(), QStringLiteral("SELECT COUNT(*) FROM mod201p5")), 1);
}

void TestIntercambioImportacion::falloDelModelo201NoDejaNada()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    // Without mod201p5, so that the CREATE TABLE below does not meet a table of that name.
    QVERIFY(preparar(m, std::move(t), false));
    const QSqlDatabase db = m.db();
    // mod201p5 as the schema makes it, less c460: the tax form step fails.
    const QString esquema = datatest::esquemaPrograma(m.motor());
    // The search includes the opening bracket, so a table whose name merely begins with mod201p5
    // is not taken for it.
    const qsizetype inicio = esquema.indexOf(QStringLiteral("CREATE TABLE mod201p5 ("));
    QVERIFY(inicio >= 0);
    // Cuts the statement from CREATE up to, but not including, its semicolon, then splits it by
    // lines; this counts on the schema having one column per line.
    QStringList lineas = esquema.mid(inicio, esquema.indexOf(u';', inicio) - inicio).split(u'\n');
    // Exactly one line must go. None would leave the table complete and the import would succeed;
    // more than one would mean that the prefix also matched another column.
    QCOMPARE(lineas.removeIf([](const QString &l) { return l.trimmed().startsWith(u"c460"); }), 1);
    QVERIFY(ejecutar(db, lineas.join(u'\n')));
    // An earlier company with the same NIF would be found and kept.
    QVERIFY(
        ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (5, 'X', 'Z9')")));
    // Taken after company 5 is inserted, so that row is part of what must survive.
    const QStringList antes = todo(db);

    // B123 has no company yet, so the import has to add one; Z9 is already there and is reused.
    // Both paths must be undone.
    for (const QString &nif : { QStringLiteral("B123"), QStringLiteral("Z9") }) {
        QString error;
        const auto importado = workspace::IntroducirModeloContable(datos({ { QStringLiteral("NIF"), nif } }),
                                                                   m.conexion(), QDate(2026, 1, 2), &error);
        QVERIFY(!importado);
        // The prefix proves that the failure came from the tax form step and not from some other
        // part of the import, which would also leave the tables unchanged.
        QVERIFY2(
            error.startsWith(QStringLiteral("Error al generar el Modelo 201 Dual de este modelo contable: ")),
            qPrintable(error));
        // Checked on each round, so the second import starts from the same state as the first.
        QCOMPARE(todo(db), antes);
    }
}

// Workstations importing files of the same NIFs at once: one company per
// NIF, one model per company and period, one row of each statement per
// model, and every import reported done once.
void TestIntercambioImportacion::importacionesALaVez()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(preparar(m, std::move(t)));
    const QSqlDatabase db = m.db();
    const QStringList nifs { QStringLiteral("B10"), QStringLiteral("B20"), QStringLiteral("B30") };
    // The connection file is handed to every process so that they all open this test's database.
    const QString conexion = data::ConnectionFile::connectionsFolder(m.carpetas().dataRoot())
        + QStringLiteral("/intercambio.locon");
    // A dash fills the place when there is no SQLite file, keeping the position of the arguments
    // that follow.
    const QString sqlite = m.ficheroSqlite().isEmpty() ? QStringLiteral("-") : m.ficheroSqlite();
    constexpr int porNif = 4;
    QList<QProcess *> procesos;
    // Starts all twelve processes before waiting for any; waiting inside this loop would run them
    // one after another and nothing would compete.
    for (int i = 0; i < porNif * int(nifs.size()); ++i) {
        // Deals the NIFs out in turn: processes 0, 3, 6 and 9 import B10, so neighbours in
        // starting order have different NIFs while each NIF still gets four imports.
        const QString nif = nifs.at(i % nifs.size());
        const QString fichero = m.carpetas().root() + QStringLiteral("/intercambio%1.txt").arg(i);
        QVERIFY(intercambiotest::escribirEntreComillas(fichero,
                                                       textoIntercambio({ { QStringLiteral("NIF"), nif } })));
        // The test object is the parent, so processes left over when a check returns early are
        // still deleted with it.
        auto *p = new QProcess(this);
        // Only the error channel is forwarded to the test's output; standard output stays apart
        // because the result is read from it below.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(VENNICK_IMPORTACION_PROBE),
                 { m.carpetas().installDir(), m.carpetas().dataRoot(), conexion, sqlite, fichero });
        procesos.append(p);
    }
    QHash<QString, QSet<QString>> empresasPorNif;
    for (int i = 0; i < procesos.size(); ++i) {
        QProcess *p = procesos.at(i);
        // The two minutes apply to each wait, not to the whole group.
        QVERIFY2(p->waitForFinished(120000), "an import did not end");
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        // The index gives the same NIF as when the process was started. Equal outputs collapse in
        // the set, so its size counts the different answers.
        empresasPorNif[nifs.at(i % nifs.size())].insert(
            QString::fromLatin1(p->readAllStandardOutput().trimmed()));
        delete p;
    }
    for (const QString &nif : nifs) {
        // One answer from four processes; a process that had worked with another company would
        // make it two.
        QCOMPARE(empresasPorNif.value(nif).size(), qsizetype(1));
        QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM empresas WHERE nif = ?"), { nif }),
                 qint64(1));
    }
    // Twelve imports must leave only three companies and three models.
    const qint64 n = nifs.size();
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM empresas")), n);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo")), n);
    for (const char *tabla : { "contablepyg", "contablebalance", "mod201p4" }) {
        QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabla)), n);
        // The total alone would not do: three rows with two under the same model also count three,
        // but have only two distinct idano.
        QCOMPARE(
            contar(db, QStringLiteral("SELECT COUNT(DISTINCT idano) FROM ") + QString::fromLatin1(tabla)), n);
    }
}

VENNICK_TEST_MAIN(TestIntercambioImportacion)
#include "tst_intercambioimportacion.moc"
