// The report-purpose window driven through its controls, offscreen, over a
// model of the program database of the engine under test: the checks when a
// field is left (messages, icons, the value kept and stored), the lists and
// the purpose rule, the load and the close, the help icons.
#include "common/numberlocale.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/datebox.h"
#include "common/widgets/numberbox.h"
#include "data/widgets/tooltip.h"
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "valuation/ui/parametrosvaloracion.h"
#include "valuation/ui/widgets/finalidadinformefrm.h"
#include "common/tests/support/teclasalt.h"

#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace valuation;
using valoraciontest::Modelo;
using valoraciontest::Mundo;

namespace {

constexpr qint64 Idano = 8002;

#define PREPARAR(w)                                                                                          \
    VALORACION_PREPARAR(w, Modelo());                                                                        \
    QVERIFY(                                                                                                 \
        datatest::ejecutar(w.dbPrograma(),                                                                   \
                           QStringLiteral("UPDATE anomodelo SET porcentajeponderacion = NULL, t = NULL, "    \
                                          "kd = NULL, pr_inferior = NULL, pr_superior = NULL, "              \
                                          "bonos = NULL, g = NULL, metodoponderacion = NULL "                \
                                          "WHERE idano = ?"),                                                \
                           { Idano }))

std::unique_ptr<FinalidadInformeFRM> abrir(Mundo &w)
{
    auto v = std::make_unique<FinalidadInformeFRM>(w.programa(), w.mensajes(), QString());
    v->setIdanoModelo(Idano);
    v->Confirmar_Click();
    v->show();
    v->activateWindow();
    if (!QTest::qWaitForWindowActive(v.get()))
        qWarning("the window did not become active");
    return v;
}

QVariantMap anomodelo(Mundo &w)
{
    return datatest::unaFila(w.dbPrograma(), QStringLiteral("SELECT * FROM anomodelo WHERE idano = ?"),
                             { Idano });
}

common::NumberBox *numero(FinalidadInformeFRM &v, Campo c)
{
    return static_cast<common::NumberBox *>(v.control(c));
}

// Types `texto` over what the box holds and leaves it by the Tab key's way.
void escribirYSalir(QWidget *caja, const QString &texto)
{
    auto *linea = static_cast<QLineEdit *>(caja);
    // A zero shows as an empty box: something typed and rubbed out empties it.
    linea->selectAll();
    QTest::keyClicks(linea, texto.isEmpty() ? QStringLiteral("1") : texto);
    if (texto.isEmpty()) {
        linea->selectAll();
        QTest::keyClick(linea, Qt::Key_Delete);
    }
    QFocusEvent salida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(caja, &salida);
}

} // namespace

class TstFinalidadInformeFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { common::NumberLocale::setCurrent(common::NumberLocale::spanish()); }

    // Opened, the keyboard is on the first field: what is typed at once
    // lands there; every button answers an Alt key of its own.
    void tecladoAlAbrir()
    {
        Mundo w;
        PREPARAR(w);
        auto v = abrir(w);
        QTRY_VERIFY(QApplication::focusWidget() && v->isAncestorOf(QApplication::focusWidget()));
        QWidget *foco = QApplication::focusWidget();
        QVERIFY2(qobject_cast<QLineEdit *>(foco) || qobject_cast<QComboBox *>(foco)
                     || qobject_cast<QPlainTextEdit *>(foco),
                 foco->metaObject()->className());
        const QStringList faltas = testsupport::faltasDeTeclas(*v);
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
    }

    // The instructions document "1. Instrucciones" opens says what this
    // window offers: its purposes, and amounts typed with thousands.
    void instruccionesComoLaVentana()
    {
        QFile f(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                + QStringLiteral("/installdata/extras/datos.html"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll()).simplified();
        const int inicio = int(texto.indexOf(QStringLiteral("En <b>Quintara</b> este paso")));
        QVERIFY(inicio >= 0);
        const QString paso = texto.mid(inicio, texto.indexOf(QStringLiteral("</p>"), inicio) - inicio);
        for (const QString &objetivo : valuation::objetivosInforme()) {
            const QString clave = objetivo.section(u' ', 0, 0).toLower();
            QVERIFY2(paso.contains(clave), qPrintable(clave));
        }
        for (const char *ausente : { "herencia", "socios", "financiación", "uso interno" })
            QVERIFY2(!paso.contains(QLatin1String(ausente)), ausente);
        QVERIFY(!texto.contains(QStringLiteral("sin separador de miles")));
        QVERIFY(texto.contains(QStringLiteral("el punto separa los millares y la coma los decimales")));
    }

    // A model without parameters opens on the purpose window's defaults;
    // Escape closes it, stores what the controls show (the description cut
    // at 255 characters) and raises Descargado after the save.
    void cargaYCierre()
    {
        Mundo w;
        PREPARAR(w);
        auto v = abrir(w);
        QCOMPARE(w.mensajes().count(), 0);
        QCOMPARE(v->windowTitle(), QStringLiteral("Finalidad y opciones del Informe"));
        QCOMPARE(numero(*v, Campo::T6)->value().toDouble(), 10.0);
        QCOMPARE(numero(*v, Campo::T7)->text(), QStringLiteral("3,75"));
        // Defaults the run's own checks accept.
        QCOMPARE(numero(*v, Campo::T5)->value().toDouble(), 25.0);
        QCOMPARE(numero(*v, Campo::T1)->value().toDouble(), 30.0);
        QCOMPARE(numero(*v, Campo::T2)->text(), QStringLiteral("3,00"));
        QCOMPARE(static_cast<common::DateBox *>(v->control(Campo::inicioActividad))->text(),
                 QStringLiteral("2009"));
        // The interest takes its decimals, with either mark: 4,75 %, not 5 nor 475.
        escribirYSalir(v->control(Campo::T2), QStringLiteral("4,75"));
        QCOMPARE(numero(*v, Campo::T2)->value().toDouble(), 4.75);
        QCOMPARE(numero(*v, Campo::T2)->text(), QStringLiteral("4,75"));
        escribirYSalir(v->control(Campo::T2), QStringLiteral("4.75"));
        QCOMPARE(numero(*v, Campo::T2)->value().toDouble(), 4.75);
        QCOMPARE(static_cast<QComboBox *>(v->control(Campo::ponderacion))->currentText(),
                 QStringLiteral("Primer Año"));
        QCOMPARE(v->control(Campo::T3)->property("Tag").toString(), QStringLiteral("pr_superior"));

        auto *texto = static_cast<QPlainTextEdit *>(v->control(Campo::Texto));
        texto->setFocus();
        // The bound is told while typing, and when it is reached.
        auto *contador = v->findChild<QLabel *>(QStringLiteral("ContadorTexto"));
        QVERIFY(contador && contador->isVisible());
        QTest::keyClicks(texto, QString(250, u'a'));
        QCOMPARE(contador->text(), QStringLiteral("250 de 255 caracteres"));
        QTest::keyClicks(texto, QString(10, u'a'));
        QCOMPARE(texto->toPlainText().size(), 255);
        QCOMPARE(contador->text(), QStringLiteral("255 de 255 caracteres: el texto no admite más"));
        escribirYSalir(v->control(Campo::c5_1), QStringLiteral("1234,5"));
        QCOMPARE(numero(*v, Campo::c5_1)->text(), QStringLiteral("1.234,50 €"));

        QSignalSpy descargado(v.get(), &FinalidadInformeFRM::Descargado);
        bool guardadoAntes = false;
        connect(v.get(), &FinalidadInformeFRM::Descargado, this,
                [&] { guardadoAntes = anomodelo(w).value("activoextrafuncional").toDouble() == 1234.5; });
        QTest::keyClick(v.get(), Qt::Key_Escape);
        QVERIFY(!v->isVisible());
        QCOMPARE(descargado.count(), 1);
        QVERIFY(guardadoAntes);
        const QVariantMap a = anomodelo(w);
        QCOMPARE(a.value("descripcion").toString(), QString(255, u'a'));
        QCOMPARE(a.value("g").toDouble(), 10.0);
        QCOMPARE(a.value("bonos").toDouble(), 3.75);
        QCOMPARE(a.value("kd").toDouble(), 4.75);
        QCOMPARE(a.value("metodoponderacion").toInt(), 1);
        QCOMPARE(a.value("inicioactividad").toString(), QStringLiteral("2009"));
        QCOMPARE(w.mensajes().count(), 0);
    }

    void comprobarAlSalir_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("t4"); // typed in T4 before, empty: nothing
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("icono");
        QTest::addColumn<double>("final");
        const QString negativo = QStringLiteral("No puede tomar valores negativos");
        const int aviso = int(common::MessageIcon::Exclamation);
        const int info = int(common::MessageIcon::Information);
        auto fila
            = [](const char *n, Campo c, const char *t, const char *t4, const QString &m, int i, double f) {
                  QTest::newRow(n) << int(c) << QString::fromUtf8(t) << QString::fromUtf8(t4) << m << i << f;
              };
        fila("T1 -1", Campo::T1, "-1", "", negativo, aviso, 30);
        fila("T2 -4", Campo::T2, "-4", "", negativo, aviso, 3);
        fila("T4 -2", Campo::T4, "-2", "", negativo, aviso, 3);
        fila("T5 24", Campo::T5, "24", "",
             QStringLiteral("El valor mínimo del % de Ponderación debe ser 25%"), info, 25);
        fila("T5 25", Campo::T5, "25", "", QString(), 0, 25);
        fila("T6 -99", Campo::T6, "-99", "", QString(), 0, -99);
        fila("T6 -100", Campo::T6, "-100", "", QStringLiteral("No puede ser menor de -99%"), aviso, -99);
        fila("T6 0", Campo::T6, "0", "", QStringLiteral("No puede ser 0 %"), aviso, 1);
        fila("T7 -0,01", Campo::T7, "-0,01", "", negativo, aviso, 3.75);
    }
    // Leaving a field runs its check: the message with its icon, the value
    // the box then holds, and the one the close stores.
    void comprobarAlSalir()
    {
        QFETCH(int, campo);
        QFETCH(QString, tecleado);
        QFETCH(QString, t4);
        QFETCH(QString, aviso);
        QFETCH(int, icono);
        QFETCH(double, final);
        Mundo w;
        PREPARAR(w);
        // A maximum premium above every minimum typed here.
        QVERIFY(datatest::ejecutar(w.dbPrograma(), QStringLiteral("UPDATE anomodelo SET pr_superior = 12"), {}));
        auto v = abrir(w);
        const Campo c = Campo(campo);
        if (!t4.isEmpty())
            escribirYSalir(v->control(Campo::T4), t4);
        QCOMPARE(w.mensajes().count(), 0);
        escribirYSalir(v->control(c), tecleado);
        if (aviso.isEmpty()) {
            QCOMPARE(w.mensajes().count(), 0);
        } else {
            QCOMPARE(w.mensajes().texts(), QStringList { aviso });
            QCOMPARE(int(w.mensajes().last().icon), icono);
        }
        QCOMPARE(numero(*v, c)->value().toDouble(), final);
        v->close();
        QCOMPARE(anomodelo(w).value(campoParametro(c).columna).toDouble(), final);
    }

    // The risk premiums typed the wrong way round, whichever box is left
    // last: one message naming both figures, the box keeps what was typed,
    // and the close stores neither (the row keeps the pair it had).
    void primasAlReves_data()
    {
        QTest::addColumn<int>("primera");
        QTest::addColumn<QString>("tecleadoPrimera");
        QTest::addColumn<int>("segunda");
        QTest::addColumn<QString>("tecleadoSegunda");
        QTest::newRow("the minimum left last")
            << int(Campo::T3) << QStringLiteral("17,68") << int(Campo::T4) << QStringLiteral("18,86");
        QTest::newRow("the maximum left last")
            << int(Campo::T4) << QStringLiteral("18,86") << int(Campo::T3) << QStringLiteral("17,68");
    }
    void primasAlReves()
    {
        QFETCH(int, primera);
        QFETCH(QString, tecleadoPrimera);
        QFETCH(int, segunda);
        QFETCH(QString, tecleadoSegunda);
        Mundo w;
        PREPARAR(w);
        QVERIFY(datatest::ejecutar(w.dbPrograma(),
                                   QStringLiteral("UPDATE anomodelo SET pr_inferior = 4, pr_superior = 20"), {}));
        auto v = abrir(w);
        escribirYSalir(v->control(Campo(primera)), tecleadoPrimera);
        QCOMPARE(w.mensajes().count(), 0);
        escribirYSalir(v->control(Campo(segunda)), tecleadoSegunda);
        const QString dicho = QStringLiteral("La prima de riesgo mínima (18,86 %) es mayor que la máxima (17,68 %): "
                                             "escriba una mínima que no pase de la máxima.");
        QCOMPARE(w.mensajes().texts(), QStringList { dicho });
        QCOMPARE(numero(*v, Campo::T4)->value().toDouble(), 18.86);
        QCOMPARE(numero(*v, Campo::T3)->value().toDouble(), 17.68);
        // Leaving the first box again, untouched, says nothing more.
        escribirYSalir(v->control(Campo(primera)), tecleadoPrimera);
        QCOMPARE(w.mensajes().count(), 1);
        v->close();
        QCOMPARE(w.mensajes().count(), 2);
        QVERIFY(w.mensajes().last().text.startsWith(dicho));
        QCOMPARE(anomodelo(w).value("pr_inferior").toDouble(), 4.0);
        QCOMPARE(anomodelo(w).value("pr_superior").toDouble(), 20.0);
    }

    // Every field left empty passes its check and is stored Null; the year
    // of start becomes 1905.
    void camposVacios()
    {
        Mundo w;
        PREPARAR(w);
        auto v = abrir(w);
        for (Campo c : { Campo::T1, Campo::T2, Campo::T3, Campo::T4, Campo::T5, Campo::T6, Campo::T7 })
            escribirYSalir(v->control(c), QString());
        escribirYSalir(v->control(Campo::inicioActividad), QString());
        QCOMPARE(w.mensajes().texts(), QStringList());
        QCOMPARE(static_cast<common::DateBox *>(v->control(Campo::inicioActividad))->text(),
                 QStringLiteral("1905"));
        v->close();
        const QVariantMap a = anomodelo(w);
        for (const char *columna :
             { "t", "kd", "pr_superior", "pr_inferior", "porcentajeponderacion", "g", "bonos" })
            QVERIFY2(a.value(QString::fromLatin1(columna)).isNull(), columna);
        QCOMPARE(a.value("inicioactividad").toString(), QStringLiteral("1905"));
    }

    // A stored method 0 selects nothing and is stored back as 0; purpose 1
    // shows the buying company with its caption and help icon, purpose 2
    // hides them and the name is still stored; a method no position matches
    // stops the load and the close writes nothing.
    void listas()
    {
        Mundo w;
        PREPARAR(w);
        QVERIFY(
            datatest::ejecutar(w.dbPrograma(),
                               QStringLiteral("UPDATE anomodelo SET metodoponderacion = 0, objetivo = '1', "
                                              "empresacompradora = 'Compradora, S.A.' WHERE idano = ?"),
                               { Idano }));
        {
            auto v = abrir(w);
            auto *metodo = static_cast<QComboBox *>(v->control(Campo::ponderacion));
            QCOMPARE(metodo->currentIndex(), -1);
            auto *objetivo = static_cast<QComboBox *>(v->control(Campo::Objetivo));
            QCOMPARE(objetivo->currentText(), QStringLiteral("Compra de la Empresa"));
            QWidget *compradora = v->control(Campo::compradora);
            QLabel *icono = v->findChild<QLabel *>(QStringLiteral("ayuda(10)"));
            QLabel *rotulo = v->findChild<QLabel *>(QStringLiteral("Label_compradora"));
            for (QWidget *x : std::initializer_list<QWidget *> { compradora, icono, rotulo })
                QVERIFY(x->isVisible());
            QCOMPARE(static_cast<QLineEdit *>(compradora)->text(), QStringLiteral("Compradora, S.A."));
            objetivo->setCurrentIndex(2);
            for (QWidget *x : std::initializer_list<QWidget *> { compradora, icono, rotulo })
                QVERIFY(!x->isVisible());
            v->close();
        }
        QVariantMap a = anomodelo(w);
        QCOMPARE(a.value("metodoponderacion").toInt(), 0);
        QCOMPARE(a.value("objetivo").toString(), QStringLiteral("2"));
        QCOMPARE(a.value("empresacompradora").toString(), QStringLiteral("Compradora, S.A."));

        QVERIFY(datatest::ejecutar(
            w.dbPrograma(),
            QStringLiteral("UPDATE anomodelo SET metodoponderacion = 5, t = 7 WHERE idano = ?"), { Idano }));
        auto v = abrir(w);
        QCOMPARE(w.mensajes().count(), 1);
        QVERIFY(w.mensajes().last().text.startsWith(QStringLiteral("Error en CargarDatos: ")));
        QCOMPARE(w.mensajes().last().icon, common::MessageIcon::Critical);
        escribirYSalir(v->control(Campo::T1), QStringLiteral("30"));
        v->close();
        a = anomodelo(w);
        QCOMPARE(a.value("t").toDouble(), 7.0);
        QCOMPARE(a.value("metodoponderacion").toInt(), 5);
    }

    // In the amounts Enter and Down go to the next field, Up to the previous
    // one; the description turns yellow while it has the focus.
    void teclas()
    {
        Mundo w;
        PREPARAR(w);
        auto v = abrir(w);
        QWidget *activo = v->control(Campo::c5_1);
        QWidget *inversiones = v->control(Campo::c5_0);
        QWidget *liquidos = v->control(Campo::c5_2);
        QWidget *texto = v->control(Campo::Texto);
        activo->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), activo);
        QTest::keyClick(activo, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), inversiones);
        QTest::keyClick(inversiones, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), liquidos);
        QTest::keyClick(liquidos, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), inversiones);
        QCOMPARE(texto->palette().color(QPalette::Base), QColor(255, 255, 192));
        texto->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), texto);
        QCOMPARE(texto->palette().color(QPalette::Base), QColor(255, 255, 0));
        activo->setFocus();
        QTRY_COMPARE(texto->palette().color(QPalette::Base), QColor(255, 255, 192));
    }

    // The background the build draws fills the window.
    void fondo()
    {
        Mundo w;
        PREPARAR(w);
        FinalidadInformeFRM v(w.programa(), w.mensajes(),
                              qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation"));
        auto *fondo = v.findChild<QLabel *>(QStringLiteral("fondo"));
        QVERIFY(fondo);
        QCOMPARE(fondo->pixmap().size(), v.size());
    }

    // Fifteen help icons; the pointer over ayuda(14) asks the balloon for
    // help 14 of the window's key and keeps 14 in the tag of ayuda(0).
    void ayuda()
    {
        Mundo w;
        PREPARAR(w);
        auto v = abrir(w);
        QVERIFY(v->findChild<QLabel *>(QStringLiteral("ayuda(14)")));
        QVERIFY(!v->findChild<QLabel *>(QStringLiteral("ayuda(15)")));
        data::tooltip *globo = data::tooltip::instancia();
        QTRY_VERIFY_WITH_TIMEOUT(!globo->temporizadorActivo(), 5000);
        globo->hide();
        QEvent entrada(QEvent::Enter);
        QApplication::sendEvent(v->findChild<QLabel *>(QStringLiteral("ayuda(14)")), &entrada);
        QCOMPARE(globo->idayuda, 14);
        QCOMPARE(globo->Nombreformulario, QStringLiteral("FinalidadInformeFRM_?"));
        QCOMPARE(v->findChild<QLabel *>(QStringLiteral("ayuda(0)"))->property("Tag").toString(),
                 QStringLiteral("14"));
        globo->Unvisibleme();
    }
};

VENNICK_TEST_WIDGETS_MAIN(TstFinalidadInformeFRM)
#include "tst_finalidadinformefrm.moc"
