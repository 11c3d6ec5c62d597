// The data-check list: findings become numbered rows of errores, classified
// by the catalogue; counters, buttons and questions follow the program.
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/recordsetmodel.h"
#include "data/widgets/erroresfrm.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

using common::ProgramId;
using data::ErroresFRM;

// Needed to use these types as columns of the data tables and with QFETCH. The macro specialises a
// template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(common::ProgramId)
Q_DECLARE_METATYPE(common::MessageAnswer)

namespace {

// One row of errores as the tests compare it. The iderror key is left out because it depends on
// how many rows were inserted before.
struct Fila
{
    QString descripcion;
    int tipo = 0;
    QString ayuda;
    QString numero;
};

// Turns rows into text for failure messages, for example ("W x", 1, "hW", "Aviso Nº:001"). The
// last two values go into one arg call, so a percent mark inside the help text is not taken for a
// place of the number.
QString describir(const QList<Fila> &filas)
{
    QStringList partes;
    for (const Fila &f : filas)
        partes << QStringLiteral("(\"%1\", %2, \"%3\", \"%4\")")
                      .arg(f.descripcion)
                      .arg(f.tipo)
                      .arg(f.ayuda, f.numero);
    return partes.join(QStringLiteral(", "));
}

// A program context on fresh folders with the local report database on
// "v2008.xel" holding the two tables of the list (or no file at all).
class Entorno
{
public:
    // Paths and application name are set before the local databases are prepared, and fichero()
    // builds its path from that name. With conFichero false nothing is written, which gives the
    // tests a database that cannot be opened.
    explicit Entorno(ProgramId programa, bool conFichero = true)
        : m_contexto(programa)
    {
        common::OMiPrograma &p = m_contexto.programa();
        p.LocalPath = m_carpetas.installDir();
        p.VennickData_Path = m_carpetas.dataRoot();
        p.NombreAplicacion = common::programIdName(programa);
        data::prepararBasesDatosLocales(m_contexto, m_informes, m_ayuda);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        if (conFichero)
            crearFichero();
    }
    // The connection of crearFichero stays open for the whole test because filasEnTabla uses it.
    // No handle to it is kept as a member, so it can be removed here; when no file was made, the
    // name is unknown and the call does nothing.
    ~Entorno()
    {
        QSqlDatabase::removeDatabase(QStringLiteral("tst-v2008"));
        common::ProgramContext::setCurrent(m_previo);
    }

    QString fichero() const
    {
        return m_carpetas.dataRoot() + u'/' + m_contexto.programa().NombreAplicacion
            + QStringLiteral("/datoslocales/v2008.xel");
    }
    data::OConexionBasedatos &informes() { return m_informes; }
    // Stays empty when the file was created completely; otherwise it holds the text of the latest
    // failure. The constructor cannot stop a test, so the tests check it.
    QString error;

    // Counts on a connection of its own, so it tells what is stored in the file and not what the
    // window shows. The answer is -1 when the query cannot run, which keeps a failure apart from
    // an empty table.
    int filasEnTabla()
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("tst-v2008")));
        return q.exec(QStringLiteral("select count(*) from errores")) && q.next() ? q.value(0).toInt() : -1;
    }

private:
    void crearFichero()
    {
        // SQLite creates a missing file but not the folders above it.
        QDir().mkpath(QFileInfo(fichero()).absolutePath());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-v2008"));
        db.setDatabaseName(fichero());
        if (!db.open()) {
            error = db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        const QStringList sentencias {
            QStringLiteral(
                "CREATE TABLE tipoerrores (idtipoerror BIGINT NOT NULL PRIMARY KEY, tipoerror SMALLINT,"
                " descripcion TEXT, ayuda TEXT)"),
            QStringLiteral(
                "CREATE TABLE errores (iderror INTEGER PRIMARY KEY AUTOINCREMENT, tipoerror SMALLINT,"
                " descripcion TEXT, ayuda TEXT, numero VARCHAR(20))"),
        };
        for (const QString &s : sentencias)
            if (!q.exec(s))
                error = q.lastError().text();
        q.prepare(QStringLiteral("INSERT INTO tipoerrores VALUES (?, ?, ?, ?)"));
        // The four cases the tests rely on: 10 is a warning (type 1), 20 an error (type -1) with
        // Null help, 30 has a Null type, and 40 has a type that is neither. A QVariant built from
        // a type alone is bound as SQL Null.
        const QList<QVariantList> catalogo {
            { 10, 1, QStringLiteral("W"), QStringLiteral("hW") },
            { 20, -1, QStringLiteral("E"), QVariant(QMetaType::fromType<QString>()) },
            { 30, QVariant(QMetaType::fromType<int>()), QStringLiteral("N"), QStringLiteral("hN") },
            { 40, 5, QStringLiteral("O"), QStringLiteral("hO") },
        };
        for (const QVariantList &fila : catalogo) {
            // The values fill the placeholders from left to right. Running the query starts the
            // positions again from the first, so one prepared statement serves all the rows.
            for (const QVariant &v : fila)
                q.addBindValue(v);
            if (!q.exec())
                error = q.lastError().text();
        }
    }

    testsupport::ScratchFolders m_carpetas;
    // Mutable because fichero() is const and still has to call programa() on it.
    mutable common::ProgramContext m_contexto;
    data::OConexionBasedatos m_informes;
    data::OConexionBasedatos m_ayuda;
    common::ProgramContext *m_previo = nullptr;
};

// Reads the rows through the window's own recordset, in the order it currently has, so the result
// changes after VerErrores sorts the list. A Null help text comes out as an empty string.
QList<Fila> filasListadas(const ErroresFRM &w)
{
    data::Recordset *rs = w.errores();
    QList<Fila> filas;
    const int d = rs->fieldIndex(u"descripcion"), t = rs->fieldIndex(u"tipoerror"),
              a = rs->fieldIndex(u"ayuda"), n = rs->fieldIndex(u"numero");
    for (int i = 0; i < rs->recordCount(); ++i)
        filas.append({ rs->valueAt(i, d).toString(), rs->valueAt(i, t).toInt(), rs->valueAt(i, a).toString(),
                       rs->valueAt(i, n).toString() });
    return filas;
}

// QList needs this to compare two lists of rows. QString treats null and empty as equal, so a Null
// help text read from the table matches QString() in the expected rows.
bool operator==(const Fila &a, const Fila &b)
{
    return a.descripcion == b.descripcion && a.tipo == b.tipo && a.ayuda == b.ayuda && a.numero == b.numero;
}

// Ends the whole test program when the control is missing, naming it, so callers can use the
// result without checking for null.
template<typename T> T *control(QWidget *w, const char *nombre)
{
    T *c = w->findChild<T *>(QLatin1String(nombre));
    if (!c)
        qFatal("no control %s", nombre);
    return c;
}

// Uses isHidden, which reports the button's own setting, because isVisible would be false for
// every button while the window is not yet shown. A part of the result reads, for example,
// "Continuar:oculto/activo": hidden and enabled are separate states.
QString estadoBotones(ErroresFRM *w)
{
    QStringList partes;
    for (const char *nombre : { "ContinuarWarning", "Continuar", "SaliryRevisar" }) {
        auto *b = control<QPushButton>(w, nombre);
        partes << QLatin1String(nombre) + QLatin1Char(':') + (b->isHidden() ? u"oculto" : u"visible")
                + QLatin1Char('/') + (b->isEnabled() ? u"activo" : u"inactivo");
    }
    return partes.join(u' ');
}

} // namespace

// The tests share state beyond their own window: the shared list behind instancia(), the findings
// receiver and the owner of report windows. A test that changes one of them has to leave it
// restored, or rely on cleanup for it.
class TestErroresFRM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void findingsBecomeNumberedRows();
    void aFindingMadeTwiceIsListedOnce();
    void unclassifiedFindingsAreErrors_data();
    void unclassifiedFindingsAreErrors();
    void countsAndHeadingsInSpanish_data();
    void countsAndHeadingsInSpanish();
    void buttonsFollowFindingsAndProgram_data();
    void buttonsFollowFindingsAndProgram();
    void continuarAsksBeforeRaising_data();
    void continuarAsksBeforeRaising();
    void keysPressTheShownButtons_data();
    void keysPressTheShownButtons();
    void leavingUnloadsAndEmptiesTheList();
    void quintaraReportsAnUnopenableDatabase_data();
    void quintaraReportsAnUnopenableDatabase();
    void enginesReachTheSharedList();
    void aReportWindowOwnsTheListsMadeMeanwhile();
};

// QTest calls this after every test and every data row, also after a failure. It deletes windows
// whose deletion is still pending and detaches the findings receiver, which in
// enginesReachTheSharedList is a local variable that no longer exists by then.
void TestErroresFRM::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    common::setFindings(nullptr);
}

void TestErroresFRM::findingsBecomeNumberedRows()
{
    Entorno e(ProgramId::Halvex);
    QVERIFY2(e.error.isEmpty(), qPrintable(e.error));
    common::ScopedMessageRecorder mensajes;
    QPointer<ErroresFRM> w = new ErroresFRM();
    QCOMPARE(w->windowTitle(), QStringLiteral("Comprobación de los Datos"));
    // An empty list mentions errors only; the part about warnings appears once there is a finding.
    QCOMPARE(control<QLabel>(w, "Label1")->text(), QStringLiteral("Encontrados 0 errores"));
    QVERIFY(!w->HayError());
    QVERIFY(w->isHidden());

    // The catalogue text and the given text are joined with a space, "W" and "x" giving "W x".
    // With an empty text the space remains, as in "E " below.
    w->AñadirError(10, QStringLiteral("x"));
    QVERIFY2(w->isVisible(), "the first finding shows the list");
    QCOMPARE(w->parentWidget(), data::reportWindowOwner());
    w->AñadirError(20, QString());
    w->AñadirError(10, QStringLiteral("y"));

    // Warnings and errors are numbered separately: the error arriving between two warnings is
    // number 001 of its kind, and the second warning is 002.
    const QList<Fila> llegada {
        { QStringLiteral("W x"), 1, QStringLiteral("hW"), QStringLiteral("Aviso Nº:001") },
        { QStringLiteral("E "), -1, QString(), QStringLiteral("Error Nº:001") },
        { QStringLiteral("W y"), 1, QStringLiteral("hW"), QStringLiteral("Aviso Nº:002") }
    };
    QVERIFY2(filasListadas(*w) == llegada, qPrintable(describir(filasListadas(*w))));
    QCOMPARE(e.filasEnTabla(), 3);
    QVERIFY(w->HayError());
    QCOMPARE(w->NumErrores, 1);
    QCOMPARE(w->NumAvisos, 2);
    for (const char *nombre : { "Label1", "Label2", "Label3" })
        QCOMPARE(control<QLabel>(w, nombre)->text(), QStringLiteral("Encontrados 1 error y 2 avisos"));

    w->VerErrores();
    // VerErrores sorts by type, so the error (-1) comes before the warnings (1), which keep their
    // order of arrival.
    const QList<Fila> ordenadas { llegada[1], llegada[0], llegada[2] };
    QVERIFY2(filasListadas(*w) == ordenadas, qPrintable(describir(filasListadas(*w))));
    // The help text follows the selected row.
    QVERIFY(w->errores()->moveToRow(1));
    QCOMPARE(control<QTextEdit>(w, "textoint")->toPlainText(), QStringLiteral("hW"));
    QCOMPARE(mensajes.count(), 0);
    delete w;
    // Deleting the window also removes its rows from the file.
    QCOMPARE(e.filasEnTabla(), 0);
}

void TestErroresFRM::aFindingMadeTwiceIsListedOnce()
{
    // The valuation and the report's rules both check the valuing company:
    // the list shows the finding once, a finding of another text still shows,
    // and once emptied the list takes the finding again.
    Entorno e(ProgramId::Quintara);
    QVERIFY2(e.error.isEmpty(), qPrintable(e.error));
    common::ScopedMessageRecorder mensajes;
    QPointer<ErroresFRM> w = new ErroresFRM();
    w->AñadirError(10, QString());
    w->AñadirError(20, QString());
    // Taken after the first two findings, so the later comparison fails only for messages that the
    // repeated findings cause.
    const qsizetype preguntas = mensajes.count();
    w->AñadirError(10, QString());
    w->AñadirError(20, QString());
    QCOMPARE(mensajes.count(), preguntas);
    const QList<Fila> una {
        { QStringLiteral("W "), 1, QStringLiteral("hW"), QStringLiteral("Aviso Nº:001") },
        { QStringLiteral("E "), -1, QString(), QStringLiteral("Error Nº:001") },
    };
    QVERIFY2(filasListadas(*w) == una, qPrintable(describir(filasListadas(*w))));
    QCOMPARE(w->NumAvisos, 1);
    QCOMPARE(w->NumErrores, 1);
    // The same number with another text is a different finding and makes a third row.
    w->AñadirError(10, QStringLiteral("2024"));
    QCOMPARE(e.filasEnTabla(), 3);
    // Connecting again empties the list and also forgets which findings were made. Finding 10 is
    // accepted once more, and the table holds 1 row: not 4, and not 0.
    w->ConectarDAtos();
    w->AñadirError(10, QString());
    QCOMPARE(e.filasEnTabla(), 1);
    delete w;
}

void TestErroresFRM::unclassifiedFindingsAreErrors_data()
{
    QTest::addColumn<bool>("conFichero");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("numero");

    // Number 99 has no catalogue row, so the description is the given text alone, without a
    // prefix, and the type falls back to -1.
    QTest::newRow("sin fila en el catálogo") << true << 99 << "texto" << -1 << "Error Nº:001";
    // The catalogue row exists, so its text "N" is still put in front; only the missing type is
    // replaced by -1.
    QTest::newRow("TipoError Null") << true << 30 << "N texto" << -1 << "Error Nº:001";
    // Number 10 is a warning in the catalogue. Without the database that cannot be read, so the
    // finding is listed as an error.
    QTest::newRow("base de datos que no abre") << false << 10 << "texto" << -1 << "Error Nº:001";
    // Type 5 is kept as it is. Such a finding is listed and counts for HayError, but gets no
    // number and leaves the buttons alone.
    QTest::newRow("otro tipo: sin número") << true << 40 << "O texto" << 5 << "";
}

void TestErroresFRM::unclassifiedFindingsAreErrors()
{
    QFETCH(bool, conFichero);
    QFETCH(int, id);
    QFETCH(QString, descripcion);
    QFETCH(int, tipo);
    QFETCH(QString, numero);
    Entorno e(ProgramId::Halvex, conFichero);
    QVERIFY2(e.error.isEmpty(), qPrintable(e.error));
    QCOMPARE(QFile::exists(e.fichero()), conFichero);
    common::ScopedMessageRecorder mensajes;
    QPointer<ErroresFRM> w = new ErroresFRM();
    // Taken before the finding, so the branch for type 5 can show that the buttons have not
    // changed.
    const QString antes = estadoBotones(w);

    w->AñadirError(id, QStringLiteral("texto"));
    QVERIFY(w->HayError());
    QVERIFY(w->isVisible());
    const QList<Fila> filas = filasListadas(*w);
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas[0].descripcion, descripcion);
    QCOMPARE(filas[0].tipo, tipo);
    QCOMPARE(filas[0].numero, numero);
    if (tipo == -1)
        QCOMPARE(estadoBotones(w),
                 QStringLiteral("ContinuarWarning:oculto/inactivo Continuar:visible/inactivo "
                                "SaliryRevisar:visible/inactivo"));
    else
        QCOMPARE(estadoBotones(w), antes);
    // SQLite would normally create a missing file on opening, so this shows that trying to open
    // the database leaves nothing behind.
    if (!conFichero)
        QVERIFY2(!QFile::exists(e.fichero()), "no file may be created");
    QCOMPARE(mensajes.count(), 0);
    delete w;
}

void TestErroresFRM::countsAndHeadingsInSpanish_data()
{
    QTest::addColumn<QList<int>>("hallazgos");
    QTest::addColumn<QString>("contador");
    // Each word agrees with its own count: 1 takes the singular and 0 the plural, as in "0 errores
    // y 1 aviso".
    QTest::newRow("one warning") << QList<int> { 10 } << "Encontrados 0 errores y 1 aviso";
    QTest::newRow("one error") << QList<int> { 20 } << "Encontrados 1 error y 0 avisos";
    QTest::newRow("several of each") << QList<int> { 20, 10, 20, 10, 10 }
                                     << "Encontrados 2 errores y 3 avisos";
}

void TestErroresFRM::countsAndHeadingsInSpanish()
{
    QFETCH(QList<int>, hallazgos);
    QFETCH(QString, contador);
    Entorno e(ProgramId::Halvex);
    QVERIFY2(e.error.isEmpty(), qPrintable(e.error));
    common::ScopedMessageRecorder mensajes;
    QPointer<ErroresFRM> w = new ErroresFRM();
    // Each finding of its own year: none repeats another.
    for (qsizetype i = 0; i < hallazgos.size(); ++i)
        w->AñadirError(hallazgos.at(i), QString::number(2020 + i));
    QCOMPARE(control<QLabel>(w, "Label1")->text(), contador);
    // Reads the headings from the model and trims them, so that spaces around a heading do not
    // matter. The number of columns is checked too, since the whole list is compared.
    const data::RecordsetModel *m = w->modelo();
    QStringList encabezados;
    for (int c = 0; c < m->columnCount(); ++c)
        encabezados << m->headerData(c, Qt::Horizontal).toString().trimmed();
    QCOMPARE(encabezados,
             QStringList({ QStringLiteral("Nº"), QStringLiteral("Tipo"), QStringLiteral("Número"),
                           QStringLiteral("Descripción del Error") }));
    delete w;
}

void TestErroresFRM::buttonsFollowFindingsAndProgram_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QList<int>>("hallazgos");
    QTest::addColumn<QString>("alCargar");
    QTest::addColumn<QString>("trasHallazgos");

    // On loading, Halvex shows only the button for going on with warnings, not yet enabled.
    // Quintara has both buttons for going on enabled from the start, though Continuar is still
    // hidden.
    const QString cargaHalvex = QStringLiteral(
        "ContinuarWarning:visible/inactivo Continuar:oculto/inactivo SaliryRevisar:oculto/inactivo");
    const QString cargaQuintara = QStringLiteral(
        "ContinuarWarning:visible/activo Continuar:oculto/activo SaliryRevisar:oculto/inactivo");
    // The first finding brings out SaliryRevisar. With warnings alone, ContinuarWarning remains
    // the way to go on.
    QTest::newRow("halvex, solo avisos") << ProgramId::Halvex << QList<int> { 10, 10 } << cargaHalvex
                                         << "ContinuarWarning:visible/inactivo Continuar:oculto/inactivo "
                                            "SaliryRevisar:visible/inactivo";
    // One error swaps ContinuarWarning for Continuar, and the warning that follows it does not
    // swap them back.
    QTest::newRow("halvex, un error entre avisos")
        << ProgramId::Halvex << QList<int> { 10, 20, 10 } << cargaHalvex
        << "ContinuarWarning:oculto/inactivo Continuar:visible/inactivo SaliryRevisar:visible/inactivo";
    QTest::newRow("merovane, un error") << ProgramId::Merovane << QList<int> { 20 } << cargaHalvex
                                        << "ContinuarWarning:oculto/inactivo Continuar:visible/inactivo "
                                           "SaliryRevisar:visible/inactivo";
    QTest::newRow("quintara, solo avisos: responden ya")
        << ProgramId::Quintara << QList<int> { 10 } << cargaQuintara
        << "ContinuarWarning:visible/activo Continuar:oculto/activo SaliryRevisar:visible/activo";
    QTest::newRow("quintara, un error") << ProgramId::Quintara << QList<int> { 20 } << cargaQuintara
                                        << "ContinuarWarning:oculto/activo Continuar:visible/activo "
                                           "SaliryRevisar:visible/activo";
}

void TestErroresFRM::buttonsFollowFindingsAndProgram()
{
    QFETCH(ProgramId, programa);
    QFETCH(QList<int>, hallazgos);
    QFETCH(QString, alCargar);
    QFETCH(QString, trasHallazgos);
    Entorno e(programa);
    common::ScopedMessageRecorder mensajes;
    QPointer<ErroresFRM> w = new ErroresFRM();
    QCOMPARE(estadoBotones(w), alCargar);
    for (int id : hallazgos)
        w->AñadirError(id, QString());
    QCOMPARE(estadoBotones(w), trasHallazgos);
    // Enabling changes no visibility: the expected text is the earlier one with each "inactivo"
    // turned into "activo". Parts that already read "activo" do not contain the longer word and
    // stay the same.
    w->HabilitarBotones();
    QCOMPARE(estadoBotones(w),
             QString(trasHallazgos).replace(QStringLiteral("inactivo"), QStringLiteral("activo")));
    delete w;
}

void TestErroresFRM::continuarAsksBeforeRaising_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<common::MessageAnswer>("respuesta");
    QTest::addColumn<QString>("inicio");

    const QString halvex = QStringLiteral(
        "Halvex ha detectado incongruencias en los datos facilitados; asegúrese de que los datos "
        "introducidos en "
        "el formulario 'Datos Económico-Financieros' son correctos. Vorenta-Report no puede realizar una "
        "correcta "
        "valoración del proyecto empresarial si existen errores, no obstante, si ha revisado los datos y "
        "cree que "
        "son correctos pulse 'Aceptar' para continuar con el informe. En ningún caso podemos garantizar el "
        "contenido que en éste aparezca.");
    QTest::newRow("halvex, Aceptar") << ProgramId::Halvex << common::MessageAnswer::Ok << halvex;
    QTest::newRow("halvex, Cancelar") << ProgramId::Halvex << common::MessageAnswer::Cancel << halvex;
    // The question differs only in the program name. The first 6 characters, "Halvex", are
    // replaced in a copy, because the original text is const.
    QTest::newRow("merovane, Aceptar") << ProgramId::Merovane << common::MessageAnswer::Ok
                                       << QString(halvex).replace(0, 6, QStringLiteral("Merovane"));
    QTest::newRow("quintara, Cancelar")
        << ProgramId::Quintara << common::MessageAnswer::Cancel
        << QStringLiteral(
               "Quintara ha detectado incongruencias en los datos facilitados para la valoración de la "
               "empresa; asegúrese de que los datos introducidos en el 'Paso 2' y 'Paso 3' son "
               "correctos. Vorenta-Report no puede realizar una correcta valoración de la empresa si "
               "existen errores, no obstante, si ha revisado los datos y cree que son correctos pulse "
               "'Aceptar' para continuar con el informe. En ningún caso podemos garantizar el contenido "
               "que en éste aparezca.");
}

void TestErroresFRM::continuarAsksBeforeRaising()
{
    QFETCH(ProgramId, programa);
    QFETCH(common::MessageAnswer, respuesta);
    QFETCH(QString, inicio);
    Entorno e(programa);
    common::ScopedMessageRecorder mensajes;
    QPointer<ErroresFRM> w = new ErroresFRM();
    QSignalSpy continuar(w.data(), &ErroresFRM::Continuar);
    w->AñadirError(20, QStringLiteral("x"));
    // Halvex and Merovane keep the buttons disabled until this call, and a disabled button ignores
    // the clicks below.
    w->HabilitarBotones();

    // The answer must be waiting before the click, since the question is asked and answered while
    // the click is being handled.
    mensajes.queueAnswer(respuesta);
    QTest::mouseClick(control<QPushButton>(w, "Continuar"), Qt::LeftButton);
    QCOMPARE(mensajes.count(), 1);
    QCOMPARE(mensajes.last().text, inicio);
    QCOMPARE(mensajes.last().icon, common::MessageIcon::Information);
    QCOMPARE(mensajes.last().buttons, common::MessageButtons::OkCancel);
    QCOMPARE(continuar.count(), respuesta == common::MessageAnswer::Ok ? 1 : 0);
    QVERIFY2(!w->descargando() && w->HayError(), "Continuar leaves the list loaded");

    // "Continuar Informe" raises the event without asking.
    mensajes.clear();
    // With an error listed this button is hidden, but it is enabled, and QTest delivers the click
    // straight to it. The signal count rises by one whatever the earlier answer was: from 1 to 2
    // after Aceptar, from 0 to 1 after Cancelar.
    QTest::mouseClick(control<QPushButton>(w, "ContinuarWarning"), Qt::LeftButton);
    QCOMPARE(mensajes.count(), 0);
    QCOMPARE(continuar.count(), respuesta == common::MessageAnswer::Ok ? 2 : 1);
    delete w;
}

void TestErroresFRM::keysPressTheShownButtons_data()
{
    QTest::addColumn<QList<int>>("hallazgos");
    QTest::addColumn<QKeySequence>("tecla");
    QTest::addColumn<QString>("evento");

    const QList<int> avisos { 10 };
    const QList<int> error { 10, 20 };
    // Enter presses a different button depending on the findings: it goes on when there are only
    // warnings, and leaves to revise as soon as there is an error.
    QTest::newRow("avisos, Enter continúa") << avisos << QKeySequence(Qt::Key_Return) << "Continuar";
    QTest::newRow("avisos, Alt+C continúa") << avisos << QKeySequence(Qt::ALT | Qt::Key_C) << "Continuar";
    QTest::newRow("avisos, Alt+S sale") << avisos << QKeySequence(Qt::ALT | Qt::Key_S) << "SaliryRevisar";
    QTest::newRow("error, Enter sale a revisar") << error << QKeySequence(Qt::Key_Return) << "SaliryRevisar";
    QTest::newRow("error, Alt+A acepta los errores")
        << error << QKeySequence(Qt::ALT | Qt::Key_A) << "Continuar";
    // The letter C belongs to ContinuarWarning, which an error hides, and a hidden button does not
    // answer to its key. No event is expected.
    QTest::newRow("error, Alt+C ya no está") << error << QKeySequence(Qt::ALT | Qt::Key_C) << "";
}

void TestErroresFRM::keysPressTheShownButtons()
{
    QFETCH(QList<int>, hallazgos);
    QFETCH(QKeySequence, tecla);
    QFETCH(QString, evento);
    Entorno e(ProgramId::Halvex);
    common::ScopedMessageRecorder mensajes;
    // Answers the question that Continuar asks when there are errors. In the rows with warnings
    // only, nothing is asked and the answer stays unused.
    mensajes.queueAnswer(common::MessageAnswer::Ok);
    QPointer<ErroresFRM> w = new ErroresFRM();
    QStringList eventos;
    connect(w, &ErroresFRM::Continuar, this, [&] { eventos << QStringLiteral("Continuar"); });
    connect(w, &ErroresFRM::SaliryRevisar, this, [&] { eventos << QStringLiteral("SaliryRevisar"); });
    for (int id : hallazgos)
        w->AñadirError(id, QString());
    w->HabilitarBotones();
    w->activateWindow();
    // Qt delivers shortcuts only in the active window, so the test waits until the window system
    // has activated it.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The list has the focus, as after a click on a finding.
    control<QTableView>(w, "ListaFacturasPeriodicas")->setFocus();

    QTest::keySequence(w.data(), tecla);
    // A mnemonic's click lands once the button's press has been shown.
    QTest::qWait(300);
    QCOMPARE(eventos.join(u' '), evento);
    // The rows that leave the list unload it, and its deletion may already have run during the
    // wait. In the other rows the window still exists and has to go before `eventos`, which its
    // connections refer to.
    if (!w.isNull())
        delete w;
}

void TestErroresFRM::leavingUnloadsAndEmptiesTheList()
{
    Entorno e(ProgramId::Halvex);
    common::ScopedMessageRecorder mensajes;
    QPointer<ErroresFRM> w = new ErroresFRM();
    QStringList eventos;
    connect(w, &ErroresFRM::SaliryRevisar, this, [&] { eventos << QStringLiteral("SaliryRevisar"); });
    connect(w, &ErroresFRM::descargado, this, [&] { eventos << QStringLiteral("descargado"); });
    w->AñadirError(10, QStringLiteral("x"));
    w->HabilitarBotones();
    QCOMPARE(e.filasEnTabla(), 1);

    QTest::mouseClick(control<QPushButton>(w, "SaliryRevisar"), Qt::LeftButton);
    // SaliryRevisar is raised before the list unloads, so a receiver is told of the choice first
    // and of the unloading afterwards.
    QCOMPARE(eventos, (QStringList { QStringLiteral("SaliryRevisar"), QStringLiteral("descargado") }));
    QVERIFY(!w->HayError());
    QVERIFY(w->isHidden());
    QCOMPARE(e.filasEnTabla(), 0);
    // Unloading only schedules the deletion, which is why the window could still be questioned
    // above. This call carries the deletion out without waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(w.isNull(), "an unloaded list goes away");
    // Destroying the window must not raise descargado a second time.
    QCOMPARE(eventos.size(), 2);
}

void TestErroresFRM::quintaraReportsAnUnopenableDatabase_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<int>("mensajes");
    QTest::newRow("halvex: en silencio") << ProgramId::Halvex << 0;
    QTest::newRow("merovane: en silencio") << ProgramId::Merovane << 0;
    QTest::newRow("quintara: con mensaje") << ProgramId::Quintara << 1;
}

void TestErroresFRM::quintaraReportsAnUnopenableDatabase()
{
    QFETCH(ProgramId, programa);
    QFETCH(int, mensajes);
    Entorno e(programa, false);
    common::ScopedMessageRecorder recorder;
    QPointer<ErroresFRM> w = new ErroresFRM();
    // The message comes while the window is being built, before any finding is added. Only
    // Quintara gives one; the other two programs stay silent.
    QCOMPARE(recorder.count(), mensajes);
    if (mensajes) {
        // Only the start of the text is compared; what follows it is left open.
        QVERIFY2(recorder.last().text.startsWith(QStringLiteral("Error en Form_load: Errores ")),
                 qPrintable(recorder.last().text));
        QCOMPARE(recorder.last().icon, common::MessageIcon::Critical);
    }
    delete w;
}

void TestErroresFRM::enginesReachTheSharedList()
{
    Entorno e(ProgramId::Halvex);
    common::ScopedMessageRecorder mensajes;
    data::ListaErroresFindings sink;
    common::setFindings(&sink);
    QVERIFY(!ErroresFRM::hayInstancia());
    QVERIFY(!common::findings()->HayError());

    common::findings()->AñadirError(20, QStringLiteral("motor"));
    // The first finding sent through the common interface creates the shared window, with no need
    // for the caller to know of it.
    QVERIFY(ErroresFRM::hayInstancia());
    ErroresFRM *w = ErroresFRM::instancia();
    QVERIFY(common::findings()->HayError());
    // value(0) gives an empty Fila when the list has no rows, so the comparison fails in an
    // orderly way where an index would be out of range.
    QCOMPARE(filasListadas(*w).value(0).descripcion, QStringLiteral("E motor"));
    QCOMPARE(ErroresFRM::instancia(), w);

    w->Unload();
    // The shared list stops counting as loaded at once, although the object itself lives on until
    // its deferred deletion is carried out two lines further down.
    QVERIFY(!ErroresFRM::hayInstancia());
    QVERIFY(!common::findings()->HayError());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next computation loads a fresh list with counters from zero.
    common::findings()->AñadirError(20, QString());
    QCOMPARE(filasListadas(*ErroresFRM::instancia()).value(0).numero, QStringLiteral("Error Nº:001"));
    delete ErroresFRM::instancia();
}

void TestErroresFRM::aReportWindowOwnsTheListsMadeMeanwhile()
{
    Entorno e(ProgramId::Halvex);
    common::ScopedMessageRecorder mensajes;
    // Remembered before any window is registered, so the test can check that exactly this owner
    // returns.
    QWidget *suplente = data::reportWindowOwner();
    auto *ventana = new QWidget;
    data::setReportWindowOwner(ventana);
    QCOMPARE(data::reportWindowOwner(), ventana);
    QPointer<ErroresFRM> durante = ErroresFRM::instancia();
    // The parent is chosen when the list is made: it is the window registered at that moment.
    QCOMPARE(durante->parentWidget(), ventana);

    // Unloading the report window brings the stand-in back.
    data::setReportWindowOwner(nullptr);
    QCOMPARE(data::reportWindowOwner(), suplente);
    auto *otra = new QWidget;
    data::setReportWindowOwner(otra);
    delete otra;
    // Deleting the registered window has the same effect as registering null, so the owner never
    // stays a deleted window.
    QCOMPARE(data::reportWindowOwner(), suplente);

    // The list went with the window that owned it.
    delete ventana;
    // `ventana` was no longer registered, but it was still the parent of the list, and Qt deletes
    // children together with their parent. The shared instance is forgotten with it.
    QVERIFY(durante.isNull());
    QVERIFY(!ErroresFRM::hayInstancia());
    QPointer<ErroresFRM> despues = ErroresFRM::instancia();
    // The next request makes a new list, now under the owner that was there at the beginning.
    QCOMPARE(despues->parentWidget(), suplente);
    delete despues;
}

VENNICK_TEST_WIDGETS_MAIN(TestErroresFRM)
#include "tst_erroresfrm.moc"
