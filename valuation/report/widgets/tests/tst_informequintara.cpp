// quintara's valuation report from the workspace's acceptance to the
// finished document, offscreen: the fixture company's six-year model valued
// by the real forecast window, the real rules, the real report window over
// the blocks and contents rows the creation run loads, the header, covers and
// pictures of the built installation; the program database on the engine
// under test. The document: blocks in the rules' order, the seventeen chart
// placeholders filled from the sixteen chart pictures, the formula and title
// pictures, contents with page numbers, the period title, no placeholder
// left; a run with a data-check code listed: Continuar against the direct
// path, and its two ways out; names typed by the user stand as typed; and
// the template book, written as a PDF.
#include "common/messagerecorder.h"
#include "data/recordset.h"
#include "data/widgets/erroresfrm.h"
#include "charts/tests/support/textoslegibles.h"
#include "common/tests/support/widgetsmain.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/tests/support/formatosinforme.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "valuation/report/widgets/tests/informefixture.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>

using recorridotest::Clave;

namespace {

const QString kSinContenido
    = QStringLiteral("quintara's report content is not in the built installation yet");

// The title the road gives the model's period (a whole year, 5).
QString tituloPeriodo(const valoraciontest::Modelo &m)
{
    return QStringLiteral("Año ") + QString::number(m.fechaFinal.year());
}

QImage comparable(const QImage &imagen)
{
    return imagen.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestInformeQuintara : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void informeCompleto();
    void continuarComoElCaminoDirecto_data();
    void continuarComoElCaminoDirecto();
    void salidasDeLaLista_data();
    void salidasDeLaLista();
    void nombresComoTexto_data();
    void nombresComoTexto();
    void libroDePlantillas();

private:
    bool abrir(const QString &nombre = QStringLiteral("Conservas del Cantábrico, S.L."));
    report::Corvane_AnalisisFRM *ventanaInforme();
    QString textoDocumento();
    QMap<Clave, QString> bloques();
    // The keys the rules choose for the run just made, in their order.
    QList<Clave> clavesDeLasReglas(int objetivo);
    // The installed file each picture of the document was read from, in
    // document order ("?" for a picture of no file of the road's table).
    QStringList imagenesDelDocumento();

    informetest::Quintara m_mundo;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
};

void TestInformeQuintara::initTestCase()
{
    INFORME_PREPARAR_BASE(m_mundo);
}

void TestInformeQuintara::cleanupTestCase()
{
    m_mundo.soltarBase();
}

void TestInformeQuintara::init()
{
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

void TestInformeQuintara::cleanup()
{
    m_mundo.cerrar();
    m_mensajes.reset();
}

bool TestInformeQuintara::abrir(const QString &nombre)
{
    QString why;
    if (!m_mundo.abrir(&why, nombre)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    m_mensajes->clear();
    return true;
}

report::Corvane_AnalisisFRM *TestInformeQuintara::ventanaInforme()
{
    return recorridotest::ventanaInforme(m_mundo.ventana());
}

QString TestInformeQuintara::textoDocumento()
{
    return recorridotest::textoDocumento(m_mundo.ventana());
}

QMap<Clave, QString> TestInformeQuintara::bloques()
{
    return recorridotest::bloques(m_mundo.db());
}

QList<Clave> TestInformeQuintara::clavesDeLasReglas(int objetivo)
{
    // The same rules on the same run's values, into a recording list; the
    // findings go to a sink of their own.
    common::MemoryFindings aparte;
    informevaloracion::Corvane2008 reglas({ nullptr, &aparte, [] {
                                           } });
    recorridotest::BloquesGrabados grabados;
    std::unique_ptr<common::ReportVariableTable> variables = m_mundo.store().open(0);
    workspace::ValoresTextoInforme valores;
    valores.Objetivo = QString::number(objetivo);
    valores.variables = variables.get();
    valores.Analisisdata = &m_mundo.ventana().Analisisdata();
    valores.bloques = &grabados;
    valores.MetodoPonderacion = informetest::Quintara::datos().metodo;
    valores.trimestre = 5;
    valores.TipoActividad = 0;
    reglas.RedactarInforme(valores);
    return grabados.claves;
}

QStringList TestInformeQuintara::imagenesDelDocumento()
{
    const common::OMiPrograma &programa = m_mundo.contexto().programa();
    QList<QPair<QString, QImage>> ficheros;
    for (const auto &[marca, fichero] :
         informevaloracion::CaminoQuintara::graficosValoracion(programa.LocalPath, programa.LocalPath_UAC)) {
        const QImage imagen(fichero);
        if (!imagen.isNull())
            ficheros << qMakePair(QFileInfo(fichero).fileName(), comparable(imagen));
    }
    QStringList vistas;
    QTextDocument *documento = ventanaInforme()->Texto().documento();
    for (QTextBlock b = documento->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QImage imagen
                = comparable(documento->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                                 .value<QImage>());
            QString nombre = QStringLiteral("?");
            for (const auto &[fichero, contenido] : ficheros) {
                if (contenido == imagen) {
                    nombre = fichero;
                    break;
                }
            }
            vistas << nombre;
        }
    }
    return vistas;
}

void TestInformeQuintara::informeCompleto()
{
    // Every chart the road draws reads: no text on another, none past the edge.
    testsupport::TextosLegibles legibles(QStringLiteral("quintara"));
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar();
    QVERIFY(legibles.imagenes() > 0);
    QVERIFY2(legibles.fallos().isEmpty(), qPrintable(legibles.informe()));
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error en")), qPrintable(t));
    // A run with the valuing company given lists nothing: the document is finished.
    QStringList codigos;
    for (const int c : m_mundo.hallazgos().codigos)
        codigos << QString::number(c);
    QVERIFY2(codigos.isEmpty(), qPrintable(codigos.join(u',')));
    QVERIFY(!w.generando());
    QVERIFY(!data::ErroresFRM::hayInstancia());
    report::Corvane_AnalisisFRM *v = ventanaInforme();
    QVERIFY(v);
    QVERIFY(!v->panelVisible());
    // The real valuation: its sixteen chart pictures in the preview folder.
    const common::OMiPrograma &programa = m_mundo.contexto().programa();
    const auto tabla
        = informevaloracion::CaminoQuintara::graficosValoracion(programa.LocalPath, programa.LocalPath_UAC);
    const QString vista = QDir::cleanPath(m_mundo.carpetaVista()) + u'/';
    QSet<QString> graficos;
    for (const auto &[marca, fichero] : tabla) {
        if (QDir::cleanPath(fichero).startsWith(vista)) {
            QVERIFY2(QFileInfo(fichero).size() > 0, qPrintable(fichero));
            graficos << QFileInfo(fichero).fileName();
        }
    }
    QCOMPARE(graficos.size(), 16);

    const QMap<Clave, QString> textos = bloques();
    if (textos.isEmpty())
        QSKIP(qPrintable(kSinContenido));
    // Every block the rules chose is in the content: nothing to tell.
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    const QList<Clave> claves = clavesDeLasReglas(0);
    QCOMPARE(claves.mid(0, 2), (QList<Clave> { Clave(0, 0), Clave(0, 4) }));
    const QString orden = recorridotest::fueraDeOrden(textoDocumento(), textos, claves);
    QVERIFY2(orden.isEmpty(), qPrintable(orden));
    QString todo;
    for (const Clave &c : claves)
        todo += textos.value(c);

    // Every picture placeholder of the appended blocks became its picture:
    // the seventeen charts from the sixteen pictures, the formulas, the covers.
    // With the method's section the valuation's section repeats none of its
    // formulas: each prints once.
    const bool conMetodo = todo.contains(QStringLiteral("@f_wacc@"));
    const QStringList repetidas { QStringLiteral("@f_wacc1@"), QStringLiteral("@f_valor_continuacion1@"),
                                  QStringLiteral("@f_valor_empresa1@"), QStringLiteral("@f_suloga1@") };
    QStringList esperadas;
    int marcasGrafico = 0;
    for (const auto &[marca, fichero] : tabla) {
        const qsizetype n = todo.count(marca);
        QVERIFY2(n <= 1, qPrintable(marca));
        if (n == 0 || (conMetodo && repetidas.contains(marca)))
            continue;
        esperadas << QFileInfo(fichero).fileName();
        if (graficos.contains(QFileInfo(fichero).fileName()))
            ++marcasGrafico;
    }
    QCOMPARE(marcasGrafico, 17);
    QStringList vistas = imagenesDelDocumento();
    std::sort(esperadas.begin(), esperadas.end());
    std::sort(vistas.begin(), vistas.end());
    QCOMPARE(vistas, esperadas);

    // The period title, the company and the valuing company; no placeholder
    // and no table marker left.
    const QString texto = textoDocumento();
    QVERIFY(texto.count(tituloPeriodo(m_mundo.modelo())) >= todo.count(QStringLiteral("@periodo@")));
    QVERIFY(texto.contains(QStringLiteral("Conservas del Cantábrico, S.L.")));
    if (todo.contains(QStringLiteral("@empresavaloradora@")))
        QVERIFY(texto.contains(informetest::kValoradora));
    const QRegularExpression resto(QStringLiteral("@[^@\\s]+@|#[^#\\s]+#"));
    const QRegularExpressionMatch m = resto.match(texto);
    QVERIFY2(!m.hasMatch(), qPrintable(m.captured(0)));

    // A full report: each heading of the contents once, on the page its
    // contents line gives.
    QSqlQuery q(m_mundo.db());
    QVERIFY(q.exec(QStringLiteral("SELECT texto, textotoc, numpagina FROM toc ORDER BY idtoc")));
    int filas = 0;
    while (q.next()) {
        ++filas;
        const QString encabezado = q.value(0).toString();
        const QString linea = q.value(1).toString();
        const int pagina = q.value(2).toInt();
        QCOMPARE(texto.count(encabezado), 1);
        QVERIFY2(pagina > 0, qPrintable(encabezado));
        // The contents line: its text, a dotted leader, the number flush right.
        const QRegularExpression fila(QStringLiteral("^") + QRegularExpression::escape(linea)
                                          + QStringLiteral(" \\.+\\t(\\d+)$"),
                                      QRegularExpression::MultilineOption);
        QCOMPARE(fila.match(texto).captured(1), QString::number(pagina));
    }
    QVERIFY(filas > 0);

    // The report as the user saves it, for review.
    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    QVERIFY(QDir().mkpath(carpeta));
    const QString fichero
        = carpeta + QStringLiteral("/quintara_informe_%1.pdf").arg(testsupport::engineName(m_mundo.motor()));
    QString error;
    QVERIFY2(report::guardarPdf(v->Texto(), fichero, &error), qPrintable(error));
    qInfo("report: %s, %d pages", qPrintable(fichero), v->Texto().paginas());

    // The same report as DOC and RTF, read back as pages against the PDF.
    const QStringList diferencias = testsupport::guardarYCompararFormatos(
        v->Texto(), testsupport::indiceDe(m_mundo.db()), carpeta, QStringLiteral("quintara_informe_%1").arg(testsupport::engineName(m_mundo.motor())));
    for (const QString &d : diferencias)
        qWarning("%s", qPrintable(d));
    QVERIFY(diferencias.isEmpty());
}

void TestInformeQuintara::continuarComoElCaminoDirecto_data()
{
    QTest::addColumn<int>("objetivo");
    QTest::addColumn<QString>("valoradora");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("veces");
    // Found once by the valuation, once by the rules of the purpose.
    QTest::newRow("no valuing company") << 0 << QString() << 13 << 2;
    QTest::newRow("purchase without buying company") << 1 << informetest::kValoradora << 14 << 1;
}

void TestInformeQuintara::continuarComoElCaminoDirecto()
{
    QFETCH(int, objetivo);
    QFETCH(QString, valoradora);
    QFETCH(int, codigo);
    QFETCH(int, veces);
    // Not listed, the document is finished at once.
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.aceptar(objetivo, valoradora);
    QCOMPARE(m_mundo.hallazgos().codigos.count(codigo), veces);
    QVERIFY(!w.generando());
    QVERIFY(ventanaInforme());
    const QString directo = textoDocumento();
    const QString htmlDirecto = ventanaInforme()->Texto().html();
    QVERIFY(!directo.isEmpty());

    // Listed, the road waits with the report window's panel up; Continuar
    // finishes the same document.
    m_mundo.hallazgos().codigos.clear();
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar(objetivo, valoradora);
    QCOMPARE(m_mundo.hallazgos().codigos.count(codigo), veces);
    // The list shows each finding once, however many steps made it.
    QVERIFY(data::ErroresFRM::hayInstancia());
    const data::Recordset *filas = data::ErroresFRM::instancia()->errores();
    const int columna = filas->fieldIndex(u"descripcion");
    QStringList listadas;
    for (int i = 0; i < filas->recordCount(); ++i)
        listadas << filas->valueAt(i, columna).toString();
    QVERIFY(!listadas.isEmpty());
    QCOMPARE(QSet<QString>(listadas.begin(), listadas.end()).size(), listadas.size());
    if (codigo == 13)
        QCOMPARE(listadas.filter(QStringLiteral("No se ha indicado la empresa valoradora.")).size(), 1);
    const QString fallo = recorridotest::continuarComoSinLista(w, directo, htmlDirecto);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
}

void TestInformeQuintara::salidasDeLaLista_data()
{
    QTest::addColumn<bool>("porBarraDeTitulo");
    QTest::newRow("salir y revisar") << false;
    QTest::newRow("cierre de la lista") << true;
}

void TestInformeQuintara::salidasDeLaLista()
{
    QFETCH(bool, porBarraDeTitulo);
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar(0, QString());
    const QString fallo = recorridotest::salirDeLaLista(w, porBarraDeTitulo);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
}

// What the user typed (the company's name, the valuing company) stands in
// the report as typed: its placeholders, template marks and page-break marks
// are never expanded.
void TestInformeQuintara::nombresComoTexto_data()
{
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<QString>("valoradora");
    QTest::newRow("marks in the company's name")
        << QStringLiteral("Talleres @flte_media_historica@ y @saltodepagina@ #abs#")
        << informetest::kValoradora;
    QTest::newRow("marks in the valuing company")
        << QStringLiteral("Conservas del Cantábrico, S.L.") << QStringLiteral("Asesores @periodo@ @f_Ke@");
}

void TestInformeQuintara::nombresComoTexto()
{
    QFETCH(QString, empresa);
    QFETCH(QString, valoradora);
    QVERIFY(abrir(empresa));
    m_mundo.aceptar(0, valoradora);
    const QString texto = textoDocumento();
    QVERIFY(!texto.isEmpty());
    if (bloques().isEmpty())
        QSKIP(qPrintable(kSinContenido));
    QVERIFY2(texto.contains(empresa), qPrintable(texto.left(600)));
    const QMap<Clave, QString> textos = bloques();
    QString todo;
    for (const Clave &c : clavesDeLasReglas(0))
        todo += textos.value(c);
    if (todo.contains(QStringLiteral("@empresavaloradora@")))
        QVERIFY2(texto.contains(valoradora), qPrintable(texto.left(600)));
    // No mark of the road is left behind.
    QVERIFY(!texto.contains(QChar(0xE000)));
}

void TestInformeQuintara::libroDePlantillas()
{
    // Every block in key order with its key and condition, for review.
    QVERIFY(abrir());
    if (bloques().isEmpty())
        QSKIP(qPrintable(kSinContenido));
    QString fallo;
    const QString nombre = m_mundo.motor() == testsupport::Engine::SQLite
        ? QStringLiteral("quintara_libro_de_plantillas.pdf")
        : QStringLiteral("quintara_libro_de_plantillas_%1.pdf").arg(testsupport::engineName(m_mundo.motor()));
    const QString fichero
        = recorridotest::escribirLibroDePlantillas(m_mundo.conexion(), m_mundo.store(), nombre, &fallo);
    QVERIFY2(!fichero.isEmpty(), qPrintable(fallo));
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    qInfo("template book: %s", qPrintable(fichero));
}

VENNICK_TEST_WIDGETS_MAIN(TestInformeQuintara)
#include "tst_informequintara.moc"
