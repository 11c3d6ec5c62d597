// Times the model rules on SQLite on disk, with 10,000 companies of three
// models each (one 2007-plan statement row and one evolution chart per
// model): the model list of a company read again (as a move to another
// company does), the same with the quarterly filter, a model copy and a
// model deletion.
// Usage: bench_modelosdatos <esquema_sqlite.sql> [folder on disk]
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "workspace/modelosdatos.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The load comes to 30,000 models, 30,000 statement rows and 30,000 charts. The company count also
// bounds the keys used later, so lowering it below 9,604 would make the copy loop in main ask for
// models that do not exist.
constexpr int kEmpresas = 10000;
constexpr int kModelos = 3;
constexpr int kVueltas = 1000;
constexpr int kCopias = 100;

// Cuts the script at each semicolon that ends a line and runs the pieces one by one, since an
// SQLite query runs one statement per call. A semicolon in mid-line does not cut, but one at a
// line end inside a longer statement, such as a trigger body, would. Blank pieces are skipped; the
// first failing statement stops the run.
bool crearEsquema(const QSqlDatabase &db, const QString &script)
{
    QFile f(script);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression fin(QStringLiteral(";\\s*(\\n|$)"));
    for (const QString &sentencia : QString::fromUtf8(f.readAll()).split(fin)) {
        QSqlQuery q(db);
        if (!sentencia.trimmed().isEmpty() && !q.exec(sentencia)) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

bool llenar(const QSqlDatabase &db)
{
    // Starting a transaction is not const, so it needs a copy; both objects refer to the same
    // connection, and the queries prepared on db take part in it.
    QSqlDatabase d = db;
    // One transaction holds all 90,000 inserts. Without it SQLite would commit each row to disk
    // separately and the load would take far longer.
    if (!d.transaction())
        return false;
    QSqlQuery modelo(db);
    QSqlQuery estado(db);
    QSqlQuery grafico(db);
    modelo.prepare(QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                  "fechainicio, fechafinal) VALUES (?, ?, 2, ?, ?, ?, ?)"));
    estado.prepare(QStringLiteral("INSERT INTO contablebpgc (idcontablebpgc, idempresa, idano, ano, naai) "
                                  "VALUES (?, ?, ?, ?, ?)"));
    grafico.prepare(
        QStringLiteral("INSERT INTO graficosevolucion (idevolucion, idempresa, idano) VALUES (?, ?, ?)"));
    for (qint64 e = 1; e <= kEmpresas; ++e) {
        for (int k = 0; k < kModelos; ++k) {
            // Leaves room for ten models per company, so keys never collide: company 1 gets 10, 11
            // and 12, company 2 gets 20, 21 and 22. The copy loop in main relies on this formula.
            const qint64 idano = e * 10 + k;
            const QDate inicio(2020 + k, 1, 1);
            // Values are bound by position, so the calls must follow the column order of the
            // prepared INSERT. After each exec the binding starts again at the first placeholder.
            modelo.addBindValue(idano);
            modelo.addBindValue(e);
            modelo.addBindValue(inicio);
            // Gives 5, 4 and 6 for k = 0, 1 and 2, so the three models of a company differ in this
            // column.
            modelo.addBindValue(k == 2 ? 6 : 5 - k);
            modelo.addBindValue(inicio);
            modelo.addBindValue(QDate(2020 + k, 12, 31));
            estado.addBindValue(idano);
            estado.addBindValue(e);
            estado.addBindValue(idano);
            estado.addBindValue(2020 + k);
            estado.addBindValue(double(idano) / 3.0);
            grafico.addBindValue(idano);
            grafico.addBindValue(e);
            grafico.addBindValue(idano);
            if (!modelo.exec() || !estado.exec() || !grafico.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(modelo.lastError().text()));
                return false;
            }
        }
    }
    return d.commit();
}

// Milliseconds per model-list read of `vueltas` companies spread over all.
double lecturaModelos(const QSqlDatabase &db, int filtro)
{
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < kVueltas; ++i) {
        // 7919 shares no factor with 10,000, so the 1,000 rounds reach 1,000 different companies
        // in scattered order: 1, 7920, 5839 and so on. Reading neighbours in sequence would favour
        // pages already cached.
        const qint64 empresa = 1 + (qint64(i) * 7919) % kEmpresas;
        const workspace::ConsultaSql consulta = workspace::consultaModelos(empresa, filtro);
        data::Recordset modelos;
        // An empty list counts as a failure too, so a filter that matches nothing cannot pass as a
        // fast read. The caller recognises failure by the negative result.
        if (!modelos.open(db, consulta.sql, consulta.valores) || modelos.recordCount() == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(modelos.lastError().text()));
            return -1;
        }
    }
    // Nanoseconds to milliseconds, then per read: 2.5e9 ns over 1,000 rounds gives 2.5 ms.
    return double(reloj.nsecsElapsed()) / 1e6 / kVueltas;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <esquema_sqlite.sql> [folder]\n", argv[0]);
        return 2;
    }
    // The folder and the database in it are deleted when this object is destroyed. It is declared
    // before the connections, so it outlives them.
    QTemporaryDir carpeta(args.size() > 2 ? args.at(2) + QStringLiteral("/bench-XXXXXX")
                                          : QStringLiteral("bench-XXXXXX"));
    const QString ruta = carpeta.filePath(QStringLiteral("programa.db"));
    {
        // The block ends the life of db before removeDatabase is called; Qt requires that no
        // object still uses a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(ruta);
        if (!carpeta.isValid() || !db.open() || !crearEsquema(db, args.at(1)) || !llenar(db))
            return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));

    common::ProgramContext contexto(common::ProgramId::Quintara);
    common::ProgramContext *previo = common::ProgramContext::setCurrent(&contexto);
    common::ScopedMessageRecorder mensajes;
    int resultado = 0;
    {
        // A block of its own, so the connection is destroyed while the program context is still
        // the current one.
        data::OConexionBasedatos conexion;
        conexion.setAccess(true);
        conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        conexion.BaseDatos_NombreBaseDatos = ruta;
        const QSqlDatabase db = conexion.ConexionPersistente();

        const double todos = lecturaModelos(db, int(workspace::FiltroModelos::Todos));
        const double trimestrales = lecturaModelos(db, int(workspace::FiltroModelos::Trimestrales));

        QString error;
        QList<qint64> copias;
        QElapsedTimer reloj;
        reloj.start();
        for (int i = 0; i < kCopias && error.isEmpty(); ++i) {
            // Picks the first model of companies 1, 98, 195 and so on up to 9604, giving keys 10,
            // 980, 1950 to 96040. Each copy therefore has a different source.
            if (const auto nuevo = workspace::DuplicarModelo(conexion, (1 + i * 97) * 10, &error))
                copias << *nuevo;
        }
        const double copia = double(reloj.nsecsElapsed()) / 1e6 / kCopias;
        reloj.restart();
        // Deletes only the copies made above, so the loaded models stay as they were.
        for (const qint64 idano : std::as_const(copias)) {
            if (!workspace::EliminarModelo(conexion, idano, &error))
                break;
        }
        const double borrado = double(reloj.nsecsElapsed()) / 1e6 / kCopias;
        // The averages divide by the full kCopias even if a loop stopped early, so they are
        // printed only when no error was set, both reads succeeded and every copy was made.
        if (!error.isEmpty() || todos < 0 || trimestrales < 0 || copias.size() != kCopias) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            resultado = 1;
        } else {
            std::printf("%d companies, %d models each, SQLite on disk\n", kEmpresas, kModelos);
            std::printf("model list of a company (all):         %.3f ms\n", todos);
            std::printf("model list of a company (quarterly):   %.3f ms\n", trimestrales);
            std::printf("model copy (one statement row):        %.3f ms\n", copia);
            std::printf("model deletion (one evolution chart):  %.3f ms\n", borrado);
        }
    }
    // Must come before the return: contexto is a local object, and the current-context pointer
    // would otherwise outlive it.
    common::ProgramContext::setCurrent(previo);
    return resultado;
}
