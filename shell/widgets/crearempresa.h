#pragma once

#include "common/programcontext.h"

#include <QDate>
#include <QDialog>
#include <QImage>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace common {
class DateBox;
class TextBox;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace shell {

// The new-company wizard: the small modal dialog in which the user names a
// new company. It checks that a name was typed and hands the name, the tax
// id and the settings of the company's first model to its opener through
// Aceptar; the opener writes the company and the model. The three analysis
// programs differ only in the default years and whether those are shown (the
// program comes from the current program context).
//
// Controls (object names): "Nombre" (at most 150 characters), "nif" (at most
// 20), "desde", "hasta", "Aceptar" and
// the hidden "TipoModeloText" (text "Modelo 201", property "Tag" "2"),
// "Periodo" (the rows of tipotrimestres, value in the item data) and
// "TipoActividad" (0 "Industrial", 1 "Comercial o Servicios").
class CrearEmpresa : public QDialog
{
    Q_OBJECT

public:
    // Loads the dialog over owner (the workspace window). The period types
    // are read through conexion, the program database's object (the current
    // context's Miconexion when null). hoy is the date the default years are
    // counted from (today when null).
    explicit CrearEmpresa(QWidget *owner = nullptr, data::OConexionBasedatos *conexion = nullptr,
                          QDate hoy = QDate());

    common::ProgramId programa() const { return m_programa; }

    // The background picture; null when its file is missing or unreadable.
    QImage fondo() const { return m_fondo; }
    // "<LocalPath>/datoslocales/mask/addemp/front.xel".
    static QString ficheroFondo();

Q_SIGNALS:
    // Raised once on acceptance, while the dialog is hidden; the dialog
    // closes when the handlers return. Periodo is NuevaEmpresa::SinPeriodo
    // when the period list has no selected entry. Not raised when the dialog
    // closes otherwise.
    void Aceptar(QString &Nombre, QString &nif, int &TipoModelo, int &Periodo, QDate &desde, QDate &hasta,
                 int &TipoActividad);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load(data::OConexionBasedatos *conexion, QDate hoy);
    void CargarTrimestres(data::OConexionBasedatos *conexion);
    void Aceptar_Click();
    void desde_Change();
    void hasta_Change();

    common::ProgramId m_programa;
    common::TextBox *m_nombre = nullptr;
    common::TextBox *m_nif = nullptr;
    common::DateBox *m_desde = nullptr;
    common::DateBox *m_hasta = nullptr;
    QPushButton *m_aceptar = nullptr;
    common::TextBox *m_tipoModeloText = nullptr;
    QComboBox *m_periodo = nullptr;
    QComboBox *m_tipoActividad = nullptr;
    QImage m_fondo;
    // Set while one year box moves the other, so the move is not coupled back.
    bool m_acoplando = false;
};

} // namespace shell
