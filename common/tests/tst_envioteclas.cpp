// Key strings to keyboard records: modifiers, groups, named keys and their
// counts, plain characters of a Spanish keyboard, and the record list's
// limits.
#include "common/envioteclas.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using common::RegistroTecla;

namespace {

using Registros = QList<RegistroTecla>;

// Windows virtual-key codes. Letters and digits need no name here, as their codes equal the
// capital letter or the digit itself, hence par('A') and par('1') below. Mas and Ene are the keys
// of + and ñ on a Spanish keyboard.
constexpr int Shift = 16, Ctrl = 17, Alt = 18, Tab = 9, Enter = 13, Fin = 35, Inicio = 36,
              Izquierda = 37, Abajo = 40, F4 = 115, F5 = 116, F16 = 127, Mas = 187, Ene = 192;

// One record holds the key, whether it is extended, and whether it is a release.
Registros baja(int tecla, bool extendida = false) { return { { tecla, extendida, false } }; }
Registros sube(int tecla, bool extendida = false) { return { { tecla, extendida, true } }; }
// Press and release must carry the same extended flag, so both are built from the one argument.
Registros par(int tecla, bool extendida = false) { return baja(tecla, extendida) + sube(tecla, extendida); }
Registros veces(int n, const Registros &r)
{
    Registros todos;
    for (int i = 0; i < n; ++i)
        todos += r;
    return todos;
}
// One Shift pair goes around the whole of r. Where the expected records have Shift pressed anew
// for each character, the calls are added up instead.
Registros conShift(const Registros &r) { return baja(Shift) + r + sube(Shift); }

// Records as text, so that a failure shows where they differ.
QString describir(const Registros &registros)
{
    QStringList partes;
    for (const RegistroTecla &r : registros)
        partes << QStringLiteral("%1%2%3").arg(r.tecla).arg(r.extendida ? "e" : "").arg(r.soltar ? "^" : "v");
    return partes.join(u' ');
}

} // namespace

class TestEnvioTeclas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registros_data();
    void registros();
    void limites_data();
    void limites();
    void caracteresDelTeclado();
    void caracteresSinTecla();
};

void TestEnvioTeclas::registros_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<Registros>("esperados");

    QTest::newRow("empty string") << QString() << Registros {};
    // The sign applies to what follows it, so END is complete before Shift goes down.
    QTest::newRow("named keys with Shift around the second") << QStringLiteral("{END}+{HOME}")
        << par(Fin, true) + conShift(par(Inicio, true));
    QTest::newRow("sign-in selection, lower-case name") << QStringLiteral("{HOME}+{end}")
        << par(Inicio, true) + conShift(par(Fin, true));
    QTest::newRow("next box and its start") << QStringLiteral("{TAB}{HOME}") << par(Tab) + par(Inicio, true);
    QTest::newRow("Shift held around a group") << QStringLiteral("+(ab)") << conShift(par('A') + par('B'));
    QTest::newRow("count repeats an extended key") << QStringLiteral("{LEFT 2}")
        << par(Izquierda, true) + par(Izquierda, true);
    QTest::newRow("count that is no number sends once") << QStringLiteral("{left x}") << par(Izquierda, true);
    QTest::newRow("count 0 sends once") << QStringLiteral("{DOWN 0}") << par(Abajo, true);
    QTest::newRow("count rounds half to even") << QStringLiteral("{a 2.5}") << veces(2, par('A'));
    QTest::newRow("F key") << QStringLiteral("{F5}") << par(F5);
    QTest::newRow("last F key, any case") << QStringLiteral("{f16}") << par(F16);
    // Both names give key 19, and the extended flag alone tells them apart.
    QTest::newRow("Break is extended, Pause not") << QStringLiteral("{Break}{PAUSE}") << par(19, true) + par(19);
    QTest::newRow("tilde in braces is Enter") << QStringLiteral("{~}") << par(Enter);
    // Only x counts from the unknown name, but the count after the space still applies, giving
    // three pairs of X.
    QTest::newRow("unknown name types its first character") << QStringLiteral("{xyz 3}") << veces(3, par('X'));
    // F16 is the last function key known, so F17 falls under the unknown names. Its first
    // character is a capital and brings its own Shift.
    QTest::newRow("unknown F name types a capital F") << QStringLiteral("{F17}") << conShift(par('F'));
    QTest::newRow("capital letter gets its own Shift") << QStringLiteral("A") << conShift(par('A'));
    QTest::newRow("Shift sign and capital: one Shift pair") << QStringLiteral("+A") << conShift(par('A'));
    QTest::newRow("Shift sign and small letter") << QStringLiteral("+a") << conShift(par('A'));
    QTest::newRow("Alt around F4") << QStringLiteral("%{F4}") << baja(Alt) + par(F4) + sube(Alt);
    // Modifiers nest: the one pressed first is released last.
    QTest::newRow("Ctrl and Shift both held") << QStringLiteral("^+a")
        << baja(Ctrl) + conShift(par('A')) + sube(Ctrl);
    // The capital still needs Shift, which goes inside the Ctrl pair. The records are thus the
    // same as for ^+a.
    QTest::newRow("Ctrl does not stand for Shift") << QStringLiteral("^A")
        << baja(Ctrl) + conShift(par('A')) + sube(Ctrl);
    QTest::newRow("modifier held for one token only") << QStringLiteral("+ab")
        << conShift(par('A')) + par('B');
    // With no token left to hold it for, the modifier is pressed and released by itself, after the
    // letter.
    QTest::newRow("modifier sign at the end alone") << QStringLiteral("a^") << par('A') + par(Ctrl);
    QTest::newRow("opening brace alone") << QStringLiteral("{") << Registros {};
    QTest::newRow("opening brace without its closing, rest read") << QStringLiteral("{ab")
        << par('A') + par('B');
    // The closing brace adds nothing either, because this keyboard table has no key for it, so
    // only the a remains.
    QTest::newRow("empty braces: nothing for the opening one") << QStringLiteral("{}a") << par('A');
    QTest::newRow("opening parenthesis without its closing") << QStringLiteral("(ab") << par('A') + par('B');
    // A closing parenthesis is Shift and 9 on a Spanish keyboard.
    QTest::newRow("empty group types the closing parenthesis") << QStringLiteral("()")
        << conShift(par('9'));
    // Inside the parentheses + is the character and not Shift. The brace has no key and is
    // dropped, which leaves one plain pair.
    QTest::newRow("signs inside a group are plain") << QStringLiteral("(+{)") << par(Mas);
    QTest::newRow("modifier sign alone in braces") << QStringLiteral("{+}") << par(Mas);
    // The count repeats the Shift pair along with the key, so Shift is not held across both
    // parentheses.
    QTest::newRow("parenthesis in braces, twice") << QStringLiteral("{( 2}")
        << conShift(par('8')) + conShift(par('8'));
    QTest::newRow("digit and its shifted sign") << QStringLiteral("1!") << par('1') + conShift(par('1'));
    QTest::newRow("Spanish letter") << QStringLiteral("\u00f1\u00d1") << par(Ene) + conShift(par(Ene));
    QTest::newRow("line feed is Enter") << QStringLiteral("\n") << par(Enter);
}

void TestEnvioTeclas::registros()
{
    QFETCH(QString, texto);
    QFETCH(Registros, esperados);
    QCOMPARE(describir(common::registrosTeclas(texto)), describir(esperados));
}

// A pair is two records and the list starts with room for 512. A token that does not fit empties
// the whole result, including what earlier tokens had added.
void TestEnvioTeclas::limites_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<Registros>("esperados");

    const Registros a = par('A');
    QTest::newRow("forty pairs") << QStringLiteral("{a 40}") << veces(40, a);
    QTest::newRow("a whole list of 512 records") << QStringLiteral("{a 256}") << veces(256, a);
    QTest::newRow("one pair more than the list: nothing") << QStringLiteral("{a 257}") << Registros {};
    QTest::newRow("three hundred pairs: nothing") << QStringLiteral("{a 300}") << Registros {};
    QTest::newRow("a count beyond any number: nothing") << QStringLiteral("{a 1e400}") << Registros {};
    // The first a takes 2 records, and 512 more would make 514.
    QTest::newRow("earlier records leave less room") << QStringLiteral("a{a 256}") << Registros {};
    // 243 pairs are 486 records, which leaves 26 free and does not yet make the list grow. 13 more
    // pairs are exactly 26 records.
    QTest::newRow("no growth below the margin: the last 26 fill it")
        << QStringLiteral("{a 243}{a 13}") << veces(256, a);
    // 14 pairs are 28 records, two more than the 26 left, so the first 243 pairs are lost as well.
    QTest::newRow("no growth below the margin: 28 do not fit")
        << QStringLiteral("{a 243}{a 14}") << Registros {};
    // 244 pairs are 488 records, and now the list does grow before the next token, so 400 more
    // fit. One pair more or less in the first token decides between this row and the ones above.
    QTest::newRow("the list grows between tokens") << QStringLiteral("{a 244}{a 200}") << veces(444, a);
    // The list cannot grow inside a group: 300 pairs and the Shift pair make 602 records.
    QTest::newRow("a long group is one token") << QStringLiteral("+(%1)").arg(QString(300, u'a'))
        << Registros {};
    // 255 pairs are 510 records, and the Shift pair fills the list to exactly 512.
    QTest::newRow("a group within the list") << QStringLiteral("+(%1)").arg(QString(255, u'a'))
        << conShift(veces(255, a));
}

void TestEnvioTeclas::limites()
{
    QFETCH(QString, texto);
    QFETCH(Registros, esperados);
    const Registros hechos = common::registrosTeclas(texto);
    // Sizes are compared first, so that a wrong count fails with two short numbers instead of two
    // texts of hundreds of records.
    QCOMPARE(hechos.size(), esperados.size());
    QCOMPARE(describir(hechos), describir(esperados));
}

void TestEnvioTeclas::caracteresDelTeclado()
{
    // Each character of the keyboard's two levels comes back from its key.
    const QString normales = QStringLiteral("abcdefghijklmnopqrstuvwxyz\u00f1\u00e71234567890\u00ba'\u00a1`+\u00b4<,.- ");
    const QString mayusculas = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00d1\u00c7!\"\u00b7$%&/()=\u00aa?\u00bf^*\u00a8>;:_");
    // The flag named conShift hides the helper function of that name inside this loop. It says
    // which level the string belongs to.
    for (const auto &[texto, conShift] : { std::pair { normales, false }, std::pair { mayusculas, true } }) {
        for (const QChar c : texto) {
            const auto tecla = common::teclaDeCaracter(c);
            // This check must come before the result is dereferenced, as a character without a key
            // gives an empty one.
            QVERIFY2(tecla, qPrintable(QString(c)));
            QCOMPARE(tecla->mayusculas, conShift);
            // Going back from key to character catches two characters mapped to one key and level,
            // which checking the first direction alone would miss.
            QCOMPARE(common::textoDeTecla(tecla->tecla, tecla->mayusculas), QString(c));
        }
    }
    // Keys that type no character.
    for (const int tecla : { Tab, Enter, 8, Fin, F5, Shift })
        QVERIFY2(common::textoDeTecla(tecla, false).isEmpty(), qPrintable(QString::number(tecla)));
}

void TestEnvioTeclas::caracteresSinTecla()
{
    // AltGr signs, dead-key letters and characters of no Spanish keyboard.
    for (const QChar c : QStringLiteral("@#|~\u20ac\u00ac[]{}\\\u00e1\u00e9\u00fc\u00c1\u03b1"))
        QVERIFY2(!common::teclaDeCaracter(c), qPrintable(QString(c)));
    // A character without a key is skipped and does not stop the rest: a and b are still typed.
    QCOMPARE(describir(common::registrosTeclas(QStringLiteral("a@b"))), describir(par('A') + par('B')));
}

VENNICK_TEST_MAIN(TestEnvioTeclas)
#include "tst_envioteclas.moc"
