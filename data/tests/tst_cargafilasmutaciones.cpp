// Seeded damage of shipped content files of rows, read and loaded into
// tables in memory: each answers in time and is either read whole and
// consistent (and loaded, or refused by the engine naming the record's line)
// or refused with a message that names a line of the file.
#include "common/tests/support/mutaciones.h"
#include "common/tests/support/testenvironment.h"
#include "data/cargafilas.h"
#include "data/tests/support/programfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using data::TablaFilas;
using data::TipoColumnaFilas;

namespace {

// A file that cannot be opened gives the same empty bytes as an empty file, so a caller cannot
// tell the two apart.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where a read file is not what it should be; empty when it is: every
// record with a value of its column's type for every column, on a line of
// the file after its table's line.
QString incoherencia(const QList<TablaFilas> &tablas, qsizetype lineas)
{
    // The checks stop at the first thing wrong and name it. A file accepted with no table at all
    // counts as wrong, so a reader that lets such a file through fails the test.
    if (tablas.isEmpty())
        return QStringLiteral("sin tablas");
    for (const TablaFilas &t : tablas) {
        // Lines count from 1, so a table's line lies between 1 and the number of lines in the
        // damaged bytes.
        if (t.columnas.isEmpty() || t.linea < 1 || t.linea > lineas)
            return QStringLiteral("tabla %1").arg(t.nombre);
        int anterior = t.linea;
        for (const data::RegistroFilas &r : t.registros) {
            if (r.linea <= anterior || r.linea > lineas || r.valores.size() != t.columnas.size())
                return QStringLiteral("registro de la línea %1").arg(r.linea);
            anterior = r.linea;
            for (qsizetype i = 0; i < r.valores.size(); ++i) {
                const TipoColumnaFilas tipo = t.columnas.at(i).tipo;
                // Texto and Fichero both fall to the last branch and must arrive as text. The
                // stored type is compared, not whether it converts: the text "12" in an Entero
                // column fails, and so does an invalid QVariant.
                const QMetaType::Type esperado = tipo == TipoColumnaFilas::Entero ? QMetaType::LongLong
                    : tipo == TipoColumnaFilas::Marca                             ? QMetaType::Bool
                                                                                  : QMetaType::QString;
                if (r.valores.at(i).typeId() != esperado)
                    return QStringLiteral("«%1» en la línea %2").arg(t.columnas.at(i).nombre).arg(r.linea);
            }
        }
    }
    return {};
}

} // namespace

// The test runs once per row of the _data function that shares its name, and each run builds its
// own folder and database.
class TestCargaFilasMutaciones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lecturaDeFicherosDanados_data();
    void lecturaDeFicherosDanados();
};

void TestCargaFilasMutaciones::lecturaDeFicherosDanados_data()
{
    QTest::addColumn<QString>("fuente"); // below the sources
    QTest::addColumn<int>("registros"); // the seed: the file up to this many records
    QTest::addColumn<uint>("azar");
    // The count is an index into the first table's records as well: with 3, records 0 to 2 stay
    // and record 3 marks the cut, so the file needs at least four.
    QTest::newRow("bloques del informe")
        << QStringLiteral("installdata/content/halvex/informe/bloques.filas") << 3 << 20261216u;
    QTest::newRow("códigos de comprobación")
        << QStringLiteral("installdata/content/halvex/v2008.filas") << 2 << 2008u;
}

void TestCargaFilasMutaciones::lecturaDeFicherosDanados()
{
    QFETCH(QString, fuente);
    QFETCH(int, registros);
    QFETCH(uint, azar);

    // The seed: the shipped file cut before its next record, with the files
    // its records name.
    const QString original = datatest::sourceFile(fuente);
    QList<TablaFilas> tablas;
    QString error;
    QVERIFY2(data::leerFilas(original, &tablas, &error), qPrintable(error));
    // The comparison is strict because the record at index registros is read below to find the
    // cut.
    QVERIFY(tablas.first().registros.size() > registros);
    const QByteArrayList lineas = leer(original).split('\n');
    const QByteArray semilla = lineas.first(tablas.first().registros.at(registros).linea - 1).join('\n');
    QTemporaryDir carpeta(testsupport::scratchBase() + QStringLiteral("/mutaciones-XXXXXX"));
    QVERIFY(carpeta.isValid());
    const QString ruta = carpeta.filePath(QStringLiteral("datos.filas"));
    // The connection has a name of its own, so the default connection stays untouched and this one
    // can be removed at the end.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mutaciones"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    // Tables are made from the whole shipped file, with Texto and Fichero as TEXT and the other
    // types as BIGINT.
    for (const TablaFilas &t : std::as_const(tablas)) {
        QStringList columnas;
        for (const data::ColumnaFilas &c : t.columnas) {
            columnas << c.nombre
                    + (c.tipo == TipoColumnaFilas::Texto || c.tipo == TipoColumnaFilas::Fichero
                           ? QStringLiteral(" TEXT")
                           : QStringLiteral(" BIGINT"));
            if (c.tipo != TipoColumnaFilas::Fichero)
                continue;
            // With the multiline option, ^ and $ match at each line of the seed: for a column
            // foto, the line "foto: a.png" gives "a.png".
            const QRegularExpression campo(QStringLiteral("^%1: (.+)$").arg(c.nombre),
                                           QRegularExpression::MultilineOption);
            for (auto it = campo.globalMatch(QString::fromUtf8(semilla)); it.hasNext();) {
                const QString nombre = it.next().captured(1).trimmed();
                // The named file keeps its relative name beside datos.filas, just as it lies
                // beside the shipped file.
                QVERIFY(testsupport::escribirEntrada(
                    carpeta.filePath(nombre), leer(QFileInfo(original).absolutePath() + u'/' + nombre)));
            }
        }
        QVERIFY(datatest::ejecutar(
            db, QStringLiteral("CREATE TABLE %1 (%2)").arg(t.nombre, columnas.join(QStringLiteral(", ")))));
    }
    QVERIFY(testsupport::escribirEntrada(ruta, semilla));
    // The undamaged seed has to load first. Otherwise the refusals below could come from the
    // set-up and not from the damage.
    QVERIFY2(data::cargarFilas(db, ruta, &error), qPrintable(error));

    testsupport::Mutador mutador(azar, { ":", ": ", "#", "tabla ", "columnas ", "\r", "\n\n", "../", "/" });
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        // Rows of the seed or of the round before would be counted with this round's, so the
        // tables are emptied first.
        for (const TablaFilas &t : std::as_const(tablas))
            QVERIFY(datatest::ejecutar(db, QStringLiteral("DELETE FROM ") + t.nombre));
        QString hecho;
        // Damage starts from the seed again in each round and does not pile up; hecho tells what
        // was changed, for the failure message.
        const QByteArray bytes = mutador.mutar(semilla, &hecho);
        QVERIFY(testsupport::escribirEntrada(ruta, bytes));
        const QString caso = QStringLiteral("vuelta %1 (%2): ").arg(vuelta).arg(hecho);
        QElapsedTimer reloj;
        reloj.start();
        QList<TablaFilas> leidas;
        error.clear();
        const bool leido = data::leerFilas(ruta, &leidas, &error);
        // Loading is tried only after a good read, so error holds the message of whichever step
        // refused. The time limit covers both steps together.
        const bool cargado = leido && data::cargarFilas(db, leidas, ruta, &error);
        const qint64 ms = reloj.elapsed();
        QVERIFY2(ms < testsupport::LimiteMsPorEntrada, qPrintable(caso + QString::number(ms) + " ms"));
        if (leido) {
            // A file that was read must be consistent even when the engine refuses its rows
            // afterwards.
            const QString mal = incoherencia(leidas, testsupport::lineasDe(bytes));
            QVERIFY2(mal.isEmpty(), qPrintable(caso + mal));
        }
        if (cargado) {
            // Totals over the tables are compared, so a row that was read but not stored shows up
            // as a difference.
            qsizetype filas = 0;
            qsizetype escritas = 0;
            for (const TablaFilas &t : std::as_const(leidas)) {
                filas += t.registros.size();
                escritas += datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.nombre)
                                .toLongLong();
            }
            QVERIFY2(filas == escritas,
                     qPrintable(caso + QStringLiteral("%1 de %2").arg(escritas).arg(filas)));
            // What follows is for refused files, whether the reader or the engine refused them;
            // both must word the message alike.
            continue;
        }
        QVERIFY2(error.startsWith(ruta + QStringLiteral(", línea ")), qPrintable(caso + error));
        // The path is cut off first, so digits in the folder's name are not in the text searched
        // for the line number.
        const qsizetype linea = testsupport::lineaCitada(error.mid(ruta.size()));
        QVERIFY2(linea >= 1 && linea <= testsupport::lineasDe(bytes), qPrintable(caso + error));
    }
    db.close();
    // Qt warns that a connection is still in use if a QSqlDatabase handle outlives its removal, so
    // the variable is emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("mutaciones"));
}

VENNICK_TEST_MAIN(TestCargaFilasMutaciones)
#include "tst_cargafilasmutaciones.moc"
