// merovane's wizard window on a fixture model: its steps and controls, the
// failed opening, the term lists, the sales and margin mirrors, the percent
// and money boxes, the step help and its right, the descriptions and the
// closing while a run holds the program's guard.
#include "businessplan/calc/runguard.h"
#include "businessplan/entry/widgets/pasocostes.h"
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "common/tests/support/sesionprueba.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "report/editortexto.h"
#include "report/widgets/vistatexto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

using namespace asistentetest;
using businessplan::IntroducirDatosFRM1;

namespace {

template<class T> T *control(QWidget &v, const QString &nombre)
{
    T *c = v.findChild<T *>(nombre);
    if (!c)
        qWarning("no control %s", qPrintable(nombre));
    return c;
}

common::NumberBox *caja(QWidget &v, const QString &nombre)
{
    return control<common::NumberBox>(v, nombre);
}

// Types text into a box as the user does and takes it as the box's value.
bool escribir(common::NumberBox *c, const QString &texto)
{
    c->selectAll();
    QTest::keyClick(c, Qt::Key_Backspace);
    if (!texto.isEmpty())
        QTest::keyClicks(c, texto);
    return c->commitText();
}

QTabWidget *pasos(QWidget &v)
{
    return control<QTabWidget>(v, QStringLiteral("TabControl1"));
}

} // namespace

class TestIntroducirDatosFRM1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsAndControlsNamedAsTheWindow();
    void failedOpeningShowsItsErrorAndAnswersFalse();
    void openingMakesOnePlanRowAndListsEachTermOnce();
    void termChoiceStoresMirrorsAndMarksTheChart();
    void storedTermOutsideTheListSelectsNothing();
    void salesAndMarginMirrorsSettleAfterOneExchange_data();
    void salesAndMarginMirrorsSettleAfterOneExchange();
    void boxesFormatPercentLiterallyAndMoneyWithFixedSeparators();
    void matrixBoxesRangeAndFocusColours();
    void stepHelpShownAndStoredOnlyWithTheRight_data();
    void stepHelpShownAndStoredOnlyWithTheRight();
    void helpRightOfTheSignedInUser_data();
    void helpRightOfTheSignedInUser();
    void editingNoticeKeepsTheStepButShowsTheTargetsHelp();
    void stepZeroHidesTheHelpAndShowsThePrefilledDescription();
    void descriptionPictureFromOutsideIsNeitherShownNorFetched();
    void descriptionPageFollowsTheLocale_data();
    void descriptionPageFollowsTheLocale();
    void runInProgressKeepsTheStepAndTheWindow();
};

void TestIntroducirDatosFRM1::stepsAndControlsNamedAsTheWindow()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QCOMPARE(v->objectName(), QStringLiteral("IntroducirDatosFRM1"));
    QCOMPARE(v->size(), common::twipsRect(0, 0, 16800, 10050).size());
    QTabWidget *t = pasos(*v);
    QVERIFY(t);
    const QStringList titulos { QStringLiteral("Datos Iniciales"),
                                QStringLiteral("Paso 1: Estructura de Costes"),
                                QStringLiteral("Paso 2: Presupuesto de Inversión"),
                                QStringLiteral("Paso 3: Proyecciones de ingresos y gastos"),
                                QStringLiteral("Paso 4: Estructura Financiera"),
                                QStringLiteral("Paso 5: CMI") };
    QCOMPARE(t->count(), 6);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(t->tabText(i), titulos[i]);
    QCOMPARE(t->widget(1), static_cast<QWidget *>(&v->pasoCostes()));
    for (const char *n : { "empresavaloradora", "EmpresaValorada" })
        QVERIFY(control<QLineEdit>(*v, QString::fromLatin1(n)));
    QVERIFY(control<QCheckBox>(*v, QStringLiteral("autoempleo")));
    for (const char *n : { "tasa_impositiva", "tasa_libre_riesgo", "ventas_mensuales", "c5(2)",
                           "Porcentaje_iva_soportado", "porcentaje_iva_repercutido", "c51(2)", "c51(17)",
                           "TDBNumber4", "margen_contribucion1", "ventas_mensuales1" })
        QVERIFY(caja(*v, QString::fromLatin1(n)));
    for (int i = 0; i < 4; ++i)
        QVERIFY(control<QComboBox>(*v, QStringLiteral("Combo1(%1)").arg(i)));
    for (int i = 0; i <= 20; ++i)
        QVERIFY(control<QLabel>(*v, QStringLiteral("ayuda(%1)").arg(i)));
    auto *descripciones = control<QTabBar>(*v, QStringLiteral("TabDescripciones"));
    QVERIFY(descripciones);
    QCOMPARE(descripciones->tabText(0), QStringLiteral("Descripción del Proyecto"));
    QCOMPARE(descripciones->tabText(1), QStringLiteral("Descripción del Producto"));
    QCOMPARE(control<QPushButton>(*v, QStringLiteral("CalcularGrafico"))->text(),
             QStringLiteral("Calcular Gráfico"));
    auto *informe = control<QPushButton>(*v, QStringLiteral("InformeCliente"));
    QCOMPARE(informe->text(), QStringLiteral("Informe para el Emprendedor"));
    QVERIFY(!informe->isEnabled());
    for (const char *n : { "Copiar", "Pegar", "Cortar" })
        QVERIFY(control<QPushButton>(*v, QString::fromLatin1(n)));
    QVERIFY(control<report::VistaTexto>(*v, QStringLiteral("Texto")));
}

void TestIntroducirDatosFRM1::failedOpeningShowsItsErrorAndAnswersFalse()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    // Without its staff table the entry cannot bind the model.
    QVERIFY(plantest::ejecutar(mundo.db(), QStringLiteral("DROP TABLE mobe_sueldos_y_salarios")));
    auto v = mundo.ventana();
    QVERIFY(!v->Inicializar(IdEmpresa, IdAno));
    const auto ultimo = mundo.mensajes().last();
    QVERIFY2(ultimo.text.startsWith(QStringLiteral("Error en Inicializar: ")), qPrintable(ultimo.text));
    QVERIFY(ultimo.text.size() > QStringLiteral("Error en Inicializar: ").size());
    QCOMPARE(ultimo.icon, common::MessageIcon::Critical);
    QVERIFY(!v->isVisible());
}

void TestIntroducirDatosFRM1::openingMakesOnePlanRowAndListsEachTermOnce()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY2(v->Inicializar(IdEmpresa, IdAno), qPrintable(mundo.mensajes().texts().join(u'|')));
    QVERIFY2(v->Inicializar(IdEmpresa, IdAno), qPrintable(mundo.mensajes().texts().join(u'|')));
    QCOMPARE(
        mundo.valor(QStringLiteral("SELECT COUNT(*) FROM mobe_datos WHERE idano = ?"), { IdAno }).toInt(), 1);
    // The valued company shows in its bound box, the terms as "Contado".
    QCOMPARE(control<QLineEdit>(*v, QStringLiteral("EmpresaValorada"))->text(), NombreEmpresa);
    QCOMPARE(caja(*v, QStringLiteral("TDBNumber4"))->value().toDouble(), 10.0);
    for (int i = 0; i < 4; ++i) {
        QComboBox *c = control<QComboBox>(*v, QStringLiteral("Combo1(%1)").arg(i));
        QCOMPARE(c->count(), 4);
        QCOMPARE(c->currentText(), QStringLiteral("Contado"));
    }
}

void TestIntroducirDatosFRM1::termChoiceStoresMirrorsAndMarksTheChart()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    auto *image8 = control<QLabel>(*v, QStringLiteral("Image8"));
    image8->setPixmap(QPixmap(10, 10));
    auto *informe = control<QPushButton>(*v, QStringLiteral("InformeCliente"));
    informe->setEnabled(true);
    QComboBox *proveedores = control<QComboBox>(*v, QStringLiteral("Combo1(2)"));
    QCOMPARE(proveedores->itemText(3), QStringLiteral("A 90 Días"));
    proveedores->setCurrentIndex(3);
    Q_EMIT proveedores->activated(3);
    QCOMPARE(control<QComboBox>(*v, QStringLiteral("Combo1(3)"))->currentIndex(), 3);
    QCOMPARE(control<QComboBox>(*v, QStringLiteral("Combo1(1)"))->currentIndex(), 0);
    QVERIFY(image8->pixmap().isNull());
    QVERIFY(!informe->isEnabled());
    QCOMPARE(
        mundo
            .valor(QStringLiteral("SELECT politica_cobros_pagos_proveedores FROM mobe_datos WHERE idano = ?"),
                   { IdAno })
            .toInt(),
        90);
    QCOMPARE(
        mundo
            .valor(QStringLiteral("SELECT politica_cobros_pagos_clientes FROM mobe_datos WHERE idano = ?"),
                   { IdAno })
            .toInt(),
        1);
}

void TestIntroducirDatosFRM1::storedTermOutsideTheListSelectsNothing()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    QComboBox *clientes = control<QComboBox>(*v, QStringLiteral("Combo1(0)"));
    clientes->setCurrentIndex(2);
    QVERIFY(plantest::ejecutar(
        mundo.db(),
        QStringLiteral("UPDATE mobe_datos SET politica_cobros_pagos_clientes = 45 WHERE idano = ?"),
        { IdAno }));
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    // Emptied and filled again, then nothing selected for 45 days.
    QCOMPARE(clientes->count(), 4);
    QVERIFY(clientes->currentIndex() <= 0);
    QCOMPARE(caja(*v, QStringLiteral("Politica_CobrosPagos_clientes"))->value().toInt(), 45);
}

void TestIntroducirDatosFRM1::salesAndMarginMirrorsSettleAfterOneExchange_data()
{
    QTest::addColumn<QString>("escrita");
    QTest::addColumn<QString>("espejo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("esperado");
    // The changes each box reports: an emptied box gets its 0 back.
    QTest::addColumn<int>("cambiosEscrita");
    QTest::addColumn<int>("cambiosEspejo");
    QTest::newRow("ventas en el paso 3") << "ventas_mensuales"
                                         << "ventas_mensuales1"
                                         << "4000" << 4000.0 << 1 << 1;
    QTest::newRow("ventas en el paso 5") << "ventas_mensuales1"
                                         << "ventas_mensuales"
                                         << "4000" << 4000.0 << 1 << 1;
    QTest::newRow("ventas vaciadas en el paso 3") << "ventas_mensuales"
                                                  << "ventas_mensuales1"
                                                  << "" << 0.0 << 2 << 2;
    QTest::newRow("ventas vaciadas en el paso 5") << "ventas_mensuales1"
                                                  << "ventas_mensuales"
                                                  << "" << 0.0 << 2 << 1;
    QTest::newRow("margen en el paso 1") << "margen_contribucion"
                                         << "margen_contribucion1"
                                         << "35" << 35.0 << 1 << 1;
    QTest::newRow("margen vaciado en el paso 5") << "margen_contribucion1"
                                                 << "margen_contribucion"
                                                 << "" << 0.0 << 2 << 1;
}

void TestIntroducirDatosFRM1::salesAndMarginMirrorsSettleAfterOneExchange()
{
    QFETCH(QString, escrita);
    QFETCH(QString, espejo);
    QFETCH(QString, texto);
    QFETCH(double, esperado);
    QFETCH(int, cambiosEscrita);
    QFETCH(int, cambiosEspejo);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    v->show();
    common::NumberBox *a = caja(*v, escrita);
    common::NumberBox *b = caja(*v, espejo);
    QVERIFY(a && b);
    QVERIFY(escribir(a, QStringLiteral("12")));
    auto *informe = control<QPushButton>(*v, QStringLiteral("InformeCliente"));
    informe->setEnabled(true);
    QSignalSpy cambiosA(a, &common::NumberBox::valueChanged);
    QSignalSpy cambiosB(b, &common::NumberBox::valueChanged);
    QVERIFY(escribir(a, texto));
    QCOMPARE(a->value().toDouble(), esperado);
    QCOMPARE(b->value().toDouble(), esperado);
    QVERIFY(!a->isNull() && !b->isNull());
    QCOMPARE(cambiosA.count(), cambiosEscrita);
    QCOMPARE(cambiosB.count(), cambiosEspejo);
    QVERIFY(!informe->isEnabled());
    if (escrita.startsWith(u"ventas"))
        QCOMPARE(caja(*v, QStringLiteral("c5(2)"))->value().toDouble(), 12 * esperado);
}

void TestIntroducirDatosFRM1::boxesFormatPercentLiterallyAndMoneyWithFixedSeparators()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    common::NumberBox *iva = caja(*v, QStringLiteral("Porcentaje_iva_soportado"));
    iva->setValue(16.0);
    QCOMPARE(iva->text(), QStringLiteral("16,00 %"));
    common::NumberBox *ventas = caja(*v, QStringLiteral("ventas_mensuales"));
    const QList<QPair<QVariant, QString>> casos { { 1234.5, QStringLiteral("1.234,50 €") },
                                                  { -3.0, QStringLiteral("-3,00 €") },
                                                  { 0.0, QStringLiteral("0,00 €") } };
    for (const auto &[valor, textoEsperado] : casos) {
        ventas->setValue(valor);
        QCOMPARE(ventas->text(), textoEsperado);
        if (valor.toDouble() == -3.0)
            QCOMPARE(caja(*v, QStringLiteral("c5(2)"))->text(), QStringLiteral("-36,00 €"));
    }
}

void TestIntroducirDatosFRM1::matrixBoxesRangeAndFocusColours()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    pasos(*v)->setCurrentIndex(3);
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));
    common::NumberBox *c = caja(*v, QStringLiteral("c51(7)"));
    for (const QString &t : { QStringLiteral("-99"), QStringLiteral("1000") })
        QVERIFY2(escribir(c, t), qPrintable(t));
    QVERIFY(!escribir(c, QStringLiteral("-99,01")));
    QCOMPARE(c->value().toDouble(), 1000.0);

    v->activateWindow();
    c->setFocus();
    QTRY_VERIFY(c->hasFocus());
    QCOMPARE(c->palette().color(QPalette::Base), QColor(0, 0, 255));
    QCOMPARE(c->palette().color(QPalette::Text), QColor(255, 255, 255));
    QTRY_COMPARE(c->selectedText(), c->text());
    caja(*v, QStringLiteral("c51(8)"))->setFocus();
    QTRY_VERIFY(!c->hasFocus());
    QCOMPARE(c->palette().color(QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(c->palette().color(QPalette::Text), QColor(0, 0, 0));
    // The value typed went into the plan row (mmpp2).
    v->close();
    QCOMPARE(
        mundo.valor(QStringLiteral("SELECT mmpp2 FROM mobe_datos WHERE idano = ?"), { IdAno }).toDouble(),
        1000.0);
}

void TestIntroducirDatosFRM1::stepHelpShownAndStoredOnlyWithTheRight_data()
{
    QTest::addColumn<bool>("derecho");
    QTest::newRow("con el derecho") << true;
    QTest::newRow("sin el derecho") << false;
}

void TestIntroducirDatosFRM1::stepHelpShownAndStoredOnlyWithTheRight()
{
    QFETCH(bool, derecho);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    mundo.derechoAyuda = derecho;
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    ayuda->setPlainText(QStringLiteral("antes"));
    v->PonerTextoAyuda(3, 0);
    QVERIFY(ayuda->document()->isEmpty());
    QVERIFY(!ayuda->isHidden());

    pasos(*v)->setCurrentIndex(1);
    v->pasoCostes().TabControl3()->setCurrentIndex(2);
    const int pitidos = mundo.mensajes().beepCount();
    const auto contar = [&] {
        return mundo.valor(QStringLiteral("SELECT COUNT(*) FROM ayuda WHERE nombreformulario = 'paso12'"))
            .toInt();
    };
    for (const QString &texto : { QStringLiteral("Primera ayuda"), QStringLiteral("Segunda ayuda") }) {
        ayuda->setPlainText(texto);
        QTest::keyClick(ayuda, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(contar(), derecho ? 1 : 0);
        if (derecho)
            QVERIFY(mundo.valor(QStringLiteral("SELECT texto FROM ayuda WHERE nombreformulario = 'paso12'"))
                        .toString()
                        .contains(texto));
    }
    QCOMPARE(mundo.mensajes().beepCount() - pitidos, derecho ? 2 : 0);
    // The text the key left stays as it was either way.
    QCOMPARE(ayuda->toPlainText(), QStringLiteral("Segunda ayuda"));
}

void TestIntroducirDatosFRM1::helpRightOfTheSignedInUser_data()
{
    QTest::addColumn<bool>("escribiendo");
    QTest::addColumn<bool>("conectado");
    QTest::addColumn<bool>("administrador");
    QTest::addColumn<bool>("derecho");
    QTest::newRow("usuario") << false << true << false << false;
    QTest::newRow("administrador") << false << true << true << true;
    QTest::newRow("administrador sin sesión") << false << false << true << false;
    QTest::newRow("escritura de ayudas") << true << true << false << true;
}

void TestIntroducirDatosFRM1::helpRightOfTheSignedInUser()
{
    QFETCH(bool, escribiendo);
    QFETCH(bool, conectado);
    QFETCH(bool, administrador);
    QFETCH(bool, derecho);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    testsupport::SesionPrueba sesion;
    sesion.conectado = conectado;
    sesion.administrador = administrador;
    common::ProgramContext &contexto = common::ProgramContext::current();
    contexto.setSession(&sesion);
    contexto.programa().EscribiendoAyuda = escribiendo;
    const auto restaurar = qScopeGuard([&] {
        contexto.setSession(nullptr);
        contexto.programa().EscribiendoAyuda = false;
    });
    QCOMPARE(IntroducirDatosFRM1::derechoAyudaPrograma(), derecho);
}

void TestIntroducirDatosFRM1::editingNoticeKeepsTheStepButShowsTheTargetsHelp()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    QVERIFY(plantest::ejecutar(
        mundo.db(), QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) VALUES (?, ?, ?)"),
        { 7001, QStringLiteral("paso30"), QStringLiteral("<p>Las ventas del primer año</p>") }));
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    QTabWidget *t = pasos(*v);
    t->setCurrentIndex(1);
    control<QLabel>(*v, QStringLiteral("Label37"))->show();
    QVERIFY(v->pasoCostes().avisoEdicionVisible());
    t->setCurrentIndex(3);
    QCOMPARE(t->currentIndex(), 1);
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    QCOMPARE(ayuda->toPlainText(), QStringLiteral("Las ventas del primer año"));
    control<QLabel>(*v, QStringLiteral("Label37"))->hide();
    t->setCurrentIndex(3);
    QCOMPARE(t->currentIndex(), 3);
}

void TestIntroducirDatosFRM1::stepZeroHidesTheHelpAndShowsThePrefilledDescription()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    QTabWidget *t = pasos(*v);
    t->setCurrentIndex(3);
    auto *ayuda = control<QTextEdit>(*v, QStringLiteral("textoayuda"));
    QVERIFY(!ayuda->isHidden());
    t->setCurrentIndex(0);
    QVERIFY(ayuda->isHidden());
    report::EditorTexto &texto = control<report::VistaTexto>(*v, QStringLiteral("Texto"))->editor();
    QCOMPARE(texto.texto().trimmed(), QStringLiteral("El proyecto consiste en..."));
    control<QTabBar>(*v, QStringLiteral("TabDescripciones"))->setCurrentIndex(1);
    QCOMPARE(texto.texto().trimmed(), QStringLiteral("El producto es..."));
    // An edit is stored when the window closes.
    texto.insertarTextoPlano(QStringLiteral(" Piezas de madera."));
    v->show();
    v->close();
    QVERIFY(
        mundo
            .valor(QStringLiteral("SELECT descripcion FROM mobe_descripciones WHERE idano = ? AND tipo = 1"),
                   { IdAno })
            .toString()
            .contains(QStringLiteral("Piezas de madera.")));
}

void TestIntroducirDatosFRM1::descriptionPictureFromOutsideIsNeitherShownNorFetched()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    // A picture outside the two folders, on disk and on the network.
    const QString fuera = mundo.carpeta() + QStringLiteral("/fuera.png");
    QImage(8, 8, QImage::Format_RGB32).save(fuera);
    const QString html
        = QStringLiteral("<p>Con foto <img src=\"file://%1\"><img src=\"http://127.0.0.1:9/x.png\"></p>")
              .arg(fuera);
    QVERIFY(plantest::ejecutar(
        mundo.db(),
        QStringLiteral("INSERT INTO mobe_descripciones (idmobe_descripciones, idempresa, idano, "
                       "tipo, descripcion) VALUES (?, ?, ?, 0, ?)"),
        { 9100, IdEmpresa, IdAno, html }));
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    pasos(*v)->setCurrentIndex(3);
    pasos(*v)->setCurrentIndex(0);
    report::EditorTexto &texto = control<report::VistaTexto>(*v, QStringLiteral("Texto"))->editor();
    QVERIFY(texto.texto().contains(QStringLiteral("Con foto")));
    QTextDocument *doc = texto.documento();
    for (const QString &ref :
         { QString(QStringLiteral("file://") + fuera), QStringLiteral("http://127.0.0.1:9/x.png") }) {
        const QVariant r = doc->resource(QTextDocument::ImageResource, QUrl(ref));
        QVERIFY2(!r.isValid() || r.value<QImage>().isNull() || r.value<QImage>().size() != QSize(8, 8),
                 qPrintable(ref));
    }
}

void TestIntroducirDatosFRM1::descriptionPageFollowsTheLocale_data()
{
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("alto");
    QTest::newRow("España: A4") << "es_ES" << 11906 << 16837;
    QTest::newRow("Estados Unidos: carta") << "en_US" << 12240 << 15840;
}

void TestIntroducirDatosFRM1::descriptionPageFollowsTheLocale()
{
    QFETCH(QString, idioma);
    QFETCH(int, ancho);
    QFETCH(int, alto);
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    const QLocale previo;
    QLocale::setDefault(QLocale(idioma));
    const auto restaurar = qScopeGuard([&] { QLocale::setDefault(previo); });
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    report::EditorTexto &texto = control<report::VistaTexto>(*v, QStringLiteral("Texto"))->editor();
    QCOMPARE(texto.PageWidth(), ancho);
    QCOMPARE(texto.PageHeight(), alto);
}

void TestIntroducirDatosFRM1::runInProgressKeepsTheStepAndTheWindow()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo, true);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));
    {
        businessplan::CDatos calculo(mundo.plan().entradas());
        businessplan::RunGuard guardia(calculo);
        QVERIFY(guardia.acquired());
        pasos(*v)->setCurrentIndex(3);
        QCOMPARE(pasos(*v)->currentIndex(), 0);
        QVERIFY(!v->close());
        QVERIFY(v->isVisible());
        QTRY_VERIFY(!pasos(*v)->widget(0)->isEnabled());
    }
    QTRY_VERIFY(pasos(*v)->widget(0)->isEnabled());
    pasos(*v)->setCurrentIndex(3);
    QCOMPARE(pasos(*v)->currentIndex(), 3);
    QVERIFY(v->close());
}

VENNICK_TEST_WIDGETS_MAIN(TestIntroducirDatosFRM1)
#include "tst_introducirdatosfrm1.moc"
