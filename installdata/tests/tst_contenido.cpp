// The report content of halvex, merovane and quintara as the build leaves
// it: the desktop program database holds every block of the manifest equal
// to its file and the contents rows, merovane's every block its wizard
// appends to the preliminary report with no placeholder that nothing fills;
// the local databases hold the rows of their content files, the variable
// tables, the data-check codes, the help rows and the catalogue keep their
// rules, the covers and the page header are made; and the build tool refuses
// a faulty content file without leaving a half-made database.
#include "common/tests/support/testenvironment.h"
#include "common/textcompare.h"
#include "data/cargafilas.h"
#include "installdata/tests/builtfile.h"
#include "installdata/tests/support/marcadoresquintara.h"
#include "installdata/tools/variablelist.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

#include <algorithm>
#include <utility>

namespace {

QString buildDir()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR");
}

QString installation()
{
    return buildDir() + QStringLiteral("/installation");
}

QString content(const QString &program, const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/content/") + program
        + u'/' + relative;
}

// The block files the manifest names, and those of them not written yet.
struct Named
{
    QStringList all;
    QStringList missing;
};

Named namedBlockFiles(const QString &program)
{
    Named named;
    QFile manifest(content(program, QStringLiteral("informe/bloques.filas")));
    if (!manifest.open(QIODevice::ReadOnly))
        return named;
    static const QRegularExpression line(QStringLiteral("^analisis: (.+)$"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromUtf8(manifest.readAll()));
    while (it.hasNext()) {
        const QString file = it.next().captured(1).trimmed();
        named.all << file;
        if (!QFile::exists(content(program, QStringLiteral("informe/") + file)))
            named.missing << file;
    }
    return named;
}

// A row as text, column by column, in the types of the content file.
QString rowText(const QList<data::ColumnaFilas> &columns, const QVariantList &values)
{
    QStringList cells;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant &v = values.at(i);
        switch (columns.at(i).tipo) {
        case data::TipoColumnaFilas::Entero:
            cells << QString::number(v.toLongLong());
            break;
        case data::TipoColumnaFilas::Decimal:
            cells << QString::number(v.toDouble(), 'g', 17);
            break;
        case data::TipoColumnaFilas::Marca:
            // stored -1 / 0; read back as a number
            cells << QString::number(v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong());
            break;
        default:
            cells << v.toString();
        }
    }
    return cells.join(QChar(0x1f));
}

// Every record of the content file is a row of the built file (which may
// hold rows of its SQL scripts too). The number of the file's rows found in
// *found.
void compareWithBuilt(const QString &rowsPath, const QString &builtPath, qsizetype *found)
{
    *found = 0;
    QList<data::TablaFilas> tables;
    QString error;
    QVERIFY2(data::leerFilas(rowsPath, &tables, &error), qPrintable(error));
    BuiltFile built(builtPath);
    QVERIFY2(built.ok(), qPrintable(builtPath));
    for (const data::TablaFilas &table : std::as_const(tables)) {
        QStringList names;
        for (const data::ColumnaFilas &c : table.columnas)
            names << c.nombre;
        QSqlQuery q(built.db());
        QVERIFY2(
            q.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table.nombre)),
            qPrintable(q.lastError().text()));
        QHash<QString, int> rows;
        while (q.next()) {
            QVariantList values;
            for (qsizetype i = 0; i < names.size(); ++i)
                values << q.value(int(i));
            ++rows[rowText(table.columnas, values)];
        }
        for (const data::RegistroFilas &record : table.registros) {
            const QString text = rowText(table.columnas, record.valores);
            QVERIFY2(rows.value(text) > 0,
                     qPrintable(QStringLiteral("%1, line %2: no equal row in %3 of %4")
                                    .arg(rowsPath)
                                    .arg(record.linea)
                                    .arg(table.nombre, builtPath)));
            --rows[text];
            ++*found;
        }
    }
}

// The placeholders merovane's wizard fills itself in the preliminary report:
// the scorecard chart, the two covers and the two company names.
QStringList merovaneWizardPlaceholders()
{
    return {
        QStringLiteral("@grafico_cmi@"),       QStringLiteral("@portada@"),
        QStringLiteral("@portada2@"),          QStringLiteral("@empresavalorada@"),
        QStringLiteral("@empresavaloradora@"),
    };
}

// The pictures merovane's report road puts into the business-plan report
// (charts and formulas; the covers and the scorecard are the wizard's too),
// each with the blocks that may hold it: a report holds at most one of them.
const QList<std::pair<QString, QStringList>> &merovaneRoadPictures()
{
    static const QList<std::pair<QString, QStringList>> pictures {
        { QStringLiteral("@portada@"), { QStringLiteral("g0_m002.html") } },
        { QStringLiteral("@portada2@"), { QStringLiteral("g1_015.html"), QStringLiteral("g2_020.html") } },
        { QStringLiteral("@grafico_cmi@"), { QStringLiteral("g1_018.html"), QStringLiteral("g2_000.html") } },
        { QStringLiteral("@Grafico_evolucion_ventas@"), { QStringLiteral("g1_019.html") } },
        { QStringLiteral("@Grafico_Evolucion_gastos@"), { QStringLiteral("g1_019.html") } },
        { QStringLiteral("@graficopuntomuerto@"), { QStringLiteral("g1_010.html") } },
        { QStringLiteral("@f_pm@"), { QStringLiteral("g1_010.html") } },
        { QStringLiteral("@f_mc@"), { QStringLiteral("g1_010.html") } },
        { QStringLiteral("@f_rf@"), { QStringLiteral("g3_000.html") } },
        { QStringLiteral("@f_rf_1@"), { QStringLiteral("g3_000.html") } },
        { QStringLiteral("@capitalizacion_compuesta@"), { QStringLiteral("g3_014.html") } },
        { QStringLiteral("@f_RENTABILIDAD_MEDIA@"), { QStringLiteral("g3_014.html") } },
        { QStringLiteral("@f_RENTABILIDAD_MEDIA_1@"), { QStringLiteral("g3_014.html") } },
        { QStringLiteral("@re1@"), { QStringLiteral("g3_015.html") } },
        { QStringLiteral("@grafico_rentabilidades@"), { QStringLiteral("g3_016.html") } },
        { QStringLiteral("@grafico_solvencia@"), { QStringLiteral("g3_018.html") } },
    };
    return pictures;
}

// The placeholders of merovane's table templates, matched by the tables code
// exactly as written (blanks and the row suffix "Nº_1" included), and its
// anchor and marker of the investment tables.
QStringList merovaneTablePlaceholders()
{
    return {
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
        QStringLiteral("@tablas_elementos_inversion@"),
        QStringLiteral("@TIPO_ELEMENTO11@"),
        QStringLiteral("@TIPO_ELEMENTO11_DESCRIPCION@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_CANTIDAD@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_IMPORTE@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_%IVA@Nº_1"),
        QStringLiteral("@TIPO_ELEMENTO11_ANO_AMORTIZACION@Nº_1"),
        QStringLiteral("@siguiente_tabla@"),
    };
}

// Everything merovane's reports fill besides the report variables: the
// wizard's pictures and names, the road's pictures, the two descriptions,
// the page break and the table templates.
QStringList merovaneFixedPlaceholders()
{
    QStringList fixed = merovaneWizardPlaceholders();
    for (const auto &[picture, blocks] : merovaneRoadPictures()) {
        if (!fixed.contains(picture))
            fixed << picture;
    }
    return fixed << QStringLiteral("@descripcionproyecto@") << QStringLiteral("@descripcionproducto@")
                 << QStringLiteral("@saltodepagina@") << merovaneTablePlaceholders();
}

// merovane's analysis 2 (its opening and the blocks of group 3) has a
// manifest of its own; until it is written, its contents rows (15 to 20)
// and its pictures have no block to stand in.
bool merovaneAnalysis2Written()
{
    return QFile::exists(content(QStringLiteral("merovane"), QStringLiteral("informe/rentabilidad.filas")));
}

QSet<int> merovanePendingHeadings()
{
    return merovaneAnalysis2Written() ? QSet<int>() : QSet<int> { 15, 16, 17, 18, 19, 20 };
}

// The placeholders the report road fills itself: no report variable of the
// program may bear their names.
QStringList fixedPlaceholders(const QString &program)
{
    if (program == u"quintara")
        return contenidotest::textosCaminoQuintara() + contenidotest::imagenesCaminoQuintara();
    if (program == u"merovane")
        return merovaneFixedPlaceholders();
    return {
        QStringLiteral("@nombre_empresa@"),
        QStringLiteral("@empresavaloradora@"),
        QStringLiteral("@saltodepagina@"),
        QStringLiteral("@portada@"),
        QStringLiteral("@portada2@"),
        QStringLiteral("@anexo1@"),
        QStringLiteral("@GRAFICO_BAII@"),
        QStringLiteral("@GRAFICO_BN@"),
        QStringLiteral("@GRAFICO_SOLVENCIA@"),
        QStringLiteral("@grafico_incn@"),
        QStringLiteral("@GRAFICO_RF@"),
        QStringLiteral("@GRAFICO_CAPITALIZACION@"),
        QStringLiteral("@GRAFICO_GASTOS_EXPLOTACION@"),
        QStringLiteral("@GRAFICO_RTO_FINANCIERO@"),
    };
}

QVariantList column(const QSqlDatabase &db, const QString &sql)
{
    QVariantList values;
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    while (q.next())
        values << q.value(0);
    return values;
}

// Whole numbers written with blanks between them ("1 2 3"), groups of them
// with "|" between ("1 2|3").
QList<qint64> numbers(const QString &text)
{
    QList<qint64> list;
    for (const QString &n : text.split(u' ', Qt::SkipEmptyParts))
        list << n.toLongLong();
    return list;
}

QList<QList<qint64>> groupsOf(const QString &text)
{
    QList<QList<qint64>> groups;
    for (const QString &g : text.split(u'|'))
        groups << numbers(g);
    return groups;
}

// The plain text of every block file of the program, by file name.
QHash<QString, QString> blockTexts(const QString &program)
{
    QHash<QString, QString> texts;
    QDirIterator files(content(program, QStringLiteral("informe/bloques")), { QStringLiteral("*.html") },
                       QDir::Files);
    while (files.hasNext()) {
        QFile f(files.next());
        if (f.open(QIODevice::ReadOnly))
            texts.insert(QFileInfo(f.fileName()).fileName(),
                         QTextDocumentFragment::fromHtml(QString::fromUtf8(f.readAll())).toPlainText());
    }
    return texts;
}

} // namespace

class TestContenido : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopDatabaseHoldsEveryBlock_data();
    void desktopDatabaseHoldsEveryBlock();
    void desktopDatabaseHoldsTheContents_data();
    void desktopDatabaseHoldsTheContents();
    void localDatabasesHoldTheirRows_data();
    void localDatabasesHoldTheirRows();
    void merovanePlanReferences();
    void merovanePreliminaryBlocks_data();
    void merovanePreliminaryBlocks();
    void merovaneBlocksEqualTheirFiles();
    void merovanePlaceholdersAreFilled();
    void merovaneContentsAreSafe();
    void variableTablesKeepTheirRules_data();
    void variableTablesKeepTheirRules();
    void dataCheckCodes_data();
    void dataCheckCodes();
    void helpRowsOfTheWindows_data();
    void helpRowsOfTheWindows();
    void catalogueGroups_data();
    void catalogueGroups();
    void coversAndHeaderAreMade_data();
    void coversAndHeaderAreMade();
    void makedbRefusesFaultyRowsAndLeavesNoFile();
};

void TestContenido::desktopDatabaseHoldsEveryBlock_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("blocks");
    // quintara's manifest keys each block 1000 × (idanalisis + 1) + epigrafe
    // and names its file after the key
    QTest::addColumn<bool>("keyedByGroup");
    QTest::newRow("halvex") << QStringLiteral("halvex") << 324 << false;
    QTest::newRow("quintara") << QStringLiteral("quintara") << 193 << true;
}

void TestContenido::desktopDatabaseHoldsEveryBlock()
{
    QFETCH(QString, program);
    QFETCH(int, blocks);
    QFETCH(bool, keyedByGroup);
    const Named named = namedBlockFiles(program);
    if (named.all.isEmpty() || named.missing.size() == named.all.size())
        QSKIP(qPrintable(program + QStringLiteral("'s report blocks are not written yet")));
    QCOMPARE(named.all.size(), blocks);
    QVERIFY2(named.missing.isEmpty(),
             qPrintable(QStringLiteral("%1 block files missing: %2")
                            .arg(named.missing.size())
                            .arg(named.missing.join(QStringLiteral(", ")))));
    const QString built = installation() + QStringLiteral("/datos/") + program + QStringLiteral("vista");
    qsizetype found = 0;
    compareWithBuilt(content(program, QStringLiteral("informe/bloques.filas")), built, &found);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(found, qsizetype(blocks));
    BuiltFile file(built);
    QCOMPARE(column(file.db(), QStringLiteral("SELECT COUNT(*) FROM cuerpoanalisis")).value(0).toInt(),
             blocks);
    // One block per key.
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT idanalisis, epigrafe "
                                   "FROM cuerpoanalisis) AS k"))
                 .value(0)
                 .toInt(),
             blocks);
    // No block without words.
    QStringList empty;
    const QHash<QString, QString> texts = blockTexts(program);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.value().trimmed().isEmpty())
            empty << it.key();
    }
    QVERIFY2(empty.isEmpty(),
             qPrintable(QStringLiteral("empty blocks: ") + empty.join(QStringLiteral(", "))));
    if (!keyedByGroup)
        return;
    QSqlQuery q(file.db());
    QVERIFY(q.exec(QStringLiteral("SELECT idcuerpoanalisis, idanalisis, epigrafe FROM cuerpoanalisis")));
    QStringList misKeyed;
    while (q.next()) {
        if (q.value(0).toLongLong() != 1000 * (q.value(1).toLongLong() + 1) + q.value(2).toLongLong())
            misKeyed << QStringLiteral("%1 for (%2,%3)")
                            .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
    for (const QString &file : named.all) {
        static const QRegularExpression name(QStringLiteral("^bloques/g\\d+_\\d{3}\\.html$"));
        if (!name.match(file).hasMatch())
            misKeyed << file;
    }
    QVERIFY2(misKeyed.isEmpty(), qPrintable(misKeyed.join(QStringLiteral(", "))));
}

void TestContenido::desktopDatabaseHoldsTheContents_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("halvex") << QStringLiteral("halvex");
    QTest::newRow("quintara") << QStringLiteral("quintara");
    QTest::newRow("merovane") << QStringLiteral("merovane");
}

// The rows equal their file; each heading is listed once and is written by
// a block, where the contents find its page.
void TestContenido::desktopDatabaseHoldsTheContents()
{
    QFETCH(QString, program);
    if (!QFile::exists(content(program, QStringLiteral("informe/toc.filas"))))
        QSKIP(qPrintable(program + QStringLiteral("'s contents rows are not written yet")));
    const QString built = installation() + QStringLiteral("/datos/") + program + QStringLiteral("vista");
    qsizetype found = 0;
    compareWithBuilt(content(program, QStringLiteral("informe/toc.filas")), built, &found);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(found > 0);
    BuiltFile file(built);
    QSqlQuery q(file.db());
    QVERIFY2(q.exec(QStringLiteral("SELECT idtoc, texto FROM toc ORDER BY idtoc")),
             qPrintable(q.lastError().text()));
    const QSet<int> pending = program == u"merovane" ? merovanePendingHeadings() : QSet<int>();
    const QHash<QString, QString> texts = blockTexts(program);
    QStringList faults;
    QSet<QString> seen;
    while (q.next()) {
        const QString heading = q.value(1).toString();
        if (seen.contains(heading))
            faults << QStringLiteral("\"%1\" twice").arg(heading);
        seen.insert(heading);
        const bool written = std::any_of(texts.cbegin(), texts.cend(),
                                         [&](const QString &text) { return text.contains(heading); });
        if (!written && !pending.contains(q.value(0).toInt()))
            faults << QStringLiteral("\"%1\" is in no block").arg(heading);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestContenido::localDatabasesHoldTheirRows_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("built");
    for (const char *program : { "halvex", "quintara" }) {
        const QString p = QLatin1String(program);
        QTest::addRow("%s data-check codes", program)
            << p << QStringLiteral("v2008.filas") << QStringLiteral("v2008.xel");
        QTest::addRow("%s help texts", program)
            << p << QStringLiteral("h2008.filas") << QStringLiteral("h2008");
        QTest::addRow("%s catalogue", program)
            << p << QStringLiteral("a2008.filas") << QStringLiteral("a2008.xel");
        QTest::addRow("%s catalogue of the 2007 plan", program)
            << p << QStringLiteral("a2008.filas") << QStringLiteral("a2007.xel");
    }
    QTest::newRow("merovane payroll and investment references and data-check codes")
        << QStringLiteral("merovane") << QStringLiteral("v2008.filas") << QStringLiteral("v2008.xel");
    QTest::newRow("merovane help texts")
        << QStringLiteral("merovane") << QStringLiteral("h2008.filas") << QStringLiteral("h2008");
    QTest::newRow("merovane catalogue")
        << QStringLiteral("merovane") << QStringLiteral("a2008.filas") << QStringLiteral("a2008.xel");
    QTest::newRow("merovane catalogue of the 2007 plan")
        << QStringLiteral("merovane") << QStringLiteral("a2008.filas") << QStringLiteral("a2007.xel");
}

void TestContenido::localDatabasesHoldTheirRows()
{
    QFETCH(QString, program);
    QFETCH(QString, rows);
    QFETCH(QString, built);
    if (!QFile::exists(content(program, rows)))
        QSKIP(qPrintable(rows + QStringLiteral(" is not written yet")));
    qsizetype found = 0;
    compareWithBuilt(content(program, rows),
                     installation() + QStringLiteral("/datoslocales/") + program + u'/' + built, &found);
    QVERIFY(found > 0 || QTest::currentTestFailed());
}

// merovane's plan rows in its desktop database and its local report
// database, as the wizard needs them: brackets ascending from 0 to an open
// top, rates as fractions, only the balance sheet's element codes, the
// expense concepts in the report's order and two model texts with words.
void TestContenido::merovanePlanReferences()
{
    const QString programa = installation() + QStringLiteral("/datos/merovanevista");
    qsizetype found = 0;
    compareWithBuilt(content(QStringLiteral("merovane"), QStringLiteral("informe/plan.filas")), programa,
                     &found);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(found > 0);
    BuiltFile prog(programa);
    QCOMPARE(column(prog.db(),
                    QStringLiteral("SELECT concepto FROM mobe_otros_gastos_tipos WHERE tipogasto = 1 "
                                   "ORDER BY idgasto"))
                 .value(0)
                 .toString(),
             QStringLiteral("Material de Oficina"));
    QCOMPARE(column(prog.db(),
                    QStringLiteral("SELECT concepto FROM mobe_otros_gastos_tipos WHERE tipogasto = 2 "
                                   "ORDER BY idgasto"))
                 .value(0)
                 .toString(),
             QStringLiteral("Impuesto sobre Actividades Económicas"));
    QCOMPARE(column(prog.db(),
                    QStringLiteral("SELECT COUNT(*) FROM mobe_otros_gastos_tipos "
                                   "WHERE tipogasto NOT IN (1, 2)"))
                 .value(0)
                 .toInt(),
             0);
    for (int epigrafe : { 1, 2 }) {
        const QVariantList textos = column(
            prog.db(),
            QStringLiteral("SELECT analisis FROM cuerpoanalisis WHERE idanalisis = 4 AND epigrafe = %1")
                .arg(epigrafe));
        QCOMPARE(textos.size(), 1);
        QVERIFY(!QTextDocumentFragment::fromHtml(textos.at(0).toString()).toPlainText().trimmed().isEmpty());
    }

    BuiltFile informes(installation() + QStringLiteral("/datoslocales/merovane/v2008.xel"));
    QVERIFY(informes.ok());
    QSqlQuery q(informes.db());
    QVERIFY(q.exec(QStringLiteral("SELECT desde, hasta, cuota FROM mobe_sys_cuotas ORDER BY desde")));
    QList<QList<double>> tramos;
    while (q.next())
        tramos.append({ q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble() });
    QVERIFY(tramos.size() >= 2);
    QCOMPARE(tramos.first().at(0), 0.0);
    QCOMPARE(tramos.last().at(1), 0.0);
    for (qsizetype i = 0; i + 1 < tramos.size(); ++i) {
        QCOMPARE(tramos.at(i + 1).at(0), tramos.at(i).at(1)); // contiguous
        QVERIFY(tramos.at(i).at(1) > tramos.at(i).at(0));
        QVERIFY(tramos.at(i + 1).at(2) > tramos.at(i).at(2));
    }
    QVERIFY(q.exec(QStringLiteral("SELECT minimo_personal, cuota_autonomos, porcentaje_ss_trabajador, "
                                  "porcentaje_ss_empresa FROM sys_constantes")));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toDouble() > 0 && q.value(1).toDouble() > 0);
    for (int c : { 2, 3 })
        QVERIFY2(q.value(c).toDouble() > 0 && q.value(c).toDouble() < 1, "a rate is a fraction");
    QVERIFY(!q.next());
    QCOMPARE(column(informes.db(),
                    QStringLiteral("SELECT idamortizacion FROM mobe_elementos_inversion "
                                   "ORDER BY idamortizacion")),
             QVariantList({ 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }));
    QCOMPARE(column(informes.db(),
                    QStringLiteral("SELECT COUNT(*) FROM mobe_elementos_inversion "
                                   "WHERE se_amortiza <> -1 OR min < 1 OR max < min"))
                 .value(0)
                 .toInt(),
             0);
}

void TestContenido::merovanePreliminaryBlocks_data()
{
    QTest::addColumn<int>("idanalisis");
    QTest::addColumn<int>("epigrafe");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("opening") << 0 << -2 << false;
    QTest::newRow("scorecard") << 2 << 0 << false;
    // "@epi_cmi@" and "@posicion@"
    QTest::newRow("epi1") << 2 << 1 << false;
    QTest::newRow("epi2") << 2 << 2 << false;
    QTest::newRow("epi3") << 2 << 3 << false;
    QTest::newRow("epi4 up to 50") << 2 << 4 << false;
    QTest::newRow("epi4 above 50") << 2 << 5 << false;
    QTest::newRow("epi5 up to 50") << 2 << 6 << false;
    QTest::newRow("epi5 above 50") << 2 << 7 << false;
    QTest::newRow("epi6 up to 50") << 2 << 8 << false;
    QTest::newRow("epi6 above 50") << 2 << 9 << false;
    for (int n = 7; n <= 12; ++n)
        QTest::addRow("epi%d", n) << 2 << n + 3 << false;
    // the initial autonomy and the opening sheet's short-term debts
    QTest::newRow("both short-term debts") << 2 << 16 << false;
    QTest::newRow("supplier credit only") << 2 << 17 << false;
    QTest::newRow("bank debt only") << 2 << 18 << false;
    QTest::newRow("autonomy 100 % or more") << 2 << 19 << false;
    QTest::newRow("key figures") << 2 << 20 << false;
    QTest::newRow("next steps") << 2 << 21 << false;
    QTest::newRow("warnings") << 2 << 22 << false;
    // the business-plan report: the opening of analysis 1, its blocks and the closing
    QTest::newRow("plan opening") << 0 << 0 << false;
    QTest::newRow("plan closing") << 0 << -1 << false;
    for (int e = 1; e <= 23; ++e)
        QTest::addRow("plan %d", e) << 1 << e << (e == 15);
}

// Every block the wizard can append to the preliminary report, and every
// block of analysis 1 of the business-plan report, is in merovane's desktop
// database once, with words and its orientation (only the projected
// statements are landscape); a missing one would leave its part of the
// report out with a warning.
void TestContenido::merovanePreliminaryBlocks()
{
    QFETCH(int, idanalisis);
    QFETCH(int, epigrafe);
    QFETCH(bool, landscape);
    BuiltFile file(installation() + QStringLiteral("/datos/merovanevista"));
    QVERIFY(file.ok());
    QSqlQuery q(file.db());
    QVERIFY(q.prepare(QStringLiteral(
        "SELECT analisis, apaisado FROM cuerpoanalisis WHERE idanalisis = ? AND epigrafe = ?")));
    q.addBindValue(idanalisis);
    q.addBindValue(epigrafe);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY2(q.next(), "no block");
    const QString html = q.value(0).toString();
    QCOMPARE(q.value(1).toInt(), landscape ? -1 : 0);
    QVERIFY(!q.next());
    QVERIFY(Qt::mightBeRichText(html));
    QVERIFY(!QTextDocumentFragment::fromHtml(html).toPlainText().trimmed().isEmpty());
}

// The manifest of both reports equals the built rows, one block a key, each
// keyed 1000 × (idanalisis + 1) + epigrafe and named after its key.
void TestContenido::merovaneBlocksEqualTheirFiles()
{
    const QString built = installation() + QStringLiteral("/datos/merovanevista");
    const Named named = namedBlockFiles(QStringLiteral("merovane"));
    QCOMPARE(named.all.size(), 49);
    QVERIFY2(named.missing.isEmpty(), qPrintable(named.missing.join(QStringLiteral(", "))));
    qsizetype found = 0;
    compareWithBuilt(content(QStringLiteral("merovane"), QStringLiteral("informe/bloques.filas")), built,
                     &found);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(found, qsizetype(49));
    BuiltFile file(built);
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT idanalisis * 1000 + epigrafe) "
                                   "FROM cuerpoanalisis"))
                 .value(0)
                 .toInt(),
             0);
    // The records in file order, beside the file names in the same order.
    QList<data::TablaFilas> tables;
    QString error;
    QVERIFY2(data::leerFilas(content(QStringLiteral("merovane"), QStringLiteral("informe/bloques.filas")),
                             &tables, &error),
             qPrintable(error));
    QCOMPARE(tables.size(), 1);
    const data::TablaFilas &table = tables.first();
    QStringList names;
    for (const data::ColumnaFilas &c : table.columnas)
        names << c.nombre;
    const qsizetype key = names.indexOf(u"idcuerpoanalisis");
    const qsizetype group = names.indexOf(u"idanalisis");
    const qsizetype number = names.indexOf(u"epigrafe");
    QVERIFY(key >= 0 && group >= 0 && number >= 0);
    QCOMPARE(table.registros.size(), named.all.size());
    QStringList misKeyed;
    for (qsizetype i = 0; i < table.registros.size(); ++i) {
        const data::RegistroFilas &record = table.registros.at(i);
        const qint64 g = record.valores.at(group).toLongLong();
        const qint64 e = record.valores.at(number).toLongLong();
        const QString file = e < 0 ? QStringLiteral("bloques/g%1_m%2.html").arg(g).arg(-e, 3, 10, QChar(u'0'))
                                   : QStringLiteral("bloques/g%1_%2.html").arg(g).arg(e, 3, 10, QChar(u'0'));
        if (record.valores.at(key).toLongLong() != 1000 * (g + 1) + e || named.all.at(i) != file)
            misKeyed << QStringLiteral("line %1: (%2,%3) in %4")
                            .arg(record.linea)
                            .arg(g)
                            .arg(e)
                            .arg(named.all.at(i));
    }
    QVERIFY2(misKeyed.isEmpty(), qPrintable(misKeyed.join(QStringLiteral(", "))));
}

// Each "@name@" of merovane's blocks is a placeholder that the wizard, the
// road or the tables code fills, the merge's page break or a report
// variable of merovane (a year's value "@name@#n+k#" for k up to 5);
// anything else would print as it is. "@empresa@", "@periodo@" and the
// annex cover are in none: the preliminary report sets neither name. Each
// fixed placeholder is written somewhere, or its picture, name or table
// would never show; each picture stands once in its own blocks only (no
// report holds two of them), centred and followed by its italic caption.
void TestContenido::merovanePlaceholdersAreFilled()
{
    QSet<QString> variables;
    {
        BuiltFile informes(installation() + QStringLiteral("/datoslocales/merovane/v2008.xel"));
        QVERIFY(informes.ok());
        for (const QVariant &v : column(informes.db(), QStringLiteral("SELECT nombre FROM variables")))
            variables.insert(common::foldCase(v.toString().trimmed()));
    }
    QVERIFY(!variables.isEmpty());
    // Longest first: no fixed placeholder is then taken for a part of another.
    QStringList fixed = merovaneFixedPlaceholders();
    std::sort(fixed.begin(), fixed.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });

    static const QRegularExpression placeholder(QStringLiteral("@[^@\\s<>\"]+@(#n(?:\\+(\\d+))?#(?:ABS)?)?"));
    static const QRegularExpression periodo(QStringLiteral("^#n(\\+\\d+)?#"));
    QSet<QString> used;
    QHash<QString, QStringList> picturesIn; // picture -> the files holding it
    QStringList faults;
    QDirIterator files(content(QStringLiteral("merovane"), QStringLiteral("informe/bloques")),
                       { QStringLiteral("*.html") }, QDir::Files);
    while (files.hasNext()) {
        QFile f(files.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString name = QFileInfo(f.fileName()).fileName();
        QString html = QString::fromUtf8(f.readAll());
        for (const auto &[picture, blocks] : merovaneRoadPictures()) {
            const qsizetype times = html.count(picture);
            if (times > 0)
                picturesIn[picture] << name;
            if (times > 1)
                faults << QStringLiteral("%1: %2 %3 times").arg(name, picture).arg(times);
            // The break-even chart is drawn only when a catalogue offers it: a
            // caption of its own would stand alone in merovane's reports.
            if (times == 1 && picture != u"@portada@" && picture != u"@graficopuntomuerto@") {
                const QRegularExpression captioned(
                    QStringLiteral(
                        "<p align=\"center\"[^>]*>%1</p>\\s*<p align=\"center\"[^>]*font-style:italic;"
                        "[^>]*>[^<@]+</p>")
                        .arg(QRegularExpression::escape(picture)));
                if (!captioned.match(html).hasMatch())
                    faults << QStringLiteral("%1: %2 not alone in a centred paragraph with its caption")
                                  .arg(name, picture);
            }
        }
        for (const QString &p : std::as_const(fixed)) {
            for (qsizetype at = html.indexOf(p); at >= 0; at = html.indexOf(p, at)) {
                used.insert(p);
                if (periodo.match(QStringView(html).mid(at + p.size())).hasMatch())
                    faults << QStringLiteral("%1: %2 with a year").arg(name, p);
                html.replace(at, p.size(), QStringLiteral(" "));
            }
        }
        for (const char *absent : { "@empresa@", "@periodo@", "@anexo1@" }) {
            if (html.contains(QLatin1String(absent), Qt::CaseInsensitive))
                faults << QStringLiteral("%1: %2").arg(name, QLatin1String(absent));
        }
        auto it = placeholder.globalMatch(html);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString whole = m.captured(0);
            const QString key = common::foldCase(whole.left(whole.indexOf(u'@', 1) + 1));
            if (!variables.contains(key))
                faults << QStringLiteral("%1: %2").arg(name, whole);
            else if (m.capturedLength(1) > 0 && m.captured(2).toInt() > 5)
                faults << QStringLiteral("%1: %2 (no such year table)").arg(name, whole);
        }
    }
    const bool analysis2 = merovaneAnalysis2Written();
    for (const auto &[picture, blocks] : merovaneRoadPictures()) {
        QStringList in = picturesIn.value(picture);
        in.sort();
        const bool pending = !analysis2 && blocks.first().startsWith(u"g3_");
        if (in != blocks && !(pending && in.isEmpty()))
            faults << QStringLiteral("%1 in %2, not in %3")
                          .arg(picture, in.join(QStringLiteral(" ")), blocks.join(QStringLiteral(" ")));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("unfilled: ") + faults.join(QStringLiteral(", "))));
    for (const QString &p : std::as_const(fixed)) {
        const bool pending = !analysis2
            && std::any_of(
                merovaneRoadPictures().cbegin(), merovaneRoadPictures().cend(),
                [&](const auto &pic) { return pic.first == p && pic.second.first().startsWith(u"g3_"); });
        QVERIFY2(used.contains(p) || pending, qPrintable(p + QStringLiteral(" is in no block")));
    }
}

// merovane's contents rows against its blocks. The report window finds a
// contents line by its text and a heading's page at its first occurrence
// outside that line: so a contents line reads as its heading, no heading is
// part of another, and a heading stands exactly once in the blocks a report
// can hold besides its contents line (a set of alternative blocks, of which
// one is appended, counted once), as a heading of its level and in no other
// contents line; the opening block lists every line once, in the order of
// the rows, and no block of the reports has a heading without its row.
void TestContenido::merovaneContentsAreSafe()
{
    BuiltFile file(installation() + QStringLiteral("/datos/merovanevista"));
    QVERIFY(file.ok());
    QSqlQuery q(file.db());
    QVERIFY2(q.exec(QStringLiteral("SELECT idtoc, texto, textotoc FROM toc ORDER BY idtoc")),
             qPrintable(q.lastError().text()));
    struct Row
    {
        int id;
        QString texto;
        QString linea;
    };
    QList<Row> rows;
    while (q.next())
        rows.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString() });
    QCOMPARE(rows.size(), 26);

    QStringList faults;
    QStringList all; // every toc text, heading and line
    for (const Row &r : std::as_const(rows)) {
        if (r.texto.isEmpty() || r.linea != r.texto)
            faults << QStringLiteral("row %1: \"%2\" / \"%3\"").arg(r.id).arg(r.texto, r.linea);
        all << r.texto;
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (qsizetype j = 0; j < all.size(); ++j) {
            if (i != j && all.at(j).contains(all.at(i), Qt::CaseInsensitive))
                faults << QStringLiteral("\"%1\" is part of \"%2\"").arg(all.at(i), all.at(j));
        }
    }

    // Of a set of alternative blocks, all with the same heading, the first
    // stands for the set.
    const QList<QStringList> alternatives {
        { QStringLiteral("g1_005.html"), QStringLiteral("g1_006.html") },
        { QStringLiteral("g1_008.html"), QStringLiteral("g1_009.html") },
        { QStringLiteral("g2_016.html"), QStringLiteral("g2_017.html"), QStringLiteral("g2_018.html"),
          QStringLiteral("g2_019.html") },
    };
    QHash<QString, QString> texts = blockTexts(QStringLiteral("merovane"));
    QVERIFY(texts.contains(QStringLiteral("g0_m002.html")));
    for (const QStringList &set : alternatives) {
        for (const Row &r : std::as_const(rows)) {
            for (const QString &block : set) {
                if (texts.value(block).count(r.texto) != texts.value(set.first()).count(r.texto))
                    faults << QStringLiteral("%1 and %2 differ in \"%3\"").arg(set.first(), block, r.texto);
            }
        }
        for (const QString &block : set.mid(1))
            texts.remove(block);
    }
    const QSet<int> pending = merovanePendingHeadings();
    static const QRegularExpression lineaIndice(QStringLiteral("^(.+) 0\\. {0,2}$"));
    QStringList lineas;
    for (const QString &l : texts.value(QStringLiteral("g0_m002.html")).split(u'\n')) {
        const QRegularExpressionMatch m = lineaIndice.match(l);
        if (m.hasMatch())
            lineas << m.captured(1);
    }
    QStringList expected;
    for (const Row &r : std::as_const(rows)) {
        expected << r.linea;
        qsizetype times = 0;
        for (const QString &text : std::as_const(texts))
            times += text.count(r.texto);
        times -= lineas.count(r.texto);
        if (times != 1 && !(times == 0 && pending.contains(r.id)))
            faults << QStringLiteral("\"%1\" %2 times in the blocks").arg(r.texto).arg(times);
        for (const QString &l : std::as_const(lineas)) {
            if (l != r.texto && l.contains(r.texto))
                faults << QStringLiteral("\"%1\" in the contents line \"%2\"").arg(r.texto, l);
        }
    }
    if (lineas != expected)
        faults << QStringLiteral("the contents lines \"%1\" are not the rows' \"%2\"")
                      .arg(lineas.join(QStringLiteral("\", \"")), expected.join(QStringLiteral("\", \"")));

    // The headings of the blocks of both reports (groups 0 to 3), each a row:
    // one number a heading of level 2, two numbers one of level 3.
    QSet<QString> headings;
    for (const Row &r : std::as_const(rows))
        headings.insert(r.texto);
    static const QRegularExpression heading(QStringLiteral("<h([1-6])[^>]*>(.*?)</h\\1>"));
    QDirIterator files(content(QStringLiteral("merovane"), QStringLiteral("informe/bloques")),
                       { QStringLiteral("g[0-3]_*.html") }, QDir::Files);
    while (files.hasNext()) {
        QFile f(files.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString name = QFileInfo(f.fileName()).fileName();
        auto it = heading.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString text = QTextDocumentFragment::fromHtml(m.captured(2)).toPlainText();
            const int level = text.section(u' ', 0, 0).count(u'.') == 1 ? 2 : 3;
            if (!headings.contains(text))
                faults << QStringLiteral("%1: heading \"%2\" without its row").arg(name, text);
            else if (m.captured(1).toInt() != level)
                faults
                    << QStringLiteral("%1: \"%2\" is a heading of level %3").arg(name, text, m.captured(1));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestContenido::variableTablesKeepTheirRules_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("halvex") << QStringLiteral("halvex");
    QTest::newRow("merovane") << QStringLiteral("merovane");
    QTest::newRow("quintara") << QStringLiteral("quintara");
}

// The six variable tables of the program's report database: the same names,
// unique without case, in the formats the merge prints, none named like a
// placeholder the road fills itself; a text row ships an empty text, which
// the reports read as "" (a Null would read "0", a year list that is not
// empty).
void TestContenido::variableTablesKeepTheirRules()
{
    QFETCH(QString, program);
    const QString path
        = installation() + QStringLiteral("/datoslocales/") + program + QStringLiteral("/v2008.xel");
    BuiltFile file(path);
    QVERIFY2(file.ok(), qPrintable(path));
    const QStringList formats = installdata::variableFormats();
    const QStringList fixed = fixedPlaceholders(program);
    QStringList firstNames;
    for (const QString &table : installdata::variableTables()) {
        QSqlQuery q(file.db());
        QVERIFY2(
            q.exec(QStringLiteral("SELECT nombre, formato, valortexto FROM %1 ORDER BY nombre").arg(table)),
            qPrintable(q.lastError().text()));
        QStringList names;
        QSet<QString> folded;
        QStringList faults;
        while (q.next()) {
            const QString name = q.value(0).toString();
            names << name;
            if (!formats.contains(q.value(1).toString()))
                faults << QStringLiteral("%1 has format %2").arg(name, q.value(1).toString());
            if (q.value(1).toString() == u"T" && (q.value(2).isNull() || !q.value(2).toString().isEmpty()))
                faults << QStringLiteral("%1 ships the text \"%2\"%3")
                              .arg(name, q.value(2).toString(),
                                   q.value(2).isNull() ? QStringLiteral(" (Null)") : QString());
            const QString key = common::foldCase(name);
            if (folded.contains(key))
                faults << QStringLiteral("%1 twice").arg(name);
            folded.insert(key);
            for (const QString &placeholder : fixed) {
                if (common::textEquals(placeholder, name))
                    faults << QStringLiteral("%1 is filled by the road itself").arg(name);
            }
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(table + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
        QVERIFY(!names.isEmpty());
        if (firstNames.isEmpty())
            firstNames = names;
        QVERIFY2(names == firstNames,
                 qPrintable(table + QStringLiteral(" holds other names than variables")));
    }
}

void TestContenido::dataCheckCodes_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("errors"); // kind -1; the others are warnings (1)
    // halvex: only a negative cash of year N is an error
    QTest::newRow("halvex") << QStringLiteral("halvex") << QStringLiteral("1 2 3 4 5 6 8 9 11 12")
                            << QStringLiteral("8");
    // quintara: the figures without which the value means nothing are errors;
    // a purchase report without a buying company (14) is a warning
    QTest::newRow("quintara") << QStringLiteral("quintara")
                              << QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 13 14 15 16 17 18 19 20 21 22 23")
                              << QStringLiteral("1 6 11 17 18 21");
    // merovane: the plan run's checks of the plan row and its loans; no code
    // 3. Errors: no risk-free rate (the scorecard cannot be drawn), a zero
    // margin, no sales, a loan without its rate
    QTest::newRow("merovane") << QStringLiteral("merovane") << QStringLiteral("1 2 4 5 6 7 8 9 10 11 12")
                              << QStringLiteral("2 4 8 11 12");
}

// An error hides "Continuar Informe"; every code says what it found and
// what to check.
void TestContenido::dataCheckCodes()
{
    QFETCH(QString, program);
    QFETCH(QString, codes);
    QFETCH(QString, errors);
    const QString path
        = installation() + QStringLiteral("/datoslocales/") + program + QStringLiteral("/v2008.xel");
    BuiltFile file(path);
    QVERIFY2(file.ok(), qPrintable(path));
    QSqlQuery q(file.db());
    QVERIFY(q.exec(QStringLiteral("SELECT idtipoerror, tipoerror, descripcion, ayuda FROM tipoerrores "
                                  "ORDER BY idtipoerror")));
    const QList<qint64> errorCodes = numbers(errors);
    QList<qint64> found;
    QStringList faults;
    while (q.next()) {
        const qint64 code = q.value(0).toLongLong();
        found << code;
        const int expected = errorCodes.contains(code) ? -1 : 1;
        if (q.value(1).toInt() != expected)
            faults << QStringLiteral("code %1 has kind %2, not %3")
                          .arg(code)
                          .arg(q.value(1).toInt())
                          .arg(expected);
        if (q.value(2).toString().trimmed().isEmpty() || q.value(3).toString().trimmed().isEmpty())
            faults << QStringLiteral("code %1 lacks its description or its help").arg(code);
    }
    if (found.isEmpty())
        QSKIP(qPrintable(program + QStringLiteral("'s data-check codes are not written yet")));
    QCOMPARE(found, numbers(codes));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestContenido::helpRowsOfTheWindows_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("form");
    // > 0: the window's help icons 0 to icons - 1; -1: one per analysis type
    // the catalogue offers; 0: one step's help, which the wizard finds by its
    // name alone
    QTest::addColumn<int>("icons");
    const QString quintara = QStringLiteral("quintara");
    QTest::newRow("quintara workspace") << quintara << QStringLiteral("Empresas1_?") << 3;
    QTest::newRow("quintara historical data") << quintara << QStringLiteral("IntroducirdatosFRM_?") << 13;
    QTest::newRow("quintara purpose and options") << quintara << QStringLiteral("FinalidadInformeFRM_?") << 15;
    QTest::newRow("quintara report definition") << quintara << QStringLiteral("DefinirInformeFRM_?") << 3;
    QTest::newRow("quintara mail") << quintara << QStringLiteral("frm_EMail_?") << 1;
    QTest::newRow("quintara analysis types") << quintara << QStringLiteral("TipoAnalisis_?") << -1;
    const QString merovane = QStringLiteral("merovane");
    QTest::newRow("merovane workspace") << merovane << QStringLiteral("Empresas1_?") << 3;
    QTest::newRow("merovane report definition") << merovane << QStringLiteral("DefinirInformeFRM_?") << 3;
    QTest::newRow("merovane mail") << merovane << QStringLiteral("frm_EMail_?") << 1;
    QTest::newRow("merovane wizard") << merovane << QStringLiteral("IntroducirDatosFRM1_?") << 21;
    QTest::newRow("merovane analysis types") << merovane << QStringLiteral("TipoAnalisis_?") << -1;
    // the wizard's steps: step 1's three tabs, steps 2 to 5
    for (const char *step : { "paso10", "paso11", "paso12", "paso20", "paso30", "paso40", "paso50" })
        QTest::addRow("merovane %s", step) << merovane << QString::fromLatin1(step) << 0;
}

// Every help icon of the windows, every analysis type of the catalogue and
// every step of merovane's wizard finds a help text and its title, once.
void TestContenido::helpRowsOfTheWindows()
{
    QFETCH(QString, program);
    QFETCH(QString, form);
    QFETCH(int, icons);
    const QString folder = installation() + QStringLiteral("/datoslocales/") + program + u'/';
    QList<qint64> ids;
    if (icons == 0) {
        BuiltFile help(folder + QStringLiteral("h2008"));
        QVERIFY(help.ok());
        QSqlQuery q(help.db());
        q.prepare(QStringLiteral("SELECT texto, descripcion FROM ayuda WHERE nombreformulario = ?"));
        q.addBindValue(form);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY2(q.next(), qPrintable(form + QStringLiteral(" without help")));
        QVERIFY2(!q.value(0).toString().trimmed().isEmpty() && !q.value(1).toString().trimmed().isEmpty(),
                 qPrintable(form + QStringLiteral(" without its text or title")));
        QVERIFY2(!q.next(), qPrintable(form + QStringLiteral(" twice")));
        return;
    }
    if (icons < 0) {
        BuiltFile catalogue(folder + QStringLiteral("a2008.xel"));
        QVERIFY(catalogue.ok());
        for (const QVariant &v : column(catalogue.db(),
                                        QStringLiteral("SELECT DISTINCT idtipoanalisis FROM "
                                                       "analisis WHERE posicion > 0")))
            ids << v.toLongLong();
        if (ids.isEmpty())
            QSKIP(qPrintable(program + QStringLiteral("'s catalogue of analyses is not written yet")));
    } else {
        for (int i = 0; i < icons; ++i)
            ids << i;
    }
    BuiltFile help(folder + QStringLiteral("h2008"));
    QVERIFY(help.ok());
    QStringList missing;
    for (const qint64 id : std::as_const(ids)) {
        QSqlQuery q(help.db());
        q.prepare(QStringLiteral(
            "SELECT texto, descripcion FROM ayuda WHERE idayuda = ? AND nombreformulario = ?"));
        q.addBindValue(id);
        q.addBindValue(form);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        if (!q.next() || q.value(0).toString().trimmed().isEmpty()
            || q.value(1).toString().trimmed().isEmpty())
            missing << QString::number(id);
        else if (q.next())
            missing << QString::number(id) + QStringLiteral(" (twice)");
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(form + QStringLiteral(" without help: ") + missing.join(QStringLiteral(", "))));
}

void TestContenido::catalogueGroups_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("analyses");
    QTest::addColumn<QString>("groups"); // by position: their analyses
    QTest::addColumn<QString>("marked"); // by position: 1 preselected, 0 not
    for (const char *built : { "a2008.xel", "a2007.xel" }) {
        // the plan (1) and its annex (2)
        QTest::addRow("halvex %s", built)
            << QStringLiteral("halvex") << QString::fromLatin1(built) << QStringLiteral("1 2")
            << QStringLiteral("1|2") << QStringLiteral("1 1");
        // the valuation, the annexes, the break-even chart (which needs the
        // 2007-plan statements, so not preselected) and the closing block;
        // the ratio analyses that no engine of quintara writes are not offered
        QTest::addRow("quintara %s", built)
            << QStringLiteral("quintara") << QString::fromLatin1(built)
            << QStringLiteral("1 2 3 4 9 11 13 23") << QStringLiteral("1 2 3 4|9 11|13|23")
            << QStringLiteral("1 1 0 1");
        // the business plan (1) and its profitability and solvency (2); the
        // 2007-plan break-even chart (13) would show no sales of a plan
        QTest::addRow("merovane %s", built)
            << QStringLiteral("merovane") << QString::fromLatin1(built) << QStringLiteral("1 2")
            << QStringLiteral("1|2") << QStringLiteral("1 1");
    }
}

// Each analysis in exactly one group, every link to a known group; the
// groups in their order, preselected as given, each telling what it adds.
void TestContenido::catalogueGroups()
{
    QFETCH(QString, program);
    QFETCH(QString, built);
    QFETCH(QString, analyses);
    QFETCH(QString, groups);
    QFETCH(QString, marked);
    const QString path = installation() + QStringLiteral("/datoslocales/") + program + u'/' + built;
    BuiltFile file(path);
    QVERIFY2(file.ok(), qPrintable(path));
    QList<qint64> found;
    for (const QVariant &v :
         column(file.db(), QStringLiteral("SELECT idanalisis FROM analisis ORDER BY idanalisis")))
        found << v.toLongLong();
    if (found.isEmpty())
        QSKIP(qPrintable(program + QStringLiteral("'s catalogue of analyses is not written yet")));
    QCOMPARE(found, numbers(analyses));
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT COUNT(*) FROM analisis WHERE posicion > 0 AND "
                                   "idtipoanalisis IS NOT NULL AND nombre <> ''"))
                 .value(0)
                 .toInt(),
             found.size());
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT a.idanalisis, COUNT(g.idgrupoanalisis) FROM analisis a "
                                   "LEFT JOIN grupoanalisis2analisis l ON l.idanalisis = a.idanalisis "
                                   "LEFT JOIN grupoanalisis g ON g.idgrupoanalisis = l.idgrupoanalisis "
                                   "GROUP BY a.idanalisis HAVING COUNT(g.idgrupoanalisis) <> 1"))
                 .size(),
             0);
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT l.idanalisis FROM grupoanalisis2analisis l WHERE NOT EXISTS "
                                   "(SELECT 1 FROM analisis a WHERE a.idanalisis = l.idanalisis) OR NOT "
                                   "EXISTS (SELECT 1 FROM grupoanalisis g WHERE g.idgrupoanalisis = "
                                   "l.idgrupoanalisis)"))
                 .size(),
             0);
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT idgrupoanalisis FROM grupoanalisis WHERE observacion IS NULL OR "
                                   "TRIM(observacion) = '' OR nombregrupo IS NULL OR TRIM(nombregrupo) = ''"))
                 .size(),
             0);
    QList<QList<qint64>> members;
    QList<qint64> marks;
    QSqlQuery q(file.db());
    QVERIFY(
        q.exec(QStringLiteral("SELECT idgrupoanalisis, seleccionado FROM grupoanalisis ORDER BY posicion")));
    while (q.next()) {
        marks << (q.value(1).toInt() == -1 ? 1 : 0);
        QSqlQuery m(file.db());
        m.prepare(QStringLiteral("SELECT idanalisis FROM grupoanalisis2analisis WHERE idgrupoanalisis = ? "
                                 "ORDER BY idanalisis"));
        m.addBindValue(q.value(0));
        QVERIFY(m.exec());
        QList<qint64> ids;
        while (m.next())
            ids << m.value(0).toLongLong();
        members << ids;
    }
    QCOMPARE(members, groupsOf(groups));
    QCOMPARE(marks, numbers(marked));
}

void TestContenido::coversAndHeaderAreMade_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind"); // "cover", "formula" or "header"
    for (const char *name : { "titulo.png", "proyecciones.png", "anexo1.png" })
        QTest::newRow(name) << QStringLiteral("datoslocales/mask/gra/") + QLatin1String(name)
                            << QStringLiteral("cover");
    // merovane's preliminary report, in its own folder
    for (const char *name : { "preliminar.png", "proyecciones.png" })
        QTest::addRow("merovane %s", name)
            << QStringLiteral("datoslocales/merovane/mask/gra/") + QLatin1String(name) << QStringLiteral("cover");
    // the formulas of merovane's business-plan report, in its own folder
    for (const char *name : { "r_rf", "r_rf_1", "re", "f_RENTABILIDAD_MEDIA", "f_RENTABILIDAD_MEDIA_1", "f_pm", "f_mc",
                              "capitalizacion_compuesta" })
        QTest::addRow("merovane formula %s", name)
            << QStringLiteral("datoslocales/merovane/mask/gra/formulas/%1.png").arg(QLatin1String(name))
            << QStringLiteral("formula");
    QTest::newRow("cabeza") << QStringLiteral("datoslocales/mask/cabeza") << QStringLiteral("header");
}

// The covers fit a portrait page (17 cm at 150 dpi); a formula is dark ink
// on white, narrower than the text and a few lines high; the header template
// is a document the editor loads.
void TestContenido::coversAndHeaderAreMade()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    const QString path = installation() + u'/' + file;
    if (kind == u"cover") {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.width(), 1000);
        QVERIFY(image.height() >= 150 && image.height() <= 300);
        QCOMPARE(image.dotsPerMeterX(), 5906);
        // not a blank picture: the dark blue band is there
        const QColor band = image.pixelColor(image.width() / 4, 40);
        QVERIFY2(qGray(band.rgb()) < 100 && band.blue() > band.red(), qPrintable(band.name()));
    } else if (kind == u"formula") {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QVERIFY2(image.width() >= 300 && image.width() <= 1004, qPrintable(QString::number(image.width())));
        QVERIFY2(image.height() >= 60 && image.height() <= 400, qPrintable(QString::number(image.height())));
        QCOMPARE(image.dotsPerMeterX(), 5906);
        for (const QPoint corner : { QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1) })
            QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
        // the formula's text is drawn: a glyph's worth of dark pixels at least
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        }
        QVERIFY2(ink > 300, qPrintable(QStringLiteral("%1 dark pixels").arg(ink)));
    } else {
        // The template as written: a whole document whose body sets the
        // report's default font.
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        QFile fuente(qEnvironmentVariable("VENNICK_SOURCE_DIR")
                     + QStringLiteral("/installdata/content/halvex/informe/cabeza.html"));
        QVERIFY(fuente.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes, fuente.readAll());
        const QString text = QString::fromUtf8(bytes);
        QVERIFY2(Qt::mightBeRichText(text) && text.contains(QStringLiteral("<body style=")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("font-size:11pt")), qPrintable(text));
    }
}

// A content file the reader refuses fails the build step and leaves no
// database behind; the message names the file and the line.
void TestContenido::makedbRefusesFaultyRowsAndLeavesNoFile()
{
    testsupport::ScratchFolders scratch;
    const QString rows = scratch.root() + QStringLiteral("/malas.filas");
    {
        QFile f(rows);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("tabla toc\ncolumnas idtoc:entero texto:texto textotoc:texto numpagina:entero\n\n"
                "idtoc: 1\ntexto: a\ntextotoc: b\nnumpagina: 0\n\nidtoc: 2\ntexto: c\ntextotoc: d\n");
    }
    const QString output = scratch.root() + QStringLiteral("/programa");
    QProcess p;
    p.start(buildDir() + QStringLiteral("/installdata/vennick-makedb"),
            { output, buildDir() + QStringLiteral("/installdata/schema/esquema_sqlite.sql"),
              QStringLiteral("--filas"), rows });
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("vennick-makedb: ") + rows
                               + QStringLiteral(", línea 9: al registro le falta la columna «numpagina»")),
             qPrintable(errors));
    QVERIFY(!QFile::exists(output));
    QVERIFY(!QFile::exists(output + QStringLiteral(".new")));
}

VENNICK_TEST_MAIN_OF(QGuiApplication, TestContenido)
#include "tst_contenido.moc"
