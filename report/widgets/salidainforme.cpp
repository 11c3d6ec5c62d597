// The report window's saving and Word output.
#include "report/widgets/salidainforme.h"

#include "common/copiadocumento.h"
#include "common/definicionesgenerales.h"
#include "common/elapsedclock.h"
#include "common/installationsettings.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "report/editortexto.h"
#include "common/procesos.h"
#include "report/conversor.h"
#include "report/conversorresidente.h"
#include "report/guardarinforme.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/panelconversion.h"
#include "report/widgets/pdfinforme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <optional>

namespace report {

namespace {

const QString kCancelado = QStringLiteral("Acción cancelada por el usuario: el informe no se ha guardado.");
const QString kSinIndice = QStringLiteral(
    "Error al guardar el informe: no se ha podido rehacer el índice; el informe no se ha guardado.");
const QString kSinWord
    = QStringLiteral("No se ha podido preparar el informe para abrirlo en el procesador de textos.");
const QString kAvisoApaisado = QStringLiteral(
    "El informe se abrirá en el procesador de textos del escritorio. Es un informe apaisado (horizontal): "
    "para imprimirlo desde allí, elija la orientación horizontal en el formato de página.");

// The type of the last file saved, which the next save proposes (for the
// program's run): its extension and its place in the dialog's list.
struct TipoGuardado
{
    // Counted from 1. It must name the same format as extension, since the dialog receives both.
    int filtro = 1;
    QString extension = QStringLiteral("doc");
};

// Returned by reference to a single static, so a change made through one window is what the next
// save proposes in any other.
TipoGuardado &ultimoTipo()
{
    static TipoGuardado tipo;
    return tipo;
}

// The folder of the last report saved, where the next "Guardar como" opens.
QString &ultimaCarpeta()
{
    // Empty until a save from the dialog succeeds; guardarComo then falls back to the documents
    // folder.
    static QString carpeta;
    return carpeta;
}

// The place of a saved file's extension in filtroGuardarComo; 0 for none.
int filtroDeExtension(const QString &extension)
{
    // The numbers follow the order of the entries in filtroGuardarComo, so a format added or moved
    // there must change here too. Case doesn't matter: "DOC" gives 1.
    const QString e = extension.toLower();
    if (e == u"doc")
        return 1;
    if (e == u"pdf")
        return 2;
    if (e == u"rtf")
        return 3;
    if (e == u"htm" || e == u"html")
        return 4;
    if (e == u"txt")
        return 5;
    return 0;
}

// The report each program writes, as a file name begins with it.
QString nombreDelInforme(common::ProgramId programa)
{
    switch (programa) {
    case common::ProgramId::Halvex:
        return QStringLiteral("Plan estratégico");
    case common::ProgramId::Merovane:
        return QStringLiteral("Plan de negocio");
    case common::ProgramId::Quintara:
        return QStringLiteral("Valoración");
    default:
        return QStringLiteral("Informe");
    }
}

// Windows with a save under way: a second one is refused.
QSet<const Corvane_AnalisisFRM *> &guardando()
{
    // The pointers serve only as keys. Keyed by window, the set lets two windows save at once
    // while one window can't start a second save inside its first.
    static QSet<const Corvane_AnalisisFRM *> ventanas;
    return ventanas;
}

void mensaje(common::MessageService &mensajes, common::MessageIcon icono, const QString &texto)
{
    common::MessageRequest r;
    r.icon = icono;
    r.text = texto;
    mensajes.message(r);
}

} // namespace

OpcionesConversor opcionesConversor(const common::InstallationSettings &ajustes)
{
    OpcionesConversor o;
    o.programa = ajustes.value(AjustesInformes::Seccion, AjustesInformes::Conversor);
    // Events run during a conversion, so clicks can reach the window in the middle of a save;
    // SaveFile relies on guardando() for that case.
    o.procesarEventos = true;
    o.mantener = true;
    return o;
}

QString filtroGuardarComo()
{
    return QStringLiteral(
        "Documento de Word (*.doc)|*.doc|Documento PDF (*.pdf)|*.pdf|Texto enriquecido RTF (*.rtf)|*.rtf|"
        "Página web HTML (*.htm, *.html)|*.htm;*.html|Texto sin formato (*.txt)|*.txt");
}

void Corvane_AnalisisFRM::prepararConversor()
{
    // Safe to call again: an existing converter is kept. When no program is found m_conversor
    // stays null, SaveFile goes on without a resident converter, and the next show tries again.
    if (m_conversor)
        return;
    const common::InstallationSettings ajustes(m_entradas.carpetaInstalacion);
    const OpcionesConversor o = opcionesConversor(ajustes);
    // An empty setting means looking for plain "soffice".
    const QString soffice
        = common::ToolRun::findProgram(o.programa.isEmpty() ? QStringLiteral("soffice") : o.programa);
    if (soffice.isEmpty())
        return;
    m_conversor = std::make_unique<ConversorResidente>();
    m_conversor->iniciar(soffice, ConversorDocumentos::carpetaPorDefecto());
}

void Corvane_AnalisisFRM::showEvent(QShowEvent *event)
{
    // The start is queued with a zero timer, so the show event finishes before the office is
    // launched. With the window as context, the call is dropped if the window is destroyed first.
    // Two shows may queue it twice; prepararConversor's own check makes the second harmless.
    QWidget::showEvent(event);
    // Windows drawn nowhere (tests, offscreen) start no office of their own.
    if (!m_conversor && QGuiApplication::platformName() != u"offscreen")
        QTimer::singleShot(0, this, &Corvane_AnalisisFRM::prepararConversor);
}

// Writes the report in the format its name calls for and returns whether that worked. Both
// guardarComo and Word_Click come through here, so the refusal of a second save, the wait cursor
// and the panel are handled in one place. Filename is also an output: it comes back trimmed.
bool Corvane_AnalisisFRM::SaveFile(QString &Filename)
{
    common::MessageService &mensajes = m_entradas.mensajes;
    // Tested before anything is changed, so a refused call leaves the running save, its cursor and
    // its entry in the set untouched.
    if (guardando().contains(this)) {
        mensaje(mensajes, common::MessageIcon::Information, textoSalidaEnCurso());
        return false;
    }
    guardando().insert(this);
    Filename = Filename.trimmed();
    const FormatoGuardado formato = formatoDeNombre(Filename);
    const bool conversion = formato == FormatoGuardado::Rtf || formato == FormatoGuardado::Doc;
    // Override cursors form a stack, so this call needs its matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The inner block bounds the life of the panel and the timer: both are gone before the cursor
    // is restored and the window leaves the set.
    bool ok = false;
    {
        const bool listo = m_conversor && m_conversor->estado() == ConversorResidente::Estado::Listo;
        const QString nombreFormato
            = formato == FormatoGuardado::Rtf ? QStringLiteral("RTF") : QStringLiteral("DOC");
        // Optional because the panel may be built at once, later by the timer, or not at all, as
        // with formats other than RTF and DOC.
        std::optional<PanelConversionScope> panel;
        // A ready office converts a short report in a fraction of a second:
        // the panel comes only once the save has taken m_esperaPanelMs (events
        // run while the office works). Otherwise it comes at once.
        QTimer aviso;
        if (conversion && !listo) {
            panel.emplace(nombreFormato, this);
        } else if (conversion) {
            aviso.setSingleShot(true);
            aviso.setTimerType(Qt::PreciseTimer);
            // The lambda holds references to locals. That works because aviso is declared after
            // panel and nombreFormato and so is destroyed before them, which also ends the
            // connection.
            connect(&aviso, &QTimer::timeout, this, [&] {
                if (!panel)
                    panel.emplace(nombreFormato, this, true);
            });
            aviso.start(m_esperaPanelMs);
        }
        const common::InstallationSettings ajustes(m_entradas.carpetaInstalacion);
        OpcionesConversor opciones = opcionesConversor(ajustes);
        // An office that is still starting is used too; only a missing or failed one leaves the
        // options as the settings gave them, with mantener true.
        if (m_conversor && m_conversor->estado() != ConversorResidente::Estado::Fallido) {
            opciones.residente = m_conversor.get();
            // The window's own office is ended with it: none is left behind.
            opciones.mantener = false;
        }
        ok = guardarInforme(m_documento->Texto(), Filename, mensajes, opciones);
        // A save that ends before m_esperaPanelMs cancels the pending panel here, so it never
        // appears.
        aviso.stop();
    }
    QApplication::restoreOverrideCursor();
    guardando().remove(this);
    return ok;
}

QString Corvane_AnalisisFRM::nombrePropuesto(const QString &extension) const
{
    QStringList partes { nombreDelInforme(m_entradas.programaId) };
    // Dynamic properties of the window, read by name; a blank value or "0" is left out. For
    // Merovane, with NombreEmpresa "Muestra" and AnoInforme 0, the name passed on is "Plan de
    // negocio Muestra.doc".
    for (const char *propiedad : { "NombreEmpresa", "AnoInforme" }) {
        const QString valor = property(propiedad).toString().simplified();
        if (!valor.isEmpty() && valor != u"0")
            partes << valor;
    }
    return salida::nombreFicheroSeguro(partes.join(u' ') + u'.' + extension);
}

void Corvane_AnalisisFRM::Seleccionartexto_Click()
{
    const TipoGuardado &tipo = ultimoTipo();
    guardarComo(tipo.filtro, tipo.extension);
}

void Corvane_AnalisisFRM::olvidarTipoGuardado()
{
    // Back to the first filter, "doc", and no remembered folder, for all windows of the program.
    ultimoTipo() = TipoGuardado();
    ultimaCarpeta().clear();
}

// Asks for a name, brings the index up to date, saves, and only after a successful save remembers
// type and folder. extension may refer to the string inside ultimoTipo(), as when called from
// Seleccionartexto_Click, so its value can change at the assignment below; read it only before
// that.
void Corvane_AnalisisFRM::guardarComo(int filterIndex, const QString &extension)
{
    common::MessageService &mensajes = m_entradas.mensajes;
    common::FileDialogRequest dialogo;
    dialogo.title = QStringLiteral("Guardar como");
    // The remembered folder may have been deleted or unmounted since the last save, hence the
    // check that it still exists.
    dialogo.initialFolder = !ultimaCarpeta().isEmpty() && QDir(ultimaCarpeta()).exists()
        ? ultimaCarpeta()
        : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialogo.filter = filtroGuardarComo();
    dialogo.filterIndex = filterIndex;
    dialogo.defaultExtension = extension;
    dialogo.fileName = nombrePropuesto(extension);
    dialogo.confirmOverwrite = true;
    const QString elegido = mensajes.saveFileName(dialogo);
    if (elegido.isEmpty()) {
        mensaje(mensajes, common::MessageIcon::Exclamation, kCancelado);
        return;
    }
    try {
        // The index is rebuilt only when the page count differs from PaginasToc. This comes after
        // the dialog, so cancelling costs no rebuild, and before SaveFile, so a failure here
        // writes no report.
        if (m_documento->Texto().paginas() != m_documento->PaginasToc())
            CrearToc();
    } catch (...) {
        mensaje(mensajes, common::MessageIcon::Exclamation, kSinIndice);
        return;
    }
    if (elegido.trimmed().isEmpty() || elegido.trimmed() == u"*.rtf")
        return;
    // A copy, because SaveFile trims its argument; suffix and folder are then taken from the
    // trimmed name.
    QString nombre = elegido;
    if (SaveFile(nombre)) {
        const QString extension = QFileInfo(nombre).suffix();
        // "informe.HTML" stores { 4, "html" }. An extension outside the list gives 0 and keeps the
        // previous type, though the folder is still remembered.
        if (const int filtro = filtroDeExtension(extension))
            ultimoTipo() = { filtro, extension.toLower() };
        ultimaCarpeta() = QFileInfo(nombre).absolutePath();
        descartarCambios();
        mensaje(mensajes, common::MessageIcon::Information,
                QStringLiteral("El informe se ha guardado en «%1».").arg(QDir::toNativeSeparators(nombre)));
    }
    procesarEventos();
}

// Saves the report to a temporary .doc in the user's folder and opens it with the associated
// program. It leaves the remembered type and folder alone and doesn't call descartarCambios, so
// this output doesn't count as saving the report.
void Corvane_AnalisisFRM::Word_Click()
{
    common::MessageService &mensajes = m_entradas.mensajes;
    try {
        if (m_documento->Texto().paginas() != m_documento->PaginasToc())
            CrearToc();
    } catch (...) {
        mensaje(mensajes, common::MessageIcon::Exclamation, kSinWord);
        return;
    }
    // The file is created before the save, which reserves its name; SaveFile then writes to that
    // path.
    QString fichero
        = salida::crearExclusivo(m_entradas.carpetaUsuario, QStringLiteral("pre"),
                                 common::elapsedClock().nowMilliseconds(), QStringLiteral(".doc"));
    if (fichero.isEmpty()) {
        common::MessageRequest r;
        r.text = QStringLiteral("No se puede guardar el fichero temporal '")
            + QDir(m_entradas.carpetaUsuario).filePath(QStringLiteral("pre.doc"))
            + QStringLiteral("'. Alguna aplicación puede estar usándolo");
        mensajes.message(r);
        return;
    }
    // Listed before the save, so the path stays in m_previas even when the save fails and the file
    // is removed.
    m_previas << fichero;
    if (!SaveFile(fichero)) {
        // Nothing of the report in it: the empty file goes.
        QFile f(fichero);
        // Only an empty file is removed; one that already holds something is left in place.
        if (f.size() == 0)
            f.remove();
        return;
    }
    if (m_documento->ApaisadoInt)
        mensaje(mensajes, common::MessageIcon::Information, kAvisoApaisado);
    // Without an associated program openDocument isn't even tried. That case and a failed opening
    // end alike, offering the user a copy under the proposed name.
    if (common::DefinicionesGenerales::EjecutableAsociado(fichero).isEmpty() || !common::openDocument(fichero))
        common::ofrecerCopiaDocumento(fichero, QStringLiteral("documentos de Word (.doc)"), mensajes,
                                      nombrePropuesto(QStringLiteral("doc")));
}

} // namespace report
