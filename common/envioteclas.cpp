/*
 * Parses a key string token by token into press and release records, and converts between
 * characters and keys with tables of a Spanish layout. The reader shares one position, one record
 * limit and one Shift flag among its steps, and a modifier sign calls the token step again for
 * what it holds. A false result means that the records did not fit; it passes up through the steps
 * until the whole list is dropped.
 */
#include "common/envioteclas.h"

#include "common/vbconvert.h"
#include "common/vberror.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace common {

namespace {

struct Nombre {
    const char *nombre;
    int tecla;
    bool extendida;
};

// Names stand in upper case because the lookup converts its argument to upper case before
// searching.
constexpr std::array<Nombre, 31> kNombres { {
    { "BACKSPACE", 8, false },   { "BS", 8, false },          { "BKSP", 8, false },
    { "BREAK", 19, true },       { "CAPSLOCK", 20, false },   { "DELETE", 46, true },
    { "DEL", 46, true },         { "DOWN", 40, true },        { "END", 35, true },
    { "ENTER", 13, false },      { "~", 13, false },          { "ESC", 27, false },
    { "HELP", 47, false },       { "HOME", 36, true },        { "INS", 45, true },
    { "INSERT", 45, true },      { "LEFT", 37, true },        { "NUMLOCK", 144, true },
    { "PGDN", 34, true },        { "PGUP", 33, true },        { "PAUSE", 19, false },
    { "PRINT", 42, true },       { "PRTSC", 44, true },       { "PRTSCN", 44, true },
    { "PRINTSCRN", 44, true },   { "PRINTSCREEN", 44, true }, { "RIGHT", 39, true },
    { "SCROLLLOCK", 145, false }, { "SELECT", 41, false },    { "TAB", 9, false },
    { "UP", 38, true },
} };

const QHash<QString, TeclaNombrada> &tablaNombres()
{
    static const QHash<QString, TeclaNombrada> tabla = [] {
        QHash<QString, TeclaNombrada> t;
        for (const Nombre &n : kNombres)
            t.insert(QString::fromLatin1(n.nombre), { n.tecla, n.extendida });
        // Function keys are consecutive: F1 becomes 112 and F16 becomes 127.
        for (int i = 1; i <= 16; ++i)
            t.insert(QStringLiteral("F%1").arg(i), { 111 + i, false });
        return t;
    }();
    return tabla;
}

// A key of the Spanish layout and what it types without and with Shift.
struct TeclaEs {
    int tecla;
    char16_t normal;
    char16_t conMayusculas;
};

// Searched from front to back. Letters are absent because both lookups compute them. A 0 in the
// Shift column means that the key types nothing with Shift.
constexpr std::array<TeclaEs, 26> kSignos { {
    { 32, u' ', u' ' },
    { '1', u'1', u'!' }, { '2', u'2', u'"' }, { '3', u'3', u'\u00b7' }, { '4', u'4', u'$' },
    { '5', u'5', u'%' }, { '6', u'6', u'&' }, { '7', u'7', u'/' },      { '8', u'8', u'(' },
    { '9', u'9', u')' }, { '0', u'0', u'=' },
    { 220, u'\u00ba', u'\u00aa' }, // º ª
    { 219, u'\'', u'?' },
    { 221, u'\u00a1', u'\u00bf' }, // ¡ ¿
    { 186, u'`', u'^' },
    { 187, u'+', u'*' },
    { 192, u'\u00f1', u'\u00d1' }, // ñ Ñ
    { 222, u'\u00b4', u'\u00a8' }, // ´ ¨
    { 191, u'\u00e7', u'\u00c7' }, // ç Ç
    { 226, u'<', u'>' },
    { 188, u',', u';' },
    { 190, u'.', u':' },
    { 189, u'-', u'_' },
    // control characters type their keys, as the system's own call answers
    { 8, u'\b', 0 }, { 9, u'\t', 0 }, { 13, u'\r', 0 },
} };

// Keeps a reference to the text, so the string must outlive the reader. An object serves one
// reading, since its position and records are not reset.
class Lector {
public:
    explicit Lector(const QString &texto) : m_texto(texto) { m_registros.reserve(512); }

    QList<RegistroTecla> leer()
    {
        while (m_pos < m_texto.size()) {
            if (!token())
                return {};
            // Growth happens here, after a complete outer token, and not inside one. From the
            // start, "{a 256}" fills exactly 512 records and succeeds, and the limit then rises to
            // 1023; "{a 257}" needs 514 and empties the result.
            if (m_registros.size() >= m_capacidad - 25)
                m_capacidad += 511;
        }
        return m_registros;
    }

private:
    bool anadir(int tecla, bool extendida, bool soltar)
    {
        if (m_registros.size() >= m_capacidad)
            return false;
        m_registros.append({ tecla, extendida, soltar });
        return true;
    }

    bool pulsar(int tecla, bool mayusculas, bool extendida)
    {
        // Shift already held by "+" is not pressed again, because its release here would lift it
        // before the end of the group. "+A" therefore gives four records: Shift down, A down, A
        // up, Shift up.
        const bool shift = mayusculas && !m_mayusculasPulsada;
        return (!shift || anadir(kTeclaMayusculas, false, false)) && anadir(tecla, extendida, false)
            && anadir(tecla, extendida, true) && (!shift || anadir(kTeclaMayusculas, false, true));
    }

    bool caracter(QChar c)
    {
        // The sign table knows Enter as a carriage return, so a line feed is converted first. A CR
        // LF pair consequently presses Enter twice.
        if (c == u'\n')
            c = u'\r';
        const auto t = teclaDeCaracter(c);
        // A character without a key counts as done; false would discard the records of the entire
        // text.
        return !t || pulsar(t->tecla, t->mayusculas, false);
    }

    bool token()
    {
        const QChar c = m_texto.at(m_pos++);
        if (c == u'+' || c == u'^' || c == u'%') {
            const int tecla = c == u'+' ? kTeclaMayusculas : c == u'^' ? kTeclaControl : kTeclaAlt;
            if (!anadir(tecla, false, false))
                return false;
            // Saved rather than simply cleared afterwards, because modifiers nest: in "++a" the
            // inner sign must leave Shift marked as held for the outer one.
            const bool antes = m_mayusculasPulsada;
            if (tecla == kTeclaMayusculas)
                m_mayusculasPulsada = true;
            // A sign at the end presses and releases its modifier alone.
            if (m_pos < m_texto.size() && !token())
                return false;
            m_mayusculasPulsada = antes;
            return anadir(tecla, false, true);
        }
        if (c == u'(') {
            const qsizetype fin = m_texto.indexOf(u')', m_pos);
            // Covers both a missing closing sign (-1) and an empty pair. Just the opening sign has
            // been consumed, so in "()" the closing one is read next as a plain character.
            if (fin <= m_pos)
                return true;
            // Characters go straight to their keys here, not through the token step, so "(+)"
            // types a plus sign instead of holding Shift.
            for (qsizetype i = m_pos; i < fin; ++i)
                if (!caracter(m_texto.at(i)))
                    return false;
            m_pos = fin + 1;
            return true;
        }
        if (c == u'{') {
            const qsizetype fin = m_texto.indexOf(u'}', m_pos);
            if (fin <= m_pos)
                return true;
            const QString dentro = m_texto.mid(m_pos, fin - m_pos);
            m_pos = fin + 1;
            const QStringList trozos = dentro.split(u' ');
            // A count beyond any list (also one too big for a number) runs
            // the list out.
            const double tope = double(m_capacidad) + 1.0;
            double veces = 0.0;
            if (trozos.size() > 1) {
                try {
                    // In the default rounding mode halves go to the even number: 2.5 becomes 2 and
                    // 3.5 becomes 4.
                    veces = std::nearbyint(Val(trozos.at(1)));
                } catch (const VbError &) {
                    veces = tope;
                }
            }
            // A missing, zero or negative count becomes one press. The upper limit keeps the
            // conversion to int in range and still overfills the list, as each press of a key
            // takes at least two records.
            veces = std::clamp(veces, 1.0, tope);
            const auto nombrada = teclaNombrada(trozos.at(0));
            for (int i = 0; i < int(veces); ++i) {
                // Without a known name the first character is typed literally, which is how "{+}"
                // or "{%}" reaches a sign that would otherwise act as a modifier.
                const bool hecho = nombrada ? pulsar(nombrada->tecla, false, nombrada->extendida)
                                            : caracter(dentro.at(0));
                if (!hecho)
                    return false;
            }
            return true;
        }
        return caracter(c);
    }

    const QString &m_texto;
    qsizetype m_pos = 0;
    qsizetype m_capacidad = 512;
    bool m_mayusculasPulsada = false;
    QList<RegistroTecla> m_registros;
};

} // namespace

std::optional<TeclaNombrada> teclaNombrada(const QString &nombre)
{
    const auto &tabla = tablaNombres();
    const auto it = tabla.constFind(nombre.toUpper());
    if (it == tabla.cend())
        return std::nullopt;
    return *it;
}

std::optional<TeclaCaracter> teclaDeCaracter(QChar caracter)
{
    const char16_t c = caracter.unicode();
    // Key codes of letters equal their capitals, so "c" gives 67 without Shift and "C" gives 67
    // with it.
    if (c >= u'a' && c <= u'z')
        return TeclaCaracter { int(c - u'a' + 'A'), false };
    if (c >= u'A' && c <= u'Z')
        return TeclaCaracter { int(c), true };
    for (const TeclaEs &t : kSignos) {
        // The plain column goes first so that a space, equal in both columns, is typed without
        // Shift.
        if (t.normal == c)
            return TeclaCaracter { t.tecla, false };
        // Without the test for 0, a null character would match the empty Shift column of
        // Backspace.
        if (t.conMayusculas == c && c != 0)
            return TeclaCaracter { t.tecla, true };
    }
    return std::nullopt;
}

QString textoDeTecla(int tecla, bool mayusculas)
{
    // The reverse of the letter rule: key 66 gives "B" with Shift and "b" without.
    if (tecla >= 'A' && tecla <= 'Z')
        return QString(QChar(char16_t(mayusculas ? tecla : tecla - 'A' + 'a')));
    for (const TeclaEs &t : kSignos) {
        if (t.tecla != tecla)
            continue;
        const char16_t c = mayusculas ? t.conMayusculas : t.normal;
        // Tab, Enter and Backspace work as keys, not as text.
        if (c < 32)
            return {};
        return QString(QChar(c));
    }
    return {};
}

QList<RegistroTecla> registrosTeclas(const QString &texto)
{
    return Lector(texto).leer();
}

} // namespace common
