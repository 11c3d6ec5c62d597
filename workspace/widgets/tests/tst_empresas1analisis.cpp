// The analyses of the report on the companies workspace, on the engine under
// test (the catalogue's tables on the test database): the panel per program,
// the replacement by the dialog's groups with the count label, the removals,
// the note flag and the help on an analysis type.
#include "common/messagerecorder.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/ayudafrm.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/tablagenericasql.h"
#include "installdata/tools/sqlscript.h"
#include "workspace/analisisinforme.h"
#include "workspace/tests/catalogofixture.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/tests/empresas1fixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>

using common::ProgramId;
using workspace::Empresas1;

// Drives a real companies window through the handlers behind its buttons and lookups, then
// compares the list recordset, the stored rows, the count label and the recorded messages. One
// database serves the whole run; init() empties and refills its tables before each case, abrir()
// builds the window over them and cleanup() takes it down. A case adds any extra rows it needs,
// calls abrir() and works on the returned reference. Messages recorded while opening are dropped,
// so what a check sees comes from the case's own steps.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

class Conectado final : public common::SessionInfo
{
public:
    bool isSignedIn() const override { return true; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return 3; }
    QString userName() const override { return QStringLiteral("eva"); }
};

} // namespace

class TestEmpresas1Analisis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void panelSegunElPrograma_data();
    void panelSegunElPrograma();
    void cadaBotonConSuTecla_data();
    void cadaBotonConSuTecla();
    void gruposDelDialogoReemplazanLaLista();
    void quitarUnoYTodos();
    void notaMarcaLaFila();
    void ayudaDelTipoDeAnalisis_data();
    void ayudaDelTipoDeAnalisis();
    void cerrarConLaBusquedaAbierta();

private:
    // The reference points into m_piezas and is good only until m_piezas.cerrar() or the next
    // abrir().
    Empresas1 &abrir(ProgramId programa);
    QSqlDatabase db() const { return m_base->database(); }

    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<testsupport::TestDatabase> m_base;
    // Owns the window, context and connection of the current case; the three raw pointers below
    // only borrow from it and are set again by abrir().
    empresas1test::VentanaEnPrueba m_piezas;
    common::ProgramContext *m_contexto = nullptr;
    data::OConexionBasedatos *m_conexion = nullptr;
    Empresas1 *m_ventana = nullptr;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    Conectado m_sesion;
};

void TestEmpresas1Analisis::initTestCase()
{
    m_carpetas = std::make_unique<testsupport::ScratchFolders>();
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    QSqlDatabase base = t->database();
    QVERIFY2(installdata::runSqlScript(base, datatest::esquemaPrograma(t->engine()), &error),
             qPrintable(error));
    QVERIFY(catalogotest::crearCatalogo(base));
    // The member takes the database only once the schema and the catalogue tables are in place; a
    // failed check above returns early and leaves m_base empty.
    m_base = std::move(t);
}

void TestEmpresas1Analisis::cleanupTestCase()
{
    // Reverse order of creation, so the database goes before the folders.
    m_base.reset();
    m_carpetas.reset();
}

void TestEmpresas1Analisis::init()
{
    // A new recorder per case: message lists and beep counts start from nothing.
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    // Rows that refer to others go first: the report's list and the group links before groups and
    // analyses, and the companies last. The order therefore holds with foreign keys enforced too.
    for (const char *tabla : { "analisis_a_realizar", "grupoanalisis2analisis", "grupoanalisis", "analisis",
                               "ayuda", "empresas" })
        QVERIFY(datatest::ejecutar(db(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla)));
    // The only company, so it is the one the window works on; later checks expect its id 7 in the
    // stored rows and its name in the removal question.
    QVERIFY(datatest::ejecutar(db(),
                               QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, tipoactividad) "
                                              "VALUES (7, 'Acme', 'B1', 1)")));
    // The number after the name is the position within a group: 3 for x, 5 for y, 1 for z. The
    // last number is the help id; the help cases insert a text for 12 only, so x has help and y,
    // with 14, has none.
    QVERIFY(catalogotest::analisis(db(), 1, QStringLiteral("x"), 3, 1, 12));
    QVERIFY(catalogotest::analisis(db(), 2, QStringLiteral("y"), 5, 1, 14));
    QVERIFY(catalogotest::analisis(db(), 3, QStringLiteral("z"), 1));
}

void TestEmpresas1Analisis::cleanup()
{
    // The window closes while the current context and the recorder still exist, so whatever it
    // does on closing can use both. One case has already called cerrar() by now, so a second call
    // must do no harm.
    m_piezas.cerrar();
    common::ProgramContext::setCurrent(nullptr);
    m_mensajes.reset();
}

// The workspace of `programa` on the test database, which is its catalogue
// and help database too.
Empresas1 &TestEmpresas1Analisis::abrir(ProgramId programa)
{
    m_piezas = empresas1test::montarEmpresas1(programa, *m_base, *m_carpetas, &m_sesion,
                                              QStringLiteral("analisis.locon"));
    m_contexto = m_piezas.contexto.get();
    m_ventana = m_piezas.ventana.get();
    m_conexion = m_piezas.conexion.get();
    // Set before the data is connected, so the first reads already find both databases.
    m_contexto->baseDatosLocal = m_conexion;
    m_contexto->baseDatosAyuda = m_conexion;
    m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
    m_ventana->releerAnalisis();
    m_mensajes->clear();
    return *m_ventana;
}

void TestEmpresas1Analisis::panelSegunElPrograma_data()
{
    // A column of ProgramId needs the metatype declared at the top of the file, and QFETCH must
    // ask for exactly this type.
    QTest::addColumn<ProgramId>("programa");
    QTest::newRow("quintara") << ProgramId::Quintara;
    QTest::newRow("merovane") << ProgramId::Merovane;
    QTest::newRow("halvex") << ProgramId::Halvex;
}

void TestEmpresas1Analisis::cadaBotonConSuTecla_data()
{
    panelSegunElPrograma_data();
}

// The company list with its models and analyses: every button is reached by
// an Alt key, and no two share one (the second would only take the focus).
void TestEmpresas1Analisis::cadaBotonConSuTecla()
{
    QFETCH(ProgramId, programa);
    Empresas1 &w = abrir(programa);
    w.show();
    QMap<QKeySequence, QString> usadas;
    // QVERIFY2 returns from the lambda only: a clash is recorded as a failure, the first owner
    // stays in the map and the loops go on to the remaining buttons.
    const auto usar = [&](const QKeySequence &tecla, const QString &quien) {
        QVERIFY2(!usadas.contains(tecla),
                 qPrintable(quien + QStringLiteral(" repite la tecla de ") + usadas.value(tecla)));
        usadas.insert(tecla, quien);
    };
    // The hidden stand-ins the option bar and the models' menu reach are
    // never shown.
    const auto suplente = [&w](QWidget *b) {
        for (QWidget *p = b->parentWidget(); p && p != &w; p = p->parentWidget())
            if (p->objectName() == u"Frame2" || p->objectName() == u"BotonesModelos")
                return true;
        return false;
    };
    QStringList sinTecla;
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        if (b->text().isEmpty() || suplente(b))
            continue;
        // A text such as "&Quitar" gives Alt+Q; one without a marked letter gives an empty
        // sequence and lands in sinTecla, so that one failure names all such buttons.
        const QKeySequence tecla = QKeySequence::mnemonic(b->text());
        if (tecla.isEmpty())
            sinTecla << b->objectName() + u'=' + b->text();
        else
            usar(tecla, b->text());
    }
    QVERIFY2(sinTecla.isEmpty(), qPrintable(sinTecla.join(u'|')));
    // Shortcuts go into the same map as the buttons, so a shortcut that repeats a button's key
    // fails too.
    for (QShortcut *atajo : w.findChildren<QShortcut *>())
        usar(atajo->key(), atajo->parent()->objectName());
    QVERIFY(usadas.contains(QKeySequence(Qt::ALT | Qt::Key_A)));
    // The steps, halvex's pictures among them, answer Alt and their number.
    for (int paso = 1; paso <= 3; ++paso)
        QVERIFY2(usadas.contains(QKeySequence(Qt::ALT | (Qt::Key_0 + paso))), qPrintable(QString::number(paso)));
}

void TestEmpresas1Analisis::panelSegunElPrograma()
{
    QFETCH(ProgramId, programa);
    Empresas1 &w = abrir(programa);
    // A child of a hidden window is never visible, so without this the isVisible() check below
    // would prove nothing about the panel.
    w.show();
    QVERIFY(w.Analisisdata().isOpen());
    // Halvex has the list open but neither panel nor label: both accessors return null, and the
    // checks below would dereference them.
    if (programa == ProgramId::Halvex) {
        QVERIFY(!w.panelAnalisis());
        QVERIFY(!w.Label3());
        return;
    }
    QVERIFY(w.panelAnalisis());
    QVERIFY(!w.panelAnalisis()->isVisible());
    // Besides being hidden, the panel is parked wholly outside the window's area.
    QVERIFY(!w.rect().intersects(w.panelAnalisis()->geometry()));
    for (const char *boton : { "añadirAnalisis(1)", "añadirtodoslosAnalisis", "Command1", "Command4" })
        QVERIFY2(w.panelAnalisis()->findChild<QWidget *>(QString::fromUtf8(boton)), boton);
    // An empty list leaves the count label empty.
    QCOMPARE(w.Label3()->text(), QString());
    w.añadirtodoslosAnalisis_Click();
    QCOMPARE(w.Analisisdata().recordCount(), 3);
    QCOMPARE(w.Label3()->text(),
             QStringLiteral("Hay 3 análisis seleccionados para incluir en el informe de Vorenta-Report®"));
}

void TestEmpresas1Analisis::gruposDelDialogoReemplazanLaLista()
{
    // The second number is the group's position, and -1 marks the group as chosen. Group 30
    // carries a null mark and must add nothing.
    QVERIFY(catalogotest::grupo(db(), 10, 1, -1, { 1, 2 }));
    QVERIFY(catalogotest::grupo(db(), 20, 2, -1, { 2, 3 }));
    QVERIFY(catalogotest::grupo(db(), 30, 3, QVariant(QMetaType(QMetaType::Int)), { 3 }));
    Empresas1 &w = abrir(ProgramId::Quintara);
    data::Recordset grupos;
    QVERIFY(grupos.open(db(), QStringLiteral("SELECT * FROM grupoanalisis ORDER BY posicion")));
    w.DefinirInforme_GrupodeInformes(&grupos);
    QCOMPARE(m_mensajes->texts(), QStringList());
    QStringList leidas;
    data::Recordset &lista = w.Analisisdata();
    for (int fila = 0; fila < lista.recordCount(); ++fila)
        leidas << lista.valueAt(fila, lista.fieldIndex(u"nombre")).toString() + u'@'
                + lista.valueAt(fila, lista.fieldIndex(u"posicion")).toString();
    // Each position is the group's times 100 plus the analysis's own: x in group 10 gives 1*100+3
    // = 103, z in group 20 gives 2*100+1 = 201. y belongs to both groups and appears twice, at 105
    // and 205. Had group 30 counted, there would be a z@301.
    QCOMPARE(leidas, (QStringList { "x@103", "y@105", "z@201", "y@205" }));
    QCOMPARE(datatest::primerValor(db(), QStringLiteral("SELECT DISTINCT idempresa FROM analisis_a_realizar"))
                 .toLongLong(),
             7);
    QCOMPARE(w.Label3()->text(),
             QStringLiteral("Hay 4 análisis seleccionados para incluir en el informe de Vorenta-Report®"));
    // A failure says so and leaves the list.
    QVERIFY(datatest::ejecutar(db(), QStringLiteral("DROP TABLE grupoanalisis2analisis")));
    w.DefinirInforme_GrupodeInformes(&grupos);
    QCOMPARE(m_mensajes->texts().size(), 1);
    // Only the prefix is compared, since the rest of the text depends on the error.
    QVERIFY(
        m_mensajes->texts().first().startsWith(QStringLiteral("Error en DefinirInforme_GrupodeInformes: ")));
    QCOMPARE(w.Analisisdata().recordCount(), 4);
    // The next init() deletes from this table, so it has to exist again before the case ends.
    QVERIFY(datatest::ejecutar(db(),
                               QStringLiteral("CREATE TABLE grupoanalisis2analisis (idgrupoanalisis BIGINT "
                                              "NOT NULL, idanalisis BIGINT NOT NULL, PRIMARY KEY "
                                              "(idgrupoanalisis, idanalisis))")
                                   + data::SqlDialect::forDatabase(db()).tableOptions()));
}

void TestEmpresas1Analisis::quitarUnoYTodos()
{
    Empresas1 &w = abrir(ProgramId::Merovane);
    w.añadirtodoslosAnalisis_Click();
    data::Recordset &lista = w.Analisisdata();
    // Without a current row: the warning only.
    lista.moveLast();
    // One step past the last row leaves no current row while the list still holds its three.
    lista.moveNext();
    w.Command1_Click();
    QCOMPARE(
        m_mensajes->texts(),
        QStringList { QStringLiteral("Debes seleccionar un análisis de la lista para poder eliminarlo.") });
    QVERIFY(lista.moveFirst());
    // Read before the removal, because the question must quote a row that is gone afterwards.
    const QString primero = lista.value(u"nombre").toString();
    // The answer is queued before the click: the handler asks and acts on the reply within the
    // same call.
    m_mensajes->queueAnswer(common::MessageAnswer::Yes);
    w.Command1_Click();
    QCOMPARE(m_mensajes->texts().last(),
             QStringLiteral("¿Estás seguro de desear eliminar el análisis '") + primero
                 + QStringLiteral("'?"));
    QCOMPARE(lista.recordCount(), 2);
    // "Quitar Todos" answered No keeps the list; Yes empties it.
    m_mensajes->queueAnswer(common::MessageAnswer::No);
    w.Command4_Click();
    QCOMPARE(lista.recordCount(), 2);
    QVERIFY(m_mensajes->texts().last().contains(QStringLiteral("para la empresa 'Acme'")));
    m_mensajes->queueAnswer(common::MessageAnswer::Yes);
    w.Command4_Click();
    QCOMPARE(lista.recordCount(), 0);
    QCOMPARE(w.Label3()->text(), QString());
}

void TestEmpresas1Analisis::notaMarcaLaFila()
{
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.añadirtodoslosAnalisis_Click();
    data::Recordset &lista = w.Analisisdata();
    QVERIFY(lista.moveFirst());
    const qint64 id = lista.value(u"id").toLongLong();
    w.ObservacionesAnalisis()->setPlainText(QStringLiteral("Mirar el fondo de maniobra"));
    // Reads the table with a query of its own, so the checks see what was stored and not what the
    // list's recordset holds in memory.
    const auto fila = [this](qint64 clave) {
        return datatest::unaFila(db(), QStringLiteral("SELECT * FROM analisis_a_realizar WHERE id = ?"),
                                 { clave });
    };
    // Setting the text is enough to store it, with no save step; the flag is -1 with a note and 0
    // without.
    QCOMPARE(fila(id).value(QStringLiteral("observacion")).toInt(), -1);
    // Moving to a row without a note neither clears the first flag nor
    // marks the second row.
    QVERIFY(lista.moveNext());
    const qint64 otro = lista.value(u"id").toLongLong();
    QCOMPARE(w.ObservacionesAnalisis()->toPlainText(), QString());
    QCOMPARE(fila(id).value(QStringLiteral("observacion")).toInt(), -1);
    QCOMPARE(fila(otro).value(QStringLiteral("observacion")).toInt(), 0);
    QVERIFY(lista.movePrevious());
    // Coming back reloads the note from its row, which shows the move did not lose it.
    QCOMPARE(w.ObservacionesAnalisis()->toPlainText(), QStringLiteral("Mirar el fondo de maniobra"));
    w.ObservacionesAnalisis()->clear();
    QCOMPARE(fila(id).value(QStringLiteral("observacion")).toInt(), 0);
    // toString() gives an empty string for a null as well, so either form of "no note" passes.
    QCOMPARE(fila(id).value(QStringLiteral("observaciones")).toString(), QString());
}

void TestEmpresas1Analisis::ayudaDelTipoDeAnalisis_data()
{
    // The case is the name of the analysis to stand on, except that an empty one means no current
    // row and "fallo" means no help database.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<bool>("ventana");
    QTest::addColumn<int>("pitidos");
    QTest::newRow("con ayuda") << QStringLiteral("x") << QStringList() << true << 0;
    QTest::newRow("sin ayuda") << QStringLiteral("y")
                               << QStringList { QStringLiteral("No existe ayuda disponible para 'y'") }
                               << false << 0;
    QTest::newRow("sin fila actual") << QString() << QStringList() << false << 0;
    QTest::newRow("fallo: solo un pitido") << QStringLiteral("fallo") << QStringList() << false << 1;
}

void TestEmpresas1Analisis::ayudaDelTipoDeAnalisis()
{
    QFETCH(QString, caso);
    QFETCH(QStringList, mensajes);
    QFETCH(bool, ventana);
    QFETCH(int, pitidos);
    // The form name contains a question mark; bound as a value, it is not taken for a placeholder.
    QVERIFY(datatest::ejecutar(
        db(), QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) VALUES (12, ?, ?)"),
        { QStringLiteral("TipoAnalisis_?"), QStringLiteral("Qué mide el análisis x") }));
    Empresas1 &w = abrir(ProgramId::Quintara);
    data::Recordset tipos;
    QVERIFY(tipos.open(db(), workspace::ListaAnalisis::ConsultaTiposAnalisis.toString()));
    if (caso == u"fallo") {
        // Taken away after abrir() has set it, and with a valid current row, so the missing
        // database is what makes the call fail. The expected result is one beep, with no message
        // and no window.
        m_contexto->baseDatosAyuda = nullptr;
        QVERIFY(tipos.moveFirst());
    } else if (caso.isEmpty()) {
        tipos.moveLast();
        tipos.moveNext();
    } else {
        QVERIFY(tipos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), caso)));
    }
    w.TipoAnalisis_Ayuda(&tipos);
    QCOMPARE(m_mensajes->texts(), mensajes);
    QCOMPARE(m_mensajes->beepCount(), pitidos);
    QCOMPARE(bool(w.ayudaTipoAnalisis()), ventana);
    if (ventana) {
        // The tag carries the help id of x. The window is modal, yet the handler has already
        // returned, so the test can inspect it and close it.
        QCOMPARE(w.ayudaTipoAnalisis()->tag().toInt(), 12);
        QVERIFY(w.ayudaTipoAnalisis()->contenido().contains(QStringLiteral("Qué mide el análisis x")));
        QVERIFY(w.ayudaTipoAnalisis()->isModal());
        w.ayudaTipoAnalisis()->close();
    }
}

// The workspace closed while its "Tipos de Análisis" lookup and the help
// of a type are still open takes them with it.
void TestEmpresas1Analisis::cerrarConLaBusquedaAbierta()
{
    QVERIFY(datatest::ejecutar(
        db(), QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) VALUES (12, ?, ?)"),
        { QStringLiteral("TipoAnalisis_?"), QStringLiteral("Qué mide el análisis x") }));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.añadirAnalisis_Click(1);
    // A QPointer turns null when its object is destroyed, so the checks at the end tell a deleted
    // window from one merely hidden.
    QPointer<data::TablaGenericaSQL> busqueda = w.TipoAnalisis();
    QVERIFY(busqueda);
    data::Recordset tipos;
    QVERIFY(tipos.open(db(), workspace::ListaAnalisis::ConsultaTiposAnalisis.toString()));
    QVERIFY(tipos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), QStringLiteral("x"))));
    w.TipoAnalisis_Ayuda(&tipos);
    QPointer<common::AyudaFRM> ayuda = w.ayudaTipoAnalisis();
    QVERIFY(ayuda);
    // After this the reference w is dead, so only the two guarded pointers are looked at.
    m_piezas.cerrar();
    QVERIFY(busqueda.isNull());
    QVERIFY(ayuda.isNull());
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
VENNICK_TEST_WIDGETS_MAIN(TestEmpresas1Analisis)
#include "tst_empresas1analisis.moc"
