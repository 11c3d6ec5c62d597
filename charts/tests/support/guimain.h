#pragma once

#include "common/tests/support/testenvironment.h"

#include <QGuiApplication>

// The main of a test that paints: a QGuiApplication on the offscreen
// platform, no widgets.
#define VENNICK_TEST_GUI_MAIN(TestObject)                                                                    \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                  \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QGuiApplication app(argc, argv);                                                                     \
        testsupport::initTestProcess(#TestObject);                                                           \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        const int rc = QTest::qExec(&tc, argc, argv);                                                        \
        testsupport::cleanupTestProcess();                                                                   \
        return rc;                                                                                           \
    }
