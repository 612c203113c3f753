#pragma once

#include <optional>
#include <string>

namespace tesmar {

// What the wizard sheet needs of the recorder link: the server attached when the sheet opens
// and the recorder left in setup mode when the operator closes the program.
class RecorderSession {
public:
    virtual ~RecorderSession() = default;
    // Nothing on success, otherwise the text that ends the program.
    virtual std::optional<std::string> Attach(bool debug) = 0;
    // Asks the operator first and shows no errors: the program is closing anyway.
    virtual void LeaveInSetupModeSilently() = 0;
};

}  // namespace tesmar
