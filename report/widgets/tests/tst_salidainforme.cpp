// The report window's save-as command, SaveFile and the Word output, with a
// stand-in converter and scratch desktop associations.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/widgetsmain.h"
#include "common/procesos.h"
#include "report/conversorresidente.h"
#include "report/editortexto.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/panelconversion.h"
#include "report/widgets/salidainforme.h"
#include "report/widgets/tests/support/entornosalida.h"
#include "report/widgets/tests/support/mundoinforme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>

using report::Corvane_AnalisisFRM;

namespace {

using salidatest::escribir;
using salidatest::Variable;

// An unreadable or missing file gives an empty array, the same as an empty file. The callers check
// for a known beginning or for some content, so a file that was never written fails those checks
// too.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window over a test database, with the [informes] settings of a scratch
// installation, desktop associations of scratch XDG folders only, and a
// recording document opener.
class Entorno : public informetest::MundoInforme
{
public:
    // conversor: the setting's value.
    std::unique_ptr<Corvane_AnalisisFRM> ventana(const QString &conversor)
    {
        const common::OMiPrograma &p = common::ProgramContext::current().programa();
        // The settings are on disk before the window is built, so they are in place at whatever
        // moment it reads them.
        escribir(p.LocalPath + QStringLiteral("/instalacion.ini"),
                 "[informes]\nconversor=" + conversor.toUtf8() + "\npaginalectorpdf=\n");
        auto w = std::make_unique<Corvane_AnalisisFRM>(entradas());
        report::EditorTexto &texto = w->Texto();
        texto.setSelectedText(QStringLiteral("Informe vertical\nCuadro apaisado"));
        // 17 is the 16 characters of "Informe vertical" plus the newline, so the break falls just
        // before "Cuadro apaisado" and the second line becomes section 2. Change the first line
        // and this number has to change with it.
        texto.insertarSaltoSeccion(17);
        // The orientation names no section, so section 2 is made current first. Section 1 is made
        // current again before the window is handed to the test, so a save that covers both
        // sections is not one that merely started in the last.
        texto.setSeccionActual(2);
        texto.setOrientacion(1);
        texto.setSeccionActual(1);
        w->MostrarTexto(0);
        return w;
    }

    // A converter that copies its input to the output file: fast, and its
    // output holds the flat ODF.
    QString conversorCopia() { return conversor(QStringLiteral("conversor"), QByteArray()); }
    // The same after a pause, so that a window can be seen during it.
    QString conversorLento() { return conversor(QStringLiteral("conversorlento"), "sleep 1\n"); }

    // Makes a program the desktop's choice for .doc files.
    void asociarDoc()
    {
        // An empty script is enough. Documents go to the recorder in m_opener, so the program has
        // to be found but does no work.
        const QString programa = m_dir.filePath(QStringLiteral("procesador"));
        escribir(programa, "#!/bin/sh\n");
        QFile::setPermissions(programa,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        escribir(m_dir.filePath(QStringLiteral("datos/applications/vennick-procesador.desktop")),
                 "[Desktop Entry]\nType=Application\nName=Procesador\nExec=\"" + programa.toUtf8()
                     + "\" %f\n");
        // The entry must name the .desktop file written just above, letter for letter, since that
        // file name is the identifier the desktop looks up. The two files lie in the folders that
        // XDG_DATA_HOME and XDG_CONFIG_HOME point to below.
        escribir(m_dir.filePath(QStringLiteral("config/mimeapps.list")),
                 "[Default Applications]\napplication/msword=vennick-procesador.desktop\n");
    }

    // The system's folders hold nothing but the file types.
    bool sinAsociacionesDelSistema()
    {
        const QString sistema = m_dir.filePath(QStringLiteral("sistema"));
        // Only the mime folder is linked in, so .doc is still known as application/msword while no
        // applications folder of the machine comes with it. The link cannot be made twice in the
        // same folder, so this is called once for each Entorno.
        return QDir().mkpath(sistema)
            && QFile::link(QStringLiteral("/usr/share/mime"), sistema + QStringLiteral("/mime"));
    }

    // The paths handed to the document opener, in the order they came.
    QStringList abiertos;
    QString carpetaUsuario() const { return common::ProgramContext::current().programa().LocalPath_UAC; }

private:
    // Must stay the first member: the initialisers below call filePath() on it, and members are
    // built in the order they are declared.
    QTemporaryDir m_dir;
    Variable m_datos { "XDG_DATA_HOME", m_dir.filePath(QStringLiteral("datos")) };
    Variable m_datosSistema { "XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("sistema")) };
    Variable m_config { "XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")) };
    Variable m_configSistema { "XDG_CONFIG_DIRS", m_dir.filePath(QStringLiteral("sistema-config")) };
    // The lambda holds this object's address, so it must not be called after the object is gone;
    // cleanup() replaces it after each test. Returning true tells the caller that the document was
    // opened.
    common::DocumentOpener m_opener = common::setDocumentOpener([this](const QString &d) {
        abiertos << d;
        return true;
    });

    // Writes a shell script that reads the converter's options. The loop shifts until one argument
    // is left, which is the input, noting the value after --outdir and --convert-to on the way.
    // With "--convert-to rtf --outdir /s /t/a.fodt" it ends with ext=rtf, out=/s and copies
    // /t/a.fodt to /s/a.rtf. Without --outdir nothing is copied and the script ends with a failure
    // status. The lines in antes run before all this.
    QString conversor(const QString &nombre, const QByteArray &antes)
    {
        const QString ruta = m_dir.filePath(nombre);
        escribir(ruta,
                 "#!/bin/sh\n" + antes
                     + "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; "
                       "[ \"$1\" = --convert-to ] && ext=$2; shift; done\n"
                       "[ -n \"$out\" ] && cp \"$1\" \"$out/$(basename \"$1\" .fodt).$ext\"\n");
        QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return ruta;
    }
};

// A macro and not a function, because QVERIFY returns from the function it stands in and so has to
// end the test itself. It declares t and e in the caller's scope, so it can be used once in a
// test, and the caller's semicolon closes the last check.
#define PREPARAR(e)                                                                                          \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Entorno e;                                                                                               \
    QVERIFY(e.preparar(std::move(t)));                                                                       \
    QVERIFY(e.sinAsociacionesDelSistema())

QStringList ficherosPre(const QString &carpeta)
{
    // Sorted by name, which need not be the order in which the files were made.
    return QDir(carpeta).entryList({ QStringLiteral("pre*.doc") }, QDir::Files, QDir::Name);
}

// soffice and Python's UNO bridge, which the window's own office needs.
bool hayOficina()
{
    // Python is started only when soffice was found. execute() waits for it and gives a negative
    // number when it cannot start or crashes, so 0 means that the import really worked.
    return !common::ToolRun::findProgram(QStringLiteral("soffice")).isEmpty()
        && QProcess::execute(report::ConversorResidente::python(),
                             { QStringLiteral("-c"), QStringLiteral("import uno") })
        == 0;
}

// When a conversion panel was first shown, in ms on `reloj` (-1: never), and
// whether it told of an office starting.
class PanelesVistos : public QObject
{
public:
    // The test starts it right before the save; the times noted below mean nothing until then.
    QElapsedTimer reloj;
    qint64 visto = -1;
    bool nota = false;

protected:
    // Installed on the application, so it sees the events of the widgets without knowing in
    // advance which panel will be made. It answers false throughout, so that each event still
    // reaches its receiver.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *p = qobject_cast<report::PanelConversion *>(objeto);
        // The cast gives null for anything but a conversion panel. Once visto holds a time, later
        // showings leave it alone, so the first one is kept.
        if (p && evento->type() == QEvent::Show && visto < 0) {
            visto = reloj.elapsed();
            // Looked up at the moment of showing, so the label has to be in the panel by then to
            // be counted.
            nota = p->findChild<QLabel *>(QStringLiteral("nota")) != nullptr;
        }
        return false;
    }
};

const QString kCancelado = QStringLiteral("Acción cancelada por el usuario: el informe no se ha guardado.");

} // namespace

// Each test builds its own window and scratch folders with PREPARAR. What would pass from one test
// to the next is held outside them, namely the last type saved and the document opener, and init()
// and cleanup() reset it.
class TestSalidaInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A static call: the type is remembered across windows, so without this a row that saved a PDF
    // would change the dialog the next row expects. It runs before each data row, not only before
    // each test function.
    void init() { report::Corvane_AnalisisFRM::olvidarTipoGuardado(); }
    void cleanup()
    {
        // By now the test has returned and its Entorno is destroyed, while the opener set there
        // still refers to it.
        common::setDocumentOpener({});
        report::Corvane_AnalisisFRM::olvidarTipoGuardado();
    }
    void dialogoGuardarComo();
    void guardarProponeElUltimoTipo_data();
    void guardarProponeElUltimoTipo();
    void nombrePropuesto_data();
    void nombrePropuesto();
    void guardarComoSegunRespuesta_data();
    void guardarComoSegunRespuesta();
    void wordSinConversorNoAbreNada();
    void wordAbreUnFicheroNuevoYPrivado_data();
    void wordAbreUnFicheroNuevoYPrivado();
    void wordSinProgramaAsociado();
    void panelDuranteLaConversion_data();
    void panelDuranteLaConversion();
    void oficinaListaMientrasLaVentana();
    void panelCuandoLaOficinaListaTarda_data();
    void panelCuandoLaOficinaListaTarda();
};

void TestSalidaInforme::dialogoGuardarComo()
{
    PREPARAR(e);
    auto w = e.ventana(QString());
    w->setProperty("NombreEmpresa", QStringLiteral("Conservas Peña"));
    w->setProperty("AnoInforme", 2025);
    w->Seleccionartexto_Click();
    const auto &r = e.mensajes().records();
    // One record for the dialog and one for the message that follows it.
    QCOMPARE(r.size(), 2);
    QCOMPARE(r.at(0).kind, common::MessageRecorder::Kind::SaveFile);
    QCOMPARE(r.at(0).title, QStringLiteral("Guardar como"));
    // Nothing has been saved since init(), so there is no earlier folder to go back to and the
    // dialog starts in the documents folder.
    QCOMPARE(r.at(0).initialFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(r.at(0).defaultExtension, QStringLiteral("doc"));
    QCOMPARE(r.at(0).fileName, QStringLiteral("Plan estratégico Conservas Peña 2025.doc"));
    QCOMPARE(r.at(0).filterIndex, 1);
    QVERIFY(r.at(0).confirmOverwrite);
    // The order counts as much as the texts: filterIndex counts from 1 along this list, so Word is
    // 1, PDF 2, HTML 4 and plain text 5, the numbers that guardarProponeElUltimoTipo expects.
    QCOMPARE(
        common::vbFilterToQt(r.at(0).filter),
        QStringList({ QStringLiteral("Documento de Word (*.doc)"), QStringLiteral("Documento PDF (*.pdf)"),
                      QStringLiteral("Texto enriquecido RTF (*.rtf)"),
                      QStringLiteral("Página web HTML (*.htm *.html)"),
                      QStringLiteral("Texto sin formato (*.txt)") }));
    // Unscripted: cancelled.
    QCOMPARE(r.at(1).text, kCancelado);
    QCOMPARE(r.at(1).icon, common::MessageIcon::Exclamation);
}

// A file saved as PDF, text or HTML: the next "Guardar" proposes the
// company and report name in that type; a cancelled one changes nothing.
void TestSalidaInforme::guardarProponeElUltimoTipo_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<int>("filtro");
    QTest::addColumn<QString>("extension");
    QTest::newRow("PDF") << "informe.pdf" << 2 << "pdf";
    // The capitals are deliberate in the expectation too: the type is recognised whatever the
    // case, and the next proposal has the extension in small letters.
    QTest::newRow("plain text") << "informe.TXT" << 5 << "txt";
    QTest::newRow("web page") << "informe.html" << 4 << "html";
    // An empty name stands for a cancelled dialog. With nothing remembered since init(), the
    // proposal stays at the first filter, Word.
    QTest::newRow("cancelled") << "" << 1 << "doc";
}

void TestSalidaInforme::guardarProponeElUltimoTipo()
{
    QFETCH(QString, guardado);
    QFETCH(int, filtro);
    QFETCH(QString, extension);
    PREPARAR(e);
    auto w = e.ventana(QString());
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    w->setProperty("AnoInforme", 2025);
    QTemporaryDir dir;
    // A null name makes the recorder answer the dialog as if the user had cancelled it.
    e.mensajes().queueFileName(guardado.isEmpty() ? QString() : dir.filePath(guardado));
    w->Seleccionartexto_Click();
    if (!guardado.isEmpty())
        QVERIFY(QFileInfo(dir.filePath(guardado)).size() > 0);
    // Drops what the first click recorded, so that first() below is the second click's dialog.
    e.mensajes().clear();
    // No name is queued this time, so this dialog is cancelled, but its proposals are on record
    // all the same.
    w->Seleccionartexto_Click();
    const common::MessageRecorder::Record dialogo = e.mensajes().records().first();
    QCOMPARE(dialogo.kind, common::MessageRecorder::Kind::SaveFile);
    QCOMPARE(dialogo.filterIndex, filtro);
    QCOMPARE(dialogo.defaultExtension, extension);
    QCOMPARE(dialogo.fileName, QStringLiteral("Plan estratégico ACME 2025.") + extension);
    // It opens where the last report went.
    QCOMPARE(dialogo.initialFolder,
             guardado.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                : QFileInfo(dir.filePath(guardado)).absolutePath());
}

void TestSalidaInforme::nombrePropuesto_data()
{
    QTest::addColumn<QVariant>("empresa");
    QTest::addColumn<QVariant>("ano");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("company and year")
        << QVariant("Conservas Peña") << QVariant(2025) << "Plan estratégico Conservas Peña 2025.doc";
    // The slash comes out as an underscore, as it would otherwise split the name into a folder and
    // a file; the comma and the full stops are kept.
    QTest::newRow("a slash stays in the name")
        << QVariant("Hierros A/B, S.L.") << QVariant(2024) << "Plan estratégico Hierros A_B, S.L. 2024.doc";
    // A year of 0 counts as unknown and is left out together with the space before it.
    QTest::newRow("no year known") << QVariant("ACME") << QVariant(0) << "Plan estratégico ACME.doc";
    // Invalid values, as when the window was told neither. The column type is QVariant so that a
    // row can say this.
    QTest::newRow("nothing known") << QVariant() << QVariant() << "Plan estratégico.doc";
}

void TestSalidaInforme::nombrePropuesto()
{
    QFETCH(QVariant, empresa);
    QFETCH(QVariant, ano);
    QFETCH(QString, nombre);
    PREPARAR(e);
    auto w = e.ventana(QString());
    w->setProperty("NombreEmpresa", empresa);
    w->setProperty("AnoInforme", ano);
    QCOMPARE(w->nombrePropuesto(QStringLiteral("doc")), nombre);
}

void TestSalidaInforme::guardarComoSegunRespuesta_data()
{
    QTest::addColumn<QString>("nombre"); // relative to a scratch folder; "*.rtf" as it stands
    QTest::addColumn<QByteArray>("comienzo"); // of the file written; empty: none
    QTest::newRow("txt") << "a.txt" << QByteArray("Informe vertical");
    QTest::newRow("html") << "a.html" << QByteArray("<!DOCTYPE HTML");
    QTest::newRow("pdf") << "a.pdf" << QByteArray("%PDF");
    QTest::newRow("rtf por el conversor") << "a.rtf" << QByteArray("<?xml");
    // A name that is still the filter's pattern is not taken as a file: nothing is written and no
    // message appears, not even the one for a cancelled save.
    QTest::newRow("sólo el patrón") << "*.rtf" << QByteArray();
}

void TestSalidaInforme::guardarComoSegunRespuesta()
{
    QFETCH(QString, nombre);
    QFETCH(QByteArray, comienzo);
    PREPARAR(e);
    auto w = e.ventana(e.conversorCopia());
    QTemporaryDir dir;
    const QString ruta = nombre.startsWith(u'*') ? nombre : dir.filePath(nombre);
    e.mensajes().queueFileName(ruta);
    w->Seleccionartexto_Click();
    // A saved file is announced with its path.
    QCOMPARE(e.mensajes().texts(),
             comienzo.isEmpty()
                 ? QStringList()
                 : QStringList { QStringLiteral("El informe se ha guardado en «%1».").arg(ruta) });
    if (comienzo.isEmpty())
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    else
        QVERIFY2(leer(ruta).startsWith(comienzo), leer(ruta).left(40).constData());
    // No wait cursor may be left on the stack, whether a file was written or not.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestSalidaInforme::panelDuranteLaConversion_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::newRow("doc") << "a.doc" << QStringLiteral("Convirtiendo el informe a DOC…");
    QTest::newRow("rtf") << "a.rtf" << QStringLiteral("Convirtiendo el informe a RTF…");
}

// While the converter works a panel over the window says what goes on; it
// goes with the conversion.
void TestSalidaInforme::panelDuranteLaConversion()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    PREPARAR(e);
    auto w = e.ventana(e.conversorLento());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTemporaryDir dir;
    QString ruta = dir.filePath(nombre);
    QString visto;
    QPoint centroPanel;
    // Fires inside SaveFile() below, which has to keep events running while it waits for the
    // converter. The script sleeps for 1 s, so at 500 ms the conversion is still on; if the events
    // stood still, visto would stay empty and the comparison fail.
    QTimer::singleShot(500, [&] {
        const auto paneles = w->findChildren<report::PanelConversion *>();
        if (paneles.size() == 1 && paneles.first()->isVisible()) {
            visto = paneles.first()->texto();
            centroPanel = paneles.first()->frameGeometry().center();
            // Give VENNICK_CAPTURA a file path to keep a picture of the whole screen with the
            // panel on it.
            if (!qEnvironmentVariableIsEmpty("VENNICK_CAPTURA"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("VENNICK_CAPTURA"));
        }
    });
    QVERIFY(w->SaveFile(ruta));
    QCOMPARE(visto, texto);
    // The distance is the sum of both axes, which leaves room for rounding: 15 pixels across and
    // 20 down make 35 and pass, 30 and 15 make 45 and fail.
    QVERIFY2((centroPanel - w->frameGeometry().center()).manhattanLength() < 40,
             qPrintable(QStringLiteral("%1,%2").arg(centroPanel.x()).arg(centroPanel.y())));
    // A panel merely hidden, or waiting for deleteLater(), would still be listed, so it must be
    // destroyed by the time SaveFile() returns.
    QVERIFY(w->findChildren<report::PanelConversion *>().isEmpty());
    QVERIFY(leer(ruta).startsWith("<?xml"));
}

void TestSalidaInforme::wordSinConversorNoAbreNada()
{
    PREPARAR(e);
    e.asociarDoc();
    QTemporaryDir dir;
    // The folder "falta" is never made, so the setting points to a converter that does not exist.
    // With .doc associated above, the converter is the one thing lacking.
    auto w = e.ventana(dir.filePath(QStringLiteral("falta/soffice")));
    // A landscape report would bring the printing notice, but the single message expected below
    // shows that the lack of a converter is told in its place.
    w->documento().ApaisadoInt = true;
    w->Word_Click();
    QCOMPARE(
        e.mensajes().texts(),
        QStringList({ QStringLiteral("No se puede guardar el informe en formato DOC: falta el conversor de "
                                     "documentos (LibreOffice). Puede guardarlo en formato PDF, HTML o "
                                     "texto.") }));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
    QCOMPARE(e.abiertos, QStringList());
    QCOMPARE(ficherosPre(e.carpetaUsuario()), QStringList());

    QString nombre = dir.filePath(QStringLiteral("b.doc"));
    QVERIFY(!w->SaveFile(nombre));
}

void TestSalidaInforme::wordAbreUnFicheroNuevoYPrivado_data()
{
    QTest::addColumn<bool>("apaisado");
    QTest::newRow("vertical") << false;
    QTest::newRow("apaisado") << true;
}

void TestSalidaInforme::wordAbreUnFicheroNuevoYPrivado()
{
    QFETCH(bool, apaisado);
    PREPARAR(e);
    e.asociarDoc();
    auto w = e.ventana(e.conversorCopia());
    w->documento().ApaisadoInt = apaisado;
    // Clicked twice to show that the second document gets a file of its own and does not overwrite
    // the first, which may still be open.
    w->Word_Click();
    w->Word_Click();
    const QStringList pre = ficherosPre(e.carpetaUsuario());
    QCOMPARE(pre.size(), 2);
    QStringList esperados;
    for (const QString &f : pre) {
        const QString ruta = QDir(e.carpetaUsuario()).filePath(f);
        esperados << ruta;
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(ruta).constData(), &st), 0);
        // The mask drops the file type bits from st_mode. What is left must be read and write for
        // the owner and nothing for anyone else.
        QCOMPARE(st.st_mode & 0777, 0600u);
        // This text belongs to section 2 while section 1 is current, so finding it shows that the
        // whole report was written.
        QVERIFY(leer(ruta).contains("Cuadro apaisado"));
    }
    QCOMPARE(e.abiertos.size(), 2);
    // Compared as sets, since the folder is listed by name and the opener noted the paths in the
    // order of the clicks.
    QCOMPARE(QSet<QString>(e.abiertos.begin(), e.abiertos.end()),
             QSet<QString>(esperados.begin(), esperados.end()));
    const QString aviso = QStringLiteral(
        "El informe se abrirá en el procesador de textos del escritorio. Es un informe apaisado (horizontal): "
        "para imprimirlo desde allí, elija la orientación horizontal en el formato de página.");
    QCOMPARE(e.mensajes().texts(), apaisado ? QStringList({ aviso, aviso }) : QStringList());
    if (apaisado)
        QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
}

// No program for Word documents: the message names the file written and
// saves a copy where the user says, under the company and report name.
void TestSalidaInforme::wordSinProgramaAsociado()
{
    PREPARAR(e);
    auto w = e.ventana(e.conversorCopia());
    w->setProperty("NombreEmpresa", QStringLiteral("ACME"));
    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("copia.doc"));
    // Answers are queued ahead in the order they are needed: Yes to the offer of a copy, then the
    // name for the dialog that it leads to. asociarDoc() is not called, so no program is found for
    // .doc.
    e.mensajes().queueAnswer(common::MessageAnswer::Yes);
    e.mensajes().queueFileName(copia);
    w->Word_Click();
    QCOMPARE(e.abiertos, QStringList());
    // The file stays for the user, and the message says where.
    const QStringList pre = ficherosPre(e.carpetaUsuario());
    QCOMPARE(pre.size(), 1);
    const QString escrito = QDir(e.carpetaUsuario()).filePath(pre.first());
    const QStringList textos = e.mensajes().texts();
    QCOMPARE(textos.size(), 2);
    QCOMPARE(textos.at(0),
             QStringLiteral("No hay ningún programa instalado en este equipo que abra documentos de Word (.doc). "
                            "El fichero está en «%1». ¿Desea guardar una copia en otra carpeta?")
                 .arg(QDir::toNativeSeparators(escrito)));
    // In the full list of records the dialog comes second, between the question and the
    // confirmation. texts() leaves it out, which is why index 1 there is the confirmation. No year
    // was set, so the name has none.
    QCOMPARE(e.mensajes().records().at(1).fileName, QStringLiteral("Plan estratégico ACME.doc"));
    QCOMPARE(leer(copia), leer(escrito));
    QCOMPARE(textos.at(1), QStringLiteral("Se ha guardado una copia en «%1».").arg(QDir::toNativeSeparators(copia)));
}

// The window's own office: ready in the background, a save through it,
// and nothing left running once the window is gone.
void TestSalidaInforme::oficinaListaMientrasLaVentana()
{
    if (!hayOficina())
        QSKIP("soffice or Python's UNO bridge (python3-uno) is not installed");
    PREPARAR(e);
    auto w = e.ventana(QString());
    w->prepararConversor();
    report::ConversorResidente *residente = w->conversorResidente();
    QVERIFY(residente);
    // Starting an office can take many seconds; the macro keeps the events running and goes on as
    // soon as the state is reached.
    QTRY_COMPARE_WITH_TIMEOUT(residente->estado(), report::ConversorResidente::Estado::Listo, 60000);
    // Taken while the window lives, because residente must not be used after w.reset().
    const qint64 pid = residente->proceso();
    QVERIFY(pid > 0);
    QTemporaryDir dir;
    QString fichero = dir.filePath(QStringLiteral("informe.rtf"));
    QVERIFY(w->SaveFile(fichero));
    // SaveFile() itself announces nothing; the message with the path belongs to the save-as
    // command.
    QCOMPARE(e.mensajes().texts(), QStringList());
    QFile rtf(fichero);
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    // A real RTF header, where the copying converter of the other tests would leave XML.
    QVERIFY(rtf.readAll().startsWith("{\\rtf1"));
    QCOMPARE(residente->estado(), report::ConversorResidente::Estado::Listo);
    w.reset();
    // Signal 0 sends nothing and only asks whether the process exists. The call fails once it has
    // ended and been reaped, which may take a moment after the window is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, 10000);
}

void TestSalidaInforme::panelCuandoLaOficinaListaTarda_data()
{
    QTest::addColumn<int>("esperaMs");
    QTest::addColumn<bool>("panel");

    // One minute is far more than a save should need, and 1 ms far less than any conversion takes,
    // so the two rows fall on either side of the wait.
    QTest::newRow("the save ends within the wait: no panel") << 60000 << false;
    QTest::newRow("the save goes past the wait: the panel from then on") << 1 << true;
}

// Through the window's ready office the panel comes only once the save has
// gone on for the window's wait, and then without the note on an office
// starting.
void TestSalidaInforme::panelCuandoLaOficinaListaTarda()
{
    QFETCH(int, esperaMs);
    QFETCH(bool, panel);
    if (!hayOficina())
        QSKIP("soffice or Python's UNO bridge (python3-uno) is not installed");
    PREPARAR(e);
    auto w = e.ventana(QString());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->prepararConversor();
    report::ConversorResidente *residente = w->conversorResidente();
    QVERIFY(residente);
    QTRY_COMPARE_WITH_TIMEOUT(residente->estado(), report::ConversorResidente::Estado::Listo, 60000);
    // Set once the office is ready, so that its start does not count.
    w->setEsperaPanelMs(esperaMs);

    PanelesVistos vistos;
    qApp->installEventFilter(&vistos);
    QTemporaryDir dir;
    QString ruta = dir.filePath(QStringLiteral("informe.doc"));
    vistos.reloj.start();
    QVERIFY(w->SaveFile(ruta));
    const qint64 duracion = vistos.reloj.elapsed();
    qApp->removeEventFilter(&vistos);
    QCOMPARE(e.mensajes().texts(), QStringList());
    QVERIFY(!leer(ruta).isEmpty());
    QCOMPARE(residente->estado(), report::ConversorResidente::Estado::Listo);
    QVERIFY(w->findChildren<report::PanelConversion *>().isEmpty());
    if (!panel) {
        // Past the wait a panel would be right, so a slow machine is reported as such before the
        // absence of the panel is checked.
        QVERIFY2(duracion < esperaMs, "the save took longer than the wait");
        QCOMPARE(vistos.visto, qint64(-1));
        return;
    }
    // A panel that never came leaves visto at -1, below the wait, and so fails here as well.
    QVERIFY2(vistos.visto >= esperaMs,
             qPrintable(QStringLiteral("panel at %1 ms of a %2 ms save").arg(vistos.visto).arg(duracion)));
    QVERIFY(!vistos.nota);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
VENNICK_TEST_WIDGETS_MAIN(TestSalidaInforme)
#include "tst_salidainforme.moc"
