#pragma once

#include "common/tests/support/testenvironment.h"

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace testsupport {

// Runs a poppler tool found on PATH; its standard output, or a null string
// when the tool is missing or fails.
inline QString ejecutarPoppler(const QString &herramienta, const QStringList &argumentos)
{
    const QString ruta = QStandardPaths::findExecutable(herramienta);
    if (ruta.isEmpty())
        return {};
    QProcess p;
    p.start(ruta, argumentos);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool hayPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The size in points of every page of a PDF file, as pdfinfo reads it.
inline QList<QSizeF> tamanosPaginasPdf(const QString &fichero)
{
    const QString salida = ejecutarPoppler(
        QStringLiteral("pdfinfo"),
        { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), fichero });
    QList<QSizeF> out;
    static const QRegularExpression linea(
        QStringLiteral(R"(Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+)\s+pts)"));
    auto it = linea.globalMatch(salida);
    while (it.hasNext()) {
        const auto m = it.next();
        out.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return out;
}

// The text of one page of a PDF file (pages from 1).
inline QString textoPaginaPdf(const QString &fichero, int pagina)
{
    const QString n = QString::number(pagina);
    return ejecutarPoppler(QStringLiteral("pdftotext"),
                           { QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-layout"),
                             fichero, QStringLiteral("-") });
}

} // namespace testsupport

// Skips outside CI when the poppler tools are missing; fails under CI.
#define REQUIERE_POPPLER()                                                                                   \
    do {                                                                                                     \
        if (!testsupport::hayPoppler()) {                                                                    \
            if (testsupport::runningInCi())                                                                  \
                QFAIL("pdfinfo and pdftotext (poppler-utils) are not on PATH");                              \
            QSKIP("pdfinfo and pdftotext (poppler-utils) are not on PATH");                                  \
        }                                                                                                    \
    } while (false)
