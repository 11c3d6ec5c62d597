#pragma once

#include "strategic/ui/pantallacalculo.h"

#include <QWidget>

#include <memory>

namespace strategic {

// The progress window of a projection run: two texts and a bar. One per
// program, reused by every run.
class Calculando : public QWidget, public PantallaCalculo
{
    Q_OBJECT

public:
    explicit Calculando(QWidget *parent = nullptr);
    ~Calculando() override;

    // The upper text empty and the background picture below the installation
    // folder (a missing picture: none).
    void CargarFondo(const QString &carpetaInstalacion);
    QString textoSuperior() const;
    QString textoInferior() const;

    void mostrar() override;
    void ocultar() override;
    void setTextoSuperior(const QString &texto) override;
    void setTextoInferior(const QString &texto) override;
    void setMaximo(int maximo) override;
    void setValor(int valor) override;
    int maximo() const override;
    int valor() const override;
    void processEvents() override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
