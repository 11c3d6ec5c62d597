#pragma once

#include "common/tests/support/testenvironment.h"

#include <QGuiApplication>

// The main of a test that paints: a QGuiApplication on the offscreen
// platform, no widgets.
#define VENNICK_TEST_GUI_MAIN(TestObject) VENNICK_TEST_MAIN_OF(QGuiApplication, TestObject)
