// The new-model dialog offscreen over a copy of quintara's built local
// report database: the period list, the dates formed from the year, the
// plan choice, what "Aceptar" raises and its two messages.
#include "common/messagerecorder.h"
#include "common/tests/support/testenvironment.h"
#include "common/widgets/datebox.h"
#include "valuation/ui/widgets/crearnuevomodelo.h"
#include "common/tests/support/teclasalt.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using valuation::CrearNuevoModelo;

namespace {

// Needs VENNICK_BUILD_DIR in the environment; the databases and pictures used here are read from
// the build's installation folder.
QString carpetaInstalacion()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// Delivers the focus loss directly, so the box's leaving code runs without an active window or a
// real change of focus. sendEvent returns once the event is handled, so results can be checked at
// once and the event can live on the stack.
void salir(QWidget *caja)
{
    QFocusEvent fuera(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(caja, &fuera);
}

// Selecting everything first makes the typed text replace the old value. The box is then left,
// since the dates are formed on leaving it and not on each key.
void teclear(common::DateBox *caja, const QString &texto)
{
    caja->selectAll();
    QTest::keyClicks(caja, texto);
    salir(caja);
}

} // namespace

// One database copy and one message recorder serve the whole class, while each test builds its own
// dialog. Controls are reached by object name through hijo(), so renaming one in the dialog stops
// the run there.
class TestCrearNuevoModelo : public QObject
{
    Q_OBJECT

private:
    // The folder is deleted with this object, so the copied database lasts for all the tests.
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    common::MessageRecorder m_mensajes;

    // Shows the dialog without calling Inicializar, which leaves it on its opening values. It has
    // to be shown because isVisible() on a child is false while its window is hidden.
    std::unique_ptr<CrearNuevoModelo> dialogo()
    {
        auto d = std::make_unique<CrearNuevoModelo>(m_db, carpetaInstalacion());
        d->show();
        return d;
    }
    // Stops the whole run when the name or the type does not match, so callers can use the result
    // without a null check. QVERIFY would not fit: it returns without a value.
    template<typename T> static T *hijo(CrearNuevoModelo &d, const char *nombre)
    {
        T *w = d.findChild<T *>(QLatin1String(nombre));
        if (!w)
            qFatal("no control %s", nombre);
        return w;
    }

    // The dialog's background and an installed picture, to compare.
    static QImage fondo(CrearNuevoModelo &d) { return hijo<QLabel>(d, "Fondo")->pixmap().toImage(); }
    // Converted to RGB32 because QImage treats two pictures of different formats as unequal, even
    // with the same pixels.
    static QImage imagen(const QString &nombre)
    {
        const QImage i(carpetaInstalacion() + QStringLiteral("/datoslocales/mask/cremo/") + nombre);
        if (i.isNull())
            qFatal("picture %s not built", qPrintable(nombre));
        return i.convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The dialog works on a copy, so the build's own database is not the one opened.
        const QString copia = m_dir.filePath(QStringLiteral("v2008.xel"));
        QVERIFY2(
            QFile::copy(carpetaInstalacion() + QStringLiteral("/datoslocales/quintara/v2008.xel"), copia),
            "the built local report database is missing");
        // The connection is named so that it can stay open beside the "vacia" one of sinPeriodos.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("informes"));
        m_db.setDatabaseName(copia);
        QVERIFY(m_db.open());
        common::setMessageService(&m_mensajes);
    }
    // The recorder is shared, so without this the message counts would include those of earlier
    // tests.
    void init() { m_mensajes.clear(); }

    // The class given to Inicializar picks the face: 1 opens on the plan choice, 2 on the period
    // list. The last row is the second face again with its date panel open.
    void tecladoEnCadaCara_data()
    {
        QTest::addColumn<int>("clase");
        QTest::addColumn<bool>("entreFechas");
        QTest::newRow("plan contable") << 1 << false;
        QTest::newRow("periodo") << 2 << false;
        QTest::newRow("entre fechas") << 2 << true;
    }
    // Each face of the dialog opens with the keyboard on its first choice
    // and answers an Alt key per button.
    void tecladoEnCadaCara()
    {
        QFETCH(int, clase);
        QFETCH(bool, entreFechas);
        auto d = std::make_unique<CrearNuevoModelo>(m_db, carpetaInstalacion());
        // Called before show(), unlike in the other tests, so that the first focus is the one this
        // face asks for.
        d->Inicializar(clase);
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        // The focus may arrive a little after the window becomes active, so it is polled for.
        QTRY_VERIFY(QApplication::focusWidget() && d->isAncestorOf(QApplication::focusWidget()));
        QWidget *foco = QApplication::focusWidget();
        if (clase == 1)
            QCOMPARE(foco, hijo<QWidget>(*d, "Modelo1990"));
        else
            QCOMPARE(foco, hijo<QWidget>(*d, "Periodo"));
        // Done after the focus check, so that the Alt keys are checked with the date panel open.
        if (entreFechas)
            hijo<QComboBox>(*d, "Periodo")->setCurrentIndex(CrearNuevoModelo::PosicionEntreFechas);
        const QStringList faltas = testsupport::faltasDeTeclas(*d);
        QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'|')));
    }

    void listaDePeriodos()
    {
        auto d = dialogo();
        auto *periodo = hijo<QComboBox>(*d, "Periodo");
        QCOMPARE(periodo->count(), 7);
        QCOMPARE(periodo->currentIndex(), 0);
        QCOMPARE(periodo->itemText(CrearNuevoModelo::PosicionEntreFechas), QStringLiteral("Entre Fechas"));
        // Checked by text and by data because the other tests select this entry by its position
        // alone.
        QCOMPARE(periodo->itemData(CrearNuevoModelo::PosicionEntreFechas).toInt(), 6);
        QCOMPARE(m_mensajes.count(), 0);
    }

    // The first two dates fill the boxes, the third column is typed as the year and the last two
    // are expected. An empty year means that the box is left without typing.
    void fechasDelAno_data()
    {
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("final");
        QTest::addColumn<QString>("ano");
        QTest::addColumn<QDate>("inicioEsperado");
        QTest::addColumn<QDate>("finalEsperado");
        const QDate abierto(2005, 10, 13);
        // Leaving the box unchanged still forms the dates with its 2003.
        QTest::newRow("sin cambiar") << abierto << abierto << QString() << QDate(2003, 10, 13)
                                     << QDate(2003, 10, 13);
        // Only the year changes: 15 June 2004 becomes 15 June 2010.
        QTest::newRow("2010") << QDate(2004, 6, 15) << QDate(2004, 12, 31) << QStringLiteral("2010")
                              << QDate(2010, 6, 15) << QDate(2010, 12, 31);
        // 2010 has no 29 February, so the start falls back to the 28th and does not run on to 1
        // March. The end is moved on its own, from 13 October 2005 to 13 October 2010.
        QTest::newRow("29 de febrero") << QDate(2008, 2, 29) << abierto << QStringLiteral("2010")
                                       << QDate(2010, 2, 28) << QDate(2010, 10, 13);
        // An empty start stops there: the end keeps its year too.
        QTest::newRow("inicio vacío") << QDate() << abierto << QStringLiteral("2010") << QDate() << abierto;
        // The reverse of the row above: the start has already taken 2010 when the empty end is
        // met, and it keeps it.
        QTest::newRow("final vacío") << abierto << QDate() << QStringLiteral("2010") << QDate(2010, 10, 13)
                                     << QDate();
    }
    void fechasDelAno()
    {
        QFETCH(QDate, inicio);
        QFETCH(QDate, final);
        QFETCH(QString, ano);
        auto d = dialogo();
        auto *fechaInicio = hijo<common::DateBox>(*d, "FechaInicio");
        auto *fechaFinal = hijo<common::DateBox>(*d, "FechaFinal");
        auto *cajaAno = hijo<common::DateBox>(*d, "Ano");
        fechaInicio->setDate(inicio);
        fechaFinal->setDate(final);
        if (ano.isEmpty())
            salir(cajaAno);
        else
            teclear(cajaAno, ano);
        // QTEST compares with the named column of the current row.
        QTEST(fechaInicio->date(), "inicioEsperado");
        QTEST(fechaFinal->date(), "finalEsperado");
    }

    void panelDeFechasSoloEntreFechas()
    {
        auto d = dialogo();
        auto *periodo = hijo<QComboBox>(*d, "Periodo");
        auto *panel = hijo<QWidget>(*d, "PanelFechas");
        QVERIFY(!panel->isVisible());
        periodo->setCurrentIndex(CrearNuevoModelo::PosicionEntreFechas);
        QVERIFY(panel->isVisible());
        hijo<common::DateBox>(*d, "FechaInicio")->setDate(QDate(2011, 3, 1));
        // Any period but "Entre Fechas" closes the panel; the date typed in it must survive being
        // hidden.
        periodo->setCurrentIndex(5);
        QVERIFY(!panel->isVisible());
        QCOMPARE(hijo<common::DateBox>(*d, "FechaInicio")->date(), QDate(2011, 3, 1));
    }

    // Class 1 covers the dialog with the plan choice until a plan is picked.
    void planContableElegido()
    {
        auto d = dialogo();
        d->Inicializar(1);
        auto *seleccion = hijo<QLabel>(*d, "PanelSeleccion");
        QVERIFY(seleccion->isVisible());
        QVERIFY(!seleccion->pixmap().isNull());
        QCOMPARE(fondo(*d), imagen(QStringLiteral("modcon.xel")));
        hijo<QPushButton>(*d, "Modelo2008")->click();
        QVERIFY(!seleccion->isVisible());
        hijo<QComboBox>(*d, "Periodo")->setCurrentIndex(2);
        QSignalSpy aceptar(d.get(), &CrearNuevoModelo::Aceptar);
        QSignalSpy descargado(d.get(), &CrearNuevoModelo::Descargado);
        hijo<QPushButton>(*d, "Aceptar")->click();
        QCOMPARE(aceptar.size(), 1);
        const QList<QVariant> args = aceptar.first();
        // Inicializar was given 1, and picking the 2008 plan turns it into 2. The second argument
        // is the period, also 2 because of the index chosen above.
        QCOMPARE(args.at(0).toInt(), 2);
        QCOMPARE(args.at(1).toInt(), 2);
        // The dates were not touched, so both are still the opening 13 October 2005.
        QCOMPARE(args.at(2).toDate(), QDate(2005, 10, 13));
        QCOMPARE(args.at(3).toDate(), QDate(2005, 10, 13));
        // Accepting also unloads the dialog, so both signals come from the one click.
        QCOMPARE(descargado.size(), 1);
        QVERIFY(!d->isVisible());
    }

    // A class without a plan choice reaches Aceptar unchanged: 7 goes in and 7 comes out, with
    // period 0 from the first entry.
    void otraClaseSinPanel()
    {
        auto d = dialogo();
        d->Inicializar(7);
        QVERIFY(!hijo<QLabel>(*d, "PanelSeleccion")->isVisible());
        QCOMPARE(fondo(*d), imagen(QStringLiteral("mod201.xel")));
        QSignalSpy aceptar(d.get(), &CrearNuevoModelo::Aceptar);
        hijo<QPushButton>(*d, "Aceptar")->click();
        QCOMPARE(aceptar.size(), 1);
        QCOMPARE(aceptar.first().at(0).toInt(), 7);
        QCOMPARE(aceptar.first().at(1).toInt(), 0);
    }

    // Escape unloads the dialog without accepting it.
    void escapeDescarga()
    {
        auto d = dialogo();
        QSignalSpy aceptar(d.get(), &CrearNuevoModelo::Aceptar);
        QSignalSpy descargado(d.get(), &CrearNuevoModelo::Descargado);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QCOMPARE(descargado.size(), 1);
        QCOMPARE(aceptar.size(), 0);
    }

    void sinFechaNoAcepta()
    {
        auto d = dialogo();
        // One missing date is enough for the refusal, as the start keeps its opening value. The
        // dialog then stays open for a correction, so neither signal may come.
        hijo<common::DateBox>(*d, "FechaFinal")->clearValue();
        QSignalSpy aceptar(d.get(), &CrearNuevoModelo::Aceptar);
        QSignalSpy descargado(d.get(), &CrearNuevoModelo::Descargado);
        hijo<QPushButton>(*d, "Aceptar")->click();
        QCOMPARE(m_mensajes.texts(),
                 QStringList {
                     QStringLiteral("Debe introducir la fecha de inicio y la fecha final del modelo.") });
        QCOMPARE(aceptar.size(), 0);
        QCOMPARE(descargado.size(), 0);
        QVERIFY(d->isVisible());
    }

    void sinPeriodos()
    {
        // A database without the table: the load's message, an empty list,
        // and "Aceptar" asks for a period.
        QSqlDatabase vacia = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vacia"));
        vacia.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(vacia.open());
        {
            // The inner block destroys the dialog before its connection is closed. The constructor
            // loads the list, so the error is already recorded on the next line.
            CrearNuevoModelo d(vacia, carpetaInstalacion());
            QCOMPARE(m_mensajes.count(), 1);
            QVERIFY(m_mensajes.last().text.startsWith(QStringLiteral("Error en CargarMonedas: ")));
            QCOMPARE(m_mensajes.last().icon, common::MessageIcon::Critical);
            QCOMPARE(hijo<QComboBox>(d, "Periodo")->count(), 0);
            QSignalSpy aceptar(&d, &CrearNuevoModelo::Aceptar);
            d.Aceptar_Click();
            // Reads the last message, because the load's error is still in the recorder.
            QCOMPARE(m_mensajes.last().text, QStringLiteral("Debe elegir el periodo del modelo."));
            QCOMPARE(aceptar.size(), 0);
        }
        vacia.close();
    }
};

// Widgets need a QApplication, not just a QCoreApplication.
VENNICK_TEST_MAIN_OF(QApplication, TestCrearNuevoModelo)
#include "tst_crearnuevomodelo.moc"
