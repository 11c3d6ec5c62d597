// Renders one HTML document of the installation (the Qt rich-text subset)
// into an A4 PDF, paginated with page numbers:
//
//     vennick-makedocumentopdf datos.html datos.pdf

#include <QFile>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Exit codes are 2 for a wrong number of arguments and 1 when a file cannot be read or written.
int main(int argc, char *argv[])
{
    // Fonts and text layout need a QGuiApplication, so it is created before the writer and the
    // document.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <document.html> <document.pdf>\n", argv[0]);
        return 2;
    }
    QFile fuente(QString::fromLocal8Bit(argv[1]));
    if (!fuente.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString html = QString::fromUtf8(fuente.readAll());

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 18),
                                  QPageLayout::Millimeter));
    pdf.setCreator(QStringLiteral("Vennick"));

    QTextDocument documento;
    QFont letra(QStringLiteral("DejaVu Sans"));
    letra.setPointSizeF(10);
    documento.setDefaultFont(letra);
    documento.setHtml(html);
    // The title is known only once setHtml has read it from the HTML.
    pdf.setTitle(documento.metaInformation(QTextDocument::DocumentTitle));
    // With no page size set on the document, print lays out a copy of it for the writer's page and
    // adds the page numbers itself.
    documento.print(&pdf);
    if (!QFile::exists(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
