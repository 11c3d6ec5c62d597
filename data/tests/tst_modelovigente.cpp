// The check a save makes that its model still exists, on the engine under
// test: a model there passes, a deleted one is refused with the sentence the
// user reads, no open transaction is refused, and while a save's transaction
// holds the check a delete from another connection waits and gives up: it
// cannot slip in between the check and the writes.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/modelovigente.h"
#include "data/tests/support/programfixture.h"
#include "data/transactionguard.h"

#include <QtTest>

using testsupport::Engine;

namespace {

constexpr qint64 kModelo = 7001;

// A second connection (another workstation), its lock waits short; closed
// and removed when it goes.
class OtroPuesto
{
public:
    OtroPuesto(const QSqlDatabase &base, Engine motor)
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(base, kNombre);
        m_abierta = db.open();
        const QString espera = motor == Engine::PostgreSQL ? QStringLiteral("SET lock_timeout = 300")
            : motor == Engine::MariaDB                     ? QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")
                                                           : QStringLiteral("PRAGMA busy_timeout = 300");
        m_abierta = m_abierta && datatest::ejecutar(db, espera);
    }
    ~OtroPuesto()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kNombre, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kNombre);
    }
    bool abierta() const { return m_abierta; }
    bool borrar() const
    {
        return datatest::ejecutar(QSqlDatabase::database(kNombre, false),
                                  QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"), { kModelo });
    }

private:
    static constexpr const char *kNombre = "otropuesto";
    bool m_abierta = false;
};

} // namespace

class TestModeloVigente : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void existingModelPassesAndDeletedIsRefused();
    void deleteWaitsForTheSave();
    void findOrCreateOfADeletedModelMakesNothing_data();
    void findOrCreateOfADeletedModelMakesNothing();
};

void TestModeloVigente::existingModelPassesAndDeletedIsRefused()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    const QSqlDatabase db = t->database();
    QVERIFY(datatest::crearTablaEsquema(db, t->engine(), QStringLiteral("anomodelo")));
    QVERIFY(datatest::ejecutar(db, QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, 1)"),
                               { kModelo }));
    QString error;
    QVERIFY(!data::modeloVigente(db, kModelo, &error));
    QVERIFY2(error.contains(QStringLiteral("transacción")), qPrintable(error));
    {
        data::TransactionGuard transaccion(db);
        QVERIFY(transaccion.isActive());
        QVERIFY2(data::modeloVigente(db, kModelo, &error), qPrintable(error));
        QVERIFY(transaccion.commit());
    }
    QVERIFY(datatest::ejecutar(db, QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"), { kModelo }));
    data::TransactionGuard transaccion(db);
    QVERIFY(!data::modeloVigente(db, kModelo, &error));
    QCOMPARE(error, data::textoModeloBorrado());
    QCOMPARE(error,
             QStringLiteral("El modelo se ha eliminado desde otro puesto de trabajo; no se ha guardado nada."));
}

void TestModeloVigente::deleteWaitsForTheSave()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    const QSqlDatabase db = t->database();
    QVERIFY(datatest::crearTablaEsquema(db, t->engine(), QStringLiteral("anomodelo")));
    QVERIFY(datatest::ejecutar(db, QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, 1)"),
                               { kModelo }));
    OtroPuesto otro(db, t->engine());
    QVERIFY(otro.abierta());
    {
        data::TransactionGuard transaccion(db);
        QString error;
        QVERIFY2(data::modeloVigente(db, kModelo, &error), qPrintable(error));
        // The save's writes would come here: the delete cannot go first.
        QVERIFY(!otro.borrar());
        QVERIFY(transaccion.commit());
    }
    QCOMPARE(datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM anomodelo WHERE idano = ?"),
                                   { kModelo })
                 .toInt(),
             1);
    // Once the save has ended the delete goes through, and the next save
    // is refused.
    QVERIFY(otro.borrar());
    data::TransactionGuard transaccion(db);
    QString error;
    QVERIFY(!data::modeloVigente(db, kModelo, &error));
    QCOMPARE(error, data::textoModeloBorrado());
}

void TestModeloVigente::findOrCreateOfADeletedModelMakesNothing_data()
{
    QTest::addColumn<bool>("borrado");
    QTest::newRow("model there") << false;
    QTest::newRow("model deleted") << true;
}

// A find-or-create of a model's rows checks the model in its transaction: a
// deleted one makes no row and names the cause; one there gets its row.
void TestModeloVigente::findOrCreateOfADeletedModelMakesNothing()
{
    QFETCH(bool, borrado);
    VENNICK_OPEN_TEST_DATABASE(t);
    const QSqlDatabase db = t->database();
    QVERIFY(datatest::crearTablaEsquema(db, t->engine(), QStringLiteral("anomodelo")));
    QVERIFY(datatest::ejecutar(db, QStringLiteral("CREATE TABLE filamodelo (idano INTEGER NOT NULL)")));
    QVERIFY(datatest::ejecutar(db, QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, 1)"),
                               { kModelo }));
    if (borrado)
        QVERIFY(datatest::ejecutar(db, QStringLiteral("DELETE FROM anomodelo WHERE idano = ?"), { kModelo }));
    const auto filas = [&] {
        return datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM filamodelo WHERE idano = ?"),
                                     { kModelo })
            .toInt();
    };
    bool creada = false;
    QString fallo;
    const data::CreacionUnica hecho = data::crearUnaVez(
        db, { QStringLiteral("filamodelo"), QString::number(kModelo) }, [&] { return filas() == 0; },
        [&] {
            creada = datatest::ejecutar(db, QStringLiteral("INSERT INTO filamodelo (idano) VALUES (?)"),
                                        { kModelo });
        },
        &fallo, kModelo);
    QCOMPARE(hecho, borrado ? data::CreacionUnica::Fallida : data::CreacionUnica::Creada);
    QCOMPARE(creada, !borrado);
    QCOMPARE(fallo, borrado ? data::textoModeloBorrado() : QString());
    QCOMPARE(filas(), borrado ? 0 : 1);
    QVERIFY(!data::TransactionGuard::openOn(db));
}

VENNICK_TEST_MAIN(TestModeloVigente)
#include "tst_modelovigente.moc"
