// A damaged SQLite database file, damaged by hand as a user's disk or copy
// would: the suite's open names the file as damaged with what to do, once,
// opens nothing and writes nothing into it; a whole file opens; a file
// damaged while open is neither backed up nor compacted.
#include "common/cvariablesentorno.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "data/compactacion.h"
#include "data/copiaseguridad.h"
#include "data/ficherodanado.h"
#include "data/oconexionbasedatos.h"
#include "data/sqlfailure.h"
#include "data/tests/support/danofichero.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::OConexionBasedatos;

namespace {

constexpr qint64 kPagina = 4096;

using datatest::Dano;

// A database of some 100 pages: a table with an index and 300 rows.
bool crearBase(const QString &ruta)
{
    const QString nombre = QStringLiteral("crear-") + QFileInfo(ruta).fileName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(ruta);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("PRAGMA page_size = 4096"))
            && q.exec(QStringLiteral("CREATE TABLE notas (idnota BIGINT PRIMARY KEY, texto TEXT)"))
            && q.exec(QStringLiteral("CREATE INDEX notas_texto ON notas (texto)")) && db.transaction();
        ok = ok && q.prepare(QStringLiteral("INSERT INTO notas VALUES (?, ?)"));
        for (int i = 0; ok && i < 300; ++i) {
            q.addBindValue(i);
            q.addBindValue(QString(QString(600, QChar(u'a' + i % 26)) + QString::number(i)));
            ok = q.exec();
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

bool danar(const QString &ruta, Dano dano)
{
    return datatest::danarFichero(ruta, dano, kPagina);
}

QByteArray huella(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The files beside the database: a journal made would be a write.
QStringList junto(const QString &ruta)
{
    return QDir(QFileInfo(ruta).absolutePath()).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// A program context on scratch folders, a message recorder and a desktop
// database object on the file.
class Entorno
{
public:
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        common::OMiPrograma &p = m_contexto.programa();
        p.LocalPath = m_carpetas.installDir();
        p.VennickData_Path = m_carpetas.dataRoot();
        p.LocalPath_UAC = m_carpetas.dataRoot() + QStringLiteral("/halvex");
        p.NombreAplicacion = QStringLiteral("halvex");
        m_contexto.variablesEntorno().FicheroINI = m_carpetas.root() + QStringLiteral("/halvex.ini");
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        QDir().mkpath(carpeta());
        m_conexion.setAccess(true);
        m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    }
    ~Entorno()
    {
        m_conexion.ConexionPersistenteCerrar();
        common::ProgramContext::setCurrent(m_previo);
    }

    QString carpeta() const { return m_carpetas.root() + QStringLiteral("/datos"); }
    void usar(const QString &ruta) { m_conexion.BaseDatos_NombreBaseDatos = ruta; }
    OConexionBasedatos &conexion() { return m_conexion; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }
    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
    OConexionBasedatos m_conexion;
};

} // namespace

class TestFicheroDanado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void abrirFicheroDanado_data();
    void abrirFicheroDanado();
    void danadoAbiertoNiSeCopiaNiSeCompacta();
    void sentenciaQueLoEncuentraDanadoCierraLaConexion();
};

void TestFicheroDanado::abrirFicheroDanado_data()
{
    QTest::addColumn<Dano>("dano");
    QTest::newRow("whole file") << Dano::Ninguno;
    QTest::newRow("truncated to half") << Dano::Truncado;
    QTest::newRow("header overwritten") << Dano::Cabecera;
    QTest::newRow("a page in the middle overwritten") << Dano::PaginaCentral;
}

// Opened twice through the shared connection: a damaged file is refused both
// times, told once with its name, and its bytes stay as they were, with no
// journal beside it; a whole file opens and reads.
void TestFicheroDanado::abrirFicheroDanado()
{
    QFETCH(Dano, dano);
    Entorno e;
    const QString ruta = e.carpeta() + QStringLiteral("/halvex.db");
    QVERIFY(crearBase(ruta));
    QVERIFY(danar(ruta, dano));
    const QByteArray antes = huella(ruta);
    e.usar(ruta);

    QSqlDatabase db = e.conexion().ConexionPersistente();
    if (dano == Dano::Ninguno) {
        QVERIFY(db.isValid() && db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM notas")) && q.next());
        QCOMPARE(q.value(0).toInt(), 300);
        QVERIFY(e.mensajes().texts().isEmpty());
        return;
    }
    QVERIFY(!db.isValid() || !db.isOpen());
    QVERIFY(!e.conexion().ConexionPersistente().isValid());
    QCOMPARE(e.mensajes().texts(), QStringList { data::textoFicheroDanado(ruta) });
    QCOMPARE(e.mensajes().records().at(0).icon, common::MessageIcon::Critical);
    const QString texto = e.mensajes().texts().at(0);
    QVERIFY2(texto.contains(QStringLiteral("«") + QDir::toNativeSeparators(ruta) + QStringLiteral("»"))
                 && texto.contains(QStringLiteral("dañado")) && texto.contains(QStringLiteral("copia de seguridad")),
             qPrintable(texto));
    QCOMPARE(huella(ruta), antes);
    QCOMPARE(junto(ruta), QStringList { QStringLiteral("halvex.db") });
}

// A file damaged while the program has it open: the backup refuses it and
// leaves the earlier backup as it was, the compaction refuses it and leaves
// the file as it was.
void TestFicheroDanado::danadoAbiertoNiSeCopiaNiSeCompacta()
{
    Entorno e;
    const QString ruta = e.carpeta() + QStringLiteral("/halvex.db");
    QVERIFY(crearBase(ruta));
    e.usar(ruta);
    QVERIFY(e.conexion().ConexionPersistente().isOpen());
    const QString copia = e.carpetas().root() + QStringLiteral("/Copia_halvex.tarxel");
    data::CopiaSeguridad copias(e.conexion());
    QCOMPARE(copias.RealizarCopia(copia), data::CopiaSeguridad::Resultado::Exito);
    const QByteArray copiaSana = huella(copia);
    e.mensajes().clear();

    QVERIFY(danar(ruta, Dano::PaginaCentral));
    const QByteArray antes = huella(ruta);
    QCOMPARE(copias.RealizarCopia(copia), data::CopiaSeguridad::Resultado::Fallo);
    QCOMPARE(huella(copia), copiaSana);
    QVERIFY2(e.mensajes().texts().size() == 1
                 && e.mensajes().texts().at(0).contains(data::textoFicheroDanado(ruta)),
             qPrintable(e.mensajes().texts().join(u'|')));
    e.mensajes().clear();

    data::Compactacion compactacion(e.conexion());
    QVERIFY(!compactacion.Compactar(ruta));
    QCOMPARE(e.mensajes().texts(), QStringList { data::textoFicheroDanado(ruta) });
    QCOMPARE(huella(ruta), antes);
}

// A file damaged under an open connection, found by a statement: the
// statement's message names the file as damaged, the next read of the shared
// connection closes it and opens nothing, telling no second time, and a write
// tried after it leaves the file as it was.
void TestFicheroDanado::sentenciaQueLoEncuentraDanadoCierraLaConexion()
{
    Entorno e;
    const QString ruta = e.carpeta() + QStringLiteral("/halvex.db");
    QVERIFY(crearBase(ruta));
    e.usar(ruta);
    QSqlDatabase db = e.conexion().ConexionPersistente();
    QVERIFY(db.isOpen());
    QVERIFY(danar(ruta, Dano::PaginaCentral));
    const QByteArray antes = huella(ruta);
    {
        QSqlQuery q(db);
        QVERIFY(!q.exec(QStringLiteral("SELECT SUM(LENGTH(texto)) FROM notas")) || !q.next());
        QCOMPARE(data::textoFalloUsuario(q), data::textoFicheroDanado(ruta));
    }
    QSqlDatabase otra = e.conexion().ConexionPersistente();
    QVERIFY(!otra.isValid() || !otra.isOpen());
    QVERIFY(!db.isOpen());
    QSqlQuery escritura(db);
    QVERIFY(!escritura.exec(QStringLiteral("INSERT INTO notas VALUES (1000, 'x')")));
    QCOMPARE(huella(ruta), antes);
    QVERIFY(e.mensajes().texts().isEmpty());
}

VENNICK_TEST_MAIN(TestFicheroDanado)
#include "tst_ficherodanado.moc"
