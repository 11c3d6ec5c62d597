// The automatic import from the main window on the engine under test: a
// quoted exchange file makes the company and model, opens the workspace on
// them and presses the report command; a refused file, or nobody signed in
// with the sign-in cancelled, writes nothing; CargadoPrimeraVez is True
// again on every way out.
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/tests/support/widgetsmain.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"
#include "workspace/intercambiocontable.h"
#include "workspace/tests/intercambiofixture.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/importacionintercambio.h"
#include "workspace/widgets/tests/principalfixture.h"

#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <memory>

using intercambiotest::textoIntercambio;

namespace {

// Runs the main window's import on real files and judges it by the messages recorded, the rows
// counted in the tables and the workspace window left behind. The database and the import's date
// are set up once for the whole class; init then empties the tables and opens a new signed-in main
// window for each test or data row, and cleanup closes it. A test writes its text with fichero,
// passes the path to AutoejecutarVorentaReport and checks afterwards, so the exact counts rest on
// init having run first.
const QString kPrimerMensaje = QStringLiteral(
    "Se ha solicitado la ejecución de Quintara desde un programa externo: 'Conta', a continuación se "
    "introducirán los datos automáticamente en Quintara y se generará el informe Vorenta-Report de estos "
    "datos");
const QString kCorrecto = QStringLiteral("Proceso de exportación de datos correcto. Pulse 'Generar Informe "
                                         "Vorenta-Report' para ver el informe de la empresa.");

} // namespace

class TestImportacionIntercambio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void importaYAbreElEspacio();
    void rechazoNoEscribeNada_data();
    void rechazoNoEscribeNada();
    void sinSesionNoEscribeNada();

private:
    qint64 contar(const QString &tabla) { return m_entorno.contar(tabla); }
    // The path is the same on each call. A failed write ends the program with qFatal because
    // QVERIFY, which leaves its function with a bare return, cannot stand in one that returns a
    // QString.
    QString fichero(const QByteArray &contenido)
    {
        const QString ruta = m_entorno.carpetas().root() + QStringLiteral("/intercambio.txt");
        if (!intercambiotest::escribir(ruta, contenido))
            qFatal("exchange file not written");
        return ruta;
    }

    espaciotest::Principal m_entorno;
    // Borrowed from m_entorno after abrir and set back to null in cleanup; they must not be
    // deleted here.
    shell::Form1 *m_principal = nullptr;
    shell::OLogin *m_login = nullptr;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    workspace::RelojImportacion m_relojAnterior;
};

void TestImportacionIntercambio::initTestCase()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    QVERIFY2(m_entorno.prepararBase(std::move(t), &error), qPrintable(error));
    // The import takes a set date instead of today's, so its result does not change with the day
    // the tests run. The former clock is kept and put back in cleanupTestCase.
    m_relojAnterior = workspace::setRelojImportacion([] { return QDate(2024, 2, 29); });
}

void TestImportacionIntercambio::cleanupTestCase()
{
    workspace::setRelojImportacion(m_relojAnterior);
    m_entorno.soltarBase();
}

void TestImportacionIntercambio::init()
{
    // The recorder exists before the window opens and outlives its closing in cleanup, so a
    // message from opening would also land in the list that the tests compare from its first
    // entry.
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    // anomodelo holds the company's id, so it is emptied before empresas; the import test counts
    // exactly one row afterwards and needs this empty start.
    for (const char *tabla :
         { "mod201p4", "mod201p5", "contablepyg", "contablebalance", "anomodelo", "empresas" })
        QVERIFY(m_entorno.ejecutar(QStringLiteral("DELETE FROM ") + QLatin1String(tabla)));
    m_entorno.abrir(common::ProgramId::Quintara, nullptr, false);
    m_principal = &m_entorno.principal();
    m_login = &m_entorno.login();
    m_entorno.contexto().setSession(m_login);
    m_login->setLogueado(true);
    // The main window is handed this factory for the workspace and, below, the import function.
    // The cast to Empresas1 in importaYAbreElEspacio relies on the factory chosen here.
    m_principal->setCreadorVentanaEmpresas(
        [](shell::Form1 &principal) { return workspace::crearVentanaEmpresas(principal, nullptr); });
    m_principal->setImportadorIntercambio(workspace::AutoejecutarVorentaReport);
    common::setProgramTitle(QStringLiteral("Quintara"));
}

void TestImportacionIntercambio::cleanup()
{
    m_entorno.cerrar();
    m_principal = nullptr;
    m_login = nullptr;
    m_mensajes.reset();
}

void TestImportacionIntercambio::importaYAbreElEspacio()
{
    const QString ruta = fichero((u'"' + textoIntercambio() + QStringLiteral("\"\r\n")).toUtf8());
    m_principal->AutoejecutarVorentaReport(ruta);
    QVERIFY(m_principal->CargadoPrimeraVez);
    QCOMPARE(m_mensajes->beepCount(), 1);
    const QStringList textos = m_mensajes->texts();
    // At least two, not exactly two; the check guards the at() calls below and prints the texts
    // when it fails.
    QVERIFY2(textos.size() >= 2, qPrintable(textos.join(u'|')));
    QCOMPARE(textos.at(0), kPrimerMensaje);
    QCOMPARE(m_mensajes->records().at(0).icon, common::MessageIcon::Information);
    QCOMPARE(textos.at(1), kCorrecto);

    QCOMPARE(contar(QStringLiteral("empresas")), 1);
    QCOMPARE(contar(QStringLiteral("anomodelo")), 1);
    QCOMPARE(contar(QStringLiteral("mod201p5")), 1);
    // The workspace shows the imported company and model.
    shell::VentanaEmpresas *empresas = m_principal->ventanaEmpresas();
    QVERIFY(empresas);
    QVERIFY(empresas->ventana()->isVisible());
    QVERIFY(empresas->Empresas().hasCurrentRow());
    QCOMPARE(empresas->Empresas().value(u"nombre").toString(), QStringLiteral("Acme, S.L."));
    QVERIFY(empresas->Modelos().hasCurrentRow());
    QCOMPARE(empresas->Modelos().value(u"trimestre").toInt(), 6);
    // The models panel was toggled from its full height.
    auto *w = static_cast<workspace::Empresas1 *>(empresas->ventana());
    QCOMPARE(w->altoTwips(), workspace::Empresas1::AltoMinimoTwips);
    // IMPORTACION_ESPERA (milliseconds) keeps the workspace on screen for a
    // look at it (under xvfb-run with QT_QPA_PLATFORM=xcb).
    if (const int espera = qEnvironmentVariableIntValue("IMPORTACION_ESPERA"); espera > 0)
        QTest::qWait(espera);

    // A second import of the same file adds no company or model.
    m_principal->AutoejecutarVorentaReport(ruta);
    QVERIFY(m_principal->CargadoPrimeraVez);
    QCOMPARE(contar(QStringLiteral("empresas")), 1);
    QCOMPARE(contar(QStringLiteral("anomodelo")), 1);
}

void TestImportacionIntercambio::rechazoNoEscribeNada_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("mensaje"); // "@" stands for the file's path
    QTest::newRow("sin comillas") << textoIntercambio().toUtf8()
                                  << QStringLiteral(
                                         "La variable 'empresa' no se encuentra en el fichero temporal "
                                         "de intercambio de contabilidad '@' (línea 1, sin el '#' que la "
                                         "cierra)");
    // The quotes are kept here, so the refusal comes from the one replaced value and not from the
    // missing quotes of the row above.
    QTest::newRow("trimestre=x")
        << ('"' + textoIntercambio({ { QStringLiteral("trimestre"), QStringLiteral("x") } }).toUtf8() + '"')
        << QStringLiteral(
               "El valor 'x' de la variable 'trimestre' (línea 1) del fichero temporal de intercambio de "
               "contabilidad no es válido. No se ha importado ningún dato.");
    QTest::newRow("vacío") << QByteArray()
                           << QStringLiteral("La variable 'Nombreprograma' no se encuentra en el fichero "
                                             "temporal de intercambio de contabilidad '@' (leído hasta la "
                                             "línea 1)");
    // 17 × 1,048,576 = 17,825,792 bytes: refused for size, with a message that names neither path
    // nor line.
    QTest::newRow("17 MiB") << QByteArray(17 * 1024 * 1024, '#')
                            << QStringLiteral("Error en LeerficheroDatos: El fichero es demasiado grande.");
}

void TestImportacionIntercambio::rechazoNoEscribeNada()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, mensaje);
    const QString ruta = fichero(contenido);
    m_principal->AutoejecutarVorentaReport(ruta);
    // The whole list is compared, so the refusal is the single message and kPrimerMensaje was not
    // shown before it. The copy keeps mensaje itself unchanged while replace puts in the path.
    QCOMPARE(m_mensajes->texts(), QStringList { QString(mensaje).replace(u'@', ruta) });
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Critical);
    QVERIFY(m_principal->CargadoPrimeraVez);
    QVERIFY(!m_principal->ventanaEmpresas());
    for (const char *tabla :
         { "empresas", "anomodelo", "contablepyg", "contablebalance", "mod201p4", "mod201p5" })
        QVERIFY2(contar(QLatin1String(tabla)) == 0, tabla);
}

void TestImportacionIntercambio::sinSesionNoEscribeNada()
{
    m_login->setLogueado(false);
    const QString ruta = fichero((u'"' + textoIntercambio() + u'"').toUtf8());
    // The sign-in dialog is cancelled as soon as it shows.
    bool visto = false;
    // The import blocks in the modal dialog's own event loop, so the timer has to run before the
    // call. activeModalWidget is null until the dialog shows, and those ticks do nothing.
    QTimer cancelar;
    cancelar.setInterval(20);
    connect(&cancelar, &QTimer::timeout, this, [&] {
        if (auto *dialogo = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            visto = true;
            dialogo->reject();
        }
    });
    cancelar.start();
    m_principal->AutoejecutarVorentaReport(ruta);
    cancelar.stop();
    // Without this the test could pass with no dialog ever shown.
    QVERIFY(visto);
    // The announcement comes before the sign-in and the refusal after it; no company or model is
    // stored by then.
    QCOMPARE(m_mensajes->texts(),
             (QStringList {
                 kPrimerMensaje,
                 QStringLiteral("Importación cancelada: debe iniciar sesión para introducir los datos.") }));
    QVERIFY(m_principal->CargadoPrimeraVez);
    QCOMPARE(contar(QStringLiteral("empresas")), 0);
    QCOMPARE(contar(QStringLiteral("anomodelo")), 0);
}

VENNICK_TEST_WIDGETS_MAIN(TestImportacionIntercambio)
#include "tst_importacionintercambio.moc"
