// The report road of the workspace on the engine under test, with a
// recording report window: the report command's checks per program, a
// program without a road, "Análisis Patrimonial" where the road does not
// offer it; the period texts and lengths.
#include "common/nodisponible.h"
#include "common/tests/support/widgetsmain.h"
#include "workspace/widgets/tests/support/caminoprueba.h"

using common::ProgramId;
using workspace::Empresas1;

Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// A road with only the generation: no "Análisis Patrimonial".
class CaminoMinimo final : public workspace::CaminoPrograma
{
public:
    bool generar(workspace::EspacioInforme &, const workspace::DefinicionInforme &) override { return false; }
    void terminar(workspace::EspacioInforme &) override { }
    QString nombrePdf(workspace::EspacioInforme &) override { return QString(); }
};

} // namespace

class TestCaminoInforme : public caminotest::FixtureCamino
{
    Q_OBJECT

private Q_SLOTS:
    void comprobacionesDelComando_data();
    void comprobacionesDelComando();
    void analisisPatrimonialNoDisponible_data();
    void analisisPatrimonialNoDisponible();
    void periodos_data();
    void periodos();
};

void TestCaminoInforme::comprobacionesDelComando_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<int>("datos"); // 0 none, 1 a company, 2 a company with a model
    QTest::addColumn<QString>("mensaje");
    const QString sinEmpresas = Empresas1::TextoSinEmpresas.toString();
    const QString sinModelos = Empresas1::TextoSinModelos.toString().arg(QStringLiteral("Acme"));
    for (const auto &[nombre, p] :
         { std::pair { "quintara", ProgramId::Quintara }, std::pair { "merovane", ProgramId::Merovane },
           std::pair { "halvex", ProgramId::Halvex } }) {
        QTest::addRow("%s sin empresas", nombre) << p << 0 << sinEmpresas;
        QTest::addRow("%s sin modelos", nombre) << p << 1 << sinModelos;
        // No road plugged in: not available, after the checks.
        QTest::addRow("%s sin camino", nombre) << p << 2 << common::TextoNoDisponible.toString();
    }
}

void TestCaminoInforme::comprobacionesDelComando()
{
    QFETCH(ProgramId, programa);
    QFETCH(int, datos);
    QFETCH(QString, mensaje);
    if (datos == 1)
        QVERIFY(ejecutar(
            QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (1, 'Acme', 'B1')")));
    if (datos == 2)
        empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(programa);
    w.GenerarAnalisisBoton_Click(1);
    QCOMPARE(m_mensajes->texts(), QStringList { mensaje });
    QVERIFY(!w.DefinirInforme());
    QCOMPARE(m_informesCreados, 0);
}

void TestCaminoInforme::analisisPatrimonialNoDisponible_data()
{
    QTest::addColumn<bool>("conCamino"); // a road that does not offer it, or none
    QTest::newRow("camino sin el análisis") << true;
    QTest::newRow("sin camino") << false;
}

void TestCaminoInforme::analisisPatrimonialNoDisponible()
{
    // With the working-capital window at hand the command still says it is
    // not available, before any check, and values nothing.
    QFETCH(bool, conCamino);
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    if (conCamino)
        w.setCaminoInforme(std::make_unique<CaminoMinimo>());
    caminotest::CapitalFalso capital;
    w.setVentanaCapitalCirculante(&capital);
    w.Command3_Click();
    QCOMPARE(m_mensajes->texts(), QStringList { common::TextoNoDisponible.toString() });
    QVERIFY(capital.pasos.isEmpty());
    QVERIFY(m_ejecutor.modelos.isEmpty());
}

void TestCaminoInforme::periodos_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("dias");
    QTest::newRow("0") << 0 << "(Trimestre Inicial)" << 90;
    QTest::newRow("5") << 5 << "(Año Completo)" << 360;
    QTest::newRow("6") << 6 << " del 01/01/2009 al 30/06/2009" << 180;
    QTest::newRow("9") << 9 << "(No definido el Periodo)" << 360;
}

void TestCaminoInforme::periodos()
{
    QFETCH(int, codigo);
    QFETCH(QString, texto);
    QFETCH(int, dias);
    QVERIFY(
        ejecutar(QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (1, 'Acme', 'B1')")));
    QVERIFY(ejecutar(QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                    "fechainicio, fechafinal) VALUES (10, 1, 2, ?, ?, ?, ?)"),
                     { QDate(2008, 1, 1), codigo, QDate(2009, 1, 1), QDate(2009, 6, 30) }));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.NumeroDiasPeriodo = -1;
    QCOMPARE(w.TextoPeriodoModelo(), texto);
    QCOMPARE(w.NumeroDiasPeriodo, dias);
}

VENNICK_TEST_WIDGETS_MAIN(TestCaminoInforme)
#include "tst_caminoinforme.moc"
