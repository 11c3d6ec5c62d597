#pragma once

#include "common/programcontext.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QWidget>

#include <functional>

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace workspace {

// The models side of the companies workspace: the models of the selected
// company (the data control `Modelos`, whose current row is the selected
// model) with, in quintara and merovane, the tab strip `Solapa1`, the filter
// list `mostrarmodelosCombo`, the grid `Lista2`, the notes `Texto2`, the date
// panel `Picture5` and the option bar `OpcionesModelos` ("paso1".."paso4");
// in halvex the step buttons `paso(0)`..`paso(2)`. Also the date-range
// dialog, model creation, duplication and deletion.
class PanelModelos : public QWidget
{
    Q_OBJECT

public:
    // `empresas` is the workspace's company list, whose current row is the
    // selected company; `ventanas` may be null (the steps that open a
    // data-entry window then show the not-available message).
    PanelModelos(common::ProgramContext &contexto, data::OConexionBasedatos &conexion,
                 data::Recordset &empresas, VentanasModelo *ventanas, QWidget *parent = nullptr);
    ~PanelModelos() override;

    data::Recordset &Modelos();

    // Re-reads the models of the selected company with the chosen filter;
    // its first model becomes the selected one.
    void CargarModelos();
    // Fills the filter list ("Todos los Modelos" chosen) and binds the
    // period types (ConectarDatos' steps 5 and 6); halvex: nothing.
    void prepararListas();
    // The option bar of the models, compared in lower case.
    void OpcionesModelos_FSCommand(const QString &command, const QString &args);
    // Writes the pending edit of the selected model (before a close or move).
    bool guardarPendiente();
    // The days of the selected model's period.
    qint32 NumeroDiasPeriodo() const;
    // The tab strip (quintara, merovane), shown or hidden with the company list.
    void mostrarSolapa(bool visible);
    // The report command; the workspace gives it (shows the not-available
    // message until the report road is built).
    void setInforme(std::function<void(int)> informe);

Q_SIGNALS:
    // At the end of the model-change handler; the report road binds its
    // analyses list to it.
    void modeloCambiado();
    // A read of Modelos failed as a lost connection.
    void conexionPerdida();
};

} // namespace workspace
