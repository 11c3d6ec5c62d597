// The report-definition dialog on the engine under test: the groups and
// their marks (saved in place), the question when none is marked, the result
// per program (quintara's evolution models, halvex's and merovane's fixed
// values), the events in their order and the help marks.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "common/vberror.h"
#include "common/widgets/esperar.h"
#include "data/recordset.h"
#include "data/widgets/tooltip.h"
#include "statements/tests/support/statementsfixture.h"
#include "workspace/analisisinforme.h"
#include "workspace/tests/catalogofixture.h"
#include "workspace/widgets/definirinformefrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QAbstractItemView>
#include <QPushButton>
#include <QtTest>

using common::ProgramId;
using statementstest::ejecutar;
using workspace::DefinirInformeFRM;

// Drives DefinirInformeFRM against a test database and checks what it stores, emits and shows.
// Each case starts with ABRIR_MUNDO, which prepares the tables, the group catalogue, three seeded
// models and a program context. Most cases then add groups and build the dialog, and Inicializar
// loads it with a company and a model before the test clicks or types. Where events matter,
// escuchar is connected beforehand, so Sucesos holds the order of the signals and the values they
// carried. The database is then read directly to confirm what the dialog wrote in place.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// Key of the seeded company. It goes to Inicializar and comes back as the first field of the items
// in idmodelos, as in "12:501:3T 2007:1#".
constexpr qint64 kEmpresa = 12;
// Compared in full with the recorded message, so a change of one character in the dialog's
// question must be made here too.
const QString kSinGrupos = QStringLiteral(
    "Debe seleccionar por lo menos un Grupo de Análisis para poder generar un Informe, marque la "
    "columna 'Sel.' de la lista de Grupos de Análisis a Incluir o seleccione 'Incluir Todos' para "
    "realizar el informe más completo. ¿Desea incluir ahora todos los Grupos de Análisis en el "
    "Informe?");

// Table names handed to Mundo::preparar. The group rows are not among them: those go in through
// catalogotest, after crearCatalogo has run.
QStringList tablas()
{
    return {
        QStringLiteral("contadorclaves"),    QStringLiteral("analisis"),     QStringLiteral("anomodelo"),
        QStringLiteral("graficosevolucion"), QStringLiteral("contablebpgc"), QStringLiteral("mod201p4")
    };
}

// Quarterly 2007-plan models 501 (3T 2007) and 502 (4T 2007) with statements
// and the report's model 503 (2T 2008) without.
bool modelos(const QSqlDatabase &db)
{
    // The date bound to ano is the first day of the quarter in trimestre: quarter 3 of 2007 goes
    // with 1 July 2007, quarter 2 of 2008 with 1 April 2008.
    const QString modelo = QStringLiteral(
        "INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre) VALUES (?, ?, 2, ?, ?)");
    // The literal ano of 2020 differs from the models' dates on purpose of the check: the expected
    // labels read "3T 2007", so the period text has to come from anomodelo and not from this row.
    const QString datos = QStringLiteral("INSERT INTO contablebpgc (idcontablebpgc, idempresa, idano, ano, "
                                         "proyeccion, idexperimento) VALUES (?, ?, ?, 2020, 0, 1)");
    // The chain stops at the first statement that fails and returns false, which the QVERIFY in
    // ABRIR_MUNDO turns into a failed case.
    return ejecutar(db, modelo, { 501, kEmpresa, QDate(2007, 7, 1), 3 })
        && ejecutar(db, modelo, { 502, kEmpresa, QDate(2007, 10, 1), 4 })
        && ejecutar(db, modelo, { 503, kEmpresa, QDate(2008, 4, 1), 2 })
        && ejecutar(db, datos, { 1, kEmpresa, 501 }) && ejecutar(db, datos, { 2, kEmpresa, 502 });
}

} // namespace

// There are no fields and no init slot: the database world, context and dialog are locals of the
// running case, so no C++ object carries over from one data row to the next.
class TestDefinirInformeFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
    // Renaming one of the two without the other breaks the link, and QFETCH then finds no data.
    void aceptarDaElResultadoDelPrograma_data();
    void aceptarDaElResultadoDelPrograma();
    void sinGrupoMarcadoPregunta_data();
    void sinGrupoMarcadoPregunta();
    void marcasGuardadasEnSuSitio();
    void nombreDelGrupoEnSuEtiqueta_data();
    void nombreDelGrupoEnSuEtiqueta();
    void cerrarSoloDescarga();
    void errorAlAceptarVuelveAlDialogo_data();
    void errorAlAceptarVuelveAlDialogo();
    void marcasDeAyuda();
    void centradoSobreSuPropietario();
    void soloConElTeclado();
};

namespace {

// Copies of what the dialog's signals carried, kept so that they can be compared after the dialog
// has closed.
struct Sucesos
{
    // Signal names in order of arrival. Tests compare the complete list, so a missing, repeated or
    // misplaced event fails.
    QStringList orden;
    QList<workspace::GrupoInforme> grupos;
    QString idmodelos;
    // Starts at -1, as objetivo does, a value that no case expects, so a signal that did not
    // deliver its number cannot pass for a good result.
    qint32 periodos = -1;
    bool graficos = true;
    int objetivo = -1;
    QString valoradora;
};

// Must be called before the action under test, since signals emitted earlier leave no trace. The
// lambdas write into the caller's s by reference.
void escuchar(DefinirInformeFRM &d, Sucesos &s)
{
    // The recordset is turned into a list during the emission, so the test does not need the
    // recordset to be readable or unchanged later.
    QObject::connect(&d, &DefinirInformeFRM::GrupodeInformes, [&s](data::Recordset *g) {
        s.orden << QStringLiteral("GrupodeInformes");
        s.grupos = workspace::ListaAnalisis::gruposDe(*g);
    });
    // The signal passes its values as modifiable references. This listener copies them and assigns
    // nothing back, so the dialog's own result stays as it computed it.
    QObject::connect(&d, &DefinirInformeFRM::Aceptar,
                     [&s](QString &idmodelos, qint32 &n, bool &graficos, int &objetivo, QString &valoradora) {
                         s.orden << QStringLiteral("Aceptar");
                         s.idmodelos = idmodelos;
                         s.periodos = n;
                         s.graficos = graficos;
                         s.objetivo = objetivo;
                         s.valoradora = valoradora;
                     });
    QObject::connect(&d, &DefinirInformeFRM::Descargado, [&s] { s.orden << QStringLiteral("Descargado"); });
}

} // namespace

// A macro and not a function because m and contexto must live in the calling test, and because a
// failed QVERIFY returns from the function it stands in. It also declares t, so it fits once per
// scope. The last line has no semicolon: the place of use supplies it. The catalogue and the
// models go in after preparar, since they need its open database.
#define ABRIR_MUNDO(m, prog)                                                                                 \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    statementstest::Mundo m;                                                                                 \
    QVERIFY(m.preparar(std::move(t), QStringLiteral("definir.locon"), tablas()));                            \
    QVERIFY(catalogotest::crearCatalogo(m.db()));                                                            \
    QVERIFY(modelos(m.db()));                                                                                \
    common::ProgramContext contexto(prog);                                                                   \
    contexto.programa().LocalPath = QString()

// With the keys alone: the group list takes the focus, Space marks a group,
// Tab leaves the list, every button has an Alt key of its own, and Enter,
// wherever no button has the focus, generates the report.
void TestDefinirInformeFRM::soloConElTeclado()
{
    ABRIR_MUNDO(m, ProgramId::Halvex);
    // Both groups start unmarked, so the count of 1 after the Space key can come from nothing but
    // that key.
    QVERIFY(catalogotest::grupo(m.db(), 10, 1, 0, {}));
    QVERIFY(catalogotest::grupo(m.db(), 20, 2, 0, {}));
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion());
    Sucesos s;
    escuchar(d, s);
    d.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2008, 4, 1), 2, 503, 1, true, 2, QString(), QString());
    d.show();
    d.raise();
    // Asked again while it waits: on a loaded machine the window a previous
    // case closed may hand its activation back after this one asked.
    QTRY_VERIFY_WITH_TIMEOUT((d.activateWindow(), d.isActiveWindow()), 15000);
    // The list is found by its object name; a different name or widget type gives null, which the
    // next check reports before the pointer is used.
    auto *lista = d.findChild<QAbstractItemView *>(QStringLiteral("ListaFacturasPeriodicas"));
    QVERIFY(lista);
    lista->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(lista->hasFocus());
    QCOMPARE(d.ContarGruposSeleccionados(), 0);
    QTest::keyClick(lista, Qt::Key_Space);
    QCOMPARE(d.ContarGruposSeleccionados(), 1);
    QTest::keyClick(lista, Qt::Key_Tab);
    QVERIFY(!lista->hasFocus());
    // Losing the focus is not enough: it must land on another widget inside the dialog, or the
    // keyboard user would be stranded.
    QVERIFY(QApplication::focusWidget() && d.isAncestorOf(QApplication::focusWidget()));
    // Every button answers an Alt key of its own.
    QSet<int> teclas;
    // For a text such as "&Aceptar" the mnemonic is Alt+A. The empty case is checked first because
    // the sequence is then indexed, and toCombined gives one integer for key and modifier, which
    // the set uses to detect two buttons sharing a letter.
    for (const QPushButton *b : d.findChildren<QPushButton *>()) {
        const QKeySequence k = QKeySequence::mnemonic(b->text());
        QVERIFY2(!k.isEmpty(), qPrintable(b->text()));
        QVERIFY2(!teclas.contains(k[0].toCombined()), qPrintable(b->text()));
        teclas.insert(k[0].toCombined());
    }
    lista->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(lista->hasFocus());
    // Return goes to the list, not to a button, so it is the dialog's own handling of the key that
    // has to accept.
    QTest::keyClick(lista, Qt::Key_Return);
    QTRY_COMPARE(s.orden, (QStringList { "GrupodeInformes", "Aceptar", "Descargado" }));
    // Two groups arrive although one was marked: the event carries the whole list, with the mark
    // as a field of the group.
    QCOMPARE(s.grupos.size(), 2);
}

void TestDefinirInformeFRM::aceptarDaElResultadoDelPrograma_data()
{
    // Columns hold the expected output per program. In idmodelos an item ends in '#' and its
    // fields are split by ':': company, model, period label and a final 1. Three items go with 3
    // periods; the programs without evolution expect an empty string, 1 period and no graphs.
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QString>("idmodelos");
    QTest::addColumn<int>("periodos");
    QTest::addColumn<bool>("graficos");
    QTest::newRow("quintara") << ProgramId::Quintara
                              << QStringLiteral("12:501:3T 2007:1#12:502:4T 2007:1#12:503:2T 2008:1#") << 3
                              << true;
    QTest::newRow("halvex") << ProgramId::Halvex << QString() << 1 << false;
    QTest::newRow("merovane") << ProgramId::Merovane << QString() << 1 << false;
}

void TestDefinirInformeFRM::aceptarDaElResultadoDelPrograma()
{
    QFETCH(ProgramId, programa);
    QFETCH(QString, idmodelos);
    QFETCH(int, periodos);
    QFETCH(bool, graficos);
    ABRIR_MUNDO(m, programa);
    // One group is marked, -1, and one is not, 0. The mark keeps the question about empty
    // selections from appearing, for which this test queues no answer.
    QVERIFY(catalogotest::grupo(m.db(), 10, 1, -1, {}));
    QVERIFY(catalogotest::grupo(m.db(), 20, 2, 0, {}));
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion());
    Sucesos s;
    escuchar(d, s);
    d.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2008, 4, 1), 2, 503, 1, true, 2,
                  QStringLiteral("Valora SL"), QStringLiteral("Compra SL"));
    QCOMPARE(d.tieneEvolucion(), programa == ProgramId::Quintara);
    // The test leaves the box untouched, so its initial state after Inicializar is also the graphs
    // value that the Aceptar signal must carry.
    QCOMPARE(d.Check1()->isChecked(), graficos);
    if (d.tieneEvolucion()) {
        // The evolution periods name their company, not its key.
        const auto *lista = d.findChild<QAbstractItemView *>(QStringLiteral("Lista2"));
        QVERIFY(lista);
        QVERIFY(lista->model()->rowCount() > 0);
        QCOMPARE(lista->model()->index(0, 0).data().toString(), QStringLiteral("Acme"));
    }
    // Shown first so that the later check for a hidden dialog proves that accepting closed it.
    d.show();
    d.Aceptar_Click();
    QCOMPARE(s.orden, (QStringList { "GrupodeInformes", "Aceptar", "Descargado" }));
    QCOMPARE(s.grupos.size(), 2);
    QCOMPARE(s.idmodelos, idmodelos);
    QCOMPARE(s.periodos, periodos);
    QCOMPARE(s.graficos, graficos);
    // The objective and the valuing company pass through unchanged.
    QCOMPARE(s.objetivo, 2);
    QCOMPARE(s.valoradora, QStringLiteral("Valora SL"));
    // The result stays readable on the dialog after Descargado, for a caller that asks for it
    // instead of listening to the signal.
    QCOMPARE(d.resultado().idmodelos, idmodelos);
    QVERIFY(!d.isVisible());
    QCOMPARE(m.mensajes().texts(), QStringList());
    // quintara's evolution list holds the model itself after the rebuild.
    const qint64 filas
        = datatest::primerValor(m.db(), QStringLiteral("SELECT COUNT(*) FROM graficosevolucion"))
              .toLongLong();
    // Models 501, 502 and 503 make the three rows. For the other two programs the table must stay
    // empty, which shows that they do not build the list.
    QCOMPARE(filas, programa == ProgramId::Quintara ? 3 : 0);
}

void TestDefinirInformeFRM::sinGrupoMarcadoPregunta_data()
{
    QTest::addColumn<bool>("si");
    QTest::newRow("No: el diálogo sigue abierto") << false;
    QTest::newRow("Sí: todos marcados") << true;
}

void TestDefinirInformeFRM::sinGrupoMarcadoPregunta()
{
    QFETCH(bool, si);
    ABRIR_MUNDO(m, ProgramId::Quintara);
    // A QVariant with a type and no value binds as SQL NULL. Group 10 gets NULL and group 20 gets
    // 0, so both forms of "not marked" have to lead to the question.
    const QVariant nulo { QMetaType(QMetaType::Int) };
    QVERIFY(catalogotest::grupo(m.db(), 10, 1, nulo, {}));
    QVERIFY(catalogotest::grupo(m.db(), 20, 2, 0, {}));
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion());
    Sucesos s;
    escuchar(d, s);
    // A model without statements nor earlier models: itself alone.
    d.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2007, 1, 1), 0, 900, 1, true, 0, QString(),
                  QString());
    // With a single model to show, the graphs box starts unchecked, although this is the program
    // that has the evolution section.
    QVERIFY(!d.Check1()->isChecked());
    d.show();
    // Queued before the click because the question is asked and answered inside Aceptar_Click,
    // which does not return in between.
    m.mensajes().queueAnswer(si ? common::MessageAnswer::Yes : common::MessageAnswer::No);
    d.Aceptar_Click();
    QCOMPARE(m.mensajes().texts(), QStringList { kSinGrupos });
    QCOMPARE(m.mensajes().records().first().vbFlags(), common::vbYesNo + common::vbQuestion);
    // In SQL a NULL compared with <> 0 is not true, so the group with the NULL mark counts as
    // unmarked here as well.
    const qint64 marcados
        = datatest::primerValor(m.db(),
                                QStringLiteral("SELECT COUNT(*) FROM grupoanalisis WHERE seleccionado <> 0"))
              .toLongLong();
    // Answering No must leave things as they were: no event sent, the dialog open and no mark
    // written.
    if (!si) {
        QCOMPARE(s.orden, QStringList());
        QVERIFY(d.isVisible());
        QCOMPARE(marcados, 0);
        return;
    }
    QCOMPARE(s.orden, (QStringList { "GrupodeInformes", "Aceptar", "Descargado" }));
    QCOMPARE(marcados, 2);
    for (const auto &g : s.grupos)
        QCOMPARE(g.seleccionado.toInt(), -1);
    // The model alone, in three fields, one period.
    QCOMPARE(s.idmodelos, QStringLiteral("12:900:TI 2007#"));
    QCOMPARE(s.periodos, 1);
    QVERIFY(!s.graficos);
}

void TestDefinirInformeFRM::marcasGuardadasEnSuSitio()
{
    ABRIR_MUNDO(m, ProgramId::Merovane);
    QVERIFY(catalogotest::grupo(m.db(), 10, 1, 0, {}));
    QVERIFY(catalogotest::grupo(m.db(), 20, 2, -1, {}));
    {
        // The inner scope destroys this dialog before the second one opens, so the marks found
        // later come from the database and not from shared memory.
        DefinirInformeFRM d(contexto, m.conexion(), m.conexion());
        d.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2008, 4, 1), 2, 503, 1, true, 0, QString(),
                      QString());
        // Command2 marks the groups and Command4 clears them. One group was seeded as marked and
        // one not, so the counts of 2 and then 0 both require a change.
        d.Command2_Click();
        QCOMPARE(d.ContarGruposSeleccionados(), 2);
        d.Command4_Click();
        QCOMPARE(d.ContarGruposSeleccionados(), 0);
        // The label follows the highlighted group.
        QVERIFY(d.grupodeanalisis()->moveLast());
        QCOMPARE(d.LabelObservaciones()->text(), QStringLiteral("Explicación Grupo de Análisis 'Grupo 20'"));
        // Marks again after the clearing, so the second dialog must find 2, which is neither the
        // seeded count of 1 nor the cleared 0.
        d.Command2_Click();
    }
    // A new dialog finds the marks of the last one.
    DefinirInformeFRM otro(contexto, m.conexion(), m.conexion());
    otro.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2008, 4, 1), 2, 503, 1, true, 0, QString(),
                     QString());
    QCOMPARE(otro.ContarGruposSeleccionados(), 2);
}

void TestDefinirInformeFRM::nombreDelGrupoEnSuEtiqueta_data()
{
    // The expected flag says whether the caption has to be shortened. The name with tags checks
    // that markup is shown as typed.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("acortado");
    QTest::newRow("corto") << QStringLiteral("Anexos") << false;
    QTest::newRow("largo") << QStringLiteral("Plan Estratégico de los tres próximos ejercicios") << true;
    QTest::newRow("marcas") << QStringLiteral("<b>A</b>") << false;
}

// The caption over the explanation shows the highlighted group's name as
// typed, shortened when it does not fit, and always its closing quote.
void TestDefinirInformeFRM::nombreDelGrupoEnSuEtiqueta()
{
    QFETCH(QString, nombre);
    QFETCH(bool, acortado);
    ABRIR_MUNDO(m, ProgramId::Merovane);
    QVERIFY(catalogotest::grupo(m.db(), 10, 1, -1, {}));
    // The catalogue helper takes no name for the group, so the name under test is written over the
    // stored one before the dialog reads it.
    QVERIFY(datatest::ejecutar(
        m.db(), QStringLiteral("UPDATE grupoanalisis SET nombregrupo = ? WHERE idgrupoanalisis = ?"),
        { nombre, 10 }));
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion());
    d.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2008, 4, 1), 2, 503, 1, true, 0, QString(),
                  QString());
    QVERIFY(d.grupodeanalisis()->moveFirst());
    QLabel *etiqueta = d.LabelObservaciones();
    const QString entera = QStringLiteral("Explicación Grupo de Análisis '") + nombre + u'\'';
    // With Qt's automatic text format a name such as <b>A</b> would be drawn as a bold A, and the
    // tags the user typed would vanish.
    QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
    QCOMPARE(etiqueta->toolTip(), entera);
    QVERIFY(etiqueta->text().endsWith(u'\''));
    // Measured with the label's own font, so the shortening has to follow the real width and not a
    // fixed number of characters.
    QVERIFY(etiqueta->fontMetrics().horizontalAdvance(etiqueta->text()) <= etiqueta->width());
    QCOMPARE(etiqueta->text() != entera, acortado);
}

void TestDefinirInformeFRM::cerrarSoloDescarga()
{
    ABRIR_MUNDO(m, ProgramId::Quintara);
    QVERIFY(catalogotest::grupo(m.db(), 10, 1, -1, {}));
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion());
    Sucesos s;
    escuchar(d, s);
    d.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2008, 4, 1), 2, 503, 1, true, 0, QString(),
                  QString());
    d.show();
    d.close();
    // The second close must add no event: listeners can rely on one Descargado per closing, with
    // no Aceptar before it when the user backs out.
    d.close();
    QCOMPARE(s.orden, QStringList { "Descargado" });
}

void TestDefinirInformeFRM::errorAlAceptarVuelveAlDialogo_data()
{
    QTest::addColumn<ProgramId>("programa");
    // Expected messages after the failure. Accepting reports the error in one program and stays
    // silent in the other; in both the dialog must come back.
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("quintara: con mensaje")
        << ProgramId::Quintara << QStringList { QStringLiteral("Error Aceptar: lista rota") };
    QTest::newRow("halvex: sin mensaje") << ProgramId::Halvex << QStringList();
}

void TestDefinirInformeFRM::errorAlAceptarVuelveAlDialogo()
{
    QFETCH(ProgramId, programa);
    QFETCH(QStringList, mensajes);
    ABRIR_MUNDO(m, programa);
    QVERIFY(catalogotest::grupo(m.db(), 10, 1, -1, {}));
    // Declared before the dialog, so the child is destroyed first. In the other order the owner
    // would delete a child that lives on the stack.
    QWidget dueno;
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion(), &dueno);
    Sucesos s;
    escuchar(d, s);
    bool fallar = true;
    // Connected after escuchar, and Qt calls slots in connection order, so the recorder notes
    // GrupodeInformes before this one throws. The exception then leaves through the emission into
    // Aceptar_Click, which has to handle it.
    QObject::connect(&d, &DefinirInformeFRM::GrupodeInformes, [&fallar] {
        if (fallar)
            throw common::VbError(common::VbError::InvalidProcedureCall, QStringLiteral("lista rota"));
    });
    d.Inicializar(kEmpresa, QStringLiteral("Acme"), QDate(2008, 4, 1), 2, 503, 1, true, 0, QString(),
                  QString());
    d.show();
    d.Aceptar_Click();
    QCOMPARE(s.orden, QStringList { "GrupodeInformes" });
    QCOMPARE(m.mensajes().texts(), mensajes);
    // The dialog shows again and the please-wait window is gone.
    QVERIFY(d.isVisible());
    // The wait window may be gone or just hidden. The first half of the condition guards the
    // second, where findChild would otherwise give a null pointer.
    QVERIFY(dueno.findChildren<common::Esperar *>().isEmpty()
            || !dueno.findChild<common::Esperar *>()->isVisible());
    // A second try goes through once the fault is gone.
    fallar = false;
    // The earlier failed try left one entry; clearing it lets the next comparison show the
    // complete sequence of a successful accept.
    s.orden.clear();
    d.Aceptar_Click();
    QCOMPARE(s.orden, (QStringList { "GrupodeInformes", "Aceptar", "Descargado" }));
}

void TestDefinirInformeFRM::marcasDeAyuda()
{
    ABRIR_MUNDO(m, ProgramId::Quintara);
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion());
    QCOMPARE(d.ayuda().size(), 3);
    // The evolution section with its marks lies below the visible area.
    QVERIFY(d.ayuda().at(1)->mapTo(&d, QPoint(0, 0)).y() >= d.height());
    data::tooltip *globo = data::tooltip::instancia();
    QVERIFY(globo);
    QEvent entrar(QEvent::Enter);
    // Sent straight to the widget, so the hover is handled at once without moving the real
    // pointer. The mark at index 2 must then set both the Tag of the first mark and the balloon's
    // idayuda to 2.
    QApplication::sendEvent(d.ayuda().at(2), &entrar);
    QCOMPARE(d.ayuda().at(0)->property("Tag").toInt(), 2);
    QCOMPARE(globo->idayuda, 2);
    QCOMPARE(globo->Nombreformulario, QStringLiteral("DefinirInformeFRM_?"));
}

// Shown over the workspace that owns it, not where the window manager puts a
// new window; Escape closes it.
void TestDefinirInformeFRM::centradoSobreSuPropietario()
{
    ABRIR_MUNDO(m, ProgramId::Quintara);
    QWidget propietario;
    // An explicit place and size, so that a dialog put in a default position would miss the
    // owner's centre.
    propietario.setGeometry(60, 40, 700, 520);
    propietario.show();
    QVERIFY(QTest::qWaitForWindowExposed(&propietario));
    DefinirInformeFRM d(contexto, m.conexion(), m.conexion(), &propietario);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QPoint c = d.frameGeometry().center();
    const QPoint p = propietario.frameGeometry().center();
    // Horizontally the centres may differ by 2 pixels. Vertically the dialog may sit up to 30
    // pixels higher or 2 lower: with the owner's centre at y 300, values from 270 to 302 pass.
    QVERIFY2(qAbs(c.x() - p.x()) <= 2 && c.y() <= p.y() + 2 && c.y() >= p.y() - 30,
             qPrintable(QStringLiteral("dialog centre %1,%2, owner centre %3,%4")
                            .arg(c.x())
                            .arg(c.y())
                            .arg(p.x())
                            .arg(p.y())));
    // The whole frame, title bar included, has to fit in the area of the screen that is free for
    // windows.
    QVERIFY(d.screen()->availableGeometry().contains(d.frameGeometry()));
    // Escape is a shortcut of the dialog's window: it needs the window active.
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
}

VENNICK_TEST_WIDGETS_MAIN(TestDefinirInformeFRM)
#include "tst_definirinformefrm.moc"
