/*
 * Asks for a new company's name, tax id and first model settings, and hands them to the opener
 * through one signal. The constructor builds the controls, Form_Load fills in the defaults, and
 * only then are the change signals connected. From there each date box adjusts the other through
 * NuevaEmpresa, with m_acoplando stopping the echo. Aceptar_Click commits pending text, checks the
 * input, hides the dialog, emits the signal and closes. Settings the user does not see live in
 * hidden controls and are read back from them on acceptance.
 */
#include "shell/widgets/crearempresa.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/widgets/datebox.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/textbox.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "shell/nuevaempresa.h"
#include "shell/widgets/controlesventana.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace shell {

namespace {

// The focus look of the two text boxes: white on blue with the focus, black
// on white without.
void pintarFoco(QWidget *caja, bool conFoco)
{
    // The colour numbers carry blue in their high byte, which is why 0xFF0000 is the blue of the
    // focus look.
    common::ColorearControl(caja, conFoco ? 0xFF0000 : 0xFFFFFF, conFoco ? 0xFFFFFF : 0x000000);
}

} // namespace

CrearEmpresa::CrearEmpresa(QWidget *owner, data::OConexionBasedatos *conexion, QDate hoy)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_programa(common::ProgramContext::current().program())
{
    setObjectName(QStringLiteral("CrearEmpresa"));
    setModal(true);
    setWindowTitle(QStringLiteral("Asistente Creación Nueva Empresa"));
    setFixedSize(common::twipsToWholePixels(8775), common::twipsToWholePixels(4140));

    // Name and tax id side by side in a frame, the labels above the boxes.
    auto *marco = new QFrame(this);
    marco->setObjectName(QStringLiteral("Frame1"));
    marco->setFrameShape(QFrame::NoFrame);
    marco->setGeometry(common::twipsRect(135, 2400, 8505, 1140));
    etiqueta(marco, QStringLiteral("LabelNombre"), QStringLiteral("Titular o Empresa"),
             common::twipsRect(120, 180, 5580, 240));
    m_nombre = new common::TextBox(marco);
    m_nombre->setObjectName(QStringLiteral("Nombre"));
    m_nombre->setGeometry(common::twipsRect(120, 450, 5580, 375));
    m_nombre->setMaxLength(NuevaEmpresa::LongitudNombre);
    etiqueta(marco, QStringLiteral("LabelNif"), QStringLiteral("DNI/NIF/CIF"),
             common::twipsRect(5790, 180, 2610, 240));
    m_nif = new common::TextBox(marco);
    m_nif->setObjectName(QStringLiteral("nif"));
    m_nif->setGeometry(common::twipsRect(5790, 450, 2610, 375));
    m_nif->setMaxLength(NuevaEmpresa::LongitudNif);

    // Both boxes wide enough for a whole date in the desktop's font.
    m_desde = new common::DateBox(this);
    m_desde->setObjectName(QStringLiteral("desde"));
    m_desde->setGeometry(common::twipsRect(4170, 1800, 1335, 390));
    m_hasta = new common::DateBox(this);
    m_hasta->setObjectName(QStringLiteral("hasta"));
    m_hasta->setGeometry(common::twipsRect(6945, 1770, 1335, 390));
    // The two boxes' labels (they hold whole dates), shown or hidden with them.
    QLabel *etiquetaDesde = etiqueta(this, QStringLiteral("LabelDesde"), QStringLiteral("Fecha inicial"),
                                     common::twipsRect(4170, 1560, 2400, 240));
    QLabel *etiquetaHasta = etiqueta(this, QStringLiteral("LabelHasta"), QStringLiteral("Fecha final"),
                                     common::twipsRect(6945, 1530, 1800, 240));
    // Hiding the boxes does not empty them: the default dates set in Form_Load still go out with
    // the signal, and Aceptar_Click skips its date checks for such a program.
    if (!NuevaEmpresa::muestraFechas(m_programa)) {
        for (QWidget *w : { static_cast<QWidget *>(m_desde), static_cast<QWidget *>(m_hasta),
                            static_cast<QWidget *>(etiquetaDesde), static_cast<QWidget *>(etiquetaHasta) })
            w->setVisible(false);
    }

    m_aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_aceptar->setObjectName(QStringLiteral("Aceptar"));
    m_aceptar->setGeometry(common::twipsRect(7350, 3660, 1335, 390));
    // Enter in any box accepts what was typed.
    m_aceptar->setAutoDefault(false);
    m_aceptar->setDefault(true);

    // The hidden controls that carry the first model's settings.
    m_tipoModeloText = new common::TextBox(this);
    m_tipoModeloText->setObjectName(QStringLiteral("TipoModeloText"));
    m_tipoModeloText->setVisible(false);
    m_periodo = new QComboBox(this);
    m_periodo->setObjectName(QStringLiteral("Periodo"));
    m_periodo->setVisible(false);
    m_tipoActividad = new QComboBox(this);
    m_tipoActividad->setObjectName(QStringLiteral("TipoActividad"));
    m_tipoActividad->setVisible(false);

    // The filter gives these two boxes their focus colours and selects their text when they gain
    // the focus.
    for (QWidget *caja : { static_cast<QWidget *>(m_nombre), static_cast<QWidget *>(m_nif) })
        caja->installEventFilter(this);

    // Must come after all the controls are made, because the load writes into the hidden ones and
    // the date boxes. An invalid or null hoy is replaced by the current date here, so the code
    // below can rely on a real day.
    Form_Load(conexion, hoy.isValid() ? hoy : QDate::currentDate());

    // Connected after the load: the defaults are not coupled.
    connect(m_desde, &common::DateBox::valueChanged, this, &CrearEmpresa::desde_Change);
    connect(m_hasta, &common::DateBox::valueChanged, this, &CrearEmpresa::hasta_Change);
    connect(m_aceptar, &QPushButton::clicked, this, &CrearEmpresa::Aceptar_Click);
}

QString CrearEmpresa::ficheroFondo()
{
    return common::findInstalledFile(common::ProgramContext::current().programa().LocalPath,
                                     QStringLiteral("\\datoslocales\\mask\\addemp\\front.xel"));
}

// Fills everything that does not depend on the user: activity list, title, model type, periods,
// background and default dates. It is meant to run once, as a second run would add the list
// entries again.
void CrearEmpresa::Form_Load(data::OConexionBasedatos *conexion, QDate hoy)
{
    m_tipoActividad->addItem(QStringLiteral("Industrial"), NuevaEmpresa::ActividadIndustrial);
    m_tipoActividad->addItem(QStringLiteral("Comercial o Servicios"), NuevaEmpresa::ActividadComercial);
    m_tipoActividad->setCurrentIndex(0);

    // Replaces the title given in the constructor, so this is the one the user sees.
    setWindowTitle(QStringLiteral("Asistente para la Creación de una Nueva Empresa"));
    common::DefinicionesGenerales::CentrarAlMostrar(this);

    m_tipoModeloText->setText(NuevaEmpresa::TextoTipoModelo.toString());
    // The number of the model type travels in the "Tag" property and the text is only its
    // description. Aceptar_Click converts the property back with toInt, so it has to stay a plain
    // number.
    m_tipoModeloText->setProperty("Tag", QString::number(NuevaEmpresa::TipoModeloInicial));

    CargarTrimestres(conexion);

    // The picture's type is read from its content; a missing file leaves the
    // background plain.
    m_fondo = leerImagen(ficheroFondo());
    // The white fill lies under the picture, so it shows wherever the picture does not reach or
    // when there is none.
    if (NuevaEmpresa::fondoBlanco(m_programa)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
    }

    m_hasta->setDate(NuevaEmpresa::hastaPorDefecto(hoy));
    m_desde->setDate(NuevaEmpresa::desdePorDefecto(m_programa, hoy));
}

// Fills the period list from the database. A missing connection or a failed read is reported and
// leaves the list empty without stopping the dialog; on acceptance the period is then SinPeriodo.
void CrearEmpresa::CargarTrimestres(data::OConexionBasedatos *conexion)
{
    if (!conexion)
        conexion = common::ProgramContext::current().Miconexion;
    QString error;
    QList<TipoTrimestre> tipos;
    if (conexion)
        tipos = NuevaEmpresa::leerTiposTrimestre(*conexion, &error);
    else
        error = QStringLiteral("no hay conexión con la base de datos del programa");
    if (!error.isEmpty()) {
        common::showError(u"CargarMonedas", error);
        return;
    }
    for (const TipoTrimestre &t : std::as_const(tipos))
        m_periodo->addItem(t.nombre, t.valor);
    // With fewer rows than the installation's the list keeps no selection.
    m_periodo->setCurrentIndex(m_periodo->count() > NuevaEmpresa::PosicionPeriodoInicial
                                   ? NuevaEmpresa::PosicionPeriodoInicial
                                   : -1);
}

void CrearEmpresa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at each showing, so typing starts in the name box whichever control had the focus
    // before.
    m_nombre->setFocus(Qt::ActiveWindowFocusReason);
}

void CrearEmpresa::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (!m_fondo.isNull()) {
        QPainter painter(this);
        // Drawn unscaled from the top left corner; child controls paint themselves over it
        // afterwards.
        painter.drawImage(QPoint(0, 0), m_fondo);
    }
}

// Only watches the focus changes of the two text boxes. The events are still passed on, so the
// boxes handle them as usual.
bool CrearEmpresa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nombre || watched == m_nif) {
        auto *caja = static_cast<common::TextBox *>(watched);
        if (event->type() == QEvent::FocusIn) {
            pintarFoco(caja, true);
            caja->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            pintarFoco(caja, false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the final date to fit a changed initial one. Setting it makes the other box report a
// change in turn, and hasta_Change returns at once because the flag is up; without the flag that
// handler would recalculate the date the user has just entered.
void CrearEmpresa::desde_Change()
{
    if (m_acoplando)
        return;
    m_acoplando = true;
    m_hasta->setDate(NuevaEmpresa::hastaAcoplado(m_desde->date(), m_hasta->date()));
    m_acoplando = false;
}

// The mirror of desde_Change: here the final date leads and the initial one is adjusted to it.
void CrearEmpresa::hasta_Change()
{
    if (m_acoplando)
        return;
    m_acoplando = true;
    m_desde->setDate(NuevaEmpresa::desdeAcoplado(m_hasta->date(), m_desde->date()));
    m_acoplando = false;
}

// Validates and delivers. Each failed check shows a message, puts the focus on the box concerned
// and returns with the dialog still open, so the user can correct the entry and accept again.
void CrearEmpresa::Aceptar_Click()
{
    // Text typed into a year box still holding the focus counts.
    m_desde->commitText();
    m_hasta->commitText();
    if (m_nombre->text().isEmpty()) {
        common::msgBox(QStringLiteral("Debe introducir un nombre de Empresa."), common::vbInformation);
        m_nombre->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Where the program shows the dates, both are real dates: a model
    // without its first year could not be opened.
    if (NuevaEmpresa::muestraFechas(m_programa)) {
        // The initial date is checked first, and only the first problem is reported per attempt. A
        // refused commitText means text that is no calendar date, while a successful one with an
        // invalid date means that none was given; the two cases get different messages.
        for (common::DateBox *caja : { m_desde, m_hasta }) {
            const QString cual = caja == m_desde ? QStringLiteral("inicial") : QStringLiteral("final");
            QString texto;
            if (!caja->commitText())
                texto = QStringLiteral("La fecha %1 «%2» no existe en el calendario: escriba el día, el mes y el "
                                       "año de una fecha real, por ejemplo 01/01/2024.")
                            .arg(cual, caja->text().trimmed());
            else if (!caja->date().isValid())
                texto = QStringLiteral("Debe introducir la fecha %1 del primer modelo de la empresa.").arg(cual);
            if (texto.isEmpty())
                continue;
            common::msgBox(texto, common::vbExclamation);
            caja->setFocus(Qt::OtherFocusReason);
            caja->selectAll();
            return;
        }
    }
    // Plain variables, not constants, because the signal takes references and handlers may write
    // to them. Handlers therefore need a direct connection, and what they write is not read back
    // here.
    QString nombre = m_nombre->text();
    QString nif = m_nif->text();
    int tipoModelo = m_tipoModeloText->property("Tag").toInt();
    int periodo
        = m_periodo->currentIndex() >= 0 ? m_periodo->currentData().toInt() : NuevaEmpresa::SinPeriodo;
    QDate desde = m_desde->date();
    QDate hasta = m_hasta->date();
    int tipoActividad = m_tipoActividad->currentData().toInt();
    // Hidden first so that the handlers work without the dialog on screen. Hiding does not set the
    // result, so accept() has to follow once they have returned.
    hide();
    Q_EMIT Aceptar(nombre, nif, tipoModelo, periodo, desde, hasta, tipoActividad);
    accept();
}

} // namespace shell
