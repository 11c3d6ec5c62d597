/*
 * Runs the model clean-up from a dialog and shows how far it has got. The button starts the run,
 * which blocks until it ends and reports through a callback that updates labels and bar and lets
 * the window repaint. If it succeeds, repeated rows are looked for and their removal is offered;
 * the window then closes. The running flag ties the parts together: while it is set, a second run
 * is refused and neither reject() nor closeEvent() lets the window go.
 */
#include "data/widgets/limpiarmodelos.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "data/limpiezamodelos.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace data {

namespace {

QFont fuenteVerdana()
{
    QFont fuente;
    fuente.setFamilies({ QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans") });
    fuente.setPointSizeF(9.75);
    return fuente;
}

QLabel *etiqueta(QWidget *padre, const QString &nombre, const QString &texto, const QRect &sitio)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setGeometry(sitio);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

// QProgressBar works in int, so 64-bit positions are clamped rather than cut: -1 gives 0 and
// 3000000000 gives 2147483647.
int comoEntero(qint64 valor)
{
    return int(std::clamp<qint64>(valor, 0, std::numeric_limits<int>::max()));
}

} // namespace

LimpiarModelos::LimpiarModelos(OConexionBasedatos &conexion, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_conexion(conexion)
{
    setObjectName(QStringLiteral("LimpiarModelos"));
    setWindowTitle(Titulo.toString());
    setFixedSize(common::twipsToWholePixels(AnchoTwips), common::twipsToWholePixels(AltoTwips));

    m_label1 = etiqueta(
        this, QStringLiteral("Label1"),
        QStringLiteral("Por medio de esta opción se analizarán los modelos e índices de la base de "
                       "datos, para comprobar que son correctos. Es recomendable realizar esta "
                       "operación antes de crear una copia de seguridad."),
        common::twipsRect(345, 330, 6315, 630));
    m_command1 = new QPushButton(QStringLiteral("Analizar Modelos"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(1725, 960, 3420, 435));
    // Push buttons in a QDialog are auto-default; without this, Enter could start the run.
    m_command1->setAutoDefault(false);
    connect(m_command1, &QPushButton::clicked, this, &LimpiarModelos::Command1_Click);
    m_label7 = etiqueta(this, QStringLiteral("Label7"), TextoPrevio.toString(),
                        common::twipsRect(495, 1440, 5865, 330));
    m_label7->setFont(fuenteVerdana());
    m_progreso1 = new QProgressBar(this);
    m_progreso1->setObjectName(QStringLiteral("Progreso1"));
    m_progreso1->setGeometry(common::twipsRect(735, 1755, 5610, 345));
    m_progreso1->setTextVisible(false);
    m_progreso1->setRange(0, 100);
    m_progreso1->setValue(0);
    m_label2 = etiqueta(this, QStringLiteral("Label2"), TextoPrevio.toString(),
                        common::twipsRect(495, 2160, 5865, 330));
    m_label2->setFont(fuenteVerdana());

    common::DefinicionesGenerales::CentrarAlMostrar(this);
    // A missing or broken picture leaves the background plain.
    QImageReader lector(ficheroFondo());
    // The .xel suffix names no image format, so the reader has to recognise the picture by its
    // content.
    lector.setDecideFormatFromContent(true);
    m_fondo = lector.read();
}

LimpiarModelos::~LimpiarModelos() = default;

QString LimpiarModelos::ficheroFondo()
{
    return common::findInstalledFile(common::ProgramContext::current().programa().LocalPath,
                                     QStringLiteral("\\datoslocales\\mask\\sinc\\rep.xel"));
}

bool LimpiarModelos::EstructurarBasedeDatos()
{
    // The callback processes events during a run, so a call that arrives in the middle is turned
    // away here.
    if (m_ejecutando)
        return false;
    m_ejecutando = true;
    m_command1->setEnabled(false);
    // The counter is not reset: a later run in the same window goes on from the earlier total.
    mostrarContador();
    QString error;
    // The namespace prefix is needed: inside the class the bare name finds this method, not the
    // free function that does the work.
    const bool ok = data::EstructurarBasedeDatos(
        m_conexion, m_contador,
        [this](const QString &texto, qint64 posicion, qint64 maximo, qint32 contador) {
            mostrarAvance(texto, posicion, maximo, contador);
        },
        &error);
    // Cleared before the error box and before the return, since the caller's close() would be
    // ignored while the flag is set.
    m_ejecutando = false;
    m_command1->setEnabled(true);
    // After a failure the counter is back where it stood.
    mostrarContador();
    if (!ok)
        common::msgBox(PrefijoError.toString() + error, common::vbExclamation);
    return ok;
}

void LimpiarModelos::Command1_Click()
{
    // A failed run has already shown its error, so it skips the offer and the information box and
    // goes straight to closing.
    if (EstructurarBasedeDatos()) {
        ofrecerFilasRepetidas();
        common::msgBox(TextoCorrecto.toString(), common::vbInformation);
    }
    close();
}

void LimpiarModelos::ofrecerFilasRepetidas()
{
    QList<FilaRepetida> filas;
    QString error;
    if (!filasRepetidas(m_conexion, &filas, &error)) {
        common::msgBox(PrefijoRepetidas.toString() + error, common::vbExclamation);
        return;
    }
    // Without repeated rows there is nothing to ask, and the caller goes on to its closing
    // message.
    if (filas.isEmpty())
        return;
    if (common::msgBox(PreguntaRepetidas.toString() + textoFilasRepetidas(filas),
                       common::vbYesNo + common::vbQuestion)
        != common::vbYes)
        return;
    // The removal fills its own list, and the report below is built from that one, not from the
    // rows listed in the question.
    QList<FilaRepetida> quitadas;
    if (!quitarFilasRepetidas(m_conexion, &quitadas, &error)) {
        common::msgBox(PrefijoRepetidas.toString() + error, common::vbExclamation);
        return;
    }
    common::msgBox(
        QStringLiteral("Se han quitado %1 filas repetidas; cada año de cada modelo conserva la fila que "
                       "muestra la ventana de datos históricos, con las cifras que le faltaban:\n")
                .arg(quitadas.size())
            + textoFilasRepetidas(quitadas),
        common::vbInformation);
}

void LimpiarModelos::mostrarContador()
{
    m_label2->setText(PrefijoContador.toString() + QString::number(m_contador));
}

void LimpiarModelos::mostrarAvance(const QString &texto, qint64 posicion, qint64 maximo, qint32 contador)
{
    m_label7->setText(texto);
    // An empty table keeps the previous table's maximum.
    if (maximo > 0)
        m_progreso1->setMaximum(comoEntero(maximo));
    // QProgressBar ignores a value beyond its maximum, which would leave the bar at its old place.
    // With a maximum of 200, position 250 is therefore shown as 200.
    m_progreso1->setValue(qMin(comoEntero(posicion), m_progreso1->maximum()));
    m_label2->setText(PrefijoContador.toString() + QString::number(contador));
    // Repaints only: no click reaches the window during the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LimpiarModelos::reject()
{
    // Escape calls reject() without a close event, so the flag is tested here as well as in
    // closeEvent().
    if (!m_ejecutando)
        QDialog::reject();
}

void LimpiarModelos::closeEvent(QCloseEvent *event)
{
    if (m_ejecutando) {
        event->ignore();
        return;
    }
    // The base class calls reject() for a visible dialog, which passes because the flag is already
    // known to be clear.
    QDialog::closeEvent(event);
}

void LimpiarModelos::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The image is null when the picture could not be read; otherwise it is drawn unscaled, and
    // the child controls are painted over it.
    if (m_fondo.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_fondo);
}

} // namespace data
