// The user manuals: how the texts are composed for each program, what is
// refused, and the PDF files the build stages in the installation folder.
#include "common/tests/support/testenvironment.h"
#include "installdata/manual/manualsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// With the variable unset the path would start at the file system's root, and the tests that read
// the real texts would fail at their first check.
QString indice()
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/manual/indice.txt");
}

// The tests write nothing here: the manuals must have been staged by the build before
// installedManuals runs.
QString manualInstalado(const QString &programa)
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/datoslocales/Manual/")
        + programa + QStringLiteral("/Manual de referencia.pdf");
}

// The texts of a row: "file|markdown" each.
QList<installdata::ManualText> textos(const QStringList &filas)
{
    QList<installdata::ManualText> lista;
    // Only the first bar separates, so the Markdown may hold bars of its own: "a.md|x|y" gives the
    // file "a.md" and the text "x|y".
    for (const QString &fila : filas)
        lista.append({ fila.section(u'|', 0, 0), fila.section(u'|', 1) });
    return lista;
}

// Title and version are fixed and made up, and the expected texts rely on them: for "halvex",
// "{{programa}}" becomes "Programa halvex" and "{{version}}" becomes "1.2.3". Manuals recomposed
// by componerInstalado carry this title too, not the program's real one.
installdata::ManualSource fuente(const QString &programa, const QList<installdata::ManualText> &texts)
{
    return { programa, QStringLiteral("Programa ") + programa, QStringLiteral("1.2.3"), texts };
}

// The document title of a PDF written by Qt: "/Title (" + UTF-16BE with a
// byte order mark, "(", ")" and "\" escaped.
QString tituloPdf(const QByteArray &pdf)
{
    const qsizetype inicio = pdf.indexOf("/Title (");
    if (inicio < 0)
        return QString();
    QByteArray bytes;
    // The 8 skips "/Title (" itself. The loop ends at the first ")" with no backslash before it;
    // after a backslash the next byte is taken as it stands, so an escaped ")" stays in the title
    // instead of ending it.
    for (qsizetype i = inicio + 8; i < pdf.size() && pdf.at(i) != ')'; ++i) {
        if (pdf.at(i) == '\\')
            ++i;
        bytes.append(pdf.at(i));
    }
    // Without the byte order mark the string is taken as one byte a character.
    if (!bytes.startsWith("\xfe\xff"))
        return QString::fromLatin1(bytes);
    QString titulo;
    // Starts after the two bytes of the mark and joins pairs, high byte first: 0x00 0xE9 gives
    // "é". The casts to uchar matter where char is signed, since 0xE9 would otherwise extend its
    // sign over the high byte. A lone last byte is ignored.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        titulo.append(QChar(char16_t((uchar(bytes.at(i)) << 8) | uchar(bytes.at(i + 1)))));
    return titulo;
}

int paginasPdf(const QByteArray &pdf)
{
    // The lookahead keeps the page tree's "/Type /Pages" nodes out of the count. Page objects are
    // found only where they stand as plain text in the file, not inside a compressed stream.
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    // Latin-1 turns each byte into one character, so the binary streams in the file cannot upset
    // the conversion.
    for (auto m = pagina.globalMatch(QString::fromLatin1(pdf)); m.hasNext(); m.next())
        ++n;
    return n;
}

// The sizes ("800x415") of the pictures a PDF holds.
QSet<QString> imagenesPdf(const QByteArray &pdf)
{
    // Expects Subtype, Width and Height next to each other and in this order. The numbers are the
    // pixels stored in the file, not the size drawn on the page.
    static const QRegularExpression imagen(
        QStringLiteral("/Subtype\\s*/Image\\s*/Width\\s+(\\d+)\\s*/Height\\s+(\\d+)"));
    // Pictures are told apart by size alone: two different ones of 800x415 leave a single entry.
    QSet<QString> tamanos;
    for (auto m = imagen.globalMatch(QString::fromLatin1(pdf)); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        tamanos.insert(t.captured(1) + u'x' + t.captured(2));
    }
    return tamanos;
}

// The distinct pictures a composed text names.
QSet<QString> imagenesNombradas(const QString &markdown)
{
    // A picture shown several times counts once, which pictures() relies on.
    QSet<QString> nombres;
    // The caption may be empty here, and the address runs up to the first ")".
    static const QRegularExpression imagen(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    for (auto m = imagen.globalMatch(markdown); m.hasNext();)
        nombres.insert(m.next().captured(1));
    return nombres;
}

QString componerInstalado(const QString &programa, QString *error)
{
    installdata::ManualSource f = fuente(programa, installdata::readManualIndex(indice(), programa, error));
    // When the index cannot be read, composeManual is not called, so the reason left by
    // readManualIndex reaches the caller. Callers take an empty result as failure of either step.
    return f.texts.isEmpty() ? QString() : installdata::composeManual(f, error);
}

// The numbered titles of a composed manual at one level ("#" chapters, "##"
// sections), without their numbers.
QStringList titulos(const QString &texto, const QString &almohadillas)
{
    // The space after the marks keeps the levels apart: "#" does not match a "## " line. A title
    // without a number is passed over, and "## 2.1. Primera" gives "Primera". The multiline option
    // lets "^" and "$" match at each line instead of only at the ends of the whole text.
    const QRegularExpression titulo(u'^' + almohadillas + QStringLiteral(" [0-9.]+ (.*)$"),
                                    QRegularExpression::MultilineOption);
    QStringList lista;
    for (auto m = titulo.globalMatch(texto); m.hasNext();)
        lista << m.next().captured(1).trimmed();
    return lista;
}

// The text around the first promise of something for a later version, or
// nothing when the manual makes none.
QString promesa(const QString &texto)
{
    const qsizetype donde = texto.indexOf(QStringLiteral("versión posterior"));
    // Up to 200 characters before the phrase and 43 after it, as the phrase itself takes 17 of the
    // 260. qMax holds the start at 0 when the phrase comes early: found at 50, the excerpt begins
    // at the text's start.
    return donde < 0 ? QString() : texto.mid(qMax<qsizetype>(0, donde - 200), 260);
}

} // namespace

// Qt Test runs a slot once for each row made by the slot of the same name ending in "_data".
// Composition and its refusals work on texts held in memory; the tests of whole manuals read the
// real index, and installedManuals also the staged PDFs. The tests that write do so in temporary
// folders of their own.
class TestManual : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void composition_data();
    void composition();
    void refusals_data();
    void refusals();
    void eachProgramHasItsPart();
    void installedManuals_data();
    void installedManuals();
    void sameTextsSameBytes();
    void pictures();
    void unreadablePicture();
    void halvexManualDescribesItsSteps();
    void quintaraManualDescribesItsReport();
    void merovaneManualDescribesItsWizard();
    void crossReferencesNameThisManual_data();
    void crossReferencesNameThisManual();
    void unwritableOutput();
};

void TestManual::composition_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    // The two marker lines go away with no blank line in their place, whether the block stays or
    // not.
    const QStringList bloques { QStringLiteral("a.md|Antes\n<!-- programas: merovane quintara -->\nSolo "
                                               "merovane y quintara\n<!-- fin -->\nDespués") };
    // The given text has no line end after its last line, but the composed one does.
    QTest::newRow("block kept for a program it names")
        << bloques << QStringLiteral("quintara")
        << QStringLiteral("Antes\nSolo merovane y quintara\nDespués\n");
    QTest::newRow("block dropped for the others")
        << bloques << QStringLiteral("halvex") << QStringLiteral("Antes\nDespués\n");
    QTest::newRow("notes dropped, placeholders filled")
        << QStringList { QStringLiteral("a.md|<!-- nota del autor -->\n{{programa}} {{version}}") }
        << QStringLiteral("halvex") << QStringLiteral("Programa halvex 1.2.3\n");
    // The chapter count runs on from one text to the next, while the section count starts again at
    // each chapter: b.md opens with "2." and its first section is "2.1.". Spare spaces around a
    // title are dropped, a blank line separates the texts, and "###" takes no number.
    QTest::newRow("chapters and sections numbered across texts")
        << QStringList { QStringLiteral("a.md|# Uno\n## Sección\n##  Otra "),
                         QStringLiteral("b.md|# Dos\n## Primera\n### Sin número") }
        << QStringLiteral("merovane")
        << QStringLiteral(
               "# 1. Uno\n## 1.1. Sección\n## 1.2. Otra\n\n# 2. Dos\n## 2.1. Primera\n### Sin número\n");
    // Blocks must be resolved before numbering: if the dropped "# Halvex" were counted, "Común"
    // would be chapter 2.
    QTest::newRow("a heading in a dropped block takes no number")
        << QStringList { QStringLiteral("a.md|<!-- programas: halvex -->\n# Halvex\n<!-- fin -->\n# Común") }
        << QStringLiteral("merovane") << QStringLiteral("# 1. Común\n");
}

void TestManual::composition()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QString error;
    QCOMPARE(installdata::composeManual(fuente(program, textos(texts)), &error), expected);
    // Success must leave the reason empty as well as give the right text.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestManual::refusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where"); // file and line in the reason
    // The marker is refused for its second name even though the first, halvex, is the program
    // being composed.
    QTest::newRow("unknown program") << QStringLiteral("x\n<!-- programas: halvex halvx -->\ny\n<!-- fin -->")
                                     << QStringLiteral("a.md, línea 2: programa desconocido 'halvx'");
    QTest::newRow("no program") << QStringLiteral("<!-- programas: -->\n<!-- fin -->")
                                << QStringLiteral("a.md, línea 1: bloque sin programas");
    // Neither block is closed, yet the reason must be the nesting, given at the inner marker's
    // line.
    QTest::newRow("nested") << QStringLiteral("<!-- programas: halvex -->\n<!-- programas: merovane -->")
                            << QStringLiteral("a.md, línea 2: bloque dentro de otro bloque");
    // The line reported is the one that opens the block, not the end of the text where the lack is
    // noticed. The expected reason stops at "bloque sin", which leaves the rest of the wording
    // free.
    QTest::newRow("not closed") << QStringLiteral("a\n\n<!-- programas: quintara -->\nb")
                                << QStringLiteral("a.md, línea 3: bloque sin");
    // The message quotes the picture as the text writes it, not the absolute address it resolves
    // to.
    QTest::newRow("missing picture")
        << QStringLiteral("x\n\n![Ventana](imagenes/no-existe.png)")
        << QStringLiteral("a.md, línea 3: no se encuentra la imagen 'imagenes/no-existe.png'");
    // The test creates no such picture either; the missing caption is the reason expected.
    QTest::newRow("picture without caption")
        << QStringLiteral("![](imagenes/x.png)")
        << QStringLiteral("a.md, línea 1: la imagen 'imagenes/x.png' no tiene pie");
    QTest::newRow("end without block")
        << QStringLiteral("a\n<!-- fin -->") << QStringLiteral("a.md, línea 2: fin de bloque sin bloque");
}

void TestManual::refusals()
{
    QFETCH(QString, text);
    QFETCH(QString, where);
    QString error;
    const QString salida = installdata::composeManual(
        fuente(QStringLiteral("halvex"), { { QStringLiteral("a.md"), text } }), &error);
    // A refusal gives no partial text: one bad line empties the whole result.
    QVERIFY2(salida.isEmpty(), qPrintable(salida));
    // Only the beginning is compared, so a reason may go on after the expected part.
    QVERIFY2(error.startsWith(where), qPrintable(error));
}

void TestManual::eachProgramHasItsPart()
{
    // The first line of each program's own part names the program.
    QMap<QString, QString> partes;
    for (const QString &programa : installdata::manualPrograms()) {
        QString error;
        const QStringList ficheros = installdata::manualIndexFiles(indice(), programa, &error);
        QVERIFY2(!ficheros.isEmpty(), qPrintable(error));
        // Relies on the index naming the program's own part first; a shared text in that place
        // would break the comparisons below.
        QFile parte(ficheros.first());
        QVERIFY2(parte.open(QIODevice::ReadOnly), qPrintable(ficheros.first()));
        // mid(2) cuts the "# " of the heading, so "# Halvex" is kept as "Halvex"; trimmed takes
        // off the line end that readLine leaves.
        partes[programa] = QString::fromUtf8(parte.readLine()).trimmed().mid(2);
        // An empty name would spoil the later checks, because every string starts with and
        // contains the empty one.
        QVERIFY2(!partes[programa].isEmpty(), qPrintable(ficheros.first()));
    }
    QStringList compuestos;
    // A second loop, because each manual is searched for the names of all the others, which must
    // be gathered first.
    for (const QString &programa : installdata::manualPrograms()) {
        QString error;
        installdata::ManualSource f
            = fuente(programa, installdata::readManualIndex(indice(), programa, &error));
        QVERIFY2(!f.texts.isEmpty(), qPrintable(error));
        const QString texto = installdata::composeManual(f, &error);
        QVERIFY2(!texto.isEmpty(), qPrintable(programa + u": " + error));
        // The program's own part must come out as chapter 1, with its number added by the
        // composition.
        QVERIFY2(texto.startsWith(QStringLiteral("# 1. ") + partes[programa]), qPrintable(texto.left(80)));
        for (const QString &otro : installdata::manualPrograms()) {
            if (otro != programa)
                QVERIFY2(!texto.contains(partes[otro]), qPrintable(programa + u" names " + otro));
        }
        // A placeholder with a misspelt name would stay in the text with its braces.
        QVERIFY2(!texto.contains(QStringLiteral("{{")), qPrintable(programa));
        compuestos << texto;
    }
    // The set drops repeated texts, so the sizes agree only if no two programs get the same
    // manual.
    QCOMPARE(QSet<QString>(compuestos.begin(), compuestos.end()).size(), compuestos.size());
}

void TestManual::installedManuals_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    // The titles are written out here because fuente gives made-up ones, which the staged files do
    // not carry.
    QTest::newRow("halvex") << QStringLiteral("halvex") << QStringLiteral("Halvex Plan 2011");
    QTest::newRow("merovane") << QStringLiteral("merovane") << QStringLiteral("Merovane 2010");
    QTest::newRow("quintara") << QStringLiteral("quintara") << QStringLiteral("Quintara 2009");
}

void TestManual::installedManuals()
{
    QFETCH(QString, program);
    QFETCH(QString, title);
    QFile fichero(manualInstalado(program));
    QVERIFY2(fichero.open(QIODevice::ReadOnly), qPrintable(fichero.fileName()));
    const QByteArray pdf = fichero.readAll();
    QVERIFY(pdf.startsWith("%PDF-1."));
    // The end mark shows that the file was not cut short; trimmed allows for a line end after it.
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    const int paginas = paginasPdf(pdf);
    // A title page alone would already count as one.
    QVERIFY2(paginas > 1, qPrintable(QString::number(paginas)));
    QCOMPARE(tituloPdf(pdf), title + QStringLiteral(" - Manual de referencia"));
    // Every picture the texts name is in the file.
    QString error;
    // The texts are composed again from the sources to learn which pictures the staged file should
    // hold.
    const QString texto = componerInstalado(program, &error);
    QVERIFY2(!texto.isEmpty(), qPrintable(error));
    const QSet<QString> enPdf = imagenesPdf(pdf);
    for (const QString &nombre : imagenesNombradas(texto)) {
        // The composed text gives "file:" addresses, which QImage does not take as paths, hence
        // the conversion.
        const QImage imagen(QUrl(nombre).toLocalFile());
        QVERIFY2(!imagen.isNull(), qPrintable(nombre));
        // The match is by pixel size, so it needs the pictures stored at full size, and it cannot
        // tell a picture from another of equal size.
        QVERIFY2(enPdf.contains(QStringLiteral("%1x%2").arg(imagen.width()).arg(imagen.height())),
                 qPrintable(nombre + u" not in " + program + u"'s manual"));
    }
}

void TestManual::sameTextsSameBytes()
{
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    // The table is there so that its layout is covered by the comparison too.
    const installdata::ManualSource f
        = fuente(QStringLiteral("halvex"),
                 { { QStringLiteral("a.md"),
                     QStringLiteral("# Uno\n\nTexto.\n\n## Dos\n\n| a | b |\n|---|---|\n| 1 | 2 |") } });
    QString error;
    const QString markdown = installdata::composeManual(f, &error);
    QByteArray copias[2];
    for (QByteArray &copia : copias) {
        // The test does not create "sub": writeManualPdf has to make the folder. Both runs use the
        // same path, so the name of the file cannot be the cause of a difference.
        const QString ruta = carpeta.filePath(QStringLiteral("sub/manual.pdf"));
        QVERIFY2(installdata::writeManualPdf(f, markdown, ruta, &error), qPrintable(error));
        QFile fichero(ruta);
        QVERIFY(fichero.open(QIODevice::ReadOnly));
        copia = fichero.readAll();
        // The second run then starts, like the first, with no file at the path.
        QVERIFY(QFile::remove(ruta));
        // The second run falls in another second.
        QTest::qWait(1100);
    }
    QVERIFY(copias[0].startsWith("%PDF-"));
    QVERIFY2(copias[0] == copias[1], "two runs differ");
    QCOMPARE(paginasPdf(copias[0]), 3); // title page, contents, one chapter
}

void TestManual::pictures()
{
    // A text in a subfolder names its pictures from there (a name with an
    // accent too); one far wider than the page still fits on the chapter's.
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    QVERIFY(QDir(carpeta.path()).mkpath(QStringLiteral("textos/imagenes")));
    QImage ancha(3000, 300, QImage::Format_RGB32);
    ancha.fill(Qt::darkBlue);
    QImage pequena(200, 120, QImage::Format_RGB32);
    pequena.fill(Qt::darkRed);
    QVERIFY(ancha.save(carpeta.filePath(QStringLiteral("textos/imagenes/ancha.png"))));
    QVERIFY(pequena.save(carpeta.filePath(QStringLiteral("textos/imagenes/pequeña.png"))));
    // a.md itself is never written: its path only serves to find the folder from which "imagenes/"
    // is resolved.
    const installdata::ManualSource f = fuente(
        QStringLiteral("halvex"),
        { { carpeta.filePath(QStringLiteral("textos/a.md")),
            QStringLiteral("# Uno\n\n![La ventana ancha](imagenes/ancha.png)\n\nTexto.\n\n"
                           "![La pequeña](imagenes/pequeña.png)\n\n![Otra vez](imagenes/ancha.png)") } });
    QString error;
    const QString markdown = installdata::composeManual(f, &error);
    QVERIFY2(!markdown.isEmpty(), qPrintable(error));
    const QStringList nombres = imagenesNombradas(markdown).values();
    // Three references but two files, as the wide picture is shown twice.
    QCOMPARE(nombres.size(), 2);
    for (const QString &nombre : nombres) {
        const QUrl url(nombre);
        // Checks that the address leads back to the real file, including the name with "ñ".
        QVERIFY2(url.isLocalFile() && QFileInfo::exists(url.toLocalFile()), qPrintable(nombre));
    }
    const QString ruta = carpeta.filePath(QStringLiteral("manual.pdf"));
    QVERIFY2(installdata::writeManualPdf(f, markdown, ruta, &error), qPrintable(error));
    QFile fichero(ruta);
    QVERIFY(fichero.open(QIODevice::ReadOnly));
    const QByteArray pdf = fichero.readAll();
    // The wide picture keeps its 3000x300 pixels in the file: fitting it to the text changes how
    // large it is drawn, not what is stored.
    QCOMPARE(imagenesPdf(pdf), (QSet<QString> { QStringLiteral("3000x300"), QStringLiteral("200x120") }));
    QCOMPARE(paginasPdf(pdf), 3); // scaled to the text, the chapter fits one page
}

void TestManual::unreadablePicture()
{
    QTemporaryDir carpeta;
    QFile falsa(carpeta.filePath(QStringLiteral("rota.png")));
    QVERIFY(falsa.open(QIODevice::WriteOnly));
    falsa.write("no es una imagen");
    // Closing flushes the bytes to disk before the file is read as a picture.
    falsa.close();
    const installdata::ManualSource f = fuente(
        QStringLiteral("halvex"),
        { { carpeta.filePath(QStringLiteral("a.md")), QStringLiteral("# Uno\n\n![Rota](rota.png)") } });
    QString error;
    const QString markdown = installdata::composeManual(f, &error);
    // Composition accepts the file because it exists; its content comes into play only when the
    // PDF is written.
    QVERIFY2(!markdown.isEmpty(), qPrintable(error));
    const QString ruta = carpeta.filePath(QStringLiteral("m.pdf"));
    QVERIFY(!installdata::writeManualPdf(f, markdown, ruta, &error));
    QVERIFY2(error.contains(QStringLiteral("rota.png")), qPrintable(error));
    // A failed run must not leave a file behind that could pass for a manual.
    QVERIFY(!QFile::exists(ruta));
}

void TestManual::halvexManualDescribesItsSteps()
{
    // halvex's workspace and its steps are built: its manual promises none
    // of them for later, and each window its steps open has its section.
    QString error;
    const QString texto = componerInstalado(QStringLiteral("halvex"), &error);
    QVERIFY2(!texto.isEmpty(), qPrintable(error));
    QVERIFY2(promesa(texto).isEmpty(), qPrintable(promesa(texto)));
    // Titles are compared whole, so the names below keep the window's own punctuation, such as the
    // final stop of "Ver Escenarios calculados.".
    const QStringList secciones = titulos(texto, QStringLiteral("##"));
    for (const QString &ventana :
         { QStringLiteral("Políticas Estratégicas"), QStringLiteral("Estados Financieros"),
           QStringLiteral("Datos para las Proyecciones"), QStringLiteral("Ver Escenarios calculados."),
           QStringLiteral("Visualizador de los Test de Estrés realizados"),
           QStringLiteral("Definir Informe Vorenta-Report®"), QStringLiteral("Vorenta-Report") })
        QVERIFY2(secciones.contains(ventana), qPrintable(ventana + u" not in " + secciones.join(u", ")));
}

void TestManual::merovaneManualDescribesItsWizard()
{
    // merovane's wizard and its report are built: its manual promises
    // neither for later, and the wizard and the report have their parts.
    QString error;
    const QString texto = componerInstalado(QStringLiteral("merovane"), &error);
    QVERIFY2(!texto.isEmpty(), qPrintable(error));
    QVERIFY2(promesa(texto).isEmpty(), qPrintable(promesa(texto)));
    // The level counts: the report has to be a chapter, while the wizard's "Plan de Empresa" is
    // looked for among the sections.
    QVERIFY2(titulos(texto, QStringLiteral("#")).contains(QStringLiteral("El informe del plan de negocio")),
             qPrintable(titulos(texto, QStringLiteral("#")).join(u", ")));
    QVERIFY2(titulos(texto, QStringLiteral("##")).contains(QStringLiteral("Plan de Empresa")),
             qPrintable(titulos(texto, QStringLiteral("##")).join(u", ")));
}

void TestManual::quintaraManualDescribesItsReport()
{
    // quintara writes its valuation report: the manual has the chapter and
    // the two windows of the report road, and promises nothing for later.
    QString error;
    const QString texto = componerInstalado(QStringLiteral("quintara"), &error);
    QVERIFY2(!texto.isEmpty(), qPrintable(error));
    QVERIFY2(promesa(texto).isEmpty(), qPrintable(promesa(texto)));
    const QStringList capitulos = titulos(texto, QStringLiteral("#"));
    const qsizetype informe = capitulos.indexOf(QStringLiteral("El informe de valoración"));
    // Must come before the order check, since the -1 of a missing chapter would be lower than any
    // position.
    QVERIFY2(informe >= 0, qPrintable(capitulos.join(u", ")));
    // The report comes before the chapter of windows. This also fails if "Ventanas" is missing, as
    // no valid position is below -1.
    QVERIFY2(informe < capitulos.indexOf(QStringLiteral("Ventanas")), qPrintable(capitulos.join(u", ")));
    const QStringList secciones = titulos(texto, QStringLiteral("##"));
    for (const QString &ventana :
         { QStringLiteral("Definir Informe Vorenta-Report®"), QStringLiteral("Vorenta-Report") })
        QVERIFY2(secciones.contains(ventana), qPrintable(ventana + u" not in " + secciones.join(u", ")));
}

void TestManual::crossReferencesNameThisManual_data()
{
    QTest::addColumn<QString>("program");
    // The rows follow manualPrograms, so a program added there is tested without a change here.
    for (const QString &programa : installdata::manualPrograms())
        QTest::newRow(qPrintable(programa)) << programa;
}

void TestManual::crossReferencesNameThisManual()
{
    // A text shared by several programs may only send the reader to a
    // chapter or a section that this program's manual has.
    QFETCH(QString, program);
    QString error;
    const QString texto = componerInstalado(program, &error);
    QVERIFY2(!texto.isEmpty(), qPrintable(error));
    const QStringList capitulos = titulos(texto, QStringLiteral("#"));
    const QStringList secciones = titulos(texto, QStringLiteral("##"));
    // With Unicode properties "\b" treats accented letters as parts of words. Both "\s+" and the
    // quoted name may run over a line break, so a reference wrapped in the Markdown is still
    // found.
    static const QRegularExpression referencia(QStringLiteral("\\b(capítulo|sección)\\s+«([^»]+)»"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    int vistas = 0;
    for (auto m = referencia.globalMatch(texto); m.hasNext(); ++vistas) {
        const QRegularExpressionMatch r = m.next();
        // A line break inside the quotes becomes one space, as in the title: "El informe", a break
        // and "del plan" give "El informe del plan".
        const QString nombre = r.captured(2).simplified();
        // A chapter's name does not satisfy a reference to a section, nor the other way round.
        const QStringList &donde = r.captured(1) == u"capítulo" ? capitulos : secciones;
        QVERIFY2(donde.contains(nombre), qPrintable(program + u": " + r.captured(0).simplified()));
    }
    // Without this the test would pass when the pattern finds no reference at all.
    QVERIFY(vistas > 0);
}

void TestManual::unwritableOutput()
{
    QTemporaryDir carpeta;
    // A plain file stands where the output's folder would have to be, so "fichero/m.pdf" can be
    // neither created nor opened, whatever rights the user has.
    QFile estorbo(carpeta.filePath(QStringLiteral("fichero")));
    QVERIFY(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    const installdata::ManualSource f
        = fuente(QStringLiteral("halvex"), { { QStringLiteral("a.md"), QStringLiteral("# Uno") } });
    QString error;
    // The Markdown is passed directly, so the only thing that can fail is the output.
    QVERIFY(!installdata::writeManualPdf(f, QStringLiteral("# Uno"),
                                         estorbo.fileName() + QStringLiteral("/m.pdf"), &error));
    QVERIFY2(error.contains(QStringLiteral("m.pdf")), qPrintable(error));
}

// Laying out text with fonts for the PDF needs a QGuiApplication; a QCoreApplication would not be
// enough.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestManual)
#include "tst_manual.moc"
