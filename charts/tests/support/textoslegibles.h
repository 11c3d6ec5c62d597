#pragma once

#include "charts/chart.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <utility>

namespace testsupport {

// Watches every chart picture drawn while it lives: the faults of their
// texts (overlaps, texts past the edge), one line per fault naming the
// picture by its number and its first texts. With `revision` set, each
// picture is also written to $VENNICK_BUILD_DIR/Testing/graficos/<revision>/
// for a reviewer to look at.
class TextosLegibles
{
public:
    explicit TextosLegibles(QString revision = QString())
        : m_revision(std::move(revision))
    {
        m_previo = charts::setPictureObserver([this](const charts::DrawArea &area) { mirar(area); });
    }
    ~TextosLegibles() { charts::setPictureObserver(std::move(m_previo)); }
    TextosLegibles(const TextosLegibles &) = delete;
    TextosLegibles &operator=(const TextosLegibles &) = delete;

    int imagenes() const { return m_imagenes; }
    const QStringList &fallos() const { return m_fallos; }
    QString informe() const { return m_fallos.join(QLatin1Char('\n')); }

private:
    void mirar(const charts::DrawArea &area)
    {
        ++m_imagenes;
        const QList<charts::DrawnText> textos = area.texts();
        QStringList primeros;
        for (qsizetype i = 0; i < textos.size() && primeros.size() < 3; ++i)
            primeros << textos.at(i).text;
        const QString nombre = QStringLiteral("picture %1 %2x%3 (%4)")
                                   .arg(m_imagenes)
                                   .arg(area.width())
                                   .arg(area.height())
                                   .arg(primeros.join(QLatin1String(" | ")));
        for (const QString &fallo : charts::textFaults(textos, QSizeF(area.width(), area.height())))
            m_fallos << nombre + QLatin1String(": ") + fallo;
        if (m_revision.isEmpty() || qEnvironmentVariableIsEmpty("VENNICK_BUILD_DIR"))
            return;
        const QString carpeta
            = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/graficos/") + m_revision;
        if (!QDir().mkpath(carpeta))
            return;
        // The observer runs inside image(): a copy of the surface paints it
        // without calling back into this one.
        charts::DrawArea copia(area.width(), area.height(), 0xFFFFFF);
        copia.merge(area, 0, 0, charts::TopLeft, 0);
        charts::PictureObserver yo = charts::setPictureObserver({});
        copia.image().save(carpeta + QStringLiteral("/%1.png").arg(m_imagenes, 2, 10, QLatin1Char('0')));
        charts::setPictureObserver(std::move(yo));
    }

    QString m_revision;
    charts::PictureObserver m_previo;
    int m_imagenes = 0;
    QStringList m_fallos;
};

} // namespace testsupport
