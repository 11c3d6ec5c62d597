// halvex's strategic-plan report from the workspace's acceptance to the
// finished document, offscreen on SQLite: the fixture company with the grid
// layout halvex ships, the real run (few experiments) and its charts, the
// real report window over the blocks, contents rows, header and covers of
// the built installation. The document: blocks in the rules' order, the
// eleven pictures, contents with page numbers, no placeholder left; the
// data-check list's Continuar against the direct path, its two ways out; a
// block missing from the content; and the template book, written as a PDF.
#include "charts/tests/support/textoslegibles.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/paths.h"
#include "common/reportvariables.h"
#include "common/tests/support/widgetsmain.h"
#include "data/cargafilas.h"
#include "data/recordset.h"
#include "data/widgets/erroresfrm.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/tests/pdfherramientas.h"
#include "report/tests/support/formatosinforme.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "strategic/engine/cdatos.h"
#include "strategic/report/widgets/caminohalvex.h"
#include "strategic/report/widgets/tests/caminofixture.h"
#include "strategic/ui/widgets/pasograficos.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"
#include "workspace/widgets/tests/support/teclasinforme.h"

#include <QApplication>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QtTest>

#include <cmath>
#include <optional>

using informeplan::CaminoHalvex;

namespace {

using recorridotest::Clave;

// The scenario charts of the run, with a warning listed after them when asked.
class PasoConAviso final : public strategic::PasoGraficos
{
public:
    PasoConAviso(std::unique_ptr<strategic::PasoGraficos> real, const bool &aviso)
        : m_real(std::move(real))
        , m_aviso(aviso)
    { }
    bool dibujar(strategic::CDatos &datos) override
    {
        const bool hecho = m_real->dibujar(datos);
        if (m_aviso)
            data::ErroresFRM::instancia()->AñadirError(5, QString());
        return hecho;
    }

private:
    std::unique_ptr<strategic::PasoGraficos> m_real;
    const bool &m_aviso;
};

const QStringList &ficherosGraficos()
{
    static const QStringList f { "Resultado_Explotacion_1_dc.png",   "Beneficio_Neto_1_dc.png",
                                 "grafico_solvencia_1_dc.png",       "Importe_Neto_1_dc.png",
                                 "Rentabilidad_Financiera_1_dc.png", "Grafico_Posibilidad_Quiebra_1_dc.png",
                                 "Gastos_explotacion_1_dc.png",      "Resultado_financiero_1_dc.png" };
    return f;
}

// A variable or grid line cited in a block: its name between at signs, with
// an optional year column and absolute mark behind.
const QRegularExpression &marcador()
{
    static const QRegularExpression m(QStringLiteral("@([^@\\s#<>]+)@(#n(\\+[1-4])?#)?(ABS)?"));
    return m;
}

// The continuing-operations markers of the hypotheses table.
bool marcaOperacionesContinuadas(const QString &nombre)
{
    static const QRegularExpression m(QStringLiteral("^(media_|%V|%E|c[1-9][qp])\\S+$"));
    return m.match(nombre).hasMatch();
}

const QString kSinContenido = QStringLiteral("halvex's report content is not in the built installation yet");

// A printed amount of a table cell in cents ("1.234,56", a minus sign of
// any kind, a currency sign behind); nullopt for an empty cell.
std::optional<qint64> centimosImpresos(QString texto)
{
    texto.remove(u'.').remove(u'\u00a0').remove(u' ').remove(u'\u20ac');
    texto.replace(u'\u2212', u'-').replace(u'\u2011', u'-').replace(u',', u'.');
    bool ok = false;
    const double v = texto.toDouble(&ok);
    return ok ? std::optional<qint64>(qint64(std::llround(v * 100.0))) : std::nullopt;
}

// The depth of a line of the balance-sheet annex by its label: 0 a total,
// 1 "A)", 2 "A-1)", 3 "I.", 4 "1."; -1 a side's heading; -2 anything else.
int nivelPartida(const QString &etiqueta)
{
    static const QList<QPair<QRegularExpression, int>> niveles {
        { QRegularExpression(QStringLiteral("^TOTAL ")), 0 },
        { QRegularExpression(QStringLiteral("^[A-C]\\) ")), 1 },
        { QRegularExpression(QStringLiteral("^[A-C]-\\d\\) ")), 2 },
        { QRegularExpression(QStringLiteral("^[IVX]+\\. ")), 3 },
        { QRegularExpression(QStringLiteral("^\\d+\\. ")), 4 },
        { QRegularExpression(QStringLiteral("^(ACTIVO|PATRIMONIO NETO Y PASIVO)$")), -1 },
    };
    for (const auto &[forma, nivel] : niveles) {
        if (forma.match(etiqueta).hasMatch())
            return nivel;
    }
    return -2;
}

// The sums of the projected balance sheet of the annex, year by year: the
// two totals alike, and every total and subtotal the sum of its lines as
// printed (the lines of the level just below it; nil lines are not shown).
// The faults found, one a text.
QStringList descuadresDelBalance(QTextDocument *documento)
{
    struct Partida
    {
        QString etiqueta;
        int nivel;
        QList<std::optional<qint64>> importes;
    };
    QList<Partida> partidas;
    for (QTextBlock b = documento->begin(); b.isValid() && partidas.isEmpty(); b = b.next()) {
        QTextTable *tabla = QTextCursor(b).currentTable();
        if (!tabla || tabla->columns() != 6)
            continue;
        QList<Partida> filas;
        bool esBalance = false;
        for (int r = 1; r < tabla->rows(); ++r) {
            Partida p;
            p.etiqueta = tabla->cellAt(r, 0).firstCursorPosition().block().text().simplified();
            p.nivel = nivelPartida(p.etiqueta);
            for (int c = 1; c < 6; ++c) {
                const QTextTableCell celda = tabla->cellAt(r, c);
                p.importes << (celda.column() == c
                                   ? centimosImpresos(celda.firstCursorPosition().block().text())
                                   : std::nullopt);
            }
            esBalance = esBalance || p.etiqueta == QStringLiteral("TOTAL ACTIVO (A + B)");
            filas << p;
        }
        if (esBalance)
            partidas = filas;
    }
    if (partidas.isEmpty())
        return { QStringLiteral("no projected balance sheet in the document") };

    QStringList fallos;
    const auto conImportes = [](const Partida &p) {
        for (const auto &i : p.importes) {
            if (i)
                return true;
        }
        return false;
    };
    // The lines below row i: up to the next line of its level or above; a
    // total takes the lines of its side.
    const auto comprobar = [&](qsizetype i, qsizetype desde, qsizetype hasta) {
        int minimo = 99;
        for (qsizetype j = desde; j < hasta; ++j) {
            if (partidas.at(j).nivel > 0 && conImportes(partidas.at(j)))
                minimo = std::min(minimo, partidas.at(j).nivel);
        }
        if (minimo == 99)
            return;
        for (int c = 0; c < 5; ++c) {
            qint64 suma = 0;
            for (qsizetype j = desde; j < hasta; ++j) {
                if (partidas.at(j).nivel == minimo)
                    suma += partidas.at(j).importes.at(c).value_or(0);
            }
            const qint64 total = partidas.at(i).importes.at(c).value_or(0);
            if (suma != total)
                fallos << QStringLiteral("%1, year %2: %3 printed, %4 as the sum of its lines")
                              .arg(partidas.at(i).etiqueta)
                              .arg(c + 1)
                              .arg(total)
                              .arg(suma);
        }
    };
    qsizetype lado = 0;
    std::optional<qsizetype> totalActivo;
    for (qsizetype i = 0; i < partidas.size(); ++i) {
        const Partida &p = partidas.at(i);
        if (p.nivel == -1) {
            lado = i + 1;
        } else if (p.nivel == 0) {
            comprobar(i, lado, i);
            if (!totalActivo) {
                totalActivo = i;
            } else if (partidas.at(*totalActivo).importes != p.importes) {
                fallos << QStringLiteral("%1 differs from %2")
                              .arg(partidas.at(*totalActivo).etiqueta, p.etiqueta);
            }
        } else if (p.nivel > 0 && conImportes(p)) {
            qsizetype fin = i + 1;
            while (fin < partidas.size() && partidas.at(fin).nivel > p.nivel)
                ++fin;
            comprobar(i, i + 1, fin);
        }
    }
    if (!totalActivo)
        fallos << QStringLiteral("no total in the projected balance sheet");
    return fallos;
}

// An amount as the report prints it and a reader reads it.
QString escrita(double valor)
{
    return common::textoLegible(common::textoConFormato(valor, u"M"));
}

} // namespace

class TestInformeHalvex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void informeCompleto();
    void conLasTeclasDeLaListaAlInformeGuardado();
    void continuarComoElCaminoDirecto();
    void salidasDeLaLista_data();
    void salidasDeLaLista();
    void bloqueQuitado();
    void libroDePlantillas();
    void cifrasDelAnexoEnUnaLinea();
    void objetivosDelResultadoFinanciero();
    void tesoreriaDelPrimerAno();
    void resultadoDistintoDelBalance();
    void perdidaQueSeReduce();
    void perdidaQueSeVuelveBeneficio();
    void resultadoFinancieroNegativo();
    void cierreDeMarcadores();
    void nombresComoTexto_data();
    void nombresComoTexto();

private:
    bool abrir(const QString &nombre = caminotest::kEmpresa);
    // Accepts the dialog and, when the list waits, continues from it.
    void generar(bool continuar = true);
    report::Corvane_AnalisisFRM *ventanaInforme();
    QString textoDocumento();
    // The report of the fixture company with year N's personnel costs set
    // to `gastos`, as a reader reads it (minus signs as dashes, blanks
    // collapsed); empty when it cannot be made.
    QString informeConPersonalN(double gastos);
    // A figure of the run just made; 0 when the store lacks it.
    double cifra(const QString &nombre);
    QMap<Clave, QString> bloques();
    // The keys the rules choose for the run just made, the opening first.
    QList<Clave> clavesDeLasReglas();
    // Each block's text found in the document after the one before.
    void comprobarOrden(const QList<Clave> &claves);

    caminotest::Halvex m_mundo;
    caminotest::Modelo m_modelo;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    CaminoHalvex *m_camino = nullptr;
    data::ListaErroresFindings m_lista;
    bool m_aviso = false;
};

void TestInformeHalvex::initTestCase()
{
    QString why;
    bool sinServidor = false;
    if (!m_mundo.prepararBase(&why, &sinServidor))
        QFAIL(qPrintable(why));
    m_modelo.experimentos = 20;
}

void TestInformeHalvex::cleanupTestCase()
{
    m_mundo.soltarBase();
}

void TestInformeHalvex::init()
{
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    m_aviso = false;
}

void TestInformeHalvex::cleanup()
{
    common::setFindings(nullptr);
    if (data::ErroresFRM::hayInstancia())
        data::ErroresFRM::instancia()->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_camino = nullptr;
    m_mundo.cerrar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_mensajes.reset();
}

bool TestInformeHalvex::abrir(const QString &nombre)
{
    QString why;
    if (!m_mundo.abrir(m_modelo, caminotest::Rejilla::Instalada, &why, nombre)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    if (!m_mundo.cargarContenido(&why)) {
        qWarning("content: %s", qPrintable(why));
        return false;
    }
    // The real pieces; the chart step may list a warning.
    CaminoHalvex::Piezas piezas;
    piezas.crearPasoGraficos = [this](QWidget *) -> std::unique_ptr<strategic::PasoGraficos> {
        const common::OMiPrograma &programa = m_mundo.contexto().programa();
        return std::make_unique<PasoConAviso>(
            std::make_unique<strategic::PasoGraficosEscenarios>(strategic::PasoGraficosEscenarios::Entradas {
                charts::ForecastWindowWidget::instance(), m_mundo.store(), programa.LocalPath,
                programa.LocalPath_UAC }),
            m_aviso);
    };
    auto camino = std::make_unique<CaminoHalvex>(piezas);
    m_camino = camino.get();
    workspace::Empresas1 &w = m_mundo.ventana();
    w.setCaminoInforme(std::move(camino));
    // Both analyses: the strategic plan and the annex.
    if (!w.Analisisdata().open(m_mundo.conexion().ConexionPersistente(),
                               QStringLiteral("SELECT 1 AS idanalisis FROM empresas UNION ALL "
                                              "SELECT 2 AS idanalisis FROM empresas"))) {
        qWarning("the list of analyses could not be opened");
        return false;
    }
    m_mensajes->clear();
    return true;
}

void TestInformeHalvex::generar(bool continuar)
{
    common::RandomSource::resetForTests();
    QString idmodelos;
    qint32 periodos = 1;
    bool evolucion = true;
    int objetivo = 1;
    QString valoradora;
    m_mundo.ventana().DefinirInforme_Aceptar(idmodelos, periodos, evolucion, objetivo, valoradora);
    if (continuar && m_mundo.ventana().generando() && data::ErroresFRM::hayInstancia()) {
        Q_EMIT data::ErroresFRM::instancia()->Continuar();
        QCoreApplication::processEvents();
    }
}

report::Corvane_AnalisisFRM *TestInformeHalvex::ventanaInforme()
{
    return recorridotest::ventanaInforme(m_mundo.ventana());
}

QString TestInformeHalvex::textoDocumento()
{
    return recorridotest::textoDocumento(m_mundo.ventana());
}

QString TestInformeHalvex::informeConPersonalN(double gastos)
{
    if (!abrir()
        || !m_mundo.ejecutar(QStringLiteral("UPDATE contablebpgc SET pyg6 = ? WHERE idcontablebpgc = ?"),
                             { gastos, m_modelo.claveN }))
        return QString();
    generar();
    if (!ventanaInforme())
        return QString();
    return common::textoLegible(textoDocumento()).simplified();
}

double TestInformeHalvex::cifra(const QString &nombre)
{
    const std::unique_ptr<common::ReportVariableTable> variables = m_mundo.store().open(0);
    const std::optional<common::ReportVariableRow> fila = variables ? variables->find(nombre) : std::nullopt;
    return fila ? fila->valor.toDouble() : 0.0;
}

QMap<Clave, QString> TestInformeHalvex::bloques()
{
    return recorridotest::bloques(m_mundo.db());
}

QList<Clave> TestInformeHalvex::clavesDeLasReglas()
{
    // The same rules on the same run's values, into a recording list; the
    // findings go to a sink of their own.
    common::MemoryFindings aparte;
    common::Findings *antes = common::setFindings(&aparte);
    recorridotest::BloquesGrabados grabados;
    std::unique_ptr<common::ReportVariableTable> variables = m_mundo.store().open(0);
    workspace::ValoresTextoInforme valores;
    valores.variables = variables.get();
    valores.Analisisdata = &m_mundo.ventana().Analisisdata();
    valores.bloques = &grabados;
    m_camino->rutina().ImponerTextoAnalisis2008(m_camino->Tdatos, valores);
    common::setFindings(antes);
    return QList<Clave> { Clave(0, -2) } + grabados.claves;
}

void TestInformeHalvex::comprobarOrden(const QList<Clave> &claves)
{
    const QString fuera = recorridotest::fueraDeOrden(textoDocumento(), bloques(), claves);
    QVERIFY2(fuera.isEmpty(), qPrintable(fuera));
}

void TestInformeHalvex::informeCompleto()
{
    // Every chart the road draws reads: no text on another, none past the edge.
    testsupport::TextosLegibles legibles(QStringLiteral("halvex"));
    QVERIFY(abrir());
    // A staff-cost price range typed with a decimal: 1 %, 2 %, 3,5 % for N+1.
    QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE karn_definicion_proyecciones SET año1_precio_minimo = ?, "
                                            "masprobable_precio1 = ?, año1_precio_maximo = ? "
                                            "WHERE idano = ? AND campo = ?"),
                             { 0.01, 0.02, 0.035, m_modelo.idano, QStringLiteral("PYG6") }));
    workspace::Empresas1 &w = m_mundo.ventana();
    common::setFindings(&m_lista);
    generar();
    QVERIFY(legibles.imagenes() > 0);
    QVERIFY2(legibles.fallos().isEmpty(), qPrintable(legibles.informe()));
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error en")), qPrintable(t));
    QVERIFY(!w.generando());
    report::Corvane_AnalisisFRM *v = ventanaInforme();
    QVERIFY(v);
    QVERIFY(!v->panelVisible());
    QCOMPARE(v->property("NombreEmpresa").toString(), caminotest::kEmpresa);
    // The real run: its object and the eight charts in the preview folder.
    QVERIFY(m_camino->Tdatos);
    QCOMPARE(m_camino->Tdatos->Politicas_Estrategicas.NumeroExperimentos, m_modelo.experimentos);
    for (const QString &f : ficherosGraficos()) {
        // The chart step writes its names in lower case.
        const QString ruta = common::findInstalledFile(m_mundo.contexto().programa().LocalPath_UAC,
                                                       QStringLiteral("preview/") + f);
        QVERIFY2(QFileInfo(ruta).size() > 0, qPrintable(ruta));
    }

    if (bloques().isEmpty())
        QSKIP(qPrintable(kSinContenido));
    const QList<Clave> claves = clavesDeLasReglas();
    comprobarOrden(claves);
    const QString texto = textoDocumento();

    // The eleven pictures, each once.
    QSet<QString> imagenes;
    int vistas = 0;
    for (QTextBlock b = v->Texto().documento()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                imagenes.insert(f.toImageFormat().name());
                ++vistas;
            }
        }
    }
    QCOMPARE(imagenes.size(), 11);
    QCOMPARE(vistas, 11);

    // The hypotheses as typed: the range keeps its decimal, the whole
    // percents print without one.
    QVERIFY2(texto.contains(QStringLiteral("1 / 2 / 3,5")), "the staff costs' price range of N+1");
    // The fixture's safety stock (10 % of turnover) is below the stock held:
    // the report says what that change in inventories does to N+1's result.
    QVERIFY2(texto.contains(
                 QStringLiteral("la política de stock de seguridad fija las existencias en el 10,00 %")),
             "the safety-stock policy named where it moves the first year's result");
    // The policies the projection applies, as the fixture's plan row holds them.
    QVERIFY2(texto.contains(QStringLiteral(
                 "cobro a clientes a 30 días, pago a proveedores a 60 días, existencias de seguridad "
                 "del 10,00 % de la cifra de negocios, un tipo impositivo del 25,00 % y un IVA "
                 "medio del 21,00 % soportado y del 21,00 % repercutido")),
             "the collection and payment terms, tax and VAT rates in the introduction");
    // The stress-test extremes give the year of each, the financial result's too.
    static const QRegularExpression financiero(
        QStringLiteral("Resultado financiero\\s+\\S+\\s+20\\d\\d\\s+\\S+\\s+20\\d\\d\\s"));
    QVERIFY2(financiero.match(texto).hasMatch(), "the financial result's years in the stress-test table");

    // No placeholder and no table marker left.
    const QRegularExpression resto(QStringLiteral("@[^@\\s]+@|#[^#\\s]+#"));
    const QRegularExpressionMatch m = resto.match(texto);
    QVERIFY2(!m.hasMatch(), qPrintable(m.captured(0)));

    // Each heading once, on a page the contents line gives.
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
        const QRegularExpression fila(QRegularExpression::escape(linea)
                                      + QStringLiteral(" \\.+\\t%1\\n").arg(pagina));
        QVERIFY2(fila.match(texto).hasMatch(), qPrintable(linea));
    }
    QVERIFY(filas > 0);

    // The projected balance sheet squares, year by year, on its printed lines.
    const QStringList descuadres = descuadresDelBalance(v->Texto().documento());
    QVERIFY2(descuadres.isEmpty(), qPrintable(descuadres.join(u'\n')));

    // The report as the user saves it, for review.
    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    QVERIFY(QDir().mkpath(carpeta));
    const QString base = QStringLiteral("halvex_informe_%1").arg(testsupport::engineName(m_mundo.motor()));
    const QString fichero = carpeta + u'/' + base + QStringLiteral(".pdf");
    QString error;
    QVERIFY2(report::guardarPdf(v->Texto(), fichero, &error), qPrintable(error));
    qInfo("report: %s, %d pages", qPrintable(fichero), v->Texto().paginas());

    // The same report as DOC and RTF, read back as pages against the PDF.
    const QStringList diferencias = testsupport::guardarYCompararFormatos(
        v->Texto(), testsupport::indiceDe(m_mundo.db()), carpeta, base, true);
    for (const QString &d : diferencias)
        qWarning("%s", qPrintable(d));
    QVERIFY(diferencias.isEmpty());
}

// The road with the keys alone, from the company list (the report step,
// Alt+3) to the report saved by Alt and G.
void TestInformeHalvex::conLasTeclasDeLaListaAlInformeGuardado()
{
    QVERIFY(abrir());
    m_mundo.contexto().baseDatosLocal = &m_mundo.conexion();
    common::RandomSource::resetForTests();
    QString texto;
    recorridotest::informeConTeclas({ m_mundo.db(), &m_mundo.ventana(), m_mensajes.get(),
                                      QStringLiteral("halvex"), Qt::Key_3,
                                      testsupport::engineName(m_mundo.motor()) },
                                    &texto);
    if (QTest::currentTestFailed() || texto.isEmpty())
        return;
    QVERIFY2(texto.contains(caminotest::kEmpresa), qPrintable(texto.left(400)));
}

void TestInformeHalvex::continuarComoElCaminoDirecto()
{
    // Without a list the document is finished at once.
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    generar(false);
    QVERIFY(!w.generando());
    QVERIFY(ventanaInforme());
    const QString directo = textoDocumento();
    const QString htmlDirecto = ventanaInforme()->Texto().html();

    // With a warning listed the road waits; Continuar finishes the same document.
    m_aviso = true;
    common::setFindings(&m_lista);
    generar(false);
    const QString fallo = recorridotest::continuarComoSinLista(w, directo, htmlDirecto);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
}

void TestInformeHalvex::salidasDeLaLista_data()
{
    QTest::addColumn<bool>("porBarraDeTitulo");
    QTest::newRow("salir y revisar") << false;
    QTest::newRow("cierre de la lista") << true;
}

void TestInformeHalvex::salidasDeLaLista()
{
    QFETCH(bool, porBarraDeTitulo);
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    m_aviso = true;
    common::setFindings(&m_lista);
    generar(false);
    const QString fallo = recorridotest::salirDeLaLista(w, porBarraDeTitulo);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
}

void TestInformeHalvex::bloqueQuitado()
{
    QVERIFY(abrir());
    if (bloques().isEmpty())
        QSKIP(qPrintable(kSinContenido));
    generar();
    const QList<Clave> claves = clavesDeLasReglas();
    QVERIFY(!claves.isEmpty());
    // A block of the middle of the report (the opening while the rules
    // append nothing) goes from the content.
    const Clave quitada = claves.at(claves.size() / 2);
    QVERIFY(
        m_mundo.ejecutar(QStringLiteral("DELETE FROM cuerpoanalisis WHERE idanalisis = ? AND epigrafe = ?"),
                         { quitada.first, quitada.second }));
    m_mensajes->clear();
    generar();
    const QString aviso = QStringLiteral("No se ha encontrado el texto de maquetación en el fichero de "
                                         "configuración de Análisis: Punto %1. Epígrafe: %2")
                              .arg(quitada.first)
                              .arg(quitada.second);
    QStringList avisos;
    for (const QString &t : m_mensajes->texts()) {
        if (t.startsWith(QStringLiteral("No se ha encontrado el texto")))
            avisos << t;
    }
    QCOMPARE(avisos, QStringList { aviso });
    // The others in their order, nothing in its place.
    QList<Clave> restantes = claves;
    restantes.removeAll(quitada);
    QCOMPARE(clavesDeLasReglas(), claves);
    comprobarOrden(restantes);
}

void TestInformeHalvex::libroDePlantillas()
{
    // Every block in key order with its key and condition, for review.
    QVERIFY(abrir());
    if (bloques().isEmpty())
        QSKIP(qPrintable(kSinContenido));
    QString fallo;
    const QString fichero = recorridotest::escribirLibroDePlantillas(
        m_mundo.conexion(), m_mundo.store(), QStringLiteral("halvex_libro_de_plantillas.pdf"), &fallo);
    QVERIFY2(!fichero.isEmpty(), qPrintable(fallo));
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    qInfo("template book: %s", qPrintable(fichero));
}

// A company's name is what the user typed: its placeholders, template marks
// and page-break marks stand in the report as typed, never expanded.
// The annex's tables with the widest figures they print (a bold loss of
// seven digits, a base of seven, years and percentages where the headings
// and the hypotheses have them), on the report's pages: no figure breaks
// across lines in the PDF, the DOC or the RTF.
// The financial-result targets typed in the policies, read back from the
// PDF: the introduction's table, the annex's probability table and a
// paragraph of 3.4 for each year that sets one.
void TestInformeHalvex::objetivosDelResultadoFinanciero()
{
    QVERIFY(abrir());
    QVERIFY(m_mundo.ejecutar(
        QStringLiteral("UPDATE mobe_datos SET pygb_1 = ?, pygb_2 = ?, pygb_3 = NULL WHERE idano = ?"),
        { -4000.0, -3500.0, m_modelo.idano }));
    generar();
    report::Corvane_AnalisisFRM *v = ventanaInforme();
    QVERIFY(v);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("objetivos.pdf"));
    QString error;
    QVERIFY2(report::guardarPdf(v->Texto(), pdf, &error), qPrintable(error));
    QString texto = testsupport::ejecutarPoppler(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    // As a reader reads it: ligatures as their letters, the minus sign as a dash.
    texto = texto.normalized(QString::NormalizationForm_KC).replace(QChar(0x2212), u'-').simplified();
    const int n1 = m_modelo.anoNmenos1 + 2;
    // Introduction: the minimums as typed, the year left empty as not set.
    QVERIFY2(texto.contains(QStringLiteral("Resultado financiero -4.000,00 -3.500,00 sin fijar")),
             qPrintable(texto.left(4000)));
    // Annex: a probability for each year set, none for the other.
    static const QRegularExpression probabilidad(QStringLiteral(
        "Probabilidad de cumplimiento.*Resultado financiero \\d{1,3},\\d\\d \\d{1,3},\\d\\d no aplicable"));
    QVERIFY2(texto.contains(probabilidad), "annex: the financial result's probabilities");
    // 3.4: a paragraph for each year set, with its minimum.
    for (const auto &[ano, minimo] :
         { std::pair { n1, QStringLiteral("-4.000,00") }, { n1 + 1, QStringLiteral("-3.500,00") } }) {
        const QString frase
            = QStringLiteral("Para el año %1 el plan exige que el resultado financiero no baje de %2 €")
                  .arg(ano)
                  .arg(minimo);
        QVERIFY2(texto.contains(frase), qPrintable(frase));
    }
    QVERIFY(!texto.contains(QStringLiteral("Para el año %1 el plan exige").arg(n1 + 2)));
}

// A loss in year N that the projection narrows: each year still at a loss
// is told as a smaller loss that is still one, never as a rise, and no
// trend of losses reads as favourable.
void TestInformeHalvex::perdidaQueSeReduce()
{
    // Personnel costs of year N that turn its result into a loss.
    const QString texto = informeConPersonalN(-700000.0);
    QVERIFY(!texto.isEmpty());
    const int n1 = m_modelo.anoNmenos1 + 2;
    for (int ano : { n1, n1 + 1 }) {
        for (const QString &que : { QStringLiteral("la pérdida de explotación (BAII)"),
                                    QStringLiteral("la pérdida del ejercicio") }) {
            const QString frase
                = QStringLiteral("en el año %1 se reduce %2 del escenario más probable hasta -")
                      .arg(ano)
                      .arg(que);
            QVERIFY2(texto.contains(frase), qPrintable(frase));
        }
    }
    QVERIFY(texto.count(QStringLiteral("El año sigue siendo de pérdidas")) >= 4);
    QVERIFY(texto.contains(QStringLiteral("La actividad ordinaria seguiría en pérdidas al final del plan")));
    QVERIFY(texto.contains(QStringLiteral("la empresa seguiría cerrando el plan con pérdidas")));
    // No result rises to a loss (negative cash and equity rise with a word
    // that they stay negative), and losses make no favourable trend.
    static const QRegularExpression subeANegativo(
        QStringLiteral("(resultado|BAII)[^.]{0,160} aumenta hasta -\\d"));
    const QRegularExpressionMatch m = subeANegativo.match(texto);
    QVERIFY2(!m.hasMatch(), qPrintable(texto.mid(std::max<qsizetype>(0, m.capturedStart() - 200), 300)));
    QVERIFY(!texto.contains(QStringLiteral("La tendencia es, por tanto, favorable")));
    QVERIFY(!texto.contains(QStringLiteral("generaría así más margen")));
}

// A loss in year N that the projection turns into a profit in N+1: the
// operating and the net result of N+1, and those of N+3 against N, are told
// as a loss turned into a profit, with the figures the run holds, and never
// as a plain rise.
void TestInformeHalvex::perdidaQueSeVuelveBeneficio()
{
    // Personnel costs of year N that turn its result into a small loss.
    const QString texto = informeConPersonalN(-250000.0);
    QVERIFY(!texto.isEmpty());
    const int n = m_modelo.anoNmenos1 + 1;
    for (const auto &[raiz, que] :
         { std::pair { QStringLiteral("BAII"), QStringLiteral("el resultado de explotación (BAII)") },
           { QStringLiteral("BN"), QStringLiteral("el resultado del ejercicio") } }) {
        const double anoN = cifra(QStringLiteral("@%1_ANO_N@").arg(raiz));
        const double ano1 = cifra(QStringLiteral("@%1_ESTIMADA_ANO_N+1@").arg(raiz));
        const double ano3 = cifra(QStringLiteral("@%1_ESTIMADA_ANO_N+3@").arg(raiz));
        // The run does what the fixture is for.
        QVERIFY2(anoN < 0 && ano1 > 0 && ano3 > 0, qPrintable(raiz));
        const QString primerAno
            = QStringLiteral("%1 del escenario más probable pasa de un resultado negativo de %2 € "
                             "registrado en el año %3 a un beneficio de %4 € en el año %5")
                  .arg(que, escrita(anoN))
                  .arg(n)
                  .arg(escrita(ano1))
                  .arg(n + 1);
        QVERIFY2(texto.contains(primerAno), qPrintable(primerAno));
        // Not the rise it was told as.
        const QString subida
            = QStringLiteral("aumenta hasta %1 €, frente a los %2 €").arg(escrita(ano1), escrita(anoN));
        QVERIFY2(!texto.contains(subida), qPrintable(subida));
        // N+3 against N, in the section's opening paragraph.
        const QString tendencia
            = QStringLiteral("pasa de un resultado negativo de %1 € registrado en %2%3 a un beneficio de %4 € en %5%6")
                  .arg(escrita(anoN))
                  .arg(raiz == u"BAII" ? QStringLiteral("el año ") : QString())
                  .arg(n)
                  .arg(escrita(ano3))
                  .arg(raiz == u"BAII" ? QStringLiteral("el año ") : QString())
                  .arg(n + 3);
        QVERIFY2(texto.contains(tendencia), qPrintable(tendencia));
    }
    QVERIFY(texto.contains(QStringLiteral("El año se cierra con beneficio de explotación")));
    QVERIFY(texto.contains(QStringLiteral("La actividad ordinaria saldría de las pérdidas")));
    QVERIFY(texto.contains(
        QStringLiteral("La tendencia es, por tanto, favorable: tras un año %1 en pérdidas").arg(n)));
}

// The fixture company's financial result, the net interest it pays, is
// more negative in N+3 than in N: told as a net financial cost that grows,
// with the figures of the run, not as a plain fall of the result.
void TestInformeHalvex::resultadoFinancieroNegativo()
{
    QVERIFY(abrir());
    generar();
    QVERIFY(ventanaInforme());
    const QString texto = common::textoLegible(textoDocumento()).simplified();
    const double anoN = cifra(QStringLiteral("@RTO_FINAN_ANO_N@"));
    const double ano3 = cifra(QStringLiteral("@RTO_FINAN_ESTIMADO_ANO_N+3@"));
    // The run does what the fixture is for.
    QVERIFY2(ano3 < anoN && anoN < 0, qPrintable(QStringLiteral("%1 %2").arg(anoN).arg(ano3)));
    const int n = m_modelo.anoNmenos1 + 1;
    const QString frase
        = QStringLiteral(
              "el coste financiero neto aumenta: el resultado financiero, negativo, pasa de %1 € en "
              "el año %2 a %3 € en el año %4")
              .arg(escrita(anoN))
              .arg(n)
              .arg(escrita(ano3))
              .arg(n + 3);
    QVERIFY2(texto.contains(frase), qPrintable(frase));
    for (const char *verbo : { "aumenta", "disminuye" }) {
        const QString llano = QStringLiteral("su importe en el escenario más probable %1 hasta %2 €")
                                  .arg(QLatin1String(verbo), escrita(ano3));
        QVERIFY2(!texto.contains(llano), qPrintable(llano));
    }
}

// The cash of N+1 against N's: the sentence says whether it falls or rises
// as its two figures do, and names what moves it largest first, each
// movement with its amount.
void TestInformeHalvex::tesoreriaDelPrimerAno()
{
    QVERIFY(abrir());
    generar();
    QVERIFY(ventanaInforme());
    const QString texto = textoDocumento().simplified().replace(QChar(0x2212), u'-');
    const int n = m_modelo.anoNmenos1 + 1;
    static const QRegularExpression frase(QStringLiteral(
        "La tesorería (baja|sube) de (-?[\\d.]+,\\d\\d) € al cierre de (\\d{4}) a (-?[\\d.]+,\\d\\d) € al "
        "cierre de (\\d{4})\\. Según el estado de flujos de efectivo proyectado de ese año, lo que más la "
        "mueve, por orden de importe, es: ([^:]+?)\\. Los importes"));
    const QRegularExpressionMatch m = frase.match(texto);
    QVERIFY2(m.hasMatch(), qPrintable(texto.left(400)));
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const auto importe = [&](const QString &t) {
        bool ok = false;
        const double v = es.toDouble(t, &ok);
        return ok ? v : qQNaN();
    };
    QCOMPARE(m.captured(3).toInt(), n);
    QCOMPARE(m.captured(5).toInt(), n + 1);
    const double antes = importe(m.captured(2));
    const double despues = importe(m.captured(4));
    QVERIFY(antes != despues);
    QCOMPARE(m.captured(1), despues < antes ? QStringLiteral("baja") : QStringLiteral("sube"));
    // Each movement "name (amount €)", the largest first.
    static const QRegularExpression movimiento(QStringLiteral("\\((-?[\\d.]+,\\d\\d) €\\)"));
    QList<double> importes;
    for (auto it = movimiento.globalMatch(m.captured(6)); it.hasNext();)
        importes << std::abs(importe(it.next().captured(1)));
    QVERIFY2(!importes.isEmpty() && importes.size() <= 4, qPrintable(m.captured(6)));
    for (qsizetype i = 1; i < importes.size(); ++i)
        QVERIFY2(importes.at(i - 1) >= importes.at(i), qPrintable(m.captured(6)));
}

// The fixture company's results differ from its balance sheet's "VII.
// Resultado del ejercicio" in both years: the data-check list holds each,
// with the year and both figures, before the document; continuing finishes
// the report.
void TestInformeHalvex::resultadoDistintoDelBalance()
{
    QVERIFY(abrir());
    common::setFindings(&m_lista);
    generar(false);
    workspace::Empresas1 &w = m_mundo.ventana();
    QVERIFY(w.generando());
    QVERIFY(data::ErroresFRM::hayInstancia());
    data::Recordset *filas = data::ErroresFRM::instancia()->errores();
    QVERIFY(filas);
    QStringList descripciones;
    for (bool hay = filas->moveFirst(); hay && !filas->eof(); hay = filas->moveNext())
        descripciones << filas->value(u"descripcion").toString();
    // The fixture's catalogue is empty: each row is the finding's own text.
    const QStringList distintos = descripciones.filter(QStringLiteral("cuenta de pérdidas y ganancias"));
    const QStringList esperados {
        QStringLiteral("Año N-1 (%1): cuenta de pérdidas y ganancias 80.505,00 €, balance 27.000,00 €.")
            .arg(m_modelo.anoNmenos1),
        QStringLiteral("Año N (%1): cuenta de pérdidas y ganancias 89.450,00 €, balance 30.000,00 €.")
            .arg(m_modelo.anoNmenos1 + 1),
    };
    QCOMPARE(distintos.size(), esperados.size());
    for (int k = 0; k < esperados.size(); ++k)
        QCOMPARE(distintos.at(k).trimmed(), esperados.at(k));
    Q_EMIT data::ErroresFRM::instancia()->Continuar();
    QCoreApplication::processEvents();
    QVERIFY(!w.generando());
    QVERIFY(ventanaInforme());
}

void TestInformeHalvex::cifrasDelAnexoEnUnaLinea()
{
    QVERIFY(abrir());
    const QMap<Clave, QString> todos = bloques();
    if (todos.isEmpty())
        QSKIP(qPrintable(kSinContenido));
    report::EditorTexto e;
    e.setPageMarginL(CaminoHalvex::MargenIzquierdo);
    e.setPageMarginR(CaminoHalvex::MargenOtros);
    e.setPageMarginT(CaminoHalvex::MargenOtros);
    e.setPageMarginB(CaminoHalvex::MargenOtros);
    static const QRegularExpression filtroFila(QStringLiteral("#c\\d(@\\d+)?#"));
    static const QRegularExpression variable(QStringLiteral("@[^@\\s<>]+@(#n(\\+\\d)?#)?(ABS)?"));
    static const QRegularExpression cabecera(QStringLiteral("<th[^>]*>[^<]*"));
    for (const qint64 epigrafe : { 4, 1, 2 }) {
        QString html = todos.value(Clave(4, epigrafe));
        QVERIFY2(!html.isEmpty(), qPrintable(QString::number(epigrafe)));
        html.remove(filtroFila).remove(QStringLiteral("@saltodepagina@"));
        // Headings hold years; the years of the extremes are years too.
        QString hecho;
        qsizetype desde = 0;
        for (auto it = cabecera.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            hecho += html.mid(desde, m.capturedStart() - desde)
                + QString(m.captured(0)).replace(variable, QStringLiteral("2026"));
            desde = m.capturedEnd();
        }
        html = hecho + html.mid(desde);
        html.replace(QRegularExpression(QStringLiteral("@ANO_(MAX|MIN)_[^@]+@")), QStringLiteral("2026"));
        html.replace(variable, QStringLiteral("\u22122.480.000,00"));
        e.setSelectionStart(e.longitud());
        e.insertarHtml(html);
    }
    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    QVERIFY(QDir().mkpath(carpeta));
    const QString base = QStringLiteral("halvex_anexo_cifras_anchas");
    QString error;
    QVERIFY2(report::guardarPdf(e, carpeta + u'/' + base + QStringLiteral(".pdf"), &error),
             qPrintable(error));
    const QStringList fallos = testsupport::guardarYCompararFormatos(e, {}, carpeta, base, true);
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
}

void TestInformeHalvex::nombresComoTexto_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::newRow("template marks") << QStringLiteral(
        "ACME @GRAFICO_BN@ y @saltodepagina@ y @periodo@ y @ventas@");
    QTest::newRow("a block's own placeholder")
        << QStringLiteral("Talleres @nombre_empresa@ @lim_obli_red_capital@ #abs#");
}

void TestInformeHalvex::nombresComoTexto()
{
    QFETCH(QString, nombre);
    QVERIFY(abrir(nombre));
    generar();
    const QString texto = textoDocumento();
    QVERIFY(!texto.isEmpty());
    QVERIFY2(texto.contains(nombre), qPrintable(texto.left(600)));
    // No mark of the road is left behind.
    QVERIFY(!texto.contains(QChar(0xE000)));
}

void TestInformeHalvex::cierreDeMarcadores()
{
    // Every placeholder of every block is written by one of four runs (the
    // plain projection, an investment financed from outside, a loan for
    // liquidity, negative cash in year N) or is one the road fills itself.
    QVERIFY(abrir());
    QMap<Clave, QString> textos = bloques();
    if (textos.isEmpty())
        QSKIP(qPrintable(kSinContenido));
    QSet<QString> fijos { QStringLiteral("nombre_empresa"), QStringLiteral("empresavaloradora"),
                          QStringLiteral("saltodepagina") };
    QStringList imagenes;
    for (const CaminoHalvex::Imagen &i : CaminoHalvex::imagenesInforme(QString(), QString())) {
        imagenes << i.marca;
        fijos.insert(i.marca.mid(1, i.marca.size() - 2).toCaseFolded());
    }
    QSet<QString> escritas;
    QHash<QString, QString> formatos;
    struct Caso
    {
        const char *nombre;
        int tipo;
        bool externa;
        bool cajaNegativa;
    };
    const Caso casos[] = { { "proyección", 0, false, false },
                           { "inversión con financiación externa", 1, true, false },
                           { "préstamo de liquidez", 2, false, false },
                           { "caja negativa en el año N", 0, false, true } };
    for (const Caso &c : casos) {
        if (&c != casos)
            QVERIFY(abrir());
        QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE mobe_datos SET tipoplanestrategico = ?, "
                                                "financiacionexterna = ?"),
                                 { c.tipo, c.externa ? -1 : 0 }));
        if (c.cajaNegativa) {
            QVERIFY(
                // MariaDB assigns left to right, each from the values set before it.
                m_mundo.ejecutar(QStringLiteral("UPDATE contablebpgc SET npa1iii = npa1iii - 2 * nabvi, "
                                                "nabvi = -nabvi WHERE idcontablebpgc = ?"),
                                 { m_modelo.claveN }));
            // Capital moved out of the reserves: the equity stays, the legal
            // limit (two thirds of the capital) rises above it, and the
            // capitalisation chart draws the limit's zone.
            for (const qint64 clave : { m_modelo.claveNmenos1, m_modelo.claveN })
                QVERIFY(
                    m_mundo.ejecutar(QStringLiteral("UPDATE contablebpgc SET npa1i1 = npa1i1 + 400000, "
                                                    "npa1iii = npa1iii - 400000 WHERE idcontablebpgc = ?"),
                                     { clave }));
        }
        common::setFindings(&m_lista);
        generar();
        QVERIFY2(m_camino->Tdatos, c.nombre);
        for (int slot = 0; slot < common::ReportVariableStore::Slots; ++slot) {
            for (const common::ReportVariableRow &r : m_mundo.store().open(slot)->rows()) {
                const QString nombre = r.nombre.mid(1, r.nombre.size() - 2).toCaseFolded();
                formatos.insert(nombre, r.formato);
                if (r.rellena)
                    escritas.insert(nombre);
            }
        }
        // A picture stands in at most one block of the report.
        QString todo;
        for (const Clave &k : clavesDeLasReglas())
            todo += textos.value(k);
        for (const QString &i : imagenes)
            QVERIFY2(todo.count(i, Qt::CaseInsensitive) <= 1, qPrintable(QLatin1String(c.nombre) + u' ' + i));
        common::setFindings(nullptr);
        if (data::ErroresFRM::hayInstancia())
            data::ErroresFRM::instancia()->Unload();
        cleanup();
        init();
    }

    static const QRegularExpression cero(QStringLiteral("#c1@5#|#c[2-5]#"));
    static const QRegularExpression condicional(QStringLiteral("#si(positivo|negativo)[^#\\s]*#?"));
    static const QRegularExpression desnudo(QStringLiteral("(^|[^@])#n(\\+[0-9])?#"));
    QStringList sinEscribir;
    for (auto it = textos.cbegin(); it != textos.cend(); ++it) {
        const QString clave = QStringLiteral("(%1,%2) ").arg(it.key().first).arg(it.key().second);
        QString html = it.value();
        QVERIFY2(!html.contains(QStringLiteral("@periodo@"), Qt::CaseInsensitive), qPrintable(clave));
        QVERIFY2(!html.contains(QStringLiteral("#n+5#")), qPrintable(clave));
        html.replace(cero, QString());
        QVERIFY2(!desnudo.match(html.replace(marcador(), QStringLiteral("@x@"))).hasMatch(),
                 qPrintable(clave));
        for (auto m = marcador().globalMatch(it.value().simplified().replace(cero, QString()));
             m.hasNext();) {
            const QString nombre = m.next().captured(1);
            const QString f = nombre.toCaseFolded();
            const bool hipotesis = it.key() == Clave(4, 3) && marcaOperacionesContinuadas(nombre);
            if (!hipotesis && !fijos.contains(f) && !escritas.contains(f))
                sinEscribir << clave + nombre;
        }
        // Marked rows: zero rows hold amounts, a conditional marker once, in
        // a row whose second cell holds one number.
        QTextDocument documento;
        documento.setHtml(it.value());
        QStringList condicionales;
        for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
            QTextCursor cursor(b);
            QTextTable *tabla = cursor.currentTable();
            if (!tabla || tabla->cellAt(cursor).column() != 0
                || tabla->cellAt(cursor).firstCursorPosition().block() != b)
                continue;
            const int fila = tabla->cellAt(cursor).row();
            QStringList celdas;
            for (int col = 0; col < tabla->columns(); ++col) {
                const QTextTableCell celda = tabla->cellAt(fila, col);
                QTextCursor a = celda.firstCursorPosition();
                a.setPosition(celda.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                celdas << a.selectedText();
            }
            const QString linea = celdas.join(u'|');
            if (cero.match(linea).hasMatch()) {
                for (auto m = marcador().globalMatch(QString(linea).replace(cero, QString())); m.hasNext();) {
                    const QString f = m.next().captured(1).toCaseFolded();
                    QVERIFY2(formatos.value(f, QStringLiteral("M")) == QStringLiteral("M"),
                             qPrintable(clave + f));
                }
            }
            const QRegularExpressionMatch c = condicional.match(linea);
            if (c.hasMatch()) {
                condicionales << c.captured(0);
                const QString segunda = celdas.value(1).trimmed();
                int n = 0;
                for (auto m = marcador().globalMatch(segunda); m.hasNext(); m.next())
                    ++n;
                QVERIFY2(n == 1, qPrintable(clave + linea));
            }
        }
        QCOMPARE(QSet<QString>(condicionales.cbegin(), condicionales.cend()).size(), condicionales.size());
    }
    QVERIFY2(sinEscribir.isEmpty(),
             qPrintable(QStringLiteral("written by no run: ") + sinEscribir.join(QStringLiteral(", "))));
}

VENNICK_TEST_WIDGETS_MAIN(TestInformeHalvex)
#include "tst_informehalvex.moc"
