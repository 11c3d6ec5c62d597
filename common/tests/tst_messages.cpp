/*
 * Checks how errors and dialogs reach the installed message service, and what callers get back. A
 * recorder takes the place of real boxes: answers are queued first, the code under test runs, then
 * the records and the counts of unscripted and pending answers are compared. The service and the
 * program title are global state, so a test that changes either puts it back before it ends. The
 * error traps, the VB-style flag and filter conversions and the fallback used when no service is
 * installed are covered as well.
 */
#include "common/errortrap.h"
#include "common/messagefilter.h"
#include "common/messagerecorder.h"
#include "common/messageservice.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"

#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>

using namespace common;

namespace {

// Selects how runBody ends, so that one data table can drive a normal return and each kind of
// exception through the same trap.
enum class Failure { None, Overflow, DivisionByZero, StdException, Foreign };

int runBody(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return 42;
    case Failure::Overflow:
        throw VbError::overflow();
    case Failure::DivisionByZero:
        throw VbError::divisionByZero();
    case Failure::StdException:
        // The literal holds a non-ASCII letter, so the expected text only matches if what() is
        // decoded as UTF-8.
        throw std::runtime_error("No se encuentra el fichero 'año.ini'");
    case Failure::Foreign:
        // An int does not derive from std::exception, so only a catch-all handler can stop it.
        throw 7;
    }
    // Reached only for a value outside the enumerators; each case above returns or throws.
    return 0;
}

} // namespace

// Lets the enums travel through QVariant as test data columns. The macro has to stand outside any
// namespace, hence the qualified names below.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(common::MessageIcon)
Q_DECLARE_METATYPE(common::MessageButtons)
Q_DECLARE_METATYPE(common::MessageDefaultButton)
Q_DECLARE_METATYPE(common::MessageAnswer)

class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test. The two names differ only in their capital
    // letter, which lets later checks tell whether a box title came from the program title or from
    // the application name.
    void initTestCase()
    {
        // As the programs start: the name names settings and folders, the title is what boxes show.
        QCoreApplication::setApplicationName(QStringLiteral("halvex"));
        setProgramTitle(QStringLiteral("Halvex"));
    }

    void trapShowsErrorAndGivesNeutral_data();
    void trapShowsErrorAndGivesNeutral();
    void voidTrapStopsTheBodyAndShowsError();
    void prefixTrapUsesItsOwnText_data();
    void prefixTrapUsesItsOwnText();

    void scriptedAnswersComeInOrder();
    void unscriptedMessageAnswersDefaultButton_data();
    void unscriptedMessageAnswersDefaultButton();
    void inputBoxesAndDialogsFollowTheScript();
    void printerDialogFollowsTheScript();
    void titleDefaultsToProgramTitle();
    void explicitServiceGetsTheReport();

    void fromVbFlagsSplitsTheSum_data();
    void fromVbFlagsSplitsTheSum();
    void vbFilterToQtGivesQtNameFilters_data();
    void vbFilterToQtGivesQtNameFilters();

    void scopedRecorderRestoresPreviousService();
    void fallbackAnswersDefaultWithoutBlocking();
};

void TestMessages::trapShowsErrorAndGivesNeutral_data()
{
    // An empty message means that no box may appear. The neutral value -1 differs from both 42 and
    // 0, so a neutral result cannot be mistaken for one returned by runBody.
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("message");

    QTest::newRow("no error: body's value, no message") << Failure::None << 42 << QString();
    QTest::newRow("VbError overflow: Spanish description")
        << Failure::Overflow << -1 << QStringLiteral("Error en Foo: Desbordamiento");
    QTest::newRow("VbError division by zero: accented description")
        << Failure::DivisionByZero << -1 << QStringLiteral("Error en Foo: División por cero");
    QTest::newRow("std::exception: what() as UTF-8")
        << Failure::StdException << -1
        << QStringLiteral("Error en Foo: No se encuentra el fichero 'año.ini'");
    // An exception without a description still has to be reported, so a fixed text takes the place
    // of the missing one.
    QTest::newRow("foreign exception: still trapped")
        << Failure::Foreign << -1 << QStringLiteral("Error en Foo: Error inesperado");
}

void TestMessages::trapShowsErrorAndGivesNeutral()
{
    QFETCH(Failure, failure);
    QFETCH(int, expected);
    QFETCH(QString, message);

    // Installs itself as the message service for this scope, so the trap's box is recorded instead
    // of shown.
    ScopedMessageRecorder recorder;
    const int result = trapped(u"Foo", -1, [&] { return runBody(failure); });

    QCOMPARE(result, expected);
    if (message.isEmpty()) {
        QCOMPARE(recorder.count(), 0);
        return;
    }
    QCOMPARE(recorder.count(), 1);
    const MessageRecorder::Record shown = recorder.last();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.icon, MessageIcon::Critical);
    QCOMPARE(shown.buttons, MessageButtons::OkOnly);
    QCOMPARE(shown.title, QStringLiteral("Halvex"));
}

void TestMessages::voidTrapStopsTheBodyAndShowsError()
{
    ScopedMessageRecorder recorder;
    // The count shows where the body stopped: 1 means the throw ended it before the second
    // increment. The later call without an error brings it to 2 and must add no box.
    int steps = 0;
    trapped(u"Calcular", [&] {
        ++steps;
        throw VbError::typeMismatch();
        ++steps;
    });
    QCOMPARE(steps, 1);
    QCOMPARE(recorder.texts(), QStringList { QStringLiteral("Error en Calcular: No coinciden los tipos") });

    trapped(u"Calcular", [&] { ++steps; });
    QCOMPARE(steps, 2);
    QCOMPARE(recorder.count(), 1);
}

void TestMessages::prefixTrapUsesItsOwnText_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QString>("message");

    // The prefix is used verbatim, with no name, colon or blank added: "Error : " followed by
    // "Desbordamiento" gives the whole text. Separators therefore belong in the prefix itself.
    QTest::newRow("plain error prefix, critical")
        << QStringLiteral("Error : ") << MessageIcon::Critical << QStringLiteral("Error : Desbordamiento");
    QTest::newRow("load prefix with trailing word")
        << QStringLiteral("error en Form_load: Errores ") << MessageIcon::Critical
        << QStringLiteral("error en Form_load: Errores Desbordamiento");
    QTest::newRow("no icon") << QStringLiteral("Error en SiesPositivo_Poner_valor: ") << MessageIcon::None
                             << QStringLiteral("Error en SiesPositivo_Poner_valor: Desbordamiento");
    QTest::newRow("exclamation icon")
        << QStringLiteral("Error en copiarregistro: ") << MessageIcon::Exclamation
        << QStringLiteral("Error en copiarregistro: Desbordamiento");
}

void TestMessages::prefixTrapUsesItsOwnText()
{
    QFETCH(QString, prefix);
    QFETCH(MessageIcon, icon);
    QFETCH(QString, message);

    ScopedMessageRecorder recorder;
    // The explicit return type is needed: a lambda that only throws would be deduced as void and
    // would not fit the form that returns a neutral value.
    const QString result = trappedWithPrefix(
        prefix, QStringLiteral("neutral"), []() -> QString { throw VbError::overflow(); }, icon);
    QCOMPARE(result, QStringLiteral("neutral"));

    bool ran = false;
    // The form without a result gives the caller nothing to inspect, so the flag proves that the
    // body was entered before the error was trapped.
    trappedWithPrefix(
        prefix,
        [&] {
            ran = true;
            throw VbError::overflow();
        },
        icon);
    QVERIFY(ran);

    // One box from each form of the trap, and both must look the same.
    QCOMPARE(recorder.count(), 2);
    for (const MessageRecorder::Record &shown : recorder.records()) {
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, icon);
    }
}

void TestMessages::scriptedAnswersComeInOrder()
{
    ScopedMessageRecorder recorder;
    // Each queued answer differs from the default of its box: the first defaults to Yes, the
    // second to No and the third to Yes. A recorder that ignored the script would therefore fail
    // on every call.
    recorder.queueAnswer(vbNo);
    recorder.queueAnswer(vbYes);
    recorder.queueAnswer(vbCancel);

    QCOMPARE(msgBox(QStringLiteral("¿Eliminar elemento?"), vbYesNo + vbQuestion), vbNo);
    QCOMPARE(msgBox(QStringLiteral("¿Seguir?"), vbYesNo + vbQuestion + vbDefaultButton2), vbYes);
    QCOMPARE(msgBox(QStringLiteral("¿Guardar?"), vbYesNoCancel + vbExclamation, QStringLiteral("Guardar")),
             vbCancel);

    // Both counts at zero mean that each box took exactly one queued answer and none was left
    // over.
    QCOMPARE(recorder.unscriptedCount(), 0);
    QCOMPARE(recorder.pendingScript(), 0);
    QCOMPARE(recorder.texts(),
             (QStringList { QStringLiteral("¿Eliminar elemento?"), QStringLiteral("¿Seguir?"),
                            QStringLiteral("¿Guardar?") }));
    const QList<MessageRecorder::Record> &shown = recorder.records();
    // The record stores icon and buttons separately and joins them again here: 4 + 32 = 36.
    QCOMPARE(shown.at(0).vbFlags(), vbYesNo + vbQuestion);
    QCOMPARE(shown.at(1).defaultButton, MessageDefaultButton::Second);
    QCOMPARE(shown.at(2).buttons, MessageButtons::YesNoCancel);
    QCOMPARE(shown.at(2).icon, MessageIcon::Exclamation);
    QCOMPARE(shown.at(2).title, QStringLiteral("Guardar"));
    QCOMPARE(shown.at(2).answer, vbCancel);
    QVERIFY(shown.at(2).scripted);
}

void TestMessages::unscriptedMessageAnswersDefaultButton_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<MessageAnswer>("expected");

    // The default button is a position among the buttons of the box, not a fixed answer: the
    // second is No for Yes/No but Retry for Abort/Retry/Ignore.
    QTest::newRow("OK only") << vbOKOnly << vbOK;
    QTest::newRow("Yes/No, first default") << vbYesNo << vbYes;
    QTest::newRow("Yes/No, second default") << vbYesNo + vbDefaultButton2 << vbNo;
    QTest::newRow("Yes/No/Cancel, third default") << vbYesNoCancel + vbDefaultButton3 << vbCancel;
    QTest::newRow("Abort/Retry/Ignore, second default") << vbAbortRetryIgnore + vbDefaultButton2 << vbRetry;
    // The icon is part of the same sum but must not influence the answer.
    QTest::newRow("Retry/Cancel, first default") << vbRetryCancel + vbCritical << vbRetry;
    // OK/Cancel has two buttons, so a default of three points at none of them and the first one is
    // used.
    QTest::newRow("OK/Cancel, third default past the last: first") << vbOKCancel + vbDefaultButton3 << vbOK;
}

void TestMessages::unscriptedMessageAnswersDefaultButton()
{
    QFETCH(int, flags);
    QFETCH(MessageAnswer, expected);

    ScopedMessageRecorder recorder;
    QCOMPARE(msgBox(QStringLiteral("texto"), flags), expected);
    QCOMPARE(recorder.unscriptedCount(), 1);
    QVERIFY(!recorder.last().scripted);

    // A later scripted answer is not used up by the unscripted call before it.
    recorder.queueAnswer(vbCancel);
    // The default of this box is OK, so Cancel can only have come from the queue.
    QCOMPARE(msgBox(QStringLiteral("otro"), vbOKCancel), vbCancel);
    QCOMPARE(recorder.unscriptedCount(), 1);
}

void TestMessages::inputBoxesAndDialogsFollowTheScript()
{
    ScopedMessageRecorder recorder;
    // Input texts and file names are queued separately. The second input box below finds no text
    // left and must not take one of the waiting file names.
    recorder.queueInput(QStringLiteral("nuevo"));
    recorder.queueFileName(QStringLiteral("/tmp/copia.tarxel"));
    recorder.queueFileName(QString());

    // The default text is only recorded; the queued text is what comes back.
    QCOMPARE(inputBox(QStringLiteral("Enter new local directory name:"), QString(), QStringLiteral("dir")),
             QStringLiteral("nuevo"));
    QCOMPARE(inputBox(QStringLiteral("Enter a new name for x")), QString());

    FileDialogRequest save;
    save.title = QStringLiteral("Guardar Fichero de Copia de Seguridad");
    save.initialFolder = QStringLiteral("/home/u/Documentos");
    save.filter = QStringLiteral("Copias de Seguridad Xel (*.tarxel)|*.tarxel");
    save.defaultExtension = QStringLiteral("tarxel");
    save.fileName = QStringLiteral("Copia_Halvex_PC1");
    QCOMPARE(messages()->saveFileName(save), QStringLiteral("/tmp/copia.tarxel"));

    // Copied so that the values in save stay intact for the comparisons with the recorded request
    // further down.
    FileDialogRequest open = save;
    open.title = QStringLiteral("Abrir Fichero de Copia de Seguridad");
    open.fileName.clear();
    QVERIFY2(messages()->openFileName(open).isEmpty(), "a queued empty name stands for a cancelled dialog");
    // No folder was queued, so this counts as unscripted, unlike the open dialog, whose empty name
    // came from the script.
    QVERIFY(messages()->chooseFolder({ QStringLiteral("Carpeta"), QString() }).isEmpty());

    // Two input boxes, one save, one open and one folder dialog, recorded in the order of the
    // calls. The indexes used below rely on that order.
    QCOMPARE(recorder.count(), 5);
    QCOMPARE(recorder.unscriptedCount(), 2); // the second input box and the folder
    const QList<MessageRecorder::Record> &shown = recorder.records();
    QCOMPARE(shown.at(0).kind, MessageRecorder::Kind::InputBox);
    QCOMPARE(shown.at(0).title, QStringLiteral("Halvex"));
    QCOMPARE(shown.at(0).defaultText, QStringLiteral("dir"));
    QCOMPARE(shown.at(2).kind, MessageRecorder::Kind::SaveFile);
    QCOMPARE(shown.at(2).title, save.title);
    QCOMPARE(shown.at(2).initialFolder, save.initialFolder);
    QCOMPARE(shown.at(2).filter, save.filter);
    QCOMPARE(shown.at(2).defaultExtension, save.defaultExtension);
    QCOMPARE(shown.at(2).fileName, save.fileName);
    QCOMPARE(shown.at(3).kind, MessageRecorder::Kind::OpenFile);
    // An empty file name is recorded as Cancel even though it was scripted.
    QCOMPARE(shown.at(3).answer, vbCancel);
    QCOMPARE(recorder.count(MessageRecorder::Kind::Folder), 1);
    QVERIFY(!shown.at(0).masked);

    // A password box: the recorder notes that the text was masked.
    InputRequest secret;
    secret.prompt = QStringLiteral("Contraseña:");
    secret.masked = true;
    recorder.queueInput(QStringLiteral("clave"));
    QCOMPARE(messages()->inputBox(secret), QStringLiteral("clave"));
    QVERIFY(recorder.last().masked);
    QCOMPARE(recorder.last().answerText, QStringLiteral("clave"));

    // Clearing drops the records and also resets the count of unscripted answers.
    recorder.clear();
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(recorder.unscriptedCount(), 0);
    // With no records left, last() must still be callable and give a record with empty text.
    QCOMPARE(recorder.last().text, QString());
}

void TestMessages::printerDialogFollowsTheScript()
{
    ScopedMessageRecorder recorder;
    PrinterDialogRequest request;
    // The request offers pages 1 to 5 and one copy. The scripted answer below uses 2 to 3 and two
    // copies, so it cannot be confused with values handed back from the request.
    request.copies = 1;
    request.fromPage = 1;
    request.toPage = 5;
    request.minPage = 1;
    request.maxPage = 5;

    // Unscripted: cancelled, the request's values handed back.
    const PrinterDialogAnswer cancelled = messages()->printerDialog(request);
    QVERIFY(!cancelled.accepted);
    QCOMPARE(cancelled.toPage, 5);
    QCOMPARE(recorder.unscriptedCount(), 1);

    PrinterDialogAnswer scripted;
    scripted.accepted = true;
    scripted.copies = 2;
    scripted.rangeChosen = true;
    scripted.fromPage = 2;
    scripted.toPage = 3;
    scripted.outputFile = QStringLiteral("/tmp/salida.pdf");
    recorder.queuePrinter(scripted);
    // A filter passes the dialog to its base at once.
    MessageFilter filter(recorder);
    // Holding affects boxes with only an OK button. A dialog cannot wait for the release, because
    // its caller needs the chosen values now.
    filter.hold();
    const PrinterDialogAnswer chosen = filter.printerDialog(request);
    QVERIFY(chosen.accepted);
    QCOMPARE(chosen.copies, 2);
    QVERIFY(chosen.rangeChosen);
    QCOMPARE(chosen.fromPage, 2);
    QCOMPARE(chosen.toPage, 3);
    QCOMPARE(chosen.outputFile, scripted.outputFile);

    // Both calls end up in the same recorder, the first directly and the second through the
    // filter.
    QCOMPARE(recorder.count(MessageRecorder::Kind::Printer), 2);
    QCOMPARE(recorder.pendingScript(), 0);
    const MessageRecorder::Record last = recorder.last();
    // The record keeps the request, whose maxPage is 5, next to an answer derived from accepted:
    // OK for the scripted dialog and Cancel for the first one.
    QCOMPARE(last.printer.maxPage, 5);
    QCOMPARE(last.answer, vbOK);
    QVERIFY(last.scripted);
    QCOMPARE(recorder.records().first().answer, vbCancel);
}

void TestMessages::titleDefaultsToProgramTitle()
{
    ScopedMessageRecorder recorder;
    // The first box gets the program title because none is passed; the second keeps the title
    // given by its caller.
    showError(u"GuardarLogo", u"Permiso denegado");
    msgBox(QStringLiteral("Hola"), vbInformation, QStringLiteral("Error al compactar la base de datos"));
    QCOMPARE(recorder.records().at(0).title, QStringLiteral("Halvex"));
    QCOMPARE(recorder.records().at(0).text, QStringLiteral("Error en GuardarLogo: Permiso denegado"));
    QCOMPARE(recorder.records().at(1).title, QStringLiteral("Error al compactar la base de datos"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("halvex"));

    // Without a program title the application name stands in.
    setProgramTitle(QString());
    msgBox(QStringLiteral("Sin título"));
    inputBox(QStringLiteral("Nombre"));
    // Restored before the comparisons, because a failing QCOMPARE leaves the function at once and
    // later tests expect this title. The two records keep "halvex", since the title was settled
    // when each box was recorded.
    setProgramTitle(QStringLiteral("Halvex"));
    QCOMPARE(recorder.records().at(2).title, QStringLiteral("halvex"));
    QCOMPARE(recorder.records().at(3).title, QStringLiteral("halvex"));
}

void TestMessages::explicitServiceGetsTheReport()
{
    // Installed as the global service only to prove that it stays empty: a report with an explicit
    // service must not reach the global one as well.
    ScopedMessageRecorder instalado;
    // A plain recorder does not install itself; it receives only what is passed to it.
    MessageRecorder pasado;
    showError(pasado, u"GuardarLogo", u"Permiso denegado");
    showErrorWithPrefix(pasado, u"Error : ", u"Sin datos", MessageIcon::Exclamation);
    QCOMPARE(trapped(pasado, u"Foo", -1, [] { return runBody(Failure::Overflow); }), -1);
    trapped(pasado, u"Calcular", [] { throw VbError::typeMismatch(); });
    // No icon is given here, so the critical one applies, as the fifth entry of the icon list
    // expects.
    QCOMPARE(trappedWithPrefix(pasado, u"Error : ", 0, [] { return runBody(Failure::DivisionByZero); }), 0);
    trappedWithPrefix(
        pasado, u"error SiesPositivo: ", [] { throw VbError::overflow(); }, MessageIcon::None);

    QCOMPARE(instalado.count(), 0);
    QCOMPARE(
        pasado.texts(),
        (QStringList { QStringLiteral("Error en GuardarLogo: Permiso denegado"),
                       QStringLiteral("Error : Sin datos"), QStringLiteral("Error en Foo: Desbordamiento"),
                       QStringLiteral("Error en Calcular: No coinciden los tipos"),
                       QStringLiteral("Error : División por cero"),
                       QStringLiteral("error SiesPositivo: Desbordamiento") }));
    // Runs parallel to the six texts above, in call order. The exclamation and the missing icon
    // belong to the two calls that name an icon other than the default.
    const QList<MessageIcon> iconos { MessageIcon::Critical, MessageIcon::Exclamation, MessageIcon::Critical,
                                      MessageIcon::Critical, MessageIcon::Critical,    MessageIcon::None };
    for (qsizetype i = 0; i < pasado.count(); ++i) {
        QCOMPARE(pasado.records().at(i).icon, iconos.at(i));
        QCOMPARE(pasado.records().at(i).buttons, MessageButtons::OkOnly);
        QCOMPARE(pasado.records().at(i).title, QStringLiteral("Halvex"));
    }
}

void TestMessages::fromVbFlagsSplitsTheSum_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageDefaultButton>("defaultButton");

    // Each row is a sum of independent groups: buttons in the lowest bits, the icon in steps of 16
    // and the default button in steps of 256.
    QTest::newRow("0: OK, no icon") << 0 << MessageButtons::OkOnly << MessageIcon::None
                                    << MessageDefaultButton::First;
    QTest::newRow("4+32: Yes/No question")
        << 4 + 32 << MessageButtons::YesNo << MessageIcon::Question << MessageDefaultButton::First;
    QTest::newRow("1+48+256: OK/Cancel exclamation, second default")
        << 1 + 48 + 256 << MessageButtons::OkCancel << MessageIcon::Exclamation
        << MessageDefaultButton::Second;
    QTest::newRow("3+16+512: Yes/No/Cancel critical, third default")
        << 3 + 16 + 512 << MessageButtons::YesNoCancel << MessageIcon::Critical
        << MessageDefaultButton::Third;
    QTest::newRow("2+64: Abort/Retry/Ignore information")
        << 2 + 64 << MessageButtons::AbortRetryIgnore << MessageIcon::Information
        << MessageDefaultButton::First;
    QTest::newRow("5+4096: Retry/Cancel, system-modal bit ignored")
        << 5 + 4096 << MessageButtons::RetryCancel << MessageIcon::None << MessageDefaultButton::First;
}

void TestMessages::fromVbFlagsSplitsTheSum()
{
    QFETCH(int, flags);
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageIcon, icon);
    QFETCH(MessageDefaultButton, defaultButton);

    const MessageStyle style = fromVbFlags(flags);
    QCOMPARE(style.buttons, buttons);
    QCOMPARE(style.icon, icon);
    QCOMPARE(style.defaultButton, defaultButton);
    // Converting back must give the same sum, less the bits that the style does not keep. The mask
    // 0xF7F clears 128 and everything from 4096 up: 305 stays 305, while 5 + 4096 becomes 5.
    QCOMPARE(toVbFlags(style.icon, style.buttons, style.defaultButton), flags & 0xF7F);
}

void TestMessages::vbFilterToQtGivesQtNameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // A VB filter alternates description and patterns, separated by bars. Qt expects one string
    // per pair, with the patterns in brackets at its end.
    QTest::newRow("backup filter with catch-all")
        << QStringLiteral("Copias de Seguridad Xel (*.tarxel)|*.tarxel|Todos (*.*)|*.*")
        << QStringList { QStringLiteral("Copias de Seguridad Xel (*.tarxel)"),
                         QStringLiteral("Todos (*.*)") };
    // VB separates patterns by semicolons and Qt by blanks, so the description's own brackets are
    // rewritten rather than followed by a second pair.
    QTest::newRow("several patterns: blank-separated in the brackets")
        << QStringLiteral("Imágenes (*.bmp;*.jpg)|*.bmp;*.jpg")
        << QStringList { QStringLiteral("Imágenes (*.bmp *.jpg)") };
    QTest::newRow("description without patterns gets them")
        << QStringLiteral("Textos|*.txt;*.log") << QStringList { QStringLiteral("Textos (*.txt *.log)") };
    // The brackets in the description name more than the real pattern, *.htm, so they count as
    // plain text and the real pattern gets brackets of its own.
    QTest::newRow("description listing other patterns keeps its text, real pattern appended")
        << QStringLiteral("Hypertext Markup Language(*.htm, *.html)|*.htm")
        << QStringList { QStringLiteral("Hypertext Markup Language(*.htm, *.html) (*.htm)") };
    QTest::newRow("blanks around a description are dropped")
        << QStringLiteral("Microsoft Word (*.doc)|*.doc| Adobe PDF (*.pdf)|*.pdf")
        << QStringList { QStringLiteral("Microsoft Word (*.doc)"), QStringLiteral("Adobe PDF (*.pdf)") };
    QTest::newRow("empty filter") << QString() << QStringList();
    // Three pieces make one pair and a description without patterns, which cannot become a filter.
    QTest::newRow("unpaired trailing description ignored")
        << QStringLiteral("Todos (*.*)|*.*|Sobrante") << QStringList { QStringLiteral("Todos (*.*)") };
}

void TestMessages::vbFilterToQtGivesQtNameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(vbFilterToQt(filter), expected);
}

void TestMessages::scopedRecorderRestoresPreviousService()
{
    // Recorders nest: the inner one takes over for its block, and leaving the block brings back
    // the outer one rather than the fallback.
    ScopedMessageRecorder outer;
    {
        ScopedMessageRecorder inner;
        QCOMPARE(messages(), &inner);
        msgBox(QStringLiteral("dentro"));
        QCOMPARE(inner.count(), 1);
    }
    QCOMPARE(messages(), &outer);
    msgBox(QStringLiteral("fuera"));
    // Only the second text is here, so the box shown inside the block went to the inner recorder
    // alone.
    QCOMPARE(outer.texts(), QStringList { QStringLiteral("fuera") });

    {
        MessageRecorder temporary;
        // Unlike the scoped recorder, this one is installed by hand and does not remember the
        // service before it. Its destruction therefore leads to the fallback and not to outer.
        setMessageService(&temporary);
        QCOMPARE(messages(), &temporary);
    }
    QVERIFY2(messages() != nullptr, "a destroyed service leaves the fallback, never a dangling pointer");
    QVERIFY(messages() != &outer);
    // Needed because the destroyed recorder did not bring outer back by itself.
    setMessageService(&outer);
}

void TestMessages::fallbackAnswersDefaultWithoutBlocking()
{
    // A null service selects the fallback. The previous pointer is kept so that the last line can
    // reinstall it.
    MessageService *previous = setMessageService(nullptr);
    // Has to come before the call that logs. It also acts as a check, since Qt Test fails the test
    // if the expected warning never arrives. The pattern wants the title ahead of the text, and
    // the question mark is escaped to be taken literally.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Halvex.*¿Seguir\\?")));
    QCOMPARE(msgBox(QStringLiteral("¿Seguir?"), vbYesNo + vbDefaultButton2), vbNo);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Nombre")));
    // The fallback behaves like a cancelled box: the result is empty although a default text of
    // "x" was offered.
    QCOMPARE(inputBox(QStringLiteral("Nombre"), QString(), QStringLiteral("x")), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Abrir")));
    FileDialogRequest request;
    request.title = QStringLiteral("Abrir");
    QVERIFY(messages()->openFileName(request).isEmpty());
    setMessageService(previous);
}

VENNICK_TEST_MAIN(TestMessages)
#include "tst_messages.moc"
