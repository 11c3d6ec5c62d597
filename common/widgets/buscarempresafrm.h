#pragma once

#include <QWidget>

class QCloseEvent;
class QPushButton;

namespace common {

class TextBox;

// The company search window: asks for the beginning of a company name and
// hands it to the window that opened it, which does the search. "Buscar"
// raises BuscarEmpresa with the text and closes the window; closing raises
// Descargado once. Deletes itself when closed.
class BuscarEmpresaFRM : public QWidget
{
    Q_OBJECT

public:
    explicit BuscarEmpresaFRM(QWidget *owner = nullptr);
    ~BuscarEmpresaFRM() override;

    TextBox *nombre() const { return m_nombre; }

    // The window's picture: LocalPath + "\datoslocales\mask\busemp\front.xel";
    // a missing picture is ignored.
    void CargarFondo();

    void Buscar_Click();

Q_SIGNALS:
    void BuscarEmpresa(const QString &empresa);
    void Descargado();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void descargarUnaVez();

    TextBox *m_nombre = nullptr;
    bool m_descargado = false;
};

} // namespace common
