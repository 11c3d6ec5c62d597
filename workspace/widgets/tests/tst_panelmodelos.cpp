// The models panel of the workspace on an SQLite program database: the
// period pick with the date-range dialog, the year editor, the notes flag,
// the steps that open data-entry windows, the refusals without a signed-in
// user and the lost connection; and the date-range dialog on its own.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "common/variants.h"
#include "common/widgets/datebox.h"
#include "common/widgets/textoplano.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/rejillaregistros.h"
#include "data/widgets/tablagenericasql.h"
#include "shell/widgets/tests/support/ventanasprueba.h"
#include "workspace/modelosdatos.h"
#include "workspace/widgets/panelmodelos.h"
#include "workspace/widgets/rangofechasfrm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using common::ProgramId;
using workspace::PanelModelos;
using workspace::RangoFechasFRM;

// Tests the models panel on a small real world: Mundo creates a temporary SQLite database with one
// company and two models, a program context, a session and a message recorder, and its panel()
// returns a shown PanelModelos on top of them. A test then acts through the panel's handlers or
// its widgets, found by object name, and compares the recorded messages, the calls kept by
// VentanasGrabadas and the rows that filaModelo reads past the panel. preparar must succeed before
// panel(), db() or fichero() is used. The panel is declared after Mundo and the window set, so it
// dies first.
Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// Ids chosen here and inserted by preparar, so a test can name a row. The panel opens on
// kModeloAnual and moveNext leads to kModeloTrimestre; many checks rest on that order.
constexpr qint64 kEmpresa = 7;
constexpr qint64 kModeloAnual = 71; // code 5, 2024
constexpr qint64 kModeloTrimestre = 72; // code 2, 2023

const QString kSinUsuario
    = QStringLiteral("No hay ningún usuario conectado: no se ha modificado ningún dato.");

// Mundo hands the context a pointer to this object, so a test that clears conectado signs the user
// out under a panel already open; id and name then turn to 0 and empty with it.
class Sesion final : public common::SessionInfo
{
public:
    bool conectado = true;
    bool isSignedIn() const override { return conectado; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return conectado ? 1 : 0; }
    QString userName() const override { return conectado ? QStringLiteral("prueba") : QString(); }
};

// A data-entry window set that records each call and opens nothing.
class VentanasGrabadas final : public workspace::VentanasModelo
{
public:
    struct Llamada
    {
        QString ventana;
        // A copy, so the selection with its releer callback can be examined after the panel's call
        // has ended.
        workspace::ModeloSeleccionado modelo;
    };
    QList<Llamada> llamadas;

    bool politicasEstrategicas(QWidget *, const workspace::ModeloSeleccionado &m) override
    {
        return grabar(QStringLiteral("politicasEstrategicas"), m);
    }
    bool introducirDatos(QWidget *, const workspace::ModeloSeleccionado &m) override
    {
        return grabar(QStringLiteral("introducirDatos"), m);
    }
    bool cuadroDeMando(QWidget *, const workspace::ModeloSeleccionado &m) override
    {
        return grabar(QStringLiteral("cuadroDeMando"), m);
    }
    // The callback is dropped and never run, so what it would do is outside these tests.
    bool finalidadInforme(QWidget *, const workspace::ModeloSeleccionado &m, std::function<void()>) override
    {
        return grabar(QStringLiteral("finalidadInforme"), m);
    }
    bool datosHistoricos(QWidget *, const workspace::ModeloSeleccionado &m) override
    {
        return grabar(QStringLiteral("datosHistoricos"), m);
    }

private:
    // Returns true whatever the call: pasosConVentanas expects the panel to show no message when a
    // window set is plugged in.
    bool grabar(const QString &ventana, const workspace::ModeloSeleccionado &m)
    {
        llamadas.append({ ventana, m });
        return true;
    }
};

// Reads the stored row with a query of its own, so a value that exists only in the panel's
// recordset does not show up. A missing row and a failed query both give an empty map;
// crearDuplicarEliminar uses that to see that a copy is gone.
QVariantMap filaModelo(const QSqlDatabase &db, qint64 idano)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT trimestre, fechainicio, fechafinal, ano, observacion, observaciones "
                             "FROM anomodelo WHERE idano = ?"));
    q.addBindValue(idano);
    QVariantMap fila;
    if (q.exec() && q.next()) {
        // Six is the number of columns in the SELECT and changes with it. Names are put in lower
        // case, so the tests' keys match whatever case the driver reports.
        for (int i = 0; i < 6; ++i)
            fila.insert(q.record().fieldName(i).toLower(), q.value(i));
    }
    return fila;
}

// The driver may hand back a date as a QDateTime, a QDate or ISO text; '2024-02-29' as text
// becomes QDate(2024, 2, 29) through toDate. A null value gives an invalid QDate.
QDate comoFecha(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

} // namespace

// The program database, the context of one program and the company list.
class Mundo
{
public:
    // Makes this context the current one and remembers the former, which the destructor restores.
    // The database is left to preparar, because a constructor cannot return the failure and its
    // reason.
    explicit Mundo(ProgramId programa)
        : m_contexto(programa)
        , m_almacen(programa)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        m_contexto.setSession(&sesion);
        m_contexto.variablesInformes = &m_almacen;
    }
    // empresas is declared before the private members and would be destroyed after them, once
    // m_conexion and m_bd were gone; resetting it here destroys the recordset while its connection
    // still exists.
    ~Mundo()
    {
        empresas.reset();
        common::ProgramContext::setCurrent(m_previo);
    }

    // Builds the database, the connection, the tables and the rows in that order and opens
    // empresas last, so the company is already in it. It returns false at the first step that
    // fails; empresas may still be null then, so panel() must not be called.
    bool preparar(QString *why)
    {
        m_bd = testsupport::TestDatabase::create(testsupport::Engine::SQLite, why);
        if (!m_bd
            || !datatest::cargarConexion(m_conexion, *m_bd, m_carpetas, QStringLiteral("modelos.locon")))
            return false;
        m_conexion.setPrograma(&m_contexto.programa());
        m_contexto.Miconexion = &m_conexion;
        for (const char *tabla : { "empresas", "anomodelo", "tipotrimestres", "tipomodelos", "contablebpgc",
                                   "graficosevolucion" }) {
            if (!datatest::crearTablaEsquema(db(), m_bd->engine(), QString::fromLatin1(tabla), why))
                return false;
        }
        const QSqlDatabase d = db();
        // The list must hold just the seven rows inserted below: periodoEntreFechasYOtro counts
        // seven entries in the drop-down.
        bool ok = datatest::ejecutar(d, QStringLiteral("DELETE FROM tipotrimestres"), {}, why);
        // The position is the stored code: 0 is 'Trimestre Inicial', 2 is '2º Trimestre', 5 is
        // 'Año Completo' and 6 is 'Entre Fechas'. Reordering the names would change what each
        // model's trimestre means.
        const QStringList nombres { QStringLiteral("Trimestre Inicial"), QStringLiteral("1º Trimestre"),
                                    QStringLiteral("2º Trimestre"),      QStringLiteral("3º Trimestre"),
                                    QStringLiteral("4º Trimestre"),      QStringLiteral("Año Completo"),
                                    QStringLiteral("Entre Fechas") };
        // ok is part of the loop condition and of the && chain after it, so the first failure
        // stops the inserts and why is not overwritten by a later one.
        for (int i = 0; ok && i < nombres.size(); ++i)
            ok = datatest::ejecutar(
                d, QStringLiteral("INSERT INTO tipotrimestres (valor, nombre) VALUES (?, ?)"),
                { i, nombres.at(i) }, why);
        // The annual model has no start or end date and is dated 29 February, which the
        // year-change tests need; the quarterly one has both dates, notes and the flag -1.
        ok = ok
            && datatest::ejecutar(
                 d, QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (?, ?, ?)"),
                 { kEmpresa, QStringLiteral("Talleres Ruiz SL"), QStringLiteral("B12345678") }, why)
            && datatest::ejecutar(
                 d,
                 QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                "observacion, observaciones) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 { kModeloAnual, kEmpresa, 2, QDate(2024, 2, 29), 5, 0, QVariant() }, why)
            && datatest::ejecutar(
                 d,
                 QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                "fechainicio, fechafinal, observacion, observaciones) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 { kModeloTrimestre, kEmpresa, 2, QDate(2023, 6, 30), 2, QDate(2023, 4, 1),
                   QDate(2023, 6, 30), -1, QStringLiteral("Notas del trimestre") },
                 why);
        if (!ok)
            return false;
        empresas = std::make_unique<data::Recordset>();
        return empresas->open(m_conexion.ConexionPersistente(), QStringLiteral("SELECT * FROM empresas"));
    }

    // Shown before the lists are prepared, because isVisible on a child, which several tests
    // check, is true only when its parents are shown. A null ventanas stands for no data-entry
    // windows plugged in.
    std::unique_ptr<PanelModelos> panel(workspace::VentanasModelo *ventanas = nullptr)
    {
        auto p = std::make_unique<PanelModelos>(m_contexto, m_conexion, *empresas, ventanas);
        p->resize(900, 500);
        p->show();
        p->prepararListas();
        // Halvex has its models loaded by this explicit call; the tests of the other two programs
        // find a current model after prepararListas alone.
        if (m_contexto.program() == ProgramId::Halvex)
            p->CargarModelos();
        return p;
    }

    // A handle on the test database for the test's own SQL, which goes round the panel. m_bd is
    // null until preparar has created it.
    QSqlDatabase db() const { return m_bd->database(); }
    QString fichero() const { return m_bd->filePath(); }
    common::ProgramContext &contexto() { return m_contexto; }
    data::OConexionBasedatos &conexion() { return m_conexion; }
    common::MemoryReportVariables &almacen() { return m_almacen; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

    Sesion sesion;
    std::unique_ptr<data::Recordset> empresas;

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::MemoryReportVariables m_almacen;
    common::ScopedMessageRecorder m_mensajes;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    // Declared last, so it is destroyed before m_bd, the database it connects to.
    data::OConexionBasedatos m_conexion;
};

// A macro, because QVERIFY2 leaves the function it is written in: in a helper it would return to
// the test, which would go on with a half-built world. The inner braces keep why out of the test's
// scope, where periodoDeQuintara declares its own.
#define PREPARAR_MUNDO(m, programa)                                                                          \
    Mundo m(programa);                                                                                       \
    {                                                                                                        \
        QString why;                                                                                         \
        QVERIFY2(m.preparar(&why), qPrintable(why));                                                         \
    }

// Holds no members and has no init or cleanup: database and panel live in the locals of each test,
// so one test or data row does not see the rows changed by another.
class TestPanelModelos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rangoFechasComprueba_data();
    void rangoFechasComprueba();
    void rangoFechasSeDejaSinFechas();
    void cambiarAno_data();
    void cambiarAno();
    void periodoEntreFechasYOtro_data();
    void periodoEntreFechasYOtro();
    void periodoSinCambioNoEscribe();
    void periodoDeQuintara_data();
    void periodoDeQuintara();
    void editorDeAno();
    void columnaMetodo_data();
    void columnaMetodo();
    void banderaDeNotas();
    void cambioDeModelo();
    void fechasYSolapa();
    void barraDeOpciones_data();
    void barraDeOpciones();
    void pasosConVentanas_data();
    void pasosConVentanas();
    void instrucciones_data();
    void instrucciones();
    void pasosSinEmpresasNiModelos();
    void pasosHalvexSinModelos();
    void cambioDeModeloHalvexYMerovaneSinModelos();
    void crearDuplicarEliminar();
    void guardadoFallido();
    void duplicarYEliminarFallidos();
    void sinUsuarioNoSeEscribe();
    void conexionPerdida();
    void nombresComoTexto_data();
    void nombresComoTexto();
};

// --- the date-range dialog ------------------------------------------------------------

void TestPanelModelos::rangoFechasComprueba_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("final");
    // An empty message means that the pair is accepted; the test then takes its other branch.
    QTest::addColumn<QString>("mensaje");

    QTest::newRow("both empty") << QString() << QString()
                                << QStringLiteral(
                                       "Debe introducir la fecha de inicio y la fecha final del modelo.");
    QTest::newRow("end empty") << QStringLiteral("01/02/2024") << QString()
                               << QStringLiteral(
                                      "Debe introducir la fecha de inicio y la fecha final del modelo.");
    QTest::newRow("end before start")
        << QStringLiteral("01/03/2024") << QStringLiteral("01/02/2024")
        << QStringLiteral("La fecha final no puede ser anterior a la fecha inicial");
    QTest::newRow("equal dates") << QStringLiteral("01/03/2024") << QStringLiteral("01/03/2024")
                                 << QStringLiteral("La fecha final no puede ser igual a la fecha inicial");
    // 31/02/2024 can be typed but is no real date, so it is refused with its text quoted back. The
    // end date is a real one, which leaves the start as the sole reason.
    QTest::newRow("impossible start")
        << QStringLiteral("31/02/2024") << QStringLiteral("01/03/2024")
        << QStringLiteral("La fecha de inicio «31/02/2024» no existe en el calendario: escriba el día, el mes y el "
                          "año de una fecha real, por ejemplo 28/02/2024.");
    QTest::newRow("impossible end")
        << QStringLiteral("01/02/2024") << QStringLiteral("30/02/2024")
        << QStringLiteral("La fecha final «30/02/2024» no existe en el calendario: escriba el día, el mes y el "
                          "año de una fecha real, por ejemplo 28/02/2024.");
    // 2024 is a leap year, so 29/02 exists and the two dates are consecutive. rangoFechasComprueba
    // has these two dates written into its accepting branch, so a second accepted row would need
    // that branch changed.
    QTest::newRow("one day apart is accepted")
        << QStringLiteral("29/02/2024") << QStringLiteral("01/03/2024") << QString();
}

void TestPanelModelos::rangoFechasComprueba()
{
    QFETCH(QString, inicio);
    QFETCH(QString, final);
    QFETCH(QString, mensaje);
    common::ScopedMessageRecorder mensajes;
    RangoFechasFRM dialogo;
    QCOMPARE(dialogo.windowTitle(), QStringLiteral("Seleccionar Fechas"));
    QSignalSpy descargado(&dialogo, &RangoFechasFRM::Descargado);
    dialogo.show();
    // Typed key by key: a date such as 31/02/2024 cannot be passed to setFechas, because no valid
    // QDate holds it.
    QTest::keyClicks(dialogo.FechaInicio(), inicio);
    QTest::keyClicks(dialogo.FechaFinal(), final);
    QTest::mouseClick(shelltest::hijo<QPushButton>(dialogo, "Command1"), Qt::LeftButton);

    if (mensaje.isEmpty()) {
        QVERIFY(mensajes.texts().isEmpty());
        // One signal with the start first and the end second; the dialog has closed itself by
        // then.
        QCOMPARE(descargado.size(), 1);
        QCOMPARE(descargado.at(0).at(0).toDate(), QDate(2024, 2, 29));
        QCOMPARE(descargado.at(0).at(1).toDate(), QDate(2024, 3, 1));
        QVERIFY(!dialogo.isVisible());
    } else {
        // A refused pair leaves the dialog open, so the dates can be mended.
        QCOMPARE(mensajes.texts(), QStringList { mensaje });
        QCOMPARE(descargado.size(), 0);
        QVERIFY(dialogo.isVisible());
    }
}

// Escape and the close box leave the dialog without a range: closed,
// rejected, nothing sent, nothing said; the dates given are shown.
void TestPanelModelos::rangoFechasSeDejaSinFechas()
{
    // Both ways out run through the same checks, each on a new dialog, so one cannot profit from
    // the state left by the other.
    for (const bool escape : { true, false }) {
        common::ScopedMessageRecorder mensajes;
        RangoFechasFRM dialogo;
        QVERIFY(dialogo.windowFlags() & Qt::WindowCloseButtonHint);
        dialogo.setFechas(QDate(2019, 1, 1), QDate(2024, 12, 31));
        QCOMPARE(dialogo.FechaInicio()->date(), QDate(2019, 1, 1));
        QCOMPARE(dialogo.FechaFinal()->date(), QDate(2024, 12, 31));
        QSignalSpy descargado(&dialogo, &RangoFechasFRM::Descargado);
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
        if (escape)
            QTest::keyClick(&dialogo, Qt::Key_Escape);
        else
            shelltest::cerrarDesdeTitulo(&dialogo);
        // The close from the title bar may take effect only when events are processed, so the test
        // waits instead of checking at once.
        QTRY_VERIFY(!dialogo.isVisible());
        QCOMPARE(dialogo.result(), int(QDialog::Rejected));
        QCOMPARE(descargado.size(), 0);
        QVERIFY(mensajes.texts().isEmpty());
    }
}

// --- the year editor -------------------------------------------------------------------

void TestPanelModelos::cambiarAno_data()
{
    QTest::addColumn<QDate>("fecha");
    QTest::addColumn<int>("ano");
    QTest::addColumn<QDate>("esperada");

    QTest::newRow("day and month kept") << QDate(2024, 6, 15) << 2030 << QDate(2030, 6, 15);
    // 2025 has no 29 February, so the day drops to 28 and does not roll over into March.
    QTest::newRow("29 February into a common year") << QDate(2024, 2, 29) << 2025 << QDate(2025, 2, 28);
    QTest::newRow("29 February into a leap year") << QDate(2024, 2, 29) << 2028 << QDate(2028, 2, 29);
    // An invalid QDate has no day and month to keep, so the result falls on 1 January: 2026 gives
    // 1/1/2026.
    QTest::newRow("no date: 1 January") << QDate() << 2026 << QDate(2026, 1, 1);
    // Both limits belong to the range: 1900 and 9999 give a date, 1899 and 10000 give an invalid
    // QDate, which stands for a refusal.
    QTest::newRow("lowest year") << QDate(2024, 5, 1) << 1900 << QDate(1900, 5, 1);
    QTest::newRow("highest year") << QDate(2024, 5, 1) << 9999 << QDate(9999, 5, 1);
    QTest::newRow("below range") << QDate(2024, 5, 1) << 1899 << QDate();
    QTest::newRow("above range") << QDate(2024, 5, 1) << 10000 << QDate();
}

void TestPanelModelos::cambiarAno()
{
    QFETCH(QDate, fecha);
    QFETCH(int, ano);
    QFETCH(QDate, esperada);
    // Static, so the calculation is checked without a panel or a database; editorDeAno covers the
    // path from the grid to the stored row.
    QCOMPARE(PanelModelos::cambiarAno(fecha, ano), esperada);
}

// Through the grid's editor TDBDate1: a year out of range is refused with
// the message and nothing stored; a good one keeps day and month.
void TestPanelModelos::editorDeAno()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    QCOMPARE(panel->Modelos().value(u"idano").toLongLong(), kModeloAnual);
    auto *lista = shelltest::hijo<data::RejillaRegistros>(*panel, "Lista2");
    QVERIFY(lista);
    // Column 4 is the year; 3 is the period, 2 the weighting method and 0 stays hidden. The cell
    // shows four digits although the field stores a whole date.
    const QModelIndex celda = lista->model()->index(panel->Modelos().currentRow(), 4);
    QCOMPARE(celda.data().toString(), QStringLiteral("2024"));

    const auto escribir = [&](const QString &texto) {
        // A closed editor is deleted by a deferred event. Sending those events first removes the
        // old TDBDate1, so findChild below cannot return it in place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lista->setCurrentIndex(celda);
        lista->edit(celda);
        auto *editor = lista->findChild<QLineEdit *>(QStringLiteral("TDBDate1"));
        // In a lambda this leaves only the lambda; the checks after the call are what stops the
        // test.
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        panel->ConfirmarEdicionModelos();
    };

    escribir(QStringLiteral("1899"));
    QCOMPARE(m.mensajes().texts(),
             QStringList { QStringLiteral("El año del modelo debe estar entre 1900 y 9999.") });
    // The refusal came before any write: the stored date still has its 2024.
    QCOMPARE(comoFecha(filaModelo(m.db(), kModeloAnual).value(QStringLiteral("ano"))), QDate(2024, 2, 29));
    m.mensajes().clear();
    // The editor opens again with the year typed, to be mended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(lista->findChild<QLineEdit *>(QStringLiteral("TDBDate1")));
    QCOMPARE(lista->findChild<QLineEdit *>(QStringLiteral("TDBDate1"))->text(), QStringLiteral("1899"));

    escribir(QStringLiteral("2025"));
    QVERIFY(m.mensajes().texts().isEmpty());
    QCOMPARE(comoFecha(filaModelo(m.db(), kModeloAnual).value(QStringLiteral("ano"))), QDate(2025, 2, 28));
}

// The weighting-method column means nothing in halvex: hidden there, shown
// under its accented caption elsewhere.
void TestPanelModelos::columnaMetodo_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<bool>("oculta");
    QTest::newRow("halvex") << ProgramId::Halvex << true;
    QTest::newRow("quintara") << ProgramId::Quintara << false;
    QTest::newRow("merovane") << ProgramId::Merovane << false;
}

void TestPanelModelos::columnaMetodo()
{
    QFETCH(ProgramId, programa);
    QFETCH(bool, oculta);
    PREPARAR_MUNDO(m, programa);
    auto panel = m.panel();
    auto *lista = shelltest::hijo<data::RejillaRegistros>(*panel, "Lista2");
    // Passes only for halvex without the grid; in the other two programs a missing Lista2 fails at
    // the next check.
    if (oculta && !lista)
        return; // halvex's panel shows its steps, with no list of models
    QVERIFY(lista);
    QCOMPARE(lista->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Método de Ponderación"));
    QCOMPARE(lista->isColumnHidden(2), oculta);
    QVERIFY(lista->isColumnHidden(0));
}

// --- the period pick ---------------------------------------------------------------------

void TestPanelModelos::periodoEntreFechasYOtro_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<bool>("conservaFechas");
    // quintara's dates are the years of its history: another period keeps them.
    QTest::newRow("quintara") << ProgramId::Quintara << true;
    QTest::newRow("merovane") << ProgramId::Merovane << false;
}

void TestPanelModelos::periodoEntreFechasYOtro()
{
    QFETCH(ProgramId, programa);
    QFETCH(bool, conservaFechas);
    PREPARAR_MUNDO(m, programa);
    auto panel = m.panel();
    QCOMPARE(panel->Modelos().value(u"idano").toLongLong(), kModeloAnual);
    auto *picture5 = shelltest::hijo<QWidget>(*panel, "Picture5");
    // The selected model has code 5, and the panel of dates belongs to code 6.
    QVERIFY(!picture5->isVisible());

    int abiertos = 0;
    // Set before the pick, so the handler is waiting when the dialog opens; abiertos counts how
    // often it did.
    shelltest::alAbrir<RangoFechasFRM>(
        *panel,
        [](RangoFechasFRM &d) {
            QTest::keyClicks(d.FechaInicio(), QStringLiteral("01/02/2024"));
            QTest::keyClicks(d.FechaFinal(), QStringLiteral("01/03/2024"));
            QTest::mouseClick(shelltest::hijo<QPushButton>(d, "Command1"), Qt::LeftButton);
        },
        &abiertos);
    // Code 6 asks for the range and stores it with the period in one action: both dates and
    // trimestre are in the row when the call returns.
    panel->ElegirTrimestre_Click(6, QStringLiteral("Entre Fechas"));
    QCOMPARE(abiertos, 1);
    QVariantMap fila = filaModelo(m.db(), kModeloAnual);
    QCOMPARE(fila.value(QStringLiteral("trimestre")).toInt(), 6);
    QCOMPARE(comoFecha(fila.value(QStringLiteral("fechainicio"))), QDate(2024, 2, 1));
    QCOMPARE(comoFecha(fila.value(QStringLiteral("fechafinal"))), QDate(2024, 3, 1));
    QVERIFY(picture5->isVisible());
    QCOMPARE(shelltest::hijo<common::DateBox>(*panel, "FechaInicio")->date(), QDate(2024, 2, 1));
    QCOMPARE(shelltest::hijo<common::DateBox>(*panel, "FechaFinal")->date(), QDate(2024, 3, 1));

    // "3º Trimestre" through the grid's drop-down.
    auto *lista = shelltest::hijo<data::RejillaRegistros>(*panel, "Lista2");
    const QModelIndex celda = lista->model()->index(panel->Modelos().currentRow(), 3);
    QCOMPARE(celda.data().toString(), QStringLiteral("Entre Fechas"));
    lista->setCurrentIndex(celda);
    // The editor exists only while the cell is being edited, so ElegirTrimestre is looked up after
    // edit().
    lista->edit(celda);
    auto *combo = lista->findChild<QComboBox *>(QStringLiteral("ElegirTrimestre"));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 7);
    const int tercero = combo->findText(QStringLiteral("3º Trimestre"));
    combo->setCurrentIndex(tercero);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the test sends
    // it by hand.
    Q_EMIT combo->activated(tercero);
    QCOMPARE(abiertos, 1);
    fila = filaModelo(m.db(), kModeloAnual);
    QCOMPARE(fila.value(QStringLiteral("trimestre")).toInt(), 3);
    // Quintara keeps 01/02/2024 to 01/03/2024 under code 3; merovane stores nulls and empties the
    // box as well.
    if (conservaFechas) {
        QCOMPARE(comoFecha(fila.value(QStringLiteral("fechainicio"))), QDate(2024, 2, 1));
        QCOMPARE(comoFecha(fila.value(QStringLiteral("fechafinal"))), QDate(2024, 3, 1));
    } else {
        QVERIFY(common::isNullValue(fila.value(QStringLiteral("fechainicio"))));
        QVERIFY(common::isNullValue(fila.value(QStringLiteral("fechafinal"))));
        QVERIFY(shelltest::hijo<common::DateBox>(*panel, "FechaInicio")->text().isEmpty());
    }
    QCOMPARE(lista->model()->index(panel->Modelos().currentRow(), 3).data().toString(),
             QStringLiteral("3º Trimestre"));
    QVERIFY(m.mensajes().texts().isEmpty());
}

// A click on the period cell and a click elsewhere, no period picked: the
// model's row is as it was (its dates were lost once this way).
void TestPanelModelos::periodoSinCambioNoEscribe()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    QVERIFY(panel->Modelos().find(data::Recordset::fieldEquals(QStringLiteral("idano"), kModeloTrimestre)));
    // The whole row is kept for comparison, so a lost date is seen as well as a changed period.
    const QVariantMap antes = filaModelo(m.db(), kModeloTrimestre);
    // Leaving the editor by a click elsewhere depends on focus changes, which need an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    auto *lista = shelltest::hijo<data::RejillaRegistros>(*panel, "Lista2");
    const QModelIndex celda = lista->model()->index(panel->Modelos().currentRow(), 3);
    QCOMPARE(celda.data().toString(), QStringLiteral("2º Trimestre"));
    const QPoint centro = lista->visualRect(celda).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
    // A second click on the selected cell opens the drop-down after the
    // double-click time.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
    QTRY_VERIFY(lista->findChild<QComboBox *>(QStringLiteral("ElegirTrimestre")));
    auto *texto2 = shelltest::hijo<QTextEdit>(*panel, "Texto2");
    QTest::mouseClick(texto2->viewport(), Qt::LeftButton);
    // A closed editor may stay a child of the list until its deferred deletion, so hidden counts
    // as gone.
    QTRY_VERIFY(!lista->findChild<QComboBox *>(QStringLiteral("ElegirTrimestre"))
                || !lista->findChild<QComboBox *>(QStringLiteral("ElegirTrimestre"))->isVisible());
    QCOMPARE(filaModelo(m.db(), kModeloTrimestre), antes);
    // The same period picked in the drop-down writes nothing either.
    panel->ElegirTrimestre_Click(2, QStringLiteral("2º Trimestre"));
    QCOMPARE(filaModelo(m.db(), kModeloTrimestre), antes);
    QVERIFY(m.mensajes().texts().isEmpty());
}

// quintara's history dates after another period is picked: kept when the
// model has them, formed from its year when it has not, asked for without
// a year.
void TestPanelModelos::periodoDeQuintara_data()
{
    QTest::addColumn<QVariant>("inicio");
    QTest::addColumn<QVariant>("final");
    QTest::addColumn<QVariant>("ano");
    QTest::addColumn<QDate>("inicioEsperado");
    QTest::addColumn<QDate>("finalEsperado");
    QTest::addColumn<bool>("pregunta");
    const QVariant nulo = common::nullValue();
    // The stored range wins over the year: 2022 alone would form 2022 to 2027, but 2017 to 2022 is
    // kept.
    QTest::newRow("con fechas") << QVariant(QDate(2017, 1, 1)) << QVariant(QDate(2022, 12, 31))
                                << QVariant(QDate(2022, 1, 1)) << QDate(2017, 1, 1) << QDate(2022, 12, 31)
                                << false;
    // The range runs from 1 January of the model's year to 31 December five years later: 2024
    // gives 01/01/2024 to 31/12/2029.
    QTest::newRow("sin fechas") << nulo << nulo << QVariant(QDate(2024, 2, 29)) << QDate(2024, 1, 1)
                                << QDate(2029, 12, 31) << false;
    // Half a range counts as none: it is formed anew from the year 2019, and the end becomes
    // 31/12/2024.
    QTest::newRow("solo una fecha") << QVariant(QDate(2019, 1, 1)) << nulo << QVariant(QDate(2019, 1, 1))
                                    << QDate(2019, 1, 1) << QDate(2024, 12, 31) << false;
    // With neither dates nor year there is nothing to start from, so the dialog opens; the
    // expected dates are the ones typed into it.
    QTest::newRow("sin año") << nulo << nulo << nulo << QDate(2020, 1, 1) << QDate(2025, 12, 31) << true;
}

void TestPanelModelos::periodoDeQuintara()
{
    QFETCH(QVariant, inicio);
    QFETCH(QVariant, final);
    QFETCH(QVariant, ano);
    QFETCH(QDate, inicioEsperado);
    QFETCH(QDate, finalEsperado);
    QFETCH(bool, pregunta);
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    QString why;
    // Written before the panel is made, so the panel reads the row in this state.
    QVERIFY2(
        datatest::ejecutar(m.db(),
                           QStringLiteral("UPDATE anomodelo SET fechainicio = ?, fechafinal = ?, ano = ? "
                                          "WHERE idano = ?"),
                           { inicio, final, ano, kModeloAnual }, &why),
        qPrintable(why));
    auto panel = m.panel();
    QVERIFY(panel->Modelos().find(data::Recordset::fieldEquals(QStringLiteral("idano"), kModeloAnual)));
    int abiertos = 0;
    shelltest::alAbrir<RangoFechasFRM>(
        *panel,
        [&](RangoFechasFRM &d) {
            // Expected to run just in the row without a year. Elsewhere a dialog would type the
            // right dates too, and the count in abiertos is what would give it away.
            QTest::keyClicks(d.FechaInicio(), inicioEsperado.toString(QStringLiteral("dd/MM/yyyy")));
            QTest::keyClicks(d.FechaFinal(), finalEsperado.toString(QStringLiteral("dd/MM/yyyy")));
            QTest::mouseClick(shelltest::hijo<QPushButton>(d, "Command1"), Qt::LeftButton);
        },
        &abiertos);
    panel->ElegirTrimestre_Click(3, QStringLiteral("3º Trimestre"));
    QCOMPARE(abiertos, pregunta ? 1 : 0);
    const QVariantMap fila = filaModelo(m.db(), kModeloAnual);
    QCOMPARE(fila.value(QStringLiteral("trimestre")).toInt(), 3);
    QCOMPARE(comoFecha(fila.value(QStringLiteral("fechainicio"))), inicioEsperado);
    QCOMPARE(comoFecha(fila.value(QStringLiteral("fechafinal"))), finalEsperado);
    QVERIFY(m.mensajes().texts().isEmpty());
}

// --- notes ------------------------------------------------------------------------------

void TestPanelModelos::banderaDeNotas()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    auto *texto2 = shelltest::hijo<QTextEdit>(*panel, "Texto2");
    QVERIFY(texto2->toPlainText().isEmpty());

    // Moving to the other model and back shows its notes and sets nothing.
    QVERIFY(panel->Modelos().moveNext());
    QCOMPARE(texto2->toPlainText(), QStringLiteral("Notas del trimestre"));
    QVERIFY(panel->Modelos().moveFirst());
    QVERIFY(texto2->toPlainText().isEmpty());
    // Showing a text fills the box as typing does, but must not count as an edit: the flags stay 0
    // and -1.
    QCOMPARE(filaModelo(m.db(), kModeloAnual).value(QStringLiteral("observacion")).toInt(), 0);
    QCOMPARE(filaModelo(m.db(), kModeloTrimestre).value(QStringLiteral("observacion")).toInt(), -1);

    // Typing writes nothing until the box is left.
    const auto dejar = [texto2] {
        // Sends the focus event itself instead of moving the focus, so no active window is needed;
        // sendEvent returns after the event is handled, so the row can be read on the next line.
        QFocusEvent salida(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(texto2, &salida);
    };
    QTest::keyClicks(texto2, QStringLiteral("Revisar"));
    QVariantMap fila = filaModelo(m.db(), kModeloAnual);
    QCOMPARE(fila.value(QStringLiteral("observacion")).toInt(), 0);
    QVERIFY(fila.value(QStringLiteral("observaciones")).toString().isEmpty());
    dejar();
    fila = filaModelo(m.db(), kModeloAnual);
    // The flag follows the text: -1 when there are notes, 0 when there are none. Both columns are
    // written together.
    QCOMPARE(fila.value(QStringLiteral("observacion")).toInt(), -1);
    QCOMPARE(fila.value(QStringLiteral("observaciones")).toString(), QStringLiteral("Revisar"));

    // Moving to another model writes what was typed first; so does the
    // window's close (guardarPendiente).
    QTest::keyClicks(texto2, QStringLiteral(" luego"));
    // The notes have to be saved while the annual model is still the current row; after the move
    // the box shows the other model's text.
    QVERIFY(panel->Modelos().moveNext());
    QCOMPARE(filaModelo(m.db(), kModeloAnual).value(QStringLiteral("observaciones")).toString(),
             QStringLiteral("Revisar luego"));
    QVERIFY(panel->Modelos().moveFirst());
    // The box was filled again by the moves, which can leave the cursor at the start; the '!'
    // would then come before 'Revisar'.
    texto2->moveCursor(QTextCursor::End);
    QTest::keyClicks(texto2, QStringLiteral("!"));
    // Saves with the focus still in the box, the case in which no FocusOut has come yet.
    QVERIFY(panel->guardarPendiente());
    QCOMPARE(filaModelo(m.db(), kModeloAnual).value(QStringLiteral("observaciones")).toString(),
             QStringLiteral("Revisar luego!"));

    texto2->selectAll();
    QTest::keyClick(texto2, Qt::Key_Delete);
    dejar();
    fila = filaModelo(m.db(), kModeloAnual);
    QCOMPARE(fila.value(QStringLiteral("observacion")).toInt(), 0);
    QVERIFY(fila.value(QStringLiteral("observaciones")).toString().isEmpty());
    // The edits above went to one model; the flag of the other is still its own.
    QCOMPARE(filaModelo(m.db(), kModeloTrimestre).value(QStringLiteral("observacion")).toInt(), -1);
    QVERIFY(m.mensajes().texts().isEmpty());
}

// The model change: BPGC set on the store, the company's name in Info, the
// signal, the date panel for code 6 only.
void TestPanelModelos::cambioDeModelo()
{
    PREPARAR_MUNDO(m, ProgramId::Merovane);
    // Set to false first, so true below can only come from the panel.
    m.almacen().BPGC = false;
    auto panel = m.panel();
    QVERIFY(m.almacen().BPGC);
    // The local catalogue of analyses is the 2007 plan's file of datoslocales.
    QVERIFY(m.contexto().baseDatosLocal);
    QCOMPARE(m.contexto().baseDatosLocal->BaseDatos_NombreBaseDatos, QStringLiteral("a2008.xel"));
    QCOMPARE(m.contexto().baseDatosLocal->Basedatos_Subdirectorio, QStringLiteral("datoslocales"));
    QVERIFY(m.contexto().baseDatosLocal->Access());
    QCOMPARE(shelltest::hijo<QLabel>(*panel, "Info")->text(), QStringLiteral("Talleres Ruiz SL"));
    QVERIFY(shelltest::hijo<QTabWidget>(*panel, "Solapa1")->isVisible());
    QCOMPARE(panel->TextoPeriodo(), QStringLiteral("(Año Completo)"));
    // Days follow the period code in a year of 360: code 5 gives 360, and code 2 below gives 90.
    QCOMPARE(panel->NumeroDiasPeriodo(), 360);
    QSignalSpy cambiado(panel.get(), &PanelModelos::modeloCambiado);
    QVERIFY(panel->Modelos().moveNext());
    QCOMPARE(cambiado.size(), 1);
    QCOMPARE(panel->TextoPeriodo(), QStringLiteral("(Segundo trimestre)"));
    QCOMPARE(panel->NumeroDiasPeriodo(), 90);
    // This model has both dates stored, yet the panel stays hidden: the code decides, not the
    // dates.
    QVERIFY(!shelltest::hijo<QWidget>(*panel, "Picture5")->isVisible());
    // The filter "Anuales" lists the code-5 model only.
    auto *filtro = shelltest::hijo<QComboBox>(*panel, "mostrarmodelosCombo");
    QCOMPARE(filtro->count(), 4);
    // Filtering shrinks the recordset itself, from two models to one, and the current row moves
    // from the quarterly model to the annual one.
    filtro->setCurrentIndex(filtro->findText(QStringLiteral("Anuales")));
    QCOMPARE(panel->Modelos().recordCount(), 1);
    QCOMPARE(panel->Modelos().value(u"idano").toLongLong(), kModeloAnual);
    // Destroyed early to see that the panel takes its catalogue off the context, where it would
    // otherwise stay after the panel.
    panel.reset();
    QVERIFY(!m.contexto().baseDatosLocal);
}

// The date boxes under the grid write the selected model; the models tab
// chosen again shows the company's name.
void TestPanelModelos::fechasYSolapa()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    // The quarterly model is used because it has a start date to replace.
    QVERIFY(panel->Modelos().moveNext());
    auto *inicio = shelltest::hijo<common::DateBox>(*panel, "FechaInicio");
    QCOMPARE(inicio->date(), QDate(2023, 4, 1));
    inicio->setFocus();
    // Selecting the old text makes the typing replace it; Return then commits the box.
    inicio->selectAll();
    QTest::keyClicks(inicio, QStringLiteral("15/04/2023"));
    QTest::keyClick(inicio, Qt::Key_Return);
    QCOMPARE(comoFecha(filaModelo(m.db(), kModeloTrimestre).value(QStringLiteral("fechainicio"))),
             QDate(2023, 4, 15));
    QCOMPARE(comoFecha(filaModelo(m.db(), kModeloTrimestre).value(QStringLiteral("fechafinal"))),
             QDate(2023, 6, 30));

    auto *info = shelltest::hijo<QLabel>(*panel, "Info");
    auto *solapa = shelltest::hijo<QTabWidget>(*panel, "Solapa1");
    // Emptied by hand, so the name seen later must have been written by the return to tab 0; tab 1
    // writes nothing.
    info->clear();
    solapa->setCurrentIndex(1);
    QVERIFY(info->text().isEmpty());
    solapa->setCurrentIndex(0);
    QCOMPARE(info->text(), QStringLiteral("Talleres Ruiz SL"));
    QVERIFY(m.mensajes().texts().isEmpty());
}

void TestPanelModelos::barraDeOpciones_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("segundaVentana"); // what "2." opens
    QTest::newRow("quintara") << ProgramId::Quintara
                              << QStringList { "&1. Instrucciones", "&2. Finalidad del Informe",
                                               "&3. Datos Históricos", "&4. Generar Informe" }
                              << "finalidadInforme";
    QTest::newRow("merovane") << ProgramId::Merovane
                              << QStringList { "&1. Instrucciones", "&2. Datos del Proyecto",
                                               "&3. Cuadro de Mando", "&4. Generar Informe" }
                              << "introducirDatos";
}

// The option bar: its captions, and a click sends the step's word.
void TestPanelModelos::barraDeOpciones()
{
    QFETCH(ProgramId, programa);
    QFETCH(QStringList, captions);
    QFETCH(QString, segundaVentana);
    PREPARAR_MUNDO(m, programa);
    VentanasGrabadas ventanas;
    auto panel = m.panel(&ventanas);
    QList<int> informes;
    panel->setInforme([&informes](int indice) { informes.append(indice); });
    QStringList vistos;
    for (int i = 0; i < 4; ++i) {
        // Object names count from 0 and captions from 1: OpcionesModelos(1) is the button '&2.'
        // and OpcionesModelos(3) is '&4.'.
        auto *boton
            = shelltest::hijo<QPushButton>(*panel, qPrintable(QStringLiteral("OpcionesModelos(%1)").arg(i)));
        QVERIFY(boton);
        vistos << boton->text();
    }
    QCOMPARE(vistos, captions);
    QTest::mouseClick(shelltest::hijo<QPushButton>(*panel, "OpcionesModelos(1)"), Qt::LeftButton);
    QTest::mouseClick(shelltest::hijo<QPushButton>(*panel, "OpcionesModelos(3)"), Qt::LeftButton);
    // Of the two clicks, one reached the window set and the other the report callback, which got
    // the argument 1.
    QCOMPARE(ventanas.llamadas.size(), 1);
    QCOMPARE(ventanas.llamadas.constFirst().ventana, segundaVentana);
    QCOMPARE(informes, QList<int> { 1 });
}

// --- the steps that open windows -----------------------------------------------------------

void TestPanelModelos::pasosConVentanas_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QString>("paso"); // a command word, or "paso(i)" of halvex
    QTest::addColumn<QString>("ventana"); // the call recorded; "informe" for the report

    // Upper and mixed case in some rows shows that the command word is matched without regard to
    // case.
    QTest::newRow("quintara paso2") << ProgramId::Quintara << "PASO2"
                                    << "finalidadInforme";
    QTest::newRow("quintara paso3") << ProgramId::Quintara << "paso3"
                                    << "datosHistoricos";
    QTest::newRow("quintara paso4") << ProgramId::Quintara << "paso4"
                                    << "informe";
    QTest::newRow("merovane paso2") << ProgramId::Merovane << "paso2"
                                    << "introducirDatos";
    QTest::newRow("merovane paso3") << ProgramId::Merovane << "Paso3"
                                    << "cuadroDeMando";
    QTest::newRow("merovane paso4") << ProgramId::Merovane << "paso4"
                                    << "informe";
    // This program's steps are called by number, so 'paso(0)' is only a label here, taken apart in
    // the test.
    QTest::newRow("halvex step 0") << ProgramId::Halvex << "paso(0)"
                                   << "politicasEstrategicas";
    QTest::newRow("halvex step 1") << ProgramId::Halvex << "paso(1)"
                                   << "introducirDatos";
    QTest::newRow("halvex step 2") << ProgramId::Halvex << "paso(2)"
                                   << "informe";
}

void TestPanelModelos::pasosConVentanas()
{
    QFETCH(ProgramId, programa);
    QFETCH(QString, paso);
    QFETCH(QString, ventana);
    PREPARAR_MUNDO(m, programa);

    const auto ejecutar = [&](PanelModelos &panel) {
        // Position 5 of 'paso(2)' is the digit, so mid(5, 1) gives '2'. One character is read,
        // enough for steps 0 to 9.
        if (paso.startsWith(QStringLiteral("paso(")))
            panel.paso_Click(paso.mid(5, 1).toInt());
        else
            panel.OpcionesModelos_FSCommand(paso, QString());
    };

    // Nothing plugged in: the not-available message.
    {
        // Neither a window set nor a report callback is given, and the report step is refused with
        // the same text as the others. The block ends this panel before the second one is made.
        auto panel = m.panel();
        ejecutar(*panel);
        QCOMPARE(m.mensajes().texts(), QStringList { common::TextoNoDisponible.toString() });
        m.mensajes().clear();
    }

    VentanasGrabadas ventanas;
    auto panel = m.panel(&ventanas);
    QList<int> informes;
    panel->setInforme([&informes](int indice) { informes.append(indice); });
    // The second model (code 2, with dates) selected.
    QVERIFY(panel->Modelos().moveNext());
    ejecutar(*panel);
    QVERIFY(m.mensajes().texts().isEmpty());
    if (ventana == u"informe") {
        QCOMPARE(informes, QList<int> { 1 });
        QVERIFY(ventanas.llamadas.isEmpty());
        return;
    }
    QVERIFY(informes.isEmpty());
    QCOMPARE(ventanas.llamadas.size(), 1);
    const auto &llamada = ventanas.llamadas.constFirst();
    QCOMPARE(llamada.ventana, ventana);
    QCOMPARE(llamada.modelo.idempresa, kEmpresa);
    QCOMPARE(llamada.modelo.idano, kModeloTrimestre);
    QCOMPARE(comoFecha(llamada.modelo.fechaInicio), QDate(2023, 4, 1));
    QCOMPARE(comoFecha(llamada.modelo.fechaFinal), QDate(2023, 6, 30));

    // A window that wrote the model's row has the list read it again, on
    // the same model.
    QSqlQuery q(m.db());
    // Plays the part of a data-entry window that changes the row past the panel's recordset.
    QVERIFY(q.prepare(QStringLiteral("UPDATE anomodelo SET fechainicio = ? WHERE idano = ?")));
    q.addBindValue(QDate(2022, 1, 1));
    q.addBindValue(kModeloTrimestre);
    QVERIFY(q.exec());
    QVERIFY(llamada.modelo.releer);
    llamada.modelo.releer();
    // Reading again must not send the selection back to the first model.
    QCOMPARE(panel->Modelos().value(u"idano").toLongLong(), kModeloTrimestre);
    QCOMPARE(comoFecha(panel->Modelos().value(u"fechainicio")), QDate(2022, 1, 1));
}

void TestPanelModelos::instrucciones_data()
{
    QTest::addColumn<bool>("instalado");
    QTest::addColumn<bool>("abre");
    QTest::addColumn<QString>("mensaje"); // the start of the one message; empty: none

    QTest::newRow("the PDF opens") << true << true << QString();
    QTest::newRow("no viewer: where it is, a copy offered")
        << true << false << "No hay ningún programa instalado en este equipo que abra documentos PDF.";
    // abre is true here, yet the opener must not be reached: the test expects no document in
    // abiertos.
    QTest::newRow("not installed") << false << true << "No se encuentra el documento de instrucciones «";
}

// "paso1": the instructions PDF with the desktop's viewer; no word of any
// other platform's programs.
void TestPanelModelos::instrucciones()
{
    QFETCH(bool, instalado);
    QFETCH(bool, abre);
    QFETCH(QString, mensaje);
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    // No company needed for the instructions.
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM empresas")));
    // The panel works on this recordset, which still holds the deleted company until it is read
    // again.
    QVERIFY(m.empresas->requery());
    const QString extras = m.contexto().programa().LocalPath + QStringLiteral("/Extras");
    QVERIFY(QDir().mkpath(extras));
    const QString pdf = extras + QStringLiteral("/datos.pdf");
    // An empty file will do, because the viewer is replaced and nothing reads it.
    if (instalado) {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList abiertos;
    // Takes the place of the desktop's viewer: it notes the path and gives the row's answer. It
    // refers to locals of this test, so the former opener is put back right after the step, before
    // a failing check could leave the test with this one still installed.
    const common::DocumentOpener previo = common::setDocumentOpener([&](const QString &documento) {
        abiertos << documento;
        return abre;
    });
    // Queued beforehand, because the offer of a copy in the row without a viewer wants its answer
    // inside the call.
    m.mensajes().queueAnswer(common::MessageAnswer::No);
    auto panel = m.panel();
    panel->OpcionesModelos_FSCommand(QStringLiteral("Paso1"), QString());
    common::setDocumentOpener(previo);

    // The installed folder is found whatever its case.
    QCOMPARE(abiertos, instalado ? QStringList { pdf } : QStringList());
    const QStringList textos = m.mensajes().texts();
    QCOMPARE(textos.size(), mensaje.isEmpty() ? 0 : 1);
    if (mensaje.isEmpty())
        return;
    QVERIFY2(textos.first().startsWith(mensaje), qPrintable(textos.first()));
    QVERIFY2(textos.first().contains(QStringLiteral("datos.pdf")), qPrintable(textos.first()));
    if (instalado)
        QVERIFY(textos.first().contains(QDir::toNativeSeparators(pdf)));
    for (const char *otro : { "Word", "Acrobat", "Windows" })
        QVERIFY2(!textos.first().contains(QLatin1String(otro)), otro);
}

// The steps without companies or models: the messages, the tab strip hidden.
void TestPanelModelos::pasosSinEmpresasNiModelos()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM anomodelo")));
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM empresas")));
    QVERIFY(m.empresas->requery());
    VentanasGrabadas ventanas;
    auto panel = m.panel(&ventanas);
    QList<int> informes;
    panel->setInforme([&informes](int indice) { informes.append(indice); });
    auto *solapa = shelltest::hijo<QTabWidget>(*panel, "Solapa1");
    const QString sinEmpresas = QStringLiteral(
        "No existen empresas definidas, pulse sobre añadir para crear una empresa sobre la que introducir "
        "modelos para poder generar informes.");
    for (const char *paso : { "paso3", "paso4" }) {
        // The tab strip is shown again on each pass because the refused step before it has hidden
        // it.
        solapa->show();
        panel->OpcionesModelos_FSCommand(QString::fromLatin1(paso), QString());
        QCOMPARE(m.mensajes().texts(), QStringList { sinEmpresas });
        QVERIFY(!solapa->isVisible());
        m.mensajes().clear();
    }
    // "paso2" opens the report-purpose dialog anyway.
    panel->OpcionesModelos_FSCommand(QStringLiteral("paso2"), QString());
    QCOMPARE(ventanas.llamadas.size(), 1);
    QCOMPARE(ventanas.llamadas.constFirst().modelo.idano, 0);
    QVERIFY(informes.isEmpty());

    // A type chosen with no company selected creates nothing.
    data::Recordset tipos;
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM tipomodelos")));
    QVERIFY(datatest::ejecutar(m.db(),
                               QStringLiteral("INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) "
                                              "VALUES (2, 'Plan General Contable 2007', 1)")));
    // The handler gets the type list from its caller, so an open recordset on tipomodelos takes
    // the place of the lookup window.
    QVERIFY(tipos.open(m.db(), QStringLiteral("SELECT * FROM tipomodelos")));
    panel->TipoModelo_RegistroSeleccionado(&tipos);
    QCOMPARE(m.mensajes().texts(),
             QStringList { QStringLiteral(
                 "No hay seleccionada ninguna empresa de la lista de empresas. Debe seleccionar una.") });
    QCOMPARE(datatest::primerValor(m.db(), QStringLiteral("SELECT COUNT(*) FROM anomodelo")).toInt(), 0);
}

void TestPanelModelos::pasosHalvexSinModelos()
{
    PREPARAR_MUNDO(m, ProgramId::Halvex);
    // The company stays and only its models go, which is enough for the three steps to refuse.
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM anomodelo")));
    VentanasGrabadas ventanas;
    auto panel = m.panel(&ventanas);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(shelltest::hijo<QWidget>(*panel, qPrintable(QStringLiteral("paso(%1)").arg(i))));
        panel->paso_Click(i);
    }
    QCOMPARE(m.mensajes().texts(),
             QStringList(3, QStringLiteral("No existe una empresa creada, debe crearla primero")));
    QVERIFY(ventanas.llamadas.isEmpty());
    // This program's panel has steps in place of the grid and the tabs, which is why columnaMetodo
    // accepts a missing Lista2 for it.
    QVERIFY(!shelltest::hijo<QWidget>(*panel, "Lista2"));
    QVERIFY(!shelltest::hijo<QWidget>(*panel, "Solapa1"));
}

// halvex's model change sets BPGC and tells the report road; merovane
// without models refuses every step with its warning.
void TestPanelModelos::cambioDeModeloHalvexYMerovaneSinModelos()
{
    {
        // In a block of its own, so this world is destroyed and the former context restored before
        // the second m is built.
        PREPARAR_MUNDO(m, ProgramId::Halvex);
        m.almacen().BPGC = false;
        auto panel = m.panel();
        QSignalSpy cambiado(panel.get(), &PanelModelos::modeloCambiado);
        QVERIFY(panel->Modelos().moveNext());
        QCOMPARE(cambiado.size(), 1);
        QVERIFY(m.almacen().BPGC);
        QVERIFY(m.mensajes().texts().isEmpty());
        // With no grid, the caption says whether the company has models.
        auto *info = shelltest::hijo<QLabel>(*panel, "Info");
        QCOMPARE(info->text(), QStringLiteral("Talleres Ruiz SL"));
        QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM anomodelo")));
        // The rows were deleted past the panel, so the caption changes when the models are loaded
        // again.
        panel->CargarModelos();
        QCOMPARE(info->text(), QStringLiteral("No hay Modelos definidos"));
    }
    PREPARAR_MUNDO(m, ProgramId::Merovane);
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM anomodelo")));
    VentanasGrabadas ventanas;
    auto panel = m.panel(&ventanas);
    // Here 'paso1' is refused as well, whereas quintara shows its instructions even without a
    // company.
    for (const char *paso : { "paso1", "paso2", "paso3", "paso4" })
        panel->OpcionesModelos_FSCommand(QString::fromLatin1(paso), QString());
    QCOMPARE(m.mensajes().texts(),
             QStringList(4, QStringLiteral("No existe una empresa creada, debe crearla primero")));
    QVERIFY(ventanas.llamadas.isEmpty());
}

// A model through the type lookup (with a filter that would hide it), its
// copy and its deletion, each leaving the right model selected.
void TestPanelModelos::crearDuplicarEliminar()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DELETE FROM tipomodelos")));
    QVERIFY(datatest::ejecutar(m.db(),
                               QStringLiteral("INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) "
                                              "VALUES (2, 'Plan General Contable 2007', 1), "
                                              "(0, 'Modelo 201 del Impuesto sobre Sociedades', 2)")));
    auto panel = m.panel();
    auto *filtro = shelltest::hijo<QComboBox>(*panel, "mostrarmodelosCombo");
    // With this filter on, a new model of quarter 1 would not be listed; the creation has to
    // switch the filter back to show it.
    filtro->setCurrentIndex(filtro->findText(QStringLiteral("Anuales")));
    QCOMPARE(panel->Modelos().recordCount(), 1);

    panel->añadirano_Click();
    auto *lookup = panel->window()->findChild<data::TablaGenericaSQL *>(QStringLiteral("tipomodelo"));
    QVERIFY(lookup);
    QVERIFY(lookup->isVisible());
    QVERIFY(lookup->Data1()->find(data::Recordset::fieldEquals(QStringLiteral("idtipomodelo"), 0)));
    // Sends the lookup's signal as if the row for type 0 had been picked; the recordset's current
    // row carries the choice.
    Q_EMIT lookup->RegistroSeleccionado(lookup->Data1());
    QVERIFY2(m.mensajes().texts().isEmpty(), qPrintable(m.mensajes().texts().join(u'|')));
    const qint64 nuevo = panel->Modelos().value(u"idano").toLongLong();
    QVERIFY(nuevo != kModeloAnual && nuevo != kModeloTrimestre);
    QCOMPARE(filtro->currentText(), QStringLiteral("Todos los Modelos"));
    // Two models from preparar and the new one; the copy makes four, and the deletion brings it
    // back to three.
    QCOMPARE(panel->Modelos().recordCount(), 3);
    QCOMPARE(panel->Modelos().value(u"tipomodelo").toInt(), 0);
    // A new model starts in quarter 1 of the current year, without notes.
    QCOMPARE(panel->Modelos().value(u"trimestre").toInt(), 1);
    QCOMPARE(comoFecha(panel->Modelos().value(u"ano")).year(), QDate::currentDate().year());
    QCOMPARE(panel->Modelos().value(u"observacion").toInt(), 0);

    // The copy of the second model becomes the selected one.
    QVERIFY(panel->Modelos().find(data::Recordset::fieldEquals(QStringLiteral("idano"), kModeloTrimestre),
                                  data::Recordset::SearchDirection::Forward));
    panel->DuplicarModelo_Click();
    QVERIFY2(m.mensajes().texts().isEmpty(), qPrintable(m.mensajes().texts().join(u'|')));
    const qint64 copia = panel->Modelos().value(u"idano").toLongLong();
    QVERIFY(copia != kModeloTrimestre && copia != nuevo);
    QCOMPARE(panel->Modelos().value(u"observaciones").toString(), QStringLiteral("Copia de Modelo "));
    QCOMPARE(shelltest::hijo<QTextEdit>(*panel, "Texto2")->toPlainText(), QStringLiteral("Copia de Modelo "));

    // Deleting it after Yes: gone, another model selected.
    m.mensajes().queueAnswer(common::vbYes);
    panel->EliminarModelo_Click();
    QCOMPARE(m.mensajes().texts().size(), 1);
    QVERIFY(filaModelo(m.db(), copia).isEmpty());
    QCOMPARE(panel->Modelos().recordCount(), 3);
    QVERIFY(panel->Modelos().hasCurrentRow());
}

// A save the database refuses: the message, the row read again as stored.
void TestPanelModelos::guardadoFallido()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    // The trigger is made after the panel has loaded and aborts any UPDATE of anomodelo, whatever
    // the columns.
    QVERIFY(datatest::ejecutar(m.db(),
                               QStringLiteral("CREATE TRIGGER rechazar BEFORE UPDATE ON anomodelo "
                                              "BEGIN SELECT RAISE(ABORT, 'fila bloqueada'); END")));
    panel->ElegirTrimestre_Click(3, QStringLiteral("3º Trimestre"));
    QCOMPARE(m.mensajes().texts().size(), 1);
    QVERIFY(m.mensajes().texts().constFirst().startsWith(QStringLiteral("Error al guardar el modelo: ")));
    // The cause in Spanish; the driver's own text goes to the log only.
    QVERIFY(m.mensajes().texts().constFirst().size() > QStringLiteral("Error al guardar el modelo: ").size());
    QVERIFY(!m.mensajes().texts().constFirst().contains(QStringLiteral("fila bloqueada")));
    QCOMPARE(panel->Modelos().value(u"idano").toLongLong(), kModeloAnual);
    // The refused 3 is gone from the recordset too, and the edit has ended; otherwise screen and
    // table would disagree.
    QCOMPARE(panel->Modelos().value(u"trimestre").toInt(), 5);
    QCOMPARE(panel->Modelos().editMode(), data::Recordset::EditMode::None);
    QCOMPARE(filaModelo(m.db(), kModeloAnual).value(QStringLiteral("trimestre")).toInt(), 5);
}

// Copy and deletion that fail: their messages, and no model row more or less.
void TestPanelModelos::duplicarYEliminarFallidos()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    // The copy and the deletion fail without these tables, while anomodelo itself can still be
    // written; a half-done operation would show as a count other than two.
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DROP TABLE contablebpgc")));
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("DROP TABLE graficosevolucion")));
    const auto modelos = [&] {
        return datatest::primerValor(m.db(), QStringLiteral("SELECT COUNT(*) FROM anomodelo")).toLongLong();
    };

    panel->DuplicarModelo_Click();
    QCOMPARE(m.mensajes().texts().size(), 1);
    QVERIFY(m.mensajes().texts().constFirst().startsWith(QStringLiteral("Error al duplicar el modelo: ")));
    QCOMPARE(modelos(), 2);
    QCOMPARE(panel->Modelos().value(u"idano").toLongLong(), kModeloAnual);
    m.mensajes().clear();

    // The question names the company and the year in four digits; No keeps it.
    m.mensajes().queueAnswer(common::vbNo);
    panel->EliminarModelo_Click();
    QCOMPARE(m.mensajes().texts(),
             QStringList { QStringLiteral("¿Estás seguro de desear eliminar el modelo de la Empresa "
                                          "'Talleres Ruiz SL' del año 2024?") });
    QCOMPARE(modelos(), 2);
    m.mensajes().clear();

    m.mensajes().queueAnswer(common::vbYes);
    panel->EliminarModelo_Click();
    // The question comes first and the error second, hence at(1) below.
    QCOMPARE(m.mensajes().texts().size(), 2);
    QVERIFY(m.mensajes().texts().at(1).startsWith(QStringLiteral("Error al eliminar el modelo: ")));
    QCOMPARE(modelos(), 2);
}

// --- rights --------------------------------------------------------------------------------

void TestPanelModelos::sinUsuarioNoSeEscribe()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    // The user leaves after the panel is built, so the right to write must be asked for at each
    // action and not once at the start.
    m.sesion.conectado = false;
    const qint64 antes
        = datatest::primerValor(m.db(), QStringLiteral("SELECT COUNT(*) FROM anomodelo")).toLongLong();

    panel->DuplicarModelo_Click();
    QCOMPARE(m.mensajes().texts(), QStringList { kSinUsuario });
    m.mensajes().clear();
    // No answer is queued: the refusal comes before the question.
    panel->EliminarModelo_Click();
    QCOMPARE(m.mensajes().texts(), QStringList { kSinUsuario });
    m.mensajes().clear();
    panel->ElegirTrimestre_Click(3, QStringLiteral("3º Trimestre"));
    QCOMPARE(m.mensajes().texts(), QStringList { kSinUsuario });
    m.mensajes().clear();
    // 2030 is within the range allowed, so the refusal is due to the missing user.
    QVERIFY(!panel->CambiarAnoModelo(2030));
    QCOMPARE(m.mensajes().texts(), QStringList { kSinUsuario });
    m.mensajes().clear();
    auto *texto2 = shelltest::hijo<QTextEdit>(*panel, "Texto2");
    // Notes are refused at the first key, not when the box is left, and the box is emptied again.
    QTest::keyClicks(texto2, QStringLiteral("x"));
    QCOMPARE(m.mensajes().texts(), QStringList { kSinUsuario });
    QVERIFY(texto2->toPlainText().isEmpty());

    QCOMPARE(datatest::primerValor(m.db(), QStringLiteral("SELECT COUNT(*) FROM anomodelo")).toLongLong(),
             antes);
    const QVariantMap fila = filaModelo(m.db(), kModeloAnual);
    QCOMPARE(fila.value(QStringLiteral("trimestre")).toInt(), 5);
    QCOMPARE(comoFecha(fila.value(QStringLiteral("ano"))), QDate(2024, 2, 29));
    QCOMPARE(fila.value(QStringLiteral("observacion")).toInt(), 0);
    // Reading goes on.
    QVERIFY(panel->Modelos().moveNext());
}

// --- lost connection ----------------------------------------------------------------------------

void TestPanelModelos::conexionPerdida()
{
    PREPARAR_MUNDO(m, ProgramId::Quintara);
    auto panel = m.panel();
    QSignalSpy perdida(panel.get(), &PanelModelos::conexionPerdida);

    // Another failure (no such table) shows the engine's text only.
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("ALTER TABLE anomodelo RENAME TO anomodelo_aparte")));
    panel->CargarModelos();
    QCOMPARE(perdida.size(), 0);
    QCOMPARE(m.mensajes().texts().size(), 1);
    m.mensajes().clear();
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("ALTER TABLE anomodelo_aparte RENAME TO anomodelo")));

    // The database gone and its connection closed: it cannot be reached again.
    m.conexion().ConexionPersistenteCerrar();
    QVERIFY(QFile::rename(m.fichero(), m.fichero() + QStringLiteral(".aparte")));
    // A folder takes the file's place. With the path merely free, SQLite would create a new empty
    // database there and the opening would succeed.
    QVERIFY(QDir().mkpath(m.fichero()));
    panel->CargarModelos();
    // The file goes back before the checks, so a failing check does not leave the folder in its
    // place.
    QDir().rmdir(m.fichero());
    QFile::rename(m.fichero() + QStringLiteral(".aparte"), m.fichero());
    // The signal replaces the message here: the panel itself says nothing.
    QCOMPARE(perdida.size(), 1);
    QVERIFY(m.mensajes().texts().isEmpty());
}

// A company's name is data: shown as typed, whatever markup it seems to hold,
// as every program installs the plain-text rule of the labels.
void TestPanelModelos::nombresComoTexto_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::newRow("picture") << QStringLiteral("<img src=\"file:///tmp/x.png\"> Imagen");
    QTest::newRow("huge letter") << QStringLiteral("<span style=\"font-size:200pt\">G</span>");
    // Shown as plain text, the entity keeps its five characters instead of turning into an
    // ampersand.
    QTest::newRow("bold and entity") << QStringLiteral("<b>ACME</b> &amp; hijos");
}

void TestPanelModelos::nombresComoTexto()
{
    QFETCH(QString, nombre);
    // Installed on the application, so it has to be in place before the panel creates its labels.
    common::instalarEtiquetasTextoPlano(*QCoreApplication::instance());
    PREPARAR_MUNDO(m, ProgramId::Halvex);
    QVERIFY(datatest::ejecutar(m.db(), QStringLiteral("UPDATE empresas SET nombre = ? WHERE idempresa = ?"),
                               { nombre, kEmpresa }));
    QVERIFY(m.empresas->requery());
    auto panel = m.panel();
    QLabel *mostrada = nullptr;
    // text() returns the string as set, whatever the format, so finding the label proves nothing
    // about how it is drawn; the format and the height are checked for that.
    for (QLabel *l : panel->findChildren<QLabel *>()) {
        if (l->text() == nombre)
            mostrada = l;
    }
    QVERIFY2(mostrada, "the company's name is shown");
    QCOMPARE(mostrada->textFormat(), Qt::PlainText);
    // Shown as a line of text: neither a picture nor a 200-point letter.
    QVERIFY(mostrada->sizeHint().height() < 3 * mostrada->fontMetrics().height());
}

VENNICK_TEST_WIDGETS_MAIN(TestPanelModelos)
#include "tst_panelmodelos.moc"
