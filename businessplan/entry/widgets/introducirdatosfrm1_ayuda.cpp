// The wizard's step help, help icons and the project and product
// descriptions of step 0.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/widgets/introducirdatosfrm1.h"
#include "businessplan/entry/widgets/introducirdatosfrm1_p.h"
#include "businessplan/entry/widgets/pasocostes.h"
#include "common/comprobacionhtml.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/imageninstalada.h"
#include "data/widgets/tooltip.h"
#include "report/documentotexto.h"
#include "report/editortexto.h"
#include "report/widgets/reglatexto.h"
#include "report/widgets/vistatexto.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace businessplan {

namespace {

using common::twipsRect;

// Page sizes of the description editor (twips).
constexpr int A4Ancho = 11906;
constexpr int A4Alto = 16837;
// Twips are 1/1440 inch, so Letter is 12240 / 1440 = 8.5 by 15840 / 1440 = 11 inches.
constexpr int CartaAncho = 12240;
constexpr int CartaAlto = 15840;
// The grey the text view leaves around a page (pixels).
constexpr int MargenPaginas = 16;

// The order counts. aplicarFormato takes the values up to Subrayado as character formats, and uses
// the distance from AlinearIzquierda as an index into its table of alignments, so the four
// alignments must stay together and in this order.
enum Accion {
    Negrita,
    Cursiva,
    Subrayado,
    AlinearIzquierda,
    Centrar,
    AlinearDerecha,
    Justificar,
    Vinetas,
    Numeracion,
};

} // namespace

// Builds the description tabs, the format bar, the ruler, the text view and the clipboard buttons
// on the page given. The signals are connected last, once every control that their handlers touch
// exists.
void IntroducirDatosFRM1::Datos::construirDescripciones(QWidget *p)
{
    // QTabBar emits currentChanged when its first tab is added. The connection to
    // CargarDescripcion comes further down, so filling the bar loads nothing.
    tabDescripciones = new QTabBar(p);
    tabDescripciones->setObjectName(QStringLiteral("TabDescripciones"));
    tabDescripciones->addTab(QStringLiteral("Descripción del Proyecto"));
    tabDescripciones->addTab(QStringLiteral("Descripción del Producto"));
    tabDescripciones->setGeometry(twipsRect(7500, 120, 9100, 375));
    tabDescripciones->setExpanding(false);

    // The format bar over the editor.
    barraFormato = new QWidget(p);
    barraFormato->setObjectName(QStringLiteral("TXButtonBar1"));
    barraFormato->setGeometry(twipsRect(7500, 510, 9100, 390));
    auto *fila = new QHBoxLayout(barraFormato);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(2);
    // The text object must exist before the view, which takes it by reference.
    editorTexto = std::make_unique<report::EditorTexto>();
    regla = new report::ReglaTexto(p);
    regla->setObjectName(QStringLiteral("TXRuler1"));
    regla->setGeometry(twipsRect(7500, 915, 9100, 330));
    // Stays hidden until InicializarReglas shows it.
    regla->hide();
    texto = new report::VistaTexto(*editorTexto, p);
    texto->setObjectName(QStringLiteral("Texto"));
    texto->setGeometry(twipsRect(7500, 1260, 9100, 6000));

    // The format buttons take no focus: each answers the key its tooltip
    // names while the editor has the keyboard (the keys of a Spanish word
    // processor).
    const auto boton = [&](const QString &nombre, const QString &texto_, const QString &ayuda, int accion,
                           const QKeySequence &tecla) {
        // Makes one format button with its shortcut and adds it to the bar, so the order of the
        // calls below is the order on screen. The button is checkable: a click flips its state
        // before clicked is emitted, and aplicarFormato can read isChecked() as the state the user
        // wants.
        auto *b = new QToolButton(barraFormato);
        b->setObjectName(nombre);
        b->setText(texto_);
        b->setToolTip(ayuda + QStringLiteral(" (") + tecla.toString(QKeySequence::NativeText) + u')');
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, q, [this, accion] { aplicarFormato(accion); });
        auto *atajo = new QShortcut(tecla, texto);
        atajo->setObjectName(QStringLiteral("atajo(%1)").arg(nombre));
        atajo->setContext(Qt::WidgetShortcut);
        // The key goes through click() and not straight to aplicarFormato, because the button has
        // to flip first; otherwise Ctrl+N would apply the state the text already has.
        QObject::connect(atajo, &QShortcut::activated, b, &QToolButton::click);
        fila->addWidget(b);
        return b;
    };
    negrita = boton(QStringLiteral("Negrita"), QStringLiteral("N"), QStringLiteral("Negrita"), Negrita,
                    QKeySequence(Qt::CTRL | Qt::Key_N));
    QFont f = negrita->font();
    f.setBold(true);
    negrita->setFont(f);
    cursiva = boton(QStringLiteral("Cursiva"), QStringLiteral("K"), QStringLiteral("Cursiva"), Cursiva,
                    QKeySequence(Qt::CTRL | Qt::Key_K));
    f = cursiva->font();
    f.setItalic(true);
    cursiva->setFont(f);
    subrayado = boton(QStringLiteral("Subrayado"), QStringLiteral("S"), QStringLiteral("Subrayado"), Subrayado,
                      QKeySequence(Qt::CTRL | Qt::Key_S));
    f = subrayado->font();
    f.setUnderline(true);
    subrayado->setFont(f);
    fila->addSpacing(8);
    // Same order as the alignments in Accion; actualizarRegla addresses the buttons by position, 0
    // for left to 3 for justified.
    alineaciones = {
        boton(QStringLiteral("AlinearIzquierda"), QStringLiteral("≡◂"), QStringLiteral("Alinear a la izquierda"),
              AlinearIzquierda, QKeySequence(Qt::CTRL | Qt::Key_Q)),
        boton(QStringLiteral("Centrar"), QStringLiteral("≡"), QStringLiteral("Centrar"), Centrar,
              QKeySequence(Qt::CTRL | Qt::Key_T)),
        boton(QStringLiteral("AlinearDerecha"), QStringLiteral("▸≡"), QStringLiteral("Alinear a la derecha"),
              AlinearDerecha, QKeySequence(Qt::CTRL | Qt::Key_D)),
        boton(QStringLiteral("Justificar"), QStringLiteral("☰"), QStringLiteral("Justificar"), Justificar,
              QKeySequence(Qt::CTRL | Qt::Key_J)),
    };
    fila->addSpacing(8);
    vinetas = boton(QStringLiteral("Vinetas"), QStringLiteral("•"), QStringLiteral("Viñetas"), Vinetas,
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    numeracion = boton(QStringLiteral("Numeracion"), QStringLiteral("1."), QStringLiteral("Numeración"),
                       Numeracion, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    fila->addStretch(1);

    copiar = new QPushButton(QStringLiteral("&Copiar"), p);
    copiar->setObjectName(QStringLiteral("Copiar"));
    copiar->setGeometry(twipsRect(7500, 7350, 1200, 360));
    pegar = new QPushButton(QStringLiteral("&Pegar"), p);
    pegar->setObjectName(QStringLiteral("Pegar"));
    pegar->setGeometry(twipsRect(8775, 7350, 1200, 360));
    cortar = new QPushButton(QStringLiteral("Cor&tar"), p);
    cortar->setObjectName(QStringLiteral("Cortar"));
    cortar->setGeometry(twipsRect(10050, 7350, 1200, 360));

    // Clicking a push button can take the keyboard from the text, so the focus goes back before
    // the action. The codes, as connected below, are 1 for cut, 2 for copy and 3 for paste.
    const auto portapapeles = [this](int accion) {
        texto->setFocus();
        editorTexto->protegido([&] { editorTexto->accionPortapapeles(accion); });
    };
    // Undo and redo of the typing, with the usual keys.
    const auto deshacer = [this](bool rehacer) {
        editorTexto->protegido([&] {
            QTextDocument *documento = editorTexto->documento();
            if (rehacer)
                documento->redo();
            else
                documento->undo();
        });
        // The change may lie outside the visible part and may alter the format at the caret, so
        // both the view and the bar are brought up to date.
        texto->seguirCaret();
        actualizarRegla();
    };
    for (const auto &[tecla, rehacer] : { std::pair { QKeySequence::Undo, false },
                                          std::pair { QKeySequence::Redo, true } }) {
        auto *atajo = new QShortcut(tecla, texto);
        atajo->setContext(Qt::WidgetShortcut);
        QObject::connect(atajo, &QShortcut::activated, q, [deshacer, rehacer] { deshacer(rehacer); });
    }
    QObject::connect(copiar, &QPushButton::clicked, q, [portapapeles] { portapapeles(2); });
    QObject::connect(pegar, &QPushButton::clicked, q, [portapapeles] { portapapeles(3); });
    QObject::connect(cortar, &QPushButton::clicked, q, [portapapeles] { portapapeles(1); });
    // Nothing is stored on switching tabs: textoCambiado has already handed each edit to the entry
    // as it was made. The 0 lets the load happen only while step 0 is the current one.
    QObject::connect(tabDescripciones, &QTabBar::currentChanged, q, [this] { CargarDescripcion(0); });
    // The signal also comes when a description is loaded by code; textoCambiado tells the two
    // apart by cargandoDescripcion.
    QObject::connect(editorTexto->documento(), &QTextDocument::contentsChanged, q,
                     [this] { textoCambiado(); });
    // What the user can act on is said (a paste refused, with its reason);
    // an offset out of range or a busy control is not.
    QObject::connect(editorTexto.get(), &report::EditorTexto::error, q,
                     [](int numero, const QString &descripcion) {
                         if (numero != 380 && numero != 30104)
                             common::msgBox(descripcion, common::vbExclamation);
                     });
    // The ruler's origin depends on the sideways scroll as well as on the caret's paragraph, hence
    // both connections.
    QObject::connect(texto, &report::VistaTexto::caretMovido, q, [this] { actualizarRegla(); });
    QObject::connect(texto->horizontalScrollBar(), &QScrollBar::valueChanged, q,
                     [this] { actualizarRegla(); });
}

// Sets the page and the zoom from the width the view has at the time of the call, so it must run
// after the view has its geometry, and again if that width changes.
void IntroducirDatosFRM1::Datos::tamanoPaginaTexto()
{
    // The page the user's locale prints on: US Letter where it measures in
    // the US system, A4 elsewhere.
    const bool carta = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    const int ancho = carta ? CartaAncho : A4Ancho;
    // The page as wide as the view, its margins included, so that no
    // sideways scrolling hides the ends of the lines.
    const int vista = texto->width() - 2 * texto->frameWidth()
        - texto->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, texto) - 2 * MargenPaginas;
    // With 9000 usable twips, A4 gives 9000 * 100 / 11906 = 75.6, cut to 75, and Letter 73.
    // Cutting instead of rounding keeps the page from coming out wider than the view. A wide view
    // does not enlarge the page beyond 100, and a very narrow one stops at 10.
    const int zoom = std::clamp(int(vista * common::kTwipsPerPixel * 100 / ancho), 10, 100);
    editorTexto->protegido([&] {
        editorTexto->setZoom(zoom);
        editorTexto->setMarcasFormato(false);
        editorTexto->setPageWidth(ancho);
        editorTexto->setPageHeight(carta ? CartaAlto : A4Alto);
    });
}

void IntroducirDatosFRM1::InicializarReglas()
{
    try {
        // Must be set before the call below, which returns at once while it is false.
        d->reglaAsociada = true;
        d->regla->show();
        d->actualizarRegla();
    } catch (...) { }
}

// Brings the ruler and the format buttons into line with the caret. Until InicializarReglas has
// run it does nothing, for the buttons as well as the ruler.
void IntroducirDatosFRM1::Datos::actualizarRegla()
{
    if (!reglaAsociada)
        return;
    editorTexto->protegido([&] {
        const report::SangriasParrafo sangrias = editorTexto->sangriasParrafo();
        regla->setMedidas(report::ReglaTexto::Medidas { editorTexto->anchoTexto(), sangrias.izquierda,
                                                        sangrias.primeraLinea, sangrias.derecha });
        regla->setZoom(editorTexto->zoom());
        regla->setOrigen(texto->origenTexto());
    });
    // The bar shows the caret's formats.
    const QTextCursor c = editorTexto->cursor();
    const QTextCharFormat caracter = c.charFormat();
    // setChecked does not emit clicked, so showing a format here does not apply it again through
    // aplicarFormato.
    negrita->setChecked(caracter.fontWeight() >= QFont::Bold);
    cursiva->setChecked(caracter.fontItalic());
    subrayado->setChecked(caracter.fontUnderline());
    const Qt::Alignment a = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    alineaciones[0]->setChecked(a == Qt::AlignLeft || a == Qt::AlignLeading || a == 0);
    alineaciones[1]->setChecked(a == Qt::AlignHCenter);
    alineaciones[2]->setChecked(a == Qt::AlignRight || a == Qt::AlignTrailing);
    alineaciones[3]->setChecked(a == Qt::AlignJustify);
    // Null outside a list, which leaves both buttons off; so does a list of another style.
    const QTextList *lista = c.currentList();
    vinetas->setChecked(lista && lista->format().style() == QTextListFormat::ListDisc);
    numeracion->setChecked(lista && lista->format().style() == QTextListFormat::ListDecimal);
}

// Applies one action of Accion at the caret or to the selection. Negrita, Cursiva and Subrayado
// follow the checked state of their button; the list actions look at the list the caret is in.
void IntroducirDatosFRM1::Datos::aplicarFormato(int accion)
{
    QTextCursor c = editorTexto->cursor();
    // Without a selection a character format takes the word at the caret. The selection is made on
    // a copy of the cursor, so the user does not see the word become selected.
    if (!c.hasSelection() && accion <= Subrayado)
        c.select(QTextCursor::WordUnderCursor);
    // Both start empty and are merged, so only the property set below changes: making a word bold
    // keeps its italics and its size.
    QTextCharFormat caracter;
    QTextBlockFormat bloque;
    switch (accion) {
    case Negrita:
        caracter.setFontWeight(negrita->isChecked() ? QFont::Bold : QFont::Normal);
        c.mergeCharFormat(caracter);
        break;
    case Cursiva:
        caracter.setFontItalic(cursiva->isChecked());
        c.mergeCharFormat(caracter);
        break;
    case Subrayado:
        caracter.setFontUnderline(subrayado->isChecked());
        c.mergeCharFormat(caracter);
        break;
    case AlinearIzquierda:
    case Centrar:
    case AlinearDerecha:
    case Justificar: {
        // Indexed by the distance from AlinearIzquierda: Justificar is 6 and AlinearIzquierda 3,
        // so entry 3, AlignJustify.
        static constexpr Qt::Alignment alineacion[]
            = { Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter, Qt::AlignRight | Qt::AlignAbsolute,
                Qt::AlignJustify };
        bloque.setAlignment(alineacion[accion - AlinearIzquierda]);
        c.mergeBlockFormat(bloque);
        break;
    }
    case Vinetas:
    case Numeracion: {
        const QTextListFormat::Style estilo
            = accion == Vinetas ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
        // Asking for the style the list already has turns it off for the whole list, not just the
        // caret's paragraph. The items go from last to first, since removing one shifts the
        // positions of those after it. In a list of the other style, or in none, a new list is
        // created.
        if (QTextList *lista = c.currentList(); lista && lista->format().style() == estilo) {
            // Off: the paragraphs leave the list.
            for (int i = lista->count() - 1; i >= 0; --i)
                lista->removeItem(i);
            // A paragraph taken out of a QTextList receives the list's indent as its own; here the
            // cursor's goes back to 0.
            QTextBlockFormat sinSangria = c.blockFormat();
            sinSangria.setIndent(0);
            c.setBlockFormat(sinSangria);
        } else {
            c.createList(estilo);
        }
        break;
    }
    default:
        break;
    }
    // The click flipped the button by itself; the refresh replaces that with what the caret's
    // format says. Choosing bullets in a numbered list thus also switches the numbering button
    // off.
    texto->setFocus();
    actualizarRegla();
}

// --- step help ------------------------------------------------------------------------

// Typed in only while help is being written (the program's help-writing
// mode) by one who may store it (Ctrl+G), and not during a run: else a
// keystroke would replace the step's help on screen.
bool IntroducirDatosFRM1::Datos::ayudaSoloLectura() const
{
    // An empty derechoAyuda counts as no right, and is tested before the call because calling an
    // empty std::function throws.
    return enCurso || !common::ProgramContext::current().programa().EscribiendoAyuda || !derechoAyuda
        || !derechoAyuda();
}

// Shows a help text in one of three ways: an empty one clears the editor, a refused one is
// replaced by a plain-text notice with the reason, and an accepted one is set as HTML. The check
// comes before setHtml, so refused markup is not parsed.
void IntroducirDatosFRM1::Datos::mostrarTextoAyuda(const QString &html)
{
    const QString motivo = common::motivoRechazoHtml(html);
    if (html.isEmpty()) {
        documentoAyuda->clear();
    } else if (!motivo.isEmpty()) {
        documentoAyuda->setPlainText(QStringLiteral("La ayuda no se muestra: %1.").arg(motivo));
    } else {
        documentoAyuda->setHtml(html);
        // No picture is read by its own name.
        documentoAyuda->adoptarImagenes();
    }
    // Worked out again with each text shown, because the run state, the help-writing mode and the
    // right can change while the window is open.
    textoayuda->setReadOnly(ayudaSoloLectura());
}

// The text is read before the editor is touched: if reading throws, the previous help and the
// editor's visibility stay as they were.
void IntroducirDatosFRM1::PonerTextoAyuda(int index, int paso)
{
    try {
        d->mostrarTextoAyuda(d->entrada->textoAyuda(index, paso));
        d->textoayuda->show();
    } catch (...) { }
}

// Stores the whole content of the editor under the step and sub-step given. The caller must pass
// the ones whose help is on screen, or one step's help would replace another's. The right to store
// is checked in teclaAyuda, not here.
void IntroducirDatosFRM1::GuardarTextoAyuda(int index, int paso)
{
    try {
        d->entrada->guardarTextoAyuda(index, paso, d->documentoAyuda->toHtml());
    } catch (...) { }
}

// Stores the help on screen when Ctrl+G is pressed in the help editor. True means that the key was
// used up here; with false it goes on to the editor.
bool IntroducirDatosFRM1::Datos::teclaAyuda(QObject *watched, QEvent *event)
{
    if (watched != textoayuda || event->type() != QEvent::KeyPress)
        return false;
    const auto *tecla = static_cast<QKeyEvent *>(event);
    // Alt is excluded also because AltGr arrives as Ctrl+Alt on Windows.
    const bool ctrlG = tecla->key() == Qt::Key_G && (tecla->modifiers() & Qt::ControlModifier)
        && !(tecla->modifiers() & (Qt::AltModifier | Qt::ShiftModifier));
    // Without the right the key is the editor's.
    if (!ctrlG || !derechoAyuda || !derechoAyuda())
        return false;
    // Sounds before the save: it tells that the key was taken, not that the text was stored.
    entrada->entradas().mensajes.beep();
    const int paso = pasos->currentIndex();
    // Only step 1 has sub-steps. Its third inner tab stores under (1, 2), while step 4 stores
    // under (4, 0).
    const int subpaso = paso == 1 && costes->TabControl3() ? costes->TabControl3()->currentIndex() : 0;
    q->GuardarTextoAyuda(paso, subpaso);
    return true;
}

// Passes the icon under the pointer on to the icon help. It returns false in every case, so the
// label still receives its own events.
bool IntroducirDatosFRM1::Datos::punteroIcono(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return false;
    // The cast gives null for anything but a label, and indexOf then finds nothing as long as
    // iconos holds no null entry.
    const int i = iconos.indexOf(qobject_cast<QLabel *>(watched));
    if (i < 0)
        return false;
    // Loaded at the first pointer event over an icon, when the installation folder has to be set
    // already. Once loaded, the pictures are kept even if the folder changes; while the normal one
    // is null, the next event tries again.
    if (iconoNormal.isNull()) {
        iconoNormal = common::imagenInstalada(instalacion, QStringLiteral("\\datoslocales\\mask\\h\\ho.xel"));
        iconoResaltado
            = common::imagenInstalada(instalacion, QStringLiteral("\\datoslocales\\mask\\h\\h.xel"));
    }
    data::mostrarAyudaIcono(iconos, i, iconoNormal, iconoResaltado, q->objectName());
    return false;
}

// --- descriptions ---------------------------------------------------------------------

void IntroducirDatosFRM1::Datos::CargarDescripcion(int forzar)
{
    // A forzar other than 0 loads whatever the current step is.
    if (forzar == 0 && pasos->currentIndex() != 0)
        return;
    try {
        const QString html = entrada->CargarDescripcion(tabDescripciones->currentIndex());
        // Set only after the read has succeeded. While it is true, the changes made by loading are
        // not handed back to the entry as if the user had typed them.
        cargandoDescripcion = true;
        editorTexto->protegido([&] {
            const QString motivo = editorTexto->cargarHtml(html);
            // An empty reason means the text was accepted. After a refusal the editor is emptied
            // with the flag still set, so the entry is not told of an empty description; it hears
            // of a change only once the user edits.
            if (!motivo.isEmpty()) {
                editorTexto->limpiar();
                common::msgBox(QStringLiteral("No se muestra la descripción guardada: %1.").arg(motivo),
                               common::vbExclamation);
            }
        });
        // Undo goes back to the text as loaded, not into the other
        // description: switching the stack off and on empties it.
        QTextDocument *documento = editorTexto->documento();
        documento->setUndoRedoEnabled(false);
        documento->setUndoRedoEnabled(true);
        cargandoDescripcion = false;
        actualizarRegla();
    } catch (...) {
        // Also cleared on failure; otherwise textoCambiado would go on ignoring what the user
        // types.
        cargandoDescripcion = false;
    }
}

// Hands the complete HTML to the entry at each change, formatting included, so the entry holds the
// current text without a separate save on leaving the editor.
void IntroducirDatosFRM1::Datos::textoCambiado()
{
    if (cargandoDescripcion)
        return;
    try {
        entrada->cambiarDescripcion(editorTexto->html());
    } catch (...) { }
}

} // namespace businessplan
