// halvex's report content as the build leaves it: the desktop program
// database holds every block of the manifest equal to its file, the local
// databases hold the rows of their content files, the variable tables, the
// data-check codes and the catalogue keep their rules, the covers and the
// page header are made; and the build tool refuses a faulty content file
// without leaving a half-made database.
#include "common/tests/support/testenvironment.h"
#include "common/textcompare.h"
#include "data/cargafilas.h"
#include "installdata/tests/builtfile.h"
#include "installdata/tools/variablelist.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

namespace {

QString buildDir()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR");
}

QString installation()
{
    return buildDir() + QStringLiteral("/installation");
}

QString content(const QString &relative)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/content/halvex/")
        + relative;
}

// The block files the manifest names, and those of them not written yet.
struct Named
{
    QStringList all;
    QStringList missing;
};

Named namedBlockFiles()
{
    Named named;
    QFile manifest(content(QStringLiteral("informe/bloques.filas")));
    if (!manifest.open(QIODevice::ReadOnly))
        return named;
    static const QRegularExpression line(QStringLiteral("^analisis: (.+)$"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromUtf8(manifest.readAll()));
    while (it.hasNext()) {
        const QString file = it.next().captured(1).trimmed();
        named.all << file;
        if (!QFile::exists(content(QStringLiteral("informe/") + file)))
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

// The placeholders the report road fills itself: no report variable may
// bear their names.
const QStringList &fixedPlaceholders()
{
    static const QStringList names {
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
    return names;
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

} // namespace

class TestContenido : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopDatabaseHoldsEveryBlock();
    void desktopDatabaseHoldsTheContents();
    void localDatabasesHoldTheirRows_data();
    void localDatabasesHoldTheirRows();
    void variableTablesKeepTheirRules();
    void dataCheckCodes();
    void catalogueGroups_data();
    void catalogueGroups();
    void coversAndHeaderAreMade_data();
    void coversAndHeaderAreMade();
    void makedbRefusesFaultyRowsAndLeavesNoFile();
};

void TestContenido::desktopDatabaseHoldsEveryBlock()
{
    const Named named = namedBlockFiles();
    QCOMPARE(named.all.size(), 231);
    if (named.missing.size() == named.all.size())
        QSKIP("halvex's report blocks are not written yet");
    QVERIFY2(named.missing.isEmpty(),
             qPrintable(QStringLiteral("%1 block files missing: %2")
                            .arg(named.missing.size())
                            .arg(named.missing.join(QStringLiteral(", ")))));
    const QString built = installation() + QStringLiteral("/datos/halvexvista");
    qsizetype found = 0;
    compareWithBuilt(content(QStringLiteral("informe/bloques.filas")), built, &found);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(found, 231);
    BuiltFile file(built);
    QCOMPARE(column(file.db(), QStringLiteral("SELECT COUNT(*) FROM cuerpoanalisis")).value(0).toInt(), 231);
    // One block per key.
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT idanalisis, epigrafe "
                                   "FROM cuerpoanalisis) AS k"))
                 .value(0)
                 .toInt(),
             231);
}

void TestContenido::desktopDatabaseHoldsTheContents()
{
    if (!QFile::exists(content(QStringLiteral("informe/toc.filas"))))
        QSKIP("halvex's contents rows are not written yet");
    qsizetype found = 0;
    compareWithBuilt(content(QStringLiteral("informe/toc.filas")),
                     installation() + QStringLiteral("/datos/halvexvista"), &found);
    QVERIFY(found > 0 || QTest::currentTestFailed());
}

void TestContenido::localDatabasesHoldTheirRows_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("built");
    QTest::newRow("data-check codes") << QStringLiteral("v2008.filas") << QStringLiteral("v2008.xel");
    QTest::newRow("help texts") << QStringLiteral("h2008.filas") << QStringLiteral("h2008");
    QTest::newRow("catalogue") << QStringLiteral("a2008.filas") << QStringLiteral("a2008.xel");
    QTest::newRow("catalogue of the 2007 plan")
        << QStringLiteral("a2008.filas") << QStringLiteral("a2007.xel");
}

void TestContenido::localDatabasesHoldTheirRows()
{
    QFETCH(QString, rows);
    QFETCH(QString, built);
    if (!QFile::exists(content(rows)))
        QSKIP(qPrintable(rows + QStringLiteral(" is not written yet")));
    qsizetype found = 0;
    compareWithBuilt(content(rows), installation() + QStringLiteral("/datoslocales/halvex/") + built, &found);
    QVERIFY(found > 0 || QTest::currentTestFailed());
}

// The six variable tables of halvex's report database: the same names,
// unique without case, in the formats the merge prints, none named like a
// placeholder the road fills itself.
void TestContenido::variableTablesKeepTheirRules()
{
    const QString path = installation() + QStringLiteral("/datoslocales/halvex/v2008.xel");
    BuiltFile file(path);
    QVERIFY2(file.ok(), qPrintable(path));
    const QStringList formats { QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("M6"),
                                QStringLiteral("T"), QStringLiteral("E") };
    QStringList firstNames;
    for (const QString &table : installdata::variableTables()) {
        QSqlQuery q(file.db());
        QVERIFY2(q.exec(QStringLiteral("SELECT nombre, formato FROM %1 ORDER BY nombre").arg(table)),
                 qPrintable(q.lastError().text()));
        QStringList names;
        QSet<QString> folded;
        QStringList faults;
        while (q.next()) {
            const QString name = q.value(0).toString();
            names << name;
            if (!formats.contains(q.value(1).toString()))
                faults << QStringLiteral("%1 has format %2").arg(name, q.value(1).toString());
            const QString key = common::foldCase(name);
            if (folded.contains(key))
                faults << QStringLiteral("%1 twice").arg(name);
            folded.insert(key);
            for (const QString &fixed : fixedPlaceholders()) {
                if (common::textEquals(fixed, name))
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

// Nine codes; only a negative cash of year N (8) is an error, which hides
// "Continuar Informe"; every code says what it found and what to check.
void TestContenido::dataCheckCodes()
{
    const QString path = installation() + QStringLiteral("/datoslocales/halvex/v2008.xel");
    BuiltFile file(path);
    QVERIFY2(file.ok(), qPrintable(path));
    QSqlQuery q(file.db());
    QVERIFY(q.exec(QStringLiteral("SELECT idtipoerror, tipoerror, descripcion, ayuda FROM tipoerrores "
                                  "ORDER BY idtipoerror")));
    QList<qint64> codes;
    QStringList faults;
    while (q.next()) {
        const qint64 code = q.value(0).toLongLong();
        codes << code;
        const int expected = code == 8 ? -1 : 1;
        if (q.value(1).toInt() != expected)
            faults << QStringLiteral("code %1 has kind %2, not %3")
                          .arg(code)
                          .arg(q.value(1).toInt())
                          .arg(expected);
        if (q.value(2).toString().trimmed().isEmpty() || q.value(3).toString().trimmed().isEmpty())
            faults << QStringLiteral("code %1 lacks its description or its help").arg(code);
    }
    if (codes.isEmpty())
        QSKIP("halvex's data-check codes are not written yet");
    QCOMPARE(codes, QList<qint64>({ 1, 2, 3, 4, 5, 6, 8, 9, 11 }));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestContenido::catalogueGroups_data()
{
    QTest::addColumn<QString>("built");
    QTest::newRow("a2008.xel") << QStringLiteral("a2008.xel");
    QTest::newRow("a2007.xel") << QStringLiteral("a2007.xel");
}

// The analyses 1 (the plan) and 2 (the annex), each in exactly one group;
// the groups are preselected and tell what they add.
void TestContenido::catalogueGroups()
{
    QFETCH(QString, built);
    const QString path = installation() + QStringLiteral("/datoslocales/halvex/") + built;
    BuiltFile file(path);
    QVERIFY2(file.ok(), qPrintable(path));
    const QVariantList analyses
        = column(file.db(), QStringLiteral("SELECT idanalisis FROM analisis ORDER BY idanalisis"));
    if (analyses.isEmpty())
        QSKIP("halvex's catalogue of analyses is not written yet");
    QCOMPARE(analyses, QVariantList({ qint64(1), qint64(2) }));
    QCOMPARE(column(file.db(),
                    QStringLiteral("SELECT COUNT(*) FROM analisis WHERE posicion > 0 AND "
                                   "idtipoanalisis IS NOT NULL AND nombre <> ''"))
                 .value(0)
                 .toInt(),
             2);
    // every analysis in exactly one group, every link to a known group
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
                    QStringLiteral("SELECT idgrupoanalisis FROM grupoanalisis WHERE seleccionado <> -1 "
                                   "OR observacion IS NULL OR TRIM(observacion) = ''"))
                 .size(),
             0);
}

void TestContenido::coversAndHeaderAreMade_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("picture");
    for (const char *name : { "titulo.png", "proyecciones.png", "anexo1.png" })
        QTest::newRow(name) << QStringLiteral("datoslocales/mask/gra/") + QLatin1String(name) << true;
    QTest::newRow("cabeza") << QStringLiteral("datoslocales/mask/cabeza") << false;
}

// The covers fit a portrait page (17 cm at 150 dpi); the header template is
// a document the editor loads.
void TestContenido::coversAndHeaderAreMade()
{
    QFETCH(QString, file);
    QFETCH(bool, picture);
    const QString path = installation() + u'/' + file;
    if (picture) {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.width(), 1000);
        QVERIFY(image.height() >= 150 && image.height() <= 300);
        QCOMPARE(image.dotsPerMeterX(), 5906);
        // not a blank picture: the dark blue band is there
        const QColor band = image.pixelColor(image.width() / 4, 40);
        QVERIFY2(qGray(band.rgb()) < 100 && band.blue() > band.red(), qPrintable(band.name()));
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

VENNICK_TEST_MAIN(TestContenido)
#include "tst_contenido.moc"
