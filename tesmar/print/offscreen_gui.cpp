#include "tesmar/print/offscreen_gui.h"

#include <QGuiApplication>

namespace tesmar {
namespace {

// QGuiApplication keeps references to these for its whole life.
int argumentCount = 1;
char programName[] = "tesmar";
char* arguments[] = {programName, nullptr};

}  // namespace

OffscreenGui::OffscreenGui() {
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QGuiApplication>(argumentCount, arguments);
    }
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace tesmar
