// The strict reading of an exchange file: the first delimited item, keys
// without regard to case, values trimmed; the refusal of the first missing
// key, the first unreadable value, an empty NIF, an unreadable or oversized
// file; and random or cut input that never crashes the reader and never
// passes half a file.
#include "common/tests/support/testenvironment.h"
#include "workspace/intercambiocontable.h"
#include "workspace/tests/intercambiofixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>

using intercambiotest::textoIntercambio;
using workspace::LecturaIntercambio;

namespace {

// A missing key: read up to `linea`, or there without its closing "#".
QString faltaClave(const QString &clave, const QString &ruta, int linea = 1, bool sinCierre = false)
{
    return QStringLiteral("La variable '%1' no se encuentra en el fichero temporal de intercambio de "
                          "contabilidad '%2' (%3)")
        .arg(clave, ruta,
             (sinCierre ? QStringLiteral("línea %1, sin el '#' que la cierra")
                        : QStringLiteral("leído hasta la línea %1"))
                 .arg(linea));
}

// The refusal of a value: quoted up to 60 characters, with its line.
QString noValido(const QString &valor, const QString &clave, int linea = 1)
{
    // A value of exactly 60 characters is quoted whole; from 61 on, the first 60 are kept and an
    // ellipsis is added, so 151 letters come out as 60 and "…".
    const QString citado = valor.size() > 60 ? valor.left(60) + QStringLiteral("…") : valor;
    return QStringLiteral(
               "El valor '%1' de la variable '%2' (línea %3) del fichero temporal de intercambio de "
               "contabilidad no es válido. No se ha importado ningún dato.")
        .arg(citado, clave, QString::number(linea));
}

// Needed for the messages alone: leerTextoIntercambio is handed the text itself, and no test here
// creates this file.
const QString kRuta = QStringLiteral("/tmp/intercambio.txt");

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. primerElemento,
// leeUnFicheroCompleto and rechaza work on text in memory; ficheros writes a real file and goes
// through LeerficheroDatos, which adds opening, size and encoding; nuncaPasaMedioFichero and
// bytesAlAzar do both.
class TestIntercambioLectura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void primerElemento_data();
    void primerElemento();
    void leeUnFicheroCompleto();
    void rechaza_data();
    void rechaza();
    void ficheros_data();
    void ficheros();
    void nuncaPasaMedioFichero();
    void bytesAlAzar();
};

void TestIntercambioLectura::primerElemento_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("elemento");
    // Inside quotes the comma belongs to the item; the closing quote ends it, so ",resto" is
    // dropped.
    QTest::newRow("entre comillas, con comas") << "\"#a=1, 2#\",resto"
                                               << "#a=1, 2#";
    // Without quotes the first comma ends the item even between two "#", which leaves the entry
    // without its closing mark.
    QTest::newRow("sin comillas, hasta la coma") << "#a=1, 2#"
                                                 << "#a=1";
    QTest::newRow("sin comillas, hasta el fin de línea") << "#a=1#\r\n#b=2#"
                                                         << "#a=1#";
    // An opening quote that is never closed is still removed, and the item then runs to the end of
    // the text.
    QTest::newRow("comillas sin cerrar") << "\"#a=1#"
                                         << "#a=1#";
    QTest::newRow("blancos delante") << "  \"x,y\""
                                     << "x,y";
    QTest::newRow("vacío") << ""
                           << "";
}

void TestIntercambioLectura::primerElemento()
{
    QFETCH(QString, texto);
    QFETCH(QString, elemento);
    QCOMPARE(workspace::primerElementoDelimitado(texto), elemento);
}

void TestIntercambioLectura::leeUnFicheroCompleto()
{
    // Keys in another case, values with blanks around them.
    const QString texto
        = textoIntercambio({ { QStringLiteral("productosencurso"), QStringLiteral(" 1.234,5 ") },
                             { QStringLiteral("d1"), QStringLiteral("-7,12345") } });
    const LecturaIntercambio l = workspace::leerTextoIntercambio(texto, kRuta);
    // The refusal's text is printed on failure, and the test stops here, so the lines below can
    // dereference datos.
    QVERIFY2(l.datos, qPrintable(l.rechazo.texto));
    QCOMPARE(l.datos->nombrePrograma, QStringLiteral("Conta"));
    QCOMPARE(l.datos->nif, QStringLiteral("B123"));
    QCOMPARE(l.datos->empresa, QStringLiteral("Acme, S.L."));
    // The blanks are trimmed, the point is read as a thousands separator and the comma as the
    // decimal mark: " 1.234,5 " gives 1234.5.
    QCOMPARE(l.datos->productosEnCurso, 1234.5);
    QCOMPARE(l.datos->fechaInicio, QDate(2009, 1, 1));
    QCOMPARE(l.datos->fechaFinal, QDate(2009, 6, 30));
    QCOMPARE(l.datos->trimestre, 6);
    QCOMPARE(l.datos->ano, 2009);
    QCOMPARE(l.datos->pyg.size(), workspace::columnasIntercambioPyG().size());
    QCOMPARE(l.datos->balance.size(), workspace::columnasIntercambioBalance().size());
    // Amounts to four decimals, half to even.
    QCOMPARE(l.datos->pyg.first().first, QStringLiteral("d1"));
    // The raw value counts ten-thousandths. -7,12345 lies halfway between -7.1234 and -7.1235, and
    // the tie goes to the even last digit, hence -71234.
    QCOMPARE(l.datos->pyg.first().second, common::Currency::fromRaw(-71234));
    QCOMPARE(l.datos->balance.last().first, QStringLiteral("tgpasivo"));
    // Position of the last balance column when both column lists are numbered from 0 in one run,
    // the profit and loss columns first.
    const int ultimo
        = int(workspace::columnasIntercambioPyG().size() + workspace::columnasIntercambioBalance().size())
        - 1;
    // The expected amount is 10.5 plus the column's position in that run, so a shifted or swapped
    // column would show up here.
    QCOMPARE(l.datos->balance.last().second.toDouble(), 10.5 + ultimo);
}

void TestIntercambioLectura::rechaza_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("icono");
    // The icon of every row except the two with an empty NIF, which expect Exclamation.
    const int error = int(common::MessageIcon::Critical);

    QTest::newRow("vacío") << QString() << faltaClave(QStringLiteral("Nombreprograma"), kRuta) << error;
    // tgpasivo is the last entry, so chopping one character takes away just its closing "#". The
    // key is there, yet it counts as not found, and the message says why.
    QString sinCierre = textoIntercambio();
    sinCierre.chop(1);
    QTest::newRow("última sin '#'") << sinCierre << faltaClave(QStringLiteral("tgpasivo"), kRuta, 1, true)
                                    << error;
    // On several lines: the line the entry starts on, or the last one read.
    QTest::newRow("sin '#' en la línea 2")
        << QString(sinCierre).replace(QStringLiteral("#tgpasivo="), QStringLiteral("\n#tgpasivo=\n"))
        << faltaClave(QStringLiteral("tgpasivo"), kRuta, 2, true) << error;
    QTest::newRow("falta una clave, tres líneas")
        << (QStringLiteral("\n") + textoIntercambio({ { QStringLiteral("h3"), QString() } }) + u'\n')
        << faltaClave(QStringLiteral("h3"), kRuta, 3) << error;
    QTest::newRow("falta una clave") << textoIntercambio({ { QStringLiteral("materiasprimas"), QString() } })
                                     << faltaClave(QStringLiteral("materiasprimas"), kRuta) << error;
    // The first missing key in the order of the keys, whatever the file's order.
    QTest::newRow("faltan dos") << textoIntercambio(
        { { QStringLiteral("h3"), QString() }, { QStringLiteral("empresa"), QString() } })
                                << faltaClave(QStringLiteral("empresa"), kRuta) << error;
    QTest::newRow("trimestre no entero")
        << textoIntercambio({ { QStringLiteral("trimestre"), QStringLiteral("x") } })
        << noValido(QStringLiteral("x"), QStringLiteral("trimestre")) << error;
    // Of a key given twice, the first entry counts.
    QTest::newRow("clave repetida") << textoIntercambio(
        { { QStringLiteral("trimestre"), QStringLiteral("x#TRIMESTRE=5") } })
                                    << noValido(QStringLiteral("x"), QStringLiteral("trimestre")) << error;
    // "1,5" would do as an amount, but this key takes whole numbers only; it must be refused, not
    // rounded or cut to 1.
    QTest::newRow("trimestre con decimales")
        << textoIntercambio({ { QStringLiteral("trimestre"), QStringLiteral("1,5") } })
        << noValido(QStringLiteral("1,5"), QStringLiteral("trimestre")) << error;
    // Zero is a readable integer, so this row tests the range and not the parsing.
    QTest::newRow("año fuera de rango")
        << textoIntercambio({ { QStringLiteral("año"), QStringLiteral("0") } })
        << noValido(QStringLiteral("0"), QStringLiteral("año")) << error;
    QTest::newRow("fecha en otro formato")
        << textoIntercambio({ { QStringLiteral("fechafinal"), QStringLiteral("2009-06-30") } })
        << noValido(QStringLiteral("2009-06-30"), QStringLiteral("fechafinal")) << error;
    // The form is right but February has no day 31. The message names the key as "fechainicio",
    // whatever the case used in the override.
    QTest::newRow("fecha imposible") << textoIntercambio(
        { { QStringLiteral("FechaInicio"), QStringLiteral("31/02/2009") } })
                                     << noValido(QStringLiteral("31/02/2009"), QStringLiteral("fechainicio"))
                                     << error;
    QTest::newRow("importe no numérico")
        << textoIntercambio({ { QStringLiteral("d7"), QStringLiteral("doce") } })
        << noValido(QStringLiteral("doce"), QStringLiteral("d7")) << error;
    // An empty string, unlike the null one used for a missing key, keeps the entry with nothing
    // after the "=". The key is then found and its value refused.
    QTest::newRow("importe vacío") << textoIntercambio({ { QStringLiteral("pf"), QStringLiteral("") } })
                                   << noValido(QString(), QStringLiteral("pf")) << error;
    // Beyond the range of a four-decimal amount, and beyond a double.
    QTest::newRow("importe enorme") << textoIntercambio(
        { { QStringLiteral("aa"), QStringLiteral("1E+300") } })
                                    << noValido(QStringLiteral("1E+300"), QStringLiteral("aa")) << error;
    QTest::newRow("número desbordado")
        << textoIntercambio({ { QStringLiteral("materiasprimas"), QStringLiteral("1E+999") } })
        << noValido(QStringLiteral("1E+999"), QStringLiteral("materiasprimas")) << error;
    // The reader refuses a name of this length; noValido cuts the 151 letters to 60 in the
    // expected message.
    const QString largo(151, u'x');
    QTest::newRow("nombre demasiado largo") << textoIntercambio({ { QStringLiteral("empresa"), largo } })
                                            << noValido(largo, QStringLiteral("empresa")) << error;
    // A single-line name with a break is refused for that, without quoting it.
    const auto conSaltos = [](const QString &clave) {
        // The line can be fixed at 1 because it is where the entry starts; the breaks in these
        // rows come later, inside the value.
        return QStringLiteral(
                   "La variable '%1' (línea 1) del fichero temporal de intercambio de contabilidad no "
                   "es válida: El nombre no puede contener saltos de línea ni caracteres de control. "
                   "No se ha importado ningún dato.")
            .arg(clave);
    };
    QTest::newRow("salto de línea en el nombre")
        << textoIntercambio({ { QStringLiteral("empresa"), QStringLiteral("linea1\nlinea2\fpagina") } })
        << conSaltos(QStringLiteral("empresa")) << error;
    // U+2029 breaks a paragraph without being "\n" or an ASCII control character, so a check for
    // those alone would let it through.
    QTest::newRow("separador de párrafo en el NIF") << textoIntercambio(
        { { QStringLiteral("NIF"), QString(QStringLiteral("B1") + QChar(0x2029) + u'2') } })
                                                    << conSaltos(QStringLiteral("nif")) << error;
    QTest::newRow("valor en la tercera línea")
        << QStringLiteral("#otra=1#\r\n#y=2\n")
            + textoIntercambio({ { QStringLiteral("d7"), QStringLiteral("doce") } })
        << noValido(QStringLiteral("doce"), QStringLiteral("d7"), 3) << error;
    QString muchasClaves;
    for (int i = 0; i < 2000; ++i)
        muchasClaves += QStringLiteral("#k%1=%1\n").arg(i);
    QTest::newRow("tras muchas claves ajenas")
        << muchasClaves + textoIntercambio({ { QStringLiteral("h2"), QStringLiteral("x") } })
        << noValido(QStringLiteral("x"), QStringLiteral("h2"), 2001) << error;
    // A NIF of blanks is empty once trimmed. It gets a message and an icon of its own instead of
    // the one for invalid values.
    QTest::newRow("NIF vacío")
        << textoIntercambio({ { QStringLiteral("NIF"), QStringLiteral("  ") } })
        << QStringLiteral("El fichero de intercambio no indica el NIF de la empresa (línea 1). No se ha "
                          "importado ningún dato.")
        << int(common::MessageIcon::Exclamation);
    QTest::newRow("NIF vacío en la línea 2")
        << textoIntercambio({ { QStringLiteral("Nombreprograma"), QStringLiteral("Conta\n") },
                              { QStringLiteral("NIF"), QStringLiteral(" ") } })
        << QStringLiteral("El fichero de intercambio no indica el NIF de la empresa (línea 2). No se ha "
                          "importado ningún dato.")
        << int(common::MessageIcon::Exclamation);
}

void TestIntercambioLectura::rechaza()
{
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    QFETCH(int, icono);
    const LecturaIntercambio l = workspace::leerTextoIntercambio(texto, kRuta);
    QVERIFY(!l.datos);
    // The whole message is compared, so a change of wording in the reader has to be repeated in
    // faltaClave, noValido and the literals of rechaza_data.
    QCOMPARE(l.rechazo.texto, mensaje);
    QCOMPARE(int(l.rechazo.icono), icono);
}

void TestIntercambioLectura::ficheros_data()
{
    // Bytes and not a QString, because the encoding of the file is part of what these rows test.
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("mensaje"); // empty: read whole
    const QString texto = textoIntercambio();
    QTest::newRow("entre comillas") << ('"' + texto.toUtf8() + "\"\r\n") << QString();
    // The ñ of the key "año" becomes the single byte F1, the same in Latin-1 and Windows-1252.
    // That is not valid UTF-8 before an "o", so the reader has to fall back to the other encoding.
    QTest::newRow("en Windows-1252") << ('"' + texto.toLatin1() + '"') << QString();
    // The comma in "Acme, S.L." ends the unquoted item in the middle of the empresa entry, which
    // is left without its "#". The "@" holds the place of the file's path, known only in
    // ficheros().
    QTest::newRow("sin comillas: acaba en la coma")
        << texto.toUtf8() << faltaClave(QStringLiteral("empresa"), QStringLiteral("@"), 1, true);
    QTest::newRow("vacío") << QByteArray()
                           << faltaClave(QStringLiteral("Nombreprograma"), QStringLiteral("@"));
    // The quoted item in front is valid by itself, so the refusal can come only from the size of
    // the file.
    QByteArray grande(17 * 1024 * 1024, ' ');
    grande.prepend('"' + texto.toUtf8() + '"');
    QTest::newRow("17 MiB") << grande
                            << QStringLiteral("Error en LeerficheroDatos: El fichero es demasiado grande.");
    // The length is given because the bytes contain NULs, at which a plain C string would end. FF
    // FE is the UTF-16 little-endian mark.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe#\0a\0", 6)
                            << QStringLiteral(
                                   "Error en LeerficheroDatos: El fichero no es de texto (línea 1).");
    QTest::newRow("NUL en la línea 2")
        << ('"' + texto.toUtf8().replace("#h3=", QByteArray("\n#h3=\0", 6)) + '"')
        << QStringLiteral("Error en LeerficheroDatos: El fichero no es de texto (línea 2).");
    QTest::newRow("marca UTF-8 y la línea 3 en Windows-1252")
        << ("\xEF\xBB\xBF\"" + texto.toUtf8().replace("#h3=", "\n\n#h3=\xf1") + '"')
        << QStringLiteral("Error en LeerficheroDatos: El fichero no es de texto (línea 3).");
}

void TestIntercambioLectura::ficheros()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, mensaje);
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString ruta = carpeta.filePath(QStringLiteral("conta.txt"));
    QVERIFY(intercambiotest::escribir(ruta, contenido));
    const LecturaIntercambio l = workspace::LeerficheroDatos(ruta);
    if (mensaje.isEmpty()) {
        QVERIFY2(l.datos, qPrintable(l.rechazo.texto));
        // The name has a comma, so finding it whole shows that the quotes were honoured.
        QCOMPARE(l.datos->empresa, QStringLiteral("Acme, S.L."));
        return;
    }
    QVERIFY(!l.datos);
    // Puts the real path where the row has '@'; messages that do not quote the path are left as
    // they are.
    QCOMPARE(l.rechazo.texto, QString(mensaje).replace(QStringLiteral("'@'"), u'\'' + ruta + u'\''));
    QCOMPARE(l.rechazo.icono, common::MessageIcon::Critical);
}

void TestIntercambioLectura::nuncaPasaMedioFichero()
{
    // Cut at every position, the file is refused up to its last "#".
    const QString texto = textoIntercambio();
    // The longest cut, one character short of the whole, lacks only the final "#".
    for (qsizetype corte = 0; corte < texto.size(); ++corte) {
        const LecturaIntercambio l = workspace::leerTextoIntercambio(texto.left(corte), kRuta);
        QVERIFY2(!l.datos, qPrintable(QStringLiteral("cut at %1 read").arg(corte)));
        QVERIFY(!l.rechazo.texto.isEmpty());
    }
    // The uncut text must be read, or the refusals above would prove nothing about the cuts.
    QVERIFY(workspace::leerTextoIntercambio(texto, kRuta).datos);

    // Missing files and folders are refused with the reading's message.
    QTemporaryDir carpeta;
    // A path where there is no file, and the path of a folder, which cannot be read as a file.
    for (const QString &ruta : { carpeta.filePath(QStringLiteral("no.txt")), carpeta.path() }) {
        const LecturaIntercambio l = workspace::LeerficheroDatos(ruta);
        QVERIFY(!l.datos);
        // Only the start is compared; what follows is printed if the check fails.
        QVERIFY2(l.rechazo.texto.startsWith(QStringLiteral("Error en LeerficheroDatos: ")),
                 qPrintable(l.rechazo.texto));
    }
}

void TestIntercambioLectura::bytesAlAzar()
{
    // Random bytes and random damage of a valid file: a refusal or a full
    // reading, never a crash. Huge or odd numbers in every amount.
    std::mt19937 azar(20261215);
    // The standard does not allow char as the type of this distribution, so it draws int and the
    // callers convert.
    std::uniform_int_distribution<int> byte(0, 255);
    const QByteArray valido = textoIntercambio().toUtf8();
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("azar.txt"));
    for (int vuelta = 0; vuelta < 400; ++vuelta) {
        QByteArray bytes;
        // Even rounds write 0 to 2999 random bytes; odd rounds start from the valid file again and
        // overwrite up to eight positions, so damage does not pile up from round to round.
        if (vuelta % 2 == 0) {
            const int largo = int(azar() % 3000);
            for (int i = 0; i < largo; ++i)
                bytes.append(char(byte(azar)));
        } else {
            bytes = valido;
            for (int i = 0; i < 8; ++i)
                bytes[int(azar() % bytes.size())] = char(byte(azar));
        }
        QVERIFY(intercambiotest::escribir(ruta, bytes));
        const LecturaIntercambio l = workspace::LeerficheroDatos(ruta);
        // Exactly one of the two must hold: data with an empty text, or no data with a text. Data
        // together with a refusal gives true != true and fails, and so does neither.
        QVERIFY(l.datos.has_value() != !l.rechazo.texto.isEmpty());
        if (l.datos)
            QVERIFY(!l.datos->nif.isEmpty());
    }
    // The first number is 2^63 ten-thousandths, one more than a signed 64-bit integer holds. The
    // second fits a double but not an amount, the third fits neither, and the last is 5000 digits
    // long.
    for (const QString &numero : { QStringLiteral("922337203685477,5808"), QStringLiteral("-1E+308"),
                                   QStringLiteral("1E+999"), QString(5000, u'9') }) {
        const LecturaIntercambio l
            = workspace::leerTextoIntercambio(textoIntercambio({ { QStringLiteral("h13"), numero } }), kRuta);
        QVERIFY2(!l.datos, qPrintable(numero));
        QCOMPARE(l.rechazo.texto, noValido(numero, QStringLiteral("h13")));
    }
}

VENNICK_TEST_MAIN(TestIntercambioLectura)
#include "tst_intercambiolectura.moc"
