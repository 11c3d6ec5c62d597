/*
 * Carries out one unattended import: the data are read, the request is announced, a user must be
 * signed in, and the company and model are written before any window is touched. The imported rows
 * are then made current in the workspace's own recordsets, so that the report command finds its
 * selection there. Events run between the steps and may close the workspace, so the window is held
 * in a QPointer and tested again after each move and after the report.
 */
#include "workspace/widgets/importacionintercambio.h"

#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/widgets/esperar.h"
#include "data/recordset.h"
#include "shell/widgets/form1.h"
#include "workspace/intercambiocontable.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace workspace {

namespace {

bool haySesion()
{
    return common::ProgramContext::current().session().isSignedIn();
}

// The row of the list whose field equals the key, searched from the first.
void moverA(data::Recordset &lista, const QString &campo, qint64 clave)
{
    // A list that is not open is left as it is; the caller gets no sign of it.
    if (!lista.isOpen())
        return;
    lista.moveFirst();
    lista.find(data::Recordset::fieldEquals(campo, clave));
    // Events run here, so the list's owner may be gone on return: the caller must test its window
    // before it uses the lists again.
    QCoreApplication::processEvents();
}

} // namespace

void AutoejecutarVorentaReport(shell::Form1 &principal, const QString &lineaComandos)
{
    // A file of megabytes takes a while: read it once, under the please-wait window.
    LecturaIntercambio lectura;
    {
        common::PleaseWaitScope espera(&principal);
        lectura = LeerficheroDatos(lineaComandos);
    }
    // A refused reading leaves datos empty and puts the text and icon of the message in rechazo.
    if (!lectura.datos) {
        common::msgBox(lectura.rechazo.texto, int(lectura.rechazo.icono));
        return;
    }
    // A reference into lectura, which is declared outside the wait block so that it lives until
    // the function ends.
    const DatosIntercambio &datos = *lectura.datos;
    const QString programa = common::programTitle();
    common::msgBox(QStringLiteral("Se ha solicitado la ejecución de ") + programa
                       + QStringLiteral(" desde un programa externo: '") + datos.nombrePrograma
                       + QStringLiteral("', a continuación se introducirán los datos automáticamente en ")
                       + programa + QStringLiteral(" y se generará el informe Vorenta-Report de estos datos"),
                   common::vbInformation);

    // Nothing is written before somebody signs in.
    if (!haySesion())
        principal.MostrarLogin();
    // The session is asked again because the sign-in window can be left without signing in.
    if (!haySesion()) {
        common::msgBox(
            QStringLiteral("Importación cancelada: debe iniciar sesión para introducir los datos."),
            common::vbInformation);
        return;
    }
    data::OConexionBasedatos *conexion = principal.Miconexion();
    if (!conexion)
        return;

    QPointer<QWidget> ventana;
    {
        common::PleaseWaitScope espera(&principal);
        QCoreApplication::processEvents();
        QString error;
        const std::optional<ModeloImportado> importado
            = IntroducirModeloContable(datos, *conexion, hoyImportacion(), &error);
        if (!importado) {
            // The wait ends before the error box, which stays until it is answered.
            espera.release();
            common::msgBox(QStringLiteral("Error en IntroducirModeloContable: ") + error, common::vbCritical);
            return;
        }

        // Option 0 binds the workspace without showing it.
        principal.SeleccionarOpcion(0);
        shell::VentanaEmpresas *empresas = principal.ventanaEmpresas();
        if (!empresas || !empresas->ventana())
            return;
        ventana = empresas->ventana();
        ventana->hide();
        moverA(empresas->Empresas(), QStringLiteral("idempresa"), importado->idempresa);
        // The company's move may have closed the workspace (a lost connection).
        if (!ventana || principal.ventanaEmpresas() != empresas)
            return;
        moverA(empresas->Modelos(), QStringLiteral("idano"), importado->idano);
        if (!ventana || principal.ventanaEmpresas() != empresas)
            return;
        common::msgBox(QStringLiteral("Proceso de exportación de datos correcto. Pulse 'Generar Informe "
                                      "Vorenta-Report' para ver el informe de la empresa."),
                       common::vbInformation);
        empresas->GenerarAnalisisBoton_Click(1);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // The workspace is fetched again, since the report ran events; only the same window that was
    // hidden above is shown.
    shell::VentanaEmpresas *empresas = principal.ventanaEmpresas();
    if (!ventana || !empresas || empresas->ventana() != ventana)
        return;
    ventana->show();
    ventana->raise();
    QCoreApplication::processEvents();
    empresas->Vermodelos_Click();
}

} // namespace workspace
