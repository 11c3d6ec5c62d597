#include "businessplan/entry/widgets/introducirdatosfrm1.h"

#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/imagenesplan.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/entry/cajasplan.h"
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/formatosplan.h"
#include "businessplan/entry/widgets/columnasrejilla.h"
#include "businessplan/entry/widgets/introducirdatosfrm1_p.h"
#include "businessplan/entry/widgets/pasocostes.h"
#include "businessplan/entry/widgets/pasofinanciacion.h"
#include "businessplan/entry/widgets/pasoinversion.h"
#include "common/errortrap.h"
#include "common/findings.h"
#include "common/guardarantesdecerrar.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/variants.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/recordset.h"
#include "data/widgets/fieldbinding.h"
#include "data/widgets/rejillaregistros.h"
#include "report/documentotexto.h"
#include "report/editortexto.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace businessplan {

namespace {

using common::twipsRect;

constexpr QStringView CarpetaPasos = u"\\datoslocales\\mask\\cmi\\";
constexpr QStringView NombreVentana = u"IntroducirDatosFRM1";
constexpr QStringView Guardia = u"Cancel";

// The steps' page names, by step number.
constexpr const char *PaginasPasos[] = { "TabDescripciones1", "TabControlPage1", "TabControlPage2",
                                         "TabControlPage3",   "TabControlPage4", "TabControlPage9" };

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp change the tab of the
// innermost step holding the keyboard, as in any tab widget, also from a
// combo box (which takes Ctrl+PgDown as a value). Ctrl+PgDown and Ctrl+PgUp
// also from a box or a button (Qt's tab widget takes only Ctrl+Tab). Past
// the last sub-step, or before the first, they go on to the steps. In a
// grid Ctrl+PgDown and Ctrl+PgUp change it, while Ctrl+Tab stays the suite's
// way out of the grid (Tab goes from cell to cell there). A text box keeps
// Qt's own handling. The help band below the steps changes the steps with
// all four keys.
// Installed on the application: the suite's key filter sits there too.
class TeclasDePaso : public QObject
{
public:
    TeclasDePaso(QTabWidget &pasos, QWidget &ayuda, QWidget &ventana)
        : QObject(&ventana)
        , m_pasos(pasos)
        , m_ayuda(ayuda)
        , m_ventana(ventana)
    {
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType())
            return false;
        const int sentido = sentidoDe(*static_cast<QKeyEvent *>(evento));
        auto *w = static_cast<QWidget *>(objeto);
        if (!sentido || w != QApplication::focusWidget() || !m_ventana.isActiveWindow())
            return false;
        if (w == &m_ayuda) {
            avanzar(m_pasos, sentido);
            return true;
        }
        if (!m_pasos.isAncestorOf(w))
            return false;
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        const bool tab = tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab;
        bool tomada = false;
        for (QWidget *p = w; p && p != &m_pasos; p = p->parentWidget()) {
            if (qobject_cast<QAbstractItemView *>(p) && tab)
                return false;
            if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractItemView *>(p))
                tomada = true;
            else if (qobject_cast<QTextEdit *>(p) || qobject_cast<QPlainTextEdit *>(p))
                return false;
        }
        if (!tomada && tab)
            return false;
        QTabWidget *pestanas = &m_pasos;
        for (QWidget *p = w->parentWidget(); p && p != &m_pasos; p = p->parentWidget())
            if (auto *t = qobject_cast<QTabWidget *>(p)) {
                pestanas = t;
                break;
            }
        const int n = pestanas->count();
        const int destino = pestanas->currentIndex() + sentido;
        // Past the last sub-step (or before the first): the next step (or the
        // one before), as the user reads them.
        if (pestanas != &m_pasos && (destino < 0 || destino >= n))
            pestanas = &m_pasos;
        avanzar(*pestanas, sentido);
        return true;
    }

private:
    // One tab on (1) or back (-1), round from the last to the first.
    static void avanzar(QTabWidget &pestanas, int sentido)
    {
        const int total = pestanas.count();
        pestanas.setCurrentIndex((pestanas.currentIndex() + sentido + total) % total);
    }

    static int sentidoDe(const QKeyEvent &tecla)
    {
        const Qt::KeyboardModifiers m = tecla.modifiers() & ~Qt::KeypadModifier;
        if (!(m & Qt::ControlModifier) || (m & (Qt::AltModifier | Qt::MetaModifier)))
            return 0;
        const bool atras = m & Qt::ShiftModifier;
        switch (tecla.key()) {
        case Qt::Key_Tab:
            return atras ? -1 : 1;
        case Qt::Key_Backtab:
            return -1;
        case Qt::Key_PageDown:
            return atras ? 0 : 1;
        case Qt::Key_PageUp:
            return atras ? 0 : -1;
        default:
            return 0;
        }
    }

    QTabWidget &m_pasos;
    QWidget &m_ayuda;
    QWidget &m_ventana;
};

// Which step's page each help icon stands on, and where (twips on the page).
struct SitioIcono
{
    int paso;
    int left;
    int top;
};
constexpr SitioIcono SitiosIconos[21] = {
    { 1, 16260, 90 },   { 3, 8250, 400 },   { 1, 16260, 420 },  { 3, 7500, 1300 },  { 3, 7500, 1750 },
    { 2, 16260, 90 },   { 2, 16260, 420 },  { 2, 16260, 750 },  { 2, 16260, 1080 }, { 4, 16260, 90 },
    { 4, 16260, 420 },  { 5, 16260, 1800 }, { 5, 16260, 2250 }, { 5, 16260, 2700 }, { 5, 16260, 3150 },
    { 5, 16260, 3600 }, { 0, 7000, 315 },   { 0, 7000, 765 },   { 0, 4750, 1665 },  { 0, 4750, 2115 },
    { 0, 5500, 2715 },
};

} // namespace

// --- construction ---------------------------------------------------------------

IntroducirDatosFRM1::IntroducirDatosFRM1(std::unique_ptr<EntradaPlan> entrada, QWidget *propietario)
    : QWidget(propietario, Qt::Window)
    , d(std::make_unique<Datos>())
{
    d->q = this;
    d->entrada = std::move(entrada);
    d->derechoAyuda = &IntroducirDatosFRM1::derechoAyudaPrograma;
    d->construir();
    d->conectar();
}

IntroducirDatosFRM1::~IntroducirDatosFRM1()
{
    QObject::disconnect(d->alSalirDeCaja);
}

EntradaPlan &IntroducirDatosFRM1::entrada()
{
    return *d->entrada;
}

PasoCostes &IntroducirDatosFRM1::pasoCostes()
{
    return *d->costes;
}

PasoInversion &IntroducirDatosFRM1::pasoInversion()
{
    return *d->inversion;
}

void IntroducirDatosFRM1::setCarpetas(const QString &instalacion, const QString &usuario)
{
    d->instalacion = instalacion;
    d->usuario = usuario;
    d->editorTexto->setCarpetasRecursos(instalacion, usuario);
    d->documentoAyuda->setCarpetas(instalacion, usuario);
}

void IntroducirDatosFRM1::setSimboloMoneda(const QString &simbolo)
{
    d->simbolo = simbolo;
}

void IntroducirDatosFRM1::setDerechoAyuda(std::function<bool()> derecho)
{
    d->derechoAyuda = std::move(derecho);
}

bool IntroducirDatosFRM1::derechoAyudaPrograma()
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    const common::SessionInfo &sesion = contexto.session();
    return contexto.programa().EscribiendoAyuda || (sesion.isSignedIn() && sesion.isAdministrator());
}

QLabel *IntroducirDatosFRM1::Datos::fondo(QWidget *pagina, const char *nombre)
{
    auto *f = new QLabel(pagina);
    f->setObjectName(QString::fromLatin1(nombre));
    f->setScaledContents(true);
    f->lower();
    return f;
}

QLabel *IntroducirDatosFRM1::Datos::etiqueta(QWidget *padre, const QString &texto, int left, int top,
                                             int width, int height)
{
    auto *e = new QLabel(texto, padre);
    e->setGeometry(twipsRect(left, top, width, height));
    e->setWordWrap(height > 400);
    return e;
}

common::NumberBox *IntroducirDatosFRM1::Datos::caja(QWidget *padre, const QString &nombre, double minimo,
                                                    double maximo, const QString &formato)
{
    auto *c = new common::NumberBox(padre);
    c->setObjectName(nombre);
    c->setRange(minimo, maximo);
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!formato.isEmpty()) {
        c->setDisplayFormat(formato);
        c->setEditFormat(formato);
    }
    return c;
}

QLabel *IntroducirDatosFRM1::Datos::crearIcono(int indice, QWidget *padre, int left, int top)
{
    auto *icono = new QLabel(padre);
    icono->setObjectName(QStringLiteral("ayuda(%1)").arg(indice));
    icono->setGeometry(twipsRect(left, top, 240, 240));
    icono->setScaledContents(true);
    icono->setMouseTracking(true);
    icono->installEventFilter(q);
    return icono;
}

void IntroducirDatosFRM1::Datos::construir()
{
    q->setObjectName(NombreVentana.toString());
    q->setWindowTitle(QStringLiteral("Plan de Empresa"));
    q->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                      | Qt::WindowMinimizeButtonHint);
    q->setFixedSize(twipsRect(0, 0, 16800, 10050).size());
    {
        // Only while this window has the focus: a panel it opened takes its
        // own Escape.
        auto *tecla = new QShortcut(QKeySequence(Qt::Key_Escape), q);
        tecla->setContext(Qt::WindowShortcut);
        QObject::connect(tecla, &QShortcut::activated, q, [this] { escape(); });
        const auto seguir = [tecla, this](QWindow *foco) {
            tecla->setEnabled(foco && foco == q->windowHandle());
        };
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, tecla, seguir);
        seguir(QGuiApplication::focusWindow());
    }

    fondoVentana = fondo(q, "fondo1");
    fondoVentana->setGeometry(q->rect());

    pasos = new QTabWidget(q);
    pasos->setObjectName(QStringLiteral("TabControl1"));
    pasos->setGeometry(twipsRect(45, 45, 16710, 8280));

    costes = new PasoCostes(*entrada, entrada->entradas().mensajes);
    inversion = new PasoInversion(*entrada, entrada->entradas().mensajes);
    QWidget *construidas[6]
        = { construirPaso0(), costes, inversion, construirPaso3(), construirPaso4(), construirPaso5() };
    for (int i = 0; i < 6; ++i) {
        QWidget *pagina = construidas[i];
        pagina->setObjectName(QString::fromLatin1(PaginasPasos[i]));
        pasos->addTab(pagina, QString::fromUtf16(TitulosPasos[i]));
        paginas.append(pagina);
        // The backgrounds follow their page's size.
        pagina->installEventFilter(q);
    }
    fondos = { paginas[0]->findChild<QLabel *>(QStringLiteral("fondoPaso0")),
               nullptr,
               nullptr,
               paginas[3]->findChild<QLabel *>(QStringLiteral("fondoPaso3")),
               paginas[4]->findChild<QLabel *>(QStringLiteral("fondoPaso4")),
               paginas[5]->findChild<QLabel *>(QStringLiteral("fondoPaso5")) };

    for (int i = 0; i < 21; ++i)
        iconos.append(
            crearIcono(i, paginas[SitiosIconos[i].paso], SitiosIconos[i].left, SitiosIconos[i].top));

    // The step help along the bottom: rich text read as the report editor
    // reads it (no network, pictures only from the two folders).
    textoayuda = new QTextEdit(q);
    textoayuda->setObjectName(QStringLiteral("textoayuda"));
    documentoAyuda = new report::DocumentoTexto(textoayuda);
    // The editor lays the help out and paints it (the document's own layout
    // draws nothing: it waits for a paginator).
    documentoAyuda->setDocumentLayout(nullptr);
    textoayuda->setDocument(documentoAyuda);
    textoayuda->setGeometry(twipsRect(45, 8400, 16710, 1560));
    textoayuda->installEventFilter(q);
    // Read only: the help is the step's, not a box to type in (see
    // ayudaSoloLectura).
    textoayuda->setReadOnly(true);
    // Read, not filled in: no stop of the Tab key, which a click on it
    // (to scroll, or to write help) passes on as from any control.
    textoayuda->setFocusPolicy(Qt::ClickFocus);
    textoayuda->setTabChangesFocus(true);
    textoayuda->hide();
    qApp->installEventFilter(new TeclasDePaso(*pasos, *textoayuda, *q));

    vigilaCalculo = new QTimer(q);
    vigilaCalculo->setInterval(250);
}

QWidget *IntroducirDatosFRM1::Datos::construirPaso0()
{
    auto *p = new QWidget;
    fondo(p, "fondoPaso0");
    etiqueta(p, QStringLiteral("Empresa Valoradora"), 240, 330, 2850, 300);
    empresavaloradora = new QLineEdit(p);
    empresavaloradora->setObjectName(QStringLiteral("empresavaloradora"));
    empresavaloradora->setGeometry(twipsRect(3150, 285, 3750, 345));
    empresavaloradora->setMaxLength(255);
    etiqueta(p, QStringLiteral("Empresa Valorada"), 240, 780, 2850, 300);
    empresaValorada = new QLineEdit(p);
    empresaValorada->setObjectName(QStringLiteral("EmpresaValorada"));
    empresaValorada->setGeometry(twipsRect(3150, 735, 3750, 345));
    empresaValorada->setMaxLength(255);
    autoempleo = new QCheckBox(QStringLiteral("&Autoempleo de los Promotores"), p);
    autoempleo->setObjectName(QStringLiteral("autoempleo"));
    autoempleo->setGeometry(twipsRect(240, 1200, 4000, 330));
    etiqueta(p, QStringLiteral("Tasa Impositiva"), 240, 1680, 2850, 300);
    // A profit tax takes a share of the profit: no negative rate.
    tasaImpositiva
        = caja(p, QStringLiteral("tasa_impositiva"), 0, 100, QString::fromUtf16(FormatoPorcentaje));
    tasaImpositiva->setFieldName(nombreCaja(u"tasa_impositiva"));
    tasaImpositiva->setGeometry(twipsRect(3150, 1635, 1500, 345));
    etiqueta(p, QStringLiteral("Tasa Libre de Riesgo"), 240, 2130, 2850, 300);
    tasaLibreRiesgo
        = caja(p, QStringLiteral("tasa_libre_riesgo"), -100, 100, QString::fromUtf16(FormatoPorcentaje));
    tasaLibreRiesgo->setFieldName(nombreCaja(u"tasa_libre_riesgo"));
    tasaLibreRiesgo->setGeometry(twipsRect(3150, 2085, 1500, 345));

    etiqueta(p, QStringLiteral("Política de Cobros a Clientes"), 240, 2730, 2850, 300);
    combo[0] = new QComboBox(p);
    combo[0]->setGeometry(twipsRect(3150, 2685, 2250, 345));
    etiqueta(p, QStringLiteral("Política de Pagos a Proveedores"), 240, 3180, 2850, 300);
    combo[2] = new QComboBox(p);
    combo[2]->setGeometry(twipsRect(3150, 3135, 2250, 345));
    // The stored terms, set through the lists.
    politicaClientes
        = caja(p, QStringLiteral("Politica_CobrosPagos_clientes"), -1e9, 1e9, QStringLiteral("0"));
    politicaClientes->hide();
    politicaProveedores
        = caja(p, QStringLiteral("Politica_CobrosPagos_proveedores"), -1e9, 1e9, QStringLiteral("0"));
    politicaProveedores->hide();

    construirDescripciones(p);
    return p;
}

QWidget *IntroducirDatosFRM1::Datos::construirPaso3()
{
    auto *p = new QWidget;
    fondo(p, "fondoPaso3");
    const QString moneda = formatoMonedaPresentacion(simbolo);
    etiqueta(p, QStringLiteral("Ventas medias mensuales estimadas año 1 (Base imponible)"), 300, 400, 5500,
             300);
    // Sales are an income: a negative figure is refused where it is typed.
    ventasMensuales = caja(p, QStringLiteral("ventas_mensuales"), 0, 99999999999, moneda);
    ventasMensuales->setFieldName(nombreCaja(u"ventas_mensuales"));
    ventasMensuales->setGeometry(twipsRect(5900, 360, 2250, 345));
    etiqueta(p, QStringLiteral("Total Anual año 1"), 300, 850, 5500, 300);
    for (int i = 0; i < 3; ++i) {
        c5[i] = caja(p, QStringLiteral("c5(%1)").arg(i), -999999999999, 999999999999, moneda);
        c5[i]->setGeometry(twipsRect(5900, 810, 2250, 345));
        c5[i]->setVisible(i == 2);
    }
    c5[2]->setReadOnly(true);
    c5[2]->setFocusPolicy(Qt::NoFocus);
    etiqueta(p, QStringLiteral("IVA soportado"), 300, 1300, 5500, 300);
    ivaSoportado
        = caja(p, QStringLiteral("Porcentaje_iva_soportado"), 0, 100, QString::fromUtf16(FormatoPorcentaje));
    ivaSoportado->setFieldName(nombreCaja(u"iva_soportado"));
    ivaSoportado->setGeometry(twipsRect(5900, 1260, 1500, 345));
    etiqueta(p, QStringLiteral("IVA Repercutido"), 300, 1750, 5500, 300);
    ivaRepercutido = caja(p, QStringLiteral("porcentaje_iva_repercutido"), 0, 100,
                          QString::fromUtf16(FormatoPorcentaje));
    ivaRepercutido->setFieldName(nombreCaja(u"iva_repercutido"));
    ivaRepercutido->setGeometry(twipsRect(5900, 1710, 1500, 345));

    // The growth matrix: one row per cost group, one column per year.
    auto *titulo = etiqueta(p, QStringLiteral("Variación sobre el año anterior"), 300, 2450, 6000, 300);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    for (int j = 0; j < 4; ++j) {
        auto *ano = etiqueta(p, QStringLiteral("Año %1").arg(j + 2), 3600 + j * 1500, 2850, 1350, 300);
        ano->setAlignment(Qt::AlignCenter);
        ano->setFont(negrita);
    }
    for (int i = 0; i < 4; ++i) {
        etiqueta(p, QString::fromUtf16(FilasMatriz[i].titulo), 300, 3290 + i * 450, 3200, 300);
        for (int j = 0; j < 4; ++j) {
            const int indice = 2 + i * 4 + j;
            c51[indice] = caja(p, QStringLiteral("c51(%1)").arg(indice), -99, 1000,
                               QString::fromUtf16(FormatoPorcentajeMatriz));
            c51[indice]->setFieldName(QStringLiteral("El crecimiento anual"));
            c51[indice]->setGeometry(twipsRect(3600 + j * 1500, 3250 + i * 450, 1350, 345));
            c51[indice]->installEventFilter(q);
        }
    }
    ventasMensuales->installEventFilter(q);
    return p;
}

QWidget *IntroducirDatosFRM1::Datos::construirPaso4()
{
    financiacion = new PasoFinanciacion(*entrada, entrada->entradas().mensajes);
    // The total box takes the focus colours of the other c51 boxes.
    financiacion->c51()->installEventFilter(q);
    QObject::connect(financiacion, &PasoFinanciacion::financiacionPedida, q, [this] { calcularTotales(); });
    return financiacion;
}

QWidget *IntroducirDatosFRM1::Datos::construirPaso5()
{
    auto *p = new QWidget;
    fondo(p, "fondoPaso5");
    cabeza = new QLabel(p);
    cabeza->setObjectName(QStringLiteral("Picture1"));
    cabeza->setGeometry(twipsRect(0, 0, 16650, 900));
    cabeza->setScaledContents(true);
    image8 = new QLabel(p);
    image8->setObjectName(QStringLiteral("Image8"));
    image8->setGeometry(twipsRect(300, 1050, 9000, 6450));
    image8->setScaledContents(true);
    image8->setFrameShape(QFrame::StyledPanel);

    calcularGrafico = new QPushButton(QStringLiteral("&Calcular Gráfico"), p);
    calcularGrafico->setObjectName(QStringLiteral("CalcularGrafico"));
    calcularGrafico->setGeometry(twipsRect(10200, 1050, 3000, 450));
    informeCliente = new QPushButton(QStringLiteral("&Informe para el Emprendedor"), p);
    informeCliente->setObjectName(QStringLiteral("InformeCliente"));
    informeCliente->setGeometry(twipsRect(13350, 1050, 3000, 450));
    informeCliente->setEnabled(false);

    const QString moneda = formatoMonedaPresentacion(simbolo);
    etiqueta(p, QStringLiteral("% Umbral de Insolvencia"), 10200, 1800, 4100, 300);
    umbral = caja(p, QStringLiteral("TDBNumber4"), -100, 100, QString::fromUtf16(FormatoPorcentaje));
    umbral->setFieldName(nombreCaja(u"porcentaje_umbral_insolvencia"));
    umbral->setGeometry(twipsRect(14400, 1770, 1800, 345));
    umbral->installEventFilter(q);
    etiqueta(p, QStringLiteral("% Margen de Contribución de las ventas"), 10200, 2250, 4100, 300);
    margen1 = caja(p, QStringLiteral("margen_contribucion1"), 0, 100, QString::fromUtf16(FormatoPorcentaje));
    margen1->setFieldName(nombreCaja(u"margen_contribucion"));
    margen1->setGeometry(twipsRect(14400, 2220, 1800, 345));
    etiqueta(p, QStringLiteral("Ventas medias mensuales (Base imponible)"), 10200, 2700, 4100, 300);
    ventas1 = caja(p, QStringLiteral("ventas_mensuales1"), 0, 99999999999, moneda);
    ventas1->setFieldName(nombreCaja(u"ventas_mensuales"));
    ventas1->setGeometry(twipsRect(14400, 2670, 1800, 345));
    etiqueta(p, QStringLiteral("Política de Cobros a Clientes"), 10200, 3150, 4100, 300);
    combo[1] = new QComboBox(p);
    combo[1]->setGeometry(twipsRect(14400, 3120, 1800, 345));
    etiqueta(p, QStringLiteral("Política de Pagos a Proveedores"), 10200, 3600, 4100, 300);
    combo[3] = new QComboBox(p);
    combo[3]->setGeometry(twipsRect(14400, 3570, 1800, 345));
    for (int i = 0; i < 4; ++i)
        combo[i]->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
    return p;
}

void IntroducirDatosFRM1::Datos::guardarAlSalirDeCaja(QWidget *antes)
{
    if (guardandoCaja || falloAlSalir || !antes || !q->isAncestorOf(antes) || RunGuard::held())
        return;
    const bool enlazada = std::any_of(enlaces.begin(), enlaces.end(), [antes](const data::FieldBinding *b) {
        QWidget *caja = b->box();
        return caja && (caja == antes || caja->isAncestorOf(antes));
    });
    if (!enlazada || !entrada->datos().hasCurrentRow())
        return;
    ceroSiVacia(antes);
    if (entrada->datos().editMode() == data::Recordset::EditMode::None)
        return;
    // A failed save tells it once; the focus its message takes saves nothing.
    guardandoCaja = true;
    bool guardado = false;
    intentar([&] { guardado = entrada->guardarDatos(); });
    falloAlSalir = !guardado;
    guardandoCaja = false;
}

void IntroducirDatosFRM1::Datos::ceroSiVacia(QWidget *w)
{
    const auto *caja = qobject_cast<const common::NumberBox *>(w);
    data::Recordset &fila = entrada->datos();
    if (!caja || !caja->isNull() || caja->displayFormat().section(u';', 2, 2) != u"Null"
        || !fila.hasCurrentRow())
        return;
    for (const data::FieldBinding *b : enlaces) {
        if (b->box() == caja && b->recordset() == &fila && common::isMissingValue(fila.value(b->field())))
            fila.setValue(b->field(), 0.0);
    }
}

void IntroducirDatosFRM1::Datos::conectar()
{
    alSalirDeCaja = QObject::connect(qApp, &QApplication::focusChanged, q,
                                     [this](QWidget *antes, QWidget *) { guardarAlSalirDeCaja(antes); });
    QObject::connect(pasos, &QTabWidget::currentChanged, q, [this](int destino) {
        if (revirtiendo)
            return;
        bool cancelar = false;
        cambioDePaso(destino, &cancelar);
        if (cancelar) {
            revirtiendo = true;
            pasos->setCurrentIndex(pasoActual);
            revirtiendo = false;
        } else {
            pasoActual = destino;
        }
    });
    QObject::connect(costes, &PasoCostes::subpasoCambiando, q, [this](int destino) {
        intentar([&] {
            fondoPaso1(destino);
            q->PonerTextoAyuda(pasos->currentIndex(), destino);
        });
    });
    for (int i = 0; i < 4; ++i)
        QObject::connect(combo[i], &QComboBox::activated, q,
                         [this, i](int posicion) { elegirFormaCobroPago(i, posicion); });

    // The sales and margin mirrors: each copies only a differing value, so
    // the pair settles after one exchange.
    QObject::connect(ventasMensuales, &common::NumberBox::valueChanged, q, [this](const QVariant &valor) {
        intentar([&] {
            copiarSiDistinto(ventas1, valor);
            const QVariant total
                = common::isMissingValue(valor) ? QVariant(0.0) : QVariant(12 * valor.toDouble());
            copiarSiDistinto(c5[2], total);
        });
    });
    QObject::connect(ventas1, &common::NumberBox::valueChanged, q, [this](const QVariant &valor) {
        graficoAnticuado();
        copiarSiDistinto(ventasMensuales, common::isMissingValue(valor) ? QVariant(0.0) : valor);
    });
    QObject::connect(margen1, &common::NumberBox::valueChanged, q, [this](const QVariant &valor) {
        graficoAnticuado();
        intentar([&] {
            copiarSiDistinto(costes->margen_contribucion(),
                             common::isMissingValue(valor) ? QVariant(0.0) : valor);
        });
    });
    QObject::connect(umbral, &common::NumberBox::valueChanged, q, [this] { graficoAnticuado(); });

    QObject::connect(calcularGrafico, &QPushButton::clicked, q, [this] { q->CalcularGrafico_Click(); });
    QObject::connect(informeCliente, &QPushButton::clicked, q, [this] { q->InformeCliente_Click(); });
    QObject::connect(inversion, &PasoInversion::totalesPedidos, q, [this] { calcularTotales(); });
    // A run of the program (the next step's plan run) holds the guard.
    QObject::connect(vigilaCalculo, &QTimer::timeout, q, [this] { ponerEnCurso(RunGuard::held()); });
}

// The margin box of step 1 belongs to its page; the mirror is bound once the
// page is.
void IntroducirDatosFRM1::Datos::copiarSiDistinto(common::NumberBox *destino, const QVariant &valor)
{
    if (destino && !mismoValor(destino->value(), valor))
        destino->setValue(valor);
}

// --- the load step and Inicializar ------------------------------------------------

void IntroducirDatosFRM1::Datos::cargar()
{
    if (cargada)
        return;
    cargada = true;
    q->InicializarCasillasp5();
    ajustarFondos();
    CargarImagenes();
    iconoNormal = common::imagenInstalada(instalacion, QStringLiteral("\\datoslocales\\mask\\h\\ho.xel"));
    iconoResaltado = common::imagenInstalada(instalacion, QStringLiteral("\\datoslocales\\mask\\h\\h.xel"));
    for (QLabel *icono : iconos)
        icono->setPixmap(iconoNormal);
    tamanoPaginaTexto();
    q->InicializarReglas();
    // The step-1 margin box mirrors into step 5.
    if (common::NumberBox *margen = costes->margen_contribucion()) {
        QObject::connect(margen, &common::NumberBox::valueChanged, q, [this](const QVariant &valor) {
            intentar(
                [&] { copiarSiDistinto(margen1, common::isMissingValue(valor) ? QVariant(0.0) : valor); });
        });
    }
}

void IntroducirDatosFRM1::Datos::enlazar()
{
    data::Recordset &datos = entrada->datos();
    if (enlazado == &datos)
        return;
    for (data::FieldBinding *enlace : enlaces)
        delete enlace;
    enlaces.clear();
    enlazado = &datos;
    const auto enlazarCaja = [&](QWidget *caja, const QString &columna) {
        if (caja)
            enlaces.push_back(new data::FieldBinding(caja, &datos, columna, q));
    };
    enlazarCaja(empresavaloradora, QStringLiteral("empresavaloradora"));
    enlazarCaja(empresaValorada, QStringLiteral("EmpresaValorada"));
    enlazarCaja(autoempleo, QStringLiteral("autoempleo"));
    enlazarCaja(tasaImpositiva, QStringLiteral("tasa_impositiva"));
    enlazarCaja(tasaLibreRiesgo, QStringLiteral("tasa_libre_riesgo"));
    enlazarCaja(politicaClientes, QStringLiteral("politica_cobros_pagos_Clientes"));
    enlazarCaja(politicaProveedores, QStringLiteral("politica_cobros_pagos_Proveedores"));
    enlazarCaja(umbral, QStringLiteral("porcentaje_umbral_insolvencia"));
    enlazarCaja(ventasMensuales, QStringLiteral("ventas_mensuales"));
    enlazarCaja(ivaSoportado, QStringLiteral("iva_soportado"));
    enlazarCaja(ivaRepercutido, QStringLiteral("iva_repercutido"));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            enlazarCaja(c51[2 + i * 4 + j],
                        QStringLiteral("%1%2").arg(QLatin1String(FilasMatriz[i].columna)).arg(j + 1));
    enlazarCaja(costes->margen_contribucion(), QStringLiteral("margen_contribucion"));
    enlazarCaja(costes->stock_seguridad(), QStringLiteral("stock_seguridad"));
}

bool IntroducirDatosFRM1::Inicializar(qint64 idempresa, qint64 idano)
{
    common::MessageService &mensajes = d->entrada->entradas().mensajes;
    QString error;
    // The program's icon, from the window that opens it.
    if (QWidget *propietario = parentWidget())
        setWindowIcon(propietario->window()->windowIcon());
    // Another model starts on its first step, not where the last one was left.
    const bool otroModelo = d->entrada->idano() != idano;
    try {
        d->cargar();
        if (!d->entrada->Inicializar(idempresa, idano, &error)) {
            common::showErrorWithPrefix(mensajes, u"Error en Inicializar: ", error);
            return false;
        }
        d->enlazar();
        d->costes->enlazar();
        d->inversion->enlazar();
        d->financiacion->enlazar();
    } catch (...) {
        common::showErrorWithPrefix(mensajes, u"Error en Inicializar: ", common::currentErrorDescription());
        return false;
    }
    d->CargarFormasCobroPago();
    d->MostrarPoliticasCobrosPagos();
    if (otroModelo && d->pasos->currentIndex() != 0)
        seleccionarPaso(0);
    // The last step of the opening: the budget totals and the funding.
    d->calcularTotales();
    d->vigilarCambios();
    d->cambiado = false;
    return true;
}

// What the user changes in the rows (the window's own runs and loads
// aside): Escape asks before it closes over it.
void IntroducirDatosFRM1::Datos::vigilarCambios()
{
    if (vigilaCambios)
        return;
    vigilaCambios = true;
    const auto marcar = [this] {
        if (!RunGuard::held() && !cargandoDescripcion && cargada)
            cambiado = true;
    };
    for (data::Recordset *rs :
         { &entrada->datos(), &entrada->sueldos(), &entrada->serviciosExteriores(), &entrada->tributos(),
           &entrada->presupuestoActivoFijo(), &entrada->prestamosHipotecarios(), &entrada->descripciones() }) {
        QObject::connect(rs, &data::Recordset::valueChanged, q, marcar);
        QObject::connect(rs, &data::Recordset::rowInserted, q, marcar);
        QObject::connect(rs, &data::Recordset::rowRemoved, q, marcar);
    }
}

void IntroducirDatosFRM1::Datos::escape()
{
    QWidget *foco = QApplication::focusWidget();
    // A cell being typed: its value back, as the grid's own Escape does.
    for (QWidget *w = foco; w && w != q; w = w->parentWidget()) {
        auto *rejilla = qobject_cast<data::RejillaRegistros *>(w);
        if (!rejilla)
            continue;
        if (rejilla->editando() && foco != rejilla) {
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(foco, &tecla);
            return;
        }
        break;
    }
    // A box with a text not yet taken is a change too.
    auto *caja = qobject_cast<common::NumberBox *>(foco);
    const bool tecleado = caja && q->isAncestorOf(caja) && caja->isModified();
    // A text the box cannot read: the close says so and keeps the window.
    bool legible = true;
    if (tecleado && !caja->text().trimmed().isEmpty())
        common::NumberBox::parseText(caja->text(), &legible, caja->fixedSeparators());
    if ((cambiado || tecleado) && legible) {
        if (!common::preguntarCierre(entrada->entradas().mensajes, QStringLiteral("el plan de empresa"),
                                     QStringLiteral("Lo introducido se guarda al cerrar."), false)) {
            if (foco && foco->isVisible())
                foco->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    q->close();
}

void IntroducirDatosFRM1::setFabricaCalculo(FabricaCalculo fabrica)
{
    d->fabrica = std::move(fabrica);
}

CDatos *IntroducirDatosFRM1::calculo() const
{
    return d->calculo.get();
}

std::unique_ptr<CDatos> IntroducirDatosFRM1::Datos::nuevoCalculo()
{
    if (fabrica)
        return fabrica();
    const EntradaPlan::Entradas &e = entrada->entradas();
    return std::make_unique<CDatos>(
        CDatos::Entradas { e.programa, e.mensajes, *common::findings(), instalacion, usuario });
}

// CalcularPresupuestoInversion_Totales at one of its moments (the opening, a
// budget, share or loan change). Inside this window's plan run it goes under
// the run's guard, which is not re-entrant; on its own it takes the guard,
// and a start from elsewhere gets the guard's message. One asked for by this
// run itself (a grid's editor, opened by Tab, commits as the pages are
// disabled) runs once more after it, without a message.
void IntroducirDatosFRM1::Datos::calcularTotales()
{
    if (planEnCurso) {
        entrada->CalcularPresupuestoInversion_Totales();
        ++totalesHechos;
        return;
    }
    if (totalesEnCurso) {
        totalesOtraVez = true;
        return;
    }
    if (!calculo)
        calculo = nuevoCalculo();
    totalesEnCurso = true;
    for (bool otraVez = true; otraVez;) {
        totalesOtraVez = false;
        {
            RunGuard guarda(*calculo);
            if (!guarda.acquired())
                break;
            ponerEnCurso(true);
            entrada->CalcularPresupuestoInversion_Totales();
            ++totalesHechos;
        }
        ponerEnCurso(RunGuard::held());
        otraVez = totalesOtraVez;
    }
    totalesEnCurso = false;
    ponerEnCurso(RunGuard::held());
}

void IntroducirDatosFRM1::InicializarCasillasp5()
{
    const QString moneda = formatoMonedaPresentacion(d->simbolo);
    const QString edicion = formatoMonedaEdicion(d->simbolo);
    // The yearly totals: money formats, range, value 0, tab order.
    for (int i = 0; i < 3; ++i) {
        common::NumberBox *c = d->c5[i];
        intentar([&] { c->setDisplayFormat(moneda); });
        intentar([&] { c->setEditFormat(edicion); });
        intentar([&] {
            QFont f(QStringLiteral("Verdana"));
            f.setPointSizeF(10);
            c->setFont(f);
        });
        intentar([&] {
            QPalette p = c->palette();
            p.setColor(QPalette::Text, c->palette().color(QPalette::Shadow));
            c->setPalette(p);
        });
        intentar([&] { c->setFixedSeparators(true); });
        intentar([&] { c->setRange(-999999999999, 999999999999); });
        intentar([&] { c->setValue(0.0); });
        if (i > 0)
            intentar([&] { QWidget::setTabOrder(d->c5[i - 1], c); });
    }
    intentar([&] { d->costes->InicializarCasillas(d->simbolo); });
    intentar([&] { d->inversion->InicializarCasillas(d->simbolo); });
    intentar([&] { d->financiacion->InicializarCasillas(*d->inversion->BiMask4()); });
    // The monthly-sales boxes take the budget's money formats and separators.
    for (common::NumberBox *c : { d->ventasMensuales, d->ventas1 }) {
        common::NumberBox *modelo = nullptr;
        intentar([&] { modelo = d->inversion->BiMask4(); });
        const bool conModelo = modelo && !modelo->displayFormat().isEmpty();
        intentar([&] { c->setDisplayFormat(conModelo ? modelo->displayFormat() : moneda); });
        intentar([&] { c->setEditFormat(conModelo ? modelo->editFormat() : edicion); });
        intentar([&] { c->setFixedSeparators(conModelo ? modelo->fixedSeparators() : true); });
    }
}

void IntroducirDatosFRM1::Datos::ajustarFondos()
{
    // Steps 4, 3, 2 and 1: the background takes its page's size.
    try {
        for (int paso : { 4, 3, 2, 1 }) {
            QWidget *f = paso == 1 ? costes->fondo() : paso == 2 ? inversion->fondo() : fondos.value(paso);
            if (!f)
                return;
            f->setGeometry(QRect(QPoint(0, 0), pasos->widget(paso)->size()));
        }
        for (int paso : { 0, 5 })
            if (fondos.value(paso))
                fondos[paso]->setGeometry(QRect(QPoint(0, 0), pasos->widget(paso)->size()));
    } catch (...) { }
}

void IntroducirDatosFRM1::Datos::fondoPaso1(int subpaso)
{
    auto *f = qobject_cast<QLabel *>(costes->fondo());
    if (!f)
        return;
    f->setPixmap(QPixmap(rutaImagenPlan(
        instalacion, QString(CarpetaPasos.toString() + QStringLiteral("paso1%1").arg(subpaso + 1)))));
}

void IntroducirDatosFRM1::Datos::CargarImagenes()
{
    // The first picture missing ends the loading.
    const auto imagen = [this](const QString &nombre, QPixmap *pixmap) {
        const QString ruta = rutaImagenPlan(instalacion, QString(CarpetaPasos.toString() + nombre));
        if (ruta.isEmpty() || !QFile::exists(ruta))
            return false;
        *pixmap = QPixmap(ruta);
        return !pixmap->isNull();
    };
    const auto poner = [&](QWidget *w, const QString &nombre) {
        QPixmap p;
        if (!imagen(nombre, &p))
            return false;
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setPixmap(p);
        return true;
    };
    if (!poner(cabeza, QStringLiteral("cabeza")) || !poner(fondos[5], QStringLiteral("fondo"))
        || !poner(fondoVentana, QStringLiteral("fondo1")))
        return;
    for (QWidget *w : costes->fondosSubpaginas())
        if (!poner(w, QStringLiteral("p1f1")))
            return;
    const int subpaso = costes->TabControl3() ? costes->TabControl3()->currentIndex() : 0;
    if (!poner(costes->fondo(), QStringLiteral("paso1%1").arg(subpaso + 1))
        || !poner(inversion->fondo(), QStringLiteral("paso2")) || !poner(fondos[4], QStringLiteral("paso4"))
        || !poner(fondos[3], QStringLiteral("paso3")))
        return;
    poner(fondos[0], QStringLiteral("paso0"));
}

// --- steps ------------------------------------------------------------------------

void IntroducirDatosFRM1::Datos::enfocarPrimerCampo()
{
    QWidget *pagina = pasos->currentWidget();
    if (!pagina || !q->isVisible())
        return;
    QWidget *foco = QApplication::focusWidget();
    if (foco && pagina->isAncestorOf(foco))
        return;
    for (QWidget *w = pagina->nextInFocusChain(); w && w != pagina; w = w->nextInFocusChain()) {
        if (pagina->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool IntroducirDatosFRM1::Datos::cajasAceptadas(QWidget *ambito)
{
    // The box being typed in takes its text now (Esc and the title-bar X
    // close without moving the focus); a box that refused its text keeps it.
    auto *enFoco = qobject_cast<common::NumberBox *>(QApplication::focusWidget());
    if (enFoco && ambito->isAncestorOf(enFoco) && !enFoco->commitText()) {
        common::MessageRequest aviso = common::MessageRequest::fromVb(enFoco->rejection(), common::vbExclamation);
        entrada->entradas().mensajes.message(aviso);
        enFoco->setFocus(Qt::OtherFocusReason);
        enFoco->selectAll();
        return false;
    }
    // A box left with a refused text has said so as it lost the focus, and
    // takes it back. A hidden one is none the user can mend: a grid's
    // editor closed with Esc and not yet deleted, a format template.
    const QList<common::NumberBox *> cajas = ambito->findChildren<common::NumberBox *>();
    return std::all_of(cajas.begin(), cajas.end(),
                       [ambito](common::NumberBox *c) { return !c->isVisibleTo(ambito) || c->commitText(); });
}

void IntroducirDatosFRM1::Datos::cambioDePaso(int destino, bool *cancelar)
{
    // A box of the step left that holds a text it cannot read keeps the step.
    if (!cajasAceptadas(paginas.value(pasoActual, q))) {
        *cancelar = true;
        return;
    }
    // What was typed in a description is stored as its step is left.
    if (pasoActual == 0 && destino != 0)
        intentar([&] { entrada->guardarDescripcion(); });
    if (destino != 5) {
        calcularGrafico->show();
        image8->clear();
        informeCliente->setEnabled(false);
    }
    // A cell being edited in the salaries grid, or a run, keeps the step.
    if ((costes && costes->avisoEdicionVisible()) || RunGuard::held())
        *cancelar = true;
    if (destino == 0) {
        textoayuda->hide();
        CargarDescripcion(-1);
    } else if (destino == 1) {
        const int subpaso = costes->TabControl3() ? costes->TabControl3()->currentIndex() : 0;
        intentar([&] { fondoPaso1(subpaso); });
        q->PonerTextoAyuda(1, subpaso);
    } else {
        q->PonerTextoAyuda(destino, 0);
    }
    // The funding shown on step 4 is that of the data as they are now: the
    // earlier steps change what it must finance.
    if (destino == 4 && !*cancelar)
        calcularTotales();
}

void IntroducirDatosFRM1::Datos::CargarFormasCobroPago()
{
    // Emptied first: a second opening of the open window lists each term once.
    for (QComboBox *c : combo) {
        c->clear();
        for (const FormaCobroPago &f : FormasCobroPago)
            c->addItem(QString::fromUtf16(f.texto), f.dias);
    }
}

bool IntroducirDatosFRM1::Datos::guardia() const
{
    return combo[0]->property("Tag").toString() == Guardia;
}

void IntroducirDatosFRM1::Datos::setGuardia(bool puesta)
{
    combo[0]->setProperty("Tag", puesta ? Guardia.toString() : QString());
}

void IntroducirDatosFRM1::Datos::MostrarPoliticasCobrosPagos()
{
    setGuardia(true);
    for (int par : { 0, 2 }) {
        // A stored term the lists do not offer (45 days) keeps its value and
        // shows no choice rather than a term it is not.
        const int posicion = posicionFormaCobroPago(entrada->formaCobroPago(par));
        combo[par]->setCurrentIndex(posicion);
        combo[listaPareja(par)]->setCurrentIndex(posicion);
    }
    setGuardia(false);
}

void IntroducirDatosFRM1::Datos::elegirFormaCobroPago(int lista, int posicion)
{
    graficoAnticuado();
    if (guardia() || posicion < 0)
        return;
    setGuardia(true);
    // The entry stores the days and writes the plan row; the hidden bound box
    // follows the row.
    entrada->elegirFormaCobroPago(lista, posicion);
    combo[listaPareja(lista)]->setCurrentIndex(posicion);
    setGuardia(false);
}

void IntroducirDatosFRM1::Datos::graficoAnticuado()
{
    informeCliente->setEnabled(false);
    calcularGrafico->show();
    image8->clear();
}

void IntroducirDatosFRM1::Datos::ponerEnCurso(bool curso)
{
    if (curso == enCurso)
        return;
    enCurso = curso;
    // The box or grid being typed in gets the focus back after the run, so
    // that a funding run at each change does not throw the user out of it.
    if (curso) {
        QWidget *foco = QApplication::focusWidget();
        focoAntesDelCalculo = foco && q->isAncestorOf(foco) ? foco : nullptr;
        // A grid's cell editor closes during the run (Tab opened it): the
        // focus goes back to its grid, on the cell Tab moved to.
        rejillaAntesDelCalculo = nullptr;
        for (QWidget *w = focoAntesDelCalculo; w && w != q; w = w->parentWidget()) {
            if (auto *vista = qobject_cast<QAbstractItemView *>(w)) {
                rejillaAntesDelCalculo = vista;
                break;
            }
        }
    }
    for (QWidget *pagina : paginas)
        pagina->setEnabled(!curso);
    pasos->tabBar()->setEnabled(!curso);
    textoayuda->setReadOnly(ayudaSoloLectura());
    if (!curso) {
        QWidget *volver = focoAntesDelCalculo && focoAntesDelCalculo->isVisible()
            ? focoAntesDelCalculo.data()
            : rejillaAntesDelCalculo.data();
        if (volver && volver->isEnabled() && volver->isVisible())
            volver->setFocus(Qt::OtherFocusReason);
        focoAntesDelCalculo = nullptr;
        rejillaAntesDelCalculo = nullptr;
    }
}

// The budget's current row computed and saved, then the totals; then the
// plan row, the description and the lines (without a plan row, a bound
// description or a line's pending edit there is nothing to store). The
// first save that fails ends the attempt, and of what the steps told one
// box is shown: that failure's (the last told), else the first: one
// failure, one message (a server away fails every step alike).
bool IntroducirDatosFRM1::Datos::guardarAlCerrar()
{
    common::MessageService &mensajes = entrada->entradas().mensajes;
    entrada->retenerMensajes();
    intentar([&] { inversion->CalcularPresupuestoInversion_Fila(); });
    common::Xel::ProcesarEventos();
    const bool guardado = common::trappedWithPrefix(
                              mensajes, u"Error al guardar los datos del plan: ", false,
                              [&] {
                                  ceroSiVacia(QApplication::focusWidget());
                                  return !entrada->datos().hasCurrentRow() || entrada->guardarDatos();
                              })
        && common::trappedWithPrefix(mensajes, u"Error al guardar la descripción: ", false,
                                     [&] { return entrada->guardarDescripcion(); })
        // The staff, service and tax rows whose save failed as they were typed.
        && common::trappedWithPrefix(mensajes, u"Error al guardar las líneas del plan: ", false,
                                     [&] { return entrada->guardarLineasPendientes(); });
    const QList<common::MessageRequest> dichos = entrada->soltarMensajes();
    if (!dichos.isEmpty())
        mensajes.message(guardado ? dichos.first() : dichos.last());
    return guardado;
}

bool IntroducirDatosFRM1::guardarParaInforme(qint64 idano)
{
    if (!isVisible() || d->entrada->idano() != idano)
        return true;
    common::MessageService &mensajes = d->entrada->entradas().mensajes;
    const auto negar = [&](const QString &porque) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = porque;
        mensajes.message(aviso);
        raise();
        activateWindow();
        return false;
    };
    if (RunGuard::held())
        return negar(QStringLiteral("El informe no se genera mientras se calcula el plan de empresa. "
                                    "Espere a que termine el cálculo y vuelva a pedirlo."));
    // A cell being typed in the staff grid, or a box with a text it cannot
    // read, is the user's to finish first.
    if ((d->costes && d->costes->avisoEdicionVisible()) || !d->cajasAceptadas(this))
        return negar(QStringLiteral("El informe no se genera: el plan de empresa tiene un dato a medio "
                                    "introducir. Termine de escribirlo (Intro) o deshágalo (Esc) y vuelva a "
                                    "pedir el informe."));
    const int antes = d->totalesHechos;
    if (!d->guardarAlCerrar())
        return negar(QStringLiteral("El informe no se genera: los cambios del plan de empresa no se han "
                                    "podido guardar. El asistente los conserva; guárdelos y vuelva a pedir "
                                    "el informe."));
    // The budget's row asks for the funding as it is saved; without one it
    // runs here.
    if (d->totalesHechos == antes)
        d->calcularTotales();
    return d->totalesHechos != antes;
}

// --- window events ------------------------------------------------------------------

bool IntroducirDatosFRM1::eventFilter(QObject *watched, QEvent *event)
{
    if (d->teclaAyuda(watched, event) || d->punteroIcono(watched, event))
        return true;
    if (event->type() == QEvent::Resize && d->paginas.contains(watched))
        d->ajustarFondos();
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::FocusIn && tipo != QEvent::FocusOut)
        return QWidget::eventFilter(watched, event);
    auto *caja = qobject_cast<common::NumberBox *>(watched);
    if (!caja)
        return QWidget::eventFilter(watched, event);
    if (caja == d->ventasMensuales && tipo == QEvent::FocusIn) {
        // After the box shows its edit text.
        QTimer::singleShot(0, caja, [caja] { caja->selectAll(); });
    } else if (caja == d->umbral && tipo == QEvent::FocusOut) {
        // Once the box has taken its value: the row saved, then read again.
        QTimer::singleShot(0, this, [this] {
            try {
                d->entrada->guardarDatos();
                d->entrada->datos().requery();
            } catch (...) { }
        });
    } else if (caja->objectName().startsWith(u"c51(")) {
        QPalette p = caja->palette();
        const bool dentro = tipo == QEvent::FocusIn;
        p.setColor(QPalette::Base, dentro ? QColor(0, 0, 255) : QColor(255, 255, 255));
        p.setColor(QPalette::Text, dentro ? QColor(255, 255, 255) : QColor(0, 0, 0));
        caja->setPalette(p);
        if (dentro)
            QTimer::singleShot(0, caja, [caja] { caja->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

void IntroducirDatosFRM1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!d->centrada) {
        d->centrada = true;
        common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
        // Qt gives a window's first focus to the steps' tab bar, where the
        // letters typed go nowhere.
        QTimer::singleShot(0, this, [this] { d->enfocarPrimerCampo(); });
    }
    d->ajustarFondos();
    d->vigilaCalculo->start();
    d->ponerEnCurso(RunGuard::held());
}

void IntroducirDatosFRM1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        intentar([&] { d->CargarDescripcion(0); });
}

void IntroducirDatosFRM1::closeEvent(QCloseEvent *event)
{
    // A run in progress keeps the window.
    if (RunGuard::held()) {
        event->ignore();
        return;
    }
    // The box being typed in is stored as a grid cell is; a text it cannot
    // read keeps the window open.
    if (!d->cajasAceptadas(this)) {
        event->ignore();
        return;
    }
    // The budget's row, the totals, the plan row, the description and the
    // lines: a save that fails says why, then the user retries, closes
    // without saving or stays with what was typed.
    if (!common::guardarAntesDeCerrar(d->entrada->entradas().mensajes,
                                      [this] { return d->guardarAlCerrar(); })) {
        // The messages gave the focus away: the window stays, in front.
        raise();
        activateWindow();
        event->ignore();
        return;
    }
    d->vigilaCalculo->stop();
    // A loan panel it opened goes with it.
    if (d->financiacion)
        d->financiacion->cerrarPanel();
    d->cambiado = false;
    event->accept();
}

} // namespace businessplan
