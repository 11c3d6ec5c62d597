// Seeded damage of shipped report blocks, read as a block goes into the
// report: the HTML loaded in an editor of its own and put into the report as
// paragraphs. The HTML reader refuses nothing, so each input must answer in
// time and give a consistent document: pictures only of its own, the same
// paragraphs when its HTML is read again, the block's text in the report and pages
// that lay out.
#include "common/tests/support/mutaciones.h"
#include "common/tests/support/testenvironment.h"
#include "report/documentotexto.h"
#include "report/editortexto.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// A file that can't be opened reads as empty, which the caller's check on the seed turns into a
// failure.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where the document holds a picture that is not one of its own resources;
// empty when none.
QString imagenAjena(const QTextDocument &documento)
{
    // Walks the blocks and their fragments, table cells included. A picture counts as the
    // document's own when its name starts with "imagen:" and a resource is stored under its URL;
    // lacking either, its name is returned for the failure message.
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString nombre = f.toImageFormat().name();
            if (!nombre.startsWith(QStringLiteral("imagen:"))
                || !documento.resource(QTextDocument::ImageResource, report::urlImagen(nombre)).isValid())
                return nombre;
        }
    }
    return {};
}

// The paragraphs that hold text: Qt's own HTML may add an empty one after a
// table.
QStringList parrafos(const report::EditorTexto &editor)
{
    return editor.texto().split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestBloquesMutaciones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lecturaDeBloquesDanados_data();
    void lecturaDeBloquesDanados();
};

void TestBloquesMutaciones::lecturaDeBloquesDanados_data()
{
    // Each row gives a starting block and the seed of the mutator.
    QTest::addColumn<QString>("fuente"); // below the sources; empty: the block with a picture
    QTest::addColumn<uint>("azar");
    QTest::newRow("con tabla") << QStringLiteral("installdata/content/halvex/informe/bloques/g1_001.html")
                               << 20261216u;
    QTest::newRow("un párrafo") << QStringLiteral("installdata/content/halvex/informe/bloques/g0_007.html")
                                << 7u;
    QTest::newRow("con imagen") << QString() << 96u;
}

// Each round sends one HTML through three editors: bloque loads it, informe takes its fragment
// after a line of text, and releido loads the HTML that bloque writes back. The checks then
// compare the three.
void TestBloquesMutaciones::lecturaDeBloquesDanados()
{
    QFETCH(QString, fuente);
    QFETCH(uint, azar);
    QTemporaryDir carpeta(testsupport::scratchBase() + QStringLiteral("/bloques-XXXXXX"));
    QVERIFY(carpeta.isValid());
    const QString instalacion = carpeta.filePath(QStringLiteral("instalacion"));
    const QString usuario = carpeta.filePath(QStringLiteral("usuario"));
    QVERIFY(QDir().mkpath(instalacion + QStringLiteral("/datoslocales")));
    QVERIFY(QDir().mkpath(usuario + QStringLiteral("/preview")));
    // The same picture is saved twice: inside the user's preview folder, where the block refers to
    // it, and beside both resource folders, where no document should take it from.
    QImage punto(4, 3, QImage::Format_RGB32);
    punto.fill(Qt::red);
    QVERIFY(punto.save(usuario + QStringLiteral("/preview/grafico.png")));
    QVERIFY(punto.save(carpeta.filePath(QStringLiteral("fuera.png"))));
    // The block with a picture is built here because its path depends on the temporary folder; it
    // also brings accents, a list and @ marks.
    const QByteArray semilla = fuente.isEmpty()
        ? QByteArrayLiteral("<p align=\"center\">Evolución <b>de la tesorería</b>: <img src=\"")
            + usuario.toUtf8()
            + QByteArrayLiteral("/preview/grafico.png\" width=\"40\" height=\"30\" /></p>\n"
                                "<ul><li>Año @ano_n+1@</li><li>Año @ano_n+2@</li></ul>\n")
        : leer(qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + fuente);
    QVERIFY(!semilla.isEmpty());

    report::EditorTexto bloque;
    report::EditorTexto informe;
    report::EditorTexto releido;
    // All three get the same folders, so that a picture path means the same when the HTML is read
    // again.
    for (report::EditorTexto *e : { &bloque, &informe, &releido })
        e->setCarpetasRecursos(instalacion, usuario);
    const QByteArray fuera = carpeta.filePath(QStringLiteral("fuera.png")).toUtf8();
    // The pieces offered to the mutator are tags without their partner, open comments, cut
    // entities and attributes, and references to the picture outside the folders or to a network
    // address.
    testsupport::Mutador mutador(azar,
                                 { "<p>",
                                   "</p>",
                                   "<table>",
                                   "</table>",
                                   "<tr>",
                                   "<td>",
                                   "</td>",
                                   "<b>",
                                   "<!--",
                                   "-->",
                                   "&#",
                                   "&nbsp",
                                   "@",
                                   "<img src=\"" + fuera + "\">",
                                   "<img src=\"http://127.0.0.1:9/a.png\">",
                                   "<img src=\"",
                                   "<style>",
                                   "</style>",
                                   "<link rel=\"stylesheet\" href=\"" + fuera + "\">",
                                   "style=\"" });
    // Round 0 reads the block undamaged, so a failure there is not due to the mutations; the other
    // 299 start again from the same seed text and don't pile up.
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        QString hecho;
        // Damage may cut a UTF-8 sequence in two; fromUtf8 replaces the invalid bytes, so the
        // editor still gets a valid string.
        const QString html = QString::fromUtf8(vuelta == 0 ? semilla : mutador.mutar(semilla, &hecho));
        const QString caso = QStringLiteral("vuelta %1 (%2): ").arg(vuelta).arg(hecho);
        QElapsedTimer reloj;
        reloj.start();
        bloque.cargarHtml(html);
        informe.limpiar();
        informe.insertarTextoPlano(QStringLiteral("Portada"));
        // The caret goes to the end so that the block enters after "Portada", as the last check
        // expects.
        informe.setSelectionStart(informe.longitud());
        informe.insertarFragmentoComoParrafos(bloque.fragmento());
        // Asking for the page count makes Qt finish the layout, which brings that work under the
        // clock too.
        const int paginas = informe.documento()->pageCount();
        releido.cargarHtml(bloque.html());
        // Taken before the checks, so their own cost doesn't count against the limit.
        const qint64 ms = reloj.elapsed();
        QVERIFY2(ms < testsupport::LimiteMsPorEntrada, qPrintable(caso + QString::number(ms) + " ms"));
        QVERIFY2(paginas >= 1, qPrintable(caso));
        for (const report::EditorTexto *e : { &bloque, &informe }) {
            const QString ajena = imagenAjena(*e->documento());
            QVERIFY2(ajena.isEmpty(), qPrintable(caso + ajena));
        }
        // Compares text without empty paragraphs, not formatting; the message is cut to 200
        // characters.
        QVERIFY2(parrafos(releido) == parrafos(bloque), qPrintable(caso + bloque.texto().left(200)));
        // "Portada" must stay a paragraph of its own even when the damaged block has no text, a
        // case in which the second condition holds by itself.
        QVERIFY2(informe.texto().startsWith(QStringLiteral("Portada\n"))
                     && informe.texto().contains(bloque.texto().trimmed()),
                 qPrintable(caso + informe.texto().left(200)));
    }
}

// Fonts, images and text layout need a QGuiApplication; there are no widgets here.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestBloquesMutaciones)
#include "tst_bloquesmutaciones.moc"
