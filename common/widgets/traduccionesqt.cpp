#include "common/widgets/traduccionesqt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace common {

namespace {

// The few texts of Qt 6 that Debian's "qtbase_es" catalogue lacks: the file
// kinds the file dialog's "Tipo" column shows.
class TextosQtQueFaltan : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct
        {
            const char *ingles;
            const char16_t *espanol;
        } textos[] = {
            { "Folder", u"Carpeta" },          { "File", u"Archivo" },
            { "%1 File", u"Archivo %1" },      { "Drive", u"Unidad" },
            { "File Folder", u"Carpeta" },     { "Alias", u"Alias" },
            { "Shortcut", u"Acceso directo" },
        };
        for (const auto &t : textos)
            if (qstrcmp(sourceText, t.ingles) == 0)
                return QString::fromUtf16(t.espanol);
        return QString();
    }
};

} // namespace

QString carpetaTraduccionesQt()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool instalarTraduccionesQt(QCoreApplication &aplicacion)
{
    // Owned by the application, so it lives as long as the texts it serves.
    auto *traductor = new QTranslator(&aplicacion);
    if (!traductor->load(QStringLiteral("qtbase_es"), carpetaTraduccionesQt())) {
        delete traductor;
        return false;
    }
    if (!QCoreApplication::installTranslator(traductor))
        return false;
    QCoreApplication::installTranslator(new TextosQtQueFaltan(&aplicacion));
    return true;
}

} // namespace common
