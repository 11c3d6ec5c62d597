#pragma once

// Seeded damage of a valid input for the tests of the readers: a few
// mutations of bytes, lines and values, the same series for the same seed
// (std::mt19937 output is fixed by the standard; no distribution is used, as
// theirs may differ between libraries).
#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace testsupport {

// Time an input may take, generous for a sanitizer build: a reader past it
// is taken as hanging.
inline constexpr qint64 LimiteMsPorEntrada = 2000;

class Mutador
{
public:
    // `marcas`: the reader's own delimiters and keywords, inserted alone so
    // that quotes, tags and entries come unbalanced.
    explicit Mutador(std::uint32_t semilla, QByteArrayList marcas = {})
        : m_azar(semilla)
        , m_marcas(std::move(marcas))
    {
        m_marcas << "\""
                 << "'"
                 << "<"
                 << ">"
                 << "&"
                 << "\\";
    }

    // A damaged copy of `original`: one to three mutations, named in
    // *descripcion (to repeat a failing case).
    QByteArray mutar(const QByteArray &original, QString *descripcion)
    {
        QByteArray b = original;
        QStringList hechas;
        const int veces = 1 + int(azar(3));
        for (int i = 0; i < veces; ++i)
            hechas << mutarUnaVez(b);
        *descripcion = hechas.join(QStringLiteral(", "));
        return b;
    }

private:
    std::uint32_t azar(std::uint32_t n) { return n == 0 ? 0 : m_azar() % n; }
    qsizetype posicion(const QByteArray &b, bool incluidoFinal = true)
    {
        return qsizetype(azar(std::uint32_t(b.size() + (incluidoFinal ? 1 : 0))));
    }

    // The lines with their line feed, so that joining them gives the text.
    static QByteArrayList lineas(const QByteArray &b)
    {
        QByteArrayList l;
        qsizetype inicio = 0;
        while (inicio < b.size()) {
            const qsizetype fin = b.indexOf('\n', inicio);
            const qsizetype hasta = fin < 0 ? b.size() : fin + 1;
            l << b.mid(inicio, hasta - inicio);
            inicio = hasta;
        }
        return l;
    }

    QString mutarUnaVez(QByteArray &b)
    {
        const qsizetype p = posicion(b);
        const QString en = QStringLiteral(" @%1").arg(p);
        switch (azar(12)) {
        case 0:
            if (b.isEmpty())
                break;
            b[qMin(p, b.size() - 1)] ^= char(1u << azar(8));
            return QStringLiteral("bit") + en;
        case 1:
            b.insert(p, char(azar(256)));
            return QStringLiteral("byte insertado") + en;
        case 2:
            b.remove(p, 1 + qsizetype(azar(16)));
            return QStringLiteral("bytes quitados") + en;
        case 3:
        case 4:
        case 5: {
            QByteArrayList l = lineas(b);
            if (l.isEmpty())
                break;
            const qsizetype i = qsizetype(azar(std::uint32_t(l.size())));
            const qsizetype j = qsizetype(azar(std::uint32_t(l.size())));
            const std::uint32_t tipo = azar(3);
            if (tipo == 0)
                l.insert(i, l.at(i));
            else if (tipo == 1)
                l.removeAt(i);
            else
                l.swapItemsAt(i, j);
            b = l.join();
            return QStringLiteral("línea %1 %2")
                .arg(i + 1)
                .arg(tipo == 0 ? QStringLiteral("doble")
                               : (tipo == 1 ? QStringLiteral("quitada")
                                            : QStringLiteral("cambiada con %1").arg(j + 1)));
        }
        case 6:
            b.truncate(p);
            return QStringLiteral("cortado") + en;
        case 7:
            b.insert(p, '\0');
            return QStringLiteral("NUL") + en;
        case 8: {
            static const QByteArray malos[]
                = { "\xC3", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82" };
            b.insert(p, malos[azar(std::size(malos))]);
            return QStringLiteral("UTF-8 no válido") + en;
        }
        case 9:
            b.insert(p, QByteArray(20000 + qsizetype(azar(20000)), "xX9 <"[azar(5)]));
            return QStringLiteral("línea muy larga") + en;
        case 10: {
            // A run of digits made huge, negative or written otherwise.
            static const QByteArray numeros[] = { QByteArray(400, '9'),
                                                  "9223372036854775808",
                                                  "-9223372036854775809",
                                                  "1E+999",
                                                  "-0",
                                                  "1e-400",
                                                  "0x7fffffff",
                                                  "NaN" };
            const QRegularExpression cifras(QStringLiteral("[0-9]+"));
            QList<QRegularExpressionMatch> todas;
            for (auto it = cifras.globalMatch(QString::fromLatin1(b)); it.hasNext();)
                todas << it.next();
            const QByteArray numero = numeros[azar(std::size(numeros))];
            if (todas.isEmpty()) {
                b.insert(p, numero);
                return QStringLiteral("número insertado") + en;
            }
            const QRegularExpressionMatch &m = todas.at(qsizetype(azar(std::uint32_t(todas.size()))));
            b.replace(m.capturedStart(), m.capturedLength(), numero);
            return QStringLiteral("número enorme @%1").arg(m.capturedStart());
        }
        default: {
            const QByteArray &marca = m_marcas.at(qsizetype(azar(std::uint32_t(m_marcas.size()))));
            b.insert(p, marca);
            return QStringLiteral("«%1» suelto").arg(QString::fromLatin1(marca)) + en;
        }
        }
        b.append(char(azar(256)));
        return QStringLiteral("byte al final");
    }

    std::mt19937 m_azar;
    QByteArrayList m_marcas;
};

// Writes a damaged input whole, making its folder when needed.
inline bool escribirEntrada(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The lines of a text as its readers count them (line feeds).
inline qsizetype lineasDe(const QByteArray &bytes)
{
    return bytes.count('\n') + 1;
}

// The first line number a message names ("línea 7"); 0 when it names none.
inline qsizetype lineaCitada(const QString &mensaje)
{
    static const QRegularExpression linea(QStringLiteral("línea (\\d+)"));
    const QRegularExpressionMatch m = linea.match(mensaje);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

} // namespace testsupport
