/*
 * Puts a backup page and a restore page in front of a CopiaSeguridad object, m_copia, which does
 * the work. The buttons choose a file and call RealizarCopia or RestaurarCopia; the signals of
 * m_copia come back to drive the wait panel, the progress bar, the names of the table and field
 * being copied and, on request, a window with the program's output. ponerOcupado switches the
 * buttons at the start and end of a run, and trabajando reads that state to refuse closing
 * meanwhile. Form_Load decides by engine, edition and data file which parts are shown.
 */
#include "data/widgets/backuppostgres.h"

#include "common/messageservice.h"
#include "common/nodisponible.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/copiaseguridad.h"
#include "data/oconexionbasedatos.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace data {

namespace {

// Both file dialogs use this filter, and its extension is the default one they set, so a copy
// saved from the first page is listed when the second page looks for it.
const QString kFiltro = QStringLiteral("Copias de Seguridad Xel (*.tarxel)|*.tarxel");
const QString kAyudaExaminar = QStringLiteral("Permite cambiar el directorio de la copia de seguridad");

QLabel *etiqueta(const QString &nombre, const QString &texto, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setWordWrap(true);
    return l;
}

QPushButton *boton(const QString &nombre, const QString &texto, QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    return b;
}

// A red notice in a rounded frame.
QFrame *aviso(const QString &marco, const QString &nombre, const QString &texto, QWidget *padre)
{
    auto *f = new QFrame(padre);
    f->setObjectName(marco);
    f->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 1px solid #c00000; border-radius: 8px; }").arg(marco));
    auto *l = etiqueta(nombre, texto, f);
    l->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *capa = new QVBoxLayout(f);
    capa->addWidget(l);
    // The frame is returned, not the label, so that hiding it takes border and text away together,
    // as Form_Load does.
    return f;
}

// `final` completes the sentence that begins "de lo contrario, la copia de seguridad" and has to
// bring its own full stop. With pg_dump it is "no se podrá realizar con éxito."
QString textoAntivirus(const QString &programa, const QString &final)
{
    return QStringLiteral("ATENCIÓN: Si hay un cortafuegos entre este equipo y el servidor de base de datos, "
                          "debe permitir que el programa de PostgreSQL ")
        + programa + QStringLiteral(" se conecte al servidor; de lo contrario, la copia de seguridad ")
        + final;
}

} // namespace

// Form_Load is the last step here, once the widgets and connections exist, and not at the first
// show. The connection must therefore be able to answer motor() and CadenaConexion() when the
// window is created.
BackUPPostgres::BackUPPostgres(OConexionBasedatos &conexion, QWidget *parent)
    : QDialog(parent)
    , m_conexion(conexion)
    , m_copia(new CopiaSeguridad(conexion, this))
{
    setObjectName(QStringLiteral("BackUPPostgres"));
    setWindowTitle(QStringLiteral("Copia de Seguridad de la Base de Datos"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(common::twipsToWholePixels(10845), common::twipsToWholePixels(5985));

    Solapa1 = new QTabWidget(this);
    Solapa1->setObjectName(QStringLiteral("Solapa1"));

    // Backup page.
    auto *pagina0 = new QWidget;
    pagina0->setObjectName(QStringLiteral("Picture1(0)"));
    auto *capa0 = new QVBoxLayout(pagina0);
    capa0->addWidget(
        etiqueta(QStringLiteral("Label2(0)"), QStringLiteral("Guardar la copia de seguridad en:"), pagina0));
    auto *filaDestino = new QHBoxLayout;
    Destino = new QLineEdit(pagina0);
    Destino->setObjectName(QStringLiteral("Destino"));
    // The target comes from the save dialog, which is asked to confirm an overwrite; a path typed
    // here would miss that question. The restore page's origen can be typed in.
    Destino->setReadOnly(true);
    Browsedestination = boton(QStringLiteral("Browsedestination"), QStringLiteral("Examinar..."), pagina0);
    Browsedestination->setToolTip(kAyudaExaminar);
    filaDestino->addWidget(Destino, 1);
    filaDestino->addWidget(Browsedestination);
    capa0->addLayout(filaDestino);
    capa0->addWidget(etiqueta(
        QStringLiteral("Label2(2)"),
        QStringLiteral(
            "Para realizar la copia de seguridad debe seleccionar un nombre de fichero, para ello pulse "
            "sobre 'Examinar...', seleccione un directorio y un nombre para la copia de seguridad y pulse "
            "sobre 'Realizar Copia de Seguridad'"),
        pagina0));
    CreandoCopia = new QFrame(pagina0);
    CreandoCopia->setObjectName(QStringLiteral("CreandoCopia"));
    // Naming the panel in the selector keeps the white to it. A plain QFrame rule would reach the
    // labels inside as well, since QLabel derives from QFrame.
    CreandoCopia->setStyleSheet(QStringLiteral("QFrame#CreandoCopia { background: white; }"));
    auto *capaPanel = new QVBoxLayout(CreandoCopia);
    Progreso1 = new QProgressBar(CreandoCopia);
    Progreso1->setObjectName(QStringLiteral("Progreso1"));
    Progreso1->setTextVisible(false);
    // The table and field being copied; the panel shows only once a copy of
    // the tables runs.
    Label2_6 = etiqueta(QStringLiteral("Label2(6)"), QString(), CreandoCopia);
    Label2_7 = etiqueta(QStringLiteral("Label2(7)"), QString(), CreandoCopia);
    Label2_7->setAlignment(Qt::AlignCenter);
    capaPanel->addWidget(Progreso1);
    capaPanel->addWidget(Label2_6);
    capaPanel->addWidget(Label2_7);
    capa0->addWidget(CreandoCopia);
    CreandoCopia->hide();
    Shape1_1
        = aviso(QStringLiteral("Shape1(1)"), QStringLiteral("Label2(5)"),
                textoAntivirus(QStringLiteral("pg_dump"), QStringLiteral("no se podrá realizar con éxito.")),
                pagina0);
    capa0->addWidget(Shape1_1);
    auto *filaRuta = new QHBoxLayout;
    Label2_9
        = etiqueta(QStringLiteral("Label2(9)"), QStringLiteral("Ruta física del fichero de datos:"), pagina0);
    filaRuta->addWidget(Label2_9);
    Text1 = new QLineEdit(pagina0);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command6 = boton(QStringLiteral("Command6"), QStringLiteral("Abrir Carpeta"), pagina0);
    filaRuta->addWidget(Text1, 1);
    filaRuta->addWidget(Command6);
    capa0->addLayout(filaRuta);
    Command1 = boton(QStringLiteral("Command1"), QStringLiteral("Realizar Copia de Seguridad"), pagina0);
    capa0->addWidget(Command1, 0, Qt::AlignRight);
    Solapa1->addTab(pagina0, QStringLiteral("Crear Copia de Seguridad "));

    // Restore page.
    auto *pagina1 = new QWidget;
    pagina1->setObjectName(QStringLiteral("Picture1(1)"));
    auto *capa1 = new QVBoxLayout(pagina1);
    capa1->addWidget(etiqueta(QStringLiteral("Label2(1)"),
                              QStringLiteral("Recuperar la copia de seguridad desde:"), pagina1));
    auto *filaOrigen = new QHBoxLayout;
    origen = new QLineEdit(pagina1);
    origen->setObjectName(QStringLiteral("origen"));
    Command3 = boton(QStringLiteral("Command3"), QStringLiteral("Examinar..."), pagina1);
    Command3->setToolTip(kAyudaExaminar);
    filaOrigen->addWidget(origen, 1);
    filaOrigen->addWidget(Command3);
    capa1->addLayout(filaOrigen);
    capa1->addWidget(etiqueta(
        QStringLiteral("Label2(3)"),
        QStringLiteral(
            "Para recuperar una copia de seguridad anterior debe seleccionarla pulsando sobre "
            "'Examinar...'. Una vez seleccionado el fichero de copia de seguridad dispone de 2 opciones "
            "'Restaurar Copia de Seguridad Total', la cual elimina todos los datos y los sustituye por "
            "los contenidos en la copia de seguridad o 'Sincronizar Base de Datos', con lo que podrá "
            "seleccionar los datos que quiera añadir."),
        pagina1));
    Shape1_0 = aviso(
        QStringLiteral("Shape1(0)"), QStringLiteral("Label2(4)"),
        textoAntivirus(QStringLiteral("pg_restore"), QStringLiteral("no podrá restaurarse con éxito.")),
        pagina1);
    capa1->addWidget(Shape1_0);
    Command4 = boton(
        QStringLiteral("Command4"),
        QStringLiteral("Restaurar Copia de Seguridad Total (Sustituye una base de datos por otra)"), pagina1);
    Command5 = boton(
        QStringLiteral("Command5"),
        QStringLiteral("Sincronizar Bases de Datos (Sincroniza los datos de la base de datos original y "
                       "de la copia)"),
        pagina1);
    // Hidden until Form_Load decides by the program's edition.
    Command5->hide();
    capa1->addWidget(Command4);
    capa1->addWidget(Command5);
    capa1->addStretch(1);
    Solapa1->addTab(pagina1, QStringLiteral("Restaurar Copia de Seguridad"));

    verproceso = new QCheckBox(QStringLiteral("Ver ventana de proceso"), this);
    verproceso->setObjectName(QStringLiteral("verproceso"));
    Command2 = boton(QStringLiteral("Command2"), QStringLiteral("Salir"), this);

    auto *capa = new QVBoxLayout(this);
    capa->addWidget(Solapa1, 1);
    auto *pie = new QHBoxLayout;
    pie->addWidget(verproceso);
    pie->addStretch(1);
    pie->addWidget(Command2);
    capa->addLayout(pie);

    // The wait panel over the pages.
    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setStyleSheet(QStringLiteral("QFrame#Picture2 { background: white; }"));
    auto *capaEspera = new QVBoxLayout(Picture2);
    auto *frame1 = new QFrame(Picture2);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *capaFrame = new QVBoxLayout(frame1);
    label1 = etiqueta(QStringLiteral("label1"), QStringLiteral("Restaurando Copia de seguridad, espere..."),
                      frame1);
    label1->setAlignment(Qt::AlignCenter);
    QFont letra(QStringLiteral("Verdana"));
    letra.setPointSizeF(14.25);
    letra.setBold(true);
    letra.setItalic(true);
    label1->setFont(letra);
    capaFrame->addWidget(label1);
    auto *picture3 = new QFrame(Picture2);
    picture3->setObjectName(QStringLiteral("Picture3"));
    capaEspera->addStretch(1);
    capaEspera->addWidget(frame1);
    capaEspera->addWidget(picture3);
    capaEspera->addStretch(1);
    Picture2->hide();

    connect(Browsedestination, &QPushButton::clicked, this, [this] { SeleccionarDestino(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    // The one connection that frees or blocks the window: the click handlers do not call
    // ponerOcupado themselves.
    connect(m_copia, &CopiaSeguridad::ocupado, this, [this](bool enCurso) { ponerOcupado(enCurso); });
    connect(verproceso, &QCheckBox::toggled, this, [this](bool ver) { m_copia->setVerProceso(ver); });
    connect(m_copia, &CopiaSeguridad::programaIniciado, this, [this] {
        if (!verproceso->isChecked())
            return;
        // Made when first needed and then reused. It is cleared each time a program starts, so the
        // output of one run does not mix with that of the one before.
        if (!m_ventanaProceso) {
            m_ventanaProceso = new QPlainTextEdit(this);
            m_ventanaProceso->setObjectName(QStringLiteral("ventanaProceso"));
            // The Tool flag makes it a window of its own although it has a parent, which still
            // deletes it.
            m_ventanaProceso->setWindowFlags(Qt::Tool);
            m_ventanaProceso->setReadOnly(true);
            m_ventanaProceso->resize(common::twipsToWholePixels(9000), common::twipsToWholePixels(4000));
        }
        m_ventanaProceso->clear();
        m_ventanaProceso->show();
        m_ventanaProceso->raise();
    });
    connect(m_copia, &CopiaSeguridad::salidaPrograma, this, [this](const QString &texto) {
        // Output that arrives while the window is closed, or was never opened, is dropped.
        // appendPlainText() starts a new paragraph by itself, so the text's own line end is
        // trimmed to avoid blank lines.
        if (m_ventanaProceso && m_ventanaProceso->isVisible())
            m_ventanaProceso->appendPlainText(texto.trimmed());
    });
    connect(m_copia, &CopiaSeguridad::copiandoTabla, this, [this](const QString &tabla) {
        CreandoCopia->show();
        Label2_6->setText(tabla);
    });
    connect(m_copia, &CopiaSeguridad::copiandoCampo, Label2_7, &QLabel::setText);
    connect(m_copia, &CopiaSeguridad::progreso, this, [this](int posicion, int maximo) {
        // A table with more rows than the bar's maximum widens the bar.
        Progreso1->setMaximum(qMax(1, qMax(maximo, posicion)));
        // The maximum is set first, because QProgressBar ignores a value outside its range.
        // Position 12 with maximum 10 shows as 12 of 12, and the floor of 1 keeps 0 and 0 from
        // turning the bar into a busy indicator.
        Progreso1->setValue(posicion);
    });

    Form_Load();
}

BackUPPostgres::~BackUPPostgres() = default;

// Being static, it takes LocalPath from the current program context and not from a window's
// connection. Form_Load treats an empty result as no picture.
QString BackUPPostgres::ficheroFondo()
{
    return common::findInstalledFile(common::ProgramContext::current().programa().LocalPath,
                                     QStringLiteral("datoslocales/mask/servi/backup.xel"));
}

void BackUPPostgres::Form_Load()
{
    Destino->clear();
    const common::OMiPrograma &programa = common::ProgramContext::current().programa();
    // The comparison ignores case: "Desktop" and "DESKTOP" hide the synchronise button as well.
    Command5->setVisible(programa.version.toLower() != QLatin1String("desktop"));
    // The two notices speak of pg_dump and pg_restore and the check box of a program's output,
    // none of which concerns a database on another engine.
    if (m_conexion.motor() != MotorConexion::PostgreSQL) {
        Shape1_1->hide();
        Shape1_0->hide();
        verproceso->hide();
    }
    Picture2->raise();
    common::DefinicionesGenerales::CentrarAlMostrar(this);
    // With no file found, or one that cannot be read, m_fondo stays null and paintEvent draws no
    // picture.
    const QString fondo = ficheroFondo();
    if (!fondo.isEmpty())
        m_fondo.load(fondo);
    QString nombre;
    QString fichero;
    // Both strings are passed to be filled, but only the file is used here.
    m_conexion.CadenaConexion(nombre, fichero);
    Text1->setText(fichero.isEmpty() ? QString() : common::Xel::ParteInicialRuta(fichero, 1));
    // A server database has no file to show.
    const bool conRuta = !Text1->text().isEmpty();
    // The test is on the text in the box, so the caption, the box and the folder button appear or
    // vanish together.
    Label2_9->setVisible(conRuta);
    Text1->setVisible(conRuta);
    Command6->setVisible(conRuta);
}

void BackUPPostgres::paintEvent(QPaintEvent *event)
{
    if (!m_fondo.isNull()) {
        QPainter pintor(this);
        pintor.drawImage(rect(), m_fondo);
    }
    QDialog::paintEvent(event);
}

void BackUPPostgres::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Keeps the cover on the tabs when the size changes. ponerOcupado copies the place again
    // before showing it, in case the layout has moved the tabs since.
    Picture2->setGeometry(Solapa1->geometry());
}

// Either sign is enough: Command1 is off between the two ocupado signals, and enCurso() asks
// m_copia directly, which covers a run whose signal has not reached the window.
bool BackUPPostgres::trabajando() const
{
    return !Command1->isEnabled() || m_copia->enCurso();
}

void BackUPPostgres::closeEvent(QCloseEvent *event)
{
    // Stops the title bar's button and the close() calls in this class while a run is going.
    if (trabajando()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BackUPPostgres::reject()
{
    // Escape is the Salir button: refused while a run is going.
    if (!trabajando())
        QDialog::reject();
}

// Answers the ocupado signal of m_copia. The enabled state of Command1 doubles as the busy flag
// that trabajando reads, so switching that button anywhere else would change when the window may
// close.
void BackUPPostgres::ponerOcupado(bool enCurso)
{
    Command1->setEnabled(!enCurso);
    Command2->setEnabled(!enCurso);
    if (enCurso) {
        Progreso1->setValue(0);
        // Placed, shown and raised in one go, so the panel covers the pages and their buttons for
        // the length of the run.
        Picture2->setGeometry(Solapa1->geometry());
        Picture2->show();
        Picture2->raise();
    } else {
        ocultarEspera();
    }
}

// Sets the words only. The panel itself appears when ocupado(true) reaches ponerOcupado, so this
// has to be called before the run is started.
void BackUPPostgres::mostrarEspera(const QString &texto)
{
    label1->setText(texto);
}

void BackUPPostgres::ocultarEspera()
{
    Picture2->hide();
}

void BackUPPostgres::SeleccionarDestino()
{
    common::FileDialogRequest peticion;
    peticion.title = QStringLiteral("Guardar Fichero de Copia de Seguridad");
    peticion.initialFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    peticion.filter = kFiltro;
    peticion.defaultExtension = QStringLiteral("tarxel");
    // The proposed name joins the application and the computer, so copies from several machines
    // can share a folder. With "Demo" and "PC1" it is "Copia_Demo_PC1".
    peticion.fileName = QStringLiteral("Copia_")
        + common::ProgramContext::current().programa().NombreAplicacion + QLatin1Char('_')
        + common::ApisdeRED::NombreOrdenador();
    peticion.confirmOverwrite = true;
    // The backup starts with its button; a cancelled dialog changes nothing.
    const QString elegido = common::messages()->saveFileName(peticion);
    if (!elegido.isEmpty())
        Destino->setText(elegido);
}

void BackUPPostgres::Command1_Click()
{
    // Leaves at once while a run is going, before the wait text of that run could be changed.
    if (m_copia->enCurso())
        return;
    const QString destino = Destino->text();
    // An empty path is still handed to RealizarCopia, which has the message for it. It goes before
    // mostrarEspera, so the wait text is not touched.
    if (destino.isEmpty()) {
        m_copia->RealizarCopia(destino); // the warning
        return;
    }
    // Needed at each backup: label1 starts with the restore wording and keeps whatever was set
    // last.
    mostrarEspera(QStringLiteral("Creando copia de seguridad, espere..."));
    // The window stays open with the outcome's message; a failure leaves it
    // as it was, the chosen file included.
    m_copia->RealizarCopia(destino);
}

void BackUPPostgres::Command3_Click()
{
    common::FileDialogRequest peticion;
    peticion.title = QStringLiteral("Abrir Fichero de Copia de Seguridad");
    peticion.initialFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    peticion.filter = kFiltro;
    peticion.defaultExtension = QStringLiteral("tarxel");
    const QString elegido = common::messages()->openFileName(peticion);
    // A cancelled dialog gives an empty string and leaves the earlier path. Choosing a file starts
    // nothing; the restore waits for its own button.
    if (!elegido.isEmpty())
        origen->setText(elegido);
}

void BackUPPostgres::Command4_Click()
{
    if (m_copia->enCurso())
        return;
    mostrarEspera(QStringLiteral("Restaurando Copia de seguridad, espere..."));
    // Read before the restore, so the test below goes by the engine the run began with, whatever
    // the restore does to the connection.
    const MotorConexion motor = m_conexion.motor();
    const CopiaSeguridad::Resultado r = m_copia->RestaurarCopia(origen->text());
    // After a successful restore on the desktop engine the window closes; with another engine or
    // outcome it stays open. close() passes through closeEvent, so it takes effect only if the run
    // no longer counts as going.
    if (motor == MotorConexion::Escritorio && r == CopiaSeguridad::Resultado::Exito)
        close();
}

void BackUPPostgres::Command5_Click()
{
    if (!origen->text().isEmpty()) {
        // Synchronising a copy with the database is not part of this
        // window, which restores whole copies only: it says so.
        common::mostrarNoDisponible();
        return;
    }
    common::msgBox(QStringLiteral("Debe seleccionar una copia de seguridad previamente creada."),
                   common::vbInformation);
    // Opens the file dialog straight after the message. The chosen path only fills origen, so the
    // button has to be pressed again.
    Command3_Click();
}

void BackUPPostgres::Command6_Click()
{
    // The box can be edited, so the folder opened is the one it holds now, and the user may have
    // emptied it since Form_Load.
    if (Text1->text().isEmpty())
        return;
    // A false result is the only sign of failure used here, and the message repeats the path that
    // was tried.
    if (!common::openDocument(Text1->text()))
        common::msgBox(QStringLiteral("No se puede abrir la carpeta %1: compruebe que hay un "
                                      "gestor de archivos instalado.")
                           .arg(Text1->text()),
                       common::vbExclamation);
}

// Hands the question to m_copia and gives back two results: the date as the return value and the
// version through `version`.
QDate BackUPPostgres::DameVersionCopia(const QString &ficherocopia, QString &version)
{
    return m_copia->DameVersionCopia(ficherocopia, version);
}

} // namespace data
