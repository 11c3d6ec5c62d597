/*
 * Builds and drives the window in which the strategic policies of one model are edited. Most boxes
 * are bound to columns of a single recordset held by PoliticasDatos, while the market figures, the
 * payment terms and the stress-test tick are carried by code. Inicializar stores the model already
 * held, then ConectarDAtos loads the new one, and closing stores through the same descargar.
 * Because filling the controls raises the same signals as typing, the flags llenando and ajustando
 * and the "Cancel" tags tell the handlers when to stand aside. The loan is edited in a separate
 * window, whose save starts a timed wait for its instalment.
 */
#include "strategic/ui/widgets/politicasestrategicas.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/widgets/fieldbinding.h"
#include "data/widgets/tooltip.h"
#include "loans/cprestamos.h"
#include "loans/esperacuotaprestamo.h"
#include "loans/widgets/aparienciaprestamos.h"
#include "loans/widgets/financieroanadirprestamofrm.h"
#include "strategic/ui/definiciondps.h"
#include "strategic/ui/guardado.h"
#include "strategic/ui/politicasdatos.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <vector>

namespace strategic {

namespace {

using common::NumberBox;
using common::twipsRect;

// A control carrying this tag is being changed by code, and its handler must return at once. It is
// put on Prestamos while a model loads and on cobros while the terms are set.
const QString kCancel = QStringLiteral("Cancel");
const QString kFormatoImporte = QStringLiteral("###,###,##0.00;-###,###,##0.00;0.00");
// A typed 0 % shows as such, as a 0 target does; an empty field stays empty.
constexpr const char *kFormatoPorcentajeTexto = "##0.00 %;;0.00 %";
const QString kFormatoPorcentaje = QString::fromLatin1(kFormatoPorcentajeTexto);
constexpr double kMaximoImporte = 999999999999.0;

// The help icons, by index, and what each explains.
constexpr int NumeroAyudas = 26;

bool etiquetaCancel(const QObject *control)
{
    // A control that was never tagged has no such property; its text is then empty and the control
    // counts as free.
    return control->property("Tag").toString() == kCancel;
}

void ponerEtiqueta(QObject *control, const QString &tag)
{
    control->setProperty("Tag", tag);
}

QGroupBox *marco(QWidget *padre, const QString &nombre, const QString &titulo, int x, int y, int ancho,
                 int alto)
{
    // The parent owns the frame, and the position is in twips relative to that parent. The help
    // icons and the boxes placed inside use coordinates relative to the frame in turn.
    auto *m = new QGroupBox(titulo, padre);
    m->setObjectName(nombre);
    m->setGeometry(twipsRect(x, y, ancho, alto));
    return m;
}

// A help icon on a frame's top edge goes right after the frame's title, as
// the style draws it, so that it never covers the title's text.
void trasElTitulo(QGroupBox *caja, QLabel *icono)
{
    // The option is filled in by hand with what the style needs to place the title, then the style
    // is asked for the title's rectangle. With a right edge at 120, a centre at height 8 and an
    // icon 16 pixels high, the icon goes to (125, 0). The place is worked out once, so a title
    // changed later would not move the icon.
    QStyleOptionGroupBox opcion;
    opcion.initFrom(caja);
    opcion.text = caja->title();
    opcion.lineWidth = 1;
    opcion.textAlignment = caja->alignment();
    opcion.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect titulo
        = caja->style()->subControlRect(QStyle::CC_GroupBox, &opcion, QStyle::SC_GroupBoxLabel, caja);
    icono->move(titulo.right() + 5, titulo.center().y() - icono->height() / 2);
}

QLabel *etiqueta(QWidget *padre, const QString &texto, int x, int y, int ancho, int alto,
                 Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(texto, padre);
    l->setGeometry(twipsRect(x, y, ancho, alto));
    l->setAlignment(alineacion);
    l->setWordWrap(true);
    return l;
}

NumberBox *caja(QWidget *padre, const QString &nombre, const QString &formato, double minimo, double maximo,
                int x, int y, int ancho = 1500, int alto = 315)
{
    // Format and range are set before the box is returned, so they already hold when the caller
    // binds it to a column and the first value arrives.
    auto *c = new NumberBox(padre);
    c->setObjectName(nombre);
    c->setDisplayFormat(formato);
    c->setRange(minimo, maximo);
    c->setGeometry(twipsRect(x, y, ancho, alto));
    // Enter reports the change as leaving the box does.
    QObject::connect(c, &QLineEdit::returnPressed, c, [c] { c->commitText(); });
    return c;
}

// One labelled, bound number box per row, with its help icon on the left.
struct FilaCaja
{
    // `nombre` and `texto` are read as UTF-8 because they may hold accents, as
    // "AñosAmortizacionInversion" does. `columna` and `formato` are read as Latin-1 and must stay
    // plain ASCII. `ayuda` is the icon's index in d->ayuda.
    const char *nombre;
    const char *texto;
    const char *columna;
    const char *formato;
    double minimo;
    double maximo;
    int ayuda;
};

// Where the rows go: the box's left and width, the label's width, the step
// from row to row and the first row's top, in twips.
struct ColumnaCajas
{
    int xCaja;
    int anchoCaja;
    int anchoEtiqueta;
    int paso;
    int arriba = 330;
};

std::vector<NumberBox *> filasDeCajas(QWidget *padre, std::span<const FilaCaja> filas,
                                      const ColumnaCajas &sitio,
                                      const std::function<void(QWidget *, const QString &)> &enlazar,
                                      const std::function<void(QWidget *, int, int, int)> &ayuda)
{
    // The boxes are returned in the order of the rows, which construirDatosExtra relies on. For a
    // first row at 330 the label goes to 270, the icon to 350 and the box to 315, so that the
    // three line up; a step of 450 then puts the next row at 780.
    std::vector<NumberBox *> cajas;
    int y = sitio.arriba;
    for (const FilaCaja &f : filas) {
        etiqueta(padre, QString::fromUtf8(f.texto), 420, y - 60, sitio.anchoEtiqueta, 420);
        ayuda(padre, f.ayuda, 120, y + 20);
        NumberBox *c = caja(padre, QString::fromUtf8(f.nombre), QString::fromLatin1(f.formato), f.minimo,
                            f.maximo, sitio.xCaja, y - 15, sitio.anchoCaja);
        enlazar(c, QString::fromLatin1(f.columna));
        cajas.push_back(c);
        y += sitio.paso;
    }
    return cajas;
}

} // namespace

struct PoliticasEstrategicas::Datos
{
    // The message service is dereferenced here, so it must exist before the window is made.
    Datos(data::OConexionBasedatos &empresa)
        : politicas(empresa, *common::messages())
    { }

    PoliticasDatos politicas;
    // True once a model's row has been loaded. Without it neither closing nor changing model
    // stores anything, and the loan window does not open.
    bool conectado = false;
    // Set while ConectarDAtos fills the controls; the handlers of the experiments box and of the
    // market boxes then do nothing.
    bool llenando = false;
    // Set while code writes the three market boxes of a year, so that their change signals do not
    // start AjustarCantidades again.
    bool ajustando = false;

    // The controls from here on belong to their Qt parents; these pointers give access and free
    // nothing.
    QComboBox *Combo2 = nullptr;
    QCheckBox *TestStress = nullptr;
    NumberBox *Experimentos = nullptr;
    QPushButton *Command1 = nullptr;
    QTabWidget *pestanas = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Prestamos = nullptr;
    QComboBox *cobros = nullptr; // Combo1(0)
    QComboBox *pagos = nullptr; // Combo1(2)
    // Hidden boxes bound to the row: the two lists above show the term, and these carry its days
    // to and from the recordset.
    NumberBox *cobrosClientes = nullptr;
    NumberBox *pagosProveedores = nullptr;
    std::array<NumberBox *, 5> inversion {};
    std::array<std::array<NumberBox *, 3>, 3> mercado {}; // year, then minimum / probable / maximum
    std::vector<QLabel *> ayuda;
    std::vector<data::FieldBinding *> enlaces;

    // Turns null by itself if the loan window is destroyed elsewhere, so a test of it tells
    // whether a window is really there.
    QPointer<loans::FinancieroAnadirPrestamoFRM> ventanaPrestamo;
    loans::EsperaCuotaPrestamo espera;
    QTimer *temporizadorEspera = nullptr;
};

PoliticasEstrategicas::PoliticasEstrategicas(data::OConexionBasedatos &empresa, QWidget *propietario)
    : QWidget(propietario,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , d(std::make_unique<Datos>(empresa))
{
    setObjectName(QStringLiteral("PoliticasEstrategicas"));
    setWindowTitle(QStringLiteral("Políticas Estratégicas"));
    // At 15 twips to the pixel this is 967 by 482 pixels.
    setFixedSize(twipsRect(0, 0, 14505, 7230).size());
    construir();
    loans::ponerFondo(this, QStringLiteral("\\datoslocales\\mask\\pe\\front.xel"));
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
}

PoliticasEstrategicas::~PoliticasEstrategicas()
{
    // The loan window is created without a Qt parent, so nothing else would free it if it is still
    // open when this window goes.
    if (d->ventanaPrestamo)
        delete d->ventanaPrestamo.data();
}

// --- building ------------------------------------------------------------------

void PoliticasEstrategicas::construir()
{
    // The bindings are given the address of this one recordset, before any model is loaded.
    // Changing model therefore has to refill this object and not put another in its place.
    data::Recordset &datos = d->politicas.datos();
    const auto enlazar = [&](QWidget *control, const QString &columna) {
        d->enlaces.push_back(new data::FieldBinding(control, &datos, columna, this));
    };
    // The icons are not created in the order of their index (24 comes first), so the list gets its
    // full size at once. The indexes 0 to 25 are each used one time, and a new icon needs
    // NumeroAyudas raised.
    d->ayuda.resize(NumeroAyudas, nullptr);
    const auto ayuda = [&](QWidget *padre, int i, int x, int y) {
        auto *icono = new QLabel(padre);
        icono->setObjectName(QStringLiteral("ayuda(%1)").arg(i));
        icono->setGeometry(twipsRect(x, y, 240, 240));
        icono->setScaledContents(true);
        icono->setPixmap(QPixmap(common::ProgramContext::current().helpIcon()));
        // eventFilter watches for the pointer entering the icon.
        icono->installEventFilter(this);
        auto *caja = qobject_cast<QGroupBox *>(padre);
        // A height of 0 marks an icon meant for the frame's top edge, which is moved beside the
        // title. Other icons, and those of frames without a title, stay where they were put.
        if (y == 0 && caja && !caja->title().isEmpty())
            trasElTitulo(caja, icono);
        d->ayuda[std::size_t(i)] = icono;
    };

    // Plan type and stress test.
    QGroupBox *tipo = marco(this, QStringLiteral("Frame1"),
                            QStringLiteral("Tipo de Plan Estratégico a realizar"), 120, 60, 12900, 930);
    d->Combo2 = new QComboBox(tipo);
    d->Combo2->setObjectName(QStringLiteral("Combo2"));
    d->Combo2->setGeometry(twipsRect(420, 360, 6300, 420));
    QFont grande = d->Combo2->font();
    grande.setPointSizeF(12);
    d->Combo2->setFont(grande);
    // The position in this list is the plan type itself: Combo2_Click hands it on unchanged, so
    // the order of the texts must match the types that efectoTipoPlan and aplicarTipoPlan know.
    d->Combo2->addItems(textosTipoPlan());
    ayuda(tipo, 24, 120, 450);
    d->TestStress = new QCheckBox(QStringLiteral("Calcular &Test de Estrés (Consume mucho tiempo)"), tipo);
    d->TestStress->setObjectName(QStringLiteral("TestStress"));
    d->TestStress->setGeometry(twipsRect(7080, 240, 5700, 300));
    ayuda(tipo, 25, 6780, 270);
    etiqueta(tipo, QStringLiteral("Nº de Experimentos para el Test de Estrés"), 7080, 570, 4000, 285)
        ->setWordWrap(false);
    d->Experimentos = caja(tipo, QStringLiteral("Experimentos"), QStringLiteral("####0;;Null"),
                           MinimoExperimentos, MaximoExperimentos, 11160, 555, 1200);
    enlazar(d->Experimentos, QStringLiteral("experimentos"));

    d->Command1 = new QPushButton(QStringLiteral("&Salir"), this);
    d->Command1->setObjectName(QStringLiteral("Command1"));
    d->Command1->setGeometry(twipsRect(13200, 180, 1170, 450));

    d->pestanas = new QTabWidget(this);
    d->pestanas->setObjectName(QStringLiteral("TabControl1"));
    d->pestanas->setGeometry(twipsRect(120, 1050, 14265, 4290));
    // The order of these three calls gives the tabs their numbers. Combo2_Click switches the extra
    // data page by its number, 2, so it has to be added third.
    construirAnalisisInterno(enlazar, ayuda);
    construirAnalisisExterno();
    construirDatosExtra(enlazar, ayuda);

    // Commercial policy.
    QGroupBox *comercial
        = marco(this, QStringLiteral("Frame7"), QStringLiteral("Política Comercial"), 120, 5400, 7650, 1710);
    d->cobros = new QComboBox(comercial);
    d->cobros->setObjectName(QStringLiteral("Combo1(0)"));
    d->pagos = new QComboBox(comercial);
    d->pagos->setObjectName(QStringLiteral("Combo1(2)"));
    // Each entry carries its days as item data, which Combo1_Click reads back. Nothing is selected
    // until seleccionarPlazos finds the entry for the row's term.
    for (QComboBox *lista : { d->cobros, d->pagos }) {
        for (const PlazoCobroPago &p : plazosCobroPago())
            lista->addItem(p.texto, p.dias);
        lista->setCurrentIndex(-1);
    }
    etiqueta(comercial, QStringLiteral("Política de Cobros a Clientes"), 420, 300, 3000, 285);
    d->cobros->setGeometry(twipsRect(3480, 270, 2400, 330));
    ayuda(comercial, 19, 120, 320);
    etiqueta(comercial, QStringLiteral("Política de Pagos Proveedores"), 420, 720, 3000, 285);
    d->pagos->setGeometry(twipsRect(3480, 690, 2400, 330));
    ayuda(comercial, 20, 120, 740);
    d->cobrosClientes = caja(comercial, QStringLiteral("Politica_CobrosPagos_clientes"),
                             QStringLiteral("####0;;Null"), -99999, 99999, 6000, 270, 900);
    d->pagosProveedores = caja(comercial, QStringLiteral("Politica_CobrosPagos_proveedores"),
                               QStringLiteral("####0;;Null"), -99999, 99999, 6000, 690, 900);
    // Hidden but still bound: a term chosen in a list reaches the row through these boxes, and a
    // loaded row reaches the lists through them too.
    d->cobrosClientes->hide();
    d->pagosProveedores->hide();
    enlazar(d->cobrosClientes, QStringLiteral("politica_cobros_pagos_clientes"));
    enlazar(d->pagosProveedores, QStringLiteral("politica_cobros_pagos_proveedores"));
    etiqueta(comercial, QStringLiteral("% Stock Seguridad"), 420, 1140, 3000, 285);
    ayuda(comercial, 2, 120, 1160);
    enlazar(caja(comercial, QStringLiteral("TDBNumber3"), kFormatoPorcentaje, -100, 100, 3480, 1110),
            QStringLiteral("stock_seguridad"));

    // Other data.
    QGroupBox *otros
        = marco(this, QStringLiteral("Frame8"), QStringLiteral("Otros Datos"), 7860, 5400, 6525, 1710);
    static const FilaCaja otrosDatos[] = {
        { "tasa_impositiva", "% Tasa Impositiva", "tasa_impositiva", kFormatoPorcentajeTexto, -100, 100, 17 },
        { "TDBNumber1", "% medio IVA soportado", "iva_soportado", kFormatoPorcentajeTexto, -100, 100, 0 },
        { "TDBNumber2", "% medio IVA Repercutido", "iva_repercutido", kFormatoPorcentajeTexto, -100, 100, 1 },
    };
    // The rows start at 300 and step by 420, which gives 300, 720 and 1140.
    filasDeCajas(otros, otrosDatos, { 3900, 1500, 3300, 420, 300 }, enlazar, ayuda);

    // Comes after all the building, since it connects through the control pointers that the steps
    // above have set.
    conectarControles();

    // Created stopped. intentarCuota starts it when the first try has to wait, and it then fires
    // again at each pause until the wait ends.
    d->temporizadorEspera = new QTimer(this);
    d->temporizadorEspera->setObjectName(QStringLiteral("esperaPrestamo"));
    d->temporizadorEspera->setInterval(loans::EsperaCuotaPrestamo::PausaMs);
    connect(d->temporizadorEspera, &QTimer::timeout, this, [this] { intentarCuota(); });
}

void PoliticasEstrategicas::construirAnalisisInterno(const Enlazar &enlazar, const Ayuda &ayuda)
{
    // Made without a parent because addTab hands the page over to the tab control.
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("AnalisisInterno"));
    d->pestanas->addTab(pagina, QStringLiteral("Análisis Interno"));
    QGroupBox *indicadores = marco(pagina, QStringLiteral("Frame2"),
                                   QStringLiteral("Indicadores Estratégicos"), 60, 60, 14040, 3780);

    // Economic targets: six rows by the years N+1 to N+3.
    QGroupBox *economicos = marco(indicadores, QStringLiteral("Frame3"), QStringLiteral("        Económicos"),
                                  120, 270, 8640, 3390);
    ayuda(economicos, 21, 90, 0);
    for (int k = 0; k < 3; ++k)
        etiqueta(economicos, QStringLiteral("Año N+%1").arg(k + 1), 3660 + k * 1620, 270, 1500, 255,
                 Qt::AlignCenter);
    // `columna` is a prefix completed with the year number, so "pyg1_" binds pyg1_1, pyg1_2 and
    // pyg1_3. The box names are written out because their numbers follow no rule: the expenses row
    // has 0, 4 and 5.
    const struct
    {
        const char *texto;
        std::array<const char *, 3> cajas;
        const char *columna;
        int ayuda;
    } filas[] = {
        { "Ingreso Neto Cifra de Negocio",
          { "IngresoNetoCifraNegocios(1)", "IngresoNetoCifraNegocios(2)", "IngresoNetoCifraNegocios(3)" },
          "pyg1_",
          11 },
        { "Gastos de Explotación",
          { "RentabilidadFinanciera(0)", "RentabilidadFinanciera(4)", "RentabilidadFinanciera(5)" },
          "gastosexplotacion_",
          22 },
        { "B.A.I.I.", { "Baii(1)", "Baii(2)", "Baii(3)" }, "pyga1_", 10 },
        { "Resultado Financiero",
          { "RentabilidadFinanciera(6)", "RentabilidadFinanciera(7)", "RentabilidadFinanciera(8)" },
          "pygb_",
          23 },
        { "Beneficio Neto", { "BeneficioNeto(1)", "BeneficioNeto(2)", "BeneficioNeto(3)" }, "pyg20_", 7 },
        { "Rentabilidad Financiera",
          { "RentabilidadFinanciera(1)", "RentabilidadFinanciera(2)", "RentabilidadFinanciera(3)" },
          "rentabilidadfinanciera_",
          8 },
    };
    int y = 600;
    for (const auto &f : filas) {
        etiqueta(economicos, QString::fromUtf8(f.texto), 420, y, 3150, 285);
        ayuda(economicos, f.ayuda, 120, y + 20);
        // The boxes stand under the year titles, which use the same 3660 + k * 1620: 3660, 5280
        // and 6900.
        for (int k = 0; k < 3; ++k) {
            enlazar(caja(economicos, QString::fromLatin1(f.cajas[std::size_t(k)]), kFormatoImporte,
                         -kMaximoImporte, kMaximoImporte, 3660 + k * 1620, y - 15),
                    QString::fromLatin1(f.columna) + QString::number(k + 1));
        }
        y += 450;
    }

    // Financial targets: the solvency and the capitalisation tests.
    QGroupBox *financieros
        = marco(indicadores, QStringLiteral("Frame4"), QStringLiteral("Financieros"), 8850, 270, 5100, 3390);
    ayuda(financieros, 18, 1200, 0);
    QGroupBox *solvencia = marco(financieros, QStringLiteral("Frame5"),
                                 QStringLiteral("     Test de Solvencia"), 60, 240, 4980, 1950);
    ayuda(solvencia, 15, 90, 0);
    etiqueta(solvencia, QStringLiteral("Nivel Mínimo de Tesorería"), 420, 270, 4400, 255);
    ayuda(solvencia, 12, 120, 280);
    for (int k = 0; k < 3; ++k) {
        etiqueta(solvencia, QStringLiteral("Año N+%1").arg(k + 1), 90 + k * 1620, 570, 1500, 255,
                 Qt::AlignCenter);
        enlazar(caja(solvencia, QStringLiteral("NivelMinimoTesoreria(%1)").arg(k + 1), kFormatoImporte,
                     -kMaximoImporte, kMaximoImporte, 90 + k * 1620, 840),
                QStringLiteral("nabvi_%1").arg(k + 1));
    }
    etiqueta(solvencia, QStringLiteral("Probabilidad Máxima de Impago"), 420, 1380, 2900, 285);
    ayuda(solvencia, 13, 120, 1400);
    enlazar(caja(solvencia, QStringLiteral("Probabilidad_Maxima_Default"), kFormatoPorcentaje,
                 0, 100, 3330, 1365),
            QStringLiteral("probabilidad_maxima_default"));

    QGroupBox *capitalizacion = marco(financieros, QStringLiteral("Frame6"),
                                      QStringLiteral("     Test de Capitalización"), 60, 2250, 4980, 1080);
    ayuda(capitalizacion, 16, 90, 0);
    etiqueta(capitalizacion,
             QStringLiteral("Probabilidad Máxima de Reducción obligatoria de capital y quiebra"), 420, 270,
             2850, 690);
    ayuda(capitalizacion, 14, 120, 330);
    enlazar(caja(capitalizacion, QStringLiteral("Probabilidad_Maxima_Quiebra"),
                 kFormatoPorcentaje, 0, 100, 3330, 450),
            QStringLiteral("probabilidad_maxima_quiebra"));
}

void PoliticasEstrategicas::construirAnalisisExterno()
{
    // The boxes of this page have no binding, which is why no `enlazar` is passed in.
    // CargarAnalisisExterno fills them and analisisMostrado collects them for storing.
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("AnalisisExterno"));
    d->pestanas->addTab(pagina, QStringLiteral("Análisis Externo"));
    QGroupBox *mercado
        = marco(pagina, QStringLiteral("Frame9"),
                QStringLiteral("Análisis del Mercado: Evolución previsible del Importe Neto de la "
                               "Cifra de Negocio para los próximos 3 años"),
                60, 60, 14040, 3780);
    const std::array<const char *, 3> nombres { "MinCantidad", "ProbableCantidad", "MaxCantidad" };
    // The columns say their unit: growth in percent of the quantities sold.
    const std::array<const char *, 3> titulos { "Mínimo (%)", "Probable (%)", "Máximo (%)" };
    for (int k = 0; k < 3; ++k) {
        QGroupBox *ano = marco(mercado, QStringLiteral("Frame10(%1)").arg(k),
                               QStringLiteral("Año n+%1").arg(k + 1), 240 + k * 4600, 480, 4380, 1350);
        for (int j = 0; j < 3; ++j) {
            etiqueta(ano, QString::fromUtf8(titulos[std::size_t(j)]), 150 + j * 1400, 330, 1300, 255,
                     Qt::AlignCenter);
            // The name takes the column's word and the year's index: k = 1 and j = 2 give
            // "MaxCantidad(1)".
            NumberBox *c
                = caja(ano, QStringLiteral("%1(%2)").arg(QLatin1String(nombres[std::size_t(j)])).arg(k),
                       QStringLiteral("####0.00%;;0.00%"), MinimoCambioCantidad, MaximoCambioCantidad,
                       150 + j * 1400, 660, 1300);
            d->mercado[std::size_t(k)][std::size_t(j)] = c;
            // A typed value that is no number in the range is refused with
            // the cause, and the box shows its value again.
            connect(c, &QLineEdit::editingFinished, this, [c] {
                bool ok = false;
                const QVariant v = NumberBox::parseText(c->text(), &ok);
                if (ok
                    && (common::isMissingValue(v)
                        || (v.toDouble() >= MinimoCambioCantidad && v.toDouble() <= MaximoCambioCantidad)))
                    return;
                c->setValue(c->value());
                common::MessageRequest aviso;
                aviso.icon = common::MessageIcon::Exclamation;
                aviso.text = mensajeCambioFueraDeRango();
                common::messages()->message(aviso);
            });
            // A change in one of the three boxes has the whole year checked, since the figures
            // must agree with one another.
            connect(c, &NumberBox::valueChanged, this, [this, k] { AjustarCantidades(k); });
        }
    }
}

void PoliticasEstrategicas::construirDatosExtra(const Enlazar &enlazar, const Ayuda &ayuda)
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("DatosExtra"));
    d->pestanas->addTab(pagina,
                        QStringLiteral("Datos Extra: Plan Estratégico con Inversión y mejora organizativa"));

    QGroupBox *economicos
        = marco(pagina, QStringLiteral("Frame11"), QStringLiteral("Datos Económicos"), 60, 60, 6900, 3780);
    static const FilaCaja cajasInversion[] = {
        { "ImporteInversion(0)", "Importe Total Inversión IVA incluido", "importeinversion",
          "###,###,##0.00;-###,###,##0.00;0.00", -kMaximoImporte, kMaximoImporte, 5 },
        { "TipoIVAInversion", "Tipo de IVA", "tipoivainversion", "##0.00%;;0.00%", 0, 100, 6 },
        { "AñosAmortizacionInversion", "Número de años de amortización de la Inversión", "anosinversion",
          "##0.00 ;;0.00", 0, 100, 4 },
    };
    static const FilaCaja cajasMejora[] = {
        { "TDBNumber123", "% Incremento de ingresos netos sobre el porcentaje más probable",
          "incrementoingresosnetos", "##0.00%;;0.00%", 0, 100, 3 },
        { "TDBNumber233", "% Disminución de gastos de explotación", "disminuciongastosexplotacion",
          "##0.00 %;;0.00%", 0, 100, 9 },
    };
    // The order of the two tables decides the places in d->inversion: the investment's three boxes
    // first, then the two of the improvement.
    std::vector<NumberBox *> cajas
        = filasDeCajas(economicos, cajasInversion, { 4560, 2100, 4000, 450 }, enlazar, ayuda);
    d->Check1 = new QCheckBox(QStringLiteral("&Financiación Externa (Préstamo)"), economicos);
    d->Check1->setObjectName(QStringLiteral("Check1"));
    d->Check1->setGeometry(twipsRect(420, 1740, 4000, 300));
    enlazar(d->Check1, QStringLiteral("financiacionexterna"));
    d->Prestamos = new QPushButton(QStringLiteral("&Definir condiciones del Préstamo"), economicos);
    d->Prestamos->setObjectName(QStringLiteral("Prestamos"));
    d->Prestamos->setGeometry(twipsRect(420, 2160, 3600, 420));

    QGroupBox *mejora = marco(pagina, QStringLiteral("Frame12"), QStringLiteral("Mejora organizativa"), 7080,
                              60, 7020, 1770);
    for (NumberBox *c : filasDeCajas(mejora, cajasMejora, { 5040, 1800, 4500, 600 }, enlazar, ayuda))
        cajas.push_back(c);
    // The copy does not check the size: 3 and 2 rows fill the 5 places of the array exactly. A row
    // added to either table needs the array enlarged.
    std::copy(cajas.begin(), cajas.end(), d->inversion.begin());

    QGroupBox *descripcion
        = marco(pagina, QStringLiteral("Frame13"), QStringLiteral("Breve descripción de la Inversión"), 7080,
                1890, 7020, 1950);
    auto *texto = new QPlainTextEdit(descripcion);
    texto->setObjectName(QStringLiteral("Text133"));
    texto->setGeometry(twipsRect(120, 300, 6780, 1530));
    texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    enlazar(texto, QStringLiteral("descripcioninversion"));
}

void PoliticasEstrategicas::conectarControles()
{
    connect(d->Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Also raised when code changes the selection, so ConectarDAtos blocks it and calls the
    // handler itself.
    connect(d->Combo2, &QComboBox::currentIndexChanged, this,
            [this](int posicion) { Combo2_Click(posicion); });
    // Ticking by the user puts 100 experiments; filling the box from the row
    // does not (the row's number stays).
    connect(d->TestStress, &QCheckBox::clicked, this, [this](bool marcado) {
        if (marcado)
            d->Experimentos->setValue(double(ExperimentosAlMarcar));
    });
    // The tick follows the number of experiments. setChecked does not raise `clicked`, so this
    // cannot set off the handler above and the two do not chase each other. While a model loads,
    // the tick comes from the row's teststress column instead.
    connect(d->Experimentos, &NumberBox::valueChanged, this, [this](const QVariant &valor) {
        if (d->llenando)
            return;
        d->TestStress->setChecked(testStressPorExperimentos(d->Experimentos->valueOr(0.0)));
        Q_UNUSED(valor);
    });
    for (QComboBox *lista : { d->cobros, d->pagos }) {
        // `activated` comes from a choice by the user; an index set by code does not raise it.
        connect(lista, &QComboBox::activated, this,
                [this, lista](int indice) { Combo1_Click(lista, indice); });
    }
    // `toggled` also comes when the binding ticks the box from a loaded row. The tag on Prestamos
    // is what keeps the loan window from opening then.
    connect(d->Check1, &QCheckBox::toggled, this, [this](bool marcado) { Check1_Click(marcado); });
    connect(d->Prestamos, &QPushButton::clicked, this, [this] { Prestamos_Click(); });
}

// --- opening ---------------------------------------------------------------------

void PoliticasEstrategicas::Inicializar(qint64 idano1, qint64 idempresa)
{
    // For the first model conectado is still false and nothing is stored. When descargar fails,
    // the return comes before ConectarDAtos, so the new ids are dropped and the old row stays
    // loaded.
    common::trappedWithPrefix(u"Error en Inicializar Políticas Estratégicas: ", [&] {
        // Another model: what this one holds is stored first; when it cannot
        // be, the window stays on it with what was typed.
        if (d->conectado && !descargar())
            return;
        ConectarDAtos(idano1, idempresa);
    });
}

void PoliticasEstrategicas::ConectarDAtos(qint64 idano1, qint64 idempresa)
{
    // Stays on until the end of the load, because filling the row can tick Check1, whose handler
    // would otherwise open the loan window.
    ponerEtiqueta(d->Prestamos, kCancel);
    d->llenando = true;
    // Set back before loading, so that if conectar throws, closing the window does not store
    // controls that belong to no loaded model.
    d->conectado = false;
    // The boxes of the previous model's analysis are not this model's.
    for (auto &ano : d->mercado) {
        // Done under llenando, so emptying the boxes one by one does not start the ordering of the
        // year's figures.
        for (NumberBox *c : ano)
            c->clearValue();
    }
    try {
        d->politicas.conectar(idano1, idempresa);
    } catch (...) {
        // Without this the flag would outlive the failure and the handlers would go on ignoring
        // what the user types.
        d->llenando = false;
        throw;
    }
    d->conectado = true;
    data::Recordset &datos = d->politicas.datos();
    // A missing row or an empty column both count as not ticked; the test for a missing value
    // comes before the conversion.
    const QVariant testStress = datos.hasCurrentRow() ? datos.value(u"teststress") : QVariant();
    d->TestStress->setChecked(!common::isMissingValue(testStress) && common::CDbl(testStress) != 0);
    d->politicas.ConectarDatosPrestamos();
    // Needs the hidden term boxes filled from the row, so it follows conectar.
    seleccionarPlazos();
    d->llenando = false;

    // The plan type: its switch runs on every selection, the filling's too.
    const int tipo = d->politicas.tipoPlanInicial();
    // Blocking the signal and calling the handler by hand makes it run one time in each case. Two
    // models of the same type would raise no change and skip the handler, while a different type
    // would run it twice.
    const QSignalBlocker bloqueo(d->Combo2);
    // A type outside the list selects nothing, and Combo2_Click returns at once on -1.
    d->Combo2->setCurrentIndex(tipo >= 0 && tipo < d->Combo2->count() ? tipo : -1);
    Combo2_Click(d->Combo2->currentIndex());

    CargarAnalisisExterno();
    ponerEtiqueta(d->Prestamos, QString());
}

void PoliticasEstrategicas::seleccionarPlazos()
{
    // The tag on cobros stands for both lists, as Combo1_Click looks at it whichever list called.
    ponerEtiqueta(d->cobros, kCancel);
    d->cobros->setCurrentIndex(posicionPlazo(d->cobrosClientes->value()));
    d->pagos->setCurrentIndex(posicionPlazo(d->pagosProveedores->value()));
    ponerEtiqueta(d->cobros, QString());
}

void PoliticasEstrategicas::CargarAnalisisExterno()
{
    // Without a stored analysis the boxes keep what they hold, which is nothing, since
    // ConectarDAtos has emptied them.
    const std::optional<AnalisisMercado> analisis = d->politicas.CargarAnalisisExterno();
    if (!analisis)
        return;
    // The three figures of a year arrive one after another. Without the flag the first would be
    // adjusted against boxes not yet filled, and the stored figures could change just by being
    // shown.
    d->ajustando = true;
    for (std::size_t k = 0; k < 3; ++k) {
        d->mercado[k][0]->setValue((*analisis)[k].minimo);
        d->mercado[k][1]->setValue((*analisis)[k].probable);
        d->mercado[k][2]->setValue((*analisis)[k].maximo);
    }
    d->ajustando = false;
}

AnalisisMercado PoliticasEstrategicas::analisisMostrado() const
{
    // Empty boxes pass on as missing values and not as 0. Text typed but not yet committed is not
    // in value(), which is why descargar commits the focused box first.
    AnalisisMercado a;
    for (std::size_t k = 0; k < 3; ++k)
        a[k] = { d->mercado[k][0]->value(), d->mercado[k][1]->value(), d->mercado[k][2]->value() };
    return a;
}

// --- handlers ----------------------------------------------------------------------

void PoliticasEstrategicas::Combo2_Click(int posicion)
{
    if (posicion < 0)
        return;
    const EfectoTipoPlan efecto = efectoTipoPlan(posicion);
    // Tab 2 is the extra data page, by the order in which construir adds the pages.
    d->pestanas->setTabEnabled(2, efecto.terceraPestana);
    // With SinCambio the five boxes stay enabled or disabled as the previous type left them.
    if (efecto.cajas != EfectoTipoPlan::Cajas::SinCambio) {
        for (NumberBox *c : d->inversion)
            c->setEnabled(efecto.cajas == EfectoTipoPlan::Cajas::Habilitadas);
    }
    // The row takes the zeros and the type; the bound boxes follow it.
    d->politicas.aplicarTipoPlan(posicion);
}

void PoliticasEstrategicas::Combo1_Click(QComboBox *lista, int indice)
{
    if (etiquetaCancel(d->cobros) || indice < 0)
        return;
    ponerEtiqueta(d->cobros, kCancel);
    // The chosen days go into the hidden box of the same list, and its binding takes them to the
    // row. The row is then saved at once, where the other fields wait for descargar.
    NumberBox *oculta = lista == d->cobros ? d->cobrosClientes : d->pagosProveedores;
    oculta->setValue(lista->itemData(indice));
    ponerEtiqueta(d->cobros, QString());
    // A failed save has said so; the row keeps the term for the next one.
    static_cast<void>(d->politicas.guardarFila());
}

void PoliticasEstrategicas::Check1_Click(bool marcado)
{
    d->Prestamos->setEnabled(marcado);
    if (!marcado)
        return;
    // Pending events, such as the repaint of the tick, are handled before the loan window is
    // built.
    QCoreApplication::processEvents();
    Prestamos_Click();
}

void PoliticasEstrategicas::Prestamos_Click()
{
    // Refuses while a model is loading, when the call comes from the row's own tick, and when
    // there is no model whose loan could be edited.
    if (etiquetaCancel(d->Prestamos) || !d->conectado)
        return;
    // A loan window already open stays the one.
    if (d->ventanaPrestamo) {
        d->ventanaPrestamo->raise();
        d->ventanaPrestamo->activateWindow();
        return;
    }
    // Has no parent, so it must be freed by hand: anadirPrestamo_Descargado does it when the
    // window unloads, and the destructor does it otherwise.
    auto *ventana = new loans::FinancieroAnadirPrestamoFRM();
    d->ventanaPrestamo = ventana;
    connect(ventana, &loans::FinancieroAnadirPrestamoFRM::GuardarPrestamo, this,
            [this](loans::CPrestamos *prestamo) { anadirPrestamo_GuardarPrestamo(prestamo); });
    connect(ventana, &loans::FinancieroAnadirPrestamoFRM::Descargado, this,
            [this] { anadirPrestamo_Descargado(); });
    ventana->Prestamos()->Idano = d->politicas.idano();
    // The order matters: the loans are connected, the search stands on the one with the plan's
    // name, and the loan window then reads the recordset where the search left it.
    d->politicas.ConectarDatosPrestamos();
    d->politicas.buscarPrestamo(nombrePrestamoPlan());
    // At EOF (no loan of that name) the window keeps its own defaults.
    ventana->CargarPrestamoDesdeRST(d->politicas.prestamosHipotecarios());
    ventana->setWindowTitle(QStringLiteral("Modificar el Préstamo"));
    ventana->animacionMostrar(this);
}

void PoliticasEstrategicas::anadirPrestamo_GuardarPrestamo(loans::CPrestamos *prestamo)
{
    // A null loan starts no wait and leaves one already running as it was.
    if (!prestamo)
        return;
    // The loan and its instalment now: the loan window may be gone before
    // the wait ends.
    d->espera.empezar(prestamo->idprestamo, prestamo->ImporteCuota(),
                      [this](qint64 idprestamo) { return d->politicas.cuotaGuardada(idprestamo); });
    // A new save replaces the wait in course. The timer is stopped and the first try made at once,
    // so a loan already stored needs no pause, and if it is not, the pause starts whole.
    d->temporizadorEspera->stop();
    intentarCuota();
}

void PoliticasEstrategicas::intentarCuota()
{
    // A tick can arrive when nothing is being waited for any more; it just stops the timer.
    if (!d->espera.activa()) {
        d->temporizadorEspera->stop();
        return;
    }
    // Esperar is the one answer that keeps trying; any other ends the wait and falls through to
    // the stop below.
    if (d->espera.intentar(*common::messages()) == loans::EsperaCuotaPrestamo::Resultado::Esperar) {
        // A timer already running keeps its rhythm; starting it again would begin its interval
        // anew.
        if (!d->temporizadorEspera->isActive())
            d->temporizadorEspera->start();
        return;
    }
    d->temporizadorEspera->stop();
}

void PoliticasEstrategicas::anadirPrestamo_Descargado()
{
    // Raised more than once by the loan window: the first one releases it.
    if (loans::FinancieroAnadirPrestamoFRM *ventana = d->ventanaPrestamo.data()) {
        // The pointer is emptied first, so a repeated signal finds nothing to release. The
        // deletion is deferred because this runs inside a signal of that same window, which must
        // still exist when the handler returns.
        d->ventanaPrestamo.clear();
        ventana->deleteLater();
    }
}

void PoliticasEstrategicas::AjustarCantidades(int k)
{
    // Returns while a model is being filled in and when the change comes from the setValue calls
    // below.
    if (d->ajustando || d->llenando)
        return;
    std::array<NumberBox *, 3> &cajas = d->mercado[std::size_t(k)];
    // The typed figures are kept apart because ajustarCambio alters its argument in place, and the
    // notice further down has to name both sets.
    const CambioCantidad tecleado { cajas[0]->value(), cajas[1]->value(), cajas[2]->value() };
    CambioCantidad c = tecleado;
    ajustarCambio(c);
    // All three boxes are written back, and each write can raise valueChanged; the flag stops
    // those from coming in here again.
    d->ajustando = true;
    cajas[0]->setValue(c.minimo);
    cajas[1]->setValue(c.probable);
    cajas[2]->setValue(c.maximo);
    d->ajustando = false;
    // Said where it was typed: the year, the figures typed and those taken.
    const auto cifras = [](const CambioCantidad &x) {
        return std::array<double, 3> { common::CDbl(x.minimo), common::CDbl(x.probable), common::CDbl(x.maximo) };
    };
    // A year still incomplete gets no notice. This test must precede the calls of `cifras`, which
    // convert all three figures to numbers.
    if (common::isMissingValue(c.minimo) || common::isMissingValue(c.probable) || common::isMissingValue(c.maximo))
        return;
    const QString aviso = avisoRangoOrdenado(
        QStringLiteral("año n+%1, variación de las cantidades vendidas").arg(k + 1), cifras(tecleado), cifras(c));
    // An empty text means there is nothing to tell, and no message appears. The first year, k = 0,
    // is named "año n+1".
    if (!aviso.isEmpty()) {
        common::MessageRequest m;
        m.icon = common::MessageIcon::Exclamation;
        m.text = aviso;
        common::messages()->message(m);
    }
}

void PoliticasEstrategicas::Command1_Click()
{
    // Goes through closeEvent, so the button stores just as the title bar does, and the window may
    // still be open afterwards if the save failed.
    close();
    QCoreApplication::processEvents();
}

// Returns false when the data could not be stored, and both callers then keep the current model.
// The focused widget may belong to another window, hence the test that it lies inside this one.
// Committing first lets a market figure pass through AjustarCantidades before analisisMostrado
// reads it.
bool PoliticasEstrategicas::descargar()
{
    // A value typed in the box that has the focus is taken first.
    if (auto *enFoco = qobject_cast<NumberBox *>(QApplication::focusWidget()); enFoco && isAncestorOf(enFoco))
        enFoco->commitText();
    return d->politicas.descargar(analisisMostrado(), d->TestStress->isChecked());
}

void PoliticasEstrategicas::closeEvent(QCloseEvent *event)
{
    // Every unload, by "Salir" or by the title bar's box, stores the
    // analysis, the stress-test flag and the plan row; a failed save the
    // user did not give up keeps the window.
    if (d->conectado && !guardarAntesDeCerrar(*common::messages(), [this] { return descargar(); })) {
        // The messages gave the focus away: the window stays, in front.
        raise();
        activateWindow();
        event->ignore();
        return;
    }
    // The wait for the instalment is dropped once the close is certain; a refused close has
    // returned above and leaves it running.
    d->espera.cancelar();
    d->temporizadorEspera->stop();
    QWidget::closeEvent(event);
}

// --- help icons ----------------------------------------------------------------------

void PoliticasEstrategicas::mostrarAyuda(int indice)
{
    const common::ProgramContext &contexto = common::ProgramContext::current();
    // The icon is told by its index within the whole list, with the normal and the highlighted
    // picture, and objectName() says which window's help is wanted.
    data::mostrarAyudaIcono(QList<QLabel *>(d->ayuda.begin(), d->ayuda.end()), indice,
                            QPixmap(contexto.helpIcon()), QPixmap(contexto.helpIconHighlighted()),
                            objectName());
}

bool PoliticasEstrategicas::eventFilter(QObject *vigilado, QEvent *evento)
{
    if (evento->type() == QEvent::Enter) {
        // The position in the list is the help index, so the icon found gives the text to show
        // directly.
        for (std::size_t i = 0; i < d->ayuda.size(); ++i) {
            if (vigilado == d->ayuda[i])
                mostrarAyuda(int(i));
        }
    }
    // The event goes on to the base class and is not consumed, so the icon still handles the
    // pointer as usual.
    return QWidget::eventFilter(vigilado, evento);
}

} // namespace strategic
