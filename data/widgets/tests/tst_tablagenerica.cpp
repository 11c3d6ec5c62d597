// The generic lookup table: layout captions, the filter bar's prefix match,
// choosing rows, the connection name and system rows.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/tablagenericasql.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

using common::MessageAnswer;
using common::MessageIcon;
using data::Recordset;
using data::TablaGenericaSQL;

namespace {

// The order by posicion fixes the grid rows for all the tests: row 0 is id 1, row 1 is id 2, up to
// row 4, which is id 5.
const QString Consulta = QStringLiteral("SELECT * FROM tipos ORDER BY posicion");

// A program whose main database object is an SQLite file with the table
// "tipos", and a layout file in the installation folder.
class Entorno
{
public:
    // The order matters: the paths and the current context are set first, then crearBase() opens
    // m_fichero and escribirVistas() fills m_vistas. A failure in either is only noted in error,
    // since a constructor cannot use QVERIFY.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        m_contexto.programa().LocalPath = m_carpetas.installDir();
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        m_fichero = m_carpetas.dataRoot() + QStringLiteral("/tablas.sqlite");
        m_conexion.setAccess(true);
        // With this value as subdirectory, the database name holds the full path of the file.
        m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_conexion.BaseDatos_NombreBaseDatos = m_fichero;
        m_contexto.Miconexion = &m_conexion;
        crearBase();
        escribirVistas();
    }
    // The named connection is removed while the scratch folders still exist, because members are
    // destroyed after this body. Removing it also lets the next Entorno register the same name
    // again.
    ~Entorno()
    {
        QSqlDatabase::removeDatabase(QStringLiteral("tst-tipos"));
        common::ProgramContext::setCurrent(m_previo);
    }

    QString vistas() const { return m_vistas; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }
    // Text of the latest setup failure, empty when the database and the layout file were made.
    QString error;

    // Counts rows in the database itself, so a test can tell what was written from what the grid
    // shows. The condition is pasted into the SQL as it is, so it must be a valid expression; -1
    // means the query gave no row.
    int filas(const QString &condicion = QStringLiteral("1=1"))
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("tst-tipos"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM tipos WHERE ") + condicion);
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Must run before the table is opened, so that the window loads an empty list.
    void vaciar()
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("tst-tipos")));
        q.exec(QStringLiteral("DELETE FROM tipos"));
    }

private:
    void crearBase()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-tipos"));
        db.setDatabaseName(m_fichero);
        if (!db.open()) {
            error = db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE tipos (id BIGINT NOT NULL PRIMARY KEY, observacion SMALLINT, "
                              "nombre VARCHAR(50), observaciones TEXT, sistema SMALLINT, posicion INTEGER)"));
        // The names are chosen for the filter tests: two begin with Ñ or ñ, one with n, and two
        // share the prefix "100", of which one goes on with a percent sign. Only id 1 is a system
        // row, and only id 3 has a note, with its flag at -1.
        const QList<QVariantList> filas = {
            { 1, 0, QStringLiteral("Ñandú"), QVariant(), 1, 1 },
            { 2, 0, QStringLiteral("nube"), QVariant(), 0, 2 },
            { 3, -1, QStringLiteral("100% renta"), QStringLiteral("nota"), 0, 3 },
            { 4, 0, QStringLiteral("1000 otros"), QVariant(), 0, 4 },
            { 5, 0, QStringLiteral("ñu"), QVariant(), 0, 5 },
        };
        for (const QVariantList &f : filas) {
            q.prepare(QStringLiteral("INSERT INTO tipos VALUES (?, ?, ?, ?, ?, ?)"));
            // The values are bound by position in the column order of CREATE TABLE; an empty
            // QVariant is stored as NULL.
            for (const QVariant &v : f)
                q.addBindValue(v);
            if (!q.exec())
                error = q.lastError().text();
        }
    }

    void escribirVistas()
    {
        const QString carpeta = m_carpetas.installDir() + QStringLiteral("/datoslocales/vistas");
        QDir().mkpath(carpeta);
        m_vistas = carpeta + QStringLiteral("/tablagenerica.layout.ini");
        QFile f(m_vistas);
        if (!f.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("no layout file");
            return;
        }
        // After the caption come the width, the visible flag and the position. The lines are out
        // of position order on purpose of the check: nombre comes first in conSistema but has
        // position 2. The section sinSistema differs in having no sistema line.
        f.write(QStringLiteral("[conSistema]\n"
                               "nombre=Nombre del tipo|3000|1|2\n"
                               "id=Clave|0|0|0\n"
                               "observacion=Obs.|400|1|1\n"
                               "sistema=Sis.|300|0|3\n"
                               "[sinSistema]\n"
                               "id=Clave|0|0|0\n"
                               "observacion=Obs.|400|1|1\n"
                               "nombre=Tipo|3000|1|2\n")
                    .toUtf8());
    }

    // Declared first and so destroyed last: the SQLite file's folder outlives m_conexion, which
    // works on that file.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    data::OConexionBasedatos m_conexion;
    common::ScopedMessageRecorder m_mensajes;
    QString m_fichero;
    QString m_vistas;
};

void abrir(TablaGenericaSQL &t, Entorno &e, const QString &vista = QStringLiteral("conSistema"),
           bool eliminar = true)
{
    // The flag after eliminar is the one for adding rows, false here, so tables opened through
    // this helper have no add button. The test of the plus key calls Inicializar itself to turn it
    // on.
    t.Inicializar(Consulta, e.vistas(), vista, QStringLiteral("Tipos"), eliminar, false, true, QString());
}

QString nombreActual(Recordset *rs)
{
    // The marker is no name in the table, so "no current row" cannot be confused with a real row.
    return rs->hasCurrentRow() ? rs->value(u"nombre").toString() : QStringLiteral("<ninguna>");
}

// Puts the grid's current cell on row `fila` of the column bound to "nombre".
void irA(TablaGenericaSQL &t, int fila)
{
    auto *lista = t.findChild<QTableView *>(QStringLiteral("Lista"));
    // The column is looked up by field name because its number comes from the layout. It matters
    // as well as the row: the filter bar searches the column of the current cell.
    lista->setCurrentIndex(t.modelo()->index(fila, t.modelo()->columnOf(QStringLiteral("nombre"))));
}

// Types `texto` key by key (keyClicks takes ASCII only).
void teclear(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        // The key code is 0 and only the text carries the character, which lets ñ and % be typed
        // without a key for them. sendEvent delivers at once and straight to the widget, so
        // neither focus nor a visible window is needed.
        QKeyEvent pulsa(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &suelta);
    }
}

} // namespace

class TestTablaGenerica : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsRowsWithLayoutCaptions();
    void controlsCarryTheirTexts();
    void filterBarMatchesPrefixOfLoadedRows_data();
    void filterBarMatchesPrefixOfLoadedRows();
    void choosingRaisesEventsOnChosenRow_data();
    void choosingRaisesEventsOnChosenRow();
    void choosingWithoutRowsOnlyWarns();
    void onlyData1Connects_data();
    void onlyData1Connects();
    void systemRowsAreNotDeleted_data();
    void systemRowsAreNotDeleted();
    void gridRefusesTypingBeforeModificar();
    void plusKeyAddsRowWithNewKey_data();
    void plusKeyAddsRowWithNewKey();
    void observationFlagFollowsText();
    void shippedLayoutsReadBack_data();
    void shippedLayoutsReadBack();
    void filterBarKeepsItsColumnAfterNoMatch();
    void refusedEditKeepsTheEditorOpen();
};

// A search without a match leaves no current cell, and the bar must not lose its column with it.
// The test starts on nombre, fails with "zz", then searches twice more and expects names each
// time.
void TestTablaGenerica::filterBarKeepsItsColumnAfterNoMatch()
{
    Entorno e;
    TablaGenericaSQL t;
    abrir(t, e);
    irA(t, 3);
    auto *barra = t.findChild<QLineEdit *>(QStringLiteral("BarraFiltro"));
    auto *lista = t.findChild<QTableView *>(QStringLiteral("Lista"));
    teclear(barra, QStringLiteral("zz"));
    QCOMPARE(nombreActual(t.Data1()), QStringLiteral("<ninguna>"));
    // clear() empties the bar without any key event, so the next search starts from the first key
    // typed below.
    barra->clear();
    // Still the names, not the keys of column 0.
    teclear(barra, QStringLiteral("ñu"));
    QCOMPARE(nombreActual(t.Data1()), QStringLiteral("ñu"));
    QCOMPARE(lista->currentIndex().column(), t.modelo()->columnOf(QStringLiteral("nombre")));
    barra->clear();
    // A second search after the successful one: "nu" must go back up from row 4 to row 1, since
    // "ñu" does not begin with a plain n.
    teclear(barra, QStringLiteral("nu"));
    QCOMPARE(nombreActual(t.Data1()), QStringLiteral("nube"));
    QCOMPARE(e.mensajes().count(), 0);
}

// A name that another row holds under a unique index: the refusal is shown,
// the editor keeps the typed text, the row keeps its name; Esc leaves it.
void TestTablaGenerica::refusedEditKeepsTheEditorOpen()
{
    Entorno e;
    {
        // The index can be created because the five names are all different. The braces end the
        // query before the window opens.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("tst-tipos")));
        QVERIFY(q.exec(QStringLiteral("CREATE UNIQUE INDEX tipos_nombre ON tipos (nombre)")));
    }
    TablaGenericaSQL t;
    abrir(t, e);
    t.show();
    // The cell editor needs keyboard focus and real key events, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    // The model starts read-only; without this call the cell could not be edited.
    t.Editar();
    auto *lista = t.findChild<QTableView *>(QStringLiteral("Lista"));
    const QModelIndex celda = t.modelo()->index(1, t.modelo()->columnOf(QStringLiteral("nombre")));
    // Opens the cell's editor, replaces its text and presses Enter. It returns a QPointer because
    // processing the commit may delete the editor; the pointer is then null instead of dangling.
    // It is also null when no editor opened.
    const auto editar = [&](const QString &texto) -> QPointer<QLineEdit> {
        lista->setCurrentIndex(celda);
        lista->edit(celda);
        QPointer<QLineEdit> editor = lista->viewport()->findChild<QLineEdit *>();
        if (editor) {
            editor->setFocus();
            editor->setText(texto);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the commit of Enter is queued
        }
        return editor;
    };

    // The cell belongs to id 2, "nube", and "ñu" is the name of id 5, so the unique index refuses
    // the write.
    QPointer<QLineEdit> editor = editar(QStringLiteral("ñu"));
    QVERIFY(editor);
    QCOMPARE(e.mensajes().texts(), QStringList { QStringLiteral("Ya existe un registro con ese valor.") });
    // One more pass through the event loop, so that a close still waiting in the queue would show
    // up in the next check.
    QCoreApplication::processEvents();
    QVERIFY2(editor && editor->isVisible(), "the editor stays open");
    QCOMPARE(editor->text(), QStringLiteral("ñu"));
    QCOMPARE(lista->currentIndex(), celda);
    QCOMPARE(e.filas(QStringLiteral("id = 2 AND nombre = 'nube'")), 1);
    // Enter again with the same text: nothing new to write, no second message.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(e.mensajes().count(), 1);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    // processEvents() does not deliver deferred deletions, so they are sent explicitly to let an
    // editor closed with deleteLater() go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!editor || !editor->isVisible(), "Esc closes the editor");
    QCOMPARE(t.modelo()->data(celda).toString(), QStringLiteral("nube"));

    // A name that is free is written and closes the editor.
    editor = editar(QStringLiteral("nubes"));
    QVERIFY(editor);
    QCoreApplication::processEvents();
    // Either state counts as closed: the editor may be deleted already, or hidden and still
    // waiting for its deletion.
    QVERIFY(!editor || !editor->isVisible());
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.filas(QStringLiteral("id = 2 AND nombre = 'nubes'")), 1);
}

void TestTablaGenerica::showsRowsWithLayoutCaptions()
{
    Entorno e;
    // Checks the setup first, so that a missing database or layout file is reported as such and
    // not as wrong rows.
    QVERIFY2(e.error.isEmpty(), qPrintable(e.error));
    TablaGenericaSQL t;
    abrir(t, e);
    QVERIFY2(e.mensajes().count() == 0, qPrintable(e.mensajes().texts().join(u'|')));
    QCOMPARE(t.windowTitle(), QStringLiteral("Tipos"));
    data::RecordsetModel *m = t.modelo();
    QCOMPARE(m->rowCount(), 5);
    // The expected order follows the position field of the layout, not the order of its lines:
    // nombre is written first but has position 2 and lands in column 2. The fields observaciones
    // and posicion are in the query but not in the layout, so there are four columns.
    const QStringList campos = { QStringLiteral("id"), QStringLiteral("observacion"),
                                 QStringLiteral("nombre"), QStringLiteral("sistema") };
    const QStringList titulos = { QStringLiteral("Clave"), QStringLiteral("Obs."),
                                  QStringLiteral("Nombre del tipo"), QStringLiteral("Sis.") };
    QCOMPARE(m->columnCount(), 4);
    auto *lista = t.findChild<QTableView *>(QStringLiteral("Lista"));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(m->columnField(i), campos.at(i));
        QCOMPARE(m->headerData(i, Qt::Horizontal).toString(), titulos.at(i));
    }
    // Hidden columns still exist in the model. That keeps the key and the system flag readable
    // while the user sees only Obs. and the name.
    QVERIFY2(lista->isColumnHidden(0) && lista->isColumnHidden(3), "the layout hides the key and sistema");
    QVERIFY(!lista->isColumnHidden(2));
    QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("Ñandú"));
    QCOMPARE(m->data(m->index(4, 2)).toString(), QStringLiteral("ñu"));
    // True because this layout has a sistema column; with sinSistema the same rows give false, as
    // the deletion test checks.
    QVERIFY(t.ContieneElementosSistema);
    // A freshly opened table is read-only until Editar() or an added row unlocks it.
    QVERIFY(!m->allowUpdate());
}

void TestTablaGenerica::controlsCarryTheirTexts()
{
    Entorno e;
    TablaGenericaSQL t;
    // Pairs of object name and visible text. They can differ, as with Editarb, which reads
    // "Modificar", so both are listed. The texts are checked before Inicializar, so they must come
    // from the constructor.
    const QList<QPair<QString, QString>> botones = {
        { QStringLiteral("Ayuda"), QStringLiteral("Ayuda") },
        { QStringLiteral("Eliminar"), QStringLiteral("Eliminar") },
        { QStringLiteral("Editarb"), QStringLiteral("Modificar") },
        { QStringLiteral("añadir(1)"), QStringLiteral("Añadir") },
        { QStringLiteral("Seleccionar"), QStringLiteral("Seleccionar") },
    };
    for (const auto &[nombre, texto] : botones) {
        auto *b = t.findChild<QPushButton *>(nombre);
        QVERIFY2(b, qPrintable(nombre));
        QCOMPARE(b->text(), texto);
    }
    abrir(t, e, QStringLiteral("conSistema"), false);
    // isHidden() is used because the window is not shown: isVisible() would be false for every
    // button, hidden or not.
    QVERIFY2(t.findChild<QPushButton *>(QStringLiteral("Eliminar"))->isHidden(),
             "BotonEliminar False hides it");
    QVERIFY2(t.findChild<QPushButton *>(QStringLiteral("añadir(1)"))->isHidden(),
             "BotonAnadir False hides it");
}

// Each row gives the text typed and the name that must be current afterwards. The set covers case
// folding, ñ against n, and characters with a meaning in SQL that must be taken literally.
void TestTablaGenerica::filterBarMatchesPrefixOfLoadedRows_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("esperado");
    // Two names begin with this letter when case is ignored, Ñandú in row 0 and ñu in row 4; the
    // first one wins.
    QTest::newRow("ñ finds Ñandú, case folded") << QStringLiteral("ñ") << QStringLiteral("Ñandú");
    // The second letter rules out Ñandú, so the search goes on to row 4.
    QTest::newRow("Ñu finds ñu") << QStringLiteral("Ñu") << QStringLiteral("ñu");
    QTest::newRow("n is not ñ") << QStringLiteral("n") << QStringLiteral("nube");
    QTest::newRow("NUB upper case") << QStringLiteral("NUB") << QStringLiteral("nube");
    QTest::newRow("100% is literal") << QStringLiteral("100%") << QStringLiteral("100% renta");
    QTest::newRow("% alone is no wildcard") << QStringLiteral("%") << QStringLiteral("<ninguna>");
    // As a LIKE wildcard, "10_" would match "100% renta". Taken literally it matches nothing, and
    // the row found after typing "10" must be dropped again.
    QTest::newRow("_ is no wildcard") << QStringLiteral("10_") << QStringLiteral("<ninguna>");
    QTest::newRow("quote is plain text") << QStringLiteral("' or 1=1 --") << QStringLiteral("<ninguna>");
    QTest::newRow("no match leaves no current row") << QStringLiteral("zz") << QStringLiteral("<ninguna>");
}

// Runs one pair on a fresh table. Besides the row found, it checks that the search only moves the
// current row: the five loaded rows, the typed text and the database stay as they were.
void TestTablaGenerica::filterBarMatchesPrefixOfLoadedRows()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, esperado);
    Entorno e;
    TablaGenericaSQL t;
    abrir(t, e);
    // Row 3 is "1000 otros", which no case expects, so a correct result proves that the bar moved
    // the current row. It also sets the search column to nombre.
    irA(t, 3);
    auto *barra = t.findChild<QLineEdit *>(QStringLiteral("BarraFiltro"));
    QVERIFY(barra);
    teclear(barra, tecleado);
    QVERIFY2(nombreActual(t.Data1()) == esperado,
             qPrintable(tecleado + QStringLiteral(" -> ") + nombreActual(t.Data1())));
    // The bar is a search, not a filter on the data: all five rows stay loaded even when nothing
    // matches.
    QCOMPARE(t.Data1()->recordCount(), 5);
    QCOMPARE(barra->text(), tecleado);
    QCOMPARE(e.mensajes().count(), 0);
    QCOMPARE(e.filas(), 5);
}

void TestTablaGenerica::choosingRaisesEventsOnChosenRow_data()
{
    QTest::addColumn<bool>("solouno");
    QTest::addColumn<bool>("conEnter");
    QTest::newRow("Solouno, button: the window unloads") << true << false;
    QTest::newRow("several, button: the window comes back") << false << false;
    QTest::newRow("Solouno, Enter in the grid") << true << true;
}

// Chooses row 2 by button or by Enter and records both signals in order. With Solouno the window
// closes after the choice; without it the window must be visible again and still able to unload
// later.
void TestTablaGenerica::choosingRaisesEventsOnChosenRow()
{
    QFETCH(bool, solouno);
    QFETCH(bool, conEnter);
    Entorno e;
    TablaGenericaSQL t;
    abrir(t, e);
    // Set after Inicializar and before the choice, which is when the window decides whether to
    // unload.
    t.Solouno = solouno;
    t.show();
    QStringList eventos;
    // The name is read inside the handler, so the test sees which row is current at the moment of
    // the signal, not afterwards.
    connect(&t, &TablaGenericaSQL::Seleccionado, &t,
            [&](Recordset *rs) { eventos << QStringLiteral("Seleccionado ") + nombreActual(rs); });
    connect(&t, &TablaGenericaSQL::RegistroSeleccionado, &t, [&](Recordset *rs) {
        eventos << QStringLiteral("RegistroSeleccionado %1 %2")
                       .arg(nombreActual(rs))
                       .arg(rs->value(u"id").toInt());
    });
    QSignalSpy descargado(&t, &TablaGenericaSQL::Descargado);
    irA(t, 2);
    if (conEnter)
        QTest::keyClick(t.findChild<QTableView *>(QStringLiteral("Lista")), Qt::Key_Return);
    else
        QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("Seleccionar")), Qt::LeftButton);
    // One string list checks three things: each signal comes once, Seleccionado comes first, and
    // both point at row 2, which is id 3.
    const QStringList esperado
        = { QStringLiteral("Seleccionado 100% renta"), QStringLiteral("RegistroSeleccionado 100% renta 3") };
    QCOMPARE(eventos, esperado);
    QCOMPARE(t.isVisible(), !solouno);
    QCOMPARE(descargado.count(), solouno ? 1 : 0);
    QCOMPARE(e.mensajes().count(), 0);
    if (!solouno) {
        // Without Solouno the choice did not unload the window; Esc does. The close() after it
        // must not raise Descargado a second time.
        QTest::keyClick(&t, Qt::Key_Escape);
        QCOMPARE(descargado.count(), 1);
        t.close();
        QCOMPARE(descargado.count(), 1);
    }
}

// With an empty list the button shows one information box and raises no signal, while Enter in the
// grid does nothing at all.
void TestTablaGenerica::choosingWithoutRowsOnlyWarns()
{
    Entorno e;
    e.vaciar();
    TablaGenericaSQL t;
    abrir(t, e);
    t.show();
    QSignalSpy seleccionado(&t, &TablaGenericaSQL::Seleccionado);
    QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("Seleccionar")), Qt::LeftButton);
    QCOMPARE(seleccionado.count(), 0);
    QCOMPARE(e.mensajes().texts(),
             QStringList { QStringLiteral("No hay seleccionado ningún elemento de la lista.") });
    QCOMPARE(e.mensajes().last().icon, MessageIcon::Information);
    QTest::keyClick(t.findChild<QTableView *>(QStringLiteral("Lista")), Qt::Key_Return);
    QCOMPARE(seleccionado.count(), 0);
    // Still one message, the one from the button: Enter on an empty grid stays silent.
    QCOMPARE(e.mensajes().count(), 1);
}

void TestTablaGenerica::onlyData1Connects_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("conecta");
    QTest::newRow("data1") << QStringLiteral("data1") << true;
    QTest::newRow("DATA1 in another case") << QStringLiteral("DATA1") << true;
    QTest::newRow("data2 does nothing") << QStringLiteral("data2") << false;
    QTest::newRow("Lista does nothing") << QStringLiteral("Lista") << false;
}

// Calls the method with a connection that exists and then with one that does not. For data1, in
// any case of letters, the first is taken over and the second gives an error box; any other
// control name is ignored, even with the wrong connection.
void TestTablaGenerica::onlyData1Connects()
{
    QFETCH(QString, nombre);
    QFETCH(bool, conecta);
    Entorno e;
    TablaGenericaSQL t;
    // The name is that of the connection Entorno registered, so it exists by now.
    t.ConectarControlDatos(nombre, QStringLiteral("tst-tipos"));
    QCOMPARE(t.conexion(), conecta ? QStringLiteral("tst-tipos") : QString());
    QCOMPARE(e.mensajes().count(), 0);
    t.ConectarControlDatos(nombre, QStringLiteral("no-existe"));
    if (conecta) {
        QCOMPARE(e.mensajes().count(), 1);
        // The box repeats the control name as it was passed, so "DATA1" stays in capitals. Only
        // the start is compared, since the rest is the cause of the error.
        QVERIFY2(e.mensajes().last().text.startsWith(QStringLiteral("Error en conexión a datos: ") + nombre
                                                     + QStringLiteral(": ")),
                 qPrintable(e.mensajes().last().text));
        QCOMPARE(e.mensajes().last().icon, MessageIcon::Critical);
    } else {
        QCOMPARE(e.mensajes().count(), 0);
    }
}

void TestTablaGenerica::systemRowsAreNotDeleted_data()
{
    QTest::addColumn<QString>("vista");
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("respuesta"); // -1: no question expected
    QTest::addColumn<QStringList>("textos");
    QTest::addColumn<int>("quedan");
    const QString sistema
        = QStringLiteral("Elemento del sistema: no se puede eliminar; si lo desea, puede cambiarle el "
                         "nombre, pero no eliminarlo.");
    const QString pregunta = QStringLiteral("¿Eliminar elemento?");
    // Row 0 is id 1, the only row with sistema set. It is refused before anything is asked, so no
    // answer is queued and all five rows remain.
    QTest::newRow("system row: message before any question")
        << QStringLiteral("conSistema") << 0 << -1 << QStringList { sistema } << 5;
    QTest::newRow("ordinary row, Yes deletes")
        << QStringLiteral("conSistema") << 1 << int(MessageAnswer::Yes) << QStringList { pregunta } << 4;
    QTest::newRow("ordinary row, No keeps")
        << QStringLiteral("conSistema") << 1 << int(MessageAnswer::No) << QStringList { pregunta } << 5;
    // The same row 0 as in the first case, still marked in the database. This layout has no
    // sistema column, so the row counts as ordinary and Yes leaves four.
    QTest::newRow("layout without sistema: no system rows")
        << QStringLiteral("sinSistema") << 0 << int(MessageAnswer::Yes) << QStringList { pregunta } << 4;
}

// Clicks the delete button on one row and compares the messages, then the number of rows left both
// in the database and in the loaded recordset, which must agree.
void TestTablaGenerica::systemRowsAreNotDeleted()
{
    QFETCH(QString, vista);
    QFETCH(int, fila);
    QFETCH(int, respuesta);
    QFETCH(QStringList, textos);
    QFETCH(int, quedan);
    Entorno e;
    TablaGenericaSQL t;
    abrir(t, e, vista);
    QCOMPARE(t.ContieneElementosSistema, vista == QStringLiteral("conSistema"));
    t.show();
    irA(t, fila);
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    if (respuesta >= 0)
        e.mensajes().queueAnswer(MessageAnswer(respuesta));
    QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("Eliminar")), Qt::LeftButton);
    QCOMPARE(e.mensajes().texts(), textos);
    QCOMPARE(e.filas(), quedan);
    QCOMPARE(t.Data1()->recordCount(), quedan);
}

// Typing in the read-only grid only gives a hint. The button and Editar() then take the same way
// through AntesEditar, whose Cancel argument decides whether the grid is unlocked.
void TestTablaGenerica::gridRefusesTypingBeforeModificar()
{
    Entorno e;
    TablaGenericaSQL t;
    abrir(t, e);
    t.show();
    irA(t, 1);
    bool cancelar = true;
    // The handler writes through the bool reference and reads cancelar at each call, so changing
    // the variable later changes the next answer without a new connection.
    connect(&t, &TablaGenericaSQL::AntesEditar, &t, [&](bool &Cancel) { Cancel = cancelar; });
    auto *lista = t.findChild<QTableView *>(QStringLiteral("Lista"));
    QTest::keyClick(lista, Qt::Key_X);
    const QString aviso = QStringLiteral(
        "Para poder modificar un elemento de la lista, debe primero pulsar sobre 'Modificar'.");
    QCOMPARE(e.mensajes().texts(), QStringList { aviso });
    QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("Editarb")), Qt::LeftButton);
    QVERIFY2(!t.modelo()->allowUpdate(), "Cancel in AntesEditar keeps the grid read-only");
    cancelar = false;
    t.Editar();
    QVERIFY(t.modelo()->allowUpdate());
    // The X typed earlier did not reach the row: its name in the database is still "nube".
    QCOMPARE(e.filas(QStringLiteral("nombre = 'nube'")), 1);
}

void TestTablaGenerica::plusKeyAddsRowWithNewKey_data()
{
    QTest::addColumn<bool>("cancelar");
    QTest::newRow("added, key from DameKey") << false;
    QTest::newRow("Cancel in AntesAnadir stops it") << true;
}

// Presses plus in the grid with adding allowed. When AntesAnadir cancels, the table keeps five
// rows and stays read-only; otherwise a sixth row appears, the grid is unlocked and the cursor
// waits on the empty name.
void TestTablaGenerica::plusKeyAddsRowWithNewKey()
{
    QFETCH(bool, cancelar);
    Entorno e;
    TablaGenericaSQL t;
    // Called directly instead of through abrir(), because here adding must be true; deleting is
    // off.
    t.Inicializar(Consulta, e.vistas(), QStringLiteral("conSistema"), QStringLiteral("Tipos"), false, true,
                  true, QString());
    t.show();
    irA(t, 0);
    QVariant claveNueva;
    connect(&t, &TablaGenericaSQL::AntesAnadir, &t, [&](bool &Cancel) { Cancel = cancelar; });
    connect(&t, &TablaGenericaSQL::NuevoRegistro, &t, [&](Recordset *rs) {
        // Read while the new row is current. By the time NuevoRegistro is raised the row must
        // already have its key and an observation flag of 0.
        claveNueva = rs->value(u"id");
        QCOMPARE(rs->value(u"observacion").toInt(), 0);
    });
    auto *lista = t.findChild<QTableView *>(QStringLiteral("Lista"));
    QTest::keyClick(lista, Qt::Key_Plus);
    QVERIFY2(e.mensajes().count() == 0, qPrintable(e.mensajes().texts().join(u'|')));
    QCOMPARE(t.Data1()->recordCount(), cancelar ? 5 : 6);
    QCOMPARE(t.modelo()->allowUpdate(), !cancelar);
    if (!cancelar) {
        QVERIFY2(claveNueva.toLongLong() != 0, qPrintable(claveNueva.toString()));
        // Column 2 is nombre, the field the user fills in next; the key in column 0 is hidden.
        QCOMPARE(lista->currentIndex().column(), 2);
        QCOMPARE(t.modelo()->data(lista->currentIndex()).toString(), QString());
    }
}

// The flag observacion must say whether observaciones holds text. The test empties the note of id
// 3 and writes one for id 2, then checks in the database that both changes were saved.
void TestTablaGenerica::observationFlagFollowsText()
{
    Entorno e;
    TablaGenericaSQL t;
    abrir(t, e);
    t.show();
    auto *texto = t.findChild<QTextEdit *>(QStringLiteral("texto"));
    QVERIFY(texto);
    irA(t, 2);
    QCOMPARE(texto->toPlainText(), QStringLiteral("nota"));
    // clear() sends no key event, so a Backspace in the empty box follows it to make the window
    // take the change as typing.
    texto->clear();
    QTest::keyClick(texto, Qt::Key_Backspace);
    QCOMPARE(t.Data1()->value(u"observacion").toInt(), 0);
    irA(t, 1);
    QCOMPARE(texto->toPlainText(), QString());
    QTest::keyClick(texto, Qt::Key_A);
    QCOMPARE(t.Data1()->value(u"observaciones").toString(), QStringLiteral("a"));
    // Any value other than 0 is accepted; the row prepared with a note uses -1.
    QVERIFY2(t.Data1()->value(u"observacion").toInt() != 0, "one character sets the flag to the truth value");
    // Leaving row 1 is what gets its pending change written; only after this move can the database
    // be asked for both rows.
    irA(t, 0);
    QCOMPARE(e.filas(QStringLiteral("id = 3 AND observacion = 0")), 1);
    QCOMPARE(e.filas(QStringLiteral("id = 2 AND observacion <> 0 AND observaciones = 'a'")), 1);
}

void TestTablaGenerica::shippedLayoutsReadBack_data()
{
    QTest::addColumn<QString>("vista");
    QTest::addColumn<QString>("primera");
    QTest::newRow("analisis") << QStringLiteral("analisis") << QStringLiteral("idanalisis");
    QTest::newRow("Tipomodelo") << QStringLiteral("Tipomodelo") << QStringLiteral("idtipomodelo");
    QTest::newRow("ListaModelos") << QStringLiteral("ListaModelos") << QStringLiteral("idano");
    QTest::newRow("layout names fold case") << QStringLiteral("TIPOMODELO") << QStringLiteral("idtipomodelo");
}

// Reads the layout file of the source tree through leerVista, without Entorno or a window. Each
// layout must begin with its hidden key, followed by columns in ascending position.
void TestTablaGenerica::shippedLayoutsReadBack()
{
    QFETCH(QString, vista);
    QFETCH(QString, primera);
    const QString fichero = QFINDTESTDATA("../../../installdata/vistas/tablagenerica.layout.ini");
    QVERIFY(!fichero.isEmpty());
    const QList<data::ColumnaVista> columnas = data::leerVista(fichero, vista);
    // At least two columns make first() valid and give the loop below a pair to compare.
    QVERIFY2(columnas.size() >= 2, qPrintable(vista));
    QCOMPARE(columnas.first().campo, primera);
    QVERIFY2(!columnas.first().visible, "the key column is hidden");
    // Equal positions are allowed; only a step backwards fails, and the field where it happens is
    // named.
    for (int i = 1; i < columnas.size(); ++i)
        QVERIFY2(columnas.at(i - 1).orden <= columnas.at(i).orden, qPrintable(columnas.at(i).campo));
    // A layout name that is not in the file gives an empty list.
    QVERIFY(data::leerVista(fichero, QStringLiteral("noexiste")).isEmpty());
}

VENNICK_TEST_WIDGETS_MAIN(TestTablaGenerica)
#include "tst_tablagenerica.moc"
