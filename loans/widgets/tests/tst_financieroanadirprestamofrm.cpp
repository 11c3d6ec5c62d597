// The add/edit-loan panel on a SQLite program database: a stored loan shown
// in its boxes, edits recalculating the instalment, the save that hands the
// loan back and closes, the refusals that keep it open, Escape, and the
// merovane layout.
#include "common/currency.h"
#include "common/dayserial.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/teclasalt.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "installdata/tools/sqlscript.h"
#include "loans/cprestamos.h"
#include "loans/widgets/financieroanadirprestamofrm.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <memory>

using common::Currency;
using common::NumberBox;
using loans::CPrestamos;
using loans::FinancieroAnadirPrestamoFRM;

// Lets QVariant carry a ProgramId, which the "programa" column of the data-driven tests relies on
// in addColumn and QFETCH. The macro has to stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// A fixed ordinary user, signed in but no administrator. A test hands it to the context with
// setSession when the save has to get past the check for a connected user; without that call the
// context has no session.
class SesionPrueba final : public common::SessionInfo
{
public:
    bool isSignedIn() const override { return true; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return 77; }
    QString userName() const override { return QStringLiteral("ana"); }
};

} // namespace

// Every test starts from a Halvex context built by init(). Tests that need a stored loan then go
// through preparar(), guardarPrestamo() and abrirPanel(), in that order, because the loan needs
// the open connection and the panel needs the loan's key. The layout and colour tests skip the
// database and build a local panel. Results are checked from three sides: the panel's boxes and
// signals, the recorded messages, and the table row read back by a separate query.
class TestFinancieroAnadirPrestamoFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadShowsStoredLoan_data();
    void loadShowsStoredLoan();
    void editsRecalculateInstalment();
    void saveHandsBackLoanAndCloses();
    void saveRefusedKeepsWindowOpen_data();
    void saveRefusedKeepsWindowOpen();
    void closesWithoutSaving_data();
    void closesWithoutSaving();
    void escapeAsksOverTypedChanges_data();
    void escapeAsksOverTypedChanges();
    void programVariant_data();
    void programVariant();
    void everyButtonHasAnAltKeyOfItsOwn_data();
    void everyButtonHasAnAltKeyOfItsOwn();
    void boxColours();
    void slidesToRestingTop();

private:
    // Split from init() so that a test can start again under another program.
    void iniciar(common::ProgramId programa);
    bool preparar();
    // Stores a loan and opens the panel on its row.
    qint64 guardarPrestamo(double tipo);
    void abrirPanel(qint64 clave);
    QVariantList fila(qint64 clave);
    int filas();
    // Gives null when the name is unknown or belongs to another kind of widget, such as the
    // "Nombre" line edit; the callers use the result without a check.
    NumberBox *caja(const QString &nombre) const { return m_panel->findChild<NumberBox *>(nombre); }

    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<common::ProgramContext> m_contexto;
    // The context that was current before iniciar() replaced it; cleanup() puts it back.
    common::ProgramContext *m_previo = nullptr;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    // Empty in the tests that build a panel of their own on the stack.
    std::unique_ptr<FinancieroAnadirPrestamoFRM> m_panel;
    // The context is given this object's address, so it is a member and outlives the context,
    // which cleanup() destroys.
    SesionPrueba m_sesion;
};

// QtTest calls this before each test function and again before each data row, so no row sees what
// another one stored.
void TestFinancieroAnadirPrestamoFRM::init()
{
    iniciar(common::ProgramId::Halvex);
}

// The cleanup() first makes a second call within one test possible: init() has already set up
// Halvex when programVariant() asks for its own program. The context is filled by prepararPrograma
// before it becomes current, and panels have to be created after this call to see the chosen
// program.
void TestFinancieroAnadirPrestamoFRM::iniciar(common::ProgramId programa)
{
    cleanup();
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    m_contexto = std::make_unique<common::ProgramContext>(programa);
    datatest::prepararPrograma(*m_contexto, *m_carpetas);
    m_previo = common::ProgramContext::setCurrent(m_contexto.get());
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

// The order follows who uses whom: the panel goes before the connection its loan works on, and the
// connection before its database. The previous context is made current again before this one is
// destroyed, so the current pointer is not left dangling. With nothing set up, as on the first
// init(), the resets do nothing and the null context keeps m_previo from being applied.
void TestFinancieroAnadirPrestamoFRM::cleanup()
{
    m_panel.reset();
    m_conexion.reset();
    m_bd.reset();
    if (m_contexto)
        common::ProgramContext::setCurrent(m_previo);
    m_mensajes.reset();
    m_contexto.reset();
    m_carpetas.reset();
}

// Builds the database in stages: an empty SQLite file, the program's tables from the schema
// script, then the connection object loaded for it. The context receives the connection last, once
// everything before has worked. Any failed stage returns false, and the caller has to stop there.
bool TestFinancieroAnadirPrestamoFRM::preparar()
{
    QString why;
    m_bd = testsupport::TestDatabase::create(testsupport::Engine::SQLite, &why);
    if (!m_bd) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    // A QSqlDatabase is a handle, so this copy works on the same connection as m_bd.
    QSqlDatabase db = m_bd->database();
    if (!installdata::runSqlScript(db, datatest::esquemaPrograma(m_bd->engine()), &why)) {
        qWarning("schema: %s", qPrintable(why));
        return false;
    }
    m_conexion = std::make_unique<data::OConexionBasedatos>();
    m_conexion->Eventos = false;
    if (!datatest::cargarConexion(*m_conexion, *m_bd, *m_carpetas, QStringLiteral("prestamos.loconb")))
        return false;
    m_contexto->Miconexion = m_conexion.get();
    return true;
}

// Saves through the loan class itself, not by SQL, so the row has the form the program writes.
// Rates are given as fractions: 0.05 is 5 %, the spread 0.0075 is 0.75 % and the opening
// commission 0.01 is 1 %. Returns the new row's key, or 0 when the save failed; the tests treat 0
// as no loan.
qint64 TestFinancieroAnadirPrestamoFRM::guardarPrestamo(double tipo)
{
    CPrestamos p(CPrestamos::Entradas { m_conexion.get(), 0, QString(), *common::messages() });
    p.Nombre = QStringLiteral("Prestamo 1");
    p.Idano = 4242;
    p.Principal = Currency(100000.0);
    p.interesnominal = Currency(tipo);
    p.anosprestamo = 20.0f;
    p.Fraccionamiento = 12;
    p.InteresVariable = false;
    p.diferencial = Currency(0.0075);
    p.PorcentajeComisionApertura = Currency(0.01);
    p.INA = Currency(30000.0);
    p.FechaConcesion = common::toDaySerial(QDate(2024, 1, 15));
    if (!p.GuardarPrestamoenBaseDatos())
        return 0;
    return p.idprestamo;
}

// The QVERIFY macros here return from this helper and not from the test that called it, so each
// caller has to look at QTest::currentTestFailed() afterwards before it touches the panel.
void TestFinancieroAnadirPrestamoFRM::abrirPanel(qint64 clave)
{
    m_panel = std::make_unique<FinancieroAnadirPrestamoFRM>();
    // The same value guardarPrestamo() stored, set before the row is loaded.
    m_panel->Prestamos()->Idano = 4242;
    data::Recordset rs;
    QVERIFY2(rs.open(m_conexion->ConexionPersistente(),
                     QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idprestamo = ?"),
                     { clave }),
             qPrintable(rs.lastErrorText()));
    QVERIFY(m_panel->CargarPrestamoDesdeRST(rs));
    m_panel->setWindowTitle(QStringLiteral("Modificar el Préstamo"));
    m_panel->show();
    // The window has to be on the screen before a test can give focus to its boxes and send keys.
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

// Reads the row with its own query, so a test sees what is stored and not what the panel holds in
// memory. The positions are 0 principal, 1 nominal rate, 2 years, 3 spread, 4 opening commission
// and 5 name; the loop bound has to match the SELECT. A missing row or failed query gives an empty
// list, on which value(0) yields an invalid variant that reads as 0.0, so a comparison with
// 100000.0 fails without a crash.
QVariantList TestFinancieroAnadirPrestamoFRM::fila(qint64 clave)
{
    QSqlQuery q(m_bd->database());
    q.prepare(QStringLiteral("SELECT principal, interesnominal, anosprestamo, diferencial,"
                             " porcentajecomisionapertura, nombre FROM mobe_prestamoshipotecarios"
                             " WHERE idprestamo = ?"));
    q.addBindValue(clave);
    if (!q.exec() || !q.next())
        return {};
    QVariantList out;
    for (int c = 0; c < 6; ++c)
        out << q.value(c);
    return out;
}

// Returns -1 on failure, which cannot be taken for a real count, not even that of an empty table.
int TestFinancieroAnadirPrestamoFRM::filas()
{
    QSqlQuery q(m_bd->database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM mobe_prestamoshipotecarios")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// A macro and not a function, since its QVERIFY2 and return must leave the test itself and "clave"
// must be declared in the test's scope. It can therefore stand once in a scope. The loan it opens
// is 100000 at 5 % over 20 years in 12 instalments a year.
#define PREPARAR()                                                                                           \
    QVERIFY2(preparar(), "the SQLite program database could not be prepared");                               \
    const qint64 clave = guardarPrestamo(0.05);                                                              \
    QVERIFY2(clave != 0, qPrintable(m_mensajes->texts().join(u'\n')));                                       \
    abrirPanel(clave);                                                                                       \
    if (QTest::currentTestFailed())                                                                          \
        return;

// The first row is the usual conversion, 0.05 times 100 giving 5. The second pins the smallest
// step of four decimals: 0.0001 appears in the box unscaled, not as 0.01, and with two decimals
// its text reads "0,00 %".
void TestFinancieroAnadirPrestamoFRM::loadShowsStoredLoan_data()
{
    QTest::addColumn<double>("tipoGuardado");
    QTest::addColumn<double>("enCaja");
    QTest::addColumn<QString>("texto");
    QTest::newRow("5 % shows as 5") << 0.05 << 5.0 << QStringLiteral("5,00 %");
    QTest::newRow("stored 0.0001 shows as 0.0001") << 0.0001 << 0.0001 << QStringLiteral("0,00 %");
}

void TestFinancieroAnadirPrestamoFRM::loadShowsStoredLoan()
{
    QFETCH(double, tipoGuardado);
    QFETCH(double, enCaja);
    QFETCH(QString, texto);
    QVERIFY(preparar());
    const qint64 clave = guardarPrestamo(tipoGuardado);
    QVERIFY(clave != 0);
    abrirPanel(clave);
    if (QTest::currentTestFailed())
        return;

    // The value and the text are compared separately because the text is rounded: in the second
    // row "0,00 %" alone would not tell 0.0001 from zero. The -1 stands in for an empty box and so
    // makes the comparison fail.
    QCOMPARE(caja(QStringLiteral("interesnominal"))->valueOr(-1), enCaja);
    QCOMPARE(caja(QStringLiteral("interesnominal"))->text(), texto);
    QCOMPARE(caja(QStringLiteral("Principal"))->text(), QStringLiteral("100.000,00 €"));
    QCOMPARE(caja(QStringLiteral("anosprestamo"))->text(), QStringLiteral("20"));
    // Spread and commission were stored as 0.0075 and 0.01, and their boxes show percent, so they
    // read 0.75 and 1. INA below is an amount and is not scaled.
    QCOMPARE(caja(QStringLiteral("diferencial"))->valueOr(-1), 0.75);
    QCOMPARE(caja(QStringLiteral("comisionapertura"))->valueOr(-1), 1.0);
    QCOMPARE(caja(QStringLiteral("INA"))->valueOr(-1), 30000.0);
    QCOMPARE(m_panel->findChild<QLineEdit *>(QStringLiteral("Nombre"))->text(), QStringLiteral("Prestamo 1"));
    QCOMPARE(m_panel->findChild<QComboBox *>(QStringLiteral("Fraccionamiento"))->currentData().toInt(), 12);
    // Loading ends with the quick recalculation: the loan's own instalment.
    const double cuota = m_panel->Prestamos()->ImporteCuota();
    QCOMPARE(caja(QStringLiteral("ImporteCuota"))->valueOr(-1), cuota);
    // Displaying the rate as a percentage must leave the loan's own fraction unchanged. Comparing
    // raw values avoids any floating-point tolerance.
    QCOMPARE(m_panel->Prestamos()->interesnominal.raw(), Currency(tipoGuardado).raw());
}

void TestFinancieroAnadirPrestamoFRM::editsRecalculateInstalment()
{
    PREPARAR();
    NumberBox *cuota = caja(QStringLiteral("ImporteCuota"));
    // The stored loan's instalment: a monthly rate of 0.05 / 12 over 240 months on 100000 gives
    // 659.956, shown as 659,96.
    QCOMPARE(cuota->text(), QStringLiteral("659,96 €"));

    // Setting the values is enough to recalculate; no key or change of focus is needed.
    caja(QStringLiteral("Principal"))->setValue(150000.0);
    caja(QStringLiteral("interesnominal"))->setValue(3.456);
    const CPrestamos &p = *m_panel->Prestamos();
    QCOMPARE(p.Principal.toDouble(), 150000.0);
    // Four decimals of the fraction: 3.456 % is kept as 0.0346.
    QCOMPARE(p.interesnominal.raw(), Currency(0.0346).raw());
    // A second loan object serves purely as a calculator, so it gets no database. It is asked for
    // the rate already rounded, 0.0346, because with 0.03456 the expected instalment would differ
    // from the panel's.
    CPrestamos referencia(CPrestamos::Entradas { nullptr, 0, QString(), *common::messages() });
    referencia.Fraccionamiento = 12;
    const double esperada
        = referencia.ImporteCuota(Currency(150000.0), Currency(0.0346), Currency(20.0), qint16(12));
    // Compares the box's full value, not its two-decimal text, so the tolerance covers nothing but
    // floating-point noise.
    QVERIFY2(std::fabs(cuota->valueOr(-1) - esperada) < 1e-9,
             qPrintable(QStringLiteral("%1 against %2").arg(cuota->valueOr(-1)).arg(esperada)));
}

void TestFinancieroAnadirPrestamoFRM::saveHandsBackLoanAndCloses()
{
    PREPARAR();
    // Without a session the save is refused, as saveRefusedKeepsWindowOpen() checks.
    m_contexto->setSession(&m_sesion);
    caja(QStringLiteral("Principal"))->setValue(150000.0);
    caja(QStringLiteral("interesnominal"))->setValue(4.0);
    caja(QStringLiteral("comisionapertura"))->setValue(0.5);

    // The spies have to exist before the click, since they record just what is emitted after their
    // creation.
    QSignalSpy guardado(m_panel.get(), &FinancieroAnadirPrestamoFRM::GuardarPrestamo);
    QSignalSpy descargado(m_panel.get(), &FinancieroAnadirPrestamoFRM::Descargado);
    QTest::mouseClick(m_panel->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

    // Checked first, so that a refused save fails with the text of its message and not with a bare
    // signal count.
    QVERIFY2(m_mensajes->count() == 0, qPrintable(m_mensajes->texts().join(u'\n')));
    QCOMPARE(guardado.count(), 1);
    // The signal carries a pointer to the panel's own loan, not a copy, so a receiver may use it
    // as long as the panel lives.
    QCOMPARE(guardado.at(0).at(0).value<CPrestamos *>(), m_panel->Prestamos());
    QVERIFY(descargado.count() >= 1);
    QVERIFY(!m_panel->isVisible());

    // The same row, updated; percentages stored in percent.
    QCOMPARE(filas(), 1);
    // Together with the count of 1 above, this shows that saving a loaded loan updates its row and
    // does not insert a second one.
    QCOMPARE(m_panel->Prestamos()->idprestamo, clave);
    const QVariantList r = fila(clave);
    // Guards the at() calls below, which must not be used on the empty list fila() returns on
    // failure.
    QCOMPARE(r.size(), 6);
    QCOMPARE(r.at(0).toDouble(), 150000.0);
    // The box held 4 and the loan keeps 0.04, but the column holds 4 again.
    QCOMPARE(r.at(1).toDouble(), 4.0);
    QCOMPARE(r.at(2).toDouble(), 20.0);
    QCOMPARE(r.at(3).toDouble(), 0.75); // the hidden spread survives the edit
    QCOMPARE(r.at(4).toDouble(), 0.5);
    QCOMPARE(r.at(5).toString(), QStringLiteral("Prestamo 1"));
}

// Each row takes away one condition of the save and leaves the other in place, so the message
// tells which check refused. The second text ends in a colon because a variable cause follows it,
// hence the comparison by prefix in the test.
void TestFinancieroAnadirPrestamoFRM::saveRefusedKeepsWindowOpen_data()
{
    QTest::addColumn<bool>("conSesion");
    QTest::addColumn<bool>("conBaseDatos");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("nobody signed in") << false << true << QStringLiteral("No hay ningún usuario conectado");
    QTest::newRow("no database to save to") << true << false << QStringLiteral("Error en GuardarPrestamo: ");
}

void TestFinancieroAnadirPrestamoFRM::saveRefusedKeepsWindowOpen()
{
    QFETCH(bool, conSesion);
    QFETCH(bool, conBaseDatos);
    QFETCH(QString, mensaje);
    PREPARAR();
    if (conSesion)
        m_contexto->setSession(&m_sesion);
    // Takes the connection from the loan alone. m_conexion and the database stay open, so fila()
    // can still read the row at the end.
    if (!conBaseDatos)
        m_panel->Prestamos()->setBaseDatos(nullptr);
    caja(QStringLiteral("Principal"))->setValue(120000.0);

    QSignalSpy guardado(m_panel.get(), &FinancieroAnadirPrestamoFRM::GuardarPrestamo);
    QSignalSpy descargado(m_panel.get(), &FinancieroAnadirPrestamoFRM::Descargado);
    QTest::mouseClick(m_panel->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

    // A refused save must not announce anything: with no signal sent, the opener neither takes
    // over the loan nor treats the panel as closed.
    QCOMPARE(guardado.count(), 0);
    QCOMPARE(descargado.count(), 0);
    QVERIFY(m_panel->isVisible());
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY2(m_mensajes->last().text.startsWith(mensaje), qPrintable(m_mensajes->last().text));
    // The 120000 set above stays in the panel; the row keeps the original amount.
    QCOMPARE(fila(clave).value(0).toDouble(), 100000.0);
}

void TestFinancieroAnadirPrestamoFRM::closesWithoutSaving_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape released in a box") << true;
    QTest::newRow("title bar close") << false;
}

// Two ways out that discard a change: Escape asks first and needs a Yes, while closing by the
// title bar asks nothing. Both must announce the closing exactly once before and once after, and
// never report a save.
void TestFinancieroAnadirPrestamoFRM::closesWithoutSaving()
{
    QFETCH(bool, escape);
    PREPARAR();
    m_contexto->setSession(&m_sesion);
    NumberBox *principal = caja(QStringLiteral("Principal"));
    principal->setValue(120000.0);
    QSignalSpy antes(m_panel.get(), &FinancieroAnadirPrestamoFRM::AntesDescargar);
    QSignalSpy guardado(m_panel.get(), &FinancieroAnadirPrestamoFRM::GuardarPrestamo);
    QSignalSpy descargado(m_panel.get(), &FinancieroAnadirPrestamoFRM::Descargado);
    // The answer is queued before the key because the question is put and answered while
    // keyClick() is still running. keyClick() sends both the press and the release.
    if (escape) {
        // Over a change, once the user says so.
        m_mensajes->queueAnswer(common::MessageAnswer::Yes);
        principal->setFocus();
        QTest::keyClick(principal, Qt::Key_Escape);
        QCOMPARE(m_mensajes->count(), 1);
    } else {
        m_panel->close();
        QCOMPARE(m_mensajes->count(), 0);
    }
    QVERIFY(!m_panel->isVisible());
    QCOMPARE(antes.count(), 1);
    QCOMPARE(descargado.count(), 1);
    QCOMPARE(guardado.count(), 0);
    QCOMPARE(fila(clave).value(0).toDouble(), 100000.0);
}

// "tomado" means that Tab leaves the box before Escape, and "pregunta" that a question is
// expected. What counts is the value and not the typing: "100000" over 100.000,00 € is no change,
// whereas the unreadable "4x" is one although it gives no number.
void TestFinancieroAnadirPrestamoFRM::escapeAsksOverTypedChanges_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("tomado");
    QTest::addColumn<bool>("pregunta");
    QTest::newRow("nothing typed") << QStringLiteral("Principal") << QString() << false << false;
    QTest::newRow("the same amount typed back") << QStringLiteral("Principal") << QStringLiteral("100000")
                                                << false << false;
    QTest::newRow("an amount typed, not yet taken") << QStringLiteral("Principal") << QStringLiteral("120000")
                                                    << false << true;
    QTest::newRow("an amount taken with Tab") << QStringLiteral("anosprestamo") << QStringLiteral("25") << true
                                              << true;
    QTest::newRow("a text the box cannot read") << QStringLiteral("interesnominal") << QStringLiteral("4x")
                                                << false << true;
    QTest::newRow("the loan's name") << QStringLiteral("Nombre") << QStringLiteral(" bis") << true << true;
}

// Goes through the two answers in one run: No leaves everything as it was, then Yes closes without
// storing. Rows that expect no question end early, at the first Escape.
void TestFinancieroAnadirPrestamoFRM::escapeAsksOverTypedChanges()
{
    QFETCH(QString, caja);
    QFETCH(QString, tecleado);
    QFETCH(bool, tomado);
    QFETCH(bool, pregunta);
    PREPARAR();
    m_contexto->setSession(&m_sesion);
    QSignalSpy guardado(m_panel.get(), &FinancieroAnadirPrestamoFRM::GuardarPrestamo);
    m_panel->activateWindow();
    // The local "caja" hides the member function of that name. Searching for a QLineEdit finds the
    // number boxes as well as "Nombre", which is not one.
    auto *campo = m_panel->findChild<QLineEdit *>(caja);
    QVERIFY(campo);
    campo->setFocus();
    // Focus may arrive after some events have been processed, so the test waits for it; keys sent
    // earlier would not test the focused box.
    QTRY_COMPARE(QApplication::focusWidget(), campo);
    if (!tecleado.isEmpty()) {
        // A number box is typed over from the start, so "120000" replaces the old amount. In the
        // name box the cursor goes to the end, and " bis" makes "Prestamo 1 bis".
        if (qobject_cast<NumberBox *>(campo))
            campo->selectAll();
        else
            campo->end(false);
        QTest::keyClicks(campo, tecleado);
    }
    if (tomado)
        QTest::keyClick(campo, Qt::Key_Tab);
    // Fetched after the Tab, which moves the focus on: Escape has to go to the widget that now has
    // it, which need not be the edited box.
    QWidget *foco = QApplication::focusWidget();
    QVERIFY(foco && m_panel->isAncestorOf(foco));
    // Taken after the Tab as well, since leaving a box may reformat its text; this is the text
    // that must survive the No.
    const QString texto = campo->text();

    // No: the panel stays with what was typed, the cursor where it was.
    m_mensajes->queueAnswer(common::MessageAnswer::No);
    QTest::keyClick(foco, Qt::Key_Escape);
    if (!pregunta) {
        // The queued No stays unused here, because the panel closes without asking.
        QCOMPARE(m_mensajes->count(), 0);
        QVERIFY(!m_panel->isVisible());
        QCOMPARE(guardado.count(), 0);
        return;
    }
    QCOMPARE(m_mensajes->count(), 1);
    const auto r = m_mensajes->last();
    QCOMPARE(r.text, QStringLiteral("¿Desea cerrar el préstamo sin guardarlo?\n\nLo introducido se pierde al "
                                    "cerrar. Para guardarlo, pulse No y después Salir."));
    QCOMPARE(r.icon, common::MessageIcon::Question);
    QCOMPARE(r.buttons, common::MessageButtons::YesNo);
    // The second button of Yes/No is No, so accepting the default keeps the panel and what was
    // typed.
    QCOMPARE(r.defaultButton, common::MessageDefaultButton::Second);
    QVERIFY(m_panel->isVisible());
    QCOMPARE(QApplication::focusWidget(), foco);
    QCOMPARE(campo->text(), texto);
    // The release of the key that answered a box over the panel is not an
    // Escape of the panel's.
    QTest::keyRelease(foco, Qt::Key_Escape);
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY(m_panel->isVisible());

    // Sí: closed, nothing stored.
    m_mensajes->queueAnswer(common::MessageAnswer::Yes);
    QTest::keyClick(foco, Qt::Key_Escape);
    // The earlier No is not remembered: the second Escape asks again, which makes two messages in
    // all.
    QCOMPARE(m_mensajes->count(), 2);
    QVERIFY(!m_panel->isVisible());
    QCOMPARE(guardado.count(), 0);
    const QVariantList r0 = fila(clave);
    QCOMPARE(r0.value(0).toDouble(), 100000.0);
    QCOMPARE(r0.value(2).toDouble(), 20.0);
    QCOMPARE(r0.value(5).toString(), QStringLiteral("Prestamo 1"));
}

void TestFinancieroAnadirPrestamoFRM::programVariant_data()
{
    QTest::addColumn<common::ProgramId>("programa");
    QTest::addColumn<bool>("mostrado");
    QTest::newRow("halvex hides periodicity and commissions") << common::ProgramId::Halvex << false;
    QTest::newRow("merovane shows them") << common::ProgramId::Merovane << true;
}

void TestFinancieroAnadirPrestamoFRM::programVariant()
{
    QFETCH(common::ProgramId, programa);
    QFETCH(bool, mostrado);
    // Replaces the Halvex context of init() before the panel is built, as the panel's layout
    // depends on the current program.
    iniciar(programa);
    FinancieroAnadirPrestamoFRM panel;
    panel.show();
    // isVisibleTo() also accounts for a hidden frame between the widget and the panel, and does
    // not depend on whether the panel itself is on the screen yet. A name that finds no widget
    // counts as not shown.
    const auto visible = [&](const QString &nombre) {
        QWidget *w = panel.findChild<QWidget *>(nombre);
        return w && w->isVisibleTo(&panel);
    };
    QCOMPARE(visible(QStringLiteral("Label1(7)")), mostrado);
    QCOMPARE(visible(QStringLiteral("Fraccionamiento")), mostrado);
    QCOMPARE(visible(QStringLiteral("Frame3")), mostrado);
    QCOMPARE(visible(QStringLiteral("Label1(1)")), mostrado);
    QCOMPARE(visible(QStringLiteral("comisionapertura")), mostrado);
    // Disabled under both programs, so even where the periodicity is shown the user cannot change
    // it.
    QVERIFY(!panel.findChild<QComboBox *>(QStringLiteral("Fraccionamiento"))->isEnabled());
    // Never shown in either program.
    for (const QString &oculto :
         { QStringLiteral("CancelacionParcial"), QStringLiteral("CancelacionTotal"), QStringLiteral("INA"),
           QStringLiteral("FechaConcesion"), QStringLiteral("Frame2"), QStringLiteral("Aceptar"),
           QStringLiteral("desgravacion") })
        QVERIFY2(!visible(oculto), qPrintable(oculto));
    QVERIFY(visible(QStringLiteral("Principal")) && visible(QStringLiteral("ImporteCuota")));
    // "Salir" is not covered by the group boxes.
    auto *salir = panel.findChild<QPushButton *>(QStringLiteral("Command1"));
    // childAt() returns the topmost visible child at the point, so a group box lying over the
    // button would be returned in its place.
    QCOMPARE(panel.childAt(salir->geometry().center()), salir);
}

// QtTest finds test data by the "_data" name, so this forwards to the rows of programVariant().
// The "mostrado" column comes along unused.
void TestFinancieroAnadirPrestamoFRM::everyButtonHasAnAltKeyOfItsOwn_data()
{
    programVariant_data();
}

// What either program shows of the panel is reached by Alt keys of its own,
// "Salir" (it saves and closes) among them.
void TestFinancieroAnadirPrestamoFRM::everyButtonHasAnAltKeyOfItsOwn()
{
    QFETCH(common::ProgramId, programa);
    iniciar(programa);
    FinancieroAnadirPrestamoFRM panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // An empty list means that no key is missing or shared; otherwise the entries become the
    // failure text.
    const QStringList faltas = testsupport::faltasDeTeclas(panel);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
}

// Follows one box through its background colours while it keeps the focus: blue on entering,
// orange for zero, white for an amount and orange again when emptied. The value's colour thus
// replaces the blue at once, without leaving the box.
void TestFinancieroAnadirPrestamoFRM::boxColours()
{
    FinancieroAnadirPrestamoFRM panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *principal = panel.findChild<NumberBox *>(QStringLiteral("Principal"));
    // Reads the palette anew on each call, because the box gets another one as its state changes.
    const auto fondo = [&] {
        return principal->palette().color(QPalette::Active, QPalette::Base);
    };
    principal->setFocus();
    QTRY_VERIFY(principal->hasFocus());
    QCOMPARE(fondo(), QColor(0, 0, 255));
    principal->setValue(0.0);
    QCOMPARE(fondo(), QColor(255, 128, 0));
    principal->setValue(1000.0);
    QCOMPARE(fondo(), QColor(Qt::white));
    // An invalid variant empties the box, which is a different state from zero but gets the same
    // colour.
    principal->setValue(QVariant());
    QCOMPARE(fondo(), QColor(255, 128, 0));
}

void TestFinancieroAnadirPrestamoFRM::slidesToRestingTop()
{
    // Declared before the panel on purpose. animacionMostrar() makes it the panel's parent, and
    // the panel, destroyed first, then leaves its parent's child list; in the opposite order the
    // parent would delete an object on the stack.
    QWidget padre;
    padre.setGeometry(60, 40, 1100, 800);
    padre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&padre));
    FinancieroAnadirPrestamoFRM panel;
    // The position is measured right after this call with no waiting, so the call has to return
    // with the slide finished.
    panel.animacionMostrar(&padre);
    QVERIFY(panel.isVisible());
    // The slide ends centred over the opener, 250 twips above its middle
    // (within the frame the window had not yet got when it was placed).
    const QRect marco = panel.frameGeometry();
    const QPoint centro = padre.frameGeometry().center();
    QVERIFY2(std::abs(marco.center().x() - centro.x()) <= 3,
             qPrintable(QStringLiteral("%1 / %2").arg(marco.center().x()).arg(centro.x())));
    // A twip is 1/1440 inch, so 250 of them are about 16.7 pixels at 96 dpi. Subtracting moves the
    // target up, as y grows downwards.
    const int arriba = centro.y() - common::twipsToWholePixels(250);
    QVERIFY2(std::abs(marco.center().y() - arriba) <= 3,
             qPrintable(QStringLiteral("%1 / %2").arg(marco.center().y()).arg(arriba)));
    // topeReposo() is in twips and y() in pixels; the tolerance of 1 takes up the rounding between
    // them.
    QVERIFY2(std::abs(panel.y() - common::twipsToWholePixels(panel.topeReposo())) <= 1,
             qPrintable(QString::number(panel.y())));
    QCOMPARE(panel.parentWidget(), &padre);
    panel.close();
    QVERIFY(!panel.isVisible());
}

// The test class is declared in this source file and not in a header, so its moc output has to be
// included after it, as the next line does.
VENNICK_TEST_WIDGETS_MAIN(TestFinancieroAnadirPrestamoFRM)
#include "tst_financieroanadirprestamofrm.moc"
