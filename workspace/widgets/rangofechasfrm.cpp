/*
 * Asks for the first and last day of a model's period and passes them on only when they form a
 * real span. setFechas fills the two boxes, and the button's handler runs its checks in order: the
 * first that fails shows a message and leaves the dialog open. When all pass, the signal goes out
 * before the dialog closes.
 */
#include "workspace/widgets/rangofechasfrm.h"

#include "common/messageservice.h"
#include "common/twips.h"
#include "common/widgets/datebox.h"
#include "common/widgets/ventanas.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace workspace {

namespace {
const QString kFaltaFecha = QStringLiteral("Debe introducir la fecha de inicio y la fecha final del modelo.");
const QString kFinalAnterior = QStringLiteral("La fecha final no puede ser anterior a la fecha inicial");
const QString kFinalIgual = QStringLiteral("La fecha final no puede ser igual a la fecha inicial");
} // namespace

RangoFechasFRM::RangoFechasFRM(QWidget *parent)
    // A fixed tool window with its title and close box.
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("RangoFechasFRM"));
    setWindowTitle(QStringLiteral("Seleccionar Fechas"));
    // A twip is 1/1440 inch: at 96 dots per inch, 15 to the pixel, this is 311 by 151 pixels.
    setFixedSize(common::twipsRect(0, 0, 4665, 2265).size());

    auto *frame1 = new QGroupBox(QStringLiteral("Rango de Fechas Modelo Contable"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(common::twipsRect(90, 45, 4455, 1635));

    auto *etiquetaInicio = new QLabel(QStringLiteral("Fecha Inicio Modelo"), frame1);
    etiquetaInicio->setGeometry(common::twipsRect(150, 270, 1950, 240));
    // The box is a child of the frame, so its position counts from the frame's corner, not the
    // dialog's.
    m_fechaInicio = new common::DateBox(frame1);
    m_fechaInicio->setObjectName(QStringLiteral("FechaInicio"));
    m_fechaInicio->setGeometry(common::twipsRect(150, 510, 1950, 330));

    auto *etiquetaFinal = new QLabel(QStringLiteral("Fecha Final Modelo"), frame1);
    etiquetaFinal->setGeometry(common::twipsRect(2310, 270, 1950, 240));
    m_fechaFinal = new common::DateBox(frame1);
    m_fechaFinal->setObjectName(QStringLiteral("FechaFinal"));
    m_fechaFinal->setGeometry(common::twipsRect(2310, 510, 1950, 330));

    auto *label7
        = new QLabel(QStringLiteral("Introduzca la fecha de inicio y final a las que se refieren los datos "
                                    "de los estados contables que va a introducir en el modelo."),
                     frame1);
    label7->setObjectName(QStringLiteral("Label7"));
    label7->setWordWrap(true);
    label7->setGeometry(common::twipsRect(150, 930, 4155, 630));

    m_command1 = new QPushButton(QStringLiteral("Aceptar"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(3240, 1770, 1305, 375));
    // Enter in the dialog then presses this button.
    m_command1->setDefault(true);
    connect(m_command1, &QPushButton::clicked, this, &RangoFechasFRM::Command1_Click);
}

RangoFechasFRM::~RangoFechasFRM() = default;

void RangoFechasFRM::Command1_Click()
{
    // The flag is never reset, so one dialog object hands over its range at most once.
    if (m_aceptado)
        return;
    // Text typed and not yet read counts; a text that is no date is named.
    for (auto [caja, nombre] : { std::pair { m_fechaInicio, "de inicio" }, std::pair { m_fechaFinal, "final" } }) {
        // The start box is read first, and the loop stops at the first bad text, which stays
        // selected to be typed over.
        if (!caja->commitText()) {
            common::msgBox(QStringLiteral("La fecha %1 «%2» no existe en el calendario: escriba el día, el mes y el "
                                          "año de una fecha real, por ejemplo 28/02/2024.")
                               .arg(QLatin1String(nombre), caja->text().trimmed()),
                           common::vbExclamation);
            caja->setFocus(Qt::OtherFocusReason);
            caja->selectAll();
            return;
        }
    }
    const QDate inicio = m_fechaInicio->date();
    const QDate final = m_fechaFinal->date();
    // This must come before the comparisons: a null QDate sorts before every real date, so a
    // missing start would pass both of them.
    if (!inicio.isValid() || !final.isValid()) {
        common::msgBox(kFaltaFecha, common::vbExclamation);
        return;
    }
    // A start of 01/01/2024 with an end of 31/12/2023 stops here; the same day twice gets through
    // to the next check.
    if (inicio > final) {
        common::msgBox(kFinalAnterior, common::vbExclamation);
        return;
    }
    if (inicio == final) {
        common::msgBox(kFinalIgual, common::vbExclamation);
        return;
    }
    // Set before the signal, so a slot that leads back to this handler finds it already done.
    m_aceptado = true;
    Q_EMIT Descargado(inicio, final);
    accept();
}

void RangoFechasFRM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the first showing only; a dialog hidden and shown again stays where the user
    // moved it.
    if (!m_centrado) {
        m_centrado = true;
        common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    }
}

void RangoFechasFRM::setFechas(const QDate &inicio, const QDate &final)
{
    // The dates are not checked here; a reversed pair is refused only when the button is pressed.
    m_fechaInicio->setDate(inicio);
    m_fechaFinal->setDate(final);
}

} // namespace workspace
