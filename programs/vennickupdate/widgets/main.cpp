// The updater VennickUpdate: one copy serves one analysis program; it asks
// the update service whether a newer version of that program exists.
#include "common/messageservice.h"
#include "common/widgets/textoplano.h"
#include "common/widgets/traduccionesqt.h"
#include "programs/vennickupdate/arranque.h"
#include "programs/vennickupdate/widgets/module1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    common::instalarTraduccionesQt(app);
    common::instalarEtiquetasTextoPlano(app);
    QApplication::setApplicationName(QStringLiteral("vennickupdate"));
    QApplication::setApplicationDisplayName(vennickupdate::TituloPrograma.toString());
    QApplication::setApplicationVersion(QStringLiteral(VENNICK_VERSION));
    common::setProgramTitle(vennickupdate::TituloPrograma.toString());
    return vennickupdate::Module1::Main();
}
