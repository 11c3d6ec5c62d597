// The run of the statements entry: the refreshed report database, the
// checks, the projections, the statistics, the report variables and the
// charts.
#include "common/elapsedclock.h"
#include "common/errortrap.h"
#include "common/findings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "data/reposicionlocal.h"
#include "strategic/engine/runguard.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados_p.h"
#include "strategic/ui/guardado.h"
#include "strategic/ui/pantallacalculo.h"

#include <optional>
#include <utility>

namespace strategic {

namespace {

// A warning of the run, kept back by the run's message filter until the
// guard goes.
void avisar(CDatos &datos, const QString &texto)
{
    common::MessageRequest aviso;
    aviso.icon = common::MessageIcon::Exclamation;
    aviso.text = texto;
    datos.mensajes().message(aviso);
}

// The checks of the entered years (ano: N-1) before anything is projected;
// the message of the first that fails, none when the years can be projected.
std::optional<QString> rechazoDeLosAnos(CDatos &datos, int ano)
{
    auto &balances = datos.Estados_Financieros.Balances;
    // Both totals come rounded to two decimals; Total_Activo would square
    // the sheet through cash first and never refuse.
    const auto descuadre = [&](int posicion) -> std::optional<QString> {
        const auto balance = balances.Item(posicion);
        const double activo = balance->activo.total();
        const double pasivo = balance->Total_Patrimonio_neto_y_Pasivo();
        if (activo == pasivo)
            return std::nullopt;
        const QString euro = QStringLiteral("€");
        return QStringLiteral("activo %1, patrimonio neto y pasivo %2")
            .arg(textoImporte(activo, euro), textoImporte(pasivo, euro));
    };
    if (const auto cifras = descuadre(1)) {
        return QStringLiteral("No está cuadrado el balance del año N-1 (%1): %2. Debe comprobar los datos. "
                              "No se pueden calcular las proyecciones")
            .arg(QString::number(ano), *cifras);
    }
    if (const auto cifras = descuadre(2)) {
        return QStringLiteral("No está cuadrado el balance del año N (%1): %2. Debe comprobar los datos")
            .arg(QString::number(ano + 1), *cifras);
    }
    const auto primero = balances.Item(1);
    if (primero->activo.total() == 0.0 && primero->Total_Patrimonio_neto_y_Pasivo() == 0.0)
        return QStringLiteral(
            "No se han introducido datos en el balance, no se puede realizar ningún cálculo");
    // Both entered years: the projection and the stress test grow from N's
    // turnover, and a year without it would run on zero sales.
    const std::pair<int, const char *> anos[] = { { 1, "N-1" }, { 2, "N" } };
    for (const auto &[posicion, nombre] : anos) {
        if (datos.Estados_Financieros.pygs.Item(posicion)
                ->Operaciones_continuadas.Importe_neto_de_la_cifra_de_negocios
            == 0.0) {
            return QStringLiteral(
                       "No se ha introducido el importe neto de la cifra de negocios del año %1 (%2), "
                       "no se puede realizar ningún cálculo")
                .arg(QLatin1String(nombre), QString::number(ano + posicion - 1));
        }
    }
    return std::nullopt;
}

// The data-check code of a year whose profit-and-loss result is not the
// balance sheet's "VII. Resultado del ejercicio".
constexpr int kResultadoNoCoincide = 12;

// The grid does not tie the two lines: each entered year where they differ
// by a cent or more goes to the data-check list, with the year and both
// figures, and the run goes on with the figures as typed.
void resultadosQueNoCoinciden(CDatos &datos, int ano, common::Findings &hallazgos)
{
    const QString euro = QStringLiteral("€");
    const std::pair<int, const char *> anos[] = { { 1, "N-1" }, { 2, "N" } };
    for (const auto &[posicion, nombre] : anos) {
        const double cuenta = datos.Estados_Financieros.pygs.Item(posicion)->resultado_del_ejercicio();
        const double balance = datos.Estados_Financieros.Balances.Item(posicion)
                                   ->Patrimonio_neto_y_Pasivo.Patrimonio_neto.Fondos_Propios.resultado_del_ejercicio;
        if (qRound64(cuenta * 100.0) == qRound64(balance * 100.0))
            continue;
        hallazgos.AñadirError(kResultadoNoCoincide,
                              QStringLiteral("Año %1 (%2): cuenta de pérdidas y ganancias %3, balance %4.")
                                  .arg(QLatin1String(nombre), QString::number(ano + posicion - 1),
                                       textoImporte(cuenta, euro), textoImporte(balance, euro)));
    }
}

} // namespace

void EntradaEstados::setPantallaCalculo(PantallaCalculo *pantalla)
{
    d->pantalla = pantalla;
}

void EntradaEstados::setPasoGraficos(PasoGraficos *paso)
{
    d->graficos = paso;
}

void EntradaEstados::setMostrarVisor(std::function<void()> mostrar)
{
    d->mostrarVisor = std::move(mostrar);
}

void EntradaEstados::setHallazgos(common::Findings *hallazgos)
{
    d->hallazgos = hallazgos;
}

void EntradaEstados::setModeloGuardado(std::function<void()> releer)
{
    d->modeloGuardado = std::move(releer);
}

bool EntradaEstados::Calcular(bool VerGraficos, CDatos **datos)
{
    CDatos &tdatos = *d->tdatos;
    bool hecho = false;
    {
        RunGuard guardia(tdatos);
        if (!guardia.acquired())
            return false;
        Q_EMIT calculoEnCurso(true);
        try {
            hecho = d->correr(*this, VerGraficos);
        } catch (...) {
            common::showErrorWithPrefix(tdatos.mensajes(), u"Error en Calcular: ",
                                        common::currentErrorDescription());
            hecho = false;
        }
        if (!hecho && d->pantalla) {
            d->pantalla->ocultar();
            d->pantalla->processEvents();
        }
    }
    // After the guard: the run's messages have been shown.
    Q_EMIT calculoEnCurso(false);
    if (hecho && datos)
        *datos = &tdatos;
    return hecho;
}

bool EntradaEstados::Datos::correr(EntradaEstados &entrada, bool VerGraficos)
{
    CDatos &datos = *tdatos;
    const auto eventos = [this] {
        if (pantalla)
            pantalla->processEvents();
    };

    // The local report database back to the installed copy.
    {
        QString motivo;
        const QString origen
            = data::carpetaLocalesInstalada(entradas.programa.LocalPath, common::ProgramId::Halvex) + u'/'
            + common::ProgramContext::ReportDatabaseName;
        if (!data::reponerBaseDatosLocal(entradas.informes, origen, entradas.variables, &motivo)) {
            common::showErrorWithPrefix(datos.mensajes(),
                                        u"No se ha podido reponer la base de datos de informes: ", motivo);
            return false;
        }
    }

    // No run on figures that are not stored: they would be lost with it.
    if (!entrada.GuardarDatos())
        return false;
    if (pantalla)
        pantalla->mostrar();
    eventos();

    ProgresoCalculo progreso(pantalla, common::elapsedClock());
    datos.Inicializar_Calcular_Proyecciones(progreso);
    if (const auto rechazo = rechazoDeLosAnos(datos, entrada.desde.year())) {
        avisar(datos, *rechazo);
        return false;
    }
    if (hallazgos)
        resultadosQueNoCoinciden(datos, entrada.desde.year(), *hallazgos);

    const int n = testStress ? experimentos : 1;
    if (pantalla) {
        pantalla->setMaximo(n);
        pantalla->setValor(0);
        pantalla->mostrar();
    }
    eventos();

    // The grid shows the most probable case as soon as its rows are stored.
    progreso.alTerminarExperimentos = [&entrada] {
        entrada.CargarProyecciones(true, 0);
        entrada.OcultarProyecciones(false);
    };
    if (!datos.runProjections(n, progreso))
        return false;

    datos.CalcularVariables(grid, &progreso);
    if (graficos && !graficos->dibujar(datos))
        return false;

    if (pantalla)
        pantalla->ocultar();
    eventos();
    verEscenarios = true;
    Q_EMIT entrada.verEscenariosCambiado(true);
    if (VerGraficos && mostrarVisor)
        mostrarVisor();
    return true;
}

bool EntradaEstados::cerrar()
{
    return guardarAntesDeCerrar(d->entradas.mensajes, [this] { return GuardarDatos(); });
}

} // namespace strategic
