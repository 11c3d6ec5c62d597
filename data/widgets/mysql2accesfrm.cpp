/*
 * Shows the progress of a table copy in a window that takes its texts, bars and picture from a
 * separate state object and only reads it. The state's signals drive everything: a change leads to
 * refrescar(), which copies the values into the controls and redraws at once, and two others show
 * and hide the window. The state may be destroyed first, so it is held through a QPointer and its
 * end schedules the window's deletion.
 */
#include "data/widgets/mysql2accesfrm.h"

#include "common/paths.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "data/compactacion.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace data {

namespace {

// A transparent label with black Verdana text.
QLabel *etiqueta(QWidget *parent, const QString &nombre, double puntos, const QRect &sitio)
{
    auto *label = new QLabel(Mysql2Acces::textoInicial(), parent);
    label->setObjectName(nombre);
    label->setGeometry(sitio);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setFamilies(
        { QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") });
    font.setPointSizeF(puntos);
    label->setFont(font);
    QPalette paleta = label->palette();
    // Fixed to black so that the text does not follow the desktop's colour theme.
    paleta.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(paleta);
    return label;
}

QProgressBar *barra(QWidget *parent, const QString &nombre, const QRect &sitio)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(nombre);
    bar->setGeometry(sitio);
    bar->setTextVisible(false);
    // An empty bar until the first refresh; a range of 0 to 0 would show Qt's busy animation.
    bar->setRange(0, 1);
    bar->setValue(0);
    return bar;
}

// The bar shows the state's position within its maximum; a maximum below 1
// is an empty bar (never the busy animation) and a position past the end
// fills it.
void ponerBarra(QProgressBar *bar, const Mysql2Acces::Barra &valor)
{
    const int maximo = qMax(1, valor.maximo);
    // The range goes first because QProgressBar ignores a value outside its current range.
    // Position 12 of 10 gives 10; position 3 with maximum 0 gives range 0 to 1 and value 0.
    bar->setRange(0, maximo);
    bar->setValue(valor.maximo < 1 ? 0 : qBound(0, valor.posicion, maximo));
}

} // namespace

Mysql2AccesFRM::Mysql2AccesFRM(Mysql2Acces &estado, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_estado(&estado)
{
    setObjectName(QStringLiteral("Mysql2Acces"));
    setModal(false);
    setFixedSize(common::twipsToWholePixels(10515), common::twipsToWholePixels(4635));

    m_LabelBaseDatos
        = etiqueta(this, QStringLiteral("LabelBaseDatos"), 14.25, common::twipsRect(540, 1200, 9495, 405));
    // Replaces the left alignment that etiqueta() gives: this heading is centred across its width.
    m_LabelBaseDatos->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_labeltabla
        = etiqueta(this, QStringLiteral("labeltabla"), 8.25, common::twipsRect(570, 1815, 6630, 210));
    m_ProgresoTabla = barra(this, QStringLiteral("ProgresoTabla"), common::twipsRect(585, 2070, 9525, 405));
    m_LabelRegistro
        = etiqueta(this, QStringLiteral("LabelRegistro"), 8.25, common::twipsRect(585, 2505, 6630, 210));
    m_ProgresoRegistros
        = barra(this, QStringLiteral("ProgresoRegistros"), common::twipsRect(585, 2790, 9525, 360));
    m_LabelCampo
        = etiqueta(this, QStringLiteral("LabelCampo"), 8.25, common::twipsRect(585, 3225, 6630, 210));
    m_ProgresoCampo = barra(this, QStringLiteral("ProgresoCampo"), common::twipsRect(585, 3540, 9525, 465));

    connect(&estado, &Mysql2Acces::cambiado, this, &Mysql2AccesFRM::refrescar);
    connect(&estado, &Mysql2Acces::mostrada, this, &Mysql2AccesFRM::mostrar);
    connect(&estado, &Mysql2Acces::cerrada, this, &Mysql2AccesFRM::ocultar);

    // Signals sent before the connections above were made are lost, so the current values are
    // fetched once by hand, and a state that is already visible shows the window at once.
    refrescar();
    if (estado.visible())
        mostrar();
}

Mysql2AccesFRM::~Mysql2AccesFRM() = default;

void Mysql2AccesFRM::refrescar()
{
    // The pointer turns null when the state is destroyed, while the window lives on until its
    // deferred deletion runs.
    if (!m_estado)
        return;
    const Mysql2Acces &e = *m_estado;
    m_LabelBaseDatos->setText(e.LabelBaseDatos);
    m_labeltabla->setText(e.labeltabla);
    m_LabelRegistro->setText(e.LabelRegistro);
    m_LabelCampo->setText(e.LabelCampo);
    ponerBarra(m_ProgresoTabla, e.ProgresoTabla);
    ponerBarra(m_ProgresoRegistros, e.ProgresoRegistros);
    ponerBarra(m_ProgresoCampo, e.ProgresoCampo);
    // The picture is read again only when its path changes, which keeps file access out of the
    // frequent progress updates.
    if (e.imagenFondo != m_rutaFondo)
        cargarFondo(e.imagenFondo);
    // The copy holds the thread between its own event runs: draw now.
    if (isVisible())
        repaint();
}

void Mysql2AccesFRM::mostrar()
{
    // Done before show() so that the first painting already has the current values.
    refrescar();
    show();
    raise();
}

void Mysql2AccesFRM::ocultar()
{
    // The window is only hidden, and the next mostrada() brings the same one back.
    hide();
}

void Mysql2AccesFRM::cargarFondo(const QString &ruta)
{
    // Noted even if loading fails, so a missing picture is not searched for again at each refresh.
    m_rutaFondo = ruta;
    // Dropped first, so an empty path leaves no trace of the previous picture.
    m_fondo = QImage();
    if (!ruta.isEmpty()) {
        // Installed files are looked up without regard to case.
        const QFileInfo info(ruta);
        const QString fichero
            = info.exists() ? ruta : common::findInstalledFile(info.absolutePath(), info.fileName());
        // A missing or unreadable picture leaves the plain window.
        QImageReader lector(fichero);
        m_fondo = lector.read();
    }
    update();
}

void Mysql2AccesFRM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes each time the window reappears. Centring only on the first leaves it
    // where the user has moved it since.
    if (!m_cargado) {
        m_cargado = true;
        Form_Load();
    }
}

void Mysql2AccesFRM::Form_Load()
{
    common::DefinicionesGenerales::CentrarFormulario(this,
                                                     common::DefinicionesGenerales::propietarioVisible(this));
}

void Mysql2AccesFRM::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (!m_fondo.isNull()) {
        // A form picture: drawn at its own size from the top left corner.
        QPainter pintor(this);
        pintor.drawImage(QPoint(0, 0), m_fondo);
    }
}

Mysql2AccesFRM *attachCopyProgressWindow(Compactacion &compactacion, QWidget *parent)
{
    Mysql2Acces &estado = compactacion.ventanaCopia();
    auto *ventana = new Mysql2AccesFRM(estado, parent);
    // The window is the receiver, so Qt drops the connection if the window goes first, for example
    // with its parent. deleteLater waits for the event loop instead of deleting the window inside
    // the signal.
    QObject::connect(&estado, &QObject::destroyed, ventana, &QObject::deleteLater);
    return ventana;
}

} // namespace data
