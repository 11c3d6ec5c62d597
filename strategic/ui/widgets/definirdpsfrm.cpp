/*
 * Lets the user edit how one line is projected: whether it is projected at all, three percentages
 * on sliders, and minimum, probable and maximum variations of price and quantity for three years.
 * The controls hold no rules: a change goes to the DefinicionDPS object, and Datos::mostrar() then
 * writes the resulting state back to the controls. A flag silences their signals during that
 * writing. Inicializar() loads the line and has to run before the dialog is of use. Both ways out,
 * the exit button and the title bar, report to the opener through Descargado, once per dialog.
 */
#include "strategic/ui/widgets/definirdpsfrm.h"

#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "data/widgets/iconosayuda.h"
#include "loans/widgets/aparienciaprestamos.h"
#include "strategic/ui/definiciondps.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <array>

namespace strategic {

using common::NumberBox;

namespace {

const QString kFormato = QStringLiteral("##,##0.00 %;-##,##0.00 %");
constexpr int kAnchoTwips = 11745;
constexpr int kAltoTwips = 7500;
constexpr int kAltoCortoTwips = 5760;
constexpr int kFrame2Top = 3450;
constexpr int kFrame2TopCorto = 2070;

// Makes one layer of the heading; the text stays empty until Inicializar() supplies it.
QLabel *titulo(QWidget *padre, int indice, const QColor &color, int left, int top)
{
    QLabel *l
        = loans::etiqueta(padre, QStringLiteral("Epigrafe(%1)").arg(indice), QString(), left, top, 9600, 390);
    l->setFont(loans::fuenteVerdana(12));
    l->setWordWrap(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// Ticks divide the range into twenty parts: a maximum of 100 gives one every 5, and 200 one every
// 10. A maximum under 20 would give interval 0, which leaves the spacing to Qt.
QSlider *deslizador(QWidget *padre, const QString &nombre, int maximo, int top)
{
    auto *s = new QSlider(Qt::Horizontal, padre);
    s->setObjectName(nombre);
    s->setRange(0, maximo);
    s->setSingleStep(1);
    s->setPageStep(5);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(maximo / 20);
    loans::colocar(s, 600, top, 10800, 360);
    return s;
}

} // namespace

struct DefinirDPS_FRM::Datos
{
    // The reports database and the message service are taken from the program's current state at
    // this moment, so both have to be set up before the dialog is constructed.
    Datos(data::OConexionBasedatos &empresa)
        : definicion(empresa, common::ProgramContext::current().baseDatosInformes, *common::messages())
    { }

    // The boxes of one kind (price or quantity) of one year: min, probable, max.
    using Cajas = std::array<NumberBox *, 3>;

    DefinicionDPS definicion;
    // The state handed to Inicializar(), kept unchanged so that closing without saving can give it
    // back to the opener.
    qint16 modificadoRecibido = 0;
    // True while mostrar() fills the controls; the change handlers return at once when they see
    // it.
    bool cargando = false;
    // Set once Descargado has been or is about to be emitted, so that closeEvent() does not emit
    // it a second time.
    bool descargado = false;
    std::array<QLabel *, 3> epigrafe {};
    QCheckBox *proyectar = nullptr;
    QCheckBox *check1 = nullptr;
    QPushButton *salir = nullptr;
    QWidget *tapar = nullptr;
    QSlider *ponderacion = nullptr;
    QSlider *variabilidad = nullptr;
    QSlider *elasticidad = nullptr;
    QLabel *label1 = nullptr;
    QLabel *label2 = nullptr;
    QLabel *label3 = nullptr;
    QLabel *label7 = nullptr;
    QGroupBox *frame2 = nullptr;
    QGroupBox *frame5 = nullptr;
    // Indexed by year first (0 is n+1), then by minimum, probable, maximum. The constructor fills
    // every place, so no null pointer remains for the loops and focus searches that follow.
    std::array<Cajas, 3> precio {};
    std::array<Cajas, 3> cantidad {};
    data::IconosAyuda *ayuda = nullptr;

    // An empty box becomes an absent value, not a zero: boxes reading blank, 2 and 5 give {
    // nullopt, 2, 5 }, while a typed 0 stays a real 0.
    static DefinicionDPS::Rango leer(const Cajas &c)
    {
        const auto valor = [](const NumberBox *b) -> std::optional<double> {
            return b->isNull() ? std::nullopt : std::optional<double>(b->valueOr(0.0));
        };
        return { valor(c[0]), valor(c[1]), valor(c[2]) };
    }

    // The reverse of leer(): an absent value empties its box. Writing can make a box emit
    // valueChanged, so the caller has to hold the loading flag.
    static void escribir(const Cajas &c, const DefinicionDPS::Rango &r)
    {
        const std::array<std::optional<double>, 3> v { r.minimo, r.probable, r.maximo };
        for (int j = 0; j < 3; ++j) {
            if (v[j])
                c[j]->setValue(*v[j]);
            else
                c[j]->clearValue();
        }
    }

    // Every control as the rules left the definition.
    void mostrar()
    {
        // Qt emits toggled and valueChanged from inside the setters below. Without this flag a
        // half-filled set of controls would be sent back to the definition, and the slider
        // handlers would call this method again.
        cargando = true;
        proyectar->setChecked(definicion.proyectar());
        tapar->setVisible(!definicion.proyectar());
        if (tapar->isVisible())
            tapar->raise();
        ponderacion->setValue(definicion.ponderacion());
        variabilidad->setValue(definicion.variabilidad());
        elasticidad->setValue(definicion.elasticidad());
        label3->setText(definicion.textoPonderacion());
        label1->setText(definicion.textoVariabilidad());
        label2->setText(definicion.textoElasticidad());
        elasticidad->setEnabled(definicion.elasticidadHabilitada());
        // Hiding the quantities uncovers label7, the explanatory text lying beneath them in the
        // same frame.
        frame5->setVisible(definicion.cantidadesVisibles());
        check1->setVisible(definicion.grupoDisponible());
        for (int i = 0; i < 3; ++i) {
            escribir(precio[i], definicion.precio(i));
            escribir(cantidad[i], definicion.cantidad(i));
        }
        cargando = false;
    }
};

DefinirDPS_FRM::DefinirDPS_FRM(data::OConexionBasedatos &empresa, QWidget *propietario)
    : QWidget(propietario,
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , d(std::make_unique<Datos>(empresa))
{
    setObjectName(QStringLiteral("DefinirDPS_FRM"));
    // Closing destroys the dialog, so it has to be created with new, and the opener must not use
    // its pointer after the close. What it needs to know travels in Descargado, emitted
    // beforehand.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Datos para las Proyecciones"));
    setFixedSize(common::twipsToWholePixels(kAnchoTwips), common::twipsToWholePixels(kAltoTwips));
    setFont(loans::fuenteVerdana(8.25));
    d->ayuda = new data::IconosAyuda(this);

    // The heading is the same text three times, each layer 15 twips (one pixel at 96 dpi) up and
    // left of the one before. Creation order is stacking order: grey lies at the bottom, black in
    // the middle and white on top, which gives a relief effect.
    d->epigrafe[2] = titulo(this, 2, QColor(128, 128, 128), 270, 150);
    d->epigrafe[1] = titulo(this, 1, QColor(0, 0, 0), 255, 135);
    d->epigrafe[0] = titulo(this, 0, QColor(255, 255, 255), 240, 120);

    d->proyectar = new QCheckBox(QStringLiteral("&Partida Proyectable"), this);
    d->proyectar->setObjectName(QStringLiteral("proyectar"));
    d->proyectar->setChecked(true);
    loans::colocar(d->proyectar, 600, 645, 3000, 300);
    d->ayuda->crear(this, 240, 675); // 0: projectable
    // Shown by mostrar() only when the definition has a group available. Saving tests that
    // condition as well as the tick, so a tick left on a hidden box copies nothing.
    d->check1 = new QCheckBox(QStringLiteral("&Copiar valores a todo el grupo"), this);
    d->check1->setObjectName(QStringLiteral("Check1"));
    loans::colocar(d->check1, 4200, 645, 4200, 300);
    d->check1->hide();
    d->salir = loans::boton(this, QStringLiteral("Command1"), QStringLiteral("&Salir"), 10215, 585, 1290, 435);

    d->label3 = loans::etiqueta(this, QStringLiteral("Label3"),
                                QStringLiteral("Peso del segundo año para la realización de la proyección: "),
                                600, 1140, 10800, 240);
    d->ponderacion = deslizador(this, QStringLiteral("Porcentaje_ponderacion"), 100, 1380);
    d->ayuda->crear(this, 240, 1140); // 1: weight
    d->label1
        = loans::etiqueta(this, QStringLiteral("Label1"),
                          QStringLiteral("Porcentaje de Variabilidad de la Partida con respecto al Importe "
                                         "Neto de la Cifra de Negocio: "),
                          600, 2100, 10800, 240);
    d->variabilidad = deslizador(this, QStringLiteral("Porcentaje_Variabilidad_respecto_INCN"), 100, 2340);
    d->ayuda->crear(this, 240, 2100); // 2: variability
    d->label2 = loans::etiqueta(this, QStringLiteral("Label2"),
                                QStringLiteral("Porcentaje de Elasticidad de la parte Variable:"), 600, 2760,
                                10800, 240);
    d->elasticidad = deslizador(this, QStringLiteral("Porcentaje_elasticidad"), 200, 3000);
    d->ayuda->crear(this, 240, 2760); // 3: elasticity

    d->frame2
        = loans::marco(this, QStringLiteral("Frame2"),
                       QStringLiteral("Evolución Prevista de la partida para el análisis de sensibilidad"),
                       QColor(255, 255, 255), 120, kFrame2Top, 11505, 3570);
    // Occupies the area that frame5 covers, and is created before it, so it can be read only while
    // the quantities are hidden.
    d->label7
        = loans::etiqueta(d->frame2, QStringLiteral("Label7"),
                          QStringLiteral("Partida 100 % variable: solo se puede modificar la variación del "
                                         "precio, ya que la cantidad viene marcada al 100 % por la "
                                         "variación del Importe Neto de la Cifra de Negocio."),
                          240, 450, 11000, 1200);
    d->frame5
        = loans::marco(d->frame2, QStringLiteral("Frame5"), QStringLiteral("        % Variación Cantidades"),
                       QColor(255, 255, 255), 120, 270, 11265, 1590);
    d->ayuda->crear(d->frame5, 90, 0); // 4: quantities
    QGroupBox *frame3
        = loans::marco(d->frame2, QStringLiteral("Frame3"), QStringLiteral("       % Variación Precios"),
                       QColor(255, 255, 255), 120, 1890, 11265, 1590);
    d->ayuda->crear(frame3, 90, 0); // 5: prices

    const std::array<QString, 3> rotulos { QStringLiteral("Mínimo"), QStringLiteral("Probable"),
                                           QStringLiteral("Máximo") };
    // Quantities come first, which puts them ahead of the prices in the default tab order and
    // gives them Frame4(0) to Frame4(2); prices take 3 to 5. The label index is 3 * i + j, so the
    // probable value of the third year (i = 2, j = 1) is number 7.
    for (bool esCantidad : { true, false }) {
        QGroupBox *marcoTipo = esCantidad ? d->frame5 : frame3;
        for (int i = 0; i < 3; ++i) {
            QGroupBox *ano = loans::marco(marcoTipo, QStringLiteral("Frame4(%1)").arg(esCantidad ? i : i + 3),
                                          QStringLiteral("Año n+%1").arg(i + 1), QColor(245, 245, 245),
                                          120 + 3705 * i, 270, 3600, 1230);
            // A reference into Datos, so that storing each box below fills the real array and not
            // a copy.
            Datos::Cajas &cajas = (esCantidad ? d->cantidad : d->precio)[i];
            const std::array<QString, 3> nombres = esCantidad
                ? std::array<QString, 3> { QStringLiteral("MinCantidad"), QStringLiteral("ProbableCantidad"),
                                           QStringLiteral("MaxCantidad") }
                : std::array<QString, 3> { QStringLiteral("MinPrecio"), QStringLiteral("ProbablePrecio"),
                                           QStringLiteral("MaxPrecio") };
            for (int j = 0; j < 3; ++j) {
                loans::etiqueta(ano, QStringLiteral("Label%1(%2)").arg(esCantidad ? 4 : 5).arg(3 * i + j),
                                rotulos[j], 120 + 1140 * j, 300, 1080, 240);
                NumberBox *caja = loans::cajaNumero(ano, QStringLiteral("%1(%2)").arg(nombres[j]).arg(i),
                                                    kFormato, QString(), 120 + 1140 * j, 570, 1080, 315);
                caja->setRange(-99999, 99999);
                // The filter sees key releases and focus losses before the box does; eventFilter()
                // relies on this to put a year's values in order.
                caja->installEventFilter(this);
                cajas[j] = caja;
            }
        }
    }

    // Everything below the check-box row, while the line is not projected.
    d->tapar = new QWidget(this);
    d->tapar->setObjectName(QStringLiteral("tapar"));
    d->tapar->setAutoFillBackground(true);
    // Starts at 1080 twips, below the check boxes (which end at 945) and the exit button (which
    // ends at 1020). These stay within reach, so the line can be switched back to projected.
    loans::colocar(d->tapar, 0, 1080, kAnchoTwips, kAltoTwips - 1080);
    d->tapar->hide();

    // The whole dialog is shown again, not just the cover, because the definition also decides the
    // texts and which controls are enabled or visible.
    connect(d->proyectar, &QCheckBox::toggled, this, [this](bool marcado) {
        if (d->cargando)
            return;
        d->definicion.setProyectar(marcado);
        d->mostrar();
        // Projecting the line or not changes the projected figures too.
        Q_EMIT Modificado();
    });
    // The three sliders share this handler and differ only in the member function called. Sliders
    // track by default, so dragging runs it at each new position, and mostrar() puts the handle
    // where the definition says it belongs.
    const auto moverCon = [this](QSlider *s, void (DefinicionDPS::*mover)(int)) {
        connect(s, &QSlider::valueChanged, this, [this, mover](int valor) {
            if (d->cargando)
                return;
            (d->definicion.*mover)(valor);
            d->mostrar();
            Q_EMIT Modificado();
        });
    };
    moverCon(d->ponderacion, &DefinicionDPS::moverPonderacion);
    moverCon(d->variabilidad, &DefinicionDPS::moverVariabilidad);
    moverCon(d->elasticidad, &DefinicionDPS::moverElasticidad);
    for (int i = 0; i < 3; ++i) {
        for (bool esCantidad : { false, true }) {
            for (NumberBox *caja : (esCantidad ? d->cantidad : d->precio)[i]) {
                connect(caja, &QLineEdit::returnPressed, caja, &NumberBox::commitText);
                // Any change sends all three values of the year, since the definition takes them
                // as one range. Nothing is ordered or shown again here: a minimum of 5 typed over
                // a probable value of 3 is passed on as it is, and the ordering waits until the
                // year is left.
                connect(caja, &NumberBox::valueChanged, this, [this, i, esCantidad] {
                    if (d->cargando)
                        return;
                    if (esCantidad)
                        d->definicion.setCantidad(i, Datos::leer(d->cantidad[i]));
                    else
                        d->definicion.setPrecio(i, Datos::leer(d->precio[i]));
                });
            }
        }
    }
    // The steps depend on their order: commit every box, order the ranges, show the result, save,
    // report and close. Pressing the button by its mnemonic can leave the focus in a box, so its
    // text may not have been committed yet.
    connect(d->salir, &QPushButton::clicked, this, [this] {
        // A box still holding a text it refused (not a number, out of range)
        // keeps the dialog open: nothing is stored over what the user typed.
        // The box being typed in says why here; a box already left has said
        // so on leaving.
        for (int i = 0; i < 3; ++i) {
            for (const Datos::Cajas *cajas : { &d->precio[i], &d->cantidad[i] }) {
                for (NumberBox *caja : *cajas) {
                    if (caja->commitText())
                        continue;
                    if (QApplication::focusWidget() == caja) {
                        common::msgBox(caja->rejection(), common::vbExclamation);
                        caja->setFocus(Qt::OtherFocusReason);
                        caja->selectAll();
                    }
                    return;
                }
            }
        }
        // A range ordered on the way out says so before the dialog closes.
        QStringList avisos;
        // Each call orders one range and returns its notice. The list therefore gets six entries,
        // and the empty ones have to be removed before isEmpty() can tell whether there is
        // anything to say.
        for (int i = 0; i < 3; ++i) {
            avisos << d->definicion.AjustarPrecios(i) << d->definicion.AjustarCantidades(i);
        }
        avisos.removeAll(QString());
        // Done before the message so that the user reads it with the ordered figures already in
        // the boxes.
        d->mostrar();
        if (!avisos.isEmpty())
            common::msgBox(avisos.join(u'\n'), common::vbExclamation);
        // Not stored: the cause has been shown and the dialog stays with what
        // was typed (its title-bar box leaves without saving).
        if (!d->definicion.GuardarDPS(d->definicion.grupoDisponible() && d->check1->isChecked()))
            return;
        // Set before close(), which calls closeEvent(): otherwise the opener would get a second
        // Descargado carrying the old state after the one that reports the save.
        d->descargado = true;
        Q_EMIT Descargado(d->definicion.Modificado());
        close();
    });

    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    loans::ponerFondo(this, QStringLiteral("\\datoslocales\\mask\\dps\\fondo.xel"));
}

DefinirDPS_FRM::~DefinirDPS_FRM() = default;

// Prepares the dialog for one line: layout first, then the heading, then the definition, and
// mostrar() last because it reads what the definition has just loaded.
void DefinirDPS_FRM::Inicializar(qint64 idano1, const QString &campo1, const QString &Epigrafe1,
                                 qint16 modificado1, qint16 TipoDPS)
{
    d->modificadoRecibido = modificado1;
    // The frame moves up from 3450 to 2070 twips and, being 3570 high, ends at 5640, inside the
    // reduced height of 5760. The rows it covers start at 2100 and end at 3360.
    if (TipoDPS == 2) {
        // The price and quantity frame covers the variability and elasticity rows.
        d->frame2->move(d->frame2->x(), common::twipsToWholePixels(kFrame2TopCorto));
        setFixedSize(common::twipsToWholePixels(kAnchoTwips), common::twipsToWholePixels(kAltoCortoTwips));
        d->frame2->raise();
        // Centred again because the constructor did it with the full height.
        common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    }
    for (QLabel *l : d->epigrafe)
        l->setText(Epigrafe1);
    // The copy to the group has to be asked for anew for each line loaded.
    d->check1->setChecked(false);
    d->definicion.Inicializar(idano1, campo1, modificado1, TipoDPS);
    d->mostrar();
}

// Watches the number boxes without consuming anything: each path ends in the base filter, which
// returns false, so the box still handles the event itself.
bool DefinirDPS_FRM::eventFilter(QObject *watched, QEvent *event)
{
    auto *caja = qobject_cast<NumberBox *>(watched);
    if (caja && event->type() == QEvent::KeyRelease) {
        // Sent for any key released in a box, without comparing values; the valueChanged handler
        // of the boxes does not emit it.
        Q_EMIT Modificado();
    } else if (caja && event->type() == QEvent::FocusOut) {
        // The box's own commit first, then the year's order once its three
        // boxes are left: typed left to right, minimum, most probable and
        // maximum stay as typed while the maximum is still to come. The
        // focus has already moved when the box hears of it. A refused text
        // stays as typed and orders nothing: the box says why and takes the
        // focus back.
        if (!caja->commitText())
            return QWidget::eventFilter(watched, event);
        const Qt::FocusReason razon = static_cast<QFocusEvent *>(event)->reason();
        // The focus is expected back after a change of window or a popup menu, so the year is not
        // yet left, although its text has been committed. This also keeps a message box that takes
        // the focus from starting another ordering.
        if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason)
            return QWidget::eventFilter(watched, event);
        // Can be null when no widget of the program has the focus; null is in no row, so the year
        // counts as left.
        QWidget *siguiente = QApplication::focusWidget();
        const auto en = [](const auto &fila, const QWidget *w) {
            return std::find(fila.begin(), fila.end(), w) != fila.end();
        };
        // Price and quantity rows are separate. Going from the minimum to the probable price of
        // year n+1 orders nothing; going on to that year's quantities, or to another year, orders
        // its prices. A box belongs to a single row, so at most one range is ordered per event.
        for (int i = 0; i < 3; ++i) {
            QString aviso;
            if (en(d->precio[i], caja) && !en(d->precio[i], siguiente)) {
                aviso = d->definicion.AjustarPrecios(i);
                d->mostrar();
            } else if (en(d->cantidad[i], caja) && !en(d->cantidad[i], siguiente)) {
                aviso = d->definicion.AjustarCantidades(i);
                d->mostrar();
            }
            // Said where it was typed: the figures typed and those taken.
            if (!aviso.isEmpty())
                common::msgBox(aviso, common::vbExclamation);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DefinirDPS_FRM::closeEvent(QCloseEvent *event)
{
    // The title-bar box saves nothing: the opener keeps the line's state.
    if (!d->descargado) {
        // Set before emitting, so that a close requested by a receiver of the signal does not
        // report again.
        d->descargado = true;
        Q_EMIT Descargado(d->modificadoRecibido);
    }
    QWidget::closeEvent(event);
}

} // namespace strategic
