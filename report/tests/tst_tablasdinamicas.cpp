// The multi-period fill over the six report-variable tables (in memory) and
// the removal of all-zero rows of the marked tables.
#include "common/tests/support/testenvironment.h"
#include "data/recordset.h"
#include "report/tests/support/documentofixture.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextTable>
#include <QtTest>

#include <array>

using reporttest::Documento;
using reporttest::filasDe;
using reporttest::tabla;
using reporttest::textosRojos;

namespace {

// Each name in the six tables: slot k holds base + k.
void seisPeriodos(Documento &d, const QString &nombre, const QString &formato, double base)
{
    // The slot number is the period offset: slot 0 answers "#n#" and slot k answers "#n+k#". With
    // base 10, "@V@#n+3#" must therefore come out as 13,00.
    for (int k = 0; k < 6; ++k)
        d.variable(k, nombre, formato, base + k);
}

// The column-title list: one row per (year, period code), oldest first.
class ListaAnos
{
public:
    // Builds an in-memory SQLite table from the pairs and leaves rs open on it, ready to be handed
    // to CombinarVariasTablas.
    explicit ListaAnos(const QList<QPair<int, QVariant>> &filas)
    {
        // The object's address goes into the connection name, so two lists alive at the same time
        // do not take over each other's connection.
        m_nombre = QStringLiteral("listaanos_%1").arg(quintptr(this));
        {
            // A ":memory:" database lasts as long as its connection. The connection stays
            // registered under m_nombre after this handle goes out of scope, which keeps the rows
            // readable through rs.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nombre);
            db.setDatabaseName(QStringLiteral(":memory:"));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE anos (orden INTEGER, ano INTEGER, trimestre INTEGER)"));
            int orden = 0;
            for (const auto &[ano, trimestre] : filas) {
                q.prepare(QStringLiteral("INSERT INTO anos VALUES (?, ?, ?)"));
                // The position in the caller's list is stored and sorted on, so the rows come back
                // as written, whatever their years.
                q.addBindValue(orden++);
                q.addBindValue(ano);
                // An invalid QVariant is bound as SQL NULL; the "Null" case of
                // titulosDeColumna_data reaches the fill this way.
                q.addBindValue(trimestre);
                q.exec();
            }
            rs.open(db, QStringLiteral("SELECT ano AS Ano, trimestre FROM anos ORDER BY orden"));
        }
    }
    ~ListaAnos()
    {
        // The order matters: removeDatabase must find nothing still using the connection, so the
        // recordset closes first, then the connection, and the name goes last. The handle used for
        // closing is a temporary that ends with its statement.
        rs.close();
        QSqlDatabase::database(m_nombre).close();
        QSqlDatabase::removeDatabase(m_nombre);
    }
    // Usable only while this object lives, since the destructor removes the connection it reads
    // from.
    data::Recordset rs;

private:
    QString m_nombre;
};

} // namespace

// Tests follow one pattern: write a template into a Documento, fill the variable slots or a table,
// run one pass of the report engine, then compare the plain text, the messages and sometimes the
// red text.
class TestTablasDinamicas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokensDePeriodo_data();
    void tokensDePeriodo();
    void negativoDelPeriodoN2();
    void variableDeTexto();
    void nombresDesacordes();
    void tablaQueSeAcabaTerminaConError();
    void variablesVaciaNoHaceNada();
    void titulosDeColumna_data();
    void titulosDeColumna();
    void cursorAlFinal();
    void igualQueUnaBusquedaPorToken();
    void columnasDeUnPeriodoSinDatos();

    void filasCero_data();
    void filasCero();
    void marcaSinCerrar();
    void marcaFueraDeTabla();
};

// ---- multi-period fill --------------------------------------------------------------------

void TestTablasDinamicas::tokensDePeriodo_data()
{
    QTest::addColumn<QString>("plantilla");
    QTest::addColumn<QString>("resultado");

    // The slots hold 10 to 15, so each result names the slot it was read from.
    QTest::newRow("every period") << QStringLiteral("@V@#n#|@V@#n+1#|@V@#n+2#|@V@#n+3#|@V@#n+4#|@V@#n+5#")
                                  << QStringLiteral("10,00|11,00|12,00|13,00|14,00|15,00");
    // The plain token is the beginning of the ABS token. If it were replaced first, the left side
    // would read "11,00ABS" instead of "11,00".
    QTest::newRow("absolute tokens before value tokens")
        << QStringLiteral("@V@#n+1#ABS/@V@#n+1#") << QStringLiteral("11,00/11,00");
    QTest::newRow("token found without regard to case")
        << QStringLiteral("@v@#N+3#abs") << QStringLiteral("13,00");
    // An amount variable fills only its tokens with a period suffix; the bare name stays as text.
    // Text variables behave differently, see variableDeTexto.
    QTest::newRow("bare name untouched") << QStringLiteral("@V@ y @V@#n#") << QStringLiteral("@V@ y 10,00");
}

void TestTablasDinamicas::tokensDePeriodo()
{
    QFETCH(QString, plantilla);
    QFETCH(QString, resultado);
    Documento d;
    d.escribir(plantilla);
    seisPeriodos(d, QStringLiteral("@V@"), QStringLiteral("M"), 10);
    // A recordset that was never opened means there is no column-title list; the values are still
    // filled and no message is expected.
    data::Recordset sinLista;
    d.doc->CombinarVariasTablas(sinLista, true);
    QCOMPARE(d.mensajes.texts(), QStringList());
    QCOMPARE(d.plano(), resultado);
    QVERIFY(d.doc->Combinado);
    // Progress counts variable rows, not tables: one name held in six slots is still "1 de 1".
    QCOMPARE(d.ventana.textos, QStringList { "Analizando índices: 1 de 1" });
    QCOMPARE(d.ventana.valor, 1);
}

void TestTablasDinamicas::negativoDelPeriodoN2()
{
    Documento d;
    d.escribir(QStringLiteral("[@V@#n+2#ABS] [@V@#n+2#]"));
    seisPeriodos(d, QStringLiteral("@V@"), QStringLiteral("M"), 1);
    // seisPeriodos has already put 3 in slot 2 under this name. The expected text relies on the
    // value set here being the one the fill uses.
    d.variables.addRow(2, QStringLiteral("@V@"), QStringLiteral("M")).valor = common::Currency(-1234.5);
    data::Recordset sinLista;
    d.doc->CombinarVariasTablas(sinLista, true);
    QCOMPARE(d.plano(), QStringLiteral("[1.234,50] [\u22121.234,50]"));
    // The sign is dropped before the ABS token is formatted, so only the plain token is red. The
    // minus is U+2212, not the ASCII hyphen.
    QCOMPARE(textosRojos(d.texto()), QStringList { "\u22121.234,50" });
}

// A text variable replaces its bare name; its period tokens then keep the
// bare suffix, which the title pass may fill.
void TestTablasDinamicas::variableDeTexto()
{
    Documento d;
    d.escribir(QStringLiteral("@T@ / @T@#n+1#"));
    for (int k = 0; k < 6; ++k)
        d.variable(k, QStringLiteral("@T@"), QStringLiteral("T"), 0, QStringLiteral("texto%1").arg(k));
    // 2025 titles "#n#" and 2024 titles "#n+1#". The bare name takes the text of slot 0, so
    // "@T@#n+1#" first turns into "texto0#n+1#" and then into "texto02024"; code 5 adds no label
    // to the year.
    ListaAnos lista({ { 2024, 5 }, { 2025, 5 } });
    d.doc->CombinarVariasTablas(lista.rs, true);
    QCOMPARE(d.plano(), QStringLiteral("texto0 / texto02024"));
}

// Names out of step: one warning per row, each token under its own table's name.
void TestTablasDinamicas::nombresDesacordes()
{
    Documento d;
    d.escribir(QStringLiteral("@A@#n# @A@#n+3# @B@#n# @B@#n+3# @C@#n+3#"));
    for (const QString &nombre : { QStringLiteral("@A@"), QStringLiteral("@B@") })
        seisPeriodos(d, nombre, QStringLiteral("D"), 1);
    for (int k : { 0, 1, 2, 4, 5 })
        d.variable(k, QStringLiteral("@Z@"), QStringLiteral("D"), 9);
    // Added before @Z@ so that it becomes the third row of slot 3, opposite the @Z@ of the other
    // slots.
    d.variable(3, QStringLiteral("@C@"), QStringLiteral("D"), 7);
    d.variable(3, QStringLiteral("@Z@"), QStringLiteral("D"), 8);
    data::Recordset sinLista;
    d.doc->CombinarVariasTablas(sinLista, true);
    // Slot 3 runs @A@ @B@ @C@ @Z@ against @A@ @B@ @Z@: the third row differs.
    QCOMPARE(d.mensajes.texts(), QStringList { "error en parámetros combinarVarias tablas" });
    QCOMPARE(d.mensajes.last().icon, common::MessageIcon::Exclamation);
    // "@C@#n+3#" gets its 7,0 although slot 0 has no such name, because the token is built from
    // the name in slot 3's own row. The extra fourth row of slot 3 gives no further message.
    QCOMPARE(d.plano(), QStringLiteral("1,0 4,0 1,0 4,0 7,0"));
}

void TestTablasDinamicas::tablaQueSeAcabaTerminaConError()
{
    Documento d;
    d.escribir(QStringLiteral("@A@#n# @B@#n#"));
    seisPeriodos(d, QStringLiteral("@A@"), QStringLiteral("M"), 1);
    // Slot 3 is left with one row while the others have two, so the fill runs out of rows there on
    // the second variable.
    for (int k : { 0, 1, 2, 4, 5 })
        d.variable(k, QStringLiteral("@B@"), QStringLiteral("M"), 2);
    data::Recordset sinLista;
    d.doc->CombinarVariasTablas(sinLista, true);
    QCOMPARE(d.mensajes.count(), 1);
    QVERIFY(d.mensajes.last().text.startsWith(QStringLiteral("Error en Combinar_click : ")));
    QCOMPARE(d.mensajes.last().icon, common::MessageIcon::Critical);
    // The first variable was already replaced and stays so. "@B@#n#" is untouched although slot 0
    // has its value: the failure comes before that token is replaced.
    QCOMPARE(d.plano(), QStringLiteral("1,00 @B@#n#"));
    // The document counts as merged even when the fill ends with an error.
    QVERIFY(d.doc->Combinado);
}

void TestTablasDinamicas::variablesVaciaNoHaceNada()
{
    Documento d;
    d.escribir(QStringLiteral("@V@#n# #n#"));
    // The list could title "#n#", yet the text must stay as it is: without variable rows the title
    // pass does not run either.
    ListaAnos lista({ { 2025, 1 } });
    d.doc->CombinarVariasTablas(lista.rs, true);
    QCOMPARE(d.plano(), QStringLiteral("@V@#n# #n#"));
    QCOMPARE(d.mensajes.count(), 0);
    QVERIFY(d.doc->Combinado);
}

void TestTablasDinamicas::titulosDeColumna_data()
{
    QTest::addColumn<QVariant>("trimestre");
    QTest::addColumn<QString>("etiqueta");
    QTest::newRow("0") << QVariant(0) << QStringLiteral(" (trimes Ini.)");
    QTest::newRow("1") << QVariant(1) << QStringLiteral(" (1-trimes.)");
    QTest::newRow("2") << QVariant(2) << QStringLiteral(" (2-trimes.)");
    QTest::newRow("3") << QVariant(3) << QStringLiteral(" (3-trimes.)");
    QTest::newRow("4") << QVariant(4) << QStringLiteral(" (4-trimes.)");
    // Code 5 and a Null code both leave the bare year, so the title reads "2009".
    QTest::newRow("5") << QVariant(5) << QString();
    QTest::newRow("Null") << QVariant() << QString();
    // Codes without a label of their own get "(ND)" with no space before it, giving "2009(ND)".
    QTest::newRow("6") << QVariant(6) << QStringLiteral("(ND)");
    QTest::newRow("7") << QVariant(7) << QStringLiteral(" (2-Tri.Acum.)");
    QTest::newRow("8") << QVariant(8) << QStringLiteral(" (3-Tri.Acum.)");
    QTest::newRow("9") << QVariant(9) << QStringLiteral(" (4-Tri.Acum.)");
    QTest::newRow("12") << QVariant(12) << QStringLiteral("(ND)");
}

// The last row titles "#n#", the one before "#n+1#"... after the variables.
void TestTablasDinamicas::titulosDeColumna()
{
    QFETCH(QVariant, trimestre);
    QFETCH(QString, etiqueta);
    Documento d;
    // "@V@#n#" ends in "#n#". Were the titles filled before the variables, it would turn into
    // "@V@2009" and never show its 0,00.
    d.escribir(QStringLiteral("#n+2# | #n+1# | #n# | @V@#n#"));
    seisPeriodos(d, QStringLiteral("@V@"), QStringLiteral("M"), 0);
    // Only the newest row carries the code under test; the two older ones use 5 and stay bare
    // years.
    ListaAnos lista({ { 2007, 5 }, { 2008, 5 }, { 2009, trimestre } });
    d.doc->CombinarVariasTablas(lista.rs, true);
    QCOMPARE(d.plano(), QStringLiteral("2007 | 2008 | 2009%1 | 0,00").arg(etiqueta));
}

void TestTablasDinamicas::cursorAlFinal()
{
    Documento d;
    d.escribir(QStringLiteral("@V@#n# fin"));
    seisPeriodos(d, QStringLiteral("@V@"), QStringLiteral("M"), 1);
    data::Recordset sinLista;
    // The second argument decides where the caret ends up: false leaves it at the end of the text,
    // true at the start. The second call finds no tokens left and still moves it.
    d.doc->CombinarVariasTablas(sinLista, false);
    QCOMPARE(d.texto().selectionStart(), d.texto().longitud());
    d.doc->CombinarVariasTablas(sinLista, true);
    QCOMPARE(d.texto().selectionStart(), 0);
}

// The fill gives what one reemplazar per token in the documented order gives,
// values holding later tokens and line breaks included.
void TestTablasDinamicas::igualQueUnaBusquedaPorToken()
{
    // Mixes upper and lower case suffixes, repeated tokens, a text variable, "#abs#" and bare
    // title tokens, so that a difference in search order or case handling would show in the
    // result.
    const QString plantilla = QStringLiteral(
        "@A@#n# @A@#N+1#abs @B@#n+5# @B@#n+5#ABS\n@T@ @Z@#n+2# #n# #n+1# #abs#@A@#n+3# @Z@#n#");
    Documento combinado;
    Documento referencia;
    for (Documento *d : { &combinado, &referencia }) {
        d->escribir(plantilla);
        for (int k = 0; k < 6; ++k) {
            d->variable(k, QStringLiteral("@A@"), QStringLiteral("M"), -10.5 * (k + 1));
            d->variable(k, QStringLiteral("@B@"), QStringLiteral("%"), k);
            // The value itself holds a token. @T@ comes before @Z@ in the tables, so the inserted
            // "@Z@#n#" must still be filled when the row of @Z@ is reached.
            d->variable(k, QStringLiteral("@T@"), QStringLiteral("T"), 0,
                        QStringLiteral("ver @Z@#n#\r\nfin"));
            d->variable(k, QStringLiteral("@Z@"), QStringLiteral("D"), 1000 * k - 2000);
        }
    }
    ListaAnos lista({ { 2024, 1 }, { 2025, 7 } });
    combinado.doc->CombinarVariasTablas(lista.rs, true);

    report::DocumentoInforme &r = *referencia.doc;
    std::array<QList<common::ReportVariableRow>, 6> tablas;
    for (int k = 0; k < 6; ++k)
        tablas[k] = referencia.variables.open(k)->rows();
    // Gives "#n#" for 0 and, for example, "#n+3#" for 3.
    const auto sufijo = [](int k) {
        return k == 0 ? QStringLiteral("#n#") : QStringLiteral("#n+%1#").arg(k);
    };
    for (int f = 0; f < tablas[0].size(); ++f) {
        // A text variable replaces its bare name with the text of slot 0 and has no period tokens
        // of its own, so the rest of the loop is skipped.
        if (tablas[0].at(f).formato == QLatin1String("T")) {
            r.reemplazar(r.Texto(), tablas[0].at(f).nombre, tablas[0].at(f).valortexto);
            continue;
        }
        const auto texto = [&](int k, bool absoluto) {
            const common::ReportVariableRow &v = tablas[k].at(f);
            QString formato = v.formato;
            // The sign goes before formatting, so -10,50 is formatted as 10,50 for the ABS token
            // and does not come out red.
            const common::Currency c = absoluto && v.valor < common::Currency() ? -v.valor : v.valor;
            return common::CorvaneModule::DevolverFormato(QVariant::fromValue(c), formato,
                                                          common::ProgramId::Halvex, &referencia.mensajes);
        };
        // All six ABS tokens go before the plain ones, since each plain token is the beginning of
        // its ABS form.
        for (int k = 0; k < 6; ++k)
            r.reemplazar(r.Texto(), tablas[k].at(f).nombre + sufijo(k) + QStringLiteral("ABS"),
                         texto(k, true));
        for (int k = 0; k < 6; ++k)
            r.reemplazar(r.Texto(), tablas[k].at(f).nombre + sufijo(k), texto(k, false));
    }
    // Titles come after all variables, as in the fill: the last list row, 2025 with code 7,
    // belongs to "#n#".
    r.reemplazar(r.Texto(), QStringLiteral("#n#"), QStringLiteral("2025 (2-Tri.Acum.)"));
    r.reemplazar(r.Texto(), QStringLiteral("#n+1#"), QStringLiteral("2024 (1-trimes.)"));

    QCOMPARE(combinado.plano(), referencia.plano());
    QCOMPARE(textosRojos(combinado.texto()), textosRojos(referencia.texto()));
    // Makes sure the nested token was really exercised: slot 0 of @Z@ is 1000 * 0 - 2000, and the
    // "\r\n" of the value counts as one line break.
    QVERIFY2(combinado.plano().contains(QStringLiteral("ver \u22122.000,0\nfin")),
             qPrintable(combinado.plano()));
    QCOMPARE(combinado.mensajes.count(), 0);
}

// A period without figures loses its column in every table that has it,
// the columns left sharing the table's width; its token outside a table stays.
void TestTablasDinamicas::columnasDeUnPeriodoSinDatos()
{
    Documento d;
    d.escribir(QString());
    const QString fila = QStringLiteral(
        "<tr><td width=\"40%\">%1</td><td width=\"20%\">@A@#n#</td><td width=\"20%\">@A@#n+1#</td>"
        "<td width=\"20%\">@A@#n+2#</td></tr>");
    const QString tablaHtml = QStringLiteral("<table width=\"100%\">") + fila.arg(QStringLiteral("Año"))
        + fila.arg(QStringLiteral("Cifra")) + QStringLiteral("</table>");
    d.texto().insertarHtml(tablaHtml + QStringLiteral("<p>fuera @A@#n+2# y @A@#n+1#</p>") + tablaHtml);

    // The result counts columns, not cells: the token stands in two rows of each table, but one
    // column goes from each of the two tables.
    QCOMPARE(d.doc->QuitarColumnasCon(QStringLiteral("@A@#n+2#")), 2);
    QCOMPARE(d.doc->QuitarColumnasCon(QStringLiteral("@A@#n+3#")), 0);
    QVERIFY2(d.plano().contains(QStringLiteral("fuera @A@#n+2# y @A@#n+1#")), qPrintable(d.plano()));
    QList<QTextTable *> tablas;
    for (QTextFrame *marco : d.texto().documento()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(marco))
            tablas << t;
    QCOMPARE(tablas.size(), 2);
    for (QTextTable *t : tablas) {
        QCOMPARE(t->columns(), 3);
        QCOMPARE(t->cellAt(0, 2).firstCursorPosition().block().text(), QStringLiteral("@A@#n+1#"));
        QCOMPARE(t->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("Cifra"));
        const QList<QTextLength> anchos = t->format().columnWidthConstraints();
        QCOMPARE(anchos.size(), 3);
        // The widths left are 40, 20 and 20, which add up to 80. Scaled to the whole width, 40/80
        // gives 50 % and 20/80 gives 25 %.
        QCOMPARE(anchos.at(0), QTextLength(QTextLength::PercentageLength, 50));
        QCOMPARE(anchos.at(1), QTextLength(QTextLength::PercentageLength, 25));
    }
}

// ---- zero rows ----------------------------------------------------------------------------

void TestTablasDinamicas::filasCero_data()
{
    QTest::addColumn<QList<QStringList>>("filas");
    QTest::addColumn<QStringList>("quedan");

    // "#c1@3#" opens a marked row and says how many cells are marked; "#c2#" and "#c3#" mark the
    // others. After the first cell, runs of dashes or asterisks count as zero too.
    QTest::newRow("all zero: the row goes") << QList<QStringList> { { "#c1@3# 0,00", "#c2#----", "#c3#****" },
                                                                    { "#c1@3# 5,00", "#c2#1", "#c3#2" } }
                                            << QStringList { " 5,00|1|2" };
    // The same dashes that count as zero in a later cell do not count in the first one.
    QTest::newRow("dashes in the first marked cell: stays")
        << QList<QStringList> { { "#c1@3#----", "#c2# 0,00", "#c3# 0,00" } }
        << QStringList { "----| 0,00| 0,00" };
    QTest::newRow("one-decimal zero is no zero")
        << QList<QStringList> { { "#c1@2# 0,00", "#c2# 0,0", "x" } } << QStringList { " 0,00| 0,0|x" };
    QTest::newRow("one marked cell") << QList<QStringList> { { "#c1@1# 0,00", "7", "8" },
                                                             { "otra", "1", "2" } }
                                     << QStringList { "otra|1|2" };
    QTest::newRow("one non-zero marked cell keeps the row")
        << QList<QStringList> { { "#c1@3# 0,00", "#c2# 0,00", "#c3#12,00" } }
        << QStringList { " 0,00| 0,00|12,00" };
    // With a count of 2 the third cell is not examined, so its 99 does not keep the row, and
    // nothing is left of the table.
    QTest::newRow("unmarked cells are not looked at")
        << QList<QStringList> { { "#c1@2# 0,00", "#c2#----", "99" } } << QStringList();
    QTest::newRow("zeros as the amount format writes them: the row goes")
        << QList<QStringList> { { "#c1@3#0,00", "#c2#\u22120,00", "#c3#0,00" }, { "otra", "1", "2" } }
        << QStringList { "otra|1|2" };
    // Both amounts end in the characters "0,00", so the whole cell has to be compared, not just
    // its ending.
    QTest::newRow("an amount ending in 0,00 is no zero")
        << QList<QStringList> { { "#c1@2#10,00", "#c2#1.230,00", "x" } }
        << QStringList { "10,00|1.230,00|x" };
    QTest::newRow("markers of a kept row all go")
        << QList<QStringList> { { "#c1@3#1,00", "#c2# 0,00", "#c3# 0,00" } }
        << QStringList { "1,00| 0,00| 0,00" };
}

void TestTablasDinamicas::filasCero()
{
    QFETCH(QList<QStringList>, filas);
    QFETCH(QStringList, quedan);
    Documento d;
    d.escribir(QStringLiteral("Tabla"));
    tabla(d.texto(), filas);
    d.doc->QuitarCerosEnTablasDinamicas();
    QCOMPARE(d.mensajes.texts(), QStringList());
    QCOMPARE(filasDe(d.texto()), quedan);
    QVERIFY(!d.plano().contains(QStringLiteral("#c")));
}

void TestTablasDinamicas::marcaSinCerrar()
{
    Documento d;
    d.escribir(QStringLiteral("Tabla"));
    // The marker in the second row lacks the "#" after its count. The first row is well formed and
    // comes earlier, so it is dealt with before the error.
    tabla(d.texto(), { { "#c1@3# 0,00", "#c2#----", "#c3#****" }, { "x", "y", "#c1@3 0,00" } });
    d.doc->QuitarCerosEnTablasDinamicas();
    QCOMPARE(d.mensajes.texts(), QStringList { "Error en QuitarCerosEnTablas: Marca '#c1@' sin cerrar" });
    QCOMPARE(d.mensajes.last().icon, common::MessageIcon::Exclamation);
    // The first row went before the pass stopped; the second keeps its marker.
    QCOMPARE(filasDe(d.texto()), QStringList { "x|y|#c1@3 0,00" });
}

// A first-column marker outside any table is removed and ends the pass; the
// column markers up to the largest count met still go.
void TestTablasDinamicas::marcaFueraDeTabla()
{
    Documento d;
    d.escribir(QStringLiteral("Tabla"));
    tabla(d.texto(), { { "#c1@3#1,00", "#c2#a", "#c3#b" } });
    // Text is inserted at the caret, so it is moved past the table first.
    d.texto().setSelectionStart(d.texto().longitud());
    d.texto().insertarTextoPlano(QStringLiteral("\nfuera #c1@2# y #c2# #c3# #c4#"));
    d.doc->QuitarCerosEnTablasDinamicas();
    QCOMPARE(d.mensajes.count(), 0);
    QCOMPARE(filasDe(d.texto()), QStringList { "1,00|a|b" });
    // The table gave a count of 3, so "#c3#" goes although the outside marker says 2, and "#c4#"
    // stays. The spaces around each removed marker remain, hence the double and triple gaps.
    QVERIFY2(d.plano().endsWith(QStringLiteral("fuera  y   #c4#")), qPrintable(d.plano()));
}

// A QGuiApplication is needed because text documents use fonts, which a QCoreApplication does not
// provide.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestTablasDinamicas)

#include "tst_tablasdinamicas.moc"
