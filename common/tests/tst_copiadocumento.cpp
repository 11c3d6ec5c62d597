// The offer made when no program of the desktop opens a document: where it
// lies, and a copy saved where the user chooses.
#include "common/copiadocumento.h"
#include "common/messagerecorder.h"
#include "common/tests/support/mutaciones.h"
#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using common::MessageAnswer;
using common::MessageIcon;
using common::MessageRecorder;

namespace {

// An unreadable file and an empty one both come back as an empty array. The comparisons below
// expect text, so either case fails them.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest runs all the slots on one object, so m_dir and the files in it last from one test to the
// next; the tests therefore use different destination names.
class TestCopiaDocumento : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void preguntaDondeEstaElFichero();
    void respuestas_data();
    void respuestas();
    void copiaSobreUnaAnterior();
    void destinoSinPermisoDiceLaCausa();

private:
    QTemporaryDir m_dir;
    QString m_origen;
};

void TestCopiaDocumento::init()
{
    // QtTest calls init before each test function and again before each data row. The source is
    // written anew, so a test that damaged it cannot affect the next.
    m_origen = m_dir.filePath(QStringLiteral("tmp123.pdf"));
    QVERIFY(testsupport::escribirEntrada(m_origen, "%PDF-1.4 informe"));
}

void TestCopiaDocumento::preguntaDondeEstaElFichero()
{
    MessageRecorder mensajes;
    mensajes.queueAnswer(MessageAnswer::No);
    QVERIFY(!common::ofrecerCopiaDocumento(m_origen, QStringLiteral("documentos PDF"), mensajes,
                                           QStringLiteral("Plan estratégico ACME.pdf")));
    // A single record proves that after the answer No no save dialog was opened and no further
    // message shown.
    QCOMPARE(mensajes.records().size(), 1);
    const MessageRecorder::Record &r = mensajes.records().first();
    QCOMPARE(r.icon, MessageIcon::Question);
    QCOMPARE(r.buttons, common::MessageButtons::YesNo);
    QCOMPARE(r.text, QStringLiteral("No hay ningún programa instalado en este equipo que abra documentos PDF. "
                                    "El fichero está en «%1». ¿Desea guardar una copia en otra carpeta?")
                         .arg(QDir::toNativeSeparators(m_origen)));
}

void TestCopiaDocumento::respuestas_data()
{
    QTest::addColumn<QString>("elegido"); // relative to the scratch folder; "" cancels
    QTest::addColumn<bool>("copiado");
    QTest::newRow("a copy where chosen") << "copias/Plan estratégico ACME.pdf" << true;
    QTest::newRow("the dialog cancelled") << "" << false;
    // Choosing the source as its own destination counts as success, although no confirmation
    // message follows.
    QTest::newRow("the file itself") << "tmp123.pdf" << true;
}

void TestCopiaDocumento::respuestas()
{
    QFETCH(QString, elegido);
    QFETCH(bool, copiado);
    // mkpath also succeeds when the folder is already there, which it is from the second row on.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("copias")));
    MessageRecorder mensajes;
    mensajes.queueAnswer(MessageAnswer::Yes);
    // An empty name stands for the cancelled dialog. Without this case filePath would turn the
    // empty choice into the path of the scratch folder itself.
    const QString destino = elegido.isEmpty() ? QString() : m_dir.filePath(elegido);
    mensajes.queueFileName(destino);
    QCOMPARE(common::ofrecerCopiaDocumento(m_origen, QStringLiteral("documentos PDF"), mensajes,
                                           QStringLiteral("Plan estratégico ACME.pdf")),
             copiado);
    // Record 0 is the question answered with Yes; record 1 is the save dialog.
    const MessageRecorder::Record &dialogo = mensajes.records().at(1);
    QCOMPARE(dialogo.kind, MessageRecorder::Kind::SaveFile);
    QCOMPARE(dialogo.fileName, QStringLiteral("Plan estratégico ACME.pdf"));
    QCOMPARE(dialogo.defaultExtension, QStringLiteral("pdf"));
    QVERIFY(dialogo.confirmOverwrite);
    // This matters most when the source is its own destination: opening it for writing would
    // truncate it before it was read.
    QCOMPARE(leer(m_origen), QByteArray("%PDF-1.4 informe"));
    // Both cases end after the question and the dialog, with no closing message. For them destino
    // is either empty or the source, so there is no copy to compare.
    if (!copiado || destino == m_origen) {
        QCOMPARE(mensajes.records().size(), 2);
        return;
    }
    QCOMPARE(leer(destino), QByteArray("%PDF-1.4 informe"));
    QCOMPARE(mensajes.last().icon, MessageIcon::Information);
    QCOMPARE(mensajes.last().text,
             QStringLiteral("Se ha guardado una copia en «%1».").arg(QDir::toNativeSeparators(destino)));
}

// The dialog asked before replacing: the earlier file gives way.
void TestCopiaDocumento::copiaSobreUnaAnterior()
{
    const QString destino = m_dir.filePath(QStringLiteral("anterior.pdf"));
    QVERIFY(testsupport::escribirEntrada(destino, "otro"));
    MessageRecorder mensajes;
    mensajes.queueAnswer(MessageAnswer::Yes);
    mensajes.queueFileName(destino);
    QVERIFY(common::ofrecerCopiaDocumento(m_origen, QStringLiteral("documentos PDF"), mensajes));
    QCOMPARE(leer(destino), QByteArray("%PDF-1.4 informe"));
    // Without a proposed name the file's own.
    QCOMPARE(mensajes.records().at(1).fileName, QStringLiteral("tmp123.pdf"));
}

void TestCopiaDocumento::destinoSinPermisoDiceLaCausa()
{
    const QString carpeta = m_dir.filePath(QStringLiteral("cerrada"));
    QVERIFY(QDir().mkpath(carpeta));
    // Read and execute without write: the folder can be entered, but no file can be created in it.
    QVERIFY(QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::ExeOwner));
    const QString destino = carpeta + QStringLiteral("/copia.pdf");
    // A trial write shows whether the permissions bind this process. Root passes over them, and
    // the failure expected below would not occur.
    if (testsupport::escribirEntrada(destino, "x"))
        QSKIP("running with rights that write into a read-only folder");
    MessageRecorder mensajes;
    mensajes.queueAnswer(MessageAnswer::Yes);
    mensajes.queueFileName(destino);
    QVERIFY(!common::ofrecerCopiaDocumento(m_origen, QStringLiteral("documentos PDF"), mensajes));
    // Write permission returns before the checks on the message, since a failed check leaves the
    // function at once and would leave the folder closed to the removal of m_dir.
    QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(mensajes.last().icon, MessageIcon::Exclamation);
    // The text after the colon is the cause and is left uncompared; QVERIFY2 prints the whole
    // message on failure.
    QVERIFY2(mensajes.last().text.startsWith(QStringLiteral("No se ha podido guardar la copia en «%1»: ")
                                                 .arg(QDir::toNativeSeparators(destino))),
             qPrintable(mensajes.last().text));
    QVERIFY(!QFile::exists(destino));
}

VENNICK_TEST_MAIN(TestCopiaDocumento)
#include "tst_copiadocumento.moc"
