// The content files of rows: what the reader refuses (each with the file and
// the line named), what it reads, and the load on the engine under test:
// long texts, accents and "€" read back unchanged, and nothing left when a
// record fails.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/cargafilas.h"
#include "data/tests/support/programfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using data::TablaFilas;
using data::TipoColumnaFilas;

namespace {

const QString kCabecera
    = QStringLiteral("tabla cuerpoanalisis\n"
                     "columnas idcuerpoanalisis:entero idanalisis:entero epigrafe:entero apaisado:marca "
                     "analisis:fichero condiciones:texto\n\n");

QString registro(int id, int epigrafe, const QString &fichero,
                 const QString &condiciones = QStringLiteral("<p>x</p>"),
                 const QString &apaisado = QStringLiteral("false"))
{
    // The three texts go in with a single arg() call, which does not search the inserted text
    // again. A "%1" inside a value therefore stays as it is.
    return QStringLiteral("idcuerpoanalisis: %1\nidanalisis: 3\nepigrafe: %2\napaisado: %3\nanalisis: %4\n"
                          "condiciones: %5\n\n")
        .arg(id)
        .arg(epigrafe)
        .arg(apaisado, fichero, condiciones);
}

// Accents, "ñ", "€", quotes and a character outside the basic plane.
const QString kTextoEspecial = QStringLiteral(
    "<p align=\"justify\">Según la simulación, el año N+1 la cifra aumenta hasta @INCN_ANO1@ € "
    "(«España», 12 %, 'comillas', señal ñ Ñ ü, 𝔸)</p>");

// True only when the file opened and took all the bytes. The file closes as the function returns,
// so the caller can read it straight away.
bool escribir(const QString &ruta, const QByteArray &bytes)
{
    // The names may contain folders, such as "sub/datos.filas", and opening a file for writing
    // does not create them.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The shipped block files, longest first; empty while none is written.
QStringList bloquesInstalados()
{
    QStringList ficheros;
    QDirIterator it(datatest::sourceFile(QStringLiteral("installdata/content")), { QStringLiteral("*.html") },
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        ficheros << it.next();
    std::sort(ficheros.begin(), ficheros.end(),
              [](const QString &a, const QString &b) { return QFileInfo(a).size() > QFileInfo(b).size(); });
    return ficheros;
}

qint64 cuentaFilas(const QSqlDatabase &db, const QString &tabla)
{
    return datatest::primerValor(db, QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toLongLong();
}

} // namespace

// Qt Test calls init() before each test and before each data row, so each starts with a folder of
// its own and the same two files in it.
class TestCargaFilas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void refusesFaultyFiles_data();
    void refusesFaultyFiles();
    void readsTypedValues();
    void refusesFileEscapingThroughLink();

    void loadsAndReadsBackUnchanged();
    void loadsDecimalsExactly();
    void failingRecordLeavesNothing_data();
    void failingRecordLeavesNothing();

private:
    // Replacing the pointer in init() destroys the previous QTemporaryDir, which deletes its
    // folder with all that the last test wrote.
    std::unique_ptr<QTemporaryDir> m_carpeta;
    QString ruta(const QString &nombre) const { return m_carpeta->filePath(nombre); }
};

void TestCargaFilas::init()
{
    // Qt replaces the XXXXXX with random characters, so the folder name is new each time.
    m_carpeta = std::make_unique<QTemporaryDir>(testsupport::scratchBase() + QStringLiteral("/filas-XXXXXX"));
    QVERIFY(m_carpeta->isValid());
    // The file that good records refer to.
    QVERIFY(escribir(ruta(QStringLiteral("bloques/b1.html")), QByteArrayLiteral("<p>uno</p>")));
    // Lies above the "sub" folder, where some tests put their rows file. It exists, so a refusal
    // of "../fuera.html" cannot be put down to a missing file.
    QVERIFY(escribir(ruta(QStringLiteral("fuera.html")), QByteArrayLiteral("<p>fuera</p>")));
}

void TestCargaFilas::refusesFaultyFiles_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("fichero"); // written in a subfolder when it has a "/"
    // Counted from 1, as the message gives it.
    QTest::addColumn<int>("linea");
    QTest::addColumn<QString>("mensaje");

    const QString sub = QStringLiteral("sub/datos.filas");
    const QString raiz = QStringLiteral("datos.filas");
    // The file is written as bytes. The rows with broken UTF-8 pass their bytes directly, as they
    // could not be written as a QString.
    const auto con = [](const QString &s) {
        return s.toUtf8();
    };
    const QString uno = QStringLiteral("tabla t\ncolumnas a:entero b:texto\n\n");

    QTest::newRow("unknown type") << con(QStringLiteral("tabla t\ncolumnas a:numero\n")) << raiz << 2
                                  << QStringLiteral("tipo de columna desconocido «numero»");
    // The path itself holds "%1". A message put together by repeated arg() calls would replace it,
    // and the path would come out wrong.
    QTest::newRow("folder with a percent sign")
        << con(QStringLiteral("tabla t\ncolumnas a:numero\n")) << QStringLiteral("al 100%1/datos.filas") << 2
        << QStringLiteral("tipo de columna desconocido «numero»");
    QTest::newRow("column without a type") << con(QStringLiteral("tabla t\ncolumnas a\n")) << raiz << 2
                                           << QStringLiteral("«a» no es una columna válida");
    // Column names are compared without regard to case, so "A" repeats "a" whatever its type.
    QTest::newRow("column declared twice, other case")
        << con(QStringLiteral("tabla t\ncolumnas a:entero A:texto\n")) << raiz << 2
        << QStringLiteral("la columna «a» está declarada dos veces");
    QTest::newRow("table name with a quote")
        << con(QStringLiteral("tabla t\"; DROP\ncolumnas a:entero\n")) << raiz << 1
        << QStringLiteral("no es un nombre de tabla válido");
    QTest::newRow("table name with a dash")
        << con(QStringLiteral("tabla mi-tabla\ncolumnas a:entero\n")) << raiz << 1
        << QStringLiteral("«mi-tabla» no es un nombre de tabla válido");
    // The whole piece up to the next blank is quoted, type included, as it could not be split into
    // a valid name and a type.
    QTest::newRow("column name with a bracket")
        << con(QStringLiteral("tabla t\ncolumnas a):entero\n")) << raiz << 2
        << QStringLiteral("«a):entero» no es una columna válida");
    QTest::newRow("missing column, named at the record's first line")
        << con(uno + QStringLiteral("a: 1\nb: x\n\na: 2\n\n")) << raiz << 7
        << QStringLiteral("al registro le falta la columna «b»");
    // There is neither a blank line nor a line end after the field, so the end of the file has to
    // close the record and check it.
    QTest::newRow("missing column at the end of the file")
        << con(uno + QStringLiteral("b: x")) << raiz << 4
        << QStringLiteral("al registro le falta la columna «a»");
    // A repeated column is reported at the line that repeats it, the third of the record, not at
    // the record's start.
    QTest::newRow("repeated column") << con(uno + QStringLiteral("a: 1\nb: x\na: 2\n")) << raiz << 6
                                     << QStringLiteral("la columna «a» se repite en el registro");
    QTest::newRow("undeclared column") << con(uno + QStringLiteral("a: 1\nc: x\n")) << raiz << 5
                                       << QStringLiteral("la columna «c» no está declarada en la tabla «t»");
    QTest::newRow("no blank after the colon")
        << con(uno + QStringLiteral("a:1\n")) << raiz << 4 << QStringLiteral("falta el blanco tras «a:»");
    QTest::newRow("line that is no field") << con(uno + QStringLiteral("texto suelto\n")) << raiz << 4
                                           << QStringLiteral("se esperaba «columna: valor»");
    // " 7" makes two blanks after the colon, as the template already has one, and the second
    // counts as part of the value. The run of nines has only digits but lies beyond the largest
    // 64-bit integer, 9223372036854775807.
    for (const char *malo : { "12a", "+5", "1.5", " 7", "", "99999999999999999999", "0x10" }) {
        QTest::addRow("bad entero '%s'", malo)
            << con(QStringLiteral("tabla t\ncolumnas a:entero\n\na: %1\n").arg(QLatin1String(malo))) << raiz
            << 4 << QStringLiteral("no es un número entero válido para «a»");
    }
    // A point needs digits on both sides, and signs "+", exponents and hexadecimal are refused.
    // The last entry is a 1 followed by hundreds of zeros: its form is right, but it exceeds the
    // largest double, about 1.8e308.
    for (const char *malo : { "1,5", "+0.5", ".5", "5.", "1e3", "1.2.3", " 0.1", "inf", "nan", "", "0x1p3",
                              "1"
                              "0000000000000000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000000000000000000000000000000000000000000000000000000000000000000000"
                              "0000000000" }) {
        // Only the first 12 characters go into the test's name, which keeps the huge number out of
        // it.
        QTest::addRow("bad decimal '%.12s'", malo)
            << con(QStringLiteral("tabla t\ncolumnas d:decimal\n\nd: %1\n").arg(QLatin1String(malo))) << raiz
            << 4 << QStringLiteral("no es un número decimal válido para «d»");
    }
    // Only the exact words true and false count. Even "-1" is refused, although that is how a true
    // value is stored in the database.
    for (const char *malo : { "True", "1", "-1", "falso", "" }) {
        QTest::addRow("bad marca '%s'", malo)
            << con(QStringLiteral("tabla t\ncolumnas m:marca\n\nm: %1\n").arg(QLatin1String(malo))) << raiz
            << 4 << QStringLiteral("no es true ni false para «m»");
    }
    const QString conFichero = QStringLiteral("tabla t\ncolumnas f:fichero\n\nf: %1\n");
    QTest::newRow("fichero going up") << con(conFichero.arg(QStringLiteral("../fuera.html"))) << sub << 4
                                      << QStringLiteral("no puede salir de la carpeta");
    // The first ".." only cancels "bloques"; the second one leaves the folder of the rows file. A
    // check of the beginning of the path alone would miss it.
    QTest::newRow("fichero going up inside the path")
        << con(conFichero.arg(QStringLiteral("bloques/../../fuera.html"))) << sub << 4
        << QStringLiteral("no puede salir de la carpeta");
    // A backslash counts as a separator as well, so this is the same path as "../fuera.html".
    QTest::newRow("fichero going up with backslashes")
        << con(conFichero.arg(QStringLiteral("..\\fuera.html"))) << sub << 4
        << QStringLiteral("no puede salir de la carpeta");
    QTest::newRow("absolute fichero") << con(conFichero.arg(QStringLiteral("/etc/hostname"))) << raiz << 4
                                      << QStringLiteral("no puede ser una ruta absoluta");
    QTest::newRow("fichero with a drive") << con(conFichero.arg(QStringLiteral("C:/x.html"))) << raiz << 4
                                          << QStringLiteral("no puede ser una ruta absoluta");
    QTest::newRow("missing fichero") << con(conFichero.arg(QStringLiteral("bloques/b2.html"))) << raiz << 4
                                     << QStringLiteral("«bloques/b2.html» de «f» no existe");
    // init() creates this folder, so the name exists on disk, but only a file will do.
    QTest::newRow("fichero that is a folder")
        << con(conFichero.arg(QStringLiteral("bloques"))) << raiz << 4 << QStringLiteral("no existe");
    QTest::newRow("fichero without a name")
        << con(conFichero.arg(QString())) << raiz << 4 << QStringLiteral("no tiene nombre");
    QTest::newRow("data before the table")
        << con(QStringLiteral("# nota\na: 1\n")) << raiz << 2 << QStringLiteral("línea de datos antes");
    QTest::newRow("table without columns, then another")
        << con(QStringLiteral("tabla t\n\ntabla u\ncolumnas a:entero\n")) << raiz << 1
        << QStringLiteral("la tabla «t» no tiene línea «columnas»");
    QTest::newRow("table without columns at the end")
        << con(QStringLiteral("# sólo\ntabla t\n")) << raiz << 2
        << QStringLiteral("la tabla «t» no tiene línea «columnas»");
    QTest::newRow("columns before any table") << con(QStringLiteral("columnas a:entero\n")) << raiz << 1
                                              << QStringLiteral("antes de la primera línea «tabla»");
    QTest::newRow("columns declared twice")
        << con(QStringLiteral("tabla t\ncolumnas a:entero\ncolumnas b:texto\n")) << raiz << 3
        << QStringLiteral("ya tiene sus columnas");
    // 0xF1 is "ñ" in Latin-1, but in UTF-8 it opens a sequence that the "o" after it cannot
    // continue. The "o" is no hexadecimal digit, so the escape ends before it.
    QTest::newRow("text that is not UTF-8") << QByteArray("tabla t\ncolumnas a:texto\n\na: a\xf1o\n") << raiz
                                            << 4 << QStringLiteral("no es texto UTF-8 válido");
    // 0xC3 opens a two-byte character, and the file ends before the second byte.
    QTest::newRow("cut inside a character") << QByteArray("tabla t\ncolumnas a:texto\n\na: a\xc3") << raiz
                                            << 4 << QStringLiteral("no es texto UTF-8 válido");
    QTest::newRow("only comments") << con(QStringLiteral("# nota\n\n# otra\n")) << raiz << 4
                                   << QStringLiteral("no contiene ninguna línea «tabla» (fin del fichero)");
}

void TestCargaFilas::refusesFaultyFiles()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, fichero);
    QFETCH(int, linea);
    QFETCH(QString, mensaje);
    const QString path = ruta(fichero);
    QVERIFY(escribir(path, contenido));

    // Starts with one element on purpose: the list must be empty after the refusal, which shows
    // that the reader clears what the caller passed in.
    QList<TablaFilas> tablas { TablaFilas {} };
    QString error;
    QVERIFY2(!data::leerFilas(path, &tablas, &error), qPrintable(path));
    QVERIFY(tablas.isEmpty());
    // Both values go in with one arg() call, so a "%1" in the folder name is left alone. The
    // message must begin with this text, which fixes the path and the line number exactly.
    const QString donde = QStringLiteral("%1, línea %2: ").arg(path, QString::number(linea));
    QVERIFY2(error.startsWith(donde), qPrintable(error));
    QVERIFY2(error.contains(mensaje), qPrintable(error));

    // Nothing reaches the database either: the load reads before it writes.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rechazo"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    QVERIFY(datatest::ejecutar(db, QStringLiteral("CREATE TABLE t (a BIGINT, b TEXT, m SMALLINT, f TEXT)")));
    QString errorCarga;
    QVERIFY(!data::cargarFilas(db, path, &errorCarga));
    // The load must give the reader's message word for word, with nothing added about the
    // database.
    QCOMPARE(errorCarga, error);
    QCOMPARE(cuentaFilas(db, QStringLiteral("t")), 0);
    db.close();
    // removeDatabase() requires that no QSqlDatabase object still uses the connection, so the
    // local one is emptied first. The next data row adds a connection under the same name.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("rechazo"));
}

// Types, comments between fields, CR LF line ends, trailing blanks, empty
// texts, a second table and a file in a subfolder.
void TestCargaFilas::readsTypedValues()
{
    const QByteArray texto = QStringLiteral("# cabecera\r\n"
                                            "tabla Primera\r\n"
                                            "columnas id:entero activo:marca nota:texto cuerpo:fichero\r\n"
                                            "\r\n"
                                            "id: -9223372036854775808\r\n"
                                            "# un comentario dentro del registro\r\n"
                                            "activo: true\r\n"
                                            "nota: Año «N» 5 %  \r\n"
                                            "cuerpo: bloques/b1.html\r\n"
                                            "\r\n"
                                            "cuerpo: ./bloques/b1.html\r\n"
                                            "nota:\r\n"
                                            "activo: false\r\n"
                                            "id: 42\r\n"
                                            "tabla segunda\r\n"
                                            "columnas nota:texto\r\n"
                                            "nota: a: b:  c\r\n")
                                 .toUtf8();
    QVERIFY(escribir(ruta(QStringLiteral("datos.filas")), texto));
    QList<TablaFilas> tablas;
    QString error;
    QVERIFY2(data::leerFilas(ruta(QStringLiteral("datos.filas")), &tablas, &error), qPrintable(error));
    QCOMPARE(tablas.size(), 2);
    const TablaFilas &primera = tablas.at(0);
    // The file says "Primera": the name is turned to lower case.
    QCOMPARE(primera.nombre, QStringLiteral("primera"));
    QCOMPARE(primera.columnas.size(), 4);
    QCOMPARE(primera.columnas.at(1).tipo, TipoColumnaFilas::Marca);
    QCOMPARE(primera.columnas.at(3).tipo, TipoColumnaFilas::Fichero);
    QCOMPARE(primera.registros.size(), 2);
    QCOMPARE(primera.registros.at(0).linea, 5);
    // The values stand in the order of the declared columns. The two blanks after "5 %" are gone,
    // and the fichero column holds the text of the file, not its path.
    QCOMPARE(
        primera.registros.at(0).valores,
        QVariantList({ QVariant(std::numeric_limits<qint64>::min()), QVariant(true),
                       QVariant(QStringLiteral("Año «N» 5 %")), QVariant(QStringLiteral("<p>uno</p>")) }));
    QCOMPARE(primera.registros.at(1).linea, 11);
    // The fields came in reverse order, yet the values follow the declaration. "nota:" with
    // nothing after it is an empty text, and "./bloques/b1.html" leads to the same file as before.
    QCOMPARE(primera.registros.at(1).valores,
             QVariantList({ QVariant(qint64(42)), QVariant(false), QVariant(QString()),
                            QVariant(QStringLiteral("<p>uno</p>")) }));
    QCOMPARE(tablas.at(1).registros.size(), 1);
    // Only the first colon separates name and value; later colons and the double blank stay in the
    // text.
    QCOMPARE(tablas.at(1).registros.at(0).valores, QVariantList({ QVariant(QStringLiteral("a: b:  c")) }));
}

void TestCargaFilas::refusesFileEscapingThroughLink()
{
    QVERIFY(QDir().mkpath(ruta(QStringLiteral("sub"))));
    // The link lies in the permitted folder and its name contains no "..", so only following it to
    // its target shows that it leads outside.
    QVERIFY(QFile::link(ruta(QStringLiteral("fuera.html")), ruta(QStringLiteral("sub/enlace.html"))));
    QVERIFY(escribir(ruta(QStringLiteral("sub/datos.filas")),
                     QByteArrayLiteral("tabla t\ncolumnas f:fichero\n\nf: enlace.html\n")));
    QList<TablaFilas> tablas;
    QString error;
    QVERIFY(!data::leerFilas(ruta(QStringLiteral("sub/datos.filas")), &tablas, &error));
    QVERIFY2(error.contains(QStringLiteral("está fuera de la carpeta")), qPrintable(error));
}

// The real table of the program database: the longest shipped block (or a
// long text while none is written), accents and "€" come back as written.
void TestCargaFilas::loadsAndReadsBackUnchanged()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(datatest::crearTablaEsquema(db, t->engine(), QStringLiteral("cuerpoanalisis"), &why),
             qPrintable(why));

    QString largo;
    // The longest file comes first in this list. Without any file the text stays empty and the
    // loop below builds it from kTextoEspecial alone.
    const QStringList instalados = bloquesInstalados();
    if (!instalados.isEmpty()) {
        QFile f(instalados.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        largo = QString::fromUtf8(f.readAll());
    }
    // Longer than 64 KiB, so that a short text column would cut it.
    while (largo.size() < 70000)
        largo += kTextoEspecial + u'\n';
    QVERIFY(escribir(ruta(QStringLiteral("bloques/largo.html")), largo.toUtf8()));
    QVERIFY(escribir(ruta(QStringLiteral("bloques/especial.html")), kTextoEspecial.toUtf8()));
    // An empty file is a valid content: it has to load as an empty text, as the third record
    // checks.
    QVERIFY(escribir(ruta(QStringLiteral("bloques/vacio.html")), QByteArray()));
    const QString condiciones = QStringLiteral("<p>Cifra de negocios del año N+1 superior a 1.000 €, con "
                                               "una probabilidad de cumplimiento del 100 %.</p>");
    // The keys 7, 8 and 9 give the order in which the rows are read back below. The three records
    // cover the long file, the special characters and the empty texts.
    QVERIFY(
        escribir(ruta(QStringLiteral("bloques.filas")),
                 (kCabecera
                  + registro(7, -2, QStringLiteral("bloques/largo.html"), condiciones, QStringLiteral("true"))
                  + registro(8, 184, QStringLiteral("bloques/especial.html"))
                  + registro(9, 1, QStringLiteral("bloques/vacio.html"), QString()))
                     .toUtf8()));
    QString error;
    QVERIFY2(data::cargarFilas(db, ruta(QStringLiteral("bloques.filas")), &error), qPrintable(error));

    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT idcuerpoanalisis, idanalisis, epigrafe, apaisado, analisis, condiciones "
                       "FROM cuerpoanalisis ORDER BY idcuerpoanalisis")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 7);
    QCOMPARE(q.value(1).toLongLong(), 3);
    QCOMPARE(q.value(2).toInt(), -2);
    // A marca is stored as a number: true is -1, and false, in the next row, is 0.
    QCOMPARE(q.value(3).toInt(), -1);
    // Compared by hand so that a failure reports the two lengths, which show a cut text, instead
    // of printing some 70000 characters.
    QVERIFY2(q.value(4).toString() == largo,
             qPrintable(QStringLiteral("%1 characters read back, %2 written")
                            .arg(q.value(4).toString().size())
                            .arg(largo.size())));
    QCOMPARE(q.value(5).toString(), condiciones);
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toInt(), 184);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toString(), kTextoEspecial);
    // empty texts and files are empty, not Null
    QVERIFY(q.next());
    QVERIFY(!q.value(4).isNull());
    QVERIFY(!q.value(5).isNull());
    QCOMPARE(q.value(5).toString(), QString());
    QVERIFY(!q.next());
}

void TestCargaFilas::failingRecordLeavesNothing_data()
{
    QTest::addColumn<QString>("filas");
    QTest::addColumn<int>("linea");
    QTest::addColumn<QString>("tabla");

    const QString bueno = registro(1, 0, QStringLiteral("bloques/b1.html"));
    // records start at lines 4, 11, 18...
    QTest::newRow("repeated key in the second record")
        << kCabecera + bueno + registro(1, 2, QStringLiteral("bloques/b1.html")) << 11
        << QStringLiteral("cuerpoanalisis");
    QTest::newRow("second table of the file fails")
        << kCabecera + bueno + registro(2, 2, QStringLiteral("bloques/b1.html"))
            + QStringLiteral("tabla inexistente\ncolumnas a:entero\n\na: 1\n")
        << 18 << QStringLiteral("inexistente");
    QTest::newRow("column the table lacks") << kCabecera + bueno
            + QStringLiteral("tabla cuerpoanalisis\ncolumnas idcuerpoanalisis:entero noexiste:texto\n\n"
                             "idcuerpoanalisis: 5\nnoexiste: x\n")
                                            << 11 << QStringLiteral("cuerpoanalisis");
}

void TestCargaFilas::failingRecordLeavesNothing()
{
    QFETCH(QString, filas);
    QFETCH(int, linea);
    QFETCH(QString, tabla);
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(datatest::crearTablaEsquema(db, t->engine(), QStringLiteral("cuerpoanalisis"), &why),
             qPrintable(why));
    QVERIFY(escribir(ruta(QStringLiteral("bloques.filas")), filas.toUtf8()));

    QString error;
    QVERIFY(!data::cargarFilas(db, ruta(QStringLiteral("bloques.filas")), &error));
    // The message of a failed load also names the table after the line, and the reader's refusals
    // above do not need it.
    const QString donde = QStringLiteral("%1, línea %2: tabla «%3»: ")
                              .arg(ruta(QStringLiteral("bloques.filas")), QString::number(linea), tabla);
    QVERIFY2(error.startsWith(donde), qPrintable(error));
    QVERIFY2(error.size() > donde.size(), qPrintable(error)); // the engine's answer follows
    QCOMPARE(cuentaFilas(db, QStringLiteral("cuerpoanalisis")), 0);

    // The connection is usable again and a good file loads after the failure.
    QVERIFY(escribir(ruta(QStringLiteral("bueno.filas")),
                     (kCabecera + registro(1, 0, QStringLiteral("bloques/b1.html"))).toUtf8()));
    // This record has key 1, as the first record of each failing file did, so it can only load if
    // that one was really removed.
    QVERIFY2(data::cargarFilas(db, ruta(QStringLiteral("bueno.filas")), &error), qPrintable(error));
    QCOMPARE(cuentaFilas(db, QStringLiteral("cuerpoanalisis")), 1);
}

// Rates and amounts of the reference tables: each decimal read as the
// nearest double and stored and read back as that same double on the
// engine under test.
void TestCargaFilas::loadsDecimalsExactly()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QSqlDatabase db = t->database();
    QString why;
    QVERIFY2(datatest::crearTablaEsquema(db, t->engine(), QStringLiteral("mobe_otros_gastos"), &why),
             qPrintable(why));
    // The text as written in the file, beside the double the compiler makes of the same number.
    // "12450.50" and "0.30" have a closing zero, "-3" has no point, and 123456789.0123 has too
    // many digits for a single-precision column to keep.
    const QList<QPair<QByteArray, double>> casos {
        { "0.065", 0.065 },     { "12450.50", 12450.5 },
        { "-3", -3.0 },         { "0", 0.0 },
        { "0.30", 0.3 },        { "35200", 35200.0 },
        { "-0.000001", -1e-6 }, { "123456789.0123", 123456789.0123 }
    };
    QByteArray texto("tabla mobe_otros_gastos\ncolumnas idmobe_otros_gastos:entero importe:decimal\n\n");
    // The keys run from 1 in the order of the list, so ORDER BY on the key later gives the rows in
    // that same order.
    for (qsizetype i = 0; i < casos.size(); ++i)
        texto += "idmobe_otros_gastos: " + QByteArray::number(i + 1) + "\nimporte: " + casos.at(i).first
            + "\n\n";
    QVERIFY(escribir(ruta(QStringLiteral("decimales.filas")), texto));

    QList<TablaFilas> tablas;
    QString error;
    QVERIFY2(data::leerFilas(ruta(QStringLiteral("decimales.filas")), &tablas, &error), qPrintable(error));
    QCOMPARE(tablas.at(0).columnas.at(1).tipo, TipoColumnaFilas::Decimal);
    for (qsizetype i = 0; i < casos.size(); ++i) {
        const QVariant v = tablas.at(0).registros.at(i).valores.at(1);
        // The value has to be a double already when it leaves the reader, not a text for the
        // engine to convert.
        QCOMPARE(v.metaType(), QMetaType::fromType<double>());
        QCOMPARE(v.toDouble(), casos.at(i).second);
    }
    // Takes the tables that were just checked, so what is stored is what the loop above looked at.
    QVERIFY2(data::cargarFilas(db, tablas, ruta(QStringLiteral("decimales.filas")), &error),
             qPrintable(error));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT importe FROM mobe_otros_gastos ORDER BY idmobe_otros_gastos")));
    for (const auto &[literal, esperado] : casos) {
        QVERIFY(q.next());
        // Compared with ==, because QCOMPARE lets small differences between doubles pass and this
        // test wants the very same double.
        QVERIFY2(q.value(0).toDouble() == esperado, literal.constData());
    }
    // One row for each case and no more.
    QVERIFY(!q.next());
}

VENNICK_TEST_MAIN(TestCargaFilas)
#include "tst_cargafilas.moc"
