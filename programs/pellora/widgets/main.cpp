// The launcher panel: the suite's start page and one button per program of
// its list; starts the newest installed version of a program and closes.
#include "common/messageservice.h"
#include "common/widgets/traduccionesqt.h"
#include "programs/pellora/widgets/module1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    QApplication::setApplicationName(QStringLiteral("pellora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pellora"));
    common::setProgramTitle(QStringLiteral("Pellora"));
    return pellora::Module1::Main();
}
