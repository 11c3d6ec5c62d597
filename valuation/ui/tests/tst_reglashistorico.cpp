// The history window's rules that need no database: the rows and their
// kinds, the keys' moves, the amount text, the cell pictures, the editor's
// opening and number, the checks on leaving a parameter field, the lists
// and the date rules of the period boxes and the new-model dialog.
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "valuation/ui/fechasmodelo.h"
#include "valuation/ui/historicomodelo.h"
#include "valuation/ui/parametrosvaloracion.h"

#include <QtTest>

#include <cmath>

using namespace valuation;

// The data tables carry Campo and Tecla as column types, and QTest::addColumn and QFETCH move such
// values through Qt's meta-type system.
Q_DECLARE_METATYPE(valuation::Campo)
Q_DECLARE_METATYPE(valuation::Tecla)

class TstReglasHistorico : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes which rows take input. The expected results of navegacion and pagina follow from this
    // list, so a change in the rows has to be carried into both tables.
    void filas()
    {
        // The loop starts at -1 and includes FilasHistorico itself, so an index before the first
        // row is asked as well and must be refused rather than read out of range.
        QList<int> editables;
        for (int f = -1; f <= FilasHistorico; ++f) {
            if (EsFilaEditable(f))
                editables << f;
        }
        QCOMPARE(editables, (QList<int> { 2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 16, 18, 19 }));
        // The order is compared too, not just the names. There are sixteen columns against
        // thirteen input rows, so neither list can stand in for the other.
        QCOMPARE(columnasImporteModelo(),
                 (QStringList { "activofijofuncionalneto", "activofijointangible", "aaactivointangible",
                                "activofijomaterial", "aaactivomaterial", "inversionescontrol",
                                "acexplotacion", "ext", "cli", "neto", "resultado", "prestamos",
                                "pcexplotacion", "acreedores", "dai", "intereses" }));
        // A calculated row carries an empty column name, so code that builds column lists from the
        // rows has to pass over it.
        QCOMPARE(filasHistorico().at(13).tipo, TipoFila::Calculada);
        QVERIFY(filasHistorico().at(13).columna.isEmpty());
    }

    // Thousands typed with a comma look like three decimals: those texts,
    // and only those, get their thousands reading for the question.
    void milesConComa_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("miles"); // NaN: no question
        // A plain double column cannot hold "no value", so NaN marks the texts that must give no
        // thousands reading.
        const double no = std::nan("");
        // With the Spanish comma as decimal mark this text reads as 101; read as thousands it is
        // 101000, and that second figure is what the function returns.
        QTest::newRow("101,000") << QStringLiteral("101,000") << 101000.0;
        QTest::newRow("negativo con euro") << QStringLiteral("-2,500 €") << -2500.0;
        // From here on the comma is not in doubt: two or four digits after it cannot be a
        // thousands group, and a point already in the text shows which mark separates the
        // thousands.
        QTest::newRow("dos decimales") << QStringLiteral("101,00") << no;
        QTest::newRow("cuatro decimales") << QStringLiteral("1,0001") << no;
        QTest::newRow("con punto de millares") << QStringLiteral("1.101,000") << no;
        QTest::newRow("entero") << QStringLiteral("101000") << no;
        QTest::newRow("letras") << QStringLiteral("1x1,000") << no;
    }
    void milesConComa()
    {
        QFETCH(QString, texto);
        QFETCH(double, miles);
        // The current locale is shared by the whole test program. It is put back before the checks
        // because a failing QVERIFY or QCOMPARE returns at once and would leave the Spanish one
        // set for the tests that follow.
        const common::NumberLocale antes = common::NumberLocale::current();
        common::NumberLocale::setCurrent(common::NumberLocale::spanish());
        // The namespace is needed: inside the class the bare name finds this test slot, which
        // takes no argument, and hides the function under test.
        const std::optional<double> r = valuation::milesConComa(texto);
        common::NumberLocale::setCurrent(antes);
        // NaN is unequal even to itself, so the marker has to be detected with isnan and not by
        // comparing.
        if (std::isnan(miles))
            QVERIFY(!r);
        else
            QCOMPARE(r, std::optional<double>(miles));
    }

    void navegacion_data()
    {
        QTest::addColumn<int>("fila");
        QTest::addColumn<int>("columna");
        QTest::addColumn<Tecla>("tecla");
        QTest::addColumn<int>("filaFinal");
        QTest::addColumn<int>("columnaFinal");
        // Down goes to the next input row, not to the next index: row 7 takes no input, so 6 leads
        // to 8. The rows below do the same over 13, 10 and 17.
        QTest::newRow("Down 6") << 6 << 1 << Tecla::Abajo << 8 << 1;
        QTest::newRow("Down 12") << 12 << 1 << Tecla::Abajo << 14 << 1;
        QTest::newRow("Down 9") << 9 << 1 << Tecla::Abajo << 11 << 1;
        QTest::newRow("Down 16") << 16 << 1 << Tecla::Abajo << 18 << 1;
        QTest::newRow("Down 19 stays") << 19 << 1 << Tecla::Abajo << 19 << 1;
        QTest::newRow("Up 18") << 18 << 1 << Tecla::Arriba << 16 << 1;
        QTest::newRow("Up 14") << 14 << 1 << Tecla::Arriba << 12 << 1;
        QTest::newRow("Up 8") << 8 << 1 << Tecla::Arriba << 6 << 1;
        // The first input row: Up stays on it, never on the title row.
        QTest::newRow("Up 2 stays") << 2 << 1 << Tecla::Arriba << 2 << 1;
        // Row 1 takes no input, yet the cursor can stand on it. Down leaves it for row 2, while Up
        // finds no input row above and stays.
        QTest::newRow("Down 1") << 1 << 1 << Tecla::Abajo << 2 << 1;
        QTest::newRow("Up 1") << 1 << 1 << Tecla::Arriba << 1 << 1;
        // Left and Right stop at the edge columns, 0 and 2; they neither wrap round nor change the
        // row.
        QTest::newRow("Left on 0") << 4 << 0 << Tecla::Izquierda << 4 << 0;
        QTest::newRow("Left") << 4 << 2 << Tecla::Izquierda << 4 << 1;
        QTest::newRow("Right") << 4 << 1 << Tecla::Derecha << 4 << 2;
        QTest::newRow("Right on last") << 4 << 2 << Tecla::Derecha << 4 << 2;
        // Ctrl+Home and Ctrl+End: the corners of the input cells, never the
        // title row nor the row the window opens on.
        QTest::newRow("Ctrl+Home") << 14 << 2 << Tecla::Primera << 2 << 0;
        QTest::newRow("Ctrl+Home on row 1") << 1 << 1 << Tecla::Primera << 2 << 0;
        QTest::newRow("Ctrl+End") << 1 << 0 << Tecla::Ultima << 19 << 2;
    }
    void navegacion()
    {
        QFETCH(int, fila);
        QFETCH(int, columna);
        QFETCH(Tecla, tecla);
        QFETCH(int, filaFinal);
        QFETCH(int, columnaFinal);
        // The last argument is the number of columns, so with 3 the last valid column is 2, the
        // one that Right and Ctrl+End stop at.
        QCOMPARE(mover({ fila, columna }, tecla, 3), (Celda { filaFinal, columnaFinal }));
    }

    // A short page lands on its farthest input row, never on a total or a
    // separator; a page of no input row goes on to the next one.
    void pagina_data()
    {
        QTest::addColumn<int>("fila");
        // The page length is signed: positive moves down, negative moves up.
        QTest::addColumn<int>("filas");
        QTest::addColumn<int>("filaFinal");
        // The page would end at 2 + 5 = 7, which takes no input, so it falls back to 6, the
        // farthest input row within reach.
        QTest::newRow("PgDown 5 from 2, its end a total") << 2 << 5 << 6;
        // The length counts table rows, not input rows: 6 + 3 = 9 is an input row and is taken,
        // although row 7 on the way is a total.
        QTest::newRow("PgDown 3 from 6, over a total") << 6 << 3 << 9;
        // Here 6 + 1 = 7 is the whole page and holds no input row. Falling back would leave the
        // cursor stuck on 6, so it goes on to 8.
        QTest::newRow("PgDown 1 from 6, onto a total") << 6 << 1 << 8;
        QTest::newRow("PgDown 1 from 12, onto a total") << 12 << 1 << 14;
        // 14 + 19 = 33 lies beyond the table; the move ends on 19, the last input row.
        QTest::newRow("PgDown past the end") << 14 << 19 << 19;
        QTest::newRow("PgDown on 19 stays") << 19 << 19 << 19;
        QTest::newRow("PgDown from row 1") << 1 << 4 << 5;
        // The same rule upwards: 18 - 3 = 15 takes no input, and the farthest input row inside the
        // page is 16.
        QTest::newRow("PgUp 3 from 18, its end a total") << 18 << -3 << 16;
        QTest::newRow("PgUp 1 from 18, onto a separator") << 18 << -1 << 16;
        QTest::newRow("PgUp 1 from 8, onto a total") << 8 << -1 << 6;
        QTest::newRow("PgUp past the top") << 12 << -19 << 2;
        QTest::newRow("PgUp on 2 stays") << 2 << -19 << 2;
        // No input row lies above row 1, so the cursor stays there instead of being sent down to
        // row 2.
        QTest::newRow("PgUp from row 1 stays") << 1 << -19 << 1;
    }
    void pagina()
    {
        QFETCH(int, fila);
        QFETCH(int, filas);
        QFETCH(int, filaFinal);
        // Both cells have column 2: paging changes the row and keeps the column.
        QCOMPARE(moverPagina({ fila, 2 }, filas), (Celda { filaFinal, 2 }));
    }

    // A click on a row without input goes back; characters there are
    // discarded, Enter passes.
    void filasSinEntrada()
    {
        // These are the rows between the input rows, plus row 1; they must match the gaps in the
        // list checked by filas.
        for (int f : { 1, 7, 10, 13, 15, 17 })
            QVERIFY(!aceptaMovimientoRaton(f));
        QVERIFY(aceptaMovimientoRaton(16));
        QVERIFY(descartaCaracter(1, '7'));
        QVERIFY(!descartaCaracter(1, 13));
        // The same digit is kept on row 2, so it is the row that decides whether a character is
        // dropped.
        QVERIFY(!descartaCaracter(2, '7'));
    }

    // Checks amounts in both directions. Zero is written as 0,00 while a missing amount gives an
    // empty text, and an empty text reads back as no amount, so the two cases stay distinct.
    void importes()
    {
        QCOMPARE(textoImporte(1234.03), QStringLiteral("1.234,03"));
        QCOMPARE(textoImporte(0.0), QStringLiteral("0,00"));
        QCOMPARE(textoImporte(-1234567.5), QStringLiteral("-1.234.567,50"));
        QCOMPARE(textoImporte(std::nullopt), QString());
        QCOMPARE(valorImporte(QStringLiteral("1.234,03")), std::optional<double>(1234.03));
        QCOMPARE(valorImporte(QString()), std::nullopt);
        // The arguments are the row, the amount and whether the cell is selected. A negative
        // amount adds "neg" to the name and selection adds "sel"; zero counts as not negative.
        QCOMPARE(imagenCelda(5, -1, false), QStringLiteral("parneg.gif"));
        QCOMPARE(imagenCelda(5, 0, false), QStringLiteral("par.gif"));
        QCOMPARE(imagenCelda(5, -1, true), QStringLiteral("parselneg.gif"));
        QCOMPARE(imagenCelda(2, 3, true), QStringLiteral("parsel.gif"));
        QCOMPARE(imagenCelda(0, 0, true), QStringLiteral("cabsel.gif"));
        QCOMPARE(imagenCelda(0, 0, false), QStringLiteral("cab.gif"));
        QCOMPARE(imagenCelda(10, 0, false), QStringLiteral("line.gif"));
        // Row 7 has no picture, whatever the other two arguments say: a negative amount in a
        // selected cell still gives an empty name.
        QCOMPARE(imagenCelda(7, -5, true), QString());
    }

    // The second argument of abrirEditor is the character that opens the editor. A space (32) or
    // no character (0) keeps the amount, while a digit or a minus sign replaces it as the first
    // character typed.
    void editor()
    {
        // The editor opens on the amount as the grid shows it.
        const AperturaEditor espacio = abrirEditor(1234.5, 32);
        // The cursor goes to the end of the text: 1.234,50 has eight characters.
        QCOMPARE(espacio.texto, QStringLiteral("1.234,50"));
        QCOMPARE(espacio.cursor, 8);
        const AperturaEditor gesto = abrirEditor(12.0, 0);
        // Opened without a character, the whole text is selected, the five characters of 12,00, so
        // that typing replaces it.
        QCOMPARE(gesto.seleccion, 5);
        QCOMPARE(abrirEditor(12.0, '-').texto, QStringLiteral("-"));
        const AperturaEditor siete = abrirEditor(12.0, '7');
        QCOMPARE(siete.texto, QStringLiteral("7"));
        QCOMPARE(siete.cursor, 1);
        // Read as it is shown: the text it opens on reads back to the amount.
        QCOMPARE(valorEditor(espacio.texto).value, 1234.5);
        // An empty text and a lone minus sign are different answers: the first is a valid empty
        // amount, the second is not a number.
        QVERIFY(valorEditor(QString()).isEmpty());
        QCOMPARE(valorEditor(QStringLiteral("-")).status, common::TypedNumber::NotNumeric);
    }

    void comprobaciones_data()
    {
        QTest::addColumn<Campo>("campo");
        QTest::addColumn<QVariant>("valor");
        // This is the value of the opposite premium, which matters to T3 and T4; the other fields
        // get an invalid variant or a figure that must not affect them.
        QTest::addColumn<QVariant>("otro");
        QTest::addColumn<QStringList>("avisos");
        QTest::addColumn<QList<int>>("iconos");
        QTest::addColumn<QVariant>("final");
        const QString negativo = QStringLiteral("No puede tomar valores negativos");
        const int aviso = int(common::MessageIcon::Exclamation);
        const int info = int(common::MessageIcon::Information);
        const QVariant nada;
        // A negative value is not just reported: the field gets a fixed replacement, 30 for T1, 3
        // for T2 and T4.
        QTest::newRow("T1 -1") << Campo::T1 << QVariant(-1.0) << nada << QStringList { negativo }
                               << QList<int> { aviso } << QVariant(30.0);
        QTest::newRow("T2 -4") << Campo::T2 << QVariant(-4.0) << nada << QStringList { negativo }
                               << QList<int> { aviso } << QVariant(3.0);
        QTest::newRow("T4 -2") << Campo::T4 << QVariant(-2.0) << nada << QStringList { negativo }
                               << QList<int> { aviso } << QVariant(3.0);
        // The premiums the wrong way round: both figures named, the value
        // typed kept, whichever box is left.
        const auto invertidas = [](const char *minima, const char *maxima) {
            // The minimum comes first in the text whichever field is left: T4 holds the minimum
            // and T3 the maximum.
            return QStringLiteral("La prima de riesgo mínima (%1 %) es mayor que la máxima (%2 %): escriba una "
                                  "mínima que no pase de la máxima.")
                .arg(QLatin1String(minima), QLatin1String(maxima));
        };
        QTest::newRow("T3 6 with T4 9") << Campo::T3 << QVariant(6.0) << QVariant(9.0)
                                        << QStringList { invertidas("9,00", "6,00") } << QList<int> { aviso }
                                        << QVariant(6.0);
        // The two checks run in sequence. -1 is reported and replaced by 10; that 10, not the
        // typed -1, is then compared with the minimum of 12, which gives the second message. The
        // 10 is kept.
        QTest::newRow("T3 -1 with T4 12") << Campo::T3 << QVariant(-1.0) << QVariant(12.0)
                                          << QStringList { negativo, invertidas("12,00", "10,00") }
                                          << QList<int> { aviso, aviso } << QVariant(10.0);
        QTest::newRow("T4 18,86 with T3 17,68")
            << Campo::T4 << QVariant(18.86) << QVariant(17.68) << QStringList { invertidas("18,86", "17,68") }
            << QList<int> { aviso } << QVariant(18.86);
        // Equal premiums are accepted; only a minimum above the maximum is reported.
        QTest::newRow("T4 9 with T3 9") << Campo::T4 << QVariant(9.0) << QVariant(9.0) << QStringList {}
                                        << QList<int> {} << QVariant(9.0);
        // With no minimum to compare against, the comparison is skipped instead of taking the
        // empty value as zero.
        QTest::newRow("T3 14 with T4 empty") << Campo::T3 << QVariant(14.0) << QVariant() << QStringList {}
                                             << QList<int> {} << QVariant(14.0);
        QTest::newRow("T5 24") << Campo::T5 << QVariant(24.0) << nada
                               << QStringList { QStringLiteral(
                                      "El valor mínimo del % de Ponderación debe ser 25%") }
                               << QList<int> { info } << QVariant(25.0);
        QTest::newRow("T5 25") << Campo::T5 << QVariant(25.0) << nada << QStringList {} << QList<int> {}
                               << QVariant(25.0);
        // The limit itself is valid: -99 passes and -100 is brought back to it. Zero is refused
        // separately, although it lies inside the range, and becomes 1.
        QTest::newRow("T6 -99") << Campo::T6 << QVariant(-99.0) << nada << QStringList {} << QList<int> {}
                                << QVariant(-99.0);
        QTest::newRow("T6 -100") << Campo::T6 << QVariant(-100.0) << nada
                                 << QStringList { QStringLiteral("No puede ser menor de -99%") }
                                 << QList<int> { aviso } << QVariant(-99.0);
        QTest::newRow("T6 0") << Campo::T6 << QVariant(0.0) << nada
                              << QStringList { QStringLiteral("No puede ser 0 %") } << QList<int> { aviso }
                              << QVariant(1.0);
        QTest::newRow("T7 -0,01") << Campo::T7 << QVariant(-0.01) << nada << QStringList { negativo }
                                  << QList<int> { aviso } << QVariant(3.75);
        // An empty year is filled in without a message, unlike the numeric fields below, which
        // stay empty.
        QTest::newRow("inicioActividad empty")
            << Campo::inicioActividad << QVariant(QString()) << nada << QStringList {} << QList<int> {}
            << QVariant(QStringLiteral("1905"));
        // An empty number is a null variant that still has the type double. It must come back null
        // and silent; the 9 given as the opposite premium also shows that an empty T3 or T4 is not
        // compared.
        for (Campo c : { Campo::T1, Campo::T2, Campo::T3, Campo::T4, Campo::T5, Campo::T6, Campo::T7 })
            QTest::newRow(qPrintable(campoParametro(c).control + QStringLiteral(" empty")))
                << c << QVariant(QMetaType::fromType<double>()) << QVariant(9.0) << QStringList {}
                << QList<int> {} << QVariant(QMetaType::fromType<double>());
    }
    void comprobaciones()
    {
        QFETCH(Campo, campo);
        QFETCH(QVariant, valor);
        QFETCH(QVariant, otro);
        QFETCH(QStringList, avisos);
        QFETCH(QList<int>, iconos);
        QFETCH(QVariant, final);
        const ComprobacionCampo r = comprobarCampo(campo, valor, otro);
        QStringList textos;
        QList<int> simbolos;
        for (const AvisoCampo &a : r.avisos) {
            textos << a.texto;
            simbolos << int(a.icono);
        }
        QCOMPARE(textos, avisos);
        QCOMPARE(simbolos, iconos);
        // Null is compared apart because a null variant and an empty string both turn into an
        // empty text. The rest is compared as text, so one column serves numbers and years.
        QCOMPARE(r.valor.isNull(), final.isNull());
        if (!final.isNull())
            QCOMPARE(r.valor.toString(), final.toString());
    }

    // Leaving a field shows the check's messages with their icons and keeps
    // the final value (T3 is compared with T4 as it stands).
    void salirDeCampo()
    {
        common::ScopedMessageRecorder mensajes;
        data::OConexionBasedatos sinConexion;
        ParametrosValoracion p(VentanaParametros::Finalidad, sinConexion, mensajes);
        p.setValor(Campo::T4, 9.0);
        p.setValor(Campo::T3, 6.0);
        // The spy is created after the values are set, so it counts only what salirDeCampo emits.
        // The value is kept at 6, hence no signal.
        QSignalSpy cambios(&p, &ParametrosValoracion::valorCambiado);
        p.salirDeCampo(Campo::T3);
        QCOMPARE(p.valor(Campo::T3).toDouble(), 6.0);
        QCOMPARE(cambios.size(), 0);
        QCOMPARE(mensajes.count(), 1);
        QCOMPARE(mensajes.last().icon, common::MessageIcon::Exclamation);
        // The other box left untouched says nothing more.
        p.salirDeCampo(Campo::T4);
        QCOMPARE(mensajes.count(), 1);
        // A minimum of 5 is below the maximum of 6, so leaving the changed field adds no message.
        p.setValor(Campo::T4, 5.0);
        p.salirDeCampo(Campo::T4);
        QCOMPARE(mensajes.count(), 1);
        p.setValor(Campo::T5, 20.0);
        p.salirDeCampo(Campo::T5);
        QCOMPARE(mensajes.last().icon, common::MessageIcon::Information);
        QCOMPARE(p.valor(Campo::T5).toDouble(), 25.0);
        // Before a row loads the year box shows 2009 and nothing is saved.
        QCOMPARE(p.valor(Campo::inicioActividad).toString(), QStringLiteral("2009"));
        QVERIFY(!p.DatosCargados());
        QVERIFY(p.GuardarDatos());
        // The two messages are the one for the premiums and the one for T5; GuardarDatos returned
        // true without adding another.
        QCOMPARE(mensajes.count(), 2);

        // In this kind of window leaving T1 neither corrects nor reports -1, while T5 is still
        // raised from 10 to 25. The count going from 2 to 3 shows that T1 stayed silent.
        ParametrosValoracion panel(VentanaParametros::Historico, sinConexion, mensajes);
        panel.setValor(Campo::T1, -1.0);
        panel.salirDeCampo(Campo::T1);
        QCOMPARE(panel.valor(Campo::T1).toDouble(), -1.0);
        panel.setValor(Campo::T5, 10.0);
        panel.salirDeCampo(Campo::T5);
        QCOMPARE(panel.valor(Campo::T5).toDouble(), 25.0);
        QCOMPARE(mensajes.count(), 3);
    }

    void listasYTags()
    {
        QCOMPARE(metodosPonderacion(),
                 (QStringList { QStringLiteral("Primer Año"), QStringLiteral("Último Año"),
                                QStringLiteral("Sin Ponderar") }));
        QCOMPARE(objetivosInforme().at(1), QStringLiteral("Compra de la Empresa"));
        QVERIFY(compradoraVisible(1));
        QVERIFY(!compradoraVisible(2));
        QCOMPARE(camposParametros(VentanaParametros::Finalidad).size(), 16);
        QCOMPARE(camposParametros(VentanaParametros::Historico).size(), 9);
        // A tag may be written with capitals; the column name comes back in lower case.
        QCOMPARE(columnaDeTag(QStringLiteral("Porcentajeponderacion")),
                 QStringLiteral("porcentajeponderacion"));
        QCOMPARE(columnaDeTag(QStringLiteral("inicioActividad")), QStringLiteral("inicioactividad"));
        // A text that is not a tag gives an empty name, not a cut or cleaned one, so callers have
        // to handle the empty result.
        QCOMPARE(columnaDeTag(QStringLiteral("idano; drop table x")), QString());
        QCOMPARE(campoParametro(Campo::c5_1).columna, QStringLiteral("activoextrafuncional"));
        QCOMPARE(campoParametro(Campo::inicioActividad).ayuda, 14);
    }

    void fechas()
    {
        // 29 February moves to the 28th when the new year is not a leap year, and stays when it
        // is, as in 2028.
        QCOMPARE(conAno(QDate(2024, 2, 29), 2023), QDate(2023, 2, 28));
        QCOMPARE(conAno(QDate(2024, 2, 29), 2028), QDate(2028, 2, 29));
        // Today is passed in as an argument, so the results do not depend on the day the test
        // runs.
        const QDate hoy(2031, 5, 4);
        // The end keeps its day and month and takes the start's year plus five: 2010 gives 31
        // December 2015. An invalid start is first replaced by today, so 2031 gives 2036.
        QCOMPARE(periodoDesdeInicio(QDate(2010, 1, 1), QDate(2012, 12, 31), hoy),
                 (PeriodoHistorico { QDate(2010, 1, 1), QDate(2015, 12, 31) }));
        QCOMPARE(periodoDesdeInicio(QDate(), QDate(2012, 12, 31), hoy),
                 (PeriodoHistorico { hoy, QDate(2036, 12, 31) }));
        // Going from the end, the start's year is 2019 - 5 = 2014; its 29 February becomes the
        // 28th because 2014 is not a leap year.
        QCOMPARE(periodoDesdeFinal(QDate(2016, 2, 29), QDate(2019, 6, 30), hoy),
                 (PeriodoHistorico { QDate(2014, 2, 28), QDate(2019, 6, 30) }));
        // The new-model dialog.
        const FechasNuevoModelo nuevo { fechaNuevoModelo(), fechaNuevoModelo() };
        QCOMPARE(formarFechas(nuevo, AnoNuevoModelo),
                 (FechasNuevoModelo { QDate(2003, 10, 13), QDate(2003, 10, 13) }));
        QCOMPARE(formarFechas({ QDate(2004, 6, 15), QDate(2004, 12, 31) }, 2010),
                 (FechasNuevoModelo { QDate(2010, 6, 15), QDate(2010, 12, 31) }));
        // An invalid start leaves the end untouched in 2004, while with an invalid end the start
        // has already been moved to 2010: the start is handled first.
        QCOMPARE(formarFechas({ QDate(), QDate(2004, 12, 31) }, 2010),
                 (FechasNuevoModelo { QDate(), QDate(2004, 12, 31) }));
        QCOMPARE(formarFechas({ QDate(2004, 2, 29), QDate() }, 2010),
                 (FechasNuevoModelo { QDate(2010, 2, 28), QDate() }));
    }
};

VENNICK_TEST_MAIN(TstReglasHistorico)
#include "tst_reglashistorico.moc"
