#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

namespace common {
class DateBox;
}

namespace workspace {

// "Seleccionar Fechas": asks for the first and the last day of a model's
// period. Accepted only for a real span (the end after the start, both
// real dates); then Descargado carries start and end, once, and the dialog
// closes. Escape and the close box leave it without a range (rejected).
class RangoFechasFRM : public QDialog
{
    Q_OBJECT

public:
    explicit RangoFechasFRM(QWidget *parent = nullptr);
    ~RangoFechasFRM() override;

    common::DateBox *FechaInicio() const { return m_fechaInicio; }
    common::DateBox *FechaFinal() const { return m_fechaFinal; }

    // "Aceptar": the checks, then Descargado and the close.
    void Command1_Click();
    // The dates shown when it opens (the model's own).
    void setFechas(const QDate &inicio, const QDate &final);

Q_SIGNALS:
    void Descargado(const QDate &fechaInicio, const QDate &fechaFinal);

protected:
    void showEvent(QShowEvent *event) override;

private:
    common::DateBox *m_fechaInicio = nullptr;
    common::DateBox *m_fechaFinal = nullptr;
    QPushButton *m_command1 = nullptr;
    bool m_aceptado = false;
    bool m_centrado = false;
};

} // namespace workspace
