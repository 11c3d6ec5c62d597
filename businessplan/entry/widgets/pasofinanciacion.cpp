/*
 * Runs the wizard page for the funding sources: the own and outside shares, the supplier and bank
 * principals, and the panel that edits either loan. A share changed by the user is limited,
 * written to the plan row and followed by the signal financiacionPedida; the resulting figures
 * return through the entry's totalesCalculados. Saving a loan starts a timed wait until its
 * instalment can be read from the loan rows, and then funding is requested again. The constructor
 * connects the change handlers, so enlazar must come after it. The flags ajustando and saliendo
 * keep these paths from triggering each other.
 */
#include "businessplan/entry/widgets/pasofinanciacion.h"

#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/estructurafinanciera.h"
#include "businessplan/entry/formatosplan.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "common/messageservice.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/widgets/numberbox.h"
#include "data/recordset.h"
#include "data/widgets/fieldbinding.h"
#include "loans/cprestamos.h"
#include "loans/esperacuotaprestamo.h"
#include "loans/widgets/financieroanadirprestamofrm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace businessplan {

namespace {

using common::twipsRect;

// These names serve both the bindings made in enlazar and the comparison in desdeLaFila. If the
// two differed, values loaded from the row would be taken for the user's.
const QString ColumnaFondosPropios = QStringLiteral("min_de_grado_autonomia_exigido");
const QString ColumnaFinanciada = QStringLiteral("activo_no_corriente_financiada");

// The caption of the supplier share, which the refusal quotes.
const QString TextoFinanciada = QStringLiteral(
    "% de inversión de Activo no Corriente Financiada por proveedores de inmovilizado (Máximo 100%)");

// A clock on a repeating QTimer: after iniciar the callback runs at each interval until parar. The
// page's loan wait uses it by default, and setReloj can replace it.
class RelojTemporizador final : public RelojEspera
{
public:
    explicit RelojTemporizador(QObject *padre)
        : m_temporizador(new QTimer(padre))
    {
        m_temporizador->setObjectName(QStringLiteral("esperaPrestamo"));
        QObject::connect(m_temporizador, &QTimer::timeout, m_temporizador, [this] {
            if (m_tic)
                m_tic();
        });
    }
    // The timer is also a child of the QObject given to the constructor. If that parent deleted it
    // first, the QPointer is null and this delete does nothing.
    ~RelojTemporizador() override { delete m_temporizador.data(); }
    void iniciar(int ms, std::function<void()> tic) override
    {
        // This replaces the stored callback, so it must not run from inside that callback, whose
        // closure would be destroyed while executing. intentarCuota keeps to this by calling
        // iniciar only when the clock is stopped.
        m_tic = std::move(tic);
        m_temporizador->start(ms);
    }
    void parar() override
    {
        if (m_temporizador)
            m_temporizador->stop();
    }
    bool activo() const override { return m_temporizador && m_temporizador->isActive(); }

private:
    QPointer<QTimer> m_temporizador;
    std::function<void()> m_tic;
};

} // namespace

RelojEspera::~RelojEspera() = default;

// The page's state. The widgets belong to the page through Qt parenting; the entry and the message
// service are only referenced and must outlive it.
struct PasoFinanciacion::Datos
{
    Datos(EntradaPlan &e, common::MessageService &m)
        : entrada(e)
        , mensajes(m)
    { }

    EntradaPlan &entrada;
    common::MessageService &mensajes;
    QLabel *fondo = nullptr;
    common::NumberBox *propios = nullptr;
    common::NumberBox *ajenos = nullptr;
    common::NumberBox *total = nullptr;
    QLabel *etiquetaFinanciada = nullptr;
    common::NumberBox *financiada = nullptr;
    common::NumberBox *principalProveedores = nullptr;
    common::NumberBox *principalBancos = nullptr;
    QPushButton *prestamosProveedores = nullptr;
    QPushButton *prestamosBancarios = nullptr;
    // The recordset the two bindings were made for, kept only so that enlazar can tell whether
    // they need rebuilding.
    data::Recordset *enlazado = nullptr;
    data::FieldBinding *enlacePropios = nullptr;
    data::FieldBinding *enlaceFinanciada = nullptr;
    bool ajustando = false; // the page sets a share itself
    bool saliendo = false; // the own-funds box is being left
    QPointer<loans::FinancieroAnadirPrestamoFRM> panel; // añadirPrestamo
    QPointer<QWidget> focoAntesDelPanel; // where the keyboard was in this window
    loans::EsperaCuotaPrestamo espera;
    std::unique_ptr<RelojEspera> reloj;

    // The box shows the value of the plan row: the binding put it there.
    // Our handlers are connected before the bindings, so on a user's change
    // the row still holds the value before it.
    bool desdeLaFila(const common::NumberBox *caja, const QString &columna) const
    {
        data::Recordset &datos = entrada.datos();
        // With no row or column to compare with, the change counts as the row's own, so the
        // handlers neither write back nor request funding.
        if (!datos.isOpen() || !datos.hasCurrentRow() || !datos.hasField(columna))
            return true;
        // Example: the row holds 30 and the binding puts 30 in the box, so they match and this is
        // a load. If the user then types 40, the row still holds 30 and the change is the user's.
        return mismoValor(caja->value(), datos.value(columna));
    }
    // Sets a box without its change handler reacting: valueChanged arrives while ajustando is true
    // and the handler returns at once. The caller must therefore write the row itself afterwards.
    void poner(common::NumberBox *caja, double valor)
    {
        ajustando = true;
        caja->setValue(valor);
        ajustando = false;
    }
    // Both callers turn false into a VbError: abrirPrestamo catches its own, while the lookup
    // given to the wait lets it out to EsperaCuotaPrestamo.
    bool cargarPrestamos()
    {
        return CargarPrestamos(entrada.prestamosHipotecarios(), entrada.entradas().programa,
                               entrada.idempresa(), entrada.idano(), mensajes);
    }
};

PasoFinanciacion::PasoFinanciacion(EntradaPlan &entrada, common::MessageService &mensajes, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Datos>(entrada, mensajes))
{
    setObjectName(QStringLiteral("TabControlPage4"));
    d->fondo = new QLabel(this);
    d->fondo->setObjectName(QStringLiteral("fondoPaso4"));
    d->fondo->setScaledContents(true);
    // The picture covers the whole page, so mouse events have to pass through it.
    d->fondo->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QString porcentaje = QString::fromUtf16(FormatoPorcentaje);
    const auto etiqueta = [this](const QString &texto, int top, int height = 300) {
        auto *e = new QLabel(texto, this);
        e->setGeometry(twipsRect(600, top, 5400, height));
        // Only the tall caption, 600 twips high, wraps; the labels of the default 300 stay on one
        // line.
        e->setWordWrap(height > 400);
        return e;
    };
    const auto caja = [this](const QString &nombre, int top, int width, const QString &formato) {
        auto *c = new common::NumberBox(this);
        c->setObjectName(nombre);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The two principals pass an empty format and keep the box's default until
        // InicializarCasillas copies the money format into them.
        if (!formato.isEmpty()) {
            c->setDisplayFormat(formato);
            c->setEditFormat(formato);
        }
        c->setGeometry(twipsRect(6150, top, width, 345));
        return c;
    };
    const auto boton = [this](const QString &nombre, const QString &texto, int top) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        // The offset centres the button on the box of the same row. For top 3150 the box spans
        // 3150 to 3495 and the button 3105 to 3540, both centred at 3322.5.
        b->setGeometry(twipsRect(8850, top - 45, 4200, 435));
        return b;
    };

    // The sources of funds, in percent of the applications.
    etiqueta(QStringLiteral("% Fondos Propios"), 630);
    d->propios = caja(QStringLiteral("Porcentaje_fondos_propios"), 600, 1500, porcentaje);
    // Above 100 is taken and brought back to 100.
    d->propios->setRange(0, 999.99);
    d->propios->setFieldName(QStringLiteral("El porcentaje de fondos propios"));
    etiqueta(QStringLiteral("% Fondos Ajenos"), 1080);
    d->ajenos = caja(QStringLiteral("porcentajes_fondos_ajenos"), 1050, 1500, porcentaje);
    d->ajenos->setReadOnly(true);
    auto *total = etiqueta(QStringLiteral("Total Fuente de Financiación"), 1530);
    QFont negrita = total->font();
    negrita.setBold(true);
    total->setFont(negrita);
    d->total = caja(QStringLiteral("c51(21)"), 1500, 1500, porcentaje);
    d->total->setReadOnly(true);
    // A constant: the shares are percentages of one whole, and no handler here recalculates this
    // box.
    d->total->setValue(100.0);

    // The supplier credit.
    d->etiquetaFinanciada = etiqueta(TextoFinanciada, 2250, 600);
    d->etiquetaFinanciada->setObjectName(QStringLiteral("etiquetaFinanciada"));
    d->financiada = caja(QStringLiteral("activo_no_corriente_financiada"), 2370, 1500, porcentaje);
    // The range is wider than the 100 % in the caption so that a larger entry reaches
    // financiadaCambiada, which limits it.
    d->financiada->setRange(0, 999.99);
    d->financiada->setFieldName(QStringLiteral("El porcentaje financiado por los proveedores"));
    etiqueta(QStringLiteral("Importe Financiado"), 3180);
    d->principalProveedores = caja(QStringLiteral("PrincipalProveedores"), 3150, 2400, QString());
    d->prestamosProveedores = boton(QStringLiteral("PrestamosProveedores"),
                                    QStringLiteral("Condiciones Préstamos de &Proveedores"), 3150);

    // The bank loan.
    etiqueta(QStringLiteral("Importe Financiado"), 4080);
    d->principalBancos = caja(QStringLiteral("PrincipalBancos"), 4050, 2400, QString());
    d->prestamosBancarios = boton(QStringLiteral("PrestamosBancarios"),
                                  QStringLiteral("Condiciones Préstamos &Bancarios"), 4050);
    for (common::NumberBox *c : { d->principalProveedores, d->principalBancos }) {
        c->setReadOnly(true);
        c->setFixedSeparators(true);
    }

    auto *nota
        = new QLabel(QStringLiteral("En caso de necesitar financiación extra para el negocio, Merovane "
                                    "calcula automáticamente el importe necesario del préstamo que se "
                                    "deberá pedir al banco"),
                     this);
    nota->setObjectName(QStringLiteral("nota"));
    nota->setWordWrap(true);
    nota->setGeometry(twipsRect(600, 4950, 12450, 600));

    // Before the bindings (enlazar): desdeLaFila relies on it.
    connect(d->propios, &common::NumberBox::valueChanged, this, [this] { fondosPropiosCambiados(); });
    connect(d->financiada, &common::NumberBox::valueChanged, this, [this] { financiadaCambiada(); });
    // The filter supplies what valueChanged cannot: the moments when the keyboard enters and
    // leaves the own-funds box.
    d->propios->installEventFilter(this);
    connect(d->prestamosBancarios, &QPushButton::clicked, this, [this] { PrestamosBancarios_Click(); });
    connect(d->prestamosProveedores, &QPushButton::clicked, this, [this] { PrestamosProveedores_Click(); });
    connect(&d->entrada, &EntradaPlan::totalesCalculados, this,
            [this](const ResultadoFinanciacion &r) { mostrarFinanciacion(r); });
    d->reloj = std::make_unique<RelojTemporizador>(this);
}

PasoFinanciacion::~PasoFinanciacion()
{
    // The wait holds a lookup that captures this page, so it is cancelled before anything else
    // goes.
    d->espera.cancelar();
    if (loans::FinancieroAnadirPrestamoFRM *panel = d->panel.data()) {
        // The page's members are destroyed before QObject would cut the connections, so a late
        // signal from the panel must be cut off here. The panel has no parent and would otherwise
        // stay behind.
        panel->disconnect(this);
        panel->deleteLater();
    }
}

common::NumberBox *PasoFinanciacion::Porcentaje_fondos_propios() const
{
    return d->propios;
}
common::NumberBox *PasoFinanciacion::porcentajes_fondos_ajenos() const
{
    return d->ajenos;
}
common::NumberBox *PasoFinanciacion::c51() const
{
    return d->total;
}
common::NumberBox *PasoFinanciacion::activo_no_corriente_financiada() const
{
    return d->financiada;
}
QLabel *PasoFinanciacion::etiquetaFinanciada() const
{
    return d->etiquetaFinanciada;
}
common::NumberBox *PasoFinanciacion::PrincipalProveedores() const
{
    return d->principalProveedores;
}
common::NumberBox *PasoFinanciacion::PrincipalBancos() const
{
    return d->principalBancos;
}
QPushButton *PasoFinanciacion::PrestamosProveedores() const
{
    return d->prestamosProveedores;
}
QPushButton *PasoFinanciacion::PrestamosBancarios() const
{
    return d->prestamosBancarios;
}
QWidget *PasoFinanciacion::fondo() const
{
    return d->fondo;
}
// Null while no panel is open.
loans::FinancieroAnadirPrestamoFRM *PasoFinanciacion::anadirPrestamo() const
{
    return d->panel.data();
}

// Binds the two editable shares to the plan row. Repeated calls with the same Recordset object do
// nothing, as it is compared by address; a different object gets fresh bindings once the old ones
// are deleted.
void PasoFinanciacion::enlazar()
{
    data::Recordset &datos = d->entrada.datos();
    if (d->enlazado == &datos)
        return;
    delete d->enlacePropios;
    delete d->enlaceFinanciada;
    d->enlazado = &datos;
    d->enlacePropios = new data::FieldBinding(d->propios, &datos, ColumnaFondosPropios, this);
    d->enlaceFinanciada = new data::FieldBinding(d->financiada, &datos, ColumnaFinanciada, this);
}

// Copies the money format of `modelo` to the two principals; the percentage boxes keep theirs.
// Each copy has its own intentar, so that one failing does not take the others with it.
void PasoFinanciacion::InicializarCasillas(const common::NumberBox &modelo)
{
    for (common::NumberBox *c : { d->principalBancos, d->principalProveedores }) {
        intentar([&] { c->setDisplayFormat(modelo.displayFormat()); });
        intentar([&] { c->setEditFormat(modelo.editFormat()); });
        intentar([&] { c->setFixedSeparators(modelo.fixedSeparators()); });
    }
}

// Takes ownership of the new clock, which must not be null because the loan handlers use it
// unchecked. A wait already under way gets no ticks from it until intentarCuota runs again.
void PasoFinanciacion::setReloj(std::unique_ptr<RelojEspera> reloj)
{
    if (d->reloj)
        d->reloj->parar();
    d->reloj = std::move(reloj);
}

RelojEspera &PasoFinanciacion::reloj() const
{
    return *d->reloj;
}

// --- the shares ---------------------------------------------------------------------

void PasoFinanciacion::fondosPropiosCambiados()
{
    if (d->ajustando)
        return;
    // Must be decided before any writeBack: once the row holds the new value, a user's change
    // looks just like a load.
    const bool delUsuario = !d->desdeLaFila(d->propios, ColumnaFondosPropios);
    const RepartoFondos reparto = repartoFondos(d->propios->valueOr(0.0));
    if (delUsuario && reparto.propios != d->propios->valueOr(0.0))
        d->poner(d->propios, reparto.propios);
    // The outside share follows loads from the row too, so this comes before the return for
    // changes that are not the user's.
    d->ajenos->setValue(reparto.ajenos);
    if (!delUsuario)
        return;
    // The funding reads the share from the row.
    if (d->enlacePropios)
        d->enlacePropios->writeBack();
    // While the box is being left, salirFondosPropios sends the request itself at the end, so
    // typing and correcting a value cause one run instead of several.
    if (!d->saliendo)
        Q_EMIT financiacionPedida();
}

void PasoFinanciacion::salirFondosPropios()
{
    // The message below can move the focus and the correction changes the box; a second leaving
    // during either is ignored.
    if (d->saliendo)
        return;
    // A run disabling the page takes the focus away and gives it back when
    // it ends: that is no leaving.
    if (RunGuard::held())
        return;
    d->saliendo = true;
    // The text typed is taken first, without a run of its own.
    d->propios->commitText();
    // A result means that the share is not accepted, and it carries the value to use instead.
    if (const std::optional<double> minimo = minimoFondosPropios(d->propios->valueOr(0.0))) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Information;
        aviso.text = MensajeMinimoFondosPropios();
        d->mensajes.message(aviso);
        // Set directly and not through `poner`: fondosPropiosCambiados has to react here, since it
        // updates the outside share and writes the row.
        d->propios->setValue(*minimo);
    }
    d->saliendo = false;
    // Sent on each completed leaving, even when the value did not change.
    Q_EMIT financiacionPedida();
}

void PasoFinanciacion::financiadaCambiada()
{
    // Unlike the own share, this one has no second box to keep in step, so a load from the row
    // needs no work at all.
    if (d->ajustando || d->desdeLaFila(d->financiada, ColumnaFinanciada))
        return;
    const double limitada = limitarFinanciadoProveedores(d->financiada->valueOr(0.0));
    if (limitada != d->financiada->valueOr(0.0))
        d->poner(d->financiada, limitada);
    // `poner` silenced the handler, so the limited value reaches the row through this call, ahead
    // of the funding request.
    if (d->enlaceFinanciada)
        d->enlaceFinanciada->writeBack();
    Q_EMIT financiacionPedida();
}

void PasoFinanciacion::mostrarFinanciacion(const ResultadoFinanciacion &resultado)
{
    // Only a funding that was stored changes the principals shown (also the
    // one of a plan without staff, stored and then refused).
    if (!resultado.financiado() && resultado.estado != ResultadoFinanciacion::Estado::SinPersonal)
        return;
    d->principalBancos->setValue(resultado.bancario.Principal.toDouble());
    d->principalProveedores->setValue(resultado.proveedores.Principal.toDouble());
}

bool PasoFinanciacion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->propios) {
        if (event->type() == QEvent::FocusIn) {
            // After the box shows its edit text.
            QTimer::singleShot(0, d->propios, [caja = d->propios] { caja->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            // Another window taking the focus (a message, the loan panel)
            // is not leaving the box.
            const Qt::FocusReason razon = static_cast<QFocusEvent *>(event)->reason();
            // The filter sees the event before the box does, so the typed text may not be taken
            // yet; salirFondosPropios commits it first.
            if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason)
                salirFondosPropios();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PasoFinanciacion::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->fondo->setGeometry(rect());
    // Keeps the picture beneath the labels, boxes and buttons that share the page.
    d->fondo->lower();
}

// --- the loans ------------------------------------------------------------------------

void PasoFinanciacion::PrestamosBancarios_Click()
{
    abrirPrestamo(LecturaPlan::NombrePrestamoBancario, false);
}

void PasoFinanciacion::PrestamosProveedores_Click()
{
    // Without a supplier share there is no loan to edit: the user gets a message quoting the
    // caption and is sent to the box to fill in.
    if (proveedoresSinFinanciar(d->financiada->valueOr(0.0))) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Information;
        aviso.text = MensajeProveedoresCero(d->etiquetaFinanciada->text());
        d->mensajes.message(aviso);
        d->financiada->setFocus();
        return;
    }
    abrirPrestamo(LecturaPlan::NombrePrestamoProveedores, true);
}

// Opens the panel on the loan row `nombre` after a funding run, so that it
// shows the current principal and instalment. Any failure ends it without
// a message and without a panel.
bool PasoFinanciacion::abrirPrestamo(const QString &nombre, bool proveedores)
{
    // A panel already open stays the one: two over the same rows would
    // overwrite each other's save.
    if (loans::FinancieroAnadirPrestamoFRM *abierto = d->panel.data()) {
        abierto->raise();
        abierto->activateWindow();
        // False means that no new panel was opened, although the existing one has come to the
        // front.
        return false;
    }
    QPointer<loans::FinancieroAnadirPrestamoFRM> panel;
    try {
        panel = new loans::FinancieroAnadirPrestamoFRM();
        // Stored before the funding run, so that a second request arriving during the run finds
        // this panel and does not create another.
        d->panel = panel;
        connect(panel, &loans::FinancieroAnadirPrestamoFRM::GuardarPrestamo, this,
                [this](loans::CPrestamos *prestamo) { anadirPrestamo_GuardarPrestamo(prestamo); });
        connect(panel, &loans::FinancieroAnadirPrestamoFRM::Descargado, this,
                [this] { anadirPrestamo_Descargado(); });
        panel->setWindowTitle(QStringLiteral("Añadir un nuevo Préstamo"));
        panel->Prestamos()->Idano = d->entrada.idano();
        // The errors thrown in this block carry no text, because they only lead to the cleanup in
        // the catch below.
        if (!d->cargarPrestamos())
            throw common::VbError(common::VbError::ProviderError, QString());
        Q_EMIT financiacionPedida();
        // The run may have reloaded the loans: searched from the first row.
        data::Recordset &prestamos = d->entrada.prestamosHipotecarios();
        // The run executes other code, in which the panel may be deleted or the loans closed, so
        // both are tested again.
        if (!panel || !prestamos.isOpen())
            throw common::VbError(common::VbError::NoCurrentRecord, QString());
        prestamos.moveFirst();
        if (!prestamos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), nombre)))
            throw common::VbError(common::VbError::NoCurrentRecord, QString());
        if (!panel->CargarPrestamoDesdeRST(prestamos))
            throw common::VbError(common::VbError::NoCurrentRecord, QString());
        if (proveedores) {
            // The funding takes the opening commission of the bank loan only.
            panel->comisionapertura()->hide();
            panel->etiquetaApertura()->hide();
        }
        panel->setWindowTitle(QStringLiteral("Modificar el Préstamo"));
        QWidget *foco = QApplication::focusWidget();
        // Noted before the panel appears and takes the focus. A widget of another window is not
        // remembered.
        d->focoAntesDelPanel = foco && window()->isAncestorOf(foco) ? foco : nullptr;
        panel->animacionMostrar(window());
        // The keys typed next, Escape among them, are the panel's.
        panel->raise();
        panel->activateWindow();
        return true;
    } catch (...) {
        if (panel) {
            // Disconnected first, so that the discarded panel cannot call the handlers for saving
            // and unloading.
            panel->disconnect(this);
            panel->deleteLater();
        }
        // deleteLater leaves the object alive for a while; without clearing the pointer, the next
        // click would raise a panel that is about to vanish.
        d->panel.clear();
        return false;
    }
}

// Starts the wait for the saved loan and makes the first attempt at once; later attempts come from
// the clock.
void PasoFinanciacion::anadirPrestamo_GuardarPrestamo(loans::CPrestamos *prestamo)
{
    if (!prestamo)
        return;
    // The key and the instalment now: the panel may be gone before the
    // stored row shows.
    d->espera.empezar(prestamo->idprestamo, prestamo->ImporteCuota(), [this](qint64 idprestamo) {
        data::Recordset &prestamos = d->entrada.prestamosHipotecarios();
        // The rows are loaded anew at each attempt, as the stored loan may not have been among
        // those read before.
        if (!d->cargarPrestamos())
            throw common::VbError(common::VbError::ProviderError, prestamos.lastErrorText());
        prestamos.moveFirst();
        if (!prestamos.find(data::Recordset::fieldEquals(QStringLiteral("idprestamo"), idprestamo)))
            return std::optional<double>();
        const QVariant cuota = prestamos.value(u"importecuota");
        if (common::isMissingValue(cuota))
            return std::optional<double>();
        return std::optional<double>(cuota.toDouble());
    });
    // Stops a clock left running by an earlier save, so the pause before the second attempt is
    // counted from this save.
    d->reloj->parar();
    intentarCuota();
}

// One attempt of the wait, called directly after a save and then by the clock. Each outcome except
// Esperar stops the clock.
void PasoFinanciacion::intentarCuota()
{
    // A tick can arrive when no wait is active any more; it only stops the clock.
    if (!d->espera.activa()) {
        d->reloj->parar();
        return;
    }
    switch (d->espera.intentar(d->mensajes)) {
    case loans::EsperaCuotaPrestamo::Resultado::Esperar:
        // The clock repeats by itself, so it is started after the first failed attempt and left
        // alone on later ones.
        if (!d->reloj->activo())
            d->reloj->iniciar(loans::EsperaCuotaPrestamo::PausaMs, [this] { intentarCuota(); });
        return;
    case loans::EsperaCuotaPrestamo::Resultado::Encontrada:
        // Stopped before the request, so that no tick starts another attempt while the funding
        // runs.
        d->reloj->parar();
        Q_EMIT financiacionPedida();
        return;
    case loans::EsperaCuotaPrestamo::Resultado::Agotada:
    case loans::EsperaCuotaPrestamo::Resultado::Fallo:
        // The wait has said why; the funding does not run.
        d->reloj->parar();
        return;
    }
}

// Only asks the panel to close; releasing it is left to anadirPrestamo_Descargado.
void PasoFinanciacion::cerrarPanel()
{
    if (loans::FinancieroAnadirPrestamoFRM *panel = d->panel.data())
        panel->close();
}

void PasoFinanciacion::anadirPrestamo_Descargado()
{
    // Raised more than once by the panel: the first one releases it.
    if (loans::FinancieroAnadirPrestamoFRM *panel = d->panel.data()) {
        // Cleared first, so a repeated signal finds no panel and does nothing. Deletion is
        // deferred because the panel is still emitting the signal that led here.
        d->panel.clear();
        panel->deleteLater();
        // The panel is a window of its own: the keyboard back where it was
        // before it opened, as after a dialog.
        if (isVisible()) {
            window()->activateWindow();
            QWidget *foco = d->focoAntesDelPanel.data();
            // The remembered widget may have been destroyed, hidden or disabled while the panel
            // was open; the focus is then left as it is.
            if (foco && foco->isVisible() && foco->isEnabled())
                foco->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace businessplan
