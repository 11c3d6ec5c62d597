// The halvex program: its start-up and its main window.
#include "shell/widgets/inicio.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halvex"));
    QApplication::setApplicationVersion(QStringLiteral(VENNICK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Vennick"));
    return shell::Main(common::ProgramId::Halvex, QApplication::arguments().mid(1));
}
