// The panel window's outline table: its telling entries and its make-up
// (strips, then the band and the tip), the crest its union draws (bounding
// box, single edge columns, arch top, band, tip, no holes, the browser's
// design place left outside), the reading of its text, and its scaling to
// other screen densities.
#include "common/tests/support/testenvironment.h"
#include "programs/pellora/contorno.h"
#include "programs/pellora/tests/support/coberturacontorno.h"

#include <QFile>
#include <QtTest>

#include <limits>
#include <memory>
#include <set>
#include <tuple>

using pellora::RectanguloContorno;
using pellorapruebas::CoberturaContorno;

// Lets the rectangle travel as a test data column: addColumn and QFETCH in the entradasSenaladas
// pair store and fetch it through QMetaType.
Q_DECLARE_METATYPE(RectanguloContorno)

class TestContorno : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entradasSenaladas_data();
    void entradasSenaladas();
    void rectangulosValidosYDistintos();
    void tirasPrimeroLuegoBandaYPunta();
    void cajaDelContorno();
    void filas_data();
    void filas();
    void columnasDeLosBordes_data();
    void columnasDeLosBordes();
    void bandaHastaLaFila733();
    void sinHuecos();
    void navegadorFueraDelContorno();
    void textoMalFormado_data();
    void textoMalFormado();
    void twipsRedondeados_data();
    void twipsRedondeados();
    void primerRectanguloEscalado_data();
    void primerRectanguloEscalado();
    void sinEscalaA15TwipsPorPixel();

private:
    // Built once by initTestCase and only read afterwards. It is a pointer because
    // CoberturaContorno has no default constructor and needs the table when it is made.
    std::unique_ptr<CoberturaContorno> m_cobertura;
};

namespace {

// Fetches the raw text afresh on each call, so callers may alter their copy. Without the resource
// qFatal ends the whole run, since the rows built from this text would mean nothing.
QByteArray textoDeLaTabla()
{
    QFile fichero(QStringLiteral(":/pellora/contorno.txt"));
    if (!fichero.open(QIODevice::ReadOnly))
        qFatal("the outline table is not among the resources");
    return fichero.readAll();
}

// The text of the table with its n-th rectangle line (1-based) replaced.
QByteArray conLinea(int n, const QByteArray &nueva)
{
    QList<QByteArray> lineas = textoDeLaTabla().split('\n');
    for (QByteArray &linea : lineas) {
        // The order of the conditions matters: n drops only on lines that are neither empty nor
        // comments. With n = 5 it reaches 0 on the fifth rectangle line, which is replaced, and
        // then goes negative, so no later line matches.
        if (!linea.isEmpty() && !linea.startsWith('#') && --n == 0)
            linea = nueva;
    }
    // Splitting and joining on the same character keeps the other lines as they were, the final
    // line end included, because split also returns the empty piece after it.
    return lineas.join('\n');
}

} // namespace

// Qt Test runs this slot before the other tests, which is what lets them use m_cobertura without a
// null check.
void TestContorno::initTestCase()
{
    m_cobertura = std::make_unique<CoberturaContorno>(pellora::tablaContorno());
}

void TestContorno::entradasSenaladas_data()
{
    QTest::addColumn<int>("entrada"); // 1-based, in table order
    QTest::addColumn<RectanguloContorno>("rectangulo");

    // Left and top are inside the rectangle, right and bottom just outside it. This one covers
    // columns 490 to 507 and rows 26 to 823, so it is 18 wide and 798 high.
    QTest::newRow("1: central strip") << 1 << RectanguloContorno { 490, 26, 508, 824 };
    QTest::newRow("2: first strip left of the centre") << 2 << RectanguloContorno { 454, 27, 490, 826 };
    QTest::newRow("3: first strip right of the centre") << 3 << RectanguloContorno { 508, 27, 536, 808 };
    QTest::newRow("229: right-most column") << 229 << RectanguloContorno { 838, 404, 839, 469 };
    // One column wide and 443 - 434 = 9 rows high, the lowest strip that
    // tirasPrimeroLuegoBandaYPunta allows.
    QTest::newRow("230: left-most column") << 230 << RectanguloContorno { 142, 434, 143, 443 };
    QTest::newRow("235: right end of the band") << 235 << RectanguloContorno { 822, 646, 828, 734 };
    QTest::newRow("237: left end of the band") << 237 << RectanguloContorno { 183, 648, 205, 734 };
    QTest::newRow("419: row above the tip") << 419 << RectanguloContorno { 476, 839, 480, 840 };
    QTest::newRow("420: the tip's pixel") << 420 << RectanguloContorno { 477, 840, 478, 841 };
}

void TestContorno::entradasSenaladas()
{
    QFETCH(int, entrada);
    QFETCH(RectanguloContorno, rectangulo);

    const QList<RectanguloContorno> &tabla = pellora::tablaContorno();
    // Has to come before at(): a failed QCOMPARE leaves the function, so a short table is reported
    // here and is not indexed out of range.
    QCOMPARE(tabla.size(), 420);
    const RectanguloContorno &r = tabla.at(entrada - 1);
    QVERIFY2(r == rectangulo,
             qPrintable(QStringLiteral("entry %1 is %2, %3, %4, %5")
                            .arg(entrada)
                            .arg(r.left)
                            .arg(r.top)
                            .arg(r.right)
                            .arg(r.bottom)));
}

void TestContorno::rectangulosValidosYDistintos()
{
    std::set<std::tuple<int, int, int, int>> vistos;
    int entrada = 0;
    for (const RectanguloContorno &r : pellora::tablaContorno()) {
        ++entrada;
        QVERIFY2(r.left < r.right && r.top < r.bottom,
                 qPrintable(QStringLiteral("entry %1 is empty").arg(entrada)));
        // insert() returns false in second when an equal tuple is already there, so the message
        // names the later of two equal entries.
        QVERIFY2(vistos.insert({ r.left, r.top, r.right, r.bottom }).second,
                 qPrintable(QStringLiteral("entry %1 repeats an earlier one").arg(entrada)));
    }
}

// Checks the order of the table and not just its union: a central strip, then 229 strips placed by
// turns left and right of it, then 190 rectangles for the band and the tip.
void TestContorno::tirasPrimeroLuegoBandaYPunta()
{
    const QList<RectanguloContorno> &tabla = pellora::tablaContorno();
    const RectanguloContorno &centro = tabla.first();
    // Starting from the opposite extremes makes the first strip set both values.
    int bajo = std::numeric_limits<int>::max();
    int alto = 0;
    for (int i = 1; i < 230; ++i) {
        const RectanguloContorno &r = tabla.at(i);
        const int altura = r.bottom - r.top;
        bajo = qMin(bajo, altura);
        alto = qMax(alto, altura);
        QVERIFY2(altura >= 9 && altura <= 799,
                 qPrintable(QStringLiteral("strip %1 is %2 high").arg(i + 1).arg(altura)));
        // Even entries lie left of the central strip, odd ones right of it,
        // each further out than the one before on its side.
        const bool izquierda = (i + 1) % 2 == 0;
        // Entries 2 and 3 touch the central strip; from entry 4 on, the neighbour on the same side
        // is two places back. For i = 3, entry 4 is a left one and is compared with tabla.at(1),
        // entry 2, so its right must be 454.
        const RectanguloContorno &anterior = i <= 2 ? centro : tabla.at(i - 2);
        if (izquierda)
            QVERIFY2(r.right == anterior.left,
                     qPrintable(QStringLiteral("strip %1 does not follow on the left").arg(i + 1)));
        else
            QVERIFY2(r.left == anterior.right,
                     qPrintable(QStringLiteral("strip %1 does not follow on the right").arg(i + 1)));
    }
    // The range check in the loop would also pass if no strip came near its limits. These two
    // lines require both to be reached: entry 230 gives 443 - 434 = 9 and entry 2 gives 826 - 27 =
    // 799.
    QCOMPARE(bajo, 9);
    QCOMPARE(alto, 799);

    int deUnPixel = 0;
    // Index 230 is entry 231, the first after the strips. The subtraction binds tighter than ==,
    // so each rectangle one row high adds 1 and the others add 0.
    for (int i = 230; i < tabla.size(); ++i)
        deUnPixel += tabla.at(i).bottom - tabla.at(i).top == 1;
    QCOMPARE(deUnPixel, 153);
}

void TestContorno::cajaDelContorno()
{
    // Both corners are covered pixels, hence one less than the exclusive edges in the table: right
    // edge 839 gives column 838, and the tip's bottom edge 841 gives row 840.
    QCOMPARE(m_cobertura->caja(), QRect(QPoint(142, 26), QPoint(838, 840)));
}

void TestContorno::filas_data()
{
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("primera");
    QTest::addColumn<int>("ultima");

    // The central strip starts at row 26 and its two neighbours at 27, so this row shows the
    // strip's own width.
    QTest::newRow("arch top: only over 490 to 507") << 26 << 490 << 507;
    QTest::newRow("widest rows begin") << 420 << 143 << 838;
    // Column 142 is covered only in rows 434 to 442. Rows 420 and 460 lie on either side of that
    // run and so begin at 143.
    QTest::newRow("the single left-most column") << 438 << 142 << 838;
    QTest::newRow("widest rows end") << 460 << 143 << 838;
    // The right end of the band starts two rows above the left one (entries 235 and 237), so here
    // the right edge is already at 827 while the left one is still the body's.
    QTest::newRow("body back in to 204, band's right end from 646") << 646 << 204 << 827;
    QTest::newRow("band from its left end") << 648 << 183 << 827;
    QTest::newRow("band's last full row") << 733 << 183 << 827;
    QTest::newRow("band's lower edge slanting") << 736 << 211 << 799;
    QTest::newRow("band's lower edge near the middle") << 748 << 337 << 654;
    QTest::newRow("row above the tip") << 839 << 476 << 479;
    QTest::newRow("the tip's pixel") << 840 << 477 << 477;
}

// Looks at the two ends of a row only; a gap between them would pass here and is caught by
// sinHuecos.
void TestContorno::filas()
{
    QFETCH(int, fila);
    QFETCH(int, primera);
    QFETCH(int, ultima);

    const CoberturaContorno::Tramo t = m_cobertura->fila(fila);
    QCOMPARE(t.primero, primera);
    QCOMPARE(t.ultimo, ultima);
}

void TestContorno::columnasDeLosBordes_data()
{
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("primera");
    QTest::addColumn<int>("ultima");

    // Each of these columns comes from a single strip, entry 230 here and entry 229 below, with
    // the last row one less than the strip's bottom: 443 gives 442.
    QTest::newRow("left-most column") << 142 << 434 << 442;
    QTest::newRow("right-most column") << 838 << 404 << 468;
}

void TestContorno::columnasDeLosBordes()
{
    QFETCH(int, columna);
    QFETCH(int, primera);
    QFETCH(int, ultima);

    const CoberturaContorno::Tramo t = m_cobertura->columna(columna);
    QCOMPARE(t.primero, primera);
    QCOMPARE(t.ultimo, ultima);
    // With the ends known, this also settles the count: 442 - 434 + 1 = 9 pixels for the left-most
    // column. An uncovered column would fail as well, since 0 is not -1 + 1 + 1.
    QVERIFY(t.seguido());
}

void TestContorno::bandaHastaLaFila733()
{
    // The band's ends are the outline's left and right edges from its top
    // (648 on the left, 646 on the right) to row 733; no row just above the
    // band or below it reaches them.
    for (int y = 640; y <= 840; ++y) {
        const CoberturaContorno::Tramo t = m_cobertura->fila(y);
        // Comparing two truth values tests both directions: a row in the range must begin at 183,
        // and a row outside it must not. Row 647, for instance, has to end at 827 but may not
        // begin at 183.
        QVERIFY2((t.primero == 183) == (y >= 648 && y <= 733),
                 qPrintable(QStringLiteral("row %1 begins at %2").arg(y).arg(t.primero)));
        QVERIFY2((t.ultimo == 827) == (y >= 646 && y <= 733),
                 qPrintable(QStringLiteral("row %1 ends at %2").arg(y).arg(t.ultimo)));
    }
}

void TestContorno::sinHuecos()
{
    // These are the first and last rows of the box checked in cajaDelContorno, so each row of the
    // outline is visited.
    for (int y = 26; y <= 840; ++y) {
        const CoberturaContorno::Tramo t = m_cobertura->fila(y);
        // A gap makes the count smaller than the span: row 26 with one pixel lacking would count
        // 17 where 507 - 490 + 1 is 18.
        QVERIFY2(t.cuantos > 0 && t.seguido(),
                 qPrintable(QStringLiteral("row %1: %2 pixels between %3 and %4")
                                .arg(y)
                                .arg(t.cuantos)
                                .arg(t.primero)
                                .arg(t.ultimo)));
    }
}

void TestContorno::navegadorFueraDelContorno()
{
    // 135, 90, 2040 x 1845 twips at 15 twips per pixel.
    const QRect lugar(135 / 15, 90 / 15, 2040 / 15, 1845 / 15);
    // QRect takes a width and a height but reports inclusive edges: 9 + 136 - 1 = 144 and 6 + 123
    // - 1 = 128.
    QCOMPARE(lugar, QRect(QPoint(9, 6), QPoint(144, 128)));
    // Comparing boxes would not do, because the outline's box begins at column 142 and row 26 and
    // so overlaps this place. Only the pixels show that the crest itself stays out of that corner.
    for (int y = lugar.top(); y <= lugar.bottom(); ++y) {
        for (int x = lugar.left(); x <= lugar.right(); ++x)
            QVERIFY2(!m_cobertura->cubre(x, y),
                     qPrintable(QStringLiteral("pixel %1, %2 is inside").arg(x).arg(y)));
    }
}

void TestContorno::textoMalFormado_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QString>("error"); // empty: the text is a whole table

    const QByteArray bueno = textoDeLaTabla();
    // The search starts before the final line end, so it finds the one that closes the line before
    // the last rectangle. Keeping ultima + 1 bytes then drops exactly that rectangle.
    const int ultima = int(bueno.lastIndexOf("\n", bueno.size() - 2));
    QTest::newRow("the table as built in") << bueno << QString();
    // replace() works in place, hence the copy; bueno is still needed whole for the cut-off row
    // below.
    QTest::newRow("Windows line ends") << QByteArray(bueno).replace("\n", "\r\n") << QString();
    QTest::newRow("a value missing") << conLinea(5, "1, 2, 3") << QStringLiteral("four values");
    QTest::newRow("the faulty line named, comments and blank lines counted")
        << QByteArray("# table\n\n1, 2, 3, 4\n1, 2, 3\n") << QStringLiteral("line 4: four values");
    QTest::newRow("a value not a number")
        << conLinea(7, "1, 2, x, 4") << QStringLiteral("\"x\" is not a whole number");
    QTest::newRow("no space after a comma")
        << conLinea(7, "1,2, 3, 4") << QStringLiteral("a comma and one space expected before value 2");
    QTest::newRow("a fraction") << conLinea(7, "1, 2, 3.5, 4") << QStringLiteral("is not a whole number");
    // With an exclusive right edge, left 500 and right 500 hold no pixel, so equality is refused
    // as well as a reversed pair.
    QTest::newRow("left not below right")
        << conLinea(9, "500, 2, 500, 4") << QStringLiteral("empty rectangle");
    QTest::newRow("top not above bottom") << conLinea(9, "1, 30, 5, 29") << QStringLiteral("empty rectangle");
    // Puts the values of entry 1 in place of entry 2; the rectangle is valid in itself and the
    // count stays 420, so only the comparison with earlier entries can refuse it.
    QTest::newRow("a rectangle repeated")
        << conLinea(2, "490, 26, 508, 824") << QStringLiteral("repeated rectangle");
    QTest::newRow("the last rectangle cut off")
        << bueno.left(ultima + 1) << QStringLiteral("419 rectangles instead of 420");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("0 rectangles instead of 420");
}

void TestContorno::textoMalFormado()
{
    QFETCH(QByteArray, texto);
    QFETCH(QString, error);

    QList<RectanguloContorno> tabla;
    const QString leido = pellora::leerTablaContorno(texto, &tabla);
    if (error.isEmpty()) {
        QCOMPARE(leido, QString());
        QCOMPARE(tabla, pellora::tablaContorno());
    } else {
        // Only part of the message is compared, so its remaining wording may change.
        QVERIFY2(leido.contains(error), qPrintable(leido));
        // A failed reading must leave no rectangles behind, even when the fault comes after many
        // good lines.
        QVERIFY(tabla.isEmpty());
    }
}

void TestContorno::twipsRedondeados_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("redondeado");

    QTest::newRow("96 dpi") << 15.0 << 15;
    QTest::newRow("120 dpi") << 12.0 << 12;
    QTest::newRow("192 dpi: 7.5 to the even 8") << 7.5 << 8;
    // This row and the next tell rounding to even from rounding halves up, which would give 7 and
    // 9; 7.5 comes out as 8 either way.
    QTest::newRow("6.5 to the even 6") << 6.5 << 6;
    QTest::newRow("8.5 to the even 8") << 8.5 << 8;
    QTest::newRow("144 dpi: 10") << 10.0 << 10;
    // 0.4 would round to 0, and the result serves as a divisor when the outline is scaled.
    QTest::newRow("a very dense screen keeps 1, never 0") << 0.4 << 1;
    QTest::newRow("not a number: 15") << std::numeric_limits<double>::quiet_NaN() << 15;
}

void TestContorno::twipsRedondeados()
{
    QFETCH(double, twips);
    QFETCH(int, redondeado);

    QCOMPARE(pellora::twipsPorPixelRedondeado(twips), redondeado);
}

void TestContorno::primerRectanguloEscalado_data()
{
    QTest::addColumn<double>("twipsX");
    QTest::addColumn<double>("twipsY");
    QTest::addColumn<QRect>("primero"); // left, top, right, bottom as QRect

    QTest::newRow("15: unchanged") << 15.0 << 15.0 << QRect(490, 26, 508 - 490, 824 - 26);
    // The factor is 15 / 12 = 1.25: left 612.5 goes to 612, top 32.5 to 32, right is 635 and
    // bottom 1030. The edges are scaled and rounded, and the width follows from them.
    QTest::newRow("12 (120 dpi): 1.25, halves to even")
        << 12.0 << 12.0 << QRect(612, 32, 635 - 612, 1030 - 32);
    // The factor is 15 / 8 = 1.875: left 918.75 gives 919, top 48.75 gives 49, right 952.5 gives
    // 952 and bottom is 1545. With 7.5 left unrounded the factor would be 2 and left would be 980.
    QTest::newRow("7.5 (192 dpi) counted as 8: 1.875") << 7.5 << 7.5 << QRect(919, 49, 952 - 919, 1545 - 49);
    QTest::newRow("12 across, 15 down: each axis its own")
        << 12.0 << 15.0 << QRect(612, 26, 635 - 612, 824 - 26);
}

void TestContorno::primerRectanguloEscalado()
{
    QFETCH(double, twipsX);
    QFETCH(double, twipsY);
    QFETCH(QRect, primero);

    const QList<QRect> escalados = pellora::rectangulosEscalados(twipsX, twipsY);
    QCOMPARE(escalados.size(), 420);
    QCOMPARE(escalados.first(), primero);
}

void TestContorno::sinEscalaA15TwipsPorPixel()
{
    const QList<QRect> escalados = pellora::rectangulosEscalados(15.0, 15.0);
    const QList<RectanguloContorno> &tabla = pellora::tablaContorno();
    QCOMPARE(escalados.size(), tabla.size());
    for (int i = 0; i < tabla.size(); ++i) {
        const RectanguloContorno &r = tabla.at(i);
        // Entries must keep their order as well as their values. The two-point QRect takes its
        // last pixel inclusively, hence the - 1 on the exclusive right and bottom.
        QCOMPARE(escalados.at(i), QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    }
}

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file and not in a header.
VENNICK_TEST_MAIN(TestContorno)
#include "tst_contorno.moc"
