// Speed of the statements entry's data side for a model of a company with
// 20 models on SQLite files: the grid laid out from the shipped layout and
// both years loaded (cargarRejilla and Confirmar_Click: the engine's load and
// the markers included), first and median of ten; and one cell's commit (three
// formula passes and the save), median of twenty. Built, not run by CTest.
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/tests/rejillaprueba.h"
#include "strategic/ui/tests/support/politicasfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace estrategiatest;

namespace {

constexpr int NumeroModelos = 20;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.at(v.size() / 2);
}

std::unique_ptr<strategic::EntradaEstados> abrir(Mundo &mundo, const Modelo &m, double *ms)
{
    QElapsedTimer reloj;
    reloj.start();
    auto e = std::make_unique<strategic::EntradaEstados>(strategic::EntradaEstados::Entradas {
        mundo.empresa(), mundo.informes(), mundo.mensajes(), common::fixedSeedSource(),
        common::ProgramContext::current().programa() });
    e->IdanoModelo = m.idano;
    e->idempresa = m.idempresa;
    e->desde = m.fechaInicio();
    e->hasta = e->desde.addYears(5);
    if (!e->cargarRejilla())
        return nullptr;
    e->Confirmar_Click();
    *ms = double(reloj.nsecsElapsed()) / 1e6;
    return e;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testsupport::initTestProcess("bench_entradaestados");
    Mundo mundo;
    QString porque;
    const Modelo primero = politicastest::modeloApartado(0);
    bool ok = mundo.prepararConModelo(primero, &porque)
        && datatest::crearTablaEsquema(mundo.dbEmpresa(), mundo.motor(), QStringLiteral("anomodelo"), &porque)
        && politicastest::conEmpresa(mundo, primero, QStringLiteral("Conservas del Norte"), &porque)
        && rejillaprueba::copiarRejillaInstalada(mundo.dbInformes(), &porque);
    for (int i = 0; ok && i < NumeroModelos; ++i) {
        const Modelo m = politicastest::modeloApartado(i);
        ok = (i == 0 || insertarModelo(mundo.dbEmpresa(), m, &porque))
            && insertar(mundo.dbEmpresa(), QStringLiteral("anomodelo"),
                        { { QStringLiteral("idano"), m.idano },
                          { QStringLiteral("idempresa"), m.idempresa },
                          { QStringLiteral("fechainicio"), m.fechaInicio() } },
                        &porque);
    }
    if (!ok) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(porque));
        return 1;
    }

    const Modelo m = politicastest::modeloApartado(NumeroModelos / 2);
    double primera = 0;
    std::unique_ptr<strategic::EntradaEstados> e = abrir(mundo, m, &primera);
    if (!e) {
        std::fprintf(stderr, "the layout did not load: %s\n",
                     qPrintable(mundo.mensajes().texts().join(u' ')));
        return 1;
    }
    std::vector<double> aperturas;
    for (int i = 0; i < 10; ++i) {
        double ms = 0;
        abrir(mundo, m, &ms);
        aperturas.push_back(ms);
    }

    // One commit on a typed line: a new amount each time, so that it saves.
    const int fila = e->grid().filaDeCampo(QStringLiteral("naai"));
    std::vector<double> confirmaciones;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        e->iniciarEdicion(fila, strategic::columna::AnoN_1);
        e->confirmarEdicion(1000.0 + i);
        confirmaciones.push_back(double(reloj.nsecsElapsed()) / 1e6);
    }
    std::printf("grid of %d rows, company of %d models (SQLite)\n", e->grid().rowCount() - 1, NumeroModelos);
    std::printf("layout and both years loaded: first %.1f ms, median of 10 %.1f ms (target < 300 ms)\n",
                primera, mediana(aperturas));
    std::printf(
        "one cell's commit (three formula passes and the save): median of 20 %.2f ms (target < 50 ms)\n",
        mediana(confirmaciones));
    if (!mundo.mensajes().texts().isEmpty())
        std::printf("messages: %s\n", qPrintable(mundo.mensajes().texts().join(QStringLiteral(" | "))));
    return 0;
}
