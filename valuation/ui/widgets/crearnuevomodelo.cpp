/*
 * Gathers a model kind, a period and two dates in a fixed-size dialog and hands them over in one
 * signal. The constructor builds and connects the controls first, then sets the kind and fills the
 * period list, so the handlers are already live while the list fills. The kind lives in the public
 * tipomodelo, written by Inicializar and overwritten by ElegirPlan when a plan button is pressed
 * on the panel covering the dialog. A change of year rebuilds both dates, even while their panel
 * is hidden. Accepting emits Aceptar first and Descargado after it, once the dialog has closed.
 */
#include "valuation/ui/widgets/crearnuevomodelo.h"

#include "common/messageservice.h"
#include "common/widgets/datebox.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "valuation/ui/fechasmodelo.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace valuation {

namespace {

const QString FondoContable = QStringLiteral("\\datoslocales\\mask\\cremo\\modcon.xel");
const QString FondoSeleccion = QStringLiteral("\\datoslocales\\mask\\cremo\\selmodcon.Xel");
const QString FondoOtro = QStringLiteral("\\datoslocales\\mask\\cremo\\mod201.xel");
const QString TextoFaltaPeriodo = QStringLiteral("Debe elegir el periodo del modelo.");
const QString TextoFaltaFecha
    = QStringLiteral("Debe introducir la fecha de inicio y la fecha final del modelo.");

// The layout in twips, 15 a pixel.
constexpr int px(int twips)
{
    // Integer division drops the remainder: 5400 twips give 360 pixels, 700 give 46.
    return twips / 15;
}

QLabel *rotulo(const QString &texto, QWidget *padre, int x, int y)
{
    auto *l = new QLabel(texto, padre);
    l->setGeometry(px(x), px(y), px(2400), px(255));
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

common::DateBox *cajaFecha(const QString &nombre, QWidget *padre, int x, int y, int ancho)
{
    auto *c = new common::DateBox(padre);
    c->setObjectName(nombre);
    c->setGeometry(px(x), px(y), px(ancho), px(315));
    return c;
}

void avisar(const QString &texto)
{
    common::msgBox(texto, common::vbExclamation);
}

} // namespace

CrearNuevoModelo::CrearNuevoModelo(QSqlDatabase informes, QString carpetaInstalacion, QWidget *parent)
    : QDialog(parent)
    , m_carpeta(std::move(carpetaInstalacion))
{
    setObjectName(QStringLiteral("CrearNuevoModelo"));
    setWindowTitle(QStringLiteral("Crear Nuevo Modelo"));
    // CustomizeWindowHint switches off the default title bar hints, so the title and the close
    // button have to be asked for by name.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(5400), px(3900));

    m_fondo = new QLabel(this);
    m_fondo->setObjectName(QStringLiteral("Fondo"));
    m_fondo->setGeometry(rect());

    auto *marco = new QWidget(this);
    marco->setObjectName(QStringLiteral("Frame1"));
    marco->setGeometry(px(300), px(600), px(4800), px(2400));
    rotulo(QStringLiteral("Periodo"), marco, 0, 0);
    m_periodo = new QComboBox(marco);
    m_periodo->setObjectName(QStringLiteral("Periodo"));
    m_periodo->setGeometry(0, px(270), px(2700), px(315));
    rotulo(QStringLiteral("Año del Modelo"), marco, 3000, 0);
    m_ano = cajaFecha(QStringLiteral("Ano"), marco, 3000, 270, 1200);
    m_ano->setDisplayFormat(QStringLiteral("yyyy"));
    m_ano->setEditFormat(QStringLiteral("yyyy"));
    // Set before valueChanged is connected, so this starting year does not run FormarFechas; the
    // date boxes keep the starting date given to them below.
    m_ano->setDate(QDate(AnoNuevoModelo, 1, 1));

    m_panelFechas = new QWidget(marco);
    m_panelFechas->setObjectName(QStringLiteral("PanelFechas"));
    m_panelFechas->setGeometry(0, px(900), px(4800), px(1050));
    // Without this the yellow set in the palette would not be painted, as a plain child widget
    // does not fill its own background.
    m_panelFechas->setAutoFillBackground(true);
    QPalette amarillo = m_panelFechas->palette();
    amarillo.setColor(QPalette::Window, QColor(255, 255, 128));
    m_panelFechas->setPalette(amarillo);
    rotulo(QStringLiteral("Fecha Inicio"), m_panelFechas, 150, 150);
    rotulo(QStringLiteral("Fecha Final"), m_panelFechas, 2550, 150);
    m_fechaInicio = cajaFecha(QStringLiteral("FechaInicio"), m_panelFechas, 150, 450, 1800);
    m_fechaFinal = cajaFecha(QStringLiteral("FechaFinal"), m_panelFechas, 2550, 450, 1800);
    m_fechaInicio->setDate(fechaNuevoModelo());
    m_fechaFinal->setDate(fechaNuevoModelo());
    m_panelFechas->hide();

    m_aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_aceptar->setObjectName(QStringLiteral("Aceptar"));
    m_aceptar->setGeometry(px(3750), px(3150), px(1350), px(450));
    m_aceptar->setStyleSheet(QStringLiteral("background-color: rgb(0, 192, 192);"));

    // A child of the dialog as large as the dialog itself; the two plan buttons are its children,
    // so hiding the panel hides them too.
    m_panelSeleccion = new QLabel(this);
    m_panelSeleccion->setObjectName(QStringLiteral("PanelSeleccion"));
    m_panelSeleccion->setGeometry(rect());
    auto *pregunta = new QLabel(QStringLiteral("Seleccione el tipo de modelo contable que desea analizar:"),
                                m_panelSeleccion);
    pregunta->setGeometry(px(300), px(700), px(4800), px(600));
    pregunta->setWordWrap(true);
    const QString blanco = QStringLiteral("background-color: white;");
    auto *plan1990
        = new QPushButton(QStringLiteral("&Modelo Contable Plan General Contable de 1990"), m_panelSeleccion);
    plan1990->setObjectName(QStringLiteral("Modelo1990"));
    plan1990->setGeometry(px(300), px(1500), px(4800), px(600));
    plan1990->setStyleSheet(blanco);
    auto *plan2008
        = new QPushButton(QStringLiteral("&Nuevo Modelo Plan General Contable 2008"), m_panelSeleccion);
    plan2008->setObjectName(QStringLiteral("Modelo2008"));
    plan2008->setGeometry(px(300), px(2400), px(4800), px(600));
    plan2008->setStyleSheet(blanco);
    m_panelSeleccion->hide();

    connect(plan1990, &QPushButton::clicked, this, [this] { ElegirPlan(1); });
    connect(plan2008, &QPushButton::clicked, this, [this] { ElegirPlan(2); });
    // The row decides, not the stored `valor`: row 6, the seventh, shows the date panel and
    // another row hides it. The order of the query in CargarMonedas therefore matters.
    connect(m_periodo, &QComboBox::currentIndexChanged, this,
            [this](int posicion) { m_panelFechas->setVisible(posicion == PosicionEntreFechas); });
    connect(m_ano, &common::DateBox::valueChanged, this, [this] { FormarFechas(); });
    m_ano->installEventFilter(this);
    connect(m_aceptar, &QPushButton::clicked, this, [this] { Aceptar_Click(); });

    // tipomodelo is still 0 here, so the dialog starts with the general background and no choice
    // panel; Inicializar(1) has to be called afterwards to get the panel.
    Inicializar(tipomodelo);
    CargarMonedas(informes);
    common::DefinicionesGenerales::CentrarAlMostrar(this);
}

CrearNuevoModelo::~CrearNuevoModelo() = default;

// Only 1 counts as an accounting model. Another value, 2 included, gets the general background and
// goes straight to the period list.
void CrearNuevoModelo::Inicializar(qint32 tipo)
{
    tipomodelo = tipo;
    const bool contable = tipo == 1;
    m_fondo->setPixmap(common::imagenInstalada(m_carpeta, contable ? FondoContable : FondoOtro));
    if (contable) {
        m_panelSeleccion->setPixmap(common::imagenInstalada(m_carpeta, FondoSeleccion));
        m_panelSeleccion->show();
        m_panelSeleccion->raise();
        // The keyboard on the first choice, not on the period list under
        // the panel.
        if (auto *primero = m_panelSeleccion->findChild<QPushButton *>(QStringLiteral("Modelo1990")))
            primero->setFocus(Qt::OtherFocusReason);
    } else {
        m_panelSeleccion->hide();
        m_periodo->setFocus(Qt::OtherFocusReason);
    }
}

// Replaces the provisional 1 with the plan chosen, 1 or 2. The background is left alone, so both
// plans keep the accounting picture.
void CrearNuevoModelo::ElegirPlan(qint32 plan)
{
    tipomodelo = plan;
    m_panelSeleccion->hide();
    m_periodo->setFocus(Qt::OtherFocusReason);
}

void CrearNuevoModelo::CargarMonedas(QSqlDatabase informes)
{
    QSqlQuery q(informes);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT nombre, valor FROM tipotrimestres ORDER BY valor"))) {
        common::msgBox(QStringLiteral("Error en CargarMonedas: ") + q.lastError().text(), common::vbCritical);
        // The list stays empty, its current index is -1, and Aceptar_Click then refuses with the
        // missing period message.
        return;
    }
    while (q.next())
        m_periodo->addItem(q.value(0).toString(), q.value(1).toInt());
    if (m_periodo->count() > 0)
        m_periodo->setCurrentIndex(0);
}

void CrearNuevoModelo::FormarFechas()
{
    // An empty or unreadable year leaves both dates as they are.
    if (!m_ano->date().isValid())
        return;
    // The current dates go in with the year, and both boxes take the result. Setting them does not
    // come back here, because only the year box is connected.
    const FechasNuevoModelo fechas
        = formarFechas({ m_fechaInicio->date(), m_fechaFinal->date() }, m_ano->date().year());
    m_fechaInicio->setDate(fechas.inicio);
    m_fechaFinal->setDate(fechas.final);
}

bool CrearNuevoModelo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ano && event->type() == QEvent::FocusOut) {
        // The box reads its text first, so the dates take the year typed.
        m_ano->commitText();
        FormarFechas();
    }
    return QDialog::eventFilter(watched, event);
}

void CrearNuevoModelo::Aceptar_Click()
{
    if (m_periodo->currentIndex() < 0) {
        avisar(TextoFaltaPeriodo);
        return;
    }
    // Text still being typed is turned into a date before the null test. The test also applies
    // when the date panel is hidden, since both dates are emitted for whichever period is chosen.
    m_fechaInicio->commitText();
    m_fechaFinal->commitText();
    if (m_fechaInicio->isNull() || m_fechaFinal->isNull()) {
        avisar(TextoFaltaFecha);
        return;
    }
    // The period goes out as the `valor` kept with the entry, not as its row, so the seventh row
    // sends its own `valor` and not 6.
    Q_EMIT Aceptar(tipomodelo, m_periodo->currentData().toInt(), m_fechaInicio->date(), m_fechaFinal->date());
    accept();
}

// Both accept() and reject() end here, so Descargado also follows a cancelled dialog. The base
// call comes first: the dialog is hidden and its result set when the signal goes out.
void CrearNuevoModelo::done(int result)
{
    QDialog::done(result);
    Q_EMIT Descargado();
}

} // namespace valuation
