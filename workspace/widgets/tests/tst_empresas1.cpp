// The companies workspace on a program database made from the shipped
// schema: the empty list, the search and the filter bar, the show/hide
// animation, the notes flag, Escape, the rights of a signed-out user, failed
// saves, a lost connection and the creation of a company behind a filter.
#include "common/cvariablesentorno.h"
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/teclado.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/limpiarmodelos.h"
#include "data/widgets/servicio.h"
#include "data/widgets/tooltip.h"
#include "data/xelcia4.h"
#include "installdata/tools/sqlscript.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/panelmodelos.h"
#include "workspace/widgets/tests/empresas1fixture.h"
#include "workspace/widgets/tests/support/empresaconteclas.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QTableView>
#include <QtTest>

#include <algorithm>

#include <memory>

using common::ProgramId;
using testsupport::Engine;
using workspace::Empresas1;

// Exercises the companies window Empresas1 on one database that lasts for the whole run. The
// schema is created once, and init empties the companies and their models before each test. A test
// first stores its companies, since ConectarDatos reads the list, and then calls abrir, which
// builds the window with its context, connection, login and main window. Messages go to a recorder
// instead of the screen, with answers queued before the action that asks. Results are checked both
// in the window's recordset and with direct SQL, and cleanup takes the objects apart from the
// window downwards.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// A signed-in user that the test can sign out.
class SesionPrueba final : public common::SessionInfo
{
public:
    // Tests flip this while the window is open. The window holds a pointer to this object, so the
    // next write it tries sees the change.
    bool conectado = true;
    bool isSignedIn() const override { return conectado; }
    bool isAdministrator() const override { return false; }
    // Follows conectado, so a signed-out session also has user 0 and an empty name, not just a
    // false flag.
    qint64 userId() const override { return conectado ? 7 : 0; }
    QString userName() const override { return conectado ? QStringLiteral("ana") : QString(); }
};

// Types text as the keyboard does, any character (QTest's key clicks take
// ASCII only).
void teclear(QWidget *caja, const QString &texto)
{
    // Goes through the text one UTF-16 unit at a time, which covers letters such as 'ñ'. A
    // character outside the basic plane would arrive as two separate halves.
    for (const QChar c : texto) {
        // The key code is unknown and the character travels in the event's text, which is what
        // Qt's edit boxes insert. Delivery is synchronous, so the text is in the box when the
        // function returns.
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(caja, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(caja, &soltada);
    }
}

// Searches the whole tree below w by object name. It gives null when the name or the type does not
// match, so tests either check it or count on the widget being there.
template<typename T> T *hijo(QWidget &w, const QString &nombre)
{
    return w.findChild<T *>(nombre);
}

} // namespace

// The scratch folders and the database serve the whole run; the window and what it depends on are
// made by abrir and dropped by cleanup after each test.
class TestEmpresas1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void emptyDatabaseSaysSoOnce_data();
    void emptyDatabaseSaysSoOnce();
    void listInSpanishOrderFirstCompanyCurrent();
    void search_data();
    void search();
    void filterBar_data();
    void filterBar();
    void showHideEndsAtTheBoundsAndRefusesASecondRun();
    void movingSetsNoNotesFlag();
    void notesSetAndClearTheFlag();
    void escapeCloses();
    void altKeysOfTheListOverTheMainWindow();
    void newCompanyWithTheKeysAlone_data();
    void newCompanyWithTheKeysAlone();
    void writesRefusedAfterSignOut();
    void failedSaveIsReportedAndRowReread();
    void deceivingNameIsRefused_data();
    void deceivingNameIsRefused();
    void lostConnectionClosesAndTellsTheMainWindow();
    void failedReadOfTheListAsLostConnection();
    void creationBehindAFilterLeavesTheNewCompanyCurrent();
    void failedCreationLeavesNoCompany();
    void deletionMovesToTheFirstAndSaysWhenNoneIsLeft();
    void activityListWritesTheCompany();
    void makerNeedsTheMainDatabaseObject();
    void pendingImportThatFailsSaysSoAndKeepsTheFlag_data();
    void pendingImportThatFailsSaysSoAndKeepsTheFlag();
    void helpIconAsksTheBalloon();
    void optionWordsAndReportCommand();
    void cleanUpFromTheOptionBar_data();
    void cleanUpFromTheOptionBar();
    void cleanUpRefusedAfterSignOut();

private:
    // The window of the program on the test database, the list bound.
    Empresas1 &abrir(ProgramId programa, bool conectar = true);
    // The list of company "Alfa" active over the main window, with the keys
    // the program installs, as the program shows them.
    bool sobreLaPrincipal(ProgramId programa, Empresas1 **lista);
    void empresa(qint64 id, const QString &nombre, int observacion = 0, const QString &notas = QString());
    // Reads straight from the database, past the window's recordset, to tell a stored value from
    // one that is just shown.
    QVariant columna(qint64 id, const QString &campo);
    QString nombreActual();
    bool ejecutar(const QString &sql, const QVariantList &valores = {})
    {
        return datatest::ejecutar(m_base->database(), sql, valores);
    }

    // Created before the database and released after it. Its install folder is also used to build
    // paths in the tests.
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<testsupport::TestDatabase> m_base;
    std::unique_ptr<common::ProgramContext> m_contexto;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<shell::OLogin> m_login;
    std::unique_ptr<data::XelCIA4> m_almacen;
    std::unique_ptr<shell::Form1> m_principal;
    std::unique_ptr<Empresas1> m_ventana;
    // A plain member, so it outlives any window that abrir gave its address to.
    SesionPrueba m_sesion;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
};

void TestEmpresas1::initTestCase()
{
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    QSqlDatabase db = t->database();
    // Failure leaves the function at this point, before m_base is set, which is why cleanup tests
    // m_base before using it.
    QVERIFY2(installdata::runSqlScript(db, datatest::esquemaPrograma(t->engine()), &error),
             qPrintable(error));
    m_base = std::move(t);
}

void TestEmpresas1::cleanupTestCase()
{
    // The database closes before the scratch folders are released.
    m_base.reset();
    m_carpetas.reset();
}

void TestEmpresas1::init()
{
    // In place before a window exists, because opening one on an empty list already produces a
    // message.
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    m_sesion.conectado = true;
    // Just these two tables are emptied between tests. A test that fills another one has to clear
    // it itself, as cleanUpFromTheOptionBar does.
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM anomodelo")));
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM empresas")));
}

void TestEmpresas1::cleanup()
{
    // The window goes first because it works with the objects released after it: the main window,
    // the store, the login and the connection.
    m_ventana.reset();
    m_principal.reset();
    m_almacen.reset();
    m_login.reset();
    m_conexion.reset();
    // The global pointer to the current context is cleared before the context is destroyed, or it
    // would point at freed memory until the next test.
    if (m_contexto)
        common::ProgramContext::setCurrent(nullptr);
    m_contexto.reset();
    m_mensajes.reset();
    // Runs after a failed or skipped test as well, so a trigger that refuses writes cannot spill
    // over into the following tests, which share the database.
    if (m_base && m_base->engine() == Engine::SQLite) {
        ejecutar(QStringLiteral("DROP TRIGGER IF EXISTS rechazo_empresas"));
        ejecutar(QStringLiteral("DROP TRIGGER IF EXISTS rechazo_anomodelo"));
    }
}

bool TestEmpresas1::sobreLaPrincipal(ProgramId programa, Empresas1 **lista)
{
    // Installed on the application object, as these tests send keys to whichever widget has the
    // focus and not to a chosen handler.
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    // Stored before abrir, which reads the list as it connects.
    empresa(1, QStringLiteral("Alfa"));
    Empresas1 &w = abrir(programa);
    *lista = &w;
    // The main window has to be on screen before the list is raised; shown later it could take the
    // activation that the key tests need.
    m_principal->show();
    if (!QTest::qWaitForWindowExposed(m_principal.get()))
        return false;
    w.show();
    w.raise();
    w.activateWindow();
    // Waits until the window system and QApplication agree on the active window, because Qt picks
    // the target of a shortcut by the latter.
    return QTest::qWaitForWindowActive(&w)
        && QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; });
}

Empresas1 &TestEmpresas1::abrir(ProgramId programa, bool conectar)
{
    // The pieces arrive in one bundle and are moved into the fields, which from then on own them.
    // The reference returned at the end is valid until cleanup or until m_ventana is replaced.
    empresas1test::VentanaEnPrueba v = empresas1test::montarEmpresas1(
        programa, *m_base, *m_carpetas, &m_sesion, QStringLiteral("empresas1.locon"));
    m_contexto = std::move(v.contexto);
    m_conexion = std::move(v.conexion);
    m_login = std::move(v.login);
    m_almacen = std::move(v.almacen);
    m_principal = std::move(v.principal);
    m_ventana = std::move(v.ventana);
    // Without this step the window exists but has read no list and is not visible, which suits
    // tests that set something up first or make another window.
    if (conectar) {
        m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
        m_ventana->show();
    }
    return *m_ventana;
}

void TestEmpresas1::empresa(qint64 id, const QString &nombre, int observacion, const QString &notas)
{
    // A failure here is recorded but leaves this helper alone: the calling test carries on. A null
    // notas is stored as SQL NULL and an empty one as an empty text, so callers can ask for
    // either.
    QVERIFY(
        ejecutar(QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, tipoactividad, observacion, "
                                "observaciones) VALUES (?, ?, ?, ?, ?, ?)"),
                 { id, nombre, QStringLiteral("B1"), 0, observacion,
                   notas.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(notas) }));
}

QVariant TestEmpresas1::columna(qint64 id, const QString &campo)
{
    // A column name cannot be bound as a parameter, so it is placed in the text, while the key is
    // bound. A row that does not exist gives a null value, which the deletion test uses as proof.
    const QString sql = QStringLiteral("SELECT %1 FROM empresas WHERE idempresa = ?").arg(campo);
    return datatest::primerValor(m_base->database(), sql, { id });
}

QString TestEmpresas1::nombreActual()
{
    data::Recordset &rs = m_ventana->Empresas();
    // The marker keeps "no current row" apart from a current company whose name is empty.
    return rs.hasCurrentRow() ? rs.value(u"nombre").toString() : QStringLiteral("<none>");
}

// --- The list ------------------------------------------------------------------------------

void TestEmpresas1::emptyDatabaseSaysSoOnce_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::newRow("quintara") << ProgramId::Quintara;
    QTest::newRow("merovane") << ProgramId::Merovane;
    QTest::newRow("halvex") << ProgramId::Halvex;
}

void TestEmpresas1::emptyDatabaseSaysSoOnce()
{
    QFETCH(ProgramId, programa);
    Empresas1 &w = abrir(programa);
    // Compares the complete list of messages, so saying it twice, once on connecting and again on
    // showing, would fail.
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoSinEmpresas.toString() });
    QVERIFY(!w.Empresas().hasCurrentRow());
    QCOMPARE(w.windowTitle(), QStringLiteral("Listado de Empresas y Modelos"));
    // One program's window is 75 twips lower than the other two, 10170 against 10245. The pixel
    // height is then compared with the conversion of this same figure.
    QCOMPARE(w.altoTwips(), programa == ProgramId::Halvex ? 10170 : 10245);
    QCOMPARE(w.height(), common::twipsToWholePixels(w.altoTwips()));
    QCOMPARE(hijo<QLineEdit>(w, QStringLiteral("Nombre"))->maxLength(), 150);
    QCOMPARE(hijo<QLineEdit>(w, QStringLiteral("DNI"))->maxLength(), 20);
    // These object names are how other code and tests look the widgets up, so renaming one breaks
    // more than its label.
    for (const char *nombre : { "Lista", "Nombre", "DNI", "Observaciones", "OpcionesGenerales", "Picture3" })
        QVERIFY2(hijo<QWidget>(w, QString::fromLatin1(nombre)), nombre);
}

void TestEmpresas1::listInSpanishOrderFirstCompanyCurrent()
{
    // Engines order these differently; the list does not. A key of ten
    // digits shows whole.
    empresa(2147483601, QStringLiteral("Zeta SL"));
    empresa(2, QStringLiteral("ñame Foods"));
    empresa(3, QStringLiteral("Nandu Tech"));
    empresa(4, QStringLiteral("Álamo SL"));
    empresa(5, QStringLiteral("alfa SA"));
    Empresas1 &w = abrir(ProgramId::Quintara);
    QStringList orden;
    // valueAt reads by position without moving the current row, so the check below still sees the
    // row that connecting left current.
    for (int i = 0; i < w.Empresas().recordCount(); ++i)
        orden << w.Empresas().valueAt(i, w.Empresas().fieldIndex(u"nombre")).toString();
    // Accents and case do not separate words here: "Álamo" precedes "alfa" because 'a' comes
    // before 'f' in third place. The 'ñ' is a letter of its own after 'n', so "ñame" follows
    // "Nandu".
    QCOMPARE(
        orden,
        (QStringList { QStringLiteral("Álamo SL"), QStringLiteral("alfa SA"), QStringLiteral("Nandu Tech"),
                       QStringLiteral("ñame Foods"), QStringLiteral("Zeta SL") }));
    QCOMPARE(nombreActual(), QStringLiteral("Álamo SL"));
    QCOMPARE(hijo<QLineEdit>(w, QStringLiteral("Nombre"))->text(), QStringLiteral("Álamo SL"));
    QCOMPARE(m_mensajes->count(), 0);
    auto *lista = hijo<QTableView>(w, QStringLiteral("Lista"));
    QVERIFY(lista);
    // Asks for the drawn width of the key plus 8 pixels, so that the digits are not cut off by the
    // cell's margins.
    QVERIFY(lista->columnWidth(0) > lista->fontMetrics().horizontalAdvance(QStringLiteral("2147483601")) + 8);
}

void TestEmpresas1::search_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("encontrada");
    QTest::addColumn<bool>("aviso");
    // The search ignores case but not accents: "ál" finds "Álamo SL", while "AL" passes over it
    // and finds "alfa SA".
    QTest::newRow("accent kept, case folded") << QStringLiteral("ál") << QStringLiteral("Álamo SL") << false;
    QTest::newRow("upper case finds lower, not the accented")
        << QStringLiteral("AL") << QStringLiteral("alfa SA") << false;
    QTest::newRow("later row") << QStringLiteral("be") << QStringLiteral("Beta SL") << false;
    // When nothing matches, the expected company is the first of the list and a notice is due. The
    // quote and the percent sign must be compared as plain characters and not act as SQL.
    QTest::newRow("a quote is a character") << QStringLiteral("d'a") << QStringLiteral("Álamo SL") << true;
    QTest::newRow("a wildcard is a character") << QStringLiteral("%") << QStringLiteral("Álamo SL") << true;
}

void TestEmpresas1::search()
{
    QFETCH(QString, texto);
    QFETCH(QString, encontrada);
    QFETCH(bool, aviso);
    empresa(1, QStringLiteral("Beta SL"));
    empresa(2, QStringLiteral("alfa SA"));
    empresa(3, QStringLiteral("Álamo SL"));
    Empresas1 &w = abrir(ProgramId::Quintara);
    // Starts on the last row, so ending on the first one in the unmatched cases shows that the
    // search moved there.
    w.Empresas().moveLast();
    w.BuscarEmpresa_BuscarEmpresa(texto);
    QCOMPARE(nombreActual(), encontrada);
    const QStringList esperados = aviso
        ? QStringList { QStringLiteral("No se han encontrado empresas que comiencen por '%1'").arg(texto) }
        : QStringList();
    QCOMPARE(m_mensajes->texts(), esperados);
}

void TestEmpresas1::filterBar_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("lista");
    // The full list in display order: '%' sorts before '0', "o'brady" before "O'Brien" by the
    // letter after the 'r', and the names with 'ñ' after "Nandu".
    const QStringList todas { QStringLiteral("50% Rebajas SL"),   QStringLiteral("500 Reformas SL"),
                              QStringLiteral("Nandu Tech"),       QStringLiteral("ñame Foods"),
                              QStringLiteral("Ñandú Import"),     QStringLiteral("o'brady SL"),
                              QStringLiteral("O'Brien Asesores"), QStringLiteral("Obra Nueva SA") };
    // The filter takes the beginning of the name and ignores case, so "O'B" lists both spellings
    // and leaves out "Obra Nueva SA", which has no quote.
    QTest::newRow("quote") << QStringLiteral(
        "O'B") << QStringList { QStringLiteral("o'brady SL"), QStringLiteral("O'Brien Asesores") };
    // As a wildcard the percent sign would also let in "500 Reformas SL"; as a character it leaves
    // one name.
    QTest::newRow("percent is a character")
        << QStringLiteral("50%") << QStringList { QStringLiteral("50% Rebajas SL") };
    QTest::newRow("ñ is not n") << QStringLiteral(
        "ñ") << QStringList { QStringLiteral("ñame Foods"), QStringLiteral("Ñandú Import") };
    QTest::newRow("underscore matches nothing") << QStringLiteral("_") << QStringList();
    QTest::newRow("percent alone matches nothing") << QStringLiteral("%") << QStringList();
    // An emptied cell removes the filter instead of looking for companies without a name.
    QTest::newRow("empty cell lists all") << QString() << todas;
}

void TestEmpresas1::filterBar()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, lista);
    const QStringList nombres { QStringLiteral("O'Brien Asesores"), QStringLiteral("o'brady SL"),
                                QStringLiteral("Obra Nueva SA"),    QStringLiteral("50% Rebajas SL"),
                                QStringLiteral("500 Reformas SL"),  QStringLiteral("Ñandú Import"),
                                QStringLiteral("ñame Foods"),       QStringLiteral("Nandu Tech") };
    // The names are stored in a mixed order, so the lists seen below take their order from the
    // window.
    for (int i = 0; i < nombres.size(); ++i)
        empresa(100 + i, nombres[i]);
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *celda = hijo<QLineEdit>(w, QStringLiteral("filtro(nombre)"));
    QVERIFY(celda);
    celda->setFocus();
    // Something first, then the text, so that the empty cell is a change too.
    QTest::keyClicks(celda, QStringLiteral("x"));
    // Selecting the 'x' makes the next key replace it, so the filter sees the change from 'x' to
    // the tested text.
    celda->selectAll();
    if (texto.isEmpty())
        QTest::keyClick(celda, Qt::Key_Backspace);
    else
        teclear(celda, texto);
    // Not even a filter without matches may produce a message; the empty list is the answer.
    QCOMPARE(m_mensajes->texts(), QStringList());

    data::Recordset &rs = w.Empresas();
    QStringList vistas;
    for (int i = 0; i < rs.recordCount(); ++i)
        vistas << rs.valueAt(i, rs.fieldIndex(u"nombre")).toString();
    QCOMPARE(vistas, lista);
    // After filtering, the first visible company becomes current, or there is no current row when
    // nothing is left.
    QCOMPARE(nombreActual(), lista.isEmpty() ? QStringLiteral("<none>") : lista.first());
    // Typing goes on in the cell, the caret at its end.
    QCOMPARE(QApplication::focusWidget(), celda);
    // Filtering must neither rebuild the cell nor take its focus, or the next letter typed would
    // be lost or land in front of the others.
    QCOMPARE(celda->cursorPosition(), int(texto.size()));
}

// --- Show/hide ------------------------------------------------------------------------------

void TestEmpresas1::showHideEndsAtTheBoundsAndRefusesASecondRun()
{
    Empresas1 &w = abrir(ProgramId::Merovane);
    // The database is empty here, so opening left its notice in the recorder.
    m_mensajes->clear();
    // A command arriving while the animation runs does nothing.
    int vistosCorriendo = 0;
    // A zero timer fires once events are processed, which happens inside Vermodelos_Click while
    // the animation runs. If the two nested commands were obeyed, the window would not finish at
    // the lower bound.
    QTimer::singleShot(0, &w, [&] {
        if (w.animando()) {
            ++vistosCorriendo;
            w.Vermodelos_Click();
            w.OpcionesGenerales_FSCommand(QStringLiteral("VerModelos"), QString());
        }
    });
    w.Vermodelos_Click();
    // Proves that the lambda found the animation running; without it the test could pass with the
    // nested commands never sent.
    QCOMPARE(vistosCorriendo, 1);
    QCOMPARE(w.altoTwips(), Empresas1::AltoMinimoTwips);
    QCOMPARE(w.height(), common::twipsToWholePixels(4350));
    QVERIFY(!w.animando());
    QCOMPARE(hijo<QPushButton>(w, QStringLiteral("Vermodelos"))->text(),
             QStringLiteral("Ver Modelos y Análisis"));

    // The same word as above in another case must work too. The window now grows to the upper
    // bound of 10600 twips, which is more than the 10245 it opened with.
    w.OpcionesGenerales_FSCommand(QStringLiteral("vermodelos"), QString());
    QCOMPARE(w.altoTwips(), Empresas1::AltoMaximoTwips);
    QCOMPARE(w.height(), common::twipsToWholePixels(10600));
    QCOMPARE(hijo<QPushButton>(w, QStringLiteral("Vermodelos"))->text(),
             QStringLiteral("Ocultar Modelos y Análisis"));
    w.Vermodelos_Click();
    QCOMPARE(w.altoTwips(), Empresas1::AltoMinimoTwips);
}

// --- Notes flag -------------------------------------------------------------------------------

void TestEmpresas1::movingSetsNoNotesFlag()
{
    // Flags and notes disagree on purpose in the first row: there are notes, but the flag is 0.
    // Showing the row must not put that right.
    empresa(1, QStringLiteral("Alfa"), 0, QStringLiteral("notas sin marca"));
    empresa(2, QStringLiteral("Beta"), 0, QString());
    empresa(3, QStringLiteral("Gamma"), -1, QStringLiteral("otras"));
    Empresas1 &w = abrir(ProgramId::Quintara);
    data::Recordset &rs = w.Empresas();
    rs.moveNext();
    rs.moveNext();
    rs.moveFirst();
    w.BuscarEmpresa_BuscarEmpresa(QStringLiteral("gam"));
    QCOMPARE(nombreActual(), QStringLiteral("Gamma"));
    rs.moveFirst();
    // No edit may be left open by moving or searching, because a later move would write it.
    QCOMPARE(rs.editMode(), data::Recordset::EditMode::None);
    QCOMPARE(columna(1, QStringLiteral("observacion")).toInt(), 0);
    QCOMPARE(columna(2, QStringLiteral("observacion")).toInt(), 0);
    // Tested against zero and not against -1, so the check does not depend on how an engine stores
    // a true value.
    QVERIFY(columna(3, QStringLiteral("observacion")).toInt() != 0);
    QCOMPARE(m_mensajes->count(), 0);
}

void TestEmpresas1::notesSetAndClearTheFlag()
{
    empresa(1, QStringLiteral("Alfa"), 0, QString());
    empresa(2, QStringLiteral("Beta"), 0, QString());
    Empresas1 &w = abrir(ProgramId::Quintara);
    auto *notas = hijo<QPlainTextEdit>(w, QStringLiteral("Observaciones"));
    notas->setFocus();
    teclear(notas, QStringLiteral("Cliente desde 2019"));
    // Saving writes the typed notes and sets the flag in the same step; the test itself never
    // touches the flag.
    QVERIFY(w.guardarEmpresa());
    QCOMPARE(columna(1, QStringLiteral("observaciones")).toString(), QStringLiteral("Cliente desde 2019"));
    QVERIFY(columna(1, QStringLiteral("observacion")).toInt() != 0);

    // Emptied notes have to clear the flag again. The second company, which the move reaches, must
    // keep its own 0.
    notas->selectAll();
    QTest::keyClick(notas, Qt::Key_Delete);
    w.Empresas().moveNext(); // the move writes the pending edit
    QCOMPARE(columna(1, QStringLiteral("observacion")).toInt(), 0);
    QCOMPARE(columna(2, QStringLiteral("observacion")).toInt(), 0);
    QCOMPARE(m_mensajes->count(), 0);
}

// --- Keys, rights, failures ----------------------------------------------------------------------

void TestEmpresas1::escapeCloses()
{
    empresa(1, QStringLiteral("Alfa"));
    Empresas1 &w = abrir(ProgramId::Halvex);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Sent to an edit box and not to the window, so the key has to get from the focused field to
    // the window's handling.
    QTest::keyClick(hijo<QLineEdit>(w, QStringLiteral("Nombre")), Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(m_mensajes->count(), 0);
}

// The list over the main window, as the program shows them, with the keys
// the program installs: "Eliminar Empresa" answers Alt+E although the main
// window's "Empresas" under it has Alt+E too (Qt lets the keys of a tool
// window's owner work, and the two then pressed nothing).
void TestEmpresas1::altKeysOfTheListOverTheMainWindow()
{
    Empresas1 *lista = nullptr;
    QVERIFY(sobreLaPrincipal(ProgramId::Merovane, &lista));
    Empresas1 &w = *lista;
    // The main window shows its own Alt+E.
    const QList<QAbstractButton *> debajo = m_principal->findChildren<QAbstractButton *>();
    QVERIFY(std::any_of(debajo.cbegin(), debajo.cend(), [](const QAbstractButton *b) {
        return b->isVisible() && QKeySequence::mnemonic(b->text()) == QKeySequence(Qt::ALT | Qt::Key_E);
    }));
    m_mensajes->clear();
    // The answer waits in the recorder before the key is sent. No keeps the company, so the test
    // shows that the button was reached without deleting anything.
    m_mensajes->queueAnswer(common::vbNo);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(&w), Qt::Key_E,
                    Qt::AltModifier);
    // The deletion's question, answered No: the company stays.
    QTRY_COMPARE(m_mensajes->count(), 1);
    // Leaves out the first letter so that both "Eliminar" and "eliminar" match.
    QVERIFY2(m_mensajes->texts().first().contains(QStringLiteral("liminar")), qPrintable(m_mensajes->texts().first()));
    QCOMPARE(columna(1, QStringLiteral("nombre")).toString(), QStringLiteral("Alfa"));
    m_principal->hide();
}

void TestEmpresas1::newCompanyWithTheKeysAlone_data()
{
    emptyDatabaseSaysSoOnce_data(); // the three programs
}

// A new company with the keys alone, each sent where the focus is: Alt+A in
// the list over the main window, the name typed as the wizard opens, Tab,
// the tax id, Alt+A on the wizard's "Aceptar". The company is stored, listed
// and current.
void TestEmpresas1::newCompanyWithTheKeysAlone()
{
    QFETCH(ProgramId, programa);
    Empresas1 *lista = nullptr;
    QVERIFY(sobreLaPrincipal(programa, &lista));
    Empresas1 &w = *lista;
    m_mensajes->clear();
    // Types through whatever holds the focus and reports how far it got, so the checks that follow
    // can tell which step failed.
    const recorridotest::EmpresaTecleada r
        = recorridotest::empresaNuevaConTeclas(QStringLiteral("Beta Teclas SL"), QStringLiteral("B12345678"));
    QVERIFY2(r.tecleado, qPrintable(m_mensajes->texts().join(u'|')));
    // No modal window other than the list may remain, since one left open would swallow the keys
    // of later tests.
    QVERIFY2(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &w,
             qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY2(!r.cerradoAMano, "the wizard's Alt+A did not accept it");
    QTRY_COMPARE(nombreActual(), QStringLiteral("Beta Teclas SL"));
    // "Alfa", stored by sobreLaPrincipal, plus the new company.
    QCOMPARE(w.Empresas().recordCount(), 2);
    QVERIFY2(!r.primerCampo.isEmpty(), "the wizard opened with no field holding the keyboard");
    m_principal->hide();
}

void TestEmpresas1::writesRefusedAfterSignOut()
{
    empresa(1, QStringLiteral("Alfa"));
    Empresas1 &w = abrir(ProgramId::Quintara);
    // Signed out after opening, so the window has its rows loaded and the right is checked at the
    // moment of writing.
    m_sesion.conectado = false;
    const QString aviso = Empresas1::TextoSinUsuario.toString();

    // A Yes is ready in case the question is asked. The single message expected below shows that
    // the refusal comes before it.
    m_mensajes->queueAnswer(common::vbYes);
    w.Eliminar_Click();
    QCOMPARE(m_mensajes->texts(), QStringList { aviso });
    QCOMPARE(columna(1, QStringLiteral("nombre")).toString(), QStringLiteral("Alfa"));

    // An edit in a bound box is undone.
    m_mensajes->clear();
    auto *nombre = hijo<QLineEdit>(w, QStringLiteral("Nombre"));
    nombre->setFocus();
    // One letter is enough: the refusal comes as the edit begins, not when the row is saved, and
    // the box returns to the stored name.
    QTest::keyClicks(nombre, QStringLiteral("X"));
    QTRY_COMPARE(m_mensajes->texts(), QStringList { aviso });
    QCOMPARE(nombre->text(), QStringLiteral("Alfa"));
    QCOMPARE(w.Empresas().editMode(), data::Recordset::EditMode::None);

    m_mensajes->clear();
    w.añadir_Click();
    QCOMPARE(m_mensajes->texts(), QStringList { aviso });

    // Reading and searching stay.
    m_mensajes->clear();
    w.BuscarEmpresa_BuscarEmpresa(QStringLiteral("al"));
    QCOMPARE(nombreActual(), QStringLiteral("Alfa"));
    QCOMPARE(m_mensajes->count(), 0);
    QCOMPARE(columna(1, QStringLiteral("nombre")).toString(), QStringLiteral("Alfa"));
}

void TestEmpresas1::failedSaveIsReportedAndRowReread()
{
    if (m_base->engine() != Engine::SQLite)
        QSKIP("the refusing trigger is written for SQLite");
    empresa(1, QStringLiteral("Alfa"));
    empresa(2, QStringLiteral("Beta"));
    // Refuses updates and lets inserts through. It is installed after the companies are stored,
    // and cleanup removes it.
    QVERIFY(ejecutar(QStringLiteral("CREATE TRIGGER rechazo_empresas BEFORE UPDATE ON empresas "
                                    "BEGIN SELECT RAISE(ABORT, 'rechazado'); END")));
    Empresas1 &w = abrir(ProgramId::Merovane);
    w.Empresas().moveNext();
    auto *nombre = hijo<QLineEdit>(w, QStringLiteral("Nombre"));
    nombre->setFocus();
    nombre->selectAll();
    QTest::keyClicks(nombre, QStringLiteral("Beta Nueva"));
    QVERIFY(!w.guardarEmpresa());
    QCOMPARE(m_mensajes->count(), 1);
    // The prefix has 29 characters, so a length above 30 means that a reason from the database
    // follows it.
    QVERIFY2(m_mensajes->texts().first().startsWith(QStringLiteral("Error al guardar la empresa: "))
                 && m_mensajes->texts().first().size() > 30,
             qPrintable(m_mensajes->texts().first()));
    // The row as the database has it, still the current one.
    QCOMPARE(nombreActual(), QStringLiteral("Beta"));
    QCOMPARE(nombre->text(), QStringLiteral("Beta"));
    QCOMPARE(w.Empresas().editMode(), data::Recordset::EditMode::None);
}

void TestEmpresas1::deceivingNameIsRefused_data()
{
    QTest::addColumn<QString>("nombre");
    // U+202E makes the text after it display from right to left, so what is read differs from what
    // is stored. The other row carries a form feed.
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"Informe \u202Eexe.fdp");
    QTest::newRow("page break") << QStringLiteral("Beta\fNueva");
}

// A name pasted into the form that would show reversed or break the report
// is not saved: the reason is said and the row stays as it was.
void TestEmpresas1::deceivingNameIsRefused()
{
    QFETCH(QString, nombre);
    empresa(1, QStringLiteral("Alfa"));
    Empresas1 &w = abrir(ProgramId::Halvex);
    auto *caja = hijo<QLineEdit>(w, QStringLiteral("Nombre"));
    caja->setFocus();
    caja->selectAll();
    // Pasted through the clipboard, the way such characters reach a name without a key for them.
    QGuiApplication::clipboard()->setText(nombre);
    QTest::keyClick(caja, Qt::Key_V, Qt::ControlModifier);
    // The box takes the text unchanged, which places the refusal in guardarEmpresa and not in the
    // input field.
    QCOMPARE(caja->text(), nombre);
    QVERIFY(!w.guardarEmpresa());
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY2(m_mensajes->texts().first().contains(QStringLiteral("saltos de línea ni caracteres de control")),
             qPrintable(m_mensajes->texts().first()));
    QCOMPARE(columna(1, QStringLiteral("nombre")).toString(), QStringLiteral("Alfa"));
}

void TestEmpresas1::lostConnectionClosesAndTellsTheMainWindow()
{
    empresa(1, QStringLiteral("Alfa"));
    Empresas1 &w = abrir(ProgramId::Halvex);
    QVERIFY(w.isVisible());
    auto *panel = m_principal->findChild<QFrame *>(QStringLiteral("errorConexion"));
    QVERIFY(panel);
    // isHidden looks at the panel's own state, while isVisible would also depend on whether the
    // main window is shown.
    QVERIFY(panel->isHidden());
    // The signal is emitted by hand, so the reaction is tested without breaking the connection;
    // failedReadOfTheListAsLostConnection covers a real failure.
    Q_EMIT w.panelModelos()->conexionPerdida();
    QVERIFY(!w.isVisible());
    QVERIFY(!panel->isHidden());
}

void TestEmpresas1::failedReadOfTheListAsLostConnection()
{
    if (m_base->engine() != Engine::SQLite)
        QSKIP("the unreachable database is an SQLite file");
    empresa(1, QStringLiteral("Alfa"));
    Empresas1 &w = abrir(ProgramId::Quintara);
    auto *panel = m_principal->findChild<QFrame *>(QStringLiteral("errorConexion"));
    // The shared connection goes away and cannot be opened again.
    m_conexion->ConexionPersistenteCerrar();
    m_conexion->setAccess(true);
    m_conexion->Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    m_conexion->BaseDatos_NombreBaseDatos
        = m_carpetas->installDir() + QStringLiteral("/no/existe/programa.db");
    auto *celda = hijo<QLineEdit>(w, QStringLiteral("filtro(nombre)"));
    // In quintara the main window answers a lost connection with the
    // database-server window, modal over it: closed here once it shows.
    int servicios = 0;
    // The text change further down blocks in a modal window, so something has to act from inside
    // that window's event loop. The timer looks every 20 milliseconds and rejects the window once
    // it is visible.
    QTimer cierre;
    QObject::connect(&cierre, &QTimer::timeout, [&servicios] {
        if (data::Servicio *s = data::Servicio::abierta(); s && s->isVisible()) {
            ++servicios;
            s->reject();
        }
    });
    cierre.start(20);
    // Changing the filter makes the list read again, which is the read that fails.
    celda->insert(QStringLiteral("A"));
    cierre.stop();
    // One window for one failure: a second request to reconnect would raise the count to 2.
    QCOMPARE(servicios, 1);
    QVERIFY(!w.isVisible());
    QVERIFY(!panel->isHidden());
}

void TestEmpresas1::creationBehindAFilterLeavesTheNewCompanyCurrent()
{
    empresa(1, QStringLiteral("Alfa"));
    empresa(2, QStringLiteral("Zz Talleres"));
    Empresas1 &w = abrir(ProgramId::Merovane);
    auto *celda = hijo<QLineEdit>(w, QStringLiteral("filtro(nombre)"));
    celda->setFocus();
    // Leaves one of the two companies listed. The new name does not begin with "Zz", so with the
    // filter in place it could not become current.
    QTest::keyClicks(celda, QStringLiteral("Zz"));
    QCOMPARE(w.Empresas().recordCount(), 1);

    QString nombre = QStringLiteral("Beta Nueva SL");
    QString nif;
    int tipo = 2;
    int periodo = 5;
    QDate desde(2020, 6, 10);
    QDate hasta(2025, 6, 10);
    int actividad = 1;
    w.CrearEmpresa1_Aceptar(nombre, nif, tipo, periodo, desde, hasta, actividad);
    // The creation empties the filter cell itself; the three rows then are the two stored here and
    // the new one.
    QCOMPARE(celda->text(), QString());
    QCOMPARE(nombreActual(), QStringLiteral("Beta Nueva SL"));
    QCOMPARE(w.Empresas().recordCount(), 3);
    QVERIFY(m_mensajes->count() >= 1);
    QVERIFY2(m_mensajes->texts().first().contains(QStringLiteral("'Paso 2'")),
             qPrintable(m_mensajes->texts().join(u'|')));
}

void TestEmpresas1::failedCreationLeavesNoCompany()
{
    if (m_base->engine() != Engine::SQLite)
        QSKIP("the refusing trigger is written for SQLite");
    empresa(1, QStringLiteral("Alfa"));
    // Lets the company in and refuses its model, so the creation fails halfway, after the first of
    // its rows.
    QVERIFY(ejecutar(QStringLiteral("CREATE TRIGGER rechazo_anomodelo BEFORE INSERT ON anomodelo "
                                    "BEGIN SELECT RAISE(ABORT, 'modelo rechazado'); END")));
    Empresas1 &w = abrir(ProgramId::Halvex);
    QString nombre = QStringLiteral("Beta SL");
    QString nif = QStringLiteral("B2");
    int tipo = 2;
    int periodo = 5;
    QDate desde(2025, 12, 31);
    QDate hasta(2025, 1, 1);
    int actividad = 0;
    w.CrearEmpresa1_Aceptar(nombre, nif, tipo, periodo, desde, hasta, actividad);
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY2(m_mensajes->texts().first().startsWith(QStringLiteral("Error en CrearEmpresa: ")),
             qPrintable(m_mensajes->texts().first()));
    // Counted in the database and not in the window, to show that the new company's row was taken
    // back and not just left out of the list.
    QCOMPARE(
        datatest::primerValor(m_base->database(), QStringLiteral("SELECT COUNT(*) FROM empresas")).toInt(),
        1);
    QCOMPARE(w.Empresas().recordCount(), 1);
    QCOMPARE(nombreActual(), QStringLiteral("Alfa"));
}

void TestEmpresas1::deletionMovesToTheFirstAndSaysWhenNoneIsLeft()
{
    empresa(1, QStringLiteral("Alfa"));
    empresa(2, QStringLiteral("Beta"));
    Empresas1 &w = abrir(ProgramId::Merovane);
    // Deletes the last row, so that ending on "Alfa" requires a move to the first.
    w.Empresas().moveLast();
    m_mensajes->queueAnswer(common::vbYes);
    w.Eliminar_Click();
    QCOMPARE(
        m_mensajes->texts(),
        QStringList { QStringLiteral("¿Está seguro de desear eliminar la empresa 'Beta' y todos sus datos "
                                     "asociados? ") });
    QVERIFY(columna(2, QStringLiteral("nombre")).isNull());
    QCOMPARE(nombreActual(), QStringLiteral("Alfa"));

    m_mensajes->clear();
    m_mensajes->queueAnswer(common::vbYes);
    w.Eliminar_Click();
    // The question for the last company and then the notice that none is left, in that order.
    QCOMPARE(m_mensajes->count(), 2);
    QVERIFY(m_mensajes->texts().at(1).startsWith(QStringLiteral("No existen Empresas")));
    QVERIFY(!w.Empresas().hasCurrentRow());
    QCOMPARE(hijo<QLabel>(w, QStringLiteral("Info"))->text(), QStringLiteral(" Sin Modelos "));

    m_mensajes->clear();
    // No answer is queued: without a current company the command stops at the notice and does not
    // ask.
    w.Eliminar_Click();
    QCOMPARE(m_mensajes->texts(),
             QStringList { QStringLiteral("Debes seleccionar una empresa para eliminarla.") });
}

void TestEmpresas1::activityListWritesTheCompany()
{
    empresa(1, QStringLiteral("Alfa"));
    empresa(2, QStringLiteral("Beta"));
    Empresas1 &w = abrir(ProgramId::Quintara);
    auto *actividad = hijo<QComboBox>(w, QStringLiteral("TipoActividad"));
    QCOMPARE(actividad->currentIndex(), 0);
    // A choice in the list is written at once, without guardarEmpresa or a move to another row.
    actividad->setCurrentIndex(1);
    QCOMPARE(columna(1, QStringLiteral("tipoactividad")).toInt(), 1);
    // Moving shows the company's own type and writes nothing.
    w.Empresas().moveNext();
    QCOMPARE(actividad->currentIndex(), 0);
    w.Empresas().moveFirst();
    QCOMPARE(actividad->currentIndex(), 1);
    QCOMPARE(columna(2, QStringLiteral("tipoactividad")).toInt(), 0);

    m_sesion.conectado = false;
    actividad->setCurrentIndex(0);
    // The signed-out choice is refused and the stored type stays at 1, although the list was set
    // to 0.
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoSinUsuario.toString() });
    QCOMPARE(columna(1, QStringLiteral("tipoactividad")).toInt(), 1);
}

void TestEmpresas1::makerNeedsTheMainDatabaseObject()
{
    abrir(ProgramId::Merovane, false);
    std::unique_ptr<shell::VentanaEmpresas> hecha = workspace::crearVentanaEmpresas(*m_principal, nullptr);
    QVERIFY(hecha);
    // The main window is the parent, so Qt keeps the list above it and would delete it together
    // with its owner.
    QCOMPARE(hecha->ventana()->parentWidget(), m_principal.get());
    QCOMPARE(hecha->ventana()->windowTitle(), QStringLiteral("Listado de Empresas y Modelos"));
    // The made window is released before the main window loses its database object.
    hecha.reset();
    m_principal->setMiconexion(nullptr);
    // Without that object the maker returns null, so its caller has to check the result.
    QVERIFY(!workspace::crearVentanaEmpresas(*m_principal, nullptr));
}

void TestEmpresas1::pendingImportThatFailsSaysSoAndKeepsTheFlag_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QString>("bandera");
    // A notice is expected just where the program imports and the flag is 1; the other two rows
    // must open in silence.
    QTest::addColumn<bool>("aviso");
    QTest::newRow("quintara, flag 1, no interface file")
        << ProgramId::Quintara << QStringLiteral("1") << true;
    QTest::newRow("quintara, flag 0") << ProgramId::Quintara << QStringLiteral("0") << false;
    QTest::newRow("merovane does not import") << ProgramId::Merovane << QStringLiteral("1") << false;
}

void TestEmpresas1::pendingImportThatFailsSaysSoAndKeepsTheFlag()
{
    QFETCH(ProgramId, programa);
    QFETCH(QString, bandera);
    QFETCH(bool, aviso);
    empresa(1, QStringLiteral("Alfa"));
    // Opened without connecting, since the settings have to be stored before a window reads the
    // list. This gives the context and the main window to do it with.
    abrir(programa, false);
    common::CVariablesEntorno &ajustes = m_contexto->variablesEntorno();
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("path"), m_carpetas->installDir());
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"), bandera);
    // Replaces the window made by abrir with one that has not yet connected, so that its
    // ConectarDatos meets the pending flag.
    m_ventana = std::make_unique<Empresas1>(*m_principal, *m_contexto, *m_conexion, nullptr, nullptr);
    m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
    if (aviso) {
        QCOMPARE(m_mensajes->count(), 1);
        const QString texto = m_mensajes->texts().first();
        // The middle of the message is the reason and is left open; the beginning and the end are
        // fixed texts.
        QVERIFY2(texto.startsWith(QStringLiteral("No se han podido importar los datos pendientes: "))
                     && texto.endsWith(QStringLiteral(". No se ha importado ningún dato.")),
                 qPrintable(texto));
    } else {
        QCOMPARE(m_mensajes->count(), 0);
    }
    // A failed import leaves the flag at 1, and where there is no import nobody may change it
    // either.
    QCOMPARE(ajustes.LeerClave(QStringLiteral("config"), QStringLiteral("capturardatos")), bandera);
    // The list is loaded and usable even when the import before it failed.
    QCOMPARE(nombreActual(), QStringLiteral("Alfa"));
}

void TestEmpresas1::helpIconAsksTheBalloon()
{
    Empresas1 &w = abrir(ProgramId::Quintara);
    auto *icono = hijo<QLabel>(w, QStringLiteral("ayuda(0)"));
    QVERIFY(icono);
    QEvent entrada(QEvent::Enter);
    // Delivered directly to the icon, so the hover needs no mouse. The 0 in the icon's name must
    // turn up as the balloon's idayuda.
    QApplication::sendEvent(icono, &entrada);
    data::tooltip *globo = data::tooltip::instancia();
    QCOMPARE(globo->idayuda, 0);
    QCOMPARE(globo->Nombreformulario, QStringLiteral("Empresas1_?"));
    QVERIFY(!globo->NoAsociar);
}

void TestEmpresas1::optionWordsAndReportCommand()
{
    empresa(1, QStringLiteral("Alfa"));
    Empresas1 &w = abrir(ProgramId::Quintara);
    // A word the bar does not know is ignored without a message.
    w.OpcionesGenerales_FSCommand(QStringLiteral("otra"), QString());
    QCOMPARE(m_mensajes->count(), 0);
    // The new-company word, in any case (refused here: nobody signed in).
    m_sesion.conectado = false;
    // Upper case with an 'Ñ' checks that the comparison folds letters beyond ASCII. The refusal
    // message shows that the word reached the new-company command.
    w.OpcionesGenerales_FSCommand(QStringLiteral("AÑADIR"), QString());
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoSinUsuario.toString() });
    m_sesion.conectado = true;
    m_mensajes->clear();
    // The report command's checks: a company without models.
    w.GenerarAnalisisBoton_Click(1);
    QCOMPARE(m_mensajes->texts(),
             QStringList { Empresas1::TextoSinModelos.toString().arg(QStringLiteral("Alfa")) });

    // "Eliminar" answered No changes nothing.
    m_mensajes->clear();
    m_mensajes->queueAnswer(common::vbNo);
    // The same path as the Eliminar button, question included, so a No has to protect the company
    // here too.
    w.OpcionesGenerales_FSCommand(QStringLiteral("ELIMINAR"), QString());
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY(m_mensajes->texts().first().contains(QStringLiteral("'Alfa'")));
    QCOMPARE(columna(1, QStringLiteral("nombre")).toString(), QStringLiteral("Alfa"));
}

// --- The clean-up of orphan model rows ----------------------------------------------------

void TestEmpresas1::cleanUpFromTheOptionBar_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::newRow("quintara") << ProgramId::Quintara;
    QTest::newRow("merovane") << ProgramId::Merovane;
    QTest::newRow("halvex") << ProgramId::Halvex;
}

// The fifth word of the bar, after the four places that stay, opens the
// window modally over the workspace; its button cleans and says so. halvex's
// bar has no such word.
void TestEmpresas1::cleanUpFromTheOptionBar()
{
    QFETCH(ProgramId, programa);
    // init does not empty this table, and the count at the end would include rows left from
    // elsewhere.
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM estructuradecostesvariables")));
    empresa(1, QStringLiteral("Alfa"));
    // Model 11 belongs to the stored company. Model 99 names company 9, which does not exist, so
    // it is the orphan to be removed.
    QVERIFY(ejecutar(QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (11, 1), (99, 9)")));
    QVERIFY(ejecutar(QStringLiteral("INSERT INTO estructuradecostesvariables (idestructuradecostesvariables, "
                                    "idempresa, idano) VALUES (1, 1, 11), (2, 9, 99)")));
    Empresas1 &w = abrir(programa);
    const bool halvex = programa == ProgramId::Halvex;
    auto *boton = hijo<QPushButton>(w, QStringLiteral("opcion(analizar)"));
    QCOMPARE(boton != nullptr, !halvex);
    QVERIFY(!hijo<QWidget>(w, QStringLiteral("og(4)")));
    if (halvex) {
        // Sent by hand although the button is missing: the word itself must do nothing in this
        // program, and both models stay.
        w.OpcionesGenerales_FSCommand(QStringLiteral("analizar"), QString());
        QCOMPARE(m_mensajes->count(), 0);
        QCOMPARE(datatest::primerValor(m_base->database(), QStringLiteral("SELECT COUNT(*) FROM anomodelo"))
                     .toInt(),
                 2);
        return;
    }
    QCOMPARE(boton->text(), QStringLiteral("Anali&zar Modelos"));
    // Buttons start 300 twips from the left and follow every 2100, so index 4 lies at 300 + 4 *
    // 2100 = 8700. The next check holds index 3 at 6600, where it must stay.
    QCOMPARE(boton->geometry(), common::twipsRect(300 + 4 * 2100, 720, 1950, 450));
    QCOMPARE(hijo<QPushButton>(w, QStringLiteral("opcion(vermodelos)"))->geometry(),
             common::twipsRect(300 + 3 * 2100, 720, 1950, 450));
    auto *oculto = hijo<QPushButton>(w, QStringLiteral("Reindexar"));
    QVERIFY(oculto && !oculto->isVisible());
    QCOMPARE(oculto->text(), QStringLiteral("Analizar Modelos"));

    bool visto = false;
    QTimer espera;
    // The click on the bar does not return while the modal window is open, so the timer works from
    // inside its event loop: it waits for the window, checks its owner and presses its button.
    connect(&espera, &QTimer::timeout, this, [&] {
        auto *ventana = qobject_cast<data::LimpiarModelos *>(QApplication::activeModalWidget());
        if (!ventana)
            return;
        // Stopped before the button is pressed, so a further tick during the cleaning cannot press
        // it again.
        espera.stop();
        visto = ventana->parentWidget() == &w && ventana->isModal();
        QTest::mouseClick(ventana->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    espera.start(20);
    QTest::mouseClick(boton, Qt::LeftButton);
    QVERIFY(visto);
    // A single message, the success text. If the clean-up had not run, the recorder would be
    // empty.
    QCOMPARE(m_mensajes->texts(), QStringList { data::LimpiarModelos::TextoCorrecto.toString() });
    // Reads the first model left, which must be 11. The cost table is then checked by count: of
    // its two rows, the orphan's has to go.
    QCOMPARE(datatest::primerValor(m_base->database(), QStringLiteral("SELECT idano FROM anomodelo")).toInt(),
             11);
    QCOMPARE(datatest::primerValor(m_base->database(),
                                   QStringLiteral("SELECT COUNT(*) FROM estructuradecostesvariables"))
                 .toInt(),
             1);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestEmpresas1::cleanUpRefusedAfterSignOut()
{
    empresa(1, QStringLiteral("Alfa"));
    QVERIFY(ejecutar(QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (99, 9)")));
    Empresas1 &w = abrir(ProgramId::Quintara);
    m_sesion.conectado = false;
    // click() triggers a button that is not visible, so the hidden control follows the same path
    // as the bar and must check the session too.
    hijo<QPushButton>(w, QStringLiteral("Reindexar"))->click();
    QCOMPARE(
        m_mensajes->texts(),
        QStringList { QStringLiteral("No hay ningún usuario conectado: no se ha modificado ningún dato.") });
    // The refusal comes before the window is made, not from within it, and the orphan row is still
    // stored.
    QVERIFY(!w.findChild<data::LimpiarModelos *>());
    QCOMPARE(
        datatest::primerValor(m_base->database(), QStringLiteral("SELECT COUNT(*) FROM anomodelo")).toInt(),
        1);
}

VENNICK_TEST_WIDGETS_MAIN(TestEmpresas1)
#include "tst_empresas1.moc"
