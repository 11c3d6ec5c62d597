// The table maintenance on a real MariaDB server: the table list, each table
// statement on InnoDB tables with awkward but valid names, the answers as the
// server gives them, and names that are refused before any statement runs.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/mantenimientomysql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::MantenimientoMySQL;
using Operacion = data::MantenimientoMySQL::Operacion;

namespace {

// Names that need quoting: a blank and a non-ASCII letter, a reserved word,
// a leading digit, a backquote and a hyphen with a dot.
const QStringList &nombresRaros()
{
    // Built on the first call and handed out by const reference, so a caller that wants another
    // order has to sort a copy.
    static const QStringList nombres
        = { QStringLiteral("Año 2008"), QStringLiteral("select"), QStringLiteral("1tabla"),
            QStringLiteral("co`mi"), QStringLiteral("guion-y.punto") };
    return nombres;
}

// The tests' own quoting does not go through MantenimientoMySQL::identificador, so the tables can
// be created and counted even when that method is broken. Example: co`mi becomes `co``mi`.
QString entreComillas(const QString &nombre)
{
    QString t = nombre;
    // Doubling has to come before the outer backquotes are added, or those would be doubled too.
    t.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + t + QLatin1Char('`');
}

// Writes to why only on failure, with the statement in front of the server's error; why must not
// be null.
bool exec(const QSqlDatabase &db, const QString &sql, QString *why)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *why = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Gives every awkward name a table with two rows, the number that filas is checked against later.
// The engine is named in the statement because the expected repair and optimise answers are those
// of InnoDB. It stops at the first failure and leaves the tables made so far.
bool crearTablas(const QSqlDatabase &db, QString *why)
{
    for (const QString &n : nombresRaros()) {
        const QString t = entreComillas(n);
        if (!exec(db,
                  QStringLiteral("CREATE TABLE ") + t
                      + QStringLiteral(" (id BIGINT PRIMARY KEY, texto VARCHAR(40)) ENGINE=InnoDB"),
                  why)
            || !exec(db,
                     QStringLiteral("INSERT INTO ") + t + QStringLiteral(" VALUES (1, 'uno'), (2, 'dos')"),
                     why))
            return false;
    }
    return true;
}

// Returns -1 when the count cannot be read, so a table that has gone is told apart from an empty
// one; neither matches the 2 that the tests ask for.
int filas(const QSqlDatabase &db, const QString &tabla)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + entreComillas(tabla)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// The tests of identificador and sentencias compare text alone and need no server. The others each
// open a test database and create their own tables, so none relies on what an earlier test left.
class TstMantenimientoMySQL : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identificador_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("esperado"); // empty: refused
        QTest::newRow("plain") << "cuentas"
                               << "`cuentas`";
        QTest::newRow("blank and accent") << "Año 2008"
                                          << "`Año 2008`";
        QTest::newRow("backquote doubled") << "a`b"
                                           << "`a``b`";
        // Both inner backquotes are doubled, so no single one is left to end the name early;
        // blanks and the semicolon pass through unchanged.
        QTest::newRow("injection attempt stays one name") << "x` EXTENDED; DROP TABLE `y"
                                                          << "`x`` EXTENDED; DROP TABLE ``y`";
        // The limit counts the characters of the bare name: 64 are accepted although the quoted
        // result is 66 long, and 65 are refused.
        QTest::newRow("64 characters") << QString(64, QLatin1Char('a'))
                                       << QLatin1Char('`') + QString(64, QLatin1Char('a')) + QLatin1Char('`');
        QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << "";
        QTest::newRow("empty") << ""
                               << "";
        // A blank is refused only at the end; inside a name, as in the second row, it is valid.
        QTest::newRow("trailing blank") << "tabla "
                                        << "";
        // The NUL is joined on as a QChar because a plain C string would end at it and the row
        // would test just "ta".
        QTest::newRow("NUL") << QStringLiteral("ta") + QChar(0) + QStringLiteral("bla") << "";
        QTest::newRow("outside the basic plane") << QString::fromUtf8("tabla\xF0\x9F\x98\x80") << "";
    }

    void identificador()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, esperado);
        // A refusal comes back without a value; value_or turns it into an empty string, which
        // equals the empty expected text.
        const auto q = MantenimientoMySQL::identificador(nombre);
        QVERIFY2(q.value_or(QString()) == esperado,
                 qPrintable(nombre + QStringLiteral(" -> ") + q.value_or(QStringLiteral("<refused>"))));
    }

    void sentencias()
    {
        const QString db = QStringLiteral("vennick");
        const QString t = QStringLiteral("Año 2008");
        QCOMPARE(MantenimientoMySQL::sentenciaEstado(db).value_or(QString()),
                 QStringLiteral("SHOW TABLE STATUS FROM `vennick`"));
        QCOMPARE(MantenimientoMySQL::sentencia(Operacion::Comprobar, db, t).value_or(QString()),
                 QStringLiteral("CHECK TABLE `vennick`.`Año 2008` EXTENDED"));
        QCOMPARE(MantenimientoMySQL::sentencia(Operacion::Reparar, db, t).value_or(QString()),
                 QStringLiteral("REPAIR TABLE `vennick`.`Año 2008` EXTENDED"));
        // OPTIMIZE TABLE has no EXTENDED option, unlike the two statements above.
        QCOMPARE(MantenimientoMySQL::sentencia(Operacion::Optimizar, db, t).value_or(QString()),
                 QStringLiteral("OPTIMIZE TABLE `vennick`.`Año 2008`"));
        // The database name passes the same rules as the table name: its trailing blank is enough
        // to refuse the statement, though the table is valid.
        QVERIFY(!MantenimientoMySQL::sentencia(Operacion::Comprobar, QStringLiteral("db "), t));
        QVERIFY(!MantenimientoMySQL::sentenciaEstado(QString()));
    }

    void listaDeTablas()
    {
        testsupport::ScratchFolders scratch;
        VENNICK_OPEN_TEST_DATABASE(t);
        // Takes the connection's name, not a handle; declared after the test database, it is
        // destroyed before it.
        MantenimientoMySQL m(t->connectionName());

        // A database without tables gives "0".
        QVERIFY2(m.CargarTablas(t->databaseName()), qPrintable(m.lastError()));
        // An empty database is a successful read; its "0" differs from the empty text a failed
        // read leaves below.
        QCOMPARE(m.Tablas(), QStringLiteral("0"));

        QString why;
        QVERIFY2(crearTablas(t->database(), &why), qPrintable(why));
        QVERIFY2(m.CargarTablas(t->databaseName()), qPrintable(m.lastError()));
        QStringList esperadas = nombresRaros();
        QStringList leidas = m.tablas();
        QCOMPARE(leidas.size(), esperadas.size());
        // The server need not list tables in creation order, so sorted copies are compared.
        std::sort(esperadas.begin(), esperadas.end());
        std::sort(leidas.begin(), leidas.end());
        QCOMPARE(leidas, esperadas);
        // The text is the count and then the names in the list's own order, here "5," and five
        // names, so the sorted copies would not do.
        QCOMPARE(m.Tablas(),
                 QString::number(esperadas.size()) + QLatin1Char(',') + m.tablas().join(QLatin1Char(',')));

        // A database that does not exist: no list, empty text.
        QVERIFY(!m.CargarTablas(t->databaseName() + QStringLiteral("_no_existe")));
        QVERIFY(!m.lastError().isEmpty());
        // The five names read before must not outlive the failed read.
        QCOMPARE(m.Tablas(), QString());
        QVERIFY(m.tablas().isEmpty());
    }

    void cadaSentenciaSobreCadaTabla_data()
    {
        QTest::addColumn<int>("operacion");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("tipo"); // empty: whatever the server answers
        QTest::addColumn<QString>("texto");
        QTest::newRow("check") << int(Operacion::Comprobar) << "check"
                               << "status"
                               << "OK";
        // InnoDB answers repair with a note, and optimise first with a note
        // (it recreates the table); that first row is the result listed.
        QTest::newRow("repair") << int(Operacion::Reparar) << "repair"
                                << "note"
                                << "";
        QTest::newRow("optimize") << int(Operacion::Optimizar) << "optimize"
                                  << "note"
                                  << "";
    }

    void cadaSentenciaSobreCadaTabla()
    {
        QFETCH(int, operacion);
        QFETCH(QString, op);
        QFETCH(QString, tipo);
        QFETCH(QString, texto);
        testsupport::ScratchFolders scratch;
        VENNICK_OPEN_TEST_DATABASE(t);
        QString why;
        QVERIFY2(crearTablas(t->database(), &why), qPrintable(why));
        MantenimientoMySQL m(t->connectionName());
        // The list has to be read first, because ejecutar refuses a name that is not in it.
        QVERIFY2(m.CargarTablas(t->databaseName()), qPrintable(m.lastError()));
        for (const QString &tabla : m.tablas()) {
            const auto r = m.ejecutar(Operacion(operacion), tabla);
            QVERIFY2(r.has_value(), qPrintable(tabla + QStringLiteral(": ") + m.lastError()));
            const QString como = tabla + QStringLiteral(": ") + r->Table + QLatin1Char('|') + r->Op
                + QLatin1Char('|') + r->Msg_type + QLatin1Char('|') + r->Msg_text;
            // The server answers with database and table joined by a dot and without quotes.
            QVERIFY2(r->Table == t->databaseName() + QLatin1Char('.') + tabla, qPrintable(como));
            QVERIFY2(r->Op == op, qPrintable(como));
            QVERIFY2(r->Msg_type == tipo, qPrintable(como));
            // An empty expected text accepts any message that is not empty, leaving the wording to
            // the server.
            QVERIFY2(texto.isEmpty() ? !r->Msg_text.isEmpty() : r->Msg_text == texto, qPrintable(como));
            QVERIFY2(filas(t->database(), tabla) == 2, qPrintable(como));
        }
        // The same statement twice on the connection keeps answering.
        const auto otra = m.ejecutar(Operacion(operacion), m.tablas().constFirst());
        QVERIFY2(otra.has_value(), qPrintable(m.lastError()));
    }

    // The whole run, as the main window's compaction and repair do it.
    void todasLasTablas()
    {
        testsupport::ScratchFolders scratch;
        VENNICK_OPEN_TEST_DATABASE(t);
        MantenimientoMySQL m(t->connectionName());
        // No list read yet: nothing runs.
        QVERIFY(!m.ejecutarTodas(Operacion::Optimizar));
        QVERIFY(!m.lastError().isEmpty());

        QString why;
        QVERIFY2(crearTablas(t->database(), &why), qPrintable(why));
        QVERIFY2(m.CargarTablas(t->databaseName()), qPrintable(m.lastError()));
        for (const Operacion op : { Operacion::Optimizar, Operacion::Reparar }) {
            QList<int> avisos;
            QStringList vistas;
            // Called once per finished table with the number done so far, counting from 1, and
            // that table's answer.
            const auto respuestas = m.ejecutarTodas(op, [&](int hechas, const data::ResultadoTabla &fila) {
                avisos << hechas;
                vistas << fila.Table;
            });
            QVERIFY2(respuestas.has_value(), qPrintable(m.lastError()));
            QCOMPARE(respuestas->size(), m.tablas().size());
            QStringList esperadas;
            for (int i = 0; i < m.tablas().size(); ++i) {
                // value(i) gives 0 past the end, which is never i + 1, so a missing report fails
                // the comparison instead of reading out of range.
                QCOMPARE(avisos.value(i), i + 1);
                esperadas << t->databaseName() + QLatin1Char('.') + m.tablas().at(i);
            }
            QCOMPARE(vistas, esperadas);
            QCOMPARE(avisos.size(), m.tablas().size());
        }
        for (const QString &n : nombresRaros())
            QVERIFY2(filas(t->database(), n) == 2, qPrintable(n));
    }

    void nombreRechazadoSinSentencia_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::newRow("not listed by the server") << "otra";
        QTest::newRow("injection attempt") << "select` EXTENDED; DROP TABLE `1tabla";
        // "Año 2008" exists, so this row shows that the match against the list is case-sensitive.
        QTest::newRow("listed name in other case") << "AÑO 2008";
        QTest::newRow("empty") << "";
    }

    void nombreRechazadoSinSentencia()
    {
        QFETCH(QString, tabla);
        testsupport::ScratchFolders scratch;
        VENNICK_OPEN_TEST_DATABASE(t);
        QString why;
        QVERIFY2(crearTablas(t->database(), &why), qPrintable(why));
        MantenimientoMySQL m(t->connectionName());
        QVERIFY2(m.CargarTablas(t->databaseName()), qPrintable(m.lastError()));
        for (int op = 0; op < 3; ++op) {
            QVERIFY2(!m.ejecutar(Operacion(op), tabla), qPrintable(tabla));
            QVERIFY(!m.lastError().isEmpty());
        }
        // A dropped table would count as -1 here, so this also proves that `1tabla`, named inside
        // one of the refused texts, is still there.
        for (const QString &n : nombresRaros())
            QVERIFY2(filas(t->database(), n) == 2, qPrintable(n));
    }
};

VENNICK_TEST_MAIN(TstMantenimientoMySQL)
#include "tst_mantenimientomysql.moc"
