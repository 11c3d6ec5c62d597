#pragma once

#include <QWidget>

class QCloseEvent;
class QFrame;
class QGroupBox;
class QPushButton;

namespace common {

class NumberBox;

// The page margins window: a number box per margin (centimetres) around a
// drawing of a page, a "-" and a "+" beside each box and "Aplicar". Every
// click of "Aplicar", "+" or "-" hands the four values to the owner through
// AplicarMargenes; closing it raises descargar once. The owner fills the
// boxes before showing it. Deletes itself when closed.
class Margenes : public QWidget
{
    Q_OBJECT

public:
    // Button indexes of Mas and Menos.
    enum Margen { MargenSuperior = 0, MargenDerecho = 1, MargenInferior = 2, MargenIzquierdo = 3 };

    explicit Margenes(QWidget *owner = nullptr);
    ~Margenes() override;

    NumberBox *Superior() const { return m_superior; }
    NumberBox *inferior() const { return m_inferior; }
    NumberBox *izquierdo() const { return m_izquierdo; }
    NumberBox *Derecho() const { return m_derecho; }

    // The box of a button index; nullptr outside 0 to 3.
    NumberBox *caja(int index) const;

    void Mas_Click(int index);
    void Menos_Click(int index);
    void Aplicar_Click();

Q_SIGNALS:
    void AplicarMargenes(float Superior, float inferior, float izquierdo, float Derecho);
    void descargar();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void descargarUnaVez();

    QGroupBox *m_frame = nullptr;
    NumberBox *m_superior = nullptr;
    NumberBox *m_inferior = nullptr;
    NumberBox *m_izquierdo = nullptr;
    NumberBox *m_derecho = nullptr;
    bool m_descargado = false;
};

} // namespace common
