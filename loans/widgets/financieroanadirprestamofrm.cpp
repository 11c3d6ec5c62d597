/*
 * Shows one loan in a set of boxes, copies the boxes back into the loan object as the user edits,
 * and recomputes the instalment from that object. Two paths lead from boxes to loan:
 * RecalculoRapido takes term, rate, principal and periodicity, while LeerCompleto takes the whole
 * set and runs again before saving. Loading goes the other way with m_cargando raised, so that the
 * change signals it causes do not write back. The lists must be filled before the signals are
 * connected, and the snapshot of the boxes is taken last, because admiteEscape compares against
 * it.
 */
#include "loans/widgets/financieroanadirprestamofrm.h"

#include "common/currency.h"
#include "common/dayserial.h"
#include "common/guardarantesdecerrar.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/datebox.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/textbox.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "loans/cprestamos.h"
#include "loans/widgets/aparienciaprestamos.h"
#include "loans/widgets/combolista.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace loans {

using common::Currency;
using common::NumberBox;

namespace {

// The sections stand for positive, negative and zero values. Editing uses four decimals instead of
// two, so a rate of 0.0001 can be seen while it is being typed.
const QString kFormatoTipo = QStringLiteral("##,###0.00 %;##,###0.00 %;0.00 %");
const QString kEdicionTipo = QStringLiteral("##,###0.0000 %;##,###0.0000 %");

// The nominal rate's percent rule: a box value of exactly 0.0001 stands for
// the stored 0.0001 (the loan's Null rate), in both directions.
Currency tipoDesdeCaja(double porcentaje)
{
    // Currency keeps four decimals, so 0.0001 / 100 would shrink to 0 and the mark would be lost;
    // hence the test before the division. An ordinary 3.25 becomes 0.0325.
    return porcentaje == 0.0001 ? Currency(0.0001) : Currency(porcentaje / 100.0);
}

double tipoHaciaCaja(Currency tipo)
{
    // 0.0325 gives 3.25. The stored 0.0001 is passed on unscaled, otherwise it would appear as
    // 0.01, like an ordinary rate.
    return tipo == Currency(0.0001) ? 0.0001 : (tipo * 100).toDouble();
}

// The value of a number box for the loan; Null cannot be converted and
// ends a read-back.
bool valorCaja(const NumberBox *box, double &valor)
{
    // On Null valor is left untouched, so callers must test the result before using it.
    if (box->isNull())
        return false;
    valor = box->valueOr(0.0);
    return true;
}

// A percent box into a fraction of the loan.
bool leerPorcentaje(const NumberBox *box, Currency &fraccion)
{
    double v = 0.0;
    if (!valorCaja(box, v))
        return false;
    // A box value of 1.5 is stored as 0.015. On Null the return above comes first and the loan's
    // field keeps its former value.
    fraccion = Currency(v / 100.0);
    return true;
}

} // namespace

FinancieroAnadirPrestamoFRM::FinancieroAnadirPrestamoFRM(QWidget *parent)
    : VentanaPrestamo(parent)
{
    setObjectName(QStringLiteral("FinancieroAñadirPrestamoFRM"));
    // Lets the loan pointer travel as the argument of GuardarPrestamo through queued connections
    // as well.
    qRegisterMetaType<loans::CPrestamos *>();
    m_Prestamos = new CPrestamos(entradasDelPrograma(), this);
    construir();
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);

    // The adapters are short-lived; the entries go into the combo boxes themselves. Filling comes
    // before conectar() so that the index changes it causes do not start a recalculation.
    ComboLista fraccionamiento(m_Fraccionamiento);
    m_Prestamos->CargarFraccionamiento(fraccionamiento);
    ComboLista revision(m_revision);
    m_Prestamos->CargarPrimeraRevision(revision);
    conectar();
    CargarGraficos();
    // The date box is hidden, so it gets its date here: LeerCompleto stops at a null date and
    // would copy nothing beyond the principal.
    m_FechaConcesion->setDate(QDate(QDate::currentDate().year(), 1, 1));
    RecalculoRapido();
    // Taken once the defaults are in place. Any earlier, the date set above would count as a
    // change and Escape would ask about an untouched window.
    m_estadoCargado = estadoCajas();
}

FinancieroAnadirPrestamoFRM::~FinancieroAnadirPrestamoFRM() = default;

// Creates the controls at positions given in twips and decides which of them can be seen. Several
// are hidden yet still in use: loading fills them, LeerCompleto reads them and estadoCajas records
// them, so removing one changes what is saved.
void FinancieroAnadirPrestamoFRM::construir()
{
    setFixedSize(common::twipsToWholePixels(11415), common::twipsToWholePixels(6360));
    setFont(fuenteVerdana(8.25));
    const bool merovane = common::ProgramContext::current().program() == common::ProgramId::Merovane;
    const QColor azulClaro = common::fromVbColour(kAzulClaro);

    m_Command1 = boton(this, QStringLiteral("Command1"), QStringLiteral("&Salir"), 9945, 5625, 1380, 315);
    m_Aceptar = boton(this, QStringLiteral("Aceptar"), QStringLiteral("Guardar"), 9945, 5100, 1380, 465);
    // Hidden but still connected in conectar(). The visible button is Salir, which saves through
    // the same Aceptar_Click.
    m_Aceptar->hide();

    // Group 1: initial data.
    m_Picture2_0 = cajaGrupo(this, QStringLiteral("Picture2(0)"), 2265, 600, 9360, 1080);
    m_Shape21_1 = forma(m_Picture2_0, QStringLiteral("Shape21(1)"), azulClaro, 45, 285, 9270, 780);
    auto *titulo = etiqueta(m_Picture2_0, QStringLiteral("Label3"), QStringLiteral("Datos Iniciales"), 240,
                            45, 5310, 210);
    titulo->setFont(fuenteVerdana(9.75, true));
    etiqueta(m_Picture2_0, QStringLiteral("Label13"), QStringLiteral("Nombre Préstamo"), 330, 330, 1800, 210);
    m_Nombre = new common::TextBox(m_Picture2_0);
    m_Nombre->setObjectName(QStringLiteral("Nombre"));
    colocar(m_Nombre, 255, 555, 4500, 405);
    etiqueta(m_Picture2_0, QStringLiteral("Label2"), QStringLiteral("Ingresos Netos Anuales"), 4785, 330,
             2310, 210)
        ->hide();
    m_INA = cajaNumero(m_Picture2_0, QStringLiteral("INA"), kFormatoDinero, kEdicionDinero, 4800, 555, 2565,
                       405);
    // LeerCompleto needs a value here even while the box is hidden: a Null stops the copy before
    // the interest type and the instalment.
    m_INA->hide();
    m_desgravacion
        = new QCheckBox(QStringLiteral("Préstamo Hipotecario con Desgravación fiscal"), m_Picture2_0);
    m_desgravacion->setObjectName(QStringLiteral("desgravacion"));
    m_desgravacion->setToolTip(
        QStringLiteral("Indica que este préstamo es para la compra de la primera vivienda, la cual tiene "
                       "desgravaciones fiscales."));
    colocar(m_desgravacion, 7410, 315, 1710, 735);
    m_desgravacion->hide();

    // Group 2: the loan's data.
    m_Picture2_1 = cajaGrupo(this, QStringLiteral("Picture2(1)"), 2250, 1590, 10245, 4440);
    m_Shape21_2 = forma(m_Picture2_1, QStringLiteral("Shape21(2)"), azulClaro, 75, 315, 10050, 3135);
    auto *titulo2 = etiqueta(m_Picture2_1, QStringLiteral("Label4(0)"), QStringLiteral("Datos Préstamo"), 330,
                             45, 4350, 240);
    titulo2->setFont(fuenteVerdana(9.75, true));
    etiqueta(m_Picture2_1, QStringLiteral("Label1(10)"), QStringLiteral("Importe Préstamo (principal)"), 405,
             480, 4125, 510);
    m_Principal = cajaNumero(m_Picture2_1, QStringLiteral("Principal"), kFormatoDinero, kEdicionDinero, 330,
                             720, 3315, 405);
    etiqueta(m_Picture2_1, QStringLiteral("Label1(6)"), QStringLiteral("Fecha Concesión del Préstamo"), 3750,
             480, 2835, 525)
        ->hide();
    m_FechaConcesion = new common::DateBox(m_Picture2_1);
    m_FechaConcesion->setObjectName(QStringLiteral("FechaConcesion"));
    m_FechaConcesion->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    m_FechaConcesion->setEditFormat(QStringLiteral("dd/mm/yyyy"));
    colocar(m_FechaConcesion, 3750, 720, 2580, 405);
    m_FechaConcesion->hide();
    etiqueta(m_Picture2_1, QStringLiteral("Label1(4)"), QStringLiteral("Años Préstamo"), 360, 1320, 1095,
             390);
    m_anosprestamo = cajaNumero(m_Picture2_1, QStringLiteral("anosprestamo"), QStringLiteral("####0;;0"),
                                QStringLiteral("####0"), 375, 1770, 1500, 405);
    etiqueta(m_Picture2_1, QStringLiteral("Label1(3)"), QStringLiteral("Interés Nominal Inicial (Actual)"),
             1905, 1320, 1755, 360);
    m_interesnominal = cajaNumero(m_Picture2_1, QStringLiteral("interesnominal"), kFormatoTipo, kEdicionTipo,
                                  1920, 1770, 2070, 405);
    m_Label1_7 = etiqueta(m_Picture2_1, QStringLiteral("Label1(7)"), QStringLiteral("Periodicidad del Pago"),
                          4125, 1575, 1905, 345);
    m_Fraccionamiento = lista(m_Picture2_1, QStringLiteral("Fraccionamiento"), 4110, 1830, 2130, 315);
    // Closed to the user, but leerFraccionamiento still reads the selected entry, so a selection
    // has to exist for the instalment to be shown.
    m_Fraccionamiento->setEnabled(false);
    m_Label1_7->setVisible(merovane);
    m_Fraccionamiento->setVisible(merovane);

    // The two options get a parent of their own because Qt makes radio buttons exclusive among
    // siblings: checking one unchecks the other.
    m_Picture1 = new QWidget(m_Picture2_1);
    m_Picture1->setObjectName(QStringLiteral("Picture1"));
    m_Picture1->setAutoFillBackground(true);
    QPalette azul = m_Picture1->palette();
    azul.setColor(QPalette::Window, azulClaro);
    m_Picture1->setPalette(azul);
    colocar(m_Picture1, 6915, 345, 1830, 525);
    m_TipoInteres0 = new QRadioButton(QStringLiteral("Interés Fijo"), m_Picture1);
    m_TipoInteres0->setObjectName(QStringLiteral("TipoInteres(0)"));
    colocar(m_TipoInteres0, 105, 45, 1245, 195);
    m_TipoInteres0->setChecked(true);
    m_TipoInteres1 = new QRadioButton(QStringLiteral("Interés variable"), m_Picture1);
    m_TipoInteres1->setObjectName(QStringLiteral("TipoInteres(1)"));
    colocar(m_TipoInteres1, 105, 300, 1665, 195);
    m_Picture1->hide();

    auto *shape1
        = forma(m_Picture2_1, QStringLiteral("Shape1"), QColor(Qt::lightGray), 6840, 870, 2220, 1365);
    m_Frame2 = marco(m_Picture2_1, QStringLiteral("Frame2"), QStringLiteral("Préstamo Variable"), azulClaro,
                     6795, 615, 2310, 1680);
    etiqueta(m_Frame2, QStringLiteral("Label1(15)"), QStringLiteral("Diferencial"), 90, 345, 1215, 300);
    m_diferencial = cajaNumero(m_Frame2, QStringLiteral("diferencial"), kFormatoPorcentaje,
                               kEdicionPorcentaje, 90, 570, 1755, 405);
    etiqueta(m_Frame2, QStringLiteral("Label1(26)"), QStringLiteral("Primera Revisión"), 90, 1020, 1905, 345);
    m_revision = lista(m_Frame2, QStringLiteral("revision"), 90, 1230, 2010, 315);
    // Matches the fixed rate checked above; loading a variable-rate loan or choosing that option
    // shows the frame.
    m_Frame2->hide();
    shape1->stackUnder(m_Frame2);

    m_Frame3 = marco(m_Picture2_1, QStringLiteral("Frame3"),
                     QStringLiteral("Comisiones y Gastos adicionales"), azulClaro, 315, 2385, 8760, 915);
    m_Label1_1
        = etiqueta(m_Frame3, QStringLiteral("Label1(1)"), QStringLiteral("Apertura"), 285, 180, 1755, 360);
    m_comisionapertura = cajaNumero(m_Frame3, QStringLiteral("comisionapertura"), kFormatoPorcentaje,
                                    kEdicionPorcentaje, 255, 390, 2070, 405);
    etiqueta(m_Frame3, QStringLiteral("Label1(12)"), QStringLiteral("Cancelación Parcial"), 3030, 195, 2325,
             420)
        ->hide();
    m_CancelacionParcial = cajaNumero(m_Frame3, QStringLiteral("CancelacionParcial"), kFormatoTipo,
                                      kEdicionTipo, 3075, 390, 2070, 405);
    m_CancelacionParcial->hide();
    etiqueta(m_Frame3, QStringLiteral("Label1(0)"), QStringLiteral("Cancelación Total"), 6165, 180, 2325, 420)
        ->hide();
    m_CancelacionTotal = cajaNumero(m_Frame3, QStringLiteral("CancelacionTotal"), kFormatoPorcentaje,
                                    kEdicionPorcentaje, 6180, 390, 2070, 405);
    m_CancelacionTotal->hide();
    // The cancellation boxes and their labels are hidden on their own account, so showing the
    // frame reveals just the opening commission.
    m_Frame3->setVisible(merovane);

    // The instalment on its caption-coloured background.
    auto *fondoCuota = forma(m_Picture2_1, QStringLiteral("Shape2(0)"),
                             QApplication::palette().color(QPalette::Highlight), 2490, 3540, 3825, 780);
    auto *etiquetaCuota = etiqueta(m_Picture2_1, QStringLiteral("Label1(2)"),
                                   QStringLiteral("Cuota del Préstamo"), 3390, 3585, 1905, 210);
    etiquetaCuota->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QPalette claro = etiquetaCuota->palette();
    claro.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::HighlightedText));
    etiquetaCuota->setPalette(claro);
    m_ImporteCuota = cajaNumero(m_Picture2_1, QStringLiteral("ImporteCuota"), kFormatoDinero, kEdicionDinero,
                                3150, 3810, 2565, 405);
    // A result, not an input: no change signal of this box is connected, and estadoCajas leaves it
    // out because it follows from the other boxes.
    m_ImporteCuota->setReadOnly(true);
    m_ImporteCuota->setFocusPolicy(Qt::NoFocus);
    // In Qt later siblings lie on top of earlier ones. Sending the painted shapes to the bottom
    // keeps them behind the labels and boxes of their group.
    fondoCuota->lower();
    m_Shape21_2->lower();
    m_Shape21_1->lower();
    // The buttons lie over the second group's box.
    m_Aceptar->raise();
    m_Command1->raise();
}

// Name and INA run the full read-back, the other conditions the quick one. The quick path does not
// copy the commissions, the spread or the date, so a change to these reaches the loan with the
// next LeerCompleto, at the latest when saving.
void FinancieroAnadirPrestamoFRM::conectar()
{
    connect(m_Command1, &QPushButton::clicked, this, &FinancieroAnadirPrestamoFRM::Command1_Click);
    connect(m_Aceptar, &QPushButton::clicked, this, [this] { Aceptar_Click(); });

    connect(m_Nombre, &QLineEdit::textChanged, this, [this] { LeerCompleto(); });
    connect(m_INA, &NumberBox::valueChanged, this, [this] {
        LeerCompleto();
        coloresSalida(m_INA);
    });
    for (NumberBox *box : { m_Principal, m_anosprestamo, m_interesnominal, m_comisionapertura,
                            m_CancelacionParcial, m_CancelacionTotal, m_diferencial }) {
        // The box is captured by value, since the loop variable no longer exists when the signal
        // arrives.
        connect(box, &NumberBox::valueChanged, this, [this, box] {
            RecalculoRapido();
            coloresSalida(box);
        });
    }
    connect(m_FechaConcesion, &common::DateBox::valueChanged, this, [this] { RecalculoRapido(); });
    // currentIndexChanged fires for changes made by code too, which is one reason why loading
    // raises m_cargando.
    for (QComboBox *list : { m_Fraccionamiento, m_revision })
        connect(list, &QComboBox::currentIndexChanged, this, [this] { RecalculoRapido(); });
    // A user's choice only: loading sets the options without touching the
    // spread it has just shown.
    for (QRadioButton *option : { m_TipoInteres0, m_TipoInteres1 })
        connect(option, &QRadioButton::clicked, this, [this] { TipoInteres_Click(); });

    // Focus marking, and Escape released anywhere in the window.
    vigilarControles();
}

// Reads the row into the loan object, then shows its fields in the boxes, turning fractions into
// percentages. The result comes from the loan object: an exception while the boxes are filled is
// swallowed and does not by itself give false.
bool FinancieroAnadirPrestamoFRM::CargarPrestamoDesdeRST(const data::Recordset &rst)
{
    try {
        QString cadena;
        if (data::OConexionBasedatos *bd = m_Prestamos->baseDatos())
            cadena = bd->CadenaConexion();
        m_Prestamos->CargarenPrestamo(rst, cadena);
        const CPrestamos &p = *m_Prestamos;
        // The setters below can raise change signals. Without the flag, setting m_INA would run
        // LeerCompleto, which copies the old principal box into the very loan being shown, and the
        // next line would then display that old amount.
        m_cargando = true;
        m_INA->setValue(p.INA.toDouble());
        m_Principal->setValue(p.Principal.toDouble());
        m_FechaConcesion->setDate(common::dateFromSerial(p.FechaConcesion));
        m_anosprestamo->setValue(double(p.anosprestamo));
        m_interesnominal->setValue(tipoHaciaCaja(p.interesnominal));
        m_diferencial->setValue((p.diferencial * 100).toDouble());
        ComboLista fraccionamiento(m_Fraccionamiento);
        p.SeleccionarItemData(fraccionamiento, p.Fraccionamiento);
        m_comisionapertura->setValue((p.PorcentajeComisionApertura * 100).toDouble());
        m_CancelacionParcial->setValue((p.comisionCancelacionParcial * 100).toDouble());
        m_CancelacionTotal->setValue((p.ComisionCancelacionTotal * 100).toDouble());
        m_Nombre->setValue(p.Nombre);
        // Qt refuses to uncheck the checked button of an exclusive pair, so of these two calls the
        // one that passes true does the switch. Both are needed to cover fixed and variable loans.
        m_TipoInteres1->setChecked(p.InteresVariable);
        m_TipoInteres0->setChecked(!p.InteresVariable);
        m_desgravacion->setChecked(p.DesgravacionFiscal);
        // The variable-rate frame follows the loan; the spread it shows stays.
        m_Frame2->setVisible(p.InteresVariable);
        // Lowered before the recalculation, which returns at once while the flag is up.
        m_cargando = false;
        RecalculoRapido();
    } catch (...) {
        // Without this, a failed load would leave the window ignoring later edits.
        m_cargando = false;
    }
    // Runs after a failure as well, so Escape compares with whatever the boxes ended up holding.
    m_estadoCargado = estadoCajas();
    return !m_Prestamos->loadFailed();
}

// As in the three readers that follow, an empty input returns before the assignment and the loan
// keeps its earlier value.
bool FinancieroAnadirPrestamoFRM::leerPrincipal()
{
    double v = 0.0;
    if (!valorCaja(m_Principal, v))
        return false;
    m_Prestamos->Principal = Currency(v);
    return true;
}

bool FinancieroAnadirPrestamoFRM::leerAnos()
{
    double v = 0.0;
    if (!valorCaja(m_anosprestamo, v))
        return false;
    // Parts of a year pass through: 2.5 stays 2.5.
    m_Prestamos->anosprestamo = float(v);
    return true;
}

bool FinancieroAnadirPrestamoFRM::leerTipo()
{
    double v = 0.0;
    if (!valorCaja(m_interesnominal, v))
        return false;
    // leerPorcentaje would not do here, because it has no exception for the special 0.0001.
    m_Prestamos->interesnominal = tipoDesdeCaja(v);
    return true;
}

bool FinancieroAnadirPrestamoFRM::leerFraccionamiento()
{
    // Index -1 means that nothing is selected; currentData() would then convert to 0 and pass for
    // a periodicity.
    if (m_Fraccionamiento->currentIndex() < 0)
        return false;
    m_Prestamos->Fraccionamiento = m_Fraccionamiento->currentData().toInt();
    return true;
}

// Copies in a fixed order and stops at the first input that holds nothing. What was copied before
// stays, what comes after keeps its old value, and the instalment is not refreshed: with the term
// empty, principal and date are written but rate, commissions and name are not.
void FinancieroAnadirPrestamoFRM::LeerCompleto()
{
    if (m_cargando)
        return;
    try {
        CPrestamos &p = *m_Prestamos;
        if (!leerPrincipal() || m_FechaConcesion->isNull())
            return;
        p.FechaConcesion = common::toDaySerial(m_FechaConcesion->date());
        // Short-circuit evaluation keeps the order: once one reader fails, those to its right do
        // not run.
        if (!leerAnos() || !leerTipo() || !leerFraccionamiento()
            || !leerPorcentaje(m_comisionapertura, p.PorcentajeComisionApertura)
            || !leerPorcentaje(m_CancelacionParcial, p.comisionCancelacionParcial)
            || !leerPorcentaje(m_CancelacionTotal, p.ComisionCancelacionTotal)
            || !leerPorcentaje(m_diferencial, p.diferencial))
            return;
        p.Nombre = m_Nombre->text();
        p.DesgravacionFiscal = m_desgravacion->isChecked();
        double ina = 0.0;
        if (!valorCaja(m_INA, ina))
            return;
        p.INA = Currency(ina);
        p.InteresVariable = m_TipoInteres1->isChecked();
        mostrarCuota();
    } catch (...) {
        // A value out of range ends the read-back here.
    }
}

// Called at construction, after loading and when a condition changes. It leaves the loan's name,
// date, commissions, spread and INA alone.
void FinancieroAnadirPrestamoFRM::RecalculoRapido()
{
    if (m_cargando)
        return;
    try {
        if (!leerAnos() || !leerTipo())
            return;
        // Set once term and rate have been read, so it takes effect even if the principal or the
        // periodicity then ends the recalculation.
        m_Prestamos->TipoPrestamo = 0;
        if (!leerPrincipal() || !leerFraccionamiento())
            return;
        mostrarCuota();
    } catch (...) {
        // A value out of range ends the recalculation here.
    }
}

void FinancieroAnadirPrestamoFRM::mostrarCuota()
{
    // The amount is computed from the loan's fields as they stand, so the readers have to run
    // first.
    m_ImporteCuota->setValue(m_Prestamos->ImporteCuota());
}

// Writes InteresVariable straight into the loan, because the quick recalculation does not copy it.
void FinancieroAnadirPrestamoFRM::TipoInteres_Click()
{
    if (!m_TipoInteres1->isChecked()) {
        m_Prestamos->InteresVariable = false;
        m_Frame2->hide();
        // A fixed rate carries no spread. The zero goes into the box here and reaches the loan
        // with LeerCompleto.
        m_diferencial->setValue(0.0);
    } else {
        m_Prestamos->InteresVariable = true;
        m_Frame2->show();
    }
}

// The steps depend on each other: the session is checked before anything is read, the loan is
// handed over after a successful save, and the window closes after that.
bool FinancieroAnadirPrestamoFRM::Aceptar_Click()
{
    if (!common::ProgramContext::current().session().isSignedIn()) {
        common::msgBox(QStringLiteral("No hay ningún usuario conectado: el préstamo no se ha guardado."),
                       common::vbExclamation);
        return false;
    }
    // Picks up the values that the quick recalculation leaves in the boxes, such as commissions
    // and spread.
    LeerCompleto();
    if (!m_Prestamos->GuardarPrestamoenBaseDatos())
        return false;
    // The loan belongs to the window, so a receiver has to take what it needs before the window is
    // destroyed.
    Q_EMIT GuardarPrestamo(m_Prestamos);
    close();
    // A handler that deleted the window directly, instead of with deleteLater, would destroy the
    // object while this method and Command1_Click are still running on it.
    Q_EMIT Descargado();
    return true;
}

void FinancieroAnadirPrestamoFRM::Command1_Click()
{
    if (Aceptar_Click())
        Q_EMIT Descargado();
}

// Builds 15 strings in a fixed order: name, eight numbers, date, two list indexes and three check
// states. Snapshots are compared entry by entry, so a new input has to be added here for Escape to
// notice its changes.
QStringList FinancieroAnadirPrestamoFRM::estadoCajas() const
{
    QStringList estado { m_Nombre->text() };
    // An empty box gives an empty string, which differs from a box holding 0. Seventeen
    // significant digits tell any two different doubles apart.
    for (const NumberBox *box : { m_INA, m_Principal, m_anosprestamo, m_interesnominal, m_diferencial,
                                  m_comisionapertura, m_CancelacionParcial, m_CancelacionTotal })
        estado << (box->isNull() ? QString() : QString::number(box->valueOr(0.0), 'g', 17));
    estado << (m_FechaConcesion->isNull() ? QString() : m_FechaConcesion->date().toString(Qt::ISODate));
    for (const QComboBox *list : { m_Fraccionamiento, m_revision })
        estado << QString::number(list->currentIndex());
    // The element type is spelled out because check box and radio buttons are different classes,
    // and a bare braced list would not deduce a common one.
    for (const QAbstractButton *b : std::initializer_list<const QAbstractButton *> {
             m_desgravacion, m_TipoInteres0, m_TipoInteres1 })
        estado << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return estado;
}

// True lets the window close: either nothing has changed or the user agreed to lose the changes.
bool FinancieroAnadirPrestamoFRM::admiteEscape()
{
    // A number typed and not yet taken by its box is a change too.
    QWidget *foco = QApplication::focusWidget();
    auto *caja = qobject_cast<NumberBox *>(foco);
    bool tecleado = false;
    // focusWidget() covers the whole application, so the box must also lie inside this window.
    if (caja && isAncestorOf(caja) && caja->isModified()) {
        bool legible = true;
        const QVariant v = NumberBox::parseText(caja->text(), &legible, caja->fixedSeparators());
        // Unreadable text counts as a change. Retyping the number the box already holds does not,
        // although the modified flag is set.
        tecleado = !legible || v != caja->value();
    }
    if (!tecleado && estadoCajas() == m_estadoCargado)
        return true;
    if (common::preguntarCierre(*common::messages(), QStringLiteral("el préstamo sin guardarlo"),
                                QStringLiteral("Lo introducido se pierde al cerrar. Para guardarlo, "
                                               "pulse No y después Salir."),
                                true))
        return true;
    // After a refusal the control that had the focus gets it back, so typing can go on there.
    if (foco && foco->isVisible())
        foco->setFocus(Qt::OtherFocusReason);
    return false;
}

void FinancieroAnadirPrestamoFRM::CargarGraficos()
{
    ponerFondo(this, QStringLiteral("\\datoslocales\\mask\\prestamos\\ana\\anadir.xel"));
    setWindowIcon(QApplication::windowIcon());
}

void FinancieroAnadirPrestamoFRM::entraFoco(QWidget *control)
{
    // Of the two lists the periodicity is marked; m_revision is not.
    if (qobject_cast<QLineEdit *>(control) || control == m_Fraccionamiento) {
        marcarGrupo(control);
        colorFoco(control);
    }
}

void FinancieroAnadirPrestamoFRM::saleFoco(QWidget *control)
{
    // The list is never empty: white with black text.
    if (control == m_Fraccionamiento || (qobject_cast<QLineEdit *>(control) && control != m_ImporteCuota))
        coloresSalida(control);
}

// A control other than the name and INA boxes counts as group 2, so exactly one of the two borders
// is visible after the call.
void FinancieroAnadirPrestamoFRM::marcarGrupo(QWidget *control)
{
    const bool grupo1 = control == m_Nombre || control == m_INA;
    m_Shape21_1->setBordeVisible(grupo1);
    m_Shape21_2->setBordeVisible(!grupo1);
}

} // namespace loans
