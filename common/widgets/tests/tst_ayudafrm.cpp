// The help document viewer driven through its controls, and the help
// pictures of the installation folder.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/ayudafrm.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

using common::AyudaFRM;
using Kind = common::MessageRecorder::Kind;

namespace {

// Looks the child up by object name and by type T, at any depth below the window. The result is
// null, after a warning with the name, when nothing matches or when the named child is of another
// type. Several tests use the pointer without checking it, so a renamed control ends them in a
// crash whose cause is the warning printed just before.
template<typename T> T *control(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

// Must return void, because QVERIFY2 leaves the function with a plain return when its condition
// fails. The file is closed by the destructor of QFile, so the data is on disk once the call
// returns.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

// The context of one program, installed for the test's scope.
class ScopedProgram
{
public:
    explicit ScopedProgram(common::ProgramId id, const QString &localPath = QString())
        : m_context(id)
    {
        // The folder is set before the context becomes current and before the test builds its
        // window, as the viewer looks for its button picture below it. An empty path serves the
        // tests that need no installed file.
        m_context.programa().LocalPath = localPath;
        common::ProgramContext::setCurrent(&m_context);
    }
    // Sets the current context to null, not to the one that was current before, so two of these
    // must not be nested in one test. The body runs before m_context is destroyed, so the pointer
    // handed to setCurrent is withdrawn in time.
    ~ScopedProgram() { common::ProgramContext::setCurrent(nullptr); }

private:
    common::ProgramContext m_context;
};

} // namespace

// Tests the help viewer with no real dialog on the screen: a ScopedProgram supplies the running
// program, a ScopedMessageRecorder answers the file and printer dialogs from a queue and records
// what was asked, and the checks read the viewer's text, its signals or the PDF it wrote. In a
// test with both, the recorder is created and its answer queued before the viewer method that
// opens the dialog is called. QtTest runs a slot once per row of the slot with the same name and
// the ending _data.
class TestAyudaFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutPerProgram_data();
    void layoutPerProgram();
    void printPicture();
    void opensDocuments_data();
    void opensDocuments();
    void cancelledDialogKeepsDocument();
    void unreadableFormats_data();
    void unreadableFormats();
    void openerContent();
    void unloadRaisesGuardarThenDescargado();
    void printsPageRange_data();
    void printsPageRange();
    void printDialogGoesThroughTheService_data();
    void printDialogGoesThroughTheService();
    void helpPicturesInstalled_data();
    void helpPicturesInstalled();
};

void TestAyudaFRM::layoutPerProgram_data()
{
    QTest::addColumn<common::ProgramId>("program");
    QTest::addColumn<QString>("caption");
    QTest::newRow("halvex") << common::ProgramId::Halvex << QStringLiteral("Manual de Referencia");
    // Differs from the first row in the program alone, so it shows that the caption is shared by
    // these two programs and that Quintara is the exception.
    QTest::newRow("merovane same as halvex")
        << common::ProgramId::Merovane << QStringLiteral("Manual de Referencia");
    QTest::newRow("quintara own caption")
        << common::ProgramId::Quintara << QStringLiteral("Corvane Manual de Referencia");
}

// Builds the viewer under the program of the row, since the caption depends on the current
// context, and then checks the window and its controls, which are the same for the three programs.
void TestAyudaFRM::layoutPerProgram()
{
    QFETCH(common::ProgramId, program);
    QFETCH(QString, caption);
    ScopedProgram scope(program);
    AyudaFRM w;
    QCOMPARE(w.windowTitle(), caption);
    QVERIFY(w.windowFlags() & Qt::Tool);
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());

    auto *texto = control<QTextEdit>(&w, QStringLiteral("Texto"));
    QVERIFY(texto);
    QVERIFY(texto->isReadOnly());
    auto *imprimir = control<QPushButton>(&w, QStringLiteral("Imprimir"));
    QVERIFY(imprimir);
    QCOMPARE(imprimir->text(), QStringLiteral("Imprimir Ayuda"));
    QCOMPARE(imprimir->toolTip(), QStringLiteral("Imprime el documento"));
    // The text control holds the buttons.
    QCOMPARE(imprimir->parentWidget(), texto);
    // isVisible() is false for a child as long as its window is hidden. Without this call the
    // check on Imprimir would fail, and the two checks on the hidden Command buttons would pass
    // whatever their state.
    w.show();
    QVERIFY(imprimir->isVisible());
    auto *command1 = control<QPushButton>(&w, QStringLiteral("Command1"));
    auto *command2 = control<QPushButton>(&w, QStringLiteral("Command2"));
    QVERIFY(command1 && command2);
    QVERIFY(!command1->isVisible());
    QVERIFY(!command2->isVisible());
    QCOMPARE(command2->text(), QStringLiteral("Command2"));
}

// Builds the viewer twice, before and after the picture exists in the scratch installation folder.
// The first viewer sits in a block of its own, so it is gone before the file is written and the
// second one starts afresh.
void TestAyudaFRM::printPicture()
{
    testsupport::ScratchFolders scratch(QStringLiteral("ayuda-icono"));
    ScopedProgram scope(common::ProgramId::Halvex, scratch.installDir());
    {
        AyudaFRM w;
        QVERIFY2(w.imprimir()->icon().isNull(), "a missing picture leaves the button without one");
    }
    QVERIFY(QDir(scratch.installDir()).mkpath(QStringLiteral("datoslocales/Contratos")));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The format is named because QImage otherwise takes it from the file suffix, and xel is not
    // one it knows.
    QVERIFY(picture.save(scratch.installDir() + QStringLiteral("/datoslocales/Contratos/con4.xel"), "BMP"));
    AyudaFRM w;
    QVERIFY(!w.imprimir()->icon().isNull());
}

void TestAyudaFRM::opensDocuments_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("bold");
    QTest::newRow("html keeps its formatting")
        << QStringLiteral("ayuda.html")
        << QByteArray("<html><body><p>Ratio de <b>liquidez</b></p></body></html>")
        << QStringLiteral("Ratio de liquidez") << true;
    QTest::newRow("htm with accents in UTF-8")
        << QStringLiteral("ayuda.htm") << QByteArray("<p><b>Análisis</b> económico</p>")
        << QStringLiteral("Análisis económico") << true;
    QTest::newRow("plain text shows markup as typed")
        << QStringLiteral("nota.txt") << QByteArray("Use <b> para negrita")
        << QStringLiteral("Use <b> para negrita") << false;
    // The byte F3 followed by the letter n is not valid UTF-8, yet the expected text has the
    // accented letter. The reader therefore has to fall back to Latin-1 for this file, while the
    // row with ayuda.htm must still be read as UTF-8.
    QTest::newRow("plain text in Latin-1")
        << QStringLiteral("viejo.txt") << QByteArray("Balance de situaci\xF3n")
        << QStringLiteral("Balance de situación") << false;
}

// Takes a file from the dialog to the screen: the path queued in the recorder is what the file
// dialog returns, AbrirDocumento loads it, and the test compares the plain text and then looks for
// bold type. A successful open asks for one file and shows no message.
void TestAyudaFRM::opensDocuments()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, data);
    QFETCH(QString, plain);
    QFETCH(bool, bold);
    testsupport::ScratchFolders scratch(QStringLiteral("ayuda-abrir"));
    ScopedProgram scope(common::ProgramId::Halvex, scratch.installDir());
    const QString path = scratch.home() + QLatin1Char('/') + fileName;
    writeFile(path, data);

    common::ScopedMessageRecorder recorder;
    recorder.queueFileName(path);
    AyudaFRM w;
    QVERIFY2(w.AbrirDocumento(), qPrintable(fileName));
    QCOMPARE(recorder.count(Kind::OpenFile), 1);
    QCOMPARE(recorder.count(Kind::Message), 0);
    QVERIFY2(recorder.last().filter.contains(QStringLiteral("|")), qPrintable(recorder.last().filter));
    QCOMPARE(w.texto()->toPlainText(), plain);

    QTextCursor cursor(w.texto()->document());
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    bool anyBold = false;
    // charFormat() describes the character before the cursor, so positions 1 to end cover the
    // whole text. For "Ratio de liquidez" end is 17, and positions 10 to 17 see the bold word.
    // Starting at 1 leaves out position 0, which has no character before it.
    for (int i = 1; i <= end; ++i) {
        cursor.setPosition(i);
        anyBold = anyBold || cursor.charFormat().fontWeight() >= QFont::Bold;
    }
    QVERIFY2(anyBold == bold, qPrintable(fileName));
}

void TestAyudaFRM::cancelledDialogKeepsDocument()
{
    ScopedProgram scope(common::ProgramId::Halvex);
    common::ScopedMessageRecorder recorder;
    // A null name plays the cancelled dialog. AbrirDocumento then returns false without a message,
    // and the text set beforehand stays in the window.
    recorder.queueFileName(QString());
    AyudaFRM w;
    w.setContenido(QStringLiteral("<p>Texto anterior</p>"));
    QVERIFY(!w.AbrirDocumento());
    QCOMPARE(recorder.count(Kind::OpenFile), 1);
    QCOMPARE(recorder.count(Kind::Message), 0);
    QCOMPARE(w.texto()->toPlainText(), QStringLiteral("Texto anterior"));
}

// The expected column holds a part of the warning, not the whole text, so the rest of the wording
// may change without touching these rows.
void TestAyudaFRM::unreadableFormats_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    const QString formato = QStringLiteral("formato RTF o Word");
    QTest::newRow("rtf by name") << QStringLiteral("manual.rtf") << QByteArray("{\\rtf1\\ansi Hola}")
                                 << formato;
    // The name promises plain text and the content is RTF, so this row passes only if the viewer
    // looks at the bytes and not just at the suffix.
    QTest::newRow("rtf content named txt")
        << QStringLiteral("manual.txt") << QByteArray("{\\rtf1\\ansi Hola}") << formato;
    // The length is given by hand and has to follow the literal: 8 escaped bytes and 6 for the
    // space and "datos" make 14. The space also ends the last hexadecimal escape; without it the
    // letters d and a would be read as more digits of that escape.
    QTest::newRow("word 97 file") << QStringLiteral("manual.doc")
                                  << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 datos", 14) << formato;
    QTest::newRow("word 2007 file") << QStringLiteral("manual.docx") << QByteArray("PK\x03\x04 zip", 8)
                                    << formato;
    // Empty data tells the test not to write the file at all, so a row for a file that exists but
    // is empty cannot be expressed this way.
    QTest::newRow("missing file") << QStringLiteral("no-existe.html") << QByteArray()
                                  << QStringLiteral("No se puede abrir");
    // HTML the reader cannot take safely: refused whole, the document before it stays.
    QTest::newRow("nested tables the reader does not close")
        << QStringLiteral("manual.html") << QByteArray("<table><tr><td></ table>").repeated(3000)
        << QStringLiteral("tablas una dentro de otra");
    QTest::newRow("a word of 1 MB") << QStringLiteral("manual.htm") << "<p>" + QByteArray(1000000, 'x')
                                    << QStringLiteral("palabra de más de");
}

// Every row must end the same way: AbrirDocumento returns false, one exclamation message names the
// reason, and the earlier text is still shown. The earlier text is set first because an empty
// window could not show whether a refused file had cleared it.
void TestAyudaFRM::unreadableFormats()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    testsupport::ScratchFolders scratch(QStringLiteral("ayuda-formato"));
    ScopedProgram scope(common::ProgramId::Merovane, scratch.installDir());
    const QString path = scratch.home() + QLatin1Char('/') + fileName;
    if (!data.isEmpty())
        writeFile(path, data);

    common::ScopedMessageRecorder recorder;
    recorder.queueFileName(path);
    AyudaFRM w;
    w.setContenido(QStringLiteral("<p>Texto anterior</p>"));
    QVERIFY2(!w.AbrirDocumento(), qPrintable(fileName));
    QCOMPARE(recorder.count(Kind::Message), 1);
    QCOMPARE(recorder.last().icon, common::MessageIcon::Exclamation);
    QVERIFY2(recorder.last().text.contains(expected), qPrintable(recorder.last().text));
    QCOMPARE(w.texto()->toPlainText(), QStringLiteral("Texto anterior"));
}

// Feeds setContenido with markup, with plain text and with a null text in turn on one window, so
// each call must also replace what the one before left. The text "a < b" has to appear as typed,
// although it holds a character that HTML uses. The tag set at the start must outlast the three
// changes.
void TestAyudaFRM::openerContent()
{
    ScopedProgram scope(common::ProgramId::Halvex);
    AyudaFRM w;
    w.setTag(7);
    w.setContenido(QStringLiteral("<p>Uno <i>dos</i></p>"));
    QCOMPARE(w.texto()->toPlainText(), QStringLiteral("Uno dos"));
    QVERIFY(w.contenido().contains(QStringLiteral("italic")));
    w.setContenido(QStringLiteral("a < b"));
    QCOMPARE(w.texto()->toPlainText(), QStringLiteral("a < b"));
    // A null stored help text arrives as an empty text.
    w.setContenido(QString());
    QVERIFY(w.texto()->document()->isEmpty());
    QCOMPARE(w.tag().toInt(), 7);
}

// Records the two signals in one list, since their order matters and separate counters would not
// show it. Command1 raises Guardar alone, with the viewer's own text control as argument; closing
// the window raises Guardar and then Descargado.
void TestAyudaFRM::unloadRaisesGuardarThenDescargado()
{
    ScopedProgram scope(common::ProgramId::Quintara);
    auto *w = new AyudaFRM;
    QStringList order;
    QTextEdit *handed = nullptr;
    connect(w, &AyudaFRM::Guardar, this, [&](QTextEdit *t) {
        order << QStringLiteral("Guardar");
        handed = t;
    });
    connect(w, &AyudaFRM::Descargado, this, [&] { order << QStringLiteral("Descargado"); });

    control<QPushButton>(w, QStringLiteral("Command1"))->click();
    QCOMPARE(order, QStringList { QStringLiteral("Guardar") });
    QCOMPARE(handed, w->texto());

    order.clear();
    w->show();
    // The window has to be on the screen before the text control takes the focus and the key.
    // Escape is sent to the text control and not to the window, which shows that the control does
    // not swallow it.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->texto()->setFocus();
    QTest::keyClick(w->texto(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(order, (QStringList { QStringLiteral("Guardar"), QStringLiteral("Descargado") }));
    // Deleting the window after it was closed must not raise the signals again. The list is a
    // local of the test, so it can still be read.
    delete w;
    QCOMPARE(order.size(), 2); // once only
}

// The expected column counts sheets, copies included: page 1 twice gives 2. The value -1 stands
// for the whole document, whose page count depends on the fonts of the machine. A first page
// beyond the end prints nothing and gives 0.
void TestAyudaFRM::printsPageRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("expected");
    QTest::newRow("pages 2 to 3") << 2 << 3 << 1 << 2;
    QTest::newRow("all pages") << 1 << 999 << 1 << -1;
    QTest::newRow("two copies of page 1") << 1 << 1 << 2 << 2;
    QTest::newRow("range past the end") << 999 << 1000 << 1 << 0;
}

void TestAyudaFRM::printsPageRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, copies);
    QFETCH(int, expected);
    testsupport::ScratchFolders scratch(QStringLiteral("ayuda-imprimir"));
    ScopedProgram scope(common::ProgramId::Halvex);
    AyudaFRM w;
    QString html;
    // 400 paragraphs make a document long enough for the ranges in the rows, with pages 2 and 3
    // present and at least five in total.
    for (int i = 0; i < 400; ++i)
        html += QStringLiteral("<p>Línea %1 del manual</p>").arg(i);
    w.setContenido(html);

    const QString pdf = scratch.home() + QStringLiteral("/salida.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int printed = w.imprimirPaginas(&printer, first, last, copies);

    // For the whole document the return value becomes the expected number, after the check that it
    // is at least 5. The comparison that follows is then trivially true, and the real test is the
    // count of pages in the file.
    if (expected < 0) {
        QVERIFY2(printed >= 5, qPrintable(QString::number(printed)));
        expected = printed;
    }
    QCOMPARE(printed, expected);
    if (expected == 0)
        return;
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // Counts the page objects in the PDF source. The lookahead leaves out /Type /Pages, the node
    // of the page tree, which would otherwise add to the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    QCOMPARE(int(QString::fromLatin1(data).count(page)), expected);
}

void TestAyudaFRM::printDialogGoesThroughTheService_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("rangeChosen");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("expected"); // pages in the file; -1: no file
    QTest::newRow("cancel prints nothing") << false << true << 1 << -1;
    // Pages 2 and 3 printed twice make 4 pages in the file.
    QTest::newRow("pages 2 to 3, two copies") << true << true << 2 << 4;
}

// Queues an answer for the printer dialog, calls FilePrint and checks both sides: what the viewer
// offered to the dialog and what it did with the answer.
void TestAyudaFRM::printDialogGoesThroughTheService()
{
    QFETCH(bool, accepted);
    QFETCH(bool, rangeChosen);
    QFETCH(int, copies);
    QFETCH(int, expected);
    testsupport::ScratchFolders scratch(QStringLiteral("ayuda-dialogo"));
    ScopedProgram scope(common::ProgramId::Halvex);
    common::ScopedMessageRecorder recorder;
    AyudaFRM w;
    QString html;
    for (int i = 0; i < 400; ++i)
        html += QStringLiteral("<p>Línea %1 del manual</p>").arg(i);
    w.setContenido(html);
    const int pages = w.numeroPaginas();

    const QString pdf = scratch.home() + QStringLiteral("/dialogo.pdf");
    common::PrinterDialogAnswer answer;
    answer.accepted = accepted;
    answer.rangeChosen = rangeChosen;
    answer.copies = copies;
    answer.fromPage = 2;
    answer.toPage = 3;
    answer.outputFile = pdf;
    recorder.queuePrinter(answer);
    w.FilePrint();

    QCOMPARE(recorder.count(), 1);
    const auto record = recorder.last();
    QCOMPARE(record.kind, common::MessageRecorder::Kind::Printer);
    // The record holds what the viewer asked for, not the queued answer. That is why copies is 1
    // and the range is 1 to the last page, even when the answer says two copies of pages 2 to 3.
    QCOMPARE(record.printer.copies, 1);
    QCOMPARE(record.printer.fromPage, 1);
    QCOMPARE(record.printer.toPage, pages);
    QCOMPARE(record.printer.minPage, 1);
    QCOMPARE(record.printer.maxPage, pages);
    QVERIFY(!record.printer.offerSelection);
    QVERIFY(!record.printer.offerPrintToFile);
    // After a cancelled dialog the output file must not exist, although the answer carried its
    // name, a range and a number of copies.
    if (expected < 0) {
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    const int printed = int(QString::fromLatin1(file.readAll()).count(page));
    QCOMPARE(printed, expected);
}

void TestAyudaFRM::helpPicturesInstalled_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "ho.xel", "h.xel", "ho1.xel", "h1.xel", "globo.xel" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAyudaFRM::helpPicturesInstalled()
{
    QFETCH(QString, name);
    // The pictures are read from the installation tree below the folder in VENNICK_BUILD_DIR. When
    // the variable is not set the path starts at /installation and the load fails, with the full
    // path in the message.
    const QString folder
        = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/datoslocales/mask/h/");
    QImage image;
    QVERIFY2(image.load(folder + name), qPrintable(folder + name));
    QVERIFY(!image.isNull());
    if (name == QLatin1String("globo.xel")) {
        // White outside the outline (the corners), not white inside.
        QCOMPARE(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        QCOMPARE(image.pixel(image.width() - 1, image.height() - 1) & 0xFFFFFF, 0xFFFFFFu);
        // Sampled at half the width and a third of the height, a point that must lie inside the
        // balloon.
        QVERIFY((image.pixel(image.width() / 2, image.height() / 3) & 0xFFFFFF) != 0xFFFFFFu);
    } else {
        // The other four pictures must be square, at most 32 pixels wide, and have an alpha
        // channel: the corner is fully transparent and the centre is not.
        QVERIFY2(image.width() <= 32 && image.width() == image.height(), qPrintable(name));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // round: transparent corner
        QVERIFY(qAlpha(image.pixel(image.width() / 2, image.height() / 2)) > 0);
    }
}

VENNICK_TEST_WIDGETS_MAIN(TestAyudaFRM)
#include "tst_ayudafrm.moc"
