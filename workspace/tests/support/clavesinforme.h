#pragma once

// What the tests of a program's report-text rules share: block keys and
// their text form, a recording append, the records of a program's shipped
// block manifest (informe/bloques.filas) and the golden key sequences.
#include "common/messageservice.h"
#include "workspace/textoinforme.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <compare>
#include <stdexcept>

namespace clavestest {

// A block key: text group and epigraph.
struct Clave
{
    qint32 grupo = 0;
    qint32 epigrafe = 0;
    auto operator<=>(const Clave &) const = default;
};

inline size_t qHash(const Clave &c, size_t seed = 0)
{
    return ::qHash(qint64(c.grupo) * 100000 + c.epigrafe, seed);
}

// "g,e g,e ..." and back.
inline QString texto(const QList<Clave> &claves)
{
    QStringList partes;
    for (const Clave &c : claves)
        partes << QStringLiteral("%1,%2").arg(c.grupo).arg(c.epigrafe);
    return partes.join(QLatin1Char(' '));
}

inline QList<Clave> claves(const QString &texto)
{
    QList<Clave> l;
    for (const QString &parte : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList ge = parte.split(QLatin1Char(','));
        l << Clave { ge.value(0).toInt(), ge.value(1).toInt() };
    }
    return l;
}

// The append interface of the report window, recording the keys; a key in
// `rechazar` fails as a window refusing the block.
class BloquesGrabados final : public workspace::BloquesInforme
{
public:
    QList<Clave> claves;
    QList<Clave> rechazar;

    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        const Clave c { qint32(idanalisis), qint32(epigrafe) };
        if (rechazar.contains(c))
            throw std::runtime_error("bloque rechazado");
        claves << c;
    }
};

// What one run of a program's rules gave: the keys appended, the data-check
// codes listed, the messages shown and their icons.
struct Resultado
{
    QList<Clave> claves;
    QList<int> codigos;
    QStringList mensajes;
    QList<common::MessageIcon> iconos;
    // A name of the scenario that the table does not hold.
    QString error;
};

// The report folder of a program's content below the source tree.
inline QString carpetaInforme(const QString &programa)
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/content/") + programa
        + QStringLiteral("/informe");
}

// One record of the shipped manifest.
struct Registro
{
    Clave clave;
    QString apaisado;
    QString analisis;
};

// The records of <carpeta>/bloques.filas: lines "column: value", a blank
// line ending each, "#" lines left out.
inline QList<Registro> manifiesto(const QString &carpeta, QString *why)
{
    QFile f(carpeta + QStringLiteral("/bloques.filas"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("cannot read ") + f.fileName();
        return {};
    }
    QList<Registro> registros;
    Registro actual;
    bool abierto = false;
    const auto cerrar = [&] {
        if (abierto)
            registros << actual;
        actual = Registro();
        abierto = false;
    };
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString &linea : lineas) {
        if (linea.startsWith(u'#'))
            continue;
        if (linea.trimmed().isEmpty()) {
            cerrar();
            continue;
        }
        const qsizetype dos = linea.indexOf(u':');
        if (dos < 0)
            continue;
        const QString columna = linea.left(dos).trimmed();
        const QString valor = linea.mid(dos + 1).trimmed();
        if (columna == u"idanalisis") {
            actual.clave.grupo = valor.toInt();
            abierto = true;
        } else if (columna == u"epigrafe") {
            actual.clave.epigrafe = valor.toInt();
        } else if (columna == u"apaisado") {
            actual.apaisado = valor;
        } else if (columna == u"analisis") {
            actual.analisis = valor;
        }
    }
    cerrar();
    return registros;
}

// A run as kept in a golden file: the keys one a line, then the data-check
// codes.
inline QString registro(const QList<Clave> &claves, const QList<int> &avisos)
{
    QStringList lineas { QStringLiteral("# Blocks appended by the report-text rules, in order; then the "
                                        "data-check codes.") };
    for (const Clave &c : claves)
        lineas << QStringLiteral("%1,%2").arg(c.grupo).arg(c.epigrafe);
    QStringList codigos;
    for (int c : avisos)
        codigos << QString::number(c);
    lineas << QStringLiteral("avisos: ") + codigos.join(u' ');
    return lineas.join(u'\n') + u'\n';
}

// Compares `actual` with the golden file <carpeta>/<nombre>.txt (carpeta
// below the source tree), or rewrites the file with VENNICK_UPDATE_GOLDEN=1.
// scripts/run-tests runs the tests as the account vennicktest: make the
// golden folder writable for it first (chmod o+w).
inline void compararConDorada(const QString &carpeta, const QString &nombre, const QString &actual)
{
    const QString ruta = qEnvironmentVariable("VENNICK_SOURCE_DIR") + u'/' + carpeta + u'/' + nombre
        + QStringLiteral(".txt");
    if (qEnvironmentVariableIntValue("VENNICK_UPDATE_GOLDEN") == 1) {
        QFile out(ruta);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(ruta));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(ruta);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(ruta));
    QCOMPARE(actual, QString::fromUtf8(in.readAll()));
}

} // namespace clavestest
