// The statements grid's content: the amount text and its parse, the layout
// read from the local report database (row looks, control columns, header,
// refusals), the subtotal formulas, the outline and the markers, and the
// layout halvex ships.
#include "common/tests/support/testenvironment.h"
#include "statements/definicionproyeccion.h"
#include "statements/filacontable.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/tests/rejillaprueba.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <optional>

using strategic::ContenidoGrid;
using strategic::leerImporte;
using strategic::textoImporte;
namespace columna = strategic::columna;
using rejillaprueba::Linea;
using rejillaprueba::linea;

// Qt Test keeps data columns by meta-type, and these declarations make the two optional types
// known to it. They must stand at global scope, because Q_DECLARE_METATYPE cannot be used inside a
// namespace.
Q_DECLARE_METATYPE(std::optional<quint32>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The currency symbol is an argument of the formatter, the parser and the formula pass alike. The
// tests hand one constant to all three, since a text with another symbol does not parse as an
// amount.
const QString Euro = QStringLiteral("€");

// A grid built from a layout in a fresh local report database.
class Rejilla
{
public:
    // The steps run in this order because the tables go into the report database that
    // mundo.preparar sets up. The first step that fails ends the chain and leaves its reason in
    // why. FormatoGrid is not called here, so a test can attach a signal spy or choose another
    // layout name before the grid is filled.
    bool preparar(const rejillaprueba::Definicion &d, const QList<Linea> &lineas, QString *why)
    {
        return mundo.preparar(why) && rejillaprueba::crearTablas(mundo.dbInformes(), why)
            && rejillaprueba::insertar(mundo.dbInformes(), d, lineas, why);
    }
    // FormatoGrid; the error's text, empty when it went through.
    QString formato(const QString &nombre = QStringLiteral("Karn_GridDatos"))
    {
        // The exception becomes a text, so a test compares with an empty string for success or
        // looks for a fragment of the reason. Left uncaught, it would end the test without that
        // comparison.
        try {
            grid.FormatoGrid(mundo.informes(), nombre);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    // Members are destroyed in reverse order of declaration, so the grid goes before the databases
    // it was filled from. Keep mundo first.
    estrategiatest::Mundo mundo;
    ContenidoGrid grid;
};

// This is a macro and not a function because QVERIFY2 returns from the function it stands in: a
// failed setup has to leave the test itself. The rows are the variadic part, since the
// preprocessor would split a braced list at its commas. They are evaluated once, into lineas_.
#define PREPARAR(r, definicion, ...)                                                                         \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        const QList<Linea> lineas_ = __VA_ARGS__;                                                            \
        QVERIFY2((r).preparar((definicion), lineas_, &porque_), qPrintable(porque_));                        \
    } while (false)

// Rows 10, 11 and 12 with amounts in every year, and formula rows.
QList<Linea> conFormulas(const QStringList &formulas)
{
    // These become grid rows 1 to 3, as row 0 is the header, and the first formula lands in row 4.
    // Formulas name the IDs 10 to 12, while setText and text take the grid row, so the two
    // numberings must not be mixed up.
    QList<Linea> l { linea(10, QStringLiteral("a"), QStringLiteral("naai")),
                     linea(11, QStringLiteral("b"), QStringLiteral("naaii")),
                     linea(12, QStringLiteral("c"), QStringLiteral("naaiii")) };
    // Formula rows count up from 20, which keeps their IDs clear of 10 to 12 and of the ID 13 that
    // one test adds.
    int id = 20;
    for (const QString &f : formulas)
        l << linea(id++, QStringLiteral("suma"), QVariant(), 0, f);
    return l;
}

// Each year gets its own multiple, so a sum that read the wrong column would show. The first year
// column is 2, so the factor c - 1 runs from 1 to 5: an importe of 10 gives 10, 20, 30, 40 and 50.
void ponerImportes(ContenidoGrid &g, int fila, double importe)
{
    for (int c = columna::AnoN_1; c <= columna::AnoN3; ++c)
        g.setText(fila, c, textoImporte(importe * (c - 1), Euro));
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, which supplies its rows; renaming one means renaming the other. The tests that need a
// grid build their own Rejilla, so no state passes from one test or data row to the next.
class TestContenidoGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountTextReadsBack_data();
    void amountTextReadsBack();
    void otherTextsAreNoAmount_data();
    void otherTextsAreNoAmount();
    void rowLooksFollowTheLayout_data();
    void rowLooksFollowTheLayout();
    void layoutFillsCellsAndHeader();
    void emptyLayoutGivesAFormattedHeader();
    void refusedLayoutsClearTheTag_data();
    void refusedLayoutsClearTheTag();
    void formulasAddTheirTerms_data();
    void formulasAddTheirTerms();
    void formulaAboveItsTermsSettlesInThreePasses();
    void formulasClearOrSumTheProjectedYears();
    void outlineHidesTheRowsOfCollapsedNodes();
    void keyboardMovesSkipRowsThatCannotBeEdited();
    void markerPicturesFollowTheirState_data();
    void markerPicturesFollowTheirState();
    void shippedLayoutIsSound();
};

// The expected texts fix the format: points between groups of three, a comma before two decimals,
// then a space and the symbol. Zero is written out in full and not left blank, which matters
// because an empty cell means something else to the parser.
void TestContenidoGrid::amountTextReadsBack_data()
{
    QTest::addColumn<double>("importe");
    QTest::addColumn<QString>("texto");
    QTest::newRow("thousands") << 1234.56 << QStringLiteral("1.234,56 €");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0,00 €");
    QTest::newRow("negative") << -7.0 << QStringLiteral("-7,00 €");
    QTest::newRow("millions, rounded to the cent") << 1234567.891 << QStringLiteral("1.234.567,89 €");
    QTest::newRow("cents") << 0.1 << QStringLiteral("0,10 €");
    QTest::newRow("large") << 999999999999.99 << QStringLiteral("999.999.999.999,99 €");
}

// The text of an amount reads back to the amount it shows, to the cent.
void TestContenidoGrid::amountTextReadsBack()
{
    QFETCH(double, importe);
    QFETCH(QString, texto);
    QCOMPARE(textoImporte(importe, Euro), texto);
    const std::optional<double> leido = leerImporte(texto, Euro);
    QVERIFY(leido.has_value());
    // The text holds only cents, so the value read is compared with the rounded amount and not
    // with the input. For 1234567.891, times 100 is 123456789.1, which rounds to 123456789 and
    // gives 1234567.89.
    QCOMPARE(*leido, std::round(importe * 100.0) / 100.0);
    QCOMPARE(textoImporte(*leido, Euro), texto);
}

// A text that is no amount gives an empty optional and not 0, so a caller can tell a blank cell or
// a caption from a typed zero. Grouping points may be left out, as in 1234,5, but where they stand
// they must part groups of three: 12.34 is refused and not read as 12 or 1234.
void TestContenidoGrid::otherTextsAreNoAmount_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<std::optional<double>>("esperado");
    QTest::newRow("empty") << QString() << std::optional<double>();
    QTest::newRow("the symbol alone") << QStringLiteral(" € ") << std::optional<double>();
    QTest::newRow("a caption") << QStringLiteral("Total activo") << std::optional<double>();
    QTest::newRow("bad grouping") << QStringLiteral("12.34 €") << std::optional<double>();
    QTest::newRow("two commas") << QStringLiteral("1,2,3 €") << std::optional<double>();
    QTest::newRow("ungrouped") << QStringLiteral("1234,5") << std::optional<double>(1234.5);
    QTest::newRow("another symbol") << QStringLiteral("7,00 $") << std::optional<double>();
}

void TestContenidoGrid::otherTextsAreNoAmount()
{
    QFETCH(QString, texto);
    QFETCH(std::optional<double>, esperado);
    QCOMPARE(leerImporte(texto, Euro), esperado);
}

// The first four columns are what the layout row holds and the rest what the grid must make of it.
// The flags use -1 for true and 0 for false, and Null is a third case with rows of its own. An
// empty optional colour means the row sets none.
void TestContenidoGrid::rowLooksFollowTheLayout_data()
{
    QTest::addColumn<QVariant>("editable");
    QTest::addColumn<QVariant>("nivel");
    QTest::addColumn<QVariant>("dps");
    QTest::addColumn<QVariant>("subtotal");
    QTest::addColumn<std::optional<quint32>>("fondo");
    QTest::addColumn<std::optional<quint32>>("texto");
    QTest::addColumn<int>("alto");
    QTest::addColumn<double>("fuente");
    QTest::addColumn<bool>("todaFuente");
    QTest::addColumn<int>("marca");
    QTest::addColumn<int>("nivelContorno");
    QTest::addColumn<bool>("nodo");
    QTest::addColumn<bool>("editableFila");
    const QVariant nulo;
    using O = std::optional<quint32>;
    QTest::newRow("typed line") << QVariant(-1) << QVariant(2) << QVariant(0) << QVariant(-1) << O() << O()
                                << 239 << 8.25 << false << -1 << 2 << true << true;
    QTest::newRow("line not typed: grey")
        << QVariant(0) << QVariant(3) << QVariant(0) << QVariant(-1) << O(0xE3E3E3) << O() << 239 << 8.25
        << false << -1 << 3 << true << false;
    // Level 0 decides the colours before the editable flag does: this row and the next look the
    // same and differ only in whether the row can be edited. The grey of a line that is not typed
    // shows only at deeper levels.
    QTest::newRow("level 0 typed: purple, white, 290, editable")
        << QVariant(-1) << QVariant(0) << QVariant(0) << QVariant(-1) << O(0x52004A) << O(0xFFFFFF) << 290
        << 10.0 << true << -1 << 0 << true << true;
    QTest::newRow("level 0 not typed: purple still")
        << QVariant(0) << QVariant(0) << QVariant(0) << QVariant(-1) << O(0x52004A) << O(0xFFFFFF) << 290
        << 10.0 << true << -1 << 0 << true << false;
    // A subtotal of 0 makes the row a separator whatever its level says: level 3 in the layout
    // becomes outline level 0, and the row is no node. The editable flag still counts, so
    // FilaEditable holds for it.
    QTest::newRow("separator: thin bar at level 0")
        << QVariant(-1) << QVariant(3) << QVariant(0) << QVariant(0) << O(0xA50073) << O() << 50 << 8.25
        << false << -1 << 0 << false << true;
    QTest::newRow("Null editable: neither grey nor editable")
        << nulo << QVariant(2) << QVariant(0) << QVariant(-1) << O() << O() << 239 << 8.25 << false << -1 << 2
        << true << false;
    // A Null level gives outline level 0 but none of the level 0 look: no purple, the common
    // height of 239 and the 8.25 font. Reading Null as a plain 0 would turn such rows into
    // headings.
    QTest::newRow("Null level: a caption font") << QVariant(-1) << nulo << QVariant(0) << QVariant(-1) << O()
                                                << O() << 239 << 8.25 << false << -1 << 0 << true << true;
    QTest::newRow("marker") << QVariant(-1) << QVariant(2) << QVariant(-1) << QVariant(-1) << O() << O()
                            << 239 << 8.25 << false << 1 << 2 << true << true;
    QTest::newRow("Null marker flag") << QVariant(-1) << QVariant(2) << nulo << QVariant(-1) << O() << O()
                                      << 239 << 8.25 << false << -1 << 2 << true << true;
}

void TestContenidoGrid::rowLooksFollowTheLayout()
{
    QFETCH(QVariant, editable);
    QFETCH(QVariant, nivel);
    QFETCH(QVariant, dps);
    QFETCH(QVariant, subtotal);
    Linea l = linea(1, QStringLiteral("Línea"), QStringLiteral("naai"), editable);
    l.nivel = nivel;
    l.dps = dps;
    l.subtotal = subtotal;
    Rejilla r;
    PREPARAR(r, rejillaprueba::Definicion(), { l });
    QCOMPARE(r.formato(), QString());
    // One layout row gives two grid rows, because the header is row 0. The row under test is
    // therefore row 1.
    QCOMPARE(r.grid.rowCount(), 2);
    const strategic::AspectoFila &a = r.grid.aspecto(1);
    QTEST(a.fondo, "fondo");
    QTEST(a.texto, "texto");
    QTEST(a.altoTwips, "alto");
    QTEST(a.tamanoFuente, "fuente");
    QTEST(a.todaFuente, "todaFuente");
    QTEST(r.grid.marca(1), "marca");
    // QTEST above compares without leaving a variable behind, so the value is fetched again to
    // choose the picture. A row with marker state 1 starts with the "off" picture, and a row
    // without a marker, state -1, has no picture at all.
    QFETCH(int, marca);
    QCOMPARE(a.imagenMarca,
             marca == 1 ? QStringLiteral("\\datoslocales\\mask\\mod\\dps_off.xel") : QString());
    QTEST(r.grid.nivel(1), "nivelContorno");
    QTEST(r.grid.esNodo(1), "nodo");
    QTEST(r.grid.FilaEditable(1), "editableFila");
}

// Caption, the seven control values in columns 7 to 13, Null as empty,
// IDs as text; the header's captions, alignments, widths and picture.
void TestContenidoGrid::layoutFillsCellsAndHeader()
{
    Linea a = linea(12, QStringLiteral("Inmovilizado"), QStringLiteral("naai"));
    a.tipodps = 2;
    Linea b = linea(13, QStringLiteral("Encabezado"), QVariant(), 0);
    Rejilla r;
    PREPARAR(r, rejillaprueba::Definicion(), QList<Linea>({ a, b }));
    // The spy is attached before the layout is read, so it sees the reset that FormatoGrid causes.
    // Exactly one is expected, however many rows and cells are filled.
    QSignalSpy reinicios(&r.grid, &ContenidoGrid::reiniciado);
    QCOMPARE(r.formato(), QString());
    QCOMPARE(reinicios.size(), 1);
    QCOMPARE(r.grid.tag(), QString());
    QCOMPARE(r.grid.columnCount(), 14);
    // Columns 1 to 6 stay empty because the layout brings no amounts. Of the control values, "-1"
    // is the editable flag, "12" the ID, "naai" the code and "2" the tipodps set above.
    const QStringList esperada { QStringLiteral("Inmovilizado"),
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 QStringLiteral("-1"),
                                 {},
                                 QStringLiteral("12"),
                                 QStringLiteral("naai"),
                                 QStringLiteral("0"),
                                 QStringLiteral("2"),
                                 QStringLiteral("0") };
    for (int c = 0; c < 14; ++c)
        QCOMPARE(r.grid.text(1, c), esperada.at(c));
    // The second row checks that Null and 0 stay apart: its Null fields read as empty text, while
    // its editable flag of 0 reads as "0".
    QCOMPARE(r.grid.text(2, columna::Formula), QString());
    QCOMPARE(r.grid.text(2, columna::Campo), QString());
    QCOMPARE(r.grid.text(2, columna::TipoDPS), QString());
    QCOMPARE(r.grid.text(2, columna::Editable), QStringLiteral("0"));

    const strategic::Cabecera &c = r.grid.cabecera();
    QCOMPARE(c.titulos,
             QStringList({ QStringLiteral("Partidas"), QString(), QStringLiteral("Año N-1"),
                           QStringLiteral("Año N"), QStringLiteral("Año N+1"), QStringLiteral("Año N+2"),
                           QStringLiteral("Año N+3") }));
    QCOMPARE(c.alineaciones.size(), 7);
    QCOMPARE(c.alineaciones.at(0), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(c.alineaciones.at(1), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(c.alineaciones.at(6), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(c.anchosTwips, QList<int>({ 5900, 400, 1750, 1750, 1750, 1750, 1751 }));
    QCOMPARE(c.altoTwips, 500);
    QCOMPARE(c.imagen, QStringLiteral("\\datoslocales\\mask\\dat\\cab1.gif"));
    // The search for a code ignores case and surrounding blanks. A code that is not found gives 0,
    // which cannot be mistaken for a hit because row 0 is the header; callers have to test for it
    // before they use the row.
    QCOMPARE(r.grid.filaDeCampo(QStringLiteral(" NAAI ")), 1);
    QCOMPARE(r.grid.filaDeCampo(QStringLiteral("naaii")), 0);
}

// A layout without rows is no error: the header row is still built with its height, widths and
// picture, and the tag is cleared as after a full layout.
void TestContenidoGrid::emptyLayoutGivesAFormattedHeader()
{
    Rejilla r;
    PREPARAR(r, rejillaprueba::Definicion(), {});
    QCOMPARE(r.formato(), QString());
    QCOMPARE(r.grid.rowCount(), 1);
    QCOMPARE(r.grid.cabecera().altoTwips, 500);
    QCOMPARE(r.grid.cabecera().anchosTwips.size(), 7);
    QVERIFY(!r.grid.cabecera().imagen.isEmpty());
    QCOMPARE(r.grid.tag(), QString());
}

void TestContenidoGrid::refusedLayoutsClearTheTag_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QVariant>("anchos");
    QTest::addColumn<int>("datos");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("filas"); // rows the content keeps
    // The default widths are valid, so the cases that use them are refused for their name or their
    // column count and not for the widths.
    const QVariant anchos = rejillaprueba::Definicion().anchos;
    // This is the one case that keeps two rows: the layout row is already in place when the third
    // width turns out to be missing. The other cases stop with the header row alone.
    QTest::newRow("short width list")
        << QStringLiteral("Karn_GridDatos") << QVariant(QStringLiteral("5900@400@1750")) << 7
        << QStringLiteral("ancho de la columna 3") << 2;
    QTest::newRow("Null width list") << QStringLiteral("Karn_GridDatos") << QVariant() << 7
                                     << QStringLiteral("anchos") << 1;
    // The underscore matches any single character in an SQL LIKE, so a pattern search would find
    // Karn_GridDatos here. The name has to be taken literally.
    QTest::newRow("a pattern finds no definition") << QStringLiteral("Karn_GridDato_") << anchos << 7
                                                   << QStringLiteral("no es una de las conocidas") << 1;
    QTest::newRow("a name in another case is not the definition's")
        << QStringLiteral("karn_griddatos") << anchos << 7 << QStringLiteral("No se ha encontrado") << 1;
    QTest::newRow("another table") << QStringLiteral("contablebpgc") << anchos << 7
                                   << QStringLiteral("no es una de las conocidas") << 1;
    QTest::newRow("columns the window does not have")
        << QStringLiteral("Karn_GridDatos") << anchos << 8 << QStringLiteral("columnas de datos") << 1;
}

// A refused layout throws its Spanish reason, keeps what was built and
// clears the "Cancel" tag, so the current-cell handling works again.
void TestContenidoGrid::refusedLayoutsClearTheTag()
{
    QFETCH(QString, nombre);
    QFETCH(QVariant, anchos);
    QFETCH(int, datos);
    QFETCH(QString, error);
    rejillaprueba::Definicion d;
    d.anchos = anchos;
    d.datos = datos;
    Rejilla r;
    PREPARAR(r, d, { linea(1, QStringLiteral("Línea"), QStringLiteral("naai")) });
    const QString texto = r.formato(nombre);
    // Only a fragment of the message is compared, enough to tell the reasons apart, so the wording
    // around it can change. The check also fails when FormatoGrid goes through, because the text
    // is then empty.
    QVERIFY2(texto.contains(error), qPrintable(texto));
    QCOMPARE(r.grid.tag(), QString());
    QTEST(r.grid.rowCount(), "filas");
}

// Rows 10, 11 and 12 hold 100, 50 and 7, and row 13 stays empty. "10+11+10" therefore gives 100 +
// 50 + 100 = 250, so a repeated term counts again. In "10+ 11" the second term keeps its blank,
// matches no ID and adds nothing, which leaves 100.
void TestContenidoGrid::formulasAddTheirTerms_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("anoNmenos1");
    QTest::newRow("a row twice") << QStringLiteral("10+11+10") << QStringLiteral("250,00 €");
    QTest::newRow("a missing ID adds nothing") << QStringLiteral("10+99") << QStringLiteral("100,00 €");
    QTest::newRow("an empty term") << QStringLiteral("11+") << QStringLiteral("50,00 €");
    QTest::newRow("terms are not trimmed") << QStringLiteral("10+ 11") << QStringLiteral("100,00 €");
    QTest::newRow("an empty cell counts 0") << QStringLiteral("12+13") << QStringLiteral("7,00 €");
}

void TestContenidoGrid::formulasAddTheirTerms()
{
    QFETCH(QString, formula);
    QList<Linea> l = conFormulas({ formula });
    // The empty row is appended after the formula and becomes row 5, so the formula stays in row
    // 4, where the checks below read it.
    l << linea(13, QStringLiteral("vacía"), QStringLiteral("nabi"));
    Rejilla r;
    PREPARAR(r, rejillaprueba::Definicion(), l);
    QCOMPARE(r.formato(), QString());
    r.grid.setText(1, columna::AnoN_1, textoImporte(100, Euro));
    r.grid.setText(2, columna::AnoN_1, textoImporte(50, Euro));
    r.grid.setText(3, columna::AnoN_1, textoImporte(7, Euro));
    r.grid.calcularFormulas(true, Euro);
    QTEST(r.grid.text(4, columna::AnoN_1), "anoNmenos1");
    // No amount was put in this year, and the formula row still shows a written zero and not an
    // empty cell.
    QCOMPARE(r.grid.text(4, columna::AnoN), QStringLiteral("0,00 €"));
}

// A formula row that adds a formula row below it is right after the three
// passes of a commit, not after one.
void TestContenidoGrid::formulaAboveItsTermsSettlesInThreePasses()
{
    // Rows are worked out from top to bottom, so a total reads what the rows below it held before
    // the pass. With 100, 50 and 7, the first pass gives 7, 50 and 100 for rows 1 to 3, the second
    // 57, 150 and 100, and the third 157, 150 and 100. A longer chain of formulas above their
    // terms would need more passes.
    QList<Linea> l { linea(30, QStringLiteral("total"), QVariant(), 0, QStringLiteral("31+12")),
                     linea(31, QStringLiteral("parcial"), QVariant(), 0, QStringLiteral("32+11")),
                     linea(32, QStringLiteral("base"), QVariant(), 0, QStringLiteral("10")) };
    l << conFormulas({});
    Rejilla r;
    PREPARAR(r, rejillaprueba::Definicion(), l);
    QCOMPARE(r.formato(), QString());
    r.grid.setText(4, columna::AnoN_1, textoImporte(100, Euro));
    r.grid.setText(5, columna::AnoN_1, textoImporte(50, Euro));
    r.grid.setText(6, columna::AnoN_1, textoImporte(7, Euro));
    r.grid.calcularFormulas(true, Euro);
    QCOMPARE(r.grid.text(1, columna::AnoN_1), QStringLiteral("7,00 €"));
    r.grid.calcularFormulas(true, Euro);
    r.grid.calcularFormulas(true, Euro);
    QCOMPARE(r.grid.text(1, columna::AnoN_1), QStringLiteral("157,00 €"));
    QCOMPARE(r.grid.text(2, columna::AnoN_1), QStringLiteral("150,00 €"));
}

void TestContenidoGrid::formulasClearOrSumTheProjectedYears()
{
    Rejilla r;
    PREPARAR(r, rejillaprueba::Definicion(), conFormulas({ QStringLiteral("10+11") }));
    QCOMPARE(r.formato(), QString());
    ponerImportes(r.grid, 1, 10);
    ponerImportes(r.grid, 2, 1);
    // With false, all five years are summed: 10 + 1 = 11 in the first and 50 + 5 = 55 in the last.
    r.grid.calcularFormulas(false, Euro);
    QCOMPARE(r.grid.text(4, columna::AnoN_1), QStringLiteral("11,00 €"));
    QCOMPARE(r.grid.text(4, columna::AnoN3), QStringLiteral("55,00 €"));
    // With true, only the first two years are summed, here 20 + 2 = 22 for the second. The
    // projected years of the formula row are emptied, which also wipes the sums of the call
    // before, while the amounts of row 2 stay.
    r.grid.calcularFormulas(true, Euro);
    QCOMPARE(r.grid.text(4, columna::AnoN), QStringLiteral("22,00 €"));
    for (int c = columna::AnoN1; c <= columna::AnoN3; ++c) {
        QCOMPARE(r.grid.text(4, c), QString());
        QCOMPARE(r.grid.text(1, c), QString()); // the first row's, as the grid always did
        QVERIFY(!r.grid.text(2, c).isEmpty());
    }
}

// A node of level L owns the rows below it up to the next node of level L
// or lower; the buttons "1" to "6" collapse every node deeper than 0 to 5.
void TestContenidoGrid::outlineHidesTheRowsOfCollapsedNodes()
{
    auto nodo = [](int id, int nivel) {
        Linea l = linea(id, QStringLiteral("n%1").arg(id), QStringLiteral("c%1").arg(id));
        l.nivel = nivel;
        return l;
    };
    Linea separador = linea(5, QString(), QVariant());
    separador.subtotal = 0;
    Rejilla r;
    PREPARAR(
        r, rejillaprueba::Definicion(),
        QList<Linea>({ nodo(1, 0), nodo(2, 1), nodo(3, 2), nodo(4, 2), separador, nodo(6, 1), nodo(7, 0) }));
    QCOMPARE(r.formato(), QString());
    QSignalSpy contorno(&r.grid, &ContenidoGrid::contornoCambiado);
    // Collects the hidden grid rows in ascending order, leaving out the header, so that each step
    // below compares with one list.
    const auto ocultas = [&r] {
        QList<int> filas;
        for (int i = 1; i < r.grid.rowCount(); ++i) {
            if (r.grid.oculta(i))
                filas << i;
        }
        return filas;
    };
    QCOMPARE(ocultas(), QList<int>());
    // Rows 2, 3, 4 and 6 are deeper than level 0 and collapse, while row 1 stays open. Rows 2 and
    // 6 therefore remain visible, and what lies under row 2 is hidden. A hidden row does not count
    // as editable, whatever its flag says.
    r.grid.mostrarNivel(0);
    QCOMPARE(ocultas(), QList<int>({ 3, 4, 5 }));
    QVERIFY(!r.grid.FilaEditable(3));
    QVERIFY(r.grid.FilaEditable(2));
    // The call also opens nodes again: row 2, collapsed by the call before, is now open and shows
    // rows 3 and 4. These two stay collapsed themselves.
    r.grid.mostrarNivel(1);
    QCOMPARE(ocultas(), QList<int>({ 5 })); // the separator belongs to node 4
    // Row 1 owns everything up to row 7, the next node of level 0. Opening it again leaves the
    // nodes inside as they were, so the separator stays hidden until row 4 is opened as well.
    r.grid.setColapsado(1, true);
    QCOMPARE(ocultas(), QList<int>({ 2, 3, 4, 5, 6 }));
    QVERIFY(!r.grid.colapsado(5)); // a separator is no node
    r.grid.setColapsado(1, false);
    r.grid.setColapsado(4, false);
    QCOMPARE(ocultas(), QList<int>());
    QVERIFY(r.grid.colapsado(3));
    // Each of the two mostrarNivel and three setColapsado calls gives one signal, not one for each
    // node it changes. Row 3 can stay collapsed with nothing hidden.
    QCOMPARE(contorno.size(), 5); // 3 owns nothing: 4 is a node of its level
}

void TestContenidoGrid::keyboardMovesSkipRowsThatCannotBeEdited()
{
    Rejilla r;
    PREPARAR(
        r, rejillaprueba::Definicion(),
        QList<Linea>(
            { linea(1, QStringLiteral("t"), QVariant(), 0), linea(2, QStringLiteral("a"), QVariant()),
              linea(3, QStringLiteral("t"), QVariant(), 0), linea(4, QStringLiteral("t"), QVariant(), 0),
              linea(5, QStringLiteral("b"), QVariant()), linea(6, QStringLiteral("t"), QVariant(), 0) }));
    QCOMPARE(r.formato(), QString());
    // Only rows 2 and 5 can be edited, so the move down from 2 passes over 3 and 4. Where no
    // editable row follows, the move ends at the last row, and from there it stays put; upwards,
    // row 1 plays the same part.
    QCOMPARE(r.grid.filaAbajo(2), 5);
    QCOMPARE(r.grid.filaAbajo(5), 6); // the last row, editable or not
    QCOMPARE(r.grid.filaAbajo(6), 6);
    QCOMPARE(r.grid.filaArriba(5), 2);
    QCOMPARE(r.grid.filaArriba(2), 1); // row 1, editable or not
    QCOMPARE(r.grid.filaArriba(1), 1);
}

void TestContenidoGrid::markerPicturesFollowTheirState_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("imagen");
    // The test puts this picture in place first, so a state outside 0 to 5 must leave it standing.
    // States 4 and 5 share the pictures of 2 and 3, so the state cannot be told from the picture.
    const QString antes = QStringLiteral("\\datoslocales\\mask\\mod\\dps_over.xel");
    QTest::newRow("0") << 0 << QStringLiteral("\\datoslocales\\mask\\mod\\dps_off.xel");
    QTest::newRow("1") << 1 << QStringLiteral("\\datoslocales\\mask\\mod\\dps_off.xel");
    QTest::newRow("2") << 2 << QStringLiteral("\\datoslocales\\mask\\mod\\dps_2.xel");
    QTest::newRow("3") << 3 << QStringLiteral("\\datoslocales\\mask\\mod\\dps_3.xel");
    QTest::newRow("4") << 4 << QStringLiteral("\\datoslocales\\mask\\mod\\dps_2.xel");
    QTest::newRow("5") << 5 << QStringLiteral("\\datoslocales\\mask\\mod\\dps_3.xel");
    QTest::newRow("-1 keeps the picture") << -1 << antes;
    QTest::newRow("7 keeps the picture") << 7 << antes;
}

void TestContenidoGrid::markerPicturesFollowTheirState()
{
    QFETCH(int, estado);
    Linea l = linea(1, QStringLiteral("a"), QStringLiteral("PYG1"));
    // The flag gives the row its marker; without it the marker state would be -1.
    l.dps = -1;
    Rejilla r;
    PREPARAR(r, rejillaprueba::Definicion(), { l });
    QCOMPARE(r.formato(), QString());
    // Set before the spy is attached, so that this change of picture is not among the signals
    // counted. restaurarMarca then has to work out the picture from the state and replace this
    // one.
    r.grid.setImagenMarca(1, QStringLiteral("\\datoslocales\\mask\\mod\\dps_over.xel"));
    QSignalSpy marcas(&r.grid, &ContenidoGrid::marcaCambiada);
    r.grid.setMarca(1, estado);
    r.grid.restaurarMarca(1);
    QTEST(r.grid.aspecto(1).imagenMarca, "imagen");
    QVERIFY(!marcas.isEmpty());
}

// The layout halvex ships: every line code a column of the statement row,
// every formula term a row of the layout, the markers on the projectable
// and the accrual lines, and a report variable of every coded line.
void TestContenidoGrid::shippedLayoutIsSound()
{
    Rejilla r;
    QString porque;
    // PREPARAR is not used, because the tables here are copied from the installed layout and not
    // built from rows given by the test.
    QVERIFY2(r.mundo.preparar(&porque)
                 && rejillaprueba::copiarRejillaInstalada(r.mundo.dbInformes(), &porque),
             qPrintable(porque));
    QCOMPARE(r.formato(), QString());
    ContenidoGrid &g = r.grid;
    QVERIFY(g.rowCount() > 100);

    QStringList columnas = statements::columnasContableBPGC();
    QStringList codigos;
    QStringList conMarca;
    int editables = 0;
    for (int i = 1; i < g.rowCount(); ++i) {
        const QString codigo = g.text(i, columna::Campo);
        if (!codigo.isEmpty()) {
            QVERIFY2(columnas.contains(codigo.toLower()), qPrintable(codigo));
            // Codes are compared in lower case, as filaDeCampo ignores case: two rows whose codes
            // differ only in case would be one code to that search, and one of them could not be
            // reached.
            QVERIFY2(!codigos.contains(codigo.toLower()), qPrintable(codigo));
            codigos << codigo.toLower();
        }
        const QString formula = g.text(i, columna::Formula);
        // Each term must equal an ID exactly, blanks included, as in the formula pass. There a
        // term without a row adds nothing and gives no error, so a wrong ID would only show as a
        // total that is too low.
        for (const QString &t : formula.split(u'+', Qt::SkipEmptyParts)) {
            bool hallado = false;
            for (int j = 1; j < g.rowCount() && !hallado; ++j)
                hallado = g.text(j, columna::ID) == t;
            QVERIFY2(hallado, qPrintable(formula));
        }
        // Totals are not typed; typed lines carry a code.
        if (!formula.isEmpty())
            QCOMPARE(g.text(i, columna::Editable), QStringLiteral("0"));
        if (g.FilaEditable(i)) {
            ++editables;
            QVERIFY2(!codigo.isEmpty(), qPrintable(g.text(i, columna::Nombre)));
        }
        // A marked row without a code would put an empty string into the list and fail the
        // comparison below.
        if (g.marca(i) == strategic::marca::Inicial)
            conMarca << codigo.toLower();
    }
    QVERIFY(editables > 60);
    QStringList esperadas;
    for (const auto &tabla :
         { statements::tablaOperacionesContinuadas(), statements::tablaIngresosFinancieros(),
           statements::tablaGastosFinancieros() }) {
        for (const statements::RegistroDefinicion &d : tabla)
            esperadas << d.campo.toString().toLower();
    }
    // The count is checked before the policy codes are added, so a change in one of the three
    // definition tables shows here by itself. Both lists are then sorted, because the layout's
    // order is not that of the tables, and compared whole: a missing, extra or doubled marker
    // fails.
    QCOMPARE(esperadas.size(), 33);
    esperadas << estrategiatest::codigosPolitica();
    esperadas.sort();
    conMarca.sort();
    QCOMPARE(conMarca, esperadas);
    QCOMPARE(g.text(g.filaDeCampo(QStringLiteral("pyg1")), columna::TipoDPS), QStringLiteral("2"));

    // The layout's sums are the statements' own: assets 1 each add to nta.
    int activos = 0;
    for (int i = 1; i < g.rowCount(); ++i) {
        const QString c = g.text(i, columna::Campo).toLower();
        // Only editable rows get an amount, as the subtotals with the same prefixes are worked out
        // by their formulas.
        if (g.FilaEditable(i) && (c.startsWith(u"naa") || c.startsWith(u"nab"))) {
            g.setText(i, columna::AnoN_1, textoImporte(1, Euro));
            ++activos;
        }
    }
    // Three passes let totals that stand above their parts settle. With 1 in each of the 15 lines,
    // the total must be 15: one line left out of the sums would give 14, and one added twice 16.
    for (int pasada = 0; pasada < 3; ++pasada)
        g.calcularFormulas(true, Euro);
    QCOMPARE(activos, 15);
    QCOMPARE(g.text(g.filaDeCampo(QStringLiteral("nta")), columna::AnoN_1), textoImporte(15, Euro));
    QCOMPARE(g.text(g.filaDeCampo(QStringLiteral("nabii")), columna::AnoN_1), textoImporte(3, Euro));

    // Each coded line has its report variable in the first and last tables.
    for (const char *tabla : { "variables", "variablesn_5" }) {
        for (int i = 1; i < g.rowCount(); ++i) {
            const QString codigo = g.text(i, columna::Campo);
            // Rows without a code have no variable to look for, and codes that already begin with
            // @ are left out of this check.
            if (codigo.isEmpty() || codigo.startsWith(u'@'))
                continue;
            QSqlQuery v(r.mundo.dbInformes());
            // A table name cannot be bound as a parameter, so it is put into the text from the
            // fixed list above, while the variable's name is bound. The code naai is looked up as
            // @naai@, with its case as the layout has it.
            v.prepare(QStringLiteral("SELECT formato FROM %1 WHERE nombre = ?").arg(QLatin1String(tabla)));
            v.addBindValue(QString(u'@' + codigo + u'@'));
            QVERIFY(v.exec());
            QVERIFY2(v.next(), qPrintable(codigo));
            QCOMPARE(v.value(0).toString(), QStringLiteral("M"));
        }
    }
}

// The test class is declared in this source file, so the file that moc generates for it has to be
// included after the class. Without it the Q_OBJECT members would have no definition and the
// program would not link.
VENNICK_TEST_MAIN(TestContenidoGrid)
#include "tst_contenidogrid.moc"
