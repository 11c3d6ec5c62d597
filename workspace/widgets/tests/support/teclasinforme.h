#pragma once

// The programs' report road walked with the keys alone: from the company
// list to a saved PDF, each key sent where the focus is.
#include "common/messagerecorder.h"
#include "data/cargafilas.h"
#include "report/tests/pdfherramientas.h"
#include "workspace/tests/catalogofixture.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QtTest>

namespace recorridotest {

struct CaminoConTeclas
{
    QSqlDatabase db; // the program database under test
    workspace::Empresas1 *lista = nullptr;
    common::MessageRecorder *mensajes = nullptr;
    QString programa; // "halvex": its shipped catalogue, and the saved file's name
    Qt::Key paso = Qt::Key_4; // the list's report step, typed with Alt
    QString motor; // the engine's name, in the saved file's name
};

// With the catalogue of report groups the installation ships (for this road
// alone: the other roads choose their analyses themselves): from the company
// list, the report step (Alt and `paso`), "Incluir Todos" (Alt+I) and Enter
// in "Definir Informe", Enter on the data-check list if it shows, then Alt
// and G in the report window. *texto: the saved PDF's text, NFKC and
// simplified. A fault fails the test (QTest::currentTestFailed()); the
// report window stays open.
inline void informeConTeclas(const CaminoConTeclas &c, QString *texto)
{
    texto->clear();
    REQUIERE_POPPLER();
    QVERIFY(catalogotest::crearCatalogo(c.db));
    const auto sinCatalogo = qScopeGuard([&c] {
        for (const char *orden : { "DROP TABLE grupoanalisis2analisis", "DROP TABLE grupoanalisis",
                                   "DROP TABLE analisis_a_realizar", "DELETE FROM analisis" })
            datatest::ejecutar(c.db, QString::fromLatin1(orden));
    });
    QString why;
    QSqlDatabase db = c.db;
    QVERIFY(datatest::ejecutar(db, QStringLiteral("DELETE FROM analisis")));
    QVERIFY2(data::cargarFilas(db,
                               qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/content/")
                                   + c.programa + QStringLiteral("/a2008.filas"),
                               &why),
             qPrintable(why));
    const auto tecla = [](const QKeySequence &k) {
        QWidget *destino = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QVERIFY(destino);
        QTest::keySequence(destino, k);
    };
    const auto activa = [] { return QApplication::activeWindow(); };
    const auto mensajes = [&c] { return c.mensajes->texts().join(u'|'); };
    workspace::Empresas1 &lista = *c.lista;
    // The roads before may have closed their report windows: the one this road makes is shown.
    const auto informe = [&lista] {
        report::Corvane_AnalisisFRM *w = ventanaInforme(lista);
        return w && w->isVisible() ? w : nullptr;
    };
    QVERIFY(!informe());
    lista.show();
    lista.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&lista));
    c.mensajes->clear();

    tecla(QKeySequence(Qt::ALT | c.paso));
    QTRY_VERIFY2(activa() && activa() != &lista, qPrintable(mensajes()));
    QCOMPARE(activa()->objectName(), QStringLiteral("DefinirInformeFRM"));
    tecla(QKeySequence(Qt::ALT | Qt::Key_I));
    QTest::qWait(250);
    tecla(QKeySequence(Qt::Key_Return));
    // Warnings only: Enter goes on with the report.
    for (int i = 0; i < 2 && !informe(); ++i) {
        QTest::qWait(200);
        if (activa() && activa()->objectName() == u"ErroresFRM")
            tecla(QKeySequence(Qt::Key_Return));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(informe(), qPrintable(mensajes()), 20000);
    report::Corvane_AnalisisFRM *v = informe();
    v->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(v));
    QVERIFY(v->isAncestorOf(QApplication::focusWidget()));
    for (const QString &t : c.mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));

    const QString carpeta = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/Testing/informes");
    QVERIFY(QDir().mkpath(carpeta));
    const QString fichero = carpeta + u'/' + c.programa + QStringLiteral("_teclas_") + c.motor + QStringLiteral(".pdf");
    QFile::remove(fichero);
    c.mensajes->clear();
    c.mensajes->queueFileName(fichero);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
    // The window as it opens may be narrow enough to fold "Exportación" into
    // its drop-down button: G still saves.
    tecla(QKeySequence(Qt::Key_G));
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(fichero), qPrintable(mensajes()), 10000);
    *texto = testsupport::ejecutarPoppler(QStringLiteral("pdftotext"), { fichero, QStringLiteral("-") })
                 .normalized(QString::NormalizationForm_KC)
                 .simplified();
    QVERIFY2(!texto->isEmpty(), qPrintable(fichero));
}

} // namespace recorridotest
