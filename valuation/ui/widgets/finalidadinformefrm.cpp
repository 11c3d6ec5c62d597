/*
 * Edits the values of a ParametrosValoracion object in one window, with a table of placed fields
 * and a description below them. Values travel both ways: a control's change reaches the object
 * through tomar, and the object's valorCambiado reaches the control through mostrar, with the flag
 * mostrando stopping an echo. The event filter sees a number or year box lose the focus and calls
 * dejar, which commits the typed text and has it checked; a refused text is explained and the
 * focus returned. Closing, by button, Escape or title bar, goes through closeEvent, which settles
 * pending texts and saves.
 */
#include "valuation/ui/widgets/finalidadinformefrm.h"

#include "common/messageservice.h"
#include "common/twips.h"
#include "common/vbconvert.h"
#include "common/widgets/datebox.h"
#include "common/widgets/imageninstalada.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/textbox.h"
#include "common/widgets/ventanas.h"
#include "data/widgets/iconosayuda.h"
#include "valuation/ui/widgets/escape_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <array>

namespace valuation {

namespace {

using common::twipsRect;

constexpr QStringView Fondo = u"\\datoslocales\\mask\\obj\\front.xel";
// Texto has to stay the last enumerator: the arrays below are sized from it and indexed by Campo,
// and a field added after it would fall outside them.
constexpr int NumeroCampos = int(Campo::Texto) + 1;
constexpr int LargoTexto = 255;
const QColor TextoReposo(255, 255, 192);
const QColor TextoConFoco(255, 255, 0);

// Where a field and its caption stand (twips): the caption on top, the
// control below it, the help icon at the control's right.
struct Colocacion
{
    // The index into controles and rotulos; the position of a row in the table does not have to
    // follow the enumeration.
    Campo campo;
    const char *rotulo;
    int left, top, ancho;
};

constexpr int AltoRotulo = 270;
constexpr int AltoControl = 330;

// One row for each field except Texto, which construir places by hand. The row order is also the
// tab order, which is why c5_1 stands before c5_0: the focus runs from left to right on the
// screen.
const std::array<Colocacion, NumeroCampos - 1> &colocaciones()
{
    static const std::array<Colocacion, NumeroCampos - 1> c { {
        { Campo::Objetivo, "Objetivo y Finalidad del Informe", 300, 780, 3300 },
        { Campo::inicioActividad, "Año Inicio Actividad", 3780, 780, 1650 },
        { Campo::EmpresaValoradora, "Empresa Valoradora", 5610, 780, 3300 },
        { Campo::compradora, "Empresa Compradora", 9090, 780, 3090 },
        { Campo::T1, "Tasa Impositiva (inicial: 30 %)", 300, 1680, 2880 },
        { Campo::T2, "Interés Medio Ponderado Préstamos", 3300, 1680, 2880 },
        { Campo::T3, "% Prima de Riesgo Máxima", 6300, 1680, 2880 },
        { Campo::T4, "% Prima de Riesgo Mínima", 9300, 1680, 2880 },
        { Campo::ponderacion, "Método de Ponderación", 300, 2580, 2880 },
        { Campo::T5, "% de Ponderación", 3300, 2580, 2880 },
        { Campo::T6, "% de Crecimiento Esperado", 6300, 2580, 2880 },
        { Campo::T7, "% Tasa de Interés Libre de Riesgo", 9300, 2580, 2880 },
        { Campo::c5_1, "Activo Extrafuncional", 300, 3480, 3840 },
        { Campo::c5_0, "Inversiones Financieras", 4320, 3480, 3840 },
        { Campo::c5_2, "Medios Líquidos", 8340, 3480, 3840 },
    } };
    return c;
}

// Picks out the fields that get the euro format and the Enter, Up and Down keys; the other number
// boxes are percentages.
bool esImporte(Campo c)
{
    return c == Campo::c5_0 || c == Campo::c5_1 || c == Campo::c5_2;
}

// Base is the colour a text control paints behind its text. The palette is copied and changed in
// that one role, so the other colours stay.
void colorFondo(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

} // namespace

// The window's state and its working methods. The widgets are Qt children of the window, which
// deletes them; the raw pointers here own nothing. After construir each entry of controles is set,
// while rotulos stays null at Texto, which has no caption of its own.
struct FinalidadInformeFRM::Datos
{
    FinalidadInformeFRM *q = nullptr;
    ParametrosValoracion parametros;
    QString carpeta;

    QLabel *fondo = nullptr;
    std::array<QWidget *, NumeroCampos> controles {};
    std::array<QLabel *, NumeroCampos> rotulos {};
    QPushButton *salir = nullptr;
    data::IconosAyuda *iconos = nullptr;
    bool mostrando = false; // a control shows a value of the parameters

    Datos(FinalidadInformeFRM *ventana, data::OConexionBasedatos &empresa, common::MessageService &mensajes,
          const QString &carpetaInstalacion)
        : q(ventana)
        , parametros(VentanaParametros::Finalidad, empresa, mensajes)
        , carpeta(carpetaInstalacion)
    { }

    QWidget *control(Campo c) const { return controles.at(int(c)); }
    // An unchecked cast: T must be the type that crearControl makes for that field.
    template<class T> T *caja(Campo c) const { return static_cast<T *>(control(c)); }
    // Campo(-1) stands for an object that is no field, such as the button \"Salir\" or a null
    // focus widget, so callers test for a negative number before they use the result.
    Campo campoDe(QObject *o) const
    {
        for (int i = 0; i < NumeroCampos; ++i) {
            if (controles.at(i) == o)
                return Campo(i);
        }
        return Campo(-1);
    }

    void construir();
    QWidget *crearControl(Campo c, QWidget *padre);
    void CargarFondo();
    // The value of a field shown in its control, and the control's value kept.
    void mostrar(Campo c);
    // Does nothing while mostrando is set, so a value written by the program is not stored again
    // as if the user had entered it.
    void tomar(Campo c);
    // The field left: what was typed, then its check. False when the text
    // typed is refused: the field keeps its value and says why (a number
    // box itself as it loses the focus).
    bool dejar(Campo c);
    // Why a field's typed text is refused; empty when it is not.
    QString rechazo(Campo c);
    // Shows or hides the buyer's box, caption and help icon together, by the purpose chosen.
    void reglaObjetivo();
};

// --- construction --------------------------------------------------------------

QWidget *FinalidadInformeFRM::Datos::crearControl(Campo c, QWidget *padre)
{
    switch (c) {
    case Campo::Objetivo:
    case Campo::ponderacion: {
        auto *lista = new QComboBox(padre);
        if (c == Campo::Objetivo) {
            const QStringList &textos = objetivosInforme();
            for (int i = 0; i < textos.size(); ++i)
                lista->addItem(textos.at(i), i);
        } else {
            lista->addItems(metodosPonderacion());
        }
        // Connected after the entries are added: the first one added becomes current and raises
        // this signal, and tomar would then look for a control not yet entered in controles.
        connect(lista, &QComboBox::currentIndexChanged, q, [this, c] { tomar(c); });
        return lista;
    }
    // No change signal is connected for the year. It is stored only when dejar runs, on leaving
    // the box or on closing.
    case Campo::inicioActividad: {
        auto *ano = new common::DateBox(padre);
        ano->setDisplayFormat(QStringLiteral("yyyy"));
        ano->setEditFormat(QStringLiteral("yyyy"));
        ano->installEventFilter(q);
        return ano;
    }
    case Campo::EmpresaValoradora:
    case Campo::compradora: {
        auto *texto = new common::TextBox(padre);
        // textEdited is raised by the user's typing and not by setting the text from code. These
        // boxes have no event filter: each keystroke is stored at once.
        connect(texto, &QLineEdit::textEdited, q, [this, c] { tomar(c); });
        return texto;
    }
    case Campo::Texto: {
        auto *texto = new QPlainTextEdit(padre);
        texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of putting a tab character in the description.
        texto->setTabChangesFocus(true);
        colorFondo(texto, TextoReposo);
        texto->installEventFilter(q);
        connect(texto, &QPlainTextEdit::textChanged, q, [this, texto] {
            // At most 255 characters: what goes beyond is cut.
            if (texto->toPlainText().size() > LargoTexto) {
                // Keeps setPlainText from raising textChanged again inside this handler.
                const QSignalBlocker bloqueo(texto);
                texto->setPlainText(texto->toPlainText().left(LargoTexto));
                // setPlainText puts the cursor at the start, so without this the next letter typed
                // would go in front of the text.
                texto->moveCursor(QTextCursor::End);
            }
            tomar(Campo::Texto);
        });
        return texto;
    }
    default:
        break;
    }
    // What is left are the number boxes: the percentages T1 to T7 and the three amounts.
    auto *numero = new common::NumberBox(padre);
    numero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (esImporte(c)) {
        numero->setDisplayFormat(QStringLiteral("###,###,###,##0.00 €;-###,###,###,##0.00 €;0.00 €;0.00 €"));
        numero->setEditFormat(QStringLiteral("###,###,###,##0.00 €;-###,###,###,##0.00 €"));
        numero->setRange(-999999999999.0, 999999999999.0);
        QFont letra(QStringLiteral("Verdana"));
        letra.setPointSize(10);
        numero->setFont(letra);
        QPalette p = numero->palette();
        const QColor sombra = p.color(QPalette::Active, QPalette::Shadow);
        // The disabled group keeps its own text colour.
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive })
            p.setColor(g, QPalette::Text, sombra);
        numero->setPalette(p);
    } else {
        // Percentages with their decimals: "4,75" is 4,75 %, not 5.
        numero->setDisplayFormat(QStringLiteral("###,##0.00;-###,##0.00;Null"));
        numero->setEditFormat(QStringLiteral("###,##0.##;-###,##0.##"));
        numero->setRange(-99999, 99999);
    }
    numero->installEventFilter(q);
    connect(numero, &common::NumberBox::valueChanged, q, [this, c] { tomar(c); });
    return numero;
}

void FinalidadInformeFRM::Datos::construir()
{
    q->setObjectName(QStringLiteral("FinalidadInformeFRM"));
    q->setWindowTitle(QStringLiteral("Finalidad y opciones del Informe"));
    // A fixed dialog frame without minimise, maximise or taskbar button.
    q->setWindowFlags(Qt::Window | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint);
    // 12480 by 7470 twips, the area the field table and the description below are laid out in.
    q->setFixedSize(twipsRect(0, 0, 12480, 7470).size());
    q->setWindowIcon(QApplication::windowIcon());
    q->setAutoFillBackground(true);
    QPalette blanco = q->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    q->setPalette(blanco);

    fondo = new QLabel(q);
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->setGeometry(q->rect());
    fondo->setScaledContents(true);

    salir = new QPushButton(QStringLiteral("&Salir"), q);
    salir->setObjectName(QStringLiteral("Salir"));
    salir->setGeometry(twipsRect(10980, 150, 1200, 405));
    // A click leaves the focus in the field, whose text the close then reads.
    salir->setFocusPolicy(Qt::TabFocus);
    connect(salir, &QPushButton::clicked, q, [this] { q->close(); });

    QList<QWidget *> orden;
    for (const Colocacion &c : colocaciones()) {
        // Gives the field's control name, tag and help icon number.
        const CampoParametro &p = campoParametro(c.campo);
        auto *rotulo = new QLabel(QString::fromUtf8(c.rotulo), q);
        rotulo->setObjectName(QStringLiteral("Label_") + p.control);
        rotulo->setGeometry(twipsRect(c.left, c.top, c.ancho + 105, AltoRotulo));
        QFont letra = rotulo->font();
        letra.setPointSizeF(8);
        rotulo->setFont(letra);
        rotulos[int(c.campo)] = rotulo;
        QWidget *w = crearControl(c.campo, q);
        w->setObjectName(p.control);
        w->setProperty("Tag", p.tag);
        // The control is 300 twips narrower than its slot, to leave room for the help icon.
        w->setGeometry(twipsRect(c.left, c.top + AltoRotulo, c.ancho - 300, AltoControl));
        controles[int(c.campo)] = w;
        orden << w;
    }
    QWidget *texto = crearControl(Campo::Texto, q);
    texto->setObjectName(campoParametro(Campo::Texto).control);
    texto->setProperty("Tag", campoParametro(Campo::Texto).tag);
    texto->setGeometry(twipsRect(300, 4650, 11880, 2550));
    controles[int(Campo::Texto)] = texto;
    // The bound of the description, told while it is typed.
    auto *contador = new QLabel(q);
    contador->setObjectName(QStringLiteral("ContadorTexto"));
    contador->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    contador->setGeometry(twipsRect(300, 7200, 11880, 240));
    const auto contar = [contador, caja = static_cast<QPlainTextEdit *>(texto)] {
        const qsizetype n = caja->toPlainText().size();
        // A single arg replaces both %1, so the limit appears twice: \"255 de 255\".
        contador->setText(n >= LargoTexto
                              ? QStringLiteral("%1 de %1 caracteres: el texto no admite más").arg(LargoTexto)
                              : QStringLiteral("%1 de %2 caracteres").arg(n).arg(LargoTexto));
    };
    // Connected after the handler in crearControl, and slots run in the order of connection, so
    // the count is taken after the cut: a paste that makes 300 characters is counted as 255.
    QObject::connect(static_cast<QPlainTextEdit *>(texto), &QPlainTextEdit::textChanged, contador, contar);
    contar();
    orden << texto << salir;
    for (int i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden.at(i - 1), orden.at(i));
    // The window opens with the keyboard on its first field, not on "Salir"
    // where the letters typed at once would be lost.
    orden.first()->setFocus(Qt::OtherFocusReason);

    // The help icons in their numbers' order, each at its field's caption.
    iconos = new data::IconosAyuda(q);
    // crear receives a place but no number, while reglaObjetivo asks for an icon by its number;
    // going through the numbers in ascending order keeps the two in step.
    for (int n = 0; n < NumeroCampos - 1; ++n) {
        for (const Colocacion &c : colocaciones()) {
            // For Objetivo the control spans 300 to 3300 twips and the icon starts at 300 + 3300 -
            // 255 = 3345, a gap of 45. Vertically it is centred on the control: 780 + 270 + 45 =
            // 1095.
            if (campoParametro(c.campo).ayuda == n)
                iconos->crear(q, c.left + c.ancho - 255, c.top + AltoRotulo + (AltoControl - 240) / 2);
        }
    }

    // Connected last, when the controls mostrar writes to all exist.
    connect(&parametros, &ParametrosValoracion::valorCambiado, q, [this](Campo c) { mostrar(c); });
}

void FinalidadInformeFRM::Datos::CargarFondo()
{
    fondo->setPixmap(common::imagenInstalada(carpeta, Fondo.toString()));
    // The background covers the whole window, so it has to lie beneath the controls.
    fondo->lower();
}

// --- values --------------------------------------------------------------------

void FinalidadInformeFRM::Datos::mostrar(Campo c)
{
    QWidget *w = control(c);
    if (!w)
        return;
    // The earlier value is put back at the end instead of false, so a nested call does not lift
    // the guard of the outer one.
    const bool antes = mostrando;
    mostrando = true;
    const QVariant v = parametros.valor(c);
    switch (c) {
    case Campo::Objetivo:
    case Campo::ponderacion:
        // A value that is empty or not a number converts to 0 and selects the first entry. The
        // purpose rule is run from here alone, so a choice by the user takes effect when it comes
        // back as valorCambiado.
        caja<QComboBox>(c)->setCurrentIndex(v.toInt());
        if (c == Campo::Objetivo)
            reglaObjetivo();
        break;
    case Campo::inicioActividad: {
        const int ano = int(common::Val(v.toString()));
        // Years from 100 to 9999 become 1 January of that year, so 2003 gives 1 January 2003; 99
        // or 0 leaves the box empty.
        caja<common::DateBox>(c)->setDate(ano >= 100 && ano <= 9999 ? QDate(ano, 1, 1) : QDate());
        break;
    }
    case Campo::EmpresaValoradora:
    case Campo::compradora:
        caja<common::TextBox>(c)->setValue(v.toString());
        break;
    case Campo::Texto:
        // While the user types, the text stored may come straight back. Setting it again would
        // move the cursor to the start and drop the undo history, so an equal text is left alone.
        if (caja<QPlainTextEdit>(c)->toPlainText() != v.toString())
            caja<QPlainTextEdit>(c)->setPlainText(v.toString());
        break;
    default:
        caja<common::NumberBox>(c)->setValue(v);
        break;
    }
    mostrando = antes;
}

void FinalidadInformeFRM::Datos::tomar(Campo c)
{
    if (mostrando)
        return;
    QVariant v;
    switch (c) {
    case Campo::Objetivo:
    case Campo::ponderacion:
        v = caja<QComboBox>(c)->currentIndex();
        break;
    case Campo::inicioActividad: {
        const QDate fecha = caja<common::DateBox>(c)->date();
        // Only the year is kept, as text; an empty box is stored as an empty string.
        v = fecha.isValid() ? QString::number(fecha.year()) : QString();
        break;
    }
    case Campo::EmpresaValoradora:
    case Campo::compradora:
        v = caja<common::TextBox>(c)->text();
        break;
    case Campo::Texto:
        v = caja<QPlainTextEdit>(c)->toPlainText();
        break;
    default:
        v = caja<common::NumberBox>(c)->value();
        break;
    }
    parametros.setValor(c, v);
}

// The order matters: the typed text is committed first, then stored, then checked by salirDeCampo.
// A refusal returns before anything is stored.
bool FinalidadInformeFRM::Datos::dejar(Campo c)
{
    if (esCampoNumerico(c) && !caja<common::NumberBox>(c)->commitText())
        return false;
    if (c == Campo::inicioActividad && !caja<common::DateBox>(c)->commitText())
        return false;
    tomar(c);
    parametros.salirDeCampo(c);
    return true;
}

// Not a mere question: it commits the typed text to find out, and a number accepted here can reach
// tomar through valueChanged. A year accepted here is not stored until dejar runs. Lists and plain
// texts have nothing to refuse.
QString FinalidadInformeFRM::Datos::rechazo(Campo c)
{
    if (esCampoNumerico(c)) {
        auto *numero = caja<common::NumberBox>(c);
        return numero->commitText() ? QString() : numero->rejection();
    }
    if (c == Campo::inicioActividad) {
        auto *ano = caja<common::DateBox>(c);
        if (ano->commitText())
            return QString();
        return QStringLiteral("«%1» no es un año: escriba el año de inicio de la actividad con sus cuatro "
                              "cifras, por ejemplo 2003. Se conserva el valor anterior.")
            .arg(ano->text().trimmed());
    }
    return QString();
}

// Only the visibility changes; the buyer's stored value is not cleared when the box is hidden.
void FinalidadInformeFRM::Datos::reglaObjetivo()
{
    const bool visible = compradoraVisible(caja<QComboBox>(Campo::Objetivo)->currentIndex());
    control(Campo::compradora)->setVisible(visible);
    rotulos.at(int(Campo::compradora))->setVisible(visible);
    if (QLabel *icono = iconos ? iconos->icono(campoParametro(Campo::compradora).ayuda) : nullptr)
        icono->setVisible(visible);
}

// --- the window ----------------------------------------------------------------

FinalidadInformeFRM::FinalidadInformeFRM(data::OConexionBasedatos &empresa, common::MessageService &mensajes,
                                         const QString &carpeta, QWidget *propietario)
    : QWidget(propietario)
    , d(std::make_unique<Datos>(this, empresa, mensajes, carpeta))
{
    d->construir();
    // Opening: centred, the lists at position 0 (the purpose rule runs), the
    // background, the values before any load.
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    // The controls show what the parameters hold at construction; CargarDatos has to be called to
    // load a model's values.
    d->CargarFondo();
    for (int i = 0; i < NumeroCampos; ++i)
        d->mostrar(Campo(i));
}

// The private data goes before the QWidget base deletes the child controls, so a filter still
// installed would reach data already destroyed.
FinalidadInformeFRM::~FinalidadInformeFRM()
{
    // The controls' teardown sends focus events the filter must not see.
    for (QWidget *w : d->controles)
        w->removeEventFilter(this);
}

ParametrosValoracion &FinalidadInformeFRM::parametros()
{
    return d->parametros;
}

// Only records the id; the values on show stay until CargarDatos is called.
void FinalidadInformeFRM::setIdanoModelo(qint64 idano)
{
    d->parametros.IdanoModelo = idano;
}

qint64 FinalidadInformeFRM::IdanoModelo() const
{
    return d->parametros.IdanoModelo;
}

void FinalidadInformeFRM::CargarDatos()
{
    d->parametros.CargarDatos();
}

void FinalidadInformeFRM::Confirmar_Click()
{
    CargarDatos();
    d->CargarFondo();
}

QWidget *FinalidadInformeFRM::control(Campo campo) const
{
    return d->control(campo);
}

bool FinalidadInformeFRM::eventFilter(QObject *watched, QEvent *event)
{
    const Campo c = d->campoDe(watched);
    if (int(c) < 0)
        return QWidget::eventFilter(watched, event);
    // The description only changes colour with the focus. Its text is stored at each change, so
    // leaving it needs no dejar.
    if (c == Campo::Texto) {
        if (event->type() == QEvent::FocusIn)
            colorFondo(d->control(c), TextoConFoco);
        else if (event->type() == QEvent::FocusOut)
            colorFondo(d->control(c), TextoReposo);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // Another window taking the focus (a message box, a menu) leaves no field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        // For the other reasons dejar does the real work inside this condition: a valid text is
        // stored and checked, and the event goes on to the box.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && !d->dejar(c)) {
            // A refused text is said here, then this window comes back in
            // front (the box's owner may have taken the activation) with the
            // box and its text to mend; the box does not say it again.
            const QString porque = d->rechazo(c);
            // The control may be gone by the time the timer fires, so it is held by a guarded
            // pointer; the timer itself is dropped if the window is destroyed first.
            QPointer<QWidget> caja = d->control(c);
            // Put off until the present focus change is over: a message box or a setFocus in the
            // middle of it would compete with the move still going on.
            QTimer::singleShot(0, this, [this, porque, caja] {
                common::msgBox(porque, common::vbExclamation);
                raise();
                activateWindow();
                if (caja) {
                    caja->setFocus(Qt::OtherFocusReason);
                    // dejar returns false only for number boxes and the year box, and the cast
                    // relies on both being line edits.
                    static_cast<QLineEdit *>(caja.data())->selectAll();
                }
            });
            // Stops the event here, so the box does not run its own handling of the lost focus.
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && esImporte(c)) {
        // The amounts: Enter and Down go to the next field, Up to the previous one.
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
            // Follows the tab order: from c5_1 to c5_0, then c5_2, then the description. The box
            // left gets its FocusOut with a tab reason, so dejar runs as it does for Tab.
            focusNextChild();
            return true;
        }
        if (tecla == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool FinalidadInformeFRM::event(QEvent *event)
{
    // Escape is this window's (the cell's editor, or the close).
    if (reservarEscape(event))
        return true;
    return QWidget::event(event);
}

// Reached when the focused control lets Escape through. It closes the window the same way as
// \"Salir\", so Escape saves the values and does not discard them.
void FinalidadInformeFRM::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Nothing here ignores the event, so a refused text delays the close by a message but does not
// prevent it.
void FinalidadInformeFRM::closeEvent(QCloseEvent *event)
{
    // A text a field refuses is named and the field keeps its value; the
    // field being edited is left first, so what it holds is saved.
    for (int i = 0; i < NumeroCampos; ++i) {
        // Also commits the numbers it accepts, whichever field has the focus.
        const QString porque = d->rechazo(Campo(i));
        if (porque.isEmpty())
            continue;
        common::msgBox(porque, common::vbExclamation);
        // Writes the stored value back over the refused text, before the focused field is taken
        // below.
        d->mostrar(Campo(i));
    }
    // With the focus on \"Salir\" or on nothing this gives Campo(-1) and there is no field to
    // leave. The description is skipped because it is already stored.
    const Campo c = d->campoDe(focusWidget());
    if (int(c) >= 0 && c != Campo::Texto)
        d->dejar(c);
    // Comes after the loop and the last dejar, so that a year still being typed is part of what is
    // saved; Descargado follows once the call has returned.
    d->parametros.GuardarDatos();
    QWidget::closeEvent(event);
    Q_EMIT Descargado();
}

} // namespace valuation
