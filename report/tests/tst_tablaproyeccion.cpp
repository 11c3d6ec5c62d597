// The report's projection table filled into the real editor: values, red
// negatives, rows of lines without a base.

#include "charts/tests/support/guimain.h"
#include "common/messagerecorder.h"
#include "report/editortexto.h"
#include "statements/pyg.h"

#include <QtTest/QtTest>

using report::EditorTexto;
using statements::c_Definicion_Proyeccion;
using statements::c_Operaciones_continuadas;

namespace {

// Joins 21 markers for one campo, separated by blanks: the @media_ one first, then @%V and @%E,
// then nine quantity markers (q) and nine price markers (p). For PYG6 it starts "@media_PYG6@
// @%VPYG6@ @%EPYG6@ @c1qPYG6@". The tests depend on both the count and the order.
QString marcas(const QString &campo)
{
    QStringList l { QStringLiteral("@media_") + campo + QLatin1Char('@') };
    for (const char *p : { "@%V", "@%E" })
        l << QLatin1String(p) + campo + QLatin1Char('@');
    for (int i = 1; i <= 9; ++i)
        l << QStringLiteral("@c%1q").arg(i) + campo + QLatin1Char('@');
    for (int i = 1; i <= 9; ++i)
        l << QStringLiteral("@c%1p").arg(i) + campo + QLatin1Char('@');
    return l.join(QLatin1Char(' '));
}

// Texts of the characters written in red, one entry per run.
QStringList enRojo(EditorTexto &e)
{
    QStringList runs;
    QString actual;
    const QString t = e.texto();
    for (int i = 0; i < t.size(); ++i) {
        e.setSelectionStart(i);
        e.setSelectionLength(1);
        if (e.selectionColor() == common::vbRed) {
            actual += t.at(i);
        } else if (!actual.isEmpty()) {
            runs << actual;
            actual.clear();
        }
    }
    // A run that reaches the end of the text has no black character after it to close it.
    if (!actual.isEmpty())
        runs << actual;
    return runs;
}

// The lines under test and the recorder they are built with. Each test makes its own, so nothing
// carries over from one to the next.
struct Bloque
{
    // Must stay declared before oc: members are initialised in this order, and oc takes the
    // recorder in its initialiser.
    common::MessageRecorder mensajes;
    c_Operaciones_continuadas oc { mensajes };

    // Leaves DPS empty, so that RellenarTabla meets only the lines a test adds with definir.
    Bloque() { oc.DPS.Clear(); }
    // Adds a line under the key campo with media as its base. The reference returned is to the
    // element in DPS, so a test can go on setting shares and ranges on it before it calls
    // RellenarTabla.
    c_Definicion_Proyeccion &definir(const QString &campo, double media)
    {
        auto &d = oc.DPS.Add(std::make_shared<c_Definicion_Proyeccion>(), campo,
                             QStringLiteral("linea_") + campo);
        d.Media = media;
        return d;
    }
};

} // namespace

class TestTablaProyeccion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data();
    void values();
    void markerTwiceAndRedNegatives();
    void zeroBaseLosesItsTableRow();
    void zeroBaseOutsideTableShowsZero();
    void missingBaseMarkerLeavesTheOthers();
    void failingEditorEndsQuietly();
};

// The digit in a c marker runs through the years in threes, minimum, most probable, maximum: c1 to
// c3 are year 1, c5 is the most probable of year 2 and c9 the maximum of year 3. Fractions are
// expected as percentages with at most two decimals and no trailing zeros, amounts always with
// two; negatives carry U+2212, not a hyphen.
void TestTablaProyeccion::values_data()
{
    QTest::addColumn<QString>("marca");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("base, an amount") << "@media_PYG6@"
                                     << "\u22121.234,57";
    QTest::newRow("variable share, single") << "@%VPYG6@"
                                            << "35";
    QTest::newRow("elasticity") << "@%EPYG6@"
                                << "100";
    QTest::newRow("quantity min year 1") << "@c1qPYG6@"
                                         << "\u22122,5";
    QTest::newRow("most probable quantity 1") << "@c2qPYG6@"
                                              << "1,23";
    QTest::newRow("quantity max year 1") << "@c3qPYG6@"
                                         << "7";
    QTest::newRow("quantity max year 3") << "@c9qPYG6@"
                                         << "12,1";
    QTest::newRow("price min year 1") << "@c1pPYG6@"
                                      << "\u22120,5";
    QTest::newRow("most probable price 2") << "@c5pPYG6@"
                                           << "3";
    QTest::newRow("price max year 3") << "@c9pPYG6@"
                                      << "9,99";
    QTest::newRow("marker in other case") << "@MEDIA_pyg6@"
                                          << "\u22121.234,57";
}

void TestTablaProyeccion::values()
{
    QFETCH(QString, marca);
    QFETCH(QString, esperado);
    Bloque b;
    auto &d = b.definir(QStringLiteral("PYG6"), -1234.567);
    d.Porcentaje_Variabilidad_respecto_INCN = 0.35f;
    d.Porcentaje_elasticidad = 1.0f;
    d.Evolucion_partida.Año1_Cantidad_minimo = -0.025f;
    // Has more decimals than are shown: 0.012345 is 1.2345 %, expected as "1,23".
    d.MasProbable_cantidad1 = 0.012345;
    d.Evolucion_partida.Año1_Cantidad_maximo = 0.07f;
    d.Evolucion_partida.Año3_Cantidad_maximo = 0.121f;
    d.Evolucion_partida.Año1_Precio_minimo = -0.005f;
    d.MasProbable_precio2 = 0.03;
    d.Evolucion_partida.Año3_Precio_maximo = 0.0999f;
    EditorTexto e;
    // The full set goes first because the other markers are filled only when the line's base
    // marker is in the text. The marker under test is then a second occurrence, and the brackets
    // let endsWith compare its value exactly.
    e.insertarTextoPlano(marcas(QStringLiteral("PYG6")) + QStringLiteral(" [") + marca + QLatin1Char(']'));
    b.oc.RellenarTabla(e);
    const QString t = e.texto();
    QVERIFY2(t.endsWith(QLatin1Char('[') + esperado + QLatin1Char(']')), qPrintable(t));
    QVERIFY2(!t.contains(QLatin1Char('@')), qPrintable(t));
}

void TestTablaProyeccion::markerTwiceAndRedNegatives()
{
    Bloque b;
    auto &d = b.definir(QStringLiteral("PYG6"), -1234.567);
    d.Porcentaje_Variabilidad_respecto_INCN = 0.35f;
    d.Porcentaje_elasticidad = 1.0f;
    d.Evolucion_partida.Año1_Precio_minimo = -0.005f; // −0,5: leading number 0, black
    d.Evolucion_partida.Año2_Precio_minimo = -0.02f; // −2: red
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("A=@media_PYG6@ V=@%VPYG6@ E=@%EPYG6@ p=@c1pPYG6@ q=@c4pPYG6@\n"
                                        "A=@media_PYG6@ V=@%VPYG6@ E=@%EPYG6@"));
    b.oc.RellenarTabla(e);
    QCOMPARE(e.texto(),
             QStringLiteral("A=\u22121.234,57 V=35 E=100 p=\u22120,5 q=\u22122\nA=\u22121.234,57 V=35 E=100"));
    // The runs come in text order. The amount appears twice because both of its occurrences are
    // coloured, and −0,5 is missing because it stays black.
    QCOMPARE(enRojo(e),
             (QStringList { QStringLiteral("\u22121.234,57"), QStringLiteral("\u22122"),
                            QStringLiteral("\u22121.234,57") }));
}

// A line with base 0 takes its whole table row with it: the label "Otros" goes as well as the
// markers, while the row of PYG1 is filled and the table remains.
void TestTablaProyeccion::zeroBaseLosesItsTableRow()
{
    Bloque b;
    b.definir(QStringLiteral("PYG1"), 500.0).Porcentaje_Variabilidad_respecto_INCN = 0.5f;
    b.definir(QStringLiteral("PYG2"), 0.0);
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("Tabla\n"));
    e.insertarTabla(3, 3);
    e.setTextoCelda(1, 1, 1, QStringLiteral("Línea"));
    e.setTextoCelda(1, 2, 1, QStringLiteral("Ventas"));
    e.setTextoCelda(1, 2, 2, QStringLiteral("@media_PYG1@"));
    e.setTextoCelda(1, 2, 3, QStringLiteral("@%VPYG1@"));
    e.setTextoCelda(1, 3, 1, QStringLiteral("Otros"));
    e.setTextoCelda(1, 3, 2, QStringLiteral("@media_PYG2@"));
    e.setTextoCelda(1, 3, 3, QStringLiteral("@%VPYG2@ @c1qPYG2@"));
    b.oc.RellenarTabla(e);
    QCOMPARE(e.textoCelda(1, 2, 2), QStringLiteral("500,00"));
    QCOMPARE(e.textoCelda(1, 2, 3), QStringLiteral("50"));
    QCOMPARE(e.find(QStringLiteral("Otros"), 0), -1);
    QCOMPARE(e.find(QStringLiteral("@"), 0), -1);
    QCOMPARE(e.numeroTablas(), 1);
    QVERIFY(e.texto().contains(QStringLiteral("Ventas")));
}

void TestTablaProyeccion::zeroBaseOutsideTableShowsZero()
{
    Bloque b;
    b.definir(QStringLiteral("PYG2"), 0.0);
    EditorTexto e;
    e.insertarTextoPlano(marcas(QStringLiteral("PYG2")));
    b.oc.RellenarTabla(e);
    // The amount keeps its two decimals; the other 20 markers (2 shares, 9 quantities, 9 prices)
    // give a plain 0. The shares are zero because of the base: with another base, lines left at
    // their defaults show 50 and 100.
    QCOMPARE(e.texto(),
             QStringLiteral("0,00 ") + QStringList(20, QStringLiteral("0")).join(QLatin1Char(' ')));
    QVERIFY(enRojo(e).isEmpty());
}

// PYG3 has no @media_ marker in the text, so its share marker stays as written, and the loop still
// goes on to PYG4. The 100 is the elasticity a new line starts with.
void TestTablaProyeccion::missingBaseMarkerLeavesTheOthers()
{
    Bloque b;
    b.definir(QStringLiteral("PYG3"), 10.0);
    b.definir(QStringLiteral("PYG4"), 20.0);
    EditorTexto e;
    e.insertarTextoPlano(QStringLiteral("@%VPYG3@ @media_PYG4@ @%EPYG4@"));
    b.oc.RellenarTabla(e);
    QCOMPARE(e.texto(), QStringLiteral("@%VPYG3@ 20,00 100"));
}

void TestTablaProyeccion::failingEditorEndsQuietly()
{
    // An editor whose selection fails half way: what was replaced stays and
    // nothing leaves RellenarTabla.
    class Rompe : public EditorTexto
    {
    public:
        int cambios = 0;
        void setSelectedText(const QString &text) override
        {
            // Throws on the third change, before the base class is called, so the third marker is
            // left whole.
            if (++cambios > 2)
                throw common::VbError(380, QStringLiteral("roto"));
            EditorTexto::setSelectedText(text);
        }
    };
    Bloque b;
    b.definir(QStringLiteral("PYG6"), 3.0);
    Rompe e;
    e.insertarTextoPlano(QStringLiteral("@media_PYG6@ @%VPYG6@ @%EPYG6@ @c1qPYG6@"));
    // Counts from here, so that only the replacements made by RellenarTabla matter and not any
    // made while inserting the text.
    e.cambios = 0;
    b.oc.RellenarTabla(e);
    // Two changes got through, the amount and then the share at its default of 50; the markers
    // after them are untouched.
    QCOMPARE(e.texto(), QStringLiteral("3,00 50 @%EPYG6@ @c1qPYG6@"));
}

VENNICK_TEST_GUI_MAIN(TestTablaProyeccion)
#include "tst_tablaproyeccion.moc"
