// What the report takes from the run's calculation object besides the
// variables: the continuing-operations table of the account of year N+1,
// the plan settings; and the path of the local reference database the loan
// arithmetic reads.
#include "common/tests/support/fakeeditor.h"
#include "common/tests/support/testenvironment.h"
#include "strategic/report/corvane2008.h"
#include "strategic/engine/tests/support/proyeccionfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using informeplan::Corvane2008;

class TestOperacionesContinuadas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tablaDelAnoSiguiente_data();
    void tablaDelAnoSiguiente();
    void ajustesDelPlan();
    void baseDeReferencia_data();
    void baseDeReferencia();

private:
    strategictest::ProyeccionFixture m_f;
};

void TestOperacionesContinuadas::initTestCase()
{
    QVERIFY(m_f.preparar());
}

void TestOperacionesContinuadas::tablaDelAnoSiguiente_data()
{
    QTest::addColumn<int>("cuentas");
    QTest::addColumn<bool>("conDatos");
    QTest::addColumn<bool>("conEditor");
    QTest::addColumn<QString>("esperado");

    // The accounts N-1 to N+3 hold a different base each: only N+1's shows.
    QTest::newRow("the account of year N+1") << 5 << true << true << "base [1.234,50] %V [30]";
    // Silent, the markers left in place.
    QTest::newRow("no account N+1") << 2 << true << true << "base [@media_PYG1@] %V [@%VPYG1@]";
    QTest::newRow("no calculation object") << 5 << false << true << "base [@media_PYG1@] %V [@%VPYG1@]";
    QTest::newRow("no editor") << 5 << true << false << "";
}

void TestOperacionesContinuadas::tablaDelAnoSiguiente()
{
    QFETCH(int, cuentas);
    QFETCH(bool, conDatos);
    QFETCH(bool, conEditor);
    QFETCH(QString, esperado);

    m_f.rehacerEstados();
    const double bases[] = { 11.0, 22.0, 1234.5, 44.0, 55.0 };
    for (int k = 1; k <= 5; ++k) {
        statements::c_Definicion_Proyecciones &dps = m_f.pyg(k).Operaciones_continuadas.DPS;
        dps.Clear();
        auto &d = dps.Add(std::make_shared<statements::c_Definicion_Proyeccion>(), QStringLiteral("PYG1"),
                          QStringLiteral("linea_PYG1"));
        d.Media = bases[k - 1];
        d.Porcentaje_Variabilidad_respecto_INCN = 0.1f * float(k);
    }
    statements::C_PYGs &pygs = m_f.datos().Estados_Financieros.pygs;
    while (pygs.Count() > cuentas)
        pygs.Remove(pygs.Count());

    testsupport::FakeEditor editor(QStringLiteral("base [@media_PYG1@] %V [@%VPYG1@]"));
    Corvane2008::RellenarTablaOperacionesContinuadas(conEditor ? &editor : nullptr,
                                                     conDatos ? &m_f.datos() : nullptr);
    if (conEditor)
        QCOMPARE(editor.text, esperado);
}

// The plan type, its financing and the number of experiments, as the rules
// read them from the calculation object.
void TestOperacionesContinuadas::ajustesDelPlan()
{
    strategic::C_politicasEstrategicas &p = m_f.politicas();
    p.Datos_Extra.TipoPlanEstrategico = 2;
    p.Datos_Extra.FinanciacionExterna = true;
    p.NumeroExperimentos = 999;
    const std::optional<informeplan::AjustesPlan> a = informeplan::ajustesPlan(&m_f.datos());
    QVERIFY(a);
    QCOMPARE(a->TipoPlanEstrategico, 2);
    QCOMPARE(a->FinanciacionExterna, true);
    QCOMPARE(a->NumeroExperimentos, qint16(999));
    QVERIFY(!informeplan::ajustesPlan(nullptr));
}

void TestOperacionesContinuadas::baseDeReferencia_data()
{
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<int>("forma"); // of the folder: 0 as it is, 1 with "/" at its end, 2 Windows form
    QTest::addColumn<bool>("encontrada");

    QTest::newRow("tablas.mdb") << "tablas.mdb" << 0 << true;
    QTest::newRow("in capitals") << "TABLAS.MDB" << 0 << true;
    QTest::newRow("mixed case, folder with a separator at its end") << "Tablas.Mdb" << 1 << true;
    QTest::newRow("folder as the loan passes it") << "tablas.mdb" << 2 << true;
    QTest::newRow("another database") << "otra.mdb" << 0 << false;
    QTest::newRow("a longer name") << "tablas.mdb.bak" << 0 << false;
    QTest::newRow("no name") << "" << 0 << false;
}

// "tablas.mdb" in any case gives the installed file below the folder, found
// without regard to case; any other name nothing. No connection string.
void TestOperacionesContinuadas::baseDeReferencia()
{
    QFETCH(QString, fichero);
    QFETCH(int, forma);
    QFETCH(bool, encontrada);

    QTemporaryDir instalacion;
    QVERIFY(instalacion.isValid());
    const QString carpeta = instalacion.filePath(QStringLiteral("datoslocales/data"));
    QVERIFY(QDir().mkpath(carpeta));
    QFile f(carpeta + QStringLiteral("/Tablas.mdb"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QString pasada = carpeta;
    if (forma == 1)
        pasada += u'/';
    else if (forma == 2)
        pasada = instalacion.path() + QStringLiteral("\\datoslocales\\data\\");
    const QString ruta = Corvane2008::CadenaConexionMdb(fichero, pasada);
    QCOMPARE(ruta, encontrada ? f.fileName() : QString());
}

VENNICK_TEST_MAIN(TestOperacionesContinuadas)
#include "tst_operacionescontinuadas.moc"
