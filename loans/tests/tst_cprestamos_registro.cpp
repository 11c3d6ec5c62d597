// The loan record on each engine: the table of the shipped schema script,
// save (a new row with a 64-bit key that the loan keeps, then updates of
// that row), load with the Null rules, and the failures of both.
#include "common/currency.h"
#include "common/dayserial.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "loans/cprestamos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>

using common::Currency;
using loans::CPrestamos;
using testsupport::Engine;

namespace {

using datatest::ejecutar;

// Returns the loan table's row count, or -1 when the query fails. No real count is negative, so a
// failed query breaks the caller's comparison and cannot pass for an empty table.
int filas(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM mobe_prestamoshipotecarios")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

// Fixture shared by the loan record tests. QtTest runs init() and cleanup() around each test
// function and each data row, so no test sees another's objects. The database part is left to
// preparar(), which a test calls through PREPARAR(), so a test that needs no server can still run
// without one.
class TestCPrestamosRegistro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveAddsRowThenUpdatesIt();
    void loadRoundTrip();
    void loadNullRow_data();
    void loadNullRow();
    void failedLoadIsNotSaved();
    void failureReportsToTheServicePassedIn();
    void saveWithoutDatabaseFails();

private:
    // Creates the test database, the loan table and the loaded connection. On false, m_bd tells
    // the two cases apart: null means no database could be had, set means a later step failed.
    bool preparar();
    // Dereferences m_bd, so it may be called only once preparar() has created the database.
    QSqlDatabase db() const { return m_bd->database(); }
    // A loan's inputs that reach the test database.
    CPrestamos::Entradas entradas() const { return { m_conexion.get(), 0, QString(), *m_mensajes }; }
    // Opens the loan's row by key as the panel and the loaders do.
    bool abrirFila(data::Recordset &rs, qint64 clave);
    // Stores the loan 5000000000 and opens it with a Null key.
    bool filaSinClave(data::Recordset &rs);

    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<common::ProgramContext> m_contexto;
    // The context that was current before init(). It is not owned here; cleanup() puts it back.
    common::ProgramContext *m_previo = nullptr;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
};

void TestCPrestamosRegistro::init()
{
    // The folders come first because preparing the context uses them, and the context is prepared
    // before it becomes the current one.
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    m_contexto = std::make_unique<common::ProgramContext>(common::ProgramId::Halvex);
    datatest::prepararPrograma(*m_contexto, *m_carpetas);
    // setCurrent() hands back the context it replaces, which is kept for cleanup().
    m_previo = common::ProgramContext::setCurrent(m_contexto.get());
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

void TestCPrestamosRegistro::cleanup()
{
    // The connection was loaded from the test database, so it goes before it. Both pointers are
    // still null after a test that skipped or needed no database, and resetting them then does
    // nothing.
    m_conexion.reset();
    m_bd.reset();
    // The previous context is restored before m_contexto is destroyed; otherwise the current
    // context would point to a deleted object.
    common::ProgramContext::setCurrent(m_previo);
    m_mensajes.reset();
    m_contexto.reset();
    m_carpetas.reset();
}

bool TestCPrestamosRegistro::preparar()
{
    QString why;
    m_bd = testsupport::TestDatabase::create(testsupport::engineUnderTest(), &why);
    if (!m_bd) {
        // A missing server is worth a warning in CI, where PREPARAR() turns it into a failure.
        // Elsewhere the test is just skipped.
        if (testsupport::runningInCi())
            qWarning("%s", qPrintable(why));
        return false;
    }
    // From here on m_bd is set, so a false return counts as a failure on any machine, not as a
    // skip.
    if (!datatest::crearTablaEsquema(db(), m_bd->engine(), QStringLiteral("mobe_prestamoshipotecarios"),
                                     &why)) {
        qWarning("no loan table: %s", qPrintable(why));
        return false;
    }
    m_conexion = std::make_unique<data::OConexionBasedatos>();
    m_conexion->Eventos = false;
    if (!datatest::cargarConexion(*m_conexion, *m_bd, *m_carpetas, QStringLiteral("prestamos.loconb")))
        return false;
    return true;
}

bool TestCPrestamosRegistro::abrirFila(data::Recordset &rs, qint64 clave)
{
    // The same recordset may be passed again: the tests reopen it after changing the row. On false
    // the reason is in rs.lastErrorText().
    return rs.open(m_conexion->ConexionPersistente(),
                   QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idprestamo = ?"),
                   { clave });
}

bool TestCPrestamosRegistro::filaSinClave(data::Recordset &rs)
{
    // The row keeps its real key; it is the SELECT that puts a literal NULL in the idprestamo
    // column. It has no WHERE, so it counts on the new row being the sole one in the table. If the
    // insert fails, the recordset is not opened.
    return ejecutar(db(),
                    QStringLiteral("INSERT INTO mobe_prestamoshipotecarios (idprestamo, nombre, principal)"
                                   " VALUES (?, ?, ?)"),
                    { qint64(5000000000), QStringLiteral("uno"), 1000.0 })
        && rs.open(m_conexion->ConexionPersistente(),
                   QStringLiteral("SELECT NULL AS idprestamo, principal FROM mobe_prestamoshipotecarios"));
}

// A macro and not a function, because QFAIL and QSKIP return from the function they stand in;
// inside a helper they would leave the helper and the test would run on without a database.
#define PREPARAR()                                                                                           \
    if (!preparar()) {                                                                                       \
        if (testsupport::runningInCi() || m_bd)                                                              \
            QFAIL("the test database could not be prepared");                                                \
        QSKIP("no server for this engine");                                                                  \
    }

void TestCPrestamosRegistro::saveAddsRowThenUpdatesIt()
{
    PREPARAR();
    CPrestamos p(entradas());
    QCOMPARE(p.baseDatos(), m_conexion.get());
    p.Nombre = QStringLiteral("Préstamo Ñandú");
    // 2^33 + 5 is 8589934597. Cut to 32 bits it would become 5, so the comparison below catches a
    // narrow bind or column.
    p.Idano = (qint64(1) << 33) + 5;
    p.Principal = Currency(100000.0);
    // Rates are held as fractions in the object and as percentages in the table: 0.0312 here is
    // read back as 3.12.
    p.interesnominal = Currency(0.0312);
    p.anosprestamo = 20.0f;
    p.Fraccionamiento = 12;
    p.diferencial = Currency(0.0075);
    p.PorcentajeComisionApertura = Currency(0.01);
    p.INA = Currency(30000.0);
    p.FechaConcesion = common::toDaySerial(QDate(2024, 1, 15));
    // A key of 0 marks a loan without a row yet; the first save has to fill it in.
    QVERIFY(p.idprestamo == 0);

    QVERIFY2(p.GuardarPrestamoenBaseDatos(), qPrintable(m_mensajes->texts().join(u'\n')));
    QCOMPARE(m_mensajes->count(), 0);
    const qint64 clave = p.idprestamo;
    // The table was empty, yet the key must already exceed 2147483647, so code that holds it in an
    // int would fail at once.
    QVERIFY2(clave > std::numeric_limits<qint32>::max(), qPrintable(QString::number(clave)));
    QCOMPARE(filas(db()), 1);

    // The row is read with plain SQL and not with CargarenPrestamo, so a conversion error made
    // alike in save and load cannot cancel itself out.
    QSqlQuery q(db());
    QVERIFY(q.prepare(QStringLiteral(
        "SELECT idprestamo, nombre, idano, principal, interesnominal, diferencial, "
        "porcentajecomisionapertura,"
        " fraccionamiento, anosprestamo, interesvariable, prestamopersonal, fechaconcesion, importecuota,"
        " gradoendeudamiento, interesestotalespagados, capitalamortizado, capitalpendiente, ina"
        " FROM mobe_prestamoshipotecarios WHERE idprestamo = ?")));
    q.addBindValue(clave);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toLongLong(), clave);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Préstamo Ñandú"));
    QCOMPARE(q.value(2).toLongLong(), p.Idano);
    QCOMPARE(q.value(3).toDouble(), 100000.0);
    QCOMPARE(q.value(4).toDouble(), 3.12); // in percent
    QCOMPARE(q.value(5).toDouble(), 0.75);
    QCOMPARE(q.value(6).toDouble(), 1.0);
    QCOMPARE(q.value(7).toInt(), 12);
    QCOMPARE(q.value(8).toDouble(), 20.0);
    // The test sets neither this flag nor the next, so these are the object's defaults: both true,
    // and true is stored as -1.
    QCOMPARE(q.value(9).toInt(), -1);
    QCOMPARE(q.value(10).toInt(), -1);
    QCOMPARE(q.value(11).toDate(), QDate(2024, 1, 15));
    QVERIFY(std::fabs(q.value(12).toDouble() - p.ImporteCuota()) < 1e-9);
    // Both sides are compared as raw Currency integers, which drops any floating point noise finer
    // than Currency can hold.
    QCOMPARE(Currency(q.value(13).toDouble()).raw(), p.GradoEndeudamientoFinanciero().raw());
    QCOMPARE(Currency(q.value(14).toDouble()).raw(), p.interesestotalespagados().raw());
    // Nothing sets the revision date: nothing repaid yet, all pending.
    QVERIFY(std::fabs(q.value(15).toDouble()) <= 0.0001);
    QVERIFY(std::fabs(q.value(16).toDouble() - 100000.0) <= 0.0001);
    QCOMPARE(q.value(17).toDouble(), 30000.0);
    // Ends the open read before the loan is saved again; on some engines a pending result can hold
    // up an update of the same row.
    q.finish();

    // The second save updates the same row.
    p.Principal = Currency(90000.0);
    p.interesnominal = Currency();
    QVERIFY(p.GuardarPrestamoenBaseDatos());
    // Both checks are needed: a second insert would show in the row count, and a row replaced
    // under a new key would show in the key.
    QCOMPARE(p.idprestamo, clave);
    QCOMPARE(filas(db()), 1);
    QVERIFY(q.prepare(QStringLiteral(
        "SELECT principal, interesnominal FROM mobe_prestamoshipotecarios WHERE idprestamo = ?")));
    q.addBindValue(clave);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toDouble(), 90000.0);
    QCOMPARE(q.value(1).toDouble(), 0.0); // a zero rate is written as 0
}

// Saves one loan and loads it into a second object, so whatever matches has travelled through the
// row.
void TestCPrestamosRegistro::loadRoundTrip()
{
    PREPARAR();
    CPrestamos original(entradas());
    original.Nombre = QStringLiteral("Prestamos Bancarios");
    original.Idano = 4242;
    original.IDBanco = (qint64(1) << 35) + 1;
    original.Principal = Currency(123456.78);
    original.interesnominal = Currency(0.0312);
    // 12.5 has an exact binary form, so the float can be compared for equality after its trip
    // through the column.
    original.anosprestamo = 12.5f;
    original.Fraccionamiento = 4;
    original.TipoPrestamo = 1;
    // The opposite of what a Null column loads as, so a flag that was not read would show.
    original.InteresVariable = false;
    original.diferencial = Currency(0.0125);
    original.PorcentajeHipoteca = Currency(0.8);
    original.PorcentajeComisionApertura = Currency(0.005);
    original.comisionCancelacionParcial = Currency(0.01);
    original.ComisionCancelacionTotal = Currency(0.02);
    original.DesgravacionFiscal = true;
    original.INA = Currency(45000.5);
    original.FechaConcesion = common::toDaySerial(QDate(2023, 7, 31));
    QVERIFY(original.GuardarPrestamoenBaseDatos());
    // The tax paid is read only: set it in the row.
    QVERIFY(ejecutar(db(),
                     QStringLiteral("UPDATE mobe_prestamoshipotecarios SET irpf = ? WHERE idprestamo = ?"),
                     { 2500.25, original.idprestamo }));

    data::Recordset rs;
    QVERIFY2(abrirFila(rs, original.idprestamo), qPrintable(rs.lastErrorText()));
    CPrestamos p(entradas());
    p.PrestamoPersonal = false; // never loaded: keeps the object's value
    QVERIFY(p.CargarenPrestamo(rs, QStringLiteral("conexion")));
    QVERIFY(!p.loadFailed());
    QCOMPARE(m_mensajes->count(), 0);
    QCOMPARE(p.CadenaConexion, QStringLiteral("conexion"));
    QCOMPARE(p.idprestamo, original.idprestamo);
    QCOMPARE(p.Nombre, original.Nombre);
    QCOMPARE(p.Idano, original.Idano);
    QCOMPARE(p.IDBanco, original.IDBanco);
    QCOMPARE(p.Principal.raw(), original.Principal.raw());
    QCOMPARE(p.interesnominal.raw(), original.interesnominal.raw());
    QCOMPARE(p.anosprestamo, original.anosprestamo);
    QCOMPARE(p.Fraccionamiento, original.Fraccionamiento);
    QCOMPARE(p.TipoPrestamo, original.TipoPrestamo);
    QCOMPARE(p.InteresVariable, false);
    QCOMPARE(p.diferencial.raw(), original.diferencial.raw());
    QCOMPARE(p.PorcentajeHipoteca.raw(), original.PorcentajeHipoteca.raw());
    QCOMPARE(p.PorcentajeComisionApertura.raw(), original.PorcentajeComisionApertura.raw());
    QCOMPARE(p.comisionCancelacionParcial.raw(), original.comisionCancelacionParcial.raw());
    QCOMPARE(p.ComisionCancelacionTotal.raw(), original.ComisionCancelacionTotal.raw());
    QCOMPARE(p.DesgravacionFiscal, true);
    QCOMPARE(p.INA.raw(), original.INA.raw());
    QCOMPARE(p.RAIRPF.raw(), Currency(2500.25).raw());
    QCOMPARE(p.FechaConcesion, original.FechaConcesion);
    QCOMPARE(p.PrestamoPersonal, false);
    QVERIFY(std::fabs(p.ImporteCuota() - original.ImporteCuota()) < 1e-9);

    // A stored 3.125 % keeps two decimals of a point; a stored 0 reads 0.0001.
    QVERIFY(ejecutar(
        db(), QStringLiteral("UPDATE mobe_prestamoshipotecarios SET interesnominal = ? WHERE idprestamo = ?"),
        { 3.125, original.idprestamo }));
    // Opened again after the UPDATE so that the load works from the changed row, not from the
    // earlier result.
    QVERIFY(abrirFila(rs, original.idprestamo));
    QVERIFY(p.CargarenPrestamo(rs));
    // 3.125 % is 0.03125 as a fraction, one decimal too many; the expected result is 0.0312, not
    // 0.0313.
    QCOMPARE(p.interesnominal.raw(), Currency(0.0312).raw());
    QVERIFY(ejecutar(
        db(), QStringLiteral("UPDATE mobe_prestamoshipotecarios SET interesnominal = ? WHERE idprestamo = ?"),
        { 0.0, original.idprestamo }));
    QVERIFY(abrirFila(rs, original.idprestamo));
    QVERIFY(p.CargarenPrestamo(rs));
    QCOMPARE(p.interesnominal.raw(), Currency(0.0001).raw());
    QVERIFY(p.GuardarPrestamoenBaseDatos());
    QSqlQuery q(db());
    QVERIFY(q.prepare(
        QStringLiteral("SELECT interesnominal FROM mobe_prestamoshipotecarios WHERE idprestamo = ?")));
    q.addBindValue(original.idprestamo);
    QVERIFY(q.exec() && q.next());
    // Loading and saving is not neutral for a zero rate: the stored 0 was read as 0.0001 and goes
    // back as 0.01 %. A zero set on the object itself is written as 0, as saveAddsRowThenUpdatesIt
    // checks.
    QCOMPARE(q.value(0).toDouble(), 0.01);
}

void TestCPrestamosRegistro::loadNullRow_data()
{
    QTest::addColumn<bool>("objetoUsado");
    QTest::newRow("into a fresh loan") << false;
    // The second case finds values left over from an earlier loan, which a load that skips Null
    // columns would let through.
    QTest::newRow("into a loan that held another loan") << true;
}

void TestCPrestamosRegistro::loadNullRow()
{
    QFETCH(bool, objetoUsado);
    PREPARAR();
    const qint64 clave = (qint64(1) << 40) + 3;
    QVERIFY(ejecutar(db(), QStringLiteral("INSERT INTO mobe_prestamoshipotecarios (idprestamo) VALUES (?)"),
                     { clave }));
    CPrestamos p(entradas());
    // Set in both cases, since this is the field that a Null must leave alone.
    p.Idano = 99;
    // Each of these differs from the value expected after the load, so a leftover cannot pass.
    if (objetoUsado) {
        p.Nombre = QStringLiteral("otro");
        p.Fraccionamiento = 4;
        p.diferencial = Currency(0.01);
        p.anosprestamo = 7.0f;
        p.TipoPrestamo = 1;
        p.InteresVariable = false;
        p.INA = Currency(1.0);
        p.FechaConcesion = 45000.0;
    }
    data::Recordset rs;
    QVERIFY(abrirFila(rs, clave));
    QVERIFY2(p.CargarenPrestamo(rs), qPrintable(m_mensajes->texts().join(u'\n')));
    QCOMPARE(m_mensajes->count(), 0);
    QCOMPARE(p.idprestamo, clave);
    QCOMPARE(p.Idano, qint64(99)); // a Null model keeps the object's
    QCOMPARE(p.Nombre, QString());
    QCOMPARE(p.Fraccionamiento, 0);
    QCOMPARE(p.diferencial.raw(), qint64(0));
    QCOMPARE(p.anosprestamo, 0.0f);
    // A Null rate ends up at the same 0.0001 as a stored 0.
    QCOMPARE(p.interesnominal.raw(), Currency(0.0001).raw());
    QCOMPARE(p.TipoPrestamo, 0);
    // The two flags differ on Null: this one becomes true, DesgravacionFiscal false.
    QVERIFY(p.InteresVariable);
    QVERIFY(!p.DesgravacionFiscal);
    QCOMPARE(p.INA.raw(), qint64(0));
    QCOMPARE(p.FechaConcesion, 0.0);
    QCOMPARE(p.Principal.raw(), qint64(0));

    // Saving it back updates that row (the computed columns fall back).
    QVERIFY2(p.GuardarPrestamoenBaseDatos(), qPrintable(m_mensajes->texts().join(u'\n')));
    QCOMPARE(filas(db()), 1);
}

void TestCPrestamosRegistro::failedLoadIsNotSaved()
{
    PREPARAR();
    // A Null key is a load failure.
    data::Recordset rs;
    QVERIFY2(filaSinClave(rs), qPrintable(rs.lastErrorText()));
    CPrestamos p(entradas());
    // The row holds 1000, so finding 7 after the load proves that the principal was not read.
    p.Principal = Currency(7.0);
    QVERIFY(!p.CargarenPrestamo(rs));
    QVERIFY(p.loadFailed());
    QCOMPARE(m_mensajes->count(), 1);
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Critical);
    QVERIFY2(m_mensajes->last().text.startsWith(QStringLiteral("Error en CargarenPrestamo: ")),
             qPrintable(m_mensajes->last().text));
    QCOMPARE(p.Principal.raw(), Currency(7.0).raw()); // stopped at the key

    // Saving it writes nothing and says so.
    QVERIFY(!p.GuardarPrestamoenBaseDatos());
    QCOMPARE(m_mensajes->count(), 2);
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Exclamation);
    QVERIFY(m_mensajes->last().text.startsWith(QStringLiteral("Error en GuardarPrestamo: ")));
    QCOMPARE(filas(db()), 1);

    // A column the query lacks fails at that column; a good load clears the mark.
    QVERIFY(rs.open(m_conexion->ConexionPersistente(),
                    QStringLiteral("SELECT idprestamo, principal FROM mobe_prestamoshipotecarios")));
    // Columns read before the failure stay in the object, so it now has a valid key and principal
    // but is otherwise incomplete. The key alone therefore cannot tell whether a save may go
    // ahead; loadFailed() has to, or the row could be overwritten with partial data.
    QVERIFY(!p.CargarenPrestamo(rs));
    QCOMPARE(p.idprestamo, qint64(5000000000));
    QCOMPARE(p.Principal.raw(), Currency(1000.0).raw());
    QVERIFY(abrirFila(rs, 5000000000));
    QVERIFY(p.CargarenPrestamo(rs));
    QVERIFY(!p.loadFailed());
    // With the mark cleared, the same object saves again, and the count shows it updated its row.
    QVERIFY(p.GuardarPrestamoenBaseDatos());
    QCOMPARE(filas(db()), 1);
}

void TestCPrestamosRegistro::failureReportsToTheServicePassedIn()
{
    PREPARAR();
    // A Null key is a load failure.
    data::Recordset rs;
    QVERIFY2(filaSinClave(rs), qPrintable(rs.lastErrorText()));
    // A recorder of its own while the fixture's stays installed.
    common::MessageRecorder pasado;
    CPrestamos p(CPrestamos::Entradas { m_conexion.get(), 0, QString(), pasado });
    QVERIFY(!p.CargarenPrestamo(rs));
    QVERIFY(!p.GuardarPrestamoenBaseDatos());
    // The recorder installed by init() stays empty: both messages went to the service given in the
    // inputs.
    QCOMPARE(m_mensajes->count(), 0);
    QCOMPARE(pasado.count(), 2);
    QVERIFY2(pasado.records().at(0).text.startsWith(QStringLiteral("Error en CargarenPrestamo: ")),
             qPrintable(pasado.records().at(0).text));
    QVERIFY(pasado.records().at(1).text.startsWith(QStringLiteral("Error en GuardarPrestamo: ")));
    QCOMPARE(pasado.records().at(0).title, QCoreApplication::applicationName());
}

void TestCPrestamosRegistro::saveWithoutDatabaseFails()
{
    // PREPARAR() is left out on purpose, so this test runs without a server too.
    CPrestamos p(CPrestamos::Entradas { nullptr, 0, QString(), *m_mensajes }); // no database object anywhere
    QVERIFY(p.baseDatos() == nullptr);
    p.Principal = Currency(1000.0);
    QVERIFY(!p.GuardarPrestamoenBaseDatos());
    // The save reports the missing database as an ordinary failure, with one message and a false
    // return.
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY(m_mensajes->last().text.startsWith(QStringLiteral("Error en GuardarPrestamo: ")));
}

VENNICK_TEST_MAIN(TestCPrestamosRegistro)
#include "tst_cprestamos_registro.moc"
