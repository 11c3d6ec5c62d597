// Builds one analysis program's user manual: the texts named by the index,
// composed for the program and rendered into an A4 PDF.
//
//     vennick-makemanual --programa halvex --titulo "Halvex Plan 2011"
//                        --version 1.0.0 indice.txt "Manual de referencia.pdf"
#include "installdata/manual/manualsource.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

// Wrong arguments and an unknown program end with 2 before any text is read; a failure in the
// texts, the pictures or the output ends with 1.
int main(int argc, char *argv[])
{
    // Laying out the manual needs the fonts that QGuiApplication gives access to, so it must exist
    // first.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vennick-makemanual"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders an analysis program's user manual to PDF."));
    parser.addHelpOption();
    const QCommandLineOption programa(
        QStringLiteral("programa"), QStringLiteral("halvex, merovane or quintara."), QStringLiteral("name"));
    const QCommandLineOption titulo(QStringLiteral("titulo"), QStringLiteral("The program's title."),
                                    QStringLiteral("text"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("The program's version."),
                                     QStringLiteral("text"));
    parser.addOption(programa);
    parser.addOption(titulo);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("index"), QStringLiteral("The index of the texts."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The PDF file to write."));
    // process ends the program itself for --help and for unknown options.
    parser.process(app);

    QTextStream err(stderr);
    const QStringList argumentos = parser.positionalArguments();
    // The parser does not insist on options or positional arguments, so their presence is checked
    // here.
    if (argumentos.size() != 2 || !parser.isSet(programa) || !parser.isSet(titulo)
        || !parser.isSet(version)) {
        err << "vennick-makemanual: --programa, --titulo, --version, the index and the output are required\n";
        return 2;
    }
    installdata::ManualSource fuente;
    fuente.program = parser.value(programa);
    fuente.programTitle = parser.value(titulo);
    fuente.version = parser.value(version);
    // The name must match exactly: composeManual compares it with the names in the texts' blocks,
    // and an unknown one would silently leave those blocks out.
    if (!installdata::manualPrograms().contains(fuente.program)) {
        err << "vennick-makemanual: unknown program " << fuente.program << '\n';
        return 2;
    }
    QString error;
    fuente.texts = installdata::readManualIndex(argumentos.at(0), fuente.program, &error);
    // An empty list or an empty manual means that error already holds the reason, so the later
    // steps are skipped and that message is printed.
    const QString markdown = fuente.texts.isEmpty() ? QString() : installdata::composeManual(fuente, &error);
    if (markdown.isEmpty() || !installdata::writeManualPdf(fuente, markdown, argumentos.at(1), &error)) {
        err << "vennick-makemanual: " << error << '\n';
        return 1;
    }
    return 0;
}
