// The report window's answers to its ribbon kit, offscreen: the execute
// dispatch by identifier and by caption, the unknown command's message, the
// close command, the update pass, the page pane, the zoom slider, the menus
// on a mouse release and the editor area.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/omiprograma.h"
#include "common/tests/support/widgetsmain.h"
#include "report/atributoseditor.h"
#include "report/editortexto.h"
#include "report/ribbon/commandbars.h"
#include "report/ribbon/control.h"
#include "report/ribbon/ribbonbar.h"
#include "report/ribbon/statusbar.h"
#include "report/widgets/comandosinforme.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/reglatexto.h"
#include "report/widgets/tests/support/mundoinforme.h"
#include "report/widgets/vistatexto.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QtTest>

using report::AtributosEditor;
using report::ComandosInforme;
using report::Corvane_AnalisisFRM;
using ribbon::ControlKind;

namespace {

// A test database with the text-block and contents tables, a program
// context on scratch folders and a message recorder.
class Entorno : public informetest::MundoInforme
{
public:
    // A window as the owner holds it (it deletes itself when it closes), the
    // document shown, with a kit of its own connected to the commands.
    Corvane_AnalisisFRM *ventana()
    {
        // A bare pointer comes back because ownership is split: closing destroys the window,
        // otherwise the test deletes it. Callers therefore keep it in a QPointer, which turns null
        // by itself when the window goes.
        auto *w = new Corvane_AnalisisFRM(entradas());
        w->mostrarPanel(false);
        return w;
    }
};

// A macro and not a function, because QVERIFY returns from the function it stands in, and a failed
// set-up has to end the test itself. It leaves e in the caller's scope, so it is used once per
// test, at block level and never as the single statement of an if.
#define PREPARAR(e)                                                                                          \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Entorno e;                                                                                               \
    QVERIFY(e.preparar(std::move(t)))

// The kit the commands answer, with the status bar's panes as the set-up
// makes them.
ribbon::CommandBars *kit(Corvane_AnalisisFRM &w, bool conBarraEstado = true)
{
    // The tests find the panes by these identifiers: 220 is the page, 228 the zoom text and 229
    // the slider. Without conBarraEstado statusBar() is not called at all, and panelDePagina
    // relies on that to have a kit with no status bar.
    auto *barras = new ribbon::CommandBars(&w);
    if (conBarraEstado) {
        ribbon::StatusBar *sb = barras->statusBar();
        sb->addPane(220)->setText(QStringLiteral("Página: 1 de 1"));
        sb->addPane(0)->setStretch(true);
        sb->addPane(228)->setText(QStringLiteral("100%"));
        ribbon::StatusPane *slider = sb->addSliderPane(229);
        slider->setRange(0, 200);
        slider->setPosition(100);
        sb->show();
    }
    // From here on execute() and the slider's signal reach the window's commands. Tests that need
    // only one step skip the kit and call comandos().actualizar() or comandos().deslizador()
    // directly.
    w.conectarComandos(*barras);
    return barras;
}

// A finished one-page report, on screen with its ribbon.
Corvane_AnalisisFRM *terminada(Entorno &e)
{
    Corvane_AnalisisFRM *w = e.ventana();
    // The text goes in before Combinar_Finalizado, so it belongs to the report and does not count
    // as an unsaved change; cerrarConCambiosPregunta checks this before it types.
    w->Texto().insertarTextoPlano(QStringLiteral("uno dos tres"));
    w->resize(900, 600);
    w->show();
    w->activateWindow();
    // QVERIFY cannot be used in a function that returns a value, so a window that never becomes
    // active is handed back unfinished. Tests that depend on the focus check isActiveWindow()
    // themselves.
    if (!QTest::qWaitForWindowActive(w))
        return w;
    w->Combinar_Finalizado(false);
    QCoreApplication::processEvents();
    return w;
}

// The export and clipboard operations record their names instead.
QStringList *grabarAcciones(Corvane_AnalisisFRM &w)
{
    // On the heap because the recording actions keep this pointer after the function returns. The
    // caller owns the list and must keep it alive for as long as an action can run; despacho holds
    // it in a unique_ptr.
    auto *registro = new QStringList;
    ComandosInforme::Acciones &a = w.comandos().acciones();
    // Called with a name, grabar returns the action that appends that name. Only the char pointer
    // is captured, which is enough because the names are string literals.
    const auto grabar = [registro](const char *nombre) {
        return [registro, nombre] {
            registro->append(QString::fromLatin1(nombre));
        };
    };
    a.pegar = grabar("pegar");
    a.copiar = grabar("copiar");
    a.cortar = grabar("cortar");
    a.word = grabar("word");
    a.pdf = grabar("pdf");
    a.mail = grabar("mail");
    a.guardar = grabar("guardar");
    a.imprimir = grabar("imprimir");
    a.cerrar = grabar("cerrar");
    // The steps that run before an export have names of their own, so the record shows the order
    // as well: "AntesAbrirWord,word" passes and "word,AntesAbrirWord" does not.
    a.antesAbrirWord = grabar("AntesAbrirWord");
    a.antesAbrirPDF = grabar("AntesAbrirPDF");
    a.antesEnviarEmail = grabar("AntesEnviarEmail");
    a.antesGuardar = grabar("AntesGuardar");
    a.antesImprimir = grabar("AntesImprimir");
    return registro;
}

// One attribute of the selection as text, "nombre=valor".
QString leer(report::EditorTexto &texto, const QString &nombre, const QStringList &registro)
{
    // The result has the same shape as the "esperado" column, so a single string comparison covers
    // every kind of attribute. A name without a branch falls through and reads as "=0" after the
    // name, so a new attribute in the table needs a branch here.
    AtributosEditor a(texto);
    int valor = 0;
    // With nothing recorded this gives "registro=", which is what the "Auto" row expects.
    if (nombre == u"registro")
        return nombre + u'=' + registro.join(u',');
    // The font is the one attribute that is text, so it returns before the common conversion from
    // a number.
    if (nombre == u"fuente")
        return nombre + u'=' + a.fuente();
    if (nombre == u"tamano")
        valor = a.tamanoFuente();
    else if (nombre == u"negrita")
        valor = a.negrita();
    else if (nombre == u"cursiva")
        valor = a.cursiva();
    else if (nombre == u"subrayado")
        valor = a.subrayado();
    else if (nombre == u"resalte")
        valor = a.colorResalte();
    else if (nombre == u"color")
        valor = a.colorTexto();
    else if (nombre == u"alineacion")
        valor = a.alineacion();
    else if (nombre == u"base")
        valor = a.desplazamientoBase();
    else if (nombre == u"marcas")
        valor = texto.marcasFormato() ? 1 : 0;
    else if (nombre == u"sangria")
        valor = a.sangriaIzquierda();
    else if (nombre == u"lista")
        valor = a.tipoLista();
    return nombre + u'=' + QString::number(valor);
}

// The counterpart of leer for the starting state: "alineacion=3" is split at the equals sign into
// the name and the number 3, then set on the current selection. Only these four names are known
// and any other is ignored, so a new kind of "antes" value needs its own branch.
void preparar(report::EditorTexto &texto, const QString &estado)
{
    AtributosEditor a(texto);
    const QString nombre = estado.section(u'=', 0, 0);
    const int valor = estado.section(u'=', 1).toInt();
    if (nombre == u"negrita")
        a.setNegrita(valor);
    else if (nombre == u"alineacion")
        a.setAlineacion(valor);
    else if (nombre == u"sangria")
        a.setSangriaIzquierda(valor);
    else if (nombre == u"lista")
        a.setTipoLista(valor);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once per row of its
// table. Every run builds its own environment with PREPARAR. The clipboard and the document opener
// belong to the whole process, so the tests that use them set them first or put them back.
class TestComandosInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void despacho_data();
    void despacho();
    void comandoDesconocido_data();
    void comandoDesconocido();
    void cerrarDescargaDosVeces();
    void cerrarConCambiosPregunta_data();
    void cerrarConCambiosPregunta();
    void exportarDejaLaVentanaDelante_data();
    void exportarDejaLaVentanaDelante();
    void sinSeleccionNoSeCortaNiCopia();
    void numeracionSobreVinetas();
    void actualizacionNoCambiaElDocumento();
    void panelDePagina();
    void zoom_data();
    void zoom();
    void zoomAlArrastrar();
    void areaDelEditor();
    void cintaTerminada();
    void menusAlSoltarElRaton_data();
    void menusAlSoltarElRaton();
};

// Each row describes one control and its effect. "id" and "titulo" create it, "texto" and "color"
// are the values it carries, "antes" is a state for preparar (empty for none) and "esperado" is
// the string leer must return. The part of "esperado" before the equals sign chooses which
// attribute is read.
void TestComandosInforme::despacho_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("esperado");

    // The first installed family, so the row does not depend on a particular font being present on
    // the machine.
    const QString familia = QFontDatabase::families().value(0);
    // By identifier.
    QTest::newRow("4001") << 4001 << "&Pegar"
                          << "" << 0 << ""
                          << "registro=pegar";
    // The same identifier under another caption must still paste: here the identifier decides, not
    // the caption.
    QTest::newRow("4001 menú") << 4001 << "&Paste"
                               << "" << 0 << ""
                               << "registro=pegar";
    QTest::newRow("4003") << 4003 << "&Copiar"
                          << "" << 0 << ""
                          << "registro=copiar";
    QTest::newRow("4004") << 4004 << "Cu&t"
                          << "" << 0 << ""
                          << "registro=cortar";
    QTest::newRow("7618") << 7618 << "Tipo de letra" << familia << 0 << "" << QString("fuente=" + familia);
    QTest::newRow("7619") << 7619 << "Font Size"
                          << "14" << 0 << ""
                          << "tamano=14";
    // A text that is no number leaves the size alone: 10 is what despacho gives the whole document
    // beforehand.
    QTest::newRow("7619 no numérico") << 7619 << "Tamaño de Fuente"
                                      << "x" << 0 << ""
                                      << "tamano=10";
    QTest::newRow("7608") << 7608 << "&Negrita"
                          << "" << 0 << ""
                          << "negrita=1";
    // The command toggles, so the same identifier on bold text takes the bold away. The empty
    // caption shows that the identifier alone is enough.
    QTest::newRow("7608 quita") << 7608 << ""
                                << "" << 0 << "negrita=1"
                                << "negrita=0";
    QTest::newRow("7610") << 7610 << "&Italica"
                          << "" << 0 << ""
                          << "cursiva=1";
    QTest::newRow("7611") << 7611 << "&Subrayado"
                          << "" << 0 << ""
                          << "subrayado=1";
    // The colour is stored as the control carries it, and leer prints it in decimal: 0x00FFFF is
    // 65535.
    QTest::newRow("2806") << 2806 << ""
                          << "" << 0x00FFFF << ""
                          << "resalte=65535";
    // -1 is kept as it is for the highlight, while for the text colour further down it reads back
    // as 0.
    QTest::newRow("2806 -1") << 2806 << ""
                             << "" << -1 << ""
                             << "resalte=-1";
    QTest::newRow("7623") << 7623 << ""
                          << "" << 0x0000FF << ""
                          << "color=255";
    QTest::newRow("7623 -1") << 7623 << ""
                             << "" << -1 << ""
                             << "color=0";
    // Starting from 3 makes the result a real change and not a value that was there already.
    // Together the four rows fix the codes: 0 left, 1 right, 2 centred and 3 justified.
    QTest::newRow("32803") << 32803 << "&Izquierda"
                           << "" << 0 << "alineacion=3"
                           << "alineacion=0";
    QTest::newRow("32804") << 32804 << "&Centrado"
                           << "" << 0 << ""
                           << "alineacion=2";
    QTest::newRow("32805") << 32805 << "&Derecha"
                           << "" << 0 << ""
                           << "alineacion=1";
    QTest::newRow("2801") << 2801 << "&Justificado"
                          << "" << 0 << ""
                          << "alineacion=3";
    // "Auto" of the colour popups: nothing.
    QTest::newRow("0") << 0 << "Auto"
                       << "" << 0 << ""
                       << "registro=";
    // By caption, whatever the identifier and the case.
    QTest::newRow("aumentar fuente") << 2792 << "Aumentar Fuente"
                                     << "" << 0 << ""
                                     << "tamano=11";
    // One step from the size of 10 set by despacho, as in the row above: 11 going up, 9 going
    // down.
    QTest::newRow("disminuir fuente") << 2793 << "Disminuir Fuente"
                                      << "" << 0 << ""
                                      << "tamano=9";
    QTest::newRow("subíndice") << 7621 << "Subíndice"
                               << "" << 0 << ""
                               << "base=-40";
    // Written in capitals on purpose: the comparison has to ignore case for the accented Í too,
    // not just for plain letters.
    QTest::newRow("superíndice") << 7622 << "SUPERÍNDICE"
                                 << "" << 0 << ""
                                 << "base=40";
    // The text starts in bold so that clearing the format has something to remove.
    QTest::newRow("borrar el formato") << 2794 << "Borrar el Formato"
                                       << "" << 0 << "negrita=1"
                                       << "negrita=0";
    QTest::newRow("marcas ocultas") << 2802 << "Marcas Ocultas"
                                    << "" << 0 << ""
                                    << "marcas=1";
    // One step of indent is 100: from 0 to 100 here, and from 200 back to 100 in the next row.
    QTest::newRow("aumentar sangría") << 2799 << "Aumentar Sangría"
                                      << "" << 0 << ""
                                      << "sangria=100";
    QTest::newRow("disminuir sangría") << 2798 << "Disminuir Sangría"
                                       << "" << 0 << "sangria=200"
                                       << "sangria=100";
    // The indent stops at 0; a step down from there must not give -100.
    QTest::newRow("disminuir sangría en 0") << 2798 << "Disminuir Sangría"
                                            << "" << 0 << ""
                                            << "sangria=0";
    // List types as these rows use them: 1 is no list, 2 bullets and 4 numbers. Each command
    // switches its own type off when it is already on, and otherwise replaces whatever is there.
    QTest::newRow("numeración") << 2796 << "Numeración"
                                << "" << 0 << ""
                                << "lista=4";
    QTest::newRow("numeración quita") << 2796 << "Numeración"
                                      << "" << 0 << "lista=4"
                                      << "lista=1";
    QTest::newRow("viñetas") << 32777 << "Viñetas"
                             << "" << 0 << "lista=4"
                             << "lista=2";
    QTest::newRow("viñetas quita") << 32777 << "Viñetas"
                                   << "" << 0 << "lista=2"
                                   << "lista=1";
    // Closing has no preceding step, so a single name is recorded; the export commands below
    // record two.
    QTest::newRow("cerrar") << 1233 << "Cerrar"
                            << "" << 0 << ""
                            << "registro=cerrar";
    QTest::newRow("word") << 3601 << "Word"
                          << "" << 0 << ""
                          << "registro=AntesAbrirWord,word";
    QTest::newRow("pdf") << 3602 << "PDF"
                         << "" << 0 << ""
                         << "registro=AntesAbrirPDF,pdf";
    QTest::newRow("correo") << 3603 << "Correo"
                            << "" << 0 << ""
                            << "registro=AntesEnviarEmail,mail";
    QTest::newRow("guardar") << 3605 << "Guardar"
                             << "" << 0 << ""
                             << "registro=AntesGuardar,guardar";
    QTest::newRow("imprimir") << 3604 << "Imprimir"
                              << "" << 0 << ""
                              << "registro=AntesImprimir,imprimir";
}

// Runs one row: prepares a document with a known size and selection, executes the control through
// the kit and reads back the one attribute the row names. The actions are recorded and not carried
// out, so no dialog opens and the "cerrar" row leaves the window alive.
void TestComandosInforme::despacho()
{
    QFETCH(int, id);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);
    QFETCH(int, color);
    QFETCH(QString, antes);
    QFETCH(QString, esperado);
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    std::unique_ptr<QStringList> registro(grabarAcciones(*w));
    report::EditorTexto &doc = w->Texto();
    // The \r separates two paragraphs, so the paragraph commands act on the first one with another
    // one after it.
    doc.insertarTextoPlano(QStringLiteral("diez puntos\rsegundo"));
    doc.setSelectionStart(0);
    doc.setSelectionLength(doc.longitud());
    // The whole text gets size 10 so that the rows expecting 9, 10 or 11 do not depend on the
    // default font.
    AtributosEditor(doc).setTamanoFuente(10);
    // Only "diez" stays selected, and it is chosen before preparar runs, so the starting state and
    // the command act on the same four characters.
    doc.setSelectionStart(0);
    doc.setSelectionLength(4);
    if (!antes.isEmpty())
        preparar(doc, antes);

    ribbon::Control *control = barras->createControl(ControlKind::Button, id, titulo);
    // execute() receives nothing but the control, so a chosen font, size or colour has to travel
    // inside it.
    control->setText(texto);
    control->setColor(color);
    barras->execute(control);

    const QString nombre = esperado.section(u'=', 0, 0);
    QCOMPARE(leer(doc, nombre, *registro), esperado);
    // An identifier or caption that no rule matched would have shown the not-available message, so
    // an empty list proves that the command was recognised.
    QVERIFY(e.mensajes().texts().isEmpty());
    // Deleted by hand because nothing closed it, and before e leaves scope, since the window was
    // built on what e.entradas() returned.
    delete w.data();
}

// Pairs that neither the identifiers nor the captions match. The last two have no caption, so only
// the identifier could have matched.
void TestComandosInforme::comandoDesconocido_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("sin regla") << 5555 << "Otra Cosa";
    // Ctrl+N, Ctrl+O and Ctrl+S reach it with an empty caption.
    QTest::newRow("4008") << 4008 << "";
    QTest::newRow("4010") << 4010 << "";
}

// An unknown command is answered with exactly one message and leaves the document alone.
void TestComandosInforme::comandoDesconocido()
{
    QFETCH(int, id);
    QFETCH(QString, titulo);
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    // The HTML holds the formatting as well as the text, so a change of either would show in the
    // comparison at the end.
    const QString antes = w->Texto().documento()->toHtml();
    barras->execute(barras->createControl(ControlKind::Button, id, titulo));
    // the one not-available answer
    QCOMPARE(e.mensajes().texts(), QStringList { common::TextoNoDisponible.toString() });
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
    QCOMPARE(e.mensajes().last().buttons, common::MessageButtons::OkOnly);
    QCOMPARE(w->Texto().documento()->toHtml(), antes);
    delete w.data();
}

void TestComandosInforme::cerrarDescargaDosVeces()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    // The spy is connected before the close and keeps its count after the window is gone, which
    // allows it to be read at the end.
    QSignalSpy descargado(w.data(), &Corvane_AnalisisFRM::Descargado);
    w->show();
    barras->execute(barras->createControl(ControlKind::Button, 1233, QStringLiteral("Cerrar")));
    // The window is destroyed through a deferred delete, which would otherwise wait for an event
    // loop to come round. Sending those events here makes it happen now, and w turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
    // "Cerrar" makes the window announce its unloading twice, and both count. There is no delete
    // afterwards because the window has already destroyed itself.
    QCOMPARE(descargado.count(), 2);
}

// The user typed into a finished report: "Cerrar" or Esc asks first; Sí
// saves through "Guardar como" and closes once saved, No closes, Cancelar
// (or a cancelled save) leaves the window and its changes.
void TestComandosInforme::cerrarConCambiosPregunta_data()
{
    // "como" is the way of closing: "Cerrar" the command, "Esc" the key, and any other text a
    // plain close(). "elegirFichero" says whether the save dialog returns a name and matters only
    // when the answer is Yes.
    QTest::addColumn<QString>("como");
    QTest::addColumn<common::MessageAnswer>("respuesta");
    QTest::addColumn<bool>("elegirFichero");
    QTest::addColumn<bool>("cerrada");
    QTest::newRow("Cerrar, No: closed") << "Cerrar" << common::MessageAnswer::No << false << true;
    QTest::newRow("Cerrar, Cancelar: stays") << "Cerrar" << common::MessageAnswer::Cancel << false << false;
    QTest::newRow("Cerrar, Sí: saved and closed") << "Cerrar" << common::MessageAnswer::Yes << true << true;
    // Answering Yes is not enough to close: without a file name nothing is saved, so the window
    // has to stay.
    QTest::newRow("Cerrar, Sí, save cancelled: stays")
        << "Cerrar" << common::MessageAnswer::Yes << false << false;
    QTest::newRow("Esc, No: closed") << "Esc" << common::MessageAnswer::No << false << true;
    QTest::newRow("Esc, Cancelar: stays") << "Esc" << common::MessageAnswer::Cancel << false << false;
    QTest::newRow("title bar, Cancelar: stays") << "close" << common::MessageAnswer::Cancel << false << false;
}

// Types into a finished report, closes it in the row's way with the answers queued beforehand,
// then checks the question, whether the window survived, how often Descargado was emitted and
// whether a file was written.
void TestComandosInforme::cerrarConCambiosPregunta()
{
    QFETCH(QString, como);
    QFETCH(common::MessageAnswer, respuesta);
    QFETCH(bool, elegirFichero);
    QFETCH(bool, cerrada);
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = terminada(e);
    ribbon::CommandBars *barras = kit(*w);
    // The finished report must start out unchanged; otherwise the question could appear for some
    // reason other than the typing.
    QVERIFY(!w->cambiosSinGuardar());
    QTest::keyClicks(w->vistaTexto(), QStringLiteral("cambio "));
    QVERIFY(w->cambiosSinGuardar());
    // Connected before the close so that no signal is missed. A window that stays must emit none,
    // and one closed by "Cerrar" or Esc emits two.
    QSignalSpy descargado(w.data(), &Corvane_AnalisisFRM::Descargado);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("informe.pdf"));
    // Cleared so that the first record afterwards is the question, and filled before the close
    // because the answers are wanted while the close is still running.
    e.mensajes().clear();
    e.mensajes().queueAnswer(respuesta);
    // A file name is queued only for Yes, since no other answer leads to the save dialog. An empty
    // name stands for a cancelled dialog.
    if (respuesta == common::MessageAnswer::Yes)
        e.mensajes().queueFileName(elegirFichero ? fichero : QString());
    if (como == u"Cerrar")
        barras->execute(barras->createControl(ControlKind::Button, 1233, QStringLiteral("Cerrar")));
    else if (como == u"Esc")
        QTest::keyClick(w->vistaTexto(), Qt::Key_Escape);
    else
        w->close();
    // Carries out the pending deletion at once, so that w already shows whether the window closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The first record and not the last, because saving can add messages after the question.
    const common::MessageRecorder::Record pregunta = e.mensajes().records().first();
    QCOMPARE(pregunta.text, QStringLiteral("Ha modificado el informe y no ha guardado los cambios. ¿Desea "
                                           "guardarlo antes de cerrar la ventana?"));
    QCOMPARE(pregunta.buttons, common::MessageButtons::YesNoCancel);
    QCOMPARE(w.isNull(), cerrada);
    // Nobody hears of a close that does not happen.
    QCOMPARE(descargado.count(), cerrada ? (como == u"close" ? 1 : 2) : 0);
    // A file that does not exist has size 0, so this one comparison covers both the rows that save
    // and those that must write nothing.
    QCOMPARE(QFileInfo(fichero).size() > 0, elegirFichero);
    // A window that stayed must still hold its changes, and it has to be deleted here; one that
    // closed has already gone.
    if (!cerrada) {
        QVERIFY(w->cambiosSinGuardar());
        delete w.data();
    }
}

// A save or an export ends with the report window in front, whatever came
// over it meanwhile (the box of another window, a viewer).
void TestComandosInforme::exportarDejaLaVentanaDelante_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("Guardar") << 3605 << "Guardar";
    QTest::newRow("PDF") << 3602 << "PDF";
}

// Another top-level window is brought to the front twice while the command runs, once by a timer
// and once by the document opener. When the command ends, the report window must be the active one
// again.
void TestComandosInforme::exportarDejaLaVentanaDelante()
{
    QFETCH(int, id);
    QFETCH(QString, titulo);
    PREPARAR(e);
    QWidget espacio;
    espacio.setWindowTitle(QStringLiteral("Listado de Empresas y Modelos"));
    espacio.resize(400, 300);
    espacio.show();
    QPointer<Corvane_AnalisisFRM> w = terminada(e);
    // Deletes the window on every way out, including a failed check. Declared after w and e, it
    // runs before either of them is destroyed.
    const auto borrar = qScopeGuard([&w] { delete w.data(); });
    // The window has to be in front at the start, or finding it there at the end would prove less.
    QVERIFY(w->isActiveWindow());
    ribbon::CommandBars *barras = kit(*w);
    const auto alFrenteElOtro = [&espacio] {
        espacio.raise();
        espacio.activateWindow();
    };
    // The opener is shared by the whole process and this one refers to locals of the test. It is
    // put back right after execute(), with no check in between that could return early and leave
    // it installed.
    const common::DocumentOpener previo = common::setDocumentOpener([&](const QString &) {
        alFrenteElOtro();
        return true;
    });
    // A timer of 0 fires as soon as events are processed, so the other window comes forward if the
    // command lets events run while it works.
    QTimer::singleShot(0, &espacio, alFrenteElOtro);
    QTemporaryDir dir;
    e.mensajes().clear();
    e.mensajes().queueAnswer(common::MessageAnswer::No); // a PDF without a viewer: no copy
    e.mensajes().queueFileName(dir.filePath(QStringLiteral("informe.pdf")));
    barras->execute(barras->createControl(ControlKind::Button, id, titulo));
    common::setDocumentOpener(previo);
    // Activation arrives through the window system and not within the call, so the test has to
    // wait for it before comparing.
    QVERIFY(QTest::qWaitForWindowActive(w.data()));
    QCOMPARE(QApplication::activeWindow(), w.data());
}

// Without a selection, cut and copy are disabled and do nothing even when executed; with one, they
// are enabled and cutting changes both the text and the clipboard.
void TestComandosInforme::sinSeleccionNoSeCortaNiCopia()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    report::EditorTexto &doc = w->Texto();
    doc.insertarTextoPlano(QStringLiteral("nada seleccionado"));
    doc.setSelectionStart(3);
    // A known text on the clipboard, so that a copy of nothing would show as a lost "antes".
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));

    ribbon::Control *cortar = barras->createControl(ControlKind::Button, 4004, QStringLiteral("&Cortar"));
    ribbon::Control *copiar = barras->createControl(ControlKind::Button, 4003, QStringLiteral("&Copiar"));
    // The context menu's caption for the same identifier: the enabled state must not depend on the
    // caption.
    ribbon::Control *menu = barras->createControl(ControlKind::Button, 4004, QStringLiteral("Cu&t"));
    for (ribbon::Control *c : { cortar, copiar, menu }) {
        // Enabled first, so that a disabled control afterwards can only be the work of actualizar.
        c->setEnabled(true);
        w->comandos().actualizar(c);
        QVERIFY(!c->enabled());
    }
    // The shortcut still reaches the command: it changes nothing.
    barras->execute(barras->createControl(ControlKind::Button, 4004, QString()));
    barras->execute(barras->createControl(ControlKind::Button, 4003, QString()));
    QCOMPARE(doc.texto(), QStringLiteral("nada seleccionado"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));

    // With a selection both are enabled and cutting takes it.
    doc.setSelectionLength(5);
    for (ribbon::Control *c : { cortar, copiar }) {
        w->comandos().actualizar(c);
        QVERIFY(c->enabled());
    }
    barras->execute(barras->createControl(ControlKind::Button, 4004, QString()));
    // The selection starts at 3 and is 5 long, which in "nada seleccionado" covers "a sel". What
    // remains is "nad" followed by "eccionado".
    QCOMPARE(doc.texto(), QStringLiteral("nadeccionado"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a sel"));
    QVERIFY(e.mensajes().texts().isEmpty());
    delete w.data();
}

// Numbering a bulleted paragraph replaces the bullets and does not just remove them; a second
// click then leaves no list. Only the caret's paragraph may change, and the two buttons must never
// both look pressed.
void TestComandosInforme::numeracionSobreVinetas()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    report::EditorTexto &doc = w->Texto();
    doc.insertarTextoPlano(QStringLiteral("uno\rdos"));
    doc.setSelectionStart(1);
    // Type 2 is bullets. The caret is inside "uno", so only the first paragraph gets them.
    AtributosEditor(doc).setTipoLista(2);
    ribbon::Control *numeracion
        = barras->createControl(ControlKind::Button, 2796, QStringLiteral("Numeración"));
    ribbon::Control *vinetas = barras->createControl(ControlKind::Button, 32777, QStringLiteral("Viñetas"));

    barras->execute(numeracion);
    const QTextBlock bloque = doc.documento()->findBlockByNumber(0);
    QVERIFY(bloque.textList());
    QCOMPARE(bloque.textList()->format().style(), QTextListFormat::ListDecimal);
    // The second paragraph never was in a list and must not be drawn into the new one.
    QVERIFY(!doc.documento()->findBlockByNumber(1).textList());
    // The checked state is worked out by the update pass, so both buttons are passed through
    // actualizar before they are read.
    w->comandos().actualizar(numeracion);
    w->comandos().actualizar(vinetas);
    QVERIFY(numeracion->checked());
    QVERIFY(!vinetas->checked());

    // The paragraph is numbered now, so the same command switches the numbering off.
    barras->execute(numeracion);
    QVERIFY(!doc.documento()->findBlockByNumber(0).textList());
    w->comandos().actualizar(numeracion);
    QVERIFY(!numeracion->checked());
    delete w.data();
}

// Passes ten controls through the update with a selection of mixed formatting. It checks which
// ones are written and which are left alone, and that reading the attributes never alters the
// document.
void TestComandosInforme::actualizacionNoCambiaElDocumento()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    report::EditorTexto &doc = w->Texto();
    doc.insertarTextoPlano(QStringLiteral("negrita y normal"));
    doc.setSelectionStart(0);
    // Exactly "negrita", the seven letters that become bold, size 12 and centred.
    doc.setSelectionLength(7);
    AtributosEditor a(doc);
    a.setNegrita(1);
    a.setTamanoFuente(12);
    a.setAlineacion(2);
    // Widened to 10 characters, the selection now takes in " y " without that format, so weight
    // and size are mixed while the alignment, which belongs to the paragraph, is still uniform.
    doc.setSelectionLength(10);
    const QString antes = doc.documento()->toHtml();

    struct Caso
    {
        ControlKind tipo;
        int id;
        const char *titulo;
    };
    const Caso casos[] = {
        { ControlKind::Button, 7608, "&Negrita" },    { ControlKind::Button, 7610, "&Italica" },
        { ControlKind::Button, 32804, "&Centrado" },  { ControlKind::Button, 32803, "&Izquierda" },
        { ControlKind::ComboBox, 7619, "Font Size" }, { ControlKind::Gallery, 7619, "" },
        { ControlKind::ComboBox, 7618, "Font Face" }, { ControlKind::Button, 2802, "Marcas Ocultas" },
        { ControlKind::Button, 2806, "Colores" },     { ControlKind::Button, 9999, "Desconocido" },
    };
    // Kept in the order of casos, because the checks below address the controls by position; a
    // case inserted in the middle shifts all that follow.
    QList<ribbon::Control *> controles;
    for (const Caso &c : casos) {
        ribbon::Control *control = barras->createControl(c.tipo, c.id, QString::fromUtf8(c.titulo));
        // Marker values: a control that still says "sin tocar", or is still checked, shows that
        // the update did not overwrite it.
        control->setText(QStringLiteral("sin tocar"));
        control->setChecked(true);
        w->comandos().actualizar(control);
        controles.append(control);
    }
    // Mixed bold is shown checked; a mixed size gives an empty box.
    QVERIFY(controles[0]->checked());
    QVERIFY(!controles[1]->checked());
    QVERIFY(controles[2]->checked());
    QVERIFY(!controles[3]->checked());
    QCOMPARE(controles[4]->text(), QString());
    // The gallery shares identifier 7619 with the size box but keeps its text: the kind of control
    // counts, not only the identifier.
    QCOMPARE(controles[5]->text(), QStringLiteral("sin tocar"));
    QCOMPARE(controles[6]->text(), a.fuente());
    QVERIFY(!controles[7]->checked());
    // The colour button and the unknown identifier keep the mark set above, as the update has no
    // checked state to give them.
    QVERIFY(controles[8]->checked());
    QVERIFY(controles[9]->checked());
    // Back on the seven uniform letters the size box has one value to show again.
    doc.setSelectionLength(7);
    w->comandos().actualizar(controles[4]);
    QCOMPARE(controles[4]->text(), QStringLiteral("12"));
    doc.setSelectionLength(10);
    QCOMPARE(doc.documento()->toHtml(), antes);
    // An unknown identifier is passed over silently in the update, unlike in execute(), where it
    // brings up a message.
    QVERIFY(e.mensajes().texts().isEmpty());
    delete w.data();
}

// Follows the page pane in three situations: no status bar, the caret moving through a document of
// several pages, and the view scrolled away from the caret.
void TestComandosInforme::panelDePagina()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    report::EditorTexto &doc = w->Texto();
    // Before the status bar exists the caret moves unheard.
    ribbon::CommandBars *barras = kit(*w, false);
    doc.insertarTextoPlano(QStringLiteral("uno"));
    // Moving the caret must not bring a status bar into being just to write to it.
    QVERIFY(!barras->hasStatusBar());

    // The first kit goes before the second is connected, so that only one is attached to the
    // commands.
    delete barras;
    barras = kit(*w);
    doc.setSelectionStart(doc.longitud());
    // Eleven breaks after the first page make twelve pages; the texts run from "página 2" at i = 0
    // to "página 12" at i = 10.
    for (int i = 0; i < 11; ++i) {
        doc.insertarSaltoPagina();
        doc.insertarTextoPlano(QStringLiteral("página %1").arg(i + 2));
    }
    doc.setPosicionEntrada(report::PosicionPagina { 3, 1, 0 });
    w->vistaTexto()->seguirCaret();
    QCOMPARE(barras->statusBar()->findPane(220)->text(), QStringLiteral("Página: 3 de 12"));
    // A break at the very end opens page 13 and takes the caret there. No seguirCaret() call
    // follows this time, so the check polls until the pane catches up.
    doc.setSelectionStart(doc.longitud());
    doc.insertarSaltoPagina();
    QTRY_COMPARE(barras->statusBar()->findPane(220)->text(), QStringLiteral("Página: 13 de 13"));
    // Scrolled away from the caret, the pane follows the page shown.
    w->resize(900, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.data()));
    report::VistaTexto *vista = w->vistaTexto();
    // A page taller than the viewport guarantees that page 8 alone fills it at the next scroll
    // position, so the expected number is not in doubt.
    QVERIFY(vista->viewport()->height() < vista->rectanguloPagina(8).height());
    // One pixel past the top edge lies inside page 8. The caret stays on page 13, which tells the
    // two sources of the number apart.
    vista->verticalScrollBar()->setValue(int(vista->rectanguloPagina(8).top()) + 1);
    QTRY_COMPARE(barras->statusBar()->findPane(220)->text(), QStringLiteral("Página: 8 de 13"));
    delete w.data();
}

// "desde" is the starting zoom and "codigo" the slider's notification: 0 and 1 step down and up, 2
// and 3 are clicks on the track, 4 the release, 5 a drag, 6 and 7 the two ends. "posicion" matters
// only for the drag.
void TestComandosInforme::zoom_data()
{
    QTest::addColumn<int>("desde");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("posicion");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("zoomEditor");

    // The editor starts at 100 and follows only above 50.
    QTest::newRow("200, pista antes") << 200 << 2 << 0 << 180 << 180;
    // The track moves by 20 where the buttons move by 10. The window takes the 20, but the editor
    // stays at 100 because 20 is not above 50.
    QTest::newRow("0, pista después") << 0 << 3 << 0 << 20 << 100;
    QTest::newRow("100, alejar") << 100 << 0 << 0 << 90 << 90;
    QTest::newRow("100, acercar") << 100 << 1 << 0 << 110 << 110;
    // Off a multiple of ten the value first drops to the ten below and then moves by 10: 95 goes
    // to 90 and on to 80. Going up it becomes 90 + 10 = 100.
    QTest::newRow("95, alejar") << 95 << 0 << 0 << 80 << 80;
    QTest::newRow("95, acercar") << 95 << 1 << 0 << 100 << 100;
    // At the ends the value stays within 0 and 200 instead of running past them.
    QTest::newRow("0, alejar") << 0 << 0 << 0 << 0 << 100;
    QTest::newRow("0, pista antes") << 0 << 2 << 0 << 0 << 100;
    QTest::newRow("200, acercar") << 200 << 1 << 0 << 200 << 200;
    QTest::newRow("200, pista después") << 200 << 3 << 0 << 200 << 200;
    QTest::newRow("soltar") << 60 << 4 << 0 << 60 << 60;
    QTest::newRow("arrastrar a 30") << 100 << 5 << 30 << 30 << 100;
    QTest::newRow("arrastrar a 60") << 30 << 5 << 60 << 60 << 60;
    // The editor keeps the last zoom it accepted, here 120 and not 100, when the new value is too
    // small for it.
    QTest::newRow("al principio") << 120 << 6 << 0 << 0 << 120;
    QTest::newRow("al final") << 120 << 7 << 0 << 200 << 200;
    QTest::newRow("otro código") << 120 << 9 << 0 << 120 << 120;
}

void TestComandosInforme::zoom()
{
    QFETCH(int, desde);
    QFETCH(int, codigo);
    QFETCH(int, posicion);
    QFETCH(int, zoom);
    QFETCH(int, zoomEditor);
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    ribbon::StatusBar *sb = barras->statusBar();
    ribbon::StatusPane *slider = sb->findPane(229);
    // Reached by dragging.
    w->comandos().deslizador(slider, 5, desde);
    // Confirms the starting point, so that a failure further down belongs to the notification
    // under test.
    QCOMPARE(w->factorZoom(), desde);

    w->comandos().deslizador(slider, codigo, posicion);
    QCOMPARE(w->factorZoom(), zoom);
    // The factor, the slider and the percentage must agree after each notification. Only the
    // editor's own zoom may differ, when the value is 50 or less.
    QCOMPARE(slider->position(), zoom);
    QCOMPARE(sb->findPane(228)->text(), QString::number(zoom) + u'%');
    QCOMPARE(w->Texto().zoom(), zoomEditor);
    QVERIFY(e.mensajes().texts().isEmpty());
    delete w.data();
}

// Sends the status bar's own signal, where zoom() calls the command directly, and so covers the
// connection made by conectarComandos.
void TestComandosInforme::zoomAlArrastrar()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    ribbon::CommandBars *barras = kit(*w);
    ribbon::StatusBar *sb = barras->statusBar();
    // The kit's own slider notification reaches the commands.
    Q_EMIT sb->sliderScroll(sb->findPane(229), 5, 45);
    QCOMPARE(sb->findPane(228)->text(), QStringLiteral("45%"));
    Q_EMIT sb->sliderScroll(sb->findPane(229), 1, 0);
    // From 45 a step up goes to 40 + 10 = 50, the next full ten.
    QCOMPARE(w->factorZoom(), 50);
    QCOMPARE(sb->findPane(228)->text(), QStringLiteral("50%"));
    QCOMPARE(sb->findPane(229)->position(), 50);
    // 50 itself is not above 50, so the editor has stayed at 100 throughout.
    QCOMPARE(w->Texto().zoom(), 100);
    QCOMPARE(w->Max(3, 2), 3);
    QCOMPARE(w->Min(3, 2), 2);
    delete w.data();
}

// Checks the layout from the outside in: the client area fills what the bars leave free, the ruler
// spans its width and the editor takes the rest below it.
void TestComandosInforme::areaDelEditor()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = e.ventana();
    w->resize(700, 500);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.data()));
    w->InicializarReglas();
    ribbon::CommandBars *barras = kit(*w);
    // Found by its object name, so renaming the widget breaks this test and cintaTerminada.
    QWidget *picClient = w->findChild<QWidget *>(QStringLiteral("picClient"));
    QVERIFY(picClient);
    QCoreApplication::processEvents();
    QCOMPARE(picClient->geometry(), barras->clientRect());
    const int regla = w->TXRuler1()->height();
    QVERIFY(regla > 0);
    QCOMPARE(w->TXRuler1()->width(), picClient->width());
    // The editor starts where the ruler ends and is shorter by the ruler's height, so the two
    // together fill the client area exactly.
    QCOMPARE(w->vistaTexto()->geometry(), QRect(0, regla, picClient->width(), picClient->height() - regla));

    // Smaller than the ruler: the editor keeps its height.
    const int alto = w->vistaTexto()->height();
    // At half the ruler's height the subtraction would give a negative height, for example 15 - 30
    // = -15. The height is then left as it was, while the width still follows to 300.
    picClient->resize(300, regla / 2);
    QCOMPARE(w->vistaTexto()->height(), alto);
    QCOMPARE(w->vistaTexto()->width(), 300);
    QVERIFY(e.mensajes().texts().isEmpty());
    delete w.data();
}

// Uses the window's own ribbon and not one from kit(), and goes through its update pass, shortcuts
// and slider in a single run. The steps build on each other, so their order matters.
void TestComandosInforme::cintaTerminada()
{
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = terminada(e);
    QVERIFY(w->isActiveWindow());
    ribbon::StatusBar *sb = w->StatusBar();
    QVERIFY(sb);
    QCOMPARE(sb->findPane(220)->text(), QStringLiteral("Página: 1 de 1"));
    QWidget *picClient = w->findChild<QWidget *>(QStringLiteral("picClient"));
    QCOMPARE(picClient->geometry(), w->CommandBars()->clientRect());

    // The update pass follows the selection and changes nothing.
    report::EditorTexto &doc = w->Texto();
    ribbon::RibbonBar *cinta = w->CommandBars()->ribbonBar();
    ribbon::Control *copiar = cinta->findControl(ControlKind::Button, 4003);
    ribbon::Control *negrita = cinta->findControl(ControlKind::Button, 7608);
    QVERIFY(copiar && negrita);
    // Taken before the bold is put on and off again, so the comparison further down also requires
    // that this round trip leaves no trace.
    const QString antes = doc.documento()->toHtml();
    doc.setSelectionStart(0);
    doc.setSelectionLength(3);
    // The caret moves as the view moves it.
    w->vistaTexto()->seguirCaret();
    // The ribbon refreshes itself some time after the caret moves, so the state is polled and not
    // read once.
    QTRY_VERIFY(negrita->checked() == false && copiar->enabled());
    // Set through the attributes and not through the button, which must follow the document
    // whoever changes it.
    AtributosEditor(doc).setNegrita(1);
    QTRY_VERIFY(negrita->checked());
    AtributosEditor(doc).setNegrita(0);
    doc.setSelectionLength(0);
    w->vistaTexto()->seguirCaret();
    QTRY_VERIFY(!copiar->enabled() && !negrita->checked());
    w->CommandBars()->refresh();
    QCoreApplication::processEvents();
    QCOMPARE(doc.documento()->toHtml(), antes);

    // Ctrl+N has no command: the not-available answer. Ctrl+S is "Guardar"'s:
    // its dialog, cancelled here.
    doc.setSelectionStart(4);
    QTest::keyClick(w->vistaTexto(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(e.mensajes().texts(), QStringList { common::TextoNoDisponible.toString() });
    // Cleared so that the next comparison sees only what Ctrl+S brings.
    e.mensajes().clear();
    QTest::keyClick(w->vistaTexto(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(e.mensajes().texts(),
             QStringList { QStringLiteral("Acción cancelada por el usuario: el informe no se ha guardado.") });
    // Ctrl+X without a selection changes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    QTest::keyClick(w->vistaTexto(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(doc.texto(), QStringLiteral("uno dos tres"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    doc.setSelectionStart(0);
    doc.setSelectionLength(4);
    QTest::keyClick(w->vistaTexto(), Qt::Key_X, Qt::ControlModifier);
    // The four selected characters are "uno" and the space after it, so the text now begins at
    // "dos".
    QCOMPARE(doc.texto(), QStringLiteral("dos tres"));

    // The slider of the status bar drives the zoom.
    Q_EMIT sb->sliderScroll(sb->findPane(229), 1, 0);
    // One step up from the 100 the window starts with; at 110, above 50, the editor follows.
    QCOMPARE(sb->findPane(228)->text(), QStringLiteral("110%"));
    QCOMPARE(doc.zoom(), 110);
    QCOMPARE(e.mensajes().count(), 2);
    delete w.data();
}

// "menu" is the context menu and "miniBarra" the small toolbar. The right button shows both with
// or without a selection, the left one only the bar and only with a selection, and the middle one
// nothing.
void TestComandosInforme::menusAlSoltarElRaton_data()
{
    QTest::addColumn<int>("boton");
    QTest::addColumn<int>("seleccion");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("miniBarra");
    QTest::newRow("derecho") << int(Qt::RightButton) << 0 << true << true;
    QTest::newRow("derecho con selección") << int(Qt::RightButton) << 3 << true << true;
    QTest::newRow("izquierdo con selección") << int(Qt::LeftButton) << 3 << false << true;
    QTest::newRow("izquierdo sin selección") << int(Qt::LeftButton) << 0 << false << false;
    QTest::newRow("central") << int(Qt::MiddleButton) << 3 << false << false;
}

void TestComandosInforme::menusAlSoltarElRaton()
{
    QFETCH(int, boton);
    QFETCH(int, seleccion);
    QFETCH(bool, menu);
    QFETCH(bool, miniBarra);
    PREPARAR(e);
    QPointer<Corvane_AnalisisFRM> w = terminada(e);
    report::EditorTexto &doc = w->Texto();
    doc.setSelectionStart(0);
    doc.setSelectionLength(seleccion);
    // In a scroll area the mouse events belong to the viewport, so the release is sent there and
    // not to the view itself.
    QWidget *superficie = w->vistaTexto()->viewport();
    // Only the release is sent: a press before it could move the caret and drop the selection the
    // row has set up.
    QTest::mouseRelease(superficie, Qt::MouseButton(boton), {}, QPoint(60, 60));
    QCoreApplication::processEvents();
    ribbon::CommandBars *barras = w->CommandBars();
    // Tolerates a null widget, so a popup that does not exist counts as not visible.
    const auto visible = [](QWidget *widget) {
        return widget && widget->isVisible();
    };
    QCOMPARE(visible(barras->contextMenuWidget()), menu);
    QCOMPARE(visible(barras->miniBarWidget()), miniBarra);
    if (menu)
        QCOMPARE(barras->contextMenuWidget()->objectName(), QStringLiteral("ribbonContextMenu"));
    // The popups are closed before the window goes, so that none is left open for the next row.
    barras->hidePopups();
    QVERIFY(e.mensajes().texts().isEmpty());
    delete w.data();
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the definition, or the test would not link.
VENNICK_TEST_WIDGETS_MAIN(TestComandosInforme)
#include "tst_comandosinforme.moc"
