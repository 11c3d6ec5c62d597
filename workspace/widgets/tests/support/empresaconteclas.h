#pragma once

// A new company made with the keys alone from the company list that is
// active: Alt+A, the name typed as the wizard opens, Tab, the tax id, Alt+A
// on the wizard's "Aceptar". Each key goes where the focus is.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace recorridotest {

struct EmpresaTecleada
{
    bool tecleado = false; // the wizard showed, active, and was typed into
    bool cerradoAMano = false; // its keys did not close it: closed after 5 s
    QString primerCampo; // what held the keyboard as it opened
};

// Sends Alt+A to what has the focus and types into the modal wizard
// ("CrearEmpresa1") once it is active; returns when the wizard is gone (or
// after 5 s, closed by hand, which the caller reads as a fault).
inline EmpresaTecleada empresaNuevaConTeclas(const QString &nombre, const QString &nif)
{
    const auto aLaVista = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    };
    EmpresaTecleada r;
    QElapsedTimer desdeTecleo;
    QTimer vigia;
    vigia.setInterval(20);
    // The wizard is modal: its keys are sent from a timer once it shows.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != u"CrearEmpresa1")
            return;
        // A wizard that the keys did not close is closed here, so that the
        // test fails instead of waiting in it for ever.
        if (r.tecleado) {
            if (desdeTecleo.elapsed() > 5000 && !r.cerradoAMano) {
                r.cerradoAMano = true;
                modal->close();
            }
            return;
        }
        if (!modal->isActiveWindow())
            return;
        r.tecleado = true;
        desdeTecleo.start();
        r.primerCampo = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::keyClicks(aLaVista(), nombre);
        QTest::keyClick(aLaVista(), Qt::Key_Tab);
        QTest::keyClicks(aLaVista(), nif);
        QTest::keyClick(aLaVista(), Qt::Key_A, Qt::AltModifier);
    });
    vigia.start();
    QWidget *lista = QApplication::activeWindow();
    QTest::keyClick(aLaVista(), Qt::Key_A, Qt::AltModifier);
    if (!QTest::qWaitFor([&r] { return r.tecleado; }, 5000))
        return r;
    (void)QTest::qWaitFor(
        [lista] { return !QApplication::activeModalWidget() || QApplication::activeModalWidget() == lista; },
        6000);
    return r;
}

} // namespace recorridotest
