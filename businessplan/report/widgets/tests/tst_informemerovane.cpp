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
#include "charts/tests/support/textoslegibles.h"
#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "common/tests/support/widgetsmain.h"
#include "report/editortexto.h"
#include "report/guardarinforme.h"
#include "report/tests/support/formatosinforme.h"
#include "report/tests/support/informesalida.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/vistatexto.h"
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
#include <QTemporaryDir>
#include <QTextTable>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using informenegocio::CaminoMerovane;
using merovanetest::Escenario;
using recorridotest::Clave;

namespace {

const QString kSinContenido
    = QStringLiteral("merovane's business-plan report content is not in the built installation yet");

// The refusal of a calculation object whose load failed.
const QString kSinEstados
    = QStringLiteral("Error en CalcularVariables: no se han calculado los estados del plan.");

using merovanetest::Tabla;
using merovanetest::tablasDelDocumento;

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
        const QString junta = fila.join(u'|').replace(QChar::Nbsp, u' ');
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

// An amount as the report prints it ("-114.000,00", a joined minus, a
// no-break space); NaN when it is none.
double importe(QString t)
{
    t.remove(QChar(0x2060)).remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(u'€').remove(u'.');
    t.replace(QChar(0x2212), u'-').replace(QChar(0x2011), u'-').replace(u',', u'.');
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

// The sum, over every table, of column `columna` of the rows whose first
// cell is one of `primeras`; NaN when no row has one.
double sumaDeFilas(const QList<Tabla> &tablas, const QStringList &primeras, int columna)
{
    double suma = 0.0;
    bool vista = false;
    for (const Tabla &t : tablas) {
        for (const QStringList &fila : t) {
            if (primeras.contains(fila.value(0))) {
                suma += importe(fila.value(columna));
                vista = true;
            }
        }
    }
    return vista ? suma : std::numeric_limits<double>::quiet_NaN();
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
    void frasesConSusCifras_data();
    void frasesConSusCifras();
    void estadosQueCuadran();
    void tablasEnDocYRtf();
    void continuarComoElCaminoDirecto();
    void salidasDeLaLista_data();
    void salidasDeLaLista();
    void segundoInforme();
    void segundoInformePregunta_data();
    void segundoInformePregunta();
    void cerrarEspacioConCambiosPregunta_data();
    void cerrarEspacioConCambiosPregunta();
    void sinFilaDelPlan();
    void sinPersonal();
    void cierreDeMarcadores();
    void libroDePlantillas();

private:
    bool abrir(const merovanetest::Merovane::Opciones &opciones = {});
    report::Corvane_AnalisisFRM *ventanaInforme();
    // The workspace's acceptance; the report window, or null after an error.
    report::Corvane_AnalisisFRM *informeAceptado();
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

report::Corvane_AnalisisFRM *TestInformeMerovane::informeAceptado()
{
    m_mundo.aceptar();
    if (!errores().isEmpty()) {
        qWarning("%s", qPrintable(errores().join(u'\n')));
        return nullptr;
    }
    return ventanaInforme();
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
    // Every chart the road draws reads: no text on another, none past the edge.
    testsupport::TextosLegibles legibles(QStringLiteral("merovane"));
    QVERIFY(abrir());
    workspace::Empresas1 &w = m_mundo.ventana();
    m_mundo.hallazgos().listar = true;
    m_mundo.aceptar();
    QVERIFY(legibles.imagenes() > 0);
    QVERIFY2(legibles.fallos().isEmpty(), qPrintable(legibles.informe()));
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
                          QStringLiteral("900,00"), QStringLiteral("21,00 %") }),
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
                          QStringLiteral("3.000,00"), QStringLiteral("21,00 %"), QStringLiteral("10 Años") }),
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
        // The blocks hold the contents line of every heading, as " 0.".
        if (todo.count(encabezado) > todo.count(linea + QStringLiteral(" 0."))) {
            ++presentes;
            // The heading once, and its contents line, which reads as it.
            QCOMPARE(linea, encabezado);
            QCOMPARE(texto.count(encabezado), 2);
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

void TestInformeMerovane::frasesConSusCifras_data()
{
    // A sentence's amount (the pattern's group) and the rows of the
    // statements it quotes, in the column of its year (1 the opening).
    QTest::addColumn<QString>("frase");
    QTest::addColumn<QStringList>("filas");
    QTest::addColumn<int>("columna");
    const QString cifra = QStringLiteral("(\\S+,\\d\\d)\\s?€");
    QTest::newRow("investment payments of the start-up")
        << QStringLiteral("pagos por inversiones de ") + cifra
        << QStringList { QStringLiteral("6. Pagos por inversiones") } << 1;
    QTest::newRow("bank debt of the opening balance")
        << QStringLiteral("recoge ") + cifra + QStringLiteral(" de deuda bancaria")
        << QStringList { QStringLiteral("2. Deudas con entidades de crédito") } << 1;
    QTest::newRow("opening cash of the funding plan")
        << QStringLiteral("La tesorería inicial, de ") + cifra
        << QStringList { QStringLiteral("1. Tesorería") } << 1;
    QTest::newRow("opening cash of the statements")
        << QStringLiteral("el efectivo pasa de ") + cifra << QStringList { QStringLiteral("1. Tesorería") } << 1;
    QTest::newRow("cash at the end of the fifth year")
        << QStringLiteral("en la apertura a ") + cifra << QStringList { QStringLiteral("1. Tesorería") } << 6;
}

void TestInformeMerovane::frasesConSusCifras()
{
    QFETCH(QString, frase);
    QFETCH(QStringList, filas);
    QFETCH(int, columna);
    QVERIFY(abrir());
    if (!hayContenido())
        QSKIP(qPrintable(kSinContenido));
    report::Corvane_AnalisisFRM *v = informeAceptado();
    QVERIFY(v);
    const QString texto = textoDocumento();
    const QRegularExpressionMatch m = QRegularExpression(frase).match(texto);
    QVERIFY2(m.hasMatch(), qPrintable(frase));
    const double dicha = importe(m.captured(1));
    QVERIFY2(!std::isnan(dicha), qPrintable(m.captured(0)));
    const double impresa = sumaDeFilas(tablasDelDocumento(v->Texto().documento()), filas, columna);
    QVERIFY2(!std::isnan(impresa), qPrintable(filas.join(u',')));
    QVERIFY2(std::abs(dicha - impresa) < 0.005,
             qPrintable(QStringLiteral("%1 against %2").arg(m.captured(0)).arg(impresa, 0, 'f', 2)));
    QVERIFY2(dicha != 0.0, qPrintable(m.captured(0)));
}

void TestInformeMerovane::estadosQueCuadran()
{
    // The statements as printed: the cash flow of every year ends on the
    // balance sheet's cash; the financial expenses carry the minus sign of
    // the other expenses; the stock change of goods bought is inside their
    // consumption, not a line of finished products; no "1 meses".
    QVERIFY(abrir());
    if (!hayContenido())
        QSKIP(qPrintable(kSinContenido));
    report::Corvane_AnalisisFRM *v = informeAceptado();
    QVERIFY(v);
    const QList<Tabla> tablas = tablasDelDocumento(v->Texto().documento());
    const QStringList efectivo { QStringLiteral("VII. Efectivo y otros activos líquidos equivalentes") };
    const QStringList final { QStringLiteral("Efectivo o equivalentes al final del ejercicio") };
    // Every column, the start-up's too, adds up: the three flows make the
    // change of cash, which takes the year's opening cash to its closing
    // (each printed figure rounded to the cent).
    const auto fila = [&](const char *primera, int c) {
        return sumaDeFilas(tablas, { QString::fromUtf8(primera) }, c);
    };
    for (int c = 1; c <= 6; ++c) {
        const double balance = sumaDeFilas(tablas, efectivo, c);
        const double flujo = sumaDeFilas(tablas, final, c);
        QVERIFY2(std::abs(balance - flujo) < 0.005,
                 qPrintable(QStringLiteral("year %1: %2 against %3").arg(c - 1).arg(flujo).arg(balance)));
        const double cambio = fila("E) AUMENTO O DISMINUCIÓN NETA DEL EFECTIVO O EQUIVALENTES", c);
        const double flujos = fila("5. Flujos de efectivo de las actividades de explotación", c)
            + fila("8. Flujos de efectivo de las actividades de inversión", c)
            + fila("12. Flujos de efectivo de las actividades de financiación", c);
        QVERIFY2(std::abs(cambio - flujos) < 0.02,
                 qPrintable(QStringLiteral("year %1: %2 against %3").arg(c - 1).arg(cambio).arg(flujos)));
        QVERIFY2(std::abs(flujo - fila("Efectivo o equivalentes al comienzo del ejercicio", c) - cambio) < 0.02,
                 qPrintable(QStringLiteral("year %1").arg(c - 1)));
    }
    bool conGastos = false;
    for (int c = 2; c <= 6; ++c) {
        const double gastos = sumaDeFilas(tablas, { QStringLiteral("13. Gastos financieros") }, c);
        QVERIFY2(gastos <= 0.0, qPrintable(QString::number(gastos)));
        // The only financial line: the financial result.
        QCOMPARE(gastos, sumaDeFilas(tablas, { QStringLiteral("A.2) RESULTADO FINANCIERO") }, c));
        conGastos = conGastos || gastos < 0.0;
    }
    QVERIFY(conGastos);
    // The supplies follow the sales, as the text says: the same share of
    // them every year.
    const double parte = fila("4. Aprovisionamientos", 2) / fila("1. Importe neto de la cifra de negocios", 2);
    QVERIFY2(parte < 0.0, qPrintable(QString::number(parte)));
    for (int c = 3; c <= 6; ++c) {
        const double otra = fila("4. Aprovisionamientos", c) / fila("1. Importe neto de la cifra de negocios", c);
        QVERIFY2(std::abs(otra - parte) < 1e-6, qPrintable(QStringLiteral("year %1: %2").arg(c - 1).arg(otra)));
    }
    const QString texto = textoDocumento();
    QVERIFY(texto.contains(QStringLiteral("varían cada año como las ventas")));
    QVERIFY(!texto.contains(QStringLiteral("productos terminados")));
    static const QRegularExpression unMeses(QStringLiteral("(?<![\\d,.])1 meses"));
    QVERIFY2(!unMeses.match(texto).hasMatch(), qPrintable(unMeses.match(texto).captured(0)));
}

void TestInformeMerovane::tablasEnDocYRtf()
{
    // The tables' rows and the elements' descriptions reach the saved DOC
    // and RTF, read back by the office, with no placeholder. The files do
    // not depend on the engine: SQLite only.
    if (m_mundo.motor() != testsupport::Engine::SQLite)
        QSKIP("the saved files are the same on every engine");
    if (common::ToolRun::findProgram(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice is not installed");
    QVERIFY(abrir());
    if (!hayContenido())
        QSKIP(qPrintable(kSinContenido));
    report::Corvane_AnalisisFRM *v = informeAceptado();
    QVERIFY(v);
    QTemporaryDir dir;
    QStringList esperados;
    for (const merovanetest::Trabajo &t : merovanetest::plantilla())
        esperados << t.cargo;
    esperados << QStringLiteral("Arrendamientos y cánones") << QStringLiteral("Impuesto sobre Bienes Inmuebles")
              << QStringLiteral("Programa de gestión y TPV") << QStringLiteral("Amasadora de espiral")
              << QStringLiteral("4.500,00");
    for (const char *nombre : { "informe.doc", "informe.rtf" }) {
        QString fichero = dir.filePath(QString::fromLatin1(nombre));
        common::MessageRecorder mensajes;
        report::OpcionesConversor opciones;
        opciones.carpeta = dir.filePath(QStringLiteral("conversor"));
        QVERIFY2(report::guardarInforme(v->Texto(), fichero, mensajes, opciones),
                 qPrintable(mensajes.texts().join(u'\n')));
        const QString texto = testsupport::textoPorLaOficina(fichero, dir.filePath(QStringLiteral("perfil")));
        QVERIFY2(!texto.isEmpty(), nombre);
        for (const QString &e : std::as_const(esperados))
            QVERIFY2(texto.contains(e), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(nombre), e)));
        QVERIFY2(!texto.contains(u'@'), qPrintable(texto.mid(texto.indexOf(u'@') - 40, 80)));
    }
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

// A new report while one is open asks first, naming the changes the user
// typed into it; No keeps the open one as it is and generates nothing.
void TestInformeMerovane::segundoInformePregunta_data()
{
    QTest::addColumn<bool>("editado");
    QTest::addColumn<common::MessageAnswer>("respuesta");
    QTest::newRow("no changes, Sí: replaced") << false << common::MessageAnswer::Yes;
    QTest::newRow("no changes, No: kept") << false << common::MessageAnswer::No;
    QTest::newRow("changes, Sí: replaced") << true << common::MessageAnswer::Yes;
    QTest::newRow("changes, No: kept with them") << true << common::MessageAnswer::No;
}

void TestInformeMerovane::segundoInformePregunta()
{
    QFETCH(bool, editado);
    QFETCH(common::MessageAnswer, respuesta);
    QVERIFY(abrir());
    m_mundo.aceptar();
    QPointer<report::Corvane_AnalisisFRM> primera = ventanaInforme();
    QVERIFY(primera);
    QVERIFY(!primera->cambiosSinGuardar());
    if (editado) {
        primera->Texto().setSelectionStart(0);
        QTest::keyClicks(primera->vistaTexto(), QStringLiteral("Nota del consultor. "));
        QVERIFY(primera->cambiosSinGuardar());
    }
    const QString texto = textoDocumento();
    m_mensajes->clear();
    m_mensajes->queueAnswer(respuesta);
    m_mundo.aceptar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const common::MessageRecorder::Record pregunta = m_mensajes->records().value(0);
    QCOMPARE(pregunta.buttons, common::MessageButtons::YesNo);
    QCOMPARE(pregunta.text.contains(QStringLiteral("cambios sin guardar")), editado);
    // With changes to lose the default answer keeps them.
    QCOMPARE(pregunta.defaultButton,
             editado ? common::MessageDefaultButton::Second : common::MessageDefaultButton::First);
    QVERIFY(!m_mundo.ventana().generando());
    if (respuesta == common::MessageAnswer::No) {
        QVERIFY(primera);
        QCOMPARE(ventanaInforme(), primera.data());
        QCOMPARE(textoDocumento(), texto);
        QCOMPARE(primera->cambiosSinGuardar(), editado);
        return;
    }
    QVERIFY(!primera || !primera->isVisible());
    report::Corvane_AnalisisFRM *segunda = ventanaInforme();
    QVERIFY(segunda && segunda != primera.data());
    QVERIFY(!segunda->cambiosSinGuardar());
    // Only the one question: the unloaded window does not ask again.
    QCOMPARE(m_mensajes->count(common::MessageRecorder::Kind::Message), 1);
}

// Closing the workspace takes the open report with it: edits not saved
// are asked about first, and Cancelar keeps both windows.
void TestInformeMerovane::cerrarEspacioConCambiosPregunta_data()
{
    QTest::addColumn<bool>("editado");
    QTest::addColumn<common::MessageAnswer>("respuesta");
    QTest::addColumn<bool>("cerrado");
    QTest::newRow("no changes: closes without asking") << false << common::MessageAnswer::Cancel << true;
    QTest::newRow("changes, Cancelar: both stay") << true << common::MessageAnswer::Cancel << false;
    QTest::newRow("changes, No: closes") << true << common::MessageAnswer::No << true;
}

void TestInformeMerovane::cerrarEspacioConCambiosPregunta()
{
    QFETCH(bool, editado);
    QFETCH(common::MessageAnswer, respuesta);
    QFETCH(bool, cerrado);
    QVERIFY(abrir());
    m_mundo.aceptar();
    QPointer<report::Corvane_AnalisisFRM> informe = ventanaInforme();
    QVERIFY(informe);
    if (editado) {
        informe->Texto().setSelectionStart(0);
        QTest::keyClicks(informe->vistaTexto(), QStringLiteral("Nota del consultor. "));
    }
    workspace::Empresas1 &w = m_mundo.ventana();
    w.show();
    m_mensajes->clear();
    m_mensajes->queueAnswer(respuesta);
    QCOMPARE(w.close(), cerrado);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(m_mensajes->count(common::MessageRecorder::Kind::Message), editado ? 1 : 0);
    if (editado)
        QCOMPARE(m_mensajes->records().value(0).buttons, common::MessageButtons::YesNoCancel);
    QCOMPARE(w.isVisible(), !cerrado);
    if (!cerrado) {
        QCOMPARE(ventanaInforme(), informe.data());
        QVERIFY(informe->cambiosSinGuardar());
    }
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

void TestInformeMerovane::sinPersonal()
{
    // Every job deleted and the plan row's staff totals at 0, as the wizard
    // leaves them: the report says there is no staff, with its number, and
    // leaves no placeholder of the two staff tables.
    QVERIFY(abrir());
    if (!hayContenido())
        QSKIP(qPrintable(kSinContenido));
    QVERIFY(m_mundo.ejecutar(QStringLiteral("DELETE FROM mobe_sueldos_y_salarios WHERE idano = ?"),
                             { merovanetest::IdAno }));
    QVERIFY(m_mundo.ejecutar(
        QStringLiteral("UPDATE mobe_datos SET gastos_sys_anual_total = ?, ss_mensual_total = ? WHERE idano = ?"),
        { 0.0, 0.0, merovanetest::IdAno }));
    m_mundo.aceptar();
    QVERIFY2(errores().isEmpty(), qPrintable(errores().join(u'\n')));
    report::Corvane_AnalisisFRM *v = ventanaInforme();
    QVERIFY(v);
    const QString texto = textoDocumento();
    QVERIFY2(!texto.contains(u'@'), qPrintable(texto.mid(texto.indexOf(u'@') - 40, 80)));
    QVERIFY2(texto.contains(QStringLiteral("el número de personas de la plantilla del primer año es 0")),
             qPrintable(texto.mid(texto.indexOf(QStringLiteral("plantilla del primer")) - 20, 120)));
    const QList<Tabla> tablas = tablasDelDocumento(v->Texto().documento());
    const qsizetype personal = tablaCon(tablas, QStringLiteral("Sin personal previsto"));
    QVERIFY2(personal >= 0, "no staff table");
    const qsizetype sueldos = tablaCon(tablas, QStringLiteral("Sin personal previsto"), personal + 1);
    QVERIFY2(sueldos >= 0, "no salaries table");
    QVERIFY(hayFilaCon(tablas.at(personal), { QStringLiteral("0"), QStringLiteral("0,00") }));
    QVERIFY2(hayFilaCon(tablas.at(sueldos), { QStringLiteral("Total"), QStringLiteral("0,00") }),
             qPrintable(filaDe(tablas.at(sueldos), QStringLiteral("Total"))));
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
