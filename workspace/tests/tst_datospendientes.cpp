// The import of pending data into a program database on the engine under
// test: new and existing rows by key, the flag written after the commit, the
// key counter raised past the imported keys, a second import that changes
// nothing, and failures (a missing column, a key that is no number, no file)
// that import nothing and leave the flag.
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

const QStringList &tablasImportadas()
{
    static const QStringList t { QStringLiteral("empresas"), QStringLiteral("anomodelo"),
                                 QStringLiteral("modelo") };
    return t;
}

constexpr qint64 kNueva = 3000000001;
constexpr qint64 kExistente = 5;

// The program database, the settings file and the interface folder.
class Entorno
{
public:
    bool preparar(std::unique_ptr<testsupport::TestDatabase> t)
    {
        if (!m_carpeta.isValid()
            || !m_mundo.preparar(std::move(t), QStringLiteral("pendientes.locon"),
                                 QStringList { QStringLiteral("contadorclaves") } + tablasImportadas())
            || !empresastest::prepararContador(db()))
            return false;
        m_ajustes.FicheroINI = m_carpeta.filePath(QStringLiteral("Quintara2009.ini"));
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
    QString fichero() const { return m_carpeta.filePath(QStringLiteral("datos/quintara2009int")); }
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
        QDir().mkpath(m_carpeta.filePath(QStringLiteral("datos")));
        const QString nombre = QStringLiteral("interfaz");
        bool ok = false;
        {
            QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            f.setDatabaseName(fichero());
            ok = f.open();
            for (const QString &tabla : tablasImportadas())
                ok = ok && datatest::crearTablaEsquema(f, Engine::SQLite, tabla);
            const QString modelo = QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, "
                                                  "trimestre, fechainicio, fechafinal, g, objetivo) "
                                                  "VALUES (?, ?, 2, ?, ?, ?, ?, ?, ?)");
            const QString anual = QStringLiteral(
                "INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ventas) VALUES (?, ?, ?, ?)");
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
            if (ok && !cambio.isEmpty())
                ok = ejecutar(f, cambio);
            f.close();
        }
        QSqlDatabase::removeDatabase(nombre);
        return ok;
    }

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
    QTemporaryDir m_carpeta { testsupport::scratchBase() + QStringLiteral("/pendientes-XXXXXX") };
    Mundo m_mundo;
    common::CVariablesEntorno m_ajustes;
};

} // namespace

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
    QVERIFY(!workspace::HayDatosPendientes(ajustes));
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("path"), QStringLiteral("/opt/quintara/"));
    QCOMPARE(workspace::FicheroDatosPendientes(ajustes),
             QStringLiteral("/opt/quintara/datos/quintara2009int"));
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"), QStringLiteral("1"));
    QVERIFY(workspace::HayDatosPendientes(ajustes));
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
    QVERIFY(e.contador() < 3000000012);

    QString error;
    QVERIFY2(workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error), qPrintable(error));
    QCOMPARE(e.bandera(), QStringLiteral("0"));
    const QSqlDatabase db = e.db();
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
    e.ponerBandera(QStringLiteral("1"));
    QVERIFY2(workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error), qPrintable(error));
    QCOMPARE(e.programa(), antes);
    QCOMPARE(e.bandera(), QStringLiteral("0"));
}

void TestDatosPendientes::fallosNoImportanNada_data()
{
    QTest::addColumn<QString>("cambio"); // on the interface file; "-" for no file
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("models without trimestre")
        << QStringLiteral("ALTER TABLE anomodelo DROP COLUMN trimestre") << QStringLiteral("trimestre");
    QTest::newRow("key 12a") << QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo) VALUES ('12a', 1)")
                             << QStringLiteral("La clave '12a' de la tabla modelo no es numérica");
    // Longer than the column on every engine, SQLite included.
    QTest::newRow("name of 151")
        << QStringLiteral("UPDATE empresas SET nombre = '%1' WHERE idempresa = 5").arg(QString(151, u'ñ'))
        << QStringLiteral("Tabla empresas, clave 5, columna nombre");
    QTest::newRow("no file") << QStringLiteral("-") << QStringLiteral("El fichero no existe");
}

void TestDatosPendientes::fallosNoImportanNada()
{
    QFETCH(QString, cambio);
    QFETCH(QString, descripcion);
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QVERIFY(e.preparar(std::move(t)));
    if (cambio != QLatin1String("-"))
        QVERIFY(e.crearFichero(cambio));
    e.ponerBandera(QStringLiteral("1"));
    const QStringList antes = e.programa();
    const qint64 contador = e.contador();

    QString error;
    QVERIFY(!workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error));
    QVERIFY2(error.contains(descripcion), qPrintable(error));
    QCOMPARE(e.programa(), antes);
    QCOMPARE(e.contador(), contador);
    QCOMPARE(e.bandera(), QStringLiteral("1"));
    // Read-only: the file was neither made nor changed.
    if (cambio == QLatin1String("-"))
        QVERIFY(!QFileInfo::exists(e.fichero()));
}

void TestDatosPendientes::sinBanderaNoLeeNada_data()
{
    QTest::addColumn<QString>("bandera");
    QTest::newRow("0") << QStringLiteral("0");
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
    const QStringList antes = e.programa();
    QVERIFY(!workspace::HayDatosPendientes(e.ajustes()));
    QString error;
    QVERIFY2(workspace::ImportarDatosPendientes(e.ajustes(), e.conexion(), &error), qPrintable(error));
    QCOMPARE(e.programa(), antes);
    QVERIFY(!QFileInfo::exists(e.fichero()));
}

VENNICK_TEST_MAIN(TestDatosPendientes)
#include "tst_datospendientes.moc"
