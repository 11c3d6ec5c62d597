#pragma once

#include "common/procesos.h"
#include "report/editortexto.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>

#include <unistd.h>

namespace testsupport {

// A small report: a portrait section with a bold word, a table and a
// picture, then a landscape section.
inline void llenarInformeSalida(report::EditorTexto &e)
{
    e.insertarTextoPlano(QStringLiteral("Análisis económico de la compañía Ñandú\n"));
    QTextCursor c = e.cursor();
    QTextCharFormat negrita;
    negrita.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Resultado destacado"), negrita);
    c.insertText(QStringLiteral("\n"), QTextCharFormat());
    e.setCursor(c);
    e.insertarTabla(2, 2);
    e.setTextoCelda(1, 1, 1, QStringLiteral("Ventas"));
    e.setTextoCelda(1, 1, 2, QStringLiteral("1.250 €"));
    e.setSelectionStart(e.longitud());
    QImage imagen(20, 10, QImage::Format_RGB32);
    imagen.fill(QColor(200, 30, 30));
    e.insertarImagen(imagen, 100, 100);
    e.insertarTextoPlano(QStringLiteral("\nFin de la parte vertical"));
    e.insertarSaltoSeccion(e.longitud());
    e.setSelectionStart(e.longitud());
    e.setOrientacion(1);
    e.insertarTextoPlano(QStringLiteral("Cuadro apaisado del informe"));
    e.setSeccionActual(1);
}

// The text of a saved DOC or RTF as the office reads it back, with an
// office profile of its own in `perfil`; empty when the office fails.
inline QString textoPorLaOficina(const QString &fichero, const QString &perfil)
{
    common::ToolRun cat(QStringLiteral("soffice"),
                        { QStringLiteral("--headless"), QStringLiteral("--norestore"),
                          QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil).toString(),
                          QStringLiteral("--cat"), fichero });
    cat.setTimeLimit(120000);
    if (cat.run() != common::ToolRun::Outcome::Finished)
        return QString();
    return QString::fromUtf8(cat.output());
}

// Margins of 1000, 1100, 1200 and 1300 twips (left, top, right, bottom), the
// caret back in the first section.
inline void margenesDePrueba(report::EditorTexto &e)
{
    e.setPageMarginL(1000);
    e.setPageMarginT(1100);
    e.setPageMarginR(1200);
    e.setPageMarginB(1300);
    e.setSeccionActual(1);
}

// A folder this process cannot write into, even as root (immutable there).
class CarpetaSoloLectura
{
public:
    explicit CarpetaSoloLectura(const QString &ruta)
        : m_ruta(ruta)
    {
        if (geteuid() == 0)
            m_ok = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), m_ruta }) == 0;
        else
            m_ok = QFile::setPermissions(m_ruta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~CarpetaSoloLectura()
    {
        if (geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_ruta });
        QFile::setPermissions(m_ruta,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool ok() const { return m_ok; }

private:
    QString m_ruta;
    bool m_ok = false;
};

} // namespace testsupport
