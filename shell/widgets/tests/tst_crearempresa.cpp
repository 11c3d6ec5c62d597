// The new-company wizard on a program database made from the installation's
// schema script: its defaults per program on a fixed day, the period types
// of the installation data, the name check, Escape, the coupled years of
// quintara and a period list that cannot be read.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/datebox.h"
#include "common/widgets/textbox.h"
#include "data/creacionbasedatos.h"
#include "data/oconexionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "installdata/tools/sqlscript.h"
#include "shell/nuevaempresa.h"
#include "shell/widgets/crearempresa.h"
#include "shell/widgets/tests/support/ventanasprueba.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <utility>

#include <memory>

using common::ProgramId;
using shell::CrearEmpresa;
using shelltest::hijo;
using testsupport::Engine;
namespace NuevaEmpresa = shell::NuevaEmpresa;

// Lets ProgramId be stored in the test data columns.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// Handed to the dialog as today, so the expected dates do not depend on the clock: the previous
// year is 2024 and six years back is 2019.
const QDate kHoy(2025, 3, 15);

// Runs the engine's form of the program database's schema script as the
// installation runs it: the build tool's splitter for the SQLite file, the
// creation run's for the servers.
bool crearEsquema(const testsupport::TestDatabase &t, QString *error)
{
    QSqlDatabase db = t.database();
    const QString texto = datatest::esquemaPrograma(t.engine());
    if (t.engine() == Engine::SQLite)
        return installdata::runSqlScript(db, texto, error);
    // SQLite has already returned, so whatever is not MariaDB here gets the PostgreSQL form.
    const bool mySQL = t.engine() == Engine::MariaDB;
    const QStringList instrucciones
        = data::CreacionBaseDatos::instrucciones(texto,
                                                 mySQL ? data::CreacionBaseDatos::FormaScript::MySQL
                                                       : data::CreacionBaseDatos::FormaScript::PostgreSQL);
    // Without this check a script that splits into nothing would run no statement and still count
    // as success.
    if (instrucciones.isEmpty()) {
        *error = QStringLiteral("script sin instrucciones");
        return false;
    }
    for (const QString &s : instrucciones) {
        QSqlQuery q(db);
        // Stops at the first statement that fails and hands back its text with the driver's error.
        // Nothing is undone here, so the schema may be left half made.
        if (!q.exec(s)) {
            *error = s + QStringLiteral(" -> ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

// What one Aceptar carried, and whether the dialog was hidden meanwhile.
struct Entrega
{
    // The order of the fields matters: escuchar() fills them by position, in the order of the
    // signal's arguments.
    QString nombre;
    QString nif;
    // -99 is none of the codes the combo boxes list (0 to 6 for periods, 0 and 1 for activities),
    // so a value that was never filled in stands out.
    int tipoModelo = -99;
    int periodo = -99;
    QDate desde;
    QDate hasta;
    int tipoActividad = -99;
    // Starts as true, the failing value, so the check that the dialog was hidden needs a real
    // reading.
    bool visibleDurante = true;
};

// Text for failure messages. An invalid date prints as nothing, so a missing start shows as
// "..2024-01-01".
QString describir(const Entrega &e)
{
    return QStringLiteral("'%1' '%2' tipo %3 periodo %4 %5..%6 actividad %7")
        .arg(e.nombre, e.nif)
        .arg(e.tipoModelo)
        .arg(e.periodo)
        .arg(e.desde.toString(Qt::ISODate), e.hasta.toString(Qt::ISODate))
        .arg(e.tipoActividad);
}

// Records every Aceptar of the dialog.
void escuchar(CrearEmpresa &w, QList<Entrega> *entregas)
{
    // The arguments are references, so their values are copied while the signal is being raised.
    // isVisible() is read at that same moment, which is how a test learns whether the dialog hid
    // before its handlers ran. The connection ends with the dialog.
    QObject::connect(
        &w, &CrearEmpresa::Aceptar, &w,
        [&w, entregas](QString &nombre, QString &nif, int &tipo, int &periodo, QDate &desde, QDate &hasta,
                       int &actividad) {
            entregas->append({ nombre, nif, tipo, periodo, desde, hasta, actividad, w.isVisible() });
        });
}

// Gives each entry as "text=code", for example "1º Trimestre=1", so one comparison covers the
// texts, the codes and their order.
QStringList textos(const QComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i) + u'=' + c->itemData(i).toString();
    return r;
}

// Types text into a box as the user does: focus, select all, type, leave.
void teclear(QWidget &ventana, QLineEdit *caja, const QString &texto)
{
    // The focus has to be in the box first, because leaving it at the end is what finishes the
    // edit.
    caja->setFocus(Qt::TabFocusReason);
    caja->selectAll();
    QTest::keyClicks(caja, texto);
    // Moving the focus to the button makes the box lose it, and that ends the edit. Focus events
    // need an active window, so the caller activates the window and waits for it before calling
    // this.
    hijo<QPushButton>(ventana, "Aceptar")->setFocus(Qt::TabFocusReason);
}

} // namespace

// One schema is made for the whole run and shared. A test that needs the dialog first calls
// usarPrograma(), then builds CrearEmpresa with a fixed day, because the dialog already reads the
// current program's period types while it is being constructed. Aceptar is observed through
// escuchar() and messages through m_mensajes; cleanup() takes the program apart again after every
// row.
class TestCrearEmpresa : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void defaultsPerProgram_data();
    void defaultsPerProgram();
    void acceptChecksTheName_data();
    void acceptChecksTheName();
    void acceptChecksTheDates_data();
    void acceptChecksTheDates();
    void nameAndTaxIdLimits_data();
    void nameAndTaxIdLimits();
    void escapeClosesWithoutEvent();
    void enterInAnyBoxAccepts_data();
    void enterInAnyBoxAccepts();
    void userChangedYearsStayFiveApart_data();
    void userChangedYearsStayFiveApart();
    void coupledDateRules_data();
    void coupledDateRules();
    void unreadablePeriodTypes();
    void focusColoursOfTheTextBoxes();
    void backgroundPictureFromTheInstallation();

private:
    // A program context for the program on the scratch folders, with the
    // database object on the test database as Miconexion.
    void usarPrograma(ProgramId programa);

    // The order of these members matters, since they are destroyed from the last to the first: the
    // connection keeps a pointer into the context's program, so it has to go before the context.
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<testsupport::TestDatabase> m_base;
    std::unique_ptr<common::ProgramContext> m_contexto;
    // The context's Miconexion is a plain pointer to this object; the ownership stays here.
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
};

// The database becomes m_base only once its schema is complete. When this function fails, QtTest
// runs none of the tests, so they may take m_base for granted.
void TestCrearEmpresa::initTestCase()
{
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    QVERIFY2(crearEsquema(*t, &error), qPrintable(error));
    m_base = std::move(t);
}

// Lets go in the reverse order of creation. Both may still be null when initTestCase() failed,
// which reset() accepts.
void TestCrearEmpresa::cleanupTestCase()
{
    m_base.reset();
    m_carpetas.reset();
}

// A new recorder for each row, so the message counts start from zero.
void TestCrearEmpresa::init()
{
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

// The connection goes first, because it points into the context. The current context is then
// cleared before the object is deleted, so that it does not point at a deleted one. A test that
// never called usarPrograma(), such as coupledDateRules(), has no context here.
void TestCrearEmpresa::cleanup()
{
    m_conexion.reset();
    if (m_contexto)
        common::ProgramContext::setCurrent(nullptr);
    m_contexto.reset();
    m_mensajes.reset();
}

// Must run before the dialog is built. A failing QVERIFY in here leaves only this helper, so the
// test goes on without a Miconexion.
void TestCrearEmpresa::usarPrograma(ProgramId programa)
{
    // An earlier connection would point into the context that the next line replaces.
    m_conexion.reset();
    m_contexto = std::make_unique<common::ProgramContext>(programa);
    datatest::prepararPrograma(*m_contexto, *m_carpetas);
    common::ProgramContext::setCurrent(m_contexto.get());
    m_conexion = std::make_unique<data::OConexionBasedatos>();
    m_conexion->setPrograma(&m_contexto->programa());
    QVERIFY(datatest::cargarConexion(*m_conexion, *m_base, *m_carpetas, QStringLiteral("empresa.locon")));
    m_contexto->Miconexion = m_conexion.get();
}

void TestCrearEmpresa::defaultsPerProgram_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QDate>("hoy");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QDate>("hasta");
    QTest::addColumn<bool>("fechasVisibles");
    QTest::addColumn<bool>("fondoBlanco");

    // 2025 - 6 gives 31/12/2019 and 2025 - 1 gives 01/01/2024, which puts the two years five
    // apart, the distance the dialog keeps when the user changes one of them.
    QTest::newRow("quintara on 15/03/2025: six years back to the previous year, years shown")
        << ProgramId::Quintara << kHoy << QDate(2019, 12, 31) << QDate(2024, 1, 1) << true << false;
    // Hidden boxes still count: the same two dates must be handed over.
    QTest::newRow("merovane on 15/03/2025: as quintara, years hidden")
        << ProgramId::Merovane << kHoy << QDate(2019, 12, 31) << QDate(2024, 1, 1) << false << false;
    // halvex's start is year N, the last closed year: its model opens on N-1.
    QTest::newRow("halvex on 15/03/2025: start at the end of the last closed year; white")
        << ProgramId::Halvex << kHoy << QDate(2024, 12, 31) << QDate(2024, 1, 1) << false << true;
    // One day into the new year is enough for 2025 to be the last closed year. Start and end share
    // that year, so the start, 31 December, falls after the end, 1 January.
    QTest::newRow("halvex on 02/01/2026: N is 2025")
        << ProgramId::Halvex << QDate(2026, 1, 2) << QDate(2025, 12, 31) << QDate(2025, 1, 1) << false << true;
    // On 31/12/2026 the year 2026 still runs, so N stays 2025, as on 02/01/2026.
    QTest::newRow("halvex on New Year's Eve: that year is not closed yet")
        << ProgramId::Halvex << QDate(2026, 12, 31) << QDate(2025, 12, 31) << QDate(2025, 1, 1) << false << true;
    // Only the year of the day counts for quintara: 2024 - 6 gives 2018 and 2024 - 1 gives 2023,
    // although 2024 has one day left.
    QTest::newRow("quintara on New Year's Eve counts from that year")
        << ProgramId::Quintara << QDate(2024, 12, 31) << QDate(2018, 12, 31) << QDate(2023, 1, 1) << true
        << false;
}

// Checks what the untouched dialog shows, then fills in name and tax id only and checks what
// Aceptar carries, so the dates, the period and the activity handed over are the defaults.
void TestCrearEmpresa::defaultsPerProgram()
{
    QFETCH(ProgramId, programa);
    QFETCH(QDate, hoy);
    QFETCH(QDate, desde);
    QFETCH(QDate, hasta);
    QFETCH(bool, fechasVisibles);
    QFETCH(bool, fondoBlanco);
    usarPrograma(programa);

    CrearEmpresa w(nullptr, nullptr, hoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    w.show();
    // No message so far also means that the period types could be read.
    QVERIFY2(m_mensajes->count() == 0, qPrintable(m_mensajes->texts().join(u'|')));

    QCOMPARE(w.windowTitle(), QStringLiteral("Asistente para la Creación de una Nueva Empresa"));
    QCOMPARE(hijo<common::DateBox>(w, "desde")->isVisible(), fechasVisibles);
    // The two boxes carry their labels.
    QCOMPARE(hijo<QLabel>(w, "LabelDesde")->isVisible(), fechasVisibles);
    QCOMPARE(hijo<QLabel>(w, "LabelHasta")->isVisible(), fechasVisibles);
    QCOMPARE(hijo<common::DateBox>(w, "hasta")->isVisible(), fechasVisibles);
    // White counts only when the colour and the fill flag are both set; for the other programs at
    // least one of them must be missing.
    QCOMPARE(w.palette().color(QPalette::Window) == QColor(Qt::white) && w.autoFillBackground(), fondoBlanco);
    for (const char *oculto : { "TipoModeloText", "Periodo", "TipoActividad" })
        QVERIFY2(!hijo<QWidget>(w, oculto)->isVisible(), oculto);
    QVERIFY(hijo<QWidget>(w, "Nombre")->isVisible());
    QVERIFY(hijo<QWidget>(w, "nif")->isVisible());
    // Asks the dialog for its own focus widget, which works without the window being active.
    QCOMPARE(w.focusWidget(), hijo<QWidget>(w, "Nombre"));

    // The installation's seven period types, by code, the whole year chosen.
    const auto *periodo = hijo<QComboBox>(w, "Periodo");
    const QStringList esperados { QStringLiteral("Trimestre Inicial=0"), QStringLiteral("1º Trimestre=1"),
                                  QStringLiteral("2º Trimestre=2"),      QStringLiteral("3º Trimestre=3"),
                                  QStringLiteral("4º Trimestre=4"),      QStringLiteral("Año Completo=5"),
                                  QStringLiteral("Entre Fechas=6") };
    QCOMPARE(textos(periodo), esperados);
    // The position equals the code because the list starts at code 0 without gaps: 5 is "Año
    // Completo".
    QCOMPARE(periodo->currentIndex(), 5);
    QCOMPARE(textos(hijo<QComboBox>(w, "TipoActividad")),
             (QStringList { QStringLiteral("Industrial=0"), QStringLiteral("Comercial o Servicios=1") }));
    QCOMPARE(hijo<common::TextBox>(w, "TipoModeloText")->text(), QStringLiteral("Modelo 201"));

    // What the defaults hand over.
    hijo<common::TextBox>(w, "Nombre")->setText(QStringLiteral("Talleres Ñúñez"));
    hijo<common::TextBox>(w, "nif")->setText(QStringLiteral("B12345678"));
    hijo<QPushButton>(w, "Aceptar")->click();
    // Must come before first(), which may not be called on an empty list.
    QCOMPARE(entregas.size(), 1);
    const Entrega e = entregas.first();
    const QString visto = describir(e);
    QVERIFY2(e.nombre == QStringLiteral("Talleres Ñúñez") && e.nif == QStringLiteral("B12345678"),
             qPrintable(visto));
    // The codes are handed over, not the texts: 5 for "Año Completo" and 0 for "Industrial".
    QVERIFY2(e.tipoModelo == 2 && e.periodo == 5 && e.tipoActividad == 0, qPrintable(visto));
    // Checked for the programs with hidden date boxes too.
    QVERIFY2(e.desde == desde && e.hasta == hasta,
             qPrintable(visto
                        + QStringLiteral(" expected %1..%2")
                              .arg(desde.toString(Qt::ISODate), hasta.toString(Qt::ISODate))));
}

void TestCrearEmpresa::acceptChecksTheName_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("nif");
    QTest::addColumn<bool>("acepta");

    QTest::newRow("empty name: message, nothing raised, stays open")
        << QString() << QStringLiteral("B1") << false;
    // The check is for an empty text, not for a blank one: three blanks go through and arrive as
    // three blanks.
    QTest::newRow("name of blanks is accepted untrimmed") << QStringLiteral("   ") << QString() << true;
    QTest::newRow("empty tax id goes out empty") << QStringLiteral("Acme") << QString() << true;
}

void TestCrearEmpresa::acceptChecksTheName()
{
    QFETCH(QString, nombre);
    QFETCH(QString, nif);
    QFETCH(bool, acepta);
    usarPrograma(ProgramId::Quintara);

    CrearEmpresa w(nullptr, nullptr, kHoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    w.show();
    hijo<common::TextBox>(w, "Nombre")->setText(nombre);
    hijo<common::TextBox>(w, "nif")->setText(nif);
    auto *aceptar = hijo<QPushButton>(w, "Aceptar");
    // Takes the focus away from the name, so that finding it there again after a refusal shows
    // that the dialog moved it back.
    aceptar->setFocus();
    aceptar->click();

    if (!acepta) {
        QCOMPARE(entregas.size(), 0);
        QCOMPARE(m_mensajes->count(), 1);
        QCOMPARE(m_mensajes->last().text, QStringLiteral("Debe introducir un nombre de Empresa."));
        QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Information);
        QVERIFY(w.isVisible());
        QCOMPARE(w.focusWidget(), hijo<QWidget>(w, "Nombre"));
        return;
    }
    QVERIFY2(m_mensajes->count() == 0, qPrintable(m_mensajes->texts().join(u'|')));
    QCOMPARE(entregas.size(), 1);
    QCOMPARE(entregas.first().nombre, nombre);
    QCOMPARE(entregas.first().nif, nif);
    // The dialog must hide before it raises Aceptar, so that what the handler does is not done
    // behind an open dialog.
    QVERIFY2(!entregas.first().visibleDurante, "the handler ran while the dialog showed");
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

// quintara's dates: an empty or impossible one is named and the dialog
// stays on its box; no company is made without its first year.
void TestCrearEmpresa::acceptChecksTheDates_data()
{
    // The column names the date box to change. An empty message stands for a row that must be
    // accepted.
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("empty start") << "desde" << QString()
                                 << "Debe introducir la fecha inicial del primer modelo de la empresa.";
    QTest::newRow("empty end") << "hasta" << QString()
                               << "Debe introducir la fecha final del primer modelo de la empresa.";
    // February has no 31st day, so the text has the form of a date but gives none. The message
    // must repeat it as it was typed.
    QTest::newRow("impossible start")
        << "desde" << "31/02/2019"
        << "La fecha inicial «31/02/2019» no existe en el calendario: escriba el día, el mes y el año de una "
           "fecha real, por ejemplo 01/01/2024.";
    QTest::newRow("typed start") << "desde" << "01/01/2019" << QString();
}

void TestCrearEmpresa::acceptChecksTheDates()
{
    QFETCH(QString, caja);
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    usarPrograma(ProgramId::Quintara);
    CrearEmpresa w(nullptr, nullptr, kHoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    w.show();
    hijo<common::TextBox>(w, "Nombre")->setText(QStringLiteral("Vivero Los Almendros, S.L."));
    auto *fecha = hijo<common::DateBox>(w, qPrintable(caja));
    fecha->setFocus(Qt::TabFocusReason);
    fecha->selectAll();
    // The box opens with a default date. In the rows with an empty text no key is typed
    // afterwards, so the old date has to be deleted explicitly.
    QTest::keyClick(fecha, Qt::Key_Delete);
    QTest::keyClicks(fecha, texto);
    // Leaves the box before the click, so the typed text is settled as the box's date when Aceptar
    // checks it.
    hijo<QPushButton>(w, "Aceptar")->setFocus(Qt::TabFocusReason);
    hijo<QPushButton>(w, "Aceptar")->click();
    if (mensaje.isEmpty()) {
        QCOMPARE(m_mensajes->texts(), QStringList());
        QCOMPARE(entregas.size(), 1);
        // Only the start was typed, so only the start is compared; the coupling of the end has its
        // own test.
        QCOMPARE(entregas.first().desde, QDate(2019, 1, 1));
        return;
    }
    // Exactly one message: clearing one box must not empty the other, which would be wrong as
    // well.
    QCOMPARE(m_mensajes->texts(), QStringList { mensaje });
    QCOMPARE(entregas.size(), 0);
    QVERIFY(w.isVisible());
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(fecha));
}

// The name is built to be exactly 150 characters long: 13 characters repeated 11 times make 143,
// and "Ñandú I" adds 7.
void TestCrearEmpresa::nameAndTaxIdLimits_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("nif");
    QTest::addColumn<QString>("nombreEntregado");
    QTest::addColumn<QString>("nifEntregado");
    // Characters, not bytes: accented letters count one each.
    const QString nombre150 = QStringLiteral("Ñandú Import ").repeated(11) + QStringLiteral("Ñandú I");
    // 20 characters but 22 bytes in UTF-8, because Ñ and Á take two each. A limit counted in bytes
    // would cut it.
    const QString nif20 = QStringLiteral("ES-B12345678-ÑÁ-0001");
    QTest::newRow("at the limits: kept whole") << nombre150 << nif20 << nombre150 << nif20;
    QTest::newRow("one over: the extra character is refused")
        << nombre150 + u'X' << nif20 + u'9' << nombre150 << nif20;
    // 300 and 40 characters, twice each limit.
    QTest::newRow("far over: cut at the limits")
        << nombre150 + nombre150 << nif20 + nif20 << nombre150 << nif20;
}

// The boxes take no more than the columns of empresas hold.
void TestCrearEmpresa::nameAndTaxIdLimits()
{
    QFETCH(QString, nombre);
    QFETCH(QString, nif);
    QFETCH(QString, nombreEntregado);
    QFETCH(QString, nifEntregado);
    // Checks the test data itself: a miscounted text in the rows would otherwise look like a fault
    // of the dialog.
    QCOMPARE(nombreEntregado.size(), 150);
    QCOMPARE(nifEntregado.size(), 20);
    usarPrograma(ProgramId::Quintara);

    CrearEmpresa w(nullptr, nullptr, kHoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    w.show();
    auto *cajaNombre = hijo<common::TextBox>(w, "Nombre");
    auto *cajaNif = hijo<common::TextBox>(w, "nif");
    QCOMPARE(cajaNombre->maxLength(), 150);
    QCOMPARE(cajaNif->maxLength(), 20);
    // Typed key by key (accented letters as the keyboard sends them).
    for (auto [caja, texto] : { std::pair { cajaNombre, nombre }, std::pair { cajaNif, nif } }) {
        caja->setFocus(Qt::TabFocusReason);
        // The first key then replaces whatever the box holds.
        caja->selectAll();
        for (QChar c : texto) {
            // The box takes the character from the event's text, so the key code can stay unknown.
            // With one event per character, those past the limit are refused one by one and the
            // earlier ones stay.
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(caja, &tecla);
        }
    }
    QCOMPARE(cajaNombre->text(), nombreEntregado);
    QCOMPARE(cajaNif->text(), nifEntregado);
    // Text set by the program is held to the same limits.
    cajaNombre->setText(nombre);
    // QLineEdit cuts a text set by setText() at its maximum length, so the result equals the typed
    // one.
    cajaNif->setText(nif);
    hijo<QPushButton>(w, "Aceptar")->click();
    QCOMPARE(entregas.size(), 1);
    QCOMPARE(entregas.first().nombre, nombreEntregado);
    QCOMPARE(entregas.first().nif, nifEntregado);
}

// The name is filled in, so accepting would have been possible: an empty list then means that
// Escape raised nothing, and not that the name check refused. The key goes to the name box, which
// has to let it through to the dialog.
void TestCrearEmpresa::escapeClosesWithoutEvent()
{
    usarPrograma(ProgramId::Halvex);
    CrearEmpresa w(nullptr, nullptr, kHoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    w.show();
    auto *nombre = hijo<common::TextBox>(w, "Nombre");
    nombre->setText(QStringLiteral("Acme"));
    QTest::keyClick(nombre, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(entregas.size(), 0);
}

// A date box appears only with quintara, the one program of the three that shows them.
void TestCrearEmpresa::enterInAnyBoxAccepts_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QString>("caja");
    QTest::newRow("quintara, tax id") << ProgramId::Quintara << QStringLiteral("nif");
    QTest::newRow("quintara, name") << ProgramId::Quintara << QStringLiteral("Nombre");
    QTest::newRow("quintara, end date") << ProgramId::Quintara << QStringLiteral("hasta");
    QTest::newRow("merovane, tax id") << ProgramId::Merovane << QStringLiteral("nif");
    QTest::newRow("halvex, name") << ProgramId::Halvex << QStringLiteral("Nombre");
}

// Enter in any box presses "Aceptar", the dialog's default button, with what
// was typed.
void TestCrearEmpresa::enterInAnyBoxAccepts()
{
    QFETCH(ProgramId, programa);
    QFETCH(QString, caja);
    usarPrograma(programa);
    CrearEmpresa w(nullptr, nullptr, kHoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    w.show();
    w.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the typing
    // below goes through it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Does not name the boxes: it relies on the name having the focus at the start and on Tab
    // leading to the tax id, so the test also holds the dialog to that order.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Talleres Bierzo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B24999888"));
    auto *destino = hijo<QWidget>(w, caja.toLatin1().constData());
    // The key is sent only once the row's box has the focus, whichever box was typed in last.
    destino->setFocus(Qt::TabFocusReason);
    QTest::keyClick(destino, Qt::Key_Return);
    QVERIFY2(m_mensajes->count() == 0, qPrintable(m_mensajes->texts().join(u'|')));
    QCOMPARE(entregas.size(), 1);
    QCOMPARE(entregas.first().nombre, QStringLiteral("Talleres Bierzo"));
    QCOMPARE(entregas.first().nif, QStringLiteral("B24999888"));
    QVERIFY(!w.isVisible());
}

// In each row one box is typed in and only the year of the other moves, five later for the end and
// five earlier for the start.
void TestCrearEmpresa::userChangedYearsStayFiveApart_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDate>("desde");
    QTest::addColumn<QDate>("hasta");

    // 2010 + 5 gives 2015; the default end, 01/01/2024, keeps its 1 January.
    QTest::newRow("start typed as 2010: end year 2015, its day kept")
        << QStringLiteral("desde") << QStringLiteral("15/06/2010") << QDate(2010, 6, 15) << QDate(2015, 1, 1);
    // 2030 - 5 gives 2025; the default start, 31/12/2019, keeps its 31 December.
    QTest::newRow("end typed as 2030: start year 2025, its day kept")
        << QStringLiteral("hasta") << QStringLiteral("01/01/2030") << QDate(2025, 12, 31)
        << QDate(2030, 1, 1);
}

void TestCrearEmpresa::userChangedYearsStayFiveApart()
{
    QFETCH(QString, caja);
    QFETCH(QString, texto);
    QFETCH(QDate, desde);
    QFETCH(QDate, hasta);
    usarPrograma(ProgramId::Quintara);

    CrearEmpresa w(nullptr, nullptr, kHoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The boxes are compared only after the typed one was left, not while it is half typed.
    teclear(w, w.findChild<common::DateBox *>(caja), texto);
    QCOMPARE(hijo<common::DateBox>(w, "desde")->date(), desde);
    QCOMPARE(hijo<common::DateBox>(w, "hasta")->date(), hasta);

    hijo<common::TextBox>(w, "Nombre")->setText(QStringLiteral("Acme"));
    hijo<QPushButton>(w, "Aceptar")->click();
    QCOMPARE(entregas.size(), 1);
    // The moved date must also be the one handed over, not just the one shown.
    QVERIFY2(entregas.first().desde == desde && entregas.first().hasta == hasta,
             qPrintable(describir(entregas.first())));
}

// cambiaDesde tells which box the user changed, cambiada its new date, otra the other box before
// and esperada the other box afterwards.
void TestCrearEmpresa::coupledDateRules_data()
{
    QTest::addColumn<bool>("cambiaDesde");
    QTest::addColumn<QDate>("cambiada");
    QTest::addColumn<QDate>("otra");
    QTest::addColumn<QDate>("esperada");

    // 2001 + 5 gives 2006; day and month, 8 July, stay those of the other box.
    QTest::newRow("start moves the end five years on")
        << true << QDate(2001, 3, 4) << QDate(2020, 7, 8) << QDate(2006, 7, 8);
    // 2001 - 5 gives 1996, again with 8 July kept.
    QTest::newRow("end moves the start five years back")
        << false << QDate(2001, 3, 4) << QDate(2020, 7, 8) << QDate(1996, 7, 8);
    // 2019 + 5 gives 2024, which has a 29 February.
    QTest::newRow("29 February kept in a leap year")
        << true << QDate(2019, 1, 1) << QDate(2020, 2, 29) << QDate(2024, 2, 29);
    // 2020 + 5 gives 2025, which has no 29 February, so keeping day and month would give an
    // invalid date.
    QTest::newRow("29 February into a common year falls back to the 28th")
        << true << QDate(2020, 1, 1) << QDate(2016, 2, 29) << QDate(2025, 2, 28);
    // There is no day and month to keep, so only the year comes from the rule: 2010 + 5.
    QTest::newRow("empty other box gets 1 January")
        << true << QDate(2010, 6, 15) << QDate() << QDate(2015, 1, 1);
    // Without a changed date there is no year to count from, so the other date comes back as it
    // was.
    QTest::newRow("emptied box leaves the other")
        << false << QDate() << QDate(2019, 12, 31) << QDate(2019, 12, 31);
}

// Calls the two rules directly, without dialog, program or database. Both take the changed date
// first and the one to move second; swapping them would still compile.
void TestCrearEmpresa::coupledDateRules()
{
    QFETCH(bool, cambiaDesde);
    QFETCH(QDate, cambiada);
    QFETCH(QDate, otra);
    QFETCH(QDate, esperada);
    const QDate got = cambiaDesde ? NuevaEmpresa::hastaAcoplado(cambiada, otra)
                                  : NuevaEmpresa::desdeAcoplado(cambiada, otra);
    QVERIFY2(got == esperada,
             qPrintable(QStringLiteral("%1 changed to %2, other %3: got %4")
                            .arg(cambiaDesde ? u"desde" : u"hasta")
                            .arg(cambiada.toString(Qt::ISODate), otra.toString(Qt::ISODate),
                                 got.toString(Qt::ISODate))));
}

void TestCrearEmpresa::unreadablePeriodTypes()
{
    usarPrograma(ProgramId::Merovane);
    // A desktop object on a file that does not exist: the read fails.
    data::OConexionBasedatos sinBase;
    sinBase.setPrograma(&m_contexto->programa());
    // Together with the next two lines this makes the object look for the file at the full path
    // given, which does not exist.
    sinBase.setAccess(true);
    sinBase.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    sinBase.BaseDatos_NombreBaseDatos = m_carpetas->dataRoot() + QStringLiteral("/no_existe.sqlite");
    // A plain pointer to a local object, so it must not stay there after this function.
    m_contexto->Miconexion = &sinBase;

    CrearEmpresa w(nullptr, nullptr, kHoy);
    QList<Entrega> entregas;
    escuchar(w, &entregas);
    // Put back before the first check: a failing check returns at once and would leave the context
    // pointing at the destroyed sinBase. The dialog has already done its reading in the
    // constructor.
    m_contexto->Miconexion = m_conexion.get();
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY2(m_mensajes->last().text.startsWith(QStringLiteral("Error en CargarMonedas: ")),
             qPrintable(m_mensajes->last().text));
    // The prefix alone is not enough; some description of the error must follow it.
    QVERIFY2(m_mensajes->last().text.size() > QStringLiteral("Error en CargarMonedas: ").size(),
             "no description after the prefix");
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Critical);
    QCOMPARE(hijo<QComboBox>(w, "Periodo")->count(), 0);

    // The rest of the load went on, and accepting hands over no period.
    w.show();
    // The end date still has its default, so the failed read did not stop the rest of the setup.
    QCOMPARE(hijo<common::DateBox>(w, "hasta")->date(), QDate(2024, 1, 1));
    hijo<common::TextBox>(w, "Nombre")->setText(QStringLiteral("Acme"));
    hijo<QPushButton>(w, "Aceptar")->click();
    QCOMPARE(entregas.size(), 1);
    // With an empty list there is no code to hand over, so SinPeriodo goes out instead, and the
    // company is still accepted.
    QCOMPARE(entregas.first().periodo, NuevaEmpresa::SinPeriodo);
    QCOMPARE(entregas.first().tipoModelo, 2);
}

// The focused box is white on blue and goes back to black on white when the focus leaves. Focus
// changes need an active window, hence the wait.
void TestCrearEmpresa::focusColoursOfTheTextBoxes()
{
    usarPrograma(ProgramId::Quintara);
    CrearEmpresa w(nullptr, nullptr, kHoy);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *nombre = hijo<common::TextBox>(w, "Nombre");
    auto *nif = hijo<common::TextBox>(w, "nif");
    nif->setText(QStringLiteral("B12345678"));

    // By mouse on purpose: QLineEdit selects its whole text by itself when Tab brings the focus,
    // but not on a mouse click, so the selection checked below has to come from the box's own
    // handling.
    nif->setFocus(Qt::MouseFocusReason);
    // Waits for the focus to arrive instead of expecting it at once.
    QTRY_VERIFY(nif->hasFocus());
    QCOMPARE(nif->palette().color(QPalette::Base), QColor(0, 0, 255));
    QCOMPARE(nif->palette().color(QPalette::Text), QColor(Qt::white));
    QCOMPARE(nif->selectedText(), QStringLiteral("B12345678"));

    // One move shows both sides: the box that was left loses its colours and the new one gets
    // them.
    nombre->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(nombre->hasFocus());
    QCOMPARE(nif->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(nif->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(nombre->palette().color(QPalette::Base), QColor(0, 0, 255));
}

void TestCrearEmpresa::backgroundPictureFromTheInstallation()
{
    usarPrograma(ProgramId::Quintara);
    {
        // Without a picture in the folder the dialog must still be built, with a null picture.
        // This part has to come before the file is written.
        CrearEmpresa sinFondo(nullptr, nullptr, kHoy);
        QVERIFY(sinFondo.fondo().isNull());
    }
    // A PNG under the installed name, folders in other case: read by content.
    const QString carpeta = m_carpetas->installDir() + QStringLiteral("/DatosLocales/Mask/AddEmp");
    QVERIFY(QDir().mkpath(carpeta));
    // An odd size, so that the comparison at the end can only mean this picture.
    QImage imagen(40, 30, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    // The format is given explicitly, because QImage cannot tell it from the suffix "xel".
    QVERIFY(imagen.save(carpeta + QStringLiteral("/front.xel"), "PNG"));
    CrearEmpresa w(nullptr, nullptr, kHoy);
    QCOMPARE(w.fondo().size(), QSize(40, 30));
    // The scratch installation is shared by the whole class, so the picture is removed and later
    // dialogs start without it.
    QDir(m_carpetas->installDir() + QStringLiteral("/DatosLocales")).removeRecursively();
}

VENNICK_TEST_WIDGETS_MAIN(TestCrearEmpresa)

#include "tst_crearempresa.moc"
