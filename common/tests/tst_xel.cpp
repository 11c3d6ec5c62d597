// The general helpers: number and money texts, paths, value substitutes,
// durations, random draws, waiting, file copy and deletion, emptying a
// folder, file tests, the program of a document and window placement.
#include "common/currency.h"
#include "common/definicionesgenerales.h"
#include "common/elapsedclock.h"
#include "common/messagerecorder.h"
#include "common/numberlocale.h"
#include "common/randomsource.h"
#include "common/tests/support/testenvironment.h"
#include "common/uniformsource.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "common/xel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace common;
namespace DG = common::DefinicionesGenerales;

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below, with the type's full name.
Q_DECLARE_METATYPE(common::MessageIcon)

namespace {

// A Variant as text, so that rows compare the state (Empty, Null, error) and
// the type as well as the value.
QString describe(const QVariant &v)
{
    // The three states are tested before the type name is used, so that errorValue(13) reads
    // "Error 13" and a typed Null reads "Null" instead of showing a type and an empty text.
    if (isEmptyValue(v))
        return QStringLiteral("Empty");
    if (isNullValue(v))
        return QStringLiteral("Null");
    if (isErrorValue(v))
        return QStringLiteral("Error %1").arg(v.value<ErrorValue>().number);
    // Currency writes its own text here, which spares the helper from depending on a conversion
    // registered with QVariant.
    if (v.metaType() == QMetaType::fromType<Currency>())
        return QStringLiteral("Currency:") + v.value<Currency>().toString();
    // The type name in front keeps equal numbers apart: QVariant(0) gives "int:0" and
    // QVariant(0.0) gives "double:0".
    return QString::fromLatin1(v.metaType().name()) + u':' + v.toString();
}

// Builds entries below root: "f:name" (content = name), "f:name=text",
// "ro:name" (read-only file), "d:name" (folder), "l:name>target" (link).
void build(const QString &root, const QStringList &setup)
{
    // Entries are made in list order. The QVERIFY checks need a void function, because on failure
    // they return from it; that leaves build() and not the calling test, where the failure is
    // recorded but the following lines may still run.
    for (const QString &item : setup) {
        // Just the first colon separates the kind from the rest, so a file's content may hold more
        // of them.
        const qsizetype colon = item.indexOf(u':');
        const QString kind = item.left(colon);
        QString spec = item.mid(colon + 1);
        if (kind == u"d") {
            QVERIFY(QDir().mkpath(root + u'/' + spec));
            continue;
        }
        if (kind == u"l") {
            // The target is stored as written, so a relative one is resolved from the folder that
            // holds the link: "l:enlace>../fuera.db" points to a file one level above root. The
            // target need not exist, which is how the dangling link is made.
            const QStringList parts = spec.split(u'>');
            QVERIFY(QFile::link(parts.at(1), root + u'/' + parts.at(0)));
            continue;
        }
        QString content = spec;
        // The split is at the first "=", so content such as "Type=Application" passes whole, while
        // a file name cannot hold that sign. The content has to be taken before spec is cut down
        // to the name.
        const qsizetype eq = spec.indexOf(u'=');
        if (eq >= 0) {
            content = spec.mid(eq + 1);
            spec = spec.left(eq);
        }
        const QString path = root + u'/' + spec;
        // Missing parent folders are made as well, so "f:sub/c.db" works without a "d:sub" before
        // it. A failure here shows up when the file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
        f.write(content.toUtf8());
        f.close();
        // Write permission goes last, after the content has been written and the file closed.
        if (kind == u"ro")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
}

// Every entry below root as a relative path, sorted; folders end in "/".
QStringList tree(const QString &root)
{
    QStringList entries;
    // Hidden brings in the dot files, and System the links whose target is missing; without them a
    // test could not see that such an entry was left behind. Links to folders are not followed, so
    // a link to ".." cannot send the walk in circles.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString rel = QDir(root).relativeFilePath(info.filePath());
        // isDir() looks through a link at its target. A link to a folder is therefore excluded
        // here and listed like a file: "enlace", not "enlace/".
        if (info.isDir() && !info.isSymLink())
            rel += u'/';
        entries.append(rel);
    }
    // The order in which a folder is read is not fixed. Sorting goes by character code, so
    // capitals come before small letters, and the expected lists in the rows have to be written in
    // that same order.
    entries.sort();
    return entries;
}

// A file that cannot be opened gives a null text. QCOMPARE treats that as equal to an empty text,
// so callers that need to know whether the file exists have to test it separately.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// An environment variable set for the lifetime of the object.
class ScopedEnv
{
public:
    // The old state is read in the initialisers, before the body overwrites the variable. The name
    // is kept as a pointer and not copied, so it must outlive the object; a string literal does.
    ScopedEnv(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv()
    {
        // An empty value and an unset variable look alike in m_old, so m_had decides between
        // writing the old value back and removing the variable.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// An input box as the policy windows have it: VB's selection properties.
class SelectionBox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int SelStart MEMBER m_start)
    Q_PROPERTY(int SelLength MEMBER m_length)
    Q_PROPERTY(QString Text MEMBER m_text)

public:
    // The start values differ from what a full selection gives, 0 and 8 for the eight characters
    // of the text, so both properties have to be written for the test to pass.
    int m_start = 3;
    int m_length = 0;
    QString m_text = QStringLiteral("1.234,56");
};

// A box with Qt's own selection slot, as QLineEdit.
class SelectAllBox : public QObject
{
    Q_OBJECT

public:
    int calls = 0;

public Q_SLOTS:
    // Being a slot, it can be found and called by name through the meta-object, with no need to
    // know the class.
    void selectAll() { ++calls; }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data supplies the rows for the slot of the same name, and init() and cleanup()
// run around each row, so no row sees the files of another. State that lives outside the object,
// such as the shared random generator and the current number locale, does carry over, and a test
// that changes the locale has to put it back.
class TestXel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void numeroParaSQL_data();
    void numeroParaSQL();
    void cambiarSeparadorDecimal_data();
    void cambiarSeparadorDecimal();
    void formatoMoneda_data();
    void formatoMoneda();
    void formatoMonedaTakesTheProgramLocale();
    void parteInicialRuta_data();
    void parteInicialRuta();

    void substitutes_data();
    void substitutes();
    void numeroElementos_data();
    void numeroElementos();
    void textoDuracion_data();
    void textoDuracion();

    // The order among the random tests does not matter to this one: it compares draws kept by
    // initTestCase() and resets the generator itself before drawing again.
    void firstDrawsAreTheSameInEveryRun();
    void scriptedSourceDrivesAleatorioEntre_data();
    void scriptedSourceDrivesAleatorioEntre();
    void scriptedSourceRefusesValuesOutsideTheUnitInterval();
    void aleatorioEntreStaysWithinTheBounds_data();
    void aleatorioEntreStaysWithinTheBounds();

    void pausaSleepingRunsNoEvents();
    void pausaLetsEventsRunUntilTheTimeHasPassed();
    void pausaRejectsTextThatIsNoNumber();
    void seleccionarTextoControl();

    void copiarFicheroAPI_data();
    void copiarFicheroAPI();
    void borrarFicheroAPI_data();
    void borrarFicheroAPI();
    void borrarFicheros_data();
    void borrarFicheros();
    void vaciarCarpeta_data();
    void vaciarCarpeta();
    void borrarContenidoCarpetaEmptiesTheFolder();
    void existeFicheroAPI_data();
    void existeFicheroAPI();
    void ejecutableAsociadoNeedsAnExistingFile_data();
    void ejecutableAsociadoNeedsAnExistingFile();
    void ejecutableAsociadoFindsTheDesktopAssociation();

    void posicionCentrada_data();
    void posicionCentrada();

private:
    // The working folder lies one level below the scratch root, which leaves room beside it for
    // files that must survive a test. It can be asked for only between init() and cleanup(), while
    // m_scratch holds an object.
    QString folder() const { return m_scratch->root() + QStringLiteral("/trabajo"); }

    // Owned here and replaced for each row; letting it go is the last step of cleanup().
    std::unique_ptr<testsupport::ScratchFolders> m_scratch;
    // The three draws taken before the first test. They outlast the rows, unlike the scratch
    // folders, because firstDrawsAreTheSameInEveryRun() needs them later.
    QList<double> m_drawsAtStart;
};

void TestXel::initTestCase()
{
    // Before any test draws: the program's first draws.
    for (int i = 0; i < 3; ++i)
        m_drawsAtStart.append(Xel::AleatorioEntre(0.0, 1.0, common::fixedSeedSource()));
}

void TestXel::init()
{
    // A new set for each row means that the exact folder listings compared later hold nothing but
    // what that row built.
    m_scratch = std::make_unique<testsupport::ScratchFolders>(QStringLiteral("xel"));
    QVERIFY(QDir().mkpath(folder()));
}

void TestXel::cleanup()
{
    // Read-only files and folders must not keep the scratch set from going.
    QDirIterator it(m_scratch->root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Setting permissions on a link would change its target, which may lie outside the working
        // folder or be missing. Folders need the execute permission too, since without it their
        // entries cannot be reached for deletion.
        if (!it.fileInfo().isSymLink())
            QFile::setPermissions(
                it.filePath(), it.fileInfo().permissions() | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Released here and not at the next init(), so that the permissions just restored are in place
    // when the folders go.
    m_scratch.reset();
}

// ---- number and money texts ----

void TestXel::numeroParaSQL_data()
{
    // Columns have to be declared before the first row. The values of a row follow in the same
    // order and with the same types, and the test fetches them by these names.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("expected");

    QTest::newRow("decimal comma becomes a point, leading zeros kept") << "0,05"
                                                                       << "0.05";
    QTest::newRow("negative number") << "-12,5"
                                     << "-12.5";
    QTest::newRow("empty text gives 0") << ""
                                        << "0";
    QTest::newRow("exponent form keeps its digits") << "1,5E-05"
                                                    << "1.5E-05";
    QTest::newRow("text with a point stays") << "12.5"
                                             << "12.5";
    // The later comma passes through, so the result need not be a number: the procedure changes
    // text and does not check it.
    QTest::newRow("only the first comma changes") << "1,2,3"
                                                  << "1.2,3";
    QTest::newRow("blanks are not trimmed") << " 3,5 "
                                            << " 3.5 ";
}

void TestXel::numeroParaSQL()
{
    QFETCH(QString, texto);
    QFETCH(QString, expected);
    QCOMPARE(Xel::NumeroParaSQL(texto), expected);
}

void TestXel::cambiarSeparadorDecimal_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("expected");

    // Both signs have to change in one pass. Turning commas into points first would give
    // "1.234.56", and the second step would then turn both points into commas: "1,234,56".
    QTest::newRow("point and comma swap at the same time") << "1,234.56"
                                                           << "1.234,56";
    QTest::newRow("every point and comma swap") << "1.234.567,5"
                                                << "1,234,567.5";
    QTest::newRow("whole number stays") << "12"
                                        << "12";
    // The swap depends on there being a point. A text with a comma alone is left as it is, where a
    // plain exchange of signs would give "1.5".
    QTest::newRow("text without a point keeps its comma") << "1,5"
                                                          << "1,5";
    // Blanks are removed here, unlike in NumeroParaSQL(), which hands " 3,5 " back as " 3.5 ".
    QTest::newRow("result is trimmed") << "  3.5 "
                                       << "3,5";
    // Empty text and blanks both end as "0", so the caller gets a number text either way.
    QTest::newRow("empty text gives 0") << ""
                                        << "0";
    QTest::newRow("blanks only give 0") << "   "
                                        << "0";
}

void TestXel::cambiarSeparadorDecimal()
{
    QFETCH(QString, texto);
    QFETCH(QString, expected);
    QCOMPARE(Xel::CambiarSeparadorDecimal(texto), expected);
}

void TestXel::formatoMoneda_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("conMoneda");
    QTest::addColumn<bool>("conDecimales");
    QTest::addColumn<QString>("expected");

    // The value is a double that holds the half exactly, so the decimals and the rounding in the
    // rows below do not hang on a binary approximation.
    QTest::newRow("millions with symbol and decimals")
        << QVariant(1234567.5) << true << true << "1.234.567,50€";
    QTest::newRow("decimals without symbol") << QVariant(1234567.5) << false << true << "1.234.567,50";
    QTest::newRow("no decimals: a half rounds away from zero")
        << QVariant(1234567.5) << true << false << "1.234.568€";
    QTest::newRow("negative keeps its minus sign") << QVariant(-1234.5) << true << true << "-1.234,50€";
    QTest::newRow("small amount keeps one zero") << QVariant(0.25) << true << true << "0,25€";
    QTest::newRow("Null counts as 0") << nullValue() << false << false << "0";
    QTest::newRow("Empty counts as 0") << emptyValue() << true << true << "0,00€";
    QTest::newRow("error value with symbol") << errorValue(2015) << true << true << " - €";
    QTest::newRow("error value without symbol") << errorValue(2015) << false << false << " - ";
    // The raw value counts ten-thousandths: 123450 is 12.3450, and the half goes up to 12,35. A
    // double cannot hold 12.345 exactly, so a detour through one could tip the half either way.
    QTest::newRow("currency value rounds its exact decimals")
        << QVariant::fromValue(Currency::fromRaw(123450)) << false << true << "12,35";
    // The point is read as the thousands separator of the Spanish locale, so the text means 1234.5
    // and not 1.2345.
    QTest::newRow("number text of the locale")
        << QVariant(QStringLiteral("1.234,5")) << true << true << "1.234,50€";
    // This text is not the one for an error value, which has blanks around its dash and adds the
    // symbol only when asked to.
    QTest::newRow("value that cannot be written: dash and symbol whatever the flag")
        << QVariant(std::numeric_limits<double>::infinity()) << false << true << "-€";
}

void TestXel::formatoMoneda()
{
    QFETCH(QVariant, valor);
    QFETCH(bool, conMoneda);
    QFETCH(bool, conDecimales);
    QFETCH(QString, expected);
    QCOMPARE(Xel::FormatoMoneda(valor, conMoneda, conDecimales), expected);
}

void TestXel::formatoMonedaTakesTheProgramLocale()
{
    // Starts from the Spanish settings and changes just three fields, so any other field keeps the
    // value the remaining tests run with.
    NumberLocale other = NumberLocale::spanish();
    other.decimalSeparator = QStringLiteral(".");
    other.thousandsSeparator = QStringLiteral(",");
    other.currencySymbol = QStringLiteral("$");
    NumberLocale::setCurrent(other);
    const QString text = Xel::FormatoMoneda(1234567.5, true, true);
    // The current locale is shared by the whole program. It is put back before the comparison,
    // because a failing QCOMPARE leaves the function at once and the later tests would go on with
    // "$" and swapped separators.
    NumberLocale::setCurrent(NumberLocale::spanish());
    QCOMPARE(text, QStringLiteral("1,234,567.50$"));
}

void TestXel::parteInicialRuta_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<int>("niveles");
    QTest::addColumn<QString>("expected");

    // This path has n = 3 separators. Levels 0, 1 and 2 cut after the third, second and first of
    // them; level 3 leaves nothing, level 4 (n + 1) gives the same as 0, and from there on the
    // result is empty.
    const QString win = QStringLiteral("C:\\datos\\app\\h2008.mdb");
    QTest::newRow("0: folder of the file") << win << 0 << "C:\\datos\\app\\";
    QTest::newRow("1: one folder higher") << win << 1 << "C:\\datos\\";
    QTest::newRow("2: the drive") << win << 2 << "C:\\";
    QTest::newRow("3: nothing left") << win << 3 << "";
    QTest::newRow("n + 1: as for 0") << win << 4 << "C:\\datos\\app\\";
    QTest::newRow("beyond n + 1: empty") << win << 5 << "";

    // Four separators here, as the leading slash counts: level 3 cuts after that first one and
    // gives "/", and level 4 equals n and gives nothing.
    const QString unix = QStringLiteral("/home/u/datos/h2008.db");
    QTest::newRow("slash: folder of the file") << unix << 0 << "/home/u/datos/";
    QTest::newRow("slash: one folder higher") << unix << 1 << "/home/u/";
    QTest::newRow("slash: up to the root") << unix << 3 << "/";
    QTest::newRow("slash: root's separator is the first") << unix << 4 << "";
    QTest::newRow("mixed separators count alike")
        << QStringLiteral("C:\\datos/app\\f.txt") << 1 << "C:\\datos/";
    // With no separator n is 0, so level 1 is the n + 1 case. There is no last separator to cut
    // after, and what comes back is the first character of the name.
    QTest::newRow("no separator, 1: first character") << QStringLiteral("h2008.mdb") << 1 << "h";
    QTest::newRow("no separator, 0: empty") << QStringLiteral("h2008.mdb") << 0 << "";
    QTest::newRow("no separator, 2: empty") << QStringLiteral("h2008.mdb") << 2 << "";
}

void TestXel::parteInicialRuta()
{
    QFETCH(QString, ruta);
    QFETCH(int, niveles);
    QFETCH(QString, expected);
    QCOMPARE(Xel::ParteInicialRuta(ruta, niveles), expected);
}

// ---- values ----

void TestXel::substitutes_data()
{
    // One table serves three procedures, with the first column choosing which to call. An empty
    // message column means that no message may appear at all.
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QVariant>("otro");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");

    const QVariant def(QStringLiteral("def"));
    QTest::newRow("nulo: Empty gives the default") << "nulo" << emptyValue() << def << "QString:def"
                                                   << "";
    QTest::newRow("nulo: Null gives the default") << "nulo" << nullValue() << def << "QString:def"
                                                  << "";
    QTest::newRow("nulo: error value gives the default") << "nulo" << errorValue(13) << def << "QString:def"
                                                         << "";
    // A QVariant that has a type but no value, the form in which Qt's SQL classes hand over a NULL
    // column. It is a different object from nullValue() and has to be treated the same.
    QTest::newRow("nulo: Null column of a query gives the default")
        << "nulo" << QVariant(QMetaType::fromType<double>(), nullptr) << def << "QString:def"
        << "";
    // Text without characters is not a missing value, so the default must not replace it; the same
    // holds for the zero below.
    QTest::newRow("nulo: empty text is a value") << "nulo" << QVariant(QString()) << def << "QString:"
                                                 << "";
    QTest::newRow("nulo: zero is a value") << "nulo" << QVariant(0) << def << "int:0"
                                           << "";

    // 99 is not among the inputs, so "int:99" can only mean that the alternative was taken.
    const QVariant alt(99);
    QTest::newRow("positivo: negative gives the alternative")
        << "positivo" << QVariant(-3.5) << alt << "int:99"
        << "";
    QTest::newRow("positivo: zero stays") << "positivo" << QVariant(0) << alt << "int:0"
                                          << "";
    QTest::newRow("positivo: positive stays") << "positivo" << QVariant(4) << alt << "int:4"
                                              << "";
    QTest::newRow("positivo: Null stays Null") << "positivo" << nullValue() << alt << "Null"
                                               << "";
    // The value comes back as it was given, Empty and not 0, although it is compared as 0.
    QTest::newRow("positivo: Empty counts as 0 and stays") << "positivo" << emptyValue() << alt << "Empty"
                                                           << "";
    // True has VB's numeric value -1, which makes it negative and brings in the alternative.
    QTest::newRow("positivo: True is -1") << "positivo" << QVariant(true) << alt << "int:99"
                                          << "";
    QTest::newRow("positivo: number text of the locale")
        << "positivo" << QVariant(QStringLiteral("-2,5")) << alt << "int:99"
        << "";
    // Text that is no number ends in a message and an Empty result, not in an exception. Since an
    // Empty input also gives Empty, the message column is what tells the two outcomes apart.
    QTest::newRow("positivo: text that is no number")
        << "positivo" << QVariant(QStringLiteral("abc")) << alt << "Empty"
        << "Error en SiesPositivo_Poner_valor: No coinciden los tipos";
    QTest::newRow("positivo: error value") << "positivo" << errorValue(5) << alt << "Empty"
                                           << "Error en SiesPositivo_Poner_valor: No coinciden los tipos";

    QTest::newRow("negativo: positive gives the alternative")
        << "negativo" << QVariant(3) << QVariant(0) << "int:0"
        << "";
    // The double stays a double: the procedure returns the variant it was given and not a
    // converted number.
    QTest::newRow("negativo: zero stays") << "negativo" << QVariant(0.0) << alt << "double:0"
                                          << "";
    QTest::newRow("negativo: negative stays") << "negativo" << QVariant(-4) << alt << "int:-4"
                                              << "";
    QTest::newRow("negativo: positive currency")
        << "negativo" << QVariant::fromValue(Currency(12.5)) << alt << "int:99"
        << "";
    QTest::newRow("negativo: Null stays Null") << "negativo" << nullValue() << alt << "Null"
                                               << "";
    QTest::newRow("negativo: text that is no number")
        << "negativo" << QVariant(QStringLiteral("x")) << alt << "Empty"
        << "Error en SiesNegativo_poner_valor: No coinciden los tipos";
}

void TestXel::substitutes()
{
    QFETCH(QString, procedure);
    QFETCH(QVariant, valor);
    QFETCH(QVariant, otro);
    QFETCH(QString, expected);
    QFETCH(QString, message);

    // Created before the call, so that a message shown during it is counted.
    ScopedMessageRecorder recorder;
    QVariant result;
    // Whatever is neither "nulo" nor "positivo" goes to the third procedure, so a further
    // procedure needs its own branch ahead of the last one.
    if (procedure == u"nulo")
        result = Xel::SiesNulo_Poner_valor(valor, otro);
    else if (procedure == u"positivo")
        result = Xel::SiesPositivo_Poner_valor(valor, otro);
    else
        result = Xel::SiesNegativo_poner_valor(valor, otro);
    // Compared as text because QVariant's own comparison converts between number types and would
    // accept int 0 for double 0.
    QVERIFY2(describe(result) == expected,
             qPrintable(QStringLiteral("%1(%2) gave %3").arg(procedure, describe(valor), describe(result))));
    if (message.isEmpty()) {
        QCOMPARE(recorder.count(), 0);
    } else {
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().text, message);
        QCOMPARE(recorder.last().icon, MessageIcon::None);
    }
}

void TestXel::numeroElementos_data()
{
    QTest::addColumn<QVariant>("matriz");
    QTest::addColumn<int>("limiteInferior");
    QTest::addColumn<int>("expected");

    // The result is not upper bound minus lower bound plus one. With these three elements a lower
    // bound of 0 gives 3, a bound of 1 gives 0 and a bound of -1 gives 2.
    const QVariantList three { 1, 2, 3 };
    QTest::newRow("list of three") << QVariant(three) << 0 << 3;
    QTest::newRow("text list") << QVariant(QStringList { "a", "b" }) << 0 << 2;
    QTest::newRow("empty list") << QVariant(QVariantList()) << 0 << 0;
    QTest::newRow("lower bound 1 counts 0") << QVariant(three) << 1 << 0;
    QTest::newRow("lower bound -1: indices 0 and 1 read") << QVariant(three) << -1 << 2;
    QTest::newRow("Empty counts 0") << emptyValue() << 0 << 0;
    QTest::newRow("Null counts 0") << nullValue() << 0 << 0;
    QTest::newRow("single value counts 0") << QVariant(5) << 0 << 0;
}

void TestXel::numeroElementos()
{
    QFETCH(QVariant, matriz);
    QFETCH(int, limiteInferior);
    QFETCH(int, expected);
    QCOMPARE(Xel::NumeroElementos(matriz, limiteInferior), expected);
    // The text list goes in a second time as a plain QStringList, and both forms must give the
    // same count, 2 for "a" and "b".
    if (matriz.metaType().id() == QMetaType::QStringList)
        QCOMPARE(Xel::NumeroElementos(matriz.toStringList(), limiteInferior), expected);
}

void TestXel::textoDuracion_data()
{
    QTest::addColumn<double>("segundos");
    QTest::addColumn<QString>("expected");

    // 125 seconds are 2 × 60 + 5. The blank after the last word belongs to the result, and the
    // minutes are left out altogether below 60 seconds.
    QTest::newRow("minutes and seconds") << 125.0 << "2 Minutos 5 Segundos ";
    QTest::newRow("one minute") << 60.0 << "1 Minuto 0 Segundos ";
    QTest::newRow("seconds only") << 45.0 << "45 Segundos ";
    QTest::newRow("zero") << 0.0 << "0 Segundos ";
    QTest::newRow("just under a minute") << 59.0 << "59 Segundos ";
    QTest::newRow("three minutes twenty") << 200.0 << "3 Minutos 20 Segundos ";
    // 119.5 is 60 + 59.5: the fraction stays with the seconds and is neither rounded nor carried
    // into a second minute.
    QTest::newRow("fraction with the locale's comma") << 119.5 << "1 Minuto 59,5 Segundos ";
    // Neither this value nor an infinite one can be split into minutes and seconds, so they give
    // an empty text instead of a meaningless count.
    QTest::newRow("not a number gives empty text") << std::nan("") << "";
    QTest::newRow("infinite gives empty text") << std::numeric_limits<double>::infinity() << "";
}

void TestXel::textoDuracion()
{
    QFETCH(double, segundos);
    QFETCH(QString, expected);
    QCOMPARE(Xel::TextoDuracion(segundos), expected);
}

// ---- random draws ----

void TestXel::firstDrawsAreTheSameInEveryRun()
{
    // The generator's first value from its fixed seed: (3499211612 >> 8) / 2^24.
    const double first = 13668795.0 / 16777216.0;
    // value(0) gives 0.0 on an empty list where at(0) would stop the program, so draws missing
    // from the start appear as an ordinary failed comparison.
    QCOMPARE(m_drawsAtStart.value(0), first);

    // The first 1,000 draws of every run, as recorded before engines took
    // their source: the sum and the FNV-1a hash of the 24-bit values, and a
    // few of the values themselves.
    RandomSource::resetForTests();
    // The reset returns the generator to its seed, whatever the tests before have drawn.
    QList<double> draws;
    // The sum passes the 32-bit range (it ends at 8329535617), hence 64 bits. It would not notice
    // two draws changing places; the hash depends on their order and does.
    quint64 sum = 0;
    quint64 hash = 1469598103934665603ULL;
    for (int i = 0; i < 1000; ++i) {
        const double x = Xel::AleatorioEntre(0.0, 1.0, common::fixedSeedSource());
        draws.append(x);
        // A draw over [0, 1) is a whole number divided by 2^24. Multiplying by a power of two is
        // exact in a double, so the conversion gets that whole number back without cutting
        // anything off.
        const auto bits = quint64(x * 16777216.0);
        sum += bits;
        // The multiplication is meant to overflow: unsigned arithmetic wraps modulo 2^64, as this
        // hash requires. Each step takes a 24-bit value whole and not byte by byte, so the
        // recorded hash fits only this way of feeding it.
        hash = (hash ^ bits) * 1099511628211ULL;
    }
    // Equal lists show that the reset leads back to the state at program start and that nothing
    // had drawn before initTestCase().
    QCOMPARE(draws.mid(0, 3), m_drawsAtStart);
    QCOMPARE(draws.at(1), 2272926.0 / 16777216.0);
    QCOMPARE(draws.at(499), 3586511.0 / 16777216.0);
    QCOMPARE(draws.at(999), 5238351.0 / 16777216.0);
    QCOMPARE(sum, 8329535617ULL);
    QCOMPARE(hash, 7884548495349031718ULL);

    // Without a second reset this would be draw 1,001. With it the first draw, about 0.8147, is
    // stretched over [10, 20) and gives about 18.147.
    RandomSource::resetForTests();
    QCOMPARE(Xel::AleatorioEntre(10.0, 20.0, common::fixedSeedSource()), 10.0 + first * 10.0);
}

void TestXel::scriptedSourceDrivesAleatorioEntre_data()
{
    QTest::addColumn<QList<double>>("valores");
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::addColumn<QList<double>>("expected");

    // The result is minimo + value × (maximo - minimo): 10 + 0.25 × 10 = 12.5, and with reversed
    // bounds 20 + 0.25 × (10 - 20) = 17.5. A quarter and a half are exact in binary, so the
    // expected numbers are too.
    const QList<double> valores { 0.25, 0.5 };
    QTest::newRow("0.25 and 0.5 over [10, 20)") << valores << 10.0 << 20.0 << QList<double> { 12.5, 15.0 };
    QTest::newRow("over bounds across 0") << valores << -4.0 << 4.0 << QList<double> { -2.0, 0.0 };
    QTest::newRow("reversed bounds") << valores << 20.0 << 10.0 << QList<double> { 17.5, 15.0 };
    // An empty list is accepted when the source is made; the refusal comes with the first draw.
    QTest::newRow("an empty list refuses the first draw") << QList<double>() << 0.0 << 1.0 << QList<double>();
}

void TestXel::scriptedSourceDrivesAleatorioEntre()
{
    QFETCH(QList<double>, valores);
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    QFETCH(QList<double>, expected);

    common::ScriptedSource fuente(valores);
    QList<double> draws;
    for (qsizetype i = 0; i < expected.size(); ++i)
        draws.append(Xel::AleatorioEntre(minimo, maximo, fuente));
    QCOMPARE(draws, expected);

    // One draw past the end: an error naming the position asked for.
    QString what;
    // If nothing is thrown, the text stays empty and the comparison below fails. Positions count
    // from 1: with two values the third draw is refused as "posición 3" of a list that has 2, and
    // an empty list names position 1.
    try {
        Xel::AleatorioEntre(minimo, maximo, fuente);
    } catch (const std::out_of_range &error) {
        what = QString::fromUtf8(error.what());
    }
    QCOMPARE(what,
             QStringLiteral("No hay valor aleatorio en la posición %1: la lista tiene %2")
                 .arg(valores.size() + 1)
                 .arg(valores.size()));
    // The refused draw must not be counted as taken.
    QCOMPARE(fuente.taken(), valores.size());
}

void TestXel::scriptedSourceRefusesValuesOutsideTheUnitInterval()
{
    // The interval is half-open: 1.0 is refused and 0.0 accepted. The check belongs to
    // construction, so a bad value shows up before any draw, even when it stands second in the
    // list.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, common::ScriptedSource({ 0.5, 1.0 }));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, common::ScriptedSource({ -0.125 }));
    common::ScriptedSource fuente({ 0.0, 0.1 });
    QCOMPARE(fuente.nextDouble(), 0.0);
    QCOMPARE(fuente.nextDouble(), 0.1);
}

void TestXel::aleatorioEntreStaysWithinTheBounds_data()
{
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");

    QTest::newRow("ordered bounds") << -3.0 << 5.0;
    QTest::newRow("reversed bounds still lie between them") << 5.0 << -3.0;
    QTest::newRow("equal bounds give the bound") << 7.25 << 7.25;
}

void TestXel::aleatorioEntreStaysWithinTheBounds()
{
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    const double low = qMin(minimo, maximo);
    const double high = qMax(minimo, maximo);
    // Counts the draws below the midpoint, so that a generator that stays within the bounds but
    // leans to one side is noticed as well.
    int lowerHalf = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const double x = Xel::AleatorioEntre(minimo, maximo, common::fixedSeedSource());
        QVERIFY2(x >= low && x <= high, qPrintable(QStringLiteral("draw %1 = %2").arg(i).arg(x)));
        // The bound that is not reached is the second argument and not the larger number: for 5
        // and -3 it is -3. Equal bounds are left out because there each draw is the bound itself.
        if (minimo != maximo)
            QVERIFY2(x != maximo, "the upper end of [0, 1) is never reached");
        if (x < (low + high) / 2)
            ++lowerHalf;
    }
    // With equal bounds the midpoint is the bound, and no draw lies below it. Otherwise the count
    // has to fall strictly between 9,000 and 11,000 of 20,000; its standard deviation for even
    // draws is about 71, so chance does not come near those limits.
    if (minimo == maximo)
        QCOMPARE(lowerHalf, 0);
    else
        QVERIFY2(lowerHalf > draws * 45 / 100 && lowerHalf < draws * 55 / 100,
                 qPrintable(QStringLiteral("%1 of %2 in the lower half").arg(lowerHalf).arg(draws)));
}

// ---- waiting and input boxes ----

void TestXel::pausaSleepingRunsNoEvents()
{
    bool ran = false;
    // Due at once, but it can fire only when events are processed. The lambda holds a reference to
    // the local variable, so it has to run before the function ends.
    QTimer::singleShot(0, this, [&] { ran = true; });
    Xel::Pausa(QStringLiteral("1"), true);
    QVERIFY(!ran);
    // Shows that the timer was still waiting, and so that the sleeping pause held it back rather
    // than that it could not fire.
    Xel::ProcesarEventos();
    QVERIFY(ran);
}

void TestXel::pausaLetsEventsRunUntilTheTimeHasPassed()
{
    // Pausa() takes no clock as an argument, so this one has to exist before the call. Its time
    // stands still until the test moves it.
    ManualElapsedClock clock;
    // Past the 32-bit millisecond range during the wait.
    clock.advanceMilliseconds(qint64(std::numeric_limits<quint32>::max()) - 250);
    // The start is 4294967045, so the third tick of 100 ms carries the clock past 4294967295, the
    // largest 32-bit value. The wait has to be measured in 64 bits to end where it should.
    const qint64 start = clock.nowMilliseconds();
    QTimer tick;
    int ticks = 0;
    // Time advances only inside this callback. Pausa() can therefore end only if it lets events
    // run while it waits; if it did not, the test would hang.
    connect(&tick, &QTimer::timeout, this, [&] {
        ++ticks;
        clock.advanceMilliseconds(100);
    });
    tick.start(0);
    Xel::Pausa(QStringLiteral("500"), false);
    tick.stop();
    // Ends soon after the first reading past 500 ms (a timer may fire more
    // than once per round of events).
    const qint64 waited = clock.nowMilliseconds() - start;
    // Exactly 500 ms are not enough. Five ticks make 500 and the sixth makes 600, which is the
    // earliest end; the upper limit leaves room for two more ticks in the last round.
    QVERIFY2(waited > 500 && waited <= 800, qPrintable(QStringLiteral("waited %1 ms").arg(waited)));
    // Holds because nothing but the callback moves the clock, at 100 ms a tick.
    QCOMPARE(qint64(ticks) * 100, waited);
}

void TestXel::pausaRejectsTextThatIsNoNumber()
{
    // Stays 0 if nothing is thrown, which then fails the comparison. Unlike the value substitutes,
    // Pausa() lets the type error reach its caller.
    int number = 0;
    try {
        Xel::Pausa(QStringLiteral("medio segundo"), true);
    } catch (const VbError &e) {
        number = e.number();
    }
    QCOMPARE(number, int(VbError::TypeMismatch));
}

void TestXel::seleccionarTextoControl()
{
    SelectionBox box;
    // The box is passed as a QObject with nothing but its properties to go by: the selection
    // starts at 0 and its length is taken from the text.
    Xel::SeleccionarTextoControl(&box);
    QCOMPARE(box.m_start, 0);
    QCOMPARE(box.m_length, 8);

    SelectAllBox lineEdit;
    Xel::SeleccionarTextoControl(&lineEdit);
    QCOMPARE(lineEdit.calls, 1);

    // An object with neither the selection properties nor the slot, and a null pointer, are both
    // accepted. There is no result to compare; the test passes if the calls return.
    QObject plain;
    Xel::SeleccionarTextoControl(&plain);
    Xel::SeleccionarTextoControl(nullptr);
}

// ---- files ----

void TestXel::copiarFicheroAPI_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("origen");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<int>("fallarSiExiste");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("destContent"); // null: no such file afterwards

    const QStringList src { "f:a.db=nuevo" };
    QTest::newRow("new destination") << src << "a.db"
                                     << "b.db" << 0 << true << "nuevo";
    QTest::newRow("overwrite when allowed") << QStringList { "f:a.db=nuevo", "f:b.db=viejo" } << "a.db"
                                            << "b.db" << 0 << true << "nuevo";
    // -1 is VB's True. The next row passes 1 with the same outcome, since it is enough that the
    // flag is not 0.
    QTest::newRow("fail-if-exists -1 keeps the destination")
        << QStringList { "f:a.db=nuevo", "f:b.db=viejo" } << "a.db"
        << "b.db" << -1 << false << "viejo";
    QTest::newRow("fail-if-exists 1 keeps the destination")
        << QStringList { "f:a.db=nuevo", "f:b.db=viejo" } << "a.db"
        << "b.db" << 1 << false << "viejo";
    QTest::newRow("fail-if-exists copies to a new name") << src << "a.db"
                                                         << "b.db" << -1 << true << "nuevo";
    QTest::newRow("missing source") << QStringList() << "a.db"
                                    << "b.db" << 0 << false << QString();
    QTest::newRow("source is a folder") << QStringList { "d:a.db" } << "a.db"
                                        << "b.db" << 0 << false << QString();
    // The null content stands for "no file of that name": the folder is still there, and the
    // listing at the end of the test checks that it was not replaced.
    QTest::newRow("destination is a folder") << QStringList { "f:a.db=nuevo", "d:b.db" } << "a.db"
                                             << "b.db" << 0 << false << QString();
    QTest::newRow("read-only destination stays") << QStringList { "f:a.db=nuevo", "ro:b.db=viejo" } << "a.db"
                                                 << "b.db" << 0 << false << "viejo";
    // The copy is refused, and the content must survive: opening the destination for writing first
    // would empty the source.
    QTest::newRow("same file") << src << "a.db"
                               << "a.db" << 0 << false << "nuevo";
    QTest::newRow("destination folder missing") << src << "a.db"
                                                << "no/b.db" << 0 << false << QString();
    // The permissions of the source are not carried over, so that the copy can be changed or
    // overwritten afterwards.
    QTest::newRow("read-only source gives a writable copy") << QStringList { "ro:a.db=nuevo" } << "a.db"
                                                            << "b.db" << 0 << true << "nuevo";
}

void TestXel::copiarFicheroAPI()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, origen);
    QFETCH(QString, destino);
    QFETCH(int, fallarSiExiste);
    QFETCH(bool, expected);
    QFETCH(QString, destContent);

    build(folder(), setup);
    ScopedMessageRecorder recorder;
    const QString target = folder() + u'/' + destino;
    QCOMPARE(Xel::CopiarFicheroAPI(folder() + u'/' + origen, target, fallarSiExiste), expected);
    QCOMPARE(recorder.count(), 0);
    // Null and empty text mean different things in this column. isNull() has to be used, because a
    // comparison would treat them as equal.
    if (destContent.isNull()) {
        QVERIFY(!QFileInfo(target).isFile());
    } else {
        QCOMPARE(readAll(target), destContent);
    }
    if (expected)
        QVERIFY2(QFile::permissions(target) & QFileDevice::WriteOwner, "the copy is writable");
    // Nothing but the entries made and the copy: no temporary file left behind.
    QStringList entries;
    // The expected listing is worked out from the setup: "ro:b.db=viejo" loses its kind and its
    // content and leaves "b.db", and a folder gets the "/" that tree() adds.
    for (const QString &item : setup) {
        const QString name = item.mid(item.indexOf(u':') + 1).section(u'=', 0, 0);
        entries.append(item.startsWith(QLatin1String("d:")) ? name + u'/' : name);
    }
    // An overwritten file or a copy onto itself is already in the list, so the destination is
    // added only when it is a new name.
    if (!destContent.isNull() && !entries.contains(destino))
        entries.append(destino);
    entries.sort();
    QCOMPARE(tree(folder()), entries);
}

void TestXel::borrarFicheroAPI_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("fichero");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("existing file") << QStringList { "f:a.db", "f:b.db" } << "a.db" << true
                                   << QStringList { "b.db" };
    QTest::newRow("missing file answers False")
        << QStringList { "f:b.db" } << "a.db" << false << QStringList { "b.db" };
    QTest::newRow("folder stays") << QStringList { "d:a.db" } << "a.db" << false << QStringList { "a.db/" };
    // On Unix the right to delete a file depends on its folder and not on the file's own
    // permissions, so the system alone would not refuse this. The procedure has to look at the
    // file's permissions itself.
    QTest::newRow("read-only file stays")
        << QStringList { "ro:a.db" } << "a.db" << false << QStringList { "a.db" };
    QTest::newRow("wildcards are no pattern here")
        << QStringList { "f:a.db" } << "*.db" << false << QStringList { "a.db" };
    // A test for existence that follows the link would find nothing and answer False; it is the
    // link itself that counts.
    QTest::newRow("dangling link is deleted")
        << QStringList { "l:a.db>nada.db" } << "a.db" << true << QStringList();
}

void TestXel::borrarFicheroAPI()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, fichero);
    QFETCH(bool, expected);
    QFETCH(QStringList, remaining);

    build(folder(), setup);
    ScopedMessageRecorder recorder;
    QCOMPARE(Xel::BorrarFicheroAPI(folder() + u'/' + fichero), expected);
    QCOMPARE(tree(folder()), remaining);
    QCOMPARE(recorder.count(), 0);
}

void TestXel::borrarFicheros_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("patron");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("remaining");

    // The same suffix appears on plain files, a dot file and a folder, so one pattern shows both
    // what is matched and what is passed over.
    const QStringList mixed { "f:a.tmp", "f:b.tmp", "f:c.txt", "f:.d.tmp", "d:e.tmp" };
    QTest::newRow("extension pattern: files and dot files, not folders")
        << mixed << "*.tmp" << true << QStringList { "c.txt", "e.tmp/" };
    QTest::newRow("*.* deletes every file") << mixed << "*.*" << true << QStringList { "e.tmp/" };
    QTest::newRow("? stands for one character")
        << QStringList { "f:a.tmp", "f:ab.tmp" } << "?.tmp" << true << QStringList { "ab.tmp" };
    QTest::newRow("case counts") << QStringList { "f:A.TMP", "f:a.tmp" } << "*.tmp" << true
                                 << QStringList { "A.TMP" };
    QTest::newRow("one literal file")
        << QStringList { "f:a.tmp", "f:b.tmp" } << "a.tmp" << true << QStringList { "b.tmp" };
    QTest::newRow("no match is an error")
        << QStringList { "f:c.txt" } << "*.tmp" << false << QStringList { "c.txt" };
    QTest::newRow("missing folder is an error") << QStringList() << "no/*.tmp" << false << QStringList();
    // One failure does not stop the work: b.tmp goes although a.tmp cannot, and the answer is
    // False. A False therefore does not mean that nothing was deleted.
    QTest::newRow("read-only match fails, the others go")
        << QStringList { "ro:a.tmp", "f:b.tmp" } << "*.tmp" << false << QStringList { "a.tmp" };
    // Only the last part of the path is a pattern. The folder "x*" does not exist under that
    // literal name, so the file in x1 stays.
    QTest::newRow("wildcards in a folder name are literal")
        << QStringList { "d:x1", "f:x1/a.tmp" } << "x*/a.tmp" << false << QStringList { "x1/", "x1/a.tmp" };
}

void TestXel::borrarFicheros()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, patron);
    QFETCH(bool, expected);
    QFETCH(QStringList, remaining);

    build(folder(), setup);
    ScopedMessageRecorder recorder;
    QCOMPARE(Xel::BorrarFicheros(folder() + u'/' + patron), expected);
    QCOMPARE(tree(folder()), remaining);
    QCOMPARE(recorder.count(), 0);
}

void TestXel::vaciarCarpeta_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("carpeta"); // %1: the working folder
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("remaining");

    // Two files that a plain listing or deletion might miss, a read-only one and a hidden one,
    // stand beside a sub-folder with a file in it. Read-only files go here, whereas
    // BorrarFicheros() leaves them.
    const QStringList full { "f:a.db", "ro:b.db", "f:.oculto", "d:sub", "f:sub/c.db" };
    const QStringList kept { "sub/", "sub/c.db" };
    QTest::newRow("files go, read-only too; sub-folder and its contents stay") << full << "%1" << 0 << kept;
    QTest::newRow("trailing slash dropped") << full << "%1/" << 0 << kept;
    QTest::newRow("trailing backslash dropped") << full << "%1\\" << 0 << kept;
    QTest::newRow("blanks around are trimmed") << full << "  %1 " << 0 << kept;
    QTest::newRow("empty folder") << QStringList() << "%1" << 0 << QStringList();
    QTest::newRow("link to a file outside: the link goes, its target stays")
        << QStringList { "l:enlace>../fuera.db" } << "%1" << 0 << QStringList();
    // A link to a folder counts as a folder and stays, whereas a link to a file is deleted as a
    // file.
    QTest::newRow("link to a folder outside is left alone")
        << QStringList { "l:enlace>.." } << "%1" << 0 << QStringList { "enlace" };
    // From here on the call is refused with -1. The test then compares the folder with its state
    // before the call, so the last column is not used in these rows.
    QTest::newRow("empty path") << full << "" << -1 << QStringList();
    QTest::newRow("blanks only") << full << "   " << -1 << QStringList();
    // This path names the real root of the machine and not a place in the scratch folders, so the
    // refusal has to come before anything is deleted.
    QTest::newRow("root folder") << full << "/" << -1 << QStringList();
    QTest::newRow("doubled root") << full << "//" << -1 << QStringList();
    QTest::newRow("drive without a backslash") << full << "C:" << -1 << QStringList();
    QTest::newRow("drive with a backslash") << full << "C:\\" << -1 << QStringList();
    QTest::newRow("path to a file") << full << "%1/a.db" << -1 << QStringList();
    QTest::newRow("missing folder") << full << "%1/no" << -1 << QStringList();
}

void TestXel::vaciarCarpeta()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, carpeta);
    QFETCH(int, expected);
    QFETCH(QStringList, remaining);

    build(folder(), setup);
    // Something outside the folder that must survive.
    build(m_scratch->root(), { QStringLiteral("f:fuera.db") });
    // Taken after the setup and before the call; for a refused path the folder must still match
    // this listing.
    const QStringList before = tree(folder());
    // replace() works in place, so it is given a copy of the fetched value, which is const.
    const QString path = QString(carpeta).replace(QLatin1String("%1"), folder());

    ScopedMessageRecorder recorder;
    QCOMPARE(Xel::VaciarCarpeta(path), expected);
    QCOMPARE(tree(folder()), expected == 0 ? remaining : before);
    QVERIFY2(QFileInfo::exists(m_scratch->root() + QStringLiteral("/fuera.db")), "outside file kept");
    QCOMPARE(recorder.count(), 0);
}

void TestXel::borrarContenidoCarpetaEmptiesTheFolder()
{
    // There is no return value to check, so the folder's contents afterwards are the evidence:
    // both files gone, the read-only one too, and the sub-folder kept.
    build(folder(), { QStringLiteral("f:a.jpg"), QStringLiteral("ro:b.jpg"), QStringLiteral("d:sub") });
    Xel::BorrarContenidoCarpeta(folder());
    QCOMPARE(tree(folder()), QStringList { QStringLiteral("sub/") });
    // Nothing happens, and nothing is reported, for a refused path.
    ScopedMessageRecorder recorder;
    Xel::BorrarContenidoCarpeta(QString());
    Xel::BorrarContenidoCarpeta(QStringLiteral("/"));
    QCOMPARE(recorder.count(), 0);
}

void TestXel::existeFicheroAPI_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("expected");

    QTest::newRow("file") << "a.db" << true;
    QTest::newRow("folder") << "sub" << true;
    QTest::newRow("hidden file") << ".oculto" << true;
    // Wildcards work here, unlike in BorrarFicheroAPI(), so a True does not say that a file of
    // this literal name exists.
    QTest::newRow("wildcard with a match") << "*.db" << true;
    QTest::newRow("wildcard matching a folder") << "s?b" << true;
    QTest::newRow("wildcard without a match") << "*.xyz" << false;
    QTest::newRow("missing file") << "b.db" << false;
    QTest::newRow("other case is another name") << "A.DB" << false;
    QTest::newRow("file in a sub-folder") << "sub/c.db" << true;
    QTest::newRow("empty text") << "" << false;
}

void TestXel::existeFicheroAPI()
{
    QFETCH(QString, ruta);
    QFETCH(bool, expected);

    build(folder(),
          { QStringLiteral("f:a.db"), QStringLiteral("f:.oculto"), QStringLiteral("d:sub"),
            QStringLiteral("f:sub/c.db") });
    ScopedMessageRecorder recorder;
    // An empty name must reach the procedure as empty text. Joined to the folder it would become
    // the path of the folder itself, which exists.
    const QString path = ruta.isEmpty() ? QString() : folder() + u'/' + ruta;
    QCOMPARE(DG::ExisteFicheroAPI(path), expected);
    QCOMPARE(recorder.count(), 0);
}

void TestXel::ejecutableAsociadoNeedsAnExistingFile_data()
{
    QTest::addColumn<QString>("fichero");

    QTest::newRow("empty name") << "";
    QTest::newRow("missing file") << "no.xls";
    // ExisteFicheroAPI() finds hidden files, but this procedure does not, so a True from the one
    // does not promise a program from the other.
    QTest::newRow("hidden file is not listed") << ".oculto.xls";
    QTest::newRow("a folder is no file") << "sub";
}

void TestXel::ejecutableAsociadoNeedsAnExistingFile()
{
    QFETCH(QString, fichero);

    build(folder(), { QStringLiteral("f:.oculto.xls"), QStringLiteral("d:sub") });
    ScopedMessageRecorder recorder;
    // Joining the empty name to the folder would test a folder path, which is the last row's case,
    // instead of an empty one.
    const QString path = fichero.isEmpty() ? QString() : folder() + u'/' + fichero;
    QCOMPARE(DG::EjecutableAsociado(path), QString());
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().text, QStringLiteral("No se encuentra el fichero."));
    QCOMPARE(recorder.last().icon, MessageIcon::Critical);
}

void TestXel::ejecutableAsociadoFindsTheDesktopAssociation()
{
    // The user's own association comes first: a program given by full path,
    // and one given by name and found on the search path.
    const QString applications = m_scratch->root() + QStringLiteral("/datos-xdg/applications");
    // Has to be a named object: a temporary would restore the variable at the end of this line. As
    // a local it is also restored when a comparison fails and leaves the function early.
    const ScopedEnv dataHome("XDG_DATA_HOME", m_scratch->root() + QStringLiteral("/datos-xdg"));
    build(m_scratch->root(), { QStringLiteral("f:abrir.sh=#!/bin/sh\n") });
    const QString program = m_scratch->root() + QStringLiteral("/abrir.sh");
    // build() makes plain files without the execute permission, so it is added here; the script
    // stands for a program that can be run.
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    // arg() fills in "%1" and leaves "%f" alone, since that is no numbered marker. The quotes
    // around the path belong to the desktop file and must not appear in the program returned.
    build(
        applications,
        { QStringLiteral("f:vennick-prueba.desktop=[Desktop Entry]\nType=Application\nName=Prueba\n"
                         "Exec=\"%1\" %f\n")
              .arg(program),
          QStringLiteral("f:vennick-sh.desktop=[Desktop Entry]\nType=Application\nName=Sh\nExec=sh %f\n") });
    // The first entry for text/plain names a desktop file that was not created, so the search has
    // to go on to the second one in the list.
    build(m_scratch->configDir(),
          { QStringLiteral("f:mimeapps.list=[Default Applications]\n"
                           "text/plain=vennick-falta.desktop;vennick-prueba.desktop;\n"
                           "text/html=vennick-sh.desktop\n") });
    build(folder(),
          { QStringLiteral("f:informe.txt=texto"), QStringLiteral("f:informe.html=<html></html>") });

    ScopedMessageRecorder recorder;
    QCOMPARE(DG::EjecutableAsociado(folder() + QStringLiteral("/informe.txt")), program);
    // Where sh lies differs between machines, so the expected path is looked up on the search path
    // instead of being written out.
    QCOMPARE(DG::EjecutableAsociado(folder() + QStringLiteral("/informe.html")),
             QStandardPaths::findExecutable(QStringLiteral("sh")));
    QCOMPARE(recorder.count(), 0);
}

// ---- window placement ----

void TestXel::posicionCentrada_data()
{
    QTest::addColumn<QSizeF>("formulario");
    QTest::addColumn<QRectF>("exterior");
    QTest::addColumn<QPointF>("expected");

    const QRectF screen(0, 0, 12000, 9000);
    // Left is (12000 - 4000) / 2 = 4000 and Top is (9000 - 3000) / 2 - 250 = 2750.
    QTest::newRow("on the screen: 250 twips above the middle")
        << QSizeF(4000, 3000) << screen << QPointF(4000, 2750);
    // A negative difference counts as 0 before the 250 are taken off, so Top is -250 and not (9000
    // - 10000) / 2 - 250 = -750.
    QTest::newRow("taller than the screen: Top -250") << QSizeF(4000, 10000) << screen << QPointF(4000, -250);
    QTest::newRow("wider than the screen: Left 0") << QSizeF(15000, 3000) << screen << QPointF(0, 2750);
    // (12000 - 11175) / 2 = 412.5: the halving comes after the rounding and its result is not
    // rounded again.
    QTest::newRow("halves stay") << QSizeF(11175, 3000) << screen << QPointF(412.5, 2750);
    // 12000 - 3999.6 = 8000.4 is rounded to 8000 and then halved to 4000; without the rounding
    // Left would be 4000.2.
    QTest::newRow("differences rounded to whole twips first")
        << QSizeF(3999.6, 3000) << screen << QPointF(4000, 2750);
    // Left is 1000 + (6000 - 2000) / 2 = 3000 and Top is 500 + (4000 - 1000) / 2 - 250 = 1750.
    QTest::newRow("over an owner: the owner's Left and Top added")
        << QSizeF(2000, 1000) << QRectF(1000, 500, 6000, 4000) << QPointF(3000, 1750);
    // Both differences are negative and count as 0, which leaves 1000 for Left and 500 - 250 = 250
    // for Top.
    QTest::newRow("larger than the owner: at its Left, 250 above its Top")
        << QSizeF(8000, 5000) << QRectF(1000, 500, 6000, 4000) << QPointF(1000, 250);
}

void TestXel::posicionCentrada()
{
    QFETCH(QSizeF, formulario);
    QFETCH(QRectF, exterior);
    QFETCH(QPointF, expected);
    QCOMPARE(DG::posicionCentrada(formulario, exterior), expected);
}

// The include that follows brings in the generated meta-object code. It is needed because the
// classes with Q_OBJECT are defined in this source file and not in a header.
VENNICK_TEST_MAIN(TestXel)
#include "tst_xel.moc"
