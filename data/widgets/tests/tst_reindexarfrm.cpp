// The re-keying window on the engine under test: its captions and layout,
// Escape; a run that works closes it, the model box having shown each
// further model's fresh key; a failing step leaves every row as it was, says
// so and keeps the window open with the codes as typed; bad codes are
// refused with a warning; nobody signed in, nothing is written.
#include "common/tests/support/sesionprueba.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "data/tests/support/reindexacionfixture.h"
#include "data/widgets/reindexarfrm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using data::Reindexacion;
using data::ReindexarFRM;

namespace {

// A value that does not convert becomes 0, so a query that finds no row also reads as 0. Compare
// against a non-zero value when the row's existence matters.
qint64 entero(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {})
{
    return datatest::primerValor(db, sql, valores).toLongLong();
}

// The window on company 7, its codes typed and shown.
void preparar(ReindexarFRM &ventana, const QString &empresa, const QString &ano)
{
    // QVERIFY and QCOMPARE return from this helper alone when they fail. The failure is recorded,
    // but the calling test goes on with a window that is only partly prepared.
    QVERIFY(ventana.Inicializar(datatest::kEmpresa));
    // One model is expected here, and runClosesTheWindow builds on that: one model means one fresh
    // key shown.
    QCOMPARE(ventana.Modelos(), QList<qint64> { datatest::kModelo });
    ventana.idempresa()->setText(empresa);
    ventana.Idano()->setText(ano);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
}

} // namespace

// Every test builds its own data, session and window, in that order, so the window is destroyed
// first while the connection and session it was given still exist.
class TestReindexarFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsAndLayout();
    void runClosesTheWindow();
    void failingStepKeepsCodesAndRows();
    void refusals_data();
    void refusals();
};

void TestReindexarFRM::captionsAndLayout()
{
    VENNICK_MUNDO_REINDEXACION(m, false);
    testsupport::SesionPrueba sesion;
    ReindexarFRM ventana(m.conexion(), sesion);
    QCOMPARE(ventana.windowTitle(), QStringLiteral("Reindexación de Empresa para Sincronización."));
    // The type bits are compared as a whole because Qt::Tool shares bits with Qt::Dialog and
    // Qt::Window. A bare test with & would also succeed for an ordinary dialog.
    QVERIFY((ventana.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
    // At 96 dpi 15 twips make a pixel, so 5865 by 2475 twips is 391 by 165 pixels.
    QCOMPARE(ventana.size(), QSize(common::twipsToWholePixels(5865), common::twipsToWholePixels(2475)));
    QCOMPARE(ventana.idempresa()->text(), QStringLiteral("0"));
    QCOMPARE(ventana.Idano()->text(), QStringLiteral("0"));
    QCOMPARE(ventana.idempresa()->geometry(), common::twipsRect(465, 1215, 2535, 345));
    QCOMPARE(ventana.Idano()->geometry(), common::twipsRect(3105, 1200, 2535, 345));
    QCOMPARE(ventana.Reindexar()->text(), QStringLiteral("Reindexar"));
    QCOMPARE(ventana.Reindexar()->geometry(), common::twipsRect(4410, 1620, 1245, 405));
    QStringList etiquetas;
    for (const QLabel *l : ventana.findChildren<QLabel *>())
        etiquetas << l->text();
    // findChildren gives the labels in child order. Sorting ties the check to the captions alone,
    // and comparing the whole list makes an extra label fail it.
    etiquetas.sort();
    QCOMPARE(etiquetas,
             (QStringList { QStringLiteral("Código de Año"), QStringLiteral("Código de Empresa") }));
    // Nothing supplied: no company, no model.
    QCOMPARE(ventana.Idempresaantiguo(), 0);
    QVERIFY(ventana.Modelos().isEmpty());

    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTest::keyClick(&ventana, Qt::Key_Escape);
    QVERIFY(!ventana.isVisible());
}

void TestReindexarFRM::runClosesTheWindow()
{
    VENNICK_MUNDO_REINDEXACION(m, true);
    testsupport::SesionPrueba sesion;
    ReindexarFRM ventana(m.conexion(), sesion);
    preparar(ventana, QStringLiteral("900"), QStringLiteral("9000"));
    QStringList mostradas;
    // Connected after preparar, so the typed 9000 is not in the list; what it holds was put there
    // by the run.
    connect(ventana.Idano(), &QLineEdit::textChanged, this,
            [&](const QString &texto) { mostradas << texto; });
    // Taking a key here uses it up, so the first key the run can get is k0 + 1.
    const qint64 k0 = m.conexion().DameKey();

    QTest::mouseClick(ventana.Reindexar(), Qt::LeftButton);
    // Checked first so that a run that fails prints the window's own messages instead of a bare
    // "still visible".
    QVERIFY2(m.mensajes().count() == 0, qPrintable(m.mensajes().texts().join(u'|')));
    QVERIFY(!ventana.isVisible());
    // Escape hides the window too; the result is what tells a finished run from a dismissal.
    QCOMPARE(ventana.result(), int(QDialog::Accepted));
    QCOMPARE(mostradas, QStringList { QString::number(k0 + 1) });
    const QSqlDatabase db = m.db();
    // 900 can't come from a missing row, which would read as 0, so this also proves that model
    // 9000 exists.
    QCOMPARE(entero(db, QStringLiteral("SELECT idempresa FROM anomodelo WHERE idano = ?"), { 9000 }), 900);
    QCOMPARE(entero(db, QStringLiteral("SELECT COUNT(*) FROM empresas WHERE idempresa = ?"), { 900 }), 1);
}

void TestReindexarFRM::failingStepKeepsCodesAndRows()
{
    VENNICK_MUNDO_REINDEXACION(m, true);
    // The snapshot must be taken before the button is pressed, as it is the reference for the
    // comparison after the failure.
    const QMap<QString, QStringList> antes = m.foto();
    testsupport::SesionPrueba sesion;
    ReindexarFRM ventana(m.conexion(), sesion);
    // The hook is asked with a step and answers with an error text. An empty text lets the step go
    // on, so the run fails at ClavesMod201p5 and that text ends up after "Error en Reindexar: " in
    // the message.
    ventana.setFallarEn([](Reindexacion::Paso paso) {
        return paso == Reindexacion::Paso::ClavesMod201p5 ? QStringLiteral("la clave no se ha podido cambiar")
                                                          : QString();
    });
    preparar(ventana, QStringLiteral("900"), QStringLiteral("9000"));

    QTest::mouseClick(ventana.Reindexar(), Qt::LeftButton);
    QCOMPARE(m.mensajes().count(), 1);
    QCOMPARE(m.mensajes().last().text,
             QStringLiteral("Error en Reindexar: la clave no se ha podido cambiar"));
    QCOMPARE(m.mensajes().last().icon, common::MessageIcon::Critical);
    QCOMPARE(m.foto(), antes);
    QVERIFY(ventana.isVisible());
    QCOMPARE(ventana.idempresa()->text(), QStringLiteral("900"));
    QCOMPARE(ventana.Idano()->text(), QStringLiteral("9000"));
    // The button has to be usable again, so that the run can be repeated from the same window.
    QVERIFY(ventana.Reindexar()->isEnabled());
}

void TestReindexarFRM::refusals_data()
{
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<QString>("ano");
    QTest::addColumn<bool>("conectado");
    QTest::addColumn<QString>("mensaje");
    // Each row spoils one thing and keeps the rest good, so the message shows which check refused
    // it. Here "9a" is not a number.
    QTest::newRow("company code") << "9a"
                                  << "9000" << true << Reindexacion::TextoCodigoEmpresa.toString();
    // "-3" reads as a number but is negative, and is refused like text that is no number.
    QTest::newRow("model code") << "900"
                                << "-3" << true << Reindexacion::TextoCodigoAno.toString();
    // 8 is well formed, so the refusal comes from the data: it needs company 8 to be among the
    // fixture's rows.
    QTest::newRow("company in use") << "8"
                                    << "9000" << true << "Ya existe una empresa con el código 8.";
    QTest::newRow("signed out") << "900"
                                << "9000" << false
                                << "No hay ningún usuario conectado: no se ha modificado ningún dato.";
}

void TestReindexarFRM::refusals()
{
    QFETCH(QString, empresa);
    QFETCH(QString, ano);
    QFETCH(bool, conectado);
    QFETCH(QString, mensaje);
    VENNICK_MUNDO_REINDEXACION(m, true);
    const QMap<QString, QStringList> antes = m.foto();
    testsupport::SesionPrueba sesion;
    ReindexarFRM ventana(m.conexion(), sesion);
    preparar(ventana, empresa, ano);
    // Signed out after the window was opened: the press reads the state.
    sesion.conectado = conectado;

    QTest::mouseClick(ventana.Reindexar(), Qt::LeftButton);
    // The whole list is compared, so a second message after the first refusal would fail the test.
    QCOMPARE(m.mensajes().texts(), QStringList { mensaje });
    // A refusal warns with Exclamation, while a step that fails during the run reports Critical.
    QCOMPARE(m.mensajes().last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(m.foto(), antes);
    QVERIFY(ventana.isVisible());
    QCOMPARE(ventana.idempresa()->text(), empresa);
    QCOMPARE(ventana.Idano()->text(), ano);
}

VENNICK_TEST_WIDGETS_MAIN(TestReindexarFRM)

#include "tst_reindexarfrm.moc"
