#include "data/widgets/crearbasededatos.h"

#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace data {

namespace {

QLabel *etiqueta(QWidget *padre, const QString &nombre, int indice, const QString &texto, QRect donde)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    if (indice >= 0)
        l->setProperty("index", indice);
    l->setGeometry(donde);
    return l;
}

// Green bold text on the button-text colour.
QPlainTextEdit *cajaDetalle(QWidget *padre, const QString &nombre, QRect donde)
{
    auto *caja = new QPlainTextEdit(padre);
    caja->setObjectName(nombre);
    caja->setGeometry(donde);
    caja->setReadOnly(true);
    caja->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colores = caja->palette();
    colores.setColor(QPalette::Base, colores.color(QPalette::ButtonText));
    colores.setColor(QPalette::Text, QColor(0, 255, 0));
    caja->setPalette(colores);
    QFont negrita = caja->font();
    negrita.setBold(true);
    caja->setFont(negrita);
    return caja;
}

} // namespace

CrearBasedeDatos::CrearBasedeDatos(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CrearBasedeDatos"));
    setWindowTitle(QStringLiteral("Creando Base de Datos"));
    setModal(true);
    setFixedSize(common::twipsToWholePixels(Ancho), common::twipsToWholePixels(AltoNormal));

    m_label4 = etiqueta(this, QStringLiteral("Label4"), -1,
                        QStringLiteral("A continuación se creará la base de datos necesaria para la correcta "
                                       "ejecución de la aplicación. Este proceso sólo se realiza una vez y "
                                       "puede tardar varios minutos. Por favor, espere a que el proceso se "
                                       "complete."),
                        common::twipsRect(120, 120, 9255, 855));
    m_label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label4->setWordWrap(true);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8.25);
    m_label4->setFont(verdana);

    etiqueta(this, QStringLiteral("Label1(0)"), 0, QStringLiteral("Progreso de Creación de la Base de datos"),
             common::twipsRect(120, 1080, 5000, 255));
    m_progreso = new QProgressBar(this);
    m_progreso->setObjectName(QStringLiteral("ProgresoGeneral"));
    m_progreso->setGeometry(common::twipsRect(120, 1380, 9255, 375));
    m_progreso->setRange(0, 1);
    m_progreso->setValue(0);
    m_progreso->setTextVisible(false);

    etiqueta(this, QStringLiteral("Label1(1)"), 1, QStringLiteral("Nombre de la Base de Datos:"),
             common::twipsRect(120, 1935, 2500, 255));
    m_nombre = new QLineEdit(this);
    m_nombre->setObjectName(QStringLiteral("nombreBasedeDatos"));
    m_nombre->setGeometry(common::twipsRect(2640, 1875, 3600, 315));
    m_nombre->setReadOnly(true);

    m_command2 = new QPushButton(QStringLiteral("Eliminar"), this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setGeometry(common::twipsRect(4680, 2640, 1455, 435));
    m_command2->setAutoDefault(false);
    m_command2->setEnabled(false);
    m_command2->hide();

    m_crear = new QPushButton(QStringLiteral("Crear"), this);
    m_crear->setObjectName(QStringLiteral("Crear"));
    m_crear->setGeometry(common::twipsRect(6300, 2640, 1455, 435));
    m_crear->setAutoDefault(false);

    m_command1 = new QPushButton(QStringLiteral("Ver Detalles "), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(common::twipsRect(7920, 2640, 1455, 435));
    m_command1->setAutoDefault(false);

    etiqueta(this, QStringLiteral("Label2(1)"), 1, QStringLiteral("Instrucción SQL enviada al servidor"),
             common::twipsRect(120, 3435, 9255, 255));
    m_instruccion
        = cajaDetalle(this, QStringLiteral("InstruccionTEXT"), common::twipsRect(120, 3720, 9255, 1860));
    etiqueta(this, QStringLiteral("Label2(0)"), 0, QStringLiteral("Respuesta del Servidor de Base de datos"),
             common::twipsRect(120, 5700, 9255, 255));
    m_fichero = cajaDetalle(this, QStringLiteral("fichero"), common::twipsRect(120, 5985, 9255, 1455));

    connect(m_crear, &QPushButton::clicked, this, &CrearBasedeDatos::Crear_Click);
    connect(m_command1, &QPushButton::clicked, this, &CrearBasedeDatos::Command1_Click);

    Form_Load();
}

OConexionBasedatos *CrearBasedeDatos::conexion() const
{
    return m_principal ? m_principal : common::ProgramContext::current().Miconexion;
}

QString CrearBasedeDatos::ficheroFondo()
{
    return common::findInstalledFile(common::ProgramContext::current().programa().LocalPath,
                                     QStringLiteral("\\datoslocales\\mask\\servi\\make.xel"));
}

bool CrearBasedeDatos::detallesVisibles() const
{
    return height() > common::twipsToWholePixels(4000);
}

void CrearBasedeDatos::Form_Load()
{
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    // A missing or broken picture leaves the background plain.
    QImageReader lector(ficheroFondo());
    lector.setDecideFormatFromContent(true);
    m_fondo = lector.read();
}

void CrearBasedeDatos::Command1_Click()
{
    setFixedSize(common::twipsToWholePixels(Ancho), common::twipsToWholePixels(AltoDetalles));
    common::DefinicionesGenerales::CentrarFormulario(this,
                                                     common::DefinicionesGenerales::propietarioVisible(this));
}

void CrearBasedeDatos::dejarProcesarEventos()
{
    // Repaints only: no click reaches the window during a run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CrearBasedeDatos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_iniciada)
        return;
    m_iniciada = true;
    QTimer::singleShot(0, this, &CrearBasedeDatos::Crear_Click);
}

void CrearBasedeDatos::Crear_Click()
{
    if (!m_crear->isEnabled())
        return;
    m_crear->setEnabled(false);
    ++m_ejecuciones;
    dejarProcesarEventos();

    OConexionBasedatos *principal = conexion();
    if (!principal) {
        common::msgBox(QStringLiteral("Error al crear la base de datos: no hay conexión con el servidor."),
                       common::vbOKOnly);
        m_crear->setEnabled(true);
        m_resultado = CreacionBaseDatos::Resultado::Fallo;
        Q_EMIT creacionTerminada(m_resultado);
        return;
    }

    CreacionBaseDatos creacion(*principal);
    connect(&creacion, &CreacionBaseDatos::errorConexion, this,
            [this](const QString &texto) { m_fichero->appendPlainText(texto); });
    connect(&creacion, &CreacionBaseDatos::totalInstrucciones, this, [this](int total) {
        m_fichero->clear();
        m_progreso->setRange(0, qMax(1, total));
        m_progreso->setValue(0);
        dejarProcesarEventos();
    });
    connect(&creacion, &CreacionBaseDatos::enviando, this, [this](int, const QString &instruccion) {
        if (detallesVisibles())
            m_instruccion->setPlainText(instruccion);
    });
    connect(&creacion, &CreacionBaseDatos::progreso, this, [this](int hechas) {
        m_progreso->setValue(qMin(hechas, m_progreso->maximum()));
        dejarProcesarEventos();
    });
    connect(&creacion, &CreacionBaseDatos::instruccionRechazada, this,
            [this](const QString &instruccion, const QString &respuesta) {
                m_instruccion->setPlainText(instruccion);
                m_fichero->appendPlainText(respuesta);
                if (!detallesVisibles())
                    Command1_Click();
            });

    m_resultado = creacion.ejecutar(m_nombre->text());
    m_crear->setEnabled(true);
    Q_EMIT creacionTerminada(m_resultado);
    if (m_resultado == CreacionBaseDatos::Resultado::Creada)
        accept();
}

void CrearBasedeDatos::reject()
{
    if (m_crear->isEnabled())
        QDialog::reject();
}

void CrearBasedeDatos::closeEvent(QCloseEvent *event)
{
    if (m_crear->isEnabled())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void CrearBasedeDatos::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (m_fondo.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_fondo);
}

} // namespace data
