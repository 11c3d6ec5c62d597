// The accrual policy dialog driven through its controls on the fixture
// company (SQLite): its look, the caps as boxes are left or Enter is
// pressed, "Modificado" on every key release, "Salir" saving and listing
// the line (a failed save keeps the dialog open), the title-bar box saving
// nothing; both close the dialog.
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/ui/tests/support/averia.h"
#include "strategic/ui/widgets/politicasestrategicasdpsfrm.h"
#include "common/tests/support/teclasalt.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using common::NumberBox;
using estrategiatest::Modelo;
using estrategiatest::Mundo;
using strategic::PoliticasEstrategicasDPS_FRM;

namespace {

// Reads back the row of the model's year. The value is a list of lines between "@" marks: a row
// with no line listed holds "@", and saving npbi turns it into "@NPBI@".
QString modificadoGuardado(const QSqlDatabase &db, const Modelo &m)
{
    return estrategiatest::primerValor(db,
                                       QStringLiteral("SELECT modificado FROM karn_politicas_estrategicas "
                                                      "WHERE idano = ?"),
                                       { m.idano })
        .toString();
}

double importeGuardado(const QSqlDatabase &db, const Modelo &m, int k)
{
    return estrategiatest::primerValor(
               db,
               QStringLiteral("SELECT %1 FROM karn_politicas_estrategicas WHERE idano = ?")
                   .arg(data::SqlDialect::forDatabase(db).quoteIdentifier(QStringLiteral("%1npbi").arg(k))),
               { m.idano })
        .toDouble();
}

// Types a number into a box and presses Enter.
void teclear(NumberBox *caja, const QString &texto)
{
    // Selecting first makes the typed digits replace the old amount instead of being inserted into
    // it.
    caja->selectAll();
    QTest::keyClicks(caja, texto);
    // Enter is what makes the dialog apply its caps to the box. It is also one more key release,
    // so a text of three digits counts as four Modificado events.
    QTest::keyClick(caja, Qt::Key_Return);
}

} // namespace

// Each slot builds its own Mundo and Modelo, so what one test saves or breaks in the database is
// not seen by the next.
class TestPoliticasEstrategicasDPS_FRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksAsDesigned();
    void boxesRunTheCapsAndSalirSaves();
    void salirWithAFailedSaveStays();
    void titleBarBoxSavesNothing();
};

void TestPoliticasEstrategicasDPS_FRM::looksAsDesigned()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    auto *dialogo = new PoliticasEstrategicasDPS_FRM(mundo.empresa(), nullptr);
    // The test never deletes the dialog: it is expected to destroy itself once closed. The
    // QPointer turns null when that happens, which is how the tests see it; the raw pointer must
    // not be used after that.
    QPointer<PoliticasEstrategicasDPS_FRM> vivo(dialogo);
    // The arguments are the opening balance, the year, the line's column, its caption and a count
    // of listed lines. Descargado hands that count back, one higher when "Salir" adds a line that
    // was not yet listed.
    dialogo->Inicializar(20000.0, m.idano, QStringLiteral("npbi"),
                         QStringLiteral("Provisiones a largo plazo"), 4);
    dialogo->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialogo));

    QCOMPARE(dialogo->objectName(), QStringLiteral("PoliticasEstrategicasDPS_FRM"));
    QCOMPARE(dialogo->windowTitle(), QStringLiteral("Políticas Estratégicas"));
    QCOMPARE(dialogo->size(), QSize(common::twipsToWholePixels(8250), common::twipsToWholePixels(4185)));
    QVERIFY(dialogo->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!dialogo->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    for (int i = 0; i < 3; ++i) {
        auto *titulo = dialogo->findChild<QLabel *>(QStringLiteral("epigrafe(%1)").arg(i));
        QVERIFY(titulo);
        QCOMPARE(titulo->text(), QStringLiteral("Provisiones a largo plazo"));
    }
    QVERIFY(dialogo->findChild<QLabel *>(QStringLiteral("ayuda(0)")));
    QVERIFY(!dialogo->findChild<QGroupBox *>(QStringLiteral("Frame3"))->isEnabled());
    QCOMPARE(dialogo->findChild<QPushButton *>(QStringLiteral("Command1"))->text(), QStringLiteral("&Salir"));
    QVERIFY(dialogo->findChild<QPushButton *>(QStringLiteral("Command1"))->isVisible());
    const QStringList faltas = testsupport::faltasDeTeclas(*dialogo);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
    // Stored 500, 550, 600 for npbi.
    QCOMPARE(dialogo->findChild<NumberBox *>(QStringLiteral("importe(1)"))->valueOr(-1), 500.0);
    QCOMPARE(dialogo->findChild<NumberBox *>(QStringLiteral("Saldos(0)"))->valueOr(-1), 20000.0);
    // The balance left after the three stored amounts: 20000 - 500 - 550 - 600 = 18350.
    QCOMPARE(dialogo->findChild<NumberBox *>(QStringLiteral("Saldos(3)"))->valueOr(-1), 18350.0);
    dialogo->close();
    // The check retries while events run, because the object may be destroyed some time after
    // close() returns.
    QTRY_VERIFY(vivo.isNull());
}

void TestPoliticasEstrategicasDPS_FRM::boxesRunTheCapsAndSalirSaves()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    auto *dialogo = new PoliticasEstrategicasDPS_FRM(mundo.empresa(), nullptr);
    QPointer<PoliticasEstrategicasDPS_FRM> vivo(dialogo);
    // The line is passed in capitals here and in small letters when it is opened again below; both
    // must mean the same column and the same entry in the list.
    dialogo->Inicializar(1000.0, m.idano, QStringLiteral("NPBI"), QStringLiteral("Provisiones"), 4);
    dialogo->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialogo));
    QSignalSpy modificado(dialogo, &PoliticasEstrategicasDPS_FRM::Modificado);
    QSignalSpy descargado(dialogo, &PoliticasEstrategicasDPS_FRM::Descargado);

    NumberBox *importe[4] { nullptr };
    NumberBox *saldos[4] { nullptr };
    // The loop starts at 0 although there is no importe(0): Saldos(0) is the opening balance, with
    // no amount of its own, so importe[0] has to stay null.
    for (int k = 0; k <= 3; ++k) {
        importe[k] = dialogo->findChild<NumberBox *>(QStringLiteral("importe(%1)").arg(k));
        saldos[k] = dialogo->findChild<NumberBox *>(QStringLiteral("Saldos(%1)").arg(k));
    }
    QVERIFY(!importe[0]);
    teclear(importe[1], QStringLiteral("300"));
    teclear(importe[2], QStringLiteral("300"));
    teclear(importe[3], QStringLiteral("300"));
    // Each balance is the one before it less that year's amount: 1000 - 300 = 700, then 400, then
    // 100.
    QCOMPARE(saldos[1]->valueOr(-1), 700.0);
    QCOMPARE(saldos[2]->valueOr(-1), 400.0);
    QCOMPARE(saldos[3]->valueOr(-1), 100.0);
    // Three digits and Enter, three times: one event per key released.
    QCOMPARE(modificado.count(), 12);

    // Year 1 leaves 700, so 800 is cut to 700 and the balance falls to 0. Nothing remains for year
    // 3, so its earlier 300 must drop to 0 without that box being touched.
    teclear(importe[2], QStringLiteral("800"));
    QCOMPARE(importe[2]->valueOr(-1), 700.0);
    QCOMPARE(saldos[2]->valueOr(-1), 0.0);
    QCOMPARE(importe[3]->valueOr(-1), 0.0);
    QCOMPARE(saldos[3]->valueOr(-1), 0.0);

    QTest::mouseClick(dialogo->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    // Descargado is counted right after the click, before any waiting, so it has to be emitted
    // while the click is handled. The spy keeps its own record and can be read even after the
    // dialog is gone.
    QCOMPARE(descargado.count(), 1);
    // Opened with a count of 4, and npbi was not yet listed, so the count comes back as 5.
    QCOMPARE(descargado.first().first().toInt(), 5);
    QTRY_VERIFY(vivo.isNull());
    const QSqlDatabase db = mundo.dbEmpresa();
    QCOMPARE(importeGuardado(db, m, 1), 300.0);
    QCOMPARE(importeGuardado(db, m, 2), 700.0);
    // This 0 is a stored one: the same row has just given 300 and 700.
    QCOMPARE(importeGuardado(db, m, 3), 0.0);
    QCOMPARE(modificadoGuardado(db, m), QStringLiteral("@NPBI@"));
    QCOMPARE(mundo.mensajes().texts(), QStringList());

    // Opened again for the same line and left: listed once still.
    auto *otra = new PoliticasEstrategicasDPS_FRM(mundo.empresa(), nullptr);
    QSignalSpy otraDescarga(otra, &PoliticasEstrategicasDPS_FRM::Descargado);
    // The count passed is now 5, as the first dialog reported it. The line is already listed, so
    // it must come back as 5 and not 6, while the new amount of 250 is still saved.
    otra->Inicializar(1000.0, m.idano, QStringLiteral("npbi"), QStringLiteral("Provisiones"), 5);
    otra->show();
    teclear(otra->findChild<NumberBox *>(QStringLiteral("importe(1)")), QStringLiteral("250"));
    QTest::mouseClick(otra->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(otraDescarga.first().first().toInt(), 5);
    QCOMPARE(modificadoGuardado(db, m), QStringLiteral("@NPBI@"));
    QCOMPARE(importeGuardado(db, m, 1), 250.0);
}

// "Salir" whose save fails (the file locked by another program) says so and
// leaves the dialog open with what was typed; once the file is free it saves.
void TestPoliticasEstrategicasDPS_FRM::salirWithAFailedSaveStays()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    averiatest::Averia averia;
    // The fault is prepared before the dialog exists but set off later by romper(), so loading the
    // line and typing the amount work normally and just the save meets it.
    QVERIFY(averia.preparar(mundo.empresa(), averiatest::falloDelMotor()));
    auto *dialogo = new PoliticasEstrategicasDPS_FRM(mundo.empresa(), nullptr);
    QPointer<PoliticasEstrategicasDPS_FRM> vivo(dialogo);
    dialogo->Inicializar(1000.0, m.idano, QStringLiteral("NPBI"), QStringLiteral("Provisiones"), 4);
    dialogo->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialogo));
    QSignalSpy descargado(dialogo, &PoliticasEstrategicasDPS_FRM::Descargado);
    auto *importe = dialogo->findChild<NumberBox *>(QStringLiteral("importe(1)"));
    teclear(importe, QStringLiteral("300"));

    QVERIFY(averia.romper());
    auto *salir = dialogo->findChild<QPushButton *>(QStringLiteral("Command1"));
    QTest::mouseClick(salir, Qt::LeftButton);
    QCOMPARE(mundo.mensajes().count(), 1);
    QVERIFY(dialogo->isVisible());
    QCOMPARE(descargado.count(), 0);
    // The typed amount must survive the failed save, since the second click below saves it without
    // any further typing.
    QCOMPARE(importe->valueOr(-1), 300.0);

    QVERIFY(averia.reparar());
    // Drops the message of the failed save, so that the last check on messages speaks for the
    // second click alone.
    mundo.mensajes().clear();
    QTest::mouseClick(salir, Qt::LeftButton);
    QCOMPARE(descargado.count(), 1);
    QTRY_VERIFY(vivo.isNull());
    QCOMPARE(mundo.mensajes().texts(), QStringList());
    QCOMPARE(importeGuardado(mundo.dbEmpresa(), m, 1), 300.0);
}

void TestPoliticasEstrategicasDPS_FRM::titleBarBoxSavesNothing()
{
    Mundo mundo;
    const Modelo m;
    ESTRATEGIA_PREPARAR(mundo, m);
    auto *dialogo = new PoliticasEstrategicasDPS_FRM(mundo.empresa(), nullptr);
    QPointer<PoliticasEstrategicasDPS_FRM> vivo(dialogo);
    dialogo->Inicializar(1000.0, m.idano, QStringLiteral("npbi"), QStringLiteral("Provisiones"), 4);
    dialogo->show();
    QSignalSpy descargado(dialogo, &PoliticasEstrategicasDPS_FRM::Descargado);
    // Leaves a real unsaved change in the dialog; without one, finding the stored 500 afterwards
    // would prove nothing.
    teclear(dialogo->findChild<NumberBox *>(QStringLiteral("importe(1)")), QStringLiteral("10"));
    dialogo->close();
    QCOMPARE(descargado.count(), 1);
    // Closing by the title bar still emits Descargado, but with the count as it was passed in,
    // because no line was listed.
    QCOMPARE(descargado.first().first().toInt(), 4);
    QTRY_VERIFY(vivo.isNull());
    QCOMPARE(importeGuardado(mundo.dbEmpresa(), m, 1), 500.0);
    QCOMPARE(modificadoGuardado(mundo.dbEmpresa(), m), QStringLiteral("@"));
}

// The macro supplies the program's entry point. The .moc file has to be included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
VENNICK_TEST_WIDGETS_MAIN(TestPoliticasEstrategicasDPS_FRM)
#include "tst_politicasestrategicasdpsfrm.moc"
