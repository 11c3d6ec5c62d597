// Speed of quintara's text step alone, on one core: every section of the
// full run's figures (analyses 1 to 11, 15 and 23 chosen, a yearly trading
// company), the chosen analyses on a SQLite file, the variables over the
// store of a copy of the built "v2008.xel" on disk (as the report road reads
// them) and over the rows held in memory. Each figure is the median of the
// runs. Built, not run by CTest.
//
// Usage: bench_reglasvaloracion [runs]
#include "common/tests/support/testenvironment.h"
#include "valuation/report/tests/support/reglasfixture.h"
#include "workspace/localreportvariables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void entornoPorDefecto()
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The two figures; 1 when the fixture cannot be made.
int medir(int corridas)
{
    const int nucleo = sched_getcpu();
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    CPU_SET(nucleo, &conjunto);
    sched_setaffinity(0, sizeof conjunto, &conjunto);

    QString why;
    auto bd = testsupport::TestDatabase::create(testsupport::Engine::SQLite, &why);
    reglasvaloracion::ReglasFixture f;
    if (!bd || !f.preparar(std::move(bd), &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const reglasvaloracion::Escenario e = reglasvaloracion::escenario(
        QStringLiteral("analisis=1,2,3,4,5,6,7,8,9,10,11,15,23"), reglasvaloracion::completo());

    // Over the rows held in memory.
    std::vector<double> memoria;
    qsizetype bloques = 0;
    for (int i = 0; i < corridas; ++i) {
        QElapsedTimer t;
        t.start();
        const reglasvaloracion::Resultado r = f.ejecutar(e);
        memoria.push_back(t.nsecsElapsed() / 1e6);
        bloques = r.claves.size();
    }

    // Over the store of a copy of the built file.
    QTemporaryDir carpeta(testsupport::scratchBase() + QStringLiteral("/bench-XXXXXX"));
    const QString copia = carpeta.filePath(QStringLiteral("v2008.xel"));
    if (!QFile::copy(reglasvaloracion::rutaBaseInstalada(), copia)) {
        std::fprintf(stderr, "no built report database\n");
        return 1;
    }
    QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
    std::vector<double> disco;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(copia);
        db.open();
        workspace::LocalReportVariables store(common::ProgramId::Quintara, [db] { return db; });
        std::unique_ptr<common::ReportVariableTable> tabla = store.open(0);
        for (const auto &[nombre, valor] : e.valores) {
            const std::optional<common::ReportVariableRow> fila = tabla->find(nombre);
            const bool texto = fila && fila->formato == u"T";
            QString error;
            tabla->write(nombre, texto ? std::nullopt : std::optional(common::Currency(valor.toDouble())),
                         texto ? std::optional(valor) : std::nullopt, false, &error);
        }
        common::MessageRecorder mensajes;
        common::MemoryFindings hallazgos;
        for (int i = 0; i < corridas; ++i) {
            reglasvaloracion::BloquesGrabados b;
            QElapsedTimer t;
            t.start();
            std::unique_ptr<common::ReportVariableTable> abierta = store.open(0);
            informevaloracion::Corvane2008 rutina({ &mensajes, &hallazgos, [] {
                                                   } });
            rutina.RedactarInforme(
                reglasvaloracion::valoresTexto(e, abierta.get(), f.analisis(e.analisis), &b));
            disco.push_back(t.nsecsElapsed() / 1e6);
        }
        tabla.reset();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));

    std::printf("quintara text step, every section, %lld blocks, core %d, median of %d runs\n",
                qlonglong(bloques), nucleo, corridas);
    std::printf("  variables in memory (with the reset of the changed rows): %8.3f ms\n", mediana(memoria));
    std::printf("  variables of a v2008.xel on disk:                         %8.3f ms\n", mediana(disco));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    entornoPorDefecto();
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_reglasvaloracion");
    const int rc = medir(argc > 1 ? std::max(1, atoi(argv[1])) : 200);
    testsupport::cleanupTestProcess();
    return rc;
}
