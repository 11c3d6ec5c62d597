// The help balloon: texts read by exact key, placement near the screen
// edges, and editing kept to signed-in administrators.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/tooltip.h"

#include <QLabel>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

using data::tooltip;

namespace {

class Sesion : public common::SessionInfo
{
public:
    bool dentro = true;
    bool admin = false;
    qint64 id = 1;
    bool isSignedIn() const override { return dentro; }
    bool isAdministrator() const override { return admin; }
    qint64 userId() const override { return dentro ? id : 0; }
    QString userName() const override { return QStringLiteral("ana"); }
};

// Scratch folders, an "h2008" SQLite file with table ayuda as the help
// database object, a session and a message recorder.
class Entorno
{
public:
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        m_contexto.programa().LocalPath = m_carpetas.installDir();
        m_fichero = m_carpetas.dataRoot() + QStringLiteral("/h2008");
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_tooltip_prep"));
            db.setDatabaseName(m_fichero);
            m_preparado = db.open();
            const char *sentencias[] = {
                "create table ayuda (idayuda integer not null, nombreformulario varchar(255) not null, "
                "texto text, descripcion varchar(255), primary key (idayuda, nombreformulario))",
                // Inserted first: a LIKE on "Ventana_?" would find this row.
                "insert into ayuda values (2, 'VentanaX?', 'texto de otra ventana', null)",
                "insert into ayuda values (2, 'Ventana_?', 'texto de la ventana', null)",
            };
            QSqlQuery q(db);
            for (const char *s : sentencias)
                if (!q.exec(QString::fromLatin1(s)))
                    m_preparado = false;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_tooltip_prep"));
        m_conexion.setAccess(true);
        m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_conexion.BaseDatos_NombreBaseDatos = m_fichero;
        m_conexion.setPrograma(&m_contexto.programa());
        m_contexto.baseDatosAyuda = &m_conexion;
        m_contexto.setSession(&sesion);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    bool preparado() const { return m_preparado; }
    common::ProgramContext &contexto() { return m_contexto; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

    qint64 filas(qint32 id, const QString &clave)
    {
        QSqlQuery q(m_conexion.ConexionPersistente());
        q.prepare(QStringLiteral("select count(*) from ayuda where idayuda = ? and nombreformulario = ?"));
        q.addBindValue(id);
        q.addBindValue(clave);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    }

    Sesion sesion;

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    data::OConexionBasedatos m_conexion;
    common::ScopedMessageRecorder m_mensajes;
    QString m_fichero;
    bool m_preparado = false;
};

// Asks for the balloon as a window with help icons does and waits for it.
void pedir(tooltip *t, QWidget *icono, qint32 id, const QString &clave)
{
    t->NoAsociar = false;
    t->Posicioname();
    t->ayuda(id, clave);
    t->Visibleme(true, icono, 500);
    QTRY_VERIFY_WITH_TIMEOUT(!t->temporizadorActivo() && t->isVisible(), 5000);
}

} // namespace

class TstTooltip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textoPorClaveExacta_data();
    void textoPorClaveExacta();
    void posicionJuntoAlBorde_data();
    void posicionJuntoAlBorde();
    void edicionSoloAdministrador();
    void edicionNoPasaAlSiguienteUsuario();
    void borrarPreguntaAntes();
};

void TstTooltip::textoPorClaveExacta_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("key with underscore matches itself only") << "Ventana_?"
                                                             << "texto de la ventana";
    QTest::newRow("the row LIKE would also take") << "VentanaX?"
                                                  << "texto de otra ventana";
    QTest::newRow("key without row: empty balloon") << "Ventana__?"
                                                    << "";
}

void TstTooltip::textoPorClaveExacta()
{
    QFETCH(QString, clave);
    QFETCH(QString, esperado);
    Entorno e;
    QVERIFY(e.preparado());
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 2, clave);
    QVERIFY2(t->textoMostrado() == esperado,
             qPrintable(QStringLiteral("%1 -> '%2'").arg(clave, t->textoMostrado())));
    QVERIFY(t->findChild<QTextEdit *>(QStringLiteral("textoint"))->isReadOnly());
    delete t;
}

void TstTooltip::posicionJuntoAlBorde_data()
{
    QTest::addColumn<QPoint>("puntero");
    QTest::addColumn<bool>("aplica");
    QTest::addColumn<QPoint>("esquina");
    const int w = tooltip::AnchoTwips, h = tooltip::AltoTwips;
    QTest::newRow("top-left corner: below, right") << QPoint(300, 300) << true << QPoint(300, 450);
    QTest::newRow("top edge, far right: below, left") << QPoint(20000, 300) << true << QPoint(20000 - w, 450);
    QTest::newRow("left edge, low: above, right")
        << QPoint(300, 10000) << true << QPoint(300, 10000 - h - 150);
    QTest::newRow("bottom-right: above, left")
        << QPoint(20000, 10000) << true << QPoint(20000 - w, 10000 - h - 150);
    QTest::newRow("200 twips of slack on the left")
        << QPoint(w - 199, 10000) << true << QPoint(-199, 10000 - h - 150);
    QTest::newRow("exactly H+150 below the top: stays") << QPoint(20000, h + 150) << false << QPoint();
    QTest::newRow("no room left exactly 0: stays") << QPoint(w - 200, 10000) << false << QPoint();
}

void TstTooltip::posicionJuntoAlBorde()
{
    QFETCH(QPoint, puntero);
    QFETCH(bool, aplica);
    QFETCH(QPoint, esquina);
    const auto r = tooltip::calcularPosicion(puntero, QSize(tooltip::AnchoTwips, tooltip::AltoTwips));
    QCOMPARE(r.has_value(), aplica);
    if (aplica)
        QVERIFY2(*r == esquina,
                 qPrintable(QStringLiteral("pointer %1,%2 -> %3,%4")
                                .arg(puntero.x())
                                .arg(puntero.y())
                                .arg(r->x())
                                .arg(r->y())));
}

void TstTooltip::edicionSoloAdministrador()
{
    Entorno e;
    QVERIFY(e.preparado());
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 7, QStringLiteral("Nueva_?"));
    auto *texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(!t->Guardar());
    QVERIFY(texto->isReadOnly());
    QVERIFY(!e.contexto().programa().EscribiendoAyuda);
    // Even with the flag forced, hiding a non-administrator's balloon saves nothing.
    t->setGuardar(true);
    texto->setPlainText(QStringLiteral("intruso"));
    t->Unvisibleme();
    QCOMPARE(e.filas(7, QStringLiteral("Nueva_?")), qint64(0));
    QTRY_VERIFY(t.isNull());

    // An administrator's text is saved on hiding.
    e.sesion.admin = true;
    t = new tooltip;
    pedir(t, &icono, 7, QStringLiteral("Nueva_?"));
    texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(t->Guardar());
    QVERIFY(!texto->isReadOnly());
    texto->setPlainText(QStringLiteral("ayuda nueva"));
    t->Unvisibleme();
    QCOMPARE(e.filas(7, QStringLiteral("Nueva_?")), qint64(1));
    QTRY_VERIFY(t.isNull());
}

// An administrator leaves his balloon in editing mode and signs out (the
// session clears the editing choice); the next administrator's balloon only
// shows its text.
void TstTooltip::edicionNoPasaAlSiguienteUsuario()
{
    Entorno e;
    QVERIFY(e.preparado());
    e.sesion.admin = true;
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 2, QStringLiteral("Ventana_?"));
    auto *texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(t->Guardar());
    // Hidden without its own close: the same balloon is asked for again.
    t->Visibleme(false, &icono, 10);
    QTRY_VERIFY(!t->isVisible());

    e.contexto().programa().EscribiendoAyuda = false;
    e.sesion.id = 2;
    pedir(t, &icono, 2, QStringLiteral("Ventana_?"));
    QVERIFY(!t->Guardar());
    QVERIFY(texto->isReadOnly());
    QVERIFY(texto->styleSheet().isEmpty());
    QCOMPARE(t->textoMostrado(), QStringLiteral("texto de la ventana"));
    texto->setPlainText(QStringLiteral("cambiado"));
    t->Unvisibleme();
    QVERIFY(!t.isNull());
    QCOMPARE(e.filas(2, QStringLiteral("Ventana_?")), qint64(1));
    e.sesion.admin = false;
    delete t;
}

void TstTooltip::borrarPreguntaAntes()
{
    Entorno e;
    QVERIFY(e.preparado());
    e.sesion.admin = true;
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 2, QStringLiteral("Ventana_?"));
    auto *texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(e.mensajes().count(), qsizetype(0)); // not in editing mode: nothing
    QVERIFY(t->activarEdicion());
    e.mensajes().queueAnswer(common::MessageAnswer::No);
    QTest::keyClick(texto, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(e.mensajes().count(), qsizetype(1));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Question);
    QCOMPARE(e.filas(2, QStringLiteral("Ventana_?")), qint64(1));
    e.mensajes().queueAnswer(common::MessageAnswer::Yes);
    QTest::keyClick(texto, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(e.filas(2, QStringLiteral("Ventana_?")), qint64(0));
    QCOMPARE(e.filas(2, QStringLiteral("VentanaX?")), qint64(1));
    delete t;
}

VENNICK_TEST_WIDGETS_MAIN(TstTooltip)
#include "tst_tooltip.moc"
