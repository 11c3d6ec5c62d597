// The import of pending data into a program database on the engine under
// test: new and existing rows by key, the flag written after the commit, the
// key counter raised past the imported keys, a second import that changes
// nothing, and failures that import nothing: hostile files (keys out of
// range, text in number columns, impossible dates, endless or huge tables)
// are refused by row and column and their flag cleared; a missing file
// leaves the flag.
#include "common/cvariablesentorno.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "workspace/datospendientes.h"
#include "workspace/tests/empresasfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using empresastest::contenido;
using empresastest::ejecutar;
using empresastest::primerValor;
using statementstest::Mundo;
using testsupport::Engine;

namespace {

// The order matters to the snapshot: programa() walks the tables in this order, so two snapshots
// compare entry by entry. Companies come first, then their models, then the yearly rows of those
// models.
const QStringList &tablasImportadas()
{
    static const QStringList t { QStringLiteral("empresas"), QStringLiteral("anomodelo"),
                                 QStringLiteral("modelo") };
    return t;
}

// Larger than a signed 32-bit integer can hold (2147483647), so a key cut to 32 bits anywhere on
// the way shows up as a wrong row.
constexpr qint64 kNueva = 3000000001;
// Present both in the program database and in the file, so its row has to be updated by key and
// not inserted a second time.
constexpr qint64 kExistente = 5;

// The program database, the settings file and the interface folder.
class Entorno
{
public:
    // Takes over the test database and stops at the first step that fails. The folder is checked
    // before anything else because the settings file and the interface file both live in it. The
    // counter table is created along with the imported ones, since prepararContador needs it.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> t)
    {
        if (!m_carpeta.isValid()
            || !m_mundo.preparar(std::move(t), QStringLiteral("pendientes.locon"),
                                 QStringList { QStringLiteral("contadorclaves") } + tablasImportadas())
            || !empresastest::prepararContador(db()))
            return false;
        // Set before the first GuardarClave, so that the keys go to a settings file inside the
        // temporary folder and vanish with it.
        m_ajustes.FicheroINI = m_carpeta.filePath(QStringLiteral("Quintara2009.ini"));
        // The import works out the place of the interface file from this key, which is how it
        // arrives at the same path as fichero().
        m_ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("path"), m_carpeta.path());
        // The valuation's yearly column, on both sides.
        const QString anadir = QStringLiteral("ALTER TABLE modelo ADD COLUMN ventas %1")
                                   .arg(data::SqlDialect::forDatabase(db()).doubleType());
        // Company 5 with a model that the file does not carry.
        return ejecutar(db(), anadir)
            && ejecutar(db(),
                        QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (?, ?, ?)"),
                        { kExistente, QStringLiteral("Antigua SL"), QStringLiteral("A1") })
            && ejecutar(
                   db(),
                   QStringLiteral("INSERT INTO anomodelo (idano, idempresa, trimestre) VALUES (?, ?, ?)"),
                   { qint64(51), kExistente, 5 });
    }

    QSqlDatabase db() const { return m_mundo.db(); }
    data::OConexionBasedatos &conexion() { return m_mundo.conexion(); }
    common::CVariablesEntorno &ajustes() { return m_ajustes; }
    // Has to agree with the path FicheroDatosPendientes builds from the `path` key;
    // ficheroYBandera() pins the part below the folder.
    QString fichero() const { return m_carpeta.filePath(QStringLiteral("datos/quintara2009int")); }
    // Read through the settings object and not remembered here, so a test sees what the import
    // itself wrote: "1" means data is waiting, "0" that it has been dealt with.
    QString bandera()
    {
        return m_ajustes.LeerClave(QStringLiteral("config"), QStringLiteral("capturardatos"));
    }
    void ponerBandera(const QString &valor)
    {
        m_ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"), valor);
    }

    // The interface file: the shipped SQLite tables plus `ventas`, a new
    // company with two models and three yearly rows, and company 5 renamed.
    // `cambio` then runs on it.
    bool crearFichero(const QString &cambio = QString())
    {
        // SQLite creates a missing database file but not a missing folder, so without this the
        // open below would fail.
        QDir().mkpath(m_carpeta.filePath(QStringLiteral("datos")));
        const QString nombre = QStringLiteral("interfaz");
        bool ok = false;
        {
            // The handle lives in an inner block because removeDatabase() must not run while a
            // QSqlDatabase copy of that connection still exists. For the same reason `ok` is
            // declared outside the block.
            QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            f.setDatabaseName(fichero());
            ok = f.open();
            // Once `ok` is false the && skips the remaining statements, here and in the chain
            // below, so the first failure decides the result.
            for (const QString &tabla : tablasImportadas())
                ok = ok && datatest::crearTablaEsquema(f, Engine::SQLite, tabla);
            const QString modelo = QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, "
                                                  "trimestre, fechainicio, fechafinal, g, objetivo) "
                                                  "VALUES (?, ?, 2, ?, ?, ?, ?, ?, ?)");
            // The rows 3000000021 and 3000000022 share the model 3000000011, while 3000000023
            // belongs to 3000000012 and has no sales figure, which lets importa() check that a
            // NULL arrives as NULL.
            const QString anual = QStringLiteral(
                "INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ventas) VALUES (?, ?, ?, ?)");
            // The schema table comes without `ventas`, so it is added here as preparar() adds it
            // on the program side; there the type name comes from the dialect of the engine.
            ok = ok && ejecutar(f, QStringLiteral("ALTER TABLE modelo ADD COLUMN ventas DOUBLE PRECISION"))
                && ejecutar(f,
                            QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, observacion, "
                                           "observaciones) VALUES (?, ?, ?, ?, ?)"),
                            { kNueva, QStringLiteral("Nueva Ñandú SA"), QStringLiteral("B99"), -1,
                              QStringLiteral("Importada") })
                && ejecutar(f,
                            QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (?, ?, ?)"),
                            { kExistente, QStringLiteral("Renombrada SL"), QStringLiteral("A2") })
                && ejecutar(f, modelo,
                            { qint64(3000000011), kNueva, QStringLiteral("2024-01-01"), 5,
                              QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 5.5,
                              QStringLiteral("Venta") })
                && ejecutar(f, modelo,
                            { qint64(3000000012), kNueva, QStringLiteral("2025-01-01"), 3, QVariant(),
                              QVariant(), QVariant(), QVariant() })
                && ejecutar(f, anual, { qint64(3000000021), qint64(3000000011), kNueva, 1000.25 })
                && ejecutar(f, anual, { qint64(3000000022), qint64(3000000011), kNueva, 2000.5 })
                && ejecutar(f, anual, { qint64(3000000023), qint64(3000000012), kNueva, QVariant() });
            // The SQLite driver runs one statement per query, hence the split. A statement in
            // `cambio` must therefore not contain a semicolon followed by a blank in its own text.
            // An empty `cambio` gives no parts and leaves the file as built.
            for (const QString &sentencia : cambio.split(QStringLiteral("; "), Qt::SkipEmptyParts))
                ok = ok && ejecutar(f, sentencia);
            // Closed before the import opens the file and before a test resizes it.
            f.close();
        }
        QSqlDatabase::removeDatabase(nombre);
        return ok;
    }

    // Each table's name goes in front of its rows, so a row that turns up in the wrong table also
    // makes two snapshots differ. The key counter is not part of it; contador() reads that
    // separately.
    QStringList programa() const
    {
        QStringList filas;
        for (const QString &tabla : tablasImportadas())
            filas << tabla << contenido(db(), tabla);
        return filas;
    }
    qint64 contador() const
    {
        return primerValor(db(), QStringLiteral("SELECT ultimaclave FROM contadorclaves")).toLongLong();
    }

private:
    // Declared first and so destroyed last: the settings and the database connection are gone
    // before the folder is removed from disk.
    QTemporaryDir m_carpeta { testsupport::scratchBase() + QStringLiteral("/pendientes-XXXXXX") };
    Mundo m_mundo;
    common::CVariablesEntorno m_ajustes;
};

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name plus `_data`. The slots
// that import open a new database and build a new Entorno for each call, so no row depends on what
// an earlier one left behind.
class TestDatosPendientes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ficheroYBandera();
    void importa();
    void fallosNoImportanNada_data();
    void fallosNoImportanNada();
    void sinBanderaNoLeeNada_data();
    void sinBanderaNoLeeNada();
};

void TestDatosPendientes::ficheroYBandera()
{
    QTemporaryDir carpeta(testsupport::scratchBase() + QStringLiteral("/ini-XXXXXX"));
    common::CVariablesEntorno ajustes;
    ajustes.FicheroINI = carpeta.filePath(QStringLiteral("q.ini"));
    // Nothing has been written to the settings yet, so a missing flag counts as no pending data.
    QVERIFY(!workspace::HayDatosPendientes(ajustes));
    // The path ends in a slash here and the result must not double it; Entorno stores its folder
    // without one, so both forms are covered.
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("path"), QStringLiteral("/opt/quintara/"));
    QCOMPARE(workspace::FicheroDatosPendientes(ajustes),
             QStringLiteral("/opt/quintara/datos/quintara2009int"));
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"), QStringLiteral("1"));
    QVERIFY(workspace::HayDatosPendientes(ajustes));
    // A number other than 1 does not count as set: the flag is not just tested for being non-zero.
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"), QStringLiteral("2"));
    QVERIFY(!workspace::HayDatosPendientes(ajustes));
}

void TestDatosPendientes::importa()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QVERIFY(e.preparar(std::move(t)));
    QVERIFY(e.crearFichero());
    e.ponerBandera(QStringLiteral("1"));
    // A precondition: were the counter already past the imported model keys, the check further
    // down that it was raised would prove nothing.
    QVERIFY(e.contador() < 3000000012);

    QString error;
    QVERIFY2(workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error), qPrintable(error));
    QCOMPARE(e.bandera(), QStringLiteral("0"));
    const QSqlDatabase db = e.db();
    // Row 5 has taken the name and tax number of the file (A1 became A2), and the -1 of the new
    // company's `observacion` arrives as it is.
    const QStringList empresas = contenido(db, QStringLiteral("empresas"));
    QCOMPARE(empresas,
             QStringList({ "5|Renombrada SL|A2|0|0|NULL", "3000000001|Nueva Ñandú SA|B99|0|-1|Importada" }));
    // Company 5 keeps its own model; the new models hang below the new company.
    QCOMPARE(primerValor(db, QStringLiteral("SELECT idempresa FROM anomodelo WHERE idano = 51")).toLongLong(),
             kExistente);
    QCOMPARE(primerValor(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo WHERE idempresa = ?"), { kNueva })
                 .toLongLong(),
             2);
    const QVariantMap modelo = empresastest::unaFila(
        db, QStringLiteral("SELECT * FROM anomodelo WHERE idano = ?"), { qint64(3000000011) });
    // The file holds this date as the text 2024-12-31; comparing dates keeps the check independent
    // of how the engine hands the column back.
    QCOMPARE(empresastest::comoFecha(modelo.value(QStringLiteral("fechafinal"))), QDate(2024, 12, 31));
    QCOMPARE(modelo.value(QStringLiteral("g")).toDouble(), 5.5);
    QCOMPARE(modelo.value(QStringLiteral("objetivo")).toString(), QStringLiteral("Venta"));
    QVERIFY(common::isNullValue(
        empresastest::unaFila(db, QStringLiteral("SELECT * FROM anomodelo WHERE idano = ?"),
                              { qint64(3000000012) })
            .value(QStringLiteral("fechainicio"))));
    // the columns the file carries; the others keep their defaults
    QCOMPARE(
        contenido(db, QStringLiteral("(SELECT idmodelo, idanomodelo, idempresa, ventas FROM modelo) AS m")),
        QStringList({ "3000000021|3000000011|3000000001|1000.25", "3000000022|3000000011|3000000001|2000.5",
                      "3000000023|3000000012|3000000001|NULL" }));
    // New keys come after the imported ones.
    QVERIFY(e.contador() >= 3000000012);
    QVERIFY(e.conexion().DameKey() > 3000000012);

    // The same file again changes no row.
    const QStringList antes = e.programa();
    // The first import set the flag to 0. Without raising it again the second call would succeed
    // without reading the file, and the comparison would pass for the wrong reason.
    e.ponerBandera(QStringLiteral("1"));
    QVERIFY2(workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error), qPrintable(error));
    QCOMPARE(e.programa(), antes);
    QCOMPARE(e.bandera(), QStringLiteral("0"));
}

// The row numbers expected in the messages follow the order in which crearFichero() inserts:
// company 5 is row 2 of its table although its key is the lower one, and model 3000000012 is row 2
// of `anomodelo`. A bad value can get into the file at all because a SQLite column type is only a
// preference and text that is no number stays text.
void TestDatosPendientes::fallosNoImportanNada_data()
{
    QTest::addColumn<QString>("cambio"); // on the interface file; "-" for no file, "grande" for one of 300 MB
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<bool>("rechazado"); // the content is refused: the flag is cleared
    QTest::newRow("models without trimestre")
        << QStringLiteral("ALTER TABLE anomodelo DROP COLUMN trimestre") << QStringLiteral("trimestre") << true;
    // The modelo table already has three rows, so the added one is row 4.
    QTest::newRow("key 12a") << QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo) VALUES ('12a', 1)")
                             << QStringLiteral("La clave '12a' de la tabla modelo (fila 4) no es numérica") << true;
    // Longer than the column on every engine, SQLite included.
    QTest::newRow("name of 151")
        << QStringLiteral("UPDATE empresas SET nombre = '%1' WHERE idempresa = 5").arg(QString(151, u'ñ'))
        << QStringLiteral("Tabla empresas, clave 5, columna nombre (fila 2 del fichero): ") << true;
    // The key counter raised to it would overflow at the next new record.
    QTest::newRow("company key 2^63-1")
        << QStringLiteral("UPDATE empresas SET idempresa = 9223372036854775807 WHERE idempresa = 5")
        << QStringLiteral("La clave 9223372036854775807 de la tabla empresas (fila 2) está fuera del intervalo "
                          "admitido (de 1 a 4611686018427387904)")
        << true;
    // Keys start at 1, and the upper end of the range is 2^62, half of what a signed 64-bit number
    // can hold, which leaves the counter room to grow.
    QTest::newRow("negative model key")
        << QStringLiteral("UPDATE anomodelo SET idano = -7 WHERE idano = 3000000012")
        << QStringLiteral("La clave -7 de la tabla anomodelo (fila 2) está fuera del intervalo") << true;
    // The text stays as typed in the file, because SQLite turns text into a number only when the
    // whole of it reads as one.
    QTest::newRow("formula in a number column")
        << QStringLiteral("UPDATE anomodelo SET g = '=1+1' WHERE idano = 3000000011")
        << QStringLiteral("Tabla anomodelo, clave 3000000011, columna g (fila 1 del fichero): el valor '=1+1' "
                          "no es un número")
        << true;
    QTest::newRow("word in a whole-number column")
        << QStringLiteral("UPDATE anomodelo SET trimestre = 'cinco' WHERE idano = 3000000012")
        << QStringLiteral("columna trimestre (fila 2 del fichero): el valor 'cinco' no es un número") << true;
    // SQLite keeps 2.5 as a real number in a whole-number column, since converting it would lose
    // the half. The import has to notice the fraction itself.
    QTest::newRow("fraction in a whole-number column")
        << QStringLiteral("UPDATE anomodelo SET trimestre = 2.5 WHERE idano = 3000000012")
        << QStringLiteral("columna trimestre (fila 2 del fichero): el valor '2.5' no es un número entero") << true;
    // SQLite accepts 40000 in a smallint column, so with that engine the limit holds only if the
    // import checks it.
    QTest::newRow("smallint out of range")
        << QStringLiteral("UPDATE anomodelo SET trimestre = 40000 WHERE idano = 3000000012")
        << QStringLiteral("columna trimestre (fila 2 del fichero): el valor 40000 está fuera del intervalo de la "
                          "columna (de -32768 a 32767)")
        << true;
    // 2024 is a leap year, but its February still ends on the 29th. The file stores dates as text,
    // so nothing stopped this one on the way in.
    QTest::newRow("30 February")
        << QStringLiteral("UPDATE anomodelo SET fechafinal = '2024-02-30' WHERE idano = 3000000011")
        << QStringLiteral("columna fechafinal (fila 1 del fichero): el valor '2024-02-30' no es una fecha válida")
        << true;
    // A real day, refused for its form: the accepted dates of the file are written year-month-day.
    QTest::newRow("date in another form")
        << QStringLiteral("UPDATE anomodelo SET fechainicio = '31/12/2024' WHERE idano = 3000000011")
        << QStringLiteral("columna fechainicio (fila 1 del fichero): el valor '31/12/2024' no es una fecha válida")
        << true;
    // Two statements, separated at the semicolon by crearFichero(). The view has the column names
    // of the real table, so only its kind gives it away, and it must be refused before its rows
    // are counted or read, because they never end.
    QTest::newRow("endless companies")
        << QStringLiteral("DROP TABLE empresas; CREATE VIEW empresas AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                          "SELECT i + 1 FROM n) SELECT i AS idempresa, 'E' AS nombre, 'N' AS nif, 0 AS "
                          "tipoactividad, 0 AS observacion, NULL AS observaciones FROM n")
        << QStringLiteral("empresas no es una tabla de datos en el fichero de datos pendientes") << true;
    // 200000 generated rows plus the three of crearFichero() make 200003, just over the bound.
    // Their keys start at 4000000001 and so do not clash with the existing ones.
    QTest::newRow("too many yearly rows")
        << QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa) WITH RECURSIVE n(i) AS (SELECT 1 "
                          "UNION ALL SELECT i + 1 FROM n LIMIT 200000) SELECT 4000000000 + i, 3000000011, "
                          "3000000001 FROM n")
        << QStringLiteral("La tabla modelo del fichero de datos pendientes tiene más de 200000 filas") << true;
    QTest::newRow("file of 300 MB") << QStringLiteral("grande")
                                    << QStringLiteral("es demasiado grande (300 MB; se leen como mucho 256 MB)")
                                    << true;
    // The one case that is not a refusal of content: the flag stays at 1, so the data is imported
    // once the file turns up.
    QTest::newRow("no file") << QStringLiteral("-") << QStringLiteral("El fichero no existe") << false;
}

// Takes its snapshots after the file and the flag are in place and before the import, then
// requires rows and key counter to be unchanged. The import is called twice, because the second
// result depends on what the first did to the flag.
void TestDatosPendientes::fallosNoImportanNada()
{
    QFETCH(QString, cambio);
    QFETCH(QString, descripcion);
    QFETCH(bool, rechazado);
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QVERIFY(e.preparar(std::move(t)));
    if (cambio == u"grande") {
        // A sound file grown (sparse) past the bound.
        QVERIFY(e.crearFichero());
        QFile f(e.fichero());
        QVERIFY(f.resize(qint64(300) * 1024 * 1024));
    } else if (cambio != QLatin1String("-")) {
        QVERIFY(e.crearFichero(cambio));
    }
    e.ponerBandera(QStringLiteral("1"));
    const QStringList antes = e.programa();
    const qint64 contador = e.contador();

    QString error;
    QVERIFY(!workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error));
    // Only a part is compared, as the rows of the table give just the piece of the message that
    // identifies the cause, often the row and column.
    QVERIFY2(error.contains(descripcion), qPrintable(error));
    QCOMPARE(e.programa(), antes);
    // The counter is checked apart from the rows: a failed import must not leave it raised either.
    QCOMPARE(e.contador(), contador);
    // A refused file is not read again at the next load; a missing one is.
    QCOMPARE(e.bandera(), rechazado ? QStringLiteral("0") : QStringLiteral("1"));
    QString otra;
    // After a refusal the flag is 0, so the second call has nothing to do and returns true. With
    // the file missing the flag is still 1 and the call fails again. Both results are therefore
    // equal to `rechazado`.
    QVERIFY2(workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &otra) == rechazado, qPrintable(otra));
    // New records still get keys past the stored ones.
    QVERIFY(e.conexion().DameKey() > contador);
    // Read-only: the file was neither made nor changed.
    if (cambio == QLatin1String("-"))
        QVERIFY(!QFileInfo::exists(e.fichero()));
}

void TestDatosPendientes::sinBanderaNoLeeNada_data()
{
    QTest::addColumn<QString>("bandera");
    QTest::newRow("0") << QStringLiteral("0");
    // An empty value tells the test not to write the key at all, which is a different case from a
    // written 0.
    QTest::newRow("missing") << QString();
}

// Without the flag the file is not even opened: a missing one is no error.
void TestDatosPendientes::sinBanderaNoLeeNada()
{
    QFETCH(QString, bandera);
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QVERIFY(e.preparar(std::move(t)));
    if (!bandera.isEmpty())
        e.ponerBandera(bandera);
    // crearFichero() is not called in this test, so an attempt to read the file would fail and be
    // seen in the result.
    const QStringList antes = e.programa();
    QVERIFY(!workspace::HayDatosPendientes(e.ajustes()));
    QString error;
    QVERIFY2(workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error), qPrintable(error));
    QCOMPARE(e.programa(), antes);
    // Opening a missing SQLite database in the default mode creates it, so a file here would show
    // that the import had tried.
    QVERIFY(!QFileInfo::exists(e.fichero()));
}

VENNICK_TEST_MAIN(TestDatosPendientes)
#include "tst_datospendientes.moc"
