/*
 * Gives widget tests a main on QApplication, offscreen unless QT_QPA_PLATFORM is set.
 */
#pragma once

#include "common/tests/support/testenvironment.h"

#include <QApplication>

#define VENNICK_TEST_WIDGETS_MAIN(TestObject) VENNICK_TEST_MAIN_OF(QApplication, TestObject)
