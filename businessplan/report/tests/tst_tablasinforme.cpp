// The five tables of a business-plan report filled into a real report
// document that holds small templates, from the plan's rows on the engine
// under test: the rows in key order, the value texts of first and inserted
// rows, the element tables per type, and the builders' warnings.

#include "businessplan/calc/tests/support/planfixture.h"
#include "businessplan/report/tablasinforme.h"
#include "charts/tests/support/guimain.h"
#include "common/memoryreportvariables.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "report/documentoinforme.h"
#include "report/editortexto.h"
#include "workspace/textoinforme.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest/QtTest>

using plantest::Campos;

namespace {

// One staff row for mobe_sueldos_y_salarios. The report is expected to list the jobs by rising
// clave, whatever order a case stores them in.
struct Puesto
{
    qint64 clave = 0;
    QString cargo;
    double personas = 1;
    // With a job in the row, a Null type is expected to read "Cuenta Ajena", the same text as 2;
    // the job with key 30 covers this.
    QVariant tipo; // 1 self-employed, 2 employee, Null empty
    double sueldo = 0; // net monthly pay
    double ss = 0; // employer's social security a month
    double gasto = 0; // gross monthly cost
};

// One row of mobe_otros_gastos. tipogasto decides whether it belongs under "Servicios" or
// "Tributos", so a single list can feed both tables.
struct Gasto
{
    qint64 clave = 0;
    qint64 idgasto = 0;
    int tipogasto = 1; // 1 service, 2 tax
    QString concepto;
    // A code that the builder turns into a word: the cases expect 1 as Mensual, 3 as Trimestral, 6
    // as Anual and 8 as an empty cell.
    QVariant periodicidad;
    double importe = 0;
    double iva = 0;
};

// One budget row. Rows with the same tipo share one table in the report: concepto becomes the
// title above it and descripcion the text of the row.
struct Elemento
{
    qint64 clave = 0;
    qint64 tipo = 0;
    QString concepto;
    QString descripcion;
    double cantidad = 1;
    double bi = 0;
    double iva = 21;
    double periodo = 5;
};

// Chooses the HTML that plantilla() builds for a case. OtroAnalisis has a second effect in
// tablas(), which moves the caret before the tables are filled.
enum class Plantilla {
    Completa,
    SinAncla, // no investment anchor
    PersonalFueraDeTabla, // the staff row as a paragraph: no row can go after it
    OtroAnalisis, // the headings without templates, the caret in another table
};

// One data row of the test. A heading absent from secciones gets the default that tablas() works
// out, whereas a heading present with an empty list demands that nothing stands below it.
struct Caso
{
    QList<Puesto> puestos;
    QList<Gasto> gastos;
    QList<Elemento> elementos;
    Plantilla plantilla = Plantilla::Completa;
    bool sinTablaPresupuesto = false; // the budget table dropped: reading it fails
    // The lines expected between a heading and the next one (cells joined by "|").
    QMap<QString, QStringList> secciones;
    // The starts of the messages expected, in order (all exclamation boxes).
    QStringList mensajes;
};

} // namespace

// Lets QTest carry a Caso through its data table as a QVariant. The macro has to stand outside any
// namespace, which is why the unnamed one is closed and opened again around it.
Q_DECLARE_METATYPE(Caso)

namespace {

// These lines cut the document into sections, and seccion() stops at the first line equal to one
// of them. Text used in a case must therefore not match a heading exactly, or its section would
// end early.
const QStringList encabezados { QStringLiteral("Otro"),     QStringLiteral("Personal"),
                                QStringLiteral("Sueldos"),  QStringLiteral("Servicios"),
                                QStringLiteral("Tributos"), QStringLiteral("Inversión"),
                                QStringLiteral("Fin") };

QString fila(const QStringList &celdas)
{
    QString html = QStringLiteral("<tr>");
    // Cell text is escaped, so a case can use characters such as < or & without changing the
    // table's structure.
    for (const QString &c : celdas)
        html += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td>");
    return html + QStringLiteral("</tr>");
}

QString tabla(const QList<QStringList> &filas)
{
    QString html = QStringLiteral("<table border=\"1\">");
    for (const QStringList &f : filas)
        html += fila(f);
    return html + QStringLiteral("</table>");
}

QString parrafo(const QString &texto)
{
    return QStringLiteral("<p>") + texto.toHtmlEscaped() + QStringLiteral("</p>");
}

// The staff row, shared by the table template, the paragraph variant and the lookup in
// tablas_data(). Joined by "|" it must equal the first key of sinFilas. Despite its name, the
// third placeholder receives the kind of employment, as the expected rows show.
const QStringList filaPersonal { QStringLiteral("@cargo_1@"), QStringLiteral("@Nº_trabajador_cargo_1@"),
                                 QStringLiteral("@ss_cargo_1@"),
                                 QStringLiteral("@Sueldo_liquido_cargo_1@ €") };

// The report text as the text step leaves it: the four table templates and
// the investment anchor, each under a heading.
QString plantilla(Plantilla p)
{
    // A report that already has a table of its own and lacks the placeholders, so a row added at
    // the caret instead of in a found template would show up in that table.
    if (p == Plantilla::OtroAnalisis) {
        QString html = QStringLiteral("<html><body>") + parrafo(QStringLiteral("Otro"))
            + tabla({ { QStringLiteral("Otra"), QStringLiteral("tabla") } });
        // mid(1) skips "Otro", which was written above together with its table.
        for (const QString &encabezado : encabezados.mid(1))
            html += parrafo(encabezado);
        return html + QStringLiteral("</body></html>");
    }
    QString html = QStringLiteral("<html><body>") + parrafo(QStringLiteral("Personal"));
    // The same four placeholders outside a table: they can still be replaced for the first job,
    // but there is no table row after which a second could go.
    if (p == Plantilla::PersonalFueraDeTabla)
        html += parrafo(filaPersonal.join(QStringLiteral(" | ")));
    else
        html += tabla({ filaPersonal });
    // The total row belongs to the template, so the rows of further jobs have to be inserted above
    // it; the expected lists end with "Total".
    html += parrafo(QStringLiteral("Sueldos"))
        + tabla({ { QStringLiteral("@cargo_cf_1@"), QStringLiteral("@Nº_trabajador_cargo_cf_1@"),
                    QStringLiteral("@ss_empresa_11@"), QStringLiteral("@Gasto_mensual_sueldo_cargo_1@") },
                  { QStringLiteral("Total"), QString(), QStringLiteral("@total_ss_mensual_empresa@"),
                    QStringLiteral("@total_sys_mensual_empresa@") } })
        + parrafo(QStringLiteral("Servicios"))
        + tabla({ { QStringLiteral("Material de Oficina"),
                    QStringLiteral("@perioricidad_Material de Oficina@"),
                    QStringLiteral("@bi_Material de Oficina@ €"),
                    QStringLiteral("@%iva_Material de Oficina@ %") } })
        + parrafo(QStringLiteral("Tributos"))
        + tabla({ { QStringLiteral("Impuesto sobre Actividades Económicas (IAE)"),
                    QStringLiteral("@periodicidad_iae@"), QStringLiteral("@importe_iae@ €") } })
        + parrafo(QStringLiteral("Inversión"));
    // The paragraph the investment tables are built from. Without it the builder is expected not
    // to read the budget at all.
    if (p != Plantilla::SinAncla)
        html += parrafo(QStringLiteral("@tablas_elementos_inversion@"));
    return html + parrafo(QStringLiteral("Fin")) + QStringLiteral("</body></html>");
}

// Blocks (1, 20) and (1, 21): the heading of the elements and one element
// type's table.
QString bloque20()
{
    return QStringLiteral("<html><body>") + parrafo(QStringLiteral("Elementos de inversión"))
        + QStringLiteral("</body></html>");
}

// Template for one element type, with a title and a one-row table. Its closing @siguiente_tabla@
// is a working mark that must be gone from the finished report, which tablas() checks at the end.
QString bloque21()
{
    return QStringLiteral("<html><body>") + parrafo(QStringLiteral("@TIPO_ELEMENTO11@"))
        + tabla({ { QStringLiteral("1"), QStringLiteral("@TIPO_ELEMENTO11_DESCRIPCION@Nº_1"),
                    QStringLiteral("@TIPO_ELEMENTO11_CANTIDAD@Nº_1"),
                    QStringLiteral("@TIPO_ELEMENTO11_IMPORTE@Nº_1 €"),
                    QStringLiteral("@TIPO_ELEMENTO11_%IVA@Nº_1 %"),
                    QStringLiteral("@TIPO_ELEMENTO11_ANO_AMORTIZACION@Nº_1 Años") } })
        + parrafo(QStringLiteral("@siguiente_tabla@")) + QStringLiteral("</body></html>");
}

// The document as lines: each non-blank paragraph outside a table, and each
// table row with its cells joined by "|".
QStringList lineas(report::EditorTexto &t)
{
    QStringList out;
    int n = 0;
    QTextFrame *raiz = t.documento()->rootFrame();
    // Walking the root frame meets a table as one child frame, so the paragraphs inside its cells
    // don't turn up a second time as loose lines.
    for (auto it = raiz->begin(); !it.atEnd(); ++it) {
        if (auto *tt = qobject_cast<QTextTable *>(it.currentFrame())) {
            // Tables are numbered from 1 in document order, the number textoCelda() is called
            // with, so it has to be counted even for tables a case doesn't look at.
            ++n;
            for (int f = 1; f <= tt->rows(); ++f) {
                QStringList celdas;
                for (int c = 1; c <= tt->columns(); ++c)
                    celdas << t.textoCelda(n, f, c);
                out << celdas.join(u'|');
            }
            continue;
        }
        // Non-breaking spaces become plain ones so that the expected lines can be typed with
        // ordinary spaces.
        const QString texto = it.currentBlock().text().replace(QChar::Nbsp, u' ');
        // Qt keeps empty paragraphs around tables; they are dropped here, while other text keeps
        // its inner and leading spaces.
        if (!texto.trimmed().isEmpty())
            out << texto;
    }
    return out;
}

// The lines between `encabezado` and the next heading.
QStringList seccion(const QStringList &todas, const QString &encabezado)
{
    const qsizetype inicio = todas.indexOf(encabezado);
    // A missing heading gives a telling line instead of an empty list, so it can't pass for an
    // empty section. "Otro" is missing in most templates; there the same line comes out before and
    // after the filling and the two compare equal.
    if (inicio < 0)
        return { QStringLiteral("(no heading %1)").arg(encabezado) };
    QStringList out;
    // Stops at the next heading or at the end of the document, so the last section, "Fin", runs to
    // the end.
    for (qsizetype i = inicio + 1; i < todas.size() && !encabezados.contains(todas.at(i)); ++i)
        out << todas.at(i);
    return out;
}

// The report window over a document without a window: its text, its
// replace and its block append.
class VentanaDocumento final : public informenegocio::VentanaTablas, public workspace::BloquesInforme
{
public:
    // Keeps a reference only: the document has to outlive this window, as it does in tablas(),
    // where it is declared first.
    explicit VentanaDocumento(report::DocumentoInforme &documento)
        : m_documento(documento)
    { }
    common::TextEditor *Texto() override { return &m_documento.Texto(); }
    bool reemplazar(const QString &texto, const QString &treemplazar) override
    {
        return m_documento.reemplazar(m_documento.Texto(), texto, treemplazar);
    }
    // The object plays both roles, so the builder gets its block append from the same document
    // whose text it is filling.
    workspace::BloquesInforme *bloques() override { return this; }
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        m_documento.IncluirTextoenInforme(epigrafe, idanalisis);
    }

private:
    report::DocumentoInforme &m_documento;
};

// The salaries table of a plan without staff, and of every case that does
// not say otherwise: no placeholder left, zero totals.
const QStringList sueldosVacios {
    QStringLiteral("Sin personal previsto| 0|0,00 €|0,00 €"),
    QStringLiteral("Total||0,00 €|0,00 €"),
};

// The first rows of the templates as a plan without rows of theirs leaves them.
const QHash<QString, QString> sinFilas {
    { QStringLiteral("@cargo_1@|@Nº_trabajador_cargo_1@|@ss_cargo_1@|@Sueldo_liquido_cargo_1@ €"),
      QStringLiteral("Sin personal previsto| 0||0,00 €") },
    { QStringLiteral("Material de Oficina|@perioricidad_Material de Oficina@|@bi_Material de Oficina@ €|"
                     "@%iva_Material de Oficina@ %"),
      QStringLiteral("Material de Oficina||0,00 €|0,00 %") },
    { QStringLiteral("Impuesto sobre Actividades Económicas (IAE)|@periodicidad_iae@|@importe_iae@ €"),
      QStringLiteral("Impuesto sobre Actividades Económicas (IAE)||0,00 €") },
};

// Just the fixed start of the warning; the reason that follows is left out of the comparison.
const QString avisoPersonal
    = QStringLiteral("No se puede insertar una línea en la tabla 'Mobe_Tablas_Recursos_Humano': ");

} // namespace

// One data-driven test: Qt runs tablas_data() first and then tablas() once for each row, with a
// database and a document built anew each time.
class TestTablasInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablas_data();
    void tablas();
};

void TestTablasInforme::tablas_data()
{
    QTest::addColumn<Caso>("caso");

    // Three jobs stored out of key order; the last one's type is empty.
    const QList<Puesto> tresPuestos {
        { 30, QStringLiteral("Auxiliar"), 1, QVariant(QMetaType::fromType<int>()), 900, 300, 1200 },
        { 10, QStringLiteral("Gerente"), 1, 2, 1500, 500, 2000 },
        { 20, QStringLiteral("Técnico"), 2, 1, 1200, 0, 2400 },
    };
    // Looked up through the joined template row, so the expected line follows from sinFilas and
    // isn't typed twice.
    const QStringList personalVacio { sinFilas.value(filaPersonal.join(u'|')) };
    // The totals add the stored monthly figures as they are: 500 + 0 + 300 = 800 and 2000 + 2400 +
    // 1200 = 5600. The two people of "Técnico" don't multiply its 2400.
    const QStringList sueldosTres {
        QStringLiteral("Gerente| 1|500,00 €|2.000,00 €"),
        QStringLiteral("Técnico| 2|0,00 €|2.400,00 €"),
        QStringLiteral("Auxiliar| 1|300,00 €|1.200,00 €"),
        QStringLiteral("Total||800,00 €|5.600,00 €"),
    };
    {
        Caso c;
        c.puestos = tresPuestos;
        // Stored with keys 30, 10, 20 and expected as 10, 20, 30. The pay is the stored figure
        // here too, 1200 for the job with two people.
        c.secciones[QStringLiteral("Personal")] = {
            QStringLiteral("Gerente| 1|Cuenta Ajena|1.500,00 €"),
            QStringLiteral("Técnico| 2|Autónomo|1.200,00 €"),
            QStringLiteral("Auxiliar| 1|Cuenta Ajena|900,00 €"),
        };
        c.secciones[QStringLiteral("Sueldos")] = sueldosTres;
        QTest::newRow("three jobs: three rows in both tables, in key order") << c;
    }
    {
        Caso c;
        c.secciones[QStringLiteral("Personal")] = personalVacio;
        c.secciones[QStringLiteral("Sueldos")] = sueldosVacios;
        QTest::newRow("no job: the first rows say so, zero totals") << c;
    }
    {
        Caso c;
        // The stored order mixes types and keys (44, 43, 41, 42), so the expected order can only
        // come from sorting.
        c.elementos = {
            { 44, 15, QStringLiteral("Mobiliario"), QStringLiteral("Mesas"), 3, 600, 21, 10 },
            { 43, 8, QStringLiteral("Instalaciones técnicas"), QStringLiteral("Cámara frigorífica"), 1, 800,
              4.5, 12 },
            { 41, 4, QStringLiteral("Aplicaciones informáticas"), QStringLiteral("Programa de gestión"), 1,
              1000, 21, 3 },
            { 42, 8, QStringLiteral("Instalaciones técnicas"), QStringLiteral("Estanterías"), 4, 1250.5, 21,
              10 },
        };
        // Tables follow the type, 4, 8, 15, and rows follow the key within a type: 42 comes before
        // 43. The row number starts again at 1 in each table.
        c.secciones[QStringLiteral("Inversión")] = {
            QStringLiteral("Elementos de inversión"),
            QStringLiteral("Aplicaciones informáticas"),
            QStringLiteral("1|Programa de gestión| 1|1.000,00 €|21,00 %| 3 Años"),
            QStringLiteral("Instalaciones técnicas"),
            QStringLiteral("1|Estanterías| 4|1.250,50 €|21,00 %| 10 Años"),
            QStringLiteral("2|Cámara frigorífica| 1|800,00 €|4,50 %| 12 Años"),
            QStringLiteral("Mobiliario"),
            QStringLiteral("1|Mesas| 3|600,00 €|21,00 %| 10 Años"),
        };
        QTest::newRow("element types 4, 8, 8, 15: three tables") << c;
    }
    {
        Caso c;
        // Services and taxes are stored mixed up by key, and the list is split by tipogasto when
        // the tables are filled.
        c.gastos = {
            { 53, 7, 1, QStringLiteral("Suministros"), 8, 90, 21 },
            { 51, 2, 1, QStringLiteral("Material de oficina"), 1, 120, 21 },
            { 52, 5, 1, QStringLiteral("Publicidad"), 3, 1500, 4.5 },
            { 62, 21, 2, QStringLiteral("Tasa de basuras"), 6, 80, 0 },
            { 61, 20, 2, QStringLiteral("IAE"), 6, 300, 0 },
        };
        // The first row keeps the label printed in the template, "Material de Oficina", not the
        // stored "Material de oficina"; the inserted rows take theirs from concepto.
        c.secciones[QStringLiteral("Servicios")] = {
            QStringLiteral("Material de Oficina|Mensual|120,00 €|21,00 %"),
            QStringLiteral("Publicidad|Trimestral|1.500,00 €|4,50 %"),
            QStringLiteral("Suministros||90,00 €|21,00 %"),
        };
        // The same holds for the IAE row, whose long name is template text. This table has three
        // columns, so the VAT stored with a tax doesn't appear.
        c.secciones[QStringLiteral("Tributos")] = {
            QStringLiteral("Impuesto sobre Actividades Económicas (IAE)|Anual|300,00 €"),
            QStringLiteral("Tasa de basuras|Anual|80,00 €"),
        };
        QTest::newRow("services and taxes: VAT in the locale, periodicity 8 empty") << c;
    }
    {
        Caso c;
        c.plantilla = Plantilla::SinAncla;
        // Dropping the table turns a needless read into a visible failure: it would add a message,
        // and this case expects none.
        c.sinTablaPresupuesto = true;
        c.secciones[QStringLiteral("Inversión")] = {};
        QTest::newRow("no anchor: the items are not read") << c;
    }
    {
        Caso c;
        c.sinTablaPresupuesto = true;
        c.secciones[QStringLiteral("Inversión")] = {};
        // The anchor is found, so the read happens and fails. The section must still end up empty,
        // and one message must name the builder's step.
        c.mensajes = { QStringLiteral("Error en Mobe_Tablas_Tipo_Elementos: ") };
        QTest::newRow("an anchor whose items cannot be read: the builder's error") << c;
    }
    {
        Caso c;
        c.secciones[QStringLiteral("Inversión")] = {};
        QTest::newRow("an anchor without items: removed, no block") << c;
    }
    {
        Caso c;
        c.plantilla = Plantilla::PersonalFueraDeTabla;
        c.puestos = tresPuestos;
        // Only the first job fits in the paragraph. The double space before 1 is the template's
        // separator followed by the blank that number texts begin with.
        c.secciones[QStringLiteral("Personal")]
            = { QStringLiteral("Gerente |  1 | Cuenta Ajena | 1.500,00 €") };
        c.secciones[QStringLiteral("Sueldos")] = sueldosTres;
        // Three jobs need two inserted rows and each attempt is refused, hence two equal warnings.
        // The salaries table is still filled with all three jobs.
        c.mensajes = { avisoPersonal, avisoPersonal };
        QTest::newRow("a refused insertion: the warning, and the walk goes on") << c;
    }
    {
        Caso c;
        c.plantilla = Plantilla::OtroAnalisis;
        c.puestos = tresPuestos;
        c.gastos = { { 51, 2, 1, QStringLiteral("Material de oficina"), 1, 120, 21 },
                     { 52, 5, 1, QStringLiteral("Publicidad"), 3, 1500, 4.5 },
                     { 61, 20, 2, QStringLiteral("IAE"), 6, 300, 0 },
                     { 62, 21, 2, QStringLiteral("Tasa de basuras"), 6, 80, 0 } };
        // The caret stands in this table during the filling, so an unchanged single row shows that
        // nothing was inserted at the caret.
        c.secciones[QStringLiteral("Otro")] = { QStringLiteral("Otra|tabla") };
        // Overrides the default of two zero rows, since this report has no salaries template to
        // fill.
        c.secciones[QStringLiteral("Sueldos")] = {};
        QTest::newRow("no templates in the report: no row goes into another table") << c;
    }
}

void TestTablasInforme::tablas()
{
    QFETCH(Caso, caso);
    plantest::MundoPlan mundo;
    plantest::PlanPrueba plan;
    // The fixture's own budget rows and loans are taken out, so that the investment tables hold
    // nothing but the case's elements.
    plan.presupuesto.clear();
    plan.prestamos.clear();
    PLAN_PREPARAR(mundo, plan);
    const QSqlDatabase db = mundo.db();
    QString porque;
    for (const QString &t : { QStringLiteral("mobe_sueldos_y_salarios"), QStringLiteral("mobe_otros_gastos"),
                              QStringLiteral("cuerpoanalisis") })
        QVERIFY2(datatest::crearTablaEsquema(db, mundo.motor(), t, &porque), qPrintable(porque));

    // Adds the company and model to a row before storing it. QVERIFY2 leaves just this lambda when
    // it fails, so the test function has to ask afterwards whether an insertion went wrong.
    const auto fila = [&](const QString &tabla, Campos campos, qint64 idano) {
        campos << qMakePair(QStringLiteral("idempresa"), QVariant(plan.idempresa))
               << qMakePair(QStringLiteral("idano"), QVariant(idano));
        QVERIFY2(plantest::insertar(db, tabla, campos, &porque), qPrintable(porque));
    };
    // A second model of the same company, so that idano alone separates its rows from those of the
    // plan under test.
    const qint64 otroModelo = plan.idano + 1;
    const auto puesto = [&](const Puesto &p, qint64 idano) {
        fila(QStringLiteral("mobe_sueldos_y_salarios"),
             { { QStringLiteral("idmobe_sueldos_y_salarios"), p.clave },
               { QStringLiteral("cargo"), p.cargo },
               { QStringLiteral("personas"), p.personas },
               { QStringLiteral("tipo"), p.tipo },
               { QStringLiteral("sueldo_liquido_mensual"), p.sueldo },
               { QStringLiteral("ss_mensual"), p.ss },
               { QStringLiteral("gastos_sys_mensual"), p.gasto } },
             idano);
    };
    const auto gasto = [&](const Gasto &g, qint64 idano) {
        fila(QStringLiteral("mobe_otros_gastos"),
             { { QStringLiteral("idmobe_otros_gastos"), g.clave },
               { QStringLiteral("idgasto"), g.idgasto },
               { QStringLiteral("tipogasto"), g.tipogasto },
               { QStringLiteral("concepto"), g.concepto },
               { QStringLiteral("periodicidad"), g.periodicidad },
               { QStringLiteral("importe"), g.importe },
               { QStringLiteral("iva"), g.iva } },
             idano);
    };
    const auto elemento = [&](const Elemento &e, qint64 idano) {
        fila(QStringLiteral("mobe_presupuesto_activo_fijo"),
             { { QStringLiteral("idmobe_presupuesto_activo_fijo"), e.clave },
               { QStringLiteral("idelemento_inversion"), e.tipo },
               { QStringLiteral("concepto"), e.concepto },
               { QStringLiteral("descripcion"), e.descripcion },
               { QStringLiteral("cantidad"), e.cantidad },
               { QStringLiteral("bi"), e.bi },
               { QStringLiteral("iva"), e.iva },
               { QStringLiteral("periodo_amortizacion"), e.periodo } },
             idano);
    };
    for (const Puesto &p : caso.puestos)
        puesto(p, plan.idano);
    for (const Gasto &g : caso.gastos)
        gasto(g, plan.idano);
    for (const Elemento &e : caso.elementos)
        elemento(e, plan.idano);
    // Another model's rows, of lower keys, take no part.
    puesto({ 1, QStringLiteral("Otro modelo"), 5, 2, 1, 1, 1 }, otroModelo);
    // One service and one tax, so both expense tables would show a foreign row. Its low key would
    // put it first, where it would take the template's own row.
    gasto({ 1, 1, 1, QStringLiteral("Otro modelo"), 2, 1, 1 }, otroModelo);
    gasto({ 2, 1, 2, QStringLiteral("Otro modelo"), 2, 1, 1 }, otroModelo);
    elemento({ 1, 1, QStringLiteral("Otro modelo"), QStringLiteral("Otro modelo"), 1, 1, 1, 1 }, otroModelo);
    // Stops here if one of the insertions above failed inside its lambda; going on would only
    // report confusing differences.
    if (QTest::currentTestFailed())
        return;
    // Dropped after the rows are stored, as the insertions above need the table.
    if (caso.sinTablaPresupuesto)
        QVERIFY(datatest::ejecutar(db, QStringLiteral("DROP TABLE mobe_presupuesto_activo_fijo")));
    // Stores the two block templates under analysis 1, headings 20 and 21, before the document
    // loads its texts.
    for (const auto &[clave, epigrafe, html] :
         { std::tuple { 1, 20, bloque20() }, std::tuple { 2, 21, bloque21() } })
        QVERIFY2(
            datatest::ejecutar(db,
                               QStringLiteral("INSERT INTO cuerpoanalisis (idcuerpoanalisis, idanalisis, "
                                              "epigrafe, analisis, apaisado) VALUES (?, ?, ?, ?, ?)"),
                               { clave, 1, epigrafe, html, 0 }, &porque),
            qPrintable(porque));

    common::MemoryReportVariables variables(common::ProgramId::Merovane);
    report::DocumentoInforme documento({ mundo.programa(), mundo.programa(), variables, mundo.mensajes(),
                                         common::ProgramId::Merovane, mundo.carpetaInstalacion(), QString(),
                                         false },
                                       nullptr);
    QVERIFY2(documento.cargarTextos(&porque), qPrintable(porque));
    documento.Texto().cargarHtml(plantilla(caso.plantilla));
    // Puts the caret in the second cell of the first table, where an insertion at the caret would
    // do visible damage.
    if (caso.plantilla == Plantilla::OtroAnalisis)
        documento.Texto().irACelda(1, 1, 2);
    // The lines before the filling serve as the baseline for whatever a case doesn't describe.
    const QStringList antes = lineas(documento.Texto());

    VentanaDocumento ventana(documento);
    informenegocio::RellenarTablasInforme(
        ventana, plan.idano,
        { mundo.programa(), mundo.mensajes(), common::ProgramContext::current().programa().SimboloMoneda() });

    const QStringList despues = lineas(documento.Texto());
    for (const QString &encabezado : encabezados) {
        // Unless the case says otherwise: the first rows of a plan without
        // rows of theirs, the totals written, the anchor removed and the rest
        // untouched.
        QStringList esperado = seccion(antes, encabezado);
        // A line that is an untouched first row changes to its form without data; other lines stay
        // as they were.
        for (QString &linea : esperado)
            linea = sinFilas.value(linea, linea);
        // These two sections can't be derived from the earlier text: the salaries rows become the
        // zero rows, and the anchor disappears.
        if (encabezado == u"Sueldos")
            esperado = sueldosVacios;
        else if (encabezado == u"Inversión")
            esperado.clear();
        // The case has the last word, an empty list included, because value() falls back only when
        // the heading has no entry.
        esperado = caso.secciones.value(encabezado, esperado);
        const QStringList obtenido = seccion(despues, encabezado);
        QVERIFY2(obtenido == esperado,
                 qPrintable(encabezado + QStringLiteral(": ") + obtenido.join(QStringLiteral(" / "))
                            + QStringLiteral(" instead of ") + esperado.join(QStringLiteral(" / "))));
    }
    const auto &mensajes = mundo.mensajes().records();
    // The sizes are compared first, and a difference ends the test, so the index below stays valid
    // in both lists.
    QCOMPARE(mensajes.size(), caso.mensajes.size());
    for (qsizetype i = 0; i < mensajes.size(); ++i) {
        QVERIFY2(mensajes.at(i).text.startsWith(caso.mensajes.at(i)), qPrintable(mensajes.at(i).text));
        QCOMPARE(mensajes.at(i).icon, common::MessageIcon::Exclamation);
    }
    // Checked for every case, whether or not an element table was built.
    QVERIFY(!documento.Texto().texto().contains(QStringLiteral("@siguiente_tabla@")));
}

VENNICK_TEST_GUI_MAIN(TestTablasInforme)
#include "tst_tablasinforme.moc"
