// Text blocks of cuerpoanalisis on the engine under test: read once in key
// order, appended only on an exact (group, number) match, sections by
// Apaisado that the paginator and a PDF agree on, the template-checking
// lines, rich text from a field at a placeholder, the resources stored HTML
// may load; and pictures put at placeholders.
#include "common/tests/support/casoshtml.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/recordset.h"
#include "report/paginador.h"
#include "report/renderizadorpaginas.h"
#include "report/tests/pdfherramientas.h"
#include "report/tests/support/documentofixture.h"
#include "report/tests/support/escucha.h"
#include "statements/tests/support/statementsfixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using reporttest::Documento;
using reporttest::VentanaGrabada;
using statementstest::Mundo;

namespace {

// One row of cuerpoanalisis as insertar() writes it. The member names do not match the columns:
// analisis goes to idanalisis, and html goes to the column called analisis.
struct Bloque
{
    qint64 id;
    // The group a block belongs to. IncluirTextoenInforme takes the number first and the group
    // second, the reverse of the order here.
    qint64 analisis;
    // The number within the group; it may be negative, as in ordenHalvex.
    qint64 epigrafe;
    QString html;
    // Null is read as False, that is, portrait.
    QVariant apaisado; // -1, 0 or Null
    QVariant condiciones;
};

// A document over the test database: blocks and toc both in it.
class DocumentoBd
{
public:
    // Blocks and toc are read through the same connection, and messages go to the Mundo, so tests
    // check m_mundo->mensajes() and not the document. The Mundo must outlive this object.
    DocumentoBd(Mundo &m, common::ProgramId programa = common::ProgramId::Halvex,
                const QString &instalacion = {}, const QString &usuario = {})
        : variables(programa)
        , doc(report::DocumentoInforme::Entradas { m.conexion(), m.conexion(), variables, m.mensajes(),
                                                   programa, instalacion, usuario, false },
              &ventana)
    { }

    // doc is built from variables and a pointer to ventana, so both have to stay declared before
    // it.
    common::MemoryReportVariables variables;
    VentanaGrabada ventana;
    report::DocumentoInforme doc;
};

// The text is escaped, so a "<" or "&" in it stays text and is not read as markup.
QString parrafo(const QString &texto)
{
    return QStringLiteral("<html><body><p>%1</p></body></html>").arg(texto.toHtmlEscaped());
}

// How many pixels of page 1 show the colour, painted at 96 dpi.
int pixelesDeColor(report::EditorTexto &t, const QColor &color)
{
    // Page sizes are in twips, 1440 to the inch; at 96 dpi that makes 15 twips to a pixel.
    const QSizeF twips = t.paginador().tamanoPagina(1);
    QImage pagina(qRound(twips.width() / 15), qRound(twips.height() / 15), QImage::Format_RGB32);
    pagina.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&pagina);
        report::RenderizadorPaginas(t).pintarPagina(painter, 1, QRectF(QPointF(0, 0), QSizeF(pagina.size())));
    }
    int n = 0;
    for (int y = 0; y < pagina.height(); ++y) {
        // Counts exact matches only: a pixel blended with the white page at an edge is not
        // counted.
        for (int x = 0; x < pagina.width(); ++x)
            n += pagina.pixelColor(x, y) == color ? 1 : 0;
    }
    return n;
}

} // namespace

// Each test function, and each data row, gets a new Mundo from init(). The temporary folder is
// shared by all of them, so a picture file left by one row can still be there for the next.
class TestTextosInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void bloquesLeidosUnaVez();
    void sinTablaDeTextos();
    void bloqueSoloConGrupoYNumero_data();
    void bloqueSoloConGrupoYNumero();
    void seccionesPorApaisado();
    void modoComprobacionPlantillas();
    void bloqueVacioPita();
    void cadaBloqueEnParrafosPropios();
    void recursosDeHtml();
    void textoDeCampo();
    void bloquesHostiles();

    void fotografias_data();
    void fotografias();
    void fotografiaDosVeces();
    void fotografiaQueFalla_data();
    void fotografiaQueFalla();

    void ordenHalvex();

private:
    bool insertar(const QList<Bloque> &bloques);

    std::unique_ptr<Mundo> m_mundo;
    QTemporaryDir m_carpeta;
};

// Runs before each test and data row, so blocks inserted by one do not reach another.
void TestTextosInforme::init()
{
    VENNICK_OPEN_TEST_DATABASE(bd);
    m_mundo = std::make_unique<Mundo>();
    // The database handle is moved into the Mundo, which owns it from here on; later access goes
    // through m_mundo->db().
    QVERIFY(m_mundo->preparar(std::move(bd), QStringLiteral("textos.loconb"),
                              { QStringLiteral("cuerpoanalisis"), QStringLiteral("toc") }));
}

// Qt calls this after a failed test as well. Documents local to the test have been destroyed by
// then, so nothing still uses the connection.
void TestTextosInforme::cleanup()
{
    m_mundo.reset();
}

// Stops at the first row that fails and returns false; the rows before it stay in the table.
bool TestTextosInforme::insertar(const QList<Bloque> &bloques)
{
    for (const Bloque &b : bloques) {
        if (!datatest::ejecutar(
                m_mundo->db(),
                QStringLiteral("INSERT INTO cuerpoanalisis (idcuerpoanalisis, idanalisis, epigrafe, "
                               "analisis, apaisado, condiciones) VALUES (?, ?, ?, ?, ?, ?)"),
                { b.id, b.analisis, b.epigrafe, b.html, b.apaisado, b.condiciones }))
            return false;
    }
    return true;
}

// Ordered by group and number whatever the keys; Null Apaisado reads False;
// rows added later are not seen by the document.
void TestTextosInforme::bloquesLeidosUnaVez()
{
    // The keys rise while (group, number) falls: 10 is (4, 2), 11 is (3, 1) and 12 is (3, 0). The
    // expected order 12, 11, 10 can therefore not come from the key.
    QVERIFY(insertar({ { 10, 4, 2, parrafo("c"), QVariant(QMetaType(QMetaType::Int)), QVariant() },
                       { 11, 3, 1, parrafo("b"), -1, QStringLiteral("<p>si</p>") },
                       { 12, 3, 0, parrafo("a"), 0, QVariant() } }));
    DocumentoBd d(*m_mundo);
    QString error;
    QVERIFY2(d.doc.cargarTextos(&error), qPrintable(error));
    const QList<report::BloqueTexto> &t = d.doc.textos();
    QCOMPARE(t.size(), 3);
    QCOMPARE(t.at(0).idcuerpoanalisis, 12);
    QCOMPARE(t.at(1).idcuerpoanalisis, 11);
    QCOMPARE(t.at(2).idcuerpoanalisis, 10);
    QCOMPARE(t.at(1).apaisado, true);
    QCOMPARE(t.at(2).apaisado, false);
    QVERIFY(common::isNullValue(t.at(0).condiciones));
    QCOMPARE(t.at(1).condiciones.toString(), QStringLiteral("<p>si</p>"));
    QVERIFY(t.at(2).analisis.contains(u'c'));

    // Group 1 is new and is inserted after cargarTextos, so asking for it must end in the "not
    // found" message, counted below, instead of a fresh read.
    QVERIFY(insertar({ { 13, 1, 1, parrafo("nuevo"), 0, QVariant() } }));
    d.doc.IncluirTextoenInforme(1, 1);
    QVERIFY(!d.doc.Texto().texto().contains(QStringLiteral("nuevo")));
    QCOMPARE(m_mundo->mensajes().count(), 1);
}

// A read that fails says why and leaves no blocks.
void TestTextosInforme::sinTablaDeTextos()
{
    QVERIFY(insertar({ { 1, 1, 0, parrafo("a"), 0, QVariant() } }));
    DocumentoBd d(*m_mundo);
    // The first read succeeds on purpose: the failed one that follows must also clear the blocks
    // already held, not just report an error.
    QVERIFY(d.doc.cargarTextos());
    QVERIFY(datatest::ejecutar(m_mundo->db(), QStringLiteral("DROP TABLE cuerpoanalisis")));
    QString error;
    QVERIFY(!d.doc.cargarTextos(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(d.doc.textos().isEmpty());
}

void TestTextosInforme::bloqueSoloConGrupoYNumero_data()
{
    QTest::addColumn<qint64>("epigrafe");
    QTest::addColumn<qint64>("analisis");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("aviso");

    // The first place is the group and the second the number, the reverse of the argument order of
    // IncluirTextoenInforme.
    const QString aviso = QStringLiteral(
        "No se ha encontrado el texto de maquetación en el fichero de configuración de Análisis: Punto %1. "
        "Epígrafe: %2");
    // Number 2 exists, but in group 4. A search that stopped at the next block in order would
    // wrongly take "cuatro-dos".
    QTest::newRow("number of a later group") << qint64(2) << qint64(3) << QString() << aviso.arg(3).arg(2);
    // Group 5 sorts after all the stored blocks, so the search reaches the end without a match.
    QTest::newRow("group without blocks") << qint64(0) << qint64(5) << QString() << aviso.arg(5).arg(0);
    QTest::newRow("found") << qint64(1) << qint64(3) << QStringLiteral("tres-uno") << QString();
    QTest::newRow("found in the later group")
        << qint64(2) << qint64(4) << QStringLiteral("cuatro-dos") << QString();
}

void TestTextosInforme::bloqueSoloConGrupoYNumero()
{
    QFETCH(qint64, epigrafe);
    QFETCH(qint64, analisis);
    QFETCH(QString, texto);
    QFETCH(QString, aviso);
    QVERIFY(insertar({ { 1, 3, 0, parrafo("tres-cero"), 0, QVariant() },
                       { 2, 3, 1, parrafo("tres-uno"), 0, QVariant() },
                       { 3, 4, 2, parrafo("cuatro-dos"), 0, QVariant() } }));
    DocumentoBd d(*m_mundo);
    QVERIFY(d.doc.cargarTextos());
    d.doc.IncluirTextoenInforme(epigrafe, analisis);
    // Trimmed because paragraph breaks around the block are not the point here; when nothing is
    // found the text must be empty.
    QCOMPARE(d.doc.Texto().texto().trimmed(), texto);
    if (aviso.isEmpty()) {
        QCOMPARE(m_mundo->mensajes().count(), 0);
    } else {
        QCOMPARE(m_mundo->mensajes().texts(), QStringList { aviso });
        QCOMPARE(m_mundo->mensajes().last().icon, common::MessageIcon::Exclamation);
    }
}

// False, True, True, False: portrait, landscape with both landscape blocks,
// portrait; the PDF from the page renderer has the paginator's pages.
void TestTextosInforme::seccionesPorApaisado()
{
    // The last block has a Null Apaisado, so it also checks that Null closes the landscape section
    // just as 0 would.
    QVERIFY(
        insertar({ { 1, 1, 0, parrafo("vertical uno"), 0, QVariant() },
                   { 2, 1, 1, parrafo("apaisado uno"), -1, QVariant() },
                   { 3, 1, 2, parrafo("apaisado dos"), -1, QVariant() },
                   { 4, 1, 3, parrafo("vertical dos"), QVariant(QMetaType(QMetaType::Int)), QVariant() } }));
    DocumentoBd d(*m_mundo);
    QVERIFY(d.doc.cargarTextos());
    for (int e = 0; e < 4; ++e)
        d.doc.IncluirTextoenInforme(e, 1);
    report::EditorTexto &t = d.doc.Texto();
    const QList<report::SeccionTexto> s = t.secciones();
    // Four blocks give three sections, because the two landscape blocks in a row share one.
    QCOMPARE(s.size(), 3);
    QCOMPARE(s.at(0).orientacion(), 0);
    QCOMPARE(s.at(1).orientacion(), 1);
    QCOMPARE(s.at(2).orientacion(), 0);
    const QString plano = t.texto();
    // Finds the section a piece of text lies in. The ranges include inicio and exclude fin, so a
    // position on a border belongs to the later section; -1 means none holds it.
    const auto seccionDe = [&](const QString &x) {
        const int at = int(plano.indexOf(x));
        for (int i = 0; i < s.size(); ++i) {
            if (at >= s.at(i).inicio && at < s.at(i).fin)
                return i;
        }
        return -1;
    };
    QCOMPARE(seccionDe(QStringLiteral("vertical uno")), 0);
    QCOMPARE(seccionDe(QStringLiteral("apaisado uno")), 1);
    QCOMPARE(seccionDe(QStringLiteral("apaisado dos")), 1);
    QCOMPARE(seccionDe(QStringLiteral("vertical dos")), 2);
    QCOMPARE(m_mundo->mensajes().count(), 0);

    const int paginas = t.paginas();
    // Each section starts on a new page and its text fits on one, so three sections make three
    // pages.
    QCOMPARE(paginas, 3);
    // The checks from here on read the PDF back with external tools; those above do not depend on
    // them.
    REQUIERE_POPPLER();
    const QString pdf = m_carpeta.filePath(QStringLiteral("secciones.pdf"));
    {
        // The PDF is completed when the writer is destroyed, so the block must close before the
        // page sizes are read.
        QPdfWriter escritor(pdf);
        QVERIFY(report::RenderizadorPaginas(t).imprimir(escritor));
    }
    QStringList tamanos;
    for (const QSizeF &pt : testsupport::tamanosPaginasPdf(pdf))
        tamanos << QStringLiteral("%1x%2").arg(qRound(pt.width())).arg(qRound(pt.height()));
    QStringList esperados;
    for (int p = 1; p <= paginas; ++p) {
        const QSizeF twips = t.paginador().tamanoPagina(p);
        // A point is 20 twips, so the paginator's sizes become comparable with those of the PDF.
        esperados << QStringLiteral("%1x%2").arg(qRound(twips.width() / 20)).arg(qRound(twips.height() / 20));
    }
    QCOMPARE(tamanos, esperados);
    // Compares with fixed A4 sizes too; otherwise the paginator and the PDF could agree on a wrong
    // size and still pass.
    QCOMPARE(esperados, (QStringList { "595x842", "842x595", "595x842" }));
}

void TestTextosInforme::modoComprobacionPlantillas()
{
    QVERIFY(insertar({ { 1, 7, 2, parrafo("cuerpo"), 0, QStringLiteral("<p>si hay ventas</p>") },
                       { 2, 7, 3, parrafo("otro"), 0, QVariant() } }));
    DocumentoBd d(*m_mundo);
    QVERIFY(d.doc.cargarTextos());
    // In this mode each included block is preceded by a line with its group and number and then by
    // its conditions, if it has them.
    d.doc.GenerarTodosLosAnalisis = true;
    d.doc.IncluirTextoenInforme(2, 7);
    d.doc.IncluirTextoenInforme(3, 7);
    const QString plano = d.doc.Texto().texto();
    QVERIFY2(plano.contains(QStringLiteral(" IDanalisis:7 - Epigrafe: 2\n")), qPrintable(plano));
    // The positions prove the order: heading line, conditions, body. The second block has Null
    // conditions, so its body is only checked against its heading.
    QVERIFY(plano.indexOf(QStringLiteral("si hay ventas")) > plano.indexOf(QStringLiteral("Epigrafe: 2")));
    QVERIFY(plano.indexOf(QStringLiteral("cuerpo")) > plano.indexOf(QStringLiteral("si hay ventas")));
    QVERIFY(plano.contains(QStringLiteral(" IDanalisis:7 - Epigrafe: 3\n")));
    QVERIFY(plano.indexOf(QStringLiteral("otro")) > plano.indexOf(QStringLiteral("Epigrafe: 3")));
}

// A block starts a paragraph of its own with its own look, whatever the
// paragraph before it (a centred caption, a heading).
void TestTextosInforme::cadaBloqueEnParrafosPropios()
{
    // The first block ends in a centred paragraph and the second starts with a heading, the two
    // cases where the look of one paragraph could carry over to the next.
    QVERIFY(insertar(
        { { 1, 1, 0, QStringLiteral("<p>fin</p><p align=\"center\">pie</p>"), 0, QVariant() },
          { 2, 1, 1, QStringLiteral("<h3>Título</h3><p align=\"justify\">cuerpo</p>"), 0, QVariant() },
          { 3, 1, 2, QStringLiteral("<p align=\"justify\">otro</p>"), 0, QVariant() } }));
    DocumentoBd d(*m_mundo);
    QVERIFY(d.doc.cargarTextos());
    for (int e = 0; e < 3; ++e)
        d.doc.IncluirTextoenInforme(e, 1);
    QTextDocument copia;
    // The HTML is read back into a separate document, so the test covers what the editor writes
    // out and not only what it holds in memory.
    copia.setHtml(d.doc.Texto().html());
    QStringList parrafos;
    QList<Qt::Alignment> alineaciones;
    for (QTextBlock b = copia.begin(); b.isValid(); b = b.next()) {
        // Empty paragraphs are skipped, so the indexes below refer to the paragraphs with text.
        if (b.text().isEmpty())
            continue;
        parrafos << b.text();
        alineaciones << (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    }
    QCOMPARE(parrafos, (QStringList { "fin", "pie", "Título", "cuerpo", "otro" }));
    QCOMPARE(alineaciones.at(1), Qt::AlignHCenter);
    // "Título" follows the centred "pie" and must not inherit its alignment.
    QCOMPARE(alineaciones.at(2), Qt::AlignLeft);
    QCOMPARE(alineaciones.at(3), Qt::AlignJustify);
    QCOMPARE(alineaciones.at(4), Qt::AlignJustify);
    QCOMPARE(m_mundo->mensajes().count(), 0);
}

void TestTextosInforme::bloqueVacioPita()
{
    // The block exists but its HTML is empty. That is a different case from a block not found: a
    // beep, no message and no text.
    QVERIFY(insertar({ { 1, 2, 0, QString(), 0, QVariant() } }));
    DocumentoBd d(*m_mundo);
    QVERIFY(d.doc.cargarTextos());
    d.doc.IncluirTextoenInforme(0, 2);
    QCOMPARE(d.ventana.pitidos, 1);
    QCOMPARE(d.doc.Texto().longitud(), 0);
    QCOMPARE(m_mundo->mensajes().count(), 0);
}

// A picture below the installation's datoslocales shows; one named by an
// absolute path elsewhere or by http loads nothing and opens no connection.
void TestTextosInforme::recursosDeHtml()
{
    testsupport::ScratchFolders carpetas(QStringLiteral("recursos"));
    QDir().mkpath(carpetas.installDir() + QStringLiteral("/datoslocales/mask"));
    const QString propia = carpetas.installDir() + QStringLiteral("/datoslocales/mask/logo.png");
    QImage imagen(8, 8, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    QVERIFY(imagen.save(propia));
    // The same blue picture is saved outside datoslocales, so if it were loaded it would show up
    // in the pixel count.
    const QString ajena = carpetas.root() + QStringLiteral("/ajena.png");
    QVERIFY(imagen.save(ajena));

    // A local listener takes the place of a web server; a connection attempt by the document would
    // reach it.
    reporttest::Escucha servidor;
    QVERIFY(servidor.puerto() > 0);
    const QString http = QStringLiteral("http://127.0.0.1:%1/x.png").arg(servidor.puerto());
    const auto img = [](const QString &src) {
        return QStringLiteral("<html><body><p>a<img src=\"%1\">b</p></body></html>").arg(src);
    };
    QVERIFY(
        insertar({ { 1, 1, 0, img(QStringLiteral("/etc/hostname")), 0, QVariant() },
                   { 2, 1, 1, img(http), 0, QVariant() },
                   { 3, 1, 2, img(ajena), 0, QVariant() },
                   { 4, 1, 3, img(propia), 0, QVariant() },
                   { 5, 1, 4,
                     QStringLiteral("<html><head><style>@import url(%1/s.css);</style></head><body><p>c</p>"
                                    "</body></html>")
                         .arg(http),
                     0, QVariant() } }));
    DocumentoBd d(*m_mundo, common::ProgramId::Halvex, carpetas.installDir(), carpetas.dataRoot());
    QVERIFY(d.doc.cargarTextos());
    for (int e = 0; e < 3; ++e)
        d.doc.IncluirTextoenInforme(e, 1);
    // Checked before the permitted picture goes in, since all of them are blue and could not be
    // told apart afterwards.
    QCOMPARE(pixelesDeColor(d.doc.Texto(), Qt::blue), 0);
    d.doc.IncluirTextoenInforme(3, 1);
    // 8 x 8 = 64: the picture is painted at its own size, one pixel for each of its pixels at 96
    // dpi, without blended edges.
    QCOMPARE(pixelesDeColor(d.doc.Texto(), Qt::blue), 64);
    d.doc.IncluirTextoenInforme(4, 1);
    // Gives a request that was only queued the chance to go out before the listener is asked.
    QCoreApplication::processEvents();
    // Asked after all five blocks, so it covers the picture address of the second as well as the
    // style sheet import of the last.
    QVERIFY(!servidor.llamada(300));
}

// The field's rich text at the placeholder; nothing when it is absent.
void TestTextosInforme::textoDeCampo()
{
    QVERIFY(insertar({ { 1, 9, 0, QStringLiteral("<p>del <b>proyecto</b></p>"), 0, QVariant() } }));
    data::Recordset campo;
    // The column is renamed to descripcion, so the call must find the field by the name it is
    // given.
    QVERIFY(campo.open(
        m_mundo->conexion().ConexionPersistente(),
        QStringLiteral("SELECT analisis AS descripcion FROM cuerpoanalisis WHERE idcuerpoanalisis = ?"),
        { 1 }));
    DocumentoBd d(*m_mundo);
    report::EditorTexto &t = d.doc.Texto();
    t.insertarTextoPlano(QStringLiteral("Descripción: @descripcionproyecto@. Fin"));
    // Puts the caret after the placeholder; the call has to search the whole text, not just what
    // follows the caret.
    t.setSelectionStart(t.longitud());
    d.doc.IncluirTextoFromRecordset(QStringLiteral("@descripcionproyecto@"), campo,
                                    QStringLiteral("descripcion"));
    // The beginning and the end are checked separately, which leaves room for a paragraph break
    // after the inserted rich text.
    QVERIFY2(t.texto().startsWith(QStringLiteral("Descripción: del proyecto")), qPrintable(t.texto()));
    QVERIFY(t.texto().endsWith(QStringLiteral(". Fin")));
    const QString antes = t.texto();
    d.doc.IncluirTextoFromRecordset(QStringLiteral("@descripcionproducto@"), campo,
                                    QStringLiteral("descripcion"));
    QCOMPARE(t.texto(), antes);
}

// ---- pictures -----------------------------------------------------------------------------

// Stored blocks the reader cannot take safely are left out whole, each with
// a message that says why; the others go in.
void TestTextosInforme::bloquesHostiles()
{
    // The cases come from a shared list, each with its HTML, whether it is accepted and, if
    // refused, the reason to expect.
    const QList<common::pruebas::CasoHtml> casos = common::pruebas::casosHtml();
    QList<Bloque> bloques;
    // The index of the case serves as the block's number in group 7, so the number in a message
    // leads back to the case.
    for (qsizetype i = 0; i < casos.size(); ++i)
        bloques.append({ 100 + i, 7, i, casos.at(i).html, 0, QVariant() });
    QVERIFY(insertar(bloques));
    DocumentoBd d(*m_mundo);
    QString error;
    QVERIFY2(d.doc.cargarTextos(&error), qPrintable(error));
    for (qsizetype i = 0; i < casos.size(); ++i) {
        const common::pruebas::CasoHtml &caso = casos.at(i);
        // Cleared for each case, so that the counts below belong to this block alone.
        m_mundo->mensajes().clear();
        const QString antes = d.doc.Texto().texto();
        d.doc.IncluirTextoenInforme(i, 7);
        if (caso.admitido) {
            QVERIFY2(m_mundo->mensajes().records().isEmpty(), caso.nombre);
            continue;
        }
        // A refused block must not leave part of its content behind: the text equals what was
        // there before the call.
        QCOMPARE(d.doc.Texto().texto(), antes);
        QVERIFY2(m_mundo->mensajes().records().size() == 1, caso.nombre);
        const QString texto = m_mundo->mensajes().records().first().text;
        QVERIFY2(texto.startsWith(
                     QStringLiteral("El texto de maquetación del punto 7, epígrafe %1 no se incluye en "
                                    "el informe: ")
                         .arg(i)),
                 qPrintable(texto));
        // The reason must be the one for this case; a block refused on other grounds would fail
        // here.
        QVERIFY2(texto.contains(caso.motivo), qPrintable(texto));
    }
}

void TestTextosInforme::fotografias_data()
{
    QTest::addColumn<QString>("posicion");
    QTest::addColumn<QString>("fichero"); // "@": a good picture
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("imagenes");

    // A picture takes one character in the plain text, U+FFFC, the object replacement character
    // used by QTextDocument.
    QTest::newRow("picture at the placeholder")
        << QStringLiteral("@g@") << QStringLiteral("@") << QStringLiteral("a\uFFFCb") << 1;
    // No such file exists, yet no message is expected: a name with ".nada" means there is no
    // picture to show, and only the placeholder goes.
    QTest::newRow(".nada deletes without a picture")
        << QStringLiteral("@g@") << QStringLiteral("grafico.nada.png") << QStringLiteral("ab") << 0;
    QTest::newRow("empty file name deletes")
        << QStringLiteral("@g@") << QString() << QStringLiteral("ab") << 0;
    // The picture file is good here, so the unchanged text comes from the empty placeholder alone.
    QTest::newRow("empty placeholder does nothing")
        << QString() << QStringLiteral("@") << QStringLiteral("a@g@b") << 0;
    QTest::newRow("missing placeholder does nothing")
        << QStringLiteral("@otro@") << QStringLiteral("@") << QStringLiteral("a@g@b") << 0;
}

void TestTextosInforme::fotografias()
{
    QFETCH(QString, posicion);
    QFETCH(QString, fichero);
    QFETCH(QString, despues);
    QFETCH(int, imagenes);
    // "@" in the data stands for a real file, which can only be made now because its path lies in
    // the temporary folder.
    if (fichero == QLatin1String("@")) {
        fichero = m_carpeta.filePath(QStringLiteral("grafico.png"));
        QImage imagen(20, 10, QImage::Format_RGB32);
        imagen.fill(Qt::red);
        QVERIFY(imagen.save(fichero));
    }
    Documento d;
    d.escribir(QStringLiteral("a@g@b"));
    d.doc->InsertarFotografia(posicion, fichero, 100, 100);
    QCOMPARE(d.plano(), despues);
    QCOMPARE(d.texto().numeroImagenes(), imagenes);
    QCOMPARE(d.mensajes.count(), 0);
}

// Deleted everywhere, one picture at the last place.
void TestTextosInforme::fotografiaDosVeces()
{
    const QString fichero = m_carpeta.filePath(QStringLiteral("dos.png"));
    QImage imagen(20, 10, QImage::Format_RGB32);
    imagen.fill(Qt::green);
    QVERIFY(imagen.save(fichero));
    Documento d;
    d.escribir(QStringLiteral("uno @g@ dos @g@ tres"));
    d.doc->InsertarFotografia(QStringLiteral("@g@"), fichero, 50, 50);
    // The double space after "uno" is where the first placeholder was deleted.
    QCOMPARE(d.plano(), QStringLiteral("uno  dos \uFFFC tres"));
    QCOMPARE(d.texto().numeroImagenes(), 1);
}

void TestTextosInforme::fotografiaQueFalla_data()
{
    QTest::addColumn<int>("programa");
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("missing file") << int(common::ProgramId::Halvex) << false
                                  << QStringLiteral("No se encuentra la imagen");
    QTest::newRow("not a picture") << int(common::ProgramId::Quintara) << true
                                   << QStringLiteral("Imagen no válida");
    // This program reports nothing when a picture cannot be read; the empty description tells the
    // test to expect silence.
    QTest::newRow("merovane: silent") << int(common::ProgramId::Merovane) << false << QString();
}

// The placeholder goes; the message at once, with no icon.
void TestTextosInforme::fotografiaQueFalla()
{
    QFETCH(int, programa);
    QFETCH(bool, existe);
    QFETCH(QString, descripcion);
    const QString fichero = m_carpeta.filePath(QStringLiteral("roto.png"));
    // The rows share this path, and the row that writes a bad file runs before the last one.
    // Without the removal the last row would find that file instead of none.
    QFile::remove(fichero);
    if (existe) {
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen");
    }
    Documento d { common::ProgramId(programa) };
    d.escribir(QStringLiteral("a@g@b"));
    d.doc->InsertarFotografia(QStringLiteral("@g@"), fichero, 100, 100);
    // Holds in all three rows: the placeholder goes even though no picture takes its place.
    QCOMPARE(d.plano(), QStringLiteral("ab"));
    QCOMPARE(d.texto().numeroImagenes(), 0);
    if (descripcion.isEmpty()) {
        QCOMPARE(d.mensajes.count(), 0);
        return;
    }
    QCOMPARE(d.mensajes.texts(),
             QStringList { QStringLiteral("Error en InsertarFotografia: ") + descripcion
                           + QStringLiteral(". Archivo: ") + fichero });
    QCOMPARE(d.mensajes.last().icon, common::MessageIcon::None);
}

// ---- a whole report ----------------------------------------------------------------------

namespace {

QString goldenPath(const QString &nombre)
{
    // Without VENNICK_SOURCE_DIR the path starts at the root folder, and opening the golden file
    // then fails with that path in the message.
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/report/tests/golden/") + nombre;
}

// The merged document as text: its sections, then its plain text.
QString registro(report::EditorTexto &t)
{
    QStringList lineas { QStringLiteral("== secciones") };
    int n = 0;
    // Section bounds are positions in the document, where a picture is one character. They do not
    // match offsets in the text printed below, where it becomes "[imagen]".
    for (const report::SeccionTexto &s : t.secciones()) {
        lineas << QStringLiteral("%1: %2x%3 orientacion %4 [%5, %6)")
                      .arg(++n)
                      .arg(s.ancho)
                      .arg(s.alto)
                      .arg(s.orientacion())
                      .arg(s.inicio)
                      .arg(s.fin);
    }
    lineas << QStringLiteral("== texto");
    QString plano = t.texto();
    plano.replace(QChar(0xFFFC), QStringLiteral("[imagen]"));
    lineas << plano;
    return lineas.join(u'\n') + u'\n';
}

} // namespace

// The halvex owner's order on a small report: blocks, the company name, the
// multi-period fill, the merge with page breaks, the zero rows, the
// pictures and the finish; the result is kept in a golden file.
void TestTextosInforme::ordenHalvex()
{
    // Exercises the table passes together: titles for two periods, two rows marked for the zero
    // check, a "#sipositivoPYG15#" row and an unmarked result row with an ABS token.
    const QString tablaPeriodos = QStringLiteral(
        "<table border=\"1\"><tr><td>Concepto</td><td>#n+1#</td><td>#n#</td></tr>"
        "<tr><td>Ventas</td><td>#c1@2#@VENTAS@#n+1#</td><td>#c2#@VENTAS@#n#</td></tr>"
        "<tr><td>Gastos</td><td>#c1@2#@GASTOS@#n+1#</td><td>#c2#@GASTOS@#n#</td></tr>"
        "<tr><td>#sipositivoPYG15#Pérdidas</td><td>@PYG15@</td><td></td></tr>"
        "<tr><td>Resultado</td><td>@RESULTADO@#n+1#</td><td>@RESULTADO@#n#ABS</td></tr></table>");
    // Number -2 is the cover and -1 the closing text, both in group 0. Only the table block is
    // landscape, so it has to get a section of its own.
    QVERIFY(insertar(
        { { 1, 0, -2,
            QStringLiteral("<p>@portada@</p><p>@NOMBRE_EMPRESA@</p><p>Periodo @periodo@</p>"
                           "<p>@saltodepagina@</p>"),
            0, QVariant() },
          { 2, 0, 0,
            QStringLiteral(
                "<p>La empresa @nombre_empresa@ vendió @VENTAS@ con un resultado de #abs#@RESULTADO@ "
                "(@RESULTADO@).</p>"),
            0, QVariant() },
          { 3, 1, 1, QStringLiteral("<p>Evolución</p>") + tablaPeriodos, -1, QVariant() },
          { 4, 1, 2, QStringLiteral("<p>@grafico@</p><p>Actividad: @actividad@.</p>"), 0, QVariant() },
          { 5, 0, -1, QStringLiteral("<p>@saltodepagina@Fin del informe.</p>"), 0, QVariant() } }));

    const QString portada = m_carpeta.filePath(QStringLiteral("portada.png"));
    const QString grafico = m_carpeta.filePath(QStringLiteral("grafico_dc.png"));
    QImage imagen(40, 20, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    QVERIFY(imagen.save(portada) && imagen.save(grafico));

    DocumentoBd d(*m_mundo);
    for (int k = 0; k < 6; ++k) {
        // Values differ by slot so that mixed-up periods show in the golden text: slot 0 holds
        // 120.000,50 and slot 1 holds 119.000,50.
        d.variables.addRow(k, QStringLiteral("@VENTAS@"), QStringLiteral("M")).valor
            = common::Currency(120000.5 - k * 1000);
        // Deliberately given no amount: its marked table row is the one for the zero-row pass to
        // work on.
        d.variables.addRow(k, QStringLiteral("@GASTOS@"), QStringLiteral("M"));
        d.variables.addRow(k, QStringLiteral("@RESULTADO@"), QStringLiteral("M")).valor
            = common::Currency(-1500.25 + k);
        d.variables.addRow(k, QStringLiteral("@PYG15@"), QStringLiteral("M")).valor = common::Currency(-3);
        d.variables.addRow(k, QStringLiteral("@actividad@"), QStringLiteral("T")).valortexto
            = QStringLiteral("Fabricación de muebles");
    }
    d.doc.TituloPeriodo = QStringLiteral("2025");
    QVERIFY(d.doc.cargarTextos());
    // The order of the calls is the order of the report. It differs from the stored order, where
    // (0, -1) comes before (0, 0), while here the closing text goes last.
    for (const auto &[epigrafe, analisis] : { std::pair { -2, 0 }, { 0, 0 }, { 1, 1 }, { 2, 1 }, { -1, 0 } })
        d.doc.IncluirTextoenInforme(epigrafe, analisis);
    // The blocks hold this name in upper and in lower case, and the one call has to serve both.
    d.doc.reemplazar(d.doc.Texto(), QStringLiteral("@nombre_empresa@"),
                     QStringLiteral("Talleres Ébano, S.L."));
    d.doc.IncluirGraficosEvolucion = true;
    data::Recordset sinLista;
    // Goes before the merge because "@VENTAS@" is the beginning of "@VENTAS@#n+1#"; replacing bare
    // names first would break up the period tokens.
    d.doc.CombinarVariasTablas(sinLista, true);
    d.doc.Combinar_Click(true);
    // Looks at the text of the cells, so the amounts must already be written in them.
    d.doc.QuitarCerosEnTablasDinamicas();
    d.doc.InsertarFotografia(QStringLiteral("@portada@"), portada, 50, 50);
    d.doc.InsertarFotografia(QStringLiteral("@grafico@"), grafico, 100, 100);
    d.doc.Combinar_Finalizado(true);
    QCOMPARE(m_mundo->mensajes().texts(), QStringList());
    QVERIFY(!d.ventana.panel);

    // VENNICK_REPORT_PAGES=<folder> keeps the pages as pictures, to be looked at.
    if (const QString carpeta = qEnvironmentVariable("VENNICK_REPORT_PAGES"); !carpeta.isEmpty()) {
        report::EditorTexto &t = d.doc.Texto();
        for (int p = 1; p <= t.paginas(); ++p) {
            const QSizeF twips = t.paginador().tamanoPagina(p);
            QImage pagina(qRound(twips.width() / 15), qRound(twips.height() / 15), QImage::Format_RGB32);
            pagina.fill(Qt::white);
            QPainter painter(&pagina);
            report::RenderizadorPaginas(t).pintarPagina(painter, p,
                                                        QRectF(QPointF(0, 0), QSizeF(pagina.size())));
            // Ended before saving, so that all painting has reached the image.
            painter.end();
            // save() does not create folders, so the one named in the variable must already exist.
            pagina.save(QStringLiteral("%1/pagina%2.png").arg(carpeta).arg(p));
        }
    }
    const QString actual = registro(d.doc.Texto());
    const QString ruta = goldenPath(QStringLiteral("informe_halvex.txt"));
    // With the value 1 the golden file is rewritten and the test returns without comparing. Such a
    // run passes whatever the text says, so the changed file has to be read before it is kept.
    if (qEnvironmentVariableIntValue("VENNICK_UPDATE_GOLDEN") == 1) {
        QFile out(ruta);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(ruta);
    // An absent golden file fails the test and shows the path; it is not created on its own.
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(ruta));
    QCOMPARE(actual, QString::fromUtf8(in.readAll()));
}

// Painting pages, saving images and laying out text need a QGuiApplication, not just a
// QCoreApplication.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestTextosInforme)

#include "tst_textosinforme.moc"
