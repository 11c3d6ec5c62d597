// The data side of the statements entry: the grid layout, the save and
// load of the entered years, the formulas, the edit and the markers.
#include "strategic/ui/entradaestados_p.h"

namespace strategic {

bool EntradaEstados::cargarRejilla()
{
    return false;
}

void EntradaEstados::Confirmar_Click()
{ }
void EntradaEstados::GuardarDatos()
{ }
void EntradaEstados::CargarDatos()
{ }
void EntradaEstados::CargarProyecciones(bool, qint64)
{ }
void EntradaEstados::CargarDPS()
{ }
void EntradaEstados::CalcularFormulas(bool)
{ }
void EntradaEstados::AnularPoliticaPeriodificacion(qint64, const QString &, int)
{ }
void EntradaEstados::QuitarPoliticaPeriodificacion(qint64, const QString &, int)
{ }

bool EntradaEstados::proyeccionesOcultas() const
{
    return d->proyeccionesOcultas;
}

void EntradaEstados::OcultarProyecciones(bool)
{ }

bool EntradaEstados::verEscenariosHabilitado() const
{
    return d->verEscenarios;
}

void EntradaEstados::iniciarEdicion(int, int)
{ }

bool EntradaEstados::edicionEnCurso() const
{
    return d->editando;
}

int EntradaEstados::filaEditada() const
{
    return d->filaEditada;
}

int EntradaEstados::columnaEditada() const
{
    return d->columnaEditada;
}

void EntradaEstados::confirmarEdicion(const std::optional<double> &)
{ }

bool EntradaEstados::testStress() const
{
    return d->testStress;
}

int EntradaEstados::experimentos() const
{
    return d->experimentos;
}

void EntradaEstados::setTestStress(bool)
{ }
void EntradaEstados::setExperimentos(int)
{ }
void EntradaEstados::cambiarAno(const QDate &)
{ }

} // namespace strategic
