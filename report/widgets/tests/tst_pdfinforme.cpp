// The report window's output offscreen: the PDF opened with the desktop's
// program, the PDF handed to the owner for mailing (its name made safe) and
// printing through the printer dialog, page by page in each section's
// orientation.
#include "common/elapsedclock.h"
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/esperar.h"
#include "report/editortexto.h"
#include "report/tests/pdfherramientas.h"
#include "report/tests/support/informesalida.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/pdfinforme.h"
#include "report/widgets/tests/support/entornosalida.h"
#include "report/widgets/tests/support/mundoinforme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using report::Corvane_AnalisisFRM;

namespace {

// Written to instalacion.ini by Entorno::preparar, so every test that builds an Entorno has it
// configured. noPdfProgramShowsTheAddress then checks that it does not turn up in the message
// shown to the user.
const QString kDireccion = QStringLiteral("https://packages.debian.org/bookworm/evince");

using salidatest::escribir;
using salidatest::Variable;

// A program context on scratch folders with a test database, the
// installation's [informes] setting and a window over them.
class Entorno : public informetest::MundoInforme
{
public:
    // The base class is prepared first, and the setting is written only if that succeeds. False
    // from either step fails the calling test through the QVERIFY in PREPARAR.
    bool preparar(std::unique_ptr<testsupport::TestDatabase> t)
    {
        if (!MundoInforme::preparar(std::move(t)))
            return false;
        return escribir(instalacion() + QStringLiteral("/instalacion.ini"),
                        QStringLiteral("[informes]\npaginalectorpdf=%1\n").arg(kDireccion).toUtf8());
    }

    // Both folders are read from the current program context on each call and not kept, so they
    // follow whichever context is in force at that moment.
    QString instalacion() const { return common::ProgramContext::current().programa().LocalPath; }
    QString usuario() const { return common::ProgramContext::current().programa().LocalPath_UAC; }

    // A window on a machine with a printer, unless told otherwise.
    std::unique_ptr<Corvane_AnalisisFRM> ventana(bool conImpresora = true)
    {
        // The printer check is replaced by a fixed answer, so the result of a test does not depend
        // on the printers of the machine it runs on. The caller owns the window; tests create it
        // after the Entorno, so it is destroyed before the context it works on.
        auto w = std::make_unique<Corvane_AnalisisFRM>(entradas(instalacion(), usuario()));
        w->setHayImpresora([conImpresora] { return conImpresora; });
        return w;
    }
};

// A macro and not a function, because QVERIFY leaves only the function it is written in: here a
// failure ends the test itself. It expands to several statements and leaves "e" declared in the
// test's scope, so it can be used once per scope and not as the body of an "if" without braces.
#define PREPARAR(e)                                                                                          \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Entorno e;                                                                                               \
    QVERIFY(e.preparar(std::move(t)))

// Five pages, one paragraph each; the third lies in a landscape section.
void cincoPaginas(Corvane_AnalisisFRM &w)
{
    report::EditorTexto &texto = w.Texto();
    // Offsets in this text: "uno" starts at 0, "dos" at 4, "tres" at 8, "cuatro" at 13 and "cinco"
    // at 20. The breaks go in from the last to the first, because each one lengthens the text
    // after it: inserting at 4 first would make 8, 13 and 20 point to the wrong places.
    texto.setSelectedText(QStringLiteral("uno\ndos\ntres\ncuatro\ncinco"));
    for (int offset : { 20, 13, 8, 4 })
        texto.insertarSaltoSeccion(offset);
    // The orientation applies to the current section, so section 3, the one with "tres", is
    // selected first. Value 1 is landscape, which printsRangeCopiesInEachOrientation relies on
    // when it compares the width and height of the sheets.
    texto.setSeccionActual(3);
    texto.setOrientacion(1);
    w.MostrarTexto(0);
    // Built last, once all breaks are in, so that the contents record five pages.
    // contentsRebuiltWhenPagesChanged starts from that number.
    w.CrearToc();
}

// The desktop's associations only from scratch folders: none, or a program
// for PDF files.
class Asociaciones
{
public:
    // "raiz" must be a scratch folder, since the xdg-datos and xdg-config folders below it are
    // deleted here. With "pdf" false both are left without any association, which is the case of a
    // desktop that has no program for PDF files.
    Asociaciones(const QString &raiz, bool pdf)
        : m_mime(carpetaMime())
        , m_datos("XDG_DATA_HOME", raiz + QStringLiteral("/xdg-datos"))
        , m_dirs("XDG_DATA_DIRS", raiz + QStringLiteral("/xdg-vacio"))
        , m_config("XDG_CONFIG_HOME", raiz + QStringLiteral("/xdg-config"))
        , m_configDirs("XDG_CONFIG_DIRS", raiz + QStringLiteral("/xdg-vacio"))
    {
        // The folder has to exist before the link to the type database can be created inside it.
        // It holds nothing else, so the system's own applications are not found through it.
        QDir().mkpath(raiz + QStringLiteral("/xdg-vacio"));
        // The system's type database stays: file types are read from it.
        if (!m_mime.isEmpty())
            QFile::link(m_mime, raiz + QStringLiteral("/xdg-vacio/mime"));
        // A previous object on the same root may have left its associations behind; they are
        // removed so that "pdf" alone decides what is found.
        QDir(raiz + QStringLiteral("/xdg-datos")).removeRecursively();
        QDir(raiz + QStringLiteral("/xdg-config")).removeRecursively();
        QDir().mkpath(raiz + QStringLiteral("/xdg-config"));
        if (pdf) {
            // Two files work together: the desktop entry declares that it handles application/pdf,
            // and mimeapps.list makes it the default by naming that entry's file. Renaming one
            // without the other breaks the association.
            escribir(
                raiz + QStringLiteral("/xdg-datos/applications/vennick-lector.desktop"),
                "[Desktop Entry]\nType=Application\nName=Lector\nExec=sh %f\nMimeType=application/pdf;\n");
            escribir(raiz + QStringLiteral("/xdg-config/mimeapps.list"),
                     "[Default Applications]\napplication/pdf=vennick-lector.desktop\n");
        }
    }

private:
    // Gives the first data folder, in Qt's search order, whose type database has a mime.cache. The
    // result is empty when none has one, and the constructor then makes no link.
    static QString carpetaMime()
    {
        for (const QString &dato : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            if (QFileInfo::exists(dato + QStringLiteral("/mime/mime.cache")))
                return dato + QStringLiteral("/mime");
        }
        return QString();
    }

    // Must stay the first member. Members are initialised in the order of declaration, and
    // carpetaMime() has to search the real data folders before the next members point
    // XDG_DATA_HOME and XDG_DATA_DIRS at the scratch ones.
    QString m_mime;
    Variable m_datos;
    Variable m_dirs;
    Variable m_config;
    Variable m_configDirs;
};

// Keeps the documents handed to the desktop.
class Abridor
{
public:
    // Returning true tells the caller that the document was opened, so the command goes on as
    // after a success while no viewer starts. The lambda holds "this", so the object must stay in
    // place until its destructor puts the previous opener back.
    Abridor()
    {
        m_previo = common::setDocumentOpener([this](const QString &d) {
            abiertos.append(d);
            return true;
        });
    }
    // Tests declare the Abridor before the window, so the window is destroyed while this opener is
    // still installed.
    ~Abridor() { common::setDocumentOpener(m_previo); }
    QStringList abiertos;

private:
    common::DocumentOpener m_previo;
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. cleanup() follows each of those runs, not just each function.
class TestPdfInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void safeFileNames_data();
    void safeFileNames();
    void mailNames_data();
    void mailNames();
    void mailReplacesAnEarlierFile();
    void unwritableMailPdfRaisesNoMail();
    void printsRangeCopiesInEachOrientation();
    void cancelledPrintWritesNothing();
    void printerDialogRequest();
    void withoutPrinterOffersAPdf_data();
    void withoutPrinterOffersAPdf();
    void openAsPdfTwiceGivesTwoPrivateFiles();
    void unwritablePreviewSaysWhy();
    void noPdfProgramShowsTheAddress();
    void oldTemporaryPdfsGoAtFirstLoad();
    void mailActionShowsTheNoticeFirst();
    void contentsRebuiltWhenPagesChanged_data();
    void contentsRebuiltWhenPagesChanged();
    void secondOutputWhileOneRunsIsRefused();
    void saveAsDialog_data();
    void saveAsDialog();
};

void TestPdfInforme::cleanup()
{
    // Objects passed to deleteLater() wait for an event loop that may not run between tests.
    // Sending their events now destroys them here and not in the middle of a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What a test saved is not the next one's proposal.
    report::Corvane_AnalisisFRM::olvidarTipoGuardado();
}

void TestPdfInforme::safeFileNames_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("plain") << QStringLiteral("Analisis ACME.pdf") << QStringLiteral("Analisis ACME.pdf");
    QTest::newRow("trailing blank kept") << QStringLiteral("a .pdf") << QStringLiteral("a .pdf");
    // The separator becomes an underscore and the leading dots go: "../x.pdf" ends as "_x.pdf", a
    // plain name that can no longer climb to the parent folder.
    QTest::newRow("parent folder") << QStringLiteral("../x.pdf") << QStringLiteral("_x.pdf");
    QTest::newRow("backslash and slash") << QStringLiteral("a\\b/c") << QStringLiteral("a_b_c");
    // Every forbidden character is replaced by one underscore and not dropped, so the parts of the
    // name stay apart.
    QTest::newRow("control and NUL") << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c")
                                     << QStringLiteral("a_b_c");
    QTest::newRow("leading dots and blanks") << QStringLiteral(" . .oculto") << QStringLiteral("oculto");
    // An empty result means that no usable name is left. mailNames shows what the window does with
    // it: an error message and no mail.
    QTest::newRow("only dots") << QStringLiteral("...") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("long ascii cut at 200") << QString(300, u'a') << QString(200, u'a');
    // The limit counts UTF-8 bytes. "ñ" takes two, so 200 bytes hold 100 of them, and a cut must
    // not fall between the two bytes of one letter.
    QTest::newRow("long accents not split") << QString(150, u'ñ') << QString(100, u'ñ');
    // The extension survives and the stem pays for the cut: 17 bytes of "Analisis_Empresa_", 89 ×
    // 2 = 178 of "ñ" and 4 of ".pdf" make 199. One more "ñ" would give 201, so the result stops
    // one byte short of the limit.
    QTest::newRow("long name keeps .pdf")
        << QStringLiteral("Analisis_Empresa_") + QString(100, u'ñ') + QStringLiteral("_Año_2025 .pdf")
        << QStringLiteral("Analisis_Empresa_") + QString(89, u'ñ') + QStringLiteral(".pdf");
    // What follows the last dot here, "a b", is not kept as an extension: the name is simply cut
    // after 200 letters.
    QTest::newRow("long name without extension")
        << QString(250, u'b') + QStringLiteral(".a b") << QString(200, u'b');
}

void TestPdfInforme::safeFileNames()
{
    QFETCH(QString, nombre);
    QFETCH(QString, esperado);
    const QString limpio = report::salida::nombreFicheroSeguro(nombre);
    QCOMPARE(limpio, esperado);
    // Measured in bytes and not in characters, since file systems such as ext4 limit the length of
    // a name in bytes.
    QVERIFY(limpio.toUtf8().size() <= 200);
}

void TestPdfInforme::mailNames_data()
{
    QTest::addColumn<QString>("empresa");
    // Null and empty differ here: mailNames tests isNull() to decide whether the owner's handler
    // changes the proposed name at all.
    QTest::addColumn<QString>("delDueno"); // null: the owner keeps the name
    QTest::addColumn<QString>("esperado"); // empty: no mail
    QTest::newRow("company ACME") << QStringLiteral("ACME") << QString()
                                  << QStringLiteral("Análisis ACME.pdf");
    QTest::newRow("owner's name, blank kept")
        << QStringLiteral("ACME") << QStringLiteral("Analisis_Empresa_ACME_Año_2008 .pdf")
        << QStringLiteral("Analisis_Empresa_ACME_Año_2008 .pdf");
    QTest::newRow("empty company") << QString() << QString() << QStringLiteral("Análisis .pdf");
    // The dots stay in this case because they are not at the start of the name: "Análisis
    // ../x.pdf" only has its slash replaced. Without the slash it is one file name and cannot
    // leave the preview folder.
    QTest::newRow("company ../x stays inside")
        << QStringLiteral("../x") << QString() << QStringLiteral("Análisis .._x.pdf");
    // An absolute path from the owner does not choose the folder. Its slashes become underscores
    // and the file is still written under "preview".
    QTest::newRow("owner's absolute path")
        << QStringLiteral("ACME") << QStringLiteral("/tmp/robado.pdf") << QStringLiteral("_tmp_robado.pdf");
    QTest::newRow("owner's dots only") << QStringLiteral("ACME") << QStringLiteral("...") << QString();
}

void TestPdfInforme::mailNames()
{
    QFETCH(QString, empresa);
    QFETCH(QString, delDueno);
    QFETCH(QString, esperado);
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    w->setProperty("NombreEmpresa", empresa);
    QString propuesto;
    // The signal passes a pointer to the name, and the owner answers by changing the string in
    // place. The connection is direct so that the change is made before the emitting code goes on
    // to use the name.
    connect(
        w.get(), &Corvane_AnalisisFRM::AntesGrabarFicheroAdjuntoPDF, w.get(),
        [&](QString *fichero) {
            propuesto = *fichero;
            if (!delDueno.isNull())
                *fichero = delDueno;
        },
        Qt::DirectConnection);
    QStringList enviados;
    connect(
        w.get(), &Corvane_AnalisisFRM::MandarEmail, w.get(),
        [&](QString *fichero) { enviados.append(*fichero); }, Qt::DirectConnection);
    // Messages recorded while the window was being prepared are dropped, so the counts below
    // belong to the command alone.
    e.mensajes().clear();

    w->EnviarPorEmail();

    // The owner is offered the name before it is made safe. For company "../x" the proposal is
    // "Análisis ../x.pdf", while the file written is "Análisis .._x.pdf".
    QCOMPARE(propuesto, QStringLiteral("Análisis ") + empresa + QStringLiteral(".pdf"));
    const QString preview = e.usuario() + QStringLiteral("/preview");
    if (esperado.isEmpty()) {
        QVERIFY(enviados.isEmpty());
        QCOMPARE(e.mensajes().count(), 1);
        QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
        // The message quotes the name as the owner gave it, "...", because the cleaned one is
        // empty and would tell the user nothing.
        QCOMPARE(e.mensajes().last().text,
                 QStringLiteral("Error al exportar a PDF: el nombre del fichero no es válido: '%1'")
                     .arg(delDueno));
        QVERIFY(QDir(preview).entryList(QDir::Files).isEmpty());
        return;
    }
    QCOMPARE(e.mensajes().count(), 0);
    QCOMPARE(enviados, QStringList { preview + u'/' + esperado });
    QFile f(enviados.first());
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(enviados.first()));
    QVERIFY(f.read(5) == "%PDF-");
    // Nothing was written outside the preview folder.
    QCOMPARE(QDir(preview).entryList(QDir::Files), QStringList { esperado });
}

void TestPdfInforme::mailReplacesAnEarlierFile()
{
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    const QString ruta = e.usuario() + QStringLiteral("/preview/Análisis ACME.pdf");
    // The old content does not begin with "%PDF-", so the check at the end can only pass if the
    // file was really replaced.
    QVERIFY(escribir(ruta, "antiguo"));
    QSignalSpy enviados(w.get(), &Corvane_AnalisisFRM::MandarEmail);
    w->EnviarPorEmail();
    QCOMPARE(enviados.count(), 1);
    // Counting pages needs the Poppler tools. Without them the test still checks that one mail was
    // raised and that the file is a PDF.
    if (testsupport::hayPoppler())
        QCOMPARE(testsupport::tamanosPaginasPdf(ruta).size(), 5);
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
}

void TestPdfInforme::unwritableMailPdfRaisesNoMail()
{
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    // "preview" is a file, so no PDF can be written below it (also as root).
    QDir(e.usuario() + QStringLiteral("/preview")).removeRecursively();
    QVERIFY(escribir(e.usuario() + QStringLiteral("/preview"), "no es una carpeta"));
    QSignalSpy enviados(w.get(), &Corvane_AnalisisFRM::MandarEmail);
    e.mensajes().clear();
    w->EnviarPorEmail();
    QCOMPARE(enviados.count(), 0);
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
    QVERIFY2(e.mensajes().last().text.startsWith(QStringLiteral("Error al exportar a PDF: ")),
             qPrintable(e.mensajes().last().text));
    // Something must follow the prefix: an error without its cause would pass the check before
    // this one but not this.
    QVERIFY(e.mensajes().last().text.size() > QStringLiteral("Error al exportar a PDF: ").size());
}

void TestPdfInforme::printsRangeCopiesInEachOrientation()
{
    if (!testsupport::hayPoppler())
        QSKIP("pdfinfo is not installed");
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    QCOMPARE(w->Texto().paginas(), 5);
    // The printed file goes straight into the data folder, which is created first in case it does
    // not exist yet.
    QVERIFY(QDir().mkpath(e.usuario()));
    const QString pdf = e.usuario() + QStringLiteral("/impreso.pdf");
    // The scripted answer stands in for the user at the printer dialog. With outputFile set, the
    // job goes to a PDF that can be examined and not to a device.
    common::PrinterDialogAnswer respuesta;
    respuesta.accepted = true;
    respuesta.copies = 2;
    respuesta.rangeChosen = true;
    respuesta.fromPage = 2;
    respuesta.toPage = 3;
    respuesta.outputFile = pdf;
    e.mensajes().clear();
    e.mensajes().queuePrinter(respuesta);

    w->Imprimir_Click();

    // The single record is the printer dialog itself, so no error or notice followed it.
    QCOMPARE(e.mensajes().count(), 1);
    const QList<QSizeF> hojas = testsupport::tamanosPaginasPdf(pdf);
    // Pages 2 to 3 in two copies make 2 × 2 = 4 sheets. The copies are collated, in the order 2,
    // 3, 2, 3, and only page 3 is landscape, hence false, true, false, true. Uncollated copies
    // would come out as 2, 2, 3, 3 and fail the checks below.
    QCOMPARE(hojas.size(), 4);
    const QList<bool> apaisadas { false, true, false, true };
    for (int i = 0; i < hojas.size(); ++i)
        QVERIFY2((hojas.at(i).width() > hojas.at(i).height()) == apaisadas.at(i),
                 qPrintable(QStringLiteral("sheet %1: %2 x %3")
                                .arg(i + 1)
                                .arg(hojas.at(i).width())
                                .arg(hojas.at(i).height())));
    QVERIFY(testsupport::textoPaginaPdf(pdf, 1).contains(QStringLiteral("dos")));
    QVERIFY(testsupport::textoPaginaPdf(pdf, 2).contains(QStringLiteral("tres")));
    QVERIFY(testsupport::textoPaginaPdf(pdf, 3).contains(QStringLiteral("dos")));
}

void TestPdfInforme::cancelledPrintWritesNothing()
{
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    const QString pdf = e.usuario() + QStringLiteral("/impreso.pdf");
    common::PrinterDialogAnswer respuesta;
    respuesta.accepted = false;
    // The answer names a file even though it is a refusal. If the window overlooked "accepted",
    // the file would appear and the last check would fail.
    respuesta.outputFile = pdf;
    e.mensajes().clear();
    e.mensajes().queuePrinter(respuesta);
    w->FilePrint();
    QCOMPARE(e.mensajes().count(), 1); // the dialog, no message after it
    QVERIFY(!QFile::exists(pdf));
}

void TestPdfInforme::printerDialogRequest()
{
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    e.mensajes().clear();
    w->FilePrint(); // unscripted: cancelled
    QCOMPARE(e.mensajes().count(common::MessageRecorder::Kind::Printer), 1);
    const common::PrinterDialogRequest p = e.mensajes().last().printer;
    // The dialog opens on the whole document, and the range it accepts has the same ends: 1 to 5,
    // from the five pages of cincoPaginas.
    QCOMPARE(p.copies, 1);
    QCOMPARE(p.fromPage, 1);
    QCOMPARE(p.toPage, 5);
    QCOMPARE(p.minPage, 1);
    QCOMPARE(p.maxPage, 5);
    QVERIFY(!p.offerSelection);
    QVERIFY(!p.offerPrintToFile);
}

void TestPdfInforme::withoutPrinterOffersAPdf_data()
{
    QTest::addColumn<bool>("aceptaPdf");
    QTest::addColumn<QString>("elegido"); // relative to a scratch folder; empty: cancelled
    QTest::newRow("declined") << false << QString();
    QTest::newRow("PDF saved") << true << QStringLiteral("informe.pdf");
    QTest::newRow("save dialog cancelled") << true << QString();
}

void TestPdfInforme::withoutPrinterOffersAPdf()
{
    QFETCH(bool, aceptaPdf);
    QFETCH(QString, elegido);
    PREPARAR(e);
    auto w = e.ventana(false);
    cincoPaginas(*w);
    w->setProperty("NombreEmpresa", QStringLiteral("Conservas Peña"));
    w->setProperty("AnoInforme", 2025);
    QTemporaryDir dir;
    // An empty path is the recorder's way of cancelling the save dialog, so it is queued as well:
    // the dialog still appears in that row.
    const QString ruta = elegido.isEmpty() ? QString() : dir.filePath(elegido);
    e.mensajes().clear();
    e.mensajes().queueAnswer(aceptaPdf ? common::MessageAnswer::Yes : common::MessageAnswer::No);
    // After a "No" there is no save dialog, so no file name is queued for it.
    if (aceptaPdf)
        e.mensajes().queueFileName(ruta);

    w->Imprimir_Click();

    const auto &r = e.mensajes().records();
    QCOMPARE(e.mensajes().count(common::MessageRecorder::Kind::Printer), 0);
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.at(0).buttons, common::MessageButtons::YesNo);
    QVERIFY2(r.at(0).text.contains(QStringLiteral("No hay ninguna impresora instalada")),
             qPrintable(r.at(0).text));
    if (!aceptaPdf) {
        QCOMPARE(r.size(), 1);
        return;
    }
    // Three records in order: the question about the missing printer, the save dialog and the
    // closing message. Cancelling the dialog also ends with a message, an exclamation, and leaves
    // the folder empty.
    QCOMPARE(r.size(), 3);
    QCOMPARE(r.at(1).kind, common::MessageRecorder::Kind::SaveFile);
    // The proposed name joins the report's title, the company and the year.
    // noPdfProgramShowsTheAddress does not set AnoInforme, and there the name ends after the
    // company.
    QCOMPARE(r.at(1).fileName, QStringLiteral("Plan estratégico Conservas Peña 2025.pdf"));
    QCOMPARE(r.at(1).filterIndex, 2);
    QCOMPARE(r.at(1).defaultExtension, QStringLiteral("pdf"));
    if (ruta.isEmpty()) {
        QCOMPARE(r.at(2).icon, common::MessageIcon::Exclamation);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(r.at(2).icon, common::MessageIcon::Information);
    QCOMPARE(r.at(2).text, QStringLiteral("El informe se ha guardado en «%1».").arg(ruta));
    QFile pdf(ruta);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5).startsWith("%PDF"));
}

// A preview that cannot be written says why and where, not that PDF failed.
void TestPdfInforme::unwritablePreviewSaysWhy()
{
    PREPARAR(e);
    Abridor abridor;
    auto w = e.ventana();
    cincoPaginas(*w);
    e.mensajes().clear();
    QVERIFY(QDir().mkpath(e.usuario()));
    {
        // The inner block keeps the folder read-only for this one command and ends before the
        // results are checked. The folder has to exist by then, hence the mkpath above.
        testsupport::CarpetaSoloLectura cerrada(e.usuario());
        QVERIFY(cerrada.ok());
        w->AbrirEnPDF();
    }
    QCOMPARE(abridor.abiertos.size(), 0);
    QCOMPARE(e.mensajes().count(), 1);
    const QString texto = e.mensajes().last().text;
    QVERIFY2(texto.startsWith(QStringLiteral("No se puede guardar la vista previa del informe en '"))
                 && texto.contains(QStringLiteral("no tiene permiso para escribir en la carpeta")),
             qPrintable(texto));
}

void TestPdfInforme::openAsPdfTwiceGivesTwoPrivateFiles()
{
    PREPARAR(e);
    // The root is the parent of the data folder, so the scratch XDG folders lie beside the data
    // folder and not among the PDFs the test looks at.
    Asociaciones asociaciones(QDir::cleanPath(e.usuario() + QStringLiteral("/..")), true);
    Abridor abridor;
    common::ManualElapsedClock reloj;
    // The clock moves only when told to. The number in the file name comes from it: 123456 ms
    // gives tmp123456.pdf. Both calls below see the same time, so the second name has to avoid the
    // first by other means.
    reloj.advanceMilliseconds(123456);
    auto w = e.ventana();
    cincoPaginas(*w);
    e.mensajes().clear();

    w->AbrirEnPDF();
    w->AbrirEnPDF(); // same millisecond: a fresh number all the same

    QVERIFY2(e.mensajes().count() == 0, qPrintable(e.mensajes().texts().join(u'|')));
    QCOMPARE(abridor.abiertos.size(), 2);
    QVERIFY(abridor.abiertos.at(0) != abridor.abiertos.at(1));
    QCOMPARE(abridor.abiertos.at(0), e.usuario() + QStringLiteral("/tmp123456.pdf"));
    for (const QString &ruta : abridor.abiertos) {
        QCOMPARE(QFileInfo(ruta).absolutePath(), QFileInfo(e.usuario()).absoluteFilePath());
        // Mode 0600: the owner's bits only (the "user" bits repeat them).
        const QFileDevice::Permissions ajenos = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(ruta)
                     & (ajenos | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
    }
    // The previews go with the window: none is left in the data folder.
    w.reset();
    // The list of paths outlives the window, which makes it possible to check that each file went
    // when the window was destroyed.
    for (const QString &ruta : abridor.abiertos)
        QVERIFY2(!QFileInfo::exists(ruta), qPrintable(ruta));
}

void TestPdfInforme::noPdfProgramShowsTheAddress()
{
    PREPARAR(e);
    Asociaciones asociaciones(QDir::cleanPath(e.usuario() + QStringLiteral("/..")), false);
    Abridor abridor;
    auto w = e.ventana();
    cincoPaginas(*w);
    e.mensajes().clear();
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    // "No" declines the copy, so the question is the only message of this first attempt and the
    // PDF stays where it was written.
    e.mensajes().queueAnswer(common::MessageAnswer::No);
    w->AbrirEnPDF();
    QVERIFY(abridor.abiertos.isEmpty());
    // The PDF stays in the folder, and the message says where; no web
    // address is sent.
    const QStringList pdfs = QDir(e.usuario()).entryList({ QStringLiteral("tmp*.pdf") }, QDir::Files);
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Question);
    QCOMPARE(e.mensajes().last().text,
             QStringLiteral("No hay ningún programa instalado en este equipo que abra documentos PDF. El fichero "
                            "está en «%1». ¿Desea guardar una copia en otra carpeta?")
                 .arg(QDir::toNativeSeparators(QDir(e.usuario()).filePath(pdfs.first()))));
    QVERIFY(!e.mensajes().last().text.contains(kDireccion));

    // Sí: a copy where the user says, proposed under the report's name.
    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("informe.pdf"));
    e.mensajes().clear();
    e.mensajes().queueAnswer(common::MessageAnswer::Yes);
    e.mensajes().queueFileName(copia);
    w->AbrirEnPDF();
    // Record 0 is the question and record 1 the save dialog. The records were cleared before this
    // second attempt, so the positions start again from zero.
    QCOMPARE(e.mensajes().records().at(1).fileName, QStringLiteral("Plan estratégico ACME.pdf"));
    QVERIFY(QFileInfo(copia).size() > 0);
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
}

void TestPdfInforme::oldTemporaryPdfsGoAtFirstLoad()
{
    PREPARAR(e);
    const QString viejo = e.usuario() + QStringLiteral("/tmp111.pdf");
    const QString reciente = e.usuario() + QStringLiteral("/tmp222.pdf");
    const QString ajeno = e.usuario() + QStringLiteral("/pre333.doc");
    for (const QString &f : { viejo, reciente, ajeno })
        QVERIFY(escribir(f, "%PDF-"));
    // Two days back counts as old. "viejo" and "ajeno" get this time while "reciente" keeps the
    // current one, so age and name are tested separately: only the old tmp*.pdf may go.
    const QDateTime antes = QDateTime::currentDateTime().addDays(-2);
    for (const QString &f : { viejo, ajeno }) {
        QFile fichero(f);
        // setFileTime works only on an open file. The QFile is local to the loop body, so it is
        // closed again before the window looks at the folder.
        QVERIFY(fichero.open(QIODevice::ReadWrite));
        QVERIFY(fichero.setFileTime(antes, QFileDevice::FileModificationTime));
    }
    // The clean-up runs once per process, and windows of earlier tests may already have used it
    // up. Forgetting that must come before ventana(), because creating the window is what cleans.
    report::salida::olvidarLimpiezaHecha();
    auto w = e.ventana();
    QVERIFY(!QFile::exists(viejo));
    QVERIFY(QFile::exists(reciente));
    QVERIFY(QFile::exists(ajeno)); // the Word copies stay
    // Only the first window of a run cleans up.
    QVERIFY(escribir(viejo, "%PDF-"));
    {
        QFile fichero(viejo);
        QVERIFY(fichero.open(QIODevice::ReadWrite));
        QVERIFY(fichero.setFileTime(antes, QFileDevice::FileModificationTime));
    }
    // The file was written and aged again above, so its survival shows that the second window did
    // not clean.
    auto otra = e.ventana();
    QVERIFY(QFile::exists(viejo));
}

void TestPdfInforme::mailActionShowsTheNoticeFirst()
{
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    QSignalSpy enviados(w.get(), &Corvane_AnalisisFRM::MandarEmail);
    e.mensajes().clear();
    // Action 3 sends the mail like EnviarPorEmail() but adds an information message. Called
    // directly, EnviarPorEmail() succeeds without any, as mailNames checks.
    w->EjecutarAccionDocumento(3);
    QCOMPARE(enviados.count(), 1);
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
    QVERIFY(e.mensajes().last().text.startsWith(
        QStringLiteral("El informe se enviará en PDF con el programa de correo electrónico del sistema")));
    // Any other number does nothing.
    e.mensajes().clear();
    w->EjecutarAccionDocumento(7);
    QCOMPARE(e.mensajes().count(), 0);
    QCOMPARE(enviados.count(), 1);
}

void TestPdfInforme::contentsRebuiltWhenPagesChanged_data()
{
    QTest::addColumn<int>("accion");
    QTest::newRow("open as PDF") << 2;
    QTest::newRow("mail") << 3;
    QTest::newRow("print") << 0;
}

void TestPdfInforme::contentsRebuiltWhenPagesChanged()
{
    QFETCH(int, accion);
    PREPARAR(e);
    Asociaciones asociaciones(QDir::cleanPath(e.usuario() + QStringLiteral("/..")), true);
    Abridor abridor;
    auto w = e.ventana();
    cincoPaginas(*w);
    // Confirms the starting point: the contents match the five pages before the text grows.
    QCOMPARE(w->documento().PaginasToc(), 5);
    // A sixth page after the contents were built.
    report::EditorTexto &texto = w->Texto();
    // The cursor goes to the end with nothing selected, so the page break and "seis" are added to
    // the text and replace none of it.
    texto.setSelectionStart(texto.longitud());
    texto.setSelectionLength(0);
    texto.insertarSaltoPagina();
    texto.setSelectedText(QStringLiteral("seis"));
    QCOMPARE(texto.paginas(), 6);
    QVERIFY(QDir().mkpath(e.usuario()));
    // Queued in every row, although only the print action opens the dialog. No range is chosen in
    // it.
    common::PrinterDialogAnswer respuesta;
    respuesta.accepted = true;
    respuesta.outputFile = e.usuario() + QStringLiteral("/impreso.pdf");
    e.mensajes().queuePrinter(respuesta);

    w->EjecutarAccionDocumento(accion);

    // Compared with the current page count and not with a fixed 6, so the check holds even if
    // rebuilding the contents changes the number of pages.
    QCOMPARE(w->documento().PaginasToc(), texto.paginas());
}

void TestPdfInforme::secondOutputWhileOneRunsIsRefused()
{
    PREPARAR(e);
    Asociaciones asociaciones(QDir::cleanPath(e.usuario() + QStringLiteral("/..")), true);
    Abridor abridor;
    auto w = e.ventana();
    cincoPaginas(*w);
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    QSignalSpy enviados(w.get(), &Corvane_AnalisisFRM::MandarEmail);
    e.mensajes().clear();
    // Runs from the pending events that the PDF writing lets through, while
    // the please-wait window shows.
    bool esperaVisible = false;
    // Set up before AbrirEnPDF() but run only when that call processes events, so the second
    // command arrives in the middle of the first. The lambda captures locals by reference; they
    // stay alive because AbrirEnPDF() returns in this same function.
    QTimer::singleShot(0, w.get(), [&] {
        for (QWidget *ventana : QApplication::topLevelWidgets()) {
            if (qobject_cast<common::Esperar *>(ventana) && ventana->isVisible())
                esperaVisible = true;
        }
        w->EnviarPorEmail();
    });
    w->AbrirEnPDF();
    QVERIFY(esperaVisible);
    // The please-wait window may still exist, but it must not stay visible once the command has
    // ended.
    for (QWidget *ventana : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<common::Esperar *>(ventana) || !ventana->isVisible());
    QCOMPARE(enviados.count(), 0);
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
    QCOMPARE(e.mensajes().last().text,
             QStringLiteral("Espere a que termine la operación en curso con el informe."));
    // The refusal does not disturb the output already under way: the first PDF is still opened,
    // exactly once.
    QCOMPARE(abridor.abiertos.size(), 1);
    // Once it has ended, the next command runs.
    w->EnviarPorEmail();
    // Shows that the block is lifted when the first command ends. Otherwise every later output of
    // this window would be refused.
    QCOMPARE(enviados.count(), 1);
}

void TestPdfInforme::saveAsDialog_data()
{
    QTest::addColumn<QString>("elegido");
    QTest::addColumn<bool>("aviso");
    QTest::newRow("cancel") << QString() << true;
    // A pattern in place of a name ends the command silently, unlike a cancelled dialog, which is
    // followed by a message.
    QTest::newRow("*.rtf ends the command") << QStringLiteral("*.rtf") << false;
}

void TestPdfInforme::saveAsDialog()
{
    QFETCH(QString, elegido);
    QFETCH(bool, aviso);
    PREPARAR(e);
    auto w = e.ventana();
    cincoPaginas(*w);
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    e.mensajes().clear();
    e.mensajes().queueFileName(elegido);
    w->Seleccionartexto_Click();
    const common::MessageRecorder::Record dialogo = e.mensajes().records().first();
    QCOMPARE(dialogo.kind, common::MessageRecorder::Kind::SaveFile);
    QCOMPARE(dialogo.title, QStringLiteral("Guardar como"));
    QCOMPARE(dialogo.initialFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // "doc" is the proposal as long as no other type is remembered from an earlier save. cleanup()
    // forgets that type after each run, so the order of the tests does not matter.
    QCOMPARE(dialogo.defaultExtension, QStringLiteral("doc"));
    QVERIFY(dialogo.confirmOverwrite);
    QCOMPARE(dialogo.fileName, QStringLiteral("Plan estratégico ACME.doc"));
    // The filter text is in Visual Basic form and is converted to Qt's list to count its entries.
    // Index 3 is the fourth, and it covers both endings of web pages.
    QCOMPARE(common::vbFilterToQt(dialogo.filter).size(), 5);
    QVERIFY(common::vbFilterToQt(dialogo.filter).at(3).contains(QStringLiteral("*.htm *.html")));
    // The dialog is one record. Cancelling adds the exclamation, making two.
    QCOMPARE(e.mensajes().count(), aviso ? 2 : 1);
    if (aviso) {
        QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
        QCOMPARE(e.mensajes().last().text,
                 QStringLiteral("Acción cancelada por el usuario: el informe no se ha guardado."));
    }
}

// The test class is declared in this .cpp, so the moc output has to be included after it; without
// that include the Q_OBJECT parts would be missing when linking.
VENNICK_TEST_WIDGETS_MAIN(TestPdfInforme)
#include "tst_pdfinforme.moc"
