// Focus styles of input fields and window centring.
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/focusstyle.h"
#include "common/widgets/ventanas.h"

#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

class TestWindowHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapeBorderFollowsSelection();
    void textColoursAndSelection();
    void centresOverOwnerOrScreen();
};

void TestWindowHelpers::shapeBorderFollowsSelection()
{
    QFrame frame;
    // 0x00BBGGRR: pure red is 0x0000FF.
    common::ShapeSeleccionado(&frame, true, 0x0000FF);
    QCOMPARE(frame.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    common::ShapeSeleccionado(&frame, false, 0x0000FF);
    QCOMPARE(frame.palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    common::ShapeSeleccionado(nullptr, true, 0); // no crash
}

void TestWindowHelpers::textColoursAndSelection()
{
    QLineEdit edit(QStringLiteral("1.234,50"));
    edit.setSelection(0, 0);
    common::TextoSeleccionado(&edit, true, true);
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::white));
    QCOMPARE(edit.selectedText(), QStringLiteral("1.234,50"));

    common::TextoSeleccionado(&edit, false, false);
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

void TestWindowHelpers::centresOverOwnerOrScreen()
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    QWidget form;
    form.resize(200, 100);
    common::DefinicionesGenerales::CentrarFormulario(&form, &owner);
    const QPoint ownerCentre = owner.frameGeometry().center();
    const QPoint formCentre = form.frameGeometry().center();
    QVERIFY2((ownerCentre - formCentre).manhattanLength() <= 20,
             qPrintable(QStringLiteral("owner centre %1,%2 form centre %3,%4")
                            .arg(ownerCentre.x())
                            .arg(ownerCentre.y())
                            .arg(formCentre.x())
                            .arg(formCentre.y())));

    QWidget alone;
    alone.resize(200, 100);
    common::DefinicionesGenerales::CentrarFormulario(&alone, nullptr);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((screenCentre - alone.frameGeometry().center()).manhattanLength() <= 40);
}

VENNICK_TEST_WIDGETS_MAIN(TestWindowHelpers)
#include "tst_windowhelpers.moc"
