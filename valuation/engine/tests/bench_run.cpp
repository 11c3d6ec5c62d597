// Speed of a valuation run of the six-year model of the results step's
// tests, program database and report database on SQLite files on disk, on
// one core: the load with its trend table alone; the load, the trend fit, the
// prediction limits and a Monte Carlo of 500 scenarios (2,500 rows and the
// statistics); the Monte Carlo of 500 and of 10,000 alone; the results step
// into the report-variable store of the built "v2008.xel"; and the load with
// the program database on PostgreSQL and MariaDB, where their test servers
// are configured. Each figure is the median of several runs. The Monte Carlo
// of 10,000 is then set against its floor (suelo_montecarlo.py: numpy with
// the same draws and arithmetic, the rows inserted by SQLite from bound
// batches with no Python per row, checked value for value against the
// engine's), the two runs alternated, when Debian's Python has numpy. Built,
// not run by CTest.
//
// Usage: bench_valoracion [runs]   (the servers: VENNICK_TEST_PG_*, VENNICK_TEST_MARIADB_*)
#include "common/tests/support/testenvironment.h"
#include "valuation/engine/limites.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"
#include "workspace/localreportvariables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using valoraciontest::Modelo;
using valoraciontest::Mundo;

namespace {

// The folders the tests get from CTest, for a run by hand.
void entornoPorDefecto()
{
    testsupport::prepararEntornoBenchmark(VENNICK_BENCH_SOURCE_DIR, VENNICK_BENCH_BUILD_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Keeps the process on the core it runs on; false when the system refuses.
bool unNucleo(int *nucleo)
{
    *nucleo = sched_getcpu();
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    CPU_SET(*nucleo, &conjunto);
    return *nucleo >= 0 && sched_setaffinity(0, sizeof conjunto, &conjunto) == 0;
}

// Milliseconds of each run of a step.
class Tiempos
{
public:
    // Runs paso once, timed; false when it failed.
    bool medir(const std::function<bool()> &paso)
    {
        QElapsedTimer reloj;
        reloj.start();
        const bool ok = paso();
        m_ms.push_back(double(reloj.nsecsElapsed()) / 1e6);
        return ok;
    }
    double mediana() const
    {
        std::vector<double> v = m_ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }
    // A run timed elsewhere.
    void anotar(double ms) { m_ms.push_back(ms); }
    double peor() const { return m_ms.empty() ? 0.0 : *std::max_element(m_ms.begin(), m_ms.end()); }
    int veces() const { return int(m_ms.size()); }

private:
    std::vector<double> m_ms;
};

void imprimir(const char *que, const Tiempos &t, double objetivo = 0)
{
    std::printf("%-58s median %7.2f ms, slowest %7.2f ms (%d runs)", que, t.mediana(), t.peor(), t.veces());
    if (objetivo > 0)
        std::printf("  target < %.0f ms: %s", objetivo, t.mediana() < objetivo ? "met" : "MISSED");
    std::printf("\n");
}

// The trend of the projected flows, fitted by least squares on the rows of
// `tendencia` in x order, as the forecast window fits it.
bool ajustarTendencia(const QSqlDatabase &informes, valuation::TendenciaValoracion &tendencia)
{
    QSqlQuery q(informes);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT x, y FROM tendencia ORDER BY x")))
        return false;
    QList<double> x, y;
    while (q.next()) {
        x << q.value(0).toDouble();
        y << q.value(1).toDouble();
    }
    return tendencia.Ajustar(x, y);
}

qint64 contar(const QSqlDatabase &db, const QString &sql)
{
    return valoraciontest::primerValor(db, sql).toLongLong();
}

// A fixed-seed source that counts its draws since it was made, so that the
// floor can skip the draws made before the run it repeats.
class FuenteContada final : public common::UniformSource
{
public:
    FuenteContada() { tomados() = 0; }
    float nextSingle() override
    {
        ++tomados();
        return m_fuente.nextSingle();
    }
    double nextDouble() override
    {
        tomados() += 2;
        return m_fuente.nextDouble();
    }
    static qint64 &tomados()
    {
        static qint64 n = 0;
        return n;
    }

private:
    common::SeededSource m_fuente;
};

// What a valuation object of the world works with: the run's draws from a
// fixed-seed source of its own, the results into `variables`.
valuation::OPrediccion::Entradas entradasDe(Mundo &mundo, common::ReportVariableStore *variables)
{
    valuation::OPrediccion::Entradas e = mundo.entradas({});
    e.fuenteAleatoria = [] {
        return std::make_unique<FuenteContada>();
    };
    e.variables = variables;
    return e;
}

// The model of the results step's tests: six years, with the figures the
// history and purpose windows keep beside the amounts.
bool prepararModelo(Mundo &mundo, testsupport::Engine motor, const Modelo &m, QString *why)
{
    bool sinServidor = false;
    return mundo.preparar(m, motor, why, &sinServidor)
        && valoraciontest::completarResultados(mundo.dbPrograma(), m, valoraciontest::Resultados(), why);
}

bool cargar(valuation::OPrediccion &p, const Modelo &m)
{
    const valoraciontest::Resultados r;
    return p.CargarDatos(m.idano, r.metodo, float(r.g), r.valorada, r.valoradora, r.solicitante);
}

// The Monte Carlo of 10,000 and its floor, alternated on the same report
// database, each after a load that restarts the draws; the floor must write
// the engine's rows and find its mean. False when they differ or a run
// failed; true, with a note, when there is no numpy to run the floor.
bool compararConSuelo(valuation::OPrediccion &p, const Modelo &m, Mundo &mundo, int veces)
{
    const QString informes = mundo.informes().BaseDatos_NombreBaseDatos;
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString guion
        = QStringLiteral(VENNICK_BENCH_SOURCE_DIR "/valuation/engine/tests/suelo_montecarlo.py");
    if (QProcess::execute(python, { QStringLiteral("-c"), QStringLiteral("import numpy") }) != 0) {
        std::printf("vectorised floor: skipped, %s has no numpy (apt-get install python3-numpy)\n",
                    qPrintable(python));
        return true;
    }
    constexpr int Experimentos = 10000;
    Tiempos motor, suelo;
    for (int i = 0; i < qMax(5, veces / 3); ++i) {
        valuation::TendenciaValoracion tendencia;
        if (!cargar(p, m) || !ajustarTendencia(mundo.dbInformes(), tendencia)
            || !valuation::LimitedePrediccion(mundo.dbInformes(), mundo.mensajes(), tendencia)) {
            std::fprintf(stderr, "the load and limits before the Monte Carlo failed\n");
            return false;
        }
        const qint64 salto = FuenteContada::tomados();
        if (!motor.medir([&] { return p.Montecarlo(10, 30, Experimentos, m.idano); })) {
            std::fprintf(stderr, "the Monte Carlo of 10,000 failed\n");
            return false;
        }
        QStringList argumentos { guion, informes, QString::number(Experimentos),
                                 QString::number(p.numeroAnos() - 1), QString::number(salto) };
        for (const double v :
             { p.T, p.Kd, p.RF, p.Pr_inferior, p.Pr_superior, p.PR_factorcorreccion, p.NETO, p.Prestamos })
            argumentos << QString::number(v, 'g', 17);
        QProcess proceso;
        proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proceso.start(python, argumentos);
        if (!proceso.waitForFinished(120000) || proceso.exitCode() != 0) {
            std::fprintf(stderr, "the floor failed to run\n");
            return false;
        }
        const QByteArray salida = proceso.readAllStandardOutput().simplified();
        const QList<QByteArray> campos = salida.split(' ');
        if (campos.size() < 8 || campos.at(0) != "floor" || campos.at(6) != "rows") {
            std::fprintf(stderr, "the floor said nothing usable\n");
            return false;
        }
        // The floor read the engine's rows before writing its own.
        if (campos.at(7) != "same") {
            std::fprintf(stderr, "the floor's rows are not the engine's: %s\n", salida.constData());
            return false;
        }
        const double media = campos.at(3).toDouble();
        if (std::abs(media - p.ValorMedioEmpresa) > 1e-9 * std::abs(p.ValorMedioEmpresa)) {
            std::fprintf(stderr, "the floor's mean %.17g is not the engine's %.17g: not the same draws\n",
                         media, p.ValorMedioEmpresa);
            return false;
        }
        suelo.anotar(campos.at(1).toDouble());
    }
    imprimir("Monte Carlo of 10,000, alternated with the floor", motor);
    imprimir("its floor (numpy, rows inserted by SQLite, same rows)", suelo);
    const double razon = motor.mediana() / suelo.mediana();
    std::printf("  engine / floor: %.2f  target <= 1.30: %s\n", razon, razon <= 1.3 ? "met" : "MISSED");
    return true;
}

// The run on SQLite files; false when a step failed.
bool medirEnSqlite(int veces)
{
    Mundo mundo;
    const Modelo modelo = valoraciontest::modeloResultados();
    QString porque;
    if (!prepararModelo(mundo, testsupport::Engine::SQLite, modelo, &porque)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
        return false;
    }
    // The store as the program makes it, over the report database object.
    workspace::LocalReportVariables almacen(common::ProgramId::Quintara, mundo.informes());
    valuation::OPrediccion prediccion(entradasDe(mundo, &almacen));
    const QSqlDatabase informes = mundo.dbInformes();
    std::printf("report database: %s\n", qPrintable(mundo.informes().BaseDatos_NombreBaseDatos));

    Tiempos carga, ejecucion, resultados;
    bool ok = true;
    for (int i = 0; i < veces && ok; ++i) {
        ok = carga.medir([&] { return cargar(prediccion, modelo); });
        valuation::TendenciaValoracion tendencia;
        ok = ok && ejecucion.medir([&] {
            return cargar(prediccion, modelo) && ajustarTendencia(informes, tendencia)
                && valuation::LimitedePrediccion(informes, mundo.mensajes(), tendencia)
                && prediccion.Montecarlo(10, 30, 500, modelo.idano);
        });
        if (ok && contar(informes, QStringLiteral("SELECT COUNT(*) FROM montecarlo")) != 2500) {
            std::fprintf(stderr, "the run of 500 scenarios did not write 2,500 rows\n");
            ok = false;
        }
        ok = ok && resultados.medir([&] {
            return prediccion.GuardarResultados(1, prediccion.MetodoPonderacion, modelo.idano);
        });
    }
    if (!ok) {
        std::fprintf(stderr, "a step of the run failed: %s\n",
                     qPrintable(mundo.mensajes().texts().join(QStringLiteral(" | "))));
        return false;
    }
    imprimir("load with its trend table", carga);
    imprimir("load, trend, limits, Monte Carlo of 500 (2,500 rows)", ejecucion, 30);
    std::printf("  company value: mean %.2f, deviation %.2f, interval %.2f to %.2f\n",
                prediccion.ValorMedioEmpresa, prediccion.DispersionEmpresa, prediccion.ValorMinimoEmpresa,
                prediccion.ValorMaximoEmpresa);

    Tiempos mc500, mc10000;
    for (int i = 0; i < veces && ok; ++i)
        ok = mc500.medir([&] { return prediccion.Montecarlo(10, 30, 500, modelo.idano); });
    for (int i = 0; i < qMax(5, veces / 3) && ok; ++i)
        ok = mc10000.medir([&] { return prediccion.Montecarlo(10, 30, 10000, modelo.idano); });
    if (!ok || contar(informes, QStringLiteral("SELECT COUNT(*) FROM montecarlo")) != 50000) {
        std::fprintf(stderr, "the Monte Carlo alone failed\n");
        return false;
    }
    imprimir("Monte Carlo of 500 alone", mc500, 10);
    imprimir("Monte Carlo of 10,000 alone (50,000 rows)", mc10000, 100);
    if (!compararConSuelo(prediccion, modelo, mundo, veces))
        return false;

    // The store really is over the built file: its table opens and holds
    // the shipped rows, so the figure is the step's own once it writes.
    QString error;
    const std::unique_ptr<common::ReportVariableTable> tabla = almacen.open(0, &error);
    if (!tabla || tabla->isEmpty()) {
        std::fprintf(stderr, "report variables: %s\n", tabla ? "the table is empty" : qPrintable(error));
        return false;
    }
    const QString rellenas
        = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE rellena <> 0").arg(tabla->tableName());
    imprimir("resultados (results step into the store)", resultados, 50);
    std::printf("  table %s: %lld rows, %lld written by the last step\n", qPrintable(tabla->tableName()),
                static_cast<long long>(tabla->rows().size()),
                static_cast<long long>(contar(informes, rellenas)));
    return true;
}

// The load with the program database on a server, if one is configured.
void medirCargaEnServidor(testsupport::Engine motor, int veces)
{
    const QString nombre
        = motor == testsupport::Engine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("MariaDB");
    if (!testsupport::serverSettings(motor)) {
        std::printf("load on %s: skipped, no test server configured\n", qPrintable(nombre));
        return;
    }
    Mundo mundo;
    const Modelo modelo = valoraciontest::modeloResultados();
    QString porque;
    if (!prepararModelo(mundo, motor, modelo, &porque)) {
        std::printf("load on %s: skipped, %s\n", qPrintable(nombre), qPrintable(porque));
        return;
    }
    valuation::OPrediccion prediccion(entradasDe(mundo, nullptr));
    Tiempos carga;
    for (int i = 0; i < veces; ++i) {
        if (!carga.medir([&] { return cargar(prediccion, modelo); })) {
            std::printf("load on %s: failed\n", qPrintable(nombre));
            return;
        }
    }
    imprimir(qPrintable(QStringLiteral("load on %1 (report database SQLite)").arg(nombre)), carga);
}

} // namespace

int main(int argc, char *argv[])
{
    entornoPorDefecto();
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_valoracion");
    const int veces = qMax(1, argc > 1 ? QByteArray(argv[1]).toInt() : 30);
    int nucleo = -1;
    if (unNucleo(&nucleo))
        std::printf("on core %d\n", nucleo);
    else
        std::printf("could not keep the process on one core\n");
    const bool ok = medirEnSqlite(veces);
    medirCargaEnServidor(testsupport::Engine::PostgreSQL, veces);
    medirCargaEnServidor(testsupport::Engine::MariaDB, veces);
    testsupport::cleanupTestProcess();
    return ok ? 0 : 1;
}
