// A consultant's road through quintara on the engine under test, offscreen:
// three years of a machining shop's accounts typed into the historical data
// window (a six-year period, Spanish-format amounts), an interest of 4,75 %
// typed into the purpose window, the report composed and saved as PDF, DOC
// and RTF, each read back as text. The value is the one of the typed years
// alone, no empty year is valued, the typed amounts stand as typed, and the
// two cash-effect tables keep the sign of the valuation's figures. And a
// plant nursery made as a new company and walked to its saved report with
// the keys alone.
#include "charts/widgets/surfaceview.h"
#include "common/messagerecorder.h"
#include "common/procesos.h"
#include "common/programcontext.h"
#include "common/tests/support/teclasalt.h"
#include "common/tests/support/widgetsmain.h"
#include "common/vbformat.h"
#include "common/widgets/retornofoco.h"
#include "common/widgets/teclado.h"
#include "data/widgets/rejillaregistros.h"
#include "programs/quintara/ventanasquintara.h"
#include "report/guardarinforme.h"
#include "report/tests/pdfherramientas.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/report/widgets/tests/informefixture.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/parametrosvaloracion.h"
#include "valuation/ui/widgets/capitalcirculante.h"
#include "valuation/ui/widgets/finalidadinformefrm.h"
#include "valuation/ui/widgets/introducirdatosfrm.h"
#include "workspace/widgets/tests/support/empresaconteclas.h"
#include "workspace/widgets/tests/support/teclasinforme.h"
#include "workspace/widgets/ventanasmodelo.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(valuation::Campo)

namespace {

// The thirteen input rows of the grid, in the order Enter walks them.
constexpr int FilasEntrada[] = { 2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 16, 18, 19 };

// What the consultant types for one year, row by row (FilasEntrada).
struct AnoTecleado
{
    int ano;
    QStringList textos;
};

// 2017 to 2019 stay empty: the shop's accounts start in 2020.
const QList<AnoTecleado> &tecleados()
{
    static const QList<AnoTecleado> anos {
        { 2020,
          { "45.000", "12.000", "591.000", "210.000", "0", "85.000", "140.500,50", "800.000", "62.000",
            "240.000", "96.000", "48.000", "9.600" } },
        { 2021,
          { "43.000", "15.000", "604.000", "245.000", "0", "88.000", "152.300", "840.000", "71.500",
            "215.000", "99.500", "51.000", "8.900" } },
        { 2022,
          { "41.000", "18.000", "618.000", "282.000", "0", "91.500", "158.000", "905.000", "79.000",
            "190.000", "104.000", "53.500", "7.650,25" } },
    };
    return anos;
}

// A typed amount as a number ("140.500,50": 140500.5).
double importe(const QString &texto)
{
    QString t = texto;
    t.remove(u'.');
    t.replace(u',', u'.');
    return t.toDouble();
}

double cifra(const AnoTecleado &a, int fila)
{
    for (int i = 0; i < 13; ++i) {
        if (FilasEntrada[i] == fila)
            return importe(a.textos.at(i));
    }
    return 0;
}

QString euros(double v)
{
    return common::Format(v, QStringLiteral("#,##0.00"));
}

// The free cash flow of each year after the first, from the typed figures
// alone: net result, plus depreciation, plus interest after tax, plus the
// cash effect of the changes in working capital and gross fixed assets.
struct Flujos
{
    QList<double> flte, nof, variacion;
};

Flujos flujosDe(const QList<AnoTecleado> &a, double tasa)
{
    Flujos r;
    const auto bruto = [](const AnoTecleado &x) {
        return std::abs(cifra(x, 3)) + cifra(x, 2) + cifra(x, 4) + std::abs(cifra(x, 5)) + cifra(x, 6);
    };
    const auto circulante = [](const AnoTecleado &x) {
        return cifra(x, 8) + cifra(x, 9) - cifra(x, 16);
    };
    for (qsizetype k = 1; k < a.size(); ++k) {
        const double nof = circulante(a[k - 1]) - circulante(a[k]);
        const double variacion = bruto(a[k - 1]) - bruto(a[k]);
        const double ahorro = std::abs(cifra(a[k], 19)) * (1 - tasa / 100);
        r.nof << nof;
        r.variacion << variacion;
        r.flte << cifra(a[k], 12) + cifra(a[k], 18) + ahorro + nof + variacion;
    }
    return r;
}

Flujos flujosTecleados(double tasa)
{
    return flujosDe(tecleados(), tasa);
}

// The text of a DOC or RTF file, converted back by the office converter
// with a profile of its own; empty when it could not.
QString textoOffice(const QString &fichero, QString *porque)
{
    QTemporaryDir dir;
    const QString perfil = QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString();
    common::ToolRun run(QStringLiteral("soffice"),
                        { QStringLiteral("-env:UserInstallation=") + perfil, QStringLiteral("--headless"),
                          QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                          QStringLiteral("--outdir"), dir.path(), fichero });
    run.setTimeLimit(120000);
    run.run();
    QFile salida(dir.filePath(QFileInfo(fichero).completeBaseName() + QStringLiteral(".txt")));
    if (!salida.open(QIODevice::ReadOnly)) {
        *porque = QStringLiteral("soffice wrote no text for ") + fichero;
        return QString();
    }
    return QString::fromUtf8(salida.readAll());
}

// Words and numbers as a reader sees them: runs of blanks as one, the
// typographic minus as "-", the PDF's "fi" and "fl" ligatures as letters.
QString plano(QString t)
{
    t.replace(QChar(0x00A0), u' ');
    t.replace(QChar(0x2212), u'-');
    t.replace(QChar(0xFB01), QStringLiteral("fi"));
    t.replace(QChar(0xFB02), QStringLiteral("fl"));
    return t.simplified();
}

// The header row of a per-year table as the PDF prints it: its words, and
// where its last word ends across the text of its page (0 at the left edge
// of the text, 1 at its right edge).
struct CabeceraAnos
{
    QStringList palabras;
    double fin = 0;
};

// Every header row of the per-year tables ("Componente (€)", "Estimación
// (€)", "Año (€)"), read from the words' boxes in the PDF.
QList<CabeceraAnos> cabecerasDeAnos(const QString &fichero)
{
    struct Palabra
    {
        double x0, y0, x1;
        QString texto;
    };
    static const QRegularExpression pagina(QStringLiteral("<page [^>]*>(.*?)</page>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression palabra(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    const QString cajas = testsupport::ejecutarPoppler(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), fichero, QStringLiteral("-") });
    QList<CabeceraAnos> cabeceras;
    for (auto p = pagina.globalMatch(cajas); p.hasNext();) {
        QList<Palabra> palabras;
        double izquierda = 1e9, derecha = 0;
        for (auto w = palabra.globalMatch(p.next().captured(1)); w.hasNext();) {
            const QRegularExpressionMatch m = w.next();
            palabras.append({ m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                              m.captured(4) });
            izquierda = std::min(izquierda, palabras.constLast().x0);
            derecha = std::max(derecha, palabras.constLast().x1);
        }
        for (qsizetype i = 0; i + 1 < palabras.size(); ++i) {
            static const QStringList titulos { QStringLiteral("Componente"), QStringLiteral("Estimación"),
                                               QStringLiteral("Año") };
            if (!titulos.contains(palabras.at(i).texto) || palabras.at(i + 1).texto != QStringLiteral("(€)"))
                continue;
            CabeceraAnos c;
            for (const Palabra &w : palabras) {
                if (std::abs(w.y0 - palabras.at(i).y0) < 1 && w.x0 >= palabras.at(i).x0) {
                    c.palabras << w.texto;
                    c.fin = std::max(c.fin, (w.x1 - izquierda) / (derecha - izquierda));
                }
            }
            cabeceras << c;
        }
    }
    return cabeceras;
}

// A plant nursery's four years (2020 to 2023 of a model from 2018), row by
// row (FilasEntrada): a loss in 2021, the group investments (row 6) left
// blank in every year.
const QList<AnoTecleado> &viveros()
{
    static const QList<AnoTecleado> anos {
        { 2020,
          { "8.400", "2.100,40", "312.750", "96.300", "", "27.845,30", "41.260", "188.420", "14.310,75",
            "97.500", "33.180", "18.960,20", "4.870" } },
        { 2021,
          { "8.400", "3.780,40", "318.900", "115.420", "", "31.002", "38.915,65", "171.960,25", "-16.459,75",
            "104.250", "36.540", "19.220", "5.415,80" } },
        { 2022,
          { "9.150", "5.610", "329.480", "135.110", "", "29.780", "44.370", "183.905", "11.944,75", "92.800",
            "35.025,50", "19.690,10", "5.030" } },
        { 2023,
          { "9.150", "7.440,60", "341.265", "155.870,30", "", "33.415", "47.925,45", "205.322,85",
            "21.417,85", "81.350", "37.760", "20.785,30", "4.515,15" } },
    };
    return anos;
}

} // namespace

class TestCaminoValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void deLosDatosTecleadosAlInforme();
    void conLasTeclasDeLaListaAlInformeGuardado();
    void unaEmpresaNuevaConLasTeclasHastaElInforme();
    void clicEnElPeriodoNoCambiaElInforme();
    void escapeYCierreEnElHistorico();
    void letrasEnLaFinalidad_data();
    void letrasEnLaFinalidad();
    void frasesSegunLaHistoria_data();
    void frasesSegunLaHistoria();
    void blancosTeclasYPrimasHastaElPdf_data();
    void blancosTeclasYPrimasHastaElPdf();

private:
    enum class Entrada { Abajo, Tab, Arriba };
    void teclearHistoria();
    void teclearHistoria(const QSet<int> &blancas, Entrada entrada);
    void teclearInteres();
    double valorMedio();

    informetest::Quintara m_mundo;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    quintara::VentanasQuintara m_pasos;
};

void TestCaminoValoracion::initTestCase()
{
    INFORME_PREPARAR_BASE(m_mundo);
}

void TestCaminoValoracion::cleanupTestCase()
{
    m_mundo.soltarBase();
}

void TestCaminoValoracion::init()
{
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
}

void TestCaminoValoracion::cleanup()
{
    m_mundo.cerrar();
    m_mundo.setVentanas(nullptr);
    m_pasos.setVentanaPrevision(nullptr);
    m_mensajes.reset();
}

// The history window as the workspace opens it on the model's six years,
// typed with the keys: the first character opens the cell's editor, Enter
// commits and goes down, Up climbs back, Right goes to the next year.
void TestCaminoValoracion::teclearHistoria()
{
    teclearHistoria({}, Entrada::Abajo);
}

// The same typing with the rows of `blancas` left blank (Enter passes
// them), the grid reached as `entrada` says: Down from the title row, Tab
// from the box before it, or Up pressed on the first input row of every
// year before its first amount is typed.
void TestCaminoValoracion::teclearHistoria(const QSet<int> &blancas, Entrada entrada)
{
    const valoraciontest::Modelo &m = m_mundo.modelo();
    valuation::IntroducirdatosFRM ventana(m_mundo.conexion(), *common::messages(),
                                          informetest::instalacionConstruida());
    ventana.abrirModelo(m.idano, m.idempresa, m.fechaInicio, m.fechaFinal);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    auto *grid = ventana.findChild<QTableView *>(QStringLiteral("grid"));
    auto *txt = ventana.findChild<QLineEdit *>(QStringLiteral("txt"));
    QVERIFY(grid && txt);
    QCOMPARE(grid->model()->columnCount(), 6);
    if (entrada == Entrada::Tab) {
        // The box before the grid in the Tab order, then Tab: the first
        // input row is the current cell, shown and typed into.
        QWidget *antes = grid->previousInFocusChain();
        while (antes != grid
               && (!(antes->focusPolicy() & Qt::TabFocus) || !antes->isVisible() || !antes->isEnabled()))
            antes = antes->previousInFocusChain();
        antes->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(antes, Qt::Key_Tab);
        QVERIFY(grid->hasFocus());
        QCOMPARE(grid->currentIndex().row(), FilasEntrada[0]);
    } else {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
    }
    for (int c = 0; c < 3; ++c)
        QTest::keyClick(grid, Qt::Key_Right);
    for (const AnoTecleado &a : tecleados()) {
        QCOMPARE(grid->currentIndex().column(), a.ano - m.fechaInicio.year());
        if (entrada == Entrada::Arriba) {
            QTest::keyClick(grid, Qt::Key_Up);
            QCOMPARE(grid->currentIndex().row(), FilasEntrada[0]);
        }
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(grid->currentIndex().row(), FilasEntrada[i]);
            if (blancas.contains(FilasEntrada[i])) {
                QTest::keyClick(grid, Qt::Key_Return);
                continue;
            }
            const QString &t = a.textos.at(i);
            QTest::keyClick(grid, t.at(0).toLatin1());
            QVERIFY(txt->isVisible());
            QTest::keyClicks(txt, t.mid(1));
            QTest::keyClick(txt, Qt::Key_Return);
        }
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Right);
    }
    // The grid shows what was typed, the empty years stay empty.
    const auto celda = [&](int fila, int columna) {
        return grid->model()->index(fila, columna).data().toString();
    };
    QCOMPARE(celda(2, 3), QStringLiteral("45.000,00"));
    QCOMPARE(celda(2, 5), QStringLiteral("41.000,00"));
    QCOMPARE(celda(4, 3), QStringLiteral("591.000,00"));
    QCOMPARE(celda(9, 3), QStringLiteral("140.500,50"));
    QCOMPARE(celda(5, 4), QStringLiteral("-245.000,00"));
    QCOMPARE(celda(19, 5), QStringLiteral("7.650,25"));
    for (int c = 0; c < 3; ++c)
        QCOMPARE(celda(11, c), QString());
    for (int fila : blancas)
        for (int c = 3; c < 6; ++c)
            QCOMPARE(celda(fila, c), QString());
    QTest::mouseClick(ventana.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QVERIFY(!ventana.isVisible());
}

// The purpose window: 4,75 typed into the interest of the loans, Tab, Escape.
void TestCaminoValoracion::teclearInteres()
{
    valuation::FinalidadInformeFRM ventana(m_mundo.conexion(), *common::messages(),
                                           informetest::instalacionConstruida());
    ventana.setIdanoModelo(m_mundo.modelo().idano);
    ventana.Confirmar_Click();
    ventana.show();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    auto *interes = static_cast<QLineEdit *>(ventana.control(valuation::Campo::T2));
    interes->setFocus(Qt::MouseFocusReason);
    interes->selectAll();
    QTest::keyClicks(interes, QStringLiteral("4,75"));
    QTest::keyClick(interes, Qt::Key_Tab);
    QCOMPARE(interes->text(), QStringLiteral("4,75"));
    QTest::keyClick(&ventana, Qt::Key_Escape);
    QVERIFY(!ventana.isVisible());
}

double TestCaminoValoracion::valorMedio()
{
    const std::unique_ptr<common::ReportVariableTable> variables = m_mundo.store().open(0);
    const std::optional<common::ReportVariableRow> fila
        = variables ? variables->find(QStringLiteral("@media_valor_empresa@")) : std::nullopt;
    return fila ? fila->valor.toDouble() : std::nan("");
}

void TestCaminoValoracion::deLosDatosTecleadosAlInforme()
{
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    const valoraciontest::Modelo &m = m_mundo.modelo();
    // A model with its six-year period and no year typed yet.
    QVERIFY(m_mundo.ejecutar(QStringLiteral("DELETE FROM modelo WHERE idanomodelo = ?"), { m.idano }, &why));
    QCOMPARE(m.fechaInicio.year(), 2017);
    QCOMPARE(m.fechaFinal.year(), 2022);
    m_mensajes->clear();

    teclearHistoria();
    teclearInteres();
    QCOMPARE(m_mensajes->texts(), QStringList());
    QSqlQuery q(m_mundo.db());
    QVERIFY(q.exec(QStringLiteral("SELECT kd, t FROM anomodelo WHERE idano = %1").arg(m.idano)) && q.next());
    QCOMPARE(q.value(0).toDouble(), 4.75);
    const double tasa = q.value(1).toDouble();
    q.finish();
    // The empty years hold no figure.
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM modelo WHERE idanomodelo = %1 AND ano < 2020 AND "
                                  "(neto IS NOT NULL OR resultado IS NOT NULL OR cli IS NOT NULL)")
                       .arg(m.idano))
            && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    q.finish();

    // "4. Generar Informe", the valuation and the document.
    m_mundo.aceptar();
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));
    report::Corvane_AnalisisFRM *v = recorridotest::ventanaInforme(m_mundo.ventana());
    QVERIFY2(v, qPrintable(m_mensajes->texts().join(u'|')));
    const double valor = valorMedio();
    QVERIFY(std::isfinite(valor));

    // Saved as the user saves it, each file read back.
    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    QVERIFY(QDir().mkpath(carpeta));
    const QString base
        = carpeta + QStringLiteral("/quintara_camino_%1.").arg(testsupport::engineName(m_mundo.motor()));
    QMap<QString, QString> textos;
    const bool conOffice = !common::ToolRun::findProgram(QStringLiteral("soffice")).isEmpty();
    for (const char *ext : { "pdf", "doc", "rtf" }) {
        QString fichero = base + QLatin1String(ext);
        if (QLatin1String(ext) != QLatin1String("pdf") && !conOffice) {
            if (testsupport::runningInCi())
                QFAIL("soffice (libreoffice-writer-nogui) is not installed");
            continue;
        }
        QVERIFY2(report::guardarInforme(v->Texto(), fichero, *common::messages()),
                 qPrintable(m_mensajes->texts().join(u'|')));
        QString texto;
        if (QLatin1String(ext) == QLatin1String("pdf")) {
            REQUIERE_POPPLER();
            texto
                = testsupport::ejecutarPoppler(QStringLiteral("pdftotext"), { fichero, QStringLiteral("-") });
        } else {
            texto = textoOffice(fichero, &why);
        }
        QVERIFY2(!texto.isEmpty(), qPrintable(fichero + u' ' + why));
        textos.insert(QLatin1String(ext), plano(texto));
        qInfo("%s", qPrintable(fichero));
    }

    // The per-year tables have a column for each valued year and none for
    // the years without figures: the last year's column closes the table.
    const QList<CabeceraAnos> cabeceras = cabecerasDeAnos(base + QStringLiteral("pdf"));
    QCOMPARE(cabeceras.size(), 4);
    for (const CabeceraAnos &c : cabeceras) {
        const QStringList esperadas = c.palabras.first() == QStringLiteral("Componente")
            ? QStringList { QStringLiteral("Componente"), QStringLiteral("(€)"), QStringLiteral("2021"),
                            QStringLiteral("2022") }
            : QStringList { c.palabras.first(), QStringLiteral("(€)"), QStringLiteral("2023"),
                            QStringLiteral("2024") };
        QCOMPARE(c.palabras, esperadas);
        QVERIFY2(c.fin > 0.85, qPrintable(c.palabras.join(u' ') + QStringLiteral(" ends at %1").arg(c.fin)));
    }

    // What every output must say.
    const Flujos f = flujosTecleados(tasa);
    const double p = 0.25; // the model's weighting of its first usable year
    const double mediaFlte = p * f.flte.at(0) + (1 - p) * f.flte.at(1);
    for (auto it = textos.cbegin(); it != textos.cend(); ++it) {
        const QString &t = it.value();
        const auto esta = [&](const QString &buscado, const char *que) {
            const QByteArray porque = (it.key() + u' ' + QLatin1String(que) + u' ' + buscado).toUtf8();
            QVERIFY2(t.contains(buscado), porque.constData());
        };
        // The value of the typed years, and the figures it comes from.
        esta(euros(valor), "valor medio");
        for (double x : f.flte)
            esta(euros(x), "FLTE");
        esta(euros(mediaFlte), "FLTE medio");
        // No empty year is valued or named.
        for (const char *ano : { "2017", "2018", "2019" }) {
            const QByteArray porque = (it.key() + u' ' + QLatin1String(ano)).toUtf8();
            QVERIFY2(!t.contains(QLatin1String(ano)), porque.constData());
        }
        QVERIFY(!t.contains(QStringLiteral("carece de valor")));
        // The weighting is told as the means use it: a quarter on the first
        // year alone, not on "the first years".
        esta(QStringLiteral("en la que el primer año del periodo pesa un 25,00 %"), "ponderación");
        QVERIFY2(!t.contains(QStringLiteral("da más peso a los primeros")), qPrintable(it.key()));
        QVERIFY2(!t.contains(QStringLiteral("los primeros años")), qPrintable(it.key()));
        // The cover names the last year valued and the day of the report; no
        // placeholder is left.
        esta(QStringLiteral("Año 2022"), "portada");
        esta(m_mundo.contexto().programa().FechaLarga(QDate::currentDate()).toString(), "fecha");
        const QRegularExpressionMatch resto = QRegularExpression(QStringLiteral("@[^@\\s]+@")).match(t);
        QVERIFY2(!resto.hasMatch(), qPrintable(resto.captured(0)));
        // The typed amounts as typed: the last year's equity and loans, the
        // results and depreciation of the valued years.
        for (const QString &typed :
             { QStringLiteral("905.000,00"), QStringLiteral("190.000,00"), QStringLiteral("71.500,00"),
               QStringLiteral("79.000,00"), QStringLiteral("51.000,00"), QStringLiteral("53.500,00") })
            esta(typed, "tecleado");
        // The cash effect of working capital and fixed assets with its sign.
        for (qsizetype k = 0; k < f.nof.size(); ++k) {
            esta(euros(f.nof.at(k)), "NOF");
            esta(euros(f.variacion.at(k)), "activo fijo");
        }
    }

    // "Análisis Patrimonial": the working-capital chart of the valued model,
    // drawn and copied as drawn.
    struct : workspace::VentanaCapitalCirculante
    {
        valuation::CapitalCirculante ventana;
        void setTitulo(const QString &nombre, const QString &ano) override { ventana.setTitulo(nombre, ano); }
        void Grafico_Click() override { ventana.Grafico_Click(); }
        void setLabelempresa(const QString &texto) override { ventana.setLabelempresa(texto); }
        void mostrar(QWidget *owner) override { ventana.mostrar(owner); }
    } patrimonio;
    valuation::CapitalCirculante &capital = patrimonio.ventana;
    m_mundo.ventana().setVentanaCapitalCirculante(&patrimonio);
    auto *patrimonial = m_mundo.ventana().findChild<QPushButton *>(QStringLiteral("Command3"));
    QVERIFY(patrimonial);
    QTest::mouseClick(patrimonial, Qt::LeftButton);
    QTRY_VERIFY(capital.isVisible());
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.contains(QStringLiteral("Capital Circulante")), qPrintable(t));
    const auto coloresDe = [](const QImage &imagen) {
        QSet<QRgb> colores;
        for (int y = 0; y < imagen.height(); y += 4)
            for (int x = 0; x < imagen.width(); x += 4)
                colores.insert(imagen.pixel(x, y));
        return colores.size();
    };
    // The masses of the last year typed: equity and loans as typed.
    common::ReportVariableStore *variables = m_mundo.contexto().variablesInformes;
    QVERIFY(variables);
    const auto tabla = variables->open(0);
    QVERIFY(tabla);
    const auto masa = [&](const char *nombre) {
        const auto fila = tabla->find(QLatin1String(nombre));
        return fila ? fila->valor.toDouble() : -1.0;
    };
    QCOMPARE(masa("@N@"), 905000.0);
    QCOMPARE(masa("@PF@"), 190000.0);
    QCOMPARE(masa("@%AF@") + masa("@%AC@"), 100.0);
    // An empty frame with its title has some 60 colours; the boxes add more.
    QVERIFY(capital.VD()->isVisible());
    QVERIFY2(coloresDe(capital.VD()->image()) > 100, "the working-capital chart is empty");
    QTest::mouseClick(capital.findChild<QPushButton *>(QStringLiteral("Command12")), Qt::LeftButton);
    QVERIFY(coloresDe(QGuiApplication::clipboard()->image()) > 100);
    QTest::keyClick(&capital, Qt::Key_Escape);
    QVERIFY(!capital.isVisible());
    m_mundo.ventana().setVentanaCapitalCirculante(nullptr);

    // The same value as a model of the typed years alone.
    QVERIFY(m_mundo.ejecutar(
        QStringLiteral("UPDATE anomodelo SET fechainicio = ?, fechafinal = ? WHERE idano = ?"),
        { QDate(2020, 1, 1), QDate(2022, 12, 31), m.idano }, &why));
    workspace::ModeloValoracion solo;
    solo.IdanoModelo = m.idano;
    solo.MetodoPonderacion = 1;
    solo.desde = QStringLiteral("2020");
    solo.hasta = QStringLiteral("2022");
    solo.g = float(informetest::Quintara::datos().g);
    solo.Porcentajeponderacion = 25;
    solo.EmpresaValorada = QStringLiteral("Conservas del Cantábrico, S.L.");
    solo.EmpresaValoradora = informetest::kValoradora;
    m_mundo.valoracion().CargarModelo(solo);
    QVERIFY(m_mundo.valoracion().Calcular());
    QCOMPARE(valorMedio(), valor);
}

// The road with the keys alone, from the company list ("4. Generar
// Informe", Alt+4) to the report saved by Alt and G.
void TestCaminoValoracion::conLasTeclasDeLaListaAlInformeGuardado()
{
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    m_mundo.contexto().baseDatosLocal = &m_mundo.conexion();
    QString texto;
    recorridotest::informeConTeclas({ m_mundo.db(), &m_mundo.ventana(), m_mensajes.get(),
                                      QStringLiteral("quintara"), Qt::Key_4,
                                      testsupport::engineName(m_mundo.motor()) },
                                    &texto);
    if (QTest::currentTestFailed() || texto.isEmpty())
        return;
    QVERIFY2(texto.contains(QStringLiteral("Conservas del Cantábrico")), qPrintable(texto.left(400)));
}

// A company of its own made and typed with the keys alone, each key sent
// where the focus is: from the company list over the main window, the new
// company (Alt+A), the history window the wizard's message opens (its
// first year, then four years typed cell by cell, "Salir" by Alt+S), the
// purpose window (Alt+2: the start of the activity, the valuing firm, tax,
// interest, premiums, weighting, growth, the risk-free rate, the financial
// investments and cash, a description; Alt+S), the report (Alt+4) saved by
// Alt and G. The PDF names the company, prints the typed figures as typed
// and the free cash flows and their mean recomputed from them.
void TestCaminoValoracion::unaEmpresaNuevaConLasTeclasHastaElInforme()
{
    // The keys the shell installs: Enter on buttons, the window under a
    // closed one active again.
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    common::seguirVentanasActivas(*QCoreApplication::instance());
    m_mundo.setVentanas(&m_pasos);
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    m_pasos.setVentanaPrevision(&m_mundo.valoracion());
    m_mundo.contexto().baseDatosLocal = &m_mundo.conexion();
    const auto aLaVista = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    };
    const auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget *w = aLaVista();
        QVERIFY(w);
        QTest::keyClick(w, k, m);
    };
    // Character by character: the first may move the focus (a cell's editor).
    const auto teclear = [&](const QString &texto) {
        for (const QChar c : texto) {
            QWidget *w = aLaVista();
            QVERIFY(w);
            QTest::keyClicks(w, QString(c));
        }
    };
    const auto activa = [] {
        return QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QString();
    };
    const auto foco = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    const auto mensajes = [this] {
        return m_mensajes->texts().join(u'|');
    };

    workspace::Empresas1 &lista = m_mundo.ventana();
    m_mundo.principal().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_mundo.principal()));
    lista.show();
    lista.raise();
    lista.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&lista));
    // Alt+A over the main window would be its own "Reparar".
    QVERIFY(QTest::qWaitFor([&lista] { return QApplication::activeWindow() == &lista; }));
    m_mensajes->clear();

    // The new company; the wizard's message opens the history window.
    const QString nombre = QStringLiteral("Viveros del Segura, S.L.");
    const recorridotest::EmpresaTecleada nueva
        = recorridotest::empresaNuevaConTeclas(nombre, QStringLiteral("B30987654"));
    QVERIFY2(nueva.tecleado && !nueva.cerradoAMano, qPrintable(mensajes()));
    QTRY_COMPARE(activa(), QStringLiteral("IntroducirdatosFRM"));
    QVERIFY2(mensajes().contains(QStringLiteral("'Paso 3'")), qPrintable(mensajes()));
    m_mensajes->clear();
    QPointer<QWidget> historico = QApplication::activeWindow();
    auto *grid = historico->findChild<QTableView *>(QStringLiteral("grid"));
    QVERIFY(grid);
    QVERIFY2(testsupport::faltasDeTeclas(*historico).isEmpty(),
             qPrintable(testsupport::faltasDeTeclas(*historico).join(u'|')));

    // Its first year over the one it opens with: the six years from 2018.
    QCOMPARE(foco(), QStringLiteral("desde"));
    tecla(Qt::Key_A, Qt::ControlModifier);
    teclear(QStringLiteral("2018"));
    tecla(Qt::Key_Tab);
    QCOMPARE(foco(), QStringLiteral("hasta"));
    QCOMPARE(grid->model()->columnCount(), 6);
    QCOMPARE(static_cast<QLineEdit *>(QApplication::focusWidget())->text(), QStringLiteral("2023"));
    // Past "Salir" into the grid, on the first input row of 2018; 2018 and
    // 2019 stay empty.
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab);
    QCOMPARE(foco(), QStringLiteral("grid"));
    QCOMPARE(grid->currentIndex().row(), FilasEntrada[0]);
    QCOMPARE(grid->currentIndex().column(), 0);
    tecla(Qt::Key_Right);
    tecla(Qt::Key_Right);
    for (const AnoTecleado &a : viveros()) {
        QCOMPARE(grid->currentIndex().column(), a.ano - 2018);
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(grid->currentIndex().row(), FilasEntrada[i]);
            // A blank cell: Enter passes it.
            teclear(a.textos.at(i));
            tecla(Qt::Key_Return);
        }
        QCOMPARE(foco(), QStringLiteral("grid"));
        for (int i = 0; i < 12; ++i)
            tecla(Qt::Key_Up);
        tecla(Qt::Key_Right);
    }
    const auto celda = [grid](int fila, int columna) {
        return grid->model()->index(fila, columna).data().toString();
    };
    QCOMPARE(celda(2, 2), QStringLiteral("8.400,00"));
    QCOMPARE(celda(12, 3), QStringLiteral("-16.459,75"));
    QCOMPARE(celda(11, 5), QStringLiteral("205.322,85"));
    for (int c = 0; c < 6; ++c)
        QCOMPARE(celda(6, c), QString());
    QCOMPARE(celda(11, 1), QString());
    tecla(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(!historico || !historico->isVisible(), qPrintable(mensajes()));

    // Back on the list: "2. Finalidad" by Alt+2, typed field by field from
    // the purpose of the report (kept) on.
    QTRY_COMPARE(activa(), QStringLiteral("Empresas1"));
    tecla(Qt::Key_2, Qt::AltModifier);
    QTRY_COMPARE(activa(), QStringLiteral("FinalidadInformeFRM"));
    QPointer<QWidget> finalidad = QApplication::activeWindow();
    QVERIFY2(testsupport::faltasDeTeclas(*finalidad).isEmpty(),
             qPrintable(testsupport::faltasDeTeclas(*finalidad).join(u'|')));
    const auto campo = [&](valuation::Campo c) {
        return static_cast<valuation::FinalidadInformeFRM *>(finalidad.data())->control(c);
    };
    QCOMPARE(QApplication::focusWidget(), campo(valuation::Campo::Objetivo));
    const struct
    {
        valuation::Campo campo;
        const char *texto; // none: passed by Tab as it is
    } finalidadTecleada[] = {
        { valuation::Campo::inicioActividad, "2009" },
        { valuation::Campo::EmpresaValoradora, "Consultores del Sureste, S.L." },
        { valuation::Campo::T1, "25" },
        { valuation::Campo::T2, "3,9" },
        { valuation::Campo::T3, "12" },
        { valuation::Campo::T4, "4,5" },
        { valuation::Campo::ponderacion, nullptr },
        { valuation::Campo::T5, "40" },
        { valuation::Campo::T6, "1,5" },
        { valuation::Campo::T7, "3,2" },
        { valuation::Campo::c5_1, nullptr },
        { valuation::Campo::c5_0, "12.500" },
        { valuation::Campo::c5_2, "23.640,50" },
        { valuation::Campo::Texto, "Vivero de plantas ornamentales y forestales en la vega del Segura." },
    };
    for (const auto &f : finalidadTecleada) {
        tecla(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), campo(f.campo));
        if (f.texto)
            teclear(QString::fromUtf8(f.texto));
    }
    tecla(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(!finalidad || !finalidad->isVisible(), qPrintable(mensajes()));
    QCOMPARE(mensajes(), QString());
    QSqlQuery q(m_mundo.db());
    QVERIFY(q.prepare(QStringLiteral("SELECT a.t, a.kd, a.fechainicio, a.fechafinal FROM anomodelo a "
                                     "JOIN empresas e ON e.idempresa = a.idempresa WHERE e.nombre = ?")));
    q.addBindValue(nombre);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toDouble(), 25.0);
    QCOMPARE(q.value(1).toDouble(), 3.9);
    QCOMPARE(q.value(2).toDate().year(), 2018);
    QCOMPARE(q.value(3).toDate().year(), 2023);
    q.finish();

    // "4. Generar Informe" to the saved PDF.
    QTRY_COMPARE(activa(), QStringLiteral("Empresas1"));
    QString texto;
    recorridotest::informeConTeclas({ m_mundo.db(), &lista, m_mensajes.get(), QStringLiteral("quintara"),
                                      Qt::Key_4,
                                      testsupport::engineName(m_mundo.motor()) + QStringLiteral("_nueva") },
                                    &texto);
    if (QTest::currentTestFailed() || texto.isEmpty())
        return;
    texto = plano(texto);
    QVERIFY2(!texto.contains(u'@'), qPrintable(texto.mid(texto.indexOf(u'@') - 80, 160)));
    const auto esta = [&texto](const QString &buscado) {
        QVERIFY2(texto.contains(buscado), qPrintable(buscado));
    };
    esta(nombre);
    esta(QStringLiteral("Consultores del Sureste, S.L."));
    esta(QStringLiteral("Vivero de plantas ornamentales y forestales en la vega del Segura."));
    // The typed amounts as typed: the last year's equity and loans, the
    // results (the loss of 2021 among them) and depreciation, the cash and
    // the financial investments.
    for (const char *tecleado : { "205.322,85", "81.350,00", "-16.459,75", "11.944,75", "21.417,85",
                                  "19.220,00", "19.690,10", "20.785,30", "23.640,50", "12.500,00" })
        esta(QLatin1String(tecleado));
    // The free cash flows of 2021 to 2023 and their mean, recomputed from
    // the typed figures and the typed tax.
    const Flujos f = flujosDe(viveros(), 25);
    QCOMPARE(f.flte.size(), 3);
    for (double x : f.flte)
        esta(euros(x));
    const double media = (f.flte.at(0) + f.flte.at(1) + f.flte.at(2)) / 3;
    esta(QStringLiteral("la media aritmética histórica de 2021 a 2023, %1 €").arg(euros(media)));
    // The empty years are neither valued nor named.
    QVERIFY(!texto.contains(QStringLiteral("2018")));
    QVERIFY(!texto.contains(QStringLiteral("2019")));
}

// One click on the model's "Periodo del Modelo" cell and one elsewhere,
// no period picked: the model keeps its dates and the report its figures.
void TestCaminoValoracion::clicEnElPeriodoNoCambiaElInforme()
{
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    const valoraciontest::Modelo &m = m_mundo.modelo();
    m_mundo.aceptar();
    QVERIFY2(recorridotest::ventanaInforme(m_mundo.ventana()), qPrintable(m_mensajes->texts().join(u'|')));
    const double antes = valorMedio();
    QVERIFY(std::isfinite(antes));

    workspace::Empresas1 &espacio = m_mundo.ventana();
    espacio.show();
    QVERIFY(QTest::qWaitForWindowExposed(&espacio));
    espacio.activateWindow();
    auto *lista = espacio.findChild<data::RejillaRegistros *>(QStringLiteral("Lista2"));
    QVERIFY(lista);
    const QModelIndex celda = lista->model()->index(espacio.Modelos().currentRow(), 3);
    const QPoint centro = lista->visualRect(celda).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
    QTRY_VERIFY(lista->findChild<QComboBox *>(QStringLiteral("ElegirTrimestre")));
    QTest::mouseClick(espacio.findChild<QTextEdit *>(QStringLiteral("Texto2"))->viewport(), Qt::LeftButton);
    QSqlQuery q(m_mundo.db());
    QVERIFY(
        q.exec(QStringLiteral("SELECT fechainicio, fechafinal FROM anomodelo WHERE idano = %1").arg(m.idano))
        && q.next());
    QVERIFY(!common::isNullValue(q.value(0)) && !common::isNullValue(q.value(1)));
    q.finish();

    m_mensajes->clear();
    // The open report is replaced: the question answered Yes.
    m_mensajes->queueAnswer(common::MessageAnswer::Yes);
    m_mundo.aceptar();
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));
    QVERIFY(recorridotest::ventanaInforme(m_mundo.ventana()));
    QCOMPARE(valorMedio(), antes);

    // A model without its dates is refused with what to do, no run-time
    // text, before the open report is touched.
    report::Corvane_AnalisisFRM *abierto = recorridotest::ventanaInforme(m_mundo.ventana());
    QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE anomodelo SET fechainicio = NULL WHERE idano = ?"),
                             { m.idano }, &why));
    QVERIFY(espacio.Modelos().requery());
    m_mensajes->clear();
    m_mundo.aceptar();
    QCOMPARE(m_mensajes->count(), 1);
    QCOMPARE(m_mensajes->last().text, valuation::SinPeriodoHistorico.toString());
    QCOMPARE(recorridotest::ventanaInforme(m_mundo.ventana()), abierto);
}

// The history window as the workspace owns it: Escape in a cell gives the
// cell its amount back and closes nothing behind; a close with a cell being
// typed asks; a refused text keeps the cursor in its cell; "101,000" is
// asked about.
void TestCaminoValoracion::escapeYCierreEnElHistorico()
{
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    const valoraciontest::Modelo &m = m_mundo.modelo();
    workspace::Empresas1 &espacio = m_mundo.ventana();
    espacio.show();
    QVERIFY(QTest::qWaitForWindowExposed(&espacio));
    const auto guardado = [&](int ano) {
        QSqlQuery q(m_mundo.db());
        q.prepare(
            QStringLiteral("SELECT activofijointangible FROM modelo WHERE idanomodelo = ? AND ano = ?"));
        q.addBindValue(m.idano);
        q.addBindValue(ano);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    };
    const int ano = m.fechaInicio.year();
    const QVariant original = guardado(ano);

    QPointer<valuation::IntroducirdatosFRM> ventana = new valuation::IntroducirdatosFRM(
        m_mundo.conexion(), *common::messages(), informetest::instalacionConstruida(), &espacio);
    ventana->abrirModelo(m.idano, m.idempresa, m.fechaInicio, m.fechaFinal);
    ventana->show();
    // In front of the workspace, as the step opens it.
    ventana->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(ventana.data()));
    auto *grid = ventana->findChild<QTableView *>(QStringLiteral("grid"));
    auto *txt = ventana->findChild<QLineEdit *>(QStringLiteral("txt"));
    auto *salir = ventana->findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(grid && txt && salir);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex().row(), 2);
    const std::optional<double> antes = ventana->historico().importe(2, 0);
    m_mensajes->clear();

    // Escape: the old amount, the workspace untouched.
    QTest::keyClick(grid, '9');
    QTest::keyClicks(txt, QStringLiteral("99"));
    QTest::keyClick(txt, Qt::Key_Escape);
    QVERIFY(!txt->isVisible());
    QCOMPARE(ventana->historico().importe(2, 0), antes);
    QCOMPARE(m_mensajes->texts(), QStringList());
    QVERIFY(espacio.isVisible());
    QVERIFY(ventana->isVisible());

    // A refused text: told, the cell's amount kept, the cursor on its cell.
    QTest::keyClick(grid, '2');
    QTest::keyClicks(txt, QStringLiteral("x5"));
    QTest::keyClick(txt, Qt::Key_Return);
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY(m_mensajes->last().text.contains(QStringLiteral("2x5")));
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(ventana->historico().importe(2, 0), antes);

    // "101,000": asked; Yes is a hundred and one thousand.
    m_mensajes->clear();
    m_mensajes->queueAnswer(common::MessageAnswer::Yes);
    QTest::keyClick(grid, '1');
    QTest::keyClicks(txt, QStringLiteral("01,000"));
    QTest::keyClick(txt, Qt::Key_Return);
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY2(m_mensajes->last().text.contains(QStringLiteral("101.000,00 €")),
             qPrintable(m_mensajes->last().text));
    QCOMPARE(ventana->historico().importe(2, 0), std::optional<double>(101000));
    QCOMPARE(guardado(ano).toDouble(), 101000.0);
    QCOMPARE(grid->currentIndex().row(), 3);
    QTest::keyClick(grid, Qt::Key_Up);

    // A close with a cell being typed asks: Cancel stays in the cell, No
    // closes with the cell's amount.
    m_mensajes->clear();
    QTest::keyClick(grid, '5');
    QTest::keyClicks(txt, QStringLiteral("55"));
    m_mensajes->queueAnswer(common::MessageAnswer::Cancel);
    QTest::mouseClick(salir, Qt::LeftButton);
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY(m_mensajes->last().text.contains(QStringLiteral("«555»")));
    QVERIFY(ventana->isVisible());
    QVERIFY(txt->isVisible());
    QCOMPARE(txt->text(), QStringLiteral("555"));
    m_mensajes->queueAnswer(common::MessageAnswer::No);
    ventana->close();
    QVERIFY(!ventana->isVisible());
    QCOMPARE(guardado(ano).toDouble(), 101000.0);
    QVERIFY(espacio.isVisible());
    delete ventana.data();
    Q_UNUSED(original);
}

// Letters typed into each number box and the year of "Finalidad del
// Informe": the box's message, its value kept, the window closed by Escape.
void TestCaminoValoracion::letrasEnLaFinalidad_data()
{
    QTest::addColumn<valuation::Campo>("campo");
    QTest::addColumn<QString>("texto");
    using valuation::Campo;
    QTest::newRow("tasa impositiva") << Campo::T1 << QStringLiteral("treinta");
    QTest::newRow("interés") << Campo::T2 << QStringLiteral("cuatro");
    QTest::newRow("prima máxima") << Campo::T3 << QStringLiteral("ocho");
    QTest::newRow("prima mínima") << Campo::T4 << QStringLiteral("4a");
    QTest::newRow("ponderación") << Campo::T5 << QStringLiteral("medio");
    QTest::newRow("crecimiento") << Campo::T6 << QStringLiteral("poco");
    QTest::newRow("libre de riesgo") << Campo::T7 << QStringLiteral("tres");
    QTest::newRow("activo extrafuncional") << Campo::c5_1 << QStringLiteral("nada");
    QTest::newRow("inversiones financieras") << Campo::c5_0 << QStringLiteral("12.OOO");
    QTest::newRow("medios líquidos") << Campo::c5_2 << QStringLiteral("mucho");
    QTest::newRow("año de inicio") << Campo::inicioActividad << QStringLiteral("20O3");
}

void TestCaminoValoracion::letrasEnLaFinalidad()
{
    QFETCH(valuation::Campo, campo);
    QFETCH(QString, texto);
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    workspace::Empresas1 &espacio = m_mundo.ventana();
    espacio.show();
    QVERIFY(QTest::qWaitForWindowExposed(&espacio));
    QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE anomodelo SET inicioactividad = ? WHERE idano = ?"),
                             { QStringLiteral("1998"), m_mundo.modelo().idano }, &why));
    QPointer<valuation::FinalidadInformeFRM> ventana = new valuation::FinalidadInformeFRM(
        m_mundo.conexion(), *common::messages(), informetest::instalacionConstruida(), &espacio);
    ventana->setIdanoModelo(m_mundo.modelo().idano);
    ventana->Confirmar_Click();
    ventana->show();
    // In front of the workspace, as the step opens it.
    ventana->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(ventana.data()));
    const QVariant antes = ventana->parametros().valor(campo);
    QVERIFY(antes.isValid());
    auto *caja = static_cast<QLineEdit *>(ventana->control(campo));
    caja->setFocus(Qt::MouseFocusReason);
    caja->selectAll();
    m_mensajes->clear();
    QTest::keyClicks(caja, texto);
    QTest::keyClick(caja, Qt::Key_Tab);
    QTRY_COMPARE(m_mensajes->count(), 1);
    QVERIFY2(m_mensajes->last().text.contains(texto), qPrintable(m_mensajes->last().text));
    QCOMPARE(ventana->parametros().valor(campo), antes);
    // Back in the box (a number box keeps the text to mend, the year box
    // shows its value again); Escape names a text still refused, keeps the
    // value and closes this window only.
    QTRY_VERIFY(caja->hasFocus());
    const bool sigueEscrito = caja->text() == texto;
    QTest::keyClick(caja, Qt::Key_Escape);
    QTRY_VERIFY(!ventana || !ventana->isVisible());
    QCOMPARE(m_mensajes->count(), sigueEscrito ? 2 : 1);
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(t.contains(texto), qPrintable(t));
    QVERIFY(espacio.isVisible());
    const char *columna = nullptr;
    switch (campo) {
    case valuation::Campo::inicioActividad:
        columna = "inicioactividad";
        break;
    case valuation::Campo::T1:
        columna = "t";
        break;
    case valuation::Campo::T2:
        columna = "kd";
        break;
    case valuation::Campo::T3:
        columna = "pr_superior";
        break;
    case valuation::Campo::T4:
        columna = "pr_inferior";
        break;
    case valuation::Campo::T5:
        columna = "porcentajeponderacion";
        break;
    case valuation::Campo::T6:
        columna = "g";
        break;
    case valuation::Campo::T7:
        columna = "bonos";
        break;
    case valuation::Campo::c5_1:
        columna = "activoextrafuncional";
        break;
    case valuation::Campo::c5_0:
        columna = "inversionesfinancieras";
        break;
    default:
        columna = "mediosliquidos";
        break;
    }
    QSqlQuery q(m_mundo.db());
    QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM anomodelo WHERE idano = %2")
                       .arg(QLatin1String(columna))
                       .arg(m_mundo.modelo().idano))
            && q.next());
    if (campo == valuation::Campo::inicioActividad)
        QCOMPARE(q.value(0).toString(), QStringLiteral("1998"));
    else
        QCOMPARE(q.value(0).toDouble(), antes.toDouble());
    delete ventana.data();
}

// Each sentence of the report against the figures it speaks of, on
// histories that turn the rules: the fixture's own (a loss year in a rising
// result), a falling result, a result below zero in every year (the PER is
// not significant, the equity value below zero) and a three-year history.
void TestCaminoValoracion::frasesSegunLaHistoria_data()
{
    QTest::addColumn<QString>("cambio"); // SQL on the model's rows, the last ? its key
    QTest::addColumn<QStringList>("frases"); // printed, @x@ the variable as printed
    QTest::addColumn<QStringList>("ausentes");
    const QString equity = QStringLiteral("Ese valor no suma los medios líquidos ni las inversiones "
                                          "financieras de la empresa (@medios_liquidos@ € "
                                          "y @inversiones_financieras@ € al cierre de @anofinal@)");
    QTest::newRow("año en pérdidas")
        << QString()
        << QStringList { QStringLiteral(
                             "pero no han sido constantes: en @graficominanoresultadoneto@ la empresa "
                             "tuvo pérdidas (@graficominresultadoneto@ €)"),
                         equity }
        << QStringList { QStringLiteral("de forma sostenida y creciente") };
    QTest::newRow("resultado decreciente")
        << QStringLiteral("UPDATE modelo SET resultado = 3000 - 100 * ano + 200000 WHERE idanomodelo = ?")
        << QStringList { QStringLiteral("Su recta de tendencia tiene pendiente nula o negativa"),
                         QStringLiteral("su media es positiva (@graficomediaresultadoneto@ €)"), equity }
        << QStringList { QStringLiteral("de forma sostenida y creciente") };
    QTest::newRow("pérdidas en todos los años")
        << QStringLiteral("UPDATE modelo SET resultado = -400 - ano + 2000 WHERE idanomodelo = ?")
        << QStringList { QStringLiteral("El PER de la valoración no es significativo"),
                         QStringLiteral(
                             "tienen que ser positivos, y al menos una de las dos cifras no lo es"),
                         // Anexo II lists no PER figure and says why.
                         QStringLiteral("PER de la valoración no significativo no significativo"),
                         QStringLiteral("PER de la valoración (valor medio) no significativo"),
                         QStringLiteral("El PER de la valoración no es significativo: el valor medio de los "
                                        "fondos propios o el resultado neto medio no son positivos"),
                         equity }
        << QStringList { QStringLiteral("no es positivo"), QStringLiteral("de forma sostenida"),
                         QStringLiteral("Un percentil de -5 o de 105") };
    // Loans above the company's value: the equity value is below zero, and
    // the report says that cash stays out of it.
    QTest::newRow("fondos propios negativos")
        << QStringLiteral("UPDATE modelo SET prestamos = 1000000 WHERE idanomodelo = ?")
        << QStringList { QStringLiteral(
                             "el valor medio de los fondos propios es de @media_valor_empresa@ €. ")
                         + equity }
        << QStringList { QStringLiteral("carece de valor") };
    QTest::newRow("descripción con su punto")
        << QStringLiteral("UPDATE anomodelo SET descripcion = 'asesoramiento al inversor.' WHERE idano = ?")
        << QStringList { QStringLiteral("es la siguiente: asesoramiento al inversor. ") }
        << QStringList { QStringLiteral("inversor..") };
    QTest::newRow("tres años")
        << QStringLiteral("UPDATE anomodelo SET fechainicio = ? WHERE idano = ?")
        << QStringList { QStringLiteral(
                             "El resultado neto de los ejercicios @anoinicial@ a @anofinal@ osciló"),
                         equity }
        << QStringList { QStringLiteral("2019"), QStringLiteral("los primeros años") };
}

void TestCaminoValoracion::frasesSegunLaHistoria()
{
    QFETCH(QString, cambio);
    QFETCH(QStringList, frases);
    QFETCH(QStringList, ausentes);
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    if (!cambio.isEmpty()) {
        // Two marks: the first is the history's new first day.
        QVariantList valores { m_mundo.modelo().idano };
        if (cambio.count(u'?') == 2)
            valores.prepend(QDate(2020, 1, 1));
        QVERIFY2(m_mundo.ejecutar(cambio, valores, &why), qPrintable(why));
        // The workspace reads the model's row again (as a window that wrote
        // it has it do), then the list of analyses of the test.
        QVERIFY(m_mundo.ventana().Modelos().requery());
        QVERIFY(m_mundo.ventana().Analisisdata().open(
            m_mundo.informes().ConexionPersistente(),
            QStringLiteral("SELECT idanalisis FROM prueba_analisis ORDER BY orden")));
    }
    m_mundo.aceptar();
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));
    const QString texto = plano(recorridotest::textoDocumento(m_mundo.ventana()));
    QVERIFY2(!texto.isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    // A variable as the report prints it: an amount with two decimals, a
    // year or a list of years as stored.
    const std::unique_ptr<common::ReportVariableTable> variables = m_mundo.store().open(0);
    QVERIFY(variables);
    const QRegularExpression marca(QStringLiteral("@[^@ ]+@"));
    for (QString frase : frases) {
        for (QRegularExpressionMatch m = marca.match(frase); m.hasMatch(); m = marca.match(frase)) {
            const std::optional<common::ReportVariableRow> fila = variables->find(m.captured(0));
            QVERIFY2(fila, qPrintable(m.captured(0)));
            const bool ano = m.captured(0).contains(QStringLiteral("ano"));
            const QString valor = !fila->valortexto.isEmpty() ? fila->valortexto.trimmed()
                : ano ? QString::number(qRound(fila->valor.toDouble()))
                      : euros(fila->valor.toDouble());
            frase.replace(m.capturedStart(), m.capturedLength(), valor);
        }
        QVERIFY2(texto.contains(frase), qPrintable(frase));
    }
    for (const QString &frase : ausentes)
        QVERIFY2(!texto.contains(frase), qPrintable(frase));
    // The market chart without the valuation's PER is drawn at its size:
    // each page that prints it prints the text around it too.
    if (QString::fromUtf8(QTest::currentDataTag()) == QStringLiteral("pérdidas en todos los años")) {
        REQUIERE_POPPLER();
        report::Corvane_AnalisisFRM *v = recorridotest::ventanaInforme(m_mundo.ventana());
        QVERIFY(v);
        QString fichero = qEnvironmentVariable("VENNICK_BUILD_DIR")
            + QStringLiteral("/Testing/informes/quintara_per_%1.pdf")
                  .arg(testsupport::engineName(m_mundo.motor()));
        QVERIFY(QDir().mkpath(QFileInfo(fichero).path()));
        QVERIFY2(report::guardarInforme(v->Texto(), fichero, *common::messages()),
                 qPrintable(m_mensajes->texts().join(u'|')));
        const qsizetype paginas = testsupport::tamanosPaginasPdf(fichero).size();
        int conGrafico = 0;
        for (int p = 1; p <= paginas; ++p) {
            const QString pagina = plano(testsupport::textoPaginaPdf(fichero, p));
            if (!pagina.contains(QStringLiteral("Gráfico: serie de referencia del mercado, su media")))
                continue;
            ++conGrafico;
            const qsizetype palabras = pagina.split(u' ', Qt::SkipEmptyParts).size();
            QVERIFY2(palabras > 100, qPrintable(QStringLiteral("page %1: %2 words").arg(p).arg(palabras)));
        }
        QCOMPARE(conGrafico, 2);
    }
    if (QTest::currentDataTag() == QLatin1String("fondos propios negativos")) {
        const std::optional<common::ReportVariableRow> valor
            = variables->find(QStringLiteral("@media_valor_empresa@"));
        QVERIFY(valor && valor->valor.toDouble() < 0);
    }
}

// The road with the keys that used to drop typing and the boxes that used to
// keep limits the wrong way round, read back from the PDF: the group
// investments left blank (the gross fixed assets of the first and last
// valued years without them, not 0), the grid reached by Tab or with Up on
// its first input row, and the risk premiums left the wrong way round in
// either order (one message naming both, the model's pair kept, the report
// valued on it).
void TestCaminoValoracion::blancosTeclasYPrimasHastaElPdf_data()
{
    QTest::addColumn<int>("entrada");
    QTest::addColumn<int>("caja"); // the premium box typed into
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("dicho");
    QTest::newRow("Tab, the minimum left above the maximum")
        << int(Entrada::Tab) << int(valuation::Campo::T4) << QStringLiteral("18,86")
        << QStringLiteral("La prima de riesgo mínima (18,86 %) es mayor que la máxima (9,00 %)");
    QTest::newRow("Up on the first row, the maximum left below the minimum")
        << int(Entrada::Arriba) << int(valuation::Campo::T3) << QStringLiteral("3")
        << QStringLiteral("La prima de riesgo mínima (4,00 %) es mayor que la máxima (3,00 %)");
}

void TestCaminoValoracion::blancosTeclasYPrimasHastaElPdf()
{
    QFETCH(int, entrada);
    QFETCH(int, caja);
    QFETCH(QString, tecleado);
    QFETCH(QString, dicho);
    REQUIERE_POPPLER();
    QString why;
    QVERIFY2(m_mundo.abrir(&why), qPrintable(why));
    const valoraciontest::Modelo &m = m_mundo.modelo();
    QVERIFY(m_mundo.ejecutar(QStringLiteral("DELETE FROM modelo WHERE idanomodelo = ?"), { m.idano }, &why));
    QVERIFY(m_mundo.ejecutar(
        QStringLiteral("UPDATE anomodelo SET pr_inferior = 4, pr_superior = 9 WHERE idano = ?"), { m.idano },
        &why));
    m_mensajes->clear();

    // Row 6, the investments in group companies, left blank in every year.
    teclearHistoria({ 6 }, Entrada(entrada));
    QCOMPARE(m_mensajes->texts(), QStringList());

    // The purpose window: the premium typed, the box left by Tab, Escape.
    {
        valuation::FinalidadInformeFRM ventana(m_mundo.conexion(), *common::messages(),
                                               informetest::instalacionConstruida());
        ventana.setIdanoModelo(m.idano);
        ventana.Confirmar_Click();
        ventana.show();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        auto *prima = static_cast<QLineEdit *>(ventana.control(valuation::Campo(caja)));
        prima->setFocus(Qt::MouseFocusReason);
        prima->selectAll();
        QTest::keyClicks(prima, tecleado);
        QTest::keyClick(prima, Qt::Key_Tab);
        QCOMPARE(m_mensajes->count(), 1);
        QVERIFY2(m_mensajes->last().text.startsWith(dicho), qPrintable(m_mensajes->last().text));
        // Kept as typed, to be mended.
        QCOMPARE(ventana.parametros().valor(valuation::Campo(caja)).toDouble(), importe(tecleado));
        QTest::keyClick(&ventana, Qt::Key_Escape);
        QVERIFY(!ventana.isVisible());
        QCOMPARE(m_mensajes->count(), 2);
        QVERIFY(m_mensajes->last().text.contains(QStringLiteral("no se guardan")));
    }
    QSqlQuery q(m_mundo.db());
    QVERIFY(q.exec(QStringLiteral(
                       "SELECT pr_inferior, pr_superior, inversionescontrol FROM anomodelo a JOIN modelo m "
                       "ON m.idanomodelo = a.idano WHERE a.idano = %1 AND m.ano = 2021")
                       .arg(m.idano))
            && q.next());
    QCOMPARE(q.value(0).toDouble(), 4.0);
    QCOMPARE(q.value(1).toDouble(), 9.0);
    QVERIFY(common::isNullValue(q.value(2)));
    q.finish();

    m_mensajes->clear();
    m_mundo.aceptar();
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));
    report::Corvane_AnalisisFRM *v = recorridotest::ventanaInforme(m_mundo.ventana());
    QVERIFY2(v, qPrintable(m_mensajes->texts().join(u'|')));
    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    QVERIFY(QDir().mkpath(carpeta));
    QString fichero = carpeta
        + QStringLiteral("/quintara_blancos_%1_%2.pdf")
              .arg(testsupport::engineName(m_mundo.motor()))
              .arg(entrada);
    QVERIFY2(report::guardarInforme(v->Texto(), fichero, *common::messages()),
             qPrintable(m_mensajes->texts().join(u'|')));
    const QString texto
        = plano(testsupport::ejecutarPoppler(QStringLiteral("pdftotext"), { fichero, QStringLiteral("-") }));
    QVERIFY(!texto.isEmpty());

    // The gross fixed assets of 2021 and 2022 from the typed rows, the blank
    // one as 0.
    const auto bruto = [](const AnoTecleado &a) {
        return std::abs(cifra(a, 3)) + cifra(a, 2) + cifra(a, 4) + std::abs(cifra(a, 5));
    };
    const QString frase
        = QStringLiteral("El activo fijo funcional bruto era de %1 € en 2021 y de %2 € en 2022")
              .arg(euros(bruto(tecleados().at(1))), euros(bruto(tecleados().at(2))));
    QVERIFY2(texto.contains(frase), qPrintable(frase));
    QVERIFY(!texto.contains(QStringLiteral("bruto era de 0,00 €")));
    // The premium range as stored, lower limit first.
    const QRegularExpressionMatch rango
        = QRegularExpression(QStringLiteral("la prima queda entre ([0-9.,]+) % y ([0-9.,]+) %")).match(texto);
    QVERIFY2(rango.hasMatch(), "no premium range");
    QVERIFY2(importe(rango.captured(1)) < importe(rango.captured(2)), qPrintable(rango.captured(0)));
}

VENNICK_TEST_WIDGETS_MAIN(TestCaminoValoracion)
#include "tst_caminovaloracion.moc"
