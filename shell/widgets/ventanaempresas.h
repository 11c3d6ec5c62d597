#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace data {
class Recordset;
}

namespace shell {

class Form1;

// The companies workspace as the main window opens it (option 0). The
// program installs its maker; the shell links no workspace target.
class VentanaEmpresas
{
public:
    virtual ~VentanaEmpresas() = default;

    // The window itself, a child window owned by the main window.
    virtual QWidget *ventana() = 0;
    // Binds the company list: "empresas", " order by nombre".
    virtual void ConectarDatos(const QString &tabla, const QString &ordenar) = 0;
    // The selection: the current rows are the selected company and model.
    virtual data::Recordset &Empresas() = 0;
    virtual data::Recordset &Modelos() = 0;
    // The report command (index 1 from the option bar and the automatic import).
    virtual void GenerarAnalisisBoton_Click(int Index) = 0;
    // Toggles the models panel.
    virtual void Vermodelos_Click() = 0;
};

// Makes the workspace for the main window (its owner); null when none can be made.
using CreadorVentanaEmpresas = std::function<std::unique_ptr<VentanaEmpresas>(Form1 &principal)>;

// The automatic import of the exchange file named by the command line, on the
// workspace's side: it reads the file, signs the user in, writes the company
// and model and opens the workspace through option 0 (CargadoPrimeraVez is
// False meanwhile).
using ImportadorIntercambio = std::function<void(Form1 &principal, const QString &lineaComandos)>;

} // namespace shell
