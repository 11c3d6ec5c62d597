// The converter's RTF mended: a row that holds a header mark gets \trhdr in
// its definitions, at any nesting level, and the marks go; text, escapes,
// binary data and other bookmarks stay as they were.
#include "common/tests/support/testenvironment.h"
#include "report/cabecerasrtf.h"

#include <QtTest/QtTest>

namespace {

// A cell paragraph of a top-level table, as LibreOffice writes it.
QByteArray celda(const QByteArray &texto)
{
    return "\\pard\\plain \\s0\\intbl\\ql{\\loch\n" + texto + "}\\cell";
}

QByteArray marca(int n)
{
    const QByteArray nombre = report::marcaCabeceraRtf(n).toLatin1();
    return "{\\*\\bkmkstart " + nombre + "}{\\*\\bkmkend " + nombre + "}";
}

QByteArray fila(const QByteArray &definicion, const QByteArray &celdas)
{
    return "\\trowd" + definicion + "\\trql\\cellx4819\\cellx9638" + celdas + "\\row";
}

// A nested row: its cells at level 2, its definitions after them.
QByteArray filaAnidada(const QByteArray &definicion, const QByteArray &texto)
{
    return "\\pard\\plain \\intbl\\itap2\\ql{\\loch\n" + texto + "}\\nestcell{\\*\\nesttableprops\\trowd"
        + definicion + "\\trql\\cellx2409\\nestrow}{\\nonesttables\\par}";
}

QByteArray documento(const QByteArray &cuerpo)
{
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n" + cuerpo + "\\pard\\plain \\par}";
}

} // namespace

class TestCabecerasRtf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filasMarcadas_data();
    void filasMarcadas();
};

void TestCabecerasRtf::filasMarcadas_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("esperado");

    const QByteArray dato = fila("", celda("Ventas") + celda("1.250 \\u8364\\'80"));
    QTest::newRow("two header rows over a body row")
        << documento(fila("", celda(marca(1) + "Concepto") + celda("Importe"))
                     + fila("\\trpaddl0", celda("") + celda(marca(2) + "euros")) + dato)
        << documento(fila("\\trhdr", celda("Concepto") + celda("Importe"))
                     + fila("\\trhdr\\trpaddl0", celda("") + celda("euros")) + dato);

    // A nested table's header row in a body cell: only the nested row.
    const QByteArray interior = "antes\\par " + filaAnidada("", marca(3) + "Interior") + filaAnidada("", "i1")
        + "\\pard\\plain \\intbl tras";
    const QByteArray interiorHecho = "antes\\par " + filaAnidada("\\trhdr", "Interior")
        + filaAnidada("", "i1") + "\\pard\\plain \\intbl tras";
    QTest::newRow("nested header row in a body row")
        << documento(fila("", celda(interior) + celda("x")) + dato)
        << documento(fila("", celda(interiorHecho) + celda("x")) + dato);

    // A header row holding a table without header rows: only the outer row.
    const QByteArray sinCabecera = filaAnidada("", "i0") + filaAnidada("", "i1");
    QTest::newRow("header row around a nested table")
        << documento(fila("", celda(marca(1) + "Cabecera") + celda(sinCabecera)) + dato)
        << documento(fila("\\trhdr", celda("Cabecera") + celda(sinCabecera)) + dato);

    // Definitions given again at the row's end, as some writers do.
    QTest::newRow("definitions before and after the cells")
        << documento("\\trowd\\cellx4819" + celda(marca(1) + "Partida") + "\\trowd\\cellx4819\\row" + dato)
        << documento("\\trowd\\trhdr\\cellx4819" + celda("Partida") + "\\trowd\\trhdr\\cellx4819\\row"
                     + dato);

    QTest::newRow("row with its own trhdr gets no second")
        << documento(fila("\\trhdr", celda(marca(1) + "Partida")) + dato)
        << documento(fila("\\trhdr", celda("Partida")) + dato);

    // An escaped backslash makes text of what follows, not a definition.
    QTest::newRow("escaped backslash before trowd")
        << documento(fila("", celda(marca(1) + "a\\\\trowd b \\{x\\}")) + dato)
        << documento(fila("\\trhdr", celda("a\\\\trowd b \\{x\\}")) + dato);

    // A depth no table has: the mark goes, nothing else happens.
    QTest::newRow("absurd nesting depth")
        << documento("\\pard\\intbl\\itap99999999999 " + marca(1) + "x\\nestcell" + dato)
        << documento("\\pard\\intbl\\itap99999999999 x\\nestcell" + dato);

    // None of these is a mark: all stays.
    const QByteArray otras = documento(fila("",
                                            celda("{\\*\\bkmkstart _Toc1}{\\*\\bkmkend _Toc1}T\\'edtulo")
                                                + celda("{\\*\\bkmkstart vnkcabx}{\\*\\bkmkend vnkcab}"))
                                       + fila("", celda("\\{\\*\\bkmkstart vnkcab1\\}")) + dato
                                       + "{\\*\\shppict{\\pict\\pngblip\\bin22 {\\*\\bkmkstart vnkcab7}}}");
    QTest::newRow("other bookmarks, escaped text and binary data") << otras << otras;

    // A picture's old-reader copy goes whole, braces in its binary data
    // included; the shapes' copy and what follows stay.
    const QByteArray figura = "{\\*\\shppict{\\pict\\pngblip 89504e47}}";
    QTest::newRow("picture's old-reader copy")
        << documento("\\pard " + figura + "{\\nonshppict{\\pict\\wmetafile8 0100\\bin3 }{}\\'7d}}tras\\par "
                     + fila("", celda(marca(1) + "Partida")) + dato)
        << documento("\\pard " + figura + "tras\\par " + fila("\\trhdr", celda("Partida")) + dato);
}

void TestCabecerasRtf::filasMarcadas()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, esperado);
    QCOMPARE(report::repetirCabecerasRtf(rtf), esperado);
}

VENNICK_TEST_MAIN(TestCabecerasRtf)
#include "tst_cabecerasrtf.moc"
