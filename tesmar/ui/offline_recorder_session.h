#pragma once

#include "tesmar/ui/recorder_session.h"

namespace tesmar {

// The recorder link of a wizard whose connection step does not open a port yet: attaching
// always succeeds, and with no port ever opened there is no recorder to leave in setup mode.
class OfflineRecorderSession final : public RecorderSession {
public:
    std::optional<std::string> Attach(bool) override { return std::nullopt; }
    void LeaveInSetupModeSilently() override {}
};

}  // namespace tesmar
