/*
 * Lays out a fixed-size tool window with two code boxes and a button, and runs a re-keying on the
 * connection it was given. Inicializar keeps the current company key and its model keys; the
 * button handler joins them to the typed texts, hands them to Reindexacion unparsed and closes the
 * window or shows a message according to the outcome. The run is synchronous, and one busy flag,
 * shared by the handler, reject and closeEvent, keeps the window open until it returns.
 */
#include "data/widgets/reindexarfrm.h"

#include "common/messageservice.h"
#include "common/sessioninfo.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace data {

namespace {

QLabel *etiqueta(QWidget *padre, const QString &nombre, const QString &texto, QRect donde)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setGeometry(donde);
    return l;
}

QLineEdit *caja(QWidget *padre, QRect donde)
{
    auto *c = new QLineEdit(QStringLiteral("0"), padre);
    c->setGeometry(donde);
    return c;
}

} // namespace

ReindexarFRM::ReindexarFRM(OConexionBasedatos &conexion, const common::SessionInfo &sesion, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_conexion(conexion)
    , m_sesion(sesion)
{
    setObjectName(QStringLiteral("ReindexarFRM"));
    setWindowTitle(Titulo.toString());
    // At 15 twips per pixel (96 dpi), 5865 x 2475 twips come to 391 x 165 pixels.
    setFixedSize(common::twipsToWholePixels(Ancho), common::twipsToWholePixels(Alto));

    etiqueta(this, QStringLiteral("Label1"), QStringLiteral("Código de Empresa"),
             common::twipsRect(465, 930, 2535, 255));
    m_idempresa = caja(this, common::twipsRect(465, 1215, 2535, 345));
    m_idempresa->setObjectName(QStringLiteral("idempresa"));
    etiqueta(this, QStringLiteral("Label2"), QStringLiteral("Código de Año"),
             common::twipsRect(3105, 930, 2535, 255));
    m_idano = caja(this, common::twipsRect(3105, 1200, 2535, 345));
    m_idano->setObjectName(QStringLiteral("Idano"));
    m_reindexar = new QPushButton(QStringLiteral("Reindexar"), this);
    m_reindexar->setObjectName(QStringLiteral("Command1"));
    m_reindexar->setGeometry(common::twipsRect(4410, 1620, 1245, 405));
    // A QDialog makes its push buttons auto-default, so without this Enter in either box would
    // start the run.
    m_reindexar->setAutoDefault(false);
    connect(m_reindexar, &QPushButton::clicked, this, &ReindexarFRM::Reindexar_Click);

    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

bool ReindexarFRM::Inicializar(qint64 idempresa)
{
    // Cleared before the read, so a failure cannot leave the key and models of an earlier company
    // in place.
    m_idempresaAntiguo = 0;
    m_modelos.clear();
    QString error;
    const std::optional<QList<qint64>> modelos = Reindexacion(m_conexion).modelosDeEmpresa(idempresa, &error);
    if (!modelos) {
        common::msgBox(Reindexacion::PrefijoError + error, common::vbCritical);
        return false;
    }
    m_idempresaAntiguo = idempresa;
    m_modelos = *modelos;
    return true;
}

void ReindexarFRM::Reindexar_Click()
{
    // Disabling the button stops clicks, but the slot is public and can also be called directly.
    if (m_enCurso)
        return;
    if (!m_sesion.isSignedIn()) {
        common::msgBox(TextoSinUsuario.toString(), common::vbExclamation);
        return;
    }
    m_enCurso = true;
    m_reindexar->setEnabled(false);
    // Copied before the run because claveSiguiente overwrites the year box with generated keys; a
    // run that does not succeed puts these texts back.
    const QString empresa = m_idempresa->text();
    const QString ano = m_idano->text();

    Reindexacion::Entradas entradas;
    entradas.idEmpresaAntigua = m_idempresaAntiguo;
    entradas.modelos = m_modelos;
    entradas.codigoEmpresa = empresa;
    entradas.codigoAno = ano;
    entradas.fallarEn = m_fallarEn;
    // Each further model's fresh key shows while the run goes on: the box
    // is painted at once, no event runs inside the transaction.
    entradas.claveSiguiente = [this](qint64 clave) {
        m_idano->setText(QString::number(clave));
        m_idano->repaint();
    };
    const Reindexacion::Salida salida = Reindexacion(m_conexion).ejecutar(entradas);

    // Cleared before the outcome is handled: while it is set, reject and closeEvent refuse to
    // close the window.
    m_enCurso = false;
    m_reindexar->setEnabled(true);
    if (salida.resultado == Reindexacion::Resultado::Hecho) {
        accept();
        return;
    }
    // Nothing was written: the codes stay as typed.
    m_idempresa->setText(empresa);
    m_idano->setText(ano);
    common::msgBox(salida.mensaje,
                   salida.resultado == Reindexacion::Resultado::Fallo ? common::vbCritical
                                                                      : common::vbExclamation);
}

// Esc arrives here without a close event, so the busy flag has to be tested here as well as in
// closeEvent.
void ReindexarFRM::reject()
{
    if (!m_enCurso)
        QDialog::reject();
}

void ReindexarFRM::closeEvent(QCloseEvent *event)
{
    if (m_enCurso)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace data
