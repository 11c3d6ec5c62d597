// The e-mail window: recipients read from the known tables with the record
// key bound, the body filled from the template, and the hand-off to the mail
// program through a recorded launcher.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/frm_email.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using data::frm_EMail;

namespace {

// One call made through the launcher set in Entorno::abrir. The arguments stay a list, so a test
// can tell one argument holding spaces from several arguments.
struct Llamada
{
    QString programa;
    QStringList argumentos;
};

// One test's world: scratch folders, an SQLite file with the recipient
// tables, a desktop database object on it as the program's Miconexion, and
// a message recorder.
class Entorno
{
public:
    // Writes the SQLite file through a temporary connection, closes it, and only then points
    // m_conexion at the same file. The context becomes the current one as the last step, when
    // Miconexion is already in place.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        m_contexto.programa().LocalPath = m_carpetas.installDir();
        m_fichero = m_carpetas.dataRoot() + QStringLiteral("/correo.xel");
        {
            // The inner block ends the life of db and of the query before removeDatabase runs. Qt
            // warns and leaves queries unusable when a connection is removed while a handle to it
            // still exists.
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_email_prep"));
            db.setDatabaseName(m_fichero);
            // A constructor cannot use QVERIFY usefully, so the outcome is kept here: the result
            // of open(), turned false by any statement that fails. Tests check preparado() before
            // opening a window.
            m_preparado = db.open();
            // Record 7 has a main address and two further ones, 8 has a Null main address, 9 shows
            // whether rows of other keys leak in, and 10 stores an address with a query part. No
            // row uses key 42. The table otra has the columns of fichas and a row for key 7, so an
            // empty list for it cannot be explained by a failing query or missing data.
            const char *sentencias[] = {
                "create table fichas (idficha integer primary key, PersonaContacto text, email text)",
                "create table emails_cliente (idemail integer primary key, idficha integer, email text, "
                "personacontacto text)",
                "create table emails_proveedores (idemail integer primary key, idficha integer, email text, "
                "personacontacto text)",
                "create table otra (idficha integer, PersonaContacto text, email text)",
                "insert into fichas values (7, 'Ana', 'ana@empresa.es')",
                "insert into fichas values (8, 'Luis', null)",
                "insert into fichas values (9, 'Eva', 'eva@otra.es')",
                "insert into fichas values (10, 'Malo', 'alguien@ejemplo.es?attach=/ruta')",
                "insert into emails_cliente values (1, 7, 'compras@empresa.es', '')",
                "insert into emails_cliente values (2, 7, 'pepe@empresa.es', 'Pepe')",
                "insert into emails_cliente values (3, 9, 'nada@otra.es', 'X')",
                "insert into emails_proveedores values (1, 7, 'prov@empresa.es', 'Prov')",
                "insert into otra values (7, 'Intruso', 'intruso@x.es')",
            };
            QSqlQuery q(db);
            for (const char *s : sentencias)
                if (!q.exec(QString::fromLatin1(s)))
                    m_preparado = false;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_email_prep"));
        m_conexion.setAccess(true);
        m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_conexion.BaseDatos_NombreBaseDatos = m_fichero;
        m_conexion.setPrograma(&m_contexto.programa());
        m_contexto.Miconexion = &m_conexion;
        // setCurrent hands back the context it replaces, which the destructor puts back.
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    // The body of the destructor runs before the members are destroyed, so the current context
    // never points at a destroyed m_contexto.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    bool preparado() const { return m_preparado; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

    // A window initialised for the record, with a recording launcher
    // answering `salida`.
    frm_EMail *abrir(qint32 id, const QString &tabla,
                     const QString &plantilla = QStringLiteral("Hola @cliente@"),
                     const QString &adjunto = QString(), int salida = 0)
    {
        // Allocated on the heap because WA_DeleteOnClose makes the window delete itself when
        // closed. Tests hold it in a QPointer and delete it themselves when nothing has closed it.
        auto *w = new frm_EMail;
        w->setAttribute(Qt::WA_DeleteOnClose);
        // The lambda keeps a pointer to this Entorno, so the window must not send anything after
        // the Entorno is gone. It replaces the launcher before the window is shown, so pressing
        // Enviar only appends to m_llamadas and gets `salida` back as the exit code.
        w->setLanzador([this, salida](const QString &p, const QStringList &a) {
            m_llamadas.append({ p, a });
            return salida;
        });
        // The subject starts with a space on purpose: the tests expect it unchanged, both in the
        // subject box and after --subject.
        w->Inicializar(id, tabla, QStringLiteral(" Informe de ACME"), plantilla, QStringLiteral("ACME"),
                       adjunto);
        w->show();
        return w;
    }
    const QList<Llamada> &llamadas() const { return m_llamadas; }

private:
    // Declared first and therefore destroyed last, after the connection object that works on a
    // file inside these folders.
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    data::OConexionBasedatos m_conexion;
    common::ScopedMessageRecorder m_mensajes;
    QString m_fichero;
    bool m_preparado = false;
    QList<Llamada> m_llamadas;
};

// Reads the entries in the order the box holds them. The pointer is tested in the loop condition,
// so a null one gives an empty list and is not dereferenced.
QStringList entradas(frm_EMail *w)
{
    auto *combo = w->findChild<QComboBox *>(QStringLiteral("email"));
    QStringList r;
    for (int i = 0; combo && i < combo->count(); ++i)
        r << combo->itemText(i);
    return r;
}

// The window keeps ownership of the box. Callers also use lineEdit(), which Qt returns as null for
// a combo box that is not editable, so these tests depend on the box staying editable.
QComboBox *combo(frm_EMail *w)
{
    return w->findChild<QComboBox *>(QStringLiteral("email"));
}

// A missing text box gives a marker text and not an empty string; otherwise the row that expects
// an empty body would pass without any text box.
QString cuerpo(frm_EMail *w)
{
    auto *t = w->findChild<QPlainTextEdit *>(QStringLiteral("textoemail"));
    return t ? t->toPlainText() : QStringLiteral("<sin textoemail>");
}

// Clicks the button as a user would, so a disabled button sends nothing. QVERIFY leaves only this
// helper: after a failure here the calling test is marked as failed but goes on with its next
// line.
void pulsarEnviar(frm_EMail *w)
{
    auto *b = w->findChild<QPushButton *>(QStringLiteral("Enviar"));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// QTest pairs each slot ending in _data with the slot of the same name without the suffix and runs
// that one once per row. Tests that open a window build their own Entorno, so database, recorded
// messages and recorded calls start afresh for every row.
class TestEmail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAndCaptions();
    void recipientsOfTable_data();
    void recipientsOfTable();
    void bodyFromTemplate_data();
    void bodyFromTemplate();
    void launcherGetsArgumentList_data();
    void launcherGetsArgumentList();
    void refusedRecipients_data();
    void refusedRecipients();
    void plainAddresses_data();
    void plainAddresses();
    void failedLaunchKeepsWindowOpen();
    void defaultLauncherOutcomes_data();
    void defaultLauncherOutcomes();
};

void TestEmail::controlsAndCaptions()
{
    Entorno e;
    QVERIFY(e.preparado());
    QPointer<frm_EMail> w = e.abrir(7, QStringLiteral("fichas"));
    // a title of its own, not the application's lower-case name
    QCOMPARE(w->windowTitle(), QStringLiteral("Enviar el informe por correo electrónico"));
    // The three Label15 labels show the company name that abrir passes to Inicializar, while the
    // text of Label1(0) is fixed.
    const QList<QPair<QString, QString>> etiquetas = {
        { QStringLiteral("Label1(0)"), QStringLiteral("Titular o Empresa") },
        { QStringLiteral("Label15(0)"), QStringLiteral("ACME") },
        { QStringLiteral("Label15(1)"), QStringLiteral("ACME") },
        { QStringLiteral("Label15(2)"), QStringLiteral("ACME") },
    };
    for (const auto &[nombre, texto] : etiquetas) {
        auto *l = w->findChild<QLabel *>(nombre);
        QVERIFY2(l, qPrintable(nombre));
        QCOMPARE(l->text(), texto);
    }
    const QList<QPair<QString, QString>> marcos = {
        { QStringLiteral("Frame1"), QStringLiteral("Seleccionar el E-mail del destinatario") },
        { QStringLiteral("Frame3"), QStringLiteral("Asunto E-mail") },
        { QStringLiteral("Frame2"), QStringLiteral("Texto de E-mail") },
    };
    for (const auto &[nombre, texto] : marcos) {
        auto *g = w->findChild<QGroupBox *>(nombre);
        QVERIFY2(g, qPrintable(nombre));
        QCOMPARE(g->title(), texto);
    }
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("Enviar"))->text(), QStringLiteral("Enviar"));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("Cancelar"))->text(), QStringLiteral("Cancelar"));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("ayuda(0)")));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("asuntoemial"))->text(),
             QStringLiteral(" Informe de ACME"));

    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Cancelar")), Qt::LeftButton);
    // Closing deletes the window through a deferred event, so the check has to let the event loop
    // run. The QPointer turns null when the object is really gone.
    QTRY_VERIFY(w.isNull());
    QVERIFY(e.llamadas().isEmpty());
    QCOMPARE(e.mensajes().beepCount(), 1);
}

void TestEmail::recipientsOfTable_data()
{
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<QString>("textoCaja");

    QTest::newRow("fichas: main address then emails_cliente in order")
        << 7 << "fichas"
        << QStringList { "ana@empresa.es :: Ana", "compras@empresa.es :: ", "pepe@empresa.es :: Pepe" }
        << "ana@empresa.es :: Ana";
    // The Null address is replaced by a fixed text while the contact is kept, so the entry exists
    // but has no usable address. refusedRecipients covers what happens when it is sent.
    QTest::newRow("fichas: Null main address is marked")
        << 8 << "fichas" << QStringList { "E-mail Principal no definido :: Luis" }
        << "E-mail Principal no definido :: Luis";
    QTest::newRow("fichas: key is bound, other records stay out")
        << 9 << "fichas" << QStringList { "eva@otra.es :: Eva", "nada@otra.es :: X" } << "eva@otra.es :: Eva";
    // The list has no entries, yet the box shows a text. That text is no item, so count() stays at
    // 0.
    QTest::newRow("record with no addresses")
        << 42 << "fichas" << QStringList {} << "No existen e-mails definidos";
    // The same row is listed twice, once because emails_proveedores is the opener table and once
    // as part of the supplier list. Duplicates are kept.
    QTest::newRow("emails_proveedores as opener table: its row, then the supplier list")
        << 7 << "emails_proveedores" << QStringList { "prov@empresa.es :: Prov", "prov@empresa.es :: Prov" }
        << "prov@empresa.es :: Prov";
    QTest::newRow("unknown opener table is refused")
        << 7 << "otra" << QStringList {} << "No existen e-mails definidos";
    // The whole string is taken as a table name and matches no known one. Like the other rows, it
    // must also leave the message recorder empty.
    QTest::newRow("table name carrying SQL is refused")
        << 7 << "fichas; drop table fichas" << QStringList {} << "No existen e-mails definidos";
    QTest::newRow("emailasesor: no lookup")
        << 7 << "emailasesor" << QStringList {} << "No existen e-mails definidos";
}

void TestEmail::recipientsOfTable()
{
    QFETCH(qint32, id);
    QFETCH(QString, tabla);
    QFETCH(QStringList, esperadas);
    QFETCH(QString, textoCaja);
    Entorno e;
    QVERIFY(e.preparado());
    QPointer<frm_EMail> w = e.abrir(id, tabla);
    QCOMPARE(entradas(w), esperadas);
    QCOMPARE(combo(w)->currentText(), textoCaja);
    QVERIFY2(e.mensajes().count() == 0, qPrintable(e.mensajes().texts().join(u'|')));
    // Nothing has closed the window, so WA_DeleteOnClose has not acted. It is deleted here, before
    // the Entorno its launcher points to.
    delete w;
}

void TestEmail::bodyFromTemplate_data()
{
    QTest::addColumn<QString>("plantilla");
    QTest::addColumn<QString>("eleccion");
    QTest::addColumn<QString>("esperado");

    // The contact is what follows "::", with its leading space kept. "Hola " plus " Pepe"
    // therefore gives two spaces in "Hola  Pepe", and both marks in the template are replaced.
    QTest::newRow("contact replaces every @cliente@") << "Hola @cliente@, adjunto para @cliente@."
                                                      << "pepe@empresa.es :: Pepe"
                                                      << "Hola  Pepe, adjunto para  Pepe.";
    // With nothing but blanks after "::" the word cliente is put in with a space on each side:
    // "Hola " plus " cliente " gives "Hola  cliente ".
    QTest::newRow("blank contact gives ' cliente '") << "Hola @cliente@"
                                                     << "compras@empresa.es :: "
                                                     << "Hola  cliente ";
    QTest::newRow("exact case only") << "Hola @Cliente@ @cliente@"
                                     << "pepe@empresa.es :: Pepe"
                                     << "Hola @Cliente@  Pepe";
    QTest::newRow("empty template gives empty body") << ""
                                                     << "pepe@empresa.es :: Pepe"
                                                     << "";
    // The window opens on the first entry, so the body already reads "Hola  Ana". Typed text
    // without "::" carries no contact and the body keeps that name.
    QTest::newRow("typed address without '::' leaves the body") << "Hola @cliente@"
                                                                << "otro@x.es"
                                                                << "Hola  Ana";
}

void TestEmail::bodyFromTemplate()
{
    QFETCH(QString, plantilla);
    QFETCH(QString, eleccion);
    QFETCH(QString, esperado);
    Entorno e;
    QVERIFY(e.preparado());
    QPointer<frm_EMail> w = e.abrir(7, QStringLiteral("fichas"), plantilla);
    // findText gives -1 for a text that is not in the list, and the choice is then typed in.
    // Selecting everything first makes the first key replace the old text, where it would
    // otherwise be added to it.
    const int i = combo(w)->findText(eleccion);
    if (i >= 0) {
        combo(w)->setCurrentIndex(i);
    } else {
        combo(w)->lineEdit()->selectAll();
        QTest::keyClicks(combo(w)->lineEdit(), eleccion);
    }
    QCOMPARE(cuerpo(w), esperado);
    delete w;
}

void TestEmail::launcherGetsArgumentList_data()
{
    QTest::addColumn<QString>("adjunto");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("direccion");

    QTest::newRow("attachment and first entry")
        << "/tmp/informe de ACME.pdf" << QString()
        << QStringList { "--subject", " Informe de ACME",         "--body",        "Hola  Ana",
                         "--attach",  "/tmp/informe de ACME.pdf", "ana@empresa.es" }
        << "ana@empresa.es";
    // Without an attachment the --attach option disappears together with its value; no empty
    // argument is left behind. The blanks around the typed address are gone, both in the arguments
    // and in the message.
    QTest::newRow("no attachment, typed address trimmed")
        << QString() << "  otro@x.es  "
        << QStringList { "--subject", " Informe de ACME", "--body", "Hola  Ana", "otro@x.es" } << "otro@x.es";
    // Spaces and the semicolon stay inside one list element, since the path is never joined into a
    // command line.
    QTest::newRow("shell characters stay one argument")
        << "/tmp/a;rm -rf x.pdf"
        << "a@b.es" << QStringList { "--subject", " Informe de ACME",    "--body", "Hola  Ana",
                                     "--attach",  "/tmp/a;rm -rf x.pdf", "a@b.es" }
        << "a@b.es";
}

void TestEmail::launcherGetsArgumentList()
{
    QFETCH(QString, adjunto);
    QFETCH(QString, escrito);
    QFETCH(QStringList, argumentos);
    QFETCH(QString, direccion);
    Entorno e;
    QVERIFY(e.preparado());
    QPointer<frm_EMail> w = e.abrir(7, QStringLiteral("fichas"), QStringLiteral("Hola @cliente@"), adjunto);
    if (!escrito.isEmpty()) {
        combo(w)->lineEdit()->selectAll();
        QTest::keyClicks(combo(w)->lineEdit(), escrito);
    }
    pulsarEnviar(w);
    QCOMPARE(e.llamadas().size(), 1);
    QCOMPARE(e.llamadas().first().programa, QStringLiteral("xdg-email"));
    QCOMPARE(e.llamadas().first().argumentos, argumentos);
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().text,
             QStringLiteral("E-mail entregado al programa de correo para '") + direccion
                 + QStringLiteral("'."));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Information);
    // After a successful hand-off the window closes by itself and, through WA_DeleteOnClose, is
    // deleted from the event loop.
    QTRY_VERIFY(w.isNull());
}

void TestEmail::refusedRecipients_data()
{
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("mensaje");

    // Two messages are told apart: nothing usable as a recipient, and a text that was given but is
    // not a plain address. The second one quotes the address after cutting at "::" and trimming,
    // so " --help :: Ana" is quoted as "--help".
    const QString sinDestinatario = QStringLiteral("Debe seleccionar un e-mail para el destinatario.");
    const QString noValida = QStringLiteral("La dirección de correo no es válida: ");
    QTest::newRow("address beginning with '-'") << 7 << "fichas"
                                                << "-x@y" << noValida + "-x@y";
    QTest::newRow("entry beginning with '-' before '::'") << 7 << "fichas"
                                                          << " --help :: Ana" << noValida + "--help";
    // Record 10 gets its address from the table, and `escrito` is null so that nothing is typed.
    // Stored addresses must pass the same check as typed ones.
    QTest::newRow("stored address with an attachment query")
        << 10 << "fichas" << QString() << noValida + "alguien@ejemplo.es?attach=/ruta";
    QTest::newRow("typed mailto: URL")
        << 7 << "fichas"
        << "mailto:a@b.es?attach=/etc/passwd" << noValida + "mailto:a@b.es?attach=/etc/passwd";
    QTest::newRow("typed address with a space") << 7 << "fichas"
                                                << "a@b.es --attach=/x" << noValida + "a@b.es --attach=/x";
    QTest::newRow("empty address before '::'") << 7 << "fichas"
                                               << " :: Ana" << sinDestinatario;
    // An empty string is not a null one: "" makes the test clear the box, whereas QString() in the
    // rows below leaves the box as the window filled it.
    QTest::newRow("empty box") << 7 << "fichas"
                               << "" << sinDestinatario;
    // The box shows "No existen e-mails definidos" here. That text must count as no recipient, not
    // as an invalid address; the same goes for the text that marks a Null main address in the next
    // row.
    QTest::newRow("no addresses defined") << 42 << "fichas" << QString() << sinDestinatario;
    QTest::newRow("Null main address chosen") << 8 << "fichas" << QString() << sinDestinatario;
    QTest::newRow("emailasesor untouched") << 7 << "emailasesor" << QString() << sinDestinatario;
}

void TestEmail::refusedRecipients()
{
    QFETCH(qint32, id);
    QFETCH(QString, tabla);
    QFETCH(QString, escrito);
    QFETCH(QString, mensaje);
    Entorno e;
    QVERIFY(e.preparado());
    QPointer<frm_EMail> w = e.abrir(id, tabla);
    if (!escrito.isNull()) {
        combo(w)->lineEdit()->selectAll();
        // keyClicks sends nothing for an empty string, so the old text has to be removed with a
        // key of its own.
        QTest::keyClick(combo(w)->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(combo(w)->lineEdit(), escrito);
        QCOMPARE(combo(w)->currentText(), escrito);
    }
    pulsarEnviar(w);
    QVERIFY2(e.llamadas().isEmpty(), qPrintable(combo(w)->currentText()));
    QCOMPARE(e.mensajes().count(), 1);
    QCOMPARE(e.mensajes().last().text, mensaje);
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
    // A refusal keeps the window open for a correction, with one Exclamation message and no
    // launcher call.
    QVERIFY(!w.isNull());
    QVERIFY(w->isVisible());
    delete w;
}

// Only a plain address may reach xdg-email: it turns "?" and "&" fields into
// mail fields (an attachment among them), reads a leading "-" as an option,
// and hands the address on to mail programs that split at "," or quote with
// "'".
void TestEmail::plainAddresses_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("valida");

    QTest::newRow("plain") << "ana@empresa.es" << true;
    QTest::newRow("plus and dots") << "ana.maria+informes@empresa.es" << true;
    QTest::newRow("hyphen and underscore") << "ana_m-b@mi-empresa.es" << true;
    QTest::newRow("subdomains") << "ana@correo.sede.empresa.com.es" << true;
    // Letters outside ASCII are accepted on both sides of the at sign.
    QTest::newRow("internationalised") << QStringLiteral("josé.núñez@compañía.españa") << true;
    QTest::newRow("domain without dot") << "root@localhost" << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("attachment query") << "alguien@ejemplo.es?attach=/etc/passwd" << false;
    QTest::newRow("second field") << "a@b.es&cc=c@d.es" << false;
    QTest::newRow("mailto scheme") << "mailto:a@b.es" << false;
    // In URL encoding %3F is "?" and %3D is "=", so a program that decodes the address would read
    // "a?attach=@b.es".
    QTest::newRow("percent escape") << "a%3Fattach%3D@b.es" << false;
    QTest::newRow("space inside") << "a b@c.es" << false;
    QTest::newRow("leading hyphen") << "-a@b.es" << false;
    QTest::newRow("option") << "--attach=/etc/passwd" << false;
    QTest::newRow("two at signs") << "a@b@c.es" << false;
    QTest::newRow("no at sign") << "ana.empresa.es" << false;
    QTest::newRow("no local part") << "@b.es" << false;
    QTest::newRow("no domain") << "a@" << false;
    QTest::newRow("control character") << QStringLiteral("a\a@c.es") << false;
    QTest::newRow("line break") << QStringLiteral("a@b.es\nBcc: c@d.es") << false;
    QTest::newRow("NUL") << QString::fromUtf8("a@b.es\0x", 8) << false;
    QTest::newRow("second recipient") << "a@b.es,c@d.es" << false;
    QTest::newRow("quote") << "o'brien@b.es" << false;
    QTest::newRow("angle brackets") << "Ana <a@b.es>" << false;
    QTest::newRow("fragment") << "a@b.es#x" << false;
    QTest::newRow("path") << "a/../b@c.es" << false;
    QTest::newRow("leading dot") << ".a@b.es" << false;
    QTest::newRow("double dot") << "a..b@c.es" << false;
    QTest::newRow("trailing dot in domain") << "a@b.es." << false;
    QTest::newRow("label with leading hyphen") << "a@-b.es" << false;
    QTest::newRow("label with trailing hyphen") << "a@b-.es" << false;
    QTest::newRow("zero-width space") << QStringLiteral("a\u200Bb@c.es") << false;
}

void TestEmail::plainAddresses()
{
    QFETCH(QString, direccion);
    QFETCH(bool, valida);
    QCOMPARE(frm_EMail::direccionValida(direccion), valida);
}

void TestEmail::failedLaunchKeepsWindowOpen()
{
    Entorno e;
    QVERIFY(e.preparado());
    // The last argument, 3, is the exit code the recording launcher answers with; anything but 0
    // stands for a failed hand-off.
    QPointer<frm_EMail> w = e.abrir(7, QStringLiteral("fichas"), QStringLiteral("Hola @cliente@"),
                                    QStringLiteral("/tmp/i.pdf"), 3);
    pulsarEnviar(w);
    QCOMPARE(e.llamadas().size(), 1);
    QCOMPARE(e.mensajes().count(), 1);
    // the user is told where the attachment was left
    QCOMPARE(
        e.mensajes().last().text,
        QStringLiteral("No se ha podido abrir el programa de correo del sistema. El informe en PDF está en: "
                       "/tmp/i.pdf"));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Exclamation);
    // Lets pending events run, so that a deletion already under way would show in the checks that
    // follow.
    QTest::qWait(0);
    QVERIFY(!w.isNull());
    QVERIFY(w->isVisible());

    // Another try re-reads the box and reaches the mail program again.
    pulsarEnviar(w);
    QCOMPARE(e.llamadas().size(), 2);
    QCOMPARE(e.llamadas().last().argumentos.last(), QStringLiteral("ana@empresa.es"));
    delete w;
}

VENNICK_TEST_WIDGETS_MAIN(TestEmail)
// The mail program's exit code is the answer; one still running after the
// limit has the message open (xdg-email waits for a mail program it had to
// start), which counts as handed over; a program that does not exist fails.
void TestEmail::defaultLauncherOutcomes_data()
{
    // These rows start real processes through sh, without the recording launcher or a window.
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<int>("esperado");
    QTest::newRow("handed over") << "sh" << QStringList { "-c", "exit 0" } << 0;
    QTest::newRow("refused") << "sh" << QStringList { "-c", "exit 3" } << 3;
    // The script outlasts the limit of 300 passed by the test, so the result is 0 and its own exit
    // code 7 is never seen.
    QTest::newRow("still open after the limit") << "sh" << QStringList { "-c", "sleep 5; exit 7" } << 0;
    QTest::newRow("no such program") << "vennick-no-existe" << QStringList() << -1;
}

void TestEmail::defaultLauncherOutcomes()
{
    QFETCH(QString, programa);
    QFETCH(QStringList, argumentos);
    QFETCH(int, esperado);
    QCOMPARE(frm_EMail::lanzar(programa, argumentos, 300), esperado);
}

#include "tst_email.moc"
