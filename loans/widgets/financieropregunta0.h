#pragma once

#include "loans/widgets/aparienciaprestamos.h"

#include <QDate>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

namespace common {
class DateBox;
class NumberBox;
} // namespace common

namespace loans {

class CPrestamos;

// The quick loan calculator "Cuota del Préstamo, cuadro de Amortización e
// Interesés totales a pagar": principal, nominal rate (percent), term and
// periodicity give the instalment and the total interest; on request the
// schedule at the nominal rate (grid "CA") and at the effective rate of the
// 2007 accounting plan (grid "ca1"), with dates from a concession date, and
// its printing to a PDF file.
//
// Grid rows: row 0 is period 0 (the concession), row k instalment k; the
// column headings are the grids' header. Escape closes the window.
class FinancieroPregunta0 : public VentanaPrestamo
{
    Q_OBJECT

public:
    explicit FinancieroPregunta0(QWidget *parent = nullptr);
    ~FinancieroPregunta0() override;

    // Marks the instalments paid up to Cuota: rows 0 to Cuota green, later
    // rows orange (columns 1 to the last); selects row Cuota and scrolls to it.
    void SeleccionarCuota(int Cuota);
    // Shows the window modeless, owned by padre, sliding up from the bottom
    // of the screen to its place over padre; the focus goes to the principal.
    void animacionMostrar(QWidget *padre) override;
    // Background "\datoslocales\mask\prestamos\pregunta0.xel" below the
    // installation folder (a missing picture is ignored) and the program icon.
    void CargarGraficos();
    // "Ver Cuadro de Amortización": builds both schedules and shows them.
    void VerAmortizacion_Click();
    // "Cerrar Cuadro".
    void Command2_Click();
    // "Imprimir Cuadro": prints CA to the PDF file chosen in the dialog
    // service's save dialog. True when a file was written.
    bool Command3_Click();

    common::NumberBox *Principal() const { return m_Principal; }
    common::NumberBox *interesnominal() const { return m_interesnominal; }
    common::NumberBox *anosprestamo() const { return m_anosprestamo; }
    QComboBox *Fraccionamiento() const { return m_Fraccionamiento; }
    common::NumberBox *Cuota() const { return m_Cuota; }
    common::NumberBox *interesesquepagas() const { return m_interesesquepagas; }
    common::DateBox *FechaConcesion() const { return m_FechaConcesion; }
    QTableWidget *CA() const { return m_CA; }
    QTableWidget *ca1() const { return m_ca1; }
    QGroupBox *FrameCuadro() const { return m_FrameCuadro; }

protected:
    void entraFoco(QWidget *control) override;
    void saleFoco(QWidget *control) override;

private:
    void construir();
    void Recalcular();
    // The schedule at the nominal rate, then the effective-rate one.
    void CalcularCuadro();
    void CalcularCuadroNuevoPGC();
    // The date plus 12 / m months; an invalid date reports once per schedule.
    QDate SumaPeriodo(QDate fecha, int m, bool &avisado);
    // Fills a grid: row 0 the concession with P pending, then each
    // instalment at the periodic rate.
    void rellenarCuadro(QTableWidget *grid, int filas, double P, double tasa, double cuota, int m);
    void escribirFila(QTableWidget *grid, int row, int numero, QDate fecha, double cuota, double amortizacion,
                      double intereses, double pendiente);

    CPrestamos *m_prestamo = nullptr;

    FormaRedondeada *m_Shape2_1 = nullptr;
    common::NumberBox *m_Principal = nullptr;
    common::NumberBox *m_interesnominal = nullptr;
    common::NumberBox *m_anosprestamo = nullptr;
    QComboBox *m_Fraccionamiento = nullptr;
    QPushButton *m_VerAmortizacion = nullptr;
    QPushButton *m_Verinforme = nullptr;
    common::NumberBox *m_interesesquepagas = nullptr;
    common::NumberBox *m_Cuota = nullptr;
    QGroupBox *m_FrameCuadro = nullptr;
    QTableWidget *m_CA = nullptr;
    QTableWidget *m_ca1 = nullptr;
    common::DateBox *m_FechaConcesion = nullptr;
    QPushButton *m_Command3 = nullptr;
    QPushButton *m_Command4 = nullptr;
    QPushButton *m_Command2 = nullptr;
};

} // namespace loans
