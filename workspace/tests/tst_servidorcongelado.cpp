// The workspace's writes against a server that stops answering (a frozen
// relay in front of it): the company creation and the import of an exchange
// file each end within the statement time-out plus a margin with the
// Spanish reason of a lost connection, leave nothing written, and work again
// once the server answers.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/sqlfailure.h"
#include "data/tests/support/relevotcp.h"
#include "workspace/empresasdatos.h"
#include "workspace/intercambiocontable.h"
#include "workspace/tests/empresasfixture.h"
#include "workspace/tests/intercambiofixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>

using empresastest::contar;
using statementstest::Mundo;

namespace {

// The time-out is in seconds and the margin in milliseconds, so a write may take up to 2 * 1000 +
// 1500 = 3500 ms.
constexpr int kSegundos = 2;
constexpr int kMargenMs = 1500;

enum class Escritura { Creacion, Importacion };

// The same list goes to the set-up of the test's world and to the count in filas, so a table added
// here takes part in both.
const QStringList &tablas()
{
    static const QStringList t { QStringLiteral("empresas"),    QStringLiteral("anomodelo"),
                                 QStringLiteral("contablepyg"), QStringLiteral("contablebalance"),
                                 QStringLiteral("mod201p4"),    QStringLiteral("mod201p5") };
    return t;
}

// One run of the write; false with the description the user reads.
bool escribir(Escritura escritura, data::OConexionBasedatos &conexion, QString *error)
{
    if (escritura == Escritura::Creacion) {
        const workspace::NuevaEmpresa nueva { QStringLiteral("Empresa"), QStringLiteral("B1"), 2, 5,
                                              QDate(2020, 1, 1),         QDate(2024, 12, 31),  0 };
        return workspace::CrearEmpresaConModelo(common::ProgramId::Halvex, conexion, nueva, error)
            .has_value();
    }
    const workspace::LecturaIntercambio l
        = workspace::leerTextoIntercambio(intercambiotest::textoIntercambio({}), {});
    // The fixture's text failed to parse, which has nothing to do with the server. Its own message
    // differs from the lost-connection text, so the test cannot take this for the failure it
    // expects.
    if (!l.datos) {
        *error = QStringLiteral("fichero de intercambio no leído");
        return false;
    }
    return workspace::IntroducirModeloContable(*l.datos, conexion, QDate(2026, 3, 15), error).has_value();
}

// The total over all the tables is zero only when none of them holds a row, which is how the test
// sees that a write left nothing behind.
qint64 filas(const QSqlDatabase &db)
{
    qint64 n = 0;
    for (const QString &tabla : tablas())
        n += contar(db, QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
    return n;
}

} // namespace

// Needed for the data column; it stands outside the unnamed namespace because the macro
// specialises a Qt template and must be used at global scope.
Q_DECLARE_METATYPE(Escritura)

class TestServidorCongelado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escrituraAcotada_data();
    void escrituraAcotada();
};

void TestServidorCongelado::escrituraAcotada_data()
{
    QTest::addColumn<Escritura>("escritura");
    QTest::newRow("company creation") << Escritura::Creacion;
    QTest::newRow("import of an exchange file") << Escritura::Importacion;
}

void TestServidorCongelado::escrituraAcotada()
{
    QFETCH(Escritura, escritura);
    VENNICK_OPEN_TEST_DATABASE(t);
    QVERIFY(t->server());
    // The port is read here because the test database is moved into the world a few lines below,
    // after which `t` no longer holds it.
    datatest::RelevoTcp relevo(t->server()->port);
    QVERIFY(relevo.puerto() > 0);
    Mundo m;
    QVERIFY(m.preparar(std::move(t), QStringLiteral("congelado.locon"),
                       QStringList { QStringLiteral("contadorclaves") } + tablas()));
    QVERIFY(empresastest::prepararContador(m.db()));
    data::OConexionBasedatos &o = m.conexion();
    // From here the program's connection goes through the relay. Port and time-out must be set
    // before the persistent connection is created, since that is when they are put to use.
    o.BaseDatos_Puerto = relevo.puerto();
    o.TiempoEsperaConsulta = kSegundos;
    o.ConexionPersistenteCrear(kSegundos);
    // Without this check a connection that never came up would make the write fail too, and the
    // test would pass for the wrong reason.
    QCOMPARE(o.EstadoServidor(), qint32(data::OConexionBasedatos::EstadoConectado));
    const QSqlDatabase compartida = o.ConexionPersistente();

    // Frozen only once the connection is up, so the write meets a server that falls silent and not
    // one that refuses to connect.
    relevo.congelar();
    QElapsedTimer reloj;
    reloj.start();
    QString error;
    QVERIFY(!escribir(escritura, o, &error));
    QVERIFY2(reloj.elapsed() <= kSegundos * 1000 + kMargenMs, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(error, data::textoFalloSql(data::FalloSql::ConexionPerdida));
    // The failure comes back through the return value and the error text alone; no message may
    // have been shown on the way.
    QVERIFY(m.mensajes().texts().isEmpty());

    relevo.descongelar();
    QVERIFY(datatest::servidorVueltoParaElPrograma(compartida));
    // Counted before the second write, which is expected to fill these same tables.
    QCOMPARE(filas(m.db()), qint64(0));
    // The same connection object is used again without the test setting it up anew.
    QVERIFY2(escribir(escritura, o, &error), qPrintable(error));
    QVERIFY(filas(m.db()) > 0);
}

VENNICK_TEST_MAIN(TestServidorCongelado)
#include "tst_servidorcongelado.moc"
