#pragma once

#include "strategic/engine/cdatos.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados.h"

#include <functional>
#include <memory>

namespace strategic {

struct EntradaEstados::Datos
{
    explicit Datos(const Entradas &e);

    Entradas entradas;
    std::unique_ptr<CDatos> tdatos;
    ContenidoGrid grid;

    // The data side: the edit, the covered columns, the stress settings.
    bool proyeccionesOcultas = true;
    bool verEscenarios = false;
    bool testStress = true;
    int experimentos = 100;
    bool editando = false;
    int filaEditada = 0;
    int columnaEditada = 0;

    // The run side: what the window lends to a run.
    PantallaCalculo *pantalla = nullptr;
    PasoGraficos *graficos = nullptr;
    std::function<void()> mostrarVisor;
    std::function<void()> modeloGuardado;
    common::Findings *hallazgos = nullptr;

    // The run's steps under the guard that Calcular holds; false after the
    // message of the step that stopped it. Throws on run-time errors.
    bool correr(EntradaEstados &entrada, bool VerGraficos);
};

} // namespace strategic
