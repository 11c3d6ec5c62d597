// Times the clean-up of orphan model rows on SQLite program databases on
// disk with 100,000 rows in each cleaned table (and as many cost-structure
// rows, one per model) over 10,000 stored companies: once with 10 % of the
// rows on companies that are gone, once with none. The targets are per
// cleaned table: 200 ms with orphans, 50 ms without.
// Usage: bench_limpieza [folder on disk; the build's scratch folder by default]
#include "common/programcontext.h"
#include "common/tests/support/carpetabenchmark.h"
#include "data/limpiezamodelos.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFilas = 100000;
constexpr int kEmpresas = 10000;
constexpr double kConHuerfanasMsPorTabla = 200;
constexpr double kSinHuerfanasMsPorTabla = 50;

bool fallo(const QString &que, const QSqlQuery &q)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(que), qPrintable(q.lastError().text()));
    return false;
}

QString claveDe(const QString &tabla)
{
    for (const data::TablaLimpieza &t : data::tablasLimpieza()) {
        if (t.tabla == tabla)
            return t.clave.toString();
    }
    return QStringLiteral("idestructuradecostesvariables");
}

// Companies 1..10,000; row i of every table on company 1 + i % 10,000, or,
// for one row in ten when `huerfanas`, on a company that is not stored. Row
// i of `anomodelo` is model i, and the other tables' row i hangs from it.
bool llenar(const QSqlDatabase &db, bool huerfanas)
{
    QSqlDatabase d = db;
    if (!d.transaction())
        return false;
    QSqlQuery empresa(db);
    empresa.prepare(QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"));
    for (int i = 1; i <= kEmpresas; ++i) {
        empresa.addBindValue(qint64(i));
        empresa.addBindValue(QStringLiteral("Empresa %1").arg(i));
        if (!empresa.exec())
            return fallo(QStringLiteral("empresas"), empresa);
    }
    QStringList tablas;
    for (const data::TablaLimpieza &t : data::tablasLimpieza())
        tablas << t.tabla.toString();
    tablas << QStringLiteral("estructuradecostesvariables");
    qint64 clave = 10000000;
    for (const QString &tabla : tablas) {
        const bool modelos = tabla == QLatin1String("anomodelo");
        const QString columnaClave = claveDe(tabla);
        const QString columnaModelo
            = tabla == QLatin1String("modelo") ? QStringLiteral("idanomodelo") : QStringLiteral("idano");
        QSqlQuery q(db);
        if (modelos)
            q.prepare(QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"));
        else
            q.prepare(QStringLiteral("INSERT INTO %1 (%2, idempresa, %3) VALUES (?, ?, ?)")
                          .arg(tabla, columnaClave, columnaModelo));
        for (int i = 0; i < kFilas; ++i) {
            const qint64 idempresa = huerfanas && i % 10 == 0 ? kEmpresas + 1 + i % 997 : 1 + i % kEmpresas;
            q.addBindValue(modelos ? qint64(i) : ++clave);
            q.addBindValue(idempresa);
            if (!modelos)
                q.addBindValue(qint64(i));
            if (!q.exec())
                return fallo(tabla, q);
        }
    }
    return d.commit();
}

bool crear(const QString &fichero, bool huerfanas)
{
    const QString nombre = QStringLiteral("crear");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(fichero);
        ok = db.open();
        // The tables of the clean-up from the staged schema script.
        QStringList tablas { QStringLiteral("empresas"), QStringLiteral("estructuradecostesvariables") };
        for (const data::TablaLimpieza &t : data::tablasLimpieza())
            tablas << t.tabla.toString();
        for (const QString &tabla : tablas) {
            QString por;
            if (ok && !datatest::crearTablaEsquema(db, testsupport::Engine::SQLite, tabla, &por)) {
                std::fprintf(stderr, "%s\n", qPrintable(por));
                ok = false;
            }
        }
        ok = ok && llenar(db, huerfanas);
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

// One clean-up on the file; the time in ms, negative on failure.
double limpiar(const QString &fichero, qint32 *contador)
{
    data::OConexionBasedatos conexion;
    conexion.setAccess(true);
    conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    conexion.BaseDatos_NombreBaseDatos = fichero;
    if (!conexion.ConexionPersistente().isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(fichero));
        return -1;
    }
    qint64 avisos = 0;
    QString error;
    QElapsedTimer t;
    t.start();
    const bool ok = data::EstructurarBasedeDatos(
        conexion, *contador, [&avisos](const QString &, qint64, qint64, qint32) { ++avisos; }, &error);
    const double ms = t.nsecsElapsed() / 1.0e6;
    if (!ok) {
        std::fprintf(stderr, "clean-up failed: %s\n", qPrintable(error));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The schema script as the build stages it.
    if (qEnvironmentVariableIsEmpty("VENNICK_BUILD_DIR"))
        qputenv("VENNICK_BUILD_DIR", VENNICK_BUILD_DIR);
    const auto carpeta = testsupport::carpetaBenchmark(args.size() > 1 ? args.at(1) : QString());
    if (!carpeta->isValid())
        return 1;
    common::ProgramContext contexto(common::ProgramId::Quintara);
    common::ProgramContext::setCurrent(&contexto);
    const QString conHuerfanas = carpeta->filePath(QStringLiteral("huerfanas.db"));
    const QString sinHuerfanas = carpeta->filePath(QStringLiteral("limpia.db"));
    if (!crear(conHuerfanas, true) || !crear(sinHuerfanas, false)) {
        std::fprintf(stderr, "the fixture databases could not be made in %s\n", qPrintable(carpeta->path()));
        return 1;
    }

    const int tablas = int(data::tablasLimpieza().size());
    qint32 borradas = 0;
    const double conMs = limpiar(conHuerfanas, &borradas);
    qint32 ninguna = 0;
    const double sinMs = limpiar(sinHuerfanas, &ninguna);
    if (conMs < 0 || sinMs < 0)
        return 1;
    const double conObjetivo = kConHuerfanasMsPorTabla * tablas;
    const double sinObjetivo = kSinHuerfanasMsPorTabla * tablas;
    std::printf(
        "clean-up, %d tables of %d rows, 10 %% orphans: %.1f ms (%d rows deleted; target %.0f ms: %s)\n",
        tablas, kFilas, conMs, borradas, conObjetivo, conMs < conObjetivo ? "met" : "MISSED");
    std::printf(
        "clean-up, %d tables of %d rows, no orphan:   %.1f ms (%d rows deleted; target %.0f ms: %s)\n",
        tablas, kFilas, sinMs, ninguna, sinObjetivo, sinMs < sinObjetivo ? "met" : "MISSED");
    const bool bien = borradas == tablas * kFilas / 10 && ninguna == 0;
    if (!bien)
        std::fprintf(stderr, "expected %d rows deleted with orphans and none without\n",
                     tablas * kFilas / 10);
    return bien && conMs < conObjetivo && sinMs < sinObjetivo ? 0 : 2;
}
