// The report-text step: the installed routine runs once, then the
// page-break markers of the main text become breaks in quintara and
// merovane (not in halvex); an editor that refuses the change ends the loop
// with an error; no routine is a run-time error. The valuation runner's
// answers.
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/tests/support/fakeeditor.h"
#include "common/tests/support/testenvironment.h"
#include "common/vberror.h"
#include "workspace/textoinforme.h"

#include <QtTest>

#include <optional>

using common::ProgramId;
using testsupport::FakeEditor;
using workspace::ArgumentosTextoInforme;
using workspace::ValoresTextoInforme;
namespace CorvaneModule = workspace::CorvaneModule;

Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// Appends its text to the main text, as the program's rules append blocks.
class RutinaQueEscribe : public workspace::RutinaTextoInforme
{
public:
    explicit RutinaQueEscribe(QString texto)
        : m_texto(std::move(texto))
    { }
    // The call count lets the tests prove that the routine ran exactly once, and the copied target
    // proves that the values reached it unchanged.
    void RedactarInforme(const ValoresTextoInforme &valores) override
    {
        ++llamadas;
        objetivo = valores.Objetivo;
        valores.Texto->setSelectedText(m_texto);
    }
    int llamadas = 0;
    QString objetivo;

private:
    QString m_texto;
};

// Gives the answer chosen at construction. Ninguno is not meant for an instance:
// calcularValoracion reads it as "install no executor".
class Ejecutor : public workspace::EjecutorValoracion
{
public:
    enum Respuesta { Ninguno, Cierto, Falso, Excepcion };
    explicit Ejecutor(Respuesta r)
        : m_respuesta(r)
    { }
    void CargarModelo(const workspace::ModeloValoracion &) override { }
    bool Calcular() override
    {
        // Stands for a valuation that breaks off, which CalcularValoracion has to turn into 0
        // without letting the exception out.
        if (m_respuesta == Excepcion)
            throw common::VbError(5, QStringLiteral("Llamada a procedimiento o argumento no válido"));
        return m_respuesta == Cierto;
    }

private:
    Respuesta m_respuesta;
};

// The arguments keep a pointer to the caller's editor, which must outlive the call. The other
// pointers stay null, which is enough here because the test routine and the step itself use only
// the main text.
ArgumentosTextoInforme argumentos(ProgramId programa, FakeEditor &texto)
{
    ArgumentosTextoInforme a;
    a.programa = programa;
    a.BPGC = true;
    a.valores.Objetivo = QStringLiteral("Valoración");
    a.valores.Texto = &texto;
    return a;
}

// The error a call throws, if any.
template<class F> std::optional<common::VbError> errorDe(F &&f)
{
    // Only VbError is caught. An exception of another type goes on to the test framework and fails
    // the test, so it cannot pass for the expected error.
    try {
        f();
    } catch (const common::VbError &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

class TestTextoInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saltosDePagina_data();
    void saltosDePagina();
    void editorQueNoCambia();
    void sinRutina();
    void calcularValoracion_data();
    void calcularValoracion();
};

void TestTextoInforme::saltosDePagina_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("esperado");

    // Two markers side by side and one at the very end. The hits fall at 1, 2 and 4, because each
    // break takes a single character; the adjacent pair shows that a hit right behind the last one
    // is not taken for a failed replacement.
    const QString marcas = QStringLiteral("a@saltodepagina@@saltodepagina@b@saltodepagina@");
    const QString saltos = QStringLiteral("a\f\fb\f");
    QTest::newRow("quintara") << ProgramId::Quintara << marcas << saltos;
    QTest::newRow("merovane") << ProgramId::Merovane << marcas << saltos;
    // Input and expected text are the same: in halvex the markers stay as written.
    QTest::newRow("halvex") << ProgramId::Halvex << marcas << marcas;
    QTest::newRow("sin marcas") << ProgramId::Quintara << QStringLiteral("Sin saltos de página")
                                << QStringLiteral("Sin saltos de página");
}

void TestTextoInforme::saltosDePagina()
{
    QFETCH(ProgramId, programa);
    QFETCH(QString, escrito);
    QFETCH(QString, esperado);

    RutinaQueEscribe rutina(escrito);
    // The routine is a local object, and its destructor uninstalls it, so nothing stays installed
    // even when a check below returns early.
    workspace::RutinaTextoInforme::instalar(&rutina);
    FakeEditor texto;
    CorvaneModule::GenerarTextoInforme(argumentos(programa, texto));

    QCOMPARE(rutina.llamadas, 1);
    QCOMPARE(rutina.objetivo, QStringLiteral("Valoración"));
    QCOMPARE(texto.text, esperado);
}

void TestTextoInforme::editorQueNoCambia()
{
    // The extra parentheses are needed: without them the line would declare a function instead of
    // an object. The routine writes an empty text, so the marker comes from the editor's initial
    // content.
    RutinaQueEscribe rutina((QString()));
    workspace::RutinaTextoInforme::instalar(&rutina);
    FakeEditor texto(QStringLiteral("a@saltodepagina@b"));
    texto.refuseChanges = true;

    // The program must be one that replaces markers; with halvex the step would return before it
    // touched the editor.
    const auto error
        = errorDe([&] { CorvaneModule::GenerarTextoInforme(argumentos(ProgramId::Merovane, texto)); });
    QVERIFY(error);
    // The marker is found at position 1, the change is refused, and the next search gives 1 again,
    // which is the sign of a replacement that did not take.
    QCOMPARE(error->number(), workspace::ErrorSaltoPagina);
    QCOMPARE(error->description(), QStringLiteral("No se pudo sustituir la marca de salto de página"));
    // One pass: the marker found, the replacement tried, the marker found again.
    QCOMPARE(texto.finds, 2);
    QCOMPARE(texto.text, QStringLiteral("a@saltodepagina@b"));
}

void TestTextoInforme::sinRutina()
{
    // Uninstalled explicitly, so that the result does not depend on the tests that ran before.
    workspace::RutinaTextoInforme::instalar(nullptr);
    FakeEditor texto(QStringLiteral("x@saltodepagina@"));
    const auto error
        = errorDe([&] { CorvaneModule::GenerarTextoInforme(argumentos(ProgramId::Quintara, texto)); });
    QVERIFY(error);
    QCOMPARE(error->number(), workspace::ErrorSinRutinaTextoInforme);
    QCOMPARE(error->description(), common::TextoNoDisponible.toString());
    // The missing routine is noticed before the page-break pass, so the marker survives although
    // quintara would replace it.
    QCOMPARE(texto.text, QStringLiteral("x@saltodepagina@"));

    // A routine that goes is no longer installed.
    {
        // The inner block ends the routine's life, and the destructor has to clear the installed
        // pointer.
        RutinaQueEscribe rutina(QStringLiteral("y"));
        workspace::RutinaTextoInforme::instalar(&rutina);
    }
    QCOMPARE(workspace::RutinaTextoInforme::instalada(), nullptr);
}

void TestTextoInforme::calcularValoracion_data()
{
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<int>("resultado");

    // The results follow VB's Boolean, where True is -1. No executor, a false answer and an
    // exception all give 0.
    QTest::newRow("sin ejecutor") << int(Ejecutor::Ninguno) << 0;
    QTest::newRow("cierto") << int(Ejecutor::Cierto) << -1;
    QTest::newRow("falso") << int(Ejecutor::Falso) << 0;
    QTest::newRow("excepción") << int(Ejecutor::Excepcion) << 0;
}

void TestTextoInforme::calcularValoracion()
{
    QFETCH(int, respuesta);
    QFETCH(int, resultado);

    common::ScopedMessageRecorder mensajes;
    // The optional allows a row without an executor and builds the object in place, as its base
    // class cannot be copied. It lives until the end of the test, past the call that uses it.
    std::optional<Ejecutor> ejecutor;
    if (respuesta != Ejecutor::Ninguno)
        ejecutor.emplace(Ejecutor::Respuesta(respuesta));
    workspace::EjecutorValoracion::instalar(ejecutor ? &*ejecutor : nullptr);

    QCOMPARE(int(CorvaneModule::CalcularValoracion()), resultado);
    // Holds for the exception row too: the failure is swallowed without a message.
    QCOMPARE(mensajes.count(), 0);
}

VENNICK_TEST_MAIN(TestTextoInforme)
#include "tst_textoinforme.moc"
