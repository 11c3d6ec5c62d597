// Times the re-keying of a company on an SQLite program database on disk:
// the company has 20 models with 50 profit-and-loss and 50 balance rows each
// (2,000 statement rows), a tax-form row of each page pointing at each of
// them, five yearly rows and a row in each other table per model, among
// 1,000 other companies of three models with rows of their own.
// Built, not run by CTest: bench_reindexacion [esquema_sqlite.sql] [folder on disk]
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/carpetabenchmark.h"
#include "data/oconexionbasedatos.h"
#include "data/reindexacion.h"
#include "data/tests/support/programfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// Builds a database file through one connection, then measures the re-keying through another. The
// filler runs the schema script and inserts all companies in one transaction, handing out row keys
// from a single counter. Once that connection is closed and removed, main opens the file through
// the program's own connection object and repeats look-up and re-keying. Each round starts from
// the company key that the round before returned, so the rounds cannot be reordered or run apart.
constexpr int kOtrasEmpresas = 1000;
constexpr int kModelosOtras = 3;
constexpr int kFilasOtras = 5;
constexpr int kModelos = 20;
constexpr int kFilasEstado = 50;
// Must stay outside 1..kOtrasEmpresas, the keys of the other companies, and below the start of the
// row key counter.
constexpr qint64 kEmpresa = 424242;

// Processor time of the whole process, all threads included, so only differences between two
// readings mean anything. Time spent waiting for the disk is not in it: 2 s and 500,000,000 ns
// give 2500.
double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Always returns false, so a caller can report and give up in one return expression.
bool fallo(const QString &que, const QSqlQuery &q)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(que), qPrintable(q.lastError().text()));
    return false;
}

bool ejecutarScript(const QSqlDatabase &db, const QString &fichero)
{
    QFile f(fichero);
    QString why;
    if (!f.open(QIODevice::ReadOnly)
        || !datatest::ejecutarSentencias(db, QString::fromUtf8(f.readAll()), &why)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(fichero), qPrintable(why));
        return false;
    }
    return true;
}

// Inserts the rows over one connection, keeping each distinct statement prepared. It must be
// destroyed before the connection is removed, since it holds a copy of the connection and live
// queries.
class Llenado
{
public:
    explicit Llenado(const QSqlDatabase &db)
        : m_db(db)
    { }

    // The values go to the placeholders by position, so the list needs one value for each "?" in
    // the same order.
    bool fila(const QString &sql, const QVariantList &valores)
    {
        // The SQL text is the key: the first call with a text prepares it, and later calls only
        // bind and execute. A text that fails to prepare is not stored.
        auto it = m_consultas.find(sql);
        if (it == m_consultas.end()) {
            QSqlQuery q(m_db);
            if (!q.prepare(sql))
                return fallo(sql, q);
            it = m_consultas.insert(sql, q);
        }
        for (int i = 0; i < valores.size(); ++i)
            it->bindValue(i, valores.at(i));
        return it->exec() || fallo(sql, *it);
    }

    // A company with its models, statement rows, tax-form rows pointing at
    // them, yearly rows and a row in each other table that carries its keys.
    bool empresa(qint64 idempresa, int modelos, int filas)
    {
        if (!fila(QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                  { idempresa, QStringLiteral("Empresa %1").arg(idempresa) }))
            return false;
        for (int k = 0; k < modelos; ++k) {
            const qint64 idano = ++m_clave;
            if (!fila(QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                      { idano, idempresa }))
                return false;
            for (int i = 0; i < filas; ++i) {
                // These two keys are kept in variables because the tax-form rows below store them
                // as references; the statement rows are inserted first.
                const qint64 pyg = ++m_clave;
                const qint64 balance = ++m_clave;
                if (!fila(QStringLiteral("INSERT INTO contablepyg (idcontablepyg, idempresa, idano, d1) "
                                         "VALUES (?, ?, ?, ?)"),
                          { pyg, idempresa, idano, 1.5 * i })
                    || !fila(QStringLiteral(
                                 "INSERT INTO contablebalance (idcontablebalance, idempresa, idano, aa) "
                                 "VALUES (?, ?, ?, ?)"),
                             { balance, idempresa, idano, 2.5 * i })
                    || !fila(
                        QStringLiteral("INSERT INTO mod201p5 (idmod201p5, idempresa, idano, idcontablepyg) "
                                       "VALUES (?, ?, ?, ?)"),
                        { ++m_clave, idempresa, idano, pyg })
                    || !fila(QStringLiteral(
                                 "INSERT INTO mod201p4 (idmod201p4, idempresa, idano, idcontablebalance) "
                                 "VALUES (?, ?, ?, ?)"),
                             { ++m_clave, idempresa, idano, balance }))
                    return false;
            }
            for (int a = 0; a < 5; ++a) {
                if (!fila(QStringLiteral(
                              "INSERT INTO modelo (idmodelo, idanomodelo, idempresa) VALUES (?, ?, ?)"),
                          { ++m_clave, idano, idempresa }))
                    return false;
            }
            // Table and column names cannot be bound as values, so they are put into the text.
            // That gives five texts, hence five cached statements, however many companies are
            // filled.
            for (const auto &[tabla, clave] :
                 { std::pair { u"dinamico", u"iddinamico" }, std::pair { u"graficos", u"idgrafico" },
                   std::pair { u"graficosevolucion", u"idevolucion" },
                   std::pair { u"estructuradecostesvariables", u"idestructuradecostesvariables" },
                   std::pair { u"contablebpgc", u"idcontablebpgc" } }) {
                if (!fila(QStringLiteral("INSERT INTO %1 (%2, idempresa, idano) VALUES (?, ?, ?)")
                              .arg(QStringView(tabla), QStringView(clave)),
                          { ++m_clave, idempresa, idano }))
                    return false;
            }
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_consultas;
    // Shared by all tables and raised before use, so the first key is 1000001 and no key occurs
    // twice, even across tables. A model with 5 rows of each statement takes 1 + 5 * 4 + 5 + 5 =
    // 31 keys.
    qint64 m_clave = 1000000;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString esquema = args.size() > 1 ? args.at(1) : QStringLiteral(VENNICK_ESQUEMA_SQLITE);
    const auto carpeta = testsupport::carpetaBenchmark(args.size() > 2 ? args.at(2) : QString());
    if (!carpeta->isValid())
        return 1;
    common::ProgramContext contexto(common::ProgramId::Quintara);
    // The context is handed over by address, so it is a local of main and outlives everything that
    // runs below.
    common::ProgramContext::setCurrent(&contexto);
    common::ScopedMessageRecorder mensajes;

    const QString fichero = carpeta->filePath(QStringLiteral("quintara.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crear"));
        db.setDatabaseName(fichero);
        // The inserts share one transaction; otherwise SQLite would commit each of them
        // separately, which is far slower on disk.
        bool ok = db.open() && ejecutarScript(db, esquema) && db.transaction();
        {
            // The inner block ends the prepared queries before the commit and the close.
            Llenado llenado(db);
            for (int i = 1; ok && i <= kOtrasEmpresas; ++i)
                ok = llenado.empresa(i, kModelosOtras, kFilasOtras);
            ok = ok && llenado.empresa(kEmpresa, kModelos, kFilasEstado);
        }
        if (!ok || !db.commit())
            return 1;
        db.close();
    }
    // Called after the block so that no QSqlDatabase copy is left; Qt warns when a connection is
    // removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("crear"));

    data::OConexionBasedatos conexion;
    conexion.setAccess(true);
    conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    conexion.BaseDatos_NombreBaseDatos = fichero;
    // Opened and checked here, before any clock starts.
    if (!conexion.ConexionPersistente().isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(fichero));
        return 1;
    }

    data::Reindexacion reindexacion(conexion);
    // Three runs, each from the keys the one before gave.
    qint64 empresa = kEmpresa;
    for (int vez = 0; vez < 3; ++vez) {
        // Read before the wall clock starts and again after it is read, so both figures cover the
        // model look-up as well as the re-keying.
        const double cpu = cpuMs();
        QElapsedTimer reloj;
        reloj.start();
        const std::optional<QList<qint64>> modelos = reindexacion.modelosDeEmpresa(empresa, nullptr);
        data::Reindexacion::Entradas e;
        e.idEmpresaAntigua = empresa;
        // A failed look-up becomes an empty list, which the model count check below reports as a
        // failure.
        e.modelos = modelos.value_or(QList<qint64>());
        // Codes change every round: the first uses "424243" and "9000", and the year code then
        // goes to "9001" and "9002".
        e.codigoEmpresa = QString::number(empresa + 1);
        e.codigoAno = QString::number(9000 + vez);
        const data::Reindexacion::Salida s = reindexacion.ejecutar(e);
        const double pared = reloj.nsecsElapsed() / 1e6;
        const double proceso = cpuMs() - cpu;
        // The count is checked too, so that a run over fewer than 20 models is never printed as a
        // valid time.
        if (s.resultado != data::Reindexacion::Resultado::Hecho || e.modelos.size() != kModelos) {
            std::fprintf(stderr, "re-keying failed: %s %s\n", qPrintable(s.mensaje),
                         qPrintable(mensajes.texts().join(u'|')));
            return 1;
        }
        std::printf("re-keying, %d models, %d statement rows: %.1f ms processor, %.1f ms wall\n", kModelos,
                    kModelos * kFilasEstado * 2, proceso, pared);
        empresa = s.idEmpresa;
    }
    return 0;
}
