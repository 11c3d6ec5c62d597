// The report window offscreen: its parts, loading (paper after the locale
// setting, margins, the panel picture), closing and Escape while the panel
// shows and after, the progress members, page set-up, the ruler, Tab in the
// text, the editor's failures, the font test and the data-check list's owner.
#include "common/currency.h"
#include "common/drawingsurface.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "data/widgets/erroresfrm.h"
#include "report/editortexto.h"
#include "report/paginador.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/reglatexto.h"
#include "report/widgets/tests/support/mundoinforme.h"
#include "report/widgets/vistatexto.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using report::Corvane_AnalisisFRM;

namespace {

// Compared as the complete list of recorded messages, so a refused close has to produce exactly
// this text once and nothing besides. A change of wording in the window must be made here too.
const QString kNoCerrar = QStringLiteral("No puede cerrar Vorenta-Report mientras está generando un informe");

// A report window that counts its beeps instead of sounding them.
class Ventana : public Corvane_AnalisisFRM
{
public:
    using Corvane_AnalisisFRM::Corvane_AnalisisFRM;
    // The count lets a test tell the two failure paths apart: errors of the visible editor leave
    // it at 0, and errors of the hidden one raise it.
    void beep() override { ++pitidos; }
    int pitidos = 0;
};

// A test database with the text-block and contents tables, a program
// context on scratch folders, a message recorder and the report variables.
class Entorno : public informetest::MundoInforme
{
public:
    // The installation folder, with the panel picture of the build when asked.
    QString instalacion(bool conImagen)
    {
        // The data folder is wiped first, so a picture left by an earlier call cannot pass for an
        // installed one when conImagen is false. The wipe also clears the way for the copy,
        // because QFile::copy does not overwrite, and mkpath comes before it because QFile::copy
        // makes no folders.
        const QString carpeta = common::ProgramContext::current().programa().LocalPath;
        const QString destino = carpeta + QStringLiteral("/DatosLocales/Mask/vorenta");
        QDir(carpeta + QStringLiteral("/DatosLocales")).removeRecursively();
        if (conImagen) {
            QDir().mkpath(destino);
            QFile::copy(qEnvironmentVariable("VENNICK_BUILD_DIR")
                            + QStringLiteral("/installation/datoslocales/mask/vorenta/front.xel"),
                        destino + QStringLiteral("/FRONT.xel"));
        }
        return carpeta;
    }

    // The installation folder is prepared while the constructor's arguments are evaluated, so the
    // picture is already on disk when the window looks for it. With the defaults the window is in
    // program mode, where closing is refused as long as the panel shows. A test that wants to
    // close it must pass depuracion or call MostrarTexto first.
    std::unique_ptr<Ventana> ventana(bool depuracion = false, bool conImagen = true)
    {
        // The current locale, the blocks table and the folders are read while the window is being
        // built, so whatever a test wants the window to find must be set up before this call.
        return std::make_unique<Ventana>(entradas(
            instalacion(conImagen), common::ProgramContext::current().programa().LocalPath_UAC, depuracion));
    }

    // A text block of cuerpoanalisis; apaisado -1, 0 or Null.
    bool bloque(qint64 id, qint64 analisis, qint64 epigrafe, const QString &texto, const QVariant &apaisado)
    {
        // The values are bound in the order of the column list. The text goes inside a minimal
        // HTML page, the form in which the window takes its blocks. The result is that of the
        // INSERT, and callers wrap it in QVERIFY so that a missing row stops the test before the
        // window is built.
        return datatest::ejecutar(db(),
                                  QStringLiteral("INSERT INTO cuerpoanalisis (idcuerpoanalisis, idanalisis, "
                                                 "epigrafe, analisis, apaisado) VALUES (?, ?, ?, ?, ?)"),
                                  { id, analisis, epigrafe,
                                    QStringLiteral("<html><body><p>%1</p></body></html>").arg(texto),
                                    apaisado });
    }
};

// This has to be a macro: QVERIFY returns from the function it stands in, so a helper function
// would return to a test that then went on without a database. It declares e in the test's own
// scope, ahead of the window, so the window is destroyed first and the connection it uses outlives
// it.
#define PREPARAR(e)                                                                                          \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Entorno e;                                                                                               \
    QVERIFY(e.preparar(std::move(t)))

// The window as the owner holds it: deleted with the window, or by the test.
template<class W> W *liberar(std::unique_ptr<W> &w)
{
    // The caller's pointer is taken by reference and is null afterwards. That matters once a close
    // is accepted: the window is then deleted through the event queue, and a unique_ptr still
    // holding it would delete it a second time at the end of the test. Callers keep the result in
    // a QPointer, which turns null with the deletion.
    return w.release();
}

// A finished report of two paragraphs, the second on landscape pages.
report::EditorTexto &dosSecciones(Corvane_AnalisisFRM &w)
{
    // The break goes at offset 9: "vertical" takes offsets 0 to 7 and the paragraph end is 8, so 9
    // is the start of "apaisado". The section must exist before it can be made current, and the
    // orientation then applies to that section alone. MostrarTexto comes last and takes the panel
    // away, so the view lays out the finished document.
    report::EditorTexto &texto = w.Texto();
    texto.setSelectedText(QStringLiteral("vertical\napaisado"));
    texto.insertarSaltoSeccion(9);
    texto.setSeccionActual(2);
    texto.setOrientacion(1);
    w.MostrarTexto(0);
    return texto;
}

// Shows the window and waits until it takes keys.
bool mostrarActiva(QWidget *w)
{
    // Showing is not enough for the key tests, since focus goes to a widget of the active window.
    // The wait gives up after a time and returns false, so callers check the result with QVERIFY.
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs a test with the slot of the
// same name ending in _data, calling the test once for each row. A slot left out of this list
// would not run at all.
class TestCorvaneAnalisisFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void typedBesideAChartTheCaptionKeepsWithIt();
    void partsAreThere();
    void theProgramsContextFillsTheInputs_data();
    void theProgramsContextFillsTheInputs();
    void developmentButtonOnlyInDevelopment_data();
    void developmentButtonOnlyInDevelopment();
    void paperFollowsTheLocaleSetting_data();
    void paperFollowsTheLocaleSetting();
    void newWindowHasTheMargins();
    void headerTemplateStartsTheReport();
    void unreadableBlocksAreReported();
    void apaisadoTwiceGivesPortraitBack();
    void panelPicture_data();
    void panelPicture();
    void panelCoversTheWindow();
    void closeRefusedWhileThePanelShows_data();
    void closeRefusedWhileThePanelShows();
    void escapeWhileThePanelShowsRefuses();
    void escapeOnAFinishedReportClosesIt();
    void progressMembers();
    void progressInQuickSuccession();
    void tabWritesATab();
    void clipboardCommands();
    void keysEditTheText_data();
    void keysEditTheText();
    void aClickPutsTheCaret();
    void rulerFollowsTheCaret();
    void viewShowsEachSectionsPages();
    void repaintsWaitForTheEditorFlag();
    void formattingMarksShowOnRequest();
    void noLayoutBehindThePanel();
    void editorFailures_data();
    void editorFailures();
    void hiddenEditorFailuresBeep();
    void isTrueType_data();
    void isTrueType();
    void dataCheckListBelongsToTheReport();
    void surfaceIsLent();
    void anOwnerBuildsAReport();
};

void TestCorvaneAnalisisFRM::cleanup()
{
    // Windows closed by a test wait in the event queue for their deletion. A null receiver
    // delivers those deletions for all objects now, so no window of one test lives on into the
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The current locale is shared by the whole process and paperFollowsTheLocaleSetting changes
    // it. Qt Test calls cleanup after each row, also when a check has failed, so the reset belongs
    // here and not at the end of that test.
    common::NumberLocale::setCurrent(common::NumberLocale::spanish());
}

void TestCorvaneAnalisisFRM::partsAreThere()
{
    PREPARAR(e);
    auto w = e.ventana();
    // The parts are looked up as plain QObjects because the list may mix widgets with other
    // objects. The name is the message of the check, so a failure tells which part is missing.
    for (const char *nombre :
         { "Texto", "CalculandoPeli", "Picture1_calculando", "Progreso1", "textoint", "Command4", "TXHidden",
           "TXTtexto", "TextoData", "VD", "TXRuler1", "picClient" })
        QVERIFY2(w->findChild<QObject *>(QLatin1String(nombre)), nombre);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("textoint"))->text(),
             QStringLiteral("Procesando Información..."));
    // The part named Texto is the view, while the member Texto() gives the editor behind it. These
    // two checks fix that the view and the window work on one and the same document.
    QCOMPARE(w->vistaTexto(), w->findChild<report::VistaTexto *>(QStringLiteral("Texto")));
    QCOMPARE(&w->vistaTexto()->editor(), &w->Texto());
    QCOMPARE(w->CalculandoPeli(), w->findChild<QFrame *>(QStringLiteral("CalculandoPeli")));
    // A new window opens with the panel in front and nothing to tell.
    QVERIFY(!w->CalculandoPeli()->isHidden());
    // The checks ask isHidden and not isVisible because the window has not been shown yet:
    // isVisible would be false for any child, whatever its own state.
    QVERIFY(w->panelVisible());
    QCOMPARE(w->documento().GenerarTodosLosAnalisis, false);
    QCOMPARE(w->documento().ApaisadoInt, false);
    QVERIFY2(e.mensajes().texts().isEmpty(), qPrintable(e.mensajes().texts().join(u'|')));
}

void TestCorvaneAnalisisFRM::theProgramsContextFillsTheInputs_data()
{
    // The values are byte arrays because they go straight into the environment variable.
    QTest::addColumn<QByteArray>("depuracion");
    QTest::newRow("program") << QByteArray("0");
    QTest::newRow("development") << QByteArray("1");
}

// The programs' form: installation folder, development mode and message
// service from the running program.
void TestCorvaneAnalisisFRM::theProgramsContextFillsTheInputs()
{
    QFETCH(QByteArray, depuracion);
    PREPARAR(e);
    e.instalacion(true);
    // The environment belongs to the whole process, so the earlier value is kept and put back as
    // soon as the constructor has run. Waiting until the end of the test would let a failing check
    // return with the changed value still in place.
    const QByteArray antes = qgetenv("VENNICK_DEPURACION");
    qputenv("VENNICK_DEPURACION", depuracion);
    common::MemoryReportVariables variables(common::ProgramId::Halvex);
    // Here the window gets no folder and no development flag, unlike the windows that Entorno
    // makes, so the checks below show what it finds out by itself.
    auto w = std::make_unique<Corvane_AnalisisFRM>(e.conexion(), e.conexion(), variables);
    qputenv("VENNICK_DEPURACION", antes);
    const bool desarrollo = depuracion == "1";
    QCOMPARE(!w->findChild<QPushButton *>(QStringLiteral("Command4"))->isHidden(), desarrollo);
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("Picture1_calculando"))->pixmap().isNull());
    // close() returns whether the window accepted. With the panel still in front, development mode
    // accepts in silence and program mode refuses with one message, so the same flag decides this
    // check and the next.
    QCOMPARE(w->close(), desarrollo);
    QCOMPARE(e.mensajes().texts(), desarrollo ? QStringList() : QStringList { kNoCerrar });
    if (desarrollo)
        w.release(); // deleted on close
}

void TestCorvaneAnalisisFRM::developmentButtonOnlyInDevelopment_data()
{
    QTest::addColumn<bool>("depuracion");
    QTest::newRow("program") << false;
    QTest::newRow("development") << true;
}

void TestCorvaneAnalisisFRM::developmentButtonOnlyInDevelopment()
{
    QFETCH(bool, depuracion);
    PREPARAR(e);
    auto w = e.ventana(depuracion);
    auto *boton = w->findChild<QPushButton *>(QStringLiteral("Command4"));
    // The button exists in both modes, as partsAreThere shows, and is merely hidden in program
    // mode. That is why the check looks at its state and not at whether it can be found.
    QCOMPARE(!boton->isHidden(), depuracion);
    if (depuracion) {
        // The click does what MostrarTexto does at the end of a report, as far as the checks here
        // go: the panel goes away and the text view comes out.
        boton->click();
        QVERIFY(w->CalculandoPeli()->isHidden());
        QVERIFY(!w->vistaTexto()->isHidden());
    }
}

// Sizes are in twips, 1440 to the inch. Letter is 8.5 by 11 inches, which gives 12240 by 15840.
void TestCorvaneAnalisisFRM::paperFollowsTheLocaleSetting_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("alto");
    QTest::newRow("Spanish: A4") << QStringLiteral(",") << 11906 << 16837;
    QTest::newRow("point: Letter") << QStringLiteral(".") << 12240 << 15840;
}

void TestCorvaneAnalisisFRM::paperFollowsTheLocaleSetting()
{
    QFETCH(QString, decimal);
    QFETCH(int, ancho);
    QFETCH(int, alto);
    PREPARAR(e);
    common::NumberLocale l = common::NumberLocale::spanish();
    l.decimalSeparator = decimal;
    // The thousands separator takes the sign that the decimal one leaves free. If both were the
    // same, the locale would be ambiguous and the row would test something that no user has.
    l.thousandsSeparator = decimal == u"." ? QStringLiteral(",") : QStringLiteral(".");
    // The setting is made before the window exists because the paper is chosen while it is built.
    // A change after that point is not what this test covers.
    common::NumberLocale::setCurrent(l);
    auto w = e.ventana();
    QCOMPARE(w->Texto().PageWidth(), ancho);
    QCOMPARE(w->Texto().PageHeight(), alto);
    QCOMPARE(w->Texto().orientacion(), 0);
    // The window opens wide enough for the page (or as wide as the screen)
    // and nearly as tall as the screen.
    const QRect zona = w->screen()->availableGeometry();
    QVERIFY(w->width() <= zona.width() && w->height() <= zona.height());
    // The 100 pixels leave room around the page for whatever the window puts beside it. At 15
    // twips a pixel Letter is 816 pixels wide, so the window needs at least 916, unless the screen
    // is narrower and the window fills it.
    QVERIFY2(w->width() >= common::twipsToWholePixels(ancho) + 100 || w->width() == zona.width(),
             qPrintable(QString::number(w->width())));
    // Multiplying before dividing keeps the integer arithmetic from losing the factor: 600 * 8 /
    // 10 is 480, while 8 / 10 on its own would be 0.
    QVERIFY2(w->height() >= zona.height() * 8 / 10, qPrintable(QString::number(w->height())));
}

// A report composed again in the same window starts from its header, also
// when the header cannot be read.
void TestCorvaneAnalisisFRM::headerTemplateStartsTheReport()
{
    PREPARAR(e);
    auto w = e.ventana();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cabeza = dir.filePath(QStringLiteral("cabeza"));
    QFile f(cabeza);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>Cabecera de la empresa</p></body></html>");
    // The file is closed before the window reads it, so that the buffered text has reached the
    // disk.
    f.close();
    // Text is put in beforehand so that the check can tell replacing from appending: the header
    // must be all that remains.
    w->Texto().insertarTextoPlano(QStringLiteral("Informe anterior"));
    QVERIFY(w->cargarCabecera(cabeza));
    QCOMPARE(w->Texto().documento()->toPlainText(), QStringLiteral("Cabecera de la empresa"));
    w->Texto().insertarTextoPlano(QStringLiteral("Informe anterior"));
    // The failure is told through the return value, yet the earlier report is gone all the same.
    // An owner that ignores the false goes on with an empty document, not with the last report.
    QVERIFY(!w->cargarCabecera(dir.filePath(QStringLiteral("no-existe"))));
    QVERIFY(w->Texto().documento()->toPlainText().isEmpty());
}

void TestCorvaneAnalisisFRM::newWindowHasTheMargins()
{
    PREPARAR(e);
    auto w = e.ventana();
    const report::EditorTexto &texto = w->Texto();
    // Margins are given in centimetres and kept in twips, at 567 to the centimetre: 0.5 gives
    // 283.5 and 5 gives 2835. Both factors are exact in single precision, so plain decimals can be
    // written here.
    QCOMPARE(texto.PageMarginT(), 283.5);
    QCOMPARE(texto.PageMarginB(), 283.5);
    QCOMPARE(texto.PageMarginL(), 283.5);
    QCOMPARE(texto.PageMarginR(), 2835.0);
    // Single precision: 1.1 cm is not 623.7 twips.
    w->CambiarMargenes(1.1f, 0.5f, 0.5f, 5.0f);
    // The expected value is worked out in float and then widened, as the window has to do it.
    // QCOMPARE allows doubles a far smaller difference than the rounding of a float, so a
    // computation in double precision would fail here.
    QCOMPARE(w->Texto().PageMarginT(), double(1.1f * 567.0f));
}

void TestCorvaneAnalisisFRM::unreadableBlocksAreReported()
{
    PREPARAR(e);
    // The table goes before the window is built, because the blocks are read during loading.
    QVERIFY(datatest::ejecutar(e.db(), QStringLiteral("DROP TABLE cuerpoanalisis")));
    auto w = e.ventana();
    // The count is checked first so that last() is asked for a message that exists.
    QCOMPARE(e.mensajes().count(), 1);
    // Just the beginning is compared, with the wording of the window itself. What follows the
    // colon is left open.
    QVERIFY2(e.mensajes().last().text.startsWith(
                 QStringLiteral("Error en Form_Load: No se pueden leer los textos del informe: ")),
             qPrintable(e.mensajes().last().text));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Critical);
    // The window is there all the same, with no blocks to append.
    QVERIFY(w->documento().textos().isEmpty());
    QVERIFY(w->panelVisible());
}

void TestCorvaneAnalisisFRM::apaisadoTwiceGivesPortraitBack()
{
    PREPARAR(e);
    auto w = e.ventana();
    // The first call swaps width and height, marks the section as landscape and halves the zoom.
    // The second swaps the sizes back.
    w->Apaisado();
    QCOMPARE(w->Texto().PageWidth(), 16837);
    QCOMPARE(w->Texto().PageHeight(), 11906);
    QCOMPARE(w->Texto().orientacion(), 1);
    QCOMPARE(w->Texto().zoom(), 50);
    QVERIFY(w->documento().ApaisadoInt);
    w->Apaisado();
    QCOMPARE(w->Texto().PageWidth(), 11906);
    QCOMPARE(w->Texto().PageHeight(), 16837);
    // The flag is still true although the page is portrait again. It tells that Apaisado has been
    // called, so code that needs the present orientation must ask the editor and not this flag.
    QVERIFY(w->documento().ApaisadoInt);
    QVERIFY(e.mensajes().texts().isEmpty());
}

void TestCorvaneAnalisisFRM::panelPicture_data()
{
    QTest::addColumn<bool>("conImagen");
    QTest::newRow("installed") << true;
    QTest::newRow("missing: plain panel") << false;
}

void TestCorvaneAnalisisFRM::panelPicture()
{
    QFETCH(bool, conImagen);
    PREPARAR(e);
    auto w = e.ventana(false, conImagen);
    auto *imagen = w->findChild<QLabel *>(QStringLiteral("Picture1_calculando"));
    // A picture that is missing leaves the label with a null pixmap and brings no message, so an
    // incomplete installation does not stop a report. The picture is there before the window is
    // shown.
    QCOMPARE(!imagen->pixmap().isNull(), conImagen);
    if (conImagen)
        QCOMPARE(imagen->pixmap().size(), QSize(720, 400));
    QVERIFY(e.mensajes().texts().isEmpty());
}

void TestCorvaneAnalisisFRM::panelCoversTheWindow()
{
    PREPARAR(e);
    auto w = e.ventana();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (const QSize &tamano : { QSize(900, 700), QSize(640, 480) }) {
        w->resize(tamano);
        // The new size reaches the panel through events, so they are processed before its geometry
        // is read. Two sizes are tried because a panel placed once at start would fit one of them
        // by chance at most.
        QCoreApplication::processEvents();
        QCOMPARE(w->CalculandoPeli()->geometry(), QRect(QPoint(0, 0), tamano));
        QVERIFY(w->CalculandoPeli()->isVisible());
    }
    // The document does not show through: the panel is in front.
    QCOMPARE(w->childAt(w->width() / 2, w->height() - 2)->window(), w.get());
    // childAt gives the topmost visible child at a point. Near the bottom right corner that may be
    // the panel itself or something lying on it, and both mean that the document is covered.
    QWidget *debajo = w->childAt(w->width() - 2, w->height() - 2);
    QVERIFY(debajo == w->CalculandoPeli() || w->CalculandoPeli()->isAncestorOf(debajo));
}

void TestCorvaneAnalisisFRM::closeRefusedWhileThePanelShows_data()
{
    QTest::addColumn<bool>("depuracion");
    QTest::addColumn<bool>("cierra");
    QTest::newRow("program: refused") << false << false;
    QTest::newRow("development: closes") << true << true;
}

void TestCorvaneAnalisisFRM::closeRefusedWhileThePanelShows()
{
    QFETCH(bool, depuracion);
    QFETCH(bool, cierra);
    PREPARAR(e);
    auto propia = e.ventana(depuracion);
    // In the development row the window deletes itself, so the test must not own it. In the other
    // row it survives and is deleted by hand at the end.
    QPointer<Ventana> w = liberar(propia);
    QSignalSpy descargado(w.data(), &Corvane_AnalisisFRM::Descargado);
    w->show();
    QCOMPARE(w->close(), cierra);
    // An accepted close merely queues the deletion. Sending the queued event here makes the
    // QPointer null in the row that closes and leaves it set in the row that is refused.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w.isNull(), cierra);
    // An owner learns from Descargado that the window is gone, so a refused close must not send
    // it. The spy keeps its count after the window has been deleted.
    QCOMPARE(descargado.count(), cierra ? 1 : 0);
    if (cierra) {
        QVERIFY(e.mensajes().texts().isEmpty());
        return;
    }
    QCOMPARE(e.mensajes().texts(), QStringList { kNoCerrar });
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
    QVERIFY(w->isVisible());
    delete w;
}

void TestCorvaneAnalisisFRM::escapeWhileThePanelShowsRefuses()
{
    PREPARAR(e);
    auto w = e.ventana();
    QSignalSpy descargado(w.get(), &Corvane_AnalisisFRM::Descargado);
    QVERIFY(mostrarActiva(w.get()));
    // The key is sent to the text view and not to the window, since that is where the user's focus
    // is. Escape must pass through the view and then meet the same refusal as close().
    QTest::keyClick(w->vistaTexto(), Qt::Key_Escape);
    QCOMPARE(e.mensajes().texts(), QStringList { kNoCerrar });
    QCOMPARE(descargado.count(), 0);
    QVERIFY(w->isVisible());
}

void TestCorvaneAnalisisFRM::escapeOnAFinishedReportClosesIt()
{
    PREPARAR(e);
    auto propia = e.ventana();
    QPointer<Ventana> w = liberar(propia);
    // The owner forgets the window at the first Descargado and tolerates the second.
    int recibidos = 0;
    QPointer<Ventana> delPropietario = w;
    // The signal is received before the window is destroyed, and the owner's pointer is dropped at
    // that moment. The window must therefore not count on its owner for the rest of the closing.
    connect(w.data(), &Corvane_AnalisisFRM::Descargado, this, [&] {
        ++recibidos;
        delPropietario = nullptr;
    });
    // Without this the panel would still be in front and Escape would be refused, as in the test
    // before.
    w->MostrarTexto(0);
    QVERIFY(!w->panelVisible());
    QVERIFY(mostrarActiva(w.data()));
    QTest::keyClick(w->vistaTexto(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Escape sends Descargado twice, while close() called directly sends it once in the other
    // tests. A slot on this signal must therefore stand being run again for the same window.
    QCOMPARE(recibidos, 2);
    QVERIFY(w.isNull());
    QVERIFY(e.mensajes().texts().isEmpty());
}

void TestCorvaneAnalisisFRM::progressMembers()
{
    PREPARAR(e);
    auto w = e.ventana();
    auto *barra = w->findChild<QProgressBar *>(QStringLiteral("Progreso1"));
    auto *texto = w->findChild<QLabel *>(QStringLiteral("textoint"));
    // The arguments are the maximum, the value and the text, and all three are on the panel when
    // the call returns, without a turn of the event loop.
    w->MostrarProgreso(40, 7, QStringLiteral("Analizando Índice: @A@"));
    QCOMPARE(barra->maximum(), 40);
    QCOMPARE(barra->value(), 7);
    QCOMPARE(texto->text(), QStringLiteral("Analizando Índice: @A@"));
    w->setValorProgreso(12);
    QCOMPARE(barra->value(), 12);
    // Out of range: ignored, as any error of these members.
    w->setValorProgreso(41);
    QCOMPARE(barra->value(), 12);

    // These two change nothing.
    const QString antes = w->Texto().texto();
    w->IniciarCombinacion();
    w->DescargarProgreso();
    QCOMPARE(barra->value(), 12);
    QVERIFY(w->panelVisible());
    QCOMPARE(w->Texto().texto(), antes);
}

// Progress in quick succession (a merge's variables): the panel may skip
// steps but shows the last one at once, and a step left waiting reaches it
// with no further call.
void TestCorvaneAnalisisFRM::progressInQuickSuccession()
{
    PREPARAR(e);
    auto w = e.ventana();
    auto *barra = w->findChild<QProgressBar *>(QStringLiteral("Progreso1"));
    auto *texto = w->findChild<QLabel *>(QStringLiteral("textoint"));
    for (int i = 0; i <= 200; ++i) {
        w->textoProgreso(QStringLiteral("Analizando índices: %1 de 200").arg(i));
        // The name differs from MostrarProgreso in its first letter alone, and C++ takes them for
        // two members. This one may hold steps back, and the checks after the loop read the panel
        // with no event loop in between, so the step that reaches the maximum has to be painted
        // inside the call.
        w->mostrarProgreso(200, i, QStringLiteral("Analizando índices: %1 de 200").arg(i));
    }
    QCOMPARE(barra->maximum(), 200);
    QCOMPARE(barra->value(), 200);
    QCOMPARE(texto->text(), QStringLiteral("Analizando índices: 200 de 200"));

    w->mostrarProgreso(10, 3, QStringLiteral("Analizando índices: 3 de 10"));
    // This step is not the last of its ten, so it may be held back. QTRY_COMPARE runs the event
    // loop until the text arrives, which it does with no help from a further call.
    w->textoProgreso(QStringLiteral("Analizando índices: 4 de 10"));
    QTRY_COMPARE(texto->text(), QStringLiteral("Analizando índices: 4 de 10"));
    QCOMPARE(barra->maximum(), 10);
    // textoProgreso carries no numbers, so the bar stays at the 3 of 10 given by the call before
    // it.
    QCOMPARE(barra->value(), 3);
}

void TestCorvaneAnalisisFRM::tabWritesATab()
{
    PREPARAR(e);
    auto w = e.ventana();
    w->Texto().setSelectedText(QStringLiteral("ab"));
    w->MostrarTexto(0);
    // The caret stands between the two letters, so the tab shows its place in the result: "ab"
    // becomes "a\tb" and the caret moves from 1 to 2.
    w->Texto().setSelectionStart(1);
    QVERIFY(mostrarActiva(w.get()));
    w->vistaTexto()->setFocus();
    QTest::keyClick(w->vistaTexto(), Qt::Key_Tab);
    QCOMPARE(w->Texto().texto(), QStringLiteral("a\tb"));
    // Qt normally uses Tab to move the focus to the next widget. The view has to take the key for
    // itself, or typing would go on somewhere else.
    QCOMPARE(QApplication::focusWidget(), w->vistaTexto());
    QCOMPARE(w->Texto().selectionStart(), 2);
}

using Teclas = QList<QPair<int, int>>; // key and modifiers

// Each row starts from "abc" with the caret at the given offset and tells the text, the selection
// start and its length after the keys. The start is the lower end whichever way the selection was
// made.
void TestCorvaneAnalisisFRM::keysEditTheText_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<Teclas>("teclas");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("inicio");
    QTest::addColumn<int>("largo");
    const int shift = Qt::ShiftModifier;
    QTest::newRow("letter") << 1 << Teclas { { Qt::Key_X, 0 } } << QStringLiteral("axbc") << 2 << 0;
    QTest::newRow("backspace") << 2 << Teclas { { Qt::Key_Backspace, 0 } } << QStringLiteral("ac") << 1 << 0;
    QTest::newRow("backspace at the start")
        << 0 << Teclas { { Qt::Key_Backspace, 0 } } << QStringLiteral("abc") << 0 << 0;
    QTest::newRow("delete") << 0 << Teclas { { Qt::Key_Delete, 0 } } << QStringLiteral("bc") << 0 << 0;
    QTest::newRow("delete at the end")
        << 3 << Teclas { { Qt::Key_Delete, 0 } } << QStringLiteral("abc") << 3 << 0;
    QTest::newRow("shift+right twice") << 0 << Teclas { { Qt::Key_Right, shift }, { Qt::Key_Right, shift } }
                                       << QStringLiteral("abc") << 0 << 2;
    // The first key selects "c", from 3 back to 2, and the letter replaces it. The caret ends
    // behind the new letter at 3 with nothing selected.
    QTest::newRow("shift+left, typed over")
        << 3 << Teclas { { Qt::Key_Left, shift }, { Qt::Key_Z, 0 } } << QStringLiteral("abz") << 3 << 0;
    QTest::newRow("selection deleted")
        << 1 << Teclas { { Qt::Key_Right, shift }, { Qt::Key_Delete, 0 } } << QStringLiteral("ac") << 1 << 0;
    // From 1, the first key selects "b", the second shrinks the selection to nothing and the third
    // crosses the anchor and takes "a". That leaves start 0 and length 1, which a selection that
    // forgot its anchor would miss.
    QTest::newRow("back across the anchor")
        << 1 << Teclas { { Qt::Key_Right, shift }, { Qt::Key_Left, shift }, { Qt::Key_Left, shift } }
        << QStringLiteral("abc") << 0 << 1;
    QTest::newRow("enter") << 1 << Teclas { { Qt::Key_Return, 0 } } << QStringLiteral("a\nbc") << 2 << 0;
    // The first key puts the caret at 3 without selecting. The second has Shift as well, so it
    // selects from there back to 0, all three characters.
    QTest::newRow("ctrl+end, ctrl+home")
        << 1 << Teclas { { Qt::Key_End, Qt::ControlModifier }, { Qt::Key_Home, Qt::ControlModifier | shift } }
        << QStringLiteral("abc") << 0 << 3;
}

void TestCorvaneAnalisisFRM::keysEditTheText()
{
    QFETCH(int, caret);
    QFETCH(Teclas, teclas);
    QFETCH(QString, texto);
    QFETCH(int, inicio);
    QFETCH(int, largo);
    PREPARAR(e);
    auto w = e.ventana();
    w->Texto().setSelectedText(QStringLiteral("abc"));
    w->MostrarTexto(0);
    QVERIFY(mostrarActiva(w.get()));
    w->Texto().setSelectionStart(caret);
    // The keys of a row go one by one to the same view, so each meets the caret and the selection
    // left by the one before. The table holds plain integers, which are turned back into Qt's
    // types here.
    for (const auto &[tecla, modificadores] : teclas)
        QTest::keyClick(w->vistaTexto(), Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    QCOMPARE(w->Texto().texto(), texto);
    QCOMPARE(w->Texto().selectionStart(), inicio);
    QCOMPARE(w->Texto().selectionLength(), largo);
}

// A paragraph typed with the keys right after a chart, then text before it
// until the chart no longer fits on its page: the chart moves to the next
// page with the typed paragraph and its caption, and the body text after them
// fills the page before.
void TestCorvaneAnalisisFRM::typedBesideAChartTheCaptionKeepsWithIt()
{
    PREPARAR(e);
    auto w = e.ventana();
    report::EditorTexto &texto = w->Texto();
    QString html;
    for (int i = 0; i < 10; ++i)
        html += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px;\">antes %1 texto de relleno para "
                               "llenar la línea</p>")
                    .arg(i);
    html += QStringLiteral("<p align=\"center\">@grafico@</p><p align=\"center\"><i>Gráfico: el pie.</i></p>");
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px;\">despues %1 texto de relleno</p>")
                    .arg(i);
    QVERIFY(texto.cargarHtml(html).isEmpty());
    // The placeholder is selected whole, 9 characters with its two @ signs, so that the picture
    // takes its place and none of it stays in the text.
    texto.setSelectionStart(int(texto.texto().indexOf(QStringLiteral("@grafico@"))));
    texto.setSelectionLength(9);
    QImage grafico(400, 500, QImage::Format_RGB32);
    grafico.fill(QColor(0, 128, 128));
    texto.insertarImagen(grafico, 100, 100);
    w->MostrarTexto(0);
    QVERIFY(mostrarActiva(w.get()));
    const auto imagen = [&] {
        // In the text the picture is a single object replacement character. It is looked up anew
        // at each use because typing before it moves its offset.
        return int(texto.texto().indexOf(QChar::ObjectReplacementCharacter));
    };
    const auto pagina = [&](const QString &aguja) {
        // Pages count from 1. The layout is asked again at each call, so the answer follows the
        // keys typed so far.
        return texto.paginador().posicionDe(int(texto.texto().indexOf(aguja))).pagina;
    };
    // The caret goes just behind the picture, so Return opens a new paragraph between the chart
    // and its caption, which is the case under test.
    texto.setSelectionStart(imagen() + 1);
    QTest::keyClick(w->vistaTexto(), Qt::Key_Return);
    QTest::keyClicks(w->vistaTexto(), QStringLiteral("Texto escrito junto al grafico"));
    // The chart has to begin on the first page, or the loop below would end at once and prove
    // nothing.
    QCOMPARE(pagina(QString(QChar::ObjectReplacementCharacter)), 1);
    // Lines typed before it until the chart moves to the next page.
    texto.setSelectionStart(0);
    // The limit of 60 lines ends the loop even if the chart stays where it is, and the check after
    // it then fails instead of the test hanging.
    for (int i = 0; i < 60 && pagina(QString(QChar::ObjectReplacementCharacter)) == 1; ++i) {
        QTest::keyClicks(w->vistaTexto(), QStringLiteral("relleno"));
        QTest::keyClick(w->vistaTexto(), Qt::Key_Return);
    }
    QCOMPARE(pagina(QString(QChar::ObjectReplacementCharacter)), 2);
    QCOMPARE(pagina(QStringLiteral("Texto escrito junto")), 2);
    QCOMPARE(pagina(QStringLiteral("Gráfico: el pie.")), 2);
    QCOMPARE(pagina(QStringLiteral("despues 0 ")), 1);
}

void TestCorvaneAnalisisFRM::aClickPutsTheCaret()
{
    PREPARAR(e);
    auto w = e.ventana();
    w->Texto().setSelectedText(QStringLiteral("primera línea\nsegunda línea"));
    w->MostrarTexto(0);
    QVERIFY(mostrarActiva(w.get()));
    const report::VistaTexto *vista = w->vistaTexto();
    // Just right of the caret place of offset 17 ("seg|unda").
    int pagina = 0;
    // "primera línea" has 13 characters and its paragraph end is offset 13, so the second line
    // starts at 14 and offset 17 lies after "seg". The rectangle is in twips within its page, and
    // the page number comes back through the pointer.
    const QRectF caret = w->Texto().paginador().rectanguloCaret(17, &pagina);
    const QRectF hoja = vista->rectanguloPagina(pagina);
    // Pixels for one twip: at 100 percent a pixel is 15 twips, and the zoom scales that.
    const double k = w->Texto().zoom() / 100.0 / 15.0;
    // The page's place in the view plus the scaled caret gives a point in the whole document area.
    // Taking off the scroll positions turns it into viewport coordinates, which mouseClick
    // expects. The extra pixel keeps the point on the right side of the caret place after the cut
    // to integers.
    const QPoint punto(int(hoja.left() + caret.left() * k + 1) - vista->horizontalScrollBar()->value(),
                       int(hoja.top() + caret.center().y() * k) - vista->verticalScrollBar()->value());
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
    QCOMPARE(w->Texto().selectionStart(), 17);
    QCOMPARE(w->Texto().selectionLength(), 0);
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(punto.x(), punto.y() - int(caret.height() * k)));
    // Shift and a click on the line above: from there to where the caret was.
    QVERIFY(w->Texto().selectionStart() > 0 && w->Texto().selectionStart() < 13);
    // The sum is the far end of the selection. It stays at 17, the place of the first click, while
    // the start moves into the first line.
    QCOMPARE(w->Texto().selectionStart() + w->Texto().selectionLength(), 17);
}

void TestCorvaneAnalisisFRM::clipboardCommands()
{
    PREPARAR(e);
    auto w = e.ventana();
    report::EditorTexto &texto = w->Texto();
    texto.setSelectedText(QStringLiteral("uno dos"));
    // The clipboard gets a known text first, so that a copy which wrongly wrote an empty text
    // would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    // Nothing selected: nothing to copy or cut.
    texto.setSelectionStart(3);
    w->CopiarSeleccion();
    w->CortarSeleccion();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    QCOMPARE(texto.texto(), QStringLiteral("uno dos"));

    // Four characters from 0 are "uno " with its space, so cutting leaves "dos" and the clipboard
    // must hold the space too.
    texto.setSelectionStart(0);
    texto.setSelectionLength(4);
    w->CortarSeleccion();
    QCOMPARE(texto.texto(), QStringLiteral("dos"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("uno "));
    // The caret goes to the end of "dos", and pasting there gives "dosuno ". This shows that the
    // text enters at the caret and replaces nothing when there is no selection.
    texto.setSelectionStart(3);
    w->Pegar_Click();
    QCOMPARE(texto.texto(), QStringLiteral("dosuno "));
    texto.setSelectionStart(0);
    texto.setSelectionLength(3);
    w->CopiarSeleccion();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dos"));
    QCOMPARE(texto.texto(), QStringLiteral("dosuno "));
}

void TestCorvaneAnalisisFRM::rulerFollowsTheCaret()
{
    PREPARAR(e);
    auto w = e.ventana();
    report::EditorTexto &texto = dosSecciones(*w);
    const report::ReglaTexto *regla = w->TXRuler1();
    QVERIFY(!regla->isHidden());
    // Portrait: 11906 less the two side margins.
    QCOMPARE(regla->medidas().anchoTexto, 11906 - 283.5 - 2835);
    QCOMPARE(regla->anchoTextoCm(), (11906 - 283.5 - 2835) / 567.0);
    // The user takes the caret to the end, into the landscape section.
    QVERIFY(mostrarActiva(w.get()));
    QTest::keyClick(w->vistaTexto(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(texto.selectionStart(), texto.longitud());
    // The landscape section keeps the same side margins, so its wider page leaves 16837 - 3118.5 =
    // 13718.5 twips. The ruler has to take the section of the caret, not the first one nor the
    // last one made.
    QCOMPARE(regla->medidas().anchoTexto, 16837 - 283.5 - 2835);
    QTest::keyClick(w->vistaTexto(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(regla->medidas().anchoTexto, 11906 - 283.5 - 2835);
}

void TestCorvaneAnalisisFRM::viewShowsEachSectionsPages()
{
    PREPARAR(e);
    auto w = e.ventana();
    report::EditorTexto &texto = dosSecciones(*w);
    const report::VistaTexto *vista = w->vistaTexto();
    const QRectF vertical = vista->rectanguloPagina(1);
    const QRectF apaisada = vista->rectanguloPagina(2);
    // At 100 percent a pixel is 15 twips, so the portrait page is about 793.7 by 1122.5 pixels.
    // The sizes are kept as fractions and not rounded to whole pixels.
    QCOMPARE(vertical.size(), QSizeF(11906 / 15.0, 16837 / 15.0));
    QCOMPARE(apaisada.size(), QSizeF(16837 / 15.0, 11906 / 15.0));
    // The page end shows: a gap between one page and the next.
    QVERIFY(apaisada.top() > vertical.bottom());
    // The document has two pages, and the view answers a page that does not exist with a null
    // rectangle. Other tests use this to learn whether the view has laid out a page yet.
    QVERIFY(vista->rectanguloPagina(3).isNull());
    texto.setZoom(50);
    // Half the zoom means 30 twips a pixel. The view already has the new size when setZoom
    // returns, with no events processed.
    QCOMPARE(vista->rectanguloPagina(1).size(), QSizeF(11906 / 30.0, 16837 / 30.0));
}

void TestCorvaneAnalisisFRM::repaintsWaitForTheEditorFlag()
{
    PREPARAR(e);
    auto w = e.ventana();
    // The panel must be gone first: behind it the view does not lay out at all, and the flag would
    // have no effect to show.
    w->MostrarTexto(0);
    report::EditorTexto &texto = w->Texto();
    texto.setSelectedText(QStringLiteral("uno"));
    const report::VistaTexto *vista = w->vistaTexto();
    QVERIFY(vista->rectanguloPagina(2).isNull());
    texto.setRedibujoSuspendido(true);
    texto.setSelectedText(QString(common::TextEditor::PageBreak) + QStringLiteral("dos"));
    // The editor itself counts the new page at once. The flag holds back the view and not the
    // document, so for a while the two disagree.
    QCOMPARE(texto.paginas(), 2);
    QVERIFY2(vista->rectanguloPagina(2).isNull(), "the view waits while the flag is raised");
    texto.setRedibujoSuspendido(false);
    // Lowering the flag is what brings the view up to date. Code that raises it must lower it
    // again, or the view goes on showing the old pages.
    QVERIFY(!vista->rectanguloPagina(2).isNull());
}

void TestCorvaneAnalisisFRM::formattingMarksShowOnRequest()
{
    PREPARAR(e);
    auto w = e.ventana();
    // The text has a space, a tab and a paragraph end, so there is something to mark.
    w->Texto().setSelectedText(QStringLiteral("uno dos\ttres\ncuatro"));
    w->MostrarTexto(0);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The first page shows from its top: caret moves made while the window
    // was hidden scrolled nothing.
    QCOMPARE(w->vistaTexto()->verticalScrollBar()->value(), 0);
    QWidget *vista = w->vistaTexto()->viewport();
    const QImage sinMarcas = vista->grab().toImage();
    w->Texto().setMarcasFormato(true);
    const QImage conMarcas = vista->grab().toImage();
    QVERIFY(sinMarcas != conMarcas);
    w->Texto().setMarcasFormato(false);
    // The picture must be equal to the first one, which shows that the marks are painted over the
    // text and do not change the document or its layout.
    QCOMPARE(vista->grab().toImage(), sinMarcas);
}

// While a report is generated the document changes thousands of times; the
// view behind the panel lays it out at none of them, once it shows again.
void TestCorvaneAnalisisFRM::noLayoutBehindThePanel()
{
    PREPARAR(e);
    auto w = e.ventana();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    report::EditorTexto &texto = w->Texto();
    // The count is taken after the window has been shown, so the layouts of opening it are not
    // charged to the loop.
    const int antes = texto.paginador().maquetaciones();
    for (int i = 0; i < 30; ++i) {
        texto.setSelectedText(QStringLiteral("Bloque %1\n").arg(i));
        // Events are processed after each change, so a layout that was put off to the event loop
        // would also be counted.
        QCoreApplication::processEvents();
    }
    QCOMPARE(texto.paginador().maquetaciones(), antes);
    w->MostrarTexto(0);
    QCoreApplication::processEvents();
    // Showing the text may cost up to two layouts, whatever the number of changes before it. The
    // next check makes sure that the view really did lay out, since a count of none would pass
    // this one.
    QVERIFY(texto.paginador().maquetaciones() <= antes + 2);
    QVERIFY(!w->vistaTexto()->rectanguloPagina(1).isNull());
}

// The same description is used in all rows, so the number alone decides between silence and a
// message.
void TestCorvaneAnalisisFRM::editorFailures_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QStringList>("mostrados");
    QTest::newRow("380: silent") << 380 << QStringList();
    QTest::newRow("30104: silent") << 30104 << QStringList();
    QTest::newRow("5: shown") << 5 << QStringList { QStringLiteral("Llamada a procedimiento no válida") };
    QTest::newRow("7: shown") << 7 << QStringList { QStringLiteral("Llamada a procedimiento no válida") };
}

void TestCorvaneAnalisisFRM::editorFailures()
{
    QFETCH(int, numero);
    QFETCH(QStringList, mostrados);
    PREPARAR(e);
    auto w = e.ventana();
    // The signal is sent from the test itself, as a real failure would be hard to bring about. The
    // slot runs within the emit, so the message can be checked on the next line.
    Q_EMIT w->Texto().error(numero, QStringLiteral("Llamada a procedimiento no válida"));
    QCOMPARE(e.mensajes().texts(), mostrados);
    if (!mostrados.isEmpty()) {
        QCOMPARE(e.mensajes().last().icon, common::MessageIcon::None);
        QCOMPARE(e.mensajes().last().buttons, common::MessageButtons::OkOnly);
    }
    QCOMPARE(w->pitidos, 0);
}

void TestCorvaneAnalisisFRM::hiddenEditorFailuresBeep()
{
    PREPARAR(e);
    auto w = e.ventana();
    // This editor has no list of silent numbers: 380, which the visible editor passes over, beeps
    // here like 7. There is no message box in either case.
    Q_EMIT w->documento().TXHidden().error(7, QStringLiteral("Memoria insuficiente"));
    Q_EMIT w->documento().TXHidden().error(380, QStringLiteral("Valor no válido"));
    QCOMPARE(w->pitidos, 2);
    QVERIFY(e.mensajes().texts().isEmpty());
}

void TestCorvaneAnalisisFRM::isTrueType_data()
{
    QTest::addColumn<QString>("fuente");
    QTest::addColumn<bool>("truetype");
    QTest::newRow("Modern") << QStringLiteral("Modern") << false;
    QTest::newRow("Script") << QStringLiteral("Script") << false;
    QTest::newRow("Roman") << QStringLiteral("Roman") << false;
    QTest::newRow("unknown name") << QStringLiteral("Fuente Que No Existe") << false;
    QTest::newRow("DejaVu Sans") << QStringLiteral("DejaVu Sans") << true;
    QTest::newRow("Liberation Serif") << QStringLiteral("Liberation Serif") << true;
    // A bitmap family of the machine, when it has one.
    const QStringList familias = QFontDatabase::families();
    for (const QString &f : familias) {
        // Such a family may be absent, and then the row is simply not there. The loop stops at the
        // first one found, so there is one row with this name at most.
        if (!QFontDatabase::isSmoothlyScalable(f) && !QFontDatabase::isScalable(f)) {
            QTest::newRow("bitmap") << f << false;
            break;
        }
    }
}

void TestCorvaneAnalisisFRM::isTrueType()
{
    QFETCH(QString, fuente);
    QFETCH(bool, truetype);
    // Rows that expect true need the font on the machine and are skipped without it. Rows that
    // expect false run in any case, because a name that is not installed must give false too.
    if (truetype && !QFontDatabase::families().contains(fuente))
        QSKIP("the font is not installed");
    PREPARAR(e);
    auto w = e.ventana();
    QCOMPARE(w->IsTrueType(fuente), truetype);
}

void TestCorvaneAnalisisFRM::dataCheckListBelongsToTheReport()
{
    PREPARAR(e);
    // The owner before the window exists is kept, so that the test can check later that exactly
    // this one comes back.
    QWidget *suplente = data::reportWindowOwner();
    auto propia = e.ventana();
    QPointer<Ventana> w = liberar(propia);
    QCOMPARE(data::reportWindowOwner(), w.data());
    // The list is made without a parent and finds the report window by itself through
    // reportWindowOwner.
    QPointer<data::ErroresFRM> lista = new data::ErroresFRM();
    QCOMPARE(lista->parentWidget(), w.data());
    w->MostrarTexto(0);
    QVERIFY(w->close());
    // The earlier owner is back as soon as close() returns, before the window is destroyed. A list
    // opened in between therefore does not attach itself to a window about to go.
    QCOMPARE(data::reportWindowOwner(), suplente);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
    // The list went with its window; the next one belongs to the stand-in.
    QVERIFY(lista.isNull());
    auto *despues = new data::ErroresFRM();
    QCOMPARE(despues->parentWidget(), suplente);
    delete despues;
}

void TestCorvaneAnalisisFRM::surfaceIsLent()
{
    PREPARAR(e);
    auto w = e.ventana();
    // The window is used through its base class, as code that merely wants to draw would use it.
    // What is drawn that way has to arrive in the window's own VD.
    common::DrawingSurfaceOwner &propietario = *w;
    QCOMPARE(&propietario.drawingSurface(), &w->VD());
    propietario.drawingSurface().drawRectangle(0, 0, 10, 10);
    QCOMPARE(w->VD().items().size(), 1);
}

// An owner's road through the window: the window shows with its panel,
// blocks are appended (the landscape one in a section of its own), the owner's
// placeholder replaced, the variables merged with page breaks and the
// document finished; the user could not close it meanwhile and can now.
void TestCorvaneAnalisisFRM::anOwnerBuildsAReport()
{
    PREPARAR(e);
    // A null that still has a type, for binding NULL to the orientation column.
    const QVariant nulo(QMetaType::fromType<int>());
    QVERIFY(e.bloque(11, 1, 0, QStringLiteral("Informe de @nombre_empresa@"), 0));
    // The block without an orientation counts as portrait, so it joins the section of the block
    // before it. The page break stands inside its text as a placeholder of its own.
    QVERIFY(e.bloque(12, 1, 1, QStringLiteral("Ventas: @VENTAS@@saltodepagina@Detalle de ventas"), nulo));
    QVERIFY(e.bloque(13, 1, 2, QStringLiteral("Cuadro: @RESULTADO@"), -1));
    QVERIFY(e.bloque(14, 1, 3, QStringLiteral("Fin del informe"), 0));
    e.variables().addRow(0, QStringLiteral("@VENTAS@"), QStringLiteral("M")).valor = common::Currency(1234.5);
    e.variables().addRow(0, QStringLiteral("@RESULTADO@"), QStringLiteral("M")).valor = common::Currency(-12);

    auto propia = e.ventana();
    QPointer<Ventana> w = liberar(propia);
    QSignalSpy descargado(w.data(), &Corvane_AnalisisFRM::Descargado);
    w->show();
    QCOMPARE(w->documento().textos().size(), 4);
    for (qint64 epigrafe = 0; epigrafe < 4; ++epigrafe)
        w->IncluirTextoenInforme(epigrafe, 1);
    // The text is complete but the panel is still in front, so the close is refused. The recorder
    // is cleared afterwards so that the later check for no messages covers the merge and not this
    // refusal.
    QVERIFY(!w->close());
    QCOMPARE(e.mensajes().texts(), QStringList { kNoCerrar });
    e.mensajes().clear();

    // The company name is not among the report variables, so the owner puts it in by hand before
    // the merge. The check for a remaining @ further down would catch it if it were left.
    QVERIFY(w->reemplazar(w->Texto(), QStringLiteral("@nombre_empresa@"), QStringLiteral("ACME, S.L.")));
    w->Combinar_Click(true);
    w->Combinar_Finalizado(false);
    QVERIFY(!w->panelVisible());
    QVERIFY(!w->TXRuler1()->isHidden());
    QVERIFY2(e.mensajes().texts().isEmpty(), qPrintable(e.mensajes().texts().join(u'|')));

    report::EditorTexto &texto = w->Texto();
    const QString plano = texto.texto();
    // The amounts come out in the Spanish form: 1234.5 becomes "1.234,50", and -12 becomes "12,00"
    // behind the true minus sign U+2212, not a hyphen. A search for the hyphen would not find it.
    for (const QString &parte : { QStringLiteral("Informe de ACME, S.L."), QStringLiteral("Ventas: 1.234,50"),
                                  QStringLiteral("Cuadro: \u221212,00"), QStringLiteral("Fin del informe") })
        QVERIFY2(plano.contains(parte), qPrintable(plano));
    QVERIFY2(!plano.contains(u'@'), qPrintable(plano));
    // The first two blocks share a portrait section, the landscape one has its own and the last
    // one returns to portrait. That makes three sections for four blocks.
    QCOMPARE(texto.numeroSecciones(), 3);
    QList<int> orientaciones;
    for (const report::SeccionTexto &seccion : texto.secciones())
        orientaciones << seccion.orientacion();
    QCOMPARE(orientaciones, (QList<int> { 0, 1, 0 }));
    // The page break after the sales ends the first page; each section
    // starts a page of its own.
    QCOMPARE(texto.paginas(), 4);
    const QList<QPair<QString, int>> paginas { { QStringLiteral("Ventas"), 1 },
                                               { QStringLiteral("Detalle de ventas"), 2 },
                                               { QStringLiteral("Cuadro"), 3 },
                                               { QStringLiteral("Fin del informe"), 4 } };
    // The search takes the first match and heeds case, so "Ventas" finds the sales line and not
    // the "ventas" of the detail on page 2.
    for (const auto &[parte, pagina] : paginas)
        QCOMPARE(texto.posicionDe(int(plano.indexOf(parte))).pagina, pagina);
    // The user gets the finished report with the caret at its start, not at the end of the last
    // block.
    QCOMPARE(w->Texto().selectionStart(), 0);

    QVERIFY(w->close());
    QCOMPARE(descargado.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
}

// The macro supplies the main function of this program. The moc file is included after it because
// the class with Q_OBJECT is declared in this source file and not in a header, so its generated
// code has to be compiled here.
VENNICK_TEST_WIDGETS_MAIN(TestCorvaneAnalisisFRM)
#include "tst_corvane_analisisfrm.moc"
