// The analyses of the report on the companies workspace: the list of the
// next report over the local catalogue, its hidden panel (quintara and
// merovane; halvex holds the list only) and the operations behind it.
#include "workspace/widgets/empresas1.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/widgets/ayudafrm.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/sqldialect.h"
#include "data/widgets/rejillaregistros.h"
#include "data/widgets/tablagenericasql.h"
#include "workspace/analisisinforme.h"
#include "workspace/widgets/panelmodelos.h"
#include "workspace/widgets/piezasventana.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace workspace {

namespace {

using common::twipsRect;

// One row of the button table in construirAnalisis. The three texts are narrow literals with
// accented letters, so they go through QString::fromUtf8 when the button is made; sitio is
// relative to the panel, not to the window.
struct BotonPanel
{
    const char *nombre;
    const char *titulo;
    const char *consejo;
    QRect sitio;
};

} // namespace

// Makes the recordset for each program and the panel for all but halvex. The widgets are built
// before the recordset's signals are connected, because the handlers write to the note editor and
// the count label, and the first read comes last so that it already passes through those handlers.
void Empresas1::construirAnalisis()
{
    m_analisisdata = new data::Recordset(this);
    m_analisisdata->setObjectName(QStringLiteral("Analisisdata"));
    m_analisisdata->setBaseTable(QStringLiteral("analisis_a_realizar"), QStringLiteral("id"));
    // Connected ahead of the halvex exit, so a change of model re-reads the list in that program
    // too.
    connect(m_panel, &PanelModelos::modeloCambiado, this, &Empresas1::releerAnalisis);
    if (esHalvex()) {
        // Without a panel there is no editor or label to keep in step, so halvex reads the list
        // here and the move handlers stay unconnected.
        releerAnalisis();
        return;
    }

    // The panel, hidden and outside the client area.
    m_frame2 = new QWidget(this);
    m_frame2->setObjectName(QStringLiteral("FrameAnalisis"));
    m_frame2->setGeometry(twipsRect(AnchoTwips + 600, 0, 9000, 5400));
    m_frame2->hide();

    m_lista3 = new data::RejillaRegistros(m_frame2);
    m_lista3->setObjectName(QStringLiteral("lista3"));
    m_lista3->setGeometry(twipsRect(120, 120, 5400, 3600));
    m_modeloAnalisis = new data::RecordsetModel(*common::messages(), m_lista3);
    m_modeloAnalisis->setRecordset(m_analisisdata);
    // The order given here fixes the column numbers used below: 0 is idanalisis, 1 is observacion
    // and 2 is nombre.
    m_modeloAnalisis->setColumns(
        { QStringLiteral("idanalisis"), QStringLiteral("observacion"), QStringLiteral("nombre") });
    m_modeloAnalisis->setCaption(0, QStringLiteral("Id"));
    m_modeloAnalisis->setCaption(1, QString());
    m_modeloAnalisis->setCaption(2, QStringLiteral("Nombre Análisis"));
    // Column 1 shows a mark instead of the stored flag: 0 becomes an empty cell, while -1 and 1
    // both become the pencil, so a true flag looks the same in either numeric form.
    m_modeloAnalisis->addValueItem(1, 0, QString());
    m_modeloAnalisis->addValueItem(1, -1, QStringLiteral("✎"));
    m_modeloAnalisis->addValueItem(1, 1, QStringLiteral("✎"));
    m_modeloAnalisis->setTranslate(1, true);
    // The grid itself takes no edits; the note of a row is changed in the text box beside it.
    m_modeloAnalisis->setAllowUpdate(false);
    m_lista3->setModel(m_modeloAnalisis);
    // This has to follow setModel, since a Qt view gets a new selection model with each model it
    // is given and the earlier one would no longer report the user's selection.
    m_modeloAnalisis->followSelection(m_lista3->selectionModel());
    m_lista3->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista3->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista3->setTabKeyNavigation(false);
    m_lista3->verticalHeader()->hide();
    m_lista3->horizontalHeader()->setStretchLastSection(true);

    m_observacionesAnalisis = new QPlainTextEdit(m_frame2);
    m_observacionesAnalisis->setObjectName(QStringLiteral("ObservacionesAnalisis"));
    m_observacionesAnalisis->setGeometry(twipsRect(5640, 120, 3240, 3600));
    // textChanged is also raised when the code fills the box with setPlainText.
    // m_observacionesCancel is what lets the slot tell that filling from typing.
    connect(m_observacionesAnalisis, &QPlainTextEdit::textChanged, this,
            &Empresas1::ObservacionesAnalisis_Change);

    m_label3 = new QLabel(
        QStringLiteral("No hay Análisis Seleccionados para incluir en el informe Vorenta-Report®"), m_frame2);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setGeometry(twipsRect(120, 3780, 8760, 285));

    // Their Alt keys differ from those of the company list and the models.
    static const BotonPanel kBotones[] = {
        { "añadirAnalisis(1)", "Añadir A&nálisis",
          "Permite seleccionar, de entre todos los análisis que incorpora Corvane ®, los que se incluirán en "
          "el "
          "informe que generará Vorenta-Report®",
          twipsRect(120, 4140, 1700, 375) },
        { "añadirtodoslosAnalisis", "&Incluir todos",
          "Selecciona todos los análisis disponibles en Corvane ® para incluir en el informe generado por "
          "Vorenta-Report ®",
          twipsRect(1880, 4140, 1700, 375) },
        { "Command1", "&Quitar Análisis",
          "Quita el análisis seleccionado del informe que generará Vorenta-Report®",
          twipsRect(3640, 4140, 1700, 375) },
        { "Command4", "Quitar &Todos", "Quita todos los análisis del informe que generará Vorenta-Report®",
          twipsRect(5400, 4140, 1700, 375) },
        { "GenerarAnalisisBoton(0)", "&Generar Informe Vorenta-Report ®",
          "Genera el Análisis redactado por Vorenta-Report®. Este informe es editable y exportable a "
          "Microsoft "
          "Word ®",
          twipsRect(7160, 4140, 1720, 375) },
    };
    const std::function<void()> acciones[] = {
        [this] { añadirAnalisis_Click(1); },
        [this] { añadirtodoslosAnalisis_Click(); },
        [this] { Command1_Click(); },
        [this] { Command4_Click(); },
        [this] { GenerarAnalisisBoton_Click(0); },
    };
    // The bound is the size of kBotones alone, so acciones must never be the shorter of the two.
    for (size_t i = 0; i < std::size(kBotones); ++i) {
        auto *b = new QPushButton(QString::fromUtf8(kBotones[i].titulo), m_frame2);
        b->setObjectName(QString::fromUtf8(kBotones[i].nombre));
        b->setToolTip(QString::fromUtf8(kBotones[i].consejo));
        b->setGeometry(kBotones[i].sitio);
        // The connection keeps its own copy of the function, so the local array may end with this
        // method.
        connect(b, &QPushButton::clicked, this, acciones[i]);
    }
    auto *label5 = new QLabel(
        QStringLiteral(
            "Pulse sobre 'Añadir Análisis' para añadir nuevos análisis al informe generado por "
            "Vorenta-Report. Una vez seleccionados los análisis pulse sobre 'Generar Informe'. Si desea "
            "eliminar algún análisis del informe, selecciónelo con el ratón y pulse 'Quitar Análisis'"),
        m_frame2);
    label5->setObjectName(QStringLiteral("Label5(0)"));
    label5->setWordWrap(true);
    label5->setGeometry(twipsRect(120, 4620, 8760, 600));

    // The two signals that come before a move or a reset raise m_observacionesCancel; the two that
    // come after refill the editor and lower it. A new way of changing the current row needs both
    // halves, or the editor stays deaf or writes at the wrong moment.
    connect(m_analisisdata, &data::Recordset::aboutToMove, this, &Empresas1::Analisisdata_AntesMover);
    connect(m_analisisdata, &data::Recordset::rowsAboutToBeReset, this, &Empresas1::Analisisdata_AntesMover);
    connect(m_analisisdata, &data::Recordset::moved, this, &Empresas1::Analisisdata_Movido);
    connect(m_analisisdata, &data::Recordset::rowsReset, this, &Empresas1::Analisisdata_Movido);
    releerAnalisis();
}

// Gives 0 when no company is current or when reading the key throws, so the callers pass a plain
// number to ListaAnalisis and need no handling of their own.
qint64 Empresas1::idempresaSeleccionada() const
{
    try {
        if (m_empresas.hasCurrentRow())
            return m_empresas.value(u"idempresa").toLongLong();
    } catch (const std::exception &) { }
    return 0;
}

// Opens the list again from the local catalogue, which is how the operations below make a stored
// change visible. With no catalogue it returns and leaves the recordset as it was.
void Empresas1::releerAnalisis()
{
    data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal;
    if (!catalogo)
        return;
    // A catalogue that cannot be read leaves the list empty; the report road
    // refuses an empty list.
    if (!m_analisisdata->open(catalogo->ConexionPersistente(), ListaAnalisis::ConsultaLista.toString()))
        m_analisisdata->close();
}

// Answers the definition dialog when the user picks a group of reports: the stored list is
// replaced by the analyses of the group. An empty error string means success. The re-read runs
// after a failure as well, so the list shows what the catalogue really holds.
void Empresas1::DefinirInforme_GrupodeInformes(data::Recordset *grupoinformes)
{
    QString error;
    data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal;
    if (!grupoinformes || !catalogo)
        error = QStringLiteral("No hay catálogo de análisis");
    else
        ListaAnalisis(*catalogo).reemplazarPorGrupos(ListaAnalisis::gruposDe(*grupoinformes),
                                                     idempresaSeleccionada(), &error);
    if (!error.isEmpty())
        common::msgBox(QStringLiteral("Error en DefinirInforme_GrupodeInformes: ") + error,
                       common::vbExclamation);
    releerAnalisis();
}

// Opens the lookup of analysis types and returns at once; the chosen rows arrive later through
// TipoAnalisis_RegistroSeleccionado. Only index 1 does anything. GenerarInforme also calls it,
// when the list had no current row.
void Empresas1::añadirAnalisis_Click(int Index)
{
    if (Index != 1)
        return;
    // Errors here reach the caller, which reports them.
    data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal;
    if (!catalogo)
        throw common::VbError(common::VbError::InvalidProcedureCall,
                              QStringLiteral("No hay catálogo de análisis"));
    // The earlier lookup is closed before the new one is stored. TipoAnalisis_Descargado empties
    // m_tipoAnalisis, so a signal raised during this close must find the old pointer there and not
    // the new one.
    if (m_tipoAnalisis)
        m_tipoAnalisis->close();
    auto *lookup = nuevaBusqueda(this, QStringLiteral("TipoAnalisis"));
    m_tipoAnalisis = lookup;
    connect(lookup, &data::TablaGenericaSQL::RegistroSeleccionado, this,
            &Empresas1::TipoAnalisis_RegistroSeleccionado);
    connect(lookup, &data::TablaGenericaSQL::Ayuda, this, &Empresas1::TipoAnalisis_Ayuda);
    connect(lookup, &data::TablaGenericaSQL::Descargado, this, &Empresas1::TipoAnalisis_Descargado);
    lookup->Inicializar(ListaAnalisis::ConsultaTiposAnalisis.toString(), data::ficheroVistasTablaGenerica(),
                        ListaAnalisis::VistaTiposAnalisis.toString(),
                        ListaAnalisis::TituloTiposAnalisis.toString(), false, false, true,
                        catalogo->ConexionPersistente().connectionName());
    lookup->Solouno = false;
    // show does not wait, unlike exec; the modality is what keeps the user from changing the
    // company or the list behind the lookup.
    lookup->setWindowModality(Qt::ApplicationModal);
    lookup->show();
}

// Adds the chosen row to the list of the current company. A missing catalogue, an exception while
// reading the row and an error returned by anadir all end in the one message at the bottom,
// through the error string.
void Empresas1::TipoAnalisis_RegistroSeleccionado(data::Recordset *rst)
{
    QString error;
    try {
        data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal;
        if (!catalogo)
            throw common::VbError(common::VbError::InvalidProcedureCall,
                                  QStringLiteral("No hay catálogo de análisis"));
        // The values follow the member order of AnalisisCatalogo. epigrafe and posicion are handed
        // over as read, without conversion, whereas the key and the name are converted.
        const AnalisisCatalogo elegido { rst->value(u"idanalisis").toLongLong(), rst->value(u"epigrafe"),
                                         rst->value(u"nombre").toString(), rst->value(u"posicion") };
        bool anadido = false;
        // Success and addition are separate answers: when anadir succeeds but leaves anadido
        // false, the list is not re-read and no message appears.
        if (ListaAnalisis(*catalogo).anadir(elegido, idempresaSeleccionada(), &anadido, &error) && anadido)
            releerAnalisis();
    } catch (const std::exception &) {
        error = common::currentErrorDescription();
    }
    if (!error.isEmpty())
        common::msgBox(QStringLiteral("Error al añadir el análisis a la empresa: ") + error,
                       common::vbCritical);
}

// Shows the help text of the lookup's current row. A failed read only beeps, a type without text
// gets a message with its name, and a text opens a window. The null test comes first because the
// row is asked for straight after it.
void Empresas1::TipoAnalisis_Ayuda(data::Recordset *rst)
{
    try {
        if (!rst || !rst->hasCurrentRow())
            return;
        data::OConexionBasedatos *ayuda = m_contexto.baseDatosAyuda;
        if (!ayuda)
            throw common::VbError(common::VbError::InvalidProcedureCall, QStringLiteral("No hay ayuda"));
        const QVariant tipo = rst->value(u"idtipoanalisis");
        QString error;
        const std::optional<QString> texto
            = TextoAyudaTipoAnalisis(ayuda->ConexionPersistente(), tipo, &error);
        if (!error.isEmpty()) {
            common::beep();
            return;
        }
        if (!texto) {
            common::msgBox(QStringLiteral("No existe ayuda disponible para '")
                               + rst->value(u"nombre").toString() + u'\'',
                           common::vbInformation);
            return;
        }
        if (m_ayudaTipoAnalisis)
            m_ayudaTipoAnalisis->close();
        // While the lookup is open it owns the help window, so the help sits above it and is
        // destroyed with it. Otherwise the workspace is the owner.
        QWidget *dueno = m_tipoAnalisis ? static_cast<QWidget *>(m_tipoAnalisis.data()) : this;
        auto *ventana = new common::AyudaFRM(dueno);
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->setContenido(*texto);
        ventana->setTag(tipo);
        ventana->setWindowModality(Qt::ApplicationModal);
        m_ayudaTipoAnalisis = ventana;
        ventana->show();
    } catch (const std::exception &) {
        common::beep();
    }
}

// Forgets the lookup, so that later help windows take the workspace as owner and the next
// añadirAnalisis_Click has nothing to close.
void Empresas1::TipoAnalisis_Descargado()
{
    m_tipoAnalisis = nullptr;
}

void Empresas1::añadirtodoslosAnalisis_Click()
{
    // Errors stop it silently; the list shows what is stored.
    if (data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal) {
        QString error;
        ListaAnalisis(*catalogo).incluirTodos(idempresaSeleccionada(), &error);
    }
    releerAnalisis();
}

// Removes the current analysis after a confirmation; any answer other than Yes leaves the list
// alone.
void Empresas1::Command1_Click()
{
    try {
        if (!m_analisisdata->hasCurrentRow() || m_analisisdata->absolutePosition() == -1) {
            common::msgBox(QStringLiteral("Debes seleccionar un análisis de la lista para poder eliminarlo."),
                           common::vbExclamation);
            return;
        }
        if (common::msgBox(QStringLiteral("¿Estás seguro de desear eliminar el análisis '")
                               + m_analisisdata->value(u"nombre").toString() + QStringLiteral("'?"),
                           common::vbYesNo + common::vbQuestion)
            != common::vbYes)
            return;
        QString error;
        data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal;
        // The row goes by id, the key of the list's own table given to setBaseTable, and not by
        // the idanalisis shown in the first column.
        if (!catalogo
            || !ListaAnalisis(*catalogo).quitar(m_analisisdata->value(u"id").toLongLong(), &error)) {
            common::msgBox(QStringLiteral("Error al eliminar el análisis: ") + error, common::vbCritical);
            return;
        }
        releerAnalisis();
    } catch (const std::exception &) {
        common::msgBox(QStringLiteral("Error al eliminar el análisis: ") + common::currentErrorDescription(),
                       common::vbCritical);
    }
}

// The name serves only for the question: if there is no current company or the read throws, it
// stays empty and the question is still asked.
void Empresas1::Command4_Click()
{
    QString nombre;
    try {
        if (m_empresas.hasCurrentRow())
            nombre = m_empresas.value(u"nombre").toString();
    } catch (const std::exception &) { }
    if (common::msgBox(
            QStringLiteral("¿Desea quitar todos los análisis del informe que generará Vorenta-Report®, "
                           "para la empresa '")
                + nombre + QStringLiteral("'?"),
            common::vbYesNo + common::vbQuestion)
        == common::MessageAnswer::No)
        return;
    VaciarListaAnalisis();
}

// Empties the stored list without asking; the confirmation belongs to Command4_Click.
void Empresas1::VaciarListaAnalisis()
{
    if (data::OConexionBasedatos *catalogo = m_contexto.baseDatosLocal) {
        QString error;
        ListaAnalisis(*catalogo).vaciar(&error);
    }
    releerAnalisis();
}

// Stores the note at each change of the text, together with the flag behind the pencil column.
// Typing "a" in an empty box sets observacion to true and deleting it sets false again. When the
// update is refused, cancelUpdate drops the pending values so that they do not linger on the row.
void Empresas1::ObservacionesAnalisis_Change()
{
    if (m_observacionesCancel || !m_analisisdata->hasCurrentRow())
        return;
    try {
        const QString nota = m_observacionesAnalisis->toPlainText();
        m_analisisdata->setValue(u"observaciones", nota);
        m_analisisdata->setValue(u"observacion", data::SqlDialect::booleanValue(!nota.isEmpty()));
        if (!m_analisisdata->update())
            m_analisisdata->cancelUpdate();
    } catch (const std::exception &) { }
}

// From here until Analisisdata_Movido the editor's changes are not stored. Without this, text
// still belonging to the row being left could be written to the next one.
void Empresas1::Analisisdata_AntesMover()
{
    m_observacionesCancel = true;
}

// Brings the editor and the count label to the new current row. The flag is raised again around
// setPlainText, whose textChanged would otherwise write back the note just read.
void Empresas1::Analisisdata_Movido()
{
    try {
        m_observacionesCancel = true;
        m_observacionesAnalisis->setPlainText(
            m_analisisdata->hasCurrentRow() ? m_analisisdata->value(u"observaciones").toString() : QString());
    } catch (const std::exception &) { }
    // Lowered outside the try, so a read that throws does not leave the editor cut off from the
    // row.
    m_observacionesCancel = false;
    m_label3->setText(m_analisisdata->hasCurrentRow()
                          ? ListaAnalisis::textoCuenta(m_analisisdata->recordCount())
                          : QString());
}

} // namespace workspace
