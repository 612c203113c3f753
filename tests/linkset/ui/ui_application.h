#pragma once

#include <QApplication>

namespace linkset::testing {

// One offscreen application for the whole test program.
inline QApplication& UiApplication() {
    static int argc = 1;
    static char name[] = "linkset-ui-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Never destroyed: tearing Qt down during static destruction crashes after the tests.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

}  // namespace linkset::testing
