// A business plan in the plan tables of the program database, made from the
// engine's schema script: written by bound statements and read back by bound
// queries, every value as it was written (doubles exactly, accented texts, a
// rich-text description longer than 64 KiB, 64-bit keys); and the payment
// terms the script inserts.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "data/creacionbasedatos.h"
#include "data/tests/support/programfixture.h"
#include "installdata/tools/sqlscript.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <utility>

using testsupport::Engine;

namespace {

// One row of a table: its columns in order, the first its key.
struct Fila
{
    // Goes unquoted into the SQL text as the table name, so it must be spelled as the script
    // spells it.
    QString tabla;
    // A list and not a map, because order matters: the INSERT takes columns and values in step,
    // and the read-back uses the first pair for its WHERE clause.
    QList<std::pair<QString, QVariant>> valores;
};

// Pairs a space-separated list of column names with the values by position, so "a b" with { 1, 2 }
// gives a=1, b=2. A value in the wrong place is not noticed here; only the counts are checked.
Fila fila(const char *tabla, const char *columnas, const QVariantList &valores)
{
    Fila f { QString::fromLatin1(tabla), {} };
    // Empty parts are dropped, so a doubled or trailing space where two pieces of a column literal
    // join does not count as a column.
    const QStringList nombres = QString::fromLatin1(columnas).split(u' ', Qt::SkipEmptyParts);
    // A mismatch is a mistake in the test's own data, so the program is aborted at once. Past this
    // check the loop below can index both lists with one counter.
    if (nombres.size() != valores.size())
        qFatal("%s: %d columns, %d values", tabla, int(nombres.size()), int(valores.size()));
    for (qsizetype i = 0; i < nombres.size(); ++i)
        f.valores.append({ nombres.at(i), valores.at(i) });
    return f;
}

// Keys above 2^40, past what a 32-bit column holds.
const qint64 kEmpresa = (qint64(1) << 41) + 3;
// Differs from kEmpresa in its high and low bits (2^42 + 11 against 2^41 + 3), so the two cannot
// be exchanged, or cut to 32 bits, without the comparison noticing.
const qint64 kModelo = (qint64(1) << 42) + 11;

// Row keys of the plan: clave(1) is 1099511631873. The rows use separate tens for each table (10,
// 11 for assets, 20, 21 for posts and so on), so no key repeats anywhere in the plan.
qint64 clave(int n)
{
    return (qint64(1) << 40) + 4096 + n;
}

// The plan row: the growth of each later year (percent) and the totals and
// funding (euros), each a different value with a fraction, and some of the
// columns halvex shares.
Fila filaDatos()
{
    // Only the first nine columns are given here; the loops below append the growth and amount
    // columns to the same row. The description carries a semicolon and a line break, which must
    // travel as data and not end the statement.
    Fila f = fila("mobe_datos",
                  "idmobe_datos idempresa idano empresavalorada empresavaloradora descripcioninversion "
                  "teststress experimentos importeinversion",
                  { clave(1), kEmpresa, kModelo, QStringLiteral("Compañía Óptima, S.L."),
                    QStringLiteral("Asesoría Núñez e Hijos, S.A."),
                    QStringLiteral("Nave en Cáceres; «llave en mano»\nsegunda línea"), -1, 500, 250000.75 });
    const char *crecimientos[]
        = { "ventas1",    "ventas2",    "ventas3",    "ventas4",   "mmpp1",     "mmpp2",
            "mmpp3",      "mmpp4",      "personal1",  "personal2", "personal3", "personal4",
            "generales1", "generales2", "generales3", "generales4" };
    // One third has no finite decimal or binary form, so a column that keeps fewer digits than a
    // double gives back another number. Steps of 1.17 then keep the sixteen values apart, from
    // 0.333 up to about 17.88, so that exchanged columns show.
    double crecimiento = 1.0 / 3.0;
    for (const char *columna : crecimientos) {
        f.valores.append({ QString::fromLatin1(columna), crecimiento });
        crecimiento += 1.17;
    }
    const char *importes[] = { "activo_no_corriente_financiada",
                               "mmp",
                               "gastos_generales",
                               "deudas_financieras",
                               "tesoreria_gastos_iniciales",
                               "servicios_exteriores_total",
                               "tributos_total",
                               "total_iva_mensual",
                               "gastos_sys_anual_total",
                               "ss_mensual_total",
                               "aplicaciones_activo_no_corriente",
                               "tesoreria_inicial_mmpp",
                               "tesoreria_inicial_ciclo_explotacion",
                               "tesoreria_inicial_pago_prestamo",
                               "total_aplicaciones_de_fondos",
                               "fondos_propios",
                               "total_origenes",
                               "prestamos_corto_plazo",
                               "prestamos_largo_plazo",
                               "proveedores_corto_plazo",
                               "proveedores_largo_plazo",
                               "iva_inversion",
                               "total_dotacion_mensual" };
    // Each amount is derived from the one before: 12345.67, then 12345.67 * 1.37 + 0.01 =
    // 16913.5779, and so on to about 12.6 million in the last of the 23 columns. No two are equal,
    // and the fractions grow long enough to reveal rounding.
    double importe = 12345.67;
    for (const char *columna : importes) {
        f.valores.append({ QString::fromLatin1(columna), importe });
        importe = importe * 1.37 + 0.01;
    }
    return f;
}

// Qt's rich text of a description, repeated past the 65,535 bytes of
// MySQL's TEXT.
QString descripcionHtml()
{
    // Quotes, angle brackets, a semicolon and line breaks are all part of the value, which is why
    // it is bound and never pasted into SQL.
    QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" />"
        "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head>"
        "<body style=\" font-family:'Sans Serif'; font-size:9pt; font-weight:400;\">\n");
    // A paragraph is about 166 characters long, so 400 of them make some 66,700 characters. That
    // is past 65,535 even before the accented letters and the euro sign take their extra UTF-8
    // bytes. Fewer or shorter paragraphs could fall under the limit and the test would lose its
    // point.
    for (int i = 1; i <= 400; ++i)
        html += QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px;\">%1. La <span style=\" "
                               "font-weight:700;\">Compañía Óptima, S.L.</span> abrirá en Cáceres; "
                               "«año 1»: 12,5 € por unidad.</p>\n")
                    .arg(i);
    return html + QStringLiteral("</body></html>");
}

// A plan of one model: its row, two assets, two posts, two expenses of two
// kinds and a description.
QList<Fila> plan()
{
    // The amounts agree with each other, though nothing here recomputes them. For the first asset
    // 21 % of 18450.35 is 3874.5735, the total is 22324.9235, and 18450.35 / 8.5 years gives
    // 2170.6294 a year or 180.8858 a month.
    const char *presupuesto = "idmobe_presupuesto_activo_fijo idempresa idano idelemento_inversion concepto "
                              "descripcion cantidad bi iva periodo_amortizacion cuotaiva total "
                              "dotacion_amortizacion amortizacion_mensual min max";
    // The two posts differ in prorrateo, -1 in one and 0 in the other, so a written zero is also
    // checked: it must come back as 0 and not as NULL.
    const char *sueldos
        = "idmobe_sueldos_y_salarios idempresa idano tipo cargo prorrateo personas "
          "sueldo_liquido_mensual sueldo_bruto_mensual porcentaje_irpf irpf_mensual irpf_anual "
          "gastos_sys_mensual gastos_sys_anual ss_mensual ss_anual";
    const char *tipos = "idgasto concepto tipogasto";
    // The idgasto of each expense is the key of a row in mobe_otros_gastos_tipos, clave(30) or
    // clave(31). For the second one 310.4 twice a year is 620.8, or 51.7333 a month.
    const char *gastos
        = "idmobe_otros_gastos idempresa idano idgasto concepto tipogasto periodicidad importe iva "
          "cuotaiva prorrateo_mensual_bi prorrateo_mensual_iva total_anual_bi total_con_iva";
    // The rows are inserted in this order, so the two kinds of expense are in their table before
    // the expenses that name them.
    return {
        filaDatos(),
        fila("mobe_presupuesto_activo_fijo", presupuesto,
             { clave(10), kEmpresa, kModelo, 7, QStringLiteral("Maquinaria"),
               QStringLiteral("Envasadora automática «Óptima»"), 2.0, 18450.35, 21.0, 8.5, 3874.5735,
               22324.9235, 2170.6294, 180.8858, 5.5, 12.75 }),
        fila("mobe_presupuesto_activo_fijo", presupuesto,
             { clave(11), kEmpresa, kModelo, 12, QStringLiteral("Equipos para procesos de información"),
               QStringLiteral("Ordenadores portátiles y pantallas"), 3.0, 1499.99, 21.0, 4.0, 314.9979,
               1814.9879, 374.9975, 31.2498, 12.5, 25.0 }),
        fila("mobe_sueldos_y_salarios", sueldos,
             { clave(20), kEmpresa, kModelo, 1, QStringLiteral("Directora técnica"), -1, 1.0, 2350.45, 3120.8,
               18.5, 577.348, 6928.176, 1029.864, 12358.368, 198.1708, 2378.0496 }),
        fila("mobe_sueldos_y_salarios", sueldos,
             { clave(21), kEmpresa, kModelo, 2, QStringLiteral("Peón de almacén, «turno de noche»"), 0, 2.5,
               1105.3, 1290.65, 9.25, 119.385125, 1432.6215, 427.20515, 5126.4618, 81.956275, 983.4753 }),
        fila("mobe_otros_gastos_tipos", tipos, { clave(30), QStringLiteral("Arrendamientos y cánones"), 1 }),
        fila("mobe_otros_gastos_tipos", tipos,
             { clave(31), QStringLiteral("Suministros: luz, agua y teléfono"), 2 }),
        fila("mobe_otros_gastos", gastos,
             { clave(40), kEmpresa, kModelo, clave(30), QStringLiteral("Alquiler de la nave de Cáceres"), 1,
               12, 1250.75, 21.0, 262.6575, 1250.75, 262.6575, 15009.0, 18160.89 }),
        fila("mobe_otros_gastos", gastos,
             { clave(41), kEmpresa, kModelo, clave(31), QStringLiteral("Electricidad y agua; tarifa «pyme»"),
               2, 2, 310.4, 21.0, 65.184, 51.733333333333334, 10.864, 620.8, 751.168 }),
        fila("mobe_descripciones", "idmobe_descripciones idempresa idano tipo descripcion",
             { clave(50), kEmpresa, kModelo, 1, descripcionHtml() }),
    };
}

// Whether a value read back is the one written: doubles bit for bit, texts
// character for character, whole numbers as 64-bit integers.
bool igual(const QVariant &leido, const QVariant &escrito)
{
    // Has to come first: a null can convert to 0 or to an empty text, and would then pass for a
    // written zero.
    if (common::isNullValue(leido) || !leido.isValid())
        return false;
    bool ok = false;
    // The written value decides how to compare, since drivers may return the same column under
    // different types. A number that comes back as text is still converted and compared as a
    // number.
    switch (escrito.typeId()) {
    case QMetaType::Double:
        // Exact equality is intended, with no tolerance. The conversion on the left of && runs
        // before ok is read, so a value that is not a number is refused even if its fallback of 0
        // equals the written one.
        return leido.toDouble(&ok) == escrito.toDouble() && ok;
    case QMetaType::QString:
        return leido.toString() == escrito.toString();
    default:
        // Takes both the plain int values and the qint64 keys of the plan; 64 bits hold either
        // without loss, while going through int would cut the keys.
        return leido.toLongLong(&ok) == escrito.toLongLong() && ok;
    }
}

// Text of a value for the failure messages only; the comparison never uses it.
QString mostrado(const QVariant &v)
{
    // Seventeen significant digits tell any two different doubles apart, so a message never shows
    // the same number on both sides.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    const QString texto = v.toString();
    // Keeps the long description from flooding the report: its first 60 characters are shown,
    // followed by its full length.
    return texto.size() > 60 ? texto.left(60) + QStringLiteral("... (%1 characters)").arg(texto.size())
                             : texto;
}

// The fixed rows the engine's script inserts into a table, each statement as
// the creation run (servers) or the build tool (SQLite) cuts it.
QStringList filasDelEsquema(Engine engine, const QString &tabla)
{
    // The whole script is cut into statements first and filtered afterwards, so a semicolon inside
    // a text is left to the splitter to handle.
    const QString script = datatest::esquemaPrograma(engine);
    const QStringList instrucciones = engine == Engine::SQLite
        ? installdata::splitSqlStatements(script)
        : data::CreacionBaseDatos::instrucciones(script,
                                                 engine == Engine::PostgreSQL
                                                     ? data::CreacionBaseDatos::FormaScript::PostgreSQL
                                                     : data::CreacionBaseDatos::FormaScript::MySQL);
    QStringList filas;
    for (const QString &instruccion : instrucciones) {
        // The " (" after the name keeps out tables whose name merely begins the same way, as
        // mobe_otros_gastos does for mobe_otros_gastos_tipos. The match is on exact case and
        // spacing, after trimming the blanks around the statement.
        if (instruccion.trimmed().startsWith(QStringLiteral("INSERT INTO %1 (").arg(tabla)))
            filas << instruccion;
    }
    return filas;
}

} // namespace

// QtTest runs initTestCase first and cleanupTestCase last. Both tests use the database opened
// there, but neither needs the rows of the other: one writes its own plan and the other reads what
// initTestCase inserted.
class TestTablasPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void planComesBackUnchanged();
    void scriptInsertsThePaymentTerms();

private:
    // Owns the test database from initTestCase to cleanupTestCase; the tests only borrow its
    // connection.
    std::unique_ptr<testsupport::TestDatabase> m_bd;
};

// The plan tables and the payment terms, from the engine's script, once: a
// fresh server database costs more than the rest of the test.
void TestTablasPlan::initTestCase()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    m_bd = std::move(t);
    QSqlDatabase db = m_bd->database();
    const Engine engine = m_bd->engine();
    // The payment terms are not part of plan(), so their table is named here. The loop adds the
    // tables of the plan once each, although several have two rows, which makes seven tables in
    // all.
    QStringList tablas { QStringLiteral("mobe_formascobroypago") };
    for (const Fila &f : plan()) {
        if (!tablas.contains(f.tabla))
            tablas << f.tabla;
    }
    // One commit: SQLite and PostgreSQL make tables inside a transaction.
    QVERIFY(db.transaction());
    // Filled by the helpers with the reason of a failure, and read only when the check beside it
    // fails.
    QString why;
    for (const QString &tabla : std::as_const(tablas))
        QVERIFY2(datatest::crearTablaEsquema(db, engine, tabla, &why), qPrintable(why));
    // Must follow the creation of the tables. The fixed rows of the payment terms are the only
    // ones inserted; the plan tables stay empty until the test fills them.
    for (const QString &instruccion : filasDelEsquema(engine, QStringLiteral("mobe_formascobroypago")))
        QVERIFY2(datatest::ejecutar(db, instruccion, {}, &why), qPrintable(why));
    // A check that fails earlier leaves the function without reaching this, and QtTest then runs
    // none of the tests.
    QVERIFY2(db.commit(), qPrintable(db.lastError().text()));
}

void TestTablasPlan::cleanupTestCase()
{
    // Resetting a pointer that was never filled does nothing, so this also holds when the database
    // could not be opened.
    m_bd.reset();
}

// Works in two passes over the same list: all rows are written first, then each is looked up by
// its key. A row that disturbed another one would therefore be seen too.
void TestTablasPlan::planComesBackUnchanged()
{
    QSqlDatabase db = m_bd->database();
    const QList<Fila> filas = plan();
    QString why;
    for (const Fila &f : filas) {
        QStringList columnas;
        QVariantList valores;
        for (const auto &[columna, valor] : f.valores) {
            columnas << columna;
            valores << valor;
        }
        // Builds one placeholder for each column, for example INSERT INTO mobe_otros_gastos_tipos
        // (idgasto, concepto, tipogasto) VALUES (?, ?, ?). Names are put in the text because SQL
        // cannot bind them.
        QVERIFY2(datatest::ejecutar(
                     db,
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(f.tabla, columnas.join(QStringLiteral(", ")),
                              QStringList(columnas.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                     valores, &why),
                 qPrintable(why));
    }

    // Differences are gathered and reported together at the end, so one run shows every column
    // that changed and not just the first.
    QStringList diferencias;
    for (const Fila &f : filas) {
        QStringList columnas;
        for (const auto &valor : f.valores)
            columnas << valor.first;
        // Relies on the first pair being the key; with another column in front the query could
        // find the wrong row.
        const auto &[columnaClave, valorClave] = f.valores.first();
        const QVariantMap leida
            = datatest::unaFila(db,
                                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                    .arg(columnas.join(QStringLiteral(", ")), f.tabla, columnaClave),
                                { valorClave });
        // Without the continue, a missing row would also be reported once for each of its columns.
        if (leida.isEmpty()) {
            diferencias << QStringLiteral("%1: no row %2").arg(f.tabla, mostrado(valorClave));
            continue;
        }
        for (const auto &[columna, valor] : f.valores) {
            // A column absent from the result gives an invalid QVariant, which igual refuses, so
            // it is reported as a difference.
            if (!igual(leida.value(columna), valor))
                diferencias << QStringLiteral("%1.%2: %3, written %4")
                                   .arg(f.tabla, columna, mostrado(leida.value(columna)), mostrado(valor));
        }
    }
    QVERIFY2(diferencias.isEmpty(), qPrintable(diferencias.join(u'\n')));
}

// The four payment terms of the script, by their days.
void TestTablasPlan::scriptInsertsThePaymentTerms()
{
    QSqlQuery q(m_bd->database());
    // The order is fixed by the query because the result is compared as a list.
    QVERIFY2(q.exec(QStringLiteral("SELECT dias, descripcion FROM mobe_formascobroypago ORDER BY dias")),
             qPrintable(q.lastError().text()));
    QStringList plazos;
    while (q.next())
        plazos << q.value(0).toString() + u'=' + q.value(1).toString();
    // The whole list is compared, so a missing, repeated or additional term fails as well as a
    // changed text.
    QCOMPARE(plazos,
             QStringList({ QStringLiteral("1=Contado"), QStringLiteral("30=A 30 Días"),
                           QStringLiteral("60=A 60 Días"), QStringLiteral("90=A 90 Días") }));
}

// The class is defined in a .cpp file with Q_OBJECT, so the moc output has to be included below,
// after the class it refers to.
VENNICK_TEST_MAIN(TestTablasPlan)

#include "tst_tablasplan.moc"
