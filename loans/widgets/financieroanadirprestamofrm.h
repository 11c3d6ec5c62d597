#pragma once

#include "loans/widgets/aparienciaprestamos.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace common {
class DateBox;
class NumberBox;
class TextBox;
} // namespace common

namespace data {
class Recordset;
}

namespace loans {

class CPrestamos;

// The add/edit-loan panel "FinancieroAñadirPrestamoFRM" (object name): the
// conditions of one stored loan of a model (name, principal, term, initial
// nominal rate) with the instalment recomputed as they change. It slides up
// from the bottom of the screen over its opener, saves the loan through the
// loan object and hands it back with GuardarPrestamo.
//
// Controls keep their names as object names ("Principal", "Label1(7)",
// "TipoInteres(1)", ...). Percent boxes hold the percentage (5 for 5 %), the
// loan the fraction. In merovane the periodicity list (disabled) with its
// label and the commissions frame with the opening commission are shown.
//
// Saving needs a signed-in user; the window closes only after a save that
// worked. Escape and the title bar's close button close without saving;
// Escape over a change to what was loaded (a number typed and not yet taken
// among them) asks first, No being the default.
class FinancieroAnadirPrestamoFRM : public VentanaPrestamo
{
    Q_OBJECT

public:
    explicit FinancieroAnadirPrestamoFRM(QWidget *parent = nullptr);
    ~FinancieroAnadirPrestamoFRM() override;

    // The loan being edited; created with the window, owned by it. Openers
    // set Idano before loading.
    CPrestamos *Prestamos() const { return m_Prestamos; }

    // Loads the loan from the current row of a mobe_prestamoshipotecarios
    // recordset and copies it into the boxes, then recalculates the
    // instalment. False when the loan could not be loaded (the loan object
    // has shown why); other failures end silently.
    bool CargarPrestamoDesdeRST(const data::Recordset &rst);
    // Background picture "\datoslocales\mask\prestamos\ana\anadir.xel" below
    // the installation folder (a missing picture is ignored) and the
    // program icon.
    void CargarGraficos();

    // "Guardar": full read-back, save, GuardarPrestamo, close, Descargado.
    // Refused (with a warning) when nobody is signed in; a failed save keeps
    // the window open. True when the loan was saved.
    bool Aceptar_Click();
    // "Salir": the save of Aceptar_Click, then Descargado once more.
    void Command1_Click();

    // The boxes openers set or hide.
    common::NumberBox *INA() const { return m_INA; }
    common::NumberBox *comisionapertura() const { return m_comisionapertura; }
    QLabel *etiquetaApertura() const { return m_Label1_1; }

Q_SIGNALS:
    // (AntesDescargar comes first, from VentanaPrestamo.)
    // The window has closed; raised again by the saving paths, so handlers
    // must be idempotent (release the window with deleteLater).
    void Descargado();
    // The loan was saved; the window's own loan object.
    void GuardarPrestamo(loans::CPrestamos *Prestamo);

protected:
    void entraFoco(QWidget *control) override;
    void saleFoco(QWidget *control) override;
    void descargado() override { Q_EMIT Descargado(); }
    bool admiteEscape() override;

private:
    void construir();
    void conectar();
    // Box → loan, one condition each: false when the box holds nothing
    // that converts, which ends a read-back.
    bool leerPrincipal();
    bool leerAnos();
    bool leerTipo();
    bool leerFraccionamiento();
    // Box → loan: every condition, then the instalment.
    void LeerCompleto();
    // Box → loan: term, rate, principal and periodicity, then the instalment.
    void RecalculoRapido();
    void TipoInteres_Click();
    void marcarGrupo(QWidget *control);
    void mostrarCuota();
    // What the boxes hold, to tell a change from what was loaded.
    QStringList estadoCajas() const;

    CPrestamos *m_Prestamos = nullptr;
    QStringList m_estadoCargado;
    bool m_cargando = false;

    QPushButton *m_Command1 = nullptr;
    QPushButton *m_Aceptar = nullptr;
    QWidget *m_Picture2_0 = nullptr;
    QWidget *m_Picture2_1 = nullptr;
    FormaRedondeada *m_Shape21_1 = nullptr;
    FormaRedondeada *m_Shape21_2 = nullptr;
    common::TextBox *m_Nombre = nullptr;
    common::NumberBox *m_INA = nullptr;
    QCheckBox *m_desgravacion = nullptr;
    common::NumberBox *m_Principal = nullptr;
    common::DateBox *m_FechaConcesion = nullptr;
    common::NumberBox *m_anosprestamo = nullptr;
    common::NumberBox *m_interesnominal = nullptr;
    QLabel *m_Label1_7 = nullptr;
    QComboBox *m_Fraccionamiento = nullptr;
    QWidget *m_Picture1 = nullptr;
    QRadioButton *m_TipoInteres0 = nullptr;
    QRadioButton *m_TipoInteres1 = nullptr;
    QGroupBox *m_Frame2 = nullptr;
    common::NumberBox *m_diferencial = nullptr;
    QComboBox *m_revision = nullptr;
    QGroupBox *m_Frame3 = nullptr;
    QLabel *m_Label1_1 = nullptr;
    common::NumberBox *m_comisionapertura = nullptr;
    common::NumberBox *m_CancelacionParcial = nullptr;
    common::NumberBox *m_CancelacionTotal = nullptr;
    common::NumberBox *m_ImporteCuota = nullptr;
};

} // namespace loans
