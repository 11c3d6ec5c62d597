// The statement time-out of the database object: the connection file's key
// and its default, a slow statement on a live server (or a file locked by
// another connection) and a server that stops answering, each ending as a
// lost connection within the time-out and working again afterwards, and the
// record keys' Spanish reasons; the please-wait process of a call that has
// not answered within a second.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/bulkwriter.h"
#include "data/esperaservidor.h"
#include "data/oconexionbasedatos.h"
#include "data/oconexionbasedatos_p.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "data/tests/support/programfixture.h"
#include "data/tests/support/relevotcp.h"
#include "data/transactionguard.h"
#include "data/xelcia4.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <chrono>
#include <optional>
#include <thread>

#include <unistd.h>

using data::FalloSql;
using data::OConexionBasedatos;
using testsupport::Engine;

Q_DECLARE_METATYPE(FalloSql)

namespace {

constexpr int kSegundos = 2;

// A program context on scratch folders and a database object on the test
// database.
class Entorno
{
public:
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        m_conexion.setPrograma(&m_contexto.programa());
    }
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    bool cargar(const testsupport::TestDatabase &t, const QList<QPair<QString, QString>> &claves = {})
    {
        if (!datatest::cargarConexion(m_conexion, t, m_carpetas, QStringLiteral("tiempo.locon")))
            return false;
        if (claves.isEmpty())
            return true;
        data::XelCIA4 almacen;
        for (const auto &[clave, valor] : claves) {
            if (!m_conexion.Guardarvariable(clave, valor, almacen))
                return false;
        }
        QString fichero = m_conexion.ficheroConexion;
        const bool ok = m_conexion.AbrirConexion(fichero, almacen, QString());
        if (t.engine() == Engine::SQLite) {
            m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
            m_conexion.BaseDatos_NombreBaseDatos = t.filePath();
        }
        return ok;
    }

    // The object on the server through the relay, with the short time-out
    // (or the connection file's).
    bool porRelevo(const datatest::RelevoTcp &relevo, bool plazoCorto = true)
    {
        m_conexion.BaseDatos_Puerto = relevo.puerto();
        if (plazoCorto)
            m_conexion.TiempoEsperaConsulta = kSegundos;
        m_conexion.ConexionPersistenteCrear(plazoCorto ? kSegundos : int(OConexionBasedatos::TiempoEsperaPorDefecto));
        if (m_conexion.EstadoServidor() != qint32(OConexionBasedatos::EstadoConectado))
            return false;
        m_compartida = m_conexion.ConexionPersistente().connectionName();
        return true;
    }

    // Once the relay runs again: the program's own try of the server has
    // found it back.
    bool esperarVuelta() const
    {
        return datatest::servidorVueltoParaElPrograma(QSqlDatabase::database(m_compartida, false));
    }

    OConexionBasedatos &conexion() { return m_conexion; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    OConexionBasedatos m_conexion;
    common::ScopedMessageRecorder m_mensajes;
    QString m_compartida;
};

// Runs the statement on db, a connection of the object, as any caller does;
// the class of its failure (Ninguno on success) and the time it took.
FalloSql ejecutarAcotado(QSqlDatabase db, const QString &sql, qint64 *ms)
{
    QElapsedTimer reloj;
    reloj.start();
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    *ms = reloj.elapsed();
    return ok ? FalloSql::Ninguno : data::clasificarFalloSql(db, q.lastError());
}

// Table filas (id, n) on the test database.
bool crearFilas(const testsupport::TestDatabase &t)
{
    return datatest::ejecutar(t.database(),
                              QStringLiteral("CREATE TABLE filas (id BIGINT NOT NULL PRIMARY KEY, n INTEGER)")
                                  + data::SqlDialect::forDatabase(t.database()).tableOptions());
}

// The shared connection answers again.
bool respondeOtraVez(OConexionBasedatos &o)
{
    QSqlDatabase db = o.ConexionPersistente();
    QSqlQuery q(db);
    return db.isOpen() && q.exec(QStringLiteral("SELECT 1")) && q.next() && q.value(0).toInt() == 1;
}

// A user action as a load or a save makes it: reads of the shared
// connection, each followed by its query and going on after a failure, a
// recordset and a record key. How many of its seven calls failed.
int accion(OConexionBasedatos &o)
{
    int fallos = 0;
    for (int i = 0; i < 5; ++i) {
        QSqlDatabase db = o.ConexionPersistente();
        QSqlQuery q(db);
        if (!db.isOpen() || !q.exec(QStringLiteral("SELECT n FROM filas")))
            ++fallos;
    }
    data::Recordset rs;
    if (!rs.open(o.ConexionPersistente(), QStringLiteral("SELECT * FROM filas WHERE id = ?"), { qint64(1) }))
        ++fallos;
    if (o.DameKey() == 0)
        ++fallos;
    return fallos;
}

// The please-wait as a process that writes down when it started (ms of the
// wall clock), the descriptors it holds and its pid, then waits to be ended.
class EsperaVisible
{
public:
    EsperaVisible()
    {
        const std::string marca
            = QFile::encodeName(m_carpeta.filePath(QStringLiteral("espera"))).toStdString();
        data::setOrdenEsperaServidor({ "/bin/sh", "-c",
                                       "date +%s%3N > \"$1.t\"; ls -l /proc/$$/fd > \"$1.fd\"; echo $$ > "
                                       "\"$1.n\"; mv \"$1.n\" \"$1\"; "
                                       "exec sleep 60",
                                       "espera", marca });
    }
    ~EsperaVisible() { data::setOrdenEsperaServidor({}); }

    // When it started, if it did.
    std::optional<qint64> inicio() const
    {
        QFile pid(m_carpeta.filePath(QStringLiteral("espera")));
        QFile t(m_carpeta.filePath(QStringLiteral("espera.t")));
        if (!pid.open(QIODevice::ReadOnly) || !t.open(QIODevice::ReadOnly))
            return std::nullopt;
        m_pid = pid.readAll().trimmed().toInt();
        return t.readAll().trimmed().toLongLong();
    }
    // The sockets it holds (a link of the program kept open by it).
    QStringList enchufes() const
    {
        QFile fd(m_carpeta.filePath(QStringLiteral("espera.fd")));
        QStringList vistos;
        if (fd.open(QIODevice::ReadOnly)) {
            for (const QByteArray &linea : fd.readAll().split('\n')) {
                if (linea.contains("socket:"))
                    vistos << QString::fromLatin1(linea);
            }
        }
        return vistos;
    }
    // The process it started runs (not yet ended and reaped).
    bool enMarcha() const { return m_pid > 0 && ::kill(m_pid, 0) == 0; }

private:
    QTemporaryDir m_carpeta;
    mutable pid_t m_pid = 0;
};

enum class Llamada { Sentencia, Recordset, Clave, Conexion };

} // namespace

Q_DECLARE_METATYPE(Llamada)

// The test database behind a relay, and the object on it through the relay;
// a server engine only.
#define ABRIR_POR_RELEVO_CON(t, relevo, e, plazoCorto)                                                       \
    if (testsupport::engineUnderTest() == Engine::SQLite)                                                    \
        QSKIP("SQLite has no server");                                                                       \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    datatest::RelevoTcp relevo(t->server()->port);                                                           \
    QVERIFY(relevo.puerto() > 0);                                                                            \
    Entorno e;                                                                                               \
    QVERIFY(e.cargar(*t));                                                                                   \
    QVERIFY(e.porRelevo(relevo, plazoCorto))
#define ABRIR_POR_RELEVO(t, relevo, e) ABRIR_POR_RELEVO_CON(t, relevo, e, true)

class TstTiempoConsulta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ajusteDelFicheroDeConexion_data();
    void ajusteDelFicheroDeConexion();
    void sentenciaLentaTerminaComoConexionPerdida();
    void servidorQueNoRespondeSeCorta();
    void transaccionCortadaNoDejaNada();
    void recordsetAcotado_data();
    void recordsetAcotado();
    void clavesDicenElMotivoEnEspanol();
    void recordsetVuelveConElServidor_data();
    void recordsetVuelveConElServidor();
    void ficheroSinEscrituraDiceElMotivo_data();
    void ficheroSinEscrituraDiceElMotivo();
    void servidorCongeladoCuestaElLimitePorDefecto();
    void unaEsperaPorAccion_data();
    void unaEsperaPorAccion();
    void sentenciaEsperaUnPlazo_data();
    void sentenciaEsperaUnPlazo();
    void transaccionPerdidaNoSeReabre();
    void esperaVisibleDeUnaLlamadaSinRespuesta_data();
    void esperaVisibleDeUnaLlamadaSinRespuesta();
    void esperaVisibleHastaLaRespuesta_data();
    void esperaVisibleHastaLaRespuesta();
    void llamadasRapidasNoMuestranNada();
    void esperaPropiaNoSeDuplica();
};

void TstTiempoConsulta::ajusteDelFicheroDeConexion_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("segundos");
    QTest::addColumn<bool>("rechazado");
    QTest::newRow("no key: 10 s") << QString() << 10 << false;
    QTest::newRow("whole seconds") << " 7 " << 7 << false;
    QTest::newRow("the most") << "300" << 300 << false;
    QTest::newRow("zero: refused") << "0" << 10 << true;
    QTest::newRow("no number: refused") << "rápido" << 10 << true;
    QTest::newRow("past the bound: refused") << "301" << 10 << true;
    QTest::newRow("999999999: refused") << "999999999" << 10 << true;
}

void TstTiempoConsulta::ajusteDelFicheroDeConexion()
{
    QFETCH(QString, valor);
    QFETCH(int, segundos);
    QFETCH(bool, rechazado);
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QList<QPair<QString, QString>> claves;
    if (!valor.isNull())
        claves << qMakePair(OConexionBasedatos::ClaveTiempoConsulta.toString(), valor);
    common::MessageRecorder mensajes;
    common::setMessageService(&mensajes);
    const bool cargado = e.cargar(*t, claves);
    common::setMessageService(nullptr);
    QVERIFY(cargado);
    QCOMPARE(e.conexion().TiempoEsperaConsulta, segundos);
    // A refused value names the file and the key.
    QCOMPARE(mensajes.count(), rechazado ? 1 : 0);
    if (rechazado) {
        const QString texto = mensajes.last().text;
        QVERIFY2(texto.contains(e.conexion().ficheroConexion) && texto.contains(u"«tiempoconsulta»")
                     && texto.contains(u"de 1 a 300"),
                 qPrintable(texto));
    }
    OConexionBasedatos copia;
    e.conexion().Copiar(copia);
    QCOMPARE(copia.TiempoEsperaConsulta, segundos);
    // The connection works with it.
    QVERIFY(respondeOtraVez(e.conexion()));
}

// A live server past the time-out (another connection's write lock on
// SQLite): the engine's own time-out, a lost connection; the next read of the
// shared connection works.
void TstTiempoConsulta::sentenciaLentaTerminaComoConexionPerdida()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QVERIFY(e.cargar(*t));
    OConexionBasedatos &o = e.conexion();
    o.TiempoEsperaConsulta = kSegundos;
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    QVERIFY(datatest::ejecutar(db,
                               QStringLiteral("CREATE TABLE filas (id BIGINT NOT NULL PRIMARY KEY)")
                                   + o.dialecto().tableOptions()));
    QVERIFY(datatest::ejecutar(db, QStringLiteral("INSERT INTO filas (id) VALUES (1)")));

    QString sql;
    QSqlDatabase duena;
    const QString nombreDuena = QStringLiteral("duena");
    switch (t->engine()) {
    case Engine::SQLite:
        duena = QSqlDatabase::cloneDatabase(t->database(), nombreDuena);
        QVERIFY(duena.open());
        QVERIFY(duena.transaction());
        QVERIFY(datatest::ejecutar(duena, QStringLiteral("UPDATE filas SET id = 2")));
        sql = QStringLiteral("UPDATE filas SET id = 3");
        break;
    case Engine::PostgreSQL:
        sql = QStringLiteral("SELECT pg_sleep(%1)").arg(kSegundos + 3);
        break;
    case Engine::MariaDB:
        sql = QStringLiteral("SELECT SLEEP(%1)").arg(kSegundos + 3);
        break;
    }
    qint64 ms = 0;
    QCOMPARE(ejecutarAcotado(db, sql, &ms), FalloSql::ConexionPerdida);
    QVERIFY2(ms >= kSegundos * 1000 - 100 && ms <= kSegundos * 1000 + 1000, qPrintable(QString::number(ms)));
    if (duena.isValid()) {
        duena.rollback();
        duena.close();
        duena = QSqlDatabase();
        QSqlDatabase::removeDatabase(nombreDuena);
    }
    QVERIFY(respondeOtraVez(o));
}

// A server that stops answering (a frozen relay in front of it): the
// bounded work ends within the time-out plus a second as a lost connection,
// a record key fails with the reason in Spanish, and once the relay runs
// again the shared connection and the keys work.
void TstTiempoConsulta::servidorQueNoRespondeSeCorta()
{
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    QVERIFY(o.DameKey() > 0);

    relevo.congelar();
    qint64 ms = 0;
    QCOMPARE(ejecutarAcotado(db, QStringLiteral("SELECT 1"), &ms), FalloSql::ConexionPerdida);
    QVERIFY2(ms <= kSegundos * 1000 + 1000, qPrintable(QString::number(ms)));

    QCOMPARE(o.DameKey(), qint64(0));
    QCOMPARE(e.mensajes().count(), 1);
    const QString texto = e.mensajes().last().text;
    QCOMPARE(texto,
             data::textoFalloSql(FalloSql::ConexionPerdida) + QStringLiteral(" (") + o.descripcionConexion()
                 + u')');
    // The server is named as the user knows it.
    QVERIFY2(texto.contains(t->engine() == Engine::MariaDB ? QStringLiteral("MariaDB") : QStringLiteral("PostgreSQL")),
             qPrintable(texto));

    relevo.descongelar();
    QVERIFY(e.esperarVuelta());
    QVERIFY(respondeOtraVez(o));
    QVERIFY(o.DameKey() > 0);
    QCOMPARE(e.mensajes().count(), 1);
}

// A server that stops answering in the middle of a transaction written by
// the bulk writer, with no bound set up by the caller: the write and the
// commit end within the time-out plus a second and a half as a lost
// connection, with the Spanish reason; once the relay runs again nothing of
// the transaction is in the table, and the next write of the same keys works
// (the server has rolled the cut transaction back).
void TstTiempoConsulta::transaccionCortadaNoDejaNada()
{
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    const QStringList columnas { QStringLiteral("id"), QStringLiteral("n") };
    const auto escribir = [&](qint64 desde, bool congelar, QString *fallo) {
        QSqlDatabase db = o.ConexionPersistente();
        data::TransactionGuard transaccion(db);
        data::BulkWriter escritor(transaccion, db, QStringLiteral("filas"), columnas);
        // More than a batch: the first goes out before the freeze.
        const qint64 filas = data::BulkWriter::batchRows(2) + 10;
        bool ok = escritor.isValid();
        for (qint64 i = 0; ok && i < filas; ++i) {
            if (congelar && i == filas - 5)
                relevo.congelar();
            ok = escritor.addRow({ desde + i, qint64(1) });
        }
        ok = ok && escritor.finish() && transaccion.commit();
        if (!ok)
            *fallo = escritor.lastErrorText().isEmpty() ? transaccion.textoFallo() : escritor.lastErrorText();
        return ok;
    };
    const auto filas = [&] {
        return datatest::primerValor(t->database(), QStringLiteral("SELECT COUNT(*) FROM filas"))
            .toLongLong();
    };

    QElapsedTimer reloj;
    reloj.start();
    QString fallo;
    QVERIFY(!escribir(1, true, &fallo));
    QVERIFY2(reloj.elapsed() <= kSegundos * 1000 + 1500, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY2(fallo.endsWith(data::textoFalloSql(FalloSql::ConexionPerdida)), qPrintable(fallo));

    relevo.descongelar();
    QVERIFY(e.esperarVuelta());
    QCOMPARE(filas(), qint64(0));
    // The same keys again: the cut transaction holds none of them any more.
    QVERIFY2(escribir(1, false, &fallo), qPrintable(fallo));
    QCOMPARE(filas(), qint64(data::BulkWriter::batchRows(2) + 10));
}

// The recordset against a server that stops answering: a read (what a
// report's reads do) and an update inside a transaction (what a statements
// save does) end within the time-out plus a second and a half as a lost
// connection with the Spanish reason; the row is as it was once the relay
// runs again, and the same work then succeeds.
void TstTiempoConsulta::recordsetAcotado_data()
{
    QTest::addColumn<bool>("escribe");
    QTest::newRow("read") << false;
    QTest::newRow("update in a transaction") << true;
}

void TstTiempoConsulta::recordsetAcotado()
{
    QFETCH(bool, escribe);
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(t->database(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)")));
    const auto trabajar = [&](bool congelar, QString *fallo) {
        QSqlDatabase db = o.ConexionPersistente();
        std::optional<data::TransactionGuard> transaccion;
        if (escribe)
            transaccion.emplace(db);
        data::Recordset rs;
        bool ok = rs.open(db, QStringLiteral("SELECT * FROM filas WHERE id = ?"), { qint64(1) });
        if (congelar)
            relevo.congelar();
        if (ok && escribe) {
            rs.setValue(u"n", 2);
            ok = rs.update() && transaccion->commit();
        } else if (ok) {
            ok = rs.open(db, QStringLiteral("SELECT n FROM filas WHERE id = ?"), { qint64(1) });
        }
        if (!ok)
            *fallo = rs.lastErrorText().isEmpty() ? transaccion->textoFallo() : rs.lastErrorText();
        return ok;
    };

    QElapsedTimer reloj;
    reloj.start();
    QString fallo;
    QVERIFY(!trabajar(true, &fallo));
    QVERIFY2(reloj.elapsed() <= kSegundos * 1000 + 1500, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(fallo, data::textoFalloSql(FalloSql::ConexionPerdida));

    relevo.descongelar();
    QVERIFY(e.esperarVuelta());
    QCOMPARE(datatest::primerValor(t->database(), QStringLiteral("SELECT n FROM filas")).toInt(), 1);
    QVERIFY2(trabajar(false, &fallo), qPrintable(fallo));
    QCOMPARE(datatest::primerValor(t->database(), QStringLiteral("SELECT n FROM filas")).toInt(),
             escribe ? 2 : 1);
}

// A counter that the statements cannot use: the reason of the failure's
// class, not the driver's English text.
void TstTiempoConsulta::clavesDicenElMotivoEnEspanol()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QVERIFY(e.cargar(*t));
    OConexionBasedatos &o = e.conexion();
    QVERIFY(datatest::ejecutar(o.ConexionPersistente(),
                               QStringLiteral("CREATE TABLE contadorclaves (otra INTEGER)")
                                   + o.dialecto().tableOptions()));
    QCOMPARE(o.DameKey(), qint64(0));
    QCOMPARE(e.mensajes().texts(), QStringList { data::textoFalloSql(FalloSql::Sentencia) });
    QCOMPARE(o.reservarClaves(10), qint64(0));
    QCOMPARE(e.mensajes().last().text, data::textoFalloSql(FalloSql::Sentencia));
}

// A recordset kept open across a server that stopped and came back: the
// write during the stop fails, the next one reopens the link and is saved,
// as the shared connection's reads do. Inside a transaction nothing is
// reopened: the row is not written on its own.
void TstTiempoConsulta::recordsetVuelveConElServidor_data()
{
    QTest::addColumn<bool>("enTransaccion");
    QTest::newRow("plain write") << false;
    QTest::newRow("write in a transaction") << true;
}

void TstTiempoConsulta::recordsetVuelveConElServidor()
{
    QFETCH(bool, enTransaccion);
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(t->database(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)")));
    QSqlDatabase db = o.ConexionPersistente();
    std::optional<data::TransactionGuard> transaccion;
    if (enTransaccion)
        transaccion.emplace(db);
    data::Recordset rs;
    QVERIFY(rs.open(db, QStringLiteral("SELECT * FROM filas WHERE id = ?"), { qint64(1) }));

    relevo.parar();
    rs.setValue(u"n", 2);
    QVERIFY(!rs.update());
    QVERIFY(relevo.aceptar());
    rs.setValue(u"n", 3);
    const bool guardado = rs.update();
    QVERIFY2(guardado != enTransaccion, qPrintable(rs.lastErrorText()));
    QCOMPARE(datatest::primerValor(t->database(), QStringLiteral("SELECT n FROM filas")).toInt(),
             enTransaccion ? 1 : 3);
}

// An SQLite file that cannot take a write says why: the file read-only, its
// folder read-only, the disk full (the file's page limit stands in for it).
// Once the cause is gone the same object writes again, without a restart.
void TstTiempoConsulta::ficheroSinEscrituraDiceElMotivo_data()
{
    QTest::addColumn<FalloSql>("causa");
    QTest::newRow("read-only file") << FalloSql::SoloLectura;
    QTest::newRow("read-only folder") << FalloSql::CarpetaSoloLectura;
    QTest::newRow("full disk") << FalloSql::DiscoLleno;
}

void TstTiempoConsulta::ficheroSinEscrituraDiceElMotivo()
{
    QFETCH(FalloSql, causa);
    if (testsupport::engineUnderTest() != Engine::SQLite)
        QSKIP("a server's files are the server's");
    if (causa != FalloSql::DiscoLleno && ::geteuid() == 0)
        QSKIP("permissions do not bind root");
    VENNICK_OPEN_TEST_DATABASE(t);
    Entorno e;
    QVERIFY(e.cargar(*t));
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(o.ConexionPersistente(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)")));

    const QString fichero = t->filePath();
    const QString carpeta = QFileInfo(fichero).absolutePath();
    const auto permisosFichero = QFile::permissions(fichero);
    const auto permisosCarpeta = QFile::permissions(carpeta);
    const auto restaurar = [&] {
        QFile::setPermissions(carpeta, permisosCarpeta);
        QFile::setPermissions(fichero, permisosFichero);
    };
    const auto alSalir = qScopeGuard(restaurar);
    const QFileDevice::Permissions lectura = QFileDevice::ReadOwner | QFileDevice::ReadUser;
    switch (causa) {
    case FalloSql::SoloLectura:
        // What a program started on a read-only file has.
        QVERIFY(QFile::setPermissions(fichero, lectura));
        o.ConexionPersistenteCerrar();
        break;
    case FalloSql::CarpetaSoloLectura:
        QVERIFY(QFile::setPermissions(carpeta, lectura | QFileDevice::ExeOwner | QFileDevice::ExeUser));
        break;
    default: {
        QSqlQuery paginas(o.ConexionPersistente());
        QVERIFY(paginas.exec(QStringLiteral("PRAGMA page_count")) && paginas.next());
        QVERIFY(datatest::ejecutar(o.ConexionPersistente(),
                                   QStringLiteral("PRAGMA max_page_count = %1").arg(paginas.value(0).toLongLong())));
        break;
    }
    }
    data::Recordset rs;
    QVERIFY(rs.open(o.ConexionPersistente(), QStringLiteral("SELECT * FROM filas WHERE id = ?"), { qint64(1) }));
    QSqlDatabase db = o.ConexionPersistente();
    QSqlQuery q(db);
    if (causa == FalloSql::DiscoLleno) {
        // Enough rows to need a page more than the limit allows.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO filas (id, n) WITH RECURSIVE s(i) AS (SELECT 2 UNION ALL "
                                       "SELECT i + 1 FROM s WHERE i < 5000) SELECT i, i FROM s")));
    } else {
        QVERIFY(!q.exec(QStringLiteral("UPDATE filas SET n = 2")));
    }
    QCOMPARE(data::clasificarFalloSql(db, q.lastError()), causa);
    const QString texto = data::textoFalloUsuario(q);
    QCOMPARE(texto, data::textoFalloSql(causa));
    QVERIFY(texto != data::textoFalloSql(FalloSql::Sentencia));

    restaurar();
    if (causa == FalloSql::DiscoLleno)
        QVERIFY(datatest::ejecutar(o.ConexionPersistente(), QStringLiteral("PRAGMA max_page_count = 1073741823")));
    rs.setValue(u"n", 5);
    QVERIFY2(rs.update(), qPrintable(rs.lastErrorText()));
    QVERIFY2(datatest::ejecutar(o.ConexionPersistente(), QStringLiteral("UPDATE filas SET n = n + 1")),
             "the object writes again once the cause is gone");
    QCOMPARE(datatest::primerValor(o.ConexionPersistente(), QStringLiteral("SELECT n FROM filas WHERE id = 1")).toInt(),
             6);
}

// A server that freezes or stops under a user action made of many calls:
// the first action waits once, within the statement time-out plus a short
// connect attempt; while the server stays away the next actions fail at
// within a second, errorConexion tells of it once and the please-wait hook
// is called for no more than that one attempt; once the relay runs again the
// next action works.
// Without "tiempoconsulta" in the connection file a server that freezes
// under an open connection costs the default bound (10 s) once for a user
// action, and the message names the server; a program that starts on the
// frozen server waits no longer than that for its first connection. The
// default bound itself is what is measured: about 13 s per engine.
void TstTiempoConsulta::servidorCongeladoCuestaElLimitePorDefecto()
{
    ABRIR_POR_RELEVO_CON(t, relevo, e, false);
    OConexionBasedatos &o = e.conexion();
    QCOMPARE(o.TiempoEsperaConsulta, 10);
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(t->database(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)")));
    QCOMPARE(accion(o), 0);

    relevo.congelar();
    QElapsedTimer reloj;
    reloj.start();
    QCOMPARE(accion(o), 7);
    const qint64 primera = reloj.elapsed();
    QVERIFY2(primera >= 9000 && primera <= 11500, qPrintable(QString::number(primera)));
    QVERIFY(!e.mensajes().texts().isEmpty());
    const QString servidor = QStringLiteral("servidor 127.0.0.1, puerto %1").arg(relevo.puerto());
    for (const QString &texto : e.mensajes().texts())
        QVERIFY2(texto.contains(servidor), qPrintable(texto));

    // A start on the frozen server: its first connection.
    OConexionBasedatos nueva;
    nueva.setPrograma(&o.programa());
    nueva.setAccess(false);
    nueva.MySQL = o.MySQL;
    nueva.BaseDatos_Servidor = o.BaseDatos_Servidor;
    nueva.BaseDatos_Puerto = relevo.puerto();
    nueva.BaseDatos_Usuario = o.BaseDatos_Usuario;
    nueva.BaseDatos_PassWord = o.BaseDatos_PassWord;
    nueva.BaseDatos_NombreBaseDatos = o.BaseDatos_NombreBaseDatos;
    reloj.restart();
    nueva.ConexionPersistenteCrear(int(OConexionBasedatos::TiempoEsperaPorDefecto));
    const qint64 apertura = reloj.elapsed();
    QVERIFY(nueva.EstadoServidor() != qint32(OConexionBasedatos::EstadoConectado));
    QVERIFY2(apertura <= 11500, qPrintable(QString::number(apertura)));
    relevo.descongelar();
}

void TstTiempoConsulta::unaEsperaPorAccion_data()
{
    QTest::addColumn<bool>("congelado");
    QTest::newRow("frozen") << true;
    QTest::newRow("stopped") << false;
}

void TstTiempoConsulta::unaEsperaPorAccion()
{
    QFETCH(bool, congelado);
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(t->database(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)")));
    int errores = 0;
    connect(&o, &OConexionBasedatos::errorConexion, this, [&errores](QString &) { ++errores; });
    int esperas = 0;
    bool esperando = false;
    const OConexionBasedatos::AvisoEspera previo = OConexionBasedatos::setAvisoEspera([&](bool si) {
        esperas += si ? 1 : 0;
        esperando = si;
    });
    const auto alSalir = qScopeGuard([&] { OConexionBasedatos::setAvisoEspera(previo); });
    QCOMPARE(accion(o), 0);

    if (congelado)
        relevo.congelar();
    else
        relevo.parar();
    QElapsedTimer reloj;
    reloj.start();
    QCOMPARE(accion(o), 7);
    const qint64 primera = reloj.elapsed();
    // A frozen server costs its bound once, with no connect attempt after
    // it; a stopped one refuses at once and is tried once more.
    const qint64 limite = kSegundos * 1000 + (congelado ? 0 : OConexionBasedatos::TiempoEsperaReintento * 1000) + 1500;
    QVERIFY2(primera <= limite, qPrintable(QString::number(primera)));
    for (int i = 0; i < 3; ++i) {
        reloj.restart();
        QCOMPARE(accion(o), 7);
        QVERIFY2(reloj.elapsed() < 1000, qPrintable(QStringLiteral("action %1: %2 ms").arg(i).arg(reloj.elapsed())));
    }
    QCOMPARE(errores, 1);
    QVERIFY2(esperas <= 1, qPrintable(QString::number(esperas)));
    QVERIFY(!esperando);
    QVERIFY(o.error);
    QVERIFY(!o.ErrorString.isEmpty());
    // Each failed key said why, in Spanish.
    QCOMPARE(e.mensajes().count(), 4);
    for (const QString &texto : e.mensajes().texts())
        QVERIFY2(texto.startsWith(data::textoFalloSql(FalloSql::ConexionPerdida))
                     || texto.startsWith(data::textoFalloSql(FalloSql::ConexionFallida)),
                 qPrintable(texto));

    if (congelado) {
        relevo.descongelar();
        QVERIFY(e.esperarVuelta());
    } else {
        QVERIFY(relevo.aceptar());
    }
    QCOMPARE(accion(o), 0);
    QVERIFY(!o.error);
    QCOMPARE(accion(o), 0);
}

// One statement on a frozen server waits one statement time-out, not one
// per read of its client: a plain and a bound read and a bound write.
void TstTiempoConsulta::sentenciaEsperaUnPlazo_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("conValor");
    QTest::newRow("plain read") << QStringLiteral("SELECT n FROM filas") << false;
    QTest::newRow("bound read") << QStringLiteral("SELECT n FROM filas WHERE id = ?") << true;
    QTest::newRow("bound write") << QStringLiteral("UPDATE filas SET n = 2 WHERE id = ?") << true;
}

void TstTiempoConsulta::sentenciaEsperaUnPlazo()
{
    QFETCH(QString, sql);
    QFETCH(bool, conValor);
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(t->database(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)")));
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    relevo.congelar();
    QElapsedTimer reloj;
    reloj.start();
    QSqlQuery q(db);
    bool ok = conValor ? q.prepare(sql) : true;
    if (ok && conValor)
        q.addBindValue(qint64(1));
    ok = ok && (conValor ? q.exec() : q.exec(sql));
    const qint64 ms = reloj.elapsed();
    QVERIFY(!ok);
    QCOMPARE(data::clasificarFalloSql(db, q.lastError()), FalloSql::ConexionPerdida);
    QVERIFY2(ms >= kSegundos * 1000 - 100 && ms <= kSegundos * 1000 + 1000, qPrintable(QString::number(ms)));
    relevo.descongelar();
    QCOMPARE(datatest::primerValor(t->database(), QStringLiteral("SELECT n FROM filas")).toInt(), 1);
}

// A link lost under an open transaction: the shared connection is not
// reopened under it (a write made through a new link would be committed
// alone), the commit fails and no row of the transaction is kept; once the
// transaction is gone the shared connection works again.
void TstTiempoConsulta::transaccionPerdidaNoSeReabre()
{
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    const QString insertar = QStringLiteral("INSERT INTO filas (id, n) VALUES (?, 1)");
    {
        QSqlDatabase db = o.ConexionPersistente();
        data::TransactionGuard transaccion(db);
        QVERIFY(transaccion.isActive());
        QVERIFY(datatest::ejecutar(db, insertar, { qint64(1) }));
        relevo.parar();
        QString fallo;
        QVERIFY(!datatest::ejecutar(db, insertar, { qint64(2) }, &fallo));
        QVERIFY(relevo.aceptar());
        QSqlDatabase otra = o.ConexionPersistente();
        QVERIFY(!otra.isOpen() || !datatest::ejecutar(otra, insertar, { qint64(3) }, &fallo));
        QVERIFY(o.error);
        QVERIFY(!transaccion.commit());
    }
    QCOMPARE(datatest::primerValor(t->database(), QStringLiteral("SELECT COUNT(*) FROM filas")).toLongLong(),
             qint64(0));
    QVERIFY(respondeOtraVez(o));
}

// A call on a frozen server shows the please-wait process about a second
// after it began, and the process is gone once the call has returned (the
// time-out cut it): a plain statement sent outside the data layer, a
// recordset, a record key and the first connect. It is given none of the
// program's sockets.
void TstTiempoConsulta::esperaVisibleDeUnaLlamadaSinRespuesta_data()
{
    QTest::addColumn<Llamada>("llamada");
    QTest::newRow("statement") << Llamada::Sentencia;
    QTest::newRow("recordset") << Llamada::Recordset;
    QTest::newRow("record key") << Llamada::Clave;
    QTest::newRow("connect") << Llamada::Conexion;
}

void TstTiempoConsulta::esperaVisibleDeUnaLlamadaSinRespuesta()
{
    QFETCH(Llamada, llamada);
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    if (llamada == Llamada::Conexion)
        o.ConexionPersistenteCerrar();
    else
        QVERIFY(o.ConexionPersistente().isOpen());
    EsperaVisible espera;
    relevo.congelar();

    const qint64 comienzo = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer reloj;
    reloj.start();
    switch (llamada) {
    case Llamada::Sentencia: {
        QSqlQuery q(o.ConexionPersistente());
        QVERIFY(!q.exec(QStringLiteral("SELECT n FROM filas")));
        break;
    }
    case Llamada::Recordset: {
        data::Recordset rs;
        QVERIFY(!rs.open(o.ConexionPersistente(), QStringLiteral("SELECT * FROM filas WHERE id = ?"),
                         { qint64(1) }));
        break;
    }
    case Llamada::Clave:
        QCOMPARE(o.DameKey(), qint64(0));
        break;
    case Llamada::Conexion:
        o.ConexionPersistenteCrear(kSegundos);
        QVERIFY(o.EstadoServidor() != qint32(OConexionBasedatos::EstadoConectado));
        break;
    }
    const qint64 duracion = reloj.elapsed();
    QVERIFY2(duracion >= 1500, qPrintable(QString::number(duracion)));

    const std::optional<qint64> inicio = espera.inicio();
    QVERIFY2(inicio, "no please-wait was shown");
    const qint64 tras = *inicio - comienzo;
    QVERIFY2(tras >= 900 && tras <= 1600, qPrintable(QStringLiteral("shown after %1 ms").arg(tras)));
    // It holds none of the program's links.
    QVERIFY2(espera.enchufes().isEmpty(), qPrintable(espera.enchufes().join(u'\n')));
    QTRY_VERIFY_WITH_TIMEOUT(!espera.enMarcha(), 1000);
    relevo.descongelar();
}

// A plain statement, bound or not, on a server that answers after a while:
// the please-wait shows about a second after it was sent and goes as soon
// as the answer has come.
void TstTiempoConsulta::esperaVisibleHastaLaRespuesta_data()
{
    QTest::addColumn<bool>("preparada");
    QTest::newRow("statement") << false;
    QTest::newRow("prepared statement") << true;
}

void TstTiempoConsulta::esperaVisibleHastaLaRespuesta()
{
    QFETCH(bool, preparada);
    ABRIR_POR_RELEVO(t, relevo, e);
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(t->database(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 7)")));
    QSqlDatabase db = e.conexion().ConexionPersistente();
    QVERIFY(db.isOpen());
    EsperaVisible espera;
    relevo.congelar();
    std::thread deshielo([&relevo] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        relevo.descongelar();
    });
    const auto alSalir = qScopeGuard([&deshielo] { deshielo.join(); });

    const qint64 comienzo = QDateTime::currentMSecsSinceEpoch();
    QSqlQuery q(db);
    bool ok = false;
    if (preparada) {
        ok = q.prepare(QStringLiteral("SELECT n FROM filas WHERE id = ?"));
        q.addBindValue(qint64(1));
        ok = ok && q.exec();
    } else {
        ok = q.exec(QStringLiteral("SELECT n FROM filas WHERE id = 1"));
    }
    const qint64 respuesta = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(ok, qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 7);
    QVERIFY2(respuesta - comienzo >= 1500, qPrintable(QString::number(respuesta - comienzo)));

    const std::optional<qint64> inicio = espera.inicio();
    QVERIFY2(inicio, "no please-wait was shown");
    const qint64 tras = *inicio - comienzo;
    QVERIFY2(tras >= 900 && tras <= 1500, qPrintable(QStringLiteral("shown after %1 ms").arg(tras)));
    QElapsedTimer reloj;
    reloj.start();
    QTRY_VERIFY_WITH_TIMEOUT(!espera.enMarcha(), 1000);
    QVERIFY2(reloj.elapsed() < 500, qPrintable(QString::number(reloj.elapsed())));
}

// Calls that answer show nothing, nor does an idle connection after them
// (a prepared statement's close gets no answer), nor the calls that fail at
// once while the server is marked away.
void TstTiempoConsulta::llamadasRapidasNoMuestranNada()
{
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QVERIFY(crearFilas(*t));
    QVERIFY(datatest::ejecutar(t->database(), QStringLiteral("INSERT INTO filas (id, n) VALUES (1, 1)")));
    EsperaVisible espera;
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(accion(o), 0);
        QSqlQuery q(o.ConexionPersistente());
        QVERIFY(q.prepare(QStringLiteral("SELECT n FROM filas WHERE id = ?")));
        q.addBindValue(qint64(1));
        QVERIFY(q.exec() && q.next());
    }
    QTest::qWait(1300);
    QVERIFY(!espera.inicio());
    relevo.parar();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(accion(o), 7);
    // Long enough for a please-wait started late to have written its mark.
    QTest::qWait(1300);
    QVERIFY(!espera.inicio());
}

// The reopen of a dropped link waits under the program's own wait notice:
// no second please-wait is started beside it (MariaDB; PostgreSQL reopens
// such a link as a fresh open, under the process alone).
void TstTiempoConsulta::esperaPropiaNoSeDuplica()
{
    ABRIR_POR_RELEVO(t, relevo, e);
    OConexionBasedatos &o = e.conexion();
    QSqlDatabase db = o.ConexionPersistente();
    QVERIFY(db.isOpen());
    relevo.cortar();
    QSqlQuery q(db);
    QVERIFY(!q.exec(QStringLiteral("SELECT 1")));
    relevo.congelar();
    int avisos = 0;
    const OConexionBasedatos::AvisoEspera previo
        = OConexionBasedatos::setAvisoEspera([&avisos](bool si) { avisos += si ? 1 : 0; });
    const auto alSalir = qScopeGuard([&] { OConexionBasedatos::setAvisoEspera(previo); });
    EsperaVisible espera;

    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(!o.ConexionPersistente().isOpen());
    QVERIFY2(reloj.elapsed() >= 1500, qPrintable(QString::number(reloj.elapsed())));
    // One please-wait, whichever: the notice where the open knew the link
    // dropped, else the process.
    const bool externa = espera.inicio().has_value();
    QVERIFY2(avisos + int(externa) == 1, qPrintable(QStringLiteral("%1 notices, process %2").arg(avisos).arg(externa)));
    relevo.descongelar();
}

VENNICK_TEST_MAIN(TstTiempoConsulta)
#include "tst_tiempoconsulta.moc"
