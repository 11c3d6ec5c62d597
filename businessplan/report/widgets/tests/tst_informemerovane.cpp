// merovane's business-plan report from the workspace's acceptance to the
// finished document, offscreen: the fixture company's plan loaded and
// computed by the real calculation object (its fill, charts and store), the
// real rules, tables and report window over the blocks and contents rows of
// the built desktop database, the header and pictures of the built
// installation; the program database on the engine under test. The
// document: blocks in the rules' order, the five tables, the charts and
// covers, the contents with page numbers, no placeholder left; the
// data-check list's Continuar against the direct path and its two ways out;
// a second report; a model without a plan row; every placeholder of the
// content written by one of four plans or filled by the road; and the
// template book, written as a PDF.
#include "businessplan/calc/imagenesplan.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/report/corvane2008.h"
#include "businessplan/report/widgets/tests/caminofixture.h"
#include "common/messagerecorder.h"
#include "common/tests/support/widgetsmain.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/tests/support/formatosinforme.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QtTest>

#include <functional>

using informenegocio::CaminoMerovane;
using merovanetest::Escenario;
using recorridotest::Clave;

namespace {

const QString kSinContenido
    = QStringLiteral("merovane's business-plan report content is not in the built installation yet");

// The refusal of a calculation object whose load failed.
const QString kSinEstados
    = QStringLiteral("Error en CalcularVariables: no se han calculado los estados del plan.");

// A table of the document: its rows, each the plain text of its cells.
using Tabla = QList<QStringList>;

QList<Tabla> tablasDelDocumento(QTextDocument *documento)
{
    QList<Tabla> tablas;
    const std::function<void(QTextFrame *)> recorrer = [&](QTextFrame *marco) {
        for (QTextFrame *hijo : marco->childFrames()) {
            if (auto *tabla = qobject_cast<QTextTable *>(hijo)) {
                Tabla filas;
                for (int r = 0; r < tabla->rows(); ++r) {
                    QStringList celdas;
                    for (int c = 0; c < tabla->columns(); ++c) {
                        const QTextTableCell celda = tabla->cellAt(r, c);
                        QTextCursor a = celda.firstCursorPosition();
                        a.setPosition(celda.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                        celdas << (celda.column() == c ? a.selectedText().simplified() : QString());
                    }
                    filas << celdas;
                }
                tablas << filas;
            }
            recorrer(hijo);
        }
    };
    recorrer(documento->rootFrame());
    return tablas;
}

// The first table with a row whose first cell is `primera`; -1 when none.
qsizetype tablaCon(const QList<Tabla> &tablas, const QString &primera, qsizetype desde = 0)
{
    for (qsizetype t = desde; t < tablas.size(); ++t) {
        for (const QStringList &fila : tablas.at(t)) {
            if (fila.value(0) == primera)
                return t;
        }
    }
    return -1;
}

// The first table with a cell holding `texto`; -1 when none.
qsizetype tablaConTexto(const QList<Tabla> &tablas, const QString &texto, qsizetype desde = 0)
{
    for (qsizetype t = desde; t < tablas.size(); ++t) {
        for (const QStringList &fila : tablas.at(t)) {
            if (fila.join(u'|').contains(texto))
                return t;
        }
    }
    return -1;
}

// The rows of `tabla` whose first cell is one of `primeras`, by that cell.
QStringList primerasCeldas(const Tabla &tabla, const QStringList &primeras)
{
    QStringList vistas;
    for (const QStringList &fila : tabla) {
        if (primeras.contains(fila.value(0)))
            vistas << fila.value(0);
    }
    return vistas;
}

// Whether a row of `tabla` holds every text of `textos` (in any of its cells).
bool hayFilaCon(const Tabla &tabla, const QStringList &textos)
{
    for (const QStringList &fila : tabla) {
        const QString junta = fila.join(u'|');
        if (std::all_of(textos.cbegin(), textos.cend(), [&](const QString &t) { return junta.contains(t); }))
            return true;
    }
    return false;
}

// The row of `tabla` whose first cell is `primera`, its cells joined.
QString filaDe(const Tabla &tabla, const QString &primera)
{
    for (const QStringList &fila : tabla) {
        if (fila.value(0) == primera)
            return fila.join(u'|');
    }
    return QString();
}

// The picture placeholders of the road: the sixteen of its table and the
// break-even chart's.
QStringList marcasDeImagen()
{
    QStringList marcas;
    for (const CaminoMerovane::Imagen &i : CaminoMerovane::imagenesInforme(QString(), QString()))
        marcas << i.marca;
    marcas << QStringLiteral("@graficopuntomuerto@");
    return marcas;
}

// A block's text as the merge sees it.
QString textoPlano(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

} // namespace

class TestInformeMerovane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void informeCompleto();
    void continuarComoElCaminoDirecto();
    void salidasDeLaLista_data();
    void salidasDeLaLista();
    void segundoInforme();
    void sinFilaDelPlan();
    void cierreDeMarcadores();
    void libroDePlantillas();

private:
    bool abrir(const merovanetest::Merovane::Opciones &opciones = {});
    report::Corvane_AnalisisFRM *ventanaInforme();
    QString textoDocumento();
    QMap<Clave, QString> bloques();
    // Whether the built content holds the business-plan report's blocks.
    bool hayContenido();
    // The keys the rules choose for the run just made, the opening first.
    QList<Clave> clavesDeLasReglas();
    // The same with the blocks the element builder puts at its anchor:
    // the heading and one table per element type of the fixture.
    QList<Clave> clavesDelDocumento();
    QStringList errores() const;

    merovanetest::Merovane m_mundo;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
};

void TestInformeMerovane::initTestCase()
{
    QString why;
    bool sinServidor = false;
    if (!m_mundo.prepararBase(&why, &sinServidor)) {
        if (sinServidor && !testsupport::runningInCi())
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
}

void TestInformeMerovane::cleanupTestCase()
{
    m_mundo.soltarBase();
}

void TestInformeMerovane::init()
{
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

void TestInformeMerovane::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_mundo.cerrar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_mensajes.reset();
}

bool TestInformeMerovane::abrir(const merovanetest::Merovane::Opciones &opciones)
{
    QString why;
    if (!m_mundo.abrir(&why, opciones)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    m_mensajes->clear();
    return true;
}

report::Corvane_AnalisisFRM *TestInformeMerovane::ventanaInforme()
{
    return recorridotest::ventanaInforme(m_mundo.ventana());
}

QString TestInformeMerovane::textoDocumento()
{
    return recorridotest::textoDocumento(m_mundo.ventana());
}

QMap<Clave, QString> TestInformeMerovane::bloques()
{
    return recorridotest::bloques(m_mundo.db());
}

bool TestInformeMerovane::hayContenido()
{
    const QMap<Clave, QString> b = bloques();
    return b.contains(Clave(0, 0)) && b.contains(Clave(1, 1)) && b.contains(Clave(3, 0));
}

QList<Clave> TestInformeMerovane::clavesDeLasReglas()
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
    m_mundo.camino().rutina().ImponerTextoAnalisis2008(m_mundo.camino().TDatos(), valores);
    common::setFindings(antes);
    return QList<Clave> { Clave(0, -2) } + grabados.claves;
}

QList<Clave> TestInformeMerovane::clavesDelDocumento()
{
    QList<Clave> claves = clavesDeLasReglas();
    const qsizetype ancla = claves.indexOf(Clave(1, 7));
    if (ancla >= 0) {
        QSet<int> tipos;
        for (const merovanetest::Elemento &e : merovanetest::presupuesto())
            tipos.insert(e.tipo);
        QList<Clave> elementos { Clave(1, 20) };
        for (qsizetype i = 0; i < tipos.size(); ++i)
            elementos << Clave(1, 21);
        for (qsizetype i = 0; i < elementos.size(); ++i)
            claves.insert(ancla + 1 + i, elementos.at(i));
    }
    return claves;
}

QStringList TestInformeMerovane::errores() const
{
    QStringList e;
    for (const QString &t : m_mensajes->texts()) {
        if (t.startsWith(QStringLiteral("Error en")) || t.startsWith(QStringLiteral("Variable no encontrada"))
            || t.startsWith(QStringLiteral("No se puede insertar")))
            e << t;
    }
    return e;
}

void TestInformeMerovane::informeCompleto()
{
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar();
    QVERIFY2(errores().isEmpty(), qPrintable(errores().join(u'\n')));
    // The fixture plan passes every data check: nothing listed, the
    // document finished at once.
    QVERIFY2(m_mundo.hallazgos().codigos.isEmpty(),
             qPrintable(QString::number(m_mundo.hallazgos().codigos.value(0))));
    QVERIFY(!w.generando());
    QVERIFY(!data::ErroresFRM::hayInstancia() || !data::ErroresFRM::instancia()->isVisible());
    report::Corvane_AnalisisFRM *v = ventanaInforme();
    QVERIFY(v);
    QVERIFY(!v->panelVisible());
    QVERIFY(!businessplan::RunGuard::held());
    // The run's calculation object and its charts in the user's preview folder.
    QVERIFY(m_mundo.camino().TDatos());
    QVERIFY(m_mundo.camino().TDatos()->cargado());
    QCOMPARE(m_mundo.camino().TDatos()->Idano, merovanetest::IdAno);
    const QDir vista(businessplan::carpetaVistaPrevia(m_mundo.contexto().programa().LocalPath_UAC));
    QStringList graficos;
    for (const QStringView f : businessplan::ImagenesGraficos)
        graficos << f.toString();
    graficos << businessplan::ImagenCuadroMandoPng.toString();
    for (const QString &f : graficos)
        QVERIFY2(QFileInfo(vista.filePath(f)).size() > 0, qPrintable(vista.filePath(f)));

    if (!hayContenido())
        QSKIP(qPrintable(kSinContenido));
    // Every block the rules and the tables chose is in the content.
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'\n')));
    const QMap<Clave, QString> textos = bloques();
    const QList<Clave> claves = clavesDelDocumento();
    const QString texto = textoDocumento();
    const QString orden = recorridotest::fueraDeOrden(texto, textos, claves);
    QVERIFY2(orden.isEmpty(), qPrintable(orden));
    QString todo;
    for (const Clave &c : claves)
        todo += textoPlano(textos.value(c));

    // The five tables: staff and salaries with the three jobs in key order,
    // the salary totals, both services, both taxes, one table per element type.
    const QList<Tabla> tablas = tablasDelDocumento(v->Texto().documento());
    QStringList cargos;
    for (const merovanetest::Trabajo &t : merovanetest::plantilla())
        cargos << t.cargo;
    const qsizetype personal = tablaCon(tablas, cargos.first());
    QVERIFY2(personal >= 0, "no staff table");
    const qsizetype sueldos = tablaCon(tablas, cargos.first(), personal + 1);
    QVERIFY2(sueldos >= 0, "no salaries table");
    QCOMPARE(primerasCeldas(tablas.at(personal), cargos), cargos);
    QCOMPARE(primerasCeldas(tablas.at(sueldos), cargos), cargos);
    const Tabla &p = tablas.at(personal);
    const Tabla &s = tablas.at(sueldos);
    QVERIFY2(hayFilaCon(p, { cargos.at(0), QStringLiteral("Autónomo"), QStringLiteral("1.100,00") }),
             qPrintable(filaDe(p, cargos.at(0))));
    QVERIFY2(hayFilaCon(p, { cargos.at(1), QStringLiteral("Cuenta Ajena"), QStringLiteral("950,00") }),
             qPrintable(filaDe(p, cargos.at(1))));
    QVERIFY2(hayFilaCon(p, { cargos.at(2), QStringLiteral("Cuenta Ajena"), QStringLiteral("800,00") }),
             qPrintable(filaDe(p, cargos.at(2))));
    QVERIFY2(hayFilaCon(s, { cargos.at(0), QStringLiteral("0,00"), QStringLiteral("1.250,00") }),
             qPrintable(filaDe(s, cargos.at(0))));
    QVERIFY2(hayFilaCon(s, { cargos.at(1), QStringLiteral("760,00"), QStringLiteral("2.300,00") }),
             qPrintable(filaDe(s, cargos.at(1))));
    QVERIFY2(hayFilaCon(s, { cargos.at(2), QStringLiteral("315,00"), QStringLiteral("950,00") }),
             qPrintable(filaDe(s, cargos.at(2))));
    QVERIFY2(hayFilaCon(s, { QStringLiteral("1.075,00"), QStringLiteral("4.500,00") }), "no salary totals");

    const qsizetype servicios = tablaCon(tablas, QStringLiteral("Arrendamientos y cánones"));
    QVERIFY2(servicios >= 0, "no row of the second service");
    QVERIFY(hayFilaCon(tablas.at(servicios), { QStringLiteral("Mensual"), QStringLiteral("100,00") }));
    QVERIFY2(hayFilaCon(tablas.at(servicios),
                        { QStringLiteral("Arrendamientos y cánones"), QStringLiteral("Mensual"),
                          QStringLiteral("900,00"), QStringLiteral("21%") }),
             qPrintable(filaDe(tablas.at(servicios), QStringLiteral("Arrendamientos y cánones"))));
    const qsizetype tributos = tablaCon(tablas, QStringLiteral("Impuesto sobre Bienes Inmuebles"));
    QVERIFY2(tributos >= 0, "no row of the second tax");
    QVERIFY(hayFilaCon(tablas.at(tributos), { QStringLiteral("Anual"), QStringLiteral("450,00") }));
    QVERIFY(hayFilaCon(tablas.at(tributos),
                       { QStringLiteral("Impuesto sobre Bienes Inmuebles"), QStringLiteral("Anual"),
                         QStringLiteral("150,00") }));

    // Software (type 4) first, then the machines in key order, the second
    // one's row inserted and numbered 2.
    const qsizetype programas = tablaConTexto(tablas, QStringLiteral("Programa de gestión y TPV"));
    QVERIFY2(programas >= 0, "no element table of type 4");
    QVERIFY(hayFilaCon(tablas.at(programas), { QStringLiteral("1.500,00") }));
    const qsizetype maquinas = tablaConTexto(tablas, QStringLiteral("Horno de convección"));
    QVERIFY2(maquinas > programas, "no element table of type 8 after the one of type 4");
    QCOMPARE(tablaConTexto(tablas, QStringLiteral("Amasadora de espiral")), maquinas);
    QVERIFY(hayFilaCon(tablas.at(maquinas),
                       { QStringLiteral("Horno de convección"), QStringLiteral("12.000,00") }));
    QVERIFY2(hayFilaCon(tablas.at(maquinas),
                        { QStringLiteral("2"), QStringLiteral("Amasadora de espiral"),
                          QStringLiteral("3.000,00"), QStringLiteral("21 %"), QStringLiteral("10 Años") }),
             qPrintable(filaDe(tablas.at(maquinas), QStringLiteral("2"))));
    QVERIFY(texto.contains(QStringLiteral("Aplicaciones informáticas")));
    QVERIFY(texto.contains(QStringLiteral("Maquinaria")));

    // The projected balance sheet squares in every year, the opening one included.
    qsizetype balances = 0;
    for (const Tabla &t : tablas) {
        QStringList activo;
        QStringList pasivo;
        for (const QStringList &fila : t) {
            if (fila.value(0).startsWith(QStringLiteral("TOTAL ACTIVO")))
                activo = fila.mid(1);
            else if (fila.value(0).startsWith(QStringLiteral("TOTAL PATRIMONIO NETO Y PASIVO")))
                pasivo = fila.mid(1);
        }
        if (activo.isEmpty() && pasivo.isEmpty())
            continue;
        ++balances;
        QCOMPARE(activo.size(), 6);
        QCOMPARE(pasivo, activo);
    }
    QCOMPARE(balances, 1);

    // Both descriptions and both names of the plan row.
    QVERIFY(texto.contains(textoPlano(merovanetest::kProyecto).trimmed()));
    QVERIFY(texto.contains(textoPlano(merovanetest::kProducto).trimmed()));
    if (todo.contains(QStringLiteral("@empresavalorada@")))
        QVERIFY(texto.contains(merovanetest::kValorada));
    if (todo.contains(QStringLiteral("@empresavaloradora@")))
        QVERIFY(texto.contains(merovanetest::kValoradora));

    // Each picture placeholder of the appended blocks became one picture;
    // without the break-even analysis its chart's placeholder went.
    int esperadas = 0;
    for (const QString &m : marcasDeImagen()) {
        const qsizetype n = todo.count(m);
        QVERIFY2(n <= 1, qPrintable(m));
        if (m != QStringLiteral("@graficopuntomuerto@"))
            esperadas += int(n);
    }
    QSet<QString> nombres;
    int vistas = 0;
    for (QTextBlock b = v->Texto().documento()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                nombres.insert(f.toImageFormat().name());
                ++vistas;
            }
        }
    }
    // Both analyses: the two covers, the scorecard, the two evolution
    // charts, the returns and solvency charts and the eight formulas.
    QCOMPARE(esperadas, 15);
    QCOMPARE(vistas, esperadas);
    QCOMPARE(int(nombres.size()), esperadas);

    // No placeholder, year mark or table marker left.
    static const QRegularExpression resto(QStringLiteral("@[^@\\n]*@|#[^#\\s]+#"));
    const QRegularExpressionMatch m = resto.match(texto);
    QVERIFY2(!m.hasMatch(), qPrintable(m.captured(0)));
    QVERIFY2(!texto.contains(u'@'), qPrintable(texto.mid(texto.indexOf(u'@') - 40, 80)));

    // The contents: a heading of this report once, on the page its contents
    // line gives; a heading of the other report neither in the text nor in
    // the contents.
    QSqlQuery q(m_mundo.db());
    QVERIFY(q.exec(QStringLiteral("SELECT texto, textotoc, numpagina FROM toc ORDER BY idtoc")));
    int presentes = 0;
    while (q.next()) {
        const QString encabezado = q.value(0).toString();
        const QString linea = q.value(1).toString();
        const int pagina = q.value(2).toInt();
        const QRegularExpression fila(QStringLiteral("^") + QRegularExpression::escape(linea)
                                          + QStringLiteral(" \\.+\\t(\\d+)$"),
                                      QRegularExpression::MultilineOption);
        if (todo.contains(encabezado)) {
            ++presentes;
            QCOMPARE(texto.count(encabezado), 1);
            QVERIFY2(pagina > 1, qPrintable(encabezado));
            QCOMPARE(fila.match(texto).captured(1), QString::number(pagina));
        } else {
            QVERIFY2(!texto.contains(encabezado), qPrintable(encabezado));
            QVERIFY2(!texto.contains(linea), qPrintable(linea));
        }
    }
    QVERIFY(presentes > 0);

    // The report as the user saves it, for review.
    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    QVERIFY(QDir().mkpath(carpeta));
    const QString fichero
        = carpeta + QStringLiteral("/merovane_informe_%1.pdf").arg(testsupport::engineName(m_mundo.motor()));
    QString error;
    QVERIFY2(report::guardarPdf(v->Texto(), fichero, &error), qPrintable(error));
    qInfo("report: %s, %d pages", qPrintable(fichero), v->Texto().paginas());

    // The same report as DOC and RTF, read back as pages against the PDF.
    const QStringList diferencias = testsupport::guardarYCompararFormatos(
        v->Texto(), testsupport::indiceDe(m_mundo.db()), carpeta, QStringLiteral("merovane_informe_%1").arg(testsupport::engineName(m_mundo.motor())));
    for (const QString &d : diferencias)
        qWarning("%s", qPrintable(d));
    QVERIFY(diferencias.isEmpty());
}

void TestInformeMerovane::continuarComoElCaminoDirecto()
{
    // A tax rate outside its band (code 1), not listed: the document is
    // finished at once.
    QVERIFY(abrir());
    QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE mobe_datos SET tasa_impositiva = ? WHERE idano = ?"),
                             { 40.0, merovanetest::IdAno }));
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.aceptar();
    QVERIFY(m_mundo.hallazgos().codigos.contains(1));
    QVERIFY(!w.generando());
    QVERIFY(ventanaInforme());
    const QString directo = textoDocumento();
    const QString htmlDirecto = ventanaInforme()->Texto().html();
    QVERIFY(!directo.isEmpty());

    // Listed, the road waits with the report window's panel up; Continuar
    // finishes the same document.
    m_mundo.hallazgos().codigos.clear();
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar();
    QVERIFY(m_mundo.hallazgos().codigos.contains(1));
    const QString fallo = recorridotest::continuarComoSinLista(w, directo, htmlDirecto);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    QVERIFY2(errores().isEmpty(), qPrintable(errores().join(u'\n')));
}

void TestInformeMerovane::salidasDeLaLista_data()
{
    QTest::addColumn<bool>("porBarraDeTitulo");
    QTest::newRow("salir y revisar") << false;
    QTest::newRow("cierre de la lista") << true;
}

void TestInformeMerovane::salidasDeLaLista()
{
    QFETCH(bool, porBarraDeTitulo);
    QVERIFY(abrir());
    QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE mobe_datos SET tasa_impositiva = ? WHERE idano = ?"),
                             { 40.0, merovanetest::IdAno }));
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar();
    const QString fallo = recorridotest::salirDeLaLista(m_mundo.ventana(), porBarraDeTitulo);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    QVERIFY(!businessplan::RunGuard::held());
}

void TestInformeMerovane::segundoInforme()
{
    // The second report unloads the first one's window and makes its own,
    // with the same text.
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.aceptar();
    QPointer<report::Corvane_AnalisisFRM> primera = ventanaInforme();
    QVERIFY(primera);
    QVERIFY(primera->isVisible());
    const QString texto = textoDocumento();

    m_mundo.aceptar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.generando());
    QVERIFY(!primera || !primera->isVisible());
    report::Corvane_AnalisisFRM *segunda = ventanaInforme();
    QVERIFY(segunda);
    QVERIFY(segunda != primera.data());
    QVERIFY(segunda->isVisible());
    QVERIFY(m_mundo.camino().TDatos() && m_mundo.camino().TDatos()->cargado());
    QCOMPARE(textoDocumento(), texto);
    QVERIFY2(errores().isEmpty(), qPrintable(errores().join(u'\n')));
}

void TestInformeMerovane::sinFilaDelPlan()
{
    // The load's message and the engine's refusal, no box of the road's
    // own; the report window unloaded and no data-check list.
    merovanetest::Merovane::Opciones opciones;
    opciones.sinFilaPlan = true;
    QVERIFY(abrir(opciones));
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList textos = m_mensajes->texts();
    QVERIFY2(textos.size() == 2, qPrintable(textos.join(u'\n')));
    QVERIFY2(textos.at(0).startsWith(QStringLiteral("Error en CargarDatos: ")), qPrintable(textos.at(0)));
    QCOMPARE(textos.at(1), kSinEstados);
    QVERIFY(!w.generando());
    QVERIFY(!w.Analisis());
    QVERIFY(!ventanaInforme());
    QVERIFY(!data::ErroresFRM::hayInstancia() || !data::ErroresFRM::instancia()->isVisible());
    QVERIFY(!businessplan::RunGuard::held());
    QVERIFY(!charts::ForecastWindowWidget::instance().isVisible());
}

void TestInformeMerovane::cierreDeMarcadores()
{
    // Every placeholder of every block is written by one of four plans (in
    // the store's table of its year) or is one the road or the tables fill.
    QVERIFY(abrir());
    const QMap<Clave, QString> textos = bloques();
    if (!hayContenido())
        QSKIP(qPrintable(kSinContenido));
    m_mundo.cerrar();

    QStringList fijos {
        QStringLiteral("@empresavalorada@"),     QStringLiteral("@empresavaloradora@"),
        QStringLiteral("@saltodepagina@"),       QStringLiteral("@descripcionproyecto@"),
        QStringLiteral("@descripcionproducto@"), QStringLiteral("@tablas_elementos_inversion@"),
        QStringLiteral("@siguiente_tabla@")
    };
    fijos << marcasDeImagen();
    // The table builders' placeholders, matched as written (some hold blanks).
    const QStringList deTablas {
        QStringLiteral("@cargo_1@"),
        QStringLiteral("@Nº_trabajador_cargo_1@"),
        QStringLiteral("@ss_cargo_1@"),
        QStringLiteral("@Sueldo_liquido_cargo_1@"),
        QStringLiteral("@cargo_cf_1@"),
        QStringLiteral("@Nº_trabajador_cargo_cf_1@"),
        QStringLiteral("@ss_empresa_11@"),
        QStringLiteral("@Gasto_mensual_sueldo_cargo_1@"),
        QStringLiteral("@total_ss_mensual_empresa@"),
        QStringLiteral("@total_sys_mensual_empresa@"),
        QStringLiteral("@perioricidad_Material de Oficina@"),
        QStringLiteral("@bi_Material de Oficina@"),
        QStringLiteral("@%iva_Material de Oficina@"),
        QStringLiteral("@periodicidad_iae@"),
        QStringLiteral("@importe_iae@"),
        QStringLiteral("@TIPO_ELEMENTO11_DESCRIPCION@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_CANTIDAD@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_IMPORTE@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_%IVA@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_ANO_AMORTIZACION@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11@"),
    };

    // What the four runs wrote, by year slot, and the format of each name.
    std::array<QSet<QString>, common::ReportVariableStore::Slots> escritas;
    QHash<QString, QString> formatos;
    const struct
    {
        Escenario escenario;
        const char *nombre;
        std::function<bool(const QList<Clave> &)> rama;
    } casos[] = {
        { Escenario::Nominal, "nominal",
          [](const QList<Clave> &c) {
              return c.contains(Clave(1, 16)) && c.contains(Clave(3, 11))
                  && std::any_of(c.cbegin(), c.cend(), [](const Clave &k) {
                         return k.first == 3 && k.second >= 6 && k.second <= 10;
                     });
          } },
        { Escenario::Autoempleo, "self-employment",
          [](const QList<Clave> &c) {
              return std::any_of(c.cbegin(), c.cend(), [](const Clave &k) {
                  return k.first == 3 && k.second >= 1 && k.second <= 5;
              });
          } },
        { Escenario::FondosPropios, "fully own-funded",
          [](const QList<Clave> &c) {
              return c.contains(Clave(1, 17));
          } },
        { Escenario::TesoreriaNegativa, "negative cash in years 2 and 4",
          [](const QList<Clave> &c) {
              return c.contains(Clave(3, 13));
          } },
    };
    for (const auto &c : casos) {
        merovanetest::Merovane::Opciones opciones;
        opciones.escenario = c.escenario;
        QVERIFY(abrir(opciones));
        m_mundo.aceptar();
        QVERIFY2(errores().isEmpty(), qPrintable(QLatin1String(c.nombre) + u' ' + errores().join(u'\n')));
        QVERIFY2(ventanaInforme() && !m_mundo.ventana().generando(), c.nombre);
        for (int slot = 0; slot < common::ReportVariableStore::Slots; ++slot) {
            const std::unique_ptr<common::ReportVariableTable> tabla = m_mundo.store().open(slot);
            QVERIFY(tabla);
            for (const common::ReportVariableRow &r : tabla->rows()) {
                const QString nombre = r.nombre.toCaseFolded();
                formatos.insert(nombre, r.formato);
                if (r.rellena)
                    escritas[slot].insert(nombre);
            }
        }
        const QList<Clave> claves = clavesDeLasReglas();
        QVERIFY2(c.rama(claves), c.nombre);
        if (c.escenario == Escenario::TesoreriaNegativa) {
            const std::optional<common::ReportVariableRow> n
                = m_mundo.store().open(0)->find(QStringLiteral("@años_tesoreria_negativa@"));
            QVERIFY(n);
            QCOMPARE(n->valortexto, QStringLiteral("Año 2, Año 4"));
        }
        // A picture stands in at most one block of the report.
        QString todo;
        for (const Clave &k : claves)
            todo += textoPlano(textos.value(k));
        for (const QString &i : marcasDeImagen())
            QVERIFY2(todo.count(i) <= 1, qPrintable(QLatin1String(c.nombre) + u' ' + i));
        cleanup();
        init();
    }

    static const QRegularExpression marcador(QStringLiteral("@([^@\\s#<>]+)@(#n(\\+([1-5]))?#)?(ABS)?"));
    static const QRegularExpression anos(QStringLiteral("#n(\\+\\d)?#"));
    QStringList sinEscribir;
    for (auto it = textos.cbegin(); it != textos.cend(); ++it) {
        const QString clave = QStringLiteral("(%1,%2) ").arg(it.key().first).arg(it.key().second);
        QString plano = textoPlano(it.value());
        QVERIFY2(!plano.contains(QStringLiteral("@empresa@")), qPrintable(clave));
        QVERIFY2(!plano.contains(QStringLiteral("@periodo@")), qPrintable(clave));
        for (const QString &t : deTablas)
            plano.replace(t, QStringLiteral(" "));
        for (const QString &f : std::as_const(fijos))
            plano.replace(f, QStringLiteral(" "));
        for (auto m = marcador.globalMatch(plano); m.hasNext();) {
            const QRegularExpressionMatch x = m.next();
            const QString nombre = QString(u'@' + x.captured(1) + u'@').toCaseFolded();
            const bool conAno = !x.captured(2).isEmpty();
            const int slot = x.captured(4).isEmpty() ? 0 : x.captured(4).toInt();
            if (!escritas[slot].contains(nombre))
                sinEscribir << clave + x.captured(0);
            else if (conAno && formatos.value(nombre).compare(u"T", Qt::CaseInsensitive) == 0)
                sinEscribir << clave + x.captured(0) + QStringLiteral(" (a text with a year)");
        }
        // A year mark stands right after a variable.
        const QString resto = QString(plano).replace(marcador, QStringLiteral(" "));
        const QRegularExpressionMatch suelto = anos.match(resto);
        QVERIFY2(!suelto.hasMatch(), qPrintable(clave + suelto.captured(0)));
    }
    QVERIFY2(sinEscribir.isEmpty(),
             qPrintable(QStringLiteral("written by no run: ") + sinEscribir.join(QStringLiteral(", "))));
}

void TestInformeMerovane::libroDePlantillas()
{
    // Every block in key order with its key and condition, for review.
    QVERIFY(abrir());
    if (bloques().isEmpty())
        QSKIP(qPrintable(kSinContenido));
    QString fallo;
    const QString nombre = m_mundo.motor() == testsupport::Engine::SQLite
        ? QStringLiteral("merovane_libro_de_plantillas.pdf")
        : QStringLiteral("merovane_libro_de_plantillas_%1.pdf").arg(testsupport::engineName(m_mundo.motor()));
    const QString fichero
        = recorridotest::escribirLibroDePlantillas(m_mundo.conexion(), m_mundo.store(), nombre, &fallo);
    QVERIFY2(!fichero.isEmpty(), qPrintable(fallo));
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    qInfo("template book: %s", qPrintable(fichero));
}

VENNICK_TEST_WIDGETS_MAIN(TestInformeMerovane)
#include "tst_informemerovane.moc"
