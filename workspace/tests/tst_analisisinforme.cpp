// The list of analyses of the next report on the engine under test: the
// replacement by the marked groups (all or nothing), the single add, "Incluir
// todos", the removals, the count and the help text of an
// analysis type.
#include "catalogofixture.h"
#include "data/recordset.h"
#include "statements/tests/support/statementsfixture.h"
#include "workspace/analisisinforme.h"

#include <QtTest>

using catalogotest::analisis;
using catalogotest::grupo;
using catalogotest::lista;
using statementstest::ejecutar;
using statementstest::Mundo;

namespace {

// Differs from the companies 99 and 3 of the rows the tests insert by hand, so a row written by
// the code under test can be told apart.
constexpr qint64 kEmpresa = 7;
// A Null that still carries the integer type, so it can be bound to the integer column
// seleccionado.
const QVariant kNulo { QMetaType(QMetaType::Int) };

// The catalogue x (1), y (2), z (3), w (4) at positions 3, 5, 1 and 2, a
// position-0 analysis v (5) and a hidden u (6) at -1.
bool catalogoBasico(const QSqlDatabase &db)
{
    // The positions are neither in key order nor without gaps, so a list sorted by key would not
    // pass for one sorted by position.
    return analisis(db, 1, QStringLiteral("x"), 3) && analisis(db, 2, QStringLiteral("y"), 5)
        && analisis(db, 3, QStringLiteral("z"), 1) && analisis(db, 4, QStringLiteral("w"), 2)
        && analisis(db, 5, QStringLiteral("v"), 0) && analisis(db, 6, QStringLiteral("u"), -1);
}

// Groups A (position 1, marked: x, y), B (2, marked: y, z), C (3, Null: w).
bool gruposABC(const QSqlDatabase &db, const QVariant &marcaC = kNulo)
{
    // A mark is stored as -1; both 0 and Null count as unmarked. y belongs to A and B on purpose:
    // the replacement has to list it once for each group.
    return grupo(db, 10, 1, -1, { 1, 2 }) && grupo(db, 20, 2, -1, { 2, 3 })
        && grupo(db, 30, 3, marcaC, { 4 });
}

// Reads the groups in position order, the form in which reemplazarPorGrupos takes them. A failed
// read gives an empty list and no error, so it shows up only in the caller's later checks.
QList<workspace::GrupoInforme> leerGrupos(const QSqlDatabase &db)
{
    data::Recordset grupos;
    if (!grupos.open(db, QStringLiteral("SELECT * FROM grupoanalisis ORDER BY posicion")))
        return {};
    return workspace::ListaAnalisis::gruposDe(grupos);
}

} // namespace

// A macro and not a function, because a failing QVERIFY returns from the function it stands in,
// and here that must be the test itself. It declares t and m in the caller's scope, so it can be
// used once per scope. The catalogue tables come last, as they need the database that m has
// prepared.
#define ABRIR_MUNDO(m)                                                                                       \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Mundo m;                                                                                                 \
    QVERIFY(m.preparar(std::move(t), QStringLiteral("catalogo.locon"), catalogotest::tablasPrograma()));     \
    QVERIFY(catalogotest::crearCatalogo(m.db()))

// Each test opens its own world through ABRIR_MUNDO and fills it itself, so the tests share no
// rows and do not depend on their order. A slot ending in _data supplies the rows for the slot of
// the same name without it.
class TestAnalisisInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reemplazaPorLosGruposMarcados_data();
    void reemplazaPorLosGruposMarcados();
    void reemplazoFallidoDejaLaLista();
    void sinGrupoMarcadoLaListaQuedaVacia();
    void anadeUnoSoloUnaVez();
    void incluirTodosAnadeLosQueFaltan();
    void incluirTodosFallidoNoAnadeNada();
    void quitaUnoYTodos();
    void ayudaDelTipo_data();
    void ayudaDelTipo();
};

void TestAnalisisInforme::reemplazaPorLosGruposMarcados_data()
{
    // An expected position is the group's position times 100 plus the analysis's own: x at 3 in
    // group 1 gives 103, y at 5 gives 105 there and 205 in group 2, and w at 2 in group 3 gives
    // 302. The first two rows expect the same list because Null and 0 both mean unmarked.
    QTest::addColumn<QVariant>("marcaC");
    QTest::addColumn<QStringList>("esperada");
    QTest::newRow("C sin marca (Null)") << kNulo << QStringList { "x@103", "y@105", "z@201", "y@205" };
    QTest::newRow("C desmarcado") << QVariant(0) << QStringList { "x@103", "y@105", "z@201", "y@205" };
    QTest::newRow("C marcado") << QVariant(-1) << QStringList { "x@103", "y@105", "z@201", "y@205", "w@302" };
}

void TestAnalisisInforme::reemplazaPorLosGruposMarcados()
{
    QFETCH(QVariant, marcaC);
    QFETCH(QStringList, esperada);
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(catalogoBasico(db));
    QVERIFY(gruposABC(db, marcaC));
    // A row of an earlier report goes.
    QVERIFY(ejecutar(db,
                     QStringLiteral("INSERT INTO analisis_a_realizar (id, idempresa, idanalisis, nombre, "
                                    "posicion) VALUES (1, 99, 6, 'vieja', 1)")));
    // The trailing underscore keeps the object apart from the function lista, which the checks
    // below still call.
    workspace::ListaAnalisis lista_(m.conexion());
    QString error;
    QVERIFY2(lista_.reemplazarPorGrupos(leerGrupos(db), kEmpresa, &error), qPrintable(error));
    QCOMPARE(lista(db), esperada);
    // Read as the workspace reads it: the same order, new keys, the company,
    // the note flag written false.
    data::Recordset r;
    // Reads the list a second time through the query of the class itself, so a difference between
    // its order and that of the fixture's lista would show.
    QVERIFY(r.open(db, workspace::ListaAnalisis::ConsultaLista.toString()));
    QStringList leidas;
    QSet<qint64> claves;
    for (; !r.eof(); r.moveNext()) {
        leidas << r.value(u"nombre").toString() + u'@' + r.value(u"posicion").toString();
        claves.insert(r.value(u"id").toLongLong());
        QCOMPARE(r.value(u"idempresa").toLongLong(), kEmpresa);
        QCOMPARE(r.value(u"observacion").toInt(), 0);
    }
    QCOMPARE(leidas, esperada);
    // The set drops duplicates, so equal sizes prove that no two rows share a key, even though y
    // is listed twice.
    QCOMPARE(claves.size(), esperada.size());
    // Key 1 belonged to the old row; the new rows must take theirs from elsewhere.
    QVERIFY(!claves.contains(1));
    QCOMPARE(lista_.contar(), std::optional<int>(int(esperada.size())));
}

void TestAnalisisInforme::reemplazoFallidoDejaLaLista()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(catalogoBasico(db));
    QVERIFY(gruposABC(db));
    workspace::ListaAnalisis lista_(m.conexion());
    QString error;
    QVERIFY(lista_.reemplazarPorGrupos(leerGrupos(db), kEmpresa, &error));
    // A filled list is needed as the starting point: with an empty one, a replacement that failed
    // after emptying the table would look the same as one undone correctly.
    const QStringList antes = lista(db);
    // The second group's read fails after the list was emptied and the first
    // group written: nothing of it stays.
    QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE analisis")));
    // Only the table analisis is gone. The groups can still be read and lista still works, so the
    // failure falls inside the replacement and its effect can be compared.
    QVERIFY(!lista_.reemplazarPorGrupos(leerGrupos(db), kEmpresa, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(lista(db), antes);
}

void TestAnalisisInforme::sinGrupoMarcadoLaListaQuedaVacia()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(catalogoBasico(db));
    QVERIFY(grupo(db, 10, 1, 0, { 1, 2 }));
    QVERIFY(grupo(db, 20, 2, kNulo, { 3 }));
    // A group marked but empty adds nothing either.
    QVERIFY(grupo(db, 30, 3, -1, {}));
    workspace::ListaAnalisis lista_(m.conexion());
    QString error;
    // Fills the list first, so the empty result below proves that the old rows were removed and
    // not merely that none were added.
    QVERIFY(lista_.incluirTodos(kEmpresa, &error));
    QVERIFY2(lista_.reemplazarPorGrupos(leerGrupos(db), kEmpresa, &error), qPrintable(error));
    QCOMPARE(lista(db), QStringList());
    QCOMPARE(lista_.contar(), std::optional<int>(0));
}

void TestAnalisisInforme::anadeUnoSoloUnaVez()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    workspace::ListaAnalisis lista_(m.conexion());
    // The values are the analysis key, epigraph, name and position, as the checks below read them
    // back. The catalogue is left empty here: anadir works from the values it is given.
    const workspace::AnalisisCatalogo x { 1, 4, QStringLiteral("x"), 3 };
    bool anadido = false;
    QString error;
    QVERIFY2(lista_.anadir(x, kEmpresa, &anadido, &error), qPrintable(error));
    QVERIFY(anadido);
    // Same analysis key with another epigraph, name and position. The call succeeds but reports
    // that nothing was added, and the first row keeps its values, so the key alone decides what is
    // a duplicate.
    QVERIFY(lista_.anadir({ 1, 9, QStringLiteral("otro nombre"), 8 }, kEmpresa, &anadido, &error));
    QVERIFY(!anadido);
    QCOMPARE(lista(db), QStringList { "x@3" });
    // The note flag keeps the table's default.
    QCOMPARE(datatest::primerValor(db, QStringLiteral("SELECT observacion FROM analisis_a_realizar")).toInt(),
             0);
    QCOMPARE(datatest::primerValor(db, QStringLiteral("SELECT epigrafe FROM analisis_a_realizar")).toInt(),
             4);
}

void TestAnalisisInforme::incluirTodosAnadeLosQueFaltan()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(catalogoBasico(db));
    // y is listed already at another place, with a note.
    QVERIFY(ejecutar(db,
                     QStringLiteral("INSERT INTO analisis_a_realizar (id, idempresa, idanalisis, nombre, "
                                    "posicion, observacion, observaciones) VALUES (1, 3, 2, 'y', 205, -1, "
                                    "'nota')")));
    workspace::ListaAnalisis lista_(m.conexion());
    QString error;
    QVERIFY2(lista_.incluirTodos(kEmpresa, &error), qPrintable(error));
    // v (position 0) comes in; u (-1) does not; y keeps its row.
    QCOMPARE(lista(db), (QStringList { "v@0", "z@1", "w@2", "x@3", "y@205" }));
    QCOMPARE(
        datatest::unaFila(db, QStringLiteral("SELECT * FROM analisis_a_realizar WHERE idanalisis = ?"), { 2 })
            .value(QStringLiteral("observaciones"))
            .toString(),
        QStringLiteral("nota"));
    // A second run finds nothing missing: it succeeds and the count stays at five.
    QVERIFY(lista_.incluirTodos(kEmpresa, &error));
    QCOMPARE(lista_.contar(), std::optional<int>(5));
}

void TestAnalisisInforme::incluirTodosFallidoNoAnadeNada()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(catalogoBasico(db));
    // A row whose key the counter hands out second: the second insert fails.
    const qint64 ultima = m.conexion().DameKey();
    // Zero is the value of a failed key request; going on with it would put the blocking row at
    // the wrong key.
    QVERIFY(ultima != 0);
    // Keys are handed out one after another, so if the call above gave 100, the first insert gets
    // 101 and the second 102. That key is already taken, and the primary key refuses it.
    const qint64 siguiente = ultima + 2;
    QVERIFY(
        ejecutar(db,
                 QStringLiteral("INSERT INTO analisis_a_realizar (id, idanalisis, nombre, posicion) VALUES "
                                "(?, 99, 'ocupa', 999)"),
                 { siguiente }));
    workspace::ListaAnalisis lista_(m.conexion());
    QString error;
    QVERIFY(!lista_.incluirTodos(kEmpresa, &error));
    QVERIFY(!error.isEmpty());
    // The first insert had succeeded before the second failed, so finding only the blocking row
    // shows that the whole operation was undone.
    QCOMPARE(lista(db), QStringList { "ocupa@999" });
}

void TestAnalisisInforme::quitaUnoYTodos()
{
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    QVERIFY(catalogoBasico(db));
    workspace::ListaAnalisis lista_(m.conexion());
    QString error;
    QVERIFY(lista_.incluirTodos(kEmpresa, &error));
    // quitar takes the key of the list row, not that of the analysis. The row key comes from the
    // counter and must be looked up.
    const qint64 idX
        = datatest::primerValor(db, QStringLiteral("SELECT id FROM analisis_a_realizar WHERE nombre = ?"),
                                { QStringLiteral("x") })
              .toLongLong();
    QVERIFY(lista_.quitar(idX, &error));
    QCOMPARE(lista(db), (QStringList { "v@0", "z@1", "w@2", "y@5" }));
    QVERIFY(lista_.vaciar(&error));
    QCOMPARE(lista(db), QStringList());
    QCOMPARE(lista_.contar(), std::optional<int>(0));
    // An empty list gives no text at all, not a sentence with a zero.
    QCOMPARE(workspace::ListaAnalisis::textoCuenta(0), QString());
    QCOMPARE(workspace::ListaAnalisis::textoCuenta(2),
             QStringLiteral("Hay 2 análisis seleccionados para incluir en el informe de Vorenta-Report®"));
}

void TestAnalisisInforme::ayudaDelTipo_data()
{
    // Three different cases expect no help: a row whose text is empty, no row at all, and a row
    // with the right number that belongs to another form. The last one shows that the number alone
    // is not enough to find a text.
    QTest::addColumn<QVariant>("tipo");
    QTest::addColumn<QString>("esperado"); // "-" for none
    QTest::newRow("con texto") << QVariant(12) << QStringLiteral("Ayuda del tipo 12");
    QTest::newRow("texto vacío") << QVariant(13) << QStringLiteral("-");
    QTest::newRow("sin fila") << QVariant(14) << QStringLiteral("-");
    QTest::newRow("fila de otro formulario") << QVariant(15) << QStringLiteral("-");
}

void TestAnalisisInforme::ayudaDelTipo()
{
    QFETCH(QVariant, tipo);
    QFETCH(QString, esperado);
    ABRIR_MUNDO(m);
    const QSqlDatabase db = m.db();
    // The help table is not among those ABRIR_MUNDO sets up, so the test creates it with just the
    // columns it needs.
    QVERIFY(ejecutar(db,
                     QStringLiteral("CREATE TABLE ayuda (idayuda INTEGER NOT NULL, nombreformulario "
                                    "VARCHAR(255) NOT NULL, texto TEXT, descripcion VARCHAR(255))")));
    const QString insertar
        = QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) VALUES (?, ?, ?)");
    // The question mark is part of the stored form name. It is passed as a bound value, so it is
    // not taken for a placeholder.
    QVERIFY(ejecutar(db, insertar,
                     { 12, QStringLiteral("TipoAnalisis_?"), QStringLiteral("Ayuda del tipo 12") }));
    QVERIFY(ejecutar(db, insertar, { 13, QStringLiteral("TipoAnalisis_?"), QStringLiteral("") }));
    QVERIFY(ejecutar(db, insertar, { 15, QStringLiteral("Empresas1_?"), QStringLiteral("Otra ayuda") }));
    QString error;
    const std::optional<QString> texto = workspace::TextoAyudaTipoAnalisis(db, tipo, &error);
    // Checked before the text, because an empty result can mean either no help or a failed query;
    // only the error tells them apart.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An empty string would not equal "-", so the row with empty text passes only if the function
    // returns no value for it.
    QCOMPARE(texto.value_or(QStringLiteral("-")), esperado);
}

VENNICK_TEST_MAIN(TestAnalisisInforme)
#include "tst_analisisinforme.moc"
