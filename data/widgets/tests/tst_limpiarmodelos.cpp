// The clean-up window of orphan model rows, offscreen, on the engine under
// test: its controls where the layout puts them, a run by its button (the
// counter, the information box, the window closed), a database without
// orphans, a failure shown as a warning with the counter as it stood, and an
// empty last table that leaves the bar at 0 with the previous maximum.
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/variants.h"
#include "data/sqldialect.h"
#include "data/tests/support/limpiezafixture.h"
#include "data/widgets/limpiarmodelos.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using common::MessageIcon;
using data::LimpiarModelos;
using limpiezatest::ejecutar;
using limpiezatest::Mundo;

class TestLimpiarModelos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void runByItsButton_data();
    void runByItsButton();
    void failureShowsTheWarning();
    void emptyLastTableLeavesTheBarAtZero();
    void repeatedYearsKeepTheReadRow_data();
    void repeatedYearsKeepTheReadRow();
};

void TestLimpiarModelos::layout()
{
    // The check comes before the database is opened, so the other engines skip without that work.
    if (testsupport::engineUnderTest() != testsupport::Engine::SQLite)
        QSKIP("the same window on every engine");
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    // Ownership of the database moves into the Mundo; from here on it is reached only through m.
    QVERIFY(m.preparar(std::move(t)));
    LimpiarModelos w(m.conexion());
    QCOMPARE(w.windowTitle(), QStringLiteral("Analizando e Indexando la Base de Datos"));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(w.size(), QSize(common::twipsToWholePixels(6915), common::twipsToWholePixels(2715)));
    // The expected state of one control: its object name, its rectangle and its text in UTF-8.
    struct Control
    {
        const char *nombre;
        QRect sitio;
        const char *texto;
    };
    const Control controles[] = {
        { "Label1", common::twipsRect(345, 330, 6315, 630),
          "Por medio de esta opción se analizarán los modelos e índices de la base de datos, para comprobar "
          "que son correctos. Es recomendable realizar esta operación antes de crear una copia de "
          "seguridad." },
        { "Command1", common::twipsRect(1725, 960, 3420, 435), "Analizar Modelos" },
        { "Label7", common::twipsRect(495, 1440, 5865, 330), "Estructurando Base de Datos" },
        { "Progreso1", common::twipsRect(735, 1755, 5610, 345), "" },
        { "Label2", common::twipsRect(495, 2160, 5865, 330), "Estructurando Base de Datos" },
    };
    for (const Control &c : controles) {
        // Controls are found by object name, so renaming one in the window breaks these tests.
        auto *control = w.findChild<QWidget *>(QString::fromLatin1(c.nombre));
        QVERIFY2(control, c.nombre);
        QCOMPARE(control->geometry(), c.sitio);
        // Only labels and buttons have their text compared; the empty text given for Progreso1 is
        // not checked.
        if (auto *l = qobject_cast<QLabel *>(control))
            QCOMPARE(l->text(), QString::fromUtf8(c.texto));
        if (auto *b = qobject_cast<QPushButton *>(control))
            QCOMPARE(b->text(), QString::fromUtf8(c.texto));
    }
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label7"))->font().pointSizeF(), 9.75);
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->font().pointSizeF(), 9.75);
    QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("Progreso1"))->value(), 0);
}

void TestLimpiarModelos::runByItsButton_data()
{
    QTest::addColumn<bool>("huerfanas");
    QTest::addColumn<QString>("contador");
    // The 10 must agree with the number of orphans that llenarCaso creates; changing that case
    // means changing this text and the checks on the surviving keys.
    QTest::newRow("the orphans of the case") << true << QStringLiteral("Registros Corregidos: 10");
    QTest::newRow("no orphan") << false << QStringLiteral("Registros Corregidos: 0");
}

void TestLimpiarModelos::runByItsButton()
{
    QFETCH(bool, huerfanas);
    QFETCH(QString, contador);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    // The case without orphans still has a row to examine: it belongs to company 1, which is
    // inserted with it, so the run must count 0 and leave it alone.
    if (huerfanas)
        QVERIFY(limpiezatest::llenarCaso(db));
    else
        QVERIFY(
            limpiezatest::fila(db, QStringLiteral("mod201p4"), 1, 1, 11)
            && ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (1, 'Uno')")));
    const QStringList antes = limpiezatest::todo(db);
    common::ScopedMessageRecorder mensajes;
    LimpiarModelos w(m.conexion());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The click returns when the run is over, so the results can be read at once.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

    // The window has closed by now but still exists as a local variable, so its labels can be
    // read. It must not delete itself on closing.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), contador);
    // The whole list is compared, so an additional warning would fail the test too.
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("La base de datos se ha reindexado correctamente") });
    QCOMPARE(mensajes.last().icon, MessageIcon::Information);
    QVERIFY(!w.isVisible());
    if (huerfanas) {
        QCOMPARE(w.contador(), 10);
        // Besides the count, the surviving keys are checked, so removing ten wrong rows would not
        // pass.
        QCOMPARE(limpiezatest::claves(db, QStringLiteral("anomodelo")), QList<qint64> { 11 });
        // The parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(limpiezatest::claves(db, QStringLiteral("estructuradecostesvariables")),
                 (QList<qint64> { 115, 116 }));
    } else {
        QCOMPARE(limpiezatest::todo(db), antes);
    }
}

// A row without a company key: the warning, no information box, every row
// back and the counter as it stood; the window closes.
void TestLimpiarModelos::failureShowsTheWarning()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    // The orphans give the run something to remove, so finding every row back afterwards shows
    // that the work was undone.
    QVERIFY(limpiezatest::llenarCaso(db));
    // The Null company key is what makes the run fail.
    QVERIFY(
        limpiezatest::fila(db, QStringLiteral("modelo"), 900, QVariant(QMetaType::fromType<qint64>()), 11));
    const QStringList antes = limpiezatest::todo(db);
    common::ScopedMessageRecorder mensajes;
    LimpiarModelos w(m.conexion());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *boton = w.findChild<QPushButton *>(QStringLiteral("Command1"));
    // The run's own call, as the repair option makes it: the window stays.
    QVERIFY(!w.EstructurarBasedeDatos());
    QCOMPARE(mensajes.texts(),
             QStringList { QStringLiteral("Error en EstructurarBasedeDatos: Uso no válido de Null") });
    QCOMPARE(mensajes.last().icon, MessageIcon::Exclamation);
    // The orphans already counted when the run failed are not left in the counter.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
             QStringLiteral("Registros Corregidos: 0"));
    QCOMPARE(w.contador(), 0);
    // The button must work again after a failure; the click below depends on it.
    QVERIFY(boton->isEnabled());
    QVERIFY(w.isVisible());
    QCOMPARE(limpiezatest::todo(db), antes);

    // By the button: the same warning, no information box, and it closes.
    QTest::mouseClick(boton, Qt::LeftButton);
    // The recorder keeps the first warning, so 2 means the click added exactly one message.
    QCOMPARE(mensajes.count(), 2);
    QCOMPARE(mensajes.last().text, QStringLiteral("Error en EstructurarBasedeDatos: Uso no válido de Null"));
    QVERIFY(!w.isVisible());
}

void TestLimpiarModelos::emptyLastTableLeavesTheBarAtZero()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (1, 'Uno')")));
    // The three rows belong to an existing company, so none is an orphan; they only give the bar a
    // maximum of 3.
    for (qint64 k = 1; k <= 3; ++k)
        QVERIFY(limpiezatest::fila(db, QStringLiteral("graficosevolucion"), k, 1, 11));
    common::ScopedMessageRecorder mensajes;
    LimpiarModelos w(m.conexion());
    w.show();
    QVERIFY(w.EstructurarBasedeDatos());
    auto *barra = w.findChild<QProgressBar *>(QStringLiteral("Progreso1"));
    // The label names the last table examined, anomodelo, which has no rows here.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label7"))->text(), QStringLiteral("Analizando anomodelo"));
    QCOMPARE(barra->value(), 0);
    // The 3 comes from graficosevolucion; an empty table resets the value but not the maximum.
    QCOMPARE(barra->maximum(), 3);
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(),
             QStringLiteral("Registros Corregidos: 0"));
    // Called by its owner the run shows nothing of its own.
    QCOMPARE(mensajes.count(), 0);
}

void TestLimpiarModelos::repeatedYearsKeepTheReadRow_data()
{
    QTest::addColumn<bool>("quitar");
    QTest::newRow("yes: one row per year") << true;
    QTest::newRow("no: nothing changes") << false;
}

// A model the previous version doubled (its history table had no rule of
// one row per year), with figures saved into both copies of a year by the
// previous version's statements: the run offers to keep the row the history
// window reads (the lowest key), with the figures it lacks from the others
// and its sums worked out again, names a figure that differs and the rows it
// removed; other models keep theirs.
void TestLimpiarModelos::repeatedYearsKeepTheReadRow()
{
    QFETCH(bool, quitar);
    VENNICK_OPEN_TEST_DATABASE(t);
    Mundo m;
    QVERIFY(m.preparar(std::move(t)));
    const QSqlDatabase db = m.db();
    // The unique index on model and year has to go first, or the repeated rows below would be
    // refused.
    QVERIFY(datatest::quitarIndice(db, m.motor(), QStringLiteral("modelo"),
                                   QStringLiteral("modelo_idanomodelo_ano_unique")));
    QVERIFY(ejecutar(db, QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (1, 'Uno')")));
    QVERIFY(limpiezatest::fila(db, QStringLiteral("anomodelo"), 11, 1, 11));
    QVERIFY(limpiezatest::fila(db, QStringLiteral("anomodelo"), 12, 1, 12));
    // Each entry is idmodelo, idanomodelo and ano. Model 11 has 2019 three times (201, 205, 207)
    // and 2020 twice (202, 209), so three rows are surplus; model 12 has each year once and serves
    // as the control.
    const qint64 filas[][3] = { { 201, 11, 2019 }, { 202, 11, 2020 }, { 205, 11, 2019 }, { 207, 11, 2019 },
                                { 209, 11, 2020 }, { 301, 12, 2019 }, { 302, 12, 2020 } };
    for (const auto &f : filas)
        QVERIFY(ejecutar(db,
                         QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano) "
                                        "VALUES (?, ?, 1, ?)"),
                         { f[0], f[1], f[2] }));
    // The figures as the previous version's history save wrote them.
    const QString guardar = QStringLiteral("UPDATE modelo SET ext = ?, cli = ?, neto = ?, acexplotacion = ?, "
                                           "visible = ? WHERE idmodelo = ?");
    // A Null that carries its type stands for a figure the row lacks, which is not the same as 0.
    const QVariant vacia(QMetaType::fromType<double>());
    // The row to keep for 2019 has ext 8 and lacks cli.
    QVERIFY(ejecutar(db, guardar, { 8.0, vacia, vacia, 8.0, data::SqlDialect::trueValue(), 201 }));
    // This copy offers both cases: its cli of 5.5 fills a gap, while its ext of 99 clashes with
    // the 8 already there and must only be reported.
    QVERIFY(ejecutar(db, guardar, { 99.0, 5.5, vacia, 104.5, data::SqlDialect::falseValue(), 205 }));
    // Row 202 was given no figures, so the neto of 40 can pass to it without a clash.
    QVERIFY(ejecutar(db, guardar, { vacia, vacia, 40.0, vacia, data::SqlDialect::falseValue(), 209 }));
    QVERIFY(ejecutar(db, guardar, { 3.0, vacia, vacia, 3.0, data::SqlDialect::trueValue(), 301 }));
    const QStringList antes = limpiezatest::todo(db);

    common::ScopedMessageRecorder mensajes;
    // The answer is queued before the click because the question comes up in the middle of the
    // run.
    mensajes.queueAnswer(quitar ? common::MessageAnswer::Yes : common::MessageAnswer::No);
    LimpiarModelos w(m.conexion());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

    // The same list serves the question and the report, ordered by year and then by key. Row 207
    // has no figures, so its line names only the row it joins.
    const QString lista = QStringLiteral(
        "Empresa «Uno», modelo 11, año 2019: fila 205, se une a la fila 201; pasan sus cifras de Deudores "
        "comerciales y otras cuentas a cobrar; cifras distintas que no pasan: Existencias 99,00 (queda 8,00)\n"
        "Empresa «Uno», modelo 11, año 2019: fila 207, se une a la fila 201\n"
        "Empresa «Uno», modelo 11, año 2020: fila 209, se une a la fila 202; pasan sus cifras de Patrimonio "
        "neto");
    // A No gives two messages, the question and the closing text; a Yes puts the report between
    // them.
    QStringList esperados { LimpiarModelos::PreguntaRepetidas.toString() + lista };
    if (quitar)
        esperados << QStringLiteral("Se han quitado 3 filas repetidas; cada año de cada modelo conserva la "
                                    "fila que muestra la ventana de datos históricos, con las cifras que le "
                                    "faltaban:\n")
                + lista;
    esperados << LimpiarModelos::TextoCorrecto.toString();
    QCOMPARE(mensajes.texts(), esperados);
    QCOMPARE(mensajes.records().at(0).buttons, common::MessageButtons::YesNo);
    QVERIFY(!w.isVisible());
    if (!quitar) {
        // After a No the duplicates are still there, so the checks on merged rows do not apply.
        QCOMPARE(limpiezatest::todo(db), antes);
        return;
    }
    // The lowest key of each year stays: 201 out of 201, 205 and 207, and 202 out of 202 and 209.
    QCOMPARE(limpiezatest::claves(db, QStringLiteral("modelo")), (QList<qint64> { 201, 202, 301, 302 }));
    // A column name cannot be a bound value, so it is put into the SQL text; the key is bound.
    const auto valor = [&](const char *columna, qint64 clave) {
        return datatest::primerValor(
            db, QStringLiteral("SELECT %1 FROM modelo WHERE idmodelo = ?").arg(QLatin1String(columna)), { clave });
    };
    QCOMPARE(valor("ext", 201).toDouble(), 8.0);
    QCOMPARE(valor("cli", 201).toDouble(), 5.5);
    // The sum is worked out from the merged figures, 8 + 5.5 = 13.5; it is neither the old 8 of
    // row 201 nor the 104.5 of row 205.
    QCOMPARE(valor("acexplotacion", 201).toDouble(), 13.5);
    // The statements above never wrote this column, so its value can only come from the run.
    QCOMPARE(valor("cc_explotacion", 201).toDouble(), 13.5);
    // No copy of 2019 had a neto, so it stays Null and does not become 0.
    QVERIFY(common::isNullValue(valor("neto", 201)));
    QCOMPARE(valor("neto", 202).toDouble(), 40.0);
    // Row 202 received only neto; with neither ext nor cli present this sum stays Null.
    QVERIFY(common::isNullValue(valor("acexplotacion", 202)));
    // A row that took nothing keeps what it had.
    QCOMPARE(valor("ext", 301).toDouble(), 3.0);
    // Still Null although the row has an ext of 3: sums are worked out again only for rows that
    // received figures.
    QVERIFY(common::isNullValue(valor("cc_explotacion", 301)));
}

VENNICK_TEST_WIDGETS_MAIN(TestLimpiarModelos)
#include "tst_limpiarmodelos.moc"
