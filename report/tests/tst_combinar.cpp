// The variable merge of the report document: placeholders with "#abs#" and
// red negatives, replacements that cannot loop, text variables, conditional
// rows and their companions, page breaks, the merge's steps on the window
// and its failures. Variables come from tables in memory.
#include "common/tests/support/testenvironment.h"
#include "report/tests/support/documentofixture.h"

#include <QGuiApplication>
#include <QtTest>

using reporttest::Documento;
using reporttest::filasDe;
using reporttest::tabla;
using reporttest::textosRojos;

// Runs the merge on small documents built in memory and compares what is left in the editor and on
// the window with fixed expectations. Each test writes a template text, adds variable rows where
// the merge needs them, then calls either a single replacement or a larger merge step. Afterwards
// it reads back plain or raw text, the red stretches, the caret, the recorded messages and the
// window's state. Every run has documents of its own, so the tests share nothing and may run in
// any order. A test that goes through Combinar_Click needs at least one variable row, because with
// an empty table the merge leaves the text alone.
class TestCombinar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test takes a slot ending in _data as the source of rows for the slot of the same name
    // without the suffix, and runs that test once per row.
    void reemplazarConAbs_data();
    void reemplazarConAbs();
    void absSoloParaSuOcurrencia();
    void absDeUnValorQueNoEsCantidad();
    void valorEnBlancoQuedaEnRojo();
    void caretTrasElUltimoReemplazo_data();
    void caretTrasElUltimoReemplazo();
    void caretEnLaFilaDelUltimoReemplazo();
    void reemplazoQueContieneSuMarcaNoSeRepite_data();
    void reemplazoQueContieneSuMarcaNoSeRepite();
    void reemplazarTextoRecortaYPintaNegativos();
    void reemplazarEnTextoConBlancoNoCambiaNada();

    void filasCondicionales_data();
    void filasCondicionales();
    void pitidoAlBorrarLaCompaneraPyg14_data();
    void pitidoAlBorrarLaCompaneraPyg14();
    void celdaIlegibleTerminaLaCombinacion_data();
    void celdaIlegibleTerminaLaCombinacion();

    void saltosDePagina();
    void combinacionCompleta();
    void importeUnidoASuUnidad_data();
    void importeUnidoASuUnidad();
    void variablesDeTexto();
    void tablaVaciaNoCambiaNada();
    void formatoDesconocido_data();
    void formatoDesconocido();
    void igualQueUnaBusquedaPorVariable();
};

// ---- figures and their units ----------------------------------------------------------------

void TestCombinar::importeUnidoASuUnidad_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("despues"); // the raw text, no-break spaces kept
    QTest::addColumn<QStringList>("rojos");
    // QTextDocument's plain text turns a no-break space into an ordinary one, so these rows are
    // compared with the raw text, where the two differ.
    const QString nb(QChar::Nbsp);
    // The blank between the figure and its unit becomes a no-break space, so a line cannot end
    // between them. The red covers the figure alone, sign included, not that space or the unit.
    QTest::newRow("negative amount before euros")
        << "pierde @V@ € al año"
        << "M" << -13000.0 << QString() << "pierde \u221213.000,00" + nb + "€ al año"
        << QStringList { "\u221213.000,00" };
    // The only blank before "0,00" is the template's own; one more from the formatted value would
    // give two after "del".
    QTest::newRow("zero percent: no leading blank")
        << "del @V@ % previsto"
        << "%" << 0.0 << QString() << "del 0,00" + nb + "% previsto" << QStringList();
    // Joining changes a blank that is already there and adds none: "@V@€" gives "5,00€".
    QTest::newRow("no blank before the unit") << "@V@€"
                                              << "M" << 5.0 << QString() << "5,00€" << QStringList();
    // The word "euros" is not joined as the sign is; the ordinary blank before it stays.
    QTest::newRow("other word after") << "@V@ euros"
                                      << "M" << 5.0 << QString() << "5,00 euros" << QStringList();
    // With format "T" the value comes from the text column, and the blank before "%" stays
    // ordinary even though a unit follows.
    QTest::newRow("text value stays apart") << "@V@ %"
                                            << "T" << 0.0 << "alto"
                                            << "alto %" << QStringList();
    // Format "E" reads its number from the text column, not from the 0.0, and groups the
    // thousands: "10000" is written as "10.000".
    QTest::newRow("count with separators") << "en @V@ escenarios"
                                           << "E" << 0.0 << "10000"
                                           << "en 10.000 escenarios" << QStringList();
    // An empty text under "E" deletes the placeholder, and the blanks on both sides of it remain,
    // hence the two in a row.
    QTest::newRow("count not written: as a text")
        << "en @V@ escenarios"
        << "E" << 0.0 << QString() << "en  escenarios" << QStringList();
}

void TestCombinar::importeUnidoASuUnidad()
{
    QFETCH(QString, antes);
    QFETCH(QString, formato);
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QFETCH(QString, despues);
    QFETCH(QStringList, rojos);
    Documento d;
    d.escribir(antes);
    d.variable(0, QStringLiteral("@V@"), formato, valor, texto);
    d.doc->CombinarVariables(false);
    // Messages are compared before the text, so a failed merge shows its own message first and not
    // just a wrong result.
    QCOMPARE(d.mensajes.texts(), QStringList());
    QCOMPARE(d.texto().documento()->toRawText(), despues);
    QCOMPARE(textosRojos(d.texto()), rojos);
}

// ---- reemplazar ---------------------------------------------------------------------------

void TestCombinar::reemplazarConAbs_data()
{
    // The columns hold the template, the value given to reemplazar, the plain text afterwards and
    // the stretches painted red, in order.
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<QStringList>("rojos");

    // Two blanks follow "x": the template's own and one that leads the absolute amount. The amount
    // is rewritten with a decimal point, "1234.5", and is not red because it is no longer
    // negative.
    QTest::newRow("abs of a currency text") << QStringLiteral("x #abs#@V@ y") << QStringLiteral("-1234,5")
                                            << QStringLiteral("x  1234.5 y") << QStringList();
    QTest::newRow("ABS in capitals") << QStringLiteral("x #ABS#@V@ y") << QStringLiteral("-1234,5")
                                     << QStringLiteral("x  1234.5 y") << QStringList();
    // Without the marker the value goes in exactly as given, decimal comma included.
    QTest::newRow("no marker: as given, red") << QStringLiteral("x @V@ y") << QStringLiteral("-1234,5")
                                              << QStringLiteral("x -1234,5 y") << QStringList { "-1234,5" };
    // A minus sign followed by a blank still counts as negative, and the red takes in sign, blank
    // and digits.
    QTest::newRow("formatter's negative form is red")
        << QStringLiteral("[@V@]") << QStringLiteral("- 1.234,50") << QStringLiteral("[- 1.234,50]")
        << QStringList { "- 1.234,50" };
    // Fewer than five characters stand before the placeholder here, too few to hold "#abs#", so
    // looking back for the marker must cope with the start of the text.
    QTest::newRow("placeholder in the first five characters")
        << QStringLiteral("@V@ y") << QStringLiteral("-3") << QStringLiteral("-3 y") << QStringList { "-3" };
    // An empty value removes the placeholder and still counts as a replacement: the call returns
    // true.
    QTest::newRow("empty value deletes")
        << QStringLiteral("a@V@b@V@c") << QString() << QStringLiteral("abc") << QStringList();
    QTest::newRow("found without regard to case")
        << QStringLiteral("a @v@ b") << QStringLiteral("7") << QStringLiteral("a 7 b") << QStringList();
    QTest::newRow("placeholder trimmed, value untrimmed")
        << QStringLiteral("a@V@b") << QStringLiteral(" 5 ") << QStringLiteral("a 5 b") << QStringList();
}

void TestCombinar::reemplazarConAbs()
{
    QFETCH(QString, antes);
    QFETCH(QString, valor);
    QFETCH(QString, despues);
    QFETCH(QStringList, rojos);
    Documento d;
    d.escribir(antes);
    // The name is passed with blanks around it in every row. Templates such as "[@V@]" have none
    // there, so they match only because reemplazar trims the name; the value is not trimmed.
    QVERIFY(d.doc->reemplazar(d.texto(), QStringLiteral(" @V@ "), valor));
    QCOMPARE(d.mensajes.texts(), QStringList());
    QCOMPARE(d.plano(), despues);
    QCOMPARE(textosRojos(d.texto()), rojos);
    QCOMPARE(d.mensajes.count(), 0);
}

// "#abs#" gives the absolute amount to the occurrence it stands before; the
// others and the caller's text keep the value as given.
void TestCombinar::absSoloParaSuOcurrencia()
{
    Documento d;
    d.escribir(QStringLiteral("A=@V@; B=#abs#@V@; C=@V@."));
    const QString valor = QStringLiteral("-12");
    QVERIFY(d.doc->reemplazar(d.texto(), QStringLiteral("@V@"), valor));
    QCOMPARE(d.plano(), QStringLiteral("A=-12; B= 12; C=-12."));
    // Only A and C are red; B was written as a positive amount.
    QCOMPARE(textosRojos(d.texto()), (QStringList { "-12", "-12" }));
    QCOMPARE(valor, QStringLiteral("-12"));
    // The result tells whether an occurrence was found. None is left after the first call, so the
    // second returns false.
    QVERIFY(!d.doc->reemplazar(d.texto(), QStringLiteral("@V@"), valor));
}

// The failure is shown per placeholder and the merge goes on.
void TestCombinar::absDeUnValorQueNoEsCantidad()
{
    Documento d;
    d.escribir(QStringLiteral("uno #abs#@V@ y @W@"));
    // "texto" cannot be turned into an amount, so the "#abs#" before @V@ makes this replacement
    // fail; @W@ comes after it to show that later variables are still merged.
    d.variable(0, QStringLiteral("@V@"), QStringLiteral("T"), 0, QStringLiteral("texto"));
    d.variable(0, QStringLiteral("@W@"), QStringLiteral("M"), 2);
    d.doc->Combinar_Click(false);
    QCOMPARE(d.mensajes.count(), 1);
    QVERIFY2(d.mensajes.last().text.startsWith(QStringLiteral("error en Reemp:")),
             qPrintable(d.mensajes.last().text));
    // A failed placeholder is only an exclamation, while an unreadable conditional row ends the
    // merge with a critical message (celdaIlegibleTerminaLaCombinacion).
    QCOMPARE(d.mensajes.last().icon, common::MessageIcon::Exclamation);
    // The "#abs#" is already gone although its placeholder stays unreplaced.
    QCOMPARE(d.plano(), QStringLiteral("uno @V@ y 2,00"));
}

// A value of blanks is not written, unlike an empty one, which deletes: the placeholder stays and
// is painted red. The call still returns true, and the search moves on past the unchanged text to
// the second occurrence.
void TestCombinar::valorEnBlancoQuedaEnRojo()
{
    Documento d;
    d.escribir(QStringLiteral("uno @F@ dos @F@"));
    QVERIFY(d.doc->reemplazar(d.texto(), QStringLiteral("@F@"), QStringLiteral(" ")));
    QCOMPARE(d.plano(), QStringLiteral("uno @F@ dos @F@"));
    QCOMPARE(textosRojos(d.texto()), (QStringList { "@F@", "@F@" }));
}

void TestCombinar::caretTrasElUltimoReemplazo_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("caret");
    // In "a 12 b 12 c" the last "12" takes positions 7 and 8, so the caret is at 9.
    QTest::newRow("two occurrences") << QStringLiteral("a @V@ b @V@ c") << QStringLiteral("12")
                                     << QStringLiteral("a 12 b 12 c") << 9;
    // Nothing is written for an empty value, so the caret stays where the last placeholder was:
    // position 5 of "a  b  c", between the two blanks after "b".
    QTest::newRow("removed") << QStringLiteral("a @V@ b @V@ c") << QString() << QStringLiteral("a  b  c")
                             << 5;
    // The caret follows the figure and not the unit: "7,50" takes positions 2 to 5, so 6 is just
    // before the blank and the euro sign.
    QTest::newRow("joined to its unit")
        << QStringLiteral("x @V@ € y") << QStringLiteral("7,50") << QStringLiteral("x 7,50 € y") << 6;
    // The position counts the text as it is after the marker has gone. The absolute value " 3"
    // takes positions 7 and 8 with its leading blank, which leaves the caret at 9.
    QTest::newRow("#abs# before it") << QStringLiteral("x @V@ y #abs#@V@ z") << QStringLiteral("-3")
                                     << QStringLiteral("x -3 y  3 z") << 9;
}

// The caret stands right after the text written for the last occurrence.
void TestCombinar::caretTrasElUltimoReemplazo()
{
    QFETCH(QString, antes);
    QFETCH(QString, valor);
    QFETCH(QString, despues);
    QFETCH(int, caret);
    Documento d;
    d.escribir(antes);
    QVERIFY(d.doc->reemplazar(d.texto(), QStringLiteral("@V@"), valor));
    QCOMPARE(d.plano(), despues);
    QCOMPARE(d.texto().selectionStart(), caret);
    // No selection remains, so the caret is a plain insertion point.
    QCOMPARE(d.texto().selectionLength(), 0);
}

// The last occurrence in a table row makes that row the one at the caret.
void TestCombinar::caretEnLaFilaDelUltimoReemplazo()
{
    Documento d;
    // An occurrence before the table makes sure that the caret moves on from the first replacement
    // into the table.
    d.escribir(QStringLiteral("@V@ antes\n"));
    tabla(d.texto(),
          { { QStringLiteral("a"), QStringLiteral("b") },
            { QStringLiteral("c"), QStringLiteral("@V@ €") },
            { QStringLiteral("d"), QStringLiteral("e") } });
    QVERIFY(d.doc->reemplazar(d.texto(), QStringLiteral("@V@"), QStringLiteral("1")));
    // Tables and rows count from 1: this is the document's first table, and the row that starts
    // with "c" is its second.
    QCOMPARE(d.texto().tableAtCaret(), 1);
    QCOMPARE(d.texto().tableRowAtCaret(), 2);
    QCOMPARE(d.texto().textoCelda(1, 2, 2), QStringLiteral("1 €"));
}

void TestCombinar::reemplazoQueContieneSuMarcaNoSeRepite_data()
{
    // Both ways of replacing, reemplazar and ReemplazarTexto, must keep this rule.
    QTest::addColumn<bool>("porReemplazar");
    QTest::newRow("reemplazar") << true;
    QTest::newRow("ReemplazarTexto") << false;
}

// A value holding its own placeholder is written once per occurrence.
void TestCombinar::reemplazoQueContieneSuMarcaNoSeRepite()
{
    QFETCH(bool, porReemplazar);
    Documento d;
    // The second occurrence is in lower case and is found as well. The search has to go on after
    // the text just written; from its start it would find the "@A@" inside the value again without
    // end.
    d.escribir(QStringLiteral("1 @A@ 2 @a@ 3"));
    const QString valor = QStringLiteral("ver @A@");
    QVERIFY(porReemplazar ? d.doc->reemplazar(d.texto(), QStringLiteral("@A@"), valor)
                          : d.doc->ReemplazarTexto(QStringLiteral("@A@"), valor));
    QCOMPARE(d.plano(), QStringLiteral("1 ver @A@ 2 ver @A@ 3"));
}

void TestCombinar::reemplazarTextoRecortaYPintaNegativos()
{
    Documento d;
    d.escribir(QStringLiteral("a @x@ b @X@ c"));
    // ReemplazarTexto trims the value, so "  -12  " is written as "-12" and painted red;
    // reemplazar would keep the blanks.
    QVERIFY(d.doc->ReemplazarTexto(QStringLiteral("@x@"), QStringLiteral("  -12  ")));
    QCOMPARE(d.plano(), QStringLiteral("a -12 b -12 c"));
    QCOMPARE(textosRojos(d.texto()), (QStringList { "-12", "-12" }));
    // Nothing is left to find, so the call returns false, even with an empty value that would
    // delete.
    QVERIFY(!d.doc->ReemplazarTexto(QStringLiteral("@x@"), QString()));
    // The searched text need not be a placeholder: both "-12" are deleted, and the blanks around
    // each one stay.
    QVERIFY(d.doc->ReemplazarTexto(QStringLiteral("-12"), QString()));
    QCOMPARE(d.plano(), QStringLiteral("a  b  c"));
}

// ReemplazarEnTexto treats a blank value as nothing to do and returns false, where reemplazar
// returns true for it.
void TestCombinar::reemplazarEnTextoConBlancoNoCambiaNada()
{
    Documento d;
    d.escribir(QStringLiteral("a @x@ b"));
    QVERIFY(!d.doc->ReemplazarEnTexto(d.texto(), QStringLiteral("@x@"), QStringLiteral(" ")));
    QCOMPARE(d.plano(), QStringLiteral("a @x@ b"));
}

// ---- conditional rows ---------------------------------------------------------------------

void TestCombinar::filasCondicionales_data()
{
    // A table row has the marker and its label in the first cell and the amount that decides in
    // the second. The rows expected to remain are given with their cells joined by "|".
    QTest::addColumn<QList<QStringList>>("filas");
    QTest::addColumn<QStringList>("quedan");

    const QString m11 = QStringLiteral("#sinegativoPYG11#");
    // The companions, marked with the same code plus "a" or "b", hold no amount; they go because
    // the main row's 1.000,00 is positive.
    QTest::newRow("sinegativo PYG11 positive: the row and its companions go")
        << QList<QStringList> { { "arriba", "1", "" },
                                { m11 + "ventas", "1.000,00", "" },
                                { "#sinegativoPYG11a#uno", "x", "" },
                                { "#sinegativoPYG11b#dos", "y", "" },
                                { "abajo", "2", "" } }
        << QStringList { "arriba|1|", "abajo|2|" };
    // Zero does not remove a "sinegativo" row, only an amount above it does. The amount's leading
    // blank neither prevents it from being read nor gets lost.
    QTest::newRow("sinegativo PYG11 zero: all stay, markers gone")
        << QList<QStringList> { { m11 + "ventas", " 0,00", "" },
                                { "#sinegativoPYG11a#uno", "x", "" },
                                { "#sinegativoPYG11b#dos", "y", "" } }
        << QStringList { "ventas| 0,00|", "uno|x|", "dos|y|" };
    QTest::newRow("sinegativo PYG14: companions in capitals found as lower case")
        << QList<QStringList> { { "#sinegativoPYG14#a", "5,00", "" },
                                { "#sinegativoPYG14a#b", "x", "" },
                                { "#sinegativoPYG14b#c", "y", "" },
                                { "queda", "3", "" } }
        << QStringList { "queda|3|" };
    // The sign may be set apart from the digits: "- 12,00" is read as negative.
    QTest::newRow("sipositivo PYG15 negative: the row goes")
        << QList<QStringList> { { "#sipositivoPYG15#r", "- 12,00", "" }, { "queda", "1", "" } }
        << QStringList { "queda|1|" };
    // Zero keeps a "sipositivo" row too, so a zero amount removes neither kind.
    QTest::newRow("sipositivo PYG15 zero: the row stays")
        << QList<QStringList> { { "#sipositivoPYG15#r", " 0,00", "" }, { "queda", "1", "" } }
        << QStringList { "r| 0,00|", "queda|1|" };
    // One hundredth below zero is enough to remove the row. This code has a third companion, "c",
    // beyond the "a" and "b" of the other cases.
    QTest::newRow("sipositivo PYG18.1 negative: three companions go too")
        << QList<QStringList> { { "#sipositivoPYG18.1#r", "-0,01", "" },
                                { "#sipositivoPYG18.1a#", "a", "" },
                                { "#sipositivoPYG18.1b#", "b", "" },
                                { "#sipositivoPYG18.1c#", "c", "" },
                                { "queda", "1", "" } }
        << QStringList { "queda|1|" };
    // The amount meets the condition, so the rows stay and lose just their markers.
    QTest::newRow("sinegativo PYG16 negative: the row and its companions stay")
        << QList<QStringList> { { "#sinegativoPYG16#r", "- 1,00", "" },
                                { "#sinegativoPYG16a#a", "a", "" },
                                { "#sinegativoPYG16b#b", "b", "" } }
        << QStringList { "r|- 1,00|", "a|a|", "b|b|" };
    // The first row's -1,00 would remove it if it were judged. It stays, without its marker, and
    // the second stays because 4,00 is positive.
    QTest::newRow("a marker in two rows: only the second one is judged")
        << QList<QStringList> { { "#sipositivopyg2#uno", "-1,00", "" },
                                { "#sipositivopyg2#dos", "4,00", "" } }
        << QStringList { "uno|-1,00|", "dos|4,00|" };
}

void TestCombinar::filasCondicionales()
{
    QFETCH(QList<QStringList>, filas);
    QFETCH(QStringList, quedan);
    Documento d;
    d.escribir(QStringLiteral("Cuenta"));
    tabla(d.texto(), filas);
    // @X@ appears nowhere in the text. It is there because the merge skips everything, conditional
    // rows included, when the table of variables is empty.
    d.variable(0, QStringLiteral("@X@"), QStringLiteral("M"), 1);
    d.doc->Combinar_Click(false);
    QCOMPARE(d.mensajes.texts(), QStringList());
    QCOMPARE(filasDe(d.texto()), quedan);
    // No marker may survive anywhere in the document, whether its row stayed or went.
    QVERIFY(!d.plano().contains(u'#'));
}

void TestCombinar::pitidoAlBorrarLaCompaneraPyg14_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("pitidos");
    // Two companion rows go with the main one, but only one beep is expected.
    QTest::newRow("rows go: the lower-case companion beeps") << QStringLiteral("5,00") << 1;
    QTest::newRow("rows stay: no beep") << QStringLiteral("-5,00") << 0;
}

void TestCombinar::pitidoAlBorrarLaCompaneraPyg14()
{
    QFETCH(QString, valor);
    QFETCH(int, pitidos);
    Documento d;
    d.escribir(QStringLiteral("Cuenta"));
    tabla(d.texto(),
          { { "#sinegativoPYG14#a", valor, "" },
            { "#sinegativoPYG14a#b", "", "" },
            { "#sinegativoPYG14b#c", "", "" } });
    d.variable(0, QStringLiteral("@X@"), QStringLiteral("M"), 1);
    d.doc->Combinar_Click(false);
    QCOMPARE(d.ventana.pitidos, pitidos);
}

void TestCombinar::celdaIlegibleTerminaLaCombinacion_data()
{
    QTest::addColumn<bool>("enTabla");
    QTest::addColumn<QString>("celda");
    // Outside a table there is no second cell to read, which must end the merge just as an
    // unreadable cell does.
    QTest::newRow("marker outside any table") << false << QString();
    QTest::newRow("empty second cell") << true << QString();
    QTest::newRow("text in the second cell") << true << QStringLiteral("----");
}

// The merge stops at the first marker whose second cell is no amount.
void TestCombinar::celdaIlegibleTerminaLaCombinacion()
{
    QFETCH(bool, enTabla);
    QFETCH(QString, celda);
    Documento d;
    d.escribir(QStringLiteral("texto "));
    if (enTabla) {
        tabla(d.texto(), { { "#sipositivopyg2#fila", celda, "" } });
        // The caret goes to the end first, so the second marker lands after the table and not
        // inside the row under test.
        d.texto().setSelectionStart(d.texto().longitud());
        d.texto().insertarTextoPlano(QStringLiteral("\n#sinegativopyg2#"));
    } else {
        d.texto().setSelectionStart(d.texto().longitud());
        d.texto().insertarTextoPlano(QStringLiteral("#sipositivopyg2# y #sinegativopyg2#"));
    }
    d.variable(0, QStringLiteral("@X@"), QStringLiteral("M"), 1);
    // Switched off beforehand, so that finding it on afterwards proves that the merge showed the
    // panel.
    d.ventana.panel = false;
    d.doc->Combinar_Click(false);
    QCOMPARE(d.mensajes.count(), 1);
    QVERIFY2(d.mensajes.last().text.startsWith(QStringLiteral("Error en Combinar_click : ")),
             qPrintable(d.mensajes.last().text));
    QCOMPARE(d.mensajes.last().icon, common::MessageIcon::Critical);
    // A merge ended by an error still counts as done, and drawing is resumed without a call to
    // Combinar_Finalizado, so the editor is not left frozen.
    QVERIFY(d.doc->Combinado);
    QVERIFY(d.ventana.panel);
    QVERIFY(!d.texto().redibujoSuspendido());
    // The first marker went; the second is still there.
    QVERIFY(!d.plano().contains(QStringLiteral("#sipositivopyg2#")));
    QVERIFY(d.plano().contains(QStringLiteral("#sinegativopyg2#")));
}

// ---- page breaks, the whole merge ---------------------------------------------------------

void TestCombinar::saltosDePagina()
{
    {
        Documento d;
        // Two markers side by side must give two breaks: "a" on page 1, an empty page 2 and "b" on
        // page 3.
        d.escribir(QStringLiteral("a@saltodepagina@@saltodepagina@b"));
        d.variable(0, QStringLiteral("@X@"), QStringLiteral("M"), 1);
        d.doc->Combinar_Click(true);
        QCOMPARE(d.texto().paginas(), 3);
        QCOMPARE(d.texto().posicionDe(0).pagina, 1);
        QCOMPARE(d.texto().posicionDe(d.plano().indexOf(u'b')).pagina, 3);
        QVERIFY(!d.plano().contains(QStringLiteral("@saltodepagina@")));
    }
    {
        Documento d;
        d.escribir(QStringLiteral("a@saltodepagina@@saltodepagina@b"));
        d.variable(0, QStringLiteral("@X@"), QStringLiteral("M"), 1);
        // With false the merge leaves the page-break markers as text; SaltosdePagina can turn them
        // into breaks later.
        d.doc->Combinar_Click(false);
        QCOMPARE(d.plano(), QStringLiteral("a@saltodepagina@@saltodepagina@b"));
        QCOMPARE(d.texto().paginas(), 1);
        d.doc->SaltosdePagina();
        QCOMPARE(d.texto().paginas(), 3);
    }
}

// The steps on the window: panel, progress text and value, a beep for a
// variable named as the page-break marker, "@periodo@", the display texts.
void TestCombinar::combinacionCompleta()
{
    Documento d;
    d.escribir(QStringLiteral("Periodo @periodo@: ventas @VENTAS@, margen @MARGEN@ %, @saltodepagina@ fin"));
    d.variable(0, QStringLiteral("@VENTAS@"), QStringLiteral("M"), 1234567.891);
    d.variable(0, QStringLiteral("@MARGEN@"), QStringLiteral("%"), -3.5);
    // A variable with the marker's own name replaces it by "[salto]", so no page-break marker is
    // left in the text although the merge is asked for breaks.
    d.variable(0, QStringLiteral("@saltodepagina@"), QStringLiteral("T"), 0, QStringLiteral("[salto]"));
    // "@periodo@" is filled from this field and not from a table row, so it is not among the three
    // steps of the progress bar.
    d.doc->TituloPeriodo = QStringLiteral("2025");
    d.doc->Combinar_Click(true);
    QCOMPARE(d.mensajes.texts(), QStringList());
    QCOMPARE(d.plano(),
             QStringLiteral("Periodo 2025: ventas 1.234.567,89, margen \u22123,50 %, [salto] fin"));
    QCOMPARE(textosRojos(d.texto()), QStringList { "\u22123,50" });
    QVERIFY(d.doc->Combinado);
    QVERIFY(d.ventana.panel);
    QCOMPARE(d.ventana.maximo, 3);
    QCOMPARE(d.ventana.valor, 3);
    // The progress line counts the variables and names none of them.
    QCOMPARE(d.ventana.textos,
             (QStringList { "Analizando índices: 1 de 3", "Analizando índices: 2 de 3",
                            "Analizando índices: 3 de 3" }));
    QCOMPARE(d.ventana.pitidos, 1);
    // After a merge without errors drawing is still suspended. Combinar_Finalizado has to follow:
    // it resumes drawing, hides the panel and puts the caret at the start.
    QVERIFY(d.texto().redibujoSuspendido());

    d.doc->Combinar_Finalizado(false);
    QVERIFY(!d.texto().redibujoSuspendido());
    QVERIFY(!d.ventana.panel);
    QCOMPARE(d.ventana.llamadas.last(), QStringLiteral("cinta"));
    QCOMPARE(d.texto().selectionStart(), 0);
}

// A text variable holding its own placeholder is merged once; one stored
// with blanks around its name is found by the name trimmed.
void TestCombinar::variablesDeTexto()
{
    Documento d;
    d.escribir(QStringLiteral("[@A@] x@B@y"));
    d.variable(0, QStringLiteral("@A@"), QStringLiteral("T"), 0, QStringLiteral("ver @A@"));
    d.variable(0, QStringLiteral(" @B@ "), QStringLiteral("T"), 0, QStringLiteral("5"));
    d.doc->Combinar_Click(false);
    QCOMPARE(d.plano(), QStringLiteral("[ver @A@] x5y"));
    QCOMPARE(d.mensajes.count(), 0);
}

// Without variable rows nothing is merged: "@periodo@" stays although a title is set, and so does
// the conditional marker, which stands outside a table and would otherwise end in an error. The
// panel is still shown.
void TestCombinar::tablaVaciaNoCambiaNada()
{
    Documento d;
    d.escribir(QStringLiteral("@periodo@ #sipositivopyg2#"));
    d.doc->TituloPeriodo = QStringLiteral("2025");
    d.doc->Combinar_Click(true);
    QCOMPARE(d.plano(), QStringLiteral("@periodo@ #sipositivopyg2#"));
    QVERIFY(d.ventana.panel);
    QCOMPARE(d.mensajes.count(), 0);
}

void TestCombinar::formatoDesconocido_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<QStringList>("rojos");
    // An unknown format ends as reemplazar does with a blank value when the amount is zero, and as
    // it does with an empty value for other amounts.
    QTest::newRow("zero: the placeholder stays, red")
        << 0.0 << QStringLiteral("a @Q@ b") << QStringList { "@Q@" };
    QTest::newRow("other value: deleted") << 5.0 << QStringLiteral("a  b") << QStringList();
}

void TestCombinar::formatoDesconocido()
{
    QFETCH(double, valor);
    QFETCH(QString, despues);
    QFETCH(QStringList, rojos);
    Documento d;
    d.escribir(QStringLiteral("a @Q@ b"));
    d.variable(0, QStringLiteral("@Q@"), QStringLiteral("Z"), valor);
    d.doc->Combinar_Click(false);
    QCOMPARE(d.plano(), despues);
    QCOMPARE(textosRojos(d.texto()), rojos);
}

// The merge gives what one reemplazar per variable in table order gives:
// values that hold later placeholders, line and page breaks, non-breaking
// blanks, capitals with accents, "#abs#" and red negatives.
void TestCombinar::igualQueUnaBusquedaPorVariable()
{
    // "@A@" and "@Á@" are different names, since accents count, while "@ñ@" and "@n@" must be
    // found as "@Ñ@" and "@N@", since case does not.
    const QString plantilla = QStringLiteral("Periodo @periodo@.\n@A@ y @Á@; #abs#@N@ @n@ #ABS#@N@\n@LINEAS@ "
                                             "fin @Ñ@ @B@ @ñ@\n@VACIO@|@BLANCO@|@C@");
    // The order matters. "@A@" brings in "@B@" and "@Ñ@", which are filled when their own rows
    // come, whereas the "@periodo@" brought in by "@C@" comes too late and stays as text.
    const QList<std::tuple<QString, QString, double, QString>> filas {
        { "@A@", "T", 0, "ver @B@ y @Ñ@" }, { "@Á@", "T", 0, "acento \u00A0duro" },
        { "@B@", "M", 1234.5, "" },         { "@BLANCO@", "T", 0, " " },
        { "@C@", "T", 0, "@periodo@" },     { "@LINEAS@", "T", 0, "uno\r\ndos\rtres\u2029cuatro\fcinco" },
        { "@N@", "M", -77.25, "" },         { "@Ñ@", "D", -0.5, "" },
        { "@VACIO@", "T", 0, "" },
    };
    Documento combinado;
    Documento referencia;
    for (Documento *d : { &combinado, &referencia }) {
        d->escribir(plantilla);
        // The title itself holds a placeholder, which the row for "@A@" fills later on.
        d->doc->TituloPeriodo = QStringLiteral("Año @A@");
        for (const auto &[nombre, formato, valor, texto] : filas)
            d->variable(0, nombre, formato, valor, texto);
    }
    combinado.doc->Combinar_Click(false);

    report::DocumentoInforme &r = *referencia.doc;
    // The period goes first, before the table rows; done last, it would also replace the
    // "@periodo@" that "@C@" writes.
    r.reemplazar(r.Texto(), QStringLiteral("@periodo@"), r.TituloPeriodo);
    for (const common::ReportVariableRow &fila : referencia.variables.open(0)->rows()) {
        QString formato = fila.formato;
        // Rows with format "T" give their stored text as it is; the others give their number as
        // DevolverFormato writes it.
        r.reemplazar(r.Texto(), fila.nombre,
                     formato == QLatin1String("T") ? fila.valortexto
                                                   : common::CorvaneModule::DevolverFormato(
                                                       QVariant::fromValue(fila.valor), formato,
                                                       common::ProgramId::Halvex, &referencia.mensajes));
    }
    QCOMPARE(combinado.plano(), referencia.plano());
    QCOMPARE(textosRojos(combinado.texto()), textosRojos(referencia.texto()));
    // A fixed piece of the result, so that the test cannot pass with both documents wrong in the
    // same way: "@A@" with its two inner placeholders filled.
    QVERIFY2(combinado.plano().contains(QStringLiteral("ver 1.234,50 y \u22120,5")),
             qPrintable(combinado.plano()));
    QCOMPARE(combinado.mensajes.count(), 0);
}

// The tests lay out text and count pages, and Qt's fonts need a QGuiApplication for that; a core
// application would not do.
VENNICK_TEST_MAIN_OF(QGuiApplication, TestCombinar)

#include "tst_combinar.moc"
