#pragma once

#include <memory>

class QGuiApplication;

namespace tesmar {

// The font database and the PDF writer need a QGuiApplication; a command-line program has no
// window, so it gets one on the offscreen platform and runs without a display.
class OffscreenGui {
public:
    OffscreenGui();
    ~OffscreenGui();
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

private:
    std::unique_ptr<QGuiApplication> application_;
};

}  // namespace tesmar
