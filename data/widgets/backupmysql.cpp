/*
 * Runs check, repair or optimise over the tables of one MySQL database and lists the server's
 * answers in a grid. The first show reads the table list through m_mantenimiento and loads the
 * background picture. The buttons then go through ejecutarAccion, which uncovers the results,
 * disables the button strip and adds a row for each answer as it arrives. m_ocupado is set for the
 * length of a run: it turns away a second run and keeps the window from closing. BaseDatos and
 * DirectorioBackup are read at the first show, so they must be set before it.
 */
#include "data/widgets/backupmysql.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/paths.h"
#include "common/twips.h"
#include "common/vberror.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace data {

namespace {

QPushButton *boton(QWidget *padre, const QString &nombre, const QString &texto, QRect lugar)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    b->setGeometry(lugar);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: white; }"));
    return b;
}

QGroupBox *marco(QWidget *padre, const QString &nombre, const QString &titulo, QRect lugar)
{
    auto *g = new QGroupBox(titulo, padre);
    g->setObjectName(nombre);
    g->setGeometry(lugar);
    // The fill makes the box opaque white, so the picture that paintEvent draws on the window does
    // not show through it.
    g->setAutoFillBackground(true);
    QPalette blanco = g->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    g->setPalette(blanco);
    return g;
}

// What the grid shows for a value of a column.
QString mostrado(int columna, const QString &valor)
{
    // Columns count from 0, so 2 is Msg_type and 3 is Msg_text. Two exact texts are translated,
    // each in its own column; anything else passes unchanged, so "OK" in column 3 stays "OK".
    if (columna == 2 && valor == QLatin1String("status"))
        return QStringLiteral("Estado de la Operación");
    if (columna == 3 && valor == QLatin1String("Table is already up to date"))
        return QStringLiteral("La tabla ya está optimizada");
    return valor;
}

QString textoAtencion()
{
    return QStringLiteral(
        "Atención: Esta operación puede tardar varios minutos, no debe existir ningún programa accediendo a "
        "los datos");
}

} // namespace

BackupMySQL::BackupMySQL(OConexionBasedatos &conexion, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_conexion(conexion)
{
    setObjectName(QStringLiteral("BackupMySQL"));
    setWindowTitle(QStringLiteral("Opciones de Mantenimiento de la Base de Datos."));
    setModal(false);
    setFixedSize(common::twipsToWholePixels(9855), common::twipsToWholePixels(6615));

    // Places are in twips; Frame2's buttons are given relative to the window.
    const QPoint origen2(common::twipsToWholePixels(255), common::twipsToWholePixels(390));
    // Frame2 holds the action buttons and Salir, so that a single setEnabled() on it switches them
    // together during a run.
    m_frame2 = new QWidget(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(common::twipsRect(255, 390, 9495, 525));
    // Takes a place measured from the window and gives it within Frame2. Chequear at (330, 435)
    // less Frame2's origin (255, 390) lands 75 twips in and 45 down.
    auto dentro = [&](double l, double t, double w, double h) {
        return common::twipsRect(l, t, w, h).translated(-origen2);
    };
    m_chequear = boton(m_frame2, QStringLiteral("Chequear"), QStringLiteral("ComprobarTablas"),
                       dentro(330, 435, 1440, 435));
    m_reparar = boton(m_frame2, QStringLiteral("Reparar"), QStringLiteral("Reparar Tablas"),
                      dentro(1770, 435, 1440, 435));
    m_optimizar = boton(m_frame2, QStringLiteral("optimizar"), QStringLiteral("Optimizar Tablas"),
                        dentro(3210, 435, 1440, 435));
    m_command2 = boton(m_frame2, QStringLiteral("Command2"), QStringLiteral("Restaurar Copia"),
                       dentro(6135, 420, 1440, 435));
    m_command2->hide();
    m_salir = boton(m_frame2, QStringLiteral("Salir"), QStringLiteral("Salir"), dentro(8685, 450, 975, 390));
    m_command1 = boton(this, QStringLiteral("Command1"), QStringLiteral("Copia Seguridad"),
                       common::twipsRect(360, -60, 1440, 435));
    m_command1->hide();
    m_buscarDirectorio = boton(this, QStringLiteral("BuscarDirectorio"), QStringLiteral("..."),
                               common::twipsRect(5775, 1110, 285, 270));
    m_buscarDirectorio->hide();

    m_rut = marco(this, QStringLiteral("Rut"), QStringLiteral("Ruta de Acceso de la copia de seguridad"),
                  common::twipsRect(315, 885, 9375, 570));
    m_rutaSeguridad = new QLineEdit(m_rut);
    m_rutaSeguridad->setObjectName(QStringLiteral("rutaSeguridad"));
    m_rutaSeguridad->setGeometry(common::twipsRect(60, 225, 5265, 285));
    m_rutaSeguridad->setEnabled(false);

    m_frame1 = marco(this, QStringLiteral("Frame1"), QStringLiteral("Resultados Tablas"),
                     common::twipsRect(270, 900, 9435, 5550));
    m_shape1 = new QLabel(m_frame1);
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    m_shape1->setGeometry(common::twipsRect(75, 210, 9255, 4860));
    m_shape1->setAutoFillBackground(true);
    QPalette amarillo = m_shape1->palette();
    amarillo.setColor(QPalette::Window, QColor(255, 255, 192));
    m_shape1->setPalette(amarillo);

    // The column order is shared with the list of values in anadirFila and the column numbers in
    // mostrado; a change here has to be made in both.
    m_resultados = new QStandardItemModel(0, 4, this);
    m_resultados->setObjectName(QStringLiteral("TData1"));
    m_resultados->setHorizontalHeaderLabels({ QStringLiteral("Tabla"), QStringLiteral("Operación"),
                                              QStringLiteral("Tipo de Mensaje"),
                                              QStringLiteral("Resultado de la Operación") });
    m_lista = new QTableView(m_frame1);
    m_lista->setObjectName(QStringLiteral("ListaResultados"));
    m_lista->setGeometry(common::twipsRect(90, 225, 9225, 4830));
    m_lista->setModel(m_resultados);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->horizontalHeader()->setStretchLastSection(true);

    m_progreso = new QProgressBar(m_frame1);
    m_progreso->setObjectName(QStringLiteral("Progreso"));
    m_progreso->setGeometry(common::twipsRect(90, 5115, 9240, 315));
    m_progreso->setTextVisible(false);
    // With minimum and maximum both 0 a QProgressBar shows a busy indicator. Tapar hides the bar
    // until ejecutarAccion sets the number of tables.
    m_progreso->setMaximum(0);
    m_progreso->setValue(0);

    m_tapar = new QLabel(m_frame1);
    m_tapar->setObjectName(QStringLiteral("Tapar"));
    // The cover reaches from 210 to 5475 twips down, past the end of the progress bar at 5430, so
    // it hides the yellow ground, the list and the bar together. The first run hides it, and
    // nothing here shows it again.
    m_tapar->setGeometry(common::twipsRect(60, 210, 9315, 5265));
    m_tapar->setAutoFillBackground(true);

    connect(m_chequear, &QPushButton::clicked, this, &BackupMySQL::Chequear_Click);
    connect(m_reparar, &QPushButton::clicked, this, &BackupMySQL::Reparar_Click);
    connect(m_optimizar, &QPushButton::clicked, this, &BackupMySQL::optimizar_Click);
    // Salir goes through close(), so closeEvent and its busy test apply to it too.
    connect(m_salir, &QPushButton::clicked, this, &BackupMySQL::close);
}

BackupMySQL::~BackupMySQL() = default;

QString BackupMySQL::ficheroFondo() const
{
    return common::joinPath(m_conexion.programa().LocalPath,
                            QStringLiteral("datoslocales/mask/bbdd/front.xel"));
}

void BackupMySQL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading at the first show, not in the constructor, leaves the caller time to fill BaseDatos
    // and DirectorioBackup. A later show does not read them again.
    if (!m_cargado) {
        m_cargado = true;
        Form_Load();
    }
}

void BackupMySQL::Form_Load()
{
    common::DefinicionesGenerales::CentrarFormulario(this, parentWidget());
    m_tapar->raise();
    m_rutaSeguridad->setText(DirectorioBackup);
    // The window makes no backup: without a folder the box would only stand
    // empty over the results' caption.
    m_rut->setVisible(!DirectorioBackup.isEmpty());
    CargarTablas();
    CargarImagenFondo();
}

void BackupMySQL::CargarTablas()
{
    // Emptied first: when the connection is not valid the list stays empty, and ejecutarAccion
    // then ends with an error message instead of running. isValid() tells that the connection has
    // a driver, not that it is open.
    Tablas.clear();
    QSqlDatabase db = m_conexion.ConexionPersistente();
    if (!db.isValid())
        return;
    m_mantenimiento.setConexion(db.connectionName());
    m_mantenimiento.CargarTablas(BaseDatos);
    Tablas = m_mantenimiento.Tablas();
}

void BackupMySQL::CargarImagenFondo()
{
    QImageReader lector(ficheroFondo());
    // A missing or unreadable file gives a null image, which paintEvent skips.
    m_fondo = lector.read();
    update();
}

void BackupMySQL::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (!m_fondo.isNull()) {
        QPainter p(this);
        // The picture is stretched to the window without keeping its proportions. Child widgets
        // paint after their parent and so lie over it.
        p.drawImage(rect(), m_fondo);
    }
}

void BackupMySQL::vaciarResultados()
{
    // The bar steps back by one for each row removed, and the floor of 0 holds when there are more
    // rows than steps. With 3 rows and the bar at 2 it goes 1, 0, 0.
    while (m_resultados->rowCount() > 0) {
        m_resultados->removeRow(0);
        m_progreso->setValue(qMax(0, m_progreso->value() - 1));
    }
}

void BackupMySQL::anadirFila(const ResultadoTabla &fila)
{
    const QStringList valores = { fila.Table, fila.Op, fila.Msg_type, fila.Msg_text };
    QList<QStandardItem *> celdas;
    for (int c = 0; c < valores.size(); ++c) {
        auto *item = new QStandardItem;
        item->setData(mostrado(c, valores.at(c)), Qt::DisplayRole);
        item->setData(valores.at(c), Qt::UserRole);
        celdas.append(item);
    }
    // The model takes ownership of the items and deletes them when their row is removed.
    m_resultados->appendRow(celdas);
}

// Carries one action from start to end. Failures are thrown to the single catch block, which
// enables the strip and clears m_ocupado before it shows the message with the action's prefix.
// Nothing is returned: the caller sees the outcome in the list and the messages.
void BackupMySQL::ejecutarAccion(const Accion &accion)
{
    // ProcesarEventos is called in the middle of a run, so another call can arrive here before the
    // first has returned. It is dropped without a message.
    if (m_ocupado)
        return;
    m_ocupado = true;
    try {
        m_tapar->hide();
        common::Xel::ProcesarEventos();
        // Salir lies in this strip and is disabled with it. The title bar's close button is not,
        // which is why closeEvent tests m_ocupado as well.
        m_frame2->setEnabled(false);
        // The count is read from the list text, as it was loaded; without a
        // list there is nothing to count.
        if (Tablas.isEmpty() || !m_mantenimiento.tablasLeidas())
            throw common::VbError::typeMismatch();
        const QStringList tablas = m_mantenimiento.tablas();
        const int n = int(tablas.size());
        m_lista->hide();
        common::Xel::ProcesarEventos();
        const QString nombre = m_conexion.CadenaConexion(QString());
        // An empty name leaves m_mantenimiento on the connection that CargarTablas gave it.
        if (!nombre.isEmpty())
            m_mantenimiento.setConexion(nombre);
        m_lista->show();
        m_progreso->setMaximum(n);
        vaciarResultados();
        m_progreso->setValue(0);
        // The callback runs once per answer, while the run is still going: the bar moves on by
        // one, the row is added and the window gets a chance to repaint.
        const auto filas
            = m_mantenimiento.ejecutarTodas(accion.operacion, [this](int, const ResultadoTabla &fila) {
                  m_progreso->setValue(m_progreso->value() + 1);
                  anadirFila(fila);
                  common::Xel::ProcesarEventos();
              });
        // A run that fails becomes an error carrying lastError() as its text. Rows added before
        // the failure stay in the list.
        if (!filas)
            throw common::VbError(-2147467259, m_mantenimiento.lastError());
        // The flag decides whether the final message comes before or after the window is freed.
        // Comprobar passes true, so its message appears with the strip disabled and m_ocupado
        // still set; Reparar and Optimizar pass false and free the window first.
        if (accion.mensajeAntesDeHabilitar && !accion.mensajeFinal.isEmpty())
            common::msgBox(accion.mensajeFinal, common::vbInformation);
        m_frame2->setEnabled(true);
        m_ocupado = false;
        if (!accion.mensajeAntesDeHabilitar && !accion.mensajeFinal.isEmpty())
            common::msgBox(accion.mensajeFinal, common::vbInformation);
    } catch (...) {
        m_frame2->setEnabled(true);
        m_ocupado = false;
        common::showErrorWithPrefix(accion.prefijoError, common::currentErrorDescription());
    }
    m_ocupado = false;
}

// The window must have been shown before: the table list is read at the first show, and without it
// the run ends in the type mismatch error.
void BackupMySQL::ejecutar(MantenimientoMySQL::Operacion operacion)
{
    switch (operacion) {
    case MantenimientoMySQL::Operacion::Comprobar:
        Chequear_Click();
        break;
    case MantenimientoMySQL::Operacion::Reparar:
        Reparar_Click();
        break;
    case MantenimientoMySQL::Operacion::Optimizar:
        optimizar_Click();
        break;
    }
}

void BackupMySQL::Chequear_Click()
{
    // No busy test is needed here, as no message comes before ejecutarAccion, which makes that
    // test itself.
    ejecutarAccion(
        { MantenimientoMySQL::Operacion::Comprobar,
          QStringLiteral("Comprobadas las tablas de la base de datos, si en la columna de 'Resultado de "
                         "Operación' de alguna tabla no aparece 'OK', pulse sobre 'Reparar' y "
                         "posteriormente sobre 'Optimizar'. Si todas las tablas aparecen como 'OK', "
                         "pulse 'Salir'"),
          true, QStringLiteral("Error en Comprobar Tablas: ") });
}

void BackupMySQL::Reparar_Click()
{
    // ejecutarAccion would refuse the run too, but only after the notice below; testing here
    // spares the user a warning for a run that does not start.
    if (m_ocupado)
        return;
    common::msgBox(textoAtencion(), common::vbInformation);
    ejecutarAccion({ MantenimientoMySQL::Operacion::Reparar,
                     QStringLiteral("Base de Datos Correctamente Reparada, pulse sobre 'Salir'"), false,
                     QStringLiteral("Error en Reparar Tabla: ") });
}

void BackupMySQL::optimizar_Click()
{
    if (m_ocupado)
        return;
    // The answer is not read: the message informs, and the run follows however it is closed.
    common::msgBox(textoAtencion(), common::vbInformation);
    ejecutarAccion({ MantenimientoMySQL::Operacion::Optimizar,
                     QStringLiteral("Base de Datos Optimizada Correctamente, pulse Salir"), false,
                     QStringLiteral("Error en Optimizar Tablas: ") });
}

void BackupMySQL::CrearDirectorio(const QString &path)
{
    // mkdir() makes the last folder of the path only, so its parent must exist already.
    QDir().mkdir(path);
}

void BackupMySQL::BorrarDirectorio(const QString &path)
{
    QDir carpeta(path);
    if (!carpeta.exists())
        return;
    // Hidden and system files are asked for by name, because entryList() leaves them out otherwise
    // and rmdir() removes only an empty folder.
    const QStringList ficheros = carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (ficheros.isEmpty())
        return;
    for (const QString &f : ficheros) {
        // Files removed before a failure stay removed; the folder and the remaining files are
        // left.
        if (!carpeta.remove(f))
            return;
    }
    QDir().rmdir(path);
}

QString BackupMySQL::CargarFicheroenString(const QString &fichero)
{
    QFile f(fichero);
    // The failure comes back in the same string as the contents would, so a caller has to look for
    // the prefix. A file that does not exist gives "#Error al cargar datos#: 53".
    if (!f.open(QIODevice::ReadOnly)) {
        // 53: file not found; 75: path/file access error.
        return QStringLiteral("#Error al cargar datos#: ") + QString::number(f.exists() ? 75 : 53);
    }
    // The bytes are read in the system's 8-bit encoding, so a file with accented letters can come
    // out differently on another platform.
    return QString::fromLocal8Bit(f.readAll());
}

void BackupMySQL::reject()
{
    // Escape calls reject() without a close event, so the busy test of closeEvent has to be
    // repeated here.
    if (!m_ocupado)
        QDialog::reject();
}

void BackupMySQL::closeEvent(QCloseEvent *event)
{
    if (m_ocupado) {
        // An ignored close event leaves the window open, so m_conexion and m_mantenimiento are not
        // taken from a run that still uses them.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace data
