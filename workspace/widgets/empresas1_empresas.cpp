// The company commands of the workspace: creation through the wizard with
// the first model, and deletion with what hangs below the company.
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/widgets/ventanas.h"
#include "shell/widgets/crearempresa.h"
#include "workspace/empresasdatos.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/panelmodelos.h"

#include <QLineEdit>

namespace workspace {

namespace {

// The message before the first step, and the step's command word (halvex:
// none, its first step button).
struct PrimerPaso
{
    QString mensaje;
    QString orden;
};

// The command words returned here are passed to the panel's OpcionesModelos_FSCommand once the
// message is closed. The default branch serves quintara as well as any program without a case of
// its own.
PrimerPaso primerPaso(common::ProgramId programa)
{
    switch (programa) {
    case common::ProgramId::Halvex:
        return { QStringLiteral("A continuación se abrirá el formulario del 'Primer paso' para definir las "
                                "políticas estratégicas y el análisis D.A.F.O."),
                 QString() };
    case common::ProgramId::Merovane:
        return { QStringLiteral("A continuación se abrirá el formulario del 'Paso 2', para poder introducir "
                                "los datos del proyecto a evaluar."),
                 QStringLiteral("paso2") };
    default:
        return { QStringLiteral("A continuación se abrirá el formulario del 'Paso 3', para poder introducir "
                                "los datos históricos de la empresa a valorar."),
                 QStringLiteral("paso3") };
    }
}

} // namespace

// Both checks come before the wizard: the user must pass comprobarUsuario, and the edits of a
// current company must be saved, because the creation re-reads the list. The company itself is
// made in CrearEmpresa1_Aceptar, while exec is still running.
void Empresas1::añadir_Click()
{
    if (!comprobarUsuario())
        return;
    if (m_empresas.hasCurrentRow() && !guardarEmpresa())
        return;
    shell::CrearEmpresa asistente(this, &m_conexion);
    asistente.setObjectName(QStringLiteral("CrearEmpresa1"));
    connect(&asistente, &shell::CrearEmpresa::Aceptar, this, &Empresas1::CrearEmpresa1_Aceptar);
    asistente.exec();
}

// Creates the company with its first model, makes both current and leads the user to the first
// step. The arguments are references because the signal declares them so; they are only read here.
void Empresas1::CrearEmpresa1_Aceptar(QString &Nombre, QString &nif, int &TipoModelo, int &Periodo,
                                      QDate &desde, QDate &hasta, int &TipoActividad)
{
    if (!comprobarUsuario())
        return;
    NuevaEmpresa empresa;
    // Longer texts are cut on the right to the given lengths before they reach the database.
    empresa.nombre = Nombre.left(LargoNombre);
    empresa.nif = nif.left(LargoNif);
    empresa.tipoModelo = TipoModelo;
    empresa.periodo = Periodo;
    empresa.desde = desde;
    empresa.hasta = hasta;
    empresa.tipoActividad = TipoActividad;

    // A filter that would hide the new company is emptied first: the key
    // is new, and the name must begin with the name cell.
    bool oculta = false;
    // For a new "Acme", the name cell "ac" keeps it in view, as case is ignored, while "be" hides
    // it. A filter on idempresa counts as hiding whatever its text.
    for (const auto &[campo, texto] : filtros()) {
        if (campo == u"idempresa" || !empresa.nombre.startsWith(texto, Qt::CaseInsensitive))
            oculta = true;
    }
    // This must precede the read below, which would otherwise still leave the new company out.
    if (oculta)
        vaciarFiltros();

    QString error;
    std::optional<EmpresaCreada> creada;
    {
        // The mark lasts until the end of this block, so it covers the creation and the re-read,
        // and the loading of the models further down happens after it.
        Marca guarda(m_creando);
        creada = CrearEmpresaConModelo(m_contexto.program(), m_conexion, empresa, &error);
        leerEmpresas(false);
    }
    if (!creada) {
        // Nothing stays of it: both lists as the database has them.
        if (m_empresas.hasCurrentRow())
            alMoverEmpresa();
        else
            m_panel->CargarModelos();
        common::msgBox(QStringLiteral("Error en CrearEmpresa: ") + error, common::vbCritical);
        return;
    }
    // Three outcomes: a key that is not found falls back to the first row, one found in row 0
    // loads its models by hand, and one found elsewhere relies on the move itself to load them.
    if (!m_empresas.find(data::Recordset::fieldEquals(QStringLiteral("idempresa"), creada->idempresa)))
        m_empresas.moveFirst();
    else if (m_empresas.currentRow() == 0)
        alMoverEmpresa(); // already current after the read: the models of it
    Modelos().moveFirst();
    Modelos().find(data::Recordset::fieldEquals(QStringLiteral("idano"), creada->idano));

    const PrimerPaso paso = primerPaso(m_contexto.program());
    common::msgBox(paso.mensaje, common::vbInformation);
    if (paso.orden.isEmpty())
        m_panel->paso_Click(0);
    else
        m_panel->OpcionesModelos_FSCommand(paso.orden, QString());
}

// Deletes the current company once the user has been checked, the pending edits are saved and the
// question is answered with Yes.
void Empresas1::Eliminar_Click()
{
    if (!m_empresas.hasCurrentRow()) {
        common::msgBox(QStringLiteral("Debes seleccionar una empresa para eliminarla."),
                       common::vbExclamation);
        return;
    }
    if (!comprobarUsuario() || !guardarEmpresa())
        return;
    QVariant clave;
    QString nombre;
    try {
        // Key and name are copied before the deletion, since the row cannot be read afterwards and
        // a failure still needs the key to return to it.
        clave = m_empresas.value(u"idempresa");
        nombre = m_empresas.value(u"nombre").toString();
    } catch (...) {
        return;
    }
    if (common::msgBox(QStringLiteral("¿Está seguro de desear eliminar la empresa '") + nombre
                           + QStringLiteral("' y todos sus datos asociados? "),
                       common::vbYesNo + common::vbQuestion)
        != common::vbYes)
        return;

    QString error;
    const bool ok = EliminarDatosEmpresa(m_contexto.program(), m_conexion, clave.toLongLong(), &error);
    // After a success no key is requested, as the old one is gone; after a failure the same
    // company is asked for again.
    releerEmpresa(ok ? QVariant() : clave);
    if (!ok) {
        common::msgBox(QStringLiteral("Error al eliminar la empresa: ") + error, common::vbCritical);
        return;
    }
    // Reached with no row only when the last company has gone: the models are reloaded to empty
    // their list too, and the panel is told that there are none.
    if (!m_empresas.hasCurrentRow()) {
        m_panel->CargarModelos();
        common::msgBox(QStringLiteral("No existen Empresas, pulse sobre 'Añadir' para añadir una empresa y "
                                      "poder introducir modelos para generar informes."),
                       common::vbInformation);
        m_panel->setInfo(QStringLiteral(" Sin Modelos "));
        m_panel->mostrarSolapa(false);
    }
}

} // namespace workspace
