#pragma once

#include "strategic/engine/runprogress.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace common {
class ElapsedClock;
}

namespace strategic {

class CDatos;

// What the run writes on its progress window (Calculando): two texts and a
// bar. The window implements it.
class PantallaCalculo
{
public:
    virtual ~PantallaCalculo();
    virtual void mostrar() = 0;
    virtual void ocultar() = 0;
    virtual void setTextoSuperior(const QString &texto) = 0;
    virtual void setTextoInferior(const QString &texto) = 0;
    virtual void setMaximo(int maximo) = 0;
    virtual void setValor(int valor) = 0;
    virtual int maximo() const = 0;
    virtual int valor() const = 0;
    // Pending window events run.
    virtual void processEvents() = 0;
};

// The time estimate of the stress test: "Tiempo estimado: " and the
// duration, shown only when smaller than the last shown or when that is 0.
class EstimacionTiempo
{
public:
    // The text to show after an experiment that took `segundos` with
    // `restantes` experiments left (its own included); none: keep the text.
    std::optional<QString> actualizar(int restantes, double segundos);
    qint64 ultimaMostrada() const { return m_ultima; }

private:
    qint64 m_ultima = 0;
    QString m_texto;
};

// A run's progress on a progress screen (none: nothing shown): the steps'
// texts, the time mark, the bar and the estimate, pending events at most
// every 50 ms during the experiments.
class ProgresoCalculo final : public RunProgress
{
public:
    ProgresoCalculo(PantallaCalculo *pantalla, common::ElapsedClock &reloj);
    ~ProgresoCalculo() override;

    void step(const QString &text) override;
    void processEvents() override;
    void mostProbableDone() override;
    void experimentDone(int i, int n) override;
    void experimentsDone() override;
    void beforeStatistics() override;
    void beforeFinalProjection() override;

    // Set by the run's steps 15 and 16 (the grid shows the most probable case).
    std::function<void()> alTerminarExperimentos;

private:
    PantallaCalculo *m_pantalla;
    common::ElapsedClock &m_reloj;
    EstimacionTiempo m_estimacion;
    // What the run last wrote on the lower text.
    QString m_textoInferior;
    qint64 m_marca = 0;
    qint64 m_ultimosEventos = 0;
};

// The chart step of a run (the eight scenario charts into the preview
// folder and their report variables); the widgets implement it over the
// forecast window. False after its own message.
class PasoGraficos
{
public:
    virtual ~PasoGraficos();
    virtual bool dibujar(CDatos &datos) = 0;
};

} // namespace strategic
