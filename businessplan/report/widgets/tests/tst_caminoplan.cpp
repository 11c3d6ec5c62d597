// merovane's road as a consultant walks it, on each engine: a new model of
// a café in Valencia typed into the real wizard with the keyboard and the
// mouse (general data, three jobs, six services and three taxes, four budget
// items with their notes, sales, 40 % of own funds, a supplier credit and a
// bank loan), "Calcular Gráfico" with the preliminary report for the
// entrepreneur, then "4. Generar Informe"; each report saved as the user
// saves it (PDF, DOC and RTF into build/Testing/informes) and read back as
// text. The outputs hold no placeholder, every typed row and note as typed,
// balance sheets that square, cash that adds up and financing sentences
// that agree with the balance sheet. A table of edits on the same typed plan
// follows: the budget deleted, a job deleted, a margin out of range, a
// description typed before a change of step, Esc while a box is edited.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/widgets/introducirdatosfrm1.h"
#include "businessplan/entry/widgets/pasocostes.h"
#include "businessplan/entry/widgets/pasofinanciacion.h"
#include "businessplan/entry/widgets/pasoinversion.h"
#include "businessplan/report/widgets/tests/caminofixture.h"
#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/teclado.h"
#include "data/tests/support/relevotcp.h"
#include "data/widgets/rejillaregistros.h"
#include "loans/widgets/financieroanadirprestamofrm.h"
#include "programs/merovane/ventanasmerovane.h"
#include "report/editortexto.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "workspace/widgets/tests/support/empresaconteclas.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"
#include "workspace/widgets/tests/support/teclasinforme.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

using businessplan::IntroducirDatosFRM1;
using common::NumberBox;
using data::RejillaRegistros;
using merovanetest::Tabla;
using merovanetest::tablasDelDocumento;

namespace {

// The test's company gets this name through Opciones, while the wizard's box for the valued
// company gets kValorada. The two texts differ, so a report that prints kValorada has taken it
// from the typed plan and not from the company's record.
const QString kEmpresa = QStringLiteral("Café Turia, S.L.");
// The brackets would form a group in a regular expression. buscarParte escapes each word it is
// given, so the name is looked for in the saved files as literal text.
const QString kValorada = QStringLiteral("Café Turia (cafetería de especialidad en Ruzafa)");
const QString kValoradora = QStringLiteral("Asesoría Levante Consultores, S.L.");
// initTestCase searches the report for the first 40 characters of this text. They run past
// "Cafetería de especialidad", words that kValorada holds too, so the search cannot stop at the
// company's name, even though QTextDocument::find ignores case by default.
const QString kProyecto = QStringLiteral("Cafetería de especialidad con obrador propio en el barrio de Ruzafa, "
                                         "en Valencia, con cuarenta plazas y terraza.");
// Compared as a whole message through QStringList::contains, so one changed letter in the
// program's question fails the tests that look for it, and turns the checks that it was not asked
// into checks of nothing. Change it together with the program's text.
const QString kPregunta = QStringLiteral("¿Desea imprimir ahora el informe preliminar para el emprendedor?");
// This is the beginning of a longer message. The tests match it with startsWith, so whatever the
// program adds behind it is left open.
const QString kSinPresupuesto = QStringLiteral("No existe inversión en activos fijos y circulantes");

// One row of the staff grid. The fields are strings because they are typed key by key, and the
// same strings are then looked for in the saved reports: "1.350,00" goes in with its Spanish point
// and comma and must come out the same way.
struct Trabajo
{
    QString tipo;
    QString cargo;
    QString personas;
    QString liquido;
};
// The order matters: teclearPaso1 adds the jobs one by one and takes index i of this list for row
// i of the grid. Entry 0 and entry 1 are also used by position in the edits, where entry 1, the
// one with two people, is the job that gets deleted.
const QList<Trabajo> kPlantilla {
    { QStringLiteral("Cuenta Ajena"), QStringLiteral("Encargada de sala"), QStringLiteral("1"),
      QStringLiteral("1.350,00") },
    { QStringLiteral("Cuenta Ajena"), QStringLiteral("Camarero de barra y terraza"), QStringLiteral("2"),
      QStringLiteral("1.100,00") },
    { QStringLiteral("Autónomo"), QStringLiteral("Socia gerente"), QStringLiteral("1"),
      QStringLiteral("1.500,00") },
};
// The sum of the people in kPlantilla, 1 + 2 + 1. It is not computed from the list, so a job added
// there needs this number changed too. With entry 1 deleted the edits expect kPersonas - 2, that
// is 2.
constexpr int kPersonas = 4;

// One line of the services grid or of the taxes grid. The grids already hold a line per concept of
// the catalogue, so a Linea is not added: its concept finds the row, and the other fields are
// typed into it.
struct Linea
{
    QString concepto; // the catalogue's
    QString periodicidad;
    QString importe;
    // An empty text and "0" are two different things: empty leaves the VAT cell alone, as for a
    // tax, while "0", as in the insurance line, is typed and must be printed as "0,00 %".
    QString iva; // empty for a tax
};
// The concepts must match the catalogue's spelling to the letter, since filaCon compares whole
// cells. The periodicities vary from monthly to yearly, so a report that mixed them up between
// rows would fail the row check of filasTecleadas.
const QList<Linea> kServicios {
    { QStringLiteral("Arrendamientos y cánones"), QStringLiteral("Mensual"), QStringLiteral("1.800,00"),
      QStringLiteral("21") },
    { QStringLiteral("Suministros (agua, electricidad, teléfono)"), QStringLiteral("Mensual"),
      QStringLiteral("450,00"), QStringLiteral("21") },
    { QStringLiteral("Material de Oficina"), QStringLiteral("Trimestral"), QStringLiteral("90,00"),
      QStringLiteral("21") },
    { QStringLiteral("Servicios de profesionales independientes"), QStringLiteral("Mensual"),
      QStringLiteral("150,00"), QStringLiteral("21") },
    { QStringLiteral("Primas de seguros"), QStringLiteral("Anual"), QStringLiteral("900,00"),
      QStringLiteral("0") },
    { QStringLiteral("Publicidad, propaganda y relaciones públicas"), QStringLiteral("Semestral"),
      QStringLiteral("600,00"), QStringLiteral("21") },
};
// The VAT field stays empty here, so teclearPaso1 skips that cell and filasTecleadas_data asks for
// three parts a row where a service has four.
const QList<Linea> kTributos {
    { QStringLiteral("Impuesto sobre Actividades Económicas"), QStringLiteral("Anual"),
      QStringLiteral("420,00"), QString() },
    { QStringLiteral("Impuesto sobre Bienes Inmuebles"), QStringLiteral("Anual"), QStringLiteral("380,00"),
      QString() },
    { QStringLiteral("Otros tributos"), QStringLiteral("Anual"), QStringLiteral("1.200,00"), QString() },
};

// One item of the budget: what is typed into its grid row, plus the note that goes into the box
// under the grid while that row is the current one.
struct Elemento
{
    QString tipo;
    QString nota;
    QString cantidad;
    // The price of one unit, not of the row. amortizacion multiplies it by the quantity: two
    // terminals at 700,00 make a cost of 1.400,00.
    QString bi;
    QString iva;
    QString anos;
};
// Together the items cost 18.000 + 6.500 + 7.200 + 2 × 700 = 33.100. Written off over their years
// they give 1.800 + 650 + 720 + 350 = 3.520 a year in years 1 to 4, and 3.170 in year 5, when the
// terminals with their 4 years have ended. amortizacion works these figures out from this list
// again.
const QList<Elemento> kPresupuesto {
    { QStringLiteral("Instalaciones técnicas"), QStringLiteral("Reforma de barra y cocina con salida de humos"),
      QStringLiteral("1"), QStringLiteral("18.000,00"), QStringLiteral("21"), QStringLiteral("10") },
    { QStringLiteral("Maquinaria"), QStringLiteral("Cafetera espresso de dos grupos y molinillo"),
      QStringLiteral("1"), QStringLiteral("6.500,00"), QStringLiteral("21"), QStringLiteral("10") },
    { QStringLiteral("Mobiliario"), QStringLiteral("Mesas, sillas y terraza para cuarenta plazas"),
      QStringLiteral("1"), QStringLiteral("7.200,00"), QStringLiteral("21"), QStringLiteral("10") },
    { QStringLiteral("Equipos para procesos de información"),
      QStringLiteral("Dos terminales de punto de venta con impresora de tickets"), QStringLiteral("2"),
      QStringLiteral("700,00"), QStringLiteral("21"), QStringLiteral("4") },
};

// Columns of the wizard's grids.
constexpr int ColSueldoTipo = 2;
// These are positions in the grid's model, so a column put in before them shifts the numbers. The
// typing would then land in a neighbouring cell, and a value refused or missing there is the first
// sign of it.
constexpr int ColSueldoCargo = 3;
constexpr int ColSueldoPersonas = 5;
// The edits that delete a worker click the column after this one, ColSueldoLiquido + 1, to make
// the row the current one before the delete button is pressed.
constexpr int ColSueldoLiquido = 6;
constexpr int ColGastoConcepto = 3;
constexpr int ColGastoPeriodicidad = 4;
constexpr int ColGastoImporte = 5;
constexpr int ColGastoIva = 6;
constexpr int ColElemento = 3;
constexpr int ColCantidad = 5;
constexpr int ColBi = 6;
constexpr int ColIvaElemento = 7;
constexpr int ColAnos = 8;

// The plan tables of the model, saved after the typing and put back before
// each edit.
const char *const kTablasPlan[] = { "mobe_datos",         "mobe_sueldos_y_salarios", "mobe_otros_gastos",
                                    "mobe_presupuesto_activo_fijo", "mobe_prestamoshipotecarios",
                                    "mobe_descripciones" };

// --- the user's hands -------------------------------------------------------------

template<typename T>
T *control(QWidget &raiz, const QString &nombre)
{
    // findChild looks through the whole tree below raiz and needs both the object name and the
    // class to fit. A renamed box or one of another class gives null, which escribir turns into
    // false; callers that use the pointer at once need the name to be right.
    return raiz.findChild<T *>(nombre);
}

// Types `texto` key by key, accented letters too.
void teclear(QWidget *destino, const QString &texto)
{
    // A list cell's editor may close (and go) on the pick.
    const QPointer<QWidget> w(destino);
    // The pointer is tested before each character and not once, because any key may close an
    // editor and delete it. What is left of the text is then dropped without an error, so a caller
    // that needs the whole text checks the result itself. A null widget returns at the first
    // character.
    for (const QChar c : texto) {
        if (!w)
            return;
        // QTest::keyClick takes a char, which is enough for ASCII. Letters such as "é" or "ñ" do
        // not fit and need the key event built by hand below, with the letter as its text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            // For the Latin-1 letters Qt's key codes equal the code point of the capital: "é"
            // becomes "É", 0xC9, which is Qt::Key_Eacute. The text of the event still carries the
            // letter as written, so the box receives the small one.
            const auto tecla = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, w, tecla, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, tecla, QString(c), Qt::NoModifier);
        }
    }
}

void esperar()
{
    // The first call runs what is waiting, the second what was posted meanwhile. Slots that the
    // program queues for after an event are done by then, which is why nearly each click and key
    // in these helpers is followed by esperar().
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// The window of `w` active, as the user's click on it makes it (the
// offscreen platform activates nothing on a click).
void activar(QWidget *w)
{
    QWidget *ventana = w->window();
    // Leaving early matters inside a grid or a loop of keys: activating a window again would cost
    // a wait for each call and could move the focus out of an open editor.
    if (QApplication::activeWindow() == ventana)
        return;
    // Activation is asked for and comes later, as an event of the platform. Without the wait the
    // next key could go out while the window is still inactive and the focus handlers have not
    // run.
    ventana->activateWindow();
    QTest::qWaitForWindowActive(ventana, 2000);
}

// A click on tab `i` of a tab bar.
void pulsarSolapa(QTabBar *barra, int i)
{
    // The tab bar may belong to the wizard while another window is active, for instance after a
    // report was closed, so the window is brought to the front before the click.
    activar(barra);
    // tabRect is in the tab bar's own coordinates, which is what mouseClick expects. The centre of
    // the tab is far from its edges, so the width of a translated label does not matter.
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
    esperar();
}

void pulsarPaso(IntroducirDatosFRM1 &v, int paso)
{
    // The wizard's steps are the pages of TabControl1, so the step number is the tab index, 0 for
    // the initial data and 5 for the run. The page changes by a real click, which lets the box
    // being edited lose its focus and the step be saved as for a user.
    pulsarSolapa(control<QTabWidget>(v, QStringLiteral("TabControl1"))->tabBar(), paso);
}

// Clicks into a box, selects its text, types and leaves it with `salida`.
bool escribir(QWidget *caja, const QString &texto, Qt::Key salida = Qt::Key_Tab)
{
    // False means that the box was not found and nothing more. Whether the program took the text
    // is not told here: a refused value keeps the focus and the old figure, and the tests of
    // refused values look at those themselves.
    if (!caja)
        return false;
    activar(caja);
    QTest::mouseClick(caja, Qt::LeftButton);
    esperar();
    // With the old content selected, the first typed character replaces it. Without this "65"
    // would be put into the middle or the end of the figure that is already there.
    QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
    teclear(caja, texto);
    // Leaving the box is part of the typing: the value is checked and taken over when the focus
    // goes, not with each key. Tab is the default, and callers can pass another key.
    QTest::keyClick(caja, salida);
    esperar();
    return true;
}

// Clicks the cell and opens its editor with a double click; the editor, null
// when none.
QWidget *abrirCelda(RejillaRegistros *r, int fila, int columna)
{
    // Both numbers are model positions counted from 0. An index outside the grid would be invalid
    // and have an empty rectangle, so callers get the row from filaCon or from the row count
    // first.
    const QModelIndex i = r->model()->index(fila, columna);
    activar(r);
    // visualRect gives a place in the viewport only for a cell that is on view. A cell to the
    // right or below has to be scrolled in first, or the click would miss the viewport.
    r->scrollTo(i);
    QTest::mouseClick(r->viewport(), Qt::LeftButton, {}, r->visualRect(i).center());
    esperar();
    // The single click may be enough to open an editor. A double click on top of that would land
    // in the editor itself, so it is sent just when the grid is not editing yet.
    if (!r->editando())
        QTest::mouseDClick(r->viewport(), Qt::LeftButton, {}, r->visualRect(i).center());
    esperar();
    // The warning names the grid and the cell, because the callers turn the null into a plain
    // false, and their failure message then shows the condition but not the cell.
    if (!r->editorAbierto())
        qWarning() << "no editor opens on" << r->objectName() << fila << columna;
    return r->editorAbierto();
}

// Types into a cell and stores it with Enter.
bool teclearCelda(RejillaRegistros *r, int fila, int columna, const QString &texto)
{
    // The editor belongs to the grid and may be deleted as soon as Enter is pressed, so the
    // pointer is not used after that key.
    QWidget *editor = abrirCelda(r, fila, columna);
    if (!editor)
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    teclear(editor, texto);
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid stops editing once the value has been taken. A value that the program refuses keeps
    // the editor open, so the wait runs its three seconds and the result is false.
    return QTest::qWaitFor([r] { return !r->editando(); }, 3000);
}

// Picks the entry of a list cell by typing its first letters, then Enter.
bool elegirEnCelda(RejillaRegistros *r, int fila, int columna, const QString &entrada)
{
    // A cell that opens a plain text editor gives null here through qobject_cast, and the function
    // fails without typing. The QPointer follows the list, which may close and be deleted while
    // its entry is being typed.
    const QPointer<QComboBox> lista = qobject_cast<QComboBox *>(abrirCelda(r, fila, columna));
    if (!lista)
        return false;
    // An entry that already shows needs no letters. For the others ten characters are enough to
    // tell the catalogue's entries apart: "Instalaciones técnicas" is typed as "Instalacio", and
    // "Equipos para procesos de información" as "Equipos pa".
    if (lista->currentText() != entrada)
        teclear(lista, entrada.left(10));
    esperar();
    if (lista)
        QTest::keyClick(lista, Qt::Key_Return);
    // That the editor has closed does not prove that the right entry was picked, since the letters
    // could have stopped at a neighbour. The cell's text is therefore compared with the whole
    // entry.
    return QTest::qWaitFor([r] { return !r->editando(); }, 3000)
        && r->textoCelda(r->model()->index(fila, columna)) == entrada;
}

// The row of a grid whose column shows `texto`; -1 when none.
int filaCon(RejillaRegistros *r, int columna, const QString &texto)
{
    // The comparison is of the text as the grid displays it, whole and with its case. With two
    // equal rows the upper one is returned. An empty text finds a row that has nothing in that
    // column, which is how the edits find a row just added.
    for (int f = 0; f < r->model()->rowCount(); ++f) {
        if (r->textoCelda(r->model()->index(f, columna)) == texto)
            return f;
    }
    return -1;
}

// --- reading the outputs ------------------------------------------------------------

QString ejecutarHerramienta(const QString &programa, const QStringList &argumentos)
{
    common::ToolRun t(programa, argumentos);
    // The limit is in milliseconds, three minutes. The first start of soffice on a fresh profile
    // has to set the profile up, so a short limit would cut it off.
    t.setTimeLimit(180000);
    // A tool that fails to start, breaks off or runs out of time gives an empty text. Callers must
    // take empty as a failure: initTestCase does so for the full report's files.
    if (t.run() != common::ToolRun::Outcome::Finished)
        return {};
    return QString::fromUtf8(t.output());
}

// The text as a reader copies it: ligatures as letters, blanks as one.
QString legible(const QString &texto)
{
    // Compatibility normalisation turns the single "ﬁ" glyph of a PDF font into "f" and "i" and a
    // no-break space into a plain one; simplified() then makes one blank of line breaks and runs
    // of blanks. The searches can so be written with single spaces. The typographic minus sign
    // U+2212 is not changed by it.
    return texto.normalized(QString::NormalizationForm_KC).simplified();
}

QString textoPdf(const QString &fichero)
{
    // "-layout" keeps the cells of a table row on one line of text, in the order of the columns,
    // and "-" sends the text to the standard output, where ejecutarHerramienta reads it. The
    // checks for a figure beside its label rest on that order.
    return legible(ejecutarHerramienta(QStringLiteral("pdftotext"),
                                       { QStringLiteral("-layout"), fichero, QStringLiteral("-") }));
}

// A DOC or RTF file as the office converter reads it back.
QString textoOficina(const QString &fichero, const QString &perfil)
{
    // The profile of its own keeps the run apart from an office that is already open, which would
    // otherwise share the user's profile with it. UserInstallation wants a URL, hence
    // fromLocalFile. "--cat" writes the document's text to the standard output and leaves no file.
    return legible(ejecutarHerramienta(QStringLiteral("soffice"),
                               { QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                 QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil).toString(),
                                 QStringLiteral("--cat"), fichero }));
}

// Where `parte` stands in `texto` from `desde`, its words in order with at
// most a few words of the next columns between them (a table cell wraps in
// the PDF's layout); -1 when it does not.
qsizetype buscarParte(const QString &texto, const QString &parte, qsizetype desde = 0)
{
    // Words are escaped one at a time, after the split: the points in "1.800,00" and the brackets
    // in "Suministros (agua, electricidad, teléfono)" then stand for themselves, while the gaps
    // between words remain free for the pattern below.
    QStringList palabras = parte.split(u' ', Qt::SkipEmptyParts);
    for (QString &p : palabras)
        p = QRegularExpression::escape(p);
    // Between two words up to ten foreign words may stand, as few as possible. A wrapped cell such
    // as "Camarero de barra" with "y terraza" on the next line has the other columns' amounts in
    // between, and still matches. A text of one word gets no gap at all.
    const QRegularExpression patron(palabras.join(QStringLiteral("(?:\\s+\\S+){0,10}?\\s+")));
    // The search starts at desde, so a caller can go from one match to the next by passing the
    // last position plus one. The position returned is that of the first word.
    const QRegularExpressionMatch m = patron.match(texto, desde);
    return m.hasMatch() ? m.capturedStart() : -1;
}

// A Spanish amount ("-1.234,56") as a number; NaN when it is none.
double numeroEspanol(QString texto)
{
    texto = texto.trimmed();
    // The points go first, as thousands separators, and then the comma becomes the decimal point:
    // "1.350,00" turns into "1350.00". The other order would delete the decimal point just made
    // and read 135000.
    texto.remove(u'€').remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    // NaN and not 0 for a text that is no amount, because 0 is a valid figure. Comparisons of the
    // form "difference < limit" are false for NaN, so a missing figure fails a check instead of
    // passing it.
    return ok ? v : std::nan("");
}

// The amounts of the first table row whose first cell is `etiqueta`, one per
// year column (0 to 5; an empty cell or a row dropped as all zero counts as
// 0); empty when no table has the heading `rotulo`.
QList<double> filaAnual(const QList<Tabla> &tablas, const QString &rotulo, const QString &etiqueta)
{
    // The label alone is not enough, since "Amortización del inmovilizado" and others occur in
    // more than one statement. The heading picks the table, and the first table that has it
    // decides: the search does not go on to a later one.
    for (const Tabla &t : tablas) {
        bool hayRotulo = false;
        for (const QStringList &f : t)
            hayRotulo = hayRotulo || f.value(0) == rotulo;
        if (!hayRotulo)
            continue;
        // Six zeros from the start, so the result has its full size even when the label is not in
        // the table. A size of 6 therefore proves that the table is there, not the row.
        QList<double> valores(6, 0.0);
        for (const QStringList &f : t) {
            if (f.value(0) != etiqueta)
                continue;
            // Column 0 holds the label, so column c is year c - 1: the second cell of a row is the
            // opening year 0, the seventh is year 5. Cells beyond that are ignored, and a short
            // row leaves its zeros.
            for (int c = 1; c < f.size() && c <= 6; ++c) {
                const double v = numeroEspanol(f.at(c));
                valores[c - 1] = std::isnan(v) ? 0.0 : v;
            }
            // The first row with the label ends the search. For a label printed twice, such as "2.
            // Deudas con entidades de crédito", this is the upper one; filasAnuales is the
            // function that returns both.
            break;
        }
        return valores;
    }
    // An empty list, not six zeros, tells the caller that no table has the heading. It has to be
    // checked before at(), which does not accept a position outside the list.
    return {};
}

// The amounts of every row of the table with the heading `rotulo` whose
// first cell is `etiqueta`, in their order (a label the long- and short-term
// blocks share shows twice).
QList<QList<double>> filasAnuales(const QList<Tabla> &tablas, const QString &rotulo, const QString &etiqueta)
{
    // Unlike filaAnual this keeps apart a missing row and a row of zeros: a label that is not
    // printed gives no entry, so the number of entries is the number of printed rows.
    QList<QList<double>> filas;
    for (const Tabla &t : tablas) {
        bool hayRotulo = false;
        for (const QStringList &f : t)
            hayRotulo = hayRotulo || f.value(0) == rotulo;
        if (!hayRotulo)
            continue;
        for (const QStringList &f : t) {
            if (f.value(0) != etiqueta)
                continue;
            QList<double> valores(6, 0.0);
            for (int c = 1; c < f.size() && c <= 6; ++c) {
                const double v = numeroEspanol(f.at(c));
                valores[c - 1] = std::isnan(v) ? 0.0 : v;
            }
            // The rows go in as they are printed, from the top down. paresAlCentimo counts on it:
            // entry 0 is the long-term row and entry 1 the short-term one.
            filas << valores;
        }
        return filas;
    }
    return filas;
}

QString formatoEspanol(double v)
{
    // The locale is given in full so that the text does not depend on the computer's settings. It
    // is the inverse of numeroEspanol and is used to look for a figure in an output as the report
    // would print it.
    QLocale es(QLocale::Spanish, QLocale::Spain);
    // The absolute value is formatted and the sign put back at the end, so that position 1 below
    // is behind the first digit. 1234,5 comes as "1234,50" from a locale that groups from five
    // digits on, and becomes "1.234,50"; 24000 already has its point. 9999,999 is rounded to
    // "10.000,00", and the test for a point keeps a second one out.
    QString t = es.toString(std::abs(v), 'f', 2);
    // Groups of three from the first thousand, as the report writes them.
    if (std::abs(v) >= 1000.0 && std::abs(v) < 10000.0 && !t.contains(u'.'))
        t.insert(1, u'.');
    // The sign is the plain hyphen. The PDF prints U+2212 for a negative figure, so a caller that
    // looks for one there has to exchange the sign first.
    return v < 0 ? u'-' + t : t;
}

// --- the keys alone ------------------------------------------------------------------

// A bicycle workshop and shop in Zaragoza, typed with the keys alone: two
// jobs, the rent (the other services left blank), one tax, two budget items,
// sales that fall by 45 % in year 2 (the year of the loss), and a bank loan
// for what its own funds leave.
const QString kTaller = QStringLiteral("Ciclos Moncayo, S.L.");
const QString kTallerNif = QStringLiteral("B50777111");
const QString kTallerValorado = QStringLiteral("Ciclos Moncayo (taller y tienda de bicicletas)");
const QString kTallerValorador = QStringLiteral("Gestoría Ebro Asesores");
// The jobs are typed in this order into a grid that starts without rows. The net pay of the second
// one is among the figures that the last test looks for in the PDF.
const QList<Trabajo> kTallerPlantilla {
    { QStringLiteral("Autónomo"), QStringLiteral("Mecánico y gerente"), QStringLiteral("1"),
      QStringLiteral("1.300,00") },
    { QStringLiteral("Cuenta Ajena"), QStringLiteral("Dependienta de tienda"), QStringLiteral("1"),
      QStringLiteral("980,00") },
};
const Linea kTallerAlquiler { QStringLiteral("Arrendamientos y cánones"), QStringLiteral("Mensual"),
                              QStringLiteral("750,00"), QStringLiteral("21") };
const Linea kTallerTributo { QStringLiteral("Impuesto sobre Actividades Económicas"), QStringLiteral("Anual"),
                             QStringLiteral("210,00"), QString() };
// The two prices are looked for in the PDF with " €" behind them, exactly as they are written
// here.
const QList<Elemento> kTallerPresupuesto {
    { QStringLiteral("Maquinaria"), QStringLiteral("Banco de trabajo, centradora de ruedas y herramientas"),
      QStringLiteral("1"), QStringLiteral("5.600,00"), QStringLiteral("21"), QStringLiteral("10") },
    { QStringLiteral("Mobiliario"), QStringLiteral("Expositores y mostrador de la tienda"),
      QStringLiteral("1"), QStringLiteral("3.400,00"), QStringLiteral("21"), QStringLiteral("10") },
};
// A month's sales. Twelve of them make year 1: 12 × 7.800 = 93.600. With the first growth figure,
// -45, year 2 is 93.600 × 0,55 = 51.480, and the PDF has to print the two side by side.
const QString kTallerVentas = QStringLiteral("7.800,00");
// Sales over the year before, years 2 to 5.
const QStringList kTallerCrecimiento { QStringLiteral("-45"), QStringLiteral("60"), QStringLiteral("5"),
                                       QStringLiteral("5") };

QWidget *alFoco()
{
    // When no widget has the focus, the key goes to the active window, as it would with a real
    // keyboard. Null is returned when there is no active window either, and the callers then send
    // nothing.
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// Where the keyboard is, for the failure messages.
QString foco()
{
    // Only for messages: class, object name and window of the focus widget. A key that went to the
    // wrong place shows up here sooner than in the check that fails later.
    const QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("(no focus)");
    return QString::fromLatin1(w->metaObject()->className()) + u':' + w->objectName() + QStringLiteral(" in ")
        + w->window()->objectName();
}

// One key to what has the focus. A button's Alt key clicks it a moment
// later, as its press is drawn.
void pulsar(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    // The target is looked up for each key anew, because the key before may have moved the focus,
    // opened a panel or closed a window. That is what makes this the road of a real keyboard and
    // not keys sent to a chosen box.
    if (QWidget *w = alFoco())
        QTest::keyClick(w, Qt::Key(tecla), modificadores);
    if (modificadores & Qt::AltModifier)
        QTest::qWait(200);
    esperar();
}

// A text typed where the focus is, over what the box holds.
void teclearAlFoco(const QString &texto)
{
    // The focus is asked again after Ctrl+A and then kept for the whole text, since teclear sends
    // to one widget. It suits boxes and editors that keep the focus while they are typed into.
    pulsar(Qt::Key_A, Qt::ControlModifier);
    if (QWidget *w = alFoco())
        teclear(w, texto);
    esperar();
}

// The grid's current cell moved by the arrow keys to (`fila`, `columna`).
bool irACelda(RejillaRegistros *r, int fila, int columna)
{
    // Rows first, then columns. Each loop ends after 40 keys, or as soon as the grid loses the
    // focus, so a grid that does not let the cursor through cannot hang the test. With no current
    // cell the row is -1 and Down is pressed.
    for (int i = 0; i < 40 && r->hasFocus() && r->currentIndex().row() != fila; ++i)
        pulsar(r->currentIndex().row() < fila ? Qt::Key_Down : Qt::Key_Up);
    for (int i = 0; i < 40 && r->hasFocus() && r->currentIndex().column() != columna; ++i)
        pulsar(r->currentIndex().column() < columna ? Qt::Key_Right : Qt::Key_Left);
    // Leaving the loops proves nothing, as they also end at the limit. The current cell must be
    // the one asked for and the grid must still have the keyboard, or the F2 that follows would
    // open another cell.
    return r->hasFocus() && r->currentIndex() == r->model()->index(fila, columna);
}

// F2 on the cell, the text typed into its editor (a list: its first
// letters), Enter.
bool celdaConTeclas(RejillaRegistros *r, int fila, int columna, const QString &texto)
{
    // Nothing is typed unless the cursor stands on the cell, because the text would overwrite the
    // value of a neighbour.
    if (!irACelda(r, fila, columna))
        return false;
    pulsar(Qt::Key_F2);
    if (!r->editando())
        return false;
    // The kind of editor decides how to type. In a list, Ctrl+A and the whole text make no sense,
    // so the first word is typed: "Cuenta Ajena" as "Cuenta". Any other editor has its content
    // replaced.
    auto *lista = qobject_cast<QComboBox *>(r->editorAbierto());
    // A list looks its entries up by their first letters; a space would
    // open it.
    if (lista && lista->currentText() != texto)
        teclear(alFoco(), texto.section(u' ', 0, 0).left(10));
    else if (!lista)
        teclearAlFoco(texto);
    esperar();
    pulsar(Qt::Key_Return);
    // For a list the displayed text is compared as well, as one word could have picked a different
    // entry. For a text cell the grid may format the figure, so it is enough that the editor has
    // closed, which a refused value would prevent.
    return QTest::qWaitFor([r] { return !r->editando(); }, 3000)
        && (!lista || r->textoCelda(r->model()->index(fila, columna)) == texto);
}

} // namespace

// QtTest runs the slots in the order of their declaration. initTestCase types the plan and
// produces the reports once; the tests up to sinHallazgos read just the texts and tables kept from
// it, so they do not touch the database. ediciones and the two keyboard roads come after them
// because they change the stored plan. Each test must therefore be able to start from what
// initTestCase or restaurarPlan left, not from the test before.
class TestCaminoPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sinMarcadores_data();
    void sinMarcadores();
    void filasTecleadas_data();
    void filasTecleadas();
    void balanceCuadra_data();
    void balanceCuadra();
    void tesoreriaCuadra_data();
    void tesoreriaCuadra();
    void bloquesSuman_data();
    void bloquesSuman();
    void frasesDeFinanciacion_data();
    void frasesDeFinanciacion();
    void tesoreriaInicial_data();
    void tesoreriaInicial();
    void amortizacion_data();
    void amortizacion();
    void frasesConCifras_data();
    void frasesConCifras();
    void paresAlCentimo_data();
    void paresAlCentimo();
    void sinHallazgos();
    void ediciones_data();
    void ediciones();
    void conLasTeclasDeLaListaAlInformeGuardado();
    void conLasTeclasDeUnaEmpresaNuevaAlInformeGuardado();

private:
    // The wizard as the program opens it on the model.
    bool abrirAsistente();
    // The teclear methods return nothing: they note what went wrong in m_fallosTecleo through
    // TECLEO, and initTestCase looks at the list when all of the typing is done.
    void teclearPlan();
    void teclearPaso0();
    void teclearPaso1();
    void teclearPaso2();
    void teclearPaso3();
    void teclearPaso4();
    void teclearPrestamo(QPushButton *boton, const QString &anos, const QString &interes,
                         const QString &apertura);
    // "Calcular Gráfico" answered with `respuesta`.
    void calcularGrafico(common::MessageAnswer respuesta);
    // Saves the report window's document through its save-as command.
    QString guardar(report::Corvane_AnalisisFRM &w, const QString &nombre);
    // guardarPlan copies the plan's rows into m_plan once, and restaurarPlan writes them back as
    // often as needed. On failure both return false with the reason in why.
    bool guardarPlan(QString *why);
    bool restaurarPlan(QString *why);
    QString textoInformeCompleto();
    QStringList erroresMostrados() const;

    // Declared first and so destroyed last: the windows and pointers below refer to this world and
    // its database, which have to be there until they are gone.
    merovanetest::Merovane m_mundo;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    // The wizard is a child of the workspace window, which owns it. The QPointer turns null when
    // the window is deleted, and abrirAsistente then makes a new one.
    QPointer<IntroducirDatosFRM1> m_asistente;
    std::unique_ptr<QTemporaryDir> m_perfil;
    // The workspace's step windows as the program plugs them in.
    std::unique_ptr<merovane::VentanasMerovane> m_ventanas;
    // Goes into the names of the saved reports, so that runs on several engines leave their files
    // side by side in the same folder.
    QString m_motor;
    // The outputs read back: name -> text.
    QMap<QString, QString> m_salidas;
    // The full report's and the preliminary report's tables.
    QList<Tabla> m_tablas;
    // These two texts come straight from the report window's editor, while m_salidas holds what
    // was read back from the saved files. Sentences are checked on the first, what survives saving
    // and printing on the second.
    QString m_textoCompleto;
    QString m_textoPreliminar;
    // Table name, then its rows, then column name and value. The inner names are in lower case.
    QMap<QString, QList<QMap<QString, QVariant>>> m_plan;
    QStringList m_fallosTecleo;
    // The data checks the runs of the typed plan found.
    QList<int> m_hallazgos;
    // The typed description in the full report: its font weight (-1: not
    // found) and its heading level (0: body text).
    int m_pesoDescripcion = -1;
    // Filled together with m_pesoDescripcion. As 0 is also the value for body text, it means
    // something only when the weight is not -1.
    int m_cabeceraDescripcion = 0;
};

// A failure here keeps the test functions from running, which is right, since they have nothing to
// read without the outputs. The order is fixed: database, program, wizard, copy of the typed plan,
// run, saved reports.
void TestCaminoPlan::initTestCase()
{
    QString why;
    bool sinServidor = false;
    if (!m_mundo.prepararBase(&why, &sinServidor)) {
        // On a developer's computer a database server that is not there skips the tests. In
        // continuous integration the server belongs to the set-up, so the same case falls through
        // to the failure below and cannot pass unnoticed.
        if (sinServidor && !testsupport::runningInCi())
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    m_motor = testsupport::engineName(m_mundo.motor());
    // The recorder must exist before the program opens: it takes the messages and answers them
    // from its queue, and without it a message box would wait for a user.
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    merovanetest::Opciones opciones;
    opciones.soloModelo = true;
    opciones.nombreEmpresa = kEmpresa;
    // The step windows the program plugs in; as the program does, the open
    // wizards saved and funded before a report.
    m_ventanas = std::make_unique<merovane::VentanasMerovane>();
    opciones.ventanas = m_ventanas.get();
    // The lambda runs at each report, not now. m_asistente is still null at this point and is read
    // when the report is asked for, so a wizard opened later is included. If either part returns
    // false, the result is false and the report gets no prepared plan.
    opciones.prepararPlan = [this](qint64 idano) {
        return (!m_asistente || m_asistente->guardarParaInforme(idano)) && m_ventanas->prepararInforme(idano);
    };
    QVERIFY2(m_mundo.abrir(&why, opciones), qPrintable(why));
    // Checked before the typing, which takes long. Missing tools are a failure and not a skip,
    // because most tests of this class read the saved files back through them.
    if (common::ToolRun::findProgram(QStringLiteral("pdftotext")).isEmpty()
        || common::ToolRun::findProgram(QStringLiteral("soffice")).isEmpty())
        QFAIL("pdftotext (poppler-utils) and soffice (LibreOffice) are needed to read the outputs back");
    // The office converter's profile. QTemporaryDir removes the folder when m_perfil goes, so it
    // has to live as long as textoOficina is called.
    m_perfil = std::make_unique<QTemporaryDir>();

    m_mundo.ventana().show();
    QVERIFY(abrirAsistente());
    teclearPlan();
    // The whole list of failed steps is shown with the messages the program gave meanwhile. One
    // wrong key early on often causes the later failures, and the first line of the list then
    // tells where it began.
    QVERIFY2(m_fallosTecleo.isEmpty(),
             qPrintable(m_fallosTecleo.join(u'\n') + QStringLiteral("\nmessages: ") + m_mensajes->texts().join(u'|')));
    // Copied after the typing and before the run, so that each edit starts from a plan as typed
    // and what the run stores in these tables is not part of it.
    QVERIFY(guardarPlan(&why));

    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    // mkpath also succeeds when the folder exists, so the files of an earlier run stay there until
    // guardar removes those it writes again.
    QVERIFY(QDir().mkpath(carpeta));

    // Step 5: the run, Yes to the question: the preliminary report.
    m_mensajes->clear();
    // The answer Yes makes the wizard compose the preliminary report during this call, so its
    // window can be looked for directly afterwards.
    calcularGrafico(common::MessageAnswer::Yes);
    // The errors are read before the window is looked for. If the run was refused, its message is
    // a better explanation than a missing report.
    const QStringList errores = erroresMostrados();
    QVERIFY2(errores.isEmpty(), qPrintable(errores.join(u'\n')));
    const QList<report::Corvane_AnalisisFRM *> preliminares
        = m_asistente->findChildren<report::Corvane_AnalisisFRM *>();
    QVERIFY2(!preliminares.isEmpty(), "no preliminary report was composed");
    // The windows are children of the wizard in the order they were made, so the last one belongs
    // to this run.
    report::Corvane_AnalisisFRM *preliminar = preliminares.last();
    m_textoPreliminar = preliminar->Texto().texto();
    const QString pdfPreliminar = guardar(
        *preliminar, carpeta + QStringLiteral("/merovane_camino_preliminar_%1.pdf").arg(m_motor));
    QVERIFY(!pdfPreliminar.isEmpty());
    // The preliminary report is read back from its PDF alone. Its key starts with "preliminar",
    // and filasTecleadas and the check of the payment terms leave such keys out.
    m_salidas.insert(QStringLiteral("preliminar.pdf"), textoPdf(pdfPreliminar));
    preliminar->close();

    // "4. Generar Informe" in the workspace: the report definition accepted.
    m_asistente->close();
    // The wizard's close saves what it holds. Its queued work has to be finished before the
    // workspace composes the report from the stored plan.
    esperar();
    m_mensajes->clear();
    m_mundo.aceptar(1, kValoradora);
    report::Corvane_AnalisisFRM *completo = recorridotest::ventanaInforme(m_mundo.ventana());
    QVERIFY2(completo, "the workspace made no report window");
    QVERIFY2(erroresMostrados().isEmpty(), qPrintable(erroresMostrados().join(u'\n')));
    // The codes are copied now, because the edits run further calculations and clear the list on
    // the way.
    m_hallazgos = m_mundo.hallazgos().codigos;
    m_textoCompleto = completo->Texto().texto();
    // The tables are copied out of the document while the window is open. The tests later work on
    // m_tablas, and the document can be closed.
    m_tablas = tablasDelDocumento(completo->Texto().documento());
    {
        // How the typed description prints: its weight and size.
        const QTextCursor c = completo->Texto().documento()->find(kProyecto.left(40));
        // QTextDocument::find returns a null cursor when the text is not there. The weight then
        // stays at -1, which frasesConCifras reports as a missing description, and the format of
        // an arbitrary place is not taken for the description's.
        if (!c.isNull()) {
            m_pesoDescripcion = c.charFormat().fontWeight();
            m_cabeceraDescripcion = c.block().blockFormat().headingLevel();
        }
    }
    for (const char *extension : { "pdf", "doc", "rtf" }) {
        // One window is saved three times, so the three files come from the same document, and a
        // difference between them lies in the saving or in the reading back.
        const QString fichero
            = guardar(*completo, carpeta + QStringLiteral("/merovane_camino_%1.%2").arg(m_motor, QLatin1String(extension)));
        QVERIFY2(!fichero.isEmpty(), extension);
        // A PDF has no text flow that the office converter could give back, so it goes through
        // pdftotext. qstrcmp compares the characters; == on two char pointers would compare
        // addresses.
        const QString texto = qstrcmp(extension, "pdf") == 0 ? textoPdf(fichero)
                                                             : textoOficina(fichero, m_perfil->path());
        // Without this check an output that could not be read would pass sinMarcadores, which
        // looks for things that must not be there.
        QVERIFY2(!texto.trimmed().isEmpty(), qPrintable(QStringLiteral("no text read back from ") + fichero));
        m_salidas.insert(QStringLiteral("informe.") + QLatin1String(extension), texto);
    }
    completo->close();
    esperar();
}

// The order is that of dependence: the wizard, the step windows, the program with its windows, the
// database, and last the recorder, which has to answer any message that closing still brings up.
void TestCaminoPlan::cleanupTestCase()
{
    // Null when initTestCase ended before the wizard was made, or when the window has been deleted
    // already. It is deleted here and not left to its parent, since its calculation factory refers
    // to m_mundo.
    if (m_asistente) {
        m_asistente->close();
        delete m_asistente.data();
    }
    m_ventanas.reset();
    // Objects released with deleteLater go when this event is delivered, and no event loop runs at
    // this point to do it. They are cleared before the database they use is closed, and once more
    // after the program has gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_mundo.cerrar();
    m_mundo.soltarBase();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_mensajes.reset();
}

void TestCaminoPlan::init()
{
    // QtTest calls this before each test function and each data row, so a test finds no messages
    // of the one before. In initTestCase the recorder may not have been made, hence the test for
    // null.
    if (m_mensajes)
        m_mensajes->clear();
}

// Called for the first typing and again by the edits. Setting the window up happens once, while
// Inicializar runs at each call and loads the plan from the database: rows put back by
// restaurarPlan, or changed with SQL, show in the wizard only after it.
bool TestCaminoPlan::abrirAsistente()
{
    // As the program's "paso2": one window, bound again at every opening.
    if (!m_asistente) {
        std::unique_ptr<businessplan::EntradaPlan> entrada = businessplan::EntradaPlan::delPrograma();
        if (!entrada)
            return false;
        // The workspace window is the parent and takes ownership; the entry object is moved into
        // the wizard. Neither is deleted by this class's smart pointers.
        m_asistente = new IntroducirDatosFRM1(std::move(entrada), &m_mundo.ventana());
        common::OMiPrograma &programa = m_mundo.contexto().programa();
        m_asistente->setCarpetas(programa.LocalPath, programa.LocalPath_UAC);
        m_asistente->setSimboloMoneda(programa.SimboloMoneda());
        // A factory and not a finished object, so that each run starts with a new calculation and
        // nothing of the previous plan stays in it.
        m_asistente->setFabricaCalculo([this] { return m_mundo.nuevoCalculo(); });
    }
    // False when the plan could not be loaded. The window is not shown then, and the caller's
    // QVERIFY ends the test before keys are sent to it.
    if (!m_asistente->Inicializar(merovanetest::IdEmpresa, merovanetest::IdAno))
        return false;
    m_asistente->show();
    m_asistente->raise();
    m_asistente->activateWindow();
    if (!QTest::qWaitForWindowExposed(m_asistente.data()))
        return false;
    esperar();
    return true;
}

// Used in the typing methods in place of QVERIFY, which would leave just the method it stands in
// and let the caller go on. The condition is noted as text with its function and line, and the
// typing continues. The do-while makes the macro a single statement, so it can follow an if
// without braces.
#define TECLEO(condicion)                                                                                    \
    do {                                                                                                     \
        if (!(condicion))                                                                                    \
            m_fallosTecleo << QStringLiteral("%1:%2: %3").arg(QLatin1String(__func__)).arg(__LINE__).arg(   \
                QLatin1String(#condicion));                                                                  \
    } while (false)

// The steps are typed in the order of the tabs, since later ones work on the earlier ones: the
// funding of step 4 needs the cost of the budget and the start-up cash from step 2. Each click on
// a tab also leaves the step before it.
void TestCaminoPlan::teclearPlan()
{
    teclearPaso0();
    pulsarPaso(*m_asistente, 1);
    teclearPaso1();
    pulsarPaso(*m_asistente, 2);
    teclearPaso2();
    pulsarPaso(*m_asistente, 3);
    teclearPaso3();
    pulsarPaso(*m_asistente, 4);
    teclearPaso4();
    pulsarPaso(*m_asistente, 5);
    // The wizard may refuse to change the step when a value is missing. That it has reached tab 5
    // shows that none of the five steps held the typing back.
    TECLEO(control<QTabWidget>(*m_asistente, QStringLiteral("TabControl1"))->currentIndex() == 5);
}

void TestCaminoPlan::teclearPaso0()
{
    IntroducirDatosFRM1 &v = *m_asistente;
    pulsarPaso(v, 0);
    TECLEO(escribir(control<QLineEdit>(v, QStringLiteral("EmpresaValorada")), kValorada));
    TECLEO(escribir(control<QLineEdit>(v, QStringLiteral("empresavaloradora")), kValoradora));
    // The profits tax rate in per cent, typed without the sign. The number box takes the figure
    // alone.
    TECLEO(escribir(control<NumberBox>(v, QStringLiteral("tasa_impositiva")), QStringLiteral("25")));
    // Suppliers paid at 30 days: one step down the list.
    auto *proveedores = control<QComboBox>(v, QStringLiteral("Combo1(2)"));
    TECLEO(proveedores);
    if (proveedores) {
        // The focus is set with the keyboard's reason and Down is pressed, because a click would
        // open the list and the key would then go to its popup.
        proveedores->setFocus(Qt::TabFocusReason);
        QTest::keyClick(proveedores, Qt::Key_Down);
        esperar();
        // Proves that the first entry was selected before the key. The choice comes back in the
        // reports as "pago a proveedores, 30 días", which frasesConCifras looks for.
        TECLEO(proveedores->currentText() == QStringLiteral("A 30 Días"));
    }
    // The project's description, over the model text.
    QWidget *texto = control<QWidget>(v, QStringLiteral("Texto"));
    TECLEO(texto);
    if (texto) {
        // The box starts with the model's own text and its format. It is selected as a whole and
        // typed over, and frasesConCifras later checks that the new text has not taken on a
        // heading's look.
        QTest::mouseClick(texto, Qt::LeftButton);
        QTest::keyClick(texto, Qt::Key_A, Qt::ControlModifier);
        teclear(texto, kProyecto);
        esperar();
    }
}

// The margin and the safety stock stand outside the sub-tabs; staff, services and taxes are pages
// 0, 1 and 2 of TabControl3. Each page is opened before its grid is used, since a hidden grid
// takes no clicks.
void TestCaminoPlan::teclearPaso1()
{
    businessplan::PasoCostes &costes = m_asistente->pasoCostes();
    // The edits compare the stored margin with this 65 after a refused value, so the two have to
    // be changed together.
    TECLEO(escribir(costes.margen_contribucion(), QStringLiteral("65")));
    TECLEO(escribir(costes.stock_seguridad(), QStringLiteral("10")));

    // Staff: three jobs added with the button and typed cell by cell.
    RejillaRegistros *sueldos = costes.sueldosgrid();
    pulsarSolapa(costes.TabControl3()->tabBar(), 0);
    // Index i is the position in the list and also the row of the grid. That holds as long as a
    // new job is added at the end, which the row count below checks in part.
    for (int i = 0; i < kPlantilla.size(); ++i) {
        QTest::mouseClick(costes.anadirTrabajador(), Qt::LeftButton);
        esperar();
        // On the first turn this also shows that the new model had no staff rows: the count must
        // be 1, not 1 plus something that was there.
        TECLEO(sueldos->model()->rowCount() == i + 1);
        const Trabajo &t = kPlantilla.at(i);
        TECLEO(elegirEnCelda(sueldos, i, ColSueldoTipo, t.tipo));
        TECLEO(teclearCelda(sueldos, i, ColSueldoCargo, t.cargo));
        TECLEO(teclearCelda(sueldos, i, ColSueldoPersonas, t.personas));
        TECLEO(teclearCelda(sueldos, i, ColSueldoLiquido, t.liquido));
        // The notice that a row is being edited has to go once the last cell is stored. If it
        // stays, the grid still believes that a row is open.
        TECLEO(!costes.avisoEdicionVisible());
    }

    // The services and taxes on the catalogue's lines.
    const auto lineas = [&](RejillaRegistros *r, const QList<Linea> &lista) {
        // One loop serves both grids, as services and taxes have the same columns. It is a lambda
        // and not a method, so TECLEO reports its function name as operator().
        for (const Linea &l : lista) {
            const int f = filaCon(r, ColGastoConcepto, l.concepto);
            TECLEO(f >= 0);
            // A concept that the catalogue does not have is noted by the line above and skipped.
            // Row -1 would otherwise go into abrirCelda as an invalid cell.
            if (f < 0)
                continue;
            TECLEO(elegirEnCelda(r, f, ColGastoPeriodicidad, l.periodicidad));
            TECLEO(teclearCelda(r, f, ColGastoImporte, l.importe));
            if (!l.iva.isEmpty())
                TECLEO(teclearCelda(r, f, ColGastoIva, l.iva));
        }
    };
    pulsarSolapa(costes.TabControl3()->tabBar(), 1);
    lineas(costes.otrosGastosGrid(), kServicios);
    pulsarSolapa(costes.TabControl3()->tabBar(), 2);
    lineas(costes.TributosGrid(), kTributos);
}

void TestCaminoPlan::teclearPaso2()
{
    businessplan::PasoInversion &inversion = m_asistente->pasoInversion();
    RejillaRegistros *r = inversion.TDBGrid1();
    // Every new row starts on the same element, not on the type chosen for
    // the row before.
    QString primero;
    // i is again both list position and grid row. The cells of a row and its note are typed before
    // the next row is added, because the note box follows the current row.
    for (int i = 0; i < kPresupuesto.size(); ++i) {
        const Elemento &e = kPresupuesto.at(i);
        QTest::mouseClick(inversion.AnadirActivoFijo(), Qt::LeftButton);
        esperar();
        TECLEO(r->model()->rowCount() == i + 1);
        const QString tipo = r->model()->index(i, ColElemento).data().toString();
        if (i == 0)
            primero = tipo;
        // On the first turn tipo equals primero by definition, so just the emptiness is tested
        // there. From the second row on the new row must start with the element of the first,
        // although the row before has been changed to another type.
        TECLEO(!tipo.isEmpty() && tipo == primero);
        TECLEO(elegirEnCelda(r, i, ColElemento, e.tipo));
        TECLEO(teclearCelda(r, i, ColCantidad, e.cantidad));
        TECLEO(teclearCelda(r, i, ColBi, e.bi));
        TECLEO(teclearCelda(r, i, ColIvaElemento, e.iva));
        TECLEO(teclearCelda(r, i, ColAnos, e.anos));
        // The note under the grid, written when the box is left.
        QPlainTextEdit *nota = inversion.TDBText1();
        // The click goes to the viewport, the part of a text box that receives the mouse. The keys
        // that follow go to the box itself.
        QTest::mouseClick(nota->viewport(), Qt::LeftButton);
        esperar();
        QTest::keyClick(nota, Qt::Key_A, Qt::ControlModifier);
        teclear(nota, e.nota);
        // In this box Tab would write a tab into the note. Ctrl+Tab moves the focus out, and with
        // it the note is stored in the row. Without leaving the box the next "add" would find the
        // text still unsaved.
        QTest::keyClick(nota, Qt::Key_Tab, Qt::ControlModifier);
        esperar();
    }
    // One month of stock, two of running expenses and one of instalments
    // held in cash at the start.
    TECLEO(escribir(inversion.mmp(), QStringLiteral("1")));
    // The two months are what the edit without workers multiplies by: the start-up cash for
    // running costs has to be 2 × the monthly costs. Another number here needs the factor changed
    // there.
    TECLEO(escribir(inversion.gastos_generales(), QStringLiteral("2")));
    TECLEO(escribir(inversion.TDBNumber3(), QStringLiteral("1")));
}

void TestCaminoPlan::teclearPaso3()
{
    IntroducirDatosFRM1 &v = *m_asistente;
    // 24.000 a month. The edit with negative sales reads this value back from the box, and the
    // edit with Esc replaces it with 30.000.
    TECLEO(escribir(control<NumberBox>(v, QStringLiteral("ventas_mensuales")), QStringLiteral("24.000,00")));
    TECLEO(escribir(control<NumberBox>(v, QStringLiteral("Porcentaje_iva_soportado")), QStringLiteral("21")));
    TECLEO(escribir(control<NumberBox>(v, QStringLiteral("porcentaje_iva_repercutido")), QStringLiteral("10")));
    // Growth over the year before: sales, purchases, staff, general expenses.
    const QStringList crecimiento[4] = { { QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("4"),
                                           QStringLiteral("3") },
                                         { QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("3"),
                                           QStringLiteral("3") },
                                         { QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"),
                                           QStringLiteral("2") },
                                         { QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"),
                                           QStringLiteral("2") } };
    // The boxes form one control array from c51(2) to c51(17): four rows of four years, years 2 to
    // 5. Row 2, staff, with j = 1, year 3, gives 2 + 2 × 4 + 1 = c51(11), the box that the edit
    // with the stored Null fills in again.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            TECLEO(escribir(control<NumberBox>(v, QStringLiteral("c51(%1)").arg(2 + i * 4 + j)), crecimiento[i].at(j)));
}

void TestCaminoPlan::teclearPaso4()
{
    auto *f = control<businessplan::PasoFinanciacion>(*m_asistente, QStringLiteral("TabControlPage4"));
    TECLEO(f);
    if (!f)
        return;
    // The own funds come before the loans, because a loan's principal is worked out from what is
    // left to be financed. frasesDeFinanciacion finds this 40 again in the sentences and in the
    // balance sheet.
    TECLEO(escribir(f->Porcentaje_fondos_propios(), QStringLiteral("40")));
    TECLEO(escribir(f->activo_no_corriente_financiada(), QStringLiteral("20")));
    // Read again after the second box was typed: filling in the supplier's share must not have
    // moved the share of own funds. It is rounded, as the program may recompute it from amounts.
    TECLEO(qRound(f->Porcentaje_fondos_propios()->value().toDouble()) == 40);
    // The supplier credit gets no opening fee, so the last argument is empty and the box is left
    // alone. The bank loan has 0,5, which is why the balance sheet carries less than its
    // principal.
    teclearPrestamo(f->PrestamosProveedores(), QStringLiteral("3"), QStringLiteral("4,5"), QString());
    teclearPrestamo(f->PrestamosBancarios(), QStringLiteral("7"), QStringLiteral("5,25"), QStringLiteral("0,5"));
    // The principals are not typed anywhere; the program works them out after the panel is closed.
    // Zero would mean that the funding did not run, and the report would have no debt to check.
    TECLEO(f->PrincipalBancos()->value().toDouble() > 0.0);
    TECLEO(f->PrincipalProveedores()->value().toDouble() > 0.0);
}

// Serves both kinds of loan, as their buttons open the same panel. Years and interest are always
// typed, the opening fee just when it is given; the amount is left to the program.
void TestCaminoPlan::teclearPrestamo(QPushButton *boton, const QString &anos, const QString &interes,
                                     const QString &apertura)
{
    auto *f = control<businessplan::PasoFinanciacion>(*m_asistente, QStringLiteral("TabControlPage4"));
    QTest::mouseClick(boton, Qt::LeftButton);
    esperar();
    // Held in a QPointer because the panel deletes itself after "Aceptar". That the pointer
    // becomes null is the sign the wait below is looking for.
    QPointer<loans::FinancieroAnadirPrestamoFRM> panel = f->anadirPrestamo();
    TECLEO(panel);
    if (!panel)
        return;
    TECLEO(QTest::qWaitForWindowExposed(panel.data()));
    TECLEO(escribir(control<NumberBox>(*panel, QStringLiteral("anosprestamo")), anos));
    TECLEO(escribir(control<NumberBox>(*panel, QStringLiteral("interesnominal")), interes));
    if (!apertura.isEmpty())
        TECLEO(escribir(control<NumberBox>(*panel, QStringLiteral("comisionapertura")), apertura));
    // The panel being gone is not enough to go on: the wizard watches with a timer for the stored
    // instalment, and the funding is recomputed when it finds it. Leaving the step before the
    // timer stops would save the plan without the loan's effect.
    QTest::mouseClick(control<QPushButton>(*panel, QStringLiteral("Aceptar")), Qt::LeftButton);
    // The panel goes; the funding runs once the stored instalment is found.
    TECLEO(QTest::qWaitFor([&] { return !panel && !f->reloj().activo(); }, 15000));
    esperar();
}

void TestCaminoPlan::calcularGrafico(common::MessageAnswer respuesta)
{
    // The answer is queued before the click, because the question is asked while the click is
    // being handled. Without an answer in the queue the recorder would have nothing to give.
    m_mensajes->queueAnswer(respuesta);
    QTest::mouseClick(control<QPushButton>(*m_asistente, QStringLiteral("CalcularGrafico")), Qt::LeftButton);
    esperar();
}

// Returns the file's name when the program says it was saved and something is in it, else an empty
// text with a warning. Callers check for empty, since reading a file that is not there would give
// an empty text as well.
QString TestCaminoPlan::guardar(report::Corvane_AnalisisFRM &w, const QString &nombre)
{
    // The folder outlives the test run. A file left by an earlier run would otherwise have a size
    // above 0 and hide that nothing was saved now.
    QFile::remove(nombre);
    m_mensajes->clear();
    // The save-as dialog is answered from the recorder, like the messages. The extension of this
    // name decides the format: the same call gives PDF, DOC or RTF.
    m_mensajes->queueFileName(nombre);
    w.Seleccionartexto_Click();
    const QString aviso = QStringLiteral("El informe se ha guardado en «%1».").arg(nombre);
    // Two signs are asked for, as either alone can mislead: a message without content in the file,
    // or a file without the program having finished. QFileInfo gives size 0 for a file that does
    // not exist.
    if (!m_mensajes->texts().contains(aviso) || QFileInfo(nombre).size() == 0) {
        qWarning("%s not saved: %s", qPrintable(nombre), qPrintable(m_mensajes->texts().join(u'|')));
        return {};
    }
    return nombre;
}

bool TestCaminoPlan::guardarPlan(QString *why)
{
    m_plan.clear();
    for (const char *t : kTablasPlan) {
        QSqlQuery q(m_mundo.db());
        // A table name cannot be bound as a value, so it is put into the text of the statement;
        // the names come from the constant list above. The year is bound.
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE idano = ?").arg(QLatin1String(t)));
        q.addBindValue(merovanetest::IdAno);
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
        QList<QMap<QString, QVariant>> filas;
        while (q.next()) {
            QMap<QString, QVariant> fila;
            const QSqlRecord r = q.record();
            // SELECT * takes in columns that are added to the tables later. The names are stored
            // in lower case, as engines differ in the case they report, and restaurarPlan uses
            // them as they stand here.
            for (int i = 0; i < r.count(); ++i)
                fila.insert(r.fieldName(i).toLower(), q.value(i));
            filas << fila;
        }
        m_plan.insert(QLatin1String(t), filas);
    }
    return true;
}

// Writes the copy of m_plan back, table by table. It has to run before the wizard loads the plan:
// a wizard that is already open would keep the changed values in its boxes and could save them
// over the restored rows.
bool TestCaminoPlan::restaurarPlan(QString *why)
{
    for (auto it = m_plan.cbegin(); it != m_plan.cend(); ++it) {
        // The year's rows are deleted first even when the copy of the table is empty, so rows that
        // an edit has added do not stay. Rows of other years are not touched.
        if (!m_mundo.ejecutar(QStringLiteral("DELETE FROM %1 WHERE idano = ?").arg(it.key()),
                              { merovanetest::IdAno }, why))
            return false;
        for (const QMap<QString, QVariant> &fila : it.value()) {
            plantest::Campos campos;
            for (auto c = fila.cbegin(); c != fila.cend(); ++c)
                campos << qMakePair(c.key(), c.value());
            // The values are inserted as they were read, keys included, so references between the
            // tables still fit. The first failure ends the restoring with its reason, and the test
            // stops before typing into half a plan.
            if (!plantest::insertar(m_mundo.db(), it.key(), campos, why))
                return false;
        }
    }
    return true;
}

// Errors are told apart from questions and notices by the way the message begins, as the recorder
// keeps just the texts. A new kind of error message needs its beginning added here, or the tests
// take it for a notice.
QStringList TestCaminoPlan::erroresMostrados() const
{
    QStringList e;
    for (const QString &t : m_mensajes->texts()) {
        if (t.startsWith(QStringLiteral("Error")) || t.startsWith(QStringLiteral("erroe"))
            || t.startsWith(QStringLiteral("Variable no encontrada")) || t.startsWith(QStringLiteral("No se puede")))
            e << t;
    }
    return e;
}

// --- the outputs --------------------------------------------------------------------

void TestCaminoPlan::sinMarcadores_data()
{
    QTest::addColumn<QString>("salida");
    // QtTest asks for the rows after initTestCase has run, so m_salidas is filled by now. It holds
    // four entries: the preliminary PDF and the full report as PDF, DOC and RTF.
    for (const QString &s : m_salidas.keys())
        QTest::newRow(qPrintable(s)) << s;
}

void TestCaminoPlan::sinMarcadores()
{
    QFETCH(QString, salida);
    const QString texto = m_salidas.value(salida);
    // The report's templates mark their fields with "@". One that is left in the output is a field
    // that got no value, so the text must not hold a single one.
    const qsizetype arroba = texto.indexOf(u'@');
    // The message shows 120 characters, from 60 before the mark. A mark near the beginning, or
    // none at all with index -1, would give a negative start, which qMax turns into 0.
    QVERIFY2(arroba < 0, qPrintable(texto.mid(qMax<qsizetype>(0, arroba - 60), 120).simplified()));
    // No amount printed as a negative zero.
    static const QRegularExpression ceroNegativo(QStringLiteral("[-−]0,00(?!\\d)"));
    // The pattern takes both the hyphen and the typographic minus, as the formats differ in the
    // sign they show. The look-ahead spares a number with more decimals, such as "-0,005".
    const QRegularExpressionMatch cero = ceroNegativo.match(texto);
    QVERIFY2(!cero.hasMatch(),
             qPrintable(texto.mid(qMax<qsizetype>(0, cero.capturedStart() - 60), 120).simplified()));
    // A percentage keeps its space before "%", also a one-figure VAT rate
    // alone in its cell.
    static const QRegularExpression pegado(QStringLiteral("\\d%"));
    // Finds "21%" and leaves "21 %" alone. The no-break space that a report may put there has
    // already become a plain one in legible().
    const QRegularExpressionMatch p = pegado.match(texto);
    QVERIFY2(!p.hasMatch(), qPrintable(texto.mid(qMax<qsizetype>(0, p.capturedStart() - 60), 120).simplified()));
    static const QRegularExpression marcaAno(QStringLiteral("#n(\\+\\d)?#"));
    // The other kind of mark stands for a year: the pattern finds "#n#" and forms with an offset
    // such as "#n+1#".
    const QRegularExpressionMatch m = marcaAno.match(texto);
    QVERIFY2(!m.hasMatch(), qPrintable(texto.mid(qMax<qsizetype>(0, m.capturedStart() - 60), 120).simplified()));
}

// Declared here because the rows of filasTecleadas_data need them, while their definitions stand
// with the statements' checks further down.
const Tabla *tablaCon(const QList<Tabla> &tablas, const QString &rotulo);
qsizetype filaDe(const Tabla &t, const QString &etiqueta, qsizetype desde);

void TestCaminoPlan::filasTecleadas_data()
{
    QTest::addColumn<QString>("salida");
    QTest::addColumn<QStringList>("partes");
    // Each entry is a name and its parts. The first part anchors the row in the output and the
    // others have to stand close to it; an entry with one part, such as the description, just has
    // to be there.
    QList<QPair<QString, QStringList>> filas;
    for (const Trabajo &t : kPlantilla)
        filas << qMakePair(QStringLiteral("puesto ") + t.cargo,
                           QStringList { t.cargo, t.tipo, t.liquido + QStringLiteral(" €") });
    for (const Linea &l : kServicios)
        filas << qMakePair(QStringLiteral("servicio ") + l.concepto,
                           QStringList { l.concepto, l.periodicidad, l.importe + QStringLiteral(" €"),
                                         l.iva + QStringLiteral(",00 %") });
    for (const Linea &l : kTributos)
        filas << qMakePair(QStringLiteral("tributo ") + l.concepto,
                           QStringList { l.concepto, l.periodicidad, l.importe + QStringLiteral(" €") });
    for (const Elemento &e : kPresupuesto)
        filas << qMakePair(QStringLiteral("elemento ") + e.tipo,
                           QStringList { e.tipo, e.nota, e.bi + QStringLiteral(" €"), e.iva + QStringLiteral(",00 %") });
    filas << qMakePair(QStringLiteral("descripción del proyecto"), QStringList { kProyecto });
    filas << qMakePair(QStringLiteral("empresa valorada"), QStringList { kValorada });
    filas << qMakePair(QStringLiteral("empresa valoradora"), QStringList { kValoradora });
    // The break-even table's fixed costs, each with its month and its year,
    // as the report's document has them.
    const Tabla *puntoMuerto = tablaCon(m_tablas, QStringLiteral("Punto muerto (ventas)"));
    for (const QString &etiqueta :
         { QStringLiteral("Gastos de personal"), QStringLiteral("Otros gastos de explotación"),
           QStringLiteral("Amortización del inmovilizado"),
           QStringLiteral("Gastos financieros por deudas con terceros"), QStringLiteral("Costes fijos") }) {
        // The break-even table is optional at this point: without it f is -1, and the rows are
        // still made, so that the failure shows up as a test and not as a missing one.
        const qsizetype f = puntoMuerto ? filaDe(*puntoMuerto, etiqueta, -1) : -1;
        QStringList partes { etiqueta };
        for (int columna : { 1, 2 }) {
            const QString celda = f >= 0 ? puntoMuerto->at(f).value(columna).trimmed() : QString();
            // The placeholder in brackets is a text that the report does not contain. An empty
            // cell so becomes a part that cannot be found, and the test fails with the column's
            // number in the message.
            partes << (celda.isEmpty() ? QStringLiteral("(no figure in column %1)").arg(columna) : celda);
        }
        filas << qMakePair(QStringLiteral("punto muerto: ") + etiqueta, partes);
    }
    // 24 entries by three outputs make 72 rows: 3 jobs, 6 services, 3 taxes, 4 items, 3 single
    // texts and 5 break-even rows. The preliminary report is left out, since it does not print
    // these tables in full.
    for (const QString &s : m_salidas.keys()) {
        if (s.startsWith(u"preliminar"))
            continue;
        for (const auto &[nombre, partes] : filas)
            QTest::addRow("%s: %s", qPrintable(s), qPrintable(nombre)) << s << partes;
    }
}

void TestCaminoPlan::filasTecleadas()
{
    QFETCH(QString, salida);
    QFETCH(QStringList, partes);
    // The parts of a row stand close together (a cell wraps, a converter
    // writes a cell a line): some place of the first part has every other
    // part within a few lines.
    const QString texto = m_salidas.value(salida);
    // Characters to each side of the anchor. Wide enough for a wrapped row or for cells that the
    // converter writes one to a line, and narrow enough that an amount at the other end of the
    // report does not count.
    constexpr qsizetype Cerca = 300;
    const QString primera = partes.first();
    qsizetype en = buscarParte(texto, primera);
    QVERIFY2(en >= 0, qPrintable(QStringLiteral("«%1» is not in %2").arg(primera, salida)));
    QStringList lejos;
    // The same concept may occur in the text and in other tables before its own row. Each place is
    // tried in turn, and the loop ends at the first where no part is missing, or with en = -1 when
    // there are no more places.
    for (; en >= 0; en = buscarParte(texto, primera, en + 1)) {
        const QString entorno = texto.mid(qMax<qsizetype>(0, en - Cerca), 2 * Cerca + primera.size());
        // Cleared for each place, so after the loop the list holds the parts missing at the last
        // place tried, or nothing if a place had them all.
        lejos.clear();
        for (const QString &p : partes.mid(1)) {
            if (buscarParte(entorno, p) < 0)
                lejos << p;
        }
        if (lejos.isEmpty())
            break;
    }
    // Splits the failure in two: a part that is nowhere in the output was not printed, while a
    // part found elsewhere was printed in the wrong row. The second check reports the latter.
    QStringList ausentes;
    for (const QString &p : std::as_const(lejos)) {
        if (buscarParte(texto, p) < 0)
            ausentes << p;
    }
    QVERIFY2(ausentes.isEmpty(), qPrintable(QStringLiteral("«%1» not in %2 (row of «%3»)")
                                                .arg(ausentes.join(QStringLiteral("», «")), salida, primera)));
    QVERIFY2(lejos.isEmpty(),
             qPrintable(QStringLiteral("«%1» is not beside «%2»").arg(lejos.join(QStringLiteral("», «")), primera)));
}

void TestCaminoPlan::balanceCuadra_data()
{
    QTest::addColumn<int>("ano");
    for (int a = 0; a <= 5; ++a)
        QTest::addRow("año %d", a) << a;
}

void TestCaminoPlan::balanceCuadra()
{
    QFETCH(int, ano);
    // The assets and the liabilities stand in one table, so this heading in the middle of it
    // serves for both totals.
    const QString rotulo = QStringLiteral("PATRIMONIO NETO Y PASIVO");
    const QList<double> activo = filaAnual(m_tablas, rotulo, QStringLiteral("TOTAL ACTIVO (A + B)"));
    // The size is checked on one row and holds for the others too, since they are read from the
    // same table. It has to come before at(ano).
    QVERIFY2(activo.size() == 6, "no balance-sheet table in the report");
    const QList<double> neto = filaAnual(m_tablas, rotulo, QStringLiteral("A) PATRIMONIO NETO"));
    const QList<double> noCorriente = filaAnual(m_tablas, rotulo, QStringLiteral("B) PASIVO NO CORRIENTE"));
    const QList<double> corriente = filaAnual(m_tablas, rotulo, QStringLiteral("C) PASIVO CORRIENTE"));
    const QList<double> pasivo
        = filaAnual(m_tablas, rotulo, QStringLiteral("TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)"));
    // Two empty sheets would also be equal, so the assets have to be above zero first.
    QVERIFY2(activo.at(ano) > 0.0, qPrintable(QStringLiteral("total assets %1").arg(activo.at(ano))));
    // Printed amounts have two decimals: they are equal or at least 0,01 apart. Half a cent
    // divides the two cases and leaves room for the rounding of doubles.
    QVERIFY2(std::abs(activo.at(ano) - pasivo.at(ano)) < 0.005,
             qPrintable(QStringLiteral("total assets %1, equity and liabilities %2")
                            .arg(formatoEspanol(activo.at(ano)), formatoEspanol(pasivo.at(ano)))));
    // The printed lines add up to the printed total, to the cent.
    const double suma = neto.at(ano) + noCorriente.at(ano) + corriente.at(ano);
    QVERIFY2(std::abs(suma - pasivo.at(ano)) < 0.005,
             qPrintable(QStringLiteral("A + B + C = %1, the total says %2")
                            .arg(formatoEspanol(suma), formatoEspanol(pasivo.at(ano)))));
    // The PDF the user reads shows the same total.
    QVERIFY2(m_salidas.value(QStringLiteral("informe.pdf")).contains(formatoEspanol(activo.at(ano))),
             qPrintable(formatoEspanol(activo.at(ano))));
}

void TestCaminoPlan::tesoreriaCuadra_data()
{
    QTest::addColumn<int>("ano");
    // The flow statement begins with year 1. Year 0 is the opening balance sheet, which has a
    // closing cash but no flow of its own.
    for (int a = 1; a <= 5; ++a)
        QTest::addRow("año %d", a) << a;
}

void TestCaminoPlan::tesoreriaCuadra()
{
    QFETCH(int, ano);
    const QString flujos = QStringLiteral("A) FLUJOS DE EFECTIVO DE LAS ACTIVIDADES DE EXPLOTACIÓN");
    // Any row of the table could name it; the first heading of the flow statement is used. The
    // three rows read here are its last lines.
    const QList<double> inicio
        = filaAnual(m_tablas, flujos, QStringLiteral("Efectivo o equivalentes al comienzo del ejercicio"));
    const QList<double> variacion = filaAnual(
        m_tablas, flujos, QStringLiteral("E) AUMENTO O DISMINUCIÓN NETA DEL EFECTIVO O EQUIVALENTES"));
    const QList<double> fin
        = filaAnual(m_tablas, flujos, QStringLiteral("Efectivo o equivalentes al final del ejercicio"));
    QVERIFY2(inicio.size() == 6, "no cash-flow table in the report");
    const QList<double> balance = filaAnual(m_tablas, QStringLiteral("PATRIMONIO NETO Y PASIVO"),
                                            QStringLiteral("VII. Efectivo y otros activos líquidos equivalentes"));
    QVERIFY2(balance.size() == 6, "no balance-sheet table in the report");
    QVERIFY2(std::abs(inicio.at(ano) + variacion.at(ano) - fin.at(ano)) < 0.005,
             qPrintable(QStringLiteral("start %1 + flow %2 != end %3")
                            .arg(formatoEspanol(inicio.at(ano)), formatoEspanol(variacion.at(ano)),
                                 formatoEspanol(fin.at(ano)))));
    // With the check before and the one after, the years form a chain: the flow leads from the
    // opening to the closing cash, this is the sheet's cash, and that is the next year's opening
    // cash. Year 1 ties the chain to the opening sheet, column 0.
    QVERIFY2(std::abs(fin.at(ano) - balance.at(ano)) < 0.005,
             qPrintable(QStringLiteral("end of year %1, balance-sheet cash %2")
                            .arg(formatoEspanol(fin.at(ano)), formatoEspanol(balance.at(ano)))));
    QVERIFY2(std::abs(inicio.at(ano) - balance.at(ano - 1)) < 0.005,
             qPrintable(QStringLiteral("start of year %1, balance-sheet cash the year before %2")
                            .arg(formatoEspanol(inicio.at(ano)), formatoEspanol(balance.at(ano - 1)))));
}

// A printed block of a statement: the line of its total and the lines it adds up.
struct Bloque
{
    // Parts are added with the sign they are printed with. Costs and payments are negative in the
    // statements, so the operating result is a plain sum of sales and costs, without a sign kept
    // here for each line.
    QString total;
    QStringList partes;
};

// The statements' blocks as the report prints them, each statement by the
// heading of its table.
QList<QPair<QString, QList<Bloque>>> bloquesDeLosEstados()
{
    // Takes plain literals to keep the lists below readable. They are UTF-8 in the source, so
    // fromUtf8 is needed for "Amortización" and the like.
    const auto b = [](const char *total, std::initializer_list<const char *> partes) {
        Bloque r { QString::fromUtf8(total), {} };
        for (const char *p : partes)
            r.partes << QString::fromUtf8(p);
        return r;
    };
    // A label may be the total of one block and a part of another, so an amount is followed from
    // the single lines up to the total of the sheet. Two labels, the bank's and the other
    // financial debts, occur under both long and short term; filaDe picks the right ones by the
    // position of the total.
    const QList<Bloque> balance {
        b("A) ACTIVO NO CORRIENTE",
          { "I. Inmovilizado intangible", "II. Inmovilizado material", "VI. Activos por impuesto diferido" }),
        b("I. Inmovilizado intangible",
          { "1. Desarrollo", "2. Concesiones", "3. Patentes, licencias, marcas y similares",
            "5. Aplicaciones informáticas", "Otro inmovilizado intangible" }),
        b("II. Inmovilizado material",
          { "1. Terrenos y construcciones", "2. Instalaciones técnicas y otro inmovilizado material",
            "3. Inmovilizado en curso y anticipos" }),
        b("B) ACTIVO CORRIENTE",
          { "II. Existencias", "III. Deudores comerciales y otras cuentas a cobrar",
            "VII. Efectivo y otros activos líquidos equivalentes" }),
        b("III. Deudores comerciales y otras cuentas a cobrar",
          { "1. Clientes por ventas y prestaciones de servicios",
            "6. Otros créditos con las Administraciones Públicas" }),
        b("6. Otros créditos con las Administraciones Públicas", { "Hacienda Pública, deudora por IVA" }),
        b("VII. Efectivo y otros activos líquidos equivalentes",
          { "1. Tesorería", "2. Otros activos líquidos equivalentes" }),
        b("TOTAL ACTIVO (A + B)", { "A) ACTIVO NO CORRIENTE", "B) ACTIVO CORRIENTE" }),
        b("A) PATRIMONIO NETO", { "Fondos propios" }),
        b("Fondos propios",
          { "I. Capital", "III. Reservas", "V. Resultados de ejercicios anteriores",
            "VII. Resultado del ejercicio", "VIII. Dividendo a cuenta" }),
        b("III. Reservas", { "1. Legal y estatutarias" }),
        b("V. Resultados de ejercicios anteriores",
          { "1. Remanente", "2. Resultados negativos de ejercicios anteriores" }),
        b("B) PASIVO NO CORRIENTE", { "II. Deudas a largo plazo" }),
        b("II. Deudas a largo plazo",
          { "2. Deudas con entidades de crédito", "5. Otros pasivos financieros" }),
        b("C) PASIVO CORRIENTE",
          { "III. Deudas a corto plazo", "V. Acreedores comerciales y otras cuentas a pagar" }),
        b("III. Deudas a corto plazo",
          { "2. Deudas con entidades de crédito", "5. Otros pasivos financieros" }),
        b("V. Acreedores comerciales y otras cuentas a pagar",
          { "1. Proveedores", "3. Acreedores varios", "6. Otras deudas con las Administraciones Públicas" }),
        b("6. Otras deudas con las Administraciones Públicas",
          { "Hacienda Pública, acreedora por IVA",
            "Hacienda Pública, acreedora por impuesto sobre sociedades" }),
        b("TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)",
          { "A) PATRIMONIO NETO", "B) PASIVO NO CORRIENTE", "C) PASIVO CORRIENTE" }),
    };
    const QList<Bloque> cuenta {
        b("4. Aprovisionamientos",
          { "a) Consumo de mercaderías", "b) Consumo de materias primas y otras materias consumibles" }),
        b("6. Gastos de personal", { "a) Sueldos, salarios y asimilados", "b) Cargas sociales" }),
        b("7. Otros gastos de explotación", { "a) Servicios exteriores", "b) Tributos" }),
        b("a) Servicios exteriores",
          { "Gastos de constitución y de primer establecimiento", "Gastos generales" }),
        b("A.1) RESULTADO DE EXPLOTACIÓN",
          { "1. Importe neto de la cifra de negocios", "4. Aprovisionamientos", "6. Gastos de personal",
            "7. Otros gastos de explotación", "8. Amortización del inmovilizado" }),
        b("13. Gastos financieros", { "b) Por deudas con terceros" }),
        b("A.2) RESULTADO FINANCIERO", { "13. Gastos financieros" }),
        b("A.3) RESULTADO ANTES DE IMPUESTOS (A.1 + A.2)",
          { "A.1) RESULTADO DE EXPLOTACIÓN", "A.2) RESULTADO FINANCIERO" }),
        b("A.5) RESULTADO DEL EJERCICIO",
          { "A.3) RESULTADO ANTES DE IMPUESTOS (A.1 + A.2)", "17. Impuestos sobre beneficios" }),
    };
    // The flow statement too prints some labels twice: the line on bank and other financial debts
    // stands once under the new debt and once under the repayments. The search from the total's
    // row downwards keeps them apart.
    const QList<Bloque> flujos {
        b("2. Ajustes del resultado", { "a) Amortización del inmovilizado", "h) Gastos financieros" }),
        b("3. Cambios en el capital corriente",
          { "a) Existencias", "b) Deudores y otras cuentas a cobrar",
            "d) Acreedores y otras cuentas a pagar" }),
        b("4. Otros flujos de efectivo de las actividades de explotación",
          { "a) Pagos de intereses", "d) Cobros (pagos) por impuesto sobre beneficios" }),
        b("5. Flujos de efectivo de las actividades de explotación",
          { "1. Resultado del ejercicio antes de impuestos", "2. Ajustes del resultado",
            "3. Cambios en el capital corriente",
            "4. Otros flujos de efectivo de las actividades de explotación" }),
        b("6. Pagos por inversiones", { "b) Inmovilizado intangible", "c) Inmovilizado material" }),
        b("8. Flujos de efectivo de las actividades de inversión", { "6. Pagos por inversiones" }),
        b("9. Cobros y pagos por instrumentos de patrimonio", { "a) Emisión de instrumentos de patrimonio" }),
        b("a) Emisión de instrumentos de patrimonio", { "Aportaciones de los socios" }),
        b("10. Cobros y pagos por instrumentos de pasivo financiero",
          { "a) Emisión", "b) Devolución y amortización" }),
        b("a) Emisión", { "Deudas con entidades de crédito y otros pasivos financieros" }),
        b("b) Devolución y amortización", { "Deudas con entidades de crédito y otros pasivos financieros" }),
        b("12. Flujos de efectivo de las actividades de financiación",
          { "9. Cobros y pagos por instrumentos de patrimonio",
            "10. Cobros y pagos por instrumentos de pasivo financiero" }),
        b("E) AUMENTO O DISMINUCIÓN NETA DEL EFECTIVO O EQUIVALENTES",
          { "5. Flujos de efectivo de las actividades de explotación",
            "8. Flujos de efectivo de las actividades de inversión",
            "12. Flujos de efectivo de las actividades de financiación" }),
    };
    // The first text of each pair is a row that occurs in that statement's table and picks it out
    // of the report's tables. bloquesSuman_data also compares it, to leave out year 0 of the
    // account.
    return { { QStringLiteral("PATRIMONIO NETO Y PASIVO"), balance },
             { QStringLiteral("A) OPERACIONES CONTINUADAS"), cuenta },
             { QStringLiteral("A) FLUJOS DE EFECTIVO DE LAS ACTIVIDADES DE EXPLOTACIÓN"), flujos } };
}

// The table with a row headed `rotulo`; null when there is none.
const Tabla *tablaCon(const QList<Tabla> &tablas, const QString &rotulo)
{
    // The pointer goes into the list that was passed in, so it is good as long as that list is
    // neither changed nor destroyed. The callers pass m_tablas, which stays as it is after
    // initTestCase.
    for (const Tabla &t : tablas) {
        for (const QStringList &f : t) {
            if (f.value(0) == rotulo)
                return &t;
        }
    }
    return nullptr;
}

// The row of `etiqueta` that belongs to the total in row `desde`: the first
// one below it (a heading over its lines), else the nearest one above it (a
// total under its lines); -1 when the table has none.
qsizetype filaDe(const Tabla &t, const QString &etiqueta, qsizetype desde)
{
    // With desde = -1 this loop covers the whole table from row 0 and the second one does not run:
    // that is how a label is looked up without a total. With the row of "III. Deudas a corto
    // plazo" the bank line below it is found, not the earlier one under the long term.
    for (qsizetype i = desde + 1; i < t.size(); ++i) {
        if (t.at(i).value(0) == etiqueta)
            return i;
    }
    // Reached when nothing below the total fits, as for "TOTAL ACTIVO (A + B)", whose parts stand
    // above. Going upwards finds the nearest one first.
    for (qsizetype i = desde; i >= 0; --i) {
        if (t.at(i).value(0) == etiqueta)
            return i;
    }
    return -1;
}

void TestCaminoPlan::bloquesSuman_data()
{
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<int>("ano");
    // One row for each statement and year: six for the balance sheet, five for the account and six
    // for the cash flow, 17 in all. The blocks of a year are checked together in one row.
    for (const auto &[rotulo, bloques] : bloquesDeLosEstados()) {
        Q_UNUSED(bloques);
        // The account has no year 0.
        for (int a = rotulo == u"A) OPERACIONES CONTINUADAS" ? 1 : 0; a <= 5; ++a)
            QTest::addRow("%s, año %d", qPrintable(rotulo), a) << rotulo << a;
    }
}

void TestCaminoPlan::bloquesSuman()
{
    // Every printed block of the year adds up to its printed total, to the cent.
    QFETCH(QString, rotulo);
    QFETCH(int, ano);
    QList<Bloque> bloques;
    // The data row carries just the heading, so the blocks are looked up by it again. An unknown
    // heading would leave the list empty; the table check that follows catches it, since the
    // heading has to be in the report.
    for (const auto &[r, b] : bloquesDeLosEstados()) {
        if (r == rotulo)
            bloques = b;
    }
    const Tabla *t = tablaCon(m_tablas, rotulo);
    QVERIFY2(t, qPrintable(QStringLiteral("no table of «%1» in the report").arg(rotulo)));
    QStringList fallos;
    // Reads the cell of the year from a row. Year 0 is column 1, hence ano + 1. An empty cell
    // counts as 0, since a zero is printed as nothing, but a text that is no amount is noted as a
    // failure and makes ok false.
    const auto importe = [&](qsizetype fila, bool *ok) {
        const QString celda = t->at(fila).value(ano + 1).trimmed();
        const double v = celda.isEmpty() ? 0.0 : numeroEspanol(celda);
        *ok = !std::isnan(v);
        if (!*ok)
            fallos << QStringLiteral("«%1» of «%2» is no amount").arg(celda, t->at(fila).value(0));
        return v;
    };
    for (const Bloque &b : std::as_const(bloques)) {
        const qsizetype fila = filaDe(*t, b.total, -1);
        if (fila < 0) {
            // A line that the report does not print is a failure and not a zero. The blocks name
            // just lines that this plan gives a row, so a plan with other contents may need other
            // lists.
            fallos << QStringLiteral("no line «%1»").arg(b.total);
            continue;
        }
        bool ok = true;
        const double total = importe(fila, &ok);
        double suma = 0.0;
        for (const QString &parte : b.partes) {
            // The search starts from the total's own row, so that a label used in two blocks gives
            // the line that belongs to this one.
            const qsizetype f = filaDe(*t, parte, fila);
            if (f < 0) {
                fallos << QStringLiteral("no line «%1» under «%2»").arg(parte, b.total);
                ok = false;
                continue;
            }
            bool esImporte = true;
            suma += importe(f, &esImporte);
            ok = ok && esImporte;
        }
        // Compared when all the lines were found and readable. Otherwise the sum would be short by
        // the missing line, or NaN, and would add a second message about the same fault.
        if (ok && std::abs(suma - total) >= 0.005)
            fallos << QStringLiteral("«%1» prints %2, its lines add up to %3")
                          .arg(b.total, formatoEspanol(total), formatoEspanol(suma));
    }
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(QStringLiteral("; "))));
}

// The year-0 amount of the balance sheet's rows called `etiqueta` (a debt
// has a long-term and a short-term row of the same name), summed.
double aperturaDe(const QList<Tabla> &tablas, const QString &etiqueta)
{
    // Reads year 0 of the balance sheet. All rows of the label are added, so a debt gives its
    // long-term and short-term parts together, while a label that occurs once gives its own
    // figure.
    for (const Tabla &t : tablas) {
        bool esBalance = false;
        for (const QStringList &f : t)
            esBalance = esBalance || f.value(0) == QStringLiteral("PATRIMONIO NETO Y PASIVO");
        if (!esBalance)
            continue;
        double suma = 0.0;
        for (const QStringList &f : t) {
            if (f.value(0) == etiqueta) {
                const double v = numeroEspanol(f.value(1));
                suma += std::isnan(v) ? 0.0 : v;
            }
        }
        return suma;
    }
    // NaN says that there is no balance sheet. The callers test "> 0.0", which is false for it, so
    // they stop there and do not divide by it.
    return std::nan("");
}

void TestCaminoPlan::frasesDeFinanciacion_data()
{
    QTest::addColumn<QString>("salida");
    QTest::addColumn<QString>("fuente");
    // Six rows: three sources of money in two reports, each looked for by its own pattern.
    for (const char *salida : { "informe", "preliminar" })
        for (const char *fuente : { "fondos propios", "préstamo bancario", "crédito de proveedores" })
            QTest::addRow("%s: %s", salida, fuente) << QString::fromUtf8(salida) << QString::fromUtf8(fuente);
}

void TestCaminoPlan::frasesDeFinanciacion()
{
    QFETCH(QString, salida);
    QFETCH(QString, fuente);
    // The text is brought to single blanks so that the patterns match across line ends. Both
    // reports are measured against the balance sheet of the full one, as m_tablas holds that
    // document's tables; the two must therefore tell the same start-up.
    const QString texto = (salida == u"informe" ? m_textoCompleto : m_textoPreliminar).simplified();
    const double total = aperturaDe(m_tablas, QStringLiteral("TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)"));
    QVERIFY2(total > 0.0, "no opening balance sheet in the report");

    if (fuente == u"fondos propios") {
        // The own-funds share of the start-up: 40 %, and the balance sheet's.
        static const QRegularExpression autonomia(QStringLiteral(
            "fondos propios (?:financian|cubren) el ([\\d.,]+) %|con un ([\\d.,]+) % de fondos propios"));
        const QRegularExpressionMatch a = autonomia.match(texto);
        QVERIFY2(a.hasMatch(), "no own-funds sentence");
        // The pattern has two wordings with a group each, and the one that did not match is empty.
        // Whichever is filled holds the percentage.
        const double porcentaje = numeroEspanol(a.captured(1).isEmpty() ? a.captured(2) : a.captured(1));
        const double propios = aperturaDe(m_tablas, QStringLiteral("A) PATRIMONIO NETO"));
        // First the share as typed in step 4, then the share that the balance sheet gives. The
        // sentence could repeat the typed 40 while the funding came to something else, and the
        // second check would show it.
        QVERIFY2(std::abs(porcentaje - 40.0) < 0.01, qPrintable(a.captured(0)));
        QVERIFY2(std::abs(100.0 * propios / total - porcentaje) < 0.01,
                 qPrintable(QStringLiteral("%1 against equity %2 of %3")
                                .arg(a.captured(0), formatoEspanol(propios), formatoEspanol(total))));
        return;
    }

    // A debt: its share of the start-up and its amount as the opening
    // balance sheet carries it (long and short term); a principal that
    // differs from it is told beside it with the balance sheet's figure.
    const bool banco = fuente == u"préstamo bancario";
    const double balance = aperturaDe(m_tablas, banco ? QStringLiteral("2. Deudas con entidades de crédito")
                                                      : QStringLiteral("5. Otros pasivos financieros"));
    QVERIFY2(balance > 0.0, "the debt is not on the opening balance sheet");
    // The bank loan is quoted by its principal; the opening fee netted, the
    // text then gives what the balance sheet carries and its share.
    const QRegularExpression frase(
        banco ? QStringLiteral("recoge ([\\d.,]+) € de deuda bancaria, un ([\\d.,]+) % del total")
              : QStringLiteral("crédito de los proveedores de inmovilizado, un ([\\d.,]+) % del total, de "
                               "([\\d.,]+) €|Crédito de proveedores de inmovilizado ()([\\d.,]+) "));
    // The supplier pattern has two wordings. The first fills groups 1 and 2 with the percentage
    // and the amount, the second fills group 4 with the amount and has an empty group 3 in the
    // place of the percentage.
    const QRegularExpressionMatch m = frase.match(texto);
    QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("no sentence on the ") + fuente));
    if (banco) {
        // The sentence gives the balance sheet's figure, so it is compared with the sum of the
        // long-term and short-term rows, with a cent to spare.
        QVERIFY2(std::abs(numeroEspanol(m.captured(1)) - balance) < 0.015,
                 qPrintable(QStringLiteral("«%1» against %2 on the opening balance sheet")
                                .arg(m.captured(0), formatoEspanol(balance))));
        QVERIFY2(std::abs(numeroEspanol(m.captured(2)) - 100.0 * balance / total) < 0.01,
                 qPrintable(QStringLiteral("%1: %2 of %3 on the balance sheet")
                                .arg(m.captured(0), formatoEspanol(balance), formatoEspanol(total))));
        return;
    }
    const QString porcentaje = m.captured(1);
    // Takes the amount from the wording that matched: group 2 in the first, group 4 in the second.
    const double principal = numeroEspanol(m.captured(2).isEmpty() ? m.captured(4) : m.captured(2));
    // The second wording has no percentage, so there is nothing to compare then.
    if (!porcentaje.isEmpty()) {
        QVERIFY2(std::abs(numeroEspanol(porcentaje) - 100.0 * balance / total) < 0.01,
                 qPrintable(QStringLiteral("%1: %2 of %3 on the balance sheet")
                                .arg(m.captured(0), formatoEspanol(balance), formatoEspanol(total))));
    }
    // The 600 characters from the start of the sentence are where an explanation of a different
    // amount has to stand. Further away it would no longer explain this sentence.
    const QString despues = texto.mid(m.capturedStart(), 600);
    QVERIFY2(std::abs(principal - balance) < 0.015 || despues.contains(formatoEspanol(balance)),
             qPrintable(QStringLiteral("«%1» against %2 on the opening balance sheet (%3 apart)")
                            .arg(m.captured(0), formatoEspanol(balance), formatoEspanol(principal - balance))));
}

void TestCaminoPlan::tesoreriaInicial_data()
{
    QTest::addColumn<QString>("salida");
    QTest::newRow("informe") << QStringLiteral("informe");
    QTest::newRow("preliminar") << QStringLiteral("preliminar");
}

void TestCaminoPlan::tesoreriaInicial()
{
    // The cash the start-up leaves, as the text tells it, is the opening
    // balance sheet's.
    QFETCH(QString, salida);
    const QString texto = (salida == u"informe" ? m_textoCompleto : m_textoPreliminar).simplified();
    // The group total is read, not the line "1. Tesorería", so cash held in other liquid assets is
    // part of the figure the sentence must give.
    const double caja = aperturaDe(m_tablas, QStringLiteral("VII. Efectivo y otros activos líquidos equivalentes"));
    QVERIFY2(caja > 0.0, "no opening cash on the balance sheet");
    static const QRegularExpression frase(QStringLiteral("[Tt]esorería (?:inicial|de partida)(?: del balance de apertura)?, de ([\\d.,]+) €"));
    const QRegularExpressionMatch m = frase.match(texto);
    QVERIFY2(m.hasMatch(), "no sentence on the opening cash");
    QVERIFY2(std::abs(numeroEspanol(m.captured(1)) - caja) < 0.015,
             qPrintable(QStringLiteral("«%1» against %2 on the opening balance sheet")
                            .arg(m.captured(0), formatoEspanol(caja))));
}

void TestCaminoPlan::amortizacion_data()
{
    QTest::addColumn<int>("ano");
    for (int a = 1; a <= 5; ++a)
        QTest::addRow("año %d", a) << a;
}

void TestCaminoPlan::amortizacion()
{
    // Each item is written off over its own years and no further: the
    // point-of-sale terminals (4 years) add nothing in year 5.
    QFETCH(int, ano);
    // Worked out from the typed budget and without the program's own results. In year 5 esperada
    // is 1.800 + 650 + 720 = 3.170 and acumulada 9.000 + 3.250 + 3.600 + 1.400 = 17.250, so the
    // fixed assets have to stand at 33.100 - 17.250 = 15.850.
    double esperada = 0.0;
    double acumulada = 0.0;
    double coste = 0.0;
    for (const Elemento &e : kPresupuesto) {
        const double base = numeroEspanol(e.cantidad) * numeroEspanol(e.bi);
        const int anos = e.anos.toInt();
        coste += base;
        // The charge stops after the last year of the item, and qMin below stops the accumulated
        // sum at the same point. For the terminals in year 5 this adds no charge, and 350 × 4 =
        // 1.400 to the total, their full cost.
        if (ano <= anos)
            esperada += base / anos;
        acumulada += base / anos * qMin(ano, anos);
    }
    const QList<double> pyg = filaAnual(m_tablas, QStringLiteral("A) OPERACIONES CONTINUADAS"),
                                        QStringLiteral("8. Amortización del inmovilizado"));
    const QList<double> flujos
        = filaAnual(m_tablas, QStringLiteral("A) FLUJOS DE EFECTIVO DE LAS ACTIVIDADES DE EXPLOTACIÓN"),
                    QStringLiteral("a) Amortización del inmovilizado"));
    const QList<double> inmovilizado
        = filaAnual(m_tablas, QStringLiteral("PATRIMONIO NETO Y PASIVO"), QStringLiteral("A) ACTIVO NO CORRIENTE"));
    QVERIFY2(pyg.size() == 6 && flujos.size() == 6 && inmovilizado.size() == 6, "a statement is missing");
    QStringList fallos;
    // The account shows the charge as a negative figure and the cash flow adds it back as a
    // positive one, so the sign is turned here and not in the next check.
    if (std::abs(-pyg.at(ano) - esperada) >= 0.015)
        fallos << QStringLiteral("profit and loss: %1, the budget gives %2")
                      .arg(formatoEspanol(pyg.at(ano)), formatoEspanol(-esperada));
    if (std::abs(flujos.at(ano) - esperada) >= 0.015)
        fallos << QStringLiteral("cash flow: %1, the budget gives %2")
                      .arg(formatoEspanol(flujos.at(ano)), formatoEspanol(esperada));
    if (std::abs(inmovilizado.at(ano) - (coste - acumulada)) >= 0.015)
        fallos << QStringLiteral("non-current assets: %1, the budget gives %2")
                      .arg(formatoEspanol(inmovilizado.at(ano)), formatoEspanol(coste - acumulada));
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(QStringLiteral("; "))));
}

void TestCaminoPlan::paresAlCentimo_data()
{
    QTest::addColumn<QString>("par");
    QTest::addColumn<int>("ano");
    // Four pairs by five years, 20 rows. Year 0 is not among them, because each check looks back
    // at the year before or needs a flow.
    for (const char *par : { "amortización", "devolución", "largo a corto", "tesorería" }) {
        for (int a = 1; a <= 5; ++a)
            QTest::addRow("%s, año %d", par, a) << QString::fromUtf8(par) << a;
    }
}

// What one statement says of a figure another says too is the same figure,
// to the cent: the account's depreciation is what the cash flow adds back
// and what the fixed assets lose; a year repays the short-term debt of the
// sheet that opens it; the long-term debt that goes is the short-term debt
// that comes, loan by loan; the cash flow ends on the balance sheet's cash.
void TestCaminoPlan::paresAlCentimo()
{
    QFETCH(QString, par);
    QFETCH(int, ano);
    const QString balance = QStringLiteral("PATRIMONIO NETO Y PASIVO");
    const QString flujos = QStringLiteral("A) FLUJOS DE EFECTIVO DE LAS ACTIVIDADES DE EXPLOTACIÓN");
    // A missing table gives NaN for each year, not an empty list: at(ano) stays valid, and the
    // comparison below fails with a message instead of stopping the program.
    const auto fila = [&](const QString &rotulo, const QString &etiqueta) {
        const QList<double> f = filaAnual(m_tablas, rotulo, etiqueta);
        if (f.size() != 6)
            qWarning() << "no row" << etiqueta;
        return f.size() == 6 ? f : QList<double>(6, std::nan(""));
    };
    QStringList fallos;
    // Written as "not smaller" and not as "greater or equal": with NaN on either side a comparison
    // is false, so this form counts a missing figure as a failure.
    const auto igual = [&](const QString &que, double a, double b) {
        if (!(std::abs(a - b) < 0.005))
            fallos << QStringLiteral("%1: %2 against %3").arg(que, formatoEspanol(a), formatoEspanol(b));
    };
    if (par == u"amortización") {
        const QList<double> pyg
            = fila(QStringLiteral("A) OPERACIONES CONTINUADAS"), QStringLiteral("8. Amortización del inmovilizado"));
        const QList<double> ajuste = fila(flujos, QStringLiteral("a) Amortización del inmovilizado"));
        const QList<double> intangible = fila(balance, QStringLiteral("I. Inmovilizado intangible"));
        const QList<double> material = fila(balance, QStringLiteral("II. Inmovilizado material"));
        igual(QStringLiteral("cash flow against the account"), ajuste.at(ano), -pyg.at(ano));
        igual(QStringLiteral("what the fixed assets lose against the account"),
              intangible.at(ano - 1) + material.at(ano - 1) - intangible.at(ano) - material.at(ano), -pyg.at(ano));
    } else if (par == u"devolución") {
        const QList<double> devolucion = fila(QStringLiteral("C) FLUJOS DE EFECTIVO DE LAS ACTIVIDADES DE FINANCIACIÓN"),
                                              QStringLiteral("b) Devolución y amortización"));
        const QList<double> corto = fila(balance, QStringLiteral("III. Deudas a corto plazo"));
        // What is due within a year at the end of one year is what has to be repaid in the next,
        // so year 1 is compared with the opening sheet. The flow shows the repayment as negative.
        igual(QStringLiteral("repaid against the short-term debt of the sheet before"), -devolucion.at(ano),
              corto.at(ano - 1));
    } else if (par == u"largo a corto") {
        igual(QStringLiteral("long-term debt gone against the short-term debt come"),
              fila(balance, QStringLiteral("II. Deudas a largo plazo")).at(ano - 1)
                  - fila(balance, QStringLiteral("II. Deudas a largo plazo")).at(ano),
              fila(balance, QStringLiteral("III. Deudas a corto plazo")).at(ano));
        // Loan by loan: the first row of each label is the long term's.
        for (const QString &linea :
             { QStringLiteral("2. Deudas con entidades de crédito"), QStringLiteral("5. Otros pasivos financieros") }) {
            const QList<QList<double>> filas = filasAnuales(m_tablas, balance, linea);
            // Two rows are needed, one for each term. A row left out of the table would move the
            // short term to entry 0, and the comparison would be made with the wrong figures.
            if (filas.size() < 2) {
                fallos << QStringLiteral("no long- and short-term rows of ") + linea;
                continue;
            }
            const QList<double> &largo = filas.at(0);
            const QList<double> &corto = filas.at(1);
            // The debt that leaves the long-term row during the year is the part that falls due in
            // the next one, which is the short-term row at the year's end. If the long term goes
            // from 9.000 to 6.000, the short term must be 3.000.
            igual(linea + QStringLiteral(": long term gone against short term come"), largo.at(ano - 1) - largo.at(ano),
                  corto.at(ano));
            // Once the long term is empty, the short term holds what it held.
            if (largo.at(ano) == 0.0 && largo.at(ano - 1) != 0.0)
                igual(linea + QStringLiteral(": the last long term against the short term after it"),
                      largo.at(ano - 1), corto.at(ano));
        }
    } else {
        const QList<double> fin = fila(flujos, QStringLiteral("Efectivo o equivalentes al final del ejercicio"));
        // Both figures are printed ones, read from two tables, so this compares what a reader can
        // compare.
        igual(QStringLiteral("closing cash against the balance sheet's"), fin.at(ano),
              fila(balance, QStringLiteral("VII. Efectivo y otros activos líquidos equivalentes")).at(ano));
    }
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(QStringLiteral("; "))));
}

void TestCaminoPlan::frasesConCifras_data()
{
    QTest::addColumn<QString>("frase");
    // The name in front is for the log; the short text is what the test branches on. A name
    // changed here changes nothing, a text changed here would send the row to the last branch.
    QTest::newRow("otros gastos de explotación al mes") << QStringLiteral("otros gastos");
    QTest::newRow("personas de la plantilla") << QStringLiteral("plantilla");
    QTest::newRow("saldos de clientes y proveedores") << QStringLiteral("saldos");
    QTest::newRow("plazos de cobro y pago") << QStringLiteral("plazos");
    QTest::newRow("descripción como texto") << QStringLiteral("descripcion");
    QTest::newRow("tabla del punto muerto") << QStringLiteral("punto muerto");
}

void TestCaminoPlan::frasesConCifras()
{
    // A sentence that gives a figure gives the statements' figure.
    QFETCH(QString, frase);
    const QString texto = m_textoCompleto.simplified();
    if (frase == u"otros gastos") {
        // What the account's line 7 holds in year 1, start-up costs included.
        static const QRegularExpression re(
            QStringLiteral("otros gastos de explotación del primer año, que reúnen [^.]*? suman de media "
                           "([\\d.,]+) € al mes"));
        const QRegularExpressionMatch m = re.match(texto);
        QVERIFY2(m.hasMatch(), "no sentence on the other operating expenses");
        const QList<double> cuenta = filaAnual(m_tablas, QStringLiteral("A) OPERACIONES CONTINUADAS"),
                                               QStringLiteral("7. Otros gastos de explotación"));
        QVERIFY(cuenta.size() == 6);
        // The account prints the cost as negative, so the two are added and the sum must be near
        // 0. The month is rounded to the cent, up to 0,005 off, which makes 0,06 in twelve months,
        // and the year's own rounding adds 0,005; 0,07 covers both.
        QVERIFY2(
            std::abs(12.0 * numeroEspanol(m.captured(1)) + cuenta.at(1)) < 0.07,
            qPrintable(
                QStringLiteral("%1 against the year's %2").arg(m.captured(0), formatoEspanol(cuenta.at(1)))));
    } else if (frase == u"plantilla") {
        static const QRegularExpression re(
            QStringLiteral("personas de la plantilla del primer año es ([\\d.,]+)"));
        const QRegularExpressionMatch m = re.match(texto);
        QVERIFY2(m.hasMatch(), "no sentence with the staff's number");
        // The sentence has to count people and not jobs: the three jobs of the plan hold four
        // people, because one of them is for two waiters.
        QCOMPARE(numeroEspanol(m.captured(1)), double(kPersonas));
    } else if (frase == u"punto muerto") {
        // Every fixed cost of the break-even table has its year: 12 of its
        // months, to the printed cents; together the fixed costs' year.
        const Tabla *t = tablaCon(m_tablas, QStringLiteral("Punto muerto (ventas)"));
        QVERIFY2(t, "no break-even table in the report");
        QStringList fallos;
        double suma = 0.0;
        // Notes a missing row and returns an empty list, so that the caller skips its figures and
        // goes on with the other rows.
        const auto fila = [&](const QString &etiqueta) -> QStringList {
            const qsizetype f = filaDe(*t, etiqueta, -1);
            if (f < 0)
                fallos << QStringLiteral("no row «%1»").arg(etiqueta);
            return f < 0 ? QStringList() : t->at(f);
        };
        for (const QString &etiqueta :
             { QStringLiteral("Gastos de personal"), QStringLiteral("Otros gastos de explotación"),
               QStringLiteral("Amortización del inmovilizado"),
               QStringLiteral("Gastos financieros por deudas con terceros") }) {
            const QStringList f = fila(etiqueta);
            if (f.isEmpty())
                continue;
            const double mes = numeroEspanol(f.value(1));
            const double año = numeroEspanol(f.value(2));
            // Column 1 is the month and column 2 the year. The limit is twelve roundings of the
            // month, 12 × 0,005 = 0,06, plus 0,005 for the year. A figure that cannot be read is
            // tested for on its own, since a comparison with NaN would not report it.
            if (std::isnan(mes) || std::isnan(año) || std::abs(año - 12.0 * mes) > 0.065)
                fallos << QStringLiteral("«%1»: %2 a month, «%3» a year")
                              .arg(etiqueta, f.value(1), f.value(2));
            else
                suma += año;
            if (etiqueta == u"Otros gastos de explotación") {
                const QList<double> cuenta = filaAnual(m_tablas, QStringLiteral("A) OPERACIONES CONTINUADAS"),
                                                       QStringLiteral("7. Otros gastos de explotación"));
                if (cuenta.size() != 6 || std::abs(año + cuenta.at(1)) >= 0.005)
                    fallos << QStringLiteral("«%1» a year against the account's %2")
                                  .arg(f.value(2), formatoEspanol(cuenta.value(1)));
            }
        }
        const QStringList fijos = fila(QStringLiteral("Costes fijos"));
        // Four rows rounded to the cent may be off by 4 × 0,005 = 0,02 together, and the total by
        // 0,005 itself, which gives 0,025.
        if (!fijos.isEmpty() && std::abs(numeroEspanol(fijos.value(2)) - suma) > 0.025)
            fallos << QStringLiteral("fixed costs «%1» a year, their rows %2")
                          .arg(fijos.value(2), formatoEspanol(suma));
        QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(QStringLiteral("; "))));
    } else if (frase == u"plazos") {
        // The terms as the wizard's lists chose them, in lower case mid-sentence.
        for (auto s = m_salidas.cbegin(); s != m_salidas.cend(); ++s) {
            // Looked for in the full report's PDF, DOC and RTF as read back, not in the editor's
            // text, so the wording has to survive each format.
            if (s.key().startsWith(u"preliminar"))
                continue;
            QVERIFY2(s.value().contains(
                         QStringLiteral("cobro a clientes, al contado; pago a proveedores, 30 días.")),
                     qPrintable(s.key()));
        }
    } else if (frase == u"descripcion") {
        // Typed over the starting text, the description is body text, not a heading.
        QVERIFY2(m_pesoDescripcion >= 0, "the typed description is not in the report");
        // Weight and heading level are two different things in a document: a text may be bold
        // without being a heading, and a heading without a bold weight. Both have to be those of
        // body text.
        QVERIFY2(
            m_pesoDescripcion < QFont::DemiBold && m_cabeceraDescripcion == 0,
            qPrintable(
                QStringLiteral("weight %1, heading %2").arg(m_pesoDescripcion).arg(m_cabeceraDescripcion)));
    } else {
        // How a 30-day term turns into the year-end balances, told once.
        QVERIFY2(texto.contains(QStringLiteral("con un cobro a 30 días, 60 de cada 360 días de ventas")),
                 "the hypotheses do not say how the customers' balance is reckoned");
    }
}

void TestCaminoPlan::sinHallazgos()
{
    // The typed plan is a sound one: its runs find nothing to check.
    QStringList codigos;
    for (int c : std::as_const(m_hallazgos))
        codigos << QString::number(c);
    // The codes are listed in the message, since a number is what leads to the check in the
    // program.
    QVERIFY2(m_hallazgos.isEmpty(), qPrintable(QStringLiteral("data checks: ") + codigos.join(u' ')));
}

// --- the edits ----------------------------------------------------------------------

void TestCaminoPlan::ediciones_data()
{
    // Each row starts from the restored plan, so their order does not matter to them, apart from
    // the last one, which changes the connection.
    QTest::addColumn<QString>("caso");
    QTest::newRow("presupuesto borrado") << QStringLiteral("presupuesto");
    QTest::newRow("trabajador eliminado") << QStringLiteral("trabajador");
    QTest::newRow("margen 250 en el paso 1") << QStringLiteral("margen");
    QTest::newRow("descripción y cambio de paso") << QStringLiteral("descripcion");
    QTest::newRow("Esc durante la edición de una casilla") << QStringLiteral("escape");
    QTest::newRow("sin trabajadores y uno de vuelta") << QStringLiteral("sin trabajadores");
    QTest::newRow("Tab por la rejilla del presupuesto") << QStringLiteral("tab");
    QTest::newRow("valores fuera de rango") << QStringLiteral("rango");
    QTest::newRow("informe con el asistente abierto") << QStringLiteral("abierto");
    QTest::newRow("Esc en una celda y en el asistente") << QStringLiteral("esc");
    QTest::newRow("ventas negativas") << QStringLiteral("ventas negativas");
    QTest::newRow("elemento tecleado letra a letra") << QStringLiteral("elemento");
    QTest::newRow("crecimiento vacío de una versión anterior") << QStringLiteral("nulo");
    // Last: it points the program's connection at a relay it stops and starts.
    QTest::newRow("cierre con el servidor caído") << QStringLiteral("servidor");
}

QString TestCaminoPlan::textoInformeCompleto()
{
    // Goes the way of the workspace's report and returns its text, empty when no window was made.
    // The edits that expect a refusal look for "TOTAL ACTIVO (A + B)" in it and for the message,
    // so empty is a valid result for them.
    m_mundo.aceptar(1, kValoradora);
    report::Corvane_AnalisisFRM *w = recorridotest::ventanaInforme(m_mundo.ventana());
    const QString texto = w ? w->Texto().texto() : QString();
    if (w)
        w->close();
    esperar();
    return texto;
}

// Each check of an edit is told, not only the first that fails.
#define COMPROBAR(condicion, detalle)                                                                        \
    do {                                                                                                     \
        if (!(condicion))                                                                                    \
            fallos << QStringLiteral("%1 (%2)").arg(QLatin1String(#condicion), QString(detalle));           \
    } while (false)

// A table of cases with a common beginning: the plan is put back, the wizard opened on it, the
// messages cleared. A case uses QVERIFY where going on makes no sense and COMPROBAR for what is to
// be found out; the collected failures are reported at the end.
void TestCaminoPlan::ediciones()
{
    QFETCH(QString, caso);
    QString why;
    QVERIFY2(restaurarPlan(&why), qPrintable(why));
    // The server stopped and started: the wizard's connection goes through a
    // relay that stands for it.
    std::unique_ptr<datatest::RelevoTcp> relevo;
    data::OConexionBasedatos &conexion = m_mundo.conexion();
    // Port and waiting time are kept for all the cases, although just the one with the server
    // changes them, so that the guard below can put them back from wherever the test ends.
    const int puerto = conexion.BaseDatos_Puerto;
    const int espera = conexion.TiempoEsperaConsulta;
    if (caso == u"servidor") {
        if (m_mundo.motor() == testsupport::Engine::SQLite)
            QSKIP("SQLite has no server to stop");
        // The relay listens on a port of its own and passes the traffic to the real one. Stopping
        // it looks like a server that is down, while the test's own database handle and the server
        // itself go on working.
        relevo = std::make_unique<datatest::RelevoTcp>(puerto);
        QVERIFY(relevo->puerto() > 0);
        conexion.BaseDatos_Puerto = relevo->puerto();
        // A short waiting time, so that the save on a dead connection gives up soon and does not
        // hold up the test.
        conexion.TiempoEsperaConsulta = 2;
        // The connection that is open still leads to the real port. It has to be closed for the
        // next use to be made with the relay's port.
        conexion.ConexionPersistenteCerrar();
    }
    // Runs at each way out, also when a QVERIFY returns early. It is declared after relevo and
    // therefore runs while the relay still exists. Without it the next tests would talk to a port
    // that nobody serves.
    const auto servidorDeVuelta = qScopeGuard([&] {
        if (!relevo)
            return;
        // The relay is opened first, because closing the wizard saves and needs the server. The
        // two answers are for a save that fails all the same: the error's box, and No to the
        // question.
        relevo->aceptar();
        if (m_asistente && m_asistente->isVisible()) {
            m_mensajes->queueAnswer(common::MessageAnswer::Ok);
            m_mensajes->queueAnswer(common::MessageAnswer::No);
            m_asistente->close();
        }
        conexion.BaseDatos_Puerto = puerto;
        conexion.TiempoEsperaConsulta = espera;
        // Closed once more, now that the real port is back in place, so that no later test goes on
        // using a connection through the relay.
        conexion.ConexionPersistenteCerrar();
    });
    QVERIFY(abrirAsistente());
    IntroducirDatosFRM1 &v = *m_asistente;
    m_mensajes->clear();
    QStringList fallos;
    // Reads one column of the plan's main row straight from the database. It shows what was stored
    // and not what a box displays. Without a row the result is an invalid QVariant, which reads as
    // 0.
    const auto valorDatos = [this](const char *columna) {
        QSqlQuery q(m_mundo.db());
        q.prepare(QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?").arg(QLatin1String(columna)));
        q.addBindValue(merovanetest::IdAno);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    };

    if (caso == u"presupuesto") {
        pulsarPaso(v, 2);
        RejillaRegistros *r = v.pasoInversion().TDBGrid1();
        // Row 0 is deleted until none is left. The check at the end of the loop requires the count
        // to fall, which keeps a deletion that does nothing from running for ever.
        while (r->model()->rowCount() > 0) {
            const int antes = r->model()->rowCount();
            activar(r);
            QTest::mouseClick(r->viewport(), Qt::LeftButton, {},
                              r->visualRect(r->model()->index(0, ColCantidad)).center());
            QTest::mouseClick(v.pasoInversion().EliminarActivoFijo(), Qt::LeftButton);
            esperar();
            QVERIFY(r->model()->rowCount() < antes);
        }
        pulsarPaso(v, 5);
        m_mensajes->clear();
        QTest::mouseClick(control<QPushButton>(v, QStringLiteral("CalcularGrafico")), Qt::LeftButton);
        esperar();
        const QStringList delAsistente = m_mensajes->texts();
        // The reason has to be the first message, not one among others, so that the user does not
        // meet a follow-up error before the cause.
        COMPROBAR(!delAsistente.isEmpty() && delAsistente.first().startsWith(kSinPresupuesto),
                  delAsistente.join(u'|'));
        COMPROBAR(!delAsistente.contains(kPregunta), delAsistente.join(u'|'));
        v.close();
        m_mensajes->clear();
        const QString texto = textoInformeCompleto();
        const QStringList delInforme = m_mensajes->texts();
        COMPROBAR(std::any_of(delInforme.cbegin(), delInforme.cend(),
                              [](const QString &t) { return t.startsWith(kSinPresupuesto); }),
                  QStringLiteral("the workspace's report said: ") + delInforme.join(u'|'));
        const qsizetype activo = texto.indexOf(QStringLiteral("TOTAL ACTIVO (A + B)"));
        // Besides saying so, the workspace must not compose a report. The total of the assets is a
        // line that a composed report has, so it serves as the sign for one.
        COMPROBAR(activo < 0, QStringLiteral("a report was composed: ") + texto.mid(activo, 160).simplified());
    } else if (caso == u"trabajador") {
        pulsarPaso(v, 1);
        businessplan::PasoCostes &costes = v.pasoCostes();
        pulsarSolapa(costes.TabControl3()->tabBar(), 0);
        RejillaRegistros *r = costes.sueldosgrid();
        // Found by the job's title and not by a fixed row, so the order in which the wizard loads
        // the rows does not matter.
        const int fila = filaCon(r, ColSueldoCargo, kPlantilla.at(1).cargo);
        QVERIFY(fila >= 0);
        activar(r);
        QTest::mouseClick(r->viewport(), Qt::LeftButton, {},
                          r->visualRect(r->model()->index(fila, ColSueldoLiquido + 1)).center());
        // The deletion asks for confirmation, and the answer has to be in the queue before the
        // button is clicked.
        m_mensajes->queueAnswer(common::MessageAnswer::Yes);
        QTest::mouseClick(costes.EliminarTrabajdor(), Qt::LeftButton);
        esperar();
        QCOMPARE(r->model()->rowCount(), kPlantilla.size() - 1);
        v.close();
        esperar();
        const QString texto = textoInformeCompleto().simplified();
        COMPROBAR(!texto.contains(kPlantilla.at(1).cargo), QStringLiteral("the deleted job is in the report"));
        static const QRegularExpression plantilla(
            QStringLiteral("personas de la plantilla del primer año es ([\\d.,]+)"));
        const QRegularExpressionMatch m = plantilla.match(texto);
        COMPROBAR(m.hasMatch(), QStringLiteral("no sentence with the staff's number"));
        // The deleted job was for two people: 4 - 2 = 2 have to remain, where a report that
        // counted jobs would also say 2, but would have said 3 for the whole plan in
        // frasesConCifras.
        COMPROBAR(!m.hasMatch() || numeroEspanol(m.captured(1)) == double(kPersonas - 2), m.captured(0));
    } else if (caso == u"margen") {
        pulsarPaso(v, 1);
        NumberBox *margen = v.pasoCostes().margen_contribucion();
        // Read from the box and not written as 65 here, because the point is that the box goes
        // back to what it had.
        const double antes = margen->value().toDouble();
        m_mensajes->clear();
        QVERIFY(escribir(margen, QStringLiteral("250")));
        const QStringList textos = m_mensajes->texts();
        COMPROBAR(!textos.isEmpty(), QStringLiteral("250 % of margin taken without a message"));
        // The message has to help: it must name either the refused figure or the limit.
        COMPROBAR(textos.isEmpty() || textos.first().contains(QStringLiteral("250"))
                      || textos.first().contains(QStringLiteral("100")),
                  textos.join(u'|'));
        // The focus has to stay in the refused box, where the user can correct it. The message
        // names the widget that took it.
        COMPROBAR(margen->hasFocus(), QStringLiteral("the focus is on ") + QString(QApplication::focusWidget()
                                                                                 ? QApplication::focusWidget()->objectName()
                                                                                 : QStringLiteral("nothing")));
        COMPROBAR(margen->value().toDouble() == antes, margen->value().toString());
        // Back to the stored value, the window closed.
        if (margen->hasFocus())
            QTest::keyClick(margen, Qt::Key_A, Qt::ControlModifier);
        if (v.isVisible())
            v.close();
        esperar();
        // After the close the database has to hold the margin typed at first. This catches a
        // refused value that was shown as taken back but saved on closing.
        COMPROBAR(valorDatos("margen_contribucion").toDouble() == 65.0, valorDatos("margen_contribucion").toString());
    } else if (caso == u"descripcion") {
        pulsarPaso(v, 0);
        const QString nueva = QStringLiteral("Cafetería de barrio con tostado propio y desayunos para llevar.");
        QWidget *texto = control<QWidget>(v, QStringLiteral("Texto"));
        activar(texto);
        QTest::mouseClick(texto, Qt::LeftButton);
        QTest::keyClick(texto, Qt::Key_A, Qt::ControlModifier);
        teclear(texto, nueva);
        // The step is changed with the cursor still in the text, without a Tab before it. The
        // change of step alone has to save the description.
        pulsarPaso(v, 1);
        v.close();
        esperar();
        const QString informe = textoInformeCompleto().simplified();
        COMPROBAR(informe.contains(nueva), QStringLiteral("the description typed is not in the report"));
        // Both texts in the report would mean that the new one was added and the old one kept.
        COMPROBAR(!informe.contains(kProyecto), QStringLiteral("the report shows the description before the edit"));
    } else if (caso == u"escape") {
        pulsarPaso(v, 3);
        NumberBox *ventas = control<NumberBox>(v, QStringLiteral("ventas_mensuales"));
        activar(ventas);
        QTest::mouseClick(ventas, Qt::LeftButton);
        QTest::keyClick(ventas, Qt::Key_A, Qt::ControlModifier);
        // The box is not left before Esc, so the figure is still just typed text when the key
        // comes. Closing with Yes has to take it over.
        teclear(ventas, QStringLiteral("30.000"));
        m_mensajes->clear();
        m_mensajes->queueAnswer(common::MessageAnswer::Yes);
        QTest::keyClick(ventas, Qt::Key_Escape);
        esperar();
        // One question and nothing else: a second message would mean that the box or the save
        // complained on the way.
        COMPROBAR(m_mensajes->texts().size() == 1
                      && m_mensajes->texts().first().startsWith(QStringLiteral("¿Desea cerrar el plan")),
                  m_mensajes->texts().join(u'|'));
        COMPROBAR(!v.isVisible(), QStringLiteral("Esc did not close the wizard"));
        if (v.isVisible())
            v.close();
        esperar();
        COMPROBAR(valorDatos("ventas_mensuales").toDouble() == 30000.0, valorDatos("ventas_mensuales").toString());
        const QString informe = textoInformeCompleto().simplified();
        // Twelve months of the new figure: 12 × 30.000 = 360.000.
        COMPROBAR(informe.contains(QStringLiteral("360.000,00")),
                  QStringLiteral("the year's sales of the new figure are not in the report"));
    } else if (caso == u"sin trabajadores") {
        // Every worker deleted: the run is refused with its reason and rates
        // nothing. One worker back: no warning of the run before, and the
        // start-up cash holds two months of that worker's cost.
        pulsarPaso(v, 1);
        businessplan::PasoCostes &costes = v.pasoCostes();
        pulsarSolapa(costes.TabControl3()->tabBar(), 0);
        RejillaRegistros *r = costes.sueldosgrid();
        while (r->model()->rowCount() > 0) {
            const int antes = r->model()->rowCount();
            activar(r);
            QTest::mouseClick(r->viewport(), Qt::LeftButton, {},
                              r->visualRect(r->model()->index(0, ColSueldoLiquido + 1)).center());
            m_mensajes->queueAnswer(common::MessageAnswer::Yes);
            QTest::mouseClick(costes.EliminarTrabajdor(), Qt::LeftButton);
            esperar();
            QVERIFY(r->model()->rowCount() < antes);
        }
        pulsarPaso(v, 5);
        m_mensajes->clear();
        // Codes of earlier runs are removed so that what is found afterwards belongs to this run.
        m_mundo.hallazgos().codigos.clear();
        QTest::mouseClick(control<QPushButton>(v, QStringLiteral("CalcularGrafico")), Qt::LeftButton);
        esperar();
        const QStringList sinNadie = m_mensajes->texts();
        auto *cuadro = control<QLabel>(v, QStringLiteral("Image8"));
        COMPROBAR(std::any_of(
                      sinNadie.cbegin(), sinNadie.cend(),
                      [](const QString &t) { return t.contains(QStringLiteral("al menos un trabajador")); }),
                  sinNadie.join(u'|'));
        COMPROBAR(!sinNadie.contains(kPregunta), sinNadie.join(u'|'));
        // The picture of the scorecard is empty until a run has rated the plan, so an empty pixmap
        // shows that the refused run stopped before the rating.
        COMPROBAR(cuadro && cuadro->pixmap().isNull(), QStringLiteral("a scorecard was drawn without staff"));
        COMPROBAR(!control<QPushButton>(v, QStringLiteral("InformeCliente"))->isEnabled(),
                  QStringLiteral("the report is offered without staff"));
        // The running costs of the rows that are left, two months of them:
        // no wage of the deleted workers stays reserved.
        const auto gastosMensuales = [this] {
            double suma = 0.0;
            QSqlQuery g(m_mundo.db());
            g.prepare(QStringLiteral("SELECT tipogasto, prorrateo_mensual_bi, prorrateo_mensual_iva "
                                     "FROM mobe_otros_gastos WHERE idano = ?"));
            g.addBindValue(merovanetest::IdAno);
            if (g.exec()) {
                // The monthly share of each cost without VAT, plus its VAT for rows with tipogasto
                // 1 alone. The cash to be held has to cover the VAT that is paid with a service,
                // and the other rows have none to add.
                while (g.next())
                    suma += g.value(1).toDouble() + (g.value(0).toInt() == 1 ? g.value(2).toDouble() : 0.0);
            }
            return suma;
        };
        const double sinSueldos = valorDatos("tesoreria_inicial_ciclo_explotacion").toDouble();
        // With no wages left, the cash for two months must be twice the other costs. An amount
        // above that would still hold the wages of the deleted workers.
        COMPROBAR(std::abs(sinSueldos - 2.0 * gastosMensuales()) < 0.02,
                  QStringLiteral(
                      "start-up cash for running costs without staff %1, two months of the other costs %2")
                      .arg(formatoEspanol(sinSueldos), formatoEspanol(2.0 * gastosMensuales())));

        pulsarPaso(v, 1);
        pulsarSolapa(costes.TabControl3()->tabBar(), 0);
        QTest::mouseClick(costes.anadirTrabajador(), Qt::LeftButton);
        esperar();
        QCOMPARE(r->model()->rowCount(), 1);
        const Trabajo &t = kPlantilla.at(0);
        COMPROBAR(elegirEnCelda(r, 0, ColSueldoTipo, t.tipo), t.tipo);
        COMPROBAR(teclearCelda(r, 0, ColSueldoCargo, t.cargo), t.cargo);
        COMPROBAR(teclearCelda(r, 0, ColSueldoPersonas, t.personas), t.personas);
        COMPROBAR(teclearCelda(r, 0, ColSueldoLiquido, t.liquido), t.liquido);
        pulsarPaso(v, 5);
        m_mensajes->clear();
        m_mundo.hallazgos().codigos.clear();
        calcularGrafico(common::MessageAnswer::No);
        const QStringList conUno = m_mensajes->texts();
        COMPROBAR(conUno.contains(kPregunta), conUno.join(u'|'));
        // Code 6 belongs to the run without staff. It must not appear again now that there is a
        // worker, even though the same wizard has stayed open in between.
        COMPROBAR(!m_mundo.hallazgos().codigos.contains(6),
                  QStringLiteral("the staff warning of the run before"));
        COMPROBAR(cuadro && !cuadro->pixmap().isNull(), QStringLiteral("no scorecard with one worker"));
        double mensual = gastosMensuales();
        {
            // Read and let go: an open read holds SQLite's lock against the wizard's saves.
            QSqlQuery q(m_mundo.db());
            q.prepare(
                QStringLiteral("SELECT SUM(gastos_sys_anual), SUM(ss_mensual) FROM mobe_sueldos_y_salarios "
                               "WHERE idano = ?"));
            q.addBindValue(merovanetest::IdAno);
            QVERIFY(q.exec() && q.next());
            // The salaries are stored by the year and the social security by the month, so the
            // first is divided by 12 before they are added to the other costs.
            mensual += q.value(0).toDouble() / 12.0 + q.value(1).toDouble();
        }
        // Two months of running costs, as typed on step 2.
        const double reserva = valorDatos("tesoreria_inicial_ciclo_explotacion").toDouble();
        COMPROBAR(std::abs(reserva - 2.0 * mensual) < 0.02,
                  QStringLiteral("start-up cash for running costs %1, two months of one worker's plan %2")
                      .arg(formatoEspanol(reserva), formatoEspanol(2.0 * mensual)));
        v.close();
        esperar();
    } else if (caso == u"tab") {
        // Each cell left with Tab: the totals follow without a word, and the
        // next keys land in the next cell (the VAT rate, typed as 10 %).
        pulsarPaso(v, 2);
        RejillaRegistros *r = v.pasoInversion().TDBGrid1();
        m_mensajes->clear();
        for (int f = 0; f < r->model()->rowCount(); ++f) {
            QWidget *editor = abrirCelda(r, f, ColBi);
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            // The same amount as before is typed, so nothing but the way of leaving the cell is
            // tested, and the totals do not change.
            teclear(editor, kPresupuesto.at(f).bi);
            QTest::keyClick(editor, Qt::Key_Tab);
            esperar();
            QWidget *siguiente = QApplication::focusWidget();
            // The focus must be in the grid itself or in an editor inside it. Anywhere else the
            // next keys would go into another part of the step.
            COMPROBAR(siguiente && r->isAncestorOf(siguiente) || siguiente == r,
                      QStringLiteral("after Tab the focus is on ")
                          + (siguiente ? siguiente->objectName() : QStringLiteral("nothing")));
            if (!siguiente)
                continue;
            // After Tab the grid may have opened the next editor or just moved to its cell. In the
            // second case F2 opens it, and in both the focus widget is then the one to type into.
            if (siguiente == r || siguiente == r->viewport())
                QTest::keyClick(siguiente, Qt::Key_F2);
            siguiente = QApplication::focusWidget();
            QTest::keyClick(siguiente, Qt::Key_A, Qt::ControlModifier);
            teclear(siguiente, QStringLiteral("10"));
            QTest::keyClick(siguiente, Qt::Key_Tab);
            esperar();
        }
        const QStringList textos = m_mensajes->texts();
        COMPROBAR(textos.isEmpty(), textos.join(u'|'));
        v.close();
        esperar();
        QSqlQuery q(m_mundo.db());
        q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM mobe_presupuesto_activo_fijo WHERE idano = ? AND iva <> 10"));
        q.addBindValue(merovanetest::IdAno);
        QVERIFY(q.exec() && q.next());
        // Counts the rows that have kept another rate. Zero means that the figures typed after Tab
        // went into the VAT cell of their own row and were stored.
        COMPROBAR(q.value(0).toInt() == 0,
                  QStringLiteral("%1 rows without the VAT typed after Tab").arg(q.value(0).toInt()));
    } else if (caso == u"rango") {
        // Each figure out of its range is refused where it is typed, with the
        // field and its range, and the figure before stays.
        const QString rango = QStringLiteral("debe estar entre 0 % y 100 %.");
        businessplan::PasoCostes &costes = v.pasoCostes();
        // Checks that a message with the expected words has come and clears the list, so that the
        // next refusal cannot be proved by the message of this one.
        const auto refusada = [&](const QString &que, const QString &parte) {
            const QStringList textos = m_mensajes->texts();
            COMPROBAR(std::any_of(textos.cbegin(), textos.cend(),
                                  [&](const QString &t) { return t.contains(parte); }),
                      que + QStringLiteral(": ") + textos.join(u'|'));
            m_mensajes->clear();
        };
        pulsarPaso(v, 1);
        m_mensajes->clear();
        QVERIFY(escribir(costes.margen_contribucion(), QStringLiteral("-30")));
        esperar();
        refusada(QStringLiteral("margin -30"), QStringLiteral("El margen de contribución ") + rango);
        // The old figure is back in the box as soon as the new one is refused, not just after the
        // window is closed.
        COMPROBAR(costes.margen_contribucion()->value().toDouble() == 65.0,
                  costes.margen_contribucion()->value().toString());
        QTest::keyClick(costes.margen_contribucion(), Qt::Key_A, Qt::ControlModifier);
        // The box is filled with its valid figure and left, as a box that holds a refused value
        // would keep the focus and the following steps could not be reached.
        teclear(costes.margen_contribucion(), QStringLiteral("65"));
        QTest::keyClick(costes.margen_contribucion(), Qt::Key_Tab);
        esperar();

        // The services: a VAT rate of 150 and 300 %, a negative amount.
        pulsarSolapa(costes.TabControl3()->tabBar(), 1);
        RejillaRegistros *r = costes.otrosGastosGrid();
        const int f = filaCon(r, ColGastoConcepto, kServicios.at(0).concepto);
        QVERIFY(f >= 0);
        const struct
        {
            int columna;
            QString texto;
            QString parte;
        } celdas[] = { { ColGastoIva, QStringLiteral("150"), QStringLiteral("El IVA ") + rango },
                       { ColGastoIva, QStringLiteral("300"), QStringLiteral("El IVA ") + rango },
                       { ColGastoImporte, QStringLiteral("-50"),
                         QStringLiteral("El importe debe estar entre 0 € y 9.999.999.999 €.") } };
        for (const auto &c : celdas) {
            m_mensajes->clear();
            // Taken with the edit role, the value itself, and not the displayed text, so that a
            // change that formatting would hide is noticed.
            const QVariant antes = r->model()->index(f, c.columna).data(Qt::EditRole);
            QWidget *editor = abrirCelda(r, f, c.columna);
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            teclear(editor, c.texto);
            QTest::keyClick(editor, Qt::Key_Return);
            esperar();
            // Two rounds, because the refusal may be queued by the editor's closing and then queue
            // the reopening of the cell in its turn.
            esperar();
            refusada(c.texto, c.parte);
            // A refused cell stays in edit mode, or is opened again, for the user to correct. Esc
            // has to end that and give the old value back, which the next two checks test.
            if (QWidget *abierto = r->editorAbierto())
                QTest::keyClick(abierto, Qt::Key_Escape);
            esperar();
            COMPROBAR(!r->editando(), QStringLiteral("Esc leaves the refused cell open: ") + c.texto);
            const QVariant despues = r->model()->index(f, c.columna).data(Qt::EditRole);
            COMPROBAR(despues == antes,
                      c.texto + QStringLiteral(": the cell holds ") + despues.toString()
                          + QStringLiteral(", not ") + antes.toString());
        }
        pulsarPaso(v, 3);
        NumberBox *soportado = control<NumberBox>(v, QStringLiteral("Porcentaje_iva_soportado"));
        m_mensajes->clear();
        QVERIFY(escribir(soportado, QStringLiteral("150")));
        esperar();
        refusada(QStringLiteral("input VAT 150"), QStringLiteral("El IVA soportado ") + rango);
        COMPROBAR(soportado->value().toDouble() == 21.0, soportado->value().toString());
        QTest::keyClick(soportado, Qt::Key_A, Qt::ControlModifier);
        teclear(soportado, QStringLiteral("21"));
        QTest::keyClick(soportado, Qt::Key_Tab);
        esperar();
        m_mensajes->clear();
        v.close();
        esperar();
        QStringList rechazadas;
        for (NumberBox *c : v.findChildren<NumberBox *>()) {
            // Gathered for the message alone: if the wizard does not close, the boxes that still
            // refuse their text are the likely reason, and they are listed with their contents.
            if (c->isVisible() && !c->commitText())
                rechazadas << c->objectName() + u'=' + c->text();
        }
        COMPROBAR(!v.isVisible(),
                  m_mensajes->texts().join(u'|') + QStringLiteral("; boxes refusing: ")
                      + rechazadas.join(u' '));
        QSqlQuery q(m_mundo.db());
        q.prepare(
            QStringLiteral("SELECT iva, importe FROM mobe_otros_gastos WHERE idano = ? AND concepto = ?"));
        q.addBindValue(merovanetest::IdAno);
        q.addBindValue(kServicios.at(0).concepto);
        QVERIFY(q.exec() && q.next());
        // The typed values of the first service, 21 % and 1.800. None of the three refused entries
        // may have reached the table.
        COMPROBAR(q.value(0).toDouble() == 21.0 && q.value(1).toDouble() == 1800.0,
                  q.value(0).toString() + u' ' + q.value(1).toString());
        COMPROBAR(valorDatos("margen_contribucion").toDouble() == 65.0,
                  valorDatos("margen_contribucion").toString());
        COMPROBAR(valorDatos("iva_soportado").toDouble() == 21.0, valorDatos("iva_soportado").toString());
    } else if (caso == u"abierto") {
        // With the wizard open: a net pay raised, a worker deleted and typed
        // back, then "4. Generar Informe" in the workspace. The report reads
        // the rows as they are now: the sentence, the account and the
        // break-even of the PDF carry their staff cost.
        pulsarPaso(v, 1);
        businessplan::PasoCostes &costes = v.pasoCostes();
        pulsarSolapa(costes.TabControl3()->tabBar(), 0);
        RejillaRegistros *r = costes.sueldosgrid();
        const int encargada = filaCon(r, ColSueldoCargo, kPlantilla.at(0).cargo);
        QVERIFY(encargada >= 0);
        // The pay is raised while the wizard remains open, so the report depends on prepararPlan,
        // which saves the open wizard before the workspace reads the rows.
        COMPROBAR(teclearCelda(r, encargada, ColSueldoLiquido, QStringLiteral("1.650,00")), QStringLiteral("net pay"));
        const int camarero = filaCon(r, ColSueldoCargo, kPlantilla.at(1).cargo);
        QVERIFY(camarero >= 0);
        activar(r);
        QTest::mouseClick(r->viewport(), Qt::LeftButton, {},
                          r->visualRect(r->model()->index(camarero, ColSueldoLiquido + 1)).center());
        m_mensajes->queueAnswer(common::MessageAnswer::Yes);
        QTest::mouseClick(costes.EliminarTrabajdor(), Qt::LeftButton);
        esperar();
        QCOMPARE(r->model()->rowCount(), kPlantilla.size() - 1);
        QTest::mouseClick(costes.anadirTrabajador(), Qt::LeftButton);
        esperar();
        QCOMPARE(r->model()->rowCount(), kPlantilla.size());
        // The new row is found by its empty title and not by its position, as the wizard may sort
        // or insert it elsewhere.
        const int nueva = filaCon(r, ColSueldoCargo, QString());
        QVERIFY(nueva >= 0);
        const Trabajo &t = kPlantilla.at(1);
        COMPROBAR(elegirEnCelda(r, nueva, ColSueldoTipo, t.tipo), t.tipo);
        COMPROBAR(teclearCelda(r, nueva, ColSueldoCargo, t.cargo), t.cargo);
        COMPROBAR(teclearCelda(r, nueva, ColSueldoPersonas, t.personas), t.personas);
        COMPROBAR(teclearCelda(r, nueva, ColSueldoLiquido, t.liquido), t.liquido);
        esperar();
        // The case is about a wizard that is open during the report. If it had closed, the test
        // would pass without having tested that.
        QVERIFY(v.isVisible());
        m_mensajes->clear();
        m_mundo.aceptar(1, kValoradora);
        report::Corvane_AnalisisFRM *w = recorridotest::ventanaInforme(m_mundo.ventana());
        QVERIFY2(w, qPrintable(m_mensajes->texts().join(u'|')));
        const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
        const QString pdf = guardar(*w, carpeta + QStringLiteral("/merovane_camino_abierto_%1.pdf").arg(m_motor));
        QVERIFY(!pdf.isEmpty());
        const QString texto = textoPdf(pdf);
        w->close();
        esperar();
        double mensual = 0.0;
        {
            QSqlQuery q(m_mundo.db());
            q.prepare(QStringLiteral("SELECT SUM(gastos_sys_anual), SUM(ss_mensual) FROM mobe_sueldos_y_salarios "
                                     "WHERE idano = ?"));
            q.addBindValue(merovanetest::IdAno);
            QVERIFY(q.exec() && q.next());
            // The figure to expect, taken from the rows as stored now: a twelfth of the yearly
            // salaries plus the month's social security.
            mensual = q.value(0).toDouble() / 12.0 + q.value(1).toDouble();
        }
        // Guards the comparisons that follow. If the rows were empty, an expected 0 could be met
        // by a report without staff costs.
        COMPROBAR(mensual > 0.0, QString::number(mensual));
        static const QRegularExpression frase(QStringLiteral("gastos de personal de ([\\d.,]+) € al mes"));
        const QRegularExpressionMatch m = frase.match(texto);
        COMPROBAR(m.hasMatch() && std::abs(numeroEspanol(m.captured(1)) - mensual) < 0.015,
                  m.captured(0) + QStringLiteral(", the rows give ") + formatoEspanol(mensual));
        // The account's year 1, with the minus sign the PDF prints.
        const QString anual = formatoEspanol(-std::round(1200.0 * mensual) / 100.0).replace(u'-', QChar(0x2212));
        COMPROBAR(texto.contains(QStringLiteral("6. Gastos de personal ") + anual),
                  QStringLiteral("the account's staff cost is not ") + anual);
        COMPROBAR(buscarParte(texto, QStringLiteral("Gastos de personal ") + formatoEspanol(mensual)) >= 0,
                  QStringLiteral("the break-even's monthly staff cost is not ") + formatoEspanol(mensual));
        if (v.isVisible())
            v.close();
        esperar();
    } else if (caso == u"esc") {
        // Esc in a cell gives the cell its value back and leaves the wizard;
        // Esc on the wizard with a change asks first: No stays, Yes closes
        // and stores it.
        pulsarPaso(v, 1);
        businessplan::PasoCostes &costes = v.pasoCostes();
        pulsarSolapa(costes.TabControl3()->tabBar(), 0);
        RejillaRegistros *r = costes.sueldosgrid();
        const int f = filaCon(r, ColSueldoCargo, kPlantilla.at(0).cargo);
        QVERIFY(f >= 0);
        const QVariant antes = r->model()->index(f, ColSueldoLiquido).data(Qt::EditRole);
        QWidget *editor = abrirCelda(r, f, ColSueldoLiquido);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        teclear(editor, QStringLiteral("9.999"));
        m_mensajes->clear();
        QTest::keyClick(editor, Qt::Key_Escape);
        esperar();
        COMPROBAR(v.isVisible(), QStringLiteral("Esc in a cell closed the wizard"));
        COMPROBAR(!r->editando(), QStringLiteral("Esc left the cell open"));
        COMPROBAR(r->model()->index(f, ColSueldoLiquido).data(Qt::EditRole) == antes,
                  r->model()->index(f, ColSueldoLiquido).data(Qt::EditRole).toString());
        COMPROBAR(m_mensajes->texts().isEmpty(), m_mensajes->texts().join(u'|'));
        COMPROBAR(!costes.avisoEdicionVisible(), QStringLiteral("the editing notice stays"));
        // A real change is needed for the next part, since the wizard asks before closing just
        // when something was altered.
        COMPROBAR(teclearCelda(r, f, ColSueldoPersonas, QStringLiteral("2")), QStringLiteral("people"));
        const auto esPregunta = [](const QString &t) { return t.startsWith(QStringLiteral("¿Desea cerrar el plan")); };
        // No comes first because the wizard must still be open for the second Esc. After No the
        // change is still pending, so the same question has to come again.
        for (const common::MessageAnswer respuesta : { common::MessageAnswer::No, common::MessageAnswer::Yes }) {
            m_mensajes->clear();
            m_mensajes->queueAnswer(respuesta);
            activar(r);
            QTest::keyClick(r, Qt::Key_Escape);
            esperar();
            const QStringList textos = m_mensajes->texts();
            COMPROBAR(std::count_if(textos.cbegin(), textos.cend(), esPregunta) == 1, textos.join(u'|'));
            COMPROBAR(v.isVisible() == (respuesta == common::MessageAnswer::No),
                      QStringLiteral("visible after Esc: %1").arg(v.isVisible()));
        }
        {
            QSqlQuery q(m_mundo.db());
            q.prepare(QStringLiteral("SELECT personas FROM mobe_sueldos_y_salarios WHERE idano = ? AND cargo = ?"));
            q.addBindValue(merovanetest::IdAno);
            q.addBindValue(kPlantilla.at(0).cargo);
            // Yes must have stored the number of people, although the wizard was closed with Esc
            // and not with a button.
            COMPROBAR(q.exec() && q.next() && q.value(0).toDouble() == 2.0, QStringLiteral("the change was not stored"));
        }
        // Opened again with nothing changed, Esc closes without a word.
        QVERIFY(abrirAsistente());
        m_mensajes->clear();
        // The key goes to the widget that has the focus in the window, or to the window itself
        // when none has, so that it passes through the same filters as the user's Esc.
        QTest::keyClick(v.focusWidget() ? v.focusWidget() : &v, Qt::Key_Escape);
        esperar();
        COMPROBAR(!v.isVisible() && m_mensajes->texts().isEmpty(), m_mensajes->texts().join(u'|'));
    } else if (caso == u"ventas negativas") {
        pulsarPaso(v, 3);
        NumberBox *ventas = control<NumberBox>(v, QStringLiteral("ventas_mensuales"));
        const double antes = ventas->value().toDouble();
        m_mensajes->clear();
        QVERIFY(escribir(ventas, QStringLiteral("-38.400")));
        esperar();
        const QStringList textos = m_mensajes->texts();
        // One message that names the box and the beginning of its range. The upper limit is left
        // open here.
        COMPROBAR(textos.size() == 1 && textos.first().startsWith(QStringLiteral("La cifra de ventas medias mensuales debe estar entre 0 €")),
                  textos.join(u'|'));
        COMPROBAR(ventas->value().toDouble() == antes, ventas->value().toString());
        COMPROBAR(ventas->hasFocus(), QStringLiteral("the focus left the refused box"));
        QTest::keyClick(ventas, Qt::Key_A, Qt::ControlModifier);
        // The old figure is typed back in the Spanish format, 24000 as "24.000,00", because the
        // box still has the focus and would hold up the closing.
        teclear(ventas, formatoEspanol(antes));
        QTest::keyClick(ventas, Qt::Key_Tab);
        v.close();
        esperar();
        COMPROBAR(valorDatos("ventas_mensuales").toDouble() == antes, valorDatos("ventas_mensuales").toString());
    } else if (caso == u"elemento") {
        // "Mobiliario" typed into the closed list of a row: the list passes
        // over other elements on the way and tells nothing; the row takes
        // the element once, when the list closes.
        pulsarPaso(v, 2);
        RejillaRegistros *r = v.pasoInversion().TDBGrid1();
        const int f = filaCon(r, ColElemento, kPresupuesto.at(1).tipo);
        QVERIFY(f >= 0);
        // The first click on a row's cell may lead to the list's closing and deletion, so the
        // pointer is checked before each letter.
        const QPointer<QComboBox> lista = qobject_cast<QComboBox *>(abrirCelda(r, f, ColElemento));
        QVERIFY(lista);
        m_mensajes->clear();
        for (const QChar c : QStringLiteral("Mobiliario")) {
            if (lista)
                QTest::keyClick(lista, char(c.unicode()));
            // The queued work is let through after each letter. A message caused by an element
            // that the list only passes over would come now and be recorded.
            esperar();
        }
        const QStringList alTeclear = m_mensajes->texts();
        COMPROBAR(alTeclear.isEmpty(), alTeclear.join(u'|'));
        if (lista)
            QTest::keyClick(lista, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([r] { return !r->editando(); }, 3000));
        esperar();
        esperar();
        COMPROBAR(r->textoCelda(r->model()->index(f, ColElemento)) == QStringLiteral("Mobiliario"),
                  r->textoCelda(r->model()->index(f, ColElemento)));
        const QStringList alCerrar = m_mensajes->texts();
        // At most one notice on the years of depreciation is allowed: the one for the element
        // finally chosen. More than one would mean that elements passed over were taken as well.
        COMPROBAR(std::count_if(alCerrar.cbegin(), alCerrar.cend(),
                                [](const QString &t) { return t.startsWith(QStringLiteral("Los años de amortización")); })
                      <= 1,
                  alCerrar.join(u'|'));
        v.close();
        esperar();
    } else if (caso == u"nulo") {
        // The staff growth of year 3 stored as Null, as earlier versions
        // stored an emptied box (it shows empty, as 0): the wizard's run and
        // the workspace's report each name the box before anything runs and
        // leave the row as it is; the figure typed, the run goes through.
        QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE mobe_datos SET personal2 = NULL WHERE idano = ?"),
                                 { merovanetest::IdAno }));
        // The wizard was opened at the start of the test, before the Null was written. It has to
        // load the plan again to see it.
        QVERIFY(abrirAsistente());
        const QString falta = QStringLiteral(
            "Falta el crecimiento de gastos de personal del año 3 (paso 3, Gastos de personal).");
        // None of the messages may be the raw error about a Null. The user has to be told which
        // box is empty.
        const auto sinNulos = [](const QStringList &textos) {
            return std::none_of(textos.cbegin(), textos.cend(), [](const QString &t) {
                return t.contains(QStringLiteral("Uso no válido de Null"));
            });
        };
        pulsarPaso(v, 5);
        m_mensajes->clear();
        QTest::mouseClick(control<QPushButton>(v, QStringLiteral("CalcularGrafico")), Qt::LeftButton);
        esperar();
        const QStringList delAsistente = m_mensajes->texts();
        COMPROBAR(delAsistente.size() == 1 && delAsistente.first().startsWith(falta),
                  delAsistente.join(u'|'));
        COMPROBAR(sinNulos(delAsistente), delAsistente.join(u'|'));
        // Refusing the run must not repair the row quietly: a 0 stored here would be a figure that
        // nobody typed.
        COMPROBAR(valorDatos("personal2").isNull(), valorDatos("personal2").toString());
        m_mensajes->clear();
        v.close();
        esperar();
        COMPROBAR(!v.isVisible(), m_mensajes->texts().join(u'|'));
        const QString texto = textoInformeCompleto();
        const QStringList delInforme = m_mensajes->texts();
        // Exactly one, as two parts of the way to the report could both complain about the same
        // box.
        COMPROBAR(std::count_if(delInforme.cbegin(), delInforme.cend(),
                                [&](const QString &t) { return t.startsWith(falta); })
                      == 1,
                  QStringLiteral("the workspace's report said: ") + delInforme.join(u'|'));
        COMPROBAR(sinNulos(delInforme), delInforme.join(u'|'));
        COMPROBAR(!texto.contains(QStringLiteral("TOTAL ACTIVO (A + B)")),
                  QStringLiteral("a report was composed"));
        COMPROBAR(valorDatos("personal2").isNull(), valorDatos("personal2").toString());

        QVERIFY(abrirAsistente());
        pulsarPaso(v, 3);
        // c51(11) is the staff's growth in year 3, from 2 + 2 × 4 + 1. With the figure typed the
        // column is no longer Null, and the run has to go through to its question.
        QVERIFY(escribir(control<NumberBox>(v, QStringLiteral("c51(11)")), QStringLiteral("2")));
        pulsarPaso(v, 5);
        m_mensajes->clear();
        calcularGrafico(common::MessageAnswer::No);
        const QStringList alCalcular = m_mensajes->texts();
        COMPROBAR(alCalcular.contains(kPregunta) && erroresMostrados().isEmpty(), alCalcular.join(u'|'));
        COMPROBAR(valorDatos("personal2").toDouble() == 2.0, valorDatos("personal2").toString());
        v.close();
        esperar();
    } else if (caso == u"servidor") {
        // Closed while the server is away, Cancelar to stay: nothing is lost,
        // the staff grid keeps its rows, and once the server is back the
        // close stores what the rows hold.
        pulsarPaso(v, 1);
        businessplan::PasoCostes &costes = v.pasoCostes();
        pulsarSolapa(costes.TabControl3()->tabBar(), 0);
        RejillaRegistros *r = costes.sueldosgrid();
        QCOMPARE(r->model()->rowCount(), kPlantilla.size());
        // Stopped after the rows have been loaded, so the wizard has something to lose when the
        // save fails.
        relevo->parar();
        QVERIFY(escribir(costes.margen_contribucion(), QStringLiteral("60")));
        m_mensajes->clear();
        // The failure's box, then Cancelar to the question.
        m_mensajes->queueAnswer(common::MessageAnswer::Ok);
        m_mensajes->queueAnswer(common::MessageAnswer::Cancel);
        v.close();
        esperar();
        const QStringList alCerrar = m_mensajes->texts();
        const auto esPregunta = [](const QString &t) {
            return t.startsWith(QStringLiteral("Los datos introducidos no se han guardado."));
        };
        COMPROBAR(v.isVisible(), QStringLiteral("the wizard closed over a failed save"));
        // Two messages in all: the failure and the question that follows it. The queue above holds
        // one answer for each.
        COMPROBAR(std::count_if(alCerrar.cbegin(), alCerrar.cend(), esPregunta) == 1 && alCerrar.size() == 2,
                  alCerrar.join(u'|'));
        // The relay takes connections again on the same port, so the wizard can reach the server
        // without being told anything new.
        QVERIFY(relevo->aceptar());
        esperar();
        COMPROBAR(r->model()->rowCount() == kPlantilla.size(), QString::number(r->model()->rowCount()));
        // The count alone would accept empty or doubled rows, so each job is looked for by its
        // title.
        for (const Trabajo &t : kPlantilla)
            COMPROBAR(filaCon(r, ColSueldoCargo, t.cargo) >= 0, t.cargo);
        m_mensajes->clear();
        v.close();
        esperar();
        const QStringList alVolver = m_mensajes->texts();
        COMPROBAR(!v.isVisible(), alVolver.join(u'|'));
        // A close that read the staff while the server was away could take the missing rows for no
        // staff at all. This message would show it.
        COMPROBAR(
            std::none_of(alVolver.cbegin(), alVolver.cend(),
                         [](const QString &t) { return t.contains(QStringLiteral("No existen sueldos")); }),
            alVolver.join(u'|'));
        QSqlQuery q(m_mundo.db());
        q.prepare(QStringLiteral("SELECT SUM(gastos_sys_anual), SUM(ss_mensual) FROM mobe_sueldos_y_salarios "
                                 "WHERE idano = ?"));
        q.addBindValue(merovanetest::IdAno);
        QVERIFY(q.exec() && q.next());
        const double sueldos = q.value(0).toDouble();
        const double social = q.value(1).toDouble();
        QVERIFY(sueldos > 0.0);
        // The totals in the plan's main row are compared with the sums of the rows themselves. A
        // save made with an empty reading would have written zeros there. The check that sueldos
        // is above 0 comes first, so that two zeros do not count as agreement.
        COMPROBAR(std::abs(valorDatos("gastos_sys_anual_total").toDouble() - sueldos) < 0.005,
                  valorDatos("gastos_sys_anual_total").toString() + QStringLiteral(" against the rows' ")
                      + QString::number(sueldos));
        COMPROBAR(std::abs(valorDatos("ss_mensual_total").toDouble() - social) < 0.005,
                  valorDatos("ss_mensual_total").toString() + QStringLiteral(" against the rows' ")
                      + QString::number(social));
        COMPROBAR(valorDatos("margen_contribucion").toDouble() == 60.0,
                  valorDatos("margen_contribucion").toString());
    }
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(QStringLiteral("\n"))));
}

// The road with the keys alone, from the company list ("4. Generar
// Informe", Alt+4) to the report saved by Alt and G.
void TestCaminoPlan::conLasTeclasDeLaListaAlInformeGuardado()
{
    QString why;
    // The cases before have changed the plan, and this road reads it from the database without
    // opening the wizard for typing.
    QVERIFY2(restaurarPlan(&why), qPrintable(why));
    // The program's context is given the connection that the test's world uses, so that the
    // windows reached by the keys work on the same database.
    m_mundo.contexto().baseDatosLocal = &m_mundo.conexion();
    QString texto;
    recorridotest::informeConTeclas({ m_mundo.db(), &m_mundo.ventana(), m_mensajes.get(), QStringLiteral("merovane"),
                                      Qt::Key_4, m_motor },
                                    &texto);
    if (report::Corvane_AnalisisFRM *v = recorridotest::ventanaInforme(m_mundo.ventana()))
        v->close();
    // A QVERIFY that fails inside the helper ends the helper alone and not this function. The
    // state is asked for here, and an empty text also stops the check that follows, as there is no
    // report to look at.
    if (QTest::currentTestFailed() || texto.isEmpty())
        return;
    // The report names the company as the plan typed it.
    QVERIFY2(texto.contains(kValorada), qPrintable(texto.left(400)));
}

// The road with the keys alone from a new company, each key sent where the
// focus is: Alt+A in the company list over the main window and the new
// company's wizard; the business plan that the "Paso 2" message announces,
// step by step and through the sub-steps of step 1 (Ctrl+PgDown), box by
// box (Tab) and cell by cell (arrows, F2, Enter), the bank loan's panel
// (Alt+S on its "Salir"), "Calcular Gráfico" (Alt+C) and Esc;
// then "4. Generar Informe" (Alt+4) to the PDF saved by Alt and G. The PDF
// names the company, prints typed figures as typed and year 2's sales as
// the typed fall makes them.
void TestCaminoPlan::conLasTeclasDeUnaEmpresaNuevaAlInformeGuardado()
{
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    m_mundo.contexto().baseDatosLocal = &m_mundo.conexion();
    // One entry for each step with the place of the keyboard after it. donde shows the last four
    // in a failure, as a key that went astray is found by where the focus was before.
    QStringList rastro;
    const auto hecho = [&rastro](const QString &que) {
        rastro << que + QStringLiteral(" -> ") + foco();
    };
    // The failure's message: the last steps of the road and what was said.
    const auto donde = [&] {
        return QString(rastro.mid(std::max<qsizetype>(0, rastro.size() - 4)).join(u'\n')
                       + QStringLiteral("\nnow: ") + foco() + QStringLiteral("\nmessages: ")
                       + m_mensajes->texts().join(u'|'));
    };
    const auto enFoco = [](const QString &nombre) {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == nombre;
    };
    // Tab (or Shift+Tab) until the box holds the keyboard.
    const auto tabHasta = [&](const QString &nombre, bool atras = false) {
        // Moves as a user does, box by box, with at most 40 keys, so a box outside the tab order
        // ends in false and not in an endless loop. If the box has the focus already, no key is
        // sent.
        for (int i = 0; i < 40 && !enFoco(nombre); ++i)
            pulsar(atras ? Qt::Key_Backtab : Qt::Key_Tab, atras ? Qt::ShiftModifier : Qt::NoModifier);
        hecho(QStringLiteral("Tab to ") + nombre);
        return enFoco(nombre);
    };
    const auto cajaConTeclas = [&](const QString &nombre, const QString &texto) {
        if (!tabHasta(nombre))
            return false;
        // The box is reached with Tab, filled and left with Tab again, so its value is checked and
        // taken over before the next box is looked for.
        teclearAlFoco(texto);
        pulsar(Qt::Key_Tab);
        hecho(nombre + QStringLiteral(" typed"));
        return true;
    };

    shell::Form1 &principal = m_mundo.principal();
    workspace::Empresas1 &lista = m_mundo.ventana();
    principal.show();
    // Without an active window the keys would have no focus widget to go to. Both windows are
    // waited for before the first key.
    QVERIFY(QTest::qWaitForWindowActive(&principal));
    lista.show();
    lista.raise();
    lista.activateWindow();
    QVERIFY(QTest::qWaitFor([&lista] { return QApplication::activeWindow() == &lista; }));
    m_mensajes->clear();

    // The new company, and the wizard of its plan that the message announces.
    const recorridotest::EmpresaTecleada nueva = recorridotest::empresaNuevaConTeclas(kTaller, kTallerNif);
    // The company must have been made with the keys alone: a wizard that had to be closed by the
    // test does not count.
    QVERIFY2(nueva.tecleado && !nueva.cerradoAMano, qPrintable(donde()));
    QTRY_VERIFY2(m_ventanas->ventanaDatos() && m_ventanas->ventanaDatos()->isActiveWindow(),
                 qPrintable(donde()));
    QVERIFY2(m_mensajes->texts().contains(
                 QStringLiteral("A continuación se abrirá el formulario del 'Paso 2', para "
                                "poder introducir los datos del proyecto a evaluar.")),
             qPrintable(donde()));
    // This wizard was opened by the program through m_ventanas and is not m_asistente, which the
    // other tests use.
    IntroducirDatosFRM1 &v = *m_ventanas->ventanaDatos();
    auto *pasos = control<QTabWidget>(v, QStringLiteral("TabControl1"));
    QVERIFY(pasos);
    hecho(QStringLiteral("wizard open"));
    const auto siguientePaso = [&](int esperado) {
        pulsar(Qt::Key_PageDown, Qt::ControlModifier);
        hecho(QStringLiteral("Ctrl+PgDown"));
        // It is not enough that the page has changed. The focus must also be inside the wizard, or
        // the next Tab would start from somewhere else.
        return pasos->currentIndex() == esperado && v.isAncestorOf(QApplication::focusWidget());
    };

    // Initial data.
    QCOMPARE(pasos->currentIndex(), 0);
    QVERIFY2(cajaConTeclas(QStringLiteral("empresavaloradora"), kTallerValorador), qPrintable(donde()));
    QVERIFY2(cajaConTeclas(QStringLiteral("EmpresaValorada"), kTallerValorado), qPrintable(donde()));
    QVERIFY2(cajaConTeclas(QStringLiteral("tasa_impositiva"), QStringLiteral("25")), qPrintable(donde()));
    QVERIFY2(siguientePaso(1), qPrintable(donde()));

    // Step 1: margin and stock, the two jobs, the rent and the business tax.
    businessplan::PasoCostes &costes = v.pasoCostes();
    QVERIFY2(cajaConTeclas(QStringLiteral("margen_contribucion"), QStringLiteral("55")), qPrintable(donde()));
    QVERIFY2(cajaConTeclas(QStringLiteral("stock_seguridad"), QStringLiteral("5")), qPrintable(donde()));
    // Alt+A adds a row to the grid; its cells are typed in turn.
    const auto filaNueva = [&](RejillaRegistros *r, const QList<QPair<int, QString>> &celdas) {
        const int fila = r->model()->rowCount();
        pulsar(Qt::Key_A, Qt::AltModifier);
        hecho(QStringLiteral("Alt+A"));
        // The new row is taken to be the last one, so its index is the old row count. If Alt+A
        // left the focus elsewhere, Shift+Tab goes back to the grid before its cells are typed.
        if (r->model()->rowCount() != fila + 1 || (!r->hasFocus() && !tabHasta(r->objectName(), true)))
            return false;
        for (const auto &[columna, texto] : celdas) {
            if (!celdaConTeclas(r, fila, columna, texto))
                return false;
        }
        return true;
    };
    for (const Trabajo &t : kTallerPlantilla) {
        QVERIFY2(filaNueva(costes.sueldosgrid(),
                           { { ColSueldoTipo, t.tipo },
                             { ColSueldoCargo, t.cargo },
                             { ColSueldoPersonas, t.personas },
                             { ColSueldoLiquido, t.liquido } }),
                 qPrintable(donde()));
        hecho(t.cargo + QStringLiteral(" typed"));
    }
    const auto linea = [&](RejillaRegistros *r, const Linea &l) {
        hecho(QStringLiteral("sub-step %1").arg(costes.TabControl3()->currentIndex()));
        // The grid has to get the keyboard from Ctrl+PgDown itself. No key is sent to bring it
        // there, since a user would expect to type at once.
        if (!r->hasFocus())
            return false;
        const int f = filaCon(r, ColGastoConcepto, l.concepto);
        // The && stops at the first cell that fails, so no text is typed into a cell after the
        // cursor has been lost. The VAT cell is skipped for a tax.
        return f >= 0 && celdaConTeclas(r, f, ColGastoPeriodicidad, l.periodicidad)
            && celdaConTeclas(r, f, ColGastoImporte, l.importe)
            && (l.iva.isEmpty() || celdaConTeclas(r, f, ColGastoIva, l.iva));
    };
    pulsar(Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY2(linea(costes.otrosGastosGrid(), kTallerAlquiler), qPrintable(donde()));
    pulsar(Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY2(linea(costes.TributosGrid(), kTallerTributo), qPrintable(donde()));
    // Inside the sub-steps Ctrl+PgDown turns them: Ctrl+Shift+Tab leaves
    // the grid, Shift+Tab goes up to the stock box outside them.
    pulsar(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(tabHasta(QStringLiteral("stock_seguridad"), true), qPrintable(donde()));
    QVERIFY2(siguientePaso(2), qPrintable(donde()));

    // Step 2: the months of stock and of expenses held in cash, then the
    // budget, each item with its note under the grid.
    businessplan::PasoInversion &inversion = v.pasoInversion();
    RejillaRegistros *presupuesto = inversion.TDBGrid1();
    QVERIFY2(cajaConTeclas(QStringLiteral("mmp"), QStringLiteral("1")), qPrintable(donde()));
    QVERIFY2(cajaConTeclas(QStringLiteral("gastos_generales"), QStringLiteral("2")), qPrintable(donde()));
    for (const Elemento &e : kTallerPresupuesto) {
        QVERIFY2(filaNueva(presupuesto,
                           { { ColElemento, e.tipo },
                             { ColCantidad, e.cantidad },
                             { ColBi, e.bi },
                             { ColIvaElemento, e.iva },
                             { ColAnos, e.anos } }),
                 qPrintable(donde()));
        // Ctrl+Tab leaves the grid, where Tab would move from cell to cell. From there Tab leads
        // to the note, while the row just typed is still the current one.
        pulsar(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY2(tabHasta(inversion.TDBText1()->objectName()), qPrintable(donde()));
        teclearAlFoco(e.nota);
        // Tab would type into the note: Shift+Tab leaves it, and writes it.
        pulsar(Qt::Key_Backtab, Qt::ShiftModifier);
        hecho(e.tipo + QStringLiteral(" typed"));
    }
    QVERIFY2(siguientePaso(3), qPrintable(donde()));

    // Step 3: sales, VAT, and the growth of sales (the other rows blank).
    QVERIFY2(cajaConTeclas(QStringLiteral("ventas_mensuales"), kTallerVentas), qPrintable(donde()));
    QVERIFY2(cajaConTeclas(QStringLiteral("Porcentaje_iva_soportado"), QStringLiteral("21")),
             qPrintable(donde()));
    QVERIFY2(cajaConTeclas(QStringLiteral("porcentaje_iva_repercutido"), QStringLiteral("21")),
             qPrintable(donde()));
    // Just c51(2) to c51(5), the growth of sales in years 2 to 5. The boxes of purchases, staff
    // and expenses stay as the new plan has them.
    for (int j = 0; j < kTallerCrecimiento.size(); ++j)
        QVERIFY2(cajaConTeclas(QStringLiteral("c51(%1)").arg(2 + j), kTallerCrecimiento.at(j)),
                 qPrintable(donde()));
    QVERIFY2(siguientePaso(4), qPrintable(donde()));

    // Step 4: half of own funds, no supplier credit, the bank loan's terms
    // in its panel, saved by its "Salir" (Alt+S).
    QVERIFY2(cajaConTeclas(QStringLiteral("Porcentaje_fondos_propios"), QStringLiteral("50")),
             qPrintable(donde()));
    pulsar(Qt::Key_B, Qt::AltModifier);
    auto *financiacion = control<businessplan::PasoFinanciacion>(v, QStringLiteral("TabControlPage4"));
    QVERIFY(financiacion);
    // The panel must be the active window before the next key, as alFoco would otherwise still
    // find a box of the wizard.
    QTRY_VERIFY2(financiacion->anadirPrestamo() && financiacion->anadirPrestamo()->isActiveWindow(),
                 qPrintable(donde()));
    const QPointer<loans::FinancieroAnadirPrestamoFRM> panel = financiacion->anadirPrestamo();
    hecho(QStringLiteral("loan panel"));
    QVERIFY2(cajaConTeclas(QStringLiteral("anosprestamo"), QStringLiteral("5")), qPrintable(donde()));
    QVERIFY2(cajaConTeclas(QStringLiteral("interesnominal"), QStringLiteral("6")), qPrintable(donde()));
    pulsar(Qt::Key_S, Qt::AltModifier);
    // The same two conditions as in teclearPrestamo: the panel is gone and the wizard's timer has
    // found the stored instalment. The longer time is needed for the second.
    QTRY_VERIFY2_WITH_TIMEOUT(!panel && !financiacion->reloj().activo(), qPrintable(donde()), 15000);
    // When the panel closes, the keyboard has to come back into the wizard by itself. The rest of
    // the road depends on it.
    QTRY_VERIFY2(v.isActiveWindow() && v.isAncestorOf(QApplication::focusWidget()), qPrintable(donde()));
    hecho(QStringLiteral("loan saved"));
    QVERIFY2(financiacion->PrincipalBancos()->value().toDouble() > 0.0, qPrintable(donde()));

    // Step 5: the run, No to the preliminary report; Esc closes the wizard.
    QVERIFY2(tabHasta(QStringLiteral("Porcentaje_fondos_propios")), qPrintable(donde()));
    QVERIFY2(siguientePaso(5), qPrintable(donde()));
    m_mensajes->clear();
    // No leaves the wizard as the only window, so the Esc that follows goes to it and not to a
    // preliminary report.
    m_mensajes->queueAnswer(common::MessageAnswer::No);
    pulsar(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY2(m_mensajes->texts().contains(kPregunta), qPrintable(donde()));
    QVERIFY2(erroresMostrados().isEmpty(), qPrintable(donde()));
    QTRY_VERIFY2(v.isActiveWindow(), qPrintable(donde()));
    // Esc on the wizard asks whether to close it when something has changed, and this answers the
    // question.
    m_mensajes->queueAnswer(common::MessageAnswer::Yes);
    pulsar(Qt::Key_Escape);
    QTRY_VERIFY2(!v.isVisible(), qPrintable(donde()));
    hecho(QStringLiteral("wizard closed"));

    QString texto;
    recorridotest::informeConTeclas({ m_mundo.db(), &lista, m_mensajes.get(), QStringLiteral("merovane"),
                                      Qt::Key_4, m_motor + QStringLiteral("_nueva") },
                                    &texto);
    if (report::Corvane_AnalisisFRM *w = recorridotest::ventanaInforme(lista))
        w->close();
    // As in the road before: a failure within the helper, or a report that was not made, leaves
    // nothing to check here.
    if (QTest::currentTestFailed() || texto.isEmpty())
        return;
    QVERIFY2(!texto.contains(u'@'),
             qPrintable(texto.mid(std::max<qsizetype>(0, texto.indexOf(u'@') - 200), 400)));
    QVERIFY2(texto.contains(kTallerValorado), qPrintable(texto.left(400)));
    // Typed figures as typed: a net pay, the rent, the tax, both budget items.
    for (const QString &cifra :
         { kTallerPlantilla.at(1).liquido, kTallerAlquiler.importe, kTallerTributo.importe,
           kTallerPresupuesto.at(0).bi, kTallerPresupuesto.at(1).bi })
        QVERIFY2(texto.contains(cifra + QStringLiteral(" €")), qPrintable(cifra));
    // The sales of years 1 and 2 from the typed month and fall, side by side.
    const double ano1 = 12.0 * numeroEspanol(kTallerVentas);
    const double ano2 = ano1 * (1.0 + numeroEspanol(kTallerCrecimiento.at(0)) / 100.0);
    QVERIFY2(texto.contains(formatoEspanol(ano1) + u' ' + formatoEspanol(ano2)),
             qPrintable(formatoEspanol(ano1) + u' ' + formatoEspanol(ano2)));
    // A profit in year 1, the loss in year 2.
    static const QRegularExpression resultado(QStringLiteral("RESULTADO DEL EJERCICIO (\\S+) (\\S+)"));
    // The pattern is in capitals, so it meets the account's result line and not "Resultado del
    // ejercicio" in the balance sheet. The two groups are years 1 and 2; U+2212 is the sign the
    // PDF puts before a negative amount.
    const QRegularExpressionMatch m = resultado.match(texto);
    QVERIFY2(m.hasMatch() && !m.captured(1).startsWith(QChar(0x2212))
                 && m.captured(2).startsWith(QChar(0x2212)),
             qPrintable(m.captured(0)));
}

// Makes the main function that runs the class. The class stands in a .cpp file, so the moc output
// has to be included behind it, or its signals and slots would have no code.
VENNICK_TEST_WIDGETS_MAIN(TestCaminoPlan)
#include "tst_caminoplan.moc"
