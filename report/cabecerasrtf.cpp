#include "report/cabecerasrtf.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace report {

namespace {

constexpr QByteArrayView Prefijo("vnkcab");

bool esLetra(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool esDigito(char c)
{
    return c >= '0' && c <= '9';
}

// A group {\*\bkmkstart name} or {\*\bkmkend name} at i whose name is a
// header mark: where it ends (past its brace) and whether it starts the mark.
bool grupoDeMarca(QByteArrayView rtf, qsizetype i, qsizetype *fin, bool *inicio)
{
    static constexpr QByteArrayView Inicio("{\\*\\bkmkstart ");
    static constexpr QByteArrayView Final("{\\*\\bkmkend ");
    const QByteArrayView resto = rtf.sliced(i);
    qsizetype desde = 0;
    if (resto.startsWith(Inicio)) {
        desde = Inicio.size();
        *inicio = true;
    } else if (resto.startsWith(Final)) {
        desde = Final.size();
        *inicio = false;
    } else {
        return false;
    }
    // The name up to the brace; line ends mean nothing in RTF.
    QByteArray nombre;
    qsizetype j = desde;
    for (; j < resto.size() && resto.at(j) != '}'; ++j) {
        const char c = resto.at(j);
        if (c == '\r' || c == '\n')
            continue;
        if (!esLetra(c) && !esDigito(c))
            return false;
        nombre += c;
    }
    if (j >= resto.size() || !nombre.startsWith(Prefijo) || nombre.size() == Prefijo.size()
        || !std::all_of(nombre.begin() + Prefijo.size(), nombre.end(), esDigito))
        return false;
    *fin = i + j + 1;
    return true;
}

// A control word at i (a backslash and a letter): its name, its number
// (bounded), and where it ends (past the space that closes it; past the
// data of \bin).
struct Palabra
{
    QByteArrayView nombre;
    qint64 parametro = 0;
    bool conParametro = false;
    qsizetype finNombre = 0;
    qsizetype fin = 0;
};

Palabra leerPalabra(QByteArrayView rtf, qsizetype i)
{
    const qsizetype n = rtf.size();
    Palabra p;
    qsizetype j = i + 1;
    while (j < n && esLetra(rtf.at(j)))
        ++j;
    p.nombre = rtf.sliced(i + 1, j - i - 1);
    p.finNombre = j;
    if (j < n && rtf.at(j) == '-')
        ++j;
    while (j < n && esDigito(rtf.at(j))) {
        if (p.parametro < (qint64(1) << 40))
            p.parametro = p.parametro * 10 + (rtf.at(j) - '0');
        p.conParametro = true;
        ++j;
    }
    if (j < n && rtf.at(j) == ' ')
        ++j;
    // Binary data: its bytes are no RTF.
    p.fin = p.nombre == "bin" ? std::min(n, j + p.parametro) : j;
    return p;
}

// Past the brace that closes the group opened at i (or the end of the data).
qsizetype finDeGrupo(QByteArrayView rtf, qsizetype i)
{
    const qsizetype n = rtf.size();
    int profundidad = 0;
    while (i < n) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++profundidad;
            ++i;
        } else if (c == '}') {
            ++i;
            if (--profundidad == 0)
                return i;
        } else if (c == '\\' && i + 1 < n) {
            i = esLetra(rtf.at(i + 1)) ? leerPalabra(rtf, i).fin : i + 2;
        } else {
            ++i;
        }
    }
    return n;
}

// What a group holds of the paragraph and of the row definitions.
struct Estado
{
    bool enTabla = false; // \intbl
    int itap = -1; // \itapN, -1 when not given
    bool propiedadesAnidadas = false; // within {\*\nesttableprops ...}

    // 0 the body, 1 a cell of a table, 2 a cell of a table in a cell...
    int nivel() const { return itap >= 0 ? itap : (enTabla ? 1 : 0); }
};

// A row being read: where its definitions' \trowd words end, and whether
// one of them has \trhdr already.
struct Fila
{
    QList<qsizetype> definiciones;
    bool conCabecera = false;
};

} // namespace

QString marcaCabeceraRtf(int n)
{
    return QString::fromLatin1(Prefijo) + QString::number(n);
}

QByteArray repetirCabecerasRtf(const QByteArray &datos)
{
    static constexpr QByteArrayView CopiaAntigua("{\\nonshppict");
    if (!datos.contains(Prefijo) && !datos.contains(CopiaAntigua))
        return datos;
    const QByteArrayView rtf(datos);
    const qsizetype n = rtf.size();
    QList<std::pair<qsizetype, qsizetype>> quitar; // the marks' groups, [start, end)
    QList<qsizetype> insertar; // \trhdr goes after these \trowd
    std::vector<Estado> pila(1);
    // A top-level row's definitions come before its cells, up to \row; a
    // nested row's come after its cells, in {\*\nesttableprops ... \nestrow}.
    Fila superior;
    Fila anidada;
    std::vector<bool> marcada(2, false); // by level: a mark in the row being read
    int nivelCelda = 2; // of the last \nestcell
    auto cerrar = [&](Fila &fila, int nivel) {
        if (nivel < int(marcada.size()) && marcada[nivel] && !fila.conCabecera)
            insertar += fila.definiciones;
        for (std::size_t k = nivel; k < marcada.size(); ++k)
            marcada[k] = false;
        fila = Fila();
    };

    for (qsizetype i = 0; i < n;) {
        const char c = rtf.at(i);
        if (c == '{') {
            qsizetype fin = 0;
            bool inicio = false;
            if (grupoDeMarca(rtf, i, &fin, &inicio)) {
                const int nivel = pila.back().nivel();
                if (inicio && nivel > 0) {
                    if (int(marcada.size()) <= nivel)
                        marcada.resize(nivel + 1, false);
                    marcada[nivel] = true;
                }
                quitar.append({ i, fin });
                i = fin;
                continue;
            }
            if (rtf.sliced(i).startsWith(CopiaAntigua)) {
                // The picture again, as an uncompressed metafile for readers
                // older than the shapes' own copy: most of the file's bytes.
                fin = finDeGrupo(rtf, i);
                quitar.append({ i, fin });
                i = fin;
                continue;
            }
            Estado e = pila.back();
            if (rtf.sliced(i + 1).startsWith(QByteArrayView("\\*\\nesttableprops"))) {
                e.propiedadesAnidadas = true;
                anidada = Fila();
            }
            pila.push_back(e);
            ++i;
            continue;
        }
        if (c == '}') {
            if (pila.size() > 1)
                pila.pop_back();
            ++i;
            continue;
        }
        if (c != '\\') {
            // Text (most of it a picture's digits) up to the next brace or
            // backslash; the data ends in a zero byte.
            i += 1 + qsizetype(std::strcspn(datos.constData() + i + 1, "{}\\"));
            continue;
        }
        qsizetype j = i + 1;
        if (j >= n)
            break;
        if (!esLetra(rtf.at(j))) {
            // A control symbol; \'hh takes its two digits.
            i = j + (rtf.at(j) == '\'' ? 3 : 1);
            continue;
        }
        const Palabra leida = leerPalabra(rtf, i);
        const QByteArrayView palabra = leida.nombre;
        const qsizetype finPalabra = leida.finNombre;
        const qint64 parametro = leida.parametro;
        const bool conParametro = leida.conParametro;
        i = leida.fin;
        Estado &e = pila.back();
        if (palabra == "pard") {
            e.enTabla = false;
            e.itap = -1;
        } else if (palabra == "intbl") {
            e.enTabla = true;
        } else if (palabra == "itap") {
            // Bounded: tables nest a few levels, a bad depth costs no memory.
            e.itap = conParametro ? int(std::min<qint64>(parametro, 64)) : 1;
        } else if (palabra == "trowd") {
            (e.propiedadesAnidadas ? anidada : superior).definiciones.append(finPalabra);
        } else if (palabra == "trhdr") {
            (e.propiedadesAnidadas ? anidada : superior).conCabecera = true;
        } else if (palabra == "nestcell") {
            nivelCelda = std::max(2, e.nivel());
        } else if (palabra == "nestrow") {
            cerrar(anidada, nivelCelda);
        } else if (palabra == "row") {
            cerrar(superior, 1);
        }
    }

    std::sort(insertar.begin(), insertar.end());
    QByteArray out;
    out.reserve(n + insertar.size() * 6);
    qsizetype desde = 0;
    qsizetype a = 0;
    qsizetype b = 0;
    constexpr qsizetype Ninguno = std::numeric_limits<qsizetype>::max();
    while (a < insertar.size() || b < quitar.size()) {
        const qsizetype p = a < insertar.size() ? insertar.at(a) : Ninguno;
        const qsizetype q = b < quitar.size() ? quitar.at(b).first : Ninguno;
        if (p <= q) {
            out.append(rtf.sliced(desde, p - desde));
            out.append("\\trhdr");
            desde = p;
            ++a;
        } else {
            out.append(rtf.sliced(desde, q - desde));
            desde = quitar.at(b).second;
            ++b;
        }
    }
    out.append(rtf.sliced(desde));
    return out;
}

} // namespace report
